// The ranch's drawing: the objects in depth order with the marks of the
// current mode, the object under the mouse, the rain and the screensaver's
// frame, and the ranch's photo.
#include "ranch/Garden.h"

#include "base/ColorUtils.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "controls/WideScreen.h"
#include "quests/QuestItems.h"

#include "app/Cursor.h"
#include "core/Message.h"
#include "gui/ScreenImpl.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Both values are passed to LevelOfKind: bees are listed only while the first kind's level is
// above 0, and the level of the second completes the phone's name in HoverObjects.
const int kHiveKind = 8;
const int kHouseKind = 19;

void ShowActiveCursor()
{
    if (Core::Cursor* cursor = Core::GetCurrentCursor())
        cursor->ShowActive();
}

// A text shorter than the prefix compares as unequal, so short and empty names need no length
// check.
bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

} // namespace

// Collects what this frame shows, in no final order: DrawObjects sorts the list by depth
// afterwards. The auras are kept as names rather than pointers, and DrawObjects matches them by
// name while it draws. Apart from placing the one-time objects, this only gathers; nothing is
// drawn here.
void Garden::BuildDrawList(std::vector<GardenObject*>& list, std::vector<std::string>& auras)
{
    // A name that FindObject does not know is left out, so the fixed names below may be absent
    // from a given ranch.
    auto add = [&](const std::string& name) {
        if (GardenObject* object = FindObject(name))
            list.push_back(object);
    };
    for (const char* name : {"RoadOld", "RoadOld2", "Gutter", "GrassLeft", "GrassRight", "GrassDown", "Gamak"})
        add(name);
    megaTree.GetObjects(list);

    // One-time objects of the previous level, at their place for the
    // cowhouse's level.
    for (const OneTimeObject& oneTime : oneTimeObjects) {
        if (!oneTime.matchesPreviousLevel)
            continue;
        // The stored place is written into the object each time the list is built, so a change of
        // x or y made elsewhere lasts only until the next frame. An object without a "Pos" point
        // is not shown.
        GardenObject* object = FindObject(oneTime.name);
        IPoint place;
        if (!object || !OneTimePoint(oneTime, oneTime.positions, "Pos", place))
            continue;
        object->x = static_cast<float>(place.x);
        object->y = static_cast<float>(place.y);
        list.push_back(object);
    }

    // The hover is worked out at the end of DrawObjects, after this list was built and drawn, so
    // an aura follows the mouse one frame late.
    const bool hoverSet = IsPositionSet(hoveredChoice);
    for (int kind = 0; kind < static_cast<int>(purchaseKinds.size()); ++kind) {
        const PurchaseRecord& record = purchaseKinds[kind];
        std::vector<GardenObject*> shown;
        std::vector<int> items;
        // Entry i of `items` is the item number of entry i of `shown`; where there is no such
        // entry, -1 is used below.
        AppendCurrentObjects(kind, shown, &items);
        auto choices = designChoices.find(record.name);
        const bool withChoices = record.level > 0 && choices != designChoices.end();
        int plainLevel = record.level;
        // The previewed level replaces the bought one only in the aura test for purchases without
        // choices; `withChoices` still goes by the real level.
        if (kind == activeKind && previewActive)
            plainLevel = previewLevel;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            GardenObject* object = shown[i];
            list.push_back(object);
            // Children are drawn as entries of their own and sorted by their own depth, but only
            // the parent's name can go into the auras here.
            std::vector<GardenObject*> children;
            object->CollectChildren(children);
            list.insert(list.end(), children.begin(), children.end());
            bool aura = false;
            // With choices, a hovered item glows alone: for hoveredChoice (2, 1) the object with
            // item number 1 gets the aura and items 0 and 2 do not. With no item hovered, the
            // whole active purchase glows.
            if (withChoices) {
                const int item = i < items.size() ? items[i] : -1;
                if (hoverSet)
                    aura = item == hoveredChoice.second && (kind == activeKind || kind == hoveredKind);
                else
                    aura = kind == activeKind;
            } else {
                // A purchase without choices glows as a whole, and only above level 0, so the old
                // things standing there before the first purchase get no aura.
                aura = (kind == activeKind || kind == hoveredKind) && plainLevel > 0;
            }
            if (aura)
                auras.push_back(object->name);
        }
    }

    // These names are added without checking that the objects are listed; a name that matches
    // nothing in the list has no effect.
    for (const auto& entry : GlintNames)
        auras.push_back(entry.first);

    if (devToggle) {
        add("LittlePeople");
        add("Tom");
        if (lindaActive)
            add("Linda");
    }
    GardenObject* hand = FindObject("LittlePeople");
    // The bone and the flying objects depend on the ranch hand's alpha: while he is faded out
    // completely they are not listed, and so neither drawn nor active.
    const bool handShown = hand && hand->alpha > 0.0f;
    if (bone && handShown)
        list.push_back(bone);
    // The ranch hand answers with one string of object names, split at any of the given
    // separators. Neighbouring separators can give empty parts, which are skipped. This is asked
    // even when his alpha is 0.
    if (hand) {
        std::vector<std::string> names;
        SplitString(hand->QueryState(Message("GetYourObjects")).getData(), names, " /\t:,()");
        for (const std::string& name : names)
            if (!name.empty())
                add(name);
    }
    if (handShown)
        list.insert(list.end(), flyingObjects.begin(), flyingObjects.end());
    if (raining)
        for (int i = 0, n = RainDropCount(rainCurrentStrength); i < n; ++i)
            add("GardenDrop" + std::to_string(i));
    for (int i = 0; i < puddleCount; ++i)
        add("GardenPuddle" + std::to_string(i));
    for (int i = 0; i < ButterfliesInPlay(); ++i)
        if (GardenObject* object = butterflies[i].Object())
            list.push_back(object);
    if (LevelOfKind(kHiveKind) > 0)
        for (int i = 0; i < bees.Count(); ++i)
            if (GardenObject* bee = bees.GetBee(i))
                list.push_back(bee);
    for (int i = 0; i < birds.Count(); ++i)
        if (GardenObject* bird = birds.At(i))
            list.push_back(bird);
    if (mode == 2) {
        for (int i = 0; i < questController.ItemCount(); ++i)
            if (GardenObject* item = questController.Item(i))
                list.push_back(item);
    } else if (mode == 3) {
        ranchISpy.CollectItems(list);
    }
}

// Marks the listed objects active and the others inactive, draws them back to front and then finds
// what the mouse is over. GardenInput relies on these active flags, so mouse events reach what the
// last drawing showed. The returned speakers still need DrawOverlay, which Draw calls after the
// rain.
std::vector<GardenObject*> Garden::DrawObjects()
{
    for (auto& entry : objects)
        entry.second->SetActive(false);
    std::vector<GardenObject*> list;
    std::vector<std::string> auras;
    BuildDrawList(list, auras);
    SortByDepth(list);

    for (GardenObject* object : list) {
        object->SetActive(true);
        // The selection is matched by name. In the editor the mark replaces the usual auras: the
        // `continue` keeps a selected object from getting a second one.
        const bool selected = std::any_of(editorSelection.begin(), editorSelection.end(),
                                          [&](GardenObject* s) { return s && s->name == object->name; });
        if (selected) {
            if (editorMode == 2) {
                object->DrawBlinking();
            } else if (editorMode == 1) {
                object->Draw();
                object->DrawAura(clock);
            }
            continue;
        }
        // The aura is drawn right after its object, so objects later in the depth order cover it
        // as they cover the object.
        object->Draw();
        for (const std::string& name : auras)
            if (name == object->name)
                object->DrawAura(clock);
    }
    // What stands over the ranch (the hammock's branch, the phone's sparks);
    // the characters' words (bubbles, thoughts, phone calls) come last of
    // all, over the weather too (Draw).
    const auto speaks = [](const GardenObject* object) {
        return object->name == "LittlePeople" || object->name == "Tom" || object->name == "Linda";
    };
    std::vector<GardenObject*> speakers;
    // Overlays need a second pass: drawn in the first loop, they would be covered by objects that
    // come later in the depth order.
    for (GardenObject* object : list) {
        if (speaks(object))
            speakers.push_back(object);
        else
            object->DrawOverlay();
    }
    if (mode == 2)
        questController.DrawHints();

    // Both hover functions walk the sorted list from its end, so the object drawn last, the one on
    // top, is found first.
    if (mode == 1 && activeKind == -1)
        HoverDesign(list);
    else
        HoverObjects(list);
    return speakers;
}

// Works in two steps: it finds the topmost object under the mouse, then the purchase whose
// specimens contain that name. The result goes into hoveredKind and hoveredChoice, which the next
// BuildDrawList and QueryState read.
void Garden::HoverDesign(const std::vector<GardenObject*>& list)
{
    // The mouse passes through the level 0 things of purchases not yet bought, so that an object
    // beneath them can be found.
    auto unboughtOld = [this](const std::string& name) {
        for (const PurchaseRecord& record : purchaseKinds)
            if (record.level == 0 && !record.specimens.empty())
                for (const std::string& old : record.specimens[0])
                    if (old == name)
                        return true;
        return false;
    };
    GardenObject* found = nullptr;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        GardenObject* object = *it;
        if (object->IsUnderMouse() && object->name != "LittlePeople" && object->name != "Tom" &&
            object->name != "Dog" && !unboughtOld(object->name)) {
            found = object;
            break;
        }
    }
    if (found) {
        ShowActiveCursor();
        hoveredDesignName = found->name;
    } else {
        hoveredDesignName.clear();
        hoveredKind = -1;
        hoveredChoice = DesignChoice(-1, -1);
    }
    if (!hoveredDesignName.empty()) {
        for (int kind = 0; kind < static_cast<int>(purchaseKinds.size()); ++kind) {
            const PurchaseRecord& record = purchaseKinds[kind];
            auto choices = designChoices.find(record.name);
            if (choices != designChoices.end() && record.level > 0) {
                // Once a choice is selected, purchases with choices no longer react to the mouse;
                // those without still do.
                if (IsPositionSet(selectedChoice))
                    continue;
                // `progress` is the index of a look and `num` the index of a name within it. The
                // pair (2, 1) stands for specimens[2][1], and if that name is hovered,
                // hoveredChoice becomes (2, 1). Pairs outside the specimens are skipped.
                for (const PurchaseState& pair : choices->second) {
                    if (pair.progress < 0 || pair.progress >= static_cast<int>(record.specimens.size()))
                        continue;
                    const std::vector<std::string>& names = record.specimens[pair.progress];
                    if (pair.num >= 0 && pair.num < static_cast<int>(names.size()) &&
                        names[pair.num] == hoveredDesignName) {
                        hoveredKind = kind;
                        hoveredChoice = DesignChoice(pair.progress, pair.num);
                    }
                }
            } else if (record.level >= 0 && record.level < static_cast<int>(record.specimens.size())) {
                for (const std::string& name : record.specimens[record.level])
                    if (name == hoveredDesignName) {
                        // The choice (-1, -1) means that the purchase is hovered as a whole, with
                        // no single item.
                        hoveredKind = kind;
                        hoveredChoice = DesignChoice(-1, -1);
                    }
            }
        }
    }
    // The clock drives the aura's pulse, so restarting it makes the glow of a newly hovered
    // purchase begin at the start of its cycle instead of in the middle.
    if (hoveredKind != auraKind) {
        clock = 0.0f;
        auraKind = hoveredKind;
    }
}

void Garden::HoverObjects(const std::vector<GardenObject*>& list)
{
    // Birds come before the list: with one under the mouse, the names and kinds hovered before
    // stay as they are.
    if (birds.IsUnderMouse()) {
        ShowActiveCursor();
        return;
    }
    hoveredKind = -1;
    if (mode == 1)
        return;
    GardenObject* hovered = nullptr;
    for (auto it = list.rbegin(); it != list.rend() && !hovered; ++it)
        if ((*it)->IsUnderMouse())
            hovered = *it;
    if (!hovered) {
        hoveredName.clear();
        return;
    }
    hoveredName = hovered->name;
    if (mode == 2) {
        if (hoveredName == "LittlePeople" || hoveredName == "Tom" || hoveredName == "Linda")
            ShowActiveCursor();
        return;
    }
    // During the power rain only the ranch hand passes this test.
    if (hovered->IsMouseOver() && (!IsPowerRain() || hoveredName == "LittlePeople")) {
        ShowActiveCursor();
        return;
    }
    // Any object whose name begins with "Cow" stands for the whole animal, and the object named
    // exactly "Cow" decides whether the cursor reacts.
    if (StartsWith(hoveredName, "Cow")) {
        GardenObject* cow = FindObject("Cow");
        if (cow && cow->IsMouseOver())
            ShowActiveCursor();
    } else if (StartsWith(hoveredName, "House")) {
        // Over the house, the chair is asked first and the phone only if the chair is not hit.
        // Whichever is hit replaces the house in hoveredName. The phone's name carries the house's
        // level: at level 3 it is "Phone3".
        GardenObject* chair = FindObject("Kreslo");
        if (chair && chair->IsMouseOver()) {
            hoveredName = "Kreslo";
            ShowActiveCursor();
        } else {
            const std::string phoneName = "Phone" + std::to_string(LevelOfKind(kHouseKind));
            GardenObject* phone = FindObject(phoneName);
            if (phone && phone->IsMouseOver()) {
                hoveredName = phoneName;
                ShowActiveCursor();
            }
        }
    }
}

// The order of calls is the order of layers: objects, the mode's own marks, effects, rain, the
// characters' words, the editor, the screensaver's frame, and last the persons' controller and
// debug information.
void Garden::Draw()
{
    const std::vector<GardenObject*> speakers = DrawObjects();
    if (mode == 2)
        questController.Draw();
    else if (mode == 3)
        ranchISpy.DrawEditMarks();
    effects.Draw();
    DrawRain(rainCurrentStrength);
    for (GardenObject* speaker : speakers)
        speaker->DrawOverlay();
    if (editorMode != 0)
        DrawObjectEditor();
    if (gameInfo.IsScreenSaver()) {
        const std::pair<Render::Texture*, IPoint> frame[] = {
            {leftPanel, IPoint(0, 0)},     {rightPanel, IPoint(996, 0)}, {topPanel, IPoint(28, 741)},
            {bottomPanel, IPoint(28, 0)}, {logoTexture, IPoint(0, 587)}};
        for (const auto& panel : frame)
            if (panel.first)
                panel.first->Draw(panel.second);
        // The spline gives the maker logo's vertical offset for the current time; the pushed
        // matrix keeps that shift from moving anything drawn later.
        if (logoSlideTime > 0.0f) {
            renderDevice.PushMatrix();
            renderDevice.Translate(Vector3(0.0f, logoSlideSpline.getGlobalFrame(logoSlideTime), 0.0f));
            if (makerLogoTexture)
                makerLogoTexture->Draw(IPoint(845, 0));
            renderDevice.PopMatrix();
        }
        DrawSideBars();
    }
    persController.Draw();
    if (gameInfo.getGlobalBool("NeedDrawDebag", false))
        Core::screen().DrawDebugInfo("arial");
}

// Draws the photo's objects alone, without auras, overlays, rain or effects. It switches objects
// on but none off; the next DrawObjects sets the flags anew.
void Garden::DrawForPhoto()
{
    std::vector<GardenObject*> list = CollectPhotoObjects();
    SortByDepth(list);
    for (GardenObject* object : list) {
        object->SetActive(true);
        object->Draw();
    }
}
