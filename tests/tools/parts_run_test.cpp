// Large renders and films in parts, as a farm runs them: parts together
// make the very file of one process, a part cut short goes on with
// --resume, missing pieces are named, two processes of the same part do not
// meet, and the option errors.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/png_image.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> pngs_in(const std::string &dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry &e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PartsRunTest : public OrxTest {
  protected:
    void SetUp() override {
        OrxTest::SetUp();
        ASSERT_EQ(orxtool("new").status, 0);
        ASSERT_EQ(orxtool("zoom all.orx 193 174 16 300 a").status, 0);
    }
};

// 150 rows are three bands: 64, 64 and 22.
const char render[] = "png a.orx poster.png --size 150 --aa 2 --palette 3";

TEST_F(PartsRunTest, BandsOfAllPartsAssembleIntoTheRenderOfOneProcess) {
    ASSERT_EQ(orxtool(std::string(render) + " --part 1/2").status, 0);
    ToolRun second = orxtool(std::string(render) + " --part 2/2");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("part 2/2, 2 of 3 bands"), std::string::npos) << second.out;
    EXPECT_FALSE(fs::exists("poster.png"));
    ToolRun joined = orxtool(std::string(render) + " --assemble");
    ASSERT_EQ(joined.status, 0) << joined.err;
    ASSERT_EQ(orxtool("png a.orx alone.png --size 150 --aa 2 --palette 3").status, 0);
    EXPECT_EQ(read_file_bytes("poster.png"), read_file_bytes("alone.png"));
    EXPECT_FALSE(fs::exists("poster.png.bands")) << "the bands are removed once joined";
}

TEST_F(PartsRunTest, MissingBandsAreNamedAndOnlyThisRendersBandsCount) {
    ASSERT_EQ(orxtool(std::string(render) + " --part 1/3").status, 0);
    ASSERT_EQ(orxtool(std::string(render) + " --part 2/3").status, 0);
    ToolRun joined = orxtool(std::string(render) + " --assemble");
    EXPECT_EQ(joined.status, 1);
    EXPECT_NE(joined.err.find("1 of 3 bands missing in"), std::string::npos) << joined.err;
    EXPECT_NE(joined.err.find(": 3\n"), std::string::npos) << joined.err;
    EXPECT_FALSE(fs::exists("poster.png"));

    // Band 3 made for another palette is not this render's band.
    ASSERT_EQ(orxtool("png a.orx poster.png --size 150 --aa 2 --palette 4 --part 3/3").status, 0);
    joined = orxtool(std::string(render) + " --assemble");
    EXPECT_EQ(joined.status, 1);
    // --resume makes it again, and keeps what is this render's.
    ToolRun resumed = orxtool(std::string(render) + " --part 3/3 --resume");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.out.find("(0 kept from before)"), std::string::npos) << resumed.out;
    resumed = orxtool(std::string(render) + " --part 1/3 --resume");
    EXPECT_NE(resumed.out.find("(1 kept from before)"), std::string::npos) << resumed.out;
    ASSERT_EQ(orxtool(std::string(render) + " --assemble").status, 0);
    ASSERT_EQ(orxtool("png a.orx alone.png --size 150 --aa 2 --palette 3").status, 0);
    EXPECT_EQ(read_file_bytes("poster.png"), read_file_bytes("alone.png"));
}

// The bands are checked before the memory of the whole poster is asked for:
// on a machine that could not hold a 30,000-point poster, an assembly with
// bands missing names them rather than saying there is not enough memory.
TEST_F(PartsRunTest, MissingBandsAreNamedBeforeThePostersMemoryIsAskedFor) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    ASSERT_EQ(orxtool("png a.orx poster.png --size 30000 --part 1/200").status, 0);
    int status = orxtool_under_limit(
        RLIMIT_AS, 1L << 30, {"png", "a.orx", "poster.png", "--size", "30000", "--assemble"}, "err.txt");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(text_of("err.txt").find("466 of 469 bands missing in"), std::string::npos)
        << text_of("err.txt");
    EXPECT_FALSE(fs::exists("poster.png"));
}

TEST_F(PartsRunTest, APartsOwnBandsNeedResumeAndASecondProcessOfThePartIsRefused) {
    ASSERT_EQ(orxtool(std::string(render) + " --part 1/2").status, 0);
    ToolRun again = orxtool(std::string(render) + " --part 1/2");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("--resume"), std::string::npos) << again.err;

    // While another process holds part 2, part 2 touches nothing; part 1
    // goes on.
    int fd = open("poster.png.bands/.part2.lock", O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    ToolRun blocked = orxtool(std::string(render) + " --part 2/2");
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("part 2 is already running"), std::string::npos) << blocked.err;
    EXPECT_FALSE(fs::exists("poster.png.bands/band00002.png"));
    EXPECT_EQ(orxtool(std::string(render) + " --part 1/2 --resume").status, 0);
    close(fd);
    EXPECT_EQ(orxtool(std::string(render) + " --part 2/2").status, 0);
}

// A successful assembly removes the parts' lock files, and only those: a
// failed one leaves them, files of the user's that look alike stay, and the
// lock of a part still running (here part 3 run again, as the test holds
// it) stays the locked file, so a second process of that part is refused.
TEST_F(PartsRunTest, ASuccessfulAssemblyRemovesThePartsLocksButNoneStillHeld) {
    const std::vector<std::string> look_alikes = {".part01.lock", ".part0.lock", ".partx.lock",
                                                  ".part.lock",   ".part2.lock.old", "part2.lock"};
    const struct {
        std::string run, folder;
    } jobs[] = {{"movie a.orx film --frames 9 --size 40 --no-video", "film"},
                {render, "poster.png.bands"}};
    for (const auto &job : jobs) {
        ASSERT_EQ(orxtool(job.run + " --part 1/3").status, 0) << job.run;
        ASSERT_EQ(orxtool(job.run + " --part 2/3").status, 0) << job.run;
        for (const std::string &name : look_alikes)
            write_file_bytes(job.folder + "/" + name, {'u'});
        EXPECT_EQ(orxtool(job.run + " --assemble").status, 1) << job.run;
        EXPECT_TRUE(fs::exists(job.folder + "/.part1.lock") && fs::exists(job.folder + "/.part2.lock"))
            << job.run << ": a failed assembly keeps the locks";

        ASSERT_EQ(orxtool(job.run + " --part 3/3").status, 0) << job.run;
        const std::string held = job.folder + "/.part3.lock";
        int fd = open(held.c_str(), O_RDWR);
        ASSERT_GE(fd, 0) << held;
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        ToolRun joined = orxtool(job.run + " --assemble");
        EXPECT_EQ(joined.status, 0) << job.run << "\n" << joined.err;
        EXPECT_NE(joined.err.find(held + " stays: that part is still running\n"), std::string::npos)
            << joined.err;
        EXPECT_FALSE(fs::exists(job.folder + "/.part1.lock")) << job.run;
        EXPECT_FALSE(fs::exists(job.folder + "/.part2.lock")) << job.run;
        struct stat locked, named;
        ASSERT_EQ(fstat(fd, &locked), 0);
        ASSERT_EQ(stat(held.c_str(), &named), 0) << job.run << ": the held lock is gone";
        EXPECT_EQ(locked.st_ino, named.st_ino) << job.run;
        ToolRun second = orxtool(job.run + " --part 3/3 --resume");
        EXPECT_EQ(second.status, 1) << job.run;
        EXPECT_NE(second.err.find("part 3 is already running"), std::string::npos) << second.err;
        close(fd);
        for (const std::string &name : look_alikes)
            EXPECT_EQ(read_file_bytes(job.folder + "/" + name), std::vector<uint8_t>{'u'}) << name;
    }
}

TEST_F(PartsRunTest, PartOptionsAreCheckedBeforeAnyWork) {
    for (const char *arguments :
         {"png a.orx p.png --size 150 --part 0/2", "png a.orx p.png --size 150 --part 3/2",
          "png a.orx p.png --size 150 --part 1", "png a.orx p.png --size 150 --part",
          "png a.orx p.png --part 1/2", "png a.orx - --size 150 --part 1/2",
          "png a.orx p.png --size 150 --part 1/2 --assemble", "png a.orx p.png --size 150 --resume",
          "png a.orx p.png --size 40001 --part 1/2"}) {
        ToolRun run = orxtool(arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.err;
    }
    EXPECT_FALSE(fs::exists("p.png.bands"));
}

// The folder the frames or bands go into is refused, saying so, when its
// name is taken by something that is no folder; what is there stays.
TEST_F(PartsRunTest, AFolderNameTakenByAFileOrADanglingLinkIsRefused) {
    write_file_bytes("film", {'x'});
    write_file_bytes("poster.png.bands", {'y'});
    fs::create_symlink("nowhere", "gone");
    for (const char *arguments :
         {"movie a.orx film --frames 4 --size 20 --no-video", "movie a.orx film --frames 4 --size 20 --part 1/2",
          "movie a.orx gone --frames 4 --size 20 --no-video", "png a.orx poster.png --size 150 --part 1/2"}) {
        ToolRun run = orxtool(arguments);
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_NE(run.err.find("is there and is no folder\n"), std::string::npos) << arguments << "\n" << run.err;
    }
    EXPECT_EQ(read_file_bytes("film"), std::vector<uint8_t>{'x'});
    EXPECT_EQ(read_file_bytes("poster.png.bands"), std::vector<uint8_t>{'y'});
    EXPECT_FALSE(fs::exists("nowhere"));
}

// A shell command's status, and what it printed on either stream.
ToolRun shell(const std::string &line) {
    std::string command = "{ " + line + "; } 2>&1";
    ToolRun run{-1, "", ""};
    FILE *pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.err += buffer;
    int status = pipe != nullptr ? pclose(pipe) : -1;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const std::string submit_script = std::string("bash '") + ORX_SOURCE_DIR + "/scripts/slurm/submit.sh' ";

// --check refuses what the same line would refuse and makes nothing, not
// even the folder; a line the run takes passes.
TEST_F(PartsRunTest, CheckRefusesWhatTheRunWouldAndMakesNothing) {
    ASSERT_EQ(orxtool("movie a.orx done --frames 3 --size 20 --no-video").status, 0);
    write_file_bytes("taken", {'x'});
    write_file_bytes("film.mp4", {'x'});
    const struct {
        const char *arguments;
        int status;
    } cases[] = {
        {"movie a.orx film --frames 9 --size 40 --no-video", 0},
        {"movie a.orx film --frames 9 --size 40 --part 2/3 --resume --keyframes", 0},
        {"movie a.orx film --frames 9 --size 40", 2},            // film.mp4 there, no --force
        {"movie a.orx done --frames 3 --size 20 --no-video", 1},  // frames there, no --resume
        {"movie a.orx done --frames 3 --size 20 --no-video --resume", 0},
        {"movie a.orx taken --frames 9 --size 40 --no-video", 1},
        {"movie a.orx nowhere/film --frames 9 --size 40 --no-video", 1},
        {"movie a.orx film --frames 9 --size 6000 --keyframes", 2},
        {"png a.orx p.png --size 150 --part 1/2", 0},
        {"png a.orx p.png --size 150 --part 1/2 --assemble", 2},
    };
    for (const auto &c : cases) {
        ToolRun run = orxtool(std::string(c.arguments) + " --check");
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        EXPECT_EQ(run.status == 0, run.out.find("nothing made (--check)") != std::string::npos) << run.out;
    }
    EXPECT_FALSE(fs::exists("film"));
    EXPECT_FALSE(fs::exists("p.png.bands"));
    EXPECT_EQ(pngs_in("done").size(), 3u);
}

// What the Slurm submit script says and does before it calls sbatch.
ToolRun submit(const std::string &arguments) { return shell(submit_script + arguments); }

// A wrong call gets both usage lines, whole, and status 2; more tasks than
// orxtool has parts are refused before anything is submitted.
TEST(SlurmSubmit, AWrongCallShowsBothUsageLines) {
    const std::string usage = "usage: submit.sh [-n PARTS] [-c CPUS] [-o LOGDIR] [-s SBATCH-OPTION]... "
                              "movie PICTURE DIR OPTIONS...\n"
                              "usage: submit.sh [-n PARTS] [-c CPUS] [-o LOGDIR] [-s SBATCH-OPTION]... "
                              "png PICTURE OUT --size S OPTIONS...\n";
    for (const char *arguments :
         {"", "film a.orx f", "-n 0 movie a.orx f", "-n 10001 movie a.orx f", "-c x png a.orx p.png"}) {
        ToolRun run = submit(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.err, usage) << arguments;
    }
}

// submit.sh as a user runs it, with a stand-in sbatch first on the PATH
// that notes each call's arguments, one a line, and answers a job id.
class SubmitTest : public PartsRunTest {
  protected:
    void SetUp() override {
        PartsRunTest::SetUp();
        fs::create_directory("bin");
        const std::string stand_in = "#!/bin/sh\nfor a; do printf '%s\\n' \"$a\"; done >>\"$SBATCH_NOTES\"\n"
                                     "echo --- >>\"$SBATCH_NOTES\"\necho 7\n";
        write_file_bytes("bin/sbatch", std::vector<uint8_t>(stand_in.begin(), stand_in.end()));
        fs::permissions("bin/sbatch", fs::perms::owner_all);
        notes = folder + "/sbatch.notes";
    }
    // submit.sh in folder `in` (the test's own when empty); orxtool_setting
    // "" leaves ORXTOOL unset and orxtool off the PATH.
    ToolRun run(const std::string &orxtool_setting, const std::string &arguments, const std::string &in = "") {
        std::string env = "SBATCH_NOTES='" + notes + "' PATH='" + folder + "/bin:/usr/bin:/bin' ";
        if (!orxtool_setting.empty())
            env += "ORXTOOL='" + orxtool_setting + "' ";
        return shell((in.empty() ? "" : "cd '" + in + "' && ") + env + submit_script + arguments);
    }
    std::string notes;
    const std::string tool = std::string(ORX_BINARY_DIR) + "/orxtool";
};

// Nothing is submitted without an orxtool the nodes can run, and the one
// found is given to the jobs by its absolute path.
TEST_F(SubmitTest, OrxtoolIsFoundBeforeSubmittingAndPassedByItsAbsolutePath) {
    const char film[] = "movie a.orx film --frames 9 --size 40";
    ToolRun none = run("", film);
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no orxtool on the PATH: set ORXTOOL to its path"), std::string::npos) << none.err;
    ToolRun wrong = run(folder + "/nothing", film);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("ORXTOOL is no executable file: " + folder + "/nothing"), std::string::npos)
        << wrong.err;
    EXPECT_FALSE(fs::exists(notes)) << "submitted without orxtool";

    fs::create_symlink(tool, "bin/orxtool");
    ToolRun found = run("", film);
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.err, "7\n7\n");
    std::string sbatch = text_of(notes), real = fs::canonical(tool).string();
    EXPECT_NE(sbatch.find("/movie.sbatch\n" + real + "\na.orx\nfilm\n"), std::string::npos) << sbatch;
    EXPECT_NE(sbatch.find("/assemble.sbatch\n" + real + "\nmovie\na.orx\n"), std::string::npos) << sbatch;
    EXPECT_FALSE(fs::exists("film")) << "the check makes no folder";
}

// What a part or the assembly would refuse is refused before anything is
// submitted, with orxtool's reason; the log folder is made only then.
TEST_F(SubmitTest, WhatThePartsWouldRefuseIsNotSubmitted) {
    write_file_bytes("taken", {'x'});
    write_file_bytes("film.mp4", {'x'});
    write_file_bytes("p.png.bands", {'x'});
    for (const char *arguments :
         {"-o logs movie missing.orx film --frames 9 --size 40", "-o logs movie a.orx film --frames 1 --size 40",
          "-o logs movie a.orx taken --frames 9 --size 40", "-o logs movie a.orx film --frames 9 --size 40",
          "-o logs png a.orx p.png --size 40 --aa 9", "-o logs png a.orx p.png --size 40"}) {
        ToolRun refused = run(tool, arguments);
        EXPECT_EQ(refused.status, 2) << arguments << "\n" << refused.err;
        EXPECT_NE(refused.err.find("orxtool: "), std::string::npos) << arguments << "\n" << refused.err;
        EXPECT_NE(refused.err.find("submit.sh: orxtool refuses the"), std::string::npos) << refused.err;
    }
    EXPECT_FALSE(fs::exists(notes));
    EXPECT_FALSE(fs::exists("logs"));
    EXPECT_EQ(run(tool, "-o logs movie a.orx film --frames 9 --size 40 --force").status, 0);
    EXPECT_EQ(run(tool, "-o logs png a.orx q.png --size 300 --aa 2").status, 0);
    EXPECT_TRUE(fs::is_directory("logs"));
}

// The jobs' output goes to an absolute folder whose name Slurm reads as
// written (each % doubled), the submitting folder's name included; a
// backslash, which nothing escapes, is refused before any folder is made.
TEST_F(SubmitTest, TheLogFolderIsAbsoluteAndEscapedOrRefused) {
    const std::string odd = "at 100%j %% here";
    fs::create_directory(odd);
    ASSERT_EQ(shell("cd '" + odd + "' && '" + tool + "' at -0.75 0.1 0.01 300 b").status, 0);
    ToolRun in_odd = run(tool, "movie b.orx film --frames 9 --size 40", odd);
    ASSERT_EQ(in_odd.status, 0) << in_odd.err;
    std::string escaped = folder + "/at 100%%j %%%% here";
    std::string sbatch = text_of(notes);
    EXPECT_NE(sbatch.find("--output=" + escaped + "/orx-movie-%A_%a.out\n"), std::string::npos) << sbatch;
    EXPECT_NE(sbatch.find("--output=" + escaped + "/orx-movie-%j.out\n"), std::string::npos) << sbatch;

    for (const std::string &logs : {std::string("'a\\b'"), std::string("'" + folder + "/c\\d'")}) {
        ToolRun refused = run(tool, "-o " + logs + " movie a.orx film --frames 9 --size 40");
        EXPECT_EQ(refused.status, 2) << logs;
        EXPECT_NE(refused.err.find("holds a backslash"), std::string::npos) << refused.err;
    }
    EXPECT_FALSE(fs::exists("a\\b"));
    EXPECT_FALSE(fs::exists("c\\d"));
}


const char film[] = "movie a.orx film --frames 9 --size 40 --no-video";

TEST_F(PartsRunTest, FramesOfAllPartsAreTheFramesOfOneProcess) {
    ASSERT_EQ(orxtool("movie a.orx alone --frames 9 --size 40 --no-video").status, 0);
    for (const char *part : {" --part 1/3", " --part 3/3"})
        ASSERT_EQ(orxtool(std::string(film) + part).status, 0);
    ToolRun early = orxtool(std::string(film) + " --assemble");
    EXPECT_EQ(early.status, 1);
    EXPECT_NE(early.err.find("3 of 9 frames missing: 2, 5, 8\n"), std::string::npos) << early.err;

    // A second process of part 2 stays away while the first holds it.
    int fd = open("film/.part2.lock", O_RDWR | O_CREAT, 0666);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(orxtool(std::string(film) + " --part 2/3").status, 1);
    EXPECT_EQ(pngs_in("film").size(), 6u);
    close(fd);

    ASSERT_EQ(orxtool(std::string(film) + " --part 2/3").status, 0);
    ToolRun joined = orxtool(std::string(film) + " --assemble");
    ASSERT_EQ(joined.status, 0) << joined.err;
    ASSERT_EQ(pngs_in("film"), pngs_in("alone"));
    for (const std::string &name : pngs_in("alone"))
        EXPECT_EQ(read_file_bytes("film/" + name), read_file_bytes("alone/" + name)) << name;
}

// A part killed in the middle of a frame (a preempted job) leaves only
// whole frames and no lock that stands in the way: --resume of the same
// part finishes it with the frames one process makes.
TEST_F(PartsRunTest, AKilledPartLeavesWholeFramesAndItsResumeFinishesIt) {
    orxtool_signalled_when(
        {"movie", "a.orx", "film", "--frames", "40", "--size", "300", "--no-video", "--part", "2/2"},
        "film/frame00003.png", SIGTERM);
    std::vector<std::string> left = pngs_in("film");
    EXPECT_LT(left.size(), 20u) << "killed before its 20 frames were done";
    for (const fs::directory_entry &e : fs::directory_iterator("film")) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(name.rfind("frame", 0) == 0 || name == ".part2.lock") << name;
    }
    ToolRun resumed = orxtool("movie a.orx film --frames 40 --size 300 --no-video --part 2/2 --resume");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    // Not "(" + std::string: GCC 12 at -O3 warns of an overlap there that is none.
    const std::string kept = std::string("(") + std::to_string(left.size()) + " kept from before";
    EXPECT_NE(resumed.out.find(kept), std::string::npos) << resumed.out;
    ASSERT_EQ(orxtool("movie a.orx alone --frames 40 --size 300 --no-video --part 2/2").status, 0);
    ASSERT_EQ(pngs_in("film"), pngs_in("alone"));
    for (const std::string &name : pngs_in("alone"))
        EXPECT_EQ(read_file_bytes("film/" + name), read_file_bytes("alone/" + name)) << name;
}

// What orxtool info says of a frame's square and depth.
std::string square_lines(const std::string &png) {
    std::string out = orxtool("info " + png).out;
    size_t from = out.find("ORX left"), to = out.find("ORX origin");
    return from == std::string::npos || to == std::string::npos ? "" : out.substr(from, to - from);
}

// The mean difference of two images, per channel.
double mean_difference(const RgbImage &a, const RgbImage &b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        sum += std::abs(a.rgb[i] - b.rgb[i]);
    return sum / static_cast<double>(a.rgb.size());
}

TEST_F(PartsRunTest, KeyFramedFramesShowTheSquaresOfComputedOnes) {
    ASSERT_EQ(orxtool("movie a.orx full --frames 12 --size 60 --no-video").status, 0);
    ToolRun keyed = orxtool("movie a.orx keyed --frames 12 --size 60 --no-video --keyframes");
    ASSERT_EQ(keyed.status, 0) << keyed.err;
    // The overview's span 2.5 to a's 0.1: 4.6 halvings, 6 key frames.
    EXPECT_NE(keyed.out.find("12 frames from 6 key frames"), std::string::npos) << keyed.out;
    for (const std::string &name : pngs_in("full")) {
        EXPECT_EQ(square_lines("full/" + name), square_lines("keyed/" + name)) << name;
        RgbImage computed = read_png_rgb("full/" + name), composed = read_png_rgb("keyed/" + name);
        ASSERT_EQ(composed.width, 60);
        // Averaged key pixels against point samples differ a little where
        // the set is fine (about 2 ... 8 here); a frame taken from the wrong
        // key frames or the wrong place in them differs many times more.
        EXPECT_LT(mean_difference(computed, composed), 12.0) << name;
    }
    EXPECT_EQ(read_png_rgb("keyed/key00001.png").width, 120);

    // Key frames in parts and the frames made by the assembly: the same files.
    for (const char *part : {" --part 1/2", " --part 2/2", " --assemble"}) {
        ToolRun run = orxtool(std::string("movie a.orx parts --frames 12 --size 60 --no-video --keyframes") + part);
        ASSERT_EQ(run.status, 0) << part << run.err;
    }
    ASSERT_EQ(pngs_in("parts"), pngs_in("keyed"));
    for (const std::string &name : pngs_in("keyed"))
        EXPECT_EQ(read_file_bytes("parts/" + name), read_file_bytes("keyed/" + name)) << name;
    // A computed frame is not a frame made from key frames: --resume redoes it.
    ToolRun resumed = orxtool("movie a.orx full --frames 12 --size 60 --no-video --keyframes --resume");
    EXPECT_NE(resumed.out.find("(0 kept from before)"), std::string::npos) << resumed.out;
}

// The temporary files a killed process left (".frame00002.png.Ab12Cd") are
// removed by --resume and --assemble when no running part can still be
// writing them: a part's own, by that part; the rest by the assembly once
// no part holds its lock. Files that only look alike stay.
TEST_F(PartsRunTest, TemporariesThatNoRunningPartHoldsAreRemoved) {
    const std::string run = "movie a.orx film --frames 9 --size 40 --no-video";
    ASSERT_EQ(orxtool(run + " --part 1/2").status, 0);
    const std::vector<std::string> look_alikes = {".frame00001.png.Ab12C", ".frame00001.png.Ab-12C",
                                                  ".notes.txt.Ab12Cd", "frame00001.png.Ab12Cd",
                                                  ".frame1.png.Ab12Cd"};
    for (const std::string &name : look_alikes)
        write_file_bytes("film/" + name, {'u'});
    // Frame 1 is part 1's, frame 2 part 2's; key frames are the assembly's.
    for (const char *name : {".frame00001.png.Ab12Cd", ".frame00002.png.Xy34Zw", ".key00001.png.Qq11Rr"})
        write_file_bytes(std::string("film/") + name, {'t'});
    ASSERT_EQ(orxtool(run + " --part 1/2 --resume").status, 0);
    EXPECT_FALSE(fs::exists("film/.frame00001.png.Ab12Cd")) << "part 1 leaves its own temporary";
    EXPECT_TRUE(fs::exists("film/.frame00002.png.Xy34Zw")) << "part 1 removed part 2's";

    // While part 2 runs (the test holds its lock), the assembly leaves them.
    int fd = open("film/.part2.lock", O_RDWR | O_CREAT, 0666);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    ToolRun early = orxtool(run + " --assemble");
    EXPECT_EQ(early.status, 1);
    EXPECT_NE(early.err.find("2 temporary files stay while"), std::string::npos) << early.err;
    EXPECT_TRUE(fs::exists("film/.frame00002.png.Xy34Zw"));
    close(fd);
    ASSERT_EQ(orxtool(run + " --part 2/2").status, 0);
    ToolRun joined = orxtool(run + " --assemble");
    ASSERT_EQ(joined.status, 0) << joined.err;
    EXPECT_FALSE(fs::exists("film/.frame00002.png.Xy34Zw"));
    EXPECT_FALSE(fs::exists("film/.key00001.png.Qq11Rr"));
    for (const std::string &name : look_alikes)
        EXPECT_EQ(read_file_bytes("film/" + name), std::vector<uint8_t>{'u'}) << name;

    // A whole run's --resume cleans up as the assembly does.
    write_file_bytes("film/.frame00005.png.Ab12Cd", {'t'});
    ASSERT_EQ(orxtool(run + " --resume").status, 0);
    EXPECT_FALSE(fs::exists("film/.frame00005.png.Ab12Cd"));

    // A poster's bands the same way: the assembly then leaves no folder.
    ASSERT_EQ(orxtool(std::string(render) + " --part 1/2").status, 0);
    write_file_bytes("poster.png.bands/.band00001.png.Ab12Cd", {'t'});  // part 1's
    write_file_bytes("poster.png.bands/.band00002.png.Xy34Zw", {'t'});  // part 2's
    ASSERT_EQ(orxtool(std::string(render) + " --part 1/2 --resume").status, 0);
    EXPECT_FALSE(fs::exists("poster.png.bands/.band00001.png.Ab12Cd"));
    EXPECT_TRUE(fs::exists("poster.png.bands/.band00002.png.Xy34Zw"));
    ASSERT_EQ(orxtool(std::string(render) + " --part 2/2").status, 0);
    ASSERT_EQ(orxtool(std::string(render) + " --assemble").status, 0);
    EXPECT_FALSE(fs::exists("poster.png.bands"));
}

// A film past the end stop: start.orx, then d1.png of a square of it and
// d2.png of a square of d1, at 41 points a side.
class DeepFilmTest : public OrxTest {
  protected:
    void SetUp() override {
        OrxTest::SetUp();
        ASSERT_EQ(orxtool("at -0.7436438870371587 0.1318259042053123 1e-12 3000 start").status, 0);
        ToolRun run = orxtool("deep --from start.orx 180 180 40 6000 d1.png --size 41");
        ASSERT_EQ(run.status, 0) << run.err;
        run = orxtool("deep --from d1.png 10 12 20 8000 d2.png --size 41");
        ASSERT_EQ(run.status, 0) << run.err;
    }
    void expect_same_images(const std::string &a, const std::string &b) {
        ASSERT_EQ(pngs_in(a), pngs_in(b));
        for (const std::string &name : pngs_in(a))
            EXPECT_EQ(read_file_bytes(a + "/" + name), read_file_bytes(b + "/" + name)) << b << "/" << name;
    }
};

std::string deep_square_lines(const std::string &png) {
    std::string out = orxtool("info " + png).out;
    size_t from = out.find("ORX deep re"), to = out.find("ORX deep size");
    return from == std::string::npos || to == std::string::npos ? "" : out.substr(from, to - from);
}

// Parts and the assembly make the frames of one process, byte for byte,
// frame by frame and from key frames; frames made from deep key frames
// show the squares of computed ones.
TEST_F(DeepFilmTest, PartsAndAssemblyMakeTheFramesOfOneProcess) {
    // Smooth colours that change slowly, so that averaged key pixels and
    // point samples differ little where they show the same place.
    const std::string look = " --frames 10 --size 41 --no-video --smooth --density 0.02";
    const std::string film = "movie d2.png film" + look;
    ASSERT_EQ(orxtool("movie d2.png alone" + look).status, 0);
    for (const char *part : {" --part 1/3", " --part 3/3"})
        ASSERT_EQ(orxtool(film + part).status, 0) << part;
    ToolRun early = orxtool(film + " --assemble");
    EXPECT_EQ(early.status, 1);
    EXPECT_NE(early.err.find("3 of 10 frames missing: 2, 5, 8\n"), std::string::npos) << early.err;
    ToolRun second = orxtool(film + " --part 2/3");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("part 2/3, 3 of 10 frames"), std::string::npos) << second.out;
    ASSERT_EQ(orxtool(film + " --assemble").status, 0);
    expect_same_images("alone", "film");

    const std::string keyed = "movie d2.png keyed --keyframes" + look;
    ToolRun one = orxtool(keyed);
    ASSERT_EQ(one.status, 0) << one.err;
    // start.orx's span 1e-12 to d2's 5e-14: 4.3 halvings, 6 key frames.
    EXPECT_NE(one.out.find("10 frames from 6 key frames"), std::string::npos) << one.out;
    EXPECT_EQ(read_png_rgb("keyed/key00004.png").width, 82);
    EXPECT_NE(deep_square_lines("keyed/key00004.png"), "");
    for (const char *part : {" --part 1/2", " --part 2/2", " --assemble"}) {
        ToolRun run = orxtool("movie d2.png kparts --keyframes" + look + part);
        ASSERT_EQ(run.status, 0) << part << run.err;
    }
    expect_same_images("keyed", "kparts");
    // Deep key frames are kept by --resume as frames are.
    ToolRun resumed = orxtool("movie d2.png kparts --keyframes --part 2/2 --resume" + look);
    EXPECT_NE(resumed.out.find("part 2/2, 3 of 6 key frames (3 kept from before"), std::string::npos)
        << resumed.out;
    for (const std::string &name : pngs_in("alone")) {
        EXPECT_EQ(deep_square_lines("alone/" + name), deep_square_lines("keyed/" + name)) << name;
        RgbImage computed = read_png_rgb("alone/" + name), composed = read_png_rgb("keyed/" + name);
        // About 2 ... 8 here; the frame before or after, or a frame from
        // the wrong place of the key frames, differs by 20 and more.
        EXPECT_LT(mean_difference(computed, composed), 12.0) << name;
    }
}

// With --density auto each frame takes the density of its place on the
// path: it follows the zoom, moves by small steps from frame to frame, and
// parts colour their frames as one process does.
TEST_F(DeepFilmTest, AnAutomaticDensityFollowsTheZoomAndPartsAgree) {
    const std::string look = " --frames 16 --size 21 --no-video --smooth --density auto";
    ToolRun one = orxtool("movie d2.png alone" + look);
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char *part : {" --part 1/2", " --part 2/2", " --assemble"})
        ASSERT_EQ(orxtool("movie d2.png parts" + look + part).status, 0) << part;
    expect_same_images("alone", "parts");

    std::vector<double> log_density;
    for (const std::string &name : pngs_in("alone")) {
        std::string colouring = orxtool("info alone/" + name).out;
        size_t at = colouring.find("smooth, density ");
        ASSERT_NE(at, std::string::npos) << colouring;
        EXPECT_NE(colouring.find(" (auto), offset 0", at), std::string::npos) << colouring;
        log_density.push_back(std::log(std::strtod(colouring.c_str() + at + 16, nullptr)));
    }
    double low = *std::min_element(log_density.begin(), log_density.end());
    double high = *std::max_element(log_density.begin(), log_density.end());
    EXPECT_GT(high - low, std::log(1.5)) << "one density for the whole film";
    for (size_t f = 1; f < log_density.size(); ++f)
        EXPECT_LT(std::abs(log_density[f] - log_density[f - 1]), 0.2) << "frame " << f + 1;
}

}  // namespace
