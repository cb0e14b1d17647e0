// The premium edition's quest guide on the shipped content: every quest of
// the ranch has its own pages in the guide, and each page's picture is one
// the premium resources declare.
#include <gtest/gtest.h>

#include <fstream>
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

} // namespace
