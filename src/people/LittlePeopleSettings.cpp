// The ranch hand's settings file: the common elements of every character,
// then his own tables: what he carries and how it is drawn in his hands,
// where he puts things down, the points and paths of his behaviours and his
// phrase sets. A missing required element or attribute is reported and that
// element skipped; the rest of the file is still read.
#include "people/LittlePeople.h"
#include "people/SettingsXml.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"

#include "core/IResourceManager.h"
#include "core/Log.h"

#include <rapidxml.hpp>

namespace {

const char* const kSettingsFile = "Vurir_Settings.xml";
// That is 4,194,304 bytes. This limit and the depth below are handed to the reader in
// LoadSettings, before any of the text is parsed here.
const std::size_t kMaxSettingsSize = 4 * 1024 * 1024;
const int kMaxSettingsDepth = 24;

// __LINE__ is the line of this helper, so its reports carry the same line number whichever element
// was at fault. The source and the wording of what must therefore be enough to find the element.
void Missing(const std::string& source, const std::string& what)
{
    ReportAssertion("Assertion failed", source + ": missing " + what, "LittlePeople", __LINE__);
}

const GardenXmlNode* Child(const GardenXmlNode* parent, const char* name)
{
    // A null parent gives null, so lookups can be chained without a check at each level. With
    // several children of one name only the first is returned.
    return parent ? parent->first_node(name) : nullptr;
}

// A required child: reported when absent.
const GardenXmlNode* Required(const GardenXmlNode* parent, const char* name, const std::string& source,
                              const std::string& where)
{
    const GardenXmlNode* child = Child(parent, name);
    // An absent parent was looked up earlier, so its children stay silent. A file without
    // DropPoints gives one report here, not five.
    if (!child && parent)
        Missing(source, where + name);
    return child;
}

using settingsxml::Float;
using settingsxml::ForEach;
using settingsxml::Int;
using settingsxml::Text;

// A flag set only by the exact text "true"; false when the attribute is absent.
bool Flag(const GardenXmlNode* e, const char* attr, bool& out)
{
    // The return value tells whether the attribute was there; the flag itself goes to out. A value
    // of "1" or "True" returns true with out set to false.
    std::string text;
    if (!Text(e, attr, text))
        return false;
    out = text == "true";
    return true;
}

// The optional x and y of a point element (0 when absent).
IPoint PointOf(const GardenXmlNode* e)
{
    return IPoint(GardenIntAttribute(e, "x", 0), GardenIntAttribute(e, "y", 0));
}

// The required float x and y of an offset.
bool Offset(const GardenXmlNode* e, FPoint& out) { return Float(e, "x", out.x) && Float(e, "y", out.y); }

// An id of "can" is requested as "#can". The raw pointers are stored in the object tables, and
// nothing here frees them.
Render::Texture* HashTexture(const std::string& id) { return Core::resourceManager.GetTexture("#" + id); }

} // namespace

void LittlePeople::LoadSettings()
{
    std::vector<char> text;
    bool found = false;
    // On failure the function leaves before LoadSettingsText, which does the clearing, so tables
    // from an earlier load stay as they were.
    if (!ReadBoundedXmlText(kSettingsFile, text, kMaxSettingsSize, kMaxSettingsDepth, found))
        return;
    LoadSettingsText(text, kSettingsFile);
}

// Runs the common reader first, empties the ranch hand's own tables, then parses a second copy and
// fills them section by section. The sections do not depend on one another: an absent one reaches
// ForEach as a null parent and its table simply stays empty.
void LittlePeople::LoadSettingsText(const std::vector<char>& source, const std::string& name)
{
    // The common reader parses its own copy in place.
    std::vector<char> common(source);
    ReadCommonSettingsText(common, name);

    // Cleared before the parse, so a second load does not append to the lists or mix old names
    // with new. If the text then fails to parse, the tables are left empty and do not keep the
    // former contents.
    usableObjects.clear();
    for (auto& list : dropPoints)
        list.clear();
    otherDropPoints.clear();
    wateringGroups.clear();
    watercanPath.Clear();
    watercanPathMirror.Clear();
    streamAngle.Clear();
    shearPoints.clear();
    shearsEffectPath.Clear();
    greetingPoints.clear();
    henFeedPoints.clear();
    henFeedPaths.clear();
    dartsPoints.clear();
    dogTalkPoints.clear();
    butterflyPoints.clear();
    phraseSets.clear();
    trainPoints.clear();

    // rapidxml parses in place and its nodes point into this buffer. It has to outlive every use
    // of root, so it is declared before the document and what is kept goes into std::string or
    // numbers.
    std::vector<char> text(source);
    rapidxml::xml_document<char> document;
    const GardenXmlNode* root = settingsxml::ParseRoot(text, document);
    if (!root)
        return;

    // ---- what he carries
    ForEach(Required(root, "PeopleObjects", name, ""), "Object", [&](const GardenXmlNode* e) {
        std::string objectName;
        const GardenXmlNode* start = Child(e, "StartPos");
        if (!Text(e, "name", objectName) || !start) {
            Missing(name, "Object name or StartPos");
            return;
        }
        UsableObject entry;
        entry.place = PointOf(start);
        // The direction is fixed and not read from the file. OnWalkToObject passes it on as the
        // direction of the walk to the object.
        entry.direction = 1;
        // A return inside the nested lambda only ends that one texture, so this flag carries the
        // failure out. The remaining textures and offsets are still read and reported, and then
        // the whole object is left out. A bad offset is milder: only that offset is lost.
        bool ok = true;
        ForEach(e, "ProjectTexture", [&](const GardenXmlNode* t) {
            std::string id, inHand;
            if (!Text(t, "id", id) || !Text(t, "idInHand", inHand)) {
                Missing(name, "ProjectTexture id or idInHand of " + objectName);
                ok = false;
                return;
            }
            // Both textures are added in the same step, so one index finds the matching pair in
            // the two lists.
            entry.textures.push_back(HashTexture(id));
            entry.inHandTextures.push_back(HashTexture(inHand));
        });
        for (const char* tag : {"StayToWalkOffset", "WalkOffset"}) {
            // The first letter picks the list: "StayToWalkOffset" fills standToWalkOffsets and
            // "WalkOffset" fills walkOffsets. Another tag in this loop would need a different test
            // if it also began with S.
            std::vector<std::vector<FPoint>>& lists = tag[0] == 'S' ? entry.standToWalkOffsets : entry.walkOffsets;
            ForEach(e, tag, [&](const GardenXmlNode* list) {
                std::vector<FPoint> points;
                ForEach(list, "Offset", [&](const GardenXmlNode* o) {
                    FPoint p;
                    if (Offset(o, p))
                        points.push_back(p);
                    else
                        Missing(name, std::string("Offset x or y in ") + tag + " of " + objectName);
                });
                // Added even when no offset was valid, so the outer index still follows the order
                // of the elements in the file. Within a list, points after a skipped one move up
                // by one.
                lists.push_back(points);
            });
        }
        ForEach(e, "StayOffset", [&](const GardenXmlNode* o) {
            FPoint p;
            if (Offset(o, p))
                entry.standOffsets.push_back(p);
            else
                Missing(name, "StayOffset x or y of " + objectName);
        });
        if (ok)
            usableObjects.emplace(objectName, entry);
    });

    // ---- where he puts things down
    const GardenXmlNode* drops = Required(root, "DropPoints", name, "");
    // The order is a contract with AddDropActionInPoint, which uses index 0 for "Leyka", 1 for
    // "Vedro" and 2 for "Box". Changing it here alone would send him to the wrong points.
    const char* const kDropLists[3] = {"Watercan", "Vedro", "Box"};
    for (int i = 0; i < 3; ++i) {
        ForEach(Required(drops, kDropLists[i], name, "DropPoints "), "Point", [&](const GardenXmlNode* e) {
            std::string pointName;
            if (!Text(e, "name", pointName)) {
                Missing(name, std::string("Point name in DropPoints ") + kDropLists[i]);
                return;
            }
            std::vector<ArrowPoint> points;
            ForEach(e, "IPoint", [&](const GardenXmlNode* p) {
                ArrowPoint point;
                point.position = PointOf(p);
                if (Int(p, "arrow", point.arrow))
                    points.push_back(point);
                else
                    Missing(name, "IPoint arrow in DropPoints " + pointName);
            });
            // A named point is stored even if none of its IPoints had an arrow.
            // AddDropActionInPoint then meets an empty list, reports it and adds no walk.
            dropPoints[i].emplace(pointName, points);
        });
    }
    // These points have no names. AddDropActionInPoint uses them for "Shovel" and "Honey", and
    // OnWalkToObject picks among them when an object's place is one of them.
    ForEach(Required(drops, "Other", name, "DropPoints "), "Point", [&](const GardenXmlNode* e) {
        ArrowPoint point;
        point.position = PointOf(e);
        if (Int(e, "arrow", point.arrow))
            otherDropPoints.push_back(point);
        else
            Missing(name, "Point arrow in DropPoints Other");
    });

    // Fetched with Child, so its absence is not reported by this function. The Required calls
    // below then get a null parent and stay silent too.
    const GardenXmlNode* behaviour = Child(root, "Behaviour");

    // ---- watering
    const GardenXmlNode* watercan = Required(behaviour, "Watercan", name, "Behaviour ");
    ForEach(Required(watercan, "WatercanObjects", name, "Watercan "), "Object", [&](const GardenXmlNode* e) {
        std::string objectName;
        Text(e, "name", objectName);
        const GardenXmlNode* positions = Child(e, "Positions");
        if (!positions) {
            Missing(name, "Positions of WatercanObjects Object " + objectName);
            return;
        }
        std::vector<WateringPosition> group;
        ForEach(positions, "IPoint", [&](const GardenXmlNode* p) {
            WateringPosition position;
            // A group is a bare list, so each position carries the object's name. RunWatercan
            // identifies a group by the name in its first position.
            position.objectName = objectName;
            position.position = PointOf(p);
            if (Flag(p, "leftToRight", position.leftToRight) && Float(p, "yBound", position.yBound))
                group.push_back(position);
            else
                Missing(name, "IPoint leftToRight or yBound of " + objectName);
        });
        // A group whose positions were all rejected is still added, which is why RunWatercan tests
        // for empty before it reads the first position.
        wateringGroups.push_back(group);
    });
    ForEach(Required(watercan, "WatercanPath", name, "Watercan "), "IPoint", [&](const GardenXmlNode* p) {
        float angle = 0.0f;
        // The angle is checked before anything is added, so a path point and its stream angle come
        // in together or not at all. Adding the point first would leave the path and streamAngle
        // out of step.
        if (!Float(p, "angle", angle)) {
            Missing(name, "IPoint angle of WatercanPath");
            return;
        }
        const IPoint at = PointOf(p);
        watercanPath.AddPointTwice(Vector3(static_cast<float>(at.x), static_cast<float>(at.y), 0.0f));
        streamAngle.addKey(angle);
    });
    // The mirrored path brings no angles of its own; streamAngle is filled from WatercanPath
    // alone.
    ForEach(Required(watercan, "WatercanPathMirror", name, "Watercan "), "IPoint", [&](const GardenXmlNode* p) {
        const IPoint at = PointOf(p);
        watercanPathMirror.AddPointTwice(Vector3(static_cast<float>(at.x), static_cast<float>(at.y), 0.0f));
    });
    // Computed once after the last point, because a tangent depends on the neighbouring points.
    // With no Watercan element these calls run on empty paths.
    watercanPath.ComputeTangents(false);
    watercanPathMirror.ComputeTangents(false);
    streamAngle.CalculateGradient(false);

    // ---- shears
    const GardenXmlNode* shears = Required(behaviour, "Shears", name, "Behaviour ");
    ForEach(shears, "IPoint", [&](const GardenXmlNode* p) {
        ShearPoint point;
        point.position = PointOf(p);
        if (Flag(p, "mirror", point.mirror) && Text(p, "namePoint", point.pointName) &&
            Text(p, "nameObject", point.objectName))
            shearPoints.push_back(point);
        else
            Missing(name, "Shears IPoint mirror, namePoint or nameObject");
    });
    // MoveEffect elements sit beside the IPoints in the same parent and are told apart by tag
    // alone. They have no required attribute, so none is reported.
    ForEach(shears, "MoveEffect", [&](const GardenXmlNode* p) {
        const IPoint at = PointOf(p);
        shearsEffectPath.AddPointTwice(Vector3(static_cast<float>(at.x), static_cast<float>(at.y), 0.0f));
    });
    shearsEffectPath.ComputeTangents(false);

    // ---- greeting the player
    ForEach(Required(behaviour, "StayPoint", name, "Behaviour "), "Point", [&](const GardenXmlNode* e) {
        GreetingPoint point;
        bool ok = Text(e, "namePoint", point.pointName) && Text(e, "person", point.person) &&
                  Text(e, "tree", point.tree) && Int(e, "firstVertex", point.firstVertex);
        // Pairs each tag with the address of the matching member of point, so one loop body fills
        // all three. The pointers are valid because point outlives the loop.
        for (auto& who : {std::make_pair("PosVurir", &point.vurir), std::make_pair("PosTom", &point.tom),
                          std::make_pair("PosDog", &point.dog)}) {
            const GardenXmlNode* pos = Child(e, who.first);
            // ok is tested first, so a failure above skips the three positions and the point gets
            // a single report.
            if (!ok || !pos || !Int(pos, "arrow", who.second->arrow)) {
                ok = false;
                break;
            }
            who.second->position = PointOf(pos);
        }
        if (ok)
            greetingPoints.push_back(point);
        else
            Missing(name, "StayPoint Point namePoint, person, tree, firstVertex, or PosVurir, PosTom, PosDog");
    });

    // ---- feeding the hens
    const GardenXmlNode* feedHen = Required(behaviour, "FeedHen", name, "Behaviour ");
    ForEach(feedHen, "IPoint", [&](const GardenXmlNode* p) {
        HenFeedPoint point;
        point.position = PointOf(p);
        if (Text(p, "namePoint", point.pointName) && Flag(p, "mirror", point.mirror) && Int(p, "arrow", point.arrow))
            henFeedPoints.push_back(point);
        else
            Missing(name, "FeedHen IPoint namePoint, mirror or arrow");
    });
    ForEach(feedHen, "FeedHenPath", [&](const GardenXmlNode* e) {
        std::string pathName;
        if (!Text(e, "name", pathName)) {
            Missing(name, "FeedHenPath name");
            return;
        }
        // The keys follow the order of the IPoints in the file, and the gradient is calculated
        // only when the last one is in.
        SplinePath<FPoint> spline;
        ForEach(e, "IPoint", [&](const GardenXmlNode* p) {
            const IPoint at = PointOf(p);
            spline.addKey(FPoint(static_cast<float>(at.x), static_cast<float>(at.y)));
        });
        spline.CalculateGradient(false);
        henFeedPaths.emplace(pathName, spline);
    });

    // ---- his active phrases: the first of a name stays (the common reader
    // kept it); a repeated name is reported.
    std::set<std::string> phraseNames;
    // This loop stores nothing and only looks for repeats. The set spans all groups, so a name
    // used once in each of two groups is reported as well.
    const GardenXmlNode* active = Child(behaviour, "ActiveTalking");
    for (const GardenXmlNode* group = active ? active->first_node() : nullptr; group; group = group->next_sibling()) {
        // first_node without a name also returns text and other non-element nodes, which hold no
        // phrases.
        if (group->type() != rapidxml::node_element)
            continue;
        ForEach(group, "Phrase", [&](const GardenXmlNode* phrase) {
            std::string phraseName;
            if (Text(phrase, "namePhrase", phraseName) && !phraseNames.insert(phraseName).second)
                ReportAssertion("Assertion failed", "Vurir: such ActiveTalking phrase already exist: " + phraseName,
                                "LittlePeople", __LINE__);
        });
    }

    // ---- darts
    ForEach(Required(behaviour, "Darts", name, "Behaviour "), "IPoint", [&](const GardenXmlNode* p) {
        std::string pointName;
        ArrowPoint point;
        point.position = PointOf(p);
        if (Text(p, "name", pointName) && Int(p, "arrow", point.arrow))
            dartsPoints.emplace(pointName, point);
        else
            Missing(name, "Darts IPoint name or arrow");
    });

    // ---- talking with the dog
    ForEach(Required(behaviour, "TalkWithDog", name, "Behaviour "), "Point", [&](const GardenXmlNode* e) {
        DogTalkPoint point;
        const GardenXmlNode* people = Child(e, "PosPeople");
        const GardenXmlNode* dog = Child(e, "PosDog");
        // Everything is tested before PointOf is called, since PointOf reads its node and both
        // children may be null.
        if (!Text(e, "namePoint", point.pointName) || !Flag(e, "peopleSit", point.peopleSit) ||
            !Int(e, "arrowPeople", point.arrowPeople) || !Int(e, "arrowDog", point.arrowDog) || !people || !dog) {
            Missing(name, "TalkWithDog Point namePoint, peopleSit, arrowPeople, arrowDog, PosPeople or PosDog");
            return;
        }
        point.people = PointOf(people);
        point.dog = PointOf(dog);
        dogTalkPoints.push_back(point);
    });

    // ---- butterflies
    ForEach(Required(behaviour, "PlayButterfly", name, "Behaviour "), "PointPlay", [&](const GardenXmlNode* e) {
        ArrowPoint point;
        const GardenXmlNode* people = Child(e, "PosPeople");
        if (!Int(e, "arrowPeople", point.arrow) || !people) {
            Missing(name, "PlayButterfly PointPlay arrowPeople or PosPeople");
            return;
        }
        // The stored point is put together from two elements: the arrow from PointPlay itself, the
        // position from its PosPeople child.
        point.position = PointOf(people);
        butterflyPoints.push_back(point);
    });

    // ---- phrase sets
    ForEach(Required(behaviour, "PhrasePacks", name, "Behaviour "), "Pack", [&](const GardenXmlNode* e) {
        std::string packName;
        if (!Text(e, "name", packName)) {
            Missing(name, "PhrasePacks Pack name");
            return;
        }
        PhraseSet set;
        ForEach(e, "Phrase", [&](const GardenXmlNode* p) {
            SetPhrase phrase;
            if (!Text(p, "textId", phrase.textId) || !Float(p, "probability", phrase.probability)) {
                Missing(name, "Phrase textId or probability in pack " + packName);
                return;
            }
            // Both values start out equal: a probability of 0.5 in the file gives 0.5 in each.
            phrase.maxProbability = phrase.probability;
            phrase.timeOnScreen = GardenFloatAttribute(p, "timeOnScreen", 8.0f);
            phrase.onSelectMul = GardenFloatAttribute(p, "onSelectMul", 0.1f);
            phrase.pause = GardenFloatAttribute(p, "pause", 0.0f);
            ForEach(p, "Purchase", [&](const GardenXmlNode* c) {
                PurchaseCondition condition;
                std::string id, sign;
                if (!Text(c, "id", id) || !Int(c, "iteration", condition.iteration) || !Text(c, "sign", sign)) {
                    Missing(name, "Purchase id, iteration or sign in pack " + packName);
                    // Leaves only this Purchase; the phrase is still added with its other
                    // conditions.
                    return;
                }
                condition.kind = GetPurchaseKind(id, true);
                // Only the exact sign "==" gives true; with any other text, such as "!=", equal is
                // false.
                condition.equal = sign == "==";
                phrase.conditions.push_back(condition);
            });
            set.phrases.push_back(phrase);
        });
        phraseSets.emplace(packName, set);
    });

    // ---- the tutorial's points: the last of a name wins
    ForEach(Required(root, "Train", name, ""), "Point", [&](const GardenXmlNode* e) {
        std::string pointName;
        ArrowPoint point;
        point.position = PointOf(e);
        // Assigning through the index replaces an earlier point of the same name, unlike the
        // emplace calls used for the other named tables.
        if (Text(e, "name", pointName) && Int(e, "arrow", point.arrow))
            trainPoints[pointName] = point;
        else
            Missing(name, "Train Point name or arrow");
    });
}
