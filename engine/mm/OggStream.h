#pragma once
// Decoder of one Ogg file with Vorbis sound and/or Theora video. Sound comes
// out as interleaved 16-bit blocks of at most one second; video frames come
// out as Y'CbCr planes when the stream clock reaches their time, and late
// frames may be dropped.

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <string>

class File;

namespace MM {

// One decoded picture: three planes and their sizes. The plane pointers stay
// owned by the decoder and are valid until the next Decode.
struct YuvFrame {
    int yWidth = 0;
    int yHeight = 0;
    int yStride = 0;
    int uvWidth = 0;
    int uvHeight = 0;
    int uvStride = 0;
    unsigned char* y = nullptr;
    unsigned char* u = nullptr;
    unsigned char* v = nullptr;
};

class OggStream {
public:
    explicit OggStream(bool dropFrames = false);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // Opens the named file through the file layer (packs first, then disk)
    // and reads its headers.
    bool OpenFile(const std::string& name);
    // Finds the streams of an already opened file and reads their headers;
    // true when decoding can start. The decoder does not own `file`; `name`,
    // when given, names it in the log. A Theora stream whose coded frame or
    // picture would not fit the picture work buffer as a texture is refused
    // (with a log line) before its decoder is set up.
    bool ReadHeaders(File* file, const std::string& name = std::string());

    // One decoding step (reads at most 4096 bytes); returns IsStarted().
    bool Decode();

    void GetAudioInfo(int& bits, int& rate, int& channels) const;
    void GetVideoInfo(int& width, int& height, int& offsetX, int& offsetY) const;
    // Frames per second of the video (0 without video).
    double GetFrameRate() const;

    // The ready PCM block and its size in bytes, emptying it; false (null, 0)
    // when no block is ready. The data stays valid until the next Decode.
    bool TakeAudio(const char*& data, int& size);
    // The decoded picture once the clock has reached its time; null otherwise.
    const YuvFrame* TakeVideoFrame();

    bool IsAudioFinished() const;
    bool IsStarted() const { return started_; }
    bool IsEndOfFile() const { return endOfFile_; }
    bool IsAudioReady() const { return audioReady_; }
    bool IsVideoReady() const { return videoReady_; }
    bool HasAudio() const { return vorbisHeaders_ != 0; }
    bool HasVideo() const { return theoraHeaders_ != 0; }
    const std::string& GetFileName() const { return fileName_; }

    int GetFramesDecoded() const { return framesDecoded_; }
    int GetFramesDropped() const { return framesDropped_; }
    // Video packets the Theora decoder rejected (damaged picture data), in
    // all and in the run since the last packet that decoded.
    int GetBadVideoPackets() const { return badVideoPackets_; }
    int GetBadVideoRun() const { return badVideoRun_; }
    double GetVideoTime() const { return videoTime_; }
    int64_t GetAudioGranule() const { return audioGranule_; }
    int GetAudioBufferSize() const { return audioBufferSize_; }

    // The stream clock in seconds since the first reading. Gaps of more than
    // a second between two readings (a paused game) do not count.
    double Now();

    // Milliseconds of the wall clock the stream clocks run on. Monotonic:
    // changes of the system time or of the date do not move it. Tests may
    // replace it.
    typedef int64_t (*ClockFunction)();
    static void SetClockFunction(ClockFunction clock);
    static int64_t MonotonicMilliseconds();

    // One float sample as a 16-bit value (scaled by 32767, truncated, clamped).
    static int16_t ToSample16(float value);

private:
    int ReadInput();
    bool InputExhausted() const;
    void QueuePage();
    void ReleaseCodecs();
    void DecodeAudio();
    void DecodeVideo();

    File* file_ = nullptr;
    bool ownsFile_ = false;

    ogg_sync_state sync_;
    ogg_page page_;
    ogg_stream_state vorbisStream_;
    ogg_stream_state theoraStream_;
    ogg_packet packet_;

    th_info theoraInfo_;
    th_comment theoraComment_;
    th_setup_info* theoraSetup_ = nullptr;
    th_dec_ctx* theoraDecoder_ = nullptr;

    vorbis_info vorbisInfo_;
    vorbis_dsp_state vorbisDsp_;
    vorbis_block vorbisBlock_;
    vorbis_comment vorbisComment_;

    int theoraHeaders_ = 0;
    int vorbisHeaders_ = 0;
    bool theoraStreamInit_ = false;
    bool vorbisStreamInit_ = false;
    bool theoraInfoLive_ = true;
    bool vorbisInfoLive_ = true;
    bool vorbisSynthesisLive_ = false;

    bool started_ = false;
    bool videoReady_ = false;
    int64_t videoGranule_ = -1;
    double videoTime_ = 0.0;

    int audioFill_ = 0;
    bool audioReady_ = false;
    int64_t audioGranule_ = 0;
    char* audioBuffer_ = nullptr;
    int audioBufferSize_ = 0;

    int64_t clockStart_ = -1;
    YuvFrame frame_;
    int ppLevelMax_ = 0;
    int ppLevel_ = 0;
    int ppIncrement_ = 0;
    int framesDecoded_ = 0;
    int framesDropped_ = 0;
    int badVideoPackets_ = 0;
    int badVideoRun_ = 0;
    bool endOfFile_ = true;
    double now_ = 0.0;
    bool dropFrames_ = false;
    bool readWhole_ = false;
    std::string fileName_;
};

// Decodes a whole opened Ogg Vorbis file into one block of 16-bit PCM. On
// success `data` (allocated with malloc, the caller frees it with std::free)
// holds `size` bytes. Fails when the file has no Vorbis stream, more than two
// channels, or the output cannot grow.
bool LoadSoundFile(File* file, char*& data, int& size, int& bits, int& channels, int& rate);

} // namespace MM
