/*
 * Loads a trophy from XML, then moves it through its states and draws whichever one it is in.
 * LoadTrophy has to run first, because it fills the pictures, paths and timers that the rest
 * reads. StartAppear plays the stack of appear layers, and once they are done Update turns the
 * trophy to its flight; SetPlaced jumps straight to the shelf. After that Click sends it to the
 * panel and back. Update alone advances the clocks, while Draw and the hit tests derive positions
 * from the shared flightTime, phase and appearTimer.
 */
#include "trophies/TrophyLayer.h"

#include "app/Input.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "controls/HintWindow.h"
#include "controls/JingleController.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/EffectsContainer.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"
#include "trophies/Morpher.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265f;

// Holds at a and b outside 0 to 1, so callers may pass a progress that has run past its end
// without extrapolating.
float Lerp(float a, float b, float t)
{
    if (t <= 0.0f)
        return a;
    if (t >= 1.0f)
        return b;
    return a + (b - a) * t;
}

float Clamp(float v, float low, float high) { return std::min(std::max(v, low), high); }

// A "%f" attribute: `fallback` when absent, 0 when empty or unreadable, and
// 0 for values that are not finite.
float FloatAttr(const TiXmlElement* e, const char* name, float fallback = 0.0f)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    if (!text)
        return fallback;
    float value = 0.0f;
    Core::ScanFloat(text, value);
    return std::isfinite(value) ? value : 0.0f;
}

// A null element counts as an absent attribute, here and in the neighbouring readers. Loaders can
// therefore pass on the result of Child unchecked and get the fallback for a whole missing
// element.
int IntAttr(const TiXmlElement* e, const char* name, int fallback = 0)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    if (!text)
        return fallback;
    int value = 0;
    Core::ScanInt(text, value);
    return value;
}

// An absent attribute and an empty one both come back as an empty string, so callers can't tell
// them apart.
std::string TextAttr(const TiXmlElement* e, const char* name)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    return text ? text : "";
}

Render::Texture* TextureNamed(const std::string& name)
{
    return name.empty() ? nullptr : Core::resourceManager.GetTexture(name);
}

// Passes null through, so nested lookups such as Child(Child(e, "ScaleSpline"), "Key") need no
// checks between the steps.
const TiXmlElement* Child(const TiXmlElement* e, const char* name) { return e ? e->FirstChildElement(name) : nullptr; }

void Translate(float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); }

void RotateZ(float degrees) { renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), degrees); }

void ScaleXY(float s) { renderDevice.Scale(s, s, 1.0f); }

} // namespace

// ---- appear layers --------------------------------------------------------------------------

TrophyAppearLayer::TrophyAppearLayer() : effects(new EffectsContainer()) {}

// The container is null in a layer that has been moved from, hence the check.
TrophyAppearLayer::~TrophyAppearLayer()
{
    if (effects)
        effects->KillAll();
}

// Defaulted here because the header only forward-declares EffectsContainer, and unique_ptr needs
// the full type to delete it. The raw `effect` pointer survives a move, as the container stays
// where it is on the heap and only its owner changes.
TrophyAppearLayer::TrophyAppearLayer(TrophyAppearLayer&&) noexcept = default;
TrophyAppearLayer& TrophyAppearLayer::operator=(TrophyAppearLayer&&) noexcept = default;

void TrophyAppearLayer::Start()
{
    // `time` has two uses: seconds waited while Waiting, then progress from 0 to 1 while Playing.
    state = AppearLayerState::Waiting;
    time = 0.0f;
}

void TrophyAppearLayer::Finish()
{
    state = AppearLayerState::Finished;
    time = 1.0f;
}

// The container can drop an effect while `effect` still points at it, so the pointer is used only
// after Holds confirms it.
ParticleEffect* TrophyAppearLayer::LiveEffect() const
{
    return effect && effects && effects->Holds(effect) ? effect : nullptr;
}

bool TrophyAppearLayer::Update(float dt)
{
    switch (state) {
    case AppearLayerState::NotStarted:
    case AppearLayerState::Finished:
        return true;
    case AppearLayerState::Waiting:
        time += dt;
        // The pause is compared with plain seconds; timeScale applies only once the layer plays.
        // The effect is created at this moment rather than at load, so it starts together with its
        // picture.
        if (time >= pause) {
            time = 0.0f;
            state = AppearLayerState::Playing;
            if (!effectName.empty() && effects) {
                effect = effects->AddEffect(effectName);
                if (effect) {
                    effect->SetPosition(hasPositionSpline ? positionSpline.getGlobalFrame(0.0f) : FPoint(0.0f, 0.0f));
                    effect->Reset();
                }
            }
        }
        return false;
    case AppearLayerState::Playing: {
        // With a timeScale of 2 the layer plays for half a second. It has to be above 0, or the
        // layer stays in Playing and holds the whole trophy in Appearing.
        time += dt * timeScale;
        if (time > 1.0f) {
            time = 1.0f;
            state = AppearLayerState::Finished;
            // With killEffect set, a live effect is told to finish and the picture stays. Without
            // a live effect it is the picture that goes: NotStarted makes Draw skip the layer,
            // while Update still counts it as done.
            if (killEffect) {
                if (ParticleEffect* live = LiveEffect()) {
                    live->Finish();
                    effect = nullptr;
                } else if (texture) {
                    state = AppearLayerState::NotStarted;
                }
            }
        }
        // The spline drives either the effect or the layer, not both. Draw translates by
        // `position` before drawing the effects, so moving both would apply the offset twice.
        if (hasPositionSpline) {
            const FPoint at = positionSpline.getGlobalFrame(time);
            if (ParticleEffect* live = LiveEffect())
                live->SetPosition(at);
            else
                position = at;
        }
        // False even on the update that reaches the end; the layer reports done from the next call
        // on.
        return false;
    }
    }
    return true;
}

void TrophyAppearLayer::DrawPicture()
{
    if (!texture)
        return;
    const bool playing = state == AppearLayerState::Playing;
    switch (kind) {
    case AppearKind::NotAlpha:
        texture->Draw(IPoint(0, 0));
        break;
    case AppearKind::Alpha:
        PushAlpha(playing ? Clamp(time, 0.0f, 1.0f) : 1.0f);
        texture->Draw(IPoint(0, 0));
        PopAlpha();
        break;
    case AppearKind::FromLeft:
    case AppearKind::FromRight:
    case AppearKind::FromTop:
    case AppearKind::FromBottom:
        // The wipes need a running `time`; outside Playing the picture is drawn whole.
        if (!playing) {
            texture->Draw(IPoint(0, 0));
        } else if (kind == AppearKind::FromLeft) {
            DrawTextureWipe1(texture, 0.0f, 0.0f, time, 15.0f);
        } else if (kind == AppearKind::FromRight) {
            DrawTextureWipe2(texture, 0.0f, 0.0f, time, 15.0f);
        } else if (kind == AppearKind::FromTop) {
            DrawTextureWipe4(texture, 0.0f, 0.0f, time, 15.0f);
        } else {
            DrawTextureWipe3(texture, 0.0f, 0.0f, time, 15.0f);
        }
        break;
    case AppearKind::Text:
        break;
    }
}

void TrophyAppearLayer::DrawText()
{
    if (!text)
        return;
    renderDevice.PushMatrix();
    // Moves before turning and scaling, so the text turns and grows about textPosition and not
    // about the corner of the layer.
    Translate(static_cast<float>(textPosition.x), static_cast<float>(textPosition.y));
    RotateZ(textAngle);
    ScaleXY(textScale);
    text->Draw(0.0f, 0.0f);
    renderDevice.PopMatrix();
}

void TrophyAppearLayer::DrawCover()
{
    // Draws the texture over the text and pulls it back towards y = 0: opaque up to a, then fading
    // to clear at b. With a height of 200, time 0 gives a = b = 200 and covers everything, time
    // 0.5 gives a = 80 and b = 120, and time 1 gives 0 for both, leaving the text bare. The caller
    // has checked that texture is not null.
    const IRect rect = texture->GetTextureRect();
    const float w = static_cast<float>(rect.width), h = static_cast<float>(rect.height);
    // The texture coordinates below divide by h.
    if (h <= 0.0f)
        return;
    const float a = std::max(Lerp(h, -40.0f, time), 0.0f);
    const float b = std::min(Lerp(h + 40.0f, 0.0f, time), h);
    texture->Bind(0, 0);
    float u1 = 0.0f, v1 = 0.0f, u2 = 1.0f, v2 = a / h;
    texture->AdjustUV(u1, v1);
    texture->AdjustUV(u2, v2);
    if (a > 0.0f)
        DrawFloatRectUV(0.0f, 0.0f, w, a, u1, u2, v1, v2);
    if (b > a) {
        // The soft band continues at the v where the opaque part stopped, so the picture runs on
        // without a seam.
        float u3 = 0.0f, v3 = a / h, u4 = 1.0f, v4 = b / h;
        texture->AdjustUV(u3, v3);
        texture->AdjustUV(u4, v4);
        const Color opaque(255, 255, 255, 255), clear(255, 255, 255, 0);
        DrawQuadColored(Vector3(0.0f, a, 0.0f), Vector3(w, a, 0.0f), Vector3(0.0f, b, 0.0f), Vector3(w, b, 0.0f),
                        opaque, opaque, clear, clear, u3, u4, v3, v4);
    }
}

void TrophyAppearLayer::Draw()
{
    if (state == AppearLayerState::NotStarted)
        return;
    renderDevice.PushMatrix();
    Translate(position.x + static_cast<float>(centre.x), position.y + static_cast<float>(centre.y));
    // Scales about `centre`: move there, scale, move back. At (0, 0) the scale is skipped, because
    // LoadAppear fills scaleSpline only when there is a CenterPos and an empty spline shouldn't be
    // sampled.
    if (centre.x != 0 || centre.y != 0) {
        ScaleXY(scaleSpline.getGlobalFrame(time));
        Translate(static_cast<float>(-centre.x), static_cast<float>(-centre.y));
    }
    if (kind == AppearKind::Text) {
        DrawText();
        if (state == AppearLayerState::Playing && texture)
            DrawCover();
    } else {
        DrawPicture();
    }
    // Still inside the layer's matrix, so the effects follow its position and scale, and they lie
    // on top of the picture.
    if (effects)
        effects->Draw();
    renderDevice.PopMatrix();
}

// Needs a non-null element, unlike the attribute readers. An unknown stateAppear is reported, and
// the layer then keeps its default kind, Alpha.
TrophyAppearLayer TrophyLayer::LoadAppear(const TiXmlElement* e)
{
    TrophyAppearLayer layer;
    layer.texture = TextureNamed(TextAttr(e, "texName"));
    layer.effectName = TextAttr(e, "effName");
    // Only the exact text "true" switches this on; "1" or "True" counts as false.
    layer.killEffect = TextAttr(e, "killEffect") == "true";
    layer.pause = FloatAttr(e, "pause");
    if (!e->Attribute("timeScale"))
        appLog.LogError("Trophy layer without \"timeScale\": it plays at 1 a second");
    layer.timeScale = FloatAttr(e, "timeScale", 1.0f);
    const std::string kind = TextAttr(e, "stateAppear");
    if (kind == "Alpha") {
        layer.kind = AppearKind::Alpha;
    } else if (kind == "NotAlpha") {
        layer.kind = AppearKind::NotAlpha;
    } else if (kind == "FromLeft") {
        layer.kind = AppearKind::FromLeft;
    } else if (kind == "FromRight") {
        layer.kind = AppearKind::FromRight;
    } else if (kind == "FromTop") {
        layer.kind = AppearKind::FromTop;
    } else if (kind == "FromBottom") {
        layer.kind = AppearKind::FromBottom;
    } else if (kind == "Text") {
        layer.kind = AppearKind::Text;
        const std::string id = TextAttr(e, "textID");
        layer.text = id.empty() ? nullptr : Core::GetTextTable().GetText(id);
        const TiXmlElement* at = Child(e, "text_pos");
        layer.textPosition = IPoint(IntAttr(at, "x"), IntAttr(at, "y"));
        layer.textAngle = FloatAttr(e, "text_angle");
        layer.textScale = FloatAttr(e, "text_scale", 1.0f);
    } else {
        ReportAssertion("Assertion failed", "No such stateAppear for trophy: " + kind, "TrophyLayer", 59);
    }
    const TiXmlElement* pos = Child(e, "Pos");
    layer.position = FPoint(FloatAttr(pos, "x"), FloatAttr(pos, "y"));
    layer.positionSpline.Clear();
    for (const TiXmlElement* key = Child(e, "PosSpline"); key; key = key->NextSiblingElement("PosSpline"))
        layer.positionSpline.addKey(FPoint(FloatAttr(key, "x"), FloatAttr(key, "y")));
    // A position spline replaces the fixed Pos. The position is zeroed because it would otherwise
    // offset an effect that already follows the spline.
    if (layer.positionSpline.keyCount() > 0) {
        layer.hasPositionSpline = true;
        layer.position = FPoint(0.0f, 0.0f);
        layer.positionSpline.CalculateGradient(false);
    }
    layer.scaleSpline.Clear();
    if (const TiXmlElement* centre = Child(e, "CenterPos")) {
        layer.centre = IPoint(IntAttr(centre, "x"), IntAttr(centre, "y"));
        for (const TiXmlElement* key = Child(Child(e, "ScaleSpline"), "Key"); key; key = key->NextSiblingElement("Key"))
            layer.scaleSpline.addKey(FloatAttr(key, "key"));
        layer.scaleSpline.CalculateGradient(false);
    }
    return layer;
}

// ---- flights --------------------------------------------------------------------------------

void FlySplineSet::Load(const TiXmlElement* element)
{
    // Appends, so the set must be empty beforehand; LoadTrophy assigns a fresh one first. The raw
    // keys are kept beside the splines for Rebuild. A key without "scale" reads as 0, not 1, and
    // shrinks the picture to nothing there.
    for (const TiXmlElement* key = Child(element, "key"); key; key = key->NextSiblingElement("key")) {
        xs.push_back(FloatAttr(key, "x"));
        ys.push_back(FloatAttr(key, "y"));
        angles.push_back(FloatAttr(key, "angle"));
        scales.push_back(FloatAttr(key, "scale"));
        x.addKey(xs.back());
        y.addKey(ys.back());
        angle.addKey(angles.back());
        scale.addKey(scales.back());
    }
    x.CalculateGradient(false);
    y.CalculateGradient(false);
    angle.CalculateGradient(false);
    scale.CalculateGradient(false);
}

void FlySplineSet::Rebuild(float shift, bool first)
{
    // Works from the stored keys, which stay unchanged, so repeated calls don't add up their
    // shifts. With a shift of 30, an end key at y = 100 enters the spline as 70. Gradients come
    // last, once the keys are in.
    x.Clear();
    y.Clear();
    angle.Clear();
    scale.Clear();
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const bool moved = first ? i == 0 : i + 1 == xs.size();
        x.addKey(xs[i]);
        y.addKey(moved ? ys[i] - shift : ys[i]);
        angle.addKey(angles[i]);
        scale.addKey(scales[i]);
    }
    x.CalculateGradient(false);
    y.CalculateGradient(false);
    angle.CalculateGradient(false);
    scale.CalculateGradient(false);
}

void TrophyDescText::Draw() const
{
    if (text)
        text->Draw(static_cast<float>(position.x), static_cast<float>(position.y));
}

// ---- the trophy -----------------------------------------------------------------------------

TrophyLayer::TrophyLayer()
    : effectsUp(new EffectsContainer()), effectsDown(new EffectsContainer()), tableEffects(new EffectsContainer())
{
}

// Defaulted here, where EffectsContainer and HintWindow are complete types for their unique_ptr
// members.
TrophyLayer::~TrophyLayer() = default;
TrophyLayer::TrophyLayer(TrophyLayer&&) noexcept = default;
TrophyLayer& TrophyLayer::operator=(TrophyLayer&&) noexcept = default;

namespace {

void LoadEffects(EffectsContainer& container, const TiXmlElement* element)
{
    // Emptied first, so loading a trophy again replaces its effects and doesn't stack a second
    // set.
    container.KillAll();
    for (const TiXmlElement* e = Child(element, "effect"); e; e = e->NextSiblingElement("effect")) {
        if (ParticleEffect* effect = container.AddEffect(TextAttr(e, "name"))) {
            effect->SetPosition(FPoint(FloatAttr(e, "x"), FloatAttr(e, "y")));
            effect->Reset();
        }
    }
}

} // namespace

// Can be called again on the same object: containers, paths and tool-tip are cleared or replaced
// before they are filled. A missing TrophyOptions is tolerated, since the lookups below pass null
// along and give defaults.
void TrophyLayer::LoadTrophy(const TiXmlElement* e)
{
    phaseStart = 0.0f;
    mouseOver = false;
    hoverGlow = 0.0f;
    // The paths loaded below are unshifted, so ApplyShift has to run again for them.
    shiftPending = true;
    drawOrderThreshold = 0.5f;
    phaseTarget = kPi;
    name = TextAttr(e, "name");
    timeScale = FloatAttr(e, "timeScale", 1.0f);
    appearScale = FloatAttr(e, "appear_scale", 1.0f);
    // Kept at 0 or more because StartAppear sets the timer to -pause and a negative timer means
    // "still waiting".
    pause = std::max(FloatAttr(e, "pause"), 0.0f);
    layers.clear();
    for (const TiXmlElement* layer = Child(e, "Layer"); layer; layer = layer->NextSiblingElement("Layer"))
        layers.push_back(LoadAppear(layer));
    state = TrophyState::NotWon;
    // While the trophy is not won this timer drives the pulse in Draw. A random start puts
    // trophies at different points of it; a draw of 16384 starts at 5.
    appearTimer = static_cast<float>(RandomDraw()) / 32768.0f * 10.0f;

    const TiXmlElement* options = Child(e, "TrophyOptions");
    appearSound = TextAttr(options, "appearSound");
    shiftYOption = IntAttr(options, "ShiftY");
    const TiXmlElement* textures = Child(options, "Textures");
    bigTexture = TextureNamed(TextAttr(textures, "BigTextureId"));
    smallTexture = TextureNamed(TextAttr(textures, "SmallTextureId"));
    shadow = TrophyShadow();
    if (const TiXmlElement* s = Child(options, "Shadow")) {
        shadow.present = true;
        shadow.texture = TextureNamed(TextAttr(s, "textureId"));
        shadow.position = FPoint(FloatAttr(s, "x"), FloatAttr(s, "y"));
        // Also the upper bound of the clamp in AddShadowTime, so it mustn't fall below the lower
        // bound of 0.
        shadow.appearanceTime = std::max(FloatAttr(s, "appearanceTime"), 0.0f);
    }
    const TiXmlElement* shaking = Child(options, "shaking");
    shakeTime = FloatAttr(shaking, "time");
    shakeTimeScale = FloatAttr(shaking, "timeScale");
    shiftX = FloatAttr(shaking, "shiftX");
    shiftY = FloatAttr(shaking, "shiftY");
    shiftAngle = FloatAttr(shaking, "shiftAngle");
    phase = 0.0f;
    const TiXmlElement* bigPos = Child(options, "BigTexturePos");
    bigTexturePos = IPoint(IntAttr(bigPos, "x"), IntAttr(bigPos, "y"));
    const TiXmlElement* smallPos = Child(options, "SmallTexturePos");
    smallTexturePos = IPoint(IntAttr(smallPos, "x"), IntAttr(smallPos, "y"));
    const TiXmlElement* flights = Child(options, "FlySplines");
    flyToPlace = FlySplineSet();
    flyFromPlace = FlySplineSet();
    flyToPlace.Load(Child(flights, "FlyToPlace"));
    flyFromPlace.Load(Child(flights, "FlyFromPlace"));
    flightTime = 0.0f;
    flightTimeScale = FloatAttr(flights, "timeScale", 1.0f);
    const TiXmlElement* mouseEffect = Child(options, "OnMouseEffect");
    mouseEffectPos = FPoint(FloatAttr(mouseEffect, "x"), FloatAttr(mouseEffect, "y"));
    mouseEffectName = TextAttr(mouseEffect, "name");
    mouseEffectPause = FloatAttr(mouseEffect, "pause");
    // Integer halves: a bitmap 101 wide gives 50.
    halfBig = bigTexture ? IPoint(bigTexture->GetBitmapRect().width / 2, bigTexture->GetBitmapRect().height / 2)
                         : IPoint(0, 0);
    descTexts.clear();
    for (const TiXmlElement* t = Child(Child(options, "DescTexts"), "text"); t; t = t->NextSiblingElement("text")) {
        TrophyDescText desc;
        desc.position = IPoint(IntAttr(t, "x"), IntAttr(t, "y"));
        desc.textId = TextAttr(t, "textId");
        desc.text = desc.textId.empty() ? nullptr : Core::GetTextTable().GetText(desc.textId);
        descTexts.push_back(desc);
    }
    panelScale = FloatAttr(options, "scaleOnPanel", 1.0f);
    const std::string morphId = TextAttr(options, "morphId");
    morpher = morphId.empty() ? nullptr : morphMap.Get(morphId);
    if (morpher) {
        morpher->Start();
        morpher->position = FPoint(0.0f, 0.0f);
    }
    recallPhase = 0.0f;
    LoadEffects(*effectsUp, Child(options, "EffectUp"));
    LoadEffects(*effectsDown, Child(options, "EffectDown"));
    tableEffects->KillAll();
    if (const TiXmlElement* table = Child(options, "OnTableEffect")) {
        if (ParticleEffect* effect = tableEffects->AddEffect(TextAttr(table, "name"))) {
            effect->SetPosition(FPoint(FloatAttr(table, "x"), FloatAttr(table, "y")));
            effect->Reset();
        }
    }
    panelAlpha = 0.0f;
    const TiXmlElement* tip = Child(options, "ToolTip");
    toolTipAnchor = IPoint(IntAttr(tip, "x"), IntAttr(tip, "y"));
    toolTipTextId = TextAttr(options, "textId");
    // Destroys the old window before the new one is built; a lone reset(new ...) would construct
    // the new one first.
    toolTip.reset();
    toolTip.reset(new HintWindow("No" + toolTipTextId, toolTipAnchor, IPoint(0, 0), 100, "#tooltipTexture", true));
    toolTip->SetShowDelay(0.2f);
    // Hover arms the sound when it finds the pointer off the trophy or the trophy off its shelf.
    hoverSoundArmed = false;
}

void TrophyLayer::ApplyShift()
{
    // Runs once per load. Afterwards DrawFlight adds shiftYOption to the base of the path, and the
    // lowered key at the shelf end cancels it: with ShiftY 30 and an end y of 100, 384 + 100
    // before and 414 + 70 after both give 484. Only the panel end of each path moves, and the
    // trophy on the shelf stays put.
    if (!shiftPending)
        return;
    shiftPending = false;
    flyToPlace.Rebuild(static_cast<float>(shiftYOption), false);
    flyFromPlace.Rebuild(static_cast<float>(shiftYOption), true);
}

void TrophyLayer::AddShadowTime(float dt)
{
    // dt may be negative, which fades the shadow out. The clamp lets SetPlaced pass the whole
    // appearanceTime to fill it at once.
    if (shadow.present)
        shadow.time = Clamp(shadow.time + dt, 0.0f, shadow.appearanceTime);
}

void TrophyLayer::StartAppear()
{
    flightTime = 0.0f;
    // Counts up from -pause; until it reaches 0 the layers stand still and Draw shows nothing. The
    // jingle below doesn't wait for the pause.
    appearTimer = -pause;
    state = TrophyState::Appearing;
    if (!appearSound.empty())
        PlayJingle(appearSound, 0.4f, 0.5f);
    for (TrophyAppearLayer& layer : layers)
        layer.Start();
}

void TrophyLayer::SetPlaced()
{
    // Sets what a finished flight would leave behind. flightTime 1 puts drawing and hit tests at
    // the end of the path, and appearTimer must not be negative or Draw returns early. The layers
    // are finished too, as DrawFlight fades them in on the way to the panel.
    flightTime = 1.0f;
    currentScale = 1.0f;
    state = TrophyState::OnShelf;
    ApplyShift();
    appearTimer = 1.0f;
    AddShadowTime(shadow.appearanceTime);
    for (TrophyAppearLayer& layer : layers)
        layer.Finish();
}

void TrophyLayer::ResetToNotWon()
{
    state = TrophyState::NotWon;
    flightTime = 0.0f;
    appearTimer = -pause;
}

void TrophyLayer::Update(float dt)
{
    // The timers accumulate dt, so a single NaN would stay in them for good.
    if (!std::isfinite(dt))
        return;
    if (state == TrophyState::NotWon) {
        appearTimer += dt;
        shelfHighlight = Clamp(shelfHighlight + (mouseOver ? 2.0f : -2.0f) * dt, 0.0f, 1.0f);
    }
    if (toolTip) {
        toolTip->Update(dt);
        if (state != TrophyState::NotWon && state != TrophyState::OnShelf && toolTip->shown)
            toolTip->Hide(0.0f);
    }
    if (state == TrophyState::NotWon)
        return;

    if (state == TrophyState::Appearing) {
        currentScale = appearScale;
        if (appearTimer < 0.0f) {
            appearTimer += dt;
        } else {
            phase += dt * shakeTimeScale;
            // One full swing of the sine in ShakeTransform runs from 0 to 2 pi.
            if (phase > 2.0f * kPi)
                phase = 0.0f;
            appearTimer = std::min(appearTimer + dt * timeScale, 1.0f);
            bool done = true;
            // The call stands to the left of && on purpose: the other way round, the first
            // unfinished layer would stop the later ones from advancing.
            for (TrophyAppearLayer& layer : layers)
                done = layer.Update(dt) && done;
            if (done) {
                // Aims for the next multiple of pi, where the sine is 0, so the shake settles
                // upright without turning back. A phase of 2 goes on to pi, a phase of 4 to 2 pi.
                phaseTarget = phase > kPi ? 2.0f * kPi : kPi;
                phaseStart = phase;
                state = TrophyState::FlyingToPlace;
            }
        }
    }
    // In this mode the flights and fades below stand still, though the appear layers above keep
    // playing.
    if (gameInfo.getLocalBool("TrophyDevMode", false)) {
        phase = 0.0f;
        return;
    }
    // Not an else of the Appearing block: a trophy whose layers have just finished starts flying
    // in the same call.
    if (state == TrophyState::FlyingToPlace) {
        phase = Lerp(phaseStart, phaseTarget, flightTime);
        currentScale = Lerp(appearScale, 1.0f, flightTime);
        flightTime += dt * flightTimeScale;
        // The shadow comes in over the last stretch of the flight. With an appearanceTime of 0.25
        // it starts at flightTime 0.75, and it grows at the same rate as flightTime.
        if (flightTime >= 1.0f - shadow.appearanceTime)
            AddShadowTime(dt * flightTimeScale);
        if (flightTime > 1.0f) {
            phaseStart = phaseTarget = 0.0f;
            state = TrophyState::OnShelf;
            // Held at exactly 1, since PlaceCentre and DrawFlight keep reading flightTime while
            // the trophy rests on the shelf.
            flightTime = 1.0f;
            if (toolTip)
                toolTip->Show(false);
            ApplyShift();
            phase = 0.0f;
            return;
        }
        if (recallPhase != 0.0f)
            phase = Lerp(recallPhase, kPi, flightTime);
    } else if (state == TrophyState::FlyingToPanel) {
        currentScale = Lerp(1.0f, appearScale, flightTime);
        flightTime += dt * flightTimeScale;
        if (flightTime <= shadow.appearanceTime)
            AddShadowTime(-dt);
        if (flightTime > 1.0f) {
            flightTime = 1.0f;
            state = TrophyState::OnPanel;
            phase = 0.0f;
        }
    }
    if (state == TrophyState::OnPanel) {
        // Sent on each update spent on the panel, not just on arrival, so the receiver has to cope
        // with repeats.
        Core::GUIManager& manager = Core::guiManager();
        if (manager.HasLayer("TrophyRoom"))
            if (Layer* layer = manager.getLayer("TrophyRoom"))
                if (GUI::Widget* room = layer->getWidget("TrophyRoom"))
                    room->AcceptMessage(Message("ActivatePanel"));
        // Full after a third of a second, and gone as fast in the other states.
        panelAlpha = std::min(panelAlpha + 3.0f * dt, 1.0f);
    } else {
        panelAlpha = std::max(panelAlpha - 3.0f * dt, 0.0f);
    }
    // Reads the mouse position itself, so the glow doesn't depend on Hover being called; it takes
    // half a second to rise or fall.
    const bool over = state == TrophyState::OnShelf && HitTest(Core::InputState::GetMousePos());
    hoverGlow = Clamp(hoverGlow + (over ? 2.0f : -2.0f) * dt, 0.0f, 1.0f);
}

// ---- mouse ----------------------------------------------------------------------------------

bool TrophyLayer::HitAt(const IPoint& point, const IPoint& centre) const
{
    if (!smallTexture)
        return false;
    const IRect r = smallTexture->GetBitmapRect();
    // Turns a screen point into one relative to the corner of the picture, taking `centre` as the
    // middle of the small bitmap.
    const IPoint corner(centre.x - r.width / 2, centre.y - r.height / 2);
    return smallTexture->HitTest(IPoint(point.x - corner.x, point.y - corner.y));
}

IPoint TrophyLayer::PlaceCentre() const
{
    const float e = ease(flightTime, 0.4f, 0.4f);
    // Adds shiftYOption without looking at shiftPending. That suits a trophy on its shelf, where
    // ApplyShift has already lowered the end key by the same amount.
    return IPoint(512 + static_cast<int>(flyToPlace.x.getGlobalFrame(e)),
                  384 + static_cast<int>(flyToPlace.y.getGlobalFrame(e)) + shiftYOption);
}

bool TrophyLayer::HitTest(const IPoint& point)
{
    if (state != TrophyState::OnShelf)
        return false;
    return HitAt(point, PlaceCentre());
}

bool TrophyLayer::HitTestPlace(const IPoint& point)
{
    // Works in any state and ignores flightTime: the place is the end of the path, the same point
    // Draw uses for a trophy not yet won.
    return HitAt(point, IPoint(512 + static_cast<int>(flyToPlace.x.getGlobalFrame(1.0f)),
                               384 + static_cast<int>(flyToPlace.y.getGlobalFrame(1.0f))));
}

void TrophyLayer::Hover(const IPoint& point, bool topmost, bool allowed)
{
    // Set for trophies not yet won as well, where Update turns it into shelfHighlight and the
    // tool-tip may show.
    mouseOver = HitTestPlace(point) && topmost;
    const bool hit = HitTest(point);
    if (toolTip) {
        if (topmost && allowed && (hit || mouseOver)) {
            if (!toolTip->shown)
                toolTip->Show(false);
        } else if (toolTip->shown) {
            toolTip->Hide(0.0f);
        }
    }
    if (state != TrophyState::OnShelf || !hit) {
        hoverSoundArmed = true;
    } else if (hoverSoundArmed) {
        // Disarmed after playing, so the sound comes once per entry and not on every call while
        // the pointer rests there.
        gameSounds().PlaySample("trophy_under_mouse", false);
        hoverSoundArmed = false;
    }
}

bool TrophyLayer::Click(const IPoint& point)
{
    if (HitTest(point)) {
        gameSounds().PlaySample("click_on_trophy", false);
        state = TrophyState::FlyingToPanel;
        flightTime = 0.0f;
        return true;
    }
    // On the panel the point isn't looked at: a click anywhere sends the trophy back. The return
    // value tells whether the click was used.
    if (state == TrophyState::OnPanel) {
        state = TrophyState::FlyingToPlace;
        flightTime = 0.0f;
        recallPhase = phase;
        return true;
    }
    return false;
}

bool TrophyLayer::IsDrawnAbovePanel() const
{
    // These three are above the panel only in the half of the flight nearest to it. With a
    // threshold of 0.5, a flight to the shelf is above at flightTime 0.3 (0.5 < 0.7) and below at
    // 0.6 (0.5 < 0.4 fails); a flight to the panel goes above once past 0.5.
    const bool special = name == "Magic" || name == "TomatoGold" || name == "Fruits1";
    switch (state) {
    case TrophyState::Appearing:
        return true;
    case TrophyState::FlyingToPlace:
        return !special || drawOrderThreshold < 1.0f - flightTime;
    case TrophyState::FlyingToPanel:
    case TrophyState::OnPanel:
        return !special || flightTime > drawOrderThreshold;
    default:
        return false;
    }
}

void TrophyLayer::DrawToolTip()
{
    if (toolTip)
        toolTip->Draw();
}

void TrophyLayer::HideToolTip()
{
    // Cleared too, so that the highlight of a trophy not yet won fades along with the tool-tip.
    mouseOver = false;
    if (toolTip && toolTip->shown)
        toolTip->Hide(0.0f);
}

// ---- drawing --------------------------------------------------------------------------------

void TrophyLayer::ShakeTransform() const
{
    // Turns about the point (dx, dy); the two translations cancel, so with shiftAngle 0 nothing
    // moves. At a sine of 1, shiftX 5 and shiftY 3 put the pivot at (10, -6). At phase 0 or pi the
    // transform has practically no effect.
    const float s = std::sin(phase);
    const float dx = 2.0f * shiftX * s, dy = -2.0f * shiftY * s;
    Translate(dx, dy);
    RotateZ(2.0f * shiftAngle * s);
    Translate(-dx, -dy);
}

void TrophyLayer::Draw()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    if (state == TrophyState::NotWon) {
        if (!smallTexture)
            return;
        renderDevice.PushMatrix();
        Translate(512.0f + flyToPlace.x.getGlobalFrame(1.0f), 384.0f + flyToPlace.y.getGlobalFrame(1.0f));
        // Highlighted, the picture pulses between 0.45 and 0.65; otherwise 0.17 is the middle
        // value and it pulses between 0.07 and 0.27. The highlight shows only once 0.55 times it
        // exceeds 0.17, at about 0.31.
        PushAlpha(Clamp(std::max(0.17f, 0.55f * Clamp(shelfHighlight, 0.0f, 1.0f)) +
                            0.1f * std::sin(0.4f * appearTimer),
                        0.0f, 1.0f));
        smallTexture->Draw(IPoint(-halfBig.x, -halfBig.y));
        PopAlpha();
        renderDevice.PopMatrix();
        return;
    }
    if (appearTimer < 0.0f)
        return;
    if (state == TrophyState::Appearing) {
        renderDevice.PushMatrix();
        Translate(512.0f, 384.0f);
        ShakeTransform();
        ScaleXY(currentScale);
        // Layers use coordinates from the corner of the big picture, so this puts its middle at
        // the screen centre.
        Translate(static_cast<float>(-halfBig.x), static_cast<float>(-halfBig.y));
        for (TrophyAppearLayer& layer : layers)
            layer.Draw();
        renderDevice.PopMatrix();
        return;
    }
    DrawFlight();
}

void TrophyLayer::DrawFlight()
{
    // Draws two versions of the trophy on one path and cross-fades them: the appear layers, seen
    // at the panel end, and the small or morphing picture, seen at the shelf end. A trophy at rest
    // uses the same code with flightTime at 1.
    const bool towardsPlace = state == TrophyState::FlyingToPlace || state == TrophyState::OnShelf;
    const float e = ease(flightTime, 0.4f, 0.4f);
    renderDevice.PushMatrix();
    Translate(512.0f, 384.0f + (shiftPending ? 0.0f : static_cast<float>(shiftYOption)));
    ShakeTransform();

    const FlySplineSet& path = towardsPlace ? flyToPlace : flyFromPlace;
    const float x = path.x.getGlobalFrame(e), y = path.y.getGlobalFrame(e), angle = path.angle.getGlobalFrame(e);
    // The panel is at the start of flyToPlace but at the end of flyFromPlace. Subtracting that
    // point below cancels the path's own offset there: a path starting at (20, -10) still shows
    // its layers centred at scale 1 and angle 0.
    const float at = towardsPlace ? 0.0f : 1.0f;
    const FPoint panel(path.x.getGlobalFrame(at), path.y.getGlobalFrame(at));
    // The first flight leaves from the appear animation, not from the panel, so panelScale doesn't
    // apply until the shift has been made.
    const float k = towardsPlace ? (shiftPending ? 1.0f : panelScale) : panelScale;
    const float scale = path.scale.getGlobalFrame(e) * k;
    // Towards the shelf the layers fade over the first half: 1 at e = 0, about 0.71 at 0.25, 0
    // from 0.5 on. Towards the panel they come in over the second half. The clamp catches a cosine
    // rounded to just below 0.
    const float layerAlpha = towardsPlace ? Clamp(std::cos(std::min(2.0f * e, 1.0f) * kPi / 2.0f), 0.0f, 1.0f)
                                          : std::sin(std::max(2.0f * e - 1.0f, 0.0f) * kPi / 2.0f);

    renderDevice.PushMatrix();
    Translate(x, y);
    RotateZ(angle);
    ScaleXY(scale);
    ScaleXY(currentScale);
    Translate(-(static_cast<float>(halfBig.x) + panel.x), -(static_cast<float>(halfBig.y) + panel.y));
    if (layerAlpha > 0.0f) {
        PushAlpha(layerAlpha);
        for (TrophyAppearLayer& layer : layers)
            layer.Draw();
        PopAlpha();
    }
    renderDevice.PopMatrix();

    renderDevice.PushMatrix();
    Translate(x, y);
    RotateZ(angle);
    float morph = 0.0f;
    if (towardsPlace) {
        if (flightTime <= 0.5f) {
            ScaleXY(scale);
        } else {
            // The second half blends from the path's half-way scale to 1, so the picture reaches
            // the shelf at its own size whatever the last key says. Morph runs along from 0 to 1;
            // e = 0.75 gives 0.5.
            ScaleXY(Lerp(flyToPlace.scale.getGlobalFrame(0.5f) * k, 1.0f, 2.0f * e - 1.0f));
            morph = 2.0f * e - 1.0f;
        }
    } else {
        if (flightTime <= 0.5f) {
            // The mirror image of the landing: scale leaves 1 and morph falls from 1 to 0 during
            // the first half, so e = 0.25 gives a morph of 0.5.
            ScaleXY(Lerp(1.0f, flyFromPlace.scale.getGlobalFrame(0.5f) * k, 2.0f * e));
            morph = 1.0f - 2.0f * e;
        } else {
            ScaleXY(scale);
        }
    }
    if (morpher)
        morpher->SetProgress(morph);
    // Sine against the cosine used for the layers, so both stand at about 0.71 at e = 0.25 on the
    // way to the shelf.
    const float pictureAlpha = towardsPlace ? std::sin(std::min(2.0f * e, 1.0f) * kPi / 2.0f)
                                            : std::max(std::cos(std::max(2.0f * e - 1.0f, 0.0f) * kPi / 2.0f), 0.0f);
    const bool onShelf = state == TrophyState::OnShelf;
    if (onShelf) {
        PushAlpha(hoverGlow);
        effectsDown->Draw();
        PopAlpha();
    }
    // Two nested matrices, because the table effects below share currentScale but not the
    // half-picture offset.
    renderDevice.PushMatrix();
    ScaleXY(currentScale);
    renderDevice.PushMatrix();
    Translate(static_cast<float>(-halfBig.x), static_cast<float>(-halfBig.y));
    PushAlpha(Clamp(pictureAlpha, 0.0f, 1.0f));
    if (shadow.present && shadow.texture) {
        // An appearanceTime of 0 means a shadow at full strength from the start, and the test also
        // avoids dividing by it.
        PushAlpha(shadow.appearanceTime > 0.0f ? Clamp(shadow.time / shadow.appearanceTime, 0.0f, 1.0f) : 1.0f);
        shadow.texture->Draw(IPoint(static_cast<int>(shadow.position.x), static_cast<int>(shadow.position.y)));
        PopAlpha();
    }
    // At rest the plain small picture stands in for the morph, which also covers trophies without
    // a morpher.
    if (onShelf || !morpher) {
        if (smallTexture)
            smallTexture->Draw(IPoint(0, 0));
    } else {
        morpher->Draw();
    }
    PopAlpha();
    renderDevice.PopMatrix();
    // Hidden at once on the way back to the shelf, although panelAlpha itself takes up to a third
    // of a second to fall to 0.
    if (panelAlpha > 0.0f && state != TrophyState::FlyingToPlace) {
        PushAlpha(panelAlpha);
        tableEffects->Draw();
        PopAlpha();
    }
    renderDevice.PopMatrix();
    // Drawn last to lie over the picture, as effectsDown went first to lie beneath it; both follow
    // the path but not currentScale.
    if (onShelf) {
        PushAlpha(hoverGlow);
        effectsUp->Draw();
        PopAlpha();
    }
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
}
