// The memory check of the commands that render large pictures: what a run
// will hold is counted before its work begins, and a run that would not
// fit is refused then, with what it needs and what there is, rather than
// failing half way or pushing the machine into swap. png and deep take it.
#pragma once

// Bytes a run may still take: the smaller of what the system has
// available (MemAvailable of /proc/meminfo, which counts the page cache it
// can drop) and what the process's address-space limit (RLIMIT_AS) leaves
// beside what it holds already. -1 when neither says anything.
long memory_free(void);

// EXIT_DONE when `bytes` fit in memory_free(); else "not enough memory for
// COMMAND: it needs about X, Y are free" (EXIT_FAILED).
int check_memory(const char *command, long bytes);
