/*
 * Runs the customers of a match-3 level: loads them from XML, queues arrivals, moves and draws
 * them, and passes messages between board, script and figures. CustomersWidget owns every Customer
 * in `customers`; `onScreen` holds raw pointers to those present, and four index pools say who may
 * still be drawn. StartLevel resets a level after Init, UpdateQueue tries one arrival per call,
 * and Update advances and removes customers. Normal mode draws random customers served from table
 * piles, while collector mode follows the level's list and ends when all are served. Each Customer
 * forwards work to its figure, bubble, counter and flights.
 */
#include "customers/CustomersWidget.h"

#include "base/BoundedXml.h"
#include "match3/ChipsSets.h"
#include "base/CrashReport.h"
#include "customers/CustomerTable.h"
#include "base/GameInfo.h"
#include "match3/Match3Clock.h"
#include "customers/SkeletalCustomer.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

extern "C" {
#include <lua.h>
}

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <algorithm>

namespace {

typedef rapidxml::xml_node<char> XmlNode;

const char* const kSource = "CustomersWidget";
const char* const kSettingsFile = "CustomersSettings.xml";
const char* const kBasketsFile = "CustomerBuskets.xml";
// Size and nesting limits handed to the reader, so an oversized settings file is refused before
// rapidxml sees it.
const std::size_t kMaxSettingsSize = 16 * 1024 * 1024;
const int kMaxSettingsDepth = 256;
// Normal mode has no customer list, so StartLevel loads this number as the supply and every
// arrival takes one from it.
const int kNormalSupply = 1000;
// The logical screen the bubbles keep inside.
const int kScreenWidth = 1024;

void Report(const std::string& text, int line)
{
    ReportAssertion("Assertion failed", text, kSource, line);
}

// Null means that the node or the attribute is absent. The returned pointer leads into the parsed
// document's own buffer, so it lives only as long as that Document.
const char* AttributeText(const XmlNode* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node ? node->first_attribute(name) : nullptr;
    return attribute ? attribute->value() : nullptr;
}

// The fallback covers a null node, a missing attribute and text that does not scan as a number, so
// callers can pass an unchecked first_node result.
int IntOf(const XmlNode* node, const char* name, int fallback = 0)
{
    int value = 0;
    const char* text = AttributeText(node, name);
    return text != nullptr && Core::ScanInt(text, value) ? value : fallback;
}

std::string TextOf(const XmlNode* node, const char* name)
{
    const char* text = AttributeText(node, name);
    return text ? text : "";
}

// The "value" of a level customer's child ("purchase", "chipsCount").
int ValueOf(const XmlNode* element, const char* child)
{
    return IntOf(element ? element->first_node(child) : nullptr, "value");
}

// In a level's list the name sits in a child element's "value", whereas the top-level "Customer"
// elements carry it as the attribute "customerName".
std::string NameOf(const XmlNode* element)
{
    return TextOf(element ? element->first_node("customerName") : nullptr, "value");
}

IPoint PositionOf(const XmlNode* element)
{
    const XmlNode* position = element ? element->first_node("CustomerPos") : nullptr;
    return IPoint(IntOf(position, "x"), IntOf(position, "y"));
}

// Scales one draw by 32768, so a draw of 16384 gives 0.5. The timers and delays below rest on the
// result lying between 0 and 1.
float Draw01()
{
    return RandomDraw() / 32768.0f;
}

// The pointer form of boost::get yields null for another type instead of throwing, so a variable
// of the wrong type reads as absent and gives an empty string.
std::string StringVariable(const Message& message, const char* name)
{
    const auto& values = message.getVariables().values();
    auto found = values.find(name);
    if (found != values.end())
        if (const std::string* text = boost::get<std::string>(&found->second))
            return *text;
    return std::string();
}

bool BoolVariable(const Message& message, const char* name)
{
    const auto& values = message.getVariables().values();
    auto found = values.find(name);
    if (found != values.end())
        if (const bool* value = boost::get<bool>(&found->second))
            return *value;
    return false;
}

// A point variable given whole or as floats (then truncated).
IPoint PointVariable(const Message& message, const char* name)
{
    const auto& values = message.getVariables().values();
    auto found = values.find(name);
    if (found != values.end()) {
        if (const IPoint* point = boost::get<IPoint>(&found->second))
            return *point;
        if (const FPoint* point = boost::get<FPoint>(&found->second))
            return IPoint(int(point->x), int(point->y));
    }
    return IPoint();
}

bool DevMode()
{
    return gameInfo.getGlobalBool("DevMode", false);
}

// match3GlobalTable.getCustomerPrice(count):getFloat("chipsPrice") in a
// protected call. Pushes the price, or nil when the script gave no value
// set, or nothing callable was there (with a second value, false).
int CallCustomerPrice(lua_State* L)
{
    const int count = static_cast<int>(lua_tointeger(L, 1));
    lua_getglobal(L, "match3GlobalTable");
    if (!lua_istable(L, -1)) {
        lua_pushnil(L);
        // This second result lets ScriptPrice tell a missing function (false) from a function that
        // returned something unusable (true).
        lua_pushboolean(L, 0);
        return 2;
    }
    lua_getfield(L, -1, "getCustomerPrice");
    if (!lua_isfunction(L, -1)) {
        lua_pushnil(L);
        lua_pushboolean(L, 0);
        return 2;
    }
    lua_pushinteger(L, count);
    lua_call(L, 1, 1);
    // Indexing a nil or number result would raise a Lua error, so only a userdata goes on to the
    // getFloat lookup.
    if (!lua_isuserdata(L, -1)) {
        lua_pushnil(L);
        lua_pushboolean(L, 1);
        return 2;
    }
    lua_getfield(L, -1, "getFloat");
    // The userdata is copied as the first argument, which makes this the equivalent of the colon
    // call `result:getFloat("chipsPrice")`.
    lua_pushvalue(L, -2);
    lua_pushstring(L, "chipsPrice");
    lua_call(L, 2, 1);
    lua_pushboolean(L, 1);
    return 2;
}

// The price the script gives a customer wanting `count`; 0 (logged) when it
// gives none, 0 after the error box when the script fails.
float ScriptPrice(int count)
{
    float price = 0.0f;
    std::string error;
    std::string problem;
    const bool ran = Core::RunInLuaStateNow("match3GlobalTable.getCustomerPrice", [&](lua_State* L) {
        lua_pushcfunction(L, CallCustomerPrice);
        lua_pushinteger(L, count);
        // The protected call turns any script error into a status code. One argument goes in and
        // two results come back: the price below, the "was called" flag on top.
        if (lua_pcall(L, 1, 2, 0) != LUA_OK) {
            error = Core::TakeLuaErrorText(L);
            return;
        }
        const bool called = lua_toboolean(L, -1) != 0;
        int isNumber = 0;
        const lua_Number value = lua_tonumberx(L, -2, &isNumber);
        lua_pop(L, 2);
        // `value == value` is false only for NaN, so a NaN price is treated like no price at all
        // and `price` stays 0.
        if (isNumber && value == value)
            price = static_cast<float>(value);
        else
            problem = called ? "match3GlobalTable.getCustomerPrice gave no value set with \"chipsPrice\""
                             : "match3GlobalTable.getCustomerPrice is not a script function";
    });
    if (!error.empty()) {
        ShowError("LUA Error calling [match3:getCustomerPrice(count)]", error);
        return 0.0f;
    }
    // Replaces whatever `problem` held, because the lambda did its work only if `ran` is true.
    if (!ran)
        problem = "no script state for match3GlobalTable.getCustomerPrice";
    if (!problem.empty())
        appLog.WriteError(kSource, problem + "; the customer's price is 0");
    return price;
}

} // namespace

// Skips the first four characters and reads the rest as a number: "Chip3" gives 3. A name of four
// characters or fewer, or one whose rest does not scan, gives 0.
int ChipKindOfName(const std::string& name)
{
    int kind = 0;
    if (name.size() > 4 && Core::ScanInt(name.c_str() + 4, kind))
        return kind;
    return 0;
}

// ---- pools ---------------------------------------------------------------------------------------

void CustomerPool::Take(int index)
{
    // An index moves only if it was available, so taking a customer who does not belong to this
    // pool changes nothing. That is what lets TakeFromPools address all four pools blindly.
    if (available.erase(index) != 0)
        taken.insert(index);
}

void CustomerPool::Return(int index)
{
    // The mirror of Take: only an index taken earlier comes back, so a non-member never slips into
    // the pool here.
    if (taken.erase(index) != 0)
        available.insert(index);
}

void CustomerPool::Reset()
{
    available.insert(taken.begin(), taken.end());
    taken.clear();
}

// Gives -1 for an empty pool, which callers must test before indexing. The draw relies on
// RandomInt leaving out its upper bound, since advancing by the full size would reach end().
int CustomerPool::PickRandom() const
{
    if (available.empty())
        return -1;
    auto it = available.begin();
    std::advance(it, RandomInt(0, static_cast<int>(available.size())));
    return *it;
}

// ---- the widget ----------------------------------------------------------------------------------

struct CustomersWidget::Document
{
    // rapidxml parses in place and its nodes point into this buffer, so the text must stay
    // untouched and live as long as `xml`. Declared first, it is destroyed last.
    std::vector<char> text;
    rapidxml::xml_document<char> xml;
};

CustomersWidget::CustomersWidget() = default;

CustomersWidget::~CustomersWidget()
{
    Destroy();
}

void CustomersWidget::Init()
{
    normalMode = true;
    locked = false;
    // The raw pointers go before the customers they point to. The table must exist before
    // LoadSettings, which hands its pointer to every customer it creates.
    onScreen.clear();
    customers.clear();
    ownTable.reset(new VegetableContainer());
    table = ownTable.get();
    LoadSettings();
}

// Looks only at the most recently loaded document; null until a load has succeeded, so callers
// check it.
const XmlNode* CustomersWidget::SettingsRoot() const
{
    return settingsDocuments.empty() ? nullptr : settingsDocuments.back()->xml.first_node();
}

namespace {

// Reads and parses the file whole; false (the document left out) when it
// is missing, too large or not well formed.
bool ReadDocument(const char* name, std::vector<char>& text, rapidxml::xml_document<char>& xml)
{
    bool found = false;
    if (!ReadBoundedXmlText(name, text, kMaxSettingsSize, kMaxSettingsDepth, found))
        return false;
    // Parsing writes terminators into `text`. On a syntax error rapidxml throws with a pointer
    // into that buffer, and its distance from the start is the byte offset logged.
    try {
        xml.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError(kSource, std::string(name) + ": Error while parsing XML-file: " + e.what() + " at byte " +
                                       std::to_string(e.where<char>() - text.data()));
        // Drops the partly built tree, whose nodes still point into the caller's buffer.
        xml.clear();
        return false;
    }
    return xml.first_node() != nullptr;
}

} // namespace

// Adds to what is already loaded: documents and customers are appended, so nodes and pointers from
// an earlier load stay valid. Init calls it once, and the developer reload key calls it again on a
// running widget.
void CustomersWidget::LoadSettings()
{
    std::unique_ptr<Document> settings(new Document());
    if (!ReadDocument(kSettingsFile, settings->text, settings->xml)) {
        Report("File CustomersSettings.xml not found!", __LINE__);
        return;
    }
    // Stored before reading because SettingsRoot returns the last document in this list. The
    // unique_ptr keeps the Document at a fixed address when the vector grows.
    settingsDocuments.push_back(std::move(settings));
    const XmlNode* root = SettingsRoot();

    // The settings group may be a child of the root or the root itself. The "Customer" elements
    // are read from the root in both cases.
    const XmlNode* group = root->first_node("CustomersSettings");
    if (group == nullptr && std::string(root->name()) == "CustomersSettings")
        group = root;
    const XmlNode* first = group ? group->first_node("firstCustomer") : nullptr;
    if (first == nullptr)
        appLog.WriteError(kSource, "CustomersSettings.xml has no \"firstCustomer\"; the customers' spots start at 0");
    firstCustomer = IPoint(IntOf(first, "x"), IntOf(first, "y"));
    stageLeft = 0;
    stageRight = kScreenWidth;
    if (const XmlNode* stage = group ? group->first_node("Stage") : nullptr) {
        // A missing "left" reads as 0 and a missing "right" as the screen's edge, so left="100"
        // alone gives a stage from 100 to 1024. An invalid pair is rejected as a whole.
        const int left = IntOf(stage, "left"), right = AttributeText(stage, "right") ? IntOf(stage, "right") : kScreenWidth;
        if (left >= 0 && right <= kScreenWidth && left < right) {
            stageLeft = left;
            stageRight = right;
        } else {
            appLog.WriteError(kSource, "CustomersSettings.xml: the \"Stage\" from " + std::to_string(left) + " to " +
                                           std::to_string(right) + " is not inside the screen; the whole screen is taken");
        }
    }

    FindStatistic();
    tablePicture = Core::resourceManager.GetTexture("math3table");
    tableVisibility = 1.0f;
    eyeState = 0;

    std::unique_ptr<Document> baskets(new Document());
    if (!ReadDocument(kBasketsFile, baskets->text, baskets->xml)) {
        // Without baskets no customer is created, but the stage, the statistic widget and the
        // table picture set above remain.
        Report("File CustomerBuskets.xml not found!", __LINE__);
        return;
    }
    basketDocuments.push_back(std::move(baskets));
    const XmlNode* basketRoot = basketDocuments.back()->xml.first_node();

    // Remembers where this load begins, so that only the newly added customers are put into the
    // pools below.
    const std::size_t before = customers.size();
    for (const XmlNode* element = root->first_node("Customer"); element; element = element->next_sibling("Customer")) {
        const std::string basketName = TextOf(element, "busketName");
        const XmlNode* basket = basketRoot->first_node("CustomerBusket");
        while (basket != nullptr && TextOf(basket, "name") != basketName)
            basket = basket->next_sibling("CustomerBusket");
        // A customer without a matching basket is reported but still loaded, with a null basket
        // node.
        if (basket == nullptr)
            Report("File CustomersSettings.xml : ERROR - No such busket as : " + basketName, __LINE__);
        std::unique_ptr<Customer> customer(new Customer());
        // The last argument is the customer's place in `customers`. The pools store that number
        // and UpdateQueue indexes with it, so the vector must never be reordered or erased from
        // singly.
        customer->Load(element, basket, this, TextOf(element, "customerName"), table,
                       static_cast<int>(customers.size()));
        customers.push_back(std::move(customer));
    }

    finishMode = 0;
    // The timer counts up from a negative value and fires above 0. Here it starts between -20 and
    // -10, so the first bubble is asked for after 10 to 20 units of dt.
    bubbleTimer = -20.0f + 10.0f * Draw01();

    // One customer may enter several pools at once, which is why taking and returning always go
    // through all four.
    for (std::size_t i = before; i < customers.size(); ++i) {
        const Customer& customer = *customers[i];
        const int index = static_cast<int>(i);
        if (customer.HasBasket())
            basketPool.Add(index);
        if (customer.HasStartAnimation())
            startPool.Add(index);
        if (customer.HasBackpack())
            backpackPool.Add(index);
        if (customer.IsEnabled())
            enabledPool.Add(index);
    }
}

void CustomersWidget::Destroy()
{
    // Taken down in order of dependence: the on-screen pointers, then the customers, then the
    // table and the XML documents they were given.
    onScreen.clear();
    customers.clear();
    ownTable.reset();
    table = nullptr;
    settingsDocuments.clear();
    basketDocuments.clear();
    clock = nullptr;
    statistic = nullptr;
}

// The statistic widget lives in a different layer on bonus levels, so the pointer is looked up
// again at each level start. It stays null when the layer is absent.
void CustomersWidget::FindStatistic()
{
    statistic = nullptr;
    const std::string layerName = gameInfo.IsBonusLevel() ? "BonusMatch3Statistic" : "Match3Statistic";
    Core::GUIManager& layers = Core::guiManager();
    if (!layers.HasLayer(layerName))
        return;
    if (Layer* layer = layers.getLayer(layerName))
        statistic = layer->getWidget("Statistic");
}

void CustomersWidget::ToScreen(const Message& message)
{
    Core::GUIManager& layers = Core::guiManager();
    // A message to the screen is dropped silently when the "Match3" layer does not exist.
    if (!layers.HasLayer("Match3"))
        return;
    Layer* layer = layers.getLayer("Match3");
    if (GUI::Widget* screen = layer ? layer->getWidget("Match3") : nullptr)
        screen->AcceptMessage(message);
}

void CustomersWidget::SendScript(const Message& message)
{
    // A handler set in `script` takes the message in place of the global Lua function; the two
    // never both receive it.
    if (script)
        script(message);
    else
        CallLuaFunctionWithMessage("CustomersMatch3Logic", message);
}

Customer* CustomersWidget::FindCustomer(const std::string& name) const
{
    for (const std::unique_ptr<Customer>& customer : customers)
        if (customer->GetName() == name)
            return customer.get();
    return nullptr;
}

// Resets all counters, pools and finish state for a new level. LoadLevelCustomers relies on the
// `customersOfLevel` set here, so a saved level is restored after this call.
void CustomersWidget::StartLevel(float, bool collector)
{
    FindStatistic();
    customersServed = 0;
    normalMode = !collector;
    if (collector) {
        // Both kinds of collector level are matched against the "id" of the same level list; only
        // the source and default of the number differ.
        levelNumber = gameInfo.IsBonusLevel() ? gameInfo.getLocalInt("CurBonusLevel", 0)
                                              : gameInfo.getLocalInt("CurCollectorLevel", 1);
        customersLeft = 0;
        int vegetables = 0;
        const XmlNode* root = SettingsRoot();
        const XmlNode* levels = root ? root->first_node("CustomersCollectorLevels") : nullptr;
        const XmlNode* level = levels ? levels->first_node("Level") : nullptr;
        while (level != nullptr && IntOf(level, "id", -1) != levelNumber)
            level = level->next_sibling("Level");
        if (level == nullptr)
            appLog.WriteError(kSource, std::string(kSettingsFile) + " has no collector level " +
                                           std::to_string(levelNumber) + "; nobody comes");
        for (const XmlNode* c = level ? level->first_node("Customer") : nullptr; c; c = c->next_sibling("Customer")) {
            // The count doubles as an id: UpdateQueue looks up `customersLeft` and then lowers it.
            // A level with three customers therefore needs ids 1 to 3, and they arrive as 3, 2, 1.
            ++customersLeft;
            vegetables += ValueOf(c, "chipsCount");
        }
        if (statistic != nullptr)
            statistic->AcceptMessage(Message("Set countVegetables", std::to_string(vegetables)));
    } else {
        customersLeft = kNormalSupply;
        if (table != nullptr)
            table->SetupPiles();
    }
    // Kept as the full number. While `customersLeft` still equals it nobody has arrived, which is
    // how ChooseCustomer and the "first" flag recognise the opening.
    customersOfLevel = customersLeft;
    // Must come before the clear, because it walks `onScreen` to free the piles bound to each
    // visit.
    ReleaseOnScreen();
    onScreen.clear();
    eyeState = 0;
    finishMode = 0;
    finishPileCursor = 0;
    // The customers were cleared without passing through ReturnToPools, so everyone still marked
    // as taken is made available here.
    for (CustomerPool* pool : {&basketPool, &startPool, &backpackPool, &enabledPool})
        pool->Reset();
}

void CustomersWidget::ReleaseOnScreen()
{
    if (table == nullptr)
        return;
    // Bindings are keyed by the figure's visit id, so a customer without a figure has nothing to
    // release.
    for (Customer* customer : onScreen)
        if (SkeletalCustomer* figure = customer->GetFigure())
            table->UnbindAll(figure->GetVisitId());
}

void CustomersWidget::ResetArrivals()
{
    finishMode = 0;
    finishPileCursor = 0;
}

bool CustomersWidget::IsFinishSequenceOver() const
{
    // True while the cursor is 0 or less, which includes the time before SetFinishMode sets it to
    // 4. It is also true once no basket customer is left to send.
    return finishPileCursor <= 0 || !basketPool.HasAvailable();
}

void CustomersWidget::TakeFromPools(int index)
{
    // Removing the customer from every pool matters: left in one, he could be drawn again while
    // already on screen.
    for (CustomerPool* pool : {&basketPool, &startPool, &backpackPool, &enabledPool})
        pool->Take(index);
}

void CustomersWidget::ReturnToPools(int index)
{
    for (CustomerPool* pool : {&basketPool, &startPool, &backpackPool, &enabledPool})
        pool->Return(index);
}

void CustomersWidget::SortOnScreen()
{
    // Larger depth comes first and is drawn first, so nearer customers cover farther ones. The
    // stable sort keeps customers of equal depth from swapping places between frames.
    std::stable_sort(onScreen.begin(), onScreen.end(),
                     [](const Customer* a, const Customer* b) { return a->depth > b->depth; });
}

void CustomersWidget::ResetBubbleTimer()
{
    // Gives a wait of 10 to 30 units, so a bubble just shown or a vegetable just matched puts off
    // the next automatic one.
    bubbleTimer = -30.0f + 20.0f * Draw01();
}

bool CustomersWidget::AllBubblesIdle() const
{
    // Also true with nobody on screen.
    return std::all_of(onScreen.begin(), onScreen.end(), [](const Customer* c) { return c->IsBubbleIdle(); });
}

// ---- arrivals ------------------------------------------------------------------------------------

int CustomersWidget::ChooseCustomer()
{
    // Once the finish sequence runs only basket customers may come; -1 means that none is free.
    if (finishMode == 1)
        return basketPool.PickRandom();
    const int largest = table ? table->MaxAvailable() : 0;
    int pick = -1;
    if (largest == 0) {
        // With empty piles at the very start of a level nobody comes. After the first arrival,
        // empty piles call for a customer with a start animation.
        if (customersLeft == customersOfLevel)
            return -1;
        pick = startPool.PickRandom();
    } else if (largest <= 3) {
        // Small piles, the largest holding 1 to 3, put no demand on the customer beyond being
        // enabled.
        return enabledPool.PickRandom();
    } else {
        // From 4 upwards customers with a basket or a backpack are preferred. When both pools have
        // someone, a draw below 50 out of 100 picks the basket.
        const bool basket = basketPool.HasAvailable();
        const bool backpack = backpackPool.HasAvailable();
        if (basket && backpack)
            pick = RandomInt(0, 100) < 50 ? basketPool.PickRandom() : backpackPool.PickRandom();
        else if (basket)
            pick = basketPool.PickRandom();
        else if (backpack)
            pick = backpackPool.PickRandom();
        else
            return enabledPool.PickRandom();
    }
    // Falls back to any enabled customer when the preferred pool was empty; the result can still
    // be -1.
    return pick != -1 ? pick : enabledPool.PickRandom();
}

const XmlNode* CustomersWidget::GetNextCustomer(int level, int id)
{
    const XmlNode* root = SettingsRoot();
    const XmlNode* levels = root ? root->first_node("CustomersCollectorLevels") : nullptr;
    const XmlNode* entry = levels ? levels->first_node("Level") : nullptr;
    // The fallback of -1 keeps an entry without an id from matching level 0, which is the bonus
    // level's default number.
    while (entry != nullptr && IntOf(entry, "id", -1) != level)
        entry = entry->next_sibling("Level");
    const XmlNode* customer = entry ? entry->first_node("Customer") : nullptr;
    while (customer != nullptr && IntOf(customer, "id", -1) != id)
        customer = customer->next_sibling("Customer");
    if (customer == nullptr)
        Report("Customers:GetNextCustomer:customerXml = NULL", __LINE__);
    return customer;
}

// Appends the customer without sorting, because both callers reach him through `onScreen.back()`
// straight afterwards. A `countOverride` of 0 or more replaces the listed "chipsCount"; -1 keeps
// it. On false nothing has been added.
bool CustomersWidget::PlaceCollector(const XmlNode* element, int countOverride)
{
    const std::string name = NameOf(element);
    Customer* customer = FindCustomer(name);
    if (customer == nullptr) {
        Report("Customer with name '" + name + "' doesn't exist!!", __LINE__);
        return false;
    }
    onScreen.push_back(customer);
    const IPoint at = PositionOf(element);
    customer->Setup(float(at.x), float(at.y), ValueOf(element, "purchase"),
                    countOverride >= 0 ? countOverride : ValueOf(element, "chipsCount"));
    // Must follow Setup, since it shows the customer's `count` on his counter and Setup is what
    // stores that count.
    customer->LoadLevelElement(element);
    return true;
}

// Tries to bring in one customer and returns a delay. The checks that can refuse an arrival come
// before the pools or `customersLeft` are touched, so a refused attempt uses up nobody.
float CustomersWidget::UpdateQueue()
{
    if (tutorialHold)
        return 1.0f;
    // The usual delay is 3 to 5 in normal mode and 1 to 2 in collector mode; several cases below
    // replace it.
    float d = normalMode ? 3.0f + 2.0f * Draw01() : 1.0f + Draw01();
    const int freePiles = normalMode && table ? table->CountFreePiles() : 0;
    const int present = static_cast<int>(onScreen.size());
    if (finishMode == 0) {
        if (normalMode) {
            if (present >= 2) {
                // With two customers present a third is let in only if at least two piles are
                // free, and a fourth never is. With fewer present, more than three free piles
                // shorten the delay to between 1 and 2.
                if (!(freePiles >= 2 && present == 2))
                    return 1.0f;
            } else if (freePiles > 3) {
                d = 1.0f + Draw01();
            }
        }
        // In collector mode this check on `customersLeft` also stops the countdown before an id of
        // 0 is looked up.
        if ((clock != nullptr && clock->GetTimeLeft() < 0.0f) || customersLeft <= 0)
            return 1.0f;
    } else if (finishMode == 1) {
        // The finish sequence runs faster, at 0.4 to 0.8 between attempts, but still needs a
        // basket customer and a free pile.
        d = 0.4f + 0.4f * Draw01();
        if (!basketPool.HasAvailable())
            return d;
        if (freePiles == 0)
            return 1.0f;
    } else {
        return 1.0f;
    }

    int kind = 0;
    int count = 0;
    const XmlNode* element = nullptr;
    if (normalMode) {
        std::vector<int> chips;
        // The draw below needs a non-empty list, so a stored chip set that cannot be parsed is
        // replaced by the default one.
        if (!ParseChipSet(gameInfo.getLocalString("curChipSet", "1,2,3,4,5"), chips, kSource))
            ParseChipSet("1,2,3,4,5", chips, kSource);
        kind = chips[static_cast<std::size_t>(RandomInt(0, static_cast<int>(chips.size())))];
        // With the upper bound left out this asks for 10 to 14 vegetables.
        count = 10 + RandomInt(0, 5);
    } else {
        element = GetNextCustomer(levelNumber, customersLeft);
    }

    // Until this hint has been shown the delay is 5, whatever was worked out above.
    if (!gameInfo.HintWasShowed("FirstMatch33"))
        d = 5.0f;

    bool placed = false;
    Customer* arrived = nullptr;
    if (normalMode) {
        const int k = gameInfo.getRandom("PosCustomer", 0, 6);
        // Spots lie 100 apart to the left of the first one: with firstCustomer.x at 900 and k = 2
        // the customer stands at 700.
        const FPoint spot(float(firstCustomer.x - 100 * k), float(firstCustomer.y));
        const int index = ChooseCustomer();
        if (index < 0 || index >= static_cast<int>(customers.size()))
            return d;
        if (finishMode == 1) {
            const int piles = table ? table->PileCount() : 0;
            // A cursor past the table stands on a free empty pile.
            while (finishPileCursor < piles && table->IsKuchaOnFinish(finishPileCursor)) {
                --finishPileCursor;
                if (finishPileCursor < 0) {
                    finishPileCursor = 4;
                    return d;
                }
            }
            // The first test also covers a null table, whose pile count was taken as 0. An empty
            // pile keeps the cursor where it is and sends nobody.
            if (finishPileCursor >= piles || table->CountAvailable(finishPileCursor) == 0)
                return d;
        }
        arrived = customers[static_cast<std::size_t>(index)].get();
        // Done only after the last early return, so a customer is never marked as taken without
        // coming on screen.
        TakeFromPools(index);
        arrived->Setup(spot.x, spot.y, kind, count);
        // Tells the figure which pile it is to serve in the finish sequence.
        if (finishMode == 1)
            arrived->AcceptMessage(Message("SetKuchaOnFinish", finishPileCursor));
        onScreen.push_back(arrived);
        placed = true;
    } else if (element != nullptr) {
        Customer* named = FindCustomer(NameOf(element));
        // The same customer cannot stand twice: the arrival waits for it.
        if (named != nullptr && std::find(onScreen.begin(), onScreen.end(), named) != onScreen.end())
            return d;
        placed = PlaceCollector(element, -1);
        // Valid only before SortOnScreen, while the newcomer is still the last element.
        if (placed)
            arrived = onScreen.back();
    }

    if (placed) {
        SortOnScreen();
        Message created("OnCreateCustomer", arrived->GetName());
        created.getVariables().setInt("count_stay", table ? table->TotalAvailable() : 0);
        // Must be computed before `customersLeft` is lowered below, or the first arrival would no
        // longer be recognised.
        created.getVariables().setBool("first", customersLeft == customersOfLevel);
        SendScript(created);
        ToScreen(Message("CustomerIn"));
    }
    // In collector mode this moves on to the next id even when the entry placed nobody, so a bad
    // entry cannot block the queue.
    customersLeft -= 1;
    // A listed entry that brings nobody counts as served, so the level can
    // still end.
    if (!normalMode && !placed)
        AcceptMessage(Message("customer served"));
    return d;
}

// ---- frames --------------------------------------------------------------------------------------

void CustomersWidget::Update(float dt)
{
    bubbleTimer += dt;
    if (bubbleTimer > 0.0f) {
        SendScript(Message("OnFinishBubbleTimer", "any"));
        // The next automatic request follows after 20 to 30 units.
        bubbleTimer = -30.0f + 10.0f * Draw01();
    }
    if (normalMode && table != nullptr)
        table->UpdatePiles(dt);
    // Customers and the table's fade run at one and a half times the speed of the piles and the
    // bubble timer, which use plain dt.
    const float scaled = 1.5f * dt;
    for (std::size_t i = 0; i < onScreen.size();) {
        Customer* customer = onScreen[i];
        // Tested before updating, so a customer who finishes in this frame is removed in the next
        // one. After an erase `i` stays put, because the following customer has moved into its
        // place.
        if (customer->IsFinished()) {
            SendScript(Message("OnDeleteCustomer", customer->GetName()));
            // Makes him available for another visit in each pool he was taken from.
            ReturnToPools(customer->GetIndex());
            onScreen.erase(onScreen.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        customer->Update(scaled);
        ++i;
    }
    // A pressed eye button fades the table out and a released one fades it in; a full fade takes 1
    // / 1.5, about 0.67 units of dt.
    if (eyeState == 0)
        tableVisibility = std::min(1.0f, tableVisibility + scaled);
    else
        tableVisibility = std::max(0.0f, tableVisibility - scaled);
    // Sorted again because an arrival, a removal or a customer's own update may have changed the
    // drawing order.
    SortOnScreen();
}

void CustomersWidget::Draw()
{
    if (locked)
        return;
    const float v = tableVisibility;
    const float e = ease(v, 0.2f, 0.2f);
    // Slides the whole scene along with its fade: e = 0 puts it at -200, e = 0.5 at 198 * 0.5 -
    // 200 = -101, and e = 1 at -2.
    const float y = e <= 0.0f ? -200.0f : (e >= 1.0f ? -2.0f : 198.0f * e - 200.0f);
    PushAlpha(std::min(1.0f, std::max(0.0f, v)));
    renderDevice.PushMatrix();
    // A customer walking off passes behind what stands beside the stage.
    const bool clipped = stageLeft > 0 || stageRight < kScreenWidth;
    if (clipped)
        renderDevice.PushClipRect(float(stageLeft), -1000.0f, float(stageRight - stageLeft), 3000.0f, 0x01010101u);
    renderDevice.Translate(Vector3(0.0f, y, 0.0f));
    // Figures come before the table picture so that the table covers their lower layer; the second
    // pass below draws loads and bubbles over the table.
    for (Customer* customer : onScreen)
        customer->DrawFigure();
    if (normalMode) {
        if (tablePicture != nullptr)
            tablePicture->Draw(IPoint(0, 0));
        if (table != nullptr)
            table->Draw();
    }
    // Removed before the front pass, so loads and bubbles are not cut at the stage's edges.
    // DrawBubble keeps bubbles inside by shifting them instead.
    if (clipped)
        renderDevice.PopClipRect();
    renderDevice.PopMatrix();
    renderDevice.PushMatrix();
    // The same offset as in the first pass, so that loads and bubbles stay aligned with their
    // figures during the slide.
    renderDevice.Translate(Vector3(0.0f, y, 0.0f));
    for (Customer* customer : onScreen)
        customer->DrawFront();
    renderDevice.PopMatrix();
    PopAlpha();
}

void CustomersWidget::DevMouseMove(const IPoint& point)
{
    for (Customer* customer : onScreen)
        customer->MouseMove(point);
    mousePoint = point;
}

bool CustomersWidget::IsUnderMouse(const IPoint& point)
{
    // Ends at the first customer in `onScreen` order who accepts the point, so those after him are
    // not asked.
    for (Customer* customer : onScreen)
        if (customer->OnClick(point))
            return true;
    return false;
}

// ---- messages ------------------------------------------------------------------------------------

void CustomersWidget::AcceptMessage(const Message& message)
{
    const std::string& name = message.publisher;
    if (name == "KeyPress") {
        if (!DevMode())
            return;
        int key = 0;
        // If the data is no number, `key` stays 0 and matches neither command, but the customers
        // still get the message.
        Core::ScanInt(message.getData().c_str(), key);
        if (key == 32) {
            for (int i = 0; i < 10 && table != nullptr; ++i)
                table->FlyRandomVegetable();
        } else if (key == 114) {
            // Frees the piles and empties the screen before the settings are read again, so nobody
            // from the previous load is still being served.
            ReleaseOnScreen();
            onScreen.clear();
            LoadSettings();
            if (table != nullptr)
                table->AcceptMessage(Message("LoadSettings"));
        }
        // Walks a copy, so the loop stays valid even if a customer's reaction changes `onScreen`.
        for (Customer* customer : std::vector<Customer*>(onScreen))
            customer->AcceptMessage(message);
    } else if (name == "OnChangeStateTutotial") {
        // Any non-empty data holds back arrivals, since UpdateQueue returns early while this is
        // set; empty data lets them resume.
        tutorialHold = !message.getData().empty();
        for (Customer* customer : std::vector<Customer*>(onScreen))
            customer->AcceptMessage(message);
    } else if (name == "customer served") {
        customersServed += 1;
        // Compared for equality, so the closing message goes out once, when the count reaches the
        // level's total. In collector mode, entries that brought nobody have been counted here
        // too.
        if (customersServed == customersOfLevel)
            ToScreen(Message("last customers served"));
    } else if (name == "MatchCollectorVegetable") {
        ResetBubbleTimer();
        const int kind = ChipKindOfName(StringVariable(message, "nameAnim"));
        // One vegetable goes to one customer: the first in `onScreen` order who wants this kind
        // and still needs some.
        for (Customer* customer : onScreen)
            if (customer->GetKind() == kind && customer->GetCount() > 0) {
                customer->AcceptMessage(message);
                break;
            }
    } else if (name == "KillGoldenCell" || name == "BeeKillGoldenCell") {
        // Golden cells fill the table's piles, which only normal mode uses. The two messages
        // differ only in whether the vegetable flies itself or is brought by bees.
        if (!normalMode || table == nullptr)
            return;
        const int kind = ChipKindOfName(StringVariable(message, "nameAnim"));
        const IPoint from = PointVariable(message, "pos");
        if (name == "KillGoldenCell")
            table->FlyVegetableToPile(kind, from);
        else
            table->BringVegetableByBees(kind, from);
    } else if (name == "EyeButtonPressed") {
        eyeState = 1;
    } else if (name == "EyeButtonUnpressed") {
        eyeState = 0;
    } else if (name == "SetCustumerBubble") {
        // Only one bubble may be up at a time, so a request is ignored while any customer's bubble
        // is still busy.
        if (!AllBubblesIdle())
            return;
        const std::string who = message.getData();
        if (who == "waggon")
            return;
        if (who == "any") {
            const int n = static_cast<int>(onScreen.size());
            if (n == 0)
                return;
            int index = RandomInt(0, n);
            // With several customers present, those idle or leaving are passed over. If that
            // leaves nobody, the unrestricted draw made above stands; a single customer is taken
            // without the check.
            if (n > 1) {
                std::vector<int> candidates;
                for (int i = 0; i < n; ++i)
                    if (!onScreen[static_cast<std::size_t>(i)]->IsIdleOrLeaving())
                        candidates.push_back(i);
                if (!candidates.empty())
                    index = candidates[static_cast<std::size_t>(RandomInt(0, static_cast<int>(candidates.size())))];
            }
            Customer* chosen = onScreen[static_cast<std::size_t>(index)];
            // The waggon gets no bubble, even when the draw picks it. The timer is not reset in
            // that case.
            if (chosen->GetName() == "waggon")
                return;
            // The request is addressed to the drawn customer by name instead of "any", keeping the
            // original variables.
            Message bubble("SetCustumerBubble", chosen->GetName());
            bubble.variables = message.variables;
            chosen->AcceptMessage(bubble);
            ResetBubbleTimer();
            return;
        }
        for (Customer* customer : onScreen)
            if (customer->GetName() == who) {
                customer->AcceptMessage(message);
                ResetBubbleTimer();
                break;
            }
    } else if (name == "CloseBuble") {
        if (AllBubblesIdle())
            return;
        for (Customer* customer : onScreen)
            customer->AcceptMessage(Message("HideBubble"));
    } else if (name == "MoneyStart") {
        const std::string who = StringVariable(message, "name");
        for (Customer* customer : onScreen) {
            if (customer->GetName() != who)
                continue;
            const IPoint at = PointVariable(message, "pos_kist");
            const FPoint offset(float(at.x), float(at.y));
            // The basket flag selects the bone the money starts from. GetBonePoint applies the
            // offset from the message and yields a screen position for the flight.
            FPoint from = BoolVariable(message, "basket") ? customer->GetBonePoint("kist", offset)
                                                           : customer->GetBonePoint("kist2", offset);
            if (BoolVariable(message, "basket"))
                from = FPoint(from.x - 10.0f, from.y + 10.0f);
            Message fly("MoneyStartFlyInBanka");
            fly.getVariables().setFPoint("pos_screen_money", from);
            ToScreen(fly);
            break;
        }
    }
}

void CustomersWidget::IsSomeBodyWantsThisVegetable(const Message& query, Message& answer)
{
    if (!query.is("IsSomeBodyWantsThisVegetable")) {
        answer = Message();
        return;
    }
    const int kind = ChipKindOfName(query.getData());
    // Uses the same test as the handling of "MatchCollectorVegetable", so "Yes" means that such a
    // vegetable would find a taker at this moment.
    for (const Customer* customer : onScreen)
        if (customer->GetKind() == kind && customer->GetCount() > 0) {
            answer = Message("Yes");
            return;
        }
    answer = Message("No");
}

// ---- level end, saving and restoring -------------------------------------------------------------

void CustomersWidget::SetFinishMode()
{
    // With no pile holding at least 4 the mode is 2 and nobody else comes; otherwise it is 1 and
    // basket customers fetch the remaining piles. Collector mode leaves the mode as it is.
    if (normalMode)
        finishMode = (table ? table->MaxAvailable() : 0) < 4 ? 2 : 1;
    if (finishMode != 0) {
        // UpdateQueue walks the piles downwards from this index.
        finishPileCursor = 4;
        if (table != nullptr)
            table->AcceptMessage(Message("SetFinishMode"));
    }
    for (Customer* customer : std::vector<Customer*>(onScreen))
        customer->SendFinishLevel();
}

void CustomersWidget::SaveCustomers(TiXmlElement* savedLevel)
{
    if (savedLevel == nullptr)
        return;
    TiXmlElement element("Customers");
    // Holds the number still to come, not the level's total. Customers already satisfied are left
    // out below, so LoadLevelCustomers works out the number served from what is absent.
    element.SetAttribute("maxCountCustomers", customersLeft);
    for (const Customer* customer : onScreen) {
        if (customer->GetCount() <= 0)
            continue;
        TiXmlElement saved("Customer");
        saved.SetAttribute("Name", customer->GetName());
        saved.SetAttribute("CountVeg", customer->GetCount());
        element.InsertEndChild(saved);
    }
    savedLevel->InsertEndChild(element);
}

void CustomersWidget::LoadLevelCustomers(const TiXmlElement* saved)
{
    if (saved == nullptr)
        return;
    const int all = customersOfLevel;
    int left = 0;
    if (const char* text = saved->Attribute("maxCountCustomers"))
        Core::ScanInt(text, left);
    // Limits a damaged or foreign value to 0 up to the level's total, so the id lookup and the
    // served count stay in range.
    left = std::max(0, std::min(all, left));
    int restored = 0;
    for (const TiXmlElement* entry = saved->FirstChildElement("Customer"); entry;
         entry = entry->NextSiblingElement("Customer")) {
        const char* nameText = entry->Attribute("Name");
        const std::string name = nameText ? nameText : "";
        int count = 0;
        if (const char* text = entry->Attribute("CountVeg"))
            Core::ScanInt(text, count);
        if (count < 1) {
            Report("Wrong Save Customer : This customer must be deleted!!", __LINE__);
            continue;
        }
        Customer* customer = FindCustomer(name);
        if (customer == nullptr) {
            Report("Customer with name '" + name + "' doesn't exist!!", __LINE__);
            continue;
        }
        // A customer exists once as an object, so a second entry would put the same pointer on
        // screen twice.
        if (std::find(onScreen.begin(), onScreen.end(), customer) != onScreen.end()) {
            appLog.WriteError(kSource, "the saved level names the customer '" + name + "' twice; skipped");
            continue;
        }
        const int level = gameInfo.getLocalInt("CurCollectorLevel", 1);
        const XmlNode* element = nullptr;
        // Searches the level's entries from the highest id down, the order of arrival, to get back
        // the position and purchase that the save does not hold.
        for (int id = all; id >= 1; --id) {
            const XmlNode* candidate = GetNextCustomer(level, id);
            if (candidate != nullptr && NameOf(candidate) == name) {
                element = candidate;
                break;
            }
        }
        if (element == nullptr) {
            Report("Wrong Algo of dec(_maxCountCustomers)", __LINE__);
            continue;
        }
        PlaceCollector(element, count);
        // The entry's name was already found by FindCustomer, so the placing succeeded and
        // `back()` is this customer. Sorting first would break that.
        onScreen.back()->PlaceAtSpot();
        SortOnScreen();
        ++restored;
    }
    customersLeft = left;
    // Whoever is neither still to come nor restored counts as served: 8 in the level, 3 left and 2
    // restored give 3 served.
    customersServed = std::max(0, all - left - restored);
    // The first test keeps a level without customers, where 0 equals 0, from reporting its end.
    if (all > 0 && customersServed == customersOfLevel)
        ToScreen(Message("last customers served"));
}

// ---- a customer ----------------------------------------------------------------------------------

Customer::Customer() = default;

Customer::~Customer() = default;

void Customer::Script(const Message& message)
{
    // Going through the widget lets its own `script` handler, if set, receive the customer's
    // messages as well.
    if (widget != nullptr)
        widget->SendScript(message);
    else
        CallLuaFunctionWithMessage("CustomersMatch3Logic", message);
}

void Customer::Load(const XmlNode* element, const XmlNode* basket, CustomersWidget* owner, const std::string& title,
                    VegetableContainer* pileTable, int place)
{
    offScreen = false;
    bubblePosition = IPoint();
    enableBasket = enableBackpack = withStartAnimation = enabled = false;
    depth = 0;
    name = title;
    widget = owner;
    table = pileTable;
    index = place;
    count = 0;
    kind = 0;
    price = 0.0f;
    state = 1;
    // This callback and the figure's one capture `this`, so a loaded Customer must not be moved or
    // copied; the widget holds it by unique_ptr.
    bubble.report = [this](const Message& m) { Script(m); };

    figure.reset(new SkeletalCustomer());
    figure->script = [this](const Message& m) { Script(m); };
    figure->Load(element, basket, this);

    // Only the exact text "true" turns a flag on; "1", "True" or a missing attribute count as off.
    auto flag = [element](const char* attribute) { return TextOf(element, attribute) == "true"; };
    enableBasket = flag("enable_busket");
    enableBackpack = flag("enable_rucksack");
    withStartAnimation = flag("with_nachalo_anim");
    enabled = flag("enable");
    if (const XmlNode* position = element ? element->first_node("bubble_pos") : nullptr)
        bubblePosition = IPoint(IntOf(position, "x"), IntOf(position, "y"));
    else
        appLog.WriteError(kSource, "the customer '" + name + "' has no \"bubble_pos\"; its bubble stands at 0, 0");

    price = ScriptPrice(count);
    bubble.LoadSettings();
}

// Starts a new visit and may run many times on one loaded customer. Load must have come first,
// because `figure` is used here without a check.
void Customer::Setup(float x, float y, int wantedKind, int wantedCount)
{
    count = wantedCount;
    kind = wantedKind;
    spot = FPoint(x, y);
    figure->SetBasketKind();
    figure->SetState("STATE_GOIN");
    if (CollectorCounter* counter = figure->GetCounter())
        counter->report = [this](const Message& m) { Script(m); };
    state = 1;
    if (!IsNormalMode()) {
        // Flying vegetables are shown per customer only in collector mode. A fresh pile for each
        // visit drops whatever was still in flight from the last one.
        flights.reset(new CustomerPile());
        Message settings("LoadSettings");
        settings.getVariables().setString("customerId", name);
        settings.getVariables().setInt("vegId", kind);
        flights->AcceptMessage(settings);
    }
    offScreen = false;
}

bool Customer::IsNormalMode() const
{
    // A customer without a widget behaves as in normal mode.
    return widget == nullptr || widget->normalMode;
}

bool Customer::IsFinishPileMode() const
{
    return widget != nullptr && widget->IsFinishPileMode();
}

bool Customer::IsIdleOrLeaving() const
{
    // Without a figure he counts as idle, so the random bubble choice passes over him when others
    // qualify.
    return !figure || figure->IsIdleOrLeaving();
}

void Customer::ShowCount()
{
    if (CollectorCounter* counter = figure ? figure->GetCounter() : nullptr)
        counter->SetCount(count);
}

void Customer::AcceptMessage(const Message& message)
{
    const std::string& title = message.publisher;
    if (title == "KeyPress") {
        if (DevMode() && figure)
            figure->AcceptMessage(message);
    } else if (title == "OnChangeStateTutotial" || title == "chip dead" || title == "SetKuchaOnFinish") {
        if (figure)
            figure->AcceptMessage(message);
    } else if (title == "Finish") {
        state = 4;
        bubble.Set(Message("Hide"));
    } else if (title == "MatchCollectorVegetable") {
        const int vegetable = ChipKindOfName(StringVariable(message, "nameAnim"));
        const IPoint board = PointVariable(message, "pos");
        const bool splash = BoolVariable(message, "isSplash");
        if (flights) {
            const FPoint at = figure ? figure->GetPosition() : FPoint();
            // Turns the board position into one relative to the figure: board (400, 300) with the
            // figure at (250, 100) gives (150, 200).
            const IPoint offset(board.x - int(at.x), board.y - int(at.y));
            if (splash)
                flights->AddBeeVegetable(vegetable, offset);
            else
                flights->AddFlyVegetable(vegetable, offset);
        }
        // The count falls at once, not when the flight lands, and falls even if no flight could be
        // shown.
        OnVegetableReceived();
    } else if (title == "SetCustumerBubble") {
        bubble.Set(message);
    } else if (title == "HideBubble") {
        bubble.Set(Message("Hide"));
    }
}

bool Customer::OnVegetableReceived()
{
    // The guard keeps the count from going negative and makes "customer served" go out once per
    // visit, on the step from 1 to 0.
    if (count > 0) {
        count -= 1;
        ShowCount();
        if (count == 0 && widget != nullptr)
            widget->AcceptMessage(Message("customer served"));
    }
    return true;
}

void Customer::SendFinishLevel()
{
    if (figure)
        figure->AcceptMessage(Message("FinishLevel"));
}

void Customer::LoadLevelElement(const XmlNode* element)
{
    // The counter shows `count` and not the level's figure, so a restored customer shows what he
    // still needs.
    if (CollectorCounter* counter = figure ? figure->GetCounter() : nullptr) {
        counter->Load(element);
        counter->SetCount(count);
    }
}

void Customer::PlaceAtSpot()
{
    if (figure)
        figure->SyncPosition();
}

FPoint Customer::GetBonePoint(const std::string& bone, const FPoint& offset) const
{
    // Without a figure the point lies far off the screen, so whatever starts there is not seen.
    return figure ? figure->GetBoneScreenPosition(bone, offset) : FPoint(-2000.0f, -2000.0f);
}

bool Customer::OnClick(const IPoint& point)
{
    return figure && figure->OnClick(point);
}

void Customer::MouseMove(const IPoint& point)
{
    if (figure)
        figure->MouseMove(point);
}

void Customer::Update(float dt)
{
    const bool walking = figure && figure->IsWalking();
    // While the customer walks, his bubble runs at half speed and so stays up longer.
    bubble.Update(walking ? dt / 2.0f : dt);
    // The mode is tested as well, because `flights` may be left over from an earlier collector
    // level.
    if (!IsNormalMode() && flights)
        flights->Update(dt);
    if (figure) {
        figure->Update(dt);
        if (CollectorCounter* counter = figure->GetCounter())
            counter->Update(dt);
    }
}

void Customer::DrawFigure()
{
    if (!figure)
        return;
    figure->Draw();
    // A walking customer's load is drawn with him, behind the table. DrawFront tests the exact
    // opposite, so the load is drawn once per frame.
    if (figure->IsWalking() && !IsFinishPileMode())
        figure->DrawLoad();
}

void Customer::DrawFront()
{
    if (figure && (!figure->IsWalking() || IsFinishPileMode()))
        figure->DrawLoad();
    DrawBubble();
}

void Customer::DrawBubble()
{
    if (bubble.state != CustomerBubble::Appearing && bubble.state != CustomerBubble::Shown)
        return;
    // Only x follows the figure; the height comes from the settings alone, so the bubble does not
    // bob with the walk.
    const IPoint anchor(int(figure ? figure->GetPosition().x : 0.0f) + bubblePosition.x, bubblePosition.y);
    // Left of 150 the bubble starts changing sides, once, because `switching` bars a restart. Left
    // of 0 it is hidden, and `offScreen` keeps that from being repeated until Setup clears it.
    if (anchor.x < 150 && !bubble.switching) {
        bubble.switchProgress = 0.0f;
        bubble.switching = true;
    }
    if (anchor.x < 0 && !offScreen) {
        bubble.Set(Message("Hide"));
        offScreen = true;
    }
    // The bubble keeps inside the customers' stage: by its left edge while
    // it switches sides, by its right edge once it stands right of a
    // customer who walked on.
    const float left = widget ? float(widget->stageLeft) : 0.0f;
    // Without a widget the whole screen serves as the stage.
    const float right = widget ? float(widget->stageRight) : float(kScreenWidth);
    float x = float(anchor.x);
    // Each step shifts only by the overhang. With left = 0 and a left reach of 120, x = 80 becomes
    // 120; with right = 1024 and a right reach of 90, x = 1000 becomes 934. The right side comes
    // last and wins if both cannot fit.
    x += std::max(0.0f, left + bubble.LeftReach() - x);
    x -= std::max(0.0f, x + bubble.RightReach() - right);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, float(anchor.y), 0.0f));
    bubble.Draw();
    renderDevice.PopMatrix();
}
