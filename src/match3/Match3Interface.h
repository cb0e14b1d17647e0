#pragma once
// The match-3 level interface: everything the player sees around the board.
// A colour tint over the screen, a swaying tree made of leaves, the panels
// at the screen edges, the left-hand panel with the menu, help and eye
// buttons and their tool-tips, the vegetables panel, the farmer, the level's
// money counter, the customers' money jar and the timer corner with the
// timer jar, the hanging plate and the chicken.
//
// It is not a widget: the match-3 screen holds one and hands it its drawing,
// its update, the mouse and every message it receives. The parts slide in
// when a level starts and out while the eye view is on; at the level's end
// the money and the time left go to the statistics screen.

#include "customers/CustomerTable.h"
#include "match3/InterfaceCharacter.h"
#include "match3/TimerCorner.h"

#include "core/Message.h"
#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

class HandButtonSimple;
class HandButtonWithBlick;
class HintWindow;
class Match3Clock;
class TiXmlElement;
namespace GUI {
class Widget;
}
namespace Render {
class Texture;
}

// A picture at a fixed point.
struct InterfaceLayer
{
    Render::Texture* texture = nullptr;
    int x = 0, y = 0;
};

struct SuperTreeLeaf
{
    Render::Texture* texture = nullptr;
    float phase = 0.0f;
    float timeScale = 0.0f;
    float amp = 0.0f;
    float dx = 0.0f, dy = 0.0f;
    IPoint pos;
    IPoint posCenter;   // the pivot, relative to pos
};

// The level's money, counted up (or down) towards its target.
struct InterfaceMoney
{
    int target = 0;
    int shown = 0;
    IPoint position = IPoint(269, 192);
    float timer = 0.0f;

    void Reset() { *this = InterfaceMoney(); }
    void Update(float dt);
};

class Match3Interface
{
public:
    enum State { Shown = 1, Loaded = 2, EyeView = 3 };

    Match3Interface();
    ~Match3Interface();
    Match3Interface(const Match3Interface&) = delete;
    Match3Interface& operator=(const Match3Interface&) = delete;

    // "match3InterfaceSettings.xml"; the owner widget owns the buttons.
    void LoadSettings(GUI::Widget* owner);
    void SetClock(Match3Clock* clock);
    void LoadTimerBackdrop();
    void SetMoneyVisible(bool visible) { moneyVisible = visible; }
    // The money jar's settings again (collector and bonus levels).
    void ReloadVegetableTable() { moneyJar.LoadSettings(); }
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
    // The text id of the tool-tip for the hovered button (menu, then eye,
    // then help), or none.
    const char* ToolTipId() const;
    // What the money counter prints: "$" and the shown money, without the
    // "$" on bonus levels.
    std::string MoneyText() const;

    int state = 0;
    MoneyJar moneyJar;
    std::vector<SuperTreeLeaf> leaves;
    InterfaceLayer leftUpPanel;
    InterfaceLayer leftUpAddPanel;
    Render::Texture* leftPanel = nullptr;
    Render::Texture* rightPanel = nullptr;
    Render::Texture* topPanel = nullptr;
    Render::Texture* bottomPanel = nullptr;
    InterfaceLayer vegetablesPanel;
    TimerCorner timerCorner;
    HandButtonSimple* menuButton = nullptr;
    HandButtonSimple* helpButton = nullptr;
    HandButtonWithBlick* eyeButton = nullptr;
    float slide = 0.0f;
    InterfaceCharacter farmer;
    InterfaceMoney money;
    unsigned char color1[3] = {255, 255, 255};
    unsigned char color2[3] = {255, 255, 255};
    float pause = 0.0f;
    bool inputEnabled = true;
    GUI::Widget* owner = nullptr;
    bool moneyVisible = true;
    IPoint lastMouse = IPoint(-1, -1);
    std::unique_ptr<HintWindow> toolTip;
    bool toolTipShown = false;
    Match3Clock* clock = nullptr;

private:
    void DeleteButtons();
    void HideToolTipNow();
    void UpdateToolTip(const IPoint& point);
    void DrawLeaf(const SuperTreeLeaf& leaf) const;
    void DrawMoney() const;
    void SendToStatistic(const Message& message);
};
