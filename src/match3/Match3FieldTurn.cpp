// The board's turn: the frame step and its states, the player's clicks and
// swaps, finding and resolving lines, the cascade of falls and refills, the
// search for a possible move and the reshuffle, and clearing the board.

#include "match3/Match3Field.h"

#include "match3/Chip.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"

#include "app/Timer.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

float Draw01()
{
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

// An index in 0 .. count − 1 from one draw.
int DrawIndex(int count)
{
    const int i = static_cast<int>(Draw01() * static_cast<float>(count));
    // The clamp keeps the index usable at both ends of the draw. With a count of 3 a draw of 0.5
    // gives 1. A count of 0 would give -1, so callers must have a list that is not empty.
    return std::min(std::max(i, 0), count - 1);
}

bool IsBomb(const Chip* chip)
{
    return chip && chip->GetBombLevel() > 0;
}

// Bombs and splashes act in a swap without a line of their own, so SwapChips and ResolveSwaps let
// such a swap stand.
bool IsBonusChip(const Chip* chip)
{
    return IsBomb(chip) || (chip && chip->IsSplash());
}

// A cell whose chip a player's swap can move.
bool Swappable(const Cell* cell)
{
    return cell->CanSwap() && !cell->HasBox() && !cell->HasAce();
}

// Resting: new, idle, bouncing or landed.
bool Rests(const Chip* chip)
{
    return chip->state == Chip::StateNew || chip->state == Chip::StateIdle || chip->state == Chip::StateBouncing ||
           chip->state == Chip::StateLanded;
}

// The limits of the frame step: the seconds a match check may take before it is noted in the log,
// the top speed of state 4, the least time state 5 lasts, and the wait between a splash request
// and the splash.
const float kSlowMatchCheck = 0.04f;
const float kSpeedFactorCap = 1.3f;
const float kEndWaveLength = 2.5f;
const float kSplashDelay = 0.5f;
// A reshuffle deals this many times at most; the last deal stands.
const int kMaxDeals = 1000;
// Draws allowed to find a leaving chip near its new place in a reshuffle; when they run out, the
// last one drawn is taken.
const int kLeavingPicks = 100;
const float kReshuffleHide = 5.5f;
const int kReshuffleOffset = 22;

} // namespace

// ---- shared helpers -----------------------------------------------------------------------

const BonusEntry* Match3Field::FindBonusEntry(const char* name) const
{
    // Any missing level of the document gives null, so callers must expect it. The node belongs to
    // bonusesDocument and is valid only as long as that document is kept.
    if (!bonusesDocument)
        return nullptr;
    const rapidxml::xml_node<char>* root = bonusesDocument->first_node();
    const rapidxml::xml_node<char>* list = root ? root->first_node("Bonuses") : nullptr;
    return list ? list->first_node(name) : nullptr;
}

IPoint Match3Field::CellScreenPosition(const IPoint& cell) const
{
    // The board is laid out around boardCentre. With 8 columns of 60 pixels and a centre at x 500,
    // column 0 comes out at 0 + 500 - 240 = 260 and column 1 at 320.
    return IPoint(cell.x * GetCellWidth(), cell.y * GetCellHeight()) + boardCentre -
           IPoint(columns * GetCellWidth() / 2, rows * GetCellHeight() / 2);
}

void Match3Field::StartParticles(const std::string& name, const IPoint& point)
{
    ParticleEffect* effect = particles.AddEffect(name);
    if (!effect)
        return;
    effect->SetPosition(FPoint(static_cast<float>(point.x), static_cast<float>(point.y)));
    effect->Reset();
}

std::vector<Match3Field::Swap>::iterator Match3Field::FindSwap(const IPoint& cell)
{
    // Matches either end of a swap. Erasing from swaps makes the iterator useless, so a caller
    // that needs the record afterwards must copy it first.
    return std::find_if(swaps.begin(), swaps.end(), [&](const Swap& s) { return s.a == cell || s.b == cell; });
}

// ---- the frame step -----------------------------------------------------------------------

void Match3Field::Update(float dt)
{
    // Runs even while the board is stopped, and SwapChips reports it with each swap to the
    // statistic.
    totalTime += dt;
    if (stopped)
        return;
    // A negative value switches this clock off. SwapChips sets a running clock back to zero on a
    // swap that makes a line or moves a bonus chip.
    if (idleTime >= 0.0f)
        idleTime += dt;
    float alpha = 1.0f;
    // With a hideTime of 2 and a fadeTime of 0.5, a board being hidden has 0.75 and one being
    // shown has 0.25. The hideTime test guards the division.
    if (fading && hideTime > 0.0f)
        alpha = hidden ? 1.0f - fadeTime / hideTime : fadeTime / hideTime;
    if (tutorialStep.empty()) {
        if (Match3Tutorial* tutorial = Match3Tutorial::Instance())
            tutorial->CheckTutorial(dt, alpha);
    }
    // Stands above the return below, so the closing effect keeps running in states 0 and 6 and
    // behind a hidden board.
    completeEffect->Update(dt);
    if (state == 0 || state == 6 || (hidden && !fading))
        return;

    const IPoint half(GetCellWidth() / 2, GetCellHeight() / 2);
    // The hint is started once per wait: the timer must lie in the second after noMatchTime, and
    // the added 2 takes it out. With a noMatchTime of 10, a timer of 10.02 becomes 12.02, and only
    // a reset brings another hint.
    if (hasMove && hintTimer > noMatchTime && hintTimer < noMatchTime + 1.0f) {
        hintTimer += 2.0f;
        const IPoint first(hintCells[0].x * GetCellWidth(), hintCells[0].y * GetCellHeight());
        hint.SetPosition(first + half);
        // Two equal cells stand for a move made on one chip, as PossibleSwaps gives for a bonus
        // chip or a coin.
        if (hintCells[0] != hintCells[1])
            hint.ShowPair(first, IPoint(hintCells[1].x * GetCellWidth(), hintCells[1].y * GetCellHeight()));
        else
            hint.Show(first);
    }

    vegetableTimer += dt;
    // A negative timer is a report on its way. Crossing zero sends it once, and the jump to 10000
    // closes the window until the timer is set again. With 12 golden cells at the scheduling and 9
    // now, iter_count is 3.
    if (vegetableTimer > 0.0f && vegetableTimer < 10000.0f) {
        vegetableTimer = 10000.0f;
        const int golden = CountShineCells();
        Message report("Match3AddVegetable", golden);
        report.getVariables().setInt("iter_count", goldenAtSchedule - golden);
        CallLuaFunctionWithMessage("CustomersMatch3Logic", report);
    }

    // The timers above run on plain frame time; what follows runs on the developer's time scale.
    dt *= timeScale.GetScale();

    for (std::size_t i = 0; i < delayedEffects.size();) {
        DelayedEffect& e = delayedEffects[i];
        e.delay -= dt;
        // The erase moves the next entry into place i, so the index advances only when nothing was
        // removed.
        if (e.delay < 0.0f) {
            StartParticles(e.name, IPoint(static_cast<int>(e.x), static_cast<int>(e.y)));
            delayedEffects.erase(delayedEffects.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }

    if (splashRequested) {
        // The request turns into a countdown, and CreateSplashBonus asks again when it finds no
        // chip to change. A board without a candidate is therefore tried about every half second.
        splashRequested = false;
        splashDelay = kSplashDelay;
    }
    if (splashDelay > 0.0f) {
        splashDelay -= dt;
        if (splashDelay < 0.0f)
            CreateSplashBonus();
    }

    if (fading) {
        fadeTime += dt;
        if (fadeTime > hideTime) {
            fading = false;
            // Only a finished fade stops the board, so it goes on moving while it disappears. Once
            // stopped, Update does nothing but count totalTime.
            if (hidden)
                stopped = true;
        }
    }

    explosionTimer += dt;
    if (explosionTimer > match3Combo().timeBetweenExplosions) {
        // Explosions are counted over a window of timeBetweenExplosions, and only two or more in
        // one window earn the effect. The count and the timer start again either way.
        const BonusEntry* boom = explosionCount >= 2 ? FindBonusEntry("BoomEffect") : nullptr;
        if (boom) {
            // Turns a screen point into a board point, the reverse of the offset in
            // CellScreenPosition.
            const IPoint at = explosionPos - boardCentre +
                              IPoint(columns * GetCellWidth() / 2, rows * GetCellHeight() / 2);
            effects.Add(2, new BoomEffect(at, explosionCount, boom));
        }
        explosionCount = 0;
        explosionTimer = 0.0f;
    }

    // State 1 deals the board and leads to play, state 2. A reshuffle passes through 3 and returns
    // to 2. State 4 lets the board run out at rising speed until CheckSettled starts the closing
    // wave, state 5, which ends in 6.
    switch (state) {
    case 1: {
        for (std::vector<FadeRect>* list : {&frameRects, &goldenFrameRects, &coveredFrameRects})
            for (FadeRect& piece : *list)
                piece.Update(dt);
        bool ready = true;
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row) {
                Cell* cell = GetCell(column, row);
                cell->Update(dt);
                // The shared emptyChip is skipped, or it would be updated once for every empty
                // cell.
                if (cell->chip != emptyChip)
                    cell->chip->Update(dt, true);
                // The updates stand before this test, so cells after the first unready one still
                // move in this step.
                ready = ready && cell->IsSettled() && cell->chip->IsIdleOrEmpty();
            }
        glowTarget.Update(dt);
        if (ready) {
            glowTimer = 0.0f;
            state = 2;
            glowTarget.Start(BorderGlow::Glow);
            appLog.WriteBlack("The board of Match3 Level " + std::to_string(levelNumber) + " is dealt");
            SendToScreen(Message("FieldStartGame"));
        }
        break;
    }
    case 2:
    case 4: {
        if (state == 4) {
            // The factor grows by the step's own time up to the cap: from 1.0 a step of 0.02 makes
            // it 1.02, and the step counts as 0.0204. As dt itself is changed, the effects after
            // the switch speed up too.
            if (speedFactor < kSpeedFactorCap)
                speedFactor = std::min(speedFactor + dt, kSpeedFactorCap);
            dt *= speedFactor;
        }
        UpdateGoldenShine(dt);
        flyPieces.Update(dt);
        BuildBorder(false);
        {
            // Read anew at each step, since chips fall and change under a pointer that stands
            // still. GetCell can answer for cells outside the level's own columns and rows, so the
            // limits are tested as well.
            const Cell* hovered = GetCell(hoverCell);
            hoverColour = hovered && hoverCell.x < columns && hoverCell.y < rows ? hovered->GetMatchColour() : 0;
        }
        for (std::vector<FadeRect>* list : {&frameRects, &goldenFrameRects, &coveredFrameRects})
            for (FadeRect& piece : *list)
                piece.Update(dt);
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row) {
                Cell* cell = GetCell(column, row);
                cell->Update(dt);
                if (cell->chip != emptyChip)
                    cell->chip->Update(dt, !cell->HasAce());
            }
        UpdateDyingChips(dt);

        // These flags are gathered first, by ResolveSwaps and the scan of the cells, and acted on
        // in a fixed order: falls, release of landed chips, lines, bombs. Lines are thus sought on
        // the board as the falls have left it.
        bool matchCheck = recheckMatches;
        bool bombHit = false;
        bool dropNeeded = false;
        bool landing = false;
        if (bonusSettleTimer > 0.0f) {
            bonusSettleTimer -= dt;
            // Asks for one more fall when the new bomb's rebornTime is over, as the passes right
            // after its creation may come while it is still being born.
            if (bonusSettleTimer <= 0.0f)
                dropNeeded = true;
        }
        if (bonusCreated) {
            dropNeeded = true;
            bonusCreated = false;
        }
        ResolveSwaps(matchCheck, bombHit, dropNeeded);
        // A stopped clock starts with the first swap, bomb or fall that leads to something, not
        // with the click itself.
        if ((matchCheck || bombHit || dropNeeded) && clock && clock->IsStopped())
            SendToScreen(Message("start clock"));

        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row) {
                const IPoint at(column, row);
                Cell* cell = GetCell(at);
                Chip* c = cell->chip;
                if (c->IsDead()) {
                    // ProcessMatches only queues a bomb. It is made here, once the chip killed on
                    // that cell is dead, so the old chip's end and the new one's birth do not
                    // overlap on the cell.
                    auto bonus = std::find_if(pendingBonuses.begin(), pendingBonuses.end(),
                                              [&](const PendingBonus& b) { return b.cell == at; });
                    if (bonus != pendingBonuses.end()) {
                        const int level = bonus->level;
                        pendingBonuses.erase(bonus);
                        // The old chip goes to dyingChips before the cell loses its pointer, since
                        // that list is what destroys it later. activeChip is cleared so that it
                        // does not outlive the chip.
                        if (c != emptyChip) {
                            dyingChips.push_back(c);
                            cell->chip = emptyChip;
                            if (activeChip == c)
                                activeChip = nullptr;
                        }
                        // The chip type is the bomb level plus 99, so level 2 asks for type 101.
                        CreateChip(at, level + 99, false);
                        cell->chip->SetCell(at);
                        cell->chip->ChangeState(3);
                        bonusSettleTimer = Chip::Settings().rebornTime + 0.01f;
                        bonusCreated = true;
                        dropNeeded = true;
                    } else if (c != emptyChip) {
                        dyingChips.push_back(c);
                        if (activeChip == c)
                            activeChip = nullptr;
                        cell->chip = emptyChip;
                        dropNeeded = true;
                    }
                } else if (c->HasLanded()) {
                    dropNeeded = true;
                } else if (c->landing) {
                    landing = true;
                }
            }

        if (dropNeeded || landing) {
            std::fill(std::begin(fallReach), std::end(fallReach), 2);
            // DropChips sets landing when it brings a chip to a stop, so such a chip can be
            // released in this same step.
            if (dropNeeded)
                DropChips(landing);
            if (landing)
                ReleaseLandedChips(matchCheck);
        }

        if (matchCheck) {
            Timer timer;
            RemoveMatches();
            const float seconds = timer.GetElapsed();
            // A slow frame is worth a note, not an error: a busy machine
            // has them.
            if (seconds > kSlowMatchCheck)
                appLog.Write("much long check match " + std::to_string(seconds), "Gray");
        }

        // Bombs that were swapped go off after RemoveMatches, so a line made by the same swap is
        // taken first.
        if (bombHit)
            for (int column = 0; column < columns; ++column)
                for (int row = 0; row < rows; ++row)
                    if (GetCell(column, row)->chip->IsMarkedToExplode())
                        KillChip(IPoint(column, row), false, 0.0f);

        RunPendingKills(dt);
        GlintChips(dt);
        // A dying chip leaves a hole that is still to be filled, so the board is not asked whether
        // it is at rest before the list is empty.
        if (dyingChips.empty())
            CheckSettled();
        hintTimer += dt;
        break;
    }
    case 3:
        // Only the old chips are updated here. The new ones from Reshuffle stand still, and their
        // delay begins to run when state 2 returns.
        UpdateDyingChips(dt);
        if (dyingChips.empty())
            state = 2;
        break;
    case 5: {
        glowTarget.Update(dt);
        for (std::vector<FadeRect>* list : {&frameRects, &goldenFrameRects, &coveredFrameRects})
            for (FadeRect& piece : *list)
                piece.Update(dt);
        // The wave ends when every cell and chip is done and endTimer has run out too, so a small
        // or nearly empty board still takes its kEndWaveLength.
        bool done = true;
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row) {
                Cell* cell = GetCell(column, row);
                cell->Update(dt);
                if (cell->chip != emptyChip)
                    cell->chip->Update(dt, true);
                done = done && cell->IsSettled() && cell->chip->IsDeadOrEmpty();
            }
        endTimer -= dt;
        if (done && endTimer <= 0.0f) {
            // After a time-out the level closes at once; otherwise it waits for completeEffect,
            // which LevelEndStep started. State 6 makes Update return early, so these messages go
            // out once.
            if (endedByTimeOut != 0) {
                state = 6;
                Core::messageManager.putMessage(Message("TimeOutPush"));
                gameInfo.setLocalBool("LevelComplete", true);
            } else if (completeEffect->IsFinished()) {
                state = 6;
                SendToScreen(Message("Show statistic"));
                gameInfo.setLocalBool("LevelComplete", false);
            }
        }
        break;
    }
    default:
        break;
    }

    // Runs for every state that gets past the early return, which is how the flights of a
    // reshuffle move in state 3.
    effects.Update(dt);
    startEffect.Update(dt);
    hint.Update(dt);
    tutorialCells.Update(dt);
}

// Chips taken off their cells live in dyingChips until their end has played, and are destroyed
// here. The shared emptyChip must not be destroyed, so an entry that names it is only dropped and
// logged.
void Match3Field::UpdateDyingChips(float dt)
{
    for (std::size_t i = 0; i < dyingChips.size();) {
        Chip* chip = dyingChips[i];
        if (chip == emptyChip) {
            appLog.Write("Assertion failed", "Green");
            dyingChips.erase(dyingChips.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (chip->IsGone()) {
            DestroyChip(chip);
            dyingChips.erase(dyingChips.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            chip->Update(dt, true);
            ++i;
        }
    }
}

// Decides which landed chips may count for lines. A chip waits while a chip of its own type is
// still coming down on it, so that the longer line can form. Rows go from the top, so each chip
// sees what was decided for the one above.
void Match3Field::ReleaseLandedChips(bool& matchCheck)
{
    for (int column = 0; column < columns; ++column)
        for (int row = rows - 1; row >= 0; --row) {
            Chip* c = GetCell(column, row)->chip;
            if (!c->landing)
                continue;
            bool release = row == rows - 1 || !CanRefill(column, row + 1);
            if (!release) {
                int k = row + 1;
                // Looks up through the empty cells to the next chip. With red landed in row 3, row
                // 4 empty and red in row 5, the lower one waits; with blue in row 5 it is released
                // at once.
                while (k < rows && GetCell(column, k)->Exists() && GetCell(column, k)->chip == emptyChip)
                    ++k;
                if (k >= rows || GetCell(column, k)->chip == emptyChip) {
                    release = true;
                } else {
                    const Cell* above = GetCell(column, k);
                    const Chip* upper = above->chip;
                    if (upper->type != c->type || above->IsCovered())
                        release = true;
                    else
                        release = k == row + 1 && Rests(upper) && !upper->landing;
                }
            }
            if (!release)
                continue;
            if (c == emptyChip)
                Report("EMPTY chip wait top chip", __LINE__);
            c->ChangeState(9);
            // Outside play the chip is released all the same, but no search for lines is asked
            // for.
            if (state == 2)
                matchCheck = true;
        }
}

void Match3Field::RunPendingKills(float dt)
{
    // A bomb set off here may queue more kills; indices stay valid while the
    // list grows.
    for (std::size_t i = 0; i < pendingKills.size();) {
        pendingKills[i].delay -= dt;
        if (pendingKills[i].delay >= 0.0f) {
            ++i;
            continue;
        }
        // The cell is copied and the entry erased before KillChip, which may add to the same list
        // and move its memory.
        const IPoint at = pendingKills[i].cell;
        pendingKills.erase(pendingKills.begin() + static_cast<std::ptrdiff_t>(i));
        Cell* cell = GetCell(at);
        if (!cell)
            continue;
        // Class 1 is killed directly. Class 2 takes part in a swap, whose record must go first, or
        // ResolveSwaps would later act on a chip that is already dying. For any other class the
        // kill is dropped.
        const int motion = cell->chip->GetMotionClass();
        if (motion == 1) {
            KillChip(at, true, 0.0f);
        } else if (motion == 2) {
            auto swap = FindSwap(at);
            if (swap == swaps.end()) {
                KillChip(at, true, 0.0f);
                continue;
            }
            // A copy, because the erase makes the iterator useless. Only the end that was hit
            // dies; its partner has no record any more and is brought to rest by the loop below.
            const Swap s = *swap;
            swaps.erase(swap);
            if (s.a == at)
                KillChip(s.a, true, 0.0f);
            if (s.b == at)
                KillChip(s.b, true, 0.0f);
        }
    }
    // A swap whose record was dropped, or a bomb-splash swap whose splash got
    // no command: a finished chip that no record names comes to rest, or the
    // board would never settle.
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            Chip* c = GetCell(column, row)->chip;
            if (c == emptyChip ||
                (c->state != Chip::StateSwapFinished && c->state != Chip::StateSwapBackFinished))
                continue;
            if (FindSwap(IPoint(column, row)) == swaps.end()) {
                c->ChangeState(5);
                c->SetAnimationMode(2);
            }
        }
}

void Match3Field::GlintChips(float dt)
{
    // Mode 0 is asked for again at each step for the chips under the pointer, in the hint and in
    // the tutorial, and for those the sweep passes.
    auto glint = [this](const IPoint& at) {
        const Cell* cell = GetCell(at);
        if (cell && at.x < columns && at.y < rows && cell->chip != emptyChip)
            cell->chip->SetAnimationMode(0);
    };
    const IPoint under = ScreenToCell(mousePos);
    if (under.x >= 0)
        glint(under);
    if (hasMove && hint.HasCells()) {
        glint(hintCells[0]);
        glint(hintCells[1]);
    }
    for (const IPoint& at : tutorialGlowCells)
        glint(at);

    glowTimer -= dt;
    glowTarget.Update(dt);
    if (glowTimer < 0.0f) {
        glowTarget.Start(BorderGlow::Glow);
        // Below zero, glowTimer measures the sweep: f goes from 0 to 1 in glowTime while the point
        // moves from the top left to the bottom right. On an 8 by 8 board with f at 0.5 the point
        // is (3, 4), and its diagonal runs from (0, 1) to (6, 7).
        const float f = glowTime > 0.0f ? -glowTimer / glowTime : 1.0f;
        const int x = f <= 0.0f ? 0 : (f >= 1.0f ? columns - 1 : static_cast<int>(f * (columns - 1)));
        const int y = f <= 0.0f ? rows - 1 : (f >= 1.0f ? 0 : rows - 1 - static_cast<int>(f * (rows - 1)));
        auto diagonal = [&](int x0, int y0) {
            for (int i = -std::max(columns, rows); i <= std::max(columns, rows); ++i) {
                const IPoint at(x0 + i, y0 + i);
                if (at.x >= 0 && at.y >= 0 && at.x < columns && at.y < rows)
                    glint(at);
            }
        };
        diagonal(x, y);
        // When x grows by one and y drops by one, the sweep jumps over a diagonal; the line one
        // column to the left covers it.
        if (x > 0)
            diagonal(x - 1, y);
        // The next sweep waits glowPeriod plus a random part of glowPeriodVariance, so the glints
        // do not keep a strict beat.
        if (-glowTimer > glowTime)
            glowTimer = glowPeriod + Draw01() * glowPeriodVariance;
    }
}

// Called at each play step without dying chips. It leaves as long as any chip of type 1 to 99 is
// moving; bombs, made with types from 100 up, do not hold it back. At rest the combo ends, and the
// board either closes the level or looks for a move.
void Match3Field::CheckSettled()
{
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            const Chip* c = GetCell(column, row)->chip;
            if (c != emptyChip && c->type >= 1 && c->type <= 99 && !Rests(c))
                return;
        }
    comboCount = 0;
    comboLevel = 0;
    if (state == 4) {
        LevelEndStep();
        return;
    }
    // Once a move is known nothing more is searched until hasMove is cleared, so this costs little
    // on a resting board.
    if (state != 2 || hasMove)
        return;
    Match3Tutorial* tutorial = Match3Tutorial::Instance();
    const bool tutorialRuns = tutorial && tutorial->IsActive();
    if (gameInfo.isHintsEnabled() && !tutorialRuns)
        SendToTutorial(Message("OnStopField"));
    hasMove = HasPossibleMove();
    // HasPossibleMove answers false during a tutorial even when moves exist, so a running tutorial
    // must not lead to a reshuffle.
    if (!hasMove && !tutorialRuns)
        Reshuffle();
}

void Match3Field::LevelEndStep()
{
    // State 5 counts this down, and it must outlast the delays given below.
    endTimer = kEndWaveLength;
    glowTarget.SetMode(BorderGlow::FadeOut);
    state = 5;
    SendToStatistic(statistic, Message("calc stat"));
    SendToScreen(Message("end level"));
    // Only a level that did not run out of time plays completeEffect; state 5 waits for it under
    // the same condition.
    if (endedByTimeOut == 0) {
        SendToScreen(Message("EndFarmerAnim"));
        completeEffect->Start(3);
    }
    const float span = static_cast<float>(columns + rows);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            Cell* cell = GetCell(i, j);
            if (!cell->Exists())
                continue;
            // The delay grows along the diagonal: on an 8 by 8 board (0, 0) starts at 0 and (7, 7)
            // at 14 / 16 = 0.875 seconds. Each cell follows its chip one second later.
            const float wave = static_cast<float>(i + j) / span;
            cell->AcceptMessage("end level");
            cell->SetStartDelay(wave + 1.0f);
            if (cell->chip != emptyChip) {
                cell->chip->ChangeState(10);
                cell->chip->SetDelay(wave);
            }
        }
    for (std::vector<FadeRect>* list : {&frameRects, &goldenFrameRects, &coveredFrameRects})
        for (FadeRect& piece : *list) {
            piece.SetState(2);
            piece.SetPause(Chip::Settings().endLevelDie + 1.0f);
        }
}

// ---- selecting and swapping -------------------------------------------------------------------

bool Match3Field::OnChipClick(const IPoint& p)
{
    if (stopped || fading)
        return false;
    // The right button drops the selection. It is tested before the state, so it works in every
    // state as long as the board is neither stopped nor fading.
    if (GUI::services().IsRightButtonDown()) {
        if (Cell* selected = GetCell(selectedCell)) {
            selected->SetHighlight(false);
            UpdateSelection(IPoint(-1, -1));
        }
        selectedCell = IPoint(-1, -1);
        pressed = false;
        reselected = false;
        pressPoint = IPoint(-1, -1);
        return false;
    }
    if (state != 2)
        return false;
    // Without a selection this is a first press. It also ends the running combo, so a cascade
    // after a new move counts from zero.
    if (selectedCell == IPoint(-1, -1)) {
        comboCount = 0;
        comboLevel = 0;
        selectedCell = ScreenToCell(p);
        if (selectedCell.x < 0)
            return false;
        gameSounds().PlaySample("chip_click", false);
        Cell* cell = GetCell(selectedCell);
        // A chip that cannot be swapped is not kept as the selection, but the click still counts
        // as used.
        if (!cell->CanSwap()) {
            selectedCell = IPoint(-1, -1);
            return true;
        }
        // A coin is taken by the click itself and needs no swap, unless a box lies on it. The
        // hint's wait starts again, as the board has changed.
        if (!cell->HasBox() && cell->chip->IsCoin()) {
            KillChip(selectedCell, false, 0.0f);
            selectedCell = IPoint(-1, -1);
            hintTimer = 0.0f;
            return true;
        }
        pressed = true;
        pressPoint = p;
        UpdateSelection(selectedCell);
        cell->SetHighlight(true);
        return true;
    }
    const IPoint s = selectedCell;
    GetCell(s)->SetHighlight(false);
    const IPoint c = ScreenToCell(p);
    if (c.x >= 0)
        gameSounds().PlaySample("chip_click", false);
    if (c.x < 0 || !GetCell(c)->CanSwap())
        return false;
    Cell* target = GetCell(c);
    if (!target->HasBox() && target->chip->IsCoin()) {
        KillChip(c, false, 0.0f);
        selectedCell = IPoint(-1, -1);
        UpdateSelection(IPoint(-1, -1));
        return true;
    }
    if (GetCell(s)->CanSwap()) {
        // A second press on the chosen cell changes nothing yet; reselected records it, and a drag
        // from here clears it again in MouseMove.
        if (c == s) {
            reselected = true;
            pressed = true;
            pressPoint = p;
            return true;
        }
        const IPoint d = c - s;
        // The squared distance is 1 only for the four direct neighbours; a diagonal one gives 2.
        // Any cell that is no neighbour becomes the new selection below.
        if (d.x * d.x + d.y * d.y == 1) {
            SwapChips(s, c);
            return true;
        }
    }
    selectedCell = c;
    UpdateSelection(c);
    target->SetHighlight(true);
    pressed = true;
    pressPoint = p;
    return true;
}

// Sets off a bomb that is not under a box without a swap. Everything else is handled as an
// ordinary press and release, so two quick clicks still select or swap.
void Match3Field::OnChipDoubleClick(const IPoint& p)
{
    if (stopped || fading)
        return;
    if (state == 2) {
        const IPoint at = ScreenToCell(p);
        Cell* cell = GetCell(at);
        if (at.x >= 0 && cell && IsBomb(cell->chip) && !cell->HasBox()) {
            cell->SetHighlight(false);
            selectedCell = IPoint(-1, -1);
            UpdateSelection(IPoint(-1, -1));
            KillChip(at, false, 0.0f);
            hintTimer = 0.0f;
            return;
        }
    }
    OnChipClick(p);
    MouseUp(p);
}

void Match3Field::MouseMove(const IPoint& p)
{
    if (stopped || fading)
        return;
    mousePos = p;
    if (state == 2 && pressed && selectedCell.x >= 0) {
        const IPoint d = p - pressPoint;
        // Both sides are squared, so no root is needed. With a limit of 400, a move of (15, -14)
        // gives 421 and counts as a drag; 15 beats 14, so it goes to the right neighbour. Equal
        // parts count as vertical.
        if (d.x * d.x + d.y * d.y >= dragDistanceSquared) {
            IPoint target = selectedCell;
            if (std::abs(d.x) > std::abs(d.y))
                target.x += p.x > pressPoint.x ? 1 : -1;
            else
                target.y += p.y > pressPoint.y ? 1 : -1;
            const bool onBoard = target.x >= 0 && target.y >= 0 && target.x < columns && target.y < rows;
            if (onBoard && GetCell(target)->CanSwap() && GetCell(selectedCell)->CanSwap()) {
                GetCell(selectedCell)->SetHighlight(false);
                reselected = false;
                // A swap that is accepted clears pressed and the selection, so one drag makes one
                // swap however far the pointer goes on.
                SwapChips(selectedCell, target);
            }
        }
    }
    hoverCell = ScreenToCell(p);
}

// Exchanges the two chips in their cells at once; the movement only follows on the screen. The
// record in swaps lets ResolveSwaps decide at its end whether the swap stands or is undone. The
// callers have checked that the cells are neighbours and can swap.
void Match3Field::SwapChips(const IPoint& a, const IPoint& b)
{
    // In this tutorial step a swap is taken only when its first cell lies in column 1 or 2 or in
    // row 6.
    if (tutorialStep == "FirstMatch32" && !(a.x == 1 || a.x == 2 || a.y == 6))
        return;
    Cell* cellA = GetCell(a);
    Cell* cellB = GetCell(b);
    if (!cellA || !cellB)
        return;
    hint.Reset();
    // The hinted chips stop glinting before the exchange, while hintCells still names the cells
    // they lie in.
    for (const IPoint& h : hintCells)
        if (Cell* cell = GetCell(h))
            if (cell->chip != emptyChip)
                cell->chip->SetAnimationMode(2);
    std::swap(cellA->chip, cellB->chip);
    bool keepA = IsBonusChip(cellA->chip);
    bool keepB = IsBonusChip(cellB->chip);
    if (cellA->chip->IsSplash() || cellB->chip->IsSplash())
        SendToStatistic(statistic, Stat("Splash Created"));
    // Counts lines alone, from 0 to 2. A bonus chip makes the swap stand but adds nothing here.
    int matches = 0;
    matchGroup.clear();
    if (FindMatchAt(a, true)) {
        keepA = true;
        matches = 1;
    }
    matchGroup.clear();
    if (FindMatchAt(b, true)) {
        keepB = true;
        matches += 1;
    }
    // The chips have already changed cells: the one now in b came from a, so it travels by b - a,
    // and the other the opposite way.
    cellB->chip->StartSwap(b - a);
    cellA->chip->StartSwap(a - b);
    swaps.push_back(Swap{a, b});
    ++swapsTaken;
    selectedCell = IPoint(-1, -1);
    pressed = false;
    if (gameInfo.isHintsEnabled()) {
        Message told("OnSwapChip");
        told.getVariables().setBool("matchExist", keepA || keepB);
        SendToTutorial(told);
    }
    if (keepA || keepB) {
        if (idleTime > 0.0f)
            idleTime = 0.0f;
        SendToScreen(Message("OnSwapChip"));
    }
    Message stat = Stat("match");
    stat.getVariables().setFloat("time", totalTime);
    stat.getVariables().setInt("matchCountSpeed", matches);
    SendToStatistic(statistic, stat);
}

// Tells whether the cell lies in a line of three or more, looking two cells each way along the row
// and the column. With collect set, the cells of the found lines are added to matchGroup, so a
// caller that wants only these must clear it first. Colour 0 matches nothing.
bool Match3Field::FindMatchAt(const IPoint& p, bool collect)
{
    const Cell* centre = GetCell(p);
    const int colour = centre ? centre->GetMatchColour() : 0;
    if (colour == 0)
        return false;
    auto has = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= columns || y >= rows)
            return false;
        const Cell* cell = GetCell(x, y);
        return cell && cell->GetMatchColour() == colour;
    };
    auto run = [&](const IPoint& step) {
        // The cell itself counts as one, and the second cell on a side is looked at only if the
        // first fits. With red at 1, 2 and 3 and blue at 4, a call for 3 finds 2 and 1 and gives
        // 3.
        int n = 1;
        for (int sign : {1, -1}) {
            const IPoint one(p.x + sign * step.x, p.y + sign * step.y);
            if (!has(one.x, one.y))
                continue;
            ++n;
            if (collect)
                matchGroup.push_back(one);
            const IPoint two(p.x + 2 * sign * step.x, p.y + 2 * sign * step.y);
            if (has(two.x, two.y)) {
                ++n;
                if (collect)
                    matchGroup.push_back(two);
            }
        }
        return n;
    };
    const int h = run(IPoint(1, 0));
    if (collect && h < 3)
        matchGroup.clear();
    if (h >= 3 && !collect)
        return true;
    // Marks the end of the row's cells, so a column run that is too short takes only its own cells
    // away again. In an L or a T both runs stay.
    const std::size_t before = matchGroup.size();
    const int v = run(IPoint(0, 1));
    if (v >= 3 && !collect)
        return true;
    if (collect && v < 3)
        matchGroup.resize(before);
    if (h < 3 && v < 3)
        return false;
    // The runs leave out the cell itself, so it is added once here even when two lines cross in
    // it.
    if (collect)
        matchGroup.push_back(p);
    return true;
}

// Ends the swaps whose two chips have finished moving. It kills nothing itself: it sets the chips'
// states and raises the flags on which Update acts in the same step.
void Match3Field::ResolveSwaps(bool& matchCheck, bool& bombHit, bool& dropNeeded)
{
    for (std::size_t i = 0; i < swaps.size();) {
        const Swap s = swaps[i];
        Chip* ca = GetCell(s.a)->chip;
        Chip* cb = GetCell(s.b)->chip;
        if (ca->time != cb->time)
            return;
        if (ca == emptyChip || cb == emptyChip) {
            Report("Try to Swap Empty chip", __LINE__);
            ++i;
            continue;
        }
        if (ca->state == Chip::StateSwapFinished && cb->state == Chip::StateSwapFinished) {
            const bool ma = FindMatchAt(s.a, false);
            const bool mb = FindMatchAt(s.b, false);
            const bool bothSplash = ca->IsSplash() && cb->IsSplash();
            // Without a line or a bonus chip, or with two splashes, the chips go back to their
            // cells. The record stays, as the way back must finish before the second branch can
            // close the swap.
            if (bothSplash || (!ma && !mb && !IsBonusChip(ca) && !IsBonusChip(cb))) {
                std::swap(GetCell(s.a)->chip, GetCell(s.b)->chip);
                ca->ChangeState(4);
                cb->ChangeState(4);
                ++i;
                continue;
            }
            auto settle = [&](Chip* chip, Chip* other, const IPoint& at, bool matched) {
                // A splash sends its bees after the other chip's colour. Next to a bomb it gets no
                // command and the bomb acts alone; RunPendingKills then brings the splash to rest.
                if (chip->IsSplash()) {
                    if (!other->IsSplash() && !IsBomb(other))
                        StartBees(at, other->GetMatchColour());
                } else if (IsBomb(chip)) {
                    chip->ChangeState(7);
                    bombHit = true;
                } else if (matched) {
                    chip->ChangeState(6);
                    matchCheck = true;
                } else {
                    chip->ChangeState(5);
                    chip->SetAnimationMode(2);
                }
            };
            settle(ca, cb, s.a, ma);
            settle(cb, ca, s.b, mb);
            swaps.erase(swaps.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (ca->state == Chip::StateSwapBackFinished && cb->state == Chip::StateSwapBackFinished) {
            // The board may have changed while the two travelled back, so both ends are tested for
            // a line again.
            const bool ma = FindMatchAt(s.a, false);
            const bool mb = FindMatchAt(s.b, false);
            for (auto end : {std::make_pair(ca, ma), std::make_pair(cb, mb)}) {
                if (end.second) {
                    end.first->ChangeState(6);
                } else {
                    end.first->ChangeState(5);
                    end.first->SetAnimationMode(2);
                }
            }
            swaps.erase(swaps.begin() + static_cast<std::ptrdiff_t>(i));
            matchCheck = ma || mb;
            dropNeeded = true;
            continue;
        }
        ++i;
    }
}

// ---- lines and their groups -------------------------------------------------------------------

int Match3Field::RemoveMatches()
{
    // In play one pass is enough and the answer is 1. While the board is dealt or reshuffled,
    // ProcessMatches puts new chips in place of the lines, and these can form lines again, so the
    // search repeats.
    for (int pass = 1;; ++pass) {
        auto mark = [this](bool vertical) {
            const int outer = vertical ? columns : rows;
            const int inner = vertical ? rows : columns;
            for (int o = 0; o < outer; ++o) {
                int i = 0;
                while (i < inner) {
                    Cell* first = vertical ? GetCell(o, i) : GetCell(i, o);
                    const int c = first->GetMatchColour();
                    // Counts a run of one colour and then jumps past it. For colours 2, 2, 2, 3
                    // the first run has k = 3, its cells are marked with 2, and the search goes on
                    // at index 3. Colour 0 moves on by one cell.
                    int k = 1;
                    if (c > 0) {
                        while (i + k < inner) {
                            const Cell* next = vertical ? GetCell(o, i + k) : GetCell(i + k, o);
                            if (next->GetMatchColour() != c || next->HasBox())
                                break;
                            ++k;
                        }
                        if (k >= 3)
                            for (int j = 0; j < k; ++j)
                                (vertical ? GetCell(o, i + j) : GetCell(i + j, o))->matchMark = c;
                    }
                    i += k;
                }
            }
        };
        // Both directions are marked before any group is collected, so lines that cross are taken
        // as one group and can earn a larger bonus.
        mark(true);
        mark(false);
        bool again = false;
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row) {
                const int m = GetCell(column, row)->matchMark;
                if (m <= 0)
                    continue;
                matchGroup.clear();
                // Collecting clears the marks, so the scan does not meet the same group a second
                // time at its other cells.
                CollectMatchGroup(column, row, m);
                if (matchGroup.empty())
                    continue;
                ProcessMatches();
                hintTimer = 0.0f;
                if (state == 1 || state == 3)
                    again = true;
            }
        if (!again)
            return pass;
        // Ends the repetition when new chips keep forming lines; the board may then still hold
        // one.
        if (pass >= 10) {
            ReportAssertion("Assertion failed", "Pole soderzit matchi, nado bi ybrat", "Match3Field", __LINE__);
            return pass;
        }
    }
}

void Match3Field::CollectMatchGroup(int column, int row, int mark)
{
    // Walks down the column; the side and upward branches recurse, at most
    // as deep as the board has cells.
    for (int r = row; r >= 0; --r) {
        Cell* cell = GetCell(column, r);
        if (!cell || cell->matchMark != mark)
            return;
        // Cleared before the branches below, which would otherwise come back to this cell without
        // end. Equal marks that touch join in one group even when they come from separate lines.
        cell->matchMark = 0;
        matchGroup.push_back(IPoint(column, r));
        if (column + 1 < columns)
            CollectMatchGroup(column + 1, r, mark);
        if (column - 1 >= 0)
            CollectMatchGroup(column - 1, r, mark);
        if (r + 1 < rows)
            CollectMatchGroup(column, r + 1, mark);
    }
}

void Match3Field::ProcessMatches()
{
    // While dealing or reshuffling, the lines vanish without kills, sounds, bonuses or combos; the
    // cells just get other chips.
    if (state == 1 || state == 3) {
        for (const IPoint& q : matchGroup) {
            CreateChip(q, 0, false);
            if (Cell* cell = GetCell(q))
                cell->chip->SetCell(q);
        }
        return;
    }
    const int cw = GetCellWidth();
    const int ch = GetCellHeight();
    IPoint low(columns, rows), high(-1, -1);
    for (const IPoint& q : matchGroup) {
        low = IPoint(std::min(low.x, q.x), std::min(low.y, q.y));
        high = IPoint(std::max(high.x, q.x), std::max(high.y, q.y));
    }
    // The middle of the group's bounding box, cut to a whole cell before it is turned into pixels:
    // columns 2 to 4 give 3, columns 2 to 3 give 2.
    const IPoint centre((low.x + high.x) / 2 * cw, (low.y + high.y) / 2 * ch);
    const int n = static_cast<int>(matchGroup.size());
    IPoint swapCell(-1, -1);
    const BonusEntry* breakBox = FindBonusEntry("BreakBoxEffect");
    for (const IPoint& q : matchGroup) {
        KillChip(q, false, 0.0f);
        // Relies on the killed chip still lying in its cell; Update moves it to dyingChips only
        // once it is dead.
        if (GetCell(q)->chip->matchedBySwap)
            swapCell = q;
        // Each matched cell strikes the boxes on its four sides. HasBox is asked again every time,
        // so a box between two matched cells is struck twice only if it still stands after the
        // first.
        for (const IPoint& d : {IPoint(-1, 0), IPoint(0, -1), IPoint(1, 0), IPoint(0, 1)}) {
            const IPoint b = q + d;
            if (b.x < 0 || b.y < 0 || b.x >= columns || b.y >= rows || !GetCell(b)->HasBox())
                continue;
            GetCell(b)->AcceptMessage("die");
            SendToStatistic(statistic, Stat("box"));
            const IPoint corner(static_cast<int>((b.x - 0.5f) * cw), static_cast<int>((b.y - 0.5f) * ch));
            effects.Add(2, new BaseMatch3Effect(corner, nullptr, breakBox, 0.8f));
            gameSounds().PlaySample("box_explosion", false);
        }
    }
    if (n == 4) {
        SendToScreen(Message("match 3_1"));
    } else if (n >= 5) {
        // DrawIndex(3) gives 0 about one time in three, and only then is "Bonus" sent.
        const bool plain = DrawIndex(3) != 0;
        SendToScreen(Message(plain ? "match 3_1" : "Bonus"));
        const bool bySwap = swapCell.x >= 0;
        const IPoint at = bySwap ? swapCell : GetBonusCell();
        // Five cells give level 2 when a swapped chip is among them and 1 in a cascade; six or
        // more give 3 and 2. The bomb goes where the swapped chip is, or else where GetBonusCell
        // points.
        const int level = n == 5 ? (bySwap ? 2 : 1) : (bySwap ? 3 : 2);
        if (GetCell(at)->chip == emptyChip)
            Report("try to set bomb in EMPTY chip", __LINE__);
        // Only a note: the scan in Update makes the bomb when the killed chip in this cell is
        // dead.
        pendingBonuses.push_back(PendingBonus{at, level});
        // Fills the explosion window, so the next step that counts it closes it and starts a new
        // one.
        explosionTimer = match3Combo().timeBetweenExplosions;
        StartParticles("CreateBonusEffect", CellScreenPosition(at));
        gameSounds().PlaySample("create_bonus", false);
    }

    comboCount += 1;
    gameSounds().PlaySample("chip_match" + std::to_string(std::min(comboCount, 5)), false);
    comboPos = boardCentre + centre -
               IPoint(static_cast<int>(columns * 0.5f * cw), static_cast<int>(rows * 0.5f * ch));
    const Match3Combo& combo = match3Combo();
    struct Step
    {
        int threshold;
        const char* effect;
        const char* sample;
    };
    const Step steps[4] = {{combo.great, "Combo1", "Combo1Sample"},
                           {combo.fantastic, "Combo2", "Combo2Sample"},
                           {combo.outstanding, "Combo4", "Combo3Sample"},
                           {combo.incredible, "Combo5", "Combo4Sample"}};
    // Finds the highest threshold reached. With thresholds of 3, 5, 7 and 9, a fifth line gives
    // level 2, which takes steps[1].
    int level = 0;
    for (int i = 0; i < 4; ++i)
        if (comboCount >= steps[i].threshold)
            level = i + 1;
    // comboLevel keeps a level from being announced twice in one cascade; it returns to zero when
    // the board settles or a new click begins.
    if (level > 0 && comboLevel < level) {
        comboLevel = level;
        const Step& s = steps[level - 1];
        if (level == 4)
            SendToStatistic(statistic, Stat("Incredible"));
        StartParticles(s.effect, comboPos);
        SendToScreen(Message("VeryGood"));
        gameSounds().PlaySample(s.sample, false);
    }
}

// Turns a random coloured chip, free of box and ace, into a splash. It scans the full grid, not
// just the level's columns and rows, and relies on the other cells being null or without a colour.
void Match3Field::CreateSplashBonus()
{
    std::vector<Cell*> candidates;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            Cell* cell = GetCell(column, row);
            if (cell && !cell->HasAce() && !cell->HasBox() && cell->GetMatchColour() > 0)
                candidates.push_back(cell);
        }
    // Puts the request back, and Update tries again after another kSplashDelay.
    if (candidates.empty()) {
        splashRequested = true;
        return;
    }
    const int i = static_cast<int>(Draw01() * static_cast<float>(candidates.size()));
    Cell* cell = candidates[static_cast<std::size_t>(std::min(i, static_cast<int>(candidates.size()) - 1))];
    cell->chip->setColor(Chip::TypeSplash);
    // The candidates hold only pointers, so a second scan finds the coordinates for the effect.
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            if (GetCell(column, row) == cell)
                StartParticles("CreateBonusEffect", CellScreenPosition(IPoint(column, row)));
}

IPoint Match3Field::GetBonusCell()
{
    const int n = static_cast<int>(matchGroup.size());
    if (n == 0)
        return IPoint(-1, -1);
    // Takes the column and the row that occur most often, which is the crossing of an L or a T:
    // for (2, 3), (3, 3), (4, 3), (4, 4), (4, 5) column 4 and row 3 each occur three times, giving
    // (4, 3). On a tie the lower number wins.
    auto pick = [&](auto coordinate) {
        std::map<int, int> counts;
        for (const IPoint& q : matchGroup)
            ++counts[coordinate(q)];
        int best = 0, bestCount = 0;
        for (const auto& entry : counts)
            if (entry.second > bestCount) {
                best = entry.first;
                bestCount = entry.second;
            }
        // In a straight line each coordinate along it occurs once, so the group's middle entry
        // decides.
        return bestCount > 1 ? best : coordinate(matchGroup[static_cast<std::size_t>(n / 2)]);
    };
    return IPoint(pick([](const IPoint& q) { return q.x; }), pick([](const IPoint& q) { return q.y; }));
}

// ---- falling and refill -----------------------------------------------------------------------

void Match3Field::DropChips(bool& landed)
{
    auto emptyExisting = [this](int column, int row) {
        const Cell* cell = GetCell(column, row);
        return cell->Exists() && cell->chip == emptyChip;
    };
    // Moves each chip above a hole down by one cell, not to the bottom. In a column of four with
    // rows 0 and 1 empty, the chips of rows 2 and 3 go to 1 and 2, and row 3 can get a new chip.
    // Row 0 waits until landed chips ask for the next pass.
    auto verticalPass = [&]() {
        for (int column = 0; column < columns; ++column) {
            int order = 0;
            int row = 0;
            while (row < rows) {
                if (!emptyExisting(column, row)) {
                    ++row;
                    continue;
                }
                // The nearest chip above the hole is sought. A missing cell, a box or an ace
                // closes the way, so nothing falls through it.
                int k = row + 1;
                bool found = false;
                while (k < rows) {
                    const Cell* cell = GetCell(column, k);
                    if (!cell->Exists() || cell->HasBox() || cell->HasAce())
                        break;
                    if (cell->chip != emptyChip) {
                        found = true;
                        break;
                    }
                    ++k;
                }
                if (found) {
                    if (GetCell(column, k)->CanChipFall()) {
                        GetCell(column, k)->chip->moveDown(false, order++);
                        std::swap(GetCell(column, k)->chip, GetCell(column, k - 1)->chip);
                        // The chip's old cell is empty now, so the search goes on there, and the
                        // chips above follow in the same pass. A chip that cannot fall is stepped
                        // over instead.
                        row = k;
                    } else {
                        row = k + 1;
                    }
                    continue;
                }
                Cell* top = GetCell(column, k - 1);
                // Nothing above can fall, so the highest cell of the hole may give birth. The new
                // chip belongs to that cell but starts one cell higher and slides in.
                if (top->IsBorn()) {
                    CreateChip(IPoint(column, k - 1), 0, false);
                    if (top->chip != emptyChip) {
                        top->chip->SetCell(IPoint(column, k));
                        top->chip->moveDown(true, order++);
                    }
                }
                row = k + 1;
            }
        }
    };

    verticalPass();
    // Slides run only after the straight falls, one at a time, and each is followed by a new
    // vertical pass, since a slide opens a hole that chips above may fill directly.
    for (bool moved = true; moved;) {
        moved = false;
        for (int row = 0; row < rows && !moved; ++row)
            for (int i = 0; i < columns && !moved; ++i) {
                // The columns are visited from both sides inward: with 7 columns the order is 0,
                // 6, 1, 5, 2, 4, 3.
                const int c = i % 2 == 0 ? i / 2 : columns - 1 - i / 2;
                if (!emptyExisting(c, row) || row + 1 >= rows || !CanRefill(c, row))
                    continue;
                int k = row + 1;
                while (k < rows && emptyExisting(c, k))
                    ++k;
                // Open up to the top edge: such a hole is left to the refill from above.
                if (k >= rows)
                    continue;
                const Cell* stop = GetCell(c, k);
                // The first cell that is not empty decides. An open one holds a chip that will
                // fall straight down, so only a missing or covered cell lets a neighbour slide in.
                if (stop->Exists() && !stop->IsCovered())
                    continue;
                const bool left = c >= 1 && GetCell(c - 1, row + 1)->CanChipFall();
                const bool right = c + 1 < columns && GetCell(c + 1, row + 1)->CanChipFall();
                IPoint from;
                // When both neighbours can slide, the columns up to the middle take the left one
                // and the rest the right one.
                if (right && !(left && c <= columns / 2)) {
                    GetCell(c + 1, row + 1)->chip->moveDiagonal(false, 0);
                    from = IPoint(c + 1, row + 1);
                } else if (left) {
                    GetCell(c - 1, row + 1)->chip->moveDiagonal(true, 0);
                    from = IPoint(c - 1, row + 1);
                } else {
                    continue;
                }
                std::swap(GetCell(from)->chip, GetCell(c, row)->chip);
                moved = true;
            }
        if (moved)
            verticalPass();
    }

    // What still counts as landed after all passes found no way further down. It is stopped, and
    // landed tells Update to run ReleaseLandedChips.
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            Chip* chip = GetCell(column, row)->chip;
            if (!chip->HasLanded())
                continue;
            if (chip == emptyChip)
                Report("try to ACTION_STOP for EMPTY  chip", __LINE__);
            chip->ChangeState(5);
            landed = true;
        }
}

// ---- possible moves and the reshuffle ---------------------------------------------------------

bool Match3Field::HasPossibleMove()
{
    if (Match3Tutorial* tutorial = Match3Tutorial::Instance())
        if (tutorial->IsActive())
            return false;
    // The pair set by "OnFirstMatch32" must stay, so no search overwrites hintCells here.
    if (tutorialStep == "FirstMatch32")
        return true;
    const std::vector<Swap> pairs = PossibleSwaps();
    if (pairs.empty())
        return false;
    // The list is not empty at this point, as DrawIndex requires. A random choice keeps the hint
    // from pointing at the same corner each time.
    const Swap& pick = pairs[static_cast<std::size_t>(DrawIndex(static_cast<int>(pairs.size())))];
    hintCells[0] = pick.a;
    hintCells[1] = pick.b;
    return true;
}

// Tries each pair of neighbours by exchanging their chips, testing both cells for a line and
// exchanging them back, so the board is unchanged at the end. Nothing may leave between the two
// exchanges.
std::vector<Match3Field::Swap> Match3Field::PossibleSwaps()
{
    std::vector<Swap> pairs;
    auto tryPair = [&](const IPoint& a, const IPoint& b) {
        Cell* ca = GetCell(a);
        Cell* cb = GetCell(b);
        if (!Swappable(ca) || !Swappable(cb))
            return;
        std::swap(ca->chip, cb->chip);
        if (FindMatchAt(a, false) || FindMatchAt(b, false))
            pairs.push_back({a, b});
        std::swap(ca->chip, cb->chip);
    };
    for (int column = 1; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            tryPair(IPoint(column - 1, row), IPoint(column, row));
    for (int row = 1; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            tryPair(IPoint(column, row - 1), IPoint(column, row));
    // Bonus chips and coins count as moves only when no swap makes a line. Such a move is given as
    // the same cell twice.
    if (pairs.empty())
        for (int row = 1; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const Cell* cell = GetCell(column, row);
                if (!cell->HasBox() && (IsBonusChip(cell->chip) || cell->chip->IsCoin()))
                    pairs.push_back({IPoint(column, row), IPoint(column, row)});
            }
    return pairs;
}

// Chooses the best move that is not in passed: the one whose lines cover the most golden cells,
// then the one lowest on the board, then the first found. Two golden cells in row 5 beat one in
// row 0. When no move is left, it answers false and does not touch swap.
bool Match3Field::PlayerSwap(Swap& swap, const std::vector<Swap>& passed)
{
    std::vector<Swap> pairs = PossibleSwaps();
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [&passed](const Swap& p) {
                                   return std::any_of(passed.begin(), passed.end(), [&p](const Swap& q) {
                                       return q.a == p.a && q.b == p.b;
                                   });
                               }),
                pairs.end());
    if (pairs.empty())
        return false;
    // The golden cells each swap's match would take; then the lowest row.
    int bestGolden = -1, bestRow = rows;
    // FindMatchAt writes to matchGroup, so its contents are put back at the end for whoever still
    // uses them.
    const std::vector<IPoint> keptGroup = matchGroup;
    for (const Swap& pair : pairs) {
        int golden = 0;
        Cell* ca = GetCell(pair.a);
        Cell* cb = GetCell(pair.b);
        // A move on a single cell has nothing to exchange and makes no line, so it counts with no
        // golden cells.
        if (pair.a != pair.b) {
            std::swap(ca->chip, cb->chip);
            for (const IPoint& at : {pair.a, pair.b}) {
                matchGroup.clear();
                if (FindMatchAt(at, true))
                    for (const IPoint& cell : matchGroup)
                        golden += GetCell(cell)->IsGolden() ? 1 : 0;
            }
            std::swap(ca->chip, cb->chip);
        }
        const int row = std::min(pair.a.y, pair.b.y);
        if (golden > bestGolden || (golden == bestGolden && row < bestRow)) {
            bestGolden = golden;
            bestRow = row;
            swap = pair;
        }
    }
    matchGroup = keptGroup;
    // A splash goes off in a swap with any neighbour a chip can come from.
    Cell* chosen = GetCell(swap.a);
    // Only the splash needs a partner. A bomb or a coin keeps the same cell twice, since a click
    // sets it off.
    if (swap.a == swap.b && chosen->chip->IsSplash() && chosen->CanSwap()) {
        for (const IPoint& step : {IPoint(1, 0), IPoint(-1, 0), IPoint(0, 1), IPoint(0, -1)}) {
            const IPoint next = swap.a + step;
            if (next.x < 0 || next.y < 0 || next.x >= columns || next.y >= rows)
                continue;
            const Cell* other = GetCell(next);
            if (other->Exists() && Swappable(other) && other->chip != emptyChip) {
                swap.b = next;
                break;
            }
        }
    }
    return true;
}

void Match3Field::Reshuffle()
{
    // The flights of an earlier reshuffle still read their new chips, which
    // this one kills: they end now.
    for (BaseMatch3Effect* effect : effects.Effects())
        if (auto* flight = dynamic_cast<ReshuffleEffect*>(effect))
            flight->Finish();
    StartParticles("No_moves", IPoint(644, 483));
    gameSounds().PlaySample("Match3NoMovesEffect", false);
    activeChip = nullptr;
    // State 3 stops falls, swaps and clicks until UpdateDyingChips has removed the old chips.
    state = 3;
    const int cw = GetCellWidth();
    const int ch = GetCellHeight();
    // Cells under a box or an ace and empty cells keep what they have, so the new deal must work
    // around them.
    auto eligible = [this](int column, int row) {
        const Cell* cell = GetCell(column, row);
        return cell->Exists() && cell->chip != emptyChip && !cell->HasAce() && !cell->HasBox();
    };
    struct Leaving
    {
        ReshuffleEffect* effect;
        IPoint cell;
    };
    std::vector<Leaving> leaving;
    const BonusEntry* entry = FindBonusEntry("ReshuffleEffect");
    std::vector<IPoint> dealt;
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            if (!eligible(column, row))
                continue;
            Cell* cell = GetCell(column, row);
            Chip* old = cell->chip;
            old->ChangeState(2);
            old->SetDelay(0.0f);
            // The old chip passes to dyingChips before its cell is emptied, while its picture
            // lives on in the flight made from its animation.
            dyingChips.push_back(old);
            auto* effect = new ReshuffleEffect(IPoint(column * cw - kReshuffleOffset, row * ch - kReshuffleOffset),
                                               old->GetAnimation(), 1.0f, entry);
            effects.Add(2, effect);
            leaving.push_back(Leaving{effect, IPoint(column, row)});
            cell->chip = emptyChip;
            CreateChip(IPoint(column, row), 0, false);
            if (cell->chip != emptyChip)
                dealt.push_back(IPoint(column, row));
        }

    const std::vector<int>& colours = Colours();
    int deals = 0;
    // Only the colours are drawn again; the chips stay. An active tutorial makes HasPossibleMove
    // answer false, so a reshuffle during one would use up all the deals.
    while (HasLineOfThree() || !HasPossibleMove()) {
        if (++deals > kMaxDeals) {
            appLog.WriteError("Match3", "the reshuffle found no deal without a line and with a move in " +
                                            std::to_string(kMaxDeals) + " deals; the last one stays");
            break;
        }
        for (const IPoint& at : dealt)
            GetCell(at)->chip->setColor(colours[static_cast<std::size_t>(DrawIndex(static_cast<int>(colours.size())))]);
    }

    for (const IPoint& at : dealt) {
        Chip* chip = GetCell(at)->chip;
        chip->SetCell(at);
        // The new chip stays back for kReshuffleHide while the old chip's flight comes to its
        // place.
        chip->ChangeState(12);
        chip->SetDelay(kReshuffleHide);
        if (leaving.empty())
            continue;
        std::size_t choice = 0;
        for (int attempt = 0; attempt < kLeavingPicks; ++attempt) {
            choice = static_cast<std::size_t>(DrawIndex(static_cast<int>(leaving.size())));
            const IPoint d = leaving[choice].cell - at;
            // Flights of one to three cells are wanted: for a chip at (3, 3), one from (5, 4) has
            // distance 2 + 1 = 3 and is taken, while one from (3, 3) itself has 0 and is refused.
            const int distance = std::abs(d.x) + std::abs(d.y);
            if (distance >= 1 && distance <= 3)
                break;
        }
        leaving[choice].effect->SetTarget(IPoint(at.x * cw - kReshuffleOffset, at.y * ch - kReshuffleOffset), chip);
        // Each flight serves one new chip. There are at least as many flights as dealt chips,
        // since every cleared cell made a flight but need not have got a chip.
        leaving.erase(leaving.begin() + static_cast<std::ptrdiff_t>(choice));
    }
    hintTimer = 0.0f;
}

// Destroys the chips in the cells and in dyingChips, and empties the lists that name cells, so no
// kill, bonus or swap of this level reaches the next one. State 6 then keeps Update from stepping
// the empty board.
void Match3Field::ClearBoard()
{
    activeChip = nullptr;
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            Cell* cell = GetCell(column, row);
            if (!cell) {
                Report("end Level gluchit", __LINE__);
                continue;
            }
            if (cell->chip != emptyChip) {
                DestroyChip(cell->chip);
                // The cell must not keep the destroyed chip: it gets the shared emptyChip, which
                // the loops over the board can read without a null test.
                cell->chip = emptyChip;
            }
            cell->AcceptMessage("start");
        }
    // These chips no longer belong to a cell, so the loop above could not reach them.
    for (Chip* chip : dyingChips) {
        if (chip == emptyChip)
            appLog.Write("Assertion failed", "Green");
        else
            DestroyChip(chip);
    }
    dyingChips.clear();
    frameRects.clear();
    goldenFrameRects.clear();
    coveredFrameRects.clear();
    pendingKills.clear();
    pendingBonuses.clear();
    swaps.clear();
    matchGroup.clear();
    chipColours.clear();
    effects.Clear();
    particles.KillAll();
    flyPieces.Clear();
    glowTarget.Release();
    state = 6;
}
