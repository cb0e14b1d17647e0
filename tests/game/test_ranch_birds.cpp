// The ranch birds and their flock: the "Bird" element, the hit test and the
// click, place messages, perching, hops and songs, flights, the rain, the
// gatherings and the letter bird.
#include "fauna/BirdFlock.h"
#include "fauna/RanchCreatures.h"
#include "ranch/Garden.h"
#include "ranch/GardenLawn.h"

#include "ControlsTestSupport.h"
#include "GameTestSupport.h"
#include "TestText.h"

#include "app/Input.h"
#include "base/GameSounds.h"
#include "core/Random.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Simulated time advances in fixed steps of this length, so the durations measured below are exact
// only to within a few frames.
const float kFrame = 1.0f / 60.0f;

// The default bird for most tests. Its posCenter (12, 2) is the anchor that the pixel numbers in
// the hit test are worked out from.
const char kBird[] = "<Bird Number='1' type='1' timeScale='12' size='1' effName=''>"
                     "<posCenter x='12' y='2'/><posStandShadow x='13' y='4'/><posWing x='-1' y='-3'/>"
                     "<posWing2 x='-1' y='1'/><posHead x='-12' y='10'/><posHeadLeft x='-14' y='10'/>"
                     "<posHeadRight x='-13' y='10'/></Bird>";

// Owns the text that its nodes point into. rapidxml parses in place: it writes into the buffer,
// and its nodes hold pointers into it, so a node from Root() may be used only while the Xml object
// lives.
class Xml
{
public:
    explicit Xml(const std::string& text) : buffer(text.begin(), text.end())
    {
        // rapidxml takes no length and reads up to a terminating zero, which the iterator copy of
        // the string leaves out.
        buffer.push_back('\0');
        document.parse<0>(buffer.data());
    }
    rapidxml::xml_node<char>* Root() { return document.first_node(); }

private:
    // Declared before the document, so it is built first and destroyed last, after the nodes that
    // point into it.
    std::vector<char> buffer;
    rapidxml::xml_document<char> document;
};

// Takes the place of the game's sound player for as long as it lives and records each call. The
// birds reach it through the global set in the constructor, so a test needs no further wiring.
class Sounds : public GameSounds
{
public:
    Sounds() { SetGameSounds(this); }
    ~Sounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        // The id is the count of samples so far, so the first one gets 1. It can't be mistaken for
        // -1, which a bird's songSample holds when no song is playing.
        return static_cast<int>(played.size());
    }
    void FadeSampleTo(int id, float, float volume) override { fades.push_back(std::make_pair(id, volume)); }
    void SetSamplePan(int id, float pan) override { pans.push_back(std::make_pair(id, pan)); }
    std::vector<std::string> played;
    std::vector<std::pair<int, float>> fades;
    std::vector<std::pair<int, float>> pans;
};

// The ranch scene without its content: it hears what the birds tell it.
class HearingGarden : public Garden
{
public:
    HearingGarden() : Garden("Garden") {}
    // Publisher and data are joined with a space, so a test can compare one string such as
    // "UnScareButterflies Fence".
    void AcceptMessage(const Message& m) override { heard.push_back(m.getPublisher() + " " + m.getData()); }
    std::vector<std::string> heard;
};

// Makes an enabled set with a single point, placed in list 0. The point is a segment from start to
// end on which a bird may sit at any fraction, not one fixed spot.
PurchasePoints Set(const std::string& name, Vector3 start, Vector3 end, const std::string& pointName = "noName")
{
    PurchasePoints set;
    set.name = name;
    set.enabled = true;
    PurchasePoint point;
    point.start = start;
    point.end = end;
    point.name = pointName;
    set.points[0].push_back(point);
    return set;
}

// Base for the single-bird tests. Birds get pointers to points and leaves, so a test can change
// either one after a bird is made and the bird sees the change at its next update.
class RanchBirds : public ::testing::Test
{
protected:
    RanchBirds()
    {
        // Flight paths, pauses and sitting times are drawn at random; a fixed seed makes each run
        // repeat the same draws.
        SeedRandom(7);
        // What the ranch scene reads when one is made.
        fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
        Core::InputState::Clear();
        // A 26 x 22 perched body whose left half is clear.
        std::unique_ptr<Render::Texture> stand(new Render::Texture());
        stand->imageWidth = stand->textureWidth = 26;
        stand->imageHeight = stand->textureHeight = 22;
        stand->hitMaskEnabled = 1;
        // Bytes per mask row, rounded up: (26 + 7) / 8 = 4, so the mask takes 4 * 22 = 88 bytes.
        const int row = (26 + 7) / 8;
        stand->hitMask.assign(std::size_t(row * 22), 0);
        for (int y = 0; y < 22; ++y)
            for (int x = 13; x < 26; ++x)
                stand->hitMask[std::size_t(y * row + x / 8)] |= uint8_t(1u << (x % 8));
        // The picture has to be on the shelf before a bird is made, because the bird asks for its
        // pictures while it is being constructed.
        shelf.Add("BirdStand1", std::move(stand));
        // Tests address these sets by index: 0 is the fence, 1 is the house. The fence runs from x
        // = 300 to 400, so a bird at x = 320 sits a fifth of the way along.
        points.sets = {Set("Fence", Vector3(300, 300, 0), Vector3(400, 300, 0), "Post"),
                       Set("House", Vector3(600, 500, -20), Vector3(640, 500, -20))};
    }
    ~RanchBirds() override { Core::InputState::Clear(); }

    // The type is passed on its own and is not taken from the element: text without a "type"
    // attribute still gives a bird of type 1. The parsed text is gone once this returns.
    Bird Make(const std::string& text = kBird, int type = 1)
    {
        Xml xml(text);
        return Bird(xml.Root(), "Bird", type, &points, &leaves);
    }
    // A present bird sitting on the fence's point, with seconds to sit.
    Bird Perched(float sitTime = 5.0f)
    {
        Bird b = Make();
        b.present = true;
        b.x = 320;
        b.y = 300;
        // Target and hop start are the same spot, so no hop is under way until a test moves the
        // target.
        b.target = b.hopStart = Vector3(320, 300, 0);
        b.pointSetIndex = 0;
        b.sitTime = sitTime;
        // Negative progress is the pause before the next hop, counted up towards 0; from 0 to 1
        // the hop itself runs. The state stays as the constructor set it.
        b.progress = -3.0f;
        return b;
    }
    // Steps the bird frame by frame until it reaches the state, and returns the simulated seconds
    // that took, 0 if it was there already. Reaching the limit also just returns, so a caller that
    // must know the difference has to check the state.
    static float Until(Bird& b, int state, float limit = 60.0f)
    {
        float t = 0.0f;
        while (b.state != state && t < limit) {
            b.Update(kFrame);
            t += kFrame;
        }
        return t;
    }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    controlstest::PictureShelf shelf;
    Sounds sounds;
    CreaturePoints points;
    std::vector<GardenObject*> leaves;
};

TEST(BirdHeading, DirectionAngleDegStaysWithinItsRange)
{
    // The range starts at -90 and runs up to 270, so the left half plane continues past 90 instead
    // of jumping to negative angles. For (-1, -1) the plain arctangent gives -135, which becomes
    // 225. Two equal points give -90.
    struct Case {
        float x2, y2, angle;
    } cases[] = {{0, 5, 90}, {0, -5, -90}, {0, 0, -90}, {-1, -1, 225}, {1, 0, 0}, {-1, 0, 180}, {1, -1, -45}};
    for (const Case& c : cases)
        EXPECT_NEAR(DirectionAngleDeg(0, 0, c.x2, c.y2), c.angle, 1e-4) << c.x2 << " " << c.y2;
    // Goes round the circle in steps of 7 degrees, with 0.01745 as radians per degree. The centre
    // is (10, 10), so the angle has to come from the difference of the points and not from the end
    // point alone.
    for (int i = 0; i < 360; i += 7) {
        const float a = DirectionAngleDeg(10, 10, 10 + std::cos(i * 0.01745f), 10 + std::sin(i * 0.01745f));
        EXPECT_GE(a, -90.0f);
        EXPECT_LE(a, 270.0f);
    }
}

TEST_F(RanchBirds, ElementIsReadAndWrittenBack)
{
    // Without "Number" the plain names are asked for; the save writes "0".
    Bird plain = Make("<Bird timeScale='3.5' size='1.25'><posCenter x='1.5' y='2'/><posWing x='1' y='2'/>"
                      "<posWing2 x='1' y='2'/><posHead x='3' y='4'/><posHeadLeft x='5' y='6'/>"
                      "<posHeadRight x='7' y='8'/><posStandShadow x='9' y='10'/></Bird>");
    for (const char* name : {"#BirdRight", "#BirdRightRight", "#BirdBody", "#BirdStand", "#BirdHead", "#BirdHeadLeft",
                             "BirdShadow", "BirdMessage"})
        EXPECT_NE(std::find(shelf.asked.begin(), shelf.asked.end(), name), shelf.asked.end()) << name;
    TiXmlElement parent("Birds");
    plain.SaveToXml(&parent);
    const TiXmlElement* saved = parent.FirstChildElement("Bird");
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->Attribute("Number"), "0");
    EXPECT_STREQ(saved->Attribute("type"), "1");
    EXPECT_STREQ(saved->Attribute("timeScale"), "3.5");
    EXPECT_STREQ(saved->Attribute("size"), "1.25");
    // The element above lists posStandShadow last, yet it is saved second: the save writes its
    // children in a fixed order, whatever order they were read in.
    std::vector<std::string> children;
    for (const TiXmlElement* c = saved->FirstChildElement(); c; c = c->NextSiblingElement())
        children.push_back(c->Value());
    EXPECT_EQ(children, (std::vector<std::string>{"posCenter", "posStandShadow", "posWing", "posWing2", "posHead",
                                                   "posHeadLeft", "posHeadRight"}));
    EXPECT_STREQ(saved->FirstChildElement("posCenter")->Attribute("x"), "1.5");
    // All seven positions were given, so nothing may be reported as lacking.
    EXPECT_TRUE(log.Text().find("lacks") == std::string::npos);
}

// A missing position is no error: it becomes (0, 0), the bird is still made, and a single log line
// names all the missing ones together.
TEST_F(RanchBirds, MissingPositionsReadAsZeroAndAreReportedOnce)
{
    Bird b = Make("<Bird Number='1' timeScale='1' size='1'><posCenter x='4' y='5'/></Bird>");
    EXPECT_EQ(b.posCenter.x, 4.0f);
    EXPECT_EQ(b.posWing.x, 0.0f);
    EXPECT_EQ(b.posStandShadow.y, 0.0f);
    EXPECT_EQ(testsupport::Count(log.Text(), "lacks"), 1);
    EXPECT_NE(log.Text().find("posWing, posWing2, posHead"), std::string::npos);
}

TEST_F(RanchBirds, PerchedBirdIsHitOnOpaquePixelsFlyingBirdInItsBox)
{
    Bird b = Perched();
    // The anchor (12, 2) sits at (x, y + 9): the right half is opaque.
    b.MouseMove(IPoint(320 + 4, 309 + 5));
    EXPECT_TRUE(b.IsUnderMouse());
    // In picture pixels the point is the mouse minus (320, 309) plus the anchor. (324, 314) gives
    // (16, 7), which is opaque as x is at least 13; (316, 314) gives (8, 7) in the clear half;
    // (340, 314) gives x = 32, past the width of 26.
    b.MouseMove(IPoint(320 - 4, 309 + 5));
    EXPECT_FALSE(b.IsUnderMouse());
    b.MouseMove(IPoint(320 + 20, 309 + 5)); // beyond the picture
    EXPECT_FALSE(b.IsUnderMouse());
    // In flight the mask is not asked. The hits run from x = 311 to 329 and down to y = 318; one
    // pixel further, at 310, 330 or 319, there is none.
    b.state = Bird::Cruising;
    for (const auto& c : std::vector<std::pair<IPoint, bool>>{{IPoint(311, 300), true},
                                                               {IPoint(310, 300), false},
                                                               {IPoint(329, 318), true},
                                                               {IPoint(330, 318), false},
                                                               {IPoint(329, 319), false}}) {
        b.MouseMove(c.first);
        EXPECT_EQ(b.IsUnderMouse(), c.second) << c.first.x << " " << c.first.y;
    }
    // The point lies inside the box just tested, so only the bird's absence can make this a miss.
    b.present = false;
    b.MouseMove(IPoint(320, 309));
    EXPECT_FALSE(b.IsUnderMouse());
}

TEST_F(RanchBirds, ClickDisturbsChirpsAndIsRefusedWhereItShouldBe)
{
    Bird b = Perched();
    // This is the opaque picture pixel (16, 7), so the refusals below come from the mouse button
    // and the letter, not from a missed hit.
    const IPoint on(324, 314);
    b.MouseMove(on);
    Core::InputState::rightDown = true;
    EXPECT_FALSE(b.MouseDown(on));
    Core::InputState::rightDown = false;
    b.letterMode = true;
    b.letterState = 1;
    EXPECT_FALSE(b.MouseDown(on));
    b.letterMode = false;
    b.letterState = 0;
    EXPECT_TRUE(b.MouseDown(on));
    EXPECT_TRUE(b.interrupted);
    // A click doesn't change the state itself. It uses up the sitting time, and the next update
    // then starts the take-off.
    EXPECT_EQ(b.sitTime, 0.0f);
    // One sound in all, so the two refused clicks before this stayed silent.
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].substr(0, 11), "ClickOnBird");
    const int digit = sounds.played[0][11] - '0';
    EXPECT_TRUE(digit >= 1 && digit <= 7);
    ASSERT_EQ(sounds.pans.size(), 1u);
    // The pan follows the bird's place on a screen 1024 wide, scaled to at most 0.7 either way at
    // the edges: (320 - 512) / 512 * 0.7 = -0.2625.
    EXPECT_NEAR(sounds.pans[0].second, (320.0f - 512.0f) / 512.0f * 0.7f, 1e-5);
}

// Each row sets up a bird on set 0 and sends one message. The place must match the set's name;
// force overrides a landing or a directed bird, but moves neither a bird on "Trees" nor one that
// is cruising.
TEST_F(RanchBirds, PlaceMessagesRespectForceTreesAndDirectedBirds)
{
    struct Case {
        const char* set;
        const char* place;
        int state;
        bool directed, force, leaves;
    } cases[] = {
        {"Fence", "Fence", Bird::Perched, false, false, true},
        {"Fence", "House", Bird::Perched, false, false, false},
        {"Trees", "Trees", Bird::Perched, false, true, false},
        {"Fence", "Fence", Bird::Landing, false, false, false},
        {"Fence", "Fence", Bird::Landing, false, true, true},
        {"Fence", "Fence", Bird::Perched, true, false, false},
        {"Fence", "Fence", Bird::Perched, true, true, true},
        {"Fence", "Fence", Bird::Cruising, false, true, false},
    };
    for (const Case& c : cases) {
        points.sets[0].name = c.set;
        Bird b = Perched();
        b.state = c.state;
        b.directed = c.directed;
        b.OnPlaceMessage(c.place, c.force);
        // Perched with no time left is how a bird is told to go. A landing bird that is forced off
        // is put in this state too, and flies on from there.
        const bool left = b.state == Bird::Perched && b.sitTime == 0.0f;
        EXPECT_EQ(left, c.leaves) << c.set << " " << c.place << " state " << c.state << " directed " << c.directed
                                  << " force " << c.force;
    }
}

TEST_F(RanchBirds, PerchedBirdHopsTurnsItsHeadAndTakesOffWhenItsTimeIsUp)
{
    HearingGarden ranch;
    Bird b = Perched(3.0f);
    b.progress = 0.0f;
    b.target = Vector3(340, 300, 0);
    // One hop of 1/6 s moves it onto the target and sets the next pause.
    for (int i = 0; i < 11; ++i)
        b.Update(kFrame);
    EXPECT_NEAR(b.x, 340.0f, 1e-3);
    // Progress is negative again, so the bird has begun a fresh pause of random length.
    EXPECT_LT(b.progress, -1.9f);
    EXPECT_GE(b.progress, -7.0f);
    Until(b, Bird::TakingOff, 10.0f);
    EXPECT_EQ(b.state, Bird::TakingOff);
    ASSERT_FALSE(ranch.heard.empty());
    EXPECT_EQ(ranch.heard.back(), "UnScareButterflies Fence");
    // The flight ends on a perch of an available set, and the scene hears of it.
    Until(b, Bird::Landing, 120.0f);
    // The 17 characters include the space, and "UnScareButterflies" begins differently, so this
    // can't match the take-off message.
    EXPECT_EQ(ranch.heard.back().substr(0, 17), "ScareButterflies ");
    Until(b, Bird::Perched, 5.0f);
    EXPECT_GE(b.sitTime, 1.9f);
    EXPECT_LE(b.sitTime, 10.0f);
}

TEST_F(RanchBirds, WanderingPathIsCappedAndEndsAtItsGoal)
{
    Bird b = Perched();
    b.timeScale = 12.0f;
    // A goal the random turns can hardly reach: the path still ends there.
    b.BuildPath(Vector3(5000, 5000, 0), Vector3(4900, 4900, 0));
    // The limit applies to the random turns; up to four more keys are allowed for the rest of the
    // path.
    EXPECT_LE(b.path.keyCount(), std::size_t(Bird::kMaxWanderPoints + 4));
    const Vector3 end = b.path.GetPoint(1.0f);
    EXPECT_NEAR(end.x, 5000.0f, 1e-2);
    EXPECT_GT(b.flightSpeed, 0.0f);
    // flightSpeed is the share of the path flown per second, so takeOffEnd is the progress reached
    // after 0.4 s, however long the path is.
    EXPECT_NEAR(b.takeOffEnd, 0.4f * b.flightSpeed, 1e-6);
}

TEST_F(RanchBirds, ScaredBirdCruisesFasterScaresNoButterfliesAndSitsLong)
{
    HearingGarden ranch;
    // Flies one cruise and returns two times: the seconds the rest of the path should take at
    // plain speed, and the seconds it did take. Each flight is judged against its own path, so the
    // two paths need not be equal.
    auto cruise = [&](bool scared) {
        SeedRandom(3);
        Bird b = Perched(0.0f);
        b.scared = scared;
        Until(b, Bird::Cruising, 30.0f);
        const float speed = b.flightSpeed;
        const float start = b.progress;
        float t = 0.0f;
        while (b.state == Bird::Cruising && t < 200.0f) {
            b.Update(kFrame);
            t += kFrame;
        }
        return std::make_pair((1.0f - start) / speed, t);
    };
    const auto calm = cruise(false);
    EXPECT_NEAR(calm.second, calm.first, 3 * kFrame);
    // The calm flight may have scared butterflies, which is allowed; its messages must not count
    // against the scared one.
    ranch.heard.clear();
    const auto scared = cruise(true);
    // Scared birds fly one and a half times as fast: a rest of 9 s is done in 6 s.
    EXPECT_NEAR(scared.second, scared.first / 1.5f, 3 * kFrame);
    for (const std::string& line : ranch.heard)
        EXPECT_NE(line.rfind("ScareButterflies", 0), 0u) << line;
    // It landed at the margin and sits there 1000 s.
    SeedRandom(3);
    Bird b = Perched(0.0f);
    b.scared = true;
    // The margin's depth is no distance: the way off is a short flight.
    EXPECT_LT(Until(b, Bird::Landing, 60.0f), 20.0f);
    Until(b, Bird::Perched, 30.0f);
    EXPECT_FLOAT_EQ(b.sitTime, 1000.0f);
    EXPECT_TRUE(b.leaving);
    EXPECT_TRUE(b.x < 0.0f || b.x > 1024.0f || b.y < 0.0f || b.y > 768.0f);
}

// The song has to end before the bird leaves. Sitting time goes 0.9, 0.85, 0.75, 0.74 over the
// first three updates and crosses 0.8 at the second.
TEST_F(RanchBirds, SongStopsBelowEightTenthsOfASecond)
{
    Bird b = Perched(0.9f);
    b.noteTimer = 0.5f;
    b.singing = true;
    b.songSample = 4;
    // While more than 0.8 s are left the notes count down.
    b.Update(0.05f);
    EXPECT_NEAR(b.noteTimer, 0.45f, 1e-5);
    b.Update(0.1f); // 0.75 s left
    // One more short step, so the result doesn't depend on whether the time is lowered before or
    // after the check within an update.
    b.Update(0.01f);
    EXPECT_FALSE(b.singing);
    EXPECT_EQ(b.songSample, -1);
    // The sample is faded once, not again on each update below the limit; clearing songSample to
    // -1 goes with that.
    ASSERT_EQ(sounds.fades.size(), 1u);
    EXPECT_EQ(sounds.fades[0], std::make_pair(4, 0.0f));
    const float notes = b.noteTimer;
    b.Update(0.3f);
    EXPECT_EQ(b.noteTimer, notes);
}

TEST_F(RanchBirds, TakeOffFromLeavesShakesThemAndOtherObjectsNeverSway)
{
    Xml crown("<o><AdditionalParams time_scale='1' amplitude='2' scatter_x='1' scatter_y='1' base_point_x='5' "
              "base_point_y='5'/></o>");
    // A point is tied to a garden object by name. Both objects are in the list, but only the
    // GardenLeaves one can be shaken.
    GardenLeaves tree(crown.Root(), "Apple");
    GardenObject notLeaves("Pear");
    leaves = {&notLeaves, &tree};
    points.sets[0] = Set("FruitGarden", Vector3(300, 300, 0), Vector3(400, 300, 0), "Pear");
    Bird b = Perched(0.0f);
    b.state = Bird::Landing;
    // Just short of the end, so a single update completes the landing.
    b.progress = 0.99f;
    b.Update(0.1f);
    // "Pear" is no crown: the bird sits, but on nothing that sways.
    EXPECT_EQ(b.state, Bird::Perched);
    EXPECT_FALSE(b.onLeaves);
    EXPECT_EQ(b.perchLeaves, nullptr);

    points.sets[0].points[0][0].name = "Apple";
    Bird c = Perched(0.0f);
    c.state = Bird::Landing;
    c.progress = 0.99f;
    c.Update(0.1f);
    EXPECT_TRUE(c.onLeaves);
    EXPECT_TRUE(tree.shaking);
    // The landing shook the crown as well. Without this reset the check after the take-off would
    // pass on the old value.
    tree.shaking = false;
    c.sitTime = 0.0f;
    c.Update(kFrame);
    EXPECT_EQ(c.state, Bird::TakingOff);
    EXPECT_TRUE(tree.shaking);
    EXPECT_FALSE(c.onLeaves);
}

TEST_F(RanchBirds, LandingOnARebuiltPlaceTurnsIntoATakeOff)
{
    Bird b = Perched(0.0f);
    b.state = Bird::Landing;
    b.progress = 0.5f;
    b.targetVariant = 0;
    // The bird chose its perch from list 0. Switching the set to list 2 in mid-landing means that
    // perch no longer belongs to the place.
    points.sets[0].currentList = 2;
    b.Update(kFrame);
    EXPECT_EQ(b.state, Bird::Perched);
    EXPECT_EQ(b.sitTime, 0.0f);
    EXPECT_TRUE(b.interrupted);
    // It takes two updates: the first seats the bird with no time left, the second finds the time
    // used up and starts the take-off.
    b.Update(kFrame);
    EXPECT_EQ(b.state, Bird::TakingOff);
}

// ---- the flock ----------------------------------------------------------------------------------

class RanchFlock : public RanchBirds
{
protected:
    // The element's text lives only during this call. The flock keeps pointers to points and
    // leaves, and as a member of the derived class it is destroyed before them.
    void Load(const std::string& children)
    {
        Xml xml("<Birds>" + children + "</Birds>");
        flock.LoadFromXml(xml.Root(), &points, &leaves);
    }
    BirdFlock flock;
};

TEST_F(RanchFlock, TypesDecideWhichBirdsAreMadeAndShown)
{
    const std::string bird(kBird);
    // The type 3 element makes no bird, so the indices below start with the second element. A bird
    // without a type gets 0, and a place without a name is still kept.
    Load("<Bird type='3'/>" + bird + "<Bird type='2'/><Bird/><PointsForSat name='Fence'/><PointsForSat/>");
    ASSERT_EQ(flock.Count(), 3);
    EXPECT_EQ(flock.At(0)->birdType, 1);
    EXPECT_EQ(flock.At(1)->birdType, 2);
    EXPECT_EQ(flock.At(2)->birdType, 0);
    EXPECT_EQ(flock.gatherPlaces, (std::vector<std::string>{"Fence", ""}));
    EXPECT_GE(flock.gatherTimer, 40.0f);
    EXPECT_LT(flock.gatherTimer, 100.0f);
    // Each call touches only birds of the given type. The type 0 bird is named by neither and
    // stays hidden, as it was made.
    flock.SetPresentByType(true, 1);
    flock.SetPresentByType(false, 2);
    EXPECT_TRUE(flock.At(0)->present);
    EXPECT_FALSE(flock.At(1)->present);
    EXPECT_FALSE(flock.At(2)->present);
    // The saved form reads back the same.
    TiXmlElement saved("Birds");
    flock.SaveToXml(&saved);
    // Only the numbers of elements are compared. The skipped type 3 bird is not written back,
    // which leaves 3 birds and 2 places.
    int birds = 0, places = 0;
    for (const TiXmlElement* e = saved.FirstChildElement(); e; e = e->NextSiblingElement())
        (std::string(e->Value()) == "Bird" ? birds : places)++;
    EXPECT_EQ(birds, 3);
    EXPECT_EQ(places, 2);
}

TEST_F(RanchFlock, RainKeepsTheMouseFromTheBirdsAndScaresOnlyPresentOnes)
{
    HearingGarden ranch;
    Load(std::string(kBird) + kBird);
    flock.SetPresentByType(true, 1);
    Bird& shown = *flock.At(0);
    shown.x = 320;
    shown.y = 300;
    shown.state = Bird::Perched;
    shown.sitTime = 5.0f;
    flock.At(1)->present = false;
    EXPECT_TRUE(flock.MouseMove(IPoint(324, 314)));
    EXPECT_TRUE(flock.IsUnderMouse());
    ranch.raining = true;
    // No mouse move comes between the rain's start and this check: the rain is looked up at the
    // time of asking and outweighs the hit remembered from before.
    EXPECT_FALSE(flock.IsUnderMouse());
    EXPECT_FALSE(flock.MouseMove(IPoint(324, 314)));
    EXPECT_FALSE(flock.MouseDown(IPoint(324, 314)));
    flock.SetScaredOn();
    EXPECT_TRUE(shown.scared);
    // Scaring also ends the sitting time, so the bird takes off at the next update.
    EXPECT_EQ(shown.sitTime, 0.0f);
    EXPECT_FALSE(flock.At(1)->scared);
    // A bird shown later is not scared; the flock still flies in the rain.
    flock.At(1)->present = true;
    EXPECT_FALSE(flock.At(1)->scared);
    flock.Update(kFrame);
    EXPECT_EQ(shown.state, Bird::TakingOff);
    flock.SetScaredOff();
    EXPECT_FALSE(shown.scared);
}

TEST_F(RanchFlock, GatheringOnAShortPointSeatsAtMostTwoBirds)
{
    HearingGarden ranch;
    // The point is 50 pixels long. Its two seats, at 0.25 and 0.75, are x = 612.5 and 637.5, only
    // 25 pixels apart, so the third bird is left out.
    points.sets[1] = Set("Short", Vector3(600, 500, 0), Vector3(650, 500, 0));
    Load(std::string(kBird) + kBird + kBird + "<PointsForSat name='Short'/>");
    flock.SetPresentByType(true, 1);
    for (int i = 0; i < 3; ++i) {
        flock.At(i)->state = Bird::Perched;
        // Long sitting times and pauses keep the birds from leaving of their own accord during the
        // one update.
        flock.At(i)->sitTime = 50.0f;
        flock.At(i)->progress = -5.0f;
    }
    // Due within the next step, so that single update calls the gathering and draws a new waiting
    // time.
    flock.gatherTimer = 0.001f;
    flock.Update(0.01f);
    std::vector<float> fractions;
    for (int i = 0; i < 3; ++i)
        if (flock.At(i)->directed)
            fractions.push_back(flock.At(i)->targetFraction);
    EXPECT_EQ(fractions, (std::vector<float>{0.25f, 0.75f}));
    EXPECT_GE(flock.gatherTimer, 39.0f);
}

TEST_F(RanchFlock, AnEmptyPlaceDisturbsEveryBird)
{
    Load(std::string(kBird) + kBird);
    flock.SetPresentByType(true, 1);
    for (int i = 0; i < 2; ++i) {
        flock.At(i)->sitTime = 9.0f;
        // An unforced message leaves a directed bird alone even when it names its place. Here both
        // are directed and sit on different sets, and both still have to go.
        flock.At(i)->directed = true;
        flock.At(i)->pointSetIndex = i;
    }
    flock.SendMessage("", false);
    EXPECT_EQ(flock.At(0)->sitTime, 0.0f);
    EXPECT_EQ(flock.At(1)->sitTime, 0.0f);
}

TEST_F(RanchFlock, LetterGoesWithTheFirstLetterBirdToTheFence)
{
    HearingGarden ranch;
    Load(std::string(kBird) + "<Bird type='2'/><Bird type='2'/>");
    flock.SetPresentByType(true, 1);
    // A bird sitting on the mail box leaves.
    points.sets[1].name = "MailBoxP0Eur";
    flock.At(0)->pointSetIndex = 1;
    flock.At(0)->sitTime = 9.0f;
    EXPECT_TRUE(flock.OnLetterReady());
    // Only the sitting time is used up here; the bird flies off at a later update.
    EXPECT_EQ(flock.At(0)->sitTime, 0.0f);
    Bird& courier = *flock.At(1);
    EXPECT_TRUE(courier.present);
    EXPECT_TRUE(courier.letterMode);
    EXPECT_EQ(courier.letterState, 1);
    EXPECT_FALSE(flock.At(2)->present);
    // 30 pixels beyond the right edge of the 1024 wide screen, so the bird comes into view by
    // flying in.
    EXPECT_NEAR(courier.x, 1054.0f, 1e-3);
    EXPECT_FALSE(points.sets[0].enabled); // the fence is kept for it
    EXPECT_EQ(sounds.played.back(), "BirdLetter");
    // Coming in, it takes no clicks and no disturbance.
    courier.Disturb();
    EXPECT_EQ(courier.state, Bird::Landing);
    float t = 0.0f;
    while (courier.letterState < 2 && t < 10.0f) {
        flock.Update(kFrame);
        t += kFrame;
    }
    // The way in advances by 0.52 of the path per second, so it takes 1 / 0.52, about 1.92 s.
    // letterState then goes from 1 to 2 and the bird sits.
    EXPECT_NEAR(t, 1.0f / 0.52f, 0.1f);
    EXPECT_GE(courier.sitTime, 6.9f);
    // A second letter meanwhile is refused; it goes and disappears.
    EXPECT_FALSE(courier.BringLetter());
    // t runs on from the arrival, so the 60 s cover the whole visit.
    while (courier.present && t < 60.0f) {
        flock.Update(kFrame);
        t += kFrame;
    }
    EXPECT_FALSE(courier.present);
    EXPECT_EQ(courier.letterState, 4);
    // The fence has to be given back when the visit ends, or no other bird could choose it again.
    EXPECT_TRUE(points.sets[0].enabled);

    // Without a fence the letter bird stays away.
    points.sets[0].name = "Gate";
    BirdFlock other;
    Xml xml("<Birds><Bird type='2'/></Birds>");
    other.LoadFromXml(xml.Root(), &points, &leaves);
    EXPECT_FALSE(other.OnLetterReady());
    EXPECT_FALSE(other.At(0)->present);
}

} // namespace
