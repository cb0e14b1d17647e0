// The dog: its settings, its queue records, its frame (hover, clicks, the
// kennel path, the walk animations), its behaviours and its messages. The
// ranch and the hub are recording widgets; the walk grid is made here; the
// random generator is seeded and time is stepped by hand.
#include "fauna/Dog.h"
#include "BlankFrames.h"

#include "GameTestSupport.h"
#include "Match3Harness.h"
#include "../core/FilesTestUtil.h"

#include "base/GameSounds.h"
#include "ranch/Garden.h"

#include "core/LuaBridge.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/StreamingAnimation.h"

extern "C" {
#include <lua.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The list is a function-local static because the Lua callback below has no pointer to the running
// test. It outlives each test, so the fixture clears it on construction, and tests that check
// several script calls clear it between them.
Strings& Notes()
{
    static Strings notes;
    return notes;
}

// Called from Lua with one argument. It returns 0 because it pushes no results, so in a script the
// call yields nothing.
int Note(lua_State* L)
{
    // lua_tostring gives null for an argument that is neither a string nor a number. Building a
    // std::string from null would be undefined, hence the "(none)" fallback on the next line.
    const char* text = lua_tostring(L, 1);
    Notes().push_back(text ? text : "(none)");
    return 0;
}

// Registers itself as the game's sound object on construction and takes itself out on destruction,
// so the global pointer never outlasts the object. Two living at once would overwrite each other's
// registration.
class RecordingSounds : public GameSounds
{
public:
    RecordingSounds() { SetGameSounds(this); }
    ~RecordingSounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        return 7;
    }
    // Keeps the last pan value alone; a test must read it right after the sound it cares about.
    void SetSamplePan(int, float value) override { pan = value; }
    Strings played;
    float pan = 0.0f;
};

// A ranch whose rain and bone the test sets.
class WeatherRanch : public Garden
{
public:
    WeatherRanch() : Garden("Garden") {}
    bool IsRaining() const override { return rain; }
    bool IsPowerRain() const override { return powerRain; }
    bool rain = false;
    bool powerRain = false;
};

// A bone that has been eaten.
class GoneBone : public GardenObject
{
public:
    GoneBone() : GardenObject("Kost") {}
    Message QueryState(const Message&) override { return Message("NoActive"); }
};

// A grid of 90 × 90 cells 10 pixels apart, open where `open` says.
void MakeGrid(int lines, int cells, const std::function<bool(int, int)>& open)
{
    // assign replaces the whole shared grid, so a test can go from 90 × 90 to 5 × 5 and back
    // without cells of the earlier grid surviving.
    PersParent::pathMap.assign(std::size_t(lines), std::vector<PathCell>(std::size_t(cells)));
    for (int l = 0; l < lines; ++l)
        for (int c = 0; c < cells; ++c) {
            PathCell& cell = PersParent::pathMap[std::size_t(l)][std::size_t(c)];
            cell.x = 10 * c;
            cell.y = 10 * l;
            cell.open = open(l, c);
            // With 4 here the dog may use an open cell. The random point test overwrites the field
            // afterwards: 3 closes the cell to the dog, 2 leaves it usable.
            cell.numPerson = 4;
        }
}

// One line per queued action: "Name xCount" (+ " r" reversed, " m"
// mirrored), "walk x,y d" or "run x,y d", "wait time"; with "<Start" and
// ">End" for its messages.
Strings Queue(const PeopleParent& person)
{
    // Flattens the queue to text so that a test can compare a whole program in one expectation.
    // Speeds, endless flags and message data are not shown; tests that care about those read the
    // records themselves.
    Strings out;
    for (const ActionRecord& a : person.actions) {
        std::string line;
        if (a.type == 6)
            line = a.name + " x" + std::to_string(a.count) + (a.reversed ? " r" : "") + (a.mirrored ? " m" : "");
        else if (a.type == 2 || a.type == 3)
            line = std::string(a.type == 2 ? "walk " : "run ") + std::to_string(a.target.x) + "," +
                   std::to_string(a.target.y) + " " + std::to_string(a.direction);
        else
            line = "wait " + std::to_string(static_cast<int>(a.time));
        // Start and end messages appear by publisher only. Messages added with a delay are in a
        // third list and do not show in the line.
        for (const TimedMessage& m : a.startMessages)
            line += " <" + m.message.getPublisher();
        for (const TimedMessage& m : a.endMessages)
            line += " >" + m.message.getPublisher();
        out.push_back(line);
    }
    return out;
}

// Several entries here are surplus or incomplete, and the tests depend on them: nine textures for
// the ball, three for the bone, a second WalkAnimV, repeated StayAnim, AnimOffset and Kennel
// entries, the purchase Garage, and a Point with nothing but x. The Induk element has its own
// WalkAnimV, which must not end up in the dog's rates.
const char* const kSettings = R"(<Animals>
  <Induk><WalkAnimV><WalkAnimVOne v="2"/></WalkAnimV></Induk>
  <Dog>
    <Object name="Ball"><StartPos x="470" y="600"/>
      <ProjectTexture id="B0"/><ProjectTexture id="B1"/><ProjectTexture id="B2"/><ProjectTexture id="B3"/>
      <ProjectTexture id="B4"/><ProjectTexture id="B5"/><ProjectTexture id="B6"/><ProjectTexture id="B7"/>
      <ProjectTexture id="B8"/>
    </Object>
    <Object name="Bone"><StartPos x="1" y="2"/><ProjectTexture id="A"/><ProjectTexture id="B"/>
      <ProjectTexture id="C"/></Object>
    <WalkAnimV><WalkAnimVOne v="1.5"/><WalkAnimVOne v="2"/><WalkAnimVOne v="2.5"/><WalkAnimVOne v="3"/>
      <WalkAnimVOne v="3.5"/></WalkAnimV>
    <WalkAnimV><WalkAnimVOne v="9"/></WalkAnimV>
    <RunAnimV><RunAnimVOne v="4"/><RunAnimVOne v="5"/></RunAnimV>
    <WalkAnim name="Dog_Walk0"/><WalkAnim name="Dog_Walk1"/>
    <StayAnim name="Dog_Stand1"/><StayAnim name="Dog_Stand1"/><StayAnim name="Dog_Sit1"/>
    <AnimOffset name="Dog_Stand1"><Offset x="-5" y="-6"/></AnimOffset>
    <AnimOffset name="Dog_Sit1"><Offset x="1" y="2"/><OffsetMirror x="3" y="4"/></AnimOffset>
    <AnimOffset name="Dog_Sit1"><Offset x="9" y="9"/></AnimOffset>
    <AnimOffset name="Dog_Lay1"/>
    <OutPurchasePoints>
      <Purchase name="Kennel"><IPoint x="10" y="20" arrow="3"/><IPoint x="30" y="40" arrow="5"/></Purchase>
      <Purchase name="Kennel"><IPoint x="99" y="99" arrow="1"/></Purchase>
      <Purchase name="Garage"><IPoint x="7" y="8" arrow="2"/></Purchase>
    </OutPurchasePoints>
    <BallPoints><Point arrow="1" x="100" y="200"/><Point x="5"/><Point arrow="7" x="300" y="400"/></BallPoints>
  </Dog>
</Animals>)";

// The constructor body runs after the members exist and the destructor body before they go, so the
// grid, the Lua state and the layers are set up and torn down while the dog is alive. The path
// grid, the layers, the Lua state and the random generator are shared by the process, which is why
// each test builds them anew.
class DogTest : public ::testing::Test
{
protected:
    DogTest()
    {
        // This flag is static and set before the hand-made grid goes in; the destructor clears the
        // grid but leaves the flag set.
        PersParent::mapsLoaded = true;
        MakeGrid(90, 90, [](int, int) { return true; });
        lua_State* L = Core::OpenLuaState();
        lua_register(L, "Note", &Note);
        RunLuaString("function Dog_Logic() Note('Dog_Logic') end\n"
                     "function Dog_Quest_Logic() Note('Dog_Quest_Logic') end\n"
                     "function Dog_ISpy_Logic() Note('Dog_ISpy_Logic') end\n");
        Notes().clear();
        // The fixture never deletes the layers or widgets itself: they are handed over as raw
        // pointers and released through DeleteAllLayers. The members ranch and shop are borrowed
        // and must not be used after that call.
        auto* ranchLayer = new Layer("Garden");
        ranch = new m3test::NotingWidget("Garden");
        ranchLayer->AddWidget(ranch);
        auto* shopLayer = new Layer("Shop");
        shop = new m3test::NotingWidget("Shop");
        shopLayer->AddWidget(shop);
        Core::guiManager().AddLayer(ranchLayer);
        Core::guiManager().AddLayer(shopLayer);
        SeedRandom(1);
        // Many expected values rest on this position: the hover box, the distances of random
        // points, the nearest shop point and the sound pan. Moving the dog here means reworking
        // those numbers.
        dog.x = 400.0f;
        dog.y = 300.0f;
        dog.direction = 1;
    }
    ~DogTest() override
    {
        Core::guiManager().DeleteAllLayers();
        Core::CloseLuaState();
        PersParent::pathMap.clear();
    }

    void Read(const std::string& text, bool allParts = true)
    {
        // The reader takes a character buffer. It is built from the string's own range, so it
        // holds no terminating zero, and an empty text gives an empty buffer.
        std::vector<char> buffer(text.begin(), text.end());
        AnimalSettingsParts parts;
        // One switch sets the four optional parts together. With false, the fields these parts
        // fill keep what the dog had before.
        parts.objects = parts.runRates = parts.purchasePoints = parts.ballPoints = allParts;
        ReadAnimalSettingsText(buffer, "test", dog, "Dog", parts, &dog.ballPoints);
    }
    // An animation of `frames` blank frames under the name, in the standing
    // or the walk table.
    Render::StreamingAnimation* Give(const std::string& name, int frames = 12, bool walk = false)
    {
        // The table shares ownership, so the returned raw pointer is good while the entry stays.
        // Giving the same name again replaces the entry, and a pointer kept from the earlier call
        // must not be used.
        auto animation = std::make_shared<Render::StreamingAnimation>(std::make_shared<testsupport::BlankFrames>(frames));
        (walk ? dog.walkAnimations : dog.animations)[name] = animation;
        return animation.get();
    }
    Strings RanchNames() const { return ranch->Names(); }
    int LogCount(const std::string& text) const
    {
        // Counts over the captured text as a whole, not since the last call, so an expectation of
        // 1 after two identical calls means the second one added no report.
        const std::string all = log.Text();
        int n = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }
    // A seed whose first draws give these values of (int)(rand() / 32768 × n).
    static void SeedFor(const std::vector<std::pair<int, int>>& draws)
    {
        for (unsigned seed = 1;; ++seed) {
            SeedRandom(seed * 104729u + 17u);
            bool all = true;
            for (const auto& d : draws)
                all = all && RandomDraw() * d.second / 32768 == d.first;
            if (all) {
                SeedRandom(seed * 104729u + 17u);
                return;
            }
        }
    }

    // Members are built in this order and destroyed in reverse. The log and the sounds are thus in
    // place before the dog is built and still there while it is destroyed.
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    RecordingSounds sounds;
    m3test::NotingWidget* ranch = nullptr;
    m3test::NotingWidget* shop = nullptr;
    Dog dog;
};

// ---- the queue record --------------------------------------------------------------------------

TEST(DogActionRecord, DefaultsAndDeepCopies)
{
    ActionRecord plain;
    EXPECT_EQ(plain.type, 0);
    EXPECT_FLOAT_EQ(plain.time, 1.0f);
    EXPECT_FALSE(plain.endless);
    EXPECT_FLOAT_EQ(plain.animSpeed, 1.0f);
    EXPECT_EQ(plain.target, IPoint(-500, -500));
    EXPECT_EQ(plain.parameter, -1);
    EXPECT_EQ(plain.direction, -1);

    // The source is on the heap so that it can be destroyed before the copy is examined. A copy
    // that merely pointed at the source's lists would then have nothing valid to show.
    auto source = std::make_unique<ActionRecord>();
    for (auto* list : {&source->timedMessages, &source->startMessages, &source->endMessages})
        for (const char* name : {"A", "B", "C"}) {
            Message m(name, "data");
            m.getVariables().setPoint("pos", IPoint(1, 2));
            list->push_back(TimedMessage{m, 0.5f});
        }
    source->parameter = 4;
    const ActionRecord copy = *source;
    source.reset();
    EXPECT_EQ(copy.parameter, 4);
    for (const auto* list : {&copy.timedMessages, &copy.startMessages, &copy.endMessages}) {
        ASSERT_EQ(list->size(), 3u);
        EXPECT_EQ(list->at(2).message.getPublisher(), "C");
        // The message is copied out of the const list before its variables are read. The point
        // inside must survive both this copy and the copying of the record.
        Message last = list->at(2).message;
        EXPECT_EQ(last.getVariables().getPoint("pos"), IPoint(1, 2));
    }
}

// The fixture has no Dog_Look1 animation; only the two-frame Dog_Sit1 is given, so it is the first
// action that has to play through before its end message goes out. The message arrives under the
// name with "Pers" in front and carries the dog's name as data.
TEST_F(DogTest, EndMessageSeesTheNextActionAtTheHead)
{
    Give("Dog_Sit1", 2);
    dog.AddAnimByCountAction("Dog_Sit1", 1.0f, 1, false);
    dog.AddEndMessageToLastAction(Message("ReadyToDialog"));
    dog.AddAnimByCountAction("Dog_Look1", 1.0f, 3, false);
    std::string headAtEnd;
    // The loop ends with the first update that delivers a message, so the queue is examined in
    // just that state. Thirty steps of 0.05 make 1.5 seconds at most, which keeps a message that
    // never comes from hanging the test.
    for (int i = 0; i < 30 && RanchNames().empty(); ++i)
        dog.Update(0.05f);
    ASSERT_EQ(RanchNames(), (Strings{"PersReadyToDialog"}));
    EXPECT_EQ(ranch->received[0].getData(), "Dog");
    ASSERT_FALSE(dog.actions.empty());
    EXPECT_EQ(dog.actions.front().name, "Dog_Look1");
}

// ---- the settings -----------------------------------------------------------------------------

TEST_F(DogTest, SettingsFillTheTablesKeepingTheFirstOfEqualKeys)
{
    Read(kSettings);
    ASSERT_EQ(dog.objectSets.count("Ball"), 1u);
    // The text lists nine textures, B0 to B8, and eight are kept. The direction is 1 though the
    // text gives none, and the object pointer stays null until LinkObjects is called.
    const PointListSet& ball = dog.objectSets["Ball"];
    EXPECT_EQ(ball.projectTextures.size(), 8u);
    EXPECT_EQ(ball.startPos, IPoint(470, 600));
    EXPECT_EQ(ball.direction, 1);
    EXPECT_EQ(ball.object, nullptr);
    // Three pictures are not enough: that object is left out, reported.
    EXPECT_EQ(dog.objectSets.count("Bone"), 0u);
    EXPECT_EQ(LogCount("needs eight ProjectTexture"), 1);

    // The first WalkAnimV inside Dog wins: neither the 9 of the second one nor the 2 under Induk
    // gets in.
    EXPECT_EQ(dog.walkAnimRates, (std::vector<float>{1.5f, 2.0f, 2.5f, 3.0f, 3.5f}));
    EXPECT_EQ(dog.runAnimRates, (std::vector<float>{4.0f, 5.0f}));
    EXPECT_EQ(dog.walkAnimations.size(), 2u);
    EXPECT_EQ(dog.animations.size(), 2u);
    // Without an OffsetMirror the plain offset serves both ways, so the pair holds (-5, -6) twice.
    EXPECT_EQ(dog.animOffsets["Dog_Stand1"], std::make_pair(IPoint(-5, -6), IPoint(-5, -6)));
    // The second Dog_Sit1 entry, with (9, 9), is ignored. Dog_Lay1 has no Offset at all and gets
    // no entry, rather than a zero one.
    EXPECT_EQ(dog.animOffsets["Dog_Sit1"], std::make_pair(IPoint(1, 2), IPoint(3, 4)));
    EXPECT_EQ(dog.animOffsets.count("Dog_Lay1"), 0u);

    const int kennel = PersParent::GetPurchaseKind("Kennel", false);
    // The two points of the first Kennel block are kept, and the later block with (99, 99) neither
    // replaces them nor adds to them.
    ASSERT_EQ(dog.outPurchasePoints[kennel].size(), 2u);
    EXPECT_EQ(dog.outPurchasePoints[kennel][1].point, IPoint(30, 40));
    EXPECT_EQ(dog.outPurchasePoints[kennel][1].arrow, 5);
    // A purchase name that is not known is reported, yet its points are stored in the slot just
    // past the known kinds. The array therefore needs kPurchaseKinds + 1 places.
    ASSERT_EQ(dog.outPurchasePoints[int(PersParent::kPurchaseKinds)].size(), 1u);
    EXPECT_EQ(LogCount("No such purchase: Garage"), 1);

    // Of three Points the middle one lacks y and arrow and is left out, so index 1 holds the third
    // from the text.
    ASSERT_EQ(dog.ballPoints.size(), 2u);
    EXPECT_EQ(dog.ballPoints[1].position.x, 300);
    EXPECT_EQ(dog.ballPoints[1].arrow, 7);
    EXPECT_EQ(LogCount("a ball Point lacks"), 1);
}

TEST_F(DogTest, ReadingAgainGivesTheSameTablesAndUnlinksTheBall)
{
    Read(kSettings);
    GardenStaticTexture ballObject("Ball");
    // The map holds a pointer to a local object. Linking stores that pointer in the set and moves
    // the object to the start position, without adding the offset used when the dog drops it.
    GardenObjectMap objects{{"Ball", &ballObject}};
    dog.LinkObjects(objects, nullptr);
    EXPECT_EQ(dog.objectSets["Ball"].object, &ballObject);
    EXPECT_EQ(ballObject.x, 470.0f);
    EXPECT_EQ(ballObject.y, 600.0f);

    // Copies are taken before the second reading. A reader that appended instead of starting
    // afresh would leave ten walk rates in place of five.
    const auto rates = dog.walkAnimRates;
    const auto offsets = dog.animOffsets;
    const auto ballPoints = dog.ballPoints.size();
    Read(kSettings);
    EXPECT_EQ(dog.walkAnimRates, rates);
    EXPECT_EQ(dog.animOffsets, offsets);
    EXPECT_EQ(dog.ballPoints.size(), ballPoints);
    // Reading builds the object sets anew, so the link is gone. After a second reading LinkObjects
    // has to be called again before the ball can be moved.
    EXPECT_EQ(dog.objectSets["Ball"].object, nullptr);

    // The turkey's way: no run rates, no objects.
    dog.runAnimRates = {7.0f};
    Read(kSettings, false);
    EXPECT_EQ(dog.runAnimRates, (std::vector<float>{7.0f}));
}

// An empty text counts as not well-formed, just like one that breaks off. An empty Dog element is
// well-formed, so it gets as far as the search for WalkAnimV and fails there.
TEST_F(DogTest, BrokenSettingsAreReportedAndNothingIsRead)
{
    const struct Case {
        const char* text;
        const char* report;
    } cases[] = {
        {"<Animals><Induk/></Animals>", "no element Dog"},
        {"<Animals><Dog><WalkAnimV>", "not well-formed"},
        {"", "not well-formed"},
        {"<Animals><Dog/></Animals>", "missing WalkAnimV"},
    };
    for (const Case& k : cases) {
        dog.walkAnimRates = {1.0f};
        Read(k.text);
        EXPECT_EQ(LogCount(k.report), 1) << k.text;
    }
}

// ---- the frame ------------------------------------------------------------------------------------

TEST_F(DogTest, HoverNeedsTwoIdleSecondsAndTheBoxAboveItsFeet)
{
    // Offsets are from the dog's feet at (400, 300). The limits are all exclusive: idle time above
    // 2.0, x between -40 and 40, y between 0 and 50. Hence (39, 1) and (-39, 49) hit, while (0,
    // 0), (40, 10) and (0, 50) miss.
    const struct Case {
        float idle;
        IPoint offset;
        bool over;
    } cases[] = {
        {2.0f, IPoint(0, 10), false}, {2.1f, IPoint(0, 10), true},   {2.1f, IPoint(0, 0), false},
        {2.1f, IPoint(40, 10), false}, {2.1f, IPoint(-39, 49), true}, {2.1f, IPoint(39, 1), true},
        {2.1f, IPoint(-40, 10), false}, {2.1f, IPoint(0, 50), false},
    };
    for (const Case& k : cases) {
        dog.idleTime = k.idle;
        dog.MouseMove(IPoint(400, 300) + k.offset);
        EXPECT_EQ(dog.IsMouseOver(), k.over) << k.idle << " " << k.offset.x << "," << k.offset.y;
    }
}

// State 7 ignores the click whichever side is set. State 8 lets the dog react even with side 1. In
// state 0 the side decides: 0 gives the dog's own reaction, 1 sends ClickInDialog to the ranch and
// leaves sound and idle time alone.
TEST_F(DogTest, ClicksByDialogState)
{
    const struct Case {
        int state;
        int side;
        bool reacts;
        bool toDialog;
    } cases[] = {{0, 0, true, false}, {7, 0, false, false}, {7, 1, false, false},
                 {8, 1, true, false},  {0, 1, false, true}};
    for (const Case& k : cases) {
        ranch->received.clear();
        sounds.played.clear();
        dog.actions.clear();
        dog.dialogState = k.state;
        dog.dialogSide = k.side;
        dog.idleTime = 3.0f;
        // The point is 20 above the feet and the idle time is 3 seconds, so it meets both hover
        // conditions before the click.
        dog.MouseMove(IPoint(400, 320));
        // The result is false in each case, also when the dog reacts, so callers cannot learn from
        // it whether the click had an effect.
        EXPECT_FALSE(dog.MouseDown(IPoint(400, 320)));
        EXPECT_EQ(!sounds.played.empty(), k.reacts) << k.state << " " << k.side;
        // A reaction sets the idle time back from 3.0 to exactly 0, so hovering does not work
        // again until two more seconds have passed.
        EXPECT_EQ(dog.idleTime == 0.0f, k.reacts) << k.state << " " << k.side;
        const bool dialog = !ranch->received.empty() && ranch->received.back().is("ClickInDialog", "Dog");
        EXPECT_EQ(dialog, k.toDialog) << k.state << " " << k.side;
    }
}

TEST_F(DogTest, ClickReactionSoundsAndPoses)
{
    std::set<std::string> samples;
    std::set<std::string> firstPoses;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        // The factor spreads neighbouring loop values far apart, so that successive seeds do not
        // give nearly equal first draws. Four hundred seeds are tried to let each of the ten
        // sounds and the rarer poses turn up.
        SeedRandom(seed * 104729u + 17u);
        dog.actions.clear();
        sounds.played.clear();
        dog.ReactToClick();
        ASSERT_EQ(sounds.played.size(), 1u);
        samples.insert(sounds.played[0]);
        ASSERT_FALSE(dog.actions.empty());
        firstPoses.insert(Queue(dog).front());
    }
    EXPECT_EQ(samples.size(), 10u);
    EXPECT_TRUE(samples.count("ClickOnDog1") && samples.count("ClickOnDog10"));
    EXPECT_TRUE(firstPoses.count("Dog_ToDig x1 m"));
    EXPECT_TRUE(firstPoses.count("Dog_ToTail1 x1"));
}

TEST_F(DogTest, KennelPathByFrame)
{
    // The path joins (363, 569) and (409, 592), which differ by 46 and 23. Dog_ToKennel5 at frame
    // 0 stands at the first point. Dog_FromKennel1 at frame 4 is one seventh of the way from the
    // second towards the first: 409 - 46/7 and 592 - 23/7, about (402.4, 588.7).
    const struct Case {
        const char* anim;
        int frame;
        FPoint at;
    } cases[] = {
        {"Dog_ToKennel5", 0, FPoint(363.0f, 569.0f)},   {"Dog_ToKennel5", 7, FPoint(1.0f, 2.0f)},
        {"Dog_ToKennel5", 9, FPoint(1.0f, 2.0f)},       {"Dog_FromKennel1", 3, FPoint(1.0f, 2.0f)},
        {"Dog_FromKennel1", 10, FPoint(1.0f, 2.0f)},    {"Dog_FromKennel1", 10, FPoint(1.0f, 2.0f)},
        {"Dog_FromKennel1", 4, FPoint(409.0f - 46.0f / 7.0f, 592.0f - 23.0f / 7.0f)},
    };
    for (const Case& k : cases) {
        Render::StreamingAnimation* animation = Give(k.anim, 14);
        animation->SetFrame(k.frame);
        dog.currentAnim = k.anim;
        // The position (1, 2) is a marker: finding it unchanged after the update shows that the
        // frame lies outside the path, as with frames 7 and 9 going in and 3 and 10 coming out.
        dog.x = 1.0f;
        dog.y = 2.0f;
        // A counted action that keeps the animation where the test put it.
        dog.actions.clear();
        dog.Wait(-1.0f);
        // Marked as begun by hand, so the update finds an action already under way and has no
        // reason to start one.
        dog.actions.front().started = true;
        dog.alpha = 1.0f;
        // A step of zero time lets the frame logic run without moving the animation on, so the
        // position depends on the chosen frame alone.
        dog.Update(0.0f);
        EXPECT_NEAR(dog.x, k.at.x, 1e-3f) << k.anim << " " << k.frame;
        EXPECT_NEAR(dog.y, k.at.y, 1e-3f) << k.anim << " " << k.frame;
    }
    // Alpha 0: nothing happens, not even the idle time.
    dog.alpha = 0.0f;
    // Had the update counted time, this would read 6.0 afterwards.
    dog.idleTime = 1.0f;
    dog.Update(5.0f);
    EXPECT_EQ(dog.idleTime, 1.0f);
}

TEST_F(DogTest, WalkStepAdvancesAllFiveDirectionsByTheFactor)
{
    std::vector<Render::StreamingAnimation*> walks;
    for (int d = 0; d < 5; ++d) {
        walks.push_back(Give("Dog_Walk" + std::to_string(d), 48, true));
        walks.back()->SetFrameTime(0.1f);
        walks.back()->SetPlayback(Render::StreamingAnimation::PlayLoop);
        walks.back()->Play(true);
        walks.back()->Update(0.0f);
    }
    // The third factor is the odd one out. Direction 6 uses walk 2, so a time of 1.0 is divided by
    // 2.0, and 0.5 at 0.1 per frame makes 5 frames. With their own factor of 1.0 the other four
    // would stand at frame 10; instead they must keep step, so that a turn in mid-walk does not
    // jump.
    dog.walkAnimRates = {1.0f, 1.0f, 2.0f, 1.0f, 1.0f};
    dog.moveKind = 2;
    dog.SetMoveAnim(6, 1.0f);
    for (Render::StreamingAnimation* walk : walks)
        EXPECT_EQ(walk->GetCurrentFrame(), 5);
    // Direction 6 has no animation of its own: it shows number 8 - 6 = 2 mirrored.
    EXPECT_EQ(dog.moveAnim, "Dog_Walk2");
    EXPECT_TRUE(dog.mirrored);
    EXPECT_EQ(dog.moveAnimOffset, IPoint(-123, -127));

    // A short run list and a zero factor: 1.0, each reported once.
    dog.moveKind = 3;
    dog.runAnimRates = {0.0f, 1.0f};
    for (int i = 0; i < 2; ++i)
        dog.SetMoveAnim(0, 0.5f);
    // Two calls with the zero factor leave one report, which keeps a walk from flooding the log
    // frame by frame.
    EXPECT_EQ(LogCount("No usable run speed factor 0"), 1);
    dog.runAnimRates = {0.0f, 2.0f, 2.0f, 2.0f, 2.0f};
    dog.SetMoveAnim(1, 0.5f);
    // Direction 1 now has the usable factor 2.0, so it adds no report. The text searched for
    // leaves out the direction and would match one for any.
    EXPECT_EQ(LogCount("No usable run speed factor"), 1);
}

TEST_F(DogTest, StandingChoiceFollowsThePose)
{
    for (const char* pose : {"Dog_Sitting1", "Dog_Sit1", "Dog_Scratch1", "Dog_Laying1", "Dog_Sleep1", "Dog_Dig1"})
        Give(pose);
    for (const char* base : {"Dog_Stand", "Dog_Laet", "Dog_Zevaet", "Dog_Look"})
        Give(std::string(base) + "1");
    // A finished sit goes on to sitting, while the other listed poses stay as they are. The choice
    // also clears the reversed flag and sets moveKind to 0, which later choices rely on.
    const struct Case {
        const char* current;
        bool reversed;
        const char* next;
    } cases[] = {
        {"Dog_Sitting1", false, "Dog_Sitting1"}, {"Dog_Sit1", false, "Dog_Sitting1"},
        {"Dog_Scratch1", false, "Dog_Scratch1"}, {"Dog_Laying1", false, "Dog_Laying1"},
        {"Dog_Sleep1", false, "Dog_Sleep1"},     {"Dog_Dig1", false, "Dog_Dig1"},
    };
    for (const Case& k : cases) {
        dog.currentAnim = k.current;
        dog.reversed = k.reversed;
        dog.StartStandAnim(0.0f);
        EXPECT_EQ(dog.currentAnim, k.next) << k.current;
        EXPECT_FALSE(dog.reversed);
        EXPECT_EQ(dog.moveKind, 0);
    }
    // A reversed sit, and a pose outside the table, draw a stand, a bark,
    // a yawn or a look.
    std::set<std::string> drawn;
    for (unsigned seed = 1; seed < 200; ++seed) {
        SeedRandom(seed * 104729u + 17u);
        dog.currentAnim = "Dog_Sit1";
        // Played backwards, the sit ends with the dog on its feet, so a standing pose must follow
        // and not Dog_Sitting1. The flag is set again for each seed because the choice clears it.
        dog.reversed = true;
        dog.StartStandAnim(0.0f);
        drawn.insert(dog.currentAnim);
        dog.currentAnim = "Dog_Unknown1";
        dog.StartStandAnim(0.0f);
        // The unknown pose must give Dog_Stand1 for each seed; only results of the reversed sit go
        // into the drawn set.
        EXPECT_EQ(dog.currentAnim, "Dog_Stand1");
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"Dog_Stand1", "Dog_Laet1", "Dog_Zevaet1", "Dog_Look1"}));
}

TEST_F(DogTest, BallOffsetsAndDrops)
{
    // Directions 0 and 4 and the out-of-range 9 give no offset. The two sides are not mirror
    // images: direction 1 has x = -32 and direction 7 has x = 15, so one cannot be computed from
    // the other.
    const struct Case {
        int direction;
        IPoint offset;
    } cases[] = {{0, IPoint(0, 0)}, {1, IPoint(-32, -23)}, {2, IPoint(-40, -9)}, {3, IPoint(-32, 5)},
                 {4, IPoint(0, 0)}, {5, IPoint(17, 5)},    {6, IPoint(26, -9)},  {7, IPoint(15, -23)},
                 {9, IPoint(0, 0)}};
    for (const Case& k : cases)
        EXPECT_EQ(dog.GetBallOffset(k.direction), k.offset) << k.direction;
    dog.direction = 6;
    // -1 stands for the dog's current direction, here 6.
    EXPECT_EQ(dog.GetBallOffset(-1), IPoint(26, -9));

    dog.AddDropAction("Bone");
    EXPECT_TRUE(dog.actions.empty());
    EXPECT_EQ(LogCount("Dog haven't such object: Bone"), 1);
    // This test reads no settings, so the queueing does not depend on an entry in objectSets. The
    // DropBall message is attached to the end of the animation and the ball leaves the mouth only
    // then.
    dog.AddDropAction("Ball");
    EXPECT_EQ(Queue(dog), (Strings{"Dog_DropBall x1 >DropBall"}));
}

// The settings give the ball a set but no linked object, so taking and dropping must keep the
// dog's own records right without touching a null pointer.
TEST_F(DogTest, BallWithoutARanchObjectIsSkipped)
{
    Read(kSettings);
    dog.AcceptMessage(Message("TakeBall"));
    EXPECT_EQ(dog.heldObject, "Ball");
    // The fractions show that the position is cut off, not rounded: 200.6 becomes 200.
    dog.x = 100.4f;
    dog.y = 200.6f;
    dog.direction = 3;
    dog.AcceptMessage(Message("DropBall"));
    EXPECT_EQ(dog.heldObject, "");
    EXPECT_EQ(dog.objectSets["Ball"].startPos, IPoint(100, 200));
    EXPECT_EQ(dog.objectSets["Ball"].direction, 3);
    EXPECT_EQ(RanchNames(), (Strings{"ShowBall"}));

    // Dropping again while carrying nothing is reported, and goes on.
    GardenStaticTexture ballObject("Ball");
    GardenObjectMap objects{{"Ball", &ballObject}};
    dog.LinkObjects(objects, nullptr);
    // Nothing is held, yet the ball is still placed. The dog faces direction 3, whose offset is
    // (-32, 5), so the ball lands at (68, 205).
    dog.AcceptMessage(Message("DropBall"));
    EXPECT_EQ(LogCount("Dog haven't ball, but try to drop it"), 1);
    EXPECT_EQ(ballObject.x, 100.0f - 32.0f);
    EXPECT_EQ(ballObject.y, 200.0f + 5.0f);
    dog.AcceptMessage(Message("TakeBall"));
    // While carried, the ranch's ball is parked off the screen at x = -500 rather than removed.
    EXPECT_EQ(ballObject.x, -500.0f);
}

// ---- behaviours -------------------------------------------------------------------------------

TEST_F(DogTest, ChoiceByModeAndWeather)
{
    // The script queues nothing: one to six walks follow.
    dog.ChooseBehaviour();
    EXPECT_EQ(Notes(), (Strings{"Dog_Logic"}));
    int walks = 0;
    // Walks are counted by type 2, since other kinds of action may stand between them.
    for (const ActionRecord& a : dog.actions)
        walks += a.type == 2 ? 1 : 0;
    EXPECT_GE(walks, 1);
    EXPECT_LE(walks, 6);

    const struct Case {
        int state;
        const char* script;
    } modes[] = {{7, "Dog_Quest_Logic"}, {8, "Dog_ISpy_Logic"}};
    for (const Case& k : modes) {
        Notes().clear();
        dog.actions.clear();
        dog.dialogState = k.state;
        dog.ChooseBehaviour();
        EXPECT_EQ(Notes(), (Strings{k.script}));
    }
    dog.dialogState = 0;

    // Nothing here passes this ranch to the dog, which reaches it through shared state. It
    // therefore has to live until the last ChooseBehaviour of the test.
    WeatherRanch weather;
    weather.rain = weather.powerRain = true;
    Notes().clear();
    dog.actions.clear();
    dog.ChooseBehaviour();
    // In this rain the dog goes to the kennel before a script is consulted, so no name is noted.
    EXPECT_TRUE(Notes().empty());
    EXPECT_TRUE(dog.sleepInKennel);
    ASSERT_GE(dog.actions.size(), 3u);
    EXPECT_EQ(Queue(dog)[3], "Dog_Sleep1 x100 <StartSleep");
    // The run ends at (363, 569), the point where the kennel path begins, so the dog does not jump
    // when the animation takes over.
    EXPECT_EQ(Queue(dog)[0], "run 363,569 5");

    // A bone answering as gone is removed, and the choice goes on.
    weather.rain = weather.powerRain = false;
    // The ranch is given a raw pointer and the test does not delete it. The choice must ask the
    // bone for its state, get NoActive, and clear the pointer before carrying on to the script.
    weather.bone = new GoneBone;
    dog.actions.clear();
    Notes().clear();
    dog.ChooseBehaviour();
    EXPECT_EQ(weather.bone, nullptr);
    EXPECT_EQ(Notes(), (Strings{"Dog_Logic"}));
}

TEST_F(DogTest, WalksAndIdlePrograms)
{
    dog.WalkAround(1);
    EXPECT_EQ(dog.actions.size(), 1u);
    EXPECT_EQ(dog.actions[0].type, 2);

    std::set<std::string> firsts;
    for (unsigned seed = 1; seed < 300; ++seed) {
        SeedRandom(seed * 104729u + 17u);
        dog.actions.clear();
        dog.RunIdleProgram();
        // Cuts the line at the first space, leaving the animation name without count and flags.
        firsts.insert(Queue(dog).front().substr(0, Queue(dog).front().find(' ')));
    }
    // The comparison is exact in both directions: a new opening pose in the idle programs has to
    // be added here, and one that no longer turns up fails too.
    EXPECT_EQ(firsts, (std::set<std::string>{"Dog_Sit", "Dog_Stand", "Dog_Laet", "Dog_Zevaet", "Dog_Look", "Dog_ToTail",
                                              "Dog_ToDig"}));
}

TEST_F(DogTest, RandomPointsOnTheGrid)
{
    // Every candidate lies at the right distance when one exists.
    for (int i = 0; i < 50; ++i) {
        const IPoint p = dog.GetRandomPoint(100, 500, -1, -1);
        // The distance is measured from the dog's place at (400, 300).
        const double d = std::hypot(p.x - 400.0, p.y - 300.0);
        EXPECT_GE(d, 100.0);
        EXPECT_LE(d, 500.0);
    }
    // None at that distance: the last after 200 counted draws.
    const IPoint far = dog.GetRandomPoint(5000, 6000, -1, -1);
    EXPECT_NE(far, IPoint(400, 300));
    // Only a cell closed to the dog, or none in rows 10..89: its position,
    // reported once.
    for (int round = 0; round < 2; ++round) {
        // Cells are open only in the first ten rows and columns, where no point may be drawn. The
        // 5 × 5 grid further down has no row 10 at all, so the draw must cope with an empty range.
        MakeGrid(90, 90, [](int l, int c) { return l < 10 || c < 10; });
        EXPECT_EQ(dog.GetRandomPoint(0, 10000, -1, -1), IPoint(400, 300));
        MakeGrid(5, 5, [](int, int) { return true; });
        EXPECT_EQ(dog.GetRandomPoint(0, 10000, -1, -1), IPoint(400, 300));
    }
    // Four fruitless calls have been made by now, and they share one report.
    EXPECT_EQ(LogCount("No open cell for a random point of Dog"), 1);
    MakeGrid(90, 90, [](int l, int c) { return l == 50 && c == 60; });
    // The cell is open but its numPerson of 3 keeps the dog out, so the dog's own position comes
    // back just as if no cell were open.
    PersParent::pathMap[50][60].numPerson = 3;
    EXPECT_EQ(dog.GetRandomPoint(0, 10000, -1, -1), IPoint(400, 300));
    PersParent::pathMap[50][60].numPerson = 2;
    // The height is added to y, so the cell at (600, 500) yields (600, 507).
    PersParent::pathMap[50][60].h = 7;
    // The cell is far outside the distance 0 to 1, but it is the one candidate and is returned all
    // the same. Callers cannot take the limits as guaranteed.
    EXPECT_EQ(dog.GetRandomPoint(0, 1, -1, -1), IPoint(600, 507));
}

TEST_F(DogTest, BallPointsTakeTheStrictlyNearest)
{
    // With no ball points loaded nothing is queued, not even the drop.
    dog.CarryBallToNearestPoint(IPoint(0, 0));
    EXPECT_TRUE(dog.actions.empty());
    // The first two points are both 10 away from (0, 0). A later point must be strictly nearer to
    // win, so the first stays, and its arrow 2 becomes the direction of the run.
    dog.ballPoints = {ArrowPoint{IPoint(10, 0), 2}, ArrowPoint{IPoint(0, 10), 6}, ArrowPoint{IPoint(50, 50), 1}};
    dog.CarryBallToNearestPoint(IPoint(0, 0));
    EXPECT_EQ(Queue(dog), (Strings{"run 10,0 2", "Dog_DropBall x1 >DropBall"}));
}

// ---- messages ----------------------------------------------------------------------------------

TEST_F(DogTest, CatchingTheBallBringsItBackWhileRoundsAreLeft)
{
    dog.ballPoints = {ArrowPoint{IPoint(390, 300), 2}, ArrowPoint{IPoint(900, 900), 6}};
    dog.ballRounds = 1;
    dog.playPartner = 1;
    Message thrown("RunToCatchBall");
    thrown.getVariables().setPoint("endPoint", IPoint(500, 400));
    thrown.getVariables().setInt("arrow", 3);
    dog.AcceptMessage(thrown);
    EXPECT_EQ(dog.ballRounds, 0);
    // The run stops where the mouth, not the feet, meets the ball. For direction 3 the ball offset
    // is (-32, 5), so the target is (500 + 32, 400 - 5) = (532, 395). The walk back leads to where
    // the dog stood, (400, 300), facing as before.
    EXPECT_EQ(Queue(dog), (Strings{"Dog_Play x1", "Dog_PlayToRun x1", "run 532,395 3", "Dog_RunToStay x1",
                                   "Dog_TakeBall x1 <TakeBall", "walk 400,300 1", "Dog_DropBall x1 >DropBall >TomTakeBall",
                                   "Dog_StayToPlay x1", "run 423,289 1", "Dog_StayToPlay x1", "Dog_Play x10"}));
    // The next throw ends the game: the dog keeps the ball and leaves it at
    // the nearest ball point.
    dog.actions.clear();
    dog.AcceptMessage(thrown);
    // No round was left when this throw came, so the partner is released at once, while the run
    // for the ball is still queued.
    EXPECT_EQ(dog.playPartner, 0);
    const Strings queue = Queue(dog);
    ASSERT_GE(queue.size(), 3u);
    EXPECT_EQ(queue[queue.size() - 2].substr(0, 4), "run ");
    EXPECT_EQ(queue.back(), "Dog_DropBall x1 >DropBall");
    // Fifteen characters is the length of the message with its "<", so this checks that the sixth
    // action has it as its last start message and no end messages after it.
    EXPECT_EQ(queue[5].substr(queue[5].size() - 15), "<TomStopWaitDog");
}

// The kept action loses its messages, its count falls from 4 to 1, and the wait behind it is
// dropped. What follows depends on the pose: sitting gets up by the reversed sit, the kennel is
// left first, and play ends with Dog_PlayToStay.
TEST_F(DogTest, FinishingNowKeepsTheFirstActionAndEndsThePose)
{
    Give("Dog_Sitting3");
    Give("Dog_Play1");
    const struct Case {
        const char* anim;
        bool inKennel;
        std::string held;
        Strings queue;
    } cases[] = {
        {"Dog_Stand1", false, "", {"Dog_Look x1"}},
        {"Dog_Sitting3", false, "", {"Dog_Sit x1 r"}},
        {"Dog_Stand1", true, "", {"Dog_FromKennel1 x1 >FromKennel"}},
        {"Dog_Stand1", false, "Ball", {"Dog_Look x1", "Dog_DropBall x1 >DropBall"}},
        {"Dog_Play1", false, "Ball", {"Dog_PlayToStay x1"}},
        {"Dog_DropBall1", false, "Ball", {"Dog_Look x1 >DropBall"}},
    };
    for (const Case& k : cases) {
        dog.actions.clear();
        dog.AddAnimByCountAction("Dog_Look", 1.0f, 4, false);
        dog.AddEndMessageToLastAction(Message("X"));
        dog.AddMessageToLastAction(Message("Y"), 1.0f);
        dog.Wait(3.0f);
        dog.currentAnim = k.anim;
        dog.inKennel = k.inKennel;
        dog.heldObject = k.held;
        dog.playPartner = 2;
        dog.FastFinishCurrentBehaviuor(false);
        EXPECT_EQ(Queue(dog), k.queue) << k.anim;
        // The partner is forgotten even with false, but he is told of it only with true: 1 stands
        // for Tom and 2 for Vurir.
        EXPECT_EQ(dog.playPartner, 0);
    }
    EXPECT_TRUE(RanchNames().empty());
    // Told to finish everything, it tells the partner's character; in a
    // talk only the talk ends, whatever `also` says.
    dog.playPartner = 1;
    dog.FastFinishCurrentBehaviuor(true);
    dog.playPartner = 2;
    dog.FastFinishCurrentBehaviuor(true);
    dog.dialogSide = 1;
    dog.playPartner = 1;
    dog.FastFinishCurrentBehaviuor(false);
    // The third call adds AllFinishDialog alone. Although the partner was set to 1 again, no
    // second TomClearAction is sent.
    EXPECT_EQ(RanchNames(), (Strings{"TomClearAction", "VurirClearAction", "AllFinishDialog"}));
}

// In state 7 a lost script command would leave a quest waiting, so commands on dropped actions are
// sent at once. Other end messages on them, here "Other", are not.
TEST_F(DogTest, QuestCommandsOfDroppedActionsStillArrive)
{
    dog.dialogState = 7;
    dog.Wait(1.0f);
    dog.AddEndMessageToLastAction(Message("Script Quest Command", "first"));
    dog.Wait(1.0f);
    dog.AddEndMessageToLastAction(Message("Script Quest Command", "second"));
    dog.AddEndMessageToLastAction(Message("Other"));
    dog.FastFinishCurrentBehaviuor(false);
    // Only "second" arrives. "first" hangs on the action that is kept, whose end messages are
    // taken off without being sent.
    ASSERT_EQ(ranch->received.size(), 1u);
    EXPECT_TRUE(ranch->received[0].is("Script Quest Command", "second"));
    // The kept wait is cut short; the text shows whole seconds, so this means less than one.
    EXPECT_EQ(Queue(dog), (Strings{"wait 0"}));
}

TEST_F(DogTest, ShoppingMessages)
{
    Read(kSettings);
    const int kennel = PersParent::GetPurchaseKind("Kennel", false);
    // Replaces the points read from the settings. The dog stands at (400, 300), so (390, 310) is
    // the nearer and its arrow 5 becomes the direction.
    dog.outPurchasePoints[kennel] = {OutPurchasePoint{IPoint(390, 310), 5}, OutPurchasePoint{IPoint(900, 900), 2}};
    dog.AcceptMessage(Message("BeginShopping", "Kennel"));
    ASSERT_EQ(dog.actions.size(), 2u);
    EXPECT_EQ(dog.actions[0].target, IPoint(390, 310));
    EXPECT_EQ(dog.actions[0].direction, 5);
    EXPECT_FLOAT_EQ(dog.actions[0].walkSpeed, 2.0f);
    // After arriving the dog stays in an action without end, so something else, such as IsBuy, has
    // to release it.
    EXPECT_TRUE(dog.actions[1].endless);

    // In these two states IsBuy must change neither the queue nor the state; in state 3 it ends
    // the shopping with a bark and returns to 0.
    for (int state : {4, 9}) {
        dog.dialogState = state;
        dog.AcceptMessage(Message("IsBuy"));
        EXPECT_EQ(dog.actions.size(), 2u);
        EXPECT_EQ(dog.dialogState, state);
    }
    dog.dialogState = 3;
    dog.AcceptMessage(Message("IsBuy"));
    EXPECT_EQ(dog.dialogState, 0);
    EXPECT_EQ(dog.actions.back().name, "Dog_Laet");

    dog.AcceptMessage(Message("EnterDogName"));
    EXPECT_EQ(sounds.played.back(), "ClickOnDog3");
    // The pan grows with the distance from x = 512, up to a share of 0.7: (400 - 512) / 512 =
    // -0.21875, times 0.7 gives about -0.153, slightly to the left.
    EXPECT_NEAR(sounds.pan, (400.0f - 512.0f) / 512.0f * 0.7f, 1e-5f);
    EXPECT_EQ(shop->Names(), (Strings{"EnterDogName"}));
}

TEST_F(DogTest, MessagesWithMissingOrMistypedValues)
{
    // The message carries no position, so the dog picks one of eight fixed places. Each must turn
    // up within the 199 seeds, and no other may.
    std::set<std::string> targets;
    for (unsigned seed = 1; seed < 200; ++seed) {
        SeedRandom(seed * 104729u + 17u);
        dog.actions.clear();
        dog.AcceptMessage(Message("ToDog_StartFeedDog"));
        ASSERT_EQ(dog.actions.size(), 1u);
        targets.insert(std::to_string(dog.actions[0].target.x) + "," + std::to_string(dog.actions[0].target.y));
    }
    EXPECT_EQ(targets, (std::set<std::string>{"501,172", "522,292", "729,288", "825,350", "672,314", "375,212",
                                              "317,116", "751,184"}));

    // The position is given as text and the arrow as a fraction. Values of the wrong type count as
    // zero, so the run goes to (0, 0) with direction 0.
    Message odd("TalkWithMan");
    odd.getVariables().setString("pos", "here");
    odd.getVariables().setFloat("arrow", 2.0f);
    dog.actions.clear();
    dog.AcceptMessage(odd);
    EXPECT_EQ(Queue(dog)[0], "run 0,0 0");
    // Places the dog at once instead of letting it walk, and discards the queue left by the
    // message before.
    dog.AcceptMessage(Message("SatNearKennel", "x"));
    EXPECT_EQ(dog.x, 375.0f);
    EXPECT_EQ(dog.y, 574.0f);
    EXPECT_EQ(Queue(dog), (Strings{"Dog_Sitting1 x0"}));
    // These names are passed on to the ranch unchanged. The exact list below also shows that the
    // earlier messages of this test sent nothing there.
    for (const char* name : {"TomTakeBall", "TomStopWaitDog", "ToVurirFinishOnlyCurAction"})
        dog.AcceptMessage(Message(name));
    EXPECT_EQ(RanchNames(), (Strings{"TomTakeBall", "TomStopWaitDog", "ToVurirFinishOnlyCurAction"}));
}

} // namespace
