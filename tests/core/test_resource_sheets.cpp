// Sprite sheets: frame tables, names, lookups and refused frames.
#include <gtest/gtest.h>

#include <rapidxml.hpp>

#include "app/ResourceManager.h"
#include "render/SheetTextures.h"
#include "render/PartialTexture.h"
#include "render/Texture.h"
#include "resource_test_support.h"

using Core::ResourceManagerImpl;
using restest::DataFolder;
using restest::Hooks;

// Builds sprite sheets from an image and an XML description, then checks which frames enter the
// table and how they are handed out. CreateSheet gives a sheet that the caller owns, while
// GetSheet keeps one in the manager and ties its image to a group. The recording hooks take the
// place of real uploads, so the image size that frames are checked against has to be known without
// a device texture.
TEST(ResSheet, FramesWithoutPathAreNumberedAndOrderedByName)
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    std::unique_ptr<SheetTextures> sheet(CreateSheet(rm, "sheet.png", "numbered.xml", "", false));
    ASSERT_EQ(sheet->frameTable.size(), 11u);
    EXPECT_TRUE(sheet->loaded);
    EXPECT_TRUE(sheet->HasFrame("0"));
    EXPECT_TRUE(sheet->HasFrame("10"));
    // The frame list has its 11 places before the first GetFrame call.
    EXPECT_EQ(sheet->frames.size(), 11u);

    // The table is ordered by name: "0", "1", "10", "2", ...
    Render::PartialTexture* third = sheet->GetFrame(2);
    ASSERT_NE(third, nullptr);
    // Index 2 means the name "10", not "2": its x of 40 is 10 * 4, frame number times frame width.
    EXPECT_EQ(third->x, 40);
    EXPECT_EQ(third->frameWidth, 4);
    EXPECT_EQ(sheet->GetFrame(2), third);
    // With 11 frames the valid indices are 0 to 10, so 11 is the first one past the end and gives
    // null.
    EXPECT_EQ(sheet->GetFrame(11), nullptr);

    // CreateFrameTexture makes a new object each time; the caller owns it.
    std::unique_ptr<Render::PartialTexture> a(sheet->CreateFrameTexture("10"));
    std::unique_ptr<Render::PartialTexture> b(sheet->CreateFrameTexture("10"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(sheet->CreateFrameTexture("11"), nullptr);
}

TEST(ResSheet, FramesOutsideTheImageAreRefused)
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    std::unique_ptr<SheetTextures> sheet(CreateSheet(rm, "sheet.png", "sheet.xml", "", false));
    EXPECT_EQ(sheet->texture->imageWidth, 64);

    // Names compare without regard to ASCII case; separators must match.
    EXPECT_TRUE(sheet->HasFrame("UI\\ICON_A"));
    EXPECT_TRUE(sheet->HasFrame("ui/icon_b"));
    EXPECT_FALSE(sheet->HasFrame("ui\\icon_b"));
    EXPECT_TRUE(sheet->HasFrame("ui\\edge")) << "a frame that touches the image's edges is inside";
    EXPECT_FALSE(sheet->HasFrame("ui\\far"));
    EXPECT_FALSE(sheet->HasFrame("ui\\low"));
    // Two icons and the edge frame remain; a refused frame is logged and left out without costing
    // the sheet its other frames.
    EXPECT_EQ(sheet->frameTable.size(), 3u);

    const std::string log = folder.Log();
    EXPECT_NE(log.find("frame \"ui\\far\""), std::string::npos);
    EXPECT_NE(log.find("frame \"ui\\low\""), std::string::npos);
}

TEST(ResSheet, UnreadableDescriptions)
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    for (const char* file : {"no_such_frames.xml", "not_frames.xml"}) {
        // A description that yields no frames still gives a sheet object, only an empty one.
        std::unique_ptr<SheetTextures> sheet(CreateSheet(rm, "sheet.png", file, "", false));
        EXPECT_TRUE(sheet->frameTable.empty()) << file;
        EXPECT_TRUE(sheet->frames.empty()) << file;
    }
    // Malformed XML raises the parser's error for the script call to report.
    SheetTextures sheet;
    EXPECT_THROW(ReadSheetDescription(sheet, "broken.xml"), rapidxml::parse_error);
}

TEST(ResSheet, SheetOfAGroupIsRegisteredAndCached)
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    SheetTextures* sheet = rm.GetSheet("sheet.xml", "sheet.png", "Farm", false);
    ASSERT_NE(sheet, nullptr);
    // The description's name alone finds the cached sheet; the different image, group and flag of
    // this second call are ignored.
    EXPECT_EQ(rm.GetSheet("sheet.xml", "other.png", "Other", true), sheet);

    // The image waits for its group; its size is known already.
    const Core::ResourceEntry<Render::Texture>* entry = rm.textures.Find("sheet.png");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->resource, sheet->texture);
    EXPECT_EQ(entry->group, "Farm");
    EXPECT_FALSE(entry->uploaded);
    EXPECT_EQ(sheet->texture->imageWidth, 64);
    EXPECT_EQ(sheet->frameTable.size(), 3u);

    rm.UploadGroup("Farm");
    // The calls begin with the group's upload, which shows that neither GetSheet call uploaded
    // anything by itself.
    EXPECT_EQ(hooks.factory.Calls(), (std::vector<std::string>{"begin Farm", "upload sheet.png", "end"}));
}
