#pragma once
// The match-3 tutorial: it watches the level and, at the right moments,
// explains one feature at a time in a window (a step). A step the player has
// seen is remembered in the profile; with hints off no step is shown.

#include "match3/Match3Hint.h"
#include "match3/Match3TrainWindow.h"
#include "match3/TutorialCells.h"
#include "core/Message.h"
#include "core/Types.h"

#include <map>
#include <memory>
#include <string>

// The program's one match-3 tutorial. The screen makes it with
// LoadCellTextures and destroys it with itself; while none exists, what
// would go to it is dropped.
class Match3Tutorial
{
public:
    Match3Tutorial();
    virtual ~Match3Tutorial();
    Match3Tutorial(const Match3Tutorial&) = delete;
    Match3Tutorial& operator=(const Match3Tutorial&) = delete;

    // The tutorial that exists now, or none.
    static Match3Tutorial* Instance();
    // Makes the tutorial, reads its windows and the highlight pictures.
    static Match3Tutorial* LoadCellTextures();

    // Reads "TutorialMatch3.xml" afresh: one window per "TrainLayer".
    void Load();
    // Forgets every window and the current step; tells nobody.
    void Clear();
    virtual void AcceptMessage(const Message& message);
    void CheckTutorial(float dt, float alphaFactor);
    void Update(float dt);
    virtual bool StartTrainWindow(const std::string& step);
    // Places the shown window next to the point; its new position (the point
    // itself while no window is shown).
    IPoint GetArrowPosition(const IPoint& point);
    void DrawStep();
    bool IsActive() const { return windowShown; }
    std::string GetCurrentStepName() const { return windowShown ? currentStep : std::string(); }
    std::string GetStepName() const { return GetCurrentStepName(); }
    // The shown window's time since it was started (0 without one).
    float GetStepTime() const;
    bool IsClickAllowed(const IPoint& point);
    bool IsCurrentStepDue() const;
    void MouseMove(const IPoint& point);
    void MouseUp(const IPoint& point);

    // The window of a step, or none.
    Match3TrainWindow* Window(const std::string& step) const;

    float playTimer = -1.0f;
    bool windowShown = false;
    bool noMatchShown = false;
    float checkTimer = 0.0f;
    int swaps = 0;
    int noMatchCount = 0;
    int levelNumber = 0;
    int mode = 2;
    bool checksEnabled = false;
    std::map<std::string, std::unique_ptr<Match3TrainWindow>> windows;
    bool timerLock = false;
    bool hiding = false;
    float alphaFactor = 1.0f;
    float stepAlpha = 1.0f;
    float elapsed = 0.0f;
    std::string currentStep;

private:
    void RunChecks();
    void OnSwap(const Message& message);
    Match3TrainWindow* Shown() const;
};

// Sends the message to the tutorial when one exists.
void SendToTutorial(const Message& message);

// Sends the message to the board: the widget "Match3" of the layer "Match3".
// Without one the message is dropped, and that is logged once.
void SendToMatch3Board(const Message& message);

// Hides the tutorial window: its widget "TrainWindow" on the top layer gets
// "Hide", when the top layer has one. The two texts are not used.
void HideTrainWindowLayer(const std::string& first, const std::string& second);
