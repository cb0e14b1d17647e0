// The board's drawing: cells, chips, the frames and their glow, hints,
// effects and the level's opening show, in that order from the bottom; the
// inner borders around golden and covered cells, the frame's capture for the
// glow, the golden cells' shine timer, and the developer lines over the
// customers.

#include "match3/Match3Field.h"

#include "match3/Chip.h"
#include "base/GameInfo.h"

#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"

#include <algorithm>

namespace {

void Translate(const IPoint& p)
{
    renderDevice.Translate(Vector3(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f));
}

} // namespace

// Squares the elapsed share of the fade, so a board coming in starts slowly; a hidden board takes
// one minus that. Halfway through, the square is 0.25: a board coming in has alpha 0.25, one going
// out 0.75. A hideTime of zero counts as a finished fade, alpha 1 shown and 0 hidden.
float Match3Field::FadeAlpha() const
{
    const float t = hideTime > 0.0f ? std::min(std::max(fadeTime / hideTime, 0.0f), 1.0f) : 1.0f;
    const float a = t * t;
    return hidden ? 1.0f - a : a;
}

void Match3Field::Draw()
{
    // States 0 and 6 draw nothing. A hidden board is still drawn until its fade out has ended.
    if (state == 0 || state == 6 || (hidden && !fading))
        return;
    // The capture runs before the fade's alpha and the board's translation are pushed, so the
    // picture is taken with neither in force.
    if (glowTarget.NeedsCapture())
        CaptureBorder();
    if (fading)
        PushAlpha(FadeAlpha());

    // The shade under the outer frame.
    renderDevice.PushMatrix();
    Translate(drawOrigin);
    // The first piece binds the texture for the whole list, which is why each list is tested for
    // empty before front() is called.
    if (!frameRects.empty()) {
        frameRects.front().BindShadeTexture();
        for (const FadeRect& piece : frameRects)
            piece.Draw();
    }

    // Chips under covers, and chips whose cell has not yet appeared, go
    // under the covers; all others above.
    std::vector<Chip*> under, over;
    // Both lists are filled from the highest row to row 0, so a chip in a lower row is drawn later
    // and lies over its neighbour above. The emptyChip pointer marks a cell without a chip.
    for (int row = rows - 1; row >= 0; --row)
        for (int column = 0; column < columns; ++column) {
            const Cell* cell = GetCell(column, row);
            if (!cell->Exists() || cell->chip == emptyChip)
                continue;
            (cell->IsCovered() || cell->startDelay > 0.0f ? under : over).push_back(cell->chip);
        }

    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            GetCell(column, row)->DrawBase();
    renderDevice.PopMatrix();

    renderDevice.PushMatrix();
    Translate(drawOrigin);
    if (!goldenFrameRects.empty()) {
        goldenFrameRects.front().BindTexture();
        for (const FadeRect& piece : goldenFrameRects)
            piece.Draw();
    }
    for (Chip* chip : under)
        chip->Draw();
    tutorialCells.HasSimple();
    // The two chips of a swap get opposite flags, true for the first cell's and false for the
    // second's.
    for (const Swap& swap : swaps) {
        Cell* a = GetCell(swap.a);
        Cell* b = GetCell(swap.b);
        if (a && a->chip)
            a->chip->DrawSwap(true);
        if (b && b->chip)
            b->chip->DrawSwap(false);
    }
    if (!coveredFrameRects.empty()) {
        coveredFrameRects.front().BindTexture();
        for (const FadeRect& piece : coveredFrameRects)
            piece.Draw();
    }
    // Covers come after the chips of the "under" list and before those of "over"; moving this loop
    // changes which chips they hide.
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            GetCell(column, row)->DrawCover();
    if (!frameRects.empty()) {
        frameRects.front().BindTexture();
        for (const FadeRect& piece : frameRects)
            piece.Draw();
    }
    // The glow's picture holds the frame from the corner of its bounding
    // rectangle on.
    renderDevice.PushMatrix();
    Translate(glowTarget.origin);
    glowTarget.Draw();
    renderDevice.PopMatrix();
    for (Chip* chip : over)
        chip->Draw();
    hint.Draw();
    renderDevice.PopMatrix();

    if (normalMode == 1)
        flyPieces.Draw();

    renderDevice.PushMatrix();
    Translate(drawOrigin);
    tutorialCells.HasGold();
    effects.Draw();
    effects.DrawOverlay();
    renderDevice.PopMatrix();

    particles.Draw();
    completeEffect->Draw();
    if (fading)
        PopAlpha();

    // Drawn after PopAlpha, so the board's fade does not dim it.
    startEffect.Draw();
}

// Unlike Draw, this does not look at the state, so money texts can appear in states 0 and 6 as
// well. The developer lines come after PopAlpha and keep their full strength during a fade.
void Match3Field::DrawOverlay()
{
    if (hidden && !fading)
        return;
    if (fading)
        PushAlpha(FadeAlpha());
    flyPieces.DrawMoneyTexts();
    if (fading)
        PopAlpha();
    if (!gameInfo.getGlobalBool("DevMode", false))
        return;
    SetCurrentFont("arial");
    PrintText(40, 90, "Level: " + levelName, 1.0f, 0, false);
    PrintText(40, 70, std::to_string(hoverColour) + " - color", 1.0f, 0, false);
    PrintText(40, 50, std::to_string(cellsToClear) + " - gold cell", 1.0f, 0, false);
    timeScale.Draw();
}

// Walks the corner points between cells, one more than the cells in each direction, and puts
// border pieces where the four cells around a point differ. The member pointer chooses the test,
// golden or covered.
void Match3Field::BuildInnerBorder(std::vector<FadeRect>& list, bool appear, bool (Cell::*framed)() const)
{
    list.clear();
    const int cw = GetCellWidth(), ch = GetCellHeight();
    const float span = static_cast<float>(columns + rows);
    const float appearance = Cell::Settings().appearanceTime;
    // Places outside the level count as unframed, so the border closes along the level's edge.
    auto flag = [&](int column, int row) {
        if (column < 0 || row < 0 || column >= columns || row >= rows)
            return false;
        const Cell* cell = GetCell(column, row);
        return cell && (cell->*framed)();
    };
    for (int i = 0; i <= columns; ++i)
        for (int j = 0; j <= rows; ++j) {
            const bool f0 = flag(i - 1, j - 1), f1 = flag(i, j - 1), f2 = flag(i - 1, j), f3 = flag(i, j);
            if (f0 == f1 && f1 == f2 && f2 == f3)
                continue;
            // Half a cell back from the cell step: with cells 50 wide, i = 2 gives 75, midway
            // between 50 and 100.
            const IPoint point(cw * i - cw / 2, ch * j - ch / 2);
            const float pause = static_cast<float>(i + j) / span + appearance;
            auto add = [&](bool a, bool b, bool c, bool d) {
                list.emplace_back(FadeRect::GrassScope);
                list.back().Build(point, a, b, c, d);
                if (appear)
                    list.back().SetPause(pause);
            };
            // Framed cells touch only diagonally here. Two pieces are laid on the same point, each
            // with both framed cells and one of the others set.
            if (f0 == f3 && f1 == f2) {
                if (f0) {
                    add(true, true, false, true);
                    add(true, false, true, true);
                } else {
                    add(true, true, true, false);
                    add(false, true, true, true);
                }
            } else {
                add(f0, f1, f2, f3);
            }
        }
    for (FadeRect& piece : list)
        piece.SetState(appear ? FadeRect::Appearing : FadeRect::Shown);
}

void Match3Field::BuildBorder(bool appear)
{
    BuildInnerBorder(goldenFrameRects, appear, &Cell::IsGolden);
    BuildInnerBorder(coveredFrameRects, appear, &Cell::IsCovered);
}

// Moves the frame back by the glow's origin, so its bounding corner falls on the picture's corner;
// Draw adds the same origin again when it shows the glow.
void Match3Field::CaptureBorder()
{
    if (frameRects.empty())
        return;
    glowTarget.BeginCapture();
    renderDevice.PushMatrix();
    Translate(IPoint(-glowTarget.origin.x, -glowTarget.origin.y));
    frameRects.front().BindTexture();
    for (const FadeRect& piece : frameRects)
        piece.DrawPlain();
    renderDevice.PopMatrix();
    glowTarget.EndCapture();
}

void Match3Field::UpdateGoldenShine(float dt)
{
    if (normalMode != 1)
        return;
    const float f = clock ? clock->GetTimeLeftFraction() : 0.0f;
    // The fewer cells are left, the more often they shine. The timer restarts at 20, but with 3
    // cells left the next call cuts it to 5.
    const float cap = cellsToClear <= 4 ? 5.0f : (cellsToClear <= 9 ? 8.0f : 20.0f);
    shineTimer = std::min(shineTimer, cap);
    // In the last tenth of the time the wait is at most 2, except in relax mode. Without a clock
    // the fraction is 0, which also passes this test.
    if (!gameInfo.isRelaxMode() && f < 0.1f && shineTimer > 2.0f)
        shineTimer = 2.0f;
    shineTimer -= dt;
    if (shineTimer < 0.0f) {
        shineTimer = 20.0f;
        for (Cell* cell : cells)
            if (cell && cell->IsGolden())
                cell->RestartShine();
    }
}
