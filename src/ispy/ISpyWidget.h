#pragma once
// The hidden-object screen: the widget "ISpyField" of the layer "ISpyField",
// in which a hidden-object level is played. It reads the level map and the
// settings of the mode, owns the scene, the shopping list, the interface,
// the dialogue before a level, the level's ambient sounds and the
// level-complete effect, follows the level from its start through play to
// its end, keeps a level left half-way in the player's saved level and
// resumes it.
//
// The scripts drive it with messages ("FirstStartLayer", "init level",
// "OnHideCrossISpy", ...); it answers with "end level" and "OnISpyFinish".
// Every message it receives is handled here, then passed to the scene, the
// list and the interface.

#include "people/DialogController.h"
#include "ispy/ISpyField.h"
#include "ispy/ISpyInterface.h"
#include "ispy/ISpyShoppingList.h"
#include "base/SoundCueTable.h"

#include "core/Message.h"
#include "gui/EffectsContainer.h"
#include "gui/Widget.h"

#include <map>
#include <set>
#include <string>

class TiXmlElement;

enum ISpyPhase { Idle = 0, Started = 1, Dialogue = 2, Playing = 3, Completing = 4, Finished = 5 };

// The count of a level whose entry gives none; "DefaultCount" of the
// settings. Process-wide.
extern int ISpyDefaultCount;

class ISpyWidget : public GUI::Widget
{
public:
    static const char* const kSettingsFile;  // "ISpySettings.xml"
    static const char* const kDialogFile;    // "DialogWindowBeforeISpy.xml"
    // The end of a level waits this long after the level-complete effect.
    static constexpr float kCompletionTime = 5.0f;

    explicit ISpyWidget(const std::string& name);
    ~ISpyWidget() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;

    // Reads the settings file and the dialogues again.
    void LoadSettings();
    // A fresh level: the id, or the map's first level when the id is not in
    // the map.
    void StartLevel(const std::string& levelId);
    // The player's saved level.
    void RestoreLevel();
    void FillShoppingList();
    void SaveProgress();
    void SaveProgressOnClose();
    void AfterLevel();
    // The number of items this level asks for: the level's count, lowered
    // to what the scene offers.
    int LevelCount() const { return field.level.count; }

    DialogController dialogs;
    bool notHelpMode = true;
    float helpFade = 0.0f;
    int phase = Idle;
    float completionTimer = 0.0f;
    EffectsContainer effects;
    std::string levelName;
    std::map<std::string, ISpyLevelInfo> levels;
    ISpyField field;
    ISpyInterface interface;
    ISpyShoppingList list;
    SoundCueTable sounds;
    float playTime = 0.0f;
    int hintsUsed = 0;
    int hintClicks = 0;
    int foundCount = 0;
    bool locked = false;
    bool inQuest = false;
    bool restored = false;
    // The level's end was reached; later finds end nothing again.
    bool levelEnded = false;
    // A test run's input feed asked to win the level: each frame one more
    // wanted item is clicked, none of a kind that is still flying to its
    // line (a line may want one of several alike).
    bool winRequested = false;
    std::set<std::string> winFlying;

    // The input feed's test action "take": the next thing the list asks for
    // is clicked where it is drawn, after what hides it has been opened.
    struct TakeRequest {
        bool pending = false; // the action asked for a take
        int wait = 0;         // frames before the next step
        int openings = 0;     // boxes and doors opened for this take
        int looks = 0;        // times the item was looked for and not seen
        std::string clicked;  // the item clicked, checked once the click is over
        IPoint at;
    };
    TakeRequest take;
    // The object id of the first thing the list asks for that is still
    // in its place; "" when there is none.
    std::string NextToTake();

private:
    void HandleMessage(const Message& message, bool& forward);
    void DeveloperKey(int key);
    void BeginPlay();
    // The level is played from now on (the dialogue and the windows gone).
    void StartLooking();
    void FoundItem(const std::string& objectId);
    void EndLevel();
    void StartTrainWindow(const std::string& data, bool& forward);
    void StartSoundCues(const std::string& levelId);
    void TellListTheCount();
    // Counts, after a restore, the things saved as found that their lines
    // still want.
    void CountFindsOnTheirWay();
    // The level's layer is on top of the screen (or on no screen at all).
    bool OnTop() const;
    // The input feed's test action "win" while a level runs (never a key).
    void OfferTestWin();
    void WithdrawTestWin();
    void RunTake();
    // The saved-level element of the level in play.
    void BuildSavedLevel(TiXmlElement& saved);
};

// The creator of the type "ISpyWidget" for layer files.
GUI::Widget* CreateISpyWidget(TiXmlElement* element);
