// The trophy room's pieces: the script call for trophy names, the
// developer's trophy list, the appear layers, the trophies' flights, hover
// and draw order, and the room's visit (trophies appear one after another).
#include "base/GameSounds.h"
#include "base/LuaCalls.h"
#include "trophies/TrophyLayer.h"
#include "trophies/TrophyList.h"
#include "trophies/TrophyRoom.h"
#include "trophies/TrophyRoomBackItems.h"
#include "trophies/TrophyRoomBubble.h"
#include "trophies/TrophyRoomFermer.h"
#include "trophies/TrophyRoomPanel.h"

#include "../core/FilesTestUtil.h"
#include "ControlsTestSupport.h"
#include "GameTestSupport.h"

#include "base/GameGlobals.h"
#include "controls/HandButton.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "customers/SkeletalAnimation.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ControllerManager.h"
#include "gui/EffectLibrary.h"
#include "gui/ParticleEffect.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace controlstest;

// The GUI layer (a helper below is named Layer too).
using GuiLayer = ::Layer;

namespace {

// Puts itself in place as the game's sound receiver for as long as it lives and takes itself out
// again in the destructor. Nothing is played: the names are kept in call order, so a test can
// compare the whole list or just its last entry.
class SampleLog : public GameSounds {
public:
    SampleLog() { SetGameSounds(this); }
    ~SampleLog() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        samples.push_back(name);
        return -1;
    }
    std::vector<std::string> samples;
};

// A texture with sizes but no picture data. Image size and texture size are equal. The 40 by 40
// used by the fixture puts the edges of a trophy's hit box 20 from its centre.
std::unique_ptr<Render::Texture> Sized(int width, int height)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = width;
    t->imageHeight = t->textureHeight = height;
    return t;
}

// A profile of the test's own in the program's GameInfo, a script state
// with the trophy names, pictures by name and recorded sounds.
class TrophyTest : public ::testing::Test {
protected:
    // The old folder is saved in the initialiser list, before the body points userFolder at the
    // scratch folder. AddNewPlayer comes after that switch, so the test profile is made while the
    // scratch folder is in force.
    TrophyTest() : previousFolder(userFolder)
    {
        userFolder = folder.path.string() + "/";
        previousPlayer = gameInfo.getName();
        gameInfo.AddNewPlayer("TrophyTester");
        L = Core::OpenLuaState();
        // Ids 0 to 2 have names here; a higher id answers 'T' and its number, so id 20 is "T20".
        // The ids table has no such fallback: an unknown name gives nil. Several tests replace
        // GetNameTrophyById with a version that fails.
        RunLuaString("names = {[0] = 'Cup', [1] = 'Plate', [2] = 'Magic'}\n"
                     "ids = {Cup = 0, Plate = 1, Magic = 2}\n"
                     "function GetNameTrophyById(i) return names[i] or ('T' .. i) end\n"
                     "function GetTrophyIdByName(n) return ids[n] end\n");
        // These three names are the ones the XML helpers below refer to: "big" and "small" in the
        // trophy options, "pic" in layers, bones, buttons and background items.
        shelf.Add("big", Sized(40, 40));
        shelf.Add("small", Sized(40, 40));
        shelf.Add("pic", Sized(40, 40));
        // The controller manager is shared by the whole program. It is emptied here so that a
        // later count, such as the single jingle after StartAppear, holds nothing left over from
        // another test.
        Core::controllerManager().Clear();
    }
    // Undoes the constructor. The former player becomes active before the test profile is deleted,
    // and userFolder is put back last, so the deletion still works in the scratch folder. Members
    // of derived fixtures, such as the room, are destroyed before this body closes the script
    // state.
    ~TrophyTest() override
    {
        Core::controllerManager().Clear();
        Core::CloseLuaState();
        gameInfo.setActivePlayer(previousPlayer);
        gameInfo.DeletePlayer("TrophyTester");
        userFolder = previousFolder;
    }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    std::string previousFolder;
    std::string previousPlayer;
    gametest::ErrorBoxCapture boxes;
    lua_State* L = nullptr;
    PictureShelf shelf;
    SampleLog sounds;
};

// ---- the script call and the list -----------------------------------------------------------

TEST_F(TrophyTest, AFailingNameCallIsShownAndRetriedOnce)
{
    // Flaky fails on its first call and answers on its second, which separates a retried call from
    // a plain failure. Broken fails both times. Numbered succeeds but answers a number instead of
    // a text.
    RunLuaString("calls = 0\n"
                 "function Flaky(i) calls = calls + 1; if calls == 1 then error('once') end; return 'n' .. i end\n"
                 "function Broken(i) error('always') end\n"
                 "function Numbered(i) return 7 end\n");
    // The first attempt raises 'once' and gives one box; the second attempt returns 'n' .. 4, so
    // the caller still gets "n4".
    EXPECT_EQ(CallLuaStringFunctionWithInt("Flaky", 4), "n4");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "LUA: Error in function Flaky");
    EXPECT_NE(boxes.boxes[0].text.find("once"), std::string::npos);

    EXPECT_EQ(CallLuaStringFunctionWithInt("Broken", 1), "");
    // One box from Flaky plus two from Broken, one for each of its two attempts, makes three.
    // After the second failure the result is an empty string.
    EXPECT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(CallLuaStringFunctionWithInt("Numbered", 1), "");
    EXPECT_NE(log.Text().find("Numbered did not answer a text"), std::string::npos);
}

// With no stored progress the list falls back to 21 rows, ids 0 to 20, all in state 0. Writing
// them out gives one digit per row, hence 21 zeros, and the list need not be shown at that moment.
TEST_F(TrophyTest, AListWithoutProgressHas21RowsAndWritesZeros)
{
    TrophyList list;
    EXPECT_FALSE(list.IsShown());
    ASSERT_EQ(list.Rows().size(), 21u);
    EXPECT_EQ(list.Rows()[0].name, "Cup");
    EXPECT_EQ(list.Rows()[20].name, "T20");
    for (const auto& row : list.Rows())
        EXPECT_EQ(row.state, 0);
    list.Show();
    list.Hide();
    list.WriteProgress();
    EXPECT_EQ(gameInfo.GetTrophyProgress(), std::string(21, '0'));
}

TEST_F(TrophyTest, HoveredRowsCycleAndTheHoverAreaIsTheOpenBox)
{
    // Three digits make three rows with states 0, 1 and 2; the length of the stored text sets the
    // number of rows.
    gameInfo.setLocalString("TrophyProgress", "012");
    TrophyList list;
    list.HoverRows(IPoint(320, 110));
    EXPECT_FALSE(list.Rows()[0].hovered);  // hidden: nothing
    list.Show();
    // The borders do not count as inside. Row 0 is hit for x from 311 to 339 and y from 101 to
    // 129, so 310, 340, 100 and 130 miss. The next row starts 31 lower: 131 misses, 132 and 160
    // hit, 161 misses.
    const struct {
        IPoint at;
        int row;
    } cases[] = {{{320, 110}, 0}, {{311, 101}, 0}, {{310, 110}, -1}, {{340, 110}, -1}, {{320, 100}, -1},
                 {{320, 130}, -1}, {{320, 131}, -1}, {{320, 132}, 1}, {{339, 160}, 1}, {{320, 161}, -1}};
    for (const auto& c : cases) {
        list.HoverRows(c.at);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(list.Rows()[static_cast<std::size_t>(i)].hovered, i == c.row) << c.at.x << "," << c.at.y;
    }
    // Row 0 is hovered and stepped forward three times, 0 to 1 to 2 and back to 0, then once
    // backward, which wraps from 0 to 2. Rows 1 and 2 keep their 1 and 2, so the written text is
    // "212".
    list.HoverRows(IPoint(320, 110));
    for (int i = 0; i < 3; ++i)
        list.CycleHovered(true);
    EXPECT_EQ(list.Rows()[0].state, 0);
    list.CycleHovered(false);
    EXPECT_EQ(list.Rows()[0].state, 2);
    list.WriteProgress();
    EXPECT_EQ(gameInfo.GetTrophyProgress(), "212");
}

// A digit's position in the progress text is the trophy's id. If the nameless id 1 were dropped
// from the list, the digit of id 2 would move to its place; the row therefore stays with an empty
// name and "121" comes back unchanged.
TEST_F(TrophyTest, ARowWithoutANameKeepsItsPlace)
{
    RunLuaString("function GetNameTrophyById(i) if i == 1 then return nil end return 'x' end");
    gameInfo.setLocalString("TrophyProgress", "121");
    TrophyList list;
    ASSERT_EQ(list.Rows().size(), 3u);
    EXPECT_EQ(list.Rows()[1].name, "");
    list.WriteProgress();
    EXPECT_EQ(gameInfo.GetTrophyProgress(), "121");
}

// ---- appear layers --------------------------------------------------------------------------

TrophyAppearLayer Layer(const std::string& attributes, const std::string& children = "<Pos x='0' y='0'/>")
{
    // Wraps the attributes and children in one Layer element and loads it. The document ends with
    // this function, so the returned layer is used after its XML is gone.
    TiXmlDocument doc;
    doc.Parse(("<Layer " + attributes + ">" + children + "</Layer>").c_str());
    return TrophyLayer::LoadAppear(doc.RootElement());
}

TEST_F(TrophyTest, KilledLayersEndTheirEffectOrHideTheirPicture)
{
    // Without an effect the picture goes when the time passes 1.
    TrophyAppearLayer plain = Layer("texName='pic' pause='0' timeScale='2' stateAppear='NotAlpha' killEffect='true'");
    // Start alone does not begin playback. With a pause of 0 the first Update, even with zero
    // seconds, moves the layer on to Playing, which is why the tests here begin with Update(0.0f).
    plain.Start();
    EXPECT_FALSE(plain.Update(0.0f));
    EXPECT_EQ(plain.state, AppearLayerState::Playing);
    // Layer time is seconds times timeScale: 0.4 s times 2 is 0.8, still below 1. The next 0.2 s
    // brings it to 1.2, and the layer with killEffect goes back to NotStarted, which hides its
    // picture. From then on Update answers true.
    plain.Update(0.4f);
    EXPECT_EQ(plain.state, AppearLayerState::Playing);
    plain.Update(0.2f);
    EXPECT_EQ(plain.state, AppearLayerState::NotStarted);
    EXPECT_TRUE(plain.Update(0.1f));

    // With an effect the effect stops and the picture stays.
    LoadEffectLibrary(std::string(HM_SOURCE_DIR) + "/content/effects/ISpyLevelEffects.xml", "Common");
    // The effect follows the layer's spline from x 10 to x 30. After 0.25 s the layer time is 0.5,
    // so the effect stands halfway, at 20. Another 0.3 s makes 1.1, past the end: the effect is
    // released and the state is Finished rather than NotStarted.
    TrophyAppearLayer withEffect =
        Layer("texName='pic' effName='FoundPredmet' pause='0' timeScale='2' stateAppear='Alpha' killEffect='true'",
              "<PosSpline x='10' y='0'/><PosSpline x='30' y='0'/>");
    withEffect.Start();
    withEffect.Update(0.0f);
    ASSERT_NE(withEffect.effect, nullptr);
    EXPECT_EQ(withEffect.effect->x, 10.0f);
    withEffect.Update(0.25f);
    EXPECT_NEAR(withEffect.effect->x, 20.0f, 1e-3);
    withEffect.Update(0.3f);
    EXPECT_EQ(withEffect.state, AppearLayerState::Finished);
    EXPECT_EQ(withEffect.effect, nullptr);

    // A text layer without a picture stays visible when it ends.
    TrophyAppearLayer text = Layer("pause='0' timeScale='2' stateAppear='Text' killEffect='true'");
    // 0.6 s times 2 is 1.2, so this layer is past its end too. It has killEffect and no effect, as
    // the first one had, yet it ends as Finished because its kind is Text.
    text.Start();
    text.Update(0.0f);
    text.Update(0.6f);
    EXPECT_EQ(text.state, AppearLayerState::Finished);
    // The effect library belongs to the program and not to the fixture, so it is emptied here by
    // hand.
    ClearEffectLibrary();
}

TEST_F(TrophyTest, LayerKindsAndTheirDefaults)
{
    // Each known stateAppear text has its own kind. The last pair is an unknown word, which falls
    // back to Alpha and leaves a line in the log, so a misspelt value still gives a usable layer.
    const struct {
        const char* value;
        AppearKind kind;
    } cases[] = {{"Alpha", AppearKind::Alpha},         {"NotAlpha", AppearKind::NotAlpha},
                 {"FromLeft", AppearKind::FromLeft},   {"FromRight", AppearKind::FromRight},
                 {"FromTop", AppearKind::FromTop},     {"FromBottom", AppearKind::FromBottom},
                 {"Text", AppearKind::Text},           {"Sideways", AppearKind::Alpha}};
    for (const auto& c : cases)
        EXPECT_EQ(Layer(std::string("pause='0' timeScale='1' stateAppear='") + c.value + "'").kind, c.kind)
            << c.value;
    EXPECT_NE(log.Text().find("No such stateAppear for trophy: Sideways"), std::string::npos);
    TrophyAppearLayer fresh;
    EXPECT_EQ(fresh.kind, AppearKind::Alpha);
    EXPECT_EQ(fresh.state, AppearLayerState::NotStarted);
    // A missing timeScale is logged and taken as 1, so the layer time still advances with the
    // seconds.
    const TrophyAppearLayer noScale = Layer("pause='0' stateAppear='Alpha'");
    EXPECT_EQ(noScale.timeScale, 1.0f);
    EXPECT_NE(log.Text().find("without \"timeScale\""), std::string::npos);
}

// ---- trophies -------------------------------------------------------------------------------

std::string TrophyXml(const std::string& name, const std::string& pause, const std::string& layers,
                      const std::string& shiftY = "10")
{
    // The two fly splines mirror each other, (0, 0) to (100, 50) and back, so a trophy that leaves
    // its shelf and returns must end where it began. All trophies built here share that place,
    // which lets the room tests check who gets a click or the hover when several overlap.
    return "<Trophy name='" + name + "' timeScale='1' appear_scale='2' pause='" + pause + "'>" + layers +
           "<TrophyOptions appearSound='jingle' ShiftY='" + shiftY +
           "' textId='T'><Textures BigTextureId='big' SmallTextureId='small'/>"
           "<shaking time='1' timeScale='5' shiftX='1' shiftY='1' shiftAngle='2'/>"
           "<FlySplines timeScale='2'><FlyToPlace><key x='0' y='0' angle='0' scale='1'/>"
           "<key x='100' y='50' angle='0' scale='1'/></FlyToPlace><FlyFromPlace>"
           "<key x='100' y='50' angle='0' scale='1'/><key x='0' y='0' angle='0' scale='1'/></FlyFromPlace>"
           "</FlySplines><ToolTip x='0' y='0'/></TrophyOptions></Trophy>";
}

const char* const kOneLayer = "<Layer texName='pic' pause='0' timeScale='2' stateAppear='Alpha'><Pos x='0' y='0'/></Layer>";

// Loads into a trophy the caller owns; as in Layer above, the XML document lives only for the
// call.
void Load(TrophyLayer& trophy, const std::string& xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    trophy.LoadTrophy(doc.RootElement());
}

// Updates until the trophy is on its shelf; the seconds it took.
float Land(TrophyLayer& trophy, float dt = 0.05f)
{
    float seconds = 0.0f;
    // The step limit keeps a trophy that never lands from hanging the test: 1000 steps of 0.05 s
    // are 50 s. The loop can therefore end with the trophy still in the air, so a caller that
    // depends on the landing has to check IsOnShelf.
    for (int i = 0; i < 1000 && !trophy.IsOnShelf(); ++i) {
        trophy.Update(dt);
        seconds += dt;
    }
    return seconds;
}

// A trophy can reach its shelf in two ways: set there at once with SetPlaced, or flown there after
// appearing. Both must give one centre, and repeating either must not apply ShiftY a second time.
TEST_F(TrophyTest, PlacedAndLandedTrophiesStandAtOnePlaceShiftedOnce)
{
    TrophyLayer placed, landed;
    Load(placed, TrophyXml("A", "0", kOneLayer));
    Load(landed, TrophyXml("A", "0", kOneLayer));
    EXPECT_EQ(placed.state, TrophyState::NotWon);
    // A freshly loaded trophy has a timer in the range from 0 up to, but not including, 10.
    // Negative values are met during the pause before appearing, as the next test shows.
    EXPECT_GE(placed.appearTimer, 0.0f);
    EXPECT_LT(placed.appearTimer, 10.0f);
    placed.SetPlaced();
    landed.StartAppear();
    Land(landed);
    ASSERT_TRUE(landed.IsOnShelf());
    EXPECT_EQ(placed.PlaceCentre(), IPoint(612, 434));
    EXPECT_EQ(landed.PlaceCentre(), IPoint(612, 434));
    // The picture is 40 wide and high around (612, 434), so it reaches from 592 to 632 and from
    // 414 to 454. The point (593, 415) lies just inside a corner and x 591 just outside the left
    // edge.
    EXPECT_TRUE(placed.HitTest(IPoint(612, 434)));
    EXPECT_TRUE(landed.HitTest(IPoint(593, 415)));
    EXPECT_FALSE(landed.HitTest(IPoint(591, 434)));
    // Placed again and landed again: still the same place.
    placed.SetPlaced();
    // The second trip: a click on the shelf sends the trophy to the panel. Once it is there, a
    // click is accepted even at (0, 0), far from the picture, and sends it back to the shelf.
    landed.Click(IPoint(612, 434));
    EXPECT_EQ(landed.state, TrophyState::FlyingToPanel);
    for (int i = 0; i < 100 && landed.state != TrophyState::OnPanel; ++i)
        landed.Update(0.05f);
    ASSERT_EQ(landed.state, TrophyState::OnPanel);
    EXPECT_TRUE(landed.Click(IPoint(0, 0)));
    Land(landed);
    EXPECT_EQ(placed.PlaceCentre(), IPoint(612, 434));
    EXPECT_EQ(landed.PlaceCentre(), IPoint(612, 434));
    // The spline ends at y 50 and ShiftY is 10, so 50 - 10 = 40 after one shift. Shifting again on
    // the second landing would give 30. The start of the way back has to carry the same shift, or
    // the trophy would jump when it leaves.
    EXPECT_FLOAT_EQ(landed.flyToPlace.y.getGlobalFrame(1.0f), 40.0f);
    EXPECT_FLOAT_EQ(landed.flyFromPlace.y.getGlobalFrame(0.0f), 40.0f);
}

// Two pauses add up here: the trophy's own 2 s, during which its layers stay Waiting, and then the
// 1.5 s of the second layer, counted from the end of the first pause.
TEST_F(TrophyTest, ATrophyPausesWhileItsJinglePlaysAndWaitsForItsLongestLayer)
{
    TrophyLayer trophy;
    const std::string layers = std::string(kOneLayer) +
                               "<Layer pause='1.5' timeScale='2' stateAppear='NotAlpha'><Pos x='0' y='0'/></Layer>";
    Load(trophy, TrophyXml("A", "2", layers));
    trophy.StartAppear();
    EXPECT_EQ(Core::controllerManager().Count(), 1u);  // the jingle
    // 19 steps make 1.9 s, just short of the 2 s pause. Two more make 2.1 s, so the timer has
    // passed 0 whichever way the sum of 0.1 steps is rounded.
    for (int i = 0; i < 19; ++i)
        trophy.Update(0.1f);
    EXPECT_LT(trophy.appearTimer, 0.0f);  // still invisible after 1.9 s
    EXPECT_EQ(trophy.layers[0].state, AppearLayerState::Waiting);
    for (int i = 0; i < 2; ++i)
        trophy.Update(0.1f);
    EXPECT_GE(trophy.appearTimer, 0.0f);
    // The empty layer with the longer pause holds the trophy: 1.5 s + 0.5 s.
    for (int i = 0; i < 18; ++i)
        trophy.Update(0.1f);
    EXPECT_EQ(trophy.state, TrophyState::Appearing);
    for (int i = 0; i < 4; ++i)
        trophy.Update(0.1f);
    EXPECT_EQ(trophy.state, TrophyState::FlyingToPlace);
}

// The sound belongs to the moment the mouse enters. Three Hover calls inside give one sample;
// leaving re-arms it, so the next entry gives the second. A click has a sample of its own.
TEST_F(TrophyTest, TheHoverSoundPlaysOncePerEntry)
{
    TrophyLayer trophy;
    Load(trophy, TrophyXml("A", "0", kOneLayer));
    trophy.SetPlaced();
    const IPoint in(612, 434), out(100, 100);
    trophy.Hover(out, true, true);
    trophy.Hover(in, true, true);
    trophy.Hover(in, true, true);
    trophy.Hover(in, true, true);
    EXPECT_EQ(sounds.samples, std::vector<std::string>{"trophy_under_mouse"});
    trophy.Hover(out, true, true);
    trophy.Hover(in, true, true);
    EXPECT_EQ(sounds.samples.size(), 2u);
    EXPECT_TRUE(trophy.Click(in));
    EXPECT_EQ(sounds.samples.back(), "click_on_trophy");
}

TEST_F(TrophyTest, ThreeTrophiesStayUnderThePanelNearTheShelf)
{
    // "special" is the expected answer for Magic, TomatoGold and Fruits1, "other" for the
    // remaining name, Globe. They differ during flights: the three are above the panel at 0.3 of
    // the way to the shelf but no longer at 0.7, and in the other direction the reverse. The
    // switch lies somewhere between these two values.
    const struct {
        TrophyState state;
        float flight;
        bool special, other;
    } cases[] = {{TrophyState::FlyingToPlace, 0.3f, true, true},  {TrophyState::FlyingToPlace, 0.7f, false, true},
                 {TrophyState::FlyingToPanel, 0.3f, false, true},  {TrophyState::FlyingToPanel, 0.7f, true, true},
                 {TrophyState::OnPanel, 1.0f, true, true},         {TrophyState::Appearing, 0.0f, true, true},
                 {TrophyState::OnShelf, 1.0f, false, false},       {TrophyState::NotWon, 0.0f, false, false}};
    for (const char* name : {"Magic", "TomatoGold", "Fruits1", "Globe"}) {
        // No XML is loaded: name, state and flightTime are set by hand, and these alone must be
        // enough for the answer.
        TrophyLayer trophy;
        trophy.name = name;
        for (const auto& c : cases) {
            trophy.state = c.state;
            trophy.flightTime = c.flight;
            EXPECT_EQ(trophy.IsDrawnAbovePanel(), std::string(name) == "Globe" ? c.other : c.special)
                << name << " " << static_cast<int>(c.state) << " " << c.flight;
        }
    }
}

// ---- the room -------------------------------------------------------------------------------

class TrophyRoomTest : public TrophyTest {
protected:
    TrophyRoomTest()
    {
        // The file order is Plate, Cup, Magic, while the script's id order is Cup, Plate, Magic.
        // The difference lets the tests tell the two orders apart. The room member already exists
        // when this file is written; it reads the file later, when a test calls LoadSettings.
        filestest::WriteFile("Room.xml", "<TrophyRoom><Trophyes>" + TrophyXml("Plate", "0", kOneLayer) +
                                             TrophyXml("Cup", "0", kOneLayer) + TrophyXml("Magic", "0", kOneLayer) +
                                             "</Trophyes></TrophyRoom>");
    }
    TrophyRoom room{"TrophyRoom"};
};

// Progress digits stand at the trophy's id: 0 is not won, 1 is won but not yet shown, 2 is already
// shown. With "121" Plate is placed at once, and Cup and Magic are queued in id order, one
// appearing after the other has landed.
TEST_F(TrophyRoomTest, NewTrophiesAppearOneAfterAnother)
{
    gameInfo.setLocalString("TrophyProgress", "121");
    room.LoadSettings("Room.xml");
    EXPECT_EQ(room.Order(), (std::vector<std::string>{"Plate", "Cup", "Magic"}));
    room.AcceptMessage(Message("Start Trophy Room"));
    // Every new trophy is marked shown at once.
    EXPECT_EQ(gameInfo.GetTrophyProgress(), "222");
    EXPECT_EQ(gameInfo.getLocalString("CurShownTrophy", ""), "Cup");
    // The modes met in this test are 1 while new trophies appear, 2 while a trophy is with the
    // panel and 0 when neither is going on.
    EXPECT_EQ(room.Mode(), 1);
    EXPECT_EQ(room.Find("Cup")->state, TrophyState::Appearing);
    EXPECT_TRUE(room.Find("Plate")->IsOnShelf());
    EXPECT_EQ(room.Find("Magic")->state, TrophyState::NotWon);
    int frames = 0;
    // Magic must stay NotWon during the whole of Cup's appearance. The check is skipped for the
    // frame in which Cup lands, and the extra Update after the loop gives the room its chance to
    // start Magic. The limit of 1000 frames is about 16.7 s.
    while (!room.Find("Cup")->IsOnShelf() && frames < 1000) {
        room.Update(1.0f / 60.0f);
        ++frames;
        if (!room.Find("Cup")->IsOnShelf())
            EXPECT_EQ(room.Find("Magic")->state, TrophyState::NotWon);
    }
    room.Update(1.0f / 60.0f);
    EXPECT_EQ(room.CurrentTrophy(), "Magic");
    EXPECT_EQ(room.Find("Magic")->state, TrophyState::Appearing);
    for (int i = 0; i < 1000 && !room.Find("Magic")->IsOnShelf(); ++i)
        room.Update(1.0f / 60.0f);
    room.Update(1.0f / 60.0f);
    EXPECT_EQ(room.Mode(), 0);

    // A click on a trophy on its shelf sends it onto the panel, "FlyDown"
    // back; clicks elsewhere meanwhile do nothing.
    EXPECT_TRUE(room.MouseDown(IPoint(612, 434)));
    EXPECT_EQ(room.Mode(), 2);
    EXPECT_EQ(room.panel.state, TrophyRoomPanel::Appearing);
    // The panel is told to appear at once but waits for 1 s, while the trophy is on its way. The
    // 120 frames that follow are 2 s, enough for the trophy to reach OnPanel.
    EXPECT_FLOAT_EQ(room.panel.delay, 1.0f);
    for (int i = 0; i < 120; ++i)
        room.Update(1.0f / 60.0f);
    // All three stand at one place: the first name takes the click.
    EXPECT_EQ(room.Find("Cup")->state, TrophyState::OnPanel);
    EXPECT_TRUE(room.Find("Plate")->IsOnShelf());
    // TrophyLayer::Click accepts a point anywhere while the trophy is on the panel, as tested
    // above. The room does not pass this click on: the trophy leaves when the "FlyDown" message
    // comes.
    EXPECT_FALSE(room.MouseDown(IPoint(10, 10)));
    EXPECT_EQ(room.Find("Cup")->state, TrophyState::OnPanel);
    room.AcceptMessage(Message("POP"));
    room.AcceptMessage(Message("FlyDown"));
    for (int i = 0; i < 120; ++i)
        room.Update(1.0f / 60.0f);
    EXPECT_TRUE(room.Find("Cup")->IsOnShelf());
    EXPECT_EQ(room.Mode(), 0);
}

// Id 1 is won and new, but its name call fails. It is not queued, and its digit stays 1 instead of
// turning into 2, so the trophy still counts as new.
TEST_F(TrophyRoomTest, WithoutNewTrophiesNothingAppearsAndUnnamedPlacesAreSkipped)
{
    RunLuaString("function GetNameTrophyById(i) if i == 1 then error('no name') end return names[i] end");
    gameInfo.setLocalString("TrophyProgress", "21");
    room.LoadSettings("Room.xml");
    room.ShowNewTrophies();
    EXPECT_EQ(room.Mode(), 0);
    EXPECT_TRUE(room.Find("Cup")->IsOnShelf());
    EXPECT_TRUE(room.Queue().empty());
    EXPECT_EQ(gameInfo.GetTrophyProgress(), "21");
    // The call and the call once more, by the developer's list the settings
    // made and by the visit.
    EXPECT_EQ(boxes.boxes.size(), 4u);
    boxes.boxes.clear();
}

// ---- the farmer -----------------------------------------------------------------------------

// body > head; every animation lasts 100 s so that none ends by itself.
std::string FigureXml()
{
    // The animations turn the body from angle 0 to angle 0, so nothing moves; what the tests look
    // at is which name is playing or queued. The head has three textures because the bubble's
    // mouth movement switches between them.
    std::string clips;
    for (const char* name : {"a1", "a2", "b1", "b2", "c1", "c2", "act", "talk", "f1", "23"})
        clips += std::string("<SkeletalAnimation name='") + name +
                 "' time='100'><OneBoneAnimation nameBone='body'><angle><step time='0' angle='0'/>"
                 "<step time='1' angle='0'/></angle></OneBoneAnimation></SkeletalAnimation>";
    return "<Figure><Skeleton><Bone name='body'><position x='0' y='0'/>"
           "<attributes globalAngle='0' x='0' y='0' textureFirst='b'/>"
           "<TextureChanger><texture name='b' textureId='pic'/></TextureChanger><Childs>"
           "<Bone name='head'><position x='0' y='40'/>"
           "<attributes globalAngle='0' x='0' y='0' textureFirst='open_eye_normal'/><TextureChanger>"
           "<texture name='open_eye_normal' textureId='pic'/><texture name='open_eye_talk' textureId='pic'/>"
           "<texture name='open_eye_talk2' textureId='pic'/></TextureChanger></Bone></Childs></Bone></Skeleton>"
           "<DrawOrder><Bone nameBone='body'/><Bone nameBone='head'/></DrawOrder><SkeletalAnimations>" +
           clips + "</SkeletalAnimations></Figure>";
}

// Global states of the given names; "A" has two normal animations and
// hides the head, the others one of their own letter each.
std::string FermerXml(const std::vector<std::string>& names, int x = 100)
{
    std::string states;
    for (const std::string& name : names) {
        // The letter is the state's name in lower case: 'B' - 'A' + 'a' is 'b', which gives the
        // normal animations b1 and b2. Names other than A, B and C share the letter f.
        const std::string letter = name == "A" || name == "B" || name == "C"
                                       ? std::string(1, static_cast<char>(name[0] - 'A' + 'a'))
                                       : "f";
        // Each state gets two normal animations, while "act" and "talk" are common to all of them.
        // An animation name in the queue therefore shows the outfit only for normal animations.
        // The head is second in the draw order, which is why the tests look at entry 1.
        states += "<GlobalState name='" + name + "'><State name='STATE_NORMAL'><anim name='" + letter +
                  "1'/><anim name='" + letter + "2'/></State><State name='STATE_ACTIVE'><anim name='act'/></State>"
                  "<State name='STATE_TALK'><anim name='talk'/></State><DrawOrder><Bone nameBone='body'/>"
                  "<Bone nameBone='head' draw='" + (name == "A" ? "false" : "true") + "'/></DrawOrder></GlobalState>";
    }
    return "<Fermer><position x='" + std::to_string(x) + "' y='20'/><Animations>" + states + "</Animations></Fermer>";
}

class FermerTest : public TrophyTest {
protected:
    // The skeleton file has to be there before a farmer is loaded, because LoadSkeleton takes the
    // figure from it and only position and outfits from the XML it is given.
    FermerTest() { filestest::WriteFile(kFermerSkeletonFile, FigureXml()); }
    void LoadFermer(TrophyRoomFermer& farmer, const std::vector<std::string>& names)
    {
        TiXmlDocument doc;
        doc.Parse(FermerXml(names).c_str());
        farmer.LoadSkeleton(doc.RootElement());
    }
    // The outfit remembered in the player's profile; an empty text if none is stored.
    std::string Stored() { return gameInfo.getLocalString("LastTrophyRoomFermerState", ""); }
};

// Loading and SetNewState draw by different rules. Loading with A stored may take B or C.
// SetNewState also leaves out C as the last of the file. The 40 seeds must bring up both B and C
// on loading, while the new state is fixed whatever the seed.
TEST_F(FermerTest, ALoadTakesAnOutfitOtherThanTheStoredOneAndANewStateNeverTheLast)
{
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        gameInfo.setLocalString("LastTrophyRoomFermerState", "A");
        TrophyRoomFermer farmer;
        LoadFermer(farmer, {"A", "B", "C"});
        ASSERT_NE(farmer.figure, nullptr);
        EXPECT_NE(farmer.globalState, "A");
        EXPECT_EQ(Stored(), farmer.globalState);
        EXPECT_EQ(farmer.figure->GetAnimationName(), farmer.animations[farmer.globalState]["STATE_NORMAL"][0]);
        EXPECT_TRUE(farmer.figure->GetDrawOrder()[1].draw);
        seen.insert(farmer.globalState);

        // A new state: never the last of the file (C), never the stored one.
        gameInfo.setLocalString("LastTrophyRoomFermerState", "A");
        // With A stored and C left out, B is the one candidate. The next call gives A, which is
        // possible only because the first call stored B. A is also the outfit that hides the head,
        // so the draw order must have changed with it.
        farmer.SetNewState();
        EXPECT_EQ(farmer.globalState, "B");
        farmer.SetNewState();
        EXPECT_EQ(farmer.globalState, "A");
        EXPECT_EQ(farmer.figure->GetAnimationName(), "a1");
        EXPECT_FALSE(farmer.figure->GetDrawOrder()[1].draw);
        EXPECT_EQ(farmer.localState, "STATE_NORMAL");
    }
    EXPECT_EQ(seen, (std::set<std::string>{"B", "C"}));
    EXPECT_EQ(boxes.boxes.size(), 0u);
}

TEST_F(FermerTest, DrawsWithoutAChoiceChangeNothingAndEmptyListsQueueNothing)
{
    // One outfit that is the stored one: he keeps what he wears.
    gameInfo.setLocalString("LastTrophyRoomFermerState", "A");
    // The one outfit in the file is the stored one, so there is nothing to draw from: the farmer
    // keeps the outfit name he was created with, and the stored text is left alone.
    TrophyRoomFermer farmer;
    LoadFermer(farmer, {"A"});
    EXPECT_EQ(farmer.globalState, "WITH_A_CUP");
    EXPECT_EQ(Stored(), "A");
    // Two outfits, the first stored: a new state has nothing to choose.
    LoadFermer(farmer, {"B", "A"});
    gameInfo.setLocalString("LastTrophyRoomFermerState", "B");
    // The file has B and A. A is left out as the last and B as the stored one, so no candidate
    // remains and the call must return without a change.
    farmer.SetNewState();
    EXPECT_EQ(farmer.globalState, "B");
    // The outfit has no lists at all.
    farmer.globalState = "Nothing";
    EXPECT_EQ(farmer.RandomAnimationIndex(), -1);
    for (int i = 0; i < 50; ++i)
        farmer.Update(0.5f);
    farmer.MouseMove(IPoint(40, 40));
    farmer.AcceptMessage(Message("TalkAbout"));
    EXPECT_TRUE(farmer.queue.empty());
}

TEST_F(FermerTest, WithoutHisFigureHeIsReportedAndIdle)
{
    // The fixture has already written the skeleton file, so it is removed to get a farmer whose
    // figure is null.
    std::filesystem::remove(kFermerSkeletonFile);
    TrophyRoomFermer farmer;
    LoadFermer(farmer, {"A", "B"});
    EXPECT_EQ(farmer.figure, nullptr);
    EXPECT_NE(log.Text().find("File TrophyRoomSkeletalFermer.xml not found!"), std::string::npos);
    for (int i = 0; i < 30; ++i)
        farmer.Update(0.5f);
    EXPECT_TRUE(farmer.queue.empty());
    EXPECT_FALSE(farmer.MouseDown(IPoint(100, 20)));
    // Nothing is compared after these two messages. Both would act on the figure, and the test
    // passes if they get by without one.
    farmer.AcceptMessage(Message("TrophyAppear"));
    farmer.AcceptMessage(Message("Program Change Bone's Texture", "head"));
}

// Each round sets the timer to 0.01 and steps 0.02, so it expires in that very Update and is set
// anew between 3 and 5. The loop checks that both outcomes occur among the 40 seeds and does not
// measure their share.
TEST_F(FermerTest, AnExpiredIdleTimerGivesOneChanceInFourOfAnActiveAnimation)
{
    TrophyRoomFermer farmer;
    LoadFermer(farmer, {"A", "B", "C"});
    farmer.globalState = "B";
    bool quiet = false, active = false;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        farmer.ClearQueue();
        farmer.localState = "STATE_NORMAL";
        farmer.idleTimer = 0.01f;
        SeedRandom(seed);
        farmer.Update(0.02f);
        EXPECT_GE(farmer.idleTimer, 3.0f);
        EXPECT_LT(farmer.idleTimer, 5.0f);
        if (farmer.localState == "STATE_ACTIVE") {
            active = true;
            EXPECT_EQ(farmer.queue, std::deque<std::string>{"act"});
            continue;
        }
        // The quiet outcome queues nothing in the frame of the draw. The following Update refills
        // the empty queue with one or two normal animations of outfit B.
        quiet = true;
        EXPECT_TRUE(farmer.queue.empty());
        farmer.Update(0.02f);
        ASSERT_FALSE(farmer.queue.empty());
        EXPECT_LE(farmer.queue.size(), 2u);
        for (const std::string& name : farmer.queue)
            EXPECT_TRUE(name == "b1" || name == "b2") << name;
    }
    EXPECT_TRUE(quiet);
    EXPECT_TRUE(active);
}

TEST_F(FermerTest, MovesAndMessages)
{
    TrophyRoomFermer farmer;
    LoadFermer(farmer, {"A", "B", "C"});
    // Half the summed distance must exceed 0.5.
    const struct {
        IPoint to;
        bool talks;
    } moves[] = {{{1, 0}, false}, {{1, 1}, true}};
    // The step to (1, 0) gives (1 + 0) / 2 = 0.5, which is not above the limit; (1, 1) gives 1 and
    // makes him talk. lastMouse, state and queue are reset each round so that the distance is
    // measured from (0, 0).
    for (const auto& m : moves) {
        farmer.localState = "STATE_NORMAL";
        farmer.lastMouse = IPoint(0, 0);
        farmer.ClearQueue();
        farmer.MouseMove(m.to);
        EXPECT_EQ(farmer.localState == "STATE_TALK", m.talks) << m.to.x << "," << m.to.y;
        EXPECT_EQ(farmer.queue.size(), m.talks ? 1u : 0u);
    }

    // The appear outfit is a passing one: it changes globalState but not the stored name, so the
    // next draw still avoids the outfit he wore before.
    const std::string stored = Stored();
    farmer.AcceptMessage(Message("SetAppearAnimation"));
    EXPECT_EQ(farmer.globalState, "WITH_A_FINGER");
    EXPECT_EQ(farmer.localState, "STATE_NORMAL");
    EXPECT_EQ(Stored(), stored);

    // The developer's reload takes the file only in developer mode.
    filestest::WriteFile(kTrophyRoomSettingsFile, "<R>" + FermerXml({"A", "B", "C"}, 300) + "</R>");
    // Three tries, of which the last may work: the right key without developer mode, another key
    // with it, then both together. The file places him at x 300 instead of 100, so the position
    // shows whether it was read.
    farmer.AcceptMessage(Message("KeyPress", "114"));
    EXPECT_EQ(farmer.position.x, 100);
    gameInfo.setGlobalBool("DevMode", true);
    farmer.AcceptMessage(Message("KeyPress", "115"));
    EXPECT_EQ(farmer.position.x, 100);
    farmer.AcceptMessage(Message("KeyPress", "114"));
    // Switched off before the checks, since the flag is a global setting that other tests would
    // otherwise see. The stored outfit differs afterwards because a load takes one other than the
    // stored one.
    gameInfo.setGlobalBool("DevMode", false);
    EXPECT_EQ(farmer.position.x, 300);
    EXPECT_NE(Stored(), stored);
}

// ---- the bubble -----------------------------------------------------------------------------

const char* const kBubbleXml =
    "<Bubble x='0' y='0' move_scale='2' time_start='0.5' first_text='3'>"
    "<back_button_text textID='Back'><Arrow x='10' y='10' direction='left' size='1'/></back_button_text>"
    "<spline_size value='0.5'/><spline_size value='1'/>"
    "<phrases><text textID='P1'/><text textID='P2'/><text textID='P3'/></phrases>"
    "<monolog><text textID='M1'><Arrow x='5' y='5' direction='up' size='1'/></text><text textID='M2'/>"
    "<text textID='M3'/></monolog></Bubble>";

// A widget "TrophyRoom" in a layer "TrophyRoom" that counts what it hears.
class HearingRoom : public GUI::Widget {
public:
    HearingRoom() : GUI::Widget("TrophyRoom") {}
    // Keeps the publisher's name and drops the rest of the message; Count then tells how often the
    // bubble has reported "OnHideTrophyBubble".
    void AcceptMessage(const Message& message) override { heard.push_back(message.getPublisher()); }
    int Count(const std::string& name) const { return static_cast<int>(std::count(heard.begin(), heard.end(), name)); }
    std::vector<std::string> heard;
};

class BubbleTest : public FermerTest {
protected:
    BubbleTest()
    {
        // The bubble's report reaches the widget through the GUI manager, so both the layer and
        // the widget must be in place before a bubble message is sent. The destructor removes them
        // through DeleteAllLayers, not with a delete of its own.
        auto* layer = new GuiLayer("TrophyRoom");
        hearing = new HearingRoom();
        layer->AddWidget(hearing);
        Core::guiManager().AddLayer(layer);
        Load(kBubbleXml);
    }
    ~BubbleTest() override { Core::guiManager().DeleteAllLayers(); }
    void Load(const std::string& xml)
    {
        TiXmlDocument doc;
        doc.Parse(xml.c_str());
        // No farmer is given, so these tests run the bubble without a mouth to move. The mouth
        // test loads the bubble again with one.
        bubble.Load(doc.RootElement(), nullptr);
    }
    // Updates until idle; the seconds it took (at most 60).
    float RunIdle(float dt = 0.05f)
    {
        float t = 0.0f;
        // The limit turns a bubble that never hides into a failed check instead of an endless
        // loop. Callers therefore test IsIdle afterwards.
        while (!bubble.IsIdle() && t < 60.0f) {
            bubble.Update(dt);
            t += dt;
        }
        return t;
    }
    TrophyRoomBubble bubble;
    HearingRoom* hearing = nullptr;
};

// "0120" counts as two won trophies, since both 1 and 2 mean won. Of the three phrases the last is
// left out, and so is the one used before, so indices 0 and 1 take turns once the first is drawn.
TEST_F(BubbleTest, NewTrophyPhrasesAfterTwoWinsAreRandomButNeverTheLastNorRepeated)
{
    gameInfo.setLocalString("TrophyProgress", "0120");
    int previous = bubble.phraseIndex;
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        bubble.AcceptMessage(Message("NewTrophy"));
        EXPECT_NE(bubble.phraseIndex, previous);
        EXPECT_LT(bubble.phraseIndex, 2);
        EXPECT_EQ(bubble.current, &bubble.phrases[static_cast<std::size_t>(bubble.phraseIndex)]);
        // time_start is 0.5, and the time starts at its negative: the phrase waits until the time
        // has run up to 0.
        EXPECT_FLOAT_EQ(bubble.time, -0.5f);
        previous = bubble.phraseIndex;
        seen.insert(previous);
    }
    EXPECT_EQ(seen.size(), 2u);

    // The first won trophy: the "first_text" phrase.
    gameInfo.setLocalString("TrophyProgress", "0100");
    bubble.AcceptMessage(Message("NewTrophy"));
    // With one trophy won the phrase is not drawn. first_text counts from 1 in the file, so 3
    // becomes index 2, the very phrase the random draw leaves out.
    EXPECT_EQ(bubble.phraseIndex, 2);
    EXPECT_EQ(bubble.state, 1);
}

// Lists too short for the drawing rules. A draw repeated until it differs from the previous phrase
// would not end here, so the choice has to give way when one phrase or none is left.
TEST_F(BubbleTest, ShortPhraseListsAndABadFirstTextNeverHang)
{
    gameInfo.setLocalString("TrophyProgress", "22");
    Load("<Bubble move_scale='1' first_text='9'><phrases><text textID='P1'/><text textID='P2'/></phrases></Bubble>");
    // With two phrases the last is left out and index 0 alone remains. It is taken three times
    // running, although that repeats the previous phrase.
    for (int i = 0; i < 3; ++i) {
        bubble.AcceptMessage(Message("NewTrophy"));
        EXPECT_EQ(bubble.phraseIndex, 0);
    }
    Load("<Bubble move_scale='1' first_text='9'/>");
    bubble.AcceptMessage(Message("NewTrophy"));
    EXPECT_TRUE(bubble.IsIdle());
    // One win asks for first_text 9, index 8, in a list of one phrase. The bubble stays idle with
    // no current phrase instead of reading past the list.
    gameInfo.setLocalString("TrophyProgress", "20");
    Load("<Bubble move_scale='1' first_text='9'><phrases><text textID='P1'/></phrases></Bubble>");
    bubble.AcceptMessage(Message("NewTrophy"));
    EXPECT_TRUE(bubble.IsIdle());
    EXPECT_EQ(bubble.current, nullptr);
    // An empty monologue ends at once.
    bubble.AcceptMessage(Message("FirstVisit"));
    EXPECT_TRUE(bubble.IsIdle());
    // Exactly one report in the whole test, from the empty monologue. The new-trophy messages that
    // found no phrase reported nothing.
    EXPECT_EQ(hearing->Count("OnHideTrophyBubble"), 1);
}

TEST_F(BubbleTest, AClickWhileWaitingIsNotTakenAndHidingIgnoresHideBubble)
{
    gameInfo.setLocalString("TrophyProgress", "1");
    bubble.AcceptMessage(Message("NewTrophy"));
    EXPECT_FALSE(bubble.MouseDown(IPoint(0, 0)));
    bubble.Update(0.4f);
    EXPECT_FALSE(bubble.MouseDown(IPoint(0, 0)));
    EXPECT_EQ(bubble.state, 1);
    bubble.Update(0.2f);
    EXPECT_TRUE(bubble.MouseDown(IPoint(900, 700)));
    EXPECT_EQ(bubble.state, 2);
    // "HideBubble" during hiding must leave the time alone; setting it again would start the
    // hiding over. At the end no report is heard, because this was a new-trophy phrase and not the
    // monologue.
    const float time = bubble.time;
    bubble.AcceptMessage(Message("HideBubble"));
    EXPECT_EQ(bubble.time, time);
    EXPECT_FALSE(bubble.MouseDown(IPoint(0, 0)));
    RunIdle();
    EXPECT_TRUE(bubble.IsIdle());
    EXPECT_EQ(hearing->Count("OnHideTrophyBubble"), 0);
}

// The monologue reports its end when it has run through all its phrases. Stopped by
// "HideAllBubble" it ends silently, which the unchanged count at the end of the test shows.
TEST_F(BubbleTest, TheMonologueReportsItsEndOnceUnlessHiddenAll)
{
    bubble.AcceptMessage(Message("FirstVisit"));
    EXPECT_EQ(bubble.mode, 1);
    EXPECT_EQ(bubble.current, &bubble.monologue[0]);
    // A click hides only the current phrase; the next follows.
    bubble.Update(0.1f);
    EXPECT_TRUE(bubble.MouseDown(IPoint(0, 0)));
    // Records the index whenever it changes. The three phrases give 0, 1 and 2; the final 3 is one
    // past the last phrase and marks the monologue as finished. The click before the loop did not
    // skip phrase 1.
    std::vector<int> indices;
    float t = 0.0f;
    while (!bubble.IsIdle() && t < 60.0f) {
        bubble.Update(0.05f);
        t += 0.05f;
        if (indices.empty() || indices.back() != bubble.phraseIndex)
            indices.push_back(bubble.phraseIndex);
    }
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(hearing->Count("OnHideTrophyBubble"), 1);
    // The first phrase's arrow ran while it was shown; phrases without one
    // keep their time at 0.
    EXPECT_GT(bubble.monologue[0].arrow.time, 0.0f);
    EXPECT_EQ(bubble.monologue[1].arrow.time, 0.0f);

    bubble.AcceptMessage(Message("FirstVisit"));
    for (int i = 0; i < 3; ++i)
        bubble.Update(0.1f);
    bubble.AcceptMessage(Message("HideAllBubble"));
    EXPECT_EQ(bubble.state, 2);
    RunIdle();
    // The index stays at 0: hiding everything drops the remaining phrases instead of moving on to
    // the next.
    EXPECT_EQ(bubble.phraseIndex, 0);
    EXPECT_EQ(hearing->Count("OnHideTrophyBubble"), 1);
}

// The bubble drives the farmer's head while it speaks. It takes over the head's texture for that
// time and must give it back, showing the normal picture, as soon as it is told to hide.
TEST_F(BubbleTest, TheMouthRunsUpAndDownAndTheBackHintGlints)
{
    TrophyRoomFermer farmer;
    LoadFermer(farmer, {"A", "B"});
    TiXmlDocument doc;
    doc.Parse(kBubbleXml);
    bubble.Load(doc.RootElement(), &farmer);
    bubble.AcceptMessage(Message("ShowTutorialBack"));
    EXPECT_EQ(BlickButtonName, "TrophyRoomBack");
    EXPECT_EQ(bubble.current, &bubble.backPhrase);
    EXPECT_EQ(bubble.phraseIndex, 2);
    // Fixed values replace whatever the bubble had chosen, so the frames can be foretold. The
    // start value -1 matches none of the three frames, and an amplitude of 2.5 gives 2 as the
    // highest frame.
    bubble.mouthPhase = 0.0f;
    bubble.mouthSpeed = 1.0f;
    bubble.mouthAmplitude = 2.5f;
    bubble.mouthFrame = -1;
    std::vector<int> frames;
    std::set<std::string> heads;
    Bone* head = farmer.figure->FindBone("head");
    ASSERT_NE(head, nullptr);
    // 22 steps of 0.05 s are 1.1 s, long enough for one full rise and fall. Only changes of the
    // frame are recorded, so the list does not depend on how many steps a frame lasts.
    for (int i = 0; i < 22; ++i) {
        bubble.Update(0.05f);
        if (frames.empty() || frames.back() != bubble.mouthFrame)
            frames.push_back(bubble.mouthFrame);
        heads.insert(head->GetTextureChanger().GetCurrentName());
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 1, 0}));
    EXPECT_EQ(heads, (std::set<std::string>{"open_eye_normal", "open_eye_talk", "open_eye_talk2"}));
    EXPECT_TRUE(head->IsProgrammable());
    bubble.AcceptMessage(Message("HideAllBubble"));
    // Checked without an Update in between: the button's name, the head and its texture are reset
    // by the message itself, not at the end of the hiding.
    EXPECT_EQ(BlickButtonName, "");
    EXPECT_FALSE(head->IsProgrammable());
    EXPECT_EQ(head->GetTextureChanger().GetCurrentName(), "open_eye_normal");
}

// ---- the panel ------------------------------------------------------------------------------

class PanelTest : public TrophyTest {
protected:
    PanelTest()
    {
        TiXmlDocument doc;
        // The button's position counts from the panel's: 100 + 20 gives (120, 120), the point the
        // click test uses.
        doc.Parse("<TrophyPanel><texture textureId='pic'/><position x='100' y='100'/><text x='10' y='10'/>"
                  "<Ok_button><position x='20' y='20'/><texture normal='pic' active='pic' pressed='pic'/>"
                  "</Ok_button></TrophyPanel>");
        panel.Load(doc.RootElement(), nullptr);
    }
    TrophyRoomPanel panel;
};

// The sound comes with the "PUSH" message and does not wait for the delay. The state is Appearing
// during the delay as well, so progress is what tells waiting from fading.
TEST_F(PanelTest, APushWaitsForItsDelayThenFadesInOverHalfASecond)
{
    EXPECT_FALSE(panel.IsShown());
    panel.AcceptMessage(Message("PUSH"));
    panel.SetDelay(1.0f);
    EXPECT_EQ(sounds.samples, std::vector<std::string>{"push_trophy_panel"});
    // Four steps of 0.25 s use up the delay of 1 s and leave progress at 0. After that each step
    // adds 0.25 / 0.5 = 0.5, so the fifth gives one half and the sixth completes the fade.
    for (int i = 0; i < 4; ++i)
        panel.Update(0.25f);
    EXPECT_EQ(panel.progress, 0.0f);
    EXPECT_EQ(panel.state, TrophyRoomPanel::Appearing);
    panel.Update(0.25f);
    EXPECT_NEAR(panel.progress, 0.5f, 1e-4);
    panel.Update(0.25f);
    EXPECT_EQ(panel.state, TrophyRoomPanel::Shown);
    EXPECT_EQ(panel.progress, 1.0f);
}

TEST_F(PanelTest, TheOkButtonTakesClicksOnlyWhenActivatedAndShown)
{
    panel.AcceptMessage(Message("SHOW"));
    // Set by hand because no mouse move is sent in this test. Even so, the first click is refused:
    // the panel is shown, but "ActivatePanel" has not come yet.
    panel.okButton->hovered = true;
    const IPoint onButton(120, 120);
    EXPECT_FALSE(panel.MouseDown(onButton));
    panel.AcceptMessage(Message("ActivatePanel"));
    EXPECT_TRUE(panel.MouseDown(onButton));
    panel.MouseUp(onButton);
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"TropyPanelOkButton:down", "TropyPanelOkButton:press",
                                                        "TropyPanelOkButton:up"}));
    // A pop starts from full opacity even when hidden, and deactivates.
    panel.HideNow();
    panel.AcceptMessage(Message("POP"));
    EXPECT_EQ(panel.state, TrophyRoomPanel::Disappearing);
    EXPECT_EQ(panel.progress, 1.0f);
    EXPECT_FALSE(panel.buttonActive);
    // Two steps of 0.3 s are 0.6 s, more than the half second of a fade, so the panel has gone
    // from full opacity to hidden.
    panel.Update(0.3f);
    panel.Update(0.3f);
    EXPECT_FALSE(panel.IsShown());

    TrophyDescText a, b;
    a.textId = b.textId = "Same";
    a.position = IPoint(1, 1);
    b.position = IPoint(2, 2);
    panel.AddDescription(a);
    panel.AddDescription(b);
    // Descriptions are kept by textId, so the second one replaces the first. The size is checked
    // before the lookup because the index operator of a map would add a missing entry.
    ASSERT_EQ(panel.descriptions.size(), 1u);
    EXPECT_EQ(panel.descriptions["Same"].position, IPoint(2, 2));
}

// ---- the background items ---------------------------------------------------------------------

TEST_F(TrophyTest, BackgroundItemsMoveWithinTheirLimits)
{
    // The kind of an item is the value of its first attribute, whatever that attribute is called:
    // here kind, type and a. Six elements give five items, since "cloud" is unknown and is logged
    // and left out.
    TiXmlDocument doc;
    doc.Parse("<BackGround><Layers>"
              "<l kind='vetka' x='1' y='2' tx='5' ty='6' timeScale='0' maxAngle='10' textureId='pic'/>"
              "<l kind='vetka' x='1' y='2' tx='5' ty='6' timeScale='1' maxAngle='0' textureId='pic'/>"
              "<l kind='lightMask' x='0' y='0' textureId='pic' timeScale='1' alpha='0.8'/>"
              "<l kind='cloud' x='0' y='0'/>"
              "<l type='background_fonar' x='0' y='0'/>"
              "<l a='texture' x='3' y='4' textureId='pic'/></Layers></BackGround>");
    TrophyRoomBackItems items;
    items.Load(doc.RootElement());
    // Loading a second time replaces the items; if it added to them there would be ten instead of
    // five.
    items.Load(doc.RootElement());
    ASSERT_EQ(items.items.size(), 5u);
    EXPECT_NE(log.Text().find("\"cloud\""), std::string::npos);
    EXPECT_EQ(items.items[4]->position, IPoint(3, 4));
    auto* still = dynamic_cast<TrophyRoomBackShakingTexture*>(items.items[0].get());
    auto* flat = dynamic_cast<TrophyRoomBackShakingTexture*>(items.items[1].get());
    auto* mask = dynamic_cast<TrophyRoomBackAlphaTexture*>(items.items[2].get());
    ASSERT_TRUE(still && flat && mask);
    EXPECT_EQ(still->pivot, IPoint(5, 6));
    EXPECT_GE(still->phase, 0.0f);
    EXPECT_LT(still->phase, 3.1416f);
    // Two ways to stand still: with timeScale 0 the phase does not move, so the angle keeps its
    // start value, and with maxAngle 0 the angle is 0 at every phase. The other item's starting
    // phase lies between 0 and pi.
    const float startAngle = still->Angle();
    for (int i = 0; i < 100; ++i) {
        items.Update(0.37f);
        EXPECT_EQ(flat->Angle(), 0.0f);
        EXPECT_EQ(still->Angle(), startAngle);
    }
    // Phases at which the mask is fully transparent: 0.5, then pi / 1.4, about 2.244, then pi +
    // 0.5.
    for (float p : {0.5f, 3.14159265f / 1.4f, 3.64159265f}) {
        mask->phase = p;
        EXPECT_NEAR(mask->Alpha(), 0.0f, 1e-5) << p;
    }
    // Phases from 0 to 199.99 in steps of 0.01. ASSERT ends the test at the first value out of
    // range instead of reporting thousands of them.
    for (int i = 0; i < 20000; ++i) {
        const float p = static_cast<float>(i) * 0.01f;
        ASSERT_GE(TrophyRoomBackFonar::Light(p), 0.5f) << p;
        ASSERT_LE(TrophyRoomBackFonar::Light(p), 1.0f) << p;
        ASSERT_GE(TrophyRoomBackFonar::FlameAlpha(p), 0.5f) << p;
        ASSERT_LE(TrophyRoomBackFonar::FlameAlpha(p), 1.0f) << p;
    }
}

// ---- the whole room ---------------------------------------------------------------------------

// The room in its layer, with the three trophies of Room.xml at one place, a
// bubble (with a monologue unless `monologue` is false) and a farmer.
class WholeRoomTest : public FermerTest {
protected:
    // How much the bubble has to say. Full has phrases and a monologue; NoMonologue has one
    // phrase; Silent has neither, so a new trophy or a first visit leaves the bubble idle and it
    // does not stand in the way of clicks.
    enum Speech { Full, NoMonologue, Silent };
    // Each test calls this first. It loads the settings but starts no visit: a test sets the
    // progress and the hints afterwards and then sends "Start Trophy Room". The room is held by
    // its layer, and the pointer here is only for looking at it.
    void Make(Speech speech = Full)
    {
        std::string bubbleXml = kBubbleXml;
        if (speech == NoMonologue)
            bubbleXml = "<Bubble move_scale='2' first_text='1'><phrases><text textID='P1'/></phrases></Bubble>";
        if (speech == Silent)
            bubbleXml = "<Bubble move_scale='2'/>";
        filestest::WriteFile("Room.xml", "<TrophyRoom><Trophyes>" + TrophyXml("Plate", "0", kOneLayer) +
                                             TrophyXml("Cup", "0", kOneLayer) + TrophyXml("Magic", "0", kOneLayer) +
                                             "</Trophyes>" + FermerXml({"A", "B", "C"}) + bubbleXml +
                                             "</TrophyRoom>");
        auto* layer = new GuiLayer("TrophyRoom");
        room = new TrophyRoom("TrophyRoom");
        layer->AddWidget(room);
        Core::guiManager().AddLayer(layer);
        room->LoadSettings("Room.xml");
    }
    ~WholeRoomTest() override { Core::guiManager().DeleteAllLayers(); }
    void Run(float seconds, float dt = 0.05f)
    {
        for (float t = 0.0f; t < seconds; t += dt)
            room->Update(dt);
    }
    TrophyRoom* room = nullptr;
};

// "200" has nothing new, so the visit goes straight to the monologue and marks the first-visit
// hint as shown. The exit-hint timer is -1, meaning off, until the monologue reports its end;
// after that it counts up from 0.
TEST_F(WholeRoomTest, WithoutNewTrophiesTheFirstVisitMonologueStartsAtOnce)
{
    Make();
    gameInfo.setLocalString("TrophyProgress", "200");
    room->AcceptMessage(Message("Start Trophy Room"));
    EXPECT_TRUE(gameInfo.HintWasShowed("FirstVisitTrophyRoom"));
    EXPECT_EQ(room->bubble.mode, 1);
    EXPECT_EQ(room->ExitHintTimer(), -1.0f);
    EXPECT_EQ(room->farmer.globalState, "WITH_A_FINGER");
    // While the bubble speaks a click on a trophy is not taken.
    EXPECT_FALSE(room->MouseDown(IPoint(612, 434)));
    EXPECT_TRUE(room->Find("Cup")->IsOnShelf());
    // Its end starts the exit-hint timer.
    Run(30.0f);
    EXPECT_TRUE(room->bubble.IsIdle());
    EXPECT_GT(room->ExitHintTimer(), 0.0f);
}

// An empty monologue reports its end within the same message, so the timer is already 0, running,
// before the first Update, and not -1.
TEST_F(WholeRoomTest, AnEmptyMonologueStartsTheExitHintTimerAtOnce)
{
    Make(NoMonologue);
    gameInfo.setLocalString("TrophyProgress", "2");
    room->AcceptMessage(Message("Start Trophy Room"));
    EXPECT_TRUE(room->bubble.IsIdle());
    EXPECT_EQ(room->ExitHintTimer(), 0.0f);
}

TEST_F(WholeRoomTest, WhileATrophyAppearsOthersTakeNoClickAndOnlyTheTopmostHovers)
{
    Make(Silent);
    // Both hints are marked as shown beforehand, so neither the monologue nor the exit hint can
    // interfere with the clicks and the mode.
    gameInfo.ShowHint("FirstVisitTrophyRoom");
    gameInfo.ShowHint("TrophyRoomExit");
    gameInfo.setLocalString("TrophyProgress", "12");
    room->AcceptMessage(Message("Start Trophy Room"));
    EXPECT_EQ(room->Mode(), 1);
    room->Update(0.05f);
    // Plate is on its shelf at the clicked point, but Cup is still appearing (mode 1), so the
    // click is refused.
    EXPECT_FALSE(room->MouseDown(IPoint(612, 434)));
    Run(20.0f);
    EXPECT_EQ(room->Mode(), 0);
    EXPECT_EQ(gameInfo.GetTrophyProgress(), "22");

    // A second visit with all three on their shelves at one place. Only Magic, the last in the
    // file, is hovered. A click at the same point goes by name instead and takes Cup, as the room
    // test above shows.
    gameInfo.setLocalString("TrophyProgress", "222");
    room->AcceptMessage(Message("Start Trophy Room"));
    EXPECT_EQ(room->farmer.globalState == "WITH_A_FINGER", false);
    room->MouseMove(IPoint(612, 434));
    EXPECT_FALSE(room->Find("Plate")->mouseOver);
    EXPECT_FALSE(room->Find("Cup")->mouseOver);
    EXPECT_TRUE(room->Find("Magic")->mouseOver);
}

// No new trophy, and the first-visit hint is already shown, so the timer starts at 0 with the
// visit.
TEST_F(WholeRoomTest, TheExitHintComesOnceAfterFortySecondsAndNeverWhileLeaving)
{
    Make(NoMonologue);
    gameInfo.ShowHint("FirstVisitTrophyRoom");
    gameInfo.setLocalString("TrophyProgress", "2");
    room->AcceptMessage(Message("Start Trophy Room"));
    EXPECT_EQ(room->ExitHintTimer(), 0.0f);
    // Exactly 40 s are not enough; the time has to go beyond that. The next Update would bring the
    // hint, but "OnExitTrophy" holds it back for one frame, and it comes in the Update after.
    for (int i = 0; i < 40; ++i)
        room->Update(1.0f);
    EXPECT_TRUE(room->bubble.IsIdle());
    // Leaving stops it for that frame.
    room->AcceptMessage(Message("OnExitTrophy"));
    room->Update(0.5f);
    EXPECT_TRUE(room->bubble.IsIdle());
    EXPECT_FALSE(gameInfo.HintWasShowed("TrophyRoomExit"));
    room->Update(0.5f);
    EXPECT_EQ(room->bubble.current, &room->bubble.backPhrase);
    EXPECT_TRUE(gameInfo.HintWasShowed("TrophyRoomExit"));
    EXPECT_EQ(room->ExitHintTimer(), -1.0f);
    room->bubble.AcceptMessage(Message("HideAllBubble"));
    // Another 60 s without a hint: showing it marked it as shown and set the timer to -1, which
    // does not count.
    Run(60.0f, 0.5f);
    EXPECT_TRUE(room->bubble.IsIdle());
    // Another visit: the hint was shown, the timer stays off.
    room->AcceptMessage(Message("Start Trophy Room"));
    EXPECT_EQ(room->ExitHintTimer(), -1.0f);
}

TEST_F(WholeRoomTest, NamesTheRoomDoesNotHaveAreSkipped)
{
    Make(Silent);
    // Id 5 is new and id 6 already shown. The script names them T5 and T6, and the room has
    // neither trophy. T5 is logged and not queued, and its digit stays 1, so it still counts as
    // new.
    gameInfo.setLocalString("TrophyProgress", "0000012");
    room->AcceptMessage(Message("Start Trophy Room"));
    EXPECT_EQ(room->Find("T5"), nullptr);
    EXPECT_EQ(room->Find("T6"), nullptr);
    EXPECT_EQ(room->Mode(), 0);
    EXPECT_EQ(gameInfo.GetTrophyProgress(), "0000012");
    EXPECT_NE(log.Text().find("no trophy \"T5\""), std::string::npos);
}

} // namespace
