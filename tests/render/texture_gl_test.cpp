// Textures on the offscreen GL device: upload and drawing checked by pixel
// readback, the combine table, DXT row order, late uploads, dynamic textures
// and uploads asked for on another thread.
#include "TextureTestUtil.h"

#include "core/ResourceHooks.h"
#include "render/Draw2D.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"
#include "render/UploadQueue.h"

#include <GL/gl.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace imgtest;
using Render::Texture;
using Render::TextureUploader;

namespace {

Bytes Cat2(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A texture over the pixels currently in the shared image buffer.
std::unique_ptr<Texture> TextureFromBuffer(int w, int h, bool alpha = true)
{
    auto t = std::make_unique<Texture>();
    t->name = "test";
    t->filter = 0;
    t->SetImage(Facts(w, h, alpha));
    t->Upload(true);
    return t;
}

} // namespace

TEST(ImgTextureGL, DecodedPngDrawsBottomRowAtTheBottom)
{
    REQUIRE_DEVICE();
    ScratchDir dir;
    PngSpec png;
    png.width = 2;
    png.height = 2;
    png.colorType = PNG_COLOR_TYPE_RGB;
    png.rows = {255, 0, 0, 0, 255, 0,    // top: red, green
                0, 0, 255, 255, 255, 0}; // bottom: blue, yellow
    WriteBytes(dir / "quad.png", MakePng(png));
    Texture t(dir / "quad.png", false, 1);
    t.filter = 0;
    t.Upload(true);
    ASSERT_NE(t.deviceTexture, 0u);
    EXPECT_TRUE(t.uploaded);
    BeginFrame();
    t.Draw(IPoint(10, 20));
    EndFrame();
    const Bytes px = ReadPixels(10, 20, 2, 2);
    const Bytes expected = {0, 0, 255, 255, 255, 255, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(px, expected);
}

// Each combine value of the table, colour and alpha halves, against the
// arithmetic it stands for (texture T, vertex colour C).
TEST(ImgTextureGL, CombineModesByReadback)
{
    REQUIRE_DEVICE();
    const int T[4] = {200, 100, 50, 128}; // r, g, b, a
    const int C[4] = {100, 200, 40, 64};
    FillImage(1, 1, [&](int, int) { return std::array<uint8_t, 4>{uint8_t(T[2]), uint8_t(T[1]), uint8_t(T[0]), uint8_t(T[3])}; });
    auto tex = TextureFromBuffer(1, 1);
    ASSERT_NE(tex->deviceTexture, 0u);

    auto expect = [&](int value, int ch, bool alpha) -> int {
        const int t = T[ch], c = C[ch];
        const float ca = C[3] / 255.0f, ta = T[3] / 255.0f;
        switch (value) {
        case 0: return c;
        case 1: return t;
        case 2: return c * t / 255;
        case 3: return c * (255 - t) / 255;
        case 4: return std::min(c + t, 255);
        case 5: return std::max(c - t, 0);
        case 6: return int(t * ca + c * (1 - ca));
        case 7: return alpha ? -1 : int(t * ta + c * (1 - ta));
        }
        return -1;
    };
    for (int colorValue = 0; colorValue <= 7; ++colorValue)
        for (int alphaValue = 0; alphaValue <= 6; ++alphaValue) {
            if (colorValue == 0 && alphaValue == 0)
                continue; // mode 0 is the default bind, checked below
            SCOPED_TRACE("colour " + std::to_string(colorValue) + " alpha " + std::to_string(alphaValue));
            BeginFrame(false);
            renderDevice.SetColorARGB(uint32_t(C[3]) << 24 | uint32_t(C[0]) << 16 | uint32_t(C[1]) << 8 |
                                      uint32_t(C[2]));
            tex->Bind(0, (colorValue << 8) | alphaValue);
            DrawIRect(IRect(0, 0, 4, 4));
            EndFrame();
            const Bytes px = ReadPixels(1, 1, 1, 1);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(px[std::size_t(ch)], expect(colorValue, ch, false), 2) << "channel " << ch;
            EXPECT_NEAR(px[3], expect(alphaValue, 3, true), 2) << "alpha";
        }
    // Mode 0: modulate both; colorOperation other than 1 adds the colour.
    BeginFrame(false);
    renderDevice.SetColorARGB(uint32_t(C[3]) << 24 | uint32_t(C[0]) << 16 | uint32_t(C[1]) << 8 | uint32_t(C[2]));
    tex->Bind(0, 0);
    DrawIRect(IRect(0, 0, 4, 4));
    EndFrame();
    const Bytes modulated = ReadPixels(1, 1, 1, 1);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_NEAR(modulated[std::size_t(ch)], C[ch] * T[ch] / 255, 2) << "mode 0, channel " << ch;
    BeginFrame(false);
    renderDevice.SetColorARGB(0xFF102030);
    tex->colorOperation = 0;
    tex->Bind(0, 0);
    DrawIRect(IRect(0, 0, 4, 4));
    EndFrame();
    const Bytes added = ReadPixels(1, 1, 1, 1);
    EXPECT_NEAR(added[0], 0x10 + T[0], 2);
    EXPECT_NEAR(added[3], T[3], 2);
    tex->Release();
}

// Block-compressed data is stored top row first; after upload the bottom
// row of the picture is GL row 0. Each block is made so that every pixel
// row differs: rows 0..3 of a block use indices 0, 1, 2, 3.
TEST(ImgTextureGL, DxtLevelsAreFlippedOnUpload)
{
    REQUIRE_DEVICE();
    if (!TextureUploader::HasS3tc())
        GTEST_SKIP() << "no S3TC";
    // 8 x 8: block row 0 (top) white..black ramp, block row 1 red..blue ramp.
    auto colorBlock = [](uint16_t c0, uint16_t c1) {
        // c0 > c1: four-colour mode; row r of the block uses index r.
        return Bytes{uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), 0x00, 0x55, 0xAA, 0xFF};
    };
    const Bytes top = colorBlock(0xFFFF, 0x0000), bottom = colorBlock(0xF800, 0x001F);
    struct Case {
        const char* what;
        uint32_t fourCC;
        Bytes topBlock, bottomBlock;
    } cases[] = {
        {"DXT1", kFourCC_DXT1, top, bottom},
        {"DXT3", kFourCC_DXT3, Cat2({0x00, 0x00, 0x55, 0x55, 0xAA, 0xAA, 0xFF, 0xFF}, top),
         Cat2({0xFF, 0xFF, 0xAA, 0xAA, 0x55, 0x55, 0x00, 0x00}, bottom)},
        // DXT5 alpha: end points 255 and 0; rows use alpha indices 0, 1, 2, 3.
        {"DXT5", kFourCC_DXT5, Cat2({255, 0, 0x00, 0x90, 0x24, 0x49, 0xB6, 0x6D}, top),
         Cat2({255, 0, 0x00, 0x90, 0x24, 0x49, 0xB6, 0x6D}, bottom)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes data;
        for (int i = 0; i < 2; ++i)
            data.insert(data.end(), c.topBlock.begin(), c.topBlock.end());
        for (int i = 0; i < 2; ++i)
            data.insert(data.end(), c.bottomBlock.begin(), c.bottomBlock.end());
        // Reference: GL's own decode of the unflipped data, top row first.
        const GLenum format = c.fourCC == kFourCC_DXT1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                              : c.fourCC == kFourCC_DXT3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                         : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        GLuint ref = 0;
        glGenTextures(1, &ref);
        glBindTexture(GL_TEXTURE_2D, ref);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, 8, 8, 0, GLsizei(data.size()), data.data());
        Bytes refPixels(8 * 8 * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, refPixels.data());
        glDeleteTextures(1, &ref);

        std::memcpy(SharedImageBuffer(), data.data(), data.size());
        Texture t;
        t.SetImage(Facts(8, 8));
        t.image.ddsFourCC = c.fourCC;
        t.image.ddsMipCount = 1;
        t.image.ddsDataSize = int(data.size());
        t.Upload(true);
        ASSERT_NE(t.deviceTexture, 0u);
        Bytes got(8 * 8 * 4);
        glBindTexture(GL_TEXTURE_2D, t.deviceTexture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(Bytes(got.begin() + y * 32, got.begin() + y * 32 + 32),
                      Bytes(refPixels.begin() + (7 - y) * 32, refPixels.begin() + (7 - y) * 32 + 32))
                << "GL row " << y;
        t.Release();
    }
}

TEST(ImgTextureGL, LateUploadLogsAndUploadsTheGroupFirst)
{
    REQUIRE_DEVICE();
    ScratchDir dir;
    FillImage(2, 2, [](int, int) { return std::array<uint8_t, 4>{1, 2, 3, 255}; });
    Texture t;
    t.name = "T";
    t.group = "Common";
    t.SetImage(Facts(2, 2));
    std::string uploadedGroup;
    TextureUploader::SetGroupUploader([&](const std::string& group) {
        uploadedGroup = group;
        t.Upload(true);
    });
    t.Bind(0, 0);
    TextureUploader::SetGroupUploader(nullptr);
    EXPECT_EQ(uploadedGroup, "Common");
    EXPECT_NE(t.deviceTexture, 0u);
    EXPECT_EQ(renderDevice.stage0Texture, t.deviceTexture);
    EXPECT_EQ(renderDevice.GetDevice().GetTexture(0), t.deviceTexture);
    EXPECT_NE(dir.Log().find("Bind Error! Upload has not called for texture #T. Upload group Common"),
              std::string::npos);

    // Release while bound leaves nothing bound.
    EXPECT_EQ(TextureUploader::GetBoundTexture(), &t);
    t.Release();
    EXPECT_EQ(TextureUploader::GetBoundTexture(), nullptr);
    EXPECT_EQ(renderDevice.boundTexture, nullptr);
    EXPECT_FALSE(t.boundMark);
}

TEST(ImgTextureGL, BrokenPictureIsReportedOnceUntilItUploads)
{
    REQUIRE_DEVICE();
    ScratchDir dir;
    WriteBytes(dir / "broken.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
    Texture t(dir / "broken.png", false, 1);
    t.name = "Broken";
    t.group = "Garden";
    int groupUploads = 0;
    TextureUploader::SetGroupUploader([&](const std::string&) {
        ++groupUploads;
        t.Upload(true);
    });
    // Frame after frame, through both kinds of bind.
    for (int frame = 0; frame < 5; ++frame) {
        t.Bind(0, 0);
        TextureUploader::BindTextureStage0(&t);
    }
    EXPECT_EQ(t.deviceTexture, 0u);
    EXPECT_EQ(groupUploads, 1);
    const std::string line = "Bind Error! Upload has not called for texture #Broken. Upload group Garden";
    auto linesLogged = [&] {
        const std::string log = dir.Log();
        int n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(linesLogged(), 1);

    // Once it has uploaded, a later miss is reported again.
    FillImage(2, 2, [](int, int) { return std::array<uint8_t, 4>{1, 2, 3, 255}; });
    t.SetImage(Facts(2, 2));
    t.Upload(true);
    ASSERT_NE(t.deviceTexture, 0u);
    t.Release();
    t.Bind(0, 0);
    TextureUploader::SetGroupUploader(nullptr);
    EXPECT_EQ(groupUploads, 2);
    EXPECT_EQ(linesLogged(), 2);
    t.Release();
}

TEST(ImgTextureGL, FailedImageLeavesTheTextureEmpty)
{
    REQUIRE_DEVICE();
    ScratchDir dir;
    WriteBytes(dir / "broken.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
    Texture t(dir / "broken.png", true, 1);
    EXPECT_FALSE(t.HasImage());
    EXPECT_EQ(t.imageWidth, 0);
    t.Upload(true);
    EXPECT_EQ(t.deviceTexture, 0u);
    EXPECT_FALSE(t.uploaded);
    EXPECT_EQ(t.LockPixels(), nullptr);
    t.UnlockPixels();
    BeginFrame();
    t.Draw(IPoint(0, 0)); // binds, logs the bind error, draws nothing harmful
    EndFrame();
    EXPECT_TRUE(t.NeedsUpload());
    EXPECT_TRUE(t.IsTransparent(0, 0));

    // GL refuses the texture (wider than it allows): logged, and the texture
    // stays not uploaded.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (std::size_t(maxSize + 1) * 4 <= kImageWorkPixels) {
        Texture wide;
        wide.name = "wide";
        wide.SetImage(Facts(maxSize + 1, 1));
        wide.Upload(true);
        EXPECT_EQ(wide.deviceTexture, 0u);
        EXPECT_FALSE(wide.uploaded);
        EXPECT_NE(dir.Log().find("RenderDeviceImpl::Upload, 3 : GL_INVALID_VALUE"), std::string::npos);
    }
}

TEST(ImgTextureGL, DynamicTextureKeepsACopyAndSurvivesAReset)
{
    REQUIRE_DEVICE();
    FillImage(4, 4, [](int, int) { return std::array<uint8_t, 4>{0, 0, 200, 255}; }); // red
    Texture t;
    t.name = "dyn";
    t.filter = 0;
    t.SetRestoreOnReset(true);
    t.SetImage(Facts(4, 4));
    t.Upload(true);
    ASSERT_NE(t.deviceTexture, 0u);
    // Known opaque from the full upload; a partial change forgets it, a
    // full one finds it again, and the released texture is not opaque.
    EXPECT_TRUE(t.HasOnlyOpaqueTexels());
    uint8_t* pixels = t.LockPixels();
    ASSERT_NE(pixels, nullptr);
    // Pixel (1, 2) becomes green.
    uint8_t* p = pixels + (2 * 4 + 1) * 4;
    p[0] = 0;
    p[1] = 255;
    p[2] = 0;
    t.UnlockPixels();
    BeginFrame();
    t.Draw(IPoint(0, 0));
    EndFrame();
    EXPECT_FALSE(t.HasOnlyOpaqueTexels());
    const Bytes px = ReadPixels(0, 0, 4, 4);
    EXPECT_EQ(Bytes(px.begin() + (2 * 4 + 1) * 4, px.begin() + (2 * 4 + 1) * 4 + 4), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(Bytes(px.begin(), px.begin() + 4), (Bytes{200, 0, 0, 255}));

    // A new frame in the shared buffer replaces the whole picture.
    FillImage(4, 4, [](int, int) { return std::array<uint8_t, 4>{255, 0, 0, 255}; }); // blue
    TextureUploader::UpdateTexture(&t);
    BeginFrame();
    t.Draw(IPoint(0, 0));
    EndFrame();
    EXPECT_EQ(ReadPixels(3, 3, 1, 1), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(t.cpuPixels[0], 255); // the copy follows
    EXPECT_TRUE(t.HasOnlyOpaqueTexels());
    FillImage(4, 4, [](int x, int) { return std::array<uint8_t, 4>{255, 0, 0, uint8_t(x == 3 ? 254 : 255)}; });
    TextureUploader::UpdateTexture(&t);
    EXPECT_FALSE(t.HasOnlyOpaqueTexels());

    // A device reset releases it and uploads it again from its copy; it then
    // waits for its owner to refill it.
    renderDevice.ResetDevice(true, renderDevice.GetBackBufferWidth(), renderDevice.GetBackBufferHeight());
    EXPECT_NE(t.deviceTexture, 0u);
    EXPECT_FALSE(t.uploaded);
    EXPECT_TRUE(t.NeedsUpload());
    t.Release();
    t.SetRestoreOnReset(false);
    EXPECT_EQ(renderDevice.GetDynamicTextures().count(&t), 0u);
}

// An upload asked for on another thread runs on the main thread when it
// drains the queue; the asking thread waits for it, and the frame timer is
// paused meanwhile.
TEST(ImgTextureGL, UploadFromAnotherThreadGoesThroughTheQueue)
{
    REQUIRE_DEVICE();
    FillImage(2, 2, [](int, int) { return std::array<uint8_t, 4>{9, 9, 9, 255}; });
    Texture t;
    t.SetImage(Facts(2, 2));
    struct CountingClock : Core::PausableClock {
        int pauses = 0, resumes = 0;
        void Pause() override { ++pauses; }
        void Resume() override { ++resumes; }
    } clock;
    Core::SetUploadClock(&clock);
    std::atomic<bool> done{false};
    std::atomic<unsigned> seen{1};
    std::thread loader([&] {
        EXPECT_FALSE(Render::UploadQueue::OnMainThread());
        t.Upload(true); // blocks until the main thread has uploaded
        seen = t.deviceTexture;
        done = true;
    });
    int drained = 0;
    while (!done) {
        drained += Render::UploadQueue::Instance().Drain();
        std::this_thread::yield();
    }
    loader.join();
    Core::SetUploadClock(nullptr);
    EXPECT_EQ(drained, 1);
    EXPECT_NE(seen.load(), 0u);
    EXPECT_EQ(clock.pauses, 1);
    EXPECT_EQ(clock.resumes, 1);
    t.Release();
}

// A 100 x 20 image in a 128 x 32 texture (device needing powers of two):
// DrawPart(0.5) shows 50 image pixels.
TEST(ImgTextureGL, PaddedImageAndDrawPart)
{
    REQUIRE_DEVICE();
    TextureUploader::ForcePow2Textures(true);
    FillImage(100, 20, [](int, int) { return std::array<uint8_t, 4>{255, 255, 255, 255}; });
    Texture t;
    t.filter = 0;
    t.SetImage(Facts(100, 20));
    TextureUploader::ForcePow2Textures(false);
    EXPECT_EQ(t.textureWidth, 128);
    EXPECT_EQ(t.textureHeight, 32);
    EXPECT_TRUE(t.IsSizeAdjusted());
    t.Upload(true);
    BeginFrame();
    t.DrawPart(IPoint(0, 0), 0.5f);
    EndFrame();
    const Bytes row = ReadPixels(0, 5, 128, 1);
    EXPECT_EQ(row[49 * 4], 255);
    EXPECT_EQ(row[50 * 4], 0);
    const Bytes column = ReadPixels(10, 0, 1, 32);
    EXPECT_EQ(column[19 * 4], 255);
    EXPECT_EQ(column[20 * 4], 0); // padding above the image is transparent
    t.Release();
}

// Images without alpha get a texture without alpha; binding two stages and
// unbinding all disables both.
TEST(ImgTextureGL, FormatByAlphaAndUnbindingStages)
{
    REQUIRE_DEVICE();
    FillImage(2, 2, [](int, int) { return std::array<uint8_t, 4>{1, 2, 3, 4}; });
    auto opaque = TextureFromBuffer(2, 2, false);
    auto clear = TextureFromBuffer(2, 2, true);
    auto bits = [](unsigned id, GLenum channel) {
        GLint size = 0;
        glBindTexture(GL_TEXTURE_2D, id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, channel, &size);
        glBindTexture(GL_TEXTURE_2D, 0);
        return size;
    };
    EXPECT_EQ(bits(opaque->deviceTexture, GL_TEXTURE_RED_SIZE), 8);
    EXPECT_EQ(bits(opaque->deviceTexture, GL_TEXTURE_ALPHA_SIZE), 0);
    EXPECT_EQ(bits(clear->deviceTexture, GL_TEXTURE_RED_SIZE), 8);
    EXPECT_EQ(bits(clear->deviceTexture, GL_TEXTURE_ALPHA_SIZE), 8);
    // Without an alpha channel every pixel is opaque, whatever the buffer's
    // fourth bytes say.
    EXPECT_TRUE(opaque->HasOnlyOpaqueTexels());
    EXPECT_FALSE(clear->HasOnlyOpaqueTexels());

    Platform::GlDevice& dev = renderDevice.GetDevice();
    opaque->Bind(0, 0);
    clear->Bind(1, 0x202);
    EXPECT_EQ(renderDevice.stagesInUse, 2);
    EXPECT_EQ(dev.GetTexture(1), clear->deviceTexture);
    EXPECT_EQ(dev.GetTextureStageState(1, Platform::StageState::ColorOp), uint32_t(Platform::OpModulate));
    TextureUploader::UnbindAllTextures();
    EXPECT_EQ(renderDevice.stagesInUse, 0);
    for (int stage = 0; stage < 2; ++stage) {
        EXPECT_EQ(dev.GetTexture(stage), 0u);
        EXPECT_EQ(dev.GetTextureStageState(stage, Platform::StageState::ColorOp), uint32_t(Platform::OpDisable));
    }
    EXPECT_FALSE(opaque->boundMark);
    EXPECT_EQ(TextureUploader::GetBoundTexture(), nullptr);

    // The projected mode takes camera-space coordinates, and with no combine
    // value the texture does not contribute.
    clear->Bind(0, Render::kBindProjected);
    EXPECT_EQ(dev.GetTextureStageState(0, Platform::StageState::TexCoordIndex), uint32_t(Platform::TciCameraSpacePosition));
    EXPECT_EQ(dev.GetTextureStageState(0, Platform::StageState::TransformFlags),
              uint32_t(Platform::TtffCount2 | Platform::TtffProjected));
    EXPECT_EQ(dev.GetTextureStageState(0, Platform::StageState::ColorOp), uint32_t(Platform::OpSelectArg1));
    EXPECT_EQ(dev.GetTextureStageState(0, Platform::StageState::ColorArg1), uint32_t(Platform::ArgCurrent));
    TextureUploader::UnbindAllTextures();
    opaque->Release();
    clear->Release();
    EXPECT_FALSE(opaque->HasOnlyOpaqueTexels());
}
