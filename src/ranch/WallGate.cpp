/*
 * Runs a gate around a cycle of four states. Update looks at where the persons stand to leave
 * Closed or Open, and AdvanceSwing plays the animation to leave Opening or Closing, so each swing
 * finishes before the persons count again. A purchase takes another path: SetHighlight stands the
 * gate open, UpdateHighlight moves the progress on, and DrawHighlighted lowers the picture and
 * starts the closing. The animation may be missing; the states and sounds then work without a
 * picture.
 */
#include "ranch/WallGate.h"

#include "base/GameSounds.h"
#include "fauna/Dog.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"
#include "ranch/GardenWall.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <cmath>

namespace {

// The two ends of the swing: opening plays forwards from the first, closing backwards from the
// second.
const int kClosedFrame = 0;
const int kOpenFrame = 10;

} // namespace

WallGate::WallGate(const GardenXmlNode* element, const std::string& objectName) : GardenObject(element, objectName)
{
    // The textured attributes, but the gate's picture is an animation named
    // by texID itself: there is no texture to look up.
    texID = HasGardenAttribute(element, "texID") ? GardenAttribute(element, "texID") : objectName;
    activeObject = GardenAttribute(element, "activeObject") == "true";
    if (HasGardenAttribute(element, "texAuraID")) {
        texAuraID = GardenAttribute(element, "texAuraID");
        auraTexture = Core::resourceManager.GetTexture("#" + texAuraID, true);
        if (const GardenXmlNode* pos = element->first_node("posAura"))
            posAura = IPoint(GardenIntAttribute(pos, "x", 0), GardenIntAttribute(pos, "y", 0));
    }
    alphaAura = GardenFloatAttribute(element, "alphaAura", 1.0f);
    animation = Core::resourceManager.GetStreamingAnimation(texID);
    // The picture has to match gateState, which starts as Closed.
    if (animation)
        animation->SetFrame(kClosedFrame);
    else
        appLog.WriteError("WallGate", objectName + " has no animation " + texID + "; it is not drawn");
}

WallGate::~WallGate() = default;

// Two overlapping boxes with their edges left out: (850, 120) lies in the first, (950, 70) in the
// second, and (950, 130) in neither.
bool WallGate::AtGate(const FPoint& p)
{
    return (800.0f < p.x && p.x < 920.0f && 85.0f < p.y && p.y < 160.0f) ||
           (900.0f < p.x && p.x < 985.0f && 50.0f < p.y && p.y < 100.0f);
}

// The box around both AtGate boxes. A person at (950, 130) does not open the gate but keeps an
// open one from closing, so a small step at the edge does not make it swing back and forth.
bool WallGate::NearGate(const FPoint& p) { return 800.0f < p.x && p.x < 985.0f && 50.0f < p.y && p.y < 160.0f; }

// Persons that do not exist are skipped, so the list can be empty; a closed gate then stays closed
// and an open one closes.
std::vector<FPoint> WallGate::PersonPlaces()
{
    std::vector<FPoint> places;
    const GardenObject* persons[] = {littlePeopleInstance, tomInstance, dogInstance, lindaInstance};
    for (const GardenObject* person : persons)
        if (person)
            places.emplace_back(person->x, person->y);
    return places;
}

void WallGate::StartOpening()
{
    gateState = Opening;
    gameSounds().PlaySample("Gate1", false);
    // The state changes even without an animation; AdvanceSwing then ends the swing at its next
    // call.
    if (animation) {
        animation->SetPlayback(Render::StreamingAnimation::PlayLoop);
        animation->SetFrame(kClosedFrame);
    }
}

void WallGate::StartClosing()
{
    gateState = Closing;
    gameSounds().PlaySample("Gate2", false);
    if (animation) {
        // Looping makes HasCycled report the end of the swing, here reached by running backwards
        // from the open frame.
        animation->SetPlayback(Render::StreamingAnimation::PlayLoop | Render::StreamingAnimation::PlayBackwards);
        animation->SetFrame(kOpenFrame);
    }
}

void WallGate::AdvanceSwing(float dt)
{
    if (gateState != Opening && gateState != Closing)
        return;
    // Stays true when there is no animation, so that the gate cannot get stuck halfway.
    bool ended = true;
    if (animation) {
        animation->Update(dt);
        ended = !animation->IsPlaying() || animation->HasCycled();
    }
    if (!ended)
        return;
    // Read before gateState is overwritten, because the final frame depends on which way the gate
    // was swinging.
    const bool opened = gateState == Opening;
    gateState = opened ? Open : Closed;
    // A looping animation may have wrapped past its end by now; setting the frame pins the end
    // pose.
    if (animation)
        animation->SetFrame(opened ? kOpenFrame : kClosedFrame);
}

void WallGate::Update(float dt)
{
    GardenObject::Update(dt);
    blinkTime += dt;
    // During a purchase the persons are not looked at, so nobody near the gate can disturb its
    // closing.
    if (highlightMode) {
        UpdateHighlight(dt);
        return;
    }
    if (gateState == Closed) {
        for (const FPoint& place : PersonPlaces())
            if (AtGate(place)) {
                StartOpening();
                break;
            }
    } else if (gateState == Open) {
        // One person inside the NearGate box is enough to keep the gate open.
        bool allAway = true;
        for (const FPoint& place : PersonPlaces())
            allAway = allAway && !NearGate(place);
        if (allAway)
            StartClosing();
    } else {
        AdvanceSwing(dt);
    }
}

// Waits out the pause, then counts the progress from 0 to 1 and leaves the highlight. A swing
// still under way at that point is carried on by Update, since gateState stays Closing.
void WallGate::UpdateHighlight(float dt)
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
    AdvanceSwing(dt);
}

void WallGate::SetHighlight(uint8_t mode, float pause)
{
    ApplyGardenPauseRule(*this, mode, pause);
    // The gate falls into place standing open, whatever state it was in; DrawHighlighted relies on
    // Open to start the closing later.
    gateState = Open;
    if (animation)
        animation->SetFrame(kOpenFrame);
}

void WallGate::DrawFrameAt(float dx, float dy) const
{
    if (!animation)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x + dx, y + dy, 0.0f));
    // A failed Bind skips the picture, but the matrix is still popped.
    if (animation->Bind(0))
        animation->Draw();
    renderDevice.PopMatrix();
}

void WallGate::Draw()
{
    if (highlightMode)
        DrawHighlighted();
    else
        DrawFrameAt(0.0f, 0.0f);
    effects.Draw();
}

void WallGate::DrawHighlighted()
{
    // The progress stays at 0 during the pause, so the gate is not seen before its fall begins.
    if (highlightProgress <= 0.0f)
        return;
    // The first third of the progress is the fall, from an offset of 70 to 0. At progress 0.1, b
    // is 0.3 and the offset 49.
    const float b = 3.0f * highlightProgress;
    const float drop = b < 1.0f ? 70.0f * (1.0f - b) : 0.0f;
    // Drawing starts the closing here, once, because StartClosing leaves Open. If no draw comes in
    // this stretch, Update closes the gate after the highlight when nobody is near.
    if (b >= 1.0f && gateState == Open)
        StartClosing();
    PushAlpha(highlightAlpha);
    DrawFrameAt(0.0f, drop);
    PopAlpha();
}

void WallGate::DrawAura(float time)
{
    if (gateState != Closing || !animation)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    DrawAuraLayers(time, alphaAura, [this] {
        if (animation->Bind(0))
            animation->Draw();
    });
    renderDevice.PopMatrix();
}

void WallGate::DrawBlinking()
{
    if (animation)
        DrawBlinkLayer(blinkTime, [this] { DrawFrameAt(0.0f, 0.0f); });
}

void WallGate::MouseMove(const IPoint& point)
{
    GardenObject::MouseMove(point);
    bool hasAura = false;
    AuraHit(point, hasAura);
}

// A fixed box of 200 by 200, set off by 200 from the gate's position and independent of the
// current frame.
IRect WallGate::GetRect() const { return IRect(GardenTrunc(x + 200.0f), GardenTrunc(y + 200.0f), 200, 200); }

void WallGate::AcceptMessage(const Message& message)
{
    if (message.is("Open")) {
        gateState = Opening;
        gameSounds().PlaySample("Gate1", false);
    } else if (message.is("Close")) {
        gateState = Closing;
        gameSounds().PlaySample("Gate2", false);
    }
    // The base class gets every message, including the two handled above.
    GardenObject::AcceptMessage(message);
}

void WallGate::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenObject::SaveToXml(element);
    element->SetAttribute("type", "WallGate");
    // Written even when it was not in the source element, where the object's name stands in, so a
    // reload asks for the same animation.
    element->SetAttribute("texID", texID.c_str());
    WriteTexturedAura(element, alphaAura, true);
}

GardenObject* CreateWallGate(const GardenXmlNode* element, const std::string& name)
{
    return new WallGate(element, name);
}
