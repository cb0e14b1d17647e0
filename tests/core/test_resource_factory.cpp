// The base resource factory on the real GL path: group uploads decode and
// upload, releases free the GL textures and keep the objects.
#include <gtest/gtest.h>

#include <memory>

#include "../render/TextureTestUtil.h"
#include "app/ResourceFactory.h"
#include "app/ResourceManager.h"
#include "render/SheetTextures.h"
#include "render/Texture.h"
#include "resource_test_support.h"

using Core::ResourceManagerImpl;
using restest::DataFolder;

// Runs the built-in factory against a real device and reads the outcome from the texture objects
// themselves. Registering a texture in a group that is not uploaded leaves deviceTexture at 0; a
// group upload fills it, and a group release sets it back to 0 on the same object. Textures
// outside a group have no such later step and must be uploaded when they are made or first looked
// up.
TEST(ResFactory, BaseFactoryUploadsReleasesAndUploadsAgain)
{
    REQUIRE_DEVICE();
    DataFolder folder;
    SetResourceFactory(nullptr); // the built-in base factory
    ResourceManagerImpl rm;
    rm.LoadTexture("button", "Farm", "button.png", false);
    rm.LoadTexture("logo", "Farm", "logo.png", true);
    Render::Texture* button = rm.GetTexture("button");
    Render::Texture* logo = rm.GetTexture("logo");
    EXPECT_EQ(button->deviceTexture, 0u);

    rm.UploadGroup("Farm");
    EXPECT_NE(button->deviceTexture, 0u);
    EXPECT_NE(logo->deviceTexture, 0u);
    EXPECT_EQ(logo->imageWidth, 16);
    EXPECT_EQ(logo->hitMask.size(), 2u * 8u) << "the mask is made from the decoded image";

    rm.ReleaseGroup("Farm");
    EXPECT_EQ(button->deviceTexture, 0u);
    EXPECT_EQ(rm.GetTexture("button"), button) << "a release keeps the object";

    rm.UploadGroup("Farm");
    EXPECT_NE(button->deviceTexture, 0u);
    EXPECT_TRUE(button->uploaded);

    // A texture by file name is uploaded at once and then only handed out.
    Render::Texture* loose = rm.GetTexture("loose.png");
    // The GL name is kept because a second upload could yield another one; comparing it after the
    // next lookup shows that the lookup reused the texture.
    const unsigned name = loose->deviceTexture;
    EXPECT_NE(name, 0u);
    EXPECT_EQ(rm.GetTexture("loose.png"), loose);
    EXPECT_EQ(loose->deviceTexture, name);

    // Unlike ReleaseGroup, this empties the table, so the pointers fetched above are not used
    // afterwards.
    rm.ReleaseAll();
    EXPECT_TRUE(rm.textures.entries.empty());
}

TEST(ResFactory, SheetImageOutsideAGroupIsUploadedAtOnce)
{
    REQUIRE_DEVICE();
    DataFolder folder;
    SetResourceFactory(nullptr);
    ResourceManagerImpl rm;
    std::unique_ptr<SheetTextures> sheet(CreateSheet(rm, "sheet.png", "sheet.xml", "", false));
    // No UploadGroup call follows, so the texture must already be there when CreateSheet returns.
    EXPECT_NE(sheet->texture->deviceTexture, 0u);
    EXPECT_TRUE(rm.textures.entries.empty()) << "the sheet's own image is not registered";
}

TEST(ResFactory, CloneSharesNoDeviceTexture)
{
    REQUIRE_DEVICE();
    DataFolder folder;
    ResourceFactory factory;
    std::unique_ptr<Render::Texture> source(new Render::Texture("logo.png", true, 1));
    source->Upload(true);
    ASSERT_NE(source->deviceTexture, 0u);

    std::unique_ptr<Render::Texture> copy(factory.CloneTexture(source.get()));
    EXPECT_EQ(copy->name, "logo.png");
    EXPECT_EQ(copy->imageWidth, 16);
    EXPECT_EQ(copy->hitMask, source->hitMask);
    EXPECT_EQ(copy->deviceTexture, 0u);
    // The copy holds 0, so its release must leave the source's texture alone until the source
    // releases it below.
    copy->Release();
    EXPECT_NE(source->deviceTexture, 0u);
    source->Release();
}
