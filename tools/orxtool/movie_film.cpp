// The film of movie_film.h.
#include "movie_film.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "exits.h"
#include "file_checks.h"
#include "part_lock.h"
#include "platform/platform.h"
#include "printable.h"

namespace {

// ffmpeg's frame pattern takes % as its own: a % of the folder's name is
// written %%.
std::string frame_pattern(const char *dir) {
    std::string pattern;
    for (const char *c = dir; *c; ++c)
        pattern += *c == '%' ? "%%" : std::string(1, *c);
    return pattern + "/frame%05d.png";
}

// ffmpeg as a child process with an argument list: nothing in the names
// passes through a shell. It writes the temporary file (its own format
// named, as the name does not end in .mp4) and never reads the terminal.
// 127: it could not be started.
int run_ffmpeg(const MovieRequest &r, const char *dir, const char *temp) {
    std::string pattern = frame_pattern(dir);
    std::string rate = std::to_string(r.fps);
    // H.264 in 4:2:0 needs even sides: an odd size gets one black row and column.
    const char *even_sides = "pad=ceil(iw/2)*2:ceil(ih/2)*2";
    const char *args[] = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-framerate",
                          rate.c_str(), "-i", pattern.c_str(), "-vf", even_sides, "-c:v",
                          "libx264", "-pix_fmt", "yuv420p", "-f", "mp4", temp, nullptr};
    pid_t child = fork();
    if (child < 0)
        return 127;
    if (child == 0) {
        execvp(args[0], const_cast<char *const *>(args));
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::string film_path(const char *dir) { return std::string(dir) + ".mp4"; }

enum { FILM_NOT_PUBLISHED = -1 };

// ffmpeg's status making the film in a temporary file that takes the
// film's name when it is made (0), or FILM_NOT_PUBLISHED.
int run_film_maker(const MovieRequest &r, const char *dir, const std::string &film) {
    char temp[PATH_MAX];
    int fd = temporary_create(film.c_str(), temp);
    if (fd < 0)
        return FILM_NOT_PUBLISHED;
    close(fd);
    int status = run_ffmpeg(r, dir, temp);
    struct stat st;
    if (status == 0 && (stat(temp, &st) != 0 || st.st_size == 0))
        status = 1;
    if (status == 0)
        return temporary_publish(temp, film.c_str()) ? 0 : FILM_NOT_PUBLISHED;
    temporary_discard(temp);
    return status;
}

}  // namespace

int check_film_output(const MovieRequest &r, const char *dir) {
    if (!r.video)
        return EXIT_DONE;
    std::string film = film_path(dir);
    int status = check_output(nullptr, film.c_str(), r.force);
    struct stat st;
    if (status == EXIT_DONE && !r.force && lstat(film.c_str(), &st) == 0)
        return refusal("the film exists (--force replaces it): ", film.c_str());
    return status;
}

// The film goes to a temporary file beside DIR.mp4 that takes its name only
// when ffmpeg has made it, under the film's lock (which also clears what a
// killed maker of the film left); a film asked for and not made is a
// failure.
int make_film(const MovieRequest &r, const char *dir) {
    std::string film = film_path(dir);
    int status = 127;
    if (r.video) {
        if (!film_lock(dir, film.c_str()))
            return EXIT_FAILED;
        status = run_film_maker(r, dir, film);
        film_unlock();
        if (status == 0) {
            std::printf("%s\n", film.c_str());
            return EXIT_DONE;
        }
        if (status == FILM_NOT_PUBLISHED)
            return cannot_write(film.c_str());
        if (status != 127) {
            std::fprintf(stderr, "orxtool: ffmpeg could not make %s (status %d)\n", film.c_str(), status);
            return EXIT_FAILED;
        }
    }
    std::printf("%s: %s; to make the film:\n  ffmpeg -framerate %d -i %s "
                "-vf 'pad=ceil(iw/2)*2:ceil(ih/2)*2' -c:v libx264 -pix_fmt yuv420p %s\n",
                dir, r.video ? "ffmpeg is not installed" : "frames only", r.fps,
                shell_word(frame_pattern(dir)).c_str(), shell_word(film).c_str());
    return EXIT_DONE;
}
