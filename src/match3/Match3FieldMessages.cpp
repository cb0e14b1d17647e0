// The board's messages: the eye button's show and hide, a match check and
// the level's opening effect on request, the tutorial's checks (which cell
// best shows a box, an ace, a golden cell, a bomb or a splash), the
// tutorial's marks and the idle hint, and the developer's keys.

#include "match3/Match3Field.h"

#include "match3/Chip.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "base/LuaCalls.h"

#include "app/Input.h"
#include "core/Convert.h"
#include "core/LuaBridge.h"
#include "core/Random.h"

#include <algorithm>
#include <cmath>

namespace {

// A cell this near the middle of the board's left or right edge ends the
// scan of its row.
const float kNearEdgeMiddle = 2.1f;
// CheckTutorialTopic starts its search at kNoCell, and a best distance that is still not under
// kSomeCell means that no cell qualified. The pair works as long as real distances stay under 100
// cells.
const float kNoCell = 1000.0f;
const float kSomeCell = 100.0f;

bool DevMode()
{
    // Answers false until gameInfoInstance exists, so an early key press goes the way of an
    // ordinary message.
    return gameInfoInstance && gameInfoInstance->getGlobalBool("DevMode", false);
}

// The highlight that shows a cell under its cover or on its base.
std::string HighlightKind(const Cell* cell)
{
    // The order decides for a cell with several features: a golden cell under a box gives the
    // box's kind, and gold shows only when neither box nor ace lies on it.
    if (cell->HasBox())
        return "box" + cell->GetBoxNumber();
    if (cell->HasAce())
        return "ace";
    if (cell->IsGolden())
        return "gold";
    return "simple";
}

} // namespace

void Match3Field::AcceptMessage(const Message& message)
{
    if (message.is("OnFirstMatch32")) {
        // The pair is fixed, not searched for. The timer lands just inside the one-second window
        // after noMatchTime that Update tests, so the hint shows at the next step that reaches the
        // test instead of after a full wait.
        hintCells[0] = IPoint(1, 6);
        hintCells[1] = IPoint(2, 6);
        hintTimer = noMatchTime + 0.1f;
        hasMove = true;
    } else if (message.is("OnChangeStateTutotial")) {
        // The stored step changes the board's rules: while it is not empty, Update leaves
        // CheckTutorial alone, and "FirstMatch32" limits the swaps SwapChips takes and makes
        // HasPossibleMove answer true without a search.
        SendToTutorial(message);
        tutorialStep = message.getData();
    } else if (message.is("EyeButtonPressed")) {
        Hide(true);
        // State 7 has no case in Update's switch, so cells and chips stand still while the fade
        // goes on, and OnChipClick selects nothing outside state 2.
        state = 7;
    } else if (message.is("EyeButtonUnpressed")) {
        gameInfo.ShowHint("TutorialMatch3Eye");
        Hide(false);
        // The state before the press is not kept; the board comes back to play whatever it was
        // doing.
        state = 2;
    } else if (message.is("check for match")) {
        RemoveMatches();
    } else if (message.is("start start level effect")) {
        startEffect.Reset();
        gameSounds().PlaySample("Match3ReadyGo", false);
    } else if (message.is("CheckBox")) {
        CheckTutorialTopic(TopicBox, 0);
    } else if (message.is("CheckAce")) {
        CheckTutorialTopic(TopicAce, 0);
    } else if (message.is("CheckGolden")) {
        CheckTutorialTopic(TopicGolden, 0);
    } else if (message.is("CheckBomb")) {
        // The message carries the bomb level as text. The other topics pass 0, which their tests
        // do not read.
        CheckTutorialTopic(TopicBomb, StringToInt(message.getData()));
    } else if (message.is("CheckHive")) {
        CheckTutorialTopic(TopicHive, 0);
    } else if (message.is("StartTutorialFirst")) {
        StartFirstMoveTutorial();
    } else if (message.is("ClearTutorialCells")) {
        tutorialGlowCells.clear();
        hint.Reset();
        // CheckTutorialTopic left hasMove false; this search sets it again and picks a fresh hint
        // pair. With a tutorial still active it answers false, and CheckSettled searches again
        // later.
        hasMove = HasPossibleMove();
        hintTimer = 0.0f;
        tutorialCells.MarkAll();
        BlickButtonName.clear();
    } else if (message.is("KeyPress") && DevMode()) {
        // Without DevMode the condition above fails, and the key press goes to the tutorial like
        // any message not named here.
        DeveloperKey(StringToInt(message.getData()), message.getData());
    } else {
        SendToTutorial(message);
    }
}

// ---- the tutorial ---------------------------------------------------------------------------------

void Match3Field::CheckTutorialTopic(TutorialTopic topic, int bombLevel)
{
    // A boxed cell is left out for the ace and the golden topic, and a golden cell must also hold
    // a real chip. The bomb and splash topics look at the chip alone, covered or not.
    auto qualifies = [&](const Cell* cell) {
        const Chip* chip = cell->chip;
        switch (topic) {
        case TopicBox:
            return cell->HasBox();
        case TopicAce:
            return cell->HasAce() && !cell->HasBox();
        case TopicGolden:
            return cell->IsGolden() && chip && !chip->IsEmpty() && !cell->HasBox();
        case TopicBomb:
            // Only the three bomb levels name a bomb; any other number would
            // point at every plain chip.
            return bombLevel >= 1 && bombLevel <= 3 && chip && chip->GetBombLevel() == bombLevel;
        case TopicHive:
            return chip && chip->IsSplash();
        }
        return false;
    };

    // The winner is the qualifying cell nearest to the middle of the left or right edge. With 8
    // rows and 8 columns, cell (1, 4) is 1 from the left point (0, 4) and 7 from the right point
    // (8, 4), so it counts as 1. On a tie the cell scanned first stays.
    float best = kNoCell;
    IPoint target(-100, -100);
    const float middle = static_cast<float>(rows) * 0.5f;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (!qualifies(GetCell(c, r)))
                continue;
            const float x = static_cast<float>(c), y = static_cast<float>(r);
            const float toLeft = std::sqrt(x * x + (y - middle) * (y - middle));
            const float right = x - static_cast<float>(columns);
            const float toRight = std::sqrt(right * right + (y - middle) * (y - middle));
            const float d = std::min(toRight, toLeft);
            if (d < best) {
                best = d;
                target = IPoint(c, r);
                // Later rows are still scanned. On that 8 by 8 board, (2, 4) scores 2.0 and ends
                // row 4, yet (0, 5) scores 1.0 and replaces it.
                if (d <= kNearEdgeMiddle)
                    break;
            }
        }
    if (!(best < kSomeCell))
        return;

    // Indexed by the topic's value, so the entries must keep the order of TutorialTopic. The empty
    // entry is the bomb's place, whose name depends on the level: 1 has its own window, 2 and 3
    // share one.
    static const char* const steps[] = {"TutorialMatch3Box", "TutorialMatch3Ace", "TutorialMatch3Gold", "",
                                        "TutorialMatch3Hive"};
    const std::string step = topic == TopicBomb ? (bombLevel == 1 ? "TutorialMatch3Petarda" : "TutorialMatch3Bomb")
                                                : steps[topic];
    // When the window does not start, the function leaves before it touches the hint, the marks or
    // hasMove, so the idle hint goes on as before.
    Match3Tutorial* tutorial = Match3Tutorial::Instance();
    if (!tutorial || !tutorial->StartTrainWindow(step))
        return;

    const Cell* cell = GetCell(target);
    std::string kind;
    // The topic decides the mark where it names the cell's feature, so a golden cell that also has
    // an ace is still marked as gold. A bomb or splash may lie on any kind of cell, so there the
    // cell decides.
    switch (topic) {
    case TopicBox:
        kind = "box" + cell->GetBoxNumber();
        break;
    case TopicAce:
        kind = "ace";
        break;
    case TopicGolden:
        kind = "gold";
        break;
    default:
        kind = HighlightKind(cell);
        break;
    }
    const IPoint board = CellCentre(target);
    const IPoint half(GetCellWidth() / 2, GetCellHeight() / 2);
    // The tutorial works in screen coordinates and the hint in the board's own: drawOrigin is
    // added for the question and taken off the answer.
    hint.SetPosition(tutorial->GetArrowPosition(drawOrigin + board) - drawOrigin + half);
    tutorialCells.Build(kind, board);
    hint.Show(board);
    if (topic == TopicGolden || topic == TopicBomb || topic == TopicHive)
        tutorialGlowCells.push_back(target);
    // Holds back the idle hint, which Update shows only while hasMove is set.
    hasMove = false;
}

void Match3Field::StartFirstMoveTutorial()
{
    // The search must come before the window starts: it fills hintCells, which the arrow needs,
    // and it answers false once a tutorial is active.
    if (!hasMove)
        hasMove = HasPossibleMove();
    Match3Tutorial* tutorial = Match3Tutorial::Instance();
    if (!hasMove || !tutorial || !tutorial->StartTrainWindow("TutorialMatch3First"))
        return;
    const IPoint p = InterpolatePoint(CellCentre(hintCells[0]), CellCentre(hintCells[1]), 0.5f);
    const IPoint half(GetCellWidth() / 2, GetCellHeight() / 2);
    hint.SetPosition(tutorial->GetArrowPosition(drawOrigin + p) - drawOrigin + half);
    // The value sits on the edge of Update's window, which needs more than noMatchTime; the next
    // play step adds its time, and the hint shows on the step after.
    hintTimer = noMatchTime;
}

// ---- developer keys ----------------------------------------------------------------------------------

void Match3Field::DeveloperKey(int key, const std::string& text)
{
    timeScale.OnKey(key);
    CallLuaFunctionWithString("PlayNextMatch3Track", text);

    // The cell under the pointer, when it is on the board and exists.
    auto pointed = [this]() -> Cell* {
        const IPoint at = ScreenToCell(Core::InputState::GetMousePos());
        Cell* cell = at.x >= 0 ? GetCell(at) : nullptr;
        return cell && cell->Exists() ? cell : nullptr;
    };
    // Its chip, when the chip rests there.
    auto resting = [&]() -> Chip* {
        Cell* cell = pointed();
        Chip* chip = cell ? cell->chip : nullptr;
        // emptyChip is one object shared by the empty cells, so recolouring it here would change
        // them all.
        return chip && chip != emptyChip && chip->IsSettled(true) ? chip : nullptr;
    };
    auto setKind = [](Cell* cell, char letter) {
        cell->SetKindFromLetter(letter);
        cell->AcceptMessage("begin level");
    };

    switch (key) {
    case -115:  // F4
        RunLuaFile("match3.lua");
        RunLuaFile("gui.lua");
        CallLuaFunction("SetMatch3Layer");
        break;
    case ',':
        CallLuaFunctionWithText("ReloadSoundGroup", "MusicMatch3");
        break;
    case 'b': {
        if (!ReadBonusEffects())
            break;
        Chip* chip = resting();
        if (!chip)
            break;
        const int level = chip->GetBombLevel();
        // Steps the bomb level round 1, 2, 3, 1; a chip that is no bomb becomes level 1.
        chip->setColor(level == 1 ? Chip::TypeBomb2 : (level == 2 ? Chip::TypeBomb3 : Chip::TypeBomb1));
        chip->ChangeState(3);
        StartParticles("CreateBonusEffect", CellScreenPosition(ScreenToCell(Core::InputState::GetMousePos())));
        break;
    }
    case 'c':
        if (Chip* chip = resting()) {
            const std::vector<int>& colours = Colours();
            auto it = std::find(colours.begin(), colours.end(), chip->GetMatchColour());
            // The last colour wraps to the first, and a chip whose colour is not in the list also
            // gets the first.
            chip->setColor(it == colours.end() || it + 1 == colours.end() ? colours.front() : *(it + 1));
        }
        break;
    case 'g':
        // Only a request: Update waits kSplashDelay and then calls CreateSplashBonus.
        splashRequested = true;
        break;
    case 'h':
        gameInfo.setHintsEnabled(true);
        gameInfo.ClearShowedHints();
        break;
    case 'j':
        if (Match3Tutorial* tutorial = Match3Tutorial::Instance()) {
            tutorial->Load();
            tutorial->AcceptMessage(Message("Show"));
        }
        break;
    case 'm':
        Reshuffle();
        break;
    case 'r':
        ReadBoardSettings();
        flyPieces.Clear();
        flyPieces.Load();
        break;
    case 't':
        if (Cell* cell = pointed()) {
            // cellsToClear follows the change of kind: a step from kind 0 adds one cell, a step
            // from kind 1 leaves the count, and a step from any other kind takes one off.
            if (cell->GetKind() == 0) {
                setKind(cell, 'g');
                cellsToClear += 1;
            } else if (cell->GetKind() == 1) {
                setKind(cell, 's');
            } else {
                setKind(cell, 'a');
                cellsToClear -= 1;
            }
        }
        break;
    case 'u':
        if (Cell* cell = pointed()) {
            static const struct {
                int kind;
                char letter;
            } boxes[] = {{0, 't'}, {1, 'y'}, {2, 'u'}, {11, 'i'}, {21, 'o'}, {31, 'p'}};
            const auto* box = std::find_if(std::begin(boxes), std::end(boxes),
                                           [&](const auto& b) { return b.kind == cell->GetKind(); });
            // A kind outside the table has no next box, so the cell gets the message that a match
            // beside a box sends.
            if (box != std::end(boxes))
                setKind(cell, box->letter);
            else
                cell->AcceptMessage("die");
        }
        break;
    case 'v':
        if (Chip* chip = resting()) {
            if (chip->IsCoin()) {
                const std::vector<int>& colours = Colours();
                chip->setColor(colours[static_cast<std::size_t>(RandomInt(0, static_cast<int>(colours.size())))]);
            } else {
                chip->setColor(Chip::TypeCoin);
            }
        }
        break;
    case 'y':
        if (Cell* cell = pointed()) {
            const int kind = cell->GetKind();
            // The test also keeps the index inside the three letters: 0 gives f, 1 gives h, 2
            // gives j.
            if (kind == 0 || kind == 1 || kind == 2)
                setKind(cell, "fhj"[kind]);
            else
                cell->AcceptMessage("die");
        }
        break;
    default:
        break;
    }
}
