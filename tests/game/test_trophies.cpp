// The trophy room's pieces: the script call for trophy names, the
// developer's trophy list, the appear layers, the trophies' flights, hover
// and draw order, and the room's visit (trophies appear one after another).
#include "base/GameSounds.h"
#include "base/LuaCalls.h"
#include "trophies/TrophyLayer.h"
#include "trophies/TrophyList.h"
#include "trophies/TrophyRoom.h"

#include "../core/FilesTestUtil.h"
#include "ControlsTestSupport.h"
#include "GameTestSupport.h"

#include "core/LuaBridge.h"
#include "gui/ControllerManager.h"
#include "gui/EffectLibrary.h"
#include "gui/ParticleEffect.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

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
    TrophyTest() : previousFolder(userFolder)
    {
        userFolder = folder.path.string() + "/";
        previousPlayer = gameInfo.getName();
        gameInfo.AddNewPlayer("TrophyTester");
        L = Core::OpenLuaState();
        RunLuaString("names = {[0] = 'Cup', [1] = 'Plate', [2] = 'Magic'}\n"
                     "ids = {Cup = 0, Plate = 1, Magic = 2}\n"
                     "function GetNameTrophyById(i) return names[i] or ('T' .. i) end\n"
                     "function GetTrophyIdByName(n) return ids[n] end\n");
        shelf.Add("big", Sized(40, 40));
        shelf.Add("small", Sized(40, 40));
        shelf.Add("pic", Sized(40, 40));
        Core::controllerManager().Clear();
    }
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
    RunLuaString("calls = 0\n"
                 "function Flaky(i) calls = calls + 1; if calls == 1 then error('once') end; return 'n' .. i end\n"
                 "function Broken(i) error('always') end\n"
                 "function Numbered(i) return 7 end\n");
    EXPECT_EQ(CallLuaStringFunctionWithInt("Flaky", 4), "n4");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "LUA: Error in function Flaky");
    EXPECT_NE(boxes.boxes[0].text.find("once"), std::string::npos);

    EXPECT_EQ(CallLuaStringFunctionWithInt("Broken", 1), "");
    EXPECT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(CallLuaStringFunctionWithInt("Numbered", 1), "");
    EXPECT_NE(log.Text().find("Numbered did not answer a text"), std::string::npos);
}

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
    gameInfo.setLocalString("TrophyProgress", "012");
    TrophyList list;
    list.HoverRows(IPoint(320, 110));
    EXPECT_FALSE(list.Rows()[0].hovered);  // hidden: nothing
    list.Show();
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
    list.HoverRows(IPoint(320, 110));
    for (int i = 0; i < 3; ++i)
        list.CycleHovered(true);
    EXPECT_EQ(list.Rows()[0].state, 0);
    list.CycleHovered(false);
    EXPECT_EQ(list.Rows()[0].state, 2);
    list.WriteProgress();
    EXPECT_EQ(gameInfo.GetTrophyProgress(), "212");
}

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
    TiXmlDocument doc;
    doc.Parse(("<Layer " + attributes + ">" + children + "</Layer>").c_str());
    return TrophyLayer::LoadAppear(doc.RootElement());
}

TEST_F(TrophyTest, KilledLayersEndTheirEffectOrHideTheirPicture)
{
    // Without an effect the picture goes when the time passes 1.
    TrophyAppearLayer plain = Layer("texName='pic' pause='0' timeScale='2' stateAppear='NotAlpha' killEffect='true'");
    plain.Start();
    EXPECT_FALSE(plain.Update(0.0f));
    EXPECT_EQ(plain.state, AppearLayerState::Playing);
    plain.Update(0.4f);
    EXPECT_EQ(plain.state, AppearLayerState::Playing);
    plain.Update(0.2f);
    EXPECT_EQ(plain.state, AppearLayerState::NotStarted);
    EXPECT_TRUE(plain.Update(0.1f));

    // With an effect the effect stops and the picture stays.
    LoadEffectLibrary(std::string(HM_SOURCE_DIR) + "/content/effects/ISpyLevelEffects.xml", "Common");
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
    text.Start();
    text.Update(0.0f);
    text.Update(0.6f);
    EXPECT_EQ(text.state, AppearLayerState::Finished);
    ClearEffectLibrary();
}

TEST_F(TrophyTest, LayerKindsAndTheirDefaults)
{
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
    const TrophyAppearLayer noScale = Layer("pause='0' stateAppear='Alpha'");
    EXPECT_EQ(noScale.timeScale, 1.0f);
    EXPECT_NE(log.Text().find("without \"timeScale\""), std::string::npos);
}

// ---- trophies -------------------------------------------------------------------------------

std::string TrophyXml(const std::string& name, const std::string& pause, const std::string& layers,
                      const std::string& shiftY = "10")
{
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
    for (int i = 0; i < 1000 && !trophy.IsOnShelf(); ++i) {
        trophy.Update(dt);
        seconds += dt;
    }
    return seconds;
}

TEST_F(TrophyTest, PlacedAndLandedTrophiesStandAtOnePlaceShiftedOnce)
{
    TrophyLayer placed, landed;
    Load(placed, TrophyXml("A", "0", kOneLayer));
    Load(landed, TrophyXml("A", "0", kOneLayer));
    EXPECT_EQ(placed.state, TrophyState::NotWon);
    EXPECT_GE(placed.appearTimer, 0.0f);
    EXPECT_LT(placed.appearTimer, 10.0f);
    placed.SetPlaced();
    landed.StartAppear();
    Land(landed);
    ASSERT_TRUE(landed.IsOnShelf());
    EXPECT_EQ(placed.PlaceCentre(), IPoint(612, 434));
    EXPECT_EQ(landed.PlaceCentre(), IPoint(612, 434));
    EXPECT_TRUE(placed.HitTest(IPoint(612, 434)));
    EXPECT_TRUE(landed.HitTest(IPoint(593, 415)));
    EXPECT_FALSE(landed.HitTest(IPoint(591, 434)));
    // Placed again and landed again: still the same place.
    placed.SetPlaced();
    landed.Click(IPoint(612, 434));
    EXPECT_EQ(landed.state, TrophyState::FlyingToPanel);
    for (int i = 0; i < 100 && landed.state != TrophyState::OnPanel; ++i)
        landed.Update(0.05f);
    ASSERT_EQ(landed.state, TrophyState::OnPanel);
    EXPECT_TRUE(landed.Click(IPoint(0, 0)));
    Land(landed);
    EXPECT_EQ(placed.PlaceCentre(), IPoint(612, 434));
    EXPECT_EQ(landed.PlaceCentre(), IPoint(612, 434));
    EXPECT_FLOAT_EQ(landed.flyToPlace.y.getGlobalFrame(1.0f), 40.0f);
    EXPECT_FLOAT_EQ(landed.flyFromPlace.y.getGlobalFrame(0.0f), 40.0f);
}

TEST_F(TrophyTest, ATrophyPausesWhileItsJinglePlaysAndWaitsForItsLongestLayer)
{
    TrophyLayer trophy;
    const std::string layers = std::string(kOneLayer) +
                               "<Layer pause='1.5' timeScale='2' stateAppear='NotAlpha'><Pos x='0' y='0'/></Layer>";
    Load(trophy, TrophyXml("A", "2", layers));
    trophy.StartAppear();
    EXPECT_EQ(Core::controllerManager().Count(), 1u);  // the jingle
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
    const struct {
        TrophyState state;
        float flight;
        bool special, other;
    } cases[] = {{TrophyState::FlyingToPlace, 0.3f, true, true},  {TrophyState::FlyingToPlace, 0.7f, false, true},
                 {TrophyState::FlyingToPanel, 0.3f, false, true},  {TrophyState::FlyingToPanel, 0.7f, true, true},
                 {TrophyState::OnPanel, 1.0f, true, true},         {TrophyState::Appearing, 0.0f, true, true},
                 {TrophyState::OnShelf, 1.0f, false, false},       {TrophyState::NotWon, 0.0f, false, false}};
    for (const char* name : {"Magic", "TomatoGold", "Fruits1", "Globe"}) {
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
        filestest::WriteFile("Room.xml", "<TrophyRoom><Trophyes>" + TrophyXml("Plate", "0", kOneLayer) +
                                             TrophyXml("Cup", "0", kOneLayer) + TrophyXml("Magic", "0", kOneLayer) +
                                             "</Trophyes></TrophyRoom>");
    }
    TrophyRoom room{"TrophyRoom"};
};

TEST_F(TrophyRoomTest, NewTrophiesAppearOneAfterAnother)
{
    gameInfo.setLocalString("TrophyProgress", "121");
    room.LoadSettings("Room.xml");
    EXPECT_EQ(room.Order(), (std::vector<std::string>{"Plate", "Cup", "Magic"}));
    room.AcceptMessage(Message("Start Trophy Room"));
    // Every new trophy is marked shown at once.
    EXPECT_EQ(gameInfo.GetTrophyProgress(), "222");
    EXPECT_EQ(gameInfo.getLocalString("CurShownTrophy", ""), "Cup");
    EXPECT_EQ(room.Mode(), 1);
    EXPECT_EQ(room.Find("Cup")->state, TrophyState::Appearing);
    EXPECT_TRUE(room.Find("Plate")->IsOnShelf());
    EXPECT_EQ(room.Find("Magic")->state, TrophyState::NotWon);
    int frames = 0;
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

    // A click on a trophy on its shelf sends it to the middle, the next
    // click back.
    EXPECT_TRUE(room.MouseDown(IPoint(612, 434)));
    EXPECT_EQ(room.Mode(), 2);
    for (int i = 0; i < 120; ++i)
        room.Update(1.0f / 60.0f);
    // All three stand at one place: the first name takes the click.
    EXPECT_EQ(room.Find("Cup")->state, TrophyState::OnPanel);
    EXPECT_TRUE(room.Find("Plate")->IsOnShelf());
    EXPECT_TRUE(room.MouseDown(IPoint(10, 10)));
    for (int i = 0; i < 120; ++i)
        room.Update(1.0f / 60.0f);
    EXPECT_TRUE(room.Find("Cup")->IsOnShelf());
    EXPECT_EQ(room.Mode(), 0);
}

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

} // namespace
