// The ranch's ambience: rain drops and puddles, the lawn and the swaying
// crowns, the big tree's states, the creatures' point sets and the walk-grid
// editor.
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "fauna/PurchasePoints.h"
#include "people/PersParent.h"
#include "ranch/Garden.h"
#include "ranch/GardenLawn.h"
#include "ranch/GardenRainObjects.h"
#include "ranch/MegaTree.h"
#include "RanchTestObjects.h"

#include "GameTestSupport.h"
#include "ControlsTestSupport.h"
#include "../render/RenderFixture.h"

#include "app/Input.h"
#include "core/Random.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <gtest/gtest.h>
#include <rapidxml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// A picture of a size whose texels are all opaque, or all clear.
struct TestPicture : Render::Texture
{
    // Even an opaque picture has a clear 10 by 10 corner at its origin, and points outside the
    // picture count as clear. So one picture serves for both hits and misses; with opaque set to
    // false there is no hit anywhere.
    TestPicture(int w, int h, bool opaque = true) : clear(!opaque)
    {
        imageWidth = textureWidth = w;
        imageHeight = textureHeight = h;
    }
    bool IsTransparent(int x, int y) override
    {
        return clear || x < 0 || y < 0 || x >= imageWidth || y >= imageHeight || (x < 10 && y < 10);
    }
    bool clear;
};

// Records the samples played and their pans.
class TreeSounds : public GameSounds
{
public:
    // Registers itself as the game's sounds for its lifetime. The destructor clears the
    // registration, so the global pointer doesn't outlive the object.
    TreeSounds() { SetGameSounds(this); }
    ~TreeSounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        // Ids start at 1, and lastId stays the id of the newest sample, so a test can look up that
        // sample's pan under it.
        return ++lastId;
    }
    void SetSamplePan(int id, float pan) override { pans[id] = pan; }
    std::vector<std::string> played;
    std::map<int, float> pans;
    int lastId = 0;
};

// Parses a text and keeps it alive for the element.
struct Element
{
    // rapidxml parses in place: it needs a writable, zero-terminated buffer, and its nodes point
    // into that buffer. The text is therefore a member, filled before parsing, and the nodes are
    // valid only as long as this object lives.
    explicit Element(const std::string& xml) : text(xml.begin(), xml.end())
    {
        text.push_back('\0');
        document.parse<0>(text.data());
    }
    const GardenXmlNode* root() const { return document.first_node(); }
    std::vector<char> text;
    rapidxml::xml_document<char> document;
};

std::string Points(int n)
{
    // Point i lies at (i, 2i), so the x of a chosen point gives back its index in the list.
    std::string text = "<Root>";
    for (int i = 0; i < n; ++i)
        text += "<RainPoints x=\"" + std::to_string(i) + "\" y=\"" + std::to_string(2 * i) + "\"/>";
    return text + "</Root>";
}

// A ranch scene for the rain state and the purchase levels, with effects of
// the rain's names in the library (empty ones: they stay until the
// observer's next pass).
class Ambience : public ::testing::Test
{
protected:
    Ambience()
    {
        // The files must be in place before the library and the garden are created below.
        // RainPoints.xml is written after the copy so that the 60 test points replace a copied
        // file of that name.
        fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
        filestest::WriteFile(folder.path / "RainPoints.xml", Points(60));
        filestest::WriteFile(folder.path / "fx.xml",
                             "<Effects version=\"1\"><Effect name=\"DropWater\"/><Effect name=\"PuddleRing\"/>"
                             "<Effect name=\"RainStar\"/></Effects>");
        LoadEffectLibrary("fx.xml", "Common");
        // A fixed seed, set before the garden is built, keeps the random choices of these tests
        // repeatable.
        SeedRandom(84);
        garden = std::make_unique<Garden>("Garden");
    }
    ~Ambience() override
    {
        // The garden goes first, while the effects and the library still exist; then the effects,
        // and last the library that was loaded for them.
        garden.reset();
        Core::effectObserver().DeleteAll();
        ClearEffectLibrary();
    }
    // Sets the weather directly in the garden's fields, so a test gets an exact strength without
    // waiting for rain to build up.
    void Rain(bool on, float strength)
    {
        garden->raining = on;
        garden->rainCurrentStrength = strength;
    }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    ranchtest::ScopedCreators creators{"staticTexture", "Chicken", "Leaves", "MailBox", "Tom", "Dog", "littlePeople"};
    std::unique_ptr<Garden> garden;
};

// ---- drops ----------------------------------------------------------------------------------------

TEST_F(Ambience, DropsFallToARainPointWithTheirKindAndSpeed)
{
    std::vector<IPoint> points;
    for (int i = 0; i < 60; ++i)
        points.emplace_back(i, 2 * i);
    GardenRainDrop drop("Drop", &points);
    for (float s : {0.0f, 1.0f}) {
        Rain(s > 0.0f, s);
        // 300 falls over 60 points pick each point about five times, so the four index ranges
        // below are met at both rain strengths.
        for (int i = 0; i < 300; ++i) {
            drop.Reset();
            const int k = static_cast<int>(drop.to.x);
            ASSERT_EQ(drop.to, FPoint(static_cast<float>(k), 2.0f * static_cast<float>(k)));
            // The fall starts at the target plus (50, 500): for point 10 at (10, 20) that is (60,
            // 520).
            EXPECT_EQ(drop.from, FPoint(drop.to.x + 50.0f, drop.to.y + 500.0f));
            // The kind comes from the index of the point in the list: 0 to 12 give kind 1, 13 to
            // 20 kind 2, 21 to 48 kind 3, and the rest kind 4.
            EXPECT_EQ(drop.dropKind, k > 48 ? 4 : k > 20 ? 3 : k > 12 ? 2 : 1) << k;
            // Without rain 1.5 to 2, in full rain 1 to 1.5.
            EXPECT_GE(drop.speed, 1.5f - 0.5f * s);
            EXPECT_LT(drop.speed, 2.0f - 0.5f * s);
            EXPECT_GE(drop.thickness, 0.1f);
            EXPECT_LT(drop.thickness, 0.2f);
            EXPECT_FALSE(drop.done);
        }
    }
    // No rain points: the drop stays done, updates and draws nothing.
    std::vector<IPoint> none;
    GardenRainDrop dry("Dry", &none);
    EXPECT_TRUE(dry.done);
    dry.Update(1.0f);
    dry.Draw();
    EXPECT_TRUE(dry.done);
    EXPECT_TRUE(dry.effects.IsEmpty());
    // A null list is taken like an empty one: the drop is done and an update must not reach for a
    // point.
    GardenRainDrop unset("Unset", nullptr);
    unset.Update(1.0f);
    EXPECT_TRUE(unset.done);
}

TEST_F(Ambience, SplashDependsOnTheKindTheBridgeAndTheSprinklerAndOutlastsTheFall)
{
    // With a single point each new fall has the same target, so only the kind and the purchases
    // differ between the cases.
    std::vector<IPoint> points{IPoint(10, 20)};
    // Kind 4 splashes on water until purchase 10 is made, kind 3 only once purchase 13 is made.
    // Kind 2 stays a water splash with purchase 10, and kind 1 a plain one with purchase 13.
    struct Case { int kind, bridge, sprinkler; const char* splash; } cases[] = {
        {4, 0, 0, "DropWater"}, {4, 1, 0, "DropPart"}, {3, 0, 1, "DropWater"}, {3, 0, 0, "DropPart"},
        {2, 1, 0, "DropWater"}, {1, 0, 1, "DropPart"},
    };
    for (const Case& c : cases) {
        garden->SetPurchaseLevel(10, c.bridge);
        garden->SetPurchaseLevel(13, c.sprinkler);
        GardenRainDrop drop("Drop", &points);
        // Kind and speed are overwritten after construction, which picks them by itself. At speed
        // 1 the updates add up to 0.85, 0.95 and 1.05 of the fall: before the splash, after its
        // start but still falling, and landed.
        drop.dropKind = c.kind;
        drop.speed = 1.0f;
        drop.Update(0.85f);
        EXPECT_TRUE(drop.effects.IsEmpty());
        drop.Update(0.1f);
        // The test library has DropWater but no DropPart, so a plain splash leaves the effect list
        // empty. The size of the list thus tells which of the two was asked for.
        const bool water = std::string(c.splash) == "DropWater";
        EXPECT_EQ(drop.effects.Size(), water ? 1u : 0u) << c.kind << c.bridge << c.sprinkler;
        // The flag is set for both splashes, even when no effect came of it, so a fall asks for
        // its splash once.
        EXPECT_TRUE(drop.splashStarted);
        drop.Update(0.1f);
        if (!water) {
            // Nothing to wait for: a new fall at once.
            EXPECT_FALSE(drop.done);
            continue;
        }
        // Landed, the drop waits for its splash to die out.
        EXPECT_TRUE(drop.done);
        drop.Update(0.1f);
        EXPECT_TRUE(drop.done);
        EXPECT_EQ(drop.effects.Size(), 1u);
        // The effects in the library are empty and end only when the observer passes over them.
        // Once they are gone, an update of zero time is enough for the drop to begin again at t =
        // 0.
        Core::effectObserver().Update(0.0f);
        Core::effectObserver().Update(0.0f);
        drop.Update(0.0f);
        EXPECT_FALSE(drop.done) << c.kind;
        EXPECT_EQ(drop.t, 0.0f);
    }
}

// ---- puddles --------------------------------------------------------------------------------------

TEST_F(Ambience, PuddleAnswersItsFillAndTheDogsPlace)
{
    GardenPuddle puddle("P");
    TestPicture picture(80, 30);
    puddle.texture = &picture;
    puddle.x = 100.5f;
    puddle.y = 40.0f;
    // The alpha is 210 times the level, with the level held between 0 and 1: 0.5 gives 105, 1.7
    // stays at 210 and a puddle still below zero gives 0.
    struct Fill { float level; int alpha; } fills[] = {{1.0f, 210}, {1.7f, 210}, {0.5f, 105}, {-0.5f, 0}};
    for (const Fill& f : fills) {
        puddle.level = f.level;
        Message answer = puddle.QueryState(Message("GetAlpha"));
        EXPECT_EQ(answer.getPublisher(), "Alpha");
        EXPECT_EQ(answer.getVariables().getInt("alpha"), f.alpha) << f.level;
    }
    // The picture covers x 100 to 180 and y 40 to 70 after the fraction of x = 100.5 is cut off. A
    // dog beyond the top or bottom is sent to the middle of that edge, x = 100 + 40 = 140; one
    // beside the puddle goes to the side edge at half height, y = 40 + 15 = 55.
    struct Place { IPoint dog, pos; int arrow; } places[] = {
        {IPoint(200, 10), IPoint(140, 40), 4},  // right of it, below
        {IPoint(200, 60), IPoint(180, 55), 2},  // right of it, beside
        {IPoint(200, 90), IPoint(140, 70), 0},  // right of it, above
        {IPoint(100, 50), IPoint(100, 55), 6},  // left of it
    };
    for (const Place& p : places) {
        Message query("GetPos");
        query.getVariables().setPoint("posDog", p.dog);
        Message answer = puddle.QueryState(query);
        EXPECT_EQ(answer.getVariables().getPoint("pos"), p.pos) << p.dog.x << " " << p.dog.y;
        EXPECT_EQ(answer.getVariables().getInt("arrow"), p.arrow);
    }
    // A query the puddle doesn't know gets a message with an empty publisher, which is how a
    // caller tells that there was no answer.
    EXPECT_EQ(puddle.QueryState(Message("Other")).getPublisher(), "");
    puddle.level = 0.8f;
    puddle.AcceptMessage(Message("Reset"));
    // Reset puts the level at exactly 0, not at a random value below zero as in a fresh puddle.
    EXPECT_EQ(puddle.level, 0.0f);
    // The picture is declared after the puddle and so is destroyed first. Dropping the pointer
    // keeps the puddle's destructor from meeting a dead texture; the lawn and crown tests do the
    // same.
    puddle.texture = nullptr;
}

TEST_F(Ambience, PuddleFillsWithTheRainRingsAndDriesUp)
{
    TestPicture picture(80, 30);
    Element withRings("<Puddle><Ring x=\"5\" y=\"6\"/><Ring x=\"7\" y=\"8\"/></Puddle>");
    GardenPuddle puddle("P"), bare("Bare");
    puddle.LoadRings(withRings.root());
    EXPECT_EQ(puddle.Rings(), (std::vector<IPoint>{IPoint(5, 6), IPoint(7, 8)}));
    for (GardenPuddle* p : {&puddle, &bare}) {
        p->texture = &picture;
        p->x = 100.0f;
        p->y = 40.0f;
        // A fresh puddle waits below zero: it is not drawn until it rises.
        EXPECT_LT(p->level, 0.0f);
        EXPECT_GE(p->level, -1.0f);
    }
    Rain(true, 0.5f);
    // An update of zero time comes first, so that the speed and level read below belong to rainy
    // weather and the next step can be worked out from them.
    puddle.Update(0.0f);
    const float grow = puddle.growSpeed;
    const float before = puddle.level;
    puddle.Update(0.5f);
    // The level rises by growth speed times rain strength times elapsed time; here both the
    // strength and the time are 0.5.
    EXPECT_NEAR(puddle.level, before + grow * 0.5f * 0.5f, 1e-5f);
    // 2000 steps of 0.05 make 100 seconds of rain, enough to climb from as low as -1 and to show
    // that the level stops at exactly 1.
    for (int i = 0; i < 2000; ++i) {
        puddle.Update(0.05f);
        bare.Update(0.05f);
    }
    EXPECT_EQ(puddle.level, 1.0f);
    EXPECT_EQ(bare.level, 1.0f);
    // Rings at the ring points; none without ring points.
    EXPECT_FALSE(puddle.effects.IsEmpty());
    EXPECT_TRUE(bare.effects.IsEmpty());
    // Dry weather: it shrinks at 0.15 of its growth; the twinkle waits while
    // a ring is still shown.
    Rain(false, 0.0f);
    puddle.Update(1.0f);
    EXPECT_NEAR(puddle.level, 1.0f - puddle.growSpeed * 0.15f, 1e-5f);
    // The observer isn't run in this test, so the rings stay in the list through the ten dry
    // seconds below and the count must not change.
    const std::size_t shown = puddle.effects.Size();
    for (int i = 0; i < 200; ++i)
        puddle.Update(0.05f);
    EXPECT_EQ(puddle.effects.Size(), shown);
    // Its click: a ring where it is full enough and opaque.
    bare.level = 0.5f;
    // The puddle lies at (100, 40), so this click falls on texel (50, 20), which is opaque. The
    // next one falls on texel (5, 5), inside the clear corner.
    EXPECT_TRUE(bare.MouseDown(IPoint(150, 60)));
    EXPECT_EQ(bare.effects.Size(), 1u);
    EXPECT_FALSE(bare.MouseDown(IPoint(105, 45)));   // a clear texel
    EXPECT_FALSE(bare.MouseDown(IPoint(100, 60)));   // on the edge
    // The same point that was accepted at level 0.5 is refused at 0.1: a puddle that is nearly dry
    // doesn't take the click.
    bare.level = 0.1f;
    EXPECT_FALSE(bare.MouseDown(IPoint(150, 60)));
    puddle.texture = bare.texture = nullptr;
}

// ---- lawn and crowns ------------------------------------------------------------------------------

const char* const kLawn =
    R"(<Object name="Lawn" type="Gazone" x="10" y="20" yBound="0" buyPause="4" activeObject="true"/>)";
// The pause of 3, the base point (60, 4) and the scatter values return as expected numbers in the
// crown tests, so a change here must be carried over to them.
const char* const kCrown = R"(<Object name="Crown" type="Leaves" x="100" y="200" yBound="0" buyPause="3"
    texAuraID="CrownAura"><posAura x="-5" y="-6"/>
    <AdditionalParams time_scale="1.5" amplitude="2" scatter_x="3" scatter_y="1.25" base_point_x="60" base_point_y="4"/>
  </Object>)";

TEST_F(Ambience, LawnScattersLeavesOnItsOpaqueTexelsAndFadesIn)
{
    Element element(kLawn);
    for (bool opaque : {true, false}) {
        GardenGazone lawn(element.root(), "Lawn");
        EXPECT_TRUE(lawn.activeObject);
        TestPicture picture(100, 50, opaque);
        lawn.texture = &picture;
        // For -1000 the lawn falls back to the buyPause of 4 from its XML. The later call with 0.5
        // shows that a pause that is given is taken as it is.
        lawn.SetHighlight(1, -1000.0f);
        EXPECT_EQ(lawn.highlightPause, 4.0f);
        EXPECT_EQ(lawn.lawnAlpha, 0.0f);
        EXPECT_EQ(lawn.tuftCount, static_cast<int>(lawn.tufts.size()));
        if (!opaque) {
            EXPECT_EQ(lawn.tuftCount, 0);
            // A lawn with no opaque texel has no leaves to wait for. The highlight lasts through
            // the step that uses up the pause of 4 and ends on the next one, with the alpha still
            // 0.
            lawn.UpdateHighlight(4.5f);
            EXPECT_EQ(lawn.highlightMode, 1);
            lawn.UpdateHighlight(0.01f);
            EXPECT_EQ(lawn.highlightMode, 0);
            EXPECT_EQ(lawn.lawnAlpha, 0.0f);
            lawn.texture = nullptr;
            continue;
        }
        // 65 draws; the clear corner of the picture keeps a few out.
        EXPECT_GT(lawn.tuftCount, 50);
        // The clear corner is 100 of the picture's 5000 texels, or 2 percent, so evenly spread
        // draws lose about one in 65. The lower bound of 50 leaves room for chance.
        EXPECT_LE(lawn.tuftCount, 65);
        for (const GazoneTuft& tuft : lawn.tufts) {
            // Frame 1 is the end of a leaf's path. That end, where the leaf comes to rest, must
            // lie on an opaque texel; the way there isn't checked.
            const float e = tuft.pathX.getGlobalFrame(1.0f), f = tuft.pathY.getGlobalFrame(1.0f);
            EXPECT_FALSE(picture.IsTransparent(static_cast<int>(e), static_cast<int>(f)));
            EXPECT_LT(tuft.delay, 0.6f);
            EXPECT_GE(tuft.speed, 0.5f);
        }
        lawn.SetHighlight(1, 0.5f);
        EXPECT_EQ(lawn.highlightPause, 0.5f);
        float last = 0.0f;
        int steps = 0;
        // The cap of 1000 steps, or 50 seconds, turns a highlight that never ends into a failed
        // check below instead of a hang.
        while (lawn.highlightMode && steps++ < 1000) {
            lawn.Update(0.05f);
            EXPECT_GE(lawn.lawnAlpha, last);
            last = lawn.lawnAlpha;
        }
        EXPECT_EQ(lawn.highlightMode, 0);
        EXPECT_FLOAT_EQ(lawn.lawnAlpha, 1.0f);
        // The leaves are dropped once the lawn is fully shown, so a finished highlight keeps none
        // of them.
        EXPECT_TRUE(lawn.tufts.empty());
        lawn.texture = nullptr;
    }
    // Its save: no alphaAura.
    GardenGazone lawn(element.root(), "Lawn");
    TiXmlElement saved("Object");
    lawn.SaveToXml(&saved);
    EXPECT_STREQ(saved.Attribute("type"), "Gazone");
    // The XML has no texID, so the value written here is the name of the lawn.
    EXPECT_STREQ(saved.Attribute("texID"), "Lawn");
    EXPECT_EQ(saved.Attribute("alphaAura"), nullptr);
}

// The lawn's leaves drawn on an offscreen frame.
class LawnLeaves : public RenderTest
{
};

std::vector<uint32_t> LeafPixels()
{
    // Row by row over a fixed window around the leaves. Both drawings are read in the same order,
    // so equal indexes mean the same screen pixel.
    std::vector<uint32_t> pixels;
    for (int y = 100; y < 260; ++y)
        for (int x = 100; x < 330; ++x)
            pixels.push_back(rtest::Pixel(x, y));
    return pixels;
}

TEST_F(LawnLeaves, LeavesGoToGlTogetherWhereEachOnesTurnAndScaleWouldPutThem)
{
    controlstest::PictureShelf shelf;
    // Red grows with x and green with y, so a leaf that is mirrored, turned the wrong way or
    // shifted shows in its colours. The clear corner at x + y < 4 also checks the blending of
    // transparent texels.
    Render::Texture* leaf = shelf.Add("Listik", controlstest::MakePicture(16, 16, [](int x, int y) {
                                          return Color(x * 15, y * 15, 128, x + y < 4 ? 0 : 255);
                                      }));
    Element element(kLawn);
    GardenGazone lawn(element.root(), "Lawn");
    lawn.x = 100.0f;
    lawn.y = 100.0f;
    // The four leaves cover no turn, a turn with enlargement, a negative turn and a shrunken leaf,
    // each at another moment of its path.
    const struct { float x, y, degrees, scale, t; } tufts[] = {
        {20, 30, 0, 1, 0.5f}, {80, 40, 33, 2.5f, 0.1f}, {150, 100, -140, 4, 0.6f}, {60, 120, 90, 0.3f, 0.9f}};
    for (const auto& k : tufts) {
        GazoneTuft tuft;
        tuft.texture = leaf;
        tuft.t = k.t;
        tuft.scale = k.scale;
        // Two keys 30 to either side of x make the position depend on t, so a drawing that ignored
        // the time would miss the expected place.
        tuft.pathX.addKey(k.x - 30.0f);
        tuft.pathX.addKey(k.x + 30.0f);
        tuft.pathY.addKey(k.y);
        tuft.pathY.addKey(k.y + 10.0f);
        tuft.angleCurve.addKey(k.degrees);
        tuft.angleCurve.addKey(k.degrees + 90.0f);
        // The leaf fades in over the first half of its time and then stays opaque, so at t = 0.1
        // it is drawn partly transparent.
        for (float a : {0.0f, 255.0f, 255.0f})
            tuft.alphaCurve.addKey(a);
        // The gradients are worked out from the keys, so this comes after the last key was added
        // and before the curves are read.
        for (SplinePath<float>* curve : {&tuft.pathX, &tuft.pathY, &tuft.angleCurve, &tuft.alphaCurve})
            curve->CalculateGradient(false);
        lawn.tufts.push_back(tuft);
    }
    Platform::GlDevice& gl = renderDevice.GetDevice();
    // Whatever is still batched must go out before the counter is set to zero, or it would be
    // counted with the leaves.
    gl.FlushBatch();
    gl.ResetDrawCalls();
    lawn.DrawHighlighted();
    // The leaves may still wait in the batch. Without this flush neither the draw count nor the
    // pixels read below would include them.
    gl.FlushBatch();
    const long glDraws = gl.GlDrawCalls();
    const std::vector<uint32_t> drawn = LeafPixels();

    // Each leaf under a matrix of its own.
    renderDevice.BeginScene();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(lawn.x, lawn.y, 0.0f));
    for (const GazoneTuft& tuft : lawn.tufts) {
        const int alpha = static_cast<int>(tuft.alphaCurve.getGlobalFrame(tuft.t));
        // A smooth curve through 0, 255, 255 can run past its keys, so the value is held to 0 to
        // 255 before it becomes a colour.
        PushColor(Color(255, 255, 255, std::min(std::max(alpha, 0), 255)));
        renderDevice.PushMatrix();
        // The place comes before scale and turn. In the other order the offset itself would be
        // scaled and turned, and the leaf would land elsewhere.
        renderDevice.Translate(Vector3(tuft.pathX.getGlobalFrame(tuft.t), tuft.pathY.getGlobalFrame(tuft.t), 0.0f));
        renderDevice.ScaleUniform(tuft.scale);
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), tuft.angleCurve.getGlobalFrame(tuft.t));
        leaf->Draw(IPoint(0, 0));
        renderDevice.PopMatrix();
        PopColor();
    }
    renderDevice.PopMatrix();
    const std::vector<uint32_t> expected = LeafPixels();
    lawn.tufts.clear();

    // Four leaves with four different turns must still share a single GL draw call.
    EXPECT_LE(glDraws, 1);
    // Pixel (0, 0) lies outside the window where the leaves are drawn, so it gives the background
    // colour to compare with.
    const uint32_t clear = rtest::Pixel(0, 0);
    int covered = 0, edges = 0, most = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        covered += expected[i] != clear;
        // A pixel covered in just one of the two drawings counts as an edge and is left out of the
        // colour comparison, where it would show up as a large difference.
        if ((drawn[i] == clear) != (expected[i] == clear)) {
            ++edges;
            continue;
        }
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(static_cast<int>((drawn[i] >> shift) & 255u) -
                                           static_cast<int>((expected[i] >> shift) & 255u)));
    }
    // Guards against two empty frames passing as equal. The scaled squares add up to 256 * (1 +
    // 6.25 + 16 + 0.09), about 5975 pixels, before clear corners and overlaps are taken off.
    EXPECT_GT(covered, 1500);
    // The corners are worked out here rather than by GL: a pixel on an
    // edge may fall the other way, and a texel be sampled a step aside.
    EXPECT_LE(edges, 8);
    EXPECT_LE(most, 1);
}

TEST_F(Ambience, CrownGrowsAfterTwoThirdsOfItsPauseAndStopsForTheAura)
{
    Element element(kCrown);
    GardenLeaves crown(element.root(), "Crown");
    EXPECT_TRUE(crown.activeObject);
    EXPECT_EQ(crown.basePoint, IPoint(60, 4));
    EXPECT_FLOAT_EQ(crown.scatterY, 1.25f);
    EXPECT_GE(crown.phase, 0.0f);
    EXPECT_LT(crown.phase, 3.0f);
    crown.SetHighlight(1, 7.0f);
    // The 7 passed in is not used: the pause is 0.66 of the XML's 3, which makes 1.98.
    EXPECT_NEAR(crown.highlightPause, 1.98f, 1e-5f);
    EXPECT_TRUE(crown.stopped);
    crown.Update(1.9f);
    EXPECT_EQ(crown.highlightProgress, 0.0f);
    // This step brings the time to 2.1 and uses up the pause, but the 0.12 left over isn't added
    // to the progress. The next step of 0.5 therefore gives exactly 0.5.
    crown.Update(0.2f);
    crown.Update(0.5f);
    EXPECT_FLOAT_EQ(crown.highlightProgress, 0.5f);
    // 0.5 + 0.6 passes 1, which ends the highlight and lets the crown sway again.
    crown.Update(0.6f);
    EXPECT_EQ(crown.highlightMode, 0);
    EXPECT_FALSE(crown.stopped);
    // The sway comes in over two seconds and leaves the same way.
    crown.swayWeight = 0.0f;
    const float phase = crown.phase;
    crown.Update(1.0f);
    EXPECT_FLOAT_EQ(crown.swayWeight, 0.5f);
    // The phase advances by the elapsed time times the time_scale of 1.5 from the XML.
    EXPECT_FLOAT_EQ(crown.phase, phase + 1.5f);
    crown.AcceptMessage(Message("StopAnimationPurchase"));
    crown.Update(0.5f);
    EXPECT_FLOAT_EQ(crown.swayWeight, 0.25f);
    // While the crown is stopped its weight fades from 0.5 to 0.25 in half a second, but the phase
    // stands still, so the sway later goes on from the same point.
    EXPECT_FLOAT_EQ(crown.phase, phase + 1.5f);
    crown.AcceptMessage(Message("StartAnimationPurchase"));
    EXPECT_FALSE(crown.stopped);
    crown.DrawAura(0.0f);
    EXPECT_TRUE(crown.stopped);

    // Saved and read again, it keeps its values.
    TiXmlElement saved("Object");
    crown.SaveToXml(&saved);
    // The element is written by TinyXML and read by rapidxml, so it passes between them as text.
    TiXmlPrinter printer;
    saved.Accept(&printer);
    Element again(printer.Str());
    GardenLeaves copy(again.root(), "Crown");
    EXPECT_EQ(copy.basePoint, crown.basePoint);
    EXPECT_FLOAT_EQ(copy.timeScale, 1.5f);
    EXPECT_FLOAT_EQ(copy.amplitude, 2.0f);
    EXPECT_FLOAT_EQ(copy.scatterX, 3.0f);
    EXPECT_FLOAT_EQ(copy.scatterY, 1.25f);
    EXPECT_EQ(copy.buyPause, 3.0f);

    // Without its parameters: reported, and it stands still.
    const int asserts = gameInfo.getLocalInt("NumOfAssert", 0);
    Element plain(R"(<Object name="Bare" type="Leaves" x="0" y="0" yBound="0"/>)");
    GardenLeaves bare(plain.root(), "Bare");
    EXPECT_EQ(gameInfo.getLocalInt("NumOfAssert", 0), asserts + 1);
    EXPECT_EQ(bare.timeScale, 0.0f);
    EXPECT_EQ(bare.basePoint, IPoint(0, 0));
}

TEST_F(Ambience, CrownShakesOnlyWhenItsPictureIsHit)
{
    TreeSounds sounds;
    Element element(kCrown);
    GardenLeaves crown(element.root(), "Crown");
    TestPicture picture(120, 80);
    crown.texture = &picture;
    // Clear corner, edge, outside: nothing.
    for (IPoint miss : {IPoint(105, 205), IPoint(100, 240), IPoint(300, 240)}) {
        EXPECT_FALSE(crown.MouseDown(miss)) << miss.x;
        EXPECT_FALSE(crown.shaking);
    }
    EXPECT_TRUE(sounds.played.empty());
    std::set<std::string> names;
    // With three sounds chosen evenly, the chance that 40 clicks leave one out is below one in a
    // million. The loop also shows that a crown already shaking takes further clicks.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(crown.MouseDown(IPoint(130, 240)));
        names.insert(sounds.played.back());
    }
    EXPECT_EQ(names, (std::set<std::string>{"ClickOnTree1", "ClickOnTree2", "ClickOnTree3"}));
    // The pan follows the crown's x of 100 and not the click: its distance from 512, as a share of
    // 512, times 0.7, which is about -0.56.
    EXPECT_FLOAT_EQ(sounds.pans[sounds.lastId], (100.0f - 512.0f) / 512.0f * 0.7f);
    EXPECT_TRUE(crown.shaking);
    // c = (60 + 100 - 130) / 120 = 0.25; strength 0.4.
    EXPECT_FLOAT_EQ(crown.shakeX, 10.0f * 0.25f * 0.16f);
    EXPECT_FLOAT_EQ(crown.shakeY, -3.0f * 0.16f);
    EXPECT_FLOAT_EQ(crown.shakeAngle, 20.0f * 0.25f * 0.16f);
    // Here c would be (60 + 100 + 2000) / 120 = 18 and the angle 360, so this shows the limit of
    // 5.
    crown.StartShake(IPoint(-2000, 0), 1.0f);
    EXPECT_EQ(crown.shakeAngle, 5.0f);
    // The shake lasts longer than 0.6 but no longer than 1.2 seconds, and its clock is back at 0
    // when it ends.
    crown.Update(0.6f);
    EXPECT_TRUE(crown.shaking);
    crown.Update(0.6f);
    EXPECT_FALSE(crown.shaking);
    EXPECT_EQ(crown.shakeTime, 0.0f);
    crown.texture = nullptr;
}

// ---- the big tree ---------------------------------------------------------------------------------

std::string TreeFile(int states)
{
    // State i gets i % 3 + 1 branches named after the state and the branch, so a test can
    // recognise the chosen state by the number of objects and the first name. State 10, for
    // instance, has B10_0 and B10_1.
    std::string text = "<MegaTree>";
    for (int i = 0; i < states; ++i) {
        text += "<state purchase_count=\"" + std::to_string(i) + "\">";
        for (int b = 0; b <= i % 3; ++b)
            text += "<Branch name=\"B" + std::to_string(i) + "_" + std::to_string(b) +
                    "\" type=\"Leaves\" x=\"100\" y=\"200\" yBound=\"0\"><AdditionalParams time_scale=\"1\" "
                    "amplitude=\"1\" scatter_x=\"1\" scatter_y=\"1\" base_point_x=\"0\" base_point_y=\"0\"/></Branch>";
        text += "</state>";
    }
    // Progress 2 is listed twice on purpose for the test: the later row, state 8, is the one that
    // counts.
    return text + "<progress_to_state progress=\"1\" state=\"4\"/><progress_to_state progress=\"2\" state=\"7\"/>"
                  "<progress_to_state progress=\"5\" state=\"3\"/><progress_to_state progress=\"2\" state=\"8\"/>"
                  "</MegaTree>";
}

// Puts the active player's ranch, the first ranch's purchases and the tree
// story back afterwards. Only the first ranch's purchases are ever changed.
struct PlayerRanch
{
    PlayerRanch() : ranch(gameInfo.GetActiveRanchId())
    {
        // The id of the active ranch is already stored by the initializer. The progress is read
        // for the active ranch, so ranch 0 must be active before it is saved.
        gameInfo.SetActiveRanch("0");
        progress = gameInfo.GetGardenProgress();
        shown = !gameInfo.HistoryWasNotShow("Foto_MegaTree");
    }
    ~PlayerRanch()
    {
        // Ranch 0 has to be active again while its purchases are written back. Only then may the
        // earlier ranch return, or the purchases would go to the wrong one.
        gameInfo.SetActiveRanch("0");
        if (gameInfo.GetGardenProgress() != progress)
            gameInfo.SetGardenProgress(progress);
        gameInfo.SetActiveRanch(ranch);
        Story(shown);
    }
    static void Story(bool shown)
    {
        // The story is added only if it isn't there yet, so repeated calls don't enter it a second
        // time.
        if (shown && gameInfo.HistoryWasNotShow("Foto_MegaTree"))
            gameInfo.AddHistory("Foto_MegaTree");
        else if (!shown)
            gameInfo.KillSomeHistory("Foto_MegaTree");
    }
    static void Set(const std::string& id, int purchases, bool storyShown)
    {
        gameInfo.SetActiveRanch(id);
        // The progress is a string of 20 digits with the purchases made at the front: 3 gives 111
        // and 17 zeros. The count must lie between 0 and 20, since the unsigned subtraction would
        // wrap around above that.
        if (id == "0")
            gameInfo.SetGardenProgress(std::string(static_cast<std::size_t>(purchases), '1') +
                                       std::string(20 - static_cast<std::size_t>(purchases), '0'));
        Story(storyShown);
    }
    std::string ranch, progress;
    bool shown = false;
};

TEST_F(Ambience, TreeStateFollowsTheRanchTheStoryAndThePurchases)
{
    PlayerRanch keep;
    filestest::WriteFile(folder.path / "Tree.xml", TreeFile(11));
    MegaTree tree;
    tree.Load("Tree.xml");
    ASSERT_EQ(tree.StateCount(), 11);
    EXPECT_EQ(tree.PurchaseCounts()[3], 3);
    EXPECT_EQ(tree.ProgressToState().at(2), 8);
    // On ranch 0 the state is 0 until the story was shown, whatever was bought. After that no
    // purchase gives state 1, and other counts go through the table. Any other id tried, the empty
    // one included, gives state 10 regardless of the story and purchases.
    struct Case { const char* ranch; int purchases; bool story; int state; } cases[] = {
        {"0", 0, false, 0}, {"0", 4, false, 0}, {"0", 0, true, 1}, {"0", 1, true, 4},
        {"0", 2, true, 8},  {"0", 3, true, 0},  {"0", 5, true, 3}, {"1", 3, true, 10},
        {"", 0, false, 10}, {"7", 0, true, 10},
    };
    for (const Case& c : cases) {
        PlayerRanch::Set(c.ranch, c.purchases, c.story);
        tree.ChooseState();
        EXPECT_EQ(tree.CurrentState(), c.state) << c.ranch << " " << c.purchases << " " << c.story;
        std::vector<GardenObject*> objects;
        tree.GetObjects(objects);
        EXPECT_EQ(objects.size(), static_cast<std::size_t>(c.state % 3 + 1));
        EXPECT_EQ(objects.front()->name, "B" + std::to_string(c.state) + "_0");
    }
    // A purchase count without a row was added to the table as state 0.
    EXPECT_EQ(tree.ProgressToState().at(3), 0);

    // Reading again starts at state 0; a file that cannot be read keeps it.
    tree.Load("Tree.xml");
    EXPECT_EQ(tree.CurrentState(), 0);
    tree.Load("Missing.xml");
    EXPECT_EQ(tree.StateCount(), 11);
    // This file has states 0 and 1 only, while ranch 1 asks for state 10. The tree then hands out
    // no objects, and the calls below must cope with having no current state.
    filestest::WriteFile(folder.path / "Short.xml", TreeFile(2));
    tree.Load("Short.xml");
    PlayerRanch::Set("1", 0, true);
    tree.ChooseState();
    std::vector<GardenObject*> objects;
    tree.GetObjects(objects);
    EXPECT_TRUE(objects.empty());
    tree.Update(0.1f);
    tree.MouseMove(IPoint(0, 0));
    tree.SetActive(true);
}

TEST_F(Ambience, BranchTakesTheMouseInsideItsRectangleOnly)
{
    filestest::WriteFile(folder.path / "Tree.xml", TreeFile(1));
    MegaTree tree;
    tree.Load("Tree.xml");
    std::vector<GardenObject*> objects;
    tree.GetObjects(objects);
    ASSERT_EQ(objects.size(), 1u);
    TestPicture picture(50, 40);
    objects[0]->texture = &picture;
    // The branch covers x 100 to 150 and y 200 to 240, and points on the border itself are
    // outside. Unlike a click on a crown, the hover doesn't look at the texels.
    struct Case { IPoint at; bool over; } cases[] = {
        {IPoint(101, 201), true},  // a clear texel counts
        {IPoint(149, 239), true}, {IPoint(100, 220), false}, {IPoint(150, 220), false},
        {IPoint(120, 200), false}, {IPoint(120, 240), false},
    };
    for (const Case& c : cases) {
        tree.MouseMove(c.at);
        EXPECT_EQ(objects[0]->IsMouseOver(), c.over) << c.at.x << " " << c.at.y;
        EXPECT_EQ(objects[0]->IsUnderMouse(), c.over);
    }
    tree.SetActive(true);
    EXPECT_TRUE(objects[0]->IsActive());
    objects[0]->texture = nullptr;
}

// ---- point sets -----------------------------------------------------------------------------------

TEST_F(Ambience, PointSetsEditSaveAndReadBack)
{
    Element element(R"(<Points name="Birds" Number="7"><OtherPurchase num="3"/><OtherPurchase num="9"/>
        <Point0 x="1" y="2" z="3" x2="4" y2="6" z2="6" name="Perch"/><Point0 x="0" y="0" z="0" x2="1" y2="1" z2="1"/>
        <Point2 x="5" y="5" z="5" x2="5" y2="5" z2="5" name="noName"/></Points>)");
    PurchasePoints set;
    set.currentList = 3;
    set.LoadFromXml(element.root());
    // Loading puts the current list back to 0, whatever was chosen before.
    EXPECT_EQ(set.currentList, 0);
    EXPECT_TRUE(set.points[1].empty());
    EXPECT_EQ(set.points[0][1].GetName(), "noName");
    // Only x and y count for the length: from (1, 2) to (4, 6) is the root of 9 + 16, which is 5.
    // With the z difference of 3 it would be about 5.83.
    EXPECT_FLOAT_EQ(set.points[0][0].GetLength(), 5.0f);
    EXPECT_EQ(set.points[0][0].GetEnd().y, 6.0f);

    set.AddPoint(Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_EQ(set.points[0].back().GetName(), "");
    set.currentList = 2;
    // List 2 holds one point, so these indexes lie before the start, just past the end and beyond
    // it; each must leave the lists as they are.
    for (int index : {-1, 1, 2})
        set.RemovePoint(index);
    EXPECT_EQ(set.points[2].size(), 1u);
    EXPECT_EQ(set.points[0].size(), 3u);
    set.RemovePoint(0);
    EXPECT_TRUE(set.points[2].empty());
    set.currentList = 5;
    set.AddPoint(Vector3(), Vector3());
    set.RemovePoint(0);

    TiXmlElement parent("Root");
    set.SaveToXml(&parent);
    const TiXmlElement* saved = parent.FirstChildElement("Points");
    ASSERT_NE(saved, nullptr);
    const TiXmlElement* first = saved->FirstChildElement("Point0");
    EXPECT_STREQ(first->Attribute("name"), "Perch");
    // The default name noName is left out of the file, while the empty name of an added point is
    // written as an empty attribute. That way the two remain distinct when read back.
    EXPECT_EQ(first->NextSiblingElement("Point0")->Attribute("name"), nullptr);
    EXPECT_STREQ(first->NextSiblingElement("Point0")->NextSiblingElement("Point0")->Attribute("name"), "");
    TiXmlPrinter printer;
    parent.Accept(&printer);
    Element again(printer.Str());
    PurchasePoints copy;
    copy.LoadFromXml(again.root()->first_node("Points"));
    EXPECT_EQ(copy.name, "Birds");
    EXPECT_EQ(copy.number, 7);
    EXPECT_EQ(copy.otherPurchases, (std::vector<int>{3, 9}));
    // The reloaded set is compared list by list, empty ones too, so a point saved under the wrong
    // list would be noticed.
    for (int list = 0; list < PurchasePoints::kVariants; ++list) {
        ASSERT_EQ(copy.points[list].size(), set.points[list].size()) << list;
        for (std::size_t i = 0; i < copy.points[list].size(); ++i) {
            EXPECT_EQ(copy.points[list][i].name, set.points[list][i].name);
            EXPECT_EQ(copy.points[list][i].start.z, set.points[list][i].start.z);
            EXPECT_EQ(copy.points[list][i].end.x, set.points[list][i].end.x);
        }
    }
    // An unnamed set is written without a name.
    PurchasePoints unnamed;
    TiXmlElement other("Root");
    unnamed.SaveToXml(&other);
    EXPECT_EQ(other.FirstChildElement("Points")->Attribute("name"), nullptr);
}

// ---- the walk-grid editor -------------------------------------------------------------------------

// A person of its own over a grid of the test's, put back afterwards.
class GridEditor : public ::testing::Test
{
protected:
    // The grid, the stored open flags and the loaded flag are static and shared by all persons, so
    // they are saved here and put back in the destructor.
    GridEditor() : savedGrid(PersParent::pathMap), savedOpen(PersParent::storedOpen), loaded(PersParent::mapsLoaded)
    {
        // Set before the person is made, so that the maps count as read and the test's own grid
        // can take their place.
        PersParent::mapsLoaded = true;
        person = std::make_unique<PersParent>(1);
        PersParent::pathMap.assign(4, std::vector<PathCell>(5));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 5; ++j) {
                PathCell& c = PersParent::pathMap[i][j];
                // Cell (i, j) lies at x = 100j, y = 50i. Row 2 also has a height of 5, so its
                // cells are found around y = 105 instead of 100.
                c.x = 100 * j;
                c.y = 50 * i;
                c.h = i == 2 ? 5 : 0;
                c.open = true;
                c.yBound = i + j;
                c.numPerson = 4;
                c.numSound = j;
            }
    }
    ~GridEditor() override
    {
        // The button state is global too; a right button left down by a failed test would change
        // the presses of the next one.
        Core::InputState::Clear();
        PersParent::pathMap = savedGrid;
        PersParent::storedOpen = savedOpen;
        PersParent::mapsLoaded = loaded;
    }
    static PathCell& Cell(int i, int j) { return PersParent::pathMap[i][j]; }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    PersParent::Grid savedGrid;
    std::vector<std::vector<bool>> savedOpen;
    bool loaded;
    std::unique_ptr<PersParent> person;
};

TEST_F(GridEditor, PressesPaintCellsAndTheRightButtonStepsTheOwner)
{
    person->CurPerson = 2;
    person->CuryBoundEditor = 77;
    Core::InputState::rightDown = true;
    std::vector<int> owners;
    for (int i = 0; i < 4; ++i) {
        person->OnEditorMouseDown(IPoint(0, 0));
        owners.push_back(person->CurPerson);
    }
    // Each right press steps the owner by one and wraps from 4 to 0. It also gives the cell under
    // it the current bound, but leaves it open.
    EXPECT_EQ(owners, (std::vector<int>{3, 4, 0, 1}));
    EXPECT_TRUE(Cell(0, 0).open);
    EXPECT_EQ(Cell(0, 0).yBound, 77);
    Core::InputState::rightDown = false;

    // A press on an open cell closes it, the drag closes every cell passed.
    person->OnEditorMouseDown(IPoint(110, 45));
    EXPECT_FALSE(Cell(1, 1).open);
    EXPECT_EQ(Cell(1, 1).numPerson, 1);
    for (IPoint at : {IPoint(200, 50), IPoint(290, 60), IPoint(295, 105)}) // (1,2) (1,3) (2,3): y + h
        person->OnEditorMouseMove(at);
    for (IPoint cell : {IPoint(1, 2), IPoint(1, 3), IPoint(2, 3)}) {
        EXPECT_FALSE(Cell(cell.x, cell.y).open) << cell.x << cell.y;
        EXPECT_EQ(Cell(cell.x, cell.y).numPerson, 1);
        EXPECT_EQ(Cell(cell.x, cell.y).yBound, 77);
    }
    person->OnEditorMouseUp(IPoint(0, 0));
    // After the button is released a move no longer paints, so the cell under this point stays
    // open.
    person->OnEditorMouseMove(IPoint(400, 150));
    EXPECT_TRUE(Cell(3, 4).open);
    // A press on a closed cell opens what is dragged over.
    Cell(3, 4).open = false;
    Cell(3, 3).open = false;
    // The first cell decides the direction: it was closed, so this press and the drag after it
    // open cells until the release.
    person->OnEditorMouseDown(IPoint(400, 150));
    person->OnEditorMouseMove(IPoint(300, 150));
    EXPECT_TRUE(Cell(3, 4).open);
    EXPECT_TRUE(Cell(3, 3).open);
    person->OnEditorMouseUp(IPoint(0, 0));
    // Nothing within 1000 (|dx| + |dy|): no cell changes.
    person->OnEditorMouseDown(IPoint(900, 700));
    EXPECT_FALSE(person->painting);
    EXPECT_EQ(PersParent::FindEditorCell(IPoint(900, 700)), IPoint(-1, -1));
    EXPECT_EQ(PersParent::FindEditorCell(IPoint(-900, 0)), IPoint(0, 0));
    EXPECT_EQ(PersParent::FindEditorCell(IPoint(-1000, 0)), IPoint(-1, -1));
}

TEST_F(GridEditor, KeysChangeTheValuesSaveAndReadTheGrid)
{
    // The expected values are running totals, not single steps: w takes back the step of q, x that
    // of z, t that of r and ] that of [. The m key has no effect on either value.
    struct Key { char key; int height, bound; } keys[] = {
        {'q', -1, 0}, {'w', 0, 0}, {'z', -5, 0}, {'x', 0, 0}, {'r', 0, -1}, {'t', 0, 0},
        {'[', 0, -10}, {']', 0, 0}, {'m', 0, 0},
    };
    for (const Key& k : keys) {
        person->OnEditorKey(k.key);
        EXPECT_EQ(person->CurHeightEditor, k.height) << k.key;
        EXPECT_EQ(person->CuryBoundEditor, k.bound) << k.key;
    }
    // Save ('a') and read again ('l'): every field of every cell stays.
    Cell(2, 3).open = false;
    // Values that differ from the rest of the grid, among them a negative height, so that a field
    // lost or swapped in the file is noticed.
    Cell(2, 3).numPerson = 3;
    Cell(1, 4).h = -7;
    const PersParent::Grid saved = PersParent::pathMap;
    person->OnEditorKey('a');
    ASSERT_TRUE(fs::exists(folder.path / "PathMap.xml"));
    // Emptied first, so that the values compared below can only come from the file.
    PersParent::pathMap.clear();
    person->OnEditorKey('l');
    ASSERT_EQ(PersParent::pathMap.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i)
        for (std::size_t j = 0; j < saved[i].size(); ++j) {
            const PathCell &a = saved[i][j], &b = PersParent::pathMap[i][j];
            EXPECT_EQ(std::tie(a.x, a.y, a.yBound, a.h, a.open, a.numPerson, a.numSound),
                      std::tie(b.x, b.y, b.yBound, b.h, b.open, b.numPerson, b.numSound))
                << i << " " << j;
        }
    // 'b' twice from a set toggle reads the file on the first press only.
    person->editorToggle = true;
    // The saved file has this cell open. Closing it before each press shows whether the press read
    // the file: the cell is open again after the first and stays closed after the second.
    Cell(0, 0).open = false;
    person->OnEditorKey('b');
    EXPECT_TRUE(Cell(0, 0).open);
    Cell(0, 0).open = false;
    person->OnEditorKey('b');
    EXPECT_FALSE(Cell(0, 0).open);
    EXPECT_TRUE(person->editorToggle);
}

TEST_F(GridEditor, SaveFailuresKeepTheOldFile)
{
    filestest::WriteFile(folder.path / "PathMap.xml", "<root><Line><Elem x=\"1\" y=\"2\" t=\"1\"/></Line></root>");
    const std::string old = filestest::ReadText(folder.path / "PathMap.xml");
    // A place the new file cannot be written to.
    fs::create_directory(folder.path / "PathMap.xml.tmp");
    EXPECT_FALSE(PersParent::SavePathMap());
    EXPECT_EQ(filestest::ReadText(folder.path / "PathMap.xml"), old);
    EXPECT_NE(log.Text().find("PathMap.xml not saved, the old file stays"), std::string::npos);
    // Removed so that the last check of the test speaks only of the second save, which must give
    // up before it creates a temporary file.
    fs::remove(folder.path / "PathMap.xml.tmp");
    // A failed read leaves an empty grid, which is never written.
    PersParent::pathMap.clear();
    EXPECT_FALSE(PersParent::SavePathMap());
    EXPECT_EQ(filestest::ReadText(folder.path / "PathMap.xml"), old);
    EXPECT_NE(log.Text().find("the walk grid is empty"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder.path / "PathMap.xml.tmp"));
}

} // namespace
