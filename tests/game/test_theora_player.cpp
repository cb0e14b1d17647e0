// The Theora movie player: frame timing against the time step, the frame
// texture and its coordinates, the picture drawn upright, streams whose
// sound comes first, and files it must refuse with their log lines.
#include "video/TheoraMoviePlayer.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "core/Message.h"
#include "render/Draw2D.h"
#include "render/Texture.h"

#include <ogg/ogg.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

std::string VideoFile(const char* name) { return std::string(HM_TEST_DATA) + "/video/" + name; }
std::string Meadow() { return std::string(HM_SOURCE_DIR) + "/content/video/meadow.ogv"; }

void LoadPlayer(TheoraMoviePlayer& player, const std::string& file, int width = 0, int height = 0, int x = 0,
                int y = 0)
{
    const std::string xml = "<Video file='" + file + "' width='" + std::to_string(width) + "' height='" +
                            std::to_string(height) + "'><Pos x='" + std::to_string(x) + "' y='" +
                            std::to_string(y) + "'/></Video>";
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    player.Load(doc.RootElement());
}

// The video packets of a clip written again as a new file: the
// identification header alone on the first page, each further header on a
// page of its own, then the frames. `change` may alter the identification
// header; `keep` limits the packets written.
void Remux(const std::string& from, const std::string& to, const std::function<void(unsigned char*)>& change,
           size_t keep = size_t(-1))
{
    const std::string bytes = filestest::ReadText(from);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer);
    ogg_sync_wrote(&sync, long(bytes.size()));
    ogg_page page;
    ogg_stream_state in;
    bool found = false;
    std::vector<std::vector<unsigned char>> packets;
    std::vector<ogg_int64_t> granules;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        if (!found && ogg_page_bos(&page)) {
            // The clip's video stream has the serial number 0x1234.
            if (ogg_page_serialno(&page) != 0x1234)
                continue;
            ogg_stream_init(&in, 0x1234);
            found = true;
        }
        if (!found || ogg_page_serialno(&page) != 0x1234)
            continue;
        ogg_stream_pagein(&in, &page);
        ogg_packet p;
        while (ogg_stream_packetout(&in, &p) > 0) {
            packets.emplace_back(p.packet, p.packet + p.bytes);
            granules.push_back(p.granulepos);
        }
    }
    ogg_sync_clear(&sync);
    ASSERT_TRUE(found);
    ogg_stream_clear(&in);
    if (change)
        change(packets[0].data());

    FILE* out = std::fopen(to.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x1234);
    for (size_t i = 0; i < packets.size() && i < keep; ++i) {
        ogg_packet p{};
        p.packet = packets[i].data();
        p.bytes = long(packets[i].size());
        p.b_o_s = i == 0;
        p.granulepos = granules[i];
        p.packetno = ogg_int64_t(i);
        ogg_stream_packetin(&os, &p);
        while (i < 3 ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            std::fwrite(page.header, 1, size_t(page.header_len), out);
            std::fwrite(page.body, 1, size_t(page.body_len), out);
        }
    }
    while (ogg_stream_flush(&os, &page)) {
        std::fwrite(page.header, 1, size_t(page.header_len), out);
        std::fwrite(page.body, 1, size_t(page.body_len), out);
    }
    ogg_stream_clear(&os);
    std::fclose(out);
}

void Put16(unsigned char* p, int v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
void Put24(unsigned char* p, int v) { p[0] = uint8_t(v >> 16); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v); }

// The render tests' offscreen device; the log captured after it is made.
class TheoraPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        rtest::EnsureDevice();
        capture.reset(new filestest::LogCapture);
    }
    void TearDown() override { capture.reset(); }
    std::string LogText() const { return capture->Text(); }

    filestest::ScratchFolder folder;
    std::unique_ptr<filestest::LogCapture> capture;
};

} // namespace

TEST_F(TheoraPlayer, AStepDecodesTheDueFramesAndShowsOnlyTheLast)
{
    // The clip's sound stream comes first; the video is found after it.
    TheoraMoviePlayer player;
    LoadPlayer(player, VideoFile("sound_first.ogv"));
    player.Command(Message("Play"));
    ASSERT_TRUE(player.IsPlaying()) << LogText();
    EXPECT_FLOAT_EQ(player.GetFrameDuration(), 0.04f);
    EXPECT_EQ(player.GetFramesDecoded(), 0u);
    EXPECT_EQ(player.GetFramesShown(), 1u);

    player.Update(0.1f);
    EXPECT_EQ(player.GetFramesDecoded(), 2u);
    EXPECT_EQ(player.GetFramesShown(), 2u);
    EXPECT_NEAR(player.GetElapsed(), 0.02f, 1e-5);
    // Less than a frame's time: nothing new.
    player.Update(0.01f);
    EXPECT_EQ(player.GetFramesDecoded(), 2u);
    EXPECT_EQ(player.GetFramesShown(), 2u);

    // A step of exactly one frame keeps its time.
    TheoraMoviePlayer exact;
    LoadPlayer(exact, VideoFile("sound_first.ogv"));
    exact.Command(Message("Play"));
    exact.Update(0.04f);
    EXPECT_EQ(exact.GetFramesDecoded(), 1u);
    EXPECT_FLOAT_EQ(exact.GetElapsed(), 0.04f);

    // Playing again starts over; the end of the file stops the player.
    player.Command(Message("Play"));
    EXPECT_EQ(player.GetFramesDecoded(), 0u);
    player.Command(Message("Pause"));
    EXPECT_TRUE(player.IsPlaying());
    player.Update(5.0f);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetTexture(), nullptr);
    player.Update(0.1f);
    player.Draw();
    exact.Command(Message("Stop"));
    EXPECT_FALSE(exact.IsPlaying());
    EXPECT_EQ(LogText().find("TheoraMoviePlayer"), std::string::npos);
}

TEST_F(TheoraPlayer, TheFrameTextureIsPaddedAndTheDrawSizeFollowsTheXml)
{
    TheoraMoviePlayer player;
    LoadPlayer(player, Meadow(), 0, 300, 20, 30);
    player.Command(Message("Play"));
    ASSERT_TRUE(player.IsPlaying()) << LogText();
    ASSERT_NE(player.GetTexture(), nullptr);
    EXPECT_EQ(player.GetTexture()->imageWidth, 640);
    EXPECT_EQ(player.GetTexture()->textureWidth, 1024);
    EXPECT_EQ(player.GetTexture()->textureHeight, 512);
    EXPECT_FLOAT_EQ(player.GetUMax(), 0.625f);
    EXPECT_FLOAT_EQ(player.GetVMax(), 0.9375f);
    // One size of 0 means the frame's own size, both ways.
    const IRect r = player.GetDrawRect();
    EXPECT_EQ(r.x, 20);
    EXPECT_EQ(r.y, 30);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);

    TheoraMoviePlayer sized;
    LoadPlayer(sized, Meadow(), 160, 120, 100, 200);
    EXPECT_EQ(sized.GetDrawRect().width, 160);
    sized.Command(Message("Play"));
    renderDevice.SetColorARGB(0xFFFFFFFF);
    renderDevice.SetAlphaBlending(true);
    renderDevice.SetBlendMode(0);
    renderDevice.ResetViewport();
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    sized.Draw();
    renderDevice.End2D();
    renderDevice.EndScene();
    // Upright: the clip's grey quadrant at the top left, the blue-ish one
    // below it (see tests/data/video/README.md), nothing beside it.
    const rtest::Rgba topLeft = rtest::PixelRgba(120, 300);
    const rtest::Rgba bottomLeft = rtest::PixelRgba(120, 220);
    EXPECT_NEAR(topLeft.r, 128, 10);
    EXPECT_NEAR(topLeft.g, 128, 10);
    EXPECT_NEAR(topLeft.b, 128, 10);
    EXPECT_GT(bottomLeft.b, bottomLeft.r + 40);
    EXPECT_EQ(rtest::PixelRgba(90, 220).b, 0);
}

TEST_F(TheoraPlayer, FilesItCannotPlayAreLoggedAndLeaveItStopped)
{
    filestest::WriteFile("Clip.OGV", filestest::ReadText(VideoFile("quad420.ogg")));
    Remux(VideoFile("quad420.ogg"), "cut.ogv", nullptr, 2);
    // A frame of 4096 x 4096 needs a texture beyond the limit.
    Remux(VideoFile("quad420.ogg"), "huge.ogv", [](unsigned char* id) {
        Put16(id + 10, 256);
        Put16(id + 12, 256);
        Put24(id + 14, 4096);
        Put24(id + 17, 4096);
    });
    // A frame rate of 0 is no Theora stream to the decoder.
    Remux(VideoFile("quad420.ogg"), "fps0.ogv", [](unsigned char* id) { std::fill(id + 22, id + 26, 0); });
    const struct {
        std::string file;
        const char* text;
    } cases[] = {
        {"missing.ogv", "cannot open ogg-file"},
        {std::string(HM_TEST_DATA) + "/sound/mono22050.ogg", "eof searched, terminate..."},
        {std::string(HM_TEST_DATA) + "/sound/not_ogg.ogg", "eof searched, terminate..."},
        {"cut.ogv", "eof searched. terminate..."},
        {"huge.ogv", "is larger than a texture may be"},
        {"fps0.ogv", "eof searched, terminate..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TheoraMoviePlayer player;
        LoadPlayer(player, c.file);
        player.Command(Message("Play"));
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(player.GetTexture(), nullptr);
        EXPECT_NE(LogText().find(c.text), std::string::npos);
        player.Update(0.1f);
        player.Draw();
    }
    // The file name is looked up without regard to case; the whole file
    // lies in the first block read, frames included.
    TheoraMoviePlayer player;
    LoadPlayer(player, "clip.ogv");
    player.Command(Message("Play"));
    EXPECT_TRUE(player.IsPlaying()) << LogText();
    player.Update(0.55f);
    EXPECT_EQ(player.GetFramesDecoded(), 5u);
}

TEST(TheoraTables, EntriesAreTheRoundedProducts)
{
    // c/65536 × (i − 128), rounded to nearest.
    const struct { int i, red, greenV, greenU, blue; } rows[] = {
        {0, -222, -89, -43, -222}, {128, 0, 0, 0, 0}, {129, 2, 1, 0, 2}, {255, 220, 89, 43, 220}};
    for (const auto& r : rows) {
        EXPECT_EQ(TheoraMoviePlayer::RedFromV(r.i), r.red) << r.i;
        EXPECT_EQ(TheoraMoviePlayer::GreenFromV(r.i), r.greenV) << r.i;
        EXPECT_EQ(TheoraMoviePlayer::GreenFromU(r.i), r.greenU) << r.i;
        EXPECT_EQ(TheoraMoviePlayer::BlueFromU(r.i), r.blue) << r.i;
    }
}
