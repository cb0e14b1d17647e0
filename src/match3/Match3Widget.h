#pragma once
// The match-3 screen: the widget "Match3" of the layer "Match3", in which a
// level is played. It owns the board, the customers, the level clock and the
// level editor (its two children, built from the "Clock" and "Editor"
// elements), the level interface and the program's match-3 tutorial. It
// starts normal, collector, bonus and saved levels, routes input, time and
// drawing to its parts in a fixed order, reacts to the game flow's, the
// board's, the clock's, the customers' and the tutorial's messages, passes
// the messages on, answers queries, ends levels and keeps the player's
// progress in the profile.
//
// The board, the customers and the tutorial are made on "FirstStartLayer";
// before that, everything that needs them is skipped.

#include "match3/Match3Interface.h"

#include "core/Message.h"
#include "gui/Widget.h"

#include <string>
#include <utility>

class CustomersWidget;
class LevelEditor;
class Match3Clock;
class Match3Field;
class TiXmlElement;

class Match3Widget : public GUI::Widget
{
public:
    enum Mode { Collector = 1, Normal = 2 };

    Match3Widget(const std::string& name, TiXmlElement* element);
    ~Match3Widget() override;

    bool MouseDown(const IPoint& point) override;
    void MouseDoubleClick(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;

    // The level the profile names, or the saved level when there is one.
    void StartLevel();
    void ContinueSavedLevel();
    void StartBonusLevel();
    // The record of a collector or bonus level: "chipsSet" and "levelNumber";
    // neither when "CustomersSettings.xml" or the record is missing.
    VariableSet LoadCollectorLevels(int number);
    void EndLevel(bool timeOut);
    // When the game closes, or the screen is left, while a level's end plays
    // (after EndLevel, before the result is worked out): the end is played
    // out at once, so that the result and its pay come before the
    // statistics are gone.
    void PlayOutTheEnd();
    void SaveLevelState();
    void ClearLevel();
    // "inc" counts the level number shown to the player up.
    void UpdateShownLevelNumber(const std::string& command);

    bool helpMode = false;
    bool fieldLocked = false;
    std::string tutorialStep;
    // The statistics widget's "Get Money" and "Get Counts" answers last
    // read: the save at quit time runs after the layers are gone.
    std::string lastMoney;
    VariableSet lastCounts;
    bool bonusLevel = false;
    Match3Interface interface;
    int mode = Normal;
    CustomersWidget* customers = nullptr;
    Match3Field* field = nullptr;
    Match3Clock* clock = nullptr;
    LevelEditor* editor = nullptr;
    bool editorOpen = false;
    float customerTimer = 0.0f;
    bool levelRunning = false;
    bool lastCellDead = false;
    bool lastCustomersServed = false;
    bool timeOver = false;
    // A fed test run's player (the feed's test action "play"): swaps as a
    // player does, by the mouse, whenever the board waits for a move.
    bool feedPlays = false;
    float feedPause = 0.0f;
    // The fed player's last swap, and the swaps the board did not take
    // (something over the chip takes the press): a player tries another.
    std::vector<std::pair<IPoint, IPoint>> feedPassed;
    std::pair<IPoint, IPoint> feedLast{IPoint(-1, -1), IPoint(-1, -1)};
    int feedSwapsTaken = 0;

private:
    // The frame's work of Update.
    void UpdateLevel(float dt);
    // Reads the money and the counts of the level from the statistics
    // widget, where it is found (lastMoney, lastCounts); a new level forgets
    // the last level's first.
    void KeepStatisticFigures();
    void ForgetStatisticFigures();
    // The next swap of the fed player, when the board waits for one.
    void FeedPlayerStep(float dt);
    // The feed's "win" and "play" for the level that starts.
    void RegisterFeedActions();
    bool TutorialActive() const;
    // The developer key; true when its handling ends there.
    bool DeveloperKey(int key);
    void PassOn(const Message& message);
    void ApplyEditorRules(const Message& message, bool devMode);
    void CreateLevelParts();
    void DestroyLevelParts();
    // Clock, customers, interface and flags for the level the board holds.
    void BeginLoadedLevel(float clockTime, float levelTime);
    std::string ModeName() const { return mode == Collector ? "collector" : "match3"; }
};

// The creator of the type "Match3Widget" for layer files.
GUI::Widget* CreateMatch3Widget(TiXmlElement* element);
