// A broken file stops the game's start: the first is told once, with its
// file, line and reason, and every later error and box of the start only
// reaches the log. Outside the start, errors are reported the usual way, the
// XML ones with their line and reason.
#include "FilesTestUtil.h"
#include "script_report_capture.h"

#include "core/LuaBridge.h"
#include "core/StartFailure.h"
#include "core/Xml.h"

#include <gtest/gtest.h>

using namespace filestest;

namespace {

struct StartFailure : ::testing::Test {
    void SetUp() override { Core::OpenLuaState(); }
    void TearDown() override
    {
        Core::ResetStart();
        Core::CloseLuaState();
    }
};

TEST_F(StartFailure, TheFirstBrokenFileIsToldOnceAndEverythingAfterItOnlyLogged)
{
    ScratchFolder scratch;
    WriteFile("broken.lua", "x = 1\n\nend\n");
    WriteFile("layer.xml", "<Layers>\n  <Layer name=\"A\">\n</Layers>\n");
    ScriptReportCapture reports;
    LogCapture log;

    Core::BeginStart();
    RunLuaFile("broken.lua");
    ASSERT_EQ(reports.size(), 1u) << reports.all();
    EXPECT_EQ(reports[0].caption, "The game cannot start");
    EXPECT_NE(reports[0].text.find("broken.lua, line 3: "), std::string::npos)
        << reports[0].text;
    EXPECT_TRUE(Core::StartFailed());

    // What fails after it, and any other box of the start, reaches the log.
    Xml::TiXmlDocument doc;
    EXPECT_FALSE(doc.LoadFile("layer.xml"));
    RunLuaFile("missing.lua");
    ShowError("Resource not found. id=Cell", "Resource not found. id=Cell");
    EXPECT_EQ(reports.size(), 1u) << reports.all();
    for (const char* line : {"LUA: Compile error", "layer.xml: Error while parsing XML-file (line ", "missing.lua",
                             "Resource not found. id=Cell"})
        EXPECT_NE(log.Text().find(line), std::string::npos) << line;
    Core::EndStart();
    EXPECT_TRUE(Core::StartFailed()) << "for the rest of the run";
    // The boxes come back (to the capture, while it lives).
    Core::ResetStart();
    ShowError("After", "the start");
    EXPECT_EQ(reports.size(), 2u) << reports.all();
}

TEST_F(StartFailure, OutsideTheStartErrorsAreReportedAsBefore)
{
    ScratchFolder scratch;
    WriteFile("broken.lua", "end\n");
    WriteFile("layer.xml", "<Layers>\n  <Layer name=\"A\">\n</Layers>\n");
    ScriptReportCapture reports;
    Core::BeginStart();
    Core::EndStart();

    RunLuaFile("broken.lua");
    Xml::TiXmlDocument doc;
    EXPECT_FALSE(doc.LoadFile("layer.xml"));
    ASSERT_EQ(reports.size(), 2u) << reports.all();
    EXPECT_EQ(reports[0].caption, "LUA: Compile error");
    EXPECT_EQ(reports[1].caption, "XML");
    EXPECT_EQ(reports[1].text.rfind("layer.xml: Error while parsing XML-file (line ", 0), 0u) << reports[1].text;
    EXPECT_FALSE(Core::StartFailed());
}

TEST(StartFailureText, ScriptErrorsSplitIntoFileLineAndReason)
{
    struct Case {
        const char* text;
        bool split;
        const char* file;
        int line;
        const char* reason;
    } const cases[] = {
        {"hub/shop.lua:3: '<eof>' expected near 'end'", true, "hub/shop.lua", 3, "'<eof>' expected near 'end'"},
        {"[string \"hub/shop.lua\"]:12: oops", true, "hub/shop.lua", 12, "oops"},
        {"start.lua:131: attempt to call global 'OpenHub' (a nil value)", true, "start.lua", 131,
         "attempt to call global 'OpenHub' (a nil value)"},
        {"cannot open x.lua: No such file or directory", false, "", 0, ""},
        {"a:b:12345678901: far too many digits", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string file, reason;
        int line = 0;
        ASSERT_EQ(Core::SplitScriptError(c.text, file, line, reason), c.split);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(reason, c.reason);
    }
}

} // namespace
