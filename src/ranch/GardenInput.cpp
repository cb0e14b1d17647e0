// The ranch scene's mouse: each event goes where the mode sends it (the
// quest, the ranch's search, the persons, the objects or the developer's
// editors); in the screensaver a click or a fast move ends it. QueryState
// answers the questions other widgets ask the ranch.
#include "ranch/Garden.h"

#include "base/GameInfo.h"
#include "people/LittlePeople.h"

#include "app/Cursor.h"
#include "app/Input.h"
#include "core/Log.h"
#include "core/Message.h"

namespace {

const int kKeyShift = 16;
const int kKeyControl = 17;
// The persons get mouse events in this order; a name with no object on the ranch is passed over.
const char* const kPersons[] = {"Dog", "LittlePeople", "Tom", "Linda"};

void ShowActiveCursor()
{
    if (Core::Cursor* cursor = Core::GetCurrentCursor())
        cursor->ShowActive();
}

bool CursorIsActive()
{
    Core::Cursor* cursor = Core::GetCurrentCursor();
    // With no current cursor the answer is false.
    return cursor && cursor->IsActive();
}

bool Contains(const IRect& rect, const IPoint& point)
{
    // The lower edges belong to the rectangle and the upper ones do not: with x 10 and width 5 it
    // takes 10 to 14. A rectangle of zero width or height contains nothing.
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

} // namespace

// ---- the persons --------------------------------------------------------------------------------

bool Garden::PersonsMouseDown(const IPoint& point)
{
    bool taken = false;
    for (const char* name : kPersons)
        if (GardenObject* person = FindObject(name))
            taken = person->MouseDown(point) || taken;
    return taken;
}

void Garden::PersonsMouseUp(const IPoint& point)
{
    // A release goes to all the persons present, whether or not they took the press, so one that
    // began something at the press can end it.
    for (const char* name : kPersons)
        if (GardenObject* person = FindObject(name))
            person->MouseUp(point);
}

void Garden::PersonsMouseMove(const IPoint& point)
{
    for (const char* name : kPersons)
        if (GardenObject* person = FindObject(name))
            person->MouseMove(point);
}

// ---- the editor ---------------------------------------------------------------------------------

void Garden::SelectPurchaseOf(GardenObject* hovered)
{
    // Selects everything that belongs to the same purchased look as the hovered object, stopping
    // at the first look that contains it. If no purchase has it, the selection stays empty.
    editorSelection.clear();
    if (!hovered)
        return;
    for (const PurchaseRecord& record : purchaseKinds) {
        for (const std::vector<std::string>& names : record.specimens) {
            for (const std::string& name : names) {
                auto found = objects.find(name);
                if (found == objects.end() || !found->second)
                    continue;
                GardenObject* object = found->second;
                // The hovered object may be a child, since FindEditorHovered offers children in
                // place of their parent, so the children are searched too.
                const bool hasHovered =
                    object == hovered || std::find(object->children.begin(), object->children.end(), hovered) !=
                                             object->children.end();
                if (!hasHovered)
                    continue;
                // An object with children is selected with them and the look's other names are
                // left out; the parent goes first, because MouseDown takes the front entry as the
                // origin. Without children, all existing objects of the look are selected.
                if (!object->children.empty()) {
                    editorSelection.push_back(object);
                    editorSelection.insert(editorSelection.end(), object->children.begin(), object->children.end());
                } else {
                    for (const std::string& other : names) {
                        auto each = objects.find(other);
                        if (each != objects.end() && each->second)
                            editorSelection.push_back(each->second);
                    }
                }
                return;
            }
        }
    }
}

// Picks the object with the smallest rectangle around the point, so a small thing can be reached
// on top of a large one: of 800 x 600 (480000) and 50 x 40 (2000), the second wins. Of equal areas
// the first found stays, and an area of 1000000 or more is not picked.
void Garden::FindEditorHovered(const IPoint& point)
{
    editorHovered = nullptr;
    int smallest = 1000 * 1000;
    auto consider = [&](GardenObject* object) {
        const IRect rect = object->GetRect();
        const int area = rect.width * rect.height;
        if (area < smallest && Contains(rect, point)) {
            smallest = area;
            editorHovered = object;
        }
    };
    for (const auto& entry : objects) {
        GardenObject* object = entry.second;
        if (!object || !object->IsActive())
            continue;
        // A parent with children is not offered itself; only its children's rectangles are tested.
        if (object->children.empty())
            consider(object);
        else
            for (GardenObject* child : object->children)
                consider(child);
    }
}

// ---- the events ---------------------------------------------------------------------------------

bool Garden::MouseDown(const IPoint& point)
{
    // The result is true only when the quest or the ranch's search took the press; the editors and
    // the ordinary scene return false even after acting on it. With the editor on, a press in mode
    // 2 or 3 is handled here and then goes on to the mode's code below.
    if (editorMode != 0) {
        // The right button saves and leaves the selection alone; no drag begins.
        if (Core::InputState::IsRightButtonDown()) {
            SavePurchaseFile();
        } else {
            mouseHeld = true;
            // MouseMove measures the drag from this point.
            lastMousePos = point;
            const bool shift = Core::InputState::IsKeyDown(kKeyShift);
            const bool control = Core::InputState::IsKeyDown(kKeyControl);
            // Shift with Control keeps the selection and notes where the press lies relative to
            // its first object. Shift alone selects the hovered object's whole look, and a plain
            // press selects that object alone, or nothing over empty ground.
            if (shift && control) {
                if (!editorSelection.empty()) {
                    GardenObject* first = editorSelection.front();
                    first->dragOffset = FPoint(point.x - first->x, point.y - first->y);
                }
            } else if (shift) {
                SelectPurchaseOf(editorHovered);
            } else {
                editorSelection.clear();
                if (editorHovered)
                    editorSelection.push_back(editorHovered);
            }
            if (!editorSelection.empty()) {
                editorOriginX = editorSelection.front()->x;
                editorOriginY = editorSelection.front()->y;
            }
        }
    } else {
        if (gameInfo.getGlobalBool("DevMode", false) && persController.EditorMouseDown(point))
            return false;
        if (mode == 0 || mode == 1) {
            // Outside the quest and the ranch's search the ranch hand sees
            // every press (his phone dialogue, his path-map editor).
            if (littlePeopleInstance)
                littlePeopleInstance->OnSceneMouseDown(point);
            ClickScene(point);
            return false;
        }
    }

    if (mode == 2) {
        bool taken;
        // The quest controller gets the press in all three cases; they differ in what happens
        // before. With its cursor disabled nothing else does, while it considers the mouse the
        // persons see the press first, and otherwise the current phrase is skipped.
        if (questController.IsCursorDisabled()) {
            taken = questController.MouseDown(point);
        } else if (questController.ConsidersMouse()) {
            PersonsMouseDown(point);
            taken = questController.MouseDown(point);
        } else {
            SendToSelf("PersSkipCurrentPhrase");
            taken = questController.MouseDown(point);
        }
        if (taken)
            return true;
        // Only a press the quest did not take counts as a click on the scene.
        ClickScene(point);
        return false;
    }
    if (mode == 3) {
        PersonsMouseDown(point);
        if (ranchISpy.MouseDown(point))
            return true;
        ClickScene(point);
        return false;
    }
    return false;
}

void Garden::ExitScreensaver(const char* logLine)
{
    // A preview started from the game returns there, while a real screensaver closes its window.
    // Both ways only post a message, so the calling mouse handler still runs to its end.
    if (gameInfo.getGlobalBool("ScreensaverFromGame", false)) {
        Core::messageManager.putMessage(Message("ExitScreenSaverPreview"));
    } else {
        // The screensaver's usual end: a note, not an error.
        appLog.Write(logLine, "Gray");
        Core::messageManager.putMessage(Message("CloseWindow"));
    }
}

void Garden::MouseUp(const IPoint& point)
{
    if (gameInfo.IsScreenSaver())
        ExitScreensaver("Garde MouseUp");
    // Ends an editor drag; until the next press, moves only look for the object under the mouse.
    mouseHeld = false;
    if (mode == 2) {
        // While the main menu mode is on, releases reach neither the quest nor the search.
        if (!mainMenuMode)
            questController.MouseUp(point);
    } else if (mode == 3) {
        if (!mainMenuMode) {
            ranchISpy.MouseUp(point);
            PersonsMouseUp(point);
        }
    } else if ((mode == 0 || mode == 1) && editorMode == 0) {
        MouseUpObjects(point);
    }
}

void Garden::MouseUpObjects(const IPoint& point)
{
    // The names are copied first and looked up again one by one, since a handler may add or remove
    // objects while the loop runs. An object that has gone by its turn is skipped.
    std::vector<std::string> names;
    for (const auto& entry : objects)
        if (entry.second && entry.second->IsActive())
            names.push_back(entry.first);
    bool over = false;
    for (const std::string& name : names) {
        auto found = objects.find(name);
        if (found == objects.end() || !found->second)
            continue;
        found->second->MouseUp(point);
        over = found->second->IsMouseOver() || over;
    }
    // The cursor is set once, after all objects have seen the release, and not during the power
    // rain.
    if (over && !IsPowerRain())
        ShowActiveCursor();
}

void Garden::MouseMove(const IPoint& point)
{
    if (gameInfo.IsScreenSaver()) {
        // An x of 0 counts as no earlier position, and the lower limit on idleTime avoids dividing
        // by zero.
        if (lastMousePos.x != 0 && idleTime > 0.00001f) {
            const float dx = static_cast<float>(point.x - lastMousePos.x);
            const float dy = static_cast<float>(point.y - lastMousePos.y);
            // The squared distance is divided by the time since the last move. After 0.1 s, 100
            // pixels give 10000 / 0.1 = 100000 and end the screensaver, while 50 pixels give 25000
            // and do not.
            if ((dx * dx + dy * dy) / idleTime > 70000.0f)
                ExitScreensaver("Garde Mouse Move");
        }
    } else if (mode == 2) {
        PersonsMouseMove(point);
        if (questController.MouseMove(point) && !CursorIsActive())
            ShowActiveCursor();
        MouseMoveObjects(point);
    } else if (mode == 3) {
        ranchISpy.MouseMove(point);
        PersonsMouseMove(point);
        MouseMoveObjects(point);
    } else if (mode == 0 || mode == 1) {
        if (editorMode == 0) {
            MouseMoveObjects(point);
        } else if (!mouseHeld) {
            FindEditorHovered(point);
        } else {
            const float dx = static_cast<float>(point.x - lastMousePos.x);
            const float dy = static_cast<float>(point.y - lastMousePos.y);
            // The selection moves by the step since the last event, not since the press. As
            // lastMousePos is renewed below, the steps add up to the whole drag and the objects
            // keep their distances.
            for (GardenObject* object : editorSelection) {
                object->x += dx;
                object->y += dy;
            }
        }
    }
    // Both values are renewed in all modes: the screensaver's speed test and the editor's drag
    // depend on them.
    idleTime = 0.0f;
    lastMousePos = point;
}

void Garden::MouseMoveObjects(const IPoint& point)
{
    // A move taken by the birds goes no further, so the objects, the tree, the butterflies and the
    // bees do not see it.
    if (birds.MouseMove(point))
        return;
    // Copied for the same reason as in MouseUpObjects: a handler may change the map.
    std::vector<std::string> names;
    for (const auto& entry : objects)
        if (entry.second && entry.second->IsActive())
            names.push_back(entry.first);
    for (const std::string& name : names) {
        auto found = objects.find(name);
        if (found != objects.end() && found->second)
            found->second->MouseMove(point);
    }
    megaTree.MouseMove(point);
    for (int i = 0; i < ButterfliesInPlay(); ++i)
        butterflies[i].MouseMove(point);
    bees.MouseMove(point);
}

void Garden::MouseWheel(int steps)
{
    if (mode == 2) {
        questController.MouseWheel(steps);
    } else if (mode == 3) {
        ranchISpy.MouseWheel(steps);
    } else if (persController.editorShown) {
        // Computed in 64 bits so that a large step count cannot overflow, then held between 0 and
        // 2^30. From offset 25, three steps give -5, which becomes 0.
        const long long offset = static_cast<long long>(persController.editorListOffset) - 10LL * steps;
        persController.editorListOffset = static_cast<int>(std::max(0LL, std::min(offset, 1LL << 30)));
    }
}

void Garden::MouseDoubleClick(const IPoint& point)
{
    if (mode == 2)
        questController.MouseDoubleClick(point);
}

Message Garden::QueryState(const Message& query)
{
    // The message's publisher field carries the question. The kind is answered as text, "-1" when
    // nothing is hovered.
    const std::string name = query.getPublisher();
    if (name == "GetDesignActivePerchase")
        return Message(std::to_string(hoveredKind));
    if (name == "GetDesignActiveObject") {
        // Without a hovered choice the answer has an empty purchase name, the number -1 and no
        // "level", so a caller should look at those before reading the level.
        Message answer;
        std::string purchase;
        int item = -1;
        if (hoveredKind >= 0 && hoveredKind < static_cast<int>(purchaseKinds.size()) &&
            designChoices.count(purchaseKinds[hoveredKind].name) && purchaseKinds[hoveredKind].level > 0 &&
            IsPositionSet(hoveredChoice)) {
            purchase = purchaseKinds[hoveredKind].name;
            item = hoveredChoice.second;
            // The look that object shows: its own, which may differ from the
            // purchase's last one.
            answer.getVariables().setInt("level", hoveredChoice.first);
        }
        answer.getVariables().setString("namePurchase", purchase);
        answer.getVariables().setInt("num", item);
        return answer;
    }
    if (name == "Get Hint Parameters" || name == "Get Item Status" || name == "QuestCursorState")
        return questController.QueryState(query);
    if (name == "GetHintPosition")
        return ranchISpy.QueryState(query);
    // An unknown question gets an empty message.
    return Message();
}
