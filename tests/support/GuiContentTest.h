#pragma once
// A test of the shipped content's screens through the engine's GUI, drawn
// offscreen: content/ is the working folder, the logical screen 1024 x 768,
// `services` (of the test's own kind) the GUI's services, and the engine's
// widget types, script hooks and script functions are in a fresh Lua
// state; each test's screen, layers, controllers, messages and script state
// are cleared after it. Skipped where there is no offscreen GL.

#include "../gui/GuiTestSupport.h"
#include "ContentFolder.h"
#include "GuiScriptHooks.h"

#include "app/EngineScriptApi.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "gui/ControllerManager.h"
#include "gui/GUIManager.h"
#include "gui/GuiBindings.h"
#include "gui/GuiServices.h"
#include "gui/ScreenImpl.h"
#include "gui/WidgetFactory.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

template <class Services>
class GuiContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!guitest::EnsureRenderWindow())
            GTEST_SKIP() << "no offscreen GL";
        renderDevice.SetLogicalSize(1024, 768);
        GUI::SetServices(&services);
        GUI::RegisterEngineWidgetTypes();
        scriptHooks.reset(new GuiScriptHooks);
        Core::RegisterEngineScriptApi(Core::OpenLuaState());
        ASSERT_TRUE(contentFolder.Enter());
    }
    void TearDown() override
    {
        Core::screen().Clear();
        Core::guiManager().DeleteAllLayers();
        Core::controllerManager().Clear();
        Core::messageManager.ClearAll();
        Core::CloseLuaState();
        scriptHooks.reset();
        GUI::SetServices(nullptr);
        renderDevice.SetLogicalSize(800, 600);
        EXPECT_TRUE(contentFolder.Leave());
    }

    // A click at a point of the screen, then the frame's message delivery.
    void Click(const IPoint& p)
    {
        Core::screen().MouseMove(p);
        Core::screen().MouseDown(p);
        Core::screen().MouseUp(p);
        Core::screen().DeliverMessages();
    }

    Services services;
    ContentFolder contentFolder;
    std::unique_ptr<GuiScriptHooks> scriptHooks;
};

} // namespace testsupport
