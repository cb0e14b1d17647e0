// File objects, the small file functions and case-free disk names.
#include "FilesTestUtil.h"

#include "core/DiskIndex.h"
#include "core/File.h"

using namespace filestest;
namespace fs = std::filesystem;

namespace {

// Members of the process-wide store used by these tests; their names are
// kept apart from anything real content would use.
void AddGlobalPack()
{
    // The static's initialiser runs once per process, so every test can call this helper without
    // adding the pack twice; the members then stay in the store for later tests.
    static bool added = [] {
        const std::string tar = MakeTar({
            {"hmfilestest/empty.bin", ""},
            {"hmfilestest/crlf.txt", "ab\r\n\r\ncd"},
            {"hmfilestest/lf.txt", "ab\nc"},
            {"hmfilestest/lead.txt", "\nab"},
            {"hmfilestest/both.txt", "from the pack"},
            {"hmfilestest/anims/packed.png", "p"},
        });
        // The tar string dies with the lambda, so the store gets a heap copy, with the length
        // beside it because the bare buffer carries none.
        return PackedFiles::Instance().AddTarBytes("hmfilestest.tar", Bytes(tar), tar.size());
    }();
    ASSERT_TRUE(added);
}

std::vector<std::string> Lines(File& f, int count)
{
    std::vector<std::string> lines;
    // GetLine gives an empty string both for a blank line and at the end, so the caller names a
    // count instead of looping until an empty line.
    for (int i = 0; i < count; ++i) lines.push_back(f.GetLine());
    return lines;
}

using Lines3 = std::vector<std::string>;

}  // namespace

TEST(FilesFile, PackMemberIsServedFromMemory)
{
    AddGlobalPack();
    // The lookup ignores case and takes either separator, while the name field keeps the spelling
    // that was asked for.
    File f("HMFilesTest\\Both.TXT");
    ASSERT_NE(f.data, nullptr);
    EXPECT_EQ(f.handle, nullptr);
    EXPECT_EQ(f.name, "HMFilesTest\\Both.TXT");
    char buffer[64] = {};
    EXPECT_EQ(f.Read(buffer, 4), 4);
    // The member has 13 characters: 4 are gone, so a request for 100 gets the 9 left. The zeroed
    // buffer supplies the terminator for the string comparison.
    EXPECT_EQ(f.Read(buffer + 4, 100), 9);
    EXPECT_STREQ(buffer, "from the pack");
    EXPECT_EQ(f.Read(buffer, 10), 0);
    EXPECT_EQ(f.Read(buffer, 0), 0);

    File empty("hmfilestest/empty.bin");
    // An empty member still has a non-null data pointer; only its size shows that there is nothing
    // to read.
    ASSERT_NE(empty.data, nullptr);
    EXPECT_EQ(empty.size, 0);
    EXPECT_EQ(empty.Read(buffer, 10), 0);
    EXPECT_EQ(empty.GetLine(), "");

    EXPECT_TRUE(FileExists("hmfilestest/EMPTY.bin"));
    EXPECT_TRUE(FileExists("HMFilesTest\\Anims\\Packed.PNG"));
    EXPECT_FALSE(FileExists("HMFilesTest\\Anims\\Missing.PNG"));
}

TEST(FilesFile, ReadLineFromMemory)
{
    AddGlobalPack();
    File crlf("hmfilestest/crlf.txt");
    // The breaks after "ab" are swallowed as one run, so the blank line between "ab" and "cd" is
    // not reported. The last empty string is the end of the data.
    EXPECT_EQ(Lines(crlf, 3), (Lines3{"ab", "cd", ""}));
    File lf("hmfilestest/lf.txt");
    EXPECT_EQ(Lines(lf, 3), (Lines3{"ab", "c", ""}));
    // A break at the very start does end an empty first line when reading from memory; the disk
    // test below expects otherwise for the same bytes.
    File lead("hmfilestest/lead.txt");
    EXPECT_EQ(Lines(lead, 3), (Lines3{"", "ab", ""}));
}

TEST(FilesFile, ReadLineFromDisk)
{
    // Declared before the File objects, so they are destroyed first and the folder is removed
    // after them.
    ScratchFolder scratch;
    WriteFile("lead.txt", "\nab");
    WriteFile("crlf.txt", "ab\r\n\r\ncd");
    File lead("lead.txt");
    ASSERT_NE(lead.handle, nullptr);
    EXPECT_EQ(lead.data, nullptr);
    // From disk the leading break is skipped and "ab" comes first, unlike the same text read from
    // a pack.
    EXPECT_EQ(Lines(lead, 2), (Lines3{"ab", ""}));
    File crlf("crlf.txt");
    EXPECT_EQ(Lines(crlf, 3), (Lines3{"ab", "cd", ""}));
    File none("missing.txt");
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.GetLine(), "");
}

TEST(FilesFile, WholeFromDiskSkipsThePacks)
{
    AddGlobalPack();
    ScratchFolder scratch;
    WriteFile("hmfilestest/both.txt", "from the disk");
    // With true the disk file is loaded whole, so data is set as for a pack member, and the pack's
    // file of the same name is passed over.
    File f("hmfilestest/both.txt", true);
    ASSERT_NE(f.data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data), f.size), "from the disk");
    // A failed Reopen leaves the object closed; it does not fall back to the file it held before.
    f.Reopen("hmfilestest/missing.txt");
    EXPECT_FALSE(f.IsOpen());

    // Without the flag the pack wins, although the scratch folder holds a file of this name.
    File packed("hmfilestest/both.txt");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed.data), packed.size), "from the pack");
}

TEST(FilesFile, ReadWholeFile)
{
    ScratchFolder scratch;
    WriteFile("empty.txt", "");
    WriteFile("five.txt", "12345");
    int size = -1;
    // An empty file gives null just as a missing one does, so callers cannot tell the two apart
    // here; ReadFileToVector below can, by its return value.
    EXPECT_EQ(ReadWholeFile("empty.txt", &size, 1), nullptr);
    EXPECT_EQ(ReadWholeFile("missing.txt", &size, 1), nullptr);
    auto buffer = ReadWholeFile("FIVE.TXT", &size, 1);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(std::string(buffer.get(), 5), "12345");
    EXPECT_EQ(ReadWholeFile(".", &size, 0), nullptr);  // a folder is no file

    // Starts with two bytes to show that the contents are replaced: 5 bytes follow, not 7, and an
    // empty file clears the vector.
    std::vector<unsigned char> bytes{9, 9};
    EXPECT_TRUE(ReadFileToVector(bytes, "five.txt"));
    EXPECT_EQ(bytes.size(), 5u);
    EXPECT_TRUE(ReadFileToVector(bytes, "empty.txt"));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadFileToVector(bytes, "missing.txt"));
}

TEST(FilesFile, FindFilesListsDiskThenPacks)
{
    AddGlobalPack();
    ScratchFolder scratch;
    WriteFile("hmfilestest/Anims/b.png", "");
    WriteFile("hmfilestest/Anims/A.PNG", "");
    WriteFile("hmfilestest/Anims/c.jpg", "");
    fs::create_directories("hmfilestest/Anims/sub.png");
    // Disk results keep the folder as the pattern spells it and the file name as the disk does,
    // sorted without regard to case. The pack's member follows under its stored name. With no
    // filter given, the folder sub.png matches too.
    EXPECT_EQ(FindFiles("hmfilestest\\anims\\*.png"),
              (std::vector<std::string>{"hmfilestest\\anims\\A.PNG", "hmfilestest\\anims\\b.png",
                                        "hmfilestest\\anims\\sub.png", "hmfilestest/anims/packed.png"}));
    // Attribute filter: folders only, then everything but folders.
    EXPECT_EQ(FindDiskFiles("hmfilestest/Anims/*", FileAttrDirectory, FileAttrDirectory),
              std::vector<std::string>{"hmfilestest/Anims/sub.png"});
    // The second argument selects the attribute bits to test and the third the value they must
    // have; 0 leaves the three files and drops sub.png.
    EXPECT_EQ(FindDiskFiles("hmfilestest/Anims/*.*", FileAttrDirectory, 0).size(), 3u);
    // The question mark stands for exactly one character: A.PNG and b.png match, sub.png does not.
    EXPECT_EQ(FindDiskFiles("hmfilestest/Anims/?.png").size(), 2u);
    EXPECT_TRUE(FindDiskFiles("nowhere/*.png").empty());
    EXPECT_TRUE(FindDiskFiles("hmfilestest/Anims/").empty());
}

TEST(FilesFile, DiskNamesIgnoreCaseAndSeparators)
{
    ScratchFolder scratch;
    WriteFile("Data/Sub/File.TXT", "x");
    EXPECT_TRUE(DiskFileExists("data\\sub\\file.txt"));
    EXPECT_TRUE(DiskFileExists("./DATA//Sub/./file.TXT"));
    EXPECT_TRUE(DiskFileExists("data/other/../sub/file.txt"));  // ".." is taken by name, as Windows does
    EXPECT_FALSE(DiskFileExists("data\\sub"));                          // a folder
    // The result has the disk's own case and forward slashes, whatever the request used.
    EXPECT_EQ(FindDiskPath("data\\SUB\\file.txt"), "Data/Sub/File.TXT");
    File f("DATA\\SUB\\FILE.TXT");
    EXPECT_NE(f.handle, nullptr);

    // Folders whose names differ only in case are each searched.
    WriteFile("Twin/a.txt", "");
    WriteFile("twin/b.txt", "");
    EXPECT_TRUE(DiskFileExists("TWIN/A.txt"));
    EXPECT_TRUE(DiskFileExists("TWIN/B.txt"));

    // Files made after the folder was listed are still found.
    WriteFile("Data/Sub/Later.TXT", "y");
    EXPECT_TRUE(DiskFileExists("data/sub/later.txt"));
    // A name found a moment ago must fail once its file is gone, so an earlier listing alone is
    // not enough for an answer.
    fs::remove("Data/Sub/Later.TXT");
    EXPECT_FALSE(DiskFileExists("data/sub/later.txt"));

    // ".." climbs above the current folder in the case-free form as it does
    // in the exact one, also written with "\\" (a path from a settings file).
    WriteFile("Inner/x.txt", "");
    WriteFile("Outside.TXT", "secret");
    // From here on the relative names start in Inner, one level below the scratch folder.
    ASSERT_TRUE(SetCurrentDir("inner"));
    EXPECT_TRUE(DiskFileExists("X.TXT"));
    EXPECT_TRUE(DiskFileExists("../Outside.TXT"));
    EXPECT_TRUE(DiskFileExists("..\\outside.txt"));
    // Inner has no "sub", but "sub/.." cancels by name, which leaves "../OUTSIDE.txt" to be
    // matched without case.
    EXPECT_EQ(FindDiskPath("sub/../../OUTSIDE.txt"), "../Outside.TXT");
    EXPECT_EQ(FindDiskPath("..\\Data\\Sub\\File.TXT"), "../Data/Sub/File.TXT");
    EXPECT_EQ(FindDiskPath("..\\inner\\..\\DATA\\sub\\file.txt"), "../Data/Sub/File.TXT");
    EXPECT_EQ(FindDiskPath("..\\missing.txt"), "");
    // Taken before the next move, so that the expected folder can be built from its parent.
    const fs::path inner = fs::current_path();
    ASSERT_TRUE(SetCurrentDir("..\\DATA"));
    EXPECT_EQ(fs::current_path(), inner.parent_path() / "Data");
    EXPECT_TRUE(DiskFileExists("sub\\FILE.txt"));
}

TEST(FilesFile, FolderAndCopyFunctions)
{
    ScratchFolder scratch;
    CreateDirectories("User\\Saves/Slot1");
    EXPECT_TRUE(fs::is_directory("User/Saves/Slot1"));
    CreateDirectories("User\\Saves/Slot1");  // already there: nothing happens

    WriteFile("User/Player.xml", "player");
    EXPECT_TRUE(CopyFileNoOverwrite("user\\player.XML", "User/Saves/Player.xml"));
    EXPECT_EQ(ReadText("User/Saves/Player.xml"), "player");
    // The source now differs from the copy, so an overwrite would show up when the copy is read
    // back.
    WriteFile("User/Player.xml", "changed");
    EXPECT_FALSE(CopyFileNoOverwrite("User/Player.xml", "User/Saves/Player.xml"));
    // A target that differs only in case counts as existing; an exact-name check would create a
    // second file beside it on a case-sensitive disk.
    EXPECT_FALSE(CopyFileNoOverwrite("User/Player.xml", "user/saves/PLAYER.xml"));
    EXPECT_EQ(ReadText("User/Saves/Player.xml"), "player");
    EXPECT_FALSE(CopyFileNoOverwrite("User/None.xml", "User/Other.xml"));

    EXPECT_TRUE(DeleteFileByName("USER\\SAVES\\player.xml"));
    EXPECT_FALSE(fs::exists("User/Saves/Player.xml"));
    EXPECT_FALSE(DeleteFileByName("User/Saves/Player.xml"));
    EXPECT_FALSE(DeleteFileByName("User/Saves"));  // folders are not deleted
    EXPECT_TRUE(fs::is_directory("User/Saves"));

    EXPECT_TRUE(SetCurrentDir("user\\saves"));
    // The current path comes back with links resolved, so the expected one is made canonical in
    // case the temporary folder is reached through a link.
    EXPECT_EQ(fs::current_path(), fs::canonical(scratch.path / "User/Saves"));
    EXPECT_FALSE(SetCurrentDir("no-such-folder"));
}

TEST(FilesFile, PacksOfTheFolderAreListedInNameOrder)
{
    ScratchFolder scratch;
    WriteFile("B.TAR", MakeTar({{"same.txt", "from b"}}));
    WriteFile("a.tar", MakeTar({{"same.txt", "from a"}, {"only-a.txt", "a"}}));
    WriteFile("notes.txt", "");
    WriteFile("empty.tar", "");
    const std::vector<std::string> tars = FindDiskFiles("*.tar", 0, 0);
    // Byte order would put "B.TAR" before "a.tar", as 'B' is 66 and 'a' is 97; the order here
    // ignores case. It matters because it decides which pack wins below.
    EXPECT_EQ(tars, (std::vector<std::string>{"a.tar", "B.TAR", "empty.tar"}));

    // The same steps as the process-wide store's first use.
    PackedFiles store;
    for (const std::string& t : tars) store.AddTar(t);
    EXPECT_EQ(store.Packs().size(), 2u);  // the empty file is no pack
    PackMember member;
    // Both packs hold same.txt, and the one added first, a.tar, provides it.
    ASSERT_TRUE(store.Load("SAME.txt", member));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(member.data), member.size), "from a");
}
