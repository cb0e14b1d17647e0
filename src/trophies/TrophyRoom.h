// The trophy room (widget type "TrophyRoom", in the layer "TrophyRoom"): every
// trophy of "TrophyRoom_Settings.xml" on its shelf, the faint pictures of
// those not won, and the appear animation of each trophy won since the last
// visit, one after another. A trophy on its shelf flies to the middle of
// the screen on a click and back on the next click ("FlyDown").
//
// Messages: "FirstStartLayer" reads the settings; "Start Trophy Room" sets
// up a visit; "HideAllTooltip"; "FlyDown"; "KeyPress" while "DevMode" is
// set: F1 shows the developer's trophy list (hiding it writes the progress
// back), Escape posts "ExitTrophyRoom" "press".
#pragma once

#include "gui/Widget.h"
#include "trophies/TrophyLayer.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
class TrophyList;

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

    // Reads the trophies of the settings file (another file for tests).
    void LoadSettings(const std::string& file = kTrophyRoomSettingsFile);
    void ShowNewTrophies();

    int Mode() const { return mode; }
    const std::string& CurrentTrophy() const { return current; }
    const std::deque<std::string>& Queue() const { return queue; }
    const std::vector<std::string>& Order() const { return order; }
    TrophyLayer* Find(const std::string& name);
    TrophyList* List() { return list.get(); }

private:
    // The trophy of the name, a default one made on first use.
    TrophyLayer& Trophy(const std::string& name);
    void StartNext();

    std::map<std::string, TrophyLayer> trophies;
    std::vector<std::string> order;
    std::deque<std::string> queue;
    std::string current;
    int mode = 0;
    std::unique_ptr<TrophyList> list;
};

GUI::Widget* CreateTrophyRoom(TiXmlElement* element);
