// The content check: follows the game's start-up load sequence through the
// scripts, layer files and settings files it reaches, and names every
// resource, text, effect, layer or group that a screen refers to before any
// loaded file declares it, and every declared file that is missing on disk.
//
// What it follows, in order: the layers the program loads itself (the
// splashes), then the scripts it runs (gui.lua, the preload script, the game
// scripts ending with start.lua). In a script, the top-level statements run
// in order; a call of a function the scripts defined runs its body there;
// a branch whose condition names something starting with "Developer" is
// the developer's and is not followed (the check reads the game as a player
// starts it). Loading a layer file runs its included scripts first and then
// checks what its layers name against what was loaded up to that point.
// A layer file that a function body names but that nothing runs at start-up
// is a screen opened later: it is checked against everything loaded at
// start-up plus what its own scripts load.
//
// What counts as a reference: in layer files, values of the attributes that
// name pictures, sounds, fonts, effects and texts (texture, normal, font,
// textId ...), "#name" values, and the resource groups a layer uploads; in
// settings files, the same attributes where the name is one that some file
// of the content declares, and "#name" values; in scripts, "#name" strings,
// the layers pushed or looked up and the effects added; in the game's code
// (src), "#name" strings and the literal names given to GetTexture,
// GetAnimation, GetStreamingAnimation, PlaySample, PlaySound, SetCurrentFont,
// AddEffect and GetText. The code's names and the settings files' names
// must be declared by the end of the start-up.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace contentcheck {

struct Setup
{
    std::filesystem::path content;      // the content folder
    std::filesystem::path gameSources;  // the game's code (src); empty: none
    // Layer files the program loads before any script, then the scripts in
    // the order the program runs them.
    std::vector<std::string> programLayers;
    std::vector<std::string> scripts;
    // Lines "NAME REASON": names that no file declares yet; '#' starts a
    // comment line. Empty: none.
    std::filesystem::path allowList;
};

// One line per problem, each naming the name or file and where it is used;
// empty when the content is sound.
std::vector<std::string> Check(const Setup& setup);

} // namespace contentcheck
