// The folder of a split job (a film's frames, a render's bands) and the
// lock that keeps two processes started as the same part K of it from
// working on the same files: the second one is refused while the first
// runs. The lock goes with the process, so a part that was killed leaves
// nothing that blocks its resume, and the assembly removes the lock files
// once the job is done. The locks also tell which temporary files a killed
// write left are no running part's, so that they can be removed.
#pragma once

#include <functional>
#include <string>

#include "parts.h"

// The folder that the parts (or one process) write into, made when
// missing; a name that is there and is no folder (a file, a link to
// nothing) is refused, saying so.
bool make_folder(const char *folder);
// What make_folder would refuse, refused the same way, and nothing made:
// true when the folder is there or could be made.
bool check_folder(const char *folder);

// Takes the lock of part K in folder (a hidden file there), held until the
// program ends; false after saying why not.
bool lock_part(const char *folder, const Part &part);

// After a successful assembly: removes the parts' lock files in folder
// (those lock_part makes, nothing else). A lock that a process still holds
// (a part run again while the job was assembled) stays, said on standard
// error, so that a second process of that part is still refused.
void remove_part_locks(const char *folder);

// The temporary files that writes of the folder's files left behind when
// their process was killed (".NAME.XXXXXX", NAME one that ours takes),
// removed when no running process can still be writing them: a part that
// holds its own lock removes those of its own files (ours says which);
// otherwise (a whole run, an assembly) they are removed only while every
// part's lock in the folder can be taken, and held for the time, else they
// stay, said on standard error. Says how many it removed.
long remove_stale_temporaries(const char *folder, bool holding_own_part,
                              const std::function<bool(const std::string &)> &ours);

// The film's lock, .film.lock in the frames' folder, taken without waiting
// by the process that makes the film beside it and held until film_unlock
// (or the process's end); false after saying that another process makes
// the film. While it is held no other process writes the film, so the
// temporary files beside the film that are named for it are those of a
// maker that was killed: film_lock removes them.
bool film_lock(const char *folder, const char *film);
// Removes the lock file while holding it, then lets it go.
void film_unlock(void);
