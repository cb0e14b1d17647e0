/*
 * Turns one animal's element of an XML settings text into the tables of a PeopleParent.
 * LoadAnimalSettings fetches the bytes with ReadText and hands them to ReadAnimalSettingsText,
 * which parses them in place, finds the element and fills one table after another, the optional
 * ones as AnimalSettingsParts asks. A failure before the element is found returns with the
 * person's tables untouched; after that, a bad entry costs only itself. Problems go to Report, and
 * the caller gets no result to test.
 */
#include "fauna/AnimalSettings.h"

#include "base/CrashReport.h"
#include "people/LittlePeople.h"
#include "people/PeopleParent.h"
#include "people/SettingsXml.h"

#include "core/File.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/XmlDepth.h"

#include <rapidxml.hpp>

#include <cstdio>

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file.
const char* const kAnimalSettingsFile = "Animal_Settings.xml";

namespace {

// The file is small; anything longer or deeper is not one.
const std::size_t kMaxSize = 4 * 1024 * 1024;
const int kMaxDepth = 32;
// The pictures of an object, one per direction.
const int kProjectTextures = 8;

using settingsxml::Float;
using settingsxml::ForEach;
using settingsxml::Int;
using settingsxml::Text;

void Report(const std::string& source, const std::string& what, int line)
{
    ReportAssertion("Assertion failed", source + ": " + what, "AnimalSettings", line);
}

// A null parent gives null, so one lookup can follow another without a test between them: a text
// with no root ends as a missing animal element.
const GardenXmlNode* Child(const GardenXmlNode* parent, const char* name)
{
    for (const GardenXmlNode* e = parent ? parent->first_node(name) : nullptr; e; e = e->next_sibling(name))
        if (e->type() == rapidxml::node_element)
            return e;
    return nullptr;
}

// Accepts null, so the result of Child can be passed straight in and a missing element fails like
// a missing coordinate. On false `out` may be half filled and must be dropped.
bool ReadPoint(const GardenXmlNode* e, IPoint& out)
{
    return e && Int(e, "x", out.x) && Int(e, "y", out.y);
}

bool ReadArrowPoint(const GardenXmlNode* e, ArrowPoint& out)
{
    return Int(e, "x", out.position.x) && Int(e, "y", out.position.y) && Int(e, "arrow", out.arrow);
}

// The file's text through the file layer (a pack member first); false when
// it cannot be read or is too long.
bool ReadText(const std::string& file, std::vector<char>& text)
{
    File f(file);
    if (f.data) {
        if (static_cast<std::size_t>(f.size) > kMaxSize)
            return false;
        text.assign(f.data, f.data + f.size);
        return true;
    }
    if (!f.handle)
        return false;
    char piece[16384];
    std::size_t got = 0;
    while ((got = std::fread(piece, 1, sizeof piece, f.handle)) > 0) {
        text.insert(text.end(), piece, piece + got);
        // Tested after each piece, so a file that is too long is given up at most 16384 bytes past
        // the limit. The partial text left behind must not be used.
        if (text.size() > kMaxSize)
            return false;
    }
    return true;
}

void ReadRates(const GardenXmlNode* animal, const char* list, const char* one, std::vector<float>& out,
               const std::string& source)
{
    out.clear();
    const GardenXmlNode* rates = Child(animal, list);
    if (!rates) {
        Report(source, std::string("missing ") + list, __LINE__);
        return;
    }
    ForEach(rates, one, [&](const GardenXmlNode* e) {
        float v = 0.0f;
        if (Float(e, "v", v))
            out.push_back(v);
        else
            Report(source, std::string("missing ") + one + " v", __LINE__);
    });
}

void ReadAnimations(const GardenXmlNode* animal, const char* tag, PeopleParent::AnimationMap& out,
                    const std::string& source)
{
    out.clear();
    ForEach(animal, tag, [&](const GardenXmlNode* e) {
        std::string animName;
        if (!Text(e, "name", animName)) {
            Report(source, std::string("missing ") + tag + " name", __LINE__);
            return;
        }
        // Tested before the lookup, so a repeated name does not fetch an animation that emplace
        // would then discard.
        if (!out.count(animName))
            out.emplace(animName, Core::resourceManager.GetStreamingAnimation(animName));
    });
}

} // namespace

void LoadAnimalSettings(PeopleParent& person, const std::string& animal, const AnimalSettingsParts& parts,
                        std::vector<ArrowPoint>* ballPoints)
{
    std::vector<char> text;
    if (!ReadText(kAnimalSettingsFile, text)) {
        Report(kAnimalSettingsFile, "cannot be read", __LINE__);
        return;
    }
    ReadAnimalSettingsText(text, kAnimalSettingsFile, person, animal, parts, ballPoints);
}

void ReadAnimalSettingsText(std::vector<char>& text, const std::string& source, PeopleParent& person,
                            const std::string& animal, const AnimalSettingsParts& parts,
                            std::vector<ArrowPoint>* ballPoints)
{
    // rapidxml needs a zero-terminated buffer. An empty text becomes a lone terminator, which
    // parses to a document without a root and is reported as a missing element.
    if (text.empty() || text.back() != '\0')
        text.push_back('\0');
    // rapidxml descends into nested elements by recursion, so depth costs stack and has to be
    // limited before the parse. A depth of 32 passes and 33 is refused; the terminator is left out
    // of the length.
    if (XmlNestingDepth(text.data(), text.size() - 1) > kMaxDepth) {
        Report(source, "nested too deeply; not read", __LINE__);
        return;
    }
    // The nodes point into `text`, which the parse rewrites, so the buffer must stay unchanged
    // until the last table is filled and cannot be parsed a second time.
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        Report(source, std::string("not well-formed: ") + e.what(), __LINE__);
        return;
    }
    const GardenXmlNode* root = document.first_node();
    while (root && root->type() != rapidxml::node_element)
        root = root->next_sibling();
    const GardenXmlNode* element = Child(root, animal.c_str());
    if (!element) {
        Report(source, "no element " + animal, __LINE__);
        return;
    }

    if (parts.objects) {
        person.objectSets.clear();
        ForEach(element, "Object", [&](const GardenXmlNode* e) {
            std::string objectName;
            PointListSet set;
            if (!Text(e, "name", objectName) || !ReadPoint(Child(e, "StartPos"), set.startPos)) {
                Report(source, "an Object lacks its name or StartPos", __LINE__);
                return;
            }
            set.direction = 1;
            const GardenXmlNode* picture = Child(e, "ProjectTexture");
            // Stops at a picture without an id, so a gap leaves the list short and the size test
            // below rejects the whole object: with the third id missing, two pictures are held and
            // 2 < 8. A ninth picture is ignored.
            for (int i = 0; i < kProjectTextures && picture; ++i, picture = picture->next_sibling("ProjectTexture")) {
                std::string id;
                if (!Text(picture, "id", id))
                    break;
                set.projectTextures.push_back(Core::resourceManager.GetTexture("#" + id, true));
            }
            if (set.projectTextures.size() < static_cast<std::size_t>(kProjectTextures)) {
                Report(source, "the Object " + objectName + " needs eight ProjectTexture with an id", __LINE__);
                return;
            }
            person.objectSets.emplace(objectName, set);
        });
    }

    ReadRates(element, "WalkAnimV", "WalkAnimVOne", person.walkAnimRates, source);
    if (parts.runRates)
        ReadRates(element, "RunAnimV", "RunAnimVOne", person.runAnimRates, source);

    ReadAnimations(element, "WalkAnim", person.walkAnimations, source);
    ReadAnimations(element, "StayAnim", person.animations, source);

    person.animOffsets.clear();
    ForEach(element, "AnimOffset", [&](const GardenXmlNode* e) {
        std::string animName;
        IPoint plain;
        if (!Text(e, "name", animName) || !ReadPoint(Child(e, "Offset"), plain)) {
            Report(source, "an AnimOffset lacks its name or Offset", __LINE__);
            return;
        }
        // Without an OffsetMirror both facings share the plain offset: (3, -2) is stored as the
        // pair (3, -2), (3, -2). A mirror that is present but incomplete drops the whole entry
        // instead of falling back.
        IPoint mirror = plain;
        if (const GardenXmlNode* m = Child(e, "OffsetMirror")) {
            if (!ReadPoint(m, mirror)) {
                Report(source, "the OffsetMirror of " + animName + " lacks x or y", __LINE__);
                return;
            }
        }
        person.animOffsets.emplace(animName, std::make_pair(plain, mirror));
    });

    if (parts.purchasePoints) {
        person.outPurchasePoints.clear();
        const GardenXmlNode* points = Child(element, "OutPurchasePoints");
        if (!points)
            Report(source, "missing OutPurchasePoints", __LINE__);
        ForEach(points, "Purchase", [&](const GardenXmlNode* purchase) {
            std::string purchaseName;
            if (!Text(purchase, "name", purchaseName)) {
                Report(source, "a Purchase lacks its name", __LINE__);
                return;
            }
            const int kind = PersParent::GetPurchaseKind(purchaseName, true);
            // The key is the kind, not the name, so two names that map to one kind also count as
            // equal, and the second is skipped without a report.
            if (person.outPurchasePoints.count(kind))
                return;
            // Creates the list even if none of its points turns out valid, so such a Purchase
            // still claims its kind. Nothing else is added to the table while the inner loop uses
            // the reference.
            std::vector<OutPurchasePoint>& list = person.outPurchasePoints[kind];
            ForEach(purchase, "IPoint", [&](const GardenXmlNode* p) {
                ArrowPoint a;
                if (!ReadArrowPoint(p, a)) {
                    Report(source, "an IPoint of " + purchaseName + " lacks x, y or arrow", __LINE__);
                    return;
                }
                OutPurchasePoint point;
                point.point = a.position;
                point.arrow = a.arrow;
                list.push_back(point);
            });
        });
    }

    // Unless the flag is set and the pointer given, the caller's list is not even emptied.
    if (parts.ballPoints && ballPoints) {
        ballPoints->clear();
        const GardenXmlNode* points = Child(element, "BallPoints");
        if (!points)
            Report(source, "missing BallPoints", __LINE__);
        ForEach(points, "Point", [&](const GardenXmlNode* p) {
            ArrowPoint a;
            if (ReadArrowPoint(p, a))
                ballPoints->push_back(a);
            else
                Report(source, "a ball Point lacks x, y or arrow", __LINE__);
        });
    }
}
