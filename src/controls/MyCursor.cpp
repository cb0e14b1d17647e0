/*
 * Shows the mouse cursor as named animations read from an XML settings file, with the base class
 * supplying the plain look and the active or pressed state. Reading fills one map from id to
 * animation, and both drawing and updating pick from it by the selected kind and that state. The
 * three Show methods change the base look first and then set the frame range of the click
 * animation, which updating plays. A fade level shared by drawing and updating applies to
 * whichever look is chosen.
 */
#include "controls/MyCursor.h"

#include "core/XmlDepth.h"

#include "app/Application.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Xml.h"
#include "render/Animation.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <algorithm>

MyCursor* myCursor = nullptr;

namespace {

const char kSettingsFile[] = "CursorSettings.xml";
const int kMaxSettingsDepth = 64;

const char kPointer[] = "cursor_pointer";
const char kClick[] = "cursor_click";
const char kTake[] = "cursor_take";
const char kGear[] = "cursor_gear";
const char kFinger[] = "cursor_finger";

void LogCursor(const std::string& text)
{
    appLog.LogError("Cursor: " + text);
}

} // namespace

// ---- CursorInfo ----------------------------------------------------------------------------

CursorInfo::CursorInfo(TiXmlElement* element)
{
    animation.reset(Render::Animation::Create(element));
    animation->Upload(true);
    if (const TiXmlElement* offsetElement = element->FirstChildElement("offset")) {
        ReadIntAttribute(offsetElement, "x", offset.x);
        ReadIntAttribute(offsetElement, "y", offset.y);
    }
    if (const TiXmlElement* scaleElement = element->FirstChildElement("scale")) {
        if (const char* text = scaleElement->Attribute("scale")) {
            // A present attribute replaces the default 1 by 0 before the scan, so text from which
            // no number is stored leaves the scale at 0, not 1.
            scale = 0.0f;
            Core::ScanFloat(text, scale);
        }
    }
}

CursorInfo::~CursorInfo() = default;

// With a frame height of 32 and position + offset at y = 100, the origin moves to y = 132. At
// scale 1 the picture covers 100 to 132, at scale 0.5 it covers 116 to 132. The offset itself is
// not scaled, because the translation comes before the scaling.
void CursorInfo::Draw(const IPoint& position)
{
    // The picture's top-left corner stays in place when it is scaled; at
    // scale 1 its lower-left corner lies at position + offset.
    const float h = float(animation->GetFrameHeight());
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x + offset.x), float(position.y + offset.y) + h, 0.0f));
    renderDevice.ScaleUniform(scale);
    animation->DrawAt(IPoint(0, -animation->GetFrameHeight()));
    renderDevice.PopMatrix();
}

void CursorInfo::Update(float dt)
{
    animation->Update(dt);
}

// ---- MyCursor ------------------------------------------------------------------------------

MyCursor::MyCursor()
{
    myCursor = this;
}

MyCursor::~MyCursor()
{
    kinds.clear();
    // A cursor created later has already taken over the global, and it must not be cleared under
    // that one.
    if (myCursor == this)
        myCursor = nullptr;
}

void MyCursor::LoadCursors()
{
    Core::Cursor::LoadCursors();
    ReadSettings();
}

// Pointers obtained from GetKind die here. Clearing the reported names lets a kind that is still
// missing be logged again, and if the read fails the map stays empty.
void MyCursor::LoadSettings()
{
    kinds.clear();
    reportedMissing.clear();
    ReadSettings();
}

void MyCursor::ReadSettings()
{
    std::string text;
    {
        File file(kSettingsFile);
        if (file.data) {
            text.assign(reinterpret_cast<const char*>(file.data), static_cast<std::size_t>(file.size));
        } else if (file.handle) {
            char piece[16384];
            std::size_t got = 0;
            // Reading stops once the text holds 4,194,304 bytes, which is 256 full pieces; a
            // further piece is read but dropped.
            while ((got = std::fread(piece, 1, sizeof piece, file.handle)) > 0 && text.size() < (1u << 22))
                text.append(piece, got);
        } else {
            LogCursor(std::string(kSettingsFile) + " not found; the game's cursor kinds draw nothing");
            return;
        }
    }
    // Checked before parsing because TinyXML parses nested elements recursively, so deep nesting
    // would use up the stack. A depth of 64 still passes, 65 does not.
    if (XmlNestingDepth(text) > kMaxSettingsDepth) {
        LogCursor(std::string(kSettingsFile) + " is nested too deeply; not read");
        return;
    }
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (doc.Error() || !doc.RootElement()) {
        LogCursor(std::string(kSettingsFile) + " is not well-formed (" + doc.ErrorDesc() + ")");
        return;
    }
    for (TiXmlElement* element = doc.RootElement()->FirstChildElement("Cursor"); element;
         element = element->NextSiblingElement("Cursor")) {
        const char* id = element->Attribute("id");
        if (!id) {
            LogCursor(std::string("a Cursor element of ") + kSettingsFile + " has no id; skipped");
            continue;
        }
        // A repeated id replaces and frees the earlier entry, so the last element wins.
        kinds[id].reset(new CursorInfo(element));
    }
    if (CursorInfo* take = GetKind(kTake))
        take->animation->SetPlayback(Render::Animation::PlayPingPong | Render::Animation::PlayLoop);
}

CursorInfo* MyCursor::GetKind(const std::string& name) const
{
    auto it = kinds.find(name);
    return it == kinds.end() ? nullptr : it->second.get();
}

// Draw and Update ask for a kind again and again. The insert succeeds only the first time for a
// name, which keeps a missing kind to one log line until LoadSettings empties the set.
CursorInfo* MyCursor::Use(const char* name)
{
    CursorInfo* info = GetKind(name);
    if (!info && reportedMissing.insert(name).second)
        LogCursor(std::string("no kind ") + name + " in " + kSettingsFile + "; nothing is drawn for it");
    return info;
}

bool MyCursor::CustomCursorOn() const
{
    return Core::application && Core::application->useCustomCursor;
}

void MyCursor::SetCursorKind(int k)
{
    kind = k;
}

void MyCursor::SetFadeDirection(int direction)
{
    fadeDirection = direction;
}

// Holds the click animation on frame 0. With a special kind selected only the base look changes.
void MyCursor::ShowNormal()
{
    if (!IsActiveOrPressed())
        return;
    Core::Cursor::ShowNormal();
    if (kind != KindDefault)
        return;
    if (CursorInfo* click = Use(kClick)) {
        Render::Animation& a = *click->animation;
        a.SetFirstFrame(0);
        a.SetLastFrame(0);
        a.SetPlayback(0);
        a.Play(true);
    }
}

// Plays the click animation back from the frame it has reached: stopped at frame 5, the range
// becomes 0 to 5, run backwards. The frame is read before the range is changed.
void MyCursor::ShowActive()
{
    if (IsActive())
        return;
    Core::Cursor::ShowActive();
    if (kind != KindDefault)
        return;
    if (CursorInfo* click = Use(kClick)) {
        Render::Animation& a = *click->animation;
        const int current = a.GetCurrentFrame();
        a.SetFirstFrame(0);
        a.SetLastFrame(current);
        a.SetPlayback(Render::Animation::PlayBackwards);
        a.Play(true);
    }
}

// Runs on from the current frame to the last one: at frame 5 of 12 the range is 5 to 11. A press
// while already active or pressed does not restart it.
void MyCursor::ShowPressed()
{
    if (IsActiveOrPressed())
        return;
    Core::Cursor::ShowPressed();
    if (kind != KindDefault)
        return;
    if (CursorInfo* click = Use(kClick)) {
        Render::Animation& a = *click->animation;
        const int current = a.GetCurrentFrame();
        a.SetFirstFrame(current);
        a.SetLastFrame(a.GetFrameCount() - 1);
        a.SetPlayback(0);
        a.Play(true);
    }
}

void MyCursor::Draw(const IPoint& position)
{
    PushColor(Color(255, 255, 255, int(alpha * 255.0f)));
    const char* name = nullptr;
    switch (kind) {
    case KindTake:
        name = kTake;
        break;
    case KindGear:
        name = kGear;
        break;
    case KindFinger:
        name = kFinger;
        break;
    case KindDefault:
        if (IsActiveOrPressed())
            name = kClick;
        else if (CustomCursorOn())
            name = kPointer;
        else
            Core::Cursor::Draw(position);
        break;
    default:
        break;
    }
    if (name)
        if (CursorInfo* info = Use(name))
            info->Draw(position);
    PopColor();
}

// Picks the animation by the same rules as Draw; the two must stay in step, or a kind would be
// drawn without moving.
void MyCursor::Update(float dt)
{
    CursorInfo* info = nullptr;
    float step = dt;
    switch (kind) {
    case KindTake:
        info = Use(kTake);
        break;
    case KindGear:
        info = Use(kGear);
        break;
    case KindFinger:
        info = Use(kFinger);
        break;
    case KindDefault:
        if (IsActiveOrPressed()) {
            info = Use(kClick);
            // The click animation runs at double speed, so a dt of 0.02 advances it by 0.04.
            step = 2.0f * dt;
        } else if (CustomCursorOn()) {
            info = Use(kPointer);
        }
        break;
    default:
        break;
    }
    if (info)
        info->Update(step);
    // The fade uses the plain dt whatever the kind. From 0.9 a dt of 0.1 would give 1.1 and is
    // held at 1, which keeps the colour value in Draw within 0 to 255.
    if (fadeDirection == 0)
        alpha = std::min(1.0f, alpha + 2.0f * dt);
    else if (fadeDirection == 1)
        alpha = std::max(0.0f, alpha - 2.0f * dt);
}
