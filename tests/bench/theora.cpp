// The game's Theora player on a 640 x 480 clip at 25 frames per second:
// milliseconds per frame for decoding, converting into the frame texture and
// uploading it, beside libtheora decoding the same frames alone in the same
// run. Prints both and their ratio (player / decoder).
//
// Usage: bench_theora [passes]   (default 5)
#include "BenchMain.h"

#include "video/TheoraMoviePlayer.h"

#include "core/Log.h"
#include "core/Message.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"

#include <GL/gl.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Decodes every frame of the file with the decoder alone; the frames decoded.
int DecodeAlone(const std::vector<char>& bytes)
{
    // The whole file goes into the sync buffer at once, so the page loop never has to fetch more
    // data and simply ends when no full page is left.
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The buffer belongs to the sync state; ogg_sync_wrote then tells it how many of the bytes are
    // valid.
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, long(bytes.size()));
    theora_info info;
    theora_comment comment;
    theora_info_init(&info);
    theora_comment_init(&comment);
    theora_state decoder;
    ogg_stream_state stream;
    // The stream and the decoder stay uninitialised until these turn true, and the cleanup at the
    // end asks them before it clears either.
    bool chosen = false, ready = false;
    int headers = 0, frames = 0;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        // Each logical stream opens with such a page. The first one whose packet parses as a
        // Theora header is kept; others, such as sound, are dropped.
        if (ogg_page_bos(&page)) {
            ogg_stream_state candidate;
            ogg_stream_init(&candidate, ogg_page_serialno(&page));
            ogg_stream_pagein(&candidate, &page);
            if (!chosen && ogg_stream_packetout(&candidate, &packet) > 0 &&
                theora_decode_header(&info, &comment, &packet) >= 0) {
                // The plain copy hands the candidate's buffers over to stream, so the candidate
                // must not be cleared on this path.
                stream = candidate;
                chosen = true;
                headers = 1;
            } else {
                ogg_stream_clear(&candidate);
            }
            continue;
        }
        // A page with another stream's serial number is refused here, which skips the streams not
        // chosen.
        if (!chosen || ogg_stream_pagein(&stream, &page) != 0)
            continue;
        // One page may complete several packets or none, since a packet can run on into the next
        // page.
        while (ogg_stream_packetout(&stream, &packet) > 0) {
            // Theora has three header packets, the first already read above. The decoder can be
            // set up only after the third, and every later packet counts as a frame.
            if (headers < 3) {
                theora_decode_header(&info, &comment, &packet);
                if (++headers == 3) {
                    theora_decode_init(&decoder, &info);
                    ready = true;
                }
                continue;
            }
            yuv_buffer picture;
            theora_decode_packetin(&decoder, &packet);
            // Yields pointers into the decoder's own planes, so neither a copy nor a colour
            // conversion enters this time.
            theora_decode_YUVout(&decoder, &picture);
            ++frames;
        }
    }
    // Released in the reverse order of the setup.
    if (ready)
        theora_clear(&decoder);
    if (chosen)
        ogg_stream_clear(&stream);
    theora_comment_clear(&comment);
    theora_info_clear(&info);
    ogg_sync_clear(&sync);
    return frames;
}

} // namespace

HM_BENCH(theora)
{
    const int passes = argc > 1 ? std::atoi(argv[1]) : 5;
    if (passes <= 0) {
        std::fprintf(stderr, "usage: %s [passes]\n", argv[0]);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string dir = std::filesystem::temp_directory_path() / "hm_bench_theora";
    std::filesystem::create_directories(dir);
    appLog.Open(dir + "/log.htm", true);
    const std::string clip = std::string(HM_SOURCE_DIR) + "/content/video/meadow.ogv";

    std::vector<char> bytes;
    // Read once before any timing, so that the disk stays out of the decoder's figure.
    if (FILE* f = std::fopen(clip.c_str(), "rb")) {
        char block[65536];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0)
            bytes.insert(bytes.end(), block, block + n);
        std::fclose(f);
    }
    if (bytes.empty()) {
        std::printf("cannot read %s\n", clip.c_str());
        return 1;
    }

    Platform::GlWindow window;
    // GL is optional here: without it the run goes on, and glFinish is skipped because there is no
    // context to call it in.
    bool gl = Platform::InitVideo() && window.Open("bench", 64, 64, true);
    if (gl) {
        renderDevice.Create(64, 64, &window);
        gl = renderDevice.IsCreated();
    }
    if (!gl)
        std::printf("no GL device: the player's figure leaves out the upload\n");

    TiXmlDocument doc;
    doc.Parse(("<Video file='" + clip + "' width='0' height='0'><Pos x='0' y='0'/></Video>").c_str());
    TheoraMoviePlayer player;
    // Loaded once, outside the timing; each pass below only sends Play again.
    player.Load(doc.RootElement());

    double playerSeconds = 0.0, decoderSeconds = 0.0;
    long playerFrames = 0, decoderFrames = 0;
    for (int pass = 0; pass < passes; ++pass) {
        // Nothing waits for real time: a 25 frames-per-second clip needs a new picture every 40
        // ms, or four steps of 0.01, and the steps run as fast as the machine allows.
        Clock::time_point start = Clock::now();
        player.Command(Message("Play"));
        // Steps of a 100 frames-per-second game.
        while (player.IsPlaying())
            player.Update(0.01f);
        // Uploads may still be queued when playing ends; waiting for them puts their cost into the
        // player's time.
        if (gl)
            glFinish();
        playerSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        // Added after every pass, so the sum relies on the player's count starting over with each
        // Play.
        playerFrames += long(player.GetFramesShown());

        start = Clock::now();
        decoderFrames += DecodeAlone(bytes);
        decoderSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Guards the divisions below, for instance when the clip holds no Theora stream.
    if (playerFrames == 0 || decoderFrames == 0) {
        std::printf("no frames were played\n");
        return 1;
    }
    // Each side is divided by its own number of frames, so the two stay comparable even if the
    // player shows fewer than the decoder decodes. 2 s over 500 frames give 4 ms.
    const double playerMs = 1000.0 * playerSeconds / double(playerFrames);
    const double decoderMs = 1000.0 * decoderSeconds / double(decoderFrames);
    std::printf("640x480, %d passes of %ld frames\n", passes, playerFrames / passes);
    std::printf("%-40s %8.3f ms/frame\n", "player: decode, convert, upload", playerMs);
    std::printf("%-40s %8.3f ms/frame\n", "libtheora: decode alone", decoderMs);
    std::printf("%-40s %8.2f\n", "ratio player / decoder", playerMs / decoderMs);
    std::filesystem::remove_all(dir);
    return 0;
}
