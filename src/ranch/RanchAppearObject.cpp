/*
 * Plays the staged reveal of a ranch object from layers described in XML. A constructor stores the
 * outer effects container and then loads the object's layers as AppearStep entries, which stay
 * idle until SetHighlight restarts them. From then on UpdateHighlight advances each step through
 * waiting, appearing, shown and done, and DrawHighlighted draws them moved by the shared centre.
 * UpdateBuyClock and DrawBoughtHighlighted wrap the two with a purchase pause and a progress
 * clock. The end of the code adapts the object to the developer test screen.
 */
#include "ranch/RanchAppearObject.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "controls/JingleController.h"
#include "controls/TestLayer.h"

#include "app/Input.h"
#include "core/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/XmlDepth.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>

const char* const kAppearSettingsFile = "AppearObject_Settings.xml";

namespace {

const std::size_t kMaxSettingsSize = 4 * 1024 * 1024;
const int kMaxSettingsDepth = 32;
const int kShiftKey = 16;

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "RanchAppearObject", line); }

float Clamp01(float value) { return value <= 0.0f ? 0.0f : value >= 1.0f ? 1.0f : value; }

// The place in the names array is the value returned, so the array must keep the order of
// AppearStep::Style: "FromTop" is at index 4, which is AppearStep::FromTop. An unknown word clears
// known and falls back to Alpha.
int StyleOf(const std::string& text, bool& known)
{
    static const char* const names[] = {"Alpha", "NotAlpha", "FromLeft", "FromRight", "FromTop", "FromBottom"};
    known = true;
    for (int i = 0; i < 6; ++i)
        if (text == names[i])
            return i;
    known = false;
    return AppearStep::Alpha;
}

bool ReadStep(const GardenXmlNode* layer, AppearStep& step, const std::string& objectName)
{
    const GardenXmlNode* pos = layer->first_node("Pos");
    if (!HasGardenAttribute(layer, "pause") || !HasGardenAttribute(layer, "timeScale") ||
        !HasGardenAttribute(layer, "stateAppear") || !pos) {
        Report("A layer of " + objectName + " lacks its pause, timeScale, stateAppear or Pos; skipped", __LINE__);
        return false;
    }
    if (HasGardenAttribute(layer, "texName"))
        step.texture = Core::resourceManager.GetTexture(GardenAttribute(layer, "texName"), true);
    step.effectName = GardenAttribute(layer, "effName");
    step.killEffect = GardenAttribute(layer, "killEffect") == "true";
    step.pause = GardenFloatAttribute(layer, "pause", 0.0f);
    step.timeScale = GardenFloatAttribute(layer, "timeScale", 1.0f);
    bool known = true;
    const std::string styleName = GardenAttribute(layer, "stateAppear");
    step.style = StyleOf(styleName, known);
    if (!known)
        ReportAssertion("Assertion failed", "No such stateAppear for trophy: " + styleName, "RanchAppearObject", 278);
    step.out = GardenAttribute(layer, "out") == "true";
    step.lifetime = GardenFloatAttribute(layer, "LifeTime", 1000.0f);
    step.position = FPoint(GardenFloatAttribute(pos, "x", 0.0f), GardenFloatAttribute(pos, "y", 0.0f));
    for (const GardenXmlNode* key = layer->first_node("PosSpline"); key; key = key->next_sibling("PosSpline")) {
        step.posSpline.addKey(FPoint(GardenFloatAttribute(key, "x", 0.0f), GardenFloatAttribute(key, "y", 0.0f)));
        step.hasPosSpline = true;
    }
    if (step.hasPosSpline)
        step.posSpline.CalculateGradient(false);
    if (const GardenXmlNode* centre = layer->first_node("CenterPos")) {
        step.pivot = IPoint(GardenIntAttribute(centre, "x", 0), GardenIntAttribute(centre, "y", 0));
        const GardenXmlNode* spline = layer->first_node("ScaleSpline");
        if (!spline) {
            Report("A scaled layer of " + objectName + " has no ScaleSpline; it is not scaled", __LINE__);
            // Draw scales only when the pivot is not 0,0, so putting the pivot back to zero is
            // what turns scaling off for this layer.
            step.pivot = IPoint(0, 0);
        } else {
            for (const GardenXmlNode* key = spline->first_node("Key"); key; key = key->next_sibling("Key"))
                step.scaleSpline.addKey(GardenFloatAttribute(key, "key", 1.0f));
            step.scaleSpline.CalculateGradient(false);
        }
    }
    return true;
}

} // namespace

// ---- AppearStep ---------------------------------------------------------------------------

ParticleEffect* AppearStep::Running() const
{
    // The container may drop an effect by itself, so the stored pointer is checked against what
    // the container holds before it is used; with no container the answer is null.
    return runningContainer && runningContainer->Holds(runningEffect) ? runningEffect : nullptr;
}

void AppearStep::Forget()
{
    runningEffect = nullptr;
    runningContainer = nullptr;
}

// Starts the step from its pause, whatever state it was in. KillAll reaches only the step's own
// container, which copies of the step share, so their effects end too; an `out` effect stays in
// the outer container and is merely forgotten.
void AppearStep::Restart()
{
    progress = 0.0f;
    elapsed = 0.0f;
    state = Waiting;
    alpha = 1.0f;
    effects->KillAll();
    Forget();
}

// progress has two uses: seconds counted while Waiting, then the reveal's fraction from 0 to 1.
// elapsed starts with Appearing, so lifetime includes the reveal. With pause 0.5, timeScale 2 and
// lifetime 3, the layer waits half a second, reveals in about half a second, stays solid for about
// 2.5 more and then fades for one second.
void AppearStep::Update(float dt)
{
    switch (state) {
    case Waiting: {
        progress += dt;
        if (progress < pause)
            break;
        progress = 0.0f;
        state = Appearing;
        if (effectName.empty())
            break;
        const FPoint p = hasPosSpline ? posSpline.getGlobalFrame(0.0f) : FPoint(0.0f, 0.0f);
        EffectsContainer* target = out ? outerEffects : effects.get();
        ParticleEffect* effect = target ? target->AddEffect(effectName) : nullptr;
        if (!effect)
            break;
        // An effect in the outer container is not drawn by this step's Draw, so its position must
        // hold everything itself: spline point 5, position 100, pivot 10 and offset 400 give x =
        // 515. The step's own effects are drawn inside Draw's matrix and take the spline point
        // alone.
        if (out)
            effect->SetPosition(FPoint(position.x + p.x + pivot.x + offset.x, position.y + p.y + pivot.y + offset.y));
        else
            effect->SetPosition(p);
        effect->Reset();
        runningEffect = effect;
        runningContainer = target;
        break;
    }
    case Appearing: {
        elapsed += dt;
        progress += dt * timeScale;
        if (progress > 1.0f) {
            progress = 1.0f;
            alpha = 1.0f;
            state = Shown;
            if (killEffect) {
                if (ParticleEffect* effect = Running())
                    effect->Finish();
                Forget();
            }
        }
        // The spline moves one thing at a time: the running effect if there is one, else the
        // texture. For the texture the point replaces position, while for an `out` effect it is
        // added to position.
        if (hasPosSpline) {
            const FPoint p = posSpline.getGlobalFrame(progress);
            if (ParticleEffect* effect = Running()) {
                if (out)
                    effect->SetPosition(
                        FPoint(p.x + pivot.x + position.x + offset.x, p.y + pivot.y + position.y + offset.y));
                else
                    effect->SetPosition(p);
            } else if (texture) {
                position = p;
            }
        }
        break;
    }
    case Shown: {
        elapsed += dt;
        if (elapsed < lifetime) {
            alpha = 1.0f;
        } else {
            // The fade lasts one second. If the lifetime ran out during the reveal, the fade is
            // already part-way: lifetime 0.2 and a reveal ending at 1.0 begin it near alpha 0.2,
            // and an overrun of a second or more ends the layer at once.
            const float d = elapsed - lifetime;
            if (d < 1.0f)
                alpha = 1.0f - d;
            else
                state = Done;
        }
        break;
    }
    default:
        break;
    }
}

void AppearStep::Draw()
{
    if (state == Done)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    // Scaling keeps the pivot in place: move to position plus pivot, scale, then step back by the
    // pivot. With position 100,50, pivot 20,30 and scale 0.5, the texture's point 20,30 lands on
    // 120,80 as it would at any scale, while its corner lands on 110,65.
    renderDevice.Translate(Vector3(position.x + pivot.x, position.y + pivot.y, 0.0f));
    if (pivot.x != 0 || pivot.y != 0) {
        const float scale = scaleSpline.keyCount() ? scaleSpline.getGlobalFrame(progress) : 1.0f;
        renderDevice.ScaleUniform(scale);
        renderDevice.Translate(Vector3(-static_cast<float>(pivot.x), -static_cast<float>(pivot.y), 0.0f));
    }
    if (texture && state == Appearing) {
        texture->Bind();
        const float t = Clamp01(progress);
        switch (style) {
        case NotAlpha:
            texture->Draw(IPoint(0, 0));
            break;
        case FromLeft:
            DrawTextureWipe1(texture, 0.0f, 0.0f, t, 15.0f);
            break;
        case FromRight:
            DrawTextureWipe2(texture, 0.0f, 0.0f, t, 15.0f);
            break;
        case FromTop:
            DrawTextureWipe4(texture, 0.0f, 0.0f, t, 15.0f);
            break;
        case FromBottom:
            DrawTextureWipe3(texture, 0.0f, 0.0f, t, 15.0f);
            break;
        default:
            PushAlpha(t);
            texture->Draw(IPoint(0, 0));
            PopAlpha();
            break;
        }
    } else if (texture && state == Shown) {
        texture->Bind();
        PushAlpha(Clamp01(alpha));
        texture->Draw(IPoint(0, 0));
        PopAlpha();
    }
    effects->Draw();
    renderDevice.PopMatrix();
}

// ---- AppearObjectSettings -----------------------------------------------------------------

void AppearObjectSettings::Load(const std::string& objectName, const std::string& fileName)
{
    const std::string file = fileName.empty() ? std::string(kAppearSettingsFile) : fileName;
    steps.clear();
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(file, text, kMaxSettingsSize, kMaxSettingsDepth, found)) {
        if (!found)
            appLog.WriteError("RanchAppearObject", "cannot read \"" + file + "\"; " + objectName + " has no layers");
        return;
    }
    LoadText(objectName, text, file);
}

void AppearObjectSettings::LoadText(const std::string& objectName, std::vector<char>& text, const std::string& fileName)
{
    steps.clear();
    // rapidxml parses in place and stops at a zero byte, so the buffer must be writable and end
    // with one.
    if (text.empty() || text.back() != '\0')
        text.push_back('\0');
    // Checked before parsing because rapidxml descends into nested elements by recursion, and very
    // deep text could use up the stack.
    if (XmlNestingDepth(text.data(), text.size()) > kMaxSettingsDepth) {
        appLog.WriteError("RanchAppearObject", "\"" + fileName + "\" is nested too deep");
        return;
    }
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& error) {
        appLog.WriteError("RanchAppearObject", "\"" + fileName + "\": " + error.what());
        return;
    }
    const GardenXmlNode* root = document.first_node();
    const GardenXmlNode* object = root ? root->first_node("Object") : nullptr;
    while (object && GardenAttribute(object, "name") != objectName)
        object = object->next_sibling("Object");
    if (!object)
        return;
    centre = Vector3(0.0f, 0.0f, 0.0f);
    if (const GardenXmlNode* pos = object->first_node("CenterPos"))
        centre = Vector3(static_cast<float>(GardenIntAttribute(pos, "x", 0)),
                         static_cast<float>(GardenIntAttribute(pos, "y", 0)), 0.0f);
    for (const GardenXmlNode* layer = object->first_node("Layer"); layer; layer = layer->next_sibling("Layer")) {
        AppearStep step;
        if (!ReadStep(layer, step, objectName))
            continue;
        // Each step takes its outer container and offset here, so outerEffects must be set before
        // loading. Copying the step into the list shares its effects container rather than making
        // a new one.
        step.outerEffects = outerEffects;
        step.offset = IPoint(GardenTrunc(centre.x), GardenTrunc(centre.y));
        steps.push_back(step);
    }
}

// ---- RanchAppearObject --------------------------------------------------------------------

RanchAppearObject::RanchAppearObject(const GardenXmlNode* element, EffectsContainer* outer, const std::string& name)
    : GardenObject(element, name)
{
    outerEffects = outer;
    if (HasGardenAttribute(element, "texAuraID")) {
        texAuraID = GardenAttribute(element, "texAuraID");
        auraTexture = Core::resourceManager.GetTexture("#" + texAuraID, true);
        if (const GardenXmlNode* pos = element->first_node("posAura"))
            posAura = IPoint(GardenIntAttribute(pos, "x", 0), GardenIntAttribute(pos, "y", 0));
    }
    activeObject = GardenAttribute(element, "activeObject") == "true";
    alphaAura = GardenFloatAttribute(element, "alphaAura", 1.0f);
    buySound = GardenAttribute(element, "buy_sound");
    Load(name, kAppearSettingsFile);
}

RanchAppearObject::RanchAppearObject(const std::string& name, EffectsContainer* outer,
                                     const std::string& settingsFile)
    : GardenObject(name)
{
    outerEffects = outer;
    Load(name, settingsFile);
}

// Takes over the layers, centre, sound and aura strength but keeps its own outerEffects. The
// copied steps share their effects containers with the originals, so restarting either object
// clears the steps' own particles in both.
RanchAppearObject& RanchAppearObject::operator=(const RanchAppearObject& other)
{
    if (this == &other)
        return *this;
    GardenObject::operator=(other);
    soundStarted = other.soundStarted;
    buySound = other.buySound;
    alphaAura = other.alphaAura;
    centre = other.centre;
    steps = other.steps;
    // The steps draw into this object's container; an effect running in the
    // other object's container is not this one's to move.
    for (AppearStep& step : steps) {
        step.outerEffects = outerEffects;
        if (step.runningContainer == other.outerEffects && other.outerEffects != outerEffects)
            step.Forget();
    }
    return *this;
}

RanchAppearObject::~RanchAppearObject() = default;

// Arms the whole animation: the pause is taken from buyPause, not from the unnamed argument, each
// step goes back to Waiting, and clearing soundStarted lets the next UpdateHighlight play the
// sound once. soundStarted is true in a new object, so nothing sounds before this call.
void RanchAppearObject::SetHighlight(uint8_t mode, float)
{
    highlightMode = mode;
    highlightPause = buyPause;
    highlightProgress = 0.0f;
    for (AppearStep& step : steps)
        step.Restart();
    soundStarted = false;
}

void RanchAppearObject::UpdateHighlight(float dt)
{
    if (!soundStarted) {
        soundStarted = true;
        if (!buySound.empty())
            PlayJingle(buySound, 0.7f, 0.5f);
    }
    for (AppearStep& step : steps)
        step.Update(dt);
}

// Counts the purchase pause down, then runs the layers until highlightProgress passes 1. The clock
// knows nothing of the layers' own times: with buyPause 0.5 and buyTimeScale 0.25 they get about
// four seconds after the pause, and highlightMode goes to 0 even if a layer is still showing.
void RanchAppearObject::UpdateBuyClock(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    highlightProgress += dt * buyTimeScale;
    // The qualified name bypasses virtual dispatch, so a derived class can call UpdateBuyClock
    // from its own UpdateHighlight without recursing.
    RanchAppearObject::UpdateHighlight(dt);
    if (highlightProgress > 1.0f) {
        highlightMode = 0;
        highlightProgress = 0.0f;
        highlightPause = 0.0f;
    }
}

void RanchAppearObject::DrawHighlighted()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(centre);
    for (AppearStep& step : steps)
        step.Draw();
    renderDevice.PopMatrix();
}

void RanchAppearObject::DrawBoughtHighlighted()
{
    if (highlightPause > 0.0f)
        return;
    RanchAppearObject::DrawHighlighted();
}

void RanchAppearObject::DrawAura(float time)
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    renderDevice.SetBlendMode(2);
    if (auraTexture) {
        // The cosine makes a pulse from 0 at time 0 up to 0.8 and back, about every 0.9 seconds
        // (two pi over 7); alphaAura scales it.
        PushAlpha(alphaAura * Clamp01(0.4f - 0.4f * std::cos(7.0f * time)));
        auraTexture->Bind();
        auraTexture->Draw(posAura);
        PopAlpha();
    }
    renderDevice.SetBlendMode(0);
    renderDevice.PopMatrix();
}

void RanchAppearObject::MouseMove(const IPoint& point)
{
    GardenObject::MouseMove(point);
    bool hasAura = false;
    const bool hit = AuraHit(point, hasAura);
    // Only an active object with an aura lets the aura decide; otherwise the base class's result
    // stands.
    if (hasAura && activeObject)
        mouseOver = hit;
}

IRect RanchAppearObject::GetRect() const { return IRect(GardenTrunc(x), GardenTrunc(y), 200, 200); }

// Lets a developer nudge centre by one unit per key message while shift is down and DevMode is on.
// Data that is not a number parses to 0, which matches no case.
void RanchAppearObject::AcceptMessage(const Message& message)
{
    if (!message.is("KeyPress") || !gameInfoInstance || !gameInfoInstance->getGlobalBool("DevMode", false))
        return;
    const std::string data = message.getData();
    char* end = nullptr;
    const long code = std::strtol(data.c_str(), &end, 10);
    if (data.empty() || !Core::InputState::IsKeyDown(kShiftKey))
        return;
    switch (code) {
    case -37:
        centre.x += 1.0f;
        break;
    case -39:
        centre.x -= 1.0f;
        break;
    case -38:
        centre.y -= 1.0f;
        break;
    case -40:
        centre.y += 1.0f;
        break;
    default:
        break;
    }
}

void RanchAppearObject::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenObject::SaveToXml(element);
    if (!buySound.empty())
        element->SetAttribute("buy_sound", buySound.c_str());
    WriteTexturedAura(element, alphaAura, true);
}

// ---- the developer test screen's appear object --------------------------------------------

namespace {

// Wraps an appear object in the test layer's interface by forwarding. The object keeps a pointer
// to effects, so that container must outlive its use here; the mode is narrowed to eight bits, so
// 256 would become 0.
class TestScreenAppear : public TestLayer::AppearObject
{
public:
    TestScreenAppear(const std::string& name, const std::string& file, EffectsContainer& effects)
        : object(name, &effects, file)
    {
    }
    void UpdateHighlight(float dt) override { object.UpdateHighlight(dt); }
    void DrawHighlight() override { object.DrawHighlighted(); }
    void SetHighlight(int mode, float value) override { object.SetHighlight(static_cast<uint8_t>(mode), value); }

    RanchAppearObject object;
};

} // namespace

// Installs the factory for the test layer's appear objects; each call of it returns a new object
// that the caller owns.
void InstallRanchAppearTestHook()
{
    testLayerHooks().makeAppearObject = [](const std::string& name, const std::string& file,
                                           EffectsContainer& effects) -> std::unique_ptr<TestLayer::AppearObject> {
        return std::unique_ptr<TestLayer::AppearObject>(new TestScreenAppear(name, file, effects));
    };
}
