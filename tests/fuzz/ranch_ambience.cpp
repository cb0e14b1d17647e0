// The ranch's ambience readers from outside. The first byte picks what the
// rest is: 0 the big tree's description (read, its state chosen for the
// ranches "0", "1" and "", updated and moved over), 1 a "Points" element
// (read, points added and removed -1 .. n + 1, saved and read again, which
// must give the same set), 2 a puddle element (its rings read, 500 updates
// with the rain on and off, its queries), 3 a walk grid for the editor
// (read, painted by a drag, saved into the target's folder and read again).
#include "base/GameInfo.h"
#include "fauna/PurchasePoints.h"
#include "people/PersParent.h"
#include "ranch/Garden.h"
#include "ranch/GardenRainObjects.h"
#include "ranch/MegaTree.h"
#include "../support/FuzzSupport.h"

#include "core/Log.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void NoBox(const std::string&, const std::string&) {}

struct World {
    World() : folder(fuzzsupport::OwnFolder("ranch_ambience"))
    {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        // Set before the first PersParent is made; Grid loads the path map itself.
        PersParent::mapsLoaded = true;
    }
    std::filesystem::path folder;
    fuzzsupport::SilentSounds sounds;
};

// The first element of the text, parsed in place; null when it does not
// parse.
const GardenXmlNode* Parse(std::vector<char>& text, rapidxml::xml_document<char>& document)
{
    // rapidxml reads up to a terminating zero, so one is added. A zero byte inside the input ends
    // the text there.
    text.push_back('\0');
    try {
        // The nodes point into text and parsing writes to it, so the vector must outlive the
        // document and not be resized. Callers declare it before the document for that reason.
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error&) {
        return nullptr;
    }
    // Also null when the text parses but holds no node, as an empty one does.
    return document.first_node();
}

void Tree(const uint8_t* data, size_t size)
{
    fuzzsupport::WriteFile("Tree.xml", data, size);
    MegaTree tree;
    tree.Load("Tree.xml");
    // Kept as a copy because gameInfo is shared by all inputs; the ranch is put back after the
    // loop.
    const std::string ranch = gameInfo.GetActiveRanchId();
    for (const char* id : {"0", "1", ""}) {
        gameInfo.SetActiveRanch(id);
        tree.ChooseState();
        std::vector<GardenObject*> objects;
        tree.GetObjects(objects);
        tree.SetActive(true);
        for (int i = 0; i < 5; ++i) {
            tree.Update(0.3f);
            tree.MouseMove(IPoint(100 * i, 100 * i));
        }
    }
    gameInfo.SetActiveRanch(ranch);
    // Loads into a tree that has already been used, so replacing earlier content is covered too.
    tree.Load("Tree.xml");
}

void Points(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    rapidxml::xml_document<char> document;
    const GardenXmlNode* element = Parse(text, document);
    if (!element)
        return;
    PurchasePoints set;
    set.LoadFromXml(element);
    // The input's length picks the list to edit, from 0 to 3.
    set.currentList = size % 4;
    const int count = static_cast<int>(set.points[set.currentList].size());
    set.AddPoint(Vector3(1, 2, 3), Vector3(4, 5, 6));
    // Goes downward so that a removal does not shift the indices still to come. Only even ones are
    // removed: a count of 3 starts at 5 and calls RemovePoint with 4, 2 and 0.
    for (int i = count + 2; i >= -1; --i)
        if (i % 2 == 0)
            set.RemovePoint(i);
    TiXmlElement parent("Root");
    set.SaveToXml(&parent);
    TiXmlPrinter printer;
    parent.Accept(&printer);
    std::vector<char> saved(printer.Str().begin(), printer.Str().end());
    rapidxml::xml_document<char> again;
    const GardenXmlNode* root = Parse(saved, again);
    if (!root || !root->first_node("Points"))
        std::abort();
    PurchasePoints copy;
    copy.LoadFromXml(root->first_node("Points"));
    // The round trip is judged by the set's own fields and by each list's size and point names;
    // coordinates are not compared.
    if (copy.name != set.name || copy.number != set.number || copy.otherPurchases != set.otherPurchases)
        std::abort();
    for (int list = 0; list < PurchasePoints::kVariants; ++list) {
        // Must come before the loop below, which indexes both lists with one counter.
        if (copy.points[list].size() != set.points[list].size())
            std::abort();
        for (size_t i = 0; i < copy.points[list].size(); ++i)
            if (copy.points[list][i].name != set.points[list][i].name)
                std::abort();
    }
}

void Puddle(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    rapidxml::xml_document<char> document;
    // May be null and is passed on as it is, so the attribute readers and LoadRings must accept a
    // null element.
    const GardenXmlNode* element = Parse(text, document);
    GardenPuddle puddle("GardenPuddle0");
    puddle.SetTexture(GardenAttribute(element, "texture"));
    puddle.LoadRings(element);
    puddle.x = static_cast<float>(GardenIntAttribute(element, "x", 0));
    puddle.y = static_cast<float>(GardenIntAttribute(element, "y", 0));
    Garden garden("Garden");
    for (int i = 0; i < 500; ++i) {
        // Rain changes every 100 updates: on for 0 to 99, off for 100 to 199, and on again in the
        // last hundred. While it is on, the strength climbs from 0.3 to 1.0 over eight updates,
        // then starts over.
        garden.raining = (i / 100) % 2 == 0;
        garden.rainCurrentStrength = garden.raining ? 0.3f + 0.1f * static_cast<float>(i % 8) : 0.0f;
        puddle.Update(0.1f);
        // Ten rounds of queries and presses, five in each of the first hundreds' two halves of the
        // run: step 150 asks with the dog at (150, 350) and presses 3 to the right of the puddle's
        // position.
        if (i % 50 == 0) {
            Message query("GetPos");
            query.getVariables().setPoint("posDog", IPoint(i, 500 - i));
            puddle.QueryState(query);
            puddle.QueryState(Message("GetAlpha"));
            puddle.MouseDown(IPoint(static_cast<int>(puddle.x) + i % 7, static_cast<int>(puddle.y) + i % 5));
        }
    }
    // Arrives while the garden is still raining, since the last update had the rain on.
    puddle.AcceptMessage(Message("Reset"));
}

void Grid(const uint8_t* data, size_t size)
{
    fuzzsupport::WriteFile("PathMap.xml", data, size);
    PersParent::LoadPathMap();
    PersParent person(1);
    person.CuryBoundEditor = static_cast<int>(size % 50);
    // One press at (0, 0) and nine moves, ending at (540, 360). The release then comes back at (0,
    // 0), away from the last move.
    for (int i = 0; i < 10; ++i) {
        const IPoint at(60 * i, 40 * i);
        if (i == 0)
            person.OnEditorMouseDown(at);
        else
            person.OnEditorMouseMove(at);
    }
    person.OnEditorMouseUp(IPoint(0, 0));
    // Counted after the painting, so the reloaded map is held against what was saved. Only the
    // number of lines is compared, and only when saving succeeded.
    const size_t lines = PersParent::pathMap.size();
    if (PersParent::SavePathMap()) {
        PersParent::LoadPathMap();
        if (PersParent::pathMap.size() != lines)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 1)
        return 0;
    // Named so that it lives until the return; the targets open their files by relative names.
    fuzzsupport::InFolder inside(world.folder);
    // Any first byte is valid: 5 gives 5 % 4 = 1, a point set. The rest may be empty, and each
    // target must cope with a size of 0.
    switch (data[0] % 4) {
    case 0: Tree(data + 1, size - 1); break;
    case 1: Points(data + 1, size - 1); break;
    case 2: Puddle(data + 1, size - 1); break;
    default: Grid(data + 1, size - 1); break;
    }
    return 0;
}
