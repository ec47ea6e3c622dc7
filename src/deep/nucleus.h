// Somewhere to go: the nucleus of lowest period in a square of the plane,
// the centre of the minibrot or bulb a deep zoom is aimed at. The period is
// found by the ball method on the orbit of the square's centre, the nucleus
// by Newton's method on z_p(c) = 0 in MPFR, and its size is estimated from
// the nucleus's orbit, so that a span to see it whole can be given.
#pragma once

#include <string>

enum : long { NUCLEUS_PERIOD_MAX = 10000000 };

struct NucleusQuery {
    std::string re, im, span;  // the square: centre and side, decimals of any length
    long period = 0;           // 0: the lowest found; else Newton's method for this one
    long max_period = 100000;  // how far the search goes
    // Called now and then with the steps done and the most there can be
    // (nullptr: none): of the centres' orbits, or with a period given, of
    // every orbit Newton's method runs.
    void (*progress)(long done, long total) = nullptr;
};

struct Nucleus {
    std::string re, im;  // to within about size / 1e15
    long period = 0;
    std::string size;    // the estimate, three digits ("1.91e-02")
    std::string view_span;  // a square that shows it whole: 4 x size
    long view_depth = 0;    // and a depth that shows its surroundings
    long precision = 0;  // the bits Newton's method ended at
    long candidates = 0; // periods the ball method offered before this one
};

enum NucleusOutcome {
    NUCLEUS_FOUND,
    NUCLEUS_NONE,   // no period up to max_period led to a nucleus in the square
    NUCLEUS_ERROR,  // the query's numbers are not a square, or one out of reach
};

// why: a sentence on what happened when nothing was found.
NucleusOutcome find_nucleus(const NucleusQuery &query, Nucleus &nucleus, std::string &why);
