/*
 * Reads dialogues from XML and plays one at a time over a darkened screen. StartDialog starts the
 * sequence, whose phrases run in the windows of named layers; a phrase ends by its time or by a
 * click, and the next one starts. When the sequence ends the controller fades out, then calls the
 * Lua end function and tells its owner. The windows belong to their layers, so stored pointers are
 * checked against a new lookup before use.
 */
#include "people/DialogController.h"

#include "base/BoundedXml.h"
#include "base/TextShowTime.h"
#include "controls/TestLayer.h"
#include "controls/WideScreen.h"
#include "people/LittlePeople.h"

#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "core/Xml.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextTable.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const std::size_t kMaxDialogFileSize = 4 * 1024 * 1024;
const int kMaxDialogFileDepth = 32;
const int kShiftKey = 16;

// "time_scale" read as "%f": 0.8 when absent, 0 for a text that is not a
// finite number.
float TimeScale(const TiXmlElement* dialog)
{
    const char* text = dialog->Attribute("time_scale");
    if (!text)
        return 0.8f;
    float value = 0.0f;
    // Text after a leading number is ignored, so "1.5x" reads as 1.5. A result of 0 leaves the
    // phrases at their shortest time of 2 seconds.
    if (std::sscanf(text, "%f", &value) != 1 || !std::isfinite(value))
        return 0.0f;
    return value;
}

// Accepts null, so that callers can pass on the result of a window lookup directly.
void Send(GUI::Widget* window, const char* name)
{
    if (window)
        window->AcceptMessage(Message(name));
}

} // namespace

GUI::Widget* FindDialogWindow(const std::string& layerName)
{
    Core::GUIManager& manager = Core::guiManager();
    if (layerName.empty() || !manager.HasLayer(layerName))
        return nullptr;
    Layer* layer = manager.getLayer(layerName);
    return layer ? layer->getWidget("DialogWindow") : nullptr;
}

// ---- DialogPhrase ------------------------------------------------------------------------

bool DialogPhrase::Load(const TiXmlElement* element, float timeScale)
{
    const char* layer = element->Attribute("nameWindow");
    const char* text = element->Attribute("textId");
    if (!layer || !text)
        return false;
    layerName = layer;
    textId = text;
    // A text time of 6 s at a scale of 0.8 shows for 4.8 s; 1.5 s would give 1.2 and is raised to
    // 2. The negated test catches NaN as well.
    showTime = GetTextShowTime(Core::GetTextTable().GetText(textId)) * timeScale;
    if (!(showTime >= 2.0f))
        showTime = 2.0f;
    state = Inactive;
    elapsed = 0.0f;
    window = nullptr;
    clickCountdown = 0.2f;
    return true;
}

GUI::Widget* DialogPhrase::Window() const
{
    if (!window)
        return nullptr;
    // A layer read again has new widgets: the old window is gone.
    return FindDialogWindow(layerName) == window ? window : nullptr;
}

// The window is looked up anew on each start. Without one the phrase still runs its time, so the
// dialogue goes on.
void DialogPhrase::Start()
{
    clickCountdown = 1.0f;
    elapsed = 0.0f;
    window = FindDialogWindow(layerName);
    if (window) {
        Message param("SetParam");
        param.getVariables().setString("speach", textId);
        param.getVariables().setString("text", textId);
        param.getVariables().setFloat("timeSpeak", showTime);
        window->AcceptMessage(param);
    }
    state = Running;
}

// Returns true once, on the update in which the time runs out; the next update makes the phrase
// Inactive. DialogSequence relies on this to start the following phrase a single time.
bool DialogPhrase::Update(float dt)
{
    if (state == Inactive)
        return false;
    clickCountdown -= dt;
    elapsed += dt;
    if (state == TimeUp) {
        state = Inactive;
        return false;
    }
    if (state == Running && elapsed > showTime) {
        state = TimeUp;
        return true;
    }
    return false;
}

void DialogPhrase::Deactivate()
{
    if (state == Inactive)
        return;
    Send(Window(), "SetNoActive");
    state = TimeUp;
}

// Looks the window up by layer instead of using Window(), so a phrase that has not been started
// hides its window too.
void DialogPhrase::Stop()
{
    state = Inactive;
    Send(FindDialogWindow(layerName), "Hide");
}

// ---- DialogSequence ----------------------------------------------------------------------

void DialogSequence::Start()
{
    windows.clear();
    // A sequence can be played again. A phrase still Running from an earlier play would otherwise
    // run out and push the new one forward.
    for (DialogPhrase& phrase : phrases) {
        phrase.clickCountdown = 1.0f;
        phrase.state = DialogPhrase::Inactive;
        phrase.elapsed = 0.0f;
    }
    current = 0;
    StartPhrase(0);
}

void DialogSequence::StartPhrase(int index)
{
    if (index < 0 || index >= int(phrases.size()))
        return;
    appLog.Write("Dialogue " + name + ": phrase " + std::to_string(index + 1) + " of " +
                     std::to_string(phrases.size()) + ", " + phrases[std::size_t(index)].textId,
                 "Gray");
    phrases[std::size_t(index)].Start();
    AddWindow(phrases[std::size_t(index)]);
}

void DialogSequence::AddWindow(const DialogPhrase& phrase)
{
    if (GUI::Widget* window = phrase.Window()) {
        // Phrases may share a window; listing it twice would update and draw it twice per frame.
        const bool listed = std::any_of(windows.begin(), windows.end(),
                                        [&](const std::pair<std::string, GUI::Widget*>& w) { return w.second == window; });
        if (!listed)
            windows.emplace_back(phrase.layerName, window);
    }
    // A new phrase has begun, so TellScript may call the script again, even if no window was
    // found.
    scriptCalled = false;
}

std::vector<GUI::Widget*> DialogSequence::Windows() const
{
    std::vector<GUI::Widget*> alive;
    for (const auto& entry : windows)
        if (FindDialogWindow(entry.first) == entry.second)
            alive.push_back(entry.second);
    return alive;
}

void DialogSequence::TellScript(const DialogPhrase& phrase)
{
    if (script.empty() || scriptCalled)
        return;
    // Set before the call, so the script is not called twice for one phrase if it leads back here.
    scriptCalled = true;
    CallLuaFunctionWithMessage(script.c_str(), Message("KillTrainWindow", phrase.textId));
}

// Returns true when the last phrase has run out its time. The loop goes on to a phrase it has just
// started and gives it the same dt, so one step of 3 s can run through several phrases of 2 s.
bool DialogSequence::Update(float dt)
{
    for (GUI::Widget* window : Windows())
        window->Update(dt);
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        // The phrase is updated before skipByClick is tested, so its click countdown still runs,
        // but the end of its time does not move the dialogue on.
        if (!phrases[i].Update(dt) || skipByClick)
            continue;
        TellScript(phrases[i]);
        if (i + 1 == phrases.size()) {
            for (GUI::Widget* window : Windows())
                Send(window, "Hide");
            if (littlePeopleInstance)
                littlePeopleInstance->AcceptMessage(Message("StopTalkPhone"));
            return true;
        }
        phrases[i].Deactivate();
        current = int(i) + 1;
        StartPhrase(current);
    }
    return false;
}

// Returns true when the click ended the dialogue. On the last phrase a click works at once; on the
// others it is ignored until the countdown of 1 second set at their start has passed.
bool DialogSequence::Continue()
{
    if (current < 0 || current >= int(phrases.size()))
        return false;
    DialogPhrase& phrase = phrases[std::size_t(current)];
    if (current + 1 == int(phrases.size())) {
        Reset();
        TellScript(phrase);
        return true;
    }
    if (!(phrase.clickCountdown < 0.0f))
        return false;
    Send(phrase.Window(), "SetNoActive");
    // Keeps the skipped phrase from running out later in Update, which would start its successor a
    // second time. The script is told before StartPhrase, because that call clears scriptCalled.
    phrase.state = DialogPhrase::TimeUp;
    TellScript(phrase);
    ++current;
    StartPhrase(current);
    return false;
}

void DialogSequence::Reset()
{
    for (DialogPhrase& phrase : phrases)
        phrase.Stop();
}

// ---- DialogController --------------------------------------------------------------------

namespace {

// Every controller alive, for AnyActive (main thread only).
std::vector<const DialogController*>& LiveControllers()
{
    // Built on the first call, so it exists for a controller created at any moment, even during
    // static initialisation.
    static std::vector<const DialogController*> live;
    return live;
}

} // namespace

DialogController::DialogController()
{
    LiveControllers().push_back(this);
}

// The list holds plain pointers; an entry left behind would make AnyActive read a destroyed
// controller.
DialogController::~DialogController()
{
    std::vector<const DialogController*>& live = LiveControllers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool DialogController::AnyActive()
{
    for (const DialogController* controller : LiveControllers())
        if (controller->IsActive())
            return true;
    return false;
}

// The old dialogues are dropped first, so a file that cannot be read leaves none, and Active()
// then returns null.
void DialogController::LoadDialogs(GUI::Widget* newOwner, const std::string& file)
{
    endFunction.clear();
    dialogs.clear();
    dialogNames.clear();
    owner = newOwner;
    Xml::TiXmlDocument doc;
    if (!LoadBoundedXml(doc, file, kMaxDialogFileSize, kMaxDialogFileDepth) || !doc.RootElement()) {
        appLog.WriteError("DialogController", "no dialogues read from \"" + file + "\"");
        return;
    }
    for (TiXmlElement* element = doc.RootElement()->FirstChildElement("Dialogs"); element;
         element = element->NextSiblingElement("Dialogs")) {
        const char* name = element->Attribute("Name");
        if (!name) {
            appLog.WriteError("DialogController", file + ": a dialogue without \"Name\" is left out");
            continue;
        }
        DialogSequence dialog;
        dialog.name = name;
        dialog.script = GetXmlAttributeString(element, "script");
        dialog.skipByClick = GetXmlAttributeString(element, "skip_by_click") == "true";
        const float timeScale = TimeScale(element);
        for (TiXmlElement* p = element->FirstChildElement("Phrase"); p; p = p->NextSiblingElement("Phrase")) {
            DialogPhrase phrase;
            if (phrase.Load(p, timeScale))
                dialog.phrases.push_back(phrase);
            else
                appLog.WriteError("DialogController", file + ": a phrase of \"" + name +
                                                          "\" without \"nameWindow\" or \"textId\" is left out");
        }
        if (dialog.phrases.empty()) {
            appLog.WriteError("DialogController", file + ": the dialogue \"" + name + "\" has no phrase; left out");
            continue;
        }
        // Keeps the order of the file, which StartNextDialog steps through.
        dialogNames.push_back(name);
        dialogs.emplace(name, std::move(dialog)); // a repeated name keeps the first
    }
}

bool DialogController::HasDialog(const std::string& name) const
{
    return std::find(dialogNames.begin(), dialogNames.end(), name) != dialogNames.end();
}

DialogSequence* DialogController::Active()
{
    auto at = dialogs.find(activeName);
    return at == dialogs.end() ? nullptr : &at->second;
}

// An unknown name changes nothing. The alpha is clamped, so 300 becomes 255, and the end function
// is kept until the fade-out is over.
void DialogController::StartDialog(const std::string& name, const std::string& function, int alpha)
{
    if (!HasDialog(name)) {
        appLog.WriteError("DialogController", "there is no dialogue \"" + name + "\"; nothing is shown");
        return;
    }
    shadeAlpha = std::max(0, std::min(255, alpha));
    endFunction = function;
    activeName = name;
    if (DialogSequence* dialog = Active())
        dialog->Start();
    // The phrases already run during the fade-in, since Update advances the dialogue in every
    // state but Idle.
    fade = 0.0f;
    state = FadingIn;
    Render::Texture* ring = Core::resourceManager.GetTexture("#circle_frame");
    if (ring && ring->NeedsUpload())
        Core::resourceManager.UploadGroup("Tutorial");
}

void DialogController::CloseDialog()
{
    // Cleared before the state test, so closing during the fade-out also cancels the Lua function.
    // The owner still gets "OnKillDialog".
    endFunction.clear();
    if (state == Idle || state == FadingOut)
        return;
    if (DialogSequence* dialog = Active())
        dialog->Reset();
    FinishDialog();
}

void DialogController::FinishDialog()
{
    state = FadingOut;
    fade = 1.0f;
    if (owner && owner->getName() == "Garden" && littlePeopleInstance)
        littlePeopleInstance->AcceptMessage(Message("StopTalkPhone"));
}

void DialogController::ContinueDialog()
{
    // A click during the fade-out must not reach FinishDialog, which would start the fade again
    // from 1.
    if (state == Idle || state == FadingOut)
        return;
    DialogSequence* dialog = Active();
    if (dialog && dialog->Continue())
        FinishDialog();
}

void DialogController::MouseDown(const IPoint&)
{
    ContinueDialog();
}

void DialogController::MouseMove(const IPoint& point)
{
    if (state == Idle)
        return;
    DialogSequence* dialog = Active();
    if (!dialog || dialog->current < 0 || dialog->current >= int(dialog->phrases.size()))
        return;
    if (GUI::Widget* window = dialog->phrases[std::size_t(dialog->current)].Window())
        window->MouseMove(point);
}

// The dialogue is advanced before the fade, so the update that finishes it also takes the first
// step of the fade-out.
void DialogController::Update(float dt)
{
    if (state != Idle) {
        DialogSequence* dialog = Active();
        if (dialog && dialog->Update(dt))
            FinishDialog();
    }
    if (state == FadingIn) {
        fade += dt;
        if (fade > 1.0f) {
            fade = 1.0f;
            state = Shown;
        }
    } else if (state == FadingOut) {
        fade -= dt;
        if (fade < 0.0f) {
            fade = 0.0f;
            state = Idle;
            if (!endFunction.empty()) {
                // The state is Idle and the name copied and cleared before the call, so a function
                // that starts another dialogue keeps the new state and end function.
                const std::string function = endFunction;
                endFunction.clear();
                CallLuaFunction(function.c_str());
            }
            if (owner)
                owner->AcceptMessage(Message("OnKillDialog"));
        }
    }
}

void DialogController::Draw()
{
    if (state == Idle)
        return;
    int alpha = shadeAlpha;
    // While fading, the shade follows fade: 0.5 with a shadeAlpha of 100 gives 50. The windows are
    // drawn after PopColor and do not take this alpha.
    if (state != Shown)
        alpha = fade <= 0.0f ? 0 : fade >= 1.0f ? shadeAlpha : static_cast<int>(fade * float(shadeAlpha));
    BeginWideScreenDraw();
    // The shade is plain colour; texturing has to be back on before the windows are drawn.
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(0, 0, 0, static_cast<unsigned char>(alpha)));
    DrawSizedRect(0.0f, 0.0f, 1024.0f, 768.0f);
    if (IsWideScreen()) {
        const float height = float(renderDevice.GetScreenHeight());
        DrawSizedRect(-208.0f, 0.0f, 208.0f, height);
        DrawSizedRect(float(renderDevice.GetScreenWidth()), 0.0f, 208.0f, height);
    }
    PopColor();
    Render::TextureUploader::SetTexturing(true);
    if (DialogSequence* dialog = Active())
        for (GUI::Widget* window : dialog->Windows())
            window->Draw();
    EndWideScreenDraw();
}

// Steps through the names and wraps round: after the last, or with no known active name, the first
// one starts. With Shift held the active dialogue is played again.
void DialogController::StartNextDialog()
{
    if (dialogNames.empty())
        return;
    if (Core::InputState::IsKeyDown(kShiftKey) && !activeName.empty()) {
        StartDialog(activeName, std::string(), 100);
        return;
    }
    auto at = std::find(dialogNames.begin(), dialogNames.end(), activeName);
    std::string next = dialogNames.front();
    if (at != dialogNames.end() && at + 1 != dialogNames.end())
        next = *(at + 1);
    StartDialog(next, std::string(), 100);
}

namespace {

// Passes the test layer's calls to a controller of its own. The owner is null, so no widget is
// told when a dialogue ends.
class TestLayerDialogs : public TestLayer::Dialogs
{
public:
    void LoadDialogs(const std::string& file) override { controller.LoadDialogs(nullptr, file); }
    void Update(float dt) override { controller.Update(dt); }
    void Draw() override { controller.Draw(); }
    void MouseDown(const IPoint& point) override { controller.MouseDown(point); }
    void MouseMove(const IPoint& point) override { controller.MouseMove(point); }

    DialogController controller;
};

} // namespace

void InstallTestLayerDialogs()
{
    testLayerHooks().makeDialogs = [] { return std::unique_ptr<TestLayer::Dialogs>(new TestLayerDialogs); };
}
