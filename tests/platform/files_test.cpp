// Picture files in the current folder: names resolved without regard to
// case, refused paths, the listing, and saves that replace a file only whole.
#include "support/harness.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {

class FilesTest : public OrxTest {};

std::string read_through_platform(const char *name) {
    PlatformFile *file = file_open_read(name);
    if (file == nullptr)
        return "<refused>";
    char buffer[64];
    long n = file_read(file, buffer, sizeof buffer);
    file_close(file);
    return std::string(buffer, static_cast<size_t>(n));
}

void write_text(const std::string &name, const std::string &text) {
    write_file_bytes(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string read_text(const std::string &name) {
    std::vector<uint8_t> bytes = read_file_bytes(name);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> listing(int max_names) {
    static char names[16][PLATFORM_NAME_MAX];
    int n = find_picture_files(names, max_names);
    return std::vector<std::string>(names, names + n);
}

bool save_through_platform(const char *name, const std::string &text) {
    PlatformFile *file = file_create(name);
    if (file == nullptr)
        return false;
    bool written = file_write(file, text.data(), static_cast<long>(text.size()));
    return file_commit(file) && written;
}

}  // namespace

TEST_F(FilesTest, NamesResolveExactFirstThenTheOneMatchIgnoringCase) {
    write_text("Alpha.ORX", "alpha");
    write_text("b.orx", "lower");
    write_text("B.ORX", "upper");
    struct Case {
        const char *name;
        const char *expected;
    } cases[] = {
        {"Alpha.ORX", "alpha"},
        {"alpha.orx", "alpha"},
        {"ALPHA.orx", "alpha"},
        {"b.orx", "lower"},       // exact match wins over the other case
        {"B.ORX", "upper"},
        {"B.orx", "<refused>"},   // two files match ignoring case, neither exactly
        {"gamma.orx", "<refused>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read_through_platform(c.name), c.expected) << c.name;
}

TEST_F(FilesTest, AnythingButAPlainNameInThisFolderIsRefused) {
    std::filesystem::create_directory("sub");
    write_text("sub/inner.orx", "inner");
    write_text("plain.orx", "plain");
    std::filesystem::create_directory("dir.orx");
    const char *refused[] = {"", ".", "..", "sub/inner.orx", "./plain.orx", "../plain.orx",
                             "sub\\inner.orx", "/etc/passwd"};
    for (const char *name : refused) {
        EXPECT_EQ(file_open_read(name), nullptr) << name;
        EXPECT_EQ(file_create(name), nullptr) << name;
        EXPECT_FALSE(file_delete(name)) << name;
    }
    EXPECT_EQ(file_open_read(nullptr), nullptr);
    // A folder is no picture file.
    EXPECT_EQ(file_open_read("dir.orx"), nullptr);
    EXPECT_FALSE(file_delete("dir.orx"));
    EXPECT_EQ(read_text("sub/inner.orx"), "inner");
    EXPECT_TRUE(std::filesystem::is_directory("dir.orx"));
}

TEST_F(FilesTest, ListingHoldsVisibleRegularPictureFilesInAlphabeticalOrder) {
    for (const char *name : {"b.orx", "A.ORX", "c.Orx", "a2.orx", ".hidden.orx", "note.txt",
                             "x.orxx", "orx", "d.orx.bak"})
        write_text(name, "x");
    std::filesystem::create_directory("dir.orx");
    std::filesystem::create_symlink("b.orx", "link.orx");
    std::filesystem::create_symlink("missing", "dangling.orx");
    EXPECT_EQ(listing(16), (std::vector<std::string>{"A.ORX", "a2.orx", "b.orx", "c.Orx",
                                                      "link.orx"}));
    // With less room the alphabetically first are kept.
    EXPECT_EQ(listing(2), (std::vector<std::string>{"A.ORX", "a2.orx"}));
    EXPECT_TRUE(listing(0).empty());
}

// Only regular files open, and at once: a FIFO without a writer would hold
// open() for ever, and a device would feed endless bytes. The alarm ends a
// run that hangs.
TEST_F(FilesTest, OnlyRegularFilesOpenAndNothingWaits) {
    ASSERT_EQ(mkfifo("pipe.orx", 0644), 0);
    std::filesystem::create_symlink("/dev/zero", "zero.orx");
    std::filesystem::create_directory("dir.orx");
    alarm(10);
    for (const char *name : {"pipe.orx", "PIPE.ORX", "zero.orx", "dir.orx"}) {
        EXPECT_EQ(read_through_platform(name), "<refused>") << name;
        EXPECT_STREQ(file_error(), "not a regular file") << name;
        EXPECT_EQ(file_open_data(name), nullptr) << name;
    }
    alarm(0);
    EXPECT_TRUE(listing(16).empty());
    EXPECT_TRUE(file_exists("PIPE.orx"));
    EXPECT_FALSE(file_delete("pipe.orx"));
    EXPECT_TRUE(std::filesystem::is_fifo("pipe.orx"));
}

// Every listed name opens: a file the user may not read is left out. Root
// reads everything, so the listing is taken as an ordinary user in a child.
TEST_F(FilesTest, FilesThatCannotBeReadAreNotListed) {
    write_text("a.orx", "x");
    write_text("locked.orx", "x");
    ASSERT_EQ(chmod("locked.orx", 0), 0);
    ASSERT_EQ(chmod(".", 0755), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        if (read_through_platform("locked.orx") != "<refused>")
            _exit(11);
        _exit(listing(16) == std::vector<std::string>{"a.orx"} ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Which names are in use, and which reach the same file.
TEST_F(FilesTest, ExistingNamesAndTheSameFile) {
    write_text("All.orx", "x");
    write_text("kid.orx", "x");
    std::filesystem::create_symlink("All.orx", "link.orx");
    EXPECT_TRUE(file_exists("ALL.ORX"));
    EXPECT_FALSE(file_exists("none.orx"));
    EXPECT_FALSE(file_exists("../All.orx"));
    EXPECT_TRUE(files_same("all.orx", "ALL.orx"));
    EXPECT_TRUE(files_same("link.orx", "All.orx"));
    EXPECT_FALSE(files_same("kid.orx", "All.orx"));
    EXPECT_FALSE(files_same("none.orx", "none.orx"));
}

TEST_F(FilesTest, CommitReplacesTheFileMatchingIgnoringCaseWhole) {
    write_text("Pic.ORX", "old contents");
    PlatformFile *file = file_create("pic.orx");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file_write(file, "new", 3));
    // Until the commit the old file is untouched and no listing shows the new one.
    EXPECT_EQ(read_text("Pic.ORX"), "old contents");
    EXPECT_EQ(listing(16), std::vector<std::string>{"Pic.ORX"});
    ASSERT_TRUE(file_write(file, " contents", 9));
    ASSERT_TRUE(file_commit(file));
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"Pic.ORX"});
    EXPECT_EQ(read_text("Pic.ORX"), "new contents");
    // Created like any new file, readable by others, not with a temporary file's mode.
    struct stat info;
    ASSERT_EQ(stat("Pic.ORX", &info), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(FilesTest, NewNamesAreCreatedAsGivenAndDiscardLeavesNothing) {
    ASSERT_TRUE(save_through_platform("New.orx", "fresh"));
    EXPECT_EQ(read_text("New.orx"), "fresh");
    PlatformFile *file = file_create("New.orx");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file_write(file, "half", 4));
    file_discard(file);
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"New.orx"});
    EXPECT_EQ(read_text("New.orx"), "fresh");
}

TEST_F(FilesTest, CommitOverADirectoryFailsAndRemovesTheTemporaryFile) {
    std::filesystem::create_directory("dir.orx");
    write_text("dir.orx/keep", "k");
    EXPECT_FALSE(save_through_platform("dir.orx", "data"));
    EXPECT_STREQ(file_error(), "Is a directory");
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"dir.orx"});
    EXPECT_EQ(read_text("dir.orx/keep"), "k");
}

// A save beyond the file size limit fails like a full disk: the process
// lives on, the old file stays whole and no temporary file is left. Run in a
// child, so that the limit and the signal's disposition do not leak.
TEST_F(FilesTest, WriteBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
    write_text("big.orx", "old contents");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit = {100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(10);
        std::string text(1000, 'x');
        PlatformFile *file = file_create("BIG.orx");
        if (file == nullptr)
            _exit(11);
        bool written = file_write(file, text.data(), static_cast<long>(text.size()));
        bool again = file_write(file, "y", 1);
        bool committed = file_commit(file);
        _exit(written ? 12 : again ? 13 : committed ? 14 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"big.orx"});
    EXPECT_EQ(read_text("big.orx"), "old contents");
}

TEST_F(FilesTest, DeleteResolvesLikeReading) {
    write_text("Gone.ORX", "x");
    write_text("stay.orx", "x");
    EXPECT_TRUE(file_delete("gone.orx"));
    EXPECT_FALSE(file_delete("gone.orx"));
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"stay.orx"});
}

TEST_F(FilesTest, DataFilesComeFromThisFolderFirstThenTheDataFolder) {
    std::filesystem::create_directory("data");
    write_text("data/thing.dat", "from data");
    file_set_data_folder((folder + "/data").c_str());
    EXPECT_EQ(file_open_data("none.dat"), nullptr);
    PlatformFile *file = file_open_data("thing.dat");
    ASSERT_NE(file, nullptr);
    char buffer[16];
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(file_read(file, buffer, sizeof buffer))),
              "from data");
    file_close(file);
    write_text("THING.DAT", "here");
    EXPECT_EQ(read_through_platform("thing.dat"), "here");
    file = file_open_data("thing.dat");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file_read(file, buffer, sizeof buffer), 4);
    file_close(file);
    EXPECT_EQ(file_open_data("../data/thing.dat"), nullptr);
    // The default search finds the shipped font.
    file_set_data_folder(nullptr);
    file = file_open_data("orx.fnt");
    EXPECT_NE(file, nullptr);
    file_close(file);
}

TEST_F(FilesTest, ReadStopsAtTheEndAndReportsWhatItGot) {
    write_text("short.orx", "abc");
    PlatformFile *file = file_open_read("short.orx");
    ASSERT_NE(file, nullptr);
    char buffer[8];
    EXPECT_EQ(file_read(file, buffer, 8), 3);
    EXPECT_EQ(file_read(file, buffer, 8), 0);
    file_close(file);
}

// ---- links and publications -----------------------------------------------------------------

namespace {

// A temporary of temporary_create holding text; its name in temp.
bool temporary_with(const char *path, const std::string &text, char temp[PATH_MAX]) {
    int fd = temporary_create(path, temp);
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && ok;
}

// Every entry of the folders, hidden ones too, sorted.
std::vector<std::string> all_entries(std::initializer_list<const char *> folders) {
    std::vector<std::string> names;
    for (const char *f : folders)
        for (const auto &e : std::filesystem::directory_iterator(f))
            names.push_back(std::string(f) + "/" + e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A name that is a symbolic link (relative, absolute, through another link)
// is written at the end of its links, the temporary beside that file; the
// links stay links. Both writers: the pictures' and the one by path.
TEST_F(FilesTest, WritesThroughALinkReplaceTheFileItReachesNotTheLink) {
    std::filesystem::create_directory("far");
    write_text("far/real.orx", "old");
    std::filesystem::create_symlink("far/real.orx", "near.orx");
    std::filesystem::create_symlink(folder + "/near.orx", "far/twice.txt");
    ASSERT_TRUE(save_through_platform("NEAR.orx", "picture"));
    EXPECT_TRUE(std::filesystem::is_symlink("near.orx"));
    EXPECT_EQ(read_text("far/real.orx"), "picture");

    char temp[PATH_MAX];
    ASSERT_TRUE(temporary_with("far/twice.txt", "by path", temp));
    EXPECT_EQ(std::string(temp).rfind(folder + "/far/.real.orx.", 0), 0u) << temp;
    ASSERT_TRUE(temporary_publish(temp, "far/twice.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink("far/twice.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink("near.orx"));
    EXPECT_EQ(read_text("far/real.orx"), "by path");
    EXPECT_EQ(all_entries({".", "far"}),
              (std::vector<std::string>{"./far", "./near.orx", "far/real.orx", "far/twice.txt"}));
}

// A link to no file, or a loop, is refused before any temporary is made.
TEST_F(FilesTest, ALinkToNoFileOrALoopIsRefused) {
    std::filesystem::create_symlink("missing.orx", "dangling.orx");
    std::filesystem::create_symlink("loop2", "loop1");
    std::filesystem::create_symlink("loop1", "loop2");
    EXPECT_EQ(file_create("dangling.orx"), nullptr);
    EXPECT_STREQ(file_error(), "a symbolic link to a file that does not exist");
    char temp[PATH_MAX];
    EXPECT_LT(temporary_create("dangling.orx", temp), 0);
    EXPECT_STREQ(file_error(), "a symbolic link to a file that does not exist");
    EXPECT_LT(temporary_create("loop1", temp), 0);
    EXPECT_STREQ(file_error(), "Too many levels of symbolic links");
    EXPECT_EQ(all_entries({"."}), (std::vector<std::string>{"./dangling.orx", "./loop1", "./loop2"}));
}

// A publication of two files: both new, or (a rename failing) both as they
// were, with nothing else left in the folders.
TEST_F(FilesTest, APublicationRenamesAllOrUndoesWhatItDid) {
    std::filesystem::create_directory("b");
    write_text("a.txt", "old a");
    char temps[2][PATH_MAX];
    ASSERT_TRUE(temporary_with("a.txt", "new a", temps[0]));
    ASSERT_TRUE(temporary_with("b/new.txt", "new b", temps[1]));
    const char *names[2] = {temps[0], temps[1]};
    // The second rename fails: its target became a folder after the checks.
    static const char *in_the_way = "b/new.txt";
    set_between_renames_hook([](int) { std::filesystem::create_directory(in_the_way); });
    EXPECT_FALSE(temporaries_publish(names, 2));
    set_between_renames_hook(nullptr);
    EXPECT_EQ(read_text("a.txt"), "old a");
    std::filesystem::remove("b/new.txt");
    EXPECT_EQ(all_entries({".", "b"}), (std::vector<std::string>{"./a.txt", "./b"}));
    // A first file that was not there is taken away again.
    std::filesystem::remove("a.txt");
    ASSERT_TRUE(temporary_with("a.txt", "new a", temps[0]));
    ASSERT_TRUE(temporary_with("b/new.txt", "new b", temps[1]));
    set_between_renames_hook([](int) { std::filesystem::create_directory(in_the_way); });
    EXPECT_FALSE(temporaries_publish(names, 2));
    set_between_renames_hook(nullptr);
    std::filesystem::remove("b/new.txt");
    EXPECT_EQ(all_entries({".", "b"}), std::vector<std::string>{"./b"});

    ASSERT_TRUE(temporary_with("a.txt", "new a", temps[0]));
    ASSERT_TRUE(temporary_with("b/new.txt", "new b", temps[1]));
    ASSERT_TRUE(temporaries_publish(names, 2));
    EXPECT_EQ(read_text("a.txt"), "new a");
    EXPECT_EQ(read_text("b/new.txt"), "new b");
    EXPECT_EQ(all_entries({".", "b"}), (std::vector<std::string>{"./a.txt", "./b", "b/new.txt"}));
}

// A signal between the renames of a publication, in a process that ends on
// it as orxtool does, waits until the last rename: the new pair, whole, and
// no temporary left. Run in a child, whose signal handler stays its own.
TEST_F(FilesTest, ASignalBetweenTheRenamesLeavesTheNewPairWhole) {
    write_text("counts.txt", "old counts");
    write_text("picture.png", "old picture");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGTERM, [](int s) {
            if (!signal_may_end_now(s))
                return;
            discard_unfinished_writes();
            _exit(128 + s);
        });
        char temps[2][PATH_MAX];
        if (!temporary_with("counts.txt", "new counts", temps[0]) ||
            !temporary_with("picture.png", "new picture", temps[1]))
            _exit(10);
        const char *names[2] = {temps[0], temps[1]};
        set_between_renames_hook([](int) { raise(SIGTERM); });
        temporaries_publish(names, 2);
        _exit(11);  // the deferred signal ends the process before this
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(read_text("counts.txt"), "new counts");
    EXPECT_EQ(read_text("picture.png"), "new picture");
    EXPECT_EQ(all_entries({"."}), (std::vector<std::string>{"./counts.txt", "./picture.png"}));
}
