/*
 * Loads the main-menu logo from its settings, builds its layers, and steps and draws them
 * together, along with a hanging badge when premium is set. Loading leaves the logo hidden;
 * AcceptMessage then moves it between states. StartAppear leads to Appear1, where the whole logo
 * travels along appearPath, then to Appear2, where the layers play their own entrances, and to
 * Normal once all of them are normal. The lists leaves and bees share their objects with layers,
 * so these can be stepped apart from the rest. One timer serves Appear1, Hide and Show, and Show
 * runs it backwards.
 */
#include "frontend/MainMenuLogo.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "frontend/LogoBees.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

const char* const kMainMenuLogoSettingsFile = "MainMenuLogo_Settings.xml";

namespace {

const float kLogoPi = 3.14159265358979f;
const Vector3 kLogoViewAxis(0.0f, 0.0f, 1.0f);

void LogoTranslate(float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); }

// v with its magnitude raised to at least e, sign kept.
float LogoAtLeast(float v, float e)
{
    if (std::fabs(v) >= e)
        return v;
    // With e = 0.01, -0.002 becomes -0.01. Zero counts as positive and becomes 0.01.
    return v < 0.0f ? -e : e;
}

// False when either value is zero. UpdateBadge uses it to notice that a braking step has carried a
// value past zero.
bool LogoSameSign(float a, float b) { return (a < 0.0f) == (b < 0.0f) && a != 0.0f && b != 0.0f; }

FPoint LogoRotated(const FPoint& p, float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    return FPoint(p.x * c - p.y * s, p.x * s + p.y * c);
}

} // namespace

// ---- LogoLeaf -------------------------------------------------------------------------------

LogoLeaf::LogoLeaf(MainMenuLogo* owner) : LogoLayer(owner) { phase = float(RandomDraw()) / 32768.0f; }

void LogoLeaf::LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps)
{
    LogoLayer::LoadFromXml(element, gaps);
    rx = LogoXmlInt(element, "rx", gaps);
    ry = LogoXmlInt(element, "ry", gaps);
    // Has to follow the base class's loading, which sets the texture handed over here.
    wave.Init(4, 4, 1.0f, 2.0f, 0.2f, 0.3f, texture, true);
}

// In degrees, and within 3 either way because it is a product of two sines. Their different rates
// make the swing look irregular: it repeats only after phase has grown by 5π. The random starting
// phase keeps several leaves from swinging in step.
float LogoLeaf::SwingAngle() const { return 3.0f * std::sin(phase) * std::sin(2.2f * phase + 4.0f); }

void LogoLeaf::Update(float dt)
{
    LogoLayer::Update(dt);
    // Sway and wave advance in whatever state the layer is, so the movement does not restart when
    // the fade-in ends.
    phase += 0.5f * dt;
    wave.Update(dt);
}

void LogoLeaf::DrawTexture()
{
    renderDevice.PushMatrix();
    // Moving to (rx, ry), turning and moving back keeps that point of the picture fixed, so the
    // leaf swings about it.
    LogoTranslate(float(rx), float(ry));
    renderDevice.Rotate(kLogoViewAxis, SwingAngle());
    LogoTranslate(float(-rx), float(-ry));
    wave.Draw();
    renderDevice.PopMatrix();
}

// ---- LogoPumkin -----------------------------------------------------------------------------

LogoPumkin::LogoPumkin(MainMenuLogo* owner) : LogoLayer(owner) {}

void LogoPumkin::LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps)
{
    // With no phase, DrawAppear draws nothing; State_Appear is what starts the fall.
    phase = None;
    LogoLayer::LoadFromXml(element, gaps);
    fallSpeed = 1.0f;
    phaseTimer = 0.0f;
    fallTime = LogoXmlFloat(element, "fallTime", gaps);
    scaleTime = LogoXmlFloat(element, "scaleTime", gaps);
    jumpTime = LogoXmlFloat(element, "jumpTime", gaps);
    fallY = LogoXmlFloat(element, "fallY", gaps);
    jumpY = LogoXmlFloat(element, "jumpY", gaps);
}

void LogoPumkin::AcceptMessage(const Message& message)
{
    // The base class switches state and rearms the pause; the code below keeps phase in step with
    // it. Data it does not know changes neither.
    LogoLayer::AcceptMessage(message);
    if (!message.is("SetState"))
        return;
    const std::string data = message.getData();
    if (data == "State_Normal") {
        phase = Done;
        phaseTimer = 0.0f;
    } else if (data == "State_Appear") {
        phase = Fall;
        phaseTimer = 0.0f;
        timer = 0.0f;
        fallSpeed = 1.0f;
    } else if (data == "State_NoDraw") {
        phase = None;
        phaseTimer = 0.0f;
    }
}

void LogoPumkin::UpdateAppear(float dt)
{
    pauseCountdown -= dt;
    if (pauseCountdown > 0.0f)
        return;
    // The timer only drives the fade here and is held at appearTime, so the alpha stays at 1 if
    // the phases last longer. The end of the jump, not the timer, ends the entrance.
    timer = std::min(timer + dt, std::max(0.0f, appearTime));
    // A phase whose length is not above 0 is over at once.
    if (phase == Fall) {
        // The fall speeds up: after a time t phaseTimer is about t + t²/2, so a fallTime of 1.5 is
        // used up after roughly 1.
        fallSpeed += dt;
        phaseTimer += dt * fallSpeed;
        if (phaseTimer >= fallTime) {
            phaseTimer = 0.0f;
            phase = Squash;
        }
    } else if (phase == Squash) {
        phaseTimer += dt;
        if (phaseTimer > scaleTime || scaleTime <= 0.0f) {
            phaseTimer = 0.0f;
            phase = Jump;
        }
    } else if (phase == Jump) {
        phaseTimer += dt;
        if (phaseTimer > jumpTime || jumpTime <= 0.0f) {
            phaseTimer = 0.0f;
            pauseCountdown = pause;
            // Goes through the virtual AcceptMessage, which sets phase to Done and lets a derived
            // layer reset its own fields.
            AcceptMessage(Message("SetState", "State_Normal"));
        }
    }
}

float LogoPumkin::Height() const
{
    if (phase == Fall)
        return fallTime > 0.0f ? Math::Lerp(fallY, 0.0f, phaseTimer / fallTime) : 0.0f;
    if (phase == Jump) {
        const float p = jumpTime > 0.0f ? phaseTimer / jumpTime : 1.0f;
        // As p runs from 0 to 1, the sine runs from -1 to 0 and u from 0 to 1, slowly at first.
        // The height is 0 at both ends. At p = 0.5, u is about 0.29 and the height about 0.56 ×
        // jumpY; the peak is near 0.58 × jumpY, so jumpY itself is not reached.
        const float u = 1.0f + std::sin(Math::Lerp(1.5f * kLogoPi, 2.0f * kLogoPi, p));
        return std::sin(kLogoPi * u) * Math::Lerp(jumpY, 0.0f, u);
    }
    return 0.0f;
}

float LogoPumkin::SquashFactor() const
{
    if (phase != Squash || scaleTime <= 0.0f)
        return 1.0f;
    // Half a sine wave: the factor goes from 1 down to 0.9 at half of scaleTime and back to 1, so
    // it joins the fall and the jump without a step.
    const float s = std::sin(kLogoPi * phaseTimer / scaleTime);
    return 1.0f - 0.1f * Math::Clamp(0.0f, 1.0f, s);
}

void LogoPumkin::DrawAppear()
{
    if (state == NoDraw || phase == None)
        return;
    renderDevice.PushMatrix();
    // The height is applied outside the base class's drawing, which still handles the pause, the
    // fade and the layer's own place.
    LogoTranslate(0.0f, Height());
    LogoLayer::DrawAppear();
    renderDevice.PopMatrix();
}

void LogoPumkin::DrawTexture()
{
    if (!texture)
        return;
    const float half = float(texture->imageWidth) / 2.0f;
    renderDevice.PushMatrix();
    LogoTranslate(half, 0.0f);
    // Only y is scaled, so the line y = 0 stays in place and the picture is squashed towards it.
    renderDevice.Scale(1.0f, SquashFactor(), 1.0f);
    LogoTranslate(-half, 0.0f);
    texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

// ---- LogoHollowmereLogo ---------------------------------------------------------------------

LogoHollowmereLogo::LogoHollowmereLogo(MainMenuLogo* owner) : LogoPumkin(owner) {}

void LogoHollowmereLogo::LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps)
{
    LogoPumkin::LoadFromXml(element, gaps);
    shineCountdown = 0.0f;
    shineProgress = 0.0f;
    shineLength = 2.0f;
}

void LogoHollowmereLogo::AcceptMessage(const Message& message)
{
    LogoPumkin::AcceptMessage(message);
    if (!message.is("SetState"))
        return;
    const std::string data = message.getData();
    // Any real state change restarts the shine, so it begins anew each time the layer becomes
    // normal.
    if (data == "State_Normal" || data == "State_Appear" || data == "State_NoDraw") {
        shineCountdown = 0.0f;
        shineProgress = 0.0f;
    }
}

void LogoHollowmereLogo::UpdateNormal(float dt)
{
    // The countdown starts at 0, so the first sweep begins with the first step. It stays below
    // zero during the sweep, which takes shineLength (2), and is then set to 5, giving a cycle of
    // about 7.
    shineCountdown -= dt;
    if (shineCountdown < 0.0f) {
        shineProgress += dt;
        if (shineProgress >= shineLength) {
            shineCountdown = 5.0f;
            shineProgress = 0.0f;
        }
    }
}

void LogoHollowmereLogo::DrawNormal()
{
    renderDevice.PushMatrix();
    LogoTranslate(float(x), float(y));
    // Replaces DrawTexture in the normal state only; while appearing, the layer is still drawn by
    // LogoPumkin with its squash. The shine position passed on runs from 0 to just under 1.
    DrawTextureGrid(texture, 5, 5, 4.0f, shineProgress / shineLength, 200, Color(255, 255, 255, 255));
    renderDevice.PopMatrix();
}

// ---- MainMenuLogo ---------------------------------------------------------------------------

MainMenuLogo::MainMenuLogo()
{
    premium = gameInfo.PremiumMode();
    if (premium)
        InitBadge();
}

MainMenuLogo::~MainMenuLogo() = default;

void MainMenuLogo::LoadSettings(const std::string& file)
{
    std::vector<char> text;
    if (!ReadLogoSettingsText("MainMenuLogo", file, text))
        return;
    LoadSettingsText(text, file);
}

void MainMenuLogo::LoadSettingsText(std::vector<char>& text, const std::string& file)
{
    rapidxml::xml_document<char> document;
    const LogoXmlNode* root = ParseSettingsText(document, text, "MainMenuLogo", file, "the logo stays as it was");
    // Returns before a member is touched, so a text that cannot be parsed leaves the current logo
    // whole.
    if (!root)
        return;
    LogoXmlGaps gaps;
    position = IPoint(LogoXmlInt(root, "x", &gaps), LogoXmlInt(root, "y", &gaps));
    timer = 0.0f;
    state = State::NoDraw;
    appearTime = LogoXmlFloat(root, "appearTime", &gaps);
    hideTime = LogoXmlFloat(root, "hideTime", &gaps);

    // May be null; the readers below then give a pivot of (0, 0) and no keys.
    const LogoXmlNode* spline = LogoXmlChild(root, "AppearSpline", &gaps);
    pivot = IPoint(LogoXmlInt(spline, "x", &gaps), LogoXmlInt(spline, "y", &gaps));
    appearPath.Clear();
    appearAngle.Clear();
    for (const LogoXmlNode* key : LogoXmlChildren(spline, "key")) {
        // Each key goes into both paths, so they have equal key counts and one progress value
        // means the same key in position and angle.
        appearPath.addKey(FPoint(LogoXmlFloat(key, "x", &gaps), LogoXmlFloat(key, "y", &gaps)));
        appearAngle.addKey(LogoXmlFloat(key, "angle", &gaps));
    }
    appearPath.CalculateGradient(false);
    appearAngle.CalculateGradient(false);

    // The three lists are emptied together; otherwise leaves and bees of the previous settings
    // would stay alive and go on being stepped.
    layers.clear();
    leaves.clear();
    bees.clear();
    for (const LogoXmlNode* element : LogoXmlChildren(LogoXmlChild(root, "Layers", &gaps), "Layer")) {
        std::shared_ptr<LogoLayer> layer = CreateLayer(LogoXmlText(element, "type", &gaps));
        if (!layer)
            continue;
        layers.push_back(layer);
        layer->LoadFromXml(element, &gaps);
    }
    gaps.Report("MainMenuLogo", file);
}

// Also enters leaves and bees in their own lists, so the caller must add the result to layers, or
// they would be stepped but not drawn. An unknown type is logged and gives null.
std::shared_ptr<LogoLayer> MainMenuLogo::CreateLayer(const std::string& type)
{
    if (type == "BasicLayer")
        return std::make_shared<LogoLayer>(this);
    if (type == "LogoLeaf") {
        auto leaf = std::make_shared<LogoLeaf>(this);
        leaves.push_back(leaf);
        return leaf;
    }
    if (type == "LogoPumkin")
        return std::make_shared<LogoPumkin>(this);
    if (type == "LogoHollowmereLogo")
        return std::make_shared<LogoHollowmereLogo>(this);
    if (type == "LogoBee" || type == "LogoBee2") {
        std::shared_ptr<LogoBee> bee =
            type == "LogoBee" ? std::make_shared<LogoBee>(this) : std::make_shared<LogoBee2>(this);
        bees.push_back(bee);
        return bee;
    }
    appLog.WriteError("MainMenuLogo", "a logo layer of the unknown type \"" + type + "\" is skipped");
    return nullptr;
}

float MainMenuLogo::AppearProgress() const { return appearTime > 0.0f ? timer / appearTime : 1.0f; }

float MainMenuLogo::AppearAngleNow() const { return appearAngle.getGlobalFrame(AppearProgress()); }

// Hide and Show share one formula because their timers run in opposite directions. With hideTime 2
// and timer 0.5 the alpha is 0.75: a quarter faded out in Hide, three quarters faded in during
// Show.
float MainMenuLogo::Alpha() const
{
    if (state != State::Hide && state != State::Show)
        return 1.0f;
    // A fade without length is over: out in Hide, in at once in Show.
    if (hideTime <= 0.0f)
        return state == State::Hide ? 0.0f : 1.0f;
    return Math::Clamp(0.0f, 1.0f, 1.0f - timer / hideTime);
}

void MainMenuLogo::StartAppear() { AcceptMessage(Message("StartAppear")); }
void MainMenuLogo::Show() { AcceptMessage(Message("Show")); }
void MainMenuLogo::Hide() { AcceptMessage(Message("Hide")); }

void MainMenuLogo::MouseMove(const IPoint& point)
{
    if (premium)
        PushBadge(point);
}

// SetState changes the logo alone and SetLayersState passes its data to the layers as their
// SetState. The larger commands are built from these two by calling this method again.
void MainMenuLogo::AcceptMessage(const Message& message)
{
    const std::string data = message.getData();
    if (message.is("Init")) {
        LoadSettings();
    } else if (message.is("SetState")) {
        if (data == "State_Normal") {
            state = State::Normal;
        } else if (data == "State_Hide") {
            state = State::Hide;
            timer = 0.0f;
        } else if (data == "State_NoDraw") {
            state = State::NoDraw;
        } else if (data == "State_Appear1") {
            state = State::Appear1;
            timer = 0.0f;
        } else if (data == "State_Appear2") {
            state = State::Appear2;
        }
    } else if (message.is("SetLayersState")) {
        const Message inner("SetState", data);
        for (const std::shared_ptr<LogoLayer>& layer : layers)
            layer->AcceptMessage(inner);
    } else if (message.is("StartAppear")) {
        // Although all layers enter Appear here, only the leaves are stepped during Appear1; the
        // others keep their full pause until Appear2.
        AcceptMessage(Message("SetLayersState", "State_Appear"));
        AcceptMessage(Message("SetState", "State_Appear1"));
        StartBadgeDrop(Message("State_Appear"));
    } else if (message.is("Hide")) {
        AcceptMessage(Message("SetState", "State_Hide"));
    } else if (message.is("SetNormal")) {
        AcceptMessage(Message("SetLayersState", "State_Normal"));
        AcceptMessage(Message("SetState", "State_Normal"));
    } else if (message.is("NoDraw")) {
        AcceptMessage(Message("SetLayersState", "State_NoDraw"));
        AcceptMessage(Message("SetState", "State_NoDraw"));
    } else if (message.is("Show")) {
        // Starting from hideTime makes the alpha begin at 0 and rise as the timer counts down. The
        // state is set directly because SetState has no name for Show.
        timer = hideTime;
        state = State::Show;
        AcceptMessage(Message("SetLayersState", "State_Normal"));
        StartBadgeDrop(Message("State_Appear"));
    }
}

void MainMenuLogo::Update(float dt)
{
    // Comes before the switch because NoDraw returns from it: the badge's clocks go on while the
    // logo is hidden.
    if (premium)
        UpdateBadge(dt);
    switch (state) {
    case State::Normal:
        for (const std::shared_ptr<LogoLayer>& layer : layers)
            layer->Update(dt);
        break;
    case State::Appear1:
        // Calls the leaves' full Update, so their pauses and fade-ins already run while the logo
        // swings in.
        for (const std::shared_ptr<LogoLeaf>& leaf : leaves)
            leaf->Update(dt);
        timer += dt;
        if (timer > appearTime || appearTime <= 0.0f) {
            // Trimmed so that AppearProgress does not go past 1.
            timer = std::max(0.0f, appearTime);
            AcceptMessage(Message("SetState", "State_Appear2"));
        }
        break;
    case State::Appear2: {
        for (const std::shared_ptr<LogoLayer>& layer : layers)
            layer->Update(dt);
        // True for an empty list as well, so a logo without layers becomes normal at the first
        // step of Appear2.
        const bool allNormal = std::all_of(layers.begin(), layers.end(), [](const std::shared_ptr<LogoLayer>& l) {
            return l->state == LogoLayer::Normal;
        });
        if (allNormal)
            AcceptMessage(Message("SetState", "State_Normal"));
        break;
    }
    case State::Hide:
        timer += dt;
        if (timer > hideTime || hideTime <= 0.0f) {
            timer = std::max(0.0f, hideTime);
            // NoDraw rather than SetState, so that the layers are hidden along with the logo.
            AcceptMessage(Message("NoDraw"));
        }
        break;
    case State::NoDraw:
        // Returns instead of breaking, so the bees are not animated while nothing is drawn.
        return;
    case State::Show:
        // Like Hide, Show does not step the layers: leaves and shine stand still during a fade,
        // and only the bees' UpdateBee below goes on.
        timer -= dt;
        if (timer < 0.0f || hideTime <= 0.0f) {
            timer = 0.0f;
            AcceptMessage(Message("SetState", "State_Normal"));
        }
        break;
    }
    for (const std::shared_ptr<LogoBee>& bee : bees)
        bee->UpdateBee(dt);
}

void MainMenuLogo::Draw()
{
    if (state == State::NoDraw)
        return;
    // Larger bounds are drawn first and so end up behind. The sort must be stable: layers with
    // equal bounds keep the order of the settings file instead of possibly changing places between
    // frames.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const std::shared_ptr<LogoLayer>& a, const std::shared_ptr<LogoLayer>& b) {
                         return a->bound > b->bound;
                     });
    PushAlpha(Alpha());
    renderDevice.PushMatrix();
    LogoTranslate(float(position.x), float(position.y));
    // Turns the logo about pivot while the path shifts it. This holds in Appear1 only, so a path
    // that does not end at offset 0 and angle 0 makes the logo jump when Appear2 begins.
    if (state == State::Appear1) {
        const float t = AppearProgress();
        const FPoint offset = appearPath.getGlobalFrame(t);
        LogoTranslate(float(pivot.x) + offset.x, float(pivot.y) + offset.y);
        renderDevice.Rotate(kLogoViewAxis, appearAngle.getGlobalFrame(t));
        LogoTranslate(float(-pivot.x), float(-pivot.y));
    }
    for (const std::shared_ptr<LogoLayer>& layer : layers)
        layer->Draw();
    renderDevice.PopMatrix();
    // Drawn after the matrix is restored, because the badge has screen coordinates of its own, but
    // before PopAlpha, so it fades with the logo.
    if (premium)
        DrawBadge();
    PopAlpha();
}

// ---- the edition badge ----------------------------------------------------------------------

void MainMenuLogo::InitBadge()
{
    dropClock = -4.0f;
    dropStart = FPoint(0.0f, 160.0f);
    dropOffset = dropStart;
    dropping = false;
    badgeStarted = false;
    swayAngle = swayClock = idleTime = swingAngle = swingSpeed = 0.0f;
    pivotOffset = FPoint();
    pivotTarget = FPoint(0.0f, 250.0f);
    pushFactor = 0.0000003f;
    badgePosition = IPoint(686, 660);
    pushLimit = 0.009f;
    friction = 0.3f;
    spring = 1.0f;
    swingRate = 5.0f;
    // (-1, -1) stands for no earlier mouse point; PushBadge then has nothing to measure a movement
    // from.
    lastMouse = IPoint(-1, -1);
    leftCord = Core::resourceManager.GetTexture("#LogoLeftCord", true);
    rightCord = Core::resourceManager.GetTexture("#LogoRightCord", true);
    badge = Core::resourceManager.GetTexture("#CollectorEdition", true);
    // Places the picture's middle on badgePosition: a 200 × 100 picture gets (-100, -50).
    centreOffset = badge ? FPoint(-float(badge->imageWidth) / 2.0f, -float(badge->imageHeight) / 2.0f) : FPoint();
    // The second number is the height: a drop from 160 to 0, then rebounds of 20, 5, 2 and 1 with
    // a return to 0 after each. The first number adds a small sideways shake.
    static const float kKeys[10][2] = {{0, 160}, {2, 0},  {1, 20},    {0, 0},    {-2, 5},
                                       {0, 0},   {0.5f, 2}, {0, 0}, {-0.3f, 1}, {0, 0}};
    dropSpline.Clear();
    for (const auto& k : kKeys)
        dropSpline.addKey(FPoint(k[0], k[1]));
    dropSpline.CalculateGradient(false);
}

// Steps two independent movements: the swing the mouse gives the badge, which runs all the time,
// and the drop with its sway, which runs only while dropping is set.
void MainMenuLogo::UpdateBadge(float dt)
{
    if (!premium)
        return;
    const float h = std::min(dt, 0.3f);
    idleTime += dt;
    if (swingSpeed != 0.0f) {
        // Below 0.01 the friction acts as if the speed were 0.01 and takes a fixed 0.003 per unit
        // of time. The swing thus comes to a real stop instead of shrinking for ever.
        const float step = -friction * h * LogoAtLeast(swingSpeed, 0.01f);
        swingSpeed += step;
        // A speed of 0.0001 with a step of -0.0003 becomes -0.0002, which has the step's sign:
        // friction has overshot, and the speed is set to 0.
        if (LogoSameSign(swingSpeed, step))
            swingSpeed = 0.0f;
    }
    // Near rest the angle is eased straight to 0. The spring below still adds a little speed, but
    // for angles under 0.003 it is less than the next frame's friction removes, so with even
    // frames the easing continues until the angle is exactly 0.
    if (swingSpeed == 0.0f && swingAngle != 0.0f && std::fabs(swingAngle) < 0.01f) {
        const float step = -swingRate * dt * LogoAtLeast(swingAngle, 0.0005f);
        swingAngle += step;
        if (LogoSameSign(swingAngle, step))
            swingAngle = 0.0f;
    } else {
        swingAngle += swingRate * swingSpeed * dt;
    }
    swingSpeed -= spring * swingAngle * dt;
    swayClock += 3.0f * dt;
    if (!dropping)
        return;
    // A negative clock is the wait before the drop and runs at full rate. From 0 it advances at
    // 0.4, so after the wait of 1.5 the drop itself takes 2.5.
    if (dropClock < 0.0f) {
        dropClock += dt;
        return;
    }
    dropClock += 0.4f * dt;
    if (dropClock > 1.0f) {
        dropClock = 1.0f;
        // The lines below still run in this last frame and leave the badge at the final key, with
        // the pivot at pivotTarget.
        dropping = false;
    }
    dropOffset = dropSpline.getGlobalFrame(dropClock);
    // Moves the swing's pivot from the badge's centre to 250 above it as the badge falls.
    pivotOffset = LerpPoint(FPoint(), pivotTarget, dropClock);
    const float c = swayClock;
    // The cosine term, halved, is 0 at the start, 1 at half of the drop and 0 again at the end, so
    // the sway grows and dies away smoothly. It stays within 0.1 radians.
    swayAngle = std::sin(c) * 0.1f * std::cos(0.32f * c + 2.234f) * (1.0f - std::cos(2.0f * kLogoPi * dropClock)) * 0.5f;
}

void MainMenuLogo::StartBadgeDrop(const Message& message)
{
    // badgeStarted is not cleared here or by the drop's end, so a later Show or StartAppear leaves
    // the badge hanging where it is.
    if (!premium || !message.is("State_Appear") || badgeStarted)
        return;
    dropping = true;
    dropClock = -1.5f;
    dropOffset = dropStart;
    pivotOffset = FPoint();
    swayAngle = 0.0f;
    badgeStarted = true;
}

// The place at rest: drop, sway and swing are not counted, so the mouse is tested against a
// rectangle that does not move.
IRect MainMenuLogo::BadgeRect() const
{
    if (!badge)
        return IRect();
    return IRect(badgePosition.x + int(centreOffset.x), badgePosition.y + int(centreOffset.y), badge->imageWidth,
                 badge->imageHeight);
}

void MainMenuLogo::PushBadge(const IPoint& m)
{
    if (!premium)
        return;
    const IRect r = BadgeRect();
    const bool hit = badge && m.x >= r.x && m.x <= r.x + r.width && m.y >= r.y && m.y <= r.y + r.height;
    // Leaving the badge, moving without a change in x, or moving again before time has passed
    // forgets the last point, so the next move only begins a new measurement. The idleTime test
    // also keeps the division below away from zero.
    if (!hit || m.x == lastMouse.x || !(idleTime > 0.001f)) {
        lastMouse = IPoint(-1, -1);
        return;
    }
    if (lastMouse.x != -1 || lastMouse.y != -1) {
        const float d = std::min(float(std::abs(lastMouse.x - m.x)), 10.0f);
        // Faster moves push harder: 10 pixels in 0.01 give 0.0000003 × 10 / 0.01 = 0.0003. A move
        // to the left pushes negatively, and the total speed is kept within pushLimit.
        const float push = pushFactor * d / idleTime;
        swingSpeed += m.x < lastMouse.x ? -push : push;
        swingSpeed = Math::Clamp(-pushLimit, pushLimit, swingSpeed);
    }
    lastMouse = m;
    idleTime = 0.0f;
}

// Maps a point given relative to the badge's centre to the screen, repeating in radians the matrix
// steps of DrawBadge: sway about the centre first, then swing about pivotOffset. The two must
// change together, or the cords come away from the badge.
FPoint MainMenuLogo::BadgeToScreen(const FPoint& q) const
{
    const FPoint turned = LogoRotated(LogoRotated(q, swayAngle) - pivotOffset, swingAngle);
    return dropOffset + FPoint(float(badgePosition.x), float(badgePosition.y)) + pivotOffset + turned;
}

void MainMenuLogo::DrawBadge()
{
    if (!premium)
        return;
    const float toDegrees = 180.0f / kLogoPi;
    renderDevice.PushMatrix();
    LogoTranslate(dropOffset.x, dropOffset.y);
    LogoTranslate(float(badgePosition.x), float(badgePosition.y));
    LogoTranslate(pivotOffset.x, pivotOffset.y);
    // Matrix calls act on the picture in reverse order, so the sway written last is applied first.
    // Rotate takes degrees, while the angles are kept in radians.
    renderDevice.Rotate(kLogoViewAxis, swingAngle * toDegrees);
    LogoTranslate(-pivotOffset.x, -pivotOffset.y);
    renderDevice.Rotate(kLogoViewAxis, swayAngle * toDegrees);
    if (badge)
        badge->DrawAtF(centreOffset);
    renderDevice.PopMatrix();

    struct Cord {
        Render::Texture* picture;
        FPoint anchor;
        float width;
        Vector3 topLeft, topRight;
    };
    // Each anchor is relative to the badge's centre, whereas the two top corners are fixed on the
    // screen.
    const Cord cords[2] = {
        {leftCord, FPoint(-150.0f, -1.0f), 15.0f, Vector3(537.0f, 764.0f, 0.0f), Vector3(552.0f, 764.0f, 0.0f)},
        {rightCord, FPoint(134.0f, 13.0f), 18.0f, Vector3(820.0f, 765.0f, 0.0f), Vector3(838.0f, 765.0f, 0.0f)},
    };
    for (const Cord& cord : cords) {
        if (!cord.picture)
            continue;
        const FPoint a = BadgeToScreen(cord.anchor);
        const FRect uv = TextureAreaOf(cord.picture).uv;
        cord.picture->Bind(0, 0);
        // The lower edge follows the badge but stays level at the cord's width, and the upper
        // corners do not move, so the cord stretches and slants as the badge swings.
        DrawQuadUV(Vector3(a.x, a.y, 0.0f), Vector3(a.x + cord.width, a.y, 0.0f), cord.topLeft, cord.topRight,
                   uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
    }
}
