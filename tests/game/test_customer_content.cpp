// The content folder's customer pieces as shipped: the first layer's button
// leads to the basket editor over "CustomerBuskets.xml", and the customer
// figure has every bone, group and animation the customers use. Resources,
// layers and scripts are the real ones, drawn offscreen.
#include "customers/BusketEditor.h"
#include "base/GameInfo.h"
#include "customers/SkeletalAnimation.h"
#include "ContentFolder.h"
#include "GuiScriptHooks.h"

#include "../render/RenderFixture.h"

#include "app/EngineScriptApi.h"
#include "core/IResourceManager.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "core/ScriptApi.h"
#include "gui/GUIManager.h"
#include "gui/GuiBindings.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/WidgetFactory.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Collects the errors the GUI reports so that a test can require there were none, while still
// passing them on to the base logging. Samples are swallowed, so a click plays no sound.
class ErrorServices : public GUI::Services
{
public:
    std::vector<std::string> errors;
    void PlaySample(const std::string&) override {}
    void LogError(const std::string& text) override
    {
        errors.push_back(text);
        GUI::Services::LogError(text);
    }
};

// Brings up what the start script needs, in order: render device, GUI services, widget types,
// script hooks, Lua API and last the content folder, whose relative paths the tests then use.
// TearDown must undo this even after a failed test.
class CustomerContent : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        GUI::SetServices(&services);
        GUI::RegisterEngineWidgetTypes();
        // The editor is not one of the engine's own widget types, so its factory has to be
        // registered before start.lua loads a layer that names it.
        GUI::RegisterWidgetType("BusketEditor", &CreateBusketEditor);
        scriptHooks.reset(new testsupport::GuiScriptHooks);
        Core::RegisterEngineScriptApi(Core::OpenLuaState());
        ASSERT_TRUE(contentFolder.Enter());
    }
    void TearDown() override
    {
        gameInfo.setGlobalBool("DevMode", false);
        // The screen, the layers and the queued messages go while the Lua state is still open, and
        // the script hooks are released only after it is closed.
        Core::screen().Clear();
        Core::guiManager().DeleteAllLayers();
        Core::messageManager.ClearAll();
        Core::CloseLuaState();
        scriptHooks.reset();
        // The services object is a member of this fixture, so the global pointer to it must be
        // dropped before the fixture dies.
        GUI::SetServices(nullptr);
        EXPECT_TRUE(contentFolder.Leave());
        RenderTest::TearDown();
    }
    void Click(const IPoint& p)
    {
        Core::screen().MouseMove(p);
        Core::screen().MouseDown(p);
        Core::screen().MouseUp(p);
        // Pressing a button only queues its message. Delivering here makes the change of layer
        // visible to the check that follows the click.
        Core::screen().DeliverMessages();
    }
    void Frame()
    {
        // Update and Draw run inside an open scene and 2D pass, and both have to be closed again
        // in reverse order.
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        Core::screen().Update(0.1f);
        Core::screen().Draw();
        renderDevice.End2D();
        renderDevice.EndScene();
    }

    ErrorServices services;
    testsupport::ContentFolder contentFolder;
    std::unique_ptr<testsupport::GuiScriptHooks> scriptHooks;
};

TEST_F(CustomerContent, TheFirstLayerLeadsToTheBasketEditor)
{
    Core::screen().Clear();
    RunLuaFile("start.lua");
    ASSERT_EQ("Main", Core::screen().getMainLayerName());
    // The clicks go by screen position, so these coordinates have to follow the layout of the
    // shipped layer if a button is moved.
    Click(IPoint(512, 88));  // "openBasketEditor"
    ASSERT_EQ("BasketEditor", Core::screen().getMainLayerName());
    auto* editor = dynamic_cast<BusketEditWidget*>(
        Core::guiManager().getLayer("BasketEditor")->getWidget("BusketEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetBaskets().size(), 3u);
    ASSERT_NE(editor->ActiveFruit(), nullptr);
    // A picture that is not null shows that the chip resources were loaded along with the layer,
    // not only the basket file.
    EXPECT_NE(editor->ActiveFruit()->picture, nullptr);
    Frame();

    // The flag is set only now, so opening and drawing the editor is also covered without it. F5
    // then steps from basket 1 to 2.
    gameInfo.setGlobalBool("DevMode", true);
    Core::screen().KeyPress(-116);
    Core::screen().DeliverMessages();
    EXPECT_EQ(editor->GetActiveBasket(), 2);
    Frame();

    Click(IPoint(900, 48));  // "closeBasketEditor"
    EXPECT_EQ("Main", Core::screen().getMainLayerName());
    // The streamed text is evaluated only if the check fails, and then the list is not empty, so
    // front() is never called on an empty vector.
    EXPECT_TRUE(services.errors.empty()) << services.errors.front();
}

TEST_F(CustomerContent, TheCustomerFigureHasWhatTheCustomersUse)
{
    Core::resourceManager.LoadResourceFile("customers/resources.xml");
    // The resource file only describes the pictures; the group is uploaded before the figure is
    // loaded and drawn, as the pixel check at the end needs real textures.
    Core::resourceManager.UploadGroup("Customers");
    SkeletonDocument document;
    ASSERT_TRUE(document.LoadFile("customers/customer1.xml"));
    SkeletalAnimation figure;
    figure.Load(document.Root(), 0);
    for (const char* bone : {"vegetable", "vegetable1", "vegetable2", "busket1", "busket", "backpackback",
                             "backpackfront", "straps", "plecho", "plecho2", "head", "lorry2", "tablichka", "kist",
                             "kist2", "facemask"})
        EXPECT_NE(figure.FindBone(bone), nullptr) << bone;
    std::set<std::string> groups;
    for (const DrawOrderEntry& entry : figure.GetDrawOrder()) {
        Bone* bone = figure.FindBone(entry.boneName);
        // This stops the test at a draw order entry that names no bone, because the next line
        // dereferences it.
        ASSERT_NE(bone, nullptr) << entry.boneName;
        groups.insert(bone->GetGroup());
    }
    EXPECT_EQ(groups, (std::set<std::string>{"First", "Second", "Third"}));
    for (const char* clip : {"stand", "hodba1m", "happy"}) {
        ASSERT_TRUE(figure.HasAnimationNamed(clip)) << clip;
        figure.SetAnimation(clip);
        int steps = 0;
        // A clip can exist by name and still hold nothing. Adding up the steps over its tracks
        // catches that.
        for (const auto& track : figure.GetCurrentClip()->Tracks())
            steps += int(track.second.GetSteps().size());
        EXPECT_GT(steps, 0) << clip;
    }
    // The happy face comes with the first step.
    figure.SetAnimation("happy");
    figure.Update(0.1f);
    EXPECT_EQ(figure.FindBone("head")->GetTextureChanger().GetCurrentName(), "happy");
    // The clip time is now 0.1 + 0.3 = 0.4 seconds, by which the face mask has changed to its own
    // picture.
    figure.Update(0.3f);
    EXPECT_EQ(figure.FindBone("facemask")->GetTextureChanger().GetCurrentName(), "sparkle");
    EXPECT_GT(figure.GetRootWidth(), 0);

    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(400.0f, 200.0f, 0.0f));
    figure.Draw();
    renderDevice.PopMatrix();
    // The shirt of the body (a box 60 x 90 at (0, 60) of the figure), where
    // nothing else lies over it.
    const rtest::Rgba shirt = rtest::PixelRgba(455, 275);
    EXPECT_GT(shirt.b, 150);
    EXPECT_LT(shirt.r, 100);
}

} // namespace
