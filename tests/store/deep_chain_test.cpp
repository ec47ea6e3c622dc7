// The chain of deep picture files: .orxd heads up to the .orx picture the
// first came from and on through its chain, and each reason a walk stops
// short (missing, damaged, unreadable, a loop, a parent of another kind).
#include <sys/stat.h>

#include <string>
#include <vector>

#include "store/deep_chain.h"
#include "store/deep_file.h"
#include "store/picture_file.h"
#include "support/harness.h"

namespace {

using DeepChainTest = OrxTest;

void write_deep(const char *name, const char *parent) {
    DeepFile f;
    f.re = "-0.75", f.im = "0.1", f.span = "1e-30";
    f.precision = 128, f.size = 2, f.depth = 10;
    f.parent = parent;
    if (*parent != 0)
        f.origin_x = 1, f.origin_y = 1, f.origin_size = 1;
    f.counts.assign(4, 3);
    std::string error;
    ASSERT_TRUE(deep_file_write(name, f, error)) << error;
}

// A header and both edges: the least the chain reader takes as a picture.
void write_orx(const char *name, const char *parent) {
    PictureHeader h{};
    h.left = -2, h.top = 1.25L, h.span = 2.5L, h.step = step_from_span(h.span);
    h.depth = 150;
    std::snprintf(h.parent_name, NAME_SIZE, "%s", parent);
    std::vector<uint8_t> bytes(HEADER_BYTES + 4 * EDGE_WORDS, 1);
    header_to_bytes(h, bytes.data());
    write_file_bytes(name, bytes);
}

std::vector<std::string> names(const DeepChain &chain) {
    std::vector<std::string> out;
    for (const DeepChainLink &link : chain.links)
        out.push_back(link.name);
    return out;
}

TEST_F(DeepChainTest, RunsThroughDeepFilesIntoTheOrxChain) {
    write_orx("all.orx", "");
    write_orx("kid.orx", "all.orx");
    write_deep("a.orxd", "KID.orx");  // found ignoring case, as the explorer finds parents
    write_deep("b.orxd", "a.orxd");
    DeepChain chain;
    read_deep_chain("b.orxd", chain);
    EXPECT_EQ(names(chain), (std::vector<std::string>{"b.orxd", "a.orxd", "KID.orx", "all.orx"}));
    EXPECT_EQ(chain.end, CHAIN_COMPLETE);
    ASSERT_EQ(chain.links.size(), 4u);
    EXPECT_TRUE(chain.links[0].deep && chain.links[1].deep && !chain.links[2].deep);
    EXPECT_EQ(chain.links[1].head.parent, "KID.orx");
    EXPECT_TRUE(chain.links[0].head.counts.empty());  // heads only
    EXPECT_EQ(chain.links[3].header.depth, 150);
    EXPECT_EQ(deep_chain_text(chain), "b.orxd < a.orxd < KID.orx < all.orx");
    read_deep_chain("kid.orx", chain);  // an .orx picture alone is a chain too
    EXPECT_EQ(deep_chain_text(chain), "kid.orx < all.orx");
}

TEST_F(DeepChainTest, StopsWhereAParentIsNoPictureItCanRead) {
    write_deep("m.orxd", "gone.orxd");
    write_deep("d.orxd", "bad.orxd");
    write_file_bytes("bad.orxd", {'O', 'R', 'X', 'D', 1, 2});
    write_deep("u.orxd", "folder.orxd");
    ASSERT_EQ(mkdir("folder.orxd", 0755), 0);
    write_deep("e.orxd", "f.orxd");
    write_deep("f.orxd", "E.ORXD");
    write_deep("p.orxd", "deep.png");
    write_file_bytes("deep.png", {0x89, 'P', 'N', 'G'});
    const struct {
        const char *name;
        ChainEnd end;
        const char *text;
    } cases[] = {
        {"m.orxd", CHAIN_MISSING, "m.orxd < gone.orxd (missing)"},
        {"d.orxd", CHAIN_DAMAGED, "d.orxd < bad.orxd (damaged)"},
        {"u.orxd", CHAIN_UNREADABLE, "u.orxd < folder.orxd (unreadable)"},
        {"e.orxd", CHAIN_LOOP, "e.orxd < f.orxd < E.ORXD (a loop)"},
        {"p.orxd", CHAIN_DAMAGED, "p.orxd < deep.png (damaged)"},
        {"nothing.orxd", CHAIN_MISSING, "nothing.orxd (missing)"},
    };
    for (const auto &c : cases) {
        DeepChain chain;
        read_deep_chain(c.name, chain);
        EXPECT_EQ(chain.end, c.end) << c.name;
        EXPECT_EQ(deep_chain_text(chain), c.text);
    }
    DeepChain chain;
    read_deep_chain("d.orxd", chain);
    EXPECT_NE(chain.end_reason.find("bad.orxd is a damaged deep picture"), std::string::npos) << chain.end_reason;
}

}  // namespace
