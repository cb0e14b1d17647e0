/*
 * Runs the boxes of a hidden-object scene and the items that lie in them. A click flips a box's
 * state, Update then moves its progress towards 1 in state 0 and towards 0 in state 1, and the
 * pictures, the slide and the hit shape follow from that progress. An item asks its parent's
 * GetShadePoint how far the box has moved and derives its own fade, shift and readiness for clicks
 * from the z it gets. MouseMove has to come before OnClick, because a click relies on the hover
 * flag stored there.
 */
#include "ispy/ISpyBox.h"

#include "base/GameSounds.h"
#include "ispy/ISpyAttributes.h"
#include "ispy/ISpyField.h"

#include "app/Cursor.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

// Over a progress of 0 to 1, cos(progress * kHalfPi) falls from 1 to 0 and the sine rises from 0
// to 1. Rounding can leave the cosine a hair below 0 at the end, so opacities made from it are
// clamped.
const float kHalfPi = 3.14159265f / 2.0f;

void PlaySound(const std::string& name)
{
    gameSounds().PlaySample(name, false);
}

void ShowActiveCursor()
{
    if (Core::Cursor* cursor = Core::GetCurrentCursor())
        cursor->ShowActive();
}

// The click pause runs down while it is positive. Once it is used up it
// reads negative, also when a step lands exactly on 0 (a pause stuck at 0
// would keep the box from ever toggling again).
void RunClickTimer(float& timer, float dt)
{
    if (timer > 0.0f) {
        timer -= dt;
        if (timer <= 0.0f)
            timer = -1.0f;
    }
}

// Progress towards 1 in state 0 and towards 0 in state 1, at `rate` a second.
void RunProgress(float& progress, int state, float rate, float dt)
{
    // The limits keep a long frame from overshooting, so progress comes to rest on exactly 0 or 1.
    if (state == 0 && progress < 1.0f)
        progress = std::min(1.0f, progress + rate * dt);
    else if (state == 1 && progress > 0.0f)
        progress = std::max(0.0f, progress - rate * dt);
}

bool Opaque(Render::Texture* texture, const IPoint& p)
{
    return texture && texture->IsOpaque(p.x, p.y);
}

void DrawPicture(Render::Texture* texture, float alpha)
{
    // Leaves before PushAlpha, so the push and the pop stay paired.
    if (!texture)
        return;
    PushAlpha(ISpyAttributes::Opacity(alpha));
    texture->Bind(0, 0);
    texture->Draw(IPoint(0, 0));
    PopAlpha();
}

// The box's offset attributes; absent ones read 0.
Vector3 ReadOffset(TiXmlElement* attributes)
{
    using namespace ISpyAttributes;
    return Vector3(Distance(Float(attributes, "offset_x", 0.0f)), Distance(Float(attributes, "offset_y", 0.0f)), 0.0f);
}

// Lists the required attributes that are missing, or "" when none is.
std::string Missing(TiXmlElement* attributes, std::initializer_list<const char*> names)
{
    // With no "attributes" element at all, each name in the list counts as missing.
    std::string missing;
    for (const char* name : names)
        if (!ISpyAttributes::Has(attributes, name))
            missing += std::string(missing.empty() ? "" : ", ") + "\"" + name + "\"";
    return missing;
}

} // namespace

// ---- ISpyBox -----------------------------------------------------------------------

ISpyBox::ISpyBox(TiXmlElement* element, ISpyField* owner)
    : ISpyItem(element, owner)
{
    using namespace ISpyAttributes;
    TiXmlElement* attributes = Of(element);
    const std::string missing = Missing(attributes, {"texture_second", "aura", "offset_x", "offset_y"});
    // A gap is only reported; the box is still built, with null textures and zero offsets in place
    // of what is absent.
    if (!missing.empty())
        Log("the box \"" + objectId + "\" has no " + missing +
            "; without them it has no closed picture, is clicked on its own picture and does not slide");
    offset = ReadOffset(attributes);
    secondTexture = Texture(owner, attributes, "texture_second");
    aura = Texture(owner, attributes, "aura");
    // Worked out here as well as in Update, so that drawing, a hit test or an item's question
    // before the first Update finds values that match progress.
    eased = ease(progress, 0.3f, 0.3f);
    offsetNow = LerpVector3(Vector3(), offset, eased);
}

void ISpyBox::Update(float dt)
{
    // At 10 a second a full move takes a tenth of a second: with steps of 0.016 s progress grows
    // by 0.16 and reaches 1 on the seventh. eased and offsetNow are derived below, after this
    // step, or they would lag a frame behind.
    RunProgress(progress, state, 10.0f, dt);
    RunClickTimer(clickTimer, dt);
    eased = ease(progress, 0.3f, 0.3f);
    offsetNow = LerpVector3(Vector3(), offset, eased);
}

void ISpyBox::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(origin.ToVector3() + offsetNow);
    // The second picture fades in during the latter half of the move only: eased 0.5 gives v = 0,
    // 0.75 gives 0.5 and 1 gives 1. The first picture fades out by the same amount.
    const float v = eased > 0.5f ? (eased - 0.5f) * 2.0f : 0.0f;
    DrawPicture(texture, 1.0f - v);
    DrawPicture(secondTexture, v);
    renderDevice.PopMatrix();
}

bool ISpyBox::HitTest(const IPoint& point)
{
    // Uses the same slide as Draw, so the clickable shape travels with the picture. Subtracting
    // this position turns the point into texture coordinates.
    const IPoint at = FPoint(static_cast<float>(origin.x) + offsetNow.x, static_cast<float>(origin.y) + offsetNow.y)
                          .ToIPoint();
    return Opaque(aura ? aura : texture, point - at);
}

bool ISpyBox::OnClick(const IPoint&)
{
    if (!mouseOver)
        return false;
    // While the pause runs, a click on the box still returns true but leaves the state alone, so
    // quick double clicks do not shut it again at once.
    if (clickTimer < 0.0f) {
        clickTimer = kISpyBoxClickPause;
        if (state == 1) {
            state = 0;
            PlaySound("BoxIn");
        } else {
            state = 1;
            PlaySound("BoxOut");
        }
    }
    return true;
}

void ISpyBox::MouseMove(const IPoint& point)
{
    ISpyItem::MouseMove(point);
    mouseOver = HitTest(point);
    if (mouseOver)
        ShowActiveCursor();
}

void ISpyBox::AcceptMessage(const Message& message)
{
    ISpyItem::AcceptMessage(message);
    // The data is compared with the box's own id: a click on another box sends this one back to
    // state 0. Without the comparison, the clicked box would be reset along with the rest.
    if (message.is("ClickOnBox") && message.getData() != objectId)
        state = 0;
}

Vector3 ISpyBox::GetShadePoint(const FPoint&, bool)
{
    // What ISpyBoxChild builds on: x and y are the current slide, and z runs from 0 when the box
    // is shut (state 0, eased 1) to 1 when it is fully out (state 1, eased 0). The arguments play
    // no part.
    return Vector3(offsetNow.x, offsetNow.y, 1.0f - eased);
}

// ---- ISpyBoxAnim -------------------------------------------------------------------

ISpyBoxAnim::ISpyBoxAnim(TiXmlElement* element, ISpyField* owner)
    : ISpyItem(element, owner)
{
    using namespace ISpyAttributes;
    TiXmlElement* attributes = Of(element);
    if (!Has(attributes, "texture_second"))
        Log("the turning box \"" + objectId + "\" has no \"texture_second\"; it has no closed picture");
    secondTexture = Texture(owner, attributes, "texture_second");
}

void ISpyBoxAnim::Update(float dt)
{
    RunProgress(progress, state, 4.0f, dt);
    RunClickTimer(clickTimer, dt);
}

void ISpyBoxAnim::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(origin.ToVector3());
    // Halfway through, both pictures have an opacity of about 0.71 rather than 0.5, so the box
    // does not look thin in the middle of the turn.
    DrawPicture(texture, std::cos(progress * kHalfPi));
    DrawPicture(secondTexture, std::sin(progress * kHalfPi));
    renderDevice.PopMatrix();
}

bool ISpyBoxAnim::HitTest(const IPoint& point)
{
    // The hit shape changes over at the point where both pictures are equally strong. Without a
    // second picture the first one answers throughout.
    Render::Texture* shape = progress < 0.5f || !secondTexture ? texture : secondTexture;
    return Opaque(shape, point - origin);
}

bool ISpyBoxAnim::OnClick(const IPoint&)
{
    if (!mouseOver)
        return false;
    if (clickTimer < 0.0f) {
        clickTimer = kISpyBoxClickPause;
        if (state == 1) {
            state = 0;
            PlaySound("BoxRotateIn");
        } else {
            state = 1;
            PlaySound("BoxRotateOut");
        }
    }
    return true;
}

void ISpyBoxAnim::MouseMove(const IPoint& point)
{
    ISpyItem::MouseMove(point);
    mouseOver = HitTest(point);
    if (mouseOver)
        ShowActiveCursor();
}

// ---- ISpyBoxAnimNew ----------------------------------------------------------------

ISpyBoxAnimNew::ISpyBoxAnimNew(TiXmlElement* element, ISpyField* owner)
    : ISpyItem(element, owner)
{
    using namespace ISpyAttributes;
    TiXmlElement* attributes = Of(element);
    offset = ReadOffset(attributes);
    const bool slides = offset.x > 0.0f || offset.y > 0.0f;
    outSound = slides ? "BoxOut" : "BoxRotateOut";
    inSound = slides ? "BoxIn" : "BoxRotateIn";
    const char* disable = Text(attributes, "disable_sound");
    // Only the exact text "true" mutes the box; another value, such as "1", leaves the sound on.
    soundOn = !(disable && std::string(disable) == "true");
    aura = Texture(owner, attributes, "aura");
    // The presence of the attribute decides, not its value. State and progress are then set as a
    // matching pair, so the box starts at rest: hidden with "first" (0 and 1), shown without it (1
    // and 0).
    first = Has(attributes, "first");
    state = first ? 0 : 1;
    progress = first ? 1.0f : 0.0f;
}

void ISpyBoxAnimNew::Update(float dt)
{
    RunProgress(progress, state, 6.0f, dt);
    RunClickTimer(clickTimer, dt);
}

void ISpyBoxAnimNew::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(origin.ToVector3());
    renderDevice.Translate(LerpVector3(Vector3(), offset, progress));
    DrawPicture(texture, Math::Clamp(0.0f, 1.0f, std::cos(progress * kHalfPi)));
    renderDevice.PopMatrix();
}

bool ISpyBoxAnimNew::HitTest(const IPoint& point)
{
    // Past the middle of its fade the box gives up its clicks. At 6 a second that is about 0.08 s
    // after it starts to leave from progress 0.
    if (progress >= 0.5f)
        return false;
    return Opaque(aura ? aura : texture, point - origin);
}

bool ISpyBoxAnimNew::OnClick(const IPoint&)
{
    if (!mouseOver)
        return false;
    if (clickTimer < 0.0f) {
        clickTimer = kISpyBoxClickPause;
        if (state == 1) {
            state = 0;
            // The box that carries "first" plays the closing sound when it is clicked away, and
            // one without it plays the opening sound. The way back to state 1 is silent.
            if (soundOn)
                PlaySound(first ? inSound : outSound);
            // The parent is told the opposite of this box's new state: BOX_OUT sets it to 1, so it
            // fades in while this box fades out. BOX_IN in the other branch sets it to 0.
            if (parent)
                parent->AcceptParentMessage(Message("ChangeState", "BOX_OUT"));
        } else {
            state = 1;
            if (parent)
                parent->AcceptParentMessage(Message("ChangeState", "BOX_IN"));
        }
    }
    return true;
}

void ISpyBoxAnimNew::AcceptParentMessage(const Message& message)
{
    if (!message.is("ChangeState"))
        return;
    // Sets the state alone and leaves the fade to Update. The message is not passed on and the
    // click pause is not started; other data changes nothing.
    if (message.getData() == "BOX_IN")
        state = 0;
    else if (message.getData() == "BOX_OUT")
        state = 1;
}

void ISpyBoxAnimNew::MouseMove(const IPoint& point)
{
    ISpyItem::MouseMove(point);
    mouseOver = HitTest(point);
    if (mouseOver)
        ShowActiveCursor();
}

Vector3 ISpyBoxAnimNew::GetShadePoint(const FPoint&, bool)
{
    // Here z is the plain progress, 0 while the box is shown and 1 once it is gone. That is the
    // reverse of ISpyBox, so an item written for one kind of box cannot read the other.
    return Vector3(0.0f, 0.0f, progress);
}

// ---- ISpyBoxChild ------------------------------------------------------------------

ISpyBoxChild::ISpyBoxChild(TiXmlElement* element, ISpyField* owner)
    : ISpyPurchase(element, owner)
{
    using namespace ISpyAttributes;
    TiXmlElement* attributes = Of(element);
    revealShift.x = Distance(Float(attributes, "dx", 0.0f));
    if (Has(attributes, "dy")) {
        revealShift.y = Distance(Float(attributes, "dy", 0.0f));
    } else {
        // Without "dy" each item gets a vertical shift of its own: a draw of 16384 gives r = 0.5
        // and a shift of -5.
        const float r = static_cast<float>(RandomDraw()) / 32768.0f;
        revealShift.y = -(3.0f + 4.0f * r);
    }
}

ISpyBox* ISpyBoxChild::Box()
{
    // The cast gives null for a missing parent and for a parent of another class alike. Update,
    // drawing and hit tests all come through here, so the flag keeps the log to one line per item.
    ISpyBox* box = dynamic_cast<ISpyBox*>(parent.get());
    if (!box && !reported) {
        reported = true;
        ISpyAttributes::Log("the box item \"" + objectId + "\" does not lie in a \"Box\"; it is not shown");
    }
    return box;
}

void ISpyBoxChild::Update(float dt)
{
    Box(); // reports a missing box with the first frame
    ISpyPurchase::Update(dt);
}

void ISpyBoxChild::DrawTexture()
{
    ISpyBox* box = Box();
    if (!box)
        return;
    renderDevice.PushMatrix();
    const float z = box->GetShadePoint(FPoint(), false).z;
    // The item stays invisible until the box is half out: z up to 0.5 gives v = 1, 0.75 gives 0.5
    // and 1 gives 0. As v falls the item fades in and settles from revealShift onto its place. A
    // found item skips both effects.
    const float v = std::min(1.0f, (1.0f - z) * 2.0f);
    // Kept in a constant so that PopAlpha below matches PushAlpha even if drawing were to change
    // the answer of IsFound.
    const bool found = IsFound();
    if (!found) {
        PushAlpha(ISpyAttributes::Opacity(1.0f - v));
        renderDevice.Translate(revealShift * v);
    }
    ISpyPurchase::DrawTexture();
    if (!found)
        PopAlpha();
    renderDevice.PopMatrix();
}

bool ISpyBoxChild::HitTest(const IPoint& point)
{
    // A box is needed even for alwaysHit and for a found item. Otherwise z must be above 0.95, so
    // an item cannot be taken while its box is still visibly moving.
    ISpyBox* box = Box();
    if (!box)
        return false;
    // The test run's "win" takes an item still shut in its box as well.
    if (alwaysHit || box->GetShadePoint(FPoint(), false).z > 0.95f || IsFound())
        return ISpyPurchase::HitTest(point);
    return false;
}

IPoint ISpyBoxChild::GetPosition()
{
    IPoint slide;
    if (ISpyBox* box = Box()) {
        // Only the box's slide is added, so the position follows the box but leaves out the small
        // revealShift.
        const Vector3 offsetNow = box->GetShadePoint(FPoint(), false);
        slide = FPoint(offsetNow.x, offsetNow.y).ToIPoint();
    }
    return slide + effectPoint;
}

// ---- ISpyBoxAnimNewChild -----------------------------------------------------------

ISpyBoxAnimNewChild::ISpyBoxAnimNewChild(TiXmlElement* element, ISpyField* owner)
    : ISpyPurchase(element, owner)
{
    revealOffset = ReadOffset(ISpyAttributes::Of(element));
}

void ISpyBoxAnimNewChild::Update(float dt)
{
    // A parent of whatever class will do here, unlike in ISpyBoxChild, because only GetShadePoint
    // is asked of it.
    if (!parent && !reported) {
        reported = true;
        ISpyAttributes::Log("the box item \"" + objectId + "\" has no box; it is not shown");
    }
    ISpyPurchase::Update(dt);
}

void ISpyBoxAnimNewChild::DrawTexture()
{
    if (!parent)
        return;
    renderDevice.PushMatrix();
    if (IsFound()) {
        revealAlpha = 1.0f;
    } else {
        const float z = parent->GetShadePoint(FPoint(0.0f, 0.0f), true).z;
        // Kept in a member because HitTest reads it: whether the item can be clicked depends on
        // how it was last drawn. With z = 0 it is opaque and in place; as z grows it fades and
        // moves towards revealOffset.
        revealAlpha = ISpyAttributes::Opacity(std::cos(z * kHalfPi));
        renderDevice.Translate(LerpVector3(Vector3(), revealOffset, z));
    }
    PushAlpha(revealAlpha);
    ISpyPurchase::DrawTexture();
    PopAlpha();
    renderDevice.PopMatrix();
}

bool ISpyBoxAnimNewChild::HitTest(const IPoint& point)
{
    // An opacity above 0.8 means z below about 0.41, so the item can be taken slightly before its
    // box has come to rest.
    if (alwaysHit || revealAlpha > 0.8f || IsFound())
        return ISpyPurchase::HitTest(point);
    return false;
}
