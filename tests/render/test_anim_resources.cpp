// Animations in resource descriptions and in the resource manager: the two
// sections, copies by id, and the group upload and release of streaming
// animations.
#include "test_anim_util.h"

#include "app/ResourceFactory.h"
#include "app/ResourceManager.h"
#include "render/Animation.h"
#include "render/StreamingAnimation.h"

using namespace animtest;

namespace {

const Rgba8 kRed{255, 0, 0, 255};

// The provider is held through a base type, so the cast gives null for an animation with another
// kind of provider, just as a null animation does. The test asserts a non-null result once before
// it asks for IsLoaded.
Render::AnimDataProvider* ZipProvider(const std::shared_ptr<Render::StreamingAnimation>& a)
{
    return a ? dynamic_cast<Render::AnimDataProvider*>(a->GetProvider()) : nullptr;
}

// Counts the factory's animation calls and does the base work.
class CountingFactory : public ResourceFactory
{
public:
    // Counts first, then hands on to the base class. Without the base call the data would never be
    // loaded, and the IsLoaded and drawing checks would fail although the count was right.
    void UploadStreamingAnimation(Render::StreamingAnimation* a) override
    {
        ++uploads;
        ResourceFactory::UploadStreamingAnimation(a);
    }
    void ReleaseStreamingAnimation(Render::StreamingAnimation* a) override
    {
        ++releases;
        ResourceFactory::ReleaseStreamingAnimation(a);
    }
    int uploads = 0, releases = 0;
};

} // namespace

TEST_F(AnimTest, AnimResourcesSectionsRegisterAndCopy)
{
    // Two cells of 8 x 8, red then blue, to match the count of 2 in the description below.
    imgtest::WriteBytes(Path("grid.png"), PngOf(16, 8, [](int x, int) { return x < 8 ? kRed : Rgba8{0, 0, 255, 255}; }));
    WriteAnim(Path("common"), 8, 8, 1.0f, {{8, 8, 0, 0, kRed}});
    WriteAnim(Path("shop"), 8, 8, 1.0f, {{8, 8, 0, 0, kRed}});
    // The second grid element has no id and the third repeats the first one's id but has no frames
    // element, so the frame count checked later tells which registration stayed. Of the streaming
    // animations, only the shop one names a group.
    WriteText(Path("res.xml"),
              "<Resources>\n"
              " <Animations group=\"AnimTestMenu\">\n"
              "  <animation id=\"animtest_grid\" texture=\"" + Path("grid.png") + "\">\n"
              "   <frames width=\"8\" height=\"8\" count=\"2\"/><playback fps=\"10\" loop=\"true\"/>\n"
              "  </animation>\n"
              "  <animation texture=\"" + Path("grid.png") + "\"/>\n"
              "  <animation id=\"animtest_grid\" texture=\"" + Path("grid.png") + "\"/>\n"
              " </Animations>\n"
              " <StreamingAnimations>\n"
              "  <animation id=\"animtest_common\" path=\"" + Path("common") + "\"/>\n"
              "  <animation id=\"animtest_shop\" group=\"AnimTestShop\" path=\"" + Path("shop") + "\"/>\n"
              " </StreamingAnimations>\n"
              "</Resources>\n");
    CountingFactory factory;
    // Has to be set before the file is loaded, since the common animation is uploaded during
    // loading and that call must reach the counter.
    SetResourceFactory(&factory);
    Core::ResourceManagerImpl& manager = Core::resourceManager;
    manager.LoadResourceFile(Path("res.xml"));

    // Frame animations: registered under their group with path "None"; the
    // first registration of an id stays; every lookup is a copy of its own.
    Core::ResourceEntry<Render::Animation>* grid = manager.animations.Find("animtest_grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->group, "AnimTestMenu");
    EXPECT_EQ(grid->path, "None");
    EXPECT_EQ(grid->resource->GetFrameCount(), 2);
    std::shared_ptr<Render::Animation> one = manager.GetAnimation("animtest_grid");
    std::shared_ptr<Render::Animation> two = manager.GetAnimation("animtest_grid");
    ASSERT_TRUE(one && two);
    EXPECT_NE(one.get(), two.get());
    // The first update only starts the clock. The second is one frame time at 10 fps, so this copy
    // moves from frame 0 to 1 while the other stays on 0.
    one->Update(0.0f);
    one->Update(0.1f);
    EXPECT_EQ(one->GetCurrentFrame(), 1);
    EXPECT_EQ(two->GetCurrentFrame(), 0);

    // Streaming animations: the "Common" one is uploaded at once, the other
    // with its group.
    Core::ResourceEntry<Render::StreamingAnimation>* common = manager.streamingAnimations.Find("animtest_common");
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->path, Path("common"));
    EXPECT_TRUE(common->uploaded);
    // One upload after loading: the common animation's. The shop one is still waiting for its
    // group.
    EXPECT_EQ(factory.uploads, 1);
    auto shop = manager.GetStreamingAnimation("animtest_shop");
    ASSERT_NE(ZipProvider(shop), nullptr);
    EXPECT_FALSE(ZipProvider(shop)->IsLoaded());
    // Acts on the group, yet the change shows in the provider of the animation fetched earlier, so
    // the two must share it.
    manager.UploadGroup("AnimTestShop");
    EXPECT_TRUE(ZipProvider(shop)->IsLoaded());
    EXPECT_EQ(factory.uploads, 2);
    // Drawn before the release, because a later draw would load the released data again.
    shop->DrawAt(IPoint(50, 50));
    EXPECT_TRUE(Near(At(54, 54), 255, 0, 0, 4));
    manager.ReleaseGroup("AnimTestShop");
    EXPECT_FALSE(ZipProvider(shop)->IsLoaded());
    EXPECT_EQ(factory.releases, 1);

    // A missing id is reported and gives none.
    EXPECT_EQ(manager.GetAnimation("animtest_absent"), nullptr);
    EXPECT_EQ(manager.GetStreamingAnimation("animtest_absent2"), nullptr);
    // The second id differs from the first so that this text can only come from the streaming
    // lookup.
    EXPECT_NE(Log().find("Resource not found. id=animtest_absent2"), std::string::npos);
    // The factory is a local of this test and must not stay registered after it ends.
    SetResourceFactory(nullptr);
}

TEST_F(AnimTest, AnimResourcesFactorySlots)
{
    WriteAnim(Path("f"), 8, 8, 1.0f, {{8, 8, 0, 0, kRed}});
    ResourceFactory& factory = *GetResourceFactory();
    Element streaming("<animation path=\"" + Path("f") + "\"/>");
    std::unique_ptr<Render::StreamingAnimation> s(factory.CreateStreamingAnimation(streaming.get()));
    ASSERT_EQ(s->GetFrameCount(), 1);
    std::unique_ptr<Render::StreamingAnimation> copy(factory.CloneStreamingAnimation(s.get()));
    EXPECT_EQ(copy->GetProvider(), s->GetProvider());
    factory.UploadStreamingAnimation(s.get());
    EXPECT_TRUE(dynamic_cast<Render::AnimDataProvider*>(s->GetProvider())->IsLoaded());
    // The loaded state belongs to the shared provider, not to either animation: one release
    // through the copy unloads what was uploaded through the original.
    factory.ReleaseStreamingAnimation(copy.get());
    EXPECT_FALSE(dynamic_cast<Render::AnimDataProvider*>(s->GetProvider())->IsLoaded());

    // No texture, path or frames: the factory must still return an animation, and its id must pass
    // to the copy.
    Element frames("<animation id=\"x\"/>");
    std::unique_ptr<Render::Animation> a(factory.CreateAnimation(frames.get()));
    ASSERT_NE(a, nullptr);
    std::unique_ptr<Render::Animation> b(factory.CloneAnimation(a.get()));
    EXPECT_EQ(b->GetId(), "x");
}
