// The gate, the walls and the mail box read from GardenControls.xml, the
// garden beds, the road family and the spring with its water: states,
// timing, routes, messages, saving and bad settings.
#include "base/GameSounds.h"
#include "fauna/Dog.h"
#include "people/Tom.h"
#include "ranch/Garden.h"
#include "ranch/GardenWall.h"
#include "ranch/RanchBed.h"
#include "ranch/RanchRoad.h"
#include "ranch/RanchSpring.h"
#include "ranch/WallGate.h"

#include "ControlsTestSupport.h"
#include "GameTestSupport.h"
#include "RanchTestObjects.h"

#include "gui/ControllerManager.h"
#include "core/Random.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"
#include "render/Texture.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Counts matches that don't overlap: each search resumes behind the whole piece just found, so
// "aa" occurs once in "aaa". The piece must not be empty, or the search position would never move
// on.
int Count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

// Turns a literal into a node that can be handed to an object's constructor. The parser works
// inside the text buffer and the nodes point into it, so the Element has to live as long as its
// node is read.
struct Element
{
    explicit Element(const std::string& xml) : text(xml.begin(), xml.end())
    {
        // rapidxml needs a writable text that ends in a zero character, which is why the XML is
        // copied into a vector and closed by hand before it is parsed.
        text.push_back('\0');
        document.parse<0>(text.data());
    }
    const GardenXmlNode* node() const { return document.first_node(); }
    std::vector<char> text;
    rapidxml::xml_document<char> document;
};

// Stands in for the game's sounds during a test and writes down each sample name in the order of
// the calls. It registers itself on construction and clears the global pointer on destruction, so
// nothing keeps pointing at it when the test is over.
class Sounds : public GameSounds
{
public:
    Sounds() { SetGameSounds(this); }
    ~Sounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        return 1;
    }
    int Times(const std::string& name) const
    {
        int n = 0;
        // The comparison yields 0 or 1, so the sum is the number of equal names.
        for (const std::string& p : played)
            n += p == name;
        return n;
    }
    std::vector<std::string> played;
};

// Returns what an object writes about itself as XML text. The root is called Object, as in the
// literals of the tests, so the result can go back through Element to check that a saved object
// loads again.
std::string Saved(GardenObject& object)
{
    TiXmlElement element("Object");
    object.SaveToXml(&element);
    TiXmlPrinter printer;
    element.Accept(&printer);
    return printer.CStr();
}

// A plant that records what its bed passes on.
class Plant : public GardenObject
{
public:
    Plant(const GardenXmlNode* element, const std::string& objectName) : GardenObject(element, objectName) {}
    // Only the message's text is kept, which is what the bed tests compare.
    void AcceptMessage(const Message& message) override { got.push_back(message.getPublisher()); }
    // The base method is not called, so a plant's own highlight never starts; the list just shows
    // which mode and pause arrived.
    void SetHighlight(uint8_t mode, float pause) override { highlights.emplace_back(mode, pause); }
    std::vector<std::string> got;
    std::vector<std::pair<int, float>> highlights;
};

// Has the signature that the creator table expects. The bed tests register it for RanchPlant and
// cast the loaded children to Plant on the strength of that.
GardenObject* CreatePlant(const GardenXmlNode* element, const std::string& name) { return new Plant(element, name); }

// Common ground of the tests below: a scratch folder for the settings, captured log and error
// boxes, a few small pictures, recorded sounds and a fixed random seed. An object reads its
// settings when it is built, so a test writes its GardenControls.xml first and creates the object
// afterwards.
class GardenControls : public ::testing::Test
{
protected:
    GardenControls()
    {
        // The file has to exist before the library is loaded from it. Its four effects are the
        // ones that walls, roads, gutter and spring water are given by name in the tests.
        filestest::WriteFile(folder.path / "fx.xml", "<Effects version=\"1\"><Effect name=\"Sparks\"/>"
                                                     "<Effect name=\"Fish\"/><Effect name=\"ClickOnWater\"/>"
                                                     "<Effect name=\"Fountain\"/></Effects>");
        LoadEffectLibrary("fx.xml", "Common");
        // The sizes matter to the tests: 400 pixels of width give a slow reveal, 20 pixels serve
        // where the width plays no part.
        shelf.Add("Wide", controlstest::Solid(400, 20, Color(200, 100, 0)));
        shelf.Add("Box", controlstest::Solid(20, 20, Color(200, 100, 0)));
        // Columns 0 to 7 are fully transparent and 8 to 15 opaque, so a test can aim at either
        // side and see whether the pixel under the mouse decides.
        shelf.Add("Half", controlstest::MakePicture(16, 16, [](int px, int) {
                      return px < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
        shelf.Add("Clear", controlstest::Solid(16, 16, Color(0, 0, 0, 0)));
        // A fixed seed makes the random parts, such as rain splashes and fish, run the same way
        // each time.
        SeedRandom(82);
    }
    ~GardenControls() override
    {
        // Effects that are still running are deleted while their library is loaded; only then is
        // the library cleared. Both are global, so without this a test would leave them to the
        // next one.
        Core::effectObserver().DeleteAll();
        ClearEffectLibrary();
    }
    // Replaces the whole settings file, so a later call drops the entries of an earlier one.
    // Objects already built keep what they have read.
    static void Controls(const std::string& body)
    {
        filestest::WriteFile("GardenControls.xml", "<GardenControls>" + body + "</GardenControls>");
    }
    // The captured log grows through the whole test, so this is a running total; a loop over cases
    // has to subtract the value from before its own step.
    int Reports() const { return Count(log.Text(), "GardenObjects, line"); }
    static std::size_t Jingles()
    {
        // Newly added controllers wait in a separate list; without the flush a jingle that has
        // just started would be missing from the count.
        Core::controllerManager().FlushNew();
        // This counts all controllers, not only sounds, so the tests compare it with a value taken
        // earlier and never with a fixed number.
        return Core::controllerManager().Count();
    }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    controlstest::PictureShelf shelf;
    Sounds sounds;
};

// ---- the gate -----------------------------------------------------------------------------

TEST_F(GardenControls, GateZonesAreStrict)
{
    // The two flags are the expected answers for at and near. The near zone is open on every side:
    // x = 800 and x = 985 are out while 984 is in, and y = 50 and y = 160 are out while 159 is in.
    // Points such as (950, 120) and (900, 55) are near without being at the gate, and no point
    // here is at it without being near.
    struct Case {
        float x, y;
        bool at, near;
    } cases[] = {{850, 100, true, true},   {810, 159, true, true},  {950, 60, true, true},
                 {950, 120, false, true},  {800, 100, false, false}, {920, 90, true, true},
                 {984, 99, true, true},    {985, 70, false, false},  {900, 55, false, true},
                 {850, 160, false, false}, {850, 50, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(WallGate::AtGate(FPoint(c.x, c.y)), c.at) << c.x << "," << c.y;
        EXPECT_EQ(WallGate::NearGate(FPoint(c.x, c.y)), c.near) << c.x << "," << c.y;
    }
}

TEST_F(GardenControls, GateOpensForAPersonAndClosesWhenAllHaveLeft)
{
    // The gate gets no reference to Tom or the dog; it finds them by itself. Both start well
    // outside the near zone, so the first update must leave it closed.
    Tom tom;
    Dog dog;
    tom.x = 500.0f;
    tom.y = 500.0f;
    dog.x = 100.0f;
    dog.y = 100.0f;
    Element e("<Object type='WallGate' x='800' y='50' yBound='0'/>");
    WallGate gate(e.node(), "Gate");
    gate.Update(0.1f);
    EXPECT_EQ(gate.gateState, WallGate::Closed);

    // (850, 100) lies in the inner zone, which is what it takes to open a closed gate.
    tom.x = 850.0f;
    tom.y = 100.0f;
    gate.Update(0.1f);
    EXPECT_EQ(gate.gateState, WallGate::Opening);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"Gate1"});
    gate.Update(0.1f); // without an animation the swing ends at once
    EXPECT_EQ(gate.gateState, WallGate::Open);

    // Near the gate but no longer at it: it stays open; the dog wandering in
    // keeps it open after Tom left.
    tom.x = 950.0f;
    tom.y = 120.0f;
    // (950, 120) belongs to the near zone only. It would not count as standing at the gate, but it
    // is enough to hold an open one.
    gate.Update(0.1f);
    EXPECT_EQ(gate.gateState, WallGate::Open);
    dog.x = 900.0f;
    dog.y = 150.0f;
    tom.x = 500.0f;
    gate.Update(0.1f);
    EXPECT_EQ(gate.gateState, WallGate::Open);
    // With the dog at x = 700 and Tom at 500 the near zone is empty for the first time, so the
    // gate starts to close and its second sound plays once.
    dog.x = 700.0f;
    gate.Update(0.1f);
    EXPECT_EQ(gate.gateState, WallGate::Closing);
    EXPECT_EQ(sounds.Times("Gate2"), 1);
    gate.Update(0.1f);
    EXPECT_EQ(gate.gateState, WallGate::Closed);

    // "Open" plays its sound with nobody near.
    gate.AcceptMessage(Message("Open"));
    EXPECT_EQ(gate.gateState, WallGate::Opening);
    EXPECT_EQ(sounds.Times("Gate1"), 2);
    // No update lies between the two messages, so the gate turns from Opening straight to Closing
    // without having been Open.
    gate.AcceptMessage(Message("Close"));
    EXPECT_EQ(gate.gateState, WallGate::Closing);
    // The rectangle's corner lies 200 to the right of and 200 below the gate's own position (800,
    // 50).
    EXPECT_EQ(gate.GetRect(), IRect(1000, 250, 200, 200));
}

TEST_F(GardenControls, BoughtGateDropsInThenClosesAfterAThird)
{
    Element e("<Object type='WallGate' x='800' y='50' yBound='0' buyPause='4'/>");
    WallGate gate(e.node(), "Gate");
    // The pause of 0 replaces the 4 seconds from the element; otherwise the updates below would
    // still fall into the pause. A gate being bought stands open while it drops in.
    gate.SetHighlight(1, 0.0f);
    EXPECT_EQ(gate.gateState, WallGate::Open);
    gate.Update(0.2f); // b = 0.6: still falling
    gate.DrawHighlighted();
    EXPECT_EQ(gate.gateState, WallGate::Open);
    // The progress is now 0.4, so b = 3 · 0.4 = 1.2 has passed 1: the fall is over and the gate
    // begins to close.
    gate.Update(0.2f);
    gate.DrawHighlighted();
    EXPECT_EQ(gate.gateState, WallGate::Closing);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"Gate2"});
    // Seven more steps bring the progress to 1.1, past the end of the highlight, and leave enough
    // updates for the closing swing to finish.
    for (int i = 0; i < 7; ++i)
        gate.Update(0.1f);
    EXPECT_EQ(gate.highlightMode, 0);
    EXPECT_EQ(gate.gateState, WallGate::Closed);
    // The element had no texID, yet the saved text carries one.
    EXPECT_NE(Saved(gate).find("type=\"WallGate\" texID=\"Gate\""), std::string::npos) << Saved(gate);
}

// ---- walls --------------------------------------------------------------------------------

TEST_F(GardenControls, PauseRuleKeepsOrSetsTheBuyPause)
{
    Controls("<Walls><Wall name='Fence' FromLeft='true'/></Walls><MailBoxes><MailBox name='Box'/></MailBoxes>");
    // One element serves all three objects. Its type does not matter here, since the test calls
    // the constructors itself.
    Element e("<Object type='Wall' x='0' y='0' yBound='0' texID='Box' buyPause='1.5'/>");
    GardenWall wall(e.node(), "Fence");
    RanchMailBox box(e.node(), "Box");
    WallGate gate(e.node(), "Gate");
    for (GardenObject* object : std::initializer_list<GardenObject*>{&wall, &box, &gate}) {
        // A pause of -1000 means keep what was loaded, so both fields stay at 1.5. A real pause
        // such as 2.5 below overwrites both, and the new value is then saved.
        object->SetHighlight(1, -1000.0f);
        EXPECT_FLOAT_EQ(object->highlightPause, 1.5f) << object->name;
        EXPECT_FLOAT_EQ(object->buyPause, 1.5f) << object->name;
        object->SetHighlight(1, 2.5f);
        EXPECT_FLOAT_EQ(object->highlightPause, 2.5f) << object->name;
        EXPECT_FLOAT_EQ(object->buyPause, 2.5f) << object->name;
        EXPECT_NE(Saved(*object).find("buyPause=\"2.5\""), std::string::npos) << object->name;
    }
    // The wall and the mail box have entries in the settings file; the gate has none and must not
    // complain about it.
    EXPECT_EQ(Reports(), 0) << log.Text();
}

TEST_F(GardenControls, RevealSpeedFollowsThePictureWidthOrTheSetting)
{
    // Without a setting the 400 pixels of Wide give a rate of 0.5, and a picture that does not
    // exist gives 1. A positive timeScale wins over the width. A bad one falls back to 1 and not
    // to the width's rate, as the Wide rows show; zero and negative values are reported once, nan
    // and inf twice.
    struct Case {
        const char* attribute;
        const char* texID;
        float rate;
        int reports;
    } cases[] = {{"", "Wide", 0.5f, 0},           {"", "Nothing", 1.0f, 0},
                 {"timeScale='2'", "Wide", 2.0f, 0}, {"timeScale='0'", "Wide", 1.0f, 1},
                 {"timeScale='-3'", "Wide", 1.0f, 1}, {"timeScale='nan'", "Wide", 1.0f, 2},
                 {"timeScale='inf'", "Box", 1.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " " + c.texID);
        Controls(std::string("<Walls><Wall name='Fence' FromLeft='true' ") + c.attribute + "/></Walls>");
        // Earlier cases have already added their reports to the log, so only the difference
        // belongs to this wall.
        const int before = Reports();
        Element e(std::string("<Object type='Wall' x='0' y='0' yBound='0' texID='") + c.texID + "'/>");
        GardenWall wall(e.node(), "Fence");
        EXPECT_FLOAT_EQ(wall.timeScale, c.rate);
        EXPECT_EQ(Reports() - before, c.reports) << log.Text();
    }
}

TEST_F(GardenControls, WideWallRevealsInTwoSecondsAfterItsPause)
{
    Controls("<Walls><Wall name='Fence' FromLeft='false' buy_sound='BuildFence'/></Walls>");
    Element e("<Object type='Wall' x='0' y='0' yBound='0' texID='Wide' buyPause='1'/>");
    GardenWall wall(e.node(), "Fence");
    EXPECT_FALSE(wall.fromLeft);
    const std::size_t before = Jingles();
    // Keeps the pause of 1 second from the element, which the time measured below includes.
    wall.SetHighlight(1, -1000.0f);
    float elapsed = 0.0f;
    // The limit of 10 seconds ends the loop even if the highlight never does; the check on the
    // elapsed time then fails instead of the test hanging.
    while (wall.highlightMode && elapsed < 10.0f) {
        wall.Update(0.05f);
        elapsed += 0.05f;
        // Stops just short of the full second, so that rounding in the summed steps cannot let the
        // jingle in before the last check.
        if (elapsed < 0.99f)
            ASSERT_EQ(Jingles(), before) << elapsed;
    }
    // One second of pause and two for the reveal at rate 0.5. The tolerance is a little more than
    // one step.
    EXPECT_NEAR(elapsed, 3.0f, 0.06f);
    EXPECT_EQ(Jingles(), before + 1);
    EXPECT_TRUE(wall.effects.IsEmpty()); // "NoEff"
}

TEST_F(GardenControls, EffectStartsAfterItsPauseAndFollowsTheRoute)
{
    // With both scales at 1, a second of highlight is the whole reveal and the effect's place on
    // the route is simply the progress minus the pause: at 0.4 it stands at 0.4 - 0.3 = 0.1.
    Controls("<Walls><Wall name='Fence' FromLeft='true' timeScale='1' timeScaleEff='1' pauseEff='0.3' "
             "nameEff='Sparks'><Key x='0' y='0'/><Key x='100' y='10'/><Key x='200' y='20'/></Wall></Walls>");
    Element e("<Object type='Wall' x='0' y='0' yBound='0' texID='Box'/>");
    GardenWall wall(e.node(), "Fence");
    ASSERT_EQ(wall.pathX.keyCount(), 3u);
    wall.SetHighlight(1, 0.0f);
    for (int i = 0; i < 5; ++i)
        wall.Update(0.05f); // a = 0.25
    EXPECT_EQ(wall.RunningEffect(), nullptr);
    wall.Update(0.15f); // a = 0.4: started, moved on by 0.1 of the route
    ParticleEffect* effect = wall.RunningEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->x, wall.pathX.getGlobalFrame(0.1f), 1e-3f);
    EXPECT_NEAR(effect->y, wall.pathY.getGlobalFrame(0.1f), 1e-3f);
    // The progress is now 0.7, so the effect stands at 0.7 - 0.3 = 0.4 of the route.
    wall.Update(0.3f);
    EXPECT_NEAR(effect->x, wall.pathX.getGlobalFrame(0.4f), 1e-3f);
    wall.Update(0.35f); // a = 1.05: told to finish and forgotten
    EXPECT_EQ(wall.RunningEffect(), nullptr);
    EXPECT_EQ(wall.highlightMode, 0);

    // An effect that ended by itself is left alone.
    wall.SetHighlight(1, 0.0f);
    wall.Update(0.5f);
    ASSERT_NE(wall.RunningEffect(), nullptr);
    wall.effects.KillAll();
    // After KillAll the observer needs an update to clear the dead effect away. The wall must then
    // answer with null and not with a stale pointer.
    Core::effectObserver().Update(0.01f);
    EXPECT_EQ(wall.RunningEffect(), nullptr);
    // Takes the progress to 1.1, so the highlight runs out although its effect is already gone;
    // after that a new purchase must start normally.
    wall.Update(0.6f);
    wall.SetHighlight(1, 0.0f);
    EXPECT_EQ(wall.highlightMode, 1);
}

TEST_F(GardenControls, MissingOrDoubledEntriesAndBadKeys)
{
    // No file at all: defaults, nothing reported.
    Element e("<Object type='Wall' x='0' y='0' yBound='0' texID='Box'/>");
    {
        GardenWall wall(e.node(), "Fence");
        RanchMailBox box(e.node(), "Box");
        EXPECT_EQ(wall.pathX.keyCount(), 0u);
        EXPECT_EQ(Reports(), 0);
    }
    // The first Fence has one key without x and one whose x is not a number. Both keys stay in the
    // route with x = 0, so the y values keep their places; only the nan is reported, neither the
    // missing attribute nor the second Fence.
    Controls("<Walls><Wall name='Fence' FromLeft='true' nameEff='Sparks'><Key x='5' y='6'/><Key y='7'/>"
             "<Key x='nan' y='8'/></Wall><Wall name='Fence' FromLeft='false'/></Walls>"
             "<MailBoxes><MailBox name='Other'/></MailBoxes>");
    GardenWall wall(e.node(), "Fence");
    EXPECT_TRUE(wall.fromLeft); // the first entry wins
    ASSERT_EQ(wall.pathX.keyCount(), 3u);
    EXPECT_FLOAT_EQ(wall.pathX.keys[1].value, 0.0f);
    EXPECT_FLOAT_EQ(wall.pathX.keys[2].value, 0.0f);
    EXPECT_FLOAT_EQ(wall.pathY.keys[2].value, 8.0f);
    EXPECT_EQ(Reports(), 1); // the "nan"

    // There is a file now, but without an entry of this name, and that is logged. With no file at
    // all the same lack stayed silent.
    GardenWall stray(e.node(), "Gap");
    EXPECT_EQ(Count(log.Text(), "In GardenControl no such Wall: Gap"), 1);
    stray.SetHighlight(1, 0.0f);
    // The wall without an entry must still finish its highlight; three seconds are the most it
    // gets.
    for (int i = 0; i < 30 && stray.highlightMode; ++i)
        stray.Update(0.1f);
    EXPECT_EQ(stray.highlightMode, 0);
    EXPECT_TRUE(stray.effects.IsEmpty());

    RanchMailBox box(e.node(), "Box");
    EXPECT_EQ(Count(log.Text(), "In GardenControl no such MailBox: Box"), 1);
    box.SetHighlight(1, 0.0f);
    // The box has no entry and so no route; in the middle of its highlight it stays at its own
    // place.
    box.Update(0.3f);
    EXPECT_FLOAT_EQ(box.FlightOffset().x, 0.0f);
    EXPECT_FLOAT_EQ(box.FlightOffset().y, 0.0f);
}

// ---- the mail box -------------------------------------------------------------------------

TEST_F(GardenControls, MailBoxFliesInThenWobblesUntilTheEnd)
{
    // A timeScale of 0.5 makes the highlight last two seconds. The route ends at (0, 0) because
    // its points are offsets from the box's final place.
    Controls("<MailBoxes><MailBox name='Box' timeScale='0.5'><Key x='-300' y='200'/><Key x='-100' y='80'/>"
             "<Key x='0' y='0'/></MailBox></MailBoxes>");
    Element e("<Object type='MailBox' x='960' y='140' yBound='0' texID='Box' buyPause='1'/>");
    RanchMailBox box(e.node(), "Box");
    box.Update(1.0f);
    EXPECT_TRUE(sounds.played.empty());
    box.SetHighlight(1, -1000.0f);
    box.Update(0.5f);
    EXPECT_TRUE(sounds.played.empty());
    // The second half uses up the pause exactly, but the sound waits for the next update, even one
    // of length 0.
    box.Update(0.5f);
    EXPECT_TRUE(sounds.played.empty());
    box.Update(0.0f); // the pause is over
    EXPECT_EQ(sounds.played, std::vector<std::string>{"BuyMailBox"});
    EXPECT_FLOAT_EQ(box.FlightOffset().x, -300.0f);
    // The progress is stretched by 1.7: the first 1.0 is the flight along the route, the remaining
    // 0.7 the wobble. So 0.25 / 1.7 stands at 0.25 of the route and 1 / 1.7 has just landed. In
    // the wobble the amplitude at u = 1/6 is 1 - 0.9 / 6 = 0.85, and twice that is the angle. At
    // the end offset and angle are both back at 0.
    struct Case {
        float progress, x, y, angle;
    } cases[] = {{0.25f / 1.7f, box.pathX.getGlobalFrame(0.25f), box.pathY.getGlobalFrame(0.25f), 0.0f},
                 {1.0f / 1.7f, 0.0f, 0.0f, 0.0f},
                 // u = 1/6: the top of the first swing, amplitude Lerp(1, 0.1, 1/6).
                 {(1.0f + 0.7f / 6.0f) / 1.7f, 0.0f, 0.0f, 2.0f * 0.85f},
                 {1.0f, 0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        box.highlightProgress = c.progress;
        EXPECT_NEAR(box.FlightOffset().x, c.x, 1e-3f) << c.progress;
        EXPECT_NEAR(box.FlightOffset().y, c.y, 1e-3f) << c.progress;
        EXPECT_NEAR(box.FlightAngle(), c.angle, 1e-3f) << c.progress;
    }
    box.highlightProgress = 0.0f;
    // 1.9 · 0.5 = 0.95 is still short of the end; another 0.2 seconds make 1.05.
    box.Update(1.9f);
    EXPECT_EQ(box.highlightMode, 1); // its own speed: two seconds
    box.Update(0.2f);
    EXPECT_EQ(box.highlightMode, 0);
    // Setting the progress back to 0 by hand did not play the sound again.
    EXPECT_EQ(sounds.Times("BuyMailBox"), 1);
    EXPECT_NE(Saved(box).find("type=\"MailBox\""), std::string::npos);
}

// ---- beds ---------------------------------------------------------------------------------

class Beds : public GardenControls
{
protected:
    // A Garden reads this file when it is built. The base fixture has already made the folder by
    // the time this runs.
    Beds() { filestest::WriteFile("Purchases.xml", "<R><Objects/><Purchases/></R>"); }
    // Has to be in place before a bed loads its children, because they are made by the creator
    // registered for their type.
    ranchtest::ScopedCreators creators{{"RanchPlant"}, &CreatePlant};
};

TEST_F(Beds, BedRelaysPlantCommandsAndHighlights)
{
    // A bed looks for its settings among the walls. The entry keeps the missing-entry message out
    // of the log, which the end of the test relies on.
    Controls("<Walls><Wall name='Bed0Eur' FromLeft='true'/></Walls>");
    Garden garden("Garden");
    Element e("<Object type='RanchBed' x='10' y='20' yBound='0' texID='Box' buyPause='3'><Children>"
              "<Child name='Carrot1' type='RanchPlant' x='1' y='2' yBound='0'/>"
              "<Child name='Carrot2' type='RanchPlant' x='3' y='4' yBound='0'/></Children></Object>");
    RanchBed bed(e.node(), "Bed0Eur");
    ASSERT_EQ(bed.plants.size(), 2u);
    // The bed translates instead of passing on: SetPlantsState reaches the plants as SetState and
    // StartQuest2 as SetRostok. Open means nothing to it and must not arrive.
    bed.AcceptMessage(Message("SetPlantsState"));
    bed.AcceptMessage(Message("StartQuest2"));
    bed.AcceptMessage(Message("Open"));
    for (GardenObject* plant : bed.plants)
        EXPECT_EQ(static_cast<Plant*>(plant)->got, (std::vector<std::string>{"SetState", "SetRostok"}));

    bed.SetHighlight(1, 0.7f);
    // Unlike a wall, the bed ignores the pause it is given and keeps its own 3 seconds, but hands
    // the 0.7 on to its plants unchanged.
    EXPECT_FLOAT_EQ(bed.highlightPause, 3.0f);
    EXPECT_FLOAT_EQ(bed.buyPause, 3.0f);
    for (GardenObject* plant : bed.plants)
        EXPECT_EQ(static_cast<Plant*>(plant)->highlights, (std::vector<std::pair<int, float>>{{1, 0.7f}}));

    std::vector<GardenObject*> list{&bed};
    // Appends the plants in their order and leaves what is already in the list; the bed does not
    // add itself.
    bed.CollectChildren(list);
    EXPECT_EQ(list, (std::vector<GardenObject*>{&bed, bed.plants[0], bed.plants[1]}));

    // Saved with its plants, it loads them again.
    const std::string saved = Saved(bed);
    EXPECT_NE(saved.find("type=\"RanchBed\""), std::string::npos) << saved;
    Element again(saved);
    // The plants come back from the saved Children alone, with names and positions.
    RanchBed reloaded(again.node(), "Bed0Eur");
    ASSERT_EQ(reloaded.plants.size(), 2u);
    EXPECT_EQ(reloaded.plants[1]->name, "Carrot2");
    EXPECT_FLOAT_EQ(reloaded.plants[1]->x, 3.0f);

    // Without plants the messages go nowhere.
    Element bare("<Object type='RanchBed' x='10' y='20' yBound='0' texID='Box'/>");
    RanchBed empty(bare.node(), "Bed0Eur");
    empty.AcceptMessage(Message("StartQuest2"));
    EXPECT_TRUE(empty.plants.empty());
    EXPECT_EQ(Reports(), 0) << log.Text();
}

// ---- roads and the gutter -----------------------------------------------------------------

TEST_F(GardenControls, DynamicRoadSavesItsRotationAndJinglesOnce)
{
    Controls("<Walls><Wall name='Road1' FromLeft='true'/><Wall name='Road2' FromLeft='true'/></Walls>");
    Element plain("<Object type='RanchDunamicRoad' x='10' y='20' yBound='0' texID='Nothing'/>");
    RanchDunamicRoad road(plain.node(), "Road1");
    // A road loaded without a rotate element still writes one, filled with the defaults.
    EXPECT_NE(Saved(road).find("<rotate x=\"0\" y=\"0\" angle=\"0\" orient=\"toBottom\""), std::string::npos)
        << Saved(road);
    EXPECT_NE(Saved(road).find("type=\"RanchDunamicRoad\""), std::string::npos);

    Element turned("<Object type='RanchDunamicRoad' x='10' y='20' yBound='0' texID='Nothing'>"
                   "<rotate x='12.5' y='4' angle='30' orient='toLeft'/></Object>");
    RanchDunamicRoad other(turned.node(), "Road2");
    EXPECT_NE(Saved(other).find("<rotate x=\"12.5\" y=\"4\" angle=\"30\" orient=\"toLeft\""), std::string::npos);

    const std::size_t before = Jingles();
    // The same road is bought twice and drawn after each update, as in play. The jingle belongs to
    // the road, not to the purchase, so the second round adds none.
    for (int purchase = 0; purchase < 2; ++purchase) {
        road.SetHighlight(1, 0.0f);
        for (int i = 0; i < 5; ++i) {
            road.Update(0.1f);
            road.Draw();
        }
    }
    EXPECT_EQ(Jingles(), before + 1);
    EXPECT_EQ(Reports(), 0) << log.Text();
}

TEST_F(GardenControls, RoadRunsItsEffectAndGutterSplashesOnlyOnWater)
{
    Element roadElement("<Object type='RanchRoad' x='0' y='0' yBound='0' texID='Box' effName='Sparks'>"
                        "<effPos x='30' y='40'/></Object>");
    RanchRoad road(roadElement.node(), "Road");
    ASSERT_NE(road.effect, nullptr);
    EXPECT_FLOAT_EQ(road.effect->x, 30.0f);
    EXPECT_NE(Saved(road).find("<effPos x=\"30\" y=\"40\""), std::string::npos);

    Element gutterElement("<Object type='RanchGutter' x='100' y='100' yBound='0' texID='Half'/>");
    RanchGutter gutter(gutterElement.node(), "Gutter");
    // The gutter stands at (100, 100) with the picture Half, so columns 100 to 107 are clear and
    // 108 to 115 are water. x = 103 is inside but clear, 99 and 116 miss the picture, and y = 115
    // is its last row.
    struct Case {
        int x, y;
        bool splash;
    } cases[] = {{103, 105, false}, {110, 105, true}, {99, 105, false}, {116, 105, false}, {110, 115, true}};
    for (const Case& c : cases) {
        sounds.played.clear();
        const std::size_t before = gutter.splashEffects.Size();
        gutter.MouseMove(IPoint(c.x, c.y));
        // A click is never taken as handled, not even when it splashes.
        EXPECT_FALSE(gutter.MouseDown(IPoint(c.x, c.y)));
        // Splashes of earlier clicks may still be in the container, so only the growth counts.
        EXPECT_EQ(gutter.splashEffects.Size(), before + (c.splash ? 1 : 0)) << c.x;
        // The vector holds the name once or not at all, depending on the case.
        EXPECT_EQ(sounds.played, std::vector<std::string>(c.splash ? 1 : 0, "ClickOnWater")) << c.x;
    }
}

// ---- the spring ---------------------------------------------------------------------------

const char* const kSpringChildren =
    "<Child type='Standart' x='1' y='2' pause='0.5' life_time='1' name='Drop' texID='#Box'>"
    "<xy><key x='0' y='0'/><key x='10' y='20'/></xy><size><key value='0.5'/><key value='2'/></size>"
    "<alpha><key value='0'/><key value='1'/></alpha></Child>"
    "<Child type='standart' x='1' y='2' pause='0' life_time='1' name='Lower'/>"
    "<Child type='EFFECT' x='1' y='2' pause='0' life_time='1' name='Upper'/>"
    "<Child type='Bubble' x='1' y='2' pause='0' life_time='1' name='Other'/>"
    "<Child type='Effect' x='5' y='6' pause='0.2' life_time='2' name='Sparks'/>"
    "<Child type='Addition' x='0' y='0' pause='0' life_time='1' name='Flash' value='0.8' texID='#Box'/>"
    "<Child type='Addition' x='0' y='0' pause='0' life_time='1' name='NoValue'/>"
    "<Child type='Standart' x='0' y='0' life_time='1' name='NoPause'/>"
    "<Child type='Standart' x='3' y='4' pause='0' life_time='0' name='Instant'><xy><key x='0' y='0'/>"
    "<key x='8' y='9'/></xy></Child>";

// Follows one purchase through its time: which children survive loading, what each shows at given
// moments, how the show ends, and whether a saved spring loads the same children again.
TEST_F(GardenControls, SpringKeepsChildrenOfTheThreeTypesAndPlaysTheShow)
{
    Element e(std::string("<Object type='RanchSpring' x='500' y='400' yBound='0' texID='Box' buyTimeScale='0.25' center_x='20' "
                          "center_y='30' onStartSample='BuildSpring'><ChildrenBuying>") +
              kSpringChildren + "</ChildrenBuying></Object>");
    RanchSpring spring(e.node(), "Spring");
    // Four of nine children stay. Type names are case-sensitive, so standart and EFFECT are
    // dropped like the unknown Bubble, all three without a report. NoValue and NoPause lack a
    // required attribute and are dropped with one.
    ASSERT_EQ(spring.buyingChildren.size(), 4u);
    EXPECT_EQ(spring.buyingChildren[0]->type, "Standart");
    EXPECT_EQ(spring.buyingChildren[1]->type, "Effect");
    EXPECT_NE(dynamic_cast<SpringEffect*>(spring.buyingChildren[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<SpringAddition*>(spring.buyingChildren[2].get()), nullptr);
    EXPECT_EQ(Reports(), 2) << log.Text(); // the Addition without value, the child without pause
    EXPECT_EQ(spring.highlightMode, 0);
    EXPECT_FLOAT_EQ(spring.fade, -1.0f);

    const std::size_t before = Jingles();
    // The message alone starts the purchase: it begins the highlight, sets the fade from -1 to 1
    // and plays the start sample.
    spring.AcceptMessage(Message("BuySpring"));
    EXPECT_EQ(Jingles(), before + 1);
    EXPECT_EQ(spring.highlightMode, 1);
    EXPECT_FLOAT_EQ(spring.fade, 1.0f);
    BuyingSpringObject& drop = *spring.buyingChildren[0];
    BuyingSpringObject& instant = *spring.buyingChildren[3];
    SpringEffect& sparks = static_cast<SpringEffect&>(*spring.buyingChildren[1]);
    // At 0.25 seconds Drop is still inside its pause of 0.5, while Sparks has passed its 0.2 and
    // started.
    spring.Update(0.25f);
    EXPECT_FLOAT_EQ(drop.alpha, 0.0f); // still waiting
    EXPECT_TRUE(sparks.started);
    EXPECT_EQ(sparks.effects.Size(), 1u);
    // A life time of 0 stands at its end at once.
    EXPECT_FLOAT_EQ(instant.current.x, 11.0f);
    // The child's own place plus the last key of its path: 4 + 9 = 13, and 3 + 8 = 11 for x.
    EXPECT_FLOAT_EQ(instant.current.y, 13.0f);
    // One second has passed: (1.0 - 0.5) / 1 = 0.5 of Drop's life, so its size is halfway between
    // 0.5 and 2, which is 1.25.
    spring.Update(0.75f); // p = 0.5
    EXPECT_NEAR(drop.current.x, 1.0f + drop.path->getGlobalFrame(0.5f).x, 1e-4f);
    EXPECT_NEAR(drop.size, 1.25f, 1e-4f);
    // The total of 1.6 seconds is beyond Drop's end at 0.5 + 1 = 1.5.
    spring.Update(0.6f); // beyond its life: the last state stays
    const FPoint last = drop.current;
    const float lastAlpha = drop.alpha;
    spring.Update(0.3f);
    EXPECT_FLOAT_EQ(drop.current.x, last.x);
    EXPECT_FLOAT_EQ(drop.alpha, lastAlpha);
    // A life time of 0 must not end up as a divisor, which would turn the position into a nan.
    EXPECT_FALSE(std::isnan(instant.current.x));
    // The children are done, but the spring's own time is not: 1.9 · 0.25 = 0.475. The next 3
    // seconds take it to 1.225 and end the highlight.
    EXPECT_EQ(spring.highlightMode, 1);
    spring.Update(3.0f);
    EXPECT_EQ(spring.highlightMode, 0);
    spring.Update(0.5f);
    EXPECT_LT(spring.fade, 1.0f);

    const std::string saved = Saved(spring);
    Element again(saved);
    RanchSpring reloaded(again.node(), "Spring");
    // Children dropped on loading are not written either, so the reloaded spring has the same
    // four, in the same order.
    ASSERT_EQ(reloaded.buyingChildren.size(), 4u) << saved;
    EXPECT_EQ(reloaded.buyingChildren[0]->sizeCurve->keyCount(), 2u);
    EXPECT_FLOAT_EQ(static_cast<SpringAddition&>(*reloaded.buyingChildren[2]).value, 0.8f);
    EXPECT_EQ(reloaded.onStartSample, "BuildSpring");
    EXPECT_FLOAT_EQ(reloaded.center.y, 30.0f);
}

TEST_F(GardenControls, SpringWithoutItsListIsReported)
{
    Element e("<Object type='RanchSpring' x='500' y='400' yBound='0' texID='Box'/>");
    RanchSpring spring(e.node(), "Spring");
    EXPECT_TRUE(spring.buyingChildren.empty());
    EXPECT_EQ(Reports(), 2); // no centre, no ChildrenBuying
    // A spring without children must get through a whole purchase all the same.
    spring.SetHighlight(1, 0.0f);
    spring.Update(5.0f);
}

class Water : public GardenControls
{
protected:
    Water() { filestest::WriteFile("Purchases.xml", "<R><Objects/><Purchases/></R>"); }
    // Builds a water at (600, 340) with its fountain at (650, 380) and a fountain pause of 2
    // seconds; only depth offset and picture differ between the tests.
    static std::string WaterElement(int yBound, const char* texID)
    {
        return "<Object type='RanchSpringWater' x='600' y='340' yBound='" + std::to_string(yBound) + "' texID='" +
               texID + "' effName='Fountain' effPause='2'><effPos x='650' y='380'/>"
               "<EffOnClickForSpring name='Fish'/></Object>";
    }
};

TEST_F(Water, RainSplashesOnlyOnALowWaterWithAnOpaquePixel)
{
    // The water is given no garden; it takes the rain from the one that exists, so the garden has
    // to be set up before the updates.
    Garden garden("Garden");
    garden.raining = true;
    garden.rainCurrentStrength = 1.0f;
    // Three conditions have to hold together: a yBound above 100 (100 fails, 101 passes), an
    // opaque pixel somewhere in the picture, and enough rain (0.15 is too weak, 0.5 will do). Each
    // failing row breaks just one of them.
    struct Case {
        int yBound;
        const char* texID;
        float strength;
        bool splashes;
    } cases[] = {{100, "Box", 1.0f, false}, {101, "Box", 1.0f, true}, {300, "Clear", 1.0f, false},
                 {300, "Box", 0.15f, false}, {300, "Half", 0.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.yBound) + c.texID);
        garden.rainCurrentStrength = c.strength;
        Element e(WaterElement(c.yBound, c.texID));
        RanchSpringWater water(e.node(), "Water");
        // Six seconds of updates give the random splashes time to appear. The fountain takes one
        // place in the container, so only a size above 1 proves a splash.
        for (int i = 0; i < 60; ++i)
            water.Update(0.1f);
        // The fountain of a loaded water runs at once.
        EXPECT_EQ(water.waterEffects.Size() > 1, c.splashes) << water.waterEffects.Size();
        EXPECT_TRUE(water.fishEffects.IsEmpty());
    }
}

TEST_F(Water, FishJumpOnlyAfterABuyButClicksAlwaysSpawnThem)
{
    Element e(WaterElement(0, "Half"));
    RanchSpringWater water(e.node(), "Water");
    // A full minute without a purchase, far longer than the four seconds in which the first fish
    // comes after one.
    for (int i = 0; i < 600; ++i)
        water.Update(0.1f);
    EXPECT_TRUE(water.fishEffects.IsEmpty());
    EXPECT_EQ(sounds.Times("FishInSpring"), 0);

    // A click on the clear half does nothing; on the water a fish jumps.
    water.MouseMove(IPoint(603, 345));
    EXPECT_FALSE(water.MouseDown(IPoint(603, 345)));
    EXPECT_TRUE(water.fishEffects.IsEmpty());
    // x = 612 is column 12 of the picture, in its opaque half; 603 was column 3, in the clear one.
    water.MouseMove(IPoint(612, 345));
    EXPECT_TRUE(water.IsUnderMouse());
    water.MouseDown(IPoint(612, 345));
    EXPECT_EQ(water.fishEffects.Size(), 1u);
    EXPECT_EQ(sounds.Times("FishInSpring"), 1);

    // Bought: the fountain stops and starts again after its pause; the
    // first fish jumps four seconds on, inside the pond.
    water.SetHighlight(1, 0.0f);
    // Buying stops the fountain and the clicked fish, and the observer's update clears them out of
    // their containers.
    Core::effectObserver().Update(0.01f);
    EXPECT_EQ(water.waterEffects.Size(), 0u);
    EXPECT_TRUE(water.fishEffects.IsEmpty());
    // 1.9 seconds are still within the fountain's pause of 2; the two updates that follow bring
    // the total to 2.2.
    water.Update(1.9f);
    EXPECT_EQ(water.waterEffects.Size(), 0u);
    water.Update(0.2f);
    water.Update(0.1f);
    EXPECT_EQ(water.waterEffects.Size(), 1u);
    // Now at 3.7 seconds, just before the first fish; the 0.4 after it makes 4.1.
    water.Update(1.5f);
    EXPECT_TRUE(water.fishEffects.IsEmpty());
    water.Update(0.4f);
    ASSERT_EQ(water.fishEffects.Size(), 1u);
    // After a jump the next one is set at random, at least 20 and less than 30 seconds away.
    EXPECT_TRUE(water.fishTimer >= 20.0f && water.fishTimer < 30.0f) << water.fishTimer;
    const std::string saved = Saved(water);
    EXPECT_NE(saved.find("effPause=\"2\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<EffOnClickForSpring name=\"Fish\""), std::string::npos) << saved;
}

TEST_F(GardenControls, StandardPieceIsUnderTheMouseOnlyThroughItsChildren)
{
    // This fixture does not write the file by itself, unlike those for beds and water, and the
    // garden below reads it.
    filestest::WriteFile("Purchases.xml", "<R><Objects/><Purchases/></R>");
    Garden garden("Garden");
    Element e("<Object type='RanchSpringStandart' x='0' y='0' yBound='0' texID='Box' activeObject='true'>"
              "<Children><Child name='Water' type='RanchSpringWater' x='0' y='0' yBound='0' texID='Half' "
              "effName='Fountain' effPause='0' activeObject='true'><effPos x='1' y='1'/></Child></Children>"
              "</Object>");
    RanchSpringStandart piece(e.node(), "Piece");
    ASSERT_EQ(piece.children.size(), 1u);
    piece.MouseMove(IPoint(3, 3)); // over the piece, but the water is clear there
    EXPECT_FALSE(piece.IsUnderMouse());
    EXPECT_FALSE(piece.IsMouseOver());
    // Column 12 is water. The piece's own picture is opaque at both points, so the different
    // answers can only come from the child.
    piece.MouseMove(IPoint(12, 3));
    EXPECT_TRUE(piece.IsUnderMouse());
    EXPECT_TRUE(piece.IsMouseOver());
}

} // namespace
