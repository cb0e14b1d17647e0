// The bee hive: the bought flight of three hives, the cover and the click,
// the buzz at the entrance, the save and the faults of its element.
#include "base/GameSounds.h"
#include "match3/Match3FlyEffects.h"
#include "ranch/Garden.h"
#include "ranch/RanchHive.h"

#include "ControlsTestSupport.h"
#include "GameTestSupport.h"

#include "core/Random.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

// Holds the buffer that rapidxml parses in place and the nodes point into. Nodes die with it, so
// an object built from a temporary Element must have copied what it needs by the end of its
// constructor.
struct Element
{
    explicit Element(const std::string& xml) : text(xml.begin(), xml.end())
    {
        text.push_back('\0');
        document.parse<0>(text.data());
    }
    const GardenXmlNode* node() const { return document.first_node(); }
    std::vector<char> text;
    rapidxml::xml_document<char> document;
};

// Stands in for the game's sounds while it lives and records the calls. It has to outlive the
// hives, since a buzzing hive calls it once more from its destructor.
class BuzzSounds : public GameSounds
{
public:
    BuzzSounds() { SetGameSounds(this); }
    ~BuzzSounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool loop) override
    {
        played.push_back(name + (loop ? " loop" : ""));
        // Ids start at 1, so they never meet the -1 that a hive holds when nothing plays. The
        // volume reads 1 until the hive sets its own.
        volume[++lastId] = 1.0f;
        return lastId;
    }
    // A fade is recorded and nothing more: the volume map keeps the last value set directly.
    void FadeSampleTo(int id, float time, float target) override { fades.push_back({id, time, target}); }
    void SetSampleVolume(int id, float v) override { volume[id] = v; }
    struct Fade
    {
        int id;
        float time, volume;
    };
    std::vector<std::string> played;
    std::vector<Fade> fades;
    std::map<int, float> volume;
    int lastId = 0;
};

// Records what the hives tell the ranch.
class RecordingGarden : public Garden
{
public:
    RecordingGarden() : Garden("Garden") {}
    void AcceptMessage(const Message& message) override
    {
        // A line is the publisher, followed by a space and the data if there is any, such as
        // "HiveStartBuy" or "ScareButterflies HiveP". The message is not passed on to the base
        // class.
        heard.push_back(message.getPublisher() + (message.getData().empty() ? "" : " " + message.getData()));
    }
    std::vector<std::string> heard;
};

// A complete element with its home at (600, 300) and its door 40 across and 60 up from there; the
// tests' expected positions are worked out from these numbers. The extra text goes in as the last
// children.
std::string HiveXml(const std::string& name, int number, const std::string& extra = "")
{
    return "<Object name='" + name + "' type='RanchHive' x='600' y='300' yBound='20' number='" +
           std::to_string(number) +
           "' texAuraID='HiveAura'><posAura x='0' y='0'/><posDoor x='40' y='60'/><posDoor2 x='60' y='70'/>"
           "<posEye x='45' y='62'/><BeePoints x='10' y='90'/><BeePoints x='50' y='95'/>"
           "<EffPoints x='5' y='0' right='true'/><EffPoints x='80' y='0' right='false'/>" +
           extra + "</Object>";
}

class RanchHiveTest : public ::testing::Test
{
protected:
    RanchHiveTest()
    {
        // A fixed seed makes the random choices of a flight the same in every run.
        SeedRandom(7);
        shelf.Add("HiveP1", controlstest::Solid(400, 400, Color(200, 150, 40)));
        shelf.Add("HiveAura", controlstest::Solid(400, 400, Color(255, 255, 255)));
        garden = std::make_unique<RecordingGarden>();
    }
    // The Element is gone when this returns, so the hive cannot lean on the parsed text later.
    std::unique_ptr<RanchHive> Make(const std::string& xml, const std::string& name = "HiveP1")
    {
        Element element(xml);
        return std::make_unique<RanchHive>(element.node(), name);
    }
    // Counts the faults logged against the element by their common prefix; each search starts one
    // character past the last hit, so no hit is counted twice.
    int Reports() const
    {
        const std::string text = log.Text();
        int n = 0;
        for (std::size_t at = text.find("GardenObjects, line"); at != std::string::npos;
             at = text.find("GardenObjects, line", at + 1))
            ++n;
        return n;
    }
    int Heard(const std::string& line) const
    {
        return static_cast<int>(std::count(garden->heard.begin(), garden->heard.end(), line));
    }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    controlstest::PictureShelf shelf;
    BuzzSounds sounds;
    // Declared last and so destroyed first, while the sounds, pictures and log are still there.
    std::unique_ptr<RecordingGarden> garden;
};

// The loops below count in these frames: 60 * 12 of them are twelve seconds.
const float kFrame = 1.0f / 60.0f;

TEST_F(RanchHiveTest, ThreeHivesEnterAtTheirDelaysAndHeightsAndSettleTogether)
{
    struct Case
    {
        int number;
        float delay;
        float height;
    };
    // The height is that of the door, not of the picture's corner: hive 0 starts at y = 300 - 60 =
    // 240, hive 2 at 0 - 60 = -60.
    const Case cases[] = {{0, 0.15f, 300.0f}, {1, 1.15f, 150.0f}, {2, 2.15f, 0.0f}};
    std::vector<std::unique_ptr<RanchHive>> hives;
    for (const Case& c : cases) {
        hives.push_back(Make(HiveXml("HiveP1", c.number)));
        hives.back()->SetHighlight(1, c.delay);
        // Entering from the right edge, the door at the given height.
        EXPECT_FLOAT_EQ(hives.back()->x, 1240.0f - 40.0f);
        EXPECT_FLOAT_EQ(hives.back()->y, c.height - 60.0f);
        EXPECT_EQ(hives.back()->state, RanchHive::BuyWaiting);
    }
    EXPECT_EQ(Heard("HiveStartBuy"), 3);
    // The count is shared by the hives, and starting a flight must leave it at zero, or the first
    // to land would settle too early.
    EXPECT_EQ(landedHiveCount, 0);

    // -1 means not seen yet; the guards below keep the first frame and ignore later ones.
    std::vector<int> idleFrame(3, -1);
    std::vector<int> leftPause(3, -1);
    // The loop has no early exit, so the bees and positions are checked well after the hives have
    // settled.
    for (int frame = 1; frame <= 60 * 12; ++frame) {
        for (std::size_t i = 0; i < hives.size(); ++i) {
            hives[i]->Update(kFrame);
            if (leftPause[i] < 0 && hives[i]->state != RanchHive::BuyWaiting)
                leftPause[i] = frame;
            // No hive settles before all three have landed.
            if (hives[i]->state == RanchHive::BuyFinish) {
                EXPECT_EQ(landedHiveCount, 3);
            }
            if (idleFrame[i] < 0 && hives[i]->state == RanchHive::Idle)
                idleFrame[i] = frame;
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        // The pause ends within two frames of the delay.
        EXPECT_NEAR(leftPause[i] * kFrame, cases[i].delay, 2.5f * kFrame) << i;
        ASSERT_GT(idleFrame[i], 0) << i;
        // The hives are updated one after another, so a hive earlier in the loop can see the last
        // landing one frame later than the others.
        EXPECT_LE(std::abs(idleFrame[i] - idleFrame[0]), 1) << i;
        EXPECT_EQ(hives[i]->highlightMode, 0);
        // The flight moves the hive itself, so it has to end exactly on the place and yBound read
        // from the element.
        EXPECT_FLOAT_EQ(hives[i]->x, 600.0f);
        EXPECT_FLOAT_EQ(hives[i]->y, 300.0f);
        EXPECT_FLOAT_EQ(hives[i]->yBound, 20.0f);
        // The two carriers have left the hive; the other bees never flew.
        EXPECT_NE(hives[i]->bees[0]->state, HiveBee::Carry);
        EXPECT_NE(hives[i]->bees[1]->state, HiveBee::Carry);
        EXPECT_FALSE(hives[i]->bees[2]->active);
    }
    // The first hive waited longest: its bees are in the entrance.
    EXPECT_EQ(hives[0]->bees[0]->state, HiveBee::InEntrance);
    EXPECT_EQ(hives[0]->bees[1]->state, HiveBee::InEntrance);
    // Home y 300, plus 62 from posEye, plus 5 for this bee's place in the entrance.
    EXPECT_NEAR(hives[0]->bees[1]->position.y, 300.0f + 62.0f + 5.0f, 0.01f);
    EXPECT_FLOAT_EQ(hives[0]->bees[1]->scale, 0.6f);
    EXPECT_EQ(Heard("HiveEndBuy"), 3);
    EXPECT_EQ(Reports(), 0);
}

TEST_F(RanchHiveTest, AHiveAloneWaitsEightSecondsAfterLanding)
{
    std::unique_ptr<RanchHive> hive = Make(HiveXml("HiveP1", 0));
    hive->SetHighlight(1, 0.0f);
    float waited = 0.0f;
    // The limit of 20 s ends the loop if the hive gets stuck, and the state check below then fails
    // instead of the test hanging.
    for (int frame = 0; frame < 60 * 20 && hive->state != RanchHive::Idle; ++frame) {
        hive->Update(kFrame);
        // Only frames that end in the waiting state count, so the flight and the settling stay out
        // of the eight seconds.
        if (hive->state == RanchHive::BuyWaitOthers)
            waited += kFrame;
    }
    EXPECT_EQ(landedHiveCount, 1);
    EXPECT_EQ(hive->state, RanchHive::Idle);
    EXPECT_NEAR(waited, 8.0f, 2.0f * kFrame);
}

TEST_F(RanchHiveTest, CoverMessagesAndClicksKeepToTheirStates)
{
    std::unique_ptr<RanchHive> hive = Make(HiveXml("HiveP1", 0));
    // 50 pixels in from the hive's corner at home, well inside its 400 × 400 picture.
    const IPoint over(650, 350);
    hive->MouseMove(over);
    ASSERT_TRUE(hive->underMouse);

    // While buying, the cover messages are ignored and clicks refused.
    hive->SetHighlight(1, 0.5f);
    hive->AcceptMessage(Message("HiveCoverOpen"));
    hive->AcceptMessage(Message("HiveCoverClose"));
    EXPECT_EQ(hive->state, RanchHive::BuyWaiting);
    EXPECT_FALSE(hive->MouseDown(over));
    for (int frame = 0; frame < 60 * 12 && hive->highlightMode; ++frame)
        hive->Update(kFrame);
    ASSERT_EQ(hive->state, RanchHive::Idle);
    // The flight has sent its own messages; they are dropped so that the exact lists below hold
    // the click's alone.
    garden->heard.clear();

    // Refused: held for a quest, away from the hive, or not idle.
    hive->AcceptMessage(Message("HiveStopForQuest"));
    hive->MouseMove(over);
    EXPECT_FALSE(hive->MouseDown(over));
    hive->AcceptMessage(Message("HiveQuestEnd"));
    // Cleared by hand after the quest ends, so this refusal comes from the mouse being elsewhere
    // and not from the hold.
    hive->underMouse = false;
    EXPECT_FALSE(hive->MouseDown(IPoint(0, 0)));
    EXPECT_EQ(hive->state, RanchHive::Idle);
    EXPECT_TRUE(garden->heard.empty());

    // A click lifts the cover and settles back in 0.4 s.
    hive->MouseMove(over);
    EXPECT_TRUE(hive->MouseDown(over));
    EXPECT_EQ(hive->state, RanchHive::ClickRise);
    // A second click during the first is refused, so it cannot restart the movement or send the
    // butterflies' message twice.
    EXPECT_FALSE(hive->MouseDown(over));
    std::vector<int> seen;
    // 30 frames are 0.5 s, a little more than the click takes. A state is noted when it differs
    // from the last, which leaves the order without the lengths.
    for (int frame = 0; frame < 30; ++frame) {
        hive->Update(kFrame);
        if (seen.empty() || seen.back() != hive->state)
            seen.push_back(hive->state);
    }
    EXPECT_EQ(seen, (std::vector<int>{RanchHive::ClickRise, RanchHive::ClickLift, RanchHive::ClickSettle,
                                      RanchHive::Idle}));
    EXPECT_FLOAT_EQ(hive->tilt, 0.0f);
    EXPECT_EQ(garden->heard, (std::vector<std::string>{"ScareButterflies HiveP", "UnScareButterflies HiveP"}));

    // Open, then close; a second close while closing is ignored. Without a
    // cover animation each runs to its end at once.
    hive->AcceptMessage(Message("HiveCoverOpen"));
    EXPECT_EQ(hive->state, RanchHive::CoverOpening);
    hive->Update(kFrame);
    EXPECT_EQ(hive->state, RanchHive::CoverOpen);
    hive->AcceptMessage(Message("HiveCoverClose"));
    EXPECT_EQ(hive->state, RanchHive::CoverClosing);
    // A value set by hand as a marker: if the second close restarted the movement, it would be
    // lost.
    hive->elapsed = 0.3f;
    hive->AcceptMessage(Message("HiveCoverClose"));
    EXPECT_FLOAT_EQ(hive->elapsed, 0.3f);
    hive->Update(kFrame);
    EXPECT_EQ(hive->state, RanchHive::Idle);
}

TEST_F(RanchHiveTest, BuzzRisesWithTheHoverAndFadesWhenTheMouseLeaves)
{
    // The hive is never bought here, so it stands at home and the entrance is (200, 220) from its
    // corner.
    std::unique_ptr<RanchHive> hive = Make(HiveXml("HiveP1", 0));
    // At the entrance itself: full closeness.
    const IPoint entrance(800, 520);
    struct Case
    {
        float hover;
        float volume; // -1: nothing plays
    };
    // The volumes follow (hover - 0.25) * 2, held between silence and 1: 0.5 s gives 0.5, while
    // 0.75 s and 2 s both give 1. At 0.25 s the sound has not been started.
    const Case cases[] = {{0.1f, -1.0f}, {0.25f, -1.0f}, {0.5f, 0.5f}, {0.75f, 1.0f}, {2.0f, 1.0f}};
    float hovered = 0.0f;
    for (const Case& c : cases) {
        // The small margin keeps a sum that rounding left just short of the target from costing an
        // extra frame.
        while (hovered + 1e-4f < c.hover) {
            hive->Update(kFrame);
            hovered += kFrame;
        }
        // Set exactly, because the summed frames only come near the case's time and the volume is
        // compared to 1e-4.
        hive->hoverTime = c.hover;
        hive->MouseMove(entrance);
        if (c.volume < 0.0f) {
            EXPECT_EQ(hive->buzzSoundId, -1) << c.hover;
        } else {
            ASSERT_GE(hive->buzzSoundId, 0) << c.hover;
            EXPECT_NEAR(sounds.volume[hive->buzzSoundId], c.volume, 1e-4f) << c.hover;
        }
    }
    // Three cases are audible but one sample was started: the hive keeps its loop and changes the
    // volume.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Bee2 loop"}));
    // Kept before the mouse leaves, since leaving resets the hive's id to -1 and the fade must
    // name the old sound.
    const int id = hive->buzzSoundId;
    hive->MouseMove(IPoint(0, 0));
    EXPECT_EQ(hive->buzzSoundId, -1);
    EXPECT_FLOAT_EQ(hive->hoverTime, 0.0f);
    ASSERT_EQ(sounds.fades.size(), 1u);
    EXPECT_EQ(sounds.fades[0].id, id);
    EXPECT_FLOAT_EQ(sounds.fades[0].time, 0.5f);

    // A hive deleted while it buzzes takes its buzz along.
    hive->hoverTime = 1.0f;
    hive->MouseMove(entrance);
    const int second = hive->buzzSoundId;
    hive.reset();
    ASSERT_EQ(sounds.fades.size(), 2u);
    EXPECT_EQ(sounds.fades[1].id, second);
    EXPECT_FLOAT_EQ(sounds.fades[1].volume, 0.0f);
}

TEST_F(RanchHiveTest, SavedMidFlightAtHomeWithItsChildrenInOrder)
{
    std::unique_ptr<RanchHive> hive = Make(HiveXml("HiveP1", 1));
    hive->SetHighlight(1, 0.0f);
    for (int frame = 0; frame < 20; ++frame)
        hive->Update(kFrame);
    // With no delay, 20 frames are enough to be on the way; if the hive were not flying, the saved
    // position would prove nothing.
    ASSERT_EQ(hive->state, RanchHive::BuyCarry);
    TiXmlElement element("Object");
    hive->SaveToXml(&element);
    // Attribute leaves its target alone when the attribute is missing, so the zeros make a missing
    // value fail the checks.
    double x = 0, y = 0, yBound = 0;
    element.Attribute("x", &x);
    element.Attribute("y", &y);
    element.Attribute("yBound", &yBound);
    // The home position is saved, not the one in flight, so a game loaded from this save finds the
    // hive in its place.
    EXPECT_EQ(x, 600.0);
    EXPECT_EQ(y, 300.0);
    EXPECT_EQ(yBound, 20.0);
    EXPECT_STREQ(element.Attribute("number"), "1");
    // The source element has no texIDDown; the value expected is the name given to the
    // constructor.
    EXPECT_STREQ(element.Attribute("texIDDown"), "HiveP1");
    EXPECT_EQ(element.Attribute("buy_sound"), nullptr);
    std::vector<std::string> order;
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        order.push_back(child->Value());
    EXPECT_EQ(order, (std::vector<std::string>{"posAura", "posDoor", "posDoor2", "posEye", "BeePoints", "BeePoints",
                                               "EffPoints", "EffPoints"}));
    // The second effect point is the one with right='false', so a save that wrote the same value
    // for both would be caught.
    const TiXmlElement* left = element.FirstChildElement("EffPoints")->NextSiblingElement("EffPoints");
    EXPECT_STREQ(left->Attribute("right"), "false");
}

TEST_F(RanchHiveTest, AnIncompleteElementIsReportedAndReadsZero)
{
    // No yBound (reported by the common part as well), no name, no door
    // points, one bee point, an effect point without right.
    std::unique_ptr<RanchHive> hive = Make("<Object type='RanchHive' x='600' y='300' number='7'>"
                                           "<BeePoints x='3' y='4'/><EffPoints x='1' y='2'/></Object>");
    // The exact total catches a fault that goes unreported as well as one reported twice.
    EXPECT_EQ(Reports(), 8);
    // The list is filled up to two points, the missing one at zero, so the bees can still index
    // both.
    EXPECT_EQ(hive->beePoints.size(), 2u);
    EXPECT_FLOAT_EQ(hive->beePoints[1].x, 0.0f);
    EXPECT_FLOAT_EQ(hive->doorOffset.x, 0.0f);
    EXPECT_FALSE(hive->effectPoints[0].right);
    // Number 7 enters at height 0; the flight runs to its end all the same.
    hive->SetHighlight(1, 0.0f);
    // The door offset also reads zero here, so the corner starts at 0 - 0 and not at -60 as for a
    // complete hive 2.
    EXPECT_FLOAT_EQ(hive->y, 0.0f);
    for (int frame = 0; frame < 60 * 15 && hive->highlightMode; ++frame)
        hive->Update(kFrame);
    EXPECT_EQ(hive->state, RanchHive::Idle);
    EXPECT_FLOAT_EQ(hive->x, 600.0f);
}

TEST_F(RanchHiveTest, ChildrenHideWhileTheHiveMoves)
{
    shelf.Add("HiveDown", controlstest::Solid(40, 40, Color(100, 60, 20)));
    Element element(HiveXml("HiveP1", 0,
                            "<Children><Child name='HiveDown' type='HiveChildren' x='600' y='290' yBound='30'/>"
                            "</Children>"));
    RanchHive hive(element.node(), "HiveP1");
    ASSERT_EQ(hive.children.size(), 1u);
    // The cast checks that the type attribute made a HiveChildren and not a plain child.
    auto* down = dynamic_cast<HiveChildren*>(hive.children[0]);
    ASSERT_NE(down, nullptr);
    EXPECT_TRUE(down->visible);
    hive.SetHighlight(1, 0.0f);
    // Hidden as soon as the flight is started, before any update, so the child is not drawn at
    // home while the hive is at the edge.
    EXPECT_FALSE(down->visible);
    for (int frame = 0; frame < 60 * 12 && hive.highlightMode; ++frame)
        hive.Update(kFrame);
    EXPECT_TRUE(down->visible);
    hive.AcceptMessage(Message("HiveCoverOpen"));
    // Opening the cover hides the child at once too, with no frame in between.
    EXPECT_FALSE(down->visible);
}

} // namespace
