/*
 * Three kinds of quest item: particle effects around a picture, timed sounds, and the quest's own
 * hammock. The first two read lists of cues from the quest element, and their Update counts the
 * pauses down once the item is shown and showProgress is exactly 1. The particle item also runs a
 * single splineTime from 0 to 1, which Draw feeds to both its position spline and its angle
 * spline. The hammock joins two base classes and reports to the hub through the controller. The
 * Create functions hand out new objects as QuestItem pointers.
 */
#include "quests/QuestItemEffect.h"

#include "quests/QuestController.h"

#include "base/GameInfo.h"
#include "base/GameSounds.h"

#include "core/Log.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

// Only logs what is missing; the caller reads on and takes the default it passes along with each
// attribute.
void RequireAttributes(const GardenXmlNode* element, std::initializer_list<const char*> names, const std::string& what)
{
    for (const char* name : names)
        if (!HasGardenAttribute(element, name))
            appLog.Write("QuestItem: " + what + " has no attribute " + name, "Gray");
}

const Vector3 kTurnAxis(0.0f, 0.0f, 1.0f);

} // namespace

// ---- effects --------------------------------------------------------------------------------------

QuestItemEffect::QuestItemEffect(const GardenXmlNode* element, const std::string& itemName,
                                 const std::string& script, QuestController* owner)
    : QuestItem(element, itemName, script, owner)
{
    if (const GardenXmlNode* list = element ? element->first_node("Effects") : nullptr)
        for (const GardenXmlNode* e = list->first_node("effect"); e; e = e->next_sibling("effect")) {
            RequireAttributes(e, {"name", "x", "y", "pause"}, "an effect of " + itemName);
            EffectCue cue;
            cue.name = GardenAttribute(e, "name");
            cue.position = FPoint(static_cast<float>(GardenIntAttribute(e, "x", 0)),
                                  static_cast<float>(GardenIntAttribute(e, "y", 0)));
            cue.pause = GardenFloatAttribute(e, "pause", 0.0f);
            effectCues.push_back(cue);
        }
    const GardenXmlNode* splines = element ? element->first_node("Splines") : nullptr;
    if (!splines)
        return;
    RequireAttributes(splines, {"splineDelta"}, "the splines of " + itemName);
    // A missing attribute gives 0 here, not the member's initial 1, so splineTime stays at 0 and
    // the item rests at the start of its splines. The value is a share of the path per second:
    // 0.25 takes four seconds.
    splineDelta = GardenFloatAttribute(splines, "splineDelta", 0.0f);
    if (const GardenXmlNode* pos = splines->first_node("SplinePos")) {
        hasPositionSpline = true;
        for (const GardenXmlNode* k = pos->first_node("key"); k; k = k->next_sibling("key"))
            positionSpline.addKey(FPoint(GardenFloatAttribute(k, "x", 0.0f), GardenFloatAttribute(k, "y", 0.0f)));
        // The gradient depends on the whole list of keys, so it is computed after the last addKey.
        positionSpline.CalculateGradient(false);
    }
    if (const GardenXmlNode* turn = splines->first_node("SplineAngle")) {
        hasAngleSpline = true;
        anglePivot = FPoint(GardenFloatAttribute(turn, "x", 0.0f), GardenFloatAttribute(turn, "y", 0.0f));
        for (const GardenXmlNode* k = turn->first_node("key"); k; k = k->next_sibling("key"))
            angleSpline.addKey(GardenFloatAttribute(k, "angle", 0.0f));
        angleSpline.CalculateGradient(false);
    }
}

QuestItemEffect::~QuestItemEffect() { container.KillAll(); }

// The base class advances the appearance first, so a call that brings showProgress to 1 goes
// straight on to the cues with its full dt.
void QuestItemEffect::Update(float dt)
{
    QuestItem::Update(dt);
    if (showState != "SHOW" || showProgress != 1.0f)
        return;
    if (hasPositionSpline || hasAngleSpline)
        splineTime = std::min(1.0f, std::max(0.0f, splineTime + splineDelta * dt));
    for (std::size_t i = 0; i < effectCues.size();) {
        EffectCue& cue = effectCues[i];
        cue.pause -= dt;
        // The test is strict: a pause of 0 starts its effect on the first update with dt above 0,
        // and a pause of 2 once more than two seconds have been taken off.
        if (cue.pause < 0.0f) {
            if (ParticleEffect* effect = container.AddEffect(cue.name)) {
                effects.push_back(effect);
                effect->SetPosition(cue.position);
                effect->Reset();
            }
            // A cue is used up even when AddEffect gives nothing, so it is not tried again every
            // frame. The erase moves the next cue into slot i and ends the use of the reference,
            // hence no ++i in this branch.
            effectCues.erase(effectCues.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// The frames nest from the outside in: item position, position spline, turn about the pivot, then
// the picture's own turn and scale. The last three are pushed only under their conditions, and
// each pop below repeats the condition of its push, so a change to one needs the same change to
// the other.
void QuestItemEffect::Draw()
{
    if (locked == 1 && !drawSelf)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    const bool moves = MovesAlongPosition();
    const bool turns = TurnsAlongAngle();
    if (moves) {
        const FPoint at = positionSpline.getGlobalFrame(splineTime);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(at.x, at.y, 0.0f));
    }
    if (turns) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(anglePivot.x, anglePivot.y, 0.0f));
        renderDevice.Rotate(kTurnAxis, angleSpline.getGlobalFrame(splineTime));
        renderDevice.Translate(Vector3(-anglePivot.x, -anglePivot.y, 0.0f));
    }
    // With locked at 0 the item is drawn at full strength, whatever its showProgress.
    const float fade = locked == 0 ? 1.0f : std::min(1.0f, std::max(0.0f, showProgress));
    PushAlpha(fade);
    const int w = GetWidth();
    const int h = GetHeight();
    if (texture) {
        renderDevice.PushMatrix();
        // The integer halves are the same in both translations, so they cancel at angle 0 and
        // scale 1: a width of 101 moves by 50 and back by 50.
        renderDevice.Translate(Vector3(static_cast<float>(w / 2), static_cast<float>(h / 2), 0.0f));
        renderDevice.Rotate(kTurnAxis, angle);
        renderDevice.Scale(scale, scale, 1.0f);
        renderDevice.Translate(Vector3(static_cast<float>(-(w / 2)), static_cast<float>(-(h / 2)), 0.0f));
    }
    PushAlpha(alpha / 255.0f);
    PushColor(color);
    if (texture) {
        texture->Bind();
        texture->Draw(IPoint(0, 0));
    }
    // The effects are drawn inside the picture's frame and follow its turn and scale; without a
    // texture they follow only the item and its splines.
    container.Draw();
    PopColor();
    PopAlpha();
    if (locked == 0 && texture) {
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, 100, 0));
        DrawRectOutline(0, 0, w, h);
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
    if (texture)
        renderDevice.PopMatrix();
    PopAlpha();
    if (turns) {
        renderDevice.PopMatrix();
        // The pivot cross comes after the turn's frame is popped but before the position spline's,
        // so it travels with the item without turning.
        if (gameInfo.getGlobalBool("DevMode", false)) {
            renderDevice.PushMatrix();
            renderDevice.Translate(Vector3(anglePivot.x, anglePivot.y, 0.0f));
            Render::TextureUploader::SetTexturing(false);
            PushColor(Color(0, 100, 0, 150));
            DrawLine(5.0f, 0.0f, -5.0f, 0.0f);
            DrawLine(0.0f, 5.0f, 0.0f, -5.0f);
            PopColor();
            Render::TextureUploader::SetTexturing(true);
            renderDevice.PopMatrix();
        }
    }
    if (moves)
        renderDevice.PopMatrix();
    renderDevice.PopMatrix();
    DrawContentPanel();
}

// An item with effects but no picture takes no part in mouse movement, just as HitTestPixel never
// reports a hit for it.
void QuestItemEffect::MouseMove(const IPoint& point)
{
    if (texture)
        QuestItem::MouseMove(point);
}

bool QuestItemEffect::HitTestPixel(const IPoint& point) { return texture && QuestItem::HitTestPixel(point); }

std::string QuestItemEffect::GetTypeName() const { return "QuestItemEffect"; }

void QuestItemEffect::LoadState(TiXmlElement* element)
{
    QuestItem::LoadState(element);
    if (showState != "SHOW")
        return;
    // One long step finishes the appearance and starts the cues in the same call. Cues with a
    // pause below 100 start; one of 120 keeps 20 seconds to wait.
    Update(100.0f);
    // The effects list is never pruned here while the container owns the objects, so Holds is
    // asked before a pointer is used.
    for (ParticleEffect* effect : effects)
        if (container.Holds(effect))
            effect->Update(100.0f);
}

// ---- sounds ---------------------------------------------------------------------------------------

QuestItemSound::QuestItemSound(const GardenXmlNode* element, const std::string& itemName, const std::string& script,
                               QuestController* owner)
    : QuestItem(element, itemName, script, owner)
{
    if (const GardenXmlNode* list = element ? element->first_node("Sounds") : nullptr)
        for (const GardenXmlNode* s = list->first_node("sound"); s; s = s->next_sibling("sound")) {
            RequireAttributes(s, {"name", "pause"}, "a sound of " + itemName);
            QuestSoundCue cue;
            cue.name = GardenAttribute(s, "name");
            cue.pause = GardenFloatAttribute(s, "pause", 0.0f);
            sounds.push_back(cue);
        }
}

void QuestItemSound::Update(float dt)
{
    QuestItem::Update(dt);
    if (showState != "SHOW" || showProgress != 1.0f)
        return;
    for (QuestSoundCue& cue : sounds) {
        cue.pause -= dt;
        // Unlike effect cues, sounds stay in the list and their pause keeps falling below zero on
        // later frames; the played flag is what limits each one to a single start.
        if (cue.pause < 0.0f && !cue.played) {
            cue.pause = 0.0f;
            cue.played = true;
            gameSounds().PlaySample(cue.name, false);
        }
    }
}

// ---- the hammock ------------------------------------------------------------------------------------

QuestGamak::QuestGamak(const GardenXmlNode* element, const std::string& itemName, const std::string& script,
                       QuestController* owner)
    : Gamak(itemName), QuestItem(element, itemName, script, owner)
{
    // Sent on construction, before any state is loaded; the matching GamakAppearForQuest follows
    // only when SHOW arrives.
    if (controller)
        controller->SendToHub(Message("GamakDissappearForQuest"));
}

void QuestGamak::Update(float dt)
{
    QuestItem::Update(dt);
    Gamak::Update(dt);
}

void QuestGamak::MouseMove(const IPoint& point)
{
    QuestItem::MouseMove(point);
    Gamak::MouseMove(point);
}

// The base class handles the message first, so the item has dealt with SHOW before the hub is
// told.
void QuestGamak::AcceptMessage(const Message& message)
{
    QuestItem::AcceptMessage(message);
    if (message.is("SHOW") && controller)
        controller->SendToHub(Message("GamakAppearForQuest"));
}

// Replays SHOW instead of calling the base LoadState, because the constructor has already sent the
// ranch's hammock away and the hub must hear again that it is back. With any other saved state it
// stays away.
void QuestGamak::LoadState(TiXmlElement* element)
{
    const char* state = element ? element->Attribute("showState") : nullptr;
    if (state && std::string(state) == "SHOW")
        AcceptMessage(Message("SHOW"));
}

QuestItem* CreateQuestItemEffect(const GardenXmlNode* element, const std::string& name, const std::string& script,
                                 QuestController* controller)
{
    return new QuestItemEffect(element, name, script, controller);
}

QuestItem* CreateQuestItemSound(const GardenXmlNode* element, const std::string& name, const std::string& script,
                                QuestController* controller)
{
    return new QuestItemSound(element, name, script, controller);
}

// QuestItem is the second base, so the returned pointer may differ from the object's own address;
// go back to QuestGamak only with a proper cast.
QuestItem* CreateQuestGamak(const GardenXmlNode* element, const std::string& name, const std::string& script,
                            QuestController* controller)
{
    return new QuestGamak(element, name, script, controller);
}
