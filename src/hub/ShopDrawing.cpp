// What the hub draws: the shade and the frame, the panel of each mode with
// its slots and the variant cells, the help overlay's highlight, the market
// hint with the price, the money on the left board and the developer's
// hot-play lines.
#include "hub/Shop.h"

#include "base/GameInfo.h"
#include "controls/WideScreen.h"

#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/TextCheck.h"
#include "render/TextTable.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <memory>

namespace {

// A missing id is answered with the table's own emptyText, told apart by its address; the caller
// gets an empty string then.
std::string LocalText(const std::string& id)
{
    Core::TextTable& table = Core::GetTextTable();
    TText* t = table.GetText(id);
    return t == &table.emptyText ? std::string() : t->GetText();
}

} // namespace

// Slots are placed relative to the panel, hence the shift; the money change and the cells are
// drawn after PopMatrix, without it.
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
    // A second pass, so no slot covers a neighbour's no-money notice; while variant cells are open
    // the notices are left out.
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
    // The shift is set again without the clip, so the strip's own parts and the notices may reach
    // past the window.
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(at.x, at.y, 0.0f));
    designStrip.Draw();
    if (cells.empty())
        for (int i = FirstShownDesignSlot(); i < GetShownDesignSlotsEnd(); ++i)
            designSlots[std::size_t(i)]->DrawNoMoney();
    renderDevice.PopMatrix();
    // The buttons fade as the panel slides: a slide fraction of 0.25 leaves 0.75.
    if (IsDogButtonShown())
        dogButtons.Draw(IPoint(0, 0), 1.0f - designPanel->GetSlideFraction());
    moneyChangeText.Draw();
    for (auto& cell : cells)
        cell->Draw();
}

// Draws the plain panel, then its first slot once more at the strength of helpFade. DrawShopPanel
// returns quietly without a panel, so the test is needed here too.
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
            // The flag is raised only for these draws and lowered at once, as DrawDesignPanel
            // draws the same slot objects.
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
    // A negative activePrice marks the style already in place; 0 is still a price and prints "$0".
    if (activePrice < 0) {
        // The style on the ranch now: its word in the price's place.
        DrawCoinPrice(true, nullptr, LocalText("AlreadyBuy"));
        return;
    }
    DrawCoinPrice(money.GetMoney() >= activePrice, tooltipMoneyTexture, "$" + std::to_string(activePrice));
}

// The hint is drawn first because the price is placed under its drawnRect. The price pulse starts
// once per appearance: reaching fraction 1 sets it off, and only a fall back to 0 lets it start
// again.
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
        DrawPriceUnderBox(marketHint->drawnRect, noMoneyFlash, noMoneyText, a, [this] { DrawPrice(); });
    }
    helpHint->Draw();
    panelToolTip->Draw();
}

void Shop::DrawShade()
{
    // The shade is at most 100 of 255 opaque: 0.5 gives alpha 50. Texturing is off for the plain
    // rectangle and must be back on for the pictures that follow.
    if (shade > 0.0f && shade <= 1.0f) {
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, 0, 0, (unsigned char)(100.0f * shade)));
        DrawIRect(IRect(0, 0, 1024, 768));
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
}

// The screen is 1024 by 768 with y growing upwards, so the top border stands at 741 and the bottom
// one at 0. Missing borders are skipped.
void Shop::DrawBorders()
{
    if (leftBorder)
        leftBorder->Draw(IPoint(0, 0));
    if (rightBorder)
        rightBorder->Draw(IPoint(996, 0));
    if (topBorder)
        topBorder->Draw(IPoint(28, 741));
    if (bottomBorder)
        bottomBorder->Draw(IPoint(28, 0));
    DrawSideBars();
}

void Shop::DrawQuestMode()
{
    shopQuest.Draw();
    // The letter rides with the menu panel: 676 is the panel's y at which the offset is zero, so
    // at 700 the letter stands 24 higher.
    letter.Draw(menuPanel ? menuPanel->GetPosition("") - FPoint(0.0f, 676.0f) : FPoint(0.0f, 0.0f));
    for (SlidePanel* p : {menuPanel.get(), guidePanel.get(), trainSkipPanel.get()})
        if (p)
            p->DrawButtons();
    DrawMarketHint();
}

// Draws what belongs to the current mode and answers whether Draw should go on with the common
// panels, the money and the hints. False comes from the quest, the newspaper and history kinds 2
// and 3, which end the picture here.
bool Shop::DrawMode()
{
    switch (mode) {
    case Story:
        if (historyKind == 1) {
            newspaper.Draw();
            return false;
        }
        if (historyKind == 2 || historyKind == 3) {
            if (skipHistoryPanel)
                skipHistoryPanel->DrawButtons();
            panelToolTip->Draw();
            return false;
        }
        if (historyKind == 4)
            DrawShopPanel();
        break;
    case RanchISpy: ranchISpyPanel.Draw(); break;
    case Quest:
        DrawQuestMode();
        return false;
    case RanchShop:
        // A helpFade above 0 keeps the highlight going after helpMode is off, until it has faded
        // out.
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
        // In EyeView, savedMode holds the mode to return to; its panel is still drawn, at whatever
        // place it has now.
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
    return true;
}

void Shop::DrawMoney()
{
    // The money stands on the left board: its first picture.
    const FPoint at = shopPanelLeft ? shopPanelLeft->GetPosition("") : FPoint(0.0f, 0.0f);
    // The plate must live until money.Draw is done, so its owner is declared outside the if; with
    // the text check off it stays empty.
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

void Shop::DrawHotPlay()
{
    if (!gameInfo.getGlobalBool("DevMode", false) || hotLevelLines.empty())
        return;
    SetCurrentFont("arial");
    PrintText(27, 626, "HotPlay", 1.0f, 0, false);
    int i = 0;
    // The lines go down the screen in steps of 14: 612, 598, 584.
    for (const std::string& line : hotLevelLines)
        PrintText(35, 612 - 14 * i++, line, 1.0f, 0, false);
    if (!hotHelpWords.empty()) {
        SetCurrentFont("TrophyPlashkaBold");
        i = 0;
        for (const std::string& word : hotHelpWords)
            PrintText(830, 150 - 25 * i++, word, 1.0f, 0, false);
    }
}

// The order of calls is the stacking order: the shade comes after the fireworks and dialogues but
// before the borders and panels, so it does not darken those.
void Shop::Draw()
{
    fireworks.Draw();
    dialogs.Draw();
    DrawShade();
    DrawBorders();
    if (!DrawMode())
        return;
    for (SlidePanel* p : {trophyPanel.get(), menuPanel.get(), shopPanelLeft.get(), shopPanelRight.get()})
        if (p)
            p->DrawButtons();
    DrawMoney();
    for (SlidePanel* p : {menuPanelLeft.get(), morePanel.get(), extrasPanel.get(), menuPanelRight.get(),
                          trainSkipPanel.get()})
        if (p)
            p->DrawButtons();
    logo.Draw();
    letter.Draw(letter.IsOpen() || !menuPanel ? FPoint(0.0f, 0.0f)
                                              : menuPanel->GetPosition("") - FPoint(0.0f, 676.0f));
    DrawMarketHint();
    levelTypeSelector.Draw();
    DrawHotPlay();
}
