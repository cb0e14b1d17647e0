/*
 * Runs one hidden-object scene: it builds the items from the scene's XML, hands out the things to
 * find, and passes time, clicks and messages to the items. LoadScene fills the item list, the
 * shuffled purchases and the groups; NextPurchase then takes entries from the end of the shuffled
 * list. RestoreItems works on a scene already loaded. A call into an item may replace the whole
 * scene, so the loops compare the generation counter, which ClearResource raises, and hold a
 * shared pointer to the item they are calling.
 */
#include "ispy/ISpyField.h"

#include "base/CrashReport.h"
#include "base/GameSounds.h"
#include "ispy/ISpyBox.h"
#include "ispy/ISpyClock.h"
#include "ispy/ISpyItemsDecor.h"
#include "ispy/ISpyItemsPointer.h"
#include "ispy/ISpyItemsRoll.h"
#include "ispy/ISpyMovingPurchase.h"
#include "ispy/ISpyPurchaseSetkaWithMoving.h"

#include "app/Input.h"
#include "core/Convert.h"
#include "core/DiskIndex.h"
#include "core/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "gui/Widget.h"
#include "platform/DurableFile.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

std::string ISpyTutorialStep;
// While this is true, Update holds the idle time at zero, so no idle hint appears.
bool ISpyTrainWindowShown = false;

namespace {

const char* const kSource = "ISpyField";

// Developer keys of the edit mode.
const int kKeyF2 = -113;
const int kKeyEscape = -27;
const int kKeyLeft = -37;
const int kKeyUp = -38;
const int kKeyRight = -39;
const int kKeyDown = -40;

void LogField(const std::string& text)
{
    appLog.WriteError(kSource, text);
}

std::string AttributeText(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? std::string(value) : std::string();
}

template <class Item> std::shared_ptr<ISpyItem> Make(TiXmlElement* element, ISpyField* field)
{
    return std::make_shared<Item>(element, field);
}

// A "KeyPress" code: the decimal text of the message's data.
bool KeyCode(const std::string& text, int& code)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || value < -100000 || value > 100000)
        return false;
    code = int(value);
    return true;
}

// The disk name a scene file is written back to.
std::string WritablePath(const std::string& path)
{
    std::string found = FindDiskPath(path);
    if (!found.empty())
        return found;
    found = path;
    std::replace(found.begin(), found.end(), '\\', '/');
    return found;
}

} // namespace

// ---- PurchaseEntry -----------------------------------------------------------------

void PurchaseEntry::Reset()
{
    name.clear();
    objectIds.clear();
    values.clear();
}

// The values are not written. RestoreItems takes them again from the loaded group of the same
// name.
void PurchaseEntry::Save(TiXmlElement& element) const
{
    element.SetAttribute("text", name);
    for (const std::string& id : objectIds) {
        TiXmlElement object("objectId");
        object.SetAttribute("value", id);
        element.InsertEndChild(object);
    }
}

void PurchaseEntry::Load(const TiXmlElement& element)
{
    // Load appends ids, so an entry that is used again must be emptied first.
    Reset();
    name = AttributeText(&element, "text");
    for (const TiXmlElement* object = element.FirstChildElement("objectId"); object;
         object = object->NextSiblingElement("objectId"))
        objectIds.push_back(AttributeText(object, "value"));
}

// ---- ISpyField ---------------------------------------------------------------------

const std::vector<ISpyField::ItemType>& ISpyField::ItemTypes()
{
    // Types whose classes are not here yet have no creator: their pictures
    // become plain or findable items until the class arrives.
    static const std::vector<ItemType> types = {
        {"Shade", &Make<ISpyShade>},
        {"LightRays", &Make<ISpyLightRays>},
        {"Sound", &Make<ISpySound>},
        {"Moving", &Make<ISpyMovingPurchase>},
        {"Moving2", &Make<ISpyMovingPurchase2>},
        {"MovingWithLight", &Make<ISpyMovingWithLight>},
        {"Deformation", &Make<ISpyDeformationPurchase>},
        {"DeformationSetka", &Make<ISpyPurchaseSetkaWithMoving>},
        {"Lenta", &Make<ISpyLenta>},
        {"Lamp", &Make<ISpyLamp>},
        {"Wind", &Make<ISpyWind>},
        {"Globus", &Make<ISpyGlobus>},
        {"Kompas", &Make<ISpyKompas>},
        {"Effect", &Make<ISpyClickEffect>},
        {"Spray", &Make<ISpySpray>},
        {"ConstEffect", &Make<ISpyConstEffect>},
        {"Trophy", &Make<ISpyTrophy>},
        {"Plopeller", &Make<ISpyPlopeller>},
        {"Cloud", &Make<ISpyCloud>},
        {"Tree", &Make<ISpyTree>},
        {"Roll", &Make<ISpyRoll>},
        {"RollRotate", &Make<ISpyRollRotate>},
        {"RollRotateWater", &Make<ISpyRollRotateWater>},
        {"Bubble2", &Make<ISpyBubble>},
        {"Clock", &Make<ISpyClock>},
        {"Box", &Make<ISpyBox>},
        {"BoxChild", &Make<ISpyBoxChild>},
        {"ISpyBoxAnim", &Make<ISpyBoxAnim>},
        {"BoxAnimNew", &Make<ISpyBoxAnimNew>},
        {"BoxAnimNewChild", &Make<ISpyBoxAnimNewChild>},
    };
    return types;
}

ISpyField::ISpyField() = default;

ISpyField::~ISpyField()
{
    ClearResource();
}

bool ISpyField::DevMode() const
{
    return gameInfoInstance != nullptr && gameInfoInstance->getGlobalBool("DevMode", false);
}

// A type that is not in the table, the empty one included, falls through to a plain item, or to a
// findable one when the picture asks for it.
std::shared_ptr<ISpyItem> ISpyField::CreateItem(const std::string& type, bool findable, TiXmlElement* picture)
{
    for (const ItemType& entry : ItemTypes()) {
        if (type != entry.type)
            continue;
        if (entry.create)
            return entry.create(picture, this);
        // The set is static, so a type is reported once for the whole run and not once per scene.
        static std::set<std::string> reported;
        if (reported.insert(type).second)
            LogField("the item type \"" + type + "\" is not available; its pictures are shown as " +
                     (findable ? "findable" : "plain") + " items");
        break;
    }
    if (findable)
        return std::make_shared<ISpyPurchase>(picture, this);
    return std::make_shared<ISpyItem>(picture, this);
}

// Replaces the current scene. If the file cannot be read, the field is left with no items and
// nothing to find, though level already holds the requested scene.
void ISpyField::LoadScene(const ISpyLevelInfo& levelInfo)
{
    // A copy first: the caller's level may live in this field.
    const ISpyLevelInfo requested = levelInfo;
    ClearResource();
    idleTime = 0.0f;
    handedOutCount = 0;
    level = requested;
    resourceGroup = level.resourceGroup;

    TiXmlDocument doc;
    std::string problem;
    if (!LoadISpyXml(level.path, doc, &problem)) {
        // A missing file is reported by the assertion below, so only other problems, such as a
        // damaged file, are logged separately.
        if (problem != level.path + " not found")
            LogField(problem);
        ReportAssertion("Assertion failed", "File " + level.path + " not found", kSource, __LINE__);
        return;
    }
    TiXmlElement* root = doc.RootElement();

    // The pictures are uploaded before any item is made, because constructors such as the clock's
    // look up their textures.
    if (!resourceGroup.empty())
        Core::resourceManager.UploadGroup(resourceGroup);
    flightCurves.Read();

    associations.clear();
    if (TiXmlElement* list = root->FirstChildElement("associations")) {
        for (TiXmlElement* association = list->FirstChildElement("association"); association;
             association = association->NextSiblingElement("association")) {
            std::set<std::string>& values = associations[AttributeText(association, "name")];
            for (TiXmlElement* numeral = association->FirstChildElement("numeral"); numeral;
                 numeral = numeral->NextSiblingElement("numeral"))
                values.insert(AttributeText(numeral, "value"));
        }
    }

    // Collects the texts of each named group ahead of the pictures, so that a group's entry can
    // take them when its first picture turns up.
    std::map<std::string, std::vector<std::string>> groupTexts;
    for (TiXmlElement* groups = root->FirstChildElement("groups"); groups;
         groups = groups->NextSiblingElement("groups")) {
        for (TiXmlElement* group = groups->FirstChildElement("group"); group;
             group = group->NextSiblingElement("group")) {
            std::vector<std::string>& texts = groupTexts[AttributeText(group, "name")];
            for (TiXmlElement* numeral = group->FirstChildElement("numeral"); numeral;
                 numeral = numeral->NextSiblingElement("numeral"))
                texts.push_back(AttributeText(numeral, "value"));
        }
    }

    // A level with a group name offers only what the association of that name lists. If there is
    // no such association, the offered set is empty and nothing is put on the list; a level
    // without a group name offers everything.
    const bool filtered = !level.group.empty();
    const std::set<std::string> noValues;
    auto found = associations.find(level.group);
    const std::set<std::string>& offered = found != associations.end() ? found->second : noValues;

    std::vector<PurchaseEntry> groupEntries;
    std::vector<std::string> parentIds;
    int pictures = 0;
    TiXmlElement* objects = root->FirstChildElement("objects");
    for (TiXmlElement* picture = objects ? objects->FirstChildElement("picture") : nullptr; picture;
         picture = picture->NextSiblingElement("picture")) {
        // Pictures that are left out below for want of an "objectId" count towards this limit too.
        if (++pictures > kMaxPictures) {
            LogField(level.path + " has more than " + std::to_string(kMaxPictures) + " pictures; the rest are left out");
            break;
        }
        const char* objectId = picture->Attribute("objectId");
        if (!objectId || !*objectId) {
            LogField(level.path + ": a picture without \"objectId\" is left out");
            continue;
        }
        const char* nameText = picture->Attribute("name");
        const char* groupText = picture->Attribute("group");
        // An empty "name" does not make a picture findable, but a "group" attribute does, even
        // when its text is empty.
        const bool findable = (nameText && *nameText) || groupText;

        if (groupText) {
            auto entry = std::find_if(groupEntries.begin(), groupEntries.end(),
                                      [groupText](const PurchaseEntry& e) { return e.name == groupText; });
            if (entry == groupEntries.end()) {
                PurchaseEntry fresh;
                fresh.name = groupText;
                auto texts = groupTexts.find(groupText);
                if (texts != groupTexts.end())
                    fresh.values = texts->second;
                groupEntries.push_back(fresh);
                entry = groupEntries.end() - 1;
            }
            entry->objectIds.push_back(objectId);
        }

        TiXmlElement* attributes = picture->FirstChildElement("attributes");
        const std::string type = AttributeText(attributes, "type");
        std::shared_ptr<ISpyItem> item = CreateItem(type, findable, picture);
        items.push_back(item);
        const std::string parentId = AttributeText(attributes, "parentID");
        if (!parentId.empty())
            item->SetParentName(parentId);
        // Pushed for every item, even when empty, because LinkParents matches parentIds to items
        // by index.
        parentIds.push_back(parentId);

        // A picture in a group gets no entry of its own; the group's entry, added after the loop,
        // stands for it. Single items are filtered by object id, groups by name.
        if (findable && !groupText && (!filtered || offered.count(item->objectId))) {
            PurchaseEntry own;
            own.name = item->name;
            own.objectIds.push_back(item->objectId);
            purchases.push_back(own);
        }
    }
    for (const PurchaseEntry& entry : groupEntries)
        if (!filtered || offered.count(entry.name))
            purchases.push_back(entry);
    // All groups are kept, including those the filter left off the list, so Group can find them
    // later.
    groups = groupEntries;

    LinkParents(parentIds);

    // Shuffles by moving randomly picked entries to a new list until the old one is empty. The min
    // keeps the index valid if the draw equals the size: with 3 entries left, a draw of 3 takes
    // the one at index 2.
    std::vector<PurchaseEntry> drawn;
    drawn.reserve(purchases.size());
    while (!purchases.empty()) {
        const unsigned pick = RandomUInt(0u, static_cast<unsigned>(purchases.size()));
        const std::size_t index = std::min<std::size_t>(pick, purchases.size() - 1);
        drawn.push_back(std::move(purchases[index]));
        purchases.erase(purchases.begin() + static_cast<std::ptrdiff_t>(index));
    }
    purchases = std::move(drawn);

    // The count is in objects, not entries: two single items and a group of three make 5. A level
    // that asks for more than that is lowered to it, since the list could never supply the rest.
    int total = 0;
    for (const PurchaseEntry& entry : purchases)
        total += static_cast<int>(entry.objectIds.size());
    if (total < level.count)
        level.count = total;

    if (level.group == "quest_1")
        ISpyTutorialStep = "TrainISpyWay_Wait";
}

// Turns parent ids into links in three steps: refuse loops, cut chains that are too deep, then
// call SetParent. Items are touched only in the last step, so a refused link never reaches them.
// parentIds must have one entry for each item.
void ISpyField::LinkParents(const std::vector<std::string>& parentIds)
{
    const std::size_t count = items.size();
    std::unordered_map<std::string, std::size_t> firstById;
    for (std::size_t i = 0; i < count; ++i)
        firstById.emplace(items[i]->objectId, i);

    // The links form a forest: a link whose parent already lies below the
    // child (the child itself included) would close a loop and is refused.
    const std::size_t none = count;
    std::vector<std::size_t> parentOf(count, none);
    std::vector<std::size_t> tree(count);
    for (std::size_t i = 0; i < count; ++i)
        tree[i] = i;
    // Finds the topmost ancestor of an item. Each step also points the item at its grandparent,
    // which keeps later searches short.
    auto root = [&tree](std::size_t i) {
        while (tree[i] != i) {
            tree[i] = tree[tree[i]];
            i = tree[i];
        }
        return i;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (parentIds[i].empty())
            continue;
        auto target = firstById.find(parentIds[i]);
        if (target == firstById.end())
            continue; // no such item: the item stands on its own
        const std::size_t p = target->second;
        // Item i has no parent yet, so it is the root of its own tree; an equal root means that p
        // hangs from i. For example, once A hangs from B, a link from B to A finds root B on both
        // sides and is refused.
        if (root(p) == root(i)) {
            LogField(level.path + ": \"" + items[i]->objectId + "\" cannot hang from \"" + parentIds[i] +
                     "\", which hangs from it");
            continue;
        }
        parentOf[i] = p;
        tree[root(i)] = root(p);
    }

    // Depths from the roots down; a link that would make a chain longer than
    // the limit is cut.
    std::vector<int> depth(count, -1);
    // Climbs from an item to the first ancestor of known depth, or past the root, then assigns
    // depths on the way back down. An item already measured ends the climb, so no part of a chain
    // is measured twice.
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < count; ++i) {
        chain.clear();
        std::size_t at = i;
        while (at != none && depth[at] < 0) {
            chain.push_back(at);
            at = parentOf[at];
        }
        int above = at == none ? -1 : depth[at];
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const std::size_t k = *it;
            if (parentOf[k] == none) {
                depth[k] = 0;
            } else if (above + 1 > kMaxParentDepth) {
                LogField(level.path + ": \"" + items[k]->objectId + "\" hangs more than " +
                         std::to_string(kMaxParentDepth) + " links deep; it stands on its own");
                parentOf[k] = none;
                depth[k] = 0;
            } else {
                depth[k] = above + 1;
            }
            above = depth[k];
        }
    }

    for (std::size_t i = 0; i < count; ++i)
        if (parentOf[i] != none)
            items[i]->SetParent(items[parentOf[i]]);
}

// Returns an entry without object ids when the list is empty or the count has been reached;
// callers can tell the end by that.
PurchaseEntry ISpyField::NextPurchase()
{
    PurchaseEntry entry;
    if (purchases.empty() || handedOutCount >= level.count)
        return entry;
    entry = std::move(purchases.back());
    purchases.pop_back();
    // With a count of 5 and 4 objects handed out, a group of three brings both numbers to 7.
    handedOutCount += static_cast<int>(entry.objectIds.size());
    // A group handed out whole may pass the count: the level then asks for
    // everything on its list, so that the list, the counter and the end
    // agree.
    level.count = std::max(level.count, handedOutCount);
    return entry;
}

// Updates the items, then counts the time since the last find. When it passes idleLimit, one item
// that the screen still needs is marked with an effect.
void ISpyField::Update(float dt)
{
    // An item may make the screen reload the scene; the loop then stops.
    const unsigned started = generation;
    for (std::size_t i = 0; i < items.size() && generation == started; ++i) {
        std::shared_ptr<ISpyItem> item = items[i];
        item->Update(dt);
    }
    if (generation != started)
        return;

    idleTime += dt;
    if (ISpyTrainWindowShown)
        idleTime = 0.0f;
    if (idleTime <= idleLimit)
        return;
    // Restarted before the search, so if there is no screen or no needed item, the next try comes
    // only after another full wait.
    idleTime = 0.0f;
    GUI::Widget* screen = FindISpyScreen();
    if (!screen)
        return;
    // Searches from the end of the list and marks only the first item the screen answers for with
    // "ItemFound".
    for (std::size_t i = items.size(); i-- > 0;) {
        std::shared_ptr<ISpyItem> item = items[i];
        if (!screen->QueryState(Message("Is Need", item->objectId)).is("ItemFound"))
            continue;
        if (ParticleEffect* effect = effects.AddEffect("NotFound")) {
            effect->SetPosition(FPoint(item->HintPoint()));
            effect->Reset();
        }
        break;
    }
}

void ISpyField::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(editShift.ToVector3());
    // Draws from the last item to the first, so item 0 ends up on top; MouseDown asks the items in
    // the opposite order, topmost first. Found items are left to DrawFound.
    for (std::size_t i = items.size(); i-- > 0;)
        if (!items[i]->IsFound() && items[i].get() != leftOut)
            items[i]->Draw();
    renderDevice.PopMatrix();

    if (mode != 2)
        return;
    // Texturing is switched off for the plain rectangle and must be on again before the text and
    // later pictures are drawn.
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(0, 100, 0, 255));
    DrawSizedRect(50.0f, 50.0f, 300.0f, 100.0f);
    PopColor();
    Render::TextureUploader::SetTexturing(true);
    SetCurrentFont("arial");
    PrintText(60, 100, "EditMode F2 - Save, ESC - Reset", 1.0f, 0, false);
    PrintText(60, 60, "shift(x,y) :" + IntToString(editShift.x) + " " + IntToString(editShift.y), 1.0f, 0, false);
}

void ISpyField::DrawFoundShades()
{
    for (std::size_t i = items.size(); i-- > 0;)
        if (items[i]->IsFound() && items[i].get() != leftOut)
            items[i]->DrawShade();
}

void ISpyField::DrawFound()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(editShift.ToVector3());
    for (const std::shared_ptr<ISpyItem>& item : items)
        if (item->IsFound() && item.get() != leftOut)
            item->Draw();
    effects.Draw();
    renderDevice.PopMatrix();
}

// The first item that accepts the click ends the search and gives true. A click that no item
// accepts plays the wrong-click sound; with the right button down the click is ignored silently.
bool ISpyField::MouseDown(const IPoint& point)
{
    if (Core::InputState::IsRightButtonDown())
        return false;
    const unsigned started = generation;
    for (std::size_t i = 0; i < items.size() && generation == started; ++i) {
        std::shared_ptr<ISpyItem> item = items[i];
        if (!item->OnClick(point))
            continue;
        // A nameless item, such as a box that merely opens, takes the click without counting as a
        // find. The generation is tested again because after a reload index i would mean an item
        // of another scene.
        if (!item->name.empty() && generation == started)
            AcceptMessage(Message("FindItem", static_cast<int>(i)));
        return true;
    }
    gameSounds().PlaySample("IspyWrongClick", false);
    return false;
}

void ISpyField::MouseMove(const IPoint& point)
{
    const unsigned started = generation;
    for (std::size_t i = 0; i < items.size() && generation == started; ++i) {
        std::shared_ptr<ISpyItem> item = items[i];
        item->MouseMove(point);
    }
}

// Plays the sound and effect of a find and restarts the idle time. It does not mark the item as
// found, and an index outside the list does nothing.
void ISpyField::FoundItem(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        return;
    gameSounds().PlaySample("IspyFoundItem", false);
    if (ParticleEffect* effect = effects.AddEffect("FoundPredmet")) {
        effect->SetPosition(FPoint(items[std::size_t(index)]->GetPosition()));
        effect->Reset();
    }
    idleTime = 0.0f;
}

void ISpyField::AcceptMessage(const Message& message)
{
    // In developer mode each key press ends here, even one that cannot be read, and does not reach
    // the items. Otherwise it is passed on like any other message.
    if (message.is("KeyPress") && DevMode()) {
        int key = 0;
        if (!KeyCode(message.getData(), key))
            return;
        if (key == 'e') {
            // Mode 2 is the edit mode; leaving it with this key keeps the shift, while Escape also
            // clears it.
            mode = mode == 2 ? 1 : 2;
        } else if (mode == 2) {
            switch (key) {
            case kKeyF2: {
                // The shift is written before the scene is loaded again, so the new items start
                // from the moved positions. It is then zeroed, or it would be added a second time
                // when drawing.
                SaveShift();
                ClearResource();
                const ISpyLevelInfo same = level;
                LoadScene(same);
                editShift = IPoint(0, 0);
                mode = 1;
                break;
            }
            case kKeyLeft:
                editShift.x -= 1;
                break;
            case kKeyRight:
                editShift.x += 1;
                break;
            case kKeyUp:
                editShift.y += 1;
                break;
            case kKeyDown:
                editShift.y -= 1;
                break;
            case kKeyEscape:
                editShift = IPoint(0, 0);
                mode = 1;
                break;
            default:
                break;
            }
        }
        return;
    }
    if (message.is("FindItem")) {
        FoundItem(message.getIntegerParam());
        return;
    }
    if (message.is("HotFind")) {
        FindOneWanted();
        return;
    }
    // Whatever the field does not handle itself goes to every item, until one of them causes the
    // scene to be replaced.
    const unsigned started = generation;
    for (std::size_t i = 0; i < items.size() && generation == started; ++i) {
        std::shared_ptr<ISpyItem> item = items[i];
        item->AcceptMessage(message);
    }
}

// Finds the first named item that is wanted, not yet found and not in skipped, and clicks it on
// the player's behalf. Returns its object id, or an empty string if there is none.
std::string ISpyField::FindOneWanted(const std::set<std::string>& skipped)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::shared_ptr<ISpyItem> item = items[i];
        if (item->name.empty() || skipped.count(item->objectId) || !item->IsWanted() || item->IsFound())
            continue;
        const std::string found = item->objectId;
        const unsigned started = generation;
        // Set before the click because the click is given the point (0, 0) and not the item's own
        // place.
        item->alwaysHit = true;
        item->OnClick(IPoint(0, 0));
        if (generation == started)
            FoundItem(static_cast<int>(i));
        return found;
    }
    return std::string();
}

// Picks one wanted item at random and answers "NotEmpty" with its "point", or "Empty" when nothing
// is left. Unlike FindOneWanted it does not ask for a name.
Message ISpyField::GetHintPosition(const Message&)
{
    std::vector<std::shared_ptr<ISpyItem>> wanted;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::shared_ptr<ISpyItem> item = items[i];
        if (item->IsWanted() && !item->IsFound())
            wanted.push_back(item);
    }
    if (wanted.empty())
        return Message("Empty");
    // The min serves the same purpose as in LoadScene's shuffle: a draw equal to the size takes
    // the last item.
    const unsigned pick =
        std::min<unsigned>(RandomUInt(0u, static_cast<unsigned>(wanted.size())), unsigned(wanted.size() - 1));
    Message answer("NotEmpty");
    answer.getVariables().setFPoint("point", FPoint(wanted[pick]->HintPoint()));
    return answer;
}

// The pointer leads into the groups list, so it holds only until the scene is cleared or loaded
// again. Null means no such group.
const PurchaseEntry* ISpyField::Group(const std::string& name) const
{
    for (const PurchaseEntry& group : groups)
        if (group.name == name)
            return &group;
    return nullptr;
}

// Gives the first item with this id, as LinkParents does for parents. The field keeps ownership,
// so the pointer must not outlive the scene.
ISpyItem* ISpyField::ItemById(const std::string& objectId) const
{
    for (const std::shared_ptr<ISpyItem>& item : items)
        if (item->objectId == objectId)
            return item.get();
    return nullptr;
}

// Tells which item must be clicked before the given one can be reached. Null means there is
// nothing to open; an item without a parent ends there too, since both casts of a null pointer
// give null.
ISpyItem* ISpyField::OpenerOf(ISpyItem* item) const
{
    if (!item)
        return nullptr;
    // A drawer or chest: the box itself, while it is shut.
    if (auto* box = dynamic_cast<ISpyBox*>(item->parent.get()))
        return box->state == 0 ? box : nullptr;
    // Behind a door of a pair: the door of the pair that shows now.
    auto* door = dynamic_cast<ISpyBoxAnimNew*>(item->parent.get());
    // State 1 means that the door the item hangs from is itself showing, so nothing covers the
    // item. Otherwise the loop looks for a door that hangs from this one and is showing.
    if (!door || door->state == 1)
        return nullptr;
    for (const std::shared_ptr<ISpyItem>& other : items) {
        auto* shown = dynamic_cast<ISpyBoxAnimNew*>(other.get());
        if (shown && shown->parent.get() == door && shown->state == 1)
            return shown;
    }
    return nullptr;
}

// Writes the entries not yet handed out, in their present order, so NextPurchase goes on with the
// same sequence after a restore. Each item is saved with its id and whether it was found.
void ISpyField::SaveItems(TiXmlElement* element)
{
    if (!element)
        return;
    element->SetAttribute("countItemsFind", IntToString(handedOutCount));
    element->SetAttribute("timeBetweenFoundItem", FloatToStringE(idleTime));
    for (const PurchaseEntry& entry : purchases) {
        TiXmlElement saved("pur_idx");
        entry.Save(saved);
        element->InsertEndChild(saved);
    }
    for (const std::shared_ptr<ISpyItem>& item : items) {
        TiXmlElement saved("Item");
        saved.SetAttribute("objectId", item->objectId);
        saved.SetAttribute("isBuying", item->IsFound() ? "true" : "false");
        element->InsertEndChild(saved);
    }
}

// Applies a save to the scene that LoadScene has built: ids are matched against the loaded items,
// and group texts come from the loaded groups.
void ISpyField::RestoreItems(TiXmlElement* element)
{
    if (!element)
        return;
    handedOutCount = std::max(0, StringToInt(AttributeText(element, "countItemsFind")));
    // Keeps the rule of NextPurchase that the count is never below what was handed out, since
    // LoadScene may have set a smaller one.
    level.count = std::max(level.count, handedOutCount);
    idleTime = StringToFloat(AttributeText(element, "timeBetweenFoundItem"));
    if (!std::isfinite(idleTime) || idleTime < 0.0f)
        idleTime = 0.0f; // a damaged save: the count starts again

    purchases.clear();
    int dropped = 0;
    for (TiXmlElement* saved = element->FirstChildElement("pur_idx"); saved;
         saved = saved->NextSiblingElement("pur_idx")) {
        PurchaseEntry entry;
        entry.Load(*saved);
        // An entry without objects would look like the end of the list to whoever calls
        // NextPurchase, so it is dropped and counted for the log.
        if (entry.objectIds.empty()) {
            ++dropped;
            continue;
        }
        if (const PurchaseEntry* group = Group(entry.name))
            entry.values = group->values;
        purchases.push_back(std::move(entry));
    }
    if (dropped > 0)
        LogField("the saved level lists " + std::to_string(dropped) + " thing(s) to find without objects; left out");

    // The ids are gathered first and then matched, so the order of the saved items does not
    // matter, and ids the scene no longer has are ignored.
    std::set<std::string> found;
    for (TiXmlElement* saved = element->FirstChildElement("Item"); saved; saved = saved->NextSiblingElement("Item"))
        if (AttributeText(saved, "isBuying") == "true")
            found.insert(AttributeText(saved, "objectId"));

    const unsigned started = generation;
    for (std::size_t i = 0; i < items.size() && generation == started; ++i) {
        std::shared_ptr<ISpyItem> item = items[i];
        if (found.count(item->objectId))
            item->HideShade();
    }
}

void ISpyField::ClearResource()
{
    // Raised before the items go, so that a loop further up the call stack sees the change and
    // stops instead of using its old index.
    ++generation;
    // leftOut is a plain pointer to one of the items and would dangle once they are cleared.
    leftOut = nullptr;
    items.clear();
    purchases.clear();
    groups.clear();
    effects.KillAll();
    // The textures are released after the items, which hold plain pointers to them. Emptying the
    // name makes a second call harmless, as when the edit mode clears the scene and LoadScene then
    // clears it again.
    if (!resourceGroup.empty()) {
        Core::resourceManager.ReleaseGroup(resourceGroup);
        resourceGroup.clear();
    }
}

// Adds the edit shift to the position of every picture in the scene file: with a shift of 3 an x
// of 100 becomes 103. The file is read anew, so pictures that LoadScene left out are moved as
// well. A zero shift leaves the file untouched.
void ISpyField::SaveShift()
{
    if (editShift.x == 0 && editShift.y == 0)
        return;
    TiXmlDocument doc;
    std::string problem;
    if (!LoadISpyXml(level.path, doc, &problem)) {
        if (problem != level.path + " not found")
            LogField(problem);
        ReportAssertion("Assertion failed", level.path + " not found", kSource, __LINE__);
        return;
    }
    TiXmlElement* objects = doc.RootElement()->FirstChildElement("objects");
    for (TiXmlElement* picture = objects ? objects->FirstChildElement("picture") : nullptr; picture;
         picture = picture->NextSiblingElement("picture")) {
        const float x = StringToFloat(AttributeText(picture, "x")) + static_cast<float>(editShift.x);
        const float y = StringToFloat(AttributeText(picture, "y")) + static_cast<float>(editShift.y);
        picture->SetAttribute("x", FloatToString(x));
        picture->SetAttribute("y", FloatToString(y));
    }

    TiXmlPrinter printer;
    doc.Accept(&printer);
    const std::string path = WritablePath(level.path);
    // The text goes to a temporary file that then replaces the scene file, so a failed write
    // leaves the old scene whole. On failure the temporary file is removed and the reason logged.
    const std::string temporary = path + ".tmp";
    std::string error;
    if (!Platform::WriteFileSynced(temporary, printer.Str(), error) ||
        !Platform::ReplaceFile(temporary, path, error)) {
        std::remove(temporary.c_str());
        LogField(path + " was not saved: " + error);
        return;
    }
    // Reached only when the new file is in place; after a failed write the disk index is kept.
    ForgetDiskIndex();
}

// The group name is put before the texture name with nothing between them, so any separator must
// be part of one of the two.
Render::Texture* ISpyField::GetTexture(const std::string& textureName)
{
    return Core::resourceManager.GetTexture(resourceGroup + textureName, false);
}
