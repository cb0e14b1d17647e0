/*
 * Runs quest objects that wait for a list of use steps, each met by a click or by an item the
 * player holds. A mouse release on a plain aura only asks the hub to proceed; the step runs when
 * the "Find Quest Item" or "Use Quest Item" message arrives, sending its commands and effects and
 * leaving the list. The random kind accepts its steps in any order, runs click steps at once and
 * fires its closing actions one time when the list is empty. The moving kinds also place
 * themselves beside a character on each update. Loading a save trims the list read from the quest
 * file, so the object must be built from its element first.
 */
#include "quests/QuestItemAura.h"

#include "quests/QuestController.h"

#include "base/GameSounds.h"
#include "fauna/Dog.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"

#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "gui/Widget.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

// Gives an empty string both when the variable is absent and when it holds another type: the
// pointer form of boost::get answers null on a mismatch instead of throwing.
std::string TextVariable(const Message& message, const char* name)
{
    const auto& values = message.getVariables().values();
    const auto found = values.find(name);
    if (found == values.end())
        return std::string();
    const std::string* text = boost::get<std::string>(&found->second);
    return text ? *text : std::string();
}

// Only writes to the log; the caller goes on reading and takes whatever the attribute readers give
// for a missing one.
void RequireAttributes(const GardenXmlNode* element, std::initializer_list<const char*> names, const std::string& what)
{
    for (const char* name : names)
        if (!HasGardenAttribute(element, name))
            appLog.Write("QuestItem: " + what + " has no attribute " + name, "Gray");
}

UseMessage ReadUseMessage(const GardenXmlNode* m, const std::string& itemName)
{
    UseMessage step;
    // Only the exact text "true" makes a click step. Such a step keeps its item names and message
    // as constructed, since they are not read for it.
    step.byClick = GardenAttribute(m, "byClick") == "true";
    if (!step.byClick) {
        RequireAttributes(m, {"from", "message"}, "a use step of " + itemName);
        step.from = GardenAttribute(m, "from");
        step.from2 = GardenAttribute(m, "from2");
        step.message = GardenAttribute(m, "message");
    }
    for (const GardenXmlNode* c = m->first_node("message"); c; c = c->next_sibling("message"))
        step.commands.push_back(ReadQuestCommand(c, itemName, true));
    for (const GardenXmlNode* e = m->first_node("effect"); e; e = e->next_sibling("effect")) {
        RequireAttributes(e, {"name", "pause"}, "an effect of " + itemName);
        // Effects become complete messages while the quest is read, so running a step only has to
        // hand them to the controller. A missing position counts as 0, 0 and a missing pause as 0.
        Message effect("Play Effect");
        effect.getVariables().setString("nameEff", GardenAttribute(e, "name"));
        effect.getVariables().setFloat("pauseEff", GardenFloatAttribute(e, "pause", 0.0f));
        effect.getVariables().setPoint("posEff", IPoint(GardenIntAttribute(e, "x", 0), GardenIntAttribute(e, "y", 0)));
        step.effects.push_back(effect);
    }
    return step;
}

// Looks the character up afresh at each call. Null means an unknown name or a character that is
// not there now, so callers must test for it.
const GardenObject* FollowedCharacter(const std::string& persName)
{
    if (persName == "Fermer")
        return littlePeopleInstance;
    if (persName == "Linda")
        return lindaInstance;
    if (persName == "Tom")
        return tomInstance;
    if (persName == "Dog")
        return dogInstance;
    return nullptr;
}

std::string ReadPersName(const GardenXmlNode* element, const std::string& itemName)
{
    if (!HasGardenAttribute(element, "PersName"))
        appLog.Write("QuestItem: the moving item " + itemName + " has no attribute PersName", "Gray");
    return GardenAttribute(element, "PersName");
}

} // namespace

// The offsets count only for the dog; the other characters have a fixed shift of 46 to the left.
// With offsets -52 and -10, a dog at (300, 200) gives (248, 190), while Tom at the same place
// gives (254, 200). When it answers false, `position` is left untouched.
bool MovingAuraPosition(const std::string& persName, float dogDx, float dogDy, FPoint& position)
{
    const GardenObject* character = FollowedCharacter(persName);
    if (!character)
        return false;
    if (persName == "Dog")
        position = FPoint(character->x + dogDx, character->y + dogDy);
    else
        position = FPoint(character->x - 46.0f, character->y);
    return true;
}

// ---- the aura -----------------------------------------------------------------------------------

QuestItemAura::QuestItemAura(const GardenXmlNode* element, const std::string& itemName, const std::string& script,
                             QuestController* owner)
    : QuestItem(element, itemName, script, owner)
{
    // File order becomes step order, and the plain aura depends on it because it only ever works
    // on the front step.
    if (const GardenXmlNode* list = element ? element->first_node("OnUseMessages") : nullptr)
        for (const GardenXmlNode* m = list->first_node("message"); m; m = m->next_sibling("message"))
            useMessages.push_back(ReadUseMessage(m, itemName));
    // An object still fading in is registered as "hide": it needs both the SHOW state and a
    // progress of exactly 1.
    if (controller)
        controller->RegisterItemStatus(name, "aura",
                                       showState == "SHOW" && showProgress == 1.0f ? "show" : "hide");
}

// Without a controller or a hub the answer is an empty message, which callers read as nothing held
// or nothing in the inventory, so they need no null test of their own.
Message QuestItemAura::QueryHub(const Message& query)
{
    GUI::Widget* hub = controller ? controller->Hub() : nullptr;
    return hub ? hub->QueryState(query) : Message();
}

void QuestItemAura::SendToHub(const Message& message)
{
    if (controller)
        controller->SendToHub(message);
}

// When something is held, the hub's answer is "Have Active Item" with the item's name as its data.
Message QuestItemAura::QueryActiveItem()
{
    Message query("Quest Command");
    query.getVariables().setString("Quest Message", "Get Active Item");
    return QueryHub(query);
}

void QuestItemAura::PlayWrong()
{
    if (playSampleWrong)
        gameSounds().PlaySample("quest_item_wrong", false);
}

void QuestItemAura::RunUseMessage(std::size_t index)
{
    // An index past the end is ignored, which also covers an empty list.
    if (index >= useMessages.size())
        return;
    // The step leaves before it sends anything: a command that reaches this
    // object again finds it gone and cannot run it twice.
    const UseMessage step = useMessages[index];
    // The step had to be copied, not referenced: erase moves the later steps down and invalidates
    // references into the list. For the same reason a caller must not use its `front` reference
    // after this method returns.
    useMessages.erase(useMessages.begin() + static_cast<std::ptrdiff_t>(index));
    for (const OnFoundMessage& c : step.commands)
        SendQuestCommand(controller, c);
    if (controller)
        for (const Message& effect : step.effects)
            controller->AcceptMessage(effect);
}

// Lets the base class see the message first, then runs at most the front step. The list is tested
// again after a step has run, because that step, or something its commands set off, may have
// emptied it.
void QuestItemAura::AcceptMessage(const Message& message)
{
    QuestItem::AcceptMessage(message);
    const std::string what = message.getPublisher();
    if (what == "Script Quest Command") {
        clickHandled = false;
        if (useMessages.empty())
            return;
        const UseMessage& front = useMessages.front();
        // A script has to name both the item and the message of the front step; otherwise nothing
        // runs and the step stays.
        if (front.Matches(TextVariable(message, "from")) && front.message == TextVariable(message, "message"))
            RunUseMessage(0);
    } else if (what == "Find Quest Item") {
        clickHandled = false;
        SendPersMessage("", name, false, true);
        if (!useMessages.empty())
            RunUseMessage(0);
        // The status is set whenever the list is empty here, so a find message for an object
        // without steps also marks it "useall".
        if (useMessages.empty() && controller)
            controller->SetItemStatus(name, "useall");
    } else if (what == "Use Quest Item") {
        clickHandled = false;
        // The item is not compared with the front step here. MouseUp makes that comparison before
        // it asks the hub, so any other sender of this message has to make sure of the match
        // itself.
        const std::string from = TextVariable(message, "from");
        SendPersMessage(from, name, false, true);
        if (controller)
            controller->SetItemStatus(from, "used");
        if (!useMessages.empty())
            RunUseMessage(0);
        if (useMessages.empty() && controller)
            controller->SetItemStatus(name, "useall");
        if (playSample)
            gameSounds().PlaySample("quest_item_aura", false);
    }
}

// Decides what a release means but does not run a step itself: it asks the hub to find or use, or
// reports a wrong try. The steps therefore stay as they are until the hub's message comes back
// through AcceptMessage.
void QuestItemAura::MouseUp(const IPoint&)
{
    pressed = false;
    const Message held = QueryActiveItem();
    const bool holding = held.is("Have Active Item");
    // The costly picture test is made only while an item is held. It lets an item count as over
    // the object when its picture overlaps it, even if the mouse point itself is beside it.
    const bool heldOver = holding && IsActiveItemOver(held.getData());
    if (!(mouseOver || heldOver) || !IsShown() || locked != 1)
        return;
    if (useMessages.empty())
        return;
    const UseMessage& front = useMessages.front();
    // A click step wants empty hands. If the hub reports a held item, the release goes on to the
    // item test below instead.
    if (front.byClick && held.getPublisher().empty()) {
        clickHandled = true;
        SendToHub(Message("GoToFindItem", name));
        return;
    }
    if (holding) {
        const std::string item = held.getData();
        if (front.Matches(item)) {
            clickHandled = true;
            gameSounds().PlaySample("CklickQuestTrue", false);
            Message use("GoToUseItem");
            use.getVariables().setString("to", name);
            use.getVariables().setString("from", item);
            SendToHub(use);
            return;
        }
        PlayWrong();
        SendPersMessage(item, name, false, false);
        return;
    }
    // Reached with no item in hand while the front step cannot be met by a click, hence the empty
    // item name in the report.
    PlayWrong();
    SendPersMessage("", name, false, false);
}

// Gives a box that surely holds the turned and scaled picture, used to limit the pixel search in
// IsActiveItemOver. A 30 by 40 picture at (100, 100) with scale 1 has a diagonal of 50, so the
// radius is 25 + 2 = 27 round the centre (115, 120), and the box starts at (88, 93) and is 54 wide
// and high. A picture without size or a scale that is not finite gives an empty box.
IRect QuestItemAura::HitBox()
{
    const int w = GetWidth();
    const int h = GetHeight();
    if (w <= 0 || h <= 0 || !std::isfinite(scale))
        return IRect(0, 0, 0, 0);
    // The picture turns and scales about its centre: a circle round the
    // centre through the corners holds it whatever the angle.
    const double radius = std::fabs(static_cast<double>(scale)) * std::sqrt(double(w) * w + double(h) * h) / 2.0 + 2.0;
    const double cx = static_cast<double>(GardenTrunc(x)) + w / 2;
    const double cy = static_cast<double>(GardenTrunc(y)) + h / 2;
    // Keeps the edges within the range of int, since converting a larger double would be
    // undefined. Even the full width of 2e9 still fits.
    const double limit = 1.0e9;
    const double left = std::max(-limit, cx - radius), right = std::min(limit, cx + radius);
    const double bottom = std::max(-limit, cy - radius), top = std::min(limit, cy + radius);
    // An object wholly beyond the limit ends up with its edges crossed and gets an empty box.
    if (!(left < right) || !(bottom < top))
        return IRect(0, 0, 0, 0);
    // The size is measured from the rounded-down edge, not from the exact one, so the far side
    // stays covered. Edges at 88.5 and 142.5 give a start of 88 and a width of 55, which reaches
    // 143.
    return IRect(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(bottom)),
                 static_cast<int>(std::ceil(right - std::floor(left))),
                 static_cast<int>(std::ceil(top - std::floor(bottom))));
}

// Tells whether the held item's picture touches the object: at least one pixel must be solid in
// the cursor picture and hit the object as well. No texture id or no texture means no touch.
bool QuestItemAura::IsActiveItemOver(const std::string& itemName)
{
    if (mouseOver)
        return true;
    const std::string textureId = QueryHub(Message("GetItemTextureId", itemName)).getData();
    if (textureId.empty())
        return false;
    Render::Texture* cursor = Core::resourceManager.GetTexture(textureId);
    if (!cursor)
        return false;
    const int w = cursor->GetBitmapRect().width;
    const int h = cursor->GetBitmapRect().height;
    const IPoint mouse = Core::InputState::GetMousePos();
    // The picture is taken as centred on the mouse: at x = 200 a picture 64 wide starts at 168.
    // The wide type keeps the sums below from overflowing.
    const long long left = static_cast<long long>(mouse.x) - w / 2;
    const long long top = static_cast<long long>(mouse.y) - h / 2;
    // Only where the cursor picture and the object's box overlap.
    const IRect box = HitBox();
    // The overlap of the two boxes. If they do not meet, a lower bound is not below its upper
    // bound and the loops do not run.
    const long long x0 = std::max(left, static_cast<long long>(box.x));
    const long long x1 = std::min(left + w, static_cast<long long>(box.x) + box.width);
    const long long y0 = std::max(top, static_cast<long long>(box.y));
    const long long y1 = std::min(top + h, static_cast<long long>(box.y) + box.height);
    // The object is tested in screen coordinates, the cursor picture in coordinates from its own
    // corner, hence the subtraction. The first shared solid pixel ends the search.
    for (long long px = x0; px < x1; ++px)
        for (long long py = y0; py < y1; ++py)
            if (HitTestPixel(IPoint(static_cast<int>(px), static_cast<int>(py))) &&
                !cursor->IsTransparent(static_cast<int>(px - left), static_cast<int>(py - top)))
                return true;
    return false;
}

// Answers the hint query only, and describes just the front step: a click, an item the player
// already has, or neither. The defaults are set first, so the asker finds both variables in
// whichever answer it gets.
Message QuestItemAura::QueryState(const Message& query)
{
    if (!query.is("Get Hint Parametres"))
        return Message();
    Message answer("name", name);
    answer.getVariables().setString("FirstItem", "");
    answer.getVariables().setBool("byClick", false);
    if (ignoreHint || useMessages.empty())
        return answer;
    const UseMessage& front = useMessages.front();
    if (front.byClick) {
        answer.getVariables().setBool("byClick", true);
    } else if (QueryHub(Message("Is Item In Inventar", front.from)).is("Item In Inventar")) {
        answer.getVariables().setString("FirstItem", front.from);
    } else if (front.from == "Tom") {
        // Tom is named as the first item even when the inventory does not hold him.
        answer.getVariables().setString("FirstItem", "Tom");
    }
    return answer;
}

std::string QuestItemAura::GetTypeName() const { return "QuestItemAura"; }

std::string QuestItemAura::GetCursorType() const
{
    // A cursor set for the item wins; otherwise only a click step at the front shows the finger.
    if (!cursorType.empty())
        return cursorType;
    return !useMessages.empty() && useMessages.front().byClick ? "cursor_finger" : "none";
}

void QuestItemAura::SaveState(TiXmlElement* element)
{
    QuestItem::SaveState(element);
    // A count is enough because the plain aura loses its steps only from the front, so what is
    // left is always the tail of the file's list.
    if (element)
        element->SetAttribute("countUseMessagesLeft", std::to_string(useMessages.size()));
}

void QuestItemAura::LoadState(TiXmlElement* element)
{
    QuestItem::LoadState(element);
    // An element without the count keeps every step rather than lose them.
    if (!element || !element->Attribute("countUseMessagesLeft"))
        return;
    const int left = SavedQuestInt(element, "countUseMessagesLeft");
    // A negative count is treated as 0 and so drops every step.
    const std::size_t keep = left > 0 ? static_cast<std::size_t>(left) : 0u;
    // Drops from the front what had run before the save: with 5 steps read and 2 saved, the first
    // 3 go. A count at or above the list's size changes nothing.
    if (useMessages.size() > keep)
        useMessages.erase(useMessages.begin(), useMessages.end() - static_cast<std::ptrdiff_t>(keep));
}

// ---- following a character ----------------------------------------------------------------------

MovingQuestItemAura::MovingQuestItemAura(const GardenXmlNode* element, const std::string& itemName,
                                         const std::string& script, QuestController* owner)
    : QuestItemAura(element, itemName, script, owner), persName(ReadPersName(element, itemName))
{
}

void MovingQuestItemAura::Update(float dt)
{
    // The base update comes first so that the character's place has the last word over any
    // position it sets. Without a character, x and y stay as they are.
    QuestItem::Update(dt);
    FPoint at;
    if (MovingAuraPosition(persName, -52.0f, -10.0f, at)) {
        x = at.x;
        y = at.y;
    }
}

// ---- steps in any order -------------------------------------------------------------------------

QuestItemRandomAura::QuestItemRandomAura(const GardenXmlNode* element, const std::string& itemName,
                                         const std::string& script, QuestController* owner)
    : QuestItemAura(element, itemName, script, owner)
{
    // The closing actions are optional; without the element both lists stay empty and the end of
    // the steps only sets the status.
    const GardenXmlNode* all = element ? element->first_node("OnUseAll") : nullptr;
    if (!all)
        return;
    for (const GardenXmlNode* m = all->first_node("message"); m; m = m->next_sibling("message"))
        onUseAllCommands.push_back(ReadQuestCommand(m, itemName, true));
    for (const GardenXmlNode* s = all->first_node("scriptMessage"); s; s = s->next_sibling("scriptMessage")) {
        RequireAttributes(s, {"scriptName", "message"}, "a script call of " + itemName);
        onUseAllScripts.emplace_back(GardenAttribute(s, "scriptName"), GardenAttribute(s, "message"));
    }
}

void QuestItemRandomAura::RunOnUseAll()
{
    if (useAllRun)
        return;
    // Set before anything is sent, so a command that leads back to this object cannot start the
    // closing actions a second time.
    useAllRun = true;
    for (const OnFoundMessage& c : onUseAllCommands)
        SendQuestCommand(controller, c);
    // A call without a function name is skipped, though its gap was logged when it was read.
    for (const auto& call : onUseAllScripts)
        if (!call.first.empty())
            CallLuaFunctionWithMessage(call.first.c_str(), Message(call.second));
    if (controller)
        controller->SetItemStatus(name, "useall");
}

// Searches the steps in list order and acts on the first that fits. Unlike the plain aura it needs
// the mouse itself over the object; an overlapping item picture is not enough.
void QuestItemRandomAura::MouseUp(const IPoint&)
{
    pressed = false;
    if (!mouseOver || !IsShown() || locked != 1 || useMessages.empty())
        return;
    std::string wrongItem;
    bool wrongNoted = false;
    bool emptyNoted = false;
    for (std::size_t i = 0; i < useMessages.size(); ++i) {
        // A click step ends the search even while an item is held: with the steps "A", click and
        // item B in hand, "A" does not match and the click step runs.
        if (useMessages[i].byClick) {
            SendPersMessage("", name, false, true);
            // Runs at once, without going through the hub. The loop must be left afterwards,
            // because the erased step has shifted the list under `i`.
            RunUseMessage(i);
            if (useMessages.empty())
                RunOnUseAll();
            return;
        }
        const Message held = QueryActiveItem();
        if (held.is("Have Active Item")) {
            const std::string item = held.getData();
            if (useMessages[i].Matches(item)) {
                clickHandled = true;
                gameSounds().PlaySample("CklickQuestTrue", false);
                Message use("GoToUseItem");
                use.getVariables().setString("to", name);
                use.getVariables().setString("from", item);
                SendToHub(use);
                // The step stays in the list for now; "Use Quest Item" runs it later.
                return;
            }
            wrongItem = item;
            wrongNoted = true;
        } else {
            emptyNoted = true;
        }
    }
    // Only reached when no step fitted. The two cases differ in whether the report names the wrong
    // item or an empty hand.
    if (wrongNoted) {
        PlayWrong();
        SendPersMessage(wrongItem, name, false, false);
    } else if (emptyNoted) {
        PlayWrong();
        SendPersMessage("", name, false, false);
    }
}

void QuestItemRandomAura::AcceptMessage(const Message& message)
{
    const std::string what = message.getPublisher();
    if (what == "Use Quest Item") {
        clickHandled = false;
        // Goes straight to QuestItem: the plain aura's handler would also run the front step,
        // which here need not be the one that matches.
        QuestItem::AcceptMessage(message);
        const std::string from = TextVariable(message, "from");
        SendPersMessage(from, name, false, true);
        if (controller)
            controller->SetItemStatus(from, "used");
        for (std::size_t i = 0; i < useMessages.size();) {
            // Runs each step the item fits, not just the first. The index moves on only past a
            // step that stays, since an erased one is replaced by its successor: with steps A, B,
            // A and item A, the first goes, B is passed at index 0, and the last goes at index 1.
            if (!useMessages[i].Matches(from)) {
                ++i;
                continue;
            }
            RunUseMessage(i);
            if (useMessages.empty() && controller)
                controller->SetItemStatus(name, "useall");
            if (playSample)
                gameSounds().PlaySample("quest_item_aura", false);
        }
        if (useMessages.empty())
            RunOnUseAll();
    } else if (what == "Script Quest Command") {
        if (useMessages.empty())
            return;
        // Scripts and find messages still take the front step only; the free order applies to held
        // items and clicks.
        const UseMessage& front = useMessages.front();
        if (front.Matches(TextVariable(message, "from")) && front.message == TextVariable(message, "message"))
            RunUseMessage(0);
        if (useMessages.empty())
            RunOnUseAll();
    } else if (what == "Find Quest Item") {
        clickHandled = false;
        SendPersMessage("", name, false, true);
        if (!useMessages.empty())
            RunUseMessage(0);
        if (useMessages.empty()) {
            if (controller)
                controller->SetItemStatus(name, "useall");
            RunOnUseAll();
        }
    } else {
        // The three messages handled above never get here, so the plain aura's own branches do not
        // fire and only the base handling takes place.
        QuestItemAura::AcceptMessage(message);
    }
}

Message QuestItemRandomAura::QueryState(const Message& query)
{
    if (!query.is("Get Hint Parametres"))
        return Message();
    Message answer("name", name);
    answer.getVariables().setString("FirstItem", "");
    answer.getVariables().setBool("byClick", false);
    // Describes the first step the player could do now: a click, or a step with either of its two
    // items in the inventory. Steps that cannot be met yet are passed over; if none can, the
    // defaults are the answer.
    for (const UseMessage& step : useMessages) {
        const bool inInventory = QueryHub(Message("Is Item In Inventar", step.from)).is("Item In Inventar");
        if (step.byClick) {
            answer.getVariables().setBool("byClick", true);
            break;
        }
        if (inInventory) {
            answer.getVariables().setString("FirstItem", step.from);
            break;
        }
        if (QueryHub(Message("Is Item In Inventar", step.from2)).is("Item In Inventar")) {
            answer.getVariables().setString("FirstItem", step.from2);
            break;
        }
    }
    return answer;
}

std::string QuestItemRandomAura::GetTypeName() const { return "QuestItemRandomAura"; }

void QuestItemRandomAura::SaveState(TiXmlElement* element)
{
    QuestItem::SaveState(element);
    if (!element)
        return;
    // Steps can leave from any position here, so a count would not tell which remain; each one is
    // written with its item name, or "byClick".
    for (const UseMessage& step : useMessages) {
        TiXmlElement child("message");
        child.SetAttribute("type", step.byClick ? std::string("byClick") : step.from);
        element->InsertEndChild(child);
    }
}

void QuestItemRandomAura::LoadState(TiXmlElement* element)
{
    QuestItem::LoadState(element);
    // The marks let each saved entry claim one step of its own. Two saved entries "A" keep two
    // such steps, where a plain search by name would find the first one twice.
    std::vector<bool> marked(useMessages.size(), false);
    // With a null element or no "message" children nothing is marked, so the list ends empty and
    // the closing actions count as done.
    for (const TiXmlElement* m = element ? element->FirstChildElement("message") : nullptr; m;
         m = m->NextSiblingElement("message")) {
        const char* typeText = m->Attribute("type");
        const std::string type = typeText ? typeText : "";
        for (std::size_t i = 0; i < useMessages.size(); ++i) {
            if (marked[i])
                continue;
            // Entries that fit no free step are ignored, so a save cannot add steps the quest file
            // does not have.
            const bool fits = type == "byClick" ? useMessages[i].byClick : useMessages[i].from == type;
            if (fits) {
                marked[i] = true;
                break;
            }
        }
    }
    // The kept steps stay in the quest file's order, whatever the order of the saved entries.
    std::vector<UseMessage> kept;
    for (std::size_t i = 0; i < useMessages.size(); ++i)
        if (marked[i])
            kept.push_back(useMessages[i]);
    useMessages.swap(kept);
    // Its last step went before the save: the "OnUseAll" actions ran then.
    useAllRun = useMessages.empty();
}

MovingQuestItemRandomAura::MovingQuestItemRandomAura(const GardenXmlNode* element, const std::string& itemName,
                                                     const std::string& script, QuestController* owner)
    : QuestItemRandomAura(element, itemName, script, owner), persName(ReadPersName(element, itemName))
{
}

void MovingQuestItemRandomAura::Update(float dt)
{
    QuestItem::Update(dt);
    FPoint at;
    // These offsets take effect only when the character is the dog; they differ from the plain
    // moving aura's.
    if (MovingAuraPosition(persName, -131.0f, -128.0f, at)) {
        x = at.x;
        y = at.y;
    }
}

// ---- makers -------------------------------------------------------------------------------------

QuestItem* CreateQuestItemAura(const GardenXmlNode* element, const std::string& name, const std::string& script,
                               QuestController* controller)
{
    // The makers share the signature of QuestItemCreator, so they can be put in place with
    // SetItemCreator. Each returns a new object that the receiver owns.
    return new QuestItemAura(element, name, script, controller);
}

QuestItem* CreateMovingQuestItemAura(const GardenXmlNode* element, const std::string& name, const std::string& script,
                                     QuestController* controller)
{
    return new MovingQuestItemAura(element, name, script, controller);
}

QuestItem* CreateQuestItemRandomAura(const GardenXmlNode* element, const std::string& name,
                                     const std::string& script, QuestController* controller)
{
    return new QuestItemRandomAura(element, name, script, controller);
}

QuestItem* CreateMovingQuestItemRandomAura(const GardenXmlNode* element, const std::string& name,
                                           const std::string& script, QuestController* controller)
{
    return new MovingQuestItemRandomAura(element, name, script, controller);
}
