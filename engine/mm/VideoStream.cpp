/*
 * Plays one video by driving a decoder, a sound source and a texture from a per-frame Update. The
 * constructor opens the file, reads the headers and creates a source and a texture for the streams
 * found. Update then runs one decoding step, advances the fades, hands a ready sound block to the
 * source and uploads a due picture, which Draw shows later. A null decoder marks a video that
 * failed to open, was closed or was stopped as damaged, and Update then does nothing.
 */
#include "mm/VideoStream.h"

#include "mm/OggStream.h"
#include "core/File.h"
#include "core/Log.h"
#include "mm/YuvTexture.h"

#include <cstdio>

namespace MM {

namespace {
// Video packets in a row that the decoder rejects before the video stops.
const int kBadPacketRun = 8;
} // namespace

VideoStream::VideoStream(const std::string& path_, bool noVideo, bool dropFrames) : path(path_)
{
    file.reset(new File(path));
    if (!file->IsOpen()) {
        std::fprintf(stderr, "Unable to open '%s' for playback.\n", path.c_str());
        file.reset();
        return;
    }
    decoder.reset(new OggStream(dropFrames));
    if (!decoder->ReadHeaders(file.get(), path)) {
        std::fprintf(stderr, "Error while opening file '%s'\n", path.c_str());
        decoder.reset();
        return;
    }
    if (decoder->HasVideo() && !noVideo) {
        int width = 0, height = 0, offsetX = 0, offsetY = 0;
        decoder->GetVideoInfo(width, height, offsetX, offsetY);
        texture.reset(new Render::YuvTexture(width, height, offsetX, offsetY));
    }
    if (decoder->HasAudio()) {
        int bits = 0, rate = 0, channels = 0;
        decoder->GetAudioInfo(bits, rate, channels);
        // The source starts without data; Update queues the first block and starts playback.
        sound.reset(CreateSource(channels, rate, nullptr, 0, false));
        if (sound)
            SetGain(1.0f);
    }
}

VideoStream::~VideoStream() { Close(); }

void VideoStream::Close()
{
    sound.reset();
    if (texture) {
        texture->Release();
        texture.reset();
    }
    // The decoder goes before the file because it reads through a pointer to the file that it does
    // not own.
    decoder.reset();
    file.reset();
}

float VideoStream::GetGain() const { return sound ? sound->gain : 0.0f; }

void VideoStream::SetGain(float gain)
{
    if (sound)
        SourceSetGain(sound.get(), gain);
}

void VideoStream::Update(float dt)
{
    if (!decoder)
        return;
    decoder->Decode();
    if (sound) {
        if (fadingIn) {
            fadeInElapsed += dt;
            // Comparing first keeps a fade time of zero away from the division. With a fade time
            // of 2 and 0.5 elapsed the gain is 0.25; the fade-out below gives 0.75.
            if (fadeInElapsed >= fadeTime) {
                SetGain(1.0f);
                fadingIn = false;
            } else {
                SetGain(fadeInElapsed / fadeTime);
            }
        }
        if (fadingOut) {
            fadeOutElapsed += dt;
            if (fadeOutElapsed >= fadeTime) {
                SetGain(0.0f); // the source goes on playing, silent
                fadingOut = false;
            } else {
                SetGain(1.0f - fadeOutElapsed / fadeTime);
            }
        }
        SourceUnqueueProcessed(sound.get());
        // One block is added at two or fewer, so Update never queues beyond three. Otherwise the
        // block stays in the decoder, since TakeAudio would empty it.
        if (SourceQueuedCount(sound.get()) <= 2) {
            const char* data = nullptr;
            int size = 0;
            if (decoder->TakeAudio(data, size) && data && size > 0) {
                SourceQueueData(sound.get(), data, size);
                // A paused video keeps its sound paused until it resumes.
                if (!paused && !SourceIsPlaying(sound.get()))
                    SourcePlay(sound.get());
            }
        }
    }
    if (texture) {
        // A packet that does not decode is skipped; a run of them means the
        // picture data is damaged as a whole.
        if (decoder->GetBadVideoRun() >= kBadPacketRun) {
            // Stop destroys the decoder, so the code below must not run after it.
            Stop("picture data that cannot be decoded");
            return;
        }
        if (const YuvFrame* frame = decoder->TakeVideoFrame())
            ShowFrame(*frame);
    }
}

bool VideoStream::ShowFrame(const YuvFrame& frame)
{
    if (!texture || stopped)
        return false;
    if (!texture->UploadFrame(frame)) {
        // The message is built before Stop runs, because the frame can belong to the decoder that
        // Stop destroys. Do not read `frame` after this call.
        Stop("a frame of " + std::to_string(frame.yWidth) + "x" + std::to_string(frame.yHeight) + " with chroma " +
             std::to_string(frame.uvWidth) + "x" + std::to_string(frame.uvHeight) +
             " does not fit the picture of " + std::to_string(texture->imageWidth) + "x" +
             std::to_string(texture->imageHeight));
        return false;
    }
    hasFrame = true;
    return true;
}

// Keeps the texture and hasFrame, so Draw goes on showing the last good picture. Without a decoder
// later Updates return early, and `stopped` keeps SetPause from restarting the sound.
void VideoStream::Stop(const std::string& reason)
{
    appLog.LogError("Video '" + path + "' stopped: damaged stream (" + reason + ")");
    stopped = true;
    if (sound)
        SourceStop(sound.get());
    decoder.reset();
}

void VideoStream::Draw(int x, int y, int width, int height)
{
    if (texture && hasFrame)
        texture->Draw(x, y, width, height);
}

void VideoStream::StartFadeIn(float time)
{
    fadingIn = true;
    fadingOut = false;
    fadeTime = time;
    fadeInElapsed = fadeOutElapsed = 0.0f;
}

void VideoStream::StartFadeOut(float time)
{
    fadingIn = false;
    fadingOut = true;
    fadeTime = time;
    fadeInElapsed = fadeOutElapsed = 0.0f;
}

void VideoStream::SetPause(bool pause)
{
    if (!sound || stopped)
        return; // a stopped video stays silent
    paused = pause;
    if (pause)
        SourcePause(sound.get());
    else if (!SourceIsPlaying(sound.get()))
        SourcePlay(sound.get());
}

} // namespace MM
