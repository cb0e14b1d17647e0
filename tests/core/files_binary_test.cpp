// Length-prefixed strings in binary buffers.
#include "FilesTestUtil.h"

#include "core/BinaryStream.h"

using namespace filestest;

TEST(FilesBinary, WrittenStringsReadBack)
{
    BinaryWriter writer;
    writer.WriteString("first");
    writer.WriteString("");
    writer.WriteString(std::string("cut\0off", 7));
    const std::vector<unsigned char>& bytes = writer.Bytes();
    // Each string is a 4-byte length, low byte first, then its bytes with no terminator: 4+5, 4+0
    // and 4+7 make 24.
    ASSERT_EQ(bytes.size(), 4 + 5 + 4 + 0 + 4 + 7u);
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(bytes[1], 0);

    BinaryReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.ReadString(), "first");
    EXPECT_EQ(reader.ReadString(), "");
    EXPECT_EQ(reader.ReadString(), "cut");  // ends at the first NUL, skips all 7 bytes
    EXPECT_EQ(reader.Position(), bytes.size());
    EXPECT_FALSE(reader.Failed());
}

TEST(FilesBinary, LengthsPastTheEndAreRefused)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // The huge length is 4294967295; added to position 4 in 32 bits it would wrap to 3 and seem to
    // fit in the 5 bytes.
    const std::vector<Case> cases = {
        {"length cut off", {3, 0}},
        {"one byte short", {4, 0, 0, 0, 'a', 'b', 'c'}},
        {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
        {"no bytes", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened afresh for each case, so the message looked for below comes from this case.
        LogCapture log;
        BinaryReader reader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(reader.ReadString(), "");
        EXPECT_TRUE(reader.Failed());
        // A refused read moves the position to the end, and the next read gives an empty string
        // again.
        EXPECT_EQ(reader.Position(), c.bytes.size());
        EXPECT_EQ(reader.ReadString(), "");
        EXPECT_NE(log.Text().find("Binary data"), std::string::npos);
    }
}
