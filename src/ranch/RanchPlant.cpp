/*
 * Draws ranch plants as textured quads whose lower edge stays fixed while the upper edge is
 * shifted by an idle sway and, except for the carrot, by a lean the mouse sets off. Constructors
 * load the sway settings from AdditionalParams and SaveToXml writes them back under the same
 * names. Mouse moves add to windSpeed through Push, Update turns that speed into the lean through
 * PlantWindStep, and Draw applies the result. RanchPlant also picks hidden, sprout or grown from
 * the level count, and a running purchase scales the picture up from zero.
 */
#include "ranch/RanchPlant.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"

#include "core/IResourceManager.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "GardenObjects", line); }

// The result lies from 0 up to but not including 1 as long as RandomDraw stays within 0 to 32767.
float Rand() { return static_cast<float>(RandomDraw()) / 32768.0f; }

// The plant's extra parameters; a missing child or required attribute is
// reported and reads 0.
struct PlantParams
{
    float amp = 0.0f;
    float timeScale = 0.0f;
    IPoint anchor;
    int startLevel = 0;
    IPoint sproutAnchor;
};

// Without the child node the defaults come back at once. The anchor's x and y are optional and
// read 0 without a report, while staged adds the three attributes that only plants with growth
// stages use.
PlantParams ReadParams(const GardenXmlNode* element, const std::string& name, bool staged)
{
    PlantParams params;
    const GardenXmlNode* node = element ? element->first_node("AdditionalParams") : nullptr;
    if (!node) {
        Report("The plant " + name + " has no AdditionalParams", __LINE__);
        return params;
    }
    std::vector<const char*> required = {"amp", "timeScale"};
    if (staged)
        required.insert(required.end(), {"startLevel", "xRostok", "yRostok"});
    for (const char* attribute : required)
        if (!HasGardenAttribute(node, attribute))
            Report("The AdditionalParams of the plant " + name + " lack " + attribute, __LINE__);
    params.amp = GardenFloatAttribute(node, "amp", 0.0f);
    params.timeScale = GardenFloatAttribute(node, "timeScale", 0.0f);
    params.anchor = IPoint(GardenIntAttribute(node, "x", 0), GardenIntAttribute(node, "y", 0));
    if (staged) {
        params.startLevel = GardenIntAttribute(node, "startLevel", 0);
        params.sproutAnchor = IPoint(GardenIntAttribute(node, "xRostok", 0), GardenIntAttribute(node, "yRostok", 0));
    }
    return params;
}

void SetFloat(TiXmlElement* element, const char* name, float value)
{
    element->SetAttribute(name, GardenFloatText(value).c_str());
}

// The push a mouse gives when it brushes through the plant's foot.
void Push(const IPoint& point, IPoint& lastMouse, float footX, float footY, float height, float strength,
          float& windSpeed)
{
    // Both distances are squared, so 400 means within 20 units of the foot and 100 caps the
    // counted mouse step at 10. With strength 700, a step of 10 right at the foot adds 700 / 400 *
    // 100 / 80 = 2.1875. Callers pass a strength above 400, which keeps e from going negative. The
    // limit of 5 is tested before the addition, so one push can still carry the speed past it.
    const double d = std::pow(static_cast<double>(footX) - point.x, 2.0);
    if (d < 400.0 && point.y > footY && point.y < footY + height && std::fabs(windSpeed) < 5.0f) {
        const double moved = std::pow(static_cast<double>(lastMouse.x) - point.x, 2.0);
        const float e = static_cast<float>((strength - d) / 400.0 * std::min(moved, 100.0) / 80.0);
        windSpeed += point.x < lastMouse.x ? -e : e;
    }
    // Stored even when no push happened, so the next step is measured from the latest mouse
    // position and not from the last brush.
    lastMouse = point;
}

// The texture as a quad with its foot at the origin and its top moved by
// (dx, dy); v runs from v0 to v1 of the texture's height and the quad from
// y0 to y1.
void DrawSway(Render::Texture* texture, float dx, float dy, float y0, float y1, float v0, float v1)
{
    const TextureArea area = TextureAreaOf(texture);
    const float w = static_cast<float>(texture->imageWidth);
    const float u1 = std::clamp(area.uv.xStart, 0.0f, 1.0f), u2 = std::clamp(area.uv.xEnd, 0.0f, 1.0f);
    const float vs = std::clamp(area.uv.yStart, 0.0f, 1.0f), ve = std::clamp(area.uv.yEnd, 0.0f, 1.0f);
    texture->Bind();
    // v0 and v1 are fractions of the picture, so they are mapped into the texture's own range from
    // vs to ve. Only the two upper corners get dx and dy, which shears the quad.
    DrawQuadUV(Vector3(0.0f, y0, 0.0f), Vector3(w, y0, 0.0f), Vector3(dx, y1 + dy, 0.0f),
               Vector3(w + dx, y1 + dy, 0.0f), u1, u2, vs + (ve - vs) * v0, vs + (ve - vs) * v1);
}

// The product of two sines at different rates gives an uneven sway. It stays within a quarter of
// amp here and a twentieth in SwayY, so amp 20 moves the top by at most 5 sideways and 1 in
// height.
float SwayX(float t, float amp) { return 0.25f * std::sin(t) * std::sin(1.7f * t + 1.4f) * amp; }
float SwayY(float t, float amp) { return 0.05f * std::sin(t + 2.1f) * std::sin(1.4f * t + 1.1f) * amp; }

// Leaves a pushed world matrix behind, so the caller must end with PopMatrix. The last Translate
// acts on the picture first and puts the anchor at the origin; scaling and mirroring therefore
// keep the anchor fixed at (x, y).
void BeginPlant(float x, float y, float s, bool mirrored, const IPoint& anchor)
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    renderDevice.Scale(s, s, 1.0f);
    if (mirrored)
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    renderDevice.Translate(Vector3(static_cast<float>(-anchor.x), static_cast<float>(-anchor.y), 0.0f));
}

void WriteParams(TiXmlElement* element, const PlantParams& params, bool staged)
{
    // InsertEndChild stores a copy and returns it, so the attributes must be set on the returned
    // node and not on the temporary.
    TiXmlElement* node = element->InsertEndChild(TiXmlElement("AdditionalParams"))->ToElement();
    if (staged)
        node->SetAttribute("startLevel", params.startLevel);
    SetFloat(node, "amp", params.amp);
    SetFloat(node, "timeScale", params.timeScale);
    if (staged) {
        node->SetAttribute("xRostok", params.sproutAnchor.x);
        node->SetAttribute("yRostok", params.sproutAnchor.y);
    }
    node->SetAttribute("x", params.anchor.x);
    node->SetAttribute("y", params.anchor.y);
}

} // namespace

// The time step is capped at 0.3 so that a long frame cannot throw the spring far out. From wind 0
// and speed 2, a step of 0.02 gives wind 0.4, friction lowers the speed to 1.93, and the pull of
// 0.02 * 1.3 * 0.4 leaves 1.9196.
void PlantWindStep(float dt, float& wind, float& windSpeed)
{
    const float a = std::min(dt, 0.3f);
    wind += a * windSpeed * 10.0f;
    if (windSpeed > a)
        windSpeed -= 3.5f * a;
    else if (windSpeed < -a)
        windSpeed += 3.5f * a;
    windSpeed -= a * 1.3f * wind;
    // Friction skips speeds within a, so this snap is what brings a nearly still plant to a full
    // rest.
    if (std::fabs(wind) < a && std::fabs(windSpeed) < a) {
        wind = 0.0f;
        windSpeed = 0.0f;
    }
}

// ---- RanchPlant ---------------------------------------------------------------------------

RanchPlant::RanchPlant(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
    const PlantParams params = ReadParams(element, objectName, true);
    amp = params.amp;
    timeScale = params.timeScale;
    anchor = params.anchor;
    startLevel = params.startLevel;
    sproutAnchor = params.sproutAnchor;
    // Size, sway start and mirroring are drawn anew for each object and are not saved, so a
    // reloaded plant may look slightly different. The random start keeps plants from swaying in
    // step.
    scale = 0.95f + 0.1f * Rand();
    swayTime = 20.0f * Rand();
    mirrored = static_cast<int>(2.0f * Rand()) == 0;
    sproutTexture = Core::resourceManager.GetTexture("#Sprout" + texID, true);
    highlightPause = buyPause = 2.0f;
    // Must follow the copy of startLevel, which it reads.
    ComputeStage();
}

// Below 3 the plant is hidden, 3 to 6 is a sprout, 7 and above is grown. With startLevel 2, no
// levels played gives 4, a sprout, and three levels give 7, grown. Fifteen itself is kept, but 16
// wraps to 1, so the plant vanishes and the cycle starts again. A large startLevel makes n
// negative, which also hides it.
void RanchPlant::ComputeStage()
{
    // Wide enough for any start level.
    long long n = static_cast<long long>(gameInfo.GetLevelsSincePlantBuy()) + 6 - startLevel;
    if (n > 15)
        n %= 15;
    stage = n < 3 ? 0 : n < 7 ? 1 : 2;
}

float RanchPlant::CurrentScale() const
{
    return highlightMode ? Math::Lerp(0.0f, scale, ease(highlightProgress, 0.2f, 0.2f)) : scale;
}

// Stage 0 also yields the grown texture, so callers that draw must test for it themselves.
Render::Texture* RanchPlant::StageTexture() const { return stage == 1 ? sproutTexture : texture; }

void RanchPlant::Draw()
{
    // All early returns come before BeginPlant, so no matrix is left pushed.
    if (stage == 0 || (highlightMode && highlightPause > 0.0f))
        return;
    Render::Texture* picture = StageTexture();
    if (!picture)
        return;
    const bool sprout = stage == 1;
    const float k = sprout ? 0.7f : 1.0f;
    BeginPlant(x, y, CurrentScale(), mirrored, sprout ? sproutAnchor : anchor);
    const float t = swayTime;
    // BeginPlant flips x for a mirrored plant, so the lean changes sign here to keep following the
    // mouse on screen. The sprout factor k damps the idle sway but not the lean.
    const float w = mirrored ? -0.03f : 0.03f;
    const float dx = SwayX(t, amp) * k + w * amp * wind;
    const float dy = SwayY(t, amp) * k;
    DrawSway(picture, dx, dy, 0.0f, static_cast<float>(picture->imageHeight), 0.0f, 1.0f);
    renderDevice.PopMatrix();
}

void RanchPlant::Update(float dt)
{
    if (highlightMode)
        UpdateHighlight(dt);
    blinkTime += dt;
    swayTime += dt * timeScale;
    PlantWindStep(dt, wind, windSpeed);
}

void RanchPlant::MouseMove(const IPoint& point)
{
    GardenStaticTexture::MouseMove(point);
    Render::Texture* picture = StageTexture();
    const float h = picture ? static_cast<float>(picture->imageHeight) : 0.0f;
    Push(point, lastMouse, x + static_cast<float>(anchor.x), y + static_cast<float>(anchor.y), h, 700.0f, windSpeed);
}

void RanchPlant::AcceptMessage(const Message& message)
{
    if (message.is("SetState"))
        ComputeStage();
    else if (message.is("SetRostok"))
        stage = 1;
}

// The pause argument is ignored in favour of buyPause. A grown plant is set back to a sprout for
// the purchase and stays one until ComputeStage runs again, for example on SetState; a hidden one
// stays hidden. The size is redrawn between 0.7 and 1.
void RanchPlant::SetHighlight(uint8_t mode, float)
{
    highlightMode = mode;
    highlightPause = buyPause;
    highlightProgress = 0.0f;
    ComputeStage();
    if (stage == 2)
        stage = 1;
    scale = 0.7f + 0.3f * Rand();
}

void RanchPlant::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenStandartObject::SaveToXml(element);
    PlantParams params;
    params.amp = amp;
    params.timeScale = timeScale;
    params.anchor = anchor;
    params.startLevel = startLevel;
    params.sproutAnchor = sproutAnchor;
    WriteParams(element, params, true);
}

// ---- RanchCarrot --------------------------------------------------------------------------

RanchCarrot::RanchCarrot(const GardenXmlNode* element, const std::string& objectName)
    : RanchPlant(element, objectName)
{
}

// Only the idle sway is applied here; the lean from the mouse is not added.
void RanchCarrot::Draw()
{
    if (stage == 0 || (highlightMode && highlightPause > 0.0f))
        return;
    Render::Texture* picture = StageTexture();
    if (!picture)
        return;
    BeginPlant(x, y, CurrentScale(), mirrored, anchor);
    const float dx = SwayX(swayTime, amp);
    const float dy = SwayY(swayTime, amp);
    const float h = static_cast<float>(picture->imageHeight);
    if (stage == 1 || h <= stillHeight) {
        DrawSway(picture, dx, dy, 0.0f, h, 0.0f, 1.0f);
    } else {
        // For a height of 50 and a still strip of 10, cut is 0.2: the lower quad covers 0 to 10
        // unmoved and the upper one 10 to 50. The upper quad's lower edge does not move either, so
        // the two meet without a gap. Pictures no taller than the strip take the branch above,
        // since nothing would be left to sway.
        const float cut = stillHeight / h;
        DrawSway(picture, 0.0f, 0.0f, 0.0f, stillHeight, 0.0f, cut);
        DrawSway(picture, dx, dy, stillHeight, h, cut, 1.0f);
    }
    renderDevice.PopMatrix();
}

// ---- RanchPlantOld ------------------------------------------------------------------------

RanchPlantOld::RanchPlantOld(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
    const PlantParams params = ReadParams(element, objectName, false);
    amp = params.amp;
    timeScale = params.timeScale;
    anchor = params.anchor;
    scale = 0.95f + 0.1f * Rand();
    swayTime = 20.0f * Rand();
}

void RanchPlantOld::Draw()
{
    if (!texture)
        return;
    float s = scale;
    if (highlightMode)
        s = std::clamp(Math::Lerp(0.0f, scale, ease(highlightProgress, 0.2f, 0.2f)), 0.0f, scale);
    BeginPlant(x, y, s, false, anchor);
    const float dx = SwayX(swayTime, amp) + 0.03f * amp * wind;
    const float dy = SwayY(swayTime, amp);
    DrawSway(texture, dx, dy, 0.0f, static_cast<float>(texture->imageHeight), 0.0f, 1.0f);
    renderDevice.PopMatrix();
}

void RanchPlantOld::Update(float dt)
{
    // The buy clock of the standard objects, so that a bought old plant
    // grows in and ends visible.
    if (highlightMode)
        GardenStandartObject::UpdateHighlight(dt);
    swayTime += dt * timeScale;
    PlantWindStep(dt, wind, windSpeed);
}

void RanchPlantOld::MouseMove(const IPoint& point)
{
    GardenStaticTexture::MouseMove(point);
    // Without a texture the height is 0, so Push can match no point and only records the mouse.
    const float h = texture ? static_cast<float>(texture->imageHeight) : 0.0f;
    Push(point, lastMouse, x + static_cast<float>(anchor.x), y + static_cast<float>(anchor.y), h, 600.0f, windSpeed);
}

// Without stages there is nothing to recompute, so messages are dropped.
void RanchPlantOld::AcceptMessage(const Message&) {}

void RanchPlantOld::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenStandartObject::SaveToXml(element);
    PlantParams params;
    params.amp = amp;
    params.timeScale = timeScale;
    params.anchor = anchor;
    // Passing false leaves out the stage attributes, matching what the constructor reads.
    WriteParams(element, params, false);
}

GardenObject* CreateRanchPlant(const GardenXmlNode* element, const std::string& name)
{
    return new RanchPlant(element, name);
}

GardenObject* CreateRanchCarrot(const GardenXmlNode* element, const std::string& name)
{
    return new RanchCarrot(element, name);
}

GardenObject* CreateRanchPlantOld(const GardenXmlNode* element, const std::string& name)
{
    return new RanchPlantOld(element, name);
}
