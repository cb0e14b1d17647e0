/*
 * Puts tutorial windows over the running screen and reloads their layers from the tutorial file.
 * ScreenWidgetUnder is the shared search through the layer stack: ShowTrainWindowLayer uses it to
 * notify the screen before pushing the tutorial layer, and FindWidgetUnderTrainWindow uses it
 * afterwards, leaving the pushed layer out. No state is kept here; the stack and the loaded layers
 * belong to the screen and the GUI manager.
 */
#include "controls/TrainWindow.h"

#include "base/BoundedXml.h"

#include "core/Log.h"
#include "core/Message.h"
#include "gui/Button.h"
#include "gui/SmoothButton.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"

#include <tinyxml.h>

#include <vector>

namespace {

const char* const kTutorialFile = "Tutorial_GUI.xml";
const std::size_t kMaxTutorialFileSize = 4 * 1024 * 1024;
const int kMaxTutorialFileDepth = 64;

} // namespace

GUI::Widget* ScreenWidgetUnder(std::initializer_list<const char*> names, Layer** layer, bool belowTop)
{
    const std::vector<Layer*>& stack = Core::screen().GetStack();
    // The test comes before the decrement, so three layers with belowTop start at k = 2 and visit
    // 1, then 0. An empty stack ends at once, and the extra check keeps the unsigned size from
    // wrapping.
    for (std::size_t k = stack.size() - (belowTop && !stack.empty() ? 1 : 0); k-- > 0;) {
        if (!stack[k])
            continue;
        // The order of the names decides only within one layer; a higher layer wins even if it
        // holds just the last name.
        for (const char* name : names)
            if (GUI::Widget* widget = stack[k]->getWidget(name)) {
                if (layer)
                    *layer = stack[k];
                return widget;
            }
    }
    return nullptr;
}

GUI::Widget* ShowTrainWindowLayer(const std::string& layerName, const std::string& textId)
{
    Core::GUIManager& manager = Core::guiManager();
    if (!manager.HasLayer(layerName)) {
        appLog.LogError("ShowTrainWindowLayer: no layer \"" + layerName + "\"");
        return nullptr;
    }
    // Done before the push, while the screen's own layer can still be the top one, so belowTop is
    // not needed.
    if (GUI::Widget* below = ScreenWidgetUnder({"Shop", "ISpyField", "TrophyRoom"}))
        below->AcceptMessage(Message("OnShowWindow"));
    Core::screen().pushLayer(layerName);
    GUI::Widget* window = manager.getLayer(layerName)->getWidget("TrainWindow");
    // Unattended runs wait for this line to answer the window.
    if (window)
        appLog.Write("Tutorial window " + layerName + " opens", "Green");
    if (window) {
        // The text id goes ahead of "Init", so the window already has it when it starts.
        if (!textId.empty())
            window->AcceptMessage(Message("SetTextId", textId));
        window->AcceptMessage(Message("Init"));
        // A plain note's window is its OK button (a tutorial window proper
        // names its buttons itself when it starts).
        if (dynamic_cast<GUI::SmoothButton*>(window) || dynamic_cast<GUI::Button*>(window)) {
            const IRect r = window->getHitRect();
            appLog.WriteBlack("Tutorial buttons: OK at (" + std::to_string(r.x + r.width / 2) + ", " +
                              std::to_string(r.y + r.height / 2) + ")");
        }
    }
    return window;
}

std::string FindWidgetUnderTrainWindow()
{
    // Relies on the tutorial layer still being on top: called before the push, this would skip the
    // screen's own layer.
    GUI::Widget* widget = ScreenWidgetUnder({"Shop", "ISpyField", "TrophyRoom", "Match3"}, nullptr, true);
    return widget ? widget->getName() : std::string();
}

void LoadTutorialLayers()
{
    Xml::TiXmlDocument doc;
    // On failure the loaded layers stay as they were, since none has been touched yet.
    if (!LoadBoundedXml(doc, kTutorialFile, kMaxTutorialFileSize, kMaxTutorialFileDepth) || !doc.RootElement()) {
        appLog.WriteError("LoadTutorialLayers", std::string("no tutorial layers read from ") + kTutorialFile);
        return;
    }
    Core::GUIManager& manager = Core::guiManager();
    for (TiXmlElement* element = doc.RootElement()->FirstChildElement("Layer"); element;
         element = element->NextSiblingElement("Layer")) {
        const char* name = element->Attribute("name");
        if (!name) {
            appLog.WriteError("LoadTutorialLayers", std::string("a layer without \"name\" in ") + kTutorialFile);
            continue;
        }
        if (manager.HasLayer(name)) {
            Layer* layer = manager.getLayer(name);
            // The old windows go before the element is read, so the new ones do not end up beside
            // them under the same names.
            layer->RemoveWidgetsNamed("TrainWindow");
            layer->RemoveWidgetsNamed("DialogWindow");
            layer->ReadXml(element);
        } else {
            manager.AddLayer(new Layer(element, kTutorialFile));
        }
    }
}
