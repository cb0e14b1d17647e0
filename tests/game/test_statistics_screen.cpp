// The statistics screen: its layout per kind of level, the show sequence,
// the buttons and the delay before them, the developer keys; the chicken on
// its panel; the tips typed under the results and paged with the arrows.
#include "statistics/Match3Statistic.h"
#include "statistics/StatChickenPanel.h"
#include "statistics/StatEffects.h"
#include "BlankFrames.h"

#include "ControlsTestSupport.h"
#include "base/GameInfo.h"
#include "GameTestSupport.h"
#include "Match3TestSupport.h"

#include "core/Message.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/StreamingAnimation.h"
#include "render/TextTable.h"

#include "../core/FilesTestUtil.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <set>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Hands out pictures as its base does and answers each streaming animation with six blank frames,
// so that tests run without the real animation files.
class Shelf : public controlstest::PictureShelf {
public:
    std::shared_ptr<Render::StreamingAnimation> GetStreamingAnimation(const std::string& name) override
    {
        // Noted before the check for missing names, so the list also holds requests that were
        // refused.
        asked.push_back(name);
        if (missing.count(name))
            return nullptr;
        return std::make_shared<Render::StreamingAnimation>(std::make_shared<testsupport::BlankFrames>(6));
    }
    std::vector<std::string> asked;
    std::set<std::string> missing;
};

// Adds to the recorded sounds what the tips tests need: the ids of looped samples and each volume
// set on them.
class Sounds : public m3test::RecordingSounds {
public:
    int PlaySample(const std::string& name, bool loop) override
    {
        // The id comes from the base class, so ids in loops can be compared with those in the
        // recorded fades.
        const int id = m3test::RecordingSounds::PlaySample(name, loop);
        if (loop)
            loops.push_back(id);
        return id;
    }
    void SetSampleVolume(int id, float volume) override { volumes.emplace_back(id, volume); }
    int Count(const std::string& name) const { return int(std::count(played.begin(), played.end(), name)); }
    std::vector<int> loops;
    std::vector<std::pair<int, float>> volumes;
};

// A widget that notes what it gets and answers the match-3 screen's queries.
class Noting : public GUI::Widget {
public:
    explicit Noting(const std::string& name) : GUI::Widget(name) {}
    // Keeps the name alone; the data of a message is dropped, so tests on these widgets can tell
    // which messages came but not what they carried.
    void AcceptMessage(const Message& message) override { got.push_back(message.getPublisher()); }
    Message QueryState(const Message& query) override
    {
        // Read from the game info at the moment of the query, so a test can change the kind of
        // level after the screen has been built.
        if (query.is("IsBonusLevel"))
            return Message("IsBonusLevel", gameInfo.IsBonusLevel() ? "True" : "False");
        if (query.is("Get Time Parameters")) {
            Message answer("Time");
            answer.getVariables().setInt("TimeLeft", 40);
            answer.getVariables().setInt("LevelTime", 100);
            return answer;
        }
        if (query.is("CountStars"))
            return Message("Stars", "", 2);
        return Message();
    }
    int Count(const std::string& name) const { return int(std::count(got.begin(), got.end(), name)); }
    std::string Last() const { return got.empty() ? "" : got.back(); }
    std::vector<std::string> got;
};

// Money effects only (no pictures needed), two totals, a typed count, tips,
// and a button of 40 x 20 at (100, 300).
const char* const kLayout = R"(<Statistics>
  <normal_timed timeButton="2">
    <Money name="cell" font="f" pause="0" timeScale="1"><Pos x="0" y="0"/></Money>
    <Money name="clock" font="f" pause="0" timeScale="1"><Pos x="0" y="0"/></Money>
    <Money name="hint" font="f" pause="0" timeScale="1"><Pos x="0" y="0"/></Money>
    <Total pause="0.5" timeScale="1" pauseScalePanel="0.5"><Pos x="0" y="0"/></Total>
    <Total pause="9" timeScale="1" pauseScalePanel="0.5"><Pos x="0" y="0"/></Total>
    <Tips pause="0" timeScale="1"><Pos x="200" y="300"/></Tips>
    <TrainHint pause="0" timeScale="1" eff_time="0">%s</TrainHint>
  </normal_timed>
  <normal_relaxed timeButton="3">
    <Money name="clock" font="f" pause="0" timeScale="1"><Pos x="0" y="0"/></Money>
    <Total pause="0" timeScale="1" pauseScalePanel="0.5"><Pos x="0" y="0"/></Total>
    <Tips pause="0" timeScale="1"><Pos x="200" y="300"/></Tips>
  </normal_relaxed>
  <collector_timed timeButton="4">
    <Text name="Gold" pause="1" addPause="0.5" timeScale="2"><Pos x="10" y="20"/></Text>
    <Total pause="0" timeScale="1" pauseScalePanel="0.5"><Pos x="0" y="0"/></Total>
    <TrainHint pause="0" timeScale="1" eff_time="0"/>
  </collector_timed>
  <collector_relaxed timeButton="5"/>
  <bonus_level timeButton="6">
    <Money name="bomb" font="f" pause="0" timeScale="1"><Pos x="0" y="0"/></Money>
    <Total pause="0" timeScale="1" pauseScalePanel="0.5"><Pos x="0" y="0"/></Total>
    <Tips pause="0" timeScale="1"><Pos x="200" y="300"/></Tips>
  </bonus_level>
  <TrainTime pause="0" timeScale="1" eff_time="0">%s</TrainTime>
  <Button name="Next"><state normal="btn" active="btn" pressed="btn"/><position x="100" y="300"/></Button>
  <Button name="NoState"><position x="0" y="0"/></Button>
  <Button name="NoPicture"><state normal="nothing"/><position x="0" y="0"/></Button>
  <BonusButton name="BonusNext"><state normal="btn"/><position x="10" y="30"/></BonusButton>
</Statistics>)";

// Two keys for each path of a player.
const char* const kPath = "<SplineX time='0' key='0'/><SplineX time='1' key='9'/>"
                          "<SplineY time='0' key='0'/><SplineY time='1' key='9'/>";

// Fills both "%s" places of the layout, the coin shower's and the time fly's, with the same path.
// The loop count has to match the number of places: a find without a result makes replace throw.
std::string Layout()
{
    std::string text = kLayout;
    for (int i = 0; i < 2; ++i)
        text.replace(text.find("%s"), 2, kPath);
    return text;
}

// The tips of the text table for one test, removed again afterwards.
class TipTexts {
public:
    // Text i is stored under "Tips" and i + 1, so the first line given is tip 1. Create this
    // before any Tips object in a test: Tips keeps a pointer to the page in the table, and locals
    // are destroyed in reverse order.
    explicit TipTexts(const std::vector<std::string>& lines)
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string id = "Tips" + std::to_string(i + 1);
            auto* text = new TText("", lines[i]);
            Core::GetTextTable().texts[id] = text;
            ids.push_back(id);
        }
    }
    ~TipTexts()
    {
        for (const std::string& id : ids) {
            // Looks each text up again by its id and expects it to be there still, so a test must
            // not remove these entries itself.
            auto it = Core::GetTextTable().texts.find(id);
            delete it->second;
            Core::GetTextTable().texts.erase(it);
        }
    }
    std::vector<std::string> ids;
};

struct StatScreen : ::testing::Test {
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    Shelf shelf;
    Sounds sounds;
    controlstest::CursorScope cursor;
    // These four are handed to layers, and nothing here deletes them. They are good until the
    // destructor deletes the layers.
    Noting* screen = nullptr;
    Noting* leftArrow = nullptr;
    Noting* rightArrow = nullptr;
    Noting* bonusWidget = nullptr;
    std::unique_ptr<Match3Statistic> widget;
    TiXmlDocument doc;

    StatScreen()
    {
        // A fixed seed makes the random choices, such as the tips and the chicken's idling, the
        // same on each run.
        SeedRandom(11);
        gameInfo.SetBonusLevel(false);
        gameInfo.setLocalBool("RelaxMode", false);
        gameInfo.setLocalString("next level type", "match3");
        // With the last tip seen set to 1, a normal show picks tip 2 unless a test sets another
        // number.
        gameInfo.setLocalInt("CurrentTips", 1);
        gameInfo.setGlobalInt("NumOfTips", 6);
        gameInfo.setGlobalBool("DevMode", false);
        shelf.Add("btn", controlstest::Solid(40, 20, Color(255, 255, 255, 255)));
        AddLayer("Match3", screen = new Noting("Match3"));
        // The screen finds the arrows by name, and they get "Enable" and "Disable" from the tips;
        // keeping their pointers lets tests read the last message.
        auto* layer = AddLayer("Match3Statistic", leftArrow = new Noting("Stat_Left_Arrow"));
        layer->AddWidget(rightArrow = new Noting("Stat_Right_Arrow"));
        layer->AddWidget(new Noting("Caption"));
        AddLayer("BonusMatch3Statistic", new Noting("Caption"));
        AddLayer("BonusWidget", bonusWidget = new Noting("BonusWidget"));
        // The layout is read from this file when the statistics are shown, not when the widget is
        // made, so a test may rewrite or remove it before a show.
        filestest::WriteFile("Statistics.xml", Layout());
        doc.Parse("<Match3Statistic name='Statistic'><position x='200' y='100'/></Match3Statistic>");
        // The widget's position of (200, 100) has to be added to a layout position to get the
        // point to click.
        widget.reset(static_cast<Match3Statistic*>(CreateMatch3Statistic(doc.RootElement())));
    }
    ~StatScreen() override
    {
        // The widget goes first, while the layers it sends messages to still exist. The queue is
        // emptied after both, so nothing they posted reaches the next test.
        widget.reset();
        Core::guiManager().DeleteAllLayers();
        Core::messageManager.ClearAll();
        // gameInfo is global and outlives the fixture, so the switches that change the kind of
        // level are put back for other tests.
        gameInfo.SetBonusLevel(false);
        gameInfo.setLocalBool("RelaxMode", false);
        gameInfo.setGlobalBool("DevMode", false);
    }
    Layer* AddLayer(const std::string& name, GUI::Widget* first)
    {
        auto* layer = new Layer(name);
        layer->AddWidget(first);
        Core::guiManager().AddLayer(layer);
        return layer;
    }
    // Calls the widget directly and bypasses the message queue, so the effect is immediate and the
    // queue holds what the screen itself posted.
    void Send(const std::string& name, const std::string& data = "") { widget->AcceptMessage(Message(name, data)); }
    // Gives the keys in the order of the screen's own container; the expected lists in the tests
    // are therefore written alphabetically.
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (const auto& e : widget->effectsByName)
            keys.push_back(e.first);
        return keys;
    }
    // Answers null both for an unknown key and for an effect of another type. Each show builds the
    // effects anew, so a pointer from here must be fetched again after PlayAndShow or a repeat by
    // key.
    template <class T> T* Effect(const std::string& key) const
    {
        auto it = widget->effectsByName.find(key);
        return it == widget->effectsByName.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }
    // A level played to its end: start, money, the result, then "show".
    void PlayAndShow(const char* levelType = "match3")
    {
        // The level type is set before "start level" and stays set afterwards, so a later
        // PlayAndShow without an argument goes back to "match3".
        gameInfo.setLocalString("next level type", levelType);
        Send("start level");
        Send("Set Chips Money", "1000");
        // The record is filled in by hand after the level has started and before "show", which
        // works from these figures: money 1000, time bonus 70 and trophy bonus 40 make a total of
        // 1110.
        widget->record.timePass = 40;
        widget->record.levelTime = 100;
        widget->record.timeBonus = 70;
        widget->record.bonusForTrophy = 40;
        widget->record.countGoldenCells = 12;
        Send("show");
    }
};

// ---- layout and show ----------------------------------------------------------------------------

TEST_F(StatScreen, EachKindOfLevelReadsItsSectionTipsTextsAndCoinShower)
{
    // Each case names the flags that choose a section and what must come of it: the effects' keys,
    // the button delay from that section's timeButton, and whether the coin shower runs.
    const struct {
        const char* what;
        bool bonus, relax;
        const char* levelType;
        float delay;
        std::vector<std::string> keys;
        bool coinsEnabled;
    } cases[] = {
        {"normal", false, false, "match3", 2.0f, {"cell", "clock", "hint", "tip", "total"}, true},
        {"relaxed", false, true, "match3", 3.0f, {"clock", "tip", "total"}, false},
        // Without "textId" the text is "x" and the golden cells: one effect a character.
        {"collector", false, false, "collector", 4.0f, {"Gold0", "Gold1", "Gold2", "total"}, false},
        {"bonusLevel type", false, false, "bonusLevel", 4.0f, {"Gold0", "Gold1", "Gold2", "total"}, false},
        {"collector relaxed", false, true, "collector", 5.0f, {}, false},
        // A bonus level never shows a tip, even when its section has one.
        {"bonus", true, false, "match3", 6.0f, {"bomb", "total"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gameInfo.SetBonusLevel(c.bonus);
        gameInfo.setLocalBool("RelaxMode", c.relax);
        PlayAndShow(c.levelType);
        // Two Total elements in the normal section still give one "total" key.
        EXPECT_EQ(Keys(), c.keys);
        EXPECT_FLOAT_EQ(widget->buttonDelay, c.delay);
        // The shower needs a TrainHint with a path. The relaxed section has no such element and
        // the collector's has one without keys, so it is off in both.
        EXPECT_EQ(widget->bonusFlyPlayer->disabled, !c.coinsEnabled);
    }
    // The collector's text: "x12", letter by letter, from "Pos" with the delays.
    gameInfo.SetBonusLevel(false);
    gameInfo.setLocalBool("RelaxMode", false);
    // Shown once more because the last case in the table was a bonus level, whose effects have
    // replaced the collector's.
    PlayAndShow("collector");
    auto* x = Effect<TextAppear>("Gold0");
    auto* two = Effect<TextAppear>("Gold2");
    ASSERT_TRUE(x && two);
    EXPECT_EQ(x->text + Effect<TextAppear>("Gold1")->text + two->text, "x12");
    EXPECT_EQ(x->fontName, "Stat_Text");
    EXPECT_EQ(x->position, IPoint(10, 20));
    // The third character waits pause + 2 * addPause = 1 + 2 * 0.5 = 2 seconds.
    EXPECT_FLOAT_EQ(two->pause, 2.0f);
    EXPECT_FLOAT_EQ(two->timeScale, 2.0f);
}

TEST_F(StatScreen, OnlyTheFirstTotalCountsAndTheFiguresReachTheirEffectsInOrder)
{
    PlayAndShow();
    auto* total = Effect<Total>("total");
    ASSERT_NE(total, nullptr);
    // The layout's second Total has a pause of 9, so 0.5 shows that the first one was kept.
    EXPECT_FLOAT_EQ(total->pause, 0.5f);

    // Steps 9 to 11: the clock from 0 to the time bonus, the level's money,
    // the bonus from 0, the total.
    EXPECT_EQ(Effect<Money>("clock")->target, 70);
    // The level's money stands at its full amount from the start, while the bonus below begins at
    // 0 and counts up to 40.
    EXPECT_EQ(Effect<Money>("cell")->shown, 1000.0f);
    EXPECT_EQ(Effect<Money>("hint")->target, 40);
    EXPECT_EQ(Effect<Money>("hint")->shown, 0.0f);
    EXPECT_EQ(total->money, 1000 + 70 + 40);
    EXPECT_EQ(widget->screenState, Match3Statistic::FadingIn);
    EXPECT_EQ(widget->moneyFlyPlayer->text.empty(), true); // no settings: idle

    // Relax: the clock starts but gets no money; the bonus takes the time.
    gameInfo.setLocalBool("RelaxMode", true);
    PlayAndShow();
    EXPECT_EQ(Effect<Money>("clock")->target, 0);
    EXPECT_EQ(Effect<Money>("clock")->state, StatEffect::Appearing);
    // The time bonus of 70 is added to the trophy bonus of 40, so the total is the same 1110 as in
    // a timed level though the clock shows no money.
    EXPECT_EQ(Effect<Total>("total")->money, 1000 + 110);

    // Bonus level: the bombs, the stars asked for and the level finished.
    gameInfo.setLocalBool("RelaxMode", false);
    gameInfo.SetBonusLevel(true);
    gameInfo.setLocalString("next level type", "match3");
    // Started without PlayAndShow so that the money and bonuses it sets do not get in; the bombs
    // are what is looked at here.
    Send("start level");
    widget->record.timePass = 40;
    widget->record.countbomb3 = 2;
    Send("show");
    // Two of these bombs bring 200, so one counts for 100.
    EXPECT_EQ(Effect<Money>("bomb")->target, 200);
    // The exact list also shows that neither of the two earlier shows, which were no bonus levels,
    // sent this widget anything.
    EXPECT_EQ(bonusWidget->got, (std::vector<std::string>{"FinishBonusLevel"}));
}

TEST_F(StatScreen, ButtonsStandByHalfTheirPictureAndWaitForTheDelay)
{
    PlayAndShow();
    ASSERT_EQ(widget->buttons.GetButtons().size(), 1u); // no state, no picture: skipped
    HandButton* next = widget->buttons.GetButtons()[0];
    EXPECT_EQ(next->name, "Next");
    // The layout gives the corner (100, 300); half of the 40 x 20 picture is added, which makes
    // the position (120, 310).
    EXPECT_EQ(next->GetPosition(), IPoint(120, 310));
    // Empties the queue so that the checks below see what the clicks posted and nothing from the
    // show.
    Core::messageManager.ClearAll();

    // A click within the delay finishes everything at once, once.
    widget->Update(1.0f);
    // The widget's own position plus the button's middle, (320, 410) on the screen.
    const IPoint onButton(200 + 120, 100 + 310);
    // One second is inside the delay of 2. The click is taken even though it lies on the button,
    // and it skips the show instead of pressing.
    EXPECT_TRUE(widget->MouseDown(onButton));
    widget->MouseUp(onButton);
    EXPECT_EQ(screen->Count("Finish statistic"), 1);
    EXPECT_EQ(Effect<Money>("cell")->state, StatEffect::Shown);
    EXPECT_TRUE(controlstest::TakeMessages().empty());

    // Now the button takes the click.
    widget->Update(0.01f);
    widget->Draw();
    widget->MouseMove(onButton);
    widget->MouseDown(onButton);
    widget->MouseUp(onButton);
    // The count stays at 1: a click after the skip does not finish the statistics again.
    EXPECT_EQ(screen->Count("Finish statistic"), 1);
    const auto posted = controlstest::TakeMessages();
    EXPECT_NE(std::find(posted.begin(), posted.end(), "Next:press"), posted.end());

    // Bonus levels use their own buttons.
    gameInfo.SetBonusLevel(true);
    // In a bonus level the BonusButton elements are read in place of the Button ones, so there is
    // again one button.
    PlayAndShow();
    ASSERT_EQ(widget->buttons.GetButtons().size(), 1u);
    EXPECT_EQ(widget->buttons.GetButtons()[0]->name, "BonusNext");
}

TEST_F(StatScreen, HideCreditsOnceAndTheDeveloperKeysRepeatOrClose)
{
    gameInfo.setLocalInt("Cash", 0);
    gameInfo.setLocalBool("RelaxMode", true);
    PlayAndShow();
    Send("Set Chips Money", "5000"); // the bonus stays below its share
    // In relax mode this already holds the time bonus: 40 + 70 = 110.
    const int bonus = widget->record.bonusForTrophy;
    Send("KeyPress", "114"); // outside developer mode: nothing
    EXPECT_EQ(widget->record.bonusForTrophy, bonus);
    gameInfo.setGlobalBool("DevMode", true);
    // Moves the clock on so that finding it in Appearing after the next key proves that the
    // effects were started afresh.
    Effect<Money>("clock")->Update(5.0f);
    Send("KeyPress", "114");
    // Shown again: the layout afresh, and the relax merge once more.
    EXPECT_EQ(widget->record.bonusForTrophy, bonus + 70);
    EXPECT_EQ(Effect<Money>("clock")->state, StatEffect::Appearing);
    Send("KeyPress", "115");
    // This key posts the request to hide and does no closing itself; the "Hide" messages below do
    // that.
    EXPECT_EQ(controlstest::TakeMessages(), (std::vector<std::string>{"Hide statistic:"}));

    Send("Hide");
    // The second "Hide" finds the screen closed, and one "End statistic" is all that may be
    // posted.
    Send("Hide");
    EXPECT_EQ(widget->screenState, Match3Statistic::Closed);
    EXPECT_EQ(controlstest::TakeMessages(), (std::vector<std::string>{"End statistic:"}));
    EXPECT_GE(gameInfo.getLocalInt("Cash", 0), 503);
}

TEST_F(StatScreen, AMissingFileOrSectionLeavesWhatCanStillBeShown)
{
    // No section for the relaxed collector: the root's buttons still come.
    gameInfo.setLocalBool("RelaxMode", true);
    // The file has a root button and a root Tips element but no section. The button is still read,
    // while tips count inside a section alone, so no effect appears.
    filestest::WriteFile("Statistics.xml",
                         "<Statistics><Button name='Next'><state normal='btn'/><position x='0' y='0'/></Button>"
                         "<Tips/></Statistics>");
    PlayAndShow("collector");
    EXPECT_TRUE(Keys().empty());
    // The delay comes from the section, so without one the buttons can be used at once.
    EXPECT_EQ(widget->buttonDelay, 0.0f);
    EXPECT_EQ(widget->buttons.GetButtons().size(), 1u);
    EXPECT_NE(log.Text().find("No section \"collector_relaxed\""), std::string::npos);

    // No file at all: an empty screen that still computes and pays.
    std::filesystem::remove("Statistics.xml");
    gameInfo.setLocalInt("Cash", 0);
    PlayAndShow();
    EXPECT_TRUE(Keys().empty());
    EXPECT_TRUE(widget->buttons.GetButtons().empty());
    EXPECT_EQ(widget->buttonDelay, 0.0f);
    // Relax mode is still on, so the bonus is 40 + 70 = 110. The sum does not depend on any Total
    // effect being there to show it.
    EXPECT_EQ(widget->totalMoney, 1000 + 110);
    // Updating, drawing and an arrow press must all cope with a screen that has no effects,
    // buttons or tip.
    widget->Update(0.5f);
    widget->Draw();
    Send("Left_Arrow_Press");
    Send("Hide");
    EXPECT_GE(gameInfo.getLocalInt("Cash", 0), 503);
    EXPECT_NE(log.Text().find("Statistics.xml"), std::string::npos);
}

TEST_F(StatScreen, TheTimeRatioIsHeldWithinZeroAndOne)
{
    // The time fly makes 8 + trunc(8 * ratio) groups, each led by a "$".
    const struct {
        // The ratio is the share of time left. 40 of 100 leaves 0.6, and trunc(8 * 0.6) = 4 gives
        // 12 groups. A level time of 0 counts as ratio 0 and gives 8. 150 of 100 would be -0.5 and
        // is held at 0, and -50 would be 1.5 and is held at 1, which gives 16.
        int timePass, levelTime;
        int groups;
    } cases[] = {{40, 100, 12}, {0, 100, 16}, {40, 0, 8}, {150, 100, 8}, {-50, 100, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.timePass) + " of " + std::to_string(c.levelTime));
        PlayAndShow();
        // PlayAndShow puts its own times into the record, so the case's times are written
        // afterwards and the statistics shown again by key.
        widget->record.timePass = c.timePass;
        widget->record.levelTime = c.levelTime;
        // Outside developer mode this key does nothing; the same key a line later, with the mode
        // on, does the showing.
        Send("KeyPress", "114");
        gameInfo.setGlobalBool("DevMode", true);
        Send("KeyPress", "114");
        gameInfo.setGlobalBool("DevMode", false);
        int groups = 0;
        // Items of kind 0 are the "$" signs, one to a group, so counting them counts the groups.
        for (const auto& item : widget->timeFlyPlayer->items)
            groups += item->kind == 0;
        EXPECT_EQ(groups, c.groups);
    }
}

// ---- chicken ----------------------------------------------------------------------------------

struct Chicken : StatScreen {
    // A member of the derived fixture, so it is destroyed before the base destructor runs and
    // while the layers still stand.
    std::unique_ptr<StatChickenPanel> panel;
    Chicken()
    {
        // The document lives no longer than this constructor, so the panel has to take what it
        // needs from the element during the create call.
        TiXmlDocument d;
        d.Parse("<StatChickenPanel name='hen'><position x='10' y='20'/></StatChickenPanel>");
        panel.reset(static_cast<StatChickenPanel*>(CreateStatChickenPanel(d.RootElement())));
    }
    // Runs the current animation to its end and lets the next one start.
    void NextAnimation()
    {
        // At most 200 steps of 0.05, ten seconds of play, so an animation that never ends cannot
        // hang the test. The current animation must exist, since the result is used without a
        // check.
        for (int i = 0; i < 200 && panel->Animation(panel->currentAnimation)->IsPlaying(); ++i)
            panel->Update(0.05f);
        // Seeing that an animation has ended and starting the next takes one more update.
        panel->Update(0.01f);
    }
    IPoint HotSpot() const
    {
        // The panel's position (10, 20), plus the bird's offset and base, plus a point on its
        // body. The offset changes while the bird drops or walks, so this is worked out anew for
        // each click.
        return IPoint(10 + panel->chickenOffset.x + panel->chickenBase.x + 65,
                      20 + panel->chickenOffset.y + panel->chickenBase.y + 40);
    }
};

TEST_F(Chicken, DropsThenRunsItsTurnAtItsSpeedsThenIdles)
{
    panel->Update(1.0f); // nothing loaded: nothing moves
    EXPECT_EQ(panel->fallTimer, 1.0f);
    panel->AcceptMessage(Message("FirstStartLayer"));
    // Fifteen animations are asked for by the first start message, and none before it.
    EXPECT_EQ(shelf.asked.size(), 15u);
    EXPECT_TRUE(panel->Animation("Look")->IsMirrored());
    EXPECT_EQ(panel->chickenBase, IPoint(150, 460));
    EXPECT_EQ(panel->currentAnimation, "Fall");
    // The bird begins 500 below its base and the offset shrinks to 0 as it drops into place.
    EXPECT_EQ(panel->chickenOffset.y, 500);

    // The drop: from 0.5 down to exactly 0, the height from the curve.
    panel->Update(0.25f);
    EXPECT_GT(panel->chickenOffset.y, 0);
    EXPECT_LT(panel->chickenOffset.y, 450);
    // 0.25 + 0.3 is more than the half second of the drop. The timer must stop at exactly 0 and
    // the offset with it, not run past.
    panel->Update(0.3f);
    EXPECT_EQ(panel->fallTimer, 0.0f);
    EXPECT_EQ(panel->chickenOffset.y, 0);

    // The steps of the turn in order, each with its speed. "Look" stands twice because it is
    // played twice in a row.
    const std::vector<std::pair<std::string, float>> turn = {
        {"Stand", 1.5f}, {"Look", 1.5f}, {"Look", 1.5f}, {"Stand", 1.7f}, {"Jump", 1.5f}};
    for (const auto& step : turn) {
        NextAnimation();
        EXPECT_EQ(panel->currentAnimation, step.first);
        EXPECT_FLOAT_EQ(panel->animationSpeed, step.second);
    }
    // All five steps are counted and nothing is left in the queue, which is the point where random
    // idling takes over.
    EXPECT_EQ(panel->introSteps, 5);
    EXPECT_TRUE(panel->queuedAnimation.empty());
    // Then random idling, at the speed last set.
    NextAnimation();
    EXPECT_FLOAT_EQ(panel->animationSpeed, 1.5f);

    // A bonus level stands the bird elsewhere.
    gameInfo.SetBonusLevel(true);
    panel->AcceptMessage(Message("Reset"));
    // "Reset" chooses the base again, so the change of level type takes effect without loading a
    // new panel.
    EXPECT_EQ(panel->chickenBase, IPoint(130, 377));
}

TEST_F(Chicken, ClicksRuffleOnlyAfterTheJumpAndTheMessagesReact)
{
    panel->LoadAnimations();
    // More than the whole drop in one update, so the turn can begin.
    panel->Update(0.6f);
    // During the turn (before "Jump"): the sound only; the click is never taken.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(panel->MouseDown(HotSpot()));
        // The clicks fall on "Fall", "Stand", "Look" and "Look"; the fourth step on then leaves
        // the bird in its second "Stand", as checked below.
        NextAnimation();
    }
    EXPECT_EQ(sounds.Count("ChickenOnPanelLong"), 4);
    EXPECT_EQ(panel->currentAnimation, "Stand");
    EXPECT_EQ(cursor.Look(), "pressed");
    NextAnimation();
    EXPECT_EQ(panel->currentAnimation, "Jump");
    EXPECT_FALSE(panel->MouseDown(HotSpot()));
    const std::string ruffle = panel->currentAnimation;
    // Which of the two is played is chosen at random, so either is accepted.
    EXPECT_TRUE(ruffle == "Tousle" || ruffle == "Stroke") << ruffle;
    EXPECT_FLOAT_EQ(panel->animationSpeed, 1.4f);
    // Moves the ruffle off its first frame, so that a wrong restart by the next click would show
    // as a changed frame.
    panel->Update(0.05f);
    const int frame = panel->Animation(ruffle)->GetCurrentFrame();
    panel->MouseDown(HotSpot()); // while ruffled: the sound only
    EXPECT_EQ(panel->Animation(ruffle)->GetCurrentFrame(), frame);
    // Four clicks during the turn, one that ruffled and one while ruffled make six sounds.
    EXPECT_EQ(sounds.Count("ChickenOnPanelLong"), 6);
    // Off the bird: nothing.
    EXPECT_FALSE(panel->MouseDown(IPoint(HotSpot().x + 30, HotSpot().y)));
    // A point 30 to the right of the hot spot misses the bird and leaves the count at six.
    EXPECT_EQ(sounds.Count("ChickenOnPanelLong"), 6);

    // "See" starts once; "Out" always restarts the jump.
    panel->AcceptMessage(Message("Sound"));
    EXPECT_EQ(panel->currentAnimation, "See");
    panel->Update(0.1f);
    const int seeFrame = panel->Animation("See")->GetCurrentFrame();
    // The name of this message does not matter; its data "down" is enough to call for "See". As
    // "See" is already playing, its frame must stay where it was.
    panel->AcceptMessage(Message("anything", "down"));
    EXPECT_EQ(panel->Animation("See")->GetCurrentFrame(), seeFrame);
    for (int i = 0; i < 2; ++i) {
        panel->AcceptMessage(Message("Out"));
        EXPECT_EQ(panel->currentAnimation, "Jump");
        EXPECT_EQ(panel->Animation("Jump")->GetCurrentFrame(), panel->Animation("Jump")->GetFirstFrame());
        EXPECT_FLOAT_EQ(panel->animationSpeed, 2.0f);
        // Lets the jump advance, so that finding the first frame on the second round proves a real
        // restart.
        panel->Update(0.1f);
    }
}

TEST_F(Chicken, WalksKeepTheBirdNearItsBaseAndAMissingAnimationIsNeverPlayed)
{
    shelf.missing.insert("ChickenPanelLong_Scratch");
    panel->LoadAnimations();
    // Fourteen of the fifteen are kept; the refused one is logged and left out instead of being
    // stored as a null entry.
    EXPECT_EQ(panel->chickenAnimations.size(), 14u);
    EXPECT_NE(log.Text().find("ChickenPanelLong_Scratch"), std::string::npos);
    panel->Update(0.6f);
    int walks = 0;
    for (int i = 0; i < 400; ++i) {
        // The missing animation can still be picked while idling. It is handled apart because
        // NextAnimation would use its null pointer.
        if (panel->currentAnimation == "Scratch") {
            panel->Update(0.01f); // a missing animation ends at once
            continue;
        }
        const std::string before = panel->currentAnimation;
        const int x = panel->chickenOffset.x;
        NextAnimation();
        if (before == "GoLeft" || before == "GoRight") {
            ++walks;
            // "GoLeft" adds 5 to the offset and "GoRight" takes 5 away. The first is chosen when
            // the offset is below 0, the second otherwise, so from 0 the bird goes to -5 and then
            // back to 0.
            EXPECT_EQ(panel->chickenOffset.x, x + (before == "GoLeft" ? 5 : -5));
            EXPECT_EQ(before == "GoLeft", x < 0);
        }
        EXPECT_LE(std::abs(panel->chickenOffset.x), 5);
    }
    // Without a single walk the checks in the loop would have proved nothing.
    EXPECT_GT(walks, 0);
    panel->Draw();
}

// ---- tips -------------------------------------------------------------------------------------

struct TipsTest : StatScreen {
    // A member rather than a local, so the element given to Reset stays valid while the test uses
    // the Tips object.
    TiXmlDocument tipDoc;
    std::unique_ptr<Tips> MakeTips(int numberOfTips, const char* sound = "typing")
    {
        // The number of tips is set before the object is made and reset. Start is left to the
        // test, because that is where the tip is chosen.
        gameInfo.setGlobalInt("NumOfTips", numberOfTips);
        tipDoc.Parse((std::string("<Tips pause='1' timeScale='1' fly_effect_sound='") + sound +
                      "'><Pos x='300' y='400'/></Tips>")
                         .c_str());
        auto tips = std::make_unique<Tips>();
        tips->Reset(tipDoc.RootElement());
        return tips;
    }
    void WriteAll(Tips& tips)
    {
        // Bounded at 400 steps of 0.05, twenty seconds, in case the typing never ends. It returns
        // as soon as the state is no longer Appearing.
        for (int i = 0; i < 400 && tips.state == StatEffect::Appearing; ++i)
            tips.Update(0.05f);
    }
};

TEST_F(TipsTest, TheNextTipIsChosenAndKeptInTheProfile)
{
    TipTexts texts({"one", "two", "three", "four", "five", "six"});
    const struct {
        const char* what;
        int numberOfTips, current;
        bool relax;
        // The stored number is the profile's CurrentTips after Start. A shown value of -1 marks a
        // random choice, for which the stored number alone is checked.
        int shown, stored;
    } cases[] = {
        {"a new player sees tip 2", 6, 1, false, 2, 2},
        {"next in order", 6, 4, false, 5, 5},
        {"relax skips 3", 6, 2, true, 4, 4},
        {"one tip only", 1, 1, false, 1, 1},
        {"fewer than one counts as one", 0, 1, false, 1, 1},
        {"past the count takes the random branch", 6, 9, false, -1, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gameInfo.setLocalBool("RelaxMode", c.relax);
        // Starting a tip goes on from this number: 4 gives 5, and in relax mode 2 gives 4 because
        // tip 3 is passed over.
        gameInfo.setLocalInt("CurrentTips", c.current);
        auto tips = MakeTips(c.numberOfTips);
        tips->Start();
        if (c.shown > 0) {
            EXPECT_EQ(tips->currentTip, c.shown);
        }
        EXPECT_EQ(gameInfo.getLocalInt("CurrentTips", 0), c.stored);
    }
    // All seen: random among 1..n-1, never the last, the profile kept.
    gameInfo.setLocalBool("RelaxMode", false);
    std::set<int> seen;
    // Sixty draws are enough for all five tips to turn up. The set comparison also fails if tip 6
    // is ever drawn.
    for (int i = 0; i < 60; ++i) {
        gameInfo.setLocalInt("CurrentTips", 6);
        auto tips = MakeTips(6);
        tips->Start();
        seen.insert(tips->currentTip);
        EXPECT_EQ(gameInfo.getLocalInt("CurrentTips", 0), 6);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(TipsTest, LettersTypeInWithTheirDelaysAndEachLineSoundsOnce)
{
    // CurrentTips is 1, so tip 2 is shown, the text with three lines of two letters. The line
    // breaks produce no letters, which leaves six.
    TipTexts texts({"first", "ab\ncd\nef"});
    auto tips = MakeTips(6);
    tips->Start();
    ASSERT_NE(tips->currentPage, nullptr);
    const size_t lines = tips->currentPage->lines.size();
    ASSERT_EQ(lines, 3u);
    ASSERT_EQ(tips->letters.size(), 6u);
    ASSERT_EQ(tips->lineTrails.size(), 3u);
    // Line L waits pause + 0.4 L, letter i another 0.025 i; each at scale 4.
    EXPECT_FLOAT_EQ(tips->letters[1]->pause, 1.025f);
    EXPECT_FLOAT_EQ(tips->letters[2]->pause, 1.4f);
    EXPECT_FLOAT_EQ(tips->letters[5]->pause, 1.825f);
    EXPECT_FLOAT_EQ(tips->letters[0]->timeScale, 4.0f);
    EXPECT_EQ(tips->letters[0]->fontName, "TextInPanel");
    EXPECT_FLOAT_EQ(tips->lineTrails[2]->delay, 1.8f);
    // Both arrows are off while the letters are being typed, so paging cannot begin before the
    // page is complete.
    EXPECT_EQ(leftArrow->Last(), "Disable");
    EXPECT_EQ(rightArrow->Last(), "Disable");
    ASSERT_EQ(sounds.loops.size(), 1u);

    WriteAll(*tips);
    EXPECT_EQ(tips->state, StatEffect::Shown);
    EXPECT_EQ(sounds.Count("StatisticLineTips"), 3);
    // The typing sound faded out and let go; its volume never left 0..1.
    ASSERT_FALSE(sounds.fades.empty());
    // The sound that is faded must be the same looped sample that was started, and -1 then marks
    // that none is held.
    EXPECT_EQ(sounds.fades.back().id, sounds.loops[0]);
    EXPECT_FLOAT_EQ(sounds.fades.back().time, 0.5f);
    EXPECT_EQ(tips->sampleId, -1);
    for (const auto& v : sounds.volumes)
        EXPECT_TRUE(v.second >= 0.0f && v.second <= 1.0f) << v.second;
    // Tip 2 shown: back to tip 1 allowed, forward not.
    EXPECT_EQ(leftArrow->Last(), "Enable");
    EXPECT_EQ(rightArrow->Last(), "Disable");
}

TEST_F(TipsTest, StartDisappearShowsThePageAndStopsTheTyping)
{
    TipTexts texts({"first", "second"});
    auto tips = MakeTips(6);
    tips->Start();
    // 0.2 is less than the pause of 1, so the page is skipped before its first letter has come in.
    tips->Update(0.2f);
    tips->StartDisappear();
    EXPECT_EQ(tips->state, StatEffect::Shown);
    ASSERT_EQ(sounds.fades.size(), 1u);
    EXPECT_EQ(sounds.fades[0].volume, 0.0f);
    // The typing sound was let go when the page was skipped, so destroying the object must not
    // fade it a second time.
    tips.reset(); // nothing left to fade
    EXPECT_EQ(sounds.fades.size(), 1u);
}

TEST_F(TipsTest, PagingCrossFadesAndSetsTheArrows)
{
    TipTexts texts({"one", "two", "three", "four", "five", "six"});
    gameInfo.setLocalInt("CurrentTips", 3);
    gameInfo.setLocalBool("RelaxMode", false);
    auto tips = MakeTips(6);
    tips->Start(); // tip 4
    WriteAll(*tips);
    // Kept to show that the old page stays current during the first half of the change.
    TText* four = tips->currentPage;

    tips->AcceptMessage(Message("Right_Arrow_Press")); // at the newest: ignored
    EXPECT_FALSE(tips->switching);
    tips->AcceptMessage(Message("Left_Arrow_Press"));
    EXPECT_TRUE(tips->switching);
    EXPECT_EQ(tips->currentTip, 3);
    EXPECT_EQ(rightArrow->Last(), "Enable");
    tips->AcceptMessage(Message("Left_Arrow_Press")); // while switching: ignored
    EXPECT_EQ(tips->currentTip, 3);
    // The change takes 0.2 in all. After the first 0.1 the old page is still current; after the
    // second the new one is, and paging is allowed again.
    tips->Update(0.1f);
    EXPECT_EQ(tips->currentPage, four);
    tips->Update(0.1f);
    EXPECT_FALSE(tips->switching);
    EXPECT_EQ(tips->currentPage, Tips::TipText(3));

    // Relax mode steps over tip 3 both ways.
    gameInfo.setLocalBool("RelaxMode", true);
    // From tip 3 a step back leads to 2, and the step forward from there leads past 3 to 4.
    tips->AcceptMessage(Message("Left_Arrow_Press"));
    EXPECT_EQ(tips->currentTip, 2);
    tips->Update(0.2f);
    tips->AcceptMessage(Message("Right_Arrow_Press"));
    EXPECT_EQ(tips->currentTip, 4);
    tips->Update(0.2f);

    // Direct calls that may not page report it and page all the same.
    tips->SetNextTip();
    // Tip 4 is the newest one reached, so the message would be ignored here. The direct call logs
    // the complaint and still moves on to 5.
    EXPECT_EQ(tips->currentTip, 5);
    EXPECT_NE(log.Text().find("Try to set next Tip, but can't"), std::string::npos);
    tips->Update(0.2f);
    // Relax mode is still on, so the steps from 5 go to 4, 2 and 1, and the calls after that start
    // from the first tip.
    for (int i = 0; i < 4; ++i) {
        tips->SetPrevTip();
        tips->Update(0.2f);
    }
    tips->SetPrevTip();
    EXPECT_NE(log.Text().find("Try to set prev Tip, but can't"), std::string::npos);
    EXPECT_EQ(leftArrow->Last(), "Disable");
}

TEST_F(StatScreen, TheArrowsReachTheTipOnlyWhenThereIsOne)
{
    TipTexts texts({"one", "two", "three"});
    // The show moves on to tip 3, the last of the three texts, which leaves tip 2 to page back to.
    gameInfo.setLocalInt("CurrentTips", 2);
    PlayAndShow();
    auto* tips = Effect<Tips>("tip");
    ASSERT_NE(tips, nullptr);
    // Finishes the typing at once; an arrow pressed before the page is complete would not turn it.
    widget->Skip();
    EXPECT_EQ(tips->state, StatEffect::Shown);
    Send("Left_Arrow_Press");
    EXPECT_EQ(tips->currentTip, 2);
    EXPECT_TRUE(tips->switching);
    gameInfo.SetBonusLevel(true);
    // This show replaces the effects, so the tips pointer from above must not be used any more. It
    // also drops the Tips effect before the texts it points to are removed at the end of the test.
    PlayAndShow();
    EXPECT_EQ(Effect<Tips>("tip"), nullptr);
    // With no tip on the screen the press has to pass without effect; reaching the end of the test
    // is the check.
    Send("Left_Arrow_Press");
}

} // namespace
