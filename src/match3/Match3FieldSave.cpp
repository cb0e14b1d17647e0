// The board's share of a saved level: its chip set, its mode and the cells
// and chips of every row, from the top row down, one letter per cell.

#include "match3/Match3Field.h"

#include "match3/Chip.h"

#include "core/Log.h"

#include <tinyxml.h>

#include <cctype>

namespace {

// The letter of a chip in a saved level.
char ChipLetter(const Chip* chip, const Chip* emptyChip, const std::vector<int>& colours, bool& unwritable)
{
    if (chip == emptyChip || !chip || chip->type == Chip::TypeEmpty)
        return '.';
    switch (chip->type) {
    case Chip::TypeBomb1:
        return 'm';
    case Chip::TypeBomb2:
        return 'n';
    case Chip::TypeBomb3:
        return 'p';
    case Chip::TypeSplash:
        return 'l';
    default:
        break;
    }
    for (std::size_t n = 0; n < colours.size(); ++n)
        if (colours[n] == chip->type) {
            if (n < 9)
                return static_cast<char>('1' + n);
            // One letter a cell: a colour past the ninth comes back as a
            // random colour.
            unwritable = true;
            return 'c';
        }
    return '+';
}

} // namespace

void Match3Field::SaveLevel(TiXmlElement* saved)
{
    if (!saved || levelNumber < 0 || static_cast<std::size_t>(levelNumber) >= levelList.size())
        return;
    saved->SetAttribute("chipSet", chipSetText);
    saved->SetAttribute("levelType", normalMode == 1 ? "NORMALMODE" : "COLLECTORMODE");

    const TiXmlElement* listed = levelList[static_cast<std::size_t>(levelNumber)];
    TiXmlElement level("Level");
    level.SetAttribute("id", levelNumber);
    level.SetAttribute("sub", levelSub);
    const char* time = listed->Attribute("time");
    level.SetAttribute("time", time ? time : "");

    const std::vector<int>& colours = Colours();
    bool unwritable = false;
    const TiXmlElement* listedLine = listed->FirstChildElement("Line");
    for (int row = rows - 1; row >= 0; --row) {
        const char* marks = listedLine ? listedLine->GetText() : nullptr;
        const std::size_t markCount = marks ? std::char_traits<char>::length(marks) : 0;
        std::string line, chips;
        for (int column = 0; column < columns; ++column) {
            const Cell* cell = GetCell(column, row);
            char letter = cell ? cell->GetKindLetter() : '0';
            // The born mark comes from the level file.
            if (static_cast<std::size_t>(column) < markCount &&
                std::isupper(static_cast<unsigned char>(marks[column])))
                letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            line += letter;
            chips += ChipLetter(cell ? cell->chip : nullptr, emptyChip, colours, unwritable);
        }
        TiXmlElement lineElement("Line");
        lineElement.InsertEndChild(TiXmlText(line));
        level.InsertEndChild(lineElement);
        TiXmlElement chipElement("Chip");
        chipElement.InsertEndChild(TiXmlText(chips));
        level.InsertEndChild(chipElement);
        if (listedLine)
            listedLine = listedLine->NextSiblingElement("Line");
    }
    if (unwritable)
        appLog.WriteError("Match3", "the saved level " + std::to_string(levelNumber) +
                                        " holds chips of a colour past the ninth; they come back as random colours");
    saved->InsertEndChild(level);
    appLog.WriteBlack("Save Match3 Level " + std::to_string(levelNumber));
}
