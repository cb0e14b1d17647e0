/*
 * Decodes Ogg files holding Theora video, Vorbis sound or both, in small steps that the caller
 * drives. ReadHeaders must succeed first; it finds the streams and sets up the codecs. After that
 * each Decode reads a little input, passes its pages to the streams and tries to fill one waiting
 * audio block and one waiting video frame, which TakeAudio and TakeVideoFrame hand out and so free
 * for the next. Video is timed by a millisecond clock whose last reading is shared between
 * decoders, so a long stall doesn't count as playing time. LoadSoundFile runs the same steps in a
 * loop to turn a whole file into PCM in memory.
 */
#include "mm/OggStream.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/File.h"
#include "core/Log.h"
#include "render/Image.h"

namespace MM {

namespace {

const int kReadSize = 4096;

// Largest PCM block accepted (one second of sound); guards the size
// computation against absurd rates and channel counts in a damaged header.
const int64_t kMaxBlockBytes = 8 * 1024 * 1024;

// Whether a picture of this size, as a power-of-two texture of four bytes a
// pixel, fits the picture work buffer that frames are converted through.
bool FitsPictureBuffer(uint32_t width, uint32_t height)
{
    // An empty picture is refused here, because the rounding below would turn a size of 0 into 1
    // and let it pass.
    if (width == 0 || height == 0)
        return false;
    uint64_t textureWidth = 1, textureHeight = 1;
    // Rounds up to the next power of two, so 640x480 is counted as 1024x512, which makes 2097152
    // after the factor of four.
    while (textureWidth < width)
        textureWidth <<= 1;
    while (textureHeight < height)
        textureHeight <<= 1;
    return textureWidth * textureHeight * 4 <= kImageWorkPixels;
}

// What a video stream holds, for the log: the serial number, the coded
// size and rate, the chroma sampling, the picture inside the frame, the
// colour space and the encoder's comments.
std::string TheoraDescription(long serial, const th_info& info, const th_comment& comment)
{
    // Only the numeric parts go through this fixed buffer. The vendor and user comments come from
    // the file at any length and are appended to the string instead.
    char text[256];
    std::snprintf(text, sizeof(text), "Ogg logical stream %lx is Theora %dx%d %.02f fps",
                  static_cast<unsigned long>(serial), info.frame_width, info.frame_height,
                  static_cast<double>(info.fps_numerator) / info.fps_denominator);
    std::string out = text;
    switch (info.pixel_fmt) {
    case TH_PF_420: out += " 4:2:0 video"; break;
    case TH_PF_422: out += " 4:2:2 video"; break;
    case TH_PF_444: out += " 4:4:4 video"; break;
    default: out += " video (UNKNOWN Chroma sampling!)"; break;
    }
    // Theora codes whole 16x16 blocks, so a 1920x1080 picture sits in a 1920x1088 frame. The
    // visible part is logged only when it differs from the frame.
    if (info.pic_width != info.frame_width || info.pic_height != info.frame_height) {
        std::snprintf(text, sizeof(text), "; frame content is %dx%d with offset (%d,%d)", info.pic_width,
                      info.pic_height, info.pic_x, info.pic_y);
        out += text;
    }
    switch (info.colorspace) {
    case TH_CS_UNSPECIFIED: break;
    case TH_CS_ITU_REC_470M: out += "; encoder specified ITU Rec 470M (NTSC) color"; break;
    case TH_CS_ITU_REC_470BG: out += "; encoder specified ITU Rec 470BG (PAL) color"; break;
    default: out += "; encoder specified unknown colorspace (" + std::to_string(info.colorspace) + ")"; break;
    }
    out += "; encoded by ";
    out += comment.vendor ? comment.vendor : "";
    // User comments carry an explicit length, so the string is built from that length and not from
    // a terminating zero.
    for (int i = 0; i < comment.comments; ++i)
        if (comment.user_comments[i])
            out += "; " + std::string(comment.user_comments[i], static_cast<size_t>(comment.comment_lengths[i]));
    return out;
}

OggStream::ClockFunction g_clock = &OggStream::MonotonicMilliseconds;
// The last clock reading of any decoder, in milliseconds.
std::atomic<int64_t> g_lastReading{-1};

} // namespace

int64_t OggStream::MonotonicMilliseconds()
{
    using namespace std::chrono;
    // The steady clock is unaffected by changes to the system's date and time, which would
    // otherwise make the video jump.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Replaces the clock for all decoders; null restores the monotonic one. The last reading is
// forgotten as well, since Now would otherwise measure a gap between readings of two unrelated
// clocks.
void OggStream::SetClockFunction(ClockFunction clock)
{
    g_clock = clock ? clock : &OggStream::MonotonicMilliseconds;
    g_lastReading = -1;
}

int16_t OggStream::ToSample16(float value)
{
    float scaled = value * 32767.0f;
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(static_cast<int>(scaled));
}

OggStream::OggStream(bool dropFrames)
    : dropFrames_(dropFrames)
{
    ogg_sync_init(&sync_);
    std::memset(&page_, 0, sizeof(page_));
    std::memset(&packet_, 0, sizeof(packet_));
    std::memset(&vorbisStream_, 0, sizeof(vorbisStream_));
    std::memset(&theoraStream_, 0, sizeof(theoraStream_));
    std::memset(&vorbisDsp_, 0, sizeof(vorbisDsp_));
    std::memset(&vorbisBlock_, 0, sizeof(vorbisBlock_));
    th_info_init(&theoraInfo_);
    th_comment_init(&theoraComment_);
    vorbis_info_init(&vorbisInfo_);
    vorbis_comment_init(&vorbisComment_);
}

OggStream::~OggStream()
{
    // The file is deleted only if OpenFile created it; one passed to ReadHeaders stays with its
    // caller.
    if (ownsFile_)
        delete file_;
    file_ = nullptr;
    delete[] audioBuffer_;
    ReleaseCodecs();
    ogg_sync_clear(&sync_);
}

// Frees whatever part of the codecs was set up, so it also works after ReadHeaders failed halfway.
// Each flag or pointer is reset once its part is freed, which makes a second call harmless.
void OggStream::ReleaseCodecs()
{
    if (theoraDecoder_) {
        th_decode_free(theoraDecoder_);
        theoraDecoder_ = nullptr;
    }
    if (theoraSetup_) {
        th_setup_free(theoraSetup_);
        theoraSetup_ = nullptr;
    }
    if (theoraStreamInit_) {
        ogg_stream_clear(&theoraStream_);
        theoraStreamInit_ = false;
    }
    if (theoraInfoLive_) {
        th_comment_clear(&theoraComment_);
        th_info_clear(&theoraInfo_);
        theoraInfoLive_ = false;
    }
    // The block goes before the synthesis state it was made from, and both go before the stream
    // info below, which the synthesis state refers to.
    if (vorbisSynthesisLive_) {
        vorbis_block_clear(&vorbisBlock_);
        vorbis_dsp_clear(&vorbisDsp_);
        vorbisSynthesisLive_ = false;
    }
    if (vorbisStreamInit_) {
        ogg_stream_clear(&vorbisStream_);
        vorbisStreamInit_ = false;
    }
    if (vorbisInfoLive_) {
        vorbis_comment_clear(&vorbisComment_);
        vorbis_info_clear(&vorbisInfo_);
        vorbisInfoLive_ = false;
    }
}

bool OggStream::OpenFile(const std::string& name)
{
    if (ownsFile_)
        delete file_;
    file_ = new File(name, readWhole_);
    // Ownership is set before ReadHeaders, which sees the same pointer it already holds and
    // therefore keeps both the file and this flag.
    ownsFile_ = true;
    fileName_ = name;
    return ReadHeaders(file_);
}

// Adds at most 4096 bytes to the page parser and returns how many. The result is 0 at the end of
// the input, but also without a file, buffer or open handle, so callers take 0 as "nothing more to
// come".
int OggStream::ReadInput()
{
    if (!file_)
        return 0;
    char* buffer = ogg_sync_buffer(&sync_, kReadSize);
    if (!buffer)
        return 0;
    int got = 0;
    if (file_->data) {
        got = file_->Read(buffer, kReadSize);
    } else if (FILE* handle = file_->handle) {
        got = static_cast<int>(std::fread(buffer, 1, kReadSize, handle));
    }
    if (got > 0)
        ogg_sync_wrote(&sync_, got);
    return got;
}

bool OggStream::InputExhausted() const
{
    if (!file_)
        return true;
    if (file_->data)
        return file_->position >= file_->size;
    // A file handle reports its end only after a read has come up short. An 8192-byte file is read
    // in two full chunks, and only the third read, which returns 0, makes this true. An in-memory
    // file is exhausted as soon as its position reaches the size.
    if (FILE* handle = file_->handle)
        return std::feof(handle) != 0 || std::ferror(handle) != 0;
    return true;
}

void OggStream::QueuePage()
{
    // A page can be offered to both streams, because libogg rejects a page whose serial number is
    // not the stream's own. A nonzero header count means the stream was found and initialised.
    if (theoraHeaders_)
        ogg_stream_pagein(&theoraStream_, &page_);
    if (vorbisHeaders_)
        ogg_stream_pagein(&vorbisStream_, &page_);
}

bool OggStream::ReadHeaders(File* file, const std::string& name)
{
    if (!name.empty())
        fileName_ = name;
    endOfFile_ = false;
    framesDecoded_ = 0;
    framesDropped_ = 0;
    started_ = false;
    if (file != file_) {
        // Switching to another file ends the ownership of the old one. The caller must keep the
        // new file alive for as long as this decoder reads from it.
        if (ownsFile_)
            delete file_;
        ownsFile_ = false;
    }
    file_ = file;
    // Headers are read once per decoder; a second file needs a new decoder.
    if (theoraStreamInit_ || vorbisStreamInit_ || !theoraInfoLive_ || !vorbisInfoLive_ || !file_ ||
        !file_->IsOpen()) {
        endOfFile_ = true;
        return false;
    }

    // Find the streams: every page that begins a logical stream offers its
    // first packet to Theora, then to Vorbis; the first other page ends the
    // search.
    bool searching = true;
    while (searching) {
        if (ReadInput() == 0)
            break;
        while (ogg_sync_pageout(&sync_, &page_) > 0) {
            if (!ogg_page_bos(&page_)) {
                // This page already belongs to a stream's later data, so it is queued and not
                // lost. Further pages stay in the parser for the header loop below.
                QueuePage();
                searching = false;
                break;
            }
            // The codec is unknown until the first packet has been tried, so the page goes into a
            // temporary stream state first.
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&page_));
            ogg_stream_pagein(&test, &page_);
            const bool gotPacket = ogg_stream_packetout(&test, &packet_) > 0;
            if (gotPacket && !theoraHeaders_ &&
                th_decode_headerin(&theoraInfo_, &theoraComment_, &theoraSetup_, &packet_) > 0) {
                // The copy takes over the buffers that the temporary state allocated. It must not
                // be cleared on this path or the Vorbis one; only a state nobody adopted is
                // cleared.
                std::memcpy(&theoraStream_, &test, sizeof(test));
                theoraStreamInit_ = true;
                theoraHeaders_ = 1;
            } else if (gotPacket && !vorbisHeaders_ &&
                       vorbis_synthesis_headerin(&vorbisInfo_, &vorbisComment_, &packet_) >= 0) {
                std::memcpy(&vorbisStream_, &test, sizeof(test));
                vorbisStreamInit_ = true;
                vorbisHeaders_ = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }

    // Complete the three header packets of each stream found.
    while ((theoraHeaders_ && theoraHeaders_ < 3) || (vorbisHeaders_ && vorbisHeaders_ < 3)) {
        int ret = 0;
        // A packet result of 0 means that more pages are needed, and a negative one that data is
        // missing. A gap can't be tolerated in the headers, since the decoder can't be set up
        // without all three.
        while (theoraHeaders_ && theoraHeaders_ < 3 && (ret = ogg_stream_packetout(&theoraStream_, &packet_)) != 0) {
            if (ret < 0 || th_decode_headerin(&theoraInfo_, &theoraComment_, &theoraSetup_, &packet_) <= 0) {
                std::fprintf(stderr, "Error parsing Theora stream headers; corrupt stream?\n");
                endOfFile_ = true;
                return false;
            }
            ++theoraHeaders_;
        }
        while (vorbisHeaders_ && vorbisHeaders_ < 3 && (ret = ogg_stream_packetout(&vorbisStream_, &packet_)) != 0) {
            if (ret < 0 || vorbis_synthesis_headerin(&vorbisInfo_, &vorbisComment_, &packet_) != 0) {
                std::fprintf(stderr, "Error parsing Vorbis stream headers; corrupt stream?\n");
                endOfFile_ = true;
                return false;
            }
            ++vorbisHeaders_;
        }
        if (!((theoraHeaders_ && theoraHeaders_ < 3) || (vorbisHeaders_ && vorbisHeaders_ < 3)))
            break;
        // Pages already buffered are used up before more input is read. Only when neither yields
        // anything are the headers known to be incomplete.
        if (ogg_sync_pageout(&sync_, &page_) > 0) {
            QueuePage();
        } else if (ReadInput() == 0) {
            std::fprintf(stderr, "End of file while searching for codec headers.\n");
            endOfFile_ = true;
            return false;
        }
    }

    // The size comes from the file, so it is checked before a decoder is allocated for it. Both
    // the coded frame and the visible picture must fit.
    if (theoraHeaders_ && (!FitsPictureBuffer(theoraInfo_.frame_width, theoraInfo_.frame_height) ||
                           !FitsPictureBuffer(theoraInfo_.pic_width, theoraInfo_.pic_height))) {
        appLog.LogError("Video '" + fileName_ + "' refused: its frames of " + std::to_string(theoraInfo_.frame_width) +
                        "x" + std::to_string(theoraInfo_.frame_height) + " (picture " +
                        std::to_string(theoraInfo_.pic_width) + "x" + std::to_string(theoraInfo_.pic_height) +
                        ") are larger than a picture can be");
        endOfFile_ = true;
        return false;
    }

    if (theoraHeaders_) {
        theoraDecoder_ = th_decode_alloc(&theoraInfo_, theoraSetup_);
        // The setup data is needed only to create the decoder. It is freed before the null check,
        // so the failure path doesn't leak it.
        th_setup_free(theoraSetup_);
        theoraSetup_ = nullptr;
        if (!theoraDecoder_) {
            std::fprintf(stderr, "Error parsing Theora stream headers; corrupt stream?\n");
            endOfFile_ = true;
            return false;
        }
        // A movie's stream is described in the log's notes.
        appLog.WriteBlack(TheoraDescription(theoraStream_.serialno, theoraInfo_, theoraComment_));
        th_decode_ctl(theoraDecoder_, TH_DECCTL_GET_PPLEVEL_MAX, &ppLevelMax_, sizeof(ppLevelMax_));
        // Post-processing starts at the best level the decoder offers. Decode and DecodeVideo then
        // move it down or up one step at a time, depending on how far ahead of the clock the
        // frames are.
        ppLevel_ = ppLevelMax_;
        th_decode_ctl(theoraDecoder_, TH_DECCTL_SET_PPLEVEL, &ppLevel_, sizeof(ppLevel_));
        ppIncrement_ = 0;
    } else {
        // Without video the info structures are cleared now, and the flag keeps ReleaseCodecs from
        // clearing them again.
        th_comment_clear(&theoraComment_);
        th_info_clear(&theoraInfo_);
        theoraInfoLive_ = false;
        if (theoraSetup_) {
            th_setup_free(theoraSetup_);
            theoraSetup_ = nullptr;
        }
    }

    if (vorbisHeaders_) {
        // One second of 16-bit sound: 44100 Hz stereo gives 44100 * 2 * 2 = 176400 bytes. The
        // product is 64-bit so that a damaged header can't overflow it before the limit is
        // checked.
        const int64_t blockBytes = static_cast<int64_t>(vorbisInfo_.rate) * vorbisInfo_.channels * 2;
        if (vorbisInfo_.channels < 1 || vorbisInfo_.rate < 1 || blockBytes > kMaxBlockBytes) {
            std::fprintf(stderr, "Error parsing Vorbis stream headers; corrupt stream?\n");
            endOfFile_ = true;
            return false;
        }
        vorbis_synthesis_init(&vorbisDsp_, &vorbisInfo_);
        vorbis_block_init(&vorbisDsp_, &vorbisBlock_);
        vorbisSynthesisLive_ = true;
        // A sound is opened at every play: its stream is not described.
        audioBufferSize_ = static_cast<int>(blockBytes);
        delete[] audioBuffer_;
        audioBuffer_ = new char[audioBufferSize_];
    } else {
        vorbis_comment_clear(&vorbisComment_);
        vorbis_info_clear(&vorbisInfo_);
        vorbisInfoLive_ = false;
    }

    // Getting here doesn't prove that a stream was found: a file with neither Theora nor Vorbis
    // also returns true. Callers have to ask what the decoder holds, as LoadSoundFile does with
    // HasAudio.
    started_ = false;
    return true;
}

// Fills the audio block until it is full or the queued packets run out. Samples already decoded
// are drained before the next packet is taken, and nothing happens while a finished block waits to
// be fetched.
void OggStream::DecodeAudio()
{
    while (vorbisHeaders_ && !audioReady_) {
        float** pcm = nullptr;
        const int available = vorbis_synthesis_pcmout(&vorbisDsp_, &pcm);
        if (available > 0) {
            const int channels = vorbisInfo_.channels;
            // Room is counted in samples per channel. With 176400 bytes, 176000 of them filled,
            // and stereo sound, 400 / 2 / 2 = 100 more fit.
            const int room = (audioBufferSize_ - audioFill_) / 2 / channels;
            int used = 0;
            char* out = audioBuffer_ + audioFill_;
            for (; used < available && used < room; ++used) {
                for (int c = 0; c < channels; ++c) {
                    const int16_t value = ToSample16(pcm[c][used]);
                    std::memcpy(out, &value, 2);
                    out += 2;
                }
            }
            // Only the samples copied are marked as read. The rest stay in the decoder and begin
            // the next block.
            vorbis_synthesis_read(&vorbisDsp_, used);
            audioFill_ += used * channels * 2;
            if (audioFill_ >= audioBufferSize_)
                audioReady_ = true;
            // The decoder's position counts everything it has produced, so the samples not yet
            // taken are subtracted: position 5000 with 1024 available and 100 used gives 4076.
            // While no position is known, the samples are simply counted.
            if (vorbisDsp_.granulepos >= 0)
                audioGranule_ = vorbisDsp_.granulepos - available + used;
            else
                audioGranule_ += used;
        } else if (ogg_stream_packetout(&vorbisStream_, &packet_) > 0) {
            if (vorbis_synthesis(&vorbisBlock_, &packet_) == 0)
                vorbis_synthesis_blockin(&vorbisDsp_, &vorbisBlock_);
        } else {
            // With no packet left, a partly filled block is handed over as it is. Blocks can
            // therefore be shorter than a second, also in the middle of a file, and the end of a
            // sound isn't held back.
            if (audioFill_ > 0)
                audioReady_ = true;
            break;
        }
    }
}

// Decodes packets until one frame is ready or the queue is empty. The frame stays inside the
// decoder, so no further packet may be decoded until TakeVideoFrame has cleared videoReady_.
void OggStream::DecodeVideo()
{
    while (theoraHeaders_ && !videoReady_) {
        if (ogg_stream_packetout(&theoraStream_, &packet_) <= 0)
            break;
        // A level change decided earlier is applied here, between two packets, and then cleared so
        // that it counts once.
        if (ppIncrement_ != 0) {
            ppLevel_ += ppIncrement_;
            th_decode_ctl(theoraDecoder_, TH_DECCTL_SET_PPLEVEL, &ppLevel_, sizeof(ppLevel_));
            ppIncrement_ = 0;
        }
        if (packet_.granulepos >= 0)
            th_decode_ctl(theoraDecoder_, TH_DECCTL_SET_GRANPOS, &packet_.granulepos, sizeof(packet_.granulepos));
        ogg_int64_t granule = -1;
        // Duplicate frames (a positive result) count as decoded.
        if (th_decode_packetin(theoraDecoder_, &packet_, &granule) < 0) {
            // A damaged packet is skipped and decoding goes on. One counter keeps the total, the
            // other the current run, which the next good packet resets.
            ++badVideoPackets_;
            ++badVideoRun_;
            continue;
        }
        badVideoRun_ = 0;
        videoGranule_ = granule;
        videoTime_ = th_granule_time(theoraDecoder_, granule);
        ++framesDecoded_;
        // When dropping is on, a frame whose time has passed is skipped and the loop goes on to
        // the next, lowering the post-processing by one level to save time. Without dropping, late
        // frames are still delivered.
        if (!dropFrames_ || videoTime_ >= Now()) {
            videoReady_ = true;
        } else {
            ++framesDropped_;
            ppIncrement_ = ppLevel_ > 0 ? -1 : 0;
        }
    }
}

// Does one step and returns whether playback has started. It reads at most one chunk per call, so
// callers must call it repeatedly, and it skips reading while both a block and a frame are
// waiting.
bool OggStream::Decode()
{
    if (!file_ && !vorbisHeaders_ && !theoraHeaders_) {
        endOfFile_ = true;
        return started_;
    }
    if (!(videoReady_ && audioReady_)) {
        ReadInput();
        while (ogg_sync_pageout(&sync_, &page_) > 0)
            QueuePage();
    }
    DecodeAudio();
    DecodeVideo();

    const bool exhausted = InputExhausted();
    // The end is reached only when the input is used up and no output is waiting, so the last
    // block or frame can still be fetched.
    endOfFile_ = !((vorbisHeaders_ && audioReady_) || (theoraHeaders_ && videoReady_)) && exhausted;

    if (started_ && (audioReady_ || !vorbisHeaders_) && theoraHeaders_ && videoReady_ &&
        theoraInfo_.fps_numerator > 0) {
        // Tunes the picture quality to the time to spare. At 30 frames a second a frame lasts 33.3
        // ms: a lead above 8.3 ms raises the level, one below 1.7 ms lowers it, and the span
        // between keeps it from swinging back and forth.
        const double lead = videoTime_ - Now();
        const double frameTime = static_cast<double>(theoraInfo_.fps_denominator) / theoraInfo_.fps_numerator;
        if (lead > 0.25 * frameTime)
            ppIncrement_ = ppLevel_ < ppLevelMax_ ? 1 : 0;
        else if (lead < 0.05 * frameTime)
            ppIncrement_ = ppLevel_ > 0 ? -1 : 0;
    }

    if (!started_) {
        // Playback starts once each stream present has output ready, so sound and picture begin
        // together. Exhausted input starts it as well, or a file with an empty stream would wait
        // forever.
        const bool videoOk = !theoraHeaders_ || videoReady_;
        const bool audioOk = !vorbisHeaders_ || audioReady_;
        if ((videoOk && audioOk) || exhausted)
            started_ = true;
    }
    return started_;
}

void OggStream::GetAudioInfo(int& bits, int& rate, int& channels) const
{
    if (!vorbisHeaders_) {
        bits = rate = channels = 0;
        return;
    }
    // Always 16 bits, because DecodeAudio converts every sample with ToSample16.
    bits = 16;
    rate = static_cast<int>(vorbisInfo_.rate);
    channels = vorbisInfo_.channels;
}

void OggStream::GetVideoInfo(int& width, int& height, int& offsetX, int& offsetY) const
{
    if (!theoraHeaders_) {
        width = height = offsetX = offsetY = 0;
        return;
    }
    // These describe the visible picture, while the planes from TakeVideoFrame cover the whole
    // coded frame. The offsets say where to cut the picture out.
    width = static_cast<int>(theoraInfo_.pic_width);
    height = static_cast<int>(theoraInfo_.pic_height);
    offsetX = static_cast<int>(theoraInfo_.pic_x);
    offsetY = static_cast<int>(theoraInfo_.pic_y);
}

double OggStream::GetFrameRate() const
{
    if (!theoraHeaders_ || theoraInfo_.fps_denominator == 0)
        return 0.0;
    return static_cast<double>(theoraInfo_.fps_numerator) / theoraInfo_.fps_denominator;
}

bool OggStream::TakeAudio(const char*& data, int& size)
{
    if (!started_ || !audioReady_) {
        data = nullptr;
        size = 0;
        return false;
    }
    // Hands out the decoder's own buffer without copying. The next Decode writes over it from the
    // start, so the caller must use or copy the data before that.
    data = audioBuffer_;
    size = audioFill_;
    audioReady_ = false;
    audioFill_ = 0;
    return true;
}

const YuvFrame* OggStream::TakeVideoFrame()
{
    // A frame that isn't due yet stays ready and is offered again on the next call. Asking for it
    // also reads the clock, which starts it on first use.
    if (!started_ || !videoReady_ || Now() < videoTime_)
        return nullptr;
    th_ycbcr_buffer planes;
    if (th_decode_ycbcr_out(theoraDecoder_, planes) < 0)
        return nullptr;
    frame_.yWidth = planes[0].width;
    frame_.yHeight = planes[0].height;
    frame_.yStride = planes[0].stride;
    frame_.uvWidth = planes[1].width;
    frame_.uvHeight = planes[1].height;
    frame_.uvStride = planes[1].stride;
    // The planes point into the decoder's memory and hold this frame only until the next video
    // packet is decoded.
    frame_.y = planes[0].data;
    frame_.u = planes[1].data;
    frame_.v = planes[2].data;
    videoReady_ = false;
    return &frame_;
}

bool OggStream::IsAudioFinished() const
{
    if (audioReady_)
        return false;
    // Packets may still be queued when the input is used up, so the answer is meaningful only
    // straight after Decode, which works them off.
    return InputExhausted();
}

// Seconds on this decoder's clock, which starts at the first reading. Pauses are found by
// comparing with the last reading of any decoder, so they show only if some decoder is read
// regularly.
double OggStream::Now()
{
    const int64_t time = g_clock();
    const int64_t last = g_lastReading.exchange(time);
    if (clockStart_ < 0) {
        // A new clock starts at 0 whenever the last reading of another
        // decoder was taken.
        clockStart_ = time;
    } else if (last >= 0) {
        const int64_t gap = time - last;
        // A pause of more than a second does not count; a reading earlier
        // than the last one moves the start back so the clock never runs
        // backwards.
        if (gap > 1000 || gap < 0)
            clockStart_ += gap;
    }
    now_ = static_cast<double>(time - clockStart_) * 0.001;
    return now_;
}

bool LoadSoundFile(File* file, char*& data, int& size, int& bits, int& channels, int& rate)
{
    // The outputs are cleared first, so a failure leaves no data to free. On success the caller
    // owns the block and releases it with free, as it comes from realloc.
    data = nullptr;
    size = 0;
    bits = channels = rate = 0;
    OggStream decoder;
    if (!decoder.ReadHeaders(file) || !decoder.HasAudio())
        return false;
    decoder.GetAudioInfo(bits, rate, channels);
    if (channels > 2) {
        appLog.LogError("Sound with " + std::to_string(channels) + " channels; only mono and stereo play");
        return false;
    }
    char* output = nullptr;
    int64_t total = 0;
    for (;;) {
        decoder.Decode();
        // Right after a decoding step, no ready block and no more input
        // means that every sample has come out. A video stream in the file
        // keeps its frame waiting, so its end of file would never come.
        const bool finished = !decoder.IsAudioReady() && decoder.IsAudioFinished();
        const char* block = nullptr;
        int blockSize = 0;
        if (decoder.TakeAudio(block, blockSize) && blockSize > 0) {
            char* grown = nullptr;
            // The size is returned as an int, so a sound that would exceed that range is treated
            // like a failed allocation. The old block stays valid when realloc fails and is freed
            // below.
            if (total + blockSize <= INT_MAX)
                grown = static_cast<char*>(std::realloc(output, static_cast<size_t>(total + blockSize)));
            if (!grown) {
                appLog.LogError("Can't load sound file. Out of mem?");
                std::free(output);
                return false;
            }
            output = grown;
            std::memcpy(output + total, block, blockSize);
            total += blockSize;
        }
        // The flag was taken before the block was fetched, so a pass that delivered sound is
        // normally followed by another step. A sound without any samples ends here too and
        // succeeds with null data and size 0.
        if (finished || decoder.IsEndOfFile())
            break;
    }
    data = output;
    size = static_cast<int>(total);
    return true;
}

} // namespace MM
