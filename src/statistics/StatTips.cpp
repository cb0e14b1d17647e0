/*
 * Shows one numbered tip on the statistics layer: its letters appear one after another with a
 * particle trail along each line, and afterwards two arrows leaf through the tips introduced so
 * far. Start picks the tip, builds letters and trails and sets Appearing; Update moves them on and
 * changes to Shown once all letters are done, from when Draw uses the whole page. A change of tip
 * cross-fades currentPage into nextPage while switching is set. The number of introduced tips
 * lives in gameInfo as "CurrentTips", which Start raises and CanGoNext reads as its limit.
 */
#include "statistics/StatEffects.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"

#include "core/Log.h"
#include "core/Math.h"
#include "core/Message.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <cmath>
#include <tinyxml.h>

namespace {

const float kPi = 3.14159265358979f;
const char* const kLetterFont = "TextInPanel";

float Clamp01(float value)
{
    // The negated comparison also sends NaN to 0.
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// Relax mode has no use for tips 3 and 15: they are stepped over in the
// direction of travel.
int SkipRelaxTips(int number, int step)
{
    if (!gameInfo.isRelaxMode())
        return number;
    // Going forward, 2 + 1 = 3 becomes 4; going back, 4 - 1 = 3 becomes 2. One step is enough
    // because 3 and 15 are not neighbours.
    if (number == 3 || number == 15)
        number += step;
    return number;
}

void SendToArrow(const char* name, bool enable)
{
    Layer* layer = statfx::FindLayer("Match3Statistic", false);
    GUI::Widget* arrow = layer ? layer->getWidget(name) : nullptr;
    if (arrow)
        arrow->AcceptMessage(Message(enable ? "Enable" : "Disable"));
}

} // namespace

// ---- line trails --------------------------------------------------------------------------------

ParticleEffect* TipLineEffect::Running()
{
    // An effect the container no longer holds must not be reached through the kept pointer, so
    // users of the trail ask here first.
    if (running && !effects.Holds(running))
        running = nullptr;
    return running;
}

void TipLineEffect::Update(float dt)
{
    if (t >= 1.0f)
        return;
    if (delay > 0.0f) {
        delay -= dt;
        // The call that ends the delay only places the effect at the start of the line; travel
        // begins with the next call.
        if (delay <= 0.0f) {
            running = effects.AddEffect("TipEff");
            if (running) {
                running->SetPosition(FPoint(float(start.x), float(start.y)));
                running->Reset();
            }
        }
        return;
    }
    // At 1.7 per second a trail crosses its line in about 0.59 seconds, whatever the line's width.
    t += 1.7f * dt;
    if (t > 1.0f)
        t = 1.0f;
    if (ParticleEffect* effect = Running()) {
        effect->SetPosition(FPoint(Math::Lerp(float(start.x), float(end.x), t),
                                   Math::Lerp(float(start.y), float(end.y), t)));
        if (t >= 1.0f) {
            effect->Finish();
            running = nullptr;
        }
    }
}

// ---- tips ---------------------------------------------------------------------------------------

Tips::Tips()
{
    numberOfTips = gameInfo.getGlobalInt("NumOfTips", 1);
    // Fewer than one tip would choose among none, for ever empty.
    if (numberOfTips < 1)
        numberOfTips = 1;
}

Tips::~Tips() { FadeOutTyping(); }

TText* Tips::TipText(int number) { return Core::GetTextTable().GetText("Tips" + std::to_string(number)); }

void Tips::FadeOutTyping()
{
    // A sampleId of -1 means no sample, so a second call does nothing.
    if (sampleId >= 0)
        gameSounds().FadeSampleTo(sampleId, 0.5f, 0.0f);
    sampleId = -1;
}

void Tips::Reset(const TiXmlElement* element)
{
    StatEffect::Reset(element);
    ReadTiming(element, "Tips");
    currentPage = nextPage = nullptr;
    t = 0.0f;
    switchProgress = 0.0f;
    state = Idle;
    switching = false;
    currentTip = 1;
}

bool Tips::CanGoNext() const
{
    // The limit is the number of introduced tips, not numberOfTips, so the arrows cannot reveal a
    // tip that Start has not yet brought up.
    return state == Shown && !switching && currentTip < gameInfo.getLocalInt("CurrentTips", 1);
}

bool Tips::CanGoPrev() const { return state == Shown && !switching && currentTip > 1; }

void Tips::SetArrows()
{
    SendToArrow("Stat_Left_Arrow", CanGoPrev());
    SendToArrow("Stat_Right_Arrow", CanGoNext());
}

void Tips::Start()
{
    // The old sample is faded before its id is overwritten; afterwards nothing could stop it.
    FadeOutTyping();
    if (!flySound.empty())
        sampleId = gameSounds().PlaySample(flySound, true);
    // t counts up from -pause, so it passes 0 when the first letter and the first trail are due.
    t = -pause;
    switchProgress = 0.0f;
    state = Appearing;
    switching = false;

    const int introduced = gameInfo.getLocalInt("CurrentTips", 1);
    if (introduced >= numberOfTips) {
        // Every tip has been introduced: any but the last, the profile kept.
        const float r = float(RandomDraw()) / 32768.0f;
        // With 21 tips and a draw of 16384, r is 0.5 and the tip is 1 + int(10.0) = 11. With a
        // single tip the factor is 0 and the result is 1.
        currentTip = 1 + int(r * float(numberOfTips - 1));
    } else {
        // In relax mode 2 introduced tips lead to 3, which is stepped over, so 4 is both shown and
        // stored.
        currentTip = SkipRelaxTips(introduced + 1, 1);
        gameInfo.setLocalInt("CurrentTips", currentTip);
    }
    currentPage = TipText(currentTip);
    nextPage = nullptr;
    SetArrows();

    lineSoundTimer = -pause;
    lineSoundsLeft = currentPage ? int(currentPage->lines.size()) : 0;

    letters.clear();
    lineTrails.clear();
    if (currentPage) {
        for (size_t l = 0; l < currentPage->lines.size(); ++l) {
            const TLine& line = currentPage->lines[l];
            const TextSize size = line.GetSize();
            // Each line is centred on position.x, and y falls by one line height per line: with
            // height 20 and position.y 300, the lines stand at 280, 260 and so on.
            const int x0 = position.x - size.width / 2;
            const int y0 = position.y - size.height * int(l + 1);
            const float delay = pause + 0.4f * float(l);
            auto trail = std::make_unique<TipLineEffect>();
            trail->start = IPoint(x0, y0 + size.height / 2);
            trail->end = IPoint(x0 + size.width, y0 + size.height / 2);
            trail->delay = delay;
            lineTrails.push_back(std::move(trail));

            const std::string text = line.GetText();
            const Color ink = line.GetStyle().color;
            const int count = Utf8Length(text);
            for (int i = 0; i < count; ++i) {
                const int before = GetStringWidth(Utf8Substr(text, 0, i), kLetterFont);
                letters.push_back(std::make_unique<TextAppear>(Utf8Substr(text, i, 1), kLetterFont,
                                                               IPoint(x0 + before, y0), delay + 0.025f * float(i),
                                                               4.0f, ink));
            }
        }
    }
    for (auto& letter : letters)
        letter->Start();
}

void Tips::Update(float dt)
{
    if (state == Appearing) {
        t += dt;
        // Without letters, as for a missing page, this stays true and the first update already
        // leads to Shown.
        bool allShown = true;
        for (auto& letter : letters) {
            letter->Update(dt);
            allShown = allShown && letter->state == Shown;
        }
        // Over the first half second the volume rises along a sine: about 0.71 at t = 0.25, near 1
        // at 0.5.
        if (t < 0.5f && sampleId >= 0)
            gameSounds().SetSampleVolume(sampleId, Clamp01(std::sin(kPi * t)));
        lineSoundTimer += dt;
        if (lineSoundTimer > 0.0f && lineSoundsLeft > 0) {
            // Going back to -0.4 spaces the sounds like the line delays in Start, one sound per
            // line.
            lineSoundTimer = -0.4f;
            gameSounds().PlaySample("StatisticLineTips", false);
            --lineSoundsLeft;
        }
        if (allShown) {
            FadeOutTyping();
            state = Shown;
            SetArrows();
        }
    } else if (state == Shown && switching) {
        // A change of tip takes about a sixth of a second.
        switchProgress += 6.0f * dt;
        if (switchProgress > 1.0f) {
            switchProgress = 0.0f;
            switching = false;
            currentPage = nextPage;
            nextPage = nullptr;
        }
    }
    // Trails also run on in Shown, because the last of them may still be travelling when the
    // letters are done.
    if (state != Idle)
        for (auto& trail : lineTrails)
            trail->Update(dt);
}

void Tips::Draw()
{
    if (state == Appearing) {
        for (auto& letter : letters)
            letter->Draw();
    } else if (state == Shown && currentPage) {
        const float x = float(position.x), y = float(position.y);
        if (!switching) {
            currentPage->Draw(x, y);
        } else {
            // The old page fades out in the first half and the new one fades in during the second:
            // at 0.25 the old has alpha 0.5, at 0.75 the new has.
            PushAlpha(Clamp01(1.0f - 2.0f * switchProgress));
            currentPage->Draw(x, y);
            PopAlpha();
            if (nextPage) {
                PushAlpha(Clamp01(2.0f * switchProgress - 1.0f));
                nextPage->Draw(x, y);
                PopAlpha();
            }
        }
    }
    if (state == Appearing || state == Shown)
        for (auto& trail : lineTrails)
            trail->effects.Draw();
}

void Tips::StartDisappear()
{
    // Forcing Shown replaces half-typed letters by the complete page.
    state = Shown;
    for (auto& trail : lineTrails) {
        if (ParticleEffect* effect = trail->Running())
            effect->Finish();
        trail->running = nullptr;
    }
    FadeOutTyping();
    SetArrows();
}

void Tips::AcceptMessage(const Message& message)
{
    if (message.is("Left_Arrow_Press")) {
        if (CanGoPrev())
            SetPrevTip();
    } else if (message.is("Right_Arrow_Press")) {
        if (CanGoNext())
            SetNextTip();
    }
}

void Tips::SetNextTip()
{
    if (!CanGoNext())
        ReportAssertion("Assertion failed", "Try to set next Tip, but can't", "StatEffects", 1073);
    // The arrows are worked out from the new currentTip, and switching is set last: set earlier,
    // it would make CanGoNext and CanGoPrev both false and leave the arrows wrong.
    currentTip = SkipRelaxTips(currentTip + 1, 1);
    switchProgress = 0.0f;
    nextPage = TipText(currentTip);
    if (!CanGoNext())
        SendToArrow("Stat_Right_Arrow", false);
    if (CanGoPrev())
        SendToArrow("Stat_Left_Arrow", true);
    switching = true;
}

void Tips::SetPrevTip()
{
    if (!CanGoPrev())
        ReportAssertion("Assertion failed", "Try to set prev Tip, but can't", "StatEffects", 1048);
    currentTip = SkipRelaxTips(currentTip - 1, -1);
    switchProgress = 0.0f;
    nextPage = TipText(currentTip);
    if (!CanGoPrev())
        SendToArrow("Stat_Left_Arrow", false);
    if (CanGoNext())
        SendToArrow("Stat_Right_Arrow", true);
    switching = true;
}
