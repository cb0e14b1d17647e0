/*
 * Runs the statistics screen frame by frame: input, timers, drawing, queries, and the counts a
 * half-played level hands over and takes back. One countdown, buttonDelay, splits the screen's
 * life in two: while it is above zero a press skips the animations, and once it has run out the
 * buttons are updated, drawn and given the mouse. The shade fades in over the first second of
 * showing, while a hidden screen draws nothing. The effects and fly players driven here are
 * created by the layout code, so the players are tested for null before use.
 */
#include "statistics/Match3Statistic.h"

#include "base/GameInfo.h"
#include "controls/WideScreen.h"

#include "core/Convert.h"
#include "core/Log.h"
#include "core/Math.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextureUpload.h"

#include <cmath>
#include <cstdint>

namespace {

GUI::Widget* FindScreen() { return FindMatch3Screen(); }

// The counts a level left half-way keeps, by the names they are kept under.
struct KeptCount
{
    // This is the key under which CountTexts writes and RestoreCounts reads; renaming it loses the
    // count of a level kept under the old name.
    const char* name;
    int32_t LevelStatRecord::*count;
};
// One table serves both directions, so a count added here is both kept and restored.
// countincredible is handled apart because it is a float with its own range and its own "none yet"
// value.
const KeptCount kKeptCounts[] = {
    {"countChips", &LevelStatRecord::countChips},       {"countCustomers", &LevelStatRecord::countCustomers},
    {"countGoldenCells", &LevelStatRecord::countGoldenCells}, {"countBomb1", &LevelStatRecord::countBomb1},
    {"countBomb2", &LevelStatRecord::countBomb2},       {"countbomb3", &LevelStatRecord::countbomb3},
    {"countCoins", &LevelStatRecord::countCoins},       {"countsplashes", &LevelStatRecord::countsplashes},
    {"countreshafles", &LevelStatRecord::countreshafles}, {"aceRun", &LevelStatRecord::aceRun},
    {"aceRunMax", &LevelStatRecord::aceRunMax},
};
std::string TextOf(const VariableSet& counts, const char* name)
{
    const auto& values = counts.values();
    auto it = values.find(name);
    if (it == values.end())
        return "";
    // The pointer form of boost::get gives null for a value of another type instead of throwing,
    // so a wrong kind reads like a missing name.
    const std::string* text = boost::get<std::string>(&it->second);
    return text ? *text : "";
}

void BlackRect(float x, float y, float width, float height)
{
    // A plain colour fill needs no texture; texturing is turned on again at the end for whatever
    // is drawn next.
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(0, 0, 0, 255));
    PushAlpha(0.5f);
    DrawSizedRect(x, y, width, height);
    PopAlpha();
    PopColor();
    Render::TextureUploader::SetTexturing(true);
}

} // namespace

GUI::Widget* CreateMatch3Statistic(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<Match3Statistic>(element);
}

Match3Statistic::Match3Statistic(const std::string& name, TiXmlElement* element) : StatChickenPanel(name, element)
{
}

Match3Statistic::~Match3Statistic()
{
    ResetStatistics();
    moneyFlyPlayer.reset();
    timeFlyPlayer.reset();
    bonusFlyPlayer.reset();
    bonusStars.clear();
    effectsByName.clear();
    buttons.Clear();
    buttonTexts.clear();
    shadeRects.Clear();
}

// Buttons are placed from the panel's corner, so mouse points are moved there first: with the
// panel at (100, 50), a press at (130, 70) becomes (30, 20).
IPoint Match3Statistic::Relative(const IPoint& point) const
{
    return IPoint(point.x - getPosition().x, point.y - getPosition().y);
}

void Match3Statistic::Skip()
{
    if (GUI::Widget* screen = FindScreen())
        screen->AcceptMessage(Message("Finish statistic"));
    for (auto& effect : effectsByName)
        effect.second->StartDisappear();
    if (moneyFlyPlayer)
        moneyFlyPlayer->Stop();
    // In relax mode the time player is neither read from the layout nor started, so it is also
    // left out of stopping, updating and drawing.
    if (timeFlyPlayer && !gameInfo.isRelaxMode())
        timeFlyPlayer->Stop();
    if (bonusFlyPlayer)
        bonusFlyPlayer->Stop();
    if (gameInfo.IsBonusLevel())
        for (auto& star : bonusStars)
            star->Stop();
}

// ---- input ----------------------------------------------------------------------------------------

bool Match3Statistic::MouseDown(const IPoint& point)
{
    StatChickenPanel::MouseDown(point);
    // The press that skips is not passed on to the buttons, since they were not yet on the screen
    // when it was made.
    if (buttonDelay > 0.0f) {
        Skip();
        buttonDelay = 0.0f;
    } else {
        buttons.MouseDown(Relative(point));
    }
    return true;
}

void Match3Statistic::MouseUp(const IPoint& point)
{
    GUI::Widget::MouseUp(point);
    if (buttonDelay <= 0.0f)
        buttons.MouseUp(Relative(point));
}

void Match3Statistic::MouseMove(const IPoint& point)
{
    StatChickenPanel::MouseMove(point);
    if (buttonDelay <= 0.0f)
        buttons.MouseMove(Relative(point), nullptr);
}

// ---- update and drawing ---------------------------------------------------------------------------

void Match3Statistic::Update(float dt)
{
    if (screenState == FadingIn) {
        fadeTimer += dt;
        // Draw uses this timer directly as the shade's alpha, so the fade has to end at 1: at 0.25
        // the shade has a quarter of its strength.
        if (fadeTimer >= 1.0f) {
            screenState = ShownState;
            fadeTimer = 0.0f;
        }
    }
    // The countdown may stop a little below zero (0.010 left less a 0.016 step gives -0.006), so
    // the tests for its end use <= 0.
    if (buttonDelay > 0.0f)
        buttonDelay -= dt;
    if (buttonDelay <= 0.0f)
        buttons.Update(dt);
    StatChickenPanel::Update(dt);
    for (auto& effect : effectsByName)
        effect.second->Update(dt);
    const bool relax = gameInfo.isRelaxMode();
    if (moneyFlyPlayer)
        moneyFlyPlayer->Update(dt);
    if (timeFlyPlayer && !relax)
        timeFlyPlayer->Update(dt);
    if (bonusFlyPlayer)
        bonusFlyPlayer->Update(dt);
    if (gameInfo.IsBonusLevel())
        for (auto& star : bonusStars)
            star->Update(dt);
}

void Match3Statistic::Draw()
{
    if (screenState == Hidden)
        return;
    const float alpha = screenState == FadingIn ? Math::Lerp(0.0f, 1.0f, fadeTimer) : 1.0f;

    // First pass, in screen coordinates: the shade and the side bars. The fade's alpha is popped
    // before the panel is drawn, so the panel itself does not fade in with them.
    renderDevice.PushMatrix();
    renderDevice.LoadIdentity();
    PushAlpha(alpha);
    BeginWideScreenDraw();
    shadeRects.Draw();
    if (IsWideScreen()) {
        const float width = float(renderDevice.GetScreenWidth()), height = float(renderDevice.GetScreenHeight());
        // The bars lie outside 0..width, on either side of the normal picture, so they are drawn
        // before the wide-screen drawing ends.
        BlackRect(-208.0f, 0.0f, 208.0f, height);
        BlackRect(width, 0.0f, 208.0f, height);
    }
    EndWideScreenDraw();
    PopAlpha();
    renderDevice.PopMatrix();

    StatChickenPanel::Draw();

    // Second pass, moved to the panel's corner: effects, buttons, button words and stars are
    // placed from there, matching what Relative does for the mouse.
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(getPosition().x), float(getPosition().y), 0.0f));
    for (auto& effect : effectsByName)
        effect.second->Draw();
    if (buttonDelay <= 0.0f) {
        buttons.Draw(IPoint(0, 0), 1.0f);
        for (const ButtonText& word : buttonTexts)
            word.text->Draw(float(word.at.x), float(word.at.y));
    }
    if (gameInfo.IsBonusLevel())
        for (auto& star : bonusStars)
            star->Draw();
    renderDevice.PopMatrix();

    // Third pass, back in screen coordinates: the fly players do not move with the panel and are
    // drawn over everything before them.
    renderDevice.PushMatrix();
    renderDevice.LoadIdentity();
    if (moneyFlyPlayer)
        moneyFlyPlayer->Draw();
    if (timeFlyPlayer && !gameInfo.isRelaxMode())
        timeFlyPlayer->Draw();
    if (bonusFlyPlayer)
        bonusFlyPlayer->Draw();
    renderDevice.PopMatrix();
}

// ---- messages -------------------------------------------------------------------------------------

Message Match3Statistic::QueryState(const Message& query)
{
    if (query.is("Get Money"))
        return Message("Money", FloatToStringE(levelMoney));
    if (query.is("Get Counts")) {
        Message answer("Counts");
        answer.getVariables() = CountTexts();
        return answer;
    }
    return Message();
}

// ---- the counts of a level left half-way ----------------------------------------------------------

VariableSet Match3Statistic::CountTexts() const
{
    VariableSet counts;
    for (const KeptCount& kept : kKeptCounts)
        counts.setString(kept.name, std::to_string(record.*kept.count));
    // The fastest span of ten matches so far; the times of the last
    // matches are the board's running time, which starts again with the
    // level taken up, so the next span is measured from there.
    counts.setString("countincredible", Match3StatFloat(record.countincredible));
    return counts;
}

void Match3Statistic::RestoreCounts(const VariableSet& counts)
{
    LevelStatRecord& r = record;
    for (const KeptCount& kept : kKeptCounts) {
        int value = 0;
        // A failed scan and a negative number both end as 0, so "-3" restores as 0 and nothing
        // rests on what a failed scan leaves in the value.
        if (!Core::ScanInt(TextOf(counts, kept.name).c_str(), value) || value < 0)
            value = 0;
        r.*kept.count = value;
    }
    // 1000 means that no span is known yet. A 0 let through here would block every later span, as
    // CountEvent takes only smaller positive ones, and would pass the under-ten test in
    // ComputeRewards.
    float fastest = 1000.0f;
    if (!Core::ScanFloat(TextOf(counts, "countincredible").c_str(), fastest) || !std::isfinite(fastest) ||
        fastest <= 0.0f || fastest > 1000.0f)
        fastest = 1000.0f;
    r.countincredible = fastest;
}
