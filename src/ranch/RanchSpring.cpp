/*
 * Runs the purchase of the spring, the water surface with its fountain, and hit testing for the
 * standard pieces. Each object reads its settings from a garden XML element in its constructor,
 * then advances in Update, paints in Draw and writes the same attributes back in SaveToXml. A
 * BuySpring message or a SetHighlight call restarts the list of buying children, which advance
 * only while highlightMode is set and fade out together over a second once it is 0. The water
 * keeps the fountain and the splashes in one effect container and the fish in another, each driven
 * by its own timer.
 */
#include "ranch/RanchSpring.h"

#include "base/CrashReport.h"
#include "controls/JingleController.h"
#include "ranch/Garden.h"
#include "ranch/RanchRoad.h"

#include "core/IResourceManager.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
const float kSplashStrength = 0.15f;
// Compared with yBound in RanchSpringWater::Update, not with a rain strength; kSplashStrength is
// the bound for the strength.
const float kLoadedWaterRain = 100.0f;
const int kSplashTries = 50;

// Returns to its caller, so every call here is followed by a skip or by going on with default
// values.
void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "GardenObjects", line); }

float Clamp01(float value) { return value <= 0.0f ? 0.0f : value >= 1.0f ? 1.0f : value; }

// r in [0, 1), drawn anew.
float Draw01() { return static_cast<float>(RandomDraw()) / 32768.0f; }

void SetFloat(TiXmlElement* element, const char* name, float value)
{
    element->SetAttribute(name, GardenFloatText(value).c_str());
}

// The keys of a curve child: `value` (or x and y), in order, gradients
// computed once.
template <class T, class Read>
std::unique_ptr<SplinePath<T>> ReadCurve(const GardenXmlNode* element, const char* childName, Read read)
{
    // A curve that is not in the XML gives null, which the caller turns into a cleared has flag; a
    // curve element without keys still gives a spline, only an empty one.
    const GardenXmlNode* curve = element->first_node(childName);
    if (!curve)
        return nullptr;
    auto spline = std::make_unique<SplinePath<T>>();
    for (const GardenXmlNode* key = curve->first_node("key"); key; key = key->next_sibling("key"))
        spline->addKey(read(key));
    // Gradients depend on neighbouring keys, so they are computed after the last key is in.
    spline->CalculateGradient(false);
    return spline;
}

void WriteFloatCurve(TiXmlElement* element, const char* childName, const Spline* curve)
{
    // No element is written for an absent curve, so that a reload gives null again and the has
    // flag stays false.
    if (!curve)
        return;
    // InsertEndChild stores a copy of the node it is given and returns that copy, so the keys must
    // go into the returned element and not into the temporary.
    TiXmlElement* list = element->InsertEndChild(TiXmlElement(childName))->ToElement();
    for (const SplineKey<float>& key : curve->keys) {
        TiXmlElement* node = list->InsertEndChild(TiXmlElement("key"))->ToElement();
        SetFloat(node, "value", key.value);
    }
}

// The child's texture drawn centred on `current` + half its size, scaled.
void DrawCentred(Render::Texture* texture, const FPoint& current, float scale)
{
    const float hw = static_cast<float>(texture->imageWidth) / 2.0f;
    const float hh = static_cast<float>(texture->imageHeight) / 2.0f;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    // The origin moves to the middle of the sprite first, so that the scale works about the middle
    // and not about a corner. A 64 x 32 texture at (10, 20) gets its origin at (42, 36) and is
    // drawn from (-32, -16); at scale 0.5 it spans x from 26 to 58.
    renderDevice.Translate(Vector3(current.x + hw, current.y + hh, 0.0f));
    renderDevice.Scale(scale, scale, 1.0f);
    texture->Bind();
    texture->Draw(IPoint(-GardenTrunc(hw), -GardenTrunc(hh)));
    renderDevice.PopMatrix();
}

// A buying child of a known type, or none when it lacks what it needs.
std::unique_ptr<BuyingSpringObject> MakeBuyingChild(const GardenXmlNode* child, const std::string& owner)
{
    const std::string type = GardenAttribute(child, "type");
    const bool standard = type == "Standart";
    const bool effect = type == "Effect";
    const bool addition = type == "Addition";
    // Other types, letter case included, are not children of the show.
    if (!standard && !effect && !addition)
        return nullptr;
    // These are tested for presence only, not for a sensible number. A child that lacks one is
    // reported and dropped, and the rest of the show still loads.
    for (const char* required : {"x", "y", "pause", "life_time", "name"})
        if (!HasGardenAttribute(child, required)) {
            Report("A Child of the spring " + owner + " has no " + required + "; skipped", __LINE__);
            return nullptr;
        }
    if (addition && !HasGardenAttribute(child, "value")) {
        Report("An Addition of the spring " + owner + " has no value; skipped", __LINE__);
        return nullptr;
    }
    // For an Effect child the name is also the key of the particle effect it starts, see
    // SpringEffect::Update.
    if (effect)
        return std::make_unique<SpringEffect>(child, type);
    if (addition)
        return std::make_unique<SpringAddition>(child, type);
    return std::make_unique<BuyingSpringObject>(child, type);
}

} // namespace

// ---- BuyingSpringObject -------------------------------------------------------------------

BuyingSpringObject::BuyingSpringObject(const GardenXmlNode* element, const std::string& childType) : type(childType)
{
    position = FPoint(GardenFloatAttribute(element, "x", 0.0f), GardenFloatAttribute(element, "y", 0.0f));
    pause = GardenFloatAttribute(element, "pause", 0.0f);
    lifeTime = GardenFloatAttribute(element, "life_time", 0.0f);
    name = GardenAttribute(element, "name");
    texID = GardenAttribute(element, "texID");
    // A child without a texID keeps a null texture, and the Draw methods that use the texture
    // return early for it.
    if (!texID.empty())
        texture = Core::resourceManager.GetTexture(texID, true);
    path = ReadCurve<FPoint>(element, "xy", [](const GardenXmlNode* key) {
        return FPoint(GardenFloatAttribute(key, "x", 0.0f), GardenFloatAttribute(key, "y", 0.0f));
    });
    sizeCurve = ReadCurve<float>(element, "size",
                                 [](const GardenXmlNode* key) { return GardenFloatAttribute(key, "value", 0.0f); });
    alphaCurve = ReadCurve<float>(element, "alpha",
                                  [](const GardenXmlNode* key) { return GardenFloatAttribute(key, "value", 0.0f); });
    hasPath = path != nullptr;
    hasSize = sizeCurve != nullptr;
    hasAlpha = alphaCurve != nullptr;
    // Time starts below zero and the pause is over when it reaches 0: with a pause of 1.5 it runs
    // from -1.5.
    time = -pause;
    current = position;
}

BuyingSpringObject::~BuyingSpringObject() = default;

// Negative during the pause and above 1 after the life time: a time of -0.5 with a life time of 2
// gives -0.25. The test of lifeTime also keeps the division from a zero divisor.
float BuyingSpringObject::Progress() const { return lifeTime > 0.0f ? time / lifeTime : 1.0f; }

// Zero alpha and size keep the sprite unseen through the pause, until the first Update with a time
// of 0 or more sets them again.
void BuyingSpringObject::Restart()
{
    time = -pause;
    alpha = 0.0f;
    size = 0.0f;
}

void BuyingSpringObject::Update(float dt)
{
    time += dt;
    if (time < 0.0f)
        return;
    const float p = Progress();
    // The sprite is not removed at its end: the values from the last update with p up to 1 stay
    // and go on being drawn. With a life time of 0 or less p is 1 each time, so the sprite stands
    // at the end of its curves as soon as the pause is over.
    if (p > 1.0f)
        return;
    // Path keys are offsets from the position, so the sum starts afresh from it on each update;
    // adding to the old value would pile the offsets up.
    current = position;
    if (hasPath)
        current += path->getGlobalFrame(p);
    // Without a curve the sprite shows at full size and full alpha once its pause is over.
    size = hasSize ? sizeCurve->getGlobalFrame(p) : 1.0f;
    alpha = hasAlpha ? alphaCurve->getGlobalFrame(p) : 1.0f;
}

void BuyingSpringObject::Draw()
{
    if (!texture)
        return;
    // A curve may run outside 0 to 1 between or at its keys, so the value is limited before it is
    // pushed.
    alpha = Clamp01(alpha);
    PushAlpha(alpha);
    DrawCentred(texture, current, size);
    PopAlpha();
}

void BuyingSpringObject::SaveToXml(TiXmlElement* element)
{
    SetFloat(element, "x", position.x);
    SetFloat(element, "y", position.y);
    if (!texID.empty())
        element->SetAttribute("texID", texID.c_str());
    SetFloat(element, "pause", pause);
    SetFloat(element, "life_time", lifeTime);
    element->SetAttribute("type", type.c_str());
    element->SetAttribute("name", name.c_str());
    if (path) {
        TiXmlElement* list = element->InsertEndChild(TiXmlElement("xy"))->ToElement();
        for (const SplineKey<FPoint>& key : path->keys) {
            TiXmlElement* node = list->InsertEndChild(TiXmlElement("key"))->ToElement();
            SetFloat(node, "x", key.value.x);
            SetFloat(node, "y", key.value.y);
        }
    }
    WriteFloatCurve(element, "size", sizeCurve.get());
    WriteFloatCurve(element, "alpha", alphaCurve.get());
}

// ---- SpringEffect -------------------------------------------------------------------------

SpringEffect::SpringEffect(const GardenXmlNode* element, const std::string& childType)
    : BuyingSpringObject(element, childType)
{
}

// Only rearms the start. Effects already in the container are left to run on.
void SpringEffect::Restart()
{
    BuyingSpringObject::Restart();
    started = false;
}

void SpringEffect::Update(float dt)
{
    // Does its own timing in place of the base Update, so curves and life time have no part in an
    // effect child; only the pause counts.
    time += dt;
    if (time < 0.0f || started)
        return;
    // Set before the effect is asked for, so a name that yields no effect is not tried again on
    // each frame until the next Restart.
    started = true;
    if (ParticleEffect* effect = effects.AddEffect(name)) {
        // Relative to the centre of the spring, because DrawBuyingChildren has moved the origin
        // there when the effects are drawn.
        effect->SetPosition(position);
        effect->Reset();
    }
}

void SpringEffect::Draw() { effects.Draw(); }

// ---- SpringAddition -----------------------------------------------------------------------

SpringAddition::SpringAddition(const GardenXmlNode* element, const std::string& childType)
    : BuyingSpringObject(element, childType)
{
    value = GardenFloatAttribute(element, "value", 0.0f);
}

void SpringAddition::Draw()
{
    // The life time is a divisor below, so an addition with none is not drawn at all, unlike a
    // standard child, which then stands at its end.
    if (!texture || lifeTime <= 0.0f)
        return;
    const float p = time / lifeTime;
    if (p < 0.0f || p > 1.0f)
        return;
    renderDevice.SetBlendMode(2);
    // The glow rises and falls as half a sine wave, with value as its gain. A value of 1 peaks at
    // p = 0.5; a value of 2 reaches 1 at p = 1/6 and is held there until p = 5/6. The alpha and
    // size from the base Update are not used, but its path still moves the sprite.
    PushAlpha(Clamp01(std::sin(kPi * p) * value));
    DrawCentred(texture, current, 1.0f);
    PopAlpha();
    // Mode 0 is put back so that the children drawn next do not inherit this one.
    renderDevice.SetBlendMode(0);
}

void SpringAddition::SaveToXml(TiXmlElement* element)
{
    // The base writes the type, and MakeBuyingChild refuses an Addition without a value, so both
    // must be saved for the child to load again.
    BuyingSpringObject::SaveToXml(element);
    SetFloat(element, "value", value);
}

// ---- RanchSpring --------------------------------------------------------------------------

RanchSpring::RanchSpring(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
    if (!HasGardenAttribute(element, "center_x") || !HasGardenAttribute(element, "center_y"))
        Report("The spring " + objectName + " has no center_x or center_y", __LINE__);
    // An offset from the spring's own x and y; after a report the show is simply centred on them.
    center = FPoint(GardenFloatAttribute(element, "center_x", 0.0f), GardenFloatAttribute(element, "center_y", 0.0f));
    onStartSample = GardenAttribute(element, "onStartSample");
    const GardenXmlNode* list = element ? element->first_node("ChildrenBuying") : nullptr;
    if (!list)
        Report("The spring " + objectName + " has no ChildrenBuying", __LINE__);
    // The order in the XML is the drawing order, later children on top, and saving keeps it.
    for (const GardenXmlNode* child = list ? list->first_node("Child") : nullptr; child;
         child = child->next_sibling("Child"))
        if (std::unique_ptr<BuyingSpringObject> made = MakeBuyingChild(child, objectName))
            buyingChildren.push_back(std::move(made));
    highlightMode = 0;
}

RanchSpring::~RanchSpring() = default;

void RanchSpring::SetHighlight(uint8_t mode, float)
{
    // The base is started with mode 1 whatever was asked, and the pause argument is ignored. The
    // mode asked for must therefore be stored after this call, or it would be lost.
    GardenStaticTexture::SetHighlight(1, -1000.0f);
    fade = 1.0f;
    highlightMode = mode;
    if (mode)
        for (GardenObject* child : children)
            child->SetHighlight(mode, -1000.0f);
    // Every child starts over from its pause, so a second purchase message replays the whole show.
    for (auto& buying : buyingChildren)
        buying->Restart();
    if (!onStartSample.empty())
        PlayJingle(onStartSample, 0.7f, 0.5f);
}

void RanchSpring::Update(float dt)
{
    GardenStandartObject::Update(dt);
    if (highlightMode) {
        // The children advance only in this branch. Once highlightMode is 0 they hold still while
        // fade falls from 1 to 0 in one second.
        for (auto& buying : buyingChildren)
            buying->Update(dt);
    } else if (fade > 0.0f) {
        fade -= dt;
    }
}

void RanchSpring::DrawBuyingChildren() const
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    // Child positions are relative to this point. With the spring at (300, 200) and a centre of
    // (40, 30), a child at (0, 0) is placed from (340, 230).
    renderDevice.Translate(Vector3(x + center.x, y + center.y, 0.0f));
    for (const auto& buying : buyingChildren)
        buying->Draw();
    renderDevice.PopMatrix();
}

void RanchSpring::Draw()
{
    if (highlightMode) {
        DrawHighlighted();
        return;
    }
    // The fade field starts at -1, so outside a highlight nothing is drawn until SetHighlight has
    // run once, and nothing again after the fade. The base Draw is not called.
    if (fade <= 0.0f)
        return;
    PushAlpha(Clamp01(fade));
    DrawBuyingChildren();
    PopAlpha();
}

void RanchSpring::DrawHighlighted()
{
    // While the pause lasts the old picture stays whole; then its alpha is 1 - progress, so a
    // progress of 0.25 leaves 0.75. The buying children are drawn over it all the time.
    const float v = highlightPause > 0.0f ? 0.0f : highlightProgress;
    if (v < 1.0f && texture) {
        PushAlpha(Clamp01(1.0f - v));
        DrawPlain(texture);
        PopAlpha();
    }
    DrawBuyingChildren();
}

void RanchSpring::DrawAura(float time)
{
    if (!highlightMode)
        GardenStandartObject::DrawAura(time);
}

void RanchSpring::AcceptMessage(const Message& message)
{
    // The base sees the message first, so the state set by SetHighlight is the one that remains.
    GardenStaticTexture::AcceptMessage(message);
    if (message.is("BuySpring"))
        SetHighlight(1, -1000.0f);
}

void RanchSpring::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenStandartObject::SaveToXml(element);
    SetFloat(element, "center_x", center.x);
    SetFloat(element, "center_y", center.y);
    if (!onStartSample.empty())
        element->SetAttribute("onStartSample", onStartSample.c_str());
    // Written even when there are no children, because the constructor reports a spring without
    // this list.
    TiXmlElement* list = element->InsertEndChild(TiXmlElement("ChildrenBuying"))->ToElement();
    for (const auto& buying : buyingChildren) {
        TiXmlElement* node = list->InsertEndChild(TiXmlElement("Child"))->ToElement();
        // A virtual call, so each kind of child adds its own attributes.
        buying->SaveToXml(node);
    }
}

// ---- RanchSpringWater ---------------------------------------------------------------------

RanchSpringWater::RanchSpringWater(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
    if (!HasGardenAttribute(element, "effName") || !HasGardenAttribute(element, "effPause"))
        Report("The spring water " + objectName + " has no effName or effPause", __LINE__);
    effName = GardenAttribute(element, "effName");
    effPause = GardenFloatAttribute(element, "effPause", 0.0f);
    if (const GardenXmlNode* pos = element ? element->first_node("effPos") : nullptr)
        effPos = IPoint(GardenIntAttribute(pos, "x", 0), GardenIntAttribute(pos, "y", 0));
    else
        Report("The spring water " + objectName + " has no effPos", __LINE__);
    // Reads from the same element that SaveToXml hands to fish.Save, so the two have to stay a
    // pair.
    fish.Load(element, "EffOnClickForSpring");
    // A random first wait, less than one unit of the rain timer. The timer of the fountain stays
    // at 0, so on a loaded water surface the fountain starts on the first Update, without
    // effPause.
    dropTimer = Draw01();
}

RanchSpringWater::~RanchSpringWater() = default;

void RanchSpringWater::Draw()
{
    GardenStandartObject::Draw();
    waterEffects.Draw();
    fishEffects.Draw();
}

void RanchSpringWater::DrawHighlighted()
{
    // Draws nothing before the pause is over and nothing once progress reaches 1; in between the
    // wipe follows the progress.
    if (highlightPause > 0.0f || highlightProgress >= 1.0f || !texture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    DrawTextureWipe4(texture, 0.0f, 0.0f, Clamp01(highlightProgress), 10.0f);
    renderDevice.PopMatrix();
}

void RanchSpringWater::SetHighlight(uint8_t mode, float pause)
{
    GardenStaticTexture::SetHighlight(mode, pause);
    // Update counts this up to 0 and then starts the fountain, so an effPause of 3 delays it by
    // three seconds.
    effTimer = -effPause;
    // The running fountain must go, or the one started after the pause would play on top of it.
    // Splashes share the container and go with it.
    waterEffects.KillAll();
    fishTimer = 4.0f;
    // A mode of 0 stops the fish that jump on their own; clicks still make one jump.
    fishAfterBuy = mode != 0;
    fish.SetFishFlag(true);
}

void RanchSpringWater::RainSplash()
{
    if (!texture || texture->imageWidth <= 0 || texture->imageHeight <= 0)
        return;
    // Picks random pixels until one lies on the water, since the texture has transparent parts. If
    // a tenth of it is opaque, all 50 tries fail about once in 200 calls, and that splash is just
    // left out. The limit also ends the loop for a fully transparent texture.
    for (int attempt = 0; attempt < kSplashTries; ++attempt) {
        const int px = GardenTrunc(Draw01() * static_cast<float>(texture->imageWidth));
        const int py = GardenTrunc(Draw01() * static_cast<float>(texture->imageHeight));
        if (!texture->IsOpaque(px, py))
            continue;
        if (ParticleEffect* splash = waterEffects.AddEffect("ClickOnWater")) {
            // The pixel is shifted by x and y because the effects are drawn without a translation
            // here. The fountain's effPos is used as it is, so it is not relative to the object.
            splash->SetPosition(FPoint(x + static_cast<float>(px), y + static_cast<float>(py)));
            splash->Reset();
        }
        return;
    }
}

void RanchSpringWater::Update(float dt)
{
    GardenStandartObject::Update(dt);
    fish.Tick(dt);

    // The timer has three states: below 0 it waits, from 0 to below 100 it starts the fountain,
    // and 101 marks that as done. From -0.5 with steps of 0.25 the second update reaches 0 and the
    // third starts the effect.
    if (effTimer < 0.0f) {
        effTimer += dt;
    } else if (effTimer < 100.0f) {
        if (ParticleEffect* fountain = waterEffects.AddEffect(effName)) {
            fountain->SetPosition(effPos);
            fountain->Reset();
        }
        effTimer = 101.0f;
    }

    if (gardenInstance && yBound > kLoadedWaterRain && gardenInstance->IsRaining() &&
        gardenInstance->rainCurrentStrength > kSplashStrength) {
        // Harder rain runs the timer faster. At strength 0.2 it keeps real time, so splashes come
        // 0.3 to 1.5 s apart; at strength 1 it is five times as fast, 0.06 to 0.3 s apart. Without
        // rain the timer stands still.
        dropTimer -= dt * gardenInstance->rainCurrentStrength * 5.0f;
        if (dropTimer <= 0.0f) {
            dropTimer = RandomFloat(0.3f, 1.5f);
            RainSplash();
        }
    }

    if (fishAfterBuy) {
        fishTimer -= dt;
        if (fishTimer < 0.0f) {
            // A fixed patch of the scene, not tied to x and y: 626 to 716 across and 352 to 401
            // down, as the draw stays below 1.
            const int fx = 626 + GardenTrunc(91.0f * Draw01());
            const int fy = 352 + GardenTrunc(50.0f * Draw01());
            fish.Spawn(fishEffects, IPoint(fx, fy));
            fish.SetFishFlag(true);
            // The first jump comes 4 s after the highlight is set, the later ones 20 to 30 s
            // apart.
            fishTimer = 20.0f + 10.0f * Draw01();
        }
    }
}

void RanchSpringWater::MouseMove(const IPoint& point)
{
    GardenStaticTexture::MouseMove(point);
    // Must follow the base call, since it replaces underMouse with a test of the texture's pixels.
    // Only an active object also takes it over as mouseOver.
    underMouse = OverOpaquePixel(texture, x, y, point);
    if (activeObject)
        mouseOver = underMouse;
}

bool RanchSpringWater::MouseDown(const IPoint& point)
{
    GardenObject::MouseDown(point);
    // Relies on the last MouseMove; the clicked point itself is not tested here, it only places
    // the fish. The result is false even when a fish was spawned.
    if (underMouse) {
        fish.SetFishFlag(true);
        fish.Spawn(fishEffects, point);
    }
    return false;
}

void RanchSpringWater::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenStandartObject::SaveToXml(element);
    element->SetAttribute("effName", effName.c_str());
    SetFloat(element, "effPause", effPause);
    TiXmlElement* pos = element->InsertEndChild(TiXmlElement("effPos"))->ToElement();
    pos->SetAttribute("x", effPos.x);
    pos->SetAttribute("y", effPos.y);
    fish.Save(element);
}

// ---- RanchSpringStandart ------------------------------------------------------------------

RanchSpringStandart::RanchSpringStandart(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
}

void RanchSpringStandart::MouseMove(const IPoint& point)
{
    GardenStandartObject::MouseMove(point);
    // Whatever the base call found for this object is dropped, so a piece without children is
    // never under the mouse.
    underMouse = false;
    mouseOver = false;
    for (GardenObject* child : children)
        if (child->IsMouseOver()) {
            underMouse = true;
            mouseOver = true;
        }
}

// The caller receives a plain pointer from new and has to delete it; the two functions below work
// the same way.
GardenObject* CreateRanchSpring(const GardenXmlNode* element, const std::string& name)
{
    return new RanchSpring(element, name);
}

GardenObject* CreateRanchSpringWater(const GardenXmlNode* element, const std::string& name)
{
    return new RanchSpringWater(element, name);
}

GardenObject* CreateRanchSpringStandart(const GardenXmlNode* element, const std::string& name)
{
    return new RanchSpringStandart(element, name);
}
