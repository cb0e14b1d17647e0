#pragma once
// The scene of the hidden-object screen. For each level it reads the level's
// scene file, creates every picture as an item by its type name, works out
// which items can be asked for and in which random order, hands these things
// to find to the shopping list one at a time, takes the player's clicks,
// shows the idle hint and the hint position, and in developer mode lets the
// whole picture be shifted and writes the shift back into the scene file.
//
// The field reaches its screen by name (FindISpyScreen) at each use.

#include "ispy/ISpyItem.h"
#include "ispy/ISpyPurchase.h"

#include "core/Message.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TiXmlElement;
namespace Render {
class Texture;
}

// One level of the level map.
struct ISpyLevelInfo {
    std::string resourceGroup;
    std::string path;      // the scene file
    std::string group;     // an association of the scene file; empty: all
    std::string soundFile;
    int count = 20;        // items to find
    std::string dialog;
};

// One thing to find: what the list shows, the objects that satisfy it (any
// one of them found takes it off the list), and texts by remaining count.
class PurchaseEntry
{
public:
    void Reset();
    // Writes the name as "text" and one "objectId" child with "value" per
    // object into the element (the texts are not kept).
    void Save(TiXmlElement& element) const;
    // The reverse: name from "text", objects from the "objectId" children.
    void Load(const TiXmlElement& element);

    std::string name;
    std::vector<std::string> objectIds;
    std::vector<std::string> values;
};

// The name of the tutorial hint now due in the hidden-object mode (empty:
// none). Process-wide; the screen and the scene share it.
extern std::string ISpyTutorialStep;
// True while a tutorial window opened by the hidden-object screen shows; the
// scene's idle hint waits meanwhile.
extern bool ISpyTrainWindowShown;

class ISpyField
{
public:
    // Item creators by type name ("attributes"/"type" of a picture).
    typedef std::shared_ptr<ISpyItem> (*ItemCreator)(TiXmlElement* element, ISpyField* field);
    struct ItemType {
        const char* type;
        ItemCreator create; // null: the class is not here yet; the fallback is used
    };
    // The table, in the order types are looked up.
    static const std::vector<ItemType>& ItemTypes();

    // More pictures than this in one scene are not read.
    static constexpr int kMaxPictures = 10000;
    // A parent chain longer than this is not linked.
    static constexpr int kMaxParentDepth = 32;

    ISpyField();
    ~ISpyField();
    ISpyField(const ISpyField&) = delete;
    ISpyField& operator=(const ISpyField&) = delete;

    // Reads the level's scene file and builds the scene. The field keeps its
    // own copy of the level; its count is lowered to the objects on offer.
    void LoadScene(const ISpyLevelInfo& level);
    // The next thing to hand out, or a reset entry.
    PurchaseEntry NextPurchase();

    void Update(float dt);
    // The items not found, shifted by the edit shift, last to first, and in
    // edit mode the edit box.
    void Draw();
    // The shades of the found items, last to first.
    void DrawFoundShades();
    // The found items (flying to the list), first to last, and the effects.
    void DrawFound();
    bool MouseDown(const IPoint& point);
    void MouseMove(const IPoint& point);
    void AcceptMessage(const Message& message);
    // The first item the list wants that is still hidden, and whose kind is
    // not among `skipped`, takes a click as if the player had hit it; its
    // object id, or "" when the list wants none of them now.
    std::string FindOneWanted(const std::set<std::string>& skipped = {});
    // "Empty", or "NotEmpty" with the point "point" of a wanted item.
    Message GetHintPosition(const Message& query);
    // The scene's group of that name; null when there is none.
    const PurchaseEntry* Group(const std::string& name) const;
    // The first item of that object id; null when there is none.
    ISpyItem* ItemById(const std::string& objectId) const;
    // What a player clicks to bring the item out of the box or from behind
    // the door that hides it: the closed box it lies in, or the door that
    // stands before its own; null when nothing hides it so.
    ISpyItem* OpenerOf(ISpyItem* item) const;

    void SaveItems(TiXmlElement* element);
    void RestoreItems(TiXmlElement* element);
    // Drops the items and entries, kills the effects and releases the level's
    // resource group.
    void ClearResource();
    // Writes the edit shift into the scene file (nothing for a zero shift).
    void SaveShift();
    // The texture of the level's resource group by its name in the scene.
    Render::Texture* GetTexture(const std::string& name);

    int mode = 1; // 1 normal, 2 edit
    IPoint editShift;
    ISpyLevelInfo level;
    std::string resourceGroup;
    std::vector<std::shared_ptr<ISpyItem>> items;
    std::vector<PurchaseEntry> purchases; // the last is handed out next
    // The scene's groups whole, with their texts by count (a saved level
    // keeps only their names).
    std::vector<PurchaseEntry> groups;
    int handedOutCount = 0;
    EffectsContainer effects;
    float idleTime = 0.0f;
    float idleLimit = 7.0f;
    std::map<std::string, std::set<std::string>> associations;
    ISpyFlightCurves flightCurves; // read with every scene
    // An item the drawing leaves out (to see where it shows); null: none.
    const ISpyItem* leftOut = nullptr;

private:
    std::shared_ptr<ISpyItem> CreateItem(const std::string& type, bool findable, TiXmlElement* picture);
    void LinkParents(const std::vector<std::string>& parentIds);
    void FoundItem(int index);
    bool DevMode() const;

    // Grows whenever the items are replaced, so that a loop over them can
    // tell that the scene changed under it.
    unsigned generation = 0;
};
