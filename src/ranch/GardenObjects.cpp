/*
 * Builds the ranch scene's objects from XML, animates their purchase, tests the mouse against them
 * and writes them back to XML. The base class owns a tree of children and hands updates, mouse
 * events, messages and highlights down it, while drawing is left to each object itself.
 * SetHighlight starts a purchase by setting a mode and a pause; Update of the textured classes
 * then calls UpdateHighlight until the mode is 0 again, and Draw uses that mode to choose between
 * the appearing and the plain picture. Children are created through gardenInstance, so the scene
 * must exist before objects with children are read.
 */
#include "ranch/GardenObjects.h"

#include "base/CrashReport.h"
#include "ranch/Garden.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "GardenObjects", line); }

// How deep the children being made are nested.
int childDepth = 0;

Render::Texture* LookUpTexture(const std::string& resource)
{
    return Core::resourceManager.GetTexture(resource, true);
}

// A NaN fails both comparisons and comes back unchanged.
float Clamp01(float value) { return value <= 0.0f ? 0.0f : value >= 1.0f ? 1.0f : value; }

void SetFloat(TiXmlElement* element, const char* name, float value)
{
    element->SetAttribute(name, GardenFloatText(value).c_str());
}

} // namespace

// ---- attribute helpers --------------------------------------------------------------------

std::string GardenAttribute(const GardenXmlNode* element, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = element ? element->first_attribute(name) : nullptr;
    // The length is passed explicitly, so the value need not end in a zero byte. A missing
    // attribute and an empty one both give an empty string; HasGardenAttribute tells them apart.
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

bool HasGardenAttribute(const GardenXmlNode* element, const char* name)
{
    return element && element->first_attribute(name);
}

// The fallback stands in only for a missing attribute. Text that cannot be scanned gives 0
// instead, so an unreadable buyTimeScale becomes 0 and not its fallback of 1.
float GardenFloatAttribute(const GardenXmlNode* element, const char* name, float fallback)
{
    if (!HasGardenAttribute(element, name))
        return fallback;
    float value = 0.0f;
    if (!Core::ScanFloat(GardenAttribute(element, name).c_str(), value))
        return 0.0f;
    if (!std::isfinite(value)) {
        Report(std::string("The attribute ") + name + " is not a finite number", __LINE__);
        return 0.0f;
    }
    return value;
}

// Follows the same rule as the float reader: the fallback for a missing attribute, 0 for text that
// cannot be scanned.
int GardenIntAttribute(const GardenXmlNode* element, const char* name, int fallback)
{
    if (!HasGardenAttribute(element, name))
        return fallback;
    int value = 0;
    if (!Core::ScanInt(GardenAttribute(element, name).c_str(), value))
        return 0;
    return value;
}

// %g keeps six significant digits and drops trailing zeros: 0.1f is written as 0.1, but 1234567
// becomes 1.23457e+06, so large values lose digits on saving.
std::string GardenFloatText(float value) { return Core::FormatDouble("%g", static_cast<double>(value)); }

// Converts towards zero, so 3.7 gives 3 and -0.5 gives 0. Converting a NaN or an out-of-range
// float to int is undefined in C++, hence the tests before the cast.
int GardenTrunc(float value)
{
    if (std::isnan(value))
        return 0;
    // 2147483520 is the largest float below 2 to the power of 31; from there on the result is the
    // greatest int.
    if (value >= 2147483520.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// ---- GardenObject -------------------------------------------------------------------------

GardenObject::GardenObject(const std::string& objectName) : name(objectName) {}

// Reads the common attributes, then creates the children recursively. Missing required attributes
// are reported, but the object is still built, with an empty type or zero coordinates.
GardenObject::GardenObject(const GardenXmlNode* element, const std::string& objectName) : name(objectName)
{
    for (const char* required : {"type", "x", "y", "yBound"})
        if (!HasGardenAttribute(element, required))
            Report("The object " + objectName + " has no attribute " + required, __LINE__);
    type = GardenAttribute(element, "type");
    x = GardenFloatAttribute(element, "x", 0.0f);
    y = GardenFloatAttribute(element, "y", 0.0f);
    yBound = GardenFloatAttribute(element, "yBound", 0.0f);
    if (HasGardenAttribute(element, "sample_click_enable")) {
        const std::string text = GardenAttribute(element, "sample_click_enable");
        // Any text other than "true" or "1" switches it off; without the attribute the member
        // keeps its initial value.
        sampleClickEnable = text == "true" || text == "1";
    }
    buyPause = GardenFloatAttribute(element, "buyPause", 0.0f);
    highlightPause = buyPause;
    buyTimeScale = GardenFloatAttribute(element, "buyTimeScale", 1.0f);

    const GardenXmlNode* list = element ? element->first_node("Children") : nullptr;
    if (!list)
        return;
    // childDepth is 0 for an object made from outside, 1 while its children are constructed, and
    // so on. At the limit the object itself is kept but gets no children, which bounds the
    // recursion on deeply nested data.
    if (childDepth >= kMaxGardenChildDepth) {
        Report("The children of " + objectName + " are nested too deep", __LINE__);
        return;
    }
    for (const GardenXmlNode* child = list->first_node(); child; child = child->next_sibling()) {
        // Comments and text between the elements are nodes too and are passed over. The element's
        // own tag name is not checked.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string childName = GardenAttribute(child, "name");
        const std::string childType = GardenAttribute(child, "type");
        bool complete = true;
        // Children are held to a stricter rule than the object itself: one missing attribute, or
        // an empty name or type, skips the child, and the loop goes on with the next.
        for (const char* required : {"name", "type", "x", "y", "yBound"})
            complete = complete && HasGardenAttribute(child, required);
        if (!complete || childName.empty() || childType.empty()) {
            Report("A child of " + objectName + " lacks a name, type or position; skipped", __LINE__);
            continue;
        }
        if (!gardenInstance) {
            appLog.Write("GardenObjects: no ranch scene to make the child " + childName + " of " + objectName,
                         "Gray");
            continue;
        }
        // CreateObject can run this constructor again for the child, so the counter is raised
        // around exactly that call.
        ++childDepth;
        GardenObject* made = gardenInstance->CreateObject(childType, child, childName);
        --childDepth;
        // From here on this object owns the child and deletes it in its destructor.
        if (made)
            children.push_back(made);
        else
            Report("The child " + childName + " (" + childType + ") of " + objectName + " was not made", __LINE__);
    }
}

// The vector of children is already constructed and empty here, so the assignment finds nothing to
// delete.
GardenObject::GardenObject(const GardenObject& other)
{
    *this = other;
}

// Copies the listed fields but not the children, and deletes those the target had. The textures
// are copied as pointers, so both objects refer to the same ones. A field that is not listed keeps
// the target's old value, so new fields have to be added here by hand.
GardenObject& GardenObject::operator=(const GardenObject& other)
{
    // Without this test a self-assignment would delete the object's own children.
    if (this == &other)
        return *this;
    if (!other.children.empty())
        Report("The object " + other.name + " is copied without its children", __LINE__);
    for (GardenObject* child : children)
        delete child;
    children.clear();
    type = other.type;
    active = other.active;
    scaleX = other.scaleX;
    scaleY = other.scaleY;
    basePointX = other.basePointX;
    basePointY = other.basePointY;
    name = other.name;
    x = other.x;
    y = other.y;
    yBound = other.yBound;
    highlightMode = other.highlightMode;
    highlightProgress = other.highlightProgress;
    buyTimeScale = other.buyTimeScale;
    highlightPause = other.highlightPause;
    buyPause = other.buyPause;
    underMouse = other.underMouse;
    activeObject = other.activeObject;
    mouseOver = other.mouseOver;
    highlightAlpha = other.highlightAlpha;
    posAura = other.posAura;
    auraTexture = other.auraTexture;
    texAuraID = other.texAuraID;
    sampleClickEnable = other.sampleClickEnable;
    texID = other.texID;
    texture = other.texture;
    alpha = other.alpha;
    return *this;
}

// Each child deletes its own children in turn, so the whole subtree goes. Pointers obtained from
// GetChildren or CollectChildren must not be used after this.
GardenObject::~GardenObject()
{
    for (GardenObject* child : children)
        delete child;
}

bool GardenObject::IsClickSampleEnabled() const { return sampleClickEnable; }

void GardenObject::SetActive(bool on)
{
    active = on;
    for (GardenObject* child : children)
        child->SetActive(on);
}

bool GardenObject::IsActive() const { return active; }

// Puts the direct children in front of what the list already holds, in their own order: a list of
// A with children B and C becomes B, C, A. Grandchildren are not added.
void GardenObject::CollectChildren(std::vector<GardenObject*>& list)
{
    list.insert(list.begin(), children.begin(), children.end());
}

// Compares pointers among the direct children only, not deeper in the tree.
bool GardenObject::HasChild(const GardenObject* object) const
{
    return std::find(children.begin(), children.end(), object) != children.end();
}

bool GardenObject::HasChildren() const { return !children.empty(); }
std::vector<GardenObject*> GardenObject::GetChildren() const { return children; }

void GardenObject::Draw() {}
void GardenObject::DrawHighlighted() {}
void GardenObject::DrawAura(float) {}
void GardenObject::DrawOverlay() {}
void GardenObject::DrawBlinking() {}

void GardenObject::Update(float dt)
{
    for (GardenObject* child : children)
        child->Update(dt);
}

// Ends the highlight at once. Types that take time to appear override this and clear the mode when
// they are done.
void GardenObject::UpdateHighlight(float) { highlightMode = 0; }
bool GardenObject::IsFinished() { return false; }

// The children's answers are dropped, so every child sees the click and the result is false even
// if one of them returned true.
bool GardenObject::MouseDown(const IPoint& point)
{
    for (GardenObject* child : children)
        child->MouseDown(point);
    return false;
}

void GardenObject::MouseMove(const IPoint& point)
{
    for (GardenObject* child : children)
        child->MouseMove(point);
}

void GardenObject::MouseUp(const IPoint& point)
{
    for (GardenObject* child : children)
        child->MouseUp(point);
}

void GardenObject::LinkObjects(GardenObjectMap&, Garden*) {}
bool GardenObject::IsUnderMouse() const { return underMouse; }
float GardenObject::GetYBound() const { return yBound; }
bool GardenObject::IsMouseOver() const { return mouseOver; }
bool GardenObject::HitTest(const IPoint&) { return false; }
IRect GardenObject::GetRect() const { return IRect(0, 0, 0, 0); }

void GardenObject::AcceptMessage(const Message& message)
{
    for (GardenObject* child : children)
        child->AcceptMessage(message);
}

Message GardenObject::QueryState(const Message&) { return Message(); }

// Starts the highlight on the whole subtree. Each object waits for its own buyPause; the pause
// argument is handed down but does not set the wait here. Progress restarts from 0, so a second
// call begins the appearance again.
void GardenObject::SetHighlight(uint8_t mode, float pause)
{
    for (GardenObject* child : children)
        child->SetHighlight(mode, pause);
    highlightPause = buyPause;
    highlightMode = mode;
    highlightProgress = 0.0f;
}

// Writes the attributes under the names the constructor reads, children included.
void GardenObject::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    element->SetAttribute("name", name.c_str());
    SetFloat(element, "x", x);
    SetFloat(element, "y", y);
    SetFloat(element, "yBound", yBound);
    SetFloat(element, "buyPause", buyPause);
    SetFloat(element, "buyTimeScale", buyTimeScale);
    element->SetAttribute("activeObject", activeObject ? "true" : "false");
    element->SetAttribute("type", type.c_str());
    // Written only when off; an element without it leaves the member at its initial value on
    // loading.
    if (!sampleClickEnable)
        element->SetAttribute("sample_click_enable", "false");
    if (children.empty())
        return;
    // InsertEndChild stores a copy of the temporary element and returns a pointer to that copy, so
    // the children must be added through the returned pointer.
    TiXmlElement* list = element->InsertEndChild(TiXmlElement("Children"))->ToElement();
    for (GardenObject* child : children) {
        TiXmlElement* childElement = list->InsertEndChild(TiXmlElement("Child"))->ToElement();
        child->SaveToXml(childElement);
    }
}

// ---- textured helpers ---------------------------------------------------------------------

void GardenObject::ReadTexturedAttributes(const GardenXmlNode* element, float& alphaAura)
{
    // Without a texID the object's name serves as the id, and that is also what gets saved later.
    // The "#" belongs to the lookup only and is not part of the stored id.
    texID = HasGardenAttribute(element, "texID") ? GardenAttribute(element, "texID") : name;
    texture = LookUpTexture("#" + texID);
    if (texture)
        texture->SetAddressMode(1);
    // Only the exact text "true" counts here, while sample_click_enable accepts "1" as well.
    activeObject = GardenAttribute(element, "activeObject") == "true";
    if (HasGardenAttribute(element, "texAuraID")) {
        texAuraID = GardenAttribute(element, "texAuraID");
        auraTexture = LookUpTexture("#" + texAuraID);
        if (const GardenXmlNode* pos = element->first_node("posAura"))
            posAura = IPoint(GardenIntAttribute(pos, "x", 0), GardenIntAttribute(pos, "y", 0));
    }
    alphaAura = GardenFloatAttribute(element, "alphaAura", 1.0f);
}

// Draws at the object's position by moving the world matrix. The test for null comes before
// PushMatrix, so each push has its pop.
void GardenObject::DrawPlain(Render::Texture* picture) const
{
    if (!picture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    picture->Bind();
    picture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

void GardenObject::DrawAuraPulse(float time, float alphaAura) const
{
    if (!texture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    // The body draws at (0, 0) because the matrix is already moved to the object; the aura layer
    // then uses posAura as an offset from the same origin.
    DrawAuraLayers(time, alphaAura, [this] {
        texture->Bind();
        texture->Draw(IPoint(0, 0));
    });
    renderDevice.PopMatrix();
}

// Pulses the picture and its aura in opposite phase. At time 0 the cosine is 1, so the body has
// alpha 0.1 and the aura 0; at about 0.449 it is -1, giving 0 and 0.8 times alphaAura. A full
// cycle takes about 0.898. The caller must set up the matrix first.
void GardenObject::DrawAuraLayers(float time, float alphaAura, const std::function<void()>& body) const
{
    renderDevice.SetBlendMode(2);
    const float c = std::cos(7.0f * time);
    PushAlpha(Clamp01(0.05f + 0.05f * c));
    body();
    PopAlpha();
    if (auraTexture) {
        PushAlpha(Clamp01(0.4f - 0.4f * c) * alphaAura);
        auraTexture->Bind();
        auraTexture->Draw(posAura);
        PopAlpha();
    }
    // The blend mode goes back to 0 and not to whatever was set before the call.
    renderDevice.SetBlendMode(0);
}

void GardenObject::DrawBlink(float blinkTime) const
{
    if (!texture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    DrawBlinkLayer(blinkTime, [this] {
        texture->Bind();
        texture->Draw(IPoint(0, 0));
    });
    renderDevice.PopMatrix();
}

// The alpha follows a sine between 0 and 1: blinkTime 0 gives 0.5, which is stored as 127, and
// about 0.314 gives 255. The clamp keeps rounding from pushing the value outside the range of a
// byte.
void GardenObject::DrawBlinkLayer(float blinkTime, const std::function<void()>& body)
{
    const float value = Clamp01(0.5f + 0.5f * std::sin(5.0f * blinkTime));
    PushColor(Color(255, 255, 255, static_cast<uint8_t>(value * 255.0f)));
    body();
    PopColor();
}

// Tests the point against the opaque texels of the aura and stores the result in underMouse.
// Without an aura, hasAura is false and underMouse stays as it was, so callers must look at
// hasAura before using the result.
bool GardenObject::AuraHit(const IPoint& point, bool& hasAura)
{
    hasAura = auraTexture != nullptr;
    if (!hasAura)
        return false;
    // GardenTrunc may return the greatest int, and adding the width to that would overflow an int;
    // long long avoids it.
    const long long left = GardenTrunc(static_cast<float>(posAura.x) + x);
    const long long bottom = GardenTrunc(static_cast<float>(posAura.y) + y);
    const long long w = auraTexture->imageWidth;
    const long long h = auraTexture->imageHeight;
    // The comparisons are strict on both sides: with left 100 and width 50, x from 101 to 149 is
    // inside. The texel is read only when this holds, so its coordinates lie within the image.
    const bool inside = left < point.x && point.x < left + w && bottom < point.y && point.y < bottom + h;
    const bool hit = inside && !auraTexture->IsTransparent(static_cast<int>(point.x - left),
                                                           static_cast<int>(point.y - bottom));
    underMouse = hit;
    return hit;
}

IRect GardenObject::TextureRect() const
{
    // Without a texture the size is zero, but the position is still the object's.
    return IRect(GardenTrunc(x), GardenTrunc(y), texture ? texture->imageWidth : 0, texture ? texture->imageHeight : 0);
}

// Writes nothing without an aura texture. When alphaAura is left out, loading gives it the
// fallback of 1.
void GardenObject::WriteTexturedAura(TiXmlElement* element, float alphaAura, bool withAlpha) const
{
    if (!auraTexture)
        return;
    if (withAlpha)
        SetFloat(element, "alphaAura", alphaAura);
    element->SetAttribute("texAuraID", texAuraID.c_str());
    TiXmlElement* pos = element->InsertEndChild(TiXmlElement("posAura"))->ToElement();
    pos->SetAttribute("x", posAura.x);
    pos->SetAttribute("y", posAura.y);
}

// ---- GardenStaticTexture ------------------------------------------------------------------

GardenStaticTexture::GardenStaticTexture(const GardenXmlNode* element, const std::string& objectName)
    : GardenObject(element, objectName)
{
    ReadTexturedAttributes(element, alphaAura);
}

GardenStaticTexture::GardenStaticTexture(const std::string& objectName) : GardenObject(objectName) {}

void GardenStaticTexture::Draw()
{
    if (highlightMode)
        DrawHighlighted();
    else
        DrawPlain(texture);
    // Drawn last, so the effects lie over the picture in both branches.
    effects.Draw();
}

void GardenStaticTexture::DrawHighlighted()
{
    // SetHighlight zeroes highlightAlpha and UpdateHighlight of this class does not raise it, so
    // the picture stays invisible through the pause and appears at once when the mode returns to
    // 0.
    PushAlpha(highlightAlpha);
    DrawPlain(texture);
    PopAlpha();
}

void GardenStaticTexture::DrawAura(float time) { DrawAuraPulse(time, alphaAura); }
void GardenStaticTexture::DrawBlinking() { DrawBlink(blinkTime); }

void GardenStaticTexture::Update(float dt)
{
    GardenObject::Update(dt);
    blinkTime += dt;
    if (highlightMode)
        UpdateHighlight(dt);
}

// Only counts the pause down. The step that brings it to 0 or below does not end the mode; the
// next one does: a pause of 0.05 with dt 0.1 becomes -0.05 and is cleared on the following update.
void GardenStaticTexture::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
    } else {
        highlightPause = 0.0f;
        highlightMode = 0;
    }
}

void GardenStaticTexture::MouseMove(const IPoint& point)
{
    // The children go first, because a passive object takes its mouseOver from their fresh state
    // below.
    GardenObject::MouseMove(point);
    bool hasAura = false;
    const bool hit = AuraHit(point, hasAura);
    // With no aura there is nothing to test, and mouseOver keeps its value.
    if (!hasAura)
        return;
    if (activeObject) {
        mouseOver = hit;
    } else {
        mouseOver = false;
        for (GardenObject* child : children)
            mouseOver = mouseOver || child->IsMouseOver();
    }
}

IRect GardenStaticTexture::GetRect() const { return TextureRect(); }

void GardenStaticTexture::AcceptMessage(const Message& message)
{
    if (message.is("SetTexture")) {
        // The message data is looked up as it stands, with no "#" added. texID is not changed, so
        // saving still writes the old id. The message then goes on to the children, which may
        // react to it too.
        texture = LookUpTexture(message.getData());
        if (texture)
            texture->SetAddressMode(1);
    }
    GardenObject::AcceptMessage(message);
}

void GardenStaticTexture::SetHighlight(uint8_t mode, float pause)
{
    GardenObject::SetHighlight(mode, pause);
    highlightAlpha = 0.0f;
}

void GardenStaticTexture::SaveToXml(TiXmlElement* element)
{
    // The base method also tests for null, but it returns here, and the lines after it use the
    // element.
    if (!element)
        return;
    GardenObject::SaveToXml(element);
    element->SetAttribute("texID", texID.c_str());
    WriteTexturedAura(element, alphaAura, true);
}

// ---- GardenStandartObject -----------------------------------------------------------------

GardenStandartObject::GardenStandartObject(const GardenXmlNode* element, const std::string& objectName)
    : GardenStaticTexture(element, objectName)
{
    effName = GardenAttribute(element, "effName");
    clickEffects.Load(element, "EffOnClick");
    // Click points are in scene coordinates: the spawner is placed at the
    // object.
    clickEffects.position.x = GardenTrunc(static_cast<float>(clickEffects.configured.x) + x);
    clickEffects.position.y = GardenTrunc(static_cast<float>(clickEffects.configured.y) + y);
    localTimeScale = GardenFloatAttribute(element, "local_time_scale", 1.0f);
}

void GardenStandartObject::Draw()
{
    GardenStaticTexture::Draw();
    clickEffectsContainer.Draw();
}

// Wipes the picture in as progress runs from 0 to 1. While the pause lasts nothing is drawn, so a
// bought object stays hidden until its turn.
void GardenStandartObject::DrawHighlighted()
{
    if (highlightPause > 0.0f || highlightProgress >= 1.0f || !texture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    // localTimeScale speeds up the wipe alone: at 2 it is complete at progress 0.5, and the capped
    // value of 1 holds until the highlight ends.
    DrawTextureWipe3(texture, 0.0f, 0.0f, std::min(highlightProgress * localTimeScale, 1.0f), 10.0f);
    renderDevice.PopMatrix();
}

void GardenStandartObject::Update(float dt)
{
    GardenStaticTexture::Update(dt);
    clickEffects.Tick(dt);
}

// Waits out the pause, then adds dt times buyTimeScale: a scale of 1 takes one unit of time and
// 0.5 takes two. The mode can end only with a positive scale.
void GardenStandartObject::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    highlightProgress += dt * buyTimeScale;
    if (highlightProgress > 1.0f) {
        highlightProgress = 0.0f;
        highlightMode = 0;
        highlightPause = 0.0f;
    }
}

// Spawns the click effects when an opaque texel is hit, yet returns false either way, so the
// caller cannot tell a hit from a miss.
bool GardenStandartObject::MouseDown(const IPoint& point)
{
    GardenObject::MouseDown(point);
    if (!texture)
        return false;
    const float mx = static_cast<float>(point.x);
    // Unlike the aura test, the left and lower edges count as inside, and the bounds are the
    // texture's size and not the image's. IsOpaque comes last, so it sees only coordinates within
    // them.
    const float my = static_cast<float>(point.y);
    if (x <= mx && mx < x + static_cast<float>(texture->textureWidth) && y <= my &&
        my < y + static_cast<float>(texture->textureHeight) &&
        texture->IsOpaque(GardenTrunc(mx - x), GardenTrunc(my - y)))
        clickEffects.Spawn(clickEffectsContainer, point);
    return false;
}

void GardenStandartObject::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    // Calls the base class directly, past GardenStaticTexture, whose version would also write
    // alphaAura and add a posAura node of its own.
    GardenObject::SaveToXml(element);
    if (!effName.empty())
        element->SetAttribute("effName", effName.c_str());
    SetFloat(element, "local_time_scale", localTimeScale);
    element->SetAttribute("texID", texID.c_str());
    WriteTexturedAura(element, alphaAura, false);
    clickEffects.Save(element);
}

// ---- SimpleAppearObject -------------------------------------------------------------------

SimpleAppearObject::SimpleAppearObject(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
}

// Fades the picture in, using progress itself as alpha: 0.25 of the way gives alpha 0.25.
// localTimeScale has no part in it. The timing comes from the inherited UpdateHighlight.
void SimpleAppearObject::DrawHighlighted()
{
    if (highlightPause > 0.0f || highlightProgress >= 1.0f)
        return;
    PushAlpha(Clamp01(highlightProgress));
    DrawPlain(texture);
    PopAlpha();
}

// Leaves out the parent's rule for passive objects: mouseOver is not taken from the children and
// stays unchanged unless the object is active and has an aura.
void SimpleAppearObject::MouseMove(const IPoint& point)
{
    GardenObject::MouseMove(point);
    bool hasAura = false;
    const bool hit = AuraHit(point, hasAura);
    if (hasAura && activeObject)
        mouseOver = hit;
}

// ---- GardenObjectWithEffect ---------------------------------------------------------------

GardenObjectWithEffect::GardenObjectWithEffect(const GardenXmlNode* element, const std::string& objectName)
    : GardenObject(element, objectName)
{
    ReadTexturedAttributes(element, alphaAura);
    if (!element)
        return;
    for (const GardenXmlNode* node = element->first_node("Effect"); node; node = node->next_sibling("Effect")) {
        const GardenXmlNode* pos = node->first_node("Pos");
        // An effect with any of these parts missing is reported and skipped; the remaining ones
        // are still read.
        if (!HasGardenAttribute(node, "name") || !HasGardenAttribute(node, "pause") ||
            !HasGardenAttribute(node, "back") || !pos) {
            Report("An effect of " + objectName + " lacks its name, pause, back or Pos; skipped", __LINE__);
            continue;
        }
        EffectEntry entry;
        entry.name = GardenAttribute(node, "name");
        entry.pause = GardenFloatAttribute(node, "pause", 0.0f);
        // Decides which container the effect is started in; any text but "true" means the front
        // one.
        entry.back = GardenAttribute(node, "back") == "true";
        entry.pos = IPoint(GardenIntAttribute(pos, "x", 0), GardenIntAttribute(pos, "y", 0));
        effectList.push_back(entry);
    }
}

void GardenObjectWithEffect::Draw()
{
    if (highlightMode)
        DrawHighlighted();
    else
        DrawPlain(texture);
    frontEffects.Draw();
}

void GardenObjectWithEffect::DrawHighlighted()
{
    PushAlpha(highlightAlpha);
    DrawPlain(texture);
    PopAlpha();
}

void GardenObjectWithEffect::DrawAura(float time) { DrawAuraPulse(time, alphaAura); }
void GardenObjectWithEffect::DrawBlinking() { DrawBlink(blinkTime); }

void GardenObjectWithEffect::Update(float dt)
{
    GardenObject::Update(dt);
    blinkTime += dt;
    // Effects advance only during the highlight, so one whose pause outlasts it does not start:
    // with buyPause 1 and buyTimeScale 1 the highlight lasts about 2, and an effect with pause 3
    // is not reached. The mode is tested once, so effects still get the step in which the
    // highlight ends.
    if (highlightMode) {
        UpdateHighlight(dt);
        UpdateEffects(dt);
    }
}

void GardenObjectWithEffect::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    highlightProgress += dt * buyTimeScale;
    if (highlightProgress > 1.0f) {
        highlightProgress = 0.0f;
        highlightMode = 0;
        highlightPause = 0.0f;
    }
}

// Each entry fires once per purchase, when timeLeft passes from zero or more to below zero; a
// negative value marks it as done. A pause of 0.5 with steps of 0.2 goes 0.3, 0.1, -0.1 and fires
// on the third step.
void GardenObjectWithEffect::UpdateEffects(float dt)
{
    for (EffectEntry& entry : effectList) {
        if (entry.timeLeft < 0.0f)
            continue;
        entry.timeLeft -= dt;
        if (entry.timeLeft >= 0.0f)
            continue;
        EffectsContainer& target = entry.back ? backEffects : frontEffects;
        // If no effect can be made, the entry still counts as fired and is not tried again.
        if (ParticleEffect* effect = target.AddEffect(entry.name)) {
            // The configured position is relative to the object, so the object's own is added.
            effect->SetPosition(FPoint(static_cast<float>(entry.pos.x) + x, static_cast<float>(entry.pos.y) + y));
            effect->Reset();
        }
    }
}

void GardenObjectWithEffect::MouseMove(const IPoint& point)
{
    GardenObject::MouseMove(point);
    bool hasAura = false;
    const bool hit = AuraHit(point, hasAura);
    if (hasAura && activeObject)
        mouseOver = hit;
}

IRect GardenObjectWithEffect::GetRect() const { return TextureRect(); }

void GardenObjectWithEffect::AcceptMessage(const Message& message)
{
    if (message.is("SetTexture")) {
        texture = LookUpTexture(message.getData());
        if (texture)
            texture->SetAddressMode(1);
    }
    GardenObject::AcceptMessage(message);
}

void GardenObjectWithEffect::SetHighlight(uint8_t mode, float pause)
{
    GardenObject::SetHighlight(mode, pause);
    // Rearms all effects, including those already fired, so every new highlight plays them again.
    for (EffectEntry& entry : effectList)
        entry.timeLeft = entry.pause;
}

void GardenObjectWithEffect::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenObject::SaveToXml(element);
    element->SetAttribute("texID", texID.c_str());
    // The nodes carry the same names and attributes that the constructor requires, so a saved
    // effect is accepted on loading.
    for (const EffectEntry& entry : effectList) {
        TiXmlElement* node = element->InsertEndChild(TiXmlElement("Effect"))->ToElement();
        node->SetAttribute("name", entry.name.c_str());
        SetFloat(node, "pause", entry.pause);
        node->SetAttribute("back", entry.back ? "true" : "false");
        TiXmlElement* pos = node->InsertEndChild(TiXmlElement("Pos"))->ToElement();
        pos->SetAttribute("x", entry.pos.x);
        pos->SetAttribute("y", entry.pos.y);
    }
    WriteTexturedAura(element, alphaAura, true);
}

// ---- factory creators ---------------------------------------------------------------------

GardenObject* CreateGardenStaticTexture(const GardenXmlNode* element, const std::string& name)
{
    // The object comes from new and the caller must take ownership of it; for a child, the
    // parent's list does so.
    return new GardenStaticTexture(element, name);
}

GardenObject* CreateGardenStandartObject(const GardenXmlNode* element, const std::string& name)
{
    return new GardenStandartObject(element, name);
}

GardenObject* CreateSimpleAppearObject(const GardenXmlNode* element, const std::string& name)
{
    return new SimpleAppearObject(element, name);
}
