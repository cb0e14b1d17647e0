/*
 * Runs one quest of the garden: it reads the quest's items from the settings XML, updates them,
 * passes mouse input and messages to them, and saves and restores their state. AcceptMessage is
 * the main entrance for scripts and other parts of the game; it plays effects, calls the quest's
 * Lua function, changes the cursor or hands the message on to items. Answers and orders for the
 * quest paper and cursor go through the hub, the Shop widget, which may be absent. Loops over the
 * items hold a QuestWalk, so a clear or load requested from inside an item's code is parked until
 * the outermost walk ends. A resumed quest is loaded first, then matched against the saved state,
 * and MovePersons later puts the people back and drops the save.
 */
#include "quests/QuestController.h"

#include "quests/QuestItems.h"
#include "quests/QuestBee.h"
#include "quests/QuestBird.h"
#include "quests/QuestItemAura.h"
#include "quests/QuestItemEffect.h"
#include "quests/QuestItemLinen.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/LuaCalls.h"
#include "controls/MyCursor.h"
#include "fauna/Dog.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"
#include "ranch/Garden.h"

#include "app/Input.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"
#include "gui/Widget.h"
#include "platform/InputFeed.h"
#include "render/Font.h"
#include "render/RenderDevice.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// ---- reading message variables ----------------------------------------------------------------------
// A variable that is absent or of another kind reads as the fallback.

namespace {

// The pointer form of boost::get gives null for a value of another kind instead of throwing, so
// absent and mismatched variables look alike to the callers. The result points into the message's
// own values, so it must be used before the message changes or goes away.
template <class T> const T* Variable(const Message& message, const char* name)
{
    const auto& values = message.getVariables().values();
    const auto found = values.find(name);
    return found == values.end() ? nullptr : boost::get<T>(&found->second);
}

std::string TextOf(const Message& message, const char* name)
{
    const std::string* text = Variable<std::string>(message, name);
    return text ? *text : std::string();
}

int IntOf(const Message& message, const char* name, int fallback)
{
    const int* value = Variable<int>(message, name);
    return value ? *value : fallback;
}

bool BoolOf(const Message& message, const char* name)
{
    const bool* value = Variable<bool>(message, name);
    return value && *value;
}

// A value stored as an int is accepted too and converted. Infinity and NaN become 0, which keeps
// them out of timers and positions.
float FloatOf(const Message& message, const char* name)
{
    if (const float* value = Variable<float>(message, name))
        return std::isfinite(*value) ? *value : 0.0f;
    if (const int* value = Variable<int>(message, name))
        return static_cast<float>(*value);
    return 0.0f;
}

IPoint PointOf(const Message& message, const char* name)
{
    const IPoint* point = Variable<IPoint>(message, name);
    return point ? *point : IPoint(0, 0);
}

// Marks a coordinate the message did not carry. QuestCommand compares against it, so a coordinate
// sent as exactly -1000 counts as not given.
const int kNoCoordinate = -1000;

// Returns a copy, which outlives the parsed text that rapidxml's nodes point into. The flag tells
// a missing attribute from one that is present but empty, since both give an empty string.
std::string NodeAttribute(const GardenXmlNode* node, const char* name, bool& present)
{
    const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
    present = attribute != nullptr;
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "QuestController", line); }

QuestItem* CreateStaticQuestItem(const GardenXmlNode* element, const std::string& name, const std::string& script,
                                 QuestController* controller)
{
    return new QuestItem(element, name, script, controller);
}

// The order must match kItemTypes entry for entry, because one index serves both tables: index 4
// is "QuestItemBird" there and CreateQuestBird here. The index is not checked, so callers pass
// only a result of TypeIndex that is not negative. It returns a reference so that SetItemCreator
// can replace the entry in place.
QuestItemCreator& CreatorOf(int index)
{
    // The kinds of items come with their own parts of the game; until then
    // a type is known but makes no item.
    static QuestItemCreator creators[15] = {&CreateQuestItemFind,
                                            &CreateStaticQuestItem,
                                            &CreateQuestItemAura,
                                            &CreateQuestItemFindWithAura,
                                            &CreateQuestBird,
                                            &CreateQuestItemEffect,
                                            &CreateQuestItemButterfly,
                                            &CreateQuestItemLinen,
                                            &CreateQuestItemRandomAura,
                                            &CreateQuestGamak,
                                            &CreateQuestBee,
                                            &CreateQuestBench,
                                            &CreateMovingQuestItemAura,
                                            &CreateMovingQuestItemRandomAura,
                                            &CreateQuestItemSound};
    return creators[index];
}

// Compares the exact text, case included, and gives -1 for an unknown type; both callers test for
// that before they touch the creator table.
int TypeIndex(const std::string& type)
{
    for (int i = 0; i < 15; ++i)
        if (type == QuestController::kItemTypes[i])
            return i;
    return -1;
}

} // namespace

// These are the type names as the settings file spells them. They are not always what an item's
// GetTypeName returns: QueryState looks for "QuestItemFind", while the file says "FindQuestItem".
// A new type needs an entry here, one at the same place in CreatorOf, and the larger count in both
// tables and in TypeIndex.
const char* const QuestController::kItemTypes[15] = {
    "FindQuestItem",     "StaticQuestItem",  "QuestItemAura",         "FindQuestItemWithAura",
    "QuestItemBird",     "QuestItemEffect",  "QuestItemButterfly",    "QuestItemLinen",
    "QuestItemRandomAura", "QuestGamak",     "QuestBee",              "QuestItemBench",
    "MovingQuestItemAura", "MovingQuestItemRandomAura", "QuestItemSound"};

// Hands back the creator that was replaced, so a caller can put it back later. Null comes back for
// an unknown type, and also where the entry itself was null. Setting null is allowed: DoLoad then
// skips items of that type and logs it once.
QuestItemCreator QuestController::SetItemCreator(const std::string& type, QuestItemCreator creator)
{
    const int index = TypeIndex(type);
    if (index < 0)
        return nullptr;
    QuestItemCreator previous = CreatorOf(index);
    CreatorOf(index) = creator;
    return previous;
}

// A walk over the items: a clear or a load asked for inside waits for its end.
class QuestWalk
{
public:
    // Walks nest, so this is a count and not a flag. Declare the walk before the loop it guards;
    // its destructor is what lets a parked clear or load run.
    explicit QuestWalk(QuestController& controller) : c(controller) { ++c.walking; }
    ~QuestWalk() { c.EndWalk(); }
    QuestWalk(const QuestWalk&) = delete;
    QuestWalk& operator=(const QuestWalk&) = delete;

private:
    QuestController& c;
};

// ---- the effect queue ---------------------------------------------------------------------------------

void QuestEffectQueue::Add(const std::string& name, const IPoint& point, float pause)
{
    QueuedEffect effect;
    effect.name = name;
    effect.x = point.x;
    effect.y = point.y;
    // A NaN or positive infinity would never fall below zero, and the effect would stay in the
    // queue for good; as 0 it starts at the next update that has a positive step.
    effect.pause = std::isfinite(pause) ? pause : 0.0f;
    queued.push_back(effect);
}

// Counts every pause down and starts the effects whose time is up. The index stays put after an
// erase, because the next entry has moved into that place.
void QuestEffectQueue::Update(float dt)
{
    for (std::size_t i = 0; i < queued.size();) {
        queued[i].pause -= dt;
        // The test is strict: with a pause of 0.5 and steps of 0.25 the pause goes to 0.25, then
        // 0.0, and the effect starts at the third step, at -0.25. An effect the container cannot
        // make is dropped from the queue all the same, so it is not tried again.
        if (queued[i].pause < 0.0f) {
            if (ParticleEffect* effect = container.AddEffect(queued[i].name)) {
                effect->SetPosition(FPoint(static_cast<float>(queued[i].x), static_cast<float>(queued[i].y)));
                effect->Reset();
            }
            queued.erase(queued.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Ends the effects already running as well as those still waiting.
void QuestEffectQueue::Clear()
{
    container.KillAll();
    queued.clear();
}

void QuestEffectQueue::Draw() { container.Draw(); }

// ---- life ---------------------------------------------------------------------------------------------

namespace {
// The controller that offers the feed's "quest".
const QuestController* feedQuests = nullptr;
} // namespace

QuestController::QuestController()
{
    DoClear();
    // A fed test run asks where the quest's items a player can take are
    // drawn: a point on each shown item's picture, nearest its middle.
    feedQuests = this;
    Platform::RegisterFeedTestAction("quest", [this] { LogItemsForFeed(); });
}

QuestController::~QuestController()
{
    // If another controller has registered since, the action belongs to that one and must stay.
    if (feedQuests == this) {
        feedQuests = nullptr;
        Platform::UnregisterFeedTestAction("quest");
    }
    effects.Clear();
    DeleteItems();
}

// Searches each shown item's rectangle for the visible pixel nearest its middle, since the middle
// itself may be a transparent spot that a click would miss. It samples every second pixel: a
// rectangle at (100, 50) of 40 by 20 has its middle at (120, 60), which is on the grid and wins at
// distance 0 if it hits. An item with no sampled pixel hit is logged at (-1, -1).
void QuestController::LogItemsForFeed() const
{
    appLog.WriteBlack("Input feed: the quest " + questName + " has " + std::to_string(items.size()) + " items");
    for (QuestItem* item : items) {
        if (!item->IsShown() || item->IsTaken())
            continue;
        const IRect r = item->GetRect();
        const IPoint middle(r.x + r.width / 2, r.y + r.height / 2);
        IPoint best(-1, -1);
        long bestDistance = -1;
        for (int y = r.y; y < r.y + r.height; y += 2)
            for (int x = r.x; x < r.x + r.width; x += 2) {
                const long d = long(x - middle.x) * (x - middle.x) + long(y - middle.y) * (y - middle.y);
                // Squared distances are enough for comparing. The cheap distance test comes first,
                // so the pixel test runs only for points that would improve the result; -1 means
                // nothing has been found yet.
                if ((bestDistance < 0 || d < bestDistance) && item->HitTestPixel(IPoint(x, y))) {
                    bestDistance = d;
                    best = IPoint(x, y);
                }
            }
        appLog.WriteBlack("Input feed: quest item " + item->GetName() + " (" + item->GetTypeName() + ") at (" +
                          std::to_string(best.x) + ", " + std::to_string(best.y) + ")");
    }
}

QuestItem* QuestController::Item(int i) const
{
    return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(i)] : nullptr;
}

// With several items of one name, the first in the list's order is returned; ToItemsNamed, in
// contrast, reaches them all.
QuestItem* QuestController::FindItem(const std::string& name) const
{
    for (QuestItem* item : items)
        if (item->name == name)
            return item;
    return nullptr;
}

// The list is emptied before the first delete, so code reached from an item's destructor finds no
// items rather than pointers to ones already deleted.
void QuestController::DeleteItems()
{
    std::vector<QuestItem*> gone;
    gone.swap(items);
    for (QuestItem* item : gone)
        delete item;
}

// Only the outermost walk acts. While a saved quest is restored, DoLoad, RestoreSavedQuest and
// Update each hold a walk, so the count is at least 3 and a load asked for by an item waits until
// it is back at 0.
void QuestController::EndWalk()
{
    if (--walking > 0 || pending == None)
        return;
    const Pending what = pending;
    // Reset before acting: DoLoad opens a walk of its own, and its end would otherwise find the
    // same request and carry it out again.
    pending = None;
    if (what == PendingClear)
        DoClear();
    else
        DoLoad(pendingName);
}

// There is one place for a parked request, so during a walk the last one wins: a clear after a
// load cancels that load, and a load after a clear replaces it, as loading clears anyway.
void QuestController::ClearQuest()
{
    if (walking > 0) {
        pending = PendingClear;
        return;
    }
    DoClear();
}

void QuestController::LoadQuest(const std::string& name)
{
    if (walking > 0) {
        pending = PendingLoad;
        pendingName = name;
        return;
    }
    DoLoad(name);
}

// Clears at once, whatever walks are open, so outside code must come through ClearQuest. The
// quest's name, script name and item statuses are left alone here; DoLoad replaces them.
void QuestController::DoClear()
{
    questLoaded = false;
    DeleteItems();
    effects.Clear();
    cursorDisabled = false;
    // Asking for the layer first keeps a missing Shop quiet. Going straight to SendToHub would log
    // the missing hub already while the controller is being constructed.
    if (Core::guiManager().HasLayer("Shop"))
        SendToHub(Message("CursorEnable"));
}

// Replaces the current quest by the named one. On each failure up to the search for the quest it
// returns with no items and questLoaded false, though questName already holds the new name. The
// mouse is ignored from here until MovePersons or a "considerMouse" command turns it on.
void QuestController::DoLoad(const std::string& name)
{
    // Declared first and so destroyed last: a load parked by an item or the hub starts only after
    // this one has released its document and text. DoClear below is called directly because
    // ClearQuest would merely be parked by this walk.
    QuestWalk walk(*this);
    hintTimer = 0.0f;
    considerMouse = false;
    questName = name;
    DoClear();

    const char* const file = "Quest_Settings.xml";
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(file, text, kMaxSettingsSize, kMaxSettingsDepth, found)) {
        if (found)
            appLog.WriteError("QuestController", std::string(file) + " is too large or too deep; the quest " + name +
                                                     " has no items");
        return;
    }
    rapidxml::xml_document<char> document;
    try {
        // rapidxml parses in place and its nodes point into the buffer, so the text must outlive
        // the document and stay unchanged while nodes are read.
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("QuestController", std::string(file) + ": Error while parsing XML-file: " + e.what() +
                                                 "; the quest " + name + " has no items");
        return;
    }
    const GardenXmlNode* root = document.first_node();
    if (!root) {
        appLog.WriteError("QuestController", std::string(file) + " has no root element; the quest " + name +
                                                 " has no items");
        return;
    }
    const GardenXmlNode* quest = nullptr;
    for (const GardenXmlNode* q = root->first_node("Quest"); q && !quest; q = q->next_sibling("Quest")) {
        bool present = false;
        // The attribute is read before the flag is looked at, as the call is what sets it. The
        // flag keeps a quest element without a name from matching an empty quest name. The first
        // match ends the search.
        if (NodeAttribute(q, "name", present) == questName && present)
            quest = q;
    }
    if (!quest) {
        Report("No such quest as: " + name, __LINE__);
        return;
    }
    questLoaded = true;
    bool hasScript = false;
    scriptName = NodeAttribute(quest, "scriptName", hasScript);
    if (!hasScript)
        appLog.Write("QuestController: the quest " + name + " names no script function", "Gray");

    hub = Hub();
    SendToHub(Message("Clear Quest Paper"));
    if (const GardenXmlNode* paper = quest->first_node("PaperStartIds")) {
        for (const GardenXmlNode* s = paper->first_node("string"); s; s = s->next_sibling("string")) {
            bool present = false;
            const std::string id = NodeAttribute(s, "id", present);
            if (present)
                SendToHub(Message("Add Task", id));
            else
                appLog.Write("QuestController: a task of the quest " + name + " has no id; it is not added", "Gray");
        }
    }

    DeleteItems();
    // Emptied before the items are created, so that a status registered during creation belongs to
    // the new quest and survives.
    itemStatus.clear();
    // Each element called Items describes a single item, despite the plural. A faulty one is
    // skipped and the rest still load.
    for (const GardenXmlNode* element = quest->first_node("Items"); element;
         element = element->next_sibling("Items")) {
        bool hasType = false, hasName = false;
        const std::string type = NodeAttribute(element, "type", hasType);
        const std::string itemName = NodeAttribute(element, "name", hasName);
        if (!hasType || !hasName) {
            Report("An item of the quest " + name + " has no type or no name; it is skipped", __LINE__);
            continue;
        }
        const int index = TypeIndex(type);
        if (index < 0) {
            Report("Неверный тип элемента квеста : " + type, __LINE__);
            continue;
        }
        QuestItemCreator create = CreatorOf(index);
        if (!create) {
            // The insert succeeds only the first time, so each type is logged once per controller,
            // however many items or loads ask for it.
            if (reported.insert("type:" + type).second)
                appLog.Write("QuestController: items of the type " + type + " are not made here yet; skipped", "Gray");
            continue;
        }
        if (QuestItem* item = create(element, itemName, scriptName, this))
            items.push_back(item);
    }
    // Orders the items by their lower bound on the screen: one at y 120 with bound 20 gives 140
    // and comes before one at y 100 with bound 50, which gives 150. Equal sums keep the order of
    // the file. Clicks, hints and lookups by name take the first match, so this order decides
    // between overlapping or equally named items.
    std::stable_sort(items.begin(), items.end(), [](const QuestItem* a, const QuestItem* b) {
        return a->y + a->GetYBound() < b->y + b->GetYBound();
    });
    if (!gameInfo.GetSavedQuestName().empty())
        RestoreSavedQuest();
}

// ---- time and drawing ------------------------------------------------------------------------------------

void QuestController::Update(float dt)
{
    QuestWalk walk(*this);
    for (std::size_t i = 0; i < items.size();) {
        if (items[i]->IsTaken()) {
            delete items[i];
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    hintTimer += dt;
    if (hintTimer > 10.0f) {
        ShowFoundHint();
        hintTimer = 0.0f;
    }
    for (QuestItem* item : items)
        item->Update(dt);
    effects.Update(dt);
}

// Takes the item that QueryState would point a hint at and plays the effect on it. An empty
// publisher means no item qualifies. The position comes from the item's GetHintPoint, not from the
// "point" in the answer.
void QuestController::ShowFoundHint()
{
    const Message hint = QueryState(Message("Get Hint Parameters"));
    if (hint.getPublisher().empty())
        return;
    QuestItem* item = FindItem(TextOf(hint, "name"));
    if (!item)
        return;
    Message play("Play Effect");
    play.getVariables().setString("nameEff", "Quest_Not_Found");
    play.getVariables().setPoint("posEff", item->GetHintPoint());
    play.getVariables().setFloat("pauseEff", 0.0f);
    AcceptMessage(play);
}

// Draws the effects only; the items are not drawn from here. In DevMode the name of the quest's
// script function is printed as well.
void QuestController::Draw()
{
    effects.Draw();
    if (!gameInfo.getGlobalBool("DevMode", false))
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(700.0f, 100.0f, 0.0f));
    SetCurrentFont("arial");
    PrintText(0, 0, scriptName, 1.0f, 0, false);
    renderDevice.PopMatrix();
}

void QuestController::DrawHints()
{
    QuestWalk walk(*this);
    for (QuestItem* item : items)
        item->DrawHint();
}

// The inner block closes the walk before the cursor is reset, so a clear or load parked by an item
// has run by the time the kind is set to 0.
void QuestController::HideAllToolTips()
{
    {
        QuestWalk walk(*this);
        for (QuestItem* item : items)
            item->HideToolTip();
    }
    SetCursorKind(0);
}

void QuestController::HideAllToolTipsNow()
{
    {
        QuestWalk walk(*this);
        for (QuestItem* item : items)
            item->HideToolTipNow();
    }
    SetCursorKind(0);
}

// ---- the saved quest ---------------------------------------------------------------------------------

namespace {

// A person who does not exist leaves no element, so MovePersons will not call the script for them.
// The new element belongs to its parent after LinkEndChild and must not be deleted.
void AddPerson(TiXmlElement* persons, const char* name, const GardenObject* person)
{
    if (!person)
        return;
    TiXmlElement* element = new TiXmlElement(name);
    element->SetAttribute("x", std::to_string(GardenTrunc(person->x)));
    element->SetAttribute("y", std::to_string(GardenTrunc(person->y)));
    persons->LinkEndChild(element);
}

// Removes every child of the name: a second save replaces what the first
// one wrote.
void RemoveChildren(TiXmlElement* parent, const char* name)
{
    while (TiXmlElement* child = parent->FirstChildElement(name))
        parent->RemoveChild(child);
}

} // namespace

// Builds the new save on a copy of the previous one, so attributes and children this method does
// not know are carried over; only the items and the people are written afresh.
void QuestController::SaveQuest()
{
    // Without a quest there is nothing to keep; a quest whose items are all
    // gone still keeps its element, so the hub's row and tasks stay.
    if (items.empty() && !questLoaded) {
        gameInfo.SetSavedQuest(nullptr);
        return;
    }
    TiXmlElement saved("SavedQuest");
    if (const TiXmlElement* old = gameInfo.GetSavedQuest()) {
        saved = *old;
        saved.SetValue("SavedQuest");
    }
    RemoveChildren(&saved, "QuestElements");
    RemoveChildren(&saved, "Pers");
    {
        QuestWalk walk(*this);
        TiXmlElement* elements = new TiXmlElement("QuestElements");
        saved.LinkEndChild(elements);
        for (QuestItem* item : items) {
            // A found item leaves in the next update; saved, it would come
            // back when the quest is resumed.
            if (item->IsTaken())
                continue;
            TiXmlElement* element = new TiXmlElement("QuestElement");
            elements->LinkEndChild(element);
            item->SaveState(element);
        }
    }
    TiXmlElement* persons = new TiXmlElement("Pers");
    saved.LinkEndChild(persons);
    AddPerson(persons, "Fermer", littlePeopleInstance);
    AddPerson(persons, "Tom", tomInstance);
    AddPerson(persons, "Linda", lindaInstance);
    // LastChild is Linda's element only because AddPerson has just appended it, and it does so
    // only when she exists; hence the same test again. The dog's animation below relies on the
    // same rule, so nothing may be appended in between.
    if (lindaInstance)
        persons->LastChild()->ToElement()->SetAttribute(
            "Active", gardenInstance && gardenInstance->IsLindaActive() ? "true" : "false");
    AddPerson(persons, "Dog", dogInstance);
    if (dogInstance)
        persons->LastChild()->ToElement()->SetAttribute("Anim", dogInstance->currentAnim);
    gameInfo.SetSavedQuest(&saved);
}

// Pairs the saved elements with the freshly loaded items by name, then deletes the items that have
// no saved element: they were already gone when the quest was saved. It needs the items from
// DoLoad to be in place.
void QuestController::RestoreSavedQuest()
{
    QuestWalk walk(*this);
    const TiXmlElement* saved = gameInfo.GetSavedQuest();
    // The quest is the one that was saved, whatever name it was loaded by.
    questName = gameInfo.GetSavedQuestName();
    std::vector<bool> restored(items.size(), false);
    const TiXmlElement* elements = saved ? saved->FirstChildElement("QuestElements") : nullptr;
    for (const TiXmlElement* e = elements ? elements->FirstChildElement("QuestElement") : nullptr; e;
         e = e->NextSiblingElement("QuestElement")) {
        const char* name = e->Attribute("name");
        if (!name) {
            appLog.WriteError("QuestController", "a saved element of the quest " + questName +
                                                     " has no name; it is skipped");
            continue;
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            // An item already restored is passed over, so equal names pair up in order. With two
            // items called "Apple" and one saved element, the first gets the state and the second
            // is deleted below.
            if (restored[i] || items[i]->name != name)
                continue;
            // The item reads a copy: what it does with it stays its own.
            TiXmlElement copy(*e);
            items[i]->LoadState(&copy);
            restored[i] = true;
            break;
        }
    }
    std::vector<QuestItem*> kept;
    std::vector<QuestItem*> gone;
    for (std::size_t i = 0; i < items.size(); ++i)
        (i < restored.size() && restored[i] ? kept : gone).push_back(items[i]);
    // The list holds only the kept items before the others are deleted, so nothing reached from a
    // destructor sees a dying item.
    items.swap(kept);
    for (QuestItem* item : gone)
        delete item;

    hintTimer = 0.0f;
    // A step of 100 seconds runs the restored items and effects well ahead. It also exceeds the 10
    // second limit of the hint timer, so a hint is tried at once and the timer starts again from
    // 0.
    Update(100.0f);
    if (gameInfo.getLocalBool("RunAfterQuestISpyFunc", false))
        CallLuaFunction("AfterQuestISpyFunc");
    // In this quest, a "Potop" item that is still not shown after the long update is started by a
    // message to the Garden widget, as if Tom had sent it. The test has to follow the update,
    // which may change whether the item is shown.
    if (questName == "Iter2History1") {
        QuestItem* potop = FindItem("Potop");
        if (potop && !potop->IsShown()) {
            Message start("Script Quest Command");
            start.getVariables().setString("from", "Tom");
            start.getVariables().setString("to", "Potop");
            start.getVariables().setString("message", "Start");
            Core::GUIManager& manager = Core::guiManager();
            Layer* layer = manager.HasLayer("Garden") ? manager.getLayer("Garden") : nullptr;
            if (GUI::Widget* ranch = layer ? layer->getWidget("Garden") : nullptr)
                ranch->AcceptMessage(start);
        }
    }
}

// Last step of resuming a quest: turns the mouse on, has the script place each saved person, then
// drops the save. It must come after the load, which needs the saved state to restore the items.
// Without a saved quest it only turns the mouse on and clears.
void QuestController::MovePersons()
{
    considerMouse = true;
    if (!gameInfo.GetSavedQuestName().empty()) {
        // The calls get copies: a script that saves or empties the quest
        // meanwhile changes nothing here.
        std::vector<VariableSet> calls;
        const TiXmlElement* saved = gameInfo.GetSavedQuest();
        const TiXmlElement* persons = saved ? saved->FirstChildElement("Pers") : nullptr;
        for (const TiXmlElement* p = persons ? persons->FirstChildElement() : nullptr; p;
             p = p->NextSiblingElement()) {
            VariableSet values;
            values.setString("persName", p->Value());
            values.setPoint("pos", IPoint(SavedQuestInt(p, "x"), SavedQuestInt(p, "y")));
            if (const char* anim = p->Attribute("Anim")) {
                // The script gets the saved animation along with the one the dog plays now, which
                // is empty if there is no dog.
                values.setString("SavedAnim", anim);
                values.setString("CurAnim", dogInstance ? dogInstance->currentAnim : std::string());
            }
            if (const char* active = p->Attribute("Active"))
                values.setBool("Active", std::string(active) == "true");
            values.setString("questName", questName);
            calls.push_back(values);
        }
        for (const VariableSet& values : calls)
            CallLuaFunctionWithVariables("SayGoToPointToPers", values);
    }
    gameInfo.SetSavedQuest(nullptr);
}

// ---- the cursor and the hub ------------------------------------------------------------------------------

void QuestController::SetCursorKind(int kind)
{
    if (myCursor) {
        myCursor->SetCursorKind(kind);
        myCursor->Update(0.0f);
    }
}

namespace {

void SetKind(int kind)
{
    if (myCursor)
        myCursor->SetCursorKind(kind);
}

void ShowNormal()
{
    if (myCursor)
        myCursor->ShowNormal();
}

} // namespace

// SendToHub and QueryHub look the widget up on each call, so they follow a Shop layer that appears
// or goes away. Its absence is logged once per controller and otherwise tolerated.
GUI::Widget* QuestController::Hub()
{
    Core::GUIManager& manager = Core::guiManager();
    Layer* layer = manager.HasLayer("Shop") ? manager.getLayer("Shop") : nullptr;
    GUI::Widget* widget = layer ? layer->getWidget("Shop") : nullptr;
    if (!widget && reported.insert("hub").second)
        appLog.Write("QuestController: no hub (the widget Shop of the layer Shop); its messages are skipped", "Gray");
    return widget;
}

void QuestController::SendToHub(const Message& message)
{
    if (GUI::Widget* widget = Hub())
        widget->AcceptMessage(message);
}

// Without a hub the answer is a default message; callers judge by its publisher and so treat it as
// no answer.
Message QuestController::QueryHub(const Message& query)
{
    GUI::Widget* widget = Hub();
    return widget ? widget->QueryState(query) : Message();
}

bool QuestController::HasActiveItem()
{
    Message query("Quest Command");
    query.getVariables().setString("Quest Message", "Get Active Item");
    return !QueryHub(query).getPublisher().empty();
}

void QuestController::CallScript(const Message& message)
{
    if (!scriptName.empty())
        CallLuaFunctionWithMessage(scriptName.c_str(), message);
}

// ---- the mouse ---------------------------------------------------------------------------------------------

bool QuestController::MouseDown(const IPoint& point)
{
    // Done before the checks, so a press hides the tooltips even while the mouse is ignored or the
    // cursor disabled.
    HideAllToolTipsNow();
    if (!considerMouse || cursorDisabled)
        return false;
    QuestWalk walk(*this);
    // The right button closes the content panels of all items, wherever the press lands, and the
    // press is then still offered to the items.
    if (Core::InputState::IsRightButtonDown())
        for (QuestItem* item : items)
            item->CloseContentPanel();
    SetKind(0);
    // The first item that accepts the press keeps it from the others; true tells the caller it was
    // used.
    for (QuestItem* item : items)
        if (item->MouseDown(point))
            return true;
    return false;
}

void QuestController::MouseUp(const IPoint& point)
{
    if (!considerMouse || cursorDisabled)
        return;
    QuestWalk walk(*this);
    // Items before the one that handles the release get it as well; the loop stops at the first
    // that is taken or says it has handled it. A taken item stays in the list until the next
    // Update.
    for (QuestItem* item : items) {
        item->MouseUp(point);
        if (item->IsTaken() || item->IsMouseUpHandled())
            break;
    }
}

void QuestController::MouseDoubleClick(const IPoint& point)
{
    if (!considerMouse)
        return;
    // A double click is played as one more press and release. The disabled cursor is checked
    // inside both calls.
    MouseDown(point);
    MouseUp(point);
}

void QuestController::MouseWheel(int steps)
{
    QuestWalk walk(*this);
    for (QuestItem* item : items)
        item->StepContentValue(steps);
}

// The result tells only whether the point is over an item's picture; it does not depend on the
// mouse being considered or the cursor enabled.
bool QuestController::MouseMove(const IPoint& point)
{
    UpdateCursor(point);
    return IsMouseOverItem(point);
}

bool QuestController::IsMouseOverItem(const IPoint& point)
{
    QuestWalk walk(*this);
    for (QuestItem* item : items)
        if (item->HitTestPixel(point))
            return true;
    return false;
}

// Picks the cursor for the point, then settles the tooltips and tells every item about the move.
// While the mouse is not considered, the items hear nothing.
void QuestController::UpdateCursor(const IPoint& point)
{
    if (!considerMouse) {
        ShowNormal();
        return;
    }
    QuestWalk walk(*this);
    if (cursorDisabled) {
        SetKind(3);
    } else {
        bool found = false;
        // A hint under the mouse takes precedence, and the items' own cursors are then not looked
        // at.
        if (QueryHub(Message("IsHintUnderMouse")).getPublisher() == "Yes") {
            SetKind(2);
            found = true;
        } else {
            for (QuestItem* item : items) {
                if (!item->HitTestPixel(point))
                    continue;
                const std::string cursor = item->GetCursorType();
                // While the hub has an active item, the take and finger cursors do not apply. Such
                // an item falls through to the last branch, and the search goes on to another item
                // under the same point.
                if (cursor == "cursor_take" && !HasActiveItem()) {
                    SetKind(1);
                } else if (cursor == "cursor_finger" && !HasActiveItem()) {
                    SetKind(2);
                } else if (cursor == "cursor_gear") {
                    SetKind(3);
                } else if (cursor == "AlreadyTakeItem") {
                    // Counts as found although it sets no kind, so the fallback below does not
                    // reset the cursor.
                    ShowNormal();
                } else {
                    continue;
                }
                found = true;
                break;
            }
        }
        Message active("Quest Command");
        active.getVariables().setString("Quest Message", "Get Active Item");
        if (QueryHub(active).getPublisher() == "Have Active Item" && !found)
            ShowNormal();
        if (!found)
            SetKind(0);
    }
    // At most one tooltip is shown: if A, B and C are all under the point and A's ShowToolTip
    // returns false but B's true, C is told to hide. This part also runs while the cursor is
    // disabled.
    bool shown = false;
    for (QuestItem* item : items) {
        if (!item->HitTestPixel(point) || shown)
            item->HideToolTip();
        else
            shown = item->ShowToolTip();
        item->MouseMove(point);
    }
}

// ---- messages ----------------------------------------------------------------------------------------------

void QuestController::ToItemsNamed(const std::string& name, const Message& message)
{
    QuestWalk walk(*this);
    for (QuestItem* item : items)
        if (item->name == name)
            item->AcceptMessage(message);
}

void QuestController::ToEveryItem(const Message& message)
{
    QuestWalk walk(*this);
    for (QuestItem* item : items)
        item->AcceptMessage(message);
}

// Routes by publisher, and whatever has no branch goes to every item. That includes key presses
// outside DevMode; in DevMode only "-117" reaches the items, "-115" saves the quest and other keys
// are ignored.
void QuestController::AcceptMessage(const Message& message)
{
    const std::string what = message.getPublisher();
    if (what == "OnEndFlyFindedQuestItem") {
        CallScript(message);
    } else if (what == "KeyPress" && gameInfo.getGlobalBool("DevMode", false)) {
        if (message.getData() == "-117")
            ToEveryItem(message);
        else if (message.getData() == "-115")
            SaveQuest();
    } else if (what == "Quest Command") {
        QuestCommand(message);
    } else if (what == "Play Effect") {
        effects.Add(TextOf(message, "nameEff"), PointOf(message, "posEff"), FloatOf(message, "pauseEff"));
    } else if (what == "Script Quest Command" || what == "Find Quest Item" || what == "Use Quest Item") {
        ToItemsNamed(TextOf(message, "to"), message);
    } else if (what == "Sent Message To Script") {
        Message pers("PersMessage");
        pers.getVariables() = message.getVariables();
        pers.getVariables().setBool("FoundItem", false);
        // Written even when the sender left it out, so the script finds a definite true or false.
        // FoundItem likewise replaces any value copied over with the variables.
        pers.getVariables().setBool("AcceptChoose", BoolOf(message, "AcceptChoose"));
        CallScript(pers);
    } else if (what == "Set Status To Item") {
        SetItemStatus(TextOf(message, "name"), TextOf(message, "status"));
    } else {
        ToEveryItem(message);
    }
}

// The "to" variable selects the cursor, a Lua function, a letter in the hub or the bird; any other
// value is taken as an item's name.
void QuestController::QuestCommand(const Message& message)
{
    const std::string to = TextOf(message, "to");
    const std::string command = TextOf(message, "message");
    if (to == "Cursor") {
        if (command == "disable") {
            SetCursorKind(4);
            cursorDisabled = true;
            SendToHub(Message("CursorDisable"));
        } else if (command == "enable") {
            SetCursorKind(0);
            cursorDisabled = false;
            SendToHub(Message("CursorEnable"));
        } else if (command == "dontconsiderMouse") {
            // Must run before considerMouse is cleared, because UpdateCursor returns early after
            // that. The point off the screen takes the mouse away from the items, so their
            // tooltips are hidden.
            UpdateCursor(IPoint(-100, -100));
            SendToHub(Message("CursorDisable"));
            considerMouse = false;
        } else if (command == "considerMouse") {
            SendToHub(Message("CursorEnable"));
            considerMouse = true;
        }
    } else if (to == "script") {
        if (!command.empty())
            CallLuaFunction(command.c_str());
    } else if (to == "Shop Letter") {
        Message letter("Quest Command");
        letter.getVariables().setString("Quest Message", "Start Letter");
        letter.getVariables().setString("Letter Name", command);
        SendToHub(letter);
    } else if (to == "Quest Bird") {
        ToItemsNamed("Quest Bird", message);
    } else {
        // The command itself becomes the publisher, and only x, y and inMousePos travel along.
        // With to "Potop", message "Show" and x 300, the item receives "Show" with x = 300 and no
        // y. The bird above gets the original message instead.
        Message order(command);
        const int x = IntOf(message, "x", kNoCoordinate);
        const int y = IntOf(message, "y", kNoCoordinate);
        if (x != kNoCoordinate)
            order.getVariables().setInt("x", x);
        if (y != kNoCoordinate)
            order.getVariables().setInt("y", y);
        if (BoolOf(message, "inMousePos"))
            order.getVariables().setBool("inMousePos", true);
        ToItemsNamed(to, order);
    }
}

// Answers item statuses, the cursor state and hints; any other query gets an empty message. An
// unknown item in a status query is reported as well.
Message QuestController::QueryState(const Message& query)
{
    const std::string what = query.getPublisher();
    if (what == "Get Item Status") {
        const auto entry = itemStatus.find(query.getData());
        if (entry == itemStatus.end()) {
            Report("Нет такого предмета " + query.getData(), __LINE__);
            return Message();
        }
        return Message("Status Item", entry->second.status);
    }
    if (what == "QuestCursorState")
        return Message("QuestCursorState", cursorDisabled ? "CursorDisable" : "CursorEnable");
    if (what != "Get Hint Parameters")
        return Message();

    // The first shown item that qualifies gives the answer. The point is the middle of its picture
    // in whole pixels: x 100.7 and width 51 give 100 + 25 = 125.
    QuestWalk walk(*this);
    for (QuestItem* item : items) {
        if (!item->IsShown())
            continue;
        const int halfWidth = item->GetWidth() / 2;
        const int halfHeight = item->GetHeight() / 2;
        IPoint point(static_cast<int>(item->x) + halfWidth, static_cast<int>(item->y) + halfHeight);
        const std::string type = item->GetTypeName();
        if (type == "QuestItemFind" || type == "FindQuestItemWithAura") {
            // Both kinds of findable item answer under this one name, while the auras below answer
            // under their own type.
            Message answer("QuestItemFind");
            answer.getVariables().setString("name", item->name);
            answer.getVariables().setPoint("point", point);
            return answer;
        }
        if (type != "QuestItemAura" && type != "QuestItemRandomAura")
            continue;
        // The spelling differs from the query handled here; it is a separate query to the item and
        // has to match what the item expects.
        const Message sub = item->QueryState(Message("Get Hint Parametres"));
        const std::string first = TextOf(sub, "FirstItem");
        const bool byClick = BoolOf(sub, "byClick");
        // An aura qualifies only if it names a first item or works by click; otherwise the search
        // moves on.
        if (first.empty() && !byClick)
            continue;
        if (type == "QuestItemAura" && item->name == "Bush" && questName == "Iter3History1")
            point.y += 100;
        Message answer(type);
        answer.getVariables().setString("name", item->name);
        answer.getVariables().setString("FirstItem", first);
        answer.getVariables().setBool("byClick", byClick);
        answer.getVariables().setPoint("point", point);
        return answer;
    }
    return Message();
}

// Registering a name again replaces its earlier entry, status included.
void QuestController::RegisterItemStatus(const std::string& name, const std::string& kind, const std::string& status)
{
    itemStatus[name] = StringTriple{kind, status, name};
}

void QuestController::SetItemStatus(const std::string& name, const std::string& status)
{
    const auto entry = itemStatus.find(name);
    if (entry == itemStatus.end())
        return;
    StringTriple& triple = entry->second;
    // A "find item" can change at any time. An "aura" changes until it reaches "useall", which is
    // final: after that, setting another status has no effect. Entries of other kinds keep the
    // status they were registered with, and unknown names are ignored without a report.
    if (triple.kind == "find item" || (triple.kind == "aura" && triple.status != "useall"))
        triple.status = status;
}
