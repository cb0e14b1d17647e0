/*
 * Runs the quest row of the hub: found items, the hint jar, the task paper and the panels behind
 * them. LoadSettings empties the row, reads its layout and restores a saved quest of the same
 * name. After that, messages add and use items and set the panel state, which Update moves on and
 * Draw turns into fade and shift. Reactions during a walk over the items can change the row, so
 * items that leave are kept in retired until the walk ends. FinishQuest begins the last fade, and
 * Update tells the hub when it is over.
 */
#include "hub/ShopQuestController.h"

#include "hub/ShopQuestItems.h"
#include "ispy/QuestBanka.h"
#include "quests/QuestPaper.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "controls/WideScreen.h"

#include "app/Input.h"
#include "core/File.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Spline.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"
#include "gui/Widget.h"
#include "platform/InputFeed.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cmath>

// Used for the lookup and the log. The assertion text in LoadSettings spells the name out
// separately, so a change of name has to be made there too.
const char* const ShopQuestController::kSettingsFile = "Shop_Quest_Settings.xml";

namespace {

// Values of a message by name; a missing one or one of another kind reads
// as empty, 0 or the zero point.
const VariableSet::Value* Find(const Message& message, const std::string& name)
{
    // The returned pointer leads into the message's own values, so it may be used only while that
    // message lives unchanged.
    const auto& values = message.getVariables().values();
    const auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
}

std::string TextOf(const Message& message, const std::string& name)
{
    const VariableSet::Value* v = Find(message, name);
    // Given a pointer, boost::get answers null for a value of another kind instead of throwing,
    // which is what makes a wrong kind read as empty.
    const std::string* text = v ? boost::get<std::string>(v) : nullptr;
    return text ? *text : std::string();
}

int IntOf(const Message& message, const std::string& name)
{
    const VariableSet::Value* v = Find(message, name);
    const int* value = v ? boost::get<int>(v) : nullptr;
    return value ? *value : 0;
}

// A whole number sent as an int is accepted too: a size of 1 reads as 1.0, not 0. NaN and infinity
// become 0 and so never reach the drawing.
float FloatOf(const Message& message, const std::string& name)
{
    const VariableSet::Value* v = Find(message, name);
    if (const float* f = v ? boost::get<float>(v) : nullptr)
        return std::isfinite(*f) ? *f : 0.0f;
    if (const int* i = v ? boost::get<int>(v) : nullptr)
        return float(*i);
    return 0.0f;
}

// The zero point doubles as "no point": QueryState answers a hint at (0, 0) as if there were none.
IPoint PointOf(const Message& message, const std::string& name)
{
    const VariableSet::Value* v = Find(message, name);
    const IPoint* p = v ? boost::get<IPoint>(v) : nullptr;
    return p ? *p : IPoint(0, 0);
}

// Sums and products of row places kept within int.
int Saturate(long long value)
{
    // The caller must compute in long long, or the overflow happens before this call. For example,
    // 3000000000 becomes 2147483647.
    return int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

GUI::Widget* WidgetOf(const char* layerName, const char* widgetName)
{
    Core::GUIManager& manager = Core::guiManager();
    // The layer is asked for only when it exists, so a screen that is not up gives null and
    // callers have to test for it.
    Layer* layer = manager.HasLayer(layerName) ? manager.getLayer(layerName) : nullptr;
    return layer ? layer->getWidget(widgetName) : nullptr;
}

// Looked up on each use, never kept, because the layer may come and go between two calls.
GUI::Widget* Ranch() { return WidgetOf("Garden", "Garden"); }

// A null element, a missing attribute and unreadable text all give 0, so a damaged save still
// loads with plain values.
int AttributeInt(const TiXmlElement* e, const char* name)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    int value = 0;
    return text && Core::ScanInt(text, value) ? value : 0;
}

float AttributeFloat(const TiXmlElement* e, const char* name)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    float value = 0.0f;
    return text && Core::ScanFloat(text, value) && std::isfinite(value) ? value : 0.0f;
}

std::string AttributeText(const TiXmlElement* e, const char* name)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    return text ? text : "";
}

// Walks of the row: items leaving the row meanwhile are kept until the
// outermost walk ends.
struct RowWalk {
    // Refers to the controller's walking count. Walks can nest, when an item's reaction sends
    // another message to the row, and only a count of 0 means that no walk is using the items.
    int& depth;
    explicit RowWalk(int& d) : depth(d) { ++depth; }
    // Done in the destructor so that a return from the middle of a walk, as in MouseDown, lowers
    // the count too.
    ~RowWalk() { --depth; }
};

} // namespace

namespace {
// The row that offers the feed's "row".
const ShopQuestController* feedRow = nullptr;
} // namespace

ShopQuestController::ShopQuestController()
{
    // A fed test run asks where the quest's found items lie in the row, for
    // a player to take one and use it.
    feedRow = this;
    // The action keeps this pointer, so it must be unregistered before the controller is gone.
    Platform::RegisterFeedTestAction("row", [this] {
        for (const auto& item : items)
            if (item->IsInPanel())
                appLog.WriteBlack("Input feed: row item " + item->GetName() + " at (" +
                                  std::to_string(item->GetPosition().x) + ", " + std::to_string(item->GetPosition().y) +
                                  ")");
    });
}

ShopQuestController::~ShopQuestController()
{
    // If a later controller has registered itself meanwhile, the action is that one's and stays.
    if (feedRow == this) {
        feedRow = nullptr;
        Platform::UnregisterFeedTestAction("row");
    }
    // Cleared by hand while the other members still exist, since the items were given a pointer to
    // this controller.
    effects.KillAll();
    items.clear();
    retired.clear();
}

// Made on first use. Code that should act only on an existing jar tests the jar member instead of
// calling this, as the drawing and the mouse methods do.
QuestBanka& ShopQuestController::Jar()
{
    if (!jar)
        jar.reset(new QuestBanka());
    return *jar;
}

QuestPaper& ShopQuestController::Paper()
{
    if (!paper)
        paper.reset(new QuestPaper());
    return *paper;
}

// A snapshot for walks, since a reaction may change the row and break an iterator over it. The
// pointers stay valid only under a RowWalk, which makes Retire keep the removed items.
std::vector<ShopQuestItem*> ShopQuestController::Items() const
{
    std::vector<ShopQuestItem*> row;
    row.reserve(items.size());
    for (const auto& item : items)
        row.push_back(item.get());
    return row;
}

// If two items share a name, the one further to the front of the row is found.
ShopQuestItem* ShopQuestController::FindByName(const std::string& name) const
{
    for (const auto& item : items)
        if (item->GetName() == name)
            return item.get();
    return nullptr;
}

void ShopQuestController::Retire(std::unique_ptr<ShopQuestItem> item)
{
    // Outside a walk nobody holds a pointer from Items, so the item is destroyed as this function
    // ends.
    if (walking > 0)
        retired.push_back(std::move(item));
}

void ShopQuestController::ClearItems()
{
    // The items are moved out first, so the row is already empty while they are being retired or
    // destroyed.
    std::vector<std::unique_ptr<ShopQuestItem>> gone;
    gone.swap(items);
    for (auto& item : gone)
        Retire(std::move(item));
}

void ShopQuestController::SweepItems()
{
    // During a walk nothing may be destroyed, as the item being called might be among them. Update
    // calls this again every frame, so the sweep is only put off.
    if (walking > 0)
        return;
    retired.clear();
    items.erase(std::remove_if(items.begin(), items.end(), [](const std::unique_ptr<ShopQuestItem>& item) {
                    return item->IsGone();
                }),
                items.end());
}

// ---- settings -------------------------------------------------------------------------------------

void ShopQuestController::LoadSettings(const std::string& quest, GUI::Widget*)
{
    // Set before anything else, because the jar is given this name and RestoreSaved compares the
    // save with it.
    questName = quest;
    ClearItems();
    panelAlpha = 0.0f;
    finishing = false;
    // On this return, as on the one after a failed load, the row is already empty and the name is
    // new, while the layout, the jar, the paper and the counters keep their earlier values.
    if (!FileExists(kSettingsFile)) {
        ReportAssertion("Assertion failed", "File Shop_Quest_Settings.xml not found", "ShopQuestItems", 75);
        return;
    }
    Xml::TiXmlDocument document;
    if (!LoadBoundedXml(document, kSettingsFile, kMaxSettingsSize, kMaxSettingsDepth))
        return;
    ReadSettings(document.RootElement());
    // The jar's pictures belong to the hidden-object screen's group, which
    // the hub does not load otherwise.
    Core::resourceManager.UploadGroup("ISpyScreen");
    // This call also makes the jar, so the next line can use the member directly.
    Jar().Reset();
    jar->SetMode("quest", questName);
    // Loads the paper's own tasks first; RestoreSaved comes last because it may replace them with
    // the saved ones.
    Paper().LoadSettings();
    totalTime = 0.0f;
    hintUsed = 0;
    hintClicks = 0;
    RestoreSaved();
}

// Never gives up half-way: each helper accepts a null element and returns 0 or null, so even a
// file without a root leaves every layout field set. The gaps are gathered in one text and logged
// together.
void ShopQuestController::ReadSettings(const TiXmlElement* root)
{
    std::string missing;
    auto note = [&](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };
    auto element = [&](const TiXmlElement* parent, const char* name, const std::string& path) {
        const TiXmlElement* e = parent ? parent->FirstChildElement(name) : nullptr;
        if (!e)
            note(path);
        return e;
    };
    auto integer = [&](const TiXmlElement* e, const char* name, const std::string& path) {
        int value = 0;
        const char* text = e ? e->Attribute(name) : nullptr;
        // Attributes are noted only for an element that exists. A missing element is told once by
        // its path, not again for each of its values; an unreadable one appears like
        // "QuestInterface/downPanel@shiftY".
        if (e && !(text && Core::ScanInt(text, value)))
            note(path + "@" + name);
        return value;
    };
    auto number = [&](const TiXmlElement* e, const char* name, const std::string& path) {
        float value = 0.0f;
        const char* text = e ? e->Attribute(name) : nullptr;
        if (e && !(text && Core::ScanFloat(text, value) && std::isfinite(value))) {
            note(path + "@" + name);
            value = 0.0f;
        }
        return value;
    };
    auto texture = [&](const TiXmlElement* e, const char* name, const std::string& path) -> Render::Texture* {
        const char* text = e ? e->Attribute(name) : nullptr;
        if (!text) {
            if (e)
                note(path + "@" + name);
            return nullptr;
        }
        // An empty name is a valid way to say "no picture" and is not noted, unlike a missing
        // attribute.
        return *text ? Core::resourceManager.GetTexture(text, true) : nullptr;
    };
    const TiXmlElement* panel = element(root, "QuestInterface", "QuestInterface");
    auto part = [&](const char* name, bool wideOnly) {
        const std::string path = std::string("QuestInterface/") + name;
        const TiXmlElement* e = element(panel, name, path);
        QuestPanelPart p;
        p.wideScreenOnly = wideOnly;
        p.texture = texture(e, "textureId", path);
        p.shiftY = number(e, "shiftY", path);
        p.position = IPoint(integer(e, "x", path), integer(e, "y", path));
        return p;
    };
    downPanel = part("downPanel", false);
    fencePanel = part("fencePanel", false);
    // Fetched directly, not through element, since part has already noted a missing fencePanel.
    shadeTexture = texture(panel ? panel->FirstChildElement("fencePanel") : nullptr, "textureShade",
                           "QuestInterface/fencePanel");
    leftCap = part("leftZaglushka", true);
    rightCap = part("rightZaglushka", true);
    const TiXmlElement* row = element(element(root, "Settings", "Settings"), "Items", "Settings/Items");
    rowX = integer(row, "x", "Settings/Items");
    rowY = integer(row, "y", "Settings/Items");
    // "sub" is the distance from one item to the next. The first rests one step after rowX: with x
    // 100 and sub 80 the places are 180, 260, 340.
    rowStep = integer(row, "sub", "Settings/Items");
    // Each gap is told once: the file is read again for every quest.
    if (!missing.empty() && reported.insert(missing).second)
        appLog.WriteError("ShopQuestController", std::string(kSettingsFile) + " lacks or cannot read " + missing +
                                                     "; those values are 0 or empty");
}

void ShopQuestController::RestoreSaved()
{
    const TiXmlElement* saved = gameInfo.GetSavedQuest();
    // A save without a name reads as empty and would match an unnamed quest, which is why an empty
    // questName is refused as well.
    if (!saved || AttributeText(saved, "nameQuest") != questName || questName.empty())
        return;
    int count = 0;
    for (const TiXmlElement* e = saved->FirstChildElement("ShopElem"); e; e = e->NextSiblingElement("ShopElem")) {
        // Exactly kMaxSavedItems items are accepted; the next one ends the loop with a note, so an
        // overlong save cannot fill the row without limit.
        if (++count > kMaxSavedItems) {
            appLog.WriteError("ShopQuestController", "the saved quest " + questName + " has more than " +
                                                         std::to_string(kMaxSavedItems) +
                                                         " items in the row; the rest are left out");
            break;
        }
        const IPoint at(AttributeInt(e, "x"), AttributeInt(e, "y"));
        // The kind has a name of its own in each place: "ShopQuestItemAura" in a save,
        // "FindQuestItemWithAura" in the find message and "ShopQuestItemWithAura" from
        // GetTypeName. A type other than this one loads as a plain item.
        const bool aura = AttributeText(e, "type") == "ShopQuestItemAura";
        std::unique_ptr<ShopQuestItem> item;
        const std::string tex = AttributeText(e, "nameText");
        const float size = AttributeFloat(e, "size");
        const float angle = AttributeFloat(e, "angle");
        const std::string name = AttributeText(e, "nameItem");
        const int clicks = AttributeInt(e, "countClicks");
        const std::string effect = AttributeText(e, "effectItemName");
        if (aura)
            item.reset(new ShopQuestItemAura(tex, size, angle, at, at, name, clicks, effect, this));
        else
            item.reset(new ShopQuestItem(tex, size, angle, at, at, name, clicks, effect, this));
        // Actions nest two deep: each "action" gives the id, and each "actionElem" in it adds one
        // waited item under that id.
        if (aura)
            for (const TiXmlElement* a = e->FirstChildElement("action"); a; a = a->NextSiblingElement("action"))
                for (const TiXmlElement* x = a->FirstChildElement("actionElem"); x;
                     x = x->NextSiblingElement("actionElem"))
                    item->AddAction(AttributeText(x, "nameWaitItem"), AttributeText(x, "nextName"),
                                    AttributeText(x, "nextTex"), AttributeText(x, "nextEffect"),
                                    AttributeInt(x, "countClick"), AttributeText(a, "actionId"));
        // A restored item has the same point as start and goal, so it rests in the row at once
        // instead of flying there.
        item->RestInPanel();
        items.push_back(std::move(item));
    }
    // The paper shows the saved tasks instead of the quest's first ones.
    QuestPaper& tasks = Paper();
    // Cleared even when the save lists no task, so the paper is then empty.
    tasks.ClearAll();
    for (const TiXmlElement* t = saved->FirstChildElement("TaskString"); t; t = t->NextSiblingElement("TaskString"))
        tasks.AcceptMessage(Message("Add Task", AttributeText(t, "taskId")));
}

// ---- messages and queries -------------------------------------------------------------------------

void ShopQuestController::AcceptMessage(const Message& message)
{
    if (jar)
        jar->OnClick(message);
    {
        // The block ends the walk before the retired items are considered below.
        RowWalk walk(walking);
        // An earlier item's reaction may have taken a later one out of the row. Its pointer is
        // still valid, but it gets no message any more; hence the search before each call.
        for (ShopQuestItem* item : Items())
            if (std::any_of(items.begin(), items.end(), [item](const auto& i) { return i.get() == item; }))
                item->AcceptMessage(message);
    }
    // A nested call leaves the retired items alone, because the outer walk may still hold pointers
    // to them.
    if (walking == 0)
        retired.clear();

    // The row acts after its items have seen the message, so on "ClearQuest" they can still react
    // before they are removed.
    const std::string name = message.getPublisher();
    if (name == "ClearQuest") {
        ClearItems();
    } else if (name == "CursorDisable") {
        // Stops presses and releases. Mouse moves still get through, so the items go on learning
        // where the pointer is.
        cursorDisabled = true;
    } else if (name == "CursorEnable") {
        cursorDisabled = false;
    } else if (name == "Find Item") {
        FindItem(message);
    } else if (name == "In") {
        // panelAlpha is left as it is, so a turn in mid-fade goes on from there: from 0.5 the
        // panel needs another 0.125 seconds.
        panelState = Appearing;
    } else if (name == "Out") {
        panelState = Hiding;
    } else if (name == "OutNow") {
        // The state is Hiding, not Hidden, so that the next Update takes the alpha below 0 and
        // runs the usual end of a fade, with its message for a finished quest.
        panelAlpha = 0.0f;
        panelState = Hiding;
    } else if (name == "ItemUsed") {
        if (ShopQuestItem* item = FindByName(message.getData()))
            item->Use();
    } else if (name == "Hide Task" || name == "Add Task") {
        Paper().AcceptMessage(message);
    } else if (name == "Clear Quest Paper") {
        Paper().ClearAll();
    } else if (name == "Start Quest Item Glow") {
        if (ShopQuestItem* item = FindByName(message.getData()))
            item->StartGlow();
    }
}

void ShopQuestController::FindItem(const Message& message)
{
    // A long long makes the product with rowStep wide, so a huge step in the settings is cut by
    // Saturate and does not overflow. The place is a first goal; Update moves the item to its own
    // once it has stopped.
    const long long n = static_cast<long long>(items.size());
    const IPoint pos(Saturate(rowX + (n - 1) * rowStep), rowY);
    const IPoint centre = PointOf(message, "posCenter");
    const std::string type = TextOf(message, "type");
    const std::string tex = TextOf(message, "nameTex");
    const std::string name = TextOf(message, "name");
    const std::string effect = TextOf(message, "effectName");
    const float size = FloatOf(message, "size");
    const float angle = FloatOf(message, "angle");
    const int clicks = IntOf(message, "CountClicks");
    std::unique_ptr<ShopQuestItem> item;
    // An unknown type adds no item, yet the effect at the end still plays.
    if (type == "QuestItemFind") {
        item.reset(new ShopQuestItem(tex, size, angle, pos, centre, name, clicks, effect, this));
    } else if (type == "FindQuestItemWithAura") {
        item.reset(new ShopQuestItemAura(tex, size, angle, pos, centre, name, clicks, effect, this));
        const VariableSet& values = message.getVariables();
        // Names are built from two numbers counted from 0, and neither may skip.
        // "Action0nameWaitItem0", "Action0nameWaitItem1" and "Action1nameWaitItem0" give three
        // AddAction calls; the search ends at Action2, which has no item 0.
        for (int i = 0;; ++i) {
            const std::string a = "Action" + std::to_string(i);
            int j = 0;
            for (; values.findName(a + "nameWaitItem" + std::to_string(j)); ++j) {
                const std::string k = std::to_string(j);
                item->AddAction(TextOf(message, a + "nameWaitItem" + k), TextOf(message, a + "nextName" + k),
                                TextOf(message, a + "nextTex" + k), TextOf(message, a + "effectName" + k),
                                IntOf(message, a + "countClick" + k), a);
            }
            if (j == 0)
                break;
        }
    }
    if (item)
        items.push_back(std::move(item));
    if (ParticleEffect* effect = effects.AddEffect("FindQuestItem")) {
        effect->SetPosition(FPoint(float(centre.x), float(centre.y)));
        effect->Reset();
    }
}

// A query that finds nothing is answered with an empty message, except where a question has its
// own word for it, such as "Empty" or "No".
Message ShopQuestController::QueryState(const Message& query)
{
    const std::string name = query.getPublisher();
    if (name == "Quest Command") {
        if (TextOf(query, "Quest Message") != "Get Active Item")
            return Message("");
        for (const auto& item : items)
            if (item->IsTaken())
                return Message("Have Active Item", item->GetName());
        return Message("");
    }
    if (name == "Get Task List")
        return Paper().GetTaskList();
    if (name == "Is Item In Inventar")
        return Message(FindByName(query.getData()) ? "Item In Inventar" : "Item Is Not In Inventar");
    if (name == "GetHintPosition") {
        const IPoint p = GetHintPosition();
        // The zero point is how GetHintPosition says it has no hint.
        if (p == IPoint(0, 0))
            return Message("");
        Message answer("NotEmpty");
        answer.getVariables().setFPoint("point", FPoint(float(p.x), float(p.y)));
        return answer;
    }
    // Tests the member, so asking does not make a jar.
    if (name == "IsHintUnderMouse")
        return Message(jar && jar->IsMouseOver() ? "Yes" : "No");
    if (name == "GetItemTextureId") {
        ShopQuestItem* item = FindByName(query.getData());
        if (!item)
            return Message("");
        return Message("RezMes", item->GetTexture() ? item->GetTexture()->path : std::string());
    }
    if (name == "GetPosShopQuestItemByName") {
        ShopQuestItem* item = FindByName(query.getData());
        if (!item)
            return Message("Empty");
        Message answer("Exist");
        const IPoint p = item->GetPosition();
        // The LL numbers make the sums wide before Saturate cuts them.
        answer.getVariables().setPoint("pos", IPoint(Saturate(p.x + 42LL), Saturate(p.y + 36LL)));
        return answer;
    }
    return Message("");
}

// More than a query: it may also hand the jar messages to send after its flight, so each call can
// add to them. The ranch's hint comes first; only without one is the row searched for an aura item
// whose waited item is there too.
IPoint ShopQuestController::GetHintPosition()
{
    GUI::Widget* ranch = Ranch();
    if (!ranch)
        return IPoint(0, 0);
    const Message answer = ranch->QueryState(Message("Get Hint Parameters"));
    // Names an item for the jar's after-fly message. Jar() is used so that the jar exists by then.
    auto after = [this](const std::string& data) {
        Message m("Add After Fly Message", data);
        m.getVariables().setString("message", "");
        Jar().AcceptMessage(m);
    };
    if (answer.is("QuestItemFind"))
        return PointOf(answer, "point");
    if (answer.is("QuestItemAura")) {
        const std::string first = TextOf(answer, "FirstItem");
        // The point is still given for Tom, but no after-fly message goes out under his name.
        if (first != "Tom")
            after(first);
        return PointOf(answer, "point");
    }
    if (answer.is("QuestItemRandomAura")) {
        after(TextOf(answer, "FirstItem"));
        return PointOf(answer, "point");
    }
    RowWalk walk(walking);
    for (ShopQuestItem* aura : Items()) {
        if (aura->GetTypeName() != "ShopQuestItemWithAura")
            continue;
        const std::string waited = aura->GetWaitedItemInPanel();
        // An aura item that waits for something not yet in the row is passed over, as the player
        // could not act on that hint.
        if (waited.empty())
            continue;
        after(aura->GetName());
        after(waited);
        const ShopQuestItem* target = FindByName(waited);
        const IPoint q = target ? target->GetPosition() : IPoint(0, 0);
        const IPoint a = aura->GetPosition();
        // Halfway between the two items in x, and 100 added to the aura item's y: items at x 200
        // and 400 with y 50 give (300, 150). The sum is wide, so it cannot overflow before the
        // division.
        return IPoint(Saturate((static_cast<long long>(a.x) + q.x) / 2), Saturate(a.y + 100LL));
    }
    return IPoint(0, 0);
}

// ---- frame --------------------------------------------------------------------------------------------

void ShopQuestController::Update(float dt)
{
    {
        RowWalk walk(walking);
        for (ShopQuestItem* item : Items())
            item->Update(dt);
    }
    switch (panelState) {
    case Appearing:
        // A full fade takes a quarter of a second. The state changes only once the alpha has
        // passed 1, where it is set back to exactly 1.
        panelAlpha += 4.0f * dt;
        if (panelAlpha > 1.0f) {
            panelAlpha = 1.0f;
            panelState = Shown;
        }
        break;
    case Shown:
        // The jar, the paper and the quest's clock run only while the panel is fully shown, so
        // fades and hidden times are not part of the statistics.
        if (jar)
            jar->Update(dt);
        if (paper)
            paper->Update(dt);
        totalTime += dt;
        break;
    case Hiding:
        panelAlpha -= 4.0f * dt;
        if (panelAlpha < 0.0f) {
            panelAlpha = 0.0f;
            panelState = Hidden;
            if (finishing) {
                // Cleared before the hub is told, so one finished quest sends "FromQuestMode"
                // once. The state is already Hidden, so an "In" sent by the hub in reply is not
                // overwritten.
                finishing = false;
                if (GUI::Widget* hub = WidgetOf("Shop", "Shop"))
                    hub->AcceptMessage(Message("FromQuestMode"));
            }
        }
        break;
    default: break;
    }
    // Places follow from the order in the row, so after an item leaves, the ones behind it move up
    // a step.
    long long x = rowX;
    for (const auto& item : items) {
        x += rowStep;
        const int at = Saturate(x);
        // An item in flight is left alone until it stops; otherwise its move would be started anew
        // every frame.
        if (!item->IsMoving() && item->GetPosition().x != at)
            item->MoveTo(IPoint(at, rowY));
    }
    // Comes after the walk, when items may be destroyed. The gap this leaves is closed by the next
    // Update.
    SweepItems();
}

void ShopQuestController::DrawPart(const QuestPanelPart& part)
{
    // Draws at the origin of the current matrix, so the caller has to translate to the part's
    // place first.
    if (!part.texture || (part.wideScreenOnly && !IsWideScreen()))
        return;
    part.texture->Bind();
    part.texture->Draw(IPoint(0, 0));
}

void ShopQuestController::Draw()
{
    auto translate = [](float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); };
    if (panelState != Hidden) {
        const bool sliding = panelState == Appearing || panelState == Hiding;
        float f = 0.0f, d = 0.0f, a = 1.0f;
        if (sliding) {
            const float e = ease(panelAlpha, 0.2f, 0.2f);
            // The eased value can lie outside 0 to 1, so it is limited before it is used as an
            // alpha.
            a = std::min(1.0f, std::max(0.0f, e));
            // The shift shrinks as the panel appears: with a shiftY of 100 and e at 0.25 the panel
            // is 75 away from its place, and at 1 it is there.
            f = e <= 0.0f ? fencePanel.shiftY : e >= 1.0f ? 0.0f : fencePanel.shiftY * (1.0f - e);
            d = e <= 0.0f ? downPanel.shiftY : e >= 1.0f ? 0.0f : downPanel.shiftY * (1.0f - e);
            // Needs its PopColor under the same condition further down, or the alpha would stay on
            // for what is drawn next.
            PushAlpha(a);
        }
        renderDevice.PushMatrix();
        translate(float(fencePanel.position.x), float(fencePanel.position.y) + f);
        DrawPart(fencePanel);
        renderDevice.PopMatrix();
        renderDevice.PushMatrix();
        translate(float(downPanel.position.x), float(downPanel.position.y) + d);
        DrawPart(downPanel);
        if ((rightCap.texture || leftCap.texture) && IsWideScreen()) {
            BeginWideScreenDraw();
            translate(float(rightCap.position.x), float(rightCap.position.y));
            DrawPart(rightCap);
            // Undoes the first move, so the left cap is placed from the same origin as the right
            // one.
            translate(float(-rightCap.position.x), float(-rightCap.position.y));
            translate(float(leftCap.position.x), float(leftCap.position.y));
            DrawPart(leftCap);
            translate(float(-leftCap.position.x), float(-leftCap.position.y));
            EndWideScreenDraw();
        }
        // Drawn inside the lower panel's matrix and alpha, so the jar and the paper move and fade
        // with it.
        if (jar)
            jar->Draw();
        if (paper)
            paper->Draw();
        renderDevice.PopMatrix();
        if (sliding)
            PopColor();
        for (const auto& item : items) {
            if (!item->IsInPanel())
                continue;
            renderDevice.PushMatrix();
            // Resting items follow the fence panel's height and slide. Its x is left out, because
            // their own positions already hold the row's x.
            translate(0.0f, float(fencePanel.position.y) + f);
            if (sliding)
                PushAlpha(a);
            item->Render();
            if (sliding)
                PopColor();
            renderDevice.PopMatrix();
        }
    }
    // Items outside the row, such as one on its way to it, are drawn over the panel at full
    // strength and even while the panel is hidden.
    for (const auto& item : items)
        if (!item->IsInPanel())
            item->Render();
    effects.Draw();
    if (gameInfo.getGlobalBool("DevMode", false)) {
        SetCurrentFont("arial");
        PrintText(100, 668, "QuestName:" + questName, 1.0f, 0, false);
    }
}

// ---- mouse ----------------------------------------------------------------------------------------------

bool ShopQuestController::MouseDown(const IPoint& point)
{
    if (cursorDisabled)
        return false;
    bool handled = false;
    {
        RowWalk walk(walking);
        // A taken item gets the press alone and its answer is final: neither the other items nor
        // the jar hear of it.
        for (ShopQuestItem* item : Items())
            if (item->IsTaken())
                return item->MouseDown(point);
        for (ShopQuestItem* item : Items())
            if (item->MouseDown(point)) {
                handled = true;
                break;
            }
    }
    // Asked after the items have had the press, so the cursor state includes what they changed.
    // Without a ranch the empty answer lets the jar take the press.
    GUI::Widget* ranch = Ranch();
    const Message cursor = ranch ? ranch->QueryState(Message("QuestCursorState")) : Message("");
    if (jar && cursor.getData() != "CursorDisable") {
        // Whether the press is over the jar is read before the jar takes it:
        // a press that sends the butterfly clears the jar's hover.
        const bool over = jar->IsMouseOver();
        const bool took = jar->MouseDown(point);
        // Two separate counts for the statistics: three presses over the jar of which one was
        // taken give hintUsed 1 and hintClicks 3.
        if (took)
            ++hintUsed;
        if (over)
            ++hintClicks;
        handled = handled || took;
    }
    return handled;
}

void ShopQuestController::MouseUp(const IPoint& point)
{
    if (cursorDisabled)
        return;
    RowWalk walk(walking);
    // Every item hears the release, whichever of them took the press.
    for (ShopQuestItem* item : Items())
        item->MouseUp(point);
}

void ShopQuestController::MouseMove(const IPoint& point)
{
    // Walks the row directly, without a snapshot or a RowWalk, so SetMousePos must not add or
    // remove items.
    for (const auto& item : items)
        item->SetMousePos(point);
    if (jar)
        jar->MouseMove(point);
}

bool ShopQuestController::IsOverFreeItem()
{
    // Reads the pointer from the input state, so the answer does not depend on an earlier
    // MouseMove.
    const IPoint mouse = Core::InputState::GetMousePos();
    for (const auto& item : items)
        if (!item->IsTaken() && item->HitTest(mouse))
            return true;
    return false;
}

// ---- saving and finishing ----------------------------------------------------------------------------

void ShopQuestController::SaveQuestProgress()
{
    const TiXmlElement* old = gameInfo.GetSavedQuest();
    // Updates an existing save and never starts one: after FinishQuest the hub clears the save,
    // and a late call here must not bring it back.
    if (!old)
        return;
    // Works on a copy of the old save, so attributes and children not rewritten below are carried
    // over.
    TiXmlElement saved(*old);
    saved.SetValue("SavedQuest");
    saved.SetAttribute("nameQuest", questName);
    // A save replaces what the last one wrote.
    for (const char* child : {"ShopElem", "TaskString"})
        while (TiXmlElement* e = saved.FirstChildElement(child))
            saved.RemoveChild(e);
    for (const auto& item : items) {
        TiXmlElement* element = new TiXmlElement("ShopElem");
        item->SaveToXml(element);
        // LinkEndChild takes over the new element, so it must not be deleted here.
        saved.LinkEndChild(element);
    }
    Paper().SaveTasks(&saved);
    gameInfo.SetSavedQuest(&saved);
}

void ShopQuestController::FinishQuest()
{
    // Only marks the end. Update tells the hub when the fade is through, and from a hidden panel
    // that happens in the next Update with time in it.
    finishing = true;
    panelState = Hiding;
    Paper().ClearAll();
    // The row carries the counts gathered since LoadSettings, so it has to be written before
    // another quest is loaded.
    if (gameInfo.getGlobalBool("IsSaveStat", false)) {
        gameInfo.NewStatRow("QuestFinish");
        gameInfo.SetStatValue("QuestFinish", "name", questName);
        gameInfo.SetStatValue("QuestFinish", "time", totalTime);
        gameInfo.SetStatValue("QuestFinish", "hint_used", hintUsed);
        gameInfo.SetStatValue("QuestFinish", "hint_click", hintClicks);
    }
}
