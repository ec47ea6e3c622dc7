// The progress line of long commands on standard error: how far, and the
// time left at the pace so far. Only when standard error is a terminal, so
// that logs and scripts get no carriage-return noise.
#pragma once

// label names the work ("seahorse.png", "frames"); unit what is counted.
void progress_begin(const char *label, const char *unit);
void progress_show(long done, long total);
// The same for work known only as a fraction (0 ... 1) with an estimate of
// the seconds it still takes; `what` names the part of it running.
void progress_show_fraction(const char *what, double fraction, double seconds_left);
// Ends the line (when one was shown).
void progress_end(void);
