/*
 * Plays the Theora video of an Ogg file into a texture, without sound. "Play" opens the file,
 * finds the video stream, reads its three header packets, sets up the decoder and shows the first
 * frame; Update then decodes as many frames as the elapsed time asks for and converts the last of
 * them, and Draw paints the texture. Data goes from file blocks to Ogg pages, to packets, to a YUV
 * picture and to 32-bit pixels. Errors below Start and Update are thrown as exceptions, caught
 * there, logged and turned into a stop. Stop releases everything by the ready flags, so it can be
 * called at any stage.
 */
#include "video/TheoraMoviePlayer.h"

#include "core/DiskIndex.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Xml.h"
#include "render/Draw2D.h"
#include "render/Image.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Theora's answer to a packet it cannot use.
const int kBadPacket = -24;

// What each chroma value adds to or takes from the luma, so that converting a pixel needs only
// look-ups, sums and clamping. Value 128 is neutral: its entries are 0, and a pixel with U and V
// at 128 comes out grey.
struct ConversionTables
{
    int redFromV[256];
    int greenFromV[256];
    int greenFromU[256];
    int blueFromU[256];
};

// c/65536 × (i − 128), rounded to the nearest integer; built once per run.
const ConversionTables& Tables()
{
    static const ConversionTables tables = [] {
        ConversionTables t;
        for (int i = 0; i < 256; ++i) {
            const auto entry = [i](long c) {
                // floor matters for the negative half, where a plain cast would cut towards zero.
                // For V = 0 the red entry is -221.57, or -221.07 with the half added; floor gives
                // -222, a cast would give -221.
                return static_cast<int>(std::floor((c * (i - 128) + 32768.0) / 65536.0));
            };
            t.redFromV[i] = entry(113443);
            t.greenFromV[i] = entry(45744);
            t.greenFromU[i] = entry(22020);
            t.blueFromU[i] = entry(113508);
        }
        return t;
    }();
    return tables;
}

uint8_t Clamp255(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// How often a chroma plane is halved against the luma plane along one axis:
// 0 or 1 (rounded up); -1 for a size that is neither.
int ChromaShift(int luma, int chroma)
{
    // Equality is tested first, so a plane one pixel wide counts as not halved. For luma 5 and
    // chroma 3 the result is 1, and the last pixel, 4 >> 1 = 2, still falls on the last chroma
    // sample.
    if (chroma == luma)
        return 0;
    if (chroma == (luma + 1) / 2)
        return 1;
    return -1;
}

// The frame texture: the picture in the lower-left part of a power-of-two
// texture whose CPU copy holds every pixel, rows one texture width long, the
// picture's top row first. It is restored after a device reset.
class FrameTexture : public Render::Texture
{
public:
    // A picture of 640 x 368 gets a 1024 x 512 texture, 2097152 bytes. The shared buffer must have
    // room for that; DecodeStream checks the size against kImageWorkPixels, and CreateTexture
    // refuses a picture larger than the one checked. The buffers are zeroed before the first
    // upload.
    FrameTexture(int width, int height)
    {
        imageWidth = width;
        imageHeight = height;
        textureWidth = NextPow2(width);
        textureHeight = NextPow2(height);
        image.Release();
        image.width = image.origWidth = textureWidth;
        image.height = image.origHeight = textureHeight;
        image.bytesPerPixel = 4;
        image.hasAlpha = false;
        const size_t bytes = size_t(textureWidth) * size_t(textureHeight) * 4;
        imageReady = true;
        std::memset(SharedImageBuffer(), 0, bytes);
        cpuPixels.assign(bytes, 0);
        SetRestoreOnReset(true);
        Upload(false);
    }
};

} // namespace

// The mask keeps the index of these four readers inside the tables: 256 reads entry 0, and -1
// reads entry 255.
int TheoraMoviePlayer::RedFromV(int v) { return Tables().redFromV[v & 255]; }
int TheoraMoviePlayer::GreenFromV(int v) { return Tables().greenFromV[v & 255]; }
int TheoraMoviePlayer::GreenFromU(int u) { return Tables().greenFromU[u & 255]; }
int TheoraMoviePlayer::BlueFromU(int u) { return Tables().blueFromU[u & 255]; }

TheoraMoviePlayer::TheoraMoviePlayer()
{
    std::memset(&sync, 0, sizeof sync);
    std::memset(&stream, 0, sizeof stream);
    std::memset(&page, 0, sizeof page);
    std::memset(&packet, 0, sizeof packet);
    std::memset(&info, 0, sizeof info);
    std::memset(&comment, 0, sizeof comment);
    std::memset(&decoder, 0, sizeof decoder);
    std::memset(&picture, 0, sizeof picture);
}

TheoraMoviePlayer::~TheoraMoviePlayer()
{
    Stop();
}

// Only stores the settings; the file is opened by "Play". A width or height of 0 makes GetDrawRect
// use the size of the frame.
void TheoraMoviePlayer::Load(TiXmlElement* video)
{
    if (video == nullptr) {
        appLog.WriteError("TheoraMoviePlayer", "no \"Video\" element; there is nothing to play");
        return;
    }
    const char* file = video->Attribute("file");
    if (file == nullptr)
        appLog.WriteError("TheoraMoviePlayer", "the \"Video\" element has no \"file\"");
    fileName = file != nullptr ? file : "";
    if (!ReadIntAttribute(video, "width", xmlWidth) || !ReadIntAttribute(video, "height", xmlHeight))
        appLog.WriteError("TheoraMoviePlayer", "\"" + fileName + "\": \"width\" or \"height\" is missing; 0 is used");
    TiXmlElement* pos = video->FirstChildElement("Pos");
    if (pos == nullptr || !ReadIntAttribute(pos, "x", position.x) || !ReadIntAttribute(pos, "y", position.y))
        appLog.WriteError("TheoraMoviePlayer", "\"" + fileName + "\": \"Pos\" with \"x\" and \"y\" is missing; 0 is used");
}

void TheoraMoviePlayer::Command(const Message& message)
{
    if (message.is("Play"))
        Start();
    else if (message.is("Stop"))
        Stop();
}

// Leaves the player in the same state as a normal stop, so a later "Play" can try again.
void TheoraMoviePlayer::Fail(const std::string& text)
{
    appLog.WriteError("TheoraMoviePlayer", "\"" + fileName + "\": " + text);
    Stop();
}

void TheoraMoviePlayer::Start()
{
    // Playing again starts from the beginning with a new file and decoder.
    Stop();
    framesShown = 0;
    elapsed = 0.0f;
    try {
        DecodeStream();
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

// Hands the next part of the file to the Ogg reader, which owns the buffer, and returns the bytes
// read; 0 means that nothing more came. The data of a page lies in that same buffer, so a page
// must be passed to its stream before the next call.
size_t TheoraMoviePlayer::ReadBlock()
{
    char* buffer = ogg_sync_buffer(&sync, kReadSize);
    if (buffer == nullptr)
        throw std::runtime_error("the Ogg reader is out of memory");
    const size_t bytes = std::fread(buffer, 1, kReadSize, file);
    ogg_sync_wrote(&sync, long(bytes));
    return bytes;
}

void TheoraMoviePlayer::DecodeStream()
{
    file = OpenDiskFile(fileName, "rb");
    if (file == nullptr)
        throw std::runtime_error("cannot open ogg-file");
    ogg_sync_init(&sync);
    // Each ready flag is set right after its structure is initialised. If a later step throws,
    // Stop clears just what was set up.
    syncReady = true;
    theora_comment_init(&comment);
    theora_info_init(&info);
    headersReady = true;
    int headers = 0;

    for (;;) {
        if (ReadBlock() == 0)
            throw std::runtime_error("eof searched, terminate...");
        while (ogg_sync_pageout(&sync, &page) > 0) {
            // Each stream in an Ogg file begins with a page marked as its first. A temporary
            // stream state takes that page, and its packet shows whether this is Theora.
            if (ogg_page_bos(&page)) {
                ogg_stream_state candidate;
                if (ogg_stream_init(&candidate, ogg_page_serialno(&page)) != 0)
                    throw std::runtime_error("error during ogg_stream_init");
                if (ogg_stream_pagein(&candidate, &page) != 0) {
                    ogg_stream_clear(&candidate);
                    throw std::runtime_error("error during ogg_stream_pagein");
                }
                const int got = ogg_stream_packetout(&candidate, &packet);
                if (got == -1) {
                    ogg_stream_clear(&candidate);
                    throw std::runtime_error("error during ogg_stream_packetout");
                }
                if (!streamReady && got > 0 && theora_decode_header(&info, &comment, &packet) >= 0) {
                    // The copy takes over the memory of candidate, so candidate is not cleared on
                    // this path; doing so would free what stream now uses.
                    stream = candidate;
                    streamReady = true;
                    headers = 1;
                } else {
                    // Another kind of stream (sound), or a second video.
                    ogg_stream_clear(&candidate);
                }
                continue;
            }
            if (!streamReady)
                continue; // data of a stream that is not played
            // Pages of other streams are refused here and so skipped.
            ogg_stream_pagein(&stream, &page);
            // Theora has three header packets. The first was counted above, and the other two may
            // lie in one page or spread over several.
            while (headers < 3) {
                const int got = ogg_stream_packetout(&stream, &packet);
                if (got < 0)
                    throw std::runtime_error("error during ogg_stream_packetout");
                if (got > 0) {
                    if (theora_decode_header(&info, &comment, &packet) < 0)
                        throw std::runtime_error("error during theora_decode_header (corrupt stream)");
                    ++headers;
                    continue;
                }
                int next = 0;
                // 0 means that the reader needs more of the file; a negative result means that it
                // skipped bytes to find a page again, and the next call goes on from there.
                while ((next = ogg_sync_pageout(&sync, &page)) <= 0) {
                    if (next == 0 && ReadBlock() == 0)
                        throw std::runtime_error("eof searched. terminate...");
                }
                ogg_stream_pagein(&stream, &page);
            }

            // frameDuration is the denominator divided by the numerator, and Update divides by it,
            // so neither may be 0. A rate of 25/1 gives 0.04 seconds.
            if (info.fps_numerator == 0 || info.fps_denominator == 0)
                throw std::runtime_error("the frame rate " + std::to_string(info.fps_numerator) + "/" +
                                         std::to_string(info.fps_denominator) + " cannot be played");
            const size_t textureBytes = size_t(NextPow2(int(info.width))) * size_t(NextPow2(int(info.height))) * 4;
            if (info.width == 0 || info.height == 0 || info.width > 16384 || info.height > 16384 ||
                textureBytes > kImageWorkPixels)
                throw std::runtime_error("a frame of " + std::to_string(info.width) + " x " +
                                         std::to_string(info.height) + " is larger than a texture may be");
            if (theora_decode_init(&decoder, &info) != 0)
                throw std::runtime_error("error during theora_decode_init");
            decoderReady = true;
            // info.width and info.height are the coded size, a multiple of 16, while the frame
            // size is the part meant to be seen. A 640 x 360 video is coded as 640 x 368.
            frameWidth = int(info.frame_width);
            frameHeight = int(info.frame_height);
            frameDuration = float(double(info.fps_denominator) / double(info.fps_numerator));
            // The first frame is shown at once and not counted: framesDecoded stays 0 and counts
            // only the frames after it.
            if (!DecodeNextFrame())
                return; // no frame at all: stopped
            elapsed = 0.0f;
            CreateTexture();
            ConvertFrame();
            return;
        }
    }
}

// Decodes one packet into picture. Returns false at the end of the file, after calling Stop
// itself, so the caller must not touch the texture or decoder afterwards; unusable data throws.
bool TheoraMoviePlayer::DecodeNextFrame()
{
    // Pages already read come before more of the file: a file that fits in
    // the blocks read for its headers still has its frames there.
    while (ogg_stream_packetout(&stream, &packet) < 1) {
        const int pageReady = ogg_sync_pageout(&sync, &page);
        if (pageReady > 0) {
            ogg_stream_pagein(&stream, &page);
            continue;
        }
        if (pageReady == 0 && ReadBlock() == 0) {
            Stop();
            return false;
        }
    }
    if (theora_decode_packetin(&decoder, &packet) == kBadPacket)
        throw std::runtime_error("error during theora_decode_packetin...");
    // picture receives pointers into the decoder's own memory, so it has to be converted before
    // the decoder is cleared or decodes the next frame.
    if (theora_decode_YUVout(&decoder, &picture) != 0)
        throw std::runtime_error("error during theora_decode_YUVout...");
    return true;
}

void TheoraMoviePlayer::CreateTexture()
{
    if (picture.y_width <= 0 || picture.y_height <= 0 || picture.y_width > int(info.width) ||
        picture.y_height > int(info.height))
        throw std::runtime_error("error during theora_decode_YUVout...");
    texture.reset(new FrameTexture(picture.y_width, picture.y_height));
    // The texture is larger than the visible frame, and these limits leave the padding out when
    // drawing. For 640 x 360 in 1024 x 512 they are 0.625 and 0.703125.
    uMax = float(frameWidth) / float(texture->textureWidth);
    vMax = float(frameHeight) / float(texture->textureHeight);
}

void TheoraMoviePlayer::ConvertFrame()
{
    const ConversionTables& t = Tables();
    const int width = picture.y_width;
    const int height = picture.y_height;
    const int shiftX = ChromaShift(width, picture.uv_width);
    const int shiftY = ChromaShift(height, picture.uv_height);
    // Everything the loops below rely on is checked here once. A stride may be negative, for a
    // picture stored bottom row first, so its absolute value is compared with the width.
    if (shiftX < 0 || shiftY < 0 || picture.y == nullptr || picture.u == nullptr || picture.v == nullptr ||
        std::abs(picture.y_stride) < width || std::abs(picture.uv_stride) < picture.uv_width ||
        width > texture->textureWidth || height > texture->textureHeight)
        throw std::runtime_error("error during theora_decode_YUVout...");
    if (texture->NeedsUpload())
        texture->Upload(false);
    uint8_t* pixels = texture->LockPixels();
    if (pixels == nullptr)
        return;
    const ptrdiff_t yStride = picture.y_stride;
    const ptrdiff_t uvStride = picture.uv_stride;
    const size_t pitch = size_t(texture->textureWidth) * 4;
    for (int r = 0; r < height; ++r) {
        // The row number is cast to a signed type before multiplying, so a negative stride steps
        // backwards. With halved chroma two rows, and two columns, share one sample.
        const unsigned char* yRow = picture.y + ptrdiff_t(r) * yStride;
        const unsigned char* uRow = picture.u + ptrdiff_t(r >> shiftY) * uvStride;
        const unsigned char* vRow = picture.v + ptrdiff_t(r >> shiftY) * uvStride;
        uint8_t* out = pixels + size_t(r) * pitch;
        for (int x = 0; x < width; ++x, out += 4) {
            const int Y = yRow[x];
            const int U = uRow[x >> shiftX];
            const int V = vRow[x >> shiftX];
            // Alpha, red, green, blue from the high byte down.
            out[0] = Clamp255(Y + t.blueFromU[U]);
            out[1] = Clamp255(Y - t.greenFromU[U] - t.greenFromV[V]);
            out[2] = Clamp255(Y + t.redFromV[V]);
            out[3] = 255;
        }
    }
    // Only the rows and columns of the picture changed.
    Render::TextureUploader::UpdateSubImage(texture.get(), IRect(0, 0, width, height));
    ++framesShown;
}

void TheoraMoviePlayer::Update(float dt)
{
    if (!IsPlaying() || !texture)
        return;
    // A NaN added to elapsed would stay there for good, and a negative step would turn the clock
    // back.
    if (!std::isfinite(dt) || dt < 0.0f)
        return;
    try {
        if (texture->NeedsUpload()) {
            // Back after a device reset: the last frame again.
            texture->Upload(false);
            texture->UnlockPixels();
        }
        elapsed += dt;
        // elapsed holds only the time not yet used up by frames, so the frames already decoded are
        // added. At 0.04 seconds a frame, with elapsed 0.10 and none counted, 2.5 becomes 2: two
        // frames are decoded, the second is shown, and 0.02 seconds remain.
        const double due = std::floor(double(elapsed) / double(frameDuration) + double(framesDecoded));
        if (due <= double(framesDecoded))
            return;
        // Converting a double beyond the range of unsigned is undefined, so very large values are
        // capped first.
        const unsigned target = due >= 4294967295.0 ? 4294967295u : unsigned(due);
        while (framesDecoded < target) {
            // At the end of the video Stop has already released the texture, which ConvertFrame
            // below would use.
            if (!DecodeNextFrame())
                return;
            ++framesDecoded;
        }
        // Frames passed over within one step are decoded but not shown.
        ConvertFrame();
        while (frameDuration < elapsed)
            elapsed -= frameDuration;
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

// If either configured size is 0, both are ignored and the frame keeps its own size.
IRect TheoraMoviePlayer::GetDrawRect() const
{
    if (xmlWidth == 0 || xmlHeight == 0)
        return IRect(position.x, position.y, frameWidth, frameHeight);
    return IRect(position.x, position.y, xmlWidth, xmlHeight);
}

void TheoraMoviePlayer::Draw()
{
    if (!IsPlaying() || !texture)
        return;
    const IRect r = GetDrawRect();
    texture->Bind(0, 0);
    // The frame upright: its first row, at v = 0, along the top edge.
    DrawFloatRectUV(float(r.x), float(r.y), float(r.width), float(r.height), 0.0f, uMax, vMax, 0.0f);
}

// Called before each start, after an error, at the end of the video and on destruction. A repeated
// call finds nothing open and returns early.
void TheoraMoviePlayer::Stop()
{
    if (texture) {
        texture->Release();
        texture.reset();
    }
    if (file == nullptr && !syncReady)
        return;
    if (streamReady)
        ogg_stream_clear(&stream);
    // The decoder is cleared before info, because theora_decode_init was given a pointer to that
    // structure.
    if (decoderReady)
        theora_clear(&decoder);
    if (headersReady) {
        theora_comment_clear(&comment);
        theora_info_clear(&info);
    }
    if (syncReady)
        ogg_sync_clear(&sync);
    // Zeroed structures and lowered flags restore the state the constructor set, ready for another
    // "Play".
    std::memset(&stream, 0, sizeof stream);
    std::memset(&decoder, 0, sizeof decoder);
    std::memset(&comment, 0, sizeof comment);
    std::memset(&info, 0, sizeof info);
    std::memset(&sync, 0, sizeof sync);
    std::memset(&picture, 0, sizeof picture);
    streamReady = decoderReady = headersReady = syncReady = false;
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    framesDecoded = 0;
}
