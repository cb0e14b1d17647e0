// The animals' settings file, Animal_Settings.xml: one element per animal
// kind ("Dog", "Chicken", "Induk") under the document element, with the
// speed factors of walking and running per direction, the walk and standing
// animations, drawing offsets and, for the dog, what it carries, where it
// stands near the purchases and where it may leave its ball.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

namespace Render {
class Texture;
}
class GardenObject;
class PeopleParent;

// A point with the direction 0..7 to face there: `position` and `arrow`
// (defined with the ranch hand, whose settings use it too).
struct ArrowPoint;

// An object a person carries or fetches. The animals fill only the
// projected pictures, the place and the direction; the characters' readers
// also fill the in-hand pictures and offsets.
struct PointListSet
{
    std::vector<Render::Texture*> projectTextures;
    std::vector<Render::Texture*> inHandTextures;
    std::vector<std::vector<FPoint>> walkOffsets;
    std::vector<std::vector<FPoint>> stayToWalkOffsets;
    std::vector<IPoint> stayOffsets;
    // Where the object lies on the ranch.
    IPoint startPos = IPoint(0, 0);
    // The direction to face when taking it there.
    int direction = 0;
    // The ranch object of the same name, once the ranch has linked it.
    GardenObject* object = nullptr;
};

// Which parts of its element an animal reads besides the walk rates, the
// animations and the offsets.
struct AnimalSettingsParts
{
    bool objects = false;
    bool runRates = false;
    bool purchasePoints = false;
    bool ballPoints = false;
};

// The file's name.
extern const char* const kAnimalSettingsFile;

// Reads the animal's element of the file into the person's tables, each
// emptied first; the first of equal keys is kept. A missing file, element,
// required child or attribute is reported (one line each) and that entry
// skipped; the rest is still read. `ballPoints` may be null when the parts
// leave them out.
void LoadAnimalSettings(PeopleParent& person, const std::string& animal, const AnimalSettingsParts& parts,
                        std::vector<ArrowPoint>* ballPoints);
// The same from text in memory (`source` names it in reports); the text is
// parsed in place.
void ReadAnimalSettingsText(std::vector<char>& text, const std::string& source, PeopleParent& person,
                            const std::string& animal, const AnimalSettingsParts& parts,
                            std::vector<ArrowPoint>* ballPoints);
