// The ranch scene's named positions, what stands for each purchase kind at
// this moment (bought level, design choices and the design preview), the
// active and photo lists and the one-time objects' places.
#include "ranch/Garden.h"

#include "base/BoundedXml.h"
#include "base/ColorUtils.h"
#include "base/CrashReport.h"

#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"

#include <rapidxml.hpp>

#include <algorithm>

namespace {

// The kind whose level places the one-time objects.
const int kCowhouseKind = 17;
// The kind of the hive, whose bees join the ranch once it is bought.
const int kHiveKind = 8;

// A missing attribute gives the caller's fallback, but one that is present and unreadable gives 0.
// For a point's arrow, leaving it out gives -1 while "abc" gives 0.
int IntOf(const GardenXmlNode* element, const char* name, int absent)
{
    const rapidxml::xml_attribute<char>* attribute = element->first_attribute(name);
    if (!attribute)
        return absent;
    int value = 0;
    return Core::ScanInt(attribute->value(), value) ? value : 0;
}

std::string TextOf(const GardenXmlNode* element, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = element->first_attribute(name);
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

} // namespace

// The caller supplies both the text and the document because rapidxml parses in place: the nodes
// point into the text, which must stay alive and unchanged for as long as the document is used.
bool Garden::ReadSettingsDocument(const char* fileName, std::vector<char>& text,
                                  rapidxml::xml_document<char>& document)
{
    bool found = false;
    if (!ReadBoundedGameXmlText(fileName, text, kMaxPurchaseFileSize, kMaxPurchaseFileDepth, found))
        return false;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("Garden", std::string(fileName) + ": Error while parsing XML-file: " + e.what() +
                                        "; it is not used");
        return false;
    }
    // Text without any element can parse without an error. Callers use first_node() unchecked, so
    // this test has to stay.
    if (!document.first_node()) {
        appLog.WriteError("Garden", std::string(fileName) + " has no root element; it is not used");
        return false;
    }
    return true;
}

void Garden::ReportOnce(const std::string& key, const std::string& text, int line)
{
    // The insertion succeeds only the first time a key is seen, so the key must hold everything
    // that tells two problems apart. The prefix marks these keys among the other entries of the
    // set.
    if (reportedNames.insert("once:" + key).second)
        ReportAssertion("Assertion failed", text, "Garden", line);
}

int Garden::LevelOfKind(int kind) const
{
    // An unknown kind answers 0, the same as one that has not been bought.
    return kind >= 0 && kind < static_cast<int>(purchaseKinds.size()) ? purchaseKinds[kind].level : 0;
}

// ---- ranch positions ------------------------------------------------------------------------

void Garden::LoadRanchPositions()
{
    // Cleared before reading, so a file that cannot be used leaves no positions rather than old
    // ones.
    ranchPositions.clear();
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    if (!ReadSettingsDocument("RanchPositions.xml", text, document))
        return;
    for (const GardenXmlNode* position = document.first_node()->first_node("Position"); position;
         position = position->next_sibling("Position")) {
        std::vector<RanchPositionVariant> variants;
        for (const GardenXmlNode* variant = position->first_node("Variant"); variant;
             variant = variant->next_sibling("Variant")) {
            RanchPositionVariant entry;
            entry.number = IntOf(variant, "num", 0);
            for (const GardenXmlNode* point = variant->first_node("Point"); point;
                 point = point->next_sibling("Point")) {
                RanchPosition place;
                place.point = IPoint(IntOf(point, "x", 0), IntOf(point, "y", 0));
                place.arrow = IntOf(point, "arrow", -1);
                entry.points.push_back(place);
            }
            variants.push_back(std::move(entry));
        }
        // Variants of equal number keep their file order.
        std::stable_sort(variants.begin(), variants.end(),
                         [](const RanchPositionVariant& a, const RanchPositionVariant& b) { return a.number < b.number; });
        // emplace keeps the first entry, so a second position of the same name is ignored.
        ranchPositions.emplace(TextOf(position, "name"), std::move(variants));
    }
}

// Picks a random point from the variant for the current level of the purchase with the same name.
// Each failure is reported and answered with the point (0, 0) and arrow 0.
RanchPosition Garden::GetRanchPosition(const std::string& name)
{
    RanchPosition none;
    none.point = IPoint(0, 0);
    none.arrow = 0;
    auto found = ranchPositions.find(name);
    if (found == ranchPositions.end()) {
        ReportAssertion("Assertion failed", "No ranch position with name = " + name, "Garden", __LINE__);
        return none;
    }
    // A position that shares its name with no purchase uses level 0, its first variant.
    int level = 0;
    for (const PurchaseRecord& record : purchaseKinds)
        if (record.name == name) {
            level = record.level;
            break;
        }
    // The level is an index into the sorted variants and is not compared with their numbers. With
    // variants numbered 0, 1 and 3, level 2 takes the one numbered 3.
    const std::vector<RanchPositionVariant>& variants = found->second;
    // A level the file has no variant for answers as a variant without points.
    if (level < 0 || level >= static_cast<int>(variants.size()) || variants[level].points.empty()) {
        ReportAssertion("Assertion failed", "No any point in ranch position " + name, "Garden", __LINE__);
        return none;
    }
    const std::vector<RanchPosition>& points = variants[level].points;
    // Scales the draw to an index that stays below the size as long as the draw is from 0 to
    // 32767. With 5 points a draw of 20000 gives 100000 / 32768 = 3, and 32767 gives 4. The wide
    // type keeps the product from overflowing.
    const long long index = static_cast<long long>(RandomDraw()) * static_cast<long long>(points.size()) / 32768;
    return points[static_cast<std::size_t>(index)];
}

// ---- what stands for a purchase ----------------------------------------------------------------

void Garden::AppendCurrentObjects(int kind, std::vector<GardenObject*>& list, std::vector<int>* items)
{
    // Appends to the list without clearing it. The items receive a number only for objects found
    // through design choices, so the two lists run in parallel only on that path.
    if (kind < 0 || kind >= static_cast<int>(purchaseKinds.size()))
        return;
    const PurchaseRecord& record = purchaseKinds[kind];
    const bool previewing = kind == activeKind && previewActive;
    const int levels = static_cast<int>(record.specimens.size());
    auto choices = designChoices.find(record.name);
    // Design choices count only from level 1 on; at level 0 the objects come from the plain level
    // list below.
    if (record.level > 0 && choices != designChoices.end()) {
        for (const PurchaseState& choice : choices->second) {
            int level = choice.progress;
            // With a selected choice only the instance of that number takes the preview level;
            // without one, all do. For choices at levels 1 and 2 with numbers 0 and 1, preview
            // level 3 and number 1 selected, the levels become 1 and 3.
            if (previewing && (!IsPositionSet(selectedChoice) || choice.num == selectedChoice.second))
                level = previewLevel;
            // The player's record may name a level or an item the catalogue
            // does not have: that instance shows nothing.
            if (level < 0 || level >= levels || choice.num < 0 ||
                choice.num >= static_cast<int>(record.specimens[level].size())) {
                const std::string pair = "(" + std::to_string(level) + ", " + std::to_string(choice.num) + ")";
                ReportOnce("choice:" + record.name + pair,
                           "The purchase " + record.name + " has no object for the design choice " + pair, __LINE__);
                continue;
            }
            const std::string& name = record.specimens[level][choice.num];
            // Ends the whole walk: the choices after this one are not shown either, while objects
            // already appended stay.
            if (name == "Unvisible")
                break;
            if (GardenObject* object = FindObject(name)) {
                list.push_back(object);
                if (items)
                    items->push_back(choice.num);
            }
        }
        // The choices replace the level's own list, even when none of them gave an object.
        return;
    }
    // Without choices one level applies to the whole kind, and each object named for it is
    // appended.
    const int level = previewing ? previewLevel : record.level;
    if (level < 0 || level >= levels) {
        ReportOnce("level:" + record.name + ":" + std::to_string(level),
                   "The purchase " + record.name + " has no objects for level " + std::to_string(level), __LINE__);
        return;
    }
    for (const std::string& name : record.specimens[level])
        if (GardenObject* object = FindObject(name))
            list.push_back(object);
}

int Garden::GetEffectiveLevel(int kind)
{
    // A hovered choice decides before the kind is even looked at.
    if (IsPositionSet(hoveredChoice))
        return hoveredChoice.first;
    if (!KnownKind(kind, "GetEffectiveLevel"))
        return 0;
    const PurchaseRecord& record = purchaseKinds[kind];
    auto choices = designChoices.find(record.name);
    // One choice that differs from the bought level is enough for -1, meaning no single level
    // fits. At level 2, choices at 2 and 1 give -1, while 2 and 2 give 2.
    if (choices != designChoices.end() && record.level > 0)
        for (const PurchaseState& choice : choices->second)
            if (choice.progress != record.level)
                return -1;
    return record.level;
}

void Garden::RestoreDesignChoices(const std::string& name, int level)
{
    // Only names listed among the new purchases are restored; for others the current choices stay
    // as they are.
    if (std::find(newPurchases.begin(), newPurchases.end(), name) == newPurchases.end())
        return;
    GameInfo::PurchaseList choices = gameInfo.GetPurchase(name);
    // Progress 0 stands for no level of its own and is filled in: with level 1, stored values 0
    // and 2 become 1 and 2. The result then replaces any choices held under this name.
    for (PurchaseState& choice : choices)
        if (choice.progress == 0)
            choice.progress = level;
    designChoices[name] = choices;
}

void Garden::ResetDesignChoiceLevels(int kind)
{
    if (!KnownKind(kind, "ResetDesignChoiceLevels"))
        return;
    auto choices = designChoices.find(purchaseKinds[kind].name);
    if (choices == designChoices.end())
        return;
    // The instances and their numbers stay; only the levels go back. AppendCurrentObjects then
    // takes them from the level 0 specimens if the kind is bought.
    for (PurchaseState& choice : choices->second)
        choice.progress = 0;
}

// ---- active and photo lists ---------------------------------------------------------------------

int Garden::ButterfliesInPlay() const
{
    // Callers index the butterflies directly with this bound, so it is held within the list: a
    // count of 5 with 3 butterflies gives 3, a negative count 0.
    return std::max(0, std::min(butterflyCount, static_cast<int>(butterflies.size())));
}

void Garden::RefreshActiveObjects()
{
    // Everything is switched off first and the collected objects switched on at the end, so what
    // an earlier level showed does not stay active.
    for (auto& entry : objects)
        entry.second->SetActive(false);
    std::vector<GardenObject*> list;
    // Takes the full row of the bought level, regardless of design choices and preview, which only
    // AppendCurrentObjects considers.
    for (const PurchaseRecord& record : purchaseKinds) {
        if (record.level < 0 || record.level >= static_cast<int>(record.specimens.size()))
            continue;
        for (const std::string& name : record.specimens[record.level])
            if (GardenObject* object = FindObject(name))
                list.push_back(object);
    }
    GardenObject* hand = FindObject("LittlePeople");
    if (hand)
        list.push_back(hand);
    if (GardenObject* tom = FindObject("Tom"))
        list.push_back(tom);
    if (lindaActive)
        if (GardenObject* linda = FindObject("Linda"))
            list.push_back(linda);
    // Without a ranch hand nothing hides the bone and the darts.
    if (!hand || hand->alpha > 0.0f) {
        if (bone)
            list.push_back(bone);
        list.insert(list.end(), flyingObjects.begin(), flyingObjects.end());
    }
    if (hand) {
        std::vector<std::string> names;
        // The ranch hand answers with the names of his objects in one string, which is split at
        // blanks and punctuation; names that are not found are skipped.
        SplitString(hand->QueryState(Message("GetYourObjects")).getPublisher(), names, " /\t:,()");
        for (const std::string& name : names)
            if (GardenObject* object = FindObject(name))
                list.push_back(object);
    }
    for (int i = 0; i < ButterfliesInPlay(); ++i)
        if (GardenObject* object = butterflies[i].Object())
            list.push_back(object);
    for (int i = 0; i < birds.Count(); ++i)
        if (GardenObject* bird = birds.At(i))
            list.push_back(bird);
    if (LevelOfKind(kHiveKind) > 0)
        for (int i = 0; i < bees.Count(); ++i)
            if (GardenObject* bee = bees.GetBee(i))
                list.push_back(bee);
    for (GardenObject* object : list)
        object->SetActive(true);
    // The tree is not part of the list and has to be activated separately.
    megaTree.SetActive(true);
}

bool Garden::OneTimePoint(const OneTimeObject& object, const std::vector<IPoint>& points, const char* list,
                          IPoint& point)
{
    // Places are indexed by the cowhouse's level. If there is none for it, the point is left
    // untouched and the caller must use its own; the list argument serves only the report and its
    // key.
    const int level = LevelOfKind(kCowhouseKind);
    if (level >= 0 && level < static_cast<int>(points.size())) {
        point = points[level];
        return true;
    }
    ReportOnce(std::string("onetime:") + list + ":" + object.name + ":" + std::to_string(level),
               "The one-time object " + object.name + " has no " + list + " for the cowhouse level " +
                   std::to_string(level),
               __LINE__);
    return false;
}

// Besides collecting, this moves the matching one-time objects to their places for the current
// cowhouse level, so calling it changes the scene.
std::vector<GardenObject*> Garden::CollectPhotoObjects()
{
    std::vector<GardenObject*> list;
    for (const char* name : {"RoadOld", "RoadOld2", "Gutter", "Kreslo", "GrassLeft", "GrassRight", "GrassDown", "Gamak"})
        if (GardenObject* object = FindObject(name))
            list.push_back(object);
    megaTree.GetObjects(list);
    for (const OneTimeObject& entry : oneTimeObjects) {
        if (!entry.matchesPreviousLevel)
            continue;
        GardenObject* object = FindObject(entry.name);
        if (!object)
            continue;
        IPoint place;
        // An object without a place for this level keeps its old position and is still listed.
        if (OneTimePoint(entry, entry.positions, "place", place)) {
            object->x = static_cast<float>(place.x);
            object->y = static_cast<float>(place.y);
        }
        list.push_back(object);
    }
    for (int kind = 0; kind < static_cast<int>(purchaseKinds.size()); ++kind) {
        std::vector<GardenObject*> shown;
        AppendCurrentObjects(kind, shown);
        for (GardenObject* object : shown) {
            // The parent goes in ahead of its children, which are gathered in a list of their own.
            list.push_back(object);
            // CollectChildren puts the children in front of what it is given
            std::vector<GardenObject*> children;
            object->CollectChildren(children);
            list.insert(list.end(), children.begin(), children.end());
        }
    }
    for (int i = 0; i < ButterfliesInPlay(); ++i)
        if (GardenObject* object = butterflies[i].Object())
            list.push_back(object);
    return list;
}

// ---- one-time objects ---------------------------------------------------------------------------

IPoint Garden::GetColActivePos()
{
    // The first matching entry decides, even if it has no place for this level; later ones are not
    // tried. The same default point serves that case and the case of no match.
    for (const OneTimeObject& entry : oneTimeObjects)
        if (entry.matchesPreviousLevel) {
            IPoint place;
            return OneTimePoint(entry, entry.peoplePositions, "people's place", place) ? place : IPoint(132, 205);
        }
    return IPoint(132, 205);
}

std::string Garden::GetColActiveName()
{
    // Stops at the same entry as GetColActivePos, so name and place belong together. The name is
    // empty when nothing matches.
    for (const OneTimeObject& entry : oneTimeObjects)
        if (entry.matchesPreviousLevel)
            return entry.name;
    return std::string();
}
