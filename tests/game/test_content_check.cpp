// The content check on the shipped content folder (ContentCheck.h says what
// it follows), and the check itself on copies with a fault put in.
#include "ContentCheck.h"
#include "program/MyApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

contentcheck::Setup GameSetup(const fs::path& content)
{
    contentcheck::Setup setup;
    setup.content = content;
    setup.gameSources = fs::path(HM_SOURCE_DIR) / "src";
    // The program's order: the splashes, the script the splashes run, the
    // preload script, then the game's scripts.
    setup.programLayers = {"Splashes.xml"};
    setup.scripts = {"gui.lua", "Preload_Start.lua"};
    for (const std::string& script : MyApplication::GameScripts(false))
        setup.scripts.push_back(script);
    setup.allowList = fs::path(HM_TEST_DATA) / "content_check" / "allowed.txt";
    return setup;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the shipped content folder, removed at the end.
class ContentCheckOnACopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hm_content_check_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        copy = fs::path(made) / "content";
        fs::copy(fs::path(HM_SOURCE_DIR) / "content", copy, fs::copy_options::recursive);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(copy.parent_path(), ec);
    }
    // Replaces the one line of `file` that holds `holds` by `by`.
    void Edit(const std::string& file, const std::string& holds, const std::string& by)
    {
        std::istringstream in(ReadText(copy / file));
        std::string out;
        int found = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.find(holds) != std::string::npos) {
                ++found;
                line = by;
            }
            out += line + "\n";
        }
        ASSERT_EQ(found, 1) << file << ": " << holds;
        std::ofstream(copy / file, std::ios::binary | std::ios::trunc) << out;
    }
    fs::path copy;
};

} // namespace

TEST(ContentCheck, TheShippedContentDeclaresEverythingItsScreensName)
{
    const std::vector<std::string> problems = contentcheck::Check(GameSetup(fs::path(HM_SOURCE_DIR) / "content"));
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// Each fault put into a copy is named, with the file that uses the name.
TEST_F(ContentCheckOnACopy, AFaultPutInIsNamed)
{
    struct Case
    {
        const char* what;
        const char* file;
        const char* line;      // the line that holds this is replaced
        const char* by;
        const char* named;     // a problem line holds this and `where`
        const char* where;
    } cases[] = {
        // The hub's money counter asks for its glint by name in the code.
        {"a texture line removed", "hub/resources.xml", "id=\"MoneySpace\"", "", "\"MoneySpace\"",
         "MoneyCounter.cpp"},
        // A layer names a picture that no file loaded before it declares.
        {"a layer's picture declared nowhere", "hub/shop_layer.xml", "<group>Controls</group>",
         "<group>Controls</group><Shop name=\"x\"><texture id=\"NoSuchPicture\"/></Shop>", "\"NoSuchPicture\"",
         "hub/shop_layer.xml"},
        // A resource file that the start script loads is gone.
        {"a loaded file missing", "start.lua", "LoadResource(\"controls/resources.xml\")",
         "LoadResource(\"controls/gone.xml\")", "controls/gone.xml", "start.lua"},
        // The text table reports a second text of one name.
        {"a text declared twice", "ispy/texts.xml", ">ISpyOneItem<",
         "<Row><Cell><Data ss:Type=\"String\">PAUSED</Data></Cell><Cell><Data ss:Type=\"String\">font=arial"
         "</Data></Cell><Cell><Data ss:Type=\"String\">P</Data></Cell></Row>",
         "text PAUSED", "ispy/texts.xml"},
        // A declared picture's file is gone.
        {"a declared file missing", "hub/resources.xml", "id=\"MoneySpace\"",
         "<texture id=\"MoneySpace\" path=\"textures/hub/gone.png\"/>", "textures/hub/gone.png",
         "hub/resources.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(copy);
        fs::copy(fs::path(HM_SOURCE_DIR) / "content", copy, fs::copy_options::recursive);
        Edit(c.file, c.line, c.by);
        const std::vector<std::string> problems = contentcheck::Check(GameSetup(copy));
        bool named = false;
        for (const std::string& line : problems)
            named = named || (line.find(c.named) != std::string::npos && line.find(c.where) != std::string::npos);
        EXPECT_TRUE(named) << Joined(problems);
    }
}

// The hub's pictures loaded only by a screen opened later (as the options
// layer once did) are not there when the hub is built at start-up.
TEST_F(ContentCheckOnACopy, ANameLoadedOnlyByALaterScreenIsNamed)
{
    Edit("start.lua", "LoadResource(\"hub/resources.xml\")", "");
    Edit("hub/options.lua", "-- The hub's options layer", "LoadResource(\"hub/resources.xml\")");
    const std::vector<std::string> problems = contentcheck::Check(GameSetup(copy));
    const std::string text = Joined(problems);
    EXPECT_NE(text.find("\"MoneySpace\" named by src/controls/MoneyCounter.cpp"), std::string::npos) << text;
    EXPECT_NE(text.find("hub/resources.xml"), std::string::npos) << text;
}
