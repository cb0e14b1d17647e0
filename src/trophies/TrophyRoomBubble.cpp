/*
 * Runs the farmer's speech bubble as a small state machine: state 0 is idle, 1 is waiting, growing
 * or showing, 2 is shrinking. Messages pick a phrase and set the clock; Update moves appear
 * between 0 and 1, hides the phrase when its time is up and steps through the monologue; Draw
 * turns appear into scale and alpha. StartShow and HideBubble are also sent by the bubble to
 * itself, and those two branches start and end the farmer's head animation. Phrases come from the
 * lists that Load fills, so Load comes first.
 */
#include "trophies/TrophyRoomBubble.h"

#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "base/TextShowTime.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"
#include "trophies/TrophyRoomFermer.h"
#include "trophies/TrophyXml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

Render::Texture* TrophyArrowTexture = nullptr;

namespace {

const float kPi = 3.14159265f;
const char* const kHeadBone = "head";

void Translate(float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); }

// The bone's name travels as the message's data, where TrophyRoomFermer::AcceptMessage reads it to
// find the bone that gets the command.
Message HeadTexture(const std::string& texture)
{
    Message message("Program Change Bone's Texture", kHeadBone);
    message.getVariables().setString("textureName", texture);
    return message;
}

// The room hears of the monologue's end.
void TellRoom(const Message& message)
{
    Core::GUIManager& manager = Core::guiManager();
    if (manager.HasLayer("TrophyRoom"))
        if (Layer* layer = manager.getLayer("TrophyRoom"))
            if (GUI::Widget* room = layer->getWidget("TrophyRoom"))
                room->AcceptMessage(message);
}

} // namespace

// ---- arrow and phrase -----------------------------------------------------------------------

TrophyRoomArrow::TrophyRoomArrow(const TiXmlElement* element)
    : hidden(false), position(TrophyPoint(element)), direction(TrophyText(element, "direction")),
      size(TrophyFloat(element, "size"))
{
}

// The angles turn a picture that points down when unrotated, so a name outside the table gives 0.
float TrophyRoomArrow::DirectionAngle(const std::string& direction)
{
    static const struct {
        const char* name;
        float angle;
    } kAngles[] = {{"left", -90.0f},      {"up-right", 135.0f},  {"up-left", 225.0f}, {"up", 180.0f},
                   {"down-right", 45.0f}, {"down-left", -45.0f}, {"right", 90.0f}};
    for (const auto& entry : kAngles)
        if (direction == entry.name)
            return entry.angle;
    return 0.0f;
}

void TrophyRoomArrow::Draw() const
{
    if (hidden || !TrophyArrowTexture)
        return;
    // With k between 0 and 0.15 the arrow is 1.1 to 1.25 times as wide and 1.0 to 0.865 times as
    // tall. This squash runs an eighth of a sine period ahead of the bounce e, which goes from 0
    // to 15.
    const float k = std::fabs(0.15f * std::sin(4.5f * time + kPi / 4.0f));
    const float e = std::fabs(15.0f * std::sin(4.5f * time));
    const float angle = DirectionAngle(direction);
    const IRect rect(-32, 0, 60, 110);
    // The shadow is drawn first so that the arrow covers it; it takes the right half of the
    // texture, the arrow the left.
    for (int pass = 0; pass < 2; ++pass) {
        const bool shadow = pass == 0;
        renderDevice.PushMatrix();
        Translate(static_cast<float>(position.x + (shadow ? 4 : 0)), static_cast<float>(position.y - (shadow ? 4 : 0)));
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
        // Applied after the rotation, this shift follows the arrow's own axis, so the bounce runs
        // along whatever direction it points in.
        Translate(0.0f, e);
        renderDevice.Scale(1.1f + k, 1.0f - 0.9f * k, 1.0f);
        Translate(0.0f, -15.0f);
        renderDevice.Scale(size, size, 1.0f);
        TrophyArrowTexture->DrawRectUV4(rect, shadow ? 0.5f : 0.0f, shadow ? 1.0f : 0.5f, 0.065625f, 1.0f);
        renderDevice.PopMatrix();
    }
}

TrophyRoomPhrase::TrophyRoomPhrase(const TiXmlElement* element) : textId(TrophyText(element, "textID"))
{
    // An empty id leaves text null, which Draw checks for. The arrow stays hidden by default
    // unless an "Arrow" child replaces it.
    text = textId.empty() ? nullptr : Core::GetTextTable().GetText(textId);
    if (const TiXmlElement* arrowElement = TrophyChild(element, "Arrow"))
        arrow = TrophyRoomArrow(arrowElement);
}

// ---- bubble ---------------------------------------------------------------------------------

TrophyRoomBubble::TrophyRoomBubble() = default;

void TrophyRoomBubble::Load(const TiXmlElement* element, TrophyRoomFermer* owner)
{
    talkSoundPlayed = false;
    farmer = owner;
    position = FPoint(TrophyFloat(element, "x"), TrophyFloat(element, "y"));
    appearSpeed = TrophyFloat(element, "move_scale", 1.0f);
    startDelay = TrophyFloat(element, "time_start");
    firstText = TrophyInt(element, "first_text");
    backPhrase = TrophyRoomPhrase(TrophyChild(element, "back_button_text"));
    // A negative clock is waiting time: Update lets the bubble grow only once time is above 0.
    time = -startDelay;
    appear = 0.0f;
    scaleCurve.Clear();
    for (const TiXmlElement* key = TrophyChild(element, "spline_size"); key; key = key->NextSiblingElement("spline_size"))
        scaleCurve.addKey(TrophyFloat(key, "value"));
    scaleCurve.CalculateGradient(false);
    // The phrase shown points into the lists read again here.
    current = nullptr;
    mode = 0;
    phrases.clear();
    monologue.clear();
    const TiXmlElement* group = TrophyChild(element, "phrases");
    for (const TiXmlElement* e = TrophyChild(group, "text"); e; e = e->NextSiblingElement("text"))
        phrases.emplace_back(e);
    group = TrophyChild(element, "monolog");
    for (const TiXmlElement* e = TrophyChild(group, "text"); e; e = e->NextSiblingElement("text"))
        monologue.emplace_back(e);
    state = 0;
}

void TrophyRoomBubble::LoadTextures()
{
    TrophyArrowTexture = Core::resourceManager.GetTexture("#ARROW", true);
    frame = Core::resourceManager.GetTexture("#TrophyRamkaDialog", true);
    innerFrame = Core::resourceManager.GetTexture("#TrophyInRamkaDialog", true);
    tail = Core::resourceManager.GetTexture("#TrophyRamkaDialog2", true);
}

// Growing from 0 to 1 takes 1 / appearSpeed seconds, added so that the reading time counts from
// full size: 4 seconds of reading at speed 2 give 4.5.
float TrophyRoomBubble::ShowTime(const TrophyRoomPhrase& phrase) const
{
    return GetTextShowTime(phrase.text) + 1.0f / appearSpeed;
}

void TrophyRoomBubble::SendHead(const std::string& texture)
{
    if (farmer)
        farmer->AcceptMessage(HeadTexture(texture));
}

void TrophyRoomBubble::Tell(const Message& message) { AcceptMessage(message); }

void TrophyRoomBubble::AcceptMessage(const Message& message)
{
    if (message.is("NewTrophy")) {
        // Each character other than '0' counts as a win: "01020" has 5 characters less 3 zeros, so
        // 2. Below two wins first_text decides, which counts from 1.
        const std::string progress = gameInfo.GetTrophyProgress();
        const long won = static_cast<long>(progress.size()) - std::count(progress.begin(), progress.end(), '0');
        int chosen = firstText - 1;
        if (won >= 2) {
            // Among every phrase but the last, never the one shown last
            // time; with no other choice the index stays.
            std::vector<int> allowed;
            // With 4 phrases and phraseIndex 1 the candidates are 0 and 2; a draw of 0.6 gives 0.6
            // * 2 = 1.2, so entry 1, which is phrase 2.
            for (int i = 0; i + 1 < static_cast<int>(phrases.size()); ++i)
                if (i != phraseIndex)
                    allowed.push_back(i);
            chosen = allowed.empty() ? phraseIndex
                                     : allowed[static_cast<std::size_t>(TrophyRandom01() *
                                                                        static_cast<float>(allowed.size()))];
        }
        // Catches a first_text out of range, an empty list and a phraseIndex left too large by the
        // monologue. No member has changed yet, so the bubble stays as it was.
        if (chosen < 0 || chosen >= static_cast<int>(phrases.size())) {
            appLog.LogError("The trophy room's bubble has no phrase " + std::to_string(chosen + 1) +
                            " for a new trophy");
            return;
        }
        Tell(Message("StartShow"));
        mode = 0;
        phraseIndex = chosen;
        current = &phrases[static_cast<std::size_t>(chosen)];
        hideTime = ShowTime(*current);
        time = -startDelay;
    } else if (message.is("FirstVisit")) {
        if (monologue.empty()) {
            appLog.LogError("The trophy room's bubble has no monologue");
            TellRoom(Message("OnHideTrophyBubble"));
            return;
        }
        Tell(Message("StartShow"));
        phraseIndex = 0;
        mode = 1;
        current = &monologue[0];
        hideTime = ShowTime(*current);
        time = 0.0f;
    } else if (message.is("ShowTutorialBack")) {
        Tell(Message("StartShow"));
        mode = 0;
        // About 2.8 hours, so in practice the hint stays until a click or HideAllBubble ends it.
        hideTime = 10000.0f;
        phraseIndex = static_cast<int>(monologue.size()) - 1;
        time = 0.0f;
        current = &backPhrase;
        BlickButtonName = "TrophyRoomBack";
    } else if (message.is("HideAllBubble")) {
        if (state == 1) {
            // Must be set before hiding: in mode 1 Update would go on to the next monologue line
            // after shrinking. In mode 0 the room gets no OnHideTrophyBubble either.
            mode = 0;
            Tell(Message("HideBubble"));
        }
    } else if (message.is("StartShow")) {
        appear = 0.0f;
        state = 1;
        talkTime = -1.0f;
        if (farmer)
            farmer->AcceptMessage(Message("Start Programmable Animation", kHeadBone));
    } else if (message.is("HideBubble")) {
        if (state == 1) {
            time = hideTime;
            state = 2;
            SendHead("open_eye_normal");
            if (farmer)
                farmer->AcceptMessage(Message("End Programmable Animation", kHeadBone));
            BlickButtonName.clear();
        }
    }
}

void TrophyRoomBubble::Update(float dt)
{
    if (state == 0)
        return;
    SceneClock += dt;
    time += dt;
    if (state == 1 && appear < 1.0f && time > 0.0f) {
        // This branch runs on every update until full size, so the flag keeps the sound to one per
        // growth; reaching full size clears it for the next phrase.
        if (!talkSoundPlayed) {
            talkSoundPlayed = true;
            gameSounds().PlaySample("TalkPeople", false);
        }
        appear += appearSpeed * dt;
        if (appear > 1.0f) {
            appear = 1.0f;
            talkSoundPlayed = false;
            talkTime = current ? GetTextShowTime(current->text) : 0.0f;
        }
    } else if (state == 2) {
        appear -= appearSpeed * dt;
        if (appear <= 0.0f) {
            appear = 0.0f;
            if (mode == 0) {
                state = 0;
            } else {
                ++phraseIndex;
                if (phraseIndex < static_cast<int>(monologue.size())) {
                    current = &monologue[static_cast<std::size_t>(phraseIndex)];
                    state = 1;
                    hideTime = ShowTime(*current);
                    // Leaves half a second between two lines, as growth waits for time to pass 0.
                    time = -0.5f;
                    appear = 0.0f;
                } else {
                    state = 0;
                    TellRoom(Message("OnHideTrophyBubble"));
                }
            }
        }
    }
    if (talkTime > 0.0f)
        talkTime -= dt;
    mouthPhase += mouthSpeed * dt;
    if (mouthPhase < 1.0f) {
        // One mouth movement is half a sine wave cut to whole numbers. With amplitude 2.5, phase
        // 0.1 gives 0.77, so 0; phase 0.2 gives 1.47, so 1; phase 0.5 gives 2. The head hears only
        // of changes.
        const int frameNow = static_cast<int>(std::sin(kPi * mouthPhase) * mouthAmplitude);
        if (frameNow != mouthFrame) {
            mouthFrame = frameNow;
            SendHead(frameNow == 1 ? "open_eye_talk2" : frameNow == 2 ? "open_eye_talk" : "open_eye_normal");
        }
    }
    if (time > hideTime && state == 1) {
        Tell(Message("HideBubble"));
    } else if (talkTime > 0.0f && state == 1 && mouthPhase > 1.0f) {
        // The next movement waits until the last one has passed phase 1. Speeds of 0.8 to 2.0 make
        // it last 1.25 to 0.5 seconds, and mouthFrame -1 matches no picture, so the first one is
        // always sent.
        mouthPhase = 0.0f;
        mouthSpeed = 0.8f + TrophyRandom01() * 1.2f;
        mouthFrame = -1;
        mouthAmplitude = 1.0f + TrophyRandom01() * 2.0f;
    }
    if (current && !current->arrow.hidden)
        current->arrow.time += dt;
}

bool TrophyRoomBubble::MouseDown(const IPoint&)
{
    // The click's place is ignored: a click anywhere closes the bubble or, in the monologue, leads
    // on to the next line. During the wait before growth the click is left to others.
    if (state != 1 || time <= 0.0f)
        return false;
    Tell(Message("HideBubble"));
    return true;
}

void TrophyRoomBubble::DrawFrame(int w, int h)
{
    Render::Texture* texture = Render::TextureUploader::GetBoundTexture();
    if (!texture)
        return;
    // The texture is divided as 232 by 70 with corners of 25, so 207 = 232 - 25 and 45 = 70 - 25.
    // Corners keep their size while the rest stretches: for w = 100 the middle spans 25 to 113 and
    // the whole frame is 138 wide.
    const float a = 25.0f / 232.0f, b = 207.0f / 232.0f, c = 25.0f / 70.0f, d = 45.0f / 70.0f;
    const int xs[3] = {0, 25, w + 13}, widths[3] = {25, w - 12, 25};
    const int ys[3] = {0, 25, h + 13}, heights[3] = {25, h - 12, 25};
    const float us[4] = {0.0f, a, b, 1.0f}, vs[4] = {0.0f, c, d, 1.0f};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            texture->DrawRectUV4(IRect(xs[column], ys[row], widths[column], heights[row]), us[column],
                                 us[column + 1], vs[row], vs[row + 1]);
}

void TrophyRoomBubble::Draw(const FPoint& at)
{
    position = at;
    if (state == 0 || !current)
        return;
    TextSize size;
    if (current->text)
        size = current->text->GetSize();
    const float s = scaleCurve.keyCount() == 0 ? 0.0f : scaleCurve.getGlobalFrame(appear);
    renderDevice.PushMatrix();
    Translate(position.x, position.y);
    PushAlpha(std::min(3.0f * appear, 1.0f));
    // Keeps the point (-19, -25) from the bubble's position fixed, so the bubble grows out of that
    // spot.
    Translate(-19.0f, -25.0f);
    renderDevice.Scale(s, s, 1.0f);
    Translate(19.0f, 25.0f);
    if (frame) {
        renderDevice.PushMatrix();
        Translate(0.0f, 35.0f);
        frame->Bind();
        DrawFrame(size.width, size.height);
        renderDevice.PopMatrix();
    }
    if (tail)
        tail->Draw(IPoint(0, 0));
    renderDevice.PushMatrix();
    Translate(0.0f, 35.0f);
    if (innerFrame) {
        innerFrame->Bind();
        DrawFrame(size.width, size.height);
    }
    if (current->text)
        current->text->Draw(static_cast<float>(size.width / 2 + 18), static_cast<float>(size.height / 2 + 18));
    renderDevice.PopMatrix();
    PopAlpha();
    renderDevice.PopMatrix();
    // Drawn after the bubble's matrix is popped: the arrow's position does not depend on the
    // bubble's, and the zoom does not touch it.
    PushAlpha(appear);
    current->arrow.Draw();
    PopAlpha();
}
