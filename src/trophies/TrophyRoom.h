// The trophy room (widget type "TrophyRoom", in the layer "TrophyRoom"): every
// trophy of "TrophyRoom_Settings.xml" on its shelf, the faint pictures of
// those not won, and the appear animation of each trophy won since the last
// visit, one after another, while the farmer points and his bubble speaks.
// A trophy clicked on its shelf flies onto the description panel; "FlyDown"
// sends it back. Around the trophies: the animated background, a border
// with the back button ("TrophyRoomBack") and its tool-tip, the frame, the
// room's fire effect and its ambient sounds ("TrophyRoomSounds.txt").
//
// Modes: 0 normal, 1 a new trophy is appearing, 2 a trophy is away from its
// shelf, 3 leaving.
//
// Messages: "FirstStartLayer" (reads the settings), "Start Trophy Room"
// (a visit), "HideAllTooltip", "OnHideTrophyBubble", "CheckFirstVisit",
// "OnExitTrophy", "ActivatePanel", "FlyDown", the panel's own messages, and
// "KeyPress" while "DevMode" is set (developer keys). After 40 s in mode 0
// the bubble points at the back button, once per player.
#pragma once

#include "base/SoundCueTable.h"
#include "gui/Widget.h"
#include "match3/TimeScaleSwitcher.h"
#include "trophies/TrophyLayer.h"
#include "trophies/TrophyRoomBackItems.h"
#include "trophies/TrophyRoomBubble.h"
#include "trophies/TrophyRoomFermer.h"
#include "trophies/TrophyRoomPanel.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BackgroundLayers;
class EffectsContainer;
class HandButtonWithBlick;
class HintWindow;
class TiXmlElement;
class TrophyList;

namespace Render {
class Texture;
}

extern const char* const kTrophyRoomSettingsFile;

class TrophyRoom : public GUI::Widget
{
public:
    explicit TrophyRoom(const std::string& name);
    ~TrophyRoom() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseWheel(int steps) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    // Reads the settings file (another file for tests).
    void LoadSettings(const std::string& file = kTrophyRoomSettingsFile);
    void ShowNewTrophies();
    void DrawFrame();

    int Mode() const { return mode; }
    const std::string& CurrentTrophy() const { return current; }
    const std::deque<std::string>& Queue() const { return queue; }
    const std::vector<std::string>& Order() const { return order; }
    TrophyLayer* Find(const std::string& name);
    TrophyList* List() { return list.get(); }
    float ExitHintTimer() const { return exitHintTimer; }
    const std::string& DevTrophy() const { return devTrophy; }

    TrophyRoomBubble bubble;
    TrophyRoomFermer farmer;
    TrophyRoomPanel panel;
    TrophyRoomBackItems backItems;
    std::unique_ptr<BackgroundLayers> border;
    std::unique_ptr<HandButtonWithBlick> backButton;
    std::unique_ptr<HintWindow> backToolTip;
    std::unique_ptr<EffectsContainer> roomEffects;
    SoundCueTable sounds;
    TimeScaleSwitcher timeScale;

private:
    void DevKey(int key);
    // Starts the appear animation of the trophy of the name, when there is one.
    void StartAppear(const std::string& name);
    bool CurrentOnShelf();

    Render::Texture* framePictures[4] = {nullptr, nullptr, nullptr, nullptr};
    std::map<std::string, TrophyLayer> trophies;
    std::vector<std::string> order;
    std::deque<std::string> queue;
    std::string current;
    int mode = 0;
    float exitHintTimer = -1.0f;
    std::string devTrophy;
    std::unique_ptr<TrophyList> list;
};

GUI::Widget* CreateTrophyRoom(TiXmlElement* element);
