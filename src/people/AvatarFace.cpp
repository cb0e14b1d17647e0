/*
 * Builds a character's portrait from its XML entry, then animates and draws it. Load fills in the
 * textures, anchor points, eyes, mouths and named actions, and has to succeed before the face is
 * used. Start arms a countdown, and Update carries the face from Waiting through Talking to
 * Listening; that state decides whether the mouth, the wandering eyes or the smile moves. The
 * mouse has an effect only while Listening.
 */
#include "people/AvatarFace.h"

#include "base/BoundedXml.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Xml.h"
#include "gui/SmoothStateVisual.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <set>

const char* const AvatarFace::kFile = "TrainPeople.xml";

namespace {

const float kPi = 3.14159265f;
const std::size_t kMaxFaceFileSize = 1024 * 1024;
const int kMaxFaceFileDepth = 16;
// More frames than any face needs; the rest of a list is left out.
const std::size_t kMaxFrames = 64;

// Turns NaN and infinity into 0, so that a bad number in the file cannot spread through the timers
// computed from it.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

Render::Texture* FaceTexture(const TiXmlElement* element, const char* attribute)
{
    const std::string id = GetXmlAttributeString(element, attribute);
    if (id.empty())
        return nullptr;
    Render::Texture* texture = Core::resourceManager.GetTexture("#" + id);
    if (texture)
        texture->SetAddressMode(1);
    return texture;
}

IPoint ReadPoint(const TiXmlElement* parent, const char* child)
{
    IPoint point(0, 0);
    const TiXmlElement* element = parent ? parent->FirstChildElement(child) : nullptr;
    ReadIntAttribute(element, "x", point.x);
    ReadIntAttribute(element, "y", point.y);
    return point;
}

// Entries whose texture is not found are skipped, so a frame index counts the textures loaded, not
// the Map elements.
std::vector<Render::Texture*> ReadFrames(const TiXmlElement* parent)
{
    std::vector<Render::Texture*> frames;
    for (const TiXmlElement* map = parent ? parent->FirstChildElement("Map") : nullptr;
         map && frames.size() < kMaxFrames; map = map->NextSiblingElement("Map"))
        if (Render::Texture* texture = FaceTexture(map, "tex"))
            frames.push_back(texture);
    return frames;
}

void DrawCentred(Render::Texture* texture, float x, float y)
{
    if (!texture)
        return;
    const IRect rect = texture->GetTextureRect();
    texture->Draw(IPoint(int(x) - rect.width / 2, int(y) - rect.height / 2));
}

// A swing of `amplitude` degrees that comes and goes over `duration`
// seconds after a pause of 1..10 s; each swing lasts 1..maxDuration s.
struct SwayShape
{
    float amplitude, first, second, maxDuration;
};

// A negative timer is the pause, 0 up to duration the swing. The factor sin(pi * timer / duration)
// is 0 at both ends, so a swing starts and stops without a jump. The division is reached only with
// 0 <= timer < duration, so a duration of 0 goes straight to drawing a new pause.
void Sway(float dt, float& timer, float& duration, float& angle, const SwayShape& shape)
{
    timer += dt;
    if (timer < 0.0f) {
        angle = 0.0f;
    } else if (timer < duration) {
        angle = std::sin(kPi * timer / duration) * shape.amplitude * std::sin(shape.first * timer) *
                std::sin(shape.second * timer);
    } else {
        timer = -RandomFloat(1.0f, 10.0f);
        duration = RandomFloat(1.0f, shape.maxDuration);
    }
}

float ReadFloat(const TiXmlElement* element, const char* attribute, float fallback)
{
    float value = fallback;
    ReadFloatAttribute(element, attribute, value);
    return Finite(value);
}

} // namespace

// The negated test also sends NaN to frame 0, and the limit is compared as a float so that a huge
// opening cannot overflow the cast. With 5 frames 0.6 gives 2.4, frame 2; 1.3 gives 5.2 and is
// held at frame 4.
int MouthFrameFor(float opening, int count)
{
    if (count <= 1 || !(opening > 0.0f))
        return 0;
    const float at = opening * float(count - 1);
    return at >= float(count - 1) ? count - 1 : int(at);
}

// ---- FaceAction -------------------------------------------------------------------------

FaceAction::FaceAction() = default;
// Defined here with the moves because the header only declares SmoothStateVisual, and unique_ptr
// needs the complete type to delete it.
FaceAction::~FaceAction() = default;
FaceAction::FaceAction(FaceAction&&) noexcept = default;
FaceAction& FaceAction::operator=(FaceAction&&) noexcept = default;

void FaceAction::Load(const TiXmlElement* element)
{
    name = GetXmlAttributeString(element, "name");
    timeScale = ReadFloat(element, "timeScale", 1.0f);
    minPause = ReadFloat(element, "minPause", 0.0f);
    maxPause = ReadFloat(element, "maxPause", 0.0f);
    upPause = ReadFloat(element, "upPause", 0.0f);
    isAnim = GetXmlBoolAttribute(element, "isAnim");
    frames = ReadFrames(element);
    visual.reset(frames.empty() ? nullptr : new SmoothStateVisual(frames.front()));
    state = Pause;
    frame = 0;
    timer = RandomFloat(0.0f, maxPause);
}

void FaceAction::Show(int index)
{
    if (frames.empty())
        return;
    frame = std::max(0, std::min(index, int(frames.size()) - 1));
    visual->SetState(frames[std::size_t(frame)]);
}

// The timer changes meaning with the state: seconds left in Pause and Held, but a position going
// from 0 to 1 in Rising and back in Falling, moved by timeScale per second. A timeScale of 4 makes
// the rise last a quarter of a second. Without isAnim both moves are a single jump.
void FaceAction::Update(float dt)
{
    if (frames.empty())
        return;
    const int n = int(frames.size());
    visual->Update(dt * (name == "Smile" || name == "BrowiHmur" ? 0.5f : 2.0f));
    switch (state) {
    case Pause:
        timer -= dt;
        if (timer <= 0.0f) {
            frame = 0;
            timer = 0.0f;
            state = Rising;
        }
        break;
    case Rising:
        if (isAnim) {
            timer += timeScale * dt;
            if (timer <= 1.0f) {
                // With 4 frames a timer of 0.5 gives 1.5, frame 1. Comparing with the present
                // frame avoids setting the same one on every update.
                const int at = int(timer * float(n - 1));
                if (at > frame)
                    Show(at);
            } else {
                state = Held;
                timer = upPause;
                Show(n - 1);
            }
        } else {
            state = Held;
            timer = upPause;
            // Any frame but the last; a single frame shows itself.
            Show(n > 1 ? RandomInt(0, n - 1) : 0);
        }
        break;
    case Held:
        timer -= dt;
        if (timer <= 0.0f) {
            state = Falling;
            timer = 1.0f;
        }
        break;
    case Falling:
        if (isAnim) {
            timer -= timeScale * dt;
            if (timer >= 0.0f) {
                const int at = int(timer * float(n - 1));
                if (at < frame)
                    Show(at);
                break;
            }
        }
        timer = RandomFloat(minPause, maxPause);
        state = Pause;
        Show(0);
        break;
    }
}

void FaceAction::Draw()
{
    if (visual)
        visual->Draw(IPoint(0, 0));
}

// ---- AvatarEyes -------------------------------------------------------------------------

namespace {

// Keeps the direction and sets the length: (0, 400, 300) has length 500 and becomes (0, 1.6, 1.2)
// for length 2. A zero or non-finite vector becomes straight ahead along z.
AvatarEyes::Vec Scaled(AvatarEyes::Vec v, float length)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(l > 0.0f) || !std::isfinite(l))
        return AvatarEyes::Vec{0.0f, 0.0f, length};
    v.x *= length / l;
    v.y *= length / l;
    v.z *= length / l;
    return v;
}

} // namespace

void AvatarEyes::Load(const TiXmlElement* element)
{
    eyeTexture = FaceTexture(element, "texEye");
    leftPupil = FaceTexture(element, "texLeft");
    rightPupil = FaceTexture(element, "texRight");
    leftPos = ReadPoint(element, "PosLeft");
    rightPos = ReadPoint(element, "PosRight");
    gaze = start = target = Vec{0.0f, 0.0f, 500.0f};
    duration = 2.0f;
    elapsed = 0.0f;
}

// Blends start toward target and scales the result to length 2, so the pupils, moved by its x and
// y, stay within 2 pixels of their rest position. A negative elapsed is the pause between glances,
// during which the gaze holds.
void AvatarEyes::Update(float dt)
{
    elapsed += dt;
    if (elapsed < 0.0f)
        return;
    if (elapsed < duration) {
        const float t = elapsed / duration;
        Vec v{start.x + (target.x - start.x) * t, start.y + (target.y - start.y) * t,
              start.z + (target.z - start.z) * t};
        gaze = Scaled(v, 2.0f);
        return;
    }
    // A pause of up to 6 s, then the next glance.
    elapsed = -(RandomFloat(0.0f, 1.0f) * 6.0f);
    duration = 3.0f + RandomFloat(0.0f, 1.0f) * 3.0f;
    start = gaze;
    const float third = RandomFloat(0.0f, 1.0f);
    const float fourth = RandomFloat(0.0f, 1.0f);
    target = Vec{fourth * 1000.0f - 500.0f, third * 800.0f - 500.0f, 300.0f};
}

// An offset of (400, 0) with the depth of 300 has length 500, so the pupils move 1.6 along x.
void AvatarEyes::LookAt(const IPoint& d)
{
    gaze = Scaled(Vec{float(d.x), float(d.y), 300.0f}, 2.0f);
}

void AvatarEyes::Draw()
{
    if (eyeTexture)
        eyeTexture->Draw(IPoint(0, 0));
    DrawCentred(leftPupil, float(leftPos.x) + gaze.x, float(leftPos.y) + gaze.y);
    DrawCentred(rightPupil, float(rightPos.x) + gaze.x, float(rightPos.y) + gaze.y);
}

// ---- AvatarFace -------------------------------------------------------------------------

AvatarFace::AvatarFace() = default;
AvatarFace::~AvatarFace() = default;

// The entry is looked up before the first change, so a failed load leaves the fields as they were.
bool AvatarFace::Load(const std::string& name, bool onLeft, bool withPhone)
{
    static std::set<std::string> reported;
    Xml::TiXmlDocument doc;
    const TiXmlElement* entry = nullptr;
    if (!name.empty() && LoadBoundedXml(doc, kFile, kMaxFaceFileSize, kMaxFaceFileDepth) && doc.RootElement())
        entry = doc.RootElement()->FirstChildElement(name.c_str());
    if (!entry) {
        if (reported.insert(name).second)
            appLog.WriteError("AvatarFace", std::string(kFile) + " has no character \"" + name +
                                                "\"; the window shows no portrait");
        return false;
    }
    facesRight = !onLeft;
    phone = withPhone ? FaceTexture(entry, "texPhone") : nullptr;
    // If tex2 is named but its texture is not found, body stays null; tex is not tried instead.
    body = (!withPhone && entry->Attribute("tex2")) ? FaceTexture(entry, "tex2") : FaceTexture(entry, "tex");
    head = FaceTexture(entry, "texHead");
    overlay = FaceTexture(entry, "texAdd");
    position = ReadPoint(entry, "Pos");
    eyePoint = ReadPoint(entry, "PosEye");
    if (onLeft)
        eyePoint.x = -eyePoint.x;
    const IPoint headAt = ReadPoint(entry, "PosHead"), phoneAt = ReadPoint(entry, "PosPhone");
    headPivot = FPoint(float(headAt.x), float(headAt.y));
    phonePivot = FPoint(float(phoneAt.x), float(phoneAt.y));
    eyes.Load(entry->FirstChildElement("Eyes"));
    mouths = ReadFrames(entry->FirstChildElement("Mouths"));
    mouth.reset(mouths.empty() ? nullptr : new SmoothStateVisual(mouths.front()));
    mouthFrame = 0;
    actions.clear();
    for (const TiXmlElement* action = entry->FirstChildElement("Action"); action;
         action = action->NextSiblingElement("Action")) {
        FaceAction loaded;
        loaded.Load(action);
        // The name is copied first because the action holding it is moved in the next call. A
        // repeated name keeps the first action.
        const std::string actionName = loaded.name;
        actions.emplace(actionName, std::move(loaded));
    }
    talkState = Waiting;
    useSpeak = false;
    headAngle = headTimer = headDuration = 0.0f;
    phoneAngle = 0.0f;
    phoneTimer = -2.0f;
    phoneDuration = 2.0f;
    return true;
}

FaceAction* AvatarFace::Action(const std::string& actionName)
{
    auto at = actions.find(actionName);
    return at == actions.end() ? nullptr : &at->second;
}

void AvatarFace::ShowMouth(int index)
{
    if (!mouth || mouths.empty())
        return;
    mouthFrame = std::max(0, std::min(index, int(mouths.size()) - 1));
    mouth->SetState(mouths[std::size_t(mouthFrame)]);
}

// With speak false the face stays in Waiting, since Update leaves that state only when useSpeak is
// set.
void AvatarFace::Start(bool speak, float pause, float time)
{
    talkTimer = pause;
    useSpeak = speak;
    talkState = Waiting;
    talkTime = time;
    headAngle = 0.0f;
    headTimer = 0.0f;
}

// The state is left alone: a Waiting face stays there, and a Talking one runs out its time with
// the mouth closed and goes on to Listening.
void AvatarFace::StopTalk()
{
    if (talkState != Waiting && useSpeak)
        ShowMouth(0);
    useSpeak = false;
}

// A missing action counts as pausing, so it does not hold back the others. While one brow action
// plays, UpdateActions leaves the pauses of the other two standing still.
bool AvatarFace::Pausing(const char* actionName)
{
    FaceAction* action = Action(actionName);
    return !action || action->state == FaceAction::Pause;
}

void AvatarFace::UpdateActions(float dt)
{
    if (FaceAction* lids = Action("Veki"))
        lids->Update(dt);
    // The eyes do not wander while Listening, so the gaze set by the mouse stays.
    if (talkState != Listening)
        eyes.Update(dt);
    // The three kinds of brows never move together.
    const bool brow = Pausing("Brow"), browi = Pausing("Browi"), hmur = Pausing("BrowiHmur");
    if (browi && hmur)
        if (FaceAction* a = Action("Brow"))
            a->Update(dt);
    if (brow && hmur)
        if (FaceAction* a = Action("Browi"))
            a->Update(dt);
    if (brow && browi)
        if (FaceAction* a = Action("BrowiHmur"))
            a->Update(dt);
    if (talkState == Listening)
        if (FaceAction* smile = Action("Smile"))
            smile->Update(dt);
}

void AvatarFace::Update(float dt)
{
    UpdateActions(dt);
    if (mouth)
        mouth->Update(dt);
    mouthTimer -= dt;
    if (talkState == Listening) {
        Sway(dt, headTimer, headDuration, headAngle, {5.0f, 0.7f, 1.52f, 10.0f});
    }
    if (phone) {
        Sway(dt, phoneTimer, phoneDuration, phoneAngle, {3.0f, 0.3f, 1.12f, 4.0f});
    }
    if (talkState == Talking && useSpeak && mouthTimer < 0.0f) {
        mouthTimer = 0.04f;
        const float t = talkTimer;
        // The first factor lies between 1 and 2, the second between 0 and 1, so the opening can
        // pass 1 and relies on the cap in MouthFrameFor. t is the time left; at whole seconds
        // sin(pi * t) is practically 0 and the mouth closes.
        const float opening = (std::fabs(std::sin(3.2f * t) * std::sin(t)) + 1.0f) *
                              std::fabs(std::sin(1.7f * kPi * t + 2.32f) * std::sin(kPi * t));
        // cycle falls from pi / 2 to 0 as the time runs out, so the cosine brings the head sway in
        // from 0, and near the end the sines in t take it back to 0. A zero talkTime would
        // otherwise divide by zero.
        const float cycle = talkTime != 0.0f ? kPi * t / talkTime * 0.5f : 0.0f;
        headAngle = std::cos(cycle) * 5.0f * std::sin(1.2f * t) * std::sin(2.2f * t);
        ShowMouth(MouthFrameFor(opening, int(mouths.size())));
    }
    if (talkState == Waiting || talkState == Talking) {
        talkTimer -= dt;
        if (talkTimer <= 0.0f) {
            if (talkState == Waiting) {
                if (useSpeak) {
                    talkState = Talking;
                    talkTimer = talkTime;
                }
            } else {
                talkState = Listening;
                ShowMouth(0);
                headTimer = -RandomFloat(1.0f, 10.0f);
                headDuration = RandomFloat(1.0f, 10.0f);
                if (FaceAction* smile = Action("Smile")) {
                    if (smile->HasFrames()) {
                        // Whatever the smile was doing gives way to a pause of 20 seconds, which
                        // runs down only while Listening.
                        smile->state = FaceAction::Pause;
                        smile->Show(0);
                        smile->timer = 20.0f;
                    }
                }
            }
        }
    }
}

// The box is measured from position: with position (10, 20) a click at (50, 60) becomes (40, 40)
// and hits. The brow's pause is ended, so it rises on the next Update that finds the other two
// brow actions pausing.
void AvatarFace::MouseDown(const IPoint& point)
{
    if (talkState != Listening)
        return;
    const IPoint p(point.x - position.x, point.y - position.y);
    FaceAction* brow = Action("Brow");
    if (p.x >= 1 && p.x <= 69 && p.y >= 1 && p.y <= 119 && brow && brow->HasFrames()) {
        brow->state = FaceAction::Pause;
        brow->timer = 0.0f;
    }
}

void AvatarFace::MouseMove(const IPoint& point)
{
    if (talkState != Listening)
        return;
    IPoint d(point.x - eyePoint.x, point.y - eyePoint.y);
    if (!facesRight)
        d.x = -d.x;
    eyes.LookAt(d);
}

// Draws back to front inside nested matrices; the pushes and pops must balance, or the caller's
// transform stays changed. The x axis is mirrored, and a body moves the origin to its corner, so
// that later parts are placed in the body picture's own pixels. Without a body the origin stays at
// position.
void AvatarFace::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
    renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    if (body) {
        const IRect rect = body->GetTextureRect();
        renderDevice.Translate(Vector3(-float(rect.width / 2), -float(rect.height / 2), 0.0f));
        body->Draw(IPoint(0, 0));
    }
    renderDevice.PushMatrix();
    // Moving to the pivot, turning and moving back turns the head about that point; with headAngle
    // 0 it still leans by 2 degrees. Parts drawn before the matching pop follow the head.
    renderDevice.Translate(Vector3(headPivot.x, headPivot.y, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), headAngle + 2.0f);
    renderDevice.Translate(Vector3(-headPivot.x, -headPivot.y, 0.0f));
    eyes.Draw();
    if (head)
        head->Draw(IPoint(0, 0));
    if (FaceAction* lids = Action("Veki"))
        lids->Draw();
    FaceAction* brow = Action("Brow");
    FaceAction* hmur = Action("BrowiHmur");
    FaceAction* browi = Action("Browi");
    // A moving Brow goes before a moving BrowiHmur; otherwise Browi is drawn, which also serves as
    // the resting brows.
    if (brow && brow->state != FaceAction::Pause)
        brow->Draw();
    else if (hmur && hmur->state != FaceAction::Pause)
        hmur->Draw();
    else if (browi)
        browi->Draw();
    if (talkState == Listening) {
        if (FaceAction* smile = Action("Smile"))
            smile->Draw();
    } else if (talkState == Talking && mouth) {
        mouth->Draw(IPoint(0, 0));
    }
    if (overlay)
        overlay->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
    if (phone) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(phonePivot.x, phonePivot.y, 0.0f));
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), phoneAngle - 2.0f);
        renderDevice.Translate(Vector3(-phonePivot.x, -phonePivot.y, 0.0f));
        phone->Draw(IPoint(0, 0));
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();
}
