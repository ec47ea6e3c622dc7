// orxtool nucleus: known nuclei found with their periods, a higher-period
// one checked by iterating its printed centre, squares without one, and the
// refusals.
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "deep/nucleus.h"

#include "support/harness.h"
#include "support/tool_run.h"

namespace {

struct Found {
    std::string re, im, size, deep;
    long period = 0;
};

Found parse(const std::string &out) {
    Found f;
    std::istringstream lines(out);
    for (std::string key; lines >> key;) {
        if (key == "re")
            lines >> f.re;
        else if (key == "im")
            lines >> f.im;
        else if (key == "period")
            lines >> f.period;
        else if (key == "size")
            lines >> f.size;
        else if (key == "deep")
            std::getline(lines >> std::ws, f.deep);
    }
    return f;
}

using NucleusTool = OrxTest;

TEST_F(NucleusTool, KnownNucleiComeWithTheirPeriods) {
    const struct {
        const char *square;
        long double re, im;
        long period;
        double size;
    } cases[] = {
        {"0 0 0.1", 0, 0, 1, 1},
        {"-0.75 0 3", 0, 0, 1, 1},  // the lowest period in a square that holds many
        {"-1 0 0.1", -1, 0, 2, 0.5},
        {"-1.75 0 0.02", -1.754877666246692760049508896L, 0, 3, 0.019},
        {"-0.12 0.74 0.05", -0.122561166876653629896L, 0.744861766619744236593L, 3, 0.19},
        {"-1.3107 0 0.001", -1.310702641336832883612L, 0, 4, 0.12},
    };
    for (const auto &c : cases) {
        ToolRun run = orxtool(std::string("nucleus ") + c.square);
        ASSERT_EQ(run.status, 0) << c.square << run.err;
        Found f = parse(run.out);
        EXPECT_EQ(f.period, c.period) << c.square;
        EXPECT_NEAR(static_cast<double>(std::strtold(f.re.c_str(), nullptr) - c.re), 0, 1e-15) << c.square;
        EXPECT_NEAR(static_cast<double>(std::strtold(f.im.c_str(), nullptr) - c.im), 0, 1e-15) << c.square;
        EXPECT_NEAR(std::strtod(f.size.c_str(), nullptr) / c.size, 1, 0.05) << c.square;
        // The deep command to paste: the centre as printed and 4 x size.
        EXPECT_EQ(f.deep.find("orxtool deep " + f.re + " " + f.im + " "), 0u) << f.deep;
    }
    // Real nuclei stay on the axis exactly.
    EXPECT_EQ(parse(orxtool("nucleus -1.75 0 0.02").out).im, "0");
}

// The spiral's minibrot, found by nothing but the square: its printed
// centre, iterated here in 80-bit, comes back to 0 at step 39 and at no
// step before, far closer than anywhere else on the way.
TEST_F(NucleusTool, AHigherPeriodNucleusIsBackAtZeroAfterItsPeriod) {
    ToolRun run = orxtool("nucleus -0.7435 0.1314 0.003");
    ASSERT_EQ(run.status, 0) << run.err;
    Found f = parse(run.out);
    ASSERT_EQ(f.period, 39);
    std::complex<long double> c(std::strtold(f.re.c_str(), nullptr), std::strtold(f.im.c_str(), nullptr)), z = 0;
    long double closest = 1e9L;
    for (long k = 1; k < f.period; ++k) {
        z = z * z + c;
        closest = std::fmin(closest, std::abs(z));
    }
    z = z * z + c;
    EXPECT_LT(std::abs(z), 1e-9L);
    EXPECT_GT(closest, 1e-4L);
    // Inside the square asked for, and a minibrot far smaller than it.
    EXPECT_LT(std::fabs(c.real() + 0.7435L), 0.0015L);
    EXPECT_LT(std::fabs(c.imag() - 0.1314L), 0.0015L);
    EXPECT_LT(std::strtod(f.size.c_str(), nullptr), 1e-5);

    // Asked for that period, Newton's method goes straight there; asked for
    // one whose nucleus lies outside the square, there is none.
    EXPECT_EQ(parse(orxtool("nucleus -0.7435 0.1314 0.003 --period 39").out).re, f.re);
    EXPECT_EQ(parse(orxtool("nucleus -1.3 0 0.1 --period 4").out).period, 4);
    run = orxtool("nucleus -1.3 0 0.1 --period 2");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("period 2"), std::string::npos) << run.err;
}

// Far below the end stop, beside the period-998 minibrot of the seahorse
// valley: the plain MPFR iteration (no perturbation, nothing of the
// search) finds the printed centre inside the set with all its neighbours
// a hundredth of the size away, while at 1.6 times the size only the
// centre is inside: a minibrot of about that size sits there.
TEST_F(NucleusTool, ADeepNucleusIsAMinibrotByPlainIteration) {
    ToolRun run = orxtool("nucleus -0.743643887037157618821 0.1318259042053122928210973548745 1e-15");
    ASSERT_EQ(run.status, 0) << run.err;
    Found f = parse(run.out);
    EXPECT_EQ(f.period, 5019);
    double size = std::strtod(f.size.c_str(), nullptr);
    EXPECT_GT(size, 1e-35);
    EXPECT_LT(size, 1e-33);
    EXPECT_GT(f.re.size(), 45u);  // digits enough to tell 1e-34 apart at 0.74
    auto plain = [&](double span) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3g", span);
        std::string command = std::string(ORX_BINARY_DIR) + "/orx_plain " + f.re + " " + f.im + " " + text +
                              " 250000 3 > plain.out";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return text_of("plain.out");
    };
    EXPECT_EQ(plain(size / 100), "250001 250001 250001\n250001 250001 250001\n250001 250001 250001\n");
    std::istringstream wide(plain(1.6 * size));
    int inside = 0;
    for (long count; wide >> count;)
        inside += count == 250001;
    EXPECT_EQ(inside, 1);
}

TEST_F(NucleusTool, SquaresWithoutANucleusSaySo) {
    for (const char *square : {"1 1 0.1",                            // escapes at once
                               "-0.7436 0.1314 0.0001",              // only exterior
                               "-0.7435 0.1314 0.003 --max-period 30"}) {
        ToolRun run = orxtool(std::string("nucleus ") + square);
        EXPECT_EQ(run.status, 1) << square;
        EXPECT_NE(run.err.find("no nucleus found: "), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << square;
    }
    // A wide square that finds nothing tries smaller ones; a tiny one at the
    // parabolic point -0.75, whose orbits all stay beside the centre's,
    // does not (that took a minute at 1e-3000).
    EXPECT_NE(orxtool("nucleus -0.7436 0.1314 0.0001").err.find("nor did 4 x 4 or 16 x 16"), std::string::npos);
    ToolRun run = orxtool("nucleus -0.75 0 1e-300");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("so smaller squares were not searched"), std::string::npos) << run.err;
}

TEST_F(NucleusTool, BadSquaresAndPeriodsAreRefused) {
    const struct {
        const char *args, *says;
    } cases[] = {
        {"x 0 1", "the centre must be two decimal numbers: x 0 1"},
        {"0 1e 1", "the centre must be two decimal numbers"},
        {"0 0 0", "the span must be a decimal number above 0 and at most 8: 0 0 0"},
        {"0 0 -1", "the span must be a decimal number above 0 and at most 8: 0 0 -1"},
        {"0 0 9e-100001", "the span is too small"},
        {"0 0 1e-300000000", "the span is too small"},
        {"1e999999999 0 1", "the centre must lie within 1e6 of 0"},
        {"0 0 abc", "the span must be a decimal number above 0 and at most 8"},
        {"0 0", "nucleus takes RE IM SPAN"},
        {"0 0 1 2", "too many arguments: 2"},
        {"0 0 1 --bogus", "unknown option: --bogus"},
        {"0 0 1 --period 0", "--period takes 1 ... 10000000, not 0"},
        {"0 0 1 --period 20000000", "--period takes 1 ... 10000000, not 20000000"},
        {"0 0 1 --period ' 5'", "--period takes 1 ... 10000000, not  5"},
        {"0 0 1 --max-period", "--max-period needs a value"},
        {"0 0 1 --max-period -5", "--max-period takes 1 ... 10000000, not -5"},
    };
    for (const auto &c : cases) {
        ToolRun run = orxtool(std::string("--timeout-- nucleus ") + c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find("usage: orxtool nucleus"), std::string::npos) << c.args << run.err;
        EXPECT_NE(run.err.find(std::string("orxtool: ") + c.says), std::string::npos) << c.args << "\n" << run.err;
    }
}

// Newton's method for a period given reports its steps as the search does,
// of the same budget (16 x the larger of the period and the search's
// reach), and ends when that budget is spent.
TEST(NucleusPeriod, NewtonsMethodShowsItsStepsAndKeepsToTheSearchesBudget) {
    static std::vector<std::pair<long, long>> shown;
    NucleusQuery q;
    q.re = "-0.743643887037157618821";
    q.im = "0.1318259042053122928210973548745";
    q.span = "1e-15";
    q.period = 5019;
    q.progress = [](long done, long total) { shown.emplace_back(done, total); };
    Nucleus n;
    std::string why;
    ASSERT_EQ(find_nucleus(q, n, why), NUCLEUS_FOUND) << why;
    EXPECT_EQ(n.period, 5019);
    ASSERT_GE(shown.size(), 5u);
    for (size_t k = 0; k < shown.size(); ++k) {
        EXPECT_EQ(shown[k].second, 16 * q.max_period);
        EXPECT_EQ(shown[k].first, 4096 * static_cast<long>(k + 1));
    }
    // The spiral's period-39 nucleus takes Newton's method some 20 rounds
    // from the square's centre: with a reach of 1 the budget is 16 rounds.
    NucleusQuery spiral;
    spiral.re = "-0.7435";
    spiral.im = "0.1314";
    spiral.span = "0.003";
    spiral.period = 39;
    ASSERT_EQ(find_nucleus(spiral, n, why), NUCLEUS_FOUND) << why;
    spiral.max_period = 1;
    EXPECT_EQ(find_nucleus(spiral, n, why), NUCLEUS_NONE);
    EXPECT_NE(why.find("took all the 624 steps it may"), std::string::npos) << why;
}

}  // namespace
