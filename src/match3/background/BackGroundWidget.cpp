/*
 * Loads the match-3 backgrounds from two XML files, keeps the sprites of all levels and runs the
 * one being shown. LoadObjects fills the level records, templates and named objects; SetLevel then
 * picks from them by garden progress, adds bugs and butterflies, and builds currentObjects, which
 * drawing, updates, mouse and messages all go through. That list holds plain pointers into
 * objects, namedObjects, hives and creatures, so it must be emptied before any of those are freed.
 * LoadObjects leaves it empty, so a SetLevel has to follow.
 */
#include "match3/background/BackGroundWidget.h"

#include "base/GameInfo.h"
#include "match3/background/SwayingSprites.h"

#include "app/Input.h"
#include "core/DiskFiles.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/XmlDepth.h"
#include "gui/EffectLibrary.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "platform/ProcessMemory.h"
#include "render/Font.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace {

const char* const kSettingsFile = "Fon_ObjectsSettings.xml";
const char* const kObjectsFile = "Fon_Objects.xml";
const int kKeyF2 = 0x71;
const int kKeyF3 = 0x72;

// Children of `parent` named `name`, walked with a callback; a null parent
// has none.
template <class F> void ForEachChild(const BackNode* parent, const char* name, F f)
{
    if (!parent)
        return;
    for (const BackNode* node = parent->first_node(name); node; node = node->next_sibling(name))
        f(node);
}

} // namespace

// currentLevel is set at once and never becomes null, so the other methods use it without a test.
BackGroundWidget::BackGroundWidget(const std::string& name) : GUI::Widget(name)
{
    for (int i = 0; i < kLevelCount; ++i)
        levels[static_cast<std::size_t>(i)].index = i;
    currentLevel = &levels[1];
    ClearLevels();
}

BackGroundWidget::~BackGroundWidget()
{
    ClearLevels();
}

int BackGroundWidget::GardenIteration() const
{
    return gameInfo.getGardenIter();
}

std::string BackGroundWidget::GardenProgress() const
{
    return gameInfo.GetGardenProgress();
}

// The list goes first because it points at the creatures. They in turn point into the level's
// bugPlaces and pointSets, so this must run before those tables change.
void BackGroundWidget::FreeCreatures()
{
    currentObjects.clear();
    creatures.clear();
}

// namedBees points at bees inside the hives and is emptied first. currentObjects may hold the same
// bees, so call FreeCreatures before this, as both callers do.
void BackGroundWidget::FreeHives()
{
    namedBees.clear();
    for (FonLevelInfo& level : levels)
        for (std::unique_ptr<FonHive>& hive : level.hives)
            hive.reset();
}

// The order matters: first the things that point into the tables, then the tables. Hives keep the
// addresses of the bee path and hive point lists, and currentObjects refers to objects and
// namedObjects.
void BackGroundWidget::ClearLevels()
{
    FreeCreatures();
    FreeHives();
    for (FonLevelInfo& level : levels) {
        level.objects.clear();
        level.pointSets.clear();
        level.pointSetCount = 0;
        for (std::vector<Vector3>& points : level.hivePoints)
            points.clear();
        level.beginBeePaths.clear();
        level.namedBeePaths.clear();
    }
    namedObjects.clear();
    for (auto& table : specimens)
        table.clear();
    waterTemplates.clear();
    stripTemplates.clear();
}

// Looks among the owned objects first, then among the bees, which belong to their hives. The
// result is not owned by the caller and is null for an unknown name.
BaseSprite* BackGroundWidget::NamedObject(const std::string& name) const
{
    auto it = namedObjects.find(name);
    if (it != namedObjects.end())
        return it->second.get();
    auto bee = namedBees.find(name);
    return bee == namedBees.end() ? nullptr : bee->second;
}

bool BackGroundWidget::HasNamed(const std::string& name) const
{
    return namedObjects.find(name) != namedObjects.end() || namedBees.find(name) != namedBees.end();
}

// Without a player there is no progress to read, so twenty zeros stand in, meaning nothing is
// bought.
std::string BackGroundWidget::PlaceProgress() const
{
    return gameInfo.NoPlayers() ? std::string(20, '0') : GardenProgress();
}

// `text` belongs to the caller because rapidxml parses in place: names and values in `document`
// point into it, so it must live as long as the document and must not be changed.
bool BackGroundWidget::ReadXml(const char* fileName, std::vector<char>& text, rapidxml::xml_document<char>& document)
{
    int size = 0;
    std::unique_ptr<char[]> data = ReadWholeFile(fileName, &size);
    if (!data)
        return false;
    if (size > kMaxFileSize) {
        appLog.WriteError("BackGround", std::string(fileName) + " is larger than " + std::to_string(kMaxFileSize) +
                                            " bytes; it is not read");
        return false;
    }
    // Checked before parsing because rapidxml calls itself for each nested element, and a very
    // deep file could use up the stack.
    if (XmlNestingDepth(data.get(), static_cast<std::size_t>(size)) > kMaxFileDepth) {
        appLog.WriteError("BackGround", std::string(fileName) + " nests its elements deeper than " +
                                            std::to_string(kMaxFileDepth) + "; it is not read");
        return false;
    }
    text.assign(data.get(), data.get() + size);
    // rapidxml finds the end of the text by its zero byte, which the file data does not carry.
    text.push_back('\0');
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        // The error points into the text buffer, so the difference is the byte offset in the file.
        const std::ptrdiff_t at = e.where<char>() - text.data();
        appLog.WriteError("BackGround", std::string(fileName) + ": Error while parsing XML-file: " + e.what() +
                                            " at byte " + std::to_string(at) + "; the file is not used");
        // Drops the nodes built before the error, so a half-read tree is not used.
        document.clear();
        return false;
    }
    return true;
}

// Purchases, bug places and hive points are replaced, but point sets and bee paths are added to
// what is there. ClearLevels must therefore have run before a level is read again.
void BackGroundWidget::ReadLevelInfo(const BackNode* node, FonLevelInfo& level, const std::string& progress)
{
    level.fonSoundFile = BackXml::Text(node, "fonSoundFile");
    level.countBattefly = BackXml::Int(node, "countBattefly");
    level.countBugs = BackXml::Int(node, "countBugs");
    level.purchases.clear();
    ForEachChild(node, "Purchase", [&](const BackNode* purchase) {
        FonLevelPurchase p;
        p.name = BackXml::Text(purchase, "name");
        p.number = BackXml::Int(purchase, "number");
        level.purchases.push_back(p);
    });

    int sets = 0;
    ForEachChild(node, "ButterflyPoints", [&](const BackNode* set) {
        level.pointSets.emplace_back(set);
        ++sets;
    });
    // Neighbours are positions in this sorted list, not numbers: with sets numbered 3, 1 and 2, a
    // neighbour 0 means the set numbered 1. Sets with equal numbers keep their order in the file.
    std::stable_sort(level.pointSets.begin(), level.pointSets.end(),
                     [](const ButterflyPointSet& a, const ButterflyPointSet& b) { return a.number < b.number; });
    level.pointSetCount = sets;

    if (const BackNode* places = node->first_node("BugPlaces")) {
        level.bugPlaces.clear();
        ForEachChild(places, "Place", [&](const BackNode* place) { level.bugPlaces.emplace_back(place, progress); });
    }

    // The kind is given only by position: the first HivePoints element belongs to hive kind 0, the
    // next to kind 1. Elements beyond the last kind are ignored.
    std::size_t kind = 0;
    for (const BackNode* points = node->first_node("HivePoints"); points && kind < level.hivePoints.size();
         points = points->next_sibling("HivePoints"), ++kind) {
        std::vector<Vector3>& list = level.hivePoints[kind];
        list.clear();
        ForEachChild(points, "Point", [&](const BackNode* p) {
            list.emplace_back(BackXml::Float(p, "x"), BackXml::Float(p, "y"), BackXml::Float(p, "z"));
        });
    }

    ForEachChild(node, "BeeSpline", [&](const BackNode* spline) {
        BeeSpline path(spline);
        // Many paths may share the unnamed or "begin" group, while any other name is kept once and
        // the first path with it wins.
        if (path.name.empty() || path.name == "begin")
            level.beginBeePaths.push_back(std::move(path));
        else if (level.namedBeePaths.find(path.name) == level.namedBeePaths.end())
            level.namedBeePaths.emplace(path.name, std::move(path));
    });
}

// A missing or unreadable file ends this early, leaving no creatures or hives. LoadObjects still
// goes on to read the objects.
void BackGroundWidget::LoadSettings()
{
    // The creatures and hives point into the tables read below.
    FreeCreatures();
    FreeHives();
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    if (!ReadXml(kSettingsFile, text, document))
        return;
    const BackNode* root = document.first_node();
    if (!root)
        return;

    ForEachChild(root, "Purchases", [&](const BackNode* purchases) {
        ForEachChild(purchases, "Purchase", [&](const BackNode* purchase) {
            const std::string name = BackXml::Text(purchase, "name");
            int k = 0;
            // The position of a Specimen is the bought level it is shown for: the first is the
            // look before buying, the third the look at level 2. SetLevel uses the same index.
            for (const BackNode* specimen = purchase->first_node("Specimen"); specimen && k < kSpecimenCount;
                 specimen = specimen->next_sibling("Specimen"), ++k) {
                std::vector<std::string>& list = specimens[static_cast<std::size_t>(k)][name];
                list.clear();
                ForEachChild(specimen, "Object",
                             [&](const BackNode* object) { list.push_back(BackXml::Text(object, "name")); });
            }
        });
    });

    // Bug places are read with the progress of this moment. SetLevel reads the progress again but
    // does not rebuild the places.
    const std::string progress = PlaceProgress();
    ForEachChild(root, "LevelsInfo", [&](const BackNode* info) {
        int i = 0;
        for (const BackNode* level = info->first_node("Level"); level && i < kLevelCount;
             level = level->next_sibling("Level"), ++i) {
            levels[static_cast<std::size_t>(i)].index = i;
            ReadLevelInfo(level, levels[static_cast<std::size_t>(i)], progress);
        }
    });

    ForEachChild(root, "Waters", [&](const BackNode* waters) {
        ForEachChild(waters, "Water", [&](const BackNode* water) {
            const std::string name = BackXml::Text(water, "name");
            // The first template of a name is kept. CreateObject hands out copies of it, so
            // several objects may share one.
            if (waterTemplates.find(name) == waterTemplates.end())
                waterTemplates[name].reset(new FonWater(water));
        });
    });
    ForEachChild(root, "Strips", [&](const BackNode* strips) {
        ForEachChild(strips, "Strip", [&](const BackNode* strip) {
            const std::string name = BackXml::Text(strip, "name");
            if (stripTemplates.find(name) == stripTemplates.end())
                stripTemplates[name].reset(new FonStrip(strip));
        });
    });
    // The planes keep only an index into this list and check it.
    trajectories.clear();
    ForEachChild(root, "Plane", [&](const BackNode* plane) {
        ForEachChild(plane, "Trajectory", [&](const BackNode* path) { trajectories.emplace_back(path); });
    });
}

// Settings must be read before objects: strips and waters are copied from templates, and hives
// take their paths and points from the level records. Without the settings file, strip and water
// objects are left out.
void BackGroundWidget::LoadObjects()
{
    ClearLevels();
    LoadSettings();
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    if (!ReadXml(kObjectsFile, text, document))
        return;
    const BackNode* root = document.first_node();
    if (!root)
        return;
    ForEachChild(root, "Levels", [&](const BackNode* list) {
        int i = 0;
        for (const BackNode* level = list->first_node("Level"); level && i < kLevelCount;
             level = level->next_sibling("Level"), ++i) {
            FonLevelInfo& record = levels[static_cast<std::size_t>(i)];
            ForEachChild(level, "object", [&](const BackNode* object) {
                // An unknown type or a missing template gives null, and the object is skipped
                // without ending the load.
                if (std::unique_ptr<BaseSprite> sprite = CreateObject(object))
                    record.objects.push_back(std::move(sprite));
            });
            ForEachChild(level, "purchase", [&](const BackNode* purchase) {
                const std::string type = BackXml::Text(purchase, "type");
                if (type == "FonHive") {
                    CreateHives(purchase, i);
                    return;
                }
                // This is the name that a Specimen list refers to. Names are shared by all levels,
                // so when two levels define the same one, the first sprite read serves both.
                const std::string key = BackXml::Text(purchase, type == "M3BackPartition" ? "purchaseName" : "name");
                if (HasNamed(key))
                    return;
                if (std::unique_ptr<BaseSprite> sprite = CreateObject(purchase))
                    namedObjects[key] = std::move(sprite);
            });
        }
    });
}

// Maps the "type" attribute to a class and returns null for a type it does not know, so a new
// sprite class has to be added here before the file can use it.
std::unique_ptr<BaseSprite> BackGroundWidget::CreateObject(const BackNode* node)
{
    const std::string type = BackXml::Text(node, "type");
    if (type == "M3BackObject")
        return std::unique_ptr<BaseSprite>(new M3BackObject(node));
    if (type == "M3BackCloud")
        return std::unique_ptr<BaseSprite>(new M3BackCloud(node));
    if (type == "CloudShade")
        return std::unique_ptr<BaseSprite>(new CloudShade(node));
    if (type == "M3BackBrigeString")
        return std::unique_ptr<BaseSprite>(new M3BackBrigeString(node));
    if (type == "M3BackPartition")
        return std::unique_ptr<BaseSprite>(new M3BackPartition(node));
    if (type == "Vegetable")
        return std::unique_ptr<BaseSprite>(new FonPepper(node));
    if (type == "Pendent")
        return std::unique_ptr<BaseSprite>(new Pendent(node));
    if (type == "Branch")
        return std::unique_ptr<BaseSprite>(new Branch(node));
    if (type == "Windmill")
        return std::unique_ptr<BaseSprite>(new Windmill(node));
    if (type == "Strip") {
        auto it = stripTemplates.find(BackXml::Text(node, "name"));
        if (it == stripTemplates.end())
            return nullptr;
        // yBound is written to the template just before it is copied. Each copy keeps its own
        // value, and the next object of that name overwrites only the template's.
        it->second->yBound = BackXml::Float(node, "yBound");
        return std::unique_ptr<BaseSprite>(new FonStrip(*it->second));
    }
    if (type == "Water") {
        auto it = waterTemplates.find(BackXml::Text(node, "name"));
        if (it == waterTemplates.end())
            return nullptr;
        it->second->yBound = BackXml::Float(node, "yBound");
        return std::unique_ptr<BaseSprite>(new FonWater(*it->second));
    }
    // Planes get the address of the trajectory list itself, which stays the same when LoadSettings
    // refills it.
    if (type == "M3BackPlane")
        return std::unique_ptr<BaseSprite>(new M3BackPlane(node, &trajectories));
    return nullptr;
}

// One element creates the hives of every kind for the level, and its own attributes are not read.
// Bees are registered by kind, level index and bee number, so bee 0 of level index 2 ends in
// "2_0", and a Specimen list can show them like any other object.
void BackGroundWidget::CreateHives(const BackNode* /*node*/, int levelIndex)
{
    if (levelIndex < 0 || levelIndex >= kLevelCount)
        return;
    FonLevelInfo& level = levels[static_cast<std::size_t>(levelIndex)];
    for (std::size_t kind = 0; kind < level.hives.size(); ++kind) {
        level.hives[kind].reset(new FonHive(&level.beginBeePaths, &level.namedBeePaths, &level.hivePoints[kind]));
        for (int i = 0; i < FonHive::kBees; ++i) {
            const std::string name =
                std::string(kHiveKinds[kind]) + std::to_string(levelIndex) + "_" + std::to_string(i);
            if (!HasNamed(name))
                namedBees[name] = level.hives[kind]->Bee(i);
        }
    }
}

// Several sets may carry the same name, so the search does not stop at the first.
void BackGroundWidget::EnableButterflyPoints(const std::string& name)
{
    for (ButterflyPointSet& set : currentLevel->pointSets)
        if (set.name == name)
            set.available = true;
}

// The result is between 0 and 3 and so can index specimens directly. A position outside the text
// counts as not bought, and a character other than 0 to 3, such as '7', counts as level 1.
int BackGroundWidget::BoughtLevel(const std::string& progress, int position)
{
    if (position < 0 || position >= static_cast<int>(progress.size()))
        return 0;
    const int digit = progress[static_cast<std::size_t>(position)] - '0';
    return digit >= 0 && digit <= 3 ? digit : 1;
}

// The order of steps matters. Purchased objects come before the butterflies, because they open the
// point sets from which a butterfly picks its first perch in its constructor. The order of adding
// also decides who is drawn first among objects with equal yBound. An index out of range changes
// nothing.
void BackGroundWidget::SetLevel(int index)
{
    if (index < 0 || index >= kLevelCount)
        return;
    currentLevel = &levels[static_cast<std::size_t>(index)];
    const std::string progress = GardenProgress();
    // This digit chooses the hive kind that Update runs, with 0 meaning none.
    currentLevel->hiveChoice = BoughtLevel(progress, 8);
    FreeCreatures();
    for (const std::unique_ptr<BaseSprite>& object : currentLevel->objects)
        currentObjects.push_back(object.get());
    for (const FonLevelPurchase& purchase : currentLevel->purchases) {
        const auto& table = specimens[static_cast<std::size_t>(BoughtLevel(progress, purchase.number))];
        auto list = table.find(purchase.name);
        if (list == table.end())
            continue;
        for (const std::string& name : list->second) {
            // This entry marks a level at which the purchase shows nothing.
            if (name == "Unvisible")
                continue;
            BaseSprite* object = NamedObject(name);
            if (!object)
                continue;
            currentObjects.push_back(object);
            EnableButterflyPoints(name);
        }
    }
    for (int i = 0; i < currentLevel->countBugs; ++i) {
        // Asked again for every bug, since a bug may only be made while a free place is left. The
        // remaining ones are dropped with a log entry.
        if (!Bug::HasRoom(currentLevel->bugPlaces)) {
            appLog.WriteError("BackGround", "background " + std::to_string(index + 1) + " has no free place for bug " +
                                                std::to_string(i + 1) + " of " +
                                                std::to_string(currentLevel->countBugs) + "; no more bugs are made");
            break;
        }
        creatures.emplace_back(new Bug(&currentLevel->bugPlaces));
        currentObjects.push_back(creatures.back().get());
    }
    // A set whose name matches no named object does not depend on a purchase, so it is open from
    // the start. The others wait for EnableButterflyPoints.
    for (ButterflyPointSet& set : currentLevel->pointSets)
        if (!HasNamed(set.name))
            set.available = true;
    // A butterfly draws its first set at random from the list, so the list must have at least one.
    if (!currentLevel->pointSets.empty())
        for (int i = 0; i < currentLevel->countBattefly; ++i) {
            creatures.emplace_back(new M3BackButterfly(&currentLevel->pointSets));
            currentObjects.push_back(creatures.back().get());
        }
    soundCues.Load(currentLevel->fonSoundFile);
}

void BackGroundWidget::Update(float dt)
{
    soundCues.Update(dt);
    for (BaseSprite* object : currentObjects)
        object->Update(dt);
    const int hive = currentLevel->hiveChoice;
    // hiveChoice counts from 1 and the array from 0, so choice 2 runs hives[1]. The hive is not a
    // sprite in currentObjects and needs its own call; only its bees can be there.
    if (hive >= 1 && hive <= 3 && currentLevel->hives[static_cast<std::size_t>(hive - 1)])
        currentLevel->hives[static_cast<std::size_t>(hive - 1)]->Update(dt);
}

void BackGroundWidget::Draw()
{
    // Paints from the largest yBound to the smallest, so nearer things cover farther ones. Sorting
    // is repeated in each Draw because flying creatures change their yBound, and it is stable so
    // that equal ones do not swap from frame to frame. Mouse events and messages follow the
    // resulting order too.
    std::stable_sort(currentObjects.begin(), currentObjects.end(),
                     [](const BaseSprite* a, const BaseSprite* b) { return a->yBound > b->yBound; });
    for (BaseSprite* object : currentObjects)
        object->Draw();
    if (gameInfo.getGlobalBool("DevMode", false))
        DrawOverlay();
}

// Tells whether the object painted first fills the screen by itself. The strict comparison keeps
// the earlier of equal ones, matching the stable sort, so the answer is right even before Draw has
// sorted the list.
bool BackGroundWidget::DrawCoversScreen() const
{
    // Draw's order: the largest yBound first, the earlier of equal ones.
    const BaseSprite* first = nullptr;
    for (const BaseSprite* object : currentObjects)
        if (!first || object->yBound > first->yBound)
            first = object;
    // The exact class is required, not a derived one: a butterfly is also an M3BackObject but
    // draws itself in another way.
    if (!first || typeid(*first) != typeid(M3BackObject))
        return false;
    const M3BackObject& sky = static_cast<const M3BackObject&>(*first);
    return GUI::PictureCoversScreen(sky.texture, sky.position.x, sky.position.y);
}

void BackGroundWidget::DrawOverlay()
{
    SetCurrentFont("arial");
    const uint64_t kib = Platform::WorkingSetBytes() / 1024;
    std::string rest = std::to_string(kib % 1024);
    // Pads to three digits, so 2053 KiB is shown as "2 005K". The remainder can have four digits,
    // up to 1023, and min keeps the unsigned subtraction from wrapping.
    rest.insert(0, 3 - std::min<std::size_t>(3, rest.size()), '0');
    PrintText(20, 20, "Used memory: " + std::to_string(kib / 1024) + " " + rest + "K", 1.0f, 0, false);

    const std::string progress = GardenProgress();
    const std::string first = progress.empty() ? std::string() : progress.substr(0, 1);
    const IPoint mouse = Core::InputState::GetMousePos();
    PrintText(1010, 690, "Fon " + std::to_string(currentLevel->index + 1), 1.0f, 1, false);
    PrintText(1010, 670, "SoundFile " + currentLevel->fonSoundFile, 1.0f, 1, false);
    PrintText(1010, 650, "progress " + first + ".." + first, 1.0f, 1, false);
    PrintText(1010, 630, "x " + std::to_string(mouse.x), 1.0f, 1, false);
    PrintText(1010, 620, "y " + std::to_string(mouse.y), 1.0f, 1, false);
    PrintText(10, 730, "Press i, o to change fon", 1.0f, 0, false);
    PrintText(10, 710, "Press 1, 2, 3 to change progress", 1.0f, 0, false);
}

// Stops at the first object that takes the press. MouseUp and MouseMove go to all objects instead.
bool BackGroundWidget::MouseDown(const IPoint& point)
{
    for (BaseSprite* object : currentObjects)
        if (object->MouseDown(point))
            return true;
    return false;
}

void BackGroundWidget::MouseUp(const IPoint& point)
{
    for (BaseSprite* object : currentObjects)
        object->MouseUp(point);
}

void BackGroundWidget::MouseMove(const IPoint& point)
{
    for (BaseSprite* object : currentObjects)
        object->MouseMove(point);
}

// Rebuilds everything from the files. SetLevel comes last because LoadObjects destroys the sprites
// and leaves nothing to show.
void BackGroundWidget::ReloadAll(int index)
{
    LoadEffectLibrary("Fountans.pbi", "Common");
    LoadObjects();
    SetLevel(index);
}

// Keys for trying out backgrounds, reached only in DevMode. '+' and '-' change one digit and need
// only SetLevel, while the digit keys also reload the files, so the bug places are read with the
// new progress.
void BackGroundWidget::KeyPress(int code)
{
    const int index = currentLevel->index;
    switch (code) {
    case '+': {
        std::string progress = gameInfo.GetGardenProgress();
        const std::size_t zero = progress.find('0');
        if (zero == std::string::npos)
            return;
        // Buys the first item not yet bought: "1100" becomes "1110", or "1120" with F2 held and
        // "1130" with F3.
        progress[zero] = Core::InputState::IsKeyDown(kKeyF2) ? '2' : (Core::InputState::IsKeyDown(kKeyF3) ? '3' : '1');
        gameInfo.SetGardenProgress(progress);
        SetLevel(index);
        return;
    }
    case '-': {
        std::string progress = gameInfo.GetGardenProgress();
        const std::size_t last = progress.find_last_not_of('0');
        if (last == std::string::npos)
            return;
        // Takes back the last item bought, whatever its level: "1120" becomes "1100".
        progress[last] = '0';
        gameInfo.SetGardenProgress(progress);
        SetLevel(index);
        return;
    }
    case '0':
    case '1':
    case '2':
    case '3':
        // Sets all twenty digits to the pressed one, so '2' puts every purchase at level 2.
        gameInfo.SetGardenProgress(std::string(20, static_cast<char>(code)));
        ReloadAll(index);
        return;
    case 'I':
    case 'i':
        // Steps back one background and wraps from the first to the last; 'o' does the reverse.
        ReloadAll(index == 0 ? kLevelCount - 1 : index - 1);
        return;
    case 'O':
    case 'o':
        soundCues.StopAll();
        ReloadAll(index == kLevelCount - 1 ? 0 : index + 1);
        return;
    case 'P':
    case 'p':
        ReloadAll(index);
        return;
    case 'g':
        soundCues.StopAll();
        soundCues.Load(currentLevel->fonSoundFile);
        soundCues.PlayAll();
        return;
    default:
        return;
    }
}

void BackGroundWidget::AcceptMessage(const Message& message)
{
    // The objects get the message before the widget acts on it, since "Init", "FirstStartLayer"
    // and some keys rebuild currentObjects, which must not happen during this loop.
    for (BaseSprite* object : currentObjects)
        object->AcceptMessage(message);

    if (message.is("KeyPress")) {
        // The data is the key code as decimal text, so "43" is '+'. Text that is not a number
        // gives 0, which no key uses.
        if (gameInfo.getGlobalBool("DevMode", false))
            KeyPress(std::atoi(message.getData().c_str()));
    } else if (message.is("Init")) {
        const int n = GardenIteration();
        // Garden iterations count from 1 and level indexes from 0. An iteration out of range is
        // logged and leaves the current level, its resources and its sounds as they are.
        if (n < 1 || n > kLevelCount) {
            appLog.Write("Assertion failed", "Green");
            return;
        }
        currentLevel = &levels[static_cast<std::size_t>(n - 1)];
        currentLevel->index = n - 1;
        SetLevel(n - 1);
        Core::resourceManager.UploadGroup("match3Level" + std::to_string(n));
        // Must follow SetLevel, which loads the cues of the new level.
        soundCues.PlayAll();
    } else if (message.is("Finish")) {
        soundCues.StopAll();
        // Builds the group name from currentLevel, so index 2 releases "match3Level3", the name
        // that "Init" uploads for iteration 3.
        Core::resourceManager.ReleaseGroup("match3Level" + std::to_string(currentLevel->index + 1));
    } else if (message.is("FirstStartLayer")) {
        // The sprites are built here, and "Init" only selects among them, so this message has to
        // come first. Index 1 is just the level shown until then.
        LoadObjects();
        SetLevel(1);
    }
}

GUI::Widget* CreateBackGroundWidget(TiXmlElement* element)
{
    return new BackGroundWidget(GUI::WidgetNameOf(element));
}
