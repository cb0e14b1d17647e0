// What a person says and dreams: the talk queue, the text bubble and the
// thought cloud, phrases and purchase talks, and the steps of a dialogue line.
#include "people/PeopleParent.h"

#include "base/CrashReport.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "people/DialogController.h"
#include "base/LuaCalls.h"
#include "base/SoundCueTable.h"
#include "base/TextShowTime.h"

#include "core/Log.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextCheck.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

// Carries a person's words and dreams from script calls to the screen. Texts and pictures wait in
// talkQueue; UpdateTalkQueue starts the front item through ShowText or ShowDreamCloud,
// UpdateBubbles steps the opening and closing, and the two drawing methods read the resulting
// state. Phrases with movements become queued actions with talk messages attached, so speech keeps
// pace with the body. In a dialogue the current action is shortened and the rest dropped before a
// new line is queued. Random phrases and purchase talks are weighted, and their weights shift with
// use.
const float kTailLimit = 0.7853982f;
// The lower edge of the screen's top border: a bubble's frame stays under it.
const float kBubbleTopLimit = 740.0f;

bool HasMessage(const std::vector<TimedMessage>& list, const char* name)
{
    for (const TimedMessage& m : list)
        if (m.message.publisher == name)
            return true;
    return false;
}

bool ReadBoolValue(const Message& message, const std::string& name)
{
    const auto& values = message.getVariables().values();
    auto found = values.find(name);
    if (found == values.end())
        return false;
    const bool* value = boost::get<bool>(&found->second);
    // A value that is absent or not a bool counts as false.
    return value && *value;
}

// The loaded text of the id, or null when the text table has none.
TText* FindText(const std::string& id)
{
    if (Core::TextTable::Gone())
        return nullptr;
    Core::TextTable& table = Core::GetTextTable();
    auto found = table.texts.find(id);
    return found != table.texts.end() ? found->second : nullptr;
}

// Talk types of the purchase talks by name; -1 for none.
int TalkTypeCode(const std::string& name)
{
    // The position in this list is the type's code. RunTalkingAboutPurchase tests for 1 and 2,
    // purchaseAppear and afterDesign, so the order must stay.
    static const char* const kTypes[] = {"purchaseAbsent", "purchaseAppear", "afterDesign",   "goodPurchase",
                                         "heartPurchase",  "designPurchase", "strange"};
    for (int i = 0; i < 7; ++i)
        if (name == kTypes[i])
            return i;
    return -1;
}

// For draws of 0 to 32767 the result stays below 1, so a value scaled to a sum of weights falls
// inside one of the half-open ranges.
float Unit() { return static_cast<float>(RandomDraw()) / 32768.0f; }

TextSize SizeOf(TText* text) { return text ? text->GetSize() : TextSize(); }

void PlayTalkSound(float x)
{
    const int id = cueSounds().PlaySample("TalkPeople");
    // The sound follows the person across the screen: x = 0 pans to -0.7, 512 to the middle and
    // 1024 to 0.7.
    cueSounds().SetPan(id, (x - 512.0f) / 512.0f * 0.7f);
}

// A picture cut in nine: corners of `cornerU` x `cornerV` of the image
// (fractions of its size) kept at `corner` pixels, the rest stretched over
// the rectangle (x, y, width, height).
void DrawNinePieces(Render::Texture* texture, float x, float y, float width, float height, float corner,
                    float cornerU, float cornerV)
{
    if (!texture || texture->GetTextureRect().width <= 0 || texture->GetTextureRect().height <= 0)
        return;
    texture->Bind(0, 0);
    // The image may fill just part of its texture, so texture coordinates are divided by the
    // texture's size and not the image's. A 232 pixel image in a 256 pixel texture ends at u =
    // 0.906, and a 25 pixel corner at 0.098.
    const float tw = float(texture->GetTextureRect().width), th = float(texture->GetTextureRect().height);
    const float iw = float(texture->GetBitmapRect().width), ih = float(texture->GetBitmapRect().height);
    const float cu = cornerU * iw, cv = cornerV * ih;
    const float us[4] = {0.0f, cu / tw, (iw - cu) / tw, iw / tw};
    const float vs[4] = {0.0f, cv / th, (ih - cv) / th, ih / th};
    const float xs[4] = {x, x + corner, x + width - corner, x + width};
    const float ys[4] = {y, y + corner, y + height - corner, y + height};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            DrawFloatRectUV(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row], us[column],
                            us[column + 1], vs[row], vs[row + 1]);
}

// A texture drawn centred on the origin.
void DrawCentred(Render::Texture* texture)
{
    if (!texture)
        return;
    const IRect r = texture->GetBitmapRect();
    texture->DrawAtF(FPoint(-0.5f * float(r.width), -0.5f * float(r.height)));
}

} // namespace

// ---- the talk queue ---------------------------------------------------------------------

void PeopleParent::AddTextToTalkQueue(TText* text)
{
    TalkItem item;
    // An item without a text still enters the queue as Empty: it takes up its time but opens no
    // bubble.
    item.kind = text ? TalkItem::Text : TalkItem::Empty;
    item.text = text;
    item.time = GetTextShowTime(text);
    talkQueue.push_back(item);
}

void PeopleParent::AddPictureToTalkQueue(float time, Render::Texture* picture)
{
    TalkItem item;
    // A missing picture leaves an empty pause of the given length.
    item.kind = picture ? TalkItem::Picture : TalkItem::Empty;
    item.picture = picture;
    item.time = time;
    talkQueue.push_back(item);
}

// Works on the front item alone. The first call starts it without using up time, later calls count
// it down, and once it is removed the next one starts on the following call. In dialogState 9 the
// queue stands still.
void PeopleParent::UpdateTalkQueue(float dt)
{
    if (talkQueue.empty() || dialogState == 9)
        return;
    TalkItem& item = talkQueue.front();
    if (item.started) {
        item.time -= dt;
        if (item.time <= 0.0f) {
            talkQueue.erase(talkQueue.begin());
            // Ends the protection that ClearTalkAction gave to this item against TalkCleanUp.
            talkBusy = false;
        }
        return;
    }
    item.started = true;
    // Copies: showing may play sounds and tell the ranch, never the queue.
    const int kind = item.kind;
    const float time = item.time;
    // The display time leaves room for opening and closing. A bubble needs a quarter unit for
    // each, so a text of 3 opens for 0.25, stands for 2.5 and closes for 0.25. The cloud's two
    // changes take a third each, which 0.6 roughly covers.
    if (kind == TalkItem::Text)
        ShowText(item.text, time - 0.5f);
    else if (kind == TalkItem::Picture)
        ShowDreamCloud(item.picture, time - 0.6f);
}

// Steps two machines with the same states: 1 hidden, 2 opening, 0 shown, 3 closing. Each has one
// clock with two meanings: in states 2 and 3 it is progress from 0 to 1, in state 0 the time shown
// so far. It therefore has to be reset at every change of state.
void PeopleParent::UpdateBubbles(float dt)
{
    // A dialogue or a plate that comes up closes what is being said.
    if (ChatterHeld()) {
        // A bubble that is already closing is left to finish; closing it again would restart the
        // animation.
        if (textBubbleState == 0 || textBubbleState == 2)
            CloseTextBubble();
        if (cloudState == 0 || cloudState == 2) {
            cloudState = 3;
            cloudTime = 0.0f;
        }
    }
    switch (textBubbleState) {
    case 0:
        bubbleTime += dt;
        if (bubbleTime >= bubbleShowTime)
            CloseTextBubble();
        break;
    case 2:
        bubbleTime += 4.0f * dt;
        if (bubbleTime >= 1.0f) {
            textBubbleState = 0;
            bubbleTime = 0.0f;
        }
        break;
    case 3:
        bubbleTime += 4.0f * dt;
        if (bubbleTime >= 1.0f) {
            textBubbleState = 1;
            bubbleTime = 0.0f;
        }
        break;
    default:
        break;
    }
    switch (cloudState) {
    case 0:
        cloudTime += dt;
        if (cloudTime >= cloudShowTime) {
            cloudState = 3;
            cloudTime = 0.0f;
        }
        break;
    case 2:
        cloudTime += 3.0f * dt;
        if (cloudTime >= 1.0f) {
            cloudState = 0;
            cloudTime = 0.0f;
        }
        break;
    case 3:
        cloudTime += 3.0f * dt;
        if (cloudTime >= 1.0f) {
            cloudState = 1;
            cloudTime = 0.0f;
        }
        break;
    default:
        break;
    }
}

// ---- opening and closing ---------------------------------------------------------------

std::function<bool()> PeopleParent::plateShown;

bool PeopleParent::ChatterHeld()
{
    // The callback is tested before the call, because calling an empty std::function throws.
    return TrainWindowShown || DialogController::AnyActive() || (plateShown && plateShown());
}

// Opens the bubble and chooses its side and height once, for as long as it is shown. When a check
// at the top refuses, the text is not shown later: its queue item simply runs out. The placement
// tests are ordered, and later ones overrule earlier ones.
void PeopleParent::ShowText(TText* text, float showTime)
{
    if (notShowPhraseTime > 0.0f || ChatterHeld())
        return;
    if (gardenInstance && !gardenInstance->persController.AreBothFree())
        return;
    bubbleTime = 0.0f;
    textBubbleState = 2;
    bubbleShowTime = showTime;
    bubbleText = text;
    bubbleOnRight = true;
    bubbleAbove = true;
    ToRanch(Message("UpdateDialogState"));
    // This dialogue side prefers the left, but the fit tests below may still turn the bubble to
    // the right.
    if (dialogSide == 1)
        bubbleOnRight = false;
    if (personName == "Tom")
        bubbleOffset = IPoint(25, 65);
    else if (personName == "Linda" && !mirrored)
        bubbleOffset = IPoint(20, 85);
    else
        bubbleOffset = IPoint(25, 85);
    const TextSize size = SizeOf(text);
    const float w = float(size.width), h = float(size.height);
    const float ox = float(bubbleOffset.x), oy = float(bubbleOffset.y);
    // At x = 800 with offset 25 and a text 200 wide, the sum is 1089, so the bubble goes to the
    // left.
    if (x + ox + w + 64.0f >= 1024.0f)
        bubbleOnRight = false;
    // Tested second, so a text that fits on neither side ends up on the right.
    if (x - ox - w - 64.0f < 0.0f)
        bubbleOnRight = true;
    if (dialogSide == 1 && bubbleOnRight)
        bubbleAbove = false;
    // Heights grow upwards. At y = 600 with offset 85 and a text 60 high, the sum with the margin
    // is 809, so the bubble goes below; the test for the lower edge comes last and wins.
    const float e = oy + y;
    if (e + h + 64.0f >= 720.0f)
        bubbleAbove = false;
    if (e < 85.0f)
        bubbleAbove = true;
    // The side is not chosen again on the way, so someone heading for the right or upper edge is
    // turned in advance, provided there is room on the other side now.
    if (walking) {
        if (bubbleOnRight && walkTarget.x > 700 && x > 250.0f)
            bubbleOnRight = false;
        if (bubbleAbove && walkTarget.y > 650 && y > 70.0f)
            bubbleAbove = false;
    }
    // A person who is fully transparent makes no sound.
    if (alpha > 0.0f)
        PlayTalkSound(x);
}

void PeopleParent::ShowDreamCloud(Render::Texture* picture, float showTime)
{
    if (notShowPhraseTime > 0.0f || ChatterHeld())
        return;
    cloudTime = 0.0f;
    cloudPicture = picture;
    cloudShowTime = showTime;
    cloudState = 2;
    bubbleOnRight = x < 700.0f || x < 100.0f;
    bubbleAbove = y < 450.0f || y < 150.0f;
    if (alpha > 0.0f)
        PlayTalkSound(x);
}

// Starts the closing animation and, in a dialogue, checks whether the line has nothing more to
// say. If just the finishing message is left, truncatePending is set. Calls on a hidden or closing
// bubble do nothing.
void PeopleParent::CloseTextBubble()
{
    if (textBubbleState == 1 || textBubbleState == 3)
        return;
    bubbleTime = 0.0f;
    textBubbleState = 3;
    truncatePending = false;
    // The front item is the one being closed, so a second item means more words are to come.
    if (dialogSide == 0 || actions.empty() || talkQueue.size() >= 2)
        return;
    ActionRecord& first = actions.front();
    // A text still attached to the current action means the line goes on, so nothing may be cut
    // short.
    if (HasMessage(first.timedMessages, "TalkText") || HasMessage(first.endMessages, "TalkText"))
        return;
    if (HasMessage(first.endMessages, "FinishDialogAction")) {
        truncatePending = true;
        return;
    }
    if (actions.size() < 2)
        return;
    ActionRecord& second = actions[1];
    // The next action is silent and carries the finishing message. Its end messages move to the
    // current action, so the dialogue need not wait for that silent action to end.
    if (second.type == 1 && !HasMessage(second.startMessages, "TalkText") &&
        !HasMessage(second.timedMessages, "TalkText") && !HasMessage(second.endMessages, "TalkText") &&
        HasMessage(second.endMessages, "FinishDialogAction")) {
        truncatePending = true;
        std::vector<TimedMessage> moved;
        // The swap empties the second action's list, so the moved messages are not sent twice.
        moved.swap(second.endMessages);
        actions.front().endMessages.insert(actions.front().endMessages.end(), moved.begin(), moved.end());
    }
}

// ---- drawing ---------------------------------------------------------------------------

void PeopleParent::DrawTextBubble()
{
    if (textBubbleState == 1)
        return;
    const TextSize size = SizeOf(bubbleText);
    const float w = float(size.width), h = float(size.height);
    float scale = 1.0f;
    // The same curve serves both ways: forwards while opening, backwards while closing.
    if (textBubbleState == 2)
        scale = textBubbleCurve.getGlobalFrame(std::min(1.0f, bubbleTime));
    else if (textBubbleState == 3)
        scale = textBubbleCurve.getGlobalFrame(std::max(0.0f, 1.0f - bubbleTime));
    const float ox = float(bubbleOffset.x);
    float oy = float(bubbleOffset.y);
    const bool right = bubbleOnRight, above = bubbleAbove;

    // Horizontal fit: t moves the frame along the bubble's own x.
    const float frameWidth = w + 35.0f;
    // A negative t pulls the frame towards the person on either side. At x = 900 with offset 25
    // and a text 150 wide, the frame would end at 1110, so t is -86. On the left at x = 150 it
    // would start at -60, so t is -60.
    float t = 0.0f;
    if (right && x + ox + frameWidth > 1024.0f)
        t = 1024.0f - x - frameWidth - ox;
    else if (!right && x - frameWidth - ox < 0.0f)
        t = x - frameWidth - ox;
    float tailY = 0.0f;
    if (!above) {
        // Below the person the frame hangs down. With offset 85 and a text 60 high its lower edge
        // lies 50 under the person's point, and the tail moves to the frame's upper part.
        oy -= h + 75.0f;
        tailY = h + 25.0f;
    }
    // Vertical fit: the frame stays under the screen's top border (28
    // units wide), where a line would be hidden.
    float u = 0.0f;
    const float bottom = y + oy;
    const float top = bottom + h + 35.0f;
    if (top >= kBubbleTopLimit) {
        // With y = 640, offset 85 and a text 60 high, the top would be at 820, so u is -80 and the
        // top comes to rest at 740. For a bubble above, the tail is moved by the same amount the
        // other way and stays near the person.
        u = kBubbleTopLimit - 35.0f - h - oy - y;
        if (above)
            tailY += top - kBubbleTopLimit;
    } else if (bottom < 85.0f) {
        u = 85.0f - y - oy;
    }
    // The corners under the interface.
    const float frameTop = top + u;
    const float leftEdge = right ? x + t + ox : x - t - ox - frameWidth;
    const float rightEdge = leftEdge + frameWidth;
    // In these two upper corners the frame is pulled at least 15 units towards the person; the
    // minimum keeps a larger shift already needed.
    if ((rightEdge > 960.0f && frameTop > 720.0f) || (leftEdge < 210.0f && frameTop > 710.0f))
        t = std::min(t, -15.0f);
    // The tail follows a frame moved up or down, turning towards the person.
    float v = 0.0f;
    float tailX = 0.0f;
    if (u != 0.0f) {
        const float run = 25.0f - std::fabs(t);
        // A run of zero would divide by zero, so the steepest turn is taken with the sign of u.
        v = run != 0.0f ? std::atan(u / run) : (u > 0.0f ? kTailLimit : -kTailLimit);
        tailX = -25.0f * std::sin(2.0f * v);
        if (above)
            tailY += 25.0f * std::sin(v);
        else
            tailY = std::max(20.0f, tailY + 25.0f * std::sin(v) - u);
        // The turn is held to 45 degrees either way. With u = -80 and t = 0 the angle comes out
        // near -73 degrees and is cut to -45.
        if (std::fabs(v) >= kTailLimit) {
            v = v > 0.0f ? kTailLimit : -kTailLimit;
            tailX = above ? 25.0f : -25.0f;
        }
        if (!above)
            tailX = -tailX;
    } else if (t != 0.0f) {
        tailX = std::min(-t, std::max(0.0f, w - 10.0f));
    }

    float baseX = x, baseY = y + oy + u;
    // Whole positions keep the text crisp on a standing person; while walking, rounding would make
    // the bubble move in jerks.
    if (!walking) {
        baseX = std::round(baseX);
        baseY = std::round(baseY);
    }
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(baseX, baseY, 0.0f));
    if (!right)
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    if (scale != 1.0f) {
        // Scaling happens around a point near the tail, so the bubble grows out of the person
        // instead of from the frame's corner. The translation back after scaling is part of the
        // same step.
        const Vector3 pivot(24.0f, above ? 28.0f : h + 39.0f, 0.0f);
        renderDevice.Translate(pivot);
        renderDevice.ScaleUniform(std::max(0.0f, scale));
        renderDevice.Translate(Vector3(-pivot.x, -pivot.y, 0.0f));
    }
    const float frameX = t + ox;
    const float cornerU = 25.0f / 232.0f, cornerV = 25.0f / 70.0f;
    DrawNinePieces(frameTexture, frameX, 0.0f, w + 30.0f, h + 30.0f, 25.0f, cornerU, cornerV);
    // The tail is drawn between the two frame layers, so the inner layer covers the place where it
    // joins.
    if (frameTexture2) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(tailX + 23.0f, tailY, 0.0f));
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), v * 180.0f / 3.14159265f);
        if (!above)
            renderDevice.Scale(1.0f, -1.0f, 1.0f);
        DrawCentred(frameTexture2);
        renderDevice.PopMatrix();
    }
    DrawNinePieces(innerFrameTexture, frameX, 0.0f, w + 30.0f, h + 30.0f, 25.0f, cornerU, cornerV);
    if (bubbleText) {
        // The frame is 30 wider than the text, hence half the width plus 15.
        const float centreX = frameX + w * 0.5f + 15.0f;
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(centreX, h + 15.0f, 0.0f));
        // A second mirroring cancels the one for a left-hand bubble; without it the words would
        // read backwards.
        if (!right)
            renderDevice.Scale(-1.0f, 1.0f, 1.0f);
        // The text is drawn from its own anchor. For a width of 200 that is -100 when aligned
        // left, 0 when centred and 100 when aligned right.
        float drawX = -w * 0.5f;
        if (bubbleText->style.align == TextStyle::AlignCenter)
            drawX = 0.0f;
        else if (bubbleText->style.align == TextStyle::AlignRight)
            drawX = w * 0.5f;
        float drawY = 0.0f;
        if (bubbleText->style.valign == TextStyle::AlignCenter)
            drawY = -float(size.height / 2);
        else if (bubbleText->style.valign == TextStyle::AlignBottom)
            drawY = -h;
        // A character's words for the layout check: no dialogue lies on them.
        const TextCheck::SpeechScope speech;
        bubbleText->Draw(drawX, drawY);
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();
}

// Draws two small puffs and the large one with the dream's picture, placed from the person
// outwards. Signs sx and sy turn the whole chain to the chosen side.
void PeopleParent::DrawThoughtCloud()
{
    if (cloudState == 1)
        return;
    const bool right = bubbleOnRight, above = bubbleAbove;
    const float sx = right ? 1.0f : -1.0f, sy = above ? 1.0f : -1.0f;
    const FPoint origin(x + 20.0f * sx, y + 70.0f);
    static const FPoint kPuffs[3] = {FPoint(4.0f, 0.0f), FPoint(21.0f, 6.0f), FPoint(43.0f, 47.0f)};
    // Keep the big puff inside the screen, the shift spread over the puffs.
    const FPoint big(origin.x + kPuffs[2].x * sx, origin.y + kPuffs[2].y * sy);
    // At x = 20 on the right the large puff would sit at 83, so the shift is 7. The puffs take a
    // third, two thirds and all of it, about 2.3, 4.7 and 7, which keeps the chain evenly spaced.
    float shiftX = 0.0f, shiftY = 0.0f;
    if (big.x < 90.0f)
        shiftX = 90.0f - big.x;
    else if (big.x > 930.0f)
        shiftX = 930.0f - big.x;
    if (y + 70.0f >= 680.0f)
        shiftY = 610.0f - y;
    else if ((x < 100.0f || x > 900.0f) && y + 70.0f >= 640.0f)
        shiftY = 640.0f - y - 70.0f;
    else if (big.y < 100.0f)
        shiftY = 100.0f - big.y;
    float progress[3] = {1.0f, 1.0f, 1.0f};
    // Opening staggers the puffs: the first grows from time 0 to 0.5, the second from 0.25 to
    // 0.75, the third from 0.5 to 1.
    if (cloudState == 2) {
        const float c = 2.0f * cloudTime;
        progress[0] = c;
        progress[1] = c - 0.5f;
        progress[2] = c - 1.0f;
    } else if (cloudState == 3) {
        // Closing runs the other way: the large puff is gone after a third of the time, the middle
        // one after two thirds and the smallest at the end.
        const float c = 3.0f * (1.0f - cloudTime);
        progress[0] = c;
        progress[1] = c - 1.0f;
        progress[2] = c - 2.0f;
    }
    for (int k = 0; k < 3; ++k) {
        const float p = std::max(0.0f, std::min(1.0f, progress[k]));
        // Skipped before anything is pushed, so the alpha and matrix stacks stay balanced.
        if (p <= 0.0f)
            continue;
        const float share = float(k + 1) / 3.0f;
        FPoint at(origin.x + kPuffs[k].x * sx + shiftX * share, origin.y + kPuffs[k].y * sy + shiftY * share);
        if (k < 2) {
            const float amount = k == 0 ? 0.5f : 1.5f;
            // The small puffs drift on slow waves, the second three times as far as the first; the
            // large one rocks instead.
            at.x += std::sin(2.2f * talkTimer + 1.1f) * amount;
            at.y += std::sin(2.5f * talkTimer + 1.9f) * amount;
        }
        PushAlpha(p);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(at.x, at.y, 0.0f));
        if (k == 2)
            renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), 6.0f * std::sin(2.0f * talkTimer));
        renderDevice.ScaleUniform(std::max(0.0f, cloudCurve.getGlobalFrame(p)));
        renderDevice.Scale(sx, sy, 1.0f);
        DrawCentred(cloudPuffs[k]);
        if (k == 2) {
            // Applying the signs twice restores the direction, so the picture is not mirrored or
            // upside down with its puff.
            renderDevice.Scale(sx, sy, 1.0f);
            DrawCentred(cloudPicture);
        }
        renderDevice.PopMatrix();
        PopAlpha();
    }
}

// ---- script methods -----------------------------------------------------------------------

void PeopleParent::AddTalkText(const std::string& id)
{
    TText* text = FindText(id);
    if (!text) {
        ReportAssertion("Assertion failed", "try AddTalkText, but such text dosn't exist: " + id, "PeopleParent",
                        __LINE__);
        return;
    }
    AddTextToTalkQueue(text);
    // AddTextToTalkQueue appends an item on every call, so back() is the one just added.
    talkQueue.back().id = id;
}

void PeopleParent::AddTalkTextByTime(const std::string& id, float time)
{
    TText* text = FindText(id);
    if (!text) {
        ReportAssertion("Assertion failed", "try AddTalkText, but such text dosn't exist: " + id, "PeopleParent",
                        __LINE__);
        return;
    }
    AddTextToTalkQueue(text);
    talkQueue.back().id = id;
    // Replaces the duration worked out from the text with the caller's.
    talkQueue.back().time = time;
}

// Cuts the talk down to the item now being said, and with a positive time limits what is left of
// it. It also sets talkBusy, so a following TalkCleanUp leaves that item alone.
void PeopleParent::ClearTalkAction(float time)
{
    HidePhraseBubble();
    if (talkQueue.size() > 1)
        talkQueue.resize(1);
    if (time > 0.0f && !talkQueue.empty()) {
        // The bubble's clock is moved to match. With time 0.5 and bubbleShowTime 3 it jumps to
        // 2.75, stands for another 0.25, fades for 0.25 and is gone just as the item ends.
        talkQueue.front().time = time;
        // The bubble is gone (closed and faded) by the time the item ends.
        if (textBubbleState == 0)
            bubbleTime = std::max(bubbleTime, bubbleShowTime - std::max(0.0f, time - 0.25f));
    }
    talkBusy = true;
}

void PeopleParent::AddTalkActionByTime(const std::string& id, float time)
{
    auto pack = phrasePacks.find(id);
    // The lines of a pack go out as plain TalkText and take their own durations; the given time
    // applies to a single text. In dialogState 5 packs are not opened.
    if (pack != phrasePacks.end() && dialogState != 5) {
        const std::vector<std::string> lines = pack->second;
        ActionRecord& last = LastAction();
        for (const std::string& line : lines)
            last.timedMessages.push_back(TimedMessage{Message("TalkText", line), 0.0f});
        return;
    }
    Message message("TalkTextByTime", id);
    message.getVariables().setFloat("time", time);
    LastAction().timedMessages.push_back(TimedMessage{message, 0.0f});
}

void PeopleParent::AddTextToFirstAction(const std::string& id)
{
    // A further text within two units of the last one is dropped, not postponed.
    if (timeSinceText < 2.0f)
        return;
    timeSinceText = 0.0f;
    // What is being said gets half a unit to fade before the new words are attached.
    ClearTalkAction(0.5f);
    if (actions.empty())
        Wait(1.0f);
    std::vector<TimedMessage> attach;
    auto pack = phrasePacks.find(id);
    // A phrase with movements comes first, then a pack of lines, and otherwise the id is used as a
    // single text.
    if (activePhrases.count(id))
        attach.push_back(TimedMessage{Message("ActiveTalkText", id), 0.0f});
    else if (pack == phrasePacks.end() || dialogState == 5)
        attach.push_back(TimedMessage{Message("TalkText", id), 0.0f});
    else
        for (const std::string& line : pack->second)
            attach.push_back(TimedMessage{Message("TalkText", line), 0.0f});
    // Looked up after the possible Wait above, which guarantees a front action. Zero delays keep
    // the lines in order, since RunFirstTimedMessage sends one at a time from the front.
    std::vector<TimedMessage>& timed = actions.front().timedMessages;
    timed.insert(timed.end(), attach.begin(), attach.end());
}

void PeopleParent::AddTalkWindowToLastAction(float delay, const std::string& id)
{
    AddMessageToLastAction(Message("TalkText", id), delay);
}

void PeopleParent::AddTalkAction(const Message& message, float delay)
{
    const bool talkText = message.publisher == "TalkText";
    // After PrepareDialogLine an immediate text joins the action still running, 0.3 later, instead
    // of the last one queued.
    if (textAfterAction && pushCounter >= 0 && talkText && delay <= 0.0f) {
        AddToFirstAction(message, delay + 0.3f);
        return;
    }
    const std::string& id = message.data;
    auto pack = phrasePacks.find(id);
    // Each line waits its delay after the line before it, so a pack of three with delay 1 is sent
    // at about 1, 2 and 3.
    if (talkText && pack != phrasePacks.end() && dialogState != 5) {
        const std::vector<std::string> lines = pack->second;
        ActionRecord& last = LastAction();
        for (const std::string& line : lines)
            last.timedMessages.push_back(TimedMessage{Message("TalkText", line), delay});
        return;
    }
    // The phrase's movements are run only if the message asks for them and the id has some;
    // otherwise just the words are said.
    if (talkText && ReadBoolValue(message, "needAction") && activePhrases.count(id)) {
        LastAction().timedMessages.push_back(TimedMessage{Message("ActiveTalkText", id), delay});
        return;
    }
    LastAction().timedMessages.push_back(TimedMessage{message, delay});
}

void PeopleParent::AddToFirstAction(const Message& message, float delay)
{
    // An empty queue gets a wait, so there is a front action to hold the message.
    if (actions.empty())
        Wait(1.0f);
    if (ReadBoolValue(message, "needAction") && activePhrases.count(message.data))
        actions.front().timedMessages.push_back(TimedMessage{Message("ActiveTalkText", message.data), delay});
    else
        actions.front().timedMessages.push_back(TimedMessage{message, delay});
}

// ---- phrases ------------------------------------------------------------------------------

void PeopleParent::QueuePhraseActions(const std::vector<PhraseAction>& steps)
{
    // For each step the movement is queued first and the words are attached afterwards, because
    // they go to whatever LastAction then is.
    for (const PhraseAction& step : steps) {
        switch (step.kind) {
        case PhraseAction::Walk:
            WalkTo(step.position, step.arrow, step.walkTimeScale);
            break;
        case PhraseAction::PlayAnim:
            if (step.reversed)
                AddReversedAnimAction(step.name, step.timeScale, step.count, false);
            else
                AddAnimByCountAction(step.name, step.timeScale, step.count, false);
            break;
        default:
            CallPersonScript(personName + "_TalkActionById", step.name);
            break;
        }
        // Hearts take the place of words: a step with both sends no text.
        if (step.hearts) {
            LastAction().timedMessages.push_back(TimedMessage{Message("RunHearts"), step.textStartTime});
        } else if (!step.text.empty()) {
            Message say("TalkText", step.text);
            // Keeps AddTalkAction from turning these words into an ActiveTalkText, which would
            // start a phrase's movements from inside another's.
            say.getVariables().setBool("needAction", false);
            // A negative start time means the words follow when the movement has ended.
            if (step.textStartTime >= 0.0f)
                AddTalkAction(say, step.textStartTime);
            else
                LastAction().endMessages.push_back(TimedMessage{say, 0.0f});
        }
    }
}

// Clears the way and then queues the steps of a phrase. In a dialogue the current action is kept
// and hurried; outside one the behaviour is finished. The id d0 in a dialogue just finishes what
// is going on.
void PeopleParent::RunActiveTalk(const std::string& id)
{
    if (dialogSide != 0) {
        if (id == "d0") {
            FastFinishCurrentBehaviuor(false);
            return;
        }
        InterruptForDialog();
    } else {
        FastFinishCurrentBehaviuor(true);
    }
    auto found = activePhrases.find(id);
    if (found == activePhrases.end()) {
        ReportAssertion("Assertion failed", "No such active phrase: " + id, "PeopleParent", __LINE__);
        return;
    }
    // Copied, because queuing the steps can run person scripts while the list is being read.
    const std::vector<PhraseAction> steps = found->second;
    QueuePhraseActions(steps);
}

void PeopleParent::StartDialogTalk(const std::string& id)
{
    if (id == "d0") {
        FastFinishCurrentBehaviuor(false);
        return;
    }
    InterruptForDialog();
    if (dialogSide == 0)
        ReportAssertion("Assertion failed", "Person StartDialogTalk, but not in dialog. Phrase: " + id,
                        "PeopleParent", __LINE__);
    if (activePhrases.count(id))
        RunActiveTalk(id);
    else
        CallPersonScript(personName + "_TalkActionById", id);
}

void PeopleParent::StartDialogTalkWithEnd(const std::string& id, bool finishAction, bool finishDialog)
{
    // The line is queued first, so the message below hangs on its last action and goes out when
    // the whole line is done. If both flags are set, finishAction wins.
    StartDialogTalk(id);
    if (finishAction)
        LastAction().endMessages.push_back(TimedMessage{Message("FinishDialogAction", personName), 0.0f});
    else if (finishDialog)
        LastAction().endMessages.push_back(TimedMessage{Message("FinishDialog", personName), 0.0f});
}

void PeopleParent::TalkCleanUp()
{
    // While ClearTalkAction's item is still running out, the queue and bubble are left to end on
    // their own; the phrase bubble is hidden in either case.
    if (!talkBusy) {
        talkQueue.clear();
        CloseTextBubble();
    }
    HidePhraseBubble();
}

// Makes room for a dialogue line: the current action is shortened and those behind it are dropped.
// In dialogState 6 nothing is interrupted.
void PeopleParent::InterruptForDialog()
{
    if (dialogState == 6)
        return;
    if (!actions.empty()) {
        ActionRecord first = actions.front();
        // Quest commands on the dropped actions are sent now, or the quest would lose them. The
        // loop starts at 1 because the front action stays and keeps its own messages. They are
        // collected before sending, since AcceptMessage may change the queue being read.
        if (dialogState == 7) {
            std::vector<Message> quest;
            for (std::size_t i = 1; i < actions.size(); ++i)
                for (const TimedMessage& m : actions[i].endMessages)
                    if (m.message.publisher == "Script Quest Command")
                        quest.push_back(m.message);
            for (const Message& m : quest)
                AcceptMessage(m);
        }
        // One last round at double speed ends the movement quickly without breaking it off.
        first.count = 1;
        first.time = 0.0f;
        first.animSpeed = 2.0f;
        first.endless = false;
        actions.assign(1, first);
        queueChanged = true;
        // A seated person gets up once the kept action has ended, before the line's own actions
        // follow.
        if (onChair)
            actions.front().endMessages.push_back(TimedMessage{Message("StandChair"), 0.0f});
    }
    TalkCleanUp();
}

// Drops the queued plans like InterruptForDialog, but at the action's normal speed and without
// sending on quest commands. It also brings the person out of the hammock.
void PeopleParent::StandUp()
{
    if (dialogState == 6)
        return;
    if (!actions.empty()) {
        ActionRecord first = actions.front();
        first.count = 1;
        first.time = 0.0f;
        first.endless = false;
        actions.assign(1, first);
        queueChanged = true;
        if (onChair)
            actions.front().endMessages.push_back(TimedMessage{Message("StandChair"), 0.0f});
        // Someone lying or settling down first plays the way out and then sends StandGamak.
        // Someone already on the way out sends it when that animation ends, and in other cases it
        // is sent at once.
        if (inHammock) {
            if (currentAnim == "ToHammock5" || currentAnim == "Hammock5") {
                AddAnimByCountAction("FromHammock5", 1.0f, 1, false);
                LastAction().endMessages.push_back(TimedMessage{Message("StandGamak"), 0.0f});
            } else if (currentAnim == "FromHammock5") {
                actions.front().endMessages.push_back(TimedMessage{Message("StandGamak"), 0.0f});
            } else {
                AcceptMessage(Message("StandGamak"));
            }
        }
    }
    TalkCleanUp();
}

// Readies the queue for the next line: one action stays, with its words removed so that nothing
// old is spoken. FinishDialogAction messages are kept, so the signal that the line has ended still
// goes out.
void PeopleParent::PrepareDialogLine()
{
    if (!actions.empty()) {
        ActionRecord first = actions.front();
        std::vector<TimedMessage> kept;
        for (const TimedMessage& m : first.timedMessages)
            if (m.message.publisher == "FinishDialogAction")
                kept.push_back(m);
        first.timedMessages = kept;
        actions.assign(1, first);
        queueChanged = true;
        if (onChair)
            actions.front().endMessages.push_back(TimedMessage{Message("StandChair"), 0.0f});
    }
    // These two settings make AddTalkAction attach the coming text to the first action.
    textAfterAction = true;
    pushCounter = 1;
    TalkCleanUp();
}

// All conditions must hold, so an empty list is met. Without a garden every purchase level counts
// as 0.
bool PeopleParent::ConditionsHold(const std::vector<PurchaseCondition>& conditions) const
{
    for (const PurchaseCondition& c : conditions) {
        const int level = gardenInstance ? gardenInstance->GetPurchaseLevel(c.kind) : 0;
        // For iteration 2, an equal condition fails at any level but 2, and the opposite kind
        // fails at 2 alone.
        if (c.equal ? level != c.iteration : level == c.iteration)
            return false;
    }
    return true;
}

// Picks a phrase by weight in two passes: the first marks the eligible ones and adds up their
// weights, the second finds the range the draw falls in. When nothing is eligible the result is
// false and textId is empty.
bool PeopleParent::ChoosePhrase(PhraseSet& set, std::string& textId)
{
    textId.clear();
    float sum = 0.0f;
    for (SetPhrase& phrase : set.phrases) {
        phrase.eligible = ConditionsHold(phrase.conditions);
        if (phrase.eligible)
            sum += phrase.probability;
    }
    if (!(sum > 0.0f))
        return false;
    const float r = Unit() * sum;
    float lower = 0.0f;
    for (SetPhrase& phrase : set.phrases) {
        if (!phrase.eligible)
            continue;
        const float upper = lower + phrase.probability;
        if (r >= lower && r < upper) {
            textId = phrase.textId;
            // Weights of 1 or less are not reduced further, so a phrase picked often keeps some
            // chance. With onSelectMul 0.2, a weight of 5 drops to 1 and then stays there.
            if (phrase.probability > 1.0f)
                phrase.probability *= phrase.onSelectMul;
            return true;
        }
        // A passed-over phrase gains a tenth of its maximum: at maximum 10, a weight of 4 becomes
        // 5. The range end was taken before this, so the current draw is not disturbed.
        phrase.probability = std::min(phrase.maxProbability, phrase.probability + 0.1f * phrase.maxProbability);
        lower = upper;
    }
    return false;
}

// Queues a talk of the named kind, chosen by weight from those whose conditions hold. The wait
// comes first, so the queue is not left empty when no talk is found and the result is false.
bool PeopleParent::RunTalkingAboutPurchase(const std::string& kindName)
{
    const int type = TalkTypeCode(kindName);
    if (type < 0)
        ReportAssertion("Assertion failed", "No such type talking: " + kindName, "PeopleParent", __LINE__);
    Wait(0.5f);
    LastAction().startMessages.push_back(TimedMessage{Message("SetBehaviour", "Talk"), 0.0f});
    if (type < 0)
        return false;
    std::vector<std::size_t> eligible;
    float sum = 0.0f;
    for (std::size_t i = 0; i < purchaseTalks.size(); ++i) {
        PurchaseTalk& talk = purchaseTalks[i];
        talk.eligible = talk.type == type && ConditionsHold(talk.conditions);
        // Talks about an arrival or a design must concern the purchase at the front of the list;
        // with no purchase waiting, this filter does not apply.
        if (talk.eligible && (type == 1 || type == 2) && !newPurchases.empty() &&
            talk.aboutPurchase != newPurchases.front().first)
            talk.eligible = false;
        if (talk.eligible) {
            eligible.push_back(i);
            sum += talk.weight;
        }
    }
    if (eligible.empty())
        return false;
    const float r = Unit() * sum;
    // The last eligible talk stands in when no range is hit, for instance when all the weights are
    // 0.
    std::size_t chosen = eligible.back();
    float lower = 0.0f;
    for (std::size_t i : eligible) {
        const float upper = lower + purchaseTalks[i].weight;
        if (r >= lower && r < upper) {
            chosen = i;
            break;
        }
        lower = upper;
    }
    const std::vector<PhraseAction> steps = purchaseTalks[chosen].actions;
    // The fewer talks there are to choose from, the faster they recover: with four eligible, each
    // one not chosen regains a quarter of its maximum. The chosen one falls to a fifth, so 10
    // becomes 2.
    const float share = 1.0f / float(eligible.size());
    for (std::size_t i : eligible) {
        PurchaseTalk& talk = purchaseTalks[i];
        if (i == chosen)
            talk.weight /= 5.0f;
        else
            talk.weight = std::min(talk.maxWeight, talk.weight + share * talk.maxWeight);
    }
    QueuePhraseActions(steps);
    return true;
}

void PeopleParent::ShowDream(const std::string& dream)
{
    // With dreamFlag set, a draw below 16384, about half of them, leaves out the cloud. Without
    // the flag no random number is drawn.
    if (!(dreamFlag && RandomDraw() < 16384)) {
        Message show("ShowDreamCloud", dream);
        show.getVariables().setFloat("time", 3.0f);
        LastAction().startMessages.push_back(TimedMessage{show, 0.0f});
    }
    // The behaviour is set to the dream's name whether or not the cloud appears.
    LastAction().startMessages.push_back(TimedMessage{Message("SetBehaviour", dream), 0.0f});
}
