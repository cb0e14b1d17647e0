/*
 * Drives an appear object, a dialogue controller and tutorial windows, all obtained through a
 * shared set of hooks. The constructor makes the dialogues and then loads the object names, and
 * from there Update and Draw pass the frame on to whichever pieces exist. Key messages are decoded
 * in AcceptMessage and carried out in OnKey, which restarts, reloads or steps through the objects.
 * The object list and its index change together in Reload, and every change of object goes through
 * BuildAppearObject or clears the object and its name together.
 */
#include "controls/TestLayer.h"

#include "app/Input.h"
#include "core/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Xml.h"
#include "gui/EffectLibrary.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "render/Font.h"
#include "render/Texture.h"

#include <cstdlib>

const char* const TestLayer::kAppearSettings = "TestAppearObject.xml";
const char* const TestLayer::kTutorialFile = "Tutorial_GUI.xml";
const char* const TestLayer::kDialogFile = "DialogWindowBeforeISpy.xml";

namespace {

const int kShiftKey = 16;
const int kPageUp = -33;
const int kPageDown = -34;

// Says once per run that a piece of the test screen is missing.
void SayOnce(bool& said, const std::string& text)
{
    if (!said) {
        said = true;
        appLog.WriteError("TestLayer", text);
    }
}

// These flags are shared by all layers of the run, so making the screen again does not repeat the
// log lines.
bool saidNoAppear = false;
bool saidNoDialogs = false;
bool saidNoTrainWindow = false;

bool DevMode()
{
    return gameInfoInstance != nullptr && gameInfoInstance->getGlobalBool("DevMode", false);
}

// A "KeyPress" code: the decimal text of the message's data.
bool KeyCode(const std::string& text, int& code)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "-33" passes, "33x" does not. The range check also rejects
    // the extreme values strtol gives on overflow and keeps the cast to int exact.
    if (end == nullptr || *end != '\0' || value < -100000 || value > 100000)
        return false;
    code = int(value);
    return true;
}

} // namespace

// One set of hooks for the whole program, created at the first call and returned by reference so
// that other parts can fill it in. The dialogue hook is read only in the layer's constructor, so
// it has to be set before a layer is made; the other two are looked up at each use.
TestLayer::Hooks& testLayerHooks()
{
    static TestLayer::Hooks hooks;
    return hooks;
}

TestLayer::TestLayer(const std::string& name) : GUI::Widget(name)
{
    setUpdate(true);
    textBackground = Core::resourceManager.GetTexture("#text_fon");
    if (textBackground == nullptr)
        appLog.WriteError("TestLayer", "there is no texture \"#text_fon\"; the screen has no background");
    if (testLayerHooks().makeDialogs)
        dialogs = testLayerHooks().makeDialogs();
    else
        SayOnce(saidNoDialogs, "dialogues are not available here; the test screen runs without them");
    BuildAppearObject("SprinklerMex");
    Reload();
}

TestLayer::~TestLayer() = default;

void TestLayer::BuildAppearObject(const std::string& objectName)
{
    // The old object and its name go first, so appearName stays empty if the hook is not set or
    // returns nothing.
    appear.reset();
    appearName.clear();
    if (!testLayerHooks().makeAppearObject) {
        SayOnce(saidNoAppear, "ranch appear objects are not available here; the test screen shows none");
        return;
    }
    appear = testLayerHooks().makeAppearObject(objectName, kAppearSettings, getEffects());
    if (appear)
        appearName = objectName;
}

void TestLayer::Reload()
{
    // Cleared before the file is read, so a file that fails to load leaves an empty list, not the
    // old names.
    objectNames.clear();
    objectIndex = 0;
    Xml::TiXmlDocument doc;
    if (doc.LoadFile(kAppearSettings) && doc.RootElement() != nullptr) {
        for (TiXmlElement* object = doc.RootElement()->FirstChildElement("Object"); object != nullptr;
             object = object->NextSiblingElement("Object")) {
            if (const char* objectName = object->Attribute("name"))
                objectNames.push_back(objectName);
        }
    }
    if (objectNames.empty()) {
        appLog.WriteError("TestLayer", std::string("\"") + kAppearSettings +
                                           "\" names no \"Object\"; there is no appear object to show");
        appear.reset();
        appearName.clear();
    } else {
        BuildAppearObject(objectNames.front());
    }
    // The dialogues are reloaded even when no object was found.
    if (dialogs)
        dialogs->LoadDialogs(kDialogFile);
}

void TestLayer::Update(float dt)
{
    if (appear)
        appear->UpdateHighlight(dt);
    if (dialogs)
        dialogs->Update(dt);
}

void TestLayer::Draw()
{
    GUI::Services& s = GUI::services();
    if (textBackground != nullptr)
        s.DrawTexture(textBackground, IPoint(0, 0));
    if (appear) {
        // The matrix is saved around the shift so that it moves the appear object only; the mouse
        // text and the dialogues keep screen coordinates.
        s.PushMatrix();
        s.Translate(500.0f, 300.0f, 0.0f);
        appear->DrawHighlight();
        s.PopMatrix();
    }
    if (DevMode()) {
        const IPoint mouse = Core::InputState::GetMousePos();
        SetCurrentFont("arial");
        PrintText(772, 117, std::to_string(mouse.x) + " " + std::to_string(mouse.y), 1.0f, 0, false);
    }
    // Drawn last, so the dialogues lie over everything else on this screen.
    if (dialogs)
        dialogs->Draw();
}

bool TestLayer::MouseDown(const IPoint& point)
{
    if (dialogs)
        dialogs->MouseDown(point);
    return false;
}

void TestLayer::MouseMove(const IPoint& point)
{
    if (dialogs)
        dialogs->MouseMove(point);
}

void TestLayer::MouseUp(const IPoint&) {}

void TestLayer::MouseWheel(int) {}

void TestLayer::AcceptMessage(const Message& message)
{
    int code = 0;
    // The code is used only when the text parsed, and DevMode is asked at each key, so switching
    // the value takes effect without making the layer again.
    if (message.is("KeyPress") && KeyCode(message.getData(), code) && DevMode())
        OnKey(code);
}

void TestLayer::OnKey(int code)
{
    switch (code) {
    // Both letter cases are accepted because Shift, which asks for the next window, can also turn
    // the letter into a capital.
    case 'w':
    case 'W':
        ShowTutorialWindow(Core::InputState::IsKeyDown(kShiftKey));
        break;
    case 'b':
        if (appear)
            appear->SetHighlight(1, -1000.0f);
        break;
    case 'p':
        // Names already in the library keep their first definition.
        LoadEffectLibrary("TrophyRoomEffects.pbi", "Common");
        LoadEffectLibrary("BuildEffects.pbi", "Common");
        // Comes after the libraries so that the appear object is built again once their effects
        // are loaded.
        Reload();
        break;
    case 'y':
        Reload();
        break;
    case kPageDown:
        StepObject(-1);
        break;
    case kPageUp:
        StepObject(1);
        break;
    default:
        break;
    }
}

void TestLayer::StepObject(int step)
{
    if (objectNames.empty())
        return;
    const int count = int(objectNames.size());
    // The remainder of a negative number is negative in C++, so count is added and the remainder
    // taken again. With 5 objects, stepping back from 0 gives -1, then 4; stepping on from 4 gives
    // 0.
    objectIndex = ((objectIndex + step) % count + count) % count;
    BuildAppearObject(objectNames[size_t(objectIndex)]);
}

// Reads the file at each call, so edits show up without a restart. The last layer is remembered by
// name, not by index, and is looked up in the fresh list; if it is gone, or nothing was shown yet,
// the first candidate is taken.
void TestLayer::ShowTutorialWindow(bool next)
{
    Xml::TiXmlDocument doc;
    std::vector<std::string> candidates;
    if (doc.LoadFile(kTutorialFile) && doc.RootElement() != nullptr) {
        for (TiXmlElement* layer = doc.RootElement()->FirstChildElement("Layer"); layer != nullptr;
             layer = layer->NextSiblingElement("Layer")) {
            TiXmlElement* controls = layer->FirstChildElement("Controls");
            const char* layerName = layer->Attribute("name");
            // Only a named layer with a "TrainWindow" directly inside its first "Controls" element
            // counts.
            if (layerName != nullptr && controls != nullptr && controls->FirstChildElement("TrainWindow") != nullptr)
                candidates.push_back(layerName);
        }
    }
    if (candidates.empty()) {
        appLog.WriteError("TestLayer", std::string("\"") + kTutorialFile + "\" has no layer with a tutorial window");
        return;
    }
    size_t shown = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!tutorialLayer.empty() && candidates[i] == tutorialLayer) {
            // With three candidates and the last one current, next gives (2 + 1) % 3 = 0, the
            // first again; without next the same window is shown once more.
            shown = next ? (i + 1) % candidates.size() : i;
            break;
        }
    }
    // Stored before the hook is checked, so stepping through the layers goes on even where no
    // window can be shown.
    tutorialLayer = candidates[shown];
    if (testLayerHooks().showTrainWindow)
        testLayerHooks().showTrainWindow(tutorialLayer, "");
    else
        SayOnce(saidNoTrainWindow, "tutorial windows are not available here; \"" + tutorialLayer + "\" is not shown");
}

GUI::Widget* CreateTestLayer(TiXmlElement* element)
{
    return new TestLayer(GUI::WidgetNameOf(element));
}
