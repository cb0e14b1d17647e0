// The game-flow hub: the widget over the ranch that carries the sliding
// button panels of the main menu and of the ranch shop, the purchase slots
// with their prices, buy mode with its variant cells, the design strip and
// its scroller, the money, the tool-tips and the story displays. Its mode
// decides what is drawn, updated and given the mouse.
#pragma once

#include "hub/DesignStripScroller.h"
#include "people/DialogController.h"
#include "hub/EndGameFireworks.h"
#include "controls/HandButton.h"
#include "controls/HintWindow.h"
#include "hub/Letter.h"
#include "hub/LevelTypeSelector.h"
#include "controls/Lock.h"
#include "frontend/MainMenuLogo.h"
#include "controls/MoneyCounter.h"
#include "hub/Newspaper.h"
#include "hub/PurchaseCell.h"
#include "hub/PurchaseSlot.h"
#include "hub/RanchISpyPanel.h"
#include "hub/ShopQuestController.h"
#include "controls/SlidePanel.h"

#include "core/Types.h"
#include "gui/Widget.h"

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TiXmlElement;

namespace Render {
class Texture;
}

class Shop : public GUI::Widget
{
public:
    enum Mode { RanchShop = 0, EyeView = 1, Design = 2, Buy = 3, MainMenu = 4, Story = 5, Quest = 6, RanchISpy = 7 };

    static const char* const kSettingsFile; // "Shop_Settings.xml"

    explicit Shop(const std::string& name, TiXmlElement* element = nullptr);
    ~Shop() override;

    bool MouseDown(const IPoint& point) override;
    // A press and a release at the same point.
    void MouseDoubleClick(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseWheel(int steps) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;

    // Reads the letter, the purchase table, "Shop_Settings.xml" and what it
    // builds. Run once by the constructor.
    void LoadSettings();
    // The same from a parsed root element (null: nothing of the file).
    void ApplySettings(TiXmlElement* root);
    // A picture with bilinear filtering and clamped addressing.
    static Render::Texture* LoadTexture(const std::string& name);
    void LoadDogButtons(TiXmlElement* first);
    void DisableArrowButton(HandButton* button);
    void EnableArrowButton(HandButton* button);

    // ---- panels -------------------------------------------------------------
    void SlidePanelsIn();
    void SlidePanelsInAfterBuy();
    // Both: the panels of the mode slide in, the shop's left one to the
    // state named.
    void SlidePanelsInWith(const char* leftPanelState);
    void SlidePanelsOut();
    void HideAllPanelsNow();
    void SetShade(bool on, float delay, float speed);
    // Starts a slide with an end message to this hub. A slide that really
    // starts is counted in `movingPanels`; an end message a slide of no
    // time delivers at once is held back (that slide is not counted) and
    // given by FinishSlides.
    bool SlideCounted(SlidePanel* panel, const std::string& state, const std::string& endMessage);
    // The last step of an operation that slid panels: when a held end
    // message is waiting and no counted slide is pending, the hub gets it
    // once with the count at 1.
    // With `followUp` given, a transition none of whose slides started gets
    // that end message at once, so its switch is not lost.
    void FinishSlides(const std::string& followUp = std::string());

    // ---- messages -------------------------------------------------------------
    static bool HandlesMessage(const std::string& name);
    void OnTaken(const Message& message);
    void OnEndMove(const Message& message);
    void OnCrossMenuMode(const Message& message);
    void OnCrossBuyMode(const Message& message);
    void OnInitMainMenu(const Message& message);
    void OnInitMainMenu2(const Message& message);
    void OnStartMainMenuPanel(const Message& message);
    void OnFromMainMenuToShop(const Message& message);
    void OnFromShopToMainMenu(const Message& message);
    void OnFromISpyToMainMenu(const Message& message);
    void OnFromEnterNameToQuest(const Message& message);
    void OnRestartLevel(const Message& message);
    void OnStartInitShop(const Message& message);
    void OnInitShop(const Message& message);
    void OnInitCounter(const Message& message);
    void OnClearShop(const Message& message);
    void OnReleaseResources(const Message& message);
    void OnDeleteLetter(const Message& message);
    void OnUnFadeGarden(const Message& message);
    void OnBackUpPanel(const Message& message);
    void OnSaveQuestProgress(const Message& message);
    void OnFinishQuest(const Message& message);
    void OnFromQuestMode(const Message& message);
    void OnGoToUseItem(const Message& message);
    void OnRanchISpyPanelIn(const Message& message);
    void OnRanchISpyPanelOut(const Message& message);
    void OnFinishRanchISpy(const Message& message);
    // Quests, histories, letters, dialogues and the end of the game.
    void OnInitQuest(const Message& message);
    void OnCrosFadeOut(const Message& message);
    void OnShowQuestPanel(const Message& message);
    void OnLockQuest(const Message& message);
    void OnUnLockQuest(const Message& message);
    void OnGoToFindItem(const Message& message);
    // "Find Item" and "ItemUsed".
    void OnFindItem(const Message& message);
    void OnQuestCommand(const Message& message);
    // The names the quest panel alone handles.
    void OnToShopQuest(const Message& message);
    void OnShowWindow(const Message& message);
    void OnStartLetter(const Message& message);
    void OnCloseLetter(const Message& message);
    void OnEndHistoryMode(const Message& message);
    void OnSkipHistoryButtonPress(const Message& message);
    void OnEndHistory(const Message& message);
    void OnStartQuestDialog(const Message& message);
    void OnStartISpyDialog(const Message& message);
    void OnKillDialog(const Message& message);
    void OnStartEndGameDialog(const Message& message);
    void OnFinishEndGameEffect(const Message& message);
    // The tutorial's steps.
    void OnStartTrainWindow(const Message& message);
    // "KillTrainWindow" and "SkipWithoutButton": the step's window closed.
    void OnKillTrainWindow(const Message& message);
    void OnTrainSkip(const Message& message);
    void OnTrainNoSkip(const Message& message);
    void OnTrainSkipPressed(const Message& message);
    void OnHideTrainWindow(const Message& message);
    void OnStartTrainButterfly(const Message& message);
    void OnShowButterflyHintCover(const Message& message);
    void OnRunTrainBox(const Message& message);
    void OnLetterStand(const Message& message);
    void OnStartTutorialLetterAgain(const Message& message);
    void OnStartTuturialAfterFirstQuest(const Message& message);
    void OnStartTutorialAboutBed(const Message& message);
    void OnEnterDogName(const Message& message);
    // The step `CurrentTrainStep` is shown once per player; `forced` shows
    // it again.
    void StartStep(const std::string& step, bool forced);
    // Shows the window of `CurrentTrainStep` (no tests); a step whose window
    // cannot be shown ends at once as a closed one does.
    void ShowStepWindow();
    // What follows the closed step `step`.
    void RunStepFollowUp(std::string step);
    void TryMainMenuTutorials();
    // After the cross-fade into the ranch.
    void TryAfterFadeTutorials();
    // The hidden-object level the ranch asks for starts.
    void StartISpyLevel();
    // The ranch hand and Tom (and Linda) hear it.
    void ToPersons(const Message& message, bool withLinda);
    // A text value of the message; empty when it is missing or no text
    // (the sender is outside, so this is logged).
    static std::string TextValue(const Message& message, const char* name);
    // Eye view, design mode, the back button and the help overlay.
    void OnStartEyeMode(const Message& message);
    void OnStartDesignMode(const Message& message);
    void OnCrossDesignMode(const Message& message);
    void OnStartPressed(const Message& message);
    void OnBackButtonPress(const Message& message);
    void OnHelpMode(const Message& message);
    void OnEndHelpMode(const Message& message);
    // A row "ClickButton" of the player's statistics for a panel button.
    void WriteClickStatistics(const char* button);
    // The design tutorials that `bought` purchase kinds open.
    void TryDesignTutorials(int bought);
    // The developer's keys (nothing without "DevMode").
    void OnKeyPress(const Message& message);

    // ---- the developer's keys --------------------------------------------------
    void StoryShortcut();
    void RanchISpyShortcut();
    // The next purchase for sale is bought at the level F2-F5 give (0 with
    // none held), or the last bought one sold; the tree is told either way.
    void BuyNextPurchase();
    void SellLastPurchase();
    // The slide panels made again from Shop_Settings.xml.
    void ReloadPanels();
    // Finishes the script's level with the reward of HotPlayMoney.xml, after
    // keeping a copy of the player file; the revert puts the newest copy back.
    void HotFinish();
    void RevertHotFinish();
    // From HotPlayMoney.xml: the "money" of the first "level" whose "id" is
    // the level (0 when none), and every "help_germaniya" "value". False,
    // with both empty, when the file cannot be read.
    static bool ReadHotPlayMoney(int level, int& money, std::list<std::string>& helpWords);

    // ---- iterations and stories ------------------------------------------------
    void ReinitQuestState();
    void StartHistory();
    void ResetGardenTime(bool keep);
    // The quest named in the profile starts again (the ranch hears it, the
    // quest panel loads it, "OnInitQuest" follows).
    void StartSavedQuest(const std::string& quest);

    // ---- purchases ------------------------------------------------------------
    void OpenBuyMode(int slot);
    void OpenDesignBuyMode(int slot);
    void UpdateCells(float dt);
    void ScrollDesignStrip(int cells);
    void UpdateDesignMode(float dt);
    int GetShownDesignSlotsEnd() const;
    int FirstShownDesignSlot() const { return firstDesignSlot < 0 ? 0 : firstDesignSlot; }
    bool IsDogButtonShown() const;
    void DrawShopPanel();
    void DrawDesignPanel();
    void DrawShopHighlight();
    void DrawDesignHighlight();
    void DrawPrice();
    void DrawMarketHint();
    // Shop slot `firstShopSlot` + i, or null outside the slots.
    PurchaseSlot* ShownShopSlot(int i) const;
    // The feed's "slots": the mode, the shown slots and the variant cells.
    void LogSlotsForFeed() const;
    // The price of shop slot i; unaffordable (the largest int) when there is none.
    int ShopSlotPrice(int i) const;
    // The vegetable-bed tutorial has something to show: its hint unseen,
    // shop slot 0 still for sale and the money at least its price.
    bool BedTutorialDue();
    // The hub is the screen the player sees: its layer on top, or the
    // ranch's fade over it on the way back from a level. A level, the
    // statistics screen or another screen over the hub takes no tutorial.
    bool HubOnTop() const;
    void UpdatePanelToolTip(const IPoint& point);
    // Hides the panels' tool-tip, also one still waiting out its delay.
    void DropPanelToolTip();
    // A tutorial step runs and narrows the input.
    bool TutorialRuns() const;
    bool TutorialMouseDown(const IPoint& point);
    void TutorialMouseMove(const IPoint& point);
    void TutorialMouseUp(const IPoint& point);
    PurchaseSlot* SlotAt(const std::vector<std::unique_ptr<PurchaseSlot>>& slots, int i) const;

    // ---- members ------------------------------------------------------------
    bool dialogBeforeISpy = false;
    EndGameFireworks fireworks;
    float endIterHelpTimer = -10000.0f;
    float bedTutorialTimer = -1.0f;
    // The player file as it was before each developer's hot finish, newest
    // last; an empty entry where it could not be read.
    std::list<std::string> gameInfoSnapshots;
    std::list<std::string> hotLevelLines;
    std::list<std::string> hotHelpWords;
    DialogController dialogs;
    LevelTypeSelector levelTypeSelector;
    Render::Texture* leftBorder = nullptr;
    Render::Texture* rightBorder = nullptr;
    Render::Texture* topBorder = nullptr;
    Render::Texture* bottomBorder = nullptr;
    Render::Texture* cellTexture = nullptr;
    Render::Texture* slotShadow = nullptr;
    Render::Texture* designSlotShadow = nullptr;
    Render::Texture* tooltipMoneyTexture = nullptr;
    std::unique_ptr<SlidePanel> extrasPanel, guidePanel, morePanel;
    std::unique_ptr<SlidePanel> menuPanelLeft, menuPanelRight, usersPanel, trophyPanel, menuPanel;
    std::unique_ptr<SlidePanel> shopPanel, shopPanelLeft, shopPanelRight;
    std::unique_ptr<SlidePanel> skipHistoryPanel, trainSkipPanel, designPanel;
    HandButton* designLeftButton = nullptr;
    HandButton* designRightButton = nullptr;
    MainMenuLogo logo;
    HandButtonList dogButtons;
    float startGameGlintTimer = 0.0f;
    bool questLocked = false;
    float questLockTime = 0.0f;
    std::unique_ptr<HintWindow> panelToolTip;
    // The text id the panel tool-tip says.
    std::string panelToolTipId;
    bool panelToolTipShown = false;
    float noMoneyFlash = 0.0f;
    std::string noMoneyText;
    int mode = RanchShop, nextMode = RanchShop, savedMode = RanchShop;
    bool questStartPending = false;
    RanchISpyPanel ranchISpyPanel{this};
    ShopQuestController shopQuest;
    int historyKind = 0;
    int fadeState = 0;
    int movingPanels = 0;
    int scrollKind = 3;
    int scrollCellsLeft = 0;
    int scrollDir = 1;
    float scrollShift = 0.0f;
    float scrollFraction = 0.0f;
    float scrollSpeedNow = 2.0f, scrollSpeed = 2.0f;
    float cellWidth = 98.0f;
    float designBuyDelay = 0.0f;
    int firstDesignSlot = 0;
    int draggedDesignSlot = -1;
    float shadeSpeed = 0.5f, shade = 0.0f;
    bool shadeOn = false;
    float modeSwitchTimer = -1.0f;
    int firstShopSlot = 0;
    int currentVariantCell = 0;
    SlotIcons slotIcons;
    MoneyChangeText moneyChangeText;
    DesignStripScroller designStrip;
    Letter letter;
    Newspaper newspaper;
    bool helpMode = false;
    float helpFade = 0.0f;
    IPoint lastMousePoint;
    float slotEffectTimer = 0.0f;
    std::vector<std::unique_ptr<PurchaseSlot>> shopSlots, designSlots;
    IRect designClip = IRect(371, 0, 386, 107);
    bool designHover = false;
    MoneyCounter money;
    std::vector<std::unique_ptr<PurchaseCell>> cells;
    int activePrice = 0;
    std::unique_ptr<HintWindow> marketHint;
    std::unique_ptr<HintWindow> helpHint;
    float pricePulse = 0.0f;
    bool pricePulseArmed = false;
    float gardenTime = 0.0f;
    float idleTime = 0.0f;
    bool eyeByIdle = false;
    std::string historyName;
    // A story's letter counts as read once the player opens it: its history
    // is added then, not when the bird brings it.
    std::string unreadLetterHistory;
    std::string questLuaFunction;

private:
    // The panel of an element; a required one that is missing is reported.
    std::unique_ptr<SlidePanel> ReadPanel(TiXmlElement* root, const char* element, bool required);
    // A required button of a panel; reported when missing.
    HandButton* RequireButton(SlidePanel* panel, const char* panelName, const char* button);
    void SendToRanch(const Message& message);
    // False, logged once per name, when the person is missing.
    bool RanchHandHere();
    bool TomHere();
    // The quest's script function; nothing (logged) when there is none.
    void CallQuestFunction(const Message& message);
    void SlideMainMenuPanels(const std::string& state, const std::string& endMessage);
    // Nothing in the shop moves: ranks, scroll and mode pairs back to the start.
    void ResetShopState();
    // The bought levels of the profile's progress onto the slots. `attractOpen`
    // tells whether the first affordable unbought slot takes the attract
    // offer; it then gets Attract(attractStart) when that is positive, and
    // the slot timer is drawn in [25, timerEnd).
    void ApplyProgress(bool attractOpen, float attractStart, float timerEnd);
    // Starts the story a script result names (the table of the shop start).
    void StartStoryFromResult(const Message& result, bool fromShopStart);
    std::set<std::string> missingPersonsLogged;
    void RanchMouseMove(const IPoint& point);
    void ShowButton(SlidePanel* panel, const char* name, bool shown);
    void SlideIn(SlidePanel* panel, const std::string& state);
    void SlideOutNow(SlidePanel* panel);
    void BuyModeMouseMove(const IPoint& point);
    bool BuyModeMouseDown(const IPoint& point);
    bool BuyModeMouseUp(const IPoint& point);
    void DesignMouseMove(const IPoint& point, bool panelsTook);
    void DesignMouseDown(const IPoint& point);
    void DesignMouseUp(const IPoint& point);
    void ShiftDesignSlots(int direction);
    // Clips to `designClip`, a rectangle on the screen.
    void PushDesignClip();
    void OpenBuyModeFrom(int slot, bool design, SlidePanel* panel, const IPoint& hintAt, const IPoint& target,
                         int priceKind);
    // The parts of Draw: the shade over the ranch, the frame's borders and
    // side bars, the money on the left board, the developer's hot-play lines.
    void DrawShade();
    void DrawBorders();
    void DrawMoney();
    void DrawHotPlay();
    // What the mode shows under the common panels; false when that is all
    // the hub draws (the newspaper, a history with its skip button, the
    // quest).
    bool DrawMode();
    // The quest's panel, its letter, its buttons and the hints.
    void DrawQuestMode();

    // Starts the slide whose end message is "CrossDesignMode". True when that
    // message is still to come; false when the panel did not move or the
    // slide delivered it at once (it was held: the caller sends it once as
    // its last step).
    bool SlideToCrossDesign(SlidePanel* panel, const char* state);
    bool crossDesignCalling = false;
    bool crossDesignHeld = false;

    // An end message a slide delivered inside its own call.
    bool slideCalling = false;
    std::string heldEndMessage;
    bool heldDelivered = false;
};

GUI::Widget* CreateShop(TiXmlElement* element);
