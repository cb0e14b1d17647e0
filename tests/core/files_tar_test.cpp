// Tar packs: the header walk, member names, lookups and damaged packs.
#include "FilesTestUtil.h"

#include "core/PackedFiles.h"

using namespace filestest;

namespace {

// Builds tar packs in memory, adds them to a PackedFiles store and checks which members the store
// lists, finds and loads. Add passes a whole archive to the store, Names flattens the entry tables
// in pack order, and Load points a PackMember at the member's bytes inside the pack. The store
// therefore has to outlive the views taken from it. Each test makes its own store, so no pack
// carries over to the next one.
std::vector<std::string> Names(const PackedFiles& store)
{
    std::vector<std::string> names;
    for (const auto& pack : store.Packs())
        for (const PackEntry& e : pack->entries) names.push_back(e.name);
    return names;
}

// The name needs no file behind it, since the bytes come from the string. It is the name that log
// lines give for the pack.
bool Add(PackedFiles& store, const std::string& name, const std::string& tar)
{
    return store.AddTarBytes(name, Bytes(tar), tar.size());
}

}  // namespace

TEST(FilesTar, FolderEntriesAndDotSlashAreDropped)
{
    PackedFiles store;
    // Type '5' marks a folder in a tar header. Only the regular member gets an entry, and its
    // leading "./" is cut off.
    ASSERT_TRUE(Add(store, "a.tar",
                    MakeTar({{"./", "", '5'}, {"./textures/", "", '5'}, {"./textures/a.png", "PNGDATA"}})));
    EXPECT_EQ(Names(store), std::vector<std::string>{"textures/a.png"});
    // Lookups fold case, turn backslashes into slashes and merge doubled slashes. A folder is not
    // found by its name even though a member lies in it.
    EXPECT_TRUE(store.Exists("Textures\\A.PNG"));
    EXPECT_TRUE(store.Exists("textures//a.png"));
    EXPECT_FALSE(store.Exists("textures"));

    PackMember member;
    ASSERT_TRUE(store.Load("TEXTURES\\a.png", member));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(member.data), member.size), "PNGDATA");
    EXPECT_EQ(member.readPosition, member.data);
}

TEST(FilesTar, MembersAreBlockAligned)
{
    PackedFiles store;
    ASSERT_TRUE(Add(store, "sizes.tar",
                    MakeTar({{"empty", ""},
                             {"five12", std::string(512, 'x')},
                             {"five13", std::string(513, 'y')},
                             {"last", "z"}})));
    const Pack& pack = *store.Packs()[0];
    // The result of Find is used as an index without a check, so this is only for names known to
    // be in the pack.
    auto entry = [&](const char* n) { return pack.entries[pack.Find(n)]; };
    EXPECT_EQ(entry("empty").size, 0);
    // The first header fills bytes 0 to 511, so the data would begin at 512 even though there is
    // none.
    EXPECT_EQ(entry("empty").offset, 512);
    // The empty member's data takes no block: the next header follows at once.
    EXPECT_EQ(entry("five12").offset, 1024 + 0);
    EXPECT_EQ(entry("five12").size, 512);
    // Header at 512 + 512 bytes of data = next header at 1024 after it.
    EXPECT_EQ(entry("five13").offset, 512 + 1024 + 512);
    // 513 bytes take two blocks. The data of five13 starts at 2048 and is padded up to 3072; the
    // header of last sits there and its data follows at 3584.
    EXPECT_EQ(entry("last").offset, 512 + 1024 + 1536 + 512);

    PackMember member;
    ASSERT_TRUE(store.Load("five13", member));
    EXPECT_EQ(member.size, 513);
    // Index 512 is the single byte that spills into the second block, so this fails if only whole
    // blocks are counted.
    EXPECT_EQ(member.data[512], 'y');
    ASSERT_TRUE(store.Load("last", member));
    EXPECT_EQ(member.data[0], 'z');
}

TEST(FilesTar, FirstPackWinsAndTableIsSorted)
{
    PackedFiles store;
    ASSERT_TRUE(Add(store, "one.tar", MakeTar({{"b.txt", "one"}, {"A.txt", "first"}})));
    ASSERT_TRUE(Add(store, "two.tar", MakeTar({{"a.txt", "second"}, {"c.txt", "two"}})));
    PackMember member;
    // Both packs hold this name in different case; the pack added first answers.
    ASSERT_TRUE(store.Load("a.TXT", member));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(member.data), member.size), "first");
    ASSERT_TRUE(store.Load("c.txt", member));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(member.data), member.size), "two");

    // A failed lookup leaves the caller's view as it was.
    EXPECT_FALSE(store.Load("missing.txt", member));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(member.data), member.size), "two");

    // Names come back in lower case, sorted within each pack, with the packs in the order they
    // were added. The a.txt of the second pack is listed as well, although Load would not reach
    // it.
    EXPECT_EQ(store.FindFiles("*.TXT"), (std::vector<std::string>{"a.txt", "b.txt", "a.txt", "c.txt"}));
    EXPECT_EQ(store.FindFiles("?.txt").size(), 4u);
    EXPECT_TRUE(store.FindFiles("*.png").empty());
}

TEST(FilesTar, DuplicateInOnePackFindsTheFirst)
{
    PackedFiles store;
    // Both spellings fold to the same name, so the sorted table has two equal keys. The lookup has
    // to settle on the one that came first in the tar.
    ASSERT_TRUE(Add(store, "dup.tar", MakeTar({{"z", "0"}, {"same", "old"}, {"SAME", "new"}, {"a", "1"}})));
    PackMember member;
    ASSERT_TRUE(store.Load("same", member));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(member.data), member.size), "old");
}

TEST(FilesTar, EmptyOrMissingPackIsNotAdded)
{
    PackedFiles store;
    EXPECT_FALSE(store.AddTar("no-such-pack.tar"));
    // A refused pack must leave no trace: the store still reports no packs, and lookups and
    // searches come back empty.
    EXPECT_FALSE(store.AddTarBytes("empty.tar", nullptr, 0));
    EXPECT_FALSE(store.PacksPresent());
    PackMember member;
    EXPECT_FALSE(store.Load("anything", member));
    EXPECT_TRUE(store.FindFiles("*").empty());
}

// Damaged and hostile packs: each stops the walk (or skips the member) with a
// log line naming the pack, never reads past the bytes, and keeps the members
// read before the damage.
TEST(FilesTar, HostilePacksAreWalkedSafely)
{
    // The false leaves out the closing zero block, so a walk over this pack runs on into whatever
    // is appended. The pack is 1024 bytes long: one header and one block for "ok".
    const std::string good = MakeTar({{"good.txt", "ok"}}, false);
    const std::string longName(100, 'n');
    // members lists what must still be in the table after the walk, in table order.
    struct Case {
        const char* what;
        std::string tar;
        std::vector<std::string> members;
        const char* logged;  // part of the log line; nullptr: no line
    };
    // Sizes are octal text: eleven sevens mean 8589934591 bytes, far more than the pack has. The
    // big.bin case keeps 1200 bytes, of which 688 are data where 2000 are announced. In the
    // padding case 515 bytes are a header plus the complete "abc", so that member is kept. A name
    // of 100 characters fills its field with no terminating zero. "ok/..x" stays because only a
    // whole ".." part leads out of the folder.
    const std::vector<Case> cases = {
        {"truncated header", good + std::string(300, 'h'), {"good.txt"}, "truncated header"},
        {"cut inside the data", good + MakeTar({{"big.bin", std::string(2000, 'b')}}, false).substr(0, 1200),
         {"good.txt"}, "reaches past the end"},
        {"size far past the end", good + MakeTar({{"huge", "x", '0', "77777777777"}}), {"good.txt"},
         "reaches past the end"},
        {"negative size", good + MakeTar({{"neg", "x", '0', "-0000001"}}), {"good.txt"}, "damaged size field"},
        {"garbage size", good + MakeTar({{"junk", "x", '0', "12x4"}}), {"good.txt"}, "damaged size field"},
        {"binary size", good + MakeTar({{"bin", "x", '0', "\x80\x01"}}), {"good.txt"}, "damaged size field"},
        {"no closing block", good, {"good.txt"}, "without the closing zero block"},
        {"last padding missing", MakeTar({{"short", "abc"}}, false).substr(0, 515), {"short"},
         "without the closing zero block"},
        {"100-character name", MakeTar({{longName, "long"}}), {longName}, nullptr},
        {"parent folder", MakeTar({{"../evil.txt", "x"}, {"a/../../b", "y"}, {"ok/..x", "z"}}), {"ok/..x"},
         "leads out of the content folder"},
        {"backslash parent, markup in the name", MakeTar({{"..\\<i>.txt", "x"}}), {}, "..\\&lt;i&gt;.txt"},
        {"garbage name", good + MakeTar({{"z\x01\x1b[2J\xff\xc3(\xd0\x96", "x", '0', "12x4"}}), {"good.txt"},
         "member \"z\\x01\\x1B[2J\\xFF\\xC3(\xd0\x96\" has a damaged size field"},
        {"absolute name", MakeTar({{"/etc/passwd", "x"}}), {}, "leads out of the content folder"},
        {"nameless header before members", good + MakeTar({{"", "lost", '0'}, {"after", "x"}}), {"good.txt"},
         "header without a name"},
        {"tiny file", std::string(10, '\0'), {}, "truncated header"},
        {"only a zero block", std::string(512, '\0'), {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to exist before Add, as the walk writes its log lines while the pack is being added.
        LogCapture log;
        PackedFiles store;
        // Damage does not make the add fail: even a pack with no usable member is accepted.
        ASSERT_TRUE(Add(store, "hostile.tar", c.tar));
        EXPECT_EQ(Names(store), c.members);
        const std::string text = log.Text();
        if (c.logged) {
            // Names are escaped on their way to the log. Markup turns into entities, and control
            // bytes and broken UTF-8 turn into \x codes, while the valid pair \xD0\x96 stays as it
            // is.
            EXPECT_NE(text.find(c.logged), std::string::npos) << text;
            EXPECT_NE(text.find("hostile.tar"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("hostile.tar"), std::string::npos) << text;
        }
        for (const std::string& name : c.members) {
            PackMember member;
            ASSERT_TRUE(store.Load(name, member));
            // The end of each view is measured against the pack's own buffer, which shows that a
            // kept member lies wholly inside it.
            const char* base = store.Packs()[0]->bytes.get();
            EXPECT_LE(reinterpret_cast<const char*>(member.data) + member.size, base + store.Packs()[0]->byteCount);
        }
    }
}
