#pragma once
// The chip set of a level whose colours are drawn rather than fixed: a set
// of the script's group ("GetChipsGroup") in "ChipsSets.xml", other than the
// one played last, and the colour the player meets for the first time in
// it. The profile keeps the set chosen last ("curChipSet") and every colour
// met so far ("prevChipSet", each preceded by ',').

#include <string>
#include <vector>

class ChipsSets
{
public:
    ChipsSets() = default;

    // Chooses the set. Nothing is chosen (the set stays as it was, the new
    // colour empty) when the file or the script's group has no set.
    void Load();
    std::string GetCurrentSet() const { return currentSet; }
    std::string GetNewChip() const { return newChip; }

    std::string currentSet;
    std::string newChip;
};

// The colours of a chip-set text ("1,2,3,4,5"): its pieces between commas,
// each a colour number 1 to 99. A piece that is not one is logged, naming
// `source`, and left out. When no colour is left (an empty text included)
// `colours` is kept as it was and the answer is false.
bool ParseChipSet(const std::string& text, std::vector<int>& colours, const std::string& source);
