/*
 * Plays the appearance of a bought wall or mail box. Each constructor finds its entry by name and
 * copies what it needs, since the parsed tree goes away when the constructor returns. SetHighlight
 * arms an appearance, UpdateHighlight counts the pause down and then moves highlightProgress from
 * 0 to 1, and DrawHighlighted turns that progress into a wipe or a flight. Once progress passes 1,
 * highlightMode returns to 0 and the appearance is over.
 */
#include "ranch/GardenWall.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "base/GameSounds.h"
#include "controls/JingleController.h"

#include "core/Log.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <cmath>

const char* const kGardenControlsFile = "GardenControls.xml";

namespace {

const std::size_t kMaxControlsSize = 4 * 1024 * 1024;
const int kMaxControlsDepth = 32;
const float kPi = 3.14159265358979f;

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "GardenObjects", line); }

} // namespace

// ---- GardenControls.xml -------------------------------------------------------------------

GardenControlsEntry::GardenControlsEntry(const char* listName, const char* entryName, const std::string& objectName)
{
    bool found = false;
    // A missing file leaves the object with its defaults, unreported.
    if (!ReadBoundedXmlText(kGardenControlsFile, text, kMaxControlsSize, kMaxControlsDepth, found))
        return;
    try {
        // Rapidxml parses in place and leaves names and values as pointers into `text`. That is
        // why the buffer is a member next to the document, and why a node from Element() must not
        // be used after this object is gone.
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& error) {
        appLog.WriteError("GardenObjects", std::string(kGardenControlsFile) + ": " + error.what());
        return;
    }
    // Set only after a successful parse, so callers report a missing entry but stay quiet when the
    // file itself was absent or broken.
    fileRead = true;
    const GardenXmlNode* root = document.first_node();
    const GardenXmlNode* list = root ? root->first_node(listName) : nullptr;
    for (const GardenXmlNode* node = list ? list->first_node(entryName) : nullptr; node;
         node = node->next_sibling(entryName))
        if (GardenAttribute(node, "name") == objectName) {
            element = node;
            return;
        }
}

// Progress grows by dt times this rate and an appearance ends past 1, so a zero, negative or NaN
// rate would never let it finish.
float GardenControlsRate(const GardenXmlNode* entry, const char* attribute, float fallback,
                         const std::string& objectName)
{
    if (!HasGardenAttribute(entry, attribute))
        return fallback;
    const float value = GardenFloatAttribute(entry, attribute, 1.0f);
    if (std::isfinite(value) && value > 0.0f)
        return value;
    Report(std::string("The ") + attribute + " of " + objectName + " in " + kGardenControlsFile +
               " is not a positive number; 1 is used",
           __LINE__);
    return 1.0f;
}

void ReadGardenControlsRoute(const GardenXmlNode* entry, Spline& pathX, Spline& pathY)
{
    pathX.Clear();
    pathY.Clear();
    // Each key goes into both splines, a missing coordinate as 0, so that one parameter gives
    // matching x and y.
    for (const GardenXmlNode* key = entry ? entry->first_node("Key") : nullptr; key; key = key->next_sibling("Key")) {
        pathX.addKey(GardenFloatAttribute(key, "x", 0.0f));
        pathY.addKey(GardenFloatAttribute(key, "y", 0.0f));
    }
    pathX.CalculateGradient(false);
    pathY.CalculateGradient(false);
}

// ---- GardenWall ---------------------------------------------------------------------------

GardenWall::GardenWall(const GardenXmlNode* element, const std::string& objectName)
    : GardenStaticTexture(element, objectName)
{
    const int width = texture ? texture->imageWidth : 0;
    // 200 pixels a second; a wall without a picture takes one second.
    const float widthRate = width > 0 ? 200.0f / static_cast<float>(width) : 1.0f;
    // Set before the lookup, so a wall without an entry keeps this pace. A picture 400 pixels wide
    // gets 200 / 400 = 0.5 and takes two seconds.
    timeScale = widthRate;
    GardenControlsEntry controls("Walls", "Wall", objectName);
    const GardenXmlNode* entry = controls.Element();
    if (!entry) {
        if (controls.FileRead())
            Report("In GardenControl no such Wall: " + objectName, __LINE__);
        return;
    }
    if (!HasGardenAttribute(entry, "FromLeft"))
        Report("The Wall " + objectName + " in " + kGardenControlsFile + " has no FromLeft", __LINE__);
    fromLeft = GardenAttribute(entry, "FromLeft") == "true";
    buySound = GardenAttribute(entry, "buy_sound");
    ReadGardenControlsRoute(entry, pathX, pathY);
    timeScale = GardenControlsRate(entry, "timeScale", widthRate, objectName);
    timeScaleEff = GardenFloatAttribute(entry, "timeScaleEff", 1.2f);
    pauseEff = GardenFloatAttribute(entry, "pauseEff", 0.0f);
    if (HasGardenAttribute(entry, "nameEff"))
        nameEff = GardenAttribute(entry, "nameEff");
}

GardenWall::~GardenWall() = default;

// The container can let go of an effect while `effect` still points at it, so later frames ask
// Holds before they use the pointer.
ParticleEffect* GardenWall::RunningEffect() const { return effect && effects.Holds(effect) ? effect : nullptr; }

void GardenWall::ForgetEffect()
{
    effect = nullptr;
    effectStarted = false;
}

void ApplyGardenPauseRule(GardenObject& object, uint8_t mode, float pause)
{
    // Children get the pause as it came, so -1000 reaches them unresolved and can stand for their
    // own buyPause, not the parent's.
    for (GardenObject* child : object.children)
        child->SetHighlight(mode, pause);
    if (pause == -1000.0f) {
        object.highlightPause = object.buyPause;
    } else {
        object.highlightPause = pause;
        object.buyPause = pause;
    }
    object.highlightProgress = 0.0f;
    object.highlightMode = mode;
}

void GardenWall::SetHighlight(uint8_t mode, float pause)
{
    ApplyGardenPauseRule(*this, mode, pause);
    // An appearance may be restarted halfway. Its effect has to be finished while the pointer is
    // still known, before ForgetEffect clears it.
    if (ParticleEffect* running = RunningEffect())
        running->Finish();
    ForgetEffect();
    buySoundPlayed = false;
}

void GardenWall::UpdateHighlight(float dt)
{
    // The frame that uses up the pause does nothing else: with 0.05 left and dt 0.1 the pause
    // becomes -0.05, and progress starts on the next update.
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    if (!buySoundPlayed && !buySound.empty()) {
        buySoundPlayed = true;
        PlayJingle(buySound, 0.7f, 0.5f);
    }
    highlightProgress += dt * timeScale;
    // The effect's clock runs timeScaleEff times as fast as the reveal: at 1.2 it reaches 1 when
    // progress is about 0.83. pauseEff is measured on this clock, not in seconds, and also shifts
    // the route: with 0.2 the effect has covered the route up to 0.8 when it is told to finish.
    const float a = highlightProgress * timeScaleEff;
    if (a < 1.0f) {
        if (!effectStarted && a > pauseEff && nameEff != "NoEff") {
            effectStarted = true;
            effect = effects.AddEffect(nameEff);
            if (effect) {
                effect->SetPosition(FPoint(pathX.getGlobalFrame(0.0f), pathY.getGlobalFrame(0.0f)));
                effect->Reset();
            }
        }
        if (ParticleEffect* running = RunningEffect())
            running->SetPosition(FPoint(pathX.getGlobalFrame(a - pauseEff), pathY.getGlobalFrame(a - pauseEff)));
    } else if (effect) {
        if (ParticleEffect* running = RunningEffect())
            running->Finish();
        effect = nullptr;
    }
    if (highlightProgress > 1.0f) {
        highlightMode = 0;
        highlightProgress = 0.0f;
        highlightPause = 0.0f;
    }
}

void GardenWall::DrawHighlighted()
{
    if (highlightPause > 0.0f || !texture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    const float t = highlightProgress < 0.0f ? 0.0f : highlightProgress > 1.0f ? 1.0f : highlightProgress;
    if (fromLeft)
        DrawTextureWipe1(texture, 0.0f, 0.0f, t, 30.0f);
    else
        DrawTextureWipe2(texture, 0.0f, 0.0f, t, 30.0f);
    renderDevice.PopMatrix();
}

void GardenWall::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    // Called first, so that the type set below replaces one the base may have written: TinyXML
    // keeps one attribute per name.
    GardenObject::SaveToXml(element);
    element->SetAttribute("type", "Wall");
    element->SetAttribute("texID", texID.c_str());
    WriteTexturedAura(element, alphaAura, false);
}

// ---- RanchMailBox -------------------------------------------------------------------------

RanchMailBox::RanchMailBox(const GardenXmlNode* element, const std::string& objectName)
    : GardenStaticTexture(element, objectName)
{
    GardenControlsEntry controls("MailBoxes", "MailBox", objectName);
    const GardenXmlNode* entry = controls.Element();
    if (!entry) {
        // Without its entry the box lands in place: no route, no offset.
        if (controls.FileRead())
            Report("In GardenControl no such MailBox: " + objectName, __LINE__);
        return;
    }
    timeScale = GardenControlsRate(entry, "timeScale", 1.0f, objectName);
    ReadGardenControlsRoute(entry, pathX, pathY);
}

void RanchMailBox::SetHighlight(uint8_t mode, float pause)
{
    ApplyGardenPauseRule(*this, mode, pause);
    buySoundPlayed = false;
}

void RanchMailBox::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    if (!buySoundPlayed) {
        buySoundPlayed = true;
        gameSounds().PlaySample("BuyMailBox", false);
    }
    highlightProgress += dt * timeScale;
    if (highlightProgress > 1.0f) {
        highlightMode = 0;
        highlightProgress = 0.0f;
        highlightPause = 0.0f;
    }
}

FPoint RanchMailBox::FlightOffset() const
{
    // Progress covers both flight and wobble. The box lands at t = 1, which is progress 1 / 1.7 or
    // about 0.59, and the remaining 0.7 belongs to FlightAngle. At progress 0.3, t is 0.51, about
    // half the route.
    const float t = 1.7f * highlightProgress;
    if (t < 1.0f)
        return FPoint(pathX.getGlobalFrame(t), pathY.getGlobalFrame(t));
    return FPoint(0.0f, 0.0f);
}

float RanchMailBox::FlightAngle() const
{
    const float t = 1.7f * highlightProgress;
    if (t < 1.0f)
        return 0.0f;
    // Three half swings whose amplitude falls from 2 to 0.2 degrees. The sine is zero at u = 0 and
    // u = 1, so the wobble starts and stops without a jerk. At u = 1/6 the factor is 0.85 and the
    // sine 1, giving 1.7 degrees.
    const float u = (t - 1.0f) / 0.7f;
    const float amplitude = 1.0f + (0.1f - 1.0f) * u;
    return 2.0f * amplitude * std::sin(3.0f * kPi * u);
}

void RanchMailBox::DrawHighlighted()
{
    if (highlightPause > 0.0f || !texture)
        return;
    const FPoint offset = FlightOffset();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    // Moving before turning makes the box turn about its own origin at the current point of the
    // route, not about the world's origin.
    renderDevice.Translate(Vector3(x + offset.x, y + offset.y, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), FlightAngle());
    texture->Bind();
    texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

void RanchMailBox::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenObject::SaveToXml(element);
    element->SetAttribute("type", "MailBox");
    element->SetAttribute("texID", texID.c_str());
    WriteTexturedAura(element, alphaAura, false);
}

GardenObject* CreateGardenWall(const GardenXmlNode* element, const std::string& name)
{
    return new GardenWall(element, name);
}

GardenObject* CreateRanchMailBox(const GardenXmlNode* element, const std::string& name)
{
    return new RanchMailBox(element, name);
}
