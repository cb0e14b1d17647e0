// The tutorial layers: showing one over a screen, finding the screen under
// it, and reading "Tutorial_GUI.xml" again.
#include "controls/TrainWindow.h"

#include "../core/FilesTestUtil.h"

#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Recorders share one list by reference, so their entries keep the order in which the messages
// were sent. An entry is name, publisher and data joined by spaces; empty data leaves a trailing
// space, as in "TrainWindow Init ".
class Recorder : public GUI::Widget
{
public:
    Recorder(const std::string& name, std::vector<std::string>& log) : GUI::Widget(name), log(log) {}
    void AcceptMessage(const Message& m) override { log.push_back(getName() + " " + m.getPublisher() + " " + m.getData()); }
    std::vector<std::string>& log;
};

struct TrainLayers : ::testing::Test {
    filestest::ScratchFolder folder;
    filestest::LogCapture logCapture;
    std::vector<std::string> heard;

    // The stack refers to the layers, so it is emptied before they are deleted. This body runs
    // before the members are destroyed, so the recorders' reference to heard is still valid here.
    ~TrainLayers() override
    {
        Core::screen().Clear();
        Core::guiManager().DeleteAllLayers();
    }
    // Registers the layer with the manager but does not show it; that takes a push or
    // ShowTrainWindowLayer.
    Layer* AddLayer(const std::string& name, std::initializer_list<const char*> widgets)
    {
        auto* layer = new Layer(name);
        for (const char* w : widgets)
            layer->AddWidget(new Recorder(w, heard));
        Core::guiManager().AddLayer(layer);
        return layer;
    }
};

} // namespace

TEST_F(TrainLayers, TheScreenBelowHearsOfTheWindowAndAnEmptyTextIdIsNotSent)
{
    // ISpyField stands between two other widgets, yet it alone hears OnShowWindow below, so the
    // place in the layer does not decide the choice.
    AddLayer("Screen", {"Other", "ISpyField", "TrophyRoom"});
    AddLayer("Tutorial", {"TrainWindow"});
    Core::screen().pushLayer("Screen");
    EXPECT_EQ(FindWidgetUnderTrainWindow(), "");

    ASSERT_NE(ShowTrainWindowLayer("Tutorial", ""), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"ISpyField OnShowWindow ", "TrainWindow Init "}));
    EXPECT_EQ(FindWidgetUnderTrainWindow(), "ISpyField");
    Core::screen().popLayer();

    heard.clear();
    ShowTrainWindowLayer("Tutorial", "Hello");
    EXPECT_EQ(heard, (std::vector<std::string>{"ISpyField OnShowWindow ", "TrainWindow SetTextId Hello",
                                               "TrainWindow Init "}));
    EXPECT_EQ(ShowTrainWindowLayer("Missing", ""), nullptr);
}

TEST_F(TrainLayers, ReadingTheFileAgainRebuildsTheWindowsOfLoadedLayersAndAddsTheOthers)
{
    // The type builds a plain Widget, not a Recorder, so the cast below can tell a window built
    // from the file from the one AddLayer put in.
    GUI::RegisterWidgetType("TutorialNote", [](TiXmlElement* e) -> GUI::Widget* {
        return new GUI::Widget(GUI::WidgetNameOf(e));
    });
    Layer* loaded = AddLayer("Step", {"TrainWindow", "Keep"});
    // Step is loaded already and Fresh is not, so one read covers both cases.
    filestest::WriteFile("Tutorial_GUI.xml",
                         "<Layers><Layer name='Step'><Controls><TutorialNote name='TrainWindow'/></Controls></Layer>"
                         "<Layer name='Fresh'><Controls><TutorialNote name='TrainWindow'/></Controls></Layer>"
                         "</Layers>");
    LoadTutorialLayers();
    EXPECT_NE(loaded->getWidget("Keep"), nullptr);
    GUI::Widget* window = loaded->getWidget("TrainWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(dynamic_cast<Recorder*>(window), nullptr); // read again from the file
    ASSERT_TRUE(Core::guiManager().HasLayer("Fresh"));
    EXPECT_NE(Core::guiManager().getLayer("Fresh")->getWidget("TrainWindow"), nullptr);

    std::remove("Tutorial_GUI.xml");
    LoadTutorialLayers(); // logged, nothing changes
    EXPECT_NE(logCapture.Text().find("no tutorial layers read"), std::string::npos);
}
