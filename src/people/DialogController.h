#pragma once
// Conversations of a screen over a darkening shade. The owner screen loads a
// dialogue file, starts a dialogue by name and forwards its frame update,
// drawing and mouse input; when the dialogue has ended and the shade has
// faded out, the end function named by the starter runs and the owner hears
// "OnKillDialog".
//
// A dialogue file's root holds one "Dialogs" element per dialogue:
//
//   <Dialogs Name="BeforeKitchen" script="OnPhraseEnd" skip_by_click="false" time_scale="0.8">
//     <Phrase nameWindow="DialogWindowLeft" textId="Hello"/>
//     <Phrase nameWindow="DialogWindowRight" textId="Answer"/>
//   </Dialogs>
//
// Each phrase shows its text in the widget "DialogWindow" of the layer its
// "nameWindow" names, for its reading time (at least 2 s) or until a click
// after its first second; a click on the last phrase ends the dialogue at
// once. The script function, when named, hears a Message
// ("KillTrainWindow", textId) at the end of every phrase. Each phrase's
// start is logged ("Dialogue NAME: phrase N of M, TEXTID").

#include "core/Types.h"

#include <map>
#include <string>
#include <vector>

class TiXmlElement;
namespace GUI {
class Widget;
}

// One phrase of a dialogue and its window.
class DialogPhrase
{
public:
    enum State { Running = 0, TimeUp = 2, Inactive = 3 };

    // From a "Phrase" element; false when "nameWindow" or "textId" is
    // missing.
    bool Load(const TiXmlElement* element, float timeScale);
    // Finds its window and shows its text there.
    void Start();
    // True when its show time ran out in this call.
    bool Update(float dt);
    // A running or time-up phrase tells its window it no longer speaks.
    void Deactivate();
    // Inactive, and its layer's window hides.
    void Stop();
    // The window found at the start, while its layer still holds it; null
    // before the start and once the layer has lost it.
    GUI::Widget* Window() const;

    std::string layerName;
    std::string textId;
    float showTime = 2.0f;
    float elapsed = 0.0f;
    float clickCountdown = 0.2f;
    GUI::Widget* window = nullptr; // compared only, see Window()
    int state = Inactive;
};

// One dialogue: its phrases in order and the windows shown so far.
class DialogSequence
{
public:
    void Start();
    // True when the dialogue ended in this call.
    bool Update(float dt);
    // A click; true when it ended the dialogue.
    bool Continue();
    // Every phrase stops.
    void Reset();
    // The phrase's window joins the list (once); the script is to be told
    // about the new phrase's end.
    void AddWindow(const DialogPhrase& phrase);
    // The windows of the list that their layers still hold, in list order.
    std::vector<GUI::Widget*> Windows() const;

    std::string name;
    bool skipByClick = false;
    std::string script;
    std::vector<DialogPhrase> phrases;
    // Each window with the layer that held it when it joined.
    std::vector<std::pair<std::string, GUI::Widget*>> windows;
    int current = -1;
    bool scriptCalled = false;

private:
    void TellScript(const DialogPhrase& phrase);
    void StartPhrase(int index);
};

// The widget "DialogWindow" of the named layer, or null.
GUI::Widget* FindDialogWindow(const std::string& layerName);

class DialogController
{
public:
    enum State { Idle = 0, FadingIn = 1, FadingOut = 2, Shown = 3 };

    DialogController();
    ~DialogController();
    DialogController(const DialogController&) = delete;
    DialogController& operator=(const DialogController&) = delete;

    // Whether any controller of the game shows a dialogue (fading in, shown
    // or fading out): the characters keep their chatter back meanwhile.
    static bool AnyActive();

    // Replaces the dialogues by those of the file and remembers the owner.
    // A repeated name keeps its first dialogue (dialogNames gets it again);
    // a dialogue without "Name" or without phrases and a phrase without
    // "nameWindow" or "textId" are left out (logged), as is everything of a
    // missing or unreadable file.
    void LoadDialogs(GUI::Widget* owner, const std::string& file);
    bool HasDialog(const std::string& name) const;
    // A known name stores the shade alpha (0..255) and the end function,
    // becomes active and fades in from 0. An unknown one changes nothing
    // (logged).
    void StartDialog(const std::string& name, const std::string& endFunction, int alpha);
    // Forgets the end function; an active dialogue that is not already
    // fading out stops and fades out.
    void CloseDialog();
    // The shade fades out from full; on the ranch the hand ends his phone
    // talk.
    void FinishDialog();
    // A click anywhere moves the dialogue on.
    void ContinueDialog();
    void MouseDown(const IPoint& point);
    void MouseMove(const IPoint& point);
    void Update(float dt);
    void Draw();
    bool IsActive() const { return state != Idle; }
    std::string GetActiveDialogName() const { return state != Idle ? activeName : std::string(); }
    // The developer's step through the dialogues: with Shift the active one
    // again, else the one after it in file order (the first after the last
    // or an unknown one).
    void StartNextDialog();

    // The active dialogue, or null.
    DialogSequence* Active();

    GUI::Widget* owner = nullptr;
    std::map<std::string, DialogSequence> dialogs;
    std::vector<std::string> dialogNames; // file order, repeats kept
    std::string activeName;
    std::string endFunction;
    int state = Idle;
    float fade = 0.0f;
    int shadeAlpha = 100;
};

// Gives the developer test screen its dialogues (a controller without an
// owner) through its hook.
void InstallTestLayerDialogs();
