// Render::Animation: a flip-book animation. Frames are drawn one after
// another at a fixed rate, optionally cross-faded, looped, ping-ponged or
// played backwards. The frames come from one texture holding them in a grid,
// from a sprite sheet, or from a folder of numbered PNG files (one texture
// per frame). The textures and sheets belong to the resource manager.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

class TiXmlElement;
class SheetTextures;

namespace Render {

class Texture;
class PartialTexture;

namespace Detail {

// The clock and the end-of-range decisions shared by the frame animations and
// the streaming animations.
struct FramePlayback
{
    // Playback flags.
    enum { Backwards = 1, PingPong = 2, Loop = 4 };

    // Takes the whole frame times out of `time` and answers how many frame
    // steps they make. A frame time that is not a positive finite number, or
    // an empty play range, makes no steps (the animation holds its frame).
    // Very many steps at once (a huge time step or a tiny frame time) are
    // folded by the period of the playback, so an update always ends quickly
    // and still lands on the frame the full count of steps would reach.
    static long long TakeSteps(float& time, float frameTime, int span, int flags);

    // One step at the ends of the play range, `next` being current + direction.
    // Answers true when the animation still plays and moves on to
    // current + direction (wrapped by its owner).
    static bool DecideAtEnds(int next, int first, int last, int flags, int& current, int& direction, bool& playing,
                             bool& cycled);

    // Starts or advances the clock of an update: the first update after a
    // start only starts it. A time that is no longer finite starts again.
    static void AdvanceClock(float& time, float dt);

    // Alphas of the current and the next frame for a cross-fade mode, c being
    // the elapsed part of the current frame (0 to 1).
    static void CrossFadeAlphas(int mode, float c, float& current, float& next);
};

} // namespace Detail

class Animation
{
public:
    enum { PlayBackwards = 1, PlayPingPong = 2, PlayLoop = 4 };

    Animation();
    virtual ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // An animation from a resource description element.
    static Animation* Create(TiXmlElement* element);

    // A copy with its own playback state: it shows the source's current
    // frame, at (0, 0), playing from the start, with no group.
    virtual Animation* Clone();
    // Forwarded to the texture of the current frame; false (or nothing
    // changed) without one.
    virtual bool IsTransparent(int x, int y);
    virtual bool HitTest(const IPoint& p);
    virtual bool IsOpaque(int x, int y);
    virtual bool IsSizeAdjusted();
    virtual void AdjustRect(FRect& rect, FRect& uv);
    virtual void AdjustUV(float& u, float& v);

    void DrawAt(const IPoint& p);
    void Draw();
    void Update(float dt);
    // Starts (true) or stops playing: forwards from the first frame,
    // backwards from the frame before the last.
    void Play(bool on);
    void SetPlayback(int flags);
    void SetFirstFrame(int i);
    void SetLastFrame(int i);
    // Selects a frame, wrapped into the play range.
    void SetFrame(int i);
    void Upload(bool freePixels);
    // Binds the current frame's texture on the stage.
    void Bind(int stage);

    const std::string& GetId() const { return id; }
    const std::string& GetGroup() const { return group; }
    int GetFrameWidth() const { return frameWidth; }
    int GetFrameHeight() const { return frameHeight; }
    int GetFrameCount() const { return frameCount; }
    int GetCurrentFrame() const { return currentFrame; }
    int GetFirstFrame() const { return firstFrame; }
    int GetLastFrame() const { return lastFrame; }
    // The frame shown after the current one (the partner of a cross-fade).
    int GetNextFrame() const;
    bool IsPlaying() const { return playing; }
    // Set during an update in which the animation wrapped or turned.
    bool HasCycled() const { return cycled; }
    float GetFrameTime() const { return frameTime; }
    void SetFrameTime(float seconds) { frameTime = seconds; }
    float GetTimeInFrame() const { return timeInFrame; }
    int GetDirection() const { return direction; }
    int GetPlayback() const { return playbackFlags; }
    int GetCrossFade() const { return crossFade; }
    // Sets the mode and selects the partner frame for it.
    void SetCrossFade(int mode);
    bool IsMirrored() const { return mirrored; }
    void SetMirrored(bool on) { mirrored = on; }
    IPoint GetPosition() const { return IPoint(x, y); }
    void SetPosition(const IPoint& p) { x = p.x; y = p.y; }

    // The texture rectangle (uLeft, uRight, vBottom, vTop) of the current
    // frame in the grid texture.
    FRect GetGridRect() const { return FRect(current.uLeft, current.uRight, current.vBottom, current.vTop); }
    // The texture that the current frame is drawn with, or none.
    Texture* GetCurrentTexture() const;

private:
    struct GridRect
    {
        float uLeft = 0, uRight = 0, vBottom = 0, vTop = 0;
    };

    void ReadFrames(TiXmlElement* frames);
    void ReadPlayback(TiXmlElement* playback);
    void LoadFrameFiles(const std::string& path, const std::string& basename, bool compress);
    GridRect GridRectOf(int frame) const;
    int NextOf(int frame) const;
    // Selects the partner of the current frame for a cross-fade.
    void SelectNext();
    void DrawFrame(int frame, bool isNext, float alpha);

    Texture* gridTexture = nullptr;
    std::vector<Texture*> frameTextures;
    SheetTextures* sheet = nullptr;
    PartialTexture* currentSheetFrame = nullptr;
    PartialTexture* nextSheetFrame = nullptr;
    int x = 0, y = 0;
    int frameWidth = 0, frameHeight = 0;
    int frameCount = 0;
    int currentFrame = 0, firstFrame = 0, lastFrame = -1;
    bool playing = true;
    bool cycled = false;
    float frameTime = 0.0f;
    float timeInFrame = -1.0f;
    GridRect current, next;
    float widthFraction = 0.0f, heightFraction = 0.0f;
    int direction = 1;
    int playbackFlags = 0;
    std::string id, group;
    bool mirrored = false;
    int crossFade = 0;
};

} // namespace Render
