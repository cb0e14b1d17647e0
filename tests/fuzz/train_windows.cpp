// Tutorial windows from outside: any bytes are read as "Tutorial_GUI.xml";
// each of its layers (up to 8) is shown over a screen layer, keyed,
// clicked, moved over, updated, drawn and hidden until it closes, and the
// file is read again while a window is shown.
#include "controls/CheckBox.h"
#include "controls/TrainWindow.h"
#include "people/DialogWindow.h"
#include "people/TrainWindow.h"

#include "core/Message.h"
#include "core/Xml.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"

#include "../support/FuzzSupport.h"

#include <tinyxml.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Bounds the work of one input: Play runs at most 120 frames for a layer, so eight layers cost at
// most 960.
const int kMaxLayers = 8;

// Parses the bytes apart from the manager, so Play is tried with each name found here whether or
// not the manager took the layer. Nameless layers are skipped without counting towards the cap,
// and a repeated name is kept and played again.
std::vector<std::string> LayerNames(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Comes before Parse because TinyXML descends into nested elements by recursion, and very deep
    // nesting could use up the stack.
    if (!Xml::CheckNesting(text.c_str(), text.size(), "Layers"))
        return names;
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    if (!doc.RootElement())
        return names;
    for (TiXmlElement* e = doc.RootElement()->FirstChildElement("Layer"); e && int(names.size()) < kMaxLayers;
         e = e->NextSiblingElement("Layer"))
        if (const char* name = e->Attribute("name"))
            names.push_back(name);
    return names;
}

// Gives null when the layer is gone or has no such widget. Play asks again instead of keeping the
// pointer from frame to frame, since the window may close in between.
GUI::Widget* WindowOf(const std::string& layer)
{
    Core::GUIManager& manager = Core::guiManager();
    return manager.HasLayer(layer) ? manager.getLayer(layer)->getWidget("TrainWindow") : nullptr;
}

void Play(const std::string& layer)
{
    // Gives each layer the same screen stack to start from, also when the one before it left Play
    // early.
    Core::screen().Clear();
    Core::screen().pushLayer("Screen");
    if (!ShowTrainWindowLayer(layer, ""))
        return;
    const IPoint points[] = {{0, 0}, {500, 740}, {600, 400}, {1023, 767}, {-5, 900}};
    for (int frame = 0; frame < 120; ++frame) {
        GUI::Widget* window = WindowOf(layer);
        if (!window)
            break;
        window->Update(1.0f / 30.0f);
        const IPoint& p = points[frame % 5];
        window->MouseMove(p);
        if (frame % 10 == 3) {
            window->MouseDown(p);
            window->MouseUp(p);
        }
        // Frames 7, 37, 67 and 97 send "-27"; frames 22, 52, 82 and 112 send "-13".
        if (frame % 15 == 7)
            window->AcceptMessage(Message("KeyPress", frame % 30 == 7 ? "-27" : "-13"));
        if (frame == 40) {
            Message arrow("SetPosArrow");
            arrow.getVariables().setPoint("PosArrow", IPoint(300, 300));
            window->AcceptMessage(arrow);
            window->QueryState(Message("GetStartAlpha"));
        }
        // The pointer from the start of the frame is not used after this: the reload may replace
        // the window, so Hide and Draw look it up again.
        if (frame == 60)
            LoadTutorialLayers(); // read again while shown
        if (frame == 70)
            if (GUI::Widget* again = WindowOf(layer))
                again->AcceptMessage(Message("Hide"));
        if (GUI::Widget* again = WindowOf(layer))
            again->Draw();
        // Drops what the frame has posted, so that no message waits into the next frame.
        Core::messageManager.ClearAll();
    }
    if (GUI::Widget* window = WindowOf(layer))
        window->AcceptMessage(Message("KillMe"));
    Core::messageManager.ClearAll();
    Core::screen().Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = fuzzsupport::OwnFolder("train_windows");
    static fuzzsupport::OffscreenScreen display("train windows");
    static fuzzsupport::SilentSounds silence;
    static bool registered = false;
    if (!registered) {
        registered = true;
        GUI::RegisterWidgetType("TrainWindow", &CreateTrainWindow);
        GUI::RegisterWidgetType("DialogWindow", &CreateDialogWindow);
        GUI::RegisterWidgetType("CheckBoxQuillet", &CreateCheckBoxQuillet);
        GUI::RegisterEngineWidgetTypes();
    }
    fuzzsupport::InFolder in(folder);
    if (!fuzzsupport::WriteFile("Tutorial_GUI.xml", data, size))
        return 0;
    Core::GUIManager& manager = Core::guiManager();
    manager.DeleteAllLayers();
    auto* screenLayer = new Layer("Screen");
    screenLayer->AddWidget(new GUI::Widget("Shop"));
    manager.AddLayer(screenLayer);
    LoadTutorialLayers();
    // The screen layer made above has to stay the one Play pushes by name, so a layer of the file
    // called "Screen" is not played.
    for (const std::string& name : LayerNames(data, size))
        if (name != "Screen")
            Play(name);
    Core::screen().Clear();
    manager.DeleteAllLayers();
    return 0;
}
