// The animated load screen (layer types "LoadScreenWidget" and
// "LoadScreen"): a small living scene read from LoadScreen_Objects.xml that
// fades in from black while the game loads. The layer file must name it
// "LoadScreen" on the layer "LoadScreen": pieces of the scene find it there.
//
// The file's root holds "Objects", whose "Object" children are created by
// their "type" ("Sprite", "Blick", "Cloud", "LSTree", "LS_Plane", "Leave",
// "LSPartition", and the figures "Fermer", "Boy" and "Butterfly"; other
// types are left out), and "BeeCont", the bee group.
//
// The figures talk to each other through the screen: the butterfly reports
// where it landed ("OnHand", "OnBoy", "FlyAroundBoy") and the farmer that
// he has watched it long enough ("FlipButterfly"). Until "Loaded" the
// farmer and the boy only breathe, blink and look.
#pragma once

#include "frontend/LSButterfly.h"
#include "frontend/LSFigures.h"
#include "frontend/LSObject.h"
#include "frontend/LSSprites.h"

#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

class LoadScreenWidget : public GUI::Widget
{
public:
    static const char* const kObjectsFile;
    // Limits of the scene file, checked before it is parsed.
    static const std::size_t kMaxFileSize = 4 * 1024 * 1024;
    static constexpr int kMaxFileDepth = 32;

    // Builds the wind, then the scene from the file.
    LoadScreenWidget(const std::string& name, TiXmlElement* element);
    ~LoadScreenWidget() override;

    // Reads the scene file; what was there before is dropped.
    void LoadObjects();
    // The object of the element's "type", or null for a type that makes
    // none here.
    LSObject* CreateObject(const LSNode* node);
    // Deletes every object of the scene.
    void ClearScene();

    // Every object follows the mouse and moves (the people only breathe,
    // blink and look until "Loaded"), then the wind; the people look at the
    // butterfly; then the bees.
    void Update(float dt) override;
    // The objects from the back (larger bound) to the front, under the
    // fade from black.
    void Draw() override;
    // "Loaded" starts the figures and is handed to every object; the
    // figures' messages pass between them.
    void AcceptMessage(const Message& message) override;
    // The butterfly flees a cursor that comes close.
    void MouseMove(const IPoint& point) override;

    const std::vector<LSObject*>& Objects() const { return objects; }
    const std::vector<LSTrajectory>& Trajectories() const { return trajectories; }
    LSWind& Wind() { return wind; }
    LSBee2Flight& Bees() { return beeFlight; }
    float FadeLevel() const { return fade; }
    // The scene's figures (the last of each type read), or null.
    LSButterfly* Butterfly() const { return butterfly; }
    LSFermer* Farmer() const { return farmer; }
    LSBoy* Boy() const { return boy; }
    bool Loaded() const { return loaded; }

private:
    // 0 black, 1 the scene in full.
    float fade = 0.0f;
    std::vector<LSTrajectory> trajectories;
    LSBee2Flight beeFlight;
    // Every object in creation order, then the bees; sorted by depth at
    // every draw. The objects are owned through `owned`, the bees by the
    // bee group.
    std::vector<LSObject*> objects;
    std::vector<std::unique_ptr<LSObject>> owned;
    LSWind wind;
    LSButterfly* butterfly = nullptr;
    LSFermer* farmer = nullptr;
    LSBoy* boy = nullptr;
    bool loaded = false;
};

// The creator of the game's types "LoadScreenWidget" and "LoadScreen".
GUI::Widget* CreateLoadScreenWidget(TiXmlElement* element);
