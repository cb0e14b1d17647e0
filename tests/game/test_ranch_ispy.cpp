// The hidden-object search on the ranch: level choice, the items' finds,
// flights and fades, the counter's word forms, clicks, saves and the saved
// game, the developer keys and the write-back, the bee and the crawler.
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "fauna/RanchCreatures.h"
#include "hub/RanchISpyPanel.h"
#include "ranch/RanchISpy.h"
#include "ranch/RanchISpyBee.h"
#include "ranch/RanchISpyBug.h"
#include "ranch/RanchISpyItem.h"

#include "ControlsTestSupport.h"
#include "GameTestSupport.h"

#include "app/EngineScriptApi.h"
#include "app/Input.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "gui/GuiServices.h"
#include "gui/Widget.h"
#include "platform/InputFeed.h"
#include "render/Text.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <typeinfo>
#include <memory>

#include <lua.h>

namespace ranchispytest {

const float kFrame = 1.0f / 60.0f;

class FindSounds : public GameSounds
{
public:
    FindSounds() { SetGameSounds(this); }
    ~FindSounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        volume[++lastId] = 1.0f;
        return lastId;
    }
    void SetSampleVolume(int id, float v) override { volume[id] = v; }
    std::vector<std::string> played;
    std::map<int, float> volume;
    int lastId = 0;
};

// Texts by id, each the same object for every lookup.
class TextServices : public GUI::Services
{
public:
    TextServices() { GUI::SetServices(this); }
    ~TextServices() override { GUI::SetServices(nullptr); }
    const TText* GetText(const std::string& id) override
    {
        auto found = texts.find(id);
        if (found == texts.end())
            found = texts.emplace(id, std::make_unique<TText>()).first;
        return found->second.get();
    }
    std::map<std::string, std::unique_ptr<TText>> texts;
};

// The hub as the panel sees it: records what it is told.
class RecordingHub : public GUI::Widget
{
public:
    RecordingHub() : GUI::Widget("Shop") {}
    void AcceptMessage(const Message& message) override { heard.push_back(message.getPublisher()); }
    std::vector<std::string> heard;
};

const char* kSettings = R"(<RanchISpy>
  <spline_size><key value="1"/><key value="2"/><key value="0.5"/></spline_size>
  <settings x="300" y="0" texture="Panel" font="arial"/>
  <text textId="Left" x="0" y="0"/>
  <end_text textId="AllFound" x="40" y="30"/>
  <level name="Bee" garden_progress="11111111100000000000" sound_find="Found">
    <text_pos_0 x="20" y="40"/><text_pos_1 x="60" y="40"/>
    <item type="Plain" name="a" x="100" y="100" yBound="3" texID="Box" angle="0" size="1" name_text="W1"/>
    <item type="Plain" name="b" x="100" y="100" yBound="3" texID="Box" angle="0" size="1" name_text="W2"/>
    <item type="CheckRect" name="c" x="400" y="100" texID="Box" angle="0" size="1" name_text="W3">
      <attributes><check_rect x="0" y="0" width="4" height="4"/></attributes></item>
    <item type="Plain" name="d" x="600" y="100" texID="Box" angle="0" size="1" name_text="W4"/>
    <item type="Plain" name="e" x="700" y="100" texID="Box" angle="0" size="1" name_text="W5"/>
  </level>
  <level name="Two" garden_progress="2" premium_progress="3" sound_find="S">
    <text_pos_0 x="1" y="2"/><text_pos_1 x="3" y="4"/>
    <item type="Bee" name="bee" x="300" y="300" angle="0" size="1">
      <attributes time_scale="2"><pos0 x="-20" y="-10"/><pos1 x="20" y="10"/></attributes></item>
    <item type="Bug" name="bug" x="100" y="50" angle="0" size="1" time_scale="0.5"
          name_anim_to="BugTo" name_anim_from="BugFrom">
      <attributes><pos0 x="-40" y="0"/><pos1 x="60" y="0"/></attributes></item>
  </level>
  <level name="Empty" garden_progress="0" sound_find="S"><text_pos_0 x="0" y="0"/><text_pos_1 x="0" y="0"/></level>
</RanchISpy>)";

class RanchISpyTest : public gametest::ProfileTest
{
protected:
    RanchISpyTest()
    {
        SeedRandom(11);
        shelf.Add("Box", controlstest::Solid(24, 16, Color(200, 100, 0)));
        std::ofstream(RanchISpyGame::kSettingsFile) << kSettings;
        gameInfo.SetSavedRanchISpy(nullptr);
        RanchISpyFindTarget = Vector3(500.0f, 700.0f, 0.0f);
        lua = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(lua);
        RunLuaString(R"(
            heard = ""
            function RanchISpyLogic(m)
                heard = heard .. m:getPublisher() .. " " .. m:getData() .. " " .. m:getIntegerParam() .. ";"
            end)");
    }
    ~RanchISpyTest() override
    {
        game.reset();
        Core::CloseLuaState();
        gameInfo.SetSavedRanchISpy(nullptr);
        gameInfo.setGlobalBool("DevMode", false);
        gameInfo.setGlobalBool("IsSaveStat", false);
        Core::InputState::Clear();
        RanchISpyDialogPending = false;
        RanchISpyEditMode = false;
    }
    bool Logged(const std::string& text) const { return log.Text().find(text) != std::string::npos; }
    std::string Scripts()
    {
        lua_getglobal(lua, "heard");
        std::string text = lua_tostring(lua, -1) ? lua_tostring(lua, -1) : "";
        lua_pop(lua, 1);
        lua_pushstring(lua, "");
        lua_setglobal(lua, "heard");
        return text;
    }
    RanchISpyGame& Game(const std::string& level = "Bee")
    {
        if (!game)
            game = std::make_unique<RanchISpyGame>();
        game->LoadLevel(level, nullptr);
        return *game;
    }
    // Runs frames until the item list is this long (at most `seconds`).
    void RunUntil(std::size_t items, float seconds = 10.0f)
    {
        for (float t = 0.0f; t < seconds && game->items.size() != items; t += kFrame)
            game->Update(kFrame);
    }
    void Key(const std::string& code) { game->AcceptMessage(Message("KeyPress", code)); }
    std::vector<int> Indices() const
    {
        std::vector<int> out;
        for (RanchISpyItem* item : game->items)
            out.push_back(item->index);
        return out;
    }
    std::vector<std::string> SavedIds() const
    {
        std::vector<std::string> out;
        const TiXmlElement* saved = gameInfo.GetSavedRanchISpy();
        for (const TiXmlElement* e = saved ? saved->FirstChildElement("item") : nullptr; e;
             e = e->NextSiblingElement("item"))
            out.push_back(e->Attribute("id"));
        return out;
    }

    controlstest::PictureShelf shelf;
    FindSounds sounds;
    TextServices texts;
    RecordingHub hub;
    RanchISpyPanel panel{&hub};
    lua_State* lua = nullptr;
    std::unique_ptr<RanchISpyGame> game;
};

TEST_F(RanchISpyTest, LevelsAreChosenByNameOrInTurnAndAMissingOneIsReported)
{
    RanchISpyGame& g = Game("Two");
    EXPECT_EQ(g.gardenProgress, "2");
    EXPECT_EQ(g.premiumProgress, "3");
    EXPECT_EQ(g.findSound, "S");
    // "" takes the level after the current one, and wraps after the last.
    const char* turns[] = {"Empty", "Bee", "Two"};
    for (const char* expected : turns) {
        g.LoadLevel("", nullptr);
        EXPECT_EQ(g.levelName, expected);
    }
    g.LoadLevel("Empty", nullptr);
    EXPECT_EQ(g.premiumProgress, "0") << "no premium_progress: the garden progress";

    g.LoadLevel("Nope", nullptr);
    EXPECT_EQ(g.levelName, "Nope");
    EXPECT_TRUE(g.items.empty());
    EXPECT_TRUE(Logged("No find level: Nope !"));
    EXPECT_TRUE(Logged("735"));
    g.LoadLevel("", nullptr);
    EXPECT_EQ(g.levelName, "Bee") << "an unknown current level starts again at the first";

    // The scale curve comes from the file.
    EXPECT_FLOAT_EQ(RanchISpyScaleCurve.getGlobalFrame(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(RanchISpyScaleCurve.getGlobalFrame(1.0f), 0.5f);
}

TEST_F(RanchISpyTest, ALevelWithoutItsPartsIsReportedAndPlaysWithDefaults)
{
    std::ofstream(RanchISpyGame::kSettingsFile) << "<R><level name='Bare'><item x='1' y='2' texID='Box'/></level></R>";
    RanchISpyScaleCurve.Clear();
    RanchISpyGame& g = Game("Bare");
    ASSERT_EQ(g.items.size(), 1u);
    const RanchISpyItem& bare = *g.items[0];
    EXPECT_EQ(typeid(bare), typeid(RanchISpyItem)) << "no type: a plain picture";
    EXPECT_FLOAT_EQ(g.items[0]->curveScale, 1.0f) << "no scale keys: 1";
    EXPECT_FLOAT_EQ(g.items[0]->size, 1.0f);
    EXPECT_EQ(g.gardenProgress, "");
    EXPECT_EQ(panel.textPos0, IPoint(0, 0));
    for (const char* part : {"garden_progress", "sound_find", "text_pos_0", "text_pos_1"})
        EXPECT_TRUE(Logged(std::string("Level Bare has no ") + part)) << part;
    panel.LoadSettings();
    EXPECT_TRUE(Logged("The panel's settings have no end_text"));
}

TEST_F(RanchISpyTest, FoundItemsFlyFadeAndLeaveWithTheCounterWordsFollowing)
{
    RanchISpyGame& g = Game();
    EXPECT_EQ(Scripts(), "Init Bee 0;");
    EXPECT_EQ(panel.count, 5);
    EXPECT_EQ(RanchISpyItemList, &g.items);
    ASSERT_EQ(g.nameTexts.size(), 5u);
    EXPECT_EQ(RanchISpyCountText, texts.GetText("W5"));
    // The panel's target is the text position plus the panel's place
    // (the settings were not loaded: (0, 0)).
    EXPECT_FLOAT_EQ(RanchISpyFindTarget.x, 20.0f);

    // The find: the counter hears of it at the end of the flight, not at
    // the click; then the fade; then the item leaves the list.
    g.Update(kFrame);
    g.items[0]->AcceptMessage(Message("Find"));
    EXPECT_FALSE(g.items[0]->IsHidden());
    float t = 0.0f;
    while (g.items[0]->searchState == RanchISpyItem::Flying && t < 5.0f) {
        g.Update(kFrame);
        t += kFrame;
    }
    EXPECT_NEAR(t, 1.0f / 0.7f, 2 * kFrame);
    EXPECT_EQ(panel.count, 4);
    EXPECT_EQ(Scripts(), "OnFindItem  4;");
    EXPECT_FLOAT_EQ(g.items[0]->curveScale, 0.5f);
    RunUntil(4);
    EXPECT_EQ(RanchISpyCountText, texts.GetText("W4"));

    // Records follow the count left, whichever item leaves.
    g.items[3]->AcceptMessage(Message("SetDelete"));
    g.Update(kFrame);
    EXPECT_EQ(RanchISpyCountText, texts.GetText("W3"));
    for (RanchISpyItem* item : g.items)
        item->AcceptMessage(Message("SetDelete"));
    g.Update(kFrame);
    EXPECT_TRUE(g.items.empty());
    EXPECT_EQ(RanchISpyItemList, nullptr);
    EXPECT_EQ(RanchISpyCountText, nullptr);
    EXPECT_EQ(Scripts(), "OnEmptyItems  0;");
    EXPECT_EQ(hub.heard.back(), "HiveQuestEnd");
}

TEST_F(RanchISpyTest, ClicksGoToItemsInFileOrderUnlessBlocked)
{
    RanchISpyGame& g = Game();
    g.Update(kFrame);
    struct Case
    {
        const char* what;
        bool right, dialog;
    };
    const Case blocked[] = {{"right button", true, false}, {"dialogue open", false, true}};
    for (const Case& c : blocked) {
        Core::InputState::rightDown = c.right;
        RanchISpyDialogPending = c.dialog;
        EXPECT_FALSE(g.MouseDown(IPoint(105, 105))) << c.what;
    }
    EXPECT_TRUE(sounds.played.empty());
    Core::InputState::rightDown = false;
    RanchISpyDialogPending = false;

    // Two items in one place: the earlier one is found, then the other.
    EXPECT_TRUE(g.MouseDown(IPoint(105, 105)));
    EXPECT_EQ(g.items[0]->searchState, RanchISpyItem::Flying);
    EXPECT_TRUE(g.items[1]->IsHidden());
    EXPECT_TRUE(g.MouseDown(IPoint(105, 105)));
    EXPECT_FALSE(g.items[1]->IsHidden());
    EXPECT_FALSE(g.MouseDown(IPoint(105, 105))) << "found items take no click";
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Found", "Found"}));
    EXPECT_FLOAT_EQ(sounds.volume[1], 0.3f);
    EXPECT_FLOAT_EQ(sounds.volume[2], 0.3f);
    // The check rectangle is hit inside its rectangle only.
    EXPECT_FALSE(g.MouseDown(IPoint(410, 110)));
    EXPECT_TRUE(g.MouseDown(IPoint(403, 104)));

    // A hint points at hidden items only.
    for (int i = 0; i < 20; ++i) {
        Message hint = g.QueryState(Message("GetHintPosition"));
        ASSERT_EQ(hint.getPublisher(), "NotEmpty");
        const float x = hint.getVariables().getFPoint("point").x;
        EXPECT_TRUE(x == 612.0f || x == 712.0f) << x;
    }
    EXPECT_EQ(g.QueryState(Message("Other")).getPublisher(), "");
}

// The feed's line "test find" in the frame that runs now.
static void FeedFindLine()
{
    Platform::StartInputFeedFromText("0 test find\n", nullptr);
    Platform::FeedInputFrame();
    Platform::StopInputFeed();
}

// The feed's test action "find" finds the hidden items one a frame, as
// clicks would, but not while the level's dialogue is open; without a
// search it is reported.
TEST_F(RanchISpyTest, TheFeedsFindActionFindsEveryItemOneAFrame)
{
    RanchISpyGame& g = Game();
    g.Update(kFrame);
    RanchISpyDialogPending = true;
    FeedFindLine();
    g.Update(kFrame);
    EXPECT_TRUE(g.items[0]->IsHidden());
    RanchISpyDialogPending = false;
    g.Update(kFrame);
    EXPECT_FALSE(g.items[0]->IsHidden());
    EXPECT_TRUE(g.items[1]->IsHidden());
    RunUntil(0);
    EXPECT_TRUE(g.items.empty());
    EXPECT_NE(Scripts().find("OnEmptyItems"), std::string::npos);
    EXPECT_FALSE(Logged("no search of the ranch"));
    FeedFindLine();
    EXPECT_TRUE(Logged("\"find\": no search of the ranch is being played"));
}

TEST_F(RanchISpyTest, ProgressIsSavedAndASavedGameMakesOnlyItsItems)
{
    RanchISpyGame& g = Game();
    g.items[1]->AcceptMessage(Message("Find"));
    g.items[3]->AcceptMessage(Message("Find"));
    g.items[4]->AcceptMessage(Message("SetDelete"));
    g.SaveProgress();
    EXPECT_EQ(gameInfo.GetSavedRanchISpyName(), "Bee");
    EXPECT_EQ(SavedIds(), (std::vector<std::string>{"0", "2"}));

    // Loading it again makes items 0 and 2 only; bogus ids are ignored and
    // the word forms stay one per item element.
    TiXmlElement* saved = gameInfo.GetSavedRanchISpy();
    TiXmlElement bogus("item");
    bogus.SetAttribute("id", "99");
    saved->InsertEndChild(bogus);
    bogus.SetAttribute("id", "x");
    saved->InsertEndChild(bogus);
    Scripts();
    g.LoadLevel("Bee", nullptr);
    EXPECT_EQ(Indices(), (std::vector<int>{0, 2}));
    EXPECT_EQ(g.nameTexts.size(), 5u);
    EXPECT_EQ(panel.count, 2);
    EXPECT_EQ(RanchISpyCountText, texts.GetText("W2"));
    // The panel opens no dialogue for a saved game: the counter comes in.
    EXPECT_EQ(hub.heard, (std::vector<std::string>{"HiveStopForQuest", "RanchISpyPanelIn", "HiveStopForQuest",
                                                   "RanchISpyPanelIn"}));
    // A saved game of another level leaves this one whole.
    g.LoadLevel("Two", nullptr);
    EXPECT_EQ(g.items.size(), 2u);

    // Nothing hidden, or nothing left: the saved element goes.
    g.LoadLevel("Bee", nullptr);
    for (RanchISpyItem* item : g.items)
        item->AcceptMessage(Message("Find"));
    g.SaveProgress();
    EXPECT_EQ(gameInfo.GetSavedRanchISpy(), nullptr);
    g.LoadLevel("Empty", nullptr);
    TiXmlElement old("SavedRanchISpy");
    old.SetAttribute("nameISpy", "Bee");
    gameInfo.SetSavedRanchISpy(&old);
    g.SaveProgress();
    EXPECT_EQ(gameInfo.GetSavedRanchISpy(), nullptr);

    // The destructor saves what is left and leaves the panel nothing to reach.
    g.LoadLevel("Two", nullptr);
    game.reset();
    EXPECT_EQ(gameInfo.GetSavedRanchISpyName(), "Two");
    EXPECT_EQ(RanchISpyItemList, nullptr);
    EXPECT_EQ(RanchISpyCountText, nullptr);
}

TEST_F(RanchISpyTest, DeveloperKeysSelectDeleteCloneAndFind)
{
    gameInfo.setGlobalBool("DevMode", true);
    RanchISpyGame& g = Game();
    g.Update(kFrame);
    // Without edit mode the page keys still move the selection; with no
    // selection yet Page Up takes the last.
    Key("-116");
    EXPECT_TRUE(RanchISpyEditMode);
    EXPECT_EQ(g.selectedItem, 0);
    EXPECT_TRUE(g.items[0]->editing);
    struct Step
    {
        const char* key;
        int selected;
    };
    const Step steps[] = {{"-33", 4}, {"-34", 0}, {"-34", 1}, {"-33", 0}};
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(g.selectedItem, s.selected) << s.key;
        EXPECT_TRUE(g.items[s.selected]->editing);
    }
    // Delete marks the item, moves on, and the item leaves at the update.
    Key("-46");
    EXPECT_EQ(g.selectedItem, 1);
    g.Update(kFrame);
    EXPECT_EQ(Indices(), (std::vector<int>{1, 2, 3, 4}));

    // Ctrl-click clones the clicked item at the end, repeating the last
    // word form; the clicked one stays selected. In edit mode a click drags.
    Core::InputState::SetKeyDown(17, true);
    EXPECT_TRUE(g.MouseDown(IPoint(403, 103)));
    Core::InputState::SetKeyDown(17, false);
    EXPECT_EQ(Indices(), (std::vector<int>{1, 2, 3, 4, 2}));
    EXPECT_EQ(g.nameTexts.size(), 6u);
    EXPECT_EQ(g.nameTexts.back().nameTextId, "W5");
    EXPECT_EQ(g.selectedItem, 1);
    EXPECT_TRUE(g.items[1]->IsHidden());
    g.MouseMove(IPoint(413, 113));
    EXPECT_FLOAT_EQ(g.items[1]->x, 410.0f);
    g.MouseUp(IPoint(0, 0));

    // "+" finds one hidden item; with none hidden it does nothing.
    RanchISpyEditMode = false;
    int hidden = 0;
    Key("43");
    for (RanchISpyItem* item : g.items)
        hidden += item->IsHidden() ? 1 : 0;
    EXPECT_EQ(hidden, 4);

    // The ends: one item left, no items, a selection past the list.
    g.LoadLevel("Two", nullptr);
    g.items[1]->AcceptMessage(Message("SetDelete"));
    g.Update(kFrame);
    g.selectedItem = 0;
    Key("-46");
    g.Update(kFrame);
    EXPECT_EQ(g.items.size(), 1u) << "the last item is never deleted";
    g.selectedItem = 7;
    Key("-46");
    Key("-34");
    EXPECT_EQ(g.selectedItem, 0);
    g.LoadLevel("Empty", nullptr);
    for (const char* key : {"-46", "-34", "-33", "43", "-116", "-116"})
        Key(key);
    EXPECT_EQ(g.selectedItem, -1);
    // Keys do nothing without DevMode.
    gameInfo.setGlobalBool("DevMode", false);
    Key("-116");
    EXPECT_FALSE(RanchISpyEditMode);
}

TEST_F(RanchISpyTest, WritingTheLevelBackKeepsItsFrameAndReloadsTheSame)
{
    gameInfo.setGlobalBool("DevMode", true);
    RanchISpyGame& g = Game("Two");
    g.items[0]->yBound = 7.0f;
    Key("-120");
    TiXmlDocument document(RanchISpyGame::kSettingsFile);
    ASSERT_TRUE(document.LoadFile());
    const TiXmlElement* level = document.RootElement()->FirstChildElement("level")->NextSiblingElement("level");
    EXPECT_STREQ(level->Attribute("premium_progress"), "3");
    const TiXmlElement* first = level->FirstChildElement();
    EXPECT_STREQ(first->Value(), "text_pos_0");
    EXPECT_STREQ(first->NextSiblingElement()->Value(), "text_pos_1");
    const TiXmlElement* bee = level->FirstChildElement("item");
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = bee->FirstAttribute(); a; a = a->Next())
        names.push_back(a->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"name", "x", "y", "yBound", "type", "angle", "size", "time_scale",
                                               "name_text"}));
    EXPECT_STREQ(bee->Attribute("time_scale"), "2");
    // The crawler: its line about its midpoint, its position moved there.
    const TiXmlElement* bug = bee->NextSiblingElement("item");
    EXPECT_STREQ(bug->Attribute("x"), "110");
    const TiXmlElement* ends = bug->FirstChildElement("attributes");
    EXPECT_STREQ(ends->FirstChildElement("pos0")->Attribute("x"), "-50");
    EXPECT_STREQ(ends->FirstChildElement("pos1")->Attribute("x"), "50");
    EXPECT_STREQ(bug->Attribute("time_scale"), "0.5");

    // Read back by the same rule.
    g.LoadLevel("Two", nullptr);
    auto* reBee = dynamic_cast<RanchISpyBee*>(g.items[0]);
    auto* reBug = dynamic_cast<RanchISpyBug*>(g.items[1]);
    ASSERT_TRUE(reBee && reBug);
    EXPECT_FLOAT_EQ(reBee->yBound, 7.0f);
    EXPECT_FLOAT_EQ(reBee->timeScale, 2.0f);
    EXPECT_FLOAT_EQ(reBee->box1.x, 20.0f);
    EXPECT_FLOAT_EQ(reBug->x, 110.0f);
    EXPECT_FLOAT_EQ(reBug->line0.x, -50.0f);
    EXPECT_FLOAT_EQ(reBug->timeScale, 0.5f);

    // A write that fails keeps the old file.
    const std::string before = filestest::ReadText(RanchISpyGame::kSettingsFile);
    std::filesystem::create_directory(std::string(RanchISpyGame::kSettingsFile) + ".tmp");
    g.items[0]->yBound = 99.0f;
    Key("-120");
    EXPECT_EQ(filestest::ReadText(RanchISpyGame::kSettingsFile), before);
    EXPECT_TRUE(Logged("was not saved"));
}

TEST_F(RanchISpyTest, ThePictureEditsByWheelAndHitsOnlyWithAPictureAndASize)
{
    RanchISpyGame& g = Game();
    RanchISpyItem& item = *g.items[0];
    item.editing = true;
    struct Turn
    {
        float from;
        int steps;
        float to;
    };
    item.editMode = 2;
    for (const Turn& t : {Turn{355, 1, 360}, Turn{360, 1, 5}, Turn{0, -1, 355}}) {
        item.angle = t.from;
        item.MouseWheel(t.steps);
        EXPECT_FLOAT_EQ(item.angle, t.to) << t.from;
    }
    item.editMode = 1;
    item.size = 0.02f;
    item.MouseWheel(-1);
    EXPECT_FLOAT_EQ(item.size, 0.02f) << "a step below 0 is undone";
    item.MouseWheel(24);
    EXPECT_FLOAT_EQ(item.size, 0.02f + 24.0f / (0.02f * 24.0f));
    item.size = 0.0f;
    item.MouseWheel(3);
    EXPECT_FLOAT_EQ(item.size, 0.0f) << "size 0: no step";
    EXPECT_FALSE(item.HitTest(IPoint(100, 100)));
    item.editMode = 0;
    item.MouseWheel(-2);
    EXPECT_FLOAT_EQ(item.yBound, -7.0f);

    // No picture: never hit.
    const char* xml = "<item type='Plain' x='0' y='0' angle='0' size='1'/>";
    std::vector<char> text(xml, xml + std::strlen(xml) + 1);
    rapidxml::xml_document<char> document;
    document.parse<0>(text.data());
    RanchISpyItem bare(document.first_node(), "bare");
    EXPECT_FALSE(bare.HitTest(IPoint(0, 0)));
    EXPECT_FALSE(bare.MouseDown(IPoint(0, 0)));
}

TEST_F(RanchISpyTest, ABeeIsFoundNearItRisesAtLeastThreeSecondsAndShrinksAtTheEnd)
{
    RanchISpyGame& g = Game("Two");
    auto& bee = *static_cast<RanchISpyBee*>(g.items[0]);
    EXPECT_FLOAT_EQ(bee.timeScale, 2.0f) << "read from the attributes child";
    // Resting lasts 10 to 30 s, flights inside the box 3 to 5 s.
    for (int i = 0; i < 200; ++i) {
        bee.ChooseNextStep();
        if (bee.flightMode == RanchISpyBee::Resting) {
            EXPECT_GE(bee.duration, 10.0f);
            EXPECT_LT(bee.duration, 30.0f);
        } else {
            EXPECT_GE(bee.duration, 3.0f);
            EXPECT_LT(bee.duration, 5.0f);
        }
    }
    const FPoint at = bee.GetCenter();
    EXPECT_FALSE(bee.MouseDown((at + FPoint(21.0f, 0.0f)).ToIPoint()));
    ASSERT_TRUE(bee.MouseDown((at + FPoint(19.0f, 0.0f)).ToIPoint()));
    EXPECT_EQ(bee.beeState, RanchISpyBee::Rising);
    EXPECT_FALSE(bee.MouseDown(at.ToIPoint())) << "a found bee ignores clicks";
    EXPECT_GE(bee.duration, 3.0f * 0.9f);
    EXPECT_EQ(bee.searchState, RanchISpyItem::Hidden);

    const int before = panel.count;
    float t = 0.0f;
    while (bee.beeState == RanchISpyBee::Rising) {
        g.Update(kFrame);
        t += kFrame;
    }
    EXPECT_GE(t, 2.7f);
    EXPECT_EQ(panel.count, before) << "the counter waits for the end of the curve flight";
    float smallest = 1.0f;
    while (bee.beeState == RanchISpyBee::FlyingAway) {
        const float u = bee.timer / bee.duration;
        g.Update(kFrame);
        if (bee.beeState == RanchISpyBee::FlyingAway && u < 0.79f)
            EXPECT_FLOAT_EQ(bee.curveScale, 1.0f);
        smallest = std::min(smallest, bee.curveScale);
    }
    EXPECT_NEAR(smallest, 0.3f, 0.05f);
    EXPECT_EQ(panel.count, before - 1);
    g.Update(kFrame);
    EXPECT_EQ(g.items.size(), 1u);
}

TEST_F(RanchISpyTest, TheCrawlerTurnsBeforeCrawlingAndPausesBetweenCrawls)
{
    RanchISpyGame& g = Game("Two");
    auto& bug = *static_cast<RanchISpyBug*>(g.items[1]);
    EXPECT_EQ(bug.textureRect.width, 32);
    // Toward smaller y while facing away: a turn of 1/7 s first.
    bug.line0 = Vector3(0.0f, 0.0f, 0.0f);
    bug.line1 = Vector3(0.0f, -100.0f, 0.0f);
    bug.offset = Vector3(0.0f, 0.0f, 0.0f);
    bug.upperHalf = true; // toggled: the far half of the line
    bug.phaseTime = 1.0f;
    bug.UpdateSearch(kFrame);
    EXPECT_EQ(bug.crawlState, RanchISpyBug::TurningTo);
    EXPECT_FLOAT_EQ(bug.rate, 7.0f);
    EXPECT_TRUE(bug.facingTo);
    int frames = 0;
    while (bug.crawlState == RanchISpyBug::TurningTo && frames < 100) {
        bug.UpdateSearch(kFrame);
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, 1.0f / 7.0f, 2 * kFrame);
    // The crawl: its length / 30 s, divided by the time scale (0.5).
    const float length = bug.segmentStart.Distance(bug.segmentEnd);
    EXPECT_FLOAT_EQ(bug.rate, std::min(30.0f / length, 1.0f));
    frames = 0;
    while (bug.crawlState == RanchISpyBug::Crawling && frames < 2000) {
        bug.UpdateSearch(kFrame);
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, std::max(length / 30.0f, 1.0f) / 0.5f, 3 * kFrame);
    // The pause after it: 2 to 10 s.
    EXPECT_EQ(bug.crawlState, RanchISpyBug::Waiting);
    EXPECT_GE(1.0f / bug.rate, 2.0f);
    EXPECT_LE(1.0f / bug.rate, 10.0f);
    // Back toward larger y while facing: it turns back first.
    bug.upperHalf = false; // toggled: the near half
    bug.offset = Vector3(0.0f, -90.0f, 0.0f);
    bug.phaseTime = 1.0f;
    bug.UpdateSearch(kFrame);
    EXPECT_EQ(bug.crawlState, RanchISpyBug::TurningFrom);

    // It is hit within 20 of where it is drawn and flies to the target.
    const FPoint at = bug.GetCenter();
    EXPECT_FALSE(bug.HitTest((at + FPoint(0.0f, 21.0f)).ToIPoint()));
    ASSERT_TRUE(bug.MouseDown((at + FPoint(0.0f, 19.0f)).ToIPoint()));
    EXPECT_FLOAT_EQ(bug.flightTarget.x, RanchISpyFindTarget.x);
}

// ---- the panel -----------------------------------------------------------------------------------

TEST_F(RanchISpyTest, ThePanelCountsDownSlidesAndWritesItsStatistics)
{
    Message init("Init", "Bug2");
    init.getVariables().setInt("count_item", 3);
    init.getVariables().setPoint("text_pos_0", IPoint(10, 20));
    panel.AcceptMessage(init);
    EXPECT_EQ(panel.levelName, "Bug2");
    EXPECT_EQ(panel.slideOffset, -150.0f);
    EXPECT_EQ(panel.slideState, 1);
    // No dialogue exists here: the counter comes in at once.
    EXPECT_EQ(hub.heard, std::vector<std::string>{"RanchISpyPanelIn"});
    EXPECT_FALSE(RanchISpyDialogPending);
    EXPECT_EQ(Scripts(), "Init Bug2 0;");

    // Hidden, the time does not run; half way in the offset is -75.
    panel.Update(0.5f);
    EXPECT_FLOAT_EQ(panel.elapsedTime, 0.0f);
    panel.AcceptMessage(Message("RanchISpyPanelIn"));
    panel.Update(1.0f / 6.0f);
    EXPECT_FLOAT_EQ(panel.slideOffset, -75.0f);
    EXPECT_FLOAT_EQ(panel.elapsedTime, 1.0f / 6.0f);

    struct Step
    {
        int count, textMode;
        const char* sound;
    };
    const Step steps[] = {{2, 0, nullptr}, {1, 1, nullptr}, {0, 2, "EndLoading"}};
    for (const Step& s : steps) {
        panel.AcceptMessage(Message("DecrementItems"));
        EXPECT_EQ(panel.count, s.count);
        EXPECT_EQ(panel.textMode, s.textMode);
        EXPECT_EQ(Scripts(), "OnFindItem  " + std::to_string(s.count) + ";");
    }
    EXPECT_EQ(sounds.played, std::vector<std::string>{"EndLoading"});

    // A click with the mouse over the jar counts; one the jar takes is a hint.
    ASSERT_TRUE(panel.jar);
    panel.jar->jarState = QuestBanka::Recharging;
    panel.jar->mouseOver = true;
    EXPECT_FALSE(panel.MouseDown(IPoint(937, 57)));
    EXPECT_EQ(panel.hintClicks, 1);
    EXPECT_EQ(panel.hintsUsed, 0);

    // Statistics only while they are switched on.
    panel.AcceptMessage(Message("OnEmptyItems"));
    EXPECT_EQ(gameInfo.GetStatValue("RanchISpyFinish", "name"), "");
    gameInfo.setGlobalBool("IsSaveStat", true);
    panel.hintClicks = 3;
    panel.hintsUsed = 1;
    panel.AcceptMessage(Message("OnEmptyItems"));
    EXPECT_EQ(gameInfo.GetStatValue("RanchISpyFinish", "name"), "Bug2");
    EXPECT_EQ(gameInfo.GetStatValue("RanchISpyFinish", "hint_click"), "3");
    EXPECT_EQ(gameInfo.GetStatValue("RanchISpyFinish", "hint_used"), "1");

    // Out to finish: once hidden the hub hears "FinishRanchISpy".
    hub.heard.clear();
    panel.AcceptMessage(Message("RanchISpyPanelOut"));
    panel.Update(1.0f);
    panel.Update(0.1f);
    EXPECT_EQ(hub.heard, std::vector<std::string>{"FinishRanchISpy"});
    EXPECT_EQ(panel.levelName, "");
    EXPECT_FLOAT_EQ(panel.slideOffset, -150.0f);
}

TEST_F(RanchISpyTest, TheIntroductoryDialogueHoldsTheSearchUnlessAGameIsSaved)
{
    std::ofstream("DialogWindowBeforeISpy.xml")
        << R"(<D><Dialogs Name="Bug"><Phrase nameWindow="DialogWindowLeft" textId="Intro"/></Dialogs></D>)";
    panel.LoadSettings();
    ASSERT_TRUE(panel.dialogs.HasDialog("Bug"));
    Message init("Init", "Bug2");
    init.getVariables().setInt("count_item", 3);

    // A saved game opens no dialogue: the counter comes in at once.
    TiXmlElement saved("SavedRanchISpy");
    saved.SetAttribute("nameISpy", "Bug2");
    gameInfo.SetSavedRanchISpy(&saved);
    panel.AcceptMessage(init);
    EXPECT_EQ(panel.dialogs.GetActiveDialogName(), "");
    EXPECT_FALSE(RanchISpyDialogPending);
    EXPECT_EQ(hub.heard, std::vector<std::string>{"RanchISpyPanelIn"});

    // Without one, "Bug2" opens the dialogue "Bug" and the search waits for
    // its end; the scripts bring the counter in.
    gameInfo.SetSavedRanchISpy(nullptr);
    hub.heard.clear();
    Scripts();
    panel.AcceptMessage(init);
    EXPECT_EQ(panel.dialogs.GetActiveDialogName(), "Bug");
    EXPECT_TRUE(RanchISpyDialogPending);
    EXPECT_TRUE(hub.heard.empty());
    panel.AcceptMessage(Message("OnKillDialog"));
    EXPECT_FALSE(RanchISpyDialogPending);
    EXPECT_EQ(Scripts(), "Init Bug2 0;OnKillDialog  0;");

    // Out to finish: the bed's tutorial is asked for only when its hint is
    // new and the ranch is past its first iteration.
    struct Case
    {
        bool shown;
        int level;
        bool asked;
    };
    for (const Case& c : {Case{false, 2, true}, Case{false, 1, false}, Case{true, 2, false}}) {
        gameInfo.HintClear("TrainShopBuyBed_2_Fermer");
        if (c.shown)
            gameInfo.ShowHint("TrainShopBuyBed_2_Fermer");
        gameInfo.setLocalInt("GardenLevelNumber", c.level);
        hub.heard.clear();
        panel.AcceptMessage(Message("RanchISpyPanelOut"));
        EXPECT_EQ(panel.slideState, 2);
        EXPECT_EQ(hub.heard == std::vector<std::string>{"StartTutorialAboutBed"}, c.asked) << c.shown << c.level;
    }
}

// The ranch gives the game its bee points; they go with the ranch.
TEST_F(RanchISpyTest, TheBeePointsOfADestroyedRanchAreForgotten)
{
    CreaturePoints points, others;
    RanchISpyBeePoints = &others;
    Game("Two").LoadLevel("Two", &points);
    EXPECT_EQ(RanchISpyBeePoints, &points);
    game->LoadLevel("Two", nullptr);
    EXPECT_EQ(RanchISpyBeePoints, &points) << "none keeps the last ones";
    game.reset();
    EXPECT_EQ(RanchISpyBeePoints, nullptr);

    // A game that gave none leaves another ranch's points alone.
    RanchISpyBeePoints = &others;
    Game("Two");
    game.reset();
    EXPECT_EQ(RanchISpyBeePoints, &others);
    RanchISpyBeePoints = nullptr;
}

} // namespace ranchispytest
