// Render targets: sizes, drawing into them upright, the holder's redraw after
// a device reset, reading the content back and saving it as JPEG.
#include "RenderFixture.h"

#include "render/Draw2D.h"
#include "render/Image.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"
#include "render/UploadQueue.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Fills an area of the current drawing surface with a flat colour.
void Fill(int x, int y, int width, int height, uint32_t argb)
{
    rtest::UseVertexColour();
    renderDevice.SetColorARGB(argb);
    DrawIRect(IRect(x, y, width, height));
    // The colour is device state and would tint whatever is drawn next, so it goes back to opaque
    // white.
    renderDevice.SetColorARGB(0xFFFFFFFF);
}

// The shared image buffer's pixel (x, y from the bottom) as 0xAARRGGBB.
uint32_t BufferPixel(int width, int x, int y)
{
    // Rows are packed with no gap, so width has to be the width the content was read with. For
    // (20, 190) at width 300 the offset is (190 · 300 + 20) · 4 = 228080 bytes.
    const uint8_t* p = SharedImageBuffer() + (size_t(y) * width + x) * 4;
    // The bytes lie in memory as B, G, R, A.
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// Reads a JPEG file's rows in file order as R, G, B.
bool ReadJpegRows(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    // The library's standard error handler ends the process on a broken file, so false from this
    // function means only that the file could not be opened.
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    // This has to stand between reading the header, which fills in the default colour space, and
    // starting the decompression, which uses it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is known only once decompression has started, so the buffer is sized here
    // and not earlier.
    width = int(info.output_width);
    height = int(info.output_height);
    rgb.resize(size_t(width) * height * 3);
    while (info.output_scanline < info.output_height) {
        // output_scanline moves on with each row read, so it serves both as the loop counter and
        // as the row's place in the buffer.
        JSAMPROW row = rgb.data() + size_t(info.output_scanline) * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return true;
}

bool Near(uint32_t got, uint32_t want, int tolerance = 2)
{
    // Compares the four channels one by one, alpha included. 0xFFFE0000 matches 0xFFFF0000, as red
    // differs by 1. The values are made signed so that the differences can go below zero.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((got >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance)
            return false;
    }
    return true;
}

} // namespace

TEST(RenderTargetSizes, PowerOfTwoTextureAndContentCoordinates)
{
    // Each side is rounded up to a power of two: 300×200 goes into 512×256, and the content ends
    // at 300 / 512 = 0.5859375 and 200 / 256 = 0.78125. A width of 0 still gets a texture one
    // pixel wide.
    const struct { int w, h, tw, th; bool padded; float u, v; } cases[] = {
        {300, 200, 512, 256, true, 0.5859375f, 0.78125f},
        {256, 256, 256, 256, false, 1.0f, 1.0f},
        {1, 1, 1, 1, false, 1.0f, 1.0f},
        {0, 3, 1, 4, true, 0.0f, 0.75f},
    };
    for (const auto& c : cases) {
        Render::Target t(c.w, c.h);
        EXPECT_EQ(t.textureWidth, c.tw);
        EXPECT_EQ(t.textureHeight, c.th);
        EXPECT_EQ(t.IsPadded(), c.padded);
        EXPECT_TRUE(t.IsValid());
        // A new target counts as valid but has no content yet, so it asks to be drawn.
        EXPECT_TRUE(t.NeedsRedraw());
        FPoint p(1.0f, 1.0f);
        t.ScaleToTexture(p);
        EXPECT_FLOAT_EQ(p.x, c.u);
        EXPECT_FLOAT_EQ(p.y, c.v);
    }
}

// Adds nothing to the fixture; it gives these cases a suite name of their own.
class RenderTargetTest : public RenderTest {};

TEST_F(RenderTargetTest, DrawsContentUprightAndClearsToTheColour)
{
    RenderTargetHolder holder(300, 200);
    // A holder has no target until its first BeginRender, and in that state it does not ask for a
    // redraw. False from NeedsRedraw alone does not mean there is something to draw.
    EXPECT_FALSE(holder.NeedsRedraw());
    EXPECT_FALSE(holder.IsValid());
    const long calls = renderDevice.GetDevice().DrawCalls();
    const uint32_t blend = renderDevice.GetDevice().GetRenderState(Platform::RenderState::AlphaBlendEnable);
    holder.Draw(IPoint(10, 10)); // no target: nothing at all
    EXPECT_EQ(renderDevice.GetDevice().DrawCalls(), calls);
    EXPECT_EQ(renderDevice.GetDevice().GetRenderState(Platform::RenderState::AlphaBlendEnable), blend);

    // Drawing into the target uses other transforms; this copy shows that EndRender brings the
    // earlier one back.
    const Matrix4 before = renderDevice.GetCurrentMatrix();
    holder.BeginRender(Color(255, 0, 0, 255));
    Fill(0, 0, 300, 50, 0xFF0000FF);   // a blue band along the bottom
    Fill(0, 150, 100, 50, 0xFF00FF00); // a green block in the top-left corner
    holder.EndRender();
    EXPECT_FALSE(holder.NeedsRedraw());
    EXPECT_EQ(renderDevice.GetCurrentMatrix().m[13], before.m[13]);

    // The content lands in the shared image buffer, which BufferPixel reads. Its rows are 300
    // pixels wide like the content, not 512 like the texture.
    ASSERT_TRUE(holder.target->ReadPixels());
    EXPECT_EQ(BufferPixel(300, 150, 100), 0xFFFF0000u) << "cleared to 0xFFFF0000";
    EXPECT_EQ(BufferPixel(300, 150, 10), 0xFF0000FFu) << "bottom rows first";
    EXPECT_EQ(BufferPixel(300, 20, 190), 0xFF00FF00u);

    // Drawn on the screen at (200, 100) with the projection from before.
    holder.Draw(IPoint(200, 100));
    // With the content placed at (200, 100), screen pixel (350, 200) is content pixel (150, 100),
    // and (220, 290) is (20, 190). Column 510 would be content column 310, which lies in the
    // texture's padding.
    EXPECT_TRUE(Near(rtest::Pixel(350, 200), 0xFFFF0000u));
    EXPECT_TRUE(Near(rtest::Pixel(350, 110), 0xFF0000FFu));
    EXPECT_TRUE(Near(rtest::Pixel(220, 290), 0xFF00FF00u));
    EXPECT_TRUE(Near(rtest::Pixel(190, 90), 0xFF000000u)) << "nothing outside the content";
    EXPECT_TRUE(Near(rtest::Pixel(510, 200), 0xFF000000u)) << "the padding is not drawn";
    holder.Release();
    EXPECT_EQ(holder.target, nullptr);
}

TEST_F(RenderTargetTest, HolderRedrawsAfterADeviceReset)
{
    RenderTargetHolder holder(64, 64);
    holder.BeginRender(Color(255, 0, 0, 255));
    holder.EndRender();
    // Counted after the holder has made its target, so the later comparison shows whether the
    // redraw leaves an extra one behind.
    const size_t targets = renderDevice.GetTargets().size();
    ASSERT_FALSE(holder.NeedsRedraw());

    renderDevice.LoseDeviceForTest();
    EXPECT_TRUE(renderDevice.CheckDeviceLost());
    renderDevice.RestoreDeviceForTest();
    EXPECT_FALSE(renderDevice.CheckDeviceLost()); // the reset runs here
    // The surface exists again after the reset but its picture does not, so valid and in need of a
    // redraw hold at the same time.
    EXPECT_TRUE(holder.IsValid());
    EXPECT_TRUE(holder.NeedsRedraw()) << "content lost in the reset";

    renderDevice.Begin2D();
    holder.BeginRender(Color(0, 255, 0, 255));
    holder.EndRender();
    EXPECT_FALSE(holder.NeedsRedraw());
    EXPECT_EQ(renderDevice.GetTargets().size(), targets) << "the old target was deleted";
    // Clears the screen so that the green pixel below can only come from drawing the holder.
    renderDevice.GetDevice().Clear(Platform::ClearTarget | Platform::ClearZBuffer, 0xFF000000, 1.0f);
    holder.Draw(IPoint(300, 300));
    EXPECT_TRUE(Near(rtest::Pixel(330, 330), 0xFF00FF00u));
    renderDevice.End2D();
    holder.Release();
}

TEST_F(RenderTargetTest, SaveJpegWritesTheTopRowFirst)
{
    Render::Target* t = Render::CreateTarget(64, 32);
    Render::BeginRenderToTarget(t, Color(255, 0, 0, 255));
    Fill(0, 16, 64, 16, 0xFF00FF00); // the upper half green
    Render::EndRenderToTarget();
    // The process id keeps test programs running side by side from writing the same file.
    const std::string path = "/tmp/hm_target_" + std::to_string(::getpid()) + ".jpg";
    ASSERT_TRUE(t->SaveJpeg(path, 95));
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadJpegRows(path, w, h, rgb));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    // Rows count from the top of the file here. Row 2 is row 29 from the bottom and lies in the
    // green half; row 29 is in the red half. The wide limits of 40 and 215 leave room for JPEG
    // loss.
    auto at = [&](int x, int row) { return &rgb[(size_t(row) * w + x) * 3]; };
    EXPECT_LT(at(32, 2)[0], 40);
    EXPECT_GT(at(32, 2)[1], 215) << "the file starts with the top (green) row";
    EXPECT_GT(at(32, 29)[0], 215);
    EXPECT_LT(at(32, 29)[1], 40);
    // The file has to be gone before the second part, which checks that a failed save does not
    // create it.
    std::remove(path.c_str());

    // A released target reads nothing and writes no file.
    renderDevice.GetResetHooks().releaseTargetSurfaces(t);
    EXPECT_FALSE(t->IsValid());
    EXPECT_FALSE(t->SaveJpeg(path, 95));
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    // DeleteTarget also sets the caller's pointer to null.
    Render::DeleteTarget(t);
    EXPECT_EQ(t, nullptr);
}

// A target made on another thread (a level built by a script of the loading
// thread) has its surface made on the main thread, and its letting go
// happens there too: the other thread waits while the main thread drains the
// upload queue. The target then draws on the main thread.
TEST_F(RenderTargetTest, ATargetMadeOnAnotherThreadHasItsSurfaceMadeOnTheMainThread)
{
    Render::Target* t = nullptr;
    // The loader writes t before it sets made, and the main thread reads t only after seeing made,
    // so the flag also makes the pointer visible to it.
    std::atomic<bool> made{false}, drop{false}, dropped{false};
    std::thread loader([&] {
        t = Render::CreateTarget(32, 32);
        made = true;
        while (!drop)
            std::this_thread::yield();
        Render::DeleteTarget(t);
        dropped = true;
    });
    int drained = 0;
    while (!made) {
        // CreateTarget on the loader returns only after the main thread has drained its request,
        // so waiting here without draining would never end. One request is expected for the
        // creation.
        drained += Render::UploadQueue::Instance().Drain();
        std::this_thread::yield();
    }
    EXPECT_EQ(drained, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsValid());
    EXPECT_NE(t->surface.framebuffer, 0u);
    std::vector<Render::Target*>& targets = renderDevice.GetTargets();
    EXPECT_NE(std::find(targets.begin(), targets.end(), t), targets.end());
    Render::BeginRenderToTarget(t, Color(0, 0, 255, 255));
    Render::EndRenderToTarget();

    // DeleteTarget will set t to null, so the address is kept to look it up in the list. After the
    // deletion it may be compared but not followed.
    Render::Target* kept = t;
    drop = true;
    drained = 0;
    while (!dropped) {
        drained += Render::UploadQueue::Instance().Drain();
        std::this_thread::yield();
    }
    // Joined only after the loop: a join before the deletion request was drained would leave both
    // threads waiting for each other.
    loader.join();
    EXPECT_EQ(drained, 1);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(std::find(targets.begin(), targets.end(), kept), targets.end());
}

TEST_F(RenderTargetTest, BindingATextureUnbindsTheTarget)
{
    RenderTargetHolder holder(16, 16);
    holder.BeginRender(Color(0, 0, 255, 255));
    holder.EndRender();
    holder.Bind();
    // The binding is recorded in two places, on the target and on the device, and they have to
    // agree.
    EXPECT_TRUE(holder.target->bound);
    EXPECT_EQ(renderDevice.boundTarget, holder.target);
    EXPECT_EQ(renderDevice.GetDevice().GetTexture(0), holder.target->surface.texture);

    Render::Texture texture;
    ImageBuffer image;
    std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    // The image holds a bare pointer into the vector, which owns the 4 · 4 · 4 = 64 bytes.
    image.pixels = pixels.data();
    image.width = image.height = 4;
    image.bytesPerPixel = 4;
    texture.SetImage(image);
    std::copy(pixels.begin(), pixels.end(), SharedImageBuffer());
    texture.Upload(false);
    texture.Bind(0, 0);
    // Binding the texture to stage 0 has to clear both records, or the device would still take the
    // target for the bound one.
    EXPECT_FALSE(holder.target->bound);
    EXPECT_EQ(renderDevice.boundTarget, nullptr);
    texture.Release();
    holder.Release();
}
