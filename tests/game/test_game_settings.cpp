// Start-up before the application: the settings file, the working copy of
// the player file, the command line and the OpenGL check.
#include "program/GameSettings.h"

#include "GameTestSupport.h"

#include "../core/FilesTestUtil.h"
#include "platform/GlWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A complete root element from which the tests start. The optional clearLog, saveGfxFileInfo and
// moreButton are left out, so their defaults can be checked. Being a map, it is written out in
// name order, whatever the order here.
const std::map<std::string, std::string> kAllAttributes = {
    {"path", "data"},          {"locale", "German"},           {"textSpeed", "1.5"},
    {"codepage", "1251"},      {"ignoreSpaces", "true"},       {"numOfSplashes", "2"},
    {"useCompressedData", "1"}, {"forceNativeResolution", "1"}, {"loadStream", "true"},
    {"premium", "false"},      {"SitePath", "https://example.org/"}, {"GoToSite", "true"}};

// The root's name is arbitrary, so a reader that insisted on a certain name would fail. The child
// repeats premium with the opposite value to catch a reader that looks below the root. Values are
// inserted without escaping and must not contain quotes, "&" or "<".
std::string SettingsText(const std::map<std::string, std::string>& attributes)
{
    std::string text = "<?xml version=\"1.0\"?>\n<!-- settings -->\n<Anything";
    for (const auto& [name, value] : attributes)
        text += " " + name + "=\"" + value + "\"";
    return text + "><child premium=\"true\"/></Anything>";
}

// Changes replace an attribute of the complete set or add one: premium is replaced, clearLog is
// added. A caller without notes gets a local list that is thrown away. A refused text fails the
// test but still returns the settings, so the caller's checks go on.
GameSettings Parse(const std::map<std::string, std::string>& changes, StartupNotes* notes = nullptr)
{
    std::map<std::string, std::string> attributes = kAllAttributes;
    for (const auto& [name, value] : changes)
        attributes[name] = value;
    GameSettings settings;
    StartupNotes local;
    std::string error;
    EXPECT_TRUE(ParseGameSettings(SettingsText(attributes), settings, notes ? *notes : local, error)) << error;
    return settings;
}

TEST(GameSettingsFile, ReadsEveryAttributeOfTheRoot)
{
    StartupNotes notes;
    const GameSettings s = Parse({}, &notes);
    EXPECT_EQ(s.path, "data");
    EXPECT_EQ(s.locale, "German");
    EXPECT_FLOAT_EQ(s.textSpeed, 1.5f);
    EXPECT_EQ(s.codepage, 1251);
    EXPECT_TRUE(s.ignoreSpaces);
    EXPECT_EQ(s.numOfSplashes, 2);
    EXPECT_TRUE(s.useCompressedData);
    EXPECT_TRUE(s.forceNativeResolution);
    EXPECT_TRUE(s.loadStream);
    EXPECT_FALSE(s.premium);   // the child element's value is not read
    EXPECT_EQ(s.sitePath, "https://example.org/");
    EXPECT_TRUE(s.goToSite);
    // The optional ones keep their defaults, unnoted.
    EXPECT_TRUE(s.clearLog);
    EXPECT_TRUE(s.saveGfxFileInfo);
    EXPECT_TRUE(s.moreButton);
    EXPECT_TRUE(notes.Empty());
}

TEST(GameSettingsFile, BooleansAndNumbersFollowTheirOwnRules)
{
    // Each row changes one attribute and tests one field. The rules differ by attribute: "1" is
    // true for premium and clearLog but false for moreButton and GoToSite. Numbers are read up to
    // the first character that does not fit, so "2.25x" gives 2.25 and "fast" gives 0.
    struct Case
    {
        const char* attribute;
        const char* value;
        std::function<bool(const GameSettings&)> holds;
    } cases[] = {
        {"premium", "1", [](const GameSettings& s) { return s.premium; }},
        {"premium", "True", [](const GameSettings& s) { return !s.premium; }},
        {"premium", "yes", [](const GameSettings& s) { return !s.premium; }},
        {"moreButton", "1", [](const GameSettings& s) { return !s.moreButton; }},
        {"moreButton", "true", [](const GameSettings& s) { return s.moreButton; }},
        {"moreButton", "", [](const GameSettings& s) { return !s.moreButton; }},
        {"GoToSite", "1", [](const GameSettings& s) { return !s.goToSite; }},
        {"clearLog", "false", [](const GameSettings& s) { return !s.clearLog; }},
        {"clearLog", "1", [](const GameSettings& s) { return s.clearLog; }},
        {"saveGfxFileInfo", "0", [](const GameSettings& s) { return !s.saveGfxFileInfo; }},
        {"loadStream", "", [](const GameSettings& s) { return !s.loadStream; }},
        {"textSpeed", "fast", [](const GameSettings& s) { return s.textSpeed == 0.0f; }},
        {"textSpeed", "2.25x", [](const GameSettings& s) { return s.textSpeed == 2.25f; }},
        {"codepage", "x", [](const GameSettings& s) { return s.codepage == 0; }},
        {"numOfSplashes", "3", [](const GameSettings& s) { return s.numOfSplashes == 3; }},
    };
    for (const Case& c : cases) {
        // Names the row as it would stand in the file, since the predicates are lambdas and a
        // failure would not show which one it was.
        SCOPED_TRACE(std::string(c.attribute) + "=\"" + c.value + "\"");
        EXPECT_TRUE(c.holds(Parse({{c.attribute, c.value}})));
    }
}

TEST(GameSettingsFile, MissingRequiredAttributesReadAsEmptyAndAreNoted)
{
    std::map<std::string, std::string> attributes = kAllAttributes;
    attributes.erase("locale");
    attributes.erase("premium");
    attributes.erase("SitePath");
    GameSettings settings;
    // Filled beforehand to show that a missing required attribute overwrites the field with an
    // empty text and does not leave the old value.
    settings.locale = "before";
    StartupNotes notes;
    std::string error;
    ASSERT_TRUE(ParseGameSettings(SettingsText(attributes), settings, notes, error));
    EXPECT_EQ(settings.locale, "");
    EXPECT_FALSE(settings.premium);
    EXPECT_EQ(settings.sitePath, "");
    const std::vector<std::string> texts = notes.Texts();
    // One note for each attribute removed above, in a fixed order that the indices below rely on.
    // The optional attributes are absent as well and must not add to the count.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("ERROR: Settings.xml: the attribute \"locale\" is missing"), std::string::npos);
    EXPECT_NE(texts[1].find("\"premium\""), std::string::npos);
    EXPECT_NE(texts[2].find("\"SitePath\""), std::string::npos);

    // Written to the log once it is open.
    filestest::LogCapture log;
    // The notes are collected while no log is open and handed over here. Writing empties the list,
    // so a second call would not repeat them.
    notes.WriteToLog();
    EXPECT_NE(log.Text().find("the attribute \"locale\" is missing"), std::string::npos);
    EXPECT_TRUE(notes.Empty());
}

TEST(GameSettingsFile, TextThatIsNoSettingsFileIsRefused)
{
    // 200 elements opened and none closed: the text is wrong in two ways, and the check on the
    // message further down requires the depth to be the reason given.
    std::string nested;
    for (int i = 0; i < 200; ++i)
        nested += "<a>";
    // Nothing at all, blanks, no root element, a tag cut short and an element closed in the wrong
    // order; each has to be refused with a reason.
    const char* cases[] = {"", "   ", "<!-- only a comment -->", "<Settings path=\".\"", "<a><b></a>"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        GameSettings settings;
        StartupNotes notes;
        std::string error;
        EXPECT_FALSE(ParseGameSettings(text, settings, notes, error));
        EXPECT_FALSE(error.empty());
    }
    GameSettings settings;
    StartupNotes notes;
    std::string error;
    EXPECT_FALSE(ParseGameSettings(nested, settings, notes, error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    // The value alone has 2097152 characters. The element is otherwise well formed, so the size is
    // the only ground for refusing it.
    EXPECT_FALSE(ParseGameSettings("<S path=\"" + std::string(2 * 1024 * 1024, 'x') + "\"/>", settings, notes,
                                   error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

TEST(GameSettingsFile, TheFileComesFromDiskAndMustHoldSomething)
{
    filestest::ScratchFolder folder;
    GameSettings settings;
    StartupNotes notes;
    std::string error;
    EXPECT_FALSE(ReadGameSettingsFile("Settings.xml", settings, notes, error));
    EXPECT_EQ(error, "it is missing");

    filestest::WriteFile("Settings.xml", "");
    EXPECT_FALSE(ReadGameSettingsFile("Settings.xml", settings, notes, error));
    EXPECT_NE(error.find("empty"), std::string::npos);

    // The empty file has to go first, because a directory cannot be created under a name that is
    // taken.
    fs::remove("Settings.xml");
    fs::create_directory("Settings.xml");
    EXPECT_FALSE(ReadGameSettingsFile("Settings.xml", settings, notes, error));
    EXPECT_EQ(error, "it is not a file");
    fs::remove("Settings.xml");

    // Written in another letter case than the name asked for. The folder above was removed, so on
    // a case-sensitive file system this is the only entry that can match.
    filestest::WriteFile("settings.XML", SettingsText(kAllAttributes));
    EXPECT_TRUE(ReadGameSettingsFile("Settings.xml", settings, notes, error)) << error;
    EXPECT_EQ(settings.locale, "German");
}

// ---- the working copy of the player file ------------------------------------------

class WorkingCopy : public ::testing::Test
{
protected:
    // The smallest player file that the tests need. The player's name tells which file ended up in
    // place when two have the same version.
    std::string Profile(int version, const std::string& player) const
    {
        return "<root><GameInfo version=\"" + std::to_string(version) + "\"/><Players><Player name=\"" + player +
               "\"/></Players></root>";
    }
    // The default has version 5, and the user folder starts without a working copy. Tests that
    // need one write it before calling Prepare.
    void SetUp() override
    {
        filestest::WriteFile("GameInfo.xml", Profile(5, "Template"));
        fs::create_directories("user");
    }
    std::string User(const std::string& name) const { return filestest::ReadText("user/" + name); }
    // Reads the default's version and passes it on to the step that compares it with the working
    // copy. Both steps write into the same notes, so a count of notes covers the two.
    void Prepare() { PrepareWorkingCopy("GameInfo.xml", ReadPlayerFileVersion("GameInfo.xml", notes), "user/", notes); }

    filestest::ScratchFolder folder;
    StartupNotes notes;
};

TEST_F(WorkingCopy, FirstStartCopiesTheDefault)
{
    Prepare();
    EXPECT_EQ(User("GameInfo.xml"), Profile(5, "Template"));
    EXPECT_TRUE(notes.Empty());
}

TEST_F(WorkingCopy, SameVersionStaysAsItIs)
{
    // Same version but another player, so the test would notice if the default were copied over
    // it.
    filestest::WriteFile("user/GameInfo.xml", Profile(5, "Mine"));
    Prepare();
    EXPECT_EQ(User("GameInfo.xml"), Profile(5, "Mine"));
    EXPECT_TRUE(notes.Empty());
}

TEST_F(WorkingCopy, AnotherVersionIsKeptBesideBeforeTheDefaultReplacesIt)
{
    // The old version goes into the name of the kept file: a working copy of version 4 beside a
    // default of version 5 is kept as GameInfo.xml.v4.bak.
    struct Case
    {
        std::string working;
        const char* kept;
    } cases[] = {
        {Profile(4, "Older"), "GameInfo.xml.v4.bak"},
        {"<root><GameInfo/><Players/></root>", "GameInfo.xml.v0.bak"},   // no version counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        filestest::WriteFile("user/GameInfo.xml", c.working);
        Prepare();
        EXPECT_EQ(User("GameInfo.xml"), Profile(5, "Template"));
        EXPECT_EQ(User(c.kept), c.working);
        ASSERT_EQ(notes.Texts().size(), 1u);
        EXPECT_NE(notes.Texts()[0].find(c.kept), std::string::npos) << notes.Texts()[0];
        // The next round expects exactly one note, so those of this round must not carry over.
        notes = StartupNotes();
    }
}

TEST_F(WorkingCopy, DamagedOneIsSetAsideAndAGoodBackupOfTheVersionTakesItsPlace)
{
    struct Case
    {
        const char* what;
        std::string backup;   // "" for none
        std::string result;
        const char* told;     // how the box says the game goes on
    } cases[] = {
        {"backup of the version", Profile(5, "Saved"), Profile(5, "Saved"), "last good copy"},
        {"backup of another version", Profile(3, "Old"), Profile(5, "Template"), "from the beginning"},
        {"damaged backup", "<root>", Profile(5, "Template"), "from the beginning"},
        {"no backup", "", Profile(5, "Template"), "from the beginning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A damaged copy left by the previous round would take the name GameInfo.xml.damaged, and
        // this round's copy would be kept under a numbered one. The backup has to go as well, for
        // the row that has none.
        fs::remove_all("user");
        fs::create_directories("user");
        // Cut off inside the list of players. The version in it equals the default's, so the
        // damage and not the version must decide what happens.
        filestest::WriteFile("user/GameInfo.xml", "<root><GameInfo version=\"5\"><Players>");
        // The row without a backup writes no file at all, which is a different case from a backup
        // that exists and is empty.
        if (!c.backup.empty())
            filestest::WriteFile("user/GameInfo.xml.bak", c.backup);
        Prepare();
        EXPECT_EQ(User("GameInfo.xml"), c.result);
        EXPECT_EQ(User("GameInfo.xml.damaged"), "<root><GameInfo version=\"5\"><Players>");
        EXPECT_FALSE(notes.Empty());
        // The player is told where the damaged file is kept.
        EXPECT_NE(notes.BoxText().find("user/GameInfo.xml.damaged"), std::string::npos) << notes.BoxText();
        EXPECT_NE(notes.BoxText().find(c.told), std::string::npos) << notes.BoxText();
        notes = StartupNotes();
    }
}

// Damaged again and again (a folder in its place among them), each copy is
// kept under a name of its own and the first is never replaced.
TEST_F(WorkingCopy, EveryDamagedCopyIsKeptUnderANameOfItsOwn)
{
    // Three rounds with different damage: a text cut short, a folder and an empty file. They are
    // kept as .damaged, .damaged.2 and .damaged.3. The player's name in the first shows that it
    // was not overwritten.
    const std::string first = "<root><GameInfo version=\"5\"><Players><Player name=\"Ann\">";
    filestest::WriteFile("user/GameInfo.xml", first);
    Prepare();
    fs::remove("user/GameInfo.xml");
    fs::create_directory("user/GameInfo.xml");
    Prepare();
    filestest::WriteFile("user/GameInfo.xml", "");
    Prepare();
    EXPECT_EQ(User("GameInfo.xml.damaged"), first);
    EXPECT_TRUE(fs::is_directory("user/GameInfo.xml.damaged.2"));
    // Checked apart from the content, because a copy that should be empty is only proved kept if
    // the file itself is there.
    EXPECT_TRUE(fs::exists("user/GameInfo.xml.damaged.3"));
    EXPECT_EQ(User("GameInfo.xml.damaged.3"), "");
    // The notes are not reset between the rounds, so the box text has to name the latest copy even
    // with the earlier ones noted.
    EXPECT_NE(notes.BoxText().find("user/GameInfo.xml.damaged.3"), std::string::npos) << notes.BoxText();
    EXPECT_EQ(User("GameInfo.xml"), Profile(5, "Template"));
}

// What writes cut short left (new files that never took their names) goes
// at the next start; everything else stays.
TEST(InterruptedWrites, TheirNewFilesAreRemovedAndNothingElse)
{
    filestest::ScratchFolder folder;
    // Leftovers end in .tmp or .new and lie at several depths, so the search has to go down into
    // subfolders.
    for (const char* name : {"user/GameInfo.xml.tmp", "user/GameInfo.xml.bak.new", "user/ScreenShots/Ann/0.jpg.tmp",
                             "user/Log/0/Match3Stat.ods.new"})
        filestest::WriteFile(name, "cut");
    // Neighbours of the leftovers, some differing only by the missing last suffix. The .bak and
    // .damaged files matter most here, as they may be the only remains of a player's progress.
    for (const char* name : {"user/GameInfo.xml", "user/GameInfo.xml.bak", "user/GameInfo.xml.damaged",
                             "user/ScreenShots/Ann/0.jpg", "user/log.htm", "user/Hollowmere.lock"})
        filestest::WriteFile(name, "kept");
    StartupNotes notes;
    RemoveInterruptedWrites("user/", notes);
    for (const char* name : {"user/GameInfo.xml.tmp", "user/GameInfo.xml.bak.new", "user/ScreenShots/Ann/0.jpg.tmp",
                             "user/Log/0/Match3Stat.ods.new"})
        EXPECT_FALSE(fs::exists(name)) << name;
    for (const char* name : {"user/GameInfo.xml", "user/GameInfo.xml.bak", "user/GameInfo.xml.damaged",
                             "user/ScreenShots/Ann/0.jpg", "user/log.htm", "user/Hollowmere.lock"})
        EXPECT_EQ(filestest::ReadText(name), "kept") << name;
    // One note for each file removed; the six that stay add none.
    EXPECT_EQ(notes.Texts().size(), 4u);
}

TEST_F(WorkingCopy, DefaultWithoutVersionCountsAsZeroAndIsNoted)
{
    filestest::WriteFile("GameInfo.xml", "<root><Players/></root>");
    // A file without a version and a file that does not exist both count as 0, and each adds a
    // note, hence the two expected below.
    EXPECT_EQ(ReadPlayerFileVersion("GameInfo.xml", notes), 0);
    EXPECT_EQ(ReadPlayerFileVersion("Missing.xml", notes), 0);
    EXPECT_EQ(notes.Texts().size(), 2u);
}

// ---- command line and OpenGL --------------------------------------------------------

TEST(GameCommandLine, ScreensaverModeNeedsTheExactWordFirst)
{
    // The program's name stands first and only the argument after it decides. The word is
    // therefore found in front of "extra" but not behind it, and case and length must match
    // exactly.
    struct Case
    {
        std::vector<const char*> arguments;
        bool screensaver;
    } cases[] = {
        {{"game"}, false},
        {{"game", "/screensaver"}, true},
        {{"game", "-screensaver"}, true},
        {{"game", "/screensaver", "extra", "words"}, true},
        {{"game", "/Screensaver"}, false},
        {{"game", "-SCREENSAVER"}, false},
        {{"game", "/screensaver2"}, false},
        {{"game", "extra", "/screensaver"}, false},
        {{"game", ""}, false},
    };
    for (const Case& c : cases) {
        // The row with the program's name alone has no second argument to show.
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : "(none)");
        EXPECT_EQ(IsScreensaverCommandLine(int(c.arguments.size()), c.arguments.data()), c.screensaver);
    }
    // With a count of zero the array must not be touched, as the pointer is null.
    EXPECT_FALSE(IsScreensaverCommandLine(0, nullptr));
}

TEST(GameOpenGLCheck, NeedsVersionThreePointThree)
{
    // The rows lie on both sides of the limit: 3.3 passes and 3.2 does not. In the last row made
    // is false, which stands for a context that could not be created.
    struct Case
    {
        bool made;
        int major, minor;
        bool passes;
    } cases[] = {{true, 4, 5, true}, {true, 3, 3, true}, {true, 3, 2, false}, {true, 2, 1, false},
                 {false, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        filestest::LogCapture log;
        // Takes the place of creating a real context, so the check runs without a display. The
        // error text is set in all rows, also where made is true, and must not make those fail.
        const bool passes = CheckOpenGLVersion([&](Platform::AdapterInfo& info, std::string& error) {
            info.major = c.major;
            info.minor = c.minor;
            info.version = std::to_string(c.major) + "." + std::to_string(c.minor) + " Mesa";
            error = "no context";
            return c.made;
        });
        EXPECT_EQ(passes, c.passes);
        const std::string text = log.Text();
        // The version found and the version required are logged only on failure: 3.2 gives both
        // lines and 4.5 neither. The capture is new for each row, so lines of an earlier one
        // cannot be found here.
        EXPECT_EQ(text.find("OpenGL Version:") != std::string::npos, !c.passes) << text;
        EXPECT_EQ(text.find("Required OpenGL 3.3 or later") != std::string::npos, !c.passes);
    }
}

} // namespace
