// The folder and the part lock of part_lock.h: flock on folder/.partK.lock,
// taken without waiting. The descriptor is left open for the rest of the
// run.
//
// A lock file is removed only by a process that holds its lock, and only
// while the name still reaches the file it locked; a process that locks a
// file checks the same and, when the file was removed in between, takes
// the lock of the new one. So the lock that counts is always the one of
// the file the name reaches, and removing it breaks no lock a part holds.
#include "part_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

enum { LOCK_ATTEMPTS = 10 };

const char lock_prefix[] = ".part", lock_suffix[] = ".lock";

std::string lock_name(long k) { return lock_prefix + std::to_string(k) + lock_suffix; }

std::string lock_path(const char *folder, long k) { return std::string(folder) + "/" + lock_name(k); }

// Whether the name is .partK.lock for a part K that lock_part takes, as it
// writes it (no sign, no leading zero).
bool is_lock_name(const std::string &name) {
    size_t prefix = sizeof lock_prefix - 1, suffix = sizeof lock_suffix - 1;
    if (name.size() <= prefix + suffix || name.compare(0, prefix, lock_prefix) != 0)
        return false;
    std::string digits = name.substr(prefix, name.size() - prefix - suffix);
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long k = std::strtol(digits.c_str(), nullptr, 10);
    return k >= 1 && k <= PARTS_MAX && name == lock_name(k);
}

// Whether path (not followed) still names the file open as fd.
bool names_file(int fd, const char *path) {
    struct stat open_file, named;
    return fstat(fd, &open_file) == 0 && lstat(path, &named) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// Removes the lock file while holding its lock; one whose lock a process
// holds, or that cannot be locked, stays, said on standard error.
void remove_unheld_lock(const char *path) {
    int fd = open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            std::fprintf(stderr, "orxtool: %s stays: %s\n", path, std::strerror(errno));
        return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        std::fprintf(stderr, "orxtool: %s stays: %s\n", path,
                     errno == EWOULDBLOCK ? "that part is still running" : std::strerror(errno));
    else if (names_file(fd, path))
        unlink(path);
    close(fd);
}

}  // namespace

bool make_folder(const char *folder) {
    if (mkdir(folder, 0777) == 0)
        return true;
    int error = errno;
    struct stat st;
    if (error == EEXIST && stat(folder, &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    if (error == EEXIST)
        std::fprintf(stderr, "orxtool: %s is there and is no folder\n", folder);
    else
        std::fprintf(stderr, "orxtool: cannot make the folder %s: %s\n", folder, std::strerror(error));
    return false;
}

bool lock_part(const char *folder, const Part &part) {
    std::string path = lock_path(folder, part.k);
    for (int attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            std::fprintf(stderr, "orxtool: cannot make the lock %s: %s\n", path.c_str(), std::strerror(errno));
            return false;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                std::fprintf(stderr, "orxtool: part %ld is already running in %s\n", part.k, folder);
            else
                std::fprintf(stderr, "orxtool: cannot lock %s: %s\n", path.c_str(), std::strerror(errno));
            close(fd);
            return false;
        }
        if (names_file(fd, path.c_str()))
            return true;
        close(fd);  // an assembly removed the file between open and lock
    }
    std::fprintf(stderr, "orxtool: cannot lock %s: it keeps being removed\n", path.c_str());
    return false;
}

void remove_part_locks(const char *folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (is_lock_name(name) && entry.is_regular_file(error) && !entry.is_symlink(error))
            names.push_back(name);
    }
    for (const std::string &name : names)
        remove_unheld_lock((std::string(folder) + "/" + name).c_str());
}
