#pragma once
// The chip set of a level whose colours are drawn rather than fixed: a set
// of the script's group, other than the one played last, and the colour the
// player meets for the first time in it.
//
// For now no set is drawn: both texts stay as they are.

#include <string>

class ChipsSets
{
public:
    ChipsSets() = default;

    void Load();
    std::string GetCurrentSet() const { return currentSet; }
    std::string GetNewChip() const { return newChip; }

    std::string currentSet;
    std::string newChip;
};
