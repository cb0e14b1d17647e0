// The shipped content's layouts where a player saw pieces cut or covered:
// the ranch's buildings of both editions inside the screen's frame and the
// hen house clear of the hedges, the options' cords above the switches, a
// trophy on the trophy room's panel clear of its title and text, and the
// statistics' chicken on its panel. Sizes come from the pictures the content
// names.
#include "render/Image.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(HM_SOURCE_DIR) / "content";

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    int Right() const { return x + w; }
    int Top() const { return y + h; }
};

bool Overlap(const Rect& a, const Rect& b)
{
    return std::min(a.Right(), b.Right()) > std::max(a.x, b.x) && std::min(a.Top(), b.Top()) > std::max(a.y, b.y);
}

std::string Describe(const std::string& name, const Rect& r)
{
    return name + " at (" + std::to_string(r.x) + "," + std::to_string(r.y) + ")-(" + std::to_string(r.Right()) +
           "," + std::to_string(r.Top()) + ")";
}

// Width and height of a PNG from its header; (0, 0) when it is none.
std::pair<int, int> PngSize(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return {0, 0};
    const auto word = [&](int at) {
        return int(uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
                   uint32_t(header[at + 3]));
    };
    return {word(16), word(20)};
}

// Every texture the content's resource lists name, by id: its picture's size.
const std::map<std::string, std::pair<int, int>>& TextureSizes()
{
    static std::map<std::string, std::pair<int, int>> sizes;
    if (!sizes.empty())
        return sizes;
    const std::regex texture("<texture id=\"([^\"]+)\" path=\"([^\"]+)\"");
    for (const auto& entry : fs::recursive_directory_iterator(kContent)) {
        if (entry.path().extension() != ".xml")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), texture), end; it != end; ++it)
            sizes.emplace((*it)[1], PngSize(kContent / (*it)[2].str()));
    }
    return sizes;
}

// The objects of a purchase list whose names match, with their pictures'
// rectangles (lower-left corner at the object's x, y).
std::map<std::string, Rect> Objects(const std::string& file, const std::regex& names)
{
    std::map<std::string, Rect> found;
    TiXmlDocument doc((kContent / file).string().c_str());
    EXPECT_TRUE(doc.LoadFile()) << file;
    const TiXmlElement* root = doc.RootElement();
    const TiXmlElement* objects = root ? root->FirstChildElement("Objects") : nullptr;
    EXPECT_NE(objects, nullptr) << file;
    for (const TiXmlElement* o = objects ? objects->FirstChildElement("Object") : nullptr; o;
         o = o->NextSiblingElement("Object")) {
        const char* name = o->Attribute("name");
        if (!name || !std::regex_match(name, names))
            continue;
        const char* texture = o->Attribute("texID");
        const auto size = TextureSizes().find(texture ? texture : name);
        if (size == TextureSizes().end())
            continue;   // drawn from pieces of their own: the pictures above are the parts that show
        Rect r;
        o->QueryIntAttribute("x", &r.x);
        o->QueryIntAttribute("y", &r.y);
        r.w = size->second.first;
        r.h = size->second.second;
        found[name] = r;
    }
    return found;
}

TEST(ContentLayouts, TheRanchsBuildingsStandInsideTheScreensFrameInBothEditions)
{
    // The frame's borders are 28 units wide on every side.
    const Rect inside{28, 28, 1024 - 56, 768 - 56};
    const std::regex buildings("(Windmill|Bower|Cowhouse|Coop|Store|Kennel|House|FruitGarden|Flowerbed|Bench|"
                               "Spring|Beds|MailBox|Dartboard)(Old|P\\d+\\w+)");
    for (const char* file : {"Purchases.xml", "Premium/Purchases.xml"}) {
        const auto objects = Objects(file, buildings);
        EXPECT_GT(objects.size(), 40u) << file;
        for (const auto& [name, r] : objects)
            EXPECT_TRUE(r.x >= inside.x && r.y >= inside.y && r.Right() <= inside.Right() &&
                        r.Top() <= inside.Top())
                << file << ": " << Describe(name, r);
    }
}

TEST(ContentLayouts, TheHenHouseStandsClearOfTheHedgesInBothEditions)
{
    for (const char* file : {"Purchases.xml", "Premium/Purchases.xml"}) {
        const auto hedges = Objects(file, std::regex("Grass(Left|Right)"));
        ASSERT_EQ(hedges.size(), 2u) << file;
        for (const auto& [name, r] : Objects(file, std::regex("Coop(Old|P\\d\\w+)")))
            for (const auto& [hedge, h] : hedges)
                EXPECT_FALSE(Overlap(r, h)) << file << ": " << Describe(name, r) << " behind " << Describe(hedge, h);
    }
}

// The pictures of the children ("Children"/"Child" with a texID) of the
// objects whose names match: the spring's water and stones.
std::map<std::string, Rect> Children(const std::string& file, const std::regex& names)
{
    std::map<std::string, Rect> found;
    TiXmlDocument doc((kContent / file).string().c_str());
    EXPECT_TRUE(doc.LoadFile()) << file;
    const TiXmlElement* root = doc.RootElement();
    const TiXmlElement* objects = root ? root->FirstChildElement("Objects") : nullptr;
    for (const TiXmlElement* o = objects ? objects->FirstChildElement("Object") : nullptr; o;
         o = o->NextSiblingElement("Object")) {
        const char* name = o->Attribute("name");
        const TiXmlElement* children = o->FirstChildElement("Children");
        if (!name || !children || !std::regex_match(name, names))
            continue;
        for (const TiXmlElement* c = children->FirstChildElement("Child"); c; c = c->NextSiblingElement("Child")) {
            const char* texture = c->Attribute("texID");
            const auto size = TextureSizes().find(texture ? texture : "");
            if (size == TextureSizes().end())
                continue;
            Rect r;
            c->QueryIntAttribute("x", &r.x);
            c->QueryIntAttribute("y", &r.y);
            r.w = size->second.first;
            r.h = size->second.second;
            found[std::string(name) + "/" + (c->Attribute("name") ? c->Attribute("name") : "")] = r;
        }
    }
    return found;
}

TEST(ContentLayouts, TheKennelStandsOffTheSpringAndTheHammockHangsUnderTheBigTreeInBothEditions)
{
    for (const char* file : {"Purchases.xml", "Premium/Purchases.xml"}) {
        const auto kennels = Objects(file, std::regex("Kennel(Old|P\\d\\w+)"));
        ASSERT_EQ(kennels.size(), 4u) << file;
        auto spring = Objects(file, std::regex("Spring(Old|P\\d\\w+)"));
        const auto parts = Children(file, std::regex("Spring(Old|P\\d\\w+)"));
        spring.insert(parts.begin(), parts.end());
        ASSERT_GT(parts.size(), 3u) << file;
        for (const auto& [name, r] : kennels)
            for (const auto& [part, p] : spring)
                EXPECT_FALSE(Overlap(r, p)) << file << ": " << Describe(name, r) << " on " << Describe(part, p);

        // The ranch hand lies down in the hammock at (880, 534), under the
        // big tree: its cloth (80, 114 from its place) hangs there.
        const auto hammock = Objects(file, std::regex("Gamak"));
        ASSERT_EQ(hammock.size(), 1u) << file;
        const Rect& h = hammock.begin()->second;
        const Rect cloth{h.x + 80, h.y + 114, h.w, h.h};
        EXPECT_TRUE(Overlap(cloth, Rect{880, 534, 1, 1})) << file << ": " << Describe("the hammock's cloth", cloth);
    }
}

TEST(ContentLayouts, TheOptionsCordsEndAboveTheSwitches)
{
    TiXmlDocument doc((kContent / "hub/options.xml").string().c_str());
    ASSERT_TRUE(doc.LoadFile());
    const TiXmlElement* controls = doc.RootElement()->FirstChildElement("Layer")->FirstChildElement("Controls");
    ASSERT_NE(controls, nullptr);
    const TiXmlElement* board = controls->FirstChildElement("CaptionDialogNew");
    ASSERT_NE(board, nullptr);
    int boardY = 0;
    board->FirstChildElement("position")->QueryIntAttribute("y", &boardY);
    // The front cords' lower ends: 3 units above the board's position and
    // the hole shift (the frame's layout for "CaptionDialogNew").
    for (const char* hole : {"LeftHoleShift", "RightHoleShift"}) {
        int shift = 0;
        board->FirstChildElement(hole)->QueryIntAttribute("y", &shift);
        const int cordEnd = boardY + 3 + shift;
        for (const TiXmlElement* box = controls->FirstChildElement("CheckBoxQuillet"); box;
             box = box->NextSiblingElement("CheckBoxQuillet")) {
            int y = 0;
            box->FirstChildElement("position")->QueryIntAttribute("y", &y);
            const std::string normal = box->FirstChildElement("texture")->Attribute("boxNormal");
            const int top = y + TextureSizes().at(normal).second;
            EXPECT_GE(cordEnd, top) << hole << ": the cord crosses " << box->Attribute("name");
        }
    }
}

TEST(ContentLayouts, ATrophyOnThePanelLeavesItsTitleAndTextFree)
{
    TiXmlDocument doc((kContent / "TrophyRoom_Settings.xml").string().c_str());
    ASSERT_TRUE(doc.LoadFile());
    const TiXmlElement* root = doc.RootElement();
    const TiXmlElement* panel = root->FirstChildElement("Interface")->FirstChildElement("TrophyPanel");
    ASSERT_NE(panel, nullptr);
    int panelY = 0, textY = 0;
    panel->FirstChildElement("position")->QueryIntAttribute("y", &panelY);
    panel->FirstChildElement("text")->QueryIntAttribute("y", &textY);
    int trophies = 0;
    for (const TiXmlElement* t = root->FirstChildElement("Trophyes")->FirstChildElement("Trophy"); t;
         t = t->NextSiblingElement("Trophy"), ++trophies) {
        const std::string name = t->Attribute("name");
        double appear = 1.0;
        t->QueryDoubleAttribute("appear_scale", &appear);
        const TiXmlElement* options = t->FirstChildElement("TrophyOptions");
        int shiftY = 0;
        options->QueryIntAttribute("ShiftY", &shiftY);
        const std::string big = options->FirstChildElement("Textures")->Attribute("BigTextureId");
        // The flight to the panel ends at the last key of "FlyFromPlace",
        // an offset from the screen's middle; the trophy is drawn there at
        // that key's scale times its appear scale.
        const TiXmlElement* key = options->FirstChildElement("FlySplines")->FirstChildElement("FlyFromPlace")
                                      ->FirstChildElement("key");
        const TiXmlElement* last = key;
        for (; key; key = key->NextSiblingElement("key"))
            last = key;
        double scale = 1.0, kx = 0.0, ky = 0.0;
        last->QueryDoubleAttribute("scale", &scale);
        last->QueryDoubleAttribute("x", &kx);
        last->QueryDoubleAttribute("y", &ky);
        const double half = TextureSizes().at(big).second * appear * scale / 2.0;
        const double centre = 384.0 + shiftY + ky;
        // The texts hang from their places: the title's line (20 units of
        // its font) and the two lines of the description under theirs.
        const TiXmlElement* texts = options->FirstChildElement("DescTexts");
        int titleY = 0, descY = 0;
        texts->FirstChildElement("text")->QueryIntAttribute("y", &titleY);
        texts->FirstChildElement("text")->NextSiblingElement("text")->QueryIntAttribute("y", &descY);
        const int titleBottom = panelY + textY + titleY - 20;
        const int descTop = panelY + textY + descY;
        EXPECT_LT(centre + half, titleBottom) << name << ": the trophy reaches into its title";
        EXPECT_GT(centre - half, descTop) << name << ": the trophy reaches into its text";
    }
    EXPECT_GT(trophies, 10);
}

} // namespace

// The statistics screen's chicken lands on its panel's top edge, at the
// point it stands on in every level (150, 460 from the panel's corner) and
// in a bonus level (130, 377): each layer's panel picture has its plate's
// top there, under the chicken's middle.
TEST(ContentLayouts, TheStatisticsChickenStandsOnItsPanelsTopInEveryKindOfLevel)
{
    TiXmlDocument doc((kContent / "match3/statistics_layers.xml").string().c_str());
    ASSERT_TRUE(doc.LoadFile());
    std::ifstream list(kContent / "match3/statistics/resources.xml", std::ios::binary);
    std::stringstream resources;
    resources << list.rdbuf();
    const struct { const char* layer; int baseX, baseY; } cases[] = {
        {"Match3Statistic", 150, 460}, {"BonusMatch3Statistic", 130, 377}};
    for (const auto& c : cases) {
        const TiXmlElement* layer = doc.RootElement()->FirstChildElement("Layer");
        while (layer && std::string(layer->Attribute("name")) != c.layer)
            layer = layer->NextSiblingElement("Layer");
        ASSERT_NE(layer, nullptr) << c.layer;
        const TiXmlElement* panel = layer->FirstChildElement("Controls")->FirstChildElement("Match3Statistic");
        ASSERT_NE(panel, nullptr) << c.layer;
        const std::string id = std::string(panel->FirstChildElement("texture")->Attribute("name")).substr(1);
        std::smatch path;
        const std::string text = resources.str();
        ASSERT_TRUE(std::regex_search(text, path, std::regex("<texture id=\"" + id + "\" path=\"([^\"]+)\""))) << id;
        std::ifstream in(kContent / path[1].str(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        PixelStore store;
        ImageBuffer image;
        image.decodeInto = &store;
        ASSERT_TRUE(!bytes.empty() && DecodePngMemory(id, bytes.data(), bytes.size(), nullptr, &image)) << id;
        ASSERT_GE(store.size(), std::size_t(image.width) * std::size_t(image.height) * 4);
        // B, G, R, A, the bottom row first: the plate's top under the
        // chicken's middle (65 right of the point it stands on).
        const int x = c.baseX + 65;
        ASSERT_LT(x, image.width);
        int top = 0;
        for (int y = 0; y < image.height; ++y)
            if (store.data()[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4 + 3] > 128)
                top = y + 1;
        EXPECT_NEAR(top, c.baseY, 12) << c.layer << ": the plate of " << id << " ends at " << top;
    }
}
