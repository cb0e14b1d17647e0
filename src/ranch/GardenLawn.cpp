/*
 * Animates two kinds of ranch plants, a lawn and a tree crown, which the functions at the end
 * create from XML nodes. Highlighting a lawn scatters tufts over the opaque parts of its picture;
 * UpdateHighlight flies them to their places and makes the lawn more opaque as they land, and
 * DrawHighlighted draws both. A crown sways by a phase that Update advances and GetSway turns into
 * an offset and an angle. A click adds a short shake to that, and a highlight makes the crown grow
 * from its pivot. In both classes highlightMode goes back to 0 when the highlight is over.
 */
#include "ranch/GardenLawn.h"

#include "base/CrashReport.h"
#include "base/GameSounds.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;

// Reports a problem in the ranch's data; the constructors below carry on after it.
void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "GardenObjects", line); }

// U: a draw of the generator in [0, 1).
float Draw01() { return static_cast<float>(RandomDraw()) / 32768.0f; }

// NaN fails the first comparison and gives 0.
float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

void SetFloat(TiXmlElement* element, const char* name, float value)
{
    element->SetAttribute(name, GardenFloatText(value).c_str());
}

} // namespace

// ---- GardenGazone --------------------------------------------------------------------------------

GardenGazone::GardenGazone(const GardenXmlNode* element, const std::string& objectName)
    : GardenStaticTexture(element, objectName)
{
    if (!HasGardenAttribute(element, "activeObject"))
        Report("The lawn " + objectName + " has no attribute activeObject", __LINE__);
    // Only the exact text "true" makes the lawn active.
    activeObject = GardenAttribute(element, "activeObject") == "true";
    leafTexture = Core::resourceManager.GetTexture("#Listik");
    if (leafTexture)
        leafTexture->SetFilter(1);
}

// Starts the lawn's growing anew. The base class is called first so that the values set here
// stand. A pause of -1000 stands for the lawn's own buyPause, and the alpha of 0 hides the lawn
// until tufts begin to land.
void GardenGazone::SetHighlight(uint8_t mode, float pause)
{
    GardenObject::SetHighlight(mode, pause);
    highlightPause = pause == -1000.0f ? buyPause : pause;
    highlightProgress = 0.0f;
    highlightMode = mode;
    lawnAlpha = 0.0f;
    ScatterTufts();
}

// Throws random points at the picture and keeps those on opaque pixels, so the tufts follow the
// lawn's shape. A picture of 200 x 100 gets 260 tries; if half of it is opaque, about 130 tufts
// remain. Without a texture both sizes are 0, the loop does not run and the texture is not
// touched.
void GardenGazone::ScatterTufts()
{
    tufts.clear();
    const int w = texture ? texture->imageWidth : 0;
    const int h = texture ? texture->imageHeight : 0;
    const int n = static_cast<int>(static_cast<float>(w) * static_cast<float>(h) * 0.013f);
    for (int i = 0; i < n; ++i) {
        const int e = std::min(static_cast<int>(Draw01() * static_cast<float>(w)), w - 1);
        const int f = std::min(static_cast<int>(Draw01() * static_cast<float>(h)), h - 1);
        if (texture->IsOpaque(e, f))
            AddTuft(e, f);
    }
    // The number at the start is kept because UpdateHighlight erases tufts as they land and needs
    // it to work out the lawn's alpha.
    tuftCount = static_cast<int>(tufts.size());
}

// Prepares one tuft's flight to pixel (e, f) of the picture. It waits up to 0.6 s, and its speed
// of 0.5 to 1.3 means a flight of about 0.8 to 2 s.
void GardenGazone::AddTuft(int e, int f)
{
    GazoneTuft tuft;
    tuft.texture = leafTexture;
    tuft.delay = Draw01() * 0.6f;
    tuft.t = 0.0f;
    tuft.speed = 0.5f + Draw01() * 0.8f;
    tuft.scale = 0.2f + Draw01() * 0.2f;
    const float fe = static_cast<float>(e), ff = static_cast<float>(f);
    // The flight starts up to 60 pixels to either side of the goal on each axis. The middle key
    // already has the final x but a y 10 units off, so the tuft ends with a short vertical
    // settling.
    tuft.pathX.addKey(fe + 120.0f * Draw01() - 60.0f);
    tuft.pathX.addKey(fe);
    tuft.pathX.addKey(fe);
    tuft.pathY.addKey(ff + 120.0f * Draw01() - 60.0f);
    tuft.pathY.addKey(ff + 10.0f);
    tuft.pathY.addKey(ff);
    tuft.pathX.CalculateGradient(false);
    tuft.pathY.CalculateGradient(false);
    // Only the first key is 0, so the tuft fades in early in its flight and then stays opaque.
    for (float a : {0.0f, 255.0f, 255.0f, 255.0f, 255.0f})
        tuft.alphaCurve.addKey(a);
    tuft.alphaCurve.CalculateGradient(false);
    tuft.angleCurve.addKey(720.0f * Draw01() - 360.0f);
    tuft.angleCurve.addKey(720.0f * Draw01() - 360.0f);
    tuft.angleCurve.CalculateGradient(false);
    tufts.push_back(std::move(tuft));
}

void GardenGazone::UpdateHighlight(float dt)
{
    // Neither the tufts nor their delays advance until the pause has run out.
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    for (GazoneTuft& tuft : tufts) {
        if (tuft.delay > 0.0f)
            tuft.delay -= dt;
        else
            tuft.t = std::min(tuft.t + dt * tuft.speed, 1.0f);
    }
    // After an erase the next tuft moves into place i, so the index advances only when nothing was
    // erased.
    for (std::size_t i = 0; i < tufts.size();) {
        if (tufts[i].t >= 1.0f) {
            tufts.erase(tufts.begin() + static_cast<std::ptrdiff_t>(i));
            // The lawn's alpha is the share of tufts that have landed: with 50 of 200 left it is
            // 0.75. tuftCount cannot be 0 here, since a tuft has just been erased.
            lawnAlpha = 1.0f - static_cast<float>(tufts.size()) / static_cast<float>(tuftCount);
        } else {
            ++i;
        }
    }
    // Also ends the highlight at once when no tuft was scattered, for example on a lawn without a
    // texture.
    if (tufts.empty()) {
        highlightPause = 0.0f;
        highlightMode = 0;
    }
}

void GardenGazone::DrawHighlighted()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    // From here on the coordinates are pixels of the lawn's picture, which is what the tufts'
    // paths hold.
    renderDevice.Translate(Vector3(x, y, 0.0f));
    if (texture) {
        PushAlpha(Clamp01(lawnAlpha));
        texture->Bind();
        texture->Draw(IPoint(0, 0));
        PopAlpha();
    }
    if (leafTexture) {
        leafTexture->Bind();
        // Each leaf is turned, scaled and moved here rather than by a
        // matrix of its own: the leaves then go to GL as one batch.
        for (const GazoneTuft& tuft : tufts) {
            if (!tuft.texture)
                continue;
            const float a = tuft.alphaCurve.getGlobalFrame(tuft.t);
            // The curve may overshoot 0 to 255, hence the limits, and a value that is not finite
            // must not be cast to int.
            const int alpha = std::isfinite(a) ? std::min(std::max(static_cast<int>(a), 0), 255) : 0;
            PushColor(Color(tuft.red, tuft.green, tuft.blue, alpha));
            const float turn = tuft.angleCurve.getGlobalFrame(tuft.t) / 360.0f * 6.2831855f;
            // The scale is worked into the sine and cosine, so `corner` turns and scales in one
            // step.
            const float c = std::cos(turn) * tuft.scale, s = std::sin(turn) * tuft.scale;
            const float tx = tuft.pathX.getGlobalFrame(tuft.t), ty = tuft.pathY.getGlobalFrame(tuft.t);
            const float w = static_cast<float>(tuft.texture->textureWidth);
            const float h = static_cast<float>(tuft.texture->textureHeight);
            // The leaf turns about its own (0, 0) corner, and that corner follows the path. With a
            // quarter turn and scale 0.5, the point (10, 0) lands at (tx, ty + 5).
            auto corner = [&](float px, float py) { return Vector3(px * c - py * s + tx, px * s + py * c + ty, 0.0f); };
            tuft.texture->Bind(0, 0);
            // The quad has the full texture size, not the image size, because the texture
            // coordinates run over the whole texture from 0 to 1.
            DrawQuadUV(corner(0.0f, 0.0f), corner(w, 0.0f), corner(0.0f, h), corner(w, h), 0.0f, 1.0f, 0.0f, 1.0f);
            PopColor();
        }
    }
    renderDevice.PopMatrix();
}

void GardenGazone::DrawAura(float time) { DrawAuraPulse(time, 0.7f); }

void GardenGazone::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    type = "Gazone";
    GardenObject::SaveToXml(element);
    element->SetAttribute("texID", texID.c_str());
    WriteTexturedAura(element, 0.7f, false);
}

// ---- GardenLeaves --------------------------------------------------------------------------------

GardenLeaves::GardenLeaves(const GardenXmlNode* element, const std::string& objectName)
    : GardenObject(element, objectName)
{
    // The shared reader wants a place for an alpha value; the crown does not use it.
    float unusedAlpha = 1.0f;
    ReadTexturedAttributes(element, unusedAlpha);
    activeObject = true;
    // A random starting phase keeps crowns with the same parameters from swaying in step.
    phase = 3.0f * Draw01();
    const GardenXmlNode* params = element ? element->first_node("AdditionalParams") : nullptr;
    if (!params) {
        Report("The crown " + objectName + " has no AdditionalParams; it does not sway", __LINE__);
        return;
    }
    // A missing parameter is reported and read as 0, which switches off its part of the motion:
    // without time_scale the phase stands still, and without amplitude the crown does not turn.
    for (const char* required : {"time_scale", "amplitude", "scatter_x", "scatter_y", "base_point_x", "base_point_y"})
        if (!HasGardenAttribute(params, required))
            Report("The AdditionalParams of " + objectName + " lack " + required, __LINE__);
    timeScale = GardenFloatAttribute(params, "time_scale", 0.0f);
    amplitude = GardenFloatAttribute(params, "amplitude", 0.0f);
    scatterX = GardenFloatAttribute(params, "scatter_x", 0.0f);
    scatterY = GardenFloatAttribute(params, "scatter_y", 0.0f);
    basePoint = IPoint(GardenIntAttribute(params, "base_point_x", 0), GardenIntAttribute(params, "base_point_y", 0));
}

void GardenLeaves::Update(float dt)
{
    GardenObject::Update(dt);
    blinkTime += dt;
    if (shaking) {
        shakeTime += dt;
        // One second is where the curve in GetSway comes back to 0, so the shake ends without a
        // jump.
        if (shakeTime > 1.0f) {
            shaking = false;
            shakeTime = 0.0f;
        }
    }
    // Stopping and starting fade the sway over about 2 s instead of cutting it. The phase stands
    // still while the crown is stopped, so the motion goes on from the same pose.
    if (stopped) {
        if (swayWeight > 0.0f)
            swayWeight -= dt / 2.0f;
    } else {
        if (swayWeight < 1.0f)
            swayWeight += dt / 2.0f;
        phase += dt * timeScale;
    }
    if (highlightMode)
        UpdateHighlight(dt);
}

void GardenLeaves::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    // The growing takes 1 / buyTimeScale seconds: at 2 it lasts half a second.
    highlightProgress += dt * buyTimeScale;
    if (highlightProgress > 1.0f) {
        highlightProgress = 0.0f;
        highlightPause = 0.0f;
        highlightMode = 0;
        // Releases the stop that SetHighlight made, and the sway fades in again.
        stopped = false;
    }
}

void GardenLeaves::DrawAtPivot(float offsetX, float offsetY, float degrees, float scale) const
{
    if (!texture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    renderDevice.PushMatrix();
    // The origin is moved to the pivot before scaling and turning, and the picture is drawn back
    // by the same amount. The pivot therefore stays in place while the rest turns or grows around
    // it; with x 300 and basePoint.x 40 it lies at 340 plus the offset.
    renderDevice.Translate(Vector3(static_cast<float>(basePoint.x) + offsetX, static_cast<float>(basePoint.y) + offsetY, 0.0f));
    if (scale != 1.0f)
        renderDevice.ScaleUniform(scale);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), degrees);
    texture->Bind();
    texture->Draw(IPoint(-basePoint.x, -basePoint.y));
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
}

void GardenLeaves::Draw()
{
    if (highlightMode) {
        DrawHighlighted();
        effects.Draw();
        return;
    }
    const float p = phase, A = amplitude;
    // These fields hold the sway at full weight, without the shake; the drawing uses the result of
    // GetSway. The formulas are the same there, so a change to one belongs in both.
    swayAngle = A * (std::sin(2.2f * p + 4.0f) * std::sin(0.1f * A + p) + std::sin(1.2f * p + 0.034f * A));
    swayX = std::sin(3.0f * p) * scatterX;
    swayY = std::cos(2.4f * p) * scatterY;
    float offsetX = 0.0f, offsetY = 0.0f, degrees = 0.0f;
    GetSway(offsetX, offsetY, degrees);
    DrawAtPivot(offsetX, offsetY, degrees, 1.0f);
    effects.Draw();
}

void GardenLeaves::GetSway(float& offsetX, float& offsetY, float& degrees) const
{
    const float p = phase, A = amplitude;
    // Several sines of different speeds make the motion look irregular; the angle stays within
    // twice the amplitude either way.
    const float angle = A * (std::sin(2.2f * p + 4.0f) * std::sin(0.1f * A + p) + std::sin(1.2f * p + 0.034f * A));
    const float sx = std::sin(3.0f * p) * scatterX;
    const float sy = std::cos(2.4f * p) * scatterY;
    float addX = 0.0f, addY = 0.0f, addAngle = 0.0f;
    if (shaking) {
        const float s = 4.0f * shakeTime;
        // The shake rises quickly and dies away slowly: e climbs to 1 in the first quarter second
        // and then falls evenly to 0 at one second. At 0.125 s, s is 0.5 and e is 0.75; at 0.625
        // s, s is 2.5 and e is 0.5.
        const float e = s < 1.0f ? 1.0f - (1.0f - s) * (1.0f - s) : 1.0f - (s - 1.0f) / 3.0f;
        addX = e * shakeX;
        addY = e * shakeY;
        addAngle = e * shakeAngle;
    }
    // The weight applies to the sway only, so a stopped crown still shakes at a click.
    offsetX = swayWeight * sx + addX;
    offsetY = swayWeight * sy + addY;
    degrees = swayWeight * angle + addAngle;
}

void GardenLeaves::DrawHighlighted()
{
    const float p = phase, A = amplitude;
    swayAngle = A * std::sin(2.2f * p + 4.0f) * std::sin(p);
    swayX = std::sin(3.0f * p) * scatterX;
    swayY = std::cos(2.4f * p) * scatterY;
    // The crown grows from nothing to full size, fast at first: progress 0.5 already gives a scale
    // of about 0.71. The sway is taken at full weight here, without swayWeight or a shake.
    DrawAtPivot(swayX, swayY, swayAngle, std::sin(highlightProgress * kPi / 2.0f));
}

void GardenLeaves::DrawAura(float time)
{
    // Drawing the aura also stops the sway, because the aura's picture is drawn at a fixed place
    // and a moving crown would slide out from under it. The crown stays stopped until
    // "StartAnimationPurchase" comes or a highlight ends.
    stopped = true;
    if (!auraTexture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.SetBlendMode(2);
    // The glow begins at 0 and comes back to 0 about every 0.9 s.
    PushAlpha(Clamp01(0.5f - 0.5f * std::cos(7.0f * time)));
    auraTexture->Bind();
    auraTexture->DrawAtF(FPoint(x + static_cast<float>(posAura.x), y + static_cast<float>(posAura.y)));
    PopAlpha();
    renderDevice.SetBlendMode(0);
}

void GardenLeaves::DrawBlinking() { DrawBlink(blinkTime); }

bool GardenLeaves::MouseDown(const IPoint& point)
{
    if (!texture)
        return false;
    const float mx = static_cast<float>(point.x), my = static_cast<float>(point.y);
    const float w = static_cast<float>(texture->imageWidth), h = static_cast<float>(texture->imageHeight);
    // Only an opaque pixel counts as a hit, so a press through a gap in the leaves is not taken.
    // The bounds are tested first, which keeps the pixel asked for inside the picture.
    if (!(x < mx && mx < x + w && y < my && my < y + h) || !texture->IsOpaque(GardenTrunc(mx - x), GardenTrunc(my - y)))
        return false;
    const int id = gameSounds().PlaySample("ClickOnTree" + std::to_string(RandomInt(1, 4)), false);
    // The sound is panned by the crown's x, not the mouse's: 0 gives -0.7, 512 the middle and 1024
    // gives 0.7. An id of -1 means there is no sound to pan.
    if (id != -1)
        gameSounds().SetSamplePan(id, (x - 512.0f) / 512.0f * 0.7f);
    StartShake(point, 0.4f);
    appLog.Write("Garden: the crown " + name + " shakes at a click", "Gray");
    return true;
}

void GardenLeaves::StartShake(const IPoint& point, float s)
{
    // Without a usable texture the width counts as 1, which avoids dividing by zero.
    const float width = texture && texture->imageWidth > 0 ? static_cast<float>(texture->imageWidth) : 1.0f;
    const float c = (static_cast<float>(basePoint.x) + x - static_cast<float>(point.x)) / width;
    shaking = true;
    shakeX = 10.0f * c * s * s;
    shakeY = -3.0f * s * s;
    shakeAngle = std::min(std::max(20.0f * c * s * s, -5.0f), 5.0f);
    shakeTime = 0.0f;
}

void GardenLeaves::MouseMove(const IPoint& point)
{
    bool hasAura = false;
    const bool hit = AuraHit(point, hasAura);
    // A crown with an aura goes by the aura's hit test; one without falls back on underMouse.
    mouseOver = hasAura ? hit : underMouse;
}

IRect GardenLeaves::GetRect() const { return TextureRect(); }

void GardenLeaves::AcceptMessage(const Message& message)
{
    if (message.is("StopAnimationPurchase"))
        stopped = true;
    else if (message.is("StartAnimationPurchase"))
        stopped = false;
}

void GardenLeaves::SetHighlight(uint8_t mode, float pause)
{
    stopped = true;
    GardenObject::SetHighlight(mode, pause);
    // Set after the base call, so the crown waits 0.66 of its buyPause whatever `pause` was given:
    // 1.98 s for a buyPause of 3.
    highlightPause = buyPause * 0.66f;
}

void GardenLeaves::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    type = "Leaves";
    GardenObject::SaveToXml(element);
    element->SetAttribute("texID", texID.c_str());
    // TinyXML inserts a copy and returns a pointer to it, so the attributes must be set through
    // `params`. Their names have to match those the constructor reads.
    TiXmlElement* params = element->InsertEndChild(TiXmlElement("AdditionalParams"))->ToElement();
    params->SetAttribute("base_point_x", basePoint.x);
    params->SetAttribute("base_point_y", basePoint.y);
    SetFloat(params, "scatter_x", scatterX);
    SetFloat(params, "scatter_y", scatterY);
    SetFloat(params, "amplitude", amplitude);
    SetFloat(params, "time_scale", timeScale);
    WriteTexturedAura(element, 1.0f, false);
}

// ---- factory creators ------------------------------------------------------------------------------

GardenObject* CreateGardenGazone(const GardenXmlNode* element, const std::string& name)
{
    // The object is created with new, and whoever receives the pointer is responsible for deleting
    // it.
    return new GardenGazone(element, name);
}

GardenObject* CreateGardenLeaves(const GardenXmlNode* element, const std::string& name)
{
    return new GardenLeaves(element, name);
}
