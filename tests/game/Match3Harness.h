#pragma once
// A headless match-3 game: a seeded board on a scratch folder's settings and
// levels, with no window, GL or sound. The layers "Match3" and
// "Match3Statistic" hold widgets that note what they are told. A test lays
// chips out by letters, clicks, drags and double-clicks by cell, steps 1/60 s
// at a time until the board settles, and reads the board back as letters.

#include "Match3TestSupport.h"

#include "GameTestSupport.h"

#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace m3test {

const std::string kBoardSettings = std::string(HM_TEST_DATA) + "/game/match3/match3setting.xml";

// Notes every message it is given and every question it is asked; answers
// a question with its entry in `answers`, or with an empty message.
struct NotingWidget : GUI::Widget {
    using GUI::Widget::Widget;
    void AcceptMessage(const Message& message) override { received.push_back(message); }
    Message QueryState(const Message& query) override
    {
        queries.push_back(query);
        auto answer = answers.find(query.getPublisher());
        return answer != answers.end() ? answer->second : Message();
    }
    // Names, or "stat:<event>" for statistics reports.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Message& m : received)
            names.push_back(m.getPublisher() == "stat" ? "stat:" + m.getData() : m.getPublisher());
        return names;
    }
    int Count(const std::string& name) const
    {
        const std::vector<std::string> names = Names();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    std::vector<Message> received;
    std::vector<Message> queries;
    std::map<std::string, Message> answers;
};

class HeadlessGame
{
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // `levels` is the inside of "Levels" in match3Levels.xml.
    HeadlessGame(const std::string& levels, unsigned seed = 1)
    {
        gameInfo.setActivePlayer("");
        // The shared test settings fall without acceleration; the fifth chip
        // of a column would start at speed 0 and never land.
        std::string settings = filestest::ReadText(kBoardSettings);
        const std::string still = "acceleration=\"0\"";
        settings.replace(settings.find(still), still.size(), "acceleration=\"6\"");
        filestest::WriteFile("match3setting.xml", settings);
        filestest::WriteFile("match3Levels.xml", "<Levels>" + levels + "</Levels>");
        SeedRandom(seed);
        auto* screenLayer = new Layer("Match3");
        screen = new NotingWidget("Match3");
        screenLayer->AddWidget(screen);
        auto* statisticLayer = new Layer("Match3Statistic");
        statistic = new NotingWidget("Statistic");
        statisticLayer->AddWidget(statistic);
        Core::guiManager().AddLayer(screenLayer);
        Core::guiManager().AddLayer(statisticLayer);
        field.reset(new Match3Field());
        field->statistic = statistic;
    }
    ~HeadlessGame()
    {
        field.reset();
        Core::guiManager().DeleteAllLayers();
        gameInfo.setActivePlayer("");
    }

    // Loads the level and steps until it is in play; false when it never is.
    bool Start(int level = 0)
    {
        if (!field->LoadNewLevel(level, false))
            return false;
        for (int i = 0; i < 3000 && field->state == 1; ++i)
            Step();
        return field->state == 2;
    }

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            field->Update(kFrame);
    }

    // Nothing moves, waits or dies on the board.
    bool Settled() const
    {
        if (!field->swaps.empty() || !field->dyingChips.empty() || !field->pendingKills.empty() ||
            !field->pendingBonuses.empty() || field->bonusSettleTimer > 0.0f)
            return false;
        for (int column = 0; column < field->columns; ++column)
            for (int row = 0; row < field->rows; ++row) {
                const Chip* chip = field->GetCell(column, row)->chip;
                if (chip != field->emptyChip && (chip->state != Chip::StateIdle || chip->landing))
                    return false;
            }
        return true;
    }
    // Steps until settled; the frames it took, or −1.
    int Settle(int maxFrames = 3000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (Settled() && field->state != 3)
                return i;
            Step();
        }
        return -1;
    }

    // The screen point of a cell's centre.
    IPoint At(int column, int row) const
    {
        const int w = Match3Field::GetCellWidth();
        const int h = Match3Field::GetCellHeight();
        return IPoint(column * w, row * h) + field->boardCentre -
               IPoint(static_cast<int>(field->columns * 0.5f * w), static_cast<int>(field->rows * 0.5f * h));
    }
    bool Click(int column, int row)
    {
        const bool used = field->OnChipClick(At(column, row));
        field->MouseUp(At(column, row));
        return used;
    }
    void DoubleClick(int column, int row) { field->OnChipDoubleClick(At(column, row)); }
    // Presses on the cell and moves the pointer by (dx, dy) pixels.
    void Drag(int column, int row, int dx, int dy)
    {
        field->OnChipClick(At(column, row));
        field->MouseMove(At(column, row) + IPoint(dx, dy));
        field->MouseUp(At(column, row) + IPoint(dx, dy));
    }

    // Sets the chips from rows of letters, top row first ('.' keeps the
    // chip, a digit is that colour, 'B'/'C'/'D' bombs 1-3, 'L' a splash,
    // '$' a coin).
    void Lay(const std::vector<std::string>& rowsTopFirst)
    {
        const int n = static_cast<int>(rowsTopFirst.size());
        for (int i = 0; i < n; ++i)
            for (int column = 0; column < static_cast<int>(rowsTopFirst[i].size()); ++column) {
                const char c = rowsTopFirst[i][column];
                Chip* chip = field->GetCell(column, n - 1 - i)->chip;
                if (c == '.' || chip == field->emptyChip)
                    continue;
                int type = c - '0';
                if (c == 'B' || c == 'C' || c == 'D')
                    type = Chip::TypeBomb1 + (c - 'B');
                else if (c == 'L')
                    type = Chip::TypeSplash;
                else if (c == '$')
                    type = Chip::TypeCoin;
                chip->setColor(type);
            }
    }

    // The chips, top row first, in the letters of Lay; ' ' for no cell and
    // '.' for an empty cell.
    std::vector<std::string> Chips() const
    {
        std::vector<std::string> out;
        for (int row = field->rows - 1; row >= 0; --row) {
            std::string line;
            for (int column = 0; column < field->columns; ++column) {
                const Cell* cell = field->GetCell(column, row);
                const Chip* chip = cell->chip;
                if (!cell->Exists())
                    line += ' ';
                else if (chip == field->emptyChip)
                    line += '.';
                else if (chip->GetBombLevel() > 0)
                    line += static_cast<char>('A' + chip->GetBombLevel());
                else if (chip->IsSplash())
                    line += 'L';
                else if (chip->IsCoin())
                    line += '$';
                else
                    line += static_cast<char>('0' + chip->type);
            }
            out.push_back(line);
        }
        return out;
    }
    // The cells in the level's letters, then the chips, one text.
    std::string Dump() const
    {
        std::string text;
        for (int row = field->rows - 1; row >= 0; --row) {
            for (int column = 0; column < field->columns; ++column)
                text += field->GetCell(column, row)->GetKindLetter();
            text += '\n';
        }
        for (const std::string& line : Chips())
            text += line + '\n';
        return text;
    }

    RecordingSounds sounds;
    NotingWidget* screen = nullptr;
    NotingWidget* statistic = nullptr;
    std::unique_ptr<Match3Field> field;
};

} // namespace m3test
