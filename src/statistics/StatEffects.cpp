/*
 * Runs and draws the timed pieces of a statistics screen: a line, texts, an icon and money amounts
 * that fade, scale or count up. Layout values come from XML in Reset, Start sets the clock t to
 * minus the pause, and Update carries t up to 1 while the state goes from Appearing to Shown. Draw
 * chooses the look from state and t alone, so nothing is timed there. Amounts arrive as messages
 * and have to follow Reset, which clears them. The trophy and total pieces also scale the whole
 * statistics layer while they land.
 */
#include "statistics/StatEffects.h"

#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "statistics/Match3StatFile.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "core/Xml.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <cmath>
#include <cstdio>
#include <tinyxml.h>

namespace {

const float kPi = 3.14159265358979f;

float Clamp01(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, gives 0 instead of
    // passing through.
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

void Complain(const std::string& owner, const std::string& text)
{
    appLog.WriteError("Match3Statistic", owner + ": " + text);
}

Render::Texture* TextureOf(const TiXmlElement* element, const std::string& owner)
{
    const char* id = element ? element->Attribute("texId") : nullptr;
    // An empty id is treated like a missing one. Callers keep the null, and their Draw code tests
    // for it.
    if (!id || !*id) {
        Complain(owner, "no attribute \"texId\"");
        return nullptr;
    }
    return Core::resourceManager.GetTexture(id);
}

// "%d" of a message's data; text that is no number reads as 0.
int MessageAmount(const Message& message)
{
    int value = 0;
    // Comparing with 1 covers both text without a number and empty text, for which sscanf returns
    // EOF. Trailing text is ignored: "12x" reads as 12.
    if (std::sscanf(message.getData().c_str(), "%d", &value) != 1)
        return 0;
    return value;
}

void ReadSounds(const TiXmlElement* element, StatEffect& effect)
{
    effect.flySound = GetXmlAttributeString(element, "fly_effect_sound");
    effect.finishSound = GetXmlAttributeString(element, "finish_effect_sound");
}

// "drawBacks" keeps the dollar only when it says "true"; without it the
// dollar stays.
void ReadDollar(const TiXmlElement* element, bool& dollar)
{
    if (element && element->Attribute("drawBacks"))
        dollar = GetXmlAttributeString(element, "drawBacks") == "true";
}

void DrawTextureAt(Render::Texture* texture, const IPoint& point)
{
    if (texture)
        texture->Draw(point);
}

void PrintIn(const std::string& font, const IPoint& point, const std::string& text, int align)
{
    SetCurrentFont(font);
    PrintTextAtPoint(point, text, 1.0f, align, false);
}

// The particle effect `name` started in `effects` at the point, or nothing.
ParticleEffect* StartParticles(EffectsContainer& effects, const std::string& name, const FPoint& point)
{
    ParticleEffect* effect = effects.AddEffect(name);
    if (effect) {
        effect->SetPosition(point);
        effect->Reset();
    }
    return effect;
}

// Where a landing money text starts its sparkles: left of the money by
// half its width, half a line down.
FPoint LandingPoint(const IPoint& at, const std::string& text, const std::string& font)
{
    // Both halves are integer divisions: for money at (400, 100) with a text 61 wide and a font 21
    // high the point is (370, 110).
    const int w = GetStringWidth(text, font);
    const int h = GetFontHeight(font);
    return FPoint(float(at.x) - float(w / 2), float(at.y) + float(h / 2));
}

// The scale of the bump while the money lands: t from the panel pause to 1.
float PanelFraction(float t, float panelPause)
{
    // Maps the rest of the flight to 0..1 for the panel curve: with a pause of 0.6, t = 0.8 gives
    // 0.2 / 0.4 = 0.5. A pause of 1 or more would divide by zero or a negative span, so it counts
    // as the end of the curve.
    const float span = 1.0f - panelPause;
    return span > 0.0f ? (t - panelPause) / span : 1.0f;
}

} // namespace

// ---- shared readers -----------------------------------------------------------------------------

namespace statfx {

// Keeps the keys in document order and does not sort them by time. A null element gives an empty
// list, and a list that is too short is reported but still returned.
std::vector<std::pair<float, float>> ReadKeyList(const TiXmlElement* element, const char* name,
                                                 const std::string& owner)
{
    std::vector<std::pair<float, float>> keys;
    // A layout never needs more; a hostile one cannot make the curves huge.
    const size_t kMaxKeys = 256;
    for (const TiXmlElement* key = element ? element->FirstChildElement(name) : nullptr;
         key && keys.size() < kMaxKeys; key = key->NextSiblingElement(name)) {
        float time = 0.0f, value = 0.0f;
        ReadFloatAttribute(key, "time", time);
        ReadFloatAttribute(key, "key", value);
        if (!std::isfinite(time) || !std::isfinite(value)) {
            Complain(owner, std::string("a key of \"") + name + "\" is not a finite number; read as 0");
            time = std::isfinite(time) ? time : 0.0f;
            value = std::isfinite(value) ? value : 0.0f;
        }
        keys.emplace_back(time, value);
    }
    if (keys.size() < 2)
        Complain(owner, std::string("the curve \"") + name + "\" needs two keys, it has " +
                            std::to_string(keys.size()));
    return keys;
}

void ReadCurve(const TiXmlElement* element, const char* name, KeyedCurve& curve, const std::string& owner)
{
    // Emptied first because Reset can run again on the same effect, and the keys would otherwise
    // pile up.
    curve.Clear();
    for (const auto& key : ReadKeyList(element, name, owner))
        curve.AddKey(key.first, key.second);
    // A gradient needs two keys; a shorter curve was already reported by ReadKeyList and stays
    // without one.
    if (curve.keys.size() >= 2)
        curve.CalculateGradient();
}

// A missing attribute is logged and gives 0. A value that is not finite also gives 0, but without
// a log entry, so that no NaN reaches the clocks.
float RequiredFloat(const TiXmlElement* element, const char* name, const std::string& owner)
{
    float value = 0.0f;
    if (!ReadFloatAttribute(element, name, value)) {
        Complain(owner, std::string("no attribute \"") + name + "\"");
        return 0.0f;
    }
    return std::isfinite(value) ? value : 0.0f;
}

IPoint RequiredPoint(const TiXmlElement* element, const char* name, const std::string& owner)
{
    const TiXmlElement* child = element ? element->FirstChildElement(name) : nullptr;
    if (!child) {
        Complain(owner, std::string("no element \"") + name + "\"");
        return IPoint();
    }
    // Preset to 0, which stands for a coordinate that cannot be read; only a missing element is
    // reported.
    int x = 0, y = 0;
    ReadIntAttribute(child, "x", x);
    ReadIntAttribute(child, "y", y);
    return IPoint(x, y);
}

std::string StatisticsLayerName()
{
    // Asked anew at each use, so the name follows the current level and is not stored in an
    // effect.
    return gameInfo.IsBonusLevel() ? "BonusMatch3Statistic" : "Match3Statistic";
}

// Gives null when the layer is not registered or the manager hands out none. With report false it
// stays silent, for callers that ask in every frame.
Layer* FindLayer(const std::string& name, bool report)
{
    Core::GUIManager& layers = Core::guiManager();
    if (layers.HasLayer(name))
        if (Layer* layer = layers.getLayer(name))
            return layer;
    if (report)
        appLog.WriteError("Match3Statistic", "No layer \"" + name + "\"");
    return nullptr;
}

void SendRandToCaption(const std::string& layerName)
{
    Layer* layer = FindLayer(layerName, true);
    if (!layer)
        return;
    if (GUI::Widget* caption = layer->getWidget("Caption"))
        caption->AcceptMessage(Message("Rand"));
    else
        appLog.WriteError("Match3Statistic", "No widget \"Caption\" in the layer \"" + layerName + "\"");
}

void SetLayerScale(const std::string& layerName, float scale)
{
    // Set in every frame of a bump: a missing layer was reported with the
    // landing.
    if (Layer* layer = FindLayer(layerName, false))
        layer->SetScale(scale);
}

std::string MoneyText(int amount, bool dollar)
{
    // The sign of a negative amount comes after the dollar: -5 gives "$-5".
    return (dollar ? "$" : "") + std::to_string(amount);
}

} // namespace statfx

using namespace statfx;

// ---- StatEffect ---------------------------------------------------------------------------------

StatEffect::~StatEffect() = default;

// The overrides call this before reading their own values, because it sets pause, position and
// timeScale back to defaults; called after ReadTiming it would wipe what was read. It leaves the
// sound fields alone.
void StatEffect::Reset(const TiXmlElement*)
{
    t = 0.0f;
    timeScale = 1.0f;
    position = IPoint();
    pause = 0.0f;
    state = Idle;
}

// Fills the fields shared by the effects. The pause is in the unit of dt, while timeScale is a
// rate: with pause 0.5 and timeScale 2 the effect waits 0.5 and then appears in another 0.5. The
// layout has to give a positive timeScale, since with 0 the clock stops after the wait and Shown
// is not reached.
void StatEffect::ReadTiming(const TiXmlElement* element, const std::string& owner)
{
    pause = RequiredFloat(element, "pause", owner);
    timeScale = RequiredFloat(element, "timeScale", owner);
    ReadSounds(element, *this);
    position = RequiredPoint(element, "Pos", owner);
}

void StatEffect::Draw() {}

void StatEffect::Update(float dt)
{
    if (state != Appearing)
        return;
    // A negative t is the wait, which runs in plain dt; only from 0 on does timeScale apply. The
    // frame that crosses 0 is still added unscaled, and the sound starts in the frame after it.
    if (t >= 0.0f) {
        if (!flySound.empty() && !flySoundPlayed) {
            sampleId = gameSounds().PlaySample(flySound, false);
            flySoundPlayed = true;
        }
        dt *= timeScale;
    }
    t += dt;
    if (t >= 1.0f) {
        t = 1.0f;
        state = Shown;
        PlayFinishSound();
    }
}

bool StatEffect::IsFinished() { return state == Finished; }

// Skips the rest of the appearance and goes straight to the resting look. The finish sound is not
// played on this path.
void StatEffect::StartDisappear() { state = Shown; }

// Can be called again to replay the effect: the layout values stay, only the clock, the state and
// the sound flag are rewound.
void StatEffect::Start()
{
    state = Appearing;
    t = -pause;
    flySoundPlayed = false;
}

void StatEffect::AcceptMessage(const Message&) {}

void StatEffect::PlayFinishSound()
{
    if (!finishSound.empty())
        gameSounds().PlaySample(finishSound, false);
}

// -1 marks that no loop is held, so a second call does nothing and a sample is not faded twice.
void StatEffect::FadeOutLoop()
{
    if (sampleId < 0)
        return;
    gameSounds().FadeSampleTo(sampleId, 0.1f, 0.0f);
    sampleId = -1;
}

void StatEffect::StartFlyLoop()
{
    // A loop left from an earlier start is let go first; its id is about to be overwritten, and
    // nothing could stop it afterwards.
    FadeOutLoop();
    if (!flySound.empty())
        sampleId = gameSounds().PlaySample(flySound, true);
}

// The clock of the effects with a looped sound, used in place of StatEffect::Update. It ends the
// loop on arrival but leaves the finish sound to the caller, which plays it on landing, before t
// reaches 1.
void StatEffect::AdvanceFlyLoop(float dt)
{
    if (t < 0.0f) {
        t += dt;
        return;
    }
    t += dt * timeScale;
    if (t >= 1.0f) {
        t = 1.0f;
        state = Shown;
        FadeOutLoop();
    } else if (sampleId >= 0) {
        // t lies between 0 and 1 here, so the volume swells and fades in half a sine: about 0.71
        // at t = 0.25, 1 at 0.5 and back towards 0 at the end.
        gameSounds().SetSampleVolume(sampleId, std::sin(kPi * t));
    }
}

// ---- Line, TextAppear, Icon ---------------------------------------------------------------------

void Line::Reset(const TiXmlElement* element)
{
    StatEffect::Reset(element);
    texture = TextureOf(element, "Line");
    ReadTiming(element, "Line");
}

void Line::Draw()
{
    if (!texture)
        return;
    // t serves directly as the progress of the wipe. During the wait it is negative and nothing is
    // drawn.
    if (state == Appearing && t >= 0.0f)
        DrawTextureWipe2(texture, float(position.x), float(position.y), t, 5.0f);
    else if (state == Shown)
        DrawTextureAt(texture, position);
}

TextAppear::TextAppear(const std::string& text_, const std::string& font, const IPoint& at, float pause_,
                       float timeScale_, const Color& colour_)
    : text(text_), fontName(font), colour(colour_)
{
    // Place and timing come from the caller, not from XML. StatEffect::Reset would set these three
    // fields back to their defaults.
    position = at;
    pause = pause_;
    timeScale = timeScale_;
}

void TextAppear::Draw()
{
    if (!(state == Appearing && t >= 0.0f) && state != Shown)
        return;
    PushColor(colour);
    // Pushed only while appearing; the pop below tests the same state, which Draw does not change,
    // so the alpha stack stays balanced.
    if (state == Appearing)
        PushAlpha(Clamp01(t));
    SetCurrentFont(fontName);
    PrintText(position.x, position.y, text, 1.0f, 0, false);
    if (state == Appearing)
        PopAlpha();
    PopColor();
}

void Icon::Reset(const TiXmlElement* element)
{
    StatEffect::Reset(element);
    texture = TextureOf(element, "Icon");
    ReadTiming(element, "Icon");
    additive = GetXmlAttributeString(element, "useAdd") == "true";
    ReadCurve(element, "SplineSize", sizeCurve, "Icon");
    ReadCurve(element, "SplineAlpha", alphaCurve, "Icon");
}

void Icon::Draw()
{
    if (!texture)
        return;
    if (state == Shown) {
        // Drawn without the curves. The size and alpha curves should therefore end at 1, or the
        // icon jumps when it comes to rest.
        DrawTextureAt(texture, position);
        return;
    }
    if (state != Appearing || t < 0.0f)
        return;
    const IRect image = texture->GetBitmapRect();
    PushAlpha(Clamp01(alphaCurve.GetValue(t)));
    renderDevice.PushMatrix();
    // The origin moves to the middle of the image so that scaling grows it from there. For a 64 by
    // 32 image at (100, 50) the origin is (132, 66) and the corner (-32, -16), which at scale 1
    // lands on (100, 50) again.
    renderDevice.Translate(
        Vector3(float(position.x) + float(image.width) / 2.0f, float(position.y) + float(image.height) / 2.0f, 0.0f));
    renderDevice.ScaleUniform(sizeCurve.GetValue(t));
    const IPoint corner(-image.width / 2, -image.height / 2);
    texture->Draw(corner);
    // A second pass over the same image makes a flash that is strongest at t = 0.5 and gone at
    // both ends. The blend mode has to go back to 0, or later drawing would inherit it.
    if (additive) {
        renderDevice.SetBlendMode(2);
        PushAlpha(Clamp01(std::sin(kPi * t)));
        texture->Draw(corner);
        PopAlpha();
        renderDevice.SetBlendMode(0);
    }
    renderDevice.PopMatrix();
    PopAlpha();
}

// ---- STrophy ------------------------------------------------------------------------------------

void STrophy::Reset(const TiXmlElement* element)
{
    StatEffect::Reset(element);
    texture = TextureOf(element, "SScore");
    const std::string textId = GetXmlAttributeString(element, "textId");
    caption.clear();
    if (!textId.empty()) {
        TText* text = Core::GetTextTable().GetText(textId);
        // An id without an entry in the text table is shown itself, so the caption is not blank.
        caption = text ? text->GetText() : textId;
    } else {
        Complain("SScore", "no attribute \"textId\"");
    }
    ReadTiming(element, "SScore");
    panelPause = RequiredFloat(element, "pauseScalePanel", "SScore");
    textureOffset = RequiredPoint(element, "PosTex", "SScore");
    captionOffset = RequiredPoint(element, "PosText", "SScore");
    moneyOffset = RequiredPoint(element, "PosMoney", "SScore");
    ReadCurve(element, "SplineSize", sizeCurve, "SScore");
    ReadCurve(element, "SplineSizePanel", panelSizeCurve, "SScore");
    ReadCurve(element, "SplineAlpha", alphaCurve, "SScore");
    // The amount is cleared here, so "SetMoney" has to be sent after Reset.
    money = 0;
    landed = false;
}

void STrophy::Start()
{
    StatEffect::Start();
    landed = false;
    StartFlyLoop();
}

void STrophy::StartDisappear()
{
    // Update does nothing once the state is Shown, so the loop has to be ended here or it would
    // play on.
    StatEffect::StartDisappear();
    FadeOutLoop();
}

void STrophy::AcceptMessage(const Message& message)
{
    if (message.is("SetMoney"))
        money = MessageAmount(message);
}

void STrophy::Update(float dt)
{
    if (state != Appearing)
        return;
    AdvanceFlyLoop(dt);
    // Tested after the clock has moved, so the landing also happens when one long frame carries t
    // to 1 and the state to Shown. The test is strict and t stops at 1, so pauseScalePanel has to
    // be below 1 for the money to land.
    if (t > panelPause) {
        // Sound and sparkles belong to the first frame past the pause; the flag keeps them from
        // repeating until the next Start.
        if (!landed) {
            PlayFinishSound();
            landed = true;
            const IPoint at(position.x + moneyOffset.x, position.y + moneyOffset.y);
            StartParticles(effects, "TrophyEff", LandingPoint(at, MoneyText(money, true), "Stat_Money"));
        }
        // The last call comes with t = 1 and leaves the layer at the end value of the curve, so
        // that value should be 1.
        SetLayerScale(StatisticsLayerName(), panelSizeCurve.GetValue(PanelFraction(t, panelPause)));
    }
}

void STrophy::Draw()
{
    if (state == Idle)
        return;
    // Drawn before the content, so the sparkles lie under the texture and texts.
    effects.Draw();
    const std::string moneyText = MoneyText(money, true);
    // One routine for both looks: in flight it draws around (0, 0), with the matrix supplying
    // place and scale, and at rest around the real position. The scaling is therefore centred on
    // position and not on the middle of the texture.
    auto content = [&](const IPoint& at) {
        DrawTextureAt(texture, at + textureOffset);
        PrintIn("Stat_Text", at + captionOffset, caption, 0);
        PrintIn("Stat_Money", at + moneyOffset, moneyText, 1);
    };
    if (state == Appearing && t >= 0.0f) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
        renderDevice.ScaleUniform(sizeCurve.GetValue(t));
        PushAlpha(Clamp01(alphaCurve.GetValue(t)));
        content(IPoint());
        PopAlpha();
        renderDevice.PopMatrix();
    } else if (state == Shown) {
        content(position);
    }
}

// ---- Money --------------------------------------------------------------------------------------

void Money::Reset(const TiXmlElement* element)
{
    StatEffect::Reset(element);
    ReadDollar(element, dollar);
    ReadTiming(element, "Money");
    fontName = GetXmlAttributeString(element, "font");
    if (fontName.empty())
        Complain("Money", "no attribute \"font\"");
    // The flag starts as done unless the layout asks for sparkles, so they appear at most once
    // after each Reset.
    startEffectDone = GetXmlAttributeString(element, "needStartEff") != "true";
    shown = 0.0f;
    target = 0;
    countSpeed = 100.0f;
}

void Money::AcceptMessage(const Message& message)
{
    if (message.is("SetMoney")) {
        shown = float(MessageAmount(message));
        // A target that is not above the shown amount means no counting, so 0 stops a count in
        // progress.
        target = 0;
    } else if (message.is("AddMoney")) {
        // Added in double, as the sum of two large ints could overflow before it is brought back
        // to int.
        target = SaturatingInt(double(shown) + MessageAmount(message));
        // The speed grows with the distance, so a count takes 1 / 1.6 = 0.625 whatever the amount:
        // from 100 to 150 it runs at 80 per unit of time.
        countSpeed = (float(target) - shown) * 1.6f;
    }
}

void Money::StartDisappear()
{
    StatEffect::StartDisappear();
    // Puts a running count at its end, so that the full sum is shown at once.
    if (shown < float(target))
        shown = float(target);
}

void Money::Update(float dt)
{
    // Stands before the state test because counting goes on after the money has come to rest. It
    // uses plain dt, not timeScale, and holds still during the wait.
    if (state != Idle && t >= 0.0f && shown < float(target)) {
        shown += dt * countSpeed;
        if (shown > float(target)) {
            // The last step can overshoot, so the amount is cut back to the exact target.
            shown = float(target);
            target = 0;
        }
    }
    if (state != Appearing)
        return;
    if (t >= 0.0f) {
        // Waits for t to reach 0, so the sparkles do not run ahead of the text. The clock below
        // follows the same rules as StatEffect::Update but plays no fly sound.
        if (!startEffectDone) {
            startEffectDone = true;
            StartParticles(effects, "MoneyEff",
                           LandingPoint(position, "$" + std::to_string(SaturatingInt(shown)), fontName));
        }
        dt *= timeScale;
    }
    t += dt;
    if (t >= 1.0f) {
        t = 1.0f;
        state = Shown;
        PlayFinishSound();
    }
}

void Money::Draw()
{
    if (state == Idle)
        return;
    effects.Draw();
    // The float is turned into a whole number only for display; the fraction stays in shown, so
    // slow counts still add up.
    const std::string text = MoneyText(SaturatingInt(shown), dollar);
    if (state == Appearing && t >= 0.0f) {
        PushAlpha(Clamp01(t));
        PrintIn(fontName, position, text, 1);
        PopAlpha();
    } else if (state == Shown) {
        PrintIn(fontName, position, text, 1);
    }
}

// ---- Total --------------------------------------------------------------------------------------

void Total::Reset(const TiXmlElement* element)
{
    StatEffect::Reset(element);
    ReadDollar(element, dollar);
    texture = TextureOf(element, "Total");
    ReadTiming(element, "Total");
    panelPause = RequiredFloat(element, "pauseScalePanel", "Total");
    // Here the texture offset is read from "PosText", while the trophy reads its own from
    // "PosTex"; the two layouts are not interchangeable.
    textureOffset = RequiredPoint(element, "PosText", "Total");
    moneyOffset = RequiredPoint(element, "PosMoney", "Total");
    ReadCurve(element, "SplineSize", sizeCurve, "Total");
    ReadCurve(element, "SplineSizePanel", panelSizeCurve, "Total");
    ReadCurve(element, "SplineAlpha", alphaCurve, "Total");
    money = 0;
    landed = false;
}

void Total::Start()
{
    StatEffect::Start();
    landed = false;
    StartFlyLoop();
}

void Total::StartDisappear()
{
    StatEffect::StartDisappear();
    // Needed for the same reason as in the trophy: once Shown, Update no longer reaches the loop.
    FadeOutLoop();
}

void Total::AcceptMessage(const Message& message)
{
    if (message.is("SetMoney"))
        money = MessageAmount(message);
}

void Total::Update(float dt)
{
    if (state != Appearing)
        return;
    // Runs before the landing test, so the frame that ends the flight still scales the layer one
    // last time, with the fraction at 1.
    AdvanceFlyLoop(dt);
    if (t > panelPause) {
        const std::string layer = StatisticsLayerName();
        if (!landed) {
            PlayFinishSound();
            landed = true;
            const IPoint at(position.x + moneyOffset.x, position.y + moneyOffset.y);
            StartParticles(effects, "TotalEff", LandingPoint(at, "$" + std::to_string(money), "Stat_Total_Money"));
            // Sent once per landing, under the same flag as the sound. A missing layer or caption
            // is logged here, which is why the scaling below can stay silent.
            SendRandToCaption(layer);
        }
        // The trophy scales the same layer; if both are landing in one frame, the one updated
        // later decides the size.
        SetLayerScale(layer, panelSizeCurve.GetValue(PanelFraction(t, panelPause)));
    }
}

void Total::Draw()
{
    if (state == Idle)
        return;
    effects.Draw();
    const std::string text = MoneyText(money, dollar);
    if (state == Appearing && t >= 0.0f) {
        // The matrix carries position and scale, so texture and amount are drawn at their bare
        // offsets and grow away from position together. At rest the position is added by hand
        // instead.
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
        renderDevice.ScaleUniform(sizeCurve.GetValue(t));
        PushAlpha(Clamp01(alphaCurve.GetValue(t)));
        DrawTextureAt(texture, textureOffset);
        PrintIn("Stat_Total_Money", moneyOffset, text, 1);
        PopAlpha();
        renderDevice.PopMatrix();
    } else if (state == Shown) {
        DrawTextureAt(texture, position + textureOffset);
        PrintIn("Stat_Total_Money", position + moneyOffset, text, 1);
    }
}
