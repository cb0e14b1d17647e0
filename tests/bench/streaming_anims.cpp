// Ten streaming animations of 512 x 512 frames from ".anim" zip files,
// playing at their own 24 frames a second while the screen runs at 60 frames
// a second, drawn offscreen. Prints the CPU time per screen frame spent on
// JPEG decoding (only when an animation's frame changes) and on refilling
// and drawing the shared frame texture (every draw: the ten animations take
// turns in the one 512 x 512 texture), plus the whole process's CPU time and
// the wall time per frame.
//
// Usage: bench_streaming_anims [screen frames] [animations]   (default 600, 10)
#include "BenchMain.h"

#include "core/Log.h"
#include "platform/GlWindow.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"
#include "tests/support/JpegCodec.h"

#include <GL/gl.h>
#include <cstdio>
#include <jpeglib.h>
#include <tinyxml.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// WriteAnimation spells 512 out in the index it writes, so a change here must be made there too.
constexpr int kSide = 512;
// At 24 frames a second this is a loop of one second.
constexpr int kFramesPerAnimation = 24;

// Seconds on the given CPU clock. Only the difference of two readings on the same clock means
// anything: the thread clock covers the calling thread, the process clock adds up all threads.
double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A frame with gradients, a moving disc and some noise, so that the JPEG
// has a realistic size.
Bytes Picture(int animation, int frame, int components)
{
    Bytes out(size_t(kSide) * kSide * size_t(components));
    // Frames 0 to 23 add at most 713, less than the 977 between animations, so no two pictures
    // share a seed, and a rerun makes the same pictures.
    uint32_t seed = uint32_t(animation * 977 + frame * 31 + 1);
    // The disc moves 16 pixels per frame, from x = 64 to 432 at frame 23; frame 24 would be back
    // at 64, so the loop closes without a jump. With ten animations cy goes up to 344, which keeps
    // the whole disc inside the picture.
    const int cx = 64 + (frame * 16) % 384, cy = 128 + animation * 24;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // A linear congruential step that relies on unsigned wrap-around. The noise, 0 to 15,
            // comes from the upper bits because the lowest bits of such a generator repeat after a
            // few steps.
            seed = seed * 214013u + 2531011u;
            const int noise = int((seed >> 16) & 15);
            const bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) < 60 * 60;
            uint8_t* p = out.data() + (size_t(y) * kSide + size_t(x)) * size_t(components);
            // One component is the alpha picture: opaque in the disc, elsewhere a ramp from 0 to
            // 1022 / 4 = 255 at the far corner.
            if (components == 1) {
                p[0] = uint8_t(disc ? 255 : (x + y) / 4);
            } else {
                // The sums may pass a byte and wrap: x = 511 with noise 15 gives 270, stored as
                // 14.
                p[0] = uint8_t(disc ? 250 : (x / 2 + noise));
                p[1] = uint8_t((y / 2 + animation * 20 + noise) & 255);
                p[2] = uint8_t(((x + y) / 4 + frame * 8) & 255);
            }
        }
    return out;
}

// The size is fixed, so pixels must hold kSide * kSide * components bytes, as Picture returns
// them.
Bytes EncodeJpeg(const Bytes& pixels, int components)
{
    return testsupport::EncodeJpeg(kSide, kSide, components, pixels.data(), 85, false);
}

// Members are written one after another: each is opened, filled and closed before the next, as a
// zip file has only one open for writing.
void AddMember(zipFile zip, const std::string& name, const Bytes& bytes)
{
    zip_fileinfo info = {};
    zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0); // stored, like JPEGs are
    zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size()));
    zipCloseFileInZip(zip);
}

// Writes base + ".anim" and returns the size of its JPEG data, without the index. Each frame
// becomes two members, such as frame0c.jpg for colour and frame0a.jpg for alpha, while the index
// names only the common part, frame0.
size_t WriteAnimation(const std::string& base, int animation)
{
    zipFile zip = zipOpen((base + ".anim").c_str(), APPEND_STATUS_CREATE);
    std::string index = "<Frames count=\"" + std::to_string(kFramesPerAnimation) + "\" frameWidth=\"512\"" +
                        " frameHeight=\"512\" fpsFactor=\"1\">";
    size_t bytes = 0;
    for (int f = 0; f < kFramesPerAnimation; ++f) {
        const std::string name = "frame" + std::to_string(f);
        index += "<frame name=\"" + name + "\" width=\"512\" height=\"512\" innerX=\"0\" innerY=\"0\"/>";
        const Bytes colour = EncodeJpeg(Picture(animation, f, 3), 3);
        const Bytes alpha = EncodeJpeg(Picture(animation, f, 1), 1);
        AddMember(zip, name + "c.jpg", colour);
        AddMember(zip, name + "a.jpg", alpha);
        bytes += colour.size() + alpha.size();
    }
    index += "</Frames>";
    // The index goes in last because its text grows with the loop above.
    AddMember(zip, "index.xml", Bytes(index.begin(), index.end()));
    zipClose(zip, nullptr);
    return bytes;
}

} // namespace

HM_BENCH(streaming_anims)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    const int count = argc > 2 ? std::atoi(argv[2]) : 10;
    // Also catches arguments that are no numbers, which atoi turns into 0. Later code relies on
    // both being positive: it divides by frames and takes the front and back of the animations.
    if (frames <= 0 || count <= 0 || count > 64) {
        std::fprintf(stderr, "usage: %s [screen frames] [animations 1..64]\n", argv[0]);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string dir = std::filesystem::temp_directory_path() / "hm_bench_streaming";
    std::filesystem::create_directories(dir);
    appLog.Open(dir + "/log.htm", true);

    Platform::GlWindow window;
    if (!Platform::InitVideo() || !window.Open("bench", 1024, 768, true)) {
        std::fprintf(stderr, "no GL device\n");
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    // The device has to exist before the loop below, which uploads each animation as it is
    // created.
    renderDevice.Create(1024, 768, &window);

    std::printf("writing %d animations of %d frames of %dx%d...\n", count, kFramesPerAnimation, kSide, kSide);
    std::vector<std::unique_ptr<Render::StreamingAnimation>> animations;
    size_t jpegBytes = 0;
    for (int i = 0; i < count; ++i) {
        const std::string base = dir + "/anim" + std::to_string(i);
        jpegBytes += WriteAnimation(base, i);
        TiXmlDocument doc;
        doc.Parse(("<animation path=\"" + base + "\"><playback fps=\"24\" loop=\"true\"/></animation>").c_str());
        animations.emplace_back(Render::StreamingAnimation::Create(doc.RootElement()));
        animations.back()->Upload();
        animations.back()->SetFrame(i * 5); // not all in step
    }
    // Compares only the first and the last animation, so a run with a single one prints "one"
    // whatever the sharing.
    std::printf("JPEG data in memory: %.1f MiB; frame textures shared: %s\n", double(jpegBytes) / (1024.0 * 1024.0),
                animations.front()->GetFrameTexture() == animations.back()->GetFrameTexture() ? "one" : "several");

    // At 24 frames a second an animation changes every 2.5 screen frames, so 600 screen frames, or
    // 10 seconds, bring about 240 changes to each.
    const float dt = 1.0f / 60.0f;
    double decodeCpu = 0, refillCpu = 0;
    long decodes = 0;
    // No frame has the number -1, so each animation is decoded and counted on the first screen
    // frame.
    std::vector<int> shown(size_t(count), -1);
    // Both clocks start after the files are written and loaded, so that none of the setup is
    // counted.
    const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto wallStart = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        for (int i = 0; i < count; ++i) {
            Render::StreamingAnimation& a = *animations[size_t(i)];
            a.Update(dt);
            if (a.GetCurrentFrame() != shown[size_t(i)]) {
                // Decoding is what a frame change costs; the draw below then
                // finds the frame decoded.
                const double t0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                a.GetProvider()->DecodeFrame(a.GetCurrentFrame());
                decodeCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
                shown[size_t(i)] = a.GetCurrentFrame();
                ++decodes;
            }
            const double t1 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            // Five to a row: animation 7 lands at (200, 200). The pictures overlap, which does not
            // matter as only the cost of drawing is measured.
            a.DrawAt(IPoint((i % 5) * 100, (i / 5) * 200));
            refillCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t1;
        }
        renderDevice.End2D();
        renderDevice.EndScene();
        renderDevice.Present();
    }
    // Waits for the queued GL work, so that the wall and process times below include it.
    glFinish();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;

    std::printf("%d screen frames at 60 Hz, %d animations at 24 fps: %ld frame decodes\n", frames, count, decodes);
    // The two figures differ by the decodes per screen frame: 2400 decodes over 600 frames make
    // the first four times the second.
    std::printf("  decode (JPEG pair -> frame)        %7.3f ms CPU per screen frame (%.3f ms per decode)\n",
                decodeCpu * 1e3 / frames, decodes ? decodeCpu * 1e3 / double(decodes) : 0.0);
    std::printf("  refill + upload + draw, main thread %7.3f ms CPU per screen frame\n", refillCpu * 1e3 / frames);
    // May exceed the wall time, because threads running side by side add up.
    std::printf("  whole process (GL threads too)      %7.3f ms CPU per screen frame\n", process * 1e3 / frames);
    std::printf("  wall time                           %7.3f ms per screen frame\n", wall * 1e3 / frames);
    return 0;
}
