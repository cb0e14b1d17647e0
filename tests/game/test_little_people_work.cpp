// The ranch hand at work: his message handler, his walks through the barn
// door, carrying and putting down his things, watering, the click on him,
// stopping what he does, and the effects that follow his tools. What he
// tells the ranch and the hub, the script functions he calls and the
// behaviours he starts are noted in one list.
#include "people/LittlePeople.h"

#include "GameTestSupport.h"
#include "RanchTestObjects.h"
#include "../core/FilesTestUtil.h"

#include "app/Cursor.h"
#include "app/EngineScriptApi.h"
#include "app/Input.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "gui/EffectLibrary.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"
#include "gui/Widget.h"
#include "ranch/Garden.h"
#include "render/StreamingAnimation.h"
#include "render/Text.h"
#include "render/TextTable.h"

extern "C" {
#include <lua.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vurirwork {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The list is one function-local static, so it outlives a single test. The fixture clears it
// before and after each test, and the tests clear it again between the rows of a table. It is
// returned by reference so that Notes().clear() works on the shared list itself.
Strings& Notes()
{
    static Strings notes;
    return notes;
}

void Note(const std::string& line) { Notes().push_back(line); }

// The notes that begin with the prefix.
Strings NotesOf(const std::string& prefix)
{
    Strings out;
    for (const std::string& line : Notes())
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

int NoteFromScript(lua_State* L)
{
    // lua_tostring gives null for a value that is neither a string nor a number; "?" then stands
    // in the note, because building a std::string from null is undefined. The 0 returned below
    // tells Lua that there are no results on the stack.
    const char* text = lua_tostring(L, 1);
    Note(std::string("Script ") + (text ? text : "?"));
    return 0;
}

// "Name", " data" when there is one, then " key=value" in name order.
std::string Describe(const Message& message)
{
    std::ostringstream text;
    text << message.getPublisher();
    if (!message.getData().empty())
        text << " " << message.getData();
    for (const auto& value : message.getVariables().values()) {
        text << " " << value.first << "=";
        const VariableSet::Value& v = value.second;
        // The pointer form of boost::get returns null on another type instead of throwing, so the
        // chain can try the types one after the other. A value of a type not tried here would
        // leave just "key=" in the text.
        if (const bool* b = boost::get<bool>(&v))
            text << (*b ? "true" : "false");
        else if (const int* i = boost::get<int>(&v))
            text << *i;
        else if (const float* f = boost::get<float>(&v))
            text << *f;
        else if (const std::string* s = boost::get<std::string>(&v))
            text << *s;
        else if (const IPoint* p = boost::get<IPoint>(&v))
            text << p->x << "," << p->y;
    }
    return text.str();
}

// The ranch scene and the hub as the persons reach them, by layer.
class Probe : public GUI::Widget
{
public:
    // One class serves both layers: the widget made as "Garden" notes its messages as "Ranch ...",
    // one with another name as "Hub ...". The flag is worked out once from the name, so the rows
    // can tell where a message arrived.
    explicit Probe(const std::string& widgetName) : GUI::Widget(widgetName), ranch(widgetName == "Garden") {}
    void AcceptMessage(const Message& message) override { Note((ranch ? "Ranch " : "Hub ") + Describe(message)); }
    const bool ranch;
};

// Stands in for the mouse cursor and counts how often the pressed look is asked for. The fixture
// installs it as the current cursor; the click helper sets the count back to 0, while the bed test
// lets it add up over its rounds.
class PressCounter : public Core::Cursor
{
public:
    void ShowPressed() override { ++presses; }
    int presses = 0;
};

// Registers itself as the game's sounds for as long as it lives. It is a member of the fixture, so
// it is in place before the constructor's body builds the hand and is withdrawn after the
// destructor's body has destroyed him.
class Sounds : public GameSounds
{
public:
    Sounds() { SetGameSounds(this); }
    ~Sounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool loop) override
    {
        Note("Sample " + name + (loop ? " loop" : ""));
        // Ids count up from 1 within a test, so the first sample played can be recognised later:
        // the shears' loop is sample 1, and its fades are noted as "Fade 1 ...".
        return ++lastId;
    }
    void FadeSampleTo(int id, float time, float volume) override
    {
        std::ostringstream line;
        line << "Fade " << id << " " << time << " " << volume;
        Note(line.str());
    }
    int lastId = 0;
};

// Frames without pixels: the animation only keeps its time.
class BlankFrames : public Render::Detail::AnimationDataProvider
{
public:
    // Fills in the sizes and the frame count by itself, since Load does nothing. places gets one
    // entry per frame, so that the two agree.
    explicit BlankFrames(int frames) : AnimationDataProvider("blank")
    {
        frameWidth = frameHeight = textureWidth = textureHeight = 8;
        frameCount = frames;
        places.resize(std::size_t(frames));
    }
    void Load() override {}
    void Unload() override {}
    void DecodeFrame(int) override {}
    // The empty rectangle says that no part of the frame was written; the pixel buffer is left
    // untouched.
    IRect CopyFrame(int, uint8_t*) override { return IRect(); }
};

std::shared_ptr<Render::StreamingAnimation> Frames(int count)
{
    return std::make_shared<Render::StreamingAnimation>(std::make_shared<BlankFrames>(count));
}

// The ranch hand with the behaviours of his other chores noted.
class Hand : public LittlePeople
{
public:
    // These overrides keep the chores from starting and record the call with its arguments
    // instead. Two arguments are parted by "|", so a note such as "RunFeedHen |FeedHen4" shows
    // which of the two was left empty.
    void RunDarts(const std::string& a, const std::string& b) override { Note("RunDarts " + a + "|" + b); }
    void RunShearObject(const std::string& a, const std::string& b) override { Note("RunShearObject " + a + "|" + b); }
    void RunWaterObject(const std::string& a, const std::string& b) override { Note("RunWaterObject " + a + "|" + b); }
    void RunFeedDog(const std::string& a) override { Note("RunFeedDog " + a); }
    void RunTalkPhone(const std::string& a) override { Note("RunTalkPhone " + a); }
    void RunRockingChair(const std::string& a) override { Note("RunRockingChair " + a); }
    void RunFeedHen(const std::string& a, const std::string& b) override { Note("RunFeedHen " + a + "|" + b); }
    void RunSprinkler(const std::string& a) override { Note("RunSprinkler " + a); }
    void RunHoney(const std::string& a, const std::string& b) override { Note("RunHoney " + a + "|" + b); }
    void RunWatercan(const std::string& name, int index) override
    {
        // With noteWatering on, the call is just noted like the other chores. The watering test
        // turns it off to run the real RunWatercan and look at the queue it builds.
        if (noteWatering)
            Note("RunWatercan " + name + " " + std::to_string(index));
        else
            LittlePeople::RunWatercan(name, index);
    }
    bool StartPhoneCall() override
    {
        // Reports success without a call being started. The name noted is the one the handler
        // chose beforehand, which is what the Shift+w test reads.
        Note("StartPhoneCall " + phoneDialogName);
        return true;
    }
    void OnEditorKey(int key) override { Note(std::string("EditorKey ") + static_cast<char>(key)); }
    void OnEditorMouseDown(const IPoint&) override { Note("EditorDown"); }
    bool noteWatering = true;
};

const char kScripts[] = R"(
function Vurir_AcceptMessage(m) Note('Vurir_AcceptMessage ' .. m:getPublisher()) end
function StartHelloPlayer(m) Note('StartHelloPlayer') end
function Vurir_NotBuy() Note('Vurir_NotBuy') end
function Vurir_IsBuy(d) Note('Vurir_IsBuy ' .. d) end
function LP_AfterTutorial(d) Note('LP_AfterTutorial ' .. d) end
function LP_AfterAction(d) Note('LP_AfterAction ' .. d) end
function SomeMult(m) Note('SomeMult ' .. m:getPublisher()) end
function OnClick(m) Note('OnClick ' .. m:getVariables():getFloat('TimeFromLastClick')) end
function VurirOnClick(m) Note('VurirOnClick ' .. m:getVariables():getFloat('TimeFromLastClick')) end
function ClickInQuest(v) Note('ClickInQuest ' .. v:getString('namePers')) end
function ClickInISpy(v) Note('ClickInISpy ' .. v:getString('namePers')) end
function StartActionOnClick(v) Note('StartActionOnClick ' .. v:getString('actionName') .. ' ' .. v:getString('posName')) end
function Vurir_RunRandomAction(n) Note('Vurir_RunRandomAction ' .. n) end
function VurirGetNameIdleAnim(t) return 'Neytral' end
function VurirGetNameIdleAnimForTalk(t) return 'Neytral' end
)";

class HandWork : public ::testing::Test
{
protected:
    HandWork()
    {
        // A fixed seed makes the random choices repeat from run to run. Tests that depend on one
        // particular draw seed again through SeedForCoin.
        SeedRandom(7);
        Notes().clear();
        Core::InputState::Clear();
        PersParent::mapsLoaded = true;
        // The grid is a static of PersParent and so is shared with other tests. It is kept here,
        // emptied for this test and put back in the destructor; tests that need paths fill it with
        // OpenGrid.
        savedGrid = PersParent::pathMap;
        PersParent::pathMap.clear();
        // The state has to be open before anything is registered or run in it. Note is registered
        // before a script function is called, which is when the name is looked up, and the scripts
        // are loaded before the hand is made.
        lua_State* L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
        lua_register(L, "Note", &NoteFromScript);
        RunLuaString(kScripts);
        // Two layers with the names by which messages find the ranch and the hub, each holding a
        // Probe as receiver. They are made with new and handed on; the destructor clears them
        // through DeleteAllLayers.
        for (const char* name : {"Garden", "Shop"}) {
            auto* layer = new Layer(name);
            layer->AddWidget(new Probe(name));
            Core::guiManager().AddLayer(layer);
        }
        // cursor is a member of the fixture and dies with it, so the former cursor is remembered
        // and set again in the destructor. Otherwise the global pointer would be left dangling.
        savedCursor = Core::GetCurrentCursor();
        Core::SetCurrentCursor(&cursor);
        // He is made last, when scripts, layers, sounds and cursor are there to be used. The place
        // (400, 300) is the base for many expected figures below, for example the drop points at
        // equal distance and the box the mouse is tested against.
        hand = std::make_unique<Hand>();
        hand->x = 400.0f;
        hand->y = 300.0f;
    }
    ~HandWork() override
    {
        // He goes first, while the scripts, the layers and the sounds still exist, so whatever he
        // does on being destroyed finds them in place. The layers and the Lua state follow after
        // him.
        hand.reset();
        Core::SetCurrentCursor(savedCursor);
        Core::guiManager().DeleteAllLayers();
        Core::CloseLuaState();
        PersParent::pathMap = savedGrid;
        // DevMode, the pressed keys and the effect library are global. The tests that set them do
        // not undo it themselves, so without these lines later tests would start with Shift held
        // or the developer keys on.
        gameInfo.globals.erase("DevMode");
        Core::InputState::Clear();
        ClearEffectLibrary();
        Notes().clear();
    }

    // Counts a piece of text in everything logged since the test began. The count is not reset
    // between rows, so an expected number is the total up to that point; searching on from at + 1
    // counts overlapping matches too.
    int LogCount(const std::string& piece) const
    {
        const std::string text = log.Text();
        int n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }
    // A grid of 64 lines of 64 open cells, 16 px apart along a line's
    // number and 12 px along a cell's: line l, cell c stands at (16 l, 12 c).
    static void OpenGrid()
    {
        PersParent::pathMap.assign(64, std::vector<PathCell>(64));
        for (int l = 0; l < 64; ++l)
            for (int c = 0; c < 64; ++c) {
                PathCell& cell = PersParent::pathMap[std::size_t(l)][std::size_t(c)];
                cell.x = 16 * l;
                cell.y = 12 * c;
                cell.open = true;
                cell.numPerson = 4;
            }
    }
    // The first queued action that ends with the message, or null.
    const ActionRecord* EndingWith(const std::string& message) const
    {
        // Looks at all end messages of each action, not just the last. The pointer returned points
        // into hand->actions, so it must be used before the queue is changed again.
        for (const ActionRecord& action : hand->actions)
            for (const TimedMessage& end : action.endMessages)
                if (end.message.is(message))
                    return &action;
        return nullptr;
    }
    Strings QueueNames() const
    {
        // Writes the queue as short words for comparison: type 2 is a walk with its target, type 6
        // an animation, "back" when it is played in reverse, and the rest reads as "wait". Speeds,
        // counts and directions are left out and are checked on the actions themselves.
        Strings names;
        for (const ActionRecord& action : hand->actions)
            names.push_back(action.type == 2 ? "walk " + std::to_string(action.target.x) + "," +
                                                   std::to_string(action.target.y)
                                             : action.type == 6 ? (action.reversed ? "back " : "anim ") + action.name
                                                                : "wait");
        return names;
    }

    // The order of the members matters. They are destroyed from last to first, so log, boxes,
    // sounds and cursor outlive the hand, even if the destructor's body had not already reset him.
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    Sounds sounds;
    PressCounter cursor;
    Core::Cursor* savedCursor = nullptr;
    PersParent::Grid savedGrid;
    std::unique_ptr<Hand> hand;
};

// A seed whose first RandomInt (0, 2) gives r.
void SeedForCoin(int r)
{
    // Tries seeds in turn and sets the found one again, because the trial draw has used up the
    // first number. It holds just for the next draw: tested code that drew another number first
    // would get a different coin. An r that RandomInt (0, 2) cannot give would loop without end;
    // the tests ask for 0 and 1.
    for (unsigned seed = 1;; ++seed) {
        SeedRandom(seed);
        if (RandomInt(0, 2) == r) {
            SeedRandom(seed);
            return;
        }
    }
}

} // namespace vurirwork

using namespace vurirwork;

// ---- the handler -------------------------------------------------------------------------------------

TEST_F(HandWork, HandlerForwardsSendsAndCallsTheScriptsRowByRow)
{
    // A message and the full list of notes it must leave. The whole list is compared, so an extra
    // message or a wrong order fails too, as with the fountain, where the butterflies are scared
    // first and then released.
    struct Row
    {
        Message message;
        Strings notes;
    };
    Message openHive("OpenHive");
    openHive.getVariables().setInt("num", 2);
    Message dog("TalkWithDog");
    dog.getVariables().setPoint("posDog", IPoint(5, 6));
    dog.getVariables().setInt("arrowDog", 3);
    Message dart("SendAddDart");
    dart.getVariables().setPoint("pos", IPoint(1, 2));
    dart.getVariables().setString("timeScale", "fast"); // mistyped: 0
    // Sent without "pos" on purpose: the ranch still gets the variable, filled with the point 0,0.
    Message butterfly("CallButterfly");
    // A row with an empty list is a message taken in silence. A publisher he does not know, like
    // "Whatever", is handed to the script Vurir_AcceptMessage, so a message dropped from the
    // handler would show up there.
    const Row rows[] = {
        {Message("SitChair"), {"Ranch SitChair"}},
        {Message("ReadyToDialog"), {"Ranch PersReadyToDialog Vurir"}},
        {Message("FinishDialogAction"), {"Ranch FinishDialogAction Vurir"}},
        {Message("ToGarden_ScareFountain"), {"Ranch ScareButterflies Fountain", "Ranch UnScareButterflies Fountain"}},
        {Message("StartPhoneCall"), {"Ranch PhoneCall"}},
        {Message("StartTakePhone"), {"Ranch TakePhone"}},
        {Message("StartDropPhone"), {"Ranch DropPhone"}},
        {Message("CallBirdToEat"), {"Ranch CallBirdToCage"}},
        {Message("FeedDog"), {"Ranch ToDog_GoEat"}},
        {Message("StartFeedDog"), {"Ranch ToDog_StartFeedDog"}},
        {Message("ScareButterfly"), {"Ranch PeopleScareButterfly"}},
        {Message("SendDeleteDart"), {"Ranch DeleteDart"}},
        {dart, {"Ranch AddDart pos=1,2 timeScale=0"}},
        {butterfly, {"Ranch PeopleCallButterfly pos=0,0"}},
        {Message("StopTalkPhone"), {"Hub EndHistoryMode"}},
        {Message("StartHelloPlayer"), {"Script StartHelloPlayer"}},
        {Message("EndBuy"), {"Script Vurir_NotBuy"}},
        {Message("IsBuy", "Bench"), {"Script Vurir_IsBuy Bench"}},
        {Message("StartActionAfterTutorial", "Dig"), {"Script LP_AfterTutorial Dig"}},
        {openHive, {"Ranch OpenHive num=2"}},
        {Message("PlaySoundTakeLeyka"), {}},
        {Message("SetSkipTutorial"), {}},
        {Message("Whatever"), {"Script Vurir_AcceptMessage Whatever"}},
    };
    for (const Row& row : rows) {
        Notes().clear();
        hand->AcceptMessage(row.message);
        EXPECT_EQ(Notes(), row.notes) << row.message.getPublisher();
    }
    // One hand goes through all the rows, so these values were set by the first row and by
    // "OpenHive" and have come through the messages after them unchanged.
    EXPECT_TRUE(hand->onChair);
    EXPECT_EQ(hand->hiveNumber, 2);

    // The dog's call copies the values and plays one of three calls.
    Notes().clear();
    hand->AcceptMessage(dog);
    ASSERT_EQ(Notes().size(), 2u);
    // arrowDog stands before posDog because Describe writes in name order, although posDog was set
    // first. The message is sent before the sound is played, hence index 0.
    EXPECT_EQ(Notes()[0], "Ranch ToDog_TalkWithMan arrowDog=3 posDog=5,6");
    EXPECT_TRUE(Notes()[1] == "Sample PeopleCallDog1" || Notes()[1] == "Sample PeopleCallDog2" ||
                Notes()[1] == "Sample PeopleCallDog3")
        << Notes()[1];
}

TEST_F(HandWork, BehaviourNamesDirectionsAndTalkReadTheirData)
{
    const std::pair<const char*, int> behaviours[] = {{"Sprinkler", 25}, {"DartDream", 5}, {"DartsDream", 5},
                                                      {"LeykaDream", 1}, {"Juggling", 1}, {"None", 0}};
    // 7 is none of the expected numbers, so a first message that was ignored would be noticed.
    // Several names may share a number: both dart dreams give 5, "LeykaDream" and "Juggling" both
    // 1.
    hand->behaviourNumber = 7;
    for (const auto& b : behaviours) {
        hand->AcceptMessage(Message("SetBehaviour", b.first));
        EXPECT_EQ(hand->behaviourNumber, b.second) << b.first;
    }

    // Text that is no number turns him to 0; a direction outside 0..7 is
    // refused, reported.
    const std::pair<const char*, int> turns[] = {{"3", 3}, {"abc", 0}, {"9", 0}, {"6", 6}, {"-1", 6}};
    // The order of the turns matters, since a refused one leaves the direction of the turn before:
    // "9" keeps the 0 from "abc", "-1" keeps the 6. "abc" counts as a valid 0 and is not reported,
    // which makes two reports in all.
    for (const auto& t : turns) {
        hand->AcceptMessage(Message("Rotate", t.first));
        EXPECT_EQ(hand->direction, t.second) << t.first;
    }
    EXPECT_EQ(LogCount("Vurir can't turn to direction"), 2);

    Core::TextTable& table = Core::GetTextTable();
    // The table is reached through a global function, so the text put in here is deleted and its
    // entry erased at the end of this block; a leftover entry would point to freed memory. The
    // talk queue is emptied before the text is deleted.
    table.texts["HandLine"] = new TText(TextStyle(), "Hello there");
    hand->AcceptMessage(Message("TalkText", "Empty"));
    EXPECT_TRUE(hand->talkQueue.empty());
    // A known text is refused in dialog state 5 and queued in state 0, so the refusal comes from
    // the state and not from the text.
    hand->dialogState = 5;
    hand->AcceptMessage(Message("TalkText", "HandLine"));
    EXPECT_TRUE(hand->talkQueue.empty());
    hand->dialogState = 0;
    hand->AcceptMessage(Message("TalkText", "HandLine"));
    EXPECT_EQ(hand->talkQueue.size(), 1u);
    hand->talkQueue.clear();
    delete table.texts["HandLine"];
    table.texts.erase("HandLine");

    // A purchase already waiting is not designed twice; a second one is
    // moved to the front.
    hand->AcceptMessage(Message("DesignPurchase", "Bench"));
    hand->AcceptMessage(Message("DesignPurchase", "Bench"));
    ASSERT_EQ(hand->newPurchases.size(), 1u);
    hand->AcceptMessage(Message("BuyNewPurchase", "Fence"));
    ASSERT_EQ(hand->newPurchases.size(), 2u);
    // Each entry is a purchase number and a flag that is true when it came from "DesignPurchase".
    // "Fence" (2) arrived later by "BuyNewPurchase" and has gone in front of "Bench" (9).
    EXPECT_EQ(hand->newPurchases[0], std::make_pair(2, false));
    EXPECT_EQ(hand->newPurchases[1], std::make_pair(9, true));
}

TEST_F(HandWork, DeveloperKeysOnlyInDevModeAndShiftWCyclesThePhoneDialogues)
{
    // A key travels as the decimal text of its code: 's' is sent as "115". The characters are
    // passed as ints so that to_string writes the number.
    auto key = [this](int code) { hand->AcceptMessage(Message("KeyPress", std::to_string(code))); };
    key('s');
    EXPECT_FALSE(hand->pathMapEditor);
    EXPECT_EQ(NotesOf("Script").size(), 0u);

    gameInfo.setGlobalBool("DevMode", true);
    // The key is a switch, so two presses leave the editor off again. That is needed for the keys
    // that follow, which are meant for him and not for the editor.
    key('s');
    key('s');
    EXPECT_FALSE(hand->pathMapEditor);
    key('5');
    key('#');
    key('x');
    // A digit and '#' reach SomeMult with the character itself as the message's name; 'x' in the
    // same run calls nothing.
    EXPECT_EQ(NotesOf("Script SomeMult"), (Strings{"Script SomeMult 5", "Script SomeMult #"}));
    key('c');
    EXPECT_EQ(NotesOf("Script Vurir_AcceptMessage"), Strings{"Script Vurir_AcceptMessage PlayBuildSound"});
    // The same "PlayBuildSound" goes two ways, to the script above and to the ranch here.
    EXPECT_EQ(NotesOf("Ranch PlayBuildSound").size(), 1u);
    // With the editor on, its keys go on to it.
    key('s');
    key('q');
    key('[');
    key('m');
    // 'm' is pressed as well but is missing from the list, so the editor is given chosen keys and
    // not whatever is typed.
    EXPECT_EQ(NotesOf("EditorKey"), (Strings{"EditorKey q", "EditorKey ["}));
    key('s');

    // Shift+w: no file, reported, no call.
    filestest::ScratchFolder folder;
    // Key 16 stays down through the rest of the test and is released by the fixture's destructor,
    // which clears the input state.
    Core::InputState::SetKeyDown(16, true);
    key('w');
    EXPECT_EQ(LogCount("Vurir can't read PhoneDialog.xml"), 1);
    EXPECT_TRUE(NotesOf("StartPhoneCall").empty());
    // The file exists now but has no Dialogs element, which gives another report than the missing
    // file did. That the result changes between two presses also shows that the file is read again
    // on a press.
    filestest::WriteFile(folder.path / "PhoneDialog.xml", "<PhoneDialog/>");
    key('W');
    EXPECT_EQ(LogCount("Vurir has no Dialogs in PhoneDialog.xml"), 1);
    EXPECT_TRUE(NotesOf("StartPhoneCall").empty());

    filestest::WriteFile(folder.path / "PhoneDialog.xml",
                         "<PhoneDialog><Dialogs Name='A'/><Dialogs Name='B'/><Dialogs Name='C'/></PhoneDialog>");
    // Four presses over three dialogues show the wrap: from nothing to A, then B, C and back to A.
    // The place in the round is kept by name in lastPhoneDialog, not as an index.
    for (int i = 0; i < 4; ++i)
        key('w');
    EXPECT_EQ(NotesOf("StartPhoneCall"), (Strings{"StartPhoneCall A", "StartPhoneCall B", "StartPhoneCall C",
                                                  "StartPhoneCall A"}));
    EXPECT_EQ(hand->lastPhoneDialog, "A");
    // With key 17 held as well, the press takes the fixed dialogue "Example" instead of the next
    // in the file and clears lastPhoneDialog, so the round would begin at the first dialogue
    // again.
    Core::InputState::SetKeyDown(17, true);
    key('w');
    EXPECT_EQ(NotesOf("StartPhoneCall").back(), "StartPhoneCall Example");
    EXPECT_EQ(hand->lastPhoneDialog, "");
}

TEST_F(HandWork, TutorialShoppingAndMainMenuSwitchHisDialogState)
{
    hand->trainPoints["Gate"] = ArrowPoint{IPoint(300, 200), 2};
    // In state 7 the tutorial's start is not his to handle: the message goes on to the script and
    // the state stays, even though the point "Gate" is known.
    hand->dialogState = 7;
    hand->AcceptMessage(Message("StartTutorial", "Gate"));
    EXPECT_EQ(NotesOf("Script Vurir_AcceptMessage"), Strings{"Script Vurir_AcceptMessage StartTutorial"});
    EXPECT_EQ(hand->dialogState, 7);

    hand->dialogState = 0;
    // A point that is not among trainPoints starts nothing: no state 9 and no walk. Were the state
    // set first, he would be held in a tutorial with nothing to do.
    hand->AcceptMessage(Message("StartTutorial", "Nowhere"));
    EXPECT_EQ(hand->dialogState, 0);
    EXPECT_TRUE(hand->actions.empty());
    hand->AcceptMessage(Message("StartTutorial", "Gate"));
    EXPECT_EQ(hand->dialogState, 9);
    ASSERT_FALSE(hand->actions.empty());
    EXPECT_EQ(hand->actions[0].target, IPoint(300, 200));
    EXPECT_FLOAT_EQ(hand->actions[0].walkSpeed, 6.0f);
    // A stop changes nothing in the tutorial.
    const std::size_t queued = hand->actions.size();
    hand->AcceptMessage(Message("EndReadLetter"));
    EXPECT_EQ(hand->actions.size(), queued);
    // Ending the tutorial is what clears the walk that the stop above had to leave alone.
    hand->AcceptMessage(Message("EndTutorial"));
    EXPECT_EQ(hand->dialogState, 0);
    EXPECT_TRUE(hand->actions.empty());

    hand->AcceptMessage(Message("StartMainMenuMode"));
    EXPECT_EQ(hand->dialogState, 3);
    // The main menu has its own state, 3, and its own behaviour, 21; both must return to 0, or a
    // later click would find him busy.
    EXPECT_EQ(hand->behaviourNumber, 21);
    hand->AcceptMessage(Message("EndMainMenuMode"));
    EXPECT_EQ(hand->dialogState, 0);
    EXPECT_EQ(hand->behaviourNumber, 0);
}

// ---- a click on a ranch object --------------------------------------------------------------------

TEST_F(HandWork, StartActionStartsTheObjectsBehaviourUnlessAlreadyRunning)
{
    // Sends one click with everything that could hold it back out of the way: the timer stands at
    // 5, past the two seconds required, and notes and presses start at nothing. behaviour is what
    // he is taken to be doing already. Dialog state and walking are left as the test set them.
    auto click = [this](const char* purchase, int behaviour) {
        Notes().clear();
        cursor.presses = 0;
        hand->startActionTimer = 5.0f;
        hand->behaviourNumber = behaviour;
        Message action("StartAction");
        action.getVariables().setString("name", purchase);
        action.getVariables().setString("nameObject", std::string(purchase) + "P1Mex");
        hand->AcceptMessage(action);
    };
    auto numbered = [](const std::string& note, const std::string& prefix) {
        if (note.compare(0, prefix.size(), prefix) != 0)
            return false;
        // atoi gives 0 when no digit follows the prefix, so a name without its number is refused
        // along with numbers above 10. "RunDarts PlayDarts|..." would fail in this way.
        const int n = std::atoi(note.c_str() + prefix.size());
        return n >= 1 && n <= 10;
    };
    struct Row
    {
        const char* purchase;
        int behaviour;
        const char* started; // prefix of the note, numbered 1..10; "" none
        int presses;
    };
    // The second column is the behaviour already running. Where it matches the object's own,
    // nothing starts, but the press may still be shown: "Phone" at 13 and "Sprinkler" at 25 count
    // one press, "Dartboard" at 5 and "Hive" at 19 none. "Road" is no object he works with.
    const Row rows[] = {
        {"Phone", 0, "RunTalkPhone TalkPhone", 1},       {"Phone", 13, "", 1},
        {"Kreslo", 0, "RunRockingChair RockingInChair", 1}, {"Chicken", 0, "RunFeedHen |FeedHen", 1},
        {"Sprinkler", 0, "RunSprinkler VurirRunSprinkler", 1}, {"Sprinkler", 25, "", 1},
        {"Dartboard", 0, "RunDarts PlayDarts", 1},        {"Dartboard", 5, "", 0},
        {"Hive", 0, "RunHoney TakeHoney", 1},             {"Hive", 19, "", 0},
        {"Kennel", 11, "", 1},                            {"Bench", 3, "", 1},
        {"Road", 0, "", 0},
    };
    for (const Row& row : rows) {
        click(row.purchase, row.behaviour);
        const Strings started = NotesOf("Run");
        if (*row.started) {
            ASSERT_EQ(started.size(), 1u) << row.purchase;
            EXPECT_TRUE(numbered(started[0], row.started)) << started[0];
            // A start sets the timer back to 0, which begins the two seconds in which further
            // clicks are passed over.
            EXPECT_FLOAT_EQ(hand->startActionTimer, 0.0f) << row.purchase;
        } else {
            EXPECT_TRUE(started.empty()) << row.purchase << " " << row.behaviour;
        }
        EXPECT_EQ(cursor.presses, row.presses) << row.purchase << " " << row.behaviour;
        EXPECT_TRUE(hand->dreamFlag);
    }
    click("Bench", 0);
    EXPECT_EQ(NotesOf("Script"), Strings{"Script Vurir_RunRandomAction Sitting"});
    // The bench names no fixed behaviour but lets the script pick one of the "Sitting" kind; this
    // single click shows the press twice.
    EXPECT_EQ(cursor.presses, 2);
    click("Kennel", 0);
    EXPECT_EQ(NotesOf("Run"), Strings{"RunFeedDog "});

    // A bush while he already cuts and the coin says cut: nothing, pressed.
    SeedForCoin(0);
    click("Bush", 2);
    EXPECT_TRUE(NotesOf("Run").empty());
    EXPECT_EQ(cursor.presses, 1);
    SeedForCoin(1);
    click("Bush", 2);
    ASSERT_EQ(NotesOf("Run").size(), 1u);
    EXPECT_TRUE(numbered(NotesOf("Run")[0], "RunWaterObject BushP1Mex|WatercanBush"));
    // A flowerbed: the tool he was not using.
    SeedForCoin(0);
    click("Flowerbed", 2);
    EXPECT_EQ(NotesOf("Run"), Strings{"RunWatercan Flowerbed -1"});
    SeedForCoin(1);
    click("Flowerbed", 1);
    ASSERT_EQ(NotesOf("Run").size(), 1u);
    EXPECT_TRUE(numbered(NotesOf("Run")[0], "RunShearObject Flowerbed|Shears"));

    // Within two seconds of the last start, in dialog state 4, or while
    // on the phone (and standing): nothing.
    click("Phone", 0);
    // The message is built by hand here, since the helper would set the timer to 5 again and hide
    // the check. 1.9 lies just under the limit.
    hand->startActionTimer = 1.9f;
    Notes().clear();
    Message again("StartAction");
    again.getVariables().setString("name", "Phone");
    hand->AcceptMessage(again);
    EXPECT_TRUE(NotesOf("Run").empty());
    hand->dialogState = 4;
    click("Phone", 0);
    EXPECT_TRUE(NotesOf("Run").empty());
    hand->dialogState = 0;
    // On the phone (behaviour 12) the click depends on whether he walks: standing, it leaves no
    // note at all; walking, it goes to the script OnClick with the time since his last phrase,
    // 2.5, which is then set to 0.
    hand->timeSincePhrase = 2.5f;
    click("Phone", 12);
    EXPECT_TRUE(Notes().empty());
    hand->walking = true;
    click("Phone", 12);
    EXPECT_EQ(Notes(), Strings{"Script OnClick 2.5"});
    EXPECT_FLOAT_EQ(hand->timeSincePhrase, 0.0f);
    hand->walking = false;
}

TEST_F(HandWork, ABedClickSendsTheWorkToTheScriptsUnlessHeIsOnHisWay)
{
    // The behaviour number that belongs to each work the bag can give. The script gets the work's
    // name, he keeps the number, and the two must fit.
    const std::pair<const char*, int> works[] = {{"GroundWatercan", 1}, {"Dig", 18}, {"GrabliWork", 17}};
    for (int i = 0; i < 3; ++i) {
        Notes().clear();
        hand->startActionTimer = 5.0f;
        // He is set idle before each round. Otherwise a draw of the work he is on his way to would
        // be passed over and no script call would be noted.
        hand->behaviourNumber = 0;
        Message action("StartAction");
        action.getVariables().setString("name", "Beds");
        action.getVariables().setString("nameObject", "BedsP1Mex");
        hand->AcceptMessage(action);
        const Strings calls = NotesOf("Script StartActionOnClick");
        ASSERT_EQ(calls.size(), 1u);
        // Which work comes is left to the bag, so any of the three is accepted, as long as the
        // number set belongs to the name sent.
        bool known = false;
        for (const auto& work : works)
            if (calls[0] == std::string("Script StartActionOnClick ") + work.first + " Beds") {
                known = true;
                EXPECT_EQ(hand->behaviourNumber, work.second);
                // On his way to that work (no tool yet): the same click does
                // nothing; the bag may give the next work, so only its own
                // number is tested.
            }
        EXPECT_TRUE(known) << calls[0];
    }
    // The presses are not reset between the rounds, so 3 means one for each click.
    EXPECT_EQ(cursor.presses, 3);
}

// ---- the barn door ------------------------------------------------------------------------------------

TEST_F(HandWork, AWalkOutOfTheBarnGoesThroughTheDoorAndKeepsItsEndMessages)
{
    OpenGrid();
    // The animation's name ends in the direction he faces at the door, 5 on the way out and 1 on
    // the way in. It has to be there under that name for the door step to play.
    hand->animations["Vurir_EnterDoor5"] = Frames(8);
    hand->x = 100.0f;
    hand->y = 400.0f;
    hand->savedYBound = hand->yBound = 10.0f;
    // The end message is added after the walk is queued and before it starts. On starting, the
    // walk is replaced by one to the door; its real target, direction and speed travel in the
    // "EnterDoor" message, and "Arrived" is set aside in savedEndMessages.
    hand->WalkTo(IPoint(600, 300), 3, 1.5f);
    hand->AddEndMessageToLastAction(Message("Arrived"));
    hand->StartFirstAction();
    ASSERT_EQ(hand->actions.size(), 1u);
    EXPECT_EQ(hand->actions[0].target, IPoint(76, 414));
    EXPECT_EQ(hand->actions[0].direction, 5);
    ASSERT_EQ(hand->actions[0].endMessages.size(), 1u);
    EXPECT_EQ(Describe(hand->actions[0].endMessages[0].message), "EnterDoor In=false arrow=3 dest=600,300 speed=1.5");

    // At the door: the door animation, out past it, then on to the target
    // with the first walk's own end messages.
    hand->walking = false;
    hand->x = 76.0f;
    hand->y = 414.0f;
    hand->FinishCurrentAction();
    EXPECT_EQ(QueueNames(), (Strings{"anim Vurir_EnterDoor5", "walk 249,488", "walk 600,300"}));
    EXPECT_EQ(hand->currentAnim, "Vurir_EnterDoor5");
    // The bound has gone from 10 to 35, up by the same 25 that the door step adds to his y (414 to
    // 439).
    EXPECT_FLOAT_EQ(hand->yBound, 35.0f);
    // "Arrived" hangs on the third action, not on the door animation, so whoever waits for it
    // hears of it at the true target. The saved list must be empty afterwards, or a later walk
    // through the door would send it again.
    ASSERT_EQ(hand->actions[2].endMessages.size(), 1u);
    EXPECT_EQ(hand->actions[2].endMessages[0].message.getPublisher(), "Arrived");
    EXPECT_EQ(hand->actions[2].direction, 3);
    EXPECT_FLOAT_EQ(hand->actions[2].walkSpeed, 1.5f);
    EXPECT_TRUE(hand->savedEndMessages.empty());
    // The door animation done, he stands outside it.
    hand->FinishCurrentAction();
    // The step out moves him by 50 and 25, from (76, 414) to (126, 439), and the walk to (249,
    // 488) goes on from there.
    EXPECT_FLOAT_EQ(hand->x, 126.0f);
    EXPECT_FLOAT_EQ(hand->y, 439.0f);
    EXPECT_EQ(hand->actions.front().target, IPoint(249, 488));
}

TEST_F(HandWork, AWalkIntoTheBarnEntersByItsDoorUnlessInTheDoorwayOrCarrying)
{
    OpenGrid();
    hand->animations["Vurir_EnterDoor1"] = Frames(8);
    hand->x = 600.0f;
    hand->y = 300.0f;
    // The -1 gives no direction for the end of the walk. The start at x 600 and the target at x
    // 100 lie on different sides of the barn's edge, so the way leads by the door's outer side.
    hand->WalkTo(IPoint(100, 400), -1, 1.0f);
    hand->StartFirstAction();
    EXPECT_EQ(hand->actions[0].target, IPoint(134, 443));
    EXPECT_EQ(hand->actions[0].direction, 1);
    hand->walking = false;
    hand->x = 134.0f;
    hand->y = 443.0f;
    hand->FinishCurrentAction();
    EXPECT_EQ(QueueNames(), (Strings{"anim Vurir_EnterDoor1", "walk 100,400"}));
    // Going in, the step is the other way round, from (134, 443) to (84, 418), and it has been
    // made already while the door animation stands first in the queue.
    EXPECT_FLOAT_EQ(hand->x, 84.0f);
    EXPECT_FLOAT_EQ(hand->y, 418.0f);

    struct Case
    {
        FPoint from;
        IPoint to;
        const char* held;
    };
    // (560, 700) is the doorway's cell (35, 58); the barn's edge is x 225.
    const Case direct[] = {{{100.0f, 400.0f}, {560, 700}, ""}, {{560.0f, 700.0f}, {100, 400}, ""},
                           {{100.0f, 400.0f}, {600, 300}, "Leyka"}, {{226.0f, 400.0f}, {600, 300}, ""},
                           {{100.0f, 400.0f}, {224, 434}, ""}};
    for (const Case& c : direct) {
        hand->actions.clear();
        hand->x = c.from.x;
        hand->y = c.from.y;
        hand->heldObject = c.held;
        hand->WalkTo(c.to, -1, 1.0f);
        hand->StartFirstAction();
        ASSERT_FALSE(hand->actions.empty());
        EXPECT_EQ(hand->actions[0].target, c.to) << c.from.x << "," << c.from.y << " " << c.held;
    }
    // The thing held in the last case is cleared first, since carrying alone would rule out the
    // door. With a wait at the head of the queue, the check has no walk to redirect and reports
    // it.
    hand->heldObject.clear();
    hand->actions.clear();
    hand->Wait(1.0f);
    hand->CheckWalkThrowSaray();
    EXPECT_EQ(LogCount("Check walk throw saray, but not go"), 1);
}

// ---- carrying and watering -------------------------------------------------------------------------------

TEST_F(HandWork, ThingsArePutDownAtTheNearestDropPointOrAtHisFeet)
{
    hand->usableObjects["Leyka"];
    hand->usableObjects["Grabli"];
    hand->usableObjects["Honey"];
    hand->usableObjects["Shovel"];
    // Two points equally near: the first wins.
    hand->dropPoints[0]["RandomPoint"] = {ArrowPoint{IPoint(500, 300), 3}, ArrowPoint{IPoint(300, 300), 2}};
    hand->otherDropPoints = {ArrowPoint{IPoint(203, 455), 1}};
    EXPECT_EQ(hand->FindNearestArrowPoint(hand->dropPoints[0]["RandomPoint"]), 0);
    EXPECT_TRUE(hand->IsOnOtherPoint(203, 455));
    // The place has to match exactly; one pixel off is not on the point.
    EXPECT_FALSE(hand->IsOnOtherPoint(203, 456));

    struct Row
    {
        const char* thing;
        const char* list;
        Strings queue;
        const char* drop;
    };
    // posObj is pos shifted by (-110, -95): 500,300 gives 390,205 and 203,455 gives 93,360. The
    // can is put down by playing its take animation in reverse, with the direction of the drop
    // point in the name, 3 in the first row. A list that does not exist gives no walk and the
    // fixed place -500,0.
    const Row rows[] = {
        {"Leyka", "RandomPoint", {"walk 500,300", "back TakeLeyka3"}, "DropObject Leyka arrow=3 pos=500,300 posObj=390,205"},
        {"Leyka", "Nowhere", {"back TakeLeyka1"}, "DropObject Leyka arrow=1 pos=-500,0 posObj=-610,-95"},
        {"Grabli", "RandomPoint", {"walk 490,711"}, "DropObject Grabli arrow=1 pos=-500,0 posObj=-610,-95"},
        {"Honey", "RandomPoint", {"walk 203,455"}, "DropObject Honey arrow=1 pos=203,455 posObj=93,360"},
        {"Shovel", "RandomPoint", {"walk 203,455"}, "DropObject Shovel arrow=1 pos=-1,-1 posObj=-111,-96"},
    };
    for (const Row& row : rows) {
        hand->actions.clear();
        hand->AddDropActionInPoint(row.thing, row.list, 2.0f);
        Strings queue = QueueNames();
        // A closing wait may follow the put-down; it is taken off, as the rows are about the walk
        // and the animation before it.
        if (!queue.empty() && queue.back() == "wait")
            queue.pop_back();
        EXPECT_EQ(queue, row.queue) << row.thing;
        // The drop may hang on an animation or, for things without one, on the walk itself, so the
        // action is searched for by its message and not taken by index.
        const ActionRecord* drop = EndingWith("DropObject");
        ASSERT_NE(drop, nullptr) << row.thing;
        EXPECT_EQ(Describe(drop->endMessages.back().message), row.drop);
        if (hand->actions[0].type == 2)
            EXPECT_FLOAT_EQ(hand->actions[0].walkSpeed, 2.0f);
    }
    EXPECT_EQ(LogCount("No eny point with arrow"), 1);
    // After digging he puts the spade down where he stands.
    hand->actions.clear();
    // The queue now ends with the digging animation, and that is what makes the following drop
    // play "TakeShovel" on the spot instead of walking to a drop point.
    hand->AddAnimByCountAction("Shovel1", 1.0f, 2, false);
    hand->AddDropActionInPoint("Shovel", "RandomPoint", 1.0f);
    EXPECT_EQ(QueueNames()[1], "anim TakeShovel");
    hand->AddDropActionInPoint("Box", "RandomPoint", 1.0f);
    EXPECT_EQ(LogCount("Vurir hasn't Such Object: Box"), 1);

    // Taking a thing that lies on an other drop point: he walks to the
    // nearest of those; things without a take animation are taken at the
    // end of the walk.
    hand->actions.clear();
    hand->usableObjects["Honey"].place = IPoint(203, 455);
    hand->usableObjects["Honey"].direction = 6;
    hand->AcceptMessage(Message("AddWalkToObjectAction", "Honey"));
    ASSERT_EQ(hand->actions.size(), 1u);
    EXPECT_EQ(hand->actions[0].target, IPoint(203, 455));
    // He ends the walk facing 6, the direction kept with the thing, and not 1, the direction of
    // the drop point at the same place.
    EXPECT_EQ(hand->actions[0].direction, 6);
    EXPECT_EQ(hand->actions[0].endMessages.back().message.getData(), "Honey");
}

TEST_F(HandWork, WateringFetchesTheCanWatersAndPutsItBack)
{
    // The real RunWatercan is wanted here. Without this line the call would leave a note and an
    // empty queue.
    hand->noteWatering = false;
    hand->usableObjects["Leyka"].place = IPoint(300, 330);
    hand->dropPoints[0]["RandomPoint"] = {ArrowPoint{IPoint(203, 455), 1}};
    WateringPosition left{"Bed", IPoint(260, 300), true, 0.0f};
    WateringPosition right{"Bed", IPoint(330, 300), false, 0.0f};
    // "Bed" is the second group, so the search by name has to get past "Bush"; the index then
    // counts within the group found, and 0 is the place at 260,300.
    hand->wateringGroups = {{WateringPosition{"Bush", IPoint(1, 1), false, 0.0f}}, {left, right}};

    hand->RunWatercan("Bed", 0);
    Strings queue = QueueNames();
    if (queue.back() == "wait")
        queue.pop_back();
    // The first wait carries the dream and, at its end, the walk to the can.
    const Strings expected = {"wait",           "anim TakeLeyka",      "walk 260,300",
                              "anim StayToWatercan", "anim Watercan", "back StayToWatercan",
                              "walk 203,455",   "back TakeLeyka1"};
    EXPECT_EQ(queue, expected);
    EXPECT_EQ(hand->actions[2].direction, 7);
    // The number of pours is drawn anew for each watering, so a range is checked.
    const int pours = hand->actions[4].count;
    EXPECT_TRUE(pours >= 2 && pours <= 4) << pours;
    // Ending the first wait puts the walk to the can in front of the take animation. The can's
    // place is therefore read when he sets out, not when the watering is queued.
    hand->FinishCurrentAction();
    EXPECT_EQ(QueueNames()[0], "walk 300,330");
    EXPECT_EQ(QueueNames()[1], "anim TakeLeyka");

    struct Bad
    {
        const char* name;
        int index;
        const char* report;
    };
    // The group "Bed" has the indexes 0 and 1, so 2 is the first one outside. Each of these calls
    // must leave the queue empty and log its own report once, rather than begin to fetch the can.
    const Bad bad[] = {{"Pond", -1, "Vurir hasn't such watercan object, as: Pond"},
                       {"Bed", 2, "Vurir hasn't watercan point 2 for Bed"},
                       {"", -1, "Vurir hasn't eny watercan object on screen"}};
    for (const Bad& b : bad) {
        hand->actions.clear();
        hand->RunWatercan(b.name, b.index);
        EXPECT_TRUE(hand->actions.empty()) << b.name;
        EXPECT_EQ(LogCount(b.report), 1) << b.report;
    }

    // Any shown object: only the groups whose object is on the ranch.
    filestest::ScratchFolder folder;
    fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
    ranchtest::ScopedCreators creators{"staticTexture", "Chicken", "Leaves", "MailBox", "Tom", "Dog", "littlePeople",
                                       "Linda"};
    // The ranch is built from test data copied to the scratch folder. The creators for its object
    // types are registered before it and, being declared earlier, are taken back after it is gone.
    auto garden = std::make_unique<Garden>("Garden");
    ASSERT_FALSE(garden->objects.empty());
    GardenObject* shown = garden->objects.begin()->second;
    shown->SetActive(true);
    hand->wateringGroups.push_back({WateringPosition{shown->name, IPoint(444, 222), false, 0.0f}});
    // Of the three groups just the last has its object on the ranch. Five rounds make a lucky pass
    // unlikely: a blind choice among the three would hit it each time in about one run of 243.
    for (int i = 0; i < 5; ++i) {
        hand->actions.clear();
        hand->RunWatercan("", -1);
        const Strings names = QueueNames();
        EXPECT_NE(std::find(names.begin(), names.end(), "walk 444,222"), names.end());
    }
}

TEST_F(HandWork, PutInHouseStandsHimAtTheDoorAndLightsTheWindow)
{
    hand->Wait(3.0f);
    hand->PutInHouse(4.0f);
    EXPECT_FLOAT_EQ(hand->x, 512.0f);
    EXPECT_FLOAT_EQ(hand->y, 722.0f);
    // The wait of 3 queued before is gone, so going into the house replaces what he was doing. The
    // 4 seconds are split into 3.5 with the window lit and a last 0.5 after "LightOffWindow"; a
    // change to one part must keep the sum.
    ASSERT_EQ(hand->actions.size(), 2u);
    EXPECT_FLOAT_EQ(hand->actions[0].time, 3.5f);
    EXPECT_EQ(hand->actions[0].startMessages.back().message.getPublisher(), "LightOnWindow");
    EXPECT_FLOAT_EQ(hand->actions[1].time, 0.5f);
    EXPECT_EQ(hand->actions[1].startMessages.back().message.getPublisher(), "LightOffWindow");
    EXPECT_EQ(NotesOf("Script"), Strings{"Script LP_AfterAction House"});
}

// ---- the click on him and stopping ---------------------------------------------------------------------

TEST_F(HandWork, PointingAtHimAndClickingByMode)
{
    struct Point
    {
        IPoint at;
        float handY;
        bool over;
    };
    // He stands at (400, y); the box is 60 wide and 80 high above his feet.
    const Point points[] = {{{370, 300}, 300.0f, true},  {{430, 300}, 300.0f, false}, {{429, 379}, 300.0f, true},
                            {{400, 380}, 300.0f, false}, {{400, 299}, 300.0f, false}, {{400, 740}, 732.0f, false},
                            {{400, 740}, 731.0f, true}};
    for (const Point& p : points) {
        hand->y = p.handY;
        hand->MouseMove(p.at);
        EXPECT_EQ(hand->underMouse, p.over) << p.at.x << "," << p.at.y << " at " << p.handY;
        EXPECT_EQ(hand->mouseOver, p.over);
    }
    hand->y = 300.0f;

    // Beside him: the phrase is skipped, the click not taken.
    hand->MouseMove(IPoint(10, 10));
    // False lets the click go on to others. The pointer is moved to the spot before the press, as
    // in play, because whether he is under the mouse is kept from the last MouseMove.
    EXPECT_FALSE(hand->MouseDown(IPoint(10, 10)));
    EXPECT_EQ(NotesOf("Script Vurir_AcceptMessage"), Strings{"Script Vurir_AcceptMessage SkipCurrentPhrase"});

    hand->MouseMove(IPoint(400, 320));
    struct Mode
    {
        int dialogState;
        int side;
        bool walking;
        Strings notes;
        bool resetsTime;
    };
    // He takes the click in every mode, even in state 7 while walking, when nothing comes of it.
    // The script is told the time since the last phrase before it is set to 0, hence "VurirOnClick
    // 3"; a click in a dialogue goes to the ranch and leaves the time running.
    const Mode modes[] = {{7, 0, true, {}, false},
                          {7, 0, false, {"Script ClickInQuest Vurir"}, true},
                          {8, 0, false, {"Script ClickInISpy Vurir"}, true},
                          {0, 1, false, {"Ranch ClickInDialog Vurir"}, false},
                          {0, 0, false, {"Script VurirOnClick 3"}, true}};
    for (const Mode& m : modes) {
        Notes().clear();
        hand->dialogState = m.dialogState;
        hand->dialogSide = m.side;
        hand->walking = m.walking;
        hand->timeSincePhrase = 3.0f;
        EXPECT_TRUE(hand->MouseDown(IPoint(400, 320))) << m.dialogState << " " << m.side;
        EXPECT_EQ(Notes(), m.notes) << m.dialogState << " " << m.side;
        EXPECT_FLOAT_EQ(hand->timeSincePhrase, m.resetsTime ? 0.0f : 3.0f);
    }
    hand->walking = false;

    // The scene's press reaches the path-map editor while it is on.
    Notes().clear();
    // The first press comes with the editor off and must leave no note, so the one "EditorDown"
    // below is from the second.
    hand->OnSceneMouseDown(IPoint(1, 1));
    hand->pathMapEditor = true;
    hand->OnSceneMouseDown(IPoint(1, 1));
    EXPECT_EQ(Notes(), Strings{"EditorDown"});
}

TEST_F(HandWork, StoppingCarriesTheCanBackLeavesTheSeatAndClosesTheHive)
{
    hand->usableObjects["Leyka"];
    hand->dropPoints[0]["RandomPoint"] = {ArrowPoint{IPoint(203, 455), 1}};
    // These poses need frames under their names, as they are set directly as his current animation
    // and not reached through the queue.
    for (const char* pose : {"RockingChair7", "PhoneTalkOne1", "Hammock5", "ShowButterfly1"})
        hand->animations[pose] = Frames(4);

    struct Row
    {
        const char* held;
        const char* anim;
        int hive;
        Strings queue;
        Strings notes;
    };
    // What he does on being stopped follows from the thing held, the pose and the hive. The pose
    // is matched from the start of its name: "SitChair7" sends "StandChair", while
    // "NotHisSitChair7", which merely contains it, does not. A hive number other than -1 closes
    // that hive.
    const Row rows[] = {
        {"Leyka", "Neytral1", -1, {"walk 203,455", "back TakeLeyka1"}, {}},
        {"", "RockingChair7", -1, {"back SitChair"}, {}},
        {"", "Hammock5", -1, {"anim FromHammock5"}, {}},
        {"", "PhoneTalkOne1", -1, {"back PhoneTake"}, {"Ranch DropPhone"}},
        {"", "SitChair7", -1, {}, {"Ranch StandChair"}},
        {"", "NotHisSitChair7", 2, {}, {"Ranch CloseHive num=2"}},
    };
    for (const Row& row : rows) {
        Notes().clear();
        hand->actions.clear();
        // A long wait stands in the queue before each stop and is missing from the expected
        // queues, so the stop has to clear what was planned.
        hand->Wait(5.0f);
        hand->heldObject = row.held;
        hand->currentAnim = row.anim;
        hand->hiveNumber = row.hive;
        hand->behaviourNumber = 4;
        hand->watercanParticles.Start();
        hand->FastFinishCurrentBehaviuor(true);
        Strings queue = QueueNames();
        if (!queue.empty() && queue.back() == "wait")
            queue.pop_back();
        EXPECT_EQ(queue, row.queue) << row.anim;
        EXPECT_EQ(NotesOf("Ranch"), row.notes) << row.anim;
        EXPECT_EQ(hand->behaviourNumber, 0);
        EXPECT_EQ(hand->hiveNumber, -1);
        if (*row.held) {
            // With the can in hand the stream must have ended before he carries it back, which he
            // does at speed 2.
            EXPECT_TRUE(hand->watercanParticles.IsFinished());
            EXPECT_FLOAT_EQ(hand->actions[0].walkSpeed, 2.0f);
        }
        // The stream is started in each row, also in those where the stop does not end it, so its
        // sound is switched off before the next one.
        hand->watercanParticles.StopSound();
    }
    // The chair is left with "StandChair" at the end of the animation.
    hand->actions.clear();
    hand->currentAnim = "RockingChair7";
    hand->FastFinishCurrentBehaviuor(false);
    EXPECT_EQ(hand->actions[0].endMessages.back().message.getPublisher(), "StandChair");

    // In the tutorial or on the phone nothing changes.
    for (const auto& guard : {std::make_pair(9, 0), std::make_pair(0, 12)}) {
        hand->actions.clear();
        hand->Wait(5.0f);
        hand->dialogState = guard.first;
        hand->behaviourNumber = guard.second;
        hand->FastFinishCurrentBehaviuor(true);
        // The wait is still there and the behaviour unchanged: state 9 and behaviour 12 each hold
        // off the stop on their own, the other value being 0.
        EXPECT_EQ(hand->actions.size(), 1u);
        EXPECT_EQ(hand->behaviourNumber, guard.second);
    }
    hand->dialogState = 0;
    hand->behaviourNumber = 0;

    // In a dialogue only the dialogue ends.
    Notes().clear();
    // The one action counted below is the wait left over from the last guard; in a dialogue the
    // stop tells the ranch and keeps its hands off the queue.
    hand->dialogSide = 1;
    hand->FastFinishCurrentBehaviuor(true);
    EXPECT_EQ(Notes(), Strings{"Ranch AllFinishDialog"});
    EXPECT_EQ(hand->actions.size(), 1u);
    hand->dialogSide = 0;

    // Keeping the running action: it ends after one round.
    hand->actions.clear();
    hand->AddAnimByCountAction("Dig", 1.0f, 5, false);
    hand->Wait(3.0f);
    hand->currentAnim = "Neytral1";
    // The digging was to run five times; its count is cut to 1 so that the movement is finished
    // properly, and the wait behind it is dropped.
    hand->FinishAllButCurrentAction();
    ASSERT_EQ(hand->actions.size(), 1u);
    EXPECT_EQ(hand->actions[0].name, "Dig");
    EXPECT_EQ(hand->actions[0].count, 1);
}

// ---- effects that follow his tools ---------------------------------------------------------------------

TEST_F(HandWork, TheStreamAndTheToolEffectsFollowTheAnimationFrames)
{
    ASSERT_TRUE(LoadEffectLibrary(std::string(HM_SOURCE_DIR) + "/content/ranch/RanchEffects.xml", "Common"));
    hand->x = 400.0f;
    hand->y = 300.0f;
    // The stream of "Watercan7" leaves the mirrored path at the frame's
    // progress, turned a quarter more than the angle there.
    auto can = Frames(8);
    hand->animations["Watercan7"] = can;
    hand->currentAnim = "Watercan7";
    hand->mirrored = false;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(-20, 10, 0)})
        hand->watercanPathMirror.AddPointTwice(p);
    // The tangents are worked out from the points, so this comes after the last point is added and
    // before GetPoint. The same holds for the gradients of the key paths below.
    hand->watercanPathMirror.ComputeTangents(false);
    hand->streamAngle.addKey(0.0f);
    hand->streamAngle.addKey(30.0f);
    hand->streamAngle.CalculateGradient(false);
    // Frame 6 of 8 is a progress of 0.75, which is used both on the path and on the angle.
    can->SetFrame(6);
    hand->UpdateWatercanStream();
    const Vector3 q = hand->watercanPathMirror.GetPoint(0.75f);
    // The path runs from x 0 to -20, so a value below -10 proves the point is past the middle. The
    // check on the angle, above 15 on the way from 0 to 30, does the same.
    EXPECT_LT(q.x, -10.0f);
    // The emitter is set off by the same (110, 95) as things put down, and his own place is not
    // added: it is relative to him.
    EXPECT_NEAR(hand->watercanParticles.emitterPos.x, q.x - 110.0f, 1e-3f);
    EXPECT_NEAR(hand->watercanParticles.emitterPos.y, q.y - 95.0f, 1e-3f);
    EXPECT_NEAR(hand->watercanParticles.direction,
                hand->streamAngle.getGlobalFrame(0.75f) * 3.14159f / 180.0f + 3.14159f * 0.5f, 1e-3f);
    EXPECT_GT(hand->streamAngle.getGlobalFrame(0.75f), 15.0f);
    // "Watercan1" without its path: skipped, reported once.
    hand->animations["Watercan1"] = Frames(8);
    hand->currentAnim = "Watercan1";
    // Called twice, since this runs frame by frame in play and would otherwise fill the log; one
    // report is expected.
    hand->UpdateWatercanStream();
    hand->UpdateWatercanStream();
    EXPECT_EQ(LogCount("Vurir's WatercanPath needs two points at least"), 1);

    // The shears, mirrored: left of him by the path's x, with their looped
    // sound; another animation ends both.
    auto shears = Frames(10);
    hand->animations["Shears1"] = shears;
    hand->currentAnim = "Shears1";
    hand->mirrored = true;
    for (const Vector3& p : {Vector3(50, 20, 0), Vector3(60, 30, 0)})
        hand->shearsEffectPath.AddPointTwice(p);
    hand->shearsEffectPath.ComputeTangents(false);
    hand->UpdateShearsEffect();
    ASSERT_NE(hand->shearsEffect, nullptr);
    // On frame 0 the path's first point (50, 20) counts. Mirrored, its x is taken off: 400 - 50 =
    // 350, while y stays 300 + 20 = 320.
    EXPECT_NEAR(hand->shearsEffect->x, 350.0f, 1e-3f);
    EXPECT_NEAR(hand->shearsEffect->y, 320.0f, 1e-3f);
    EXPECT_EQ(NotesOf("Sample"), Strings{"Sample Shears loop"});
    hand->currentAnim = "Neytral1";
    hand->UpdateShearsEffect();
    EXPECT_EQ(hand->shearsEffect, nullptr);
    EXPECT_EQ(hand->shearsSoundId, -1);
    // The loop fades in to 1 over 0.4 at the start and out to 0 when the animation changes. The id
    // is set to -1, so a further update does not fade it again.
    EXPECT_EQ(NotesOf("Fade"), (Strings{"Fade 1 0.4 1", "Fade 1 0.4 0"}));

    // The spade: frame 4 drawn three times digs once; the next pass digs again.
    auto spade = Frames(8);
    hand->animations["Shovel1"] = spade;
    hand->currentAnim = "Shovel1";
    hand->mirrored = false;
    Notes().clear();
    // The comma joins both calls into one statement, so the effect is updated after every frame of
    // the loop. Of 3, 4, 4, 4, 5, 4 the first 4 and the last one dig: two sounds, not four.
    for (int frame : {3, 4, 4, 4, 5, 4})
        spade->SetFrame(frame), hand->UpdateShovelEffect();
    EXPECT_EQ(NotesOf("Sample Shovel").size(), 2u);

    // The grain: from frame 7, ended on frame 26.
    auto feed = Frames(30);
    hand->animations["FeedHen7"] = feed;
    hand->currentAnim = "FeedHen7";
    hand->henFeedPaths["FeedHen7"].addKey(FPoint(100, 100));
    hand->henFeedPaths["FeedHen7"].addKey(FPoint(200, 100));
    hand->henFeedPaths["FeedHen7"].CalculateGradient(false);
    feed->SetFrame(7);
    hand->UpdateFeedHenEffect();
    ParticleEffect* grain = hand->henFeedEffect;
    ASSERT_NE(grain, nullptr);
    // Here his place is added and the offset taken off: 100 + 400 - 110 = 390.
    EXPECT_NEAR(grain->x, 390.0f, 1e-3f);
    feed->SetFrame(25);
    hand->UpdateFeedHenEffect();
    // The same pointer as at frame 7: the flying grain is moved along its path and not made anew
    // on each frame.
    EXPECT_EQ(hand->henFeedEffect, grain);
    feed->SetFrame(26);
    hand->UpdateFeedHenEffect();
    EXPECT_EQ(hand->henFeedEffect, nullptr);
    // Wrapped below frame 7 while it flies: the path's start.
    feed->SetFrame(7);
    hand->UpdateFeedHenEffect();
    feed->SetFrame(2);
    hand->UpdateFeedHenEffect();
    ASSERT_NE(hand->henFeedEffect, nullptr);
    EXPECT_NEAR(hand->henFeedEffect->x, 390.0f, 1e-3f);
    // Despite its name, this ends the grain as well, so a stop of the tools leaves no effect
    // behind.
    hand->StopShearsEffect();
    EXPECT_EQ(hand->henFeedEffect, nullptr);
}

TEST_F(HandWork, TheRanchPassesPressesInPlayAndDesignToHim)
{
    filestest::ScratchFolder folder;
    fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
    ranchtest::ScopedCreators creators{"staticTexture", "Chicken", "Leaves", "MailBox", "Tom", "Dog", "littlePeople",
                                       "Linda"};
    auto garden = std::make_unique<Garden>("Garden");
    // The ranch made no ranch hand of its own: this one is the current one.
    ASSERT_EQ(littlePeopleInstance, hand.get());
    hand->pathMapEditor = true;
    // With the editor on, "EditorDown" is the proof that a press has reached him. Modes 0 and 1
    // pass it on, mode 2 does not.
    for (int mode : {0, 1, 2}) {
        Notes().clear();
        garden->mode = mode;
        garden->MouseDown(IPoint(5, 5));
        EXPECT_EQ(NotesOf("EditorDown").size(), mode == 2 ? 0u : 1u) << mode;
    }
}
