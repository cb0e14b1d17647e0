/*
 * Carries a found quest item through its life in the panel: it pulses where it was found, flies to
 * its place, rests there, is carried by the mouse and vanishes at its last use. One state variable
 * steers this: Update moves it on as stateTime passes 1, mouse presses switch between InPanel and
 * Taken, and Render draws from splines that BuildMotion made, so BuildMotion has to follow a
 * change to a moving state. The aura kind adds a list of steps and matches the carried item
 * against the front one. The owner knows what is carried; results go to the ranch as messages.
 */
#include "hub/ShopQuestItems.h"

#include "hub/ShopQuestController.h"

#include "base/GameGlobals.h"
#include "base/GameSounds.h"
#include "controls/HintWindow.h"

#include "app/Input.h"
#include "core/Convert.h"
#include "core/IResourceManager.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"
#include "gui/SmoothStateVisual.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextTable.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Half of the square an item answers the mouse in, and the offset of the
// point the ranch is told about from the item's place.
const int kHitHalf = 38;
// Counted from the corner at place minus 38 with both edges included, so an item at x = 100
// answers from 62 to 139.
const int kHitSize = 77;

void Play(const char* sample) { gameSounds().PlaySample(sample, false); }

FPoint ToF(const IPoint& p) { return FPoint(float(p.x), float(p.y)); }

void Translate(const FPoint& p) { renderDevice.Translate(Vector3(p.x, p.y, 0.0f)); }

// A finite value for the drawing transforms: an odd size or angle from a
// saved or found item never reaches the matrix as a NaN.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The point in the box of that corner and size, edges included; computed
// wide, so a place near the ends of int does not overflow.
bool InBox(const IPoint& p, long long x, long long y, long long w, long long h)
{
    return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
}

// A place moved by an offset, kept within int.
IPoint Moved(const IPoint& p, long long dx, long long dy)
{
    // The offsets are long long, so the sums are formed wide and cut back to int only here.
    auto clamp = [](long long v) { return int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v))); };
    return IPoint(clamp(p.x + dx), clamp(p.y + dy));
}

// A name listed with the value 0 counts as not listed. Using find keeps the lookup from adding
// names to the table.
bool InGlintList(const std::string& name)
{
    const auto it = GlintNames.find(name);
    return it != GlintNames.end() && it->second != 0;
}

// Folds the running clock into a phase that repeats every 2: a clock of 5.3 gives trunc(2.65) = 2,
// and so 5.3 - 4 = 1.3.
float ClockPhase()
{
    const float c = RanchClock;
    return c - 2.0f * std::trunc(c * 0.5f);
}

} // namespace

// ---- the plain item -----------------------------------------------------------------------------------

ShopQuestItem::ShopQuestItem(const std::string& nameTex_, float size_, float angle_, const IPoint& pos_,
                             const IPoint& scenePos_, const std::string& nameItem_, int countClicks_,
                             const std::string& effectItemName_, ShopQuestController* owner_)
    : owner(owner_), scenePos(scenePos_), pos(pos_), nameTex(nameTex_), nameItem(nameItem_),
      countClicks(countClicks_), size(size_), angle(angle_), effectItemName(effectItemName_)
{
    texture = Core::resourceManager.GetTexture(nameTex, true);
    StartOwnEffect();
    // For these two names the ranch is told here, at construction, and not when Update ends the
    // flight. The point sent is the panel place plus (42, 36), so (100, 50) goes out as (142, 86).
    if (nameItem == "Magnit" || nameItem == "Verevka") {
        Message flown("OnEndFlyFindedQuestItem", nameItem);
        flown.getVariables().setPoint("pos", Moved(pos, 42, 36));
        SendToRanch(flown);
    }
    // The tooltip's text key is quest name, item name and "QuestToolTip" joined. UseItemOn builds
    // the same key when an aura item is renamed, so the two must stay alike.
    const std::string quest = owner ? owner->GetQuestName() : std::string();
    toolTip.reset(new HintWindow(quest + nameItem + "QuestToolTip", IPoint(0, 0), IPoint(0, 0), 100,
                                 "#QuestTooltipTexture", true));
    toolTip->SetWaitTime(0.0f);
    BuildMotion();
}

ShopQuestItem::~ShopQuestItem()
{
    hintEffects.KillAll();
    ownEffects.KillAll();
}

// Placed at the origin because Render moves the matrix to the mouse before it draws this effect.
// An empty name means the item has none and is carried as its picture.
void ShopQuestItem::StartOwnEffect()
{
    if (effectItemName.empty())
        return;
    if (ParticleEffect* effect = ownEffects.AddEffect(effectItemName)) {
        effect->SetPosition(FPoint(0.0f, 0.0f));
        effect->Reset();
    }
}

// HasLayer is asked before getLayer, and a missing layer or widget drops the message silently, so
// callers cannot tell whether the ranch got it.
void ShopQuestItem::SendToRanch(const Message& message)
{
    Core::GUIManager& manager = Core::guiManager();
    Layer* layer = manager.HasLayer("Garden") ? manager.getLayer("Garden") : nullptr;
    if (GUI::Widget* ranch = layer ? layer->getWidget("Garden") : nullptr)
        ranch->AcceptMessage(message);
}

// An empty answer stands both for no owner and for nothing carried; callers treat the two alike,
// as no drop at all.
std::string ShopQuestItem::HeldItem()
{
    if (!owner)
        return std::string();
    Message query("Quest Command");
    query.getVariables().setString("Quest Message", "Get Active Item");
    const Message answer = owner->QueryState(query);
    return answer.is("Have Active Item") ? answer.getData() : std::string();
}

// Reads nameItem as the aura's name, so an item about to be renamed must call this first, or the
// script would hear the new name.
void ShopQuestItem::TellScript(const std::string& held, bool accepted)
{
    Message tell("Sent Message To Script");
    tell.getVariables().setString("itemName", held);
    tell.getVariables().setString("auraName", nameItem);
    tell.getVariables().setBool("AcceptChoose", accepted);
    if (accepted) {
        Play("quest_item_aura");
        SendToRanch(tell);
    } else {
        // The refusal reaches the ranch after its sound.
        Play("quest_item_wrong");
        SendToRanch(tell);
    }
}

// Fills the splines for the current state, so state has to be set before the call. Render reads
// them at the eased stateTime, from 0 to 1. States that are drawn without splines leave the old
// keys alone.
void ShopQuestItem::BuildMotion()
{
    if (state == Appearing) {
        // Two equal keys hold the item still at the spot where it was found while the scale and
        // the shadow move.
        pathSpline.Clear();
        pathSpline.addKey(ToF(scenePos));
        pathSpline.addKey(ToF(scenePos));
        scaleSpline.Clear();
        // With size 0.8 the keys are 0.8, 0.88, 0.8, 1.0 and 0.8. The last one equals the first
        // scale key of the flight, so the change to Flying makes no jump.
        for (float k : {1.0f, 1.1f, 1.0f, 1.25f, 1.0f})
            scaleSpline.addKey(k * size);
        angleSpline.Clear();
        angleSpline.addKey(angle);
        angleSpline.addKey(angle);
        shadowSpline.Clear();
        // Five keys, as in the scale: the shadow stands off at the two swollen keys and closes up
        // at the others, which makes the item seem to rise toward the viewer.
        for (int i = 0; i < 5; ++i)
            shadowSpline.addKey(i % 2 ? FPoint(10.0f, -7.0f) : FPoint(0.0f, 0.0f));
    } else if (state == Flying) {
        // The flight bends through a random middle point. A draw of 16384 gives dy = 100 here and
        // dx = 0 below; a draw of 0 gives dy = 0 and dx = -200.
        const int dy = int(float(RandomDraw()) / 32768.0f * 200.0f);
        const int dx = int(float(RandomDraw()) / 32768.0f * 400.0f) - 200;
        FPoint mid(float(scenePos.x) + float(dx), float(scenePos.y) + float(dy));
        const float width = float(renderDevice.GetScreenWidth());
        const float height = float(renderDevice.GetScreenHeight());
        // Keeps the middle point 35 pixels inside the edges tested here. The left test comes after
        // the right one, so it wins on a screen narrower than 70.
        if (mid.x > width - 35.0f)
            mid.x = width - 35.0f;
        if (mid.x < 35.0f)
            mid.x = 35.0f;
        if (mid.y > height - 35.0f)
            mid.y = height - 35.0f;
        pathSpline.Clear();
        pathSpline.addKey(ToF(scenePos));
        pathSpline.addKey(mid);
        pathSpline.addKey(ToF(pos));
        // Scale ends at 1 and angle at 0 because the resting item is drawn with neither size nor
        // angle; other end values would make it snap on landing.
        scaleSpline.Clear();
        scaleSpline.addKey(size);
        scaleSpline.addKey(1.0f);
        angleSpline.Clear();
        angleSpline.addKey(angle);
        angleSpline.addKey(0.0f);
        shadowSpline.Clear();
        shadowSpline.addKey(FPoint(0.0f, 0.0f));
        // The five equal keys hold the shadow at its distance for the middle of the flight, while
        // the zero keys around them join it to the item at take-off and landing.
        for (int i = 0; i < 5; ++i)
            shadowSpline.addKey(FPoint(15.0f, -10.0f));
        shadowSpline.addKey(FPoint(0.0f, 0.0f));
    } else if (state == Vanishing) {
        // Swells to 1.3 and shrinks to nothing. These keys leave out size, since the item was
        // carried at full scale. The path is not rebuilt because Render places a vanishing item by
        // usePos.
        scaleSpline.Clear();
        for (float k : {1.0f, 1.3f, 0.0f})
            scaleSpline.addKey(k);
    } else {
        return;
    }
    // Done once for all branches, after the keys are in place, since the gradients are worked out
    // from the keys.
    scaleSpline.CalculateGradient(false);
    angleSpline.CalculateGradient(false);
    pathSpline.CalculateGradient(false);
    shadowSpline.CalculateGradient(false);
}

// The plain item takes no steps and ignores them, so a caller can add actions without asking which
// kind it holds; the aura item overrides this.
void ShopQuestItem::AddAction(const std::string&, const std::string&, const std::string&, const std::string&, int,
                              const std::string&)
{
}

// Draws with the top left corner at the origin; the caller sets place, turn and scale in the
// matrix. Render also calls this for the shadow, with a dark colour pushed.
void ShopQuestItem::Draw()
{
    if (!texture)
        return;
    texture->Bind();
    texture->Draw(IPoint(0, 0));
    // One grid cell for every full 10 pixels: a picture 85 wide gets 8 columns.
    const int columns = texture->GetBitmapRect().width / 10;
    const int rows = texture->GetBitmapRect().height / 10;
    if (InGlintList(nameItem))
        DrawTextureGrid(texture, columns, rows, 8.0f, ClockPhase(), 255, Color(255, 255, 255));
    else if (glowOn)
        DrawTextureGrid(texture, columns, rows, 8.0f, glowPhase, 255, Color(255, 255, 255));
}

void ShopQuestItem::Update(float dt)
{
    if (state == Gone)
        return;
    // StartGlow sets a delay of 2, during which the phase stays 0. Once it has run out, the delay
    // is pinned at -1 so that this branch is entered again in the next frames, and the phase
    // climbs from 0 to 1 before the glow turns itself off.
    if (glowOn) {
        glowDelay -= dt;
        if (glowDelay < 0.0f) {
            glowDelay = -1.0f;
            glowPhase += dt;
            if (glowPhase > 1.0f) {
                glowOn = false;
                glowPhase = 1.0f;
            }
        }
    }
    toolTip->Update(dt);
    if (HitTest(Core::InputState::GetMousePos())) {
        if (!toolTip->shown)
            toolTip->Show(false);
        // Relative to the item's place, not to the screen, because Render draws the tooltip after
        // moving the matrix there: centred across and 34 below.
        toolTip->SetPosition(IPoint(-(toolTip->width / 2), 34));
    } else {
        toolTip->Hide(0.0f);
    }
    switch (state) {
    case Appearing:
        stateTime += dt;
        if (stateTime > 1.0f) {
            state = Flying;
            stateTime = 0.0f;
            BuildMotion();
        }
        break;
    // At a rate of 0.7 the flight lasts about 1.43 times as long as the appearing before it.
    case Flying:
        stateTime += 0.7f * dt;
        if (stateTime > 1.0f) {
            state = InPanel;
            stateTime = 0.0f;
        }
        break;
    // The rate of 4 ends this in a quarter of a time unit. Gone is final for Update, Render and
    // MouseDown, which all return at once on it.
    case Vanishing:
        stateTime += 4.0f * dt;
        if (stateTime > 1.0f) {
            stateTime = 1.0f;
            state = Gone;
        }
        break;
    // Hover climbs or falls at 10 per time unit and is held between 0 and 1, so the lift takes a
    // tenth of a unit and can turn back midway.
    case InPanel:
        if (HitTest(mousePos))
            hover = std::min(1.0f, hover + 10.0f * dt);
        else
            hover = std::max(0.0f, hover - 10.0f * dt);
        stateTime = 0.0f;
        break;
    default: break;
    }
    // Runs beside the state, so a slide to another place goes on even if the item is picked up
    // meanwhile.
    if (moving) {
        moveTime += 5.0f * dt;
        if (moveTime > 1.0f) {
            moveTime = 1.0f;
            moving = false;
        }
    }
}

bool ShopQuestItem::HitTest(const IPoint& point)
{
    return InBox(point, pos.x - kHitHalf, pos.y - kHitHalf, kHitSize, kHitSize);
}

bool ShopQuestItem::MouseDown(const IPoint& point)
{
    if (state == Gone)
        return false;
    // A press on the strip with x from 231 to 839 and y from 1 to 59 puts the carried item back,
    // unless a free item lies there. Returning at once keeps the same press from reaching the take
    // test below, which could pick the item up again. The false leaves the press unclaimed.
    if (state == Taken && owner && !owner->IsOverFreeItem() && point.x > 230 && point.x < 840 && point.y > 0 &&
        point.y < 60) {
        state = InPanel;
        return false;
    }
    // The right button puts the item back wherever the mouse is, and claims the press.
    if (Core::InputState::IsRightButtonDown() && state == Taken) {
        state = InPanel;
        return true;
    }
    if (HitTest(point) && state == InPanel) {
        Play("quest_item_take");
        state = Taken;
        return true;
    }
    return false;
}

// Releasing the mouse over the item is handled as a message to itself, so a release and a message
// from elsewhere take the same path.
void ShopQuestItem::MouseUp(const IPoint& point)
{
    if (HitTest(point))
        AcceptMessage(Message("GetShopItem", nameItem));
}

// The message's data names the item it is meant for; other items in the row ignore it.
void ShopQuestItem::AcceptMessage(const Message& message)
{
    if (message.getData() != nameItem)
        return;
    // Puts the item in the hand from whatever state it is in, then runs the ordinary take message
    // as well.
    if (message.is("GetShopItemFromTrain")) {
        state = Taken;
        Play("quest_item_take");
        AcceptMessage(Message("GetShopItem", nameItem));
    } else if (message.is("GetShopItem")) {
        // A plain item accepts nothing, so a different item dropped on it is refused. The name
        // test keeps the item from refusing itself while it is the one carried.
        const std::string held = HeldItem();
        if (!held.empty() && held != nameItem)
            TellScript(held, false);
    }
}

std::string ShopQuestItem::GetTypeName() const { return "ShopQuestItem"; }
int ShopQuestItem::GetWidth() const { return texture ? texture->GetBitmapRect().width : 0; }
int ShopQuestItem::GetHeight() const { return texture ? texture->GetBitmapRect().height : 0; }
std::string ShopQuestItem::GetWaitedItemInPanel() { return std::string(); }

// Neither the state nor scenePos is written, so the saved data does not say whether the item was
// flying, resting or carried.
void ShopQuestItem::SaveToXml(TiXmlElement* element) const
{
    if (!element)
        return;
    element->SetAttribute("nameText", nameTex);
    element->SetAttribute("size", FloatToString(size));
    element->SetAttribute("angle", FloatToString(angle));
    element->SetAttribute("x", std::to_string(pos.x));
    element->SetAttribute("y", std::to_string(pos.y));
    element->SetAttribute("nameItem", nameItem);
    element->SetAttribute("countClicks", std::to_string(countClicks));
    element->SetAttribute("effectItemName", effectItemName);
    // The type written is not the text of GetTypeName: an aura item answers
    // "ShopQuestItemWithAura" but is saved as "ShopQuestItemAura".
    element->SetAttribute("type", GetTypeName() == "ShopQuestItem" ? "ShopQuestItem" : "ShopQuestItemAura");
}

// The place changes at once, so hit tests already use the new spot while Render still slides the
// picture from prevPos.
void ShopQuestItem::MoveTo(const IPoint& point)
{
    prevPos = pos;
    pos = point;
    moveTime = 0.0f;
    moving = true;
}

void ShopQuestItem::SetMousePos(const IPoint& point)
{
    if (state != Gone)
        mousePos = point;
}

// With a count of 3 the first two uses lower it to 1 and the third makes the item vanish. A count
// that starts at 0 or below moves away from 1, so such an item is not used up.
void ShopQuestItem::Use()
{
    if (countClicks == 1) {
        ownEffects.KillAll();
        stateTime = 0.0f;
        state = Vanishing;
        // Kept because the item shrinks where it was used, even if the mouse moves on.
        usePos = Core::InputState::GetMousePos();
        BuildMotion();
    } else {
        countClicks -= 1;
    }
}

// The effect gets the item's screen place, since Render draws hintEffects after the matrices are
// popped.
void ShopQuestItem::StartGlow()
{
    if (ParticleEffect* effect = hintEffects.AddEffect("HintButterflyQuest")) {
        effect->SetPosition(ToF(pos));
        effect->Reset();
    }
    glowOn = true;
    glowPhase = 0.0f;
    glowDelay = 2.0f;
}

// Skips the appearing and the flight. No splines are needed, as a resting item is drawn without
// them.
void ShopQuestItem::RestInPanel()
{
    state = InPanel;
    stateTime = 0.0f;
    scenePos = pos;
}

void ShopQuestItem::Render()
{
    if (state == Gone)
        return;
    const float t = ease(stateTime, 0.2f, 0.2f);
    FPoint p = ToF(pos);
    if (moving) {
        const float m = ease(moveTime, 0.2f, 0.2f);
        p = LerpPoint(ToF(prevPos), ToF(pos), m);
    }
    const int w = GetWidth();
    const int h = GetHeight();
    const Vector3 zAxis(0.0f, 0.0f, 1.0f);
    switch (state) {
    case Appearing:
    case Flying: {
        const float turn = Finite(angleSpline.getGlobalFrame(t));
        const float scale = Finite(scaleSpline.getGlobalFrame(t));
        const FPoint at = pathSpline.getGlobalFrame(t);
        renderDevice.PushMatrix();
        // The shadow is the item's own picture in black at half strength, drawn first so that the
        // item covers it.
        Translate(at + shadowSpline.getGlobalFrame(t));
        renderDevice.Rotate(zAxis, turn);
        renderDevice.ScaleUniform(scale);
        // This shift comes last, so the turn and the scale work about the picture's centre and not
        // its corner.
        Translate(FPoint(float(-(w / 2)), float(-(h / 2))));
        PushColor(Color(0, 0, 0));
        PushAlpha(0.5f);
        Draw();
        // Two pops, one for the pushed colour and one for the pushed alpha; fewer would tint what
        // is drawn next.
        PopColor();
        PopColor();
        renderDevice.PopMatrix();
        renderDevice.PushMatrix();
        Translate(at);
        renderDevice.Rotate(zAxis, turn);
        renderDevice.ScaleUniform(scale);
        Translate(FPoint(float(-(w / 2)), float(-(h / 2))));
        Draw();
        renderDevice.PopMatrix();
        break;
    }
    case InPanel: {
        renderDevice.PushMatrix();
        Translate(p);
        // The tooltip is drawn before the shift to the picture's corner, because its position is
        // counted from the item's centre.
        const bool over = HitTest(mousePos);
        if (over)
            toolTip->Draw();
        Translate(FPoint(float(-(w / 2)), float(-(h / 2))));
        const float e = ease(hover, 0.2f, 0.2f);
        // An inner matrix, so the shadow's growth of up to 5 percent about its centre does not
        // carry over to the lifted picture.
        renderDevice.PushMatrix();
        Translate(FPoint(float(w / 2), float(h / 2)));
        renderDevice.ScaleUniform(Math::Lerp(1.0f, 1.05f, e));
        Translate(FPoint(float(-(w / 2)), float(-(h / 2))));
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, 0, 0, 100));
        Draw();
        PopColor();
        // Has to be back on before the item itself is drawn below.
        Render::TextureUploader::SetTexturing(true);
        renderDevice.PopMatrix();
        FPoint lift = LerpPoint(FPoint(0.0f, 0.0f), liftOffset, e);
        // Away from the mouse the lift is rounded, so the picture comes to rest on whole pixels.
        if (!over)
            lift = FPoint(std::round(lift.x), std::round(lift.y));
        Translate(lift);
        Draw();
        renderDevice.PopMatrix();
        break;
    }
    case Taken: {
        const IPoint m = Core::InputState::GetMousePos();
        renderDevice.PushMatrix();
        // An item with an effect of its own is carried as that effect alone; the others are
        // carried as their picture, centred on the mouse.
        if (effectItemName.empty()) {
            Translate(FPoint(float(m.x) - float(w) * 0.5f, float(m.y) - float(h) * 0.5f));
            Draw();
        } else {
            Translate(ToF(m));
            ownEffects.Draw();
        }
        renderDevice.PopMatrix();
        break;
    }
    case Vanishing:
        renderDevice.PushMatrix();
        Translate(ToF(usePos));
        renderDevice.ScaleUniform(Finite(scaleSpline.getGlobalFrame(t)));
        Translate(FPoint(float(w) * -0.5f, float(h) * -0.5f));
        Draw();
        renderDevice.PopMatrix();
        break;
    default: break;
    }
    hintEffects.Draw();
}

// ---- the aura item -------------------------------------------------------------------------------------

ShopQuestItemAura::ShopQuestItemAura(const std::string& nameTex_, float size_, float angle_, const IPoint& pos_,
                                     const IPoint& scenePos_, const std::string& nameItem_, int countClicks_,
                                     const std::string& effectItemName_, ShopQuestController* owner_)
    : ShopQuestItem(nameTex_, size_, angle_, pos_, scenePos_, nameItem_, countClicks_, effectItemName_, owner_),
      visual(new SmoothStateVisual(texture))
{
}

ShopQuestItemAura::~ShopQuestItemAura() = default;

// Actions with the same id are alternatives within one step, and the steps run in the order their
// ids first came. Ids 1, 1, 2 make two steps, the first with two alternatives.
void ShopQuestItemAura::AddAction(const std::string& nameWaitItem, const std::string& nextName,
                                  const std::string& nextTex, const std::string& nextEffect, int countClick,
                                  const std::string& actionId)
{
    const ShopQuestAction action{nameWaitItem, nextName, nextTex, nextEffect, countClick};
    for (ShopQuestActionGroup& group : actions)
        if (group.actionId == actionId) {
            group.actions.push_back(action);
            return;
        }
    actions.push_back(ShopQuestActionGroup{actionId, {action}});
}

// Draws the visual's picture and not the texture member, so a change made by UseItemOn shows.
// Names in the glint list are drawn through the grid alone.
void ShopQuestItemAura::Draw()
{
    if (InGlintList(nameItem)) {
        Render::Texture* current = visual->GetTexture();
        if (current)
            DrawTextureGrid(current, current->GetBitmapRect().width / 10, current->GetBitmapRect().height / 10, 8.0f,
                            ClockPhase(), 255, Color(255, 255, 255));
        return;
    }
    visual->Draw(IPoint(0, 0));
}

void ShopQuestItemAura::Update(float dt)
{
    ShopQuestItem::Update(dt);
    visual->Update(dt);
}

// Answers over the whole current picture instead of the fixed square: 81 wide at x = 100 covers 60
// to 141. The casts keep the subtraction wide.
bool ShopQuestItemAura::HitTest(const IPoint& point)
{
    const int w = GetWidth();
    const int h = GetHeight();
    return InBox(point, pos.x - (long long)(w / 2), pos.y - (long long)(h / 2), w, h);
}

void ShopQuestItemAura::MouseUp(const IPoint& point)
{
    if (HitTest(point))
        AcceptMessage(Message("UseItemOnShopAura", nameItem));
}

// The use message stops here even when it names another item; the rest goes on to the plain item's
// handling.
void ShopQuestItemAura::AcceptMessage(const Message& message)
{
    if (message.is("UseItemOnShopAura")) {
        if (message.getData() == nameItem)
            UseItemOn();
        return;
    }
    ShopQuestItem::AcceptMessage(message);
}

void ShopQuestItemAura::UseItemOn()
{
    const std::string held = HeldItem();
    // With no steps left or nothing carried the drop passes without a sound or a refusal.
    if (actions.empty() || held.empty())
        return;
    // The first step's actions, copied: the changes below rename this item
    // and a listener may add actions meanwhile.
    const std::vector<ShopQuestAction> first = actions.front().actions;
    bool accepted = false;
    // There is no break: if several actions of the step wait for the same item, they run in turn
    // and the last one's name, picture and effect remain.
    for (const ShopQuestAction& a : first) {
        if (a.nameWaitItem != held)
            continue;
        accepted = true;
        // Sent before nameItem changes below, so the script hears the name the aura had when the
        // item was dropped.
        TellScript(held, true);
        if (owner)
            owner->AcceptMessage(Message("ItemUsed", held));
        Message used("Set Status To Item");
        used.getVariables().setString("name", held);
        used.getVariables().setString("status", "useall");
        SendToRanch(used);
        Message shown("Set Status To Item");
        shown.getVariables().setString("name", a.nextName);
        shown.getVariables().setString("status", "show");
        SendToRanch(shown);
        nameItem = a.nextName;
        const std::string quest = owner ? owner->GetQuestName() : std::string();
        toolTip->SetText(Core::GetTextTable().GetText(quest + a.nextName + "QuestToolTip"));
        visual->SetState(Core::resourceManager.GetTexture(a.nextTex, true));
        // The old effect is removed first, and effectItemName is set before StartOwnEffect, which
        // reads it; an empty name leaves the aura without one.
        ownEffects.KillAll();
        effectItemName = a.nextEffect;
        StartOwnEffect();
        // An action with -1 keeps the present count; other values replace it.
        if (a.countClick != -1)
            countClicks = a.countClick;
    }
    // A drop that no action of the step takes is refused once; dropping the
    // item on itself is no drop.
    if (!accepted && held != nameItem)
        TellScript(held, false);
    // One accepted drop finishes the whole step, including alternatives that were not used.
    // Emptiness is tested again because the messages above handed control to the owner and the
    // ranch.
    if (accepted && !actions.empty())
        actions.erase(actions.begin());
}

std::string ShopQuestItemAura::GetTypeName() const { return "ShopQuestItemWithAura"; }

// The size comes from the visual's current picture, which a step can change, so centring in Render
// and the hit test follow it.
int ShopQuestItemAura::GetWidth() const
{
    Render::Texture* t = visual ? visual->GetTexture() : texture;
    return t ? t->GetBitmapRect().width : 0;
}

int ShopQuestItemAura::GetHeight() const
{
    Render::Texture* t = visual ? visual->GetTexture() : texture;
    return t ? t->GetBitmapRect().height : 0;
}

// Looks at the front step alone and returns the first of its awaited items that the owner reports
// in the inventory, or an empty string when there is none.
std::string ShopQuestItemAura::GetWaitedItemInPanel()
{
    if (actions.empty() || !owner)
        return std::string();
    // A copy: the owner's answers never change the list, but a guard costs
    // nothing here.
    const std::vector<ShopQuestAction> first = actions.front().actions;
    for (const ShopQuestAction& a : first)
        if (owner->QueryState(Message("Is Item In Inventar", a.nameWaitItem)).is("Item In Inventar"))
            return a.nameWaitItem;
    return std::string();
}

void ShopQuestItemAura::SaveToXml(TiXmlElement* element) const
{
    if (!element)
        return;
    ShopQuestItem::SaveToXml(element);
    // Setting an attribute again replaces its value, so this line decides the type, whatever the
    // base wrote.
    element->SetAttribute("type", "ShopQuestItemAura");
    // Finished steps are already erased, so what is written begins with the step the aura is
    // waiting on, and the order of the elements is the order of the steps.
    for (const ShopQuestActionGroup& group : actions) {
        TiXmlElement* action = new TiXmlElement("action");
        action->SetAttribute("actionId", group.actionId);
        for (const ShopQuestAction& a : group.actions) {
            TiXmlElement* elem = new TiXmlElement("actionElem");
            elem->SetAttribute("nameWaitItem", a.nameWaitItem);
            elem->SetAttribute("countClick", std::to_string(a.countClick));
            elem->SetAttribute("nextEffect", a.nextEffect);
            elem->SetAttribute("nextName", a.nextName);
            elem->SetAttribute("nextTex", a.nextTex);
            // LinkEndChild hands the new element to its parent, which deletes it; it must not be
            // deleted here.
            action->LinkEndChild(elem);
        }
        element->LinkEndChild(action);
    }
}
