// The hub's button panels: their slides in and out with the end message
// each slide sends back, the buttons a mode shows, the shade over the ranch,
// and the tool-tip of the panel button under the pointer.
#include "hub/Shop.h"

#include "base/GameInfo.h"

#include "render/TextTable.h"

void Shop::ShowButton(SlidePanel* panel, const char* name, bool shown)
{
    if (HandButton* b = panel ? panel->FindButton(name) : nullptr)
        b->visible = shown;
}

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
    SlidePanelsInWith("in");
}

void Shop::SlidePanelsInAfterBuy()
{
    // The left panel comes back only where it went out for the purchase.
    SlidePanelsInWith("inIfNeed");
}

void Shop::SlidePanelsInWith(const char* leftPanelState)
{
    movingPanels = 0;
    if (mode == RanchShop || mode == Design) {
        SlideIn(trophyPanel.get(), "in");
        SlideIn(shopPanelLeft.get(), leftPanelState);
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

void Shop::DropPanelToolTip()
{
    // A tip still waiting to show (the pointer only passed over the button,
    // or pressed it at once) would ignore a hide and then stay: it is
    // dropped.
    if (panelToolTip->shown && !panelToolTip->updatedSinceShow)
        panelToolTip->HideNow();
    else if (panelToolTip->shown)
        panelToolTip->Hide(0.0f);
    panelToolTipShown = false;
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
        DropPanelToolTip();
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
