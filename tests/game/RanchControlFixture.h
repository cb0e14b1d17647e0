#pragma once
// A ranch built from the test catalogue (tests/data/ranch) with objects that
// record the mouse and their messages, a hub that records what it hears, and
// a scene that records its clicks on the ranch itself.

#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "QuestTestSupport.h"
#include "RanchTestObjects.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ranchcontrol {

using ranchtest::Journal;

// Records "Down Name", "Up Name" and "Move Name" besides the test object's
// journal lines; `over` answers IsMouseOver and `takes` MouseDown.
class MouseObject : public ranchtest::TestObject
{
public:
    using TestObject::TestObject;
    bool MouseDown(const IPoint&) override
    {
        Journal().push_back("Down " + name);
        return takes;
    }
    void MouseUp(const IPoint&) override { Journal().push_back("Up " + name); }
    void MouseMove(const IPoint&) override { Journal().push_back("Move " + name); }
    bool IsMouseOver() const override { return over; }
    IRect GetRect() const override { return rect; }

    bool over = false;
    bool takes = false;
    IRect rect;
};

inline GardenObject* CreateMouseObject(const GardenXmlNode* element, const std::string& name)
{
    return new MouseObject(element, name);
}

class HubProbe : public GUI::Widget
{
public:
    HubProbe() : GUI::Widget("Shop") {}
    void AcceptMessage(const Message& message) override { Journal().push_back("Hub " + message.getPublisher()); }
};

class TestGarden : public Garden
{
public:
    TestGarden() : Garden("Garden") {}
    void ClickScene(const IPoint& point) override
    {
        Journal().push_back("ClickScene");
        Garden::ClickScene(point);
    }
    GUI::Widget* FindHub() override { return hub; }
    GUI::Widget* hub = nullptr;
};

// The objects every test finds: the four persons, three plain objects, the
// hammock, a house and a bed of the messages, and the beds' level 1.
const char kObjects[] = R"(  <Objects>
    <Object name="LittlePeople" type="littlePeople" x="10" y="10" yBound="0"/>
    <Object name="Tom" type="Tom" x="10" y="10" yBound="0"/>
    <Object name="Dog" type="Dog" x="10" y="10" yBound="0"/>
    <Object name="Linda" type="Linda" x="10" y="10" yBound="0"/>
    <Object name="B" type="staticTexture" x="1" y="1" yBound="0"/>
    <Object name="A" type="staticTexture" x="1" y="1" yBound="0"/>
    <Object name="C" type="staticTexture" x="1" y="1" yBound="0"/>
    <Object name="Gamak" type="staticTexture" x="1" y="1" yBound="0"/>
    <Object name="HouseP06Eur" type="staticTexture" x="1" y="1" yBound="0"/>
    <Object name="Bed0Eur" type="staticTexture" x="1" y="1" yBound="0"/>
    <Object name="BedsP1Mex" type="staticTexture" x="1" y="1" yBound="0"/>
    <Object name="BedsP1Extra" type="staticTexture" x="1" y="1" yBound="0"/>
  </Objects>
)";

class RanchControl : public ::testing::Test
{
protected:
    RanchControl()
    {
        namespace fs = std::filesystem;
        fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
        // The test catalogue with this fixture's objects.
        std::ifstream in(fs::path(HM_TEST_DATA) / "ranch" / "Purchases.xml");
        std::stringstream text;
        text << in.rdbuf();
        const std::string catalogue = text.str();
        const std::size_t from = catalogue.find("<Purchases>");
        filestest::WriteFile(folder.path / "Purchases.xml",
                             "<Ranch>\n" + std::string(kObjects) + catalogue.substr(from));
        for (const char* type : {"staticTexture", "littlePeople", "Tom", "Dog", "Linda"})
            saved.emplace_back(type, Garden::SetObjectCreator(type, &CreateMouseObject));
        Journal().clear();
        savedProgress = gameInfo.GetGardenProgress();
        gameInfo.SetGardenProgress("");
        gameInfo.ClearPurchases();
    }
    ~RanchControl() override
    {
        garden.reset();
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            Garden::SetObjectCreator(it->first, it->second);
        gameInfo.SetGardenProgress(savedProgress);
        gameInfo.ClearPurchases();
        for (const char* name : {"DevMode", "ScreensaverFromGame"})
            gameInfo.globals.erase(name);
        Journal().clear();
    }

    TestGarden& Build()
    {
        garden = std::make_unique<TestGarden>();
        garden->hub = &hub;
        for (auto& entry : garden->objects)
            entry.second->SetActive(true);
        Journal().clear();
        return *garden;
    }
    // The quest "Q" with one recording item "QItem" (see QuestTestSupport.h).
    void LoadQuestItem()
    {
        questtest::WriteQuestFile(questtest::OneItemQuest("Q"));
        garden->questController.LoadQuest("Q");
        Journal().clear();
    }
    MouseObject& Object(const std::string& name) { return *static_cast<MouseObject*>(garden->objects.at(name)); }

    // The journal lines that begin with the prefix.
    static std::vector<std::string> Lines(const std::string& prefix)
    {
        std::vector<std::string> lines;
        for (const std::string& line : Journal())
            if (line.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(line);
        return lines;
    }

    int LogCount(const std::string& piece) const
    {
        const std::string text = log.Text();
        int n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
            ++n;
        return n;
    }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    HubProbe hub;
    questtest::RecordingItemType questItems;
    std::unique_ptr<TestGarden> garden;
    std::string savedProgress;
    std::vector<std::pair<std::string, GardenObjectCreator>> saved;
};

} // namespace ranchcontrol
