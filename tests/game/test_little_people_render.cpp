// The ranch hand drawn offscreen with the content's animations, things and
// settings: the bucket in his hand is drawn under his figure when he walks
// away from the viewer's right (directions 5 to 7) and over it in 0 to 4,
// in every frame of his walk; and he is drawn at any height of the ranch.
#include "people/LittlePeople.h"

#include "../render/RenderFixture.h"

#include "core/IResourceManager.h"
#include "render/Draw2D.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vurirtest {

const int kScreenWidth = 1024;
const int kScreenHeight = 768;
// The bucket's side in content/persons/HandVedro.png.
const Color kBucket(120, 140, 160);

class RanchHandDrawn : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previous = getcwd(nullptr, 0);
        ASSERT_EQ(0, chdir(HM_SOURCE_DIR "/content"));
        static bool loaded = false;
        if (!loaded) {
            Core::resourceManager.LoadResourceFile("persons/resources.xml");
            loaded = true;
        }
        PersParent::mapsLoaded = true;
        hand = std::make_unique<LittlePeople>();
        hand->LoadSettings();
        hand->x = 400.0f;
        hand->y = 300.0f;
    }
    void TearDown() override
    {
        hand.reset();
        if (previous) {
            EXPECT_EQ(0, chdir(previous));
            free(previous);
        }
        RenderTest::TearDown();
    }
    static void Clear()
    {
        renderDevice.BeginScene();
        Render::TextureUploader::SetTexturing(false);
        renderDevice.SetColor(Color(0, 0, 0));
        DrawSizedRect(0.0f, 0.0f, float(kScreenWidth), float(kScreenHeight));
        renderDevice.SetColor(Color(255, 255, 255));
        Render::TextureUploader::SetTexturing(true);
    }
    // Pixels of the colour in the box (screen, from the lower left).
    static int CountColour(int x0, int y0, int x1, int y1, const Color& colour)
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(kScreenHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kScreenWidth, x1); ++x) {
                const rtest::Rgba c = rtest::PixelRgba(x, y);
                n += c.r == colour.red && c.g == colour.green && c.b == colour.blue;
            }
        return n;
    }
    int Bucket() const
    {
        return CountColour(int(hand->x) - 60, int(hand->y) - 10, int(hand->x) + 60, int(hand->y) + 110, kBucket);
    }
    // The bucket alone where the walk draws it in direction d.
    int BucketAlone(int d, int frame)
    {
        const UsableObject& entry = hand->usableObjects["Vedro"];
        const FPoint p = entry.walkOffsets[std::size_t(d)][std::size_t(frame)];
        Clear();
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(hand->x + p.x, hand->y + p.y, 0.0f));
        entry.inHandTextures[std::size_t(d)]->Draw(IPoint(-110, -95));
        renderDevice.PopMatrix();
        return Bucket();
    }
    int BucketWithFigure(int d)
    {
        Clear();
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(hand->x, hand->y, 0.0f));
        hand->DrawWalkFrame(d);
        renderDevice.PopMatrix();
        return Bucket();
    }

    std::unique_ptr<LittlePeople> hand;
    char* previous = nullptr;
};

TEST_F(RanchHandDrawn, BucketIsUnderHimInFiveToSevenAndOverHimInZeroToFour)
{
    const std::string before = rtest::LogText();
    hand->heldObject = "Vedro";
    for (int d = 0; d < 8; ++d) {
        Render::StreamingAnimation* walk = hand->FindAnimation("WalkWithObject" + std::to_string(d));
        ASSERT_NE(walk, nullptr) << d;
        ASSERT_EQ(walk->GetFrameCount(), 8);
        // Bucket pixels his figure covers, over the whole walk.
        int hidden = 0;
        for (int frame = 0; frame < walk->GetFrameCount(); ++frame) {
            walk->SetFrame(frame);
            const int alone = BucketAlone(d, frame);
            ASSERT_GT(alone, 100) << d << " " << frame;
            const int drawn = BucketWithFigure(d);
            ASSERT_LE(drawn, alone);
            hidden += alone - drawn;
            EXPECT_EQ(hand->lastOffsetAnim, "WalkWithObject" + std::to_string(d));
        }
        if (d > 4)
            EXPECT_GT(hidden, 20) << "direction " << d;
        else
            EXPECT_EQ(hidden, 0) << "direction " << d;
    }
    EXPECT_EQ(rtest::LogText().find("Assertion failed", before.size()), std::string::npos);
}

TEST_F(RanchHandDrawn, HeIsDrawnHighUpTheRanchWhereOtherPersonsAreNot)
{
    hand->currentAnim = "Neytral0";
    hand->moveKind = 0;
    for (float y : {300.0f, 720.0f}) {
        hand->y = y;
        Clear();
        hand->Draw();
        int figure = 0;
        for (int py = int(y) - 20; py < int(y) + 110 && py < kScreenHeight; ++py)
            for (int px = int(hand->x) - 40; px < int(hand->x) + 40; ++px) {
                const rtest::Rgba c = rtest::PixelRgba(px, py);
                figure += c.r != 0 || c.g != 0 || c.b != 0;
            }
        EXPECT_GT(figure, 300) << y;
    }
}

} // namespace vurirtest
