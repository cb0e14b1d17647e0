#include "match3/Match3Tutorial.h"

#include "base/BoundedXml.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "core/Xml.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"

namespace {

Match3Tutorial* current = nullptr;

const char* const kFile = "TutorialMatch3.xml";
const std::size_t kMaxFileSize = 1 << 20;
const int kMaxFileDepth = 16;
const char* const kNoMatchStep = "TutorialMatch3NoMatch";

bool NotDone(const char* step)
{
    return !gameInfo.IsHintDone(step);
}

} // namespace

Match3Tutorial::Match3Tutorial()
{
    current = this;
}

Match3Tutorial::~Match3Tutorial()
{
    if (current == this)
        current = nullptr;
}

Match3Tutorial* Match3Tutorial::Instance()
{
    return current;
}

Match3Tutorial* Match3Tutorial::LoadCellTextures()
{
    Match3Tutorial* tutorial = new Match3Tutorial();
    tutorial->Load();
    TutorialCells::LoadTextures();
    Match3Hint::LoadTexture();
    return tutorial;
}

// ---- windows ------------------------------------------------------------------------------------

void Match3Tutorial::Load()
{
    // A step still on screen ends as if its window had gone, so the clock is
    // unlocked once and no freed window stays current.
    if (windowShown)
        AcceptMessage(Message("KillTrainWindow"));
    windows.clear();
    Xml::TiXmlDocument document;
    if (LoadBoundedXml(document, kFile, kMaxFileSize, kMaxFileDepth) && document.RootElement()) {
        for (TiXmlElement* element = document.RootElement()->FirstChildElement("TrainLayer"); element;
             element = element->NextSiblingElement("TrainLayer")) {
            std::string name;
            if (!GetXmlAttribute(element, "name", name) || name.empty()) {
                appLog.WriteError("Match3", std::string("A tutorial window in \"") + kFile +
                                                "\" has no \"name\" and is left out");
                continue;
            }
            std::unique_ptr<Match3TrainWindow> window(new Match3TrainWindow());
            if (!window->Read(element)) {
                appLog.WriteError("Match3", "The tutorial step \"" + name + "\" is missing");
                continue;
            }
            windows[name] = std::move(window);
        }
    } else {
        appLog.WriteError("Match3", std::string("The match-3 tutorial could not read \"") + kFile + "\"");
    }
    if (!Window(kNoMatchStep))
        appLog.WriteError("Match3", std::string("\"") + kFile + "\" has no window \"" + kNoMatchStep +
                                        "\"; swaps without a match explain nothing");
    currentStep.clear();
    timerLock = true;
}

void Match3Tutorial::Clear()
{
    windows.clear();
    currentStep.clear();
    windowShown = false;
}

Match3TrainWindow* Match3Tutorial::Window(const std::string& step) const
{
    auto found = windows.find(step);
    return found != windows.end() ? found->second.get() : nullptr;
}

Match3TrainWindow* Match3Tutorial::Shown() const
{
    return windowShown ? Window(currentStep) : nullptr;
}

bool Match3Tutorial::StartTrainWindow(const std::string& step)
{
    Match3TrainWindow* window = Window(step);
    if (!window) {
        // The step on screen stays current: forgetting it would leave its
        // window without updates and the clock locked.
        if (!windowShown)
            currentStep.clear();
        return false;
    }
    if (!gameInfo.isHintsEnabled() || windowShown || gameInfo.IsHintDone(step))
        return false;
    SendToMatch3Board(Message("LockClock"));
    windowShown = true;
    currentStep = step;
    gameInfo.ShowHint(step);
    window->AcceptMessage(Message("StartTrain"));
    appLog.Write("Tutorial window " + step + " opens", "Green");
    return true;
}

IPoint Match3Tutorial::GetArrowPosition(const IPoint& point)
{
    Match3TrainWindow* window = Shown();
    return window ? window->PlaceAt(point) : point;
}

float Match3Tutorial::GetStepTime() const
{
    const Match3TrainWindow* window = Shown();
    return window ? window->GetElapsed() : 0.0f;
}

// ---- per frame ---------------------------------------------------------------------------------

void Match3Tutorial::CheckTutorial(float dt, float alpha)
{
    elapsed += dt;
    SceneClock = elapsed;
    Update(dt);
    alphaFactor = alpha;
    if (checksEnabled && gameInfo.isHintsEnabled() && !windowShown) {
        checkTimer += dt;
        if (checkTimer > 0.0f && checkTimer < 1000.0f) {
            checkTimer = 2000.0f;
            AcceptMessage(Message("CheckTutorial"));
        }
        if (playTimer > 0.0f)
            playTimer += dt;
    }
    if (Match3TrainWindow* window = Shown())
        window->Update(dt);
}

void Match3Tutorial::Update(float dt)
{
    if (hiding)
        stepAlpha = std::max(stepAlpha - dt, 0.0f);
    else
        stepAlpha = std::min(stepAlpha + dt, 1.0f);
}

void Match3Tutorial::DrawStep()
{
    Match3TrainWindow* window = Shown();
    if (!window)
        return;
    PushAlpha(stepAlpha * alphaFactor);
    window->Draw();
    PopAlpha();
}

// ---- mouse -------------------------------------------------------------------------------------

bool Match3Tutorial::IsClickAllowed(const IPoint& point)
{
    Match3TrainWindow* window = Shown();
    return window && window->MouseDown(point);
}

bool Match3Tutorial::IsCurrentStepDue() const
{
    const Match3TrainWindow* window = Shown();
    return window && window->GetElapsed() < window->minimumTime;
}

void Match3Tutorial::MouseMove(const IPoint& point)
{
    if (Match3TrainWindow* window = Shown())
        window->MouseMove(point);
}

void Match3Tutorial::MouseUp(const IPoint& point)
{
    if (Match3TrainWindow* window = Shown())
        window->MouseUp(point);
}

// ---- messages ----------------------------------------------------------------------------------

void Match3Tutorial::AcceptMessage(const Message& message)
{
    if (message.is("CheckTutorial")) {
        if (checksEnabled && gameInfo.isHintsEnabled() && !windowShown)
            RunChecks();
    } else if (message.is("OnChangeStateTutotial")) {
        hiding = !message.getData().empty();
        playTimer = hiding ? -1.0f : 0.1f;
    } else if (message.is("OnHideTutorial")) {
        SendToMatch3Board(Message("ClearTutorialCells"));
    } else if (message.is("KillTrainWindow")) {
        SendToMatch3Board(Message("UnlockClock"));
        windowShown = false;
        currentStep.clear();
        checkTimer = -1.0f;
    } else if (message.is("OnStartLevel")) {
        AcceptMessage(Message("HideTrainLayer"));
        checkTimer = -2000.0f;
        swaps = 0;
        noMatchCount = 0;
        levelNumber = message.getIntegerParam();
    } else if (message.is("HideTrainLayer")) {
        if (Match3TrainWindow* window = Shown())
            window->AcceptMessage(Message("Hide"));
    } else if (message.is("TutorialMatch3TimerLock")) {
        timerLock = true;
    } else if (message.is("TutorialMatch3TimerUnlock")) {
        if (!gameInfo.isRelaxMode())
            timerLock = false;
    } else if (message.is("TutorialUnlock")) {
        checkTimer = -2.0f;
        noMatchShown = false;
        Message copy(message);
        mode = copy.getVariables().findName("mode") && copy.getVariables().getBool("mode") ? 1 : 2;
    } else if (message.is("TutorialLock")) {
        checkTimer = -20000.0f;
    } else if (message.is("OnSwapChip")) {
        OnSwap(message);
    } else if (message.is("OnStopField")) {
        checksEnabled = true;
    } else if (Match3TrainWindow* window = Window(currentStep)) {
        window->AcceptMessage(message);
    }
}

void Match3Tutorial::RunChecks()
{
    // Sends the board a step message; true when a window is now shown.
    auto ask = [this](const Message& message) {
        SendToMatch3Board(message);
        return windowShown;
    };

    if (NotDone("TutorialMatch3First") && mode == 2) {
        SendToMatch3Board(Message("StartTutorialFirst"));
        return;
    }
    if (levelNumber == 0 && playTimer > 60.0f && NotDone("TutorialMatch3Gold") && mode == 2 &&
        ask(Message("CheckGolden"))) {
        playTimer = -1.0f;
        return;
    }
    if (NotDone("TutorialMatch3Box") && ask(Message("CheckBox")))
        return;
    if (NotDone("TutorialMatch3Ace") && ask(Message("CheckAce")))
        return;
    if (NotDone("TutorialMatch3Timer") && !timerLock && !gameInfo.isRelaxMode()) {
        timerLock = true;
        if (StartTrainWindow("TutorialMatch3Timer"))
            return;
    }
    if (NotDone("TutorialMatch3Eye") && levelNumber < 5 && StartTrainWindow("TutorialMatch3Eye")) {
        BlickButtonName = "match3EyeButton";
        return;
    }
    if (NotDone("TutorialMatch3Petarda") && ask(Message("CheckBomb", "1")))
        return;
    if (NotDone("TutorialMatch3Bomb") && ask(Message("CheckBomb", "2")))
        return;
    if (NotDone("TutorialMatch3Hive"))
        SendToMatch3Board(Message("CheckHive"));
}

void Match3Tutorial::OnSwap(const Message& message)
{
    ++swaps;
    checkTimer = -1.5f;
    checksEnabled = false;
    Message copy(message);
    const bool matched = copy.getVariables().findName("matchExist") && copy.getVariables().getBool("matchExist");
    if (noMatchShown || levelNumber > 2 || matched) {
        noMatchCount = 0;
        return;
    }
    ++noMatchCount;
    if (!gameInfo.isHintsEnabled() || windowShown || noMatchCount % 2 != 0)
        return;
    Match3TrainWindow* window = Window(kNoMatchStep);
    if (!window)
        return;
    noMatchShown = true;
    windowShown = true;
    SendToMatch3Board(Message("LockClock"));
    currentStep = kNoMatchStep;
    window->AcceptMessage(Message("StartTrain"));
    appLog.Write(std::string("Tutorial window ") + kNoMatchStep + " opens", "Green");
}

// ---- delivery -----------------------------------------------------------------------------------

void SendToTutorial(const Message& message)
{
    if (Match3Tutorial* tutorial = Match3Tutorial::Instance())
        tutorial->AcceptMessage(message);
}

void SendToMatch3Board(const Message& message)
{
    Core::GUIManager& layers = Core::guiManager();
    Layer* layer = layers.HasLayer("Match3") ? layers.getLayer("Match3") : nullptr;
    GUI::Widget* board = layer ? layer->getWidget("Match3") : nullptr;
    if (!board) {
        static bool told = false;
        if (!told)
            appLog.WriteError("Match3", "No widget \"Match3\" in the layer \"Match3\": the tutorial's messages are dropped");
        told = true;
        return;
    }
    board->AcceptMessage(message);
}

void HideTrainWindowLayer(const std::string&, const std::string&)
{
    Layer* top = Core::screen().GetTopLayer();
    if (GUI::Widget* window = top ? top->getWidget("TrainWindow") : nullptr)
        window->AcceptMessage(Message("Hide"));
}
