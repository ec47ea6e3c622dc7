// The explorer's entry: no arguments are used; standard output is line
// buffered so that messages arrive while the program runs.
#include <cstdio>

#include "frame/frame.h"

int main(int, char **) {
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    orx_main();
}
