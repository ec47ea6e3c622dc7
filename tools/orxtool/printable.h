// Text from a file made fit for a terminal: what a PNG chunk or a picture's
// parent name says is shown, never obeyed, so that an escape sequence in it
// cannot set the terminal's title or clear it, nor a newline forge a line of
// the command's output. And words made fit for a shell, for the command
// lines orxtool prints to be pasted.
#pragma once

#include <string>

// The text with every control character written as an escape: \n, \r, \t,
// \\ for the backslash itself, \xNN for the other C0 and C1 controls, DEL
// and bytes that are not UTF-8. Printable ASCII and UTF-8 characters other
// than controls stand as they are.
std::string printable(const char *text);

// One word for a POSIX shell, whatever it holds: as it is when made only of
// letters, digits and _ . / + - = : , @ %, else in single quotes, each single
// quote closed, escaped and opened again.
std::string shell_word(const std::string &text);
