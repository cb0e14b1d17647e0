// The shipped attic scene (content/ispy/Ch2.xml), read through the resource
// manager: every moving kind is there with its pictures, the scene runs
// under a sweeping pointer and is drawn offscreen, and its drawer opens.
// The words the shipped scenes put on the list begin with a capital.
#include "platform/LocalTime.h"
#include "base/GameSounds.h"
#include "ispy/ISpyBox.h"
#include "ispy/ISpyClock.h"
#include "ispy/ISpyField.h"
#include "ISpyContentTest.h"
#include "ispy/ISpyMovingPurchase.h"
#include "ispy/ISpyPurchaseSetkaWithMoving.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"

#include "app/Input.h"
#include "app/ResourceManager.h"
#include "core/IResourceManager.h"
#include "gui/EffectLibrary.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <typeinfo>

namespace {

class Recorded : public GameSounds
{
public:
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        return 1;
    }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
    std::vector<std::string> played;
};

class ISpyAttic : public testsupport::ISpyContentTest<Recorded>
{
protected:
    ISpyAttic() { resourceFiles.push_back("ispy/ch2_resources.xml"); }
    void SetUp() override
    {
        ISpyContentTest::SetUp();
        Core::InputState::Clear();
    }
    void TearDown() override
    {
        Core::InputState::Clear();
        ISpyContentTest::TearDown();
    }
};

TEST_F(ISpyAttic, EveryKindIsThereRunsUnderThePointerAndIsDrawn)
{
    // The clock shows three o'clock: its hands point right and up, away from
    // the patch of dial looked at below, whatever the machine's time.
    Platform::SetTimeOfDaySource([] { return Platform::TimeOfDay{3, 0, 0}; });
    struct RestoreClock {
        ~RestoreClock() { Platform::SetTimeOfDaySource({}); }
    } restoreClock;
    ISpyLevelInfo level;
    level.resourceGroup = "ISpyCh2";
    level.path = "ispy\\Ch2.xml";
    field.LoadScene(level);
    const std::pair<const char*, const std::type_info*> kinds[] = {
        {"lamp", &typeid(ISpyMovingPurchase)},
        {"bell", &typeid(ISpyMovingPurchase2)},
        {"lantern", &typeid(ISpyMovingWithLight)},
        {"curtain", &typeid(ISpyPurchaseSetkaWithMoving)},
        {"ribbon", &typeid(ISpyLenta)},
        {"vine", &typeid(ISpyDeformationPurchase)},
        {"drawer", &typeid(ISpyBox)},
        {"chest", &typeid(ISpyBoxAnim)},
        {"door_green", &typeid(ISpyBoxAnimNew)},
        {"coin", &typeid(ISpyBoxChild)},
        {"ring", &typeid(ISpyBoxAnimNewChild)},
        {"clock", &typeid(ISpyClock)},
    };
    for (const auto& kind : kinds) {
        ISpyItem* item = Item(kind.first);
        ASSERT_NE(item, nullptr) << kind.first;
        EXPECT_EQ(typeid(*item), *kind.second) << kind.first;
        EXPECT_NE(item->texture, nullptr) << kind.first;
    }
    auto* clock = dynamic_cast<ISpyClock*>(Item("clock"));
    EXPECT_FALSE(clock->lineHands);
    EXPECT_NE(clock->cap, nullptr);
    EXPECT_NE(dynamic_cast<ISpyBox*>(Item("drawer"))->secondTexture, nullptr);
    EXPECT_NE(dynamic_cast<ISpyMovingWithLight*>(Item("lantern"))->tongueTexture, nullptr);
    for (const char* charm : {"charm_lamp", "charm_bell", "charm_lantern", "charm_curtain", "charm_ribbon"})
        EXPECT_NE(Item(charm)->parent, nullptr) << charm;

    // The pointer sweeps through the hanging things and the bell is brushed.
    float lamp = 0.0f, charm = 0.0f, curtain = 0.0f;
    for (int x = 150; x <= 900; x += 15) {
        Core::InputState::mousePos = IPoint(x, 560);
        field.MouseMove(IPoint(x, 590));
        field.Update(0.02f);
        lamp = std::max(lamp, std::fabs(dynamic_cast<ISpyMovingPurchase*>(Item("lamp"))->swingAngle));
        charm = std::max(charm, std::fabs(Item("charm_lamp")->parentOffset.z));
        curtain = std::max(curtain, std::fabs(dynamic_cast<ISpyPurchaseSetkaWithMoving*>(Item("curtain"))->whole.angle));
    }
    EXPECT_GT(lamp, 0.5f);
    EXPECT_GT(charm, 0.5f); // the charm turns with the lamp
    EXPECT_GT(curtain, 0.0f);

    field.MouseMove(IPoint(250, 224)); // the closed drawer
    EXPECT_TRUE(field.MouseDown(IPoint(250, 224)));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"BoxOut"});
    for (int i = 0; i < 5; ++i)
        field.Update(0.05f);
    renderDevice.BeginScene();
    field.Draw();
    EXPECT_NE(rtest::Pixel(5, 5), 0xFF000000u); // the attic behind everything
    const rtest::Rgba face = rtest::PixelRgba(850 - 25, 230 - 10);
    EXPECT_GT(face.r, 200); // the clock's pale dial
    EXPECT_EQ(log.Text().find("rror"), std::string::npos) << log.Text();
}

// What the list shows: the names of the things and the words of the groups
// (the counted ones, "Two cups"), in every shipped scene.
TEST(ISpyListWords, BeginWithACapital)
{
    for (const char* scene : {"Ch1.xml", "Ch2.xml", "Ch3.xml"}) {
        TiXmlDocument document((std::string(HM_SOURCE_DIR) + "/content/ispy/" + scene).c_str());
        ASSERT_TRUE(document.LoadFile()) << scene;
        std::vector<std::string> words;
        const TiXmlElement* root = document.RootElement();
        const TiXmlElement* groups = root->FirstChildElement("groups");
        for (const TiXmlElement* group = groups ? groups->FirstChildElement("group") : nullptr; group;
             group = group->NextSiblingElement("group"))
            for (const TiXmlElement* n = group->FirstChildElement("numeral"); n; n = n->NextSiblingElement("numeral"))
                words.push_back(n->Attribute("value") ? n->Attribute("value") : "");
        const TiXmlElement* objects = root->FirstChildElement("objects");
        for (const TiXmlElement* p = objects ? objects->FirstChildElement("picture") : nullptr; p;
             p = p->NextSiblingElement("picture"))
            if (const char* name = p->Attribute("name"))
                words.push_back(name);
        EXPECT_FALSE(words.empty()) << scene;
        for (const std::string& word : words)
            EXPECT_TRUE(!word.empty() && std::isupper(static_cast<unsigned char>(word[0]))) << scene << ": " << word;
    }
}

} // namespace
