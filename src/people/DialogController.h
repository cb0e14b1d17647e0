#pragma once
// Conversations of a screen over a darkening shade. The owner screen loads a
// dialogue file, starts a dialogue by name and forwards its frame update,
// drawing and mouse input; when the dialogue has ended and the shade has
// faded out, the end function named by the starter runs and the owner hears
// "OnKillDialog".
//
// This controller knows the dialogues of a file by name and runs each as its
// shade alone: the shade fades in over a second, a click ends the dialogue,
// and the shade fades out over a second. The phrases and their windows are
// not shown yet.

#include "core/Types.h"

#include <string>
#include <vector>

namespace GUI {
class Widget;
}

class DialogController
{
public:
    enum State { Idle = 0, FadingIn = 1, FadingOut = 2, Shown = 3 };

    DialogController() = default;
    DialogController(const DialogController&) = delete;
    DialogController& operator=(const DialogController&) = delete;

    // Replaces the dialogues by those of the file (each "Dialogs" element of
    // the root, by its "Name"; a repeated name keeps its first dialogue) and
    // remembers the owner. A missing or unreadable file leaves none (logged).
    void LoadDialogs(GUI::Widget* owner, const std::string& file);
    bool HasDialog(const std::string& name) const;
    // Stores the shade alpha (0..255) and the end function first; a known
    // name then becomes active and its shade fades in from 0. An unknown name
    // changes nothing else.
    void StartDialog(const std::string& name, const std::string& endFunction, int alpha);
    // Forgets the end function; an active dialogue that is not already
    // fading out ends now.
    void CloseDialog();
    // The shade fades out from full.
    void FinishDialog();
    // A click anywhere ends a dialogue that fades in or shows.
    void ContinueDialog();
    void MouseDown(const IPoint& point);
    void MouseMove(const IPoint& point);
    void Update(float dt);
    void Draw();
    bool IsActive() const { return state != Idle; }
    std::string GetActiveDialogName() const { return state != Idle ? activeName : std::string(); }
    // The developer's step through the dialogues: the one after the active
    // one in file order (the first after the last or an unknown one).
    void StartNextDialog();

    GUI::Widget* owner = nullptr;
    std::vector<std::string> dialogNames; // file order, repeats kept
    std::string activeName;
    std::string endFunction;
    int state = Idle;
    float fade = 0.0f;
    int shadeAlpha = 100;
};
