#pragma once
// A hidden-object test on the shipped scenes, drawn offscreen: content/ as
// the working folder, a resource manager of the test's own that has read
// `resourceFiles`, `sounds` (of the test's own kind) as the game sounds, the
// level effects, and a layer "ISpyField" whose widget wants every item;
// all undone after each test.

#include "ContentFolder.h"

#include "base/GameSounds.h"
#include "ispy/ISpyField.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"

#include "app/ResourceManager.h"
#include "core/IResourceManager.h"
#include "gui/EffectLibrary.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// Wants every item; the list's line is at the top right. Notes the items
// it is told were found.
class WantEveryItem : public GUI::Widget
{
public:
    WantEveryItem() : GUI::Widget("ISpyField") {}
    Message QueryState(const Message& query) override
    {
        if (query.is("Is Need"))
            return Message("ItemFound");
        Message answer("Customer Pos");
        answer.getVariables().setPoint("pos", IPoint(900, 700));
        return answer;
    }
    void AcceptMessage(const Message& message) override
    {
        if (message.is("Find Item"))
            found.push_back(message.getData());
    }
    std::vector<std::string> found;
};

template <class Sounds>
class ISpyContentTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_TRUE(contentFolder.Enter());
        Core::SetResourceManager(&manager);
        SetGameSounds(&sounds);
        for (const std::string& file : resourceFiles)
            manager.LoadResourceFile(file);
        ASSERT_TRUE(LoadEffectLibrary("effects/ISpyLevelEffects.xml", "Common"));
        screen = new WantEveryItem();
        auto* layer = new Layer("ISpyField");
        layer->AddWidget(screen);
        Core::guiManager().AddLayer(layer);
    }
    void TearDown() override
    {
        field.ClearResource();
        // The library's effects hold this manager's pictures.
        ClearEffectLibrary();
        Core::guiManager().DeleteAllLayers();
        SetGameSounds(nullptr);
        Core::SetResourceManager(&Core::ProgramResourceManager());
        EXPECT_TRUE(contentFolder.Leave());
        RenderTest::TearDown();
    }
    // The scene's item of that id; null when there is none.
    ISpyItem* Item(const std::string& id)
    {
        for (auto& item : field.items)
            if (item->objectId == id)
                return item.get();
        return nullptr;
    }

    std::vector<std::string> resourceFiles = {"ispy/resources.xml"};
    filestest::LogCapture log;
    ContentFolder contentFolder;
    Core::ResourceManagerImpl manager;
    Sounds sounds;
    WantEveryItem* screen = nullptr;
    ISpyField field;
};

} // namespace testsupport
