// Render::StreamingAnimation: long frame animations that do not keep every
// frame in video memory. The frames stay in main memory in a compact form
// (a sprite sheet's frames run-length coded, or a zip file of JPEG colour
// and alpha pairs) and only the frame on screen is unpacked, into one frame texture shared by all
// streaming animations of the same texture size.
//
// Frame placement: each frame is trimmed to its visible part; its inner
// position says where that part lies in the full frame. The frame texture is
// sized to the union of the trimmed parts (rounded up to powers of two), and
// the provider's frame offset says where the texture's lower left corner
// lies inside the full frame.
//
// All drawing of streaming animations happens on the main thread, one
// animation after the other: the shared frame texture is refilled for each.
#pragma once

#include "core/Types.h"
#include "render/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

namespace Render {

class Texture;

// The whole disk file followed by one zero byte. Throws std::runtime_error
// "cannot open file " + path when the file does not open.
std::vector<char> ReadFileToBuffer(const std::string& path);

namespace Detail {

struct FrameTextureSlot;

// Where a frame's trimmed pixels go in the frame texture.
struct FramePlace
{
    int width = 0, height = 0;
    int innerX = 0, innerY = 0; // from the texture's lower left corner
};

// A source of frames. The constructor reads only the frame table; Load
// brings the compact frame data into memory and Unload drops it again.
// A frame needed while unloaded loads the data on demand.
class AnimationDataProvider
{
public:
    explicit AnimationDataProvider(const std::string& path);
    virtual ~AnimationDataProvider();
    AnimationDataProvider(const AnimationDataProvider&) = delete;
    AnimationDataProvider& operator=(const AnimationDataProvider&) = delete;

    virtual void Load() = 0;
    virtual void Unload() = 0;
    // Unpacks a frame (a JPEG pair is decoded here).
    virtual void DecodeFrame(int frame) = 0;
    // Writes the frame's trimmed pixels into `pixels` (textureWidth x
    // textureHeight, 4 bytes a pixel, rows bottom first) at its place, which
    // the caller has cleared; answers the rectangle written (empty when the
    // frame cannot be shown).
    virtual IRect CopyFrame(int frame, uint8_t* pixels) = 0;

    int GetFrameCount() const { return frameCount; }
    const FramePlace& GetPlace(int frame) const { return places[size_t(frame)]; }
    // A number that no other provider of this run has.
    uint64_t GetSerial() const { return serial; }

    std::string path;
    float speedFactor = 1.0f;
    int frameWidth = 0, frameHeight = 0;
    int textureWidth = 0, textureHeight = 0;
    int frameCount = 0;
    int offsetX = 0, offsetY = 0;

protected:
    // From the frames' trimmed sizes and inner positions (innerY from the top
    // of the full frame) in `places`: turns innerY into a distance from the
    // bottom, takes the common offset out and sizes the texture. A table
    // whose texture would be too large loses its frames (with a log line).
    void LayOutFrames(const std::string& file);

    std::vector<FramePlace> places;

private:
    uint64_t serial;
};

} // namespace Detail

// Frames from a sprite sheet: path + ".xml" (the frame table) and path +
// ".png" (the image).
class SheetDataProvider : public Detail::AnimationDataProvider
{
public:
    // Reads the frame table; a file that does not open or does not parse is
    // logged and the error passed on.
    explicit SheetDataProvider(const std::string& path);
    ~SheetDataProvider() override;

    void Load() override;
    void Unload() override;
    void DecodeFrame(int frame) override;
    IRect CopyFrame(int frame, uint8_t* pixels) override;

    // The bytes the decoded frames take in memory (none while unloaded).
    std::size_t HeldBytes() const { return runs.capacity() * sizeof(uint32_t); }

private:
    struct SheetPart
    {
        int x = 0, y = 0; // upper left corner in the sheet image, y from the top
        bool usable = true;
        std::size_t start = 0; // where the frame's rows begin in `runs`
    };

    bool EnsureLoaded();

    std::vector<SheetPart> parts;
    // The decoded frames, run-length coded: each frame's rows, bottom first,
    // as runs of one 32-bit word (count << 1 | 1 for a count of one repeated
    // pixel, count << 1 for that many pixels as they are) followed by the
    // pixel or the pixels. Frames of the same rectangle share their runs.
    std::vector<uint32_t> runs;
    int imageWidth = 0, imageHeight = 0;
    bool loadFailed = false;
};

// Frames from a zip archive path + ".anim": "index.xml" and a colour JPEG
// (name + "c.jpg") and a grey alpha JPEG (name + "a.jpg") per frame.
class AnimDataProvider : public Detail::AnimationDataProvider
{
public:
    // Reads the index; errors are logged and passed on.
    explicit AnimDataProvider(const std::string& path);
    ~AnimDataProvider() override;

    // Reads every frame's JPEG bytes into memory; errors are logged and
    // passed on.
    void Load() override;
    void Unload() override;
    void DecodeFrame(int frame) override;
    IRect CopyFrame(int frame, uint8_t* pixels) override;

    bool IsLoaded() const { return loaded; }
    // The frame whose pixels are decoded, or -1.
    int GetDecodedFrame() const { return decodedFrame; }

private:
    struct ZipFrame
    {
        std::string name;
        std::vector<unsigned char> color, alpha;
        bool failed = false; // could not be decoded; shown empty
    };
    struct Decoder;

    bool EnsureLoaded();

    std::vector<ZipFrame> frames;
    bool loaded = false;
    bool loadFailed = false;
    std::unique_ptr<Decoder> decoder;
    std::vector<uint8_t> decoded; // width x height x 4, rows bottom first
    int decodedFrame = -1;
};

class StreamingAnimation
{
public:
    enum { PlayBackwards = 1, PlayPingPong = 2, PlayLoop = 4 };

    // Without a provider: no frames, draws nothing.
    StreamingAnimation();
    // On a provider of frames (shared with the copies).
    explicit StreamingAnimation(std::shared_ptr<Detail::AnimationDataProvider> provider);
    virtual ~StreamingAnimation();
    StreamingAnimation(const StreamingAnimation&) = delete;
    StreamingAnimation& operator=(const StreamingAnimation&) = delete;

    // An animation from a resource description element: the provider from
    // path + ".anim" or path + ".xml" on disk, and the "playback" element.
    // Errors of the providers are logged and passed on.
    static StreamingAnimation* Create(TiXmlElement* element);

    // A copy with every field, the same provider and the same frame texture.
    virtual StreamingAnimation* Clone();
    // The provider's Load and Unload. A failure is logged and the animation
    // draws nothing until it loads.
    virtual void Upload();
    virtual void Release();

    void Update(float dt);
    void SetFrame(int i);
    void SetPlayback(int flags);
    void Play(bool on);

    // Refills the shared frame texture with the current frame when it holds
    // another one and binds it; false when there is nothing to show (nothing
    // is bound then). Errors are logged, never passed on.
    bool Bind(int stage);
    void Draw();
    void DrawAt(const IPoint& p);

    const std::string& GetPath() const { return path; }
    int GetFrameWidth() const { return frameWidth; }
    int GetFrameHeight() const { return frameHeight; }
    int GetTextureWidth() const { return textureWidth; }
    int GetTextureHeight() const { return textureHeight; }
    int GetFrameCount() const { return frameCount; }
    int GetCurrentFrame() const { return currentFrame; }
    int GetFirstFrame() const { return firstFrame; }
    int GetLastFrame() const { return lastFrame; }
    bool IsPlaying() const { return playing; }
    bool HasCycled() const { return cycled; }
    float GetFrameTime() const { return frameTime; }
    void SetFrameTime(float seconds) { frameTime = seconds; }
    float GetSpeedFactor() const { return speedFactor; }
    int GetDirection() const { return direction; }
    int GetPlayback() const { return playbackFlags; }
    bool IsMirrored() const { return mirrored; }
    void SetMirrored(bool on) { mirrored = on; }
    IPoint GetPosition() const { return IPoint(x, y); }
    void SetPosition(const IPoint& p) { x = p.x; y = p.y; }
    IPoint GetFrameOffset() const { return IPoint(offsetX, offsetY); }
    Detail::AnimationDataProvider* GetProvider() const { return provider.get(); }
    // The shared frame texture (one per texture size), or none.
    Texture* GetFrameTexture() const;

    // The frame texture of a size: the shared one, made on the first request.
    static std::shared_ptr<Detail::FrameTextureSlot> CreateFrameTexture(int width, int height);

    // The frame time when the description gives no "fps": 24 frames a second.
    static constexpr float kDefaultFrameTime = 1.0f / 24.0f;

private:
    void Attach(std::shared_ptr<Detail::AnimationDataProvider> source);
    int Wrap(int i) const;
    void Select(int i);
    bool Refill();

    std::string path;
    int frameWidth = 0, frameHeight = 0;
    int textureWidth = 0, textureHeight = 0;
    int frameCount = 0;
    int currentFrame = 0, firstFrame = 0, lastFrame = -1;
    bool playing = true;
    bool cycled = false;
    float frameTime = kDefaultFrameTime;
    float speedFactor = 1.0f;
    float timeInFrame = -1.0f;
    int direction = 1;
    int playbackFlags = 0;
    bool frameChanged = true;
    int x = 0, y = 0;
    bool mirrored = false;
    int offsetX = 0, offsetY = 0;
    std::shared_ptr<Detail::FrameTextureSlot> frameTexture;
    std::shared_ptr<Detail::AnimationDataProvider> provider;
    bool errorReported = false;
};

} // namespace Render
