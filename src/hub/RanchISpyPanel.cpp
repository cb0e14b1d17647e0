/*
 * Runs the counter panel of a hidden-object level from the messages it receives. "Init" stores the
 * item count and text positions and calls Start, which resets the level, prepares the jar and
 * tries the introductory dialogue. Later messages only set slideState, count and textMode; Update
 * turns the state into slideProgress and slideOffset, and Draw places the panel by them.
 * LoadSettings has to run before the first "Init", because panelPos enters the target computed
 * there. Scripts hear of events through CallRanchISpyLogic and the hub through TellHub.
 */
#include "hub/RanchISpyPanel.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "controls/WideScreen.h"
#include "ranch/RanchISpy.h"
#include "ranch/RanchISpyItem.h"

#include "base/BoundedXml.h"
#include "core/IResourceManager.h"
#include "core/LuaBridge.h"
#include "core/NumberScan.h"
#include "core/Xml.h"
#include "gui/GuiServices.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextCheck.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <memory>

namespace {

// A null id, as from a missing attribute, gives null; Draw tests each of these texts before using
// it.
const TText* TextOf(const char* id) { return id ? GUI::services().GetText(id) : nullptr; }

// A missing element, a missing attribute and text that does not scan as a number all give 0, so
// callers need no tests of their own.
int IntOf(const TiXmlElement* element, const char* name)
{
    int value = 0;
    const char* text = element ? element->Attribute(name) : nullptr;
    return text && Core::ScanInt(text, value) ? value : 0;
}

// A value of the message's set, when it is there with that type; the
// default otherwise (an "Init" of another sender carries none).
template <class T> T ValueOf(const Message& message, const char* name)
{
    const auto& values = message.getVariables().values();
    const auto found = values.find(name);
    // The pointer form of boost::get returns null on a type mismatch instead of throwing, which is
    // what lets the default stand in.
    const T* value = found == values.end() ? nullptr : boost::get<T>(&found->second);
    return value ? *value : T();
}

} // namespace

void CallRanchISpyLogic(const Message& message) { CallLuaFunctionWithMessage("RanchISpyLogic", message); }

RanchISpyPanel::RanchISpyPanel(GUI::Widget* owner) : hub(owner) { CurrentRanchISpyPanel = this; }

RanchISpyPanel::~RanchISpyPanel()
{
    // A newer panel may have become the current one since; only this panel's own registration is
    // withdrawn.
    if (CurrentRanchISpyPanel == this)
        CurrentRanchISpyPanel = nullptr;
}

void RanchISpyPanel::TellHub(const std::string& name)
{
    // The constructor's default owner is null; the notice is then dropped.
    if (hub)
        hub->AcceptMessage(Message(name));
}

void RanchISpyPanel::LoadSettings()
{
    sideTexture = GUI::services().GetTexture("RightPanelZaglushka");
    Xml::TiXmlDocument document;
    // When the file does not load or has no root, the panel keeps its default position, font and
    // texts, and the lines after this block still run.
    if (LoadBoundedXml(document, RanchISpyGame::kSettingsFile, RanchISpyGame::kMaxFileSize,
                       RanchISpyGame::kMaxFileDepth) &&
        document.RootElement()) {
        const TiXmlElement* root = document.RootElement();
        // A missing section is only reported; loading goes on, so each section is tested again
        // below.
        for (const char* needed : {"settings", "text", "end_text"})
            if (!root->FirstChildElement(needed))
                ReportAssertion("Assertion failed", std::string("The panel's settings have no ") + needed, "RanchISpy",
                                __LINE__);
        if (const TiXmlElement* settings = root->FirstChildElement("settings")) {
            panelPos = Vector3(static_cast<float>(IntOf(settings, "x")), static_cast<float>(IntOf(settings, "y")), 0.0f);
            const char* texture = settings->Attribute("texture");
            panelTexture = texture ? GUI::services().GetTexture(texture) : nullptr;
            fontName = settings->Attribute("font") ? settings->Attribute("font") : "";
        }
        if (const TiXmlElement* text = root->FirstChildElement("text"))
            countLabel = TextOf(text->Attribute("textId"));
        if (const TiXmlElement* end = root->FirstChildElement("end_text")) {
            endText = TextOf(end->Attribute("textId"));
            endTextPos = IPoint(IntOf(end, "x"), IntOf(end, "y"));
        }
    }
    oneMoreText = TextOf("IspyRanchOnemore");
    dialogs.LoadDialogs(hub, "DialogWindowBeforeISpy.xml");
}

void RanchISpyPanel::Start(const std::string& name)
{
    elapsedTime = 0.0f;
    hintsUsed = 0;
    hintClicks = 0;
    levelName = name;
    textMode = 0;
    // Level "Bug2" shares the dialogue of "Bug"; levelName keeps the real name for the statistics.
    const std::string dialog = name == "Bug2" ? "Bug" : name;
    if (!jar) {
        Core::resourceManager.UploadGroup("ISpyScreen");
        jar.reset(new QuestBanka());
    }
    jar->Reset();
    jar->SetMode("ranch_ispy", "");
    // State 1 at progress 0 holds the panel out of sight at offset -150 until "RanchISpyPanelIn"
    // sets state 0.
    slideProgress = 0.0f;
    slideState = 1;
    slideOffset = -150.0f;
    if (!gameInfo.GetSavedRanchISpy())
        dialogs.StartDialog(dialog, "", 100);
    if (name == "Bee")
        TellHub("HiveStopForQuest");
    CallRanchISpyLogic(Message("Init", name));
    // With no introductory dialogue active, as when a saved search is resumed and none was
    // started, the hub is asked for the panel at once. Otherwise the pending flag stays up until
    // "OnKillDialog" clears it.
    if (dialogs.GetActiveDialogName() != dialog) {
        dialogs.CloseDialog();
        TellHub("RanchISpyPanelIn");
        RanchISpyDialogPending = false;
    } else {
        RanchISpyDialogPending = true;
    }
}

void RanchISpyPanel::AcceptMessage(const Message& message)
{
    // "Out" only withdraws the panel; "RanchISpyPanelOut" below uses state 2, whose slide also
    // ends the level and notifies the hub.
    if (message.is("Out"))
        slideState = 1;
    if (message.is("RanchISpyPanelIn")) {
        slideState = 0;
    } else if (message.is("RanchISpyPanelOut")) {
        slideState = 2;
        // Covers GardenLevelNumber 2 and up; below 2, Shop::Update starts the same tutorial from
        // its own timer.
        if (!gameInfo.HintWasShowed("TrainShopBuyBed_2_Fermer") && gameInfo.getLocalInt("GardenLevelNumber", 0) > 1)
            TellHub("StartTutorialAboutBed");
    } else if (message.is("Init")) {
        count = ValueOf<int>(message, "count_item");
        textPos0 = ValueOf<IPoint>(message, "text_pos_0");
        // textPos0 is relative to the panel, so panelPos is added to get the point where found
        // items should arrive.
        RanchISpyFindTarget = Vector3(static_cast<float>(textPos0.x), static_cast<float>(textPos0.y), 0.0f) + panelPos;
        textPos1 = ValueOf<IPoint>(message, "text_pos_1");
        Start(message.getData());
    } else if (message.is("DecrementItems")) {
        // From 3, the first find leaves 2 and the counter stays; the next leaves 1 and shows the
        // "one more" text; the last leaves 0, plays the sound and shows the end text. A level
        // started with 1 goes from the counter straight to the end text. The script gets the new
        // count each time.
        --count;
        if (count == 1) {
            RanchISpyCountText = nullptr;
            textMode = 1;
        } else if (count == 0) {
            gameSounds().PlaySample("EndLoading", false);
            textMode = 2;
        }
        CallRanchISpyLogic(Message("OnFindItem", count));
    } else if (message.is("SetCount")) {
        int value = 0;
        // Text that is not a number leaves the count as it was; textMode is not touched either
        // way.
        if (Core::ScanInt(message.getData().c_str(), value))
            count = value;
    } else if (message.is("OnKillDialog")) {
        CallRanchISpyLogic(message);
        RanchISpyDialogPending = false;
    } else if (message.is("OnKillTrainWindow")) {
        CallRanchISpyLogic(message);
    } else if (message.is("OnEmptyItems")) {
        CallRanchISpyLogic(message);
        if (levelName == "Bee")
            TellHub("HiveQuestEnd");
        if (gameInfo.getGlobalBool("IsSaveStat", false)) {
            const std::string statistic = "RanchISpyFinish";
            gameInfo.NewStatRow(statistic);
            gameInfo.SetStatValue(statistic, "name", levelName);
            gameInfo.SetStatValue(statistic, "time", elapsedTime);
            gameInfo.SetStatValue(statistic, "hint_used", hintsUsed);
            gameInfo.SetStatValue(statistic, "hint_click", hintClicks);
        }
    } else if (message.is("Reset")) {
        levelName.clear();
        slideState = 1;
        count = 0;
        RanchISpyCountText = nullptr;
        dialogs.CloseDialog();
        slideProgress = 0.0f;
    }
    // The jar gets every message, including those handled above. On the first "Init" Start has
    // just made it, so it receives that one too.
    if (jar)
        jar->OnClick(message);
}

void RanchISpyPanel::Update(float dt)
{
    dialogs.Update(dt);
    if (jar)
        jar->Update(dt);
    if (slideState == 2) {
        if (slideProgress > 0.0f) {
            slideProgress -= 3.0f * dt;
            if (slideProgress < 0.0f) {
                slideProgress = 0.0f;
                TellHub("FinishRanchISpy");
                levelName.clear();
            }
        }
    } else if (slideState == 1) {
        // Unlike state 2, this slide sends the hub nothing and keeps levelName. At 3 per second a
        // full slide takes a third of a second.
        slideProgress = std::max(slideProgress - 3.0f * dt, 0.0f);
    } else if (slideProgress < 1.0f) {
        slideProgress = std::min(slideProgress + 3.0f * dt, 1.0f);
    }
    // The search time includes the slide in but stops as soon as the panel is told to leave.
    if (slideState == 0)
        elapsedTime += dt;
    // Halfway, at progress 0.5, the offset is 150 x 0.5 - 150 = -75.
    slideOffset = slideProgress <= 0.0f ? -150.0f : slideProgress >= 1.0f ? 0.0f : 150.0f * slideProgress - 150.0f;
}

void RanchISpyPanel::Draw()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    // This outer shift moves the panel, the side picture and the jar together; panelPos applies to
    // the panel alone. The items and the dialogue are drawn after both pops, so they do not slide.
    renderDevice.Translate(Vector3(0.0f, slideOffset, 0.0f));
    renderDevice.PushMatrix();
    renderDevice.Translate(panelPos);
    if (panelTexture) {
        panelTexture->Bind();
        panelTexture->Draw(IPoint(0, 0));
    }
    SetCurrentFont(fontName);
    // The counter's words stand on the plank.
    std::unique_ptr<TextCheck::PlateScope> plate;
    if (TextCheck::IsOn() && panelTexture) {
        const IRect r = panelTexture->GetBitmapRect();
        plate.reset(new TextCheck::PlateScope(0.0f, 0.0f, float(r.width), float(r.height)));
    }
    if (textMode == 0) {
        const std::string label = (countLabel ? countLabel->GetText() : std::string()) + " " + std::to_string(count);
        PrintTextAtPoint(textPos0, label, 1.0f, 0, false);
        if (RanchISpyCountText) {
            // The width is measured with a trailing space, so the extra text starts one space
            // after the number.
            const int width = GetStringWidth(label + " ", fontName);
            const_cast<TText*>(RanchISpyCountText)->Draw(static_cast<float>(textPos0.x + width),
                                                         static_cast<float>(textPos0.y + GetFontHeight(fontName)));
        }
    } else if (textMode == 1) {
        if (oneMoreText)
            const_cast<TText*>(oneMoreText)->Draw(static_cast<float>(endTextPos.x), static_cast<float>(endTextPos.y - 5));
    } else if (endText) {
        const_cast<TText*>(endText)->Draw(static_cast<float>(endTextPos.x), static_cast<float>(endTextPos.y));
    }
    // Ended before the matrix is popped, so the plate covers only the counter's texts and not what
    // is drawn next.
    plate.reset();
    renderDevice.PopMatrix();
    if (IsWideScreen() && sideTexture) {
        BeginWideScreenDraw();
        sideTexture->Bind();
        sideTexture->Draw(IPoint(906, 0));
        EndWideScreenDraw();
    }
    if (jar)
        jar->Draw();
    renderDevice.PopMatrix();
    if (RanchISpyItemList)
        for (RanchISpyItem* item : *RanchISpyItemList)
            if (item->searchState != RanchISpyItem::Hidden)
                item->DrawItem();
    dialogs.Draw();
}

void RanchISpyPanel::MouseMove(const IPoint& point)
{
    dialogs.MouseMove(point);
    if (jar)
        jar->MouseMove(point);
}

bool RanchISpyPanel::MouseDown(const IPoint& point)
{
    // The dialogue and the jar both get the press; only the jar decides the result.
    dialogs.MouseDown(point);
    if (!jar)
        return false;
    // hintClicks counts presses made over the jar, hintsUsed those it accepted; "OnEmptyItems"
    // writes both to the statistics.
    if (jar->IsMouseOver())
        ++hintClicks;
    if (jar->MouseDown(point)) {
        ++hintsUsed;
        return true;
    }
    return false;
}

void RanchISpyPanel::MouseUp(const IPoint&) {}
