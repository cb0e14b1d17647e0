// The premium edition's quest guide on the shipped content: every quest of
// the ranch has its own pages in the guide, each page's picture is one the
// premium resources declare, and each picture is lettered: a title and
// lines of words, not a bar and rows of dashes.
#include "render/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The values of `attribute` in the elements that begin with `open`, in
// order.
std::vector<std::string> Values(const std::string& text, const std::string& open, const std::string& attribute)
{
    std::vector<std::string> values;
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const size_t end = text.find('>', at);
        const size_t name = text.find(attribute + "=\"", at);
        if (name == std::string::npos || name > end)
            continue;
        const size_t from = name + attribute.size() + 2;
        values.push_back(text.substr(from, text.find('"', from) - from));
    }
    return values;
}

TEST(QuestGuidePages, EveryQuestHasItsOwnPagesOfDeclaredPictures)
{
    const std::string content = std::string(HM_SOURCE_DIR) + "/content/";
    const std::vector<std::string> quests = Values(Read(content + "Quest_Settings.xml"), "<Quest ", "name");
    ASSERT_GE(quests.size(), 5u);
    const std::string guide = Read(content + "QuestGuide_Settings.xml");
    const std::vector<std::string> declared = Values(Read(content + "Premium/resources.xml"), "<texture ", "id");
    const std::set<std::string> known(declared.begin(), declared.end());

    std::set<std::string> used;
    for (const std::string& quest : quests) {
        const size_t at = guide.find("<Quest name=\"" + quest + "\"");
        ASSERT_NE(at, std::string::npos) << quest << " has no pages";
        const std::string pages = guide.substr(at, guide.find("</Quest>", at) - at);
        const std::vector<std::string> pictures = Values(pages, "<Item type=\"BonusTexture\"", "textureId");
        EXPECT_FALSE(pictures.empty()) << quest;
        for (const std::string& picture : pictures) {
            const std::string id = picture.substr(picture.rfind('#') + 1);
            EXPECT_EQ(known.count(id), 1u) << quest << ": " << picture;
            EXPECT_TRUE(used.insert(id).second) << quest << " shares the page " << id;
        }
    }
}

// The source path of each texture the premium resources declare, by id.
std::string PicturePath(const std::string& resources, const std::string& id)
{
    const size_t at = resources.find("<texture id=\"" + id + "\"");
    if (at == std::string::npos)
        return "";
    const std::vector<std::string> paths = Values(resources.substr(at, resources.find('>', at) - at + 1), "<texture ", "path");
    return paths.empty() ? "" : paths.front();
}

struct Lettering
{
    int titleInk = 0;        // ink pixels in the title band, the page's top 60 rows
    std::set<int> runWidths; // the widths of the ink's runs along the rows
};

// Reads a page's ink (the dark brown of its letters) row by row.
Lettering ReadLettering(const std::string& file)
{
    Lettering lettering;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PixelStore store;
    ImageBuffer image;
    image.decodeInto = &store;
    if (bytes.empty() || !DecodePngMemory(file, bytes.data(), bytes.size(), nullptr, &image))
        return lettering;
    const int w = image.width, h = image.height;
    if (store.size() < std::size_t(w) * std::size_t(h) * 4)
        return lettering;
    // B, G, R, A, the bottom row first.
    for (int y = 0; y < h; ++y) {
        int run = 0;
        for (int x = 0; x <= w; ++x) {
            const uint8_t* p = store.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x < w ? x : 0)) * 4;
            const bool ink = x < w && p[3] > 128 && p[0] < 100 && p[1] < 120 && p[2] < 140;
            if (ink) {
                ++run;
                if (y >= h - 60)
                    ++lettering.titleInk;
            } else if (run > 0) {
                lettering.runWidths.insert(run);
                run = 0;
            }
        }
    }
    return lettering;
}

TEST(QuestGuidePages, EveryPageIsLetteredWithATitleAndWords)
{
    const std::string content = std::string(HM_SOURCE_DIR) + "/content/";
    const std::string guide = Read(content + "QuestGuide_Settings.xml");
    const std::string resources = Read(content + "Premium/resources.xml");
    const std::vector<std::string> pictures = Values(guide, "<Item type=\"BonusTexture\"", "textureId");
    ASSERT_GE(pictures.size(), 20u);
    for (const std::string& picture : pictures) {
        const std::string path = PicturePath(resources, picture.substr(picture.rfind('#') + 1));
        ASSERT_FALSE(path.empty()) << picture;
        const Lettering lettering = ReadLettering(content + path);
        // Letters over a title's width; a bar of colour has no ink.
        EXPECT_GT(lettering.titleInk, 400) << path;
        // Words break the ink into runs of many widths; dashes into one or
        // two.
        EXPECT_GE(lettering.runWidths.size(), 8u) << path;
    }
}

} // namespace
