// The script functions of the ranch, the clock, the log and small utilities.
#include "program/GameScriptFunctions.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "people/LittlePeople.h"
#include "program/ScriptTargets.h"
#include "controls/TrainWindow.h"

#include "app/Timer.h"
#include "core/Convert.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "gui/GUIManager.h"
#include "gui/Widget.h"
#include "render/RenderDevice.h"

#include <atomic>
#include <climits>
#include <cstdint>

namespace GameScript {

namespace {

// The scripts' stopwatch: only StartTimer sets its start, so until then it
// counts from the counter's zero.
std::atomic<std::uint64_t> scriptTimerStart{0};

// A static inside a function is built on first use, so the source can be set even while other
// files' globals are still being initialised. It is returned by reference so that
// SetLocalTimeSource changes the same object that LocalTimeNow reads.
std::function<std::tm()>& LocalTimeSource()
{
    static std::function<std::tm()> source;
    return source;
}

std::tm LocalTimeNow()
{
    // An empty source means the system clock. The test is needed because calling an empty
    // std::function throws.
    if (LocalTimeSource())
        return LocalTimeSource()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, where plain localtime would return a buffer
    // shared with other callers.
    localtime_r(&now, &local);
    return local;
}

} // namespace

// Replaces the clock behind GetCurTime and GetPrevTime; passing an empty function brings back the
// system clock.
void SetLocalTimeSource(std::function<std::tm()> source) { LocalTimeSource() = std::move(source); }

void Garden_StartRain(bool now, float length, float stage, float lowest, float highest)
{
    if (Garden* garden = NeedGarden("Garden_StartRain"))
        garden->StartRain(now, length, stage, lowest, highest);
}

void SetEnableRain(bool on)
{
    if (Garden* garden = NeedGarden("SetEnableRain"))
        garden->SetEnableRain(on);
}

bool IsRain()
{
    Garden* garden = NeedGarden("IsRain");
    return garden ? garden->IsRaining() : false;
}

// True just while a rain that is not a power rain is falling. Dry weather and a missing garden
// both give false, so this is not simply the opposite of IsPowerRain.
bool IsNotPowerRain()
{
    Garden* garden = NeedGarden("IsNotPowerRain");
    if (!garden || !garden->IsRaining())
        return false;
    return !garden->IsPowerRain();
}

void NextRainPause(float seconds)
{
    if (Garden* garden = NeedGarden("NextRainPause"))
        garden->SetNextRainPause(seconds);
}

float GetRainStrength()
{
    Garden* garden = NeedGarden("GetRainStrength");
    return garden ? garden->GetRainStrength() : 0.0f;
}

float LostRainTime()
{
    Garden* garden = NeedGarden("LostRainTime");
    return garden ? garden->GetRainTimeLeft() : 0.0f;
}

float GetCurRainState()
{
    Garden* garden = NeedGarden("GetCurRainState");
    return garden ? garden->GetRainState() : 0.0f;
}

// Returns the place under "Pos" and whether it is usable under "FindPoint", so scripts should test
// the flag before using the point.
VariableSet GetPondPos()
{
    Garden* garden = NeedGarden("GetPondPos");
    // A missing garden is given the same (-1, -1) that marks an unfound pond, so one test covers
    // both. A single -1 is enough to fail it: (-1, 300) sets "FindPoint" to false.
    const IPoint pos = garden ? garden->GetPondPos() : IPoint(-1, -1);
    VariableSet result;
    result.setPoint("Pos", pos);
    result.setBool("FindPoint", pos.x != -1 && pos.y != -1);
    return result;
}

std::string GetColActiveName()
{
    Garden* garden = NeedGarden("GetColActiveName");
    return garden ? garden->GetColActiveName() : std::string();
}

IPoint GetColActivePos()
{
    Garden* garden = NeedGarden("GetColActivePos");
    return garden ? garden->GetColActivePos() : IPoint(0, 0);
}

bool MakeShowHintInQuest()
{
    Garden* garden = NeedGarden("MakeShowHintInQuest");
    return garden ? garden->MakeShowHintInQuest() : false;
}

void UpdateShowHintInQuest()
{
    if (Garden* garden = NeedGarden("UpdateShowHintInQuest"))
        garden->UpdateShowHintInQuest();
}

void SetNewPurchases(int value)
{
    if (Garden* garden = NeedGarden("SetNewPurchases"))
        garden->SetNewPurchases(value);
}

// Zero is also the answer without a garden, here and in the three functions that follow, so on its
// own it does not prove that a purchase was picked.
int GetRandomGoodPurchase()
{
    Garden* garden = NeedGarden("GetRandomGoodPurchase");
    return garden ? garden->GetRandomGoodPurchase() : 0;
}

int GetRandomVeryGoodPurchase()
{
    Garden* garden = NeedGarden("GetRandomVeryGoodPurchase");
    return garden ? garden->GetRandomVeryGoodPurchase() : 0;
}

int GetRandomBadPurchase()
{
    Garden* garden = NeedGarden("GetRandomBadPurchase");
    return garden ? garden->GetRandomBadPurchase() : 0;
}

int GetRandomBadPurchaseFrom4()
{
    Garden* garden = NeedGarden("GetRandomBadPurchaseFrom4");
    return garden ? garden->GetRandomBadPurchaseFrom4() : 0;
}

int GetPrice(int purchase)
{
    // The screen saver gets a fixed price before the shop is looked up, so it needs no shop layer
    // and logs no error for lacking one.
    if (gameInfo.IsScreenSaver())
        return 1000;
    GUI::Widget* shop = NeedShop("GetPrice");
    if (!shop)
        return 0;
    // The price travels as text both ways: the purchase number goes out in the message, and the
    // price comes back in the answer's publisher field. It starts at 0, which remains the result
    // if the scan stores nothing.
    const Message answer = shop->QueryState(Message("GetPrice", IntToString(purchase)));
    int price = 0;
    Core::ScanInt(answer.getPublisher().c_str(), price);
    return price;
}

// The clock is read once, so the four values belong to one moment and cannot straddle a change of
// hour. tm_mon counts from 0, hence the added 1: January is stored as 1.
VariableSet GetCurTime()
{
    const std::tm now = LocalTimeNow();
    VariableSet result;
    result.setInt("Month", now.tm_mon + 1);
    result.setInt("Day", now.tm_mday);
    result.setInt("Hour", now.tm_hour);
    result.setInt("Minute", now.tm_min);
    return result;
}

// Uses the same keys and the same 1 to 12 months as GetCurTime, so a script can compare the two
// sets directly. The present value goes along with each lookup in gameInfo.
VariableSet GetPrevTime()
{
    const std::tm now = LocalTimeNow();
    VariableSet result;
    result.setInt("Month", gameInfo.getLocalInt("Month", now.tm_mon + 1));
    result.setInt("Day", gameInfo.getLocalInt("Day", now.tm_mday));
    result.setInt("Hour", gameInfo.getLocalInt("Hour", now.tm_hour));
    result.setInt("Minute", gameInfo.getLocalInt("Minute", now.tm_min));
    return result;
}

void StartTimer() { scriptTimerStart = Core::counterSource().Now(); }

// Writes the time since StartTimer to the log and returns nothing. The start is left alone, so a
// second call reports the whole time again, not the time since the first.
void GetTime(const std::string& label)
{
    Core::CounterSource& counter = Core::counterSource();
    const std::uint64_t frequency = counter.Frequency();
    const std::uint64_t now = counter.Now();
    const std::uint64_t start = scriptTimerStart;
    float seconds = 0.0f;
    // The counts are unsigned, so a start later than now would wrap to a huge number, and a zero
    // frequency would divide by zero. Dividing in double keeps large counts exact enough: 2500000
    // ticks at 1000000 a second give 2.5.
    if (now > start && frequency > 0)
        seconds = static_cast<float>(static_cast<double>(now - start) / static_cast<double>(frequency));
    // As the frame timer does, a time that did not move reads as 0.01.
    if (seconds <= 0.0f)
        seconds = 0.01f;
    appLog.Write(label + ToString(seconds), "green");
}

// Integer division that cannot trap. The quotient is cut towards zero, so Div(-7, 2) is -3, and a
// zero divisor returns a unchanged.
int Div(int a, int b)
{
    if (b == 0)
        return a;
    // The true quotient is one more than INT_MAX and the plain division would be undefined, so the
    // nearest int is returned.
    if (a == INT_MIN && b == -1)
        return INT_MAX;
    return a / b;
}

IPoint AddPoints(const IPoint& p, const IPoint& q) { return IPoint(p.x + q.x, p.y + q.y); }

int Random(const std::string& name, int low, int high) { return gameInfo.getRandom(name, low, high); }

// An empty text gives false, like one made of spaces. Just the space character is skipped, so a
// lone tab or line break gives true.
bool IsStringConsistsNotOnlySpaces(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }

void Log_WriteMessage(const std::string& text) { appLog.Write(text, "green"); }

void LuaAssert(const std::string& text) { ReportAssertion("Assertion failed", text, "MyApplication", 159); }

void SetGlobalCompress(bool on) { renderDevice.SetCompressTextures(on); }

void ClearLayer() { Core::guiManager().DeleteAllLayers(); }

void LoadLuaScripts() {}

void ShowTrainWindow(const std::string& layerName) { ShowTrainWindowLayer(layerName, std::string()); }

std::string GetWidgetNameUnderTrain() { return FindWidgetUnderTrainWindow(); }

} // namespace GameScript
