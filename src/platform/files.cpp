// Picture and data files for both backends: plain names in the current folder
// resolved without regard to case (as the old file system did), the program's
// data folder, and writes that go to a temporary file renamed over the target
// only when complete, so that a failed save never destroys a picture. A name
// that is a symbolic link is written at the end of its links, never over the
// link itself. Only regular files are ever read: a FIFO or a device must
// never block or feed the program.
#include "platform/platform.h"
#include "platform/backend.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The install prefix's data folder, the last place the font is looked for.
#ifndef ORX_DATA_DIR
#define ORX_DATA_DIR "/usr/share/orx"
#endif

// One open file. A file being written keeps its temporary name and the
// name it is to receive; `failed` remembers a write that went wrong, so that
// the commit refuses it even if the caller did not look.
struct PlatformFile {
    int fd;
    bool writing;
    bool failed;
    char temp_name[PATH_MAX];
    char target[PATH_MAX];
};

namespace {

enum { MAX_OPEN_FILES = 8 };

PlatformFile open_files[MAX_OPEN_FILES];
bool file_in_use[MAX_OPEN_FILES];

char data_folder_override[PATH_MAX];
bool data_folder_overridden;

char last_error[128];

// The temporary files made by temporary_create and not yet published or
// discarded, for discard_unfinished_writes (which a signal handler may run),
// and the file each is to replace (its path's links followed).
enum { MAX_TEMPORARIES = 4 };
char temporaries[MAX_TEMPORARIES][PATH_MAX];
char temporary_targets[MAX_TEMPORARIES][PATH_MAX];
volatile sig_atomic_t temporary_in_use[MAX_TEMPORARIES];

// How many threads are renaming temporaries into place (0 ... ), or
// ENDING_STATE once a signal has begun to end the program; each side moves
// it by compare-exchange, so that renames and the signal's removals never
// overlap. deferred_signal pairs with it: a signal stores its number there
// before it looks, and the last thread to finish renaming takes it and
// raises it again.
enum { PUBLISH_IDLE = 0, ENDING_STATE = -1 };
std::atomic<int> publish_state{PUBLISH_IDLE};
std::atomic<int> deferred_signal{0};
void (*between_renames_hook)(int renamed);

int temporary_slot(const char *temp) {
    for (int slot = 0; slot < MAX_TEMPORARIES; ++slot)
        if (temporary_in_use[slot] && std::strcmp(temporaries[slot], temp) == 0)
            return slot;
    return -1;
}

// A write beyond the file size limit must fail like a full disk, not end the
// program with SIGXFSZ: both programs ignore the signal from their start on.
[[maybe_unused]] const bool file_size_signal_ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;

// ---- names ------------------------------------------------------------------------

// Only a plain name in the current folder is accepted: no path, no way up.
bool plain_name(const char *name) {
    if (name == nullptr || name[0] == '\0')
        return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    if (std::strlen(name) >= PLATFORM_NAME_MAX)
        return false;
    return std::strpbrk(name, "/\\") == nullptr;
}

int lower_ascii(char c) {
    int byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? byte - 'A' + 'a' : byte;
}

bool equal_ignoring_case(const char *a, const char *b) {
    while (*a && lower_ascii(*a) == lower_ascii(*b)) {
        ++a;
        ++b;
    }
    return *a == '\0' && *b == '\0';
}

// Case-insensitive ordering, ties broken byte-wise, so that "A.orx" and
// "a.orx" still come in a fixed order.
int compare_names(const char *a, const char *b) {
    for (const char *p = a, *q = b;; ++p, ++q) {
        int d = lower_ascii(*p) - lower_ascii(*q);
        if (d != 0 || *p == '\0')
            return d != 0 ? d : std::strcmp(a, b);
    }
}

// Symbolic links followed to find a write's target, as the kernel allows.
enum { LINKS_MAX = 40 };

// "FOLDER/.NAME.XXXXXX" beside target (its name part shortened so that the
// temporary name stays within the file system's limit); false when too long.
bool temporary_name_beside(const char *target, char temp[PATH_MAX]) {
    const char *slash = std::strrchr(target, '/');
    int folder = slash == nullptr ? 0 : static_cast<int>(slash - target + 1);
    if (target[folder] == '\0' ||
        std::snprintf(temp, PATH_MAX, "%.*s.%.200s.XXXXXX", folder, target, target + folder) >= PATH_MAX) {
        note_file_error(std::strerror(ENAMETOOLONG));
        return false;
    }
    return true;
}

bool is_regular_file(const char *name) {
    struct stat info;
    return stat(name, &info) == 0 && S_ISREG(info.st_mode);
}

void remember_errno(void) { note_file_error(std::strerror(errno)); }

// The one entry of folder whose name matches name ignoring case, into
// resolved (as long as name: the case of ASCII letters is all that differs).
// False when there is none, or several.
bool match_ignoring_case(const char *folder, const char *name, char *resolved) {
    DIR *dir = opendir(folder);
    if (dir == nullptr)
        return false;
    int matches = 0;
    while (struct dirent *entry = readdir(dir)) {
        if (!equal_ignoring_case(entry->d_name, name))
            continue;
        if (++matches == 1)
            std::strcpy(resolved, entry->d_name);
    }
    closedir(dir);
    return matches == 1;
}

// The name under which `name` exists in the current folder: itself when it
// exists as given, else the one entry that matches ignoring case. Returns
// false when there is none, or several and none exactly.
bool resolve_name(const char *name, char *resolved) {
    struct stat info;
    if (lstat(name, &info) == 0) {
        std::strcpy(resolved, name);
        return true;
    }
    return match_ignoring_case(".", name, resolved);
}

// .orx pictures and deep pictures (.orxd) alike.
bool has_picture_extension(const char *name) {
    size_t length = std::strlen(name);
    return (length > 4 && equal_ignoring_case(name + length - 4, ".orx")) ||
           (length > 5 && equal_ignoring_case(name + length - 5, ".orxd"));
}

// ---- the table of open files ----------------------------------------------------------

PlatformFile *take_slot(int fd, bool writing) {
    for (int i = 0; i < MAX_OPEN_FILES; ++i) {
        if (file_in_use[i])
            continue;
        file_in_use[i] = true;
        PlatformFile *file = &open_files[i];
        file->fd = fd;
        file->writing = writing;
        file->failed = false;
        file->temp_name[0] = '\0';
        file->target[0] = '\0';
        return file;
    }
    return nullptr;
}

void give_back(PlatformFile *file) {
    file_in_use[file - open_files] = false;
}


PlatformFile *open_path_for_reading(const char *path) {
    int fd = open_regular_file(path);
    if (fd < 0)
        return nullptr;
    PlatformFile *file = take_slot(fd, false);
    if (file == nullptr) {
        note_file_error("too many open files");
        close(fd);
    }
    return file;
}

// A name shown in the file list must open when it is chosen: a file the
// user may not read is left out like a directory.
bool opens_for_reading(const char *name) {
    int fd = open_regular_file(name);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

// ---- the data folder ------------------------------------------------------------------

PlatformFile *open_in_folder(const char *folder, const char *name) {
    char path[PATH_MAX];
    int n = std::snprintf(path, sizeof path, "%s/%s", folder, name);
    if (n < 0 || n >= static_cast<int>(sizeof path))
        return nullptr;
    return open_path_for_reading(path);
}

// The folder of the running program (where the build tree keeps a copy of
// the data) and its ../share/orx, where an installed copy keeps it wherever
// the installed tree was put.
PlatformFile *open_beside_program(const char *name) {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return nullptr;
    exe[n] = '\0';
    char *slash = std::strrchr(exe, '/');
    if (slash == nullptr)
        return nullptr;
    *slash = '\0';
    PlatformFile *file = open_in_folder(exe, name);
    if (file == nullptr && std::strlen(exe) + 16 < sizeof exe) {
        std::strcat(exe, "/../share/orx");
        file = open_in_folder(exe, name);
    }
    return file;
}

// ---- writing --------------------------------------------------------------------------

bool write_all(int fd, const uint8_t *bytes, long n) {
    while (n > 0) {
        ssize_t done = write(fd, bytes, static_cast<size_t>(n));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done < 0)
                remember_errno();
            else
                note_file_error("nothing could be written");
            return false;
        }
        bytes += done;
        n -= done;
    }
    return true;
}

bool close_checked(int fd) {
    // After close fails with EINTR the descriptor is gone on Linux: no retry.
    return close(fd) == 0 || errno == EINTR;
}

void finish_write(PlatformFile *file, bool keep) {
    if (!keep)
        unlink(file->temp_name);
    give_back(file);
}

}  // namespace

// Opened without blocking, so that a FIFO cannot hold the program in open();
// anything but a regular file is closed again and counts as not opened.
int open_regular_file(const char *path) {
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        remember_errno();
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        note_file_error("not a regular file");
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// ---- listing ----------------------------------------------------------------------------

// When there are more files than room, the alphabetically first are kept.
int find_picture_files(char (*names)[PLATFORM_NAME_MAX], int max_names) {
    DIR *dir = opendir(".");
    if (dir == nullptr)
        return 0;
    int count = 0;
    while (struct dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' || !has_picture_extension(name) || !opens_for_reading(name))
            continue;
        // Insertion into the sorted list: the lists are a few hundred names.
        int at = count < max_names ? count : max_names;
        while (at > 0 && compare_names(names[at - 1], name) > 0) {
            if (at < max_names)
                std::memcpy(names[at], names[at - 1], PLATFORM_NAME_MAX);
            --at;
        }
        if (at < max_names) {
            std::strcpy(names[at], name);
            count += count < max_names;
        }
    }
    closedir(dir);
    return count;
}

// ---- reading ------------------------------------------------------------------------------

PlatformFile *file_open_read(const char *name) {
    char resolved[PLATFORM_NAME_MAX];
    if (!plain_name(name) || !resolve_name(name, resolved))
        return nullptr;
    return open_path_for_reading(resolved);
}

PlatformFile *file_open_path(const char *path) { return open_path_for_reading(path); }

PlatformFile *file_open_data(const char *name) {
    if (!plain_name(name))
        return nullptr;
    PlatformFile *file = file_open_read(name);
    if (file != nullptr)
        return file;
    if (data_folder_overridden)
        return open_in_folder(data_folder_override, name);
    file = open_beside_program(name);
    if (file == nullptr)
        file = open_in_folder(ORX_DATA_DIR, name);
    return file;
}

void file_set_data_folder(const char *folder) {
    data_folder_overridden = folder != nullptr;
    if (folder != nullptr)
        std::snprintf(data_folder_override, sizeof data_folder_override, "%s", folder);
}

long file_read(PlatformFile *file, void *buffer, long n) {
    long total = 0;
    auto *bytes = static_cast<uint8_t *>(buffer);
    while (file != nullptr && total < n) {
        ssize_t done = read(file->fd, bytes + total, static_cast<size_t>(n - total));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        total += done;
    }
    return total;
}

void file_close(PlatformFile *file) {
    if (file == nullptr)
        return;
    close(file->fd);
    give_back(file);
}

// ---- writing --------------------------------------------------------------------------------

// The target is the name as found (else as given) with its links followed,
// and the temporary file is hidden beside it, so that no listing shows it.
PlatformFile *file_create(const char *name) {
    if (!plain_name(name))
        return nullptr;
    char resolved[PLATFORM_NAME_MAX], target[PATH_MAX], temp[PATH_MAX];
    if (!output_target(resolve_name(name, resolved) ? resolved : name, target) ||
        !temporary_name_beside(target, temp))
        return nullptr;
    int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        remember_errno();
        return nullptr;
    }
    PlatformFile *file = take_slot(fd, true);
    if (file == nullptr) {
        note_file_error("too many open files");
        close(fd);
        unlink(temp);
        return nullptr;
    }
    std::strcpy(file->temp_name, temp);
    std::strcpy(file->target, target);
    return file;
}

bool file_write(PlatformFile *file, const void *buffer, long n) {
    if (file == nullptr || !file->writing || file->failed)
        return false;
    if (!write_all(file->fd, static_cast<const uint8_t *>(buffer), n))
        file->failed = true;
    return !file->failed;
}

// Each step that fails leaves its reason; the first failure's is kept.
bool file_commit(PlatformFile *file) {
    if (file == nullptr || !file->writing)
        return false;
    bool ok = !file->failed;
    if (ok && fsync(file->fd) != 0) {
        remember_errno();
        ok = false;
    }
    if (!close_checked(file->fd) && ok) {
        remember_errno();
        ok = false;
    }
    if (ok && !publish_temporary(file->temp_name, file->target))
        ok = false;
    finish_write(file, ok);
    return ok;
}

void file_discard(PlatformFile *file) {
    if (file == nullptr)
        return;
    if (!file->writing) {
        file_close(file);
        return;
    }
    close(file->fd);
    finish_write(file, false);
}

// ---- writing by path ------------------------------------------------------------------

int temporary_create(const char *path, char temp[PATH_MAX]) {
    char target[PATH_MAX];
    if (!output_target(path, target) || !temporary_name_beside(target, temp))
        return -1;
    int slot = 0;
    while (slot < MAX_TEMPORARIES && temporary_in_use[slot])
        ++slot;
    if (slot == MAX_TEMPORARIES) {
        note_file_error("too many open files");
        return -1;
    }
    // Marked before it exists, so that a signal in between still finds it.
    std::memcpy(temporaries[slot], temp, PATH_MAX);
    std::memcpy(temporary_targets[slot], target, PATH_MAX);
    temporary_in_use[slot] = 1;
    int fd = mkostemp(temporaries[slot], O_CLOEXEC);
    if (fd < 0) {
        temporary_in_use[slot] = 0;
        remember_errno();
        return -1;
    }
    std::memcpy(temp, temporaries[slot], PATH_MAX);
    return fd;
}

bool temporary_write(const char *path, const void *bytes, long n, char temp[PATH_MAX]) {
    int fd = temporary_create(path, temp);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, static_cast<const uint8_t *>(bytes), n);
    if (ok && fsync(fd) != 0) {
        remember_errno();
        ok = false;
    }
    if (!close_checked(fd) && ok) {
        remember_errno();
        ok = false;
    }
    if (!ok)
        temporary_discard(temp);
    return ok;
}

bool descriptor_write(int fd, const void *bytes, long n) {
    return write_all(fd, static_cast<const uint8_t *>(bytes), n);
}

void temporary_discard(const char *temp) {
    int slot = temporary_slot(temp);
    unlink(temp);
    if (slot >= 0)
        temporary_in_use[slot] = 0;
}

namespace {

// The renames of a publication: each taker counts itself in (the signal
// handler's ENDING is -1 and lets no one in), the last out raises a signal
// that came meanwhile. publish_state pairs with deferred_signal as said at
// their definition.
void begin_renames(void) {
    for (int now = publish_state.load();;) {
        if (now == ENDING_STATE) {
            // A signal is ending the program in another thread: it removes
            // the temporaries and exits.
            for (;;)
                pause();
        }
        if (publish_state.compare_exchange_weak(now, now + 1))
            return;
    }
}

void end_renames(void) {
    if (publish_state.fetch_sub(1) != 1)
        return;
    if (int signal_number = deferred_signal.exchange(0))
        raise(signal_number);
}

// What a rename would destroy beyond the file it replaces: refused.
bool replaceable(const char *target) {
    struct stat info;
    if (stat(target, &info) == 0 && !S_ISREG(info.st_mode)) {
        note_file_error("not a regular file");
        return false;
    }
    return true;
}

// A second name for the file at target, so that a rename over it can be
// undone; backup is left empty when there is no file there (undone by
// removing the new one) and "-" when none could be made.
void back_up(const char *target, const char *temp, char backup[PATH_MAX]) {
    backup[0] = '\0';
    if (access(target, F_OK) != 0)
        return;
    if (std::snprintf(backup, PATH_MAX, "%s.old", temp) >= PATH_MAX || link(target, backup) != 0)
        std::strcpy(backup, "-");
}

void undo_rename(const char *target, const char *backup) {
    if (backup[0] == '\0')
        unlink(target);
    else if (std::strcmp(backup, "-") != 0)
        rename(backup, target);
}

void forget_temporary(const char *temp, bool remove) {
    if (remove)
        unlink(temp);
    int slot = temporary_slot(temp);
    if (slot >= 0)
        temporary_in_use[slot] = 0;
}

}  // namespace

bool temporary_publish(const char *temp, const char *path) {
    if (temporary_slot(temp) >= 0)
        return temporaries_publish(&temp, 1);
    char target[PATH_MAX];
    bool ok = output_target(path, target) && replaceable(target) && publish_temporary(temp, target);
    forget_temporary(temp, !ok);
    return ok;
}

bool temporaries_publish(const char *const *temps, int n) {
    const char *targets[MAX_TEMPORARIES];
    bool ok = n >= 1 && n <= MAX_TEMPORARIES;
    for (int i = 0; ok && i < n; ++i) {
        int slot = temporary_slot(temps[i]);
        targets[i] = slot >= 0 ? temporary_targets[slot] : nullptr;
        ok = targets[i] != nullptr && replaceable(targets[i]) && give_created_mode(temps[i]);
    }
    int renamed = 0;
    char backups[MAX_TEMPORARIES][PATH_MAX];
    if (ok) {
        begin_renames();
        for (; renamed < n; ++renamed) {
            if (renamed + 1 < n)
                back_up(targets[renamed], temps[renamed], backups[renamed]);
            if (rename(temps[renamed], targets[renamed]) != 0) {
                remember_errno();
                ok = false;
                break;
            }
            if (renamed + 1 < n && between_renames_hook != nullptr)
                between_renames_hook(renamed + 1);
        }
        for (int i = 0; i < renamed && i + 1 < n; ++i) {
            if (!ok)
                undo_rename(targets[i], backups[i]);
            else if (backups[i][0] != '\0' && std::strcmp(backups[i], "-") != 0)
                unlink(backups[i]);
        }
        end_renames();
    }
    for (int i = 0; i < n; ++i)
        forget_temporary(temps[i], !ok);
    return ok;
}

bool signal_may_end_now(int signal_number) {
    deferred_signal.store(signal_number);
    int idle = PUBLISH_IDLE;
    return publish_state.compare_exchange_strong(idle, ENDING_STATE) || idle == ENDING_STATE;
}

void set_between_renames_hook(void (*hook)(int renamed)) { between_renames_hook = hook; }

bool output_target(const char *path, char target[PATH_MAX]) {
    if (std::snprintf(target, PATH_MAX, "%s", path) >= PATH_MAX) {
        note_file_error(std::strerror(ENAMETOOLONG));
        return false;
    }
    for (int links = 0;; ++links) {
        struct stat info;
        if (lstat(target, &info) != 0) {
            // A new file, or a failure that the write itself reports.
            if (links == 0 || errno != ENOENT)
                return true;
            note_file_error("a symbolic link to a file that does not exist");
            return false;
        }
        if (!S_ISLNK(info.st_mode))
            return true;
        char link[PATH_MAX];
        ssize_t n = links < LINKS_MAX ? readlink(target, link, sizeof link - 1) : -1;
        if (n < 0) {
            note_file_error(std::strerror(links < LINKS_MAX ? errno : ELOOP));
            return false;
        }
        link[n] = '\0';
        const char *slash = std::strrchr(target, '/');
        int folder = link[0] == '/' || slash == nullptr ? 0 : static_cast<int>(slash - target + 1);
        char next[PATH_MAX];
        if (std::snprintf(next, PATH_MAX, "%.*s%s", folder, target, link) >= PATH_MAX) {
            note_file_error(std::strerror(ENAMETOOLONG));
            return false;
        }
        std::memcpy(target, next, PATH_MAX);
    }
}

// The flags are cleared only after the name is no longer needed, so that a
// signal arriving at any point finds either nothing or a whole name.
void discard_unfinished_writes(void) {
    for (int i = 0; i < MAX_OPEN_FILES; ++i)
        if (file_in_use[i] && open_files[i].writing)
            file_discard(&open_files[i]);
    for (int slot = 0; slot < MAX_TEMPORARIES; ++slot)
        if (temporary_in_use[slot]) {
            unlink(temporaries[slot]);
            temporary_in_use[slot] = 0;
        }
}

void close_all_files(void) {
    discard_unfinished_writes();
    for (int i = 0; i < MAX_OPEN_FILES; ++i)
        if (file_in_use[i])
            file_close(&open_files[i]);
}

bool file_exists(const char *name) {
    char resolved[PLATFORM_NAME_MAX];
    return plain_name(name) && resolve_name(name, resolved);
}

bool file_find_path(char *path) {
    struct stat info;
    if (lstat(path, &info) == 0)
        return true;
    char *slash = std::strrchr(path, '/');
    char *name = slash != nullptr ? slash + 1 : path;
    if (*name == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    char folder[PATH_MAX], found[PATH_MAX];
    if (slash == path)
        std::strcpy(folder, "/");
    else if (slash == nullptr)
        std::strcpy(folder, ".");
    else
        std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(slash - path), path);
    if (!match_ignoring_case(folder, name, found))
        return false;
    std::memcpy(name, found, std::strlen(name));
    return true;
}

bool files_same(const char *a, const char *b) {
    char first[PLATFORM_NAME_MAX], second[PLATFORM_NAME_MAX];
    if (!plain_name(a) || !plain_name(b) || !resolve_name(a, first) || !resolve_name(b, second))
        return false;
    struct stat one, two;
    if (stat(first, &one) != 0 || stat(second, &two) != 0)
        return std::strcmp(first, second) == 0;
    return one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

const char *file_error(void) { return last_error; }

void note_file_error(const char *reason) {
    std::snprintf(last_error, sizeof last_error, "%s", reason);
}

// Mode as a plain created file would get it, not mkstemp's 0600.
bool give_created_mode(const char *path) {
    mode_t mask = umask(0);
    umask(mask);
    if (chmod(path, 0666 & ~mask) == 0)
        return true;
    remember_errno();
    return false;
}

bool publish_temporary(const char *temp_name, const char *target) {
    if (!give_created_mode(temp_name))
        return false;
    if (rename(temp_name, target) == 0)
        return true;
    remember_errno();
    return false;
}

bool file_delete(const char *name) {
    char resolved[PLATFORM_NAME_MAX];
    if (!plain_name(name) || !resolve_name(name, resolved))
        return false;
    return is_regular_file(resolved) && unlink(resolved) == 0;
}

void current_folder(char *path, int size) {
    if (size <= 0)
        return;
    char full[PATH_MAX];
    if (getcwd(full, sizeof full) == nullptr)
        full[0] = 0;
    std::snprintf(path, static_cast<size_t>(size), "%s", full);
}
