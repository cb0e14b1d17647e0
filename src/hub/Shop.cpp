#include "hub/Shop.h"

#include "base/BoundedXml.h"
#include "base/ContentXml.h"
#include "base/CrashReport.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "people/PeopleParent.h"
#include "match3/Match3Tutorial.h"
#include "controls/WideScreen.h"

#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Xml.h"
#include "gui/EffectsContainer.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/WidgetFactory.h"
#include "platform/InputFeed.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextCheck.h"
#include "render/TextTable.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <boost/variant/get.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <limits>

const char* const Shop::kSettingsFile = "Shop_Settings.xml";

namespace {

const int kKeyShift = 16;

const std::size_t kMaxSettingsSize = 1 << 20;

std::string LocalText(const std::string& id)
{
    Core::TextTable& table = Core::GetTextTable();
    TText* t = table.GetText(id);
    return t == &table.emptyText ? std::string() : t->GetText();
}

void Report(const std::string& text)
{
    ReportAssertion("Assertion failed", text, "Shop", __LINE__);
}

// A named result of the ranch's answer: the fallback when it is absent, and
// reported when it has another kind.
std::string AnswerString(VariableSet& answer, const std::string& name)
{
    if (!answer.findName(name))
        return std::string();
    try {
        return answer.getString(name);
    } catch (const boost::bad_get&) {
        Report("the ranch's \"" + name + "\" is not a text");
        return std::string();
    }
}

int AnswerInt(VariableSet& answer, const std::string& name, int fallback)
{
    if (!answer.findName(name))
        return fallback;
    try {
        return answer.getInt(name);
    } catch (const boost::bad_get&) {
        Report("the ranch's \"" + name + "\" is not a number");
        return fallback;
    }
}

// The shop that offers the feed's "slots".
const Shop* feedShop = nullptr;

} // namespace

Shop::Shop(const std::string& name, TiXmlElement*) : GUI::Widget(name)
{
    slotEffectTimer = 30.0f + 30.0f * float(RandomDraw()) / 32768.0f;
    dialogs.LoadDialogs(this, "DialogWindowBeforeISpy.xml");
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
        return (mode == Story && (historyKind == 1 || historyKind == 4)) || letter.IsOpen() ||
               (Core::screen().isLayerOnScreen("Shop") && !HubOnTop());
    };
}

Shop::~Shop()
{
    if (feedShop == this) {
        feedShop = nullptr;
        Platform::UnregisterFeedTestAction("slots");
        PeopleParent::plateShown = nullptr;
    }
}

void Shop::LogSlotsForFeed() const
{
    appLog.WriteBlack("Input feed: the shop is in mode " + std::to_string(mode) + " with $" +
                      std::to_string(gameInfo.getLocalInt("Cash", 0)) + ", its jar shows $" +
                      std::to_string(money.GetMoney()) + "; fade " + std::to_string(fadeState) + ", tutorial step \"" +
                      CurrentTrainStep + "\"" + (TrainWindowShown ? " shown" : "") +
                      (dialogs.IsActive() ? ", a dialogue runs" : "") +
                      (fireworks.IsRunning() || !fireworks.GetEffects().IsEmpty()
                           ? ", " + std::to_string(fireworks.GetEffects().Size()) + " fireworks in the air"
                           : ""));
    const FPoint at = shopPanel ? shopPanel->GetPosition("") : FPoint(0.0f, 0.0f);
    for (int k = 0; k < 4; ++k)
        if (const PurchaseSlot* slot = ShownShopSlot(k))
            appLog.WriteBlack("Input feed: slot " + std::to_string(k) + " at (" + std::to_string(int(at.x) + slot->x) +
                              ", " + std::to_string(int(at.y) + slot->y) + ") costs " + std::to_string(slot->price) +
                              (slot->forSale && !slot->bare ? " for sale" : " not for sale"));
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const IRect& r = cells[k]->hitRect;
        appLog.WriteBlack("Input feed: variant " + std::to_string(k) + " at (" + std::to_string(r.x + r.width / 2) +
                          ", " + std::to_string(r.y + r.height / 2) + ")");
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
    slotIcons.Load();
    Xml::TiXmlDocument document;
    if (LoadBoundedXml(document, kSettingsFile, kMaxSettingsSize, kMaxContentXmlDepth))
        ApplySettings(document.RootElement());
    else
        ApplySettings(nullptr);
}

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

HandButton* Shop::RequireButton(SlidePanel* panel, const char* panelName, const char* button)
{
    HandButton* found = panel ? panel->FindButton(button) : nullptr;
    if (!found && panel)
        Report(std::string(panelName) + " has no button \"" + button + "\"");
    return found;
}

void Shop::ApplySettings(TiXmlElement* root)
{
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
    RequireButton(menuPanel.get(), "MenuPanel", "Hint");
    RequireButton(menuPanel.get(), "MenuPanel", "Eye");
    RequireButton(shopPanelLeft.get(), "ShopPanelLeft", "Design");
    if (HandButton* back = RequireButton(shopPanelLeft.get(), "ShopPanelLeft", "Back"))
        back->visible = false;

    TiXmlElement* dogs = nullptr;
    if (root)
        if (TiXmlElement* shop = root->FirstChildElement("Shop"))
            if (TiXmlElement* button = shop->FirstChildElement("Button"))
                dogs = button->FirstChildElement("ButtonDog");
    LoadDogButtons(dogs);

    designLeftButton = RequireButton(designPanel.get(), "designPanel", "left");
    designRightButton = RequireButton(designPanel.get(), "designPanel", "right");

    TiXmlElement* runner = root ? root->FirstChildElement("Begunok") : nullptr;
    if (root && !runner)
        Report(std::string(kSettingsFile) + " has no Begunok");
    else if (runner && !runner->FirstChildElement("Line"))
        Report("Begunok has no Line");
    designStrip.Build(runner, this, 144, -2, 509, 20, 17);

    panelToolTip.reset(new HintWindow("", IPoint(0, 0), IPoint(0, 0), 200, "#QuestTooltipTexture", false));
    panelToolTip->SetShowDelay(0.5f);

    shopSlots.clear();
    designSlots.clear();
    const int w = int(cellWidth);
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

// ---- messages ------------------------------------------------------------------

void Shop::SendToRanch(const Message& message)
{
    if (gardenInstance)
        gardenInstance->AcceptMessage(message);
}

void Shop::ShowButton(SlidePanel* panel, const char* name, bool shown)
{
    if (HandButton* b = panel ? panel->FindButton(name) : nullptr)
        b->visible = shown;
}

Message Shop::QueryState(const Message& query)
{
    if (query.is("GetPrice")) {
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
        char text[32];
        std::snprintf(text, sizeof text, "%f", double(gardenTime));
        return Message(text);
    }
    if (query.is("GetState")) {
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

// ---- panel slides ------------------------------------------------------------

bool Shop::SlideCounted(SlidePanel* panel, const std::string& state, const std::string& endMessage)
{
    if (!panel)
        return false;
    const Message end(endMessage);
    heldDelivered = false;
    slideCalling = true;
    const bool started = panel->Slide(state, &end, this);
    slideCalling = false;
    if (heldDelivered)
        return false;
    if (started)
        ++movingPanels;
    return started;
}

void Shop::FinishSlides(const std::string& followUp)
{
    if (heldEndMessage.empty()) {
        // Nothing started: the follow-up of the transition runs at once.
        if (!followUp.empty() && movingPanels == 0) {
            movingPanels = 1;
            AcceptMessage(Message(followUp));
        }
        return;
    }
    const std::string end = heldEndMessage;
    heldEndMessage.clear();
    if (movingPanels != 0)
        return;
    movingPanels = 1;
    AcceptMessage(Message(end));
}

void Shop::SlideIn(SlidePanel* panel, const std::string& state)
{
    SlideCounted(panel, state, "End move");
}

void Shop::SlideOutNow(SlidePanel* panel)
{
    if (panel)
        panel->SetStateNow("out");
}

void Shop::SlidePanelsIn()
{
    movingPanels = 0;
    if (mode == RanchShop || mode == Design) {
        SlideIn(trophyPanel.get(), "in");
        SlideIn(shopPanelLeft.get(), "in");
        SlideIn(shopPanelRight.get(), "in");
        SlideIn(menuPanel.get(), "in");
        SlideIn(mode == RanchShop ? shopPanel.get() : designPanel.get(), "in");
        ShowButton(shopPanelLeft.get(), "Design", mode == RanchShop);
        ShowButton(shopPanelLeft.get(), "Back", mode == Design);
    } else if (mode == Quest) {
        SlideIn(menuPanel.get(), "in");
        ShowButton(shopPanelLeft.get(), "Design", false);
        ShowButton(shopPanelLeft.get(), "Back", false);
        shopQuest.AcceptMessage(Message("In"));
        SlideIn(guidePanel.get(), "in");
    } else if (mode == RanchISpy) {
        ranchISpyPanel.AcceptMessage(Message("RanchISpyPanelIn"));
        if (menuPanel)
            menuPanel->Slide("in", nullptr, nullptr);
    }
    marketHint->Hide(0.0f);
    helpHint->Hide(0.0f);
    FinishSlides();
}

void Shop::SlidePanelsInAfterBuy()
{
    movingPanels = 0;
    if (mode == RanchShop || mode == Design) {
        SlideIn(trophyPanel.get(), "in");
        SlideIn(shopPanelLeft.get(), "inIfNeed");
        SlideIn(shopPanelRight.get(), "in");
        SlideIn(menuPanel.get(), "in");
        SlideIn(mode == RanchShop ? shopPanel.get() : designPanel.get(), "in");
        ShowButton(shopPanelLeft.get(), "Design", mode == RanchShop);
        ShowButton(shopPanelLeft.get(), "Back", mode == Design);
    } else if (mode == Quest) {
        SlideIn(menuPanel.get(), "in");
        ShowButton(shopPanelLeft.get(), "Design", false);
        ShowButton(shopPanelLeft.get(), "Back", false);
        SlideIn(guidePanel.get(), "in");
        shopQuest.AcceptMessage(Message("In"));
    } else if (mode == RanchISpy) {
        ranchISpyPanel.AcceptMessage(Message("RanchISpyPanelIn"));
        if (menuPanel)
            menuPanel->Slide("in", nullptr, nullptr);
    }
    marketHint->Hide(0.0f);
    helpHint->Hide(0.0f);
    FinishSlides();
}

void Shop::SlidePanelsOut()
{
    movingPanels = 0;
    for (SlidePanel* p : {trophyPanel.get(), shopPanelLeft.get(), shopPanelRight.get(), menuPanel.get(),
                          shopPanel.get(), designPanel.get()})
        SlideCounted(p, "out", "End move");
    marketHint->Hide(0.0f);
    helpHint->Hide(0.0f);
    FinishSlides();
}

void Shop::HideAllPanelsNow()
{
    for (SlidePanel* p : {usersPanel.get(), extrasPanel.get(), morePanel.get(), guidePanel.get(),
                          menuPanelLeft.get()})
        SlideOutNow(p);
    logo.Hide();
    for (SlidePanel* p : {trainSkipPanel.get(), menuPanelRight.get(), trophyPanel.get(), shopPanelLeft.get(),
                          shopPanelRight.get(), menuPanel.get(), shopPanel.get(), designPanel.get()})
        SlideOutNow(p);
    marketHint->Hide(0.0f);
    helpHint->Hide(0.0f);
}

void Shop::SetShade(bool on, float delay, float speed)
{
    shadeOn = on;
    shadeSpeed = speed;
    if (on) {
        shade = -delay;
        SlidePanelsOut();
    } else {
        shade = delay + 1.0f;
    }
}

// ---- slots ---------------------------------------------------------------------

PurchaseSlot* Shop::SlotAt(const std::vector<std::unique_ptr<PurchaseSlot>>& slots, int i) const
{
    return i >= 0 && i < int(slots.size()) ? slots[std::size_t(i)].get() : nullptr;
}

int Shop::ShopSlotPrice(int i) const
{
    const PurchaseSlot* slot = SlotAt(shopSlots, i);
    return slot ? slot->price : std::numeric_limits<int>::max();
}

bool Shop::BedTutorialDue()
{
    const PurchaseSlot* slot = SlotAt(shopSlots, 0);
    return !gameInfo.HintWasShowed("TrainShopBuyBed_2_Fermer") && slot && slot->forSale &&
           money.GetMoney() >= slot->price;
}

bool Shop::HubOnTop() const
{
    const Layer* top = Core::screen().GetTopLayer();
    return top && (top->getWidget("Shop") || Core::screen().getMainLayerName() == "GardenFade");
}

void Shop::UpdatePanelToolTip(const IPoint& point)
{
    auto hovered = [](SlidePanel* panel, const char* button) {
        HandButton* b = panel ? panel->FindButton(button) : nullptr;
        return b && b->visible && b->hovered;
    };
    std::string id;
    // The design button says what it is, also under the tip about it.
    const bool overDesign = mode == RanchShop && hovered(shopPanelLeft.get(), "Design");
    if (TutorialRuns()) {
        if (hovered(trainSkipPanel.get(), "TrainSkip"))
            id = "ShopSkipTutorialToolTip";
        else if (overDesign && CurrentTrainStep == "TrainDesignButton")
            id = "ShopDesignToolTip";
    } else if (mode == Story && (historyKind == 2 || historyKind == 3)) {
        if (hovered(skipHistoryPanel.get(), "SkipHistory"))
            id = "ShopSkipStoryToolTip";
    } else if (mode == RanchShop || mode == Design || mode == Quest || mode == RanchISpy) {
        if (menuPanel && menuPanel->GetStateName() == "in") {
            if (hovered(menuPanel.get(), "GameMenu"))
                id = "ShopGameMenuToolTip";
            else if (hovered(menuPanel.get(), "Hint"))
                id = "ShopHintToolTip";
            else if (hovered(menuPanel.get(), "Eye"))
                id = "ShopEyeToolTip";
        }
        if (id.empty() && overDesign)
            id = "ShopDesignToolTip";
    } else if (mode == MainMenu) {
        if (hovered(extrasPanel.get(), "Extras"))
            id = "MainMenuExtrasToolTip";
        else if (gameInfo.HasMoreButton() && hovered(morePanel.get(), "MoreGames"))
            id = "MainMenuMoreGamesToolTip";
    }
    if (id.empty()) {
        // A tip still waiting to show (the pointer only passed over the
        // button) would ignore a hide and then stay: it is dropped.
        if (panelToolTip->shown && !panelToolTip->updatedSinceShow)
            panelToolTip->HideNow();
        else if (panelToolTip->shown)
            panelToolTip->Hide(0.0f);
        return;
    }
    panelToolTip->SetPosition(point);
    panelToolTipShown = panelToolTip->shown;
    if (id != panelToolTipId && (panelToolTip->shown || panelToolTip->fading)) {
        // From one button straight to the next: the tip says what the new
        // one does at once.
        panelToolTip->SetText(Core::GetTextTable().GetText(id));
        panelToolTipId = id;
    }
    if (!panelToolTip->shown && !panelToolTip->fading) {
        panelToolTip->SetText(Core::GetTextTable().GetText(id));
        panelToolTipId = id;
        panelToolTip->Show(false);
        panelToolTipShown = true;
    }
}

PurchaseSlot* Shop::ShownShopSlot(int i) const
{
    return SlotAt(shopSlots, firstShopSlot + i);
}

int Shop::GetShownDesignSlotsEnd() const
{
    return std::min(int(designSlots.size()), firstDesignSlot + 6);
}

bool Shop::IsDogButtonShown() const
{
    if (firstShopSlot >= 6)
        return true;
    return firstShopSlot >= 4 && gardenInstance && gardenInstance->GetPurchaseLevel(4) > 0;
}

void Shop::OpenBuyModeFrom(int slot, bool design, SlidePanel* panel, const IPoint& hintAt, const IPoint& target,
                           int priceKind)
{
    PurchaseSlot* s = SlotAt(design ? designSlots : shopSlots, slot);
    if (!s)
        return;
    movingPanels = 0;
    for (SlidePanel* p : {trophyPanel.get(), shopPanelRight.get(), menuPanel.get(), panel})
        SlideCounted(p, "out", "CrossBuyMode");
    fadeState = 2;
    savedMode = mode;
    nextMode = Buy;
    const FPoint panelAt = panel ? panel->GetPosition("") : FPoint(0.0f, 0.0f);
    const FPoint start(float(s->x) + s->shift + panelAt.x, float(s->y) + panelAt.y);
    marketHint->SetPosition(hintAt);
    const int n = slotIcons.GetIconCount(slot);
    for (int k = 0; k < n; ++k)
        cells.emplace_back(new PurchaseCell(slotIcons, start, slot, k, 0.15f * float(n - 1 - k), priceKind, *marketHint,
                                            activePrice, target));
}

void Shop::OpenBuyMode(int slot)
{
    if (!SlotAt(shopSlots, slot))
        return;
    OpenBuyModeFrom(slot, false, shopPanel.get(), slotIcons.GetToolTipPosition(slot), IPoint(-1, -1), 0);
    SendToRanch(Message("SetActivePurchase", std::to_string(slot)));
    SendToRanch(Message("StopAnimationPurchase"));
    FinishSlides();
}

void Shop::OpenDesignBuyMode(int slot)
{
    if (!SlotAt(designSlots, slot))
        return;
    Message answer = gardenInstance ? gardenInstance->QueryState(Message("GetDesignActiveObject")) : Message("");
    const std::string purchase = AnswerString(answer.getVariables(), "namePurchase");
    const int num = AnswerInt(answer.getVariables(), "num", -1);
    IPoint hintAt = slotIcons.GetToolTipPosition(slot), target(-1, -1);
    if (purchase == "Lantern" && num == 4) {
        hintAt = IPoint(520, 385);
        target = IPoint(520, 350);
    } else if (purchase == "Gazone" && num == 9) {
        hintAt = IPoint(400, 195);
        target = IPoint(400, 230);
    } else if (purchase == "Gazone" && num == 8) {
        hintAt = IPoint(210, 265);
        target = IPoint(210, 250);
    }
    const std::size_t before = cells.size();
    OpenBuyModeFrom(slot, true, designPanel.get(), hintAt, target, num == -1 ? 1 : 2);
    // The look in place: the picked object's own, else the purchase's.
    int shownLevel = gardenInstance ? gardenInstance->GetPurchaseLevel(slot) : 0;
    if (num != -1)
        shownLevel = AnswerInt(answer.getVariables(), "level", shownLevel);
    currentVariantCell = shownLevel - 1;
    if (currentVariantCell >= 0 && before + std::size_t(currentVariantCell) < cells.size())
        cells[before + std::size_t(currentVariantCell)]->current = true;
    SendToRanch(Message("SetActivePurchase", std::to_string(slot)));
    FinishSlides();
}

void Shop::UpdateCells(float dt)
{
    for (auto& cell : cells)
        cell->Update(dt);
    bool removed = false;
    for (std::size_t i = 0; i < cells.size();) {
        PurchaseCell& cell = *cells[i];
        if (cell.state != PurchaseCell::Done) {
            ++i;
            continue;
        }
        PurchaseSlot* shopSlot = SlotAt(shopSlots, cell.index);
        PurchaseSlot* designSlot = SlotAt(designSlots, cell.index);
        Render::Texture* icon = slotIcons.GetIconTexture(cell.index, cell.variant);
        if (shopSlot)
            shopSlot->icon = icon;
        if (designSlot)
            designSlot->icon = icon;
        if (cell.bought && shopSlot && shopSlot->forSale) {
            shopSlot->forSale = false;
            shopSlot->attract = 0.0f;
            shopSlot->tickFade = -0.4f;
            if (designSlot) {
                designSlot->forSale = true;
                designSlot->attract = 0.0f;
            }
            bool anyForSale = false;
            for (int k = 0; k < 4; ++k)
                if (PurchaseSlot* s = ShownShopSlot(k))
                    anyForSale = anyForSale || s->forSale;
            if (!anyForSale) {
                gameInfo.setLocalBool("FirstInNewIter", true);
                endIterHelpTimer = -10.0f;
                startGameGlintTimer = 10.0f + 20.0f * float(RandomDraw()) / 32768.0f;
            }
        }
        draggedDesignSlot = -1;
        cells.erase(cells.begin() + std::ptrdiff_t(i));
        removed = true;
    }
    if (removed && cells.empty() && mode != Design)
        SendToRanch(Message("StartAnimationPurchase"));
}

// ---- design strip ----------------------------------------------------------------

void Shop::ShiftDesignSlots(int direction)
{
    for (auto& slot : designSlots) {
        slot->shift = float(direction) * cellWidth;
        slot->ApplyShift();
    }
}

void Shop::ScrollDesignStrip(int n)
{
    if (n == 0)
        return;
    const int count = int(designSlots.size());
    // Fewer than six slots fit in the window at once: such a strip stands.
    if (count < 6)
        return;
    if (scrollCellsLeft > 0 && (n > 0) != (scrollDir > 0)) {
        ShiftDesignSlots(scrollDir);
        n = n > 0 ? 1 : -1;
        scrollFraction = 1.0f - scrollFraction;
        firstDesignSlot -= scrollDir;
        if (scrollKind == 1 || scrollKind == 2)
            designStrip.SetIndex(firstDesignSlot + 1);
    }
    scrollDir = n > 0 ? 1 : -1;
    if (scrollDir > 0 && firstDesignSlot <= 0)
        DisableArrowButton(designLeftButton);
    if (scrollDir < 0 && firstDesignSlot >= count - 6)
        DisableArrowButton(designRightButton);
    const bool atEnd = scrollDir > 0 ? firstDesignSlot <= -1 : firstDesignSlot >= count - 5;
    if (scrollCellsLeft > 1 && atEnd) {
        scrollSpeed = 2.0f;
        scrollCellsLeft = 1;
        return;
    }
    EnableArrowButton(scrollDir > 0 ? designRightButton : designLeftButton);
    // The strip's first slot stays within -1 .. count - 5.
    const int lowest = -1, highest = count - 5;
    int target = firstDesignSlot - n;
    target = std::max(lowest, std::min(target, highest));
    n = firstDesignSlot - target;
    if (n == 0) {
        if (scrollFraction <= 0.0f)
            return;
        n = scrollDir;
    }
    scrollCellsLeft = std::abs(n);
    scrollSpeed = scrollKind == 1 ? 2.0f * float(std::abs(n)) : 2.0f * float(n * n);
}

void Shop::UpdateDesignMode(float dt)
{
    if (mode != Design)
        return;
    if (IsDogButtonShown())
        dogButtons.Update(dt);
    if (designBuyDelay > 0.0f) {
        designBuyDelay -= dt;
        if (designBuyDelay <= 0.0f) {
            designBuyDelay = 0.0f;
            if (cells.empty() && draggedDesignSlot >= 0)
                OpenDesignBuyMode(draggedDesignSlot);
        }
    }
    designStrip.Update(dt);
    if (scrollCellsLeft <= 0 || fadeState != 0)
        return;
    if (scrollSpeedNow < scrollSpeed)
        scrollSpeedNow = std::min(scrollSpeed, scrollSpeedNow + 20.0f * dt);
    else
        scrollSpeedNow = std::max(scrollSpeed, scrollSpeedNow - 20.0f * dt);
    scrollFraction += scrollSpeedNow * dt;
    if (scrollKind == 1 || scrollKind == 2)
        designStrip.SetScrollFraction(scrollFraction, -scrollDir);
    if (scrollFraction > 1.0f) {
        ShiftDesignSlots(scrollDir);
        firstDesignSlot -= scrollDir;
        if (scrollKind == 1 || scrollKind == 2)
            designStrip.SetIndex(firstDesignSlot + 1);
        if (--scrollCellsLeft > 0) {
            scrollFraction -= 1.0f;
        } else {
            scrollFraction = 0.0f;
            scrollSpeed = scrollSpeedNow = 2.0f;
            scrollKind = 3;
            if (draggedDesignSlot >= 0)
                designBuyDelay = 0.2f;
        }
    }
    if (scrollCellsLeft >= 2)
        scrollSpeed += 3.0f * dt;
    else if (scrollCellsLeft == 1)
        scrollSpeed = std::max(1.5f, scrollSpeed - 0.7f * dt);
    for (auto& slot : designSlots)
        slot->shift = float(scrollDir) * cellWidth * scrollFraction;
}

// ---- frame ------------------------------------------------------------------------

void Shop::Update(float dt)
{
    fireworks.Update(dt);
    dialogs.Update(dt);
    if (!helpMode)
        shopQuest.Update(dt);
    if (mode == RanchISpy || (mode == EyeView && savedMode == RanchISpy))
        ranchISpyPanel.Update(dt);
    if (helpMode) {
        helpFade = std::min(1.0f, helpFade + 3.0f * dt);
        if (helpFade >= 1.0f)
            return;
    } else if (helpFade > 0.0f) {
        helpFade = std::max(0.0f, helpFade - 3.0f * dt);
        return;
    }
    panelToolTip->Update(dt);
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
                CurrentTrainStep = "EndIter1Help";
                BlickButtonName = "StartGame";
                AcceptMessage(Message("StartTrainWindow"));
                CurrentTrainStep = "EndQuestIter1History24";
            }
        } else if (bedTutorialTimer > 0.0f && gameInfo.getLocalInt("GardenLevelNumber", 0) < 2 &&
                   BedTutorialDue()) {
            bedTutorialTimer -= dt;
            if (bedTutorialTimer < 0.0f)
                AcceptMessage(Message("StartTutorialAboutBed"));
        }
    } else {
        // Any frame away from the plain ranch shop counts as activity.
        idleTime = 0.0f;
        if (mode == Quest) {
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
        if (shade < 1.0f)
            shade = std::min(1.0f, shade + (shade < 0.0f ? dt : shadeSpeed * dt));
    } else if (shade > 0.0f) {
        shade = std::max(0.0f, shade - 4.0f * dt);
    }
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
    if (pricePulse > 0.0f)
        pricePulse -= 1.5f * dt;
    if (noMoneyFlash > 0.0f)
        noMoneyFlash -= 0.4f * dt;
    startGameGlintTimer -= dt;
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
    if (mode == RanchShop)
        for (int k = 0; k < 4; ++k)
            if (PurchaseSlot* s = ShownShopSlot(k))
                s->Update(dt);
    for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i)
        designSlots[std::size_t(i)]->Update(dt);
    UpdateCells(dt);
    UpdateDesignMode(dt);
}

void Shop::DrawShopPanel()
{
    if (!shopPanel)
        return;
    shopPanel->DrawButtons();
    const FPoint at = shopPanel->GetPosition("");
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(at.x, at.y, 0.0f));
    for (int k = 0; k < 4; ++k)
        if (PurchaseSlot* s = ShownShopSlot(k))
            s->Draw(1);
    if (cells.empty())
        for (int k = 0; k < 4; ++k)
            if (PurchaseSlot* s = ShownShopSlot(k))
                s->DrawNoMoney();
    renderDevice.PopMatrix();
    moneyChangeText.Draw();
    for (auto& cell : cells)
        cell->Draw();
}

void Shop::PushDesignClip()
{
    renderDevice.PushClipRect(float(designClip.x), float(designClip.y), float(designClip.width),
                              float(designClip.height), 0x01010101u);
}

void Shop::DrawDesignPanel()
{
    if (!designPanel)
        return;
    designPanel->DrawButtons();
    const FPoint at = designPanel->GetPosition("");
    // The strip's window is a place on the screen (the mouse uses the same
    // span), so it is set before the panel's shift.
    PushDesignClip();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(at.x, at.y, 0.0f));
    for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i)
        designSlots[std::size_t(i)]->Draw(1);
    renderDevice.PopMatrix();
    renderDevice.PopClipRect();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(at.x, at.y, 0.0f));
    designStrip.Draw();
    if (cells.empty())
        for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i)
            designSlots[std::size_t(i)]->DrawNoMoney();
    renderDevice.PopMatrix();
    if (IsDogButtonShown())
        dogButtons.Draw(IPoint(0, 0), 1.0f - designPanel->GetSlideFraction());
    moneyChangeText.Draw();
    for (auto& cell : cells)
        cell->Draw();
}

void Shop::DrawShopHighlight()
{
    DrawShopPanel();
    if (!shopPanel)
        return;
    const FPoint at = shopPanel->GetPosition("");
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(at.x, at.y, 0.0f));
    PushAlpha(helpFade);
    if (PurchaseSlot* s = ShownShopSlot(0)) {
        s->Draw(0);
        s->DrawNoMoney();
    }
    PopAlpha();
    renderDevice.PopMatrix();
}

void Shop::DrawDesignHighlight()
{
    DrawDesignPanel();
    if (!designPanel)
        return;
    const FPoint at = designPanel->GetPosition("");
    PushDesignClip();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(at.x, at.y, 0.0f));
    PushAlpha(helpFade);
    // The second slot's plate would hide its icon, drawn under the shade:
    // the icon comes again on the plate.
    for (int k = 1; k <= 2; ++k)
        if (PurchaseSlot* s = SlotAt(designSlots, firstDesignSlot + k)) {
            s->bare = true;
            if (k == 2)
                s->Draw(0);
            s->Draw(1);
            s->bare = false;
        }
    PopAlpha();
    renderDevice.PopMatrix();
    renderDevice.PopClipRect();
}

void Shop::DrawPrice()
{
    if (activePrice < 0) {
        // The style on the ranch now: its word in the price's place.
        DrawCoinPrice(true, nullptr, LocalText("AlreadyBuy"));
        return;
    }
    DrawCoinPrice(money.GetMoney() >= activePrice, tooltipMoneyTexture, "$" + std::to_string(activePrice));
}

void Shop::DrawMarketHint()
{
    marketHint->Draw();
    const float a = marketHint->GetAppearFraction();
    if (a <= 0.0f) {
        pricePulseArmed = false;
        noMoneyFlash = 0.0f;
    } else {
        if (a >= 1.0f && !pricePulseArmed) {
            pricePulseArmed = true;
            pricePulse = 1.0f;
        }
        renderDevice.PushMatrix();
        // The price stands in the band under the text, centred on the box as
        // drawn (wherever its placement and the screen's edges put it).
        const IRect& box = marketHint->drawnRect;
        renderDevice.Translate(Vector3(float(box.x + box.width / 2), float(box.y + 5), 0.0f));
        if (noMoneyFlash > 0.0f) {
            DrawNoMoneyPhase(noMoneyFlash, noMoneyText, IPoint(0, 0), kPriceTextY, a, [this](float alpha) {
                PushAlpha(alpha);
                DrawPrice();
                PopAlpha();
            });
        } else {
            PushAlpha(a);
            DrawPrice();
            PopAlpha();
        }
        renderDevice.PopMatrix();
    }
    helpHint->Draw();
    panelToolTip->Draw();
}

void Shop::Draw()
{
    fireworks.Draw();
    dialogs.Draw();
    if (shade > 0.0f && shade <= 1.0f) {
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, 0, 0, (unsigned char)(100.0f * shade)));
        DrawIRect(IRect(0, 0, 1024, 768));
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
    if (leftBorder)
        leftBorder->Draw(IPoint(0, 0));
    if (rightBorder)
        rightBorder->Draw(IPoint(996, 0));
    if (topBorder)
        topBorder->Draw(IPoint(28, 741));
    if (bottomBorder)
        bottomBorder->Draw(IPoint(28, 0));
    DrawSideBars();
    switch (mode) {
    case Story:
        if (historyKind == 1) {
            newspaper.Draw();
            return;
        }
        if (historyKind == 2 || historyKind == 3) {
            if (skipHistoryPanel)
                skipHistoryPanel->DrawButtons();
            panelToolTip->Draw();
            return;
        }
        if (historyKind == 4)
            DrawShopPanel();
        break;
    case RanchISpy: ranchISpyPanel.Draw(); break;
    case Quest:
        shopQuest.Draw();
        letter.Draw(menuPanel ? menuPanel->GetPosition("") - FPoint(0.0f, 676.0f) : FPoint(0.0f, 0.0f));
        for (SlidePanel* p : {menuPanel.get(), guidePanel.get(), trainSkipPanel.get()})
            if (p)
                p->DrawButtons();
        DrawMarketHint();
        return;
    case RanchShop:
        if (helpMode || helpFade > 0.0f)
            DrawShopHighlight();
        else
            DrawShopPanel();
        break;
    case Design:
        if (helpMode || helpFade > 0.0f)
            DrawDesignHighlight();
        else
            DrawDesignPanel();
        break;
    case Buy:
        moneyChangeText.Draw();
        for (auto& cell : cells)
            cell->Draw();
        break;
    case MainMenu:
        if (usersPanel)
            usersPanel->DrawButtons();
        break;
    case EyeView:
        if (savedMode == Quest)
            shopQuest.Draw();
        else if (savedMode == Design)
            DrawDesignPanel();
        else if (savedMode == RanchShop)
            DrawShopPanel();
        else if (savedMode == RanchISpy)
            ranchISpyPanel.Draw();
        break;
    default: break;
    }
    for (SlidePanel* p : {trophyPanel.get(), menuPanel.get(), shopPanelLeft.get(), shopPanelRight.get()})
        if (p)
            p->DrawButtons();
    {
        // The money stands on the left board: its first picture.
        const FPoint at = shopPanelLeft ? shopPanelLeft->GetPosition("") : FPoint(0.0f, 0.0f);
        std::unique_ptr<TextCheck::PlateScope> plate;
        if (TextCheck::IsOn() && shopPanelLeft && !shopPanelLeft->pictures.empty() &&
            shopPanelLeft->pictures.front().texture) {
            const SlidePanel::Picture& board = shopPanelLeft->pictures.front();
            const IRect r = board.texture->GetBitmapRect();
            const float x = at.x + float(board.position.x), y = at.y + float(board.position.y);
            plate.reset(new TextCheck::PlateScope(x, y, x + float(r.width), y + float(r.height)));
        }
        money.Draw(at);
    }
    for (SlidePanel* p : {menuPanelLeft.get(), morePanel.get(), extrasPanel.get(), menuPanelRight.get(),
                          trainSkipPanel.get()})
        if (p)
            p->DrawButtons();
    logo.Draw();
    letter.Draw(letter.IsOpen() || !menuPanel ? FPoint(0.0f, 0.0f)
                                              : menuPanel->GetPosition("") - FPoint(0.0f, 676.0f));
    DrawMarketHint();
    levelTypeSelector.Draw();
    if (gameInfo.getGlobalBool("DevMode", false) && !hotLevelLines.empty()) {
        SetCurrentFont("arial");
        PrintText(27, 626, "HotPlay", 1.0f, 0, false);
        int i = 0;
        for (const std::string& line : hotLevelLines)
            PrintText(35, 612 - 14 * i++, line, 1.0f, 0, false);
        if (!hotHelpWords.empty()) {
            SetCurrentFont("TrophyPlashkaBold");
            i = 0;
            for (const std::string& word : hotHelpWords)
                PrintText(830, 150 - 25 * i++, word, 1.0f, 0, false);
        }
    }
}

// ---- input --------------------------------------------------------------------------

void Shop::BuyModeMouseMove(const IPoint& point)
{
    bool took = false;
    for (auto& cell : cells) {
        bool leave = false;
        const bool wasHovered = cell->hovered;
        if (cell->MouseMove(point, took, &leave)) {
            if (!wasHovered) {
                SendToRanch(Message("ChangeTexOfPurchase", std::to_string(cell->variant)));
                noMoneyFlash = 0.0f;
                pricePulse = 1.0f;
            }
            took = true;
        } else if (leave) {
            SendToRanch(Message("ChangeTexOfPurchase", "-1"));
        }
    }
}

bool Shop::BuyModeMouseDown(const IPoint& point)
{
    for (auto& cell : cells) {
        if (cell->current && cell->Reacts(point) && savedMode == Design) {
            pricePulse = 1.0f;
            return true;
        }
        if (cell->MouseDown(point)) {
            if (money.GetMoney() < cell->price) {
                GUI::services().PlaySample("ClickNoMoney");
                noMoneyFlash = 1.0f;
            } else {
                GUI::services().PlaySample("ClickOnVariant");
            }
            return true;
        }
    }
    if (modeSwitchTimer >= 0.0f)
        return false;
    // A press on a cell still flying in is a press on the cells, not beside
    // them: it does not leave buy mode.
    for (auto& cell : cells)
        if (cell->state == PurchaseCell::Appearing && !(cell->delay > 0.0f) && cell->hitRect.Contains(point))
            return true;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i]->state != PurchaseCell::Leaving) {
            cells[i]->state = PurchaseCell::Leaving;
            cells[i]->delay = 0.19f + 0.1f * float(i);
        }
    SendToRanch(Message("SetDisActivePurchase"));
    std::swap(mode, savedMode);
    SlidePanelsInAfterBuy();
    return false;
}

bool Shop::BuyModeMouseUp(const IPoint& point)
{
    for (auto& c : cells) {
        PurchaseCell& cell = *c;
        if (!cell.MouseUp(point) || money.GetMoney() < cell.price)
            continue;
        money.SpendMoney(cell.price, 0.0f);
        for (auto& other : cells) {
            if (other.get() == &cell)
                continue;
            if (other->state == PurchaseCell::Flying)
                continue;
            other->state = PurchaseCell::Flying;
            other->chosen = false;
            other->bought = true;
            other->delay = 0.0f;
            other->appear = 0.0f;
            other->speed = 2.0f;
        }
        cell.state = PurchaseCell::Flying;
        cell.chosen = cell.bought = true;
        cell.delay = 0.0f;
        cell.appear = 0.0f;
        cell.speed = 1.35f;
        const int variant = cell.variant, price = cell.price;
        const IPoint target = cell.target;
        std::stable_sort(cells.begin(), cells.end(),
                         [](const std::unique_ptr<PurchaseCell>& a, const std::unique_ptr<PurchaseCell>& b) {
                             return a->delay < b->delay;
                         });
        Message buy("Buy", std::to_string(variant));
        buy.getVariables().setBool("from_designe", mode == Design);
        SendToRanch(buy);
        moneyChangeText.Show(price, target, 0.5f);
        return true;
    }
    return false;
}

void Shop::DesignMouseMove(const IPoint& point, bool panelsTook)
{
    if (scrollKind == 0 && designStrip.dragging) {
        designStrip.MouseMove(point - IPoint(designPanel ? designPanel->GetPosition("").x : 0.0f,
                                             designPanel ? designPanel->GetPosition("").y : 0.0f),
                              nullptr);
        const int stop = designStrip.GetNearestStop();
        ScrollDesignStrip(firstDesignSlot - stop + 1);
    }
    const FPoint at = designPanel ? designPanel->GetPosition("") : FPoint(0.0f, 0.0f);
    const IPoint local(point.x - int(at.x), point.y - int(at.y));
    bool taken = panelsTook || point.x < 370 || point.x > 760 || point.y > 90;
    designHover = false;
    int changed = -1;
    for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i) {
        PurchaseSlot& slot = *designSlots[std::size_t(i)];
        const bool was = slot.hovered;
        slot.MouseMove(local, &taken);
        if (slot.hovered != was && slot.hovered)
            changed = i;
        designHover = designHover || slot.hovered != was;
    }
    if (changed >= 0)
        SendToRanch(Message("SetActivePurchase", std::to_string(changed)));
    else if (!designHover && cells.empty())
        SendToRanch(Message("SetDisActivePurchase"));
    if (IsDogButtonShown())
        dogButtons.MouseMove(point, &panelsTook);
    // The ranch finds the object under the point (its kind glows); over a
    // panel, or while a slot's hover changes, it sees none.
    RanchMouseMove(panelsTook || designHover ? IPoint(-1, -1) : point);
}

void Shop::DesignMouseDown(const IPoint& point)
{
    const int count = int(designSlots.size());
    if (designLeftButton && designLeftButton->MouseDown(point)) {
        scrollKind = 1;
        designStrip.NearestStop(designStrip.runnerPoint.x, true);
        ScrollDesignStrip(firstDesignSlot + 1);
        return;
    }
    if (designRightButton && designRightButton->MouseDown(point)) {
        scrollKind = 1;
        designStrip.NearestStop(designStrip.runnerPoint.x, true);
        ScrollDesignStrip(firstDesignSlot - count + 5);
        return;
    }
    const FPoint at = designPanel ? designPanel->GetPosition("") : FPoint(0.0f, 0.0f);
    const IPoint local(point.x - int(at.x), point.y - int(at.y));
    if (point.x > 145 && point.x < 800) {
        for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i) {
            PurchaseSlot& slot = *designSlots[std::size_t(i)];
            if (slot.MouseDown()) {
                if (money.GetMoney() < slot.price)
                    slot.ShowNoMoney();
                return;
            }
            if (slot.hovered && !slot.forSale) {
                helpHint->SetText(Core::GetTextTable().GetText("CloseSlot"));
                helpHint->SetPosition(CurrentTrainStep == "TrainDesignFirst" ? IPoint(250, 110) : IPoint(458, 123));
                helpHint->HideAfter(3.0f);
                return;
            }
        }
    }
    if (designStrip.MouseDown(local)) {
        scrollKind = 0;
        ScrollDesignStrip(firstDesignSlot - designStrip.GetNearestStop() + 1);
        return;
    }
    if (IsDogButtonShown() && dogButtons.MouseDown(point))
        return;
    if (!gardenInstance)
        return;
    const Message answer = gardenInstance->QueryState(Message("GetDesignActivePerchase"));
    const int picked = answer.getIntegerParam();
    if (answer.getData().empty() && answer.getPublisher().empty())
        return;
    if (picked == -1)
        return;
    draggedDesignSlot = picked;
    appLog.Write("ClickDesignPurchase: " + std::to_string(picked), "GREEN");
    scrollKind = 2;
    const int before = scrollCellsLeft;
    ScrollDesignStrip(firstDesignSlot - picked + 3);
    if (scrollCellsLeft == before && scrollCellsLeft == 0 && cells.empty())
        OpenDesignBuyMode(picked);
}

void Shop::DesignMouseUp(const IPoint& point)
{
    if (IsDogButtonShown())
        dogButtons.MouseUp(point);
    if (cells.empty())
        for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i) {
            PurchaseSlot& slot = *designSlots[std::size_t(i)];
            if (slot.MouseUp() && money.GetMoney() >= slot.price) {
                OpenDesignBuyMode(i);
                break;
            }
        }
    if (scrollKind == 1 && scrollCellsLeft > 1)
        scrollCellsLeft = 1;
    const FPoint at = designPanel ? designPanel->GetPosition("") : FPoint(0.0f, 0.0f);
    designStrip.MouseUp(IPoint(point.x - int(at.x), point.y - int(at.y)));
    if (scrollKind == 0)
        scrollKind = 3;
    const int count = int(designSlots.size());
    if (firstDesignSlot > 0)
        EnableArrowButton(designLeftButton);
    if (firstDesignSlot < count - 6)
        EnableArrowButton(designRightButton);
}

void Shop::RanchMouseMove(const IPoint& point)
{
    if (gardenInstance)
        gardenInstance->MouseMove(point);
}

bool Shop::TutorialRuns() const
{
    return !CurrentTrainStep.empty() && questLuaFunction.empty();
}

void Shop::MouseMove(const IPoint& point)
{
    dialogs.MouseMove(point);
    if (dialogs.IsActive() && mode == Quest)
        return;
    if (TutorialRuns()) {
        RanchMouseMove(point);
        bool ignored = false;
        if (trainSkipPanel)
            trainSkipPanel->MouseMove(point, &ignored);
        UpdatePanelToolTip(point);
        TutorialMouseMove(point);
        return;
    }
    if (eyeByIdle && mode == EyeView && fadeState == 0 && point != lastMousePoint) {
        eyeByIdle = false;
        idleTime = 0.0f;
        fadeState = 1;
        std::swap(mode, savedMode);
        SlidePanelsIn();
    }
    levelTypeSelector.MouseMove(point);
    const bool letterAtBase =
        menuPanel && menuPanel->GetPosition("") - FPoint(0.0f, 676.0f) == FPoint(0.0f, 0.0f);
    letter.MouseMove(letter.IsOpen() || letterAtBase ? point : IPoint(-1, -1));
    if (letter.IsOpen())
        RanchMouseMove(IPoint(-1, -1));
    bool panelsTook = false;
    for (SlidePanel* p : {menuPanelLeft.get(), menuPanelRight.get(), extrasPanel.get(), morePanel.get(),
                          usersPanel.get(), trophyPanel.get(), shopPanelLeft.get(), shopPanelRight.get(),
                          menuPanel.get(), shopPanel.get(), designPanel.get()})
        if (p)
            p->MouseMove(point, &panelsTook);
    UpdatePanelToolTip(point);
    lastMousePoint = point;
    switch (mode) {
    case MainMenu: logo.MouseMove(point); break;
    case EyeView: RanchMouseMove(point); break;
    case RanchISpy:
        ranchISpyPanel.MouseMove(point);
        RanchMouseMove(point);
        break;
    case Quest: {
        shopQuest.MouseMove(point);
        RanchMouseMove(point);
        bool ignored = false;
        for (SlidePanel* p : {menuPanel.get(), guidePanel.get()})
            if (p)
                p->MouseMove(point, &ignored);
        return;
    }
    case Story:
        if ((historyKind == 2 || historyKind == 3) && skipHistoryPanel) {
            bool ignored = false;
            skipHistoryPanel->MouseMove(point, &ignored);
            UpdatePanelToolTip(point);
        }
        break;
    case RanchShop: {
        if (fadeState == 0) {
            const FPoint at = shopPanel ? shopPanel->GetPosition("") : FPoint(0.0f, 0.0f);
            const IPoint local(point.x - int(at.x), point.y - int(at.y));
            bool taken = false;
            for (int k = 0; k < 4; ++k)
                if (PurchaseSlot* s = ShownShopSlot(k))
                    s->MouseMove(local, &taken);
            RanchMouseMove(panelsTook ? IPoint(-1, -1) : point);
        } else {
            bool taken = true;
            for (int k = 0; k < 4; ++k)
                if (PurchaseSlot* s = ShownShopSlot(k))
                    s->MouseMove(IPoint(-1, -1), &taken);
            RanchMouseMove(IPoint(-1, -1));
        }
        break;
    }
    case Design:
        DesignMouseMove(point, panelsTook);
        break;
    case Buy: BuyModeMouseMove(point); break;
    default: break;
    }
    if (fadeState != 0)
        helpHint->Hide(0.0f);
}

bool Shop::MouseDown(const IPoint& point)
{
    dialogs.MouseDown(point);
    if (dialogs.IsActive() && mode == Quest)
        return false;
    if (TutorialRuns()) {
        if (trainSkipPanel && trainSkipPanel->MouseDown(point))
            return true;
        return TutorialMouseDown(point);
    }
    if (mode != Quest && !dialogs.IsActive()) {
        for (SlidePanel* p : {usersPanel.get(), morePanel.get(), extrasPanel.get(), menuPanelLeft.get(),
                              menuPanelRight.get(), trophyPanel.get()})
            if (p && p->MouseDown(point))
                return true;
        if (shopPanelLeft && shopPanelLeft->MouseDown(point)) {
            if (gameInfo.getGlobalBool("DevMode", false) && GUI::services().IsRightButtonDown() && point.x > 170 &&
                point.x < 295 && point.y > 5 && point.y < 40) {
                if (Core::InputState::IsKeyDown(kKeyShift))
                    money.SetMoney(0);
                else
                    money.SetMoney(money.GetMoney() + 5000);
            }
            return true;
        }
        if (shopPanelRight && shopPanelRight->MouseDown(point)) {
            if (letter.state == 3 && CurrentTrainStep.empty())
                AcceptMessage(Message("StartTutorialLetterAgain"));
            return true;
        }
        if (menuPanel && menuPanel->MouseDown(point))
            return true;
    }
    if (levelTypeSelector.MouseDown(point))
        return true;
    switch (mode) {
    case RanchISpy:
        ranchISpyPanel.MouseDown(point);
        break;
    case Quest:
        if (questLocked)
            return false;
        if (shopQuest.MouseDown(point)) {
            SendToRanch(Message("QuestUpdateTimer"));
            return true;
        }
        if (IRect(0, 0, 1024, 66).Contains(point) || letter.StartFromPoint(point) ||
            (menuPanel && menuPanel->MouseDown(point)) || (guidePanel && guidePanel->MouseDown(point)))
            return true;
        if (gardenInstance)
            gardenInstance->MouseDown(point);
        return false;
    case Story:
        if (historyKind == 1) {
            newspaper.MouseDown(point);
            return false;
        }
        if (historyKind == 4) {
            letter.StartFromPoint(point);
            return false;
        }
        if ((historyKind == 2 || historyKind == 3) && skipHistoryPanel && skipHistoryPanel->MouseDown(point))
            return false;
        break;
    case RanchShop:
        if (fadeState == 0) {
            if (letter.StartFromPoint(point))
                return true;
            if (letter.IsOpen())
                return false;
            for (int k = 0; k < 4; ++k)
                if (PurchaseSlot* s = ShownShopSlot(k))
                    if (s->MouseDown()) {
                        if (money.GetMoney() < s->price)
                            s->ShowNoMoney();
                        return true;
                    }
        }
        break;
    case EyeView:
        fadeState = 1;
        std::swap(mode, savedMode);
        SlidePanelsIn();
        break;
    case Design:
        if (fadeState == 0 && draggedDesignSlot < 0) {
            DesignMouseDown(point);
            return true;
        }
        break;
    case Buy: return BuyModeMouseDown(point);
    default:
        if (nextMode == EyeView && fadeState == 2) {
            fadeState = 1;
            savedMode = EyeView;
        }
        break;
    }
    if (mode == MainMenu) {
        SendToRanch(Message("PersSkipCurrentPhrase"));
        return false;
    }
    return gardenInstance ? gardenInstance->MouseDown(point) : false;
}

void Shop::MouseUp(const IPoint& point)
{
    if (panelToolTipShown) {
        panelToolTip->Hide(0.0f);
        panelToolTipShown = false;
    }
    if (dialogs.IsActive() && mode == Quest)
        return;
    if (TutorialRuns()) {
        if (trainSkipPanel)
            trainSkipPanel->MouseUp(point);
        TutorialMouseUp(point);
        return;
    }
    if (mode == RanchISpy) {
        ranchISpyPanel.MouseUp(point);
        if (gardenInstance)
            gardenInstance->MouseUp(point);
    } else if (mode == Quest) {
        if (questLocked)
            return;
        shopQuest.MouseUp(point);
        for (SlidePanel* p : {menuPanel.get(), guidePanel.get()})
            if (p)
                p->MouseUp(point);
        letter.MouseUp(point);
        if (gardenInstance)
            gardenInstance->MouseUp(point);
        return;
    }
    for (SlidePanel* p : {extrasPanel.get(), morePanel.get(), menuPanelLeft.get(), menuPanelRight.get(),
                          usersPanel.get(), trophyPanel.get(), shopPanelLeft.get(), shopPanelRight.get(),
                          menuPanel.get(), designPanel.get()})
        if (p)
            p->MouseUp(point);
    helpHint->Hide(0.0f);
    if (noMoneyFlash <= 0.0f && pricePulse <= 0.0f)
        marketHint->Hide(0.0f);
    if (!GUI::services().IsRightButtonDown() && BuyModeMouseUp(point))
        return;
    if (letter.IsOpen())
        letter.MouseUp(point);
    if (mode == RanchShop && fadeState == 0 && cells.empty()) {
        for (int k = 0; k < 4; ++k)
            if (PurchaseSlot* s = ShownShopSlot(k))
                if (s->MouseUp() && money.GetMoney() >= s->price) {
                    OpenBuyMode(firstShopSlot + k);
                    return;
                }
    } else if (mode == Story) {
        if ((historyKind == 2 || historyKind == 3) && skipHistoryPanel)
            skipHistoryPanel->MouseUp(point);
        else if (historyKind == 1)
            newspaper.MouseUp(point);
    } else if (mode == Design) {
        DesignMouseUp(point);
    }
    if (gardenInstance)
        gardenInstance->MouseUp(point);
}

// ---- tutorial input -------------------------------------------------------------------

bool Shop::TutorialMouseDown(const IPoint& point)
{
    const std::string& step = CurrentTrainStep;
    if (step == "TrainShopBuyBed_2_Fermer") {
        if (!TrainWindowShown)
            return false;
        PurchaseSlot* s = SlotAt(shopSlots, 0);
        return s && s->MouseDown();
    }
    if (step == "TrainShopBuyBed_3_Fermer") {
        for (auto& cell : cells)
            if (cell->MouseDown(point)) {
                if (money.GetMoney() < cell->price) {
                    GUI::services().PlaySample("ClickNoMoney");
                    noMoneyFlash = 1.0f;
                }
                return true;
            }
        return false;
    }
    if (step == "EndQuestIter1History24") {
        if (shopPanelRight && shopPanelRight->MouseDown(point)) {
            HideTrainWindowLayer("", "");
            CurrentTrainStep = "TrainShopBuyPlayPressed";
            return true;
        }
        return false;
    }
    if (step == "TrainMoreGames")
        return morePanel && morePanel->MouseDown(point);
    if (step == "TrainScreenSaver")
        return menuPanelLeft && menuPanelLeft->MouseDown(point);
    if (step == "TrainQuestDialog21")
        return IRect(870, 10, 120, 90).Contains(point) && shopQuest.MouseDown(point);
    if (step == "TrainLetter_3_Fermer") {
        if (mode != Quest && letter.StartFromPoint(point)) {
            HideTrainWindowLayer("", "");
            return true;
        }
        return false;
    }
    if (step == "TrainDesignButton") {
        if (shopPanelLeft)
            shopPanelLeft->MouseDown(point);
        return false;
    }
    if (step == "TrainDesignFirst") {
        if (mode == Design && fadeState == 0 && draggedDesignSlot < 0 && point.x >= 146 && point.x <= 799) {
            DesignMouseDown(point);
            return true;
        }
        return false;
    }
    return false;
}

void Shop::TutorialMouseMove(const IPoint& point)
{
    const std::string& step = CurrentTrainStep;
    bool ignored = false;
    // Under a tip about one button only that button follows the pointer,
    // wherever the panel puts it.
    auto tipButton = [&](SlidePanel* panel, const char* name) {
        if (HandButton* b = panel && panel->GetStateName() == "in" ? panel->FindButton(name) : nullptr)
            b->MouseMove(point, &ignored);
    };
    if (step == "TrainShopBuyBed_2_Fermer") {
        if (PurchaseSlot* s = SlotAt(shopSlots, 0)) {
            const FPoint at = shopPanel ? shopPanel->GetPosition("") : FPoint(0.0f, 0.0f);
            s->MouseMove(IPoint(point.x - int(at.x), point.y - int(at.y)), &ignored);
        }
    } else if (step == "TrainShopBuyBed_3_Fermer") {
        BuyModeMouseMove(point);
    } else if (step == "EndQuestIter1History24") {
        if (shopPanelRight)
            shopPanelRight->MouseMove(point, &ignored);
    } else if (step == "TrainMoreGames") {
        tipButton(morePanel.get(), "MoreGames");
    } else if (step == "TrainScreenSaver") {
        tipButton(menuPanelLeft.get(), "MainMenuOptions");
    } else if (step == "TrainQuestDialog21") {
        if (IRect(870, 10, 120, 90).Contains(point))
            shopQuest.MouseMove(point);
    } else if (step == "TrainLetter_3_Fermer") {
        if (mode != Quest)
            letter.MouseMove(point);
    } else if (step == "TrainDesignButton") {
        tipButton(shopPanelLeft.get(), "Design");
    } else if (step == "TrainDesignFirst") {
        if (mode == Design && fadeState == 0 && draggedDesignSlot < 0)
            DesignMouseMove(point, false);
    }
}

void Shop::TutorialMouseUp(const IPoint& point)
{
    const std::string& step = CurrentTrainStep;
    if (step == "TrainShopBuyBed_2_Fermer") {
        if (!TrainWindowShown)
            return;
        if (PurchaseSlot* s = SlotAt(shopSlots, 0))
            if (s->MouseUp()) {
                OpenBuyMode(0);
                HideTrainWindowLayer("", "");
            }
    } else if (step == "TrainShopBuyBed_3_Fermer") {
        if (GUI::services().IsRightButtonDown())
            return;
        if (BuyModeMouseUp(point)) {
            AcceptMessage(Message("BackUpPanel", "1"));
            HideTrainWindowLayer("", "");
        }
    } else if (step == "EndQuestIter1History24") {
        if (shopPanelRight)
            shopPanelRight->MouseUp(point);
    } else if (step == "TrainMoreGames") {
        if (morePanel)
            morePanel->MouseUp(point);
    } else if (step == "TrainScreenSaver") {
        if (menuPanelLeft)
            menuPanelLeft->MouseUp(point);
    } else if (step == "TrainQuestDialog21") {
        if (IRect(870, 10, 120, 90).Contains(point))
            shopQuest.MouseUp(point);
    } else if (step == "TrainDesignButton") {
        if (shopPanelLeft)
            shopPanelLeft->MouseUp(point);
    } else if (step == "TrainDesignFirst") {
        if (mode == Design && fadeState == 0)
            DesignMouseUp(point);
    }
}

void Shop::MouseDoubleClick(const IPoint& point)
{
    MouseDown(point);
    MouseUp(point);
}

void Shop::MouseWheel(int steps)
{
    if (gardenInstance)
        gardenInstance->MouseWheel(steps);
    if (mode != Design || draggedDesignSlot >= 0)
        return;
    for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i)
        designSlots[std::size_t(i)]->toolTip->Hide(0.0f);
    scrollKind = 1;
    designStrip.NearestStop(designStrip.runnerPoint.x, true);
    ScrollDesignStrip(steps <= 0 ? steps - scrollCellsLeft : steps + scrollCellsLeft);
}

GUI::Widget* CreateShop(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<Shop>(element);
}
