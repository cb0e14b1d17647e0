// Conversations: the dialogue controller over recording windows in layers
// (phrase times, clicks, the script told at each phrase end, the shade's
// fade-out and its end function, the file's faults), the speech-bubble
// window (layout, clicks outside, keys, hiding, the continue button) and
// the talking portrait (mouth frames, actions, brows, talking states).
// Time runs in fixed steps; the random generator is seeded.
#include "GameTestSupport.h"
#include "HubTestSupport.h"

#include "base/LuaCalls.h"
#include "base/TextShowTime.h"
#include "people/AvatarFace.h"
#include "people/DialogController.h"
#include "people/DialogWindow.h"

#include "app/EngineScriptApi.h"
#include "app/Input.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/Draw2D.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace hubtest;

namespace {

// Run turns seconds into frames with a factor of 60, so that factor and this step must change
// together.
const float kFrame = 1.0f / 60.0f;

// Puts a text in the program's table unless the id is there already.
void Text(const std::string& id, const std::string& text)
{
    auto& texts = Core::GetTextTable().texts;
    // An id that exists keeps its text, so a test that reuses the id of an earlier one gets the
    // earlier words.
    if (!texts.count(id))
        texts[id] = new TText("", text);
}

// A "DialogWindow" that writes down what it is told.
class RecordingWindow : public GUI::Widget
{
public:
    // The shared log is held by reference and each line begins with the layer's name, so the order
    // of calls across several windows can be compared as one list.
    RecordingWindow(std::vector<std::string>& log, const std::string& layer)
        : GUI::Widget("DialogWindow"), log(log), layer(layer)
    {
    }
    void AcceptMessage(const Message& message) override
    {
        std::string line = layer + " " + message.getPublisher();
        if (message.is("SetParam")) {
            // The message arrives const, so its variables are read from a copy. A line then looks
            // like "L SetParam one one": layer, publisher, text, speech.
            Message copy = message;
            line += " " + copy.getVariables().getString("text") + " " + copy.getVariables().getString("speach");
        }
        log.push_back(line);
    }
    // Updates are counted instead of logged, since a line per frame would bury the messages the
    // tests compare.
    void Update(float) override { ++updates; }
    void Draw() override { log.push_back(layer + " Draw"); }
    void MouseMove(const IPoint& p) override { log.push_back(layer + " Move " + std::to_string(p.x)); }

    std::vector<std::string>& log;
    std::string layer;
    int updates = 0;
};

// Stands for whoever loaded the dialogues and notes the publisher of each message, which shows
// when "OnKillDialog" arrives.
struct Owner : GUI::Widget {
    Owner() : GUI::Widget("Owner") {}
    void AcceptMessage(const Message& m) override { heard.push_back(m.getPublisher()); }
    std::vector<std::string> heard;
};

// Fixture that puts the controller between three observers: the windows' shared log, the owner,
// and the Lua globals "told" and "ended". A test adds layers, loads XML, starts a dialogue and
// steps time with Run, then reads the observers through Take, owner.heard, Told and Ended.
class Dialogs : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        folder.reset(new filestest::ScratchFolder());
        // The Lua state has to be open, with the engine's functions registered, before the script
        // below can run.
        Core::RegisterEngineScriptApi(Core::OpenLuaState());
        // OnPhrase appends "publisher:data;" for each call, so repeated or misplaced calls show up
        // in the text. Told wraps that text in a Message because CallLuaFunctionForResult hands
        // its result back as one.
        RunLuaString("told = ''\nended = 0\n"
                     "function OnPhrase(m) told = told .. m:getPublisher() .. ':' .. m:getData() .. ';' end\n"
                     "function OnEnd() ended = ended + 1 end\n"
                     "function Told() return Message('told', told) end\n");
    }
    void TearDown() override
    {
        // The windows refer to the fixture's log, so the layers go while that log still exists.
        // The rest is undone in the reverse order of SetUp, with the base class last.
        Core::guiManager().DeleteAllLayers();
        Core::CloseLuaState();
        folder.reset();
        HubTest::TearDown();
    }
    // The returned pointer is borrowed: the window belongs to its layer and goes when the layers
    // are deleted, or earlier if it is removed from its layer.
    RecordingWindow* AddLayer(const std::string& name)
    {
        Layer* layer = new Layer(name);
        RecordingWindow* window = new RecordingWindow(log, name);
        layer->AddWidget(window);
        Core::guiManager().AddLayer(layer);
        return window;
    }
    void Load(const std::string& body)
    {
        // Each call writes the same file name again, so a test can load one set of dialogues after
        // another.
        filestest::WriteFile("d.xml", "<root>" + body + "</root>");
        dialogs.LoadDialogs(&owner, "d.xml");
    }
    // Frames of 1/60 s for the seconds given.
    void Run(float seconds)
    {
        // Adding 0.5 rounds to the nearest frame. Without it a product that lands just under a
        // whole number, such as 56.999 for 0.95 s, would lose a frame.
        for (int i = 0; i < int(seconds * 60.0f + 0.5f); ++i)
            dialogs.Update(kFrame);
    }
    std::string Told()
    {
        Message told = CallLuaFunctionForResult("Told");
        return told.getData();
    }
    int Ended()
    {
        lua_State* L = Core::GetLuaState();
        lua_getglobal(L, "ended");
        const int n = int(lua_tonumber(L, -1));
        // Takes the value pushed by lua_getglobal off again, so repeated calls leave the Lua stack
        // as it was.
        lua_pop(L, 1);
        return n;
    }
    // The log lines without the draws, and empties it.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        for (const std::string& line : log)
            if (line.find(" Draw") == std::string::npos)
                lines.push_back(line);
        log.clear();
        return lines;
    }

    // Held by pointer so that SetUp and TearDown decide when the folder comes and goes, inside the
    // base class's own setup and teardown.
    std::unique_ptr<filestest::ScratchFolder> folder;
    std::vector<std::string> log;
    // Declared before the controller and so destroyed after it, because LoadDialogs gives the
    // controller this object's address.
    Owner owner;
    DialogController dialogs;
};

// The tests put no text under these two ids, and their timings count on both phrases lasting the 2
// s minimum.
const char* const kTwoSpeakers = "<Dialogs Name='Talk' script='OnPhrase'>"
                                 "<Phrase nameWindow='L' textId='one'/><Phrase nameWindow='R' textId='two'/></Dialogs>";

} // namespace

// ---- the controller -----------------------------------------------------------------------

TEST_F(Dialogs, ShowTimesAreTheReadingTimeScaledAndNeverBelowTwoSeconds)
{
    std::string words;
    for (int i = 0; i < 20; ++i)
        words += "word" + std::to_string(i) + " ";
    Text("DialogsLong", words);
    // The text speed is shared game state that affects reading times. It is set to 1 for the
    // calculation and put back at the end.
    const float speed = gameInfo.GetTextSpeed();
    gameInfo.SetTextSpeed(1.0f);
    const float reading = GetTextShowTime(Core::GetTextTable().GetText("DialogsLong"));
    // The row with scale 0.5 needs a reading time over 4 s. With 3 s, half would be 1.5 s and the
    // row would meet the 2 s floor instead of the scaling.
    ASSERT_GT(reading, 4.0f);
    // A null scale leaves the attribute out, which gives a factor of 0.8. An unknown text, a scale
    // that is no finite number and a negative one all end at 2 s.
    struct Case {
        const char* scale;
        const char* text;
        float seconds;
    } cases[] = {
        {nullptr, "DialogsLong", reading * 0.8f}, {"0.5", "DialogsLong", reading * 0.5f},
        {nullptr, "NoSuchText", 2.0f},            {"x", "DialogsLong", 2.0f},
        {"nan", "DialogsLong", 2.0f},             {"inf", "DialogsLong", 2.0f},
        {"-1", "DialogsLong", 2.0f},
    };
    for (const Case& c : cases) {
        Load(std::string("<Dialogs Name='A'") + (c.scale ? std::string(" time_scale='") + c.scale + "'" : "") +
             "><Phrase nameWindow='L' textId='" + c.text + "'/></Dialogs>");
        ASSERT_EQ(dialogs.dialogs.count("A"), 1u);
        EXPECT_NEAR(dialogs.dialogs["A"].phrases[0].showTime, c.seconds, 1e-4f) << (c.scale ? c.scale : "none");
        EXPECT_FLOAT_EQ(dialogs.dialogs["A"].phrases[0].clickCountdown, 0.2f);
    }
    gameInfo.SetTextSpeed(speed);
}

TEST_F(Dialogs, TheFileKeepsTheFirstOfARepeatedNameAndLeavesOutWhatIsIncomplete)
{
    Load("<Dialogs Name='A' skip_by_click='true'><Phrase nameWindow='L' textId='first'/></Dialogs>"
         "<Dialogs><Phrase nameWindow='L' textId='x'/></Dialogs>"
         "<Dialogs Name='Empty'/>"
         "<Dialogs Name='B'><Phrase nameWindow='L'/><Phrase textId='t'/><Phrase nameWindow='R' textId='kept'/></Dialogs>"
         "<Dialogs Name='A'><Phrase nameWindow='R' textId='second'/></Dialogs>");
    // The name list keeps an entry for the repeated "A", while the map holds one dialogue per name
    // with the phrases read first. The element without a name and the one without phrases reach
    // neither.
    EXPECT_EQ(dialogs.dialogNames, (std::vector<std::string>{"A", "B", "A"}));
    ASSERT_EQ(dialogs.dialogs.size(), 2u);
    EXPECT_TRUE(dialogs.dialogs["A"].skipByClick);
    EXPECT_EQ(dialogs.dialogs["A"].phrases[0].textId, "first");
    ASSERT_EQ(dialogs.dialogs["B"].phrases.size(), 1u);
    EXPECT_EQ(dialogs.dialogs["B"].phrases[0].textId, "kept");
    EXPECT_FALSE(dialogs.HasDialog("Empty"));
    const std::string text = Log();
    EXPECT_NE(text.find("without \"Name\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Empty\" has no phrase"), std::string::npos) << text;
    EXPECT_NE(text.find("without \"nameWindow\" or \"textId\""), std::string::npos) << text;

    // A file that cannot be read still clears what was loaded before, so no dialogue of the old
    // file can be started afterwards.
    dialogs.LoadDialogs(&owner, "missing.xml");
    EXPECT_TRUE(dialogs.dialogNames.empty());
    EXPECT_TRUE(dialogs.dialogs.empty());
}

TEST_F(Dialogs, PhrasesMoveOnByTimeTellTheScriptOnceEachAndTheLastHidesEveryWindow)
{
    AddLayer("L");
    AddLayer("R");
    Load(kTwoSpeakers);
    // The last argument is the alpha of the shade behind the windows.
    dialogs.StartDialog("Talk", "OnEnd", 60);
    EXPECT_EQ(dialogs.state, DialogController::FadingIn);
    // The first phrase reaches its window inside StartDialog, before any Update.
    EXPECT_EQ(Take(), (std::vector<std::string>{"L SetParam one one"}));
    // 1.95 s is 117 frames, three short of the 2 s minimum; the 0.1 s that follows crosses it.
    Run(1.95f);
    EXPECT_EQ(dialogs.state, DialogController::Shown);
    EXPECT_TRUE(Take().empty()); // 2.0 s at least
    Run(0.1f);
    // The old speaker is set inactive before the next one receives its text.
    EXPECT_EQ(Take(), (std::vector<std::string>{"L SetNoActive", "R SetParam two two"}));
    EXPECT_EQ(Told(), "KillTrainWindow:one;");
    EXPECT_EQ(dialogs.dialogs["Talk"].current, 1);
    Run(2.1f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"L Hide", "R Hide"}));
    EXPECT_EQ(Told(), "KillTrainWindow:one;KillTrainWindow:two;");
    EXPECT_EQ(dialogs.state, DialogController::FadingOut);
    EXPECT_EQ(dialogs.GetActiveDialogName(), "Talk"); // still named while fading out
    // The second phrase ended about 4.0 s after the start and 4.15 s have been run, so the fade is
    // 0.15 s old. This brings it to about 0.95 s, just short of done; the next 0.3 s takes it past
    // 1 s, when the owner and the end function are told.
    Run(0.8f);
    EXPECT_TRUE(owner.heard.empty());
    Run(0.3f);
    EXPECT_EQ(dialogs.GetActiveDialogName(), "");
    EXPECT_EQ(owner.heard, std::vector<std::string>{"OnKillDialog"});
    EXPECT_EQ(Ended(), 1);
    // Longer running must not repeat a script call or the end function once the dialogue is over.
    Run(5.0f);
    EXPECT_EQ(Told(), "KillTrainWindow:one;KillTrainWindow:two;");
    EXPECT_EQ(Ended(), 1);
}

TEST_F(Dialogs, AClickMovesOnAfterOneSecondAndEndsTheLastPhraseAtOnce)
{
    AddLayer("L");
    AddLayer("R");
    // Replacing zero characters is an insertion, so the attribute lands in front of "script" and
    // the shared XML stays unchanged.
    Load(std::string(kTwoSpeakers).replace(std::string(kTwoSpeakers).find("script"), 0, "skip_by_click='true' "));
    ASSERT_TRUE(dialogs.dialogs["Talk"].skipByClick);
    dialogs.StartDialog("Talk", "", 100);
    Take();
    Run(0.95f);
    // At 0.95 s the click is still ignored. ContinueDialog at 1.05 s follows the same rule as a
    // mouse click and is accepted.
    dialogs.MouseDown(IPoint(3, 4));
    EXPECT_TRUE(Take().empty());
    Run(0.1f);
    dialogs.ContinueDialog();
    EXPECT_EQ(Take(), (std::vector<std::string>{"L SetNoActive", "R SetParam two two"}));
    EXPECT_EQ(Told(), "KillTrainWindow:one;");
    // Never by time with skip_by_click.
    Run(30.0f);
    EXPECT_EQ(dialogs.dialogs["Talk"].current, 1);
    EXPECT_EQ(Told(), "KillTrainWindow:one;");
    // Both windows have been used by now, but the pointer's movement goes only to the one of the
    // current phrase.
    dialogs.MouseMove(IPoint(77, 0));
    EXPECT_EQ(Take(), (std::vector<std::string>{"R Move 77"}));
    // The last phrase: at once, whatever its countdown.
    dialogs.StartDialog("Talk", "", 100);
    // Restarting begins again at the first phrase, so its one-second wait has to pass once more
    // before a click counts.
    Run(1.1f);
    dialogs.MouseDown(IPoint(0, 0));
    Take();
    dialogs.MouseDown(IPoint(0, 0));
    EXPECT_EQ(dialogs.state, DialogController::FadingOut);
    EXPECT_EQ(Take(), (std::vector<std::string>{"L Hide", "R Hide"}));
    // The first run was cut off by the restart during its second phrase, so it reported only
    // "one"; the second run reported both.
    EXPECT_EQ(Told(), "KillTrainWindow:one;KillTrainWindow:one;KillTrainWindow:two;");
    dialogs.MouseDown(IPoint(0, 0)); // fading out: nothing
    EXPECT_TRUE(Take().empty());
}

TEST_F(Dialogs, TwoPhrasesOfOneLayerShareItsWindowDrawnOncePerFrame)
{
    RecordingWindow* window = AddLayer("L");
    Load("<Dialogs Name='Same'><Phrase nameWindow='L' textId='a'/><Phrase nameWindow='L' textId='b'/>"
         "<Phrase nameWindow='Gone' textId='c'/></Dialogs>");
    dialogs.StartDialog("Same", "", 100);
    Run(2.1f);
    // Even when the same window speaks next, it is set inactive first and then given the new text.
    EXPECT_EQ(Take(), (std::vector<std::string>{"L SetParam a a", "L SetNoActive", "L SetParam b b"}));
    ASSERT_EQ(dialogs.dialogs["Same"].windows.size(), 1u);
    // Two phrases share this window. If it were listed once per phrase, a single frame would
    // update it twice.
    const int updates = window->updates;
    dialogs.Update(kFrame);
    EXPECT_EQ(window->updates, updates + 1);
    dialogs.Draw();
    EXPECT_EQ(std::count(log.begin(), log.end(), "L Draw"), 1);
    // A phrase whose layer has no window runs without one.
    Run(2.1f);
    // The third phrase names a layer that does not exist. It still becomes current and adds
    // nothing to the window list.
    EXPECT_EQ(dialogs.dialogs["Same"].current, 2);
    EXPECT_EQ(dialogs.dialogs["Same"].windows.size(), 1u);
}

TEST_F(Dialogs, ClosingCallsNoEndFunctionButTheOwnerHearsAfterTheFade)
{
    AddLayer("L");
    AddLayer("R");
    Load(kTwoSpeakers);
    // An end function is given here so that the count of 0 at the end proves that closing skips
    // it.
    dialogs.StartDialog("Talk", "OnEnd", 100);
    Run(0.5f);
    Take();
    dialogs.CloseDialog();
    // "R" is hidden too although its phrase was not reached: closing goes through the windows of
    // all phrases.
    EXPECT_EQ(Take(), (std::vector<std::string>{"L Hide", "R Hide"}));
    EXPECT_EQ(dialogs.state, DialogController::FadingOut);
    // The fade-out starts from full strength, although the dialogue was closed only half a second
    // after it started.
    EXPECT_FLOAT_EQ(dialogs.fade, 1.0f);
    Run(1.1f);
    EXPECT_FALSE(dialogs.IsActive());
    EXPECT_EQ(owner.heard, std::vector<std::string>{"OnKillDialog"});
    EXPECT_EQ(Ended(), 0);
    // The phrase that was interrupted is not reported to the script as ended.
    EXPECT_EQ(Told(), "");
}

TEST_F(Dialogs, AnUnknownNameKeepsNeitherAlphaNorEndFunction)
{
    AddLayer("L");
    AddLayer("R");
    Load(kTwoSpeakers);
    // The alpha 7 and "OnEnd" belong to a start that fails. If they were stored anyway, the next
    // dialogue would be shaded wrongly and would call a function meant for another.
    dialogs.StartDialog("Nope", "OnEnd", 7);
    EXPECT_FALSE(dialogs.IsActive());
    EXPECT_EQ(dialogs.shadeAlpha, 100);
    EXPECT_EQ(dialogs.endFunction, "");
    EXPECT_NE(Log().find("no dialogue \"Nope\""), std::string::npos) << Log();
    dialogs.StartDialog("Talk", "", 100);
    dialogs.MouseDown(IPoint(0, 0)); // too early
    Run(1.1f);
    dialogs.MouseDown(IPoint(0, 0));
    EXPECT_EQ(dialogs.dialogs["Talk"].current, 1);
    // No frame runs between this click and the one before it: the last phrase does not wait for
    // its countdown.
    dialogs.MouseDown(IPoint(0, 0));
    Run(1.1f);
    EXPECT_FALSE(dialogs.IsActive());
    EXPECT_EQ(Ended(), 0); // no stale call
}

TEST_F(Dialogs, AWindowItsLayerLostDropsOut)
{
    AddLayer("L");
    AddLayer("R");
    Load(kTwoSpeakers);
    dialogs.StartDialog("Talk", "", 100);
    Take();
    // The layer is read again: its old window is destroyed, a new one comes.
    Layer* layer = Core::guiManager().getLayer("L");
    // Logs under "L2", so its lines can be told apart from those of the window it replaces.
    RecordingWindow* fresh = new RecordingWindow(log, "L2");
    layer->RemoveWidgetsNamed("DialogWindow");
    layer->AddWidget(fresh);
    // The destroyed window drops out of the list, and the new one is not taken in its place while
    // the dialogue runs.
    EXPECT_TRUE(dialogs.dialogs["Talk"].Windows().empty());
    // Moving, drawing and updating would each reach a destroyed window if the controller still
    // held its address.
    dialogs.MouseMove(IPoint(1, 1));
    dialogs.Draw();
    Run(2.1f);
    EXPECT_EQ(fresh->updates, 0);
    // "L" has no window left to set inactive, so the change of phrase is seen only by "R".
    EXPECT_EQ(Take(), (std::vector<std::string>{"R SetParam two two"}));
    dialogs.CloseDialog(); // every phrase's layer window hides
    EXPECT_EQ(Take(), (std::vector<std::string>{"L2 Hide", "R Hide"}));
}

TEST_F(Dialogs, ShiftRestartsTheActiveDialogueTheNextOneOtherwise)
{
    Load("<Dialogs Name='A'><Phrase nameWindow='L' textId='a'/></Dialogs>"
         "<Dialogs Name='B'><Phrase nameWindow='L' textId='b'/></Dialogs>");
    dialogs.StartNextDialog();
    EXPECT_EQ(dialogs.GetActiveDialogName(), "A");
    dialogs.StartNextDialog();
    EXPECT_EQ(dialogs.GetActiveDialogName(), "B");
    // Key 16 is Shift. It is released straight after the call because the input state is shared
    // and the next call tests the plain case.
    Core::InputState::SetKeyDown(16, true);
    dialogs.StartNextDialog();
    Core::InputState::SetKeyDown(16, false);
    EXPECT_EQ(dialogs.GetActiveDialogName(), "B");
    // After the last dialogue of the file the order wraps round to the first.
    dialogs.StartNextDialog();
    EXPECT_EQ(dialogs.GetActiveDialogName(), "A");
}

// ---- the window ---------------------------------------------------------------------------

namespace {

// Builds a window from XML text and hands it to the caller, who owns it. The document is destroyed
// on return, so the window must have copied what it needs from the element by then.
std::unique_ptr<DialogWindow> MakeWindow(const std::string& xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    return std::unique_ptr<DialogWindow>(static_cast<DialogWindow*>(CreateDialogWindow(doc.RootElement())));
}

// Counts the messages still waiting in the global queue that match both name and data. They are
// not removed, so a test clears the queue before the action it wants to measure.
int Queued(const std::string& name, const std::string& data)
{
    int n = 0;
    for (const Message& m : Core::messageManager.queued())
        n += m.is(name, data);
    return n;
}

} // namespace

TEST_F(Dialogs, AWindowIsAtLeast201By125AndReadsItsElement)
{
    auto plain = MakeWindow("<DialogWindow name='DialogWindow' continue='false' textId=''><pos x='10' y='20'/>"
                            "</DialogWindow>");
    EXPECT_EQ(plain->width, 201);
    EXPECT_EQ(plain->height, 125);
    // 100 is half of the minimum width 201, cut to a whole number.
    EXPECT_EQ(plain->centreX, 10 + 100);
    EXPECT_EQ(plain->state, DialogWindow::Hidden);
    EXPECT_EQ(plain->buttonRowHeight, 0);
    EXPECT_TRUE(plain->left);
    // A position without y counts as no position at all, and an avatar name that matches no
    // character leaves the window without a portrait.
    auto bare = MakeWindow("<DialogWindow name='DialogWindow'><pos x='10'/><Avatar name='Nobody'/></DialogWindow>");
    EXPECT_FALSE(bare->hasContinueButton);
    EXPECT_EQ(bare->position, IPoint(-1, -1)); // both coordinates or none
    EXPECT_TRUE(bare->left);
    EXPECT_FALSE(bare->hasAvatar);
    EXPECT_FLOAT_EQ(bare->speechPause, 0.0f);
    // "1" is accepted as true for "continue". The continue button comes first in the list under
    // the name "Train-OK", "Skip" follows, and the button that lacks its state and position is
    // left out. The button row does not raise the height above the 125 minimum.
    auto buttons = MakeWindow("<DialogWindow name='DialogWindow' continue='1' textId=''><posOk x='3' y='4'/>"
                              "<Button name='Skip'><state normal='n'/><position x='5' y='6'/></Button>"
                              "<Button name='Broken'/></DialogWindow>");
    EXPECT_EQ(buttons->buttonRowHeight, 35);
    EXPECT_EQ(buttons->height, 125);
    ASSERT_EQ(buttons->buttons.GetButtons().size(), 2u);
    EXPECT_EQ(buttons->buttons.GetButtons()[0]->GetName(), "Train-OK");
    EXPECT_EQ(buttons->buttons.GetButtons()[1]->GetName(), "Skip");
}

TEST_F(Dialogs, AClickOutsideContinuesOnlyAfterHalfASecondAndOnlyWithoutButton)
{
    for (bool without : {true, false}) {
        auto window = MakeWindow(std::string("<DialogWindow name='DialogWindow' continue='false' ") +
                                 "continueWithoutButton='" + (without ? "true" : "false") +
                                 "' textId=''><pos x='100' y='100'/></DialogWindow>");
        window->AcceptMessage(Message("Init"));
        // Anything queued while the window was set up is thrown away, so the counts below cover
        // clicks alone.
        Core::messageManager.ClearAll();
        // 24 frames are 0.4 s, and the 12 further on make 0.6 s, one on each side of the
        // half-second limit.
        for (int i = 0; i < 24; ++i)
            window->Update(kFrame); // 0.4 s
        EXPECT_FALSE(window->MouseDown(IPoint(50, 50)));
        EXPECT_EQ(Queued("Train-OK", "press"), 0);
        for (int i = 0; i < 12; ++i)
            window->Update(kFrame); // 0.6 s
        EXPECT_FALSE(window->MouseDown(IPoint(150, 150))); // inside: never
        // The return value and the queued press must agree: a click that continues the dialogue is
        // also reported as handled.
        EXPECT_EQ(window->MouseDown(IPoint(50, 50)), without);
        EXPECT_EQ(Queued("Train-OK", "press"), without ? 1 : 0);
    }
}

TEST_F(Dialogs, SpaceAndEnterPressTheContinueButtonOnlyWhenThereIsOne)
{
    // A key comes as text, a minus sign followed by its code: "-32" is space and "-13" is Enter.
    // Another code, a letter, or a window without the button must queue nothing.
    struct Case {
        const char* key;
        bool withButton;
        int presses;
    } cases[] = {{"-32", true, 1}, {"-13", true, 1}, {"-27", true, 0}, {"x", true, 0},
                 {"-32", false, 0}, {"-13", false, 0}};
    for (const Case& c : cases) {
        auto window = MakeWindow(std::string("<DialogWindow name='DialogWindow' continue='") +
                                 (c.withButton ? "true" : "false") + "' textId=''/>");
        Core::messageManager.ClearAll();
        window->AcceptMessage(Message("KeyPress", c.key));
        EXPECT_EQ(Queued("Train-OK", "press"), c.presses) << c.key << " " << c.withButton;
    }
}

TEST_F(Dialogs, TheWindowShowsSpeaksSinksAndHides)
{
    auto window = MakeWindow("<DialogWindow name='DialogWindow' continue='false' textId=''>"
                             "<Avatar Left='true' name='Nobody' use_speak='false' speechPause='3'/></DialogWindow>");
    Message param("SetParam");
    param.getVariables().setString("text", "x");
    param.getVariables().setFloat("timeSpeak", 4.0f);
    window->AcceptMessage(param);
    EXPECT_EQ(window->state, DialogWindow::Showing);
    EXPECT_TRUE(window->useSpeak);
    // The XML asks for a pause of 3, and the window limits it to 1.
    EXPECT_FLOAT_EQ(window->speechPause, 1.0f);
    EXPECT_FLOAT_EQ(window->timeSpeak, 4.0f);
    EXPECT_EQ(sounds.Take(), std::vector<std::string>{"TrainIn"});
    for (int i = 0; i < 60; ++i)
        window->Update(kFrame);
    EXPECT_FLOAT_EQ(window->bubbleScale, 1.0f);
    EXPECT_FLOAT_EQ(window->alpha, 1.0f);
    EXPECT_FLOAT_EQ(window->QueryState(Message("GetAlpha")).getVariables().getFloat("alpha"), 1.0f);
    window->AcceptMessage(Message("SetNoActive"));
    for (int i = 0; i < 30; ++i)
        window->Update(kFrame);
    EXPECT_EQ(window->state, DialogWindow::Inactive);
    EXPECT_FLOAT_EQ(window->activity, 0.0f);
    // The same message that opened the hidden window now brings an inactive one back. After 0.1 s
    // the activity is 0.25, so the full rise takes 0.4 s.
    window->AcceptMessage(param); // speaks again: activity rises from 0
    EXPECT_EQ(window->state, DialogWindow::Activating);
    window->Update(0.1f);
    EXPECT_NEAR(window->activity, 0.25f, 1e-5f);
    window->AcceptMessage(Message("Hide"));
    window->AcceptMessage(Message("Hide")); // already hiding: goes on
    // Half a second is not enough to finish hiding, but a whole second is.
    window->Update(0.5f);
    EXPECT_EQ(window->state, DialogWindow::Hiding);
    window->Update(0.5f);
    EXPECT_EQ(window->state, DialogWindow::Hidden);
    // "Hide" on a hidden window plays the hide from its start: full size first.
    window->AcceptMessage(Message("Hide"));
    EXPECT_EQ(window->state, DialogWindow::Hiding);
    window->Update(kFrame);
    // After one frame the bubble must still be near full size. A hide that went on from the hidden
    // state would begin at scale 0 and show nothing.
    EXPECT_GT(window->bubbleScale, 0.9f);
    EXPECT_FLOAT_EQ(window->ringScale, 1.0f);
    for (int i = 0; i < 60; ++i)
        window->Update(kFrame);
    EXPECT_EQ(window->state, DialogWindow::Hidden);
    EXPECT_FLOAT_EQ(window->bubbleScale, 0.0f);
}

TEST_F(Dialogs, AMirroredWindowDrawsItsBubbleOnTheOtherSideOfItsPosition)
{
    // A plain red picture for the bubble: its red of 200 is well above the threshold of 150, while
    // the background painted below is black.
    shelf.Add("HintWindow", controlstest::Solid(160, 160, Color(200, 40, 40)));
    for (bool left : {true, false}) {
        auto window = MakeWindow(std::string("<DialogWindow name='DialogWindow' continue='false' textId=''>") +
                                 "<pos x='500' y='300'/><Avatar Left='" + (left ? "true" : "false") +
                                 "' name='Nobody' speechPause='0'/></DialogWindow>");
        window->AcceptMessage(Message("Init"));
        // One second of frames lets the bubble reach its full size before it is measured.
        for (int i = 0; i < 60; ++i)
            window->Update(kFrame);
        renderDevice.BeginScene();
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, 0, 0));
        DrawSizedRect(0.0f, 0.0f, 1024.0f, 768.0f);
        PopColor();
        Render::TextureUploader::SetTexturing(true);
        window->Draw();
        // The bubble spans x from 454 to 655 (or mirrored, 345 to 546).
        EXPECT_EQ(rtest::PixelRgba(420, 380).r > 150, !left);
        // Mirroring is about x 500: 454 becomes 546 and 655 becomes 345. So x 600 is covered only
        // by the normal bubble, 420 only by the mirrored one, and 500 by both.
        EXPECT_EQ(rtest::PixelRgba(600, 380).r > 150, left);
        EXPECT_GT(rtest::PixelRgba(500, 380).r, 150);
    }
}

// ---- the portrait -------------------------------------------------------------------------

namespace {

// "Tom" has an action for each situation tested below: "Brow" with long pauses, "Browi" with
// almost none so that it cycles quickly, "BrowiHmur" without frames, and "Veki" with a single
// frame.
const char* const kFaces =
    "<TrainPeople><Tom tex='body' texHead='head'><Pos x='10' y='20'/><PosEye x='30' y='40'/>"
    "<Eyes texEye='eye'><PosLeft x='1' y='2'/></Eyes>"
    "<Mouths><Map tex='m0'/><Map tex='m1'/><Map tex='m2'/><Map tex='m3'/></Mouths>"
    "<Action name='Brow' timeScale='4' minPause='1' maxPause='2' upPause='0.5' isAnim='true'>"
    "<Map tex='a'/><Map tex='b'/><Map tex='c'/></Action>"
    "<Action name='Browi' minPause='0' maxPause='0.01' upPause='0'><Map tex='a'/><Map tex='b'/><Map tex='c'/></Action>"
    "<Action name='BrowiHmur' maxPause='100'/>"
    "<Action name='Veki' minPause='0' maxPause='0.01'><Map tex='a'/></Action>"
    "<Action name='Smile' maxPause='100' isAnim='true'><Map tex='s'/></Action>"
    "</Tom><One tex='body'><Mouths><Map tex='m0'/></Mouths></One></TrainPeople>";

} // namespace

TEST_F(Dialogs, MouthFramesFollowTheOpeningAndNeverPassTheLast)
{
    // The expected frames fit the opening times (count - 1), cut to a whole number: 0.34 * 3 =
    // 1.02 gives 1 and 0.99 * 3 = 2.97 gives 2. An opening of 1.7 is held at the last frame, and a
    // negative opening or a count of 0 gives 0.
    struct Case {
        float opening;
        int count, frame;
    } cases[] = {{0.0f, 4, 0}, {0.34f, 4, 1}, {0.99f, 4, 2}, {1.0f, 4, 3}, {1.7f, 4, 3},
                 {1.7f, 1, 0}, {0.5f, 1, 0},  {-0.5f, 4, 0}, {0.5f, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MouthFrameFor(c.opening, c.count), c.frame) << c.opening << " " << c.count;
}

TEST_F(Dialogs, AFaceTalksAfterItsPauseThenListensAndSmiles)
{
    // The pictures are put on the shelf before Load, under the names that the XML refers to.
    for (const char* name : {"body", "head", "eye", "m0", "m1", "m2", "m3", "a", "b", "c", "s"})
        shelf.Add(name, controlstest::Solid(8, 8, Color(1, 2, 3)));
    filestest::WriteFile("TrainPeople.xml", kFaces);
    // Pauses and mouth movement are random; the fixed seed makes each run the same.
    SeedRandom(3);
    AvatarFace face;
    ASSERT_TRUE(face.Load("Tom", true, false));
    EXPECT_EQ(face.eyePoint, IPoint(-30, 40)); // negated on the left
    EXPECT_EQ(face.phone, nullptr);
    face.Start(true, 0.5f, 1.0f);
    // The pause is 0.5 s and the speech 1 s. 33 frames reach 0.55 s, inside the speech; 40 more
    // reach about 1.22 s, still talking; the last 40 reach about 1.88 s, past its end at 1.5 s.
    for (int i = 0; i < 33; ++i)
        face.Update(kFrame);
    EXPECT_EQ(face.talkState, AvatarFace::Talking);
    int opened = 0;
    for (int i = 0; i < 40; ++i) {
        face.Update(kFrame);
        opened += face.GetMouthFrame() > 0;
    }
    EXPECT_GT(opened, 0);
    // A click on the brows only counts while listening.
    FaceAction* brow = face.Action("Brow");
    // The state is forced to Held so that a click that counts shows up as a change to Pause.
    brow->state = FaceAction::Held;
    // The point is 5 pixels inside the portrait in both directions, so only the talking state can
    // be the reason for ignoring it.
    face.MouseDown(IPoint(15, 25));
    EXPECT_EQ(brow->state, FaceAction::Held);
    for (int i = 0; i < 40; ++i)
        face.Update(kFrame);
    EXPECT_EQ(face.talkState, AvatarFace::Listening);
    EXPECT_EQ(face.GetMouthFrame(), 0);
    EXPECT_EQ(face.Action("Smile")->state, FaceAction::Pause);
    EXPECT_GT(face.Action("Smile")->timer, 19.0f); // a pause of 20 s from the change
    brow->state = FaceAction::Held;
    face.MouseDown(IPoint(10 + 70, 25)); // outside 1..69
    EXPECT_EQ(brow->state, FaceAction::Held);
    // The far corner that still counts: offsets 69 and 119 from the portrait's position at 10, 20.
    face.MouseDown(IPoint(10 + 69, 20 + 119));
    EXPECT_EQ(brow->state, FaceAction::Pause);
    EXPECT_FLOAT_EQ(brow->timer, 0.0f);
    // Without a "Map" an action neither runs nor draws.
    EXPECT_FALSE(face.Action("BrowiHmur")->HasFrames());
    face.Action("BrowiHmur")->Update(1.0f);
    face.Action("BrowiHmur")->Draw();
    EXPECT_EQ(face.Action("BrowiHmur")->state, FaceAction::Pause);
}

TEST_F(Dialogs, ARandomFrameIsNeverTheLastAndASingleFrameShowsItself)
{
    for (const char* name : {"a", "b", "c"})
        shelf.Add(name, controlstest::Solid(8, 8, Color(1, 2, 3)));
    filestest::WriteFile("TrainPeople.xml", kFaces);
    SeedRandom(11);
    AvatarFace face;
    ASSERT_TRUE(face.Load("Tom", false, false));
    FaceAction* browi = face.Action("Browi");
    FaceAction* lids = face.Action("Veki");
    std::vector<int> seen(3, 0);
    // With pauses of at most 0.01 s and steps of 0.05 s, the action goes through its cycle many
    // times, enough for each frame that can be chosen to turn up.
    for (int i = 0; i < 3000; ++i) {
        const int before = browi->state;
        browi->Update(0.05f);
        lids->Update(0.05f);
        // The frame is counted only for steps that began while the action was rising, so frames
        // held during a pause do not distort the tally.
        if (before == FaceAction::Rising)
            ++seen[std::size_t(browi->frame)];
        // Leaving out the last frame must not leave an action with one frame without a choice: it
        // stays at index 0.
        EXPECT_EQ(lids->frame, 0);
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    // Three frames are loaded, and the random choice covers only the first two.
    EXPECT_EQ(seen[2], 0);
}

TEST_F(Dialogs, AMissingCharacterHasNoPortraitAndIsLoggedOnce)
{
    filestest::WriteFile("TrainPeople.xml", kFaces);
    AvatarFace face;
    EXPECT_FALSE(face.Load("Ghost", true, false));
    // The second attempt fails in the same way but must not add another line to the log.
    EXPECT_FALSE(face.Load("Ghost", true, false));
    const std::string text = Log();
    const std::size_t first = text.find("no character \"Ghost\"");
    ASSERT_NE(first, std::string::npos) << text;
    // The search goes on one character after the first hit, so it would find only a second
    // message.
    EXPECT_EQ(text.find("no character \"Ghost\"", first + 1), std::string::npos);
    auto window = MakeWindow("<DialogWindow name='DialogWindow' continue='false' textId=''>"
                             "<Avatar Left='true' name='Ghost' speechPause='1'/></DialogWindow>");
    EXPECT_FALSE(window->hasAvatar);
    EXPECT_EQ(window->face, nullptr);
    // There is no face object behind this window. Starting, updating, moving the pointer and
    // drawing must all get by without one, and the test passes if they simply return.
    window->AcceptMessage(Message("Init"));
    window->Update(1.0f);
    window->MouseMove(IPoint(3, 3));
    window->Draw();
}
