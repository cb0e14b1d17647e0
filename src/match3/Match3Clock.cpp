/*
 * Runs a level's countdown and turns the corners and edges of a framed region into textured quads.
 * SetLevelTime arms the clock in a held state, Start releases it, and Update then lowers the
 * remaining time and sends the half-time, late and end messages. The frame pieces share one static
 * settings record per frame set, so LoadSettings has to fill it before Build is called. Build
 * picks a piece's rectangle and texture window and trims their clear borders; Update moves the
 * fade on, and drawing needs the set's texture bound first.
 */
#include "match3/Match3Clock.h"

#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "match3/Match3Field.h"
#include "match3/Match3Tutorial.h"

#include "core/Convert.h"
#include "core/File.h"
#include "core/IResourceManager.h"
#include "core/LuaBridge.h"
#include "core/Xml.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The base class wants the name in the initialiser list, before the constructor body can test the
// element, so null has to be handled here.
std::string NameOf(TiXmlElement* element)
{
    return element ? GetXmlAttributeString(element, "name") : std::string();
}

} // namespace

// ---- the clock --------------------------------------------------------------------------

Match3Clock::Match3Clock(TiXmlElement* element) : GUI::Widget(NameOf(element), element)
{
    // Without an element the defaults of the header stand: a 100 second level, stopped and locked.
    if (!element)
        return;
    if (const TiXmlElement* money = element->FirstChildElement("money"))
        ReadFloatAttribute(money, "time", moneyTime);
    if (const TiXmlElement* stat = element->FirstChildElement("statistic")) {
        const std::string layerName = GetXmlAttributeString(stat, "layer");
        // The lookup happens once, at construction. If the layer is not registered by then,
        // statistic stays null. The pointer is borrowed; the destructor does not delete it.
        Core::GUIManager& layers = Core::guiManager();
        if (layers.HasLayer(layerName))
            if (Layer* layer = layers.getLayer(layerName))
                statistic = layer->getWidget(GetXmlAttributeString(stat, "widget"));
    }
}

Match3Clock::~Match3Clock() = default;

void Match3Clock::SetLevelTime(float seconds)
{
    timeLeft = levelTime = seconds;
    elapsed = 0.0f;
    // Clearing both flags lets the half-time and late messages go out again for the new level.
    halfTimeSent = lateTimeSent = false;
    // Nothing is counted until Start clears both flags, so time can be set well before play
    // begins.
    locked = stopped = true;
    if (gameSounds().IsSamplePlaying(tickingSample))
        gameSounds().FadeSampleTo(tickingSample, 0.0f, 1.0f);
}

float Match3Clock::GetTimeLeftFraction() const
{
    // 25 seconds left of 100 gives 0.25. A level without time gives 1, which avoids a division by
    // zero and keeps every threshold in Update from firing. The result is not clamped and can dip
    // below 0 on the last step.
    return levelTime > 0.0f ? timeLeft / levelTime : 1.0f;
}

void Match3Clock::SetLocked(bool on)
{
    // Locking holds the countdown but lets the used time run on in Update; stopped holds both.
    locked = on;
    if (on && gameSounds().IsSamplePlaying(tickingSample))
        gameSounds().FadeSampleTo(tickingSample, 0.0f, 0.3f);
}

void Match3Clock::Start()
{
    SendToTutorial(Message("TutorialMatch3TimerLock"));
    // Call this after SetLevelTime, which sets both flags again.
    locked = stopped = false;
}

void Match3Clock::Stop()
{
    SendToTutorial(Message("TutorialMatch3TimerLock"));
    // Zeroing the time makes IsTimeOver true. The parent gets no "time is over" for it, because
    // Update returns early once stopped is set.
    timeLeft = 0.0f;
    stopped = true;
    if (gameSounds().IsSamplePlaying(tickingSample))
        gameSounds().FadeSampleTo(tickingSample, 0.0f, 1.0f);
}

Message Match3Clock::GetTimeParameters(const Message& query) const
{
    if (!query.is("Get Time Parameters"))
        return Message();
    Message answer("Time Parameters");
    // The casts drop the fraction: 59.9 seconds used is answered as 59.
    answer.getVariables().setInt("TimeLeft", static_cast<int>(elapsed));
    answer.getVariables().setInt("LevelTime", static_cast<int>(levelTime));
    return answer;
}

void Match3Clock::Update(float dt)
{
    // Scaling comes first, so the countdown and the used time both follow it: at a scale of 2, a
    // frame of 0.1 s counts as 0.2 s.
    dt *= timeScale.GetScale();
    if (stopped)
        return;
    if (!locked && timeLeft > 0.0f) {
        timeLeft -= dt;
        const bool relax = gameInfo.isRelaxMode();
        // Tested after the subtraction, so a 100 second level sends this on the first step that
        // ends below 50. The flag holds it to one message until SetLevelTime, even if relax mode
        // adds time later.
        if (GetTimeLeftFraction() < 0.5f && !halfTimeSent) {
            halfTimeSent = true;
            SendToTutorial(Message("TutorialMatch3TimerUnlock"));
        }
        if (GetTimeLeftFraction() < 0.3f && !lateTimeSent) {
            // The flag is set in relax mode too, although the script is not told there.
            lateTimeSent = true;
            if (!relax)
                CallLuaFunctionWithMessage("CustomersMatch3Logic", Message("OnFinishClockTime", "any"));
        }
        // Stored before the relax refill below, so the step that crosses zero leaves a value of
        // zero or slightly less here.
        gameInfo.setLocalFloat("LevelTimeAfter", timeLeft);
        if (timeLeft <= 0.0f) {
            if (relax) {
                // Adding to the overshoot rather than assigning keeps the count exact: with a
                // level of 100 s, -0.02 becomes 9.98.
                timeLeft += 0.1f * levelTime;
            } else {
                // Sent once per countdown: with the time at zero or below, the enclosing condition
                // fails on the following frames.
                if (_parent)
                    _parent->AcceptMessage(Message("time is over"));
                gameSounds().PlaySample("TimeIsOver", false);
            }
        }
        // Worked out afresh because the refill may have changed the time. The test for a playing
        // sample keeps ticks from piling up and starts the next one when the last has ended.
        const float f = GetTimeLeftFraction();
        if (f > 0.0f && f < 0.2f && !relax && !gameSounds().IsSamplePlaying(tickingSample))
            tickingSample = gameSounds().PlaySample("tiktak1", false);
    }
    // Outside the lock test on purpose of the count: locked time is part of the time used.
    elapsed += dt;
}

void Match3Clock::AcceptMessage(const Message& message)
{
    // Keys reach the time scale in developer mode alone; the instance is tested first because the
    // flag is read through it.
    if (!gameInfoInstance || !gameInfoInstance->getGlobalBool("DevMode", false))
        return;
    if (message.is("KeyPress"))
        timeScale.OnKey(StringToInt(message.getData()));
}

void Match3Clock::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(_position.x), static_cast<float>(_position.y), 0.0f));
    // No text is drawn here, but "BigMoney" stays the current font afterwards if it is loaded. The
    // translation is undone by the matching pop.
    if (IsFontLoaded("BigMoney"))
        SetCurrentFont("BigMoney");
    renderDevice.PopMatrix();
}

// ---- frame pieces ---------------------------------------------------------------------------

namespace {

// Marks the texels of a PNG picture that are not clear (alpha above 0);
// false when it cannot be read or has another size than the mask.
bool MarkDrawnTexels(const Render::Texture& picture, FrameSetSettings& s)
{
    // Only where the picture is that PNG file, decoded into a block of its
    // own (the shared image buffer is left alone).
    std::string file = picture.path, alphaFile;
    if (file.empty() || !FileExists(file) || FindImageFile(file, alphaFile) != IMAGE_PNG)
        return false;
    PixelStore store;
    ImageBuffer image;
    image.decodeInto = &store;
    // The loop below steps four bytes per texel and reads alpha from the fourth, so other layouts
    // and a store that is too short are refused. Widening before the multiplication keeps the size
    // from overflowing an int.
    if (!LoadImageFile(file, image) || image.fileType != IMAGE_PNG || image.bytesPerPixel != 4 || image.width <= 0 ||
        image.height <= 0 || store.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return false;
    // The first picture sets the mask's size. A second one has to match it, since the two are
    // merged texel by texel.
    if (s.drawnTexels.empty()) {
        s.texelsWidth = image.width;
        s.texelsHeight = image.height;
        s.drawnTexels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
    } else if (s.texelsWidth != image.width || s.texelsHeight != image.height) {
        return false;
    }
    // Rows bottom first, as the texture holds them.
    const uint8_t* texel = store.data();
    for (uint8_t& drawn : s.drawnTexels) {
        // Merged with OR: a texel clear in the frame but not in the shade still counts as drawn.
        drawn |= texel[3] != 0 ? 1 : 0;
        texel += 4;
    }
    return true;
}

bool Whole(float v)
{
    // The limit keeps values where a float holds whole numbers exactly and the later casts to int
    // are in range. NaN fails the first test, infinity the second.
    return std::floor(v) == v && std::fabs(v) < 1e6f;
}

} // namespace

void FadeRect::FindDrawnTexels(int frameSet)
{
    FrameSetSettings& s = Settings(frameSet);
    s.drawnTexels.clear();
    s.texelsWidth = s.texelsHeight = 0;
    // One picture that cannot be read voids the whole mask, since a mask from the other alone
    // would trim away texels this one shows. An empty mask turns trimming off. Null pictures are
    // skipped.
    for (Render::Texture* picture : {s.texture, s.shadeTexture})
        if (picture && !MarkDrawnTexels(*picture, s)) {
            s.drawnTexels.clear();
            s.texelsWidth = s.texelsHeight = 0;
            return;
        }
}

FrameSetSettings& FadeRect::Settings(int frameSet)
{
    // Any number other than GrassScope lands on the Scope record. Pieces read it live, so new fade
    // times reach those already built, while their rectangles stay as Build made them.
    static FrameSetSettings sets[2];
    return sets[frameSet == GrassScope ? 1 : 0];
}

void FadeRect::LoadSettings(const TiXmlElement* element, int frameSet)
{
    if (!element)
        return;
    FrameSetSettings& s = Settings(frameSet);
    s.bigQuad = IRect(element->FirstChildElement("bigQuad"));
    s.smallQuad = IRect(element->FirstChildElement("smallQuad"));
    // Half of what the big quad's width has beyond two small quads: widths of 100 and 40 give (100
    // - 80) / 2 = 10. Computed in long long, then clamped, so odd settings cannot overflow.
    const long long shift = (static_cast<long long>(s.bigQuad.width) - 2LL * s.smallQuad.width) / 2;
    s.shift = shift > INT_MAX ? INT_MAX : (shift < INT_MIN ? INT_MIN : static_cast<int>(shift));
    if (const char* id = element->Attribute("texture"))
        s.texture = Core::resourceManager.GetTexture(std::string("#") + id);
    if (frameSet == Scope)
        if (const char* id = element->Attribute("shadeTexture"))
            s.shadeTexture = Core::resourceManager.GetTexture(std::string("#") + id);
    // Halves round down: a cell 65 wide gives 32, and a piece's inner square then spans 64.
    s.hx = Match3Field::GetCellWidth() / 2;
    s.hy = Match3Field::GetCellHeight() / 2;
    // Has to follow the texture lookups above, whose paths it reads.
    FindDrawnTexels(frameSet);
    if (const TiXmlElement* time = element->FirstChildElement("time")) {
        ReadFloatAttribute(time, "appearance", s.appearance);
        ReadFloatAttribute(time, "disappearance", s.disappearance);
    }
}

FadeRect& FadeRect::Build(const IPoint& p, bool flag0, bool flag1, bool flag2, bool flag3)
{
    // The fade starts over, but a pause set earlier is kept.
    state = Appearing;
    time = 0.0f;
    const FrameSetSettings& st = Settings(frameSet);
    const float px = static_cast<float>(p.x), py = static_cast<float>(p.y);
    const float hx = static_cast<float>(st.hx), hy = static_cast<float>(st.hy), s = static_cast<float>(st.shift);
    const float bx = static_cast<float>(st.bigQuad.x), by = static_cast<float>(st.bigQuad.y);
    const float bw = static_cast<float>(st.bigQuad.width), bh = static_cast<float>(st.bigQuad.height);
    const float sx = static_cast<float>(st.smallQuad.x), sy = static_cast<float>(st.smallQuad.y);
    const float sw = static_cast<float>(st.smallQuad.width), sh = static_cast<float>(st.smallQuad.height);

    // The lower (or left) and upper (or right) reach of the piece about the
    // point: -s-h .. h toward lower values, -h .. h+s toward higher ones.
    const FRect inner(px - hx, px + hx, py - hy, py + hy);
    // With px 100, hx 32 and a shift of 10, left is 58, the inner square runs from 68 to 132 and
    // right is 142.
    const float left = px - hx - s, right = px + hx + s, bottom = py - hy - s, top = py + hy + s;
    // Texture windows along the big quad's sides.
    const float texLeft0 = bx - hx, texLeft1 = bx + hx + s;
    // The corner windows measure 2 * hx + s, the same as the rectangles they fill, so they show at
    // the picture's own size, which TrimClearEdges depends on.
    const float texRight0 = bx + bw - hx - s, texRight1 = bx + bw + hx;
    const float texBottom0 = by - hy, texBottom1 = by + hy + s;
    const float texTop0 = by + bh - hy - s, texTop1 = by + bh + hy;
    // The middle is what remains between the corner windows and is stretched over 2 * hx pixels.
    // It fits exactly when the big quad's width is 2 * s + 4 * hx, such as 148 for s 10 and hx 32.
    const float texMidX0 = bx + s + hx, texMidX1 = bx + bw - s - hx;
    const float texMidY0 = by + s + hy, texMidY1 = by + bh - s - hy;

    FRect window;
    // flag0 is the highest bit and flag3 the lowest. With flag3 alone the code is 1: the region
    // lies toward higher x and y, so the piece reaches out to the left and bottom.
    const int code = (flag0 ? 8 : 0) | (flag1 ? 4 : 0) | (flag2 ? 2 : 0) | (flag3 ? 1 : 0);
    switch (code) {
    case 0x1:  // 0001: outer corner
        rect = FRect(left, inner.xEnd, bottom, inner.yEnd);
        window = FRect(texLeft0, texLeft1, texBottom0, texBottom1);
        break;
    case 0x2:  // 0010
        rect = FRect(inner.xStart, right, bottom, inner.yEnd);
        window = FRect(texRight0, texRight1, texBottom0, texBottom1);
        break;
    case 0x4:  // 0100
        rect = FRect(left, inner.xEnd, inner.yStart, top);
        window = FRect(texLeft0, texLeft1, texTop0, texTop1);
        break;
    case 0x8:  // 1000
        rect = FRect(inner.xStart, right, inner.yStart, top);
        window = FRect(texRight0, texRight1, texTop0, texTop1);
        break;
    case 0x3:  // 0011: edge
        rect = FRect(inner.xStart, inner.xEnd, bottom, inner.yEnd);
        window = FRect(texMidX0, texMidX1, texBottom0, texBottom1);
        break;
    case 0xC:  // 1100
        rect = FRect(inner.xStart, inner.xEnd, inner.yStart, top);
        window = FRect(texMidX0, texMidX1, texTop0, texTop1);
        break;
    case 0x5:  // 0101
        rect = FRect(left, inner.xEnd, inner.yStart, inner.yEnd);
        window = FRect(texLeft0, texLeft1, texMidY0, texMidY1);
        break;
    case 0xA:  // 1010
        rect = FRect(inner.xStart, right, inner.yStart, inner.yEnd);
        window = FRect(texRight0, texRight1, texMidY0, texMidY1);
        break;
    // Three cells are inside, so nothing reaches past the inner square. The window is centred on
    // the small quad's corner that matches the cell left out.
    case 0x7:  // 0111: inner corner
        rect = inner;
        window = FRect(sx + sw - hx, sx + sw + hx, sy + sh - hy, sy + sh + hy);
        break;
    case 0xB:  // 1011
        rect = inner;
        window = FRect(sx - hx, sx + hx, sy + sh - hy, sy + sh + hy);
        break;
    case 0xD:  // 1101
        rect = inner;
        window = FRect(sx + sw - hx, sx + sw + hx, sy - hy, sy + hy);
        break;
    case 0xE:  // 1110
        rect = inner;
        window = FRect(sx - hx, sx + hx, sy - hy, sy + hy);
        break;
    default:  // 0000, 0110, 1001, 1111: no piece
        rect = FRect();
        window = FRect();
        break;
    }
    // Sizes stay 0 without a texture, which makes the coordinates 0 instead of dividing by zero
    // and skips the trimming.
    float tw = 0.0f, th = 0.0f;
    if (st.texture) {
        const IRect size = st.texture->GetTextureRect();
        tw = static_cast<float>(size.width);
        th = static_cast<float>(size.height);
    }
    uv = FRect(tw > 0.0f ? window.xStart / tw : 0.0f, tw > 0.0f ? window.xEnd / tw : 0.0f,
               th > 0.0f ? window.yStart / th : 0.0f, th > 0.0f ? window.yEnd / th : 0.0f);
    // The full piece is the starting point and trimming can only narrow it; rect itself keeps the
    // whole extent for GetRect.
    drawnRect = rect;
    drawnUV = uv;
    if (tw > 0.0f && th > 0.0f)
        TrimClearEdges(window);
    return *this;
}

void FadeRect::TrimClearEdges(const FRect& window)
{
    const FrameSetSettings& st = Settings(frameSet);
    if (st.drawnTexels.empty() || !st.texture)
        return;
    // An axis shown at the picture's own size, on whole pixels and texels:
    // pixel k there shows texel k of the window alone.
    auto exact = [](float p0, float p1, float t0, float t1) {
        return Whole(p0) && Whole(p1) && Whole(t0) && Whole(t1) && p1 - p0 == t1 - t0 && p1 > p0;
    };
    const bool alongX = exact(rect.xStart, rect.xEnd, window.xStart, window.xEnd);
    const bool alongY = exact(rect.yStart, rect.yEnd, window.yStart, window.yEnd);
    if (!alongX && !alongY)
        return;
    // The texels a run of pixels may sample: on an exact axis its own; on
    // another one the whole window and a texel beyond each side (filtering).
    auto reach = [](bool isExact, float t0, float t1, int& first, int& last) {
        if (isExact) {
            first = static_cast<int>(t0);
            last = static_cast<int>(t1) - 1;
        } else {
            first = static_cast<int>(std::floor(std::min(t0, t1))) - 1;
            last = static_cast<int>(std::ceil(std::max(t0, t1)));
        }
    };
    auto drawn = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= st.texelsWidth || y >= st.texelsHeight)
            return true;   // not known: kept
        return st.drawnTexels[static_cast<size_t>(y) * static_cast<size_t>(st.texelsWidth) +
                              static_cast<size_t>(x)] != 0;
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    reach(alongX, window.xStart, window.xEnd, x0, x1);
    reach(alongY, window.yStart, window.yEnd, y0, y1);
    auto anyDrawn = [&](int ax0, int ax1, int ay0, int ay1) {
        for (int y = ay0; y <= ay1; ++y)
            for (int x = ax0; x <= ax1; ++x)
                if (drawn(x, y))
                    return true;
        return false;
    };
    // Rows go first, over the full width; columns then need checking in the remaining rows alone.
    // Trimming works inward from both ends, so clear rows in the middle stay.
    if (alongY) {
        while (y0 <= y1 && !anyDrawn(x0, x1, y0, y0))
            ++y0;
        while (y1 >= y0 && !anyDrawn(x0, x1, y1, y1))
            --y1;
    }
    if (alongX && y0 <= y1) {
        while (x0 <= x1 && !anyDrawn(x0, x0, y0, y1))
            ++x0;
        while (x1 >= x0 && !anyDrawn(x1, x1, y0, y1))
            --x1;
    }
    // The bounds have crossed, so every texel of the window is clear.
    if (y0 > y1 || x0 > x1) {
        drawnRect = FRect();   // nothing to draw
        return;
    }
    const IRect size = st.texture->GetTextureRect();
    const float tw = static_cast<float>(size.width), th = static_cast<float>(size.height);
    FRect w = window;
    if (alongX) {
        // x1 is the last texel kept, hence the + 1 for the end. With a window from 18 to 92, a
        // rectangle from 58 and texels 28 to 81 kept, the piece runs from 68 to 122.
        drawnRect.xStart = rect.xStart + (static_cast<float>(x0) - window.xStart);
        drawnRect.xEnd = rect.xStart + (static_cast<float>(x1 + 1) - window.xStart);
        w.xStart = static_cast<float>(x0);
        w.xEnd = static_cast<float>(x1 + 1);
    }
    if (alongY) {
        drawnRect.yStart = rect.yStart + (static_cast<float>(y0) - window.yStart);
        drawnRect.yEnd = rect.yStart + (static_cast<float>(y1 + 1) - window.yStart);
        w.yStart = static_cast<float>(y0);
        w.yEnd = static_cast<float>(y1 + 1);
    }
    // Made from the same narrowed window, so each remaining pixel keeps its texel. The sizes are
    // not zero here: Build calls this with both above 0.
    drawnUV = FRect(w.xStart / tw, w.xEnd / tw, w.yStart / th, w.yEnd / th);
}

void FadeRect::Update(float dt)
{
    // Time left over from the pause is not passed on: with 0.05 s to wait and a step of 0.1 s, the
    // fade starts on the next update.
    if (pause > 0.0f) {
        pause -= dt;
        return;
    }
    const FrameSetSettings& s = Settings(frameSet);
    if (state == Appearing) {
        time += dt;
        if (time > s.appearance || s.appearance <= 0.0f) {
            // SetState does not touch time, so this reset is what lets the next fade begin at its
            // start. A duration of zero ends on the first update.
            time = 0.0f;
            state = Shown;
        }
    } else if (state == Disappearing) {
        time += dt;
        if (time > s.disappearance || s.disappearance <= 0.0f) {
            time = 0.0f;
            state = Hidden;
        }
    }
}

void FadeRect::BindTexture() const
{
    // Drawing uses whatever is bound, so this goes before Draw or DrawPlain; one bind can serve
    // many pieces of a set. Without a texture the earlier binding remains.
    if (Render::Texture* t = Settings(frameSet).texture)
        t->Bind(0, 0);
}

void FadeRect::BindShadeTexture() const
{
    if (Render::Texture* t = Settings(frameSet).shadeTexture)
        t->Bind(0, 0);
}

void FadeRect::DrawQuad() const
{
    // Corners with no piece and fully trimmed ones have an empty rectangle and end here.
    if (drawnRect.xEnd <= drawnRect.xStart || drawnRect.yEnd <= drawnRect.yStart)
        return;
    FRect r = drawnRect;
    FRect t = drawnUV;
    renderDevice.AdjustBoundTextureUV(r, t);
    DrawFRectUV(r, t);
}

void FadeRect::Draw() const
{
    const FrameSetSettings& s = Settings(frameSet);
    float alpha = 1.0f;
    switch (state) {
    case Hidden:
        return;
    case Appearing:
        // 0.1 s into a fade of 0.4 s gives 0.25, or 0.75 when disappearing. A new piece held by a
        // pause has time 0 and so stays invisible.
        alpha = s.appearance > 0.0f ? time / s.appearance : 1.0f;
        break;
    case Disappearing:
        alpha = s.disappearance > 0.0f ? 1.0f - time / s.disappearance : 0.0f;
        break;
    default:
        break;
    }
    alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    PushAlpha(alpha);
    DrawQuad();
    PopAlpha();
}

void FadeRect::DrawPlain() const
{
    // State and fade are ignored: even a Hidden piece is drawn, with the alpha in force at the
    // moment.
    DrawQuad();
}
