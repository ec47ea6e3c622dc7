// Every file orxtool writes is written as a PNG is: never through a picture
// or what is no regular file, through a temporary file renamed when whole,
// and no temporary file left by a failure or a signal. The palette file, the
// film that ffmpeg makes (with a stand-in ffmpeg, so that its failures and
// its arguments can be set and seen) and --resume's frames.
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "store/deep_file.h"
#include "support/harness.h"
#include "support/png_image.h"
#include "support/tool_run.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

// The names in the current folder that start with a dot: temporary files.
std::vector<std::string> hidden_entries(const std::string &folder = ".") {
    std::vector<std::string> names;
    for (const fs::directory_entry &e : fs::directory_iterator(folder))
        if (e.path().filename().string()[0] == '.')
            names.push_back(e.path().filename().string());
    return names;
}

// orxtool started in the background with its arguments (no shell), the
// ending signals at their defaults even where the test's own run ignores
// them (a background job's SIGINT), as orxtool keeps an ignored one so.
pid_t start_tool(const std::vector<std::string> &arguments) {
    std::string tool = std::string(ORX_BINARY_DIR) + "/orxtool";
    std::vector<char *> args = {const_cast<char *>(tool.c_str())};
    for (const std::string &a : arguments)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&ending, s);
    posix_spawnattr_setsigdefault(&attributes, &ending);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    posix_spawn(&child, tool.c_str(), nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return child;
}

// orxtool run as a traced child whose main thread is stopped at each of its
// system calls until a temporary file stands in the folder; the signal is
// then sent to that thread and given to it as it goes on, so that it comes
// while the file is unfinished however busy the machine is. The child's
// wait status.
int signal_once_a_temporary_exists(const std::vector<std::string> &arguments, int signal_number) {
    std::string tool = std::string(ORX_BINARY_DIR) + "/orxtool";
    std::vector<char *> args = {const_cast<char *>(tool.c_str())};
    for (const std::string &a : arguments)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            std::signal(s, SIG_DFL);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(tool.c_str(), args.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
        return status;  // not stopped at its exec
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool sent = false;
    long pass_on = 0;  // a signal of the child's own, given back to it
    for (;;) {
        ptrace(sent ? PTRACE_CONT : PTRACE_SYSCALL, child, nullptr, pass_on);
        pass_on = 0;
        if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
            return status;
        int stop = WSTOPSIG(status);
        if (stop == (SIGTRAP | 0x80)) {
            if (!sent && !hidden_entries().empty())
                sent = syscall(SYS_tgkill, child, child, signal_number) == 0;
        } else if (sent && stop == signal_number) {
            ptrace(PTRACE_DETACH, child, nullptr, signal_number);
            waitpid(child, &status, 0);
            return status;
        } else if (stop != SIGTRAP) {
            pass_on = stop;
        }
    }
}

bool wait_for(const std::function<bool()> &condition) {
    for (int wait = 0; wait < 2000; ++wait) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class OutputsTest : public OrxTest {
  protected:
    void SetUp() override {
        OrxTest::SetUp();
        ASSERT_EQ(orxtool("new").status, 0);
        all = read_file_bytes("all.orx");
    }
    // A stand-in ffmpeg in bin/: it writes its arguments to ffmpeg.args, one
    // a line, then runs body with the output (its last argument) as $out.
    void fake_ffmpeg(const std::string &body) {
        fs::create_directory("bin");
        write_text("bin/ffmpeg", "#!/bin/sh\nfor a; do printf '%s\\n' \"$a\"; done > \"" + folder +
                                     "/ffmpeg.args\"\nfor out; do :; done\n" + body + "\n");
        fs::permissions("bin/ffmpeg", fs::perms::owner_all);
    }
    void TearDown() override {
        setenv("PATH", path.c_str(), 1);
        OrxTest::TearDown();
    }
    // orxtool finds the stand-in (first) or no ffmpeg at all.
    void use_fake_ffmpeg() { setenv("PATH", (folder + "/bin:" + path).c_str(), 1); }
    void use_no_ffmpeg() { setenv("PATH", "/nonexistent", 1); }
    ToolRun with_fake_ffmpeg(const std::string &arguments) {
        use_fake_ffmpeg();
        ToolRun run = orxtool("--timeout-- " + arguments);
        setenv("PATH", path.c_str(), 1);
        return run;
    }
    static void write_text(const std::string &path, const std::string &text) {
        write_file_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::vector<uint8_t> all;
    const std::string path = getenv("PATH");
};

// ---- the palette file --------------------------------------------------------------

TEST_F(OutputsTest, PaletteNeverWritesThroughAPictureOrWhatIsNoRegularFile) {
    fs::create_symlink("all.orx", "out.map");
    fs::copy_file("all.orx", "pic");
    ASSERT_EQ(mkfifo("fifo.map", 0644), 0);
    struct Refusal {
        const char *output;
        int status;
        const char *message;
    };
    std::vector<Refusal> refusals = {{"out.map", 2, "replace a picture file"},
                                     {"pic", 2, "replace a picture file"},
                                     {"fifo.map", 1, "not a regular file"}};
    // A device of its own (as /dev/full is), where the test may make one.
    bool device = mknod("full", S_IFCHR | 0666, makedev(1, 7)) == 0;
    if (device)
        refusals.push_back({"full", 1, "not a regular file"});
    for (const Refusal &r : refusals) {
        ToolRun run = orxtool(std::string("--timeout-- palette 3 ") + r.output);
        EXPECT_EQ(run.status, r.status) << r.output;
        EXPECT_NE(run.err.find(r.message), std::string::npos) << r.output << ": " << run.err;
    }
    EXPECT_EQ(read_file_bytes("all.orx"), all);
    EXPECT_EQ(read_file_bytes("pic"), all);
    EXPECT_TRUE(fs::is_symlink("out.map"));
    EXPECT_TRUE(fs::is_fifo("fifo.map"));
    EXPECT_TRUE(!device || fs::is_character_file("full"));
    EXPECT_TRUE(hidden_entries().empty());
    // A plain map file is replaced whole.
    write_text("keep.map", "old");
    ASSERT_EQ(orxtool("palette 3 keep.map").status, 0);
    EXPECT_GT(fs::file_size("keep.map"), 256u * 6);
    EXPECT_TRUE(hidden_entries().empty());
}

// Under a file size limit the old map stays as it was and nothing is left.
TEST_F(OutputsTest, AFailedPaletteWriteKeepsTheOldFile) {
    write_text("keep.map", "0 0 0\n");
    int status = orxtool_under_file_limit(1024, {"palette", "3", "keep.map"});
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file_bytes("keep.map"), (std::vector<uint8_t>{'0', ' ', '0', ' ', '0', '\n'}));
    EXPECT_TRUE(hidden_entries().empty());
}

// ---- the film -------------------------------------------------------------------------

// DIR.mp4 follows the output rules of png, checked before any frame is made.
TEST_F(OutputsTest, TheFilmNeverReplacesAPictureAndAFilmOnlyWithForce) {
    fake_ffmpeg("printf film > \"$out\"");
    fs::create_symlink("all.orx", "film.mp4");
    ToolRun run = with_fake_ffmpeg("movie all.orx film --frames 2 --size 8");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("replace a picture file: "), std::string::npos) << run.err;
    EXPECT_EQ(read_file_bytes("all.orx"), all);
    EXPECT_FALSE(fs::exists("film"));

    fs::remove("film.mp4");
    write_text("film.mp4", "old film");
    run = with_fake_ffmpeg("movie all.orx film --frames 2 --size 8");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--force"), std::string::npos) << run.err;
    EXPECT_EQ(text_of("film.mp4"), "old film");
    EXPECT_FALSE(fs::exists("film"));

    run = with_fake_ffmpeg("movie all.orx film --frames 2 --size 8 --force");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(text_of("film.mp4"), "film");
    EXPECT_TRUE(hidden_entries().empty());
}

// ffmpeg writes a temporary name; what it leaves when it fails (or a film of
// nothing) never takes the film's name, and the run fails.
TEST_F(OutputsTest, AFilmThatFfmpegDidNotMakeFailsTheRunAndLeavesNothing) {
    write_text("old.mp4", "old film");
    for (const char *body : {"printf half > \"$out\"; exit 1", ": > \"$out\"; exit 0", "kill -9 $$"}) {
        fake_ffmpeg(body);
        fs::remove_all("old");
        ToolRun run = with_fake_ffmpeg("movie all.orx old --frames 2 --size 8 --force");
        EXPECT_EQ(run.status, 1) << body;
        EXPECT_NE(run.err.find("ffmpeg could not make"), std::string::npos) << body << ": " << run.err;
        EXPECT_EQ(text_of("old.mp4"), "old film") << body;
        EXPECT_TRUE(hidden_entries().empty()) << body;
    }
}

// A % in the folder's name is ffmpeg's own: it reaches ffmpeg as %%; and the
// command printed without ffmpeg, pasted into a shell, runs only ffmpeg with
// the same arguments, whatever the folder's name holds.
TEST_F(OutputsTest, FolderNamesReachFfmpegAndTheShellAsTheyAre) {
    fake_ffmpeg("printf film > \"$out\"");
    ToolRun run = with_fake_ffmpeg("movie all.orx 'a%d' --frames 2 --size 8");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(text_of("ffmpeg.args").find("\n" + folder + "/a%%d/frame%05d.png\n"), std::string::npos)
        << text_of("ffmpeg.args");
    EXPECT_EQ(text_of("a%d.mp4"), "film");

    const std::string dir = "x'; touch INJECTED; echo '%";
    use_no_ffmpeg();
    run = orxtool("movie all.orx \"" + dir + "\" --frames 2 --size 8");
    use_fake_ffmpeg();
    ASSERT_EQ(run.status, 0) << run.err;
    size_t line = run.out.find("\n  ffmpeg ");
    ASSERT_NE(line, std::string::npos) << run.out;
    write_text("pasted.sh", run.out.substr(line + 3));
    ASSERT_EQ(std::system("sh pasted.sh"), 0);
    EXPECT_FALSE(fs::exists("INJECTED"));
    std::string args = text_of("ffmpeg.args");
    EXPECT_NE(args.find("\n" + folder + "/x'; touch INJECTED; echo '%%/frame%05d.png\n"), std::string::npos)
        << args;
    EXPECT_NE(args.find("\n" + folder + "/" + dir + ".mp4\n"), std::string::npos) << args;
}

// ---- --resume ---------------------------------------------------------------------------

TEST_F(OutputsTest, ResumeRefusesAFrameThatIsNoRegularFileWithoutWaiting) {
    ASSERT_EQ(orxtool("movie all.orx film --frames 3 --size 8 --no-video").status, 0);
    fs::remove("film/frame00002.png");
    ASSERT_EQ(mkfifo("film/frame00002.png", 0644), 0);
    ToolRun run = orxtool("--timeout-- movie all.orx film --frames 3 --size 8 --no-video --resume");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_fifo("film/frame00002.png"));
}

// A frame is kept only when everything that made it is the same.
TEST_F(OutputsTest, ResumeKeepsOnlyFramesMadeWithTheSameSettings) {
    // A first film keeps nothing and says nothing of it.
    ToolRun fresh = orxtool("movie all.orx plain --frames 3 --size 9 --no-video");
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_NE(fresh.out.find("plain: 3 frames\n"), std::string::npos) << fresh.out;
    const std::string first = "movie all.orx film --frames 3 --no-video --resume";
    ASSERT_EQ(orxtool(first + " --size 9").status, 0);
    std::string grey, dark;
    for (int i = 0; i < 256; ++i) {
        grey += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i) + "\n";
        dark += std::to_string(i / 2) + " 0 0\n";
    }
    write_text("grey.map", grey);
    struct Case {
        const char *options;
        bool kept;
        const char *map;  // written to grey.map first, when given
    };
    const Case cases[] = {
        {" --size 9", true, nullptr},
        {" --size 9 --palette grey.map", false, nullptr},
        {" --size 9 --palette grey.map", true, nullptr},
        {" --size 9 --palette 3", false, nullptr},
        {" --size 9 --palette 3", true, nullptr},
        {" --size 9 --palette 3 --aa 2", false, nullptr},
        {" --size 10 --palette 3 --aa 2", false, nullptr},
        {" --size 10 --palette grey.map", false, nullptr},
        {" --size 10 --palette grey.map", false, dark.c_str()},  // the same name, other colours
        {" --size 10 --palette grey.map", true, nullptr},
    };
    for (const Case &c : cases) {
        if (c.map != nullptr)
            write_text("grey.map", c.map);
        std::vector<uint8_t> before = read_file_bytes("film/frame00002.png");
        ToolRun run = orxtool(first + c.options);
        ASSERT_EQ(run.status, 0) << c.options << ": " << run.err;
        const char *counts = c.kept ? "(3 kept from before, 0 made again" : "(0 kept from before, 3 made again";
        EXPECT_NE(run.out.find(counts), std::string::npos) << c.options << ": " << run.out;
        if (c.kept)
            EXPECT_EQ(read_file_bytes("film/frame00002.png"), before) << c.options;
        else
            EXPECT_NE(read_file_bytes("film/frame00002.png"), before) << c.options;
    }
}

// ---- links, pairs and deep pictures ---------------------------------------------------------

// What each command writes through a link: the link stays, the file at its
// end takes the output, and nothing is left beside either. A link to no
// file is refused before any work, and nothing is made at its end.
TEST_F(OutputsTest, AnOutputThatIsALinkIsWrittenAtTheEndOfItsLinks) {
    fs::create_directory("far");
    const struct {
        const char *command;  // OUT stands for the link
        const char *link;
    } cases[] = {
        {"deep -0.75 0.1 1e-3 100 OUT --size 8", "out.png"},
        {"deep -0.75 0.1 1e-3 100 d.png --size 8 --force --counts OUT", "out.txt"},
        {"png all.orx OUT", "out.png"},
        {"palette 3 OUT", "out.map"},
        {"at -0.75 0.1 0.01 100 OUT --force", "kid.orx"},
    };
    for (const auto &c : cases) {
        std::string command = c.command;
        command.replace(command.find("OUT"), 3, c.link);
        fs::remove(c.link);
        fs::copy_file("all.orx", "far/real", fs::copy_options::overwrite_existing);
        if (std::string(c.link) != "kid.orx")
            write_text("far/real", "old");
        fs::create_symlink("far/real", c.link);
        ToolRun run = orxtool("--timeout-- " + command);
        EXPECT_EQ(run.status, 0) << command << ": " << run.err;
        EXPECT_TRUE(fs::is_symlink(c.link)) << command;
        EXPECT_NE(text_of("far/real"), "old") << command;
        EXPECT_GT(fs::file_size("far/real"), 8u) << command;
        EXPECT_TRUE(hidden_entries().empty() && hidden_entries("far").empty()) << command;

        fs::remove(c.link);
        fs::remove("far/real");
        fs::create_symlink("far/real", c.link);
        run = orxtool("--timeout-- " + command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find("a symbolic link to a file that does not exist"), std::string::npos)
            << command << ": " << run.err;
        EXPECT_FALSE(fs::exists("far/real")) << command;
        EXPECT_TRUE(fs::is_symlink(c.link)) << command;
    }
}

// -, /dev/stdout and /dev/stderr are the streams, as - is for png: the
// counts go there and no file of that name is made or replaced.
TEST_F(OutputsTest, CountsGoToTheStandardStreams) {
    const std::string counts = "32 32 35 64\n32 33 34 36\n32 33 33 35\n32 33 33 34\n";
    for (const char *stream : {"-", "/dev/stdout", "/dev/stderr"}) {
        fs::remove("d.png");
        ToolRun run = orxtool(std::string("deep -0.75 0.1 1e-3 300 d.png --size 4 --counts ") + stream);
        ASSERT_EQ(run.status, 0) << stream << ": " << run.err;
        const std::string &got = std::string(stream) == "/dev/stderr" ? run.err : run.out;
        EXPECT_EQ(got.substr(0, counts.size()), counts) << stream;
        EXPECT_NE(run.out.find(folder + "/d.png\n"), std::string::npos) << stream << ": " << run.out;
    }
    EXPECT_FALSE(fs::exists("-"));
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
    EXPECT_TRUE(fs::is_symlink("/dev/stderr"));
}

// A counts file that cannot be written (a missing folder, checked before
// any work; a file size limit; a full standard output) fails the run with
// the system's reason and leaves the old PNG and counts as they were.
TEST_F(OutputsTest, AFailedCountsWriteLeavesTheOldPngAndCounts) {
    const std::string run_args = "deep -0.75 0.1 1e-3 300 d.png --size 64 --force --counts ";
    ASSERT_EQ(orxtool("deep -0.75 0.1 1e-3 200 d.png --size 64 --counts d.txt").status, 0);
    std::vector<uint8_t> png = read_file_bytes("d.png"), counts = read_file_bytes("d.txt");
    ASSERT_LT(png.size(), 4000u);  // the limit below takes the PNG, not the counts
    ASSERT_GT(counts.size(), 8000u);

    ToolRun run = orxtool(run_args + "none/d.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write " + folder + "/none/d.txt: No such file or directory"),
              std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");  // refused before the render

    int status = orxtool_under_limit(RLIMIT_FSIZE, 4000,
                                     {"deep", "-0.75", "0.1", "1e-3", "300", "d.png", "--size", "64",
                                      "--force", "--counts", "d.txt"},
                                     "err.txt");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(text_of("err.txt").find("cannot write " + folder + "/d.txt: File too large"), std::string::npos)
        << text_of("err.txt");
    fs::remove("err.txt");

    std::string full = std::string(ORX_BINARY_DIR) + "/orxtool " + run_args +
                       "/dev/stdout > /dev/full 2> err.txt";
    status = std::system(full.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(text_of("err.txt").find("cannot write /dev/stdout: No space left on device"), std::string::npos)
        << text_of("err.txt");
    fs::remove("err.txt");

    EXPECT_EQ(read_file_bytes("d.png"), png);
    EXPECT_EQ(read_file_bytes("d.txt"), counts);
    EXPECT_TRUE(hidden_entries().empty());
}

// A deep PNG is replaced only with --force, by deep (its PNG and its
// counts) and png alike, and never while another deep PNG of its folder
// names it as its parent, even through a link.
TEST_F(OutputsTest, DeepPngsAreReplacedOnlyWithForceAndNeverAParent) {
    ASSERT_EQ(orxtool("deep -0.75 0.1 1e-3 100 a.png --size 8").status, 0);
    ASSERT_EQ(orxtool("deep --from a.png 0 0 4 100 b.png --size 8").status, 0);
    fs::create_symlink("a.png", "link.png");
    std::vector<uint8_t> a = read_file_bytes("a.png");
    const std::string deep = "deep -0.75 0.1 1e-3 120 ";
    const struct {
        std::string command;
        int status;
        std::string message;
    } cases[] = {
        {deep + "b.png --size 8", 2, "(--force replaces it): " + folder + "/b.png"},
        {deep + "c.png --size 8 --counts b.png", 2, "(--force replaces it): " + folder + "/b.png"},
        {"png all.orx b.png", 2, "(--force replaces it): " + folder + "/b.png"},
        {deep + "a.png --size 8 --force", 2, "replace the parent of b.png: " + folder + "/a.png"},
        {deep + "c.png --size 8 --force --counts a.png", 2, "replace the parent of b.png: "},
        {"png all.orx a.png --force", 2, "replace the parent of b.png: "},
        {deep + "link.png --size 8 --force", 2, "replace the parent of b.png: "},
        {deep + "b.png --size 8 --force", 0, ""},
        {"png all.orx b.png --force", 0, ""},
    };
    for (const auto &c : cases) {
        ToolRun run = orxtool(c.command);
        EXPECT_EQ(run.status, c.status) << c.command << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.command << ": " << run.err;
    }
    EXPECT_EQ(read_file_bytes("a.png"), a);
    EXPECT_FALSE(fs::exists("c.png"));
    EXPECT_TRUE(hidden_entries().empty());
}

// Every other output takes the same guard: trail's image, the palette file,
// the film (here through links) and a film's frame that --resume would make
// again, flat or past the end stop.
TEST_F(OutputsTest, EveryOutputGuardsDeepPngsAsDeepDoes) {
    ASSERT_EQ(orxtool("deep -0.75 0.1 1e-3 100 a.png --size 8").status, 0);
    ASSERT_EQ(orxtool("deep --from a.png 0 0 4 100 b.png --size 8").status, 0);
    fs::create_symlink("a.png", "parent.mp4");
    fs::create_symlink("b.png", "deep.mp4");
    for (const char *film : {"flat", "deep"}) {
        fs::create_directory(film);
        fs::copy_file("a.png", std::string(film) + "/frame00002.png");
        ASSERT_EQ(orxtool("deep --from " + std::string(film) + "/frame00002.png 0 0 4 100 " + film +
                          "/kid.png --size 8")
                      .status,
                  0);
    }
    std::vector<uint8_t> a = read_file_bytes("a.png"), b = read_file_bytes("b.png");
    const std::string movie = "movie all.orx ", frames = " --frames 2 --size 8 ";
    // A frame past the end stop is refused as the film's other failures are.
    const struct {
        std::string command;
        int status;
        std::string message;
    } cases[] = {
        {"trail a.png b.png", 2, "(--force replaces it): " + folder + "/b.png"},
        {"palette 3 b.png", 2, "(--force replaces it): b.png"},
        {movie + "deep" + frames, 2, "(--force replaces it): " + folder + "/deep.mp4"},
        {"trail b.png a.png --force", 2, "replace the parent of b.png: " + folder + "/a.png"},
        {"palette 3 a.png --force", 2, "replace the parent of b.png: a.png"},
        {movie + "parent" + frames + "--force", 2, "replace the parent of b.png: " + folder + "/parent.mp4"},
        {movie + "flat" + frames + "--resume --no-video", 2,
         "replace the parent of kid.png: " + folder + "/flat/frame00002.png"},
        {movie + "deep" + frames + "--resume --no-video --to a.png", 1,
         "replace the parent of kid.png: " + folder + "/deep/frame00002.png"},
    };
    use_fake_ffmpeg();
    for (const auto &c : cases) {
        ToolRun run = orxtool(c.command);
        EXPECT_EQ(run.status, c.status) << c.command << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.command << ": " << run.err;
    }
    EXPECT_EQ(read_file_bytes("a.png"), a);
    EXPECT_EQ(read_file_bytes("b.png"), b);
    for (const char *film : {"flat", "deep"})
        EXPECT_EQ(read_file_bytes(std::string(film) + "/frame00002.png"), a) << film;
    EXPECT_FALSE(fs::exists("ffmpeg.args"));
    EXPECT_TRUE(hidden_entries().empty());
}

// A deep picture file is never replaced by another kind of output, and one
// that names a deep PNG as its parent keeps that parent from being replaced.
TEST_F(OutputsTest, DeepPictureFilesAreGuardedAsPictures) {
    ASSERT_EQ(orxtool("deep -0.75 0.1 1e-3 100 a.png --size 8").status, 0);
    DeepFile kid;
    kid.re = "-0.75";
    kid.im = "0.1";
    kid.span = "0.0005";
    kid.precision = 64;
    kid.size = 2;
    kid.depth = 100;
    kid.parent = "A.png";  // found as names are, ignoring case
    kid.origin_size = 4;
    kid.counts = {1, 2, 3, 101};
    std::string error;
    ASSERT_TRUE(deep_file_write("kid.orxd", kid, error)) << error;
    std::vector<uint8_t> a = read_file_bytes("a.png"), orxd = read_file_bytes("kid.orxd");
    const std::string deep = "deep -0.75 0.1 1e-3 120 ";
    const struct {
        std::string command;
        std::string message;
    } cases[] = {
        {"palette 3 kid.orxd --force", "replace a deep picture file: kid.orxd"},
        {"png all.orx kid.orxd --force", "replace a deep picture file: " + folder + "/kid.orxd"},
        {"trail a.png kid.orxd --force", "replace a deep picture file: " + folder + "/kid.orxd"},
        {deep + "c.png --size 8 --force --counts kid.orxd", "replace a deep picture file: "},
        {"png all.orx a.png --force", "replace the parent of kid.orxd: " + folder + "/a.png"},
        {deep + "a.png --size 8 --force", "replace the parent of kid.orxd: " + folder + "/a.png"},
        {"palette 3 a.png --force", "replace the parent of kid.orxd: a.png"},
    };
    for (const auto &c : cases) {
        ToolRun run = orxtool(c.command);
        EXPECT_EQ(run.status, 2) << c.command << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.command << ": " << run.err;
    }
    EXPECT_EQ(read_file_bytes("a.png"), a);
    EXPECT_EQ(read_file_bytes("kid.orxd"), orxd);
    EXPECT_FALSE(fs::exists("c.png"));
}

// Whatever the command, a result that standard output cannot take fails
// the run with the system's reason.
TEST_F(OutputsTest, EveryCommandFailsWhenStandardOutputCannotTakeItsResult) {
    for (const char *command : {"keys", "nucleus -0.75 0.1 1e-3", "info all.orx", "new", "palette 3 p.map",
                                "--help", "png --help", "deep -0.75 0.1 1e-3 100 d.png --size 8",
                                "zoom all.orx 0 0 10 100 kid --force"}) {
        std::string line = std::string(ORX_BINARY_DIR) + "/orxtool " + command + " > /dev/full 2> err.txt";
        int status = std::system(line.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 1) << command;
        EXPECT_NE(text_of("err.txt").find("orxtool: cannot write standard output: No space left on device"),
                  std::string::npos)
            << command << ": " << text_of("err.txt");
    }
}

// ---- limits ----------------------------------------------------------------------------

// A render's buffer that cannot be had under a memory limit ends the command
// with status 1 and a message, not an abort. (AddressSanitizer's own memory
// cannot live under such a limit.)
TEST_F(OutputsTest, ABufferThatCannotBeHadIsReportedAsNotEnoughMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    int status = orxtool_under_limit(RLIMIT_AS, 200L << 20,
                                     {"--threads", "1", "png", "all.orx", "big.png", "--size", "10000"},
                                     "err.txt");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(text_of("err.txt").find("not enough memory"), std::string::npos) << text_of("err.txt");
    EXPECT_FALSE(fs::exists("big.png"));
    EXPECT_TRUE(hidden_entries().empty());
}

// deep counts what its run will hold and refuses it when that does not
// fit, leaving no file: the picture and its counts before any work, the
// reference orbits (a centre inside the set: a million iterations) once
// the centre's is known and before the points. A run that fits under the
// same limit goes on.
TEST_F(OutputsTest, DeepRefusesARunThatWouldNotFit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    const long limit = 400L << 20;
    const std::vector<std::string> run = {"--threads", "2", "deep", "-0.1", "0.1", "1e-30"};
    const std::vector<std::vector<std::string>> refused = {
        {"1000", "big.png", "--size", "10000", "--counts", "c.txt"},
        {"1000000", "big.png"},
    };
    for (const std::vector<std::string> &words : refused) {
        std::vector<std::string> arguments = run;
        arguments.insert(arguments.end(), words.begin(), words.end());
        int status = orxtool_under_limit(RLIMIT_AS, limit, arguments, "err.txt");
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1) << words[0];
        const std::string err = text_of("err.txt");
        EXPECT_NE(err.find("orxtool: not enough memory for deep: it needs about "), std::string::npos) << err;
        EXPECT_EQ(err.find("\norxtool:"), std::string::npos) << "one message: " << err;
        EXPECT_FALSE(fs::exists("big.png"));
        EXPECT_FALSE(fs::exists("c.txt"));
        EXPECT_TRUE(hidden_entries().empty());
    }
    std::vector<std::string> arguments = run;
    arguments.insert(arguments.end(), {"1000", "small.png", "--counts", "c.txt"});
    int status = orxtool_under_limit(RLIMIT_AS, limit, arguments, "err.txt");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << text_of("err.txt");
    EXPECT_TRUE(fs::exists("small.png"));
}

// A colour map file far larger than any map is refused before it is read
// whole, with its own message rather than one about a line.
TEST_F(OutputsTest, AColourMapLargerThanAnyMapIsRefusedUnread) {
    std::string big;
    while (big.size() <= (2u << 20))
        big += "0 0 0\n";
    write_text("big.map", big);
    ToolRun run = orxtool("png all.orx out.png --palette big.map");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("big.map: more than 1048576 bytes, too large for a colour map"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists("out.png"));
}

// ---- signals ------------------------------------------------------------------------------

// SIGINT, SIGTERM or SIGHUP in the middle of a write leaves no temporary
// file: a film being made (the stand-in ffmpeg works on while orxtool
// lives), a PNG being written (the signal sent once its temporary file is made).
TEST_F(OutputsTest, ASignalLeavesNoTemporaryFile) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        // At most a minute, should the signal never come.
        fake_ffmpeg("n=0; while kill -0 $PPID 2>/dev/null && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done");
        use_fake_ffmpeg();
        fs::remove_all("film");
        pid_t child = start_tool({"movie", "all.orx", "film", "--frames", "2", "--size", "8"});
        ASSERT_GT(child, 0);
        EXPECT_TRUE(wait_for([] { return fs::exists("ffmpeg.args"); })) << signal_number;
        EXPECT_EQ(hidden_entries().size(), 1u);  // the film ffmpeg is making
        kill(child, signal_number);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << signal_number;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
        EXPECT_TRUE(hidden_entries().empty()) << signal_number;
        EXPECT_FALSE(fs::exists("film.mp4")) << signal_number;
        fs::remove("ffmpeg.args");

        status = signal_once_a_temporary_exists({"png", "all.orx", "big.png", "--size", "600"}, signal_number);
        ASSERT_TRUE(WIFEXITED(status)) << signal_number << ": status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
        EXPECT_TRUE(hidden_entries().empty()) << signal_number;
        EXPECT_FALSE(fs::exists("big.png"));
    }
}

}  // namespace
