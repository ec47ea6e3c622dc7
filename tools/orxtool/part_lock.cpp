// The folder and the part lock of part_lock.h: flock on folder/.partK.lock,
// taken without waiting. The descriptor is left open for the rest of the
// run. The film's lock, folder/.film.lock, is taken the same way.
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

#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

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
    return k >= 1 && k <= PART_COUNT_MAX && name == lock_name(k);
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

// The lock files of the folder, by name (not followed).
std::vector<std::string> lock_names(const char *folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (is_lock_name(name) && entry.is_regular_file(error) && !entry.is_symlink(error))
            names.push_back(name);
    }
    return names;
}

// The file a temporary file of the platform's writers is for: ".NAME.XXXXXX"
// with six letters or digits of mkstemp; empty for any other name.
std::string temporary_target(const std::string &name) {
    const size_t tail = 7;  // ".XXXXXX"
    if (name.size() <= 1 + tail || name[0] != '.' || name[name.size() - tail] != '.')
        return "";
    for (size_t c = name.size() - tail + 1; c < name.size(); ++c)
        if (!std::isalnum(static_cast<unsigned char>(name[c])))
            return "";
    return name.substr(1, name.size() - 1 - tail);
}

// The lock file at path (made when missing) locked without waiting, as
// long as path still names it (an assembly may remove it between the open
// and the lock); -1 when a process holds it (busy) or after saying why not.
int take_lock_file(const char *path, bool &busy) {
    for (int attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
        int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            std::fprintf(stderr, "orxtool: cannot make the lock %s: %s\n", path, std::strerror(errno));
            return -1;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            busy = errno == EWOULDBLOCK;
            if (!busy)
                std::fprintf(stderr, "orxtool: cannot lock %s: %s\n", path, std::strerror(errno));
            close(fd);
            return -1;
        }
        if (names_file(fd, path))
            return fd;
        close(fd);
    }
    std::fprintf(stderr, "orxtool: cannot lock %s: it keeps being removed\n", path);
    return -1;
}

// Takes the lock of every part in the folder without waiting, into held;
// false (with the ones taken closed and the held one named) when a part
// runs.
bool lock_every_part(const char *folder, std::vector<int> &held, std::string &running) {
    for (const std::string &name : lock_names(folder)) {
        std::string path = std::string(folder) + "/" + name;
        int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            held.push_back(fd);
            continue;
        }
        int error = errno;
        if (fd >= 0)
            close(fd);
        if (fd < 0 && error == ENOENT)
            continue;
        running = path;
        for (int h : held)
            close(h);
        held.clear();
        return false;
    }
    return true;
}

}  // namespace

bool make_folder(const char *folder) {
    if (mkdir(folder, 0777) == 0)
        return true;
    int error = errno;
    if (error == EEXIST)
        return check_folder(folder);
    std::fprintf(stderr, "orxtool: cannot make the folder %s: %s\n", folder, std::strerror(error));
    return false;
}

bool check_folder(const char *folder) {
    struct stat st;
    if (lstat(folder, &st) != 0 && errno == ENOENT) {
        std::string parent = std::filesystem::path(folder).parent_path().string();
        if (parent.empty() || (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            return true;
        std::fprintf(stderr, "orxtool: cannot make the folder %s: %s\n", folder, std::strerror(ENOENT));
        return false;
    }
    if (stat(folder, &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    std::fprintf(stderr, "orxtool: %s is there and is no folder\n", folder);
    return false;
}

bool lock_part(const char *folder, const Part &part) {
    std::string path = lock_path(folder, part.k);
    bool busy = false;
    if (take_lock_file(path.c_str(), busy) >= 0)
        return true;
    if (busy)
        std::fprintf(stderr, "orxtool: part %ld is already running in %s\n", part.k, folder);
    return false;
}

void remove_part_locks(const char *folder) {
    for (const std::string &name : lock_names(folder))
        remove_unheld_lock((std::string(folder) + "/" + name).c_str());
}

long remove_stale_temporaries(const char *folder, bool holding_own_part,
                              const std::function<bool(const std::string &)> &ours) {
    std::vector<std::string> stale;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        std::string target = temporary_target(entry.path().filename().string());
        if (!target.empty() && ours(target) && entry.is_regular_file(error) && !entry.is_symlink(error))
            stale.push_back(entry.path().string());
    }
    std::vector<int> held;
    std::string running;
    if (!stale.empty() && !holding_own_part && !lock_every_part(folder, held, running)) {
        std::fprintf(stderr, "orxtool: %s: %zu temporary files stay while %s is held (that part is running)\n",
                     folder, stale.size(), running.c_str());
        return 0;
    }
    long removed = 0;
    for (const std::string &path : stale)
        removed += unlink(path.c_str()) == 0 ? 1 : 0;
    for (int fd : held)
        close(fd);
    return removed;
}

namespace {

const char film_lock_name[] = ".film.lock";
int film_lock_fd = -1;        // held from film_lock to film_unlock
std::string film_lock_path;

// The temporary files beside path (at the end of its links) that are named
// for it; how many were removed.
long remove_temporaries_of(const char *path) {
    char target[PATH_MAX];
    if (!output_target(path, target))
        return 0;
    std::filesystem::path t(target);
    std::string folder = t.has_parent_path() ? t.parent_path().string() : ".", name = t.filename().string();
    long removed = 0;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
        if (temporary_target(entry.path().filename().string()) == name && entry.is_regular_file(error) &&
            !entry.is_symlink(error))
            removed += unlink(entry.path().c_str()) == 0 ? 1 : 0;
    return removed;
}

}  // namespace

bool film_lock(const char *folder, const char *film) {
    film_lock_path = std::string(folder) + "/" + film_lock_name;
    bool busy = false;
    film_lock_fd = take_lock_file(film_lock_path.c_str(), busy);
    if (busy)
        std::fprintf(stderr, "orxtool: another process is making %s (it holds %s)\n", film, film_lock_path.c_str());
    if (film_lock_fd < 0)
        return false;
    remove_temporaries_of(film);
    return true;
}

void film_unlock(void) {
    if (film_lock_fd < 0)
        return;
    if (names_file(film_lock_fd, film_lock_path.c_str()))
        unlink(film_lock_path.c_str());
    close(film_lock_fd);
    film_lock_fd = -1;
}
