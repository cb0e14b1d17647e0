// Zip archives: whole members read into memory, and damaged archives.
#include "FilesTestUtil.h"

#include "core/Zip.h"

#include <stdexcept>
#include <zip.h>

using namespace filestest;
namespace fs = std::filesystem;

namespace {

// Writes small zip archives to a scratch folder, reads their members back through ZipArchive and
// compares the bytes or the error text. MakeZip also returns the finished file as a string, which
// the helpers can damage at chosen header fields. The damaged bytes are written out again before
// the test, because ZipArchive opens by path. ThrownText turns success and failure alike into
// text, so one table can list either as the expected outcome.
struct ZipMember {
    std::string name;
    std::string data;
    int method = Z_DEFLATED;
};

// Method 0 stores the data uncompressed, which is why the level drops to 0 with it. Failures are
// only recorded with EXPECT, so the function runs on to its return.
std::string MakeZip(const fs::path& at, const std::vector<ZipMember>& members)
{
    zipFile zf = zipOpen(at.string().c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zf, nullptr);
    for (const ZipMember& m : members) {
        zip_fileinfo info = {};
        EXPECT_EQ(zipOpenNewFileInZip(zf, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, m.method,
                                      m.method ? Z_DEFAULT_COMPRESSION : 0),
                  ZIP_OK);
        if (!m.data.empty()) zipWriteInFileInZip(zf, m.data.data(), static_cast<unsigned>(m.data.size()));
        zipCloseFileInZip(zf);
    }
    // Closing writes the central directory and the end record; read any earlier, the file would
    // not be a complete archive.
    zipClose(zf, nullptr);
    return ReadText(at);
}

// Zip fields are little-endian: 0x04034b50 is written as the bytes 50 4B 03 04. The four bytes
// from at on must already exist, as the string is not grown.
void Put32(std::string& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// Searching from the back suits the end record, which closes the archive. Without a match the
// result is npos.
size_t FindSignature(const std::string& bytes, uint32_t signature, bool last = false)
{
    std::string sig(4, '\0');
    Put32(sig, 0, signature);
    return last ? bytes.rfind(sig) : bytes.find(sig);
}

// Sets one field of the first member in both its local and central header
// (offsets given from the local header's start; the central header's field
// lies 2 bytes further).
std::string PatchFirstMember(std::string bytes, size_t localField, uint32_t value)
{
    // The size and checksum fields stand in both headers, and a mismatch would be noticed at
    // opening. Offset 22, the uncompressed size, becomes 24 in the central header.
    Put32(bytes, FindSignature(bytes, 0x04034b50) + localField, value);
    Put32(bytes, FindSignature(bytes, 0x02014b50) + localField + 2, value);
    return bytes;
}

// Only std::runtime_error is turned into text; any other exception leaves the function and fails
// the test. On success the count includes the spare bytes.
std::string ThrownText(ZipArchive& zip, const std::string& member, int spare = 0)
{
    std::vector<unsigned char> out;
    try {
        zip.ReadFile(out, member, spare);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "read " + std::to_string(out.size()) + " bytes";
}

}  // namespace

TEST(FilesZip, MembersAreReadWhole)
{
    ScratchFolder scratch;
    const std::string text(5000, 'x');
    MakeZip("Doc.ODT", {{"content.xml", text}, {"empty", ""}, {"Frames/0001.jpg", "jpeg", 0}});

    ZipArchive zip("doc.odt");  // the disk name is case-free too
    // The old content shows that ReadFile replaces the vector instead of appending to it.
    std::vector<unsigned char> out(3, 7);
    zip.ReadFile(out, "CONTENT.XML", 1);
    ASSERT_EQ(out.size(), text.size() + 1);
    EXPECT_EQ(std::string(out.begin(), out.end() - 1), text);
    // The spare byte comes after the data and is zero, so the buffer can be used as terminated
    // text. An empty member with one spare byte gives just that zero.
    EXPECT_EQ(out.back(), 0);

    zip.ReadFile(out, "empty", 1);
    EXPECT_EQ(out, std::vector<unsigned char>{0});
    zip.ReadFile(out, "frames/0001.JPG", 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), "jpeg");

    // A failed read leaves the archive usable.
    EXPECT_EQ(ThrownText(zip, "missing.xml"), "cannot locate file missing.xml");
    EXPECT_EQ(ThrownText(zip, "content.xml"), "read 5000 bytes");
}

TEST(FilesZip, OpeningFailsWithThePath)
{
    ScratchFolder scratch;
    try {
        ZipArchive zip("no/such.zip");
        FAIL() << "constructed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot open file no/such.zip");
    }
    MakeZip("a.zip", {{"a", "1"}});
    ZipArchive zip("a.zip");
    // A failed Open also drops the archive that was open before, so the next read reports that
    // nothing is opened. The same object can then open a file again.
    EXPECT_THROW(zip.Open("b.zip"), std::runtime_error);
    EXPECT_EQ(ThrownText(zip, "a"), "archive is not opened");
    zip.Open("a.zip");
    EXPECT_EQ(ThrownText(zip, "a"), "read 1 bytes");
}

// Damaged and hostile archives: each gives the matching error, never a crash,
// a hang or memory for sizes that the data does not have.
TEST(FilesZip, HostileArchivesThrowCleanly)
{
    ScratchFolder scratch;
    const std::string payload(3000, 'p');
    const std::string good = MakeZip("good.zip", {{"member.txt", payload}, {"other.txt", "o"}});
    const std::string stored = MakeZip("stored.zip", {{"member.txt", payload, 0}});
    const size_t eocd = FindSignature(good, 0x06054b50, true);
    ASSERT_NE(eocd, std::string::npos);

    std::string manyEntries = good;
    // Bytes 8 to 11 of the end record hold two 16-bit entry counts. Both now claim 65535 for an
    // archive of two members, and the search for a missing name still has to end.
    manyEntries[eocd + 8] = manyEntries[eocd + 10] = '\xFF';
    manyEntries[eocd + 9] = manyEntries[eocd + 11] = '\xFF';

    struct Case {
        const char* what;
        std::string bytes;
        const char* member;
        std::string expected;  // what ReadFile gives (or "open: " + the open error)
        bool othersReadable = false;
    };
    // The member's real data is 3000 bytes, while the patched sizes claim up to nearly 4 GiB. A
    // checksum that is wrong in both headers shows only at closing, once all data has been read.
    // If just the central one is changed, the two headers disagree and the member does not open.
    const std::vector<Case> cases = {
        {"empty file", "", "member.txt", "open: cannot open file hostile.zip"},
        {"garbage", std::string(4096, 'g'), "member.txt", "open: cannot open file hostile.zip"},
        {"cut in half", good.substr(0, good.size() / 2), "member.txt", "open: cannot open file hostile.zip"},
        {"entry count too large", manyEntries, "missing.txt", "cannot locate file missing.txt"},
        {"uncompressed size too large", PatchFirstMember(good, 22, 0xFFFFFFF0u), "member.txt",
         "cannot read file member.txt", true},
        {"stored size past the end", PatchFirstMember(stored, 18, 0x7FFFFFF0u), "member.txt",
         "cannot read file member.txt"},
        {"checksum wrong", PatchFirstMember(good, 14, 0x12345678u), "member.txt", "cannot close file member.txt", true},
        {"central checksum only", [&] {
             std::string b = good;
             Put32(b, FindSignature(b, 0x02014b50) + 16, 1);
             return b;
         }(), "member.txt", "cannot open file member.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("hostile.zip", c.bytes);
        std::string result;
        try {
            ZipArchive zip("hostile.zip");
            // Errors from ReadFile come back as text here. Only a failing constructor reaches the
            // catch below, which marks its text with "open: ".
            result = ThrownText(zip, c.member);
            // After a failed read of a member the archive still serves the others.
            if (c.othersReadable) {
                EXPECT_EQ(ThrownText(zip, "other.txt"), "read 1 bytes");
            }
        } catch (const std::runtime_error& e) {
            result = std::string("open: ") + e.what();
        }
        EXPECT_EQ(result, c.expected);
    }
}

TEST(FilesZip, MemberNamesNeverReachTheDisk)
{
    ScratchFolder scratch;
    fs::create_directories("inner");
    // The archive lies in a subfolder, so "../escape.txt" taken as a path from there would land in
    // the scratch folder, where the check below looks for it.
    MakeZip("inner/names.zip", {{"../escape.txt", "up"}, {"/abs.txt", "abs"}, {"", "nameless"}});
    ZipArchive zip("inner/names.zip");
    EXPECT_EQ(ThrownText(zip, "../ESCAPE.txt"), "read 2 bytes");
    EXPECT_EQ(ThrownText(zip, "/abs.txt"), "read 3 bytes");
    // Names are matched whole apart from case; the last part of a path alone does not find the
    // member.
    EXPECT_EQ(ThrownText(zip, "escape.txt"), "cannot locate file escape.txt");
    EXPECT_FALSE(fs::exists("escape.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    ThrownText(zip, "");  // either outcome; no crash
}
