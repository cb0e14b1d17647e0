/*
 * Animates and draws the two figures of the load screen, the farmer and the boy, with the eyes and
 * the fading picture sets they share. Create checks the XML element and gives null, with notes,
 * when a needed child or frame is missing, so the constructors can read the children without
 * tests. The updates run down timers, pick gestures at random in a small state machine and leave
 * their results in angles, offsets and mesh vertices. Draw turns those into matrices and also
 * writes back the eyes' centre, from which the next eye update aims. Calls from the mouse and the
 * butterfly change state, timers or gaze, and the following updates play that out.
 */
#include "frontend/LSFigures.h"

#include "app/Input.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/SmoothStateVisual.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);
// Where the eyes lie in the head, and the head's pivot.
const FPoint kHeadPivot(95.0f, 38.0f);
const FPoint kEyesInHead(100.0f, 123.0f);
const FPoint kBoyHeadPivot(102.0f, 53.0f);

float Rand01()
{
    // The result is below 1 only while the draw is below 32768, and Choose needs that to stay
    // below n. A draw of 16384 gives 0.5, so Choose(7) gives 3.
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

// trunc(n * rand01): a choice among n.
int Choose(int n)
{
    return static_cast<int>(static_cast<float>(n) * Rand01());
}

void Translate(float x, float y)
{
    renderDevice.Translate(Vector3(x, y, 0.0f));
}

void DrawAt(Render::Texture* texture, const IPoint& at)
{
    if (!texture)
        return;
    texture->Bind();
    texture->Draw(at);
}

// A grid over the picture's image with the origin at its lower-left corner.
std::unique_ptr<GridMesh> MeshOver(Render::Texture* texture, int columns, int rows)
{
    // The mesh is made even without a picture, because the breathing and the foot tap move its
    // vertices without asking; DrawMesh then skips it.
    std::unique_ptr<GridMesh> mesh(new GridMesh(columns, rows, true));
    if (texture) {
        const IRect image = texture->GetBitmapRect();
        FRect rect(image);
        FRect uv(0.0f, 1.0f, 0.0f, 1.0f);
        // Only the texture coordinates of this call are used. The mesh keeps the size of the
        // image, not that of the adjusted rectangle.
        texture->AdjustRect(rect, uv);
        mesh->SetRect(IRect(0, 0, image.width, image.height), uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
    }
    return mesh;
}

// The picture bound and the grid drawn over it at the position.
void DrawMesh(GridMesh* mesh, Render::Texture* texture, const FPoint& position, const Color& colour)
{
    // Leaving before the first push keeps the colour and matrix stacks balanced.
    if (!texture || !mesh)
        return;
    PushColor(colour);
    renderDevice.PushMatrix();
    Translate(position.x, position.y);
    texture->Bind();
    // The type of the pointer fixes which Draw is meant: the one that takes no arguments.
    void (GridMesh::*draw)() = &GridMesh::Draw;
    (mesh->*draw)();
    renderDevice.PopMatrix();
    PopColor();
}

// One step of a gesture whose phase runs from `start` down to below 0:
// its rate rises from 0.5 to 3.33 over the first unit, stays, and falls to
// 1 over the last. False once it has run out.
bool GestureStep(float& phase, float& rate, float start, float dt)
{
    // The rate must not begin at 0: the phase moves by rate times dt, so it would never leave
    // `start`. Because the ramp is measured from `start`, callers have to put the phase back to
    // exactly that value before the next gesture. A run from 8 pi takes about 8.1 units of time,
    // 0.7 of them in the first ramp and 0.5 in the last.
    if (start - phase < 1.0f)
        rate = 0.5f + 2.83f * (start - phase);
    else if (phase < 1.0f)
        rate = Math::Lerp(3.33f, 1.0f, 1.0f - phase);
    else
        rate = 3.33f;
    phase -= rate * dt;
    return phase >= 0.0f;
}

// The nod: the head bobs and turns a little.
void Nod(float& bob, float dt, float& headAngle, Vector3& headOffset)
{
    // The bob is not put back between nods, so a nod goes on from where the last one stopped. The
    // products of sines with different rates keep the turn within 2 degrees and the offset within
    // 3 units on each axis.
    bob += dt;
    const float h = bob;
    headAngle = 2.0f * std::sin(h + 0.34f) * std::sin(0.68f * h + 0.56f);
    headOffset = Vector3(3.0f * std::sin(0.3f * h) * std::sin(0.12f * h + 0.23f),
                         3.0f * std::sin(0.45f * h + 0.89f) * std::sin(0.34f * h + 0.38f), 0.0f);
}

// Where the eyes look from: the head's position, its turn (degrees) about
// the pivot and its offset.
IPoint EyesCentre(const IPoint& headPos, float headAngle, const Vector3& headOffset)
{
    // This repeats the farmer's head transform from Draw (offset first, then the turn about the
    // pivot), so a change to one needs the same change in the other. With no turn and no offset
    // the arm is (5, 85), and a head at (94, 510) puts the eyes at (194, 633).
    const FPoint arm = FPoint(headOffset.x + kEyesInHead.x, headOffset.y + kEyesInHead.y) - kHeadPivot;
    const FPoint at = FPoint(static_cast<float>(headPos.x), static_cast<float>(headPos.y)) + kHeadPivot +
                      arm.Rotated(headAngle * kPi / 180.0f);
    return IPoint(LSTrunc(at.x), LSTrunc(at.y));
}

// Brings a mouse position into the picture's own coordinates for Hits. The turn and offset of a
// nodding head are not taken into account, just its resting place.
IPoint Relative(const IPoint& mouse, const IPoint& origin)
{
    return IPoint(mouse.x - origin.x, mouse.y - origin.y);
}

bool Hits(Render::Texture* texture, const IPoint& point)
{
    return texture && texture->HitTest(point);
}

// A required child, noted by name when missing.
bool Need(const LSNode* node, const char* child)
{
    if (LSXml::Child(node, child))
        return true;
    LSXml::Note(node, "the child \"" + std::string(child) + "\" is missing; the figure is left out");
    return false;
}

// At least `least` children of the name, noted when fewer.
bool NeedFrames(const LSNode* node, const char* child, int least)
{
    int count = 0;
    // Counting stops at `least`, so the number in the note is exact whenever the note is written.
    for (const LSNode* c = LSXml::Child(node, child); c && count < least; c = c->next_sibling(child))
        ++count;
    if (count >= least)
        return true;
    LSXml::Note(node, "\"" + std::string(child) + "\" has " + std::to_string(count) + " frames of the " +
                          std::to_string(least) + " shown; the figure is left out");
    return false;
}

// The eyes' element with its pupils and one lid frame at least.
bool NeedEyes(const LSNode* node)
{
    if (!Need(node, "Eyes"))
        return false;
    const LSNode* eyes = LSXml::Child(node, "Eyes");
    bool ok = true;
    for (const char* child : {"LeftEye", "RightEye"})
        if (!LSXml::Child(eyes, child)) {
            LSXml::Note(node, "\"Eyes\" lacks the child \"" + std::string(child) + "\"; the figure is left out");
            ok = false;
        }
    if (!LSXml::Child(eyes, "Eyelids")) {
        LSXml::Note(node, "\"Eyes\" has no \"Eyelids\" frame; the figure is left out");
        ok = false;
    }
    return ok;
}

IPoint Shifted(const LSNode* node, const char* child, const FPoint& shift)
{
    // The shift loses its fraction before it is added: 40 with a shift of 2.7 gives 42.
    const IPoint p = LSXml::Point(LSXml::Child(node, child));
    return IPoint(p.x + LSTrunc(shift.x), p.y + LSTrunc(shift.y));
}

} // namespace

// ---- handing messages to the load screen --------------------------------------------------------

void HandToLoadScreen(const std::string& message, bool& noted)
{
    Core::GUIManager& layers = Core::guiManager();
    Layer* layer = layers.HasLayer("LoadScreen") ? layers.getLayer("LoadScreen") : nullptr;
    GUI::Widget* widget = layer ? layer->getWidget("LoadScreen") : nullptr;
    if (widget) {
        widget->AcceptMessage(Message(message));
        return;
    }
    // The flag belongs to the caller, so each holder of a flag logs the missing widget once, while
    // its later messages are dropped silently.
    if (!noted)
        appLog.LogError("Load screen: no widget \"LoadScreen\" on the layer \"LoadScreen\" takes \"" + message +
                        "\"; the scene's messages are dropped");
    noted = true;
}

// ---- eyes -------------------------------------------------------------------------------------

LSEyes::LSEyes() = default;
LSEyes::~LSEyes() = default;

void LSEyes::Load(const LSNode* node)
{
    eyesTexture = LSXml::Texture(node, "texID");
    eyesPos = LSXml::Point(node);
    const LSNode* left = LSXml::RequiredChild(node, "LeftEye");
    const LSNode* right = LSXml::RequiredChild(node, "RightEye");
    leftPupil = left ? LSXml::Texture(left, "texID") : nullptr;
    rightPupil = right ? LSXml::Texture(right, "texID") : nullptr;
    leftEye = LSXml::Point(left);
    rightEye = LSXml::Point(right);
    eyelidFrames.clear();
    for (const LSNode* lid = LSXml::Child(node, "Eyelids"); lid; lid = lid->next_sibling("Eyelids")) {
        if (eyelidFrames.empty())
            eyelidsPos = LSXml::Point(lid);
        // The frames run from shut to open: UpdateBlink counts down to frame 0 to close the eye
        // and up to the last to open it. That is why the last frame is the one shown at the start.
        eyelidFrames.push_back(LSXml::Texture(lid, "texID"));
    }
    eyelidIndex = std::max(0, Frames() - 1);
    eyelids.reset(new SmoothStateVisual(eyelidFrames.empty() ? nullptr : eyelidFrames.back(), kFadeSpeed));
}

void LSEyes::Draw()
{
    DrawAt(eyesTexture, IPoint(0, 0));
    const struct {
        Render::Texture* pupil;
        IPoint at;
    } pupils[] = {{leftPupil, leftEye}, {rightPupil, rightEye}};
    for (const auto& p : pupils) {
        if (!p.pupil)
            continue;
        const IRect rect = p.pupil->GetTextureRect();
        const int w = rect.width;
        const int h = rect.height;
        renderDevice.PushMatrix();
        // The pupil is moved to its middle and then drawn back by half its size. Both halves are
        // cut the same way, so an odd width stays in place: 7 gives +3 and -3.
        renderDevice.Translate(Vector3(static_cast<float>(p.at.x + w / 2), static_cast<float>(p.at.y + h / 2), 0.0f));
        renderDevice.Translate(pupilOffset);
        DrawAt(p.pupil, IPoint(-w / 2, -h / 2));
        renderDevice.PopMatrix();
    }
}

// Aims the pupils at the mouse (mode 0) or at lookPoint (mode 1); in another mode the last aim
// stays. The target is read anew on each update while lookProgress blends from lookFrom, so the
// pupils glide over to it and, once the progress is 1, follow it directly.
void LSEyes::Update(float dt)
{
    time += 3.0f * dt;
    IPoint target;
    bool looking = true;
    if (lookMode == 0) {
        lookProgress = std::min(1.0f, lookProgress + 3.0f * dt);
        target = Core::InputState::GetMousePos();
    } else if (lookMode == 1) {
        lookProgress = std::min(1.0f, lookProgress + 2.0f * dt);
        target = lookPoint;
    } else {
        looking = false;
    }
    if (looking) {
        // The target is taken to lie 300 units in front of the eyes, so the vector has a length
        // even with the target right at the centre, and the sideways shift stays below 4. A target
        // 400 to the right gives (400, 0, 300), of length 500, and so a shift of 3.2.
        Vector3 to(static_cast<float>(target.x - centre.x), static_cast<float>(target.y - centre.y), 300.0f);
        to.Normalize();
        lookTo = to * 4.0f;
    }
    pupilOffset = LerpVector3(lookFrom, lookTo, lookProgress);
    UpdateBlink(dt);
}

// Steps the blink from closing to opening to idle, blinkTime falling from 1 to 0 in each half.
// With 5 frames, closing at 0.6 shows frame 2 and opening at 0.25 shows frame 3. With a single
// frame the index stays 0.
void LSEyes::UpdateBlink(float dt)
{
    const int n = Frames();
    blinkTime -= dt * blinkSpeed;
    int frame = eyelidIndex;
    if (blinkState == kClosing) {
        if (blinkTime >= 0.0f) {
            frame = static_cast<int>(blinkTime * static_cast<float>(n - 1));
        } else {
            blinkState = kOpening;
            blinkTime = 1.0f;
        }
    } else if (blinkState == kOpening) {
        if (blinkTime >= 0.0f) {
            frame = static_cast<int>((1.0f - blinkTime) * static_cast<float>(n - 1));
        } else {
            // Set outright, because the truncated product above reaches the last frame only when
            // blinkTime is exactly 0.
            frame = n - 1;
            blinkTime = 0.0f;
            blinkState = kIdle;
        }
    }
    // The visual gets a new state only when the frame changes, and never when there are no frames.
    // The clamp keeps the index valid if a long step overshoots.
    if (n > 0 && frame != eyelidIndex) {
        eyelidIndex = Math::IntClamp(0, n - 1, frame);
        eyelids->SetState(eyelidFrames[eyelidIndex]);
    }
    if (eyelids)
        eyelids->Update(dt * blinkSpeed);
}

void LSEyes::StartBlink()
{
    // The lids close from the frame they show.
    blinkTime = 1.0f;
    blinkState = kClosing;
}

void LSEyes::LookChange(int mode)
{
    StartBlink();
    SetLook(mode);
}

void LSEyes::SetLook(int mode)
{
    lookMode = mode;
    // Starting from the present offset keeps the pupils from jumping when the mode changes in the
    // middle of a glide.
    lookFrom = pupilOffset;
    lookProgress = 0.0f;
}

// ---- picture sets -----------------------------------------------------------------------------

void LSFrames::Load(const LSNode* node, const char* child)
{
    frames.clear();
    for (const LSNode* c = LSXml::Child(node, child); c; c = c->next_sibling(child))
        frames.push_back(LSXml::Texture(c, "texID"));
    visual.reset(new SmoothStateVisual(frames.empty() ? nullptr : frames.front(), LSEyes::kFadeSpeed));
}

void LSFrames::Show(int frame)
{
    // A frame outside the set is ignored and the current picture stays.
    if (frame >= 0 && frame < Count())
        visual->SetState(frames[frame]);
}

void LSFrames::Update(float dt)
{
    visual->Update(dt);
}

void LSFrames::Draw(const IPoint& at)
{
    visual->Draw(at);
}

// ---- farmer -----------------------------------------------------------------------------------

std::unique_ptr<LSFermer> LSFermer::Create(const LSNode* node)
{
    bool ok = true;
    for (const char* child : {"Shift", "LeftHand", "Head", "Finger"})
        ok = Need(node, child) && ok;
    // Need and NeedFrames stand before `&& ok` so that they run even after a failure and every
    // missing part is noted at once. The counts follow the highest frame passed to Show: 1 for the
    // face and 2 for the smile. Showing a further frame means raising them.
    ok = NeedFrames(node, "Face", 2) && ok;
    ok = NeedFrames(node, "Smile", 3) && ok;
    ok = NeedEyes(node) && ok;
    if (!ok)
        return nullptr;
    return std::unique_ptr<LSFermer>(new LSFermer(node));
}

LSFermer::LSFermer(const LSNode* node) : LSSprite(node)
{
    const LSNode* shiftNode = LSXml::Child(node, "Shift");
    shift = FPoint(LSXml::Float(shiftNode, "x"), LSXml::Float(shiftNode, "y"));
    position += shift;
    facePos = Shifted(node, "Face", shift);
    leftHandPos = Shifted(node, "LeftHand", shift);
    smilePos = Shifted(node, "Smile", shift);
    headPos = Shifted(node, "Head", shift);
    fingerPos = Shifted(node, "Finger", shift);
    smile.Load(node, "Smile");
    face.Load(node, "Face");
    leftHand = LSXml::Texture(LSXml::Child(node, "LeftHand"), "texID");
    head = LSXml::Texture(LSXml::Child(node, "Head"), "texID");
    finger = LSXml::Texture(LSXml::Child(node, "Finger"), "texID");
    bodyMesh = MeshOver(texture, kColumns, kRows);
    eyes.Load(LSXml::Child(node, "Eyes"));
    // Stands in until the first Draw works out the real centre, since an update may aim the eyes
    // before that.
    eyes.centre = IPoint(194, 633);
    lookTimer = 1.0f + Rand01();
    idleTimer = 3.0f + 3.0f * Rand01();
    fingerTimer = 1.0f + Rand01();
    // GestureStep is given the same 8 pi as its start; the two must agree or the opening ramp is
    // wrong.
    gesturePhase = 8.0f * kPi;
}

LSFermer::~LSFermer() = default;

void LSFermer::Breathe(float dt)
{
    meshPhase += 1.5f * dt;
    const float b = 1.1f * std::sin(meshPhase);
    // Columns and rows of the body grid with their share of the breath; vertices with a smaller
    // share soften the edge of the moving patch. At the peak a full vertex moves 1.1 units on both
    // axes and one of 0.5 moves 0.55. The table is tied to kColumns and kRows and has to change
    // with them.
    const struct {
        int column, row;
        float k;
    } moved[] = {{5, 12, 1.0f},  {6, 12, 0.5f},  {5, 11, 1.0f}, {6, 11, 1.0f}, {7, 11, 1.0f},
                 {4, 10, 0.4f}, {5, 10, 1.0f}, {6, 10, 1.0f}, {7, 10, 1.0f}};
    for (const auto& v : moved)
        bodyMesh->SetVertexOffset(v.column, v.row, b * v.k, b * v.k, 0);
}

// The quiet form of Update: breath, hand sway and gaze run, but no gesture is started or advanced.
// One look change in three goes to lookPoint, the others to the mouse.
void LSFermer::UpdateWhileLoading(float dt)
{
    Breathe(dt);
    eyes.Update(dt);
    lookTimer -= dt;
    handPhase += 2.0f * dt;
    hand = std::sin(handPhase);
    if (lookTimer <= 0.0f) {
        lookTimer = 12.5f + 8.0f * Rand01();
        eyes.LookChange(Choose(3) == 2 ? 1 : 0);
    }
}

void LSFermer::Update(float dt)
{
    bodyPhase += 10.0f * dt;
    lookTimer -= dt;
    if (lookTimer <= 0.0f) {
        if (state == kTouched) {
            lookTimer = 10.0f + 15.0f * Rand01();
        } else {
            lookTimer = 5.0f + 15.0f * Rand01();
            // Of the 12 outcomes 2 turn the gaze to the mouse, 2 to lookPoint and 8 just blink.
            const int r = Choose(12);
            if (r < 2)
                eyes.LookChange(0);
            else if (r < 4)
                eyes.LookChange(1);
            else
                eyes.StartBlink();
        }
    }
    // Wound up again on every update while he is touched, so no blink or look change falls due
    // then, nor for at least 10 units after.
    if (state == kTouched)
        lookTimer = 10.0f + 15.0f * Rand01();

    smile.Update(dt);
    smileTimer -= dt;
    if (smileTimer < 0.0f) {
        if (smileMode == 0) {
            smileMode = 1;
            smileTimer = 5.0f + 5.0f * Rand01();
            smile.Show(0);
        } else {
            smileMode = 0;
            smileTimer = RandomFloat(5.0f, 7.0f);
            smile.Show(1);
        }
    }
    face.Update(dt);
    eyes.Update(dt);
    // While he nods or waves the sway stands still, phase included. During a nod alone nothing
    // else writes the hand, so it holds its place.
    if (state != kNod && state != kWave && state != kNodAndWave) {
        handPhase += 2.0f * dt;
        hand = std::sin(handPhase);
    }
    // Has to come after the sway: while shooing, both write the hand and the gesture's value must
    // be the one that stays.
    Gesture(dt);
    Breathe(dt);
}

void LSFermer::Gesture(float dt)
{
    switch (state) {
    case kNod:
    case kWave:
    case kNodAndWave:
        if (!GestureStep(gesturePhase, rate, 8.0f * kPi, dt)) {
            state = kIdle;
            gesturePhase = 8.0f * kPi;
            rate = 3.33f;
            break;
        }
        if (state != kWave)
            Nod(bobPhase, dt, headAngle, headOffset);
        // The first sine is 0 at a phase of 8 pi and again at 0, so the wave begins and ends with
        // the hand at rest.
        if (state != kNod)
            hand = 7.0f * std::sin(0.5f * gesturePhase) * std::sin(0.27545f * gesturePhase + 0.854f);
        break;
    case kWatch:
        if (watchTimer > 0.0f) {
            // Called on every update, this restarts the glide each time, so the next eye update
            // covers only 2 * dt of the way that is left. The gaze thus eases after lookPoint
            // instead of locking on to it.
            eyes.SetLook(1);
            // The phase goes from 0 to 1 in the 4 units that ButterflyOnHand puts in watchTimer,
            // so the two numbers belong together. The head tilts to -2.5 degrees in the first
            // third, holds, and comes back in the last: 1/6 and 5/6 both give -1.25.
            tiltPhase += dt / 4.0f;
            if (tiltPhase < 1.0f / 3.0f)
                headAngle = std::max(-2.5f, -2.5f * 3.0f * tiltPhase);
            else if (tiltPhase >= 2.0f / 3.0f)
                headAngle = -Math::Lerp(2.5f, 0.0f, 3.0f * (tiltPhase - 2.0f / 3.0f));
        } else {
            HandToLoadScreen("FlipButterfly", noScreenNoted);
            tiltPhase = 0.0f;
            state = kShoo;
        }
        watchTimer -= dt;
        break;
    case kShoo:
        shooPhase += shooSpeed * dt;
        if (shooPhase < kPi) {
            eyes.SetLook(1);
            // The cube keeps the hand slow at both ends of the half turn and still takes it to 7
            // in the middle.
            const float s = std::sin(shooPhase);
            hand = 7.0f * s * s * s;
        } else {
            shooSpeed = 5.0f;
            shooPhase = 0.0f;
            state = kIdle;
            eyes.SetLook(0);
        }
        break;
    case kWag:
        if (fingerTimer > 0.0f) {
            fingerAngle = 7.0f * std::sin(0.61f * bodyPhase) * std::sin(0.78f * bodyPhase + 1.7f);
        } else {
            state = kIdle;
            fingerTimer = 1.0f + Rand01();
        }
        fingerTimer -= dt;
        break;
    case kTouched:
        touchTimer -= touchRate * dt;
        if (touchTimer > 0.5f) {
            // faceChanged lets each half of the touch set its pictures once: the touched face
            // above 0.5, the plain one below. Setting smileTimer along with them holds back the
            // smile cycle in Update, which would otherwise replace the picture.
            if (!faceChanged) {
                faceChanged = true;
                face.Show(1);
                smile.Show(2);
                smileTimer = 3.0f;
            }
        } else if (touchTimer > 0.0f) {
            if (faceChanged) {
                faceChanged = false;
                face.Show(0);
                smile.Show(0);
                smileTimer = 2.0f;
            }
        } else {
            state = kIdle;
            touchTimer = 1.0f;
        }
        break;
    case kIdle:
        if (idleTimer < 0.0f) {
            idleTimer = 3.0f + 3.0f * Rand01();
            // 0 and 1 wag the finger, 2 to 4 pick the nods and waves, and 5 and 6 leave him idle
            // until the timer runs out again.
            const int k = Choose(7);
            if (k <= 1)
                state = kWag;
            else if (k == 2)
                state = kNodAndWave;
            else if (k == 3)
                state = kWave;
            else if (k == 4)
                state = kNod;
            // Only now can the head be touched again, so a cursor resting on it does not set off
            // one touch after another.
            headTouched = false;
            if (Choose(3) == 0) {
                smileMode = 1;
                smileTimer = 5.0f + 5.0f * Rand01();
                smile.Show(0);
            }
        }
        idleTimer -= dt;
        break;
    default:
        break;
    }
}

void LSFermer::Draw()
{
    DrawMesh(bodyMesh.get(), texture, position, colour);

    if (finger) {
        const IRect r = finger->GetBitmapRect();
        const float fx = 0.7f * static_cast<float>(r.width);
        const float fy = 0.8f * static_cast<float>(r.height);
        renderDevice.PushMatrix();
        Translate(static_cast<float>(fingerPos.x), static_cast<float>(fingerPos.y));
        Translate(fx, fy);
        renderDevice.Rotate(kZAxis, fingerAngle);
        Translate(-fx, -fy);
        DrawAt(finger, IPoint(0, 0));
        renderDevice.PopMatrix();
    }

    renderDevice.PushMatrix();
    Translate(static_cast<float>(headPos.x), static_cast<float>(headPos.y));
    Translate(kHeadPivot.x, kHeadPivot.y);
    renderDevice.Rotate(kZAxis, headAngle);
    Translate(-kHeadPivot.x, -kHeadPivot.y);
    renderDevice.Translate(headOffset);
    DrawAt(head, IPoint(0, 0));
    // Kept for the next eye update, which therefore aims from the head as it was last drawn.
    eyes.centre = EyesCentre(headPos, headAngle, headOffset);
    smile.Draw(IPoint(0, 0));
    eyes.Draw();
    face.Draw(IPoint(0, 0));
    if (state != kTouched)
        eyes.eyelids->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();

    renderDevice.PushMatrix();
    Translate(static_cast<float>(leftHandPos.x) + 0.15f * hand, static_cast<float>(leftHandPos.y) - 0.3f * hand);
    DrawAt(leftHand, IPoint(0, 0));
    renderDevice.PopMatrix();
}

void LSFermer::MouseMove(const IPoint& mouse)
{
    if (state == kIdle && Hits(finger, Relative(mouse, fingerPos)))
        state = kWag;
    // Tested after the finger, which wins where both are hit because the state is then no longer
    // idle.
    if (state == kIdle && !headTouched && Hits(head, Relative(mouse, headPos))) {
        state = kTouched;
        headTouched = true;
    }
}

void LSFermer::LookAt(const IPoint& point)
{
    // The point counts only in mode 1. In that mode each call restarts the glide from the present
    // offset, so a moving point is followed smoothly.
    if (eyes.lookMode != 1)
        return;
    eyes.lookPoint = point;
    eyes.lookFrom = eyes.pupilOffset;
    eyes.lookProgress = 0.0f;
}

void LSFermer::SetSmile(bool on)
{
    if (on) {
        smileMode = 0;
        smileTimer = 3.0f + 2.0f * Rand01();
        smile.Show(1);
    } else {
        smileMode = 1;
        smileTimer = 5.0f + 5.0f * Rand01();
        smile.Show(0);
    }
}

void LSFermer::StartBlink()
{
    eyes.StartBlink();
}

// Answers the butterfly's landing. True means a nod or wave is already under way, or that he
// starts to shoo at once, an even chance otherwise; false means he watches for 4 units, after
// which Gesture sends "FlipButterfly" and shoos. The random number is drawn before the state is
// tested, so a call uses one in either case.
bool LSFermer::ButterflyOnHand(bool /*onHand*/)
{
    const int r = Choose(2);
    if (state == kNod || state == kWave || state == kNodAndWave)
        return true;
    if (r == 1) {
        state = kShoo;
        return true;
    }
    state = kWatch;
    watchTimer = 4.0f;
    return false;
}

// ---- boy --------------------------------------------------------------------------------------

std::unique_ptr<LSBoy> LSBoy::Create(const LSNode* node, LSWind* wind)
{
    bool ok = true;
    for (const char* child : {"Picture", "Head", "RightHand", "Foot", "Face", "Short", "Shade", "ShadeAndGrass"})
        ok = Need(node, child) && ok;
    // Show asks for smile frames up to 3 and brow frames up to 1, hence these counts.
    ok = NeedFrames(node, "Smile", 4) && ok;
    ok = NeedFrames(node, "Brow", 2) && ok;
    ok = NeedEyes(node) && ok;
    if (!ok)
        return nullptr;
    return std::unique_ptr<LSBoy>(new LSBoy(node, wind));
}

LSBoy::LSBoy(const LSNode* node, LSWind* wind) : LSSprite(node), picture(LSXml::Child(node, "Picture"), wind)
{
    headPos = LSXml::Point(LSXml::Child(node, "Head"));
    rightHandPos = LSXml::Point(LSXml::Child(node, "RightHand"));
    footPos = LSXml::Point(LSXml::Child(node, "Foot"));
    facePos = LSXml::Point(LSXml::Child(node, "Face"));
    smilePos = LSXml::Point(LSXml::Child(node, "Smile"));
    browPos = LSXml::Point(LSXml::Child(node, "Brow"));
    shadeAndGrassPos = LSXml::Point(LSXml::Child(node, "ShadeAndGrass"));
    smile.Load(node, "Smile");
    brow.Load(node, "Brow");
    face = LSXml::Texture(LSXml::Child(node, "Face"), "texID");
    foot = LSXml::Texture(LSXml::Child(node, "Foot"), "texID");
    head = LSXml::Texture(LSXml::Child(node, "Head"), "texID");
    rightHand = LSXml::Texture(LSXml::Child(node, "RightHand"), "texID");
    shorts = LSXml::Texture(LSXml::Child(node, "Short"), "texID");
    shade = LSXml::Texture(LSXml::Child(node, "Shade"), "texID");
    shadeAndGrass = LSXml::Texture(LSXml::Child(node, "ShadeAndGrass"), "texID");
    shadeMesh = MeshOver(shade, kShadeColumns, kShadeRows);
    bodyMesh = MeshOver(texture, kColumns, kRows);
    eyes.Load(LSXml::Child(node, "Eyes"));
    lookTimer = RandomFloat(2.5f, 5.0f);
    idleTimer = RandomFloat(3.0f, 6.0f);
    nodPhase = 8.0f * kPi;
    footPhase = 16.0f * kPi;
}

LSBoy::~LSBoy() = default;

void LSBoy::Breathe(float dt)
{
    meshPhase += 2.0f * dt;
    const float b = 1.5f * std::sin(meshPhase);
    // As with the farmer, the table fits this grid size only. Here x gets the opposite sign to y.
    const struct {
        int column, row;
        float k;
    } moved[] = {{3, 8, 1.0f},  {3, 9, 1.0f},  {3, 10, 1.0f}, {4, 10, 1.0f}, {5, 10, 1.0f}, {4, 11, 1.0f},
                 {5, 11, 1.0f}, {6, 11, 1.0f}, {5, 12, 1.0f}, {4, 9, 0.5f},  {3, 11, 0.5f}};
    for (const auto& v : moved)
        bodyMesh->SetVertexOffset(v.column, v.row, -b * v.k, b * v.k, 0);
}

void LSBoy::SmileCycle(float dt)
{
    smile.Update(dt);
    smileTimer -= dt;
    if (smileTimer >= 0.0f)
        return;
    if (smileMode == 0) {
        smileMode = 1;
        smileTimer = 5.0f + 5.0f * Rand01();
        smile.Show(0);
    } else {
        smileMode = 0;
        // The smile is an even choice between frame 3, kept for 2 to 3 units, and frame 1, kept
        // for 5 to 7.
        if (Choose(2) == 1) {
            smileTimer = RandomFloat(2.0f, 3.0f);
            smile.Show(3);
        } else {
            smileTimer = RandomFloat(5.0f, 7.0f);
            smile.Show(1);
        }
    }
}

void LSBoy::Brows(float dt)
{
    // Stopped at exactly 0, because MouseMove compares the timer with 0.0f before it lets a frown
    // begin.
    frownTimer = std::max(0.0f, frownTimer - dt);
    if (frown) {
        // Renewed on each update of the frown, so SmileCycle does not replace the frowning mouth.
        // browMode makes the pictures change once as the frown begins and once as it ends.
        smileTimer = 3.0f;
        if (browMode == 0) {
            const int k = Choose(2);
            brow.Show(k);
            smile.Show(k + 1);
            browMode = 1;
        }
    } else if (browMode == 1) {
        brow.Show(0);
        smile.Show(Choose(2) * 3);
        smileTimer = 2.0f;
        browMode = 0;
    }
    brow.Update(dt);
}

void LSBoy::UpdateWhileLoading(float dt)
{
    lookTimer -= dt;
    if (lookTimer <= 0.0f) {
        lookTimer = 2.5f + Rand01();
        eyes.LookChange(Choose(3) == 2 ? 1 : 0);
    }
    eyes.Update(dt);
    picture.Update(dt);
    Breathe(dt);
    Brows(dt);
    SmileCycle(dt);
}

void LSBoy::Update(float dt)
{
    phase += 5.0f * dt;
    lookTimer -= dt;
    if (lookTimer <= 0.0f) {
        eyes.StartBlink();
        lookTimer = 8.5f + 17.0f * Rand01();
    }
    SmileCycle(dt);
    eyes.Update(dt);
    picture.Update(dt);

    switch (state) {
    case kIdle:
        if (idleTimer < 0.0f) {
            idleTimer = 3.0f + 3.0f * Rand01();
            // 0 stays idle, 2 nods, and the other four taps the foot.
            const int k = Choose(6);
            if (k == 2)
                state = kNod;
            else if (k != 0)
                state = kTap;
        }
        idleTimer -= dt;
        break;
    case kNod:
        if (GestureStep(nodPhase, rate, 8.0f * kPi, dt)) {
            Nod(bobPhase, dt, headAngle, headOffset);
        } else {
            state = kIdle;
            nodPhase = 8.0f * kPi;
            rate = 3.33f;
        }
        break;
    case kTap:
        if (GestureStep(footPhase, rate, 16.0f * kPi, dt)) {
            // Sixteen pi make eight full swings of up to 3 degrees, starting from 0. One vertex of
            // the shade moves in the opposite sense with the same sine, so the shadow goes with
            // the foot.
            footAngle = 3.0f * std::sin(footPhase);
            shadeMesh->SetVertexOffset(0, 1, 0.0f, -3.0f * std::sin(footPhase), 0);
        } else {
            state = kIdle;
            footPhase = 16.0f * kPi;
            rate = 3.33f;
        }
        break;
    default:
        break;
    }
    handAngle = std::sin(0.13f * phase) * std::sin(0.61f * phase + 1.7f);
    Breathe(dt);
    Brows(dt);
}

void LSBoy::Draw()
{
    DrawAt(shadeAndGrass, shadeAndGrassPos);
    DrawMesh(shadeMesh.get(), shade, position, colour);

    if (rightHand) {
        const IRect r = rightHand->GetBitmapRect();
        const float hx = static_cast<float>(r.width) / 3.0f;
        const float hy = 2.0f * static_cast<float>(r.height) / 3.0f;
        renderDevice.PushMatrix();
        Translate(static_cast<float>(rightHandPos.x) + hx, static_cast<float>(rightHandPos.y) + hy);
        renderDevice.Rotate(kZAxis, handAngle);
        Translate(-hx, -hy);
        DrawAt(rightHand, IPoint(0, 0));
        // Still inside the hand's matrix, so the picture turns with the hand that holds it.
        // Without the hand's texture the picture is not drawn either.
        Translate(196.0f, 0.0f);
        picture.Draw();
        renderDevice.PopMatrix();
    }

    DrawMesh(bodyMesh.get(), texture, position, colour);

    if (foot) {
        const IRect r = foot->GetBitmapRect();
        const float fx = 0.8f * static_cast<float>(r.width);
        const float fy = 0.8f * static_cast<float>(r.height);
        renderDevice.PushMatrix();
        Translate(static_cast<float>(footPos.x) + fx, static_cast<float>(footPos.y) + fy);
        renderDevice.Rotate(kZAxis, footAngle);
        DrawAt(foot, IPoint(static_cast<int>(-fx), static_cast<int>(-fy)));
        renderDevice.PopMatrix();
    }
    DrawAt(shorts, footPos);

    renderDevice.PushMatrix();
    Translate(static_cast<float>(headPos.x), static_cast<float>(headPos.y));
    Translate(kBoyHeadPivot.x, kBoyHeadPivot.y);
    renderDevice.Rotate(kZAxis, headAngle);
    Translate(-kBoyHeadPivot.x, -kBoyHeadPivot.y);
    renderDevice.Translate(headOffset);
    // The parts from here on use the head's own coordinates and are painted in order: the lids
    // must follow the eyes and the face, and the brows lie on top.
    DrawAt(head, IPoint(0, 0));
    smile.Draw(IPoint(0, 0));
    eyes.Draw();
    DrawAt(face, IPoint(0, 0));
    eyes.eyelids->Draw(IPoint(0, 0));
    brow.Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
    // The eyes look from where the farmer's would.
    eyes.centre = EyesCentre(headPos, headAngle, headOffset);
}

void LSBoy::MouseMove(const IPoint& mouse)
{
    if (!Hits(head, Relative(mouse, headPos))) {
        // Each call with the cursor off the head winds the delay up again. A frown therefore
        // starts with the first call on the head that comes at least 0.3 units after the last one
        // off it.
        frownTimer = 0.3f;
        frown = false;
    } else if (frownTimer == 0.0f) {
        frown = true;
    }
}

void LSBoy::LookAt(const IPoint& point)
{
    if (eyes.lookMode != 1)
        return;
    eyes.lookPoint = point;
    eyes.lookFrom = eyes.pupilOffset;
    eyes.lookProgress = 0.0f;
}

void LSBoy::WatchButterfly(bool watch)
{
    eyes.SetLook(watch ? 1 : 0);
}

void LSBoy::LookIfHeadClicked(bool look)
{
    // The mouse is read at the moment of the call; off the head the gaze stays as it was.
    if (Hits(head, Relative(Core::InputState::GetMousePos(), headPos)))
        eyes.SetLook(look ? 1 : 0);
}
