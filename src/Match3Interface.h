#pragma once
// The match-3 level interface around the board: panels, buttons, the timer
// corner, the farmer, the money. For now it is its least form: the screen
// drives it as it will drive the whole interface, and it shows nothing yet.

#include "core/Message.h"
#include "core/Types.h"

class Match3Clock;
namespace GUI {
class Widget;
}

class Match3Interface
{
public:
    enum State { Shown = 1, Loaded = 2, EyeView = 3 };

    Match3Interface() = default;
    Match3Interface(const Match3Interface&) = delete;
    Match3Interface& operator=(const Match3Interface&) = delete;

    void LoadSettings(GUI::Widget* owner);
    void SetClock(Match3Clock* value) { clock = value; }
    void LoadTimerBackdrop();
    void SetMoneyVisible(bool visible) { moneyVisible = visible; }
    void StartLevel();
    void FinishLevel();
    void Update(float dt);
    void DrawBack();
    void DrawFront();
    // True when the press was taken.
    bool MouseDown(const IPoint& point);
    void MouseMove(const IPoint& point);
    void MouseUp(const IPoint& point);
    int GetState() const { return state; }
    void AcceptMessage(const Message& message);

    GUI::Widget* owner = nullptr;
    Match3Clock* clock = nullptr;
    bool moneyVisible = true;
    bool inputEnabled = true;
    int state = Loaded;
};

// Reloads the money jar's vegetable table (collector and bonus levels).
void ReloadVegetableTable();
