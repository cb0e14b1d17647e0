// The animated load screen (layer types "LoadScreenWidget" and
// "LoadScreen"): a small living scene read from LoadScreen_Objects.xml that
// fades in from black while the game loads, with the progress bar and its
// meadow, the hive's bees flying over it, the frame's panels and, in
// screensaver mode, the logo. Once loading has ended and the bar is full a
// click posts "StartCross"; in screensaver mode a click or a quick move
// posts "CloseWindow", and the end of loading "LoadScreenSaver". The music
// "GardenTrack1" fades in as it is made. The layer file must name it
// "LoadScreen" on the layer "LoadScreen": pieces of the scene find it there.
//
// The file's root holds "Progress" (the bar), "Objects", whose "Object"
// children are created by their "type" ("Sprite", "Blick", "Cloud",
// "LSTree", "LS_Plane", "Leave", "LSPartition", and the figures "Fermer",
// "Boy" and "Butterfly"; other types are left out), and "BeeCont", the bee
// group. The hive bees and their flight points come from LoadScreenBee.xml
// in the working folder (optional), which the developer's point editor
// writes back.
//
// The figures talk to each other through the screen: the butterfly reports
// where it landed ("OnHand", "OnBoy", "FlyAroundBoy") and the farmer that
// he has watched it long enough ("FlipButterfly"). Until the bar is full
// only the clouds, trees, background effects, the figures and the bar move.
#pragma once

#include "fauna/RanchCreatures.h"
#include "frontend/LSButterfly.h"
#include "frontend/LSFigures.h"
#include "frontend/LSObject.h"
#include "frontend/LSSprites.h"

#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

class LSProgress;
class TiXmlElement;
namespace Render {
class Texture;
}

class LoadScreenWidget : public GUI::Widget
{
public:
    static const char* const kObjectsFile;
    static const char* const kBeeFile;
    // Limits of the scene file, checked before it is parsed.
    static const std::size_t kMaxFileSize = 4 * 1024 * 1024;
    static constexpr int kMaxFileDepth = 32;

    // Builds the wind, then the scene from the file; the music fades in.
    LoadScreenWidget(const std::string& name, TiXmlElement* element);
    ~LoadScreenWidget() override;

    // Reads the scene file; what was there before is dropped.
    void LoadObjects();
    // The object of the element's "type", or null for a type that makes
    // none here.
    LSObject* CreateObject(const LSNode* node);
    // Reads LoadScreenBee.xml: the flight points and the hive bees.
    void LoadBeeSettings();
    // Writes the flight points and the hive bees to LoadScreenBee.xml.
    bool SaveBeeSettings();
    // Deletes every object of the scene and every hive bee.
    void ClearScene();

    // Every object follows the mouse; once the bar is full everything
    // moves, before only the clouds, trees, effects, figures and the bar;
    // then the wind; the people look at the butterfly; then the bee group.
    void Update(float dt) override;
    // The objects from the back (larger bound) to the front, the hive bees,
    // the editor, the panels (and logo), the side bars, under the fade from
    // black.
    void Draw() override;
    // Whether the first object drawn is an opaque picture over the whole
    // screen (the sky), unscaled and unturned.
    bool DrawCoversScreen() const override;
    // "Loaded", "TestMode", "RecreateISpyResources", the figures' messages
    // and the keys.
    void AcceptMessage(const Message& message) override;
    // The figures may smile or look; in screensaver mode the game closes;
    // the point editor picks or adds points.
    bool MouseDown(const IPoint& point) override;
    // A release once the bar is full posts "StartCross".
    void MouseUp(const IPoint& point) override;
    // In screensaver mode a quick move closes the game; the butterfly flees
    // a cursor that comes close; the editor drags its point.
    void MouseMove(const IPoint& point) override;

    // Whether the bar is full (without a bar: once "Loaded" came).
    bool IsFull() const;

    const std::vector<LSObject*>& Objects() const { return objects; }
    const std::vector<LSTrajectory>& Trajectories() const { return trajectories; }
    LSWind& Wind() { return wind; }
    LSBee2Flight& Bees() { return beeFlight; }
    float FadeLevel() const { return fade; }
    // The scene's figures (the last of each type read), or null.
    LSButterfly* Butterfly() const { return butterfly; }
    LSFermer* Farmer() const { return farmer; }
    LSBoy* Boy() const { return boy; }
    LSProgress* Progress() const { return progress; }
    bool TestMode() const { return testMode; }
    CreaturePoints& Points() { return points; }
    BeeSwarm& Swarm() { return swarm; }
    bool EditorOn() const { return editor; }
    int CurrentSet() const { return currentSet; }
    // The selected end of a point, or null.
    Vector3* Selected() const { return selected; }
    const std::vector<LSObject*>& AlwaysAnimated() const { return alwaysAnimated; }

private:
    void DevKey(int key);
    void DrawEditor();
    // Every set at variant 1 for a while (the editor's points), then back.
    void PickPoint(const IPoint& mouse);
    void AddPoint(const IPoint& mouse);
    // Starts the developer's resource tool, not waited for.
    void StartResourceTool();

    // 0 black, 1 the scene in full.
    float fade = 0.0f;
    std::vector<LSTrajectory> trajectories;
    Render::Texture* leftPanel = nullptr;
    Render::Texture* rightPanel = nullptr;
    Render::Texture* topPanel = nullptr;
    Render::Texture* bottomPanel = nullptr;
    Render::Texture* logo = nullptr;
    LSBee2Flight beeFlight;
    // In the object list; null without "Progress".
    LSProgress* progress = nullptr;
    bool testMode = false;
    // Without a bar, "Loaded" makes the screen full.
    bool loadedWithoutBar = false;
    // Every object in creation order, then the bees; sorted by depth at
    // every draw. The objects are owned through `owned`, the bees by the
    // bee group.
    std::vector<LSObject*> objects;
    std::vector<std::unique_ptr<LSObject>> owned;
    // The clouds, trees and background effects: they move while loading.
    std::vector<LSObject*> alwaysAnimated;
    LSWind wind;
    LSButterfly* butterfly = nullptr;
    LSFermer* farmer = nullptr;
    LSBoy* boy = nullptr;
    CreaturePoints points;
    BeeSwarm swarm;
    // The developer's point editor.
    bool editor = false;
    int currentSet = 0;
    Vector3* selected = nullptr;
    int selectedSet = 0;
    int selectedIndex = 0;
    bool dragging = false;
    // A zero x: no move seen yet.
    IPoint lastMouse;
    float sinceMove = 0.0f;
};

// The creator of the game's types "LoadScreenWidget" and "LoadScreen".
GUI::Widget* CreateLoadScreenWidget(TiXmlElement* element);
