#include "match3/Match3Widget.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "customers/CustomersWidget.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "match3/LevelEditor.h"
#include "base/LuaCalls.h"
#include "match3/Chip.h"
#include "match3/Match3Clock.h"
#include "match3/Match3Field.h"
#include "match3/Match3Tutorial.h"

#include "core/Convert.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "gui/EffectLibrary.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"
#include "platform/InputFeed.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

namespace {

const char* const kCustomersFile = "CustomersSettings.xml";
const std::size_t kMaxCustomersFileSize = 16 * 1024 * 1024;
const int kMaxCustomersFileDepth = 256;
// After level 129 the game goes on with level 29.
const int kLastLevel = 129;
const int kLevelAfterLast = 29;
// The developer's collector-level key cycles through these.
const int kCollectorLevels = 46;
// The most time a saved level can have used (seconds).
const float kLongestTimeUsed = 1.0e6f;
// A level's end played out at once when the game closes: steps and their
// length (a minute at most).
const int kClosingSteps = 600;
const float kClosingStep = 0.1f;

// A widget of a loaded layer, or none; a missing layer is not an error here.
GUI::Widget* FindWidget(const std::string& layerName, const std::string& widgetName)
{
    Core::GUIManager& layers = Core::guiManager();
    if (!layers.HasLayer(layerName))
        return nullptr;
    Layer* layer = layers.getLayer(layerName);
    return layer ? layer->getWidget(widgetName) : nullptr;
}

// True when the element's "Level" holds rows "Line" and "Chip" texts of
// columns letters each.
bool SavedBoardComplete(const TiXmlElement& saved, int columns, int rows)
{
    const TiXmlElement* level = saved.FirstChildElement("Level");
    if (!level)
        return false;
    int lines = 0, chips = 0;
    for (const TiXmlElement* e = level->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* text = e->GetText();
        const std::size_t length = text ? std::char_traits<char>::length(text) : 0;
        if (length != static_cast<std::size_t>(columns))
            return false;
        if (e->ValueStr() == "Line")
            ++lines;
        else if (e->ValueStr() == "Chip")
            ++chips;
    }
    return lines == rows && chips == rows;
}

GUI::Widget* FindStatistic()
{
    return FindWidget(gameInfo.IsBonusLevel() ? "BonusMatch3Statistic" : "Match3Statistic", "Statistic");
}

// "%.6f" without trailing zeros or a trailing point.
std::string TrimmedDecimal(float value)
{
    std::string text = Core::FormatDouble("%.6f", value);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text == "-0" || text.empty() ? "0" : text;
}

bool DevMode()
{
    return gameInfoInstance && gameInfoInstance->getGlobalBool("DevMode", false);
}

// The message to the tutorial about the kind of level.
Message TutorialUnlock(bool collector)
{
    Message message("TutorialUnlock");
    message.getVariables().setBool("mode", collector);
    return message;
}

} // namespace

GUI::Widget* CreateMatch3Widget(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<Match3Widget>(element);
}

// ---- construction -------------------------------------------------------------------------

Match3Widget::Match3Widget(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    // A tutorial left over from an earlier screen goes with it.
    if (Match3Tutorial* old = Match3Tutorial::Instance()) {
        old->Clear();
        delete old;
    }
    TiXmlElement* clockElement = element ? element->FirstChildElement("Clock") : nullptr;
    if (!clockElement)
        appLog.WriteError("Match3", "The match-3 screen \"" + name + "\" has no \"Clock\" element; its clock has no settings");
    clock = new Match3Clock(clockElement);
    if (TiXmlElement* editorElement = element ? element->FirstChildElement("Editor") : nullptr)
        editor = new LevelEditor(GetXmlAttributeString(editorElement, "name"), editorElement);
    AddChild(clock);
    if (editor)
        AddChild(editor);
}

Match3Widget::~Match3Widget()
{
    Platform::UnregisterFeedTestAction("win");
    Platform::UnregisterFeedTestAction("play");
    if (levelRunning && !bonusLevel && field)
        SaveLevelState();
    DestroyLevelParts();
    RemoveChild(clock);
    delete clock;
    if (editor) {
        RemoveChild(editor);
        delete editor;
    }
}

void Match3Widget::CreateLevelParts()
{
    // A second "FirstStartLayer" starts the parts afresh.
    DestroyLevelParts();
    Match3Tutorial::LoadCellTextures();
    customers = new CustomersWidget();
    customers->Init();
    field = new Match3Field();
    field->SetClock(clock);
    customers->SetClock(clock);
    interface.LoadSettings(this);
    interface.SetClock(clock);
    interface.LoadTimerBackdrop();
}

void Match3Widget::DestroyLevelParts()
{
    delete field;
    field = nullptr;
    if (customers) {
        customers->Destroy();
        delete customers;
        customers = nullptr;
    }
    if (Match3Tutorial* tutorial = Match3Tutorial::Instance()) {
        tutorial->Clear();
        delete tutorial;
    }
}

bool Match3Widget::TutorialActive() const
{
    const Match3Tutorial* tutorial = Match3Tutorial::Instance();
    return tutorial && tutorial->IsActive();
}

// ---- input ----------------------------------------------------------------------------------

bool Match3Widget::MouseDown(const IPoint& point)
{
    if (!tutorialStep.empty())
        return tutorialStep == "FirstMatch32" && field && field->OnChipClick(point);
    Match3Tutorial* tutorial = Match3Tutorial::Instance();
    if (tutorial) {
        tutorial->IsClickAllowed(point);
        if (tutorial->IsCurrentStepDue())
            return false;
    }
    if (interface.GetState() == Match3Interface::EyeView) {
        Core::messageManager.putMessage(Message("EYE_BUTTON_UNPRESSED"));
        return true;
    }
    if (fieldLocked && !TutorialActive())
        return false;
    return interface.MouseDown(point) || (customers && customers->IsUnderMouse(point)) ||
           (field && field->OnChipClick(point));
}

void Match3Widget::MouseDoubleClick(const IPoint& point)
{
    if (field && (!fieldLocked || TutorialActive()))
        field->OnChipDoubleClick(point);
}

void Match3Widget::MouseMove(const IPoint& point)
{
    if (!tutorialStep.empty()) {
        if (tutorialStep == "FirstMatch32" && field)
            field->MouseMove(point);
        return;
    }
    Match3Tutorial* tutorial = Match3Tutorial::Instance();
    if (tutorial)
        tutorial->MouseMove(point);
    if ((tutorial && tutorial->IsCurrentStepDue()) || (fieldLocked && !TutorialActive()))
        return;
    if (customers)
        customers->DevMouseMove(point);
    interface.MouseMove(point);
    if (field)
        field->MouseMove(point);
}

void Match3Widget::MouseUp(const IPoint& point)
{
    if (!tutorialStep.empty()) {
        if (tutorialStep == "FirstMatch32" && field)
            field->MouseUp(point);
        return;
    }
    Match3Tutorial* tutorial = Match3Tutorial::Instance();
    if (tutorial)
        tutorial->MouseUp(point);
    if ((tutorial && tutorial->IsCurrentStepDue()) || (fieldLocked && !TutorialActive()))
        return;
    interface.MouseUp(point);
    if (field)
        field->MouseUp(point);
}

// ---- drawing and update -----------------------------------------------------------------------

void Match3Widget::Draw()
{
    interface.DrawBack();
    if (field)
        field->Draw();
    if (customers)
        customers->Draw();
    if (field)
        field->DrawOverlay();
    interface.DrawFront();
    if (Match3Tutorial* tutorial = Match3Tutorial::Instance())
        tutorial->DrawStep();
}

void Match3Widget::ForgetStatisticFigures()
{
    lastMoney.clear();
    lastCounts.reset();
}

void Match3Widget::KeepStatisticFigures()
{
    GUI::Widget* statistic = FindStatistic();
    if (!statistic)
        return;
    const std::string money = statistic->QueryState(Message("Get Money")).getData();
    if (!money.empty())
        lastMoney = money;
    const Message counts = statistic->QueryState(Message("Get Counts"));
    if (counts.is("Counts"))
        lastCounts = counts.getVariables();
}

void Match3Widget::Update(float dt)
{
    UpdateLevel(dt);
    // What the frame counted is kept for a save after the layers are gone.
    if (levelRunning)
        KeepStatisticFigures();
}

void Match3Widget::UpdateLevel(float dt)
{
    if (fieldLocked)
        return;
    if (!tutorialStep.empty()) {
        if (tutorialStep == "FirstMatch32" && field)
            field->Update(dt);
        interface.Update(dt);
        if (Match3Tutorial* tutorial = Match3Tutorial::Instance())
            tutorial->Update(dt);
        if (customers)
            customers->Update(dt);
        return;
    }
    if (helpMode)
        return;
    interface.Update(dt);
    if (customers)
        customers->Update(dt);
    if (field)
        field->Update(dt);
    if (feedPlays)
        FeedPlayerStep(dt);

    if (customerTimer >= 0.0f) {
        customerTimer -= dt;
        if (((levelRunning && !timeOver) || mode == Normal) && customerTimer <= 0.0f && customers)
            customerTimer = customers->UpdateQueue();
    }

    if (levelRunning) {
        if (mode == Normal && lastCellDead) {
            EndLevel(false);
            levelRunning = false;
        } else if (mode == Collector && lastCustomersServed) {
            EndLevel(false);
            lastCustomersServed = false;
            levelRunning = false;
        }
    }
    if (field && field->IsGoldenCleared())
        lastCellDead = true;
}

// ---- levels -------------------------------------------------------------------------------------

void Match3Widget::BeginLoadedLevel(float clockTime, float levelTime)
{
    if (GUI::Widget* screen = FindWidget("Match3", "Match3"))
        screen->AcceptMessage(Message("start start level effect"));
    clock->SetLevelTime(clockTime);
    customers->StartLevel(clock->GetTimeLeft(), mode == Collector);
    timeOver = levelTime < 0.1f;
    interface.StartLevel();
    customerTimer = 0.0f;
    lastCellDead = false;
    lastCustomersServed = false;
    levelRunning = true;
    ForgetStatisticFigures();
    KeepStatisticFigures();
    RegisterFeedActions();
}

void Match3Widget::RegisterFeedActions()
{
    // A fed test run wins the level as a player does: the board's last
    // golden cell cleared, or a collector level's last customer served; the
    // next update ends the level, and the statistics screen and its money
    // follow.
    Platform::RegisterFeedTestAction("win", [this] {
        if (!levelRunning || !field || !customers) {
            appLog.WriteBlack("No match-3 level runs to win");
            return;
        }
        if (mode == Collector)
            lastCustomersServed = true;
        else
            lastCellDead = true;
    });
    // A fed test run plays the level by the mouse: each time the board
    // waits for a move, the swap a player aiming at the goal would see is
    // made by a press on one chip and a release on the other (the board's
    // own input decides), until the level ends.
    feedPlays = false;
    feedPassed.clear();
    feedLast = {IPoint(-1, -1), IPoint(-1, -1)};
    Platform::RegisterFeedTestAction("play", [this] {
        if (!levelRunning || !field) {
            appLog.WriteBlack("No match-3 level runs to play");
            return;
        }
        feedPlays = true;
        feedPause = 0.0f;
    });
}

void Match3Widget::FeedPlayerStep(float dt)
{
    if (!levelRunning || !field) {
        feedPlays = false;
        return;
    }
    feedPause -= dt;
    // The board takes a move while a tutorial window shows (the move closes
    // it), but not in the window's first second.
    const Match3Tutorial* tutorial = Match3Tutorial::Instance();
    if (feedPause > 0.0f || field->state != 2 || field->stopped || field->fading || field->hidden ||
        (fieldLocked && !TutorialActive()) || helpMode || (!tutorialStep.empty() && tutorialStep != "FirstMatch32") ||
        (tutorial && tutorial->IsCurrentStepDue()))
        return;
    Match3Field::Swap swap;
    std::vector<Match3Field::Swap> passed;
    for (const auto& p : feedPassed)
        passed.push_back({p.first, p.second});
    if (!field->PlayerSwap(swap, passed)) {
        // Every swap left was passed over: they may take now.
        feedPassed.clear();
        if (!field->PlayerSwap(swap))
            return;
    }
    if (swap.a == feedLast.first && swap.b == feedLast.second && field->selectedCell == IPoint(-1, -1) &&
        field->swapsTaken == feedSwapsTaken) {
        // The board still offers the swap made last and took none since: it
        // did not take it.
        appLog.WriteBlack("Input feed: the board did not take the swap of (" + std::to_string(swap.a.x) + ", " +
                          std::to_string(swap.a.y) + "); the player tries another");
        feedPassed.emplace_back(swap.a, swap.b);
        feedLast = {IPoint(-1, -1), IPoint(-1, -1)};
        return;
    }
    feedLast = {swap.a, swap.b};
    feedSwapsTaken = field->swapsTaken;
    const IPoint from = field->CellScreenCentre(swap.a), to = field->CellScreenCentre(swap.b);
    const IPoint selected = field->selectedCell;
    feedPause = 0.5f;
    if (selected != IPoint(-1, -1)) {
        // A chip stays picked (a press whose drag the board did not take):
        // a click on a neighbour swaps it, a click on it lets it go.
        if ((selected == swap.a || selected == swap.b) && swap.a != swap.b) {
            const IPoint other = field->CellScreenCentre(selected == swap.a ? swap.b : swap.a);
            appLog.WriteBlack("Input feed: the player swaps the picked chip with a click");
            Platform::FeedClickAt(other.x, other.y);
        } else {
            const IPoint at = field->CellScreenCentre(selected);
            Platform::FeedClickAt(at.x, at.y);
        }
        return;
    }
    appLog.WriteBlack("Input feed: the player swaps (" + std::to_string(swap.a.x) + ", " + std::to_string(swap.a.y) +
                      ") and (" + std::to_string(swap.b.x) + ", " + std::to_string(swap.b.y) + ")");
    const Cell* cell = field->GetCell(swap.a);
    if (swap.a == swap.b && cell && cell->chip && cell->chip->GetBombLevel() > 0)
        Platform::FeedDoubleClickAt(from.x, from.y);
    else if (swap.a == swap.b)
        Platform::FeedClickAt(from.x, from.y);
    else
        Platform::FeedDrag(from.x, from.y, to.x, to.y);
}

void Match3Widget::StartLevel()
{
    if (!field || !customers)
        return;
    bonusLevel = false;
    AcceptMessage(Message("UnlockField"));
    if (gameInfo.GetSavedLevelType() == "match3") {
        ContinueSavedLevel();
        return;
    }
    int number = gameInfo.getLocalInt("GardenLevelNumber", 0);
    lastCustomersServed = false;
    const std::string kind = gameInfo.getLocalString("next level type", "match3");
    if (kind != "match3" && kind != "collector") {
        // Another kind of level (a hidden-object one) is not played here.
        appLog.WriteError("Match3", "The next level's kind \"" + kind +
                                        "\" is neither \"match3\" nor \"collector\"; no match-3 level starts");
        return;
    }
    mode = kind == "match3" ? Normal : Collector;
    levelRunning = false;
    if (mode == Collector) {
        VariableSet record = LoadCollectorLevels(gameInfo.getLocalInt("CurCollectorLevel", 1));
        if (!record.findName("levelNumber"))
            return;
        gameInfo.setLocalString("curChipSet", record.getString("chipsSet"));
        number = record.getInt("levelNumber");
        interface.ReloadVegetableTable();
    }
    appLog.WriteBlack("Start Match3 Level " + std::to_string(number));
    if (!field->LoadNewLevel(number, mode == Collector))
        return;
    const float levelTime = field->GetLevelTime(-1);
    float clockTime = levelTime;
    if (!gameInfo.isRelaxMode())
        clockTime *= gameInfo.getLocalFloat("TimeMult", 1.0f);
    BeginLoadedLevel(clockTime, levelTime);
}

void Match3Widget::ContinueSavedLevel()
{
    if (!field || !customers)
        return;
    TiXmlElement* saved = gameInfo.GetSavedLevel();
    if (!saved)
        return;
    bonusLevel = false;
    float money = 0.0f, timeLeft = 0.0f, timeUsed = -1.0f;
    int id = 0;
    Core::ScanFloat(GetXmlAttributeString(saved, "money").c_str(), money);
    Core::ScanFloat(GetXmlAttributeString(saved, "timePass").c_str(), timeLeft);
    Core::ScanFloat(GetXmlAttributeString(saved, "timeUsed").c_str(), timeUsed);
    Core::ScanInt(GetXmlAttributeString(saved->FirstChildElement("Level"), "id").c_str(), id);
    mode = GetXmlAttributeString(saved, "levelType") == "COLLECTORMODE" ? Collector : Normal;
    gameInfo.setLocalString("next level type", ModeName());
    lastCustomersServed = false;
    levelRunning = false;

    appLog.WriteBlack("Start Match3 Level " + std::to_string(id));
    if (!field->LoadSavedLevel(saved)) {
        // The level it names is not the one in the list: a new level starts.
        gameInfo.SetSavedLevel(nullptr);
        StartLevel();
        return;
    }
    const float levelTime = field->GetLevelTime(-1);
    const float clockTime = levelTime * gameInfo.getLocalFloat("TimeMult", 1.0f);
    clock->SetLevelTime(clockTime);
    clock->SetTimeLeft(timeLeft);
    // The level goes on with the time it had used; a record without it (or
    // with a time no level takes) counts the time its clock has run down.
    if (!(timeUsed >= 0.0f && timeUsed <= kLongestTimeUsed)) {
        const float runDown = clockTime - timeLeft;
        timeUsed = runDown > 0.0f && runDown <= kLongestTimeUsed ? runDown : 0.0f;
    }
    clock->SetTimeUsed(timeUsed);
    customers->StartLevel(timeLeft, mode == Collector);
    if (mode == Collector) {
        customers->LoadLevelCustomers(saved->FirstChildElement("Customers"));
        customers->Update(0.0f);
    }
    field->Update(100.0f);
    timeOver = levelTime < 0.1f;
    interface.StartLevel();
    interface.Update(100.0f);
    if (GUI::Widget* statistic = FindStatistic()) {
        statistic->AcceptMessage(Message("Set Chips Money", FloatToStringE(money)));
        // What the level had counted before it was left counts on.
        Message counts("Set Counts");
        if (const TiXmlElement* kept = saved->FirstChildElement("Statistic"))
            for (const TiXmlAttribute* a = kept->FirstAttribute(); a; a = a->Next())
                counts.getVariables().setString(a->Name(), a->Value());
        statistic->AcceptMessage(counts);
    }
    customerTimer = 0.0f;
    lastCellDead = false;
    lastCustomersServed = false;
    levelRunning = true;
    ForgetStatisticFigures();
    KeepStatisticFigures();
    AcceptMessage(Message("UnlockField"));
    appLog.WriteBlack("The board of Match3 Level " + std::to_string(id) + " is laid out as it was left");
    RegisterFeedActions();
}

void Match3Widget::StartBonusLevel()
{
    if (!field || !customers)
        return;
    bonusLevel = true;
    AcceptMessage(Message("UnlockField"));
    const int bonus = gameInfo.getLocalInt("CurBonusLevel", 0);
    lastCustomersServed = false;
    mode = Collector;
    levelRunning = false;
    VariableSet record = LoadCollectorLevels(bonus);
    if (!record.findName("levelNumber"))
        return;
    gameInfo.setLocalString("curChipSet", record.getString("chipsSet"));
    const int number = record.getInt("levelNumber");
    interface.ReloadVegetableTable();
    appLog.WriteBlack("Start Match3 Level " + std::to_string(number));
    if (!field->LoadNewLevel(number, true))
        return;
    const float levelTime = field->GetLevelTime(-1);
    BeginLoadedLevel(levelTime, levelTime);
}

VariableSet Match3Widget::LoadCollectorLevels(int number)
{
    VariableSet record;
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(kCustomersFile, text, kMaxCustomersFileSize, kMaxCustomersFileDepth, found)) {
        if (!found)
            ReportAssertion("Assertion failed", "File CustomersSettings.xml not found!", "Match3Widget", __LINE__);
        return record;
    }
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("Match3", std::string(kCustomersFile) + ": Error while parsing XML-file: " + e.what() +
                                        " at byte " + std::to_string(e.where<char>() - text.data()));
        return record;
    }
    const rapidxml::xml_node<char>* root = document.first_node();
    const rapidxml::xml_node<char>* levels = root ? root->first_node("CustomersCollectorLevels") : nullptr;
    for (const rapidxml::xml_node<char>* level = levels ? levels->first_node("Level") : nullptr; level;
         level = level->next_sibling("Level")) {
        const rapidxml::xml_attribute<char>* id = level->first_attribute("id");
        int value = 0;
        if (!id || !Core::ScanInt(id->value(), value) || value != number)
            continue;
        const rapidxml::xml_attribute<char>* chipSet = level->first_attribute("chipSet");
        const rapidxml::xml_attribute<char>* layout = level->first_attribute("match3Levelid");
        int layoutNumber = 0;
        if (layout)
            Core::ScanInt(layout->value(), layoutNumber);
        record.setString("chipsSet", chipSet ? chipSet->value() : "");
        record.setInt("levelNumber", layoutNumber);
        return record;
    }
    appLog.WriteError("Match3", std::string(kCustomersFile) + " has no collector level " + std::to_string(number) +
                                    "; no level starts");
    return record;
}

void Match3Widget::EndLevel(bool timeOut)
{
    if (!field || !customers)
        return;
    Platform::UnregisterFeedTestAction("win");
    Platform::UnregisterFeedTestAction("play");
    feedPlays = false;
    // A level left half-way and taken up again is over now, won or lost:
    // the next Play brings the next level, not this one once more.
    if (!bonusLevel)
        gameInfo.SetSavedLevel(nullptr);
    gameInfo.ShowHint("FirstMatch34");
    customerTimer = 1.0f;
    field->StartLevelEndEffect(timeOut);
    customers->SetFinishMode();
    interface.FinishLevel();
    clock->Stop();
    appLog.WriteBlack("Match3 Level " + std::to_string(field->GetLevelId()) +
                      (timeOut ? " is over: its time is up" : " is won"));
    const int number = gameInfo.getLocalInt("GardenLevelNumber", 0);
    if (mode == Collector) {
        gameInfo.setLocalBool("AfterCollector", true);
    } else if (!timeOut) {
        UpdateShownLevelNumber("inc");
        if (number == 0)
            for (const char* hint : {"FirstMatch31", "FirstMatch32", "FirstMatch33", "FirstMatch34"})
                gameInfo.ShowHint(hint);
        const int next = number + 1;
        gameInfo.setLocalInt("GardenLevelNumber", next > kLastLevel ? kLevelAfterLast : next);
    }
}

void Match3Widget::SaveLevelState()
{
    if (!field)
        return;
    TiXmlElement saved("SavedLevel");
    // At quit time the layers are gone already: the figures last read stand.
    KeepStatisticFigures();
    saved.SetAttribute("money", lastMoney.empty() ? Core::FormatDouble("%e", 0.0) : lastMoney);
    saved.SetAttribute("timePass", TrimmedDecimal(clock->GetTimeLeft()));
    saved.SetAttribute("type", "match3");
    saved.SetAttribute("timeUsed", TrimmedDecimal(clock->GetTimeUsed()));
    field->SaveLevel(&saved);
    if (mode == Collector && customers)
        customers->SaveCustomers(&saved);
    // The level's counts so far, for its statistics when it is taken up.
    if (!lastCounts.values().empty()) {
        TiXmlElement counts("Statistic");
        for (const auto& count : lastCounts.values())
            if (const std::string* text = boost::get<std::string>(&count.second))
                counts.SetAttribute(count.first, *text);
        saved.InsertEndChild(counts);
    }
    // Only a whole board is stored; otherwise the previous record stays.
    if (SavedBoardComplete(saved, field->columns, field->rows))
        gameInfo.SetSavedLevel(&saved);
}

void Match3Widget::PlayOutTheEnd()
{
    // The board works the result out ("calc stat") once its last chips have
    // settled after the level's end (its state 4).
    if (!field || levelRunning)
        return;
    for (int step = 0; step < kClosingSteps && field->state == 4; ++step)
        field->Update(kClosingStep);
}

void Match3Widget::ClearLevel()
{
    if (field)
        field->ClearBoard();
    if (customers)
        customers->ResetArrivals();
}

void Match3Widget::UpdateShownLevelNumber(const std::string& command)
{
    if (command != "inc")
        return;
    const int shown = StringToInt(gameInfo.getLocalString("Match3LevelNumberForShow", "1"));
    gameInfo.setLocalString("Match3LevelNumberForShow", std::to_string(shown + 1));
}

// ---- messages -----------------------------------------------------------------------------------

bool Match3Widget::DeveloperKey(int key)
{
    switch (key) {
    case -116:  // F5: the level editor
        if (!editor)
            return false;
        ClearLevel();
        if (field)
            field->Hide(true);
        if (customers)
            customers->SetLocked(true);
        editor->SetDisabled(false);
        editorOpen = true;
        levelRunning = false;
        return true;
    case -114:  // F3: a level of the editor's list to play
        if (!editor)
            return false;
        editor->SetDisabled(false);
        editor->OpenList(1000);
        editorOpen = true;
        return true;
    case -27:
        Core::messageManager.putMessage(Message("end level"));
        return false;
    case '*':
    case '/': {
        gameSounds().FadeOutAllSample(0.0f);
        gameInfo.SetSavedLevel(nullptr);
        const int number = gameInfo.getLocalInt("GardenLevelNumber", 0);
        gameInfo.setLocalInt("GardenLevelNumber", key == '*' ? number + 1 : (number > 1 ? number - 1 : 0));
        ClearLevel();
        gameInfo.setLocalString("next level type", "match3");
        StartLevel();
        if (key == '*')
            interface.AcceptMessage(Message("StartMatch3Interface"));
        return true;
    }
    case 'k': {
        gameInfo.setLocalString("next level type", "collector");
        const int next = gameInfo.getLocalInt("CurCollectorLevel", 1) + 1;
        gameInfo.setLocalInt("CurCollectorLevel", next > kCollectorLevels ? 1 : next);
        ClearLevel();
        StartLevel();
        return true;
    }
    case 'p':
        LoadEffectLibrary("effects\\Match3Particles.pbi", "Common");
        LoadEffectLibrary("effects\\StatEffect.pbi", "Common");
        return false;
    case 'q':
        lastCellDead = true;
        EndLevel(false);
        levelRunning = false;
        return true;
    case 's':
        SaveLevelState();
        return false;
    default:
        return false;
    }
}

void Match3Widget::PassOn(const Message& message)
{
    if (field)
        field->AcceptMessage(message);
    interface.AcceptMessage(message);
    clock->AcceptMessage(message);
    if (customers)
        customers->AcceptMessage(message);
}

void Match3Widget::ApplyEditorRules(const Message& message, bool devMode)
{
    if (!editor)
        return;
    if (message.is("KeyPress") && devMode) {
        const int key = StringToInt(message.getData());
        if (key == -116 && !editor->playFromList) {
            ClearLevel();
            editorOpen = false;
            if (field)
                field->Hide(false);
            if (customers)
                customers->SetLocked(false);
            editor->SetDisabled(true);
            levelRunning = true;
        } else if (key == -114 && editor->playFromList) {
            ClearLevel();
            editorOpen = false;
            editor->SetDisabled(true);
        } else {
            editor->AcceptMessage(message);
        }
    } else if (message.is("start level")) {
        editorOpen = false;
        if (field && field->hidden)
            field->Hide(false);
        if (customers && customers->IsLocked())
            customers->SetLocked(false);
        editor->SetDisabled(true);
        ClearLevel();
        if (field)
            field->LoadLevelList();
        StartLevel();
    } else {
        editor->AcceptMessage(message);
    }
}

void Match3Widget::AcceptMessage(const Message& message)
{
    const bool devMode = DevMode();
    bool ends = false;
    if (message.is("OnSwapChip")) {
        if (tutorialStep == "FirstMatch32")
            HideTrainWindowLayer("", "");
        ends = true;
    } else if (message.is("KeyPress") && devMode) {
        ends = DeveloperKey(StringToInt(message.getData()));
        if (!ends)
            if (GUI::Widget* background = FindWidget("Match3BackGround", "BackGroundWidget"))
                background->AcceptMessage(message);
    } else if (message.is("OnChangeStateTutotial")) {
        tutorialStep = message.getData();
        if (tutorialStep.empty()) {
            clock->SetLocked(false);
            SendToTutorial(TutorialUnlock(mode == Collector));
        } else {
            MouseMove(IPoint(-1, -1));
            clock->SetLocked(true);
            SendToTutorial(Message("TutorialLock"));
        }
    } else if (message.is("FieldStartGame")) {
        if (gameInfo.getLocalInt("GardenLevelNumber", 0) == 0)
            CallLuaFunctionWithText("Match3TrainBox", "FirstMatch31");
        else
            SendToTutorial(TutorialUnlock(mode == Collector));
    } else if (message.is("FirstStartLayer")) {
        CreateLevelParts();
    } else if (message.is("HideMoney")) {
        interface.SetMoneyVisible(false);
    } else if (message.is("LockClock")) {
        clock->SetLocked(true);
        interface.MouseMove(IPoint(-1, -1));
    } else if (message.is("UnlockClock")) {
        clock->SetLocked(false);
    } else if (message.is("LockField")) {
        if (message.getData() != "false")
            clock->SetLocked(true);
        fieldLocked = true;
    } else if (message.is("UnlockField")) {
        clock->SetLocked(false);
        fieldLocked = false;
    } else if (message.is("TimeOutBegin")) {
        lastCellDead = true;
        EndLevel(true);
        levelRunning = false;
        ends = true;
    } else if (message.is("Game closes")) {
        PlayOutTheEnd();
        ends = true;
    } else if (message.is("SaveLevel")) {
        // Only a level in play is kept: one whose end is playing (won or
        // lost) is over, its number settled; its end is played out at once,
        // so that its result and pay come before the screen is left.
        if (levelRunning && !bonusLevel)
            SaveLevelState();
        else
            PlayOutTheEnd();
        levelRunning = false;
    } else if (message.is("start level")) {
        StartLevel();
    } else if (message.is("StartBonusLevel")) {
        StartBonusLevel();
    } else if (message.is("continue press")) {
        gameInfo.SetSavedLevel(nullptr);
        AcceptMessage(Message("UnlockField"));
    } else if (message.is("restart bonus level")) {
        ClearLevel();
        StartBonusLevel();
    } else if (message.is("restart level")) {
        AcceptMessage(Message("UnlockField"));
        ClearLevel();
        if (gameInfo.GetSavedLevelType() == "match3") {
            TiXmlElement* saved = gameInfo.GetSavedLevel();
            mode = GetXmlAttributeString(saved, "levelType") == "COLLECTORMODE" ? Collector : Normal;
            int id = 0;
            if (mode == Normal && Core::ScanInt(GetXmlAttributeString(saved->FirstChildElement("Level"), "id").c_str(), id))
                gameInfo.setLocalInt("GardenLevelNumber", id);
        } else if (mode == Normal && field && field->GetLevelId() >= 0) {
            gameInfo.setLocalInt("GardenLevelNumber", field->GetLevelId());
        }
        gameInfo.setLocalString("next level type", ModeName());
        gameInfo.SetSavedLevel(nullptr);
        StartLevel();
    } else if (message.is("start next level")) {
        ClearLevel();
        StartLevel();
        if (field)
            field->AcceptMessage(Message("ClearTutorialCells"));
    } else if (message.is("time is over")) {
        timeOver = true;
    } else if (message.is("last cell dead")) {
        lastCellDead = true;
    } else if (message.is("ReleaseResource")) {
        ClearLevel();
    } else if (message.is("last customers served")) {
        lastCustomersServed = true;
    } else if (message.is("start clock")) {
        clock->Start();
        if (fieldLocked)
            clock->SetLocked(true);
    } else if (message.is("end level")) {
        SendToTutorial(Message("TutorialLock"));
    } else if (message.is("HelpMode")) {
        helpMode = true;
    } else if (message.is("EndHelpMode")) {
        helpMode = false;
    } else if (message.is("Show statistic")) {
        Core::messageManager.putMessage(Message("Show statistic"));
    } else if (message.is("StartMatch3Interface")) {
        interface.AcceptMessage(message);
    } else {
        for (GUI::Widget* child : _children)
            child->AcceptMessage(message);
        if (GUI::Widget* background = FindWidget("Match3BackGround", "BackGroundWidget"))
            background->AcceptMessage(message);
    }
    if (ends)
        return;
    PassOn(message);
    if (editorOpen)
        ApplyEditorRules(message, devMode);
}

Message Match3Widget::QueryState(const Message& query)
{
    if (query.is("Get Time Parameters"))
        return clock->GetTimeParameters(query);
    if (query.is("IsSomeBodyWantsThisVegetable")) {
        Message answer("No");
        if (customers)
            customers->IsSomeBodyWantsThisVegetable(query, answer);
        return answer;
    }
    if (query.is("IsBonusLevel"))
        return Message("IsBonusLevel", bonusLevel ? "True" : "False");
    if (query.is("GetScaleTime")) {
        Message answer("ScaleTime");
        answer.getVariables().setFloat("time", clock->GetTimeLeftFraction());
        return answer;
    }
    return field ? field->QueryState(query) : Message();
}
