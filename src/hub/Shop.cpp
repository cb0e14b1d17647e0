// The game-flow hub's core: its construction, the settings that build its
// panels, slots and strip, the questions the ranch and the scripts ask it,
// and its update each frame.
#include "hub/Shop.h"

#include "base/BoundedXml.h"
#include "base/ContentXml.h"
#include "base/CrashReport.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "people/PeopleParent.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Xml.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/WidgetFactory.h"
#include "platform/InputFeed.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>

const char* const Shop::kSettingsFile = "Shop_Settings.xml";

namespace {

// 1 << 20 is 1048576, the largest settings file LoadSettings accepts.
const std::size_t kMaxSettingsSize = 1 << 20;

// The table answers with its shared emptyText object when it has no text to give, so the test
// compares addresses, not contents.
std::string LocalText(const std::string& id)
{
    Core::TextTable& table = Core::GetTextTable();
    TText* t = table.GetText(id);
    return t == &table.emptyText ? std::string() : t->GetText();
}

// __LINE__ is the line of this function for every caller, so the text itself must say what is
// wrong and where.
void Report(const std::string& text)
{
    ReportAssertion("Assertion failed", text, "Shop", __LINE__);
}

// The shop that offers the feed's "slots".
const Shop* feedShop = nullptr;

} // namespace

Shop::Shop(const std::string& name, TiXmlElement*) : GUI::Widget(name)
{
    // The first attract effect waits 30 seconds or more: a draw of 0 gives 30, a draw of 16384
    // gives 45.
    slotEffectTimer = 30.0f + 30.0f * float(RandomDraw()) / 32768.0f;
    dialogs.LoadDialogs(this, "DialogWindowBeforeISpy.xml");
    // The textures must be fetched before LoadSettings below, because ApplySettings hands
    // cellTexture and both slot shadows to the slots as it builds them.
    leftBorder = LoadTexture("#LeftPanel");
    rightBorder = LoadTexture("#RightPanel");
    topBorder = LoadTexture("#TopPanel");
    bottomBorder = LoadTexture("#BottomPanel");
    cellTexture = LoadTexture("#Cell");
    slotShadow = LoadTexture("#ShadowSlot");
    designSlotShadow = LoadTexture("#ShadowDesignSlot");
    tooltipMoneyTexture = LoadTexture("#TooltipMoney");
    marketHint.reset(new HintWindow("", IPoint(0, 0), IPoint(0, 0), 200, "#HintMarket", false));
    helpHint.reset(new HintWindow("", IPoint(0, 0), IPoint(0, 0), 200, "#HelpWindow", false));
    helpHint->SetShowDelay(0.5f);
    noMoneyText = LocalText("NoMoney");
    levelTypeSelector.Load("LevelSelectorSettings.xml", IPoint(512, 384));
    LoadSettings();
    logo.LoadSettings();
    // A fed test run asks where the shop draws what a player reads before a
    // purchase: the mode, each shown slot's middle, price and whether it is
    // for sale, and in buy mode each variant cell's middle; and whether
    // fireworks are in the air.
    feedShop = this;
    Platform::RegisterFeedTestAction("slots", [this] { LogSlotsForFeed(); });
    // The characters on the ranch below keep their chatter back while a
    // page or a letter lies over it, or a screen over the hub (the manors,
    // the in-game menu, a scene's film).
    PeopleParent::plateShown = [this] {
        // Kinds 1 and 4 are the newspaper and the letter, as Update shows. The last condition
        // holds while the hub's layer is on screen with something else above it.
        return (mode == Story && (historyKind == 1 || historyKind == 4)) || letter.IsOpen() ||
               (Core::screen().isLayerOnScreen("Shop") && !HubOnTop());
    };
}

Shop::~Shop()
{
    // The registered callbacks capture this shop, so they must go before it does. If a newer shop
    // has registered since, feedShop points to that one and its callbacks are left in place.
    if (feedShop == this) {
        feedShop = nullptr;
        Platform::UnregisterFeedTestAction("slots");
        PeopleParent::plateShown = nullptr;
    }
}

Render::Texture* Shop::LoadTexture(const std::string& name)
{
    // The resource manager's filtered fetch gives bilinear filtering; the
    // hub's pictures are drawn whole, so their edges are clamped.
    Render::Texture* texture = Core::resourceManager.GetTexture(name, true);
    if (texture)
        texture->SetAddressMode(1);
    return texture;
}

void Shop::LoadSettings()
{
    letter.LoadSettings();
    // Must precede ApplySettings, which builds as many slots as the icons report purchases.
    slotIcons.Load();
    Xml::TiXmlDocument document;
    // ApplySettings runs even when the file fails to load. With a null root there are no panels,
    // but the tool-tip and the slots, which other code uses untested, are still made.
    if (LoadBoundedXml(document, kSettingsFile, kMaxSettingsSize, kMaxContentXmlDepth))
        ApplySettings(document.RootElement());
    else
        ApplySettings(nullptr);
}

// Returns null when the element is absent, so every user of a panel tests it. The report is made
// only when there is a root; otherwise an unreadable file would bring one report for each panel.
std::unique_ptr<SlidePanel> Shop::ReadPanel(TiXmlElement* root, const char* element, bool required)
{
    TiXmlElement* e = root ? root->FirstChildElement(element) : nullptr;
    if (!e) {
        if (required && root)
            Report(std::string(kSettingsFile) + " has no " + element);
        return nullptr;
    }
    return std::unique_ptr<SlidePanel>(CreateSlidePanel(this, e));
}

// A null panel gives null without a report, since ReadPanel has already dealt with its absence; a
// report here means the panel exists but lacks the button.
HandButton* Shop::RequireButton(SlidePanel* panel, const char* panelName, const char* button)
{
    HandButton* found = panel ? panel->FindButton(button) : nullptr;
    if (!found && panel)
        Report(std::string(panelName) + " has no button \"" + button + "\"");
    return found;
}

void Shop::ApplySettings(TiXmlElement* root)
{
    // The extras and guide panels exist only in premium mode and the more-games panel only with
    // its button; elsewhere these pointers stay null, which is why Update's loops test each one.
    const bool premium = gameInfo.PremiumMode();
    const bool more = gameInfo.HasMoreButton();
    extrasPanel = premium ? ReadPanel(root, "ExtrasPanel", true) : nullptr;
    guidePanel = premium ? ReadPanel(root, "GuidePanel", true) : nullptr;
    morePanel = more ? ReadPanel(root, "MorePanel", true) : nullptr;
    menuPanelLeft = ReadPanel(root, "MenuPanelLeft", true);
    menuPanelRight = ReadPanel(root, "MenuPanelRight", true);
    usersPanel = ReadPanel(root, "UsersPanel", true);
    trophyPanel = ReadPanel(root, "TrophyPanel", true);
    menuPanel = ReadPanel(root, "MenuPanel", true);
    shopPanel = ReadPanel(root, "ShopPanel", true);
    shopPanelLeft = ReadPanel(root, "ShopPanelLeft", true);
    shopPanelRight = ReadPanel(root, "ShopPanelRight", true);
    skipHistoryPanel = ReadPanel(root, "SkipHistoryPanel", true);
    trainSkipPanel = ReadPanel(root, "TrainSkipPanel", true);
    // The design panel is built with the others; its arrows are taken below.
    designPanel = ReadPanel(root, "designPanel", true);
    if (extrasPanel)
        RequireButton(extrasPanel.get(), "ExtrasPanel", "Extras");
    if (morePanel)
        RequireButton(morePanel.get(), "MorePanel", "MoreGames");
    // The results here are dropped: the calls serve only to report a missing button while the
    // settings load.
    RequireButton(menuPanel.get(), "MenuPanel", "Hint");
    RequireButton(menuPanel.get(), "MenuPanel", "Eye");
    RequireButton(shopPanelLeft.get(), "ShopPanelLeft", "Design");
    if (HandButton* back = RequireButton(shopPanelLeft.get(), "ShopPanelLeft", "Back"))
        back->visible = false;

    // Only the first Shop/Button is searched. If a step of the path is missing, dogs stays null
    // and LoadDogButtons just empties the list.
    TiXmlElement* dogs = nullptr;
    if (root)
        if (TiXmlElement* shop = root->FirstChildElement("Shop"))
            if (TiXmlElement* button = shop->FirstChildElement("Button"))
                dogs = button->FirstChildElement("ButtonDog");
    LoadDogButtons(dogs);

    // These point at buttons found in designPanel, so they must be taken again whenever that panel
    // is rebuilt. They may be null, which the arrow functions tolerate.
    designLeftButton = RequireButton(designPanel.get(), "designPanel", "left");
    designRightButton = RequireButton(designPanel.get(), "designPanel", "right");

    TiXmlElement* runner = root ? root->FirstChildElement("Begunok") : nullptr;
    if (root && !runner)
        Report(std::string(kSettingsFile) + " has no Begunok");
    else if (runner && !runner->FirstChildElement("Line"))
        Report("Begunok has no Line");
    designStrip.Build(runner, this, 144, -2, 509, 20, 17);

    // Update uses this tool-tip without a null test, so it is made whatever the settings hold.
    panelToolTip.reset(new HintWindow("", IPoint(0, 0), IPoint(0, 0), 200, "#QuestTooltipTexture", false));
    panelToolTip->SetShowDelay(0.5f);

    shopSlots.clear();
    designSlots.clear();
    const int w = int(cellWidth);
    // Both lists get one slot per purchase, so the same index means the same purchase in each.
    // Shop slots repeat their four places: with w = 100, slot 5 stands at 1 x 100 + 50 + 120 =
    // 270, just like slot 1. Design slots run on in one row, slot 5 at 5 x 100 + 180 = 680.
    for (int i = 0; i < slotIcons.GetPurchaseCount(); ++i) {
        shopSlots.emplace_back(new PurchaseSlot(slotIcons, money, cellTexture, slotShadow,
                                                IPoint((i % 4) * w + w / 2 + 120, 45), i, false));
        designSlots.emplace_back(new PurchaseSlot(slotIcons, money, cellTexture, designSlotShadow,
                                                  IPoint(i * w + 180, 53), i, true));
    }
    firstDesignSlot = -1;
    DisableArrowButton(designLeftButton);
    ranchISpyPanel.LoadSettings();
    fireworks.Load();
}

// Replaces the current buttons. An entry that cannot be read is reported and skipped, and the rest
// still load.
void Shop::LoadDogButtons(TiXmlElement* first)
{
    dogButtons.Clear();
    for (TiXmlElement* e = first; e; e = e->NextSiblingElement("ButtonDog")) {
        HandButtonSimple* button = ReadCentredHandButton(e, this, true);
        if (!button) {
            Report("ButtonDog \"" + GetXmlAttributeString(e, "name") + "\" lacks its state or position");
            continue;
        }
        dogButtons.Add(button);
    }
}

// Only an EyeButton can be switched. The dynamic_cast gives null for another kind of button and
// for a null pointer, and then nothing happens.
void Shop::DisableArrowButton(HandButton* button)
{
    if (EyeButton* eye = dynamic_cast<EyeButton*>(button))
        eye->SetEnabled(false);
}

void Shop::EnableArrowButton(HandButton* button)
{
    if (EyeButton* eye = dynamic_cast<EyeButton*>(button))
        eye->SetEnabled(true);
}

// ---- the ranch and the screen ---------------------------------------------------

void Shop::SendToRanch(const Message& message)
{
    // Without a garden the message is dropped, not kept for later.
    if (gardenInstance)
        gardenInstance->AcceptMessage(message);
}

// While the main layer is "GardenFade" the hub counts as on top whatever layer is uppermost; with
// no layer at all it does not.
bool Shop::HubOnTop() const
{
    const Layer* top = Core::screen().GetTopLayer();
    return top && (top->getWidget("Shop") || Core::screen().getMainLayerName() == "GardenFade");
}

// Answers a question by its name, either here or by passing it to the quest or the ranch. A
// question not known here gets an empty message.
Message Shop::QueryState(const Message& query)
{
    if (query.is("GetPrice")) {
        // Scripts number the slots from 1, so "3" asks for shopSlots index 2. Text without a
        // leading number and a number with no slot are both logged and answered with an empty
        // message.
        int n = 0;
        if (std::sscanf(query.getData().c_str(), "%d", &n) == 1)
            if (PurchaseSlot* slot = SlotAt(shopSlots, n - 1))
                return Message(std::to_string(slot->price));
        appLog.WriteError("Shop", "GetPrice: no shop slot \"" + query.getData() + "\"");
        return Message("");
    }
    if (query.is("GetItemTextureId") || query.is("Is Item In Inventar") || query.is("Quest Command") ||
        query.is("Get Task List") || query.is("IsHintUnderMouse") || query.is("GetPosShopQuestItemByName"))
        return shopQuest.QueryState(query);
    // The ranch knows the hint's place during its search and the quest during a quest; in other
    // modes there is none.
    if (query.is("GetHintPosition")) {
        if (mode == RanchISpy)
            return gardenInstance ? gardenInstance->QueryState(query) : Message("");
        if (mode == Quest)
            return shopQuest.QueryState(query);
        return Message("");
    }
    if (query.is("GetGardenTime")) {
        if (mode != RanchShop && mode != EyeView)
            return Message("0");
        // "%f" writes six decimals, so 12.5 becomes "12.500000"; snprintf keeps the text within
        // the buffer.
        char text[32];
        std::snprintf(text, sizeof text, "%f", double(gardenTime));
        return Message(text);
    }
    if (query.is("GetState")) {
        // The numbers are written out rather than taken from the enum, so reordering the modes
        // does not change what askers receive. Modes not listed, such as Story and EyeView, give
        // an empty answer.
        switch (mode) {
        case RanchShop: return Message(1);
        case Design: return Message(2);
        case MainMenu: return Message(3);
        case Quest: return Message(4);
        case RanchISpy: return Message(5);
        default: return Message("");
        }
    }
    return Message("");
}

// ---- frame ------------------------------------------------------------------------

void Shop::Update(float dt)
{
    fireworks.Update(dt);
    dialogs.Update(dt);
    if (!helpMode)
        shopQuest.Update(dt);
    // The eye view can lie over a running search; savedMode then tells that the panel still needs
    // its updates.
    if (mode == RanchISpy || (mode == EyeView && savedMode == RanchISpy))
        ranchISpyPanel.Update(dt);
    // While the help fades in, the hub keeps running; once it is full, everything below stops.
    // While it fades out, a third of a second from full, every frame returns here too, so the hub
    // resumes only on the frame after the fade reaches 0.
    if (helpMode) {
        helpFade = std::min(1.0f, helpFade + 3.0f * dt);
        if (helpFade >= 1.0f)
            return;
    } else if (helpFade > 0.0f) {
        helpFade = std::max(0.0f, helpFade - 3.0f * dt);
        return;
    }
    // A screen over the hub (the extras, the manors, the in-game menu)
    // takes the pointer: the hub's tool-tip goes with it. A tutorial window
    // leaves the hub its skip button and that button's tip.
    if (panelToolTip->shown && !TrainWindowShown && !HubOnTop())
        DropPanelToolTip();
    panelToolTip->Update(dt);
    // A negative timer means no switch is pending. The new mode takes over on the frame the timer
    // drops below 0; with fadeState 2 the old mode is saved first, before it is overwritten.
    if (modeSwitchTimer >= 0.0f) {
        modeSwitchTimer -= dt;
        if (modeSwitchTimer < 0.0f) {
            if (fadeState == 2)
                savedMode = mode;
            mode = nextMode;
            SlidePanelsIn();
        }
    }
    // The hub's layer stays updated under a level and its statistics
    // screen; its own tutorial clocks run only while the shop is seen.
    const bool plainShop = mode == RanchShop && !shadeOn && fadeState == 0 && CurrentTrainStep.empty() &&
                           !dialogs.IsActive() && HubOnTop();
    if (plainShop) {
        if (gameInfo.getLocalBool("FirstInNewIter", false)) {
            endIterHelpTimer += dt;
            if (endIterHelpTimer > 0.0f && !gameInfo.HintWasShowed("EndIter1Help")) {
                // The step must be set before the message, so that the window opens for
                // "EndIter1Help", and it moves on to the next step afterwards. A step that is not
                // empty also makes plainShop false, so this does not run again on the next frame.
                CurrentTrainStep = "EndIter1Help";
                BlickButtonName = "StartGame";
                AcceptMessage(Message("StartTrainWindow"));
                CurrentTrainStep = "EndQuestIter1History24";
            }
        } else if (bedTutorialTimer > 0.0f && gameInfo.getLocalInt("GardenLevelNumber", 0) < 2 &&
                   BedTutorialDue()) {
            // Counts only in plain-shop frames, so an interruption pauses the delay without
            // restarting it. Once the timer is below 0 the outer test keeps the message from
            // repeating.
            bedTutorialTimer -= dt;
            if (bedTutorialTimer < 0.0f)
                AcceptMessage(Message("StartTutorialAboutBed"));
        }
    } else {
        // Any frame away from the plain ranch shop counts as activity.
        idleTime = 0.0f;
        if (mode == Quest) {
            // When the lock runs out, the panels not yet "in" are slid in and the quest is told
            // "In". questLocked set without a questLockTime is simply cleared on the next frame,
            // with neither of these, so the two have to be set together.
            if (questLockTime > 0.0f) {
                questLockTime -= dt;
                if (questLockTime <= 0.0f) {
                    questLocked = false;
                    for (SlidePanel* p : {menuPanel.get(), guidePanel.get()})
                        if (p && p->GetStateName() != "in")
                            SlideIn(p, "in");
                    shopQuest.AcceptMessage(Message("In"));
                }
            } else if (questLocked) {
                questLocked = false;
            }
        }
    }
    if (shadeOn) {
        // A negative shade works as a delay: it rises by 1 per second up to 0 and only then at
        // shadeSpeed, so -0.5 waits half a second. Fading out from 1 takes a quarter of a second.
        if (shade < 1.0f)
            shade = std::min(1.0f, shade + (shade < 0.0f ? dt : shadeSpeed * dt));
    } else if (shade > 0.0f) {
        shade = std::max(0.0f, shade - 4.0f * dt);
    }
    // During a story only its page or skip panel is updated here; gardenTime and the attract timer
    // stand still, as they do in the main menu.
    if (mode == Story) {
        if (historyKind == 1)
            newspaper.Update(dt);
        else if (historyKind == 4)
            letter.Update(dt);
        else if ((historyKind == 2 || historyKind == 3) && skipHistoryPanel)
            skipHistoryPanel->Update(dt);
    } else if (mode != MainMenu) {
        gardenTime += dt;
        slotEffectTimer -= dt;
        // The timer is redrawn in any mode that reaches it. When it runs out away from the ranch
        // shop, or with no affordable slot for sale, that turn is skipped, not saved up. A price
        // equal to the money counts as affordable.
        if (slotEffectTimer < 0.0f) {
            if (mode == RanchShop) {
                std::vector<PurchaseSlot*> candidates;
                for (int k = 0; k < 4; ++k)
                    if (PurchaseSlot* s = ShownShopSlot(k))
                        if (s->forSale && s->price <= money.GetMoney())
                            candidates.push_back(s);
                if (!candidates.empty())
                    candidates[std::size_t(RandomIntBelow(int(candidates.size())))]->Attract(RandomFloat(1.0f, 3.0f));
            }
            slotEffectTimer = RandomFloat(25.0f, 50.0f);
        }
        moneyChangeText.Update(dt);
        letter.Update(dt);
    }
    // Both values fall without a clamp and can rest slightly below 0, so they should be tested
    // with > 0. A flash started at 1 lasts 1 / 0.4 = 2.5 seconds.
    if (pricePulse > 0.0f)
        pricePulse -= 1.5f * dt;
    if (noMoneyFlash > 0.0f)
        noMoneyFlash -= 0.4f * dt;
    startGameGlintTimer -= dt;
    // The start button glints during the last second of the countdown: the test below sets its
    // name while the timer is between 1 and 0, and here, past 0, the name is cleared and a new
    // wait drawn. Waits are shorter, 10 to 30 seconds, while "FirstInNewIter" is true or not set.
    if (startGameGlintTimer < 0.0f) {
        BlickButtonName.clear();
        startGameGlintTimer = gameInfo.getLocalBool("FirstInNewIter", true) ? RandomFloat(10.0f, 30.0f)
                                                                             : RandomFloat(30.0f, 50.0f);
    }
    if (startGameGlintTimer >= 0.0f && startGameGlintTimer <= 1.0f)
        BlickButtonName = "StartGame";
    for (SlidePanel* p : {trophyPanel.get(), usersPanel.get(), menuPanelLeft.get(), extrasPanel.get(),
                          morePanel.get(), guidePanel.get()})
        if (p)
            p->Update(dt);
    logo.Update(dt);
    for (SlidePanel* p : {trainSkipPanel.get(), menuPanelRight.get(), shopPanelLeft.get(), shopPanelRight.get(),
                          menuPanel.get(), designPanel.get(), shopPanel.get()})
        if (p)
            p->Update(dt);
    marketHint->Update(dt);
    helpHint->Update(dt);
    money.Update(dt);
    // Shop slots are animated only in the ranch shop, whereas the design slots below follow the
    // shown range in every mode.
    if (mode == RanchShop)
        for (int k = 0; k < 4; ++k)
            if (PurchaseSlot* s = ShownShopSlot(k))
                s->Update(dt);
    for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i)
        designSlots[std::size_t(i)]->Update(dt);
    UpdateCells(dt);
    UpdateDesignMode(dt);
}

GUI::Widget* CreateShop(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<Shop>(element);
}
