#include "ranch/RanchHouse.h"

#include "base/CrashReport.h"
#include "base/GameSounds.h"
#include "fauna/Dog.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Math.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "GardenObjects", line); }

float Clamp01(float value) { return value <= 0.0f ? 0.0f : value >= 1.0f ? 1.0f : value; }

void Push(float px, float py)
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(px, py, 0.0f));
}

void DrawPicture(Render::Texture* picture, float px, float py, float opacity)
{
    if (!picture)
        return;
    Push(px, py);
    PushAlpha(opacity);
    picture->Bind();
    picture->Draw(IPoint(0, 0));
    PopAlpha();
    renderDevice.PopMatrix();
}

const int kForwardLoop = Render::StreamingAnimation::PlayLoop;
const int kBackwardLoop = Render::StreamingAnimation::PlayLoop | Render::StreamingAnimation::PlayBackwards;

} // namespace

// ---- the decorations ----------------------------------------------------------------------

void HouseDecoration::Read(const GardenXmlNode* element, const std::string& owner)
{
    brokenTexture = Core::resourceManager.GetTexture("#BrokenWindow", true);
    const GardenXmlNode* light = element ? element->first_node("Light") : nullptr;
    if (!light)
        return;
    for (const char* required : {"texLight", "left"})
        if (!HasGardenAttribute(light, required))
            Report("The Light of " + owner + " has no attribute " + required, __LINE__);
    lightTextureName = GardenAttribute(light, "texLight");
    if (!lightTextureName.empty())
        lightTexture = Core::resourceManager.GetTexture(lightTextureName, true);
    lightPosition = IPoint(GardenIntAttribute(light, "x", 0), GardenIntAttribute(light, "y", 0));
    lightLeft = GardenAttribute(light, "left") == "true";
}

bool HouseDecoration::Accept(const Message& message)
{
    Message copy = message;
    if (message.is("AddBroken")) {
        brokenPoints.push_back(copy.getVariables().getPoint("pos"));
    } else if (message.is("DeleteBroken")) {
        brokenPoints.clear();
    } else if (message.is("LightOn")) {
        if (copy.getVariables().getBool("Left") == lightLeft)
            lightOn = true;
    } else if (message.is("LightOff")) {
        lightOn = false;
    } else {
        return false;
    }
    return true;
}

void HouseDecoration::Draw(float x, float y) const
{
    if (!brokenPoints.empty() && brokenTexture) {
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PushMatrix();
        brokenTexture->Bind();
        renderDevice.Translate(Vector3(static_cast<float>(-(brokenTexture->imageWidth / 2)),
                                       static_cast<float>(-(brokenTexture->imageHeight / 2)), 0.0f));
        for (const IPoint& point : brokenPoints)
            brokenTexture->Draw(point);
        renderDevice.PopMatrix();
    }
    if (lightOn && lightTexture) {
        lightTexture->Bind();
        lightTexture->Draw(IPoint(GardenTrunc(x) + lightPosition.x, GardenTrunc(y) + lightPosition.y));
    }
}

void HouseDecoration::Save(TiXmlElement* element) const
{
    if (!lightTexture)
        return;
    TiXmlElement* light = element->InsertEndChild(TiXmlElement("Light"))->ToElement();
    light->SetAttribute("texLight", lightTextureName.c_str());
    light->SetAttribute("left", lightLeft ? "true" : "false");
    light->SetAttribute("x", lightPosition.x);
    light->SetAttribute("y", lightPosition.y);
}

// ---- ZirizHouse ---------------------------------------------------------------------------

ZirizHouse::ZirizHouse(const GardenXmlNode* element, const std::string& objectName)
    : GardenStaticTexture(element, objectName)
{
    decoration.Read(element, objectName);
}

ZirizHouse::~ZirizHouse() = default;

void ZirizHouse::Draw()
{
    float a = 1.0f;
    if (highlightMode) {
        if (highlightPause > 0.0f)
            a = 0.0f;
        else if (highlightProgress < 1.0f)
            a = highlightProgress;
    }
    DrawPicture(texture, x, y, a);
    decoration.Draw(x, y);
}

void ZirizHouse::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    highlightProgress += dt * buyTimeScale;
    if (highlightProgress > 1.0f) {
        highlightMode = 0;
        highlightProgress = 0.0f;
        highlightPause = 0.0f;
    }
}

void ZirizHouse::AcceptMessage(const Message& message) { decoration.Accept(message); }

void ZirizHouse::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenObject::SaveToXml(element);
    element->SetAttribute("type", "ZirizHouse");
    element->SetAttribute("texID", texID.c_str());
    decoration.Save(element);
    WriteTexturedAura(element, alphaAura, true);
}

// ---- RanchHouseAppear ---------------------------------------------------------------------

RanchHouseAppear::RanchHouseAppear(const GardenXmlNode* element, const std::string& objectName)
    : RanchAppearObject(element, &effects, objectName)
{
    texID = HasGardenAttribute(element, "texID") ? GardenAttribute(element, "texID") : objectName;
    texture = Core::resourceManager.GetTexture(texID, true);
    buyPosition = FPoint(x, y);
    if (const GardenXmlNode* pos = element ? element->first_node("posBuy") : nullptr)
        buyPosition = FPoint(GardenFloatAttribute(pos, "x", 0.0f), GardenFloatAttribute(pos, "y", 0.0f));
    decoration.Read(element, objectName);
}

RanchHouseAppear::~RanchHouseAppear() = default;

void RanchHouseAppear::Draw()
{
    if (highlightMode) {
        Push(buyPosition.x, buyPosition.y);
        DrawHighlighted();
        renderDevice.PopMatrix();
    } else if (sinceBuilt < fadeTime) {
        const float w = 1.0f - sinceBuilt / fadeTime;
        Push(buyPosition.x, buyPosition.y);
        PushAlpha(std::min(2.0f * w, 1.0f));
        RanchAppearObject::DrawHighlighted();
        PopAlpha();
        renderDevice.PopMatrix();
        DrawPicture(texture, x, y, std::min(2.0f * sinceBuilt / fadeTime, 1.0f));
    } else {
        DrawPicture(texture, x, y, 1.0f);
    }
    Push(x, y);
    effects.Draw();
    renderDevice.PopMatrix();
    decoration.Draw(x, y);
}

void RanchHouseAppear::DrawHighlighted() { DrawBoughtHighlighted(); }

void RanchHouseAppear::Update(float dt)
{
    if (highlightMode)
        UpdateHighlight(dt);
    else
        sinceBuilt += dt;
}

void RanchHouseAppear::UpdateHighlight(float dt) { UpdateBuyClock(dt); }

void RanchHouseAppear::AcceptMessage(const Message& message)
{
    RanchAppearObject::AcceptMessage(message);
    decoration.Accept(message);
}

void RanchHouseAppear::SetHighlight(uint8_t mode, float pause)
{
    RanchAppearObject::SetHighlight(mode, pause);
    sinceBuilt = 0.0f;
}

void RanchHouseAppear::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    RanchAppearObject::SaveToXml(element);
    element->SetAttribute("texID", texID.c_str());
    element->SetAttribute("type", "RanchHouseAppear");
    TiXmlElement* pos = element->InsertEndChild(TiXmlElement("posBuy"))->ToElement();
    pos->SetAttribute("x", GardenFloatText(buyPosition.x).c_str());
    pos->SetAttribute("y", GardenFloatText(buyPosition.y).c_str());
    decoration.Save(element);
}

// ---- HouseDoor ----------------------------------------------------------------------------

HouseDoor::HouseDoor(const GardenXmlNode* element, const std::string& objectName)
    : GardenObject(element, objectName)
{
    texID = HasGardenAttribute(element, "texID") ? GardenAttribute(element, "texID") : objectName;
    activeObject = GardenAttribute(element, "activeObject") == "true";
    if (HasGardenAttribute(element, "texAuraID")) {
        texAuraID = GardenAttribute(element, "texAuraID");
        auraTexture = Core::resourceManager.GetTexture("#" + texAuraID, true);
    }
    if (const GardenXmlNode* pos = element ? element->first_node("posAura") : nullptr)
        posAura = IPoint(GardenIntAttribute(pos, "x", 0), GardenIntAttribute(pos, "y", 0));
    alphaAura = GardenFloatAttribute(element, "alphaAura", 1.0f);
    animation = Core::resourceManager.GetStreamingAnimation(texID);
    if (animation) {
        frameCount = animation->GetFrameCount();
        animation->SetPlayback(kForwardLoop);
        animation->SetFrame(0);
    } else {
        appLog.WriteError("HouseDoor", objectName + " has no animation " + texID + "; it is not drawn");
    }
}

HouseDoor::~HouseDoor() = default;

bool HouseDoor::SomeoneIn(float left, float right, float bottom, float top)
{
    const GardenObject* characters[] = {littlePeopleInstance, tomInstance, dogInstance, lindaInstance};
    for (const GardenObject* character : characters)
        if (character && left < character->x && character->x < right && bottom < character->y &&
            character->y < top)
            return true;
    return false;
}

void HouseDoor::Advance(float dt)
{
    if (doorState != Opening && doorState != Closing)
        return;
    bool ended = true;
    if (animation) {
        animation->Update(dt);
        ended = !animation->IsPlaying() || animation->HasCycled();
    }
    if (!ended)
        return;
    if (doorState == Opening) {
        doorState = Open;
        if (animation)
            animation->SetFrame(frameCount - 1);
    } else {
        doorState = Closed;
        if (animation)
            animation->SetFrame(0);
    }
}

void HouseDoor::StartClosing()
{
    doorState = Closing;
    if (animation) {
        animation->SetPlayback(kBackwardLoop);
        animation->SetFrame(frameCount - 1);
    }
}

void HouseDoor::Update(float dt)
{
    if (highlightMode) {
        UpdateHighlight(dt);
        return;
    }
    GardenObject::Update(dt);
    blinkTime += dt;
    switch (doorState) {
    case Closed:
        if (SomeoneIn(523.0f, 614.0f, 648.0f, 700.0f)) {
            doorState = Opening;
            if (animation) {
                animation->SetPlayback(kForwardLoop);
                animation->SetFrame(0);
            }
        }
        break;
    case Opening:
    case Closing:
        Advance(dt);
        break;
    case Open:
        if (!SomeoneIn(523.0f, 687.0f, 594.0f, 700.0f))
            StartClosing();
        break;
    default:
        break;
    }
}

void HouseDoor::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    highlightProgress += dt * buyTimeScale;
    if (highlightProgress > 1.0f) {
        highlightMode = 0;
        highlightProgress = 0.0f;
        highlightPause = 0.0f;
    }
    Advance(dt);
}

void HouseDoor::SetHighlight(uint8_t mode, float pause)
{
    if (pause == -1000.0f)
        highlightPause = buyPause;
    else
        highlightPause = buyPause = pause;
    highlightProgress = 0.0f;
    highlightMode = mode;
    doorState = Closed;
    if (animation)
        animation->SetFrame(0);
}

void HouseDoor::DrawFrame(float px, float py) const
{
    if (!animation)
        return;
    Push(px, py);
    animation->Draw();
    renderDevice.PopMatrix();
}

void HouseDoor::DrawHighlighted()
{
    if (highlightProgress <= 0.0f)
        return;
    const float b = 3.0f * highlightProgress;
    if (b >= 1.0f && doorState == Open) {
        StartClosing();
        gameSounds().PlaySample("Gate2", false);
    }
    PushAlpha(highlightAlpha);
    DrawFrame(x, b < 1.0f ? y + Math::Lerp(70.0f, 0.0f, b) : y);
    PopAlpha();
}

void HouseDoor::Draw()
{
    if (highlightMode)
        DrawHighlighted();
    else
        DrawFrame(x, y);
    effects.Draw();
}

void HouseDoor::DrawAura(float time)
{
    if (doorState != Closing)
        return;
    const float c = std::cos(7.0f * time);
    renderDevice.SetBlendMode(2);
    PushAlpha(Clamp01(0.05f + 0.05f * c));
    DrawFrame(x, y);
    PopAlpha();
    if (auraTexture) {
        Push(x, y);
        PushAlpha(Math::Lerp(0.0f, alphaAura, 0.4f - 0.4f * c));
        auraTexture->Bind();
        auraTexture->Draw(posAura);
        PopAlpha();
        renderDevice.PopMatrix();
    }
    renderDevice.SetBlendMode(0);
}

void HouseDoor::DrawBlinking()
{
    const float value = Clamp01(0.5f + 0.5f * std::sin(5.0f * blinkTime));
    PushColor(Color(255, 255, 255, static_cast<uint8_t>(std::trunc(255.0f * value))));
    DrawFrame(x, y);
    PopColor();
}

void HouseDoor::MouseMove(const IPoint& point)
{
    GardenObject::MouseMove(point);
    bool hasAura = false;
    AuraHit(point, hasAura);
}

IRect HouseDoor::GetRect() const { return IRect(GardenTrunc(x), GardenTrunc(y), 200, 200); }

void HouseDoor::AcceptMessage(const Message& message)
{
    if (message.is("Open")) {
        doorState = Opening;
        gameSounds().PlaySample("Gate1", false);
    } else if (message.is("Close")) {
        doorState = Closing;
        gameSounds().PlaySample("Gate2", false);
    }
    GardenObject::AcceptMessage(message);
}

void HouseDoor::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenObject::SaveToXml(element);
    element->SetAttribute("type", "HouseDoor");
    element->SetAttribute("texID", texID.c_str());
    WriteTexturedAura(element, alphaAura, true);
}

GardenObject* CreateZirizHouse(const GardenXmlNode* element, const std::string& name)
{
    return new ZirizHouse(element, name);
}

GardenObject* CreateRanchHouseAppear(const GardenXmlNode* element, const std::string& name)
{
    return new RanchHouseAppear(element, name);
}

GardenObject* CreateHouseDoor(const GardenXmlNode* element, const std::string& name)
{
    return new HouseDoor(element, name);
}
