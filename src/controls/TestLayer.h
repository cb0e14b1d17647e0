#pragma once
// A developer's test screen (layer type "TestLayer"): it plays the buy-appear
// sequence of ranch objects one after another, shows tutorial windows, runs
// the dialogues of "DialogWindowBeforeISpy.xml", reloads effect libraries and
// prints the mouse position. Keys act only while the game value "DevMode" is
// true:
//   w, W        a tutorial window of "Tutorial_GUI.xml" (with Shift: the next)
//   b           the appear sequence from its start
//   p           the libraries "TrophyRoomEffects.pbi", "BuildEffects.pbi"
//               into "Common", then a reload
//   y           a reload of "TestAppearObject.xml" and the dialogues
//   Page Down   the previous object of "TestAppearObject.xml" (wraps)
//   Page Up     the next object (wraps)
//
// The appear objects, the dialogues and the tutorial windows belong to other
// parts of the game, which make them through testLayerHooks(); without a
// hook the layer goes on without that piece (said once in the log).

#include "gui/Widget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class EffectsContainer;
class TiXmlElement;

namespace Render {
class Texture;
}

class TestLayer : public GUI::Widget
{
public:
    // What the layer uses of a ranch object's buy-appear sequence.
    class AppearObject
    {
    public:
        virtual ~AppearObject() {}
        virtual void UpdateHighlight(float dt) = 0;
        virtual void DrawHighlight() = 0;
        virtual void SetHighlight(int mode, float value) = 0;
    };
    // What the layer uses of the dialogue controller.
    class Dialogs
    {
    public:
        virtual ~Dialogs() {}
        virtual void LoadDialogs(const std::string& file) = 0;
        virtual void Update(float dt) = 0;
        virtual void Draw() = 0;
        virtual void MouseDown(const IPoint& point) = 0;
        virtual void MouseMove(const IPoint& point) = 0;
    };
    struct Hooks
    {
        // An appear object of the named ranch object, set up by the settings
        // file, drawing its effects into the container.
        std::function<std::unique_ptr<AppearObject>(const std::string& objectName, const std::string& settingsFile,
                                                    EffectsContainer& effects)>
            makeAppearObject;
        std::function<std::unique_ptr<Dialogs>()> makeDialogs;
        // Shows the tutorial window of a layer with a text id.
        std::function<void(const std::string& layerName, const std::string& textId)> showTrainWindow;
    };

    static const char* const kAppearSettings;   // "TestAppearObject.xml"
    static const char* const kTutorialFile;     // "Tutorial_GUI.xml"
    static const char* const kDialogFile;       // "DialogWindowBeforeISpy.xml"

    explicit TestLayer(const std::string& name);
    ~TestLayer() override;

    void Update(float dt) override;
    void Draw() override;
    // Passed to the dialogues; the layer never takes a press.
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseWheel(int steps) override;
    void AcceptMessage(const Message& message) override;

    // Reads the object names again, starts from the first and reloads the
    // dialogues.
    void Reload();

    const std::vector<std::string>& GetObjectNames() const { return objectNames; }
    int GetObjectIndex() const { return objectIndex; }
    // The object the appear sequence shows; empty when there is none.
    const std::string& GetAppearName() const { return appearName; }
    const std::string& GetTutorialLayerName() const { return tutorialLayer; }

private:
    void OnKey(int code);
    void BuildAppearObject(const std::string& objectName);
    void ShowTutorialWindow(bool next);
    void StepObject(int step);

    Render::Texture* textBackground = nullptr;
    std::unique_ptr<AppearObject> appear;
    std::string appearName;
    std::vector<std::string> objectNames;
    int objectIndex = 0;
    std::unique_ptr<Dialogs> dialogs;
    std::string tutorialLayer;
};

TestLayer::Hooks& testLayerHooks();

// The creator of the game's widget type "TestLayer".
GUI::Widget* CreateTestLayer(TiXmlElement* element);
