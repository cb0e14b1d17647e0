/*
 * Records what the match-3 tutorial is told and keeps the cell lists of the hint and the tutorial
 * marks. The live tutorial registers itself in a file-local pointer, through which SendToTutorial
 * forwards messages or drops them when it is null. Marks enter through Build, are flagged by
 * MarkAll and leave in the next Update.
 */
#include "Match3Tutorial.h"

#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"

namespace {

Match3Tutorial* current = nullptr;

} // namespace

Match3Tutorial::Match3Tutorial()
{
    current = this;
}

Match3Tutorial::~Match3Tutorial()
{
    // The test matters when two instances overlap: with A made and then B, destroying A must leave
    // B current.
    if (current == this)
        current = nullptr;
}

Match3Tutorial* Match3Tutorial::Instance()
{
    return current;
}

void Match3Tutorial::Clear()
{
}

void Match3Tutorial::Load()
{
}

void Match3Tutorial::AcceptMessage(const Message& message)
{
    received.push_back(message);
}

void Match3Tutorial::CheckTutorial(float, float)
{
    ++checks;
}

bool Match3Tutorial::StartTrainWindow(const std::string& step)
{
    windowsAsked.push_back(step);
    // The request is recorded either way; openableSteps starts empty, so the answer is false until
    // a step is put in it.
    return openableSteps.count(step) > 0;
}

IPoint Match3Tutorial::GetArrowPosition(const IPoint& point)
{
    return point;
}

bool Match3Tutorial::IsClickAllowed(const IPoint&)
{
    return true;
}

void Match3Tutorial::MouseMove(const IPoint&)
{
}

void Match3Tutorial::MouseUp(const IPoint&)
{
}

void Match3Tutorial::Update(float)
{
}

void Match3Tutorial::DrawStep()
{
}

void SendToTutorial(const Message& message)
{
    if (Match3Tutorial* tutorial = Match3Tutorial::Instance())
        tutorial->AcceptMessage(message);
}

void Match3Hint::Show(const IPoint& cell)
{
    // Replaces the cells of an earlier hint, so HasCells stays true until Reset.
    cells.assign(1, cell);
}

void Match3Hint::ShowPair(const IPoint& first, const IPoint& second)
{
    cells = {first, second};
}

void Match3Hint::Update(float)
{
}

void Match3Hint::Draw()
{
}

TutorialCells::~TutorialCells() = default;

void TutorialCells::Build(const std::string& kind, const IPoint& position)
{
    Mark mark;
    mark.kind = kind;
    mark.position = position;
    marks.push_back(mark);
}

void TutorialCells::MarkAll()
{
    for (Mark& mark : marks)
        mark.finished = true;
}

void TutorialCells::Update(float)
{
    // Unfinished marks keep their order; flagged ones stay in the list until this runs.
    std::vector<Mark> kept;
    for (const Mark& mark : marks)
        if (!mark.finished)
            kept.push_back(mark);
    marks.swap(kept);
}

void TutorialCells::DrawGoldAndSimple()
{
}

void TutorialCells::DrawOthers()
{
}

void HideTrainWindowLayer(const std::string&, const std::string&)
{
    Layer* top = Core::screen().GetTopLayer();
    if (GUI::Widget* window = top ? top->getWidget("TrainWindow") : nullptr)
        window->AcceptMessage(Message("Hide"));
}
