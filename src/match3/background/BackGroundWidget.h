#pragma once
// The animated backdrop behind the match-3 board (type "BackGroundWidget",
// widget "BackGroundWidget" of the layer "Match3BackGround"). There is one
// background per garden iteration (1..5). Two files describe them, both read
// whole from the working folder:
//
//   "Fon_ObjectsSettings.xml": "Purchases"/"Purchase"{name}/"Specimen" (the
//     objects shown at bought levels 0..3)/"Object"{name};
//     "LevelsInfo"/"Level"{fonSoundFile, countBattefly, countBugs}/
//     "Purchase"{name, number} and the creatures' "ButterflyPoints",
//     "BugPlaces", "HivePoints" and "BeeSpline"; "Waters"/"Water" and
//     "Strips"/"Strip" templates; the planes' "Plane"/"Trajectory".
//   "Fon_Objects.xml": "Levels"/"Level"/"object"{type, ...} (always shown)
//     and "purchase"{type, name or purchaseName} (shown when bought); a
//     "purchase" of type "FonHive" makes the background's three hives, whose
//     bees are named "BeeAmer"/"BeeEur"/"BeeMex" + background + "_" + bee.
//
// Each background also has its bugs ("countBugs") and butterflies
// ("countBattefly"), made afresh whenever it becomes current, and the hive
// the garden progress's hive digit chooses flies its bees.
//
// For the current background the widget keeps a list of sprites that it
// updates, draws back to front (larger yBound first) and gives the mouse to,
// and plays the background's ambient sound cues. The layer's script drives it
// with "FirstStartLayer", "Init" and "Finish". While the game value
// "DevMode" is true an overlay shows the memory, background and progress, and
// keys change them: '+' / '-' buy or sell the next purchase, '0'..'3' set
// every purchase to that level, 'i' / 'o' step to the previous / next
// background, 'p' reloads, 'g' restarts the sounds.

#include "match3/background/BackBees.h"
#include "match3/background/BackBug.h"
#include "match3/background/BackButterfly.h"
#include "match3/background/BackPlane.h"
#include "match3/background/BackSprites.h"
#include "base/SoundCueTable.h"

#include "gui/Widget.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
namespace rapidxml {
template <class Ch> class xml_document;
}

// A purchase that adds objects to a background: its name in the specimen
// tables and the position of its digit in the garden progress text.
struct FonLevelPurchase
{
    std::string name;
    int number = 0;
};

// One background.
struct FonLevelInfo
{
    std::string fonSoundFile;
    int countBattefly = 0;
    int countBugs = 0;
    // The sprites always shown, in file order.
    std::vector<std::unique_ptr<BaseSprite>> objects;
    // Sorted by their Number (stable).
    std::vector<ButterflyPointSet> pointSets;
    std::vector<BugPlace> bugPlaces;
    int pointSetCount = 0;
    int index = 0;
    std::vector<BeeSpline> beginBeePaths;
    std::map<std::string, BeeSpline> namedBeePaths;
    std::array<std::vector<Vector3>, 3> hivePoints;
    // Kinds "BeeAmer", "BeeEur", "BeeMex".
    std::array<std::unique_ptr<FonHive>, 3> hives;
    // 0 no hive flies, 1..3 the hive of that kind.
    int hiveChoice = 0;
    std::vector<FonLevelPurchase> purchases;
};

class BackGroundWidget : public GUI::Widget
{
public:
    static constexpr int kLevelCount = 5;
    static constexpr int kSpecimenCount = 4;
    // Larger files are not read.
    static constexpr int kMaxFileSize = 4 * 1024 * 1024;
    // Files whose elements nest deeper are not read.
    static constexpr int kMaxFileDepth = 64;

    explicit BackGroundWidget(const std::string& name);
    ~BackGroundWidget() override;

    // Frees every sprite and template and empties the tables.
    void ClearLevels();
    // Reads "Fon_ObjectsSettings.xml". The creatures and hives made from
    // the tables it refills are freed first.
    void LoadSettings();
    // ClearLevels, LoadSettings, then reads "Fon_Objects.xml".
    void LoadObjects();
    // Makes background `index` (0..4) current: its own sprites and those of
    // the purchases bought, and its sound cues. Other indices do nothing.
    void SetLevel(int index);
    // Makes the current background's perch sets named `name` available.
    void EnableButterflyPoints(const std::string& name);
    // The sprite of the element's "type"; null for a type that makes none.
    std::unique_ptr<BaseSprite> CreateObject(const BackNode* node);
    // The three hives of background `levelIndex` and their named bees.
    void CreateHives(const BackNode* node, int levelIndex);

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Update(float dt) override;
    void Draw() override;
    void AcceptMessage(const Message& message) override;

    // Read access for the level screen and tests.
    const std::vector<BaseSprite*>& CurrentObjects() const { return currentObjects; }
    FonLevelInfo& Level(int index) { return levels[static_cast<std::size_t>(index)]; }
    int CurrentIndex() const { return currentLevel->index; }
    const std::map<std::string, std::vector<std::string>>& SpecimenTable(int k) const
    {
        return specimens[static_cast<std::size_t>(k)];
    }
    BaseSprite* NamedObject(const std::string& name) const;
    SoundCueTable& SoundCues() { return soundCues; }
    const std::vector<PlaneTrajectory>& Trajectories() const { return trajectories; }
    // The bugs and butterflies made for the current background.
    const std::vector<std::unique_ptr<BaseSprite>>& Creatures() const { return creatures; }

    // The digit at `position` of the progress text as a bought level: 0..3
    // as they are, any other digit 1, a position outside the text 0.
    static int BoughtLevel(const std::string& progress, int position);

protected:
    // The level's first picture (the sky) hides the screen when it is a still
    // picture of opaque pixels over all of it.
    bool DrawCoversScreen() const override;
    // The garden iteration "Init" shows (1..5).
    virtual int GardenIteration() const;
    // The player's garden progress text, one digit a purchase.
    virtual std::string GardenProgress() const;

public:
    // Reads the file into the document (the text is kept in `text`); false,
    // with a log line, when it cannot be read or parsed.
    static bool ReadXml(const char* fileName, std::vector<char>& text, rapidxml::xml_document<char>& document);

private:
    void ReadLevelInfo(const BackNode* node, FonLevelInfo& level, const std::string& progress);
    // The garden progress bug places are read with (zeros without a player).
    std::string PlaceProgress() const;
    void FreeCreatures();
    void FreeHives();
    bool HasNamed(const std::string& name) const;
    void KeyPress(int code);
    void ReloadAll(int index);
    void DrawOverlay();

    std::vector<BaseSprite*> currentObjects;
    std::array<std::map<std::string, std::vector<std::string>>, kSpecimenCount> specimens;
    std::map<std::string, std::unique_ptr<BaseSprite>> namedObjects;
    // The hives' bees by name (the hives own them).
    std::map<std::string, BaseSprite*> namedBees;
    std::array<FonLevelInfo, kLevelCount> levels;
    FonLevelInfo* currentLevel = nullptr;
    std::map<std::string, std::unique_ptr<FonWater>> waterTemplates;
    std::map<std::string, std::unique_ptr<FonStrip>> stripTemplates;
    std::vector<PlaneTrajectory> trajectories;
    SoundCueTable soundCues;
    std::vector<std::unique_ptr<BaseSprite>> creatures;
};

// The creator of the type "BackGroundWidget" for layer files.
GUI::Widget* CreateBackGroundWidget(TiXmlElement* element);
