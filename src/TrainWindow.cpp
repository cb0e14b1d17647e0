/*
 * Puts a tutorial layer on top of the screen's stack and hands the text id to the widget inside
 * it.
 */
#include "TrainWindow.h"

#include "core/Log.h"
#include "core/Message.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"

GUI::Widget* ShowTrainWindowLayer(const std::string& layerName, const std::string& textId)
{
    Core::GUIManager& manager = Core::guiManager();
    if (!manager.HasLayer(layerName)) {
        appLog.LogError("ShowTrainWindowLayer: no layer \"" + layerName + "\"");
        return nullptr;
    }
    // Told before the push, because afterwards the top layer would be the tutorial's own.
    if (Layer* top = Core::screen().GetTopLayer())
        top->HandleMessage(Message("OnShowWindow"));
    Core::screen().pushLayer(layerName);
    GUI::Widget* window = manager.getLayer(layerName)->getWidget("TrainWindow");
    if (window) {
        // The id goes first, so that the widget has it when "Init" arrives.
        window->AcceptMessage(Message("SetTextId", textId));
        window->AcceptMessage(Message("Init"));
    }
    return window;
}

std::string FindWidgetUnderTrainWindow() { return std::string(); }
