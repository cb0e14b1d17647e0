#pragma once
// One playing video: an Ogg file with Theora pictures and Vorbis sound. The
// owner (a widget) updates it every frame with the frame time, draws it,
// fades its sound and pauses it. Pictures are shown when the decoder's clock
// reaches them (late ones may be dropped); the sound plays on its own
// streaming source. Lives on the main thread.

#include "mm/AudioDevice.h"

#include <memory>
#include <string>

class File;

namespace Render {
class YuvTexture;
}

namespace MM {

class OggStream;
struct YuvFrame;

class VideoStream {
public:
    // Opens `path` through the file layer and reads its headers. On failure
    // a line goes to the standard error stream and the stream stays empty:
    // updating, drawing and closing it then do nothing. With noVideo no
    // picture is decoded into a texture; dropFrames lets late frames go.
    VideoStream(const std::string& path, bool noVideo = false, bool dropFrames = false);
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    // One decoding step, the sound fades and queue, and the due frame.
    void Update(float dt);
    // Draws the current picture when there is one.
    void Draw(int x, int y, int width, int height);
    void StartFadeIn(float time);
    void StartFadeOut(float time);
    void SetPause(bool pause);
    // Frees everything (the destructor calls it).
    void Close();

    // Converts a decoded frame into the texture. A frame whose planes do not
    // fit the stream's picture, like a run of video packets the decoder
    // rejects, means a damaged stream: the video stops (its sound too, the
    // last good picture stays) with a line in the log. A single packet that
    // does not decode is only skipped.
    bool ShowFrame(const YuvFrame& frame);

    bool IsOpen() const { return decoder != nullptr; }
    bool HasFrame() const { return hasFrame; }
    bool IsStopped() const { return stopped; }
    const std::string& GetPath() const { return path; }
    OggStream* GetDecoder() const { return decoder.get(); }
    SoundSource* GetSound() const { return sound.get(); }
    Render::YuvTexture* GetTexture() const { return texture.get(); }
    float GetGain() const;

private:
    void SetGain(float gain);
    void Stop(const std::string& reason);

    std::string path;
    std::unique_ptr<File> file;
    SourcePtr sound;
    std::unique_ptr<Render::YuvTexture> texture;
    std::unique_ptr<OggStream> decoder;
    bool fadingIn = false;
    bool fadingOut = false;
    float fadeInElapsed = 0.0f;
    float fadeOutElapsed = 0.0f;
    float fadeTime = 0.0f;
    bool hasFrame = false;
    bool paused = false;
    bool stopped = false;
};

} // namespace MM
