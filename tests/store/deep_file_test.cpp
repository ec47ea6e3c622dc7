// Deep picture files: a round trip of every field, names resolved as the
// explorer resolves them, the writer refusing what it cannot store without
// touching the old file, and a table of damaged files that are each refused
// with the sentence that says what is wrong.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "store/deep_file.h"
#include "support/harness.h"

namespace {

using DeepFileTest = OrxTest;

// Head offsets (docs/deep_file.md): after the 20-byte prefix.
enum { PREFIX = 20, AT_SIZE = PREFIX + 8, AT_DEPTH = PREFIX + 12, AT_PALETTE = PREFIX + 28,
       AT_FLAGS = PREFIX + 32, AT_DENSITY = PREFIX + 36, AT_TEXTS = PREFIX + 52 };

DeepFile sample_file(int32_t size = 5, bool arrays = true) {
    DeepFile f;
    f.re = "-0.743643887037158704752191506114774";
    f.im = "0.131825904205311970493132056385139";
    f.span = "1.00000000e-30";
    f.precision = 200;
    f.size = size;
    f.depth = 100;
    f.parent = "Edge.orx";
    f.origin_x = 12, f.origin_y = 30, f.origin_size = 7;
    f.palette = 4;
    f.smooth = true;
    f.density = 0.125, f.offset = -3.5;
    for (int k = 0; k < size * size; ++k) {
        f.counts.push_back(k % 3 == 0 ? f.depth + 1 : 1 + k % f.depth);
        if (arrays) {
            f.smooth_values.push_back(k % 3 == 0 ? 0.0f : 1.5f + static_cast<float>(k) / 7);
            f.unsettled.push_back(k % 5 == 0);
        }
    }
    return f;
}

void expect_same(const DeepFile &a, const DeepFile &b, bool arrays) {
    EXPECT_EQ(a.re, b.re);
    EXPECT_EQ(a.im, b.im);
    EXPECT_EQ(a.span, b.span);
    EXPECT_EQ(a.precision, b.precision);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_EQ(a.parent, b.parent);
    EXPECT_EQ(a.origin_x, b.origin_x);
    EXPECT_EQ(a.origin_y, b.origin_y);
    EXPECT_EQ(a.origin_size, b.origin_size);
    EXPECT_EQ(a.palette, b.palette);
    EXPECT_EQ(a.smooth, b.smooth);
    EXPECT_EQ(a.density, b.density);
    EXPECT_EQ(a.offset, b.offset);
    if (arrays) {
        EXPECT_EQ(a.counts, b.counts);
        EXPECT_EQ(a.smooth_values, b.smooth_values);
        EXPECT_EQ(a.unsettled, b.unsettled);
    }
}

TEST_F(DeepFileTest, EveryFieldComesBackAndTheHeadAloneLeavesThePoints) {
    std::string error;
    for (bool arrays : {true, false}) {
        DeepFile written = sample_file(401, arrays), read;
        ASSERT_TRUE(deep_file_write("Deep.orxd", written, error)) << error;
        ASSERT_TRUE(deep_file_read("deep.ORXD", read, error)) << error;  // resolved ignoring case
        expect_same(written, read, true);
        DeepFile head;
        head.counts = {7};
        ASSERT_TRUE(deep_file_read_head("Deep.orxd", head, error)) << error;
        expect_same(written, head, false);
        EXPECT_TRUE(head.counts.empty() && head.smooth_values.empty() && head.unsettled.empty());
    }
    // 401 x 401 counts of a few values pack to a small file.
    EXPECT_LT(read_file_bytes("Deep.orxd").size(), 40000u);
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"Deep.orxd"});
}

TEST_F(DeepFileTest, ARootAndAPathWithAFolder) {
    DeepFile root = sample_file(), read;
    root.parent.clear();
    root.origin_x = root.origin_y = root.origin_size = 0;
    std::string error;
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_TRUE(deep_file_write("sub/root.orxd", root, error)) << error;
    ASSERT_EQ(chdir("sub"), 0);
    ASSERT_TRUE(deep_file_read("root.orxd", read, error)) << error;
    expect_same(root, read, true);
    ASSERT_EQ(chdir(".."), 0);
}

TEST_F(DeepFileTest, TheWriterRefusesWhatItCannotStoreAndKeepsTheOldFile) {
    std::string error;
    ASSERT_TRUE(deep_file_write("a.orxd", sample_file(), error));
    std::vector<uint8_t> old = read_file_bytes("a.orxd");
    const std::vector<std::pair<std::function<void(DeepFile &)>, const char *>> cases = {
        {[](DeepFile &f) { f.counts.pop_back(); }, "one count for every point"},
        {[](DeepFile &f) { f.unsettled.push_back(0); }, "one for every point"},
        {[](DeepFile &f) { f.depth = DEEP_DEPTH_MAX + 1; }, "depth"},
        {[](DeepFile &f) { f.span = "0"; }, "span"},
        {[](DeepFile &f) { f.parent = "../up.orx"; }, "plain file name"},
        {[](DeepFile &f) { f.parent.clear(); }, "no parent"},
        {[](DeepFile &f) { f.palette = 7; }, "palette"},
    };
    for (const auto &[change, says] : cases) {
        DeepFile f = sample_file();
        change(f);
        EXPECT_FALSE(deep_file_write("a.orxd", f, error)) << says;
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
    EXPECT_FALSE(deep_file_write("no/such/folder/b.orxd", sample_file(), error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_EQ(read_file_bytes("a.orxd"), old);
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"a.orxd"});
}

// ---- damaged files ---------------------------------------------------------------

void put_u32(std::vector<uint8_t> &bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The head's checksum made right again after an edit, so that the edit
// itself is what the reader meets.
void seal_head(std::vector<uint8_t> &bytes) {
    uint32_t length = bytes[12] | bytes[13] << 8 | bytes[14] << 16 | static_cast<uint32_t>(bytes[15]) << 24;
    put_u32(bytes, 16, static_cast<uint32_t>(crc32(0, &bytes[PREFIX], length)));
}

// The head's text number `text` (re, im, span, parent), replaced by one as long.
void replace_text(std::vector<uint8_t> &bytes, size_t text, const char *with) {
    size_t at = AT_TEXTS;
    for (size_t k = 0; k < text; ++k)
        at += 4 + (bytes[at] | bytes[at + 1] << 8);
    ASSERT_EQ(static_cast<size_t>(bytes[at] | bytes[at + 1] << 8), std::strlen(with));
    std::memcpy(&bytes[at + 4], with, std::strlen(with));
}

struct Damage {
    const char *name;
    std::function<void(std::vector<uint8_t> &)> edit;
    const char *says;
};

// The finest square a file holds: points 1e-100000 apart, its centre to
// 100,010 places and its precision past 332,000 bits; a centre longer than
// the texts may be is refused.
TEST_F(DeepFileTest, ASquareOfTheFinestSpacingComesBack) {
    std::string error;
    DeepFile written = sample_file(), read;
    written.re = "-0.75" + std::string(100000, '0') + "12345";
    written.im = "0.1" + std::string(100000, '0') + "6789";
    written.span = "4e-100000";
    written.precision = 332300;
    ASSERT_TRUE(deep_file_write("fine.orxd", written, error)) << error;
    ASSERT_TRUE(deep_file_read("fine.orxd", read, error)) << error;
    expect_same(written, read, true);
    written.re = "0." + std::string(DEEP_FILE_DECIMAL_MAX, '1');
    EXPECT_FALSE(deep_file_write("long.orxd", written, error));
}

TEST_F(DeepFileTest, DamagedFilesAreRefusedWithTheirFault) {
    std::string error;
    DeepFile good = sample_file();
    good.span = "1.00000000e-10";
    ASSERT_TRUE(deep_file_write("good.orxd", good, error));
    const std::vector<uint8_t> bytes = read_file_bytes("good.orxd");
    const std::vector<Damage> damages = {
        {"empty", [](auto &b) { b.clear(); }, "too short"},
        {"cut in the magic", [](auto &b) { b.resize(5); }, "too short"},
        {"cut in the prefix", [](auto &b) { b.resize(14); }, "ends inside its head"},
        {"cut in the head", [](auto &b) { b.resize(PREFIX + 30); }, "ends inside its head"},
        {"cut before the counts", [](auto &b) { b.resize(PREFIX + (b[12] | b[13] << 8)); }, "ends before its counts"},
        {"cut in the last stream", [](auto &b) { b.pop_back(); }, "ends inside its unsettled flags"},
        {"a byte after the end", [](auto &b) { b.push_back(0); }, "goes on after"},
        {"bad magic", [](auto &b) { b[1] = 'Q'; }, "does not begin as one does"},
        {"magic through a text conversion", [](auto &b) { b.erase(b.begin() + 4); }, "does not begin"},
        {"bad version", [](auto &b) { b[8] = 2; }, "version 2"},
        {"head length too large", [](auto &b) { put_u32(b, 12, 0x7FFFFFFF); }, "impossible length"},
        {"head length too small", [](auto &b) { put_u32(b, 12, 3); }, "impossible length"},
        {"head not matching its checksum", [](auto &b) { b[AT_DEPTH] ^= 1; }, "checksum"},
        {"size too large", [](auto &b) { put_u32(b, AT_SIZE, 10001); seal_head(b); }, "size"},
        {"size beyond the stream",
         [](auto &b) { put_u32(b, AT_SIZE, 10000); seal_head(b); }, "counts have an impossible length"},
        {"size a little beyond the stream",
         [](auto &b) { put_u32(b, AT_SIZE, 6); seal_head(b); }, "counts do not unpack"},
        {"stream length beyond the file",
         [](auto &b) { put_u32(b, PREFIX + (b[12] | b[13] << 8), 0xFFFFFFF0u); }, "ends inside its counts"},
        {"counts above the depth + 1",
         [](auto &b) { put_u32(b, AT_DEPTH, 50); seal_head(b); }, "a count is not 1 ... its depth + 1"},
        {"depth 0", [](auto &b) { put_u32(b, AT_DEPTH, 0); seal_head(b); }, "depth"},
        {"palette 0", [](auto &b) { put_u32(b, AT_PALETTE, 0); seal_head(b); }, "palette"},
        {"a flag of 2", [](auto &b) { b[AT_FLAGS] = 2; seal_head(b); }, "not laid out"},
        {"a density that is no number",
         [](auto &b) { std::memset(&b[AT_DENSITY], 0xFF, 8); seal_head(b); }, "density"},
        {"re not a decimal",
         [](auto &b) { b[AT_TEXTS + 4 + 3] = '.'; seal_head(b); }, "centre"},
        {"im in hex",
         [](auto &b) { replace_text(b, 1, "0x123456789012345678901234567890123"); seal_head(b); }, "centre"},
        {"span negative",
         [](auto &b) { replace_text(b, 2, "-1.0000000e-10"); seal_head(b); }, "span"},
        {"span zero",
         [](auto &b) { replace_text(b, 2, "0.000000000e10"); seal_head(b); }, "span"},
        {"centre beyond 1e6",
         [](auto &b) { replace_text(b, 0, (std::string(33, '0') + "1e7").c_str()); seal_head(b); },
         "within 1e6"},
        {"span above 8", [](auto &b) { replace_text(b, 2, "8.000000000001"); seal_head(b); }, "at most 8"},
        {"points closer than 1e-100000",
         [](auto &b) { replace_text(b, 2, "3.9999e-100000"); seal_head(b); }, "1e-100000 apart"},
        {"span exponent far too large",
         [](auto &b) { replace_text(b, 2, "1e-10000000000"); seal_head(b); }, "span"},
        {"parent with a folder",
         [](auto &b) { replace_text(b, 3, "a/ge.orx"); seal_head(b); }, "parent"},
    };
    for (const Damage &d : damages) {
        std::vector<uint8_t> damaged = bytes;
        d.edit(damaged);
        write_file_bytes("bad.orxd", damaged);
        DeepFile read;
        read.depth = 77;
        EXPECT_FALSE(deep_file_read("bad.orxd", read, error)) << d.name;
        EXPECT_NE(error.find("bad.orxd is a damaged deep picture"), std::string::npos) << d.name << ": " << error;
        EXPECT_NE(error.find(d.says), std::string::npos) << d.name << ": " << error;
        EXPECT_EQ(read.depth, 77) << d.name << ": the file read into was changed";
    }
    // Right at the bounds the square is taken.
    for (const char *span : {"8.000000000000", "4.0000e-100000", "0.00040e-99996"}) {
        std::vector<uint8_t> edge = bytes;
        replace_text(edge, 2, span);
        seal_head(edge);
        write_file_bytes("edge.orxd", edge);
        DeepFile read;
        EXPECT_TRUE(deep_file_read("edge.orxd", read, error)) << span << ": " << error;
        EXPECT_EQ(read.span, span);
    }
    DeepFile read;
    EXPECT_FALSE(deep_file_read("missing.orxd", read, error));
    EXPECT_EQ(error, "missing.orxd does not exist");
    ASSERT_EQ(mkdir("folder.orxd", 0755), 0);
    EXPECT_FALSE(deep_file_read("folder.orxd", read, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(DeepFileName, TheExtensionInAnyCase) {
    for (const char *yes : {"a.orxd", "A.ORXD", "x.y.OrXd"})
        EXPECT_TRUE(is_deep_file_name(yes)) << yes;
    for (const char *no : {"a.orx", "a.orxd.png", "orxd", "a.orxdd", ""})
        EXPECT_FALSE(is_deep_file_name(no)) << no;
}

}  // namespace
