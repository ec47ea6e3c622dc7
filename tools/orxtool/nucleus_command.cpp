// orxtool nucleus: somewhere for a deep zoom to go. Finds the nucleus of
// lowest period in a square and prints its centre, period and size, and a
// deep command that shows it whole.
#include <cstdio>
#include <cstring>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "deep/nucleus.h"
#include "exits.h"
#include "progress.h"
#include "store/deep_limits.h"
#include "store/extended_text.h"

namespace {

const char nucleus_usage[] =
    "usage: orxtool nucleus RE IM SPAN [--period P] [--max-period N]\n"
    "\n"
    "Finds the nucleus of lowest period in the square of side SPAN centred on\n"
    "RE + IM i: the centre of the minibrot (or of the bulb) that a deep zoom there\n"
    "can aim at. RE, IM and SPAN are decimals of any length; SPAN is at least\n"
    "1e-100000 and at most 8, and the centre lies within 1e6 of 0.\n"
    "\n"
    "The period comes from the ball method on the orbit of the square's centre:\n"
    "a step n at which the orbit, taken with its derivative, says that z_n has a\n"
    "root within the square offers period n (where none leads to a nucleus, the\n"
    "centres of 4 x 4 and 16 x 16 smaller squares too, unless every orbit of the\n"
    "square stayed within 2^-64 of the centre's). Newton's method on z_n(c) = 0, in\n"
    "MPFR at a precision that resolves the square and then the nucleus, finds\n"
    "the root from the centre; the first that lies in the square is taken, with\n"
    "the period its orbit has. The size is the estimate 1 / |b l^2| from the\n"
    "nucleus's orbit (l the product of 2 z_k, b the sum of the reciprocals of its\n"
    "partial products): a minibrot of size s is about 2.5 s wide, as the whole\n"
    "set is for s = 1.\n"
    "\n"
    "Prints the centre (to about size / 1e15), the period, the size, and an\n"
    "orxtool deep command for a square of 4 x size round it, coloured smoothly\n"
    "at its own density; the centre pastes\n"
    "as it stands into orxtool deep and orxtool movie --to.\n"
    "\n"
    "  --period P       Newton's method for period P only (1 ... 10000000)\n"
    "  --max-period N   how far the search goes (1 ... 10000000, default 100000)\n"
    "\n"
    "The search takes at most 16 x N steps of orbits; Newton's method for P\n"
    "takes at most 16 x the larger of P and N (each of its rounds is P steps).\n"
    "\n"
    "Exit status 1 when no nucleus is found in the square, with the reason.\n"
    "A progress line is shown on a terminal while the search runs.\n";

void show_steps(long done, long total) { progress_show(done, total); }

int parse_nucleus(int argc, char **argv, NucleusQuery &q) {
    const char *words[3];
    int count = 0;
    for (int i = 0; i < argc; ++i) {
        bool period = std::strcmp(argv[i], "--period") == 0;
        if (period || std::strcmp(argv[i], "--max-period") == 0) {
            if (i + 1 == argc)
                return usage_error(nucleus_usage, argv[i], " needs a value");
            if (!long_from_decimal(argv[i + 1], 1, NUCLEUS_PERIOD_MAX, period ? q.period : q.max_period))
                return usage_error(nucleus_usage, (std::string(argv[i]) + " takes 1 ... 10000000, not ").c_str(),
                                   argv[i + 1]);
            ++i;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usage_error(nucleus_usage, "unknown option: ", argv[i]);
        } else if (count == 3) {
            return usage_error(nucleus_usage, "too many arguments: ", argv[i]);
        } else {
            words[count++] = argv[i];
        }
    }
    if (count != 3)
        return usage_error(nucleus_usage, "nucleus takes RE IM SPAN", "");
    if (const char *problem = deep_square_problem(words[0], words[1], words[2]))
        return usage_error(nucleus_usage, problem, (std::string(": ") + words[0] + " " + words[1] + " " + words[2]).c_str());
    q.re = words[0];
    q.im = words[1];
    q.span = words[2];
    return EXIT_DONE;
}

int run_nucleus(int argc, char **argv) {
    NucleusQuery q;
    int status = parse_nucleus(argc, argv, q);
    if (status != EXIT_DONE)
        return status;
    q.progress = show_steps;
    Nucleus n;
    std::string why;
    progress_begin("nucleus", "steps");
    NucleusOutcome outcome = find_nucleus(q, n, why);
    progress_end();
    if (outcome == NUCLEUS_ERROR)
        return usage_error(nucleus_usage, why.c_str(), "");
    if (outcome != NUCLEUS_FOUND)
        return failure("no nucleus found: ", why.c_str());
    std::printf("re      %s\nim      %s\nperiod  %ld\nsize    %s\n", n.re.c_str(), n.im.c_str(), n.period,
                n.size.c_str());
    std::printf("deep    orxtool deep %s %s %s %ld nucleus.png --smooth --density auto\n", n.re.c_str(),
                n.im.c_str(), n.view_span.c_str(), n.view_depth);
    return EXIT_DONE;
}

}  // namespace

const Command nucleus_command = {"nucleus", run_nucleus, nucleus_usage};
