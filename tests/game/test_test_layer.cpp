// The developer test screen: its keys in developer mode, the objects and
// tutorial windows it steps through, and what it does without its files or
// without the pieces other parts of the game provide. The appear objects,
// dialogues and tutorial windows are recording stand-ins.
#include "GameTestSupport.h"
#include "MapGameInfo.h"
#include "controls/TestLayer.h"

#include "app/Input.h"
#include "core/Message.h"
#include "gui/EffectsContainer.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The second object has no name on purpose: it is skipped, so the list is Barn, Well, Mill and its
// last index is 2, not 3.
const char* const kObjects =
    "<Objects><Object name='Barn'/><Object/><Object name='Well'/><Object name='Mill'/></Objects>";
// Only a layer with a TrainWindow among its controls is a candidate, which leaves TutorA, TutorB
// and TutorC. Plain has just a button and Bare has no controls at all.
const char* const kTutorials =
    "<Layers>"
    "<Layer name='TutorA'><Controls><TrainWindow name='t'/></Controls></Layer>"
    "<Layer name='Plain'><Controls><Button name='b'/></Controls></Layer>"
    "<Layer name='TutorB'><Controls><TrainWindow name='t'/></Controls></Layer>"
    "<Layer name='Bare'/>"
    "<Layer name='TutorC'><Controls><TrainWindow name='t'/></Controls></Layer>"
    "</Layers>";

class Recorder {
public:
    std::vector<std::string> log;
};

class AppearStandIn : public TestLayer::AppearObject {
public:
    AppearStandIn(Recorder& r, const std::string& n) : rec(r), name(n) {}
    void UpdateHighlight(float) override {}
    void DrawHighlight() override {}
    void SetHighlight(int mode, float value) override
    {
        // The cast drops the decimals, so -1000.0f is logged as "-1000".
        rec.log.push_back("highlight " + name + " " + std::to_string(mode) + " " + std::to_string(int(value)));
    }
    Recorder& rec;
    std::string name;
};

// Records loads and presses only. Updates, draws and mouse moves stay silent so that they cannot
// disturb the expected lists.
class DialogsStandIn : public TestLayer::Dialogs {
public:
    explicit DialogsStandIn(Recorder& r) : rec(r) {}
    void LoadDialogs(const std::string& file) override { rec.log.push_back("dialogs " + file); }
    void Update(float) override {}
    void Draw() override {}
    void MouseDown(const IPoint& p) override { rec.log.push_back("press " + std::to_string(p.x)); }
    void MouseMove(const IPoint&) override {}
    Recorder& rec;
};

class TestLayerTest : public ::testing::Test {
protected:
    // Files and hooks must be in place before a test makes its TestLayer, because construction
    // already creates objects and loads the dialogues.
    void SetUp() override
    {
        filestest::WriteFile("TestAppearObject.xml", kObjects);
        filestest::WriteFile("Tutorial_GUI.xml", kTutorials);
        info.setGlobalBool("DevMode", true);
        TestLayer::Hooks& hooks = testLayerHooks();
        hooks.makeAppearObject = [this](const std::string& name, const std::string& settings, EffectsContainer&) {
            rec.log.push_back("appear " + name + " " + settings);
            return std::unique_ptr<TestLayer::AppearObject>(new AppearStandIn(rec, name));
        };
        hooks.makeDialogs = [this] { return std::unique_ptr<TestLayer::Dialogs>(new DialogsStandIn(rec)); };
        hooks.showTrainWindow = [this](const std::string& layer, const std::string& text) {
            rec.log.push_back("train " + layer + " '" + text + "'");
        };
    }
    void TearDown() override
    {
        // The hooks outlive the fixture and their lambdas hold its address, so they are emptied
        // before the fixture goes away.
        testLayerHooks() = TestLayer::Hooks();
        // Lets no held key reach the next test, even when a test returns early.
        Core::InputState::Clear();
    }
    // The code travels as decimal text: 'b' arrives as "98" and Page Down as "-34".
    void Key(TestLayer& layer, int code) { layer.AcceptMessage(Message("KeyPress", std::to_string(code))); }
    // Hands over the log and leaves it empty, so each check sees only the calls made since the one
    // before.
    std::vector<std::string> Taken()
    {
        std::vector<std::string> out;
        out.swap(rec.log);
        return out;
    }

    // Members are destroyed in reverse order: info goes before restore, and folder goes last.
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::RestoreGameInfoInstance restore;
    testsupport::MapGameInfo info;
    Recorder rec;
};

} // namespace

TEST_F(TestLayerTest, StartsWithTheFirstObjectAndTheDialogues)
{
    TestLayer layer("test");
    // SprinklerMex is made first and is not an entry of the objects file; Barn is the file's first
    // name.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"appear SprinklerMex TestAppearObject.xml",
                                                  "appear Barn TestAppearObject.xml",
                                                  "dialogs DialogWindowBeforeISpy.xml"}));
    EXPECT_EQ(layer.GetObjectNames(), (std::vector<std::string>{"Barn", "Well", "Mill"}));
    // A press goes to the dialogues and is never taken.
    EXPECT_FALSE(layer.MouseDown(IPoint(5, 5)));
    Key(layer, 'b');
    Key(layer, 'i');
    // The two keys together leave a single highlight record, on the object made last.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"press 5", "highlight Barn 1 -1000"}));
}

TEST_F(TestLayerTest, PageKeysWrapThroughTheObjects)
{
    TestLayer layer("test");
    Taken();
    Key(layer, -34);  // Page Down at the first: the last
    EXPECT_EQ(layer.GetObjectIndex(), 2);
    Key(layer, -33);  // Page Up at the last: the first
    Key(layer, -33);
    // Each step makes a new object: index 0 wraps back to 2 (Mill), then forward to 0 (Barn) and
    // on to 1 (Well).
    EXPECT_EQ(Taken(), (std::vector<std::string>{"appear Mill TestAppearObject.xml",
                                                  "appear Barn TestAppearObject.xml",
                                                  "appear Well TestAppearObject.xml"}));
    // 'y' reads the file again and starts from its first object.
    filestest::WriteFile("TestAppearObject.xml", "<Objects><Object name='Silo'/></Objects>");
    Key(layer, 'y');
    EXPECT_EQ(layer.GetAppearName(), "Silo");
    EXPECT_EQ(layer.GetObjectIndex(), 0);
}

TEST_F(TestLayerTest, ShiftWStepsThroughTheTutorialWindowsAndWShowsTheLastAgain)
{
    TestLayer layer("test");
    Taken();
    Core::InputState::SetKeyDown(16, true);
    // Four steps over three candidates: the first press picks TutorA, the fourth wraps round to it
    // again, and the plain 'w' afterwards repeats it without moving on.
    for (int i = 0; i < 4; ++i)
        Key(layer, 'W');
    Core::InputState::SetKeyDown(16, false);
    Key(layer, 'w');
    EXPECT_EQ(Taken(), (std::vector<std::string>{"train TutorA ''", "train TutorB ''", "train TutorC ''",
                                                  "train TutorA ''", "train TutorA ''"}));
    // A window that is no longer a candidate gives way to the first.
    filestest::WriteFile("Tutorial_GUI.xml",
                         "<Layers><Layer name='TutorB'><Controls><TrainWindow/></Controls></Layer></Layers>");
    // The file is read again on the key press. The remembered TutorA is gone from it, so the first
    // candidate left is shown.
    Key(layer, 'w');
    EXPECT_EQ(layer.GetTutorialLayerName(), "TutorB");
}

TEST_F(TestLayerTest, OutsideDeveloperModeNoKeyActs)
{
    info.setGlobalBool("DevMode", false);
    TestLayer layer("test");
    Taken();
    // The casts give the braced list one element type; char and int mixed would not compile.
    for (int code : {int('w'), int('W'), int('b'), int('p'), int('y'), -33, -34})
        Key(layer, code);
    EXPECT_TRUE(Taken().empty());
    EXPECT_EQ(layer.GetObjectIndex(), 0);
}

TEST_F(TestLayerTest, MissingFilesAndMissingPiecesAreLoggedAndSkipped)
{
    // The only object has no name, so the list of names ends up empty.
    filestest::WriteFile("TestAppearObject.xml", "<Objects><Object/></Objects>");
    std::remove("Tutorial_GUI.xml");
    TestLayer layer("test");
    EXPECT_EQ(layer.GetAppearName(), "");
    Key(layer, -33);
    Key(layer, -34);
    Key(layer, 'b');
    Key(layer, 'w');
    // SprinklerMex is still made, since it does not depend on the list.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"appear SprinklerMex TestAppearObject.xml",
                                                  "dialogs DialogWindowBeforeISpy.xml"}));
    const std::string text = log.Text();
    EXPECT_NE(text.find("names no \"Object\""), std::string::npos);
    EXPECT_NE(text.find("has no layer with a tutorial window"), std::string::npos);

    // 'p' reads the two libraries (missing here, which is logged) and reloads.
    Key(layer, 'p');
    EXPECT_NE(log.Text().find("BuildEffects.pbi"), std::string::npos);
    // The reload loads the dialogues again but makes no appear object, as the list is still empty.
    EXPECT_EQ(Taken(), std::vector<std::string>{"dialogs DialogWindowBeforeISpy.xml"});

    // Without the pieces other parts provide it still runs, and says so once.
    testLayerHooks() = TestLayer::Hooks();
    filestest::WriteFile("Tutorial_GUI.xml", kTutorials);
    TestLayer bare("bare");
    // A second layer meets the same missing hooks and must not repeat the messages.
    TestLayer again("again");
    Key(bare, 'w');
    bare.Update(0.1f);
    bare.MouseMove(IPoint(1, 1));
    // The tutorial is still chosen and remembered although nothing can show it.
    EXPECT_EQ(bare.GetTutorialLayerName(), "TutorA");
    const std::string later = log.Text();
    for (const char* said : {"appear objects are not available", "dialogues are not available",
                             "tutorial windows are not available"}) {
        const size_t first = later.find(said);
        EXPECT_NE(first, std::string::npos) << said;
        // Searching from one past the first hit finds any repeat. If there was no hit, npos + 1
        // wraps to 0 and only the check above fails.
        EXPECT_EQ(later.find(said, first + 1), std::string::npos) << said;
    }
}
