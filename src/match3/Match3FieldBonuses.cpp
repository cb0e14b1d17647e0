// Killing chips and the bonuses: a chip's death and the hit on its cell,
// the splash's bees, the bombs' blasts and their lingering wave, and the
// train-box hint when golden cells are cleared. Also the board's ways of
// telling the screen, the statistics and the log what happened.

#include "match3/Match3Field.h"

#include "match3/Chip.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "base/LuaCalls.h"

#include "core/Convert.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/Animation.h"

#include <rapidxml.hpp>

#include <cmath>
#include <cstdlib>

namespace {

// Seconds added to whatever delay KillChip is given: a call with delay 0 still leaves the chip on
// the board for 0.2 s, and one with 0.3 gives 0.5 s.
const float kKillDelay = 0.2f;
const float kHideTime = 0.4f;
const float kBreakLife = 0.8f;
// Bees: a chip leaves this long after its bee's flight, or a little sooner
// when a golden piece flies from its cell.
const float kBeeKillDelay = 1.3f;
const float kBeeGoldenKillDelay = 1.25f;
// A bee that starts further than this (in pixels, along both axes) from the
// splash starts beside its target.
const int kNearDistance = 320;
// A blasted chip leaves a third of a second after its wave reaches it.
const double kBlastKillDelay = 0.3333333333333333;
// Seconds the blast takes per cell of distance, counted along columns plus rows. A chip 2 across
// and 1 up is reached at 0.3 s and leaves at about 0.63 s, once kBlastKillDelay is added.
const float kBlastStep = 0.1f;
// Not above zero on purpose: CheckTrainBox returns at once unless vegetableTimer is positive, so
// storing this value shuts it until the timer has climbed past 0 again.
const float kTrainBoxReportDelay = -4.0f;
const float kTrainBoxTotalTime = 150.0f;
const float kTrainBoxIdleTime = 20.0f;

// Scales a draw to a fraction: 16384 gives 0.5, and a draw of at most 32767 stays below 1.
float Draw01()
{
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

// A missing chip or a chip without an animation gives an empty name, so callers can build their
// messages without testing for either.
std::string AnimationId(const Chip* chip)
{
    const std::shared_ptr<Render::Animation> animation = chip ? chip->GetAnimation() : nullptr;
    return animation ? animation->GetId() : std::string();
}

// The chip must not be null. Bombs of every level and the splash count; a coin counts only if it
// is also one of these. KillChip uses this to keep bonuses from being sent to the customers as
// pieces.
bool IsBonus(const Chip* chip)
{
    return chip->GetBombLevel() > 0 || chip->IsSplash();
}

// A value of the answer when it is there and of that kind, or none.
template <class T> const T* Answered(const Message& answer, const char* name)
{
    // The pointer form of boost::get gives null when the value is of another type, so a wrong kind
    // reads like a missing value. The pointer leads into the answer itself and must not be used
    // after the answer is gone.
    const auto& values = answer.getVariables().values();
    const auto found = values.find(name);
    return found != values.end() ? boost::get<T>(&found->second) : nullptr;
}

Layer* ScreenLayer()
{
    // HasLayer is asked first so that the layer is fetched only when it exists. Both callers
    // accept null, which lets the board run without its screen.
    Core::GUIManager& layers = Core::guiManager();
    return layers.HasLayer("Match3") ? layers.getLayer("Match3") : nullptr;
}

} // namespace

// ---- where the board's messages go ----------------------------------------------------------

void Match3Field::SendToScreen(const Message& message)
{
    // Without the layer or its widget the message is dropped silently; nothing is queued for
    // later.
    Layer* layer = ScreenLayer();
    if (GUI::Widget* screen = layer ? layer->getWidget("Match3") : nullptr)
        screen->AcceptMessage(message);
}

Message Match3Field::AskScreen(const Message& query)
{
    Layer* layer = ScreenLayer();
    GUI::Widget* screen = layer ? layer->getWidget("Match3") : nullptr;
    return screen ? screen->QueryState(query) : Message();
}

void Match3Field::SendToStatistic(GUI::Widget* statistic, const Message& message)
{
    if (statistic)
        statistic->AcceptMessage(message);
}

Message Match3Field::Stat(const std::string& event)
{
    return Message("stat", event);
}

void Match3Field::Report(const std::string& text, int line)
{
    ReportAssertion("Assertion failed", text, "Match3Field", line);
}

// ---- positions and shared steps ------------------------------------------------------------------

IPoint Match3Field::BoardOrigin() const
{
    // Half the board's size is truncated to whole pixels. With cells 45 wide, 7 columns give
    // 157.5, so the corner lies 157 left of the centre. It depends on the level's own columns and
    // rows, so it moves when they change.
    return boardCentre - IPoint(static_cast<int>(columns * 0.5f * GetCellWidth()),
                                static_cast<int>(rows * 0.5f * GetCellHeight()));
}

IPoint Match3Field::CellCentre(const IPoint& cell) const
{
    return IPoint(cell.x * GetCellWidth(), cell.y * GetCellHeight());
}

IPoint Match3Field::CellCorner(const IPoint& cell) const
{
    // Truncation goes towards zero, so with cells 45 wide column 0 starts at −22 and column 1 at
    // 22, which is 44 apart rather than 45. The flight messages round the same position instead,
    // so the two can differ by a pixel.
    return IPoint(static_cast<int>((cell.x - 0.5f) * GetCellWidth()),
                  static_cast<int>((cell.y - 0.5f) * GetCellHeight()));
}

void Match3Field::KillWithDelay(Chip* chip, float delay)
{
    chip->ChangeState(2);
    chip->SetDelay(delay);
}

const BonusEntry* Match3Field::NeededBonusEntry(const char* name)
{
    // The search runs on each call; only the log line is limited. insert().second is true the
    // first time a name enters the set, so an effect wanted many times in a level logs its missing
    // entry once.
    const BonusEntry* entry = FindBonusEntry(name);
    if (!entry && missingBonusSettings.insert(name).second)
        appLog.WriteError("Match3", std::string("Binuses_GUI.xml has no entry \"") + name +
                                        "\" in \"Bonuses\"; its effect is left out");
    return entry;
}

float Match3Field::BonusTime(const char* entryName, const char* attribute)
{
    // A missing entry has already been logged by NeededBonusEntry, so this returns 0 without a
    // second line.
    const BonusEntry* entry = NeededBonusEntry(entryName);
    if (!entry)
        return 0.0f;
    const rapidxml::xml_attribute<char>* value = entry->first_attribute(attribute);
    if (!value) {
        // The key joins both names, as in "BeesEffect.effectTimeR". It cannot be taken for the
        // bare entry name that NeededBonusEntry puts into the same set, and each attribute gets
        // its own single report.
        if (missingBonusSettings.insert(std::string(entryName) + "." + attribute).second)
            appLog.WriteError("Match3", std::string("Binuses_GUI.xml: the entry \"") + entryName +
                                            "\" has no attribute \"" + attribute + "\"; it reads 0");
        return 0.0f;
    }
    // A time that is no number at all would keep a chip waiting for ever.
    const float time = StringToFloat(value->value());
    if (!std::isfinite(time)) {
        if (missingBonusSettings.insert(std::string(entryName) + "." + attribute).second)
            appLog.WriteError("Match3", std::string("Binuses_GUI.xml: the attribute \"") + attribute +
                                            "\" of \"" + entryName + "\" is not a number; it reads 0");
        return 0.0f;
    }
    return time;
}

// ---- killing one chip ----------------------------------------------------------------------------

void Match3Field::KillChip(const IPoint& at, bool force, float delay)
{
    // The hit goes in a fixed order: the chip's death with its effects, then the cell's own "die",
    // and last the explosion of a bomb. The cell's state is read up front, because the later steps
    // need to know what was there when the hit arrived.
    Cell* cell = GetCell(at);
    if (!cell)
        return;
    Chip* c = cell->chip;
    const int bombLevel = c ? c->GetBombLevel() : 0;
    // A bomb in motion class 0 can still die here, but it is neither counted towards the next
    // splash nor exploded.
    const bool liveBomb = bombLevel > 0 && c->GetMotionClass() != 0;
    // Kept in a variable because the "die" message further down may change the cover. A bomb whose
    // cover was broken by this hit must still not explode, and the last test relies on this
    // earlier value.
    const bool covered = cell->HasBox() || cell->HasAce();
    const IPoint corner = CellCorner(at);
    const int cw = GetCellWidth(), ch = GetCellHeight();

    if (covered) {
        // Only the cover takes the hit; the chip stays, and the lines are
        // looked for again.
        recheckMatches = true;
    } else if (c && c != emptyChip) {
        if (liveBomb) {
            SendToStatistic(statistic, Stat("bomb" + std::to_string(bombLevel)));
            // With bombsBeforeLightning at 4, three bombs only raise the counter; the fourth sets
            // it back to 0 and asks for a splash. The splash is only requested here, not created.
            if (++bombExplosions >= bombsBeforeLightning) {
                bombExplosions = 0;
                splashRequested = true;
            }
        } else if (c->IsCoin()) {
            SendToStatistic(statistic, Stat("coin"));
        }
        // A chip already dying gets no second effect, flight or "chip die" count. The hit on its
        // cell below still takes place.
        if (c->state != Chip::StateDying) {
            KillWithDelay(c, delay + kKillDelay);
            const std::string id = AnimationId(c);
            const IPoint pos = BoardOrigin() + CellCentre(at);
            if (normalMode == 1) {
                // In normal mode a chip on a plain cell fades where it is, while one on a golden
                // cell flies off and the screen is told. A bomb or splash on a golden cell does
                // neither.
                if (!cell->IsGolden()) {
                    if (const BonusEntry* entry = NeededBonusEntry("HidePieceEffect"))
                        effects.Add(2, new HidePieceEffect(corner, c->GetAnimation(), kHideTime, entry));
                } else if (!IsBonus(c)) {
                    Message fly("Start Fly Effect");
                    fly.getVariables().setPoint("startPos",
                                                BoardOrigin() + IPoint(Math::Round((at.x - 0.5f) * cw),
                                                                       Math::Round((at.y - 0.5f) * ch)));
                    fly.getVariables().setString("nameAnim", id);
                    flyPieces.Add(fly, delay);
                    Message golden("KillGoldenCell");
                    golden.getVariables().setString("nameAnim", id);
                    golden.getVariables().setPoint("pos", pos);
                    // Called before the cell receives "die", so the board still holds this cell as
                    // it was before the hit when the shining cells are counted.
                    CheckTrainBox();
                    SendToScreen(golden);
                }
            } else if (!IsBonus(c)) {
                // In the other mode the screen is asked whether a customer wants this piece. An
                // answer of "No" fades the chip, anything else counts it as collected;
                // MatchCollectorVegetable goes out in both cases.
                if (AskScreen(Message("IsSomeBodyWantsThisVegetable", id)).is("No")) {
                    if (const BonusEntry* entry = NeededBonusEntry("HidePieceEffect"))
                        effects.Add(2, new HidePieceEffect(corner, c->GetAnimation(), kHideTime, entry));
                } else {
                    SendToStatistic(statistic, Message("collector chip die"));
                }
                Message vegetable("MatchCollectorVegetable");
                vegetable.getVariables().setPoint("pos", pos);
                vegetable.getVariables().setString("nameAnim", id);
                SendToScreen(vegetable);
            }
            SendToStatistic(statistic, Stat("chip die"));
        }
    }

    // A coin the player clicks leaves its cell as it is.
    if (c && c->IsCoin() && !covered && !force) {
        hasMove = false;
        return;
    }
    // Read before "die" so that the test after it can tell whether this very hit cleared the cell.
    const bool mustClear = cell->MustBeCleared();
    // One hit reports one thing: the box comes before the ace, and the cell's own kind is counted
    // only when neither covers it.
    if (cell->HasBox()) {
        AcceptMessage(Message("CheckAce"));
        SendToStatistic(statistic, Stat("box"));
        if (const BonusEntry* entry = NeededBonusEntry("BreakBoxEffect"))
            effects.Add(2, new BaseMatch3Effect(corner, nullptr, entry, kBreakLife));
        gameSounds().PlaySample("box_explosion", false);
    } else if (cell->HasAce()) {
        SendToStatistic(statistic, Stat("ace"));
        if (const BonusEntry* entry = NeededBonusEntry("BreakAceEffect"))
            effects.Add(2, new BaseMatch3Effect(corner, nullptr, entry, kBreakLife));
        gameSounds().PlaySample("ice_explosion", false);
    } else if (mustClear) {
        SendToStatistic(statistic, Stat("cell" + std::to_string(cell->GetKind())));
    }
    // A cover protects the golden piece as well. On an open cell the chip is given its death again
    // with the same delay; unlike the branch above, this also restarts a chip that was already
    // dying.
    if (mustClear && !covered) {
        if (const BonusEntry* entry = NeededBonusEntry("GoldenPiece"))
            effects.Add(1, new HideRectangle(corner, cell->baseTexture, entry));
        if (!c)
            Report("chip == NULL", __LINE__);
        else if (c != emptyChip)
            KillWithDelay(c, delay + kKillDelay);
    }
    // The count falls only when a cell goes from needing to be cleared to not needing it. A cell
    // that still needs clearing after the hit, or never did, leaves it alone, so repeated hits
    // cannot count one cell twice.
    if (cell->AcceptMessage("die") && mustClear && !cell->MustBeCleared())
        cellsToClear -= 1;
    // Must come while the bomb's chip is still on the cell, since ExplodeBonus reads the bomb
    // level from there. The chip is only dying by now, not gone.
    if (liveBomb && !covered)
        ExplodeBonus(at);
    hasMove = false;
}

// ---- the splash's bees ------------------------------------------------------------------------------

void Match3Field::StartBees(const IPoint& s, int colour)
{
    Cell* splashCell = GetCell(s);
    if (!splashCell || !splashCell->chip || splashCell->chip == emptyChip)
        return;
    splashCell->chip->ChangeState(8);
    gameSounds().PlaySample("splash_explosion", false);
    CallLuaFunctionWithMessage("CustomersMatch3Logic", Message("Start_Bee"));
    // The splash is a target of its own first, with source and target the same cell;
    // KillChipsByBees then gives it the hiding effect instead of a bee.
    KillChipsByBees(s, s, false);
    // Colour 0 is no colour: empty, missing and boxed cells and every bomb,
    // coin or moving chip have it. A splash swapped with such a chip sends
    // its bees to itself alone.
    if (colour != 0) {
        // The flag is flipped before use, so the first matching chip gets false, the second true,
        // the third false. Every second bee thus starts beside its target, in board order: column
        // by column, each from the bottom up.
        bool alternate = true;
        for (int column = 0; column < kColumns; ++column)
            for (int row = 0; row < kRows; ++row) {
                // The loop covers the whole 14 × 12 grid, not just the level's part, and uses each
                // cell without a test, so all of them must have been created before.
                const Cell* cell = GetCell(column, row);
                if (cell->GetMatchColour() != colour)
                    continue;
                alternate = !alternate;
                KillChipsByBees(IPoint(column, row), s, alternate);
            }
    }
    if (gameInfo.isHintsEnabled())
        gameInfo.ShowHint("TutorialMatch3Hive");
}

void Match3Field::KillChipsByBees(const IPoint& t, const IPoint& s, bool alternate)
{
    Cell* cell = GetCell(t);
    if (!cell)
        return;
    Chip* k = cell->chip;
    const bool covered = cell->HasBox() || cell->HasAce();
    const bool splash = k && k->IsSplash();
    const char* entryName = splash ? "BeesEffectHide" : "BeesEffect";
    const float effectTime = BonusTime(entryName, "effectTime");
    const float effectTimeR = BonusTime(entryName, "effectTimeR");
    // The random share spreads the bees out: with effectTimeR 0.4 a draw of 0.5 waits 0.2 s. A
    // number is drawn for every target that is not a splash, even a covered one, so moving this
    // line changes the random sequence.
    float delay = splash ? effectTimeR : Draw01() * effectTimeR;
    bool near = true;

    if (!covered && k && k != emptyChip && k->state != Chip::StateDying) {
        const IPoint T = CellCentre(t);
        const IPoint S = CellCentre(s);
        const std::string id = AnimationId(k);
        // Captures by reference: the extra wait added here also delays the piece that may fly from
        // the cell further down. The distance is the sum of both axes, so a target 200 across and
        // 150 up (350) is beyond 320 and its bee starts beside it, effectTimeR later.
        auto beeAttack = [&]() {
            if (std::abs(S.x - T.x) + std::abs(S.y - T.y) > kNearDistance || alternate) {
                near = false;
                delay += effectTimeR;
            }
            const IPoint half(static_cast<int>(columns * 0.5f * GetCellWidth()),
                              static_cast<int>(rows * 0.5f * GetCellHeight()));
            if (const BonusEntry* entry = NeededBonusEntry("BeesEffect"))
                effects.Add(2, new BeesEffect(T, S, half, k->GetAnimation(), false, effectTime, delay, near, entry));
        };
        if (splash) {
            if (const BonusEntry* entry = NeededBonusEntry("BeesEffectHide"))
                effects.Add(2, new BeesEffectHide(T, k->GetAnimation(), effectTime + delay, entry));
        } else if (cell->IsGolden()) {
            Message golden("BeeKillGoldenCell");
            golden.getVariables().setString("nameAnim", id);
            golden.getVariables().setPoint("pos", drawOrigin + T);
            CheckTrainBox();
            SendToScreen(golden);
        } else if (normalMode == 1) {
            beeAttack();
        } else if (AskScreen(Message("IsSomeBodyWantsThisVegetable", id)).is("Yes")) {
            Message vegetable("MatchCollectorVegetable");
            vegetable.getVariables().setBool("isSplash", true);
            vegetable.getVariables().setString("nameAnim", id);
            vegetable.getVariables().setPoint("pos", drawOrigin + T);
            SendToScreen(vegetable);
            SendToStatistic(statistic, Message("collector chip die"));
        } else {
            beeAttack();
        }
        // Counted from the effect's full time without the random wait: an effectTime of 1.0 makes
        // the chip leave after 2.3 s. On an open cell that must be cleared, the later call
        // replaces this with 2.25 s.
        KillWithDelay(k, effectTime + kBeeKillDelay);
        SendToStatistic(statistic, Stat("chip die"));
    }

    const bool mustClear = cell->MustBeCleared();
    if (cell->HasAce()) {
        SendToStatistic(statistic, Stat("ace"));
        gameSounds().PlaySample("ice_explosion", false);
        if (const BonusEntry* entry = NeededBonusEntry("BreakAceEffect"))
            effects.Add(2, new BaseMatch3Effect(CellCorner(t), nullptr, entry, kBreakLife));
    } else if (mustClear) {
        SendToStatistic(statistic, Stat("cell" + std::to_string(cell->GetKind())));
    }
    if (mustClear && !covered) {
        Message fly("Start Fly Effect");
        fly.getVariables().setPoint("startPos", drawOrigin + CellCorner(t));
        // The piece of a splash leaves at once. Otherwise it waits a fifth of the effect plus the
        // bee's delay: 1.0 and 0.2 give 0.4 s.
        flyPieces.Add(fly, splash ? 0.0f : effectTime / 5.0f + delay);
        if (!k)
            Report("chip == NULL", __LINE__);
        else if (k != emptyChip)
            KillWithDelay(k, effectTime + kBeeGoldenKillDelay);
    }
    // Same rule as in KillChip: mustClear was read before the hit, so only the hit that finishes
    // the cell lowers the count.
    if (cell->AcceptMessage("die") && mustClear && !cell->MustBeCleared())
        cellsToClear -= 1;
    hasMove = false;
}

// ---- bomb blasts ---------------------------------------------------------------------------------------

void Match3Field::ExplodeBonus(const IPoint& b)
{
    // The streak grows and its timer restarts before the bomb level is looked at, so even a call
    // that finds no bomb of level 1 to 3 counts as an explosion.
    ++explosionCount;
    explosionTimer = 0.0f;
    explosionPos = drawOrigin + CellCentre(b);
    const Cell* cell = GetCell(b);
    const int level = cell && cell->chip ? cell->chip->GetBombLevel() : 0;
    if (level < 1 || level > 3)
        return;
    SendToScreen(Message("VeryGood"));
    // Two passes over one pattern. The first strikes ordinary chips now; the second books a later
    // kill for every existing cell in it, which is how bombs, coins and covered cells, left out by
    // the first, are reached.
    ExplodePattern(b, explosionPatterns[level - 1]);
    QueuePatternKills(b, explosionPatterns[level - 1]);
    // Only levels 1 and 2 have a hint; level 3 shows none.
    if (gameInfo.isHintsEnabled()) {
        if (level == 1)
            gameInfo.ShowHint("TutorialMatch3Petarda");
        else if (level == 2)
            gameInfo.ShowHint("TutorialMatch3Bomb");
    }
    static const char* const starts[3] = {"Start_Petard", "Start_Bomb", "Start_Dinamit"};
    static const char* const samples[3] = {"petard_explosion", "bomb_explosion", "dinamit_explosion"};
    CallLuaFunctionWithMessage("CustomersMatch3Logic", Message(starts[level - 1]));
    gameSounds().PlaySample(samples[level - 1], false);
}

void Match3Field::ExplodePattern(const IPoint& b, const ExplosionPattern& pattern)
{
    for (const ExplosionEntry& e : pattern) {
        const IPoint t(b.x + e.dx, b.y + e.dy);
        // Patterns are not fitted to the board, so near an edge they reach outside. They are cut
        // to the level's size, which may be smaller than the 14 × 12 grid.
        if (t.x < 0 || t.x >= columns || t.y < 0 || t.y >= rows)
            continue;
        const Cell* cell = GetCell(t);
        const Chip* chip = cell->chip;
        // Covers must be filtered out here, because KillChipsByBomb does not look at them and
        // would kill the chip underneath. Match colour 0 leaves out bombs, including the exploding
        // one, which also keeps the picture step below supplied with its chip.
        if (!cell->Exists() || !chip || chip->GetMatchColour() == 0 || chip->state == Chip::StateDying ||
            cell->HasBox() || cell->HasAce())
            continue;
        const int n = std::abs(e.dx) + std::abs(e.dy);
        KillChipsByBomb(t, kBlastStep * static_cast<float>(n));
        const IPoint at = drawOrigin + CellCentre(t);
        // The particles start one step ahead of the chip's own wave: a diagonal neighbour is 2
        // steps away, so its effect plays at 0.1 s while its kill counts from 0.2 s.
        delayedEffects.push_back(DelayedEffect{"ChipBomb", kBlastStep * static_cast<float>(n - 1),
                                               static_cast<float>(at.x), static_cast<float>(at.y)});
    }
    // The bomb's picture needs the level and animation of the chip still standing on the cell;
    // without one nothing is drawn.
    const Cell* bombCell = GetCell(b);
    const Chip* bomb = bombCell ? bombCell->chip : nullptr;
    const int level = bomb ? bomb->GetBombLevel() : 0;
    static const char* const pictures[3] = {"Spade", "Bomb", "Dinamit"};
    if (level >= 1 && level <= 3)
        if (const BonusEntry* entry = NeededBonusEntry(pictures[level - 1]))
            effects.Add(2, new SpadeEffect(entry, CellCorner(b), bomb->GetAnimation()));
}

void Match3Field::QueuePatternKills(const IPoint& b, const ExplosionPattern& pattern)
{
    for (const ExplosionEntry& e : pattern) {
        const IPoint t(b.x + e.dx, b.y + e.dy);
        if (t.x < 0 || t.x >= columns || t.y < 0 || t.y >= rows || !GetCell(t)->Exists())
            continue;
        // The times come from the pattern's settings, not from kBlastStep. Neither chip nor cover
        // is checked, since both may have changed by the time the kill is due; a cell struck
        // directly is booked as well.
        pendingKills.push_back(PendingKill{t, e.time});
    }
}

void Match3Field::KillChipsByBomb(const IPoint& t, float d)
{
    Cell* cell = GetCell(t);
    if (!cell)
        return;
    Chip* k = cell->chip;
    // Added in double and narrowed once: a wave arriving at 0.2 s makes the chip leave at about
    // 0.533 s.
    const float leave = static_cast<float>(d + kBlastKillDelay);
    if (k && k != emptyChip)
        KillWithDelay(k, leave);
    const std::string id = AnimationId(k);
    const IPoint corner = CellCorner(t);
    const IPoint pos = drawOrigin + CellCentre(t);
    const bool splash = k && k->IsSplash();
    // Both modes need the same start message, so it is built here by value; the collector branch
    // then adds the destination to its own copy.
    auto flight = [&]() {
        Message fly("Start Fly Effect");
        fly.getVariables().setPoint("startPos",
                                    drawOrigin + IPoint(Math::Round((t.x - 0.5f) * GetCellWidth()),
                                                        Math::Round((t.y - 0.5f) * GetCellHeight())));
        fly.getVariables().setString("nameAnim", id);
        return fly;
    };
    if (normalMode == 1) {
        if (!cell->IsGolden()) {
            if (const BonusEntry* entry = NeededBonusEntry("HidePieceEffectForBomb"))
                effects.Add(2, new HidePieceEffect(corner, k ? k->GetAnimation() : nullptr, kHideTime, entry));
        } else if (!splash) {
            flyPieces.Add(flight(), d);
            Message golden("KillGoldenCell");
            golden.getVariables().setString("nameAnim", id);
            golden.getVariables().setPoint("pos", pos);
            CheckTrainBox();
            SendToScreen(golden);
        }
    } else if (!splash) {
        Message fly = flight();
        Message query("get customer pos");
        query.getVariables().setPoint("startPos", fly.getVariables().getPoint("startPos"));
        query.getVariables().setInt("color", k ? k->type : 0);
        query.getVariables().setBool("collector", true);
        const Message answer = AskScreen(query);
        // Only an explicit false sends the piece to a customer. A missing "return", or one that is
        // not a bool, gives null and is treated like true, leading on to the next question.
        const bool* returned = Answered<bool>(answer, "return");
        if (returned && !*returned) {
            // A customer takes the piece: it flies to the place the answer
            // names.
            if (const IPoint* last = Answered<IPoint>(answer, "lastPos"))
                fly.getVariables().setPoint("lastPos", *last);
            if (const int* place = Answered<int>(answer, "placeId"))
                fly.getVariables().setInt("placeId", *place);
            flyPieces.Add(fly, d);
        } else if (AskScreen(Message("IsSomeBodyWantsThisVegetable", id)).is("No")) {
            if (const BonusEntry* entry = NeededBonusEntry("HidePieceEffectForBomb"))
                effects.Add(2, new HidePieceEffect(corner, k ? k->GetAnimation() : nullptr, leave, entry));
        } else {
            SendToStatistic(statistic, Message("collector chip die"));
        }
        Message vegetable("MatchCollectorVegetable");
        vegetable.getVariables().setPoint("pos", pos);
        vegetable.getVariables().setString("nameAnim", id);
        SendToScreen(vegetable);
    }
    SendToStatistic(statistic, Stat("chip die"));
    const bool mustClear = cell->MustBeCleared();
    // The chip gets the same `leave` as above, so this second call does not move its death.
    if (mustClear) {
        SendToStatistic(statistic, Stat("cell" + std::to_string(cell->GetKind())));
        if (!k)
            Report("chip == NULL", __LINE__);
        else if (k != emptyChip)
            KillWithDelay(k, leave);
    }
    // Only a cell cleared by this very hit lowers the count, as in the other two kill paths.
    if (cell->AcceptMessage("die") && mustClear && !cell->MustBeCleared())
        cellsToClear -= 1;
    hasMove = false;
}

// ---- the train-box hint --------------------------------------------------------------------------

void Match3Field::CheckTrainBox()
{
    // While the golden report to the customers is counting down, nothing.
    if (!(vegetableTimer > 0.0f))
        return;
    const int count = CountShineCells();
    // Stored in both outcomes below, so it holds the count from the last call that got past the
    // timer test.
    goldenAtSchedule = count;
    // The hint needs 3 to 10 shining cells, must not have been shown, and wants a slow player: 5
    // cells left with 30 s played and 21 s idle qualifies, 5 cells with 100 s played and 10 s idle
    // does not.
    if (count >= 3 && count <= 10 && !gameInfo.HintWasShowed("FirstMatch34") &&
        (totalTime > kTrainBoxTotalTime || idleTime > kTrainBoxIdleTime)) {
        CallLuaFunctionWithText("Match3TrainBox", "FirstMatch34");
        // Clearing the idle time keeps the same wait from counting again. vegetableTimer stays
        // positive on this path, so the next golden cell can still start the countdown.
        idleTime = -1.0f;
    } else {
        // Starts the countdown; further golden cells cleared before it is over return at the top
        // and leave goldenAtSchedule untouched.
        vegetableTimer = kTrainBoxReportDelay;
    }
}
