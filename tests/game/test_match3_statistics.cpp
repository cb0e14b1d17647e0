#include "statistics/Match3Statistic.h"
#include "statistics/Match3StatFile.h"

#include "base/GameInfo.h"
#include "GameTestSupport.h"
#include "base/LuaCalls.h"

#include "core/LuaBridge.h"
#include "core/Message.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

extern "C" {
#include <lua.h>
}

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The match-3 screen as the statistics see it: fixed answers to the four
// queries, every message noted.
class ScreenStandIn : public GUI::Widget {
public:
    ScreenStandIn() : GUI::Widget("Match3") {}
    // Kept as "publisher|data", so a message without data ends in the bar, as in "chip dead|".
    void AcceptMessage(const Message& message) override { got.push_back(message.getPublisher() + "|" + message.getData()); }
    Message QueryState(const Message& query) override
    {
        // The flag travels as the texts "True" and "False", not as a number.
        if (query.is("IsBonusLevel"))
            return Message("IsBonusLevel", bonus ? "True" : "False");
        if (query.is("Get Level Name"))
            return Message("Name", levelName);
        if (query.is("GetTimeSub"))
            return Message("TimeSub", "", timeSub);
        if (query.is("Get Time Parameters")) {
            Message answer("Time");
            // Sent as "TimeLeft", yet it ends up in record.timePass and counts as time used: with
            // 30 of 100 the bonus rests on the remaining 70.
            answer.getVariables().setInt("TimeLeft", timePass);
            answer.getVariables().setInt("LevelTime", levelTime);
            return answer;
        }
        // A query not listed above gets an empty message, so a new query from the widget needs its
        // own branch here.
        return Message();
    }
    std::vector<std::string> got;
    bool bonus = false;
    std::string levelName = "Meadow";
    int timeSub = 1;
    int timePass = 30, levelTime = 100;
};

// The position in this array is the trophy's id. The script's table is built from it and Won()
// looks up by it, so both follow when the order changes.
const char* const kTrophies[] = {"videoclip", "Frame4", "Clock", "Fruits1", "Fruits2", "Fruits3",
                                 "plate_bee", "plate_bomb", "plate_fireworks", "Gold1", "Goldpot",
                                 "Chest", "TomatoGold", "Globe", "Chemistry", "Magic", "Sweet"};

// The fixture owns the widget, but hands the layer with the screen to the GUI manager and keeps
// only a plain pointer to the screen. That pointer is good until DeleteAllLayers() in the
// destructor.
struct Stats : ::testing::Test {
    filestest::ScratchFolder folder;
    // Initialised before the constructor body runs, so it still holds the folder from before the
    // test; the destructor puts it back.
    std::string previousFolder = userFolder;
    gametest::ErrorBoxCapture boxes;
    ScreenStandIn* screen = nullptr;
    std::unique_ptr<Match3Statistic> widget;
    // Declared after the widget and so destroyed before it by default. The destructor resets the
    // widget by hand, which keeps the XML alive for as long as the widget built from it.
    TiXmlDocument doc;
    lua_State* L = nullptr;

    Stats()
    {
        userFolder = folder.path.string() + "/";
        L = Core::OpenLuaState();
        // Builds "trophyIds = {videoclip=0,Frame4=1,...}"; Lua accepts the comma left after the
        // last entry.
        std::string script = "trophyIds = {";
        int id = 0;
        for (const char* name : kTrophies)
            script += std::string(name) + "=" + std::to_string(id++) + ",";
        // The prices are chosen for easy sums: 2 for each unit of time left, 0.5 for each counted
        // chip, 7 for a golden piece. lastPercent starts at -1 so that a test can tell a call with
        // a percentage from no call.
        script += "}\n"
                  "function GetTrophyIdByName(name) return trophyIds[name] end\n"
                  "money = {TimeMul = 2, HintMul = 0.5, GoldenPiece = 7}\n"
                  "function getMoneyFor(what) return money[what] end\n"
                  "lastPercent = -1\n"
                  "function ReCalculateTimeMult(p) lastPercent = p end\n";
        RunLuaString(script);
        // One character for each trophy, '0' meaning not granted. The text must be longer than the
        // highest id, because Won() indexes it directly.
        gameInfo.setLocalString("TrophyProgress", std::string(21, '0'));
        gameInfo.setLocalString("uniqueName", "7");
        // Becomes record.levelType at "start level", unless the level is a bonus level, which is
        // recorded as "bonusLevel".
        gameInfo.setLocalString("next level type", "match3");
        gameInfo.setLocalBool("RelaxMode", false);
        gameInfo.SetBonusLevel(false);
        // gameInfo is global and outlives the fixture, so totals left by an earlier test would
        // shift the trophy bounds and the cash checked here.
        for (const char* total : {"countCustomersForGame", "countCoinsForGame", "countVegForGame",
                                  "countHivesForGame", "CountMoneyForGame", "GardenLevelNumber", "Cash"})
            gameInfo.setLocalInt(total, 0);
        gameInfo.setLocalInt("MoneyForLastMatch3Level", 300);
        auto* layer = new Layer("Match3");
        screen = new ScreenStandIn;
        layer->AddWidget(screen);
        Core::guiManager().AddLayer(layer);
        doc.Parse("<Match3Statistic name='Statistic'/>");
        // static_cast checks nothing at run time; it holds only while the factory really makes a
        // Match3Statistic. The tests need the concrete type to read record, levelMoney and the
        // screen's sums.
        widget.reset(static_cast<Match3Statistic*>(CreateMatch3Statistic(doc.RootElement())));
    }
    ~Stats() override
    {
        // The widget goes first, while the layers, the messages and the Lua state it works with
        // still exist; the Lua state is closed after all of them.
        widget.reset();
        Core::guiManager().DeleteAllLayers();
        Core::messageManager.ClearAll();
        Core::CloseLuaState();
        gameInfo.SetBonusLevel(false);
        gameInfo.setLocalBool("RelaxMode", false);
        userFolder = previousFolder;
    }
    void Send(const std::string& name, const std::string& data = "") { widget->AcceptMessage(Message(name, data)); }
    void Event(const std::string& name) { Send("stat", name); }
    void Match(float time, int count)
    {
        Message message("stat", "match");
        message.getVariables().setFloat("time", time);
        // How many entries this one match adds to record.matchTimes, all with the same time.
        message.getVariables().setInt("matchCountSpeed", count);
        widget->AcceptMessage(message);
    }
    // The folder under Log is the uniqueName, which the constructor sets to "7". A test that
    // changes the name has to build its own path.
    std::string FilePath() const { return userFolder + "Log/7/Match3Stat.ods"; }
    std::string FileText() const { return filestest::ReadText(FilePath()); }
    void PutFile(const std::string& text) const
    {
        std::filesystem::create_directories(userFolder + "Log/7");
        filestest::WriteFile(FilePath(), text);
    }
    // Plays a level: start, the events, its end with the times, the result.
    void Finish()
    {
        // The order matters: "FinishLevel" fetches the times from the screen, and "calc stat"
        // works out the time bonus from them, pays the cash and writes the file. The caller must
        // have sent "start level" before.
        Send("FinishLevel");
        Send("calc stat");
    }
    double LastPercent() const
    {
        lua_getglobal(L, "lastPercent");
        const double value = lua_tonumber(L, -1);
        // Takes the value off again, so repeated calls leave the Lua stack as they found it.
        lua_pop(L, 1);
        return value;
    }
    bool Won(const char* trophy) const
    {
        int id = 0;
        for (const char* name : kTrophies) {
            if (std::string(name) == trophy)
                return gameInfo.GetTrophyProgress()[id] != '0';
            ++id;
        }
        // A name missing from kTrophies also answers false, so a misspelt trophy looks like one
        // that was not won.
        return false;
    }
};

TEST_F(Stats, EventsAreCountedWithTheirHintsAndBombMoneyOnlyInBonusLevels)
{
    Send("start level");
    EXPECT_EQ(widget->record.levelType, "match3");
    for (const char* event : {"coin", "bomb1", "bomb2", "bomb2", "bomb3", "cell2", "money", "box", "chip die",
                              "chip die", "Splash Created", "Reshafle", "Incredible", "unknown"})
        Event(event);
    // A reference into the widget, so the checks further down see the counts of later events
    // without fetching the record again.
    const LevelStatRecord& r = widget->record;
    EXPECT_EQ(r.countCoins, 1);
    EXPECT_EQ(r.countBomb1, 1);
    EXPECT_EQ(r.countBomb2, 2);
    EXPECT_EQ(r.countbomb3, 1);
    EXPECT_EQ(r.countGoldenCells, 1);
    // The customer comes from the "money" event. That event adds nothing to levelMoney, which is
    // still 0 a few lines below.
    EXPECT_EQ(r.countCustomers, 1);
    EXPECT_EQ(r.countChips, 2);
    EXPECT_EQ(r.countsplashes, 1);
    EXPECT_EQ(r.countreshafles, 1);
    EXPECT_FLOAT_EQ(widget->levelMoney, 0.0f);
    for (const char* hint : {"TutorialMatch3Petarda", "TutorialMatch3Bomb", "TutorialMatch3Box", "TutorialMatch3Hive"})
        EXPECT_TRUE(gameInfo.HintWasShowed(hint)) << hint;

    // A golden cell pays the script's price and tells the screen.
    Event("cell1");
    // The "cell2" sent earlier raised countGoldenCells but paid nothing; the 7 comes from "cell1"
    // alone.
    EXPECT_FLOAT_EQ(widget->levelMoney, 7.0f);
    EXPECT_EQ(screen->got.back(), "chip dead|");

    // Aces run until a match; the longest run stays.
    for (int i = 0; i < 3; ++i)
        Event("ace");
    // The match ends the run of three, so the next ace starts again at 1 while aceRunMax stays at
    // 3.
    Match(1.0f, 0);
    Event("ace");
    EXPECT_EQ(r.aceRun, 1);
    EXPECT_EQ(r.aceRunMax, 3);

    // The bonus flag is held in two places, gameInfo and the screen's answer. Both are set so that
    // the widget gets the same answer from either.
    gameInfo.SetBonusLevel(true);
    screen->bonus = true;
    Send("start level");
    EXPECT_EQ(widget->record.levelType, "bonusLevel");
    for (const char* event : {"bomb1", "bomb2", "bomb3"})
        Event(event);
    EXPECT_FLOAT_EQ(widget->levelMoney, 270.0f);
    EXPECT_EQ(screen->got.back(), "Set Money|270");
}

TEST_F(Stats, TenMatchEntriesMeasureTheFastestSpan)
{
    Send("start level");
    for (int i = 0; i < 9; ++i)
        Match(float(i), 1);
    // 1000 is the value a level starts with. It stays until ten entries exist, because nine give
    // no full span to measure.
    EXPECT_FLOAT_EQ(widget->record.countincredible, 1000.0f);
    Match(20.0f, 1);   // ten entries over 0..20
    EXPECT_FLOAT_EQ(widget->record.countincredible, 20.0f);
    // The two new entries push out the times 0 and 1, leaving 2 as the oldest: 21 - 2 = 19, which
    // beats the 20 from before.
    Match(21.0f, 2);   // 2 .. 21 with two newest entries
    EXPECT_FLOAT_EQ(widget->record.countincredible, 19.0f);
    // Ten entries at 30 fill the whole window and the span would be 0. That is not taken as a
    // record, so 19 stays.
    Match(30.0f, 10);  // all the same time: no span
    EXPECT_FLOAT_EQ(widget->record.countincredible, 19.0f);
    // The count may be far larger than the window. The list must stay at ten entries, not grow to
    // two billion.
    Match(31.0f, 2000000000);
    EXPECT_EQ(widget->record.matchTimes.size(), 10u);
    EXPECT_FLOAT_EQ(widget->record.matchTimes.front(), 31.0f);
}

TEST_F(Stats, MoneyMessagesReadTheirTextAndNeverDivideByZero)
{
    Send("start level");
    Send("Set Chips Money", "1.25e2");
    EXPECT_FLOAT_EQ(widget->levelMoney, 125.0f);
    EXPECT_EQ(screen->got.back(), "Set Money Now|125");
    // Text that gives no finite number sets the money to 0, replacing the 125 from before instead
    // of leaving it.
    for (const char* bad : {"nan", "inf", "x12"}) {
        Send("Set Chips Money", bad);
        EXPECT_FLOAT_EQ(widget->levelMoney, 0.0f) << bad;
    }

    // Before the vegetable count is known nothing is added, but the screen
    // still hears the money.
    Send("collector chip die");
    EXPECT_FLOAT_EQ(widget->levelMoney, 0.0f);
    EXPECT_EQ(screen->got.back(), "Set Money|0");
    Send("Set countVegetables", "4");
    // The money of the last match-3 level is shared out over the vegetables: 90 / 4 = 22.5 for
    // each one collected. The level keeps the fraction, while the screen is told the whole part,
    // 22.
    gameInfo.setLocalInt("MoneyForLastMatch3Level", 90);
    Send("collector chip die");
    EXPECT_FLOAT_EQ(widget->levelMoney, 22.5f);
    EXPECT_EQ(screen->got.back(), "Set Money|22");
    // Only the flag in gameInfo changes here, the screen still answers "False"; that is enough to
    // stop the pay.
    gameInfo.SetBonusLevel(true);
    Send("collector chip die");
    EXPECT_FLOAT_EQ(widget->levelMoney, 22.5f);
}

TEST_F(Stats, FinishLevelTakesTheTimesAndTellsTheScriptThePercentage)
{
    Send("FinishLevel");
    EXPECT_EQ(widget->record.timePass, 30);
    EXPECT_EQ(widget->record.levelTime, 100);
    // 30 of 100 is 30 percent. The tolerance allows for float arithmetic on the way to the script.
    EXPECT_NEAR(LastPercent(), 30.0, 1e-4);

    // Back to the starting value, so the check below proves that a level time of 0 skips the
    // script call instead of dividing by it.
    RunLuaString("lastPercent = -1");
    screen->levelTime = 0;
    Send("FinishLevel");
    EXPECT_EQ(LastPercent(), -1.0);
}

// One row of the time bonus table: the level type, the screen's three answers and the bonus
// expected from them, with TimeMul at 2.
struct TimeBonusCase {
    const char* type;
    int timePass, levelTime, timeSub;
    int bonus;
};

TEST_F(Stats, TheTimeBonusIsDividedOnlyForPlainLevelsAndNeverBelowOne)
{
    const TimeBonusCase cases[] = {
        {"match3", 30, 100, 1, 140},    // (100-30)*2
        {"match3", 30, 100, 3, 46},     // 140/3 truncated
        {"match3", 30, 100, 0, 140},    // 0 divides by 1
        {"collector", 30, 100, 3, 140}, // never divided
        {"match3", 100, 100, 1, 1},     // no time left
        {"match3", 120, 100, 1, 1},     // a negative product
        {"collector", 100, 100, 1, 1},
    };
    for (const TimeBonusCase& c : cases) {
        gameInfo.setLocalString("next level type", c.type);
        screen->timePass = c.timePass;
        screen->levelTime = c.levelTime;
        screen->timeSub = c.timeSub;
        // Each row needs a fresh start, because the level type is taken over at "start level"; the
        // times are read later, inside Finish().
        Send("start level");
        Finish();
        EXPECT_EQ(widget->record.timeBonus, c.bonus) << c.type << " " << c.timePass << " " << c.timeSub;
    }
}

TEST_F(Stats, TheResultFillsTheTotalsTheBonusAndTheCash)
{
    gameInfo.setLocalInt("Cash", 1000);
    Send("start level");
    Send("Set Chips Money", "100.6");
    for (int i = 0; i < 10; ++i)
        Event("chip die");
    Event("cell2");
    Event("money");
    Finish();
    const LevelStatRecord& r = widget->record;
    EXPECT_EQ(r.ChipsMoney, 100);
    EXPECT_EQ(r.timeBonus, 140);
    // Ten chips less the one golden cell. Only these earn the bonus, and 4.5 is cut to 4.
    EXPECT_EQ(r.countChipsNotOnGlodenCells, 9);
    EXPECT_EQ(r.bonusForTrophy, 4);   // 9 * 0.5
    // 100 + 140: the chips' money and the time bonus. The trophy bonus of 4 is not part of this
    // sum, though it is part of the cash, which grows by 244.
    EXPECT_EQ(gameInfo.getLocalInt("MoneyForLastMatch3Level", 0), 240);
    EXPECT_EQ(gameInfo.getLocalInt("CountMoneyForGame", 0), 240);
    EXPECT_EQ(gameInfo.getLocalInt("countVegForGame", 0), 10);
    EXPECT_EQ(gameInfo.getLocalInt("countCustomersForGame", 0), 1);

    // The shown bonus is held to 9 % of the money: round(100.6 * 0.09) = 9 > 4.
    Send("show");
    EXPECT_EQ(r.bonusForTrophy, 4);
    EXPECT_EQ(widget->clockMoney, 140);
    // The level's money in whole dollars as the level's jar showed it
    // (100 of 100.6, not rounded up to 101).
    EXPECT_EQ(widget->totalMoney, 100 + 4 + 140);

    // The cash has grown by the total the screen shows.
    EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), 1000 + 244);
    Send("Hide");
    EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), 1000 + 244);
    EXPECT_EQ(widget->screenState, Match3Statistic::Closed);
    // A second press pays nothing.
    Send("Hide");
    EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), 1244);
}

// A level whose clock ran out shows a time bonus of 1 and pays it: the
// screen's total and the cash agree.
TEST_F(Stats, ALevelWithNoTimeLeftShowsAndPaysATimeBonusOfOne)
{
    // All 100 units are used up, so the product is 0 and the bonus is raised to 1.
    screen->timePass = 100;
    gameInfo.setLocalInt("Cash", 1000);
    Send("start level");
    Send("Set Chips Money", "50.7");
    Finish();
    Send("show");
    EXPECT_EQ(widget->clockMoney, 1);
    EXPECT_EQ(widget->totalMoney, 50 + 1);
    Send("Hide");
    EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), 1000 + widget->totalMoney);
    EXPECT_EQ(gameInfo.getLocalInt("MoneyForLastMatch3Level", 0), 51);
}

TEST_F(Stats, RelaxModeShowsTheTimeInTheBonusAndCreditsTheSame)
{
    gameInfo.setLocalBool("RelaxMode", true);
    Send("start level");
    Send("Set Chips Money", "1000");
    for (int i = 0; i < 100; ++i)
        Event("chip die");
    Finish();
    EXPECT_EQ(widget->record.bonusForTrophy, 50);
    Send("show");
    // The limit of 9 % (90 of 1000) applies to the 50 alone. The time's 140 is added after it and
    // clockMoney shows 0, so the time is not counted twice.
    EXPECT_EQ(widget->record.bonusForTrophy, 50 + 140);
    EXPECT_EQ(widget->clockMoney, 0);
    EXPECT_EQ(widget->totalMoney, 1000 + 190);
    Send("Hide");
    EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), 1190);
}

TEST_F(Stats, CashGrowsByTheShownTotalIsAtLeast503AndUntouchedInABonusLevel)
{
    // Enough money before: the cash grows by the screen's total and no more.
    gameInfo.setLocalInt("Cash", 600);
    Send("start level");
    Finish();
    Send("show");
    Send("Hide");
    EXPECT_GT(widget->totalMoney, 0);
    EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), 600 + widget->totalMoney);

    // Little money and a level that earns little: the cash is raised to 503.
    gameInfo.setLocalInt("Cash", 0);
    Send("start level");
    Finish();
    Send("show");
    Send("Hide");
    EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), 503);

    // A bonus level leaves the cash alone altogether: 7 is neither raised to 503 nor increased by
    // the 100 for the bomb.
    gameInfo.setLocalInt("Cash", 7);
    screen->bonus = true;
    gameInfo.SetBonusLevel(true);
    Send("start level");
    Event("bomb3");
    Finish();
    EXPECT_EQ(widget->record.bonusForTrophy, 0);
    Send("show");
    EXPECT_EQ(widget->bombMoney, 100);
    Send("Hide");
    EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), 7);
}

// The level's pay is in the cash as soon as its result is worked out, so a
// game closed on the statistics screen (or during the level's end before
// it) keeps it: the level number has moved on by then. Nothing the screen
// does afterwards pays it again; the next level pays its own.
TEST_F(Stats, TheLevelPaysOnceWhenItsResultIsWorkedOut)
{
    // Both modes must pay the same 460. In relax mode the 140 for the time moves from the clock
    // into the bonus, which leaves the sum unchanged.
    for (const bool relax : {false, true}) {
        SCOPED_TRACE(relax ? "relax mode" : "timed");
        gameInfo.setLocalBool("RelaxMode", relax);
        gameInfo.setLocalInt("Cash", 1000);
        Send("start level");
        Send("Set Chips Money", "300.7");
        for (int i = 0; i < 40; ++i)
            Event("chip die");
        Finish();
        // Read before "show", so it proves that "calc stat" did the paying.
        const int paid = gameInfo.getLocalInt("Cash", 0) - 1000;
        // 300 of the jar, the bonus of 20 held to 27 and 140 for the clock.
        EXPECT_EQ(paid, 300 + 20 + 140);
        Send("show");
        EXPECT_EQ(widget->totalMoney, paid);
        Send("Hide");
        Send("show");
        Send("Hide");
        EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), 1000 + paid);

        // No money is set and no chip falls this time, so the second level pays only its time
        // bonus of 140.
        Send("start level");
        Finish();
        EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), 1000 + paid + 140);
    }
}

// A level left half-way keeps what it has counted, as texts by name ("Get
// Counts"); taken up again ("Set Counts" after the level's start and its
// money) it counts on, and its result is the one of the level played
// without the break. Texts that a damaged profile holds count 0.
TEST_F(Stats, ALevelTakenUpAgainCountsOnFromWhatItHadCounted)
{
    const std::vector<const char*> before = {"chip die", "chip die", "cell2", "bomb1", "Splash Created", "Reshafle",
                                             "ace", "ace", "coin", "money"};
    const std::vector<const char*> after = {"chip die", "bomb2", "bomb3", "cell2", "ace"};
    auto play = [&](const std::vector<const char*>& events) {
        for (const char* event : events)
            Event(event);
    };

    // The level played in one go.
    Send("start level");
    Send("Set Chips Money", "50");
    play(before);
    for (int i = 0; i < 10; ++i)
        Match(float(i), 1);
    play(after);
    Finish();
    // A copy, not a reference: the second play overwrites the widget's record.
    const LevelStatRecord whole = widget->record;
    const std::string wholeLine = FileText();
    ASSERT_FALSE(wholeLine.empty());
    // Without this the line of the first play would still be there, and the comparison at the end
    // could pass without a second write.
    std::filesystem::remove(FilePath());

    // The same level left after the first events and taken up again.
    Send("start level");
    Send("Set Chips Money", "50");
    play(before);
    for (int i = 0; i < 10; ++i)
        Match(float(i), 1);
    const Message kept = widget->QueryState(Message("Get Counts"));
    ASSERT_TRUE(kept.is("Counts"));
    Send("start level");
    // The money is not among the kept counts, so it has to be sent again after the start.
    Send("Set Chips Money", "50");
    Message counts("Set Counts");
    counts.getVariables() = kept.getVariables();
    widget->AcceptMessage(counts);
    play(after);
    Finish();
    const LevelStatRecord& r = widget->record;
    EXPECT_EQ(r.countChips, whole.countChips);
    EXPECT_EQ(r.countGoldenCells, whole.countGoldenCells);
    EXPECT_EQ(r.countBomb1, whole.countBomb1);
    EXPECT_EQ(r.countBomb2, whole.countBomb2);
    EXPECT_EQ(r.countbomb3, whole.countbomb3);
    EXPECT_EQ(r.countsplashes, whole.countsplashes);
    EXPECT_EQ(r.countreshafles, whole.countreshafles);
    EXPECT_EQ(r.countCoins, whole.countCoins);
    EXPECT_EQ(r.countCustomers, whole.countCustomers);
    EXPECT_EQ(r.aceRunMax, whole.aceRunMax);
    // The ten matches at 0 to 9 span 9 before the break, and the resumed level keeps that best
    // value although their times are gone.
    EXPECT_FLOAT_EQ(r.countincredible, 9.0f);
    // The match times start again: the board's running time does.
    EXPECT_TRUE(r.matchTimes.empty());
    EXPECT_EQ(FileText(), wholeLine);

    struct Bad {
        const char* name;
        const char* text;
    };
    // A bad count falls back to 0, but a bad countincredible falls back to its starting 1000,
    // since 0 would stand as an unbeatable span. The field that is not damaged must keep its
    // value, 2 chips or a span of 9.
    for (const Bad& bad : {Bad{"countChips", "-5"}, Bad{"countChips", "many"}, Bad{"countChips", ""},
                           Bad{"countincredible", "nan"}, Bad{"countincredible", "0"}, Bad{"countincredible", "-3"}}) {
        Send("start level");
        Message damaged("Set Counts");
        damaged.getVariables() = kept.getVariables();
        damaged.getVariables().setString(bad.name, bad.text);
        widget->AcceptMessage(damaged);
        EXPECT_EQ(widget->record.countChips, std::string(bad.name) == "countChips" ? 0 : 2) << bad.text;
        EXPECT_FLOAT_EQ(widget->record.countincredible, std::string(bad.name) == "countincredible" ? 1000.0f : 9.0f)
            << bad.text;
    }
}

TEST_F(Stats, EachTrophyIsGrantedAtItsBound)
{
    // Two ways to set up the same level, one just short of the trophy's condition and one just
    // meeting it.
    struct Case {
        const char* trophy;
        std::function<void(Stats&)> below, at;
    };
    auto events = [](const char* name, int count) {
        // The name and count are captured by value, because the returned function runs after
        // events() has returned.
        return [=](Stats& s) {
            for (int i = 0; i < count; ++i)
                s.Event(name);
        };
    };
    auto total = [](const char* name, int value) { return [=](Stats&) { gameInfo.setLocalInt(name, value); }; };
    const Case cases[] = {
        {"Globe", events("ace", 31), events("ace", 32)},
        {"plate_bee", events("Splash Created", 4), events("Splash Created", 5)},
        {"Fruits2", total("countHivesForGame", 3), total("countHivesForGame", 4)},   // +1 from the level
        {"plate_bomb", events("bomb2", 19), events("bomb2", 20)},
        {"plate_fireworks", events("bomb3", 9), events("bomb3", 10)},
        {"Gold1", total("CountMoneyForGame", 2500 - 140), total("CountMoneyForGame", 2500 - 139)},   // +140 from the level
        {"Chest", total("CountMoneyForGame", 50000 - 140), total("CountMoneyForGame", 50000 - 139)},
        {"Clock",
         [](Stats& s) {
             gameInfo.setLocalInt("GardenLevelNumber", 3);
             s.screen->timePass = 34;
         },
         [](Stats& s) {
             gameInfo.setLocalInt("GardenLevelNumber", 3);
             s.screen->timePass = 33;
         }},
        {"TomatoGold", [](Stats& s) { for (int i = 0; i < 10; ++i) s.Match(i * 10.0f / 9.0f, 1); },
         [](Stats& s) { for (int i = 0; i < 10; ++i) s.Match(i * 9.99f / 9.0f, 1); }},
    };
    for (const Case& c : cases) {
        for (bool at : {false, true}) {
            // Cleared for each run, so a trophy won in the round before cannot pass for one won
            // now.
            gameInfo.setLocalString("TrophyProgress", std::string(21, '0'));
            for (const char* name : {"countHivesForGame", "CountMoneyForGame", "GardenLevelNumber"})
                gameInfo.setLocalInt(name, 0);
            // Undoes the 34 or 33 left by the "Clock" case. Other cases rely on 30, which gives
            // the time bonus of 140.
            screen->timePass = 30;
            Send("start level");
            if (std::string(c.trophy) == "Fruits2")
                Event("Splash Created");
            (at ? c.at : c.below)(*this);
            Finish();
            EXPECT_EQ(Won(c.trophy), at) << c.trophy << (at ? " at" : " below") << " its bound";
        }
    }
    // Story trophies follow the shown story entries.
    gameInfo.setLocalString("TrophyProgress", std::string(21, '0'));
    gameInfo.AddHistory("Collector6");
    Send("start level");
    Finish();
    // The entry sits in the global gameInfo and the fixture does not remove it, so it is taken out
    // here before other tests run.
    gameInfo.KillSomeHistory("Collector6");
    EXPECT_TRUE(Won("Frame4"));
    EXPECT_FALSE(Won("videoclip"));
}

TEST_F(Stats, ScriptErrorsAreShownAndTheAnswerIsZero)
{
    // Two kinds of bad answer: an error for "TimeMul" and, from 0/0, a NaN for any other name.
    // Both must count as 0, which leaves the time bonus at its minimum of 1.
    RunLuaString("function getMoneyFor(what) if what == 'TimeMul' then error('broken') end return 0/0 end");
    Send("start level");
    Send("Set Chips Money", "50");
    Finish();
    EXPECT_EQ(widget->record.timeBonus, 1);
    EXPECT_EQ(widget->record.bonusForTrophy, 0);
    // Stops the test here if boxes are missing, since the next line reads the first one.
    ASSERT_GE(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, "LUA: Error in function getMoneyFor");
    EXPECT_FLOAT_EQ(CallLuaFloatFunction("getMoneyFor", "HintMul"), 0.0f);
}

// ---- the file -----------------------------------------------------------------------------------

std::string Header() { return std::string(kMatch3StatHeader) + "\r\n"; }

TEST_F(Stats, TheFileIsCreatedReplacedAndAppended)
{
    gameInfo.setLocalString("uniqueName", "../x");   // not a number: kept apart as "old"
    Send("start level");
    Finish();
    EXPECT_TRUE(std::filesystem::exists(userFolder + "Log/old/Match3Stat.ods"));

    gameInfo.setLocalString("uniqueName", "7");
    Send("start level");
    Send("Set Chips Money", "10");
    Finish();
    // After the name come the time used, the level's time, and further on the chips' money 10 and
    // the time bonus 140, with their sum 150 in the thirteenth field. The last field is
    // countincredible, still 1000.
    EXPECT_EQ(FileText(), Header() + "Meadow;30;100;0;10;140;0;0;0;0;0;0;150;0;0;0;match3;0;1000\r\n");

    // Another level is appended, the same level again replaces its line.
    screen->levelName = "Brook";
    Send("start level");
    Finish();
    screen->levelName = "Meadow";
    Send("start level");
    Send("Set Chips Money", "20");
    Finish();
    // Meadow keeps its place before Brook: the line is replaced where it stands, not removed and
    // appended. Lines are matched by the level's name.
    EXPECT_EQ(FileText(), Header() + "Meadow;30;100;0;20;140;0;0;0;0;0;0;160;0;0;0;match3;0;1000\r\n" +
                              "Brook;30;100;0;0;140;0;0;0;0;0;0;140;0;0;0;match3;0;1000\r\n");
}

TEST_F(Stats, ReadingStopsAtEndAndEmptyLinesAndKeepsLongLinesWhole)
{
    const std::string longName(700, 'n');
    // The first line is skipped whatever it says, and lines may end in "\n" or "\r\n". Writing
    // puts the proper header back and ends each line with "\r\n".
    PutFile("anything\n" + longName + ";1;2;3;4;5;6;7;8;9;10;11;999;13;14;15;collector;17;2.5\r\n"
            "Brook;x;;;;;;;;;;;;;;;;;\n"
            "end\r\n"
            "Dropped;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;match3;1;1\r\n");
    const auto records = ParseMatch3Stat(filestest::ReadText(FilePath()));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].nameL, longName);
    EXPECT_EQ(records[0].countbomb3, 17);
    EXPECT_FLOAT_EQ(records[0].countincredible, 2.5f);
    EXPECT_EQ(records[0].TotalMoney, 999);
    // The "x" is not a number and reads as 0, as do the empty fields after it.
    EXPECT_EQ(records[1].timePass, 0);

    Send("start level");
    Finish();
    // TotalMoney is written from the record's money, not from what was read.
    EXPECT_EQ(FileText(), Header() + longName + ";1;2;3;4;5;6;7;8;9;10;11;20;13;14;15;collector;17;2.5\r\n" +
                              "Brook;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;;0;0\r\n" +
                              "Meadow;30;100;0;0;140;0;0;0;0;0;0;140;0;0;0;match3;0;1000\r\n");
    // The zero byte needs this constructor, as a plain literal would end before it. Reading goes
    // on past it to "A" and stops at the empty line, so "B" is not counted.
    EXPECT_EQ(ParseMatch3Stat(std::string(1, '\0') + "\nA\r\n\r\nB\n").size(), 1u);
    // Numbers too large for an int are held at its limits, and a line that ends after three fields
    // still gives a record.
    EXPECT_EQ(ParseMatch3Stat("h\n1;99999999999;-99999999999")[0].timePass, INT32_MAX);
    EXPECT_EQ(ParseMatch3Stat("h\n1;99999999999;-99999999999")[0].levelTime, INT32_MIN);
}

TEST_F(Stats, AFailedWriteKeepsTheOldFileAndStillCredits)
{
    // Written exactly as the widget would write it, so any rewrite of the file would show as a
    // difference.
    const std::string old = Header() + "Old;1;1;1;1;1;1;1;1;1;1;1;3;1;1;1;match3;1;1\r\n";
    PutFile(old);
    // A read-only folder (which does not stop root) and, in any case, a
    // folder in the way of the new file.
    std::filesystem::create_directories(FilePath() + ".new/x");
    ::chmod((userFolder + "Log/7").c_str(), 0555);
    // Starts before the level, because the failed write happens in Finish() and its log line has
    // to be caught.
    filestest::LogCapture log;
    Send("start level");
    Finish();
    Send("show");
    Send("Hide");
    ::chmod((userFolder + "Log/7").c_str(), 0755);
    EXPECT_EQ(FileText(), old);
    // The level earns 140 on a cash of 0 and is raised to 503, just as when the file can be
    // written.
    EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), 503);
    EXPECT_NE(log.Text().find("Match3Stat.ods"), std::string::npos);
}

} // namespace
