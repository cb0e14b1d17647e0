/*
 * Shows the button of one bonus level: it slides in, reacts to the mouse and asks its owner to
 * start the level when clicked. The icon is hidden in state 0, slides in during state 1 and takes
 * input in state 2; the stars use the same numbers for hidden, appearing and shown. Setup locks
 * the icon and SetStars unlocks it, so SetStars has to come second. Update moves the timers for
 * slide, glow and press, and the small functions before Draw turn these into offsets, angle, scale
 * and darkness.
 */
#include "frontend/BonusIcon.h"

#include "base/GameSounds.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265f;

void Translate(float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); }

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

} // namespace

// ---- BonusIconStar --------------------------------------------------------------------------

BonusIconStar::BonusIconStar(const IPoint& position, float delay, Render::Texture* texture)
    : position(position), effects(new EffectsContainer()), delay(delay), texture(texture)
{
}

BonusIconStar::~BonusIconStar() { effects->KillAll(); }

void BonusIconStar::ShowNow()
{
    effects->KillAll();
    timer = duration;
    state = 2;
    // Marks the effect as played, so a star shown this way comes without particles or sound.
    effectStarted = true;
}

void BonusIconStar::StartAppear()
{
    effects->KillAll();
    state = 1;
    // The timer starts below zero to hold the delay: with a delay of 0.4 the effect starts after
    // 0.4 seconds, and the star itself follows when duration has passed as well.
    timer = -delay;
    effectStarted = false;
}

void BonusIconStar::Update(float dt)
{
    if (state != 1)
        return;
    timer += dt;
    if (timer > 0.0f && !effectStarted) {
        if (ParticleEffect* effect = effects->AddEffect("star_for_premium")) {
            effect->SetPosition(FPoint(0.0f, 0.0f));
            effect->Reset();
        }
        effectStarted = true;
    }
    if (timer > duration) {
        gameSounds().PlaySample("BonusStar", false);
        state = 2;
        timer = duration;
    }
}

void BonusIconStar::Draw()
{
    if (state == 0)
        return;
    renderDevice.PushMatrix();
    Translate(float(position.x), float(position.y));
    // While the star is still appearing, just its particles are drawn.
    if (state == 2 && texture)
        texture->Draw(IPoint(0, 0));
    // The effect sits at (0, 0), so moving the origin by half the picture centres it on the star.
    if (texture)
        Translate(float(texture->GetBitmapRect().width) / 2.0f, float(texture->GetBitmapRect().height) / 2.0f);
    effects->Draw();
    renderDevice.PopMatrix();
}

// ---- BonusIcon ------------------------------------------------------------------------------

const IPoint BonusIcon::kLockPlace(43, 62);

BonusIcon::BonusIcon(GUI::Widget* owner, const BonusIconTextures* textures) : owner(owner), textures(textures) {}

BonusIcon::~BonusIcon() = default;

void BonusIcon::Setup(int level, const std::string& side, float delayTime, const IPoint& where)
{
    padlock.LoadTextures();
    showCount = 0;
    locked = true;
    lockPushed = false;
    levelNumber = level;
    position = where;
    delay = delayTime;
    initialDelay = delayTime;
    offsetPath.Clear();
    anglePath.Clear();
    // Anything other than "right" counts as the left side. For the right side the icon starts at
    // -40, overshoots to 3 and settles at 0. Both paths end at 0, so the change to state 2, which
    // draws without them, shows no jump.
    const bool right = side == "right";
    for (float key : {right ? -40.0f : 40.0f, right ? 3.0f : -3.0f, 0.0f})
        offsetPath.addKey(key);
    for (float key : {right ? -3.0f : 3.0f, 0.0f})
        anglePath.addKey(key);
    offsetPath.CalculateGradient(false);
    anglePath.CalculateGradient(false);
}

void BonusIcon::SetStars(const GameInfo::BonusLevel& entry)
{
    locked = false;
    showCount = entry.show;
    stars.clear();
    IPoint place(8, 11);
    float starDelay = 0.0f;
    // A record holds at most three stars; a larger count in a profile shows three.
    const int count = std::min(std::max(entry.star, 0), 3);
    for (int i = 0; i < count; ++i) {
        // Stars from showCount on appear one after the other: with show 1 and star 3 the delays
        // are 0, 0.2 and 0.4 seconds.
        if (i >= showCount)
            starDelay += 0.2f;
        stars.push_back(std::make_shared<BonusIconStar>(place, starDelay, textures ? textures->star : nullptr));
        place.x += 24;
    }
}

void BonusIcon::ResetToLocked()
{
    locked = true;
    showCount = 0;
    // Must run while the state is still 2, since MouseMove ignores the other states and the hover
    // would remain. It also leaves a negative lastPoint, so the next real move does not count as a
    // long jump that shakes the padlock.
    MouseMove(IPoint(-100, -100));
    appearTimer = 0.0f;
    delay = initialDelay;
    state = 0;
    glow = 0.0f;
    press = 0.0f;
}

// Starts the stars that ShowAllStars leaves out, those from showCount on.
void BonusIcon::AppearNewStars()
{
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (int(i) >= showCount)
            stars[i]->StartAppear();
}

void BonusIcon::ShowAllStars()
{
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (int(i) < showCount)
            stars[i]->ShowNow();
    // Skips the slide by putting the timer at its end.
    state = 2;
    appearTimer = kAppearDuration;
    delay = 0.0f;
}

void BonusIcon::StartAppear()
{
    for (const auto& star : stars)
        star->ShowNow();
    state = 1;
}

// Clear pixels of the table do not count as a hit. The open table serves as the shape for a locked
// icon too.
bool BonusIcon::HitTest(const IPoint& p)
{
    Render::Texture* open = TableOpen();
    return open && !open->IsTransparent(p.x - position.x, p.y - position.y);
}

void BonusIcon::Update(float dt)
{
    if (state == 0)
        return;
    if (state == 1) {
        delay -= dt;
        // Sets the padlock swinging once as the icon comes in; lockPushed is cleared again by
        // Setup.
        if (!lockPushed) {
            lockPushed = true;
            padlock.Push(1.0f);
        }
        if (delay < 0.0f) {
            appearTimer += dt;
            if (appearTimer > kAppearDuration) {
                state = 2;
                appearTimer = kAppearDuration;
            }
        }
    } else {
        // Holding the button builds the press up to its limit, and letting go or leaving the icon
        // takes it back at the same rate. The glow takes a quarter of a second either way.
        press = pressed && hovered ? std::min(kPressMax, press + dt) : std::max(0.0f, press - dt);
        glow = hovered ? std::min(1.0f, glow + 4.0f * dt) : std::max(0.0f, glow - 4.0f * dt);
    }
    for (const auto& star : stars)
        star->Update(dt);
    padlock.Update(dt);
}

void BonusIcon::MouseMove(const IPoint& p)
{
    if (state != 2)
        return;
    if (lastPoint.x < 0)
        lastPoint = p;
    const bool now = HitTest(p);
    if (now && !hovered)
        gameSounds().PlaySample("ButtonOnMouseBonus", false);
    hovered = now;
    // The padlock swings with the cursor's sideways speed: a move of 10 pixels pushes it by 0.5.
    if (hovered)
        padlock.Push(float(p.x - lastPoint.x) * 0.05f);
    lastPoint = p;
}

bool BonusIcon::MouseDown(const IPoint& p)
{
    padlock.MouseMove(IPoint(p.x - position.x - kLockPlace.x, p.y - position.y - kLockPlace.y));
    if (state != 2 || !hovered || locked)
        return false;
    gameSounds().PlaySample("ButtonClick", false);
    pressed = true;
    return true;
}

void BonusIcon::MouseUp(const IPoint&)
{
    if (state != 2)
        return;
    // Releasing the button away from the icon cancels the click. The flag is cleared before the
    // message goes out, so the owner finds the icon released.
    const bool click = pressed && hovered;
    pressed = false;
    if (click && owner)
        owner->AcceptMessage(Message("StartBonusLevel", std::to_string(levelNumber)));
}

float BonusIcon::OffsetX() const
{
    return offsetPath.getGlobalFrame(ease(appearTimer / kAppearDuration, 0.4f, 0.4f));
}

float BonusIcon::Angle() const
{
    return anglePath.getGlobalFrame(ease(appearTimer / kAppearDuration, 0.4f, 0.4f));
}

// Grows along a quarter sine, up to 1.05 at full glow.
float BonusIcon::Scale() const { return 1.0f + 0.05f * std::sin(glow * kPi / 2.0f); }

FPoint BonusIcon::ShadowOffset() const { return LerpPoint(FPoint(0.0f, 0.0f), FPoint(4.0f, -6.0f), glow); }

FPoint BonusIcon::PressOffset() const
{
    // A full press moves the table by half the largest shadow offset, so it seems to sink towards
    // its shadow.
    return LerpPoint(FPoint(0.0f, 0.0f), FPoint(2.0f, -3.0f), press / kPressMax);
}

// Half of the full press gives an alpha of 15, and the largest is 30.
int BonusIcon::DarkAlpha() const { return int(std::min(press / kPressMax, 1.0f) * 30.0f); }

void BonusIcon::Draw()
{
    Render::Texture* open = TableOpen();
    if (!open || state == 0)
        return;
    const float cx = float(open->GetBitmapRect().width) / 2.0f;
    const float cy = float(open->GetBitmapRect().height) / 2.0f;
    renderDevice.PushMatrix();
    if (state == 1) {
        const float t = appearTimer / kAppearDuration;
        Translate(float(position.x) + OffsetX(), float(position.y));
        // Moves the origin to the middle of the table and back, so that it turns about its centre
        // and not its corner.
        Translate(cx, cy);
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), Angle());
        Translate(-cx, -cy);
        PushAlpha(Clamp01(t));
        DrawBody();
        PopAlpha();
    } else {
        const float s = Scale();
        Translate(float(position.x), float(position.y));
        Translate(cx, cy);
        renderDevice.Scale(s, s, 1.0f);
        Translate(-cx, -cy);
        DrawBody();
    }
    renderDevice.PopMatrix();
}

void BonusIcon::DrawBody()
{
    Render::Texture* open = TableOpen();
    // The shadow is drawn before the press offset is applied, so it stays in place while the table
    // moves. Without glow it is fully transparent.
    PushAlpha(Clamp01(glow));
    PushColor(Color(0, 0, 0, 70));
    open->DrawAtF(ShadowOffset());
    PopColor();
    PopAlpha();

    renderDevice.PushMatrix();
    const FPoint pressOffset = PressOffset();
    Translate(pressOffset.x, pressOffset.y);
    if (locked) {
        if (textures->tableClose)
            textures->tableClose->Draw(IPoint(0, 0));
    } else {
        open->Draw(IPoint(0, 0));
        renderDevice.SetBlendMode(2);
        PushAlpha(std::min(glow, 1.0f) * 0.2f);
        open->Draw(IPoint(0, 0));
        PopAlpha();
        // Put back at once, or the stars and the number would be drawn with the blending of the
        // highlight.
        renderDevice.SetBlendMode(0);
    }
    for (const auto& star : stars)
        star->Draw();
    if (locked) {
        renderDevice.PushMatrix();
        Translate(float(kLockPlace.x), float(kLockPlace.y));
        padlock.Draw();
        renderDevice.PopMatrix();
    } else {
        SetCurrentFont("BonusGreen");
        PrintText(43, 43, std::to_string(levelNumber), 1.0f, 2, false);
    }
    // Drawn last so that the press darkens stars, padlock and number along with the table.
    PushColor(Color(0, 0, 0, DarkAlpha()));
    open->Draw(IPoint(0, 0));
    PopColor();
    renderDevice.PopMatrix();
}
