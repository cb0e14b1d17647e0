// The level statistics of the match-3 statistics screen: counting, the level
// result, trophies, the statistics file and the cash credit.
#include "statistics/Match3Statistic.h"

#include "base/GameInfo.h"
#include "base/LuaCalls.h"

#include "core/Convert.h"
#include "core/Log.h"
#include "core/Math.h"
#include "core/Message.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Named values of a message, read only when present with the right kind.
template <class T> T Variable(const Message& message, const char* name, T def)
{
    const auto& values = message.getVariables().values();
    auto it = values.find(name);
    // A value of another kind counts as missing: a "time" stored as an int gives the default when
    // a float is asked for.
    if (it != values.end())
        if (const T* value = boost::get<T>(&it->second))
            return *value;
    return def;
}

// Without a screen the message is dropped quietly, so counting goes on; AskScreen logs the same
// case because its caller needs an answer.
void SendToScreen(const Message& message)
{
    if (GUI::Widget* screen = FindMatch3Screen())
        screen->AcceptMessage(message);
}

Message AskScreen(const char* query)
{
    if (GUI::Widget* screen = FindMatch3Screen())
        return screen->QueryState(Message(query));
    appLog.WriteError("Match3Statistic", std::string("No match-3 screen to ask \"") + query + "\"");
    return Message();
}

// Any answer other than "True" counts as no here, whereas CreditCash pays only on a plain "False".
// A missing answer therefore means an ordinary level here and no pay there.
bool ScreenSaysBonusLevel() { return AskScreen("IsBonusLevel").getData() == "True"; }

// "%f" reading of a money text; 0 for text that does not start with a
// number and for values that are not finite.
float ReadMoney(const std::string& text)
{
    float value = 0.0f;
    if (std::sscanf(text.c_str(), "%f", &value) != 1)
        return 0.0f;
    if (!std::isfinite(value)) {
        appLog.WriteError("Match3Statistic", "Money \"" + text + "\" is not a finite number; read as 0");
        return 0.0f;
    }
    return value;
}

// The fraction is cut off, not rounded: 99.9 shows as 99. ChipsMoney is cut the same way, so the
// jar and the result agree.
std::string MoneyText(float money) { return std::to_string(SaturatingInt(money)); }

// Adds to a profile total with the sum held inside the int range.
void AddToTotal(const char* name, double amount)
{
    // The sum is made in double, so it cannot overflow before it is held: 2147483000 plus 1000
    // gives 2147483647.
    gameInfo.setLocalInt(name, SaturatingInt(double(gameInfo.getLocalInt(name, 0)) + amount));
}

// Ten kept times span nine gaps, from the first of the ten matches to the last.
const size_t kMatchTimes = 10;

} // namespace

GUI::Widget* FindMatch3Screen()
{
    Core::GUIManager& layers = Core::guiManager();
    if (!layers.HasLayer("Match3"))
        return nullptr;
    Layer* layer = layers.getLayer("Match3");
    return layer ? layer->getWidget("Match3") : nullptr;
}

void Match3Statistic::ResetStatistics()
{
    levelMoney = 0.0f;
    // Until "Set countVegetables" brings a number, a dying collector chip adds no money.
    countVegetables = -1;
    record = LevelStatRecord();
    record.countincredible = 1000.0f;
    clockMoney = totalMoney = bombMoney = 0;
    paid = false;
    // This holds until LoadLayout puts the section's "timeButton" in its place.
    buttonDelay = 7.5f;
    screenState = Hidden;
}

std::string Match3Statistic::StatFilePath()
{
    // The folder is named by the player's number; anything else is kept
    // apart as "old" so that a name never reaches a path.
    std::string unique = gameInfo.getLocalString("uniqueName", "old");
    // "12345" gives the folder Log/12345, while "a1", "../x" and an empty name give Log/old, so
    // players without a usable number share one file.
    bool digits = !unique.empty() && unique.size() <= 18;
    for (char c : unique)
        digits = digits && c >= '0' && c <= '9';
    if (!digits)
        unique = "old";
    return userFolder + "Log/" + unique + "/Match3Stat.ods";
}

// ---- counting ---------------------------------------------------------------------------------

void Match3Statistic::CountEvent(const Message& message)
{
    const std::string event = message.getData();
    LevelStatRecord& r = record;
    // Bombs pay on bonus levels alone, and the jar is told at once. ShowFigures works the bomb
    // line out again from the counts at 80, 90 and 100, so the rates have to change in both
    // places.
    auto bombMoneyIn = [&](float amount) {
        if (gameInfo.IsBonusLevel()) {
            levelMoney += amount;
            SendToScreen(Message("Set Money", MoneyText(levelMoney)));
        }
    };
    if (event == "coin") {
        ++r.countCoins;
    } else if (event == "bomb1") {
        ++r.countBomb1;
        gameInfo.ShowHint("TutorialMatch3Petarda");
        bombMoneyIn(80.0f);
    } else if (event == "bomb2") {
        ++r.countBomb2;
        gameInfo.ShowHint("TutorialMatch3Bomb");
        bombMoneyIn(90.0f);
    } else if (event == "bomb3") {
        ++r.countbomb3;
        bombMoneyIn(100.0f);
    } else if (event == "cell1") {
        ++r.countGoldenCells;
        levelMoney += float(CallLuaIntFunction("getMoneyFor", "GoldenPiece"));
        SendToScreen(Message("chip dead"));
    } else if (event == "cell2") {
        // Counts towards the golden cells like "cell1", but adds no money and sends nothing to the
        // screen.
        ++r.countGoldenCells;
    } else if (event == "money") {
        // This event counts customers; the amount of money arrives separately through "Set Chips
        // Money".
        ++r.countCustomers;
    } else if (event == "box") {
        gameInfo.ShowHint("TutorialMatch3Box");
    } else if (event == "chip die") {
        ++r.countChips;
    } else if (event == "Splash Created") {
        ++r.countsplashes;
        gameInfo.ShowHint("TutorialMatch3Hive");
    } else if (event == "Reshafle") {
        ++r.countreshafles;
    } else if (event == "ace") {
        // The run grows with each ace and a match ends it: three aces, a match and two aces leave
        // aceRun at 2 and aceRunMax at 3.
        ++r.aceRun;
        if (r.aceRun > r.aceRunMax)
            r.aceRunMax = r.aceRun;
        gameInfo.ShowHint("TutorialMatch3Ace");
    } else if (event == "match") {
        r.aceRun = 0;
        // One message may stand for several matches at the same moment: a count of 3 at 12.5 puts
        // 12.5 in the list three times.
        const float time = Variable<float>(message, "time", 0.0f);
        const int count = Variable<int>(message, "matchCountSpeed", 0);
        if (count > 0) {
            // Only the last ten entries are ever kept, so a larger count
            // leaves the same list as ten.
            for (int i = 0; i < count && i < int(kMatchTimes); ++i)
                r.matchTimes.push_back(time);
            while (r.matchTimes.size() > kMatchTimes)
                r.matchTimes.erase(r.matchTimes.begin());
            if (r.matchTimes.size() == kMatchTimes) {
                const float span = r.matchTimes.back() - r.matchTimes.front();
                // With a front of 5.0 and a back of 13.5 the span is 8.5. Ten equal times give 0,
                // and a clock that started again can give a negative span; neither may become the
                // record.
                if (span > 0.0f && span < r.countincredible)
                    r.countincredible = span;
            }
        }
    }
}

// ---- the level result -------------------------------------------------------------------------

void Match3Statistic::ComputeLevelStatistics()
{
    const std::string path = StatFilePath();
    std::vector<LevelStatRecord> records;
    {
        // The block closes the stream before WriteMatch3StatFile replaces the same file. A file
        // that cannot be opened leaves the list empty, and the new file then starts with this
        // level's line.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            records = ParseMatch3Stat(text.str());
        }
    }

    LevelStatRecord& r = record;
    // StoreMatch3Stat goes by this name, so it must be set first; a level played again replaces
    // its earlier line.
    r.nameL = AskScreen("Get Level Name").getData();
    r.ChipsMoney = SaturatingInt(levelMoney);
    const float timeMul = CallLuaFloatFunction("getMoneyFor", "TimeMul");
    int timeSub = AskScreen("GetTimeSub").getIntegerParam();
    // timeSub is a divisor below, so 0 becomes 1 and leaves the bonus unchanged.
    if (timeSub == 0)
        timeSub = 1;
    // With levelTime 120, timePass 50 and a multiplier of 2 the bonus is 140. A timeSub of 2
    // halves it to 70, except on the collector types, which keep 140.
    r.timeBonus = SaturatingInt(double(r.levelTime - r.timePass) * timeMul);
    if (r.levelType != "collector" && r.levelType != "bonusLevel")
        r.timeBonus = SaturatingInt(float(r.timeBonus) / float(timeSub));
    // A level finished with no time left (or past its time) still earns 1.
    if (r.timeBonus <= 0)
        r.timeBonus = 1;

    // This is taken before bonusForTrophy is known, so the profile totals leave that bonus out,
    // although the cash credit includes it.
    const double earned = double(r.ChipsMoney) + r.timeBonus;
    AddToTotal("countCustomersForGame", r.countCustomers);
    AddToTotal("countCoinsForGame", earned);
    // A later collector level shares this amount out over its vegetables, in "collector chip die".
    gameInfo.setLocalInt("MoneyForLastMatch3Level", SaturatingInt(earned));
    AddToTotal("countVegForGame", r.countChips);
    AddToTotal("countHivesForGame", r.countsplashes);
    AddToTotal("CountMoneyForGame", earned);

    // The trophies read the profile totals, so this has to follow the additions above for the
    // level just played to count.
    ComputeRewards();

    // 80 chips with 30 golden cells leave 50, and a HintMul of 0.5 turns them into a bonus of 25.
    r.countChipsNotOnGlodenCells = SaturatingInt(double(r.countChips) - r.countGoldenCells);
    const float hintMul = CallLuaFloatFunction("getMoneyFor", "HintMul");
    r.bonusForTrophy = SaturatingInt(double(r.countChipsNotOnGlodenCells) * hintMul);
    if (r.levelType == "collector" || r.levelType == "bonusLevel")
        r.bonusForTrophy = 0;

    // The file's line keeps the bonus as worked out here; holding it to 0.09 of the level's money
    // comes later, in Show and CreditCash. A failed write leaves the old file in place and does
    // not stop the pay.
    StoreMatch3Stat(records, r);
    WriteMatch3StatFile(path, FormatMatch3Stat(records));
}

void Match3Statistic::ComputeRewards()
{
    const LevelStatRecord& r = record;
    const struct {
        const char* story;
        const char* trophy;
    } stories[] = {{"Collector5", "videoclip"}, {"Collector6", "Frame4"}, {"Collector8", "Chemistry"},
                   {"Collector11", "Magic"},    {"Collector4", "Sweet"}};
    for (const auto& story : stories)
        if (!gameInfo.HistoryWasNotShow(story.story))
            gameInfo.SetTrophyProgress(story.trophy);
    if (r.aceRunMax >= 32)
        gameInfo.SetTrophyProgress("Globe");
    // Dividing by 3.0 keeps the fraction: for a levelTime of 100 the limit is 33.3, so a timePass
    // of 33 passes and 34 does not.
    if (r.levelTime / 3.0 >= r.timePass && gameInfo.getLocalInt("GardenLevelNumber", 0) >= 3 &&
        !gameInfo.isRelaxMode())
        gameInfo.SetTrophyProgress("Clock");
    // This total runs over all the player's levels and its steps add up: 5 gives both Fruits1 and
    // Fruits2. The plate trophies below look at the current level alone.
    const int hives = gameInfo.getLocalInt("countHivesForGame", 0);
    if (hives > 0)
        gameInfo.SetTrophyProgress("Fruits1");
    if (hives >= 5)
        gameInfo.SetTrophyProgress("Fruits2");
    if (hives >= 15)
        gameInfo.SetTrophyProgress("Fruits3");
    if (r.countsplashes >= 5)
        gameInfo.SetTrophyProgress("plate_bee");
    if (r.countBomb2 >= 20)
        gameInfo.SetTrophyProgress("plate_bomb");
    if (r.countbomb3 >= 10)
        gameInfo.SetTrophyProgress("plate_fireworks");
    const int money = gameInfo.getLocalInt("CountMoneyForGame", 0);
    // The money limits must be passed, not just reached: 2500 is not enough and 2501 is.
    if (money > 2500)
        gameInfo.SetTrophyProgress("Gold1");
    if (money > 25000)
        gameInfo.SetTrophyProgress("Goldpot");
    if (money > 50000)
        gameInfo.SetTrophyProgress("Chest");
    // A level without ten timed matches still has 1000 here and so does not pass.
    if (r.countincredible < 10.0f)
        gameInfo.SetTrophyProgress("TomatoGold");
}

void Match3Statistic::ShowFigures()
{
    LevelStatRecord& r = record;
    const float share = levelMoney * 0.09f;
    if (float(r.bonusForTrophy) > share)
        r.bonusForTrophy = SaturatingInt(std::round(share));
    clockMoney = r.timeBonus;
    if (gameInfo.isRelaxMode()) {
        // Relax mode moves the clock's money into the bonus without changing the total: with 1000,
        // a bonus of 90 and a time bonus of 40, both modes come to 1130.
        r.bonusForTrophy = SaturatingInt(double(r.bonusForTrophy) + r.timeBonus);
        clockMoney = 0;
    }
    totalMoney = SaturatingInt(double(SaturatingInt(levelMoney)) + r.bonusForTrophy + clockMoney);
    // Two of bomb1, one of bomb2 and one of bomb3 give 160 + 90 + 100 = 350. CountEvent has
    // already added this money to levelMoney, so the total above leaves it out.
    bombMoney = gameInfo.IsBonusLevel()
                    ? SaturatingInt(100.0 * r.countbomb3 + 90.0 * r.countBomb2 + 80.0 * r.countBomb1)
                    : 0;
}

void Match3Statistic::CreditCash()
{
    // The level pays what the screen's total shows, once, as soon as the
    // result is known ("calc stat", before the screen shows): the level
    // number has moved on already, and a game closed before the screen is
    // done keeps the pay. It is the level's money in whole dollars as the
    // level's jar showed it, the bonus held to its share of that money, and
    // the clock's money (which relax mode shows in the bonus). A screen
    // shown without a result worked out pays its total when it closes.
    if (paid)
        return;
    const LevelStatRecord& r = record;
    double earned = totalMoney;
    // While the screen is hidden, ShowFigures has not yet fixed totalMoney for this level, so the
    // sum is made here the same way: 1000.7 with a bonus of 120 and a time bonus of 40 gives 90 +
    // 1000 + 40 = 1130. The record keeps its uncapped bonus for Show.
    if (screenState == Hidden) {
        const float share = levelMoney * 0.09f;
        const int bonus = float(r.bonusForTrophy) > share ? SaturatingInt(std::round(share)) : r.bonusForTrophy;
        earned = double(bonus) + SaturatingInt(levelMoney) + r.timeBonus;
    }
    // Bonus levels and a missing screen end here with paid still false, so "Hide" asks once more.
    if (AskScreen("IsBonusLevel").getData() != "False")
        return;
    paid = true;
    // A player is never left short of the first purchase's price.
    int cash = SaturatingInt(double(gameInfo.getLocalInt("Cash", 0)) + earned);
    // Cash of 100 with 200 earned would be 300 and is raised to 503.
    if (cash < 503)
        cash = 503;
    gameInfo.setLocalInt("Cash", cash);
}

// ---- messages ---------------------------------------------------------------------------------

void Match3Statistic::AcceptMessage(const Message& message)
{
    // A level needs its messages in this order: "start level", then "Set Counts" if it is taken up
    // again, the counting, "FinishLevel", "calc stat", "show" and "Hide". Starting wipes the
    // record, so anything restored or counted earlier is lost.
    if (message.is("start level")) {
        ResetStatistics();
        record.levelType =
            ScreenSaysBonusLevel() ? std::string("bonusLevel") : gameInfo.getLocalString("next level type", "match3");
    } else if (message.is("FinishLevel")) {
        GUI::Widget* screen = FindMatch3Screen();
        if (!screen) {
            appLog.WriteError("Match3Statistic", "No match-3 screen to ask for the level's time");
            return;
        }
        const Message answer = screen->QueryState(Message("Get Time Parameters"));
        // "TimeLeft" is stored as timePass, and the result pays for levelTime - timePass. Both
        // have to be in the record before "calc stat" works out the time bonus.
        record.timePass = Variable<int>(answer, "TimeLeft", 0);
        record.levelTime = Variable<int>(answer, "LevelTime", 0);
        // The script gets a percentage: 30 of 120 is passed as 25. The test keeps a zero level
        // time out of the division.
        if (record.levelTime > 0)
            CallLuaFunctionWithFloat("ReCalculateTimeMult", float(record.timePass) / float(record.levelTime) * 100.0f);
        else
            appLog.WriteError("Match3Statistic", "The level's time is " + std::to_string(record.levelTime) +
                                                     "; the time multiplier is left as it is");
    } else if (message.is("stat")) {
        CountEvent(message);
    } else if (message.is("Set Chips Money")) {
        // This replaces the level's money, while the other money messages add to it.
        levelMoney = ReadMoney(message.getData());
        SendToScreen(Message("Set Money Now", MoneyText(levelMoney)));
    } else if (message.is("collector chip die")) {
        const int money = gameInfo.getLocalInt("MoneyForLastMatch3Level", 300);
        if (!gameInfo.IsBonusLevel()) {
            // 300 over 40 vegetables is 7.5 a chip. The fraction stays in levelMoney, so the jar
            // shows 7 after the first chip and 15 after the second.
            if (countVegetables > 0)
                levelMoney += float(money) / float(countVegetables);
            else
                appLog.WriteError("Match3Statistic", "No vegetable count for a collector level (" +
                                                         std::to_string(countVegetables) + "); no money added");
        }
        SendToScreen(Message("Set Money", MoneyText(levelMoney)));
    } else if (message.is("Set countVegetables")) {
        // Text without a number reads as 0, which adds no money per chip, just like the unknown
        // -1.
        countVegetables = SaturatingInt(double(std::strtoll(message.getData().c_str(), nullptr, 10)));
    } else if (message.is("calc stat")) {
        ComputeLevelStatistics();
        // The pay needs the time bonus and the trophy bonus, so it follows the result.
        CreditCash();
    } else if (message.is("Set Counts")) {
        RestoreCounts(message.getVariables());
    } else if (message.is("show")) {
        Show();
    } else if (message.is("FirstStartLayer")) {
        StatChickenPanel::AcceptMessage(message);
        LoadLayout();
    } else if (message.is("Left_Arrow_Press") || message.is("Right_Arrow_Press")) {
        // Bonus levels and sections without tips have no such effect, and the arrows then do
        // nothing.
        auto tip = effectsByName.find("tip");
        if (tip != effectsByName.end())
            tip->second->AcceptMessage(message);
    } else if (message.is("KeyPress")) {
        if (!gameInfo.getGlobalBool("DevMode", false))
            return;
        const int key = std::atoi(message.getData().c_str());
        if (key == 115)
            Core::messageManager.putMessage(Message("Hide statistic"));
        else if (key == 114)
            Show();
    } else if (message.is("Reset")) {
        Reset();
    } else if (message.is("Hide")) {
        // The level's pay came with its result ("calc stat"), unless there
        // was none. A second press on a closed screen must not pay twice.
        if (screenState == Closed)
            return;
        // The credit comes before the state changes: for a screen that was not shown, Hidden makes
        // CreditCash work the sum out itself, whereas Closed would make it take a totalMoney that
        // was not fixed for this level.
        CreditCash();
        screenState = Closed;
        Core::messageManager.putMessage(Message("End statistic"));
    }
}
