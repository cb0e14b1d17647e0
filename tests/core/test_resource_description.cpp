// Resource description files: sections, several roots, defaults of the
// entries, sheet frames as partial textures, the four texture lookups.
#include <gtest/gtest.h>

#include "app/ResourceManager.h"
#include "render/SheetTextures.h"
#include "render/Font.h"
#include "render/PartialTexture.h"
#include "render/Texture.h"
#include "resource_test_support.h"

using Core::ResourceManagerImpl;
using restest::DataFolder;
using restest::Hooks;

namespace {

Render::PartialTexture* AsFrame(Render::Texture* texture)
{
    return dynamic_cast<Render::PartialTexture*>(texture);
}

struct Loaded
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    Loaded() { rm.LoadResourceFile("resources_main.xml"); }
    const Core::ResourceEntry<Render::Texture>& Entry(const std::string& id) { return rm.textures.entries.at(id); }
};

} // namespace

TEST(ResDescFile, BothRootsRegisterTheirSections)
{
    Loaded l;
    ResourceManagerImpl& rm = l.rm;

    // First root: sheets and textures; second root: textures with hit masks.
    std::vector<std::string> ids;
    for (auto& item : rm.textures.entries)
        ids.push_back(item.first);
    EXPECT_EQ(ids, (std::vector<std::string>{"button", "eager", "iconA", "iconA2", "iconAShop", "iconB"}));
    ASSERT_EQ(rm.sheetsByGroup["Menu"].size(), 1u) << "the sheet without a path is skipped";
    ASSERT_EQ(rm.sheetsByGroup["Particles"].size(), 1u);

    // Every entry is one loading step, skipped ones too; other children and
    // unknown sections are none.
    EXPECT_EQ(l.hooks.steps, 15);

    const std::string log = l.folder.Log();
    EXPECT_NE(log.find("Unknown resource: Mystery"), std::string::npos);
    EXPECT_EQ(log.find("Section Fonts"), std::string::npos) << "fonts are read, not skipped";
    EXPECT_NE(log.find("Caption"), std::string::npos) << "the font without a description file is reported";
    // Every child of "Shaders" is a program; these two name no files.
    EXPECT_EQ(rm.shaders.entries.size(), 2u);
}

TEST(ResDescFile, EntryDefaultsAndUploads)
{
    Loaded l;
    // Section attributes give the defaults, the entry's own override them.
    EXPECT_EQ(l.Entry("button").group, "Menu");
    EXPECT_EQ(l.Entry("eager").group, "Shop");
    EXPECT_EQ(l.Entry("iconAShop").group, "Shop");
    EXPECT_EQ(l.Entry("iconB").group, "Menu");
    EXPECT_EQ(l.Entry("button").resource->name, "button");
    EXPECT_EQ(l.Entry("button").resource->group, "Menu");

    // Only the entry asking for it is uploaded at once, through the factory.
    EXPECT_EQ(l.hooks.factory.Calls(), (std::vector<std::string>{"upload eager"}));
    EXPECT_TRUE(l.Entry("eager").uploaded);
    EXPECT_FALSE(l.Entry("button").uploaded);
    EXPECT_EQ(l.rm.textures.Count("Menu"), 0);
    EXPECT_EQ(l.rm.textures.groupCounts.count("Shop"), 1u);

    // The second "button" entry does not replace the first.
    EXPECT_EQ(l.Entry("button").path, "button.png");
    EXPECT_EQ(l.Entry("button").resource->path, "button.png");
}

TEST(ResDescFile, SheetFramesBecomePartialTexturesOfTheirGroup)
{
    Loaded l;
    SheetTextures* menuSheet = l.rm.sheetsByGroup["Menu"].front();

    Render::PartialTexture* iconA = AsFrame(l.Entry("iconA").resource);
    ASSERT_NE(iconA, nullptr);
    EXPECT_EQ(iconA->path, "ui\\icon_a.png");
    EXPECT_EQ(iconA->source, menuSheet->texture);
    EXPECT_EQ(iconA->imageWidth, 32);

    // The same file in a group without that sheet is a texture of its own.
    EXPECT_EQ(AsFrame(l.Entry("iconAShop").resource), nullptr);
    EXPECT_EQ(AsFrame(l.Entry("button").resource), nullptr);

    // Hit masks of frames: "alphaLimit" counts only together with "biteMask".
    Render::PartialTexture* iconB = AsFrame(l.Entry("iconB").resource);
    ASSERT_NE(iconB, nullptr);
    EXPECT_TRUE(iconB->hitMaskEnabled);
    EXPECT_EQ(iconB->alphaLimit, 128);
    Render::PartialTexture* iconA2 = AsFrame(l.Entry("iconA2").resource);
    ASSERT_NE(iconA2, nullptr);
    EXPECT_FALSE(iconA2->hitMaskEnabled);
    EXPECT_EQ(iconA2->alphaLimit, 1);
}

TEST(ResDescFile, LoadingTwiceAddsOnlySheets)
{
    Loaded l;
    Render::Texture* button = l.Entry("button").resource;
    l.rm.LoadResourceFile("resources_main.xml");
    EXPECT_EQ(l.rm.textures.entries.size(), 6u);
    EXPECT_EQ(l.Entry("button").resource, button);
    EXPECT_EQ(l.rm.sheetsByGroup["Menu"].size(), 2u);
    EXPECT_EQ(l.hooks.factory.CountOf("upload eager"), 1);
}

TEST(ResDescFile, MissingFileRegistersNothing)
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    rm.LoadResourceFile("no_such_description.xml");
    EXPECT_TRUE(rm.textures.entries.empty());
    EXPECT_EQ(hooks.steps, 0);
    EXPECT_NE(folder.Log().find("no_such_description.xml"), std::string::npos);
}

TEST(ResDescFile, FontWithoutNameRegistersNothing)
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    rm.LoadResourceFile("resources_fonts.xml");
    EXPECT_EQ(FindFont(""), nullptr) << "neither entry may make a font of the empty name";
    EXPECT_EQ(hooks.steps, 2) << "skipped entries still count as loading steps";
}

TEST(ResDescLookup, TheFourWaysOfGetTexture)
{
    Loaded l;
    ResourceManagerImpl& rm = l.rm;

    // By "#" and id, and by the bare id.
    EXPECT_EQ(rm.GetTexture("#iconA"), l.Entry("iconA").resource);
    EXPECT_EQ(rm.GetTexture("button"), l.Entry("button").resource);

    // By file name: made once, then the cached object.
    Render::Texture* loose = rm.GetTexture("loose.png");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(AsFrame(loose), nullptr);
    EXPECT_EQ(loose->imageWidth, 4);
    loose->SetFilter(0);
    EXPECT_EQ(rm.GetTexture("loose.png", true), loose);
    EXPECT_EQ(loose->filter, 0) << "a cached texture is returned unchanged";

    // By file name among the frames of the "Particles" sheets: extension
    // dropped, separators turned, case ignored.
    Render::PartialTexture* smoke = AsFrame(rm.GetTexture("particles/SMOKE.PNG"));
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->source, rm.sheetsByGroup["Particles"].front()->texture);
    EXPECT_EQ(smoke->imageWidth, 16);
    EXPECT_EQ(rm.GetTexture("particles/SMOKE.PNG"), smoke);
    EXPECT_EQ(rm.textureCache.size(), 2u);

    // None of these went through the factory.
    EXPECT_EQ(l.hooks.factory.Calls(), (std::vector<std::string>{"upload eager"}));
}

TEST(ResDescFile, ReadingIntoAGroupInUseKeepsItsCount)
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    // Two shown layers use "Menu" before the description adds to it.
    rm.AutoUploadGroup("Menu");
    rm.AutoUploadGroup("Menu");
    rm.LoadResourceFile("resources_main.xml");
    EXPECT_EQ(rm.textures.Count("Menu"), 2);

    // Hiding one layer must not release what the other still shows.
    rm.UploadGroup("Menu");
    rm.AutoReleaseGroup("Menu");
    EXPECT_TRUE(rm.textures.Find("button")->uploaded);
    rm.AutoReleaseGroup("Menu");
    EXPECT_FALSE(rm.textures.Find("button")->uploaded);
}
