/*
 * Loads, steps and draws frame animations. Create fills one of three frame sources first and then
 * the play range and flags, because the range is checked against the number of frames. Update
 * turns elapsed time into steps with FramePlayback; SetFrame makes a frame current and caches what
 * drawing needs, and SelectNext does the same for the partner of a cross-fade. Draw relies on that
 * cached state, so a change of frame, range, direction or mode has to refresh it.
 */
#include "render/Animation.h"

#include "core/File.h"
#include "core/Log.h"
#include "core/IResourceManager.h"
#include "render/SheetTextures.h"
#include "core/StringUtils.h"
#include "core/Xml.h"
#include "render/Draw2D.h"
#include "render/PartialTexture.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace Render {

namespace Detail {

namespace {

// Up to this many frame times an update steps through them one by one, in
// single precision; beyond it the steps are counted at once.
constexpr double kStepwiseLimit = 4096.0;

// In C++ the remainder takes the sign of the value, so -1 % 4 is -1; adding the divisor gives 3,
// the last place in a range of four. The divisor must be positive.
long long PositiveModulo(long long value, long long divisor)
{
    const long long r = value % divisor;
    return r < 0 ? r + divisor : r;
}

} // namespace

// Small counts are taken by repeated subtraction, large ones by division. With 0.625 on the clock
// and a frame time of 0.25 it answers 2 and leaves 0.125 for the next update.
long long FramePlayback::TakeSteps(float& time, float frameTime, int span, int flags)
{
    // The negated comparison turns away a NaN frame time too, and an infinite one, as from an fps
    // of 0, ends here before the division.
    if (!(frameTime > 0.0f) || !std::isfinite(frameTime) || span <= 0)
        return 0;
    if (!(frameTime <= time))
        return 0;
    const double whole = std::floor(double(time) / double(frameTime));
    if (whole <= kStepwiseLimit) {
        long long steps = 0;
        while (frameTime <= time) {
            time -= frameTime;
            ++steps;
        }
        return steps;
    }
    time = float(std::fmod(double(time), double(frameTime)));
    if (!(time >= 0.0f && time < frameTime))
        time = 0.0f;
    // Every playback settles within two passes over the range (a play that
    // ends has stopped by then) and afterwards repeats with its period, so
    // the state after `whole` steps is the state after the folded count.
    const long long settle = 2LL * span + 4;
    // A ping-pong that repeats shows each end once per round, so a range of 10 is back at the same
    // frame and direction after 18 steps. With a single frame the direction still flips at every
    // step, hence the period of 2.
    const bool pingPongForever = flags == (PingPong | Loop) || flags == (PingPong | Loop | Backwards);
    const long long period = pingPongForever ? (span >= 2 ? 2LL * (span - 1) : 2) : span;
    if (whole <= double(settle + period))
        return (long long)whole;
    // For a loop over 10 frames and 10000 whole steps, settle is 24 and the remaining 9976 leave 6
    // modulo 10; the 30 steps returned end on the same frame as 10000 would.
    return settle + (long long)std::fmod(whole - double(settle), double(period));
}

// With PingPong alone a range 0..3 plays 0 1 2 3 2 1 0 and stops; Backwards with PingPong runs
// down to 0, up to 3 and stops there. A loop only reports the cycle and leaves the wrapping to the
// caller. After a turn the caller must step with the reversed direction, so that the end frame is
// not shown twice.
bool FramePlayback::DecideAtEnds(int next, int first, int last, int flags, int& current, int& direction,
                                 bool& playing, bool& cycled)
{
    if (next > last) {
        switch (flags) {
        case 0:
        case Backwards | PingPong:
            playing = false;
            break;
        case PingPong:
        case PingPong | Loop:
        case Backwards | PingPong | Loop:
            direction = -direction;
            cycled = true;
            break;
        case Loop:
            cycled = true;
            break;
        default: // backwards plays run into the other end
            break;
        }
    } else if (next < first) {
        switch (flags) {
        case Backwards:
        case PingPong:
            current = first;
            playing = false;
            break;
        case Backwards | PingPong:
        case PingPong | Loop:
        case Backwards | PingPong | Loop:
            direction = -direction;
            cycled = true;
            break;
        case Backwards | Loop:
            cycled = true;
            break;
        default:
            break;
        }
    }
    return playing;
}

void FramePlayback::AdvanceClock(float& time, float dt)
{
    // A start writes exactly -1, so the plain comparison finds it. The time step of that first
    // update is dropped, since it may cover time from before the start and would shorten the first
    // frame.
    if (time == -1.0f)
        time = 0.0f;
    else
        time += dt;
    if (!std::isfinite(time))
        time = 0.0f;
}

void FramePlayback::CrossFadeAlphas(int mode, float c, float& current, float& next)
{
    // Mode 1 fades evenly. Mode 2 keeps the current frame full for the first half and mode 4 for
    // the first four fifths: mode 2 at c = 0.75 and mode 4 at c = 0.9 both give 0.5 and 0.5. Each
    // formula yields 1 where its fade begins, so there is no jump.
    switch (mode) {
    case 1:
        current = 1.0f - c;
        next = c;
        break;
    case 2:
        current = c > 0.5f ? 2.0f * (1.0f - c) : 1.0f;
        next = 1.0f - current;
        break;
    case 3: {
        // Cosine and sine keep the sum of the squared alphas at 1, about 0.71 each at half time.
        // At c = 1 rounding can leave the cosine a hair below zero, which DrawFrame skips.
        const float quarterTurn = 1.5707963705062866f;
        current = std::cos(c * quarterTurn);
        next = std::sin(c * quarterTurn);
        break;
    }
    case 4:
        current = c > 0.8f ? 5.0f * (1.0f - c) : 1.0f;
        next = 1.0f - current;
        break;
    default:
        current = 1.0f;
        next = 0.0f;
        break;
    }
}

} // namespace Detail

namespace {

// The frame number of a file "<folder>/<basename><number>.png".
int FrameNumber(const std::string& file, std::size_t basenameLength)
{
    // For "walk/run12.png" and a basename of 3 letters the steps give "run12.png", "12.png" and
    // "12". With nothing between basename and extension the text is empty and atoi answers 0.
    const std::size_t slash = file.find_last_of("/\\");
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    name = basenameLength < name.size() ? name.substr(basenameLength) : std::string();
    name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    return std::atoi(name.c_str());
}

std::string FoldAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

} // namespace

Animation::Animation() = default;

Animation::~Animation() = default;

// The caller owns the new object. A null element or a source that could not be loaded still gives
// an animation, one without frames, for which Draw does nothing.
Animation* Animation::Create(TiXmlElement* element)
{
    Animation* animation = new Animation();
    if (!element)
        return animation;
    animation->id = GetXmlAttributeString(element, "id");
    animation->group = GetXmlAttributeString(element, "group");
    const bool compress = GetXmlAttributeString(element, "compress") == "true";
    ReadIntAttribute(element, "alphaBlend", animation->crossFade);

    Core::IResourceManager& manager = Core::resourceManager;
    if (const char* textureName = element->Attribute("texture")) {
        const std::string name = textureName;
        animation->gridTexture = manager.GetTexture(name);
        if (animation->gridTexture && (name.empty() || name[0] != '#')) {
            animation->gridTexture->compress = compress ? 1 : 0;
            animation->gridTexture->Upload(true);
        }
    } else if (const char* pathText = element->Attribute("path")) {
        const std::string path = pathText;
        if (FileExists(path + ".xml")) {
            animation->sheet = manager.GetSheet(path + ".xml", path + ".png", animation->group, compress);
            if (animation->sheet && !animation->sheet->frameTable.empty()) {
                animation->frameCount = int(animation->sheet->frameTable.size());
                animation->SetLastFrame(animation->frameCount - 1);
                animation->firstFrame = 0;
                animation->currentSheetFrame = animation->sheet->GetFrame(0);
                if (animation->currentSheetFrame) {
                    const IRect size = animation->currentSheetFrame->GetBitmapRect();
                    animation->frameWidth = size.width;
                    animation->frameHeight = size.height;
                }
            }
        } else {
            animation->LoadFrameFiles(path, GetXmlAttributeString(element, "basename"), compress);
        }
    } else {
        appLog.WriteError("Animation", "Animation " + animation->id +
                                           " names neither a texture nor a path; it has no frames");
    }

    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (child->ValueStr() == "frames")
            animation->ReadFrames(child);
        else if (child->ValueStr() == "playback")
            animation->ReadPlayback(child);
    }

    // The starting frame depends on both the range and the flags, so it is chosen after the
    // children are read, whatever their order.
    if (animation->playbackFlags & PlayBackwards) {
        animation->direction = -1;
        animation->currentFrame = animation->lastFrame + 1; // so that the frame is really selected
        animation->SetFrame(animation->lastFrame);
    } else {
        animation->direction = 1;
        animation->currentFrame = animation->firstFrame - 1;
        animation->SetFrame(animation->firstFrame);
    }
    return animation;
}

void Animation::LoadFrameFiles(const std::string& path, const std::string& basename, bool compress)
{
    Core::IResourceManager& manager = Core::resourceManager;
    // A file both on disk and in a pack is listed twice; it is one frame.
    std::vector<std::string> files;
    std::set<std::string> seen;
    for (const std::string& file : FindFiles(path + "/" + basename + "*.png", FileAttrDirectory, 0))
        if (seen.insert(FoldAscii(file)).second)
            files.push_back(file);
    if (files.empty()) {
        appLog.WriteError("Animation", "Animation " + id + ": no frame files " + path + "/" + basename +
                                           "*.png; it has no frames");
        return;
    }

    std::vector<std::pair<int, Texture*>> frames;
    for (const std::string& file : files) {
        if (!group.empty())
            manager.LoadTexture(file, group, file, false);
        Texture* texture = manager.GetTexture(file);
        if (!texture)
            continue;
        frames.emplace_back(basename.empty() ? 0 : FrameNumber(file, basename.size()), texture);
    }
    if (!basename.empty()) {
        // Sorting by number puts run2 before run10, which an order by name would not. Files with
        // equal numbers, such as run1 and run01, keep their listed order. Gaps close up: the
        // numbers 1, 2 and 5 become frames 0, 1 and 2.
        std::stable_sort(frames.begin(), frames.end(),
                         [](const std::pair<int, Texture*>& a, const std::pair<int, Texture*>& b) {
                             return a.first < b.first;
                         });
    }
    for (const auto& frame : frames) {
        Texture* texture = frame.second;
        frameTextures.push_back(texture);
        if (!basename.empty()) {
            if (texture->group.empty()) {
                texture->compress = compress ? 1 : 0;
                texture->Upload(true);
            }
        } else {
            texture->compress = compress ? 1 : 0;
            if (group.empty())
                texture->Upload(true);
        }
        // The first texture with a known size sets the size for the whole animation; DrawFrame
        // stretches a later frame of other dimensions to it.
        if (frameWidth == 0 && frameHeight == 0) {
            if (texture->imageWidth == 0 && texture->imageHeight == 0)
                texture->ReadImageInfo(texture->path.empty() ? texture->name : texture->path);
            frameWidth = texture->imageWidth;
            frameHeight = texture->imageHeight;
        }
    }
    frameCount = int(frameTextures.size());
    firstFrame = 0;
    lastFrame = frameCount - 1;
}

void Animation::ReadFrames(TiXmlElement* frames)
{
    if (gridTexture) {
        ReadIntAttribute(frames, "width", frameWidth);
        ReadIntAttribute(frames, "height", frameHeight);
        ReadIntAttribute(frames, "count", frameCount);
        // Frames are taken row by row from the top of the image; those that
        // would lie outside it are not used.
        const int perRow = frameWidth > 0 ? gridTexture->imageWidth / frameWidth : 0;
        const int rows = frameHeight > 0 ? gridTexture->imageHeight / frameHeight : 0;
        // An image of 200 x 128 with frames of 64 x 64 holds 3 in a row and 2 rows, so a count of
        // 8 is cut to 6.
        const long long fitting = (long long)perRow * rows;
        if (frameCount < 0)
            frameCount = 0;
        if (frameCount > 0 && (perRow <= 0 || rows <= 0 || gridTexture->textureWidth <= 0 ||
                               gridTexture->textureHeight <= 0)) {
            appLog.WriteError("Animation", "Animation " + id + ": frames of " + std::to_string(frameWidth) + " x " +
                                               std::to_string(frameHeight) + " do not fit the texture " +
                                               gridTexture->name + " (" + std::to_string(gridTexture->imageWidth) +
                                               " x " + std::to_string(gridTexture->imageHeight) +
                                               "); it has no frames");
            frameCount = 0;
        } else if (frameCount > fitting) {
            appLog.WriteError("Animation", "Animation " + id + ": the texture " + gridTexture->name + " holds " +
                                               std::to_string(fitting) + " frames, not " +
                                               std::to_string(frameCount) + "; the others are not used");
            frameCount = int(fitting);
        }
        if (frameCount > 0) {
            widthFraction = float(frameWidth) / float(gridTexture->textureWidth);
            heightFraction = float(frameHeight) / float(gridTexture->textureHeight);
        }
    }
    // Without the attribute -1 stays, which SetLastFrame turns into the last frame there is. A
    // first frame beyond the last is accepted, and SetFrame then holds it.
    int last = -1;
    ReadIntAttribute(frames, "last", last);
    SetLastFrame(last);
    int first = 0;
    ReadIntAttribute(frames, "first", first);
    SetFirstFrame(first);
}

void Animation::ReadPlayback(TiXmlElement* playback)
{
    ReadBoolAttribute(playback, "play", playing);
    bool on = false;
    if (ReadBoolAttribute(playback, "loop", on) && on)
        playbackFlags |= PlayLoop;
    if (ReadBoolAttribute(playback, "forward", on) && !on)
        playbackFlags |= PlayBackwards;
    float fps = 0.0f;
    // An fps of 0 gives infinity and a negative one a negative time. TakeSteps makes no steps for
    // either, so the animation holds its frame, as with the default time of 0.
    if (ReadFloatAttribute(playback, "fps", fps))
        frameTime = 1.0f / fps;
    if (ReadBoolAttribute(playback, "pingpong", on) && on)
        playbackFlags |= PlayPingPong;
}

Animation* Animation::Clone()
{
    Animation* copy = new Animation();
    copy->id = id;
    copy->gridTexture = gridTexture;
    copy->frameTextures = frameTextures;
    copy->sheet = sheet;
    copy->frameWidth = frameWidth;
    copy->frameHeight = frameHeight;
    copy->frameCount = frameCount;
    copy->firstFrame = firstFrame;
    copy->lastFrame = lastFrame;
    copy->frameTime = frameTime;
    copy->playbackFlags = playbackFlags;
    copy->widthFraction = widthFraction;
    copy->heightFraction = heightFraction;
    copy->mirrored = mirrored;
    copy->crossFade = crossFade;
    // A copy of a backwards animation plays backwards too.
    copy->direction = (playbackFlags & PlayBackwards) ? -1 : 1;
    copy->currentSheetFrame = currentSheetFrame;
    // One off the source's frame, because SetFrame returns early on an unchanged number and the
    // copy would be left without its grid rectangle.
    copy->currentFrame = currentFrame - 1;
    copy->SetFrame(currentFrame);
    if (copy->frameCount <= 0)
        copy->currentFrame = currentFrame;
    return copy;
}

// ---- playing ------------------------------------------------------------------------

void Animation::SetFirstFrame(int i)
{
    // A number out of range falls back to 0, not to the nearest end: with 8 frames, 8 gives 0. The
    // current frame is not moved.
    firstFrame = (i < 0 || i > frameCount - 1) ? 0 : i;
    SelectNext();
}

void Animation::SetLastFrame(int i)
{
    lastFrame = (i < 0 || i > frameCount - 1) ? frameCount - 1 : i;
    SelectNext();
}

void Animation::SetCrossFade(int mode)
{
    crossFade = mode;
    SelectNext();
}

int Animation::NextOf(int frame) const
{
    if (lastFrame < firstFrame)
        return frame;
    int n = frame + direction;
    if (n > lastFrame)
        n = firstFrame;
    if (n < firstFrame)
        n = lastFrame;
    return n;
}

int Animation::GetNextFrame() const { return NextOf(currentFrame); }

// Take an image of 192 x 96 in a texture of 256 x 128 with frames of 48 x 48, four in a row. Frame
// 5 is column 1 of row 1: uLeft is 48 / 256 = 0.1875 and uRight 0.375, vTop is 96 / 128 - 48 / 128
// = 0.375 and vBottom 0. Values that would divide by zero give an empty rectangle.
Animation::GridRect Animation::GridRectOf(int frame) const
{
    GridRect r;
    if (!gridTexture || frameWidth <= 0 || gridTexture->textureWidth <= 0 || gridTexture->textureHeight <= 0)
        return r;
    const int perRow = gridTexture->imageWidth / frameWidth;
    if (perRow <= 0)
        return r;
    const float textureWidth = float(gridTexture->textureWidth);
    const float textureHeight = float(gridTexture->textureHeight);
    const float gx = float(frameWidth * (frame % perRow));
    const float gy = float(frameHeight * (frame / perRow));
    r.uLeft = gx / textureWidth;
    r.uRight = r.uLeft + widthFraction;
    // Rows are counted from the top of the image; a padded texture keeps its
    // image in the lower left corner, so the top lies below the padding.
    r.vTop = float(gridTexture->imageHeight) / textureHeight - gy / textureHeight;
    r.vBottom = r.vTop - heightFraction;
    return r;
}

void Animation::SetFrame(int i)
{
    if (frameCount <= 0)
        return;
    const long long span = (long long)lastFrame - firstFrame + 1;
    if (span <= 0) {
        // An empty play range holds its first frame.
        i = std::min(std::max(firstFrame, 0), frameCount - 1);
    } else {
        // For the range 2..5 the span is 4, so frame 6 becomes 2 and frame 1 becomes 5. The 64-bit
        // difference keeps numbers near the limits of int from overflowing.
        i = int(firstFrame + Detail::PositiveModulo((long long)i - firstFrame, span));
    }
    if (i == currentFrame)
        return;
    currentFrame = i;
    if (gridTexture)
        current = GridRectOf(i);
    else if (sheet)
        currentSheetFrame = sheet->GetFrame(size_t(i));
    SelectNext();
}

void Animation::SelectNext()
{
    if (crossFade == 0 || frameCount <= 0)
        return;
    const int n = NextOf(currentFrame);
    if (gridTexture)
        next = GridRectOf(n);
    else if (sheet)
        nextSheetFrame = sheet->GetFrame(size_t(n));
}

// Stopping rewinds as well, since both cases select the starting frame. Backwards over 0..7 that
// is 6; with a single frame the number below it wraps back onto that frame.
void Animation::Play(bool on)
{
    playing = on;
    timeInFrame = -1.0f;
    if (playbackFlags & PlayBackwards) {
        direction = -1;
        SetFrame(lastFrame - 1);
    } else {
        direction = 1;
        SetFrame(firstFrame);
    }
    SelectNext(); // the direction may have turned on the same frame
}

void Animation::SetPlayback(int flags)
{
    playbackFlags = flags;
    if (flags & PlayBackwards) {
        direction = -1;
        SetFrame(lastFrame);
    } else {
        direction = 1;
        SetFrame(firstFrame);
    }
    SelectNext();
}

// One update may pass several frames: the clock yields a number of steps, and each is decided by
// DecideAtEnds and carried out by SetFrame. At the end of a looping 0..3, frame 4 is asked for and
// wraps to 0. The cycled flag is cleared while playing, so after a stop it keeps its last value.
void Animation::Update(float dt)
{
    if (!playing)
        return;
    cycled = false;
    Detail::FramePlayback::AdvanceClock(timeInFrame, dt);
    const long long steps =
        Detail::FramePlayback::TakeSteps(timeInFrame, frameTime, lastFrame - firstFrame + 1, playbackFlags);
    // Once a play has stopped, the remaining steps change nothing.
    for (long long k = 0; k < steps && playing; ++k) {
        const int before = currentFrame;
        if (Detail::FramePlayback::DecideAtEnds(currentFrame + direction, firstFrame, lastFrame, playbackFlags,
                                                currentFrame, direction, playing, cycled)) {
            SetFrame(currentFrame + direction);
        } else if (currentFrame != before) {
            // Stopped on the first frame: select it properly.
            const int target = currentFrame;
            // DecideAtEnds has already written the new number, and SetFrame would take it for
            // unchanged. This arises when the frame lay below the range, for example after
            // SetFirstFrame was given a later one.
            currentFrame = before;
            SetFrame(target);
        }
    }
}

// ---- resources ------------------------------------------------------------------------

void Animation::Upload(bool freePixels)
{
    if (gridTexture) {
        gridTexture->Upload(freePixels);
        return;
    }
    for (Texture* texture : frameTextures)
        if (texture)
            texture->Upload(freePixels);
}

Texture* Animation::GetCurrentTexture() const
{
    if (gridTexture)
        return gridTexture;
    if (!frameTextures.empty())
        return currentFrame >= 0 && currentFrame < int(frameTextures.size()) ? frameTextures[currentFrame] : nullptr;
    return currentSheetFrame;
}

void Animation::Bind(int stage)
{
    if (Texture* texture = GetCurrentTexture())
        texture->Bind(stage, 0);
}

// ---- drawing ----------------------------------------------------------------------------

void Animation::DrawAt(const IPoint& p)
{
    if (p.x != x || p.y != y) {
        x = p.x;
        y = p.y;
    }
    Draw();
}

void Animation::DrawFrame(int frame, bool isNext, float alpha)
{
    if (!(alpha > 0.0f))
        return;
    const bool faded = alpha < 1.0f;
    // The alpha multiplies the colours already pushed. The pop at the end must depend on the same
    // condition, or the colour stack loses its balance.
    if (faded)
        PushAlpha(alpha);
    const float fx = float(x), fy = float(y);
    const float fw = float(frameWidth), fh = float(frameHeight);
    if (gridTexture) {
        const GridRect& r = isNext ? next : current;
        gridTexture->Bind(0, 0);
        if (mirrored)
            DrawFloatRectUV(fx + fw, fy, -fw, fh, r.uLeft, r.uRight, r.vBottom, r.vTop);
        else
            DrawFloatRectUV(fx, fy, fw, fh, r.uLeft, r.uRight, r.vBottom, r.vTop);
    } else if (!frameTextures.empty()) {
        Texture* texture = frame >= 0 && frame < int(frameTextures.size()) ? frameTextures[frame] : nullptr;
        if (texture) {
            texture->Bind(0, 0);
            if (mirrored)
                DrawSizedRect(fx + fw, fy, -fw, fh);
            else
                DrawSizedRect(fx, fy, fw, fh);
        }
    } else if (PartialTexture* part = isNext ? nextSheetFrame : currentSheetFrame) {
        part->Bind(0, 0);
        FRect rect(fx, fx + fw, fy, fy + fh), uv(0.0f, 1.0f, 0.0f, 1.0f);
        // AdjustRect may shrink the rectangle to the stored part of the frame. With x 100, a frame
        // width of 64 and a part from 110 to 140, the mirrored part starts at 200 + 64 - 110 = 154
        // and ends at 124.
        part->AdjustRect(rect, uv);
        const float width = rect.xEnd - rect.xStart;
        const float height = rect.yEnd - rect.yStart;
        if (mirrored) {
            // Mirrored about the middle of the full frame, like the other
            // sources, so that trimmed frames keep their places.
            DrawFloatRectUV(2.0f * fx + fw - rect.xStart, rect.yStart, -width, height, uv.xStart, uv.xEnd, uv.yStart,
                            uv.yEnd);
        } else {
            DrawFloatRectUV(rect.xStart, rect.yStart, width, height, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
        }
    }
    if (faded)
        PopColor();
}

void Animation::Draw()
{
    if (frameCount <= 0)
        return;
    // The elapsed part of the current frame; just after a start nothing has
    // elapsed yet.
    float c = frameTime > 0.0f && std::isfinite(frameTime) ? timeInFrame / frameTime : 0.0f;
    // Before the first update the clock is -1; the clamp makes that 0, so the frame is shown in
    // full.
    c = std::isfinite(c) ? std::min(std::max(c, 0.0f), 1.0f) : 0.0f;
    float currentAlpha = 1.0f, nextAlpha = 0.0f;
    Detail::FramePlayback::CrossFadeAlphas(crossFade, c, currentAlpha, nextAlpha);
    DrawFrame(currentFrame, false, currentAlpha);
    // A grid or sheet is drawn from the partner cached by SelectNext; the number passed here
    // serves the single textures.
    if (crossFade >= 1 && crossFade <= 4)
        DrawFrame(NextOf(currentFrame), true, nextAlpha);
}

// ---- hit tests and size adjustment ------------------------------------------------------

bool Animation::IsTransparent(int px, int py)
{
    Texture* texture = GetCurrentTexture();
    return texture ? texture->IsTransparent(px, py) : false;
}

bool Animation::HitTest(const IPoint& p)
{
    // The point is passed on as it is; the position of the animation is not subtracted.
    Texture* texture = GetCurrentTexture();
    return texture ? texture->HitTest(p) : false;
}

bool Animation::IsOpaque(int px, int py)
{
    Texture* texture = GetCurrentTexture();
    return texture ? texture->IsOpaque(px, py) : false;
}

bool Animation::IsSizeAdjusted()
{
    Texture* texture = GetCurrentTexture();
    return texture ? texture->IsSizeAdjusted() : false;
}

void Animation::AdjustRect(FRect& rect, FRect& uv)
{
    if (Texture* texture = GetCurrentTexture())
        texture->AdjustRect(rect, uv);
}

void Animation::AdjustUV(float& u, float& v)
{
    if (Texture* texture = GetCurrentTexture())
        texture->AdjustUV(u, v);
}

} // namespace Render
