// A person with the content's settings and animations walking the content's
// walk grid, drawn offscreen on the real GL path: the figure follows its
// path facing the way each leg goes on the screen, both direction
// animations are drawn across a corner, a stand seen
// from the right is the mirror image of the one seen from the left, and a
// person at y 700 or below is not drawn. The walk is written to
// person_walk.png (the figure every 0.6 s along the path) and
// person_walk_corner.png (one frame at a corner) in the build folder.
// The person base draws the figure 76 left of and 55 below the person's
// point (a character draws its own way), so the figures stand beside the
// path line in the pictures.
#include "people/PersParent.h"
#include "TestPerson.h"
#include "ContentRenderTest.h"

#include "../render/ImageTestUtil.h"
#include "../render/RenderFixture.h"

#include "core/IResourceManager.h"
#include "render/Draw2D.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

const int kWidth = 1024;
const int kHeight = 768;
const Color kGrass(96, 160, 72);
// Below and above the content grid's pond (cells (24, 23) and (46, 23)): the
// walk between them goes round the water.
const IPoint kBelowPond(521, 98);
const IPoint kAbovePond(719, 230);

class PersonWalkDrawn : public testsupport::ContentRenderTest
{
protected:
    void SetUp() override
    {
        ContentRenderTest::SetUp();
        testsupport::ReadResourcesOnce({"persons/resources.xml"});
        PersParent::mapsLoaded = true;
        PersParent::LoadPathMap();
        PersParent::LoadPurchasesMaps();
        person.reset(new persontest::TestPerson());
        person->ReadCommonSettings("Linda_Settings.xml");
    }
    void TearDown() override
    {
        person.reset();
        PersParent::pathMap.clear();
        PersParent::storedOpen.clear();
        PersParent::purchasesMap.clear();
        PersParent::questLists.clear();
        ContentRenderTest::TearDown();
    }

    static void Clear(const Color& colour)
    {
        renderDevice.BeginScene();
        Render::TextureUploader::SetTexturing(false);
        renderDevice.SetColor(colour);
        DrawSizedRect(0.0f, 0.0f, float(kWidth), float(kHeight));
        renderDevice.SetColor(Color(255, 255, 255));
        Render::TextureUploader::SetTexturing(true);
    }
    // Pixels in the box (screen, from the lower left) that are not `ground`.
    static int Drawn(int x0, int y0, int x1, int y1, const Color& ground)
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) {
                const rtest::Rgba c = rtest::PixelRgba(x, y);
                n += c.r != ground.red || c.g != ground.green || c.b != ground.blue;
            }
        return n;
    }
    // The mean x of the pixels of that colour in the box, or -1.
    static int MeanX(int x0, int y0, int x1, int y1, const Color& colour)
    {
        long sum = 0, n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const rtest::Rgba c = rtest::PixelRgba(x, y);
                if (c.r == colour.red && c.g == colour.green && c.b == colour.blue) {
                    sum += x;
                    ++n;
                }
            }
        return n ? int(sum / n) : -1;
    }
    static void WritePng(const std::string& name)
    {
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(renderDevice.GetDevice().ReadBackBuffer(0, 0, kWidth, kHeight, rgba));
        imgtest::PngSpec png;
        png.width = kWidth;
        png.height = kHeight;
        for (int y = kHeight - 1; y >= 0; --y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = &rgba[4 * (std::size_t(y) * kWidth + std::size_t(x))];
                png.rows.insert(png.rows.end(), {p[0], p[1], p[2], 0xFF});
            }
        const std::string file = std::string(HM_BINARY_DIR) + "/" + name;
        imgtest::WriteBytes(file, imgtest::MakePng(png));
        EXPECT_GT(imgtest::ReadBytes(file).size(), 1000u);
    }
    // Where the base draws the lower left corner of the person's frame:
    // (-76, -55) and then the animation's offset.
    IPoint FrameCorner() const
    {
        const IPoint offset = person->GetAnimOffset(person->currentAnim, person->mirrored);
        return IPoint(int(person->x) - 76 + offset.x, int(person->y) - 55 + offset.y);
    }

    std::unique_ptr<persontest::TestPerson> person;
};

TEST_F(PersonWalkDrawn, WalksRoundThePondWithItsDirectionAnimations)
{
    ASSERT_FALSE(PersParent::pathMap.empty());
    ASSERT_EQ(person->walkAnimations.size(), 5u);
    ASSERT_NE(person->FindAnimation("Linda_Walk2"), nullptr);
    // From below the pond to above it, round the water.
    const IPoint from = kBelowPond, to = kAbovePond;
    person->SetPosition(from);
    person->WalkTo(to, 4, 1.0f);
    person->AddEndMessageToLastAction(Message("Arrived"));
    person->Step(1.0f / 30.0f);
    const std::vector<PathStep> path = person->path;
    ASSERT_GT(path.size(), 3u);

    Clear(kGrass);
    renderDevice.SetColor(Color(230, 220, 160));
    Render::TextureUploader::SetTexturing(false);
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        DrawLine(float(path[i].x), float(path[i].y + path[i].h), float(path[i + 1].x), float(path[i + 1].y + path[i + 1].h));
    Render::TextureUploader::SetTexturing(true);
    renderDevice.SetColor(Color(255, 255, 255));

    std::set<int> directions;
    int facingAway = 0;
    bool crossFaded = false;
    float nextShot = 0.0f;
    int frames = 0;
    while (person->received.empty() && frames < 30 * 60) {
        person->Step(1.0f / 30.0f);
        ++frames;
        if (!person->walking)
            continue;
        person->drawnWalkFrames.clear();
        const WalkBlend blend = person->ComputeWalkBlend();
        if (person->clock >= nextShot) {
            person->Draw();
            nextShot += 0.6f;
            ASSERT_FALSE(person->drawnWalkFrames.empty());
        }
        directions.insert(person->curDirection);
        // The figure faces the way its leg goes on the screen.
        if (person->path.size() >= 2) {
            const PathStep& a = person->path[0];
            const PathStep& b = person->path[1];
            const int code = PersParent::GetDirectionCode(float(b.x - a.x), float(b.y + b.h - a.y - a.h));
            if (code != person->curDirection && ++facingAway <= 3)
                ADD_FAILURE() << "leg from " << a.x << ", " << a.y << " to " << b.x << ", " << b.y
                              << " goes in direction " << code << ", the figure faces " << person->curDirection;
        }
        crossFaded = crossFaded || (blend.from != blend.to && blend.toWeight > 0.0f);
    }
    WritePng("person_walk.png");

    // Arrived, then the behaviour choice announced the next behaviour.
    EXPECT_EQ(person->received, (std::vector<std::string>{"Arrived", "SetBehaviour"}));
    EXPECT_FLOAT_EQ(person->x, float(to.x));
    EXPECT_FLOAT_EQ(person->y, float(to.y));
    EXPECT_EQ(person->direction, 4);
    EXPECT_GE(directions.size(), 3u);
    EXPECT_EQ(facingAway, 0);
    EXPECT_TRUE(crossFaded);
}

TEST_F(PersonWalkDrawn, BothDirectionsAreDrawnAtACorner)
{
    person->SetPosition(kBelowPond);
    person->WalkTo(kAbovePond, 4, 1.0f);
    person->Step(1.0f / 30.0f);
    // Walk on to the first frame whose blend draws two directions.
    WalkBlend blend;
    for (int i = 0; i < 30 * 30; ++i) {
        person->Step(1.0f / 30.0f);
        blend = person->ComputeWalkBlend();
        if (blend.from != blend.to && blend.toWeight > 0.2f && blend.fromWeight > 0.2f)
            break;
    }
    ASSERT_NE(blend.from, blend.to);
    Clear(kGrass);
    person->drawnWalkFrames.clear();
    person->Draw();
    EXPECT_EQ(person->drawnWalkFrames, (std::vector<int>{blend.from, blend.to}));
    const IPoint corner = FrameCorner();
    EXPECT_GT(Drawn(corner.x, corner.y, corner.x + 120, corner.y + 130, kGrass), 500);
    WritePng("person_walk_corner.png");
}

TEST_F(PersonWalkDrawn, StandFromTheRightIsTheMirrorImage)
{
    // Profile to the left (2) and to the right (6, drawn as 2 mirrored): the
    // glasses' rims lie on the side the person faces.
    const Color rim(36, 34, 40);
    int rimX[2] = {-1, -1};
    const int dirs[2] = {2, 6};
    for (int k = 0; k < 2; ++k) {
        person->SetPosition(IPoint(500, 300));
        person->direction = dirs[k];
        person->StartStandAnim(0.0f);
        Clear(Color(0, 0, 0));
        person->Draw();
        const IPoint corner = FrameCorner();
        EXPECT_EQ(person->mirrored, k == 1);
        rimX[k] = MeanX(corner.x, corner.y + 80, corner.x + 120, corner.y + 130, rim) - corner.x;
    }
    EXPECT_GT(rimX[0], 0);
    EXPECT_LT(rimX[0], 60);
    EXPECT_GT(rimX[1], 60);
}

TEST_F(PersonWalkDrawn, NothingIsDrawnFromYSevenHundredDown)
{
    person->StartStandAnim(0.0f);
    for (int y : {699, 700}) {
        person->x = 500.0f;
        person->y = float(y);
        Clear(Color(0, 0, 0));
        person->Draw();
        const IPoint corner = FrameCorner();
        const int drawn = Drawn(corner.x, corner.y, corner.x + 120, corner.y + 130, Color(0, 0, 0));
        if (y < 700)
            EXPECT_GT(drawn, 500) << y;
        else
            EXPECT_EQ(drawn, 0) << y;
    }
}

} // namespace
