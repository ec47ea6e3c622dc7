// The folder of a split job (a film's frames, a render's bands) and the
// lock that keeps two processes started as the same part K of it from
// working on the same files: the second one is refused while the first
// runs. The lock goes with the process, so a part that was killed leaves
// nothing that blocks its resume, and the assembly removes the lock files
// once the job is done.
#pragma once

#include "parts.h"

// The folder that the parts (or one process) write into, made when
// missing; a name that is there and is no folder (a file, a link to
// nothing) is refused, saying so.
bool make_folder(const char *folder);

// Takes the lock of part K in folder (a hidden file there), held until the
// program ends; false after saying why not.
bool lock_part(const char *folder, const Part &part);

// After a successful assembly: removes the parts' lock files in folder
// (those lock_part makes, nothing else). A lock that a process still holds
// (a part run again while the job was assembled) stays, said on standard
// error, so that a second process of that part is still refused.
void remove_part_locks(const char *folder);
