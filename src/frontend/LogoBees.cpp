/*
 * Draws and moves the bees that accompany the main menu logo, built from a body, eyes and a path
 * read from XML. SetState messages start and end the flight: the appear state sets the timer to 0,
 * UpdateAppear advances it, and at the end the bee sends itself the normal state. The drawing code
 * reads the same timer to find the place on the path. LogoBee2 puts an eye zoom before the flight
 * and uses that one timer for both phases, so the phase decides what it measures.
 */
#include "frontend/LogoBees.h"

#include "core/IResourceManager.h"
#include "core/Message.h"
#include "frontend/MainMenuLogo.h"
#include "render/Animation.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>

namespace {

// Where the body's frames are drawn about the bee's origin.
const IPoint kBeeBodyCorner(-24, -19);

// Turning round is a cross-fade between the picture and its mirror image, not a rotation. At a
// facing of 0.25 the plain picture gets an alpha of 0.75 and the mirrored one 0.25. The mirroring
// is about the bee's origin, so both share the same centre line.
void BeeDrawBodyBlock(Render::Animation* animation, float facing)
{
    if (!animation)
        return;
    PushAlpha(1.0f - facing);
    animation->DrawAt(kBeeBodyCorner);
    PopAlpha();
    PushAlpha(facing);
    renderDevice.PushMatrix();
    renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    animation->DrawAt(kBeeBodyCorner);
    renderDevice.PopMatrix();
    PopAlpha();
}

std::shared_ptr<Render::Animation> BeeLoopingAnimation(const char* id)
{
    // A null result is handed on as it is; the body's update and draw check for it, so a bee
    // without the animation still runs.
    std::shared_ptr<Render::Animation> animation = Core::resourceManager.GetAnimation(id);
    if (animation) {
        animation->SetPlayback(Render::Animation::PlayLoop);
        animation->Play(true);
    }
    return animation;
}

Render::Texture* BeePicture(const char* id) { return Core::resourceManager.GetTexture(id, true); }

// Path parameter of a clock running to `length`: the end when the length
// is not above 0.
float BeeProgress(float clock, float length) { return length > 0.0f ? clock / length : 1.0f; }

} // namespace

// ---- MyBeeBody ------------------------------------------------------------------------------

MyBeeBody::MyBeeBody() { LoadTextures(); }

void MyBeeBody::LoadTextures()
{
    bee = BeeLoopingAnimation("MyBee");
    beeLegs = BeeLoopingAnimation("BeeLegs");
}

void MyBeeBody::Update(float dt, float oldX, float newX)
{
    // Both animations advance even while one is faded out, so neither has stood still when the
    // blend brings it back.
    BeeBody::Update(dt, oldX, newX);
    if (bee)
        bee->Update(dt);
    if (beeLegs)
        beeLegs->Update(dt);
}

void MyBeeBody::Draw()
{
    // At 1 the picture with legs stands alone and at 0 the plain one does; between them the two
    // alphas add up to 1.
    const float shown = legsBlend;
    const float facing = facingBlend;
    PushAlpha(shown);
    BeeDrawBodyBlock(beeLegs.get(), facing);
    PopAlpha();
    PushAlpha(1.0f - shown);
    BeeDrawBodyBlock(bee.get(), facing);
    PopAlpha();
}

// ---- MyBeeEyes ------------------------------------------------------------------------------

MyBeeEyes::MyBeeEyes() : BeeEye(false) { LoadTextures(); }

void MyBeeEyes::LoadTextures()
{
    whites = BeePicture("#MyBeeEyes");
    pupil = BeePicture("#MyBeePupil");
    lidLeftTop = BeePicture("#MyBeeVekoLeftTop");
    lidLeftBottom = BeePicture("#MyBeeVekoLeftBottom");
    lidRightTop = BeePicture("#MyBeeVekoRightTop");
    lidRightBottom = BeePicture("#MyBeeVekoRightBottom");
}

// The factor brings the lids to fully shown slightly early, from a closure of about 0.953; a
// closure of 0.5 gives 0.525. Values outside 0 to 1 are clamped for the wipes.
float MyBeeEyes::LidReveal() const { return std::min(1.0f, std::max(0.0f, closure * 1.05f)); }

void MyBeeEyes::DrawEye()
{
    if (lidStyle == 0 && whites)
        whites->Draw(IPoint(-whites->imageWidth / 2, -whites->imageHeight / 2));
    if (!pupil)
        return;
    // The two pupils share one offset and stay 10.5 apart. With pupilOffset.x at 2, o.x is -0.75
    // and they are drawn at x -6 and 4.5.
    const FPoint o(2.25f * pupilOffset.x - 5.25f, 2.25f * pupilOffset.y - 5.25f);
    pupil->DrawAtF(FPoint(-5.25f + o.x, o.y));
    pupil->DrawAtF(FPoint(5.25f + o.x, o.y));
}

void MyBeeEyes::DrawLids()
{
    if (!lidsShown)
        return;
    const float reveal = LidReveal();
    // The four lid pieces take the same reveal, so they move together; the lower pair uses one
    // wipe and the upper pair the other.
    DrawTextureWipe3(lidLeftBottom, -18.0f, -15.0f, reveal, 0.0f);
    DrawTextureWipe3(lidRightBottom, -7.0f, -16.0f, reveal, 0.0f);
    DrawTextureWipe4(lidLeftTop, -18.0f, -9.0f, reveal, 0.0f);
    DrawTextureWipe4(lidRightTop, -7.0f, -10.0f, reveal, 0.0f);
}

void MyBeeEyes::Draw(float facing)
{
    // Kept in a local so that the push here and the pop at the end rest on the same answer.
    const bool tinted = lidStyle == 0;
    if (tinted)
        PushColor(Color(150, 150, 100, 255));

    PushAlpha(1.0f - facing);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(-6.0f, -7.5f, 0.0f));
    DrawEye();
    renderDevice.PopMatrix();
    DrawLids();
    PopAlpha();

    PushAlpha(facing);
    renderDevice.PushMatrix();
    // For the mirrored side the eyes are only shifted, while the lids are flipped. Flipping the
    // pupils too would turn the gaze the wrong way.
    renderDevice.Translate(Vector3(6.0f, 7.5f, 0.0f));
    DrawEye();
    renderDevice.PopMatrix();
    renderDevice.PushMatrix();
    renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    DrawLids();
    renderDevice.PopMatrix();
    PopAlpha();

    if (tinted)
        PopColor();
}

// ---- LogoBee --------------------------------------------------------------------------------

LogoBee::LogoBee(MainMenuLogo* owner) : LogoLayer(owner)
{
    eyes.SetLookMode(Vector3(), Vector3(), 1);
    eyes.SetBlinkMode(true, 0);
    eyes.EnableBlink(false);
}

// With a splineTime of 2 and the timer at 0.5 this is the point a quarter of the way along the
// path.
FPoint LogoBee::PathPoint() const { return path.getGlobalFrame(BeeProgress(flightTimer, splineTime)); }

void LogoBee::LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps)
{
    LogoLayer::LoadFromXml(element, gaps);
    // Clearing first lets a layer be loaded again without adding to the old path; the gradients
    // need the complete set of keys.
    path.Clear();
    for (const LogoXmlNode* key : LogoXmlChildren(LogoXmlChild(element, "Spline", gaps), "key"))
        path.addKey(FPoint(LogoXmlFloat(key, "x", gaps), LogoXmlFloat(key, "y", gaps)));
    path.CalculateGradient(false);
    flightTimer = 0.0f;
    splineTime = LogoXmlFloat(element, "splineTime", gaps);
    body.SetShowFlag(false);
    eyes.SetBlinkMode(true, 0);
}

void LogoBee::AcceptMessage(const Message& message)
{
    LogoLayer::AcceptMessage(message);
    if (!message.is("SetState"))
        return;
    const std::string data = message.getData();
    if (data == "State_NoDraw" || data == "State_Appear" || data == "State_Normal")
        flightTimer = 0.0f;
}

void LogoBee::UpdateAppear(float dt)
{
    flightTimer += dt;
    if (flightTimer > splineTime || splineTime <= 0.0f) {
        // The timer stands at the end of the path while the base class takes the message;
        // LogoBee's own handling then sets it to 0. A splineTime of 0 or less ends the flight on
        // the first update.
        flightTimer = std::max(0.0f, splineTime);
        AcceptMessage(Message("SetState", "State_Normal"));
    }
}

// Empty, so this bee is seen while it appears and not in the normal state.
void LogoBee::DrawNormal() {}

void LogoBee::DrawAppear()
{
    const FPoint p = PathPoint();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(x) + p.x, float(y) + p.y, 0.0f));
    DrawTexture();
    renderDevice.PopMatrix();
}

void LogoBee::DrawTexture()
{
    renderDevice.PushMatrix();
    // Turns the bee against the owner's current appear angle, which keeps it upright while the
    // logo is turned.
    if (owner)
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), -owner->AppearAngleNow());
    body.Draw();
    eyes.Draw(0.0f);
    renderDevice.PopMatrix();
}

void LogoBee::UpdateBee(float dt)
{
    body.Update(dt, 0.0f, 0.0f);
    const FPoint p = PathPoint();
    // The eyes look from the bee's place back to the origin: at (100, 50) the direction is (-100,
    // -50).
    eyes.Update(dt, Vector3(-(float(x) + p.x), -(float(y) + p.y), 0.0f));
}

// ---- LogoBee2 -------------------------------------------------------------------------------

LogoBee2::LogoBee2(MainMenuLogo* owner) : LogoBee(owner) {}

void LogoBee2::LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps)
{
    // Must come first: it sets a blink mode that is replaced further down.
    LogoBee::LoadFromXml(element, gaps);
    scaleTime = LogoXmlFloat(element, "scaleTime", gaps);
    zoomedEye = BeePicture("MyBeeEyes1");
    eyeZoom.Clear();
    // The keys hold scales, not places; z stays 1 because the picture is flat.
    for (const LogoXmlNode* key : LogoXmlChildren(LogoXmlChild(element, "EyeSpline", gaps), "key"))
        eyeZoom.AddPointTwice(Vector3(LogoXmlFloat(key, "xScale", gaps), LogoXmlFloat(key, "yScale", gaps), 1.0f));
    eyeZoom.ComputeTangents(false);
    const LogoXmlNode* eyePos = LogoXmlChild(element, "ScaledEyePos", gaps);
    zoomedEyePos = IPoint(LogoXmlInt(eyePos, "x", gaps), LogoXmlInt(eyePos, "y", gaps));
    eyes.SetBlinkMode(false, 1);
    body.SetStateDelay(0.0f);
    body.SetShowFlag(false);
}

void LogoBee2::AcceptMessage(const Message& message)
{
    // The base class sets the timer to 0 for these states, so the eye zoom chosen below starts
    // from its beginning.
    LogoBee::AcceptMessage(message);
    if (!message.is("SetState"))
        return;
    const std::string data = message.getData();
    if (data == "State_Normal" || data == "State_NoDraw") {
        phase = Idle;
        started = false;
    } else if (data == "State_Appear") {
        started = false;
        phase = EyeZoom;
        eyes.SetBlinkMode(false, 1);
        body.SetShowFlag(false);
    }
}

void LogoBee2::UpdateAppear(float dt)
{
    started = true;
    if (phase == EyeZoom) {
        // With a scaleTime of 1 and a splineTime of 3 the timer runs from 0 to 1, is set to 0,
        // then runs from 0 to 3. The time beyond a phase's end is dropped, and a length of 0 or
        // less ends that phase on its first update. In the idle phase nothing moves.
        flightTimer += dt;
        if (flightTimer > scaleTime || scaleTime <= 0.0f) {
            flightTimer = 0.0f;
            phase = Flight;
            eyes.SetBlinkMode(false, 1);
            body.SetShowFlag(false);
            body.UpdateWingState(0.0f, 1.0f);
        } else {
            eyes.SetBlinkMode(true, 1);
        }
    } else if (phase == Flight) {
        flightTimer += dt;
        if (flightTimer > splineTime || splineTime <= 0.0f) {
            flightTimer = 0.0f;
            AcceptMessage(Message("SetState", "State_Normal"));
        }
    }
}

void LogoBee2::DrawAppear()
{
    // Outside the flight the timer measures the zoom, so PathPoint would give a wrong place; the
    // bee waits at the layer's own position instead.
    const FPoint p = phase == Flight ? PathPoint() : FPoint();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(x) + p.x, float(y) + p.y, 0.0f));
    DrawTexture();
    renderDevice.PopMatrix();
}

void LogoBee2::DrawTexture()
{
    renderDevice.PushMatrix();
    body.Draw();
    eyes.Draw(0.0f);
    if (ShowsZoomedEye() && zoomedEye) {
        const Vector3 s = eyeZoom.GetPoint(BeeProgress(flightTimer, scaleTime));
        const float w = float(zoomedEye->imageWidth);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(float(zoomedEyePos.x), float(zoomedEyePos.y), 0.0f));
        // Scales about the point (w / 2, 6) of the picture, which therefore stays in place. A
        // picture 40 wide at a scale of 2 reaches from x -20 to 60 instead of 0 to 40.
        renderDevice.Translate(Vector3(w / 2.0f, 6.0f, 0.0f));
        renderDevice.Scale(s.x, s.y, s.z);
        renderDevice.Translate(Vector3(-w / 2.0f, -6.0f, 0.0f));
        zoomedEye->Draw(IPoint(0, 0));
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();
}

void LogoBee2::UpdateBee(float dt)
{
    eyes.Update(dt, Vector3());
    // The two x values are not places; their order alone gives a direction, towards smaller x
    // during the zoom and towards larger x afterwards.
    if (phase == EyeZoom)
        body.Update(dt, 1.0f, 0.0f);
    else
        body.Update(dt, 0.0f, 1.0f);
}
