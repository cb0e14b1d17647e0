/*
 * Picks the text of one chip set for play and turns such texts into colour numbers. Loading reads
 * the groups of sets from XML, takes the group a Lua function names, and draws a set at random
 * that differs from the one played last. It then compares that set with the colours met so far,
 * notes a newly met one, and writes both records back to the game info for the next load. The
 * parser is a free function that touches none of this state; it shares only the comma splitting.
 */
#include "match3/ChipsSets.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"
#include "base/LuaCalls.h"

#include "core/Log.h"
#include "core/Random.h"
#include "core/StringUtils.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>

namespace {

const char* const kFile = "ChipsSets.xml";
const std::size_t kMaxFileSize = 1024 * 1024;
const int kMaxFileDepth = 64;

// The pieces between the commas; an empty text has none.
std::vector<std::string> Pieces(const std::string& text)
{
    // Empty pieces are kept: "1,,2" gives "1", "" and "2", and a trailing comma gives an empty
    // last piece.
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return pieces;
        start = comma + 1;
    }
}

} // namespace

// Returns true and replaces colours only if at least one entry is valid; otherwise colours is left
// untouched. An empty text returns false without an error in the log.
bool ParseChipSet(const std::string& text, std::vector<int>& colours, const std::string& source)
{
    std::vector<int> parsed;
    for (const std::string& piece : Pieces(text)) {
        std::size_t first = 0, last = piece.size();
        while (first < last && std::isspace(static_cast<unsigned char>(piece[first])))
            ++first;
        while (last > first && std::isspace(static_cast<unsigned char>(piece[last - 1])))
            --last;
        int value = 0;
        // The length is checked before any digit is read, so value cannot overflow. " 12 " is
        // trimmed and gives 12, while "007" is refused for its three characters.
        bool number = first < last && last - first <= 2;
        for (std::size_t i = first; number && i < last; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(piece[i])))
                number = false;
            else
                value = value * 10 + (piece[i] - '0');
        }
        if (!number || value < 1 || value > 99) {
            // 0 would be a second empty chip and 100 or more a bomb, a
            // splash or a coin: none of them is a colour.
            appLog.WriteError("Match3", source + ": the chip set \"" + text + "\" has the entry \"" + piece +
                                            "\", which is not a colour 1 to 99; it is left out");
            continue;
        }
        parsed.push_back(value);
    }
    if (parsed.empty()) {
        if (!text.empty())
            appLog.WriteError("Match3", source + ": the chip set \"" + text +
                                            "\" has no colour; the colours stay as they were");
        return false;
    }
    colours.swap(parsed);
    return true;
}

void ChipsSets::Load()
{
    // Cleared before the early returns, so a failed load leaves no new chip from an earlier one;
    // currentSet keeps its old value then.
    newChip.clear();

    Xml::TiXmlDocument document;
    if (!LoadBoundedXml(document, kFile, kMaxFileSize, kMaxFileDepth))
        return;
    const int group = CallLuaIntFunctionNoArgs("GetChipsGroup");

    const TiXmlElement* chosenGroup = nullptr;
    for (const TiXmlElement* g = document.RootElement()->FirstChildElement("Group"); g;
         g = g->NextSiblingElement("Group")) {
        int id = 0;
        ReadIntAttribute(g, "id", id);
        if (id == group) {
            chosenGroup = g;
            break;
        }
    }
    if (!chosenGroup)
        return;

    std::vector<std::string> sets;
    for (const TiXmlElement* s = chosenGroup->FirstChildElement("set"); s; s = s->NextSiblingElement("set"))
        sets.push_back(GetXmlAttributeString(s, "value"));
    if (sets.empty()) {
        appLog.WriteError("Match3", std::string(kFile) + ": the group " + std::to_string(group) +
                                        " has no \"set\"; no chip set is chosen");
        return;
    }

    const std::string current = gameInfo.getLocalString("curChipSet", sets.front());
    const int n = static_cast<int>(sets.size());
    // The draw below repeats until it finds a different text, so it can end only if at least one
    // set differs from current.
    if (std::find_if(sets.begin(), sets.end(), [&](const std::string& s) { return s != current; }) == sets.end()) {
        // Every set of the group is the one played last: it is played again.
        currentSet = current;
    } else {
        std::string candidate;
        do {
            // With three sets, a draw of 20000 gives 0.61 * 3 = 1.83, so index 1. The min below
            // keeps the index inside the list.
            const int i = static_cast<int>(static_cast<float>(RandomDraw()) / 32768.0f * static_cast<float>(n));
            candidate = sets[static_cast<std::size_t>(std::min(i, n - 1))];
        } while (candidate == current);
        currentSet = candidate;
    }

    std::string met = gameInfo.getLocalString("prevChipSet", "");
    const std::vector<std::string> metColours = Pieces(met);
    // Colours are compared as text. With "1,2" met and the set "2,3,4", newChip ends as "4", the
    // last unmet one, and met becomes "1,2,3,4".
    for (const std::string& colour : Pieces(currentSet))
        if (std::find(metColours.begin(), metColours.end(), colour) == metColours.end()) {
            newChip = colour;
            met += "," + colour;
        }
    gameInfo.setLocalString("prevChipSet", met);
    gameInfo.setLocalString("curChipSet", currentSet);
}
