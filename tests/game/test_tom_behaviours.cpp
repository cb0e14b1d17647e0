// Tom's games: the ball and the dog, the slingshot, the chickens, the
// butterfly hunt, the quest items and the sprinkler; his message handler,
// his click and the stop of what he does. A real Tom on a ranch of the test
// catalogue; what he sends the ranch scene is caught by a widget "Garden"
// of a layer "Garden", and the script functions he calls note themselves.
#include "people/Tom.h"

#include "RanchControlFixture.h"

#include "app/EngineScriptApi.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "fauna/RanchCreatures.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"

extern "C" {
#include <lua.h>
}

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

using Strings = std::vector<std::string>;
using ranchtest::Journal;

// Turns a message into one line: the publisher, the data if there is any, then name=value for each
// variable in the order in which the set lists them. The expected strings of these tests depend on
// that order, for example "endPos=300,400 startPos=110,186". The data is left out when empty, so a
// message without data has no double space.
std::string Values(const Message& message)
{
    std::ostringstream text;
    text << message.getPublisher();
    if (!message.getData().empty())
        text << " " << message.getData();
    for (const auto& value : message.getVariables().values()) {
        text << " " << value.first << "=";
        const VariableSet::Value& v = value.second;
        // The pointer form of boost::get returns null when the variant holds another type, so the
        // chain finds the type by trial. A value of a type not tried here would leave just its
        // name and the equals sign.
        if (const int* i = boost::get<int>(&v))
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

// The queue, one line per action: "Walk 1,2 d3", "Run", "Slink", "Chase",
// "Fall", "Wait 20", "Anim Name" (" rev", " mir", " xN" for a count above
// 1), then "| S ..." start, "| T0.5 ..." timed and "| E ..." end messages.
Strings Queue(const Tom& tom)
{
    // Indexed by the type of the action, so the order of the names must follow the numbers Tom
    // uses: 0 is a wait, 3 a run, 6 an animation, 7 a fall.
    static const char* const kinds[] = {"Wait", "TalkWait", "Walk", "Run", "Slink", "Chase", "Anim", "Fall"};
    Strings lines;
    for (const ActionRecord& a : tom.actions) {
        std::ostringstream line;
        // The bounds test keeps a type outside the table from reading past it; such an action
        // prints as "?" with its name.
        line << (a.type >= 0 && a.type <= 7 ? kinds[a.type] : "?");
        // Each group of types prints only the fields that matter to it: moves show the target and
        // direction, waits the time, animations and falls the name and how it is played. Speeds
        // are not in the line, so tests that care about them read the action itself.
        if (a.type >= 2 && a.type <= 5)
            line << " " << a.target.x << "," << a.target.y << " d" << a.direction;
        else if (a.type == 0 || a.type == 1)
            line << " " << a.time;
        else
            line << " " << a.name << (a.reversed ? " rev" : "") << (a.mirrored ? " mir" : "")
                 << (a.count > 1 ? " x" + std::to_string(a.count) : "");
        for (const TimedMessage& m : a.startMessages)
            line << " | S " << Values(m.message);
        for (const TimedMessage& m : a.timedMessages)
            line << " | T" << m.delay << " " << Values(m.message);
        for (const TimedMessage& m : a.endMessages)
            line << " | E " << Values(m.message);
        lines.push_back(line.str());
    }
    return lines;
}

// The ranch scene as Tom's messages find it.
class RanchEar : public GUI::Widget
{
public:
    // The widget must bear the name Tom sends to, inside a layer of the same name, or his messages
    // would not arrive here.
    RanchEar() : GUI::Widget("Garden") {}
    // Scripts write to this same journal, so the order between messages to the ranch and calls of
    // script functions can be checked too.
    void AcceptMessage(const Message& message) override { Journal().push_back("Ranch " + Values(message)); }
};

// Called from Lua as Note(text). lua_tostring gives null for an argument that is neither a string
// nor a number, and a std::string must not be built from null, hence the "?". The 0 returned means
// that no results are on the stack.
int NoteFromScript(lua_State* L)
{
    const char* text = lua_tostring(L, 1);
    Journal().push_back(std::string("Script ") + (text ? text : "?"));
    return 0;
}

// Each event function writes its own name to the journal, some with their argument, so a test can
// see which script call Tom chose. The last two only return an animation name for his stand.
const char* const kScripts = R"(
function Tom_KickBall() Note('Tom_KickBall') end
function Tom_WaitDogWithBall() Note('Tom_WaitDogWithBall') end
function Tom_AcceptMessage(m) Note('Tom_AcceptMessage ' .. m:getPublisher()) end
function Tom_FinishDialog() Note('Tom_FinishDialog') end
function Tom_NotBuy() Note('Tom_NotBuy') end
function Tom_IsBuy(what) Note('Tom_IsBuy ' .. what) end
function Tom_RunRandomAction(what) Note('Tom_RunRandomAction ' .. what) end
function ClickInQuest(v) Note('ClickInQuest') end
function ClickInISpy(v) Note('ClickInISpy') end
function TomOnClick(m) Note('TomOnClick') end
function TomGetNameIdleAnim(t) return 'Tom_Neytral' end
function TomGetNameIdleAnimForTalk(t) return 'Tom_Neytral' end
)";

// Kinds of the ranch's purchases that Tom asks about.
const int kKennel = 4, kBench = 9, kCoop = 11, kSprinkler = 13, kDartboard = 15;

// Several names occur twice with different coordinates, which lets a test tell whether the first
// or the later point is taken. The points named "Bare" lack their ball place or throw place, and
// "Many" has more than three stones.
const char* const kPoints = R"(<TomSettings><Behaviour>
  <FallPoints>
    <Point name="Trip" arrow="2"><Pos1 x="10" y="10"/><Pos2 x="20" y="20"/></Point>
    <Point name="Trip2" arrow="1"><Pos1 x="30" y="30"/><Pos2 x="40" y="40"/></Point>
  </FallPoints>
  <QuestPoints>
    <Q0>
      <FindPoint nameItem="Key" needRun="true" arrow="1"><Pos x="1" y="1"/></FindPoint>
      <FindPoint nameItem="Key" needRun="true" arrow="3" anim="Tom_Hlopaet" text="TomFoundIt">
        <Pos x="100" y="110"/><Pos x="120" y="130"/></FindPoint>
      <FindPoint nameItem="Stone" needRun="false" arrow="2"><Pos x="5" y="5"/></FindPoint>
      <UsePoint toItem="Door" fromItem="Key" needRun="true" arrow="2" time="2.5"><Pos x="50" y="60"/></UsePoint>
      <UsePoint toItem="Gate" fromItem="Key" needRun="false" arrow="2" time="1.25"><Pos x="50" y="60"/></UsePoint>
    </Q0>
  </QuestPoints>
  <ButterflyPoints><Point x="300" y="300"/><Point x="500" y="500"/></ButterflyPoints>
  <CatchChickenPoints>
    <Point name="C" nameFallPoint="Trip" nameFallPoint2="Trip2" state="poChasovoy" numRound="9" arrowFall="2"
      arrowFall2="1"><PosWalk x="1" y="1"/><PosSlink x="2" y="2"/><PosChicken x="3" y="3"/></Point>
    <Point name="C" nameFallPoint="Trip" nameFallPoint2="Trip2" state="poChasovoy" numRound="1" arrowFall="2"
      arrowFall2="1"><PosWalk x="4" y="4"/><PosSlink x="5" y="5"/><PosChicken x="6" y="6"/></Point>
  </CatchChickenPoints>
  <RogatkaPoints>
    <Point name="Board" arrow="6" shootCount="2" whatHappend="Hit" minDisp="5" maxDisp="10" nameObject="Dartboard">
      <PosTom x="100" y="100"/><PosStone x="200" y="200"/><PosStone x="210" y="210"/>
      <PosPopal x="300" y="300"/><PosNePopal x="400" y="400"/></Point>
    <Point name="Many" arrow="0" shootCount="3" whatHappend="Hit" minDisp="1" maxDisp="1" nameObject="House">
      <PosTom x="0" y="0"/><PosStone x="1" y="1"/><PosStone x="2" y="2"/><PosStone x="3" y="3"/>
      <PosStone x="4" y="4"/><PosPopal x="5" y="5"/><PosNePopal x="6" y="6"/></Point>
  </RogatkaPoints>
  <TalkWithChickenPoints>
    <Point name="T" arrowTom="1" arrowChicken="5"><PosTom x="11" y="12"/><PosChicken x="13" y="14"/></Point>
    <Point name="T" arrowTom="2" arrowChicken="6"><PosTom x="21" y="22"/><PosChicken x="23" y="24"/></Point>
  </TalkWithChickenPoints>
  <PlayDogPoints>
    <Point name="D" arrowTom="2" arrowDog="6"><PosTom x="50" y="50"/><PosDog x="60" y="60"/>
      <PosThrowBall x="70" y="70" arrow="3"/></Point>
    <Point name="Bare" arrowTom="2" arrowDog="6"><PosTom x="50" y="50"/><PosDog x="60" y="60"/></Point>
  </PlayDogPoints>
  <KickBallPoints>
    <Point name="K" arrowTom="3"><PosTom x="1" y="1"/><PosBall x="2" y="2"/></Point>
    <Point name="K" arrowTom="6"><PosTom x="100" y="200"/><PosBall x="300" y="400"/></Point>
    <Point name="Bare" arrowTom="1"><PosTom x="9" y="9"/></Point>
  </KickBallPoints>
</Behaviour></TomSettings>)";

// Adds a real Tom to the ranch of the base fixture, with scripts and a scene that write down what
// reaches them. A test raises the purchases it needs with Level, sends Tom a message or calls one
// of his games, then compares Queue and the journal with plain text. The queue is rarely played
// through: the tests look at what was planned.
class TomGames : public ranchcontrol::RanchControl
{
protected:
    TomGames()
    {
        // Must come first, because the lines below use the garden.
        Build();
        // Nothing counts as bought at the start, so a game that needs a purchase is refused until
        // the test calls Level.
        for (PurchaseRecord& record : garden->purchaseKinds)
            record.level = 0;
        gameInfo.SetGardenProgress("11111111"); // the third iteration
        lua_State* L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
        lua_register(L, "Note", &NoteFromScript);
        RunLuaString(kScripts);
        // Layer and widget are handed to the GUI manager as plain pointers; the destructor of the
        // fixture has it delete all layers.
        auto* layer = new Layer("Garden");
        layer->AddWidget(new RanchEar);
        Core::guiManager().AddLayer(layer);
        PersParent::mapsLoaded = true;
        tom = std::make_unique<Tom>();
        tom->x = 400.0f;
        tom->y = 300.0f;
        const std::string text = kPoints;
        tom->LoadSettingsText(std::vector<char>(text.begin(), text.end()), "Tom_Settings.xml");
        // The ball is linked by hand after the settings are read. It is a member of the fixture,
        // so it lives longer than Tom, who is destroyed in the destructor's body.
        tom->usableObjects["Ball"].object = &ball;
        ball.x = 100.0f;
        ball.y = 50.0f;
        // A fixed seed makes the random texts, points and counts the same in each run.
        SeedRandom(7);
        // Comes last, so that anything noted during the setup does not count in the tests.
        Journal().clear();
    }
    ~TomGames() override
    {
        // Tom goes first, while the layers and the Lua state still exist. The path grid is static
        // and would otherwise stay behind for the next test, where several cases rely on there
        // being no grid.
        tom.reset();
        Core::guiManager().DeleteAllLayers();
        Core::CloseLuaState();
        PersParent::pathMap.clear();
        PersParent::storedOpen.clear();
    }
    void Level(int kind, int level) { garden->purchaseKinds[kind].level = level; }
    // A grid of 100 x 100 open cells 10 px apart (line = x / 10, cell = y / 10).
    static void OpenGrid(bool open)
    {
        // Both tables get the same size and the same state, since they describe the same cells.
        // The first index is the line, which gives x, and the second is the cell, which gives y:
        // [50][30] lies at (500, 300).
        PersParent::pathMap.assign(100, std::vector<PathCell>(100));
        PersParent::storedOpen.assign(100, std::vector<bool>(100, open));
        for (int line = 0; line < 100; ++line)
            for (int cell = 0; cell < 100; ++cell) {
                PathCell& c = PersParent::pathMap[line][cell];
                c.x = line * 10;
                c.y = cell * 10;
                c.open = open;
                c.numPerson = 4;
            }
    }
    Strings Heard(const std::string& prefix) const { return Lines(prefix); }
    int Errors(const std::string& piece) const { return LogCount(piece); }

    GardenObject ball{"Ball"};
    std::unique_ptr<Tom> tom;
};

// ---- the ball, the net and the dog --------------------------------------------------------------

TEST_F(TomGames, TakingAndPuttingDownOnlyTheNetAndTheBall)
{
    tom->AddTakeAction("Net");
    tom->AddTakeAction("Ball");
    tom->AddDropAction("Net");
    tom->AddDropAction("Ball");
    tom->AddTakeAction("Shovel");
    tom->AddDropAction("Box");
    // Putting down is the taking animation in reverse. The two objects differ in the message at
    // the end: the net sends "DropSimpleObject", the ball "DropBall", which also has to give the
    // ball its new place. The shovel and the box add no action.
    EXPECT_EQ(Queue(*tom), (Strings{"Anim Tom_TakeNet | E TakeSimpleObject Net",
                                    "Anim Tom_TakeBall | E TakeSimpleObject Ball",
                                    "Anim Tom_TakeNet rev | E DropSimpleObject Net", "Anim Tom_TakeBall rev | E DropBall"}));
    EXPECT_EQ(Errors("Tom hasn't such object as - Shovel"), 1);
    EXPECT_EQ(Errors("Tom hasn't such object as - Box"), 1);

    // "DropBall" lays the ball at his feet; without the ball in hand, nothing.
    tom->AcceptMessage(Message("DropBall"));
    EXPECT_EQ(ball.x, 100.0f);
    tom->heldObject = "Ball";
    tom->AcceptMessage(Message("DropBall"));
    EXPECT_TRUE(tom->heldObject.empty());
    // The ball lands at an offset of (-22, -14) from Tom: 400 - 22 = 378 and 300 - 14 = 286. The
    // stored place, however, is where Tom stands, not where the ball lies.
    EXPECT_EQ(ball.x, 378.0f);
    EXPECT_EQ(ball.y, 286.0f);
    EXPECT_EQ(tom->usableObjects["Ball"].place, IPoint(400, 300));
}

TEST_F(TomGames, KickingTheBall)
{
    // The later of two points of a name; the ball flies from his feet.
    tom->RunKickBall("K", "TomOops");
    // The start of the flight is worked out from the place Tom walks to, not from where he is now:
    // (100, 200) with the offset (10, -14) of direction 6 gives (110, 186).
    EXPECT_EQ(Queue(*tom), (Strings{"Walk 100,200 d6", "Anim Tom_TakeBall | S TakeObject Ball",
                                    "Anim Tom_PlayBall | S TalkText TomOops",
                                    "Anim Tom_KickBall | S KickBall endPos=300,400 startPos=110,186 | E DropSimpleObject Ball"}));
    EXPECT_EQ(Heard("Script"), Strings{"Script Tom_KickBall"});

    // No text: no talk. No ball point: no ball message, reported.
    tom->actions.clear();
    // The missing ball place takes away only the start message. The rest of the kick is still
    // queued, including the message that empties his hands.
    tom->RunKickBall("Bare", "");
    EXPECT_EQ(Queue(*tom), (Strings{"Walk 9,9 d1", "Anim Tom_TakeBall | S TakeObject Ball", "Anim Tom_PlayBall",
                                    "Anim Tom_KickBall | E DropSimpleObject Ball"}));
    EXPECT_EQ(Errors("The kick-ball point Bare has no ball point"), 1);

    // An unknown name, or no points at all: nothing.
    tom->actions.clear();
    tom->RunKickBall("Nowhere", "");
    tom->kickBallPoints.clear();
    tom->RunKickBall("", "");
    EXPECT_TRUE(tom->actions.empty());
}

TEST_F(TomGames, TheBallGameWithTheDog)
{
    // He has to stand where the ball lies at his feet, so his place is the ball's minus the offset
    // of his direction. The ball is at (100, 50): direction 6 has (10, -14), giving (90, 64), and
    // direction 2 has (-22, -14), giving (122, 64).
    const struct {
        int direction;
        const char* walk;
    } cases[] = {{6, "Walk 90,64 d6"}, {2, "Walk 122,64 d2"}};
    for (const auto& k : cases) {
        tom->direction = k.direction;
        tom->AcceptMessage(Message("TomTakeBall"));
        const Strings queue = Queue(*tom);
        // The queue is not cleared between the rows, so four actions in the second row show that
        // the message replaces what was queued.
        ASSERT_EQ(queue.size(), 4u);
        EXPECT_EQ(queue[0], k.walk);
        EXPECT_EQ(queue[1], "Anim Tom_TakeBall | S TakeObject Ball");
        // The phrase ends in a random number, so only the beginning is compared here. The loop
        // below collects all its endings.
        EXPECT_EQ(queue[2].substr(0, 43), "Anim Tom_PlayBall | E TalkText ToDogCatchBa");
        EXPECT_EQ(queue[3], "Anim Tom_KickBall | S KickBallToDog | E DropSimpleObject Ball");
        EXPECT_EQ(tom->behaviourCode, 3);
    }
    std::set<std::string> texts;
    // With five texts and 200 draws, a text that can be chosen at all has practically no chance of
    // staying unseen.
    for (int i = 0; i < 200; ++i) {
        tom->AcceptMessage(Message("TomTakeBall"));
        texts.insert(tom->actions[2].endMessages[0].message.getData());
    }
    EXPECT_EQ(texts, (std::set<std::string>{"ToDogCatchBall1", "ToDogCatchBall2", "ToDogCatchBall3",
                                            "ToDogCatchBall4", "ToDogCatchBall5"}));

    // Without the ranch's ball: one log line, nothing queued.
    tom->usableObjects["Ball"].object = nullptr;
    tom->AcceptMessage(Message("TomTakeBall"));
    tom->AcceptMessage(Message("TomTakeBall"));
    // The four actions from the last round of the loop are gone as well: the message empties the
    // queue even when there is no ball to fetch.
    EXPECT_TRUE(tom->actions.empty());
    EXPECT_EQ(Errors("no ball on the ranch"), 1);
}

TEST_F(TomGames, PlayingWithTheDogAndThrowingTheBall)
{
    // No kennel: nothing, and no dog game point.
    tom->currentPlayDogPoint = 0;
    tom->RunPlayWithDog("D", 1.0f);
    EXPECT_TRUE(tom->actions.empty());
    // -1 means that no dog game is on. The refused call also resets an index left by an earlier
    // game, so a later kick cannot use it.
    EXPECT_EQ(tom->currentPlayDogPoint, -1);

    Level(kKennel, 1);
    tom->RunPlayWithDog("D", 1.5f);
    const Strings queue = Queue(*tom);
    ASSERT_EQ(queue.size(), 2u);
    // The start messages hang on the walk, so the dog is told its place as Tom sets off and not
    // when he arrives. A speed of 1.5 still counts as a walk here.
    EXPECT_EQ(queue[0], "Walk 50,50 d2 | S SetBehaviour PlayDog | S StartTomPlayDog arrowDog=6 posDog=60,60");
    EXPECT_EQ(queue[1].substr(0, 35), "Wait 20 | S TalkText ToDogStartPlay");
    EXPECT_FLOAT_EQ(tom->actions[0].walkSpeed, 1.5f);
    EXPECT_EQ(tom->currentPlayDogPoint, 0);

    // The kick sends the ball to a throw point of the game's point.
    tom->direction = 6;
    tom->AcceptMessage(Message("KickBallToDog"));
    // arrowDog is now the arrow of the throw point, 3, and not the 6 that the dog got at the start
    // of the game. The ball starts at Tom's feet: (400 + 10, 300 - 14).
    EXPECT_EQ(Heard("Ranch"), Strings{"Ranch FlyBallToDog arrowDog=3 endPos=70,70 startPos=410,286"});

    // No point, a point past the list, a point without throw points:
    // nothing sent, reported.
    Journal().clear();
    // -1 and 7 are both outside the list and share one kind of report, which is why it is counted
    // twice. Index 1 is the point "Bare", which exists but has nowhere to throw.
    for (int point : {-1, 7, 1}) {
        tom->currentPlayDogPoint = point;
        tom->AcceptMessage(Message("KickBallToDog"));
    }
    EXPECT_TRUE(Heard("Ranch").empty());
    EXPECT_EQ(Errors("KickBallToDog without a play-dog point"), 2);
    EXPECT_EQ(Errors("The play-dog point Bare has no PosThrowBall"), 1);

    tom->actions.clear();
    tom->AcceptMessage(Message("StartBuyDog"));
    EXPECT_EQ(Queue(*tom), (Strings{"Walk 602,247 d6", "Wait 20"}));
}

// ---- the slingshot ------------------------------------------------------------------------------

TEST_F(TomGames, TheSlingshot)
{
    // Before the third iteration, and without the target bought: refused.
    gameInfo.SetGardenProgress("1111111");
    EXPECT_FALSE(tom->RunRogatka("Board", "", "", ""));
    gameInfo.SetGardenProgress("11111111");
    EXPECT_FALSE(tom->RunRogatka("Board", "", "", ""));
    // A random point with more than 3 stones whose target is not bought: level 0.
    EXPECT_FALSE(tom->RunRogatka("", "", "", ""));
    // A refusal happens before anything is queued, so no half of a game is left behind.
    EXPECT_TRUE(tom->actions.empty());
    // A level past the stones.
    Level(kDartboard, 3);
    // The level chooses the stone, counted from 1. The point has two stones, so level 3 has none.
    EXPECT_FALSE(tom->RunRogatka("Board", "", "", ""));

    // shootCount 2: one shot, and it hits; the prefixes default.
    Level(kDartboard, 2);
    // Level 2 takes the second stone, (210, 210), which is the target of the shot below.
    ASSERT_TRUE(tom->RunRogatka("Board", "TomOops", "", ""));
    const Strings queue = Queue(*tom);
    ASSERT_EQ(queue.size(), 5u);
    EXPECT_EQ(queue[0], "Walk 100,100 d6 | E TalkText TomOops");
    EXPECT_EQ(queue[1], "Anim Tom_ToRogatka");
    EXPECT_EQ(queue[2], "Anim Tom_StayRogatka");
    // The stone leaves from Tom's place plus the offset for arrow 6: (100 + 25, 100 + 45). The
    // comparison covers just the beginning of the line, because the text after it ends in a random
    // number.
    EXPECT_EQ(queue[3].rfind("Anim Tom_Rogatka | S StartShoot posDrop=300,300 posStart=125,145 posStone=210,210 "
                             "whatHappend=Hit | E TalkText Tom_Popal",
                             0),
              0u)
        << queue[3];
    EXPECT_EQ(queue[4], "Anim Tom_ToRogatka rev");

    // shootCount 4: 1 to 3 shots, all but the last miss within the spread
    // and land at the miss point; "Pluh" drops every stone where it lands.
    tom->rogatkaPoints[0].shootCount = 4;
    // Filled over both outcomes together, to show at the end that each possible number of shots
    // has come up and no other.
    std::set<std::size_t> counts;
    for (const char* outcome : {"Hit", "Pluh"}) {
        tom->rogatkaPoints[0].whatHappend = outcome;
        for (int run = 0; run < 60; ++run) {
            tom->actions.clear();
            ASSERT_TRUE(tom->RunRogatka("Board", "", "Hit", "Miss"));
            // Three actions come before the first shot, and each shot is followed by one more, so
            // the queue holds 3 + 2 * shots: 5 actions are one shot, 9 are three. Shot s is
            // therefore at 3 + 2 * s.
            const std::size_t shots = (tom->actions.size() - 3) / 2;
            counts.insert(shots);
            for (std::size_t s = 0; s < shots; ++s) {
                const ActionRecord& shot = tom->actions[3 + 2 * s];
                Message m = shot.startMessages.at(0).message;
                const IPoint stone = m.getVariables().getPoint("posStone");
                const IPoint drop = m.getVariables().getPoint("posDrop");
                const bool last = s + 1 == shots;
                // Only the last shot carries the outcome of the point. The earlier ones carry
                // "Nothing", so the effect of a hit cannot happen more than once in a game.
                EXPECT_EQ(m.getVariables().getString("whatHappend"), last ? outcome : "Nothing");
                if (last) {
                    EXPECT_EQ(stone, IPoint(210, 210));
                } else {
                    // With minDisp 5 and maxDisp 10, a missed stone lies from 5 below the target
                    // up to, but not including, 10 above it on each axis: 205 to 219 around 210.
                    EXPECT_GE(stone.x, 205);
                    EXPECT_LE(stone.x, 219);
                    EXPECT_GE(stone.y, 205);
                    EXPECT_LE(stone.y, 219);
                }
                // "Pluh" ignores both drop places and uses the place of the stone for misses too.
                // Otherwise the hit drops at (300, 300) and a miss at (400, 400).
                EXPECT_EQ(drop, std::string(outcome) == "Pluh" ? stone : last ? IPoint(300, 300) : IPoint(400, 400));
                const std::string said = shot.endMessages.at(0).message.getData();
                // The last character is the random number of the text. It is cut off to leave the
                // prefix that was passed in.
                EXPECT_EQ(said.substr(0, said.size() - 1), last ? "Hit" : "Miss");
            }
        }
    }
    EXPECT_EQ(counts, (std::set<std::size_t>{1, 2, 3}));

    // A shootCount below 1 shoots once and hits; one far too high is capped.
    const struct {
        int count;
        const char* report;
        std::size_t most;
    } bad[] = {{0, "has shootCount 0; one shot", 1}, {-5, "has shootCount -5; one shot", 1},
               {100000, "has shootCount 100000; taken as 100", 100}};
    for (const auto& k : bad) {
        tom->rogatkaPoints[0].shootCount = k.count;
        tom->actions.clear();
        ASSERT_TRUE(tom->RunRogatka("Board", "", "", ""));
        // For the two low counts the upper limit is 1, so together the two checks demand exactly
        // one shot. For the huge count the number is random, and only the cap of 100 can be
        // checked.
        const std::size_t shots = (tom->actions.size() - 3) / 2;
        EXPECT_GE(shots, 1u);
        EXPECT_LE(shots, k.most);
        EXPECT_EQ(Errors(k.report), 1);
    }
    // Arrow 4 has no stone offset: reported, the stone starts at his place.
    tom->rogatkaPoints[0].shootCount = 1;
    tom->rogatkaPoints[0].arrow = 4;
    tom->actions.clear();
    ASSERT_TRUE(tom->RunRogatka("Board", "", "", ""));
    EXPECT_EQ(Errors("No 4 arrow for shoot from rogatki"), 1);
    Message shot = tom->actions[3].startMessages.at(0).message;
    EXPECT_EQ(shot.getVariables().getPoint("posStart"), IPoint(100, 100));
}

// ---- the chickens -------------------------------------------------------------------------------

TEST_F(TomGames, TalkingToAChicken)
{
    EXPECT_FALSE(tom->RunTalkChicken("T"));
    Level(kCoop, 1);
    // The first of two points of a name.
    ASSERT_TRUE(tom->RunTalkChicken("T"));
    // The message to the chicken hangs on the start of the walk. The first point of a name is used
    // here, unlike the ball game and the chicken chase, where the later one wins.
    EXPECT_EQ(Queue(*tom), Strings{"Walk 11,12 d1 | S TomTalkWithChicken arrowChicken=5 posChicken=13,14"});
    tom->actions.clear();
    EXPECT_FALSE(tom->RunTalkChicken("Nobody"));
    EXPECT_EQ(Errors("No such point for talk chicken, as: Nobody"), 1);
    tom->talkWithChickenPoints.clear();
    // An empty name asks for a random point. The list has to be tested for being empty before one
    // is drawn.
    EXPECT_FALSE(tom->RunTalkChicken(""));
    EXPECT_EQ(Errors("No eny points for talk chicken"), 1);
    EXPECT_TRUE(tom->actions.empty());
    // The messages of the talk go on to the ranch.
    tom->AcceptMessage(Message("FinishTalkChicken"));
    EXPECT_EQ(Heard("Ranch"), Strings{"Ranch FinishTalkChicken"});
}

TEST_F(TomGames, CatchingAChicken)
{
    // Without a coop the call does nothing, whatever the points say.
    tom->RunCatchChicken("C", 2.0f);
    EXPECT_TRUE(tom->actions.empty());
    Level(kCoop, 1);

    // The places are those of the later point "C". After the sneak he runs to the two places of
    // its first fall point "Trip"; only the last run has a final direction, the arrow 2 of that
    // fall.
    const Strings approach{"Run 4,4 d-1 | S ChickenGoToPoint pos=6,6", "Slink 5,5 d-1", "Run 10,10 d-1",
                           "Run 20,20 d2"};
    // The message to the chicken goes out half a second into the fall, not at its start or end.
    // The number of rounds and the state are appended for each case.
    const std::string firstFall = "Fall Tom_Fall2 | T0.5 TomCatchChicken numRound=";
    // After the chase comes the second fall point, "Trip2" with arrow 1, and then he cleans
    // himself.
    const Strings secondFall{"Run 30,30 d-1", "Run 40,40 d1", "Fall Tom_Fall1", "Anim Tom_Clean"};
    auto round = [](const char* a, const char* b, const char* c, const char* d) {
        return Strings{std::string("Chase ") + a + " d-1", std::string("Chase ") + b + " d-1",
                       std::string("Chase ") + c + " d-1", std::string("Chase ") + d + " d-1"};
    };
    // One round is four fixed places. The other sense visits the same four in the opposite order,
    // so both rounds cover the same ground.
    const Strings clockwise = round("203,341", "76,404", "249,488", "373,425");
    const Strings counter = round("373,425", "249,488", "76,404", "203,341");
    auto join = [](std::initializer_list<Strings> parts) {
        Strings all;
        for (const Strings& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // The state chooses the route and numRound repeats it, yet the message carries numRound as the
    // file has it, even where Tom runs no round: "Other" sends 3 and the negative count sends -4.
    // "chickenAnger" takes a fixed route of ten places that does not depend on the number, and
    // ends in a dance in place of the second fall.
    const struct {
        const char* state;
        int rounds;
        Strings chase;
        Strings end;
        int sentRounds;
    } cases[] = {
        {"poChasovoy", 2, join({clockwise, clockwise}), secondFall, 2},
        {"poChasovoy", 0, {}, secondFall, 0},
        {"protivChasovoy", 1, counter, secondFall, 1},
        {"Other", 3, {}, secondFall, 3},
        {"poChasovoy", -4, {}, secondFall, -4},
        {"chickenAnger", 5,
         {"Chase 203,341 d-1", "Chase 76,404 d-1", "Chase 249,488 d-1", "Chase 373,425 d-1", "Chase 203,341 d-1",
          "Chase 76,404 d-1", "Chase 157,443 d-1", "Chase 76,404 d-1", "Chase 203,319 d-1", "Chase 695,562 d-1"},
         {"Anim Tom_DanceOne1"},
         5},
    };
    for (const auto& k : cases) {
        // Index 1 is the later point "C", the one that the name finds, so changing it changes the
        // chase.
        tom->catchChickenPoints[1].state = k.state;
        tom->catchChickenPoints[1].numRound = k.rounds;
        tom->actions.clear();
        tom->RunCatchChicken("C", 2.0f);
        const Strings expected = join({approach,
                                       {firstFall + std::to_string(k.sentRounds) + " state=" + k.state},
                                       k.chase, k.end});
        EXPECT_EQ(Queue(*tom), expected) << k.state << " " << k.rounds;
    }
    // The chase speeds by state: 0.74 after "chickenAnger" (the last case).
    EXPECT_FLOAT_EQ(tom->actions[5].walkSpeed, 0.74f);
    tom->catchChickenPoints[1].state = "protivChasovoy";
    tom->catchChickenPoints[1].numRound = 1;
    tom->actions.clear();
    tom->RunCatchChicken("C", 1.0f);
    EXPECT_EQ(tom->actions[0].type, 2); // the scripts' speed walks
    // Index 5 is the first step of the chase, after four moves of approach and the first fall. Its
    // speed comes from the state, 0.65 here, and not from the speed passed in.
    EXPECT_FLOAT_EQ(tom->actions[5].walkSpeed, 0.65f);

    // Far too many rounds: 100, reported.
    tom->catchChickenPoints[1].numRound = 150;
    // An empty name draws a point at random. With both made equal, the result is the same
    // whichever is drawn.
    tom->catchChickenPoints[0] = tom->catchChickenPoints[1];
    tom->actions.clear();
    tom->RunCatchChicken("", 1.0f);
    // Four moves and the first fall, then 100 rounds of four places, then two runs, the second
    // fall and the cleaning. The cap keeps a large number in the file from filling the queue.
    EXPECT_EQ(tom->actions.size(), 5u + 400u + 4u);
    EXPECT_EQ(Errors("has numRound 150; taken as 100"), 1);

    // No fall point for the first fall: the chase message joins the sneak.
    tom->catchChickenPoints[1].nameFallPoint = "Nowhere";
    tom->catchChickenPoints[1].numRound = 0;
    tom->actions.clear();
    // Without the first fall its two runs are missing as well. The message must still go out, or
    // the chicken would not join in, so it moves to the last action queued, the sneak. The second
    // fall is not affected.
    tom->RunCatchChicken("C", 2.0f);
    EXPECT_EQ(Queue(*tom), join({{"Run 4,4 d-1 | S ChickenGoToPoint pos=6,6",
                                  "Slink 5,5 d-1 | T0.5 TomCatchChicken numRound=0 state=protivChasovoy"},
                                 secondFall}));
}

// ---- the butterfly hunt -------------------------------------------------------------------------

TEST_F(TomGames, TheHuntStartsNearAButterflyFromTheSecondIteration)
{
    // The list and its count are separate, so both have to be set. Tom keeps a pointer into the
    // list, which holds as long as the list is not resized.
    garden->butterflies.assign(1, Butterfly());
    garden->butterflyCount = 1;
    Butterfly& butterfly = garden->butterflies[0];
    // About 22 px from Tom at (400, 300), which is near enough for a hunt.
    butterfly.x = 380.0f;
    butterfly.y = 310.0f;

    // Three ones are still too early for the hunt; with four, below, it starts.
    gameInfo.SetGardenProgress("111");
    tom->RunHunter();
    EXPECT_TRUE(tom->actions.empty());

    // The hunt: a walk to a grid point near the target, a sneak onto it; the
    // butterfly flies ahead (no grid: no path, the offset of direction 0).
    gameInfo.SetGardenProgress("1111");
    tom->RunHunter();
    ASSERT_EQ(tom->actions.size(), 2u);
    EXPECT_EQ(tom->currentButterfly, &butterfly);
    // One of the two hunt points at random, so the expected line is built from the target that was
    // chosen.
    const IPoint target = tom->huntTarget;
    EXPECT_TRUE(target == IPoint(300, 300) || target == IPoint(500, 500));
    EXPECT_EQ(Queue(*tom)[1], "Slink " + std::to_string(target.x) + "," + std::to_string(target.y) +
                                  " d-1 | E StartCatchButterfly");
    // Without a grid no cell is found: the approach is the target itself.
    EXPECT_EQ(tom->actions[0].target, target);
    EXPECT_TRUE(butterfly.ordered);
    // The butterfly is called to a place 40 px above the hunt point, so that it is ahead of Tom
    // when he sneaks up to the point itself.
    EXPECT_EQ(butterfly.calledPoint, target + IPoint(0, -40));

    // A butterfly already on a called flight is not chosen: he waits 3 s.
    tom->actions.clear();
    tom->RunHunter();
    EXPECT_EQ(Queue(*tom), Strings{"Wait 3"});

    // No hunt point at all: reported, and he waits.
    butterfly.CancelFlight(0);
    // The cancelled flight makes the butterfly free to be chosen again. The missing points are
    // then what stops the hunt.
    tom->butterflyPoints.clear();
    tom->actions.clear();
    tom->RunHunter();
    EXPECT_EQ(Queue(*tom), Strings{"Wait 3"});
    EXPECT_EQ(Errors("Butterfly hunter points must be &gt; 1"), 1);
    // The butterfly is not called when there is nowhere to send it, so it stays free for a later
    // hunt.
    EXPECT_FALSE(butterfly.ordered);
}

TEST_F(TomGames, HuntPointsAlternateAndTheApproachStaysNear)
{
    // Two points alternate; with one, that one every time, reported.
    IPoint last = tom->PickButterflyPoint();
    // With two points, not repeating the last one means strict alternation, so each pick must
    // differ from the one before.
    for (int i = 0; i < 20; ++i) {
        const IPoint next = tom->PickButterflyPoint();
        EXPECT_NE(next, last);
        last = next;
    }
    tom->butterflyPoints.resize(1);
    EXPECT_EQ(tom->PickButterflyPoint(), IPoint(300, 300));
    EXPECT_EQ(tom->PickButterflyPoint(), IPoint(300, 300));
    EXPECT_EQ(Errors("Butterfly hunter points must be &gt; 1"), 2);

    // On an open grid the approach point lies 40 to 100 px from the target.
    OpenGrid(true);
    // The grid reaches from 0 to 990 on both axes, so cells at each allowed distance around (500,
    // 500) exist on all sides. The choice is random, hence the repeated calls.
    for (int i = 0; i < 50; ++i) {
        const IPoint p = tom->FindGridPointNear(500.0f, 500.0f);
        // Distances are compared as squares, which needs no root: 1600 is 40 squared and 10000 is
        // 100 squared. Both limits are themselves excluded.
        const int d = (p.x - 500) * (p.x - 500) + (p.y - 500) * (p.y - 500);
        EXPECT_GT(d, 1600) << p.x << "," << p.y;
        EXPECT_LT(d, 10000) << p.x << "," << p.y;
    }
    // -1 stands for his own place.
    const IPoint own = tom->FindGridPointNear(-1.0f, -1.0f);
    const int d = (own.x - 400) * (own.x - 400) + (own.y - 300) * (own.y - 300);
    EXPECT_GT(d, 1600);
    EXPECT_LT(d, 10000);
    // Every cell closed: after the bounded search, the point itself.
    OpenGrid(false);
    EXPECT_EQ(tom->FindGridPointNear(500.0f, 500.0f), IPoint(500, 500));
}

TEST_F(TomGames, TheRoundsOfTheHunt)
{
    garden->butterflies.assign(1, Butterfly());
    garden->butterflyCount = 1;
    Butterfly& butterfly = garden->butterflies[0];

    // Scared without a butterfly: reported, nothing else.
    tom->AcceptMessage(Message("ScareButterfly"));
    EXPECT_EQ(Errors("_curButterfly == NULL"), 1);

    // The catch: he takes the net when he has not got it, and swings it.
    tom->AcceptMessage(Message("StartCatchButterfly"));
    // The scare is sent at the start of the swing and its end message when the swing is over.
    // These two messages drive the next rounds of the hunt.
    EXPECT_EQ(Queue(*tom), (Strings{"Anim Tom_TakeNet | E TakeSimpleObject Net",
                                    "Anim Tom_Lovit | S ScareButterfly | E EndScareButterfly"}));
    tom->actions.clear();
    tom->heldObject = "Net";
    tom->AcceptMessage(Message("StartCatchButterfly"));
    EXPECT_EQ(Queue(*tom), Strings{"Anim Tom_Lovit | S ScareButterfly | E EndScareButterfly"});

    // Scared, the butterfly flies on to the other point.
    tom->currentButterfly = &butterfly;
    // Names the first point as the one used last, so the other one, (500, 500), has to come next.
    tom->lastButterflyPoint = 0;
    tom->AcceptMessage(Message("ScareButterfly"));
    EXPECT_EQ(tom->huntTarget, IPoint(500, 500));
    // There is no grid and so no path to take a direction from. The offset is then (0, -40), which
    // gives 500 - 40 = 460.
    EXPECT_EQ(butterfly.calledPoint, IPoint(500, 460));

    // After the swing he runs on, or gives up (1 in 7) and lays the net down.
    int runs = 0, endings = 0;
    for (int i = 0; i < 140; ++i) {
        tom->actions.clear();
        // Set again in each round, because giving up sets the pointer to null and the next message
        // needs a butterfly.
        tom->currentButterfly = &butterfly;
        tom->AcceptMessage(Message("EndScareButterfly"));
        const Strings queue = Queue(*tom);
        ASSERT_FALSE(queue.empty());
        // The target is still the one set by the scare above, so each run goes to the same place.
        // At its end the catch begins again, which closes the circle of messages.
        if (queue.back() == "Run 500,500 d-1 | E StartCatchButterfly") {
            ++runs;
        } else {
            EXPECT_EQ(queue.back(), "Anim Tom_TakeNet rev | E DropSimpleObject Net");
            EXPECT_EQ(tom->currentButterfly, nullptr);
            // Giving up must also release the butterfly, since one that is still on a called
            // flight is not chosen for a new hunt.
            EXPECT_FALSE(butterfly.ordered);
            ++endings;
        }
    }
    EXPECT_GT(runs, 90);
    EXPECT_GT(endings, 5);
}

// ---- quest items and the sprinkler --------------------------------------------------------------

TEST_F(TomGames, FindingAQuestItem)
{
    // The later point of the item, each leg at its own speed in [1.5, 2).
    tom->FindQuestItem(0, "Key");
    // "Key" has an earlier point at (1, 1), which does not appear: the later one replaces it. Both
    // legs end facing the arrow of the point. The phrase starts with the animation, while the
    // quest is told of the item only at its end.
    EXPECT_EQ(Queue(*tom), (Strings{"Run 100,110 d3", "Run 120,130 d3",
                                    "Anim Tom_Hlopaet | S TalkText TomFoundIt | E Find Quest Item to=Key"}));
    EXPECT_FLOAT_EQ(tom->actions[2].animSpeed, 1.2f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(tom->actions[i].walkSpeed, 1.5f);
        EXPECT_LT(tom->actions[i].walkSpeed, 2.0f);
    }
    // The speed is drawn for each leg and not once for the whole way.
    EXPECT_NE(tom->actions[0].walkSpeed, tom->actions[1].walkSpeed);

    // needRun false, an unknown item, a quest without points, a negative
    // quest: he stays and reports the item at the start of a 1-s wait.
    const struct {
        int quest;
        const char* item;
        const char* error;
    } cases[] = {{0, "Stone", "In Quest Find item, but no such Tom's QuestPoint: Stone"},
                 {0, "Cup", "In Quest Find item, but no such Tom's QuestPoint: Cup"},
                 {1, "Key", "Not QuestPoint for quest number: 1"},
                 {-1, "Key", "Not QuestPoint for quest number: -1"}};
    for (const auto& k : cases) {
        // The queue is not cleared in between: each call replaces what the one before had queued,
        // so a single wait is left.
        tom->FindQuestItem(k.quest, k.item);
        // The quest still gets its message although Tom does not go anywhere. Without it the quest
        // would wait for an item that is not reported.
        EXPECT_EQ(Queue(*tom), Strings{std::string("Wait 1 | S Find Quest Item to=") + k.item}) << k.item;
        EXPECT_EQ(Errors(k.error), 1) << k.error;
    }
}

TEST_F(TomGames, UsingAQuestItem)
{
    tom->UseQuestItem(0, "Door", "Key");
    // Both messages wait for the end of the run, so the item is used when Tom is at the door. The
    // lock time is the time of the use point.
    EXPECT_EQ(Queue(*tom), Strings{"Run 50,60 d2 | E Use Quest Item from=Key to=Door | E SetLockQuestTime 2.5"});
    // "Gate" has a point with needRun false, so he stays where he is, but the time 1.25 of that
    // point still counts. "Window" has no point at all and gets 3.
    const struct {
        const char* to;
        const char* lock;
        const char* error;
    } cases[] = {{"Gate", "1.25", "In Quest use item, but no such Tom's UsePoint to: Gate from: Key"},
                 {"Window", "3", "In Quest use item, but no such Tom's UsePoint to: Window from: Key"}};
    for (const auto& k : cases) {
        tom->UseQuestItem(0, k.to, "Key");
        EXPECT_EQ(Queue(*tom), Strings{std::string("Wait 1 | S Use Quest Item from=Key to=") + k.to +
                                       " | S SetLockQuestTime " + k.lock});
        EXPECT_EQ(Errors(k.error), 1);
    }
    tom->UseQuestItem(3, "Door", "Key");
    // For a quest without points no lock time is sent at all, unlike an unknown item in a known
    // quest.
    EXPECT_EQ(Queue(*tom), Strings{"Wait 1 | S Use Quest Item from=Key to=Door"});
    EXPECT_EQ(Errors("Not QuestPoint for quest number: 3"), 1);
}

TEST_F(TomGames, TheSprinklerButton)
{
    // Without the sprinkler bought, the call queues nothing, with or without a text.
    tom->RunSprinkler("TomOops", 1.0f);
    EXPECT_TRUE(tom->actions.empty());
    Level(kSprinkler, 1);
    tom->RunSprinkler("", 1.0f);
    // The water starts 1 s into the press of the button, not when he arrives. An empty text leaves
    // out the phrase. Speed 1 gives a walk, while the message below makes him run.
    EXPECT_EQ(Queue(*tom), (Strings{"Walk 545,488 d1", "Anim Tom_Knopka | T1 StartSprinkler"}));
    // "StartAction" "Sprinkler": he stops, runs and says one of ten texts.
    tom->AcceptMessage(Message("StartAction", "Sprinkler"));
    const Strings queue = Queue(*tom);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0], "Run 545,488 d1");
    // The phrase has a delay of 0 and so comes with the start of the press, ahead of the sprinkler
    // in the list. Its number is random, so the rest of the line is searched for separately.
    EXPECT_EQ(queue[1].rfind("Anim Tom_Knopka | T0 TalkText TomRunSprinkler", 0), 0u) << queue[1];
    EXPECT_NE(queue[1].find(" | T1 StartSprinkler"), std::string::npos);
    tom->AcceptMessage(Message("StartSprinkler"));
    EXPECT_EQ(Heard("Ranch"), Strings{"Ranch StartSprinkler"});
}

// ---- the handler --------------------------------------------------------------------------------

TEST_F(TomGames, MessagesForTheRanchGoOnUnchanged)
{
    for (const char* name : {"TomTalkWithChicken", "FinishTalkChicken", "StartShoot", "ChickenGoToPoint",
                             "TomCatchChicken", "DogGoToPoint", "ToVurirFinishOnlyCurAction",
                             "ToDogFinishOnlyCurAction", "StartTomPlayDog", "KickBall", "StartSprinkler",
                             "ClickInDialog"}) {
        Journal().clear();
        // The data and one variable show that the whole message is passed on and not just its
        // name.
        Message message(name, "d");
        message.getVariables().setInt("n", 3);
        tom->AcceptMessage(message);
        // The whole journal is compared, so these messages must not reach the script as well.
        EXPECT_EQ(Journal(), Strings{std::string("Ranch ") + name + " d n=3"});
    }
    Journal().clear();
    tom->AcceptMessage(Message("ReadyToDialog"));
    tom->AcceptMessage(Message("FinishDialogAction"));
    // These two are not passed on as they are: both get "Tom" as their data so that the ranch
    // knows who speaks, and the first also gets another name.
    EXPECT_EQ(Journal(), (Strings{"Ranch PersReadyToDialog Tom", "Ranch FinishDialogAction Tom"}));
}

TEST_F(TomGames, TurningByNumber)
{
    // The rows build on each other, as a refused number leaves the direction as it was: "FeedDog"
    // with 12 expects the 3 from the row before. Text that is not a number counts as 0 and is not
    // reported.
    const struct {
        const char* name;
        const char* data;
        int direction;
        bool reported;
    } cases[] = {{"Rotate", "5", 5, false}, {"Rotate", "abc", 0, false}, {"Rotate", "9", 0, true},
                 {"Rotate", "-1", 0, true}, {"FeedDog", "3", 3, false}, {"FeedDog", "12", 3, true}};
    for (const auto& k : cases) {
        Journal().clear();
        tom->AcceptMessage(Message(k.name, k.data));
        EXPECT_EQ(tom->direction, k.direction) << k.name << " " << k.data;
        // The space after the number is part of the search, so that a report about 12 could not be
        // taken for one about 1.
        EXPECT_EQ(Errors(std::string(k.name) + ": no direction " + k.data + " "), k.reported ? 1 : 0);
        // The dog is sent to eat even when the number was refused; only the turn is left out.
        EXPECT_EQ(Heard("Ranch"), std::string(k.name) == "FeedDog" ? Strings{"Ranch ToDog_GoEat"} : Strings{});
    }
}

TEST_F(TomGames, ScriptAndPersonHandlerTakeTheRest)
{
    // "KeyPress" is his own only in developer mode.
    tom->AcceptMessage(Message("KeyPress", "65"));
    gameInfo.setGlobalBool("DevMode", true);
    tom->AcceptMessage(Message("KeyPress", "66"));
    // During a quest "StartTutorial" goes to the script and the person handler.
    tom->tutorialPoints["TrainStart"] = std::make_pair(IPoint(512, 300), 0);
    // State 7 is the quest. In it the tutorial must not start, or it would take the place of the
    // quest's state and queue.
    tom->dialogState = 7;
    tom->AcceptMessage(Message("StartTutorial", "TrainStart"));
    // Only the first "KeyPress" is here. The one sent in developer mode was handled by Tom and did
    // not reach the script.
    EXPECT_EQ(Heard("Script"),
              (Strings{"Script Tom_AcceptMessage KeyPress", "Script Tom_AcceptMessage StartTutorial"}));
    EXPECT_EQ(tom->dialogState, 7);
    EXPECT_TRUE(tom->actions.empty());
    // The person handler: "DropSimpleObject" empties his hands.
    tom->heldObject = "Net";
    tom->AcceptMessage(Message("DropSimpleObject", "Net"));
    EXPECT_TRUE(tom->heldObject.empty());
}

TEST_F(TomGames, NewPurchasesAndShopping)
{
    for (const char* name : {"Bench", "Bench"})
        tom->AcceptMessage(Message("BuyNewPurchase", name));
    // The second design of the same kind adds nothing, while the bench bought twice stays twice.
    // The steps are Bench, then Bench and Bench, then Coop is added at the end and swapped with
    // the first entry: Coop, Bench, Bench. The flag tells a design from a purchase.
    for (const char* name : {"Coop", "Coop"})
        tom->AcceptMessage(Message("DesignPurchase", name));
    // Each addition swaps the first and the last entries.
    EXPECT_EQ(tom->newPurchases,
              (std::vector<std::pair<int, bool>>{{kCoop, true}, {kBench, false}, {kBench, false}}));

    // Shopping: he walks to the purchase and waits until it is over.
    tom->AcceptMessage(Message("BeginShopping", "Bench"));
    EXPECT_EQ(tom->dialogState, 1);
    ASSERT_EQ(tom->actions.size(), 2u);
    EXPECT_FLOAT_EQ(tom->actions[0].walkSpeed, 2.0f);
    // The wait has no end of its own. It keeps him at the purchase until a message about the
    // outcome ends the shopping.
    EXPECT_TRUE(tom->actions[1].endless);
    tom->AcceptMessage(Message("IsBuy", "Bench"));
    EXPECT_EQ(tom->dialogState, 0);
    tom->dialogState = 4;
    tom->AcceptMessage(Message("EndBuy"));
    tom->dialogState = 0;
    tom->AcceptMessage(Message("EndBuy"));
    // Two "EndBuy" messages were sent in different states, but the script was told only once, so
    // the state decides whether it hears of them.
    EXPECT_EQ(Heard("Script"), (Strings{"Script Tom_IsBuy Bench", "Script Tom_NotBuy"}));

    tom->AcceptMessage(Message("StartMainMenuMode"));
    EXPECT_EQ(tom->dialogState, 3);
    // The main menu sets both the dialogue state and the behaviour, and the end message has to put
    // both back to 0.
    EXPECT_EQ(tom->behaviourCode, 4);
    tom->AcceptMessage(Message("EndMainMenuMode"));
    EXPECT_EQ(tom->dialogState, 0);
    EXPECT_EQ(tom->behaviourCode, 0);
}

TEST_F(TomGames, TheNewspaperOnTheGroundOrTheBench)
{
    tom->AcceptMessage(Message("StartNewspaper"));
    Strings queue = Queue(*tom);
    ASSERT_EQ(queue.size(), 4u);
    // On the ground he sits mirrored. The same animation in reverse and still mirrored ends the
    // queue, so that he gets up the way he sat down.
    EXPECT_EQ(queue[0], "Anim Tom_Sit mir");
    EXPECT_EQ(queue[1], "Anim Tom_SittingCandy mir");
    EXPECT_EQ(queue[3], "Anim Tom_Sit rev mir");
    // The place is set at once, without a walk, before any action of the queue has run.
    EXPECT_EQ(tom->x, 706.0f);
    Level(kBench, 1);
    tom->AcceptMessage(Message("StartNewspaper"));
    queue = Queue(*tom);
    ASSERT_EQ(queue.size(), 4u);
    // With the bench bought he uses another sitting animation, not mirrored, and the bench's own
    // place.
    EXPECT_EQ(queue[0], "Anim Tom_Sit1");
    EXPECT_EQ(queue[3], "Anim Tom_Sit1 rev");
    // The length of the third action is random, at least 5 and less than 15 s.
    EXPECT_GE(tom->actions[2].time, 5.0f);
    EXPECT_LT(tom->actions[2].time, 15.0f);
    EXPECT_EQ(tom->y, 389.0f);
}

TEST_F(TomGames, TheTutorial)
{
    tom->tutorialPoints["TrainStart"] = std::make_pair(IPoint(512, 300), 0);
    tom->AcceptMessage(Message("StartTutorial", "Elsewhere"));
    // A name that is not among the tutorial points starts nothing, and the state stays 0.
    EXPECT_EQ(tom->dialogState, 0);
    tom->AcceptMessage(Message("StartTutorial", "TrainStart"));
    EXPECT_EQ(tom->dialogState, 9);
    EXPECT_EQ(Queue(*tom)[0], "Walk 512,300 d0");
    // The tutorial animation is requested at the end of the last action, so it appears only after
    // he has walked there and finished the rest.
    EXPECT_NE(Queue(*tom).back().find("| E AddTutorialAnim"), std::string::npos);
    // During the tutorial a stop does nothing at all.
    const std::size_t queued = tom->actions.size();
    tom->FastFinishCurrentBehaviuor(true);
    EXPECT_EQ(tom->actions.size(), queued);
    tom->AcceptMessage(Message("EndTutorial"));
    EXPECT_EQ(tom->dialogState, 0);
    // Unlike the stop above, the end message does clear the queue, since it first takes him out of
    // the tutorial state.
    EXPECT_TRUE(tom->actions.empty());
}

// ---- the click and the stop ---------------------------------------------------------------------

TEST_F(TomGames, TheClick)
{
    // Beside him while he talks: the phrase is skipped, the click not taken.
    tom->talkQueue.push_back(TalkItem());
    tom->talkQueue.back().time = 5.0f;
    tom->textBubbleState = 0;
    tom->bubbleShowTime = 8.0f;
    tom->underMouse = false;
    EXPECT_FALSE(tom->MouseDown(IPoint(0, 0)));
    // The phrase is not removed by the click. Its remaining time is set to 0, and the item is
    // still at the front of the queue.
    EXPECT_EQ(tom->talkQueue.front().time, 0.0f);

    // In a quest a click reaches the script only while he stands; during a walk it is swallowed. A
    // dialogue sends the click to the ranch, and with no state at all the general script function
    // gets it.
    const struct {
        int dialogState;
        int dialogSide;
        bool walking;
        const char* heard;
    } cases[] = {{7, 0, false, "Script ClickInQuest"}, {7, 0, true, nullptr}, {8, 0, false, "Script ClickInISpy"},
                 {0, 1, false, "Ranch ClickInDialog Tom"}, {0, 0, false, "Script TomOnClick"}};
    for (const auto& k : cases) {
        Journal().clear();
        tom->underMouse = true;
        tom->dialogState = k.dialogState;
        tom->dialogSide = k.dialogSide;
        tom->walking = k.walking;
        tom->timeSincePhrase = 4.0f;
        // A click on Tom counts as taken in each row, even where nobody is told of it, so it does
        // not go through to what lies behind him.
        EXPECT_TRUE(tom->MouseDown(IPoint(0, 0)));
        EXPECT_EQ(Journal(), k.heard ? Strings{k.heard} : Strings{}) << k.dialogState;
        // Only a click that a script function receives resets the time since the last phrase. In
        // the walking row and the dialogue row it keeps its 4 s.
        EXPECT_EQ(tom->timeSincePhrase, k.heard && k.dialogSide == 0 ? 0.0f : 4.0f);
    }
}

TEST_F(TomGames, StoppingWhatHeDoes)
{
    // Holding the ball in a dog game: the dog is cleared, the ball dropped.
    tom->behaviourCode = 3;
    tom->heldObject = "Ball";
    tom->talkActive = 1;
    tom->Wait(5.0f);
    tom->FastFinishCurrentBehaviuor(true);
    EXPECT_EQ(Heard("Ranch"), (Strings{"Ranch SetTalkActivePerson NoBody", "Ranch DogClearAction"}));
    // The wait is gone, and the only action left is laying down the ball. His hands are emptied by
    // the message at its end and not by the stop itself.
    EXPECT_EQ(Queue(*tom), Strings{"Anim Tom_TakeBall rev | E DropBall"});
    EXPECT_EQ(tom->behaviourCode, 0);

    // In a quest the quest steps of the queue are sent before it goes; in a
    // dialogue the dialogue ends.
    Journal().clear();
    tom->heldObject.clear();
    tom->talkActive = 0;
    tom->dialogState = 7;
    tom->dialogSide = 1;
    tom->Wait(1.0f);
    // The stop would lose the messages of actions that have not run yet. Quest commands must
    // survive it, or the quest would be stuck; a message such as "Tick" is simply dropped.
    tom->AddEndMessageToLastAction(Message("Script Quest Command", "Next"));
    tom->AddEndMessageToLastAction(Message("Tick"));
    tom->Wait(1.0f);
    tom->AddEndMessageToLastAction(Message("FinishQuest"));
    tom->FastFinishCurrentBehaviuor(false);
    // The dialogue is ended first, then the quest messages follow in the order of the queue, each
    // to the script and then to the ranch. The one from the second wait is sent too, although that
    // action had not started. The script hears of the finished dialogue last.
    EXPECT_EQ(Journal(), (Strings{"Ranch AllFinishDialog", "Script Tom_AcceptMessage Script Quest Command",
                                  "Ranch Script Quest Command Next", "Script Tom_AcceptMessage FinishQuest",
                                  "Ranch FinishQuest", "Script Tom_FinishDialog"}));
    EXPECT_TRUE(tom->actions.empty());

    // Cut to the running action: it stays, played once; the rest goes.
    tom->dialogSide = 0;
    // Queued with a count of 3, which would print as " x3". After the cut that mark is gone, so
    // the dance ends after one playing.
    tom->AddAnimByCountAction("Tom_DanceOne1", 1.0f, 3, false);
    tom->Wait(2.0f);
    tom->heldObject = "Net";
    tom->CutToCurrentAction();
    // The wait behind the dance is removed, but with the net in hand a new action is added after
    // it, so the net is laid down once the dance is over.
    EXPECT_EQ(Queue(*tom), (Strings{"Anim Tom_DanceOne1", "Anim Tom_TakeNet rev | E DropSimpleObject Net"}));
}

} // namespace
