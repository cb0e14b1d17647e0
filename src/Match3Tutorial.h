#pragma once
// The match-3 tutorial, the idle move hint and the tutorial cell marks, in
// their least form: they note what the board and the clock tell them and
// show nothing yet. No tutorial step ever runs.

#include "core/Message.h"
#include "core/Types.h"

#include <set>
#include <string>
#include <vector>

// The program's one match-3 tutorial. The screen makes it before the board
// and destroys it with itself; while none exists, what would go to it is
// dropped.
class Match3Tutorial
{
public:
    Match3Tutorial();
    ~Match3Tutorial();
    Match3Tutorial(const Match3Tutorial&) = delete;
    Match3Tutorial& operator=(const Match3Tutorial&) = delete;

    // The tutorial that exists now, or none.
    static Match3Tutorial* Instance();

    void Clear();
    void Load();
    void AcceptMessage(const Message& message);
    bool IsActive() const { return false; }
    bool IsCurrentStepDue() const { return false; }
    const std::string& GetStepName() const { return stepName; }
    float GetStepTime() const { return 0.0f; }
    void CheckTutorial(float dt, float alpha);
    bool StartTrainWindow(const std::string& step);
    IPoint GetArrowPosition(const IPoint& point);
    bool IsClickAllowed(const IPoint& point);
    void MouseMove(const IPoint& point);
    void MouseUp(const IPoint& point);
    void Update(float dt);
    void DrawStep();

    // What it was told, in order.
    std::vector<Message> received;
    int checks = 0;
    // Every step it was asked to open, in order, and the steps whose window
    // it opens (none in the game until the tutorial has its steps).
    std::vector<std::string> windowsAsked;
    std::set<std::string> openableSteps;

private:
    std::string stepName;
};

// Sends the message to the tutorial when one exists.
void SendToTutorial(const Message& message);

// Hides the tutorial window: its widget "TrainWindow" on the top layer gets
// "Hide", when the top layer has one. The two texts are not used.
void HideTrainWindowLayer(const std::string& first, const std::string& second);

// The light frame that shows the player a possible move after a while.
class Match3Hint
{
public:
    void SetPosition(const IPoint& point) { position = point; }
    void Show(const IPoint& cell);
    void ShowPair(const IPoint& first, const IPoint& second);
    bool HasCells() const { return !cells.empty(); }
    void Reset() { cells.clear(); }
    void Update(float dt);
    void Draw();

    IPoint position;
    // Board positions of the cells it frames.
    std::vector<IPoint> cells;
};

// Blinking highlights of the cells a tutorial step points at.
class TutorialCells
{
public:
    struct Mark
    {
        std::string kind;  // "simple", "gold", "ace", "box1", "box2", "box3"
        IPoint position;
        bool finished = false;
    };

    TutorialCells() = default;
    ~TutorialCells();
    TutorialCells(const TutorialCells&) = delete;
    TutorialCells& operator=(const TutorialCells&) = delete;

    void Build(const std::string& kind, const IPoint& position);
    // Every mark fades out and goes.
    void MarkAll();
    void Update(float dt);
    // The marks of the kinds "gold" and "simple", then all others.
    void DrawGoldAndSimple();
    void DrawOthers();
    void Clear() { marks.clear(); }

    std::vector<Mark> marks;
};
