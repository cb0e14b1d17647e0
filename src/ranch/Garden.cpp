/*
 * Builds the ranch from XML files and runs it frame by frame. The constructor makes the objects
 * through a table of creators and stores them by name, then reads the purchase catalogue, links
 * the persons and loads the progress; a purchase's level later decides which objects Update
 * advances for it. The objects map owns its objects, while the chicken, leaf, mailbox and editor
 * lists merely point at them, so code that deletes an object has to take it out of those lists as
 * well. Lookups by name tolerate a missing object, and the sort at the end puts a list of objects
 * into depth order.
 */
#include "ranch/Garden.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "fauna/Dog.h"
#include "fauna/Chicken.h"
#include "fauna/Cow.h"
#include "fauna/Induk.h"
#include "base/GameGlobals.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/PeopleParent.h"
#include "ranch/Gamak.h"
#include "ranch/GardenFlying.h"
#include "ranch/GardenLawn.h"
#include "ranch/GardenPhone.h"
#include "ranch/GardenWall.h"
#include "ranch/LP_StaticTexture.h"
#include "ranch/RanchBed.h"
#include "ranch/RanchBench.h"
#include "ranch/RanchBridge.h"
#include "ranch/RanchBuildings.h"
#include "ranch/RanchHive.h"
#include "ranch/RanchHouse.h"
#include "ranch/RanchKreslo.h"
#include "ranch/RanchLantern.h"
#include "ranch/RanchPlant.h"
#include "ranch/RanchRoad.h"
#include "ranch/RanchSpring.h"
#include "ranch/RanchSprinkler.h"
#include "ranch/RanchWindmill.h"
#include "ranch/WallGate.h"
#include "people/Tom.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/WidgetFactory.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>

Garden* gardenInstance = nullptr;

namespace {

// Purchase kinds are positions in purchaseKinds, which follow the order of the Purchase elements
// in the file, so reordering that file changes what these numbers select.
const int kCoopKind = 11;
const int kHiveKind = 8;


// What the factory records a new object in besides handing it out.
enum Record { RecordNone, RecordLeaves, RecordChickens };

// One row of the factory table. The rows are not const, because SetObjectCreator can exchange the
// creator while the program runs.
struct ObjectType
{
    const char* name;
    GardenObjectCreator creator;
    Record record;
};

// Every type name the ranch data may carry, compared exactly. A row holds no
// creator until its class is part of the program; its objects are then left
// out. Unless the comment says otherwise, the class is named like the type.
ObjectType objectTypes[] = {
    {"RanchDarts", CreateRanchDarts, RecordNone},
    {"ZirizHouse", CreateZirizHouse, RecordNone},
    {"WallGate", CreateWallGate, RecordNone},
    {"RanchWindmill", CreateRanchWindmill, RecordNone},
    {"RanchBenchShadow", CreateRanchBenchShadow, RecordNone},
    {"RanchBridgeHandrails", CreateRanchBridgeHandrails, RecordNone},
    {"RanchStaticLantern", CreateRanchStaticLantern, RecordNone},
    {"RanchBridgeShadow", CreateRanchBridgeShadow, RecordNone},
    {"RanchBench", CreateRanchBench, RecordNone},
    {"RanchCarrot", CreateRanchCarrot, RecordNone},
    {"RanchRoad", CreateRanchRoad, RecordNone},
    {"RanchGutter", CreateRanchGutter, RecordNone},
    {"RanchDunamicRoad", CreateRanchDunamicRoad, RecordNone},
    {"RanchBed", CreateRanchBed, RecordNone},
    {"RanchSpringWater", CreateRanchSpringWater, RecordNone},
    {"RanchSpringStandart", CreateRanchSpringStandart, RecordNone},
    {"RanchPlant", CreateRanchPlant, RecordNone},
    {"RanchPlantOld", CreateRanchPlantOld, RecordNone},
    {"RanchBridge", CreateRanchBridge, RecordNone},
    // Swing 30 degrees, push 1 per unit of movement up to 100, damping
    // 1.01, sway frequency 5.
    {"RanchDynamicLantern", CreateRanchDynamicLantern, RecordNone},
    {"Tom", CreateTom, RecordNone},
    {"Cow", CreateCow, RecordNone},
    {"Chicken", CreateChicken, RecordChickens},
    {"Induk", CreateInduk, RecordNone},
    {"Dog", CreateDog, RecordNone},
    {"Linda", CreateLinda, RecordNone},
    {"Ball", CreateBall, RecordNone},
    {"RanchSprinkler", CreateRanchSprinkler, RecordNone},
    {"RanchPolivalka", CreateRanchPolivalka, RecordNone},
    {"RanchSpring", CreateRanchSpring, RecordNone},
    {"SimpleAppearObject", CreateSimpleAppearObject, RecordNone},
    {"RanchStore", CreateRanchStore, RecordNone},
    {"RanchBower", CreateRanchBower, RecordNone},
    {"RanchCowhouse", CreateRanchCowhouse, RecordNone},
    {"RanchHive", CreateRanchHive, RecordNone},
    {"HiveChildren", CreateHiveChildren, RecordNone},
    {"Gamak", CreateGamak, RecordNone},
    {"RanchHouseAppear", CreateRanchHouseAppear, RecordNone},
    {"RanchKennel", CreateRanchKennel, RecordNone},
    {"RanchCoop", CreateRanchCoop, RecordNone},
    {"RanchFlowerbed", CreateRanchFlowerbed, RecordNone},
    {"HouseDoor", CreateHouseDoor, RecordNone},
    {"Wall", CreateGardenWall, RecordNone},        // GardenWall
    {"MailBox", CreateRanchMailBox, RecordNone},   // RanchMailBox
    {"staticTexture", CreateGardenStaticTexture, RecordNone}, // GardenStaticTexture
    {"lpStaticTexture", CreateLP_StaticTexture, RecordNone}, // LP_StaticTexture
    {"StandartObject", CreateGardenStandartObject, RecordNone}, // GardenStandartObject
    {"Phone", CreateGardenPhone, RecordNone},               // GardenPhone
    {"Gazone", CreateGardenGazone, RecordNone},   // GardenGazone
    {"Leaves", CreateGardenLeaves, RecordLeaves}, // GardenLeaves
    {"Kreslo", CreateRanchKreslo, RecordNone},    // RanchKreslo
    {"littlePeople", CreateLittlePeople, RecordNone}, // LittlePeople
    {"RanchSprout", CreateRanchPlant, RecordNone},         // RanchPlant
    // RanchDynamicLantern swinging 4 degrees, push 0.5 up to 5, damping
    // 1.03, sway frequency 2.
    {"RanchCabbage", CreateRanchVegetable, RecordNone},
    {"RanchAubergine", CreateRanchVegetable, RecordNone},
};

// Hands out the table row itself, not a copy, so a creator written through the pointer holds for
// objects made later. The names are compared one after another and the first match wins.
ObjectType* FindType(const std::string& type)
{
    for (ObjectType& row : objectTypes)
        if (type == row.name)
            return &row;
    return nullptr;
}

// The mailboxes the birds bring letters to.
bool IsMailBoxName(const std::string& name)
{
    return name == "MailBoxOld" || name == "MailBoxP0Mex" || name == "MailBoxP0Amer" || name == "MailBoxP0Eur";
}

// An absent attribute and an empty one both give an empty string; a caller that has to tell them
// apart passes present. The element itself must not be null.
std::string Attribute(const GardenXmlNode* element, const char* name, bool* present = nullptr)
{
    const rapidxml::xml_attribute<char>* attribute = element->first_attribute(name);
    if (present)
        *present = attribute != nullptr;
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// "%f" of the attribute: 0 when it is absent, does not parse or is not a
// finite number (the last reported).
float FloatAttribute(const GardenXmlNode* element, const char* name, const std::string& owner)
{
    float value = 0.0f;
    const std::string text = Attribute(element, name);
    if (!Core::ScanFloat(text.c_str(), value))
        return 0.0f;
    if (!std::isfinite(value)) {
        appLog.WriteError("Garden", owner + ": " + name + "=\"" + text + "\" is not a finite number; 0 is used");
        return 0.0f;
    }
    return value;
}

int IntAttribute(const GardenXmlNode* element, const char* name)
{
    int value = 0;
    const std::string text = Attribute(element, name);
    return Core::ScanInt(text.c_str(), value) ? value : 0;
}

// Reads one of the small list files into a parsed document; false (logged)
// when it is missing, too large or deep, does not parse or has no root.
bool ReadListFile(const char* fileName, std::vector<char>& text, rapidxml::xml_document<char>& document)
{
    bool found = false;
    // The text buffer belongs to the caller because rapidxml parses in place: the nodes point into
    // it, so it has to live as long as the document does. A file that was not found is logged
    // here.
    if (!ReadBoundedXmlText(fileName, text, Garden::kMaxPurchaseFileSize, Garden::kMaxPurchaseFileDepth, found)) {
        if (!found)
            appLog.WriteError("Garden", std::string(fileName) + " cannot be read; its list stays empty");
        return false;
    }
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("Garden", std::string(fileName) + ": Error while parsing XML-file: " + e.what() +
                                        "; its list stays empty");
        return false;
    }
    // Callers use first_node() without testing it, and rely on this check for that.
    if (!document.first_node()) {
        appLog.WriteError("Garden", std::string(fileName) + " has no root element; its list stays empty");
        return false;
    }
    return true;
}

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "Garden", line); }

} // namespace

GUI::Widget* CreateGarden(TiXmlElement* element) { return GUI::CreateWidgetOf<Garden>(element); }

// ---- construction and destruction --------------------------------------------------------

Garden::Garden(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    // A draw of 16384 gives 300 + 200 * 0.5, a pause of 400.
    rainPause = 300.0f + 200.0f * static_cast<float>(RandomDraw()) / 32768.0f;

    megaTree.Load("MegatreeDescription.xml");

    logoTexture = Core::resourceManager.GetTexture("#LogoSS");
    makerLogoTexture = Core::resourceManager.GetTexture("#LogoSSBrevant");
    logoSlideSpline.addKey(-150.0f);
    logoSlideSpline.addKey(6.0f);
    logoSlideSpline.addKey(6.0f);
    logoSlideSpline.CalculateGradient(false);
    leftPanel = Core::resourceManager.GetTexture("#LeftPanel");
    rightPanel = Core::resourceManager.GetTexture("#RightPanel");
    topPanel = Core::resourceManager.GetTexture("#TopPanel");
    bottomPanel = Core::resourceManager.GetTexture("#BottomPanel");

    rainEnabled = gameInfo.getGlobalInt("EnableRain", 0) > 0;
    rainTexture = Core::resourceManager.GetTexture("#Rain");
    if (rainTexture)
        rainTexture->SetAddressMode(0);

    // The two hooks find the garden through gardenInstance when they are called and do nothing
    // once it is null. The purchase test captures this garden directly, so the destructor has to
    // take it back before the object is gone.
    gardenInstance = this;
    SetRanchHooks({[] { if (gardenInstance) gardenInstance->AcceptMessage(Message("SaveGarden")); },
                   [] { if (gardenInstance) gardenInstance->ResetForNewQuest(); }});
    // The ranch's sound cues of a purchase play once it is bought.
    SetRanchPurchaseTest([this](const std::string& purchase) { return IsPurchaseBought(purchase); });

    // These lists are loaded ahead of the purchase file because each failure below leaves the
    // constructor early; this way they are filled even when the ranch stays empty.
    soundCues.Load("GardenSounds.txt");
    LoadNewPurchases();
    LoadOneTimeObjects();

    // The purchase file: a missing or unreadable one leaves the ranch empty.
    const char* fileName = gameInfo.PremiumMode() ? "Premium\\Purchases.xml" : "Purchases.xml";
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(fileName, text, kMaxPurchaseFileSize, kMaxPurchaseFileDepth, found))
        return;
    // Parsing writes into the buffer, so the untouched text is copied first for the
    // PurchaseTextKeeps check further down.
    const std::vector<char> original(text);
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("Garden", std::string(fileName) + ": Error while parsing XML-file: " + e.what() +
                                        "; the ranch stays empty");
        return;
    }
    const GardenXmlNode* root = document.first_node();
    if (!root)
        return;
    // The premium file is the one the editor writes back: what the ranch
    // reads from it has to survive that, or the ranch does not read it.
    std::string why;
    if (gameInfo.PremiumMode() && !PurchaseTextKeeps(original, why)) {
        appLog.WriteError("Garden", std::string(fileName) + " would not be written back as it reads (" + why +
                                        "); the ranch stays empty");
        return;
    }
    // Set after the last early return, so it stays untouched when the file was missing, broken or
    // refused.
    purchaseFileRead = true;
    if (const GardenXmlNode* objectsElement = root->first_node("Objects"))
        LoadObjects(objectsElement);
    if (const GardenXmlNode* purchasesElement = root->first_node("Purchases"))
        LoadPurchases(purchasesElement);

    LoadCreatureSettings();
    LoadRainPoints();
    LoadPuddles();
    // The persons are looked up in the objects map, so this has to come after LoadObjects.
    LinkPersons();
    LoadProgress();
    persController.LoadDialogs(tomInstance, littlePeopleInstance, dogInstance, lindaInstance);
    LoadRanchPositions();
}

Garden::~Garden()
{
    // If another garden has become the current one in the meantime, its pointer and hooks are left
    // in place.
    if (gardenInstance == this) {
        gardenInstance = nullptr;
        SetRanchHooks(RanchHooks());
        SetRanchPurchaseTest(RanchPurchaseTest());
    }
    ReleaseRainSample();
    // What points at the objects goes first, then the objects themselves.
    editorSelection.clear();
    editorHovered = nullptr;
    chickens.clear();
    leaves.clear();
    mailBoxes.clear();
    for (GardenObject* flying : flyingObjects)
        delete flying;
    flyingObjects.clear();
    delete bone;
    bone = nullptr;
    // The map is emptied before the first delete, so a lookup by name made from an object's
    // destructor finds nothing instead of an object already deleted.
    std::map<std::string, GardenObject*> owned;
    owned.swap(objects);
    for (auto& entry : owned)
        delete entry.second;
}


// Gives three of the persons the object map to take their links from. ReloadObjects calls it
// again, because it keeps the persons but deletes objects they may have linked to.
void Garden::LinkPersons()
{
    for (const char* person : {"LittlePeople", "Tom", "Dog"})
        if (GardenObject* object = FindObject(person))
            object->LinkObjects(objects, this);
}

// ---- the object factory ----------------------------------------------------------------

bool Garden::IsObjectType(const std::string& type) { return FindType(type) != nullptr; }

// Returns the creator it replaces, so a caller can put it back later. Null means either that the
// type is unknown and nothing changed, or that the row held no creator. Passing null switches the
// type off: CreateObject then leaves its objects out.
GardenObjectCreator Garden::SetObjectCreator(const std::string& type, GardenObjectCreator creator)
{
    ObjectType* row = FindType(type);
    if (!row)
        return nullptr;
    GardenObjectCreator previous = row->creator;
    row->creator = creator;
    return previous;
}

// Makes one object and passes its ownership to the caller. Chickens and leaves are recorded here
// already, before the caller has accepted the object, so a caller that drops it must call Unrecord
// before deleting it. Null comes back for a missing type or name, an unknown type, a row without a
// creator, or a creator that made nothing.
GardenObject* Garden::CreateObject(const std::string& type, const GardenXmlNode* element, const std::string& name)
{
    if (type.empty() || name.empty()) {
        Report("An object without a " + std::string(type.empty() ? "type" : "name") + " (" +
                   (type.empty() ? "name \"" + name : "type \"" + type) + "\") is not made",
               __LINE__);
        return nullptr;
    }
    const ObjectType* row = FindType(type);
    if (!row) {
        Report("No such object type: " + type + " (object " + name + ")", __LINE__);
        return nullptr;
    }
    if (!row->creator) {
        // The set lets this message through once per type, however many objects of it the data
        // holds. The prefix keeps type names apart from the object names that FindObject puts into
        // the same set.
        if (reportedNames.insert("type:" + type).second)
            appLog.Write("Garden: the objects of the type " + type + " are not made yet", "Gray");
        return nullptr;
    }
    GardenObject* object = row->creator(element, name);
    if (!object)
        return nullptr;
    if (row->record == RecordChickens)
        chickens.push_back(object);
    else if (row->record == RecordLeaves)
        leaves.push_back(object);
    return object;
}

// Takes an object and its children, at any depth, out of the chicken and leaf lists. It has to run
// while the object is still alive, since it asks it for its children. Mailboxes are not touched:
// LoadObjects adds them after the last point of refusal, and ReloadObjects exchanges them itself.
void Garden::Unrecord(GardenObject* object)
{
    chickens.erase(std::remove(chickens.begin(), chickens.end(), object), chickens.end());
    leaves.erase(std::remove(leaves.begin(), leaves.end(), object), leaves.end());
    for (GardenObject* child : object->GetChildren())
        Unrecord(child);
}

void Garden::LoadObjects(const GardenXmlNode* objectsElement)
{
    leaves.clear();
    mailBoxes.clear();
    int position = -1;
    for (const GardenXmlNode* element = objectsElement->first_node(); element; element = element->next_sibling()) {
        if (element->type() != rapidxml::node_element)
            continue;
        // Counts elements, including those that yield no object, so objectElements holds the place
        // in the file. If the second of three elements has an unknown type, the other two get 0
        // and 2.
        ++position;
        const std::string name = Attribute(element, "name");
        const std::string type = Attribute(element, "type");
        GardenObject* object = CreateObject(type, element, name);
        if (!object)
            continue;
        object->x = FloatAttribute(element, "x", name);
        object->y = FloatAttribute(element, "y", name);
        object->yBound = FloatAttribute(element, "yBound", name);
        // The first object of a name stays. The second is already in the record lists at this
        // point, so it is taken out of them before it is deleted.
        if (!objects.emplace(name, object).second) {
            Report("A second object named " + name + " is left out", __LINE__);
            Unrecord(object);
            delete object;
            continue;
        }
        objectElements[name] = position;
        if (IsMailBoxName(name))
            mailBoxes.push_back(object);
    }
    editorHovered = nullptr;
}

// Makes the objects anew from the given element and puts them in place of those with the same
// names; names not known yet are added. Objects that the element doesn't name stay in the map.
void Garden::ReloadObjects(const GardenXmlNode* objectsElement)
{
    // CreateObject fills both lists again as the new objects are made.
    chickens.clear();
    leaves.clear();
    int position = -1;
    for (const GardenXmlNode* element = objectsElement->first_node(); element; element = element->next_sibling()) {
        if (element->type() != rapidxml::node_element)
            continue;
        ++position;
        const std::string name = Attribute(element, "name");
        // The persons are kept as they are, with whatever they are doing. Their elements were
        // counted above, so the positions of the others stay right.
        if (name == "Tom" || name == "LittlePeople" || name == "Linda" || name == "Dog")
            continue;
        GardenObject* object = CreateObject(Attribute(element, "type"), element, name);
        if (!object)
            continue;
        objectElements[name] = position;
        auto found = objects.find(name);
        if (found == objects.end()) {
            objects.emplace(name, object);
            if (IsMailBoxName(name))
                mailBoxes.push_back(object);
            continue;
        }
        // The new object takes the old one's place in every list.
        GardenObject* old = found->second;
        // The map and the mailbox list point at the new object before the old one is deleted, so
        // neither holds a dead pointer at any step.
        found->second = object;
        std::replace(mailBoxes.begin(), mailBoxes.end(), old, object);
        Unrecord(old);
        delete old;
    }
    // The selection and the hovered object may point at objects deleted above.
    editorSelection.clear();
    editorHovered = nullptr;
    LinkPersons();
}

// Returns null for an unknown name and logs that name once. Update asks for many names each frame,
// so a message per call would flood the log.
GardenObject* Garden::FindObject(const std::string& name)
{
    auto found = objects.find(name);
    if (found != objects.end())
        return found->second;
    if (reportedNames.insert("name:" + name).second)
        appLog.Write("Garden: the ranch has no object " + name, "Gray");
    return nullptr;
}

// ---- the purchase catalogue ---------------------------------------------------------------

void Garden::LoadPurchases(const GardenXmlNode* purchasesElement)
{
    // The order of reading carries meaning: a record's position is its purchase kind, and a
    // specimen's position is the level it belongs to. GetPurchaseStyleSuffix, for one, takes
    // specimens[level].
    purchaseKinds.clear();
    for (const GardenXmlNode* purchase = purchasesElement->first_node("Purchase"); purchase;
         purchase = purchase->next_sibling("Purchase")) {
        PurchaseRecord record;
        record.name = Attribute(purchase, "name");
        for (const GardenXmlNode* specimen = purchase->first_node("Specimen"); specimen;
             specimen = specimen->next_sibling("Specimen")) {
            std::vector<std::string> names;
            for (const GardenXmlNode* object = specimen->first_node("Object"); object;
                 object = object->next_sibling("Object"))
                names.push_back(Attribute(object, "name"));
            record.specimens.push_back(std::move(names));
        }
        record.buyPause = FloatAttribute(purchase, "buyPause", record.name);
        purchaseKinds.push_back(std::move(record));
    }
}

void Garden::LoadNewPurchases()
{
    // Everything is reset before the file is read, so a failed read leaves empty lists and no
    // choice pointing into the old ones.
    selectedChoice = DesignChoice(-1, -1);
    hoveredChoice = DesignChoice(-1, -1);
    newPurchases.clear();
    designChoices.clear();
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    if (!ReadListFile("NewPurchases.xml", text, document))
        return;
    for (const GardenXmlNode* purchase = document.first_node()->first_node("Purchases"); purchase;
         purchase = purchase->next_sibling("Purchases"))
        newPurchases.push_back(Attribute(purchase, "name"));
}

void Garden::LoadOneTimeObjects()
{
    oneTimeObjects.clear();
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    if (!ReadListFile("OneTimeObject.xml", text, document))
        return;
    // The comparison is made once, at loading, and not repeated here if the level name changes
    // later. With no previous level stored the name is empty, which matches an element without the
    // attribute.
    const std::string previousLevel = gameInfo.getLocalString("PrevLevelName", "");
    for (const GardenXmlNode* element = document.first_node()->first_node("Objects"); element;
         element = element->next_sibling("Objects")) {
        OneTimeObject object;
        object.name = Attribute(element, "name");
        for (const GardenXmlNode* pos = element->first_node("Pos"); pos; pos = pos->next_sibling("Pos"))
            object.positions.push_back(IPoint(IntAttribute(pos, "x"), IntAttribute(pos, "y")));
        for (const GardenXmlNode* pos = element->first_node("PeoplePos"); pos; pos = pos->next_sibling("PeoplePos"))
            object.peoplePositions.push_back(IPoint(IntAttribute(pos, "x"), IntAttribute(pos, "y")));
        object.levelNumber = IntAttribute(element, "numLevel");
        object.previousLevelName = Attribute(element, "PrevLevelName");
        object.matchesPreviousLevel = object.previousLevelName == previousLevel;
        oneTimeObjects.push_back(std::move(object));
    }
}

// The range check in front of the indexing by kind. A bad kind is reported under the caller's
// name, and the caller then falls back to its neutral answer.
bool Garden::KnownKind(int kind, const char* caller) const
{
    if (kind >= 0 && kind < static_cast<int>(purchaseKinds.size()))
        return true;
    Report(std::string(caller) + ": no purchase kind " + std::to_string(kind) + " in the catalogue of " +
               std::to_string(purchaseKinds.size()),
           __LINE__);
    return false;
}

int Garden::GetPurchaseLevel(int kind) const
{
    return KnownKind(kind, "GetPurchaseLevel") ? purchaseKinds[kind].level : 0;
}

int Garden::GetPurchaseLevelByName(const std::string& name) const
{
    // A name that gives kPurchaseKinds or more yields 0 without a report. A kind below that but
    // past the end of the loaded catalogue is reported by KnownKind.
    const int kind = PersParent::GetPurchaseKind(name, true);
    if (kind >= PersParent::kPurchaseKinds)
        return 0;
    return KnownKind(kind, "GetPurchaseLevelByName") ? purchaseKinds[kind].level : 0;
}

// Stores the level as given, without comparing it with the number of specimens;
// GetPurchaseStyleSuffix makes that comparison when it reads.
void Garden::SetPurchaseLevel(int kind, int level)
{
    if (KnownKind(kind, "SetPurchaseLevel"))
        purchaseKinds[kind].level = level;
}

int Garden::CountBoughtPurchases() const
{
    return static_cast<int>(std::count_if(purchaseKinds.begin(), purchaseKinds.end(),
                                          [](const PurchaseRecord& record) { return record.level > 0; }));
}

// Derives the style from the name of the first object that the current level shows. Level 0, an
// empty specimen or a name under three letters gives an empty string.
std::string Garden::GetPurchaseStyleSuffix(int kind) const
{
    if (!KnownKind(kind, "GetPurchaseStyleSuffix"))
        return std::string();
    const PurchaseRecord& record = purchaseKinds[kind];
    if (record.level == 0)
        return std::string();
    if (record.level < 0 || record.level >= static_cast<int>(record.specimens.size())) {
        Report("GetPurchaseStyleSuffix: the purchase " + record.name + " has no specimen for level " +
                   std::to_string(record.level),
               __LINE__);
        return std::string();
    }
    const std::vector<std::string>& names = record.specimens[record.level];
    if (names.empty() || names.front().size() < 3)
        return std::string();
    // Three letters are cut off and the longer endings restored: MailBoxP0Amer gives "mer" and
    // then "Amer", a name ending in New2 gives "ew2" and then "New2", while Mex, Eur and New fit
    // as they are. A new style longer than three letters needs a line here as well as an entry in
    // the list below.
    std::string ending = names.front().substr(names.front().size() - 3);
    if (ending == "mer")
        ending = "Amer";
    else if (ending == "ew1")
        ending = "New1";
    else if (ending == "ew2")
        ending = "New2";
    for (const char* known : {"Mex", "Eur", "Amer", "New", "New1", "New2"})
        if (ending == known)
            return ending;
    Report("Ne standartnoe okonchanie y pokypki " + std::to_string(kind), __LINE__);
    return std::string();
}

bool Garden::IsPurchaseBought(const std::string& name) const
{
    // An empty name means no purchase is required, so the answer is true, as it is for a name the
    // catalogue doesn't hold. The trade house is refused before the catalogue is searched.
    if (name.empty())
        return true;
    if (name == "trade_house")
        return false;
    for (const PurchaseRecord& record : purchaseKinds)
        if (record.name == name)
            return record.level > 0;
    return true;
}


// Picks one of the kinds and returns it plus one, which leaves 0 free to mean that there was
// nothing to pick. From the kinds 2 and 7, index 1 gives 8. Callers have to subtract one before
// using the result as a kind.
int Garden::RandomKind(const std::vector<int>& kinds, const char* name)
{
    if (kinds.empty())
        return 0;
    const int index = gameInfo.getRandom(name, 0, static_cast<int>(kinds.size()) - 1);
    // An index outside the list gives 0 instead of a read past its end.
    if (index < 0 || index >= static_cast<int>(kinds.size()))
        return 0;
    return kinds[index] + 1;
}

int Garden::GetRandomVeryGoodPurchase()
{
    std::vector<int> kinds;
    for (int kind = 0; kind < static_cast<int>(purchaseKinds.size()); ++kind)
        if (purchaseKinds[kind].level > 0)
            kinds.push_back(kind);
    return RandomKind(kinds, "RandomGoodPurchase");
}

int Garden::GetRandomGoodPurchase()
{
    std::vector<int> kinds;
    for (int kind = 0; kind < static_cast<int>(purchaseKinds.size()); ++kind) {
        // These kinds are left out even when bought. With 0, 3 and 8 bought the list holds 3
        // alone, and the result is 4.
        const bool plain = kind == 0 || kind == 5 || kind == 7 || kind == 8 || kind == 18;
        if (purchaseKinds[kind].level > 0 && !plain)
            kinds.push_back(kind);
    }
    return RandomKind(kinds, "RandomGoodPurchase");
}

int Garden::GetRandomBadPurchase()
{
    std::vector<int> kinds;
    // Tests for exactly 0, so a negative level counts neither as bought here nor in the good
    // lists.
    for (int kind = 0; kind < static_cast<int>(purchaseKinds.size()); ++kind)
        if (purchaseKinds[kind].level == 0)
            kinds.push_back(kind);
    return RandomKind(kinds, "RandomBadPurchase");
}

int Garden::GetRandomBadPurchaseFrom4()
{
    // Collecting stops at four, so the pick is among the first four unbought kinds in catalogue
    // order. Levels 1, 0, 0, 1, 0, 0, 0 give the kinds 1, 2, 4 and 5, and so a result of 2, 3, 5
    // or 6.
    std::vector<int> kinds;
    for (int kind = 0; kind < static_cast<int>(purchaseKinds.size()) && kinds.size() < 4; ++kind)
        if (purchaseKinds[kind].level == 0)
            kinds.push_back(kind);
    return RandomKind(kinds, "RandomBadPurchaseFrom4");
}

// ---- small operations -------------------------------------------------------------------------

bool Garden::ArePersonsFree() { return persController.AreBothFree(); }

void Garden::FreezeCharacters()
{
    // From now on Update returns before it reaches the people, the birds and insects, and the
    // quest. The behaviour in progress is finished at once rather than left hanging halfway.
    charactersFrozen = true;
    if (littlePeopleInstance)
        littlePeopleInstance->FastFinishCurrentBehaviuor(true);
}

std::string Garden::RaiseQuestHintTimer(bool raise)
{
    // MakeShowHintInQuest waits for the timer to pass 15, so this brings a hint within reach at
    // once: a draw of 16384 sets it to 20. A draw of 0 sets exactly 15, which needs one more
    // counted frame.
    if (raise)
        questHintTimer = 15.0f + 10.0f * static_cast<float>(RandomDraw()) / 32768.0f;
    return std::string();
}

bool Garden::IsObjectActive(const std::string& name)
{
    // Searches the map directly, not through FindObject, so asking about an absent object leaves
    // no message in the log.
    auto found = objects.find(name);
    return found != objects.end() && found->second->IsActive();
}

int Garden::CountDarts()
{
    // Darts share the list with other flying objects, so each one is asked what it is; the
    // comparison adds 1 for a dart and 0 otherwise.
    int count = 0;
    for (GardenObject* flying : flyingObjects)
        count += flying->QueryState(Message("IsDart")).getPublisher() == "true";
    return count;
}

void Garden::FinishDarts()
{
    // The darts are told to finish but stay in the list; Update deletes them once they report that
    // they are finished.
    for (GardenObject* flying : flyingObjects)
        if (flying->QueryState(Message("IsDart")).getPublisher() == "true")
            flying->AcceptMessage(Message("Finish"));
}

// A question with a side effect: an eaten bone is removed by a message on the way, and (-1, -1)
// then stands for no bone. A bone that remains is reported at one fixed place.
IPoint Garden::GetBonePosition()
{
    if (!bone)
        return IPoint(-1, -1);
    // A bone still in its delay answers "NoActive" too: only an eaten one goes.
    const GardenKost* kost = dynamic_cast<const GardenKost*>(bone);
    if (bone->QueryState(Message("IsActive")).getPublisher() == "NoActive" && (!kost || kost->eating)) {
        AcceptMessage(Message("DeleteKost"));
        return IPoint(-1, -1);
    }
    return IPoint(501, 534);
}

IPoint Garden::OffsetByDirection(int x, int y, int direction)
{
    // Directions 0 to 4 turn from +y through +x to -y. 5 to 8 come back on the other side by
    // mirroring x: direction 7 takes offsets[1], (15, 15), and gives (x - 15, y + 15). Direction 8
    // therefore equals 0, and values outside 0 to 8 leave the point unmoved.
    static const IPoint offsets[5] = {IPoint(0, 30), IPoint(15, 15), IPoint(30, 0), IPoint(15, -15), IPoint(0, -30)};
    if (direction < 0 || direction > 8)
        return IPoint(x, y);
    if (direction > 4) {
        const IPoint& offset = offsets[8 - direction];
        return IPoint(x - offset.x, y + offset.y);
    }
    return IPoint(x + offsets[direction].x, y + offsets[direction].y);
}

// Does not wrap around: the last object has no next one, and null also answers for an object that
// is not in the list. PreviousObject mirrors this at the front.
GardenObject* Garden::NextObject(const std::vector<GardenObject*>& list, const GardenObject* object)
{
    auto found = std::find(list.begin(), list.end(), object);
    if (found == list.end() || found + 1 == list.end())
        return nullptr;
    return *(found + 1);
}

GardenObject* Garden::PreviousObject(const std::vector<GardenObject*>& list, const GardenObject* object)
{
    auto found = std::find(list.begin(), list.end(), object);
    if (found == list.end() || found == list.begin())
        return nullptr;
    return *(found - 1);
}

GardenObject* Garden::FirstObject(const std::vector<GardenObject*>& list) { return list.empty() ? nullptr : list.front(); }

// ---- rain ------------------------------------------------------------------------------------

// The rain lives in GardenRain.cpp.

// ---- places, quests and dialogues ---------------------------------------------------------------

bool Garden::MakeShowHintInQuest()
{
    // The timer counts in quest mode alone, so this needs over 15 seconds there since the last
    // reset, and no training step under way. Even then showQuestHelp has the final say.
    if (questHintTimer > 15.0f && CurrentTrainStep.empty())
        return showQuestHelp;
    return false;
}

void Garden::UpdateShowHintInQuest() { questHintTimer = 0.0f; }

void Garden::StartDialog(const std::string& dialog, int number, const std::string& person)
{
    if (!person.empty())
        persController.StartDialogBetween(person, dialog, number);
    else
        persController.StartDialogTree(dialog, number);
}

// ---- the widget ---------------------------------------------------------------------------------


void Garden::Update(float dt)
{
    // Placed before the frozen check, so the volume of the trade house's cue still drops to 0.3
    // while the rest of the ranch stands still.
    if (tradeHouseCueTimer > 0.0f) {
        tradeHouseCueTimer -= dt;
        if (tradeHouseCueTimer < 0.0f)
            soundCues.SetVolumeFactor("trade_house", 0.3f);
    }
    if (updateFrozen)
        return;
    RunQuestHandBacks();
    if (previewTime > 0.0f) {
        previewTime -= dt;
        if (previewTime <= 0.0f) {
            previewActive = false;
            previewLevel = -1;
        }
    }
    megaTree.Update(dt);
    if (mode == 2)
        questHintTimer += dt;
    if (LevelOfKind(kCoopKind) > 0)
        SendChickenToCoop(chickens);
    rainClock += dt;
    idleTime += dt;

    // The persons and animals fade out into design mode and back in after.
    if (peopleAlpha > 0.0f && peopleAlpha < 1.0f) {
        // A fade runs only while the value lies strictly between 0 and 1, so a value at either end
        // stays until something else nudges it inside. Fading out from near 1 takes about 0.2
        // seconds, fading in about a third. The clamped end value is still handed on below in the
        // same frame, so nothing stays slightly transparent.
        if (mode == 1)
            peopleAlpha = std::max(peopleAlpha - 5.0f * dt, 0.0f);
        else
            peopleAlpha = std::min(peopleAlpha + 3.0f * dt, 1.0f);
        for (const char* name : {"LittlePeople", "Tom", "Dog", "Linda", "Cow", "Chicken1", "Chicken2", "Induk"})
            if (GardenObject* object = FindObject(name))
                object->alpha = peopleAlpha;
        for (int i = 0; i < ButterfliesInPlay(); ++i)
            butterflies[i].SetAlpha(peopleAlpha);
        birds.SetAlpha(peopleAlpha);
    }

    UpdateRain(dt);

    // Flying darts and stones go once they are finished.
    for (auto it = flyingObjects.begin(); it != flyingObjects.end();) {
        (*it)->Update(dt);
        // Asked after the update, so an object that finishes in this frame also goes in it. erase
        // returns the next position, so the iterator is advanced by hand only when nothing was
        // removed.
        if ((*it)->IsFinished()) {
            delete *it;
            it = flyingObjects.erase(it);
        } else {
            ++it;
        }
    }
    if (bone)
        bone->Update(dt);
    for (const char* name : {"Ball", "Gamak", "Vedro", "Box", "Shovel", "Leyka"})
        if (GardenObject* object = FindObject(name))
            object->Update(dt);
    if (raining)
        for (int i = 0, n = RainDropCount(rainCurrentStrength); i < n; ++i)
            if (GardenObject* drop = FindObject("GardenDrop" + std::to_string(i)))
                drop->Update(dt);
    // Unlike the drops, the puddles go on being updated after the rain has stopped.
    for (int i = 0; i < puddleCount; ++i)
        if (GardenObject* puddle = FindObject("GardenPuddle" + std::to_string(i)))
            puddle->Update(dt);

    // The objects that show each purchase kind now; a frozen dog of a plain
    // level list stands still.
    for (int kind = 0; kind < static_cast<int>(purchaseKinds.size()); ++kind) {
        std::vector<GardenObject*> shown;
        AppendCurrentObjects(kind, shown);
        // The list is plain when the kind has no design choice under its name or is not bought.
        // When it is not plain, the dog is updated even with the characters frozen.
        const bool plainList = designChoices.find(purchaseKinds[kind].name) == designChoices.end() ||
                               purchaseKinds[kind].level <= 0;
        for (GardenObject* object : shown)
            if (!(charactersFrozen && plainList && object->name == "Dog"))
                object->Update(dt);
    }
    // The clocks advance before the check for frozen characters, so what is timed by them goes on
    // during that freeze; updateFrozen above stops them too.
    clock += dt;
    SceneClock = clock;
    RanchClock = clock;
    soundCues.Update(dt);
    if (charactersFrozen)
        return;
    for (int i = 0; i < ButterfliesInPlay(); ++i)
        butterflies[i].Update(dt);
    birds.Update(dt);
    if (LevelOfKind(kHiveKind) > 0)
        bees.Update(dt);
    // These two are updated after the freeze check, which is what makes them stop. Linda follows
    // under a further condition of her own.
    for (const char* person : {"LittlePeople", "Tom"})
        if (GardenObject* object = FindObject(person))
            object->Update(dt);
    if (lindaActive)
        if (GardenObject* linda = FindObject("Linda"))
            linda->Update(dt);
    // The mode picks one controller: quests run in mode 2, the same mode in which the hint timer
    // counts, and ranchISpy in mode 3.
    if (mode == 2)
        questController.Update(dt);
    else if (mode == 3)
        ranchISpy.Update(dt);
}

// The frame's drawing lives in GardenFrame.cpp.

// ---- depth order --------------------------------------------------------------------------

namespace {

// A NaN compares false with everything and would look equal to every neighbour, which upsets the
// order of the others; as 0 it takes a definite place.
float DepthKey(float value) { return std::isnan(value) ? 0.0f : value; }

// What CompareDepth reads of an object, read once per sort.
struct DepthEntry
{
    GardenObject* object;
    float bound;
    float key;
    float top;
};

// Works out the sort values of one object. SortByDepth calls it once per object, so the getters
// aren't asked again at each comparison.
DepthEntry DepthOf(GardenObject* object)
{
    const float bound = object->GetYBound();
    const IRect rect = object->GetRect();
    return DepthEntry{object, bound, DepthKey(object->y + bound),
                      static_cast<float>(rect.y) + static_cast<float>(rect.height)};
}

// CompareDepth on the values read.
bool Before(const DepthEntry& a, const DepthEntry& b)
{
    // Two objects with bounds above 999 are compared by the top of their rectangles, and the
    // higher top comes first. Any other pair goes by y plus bound: y 10 with bound 1000 gives 1010
    // and precedes y 500 with bound 20, which gives 520.
    if (a.bound > 999.0f && b.bound > 999.0f)
        return a.top > b.top;
    return a.key > b.key;
}

} // namespace

// The same rule as Before, read straight from the objects; a change to one has to be made in the
// other, or the two would disagree about the order.
bool Garden::CompareDepth(const GardenObject* a, const GardenObject* b)
{
    if (a->GetYBound() > 999.0f && b->GetYBound() > 999.0f) {
        const IRect ra = a->GetRect();
        const IRect rb = b->GetRect();
        return static_cast<float>(ra.y) + static_cast<float>(ra.height) >
               static_cast<float>(rb.y) + static_cast<float>(rb.height);
    }
    return DepthKey(a->y + a->GetYBound()) > DepthKey(b->y + b->GetYBound());
}

// A stable merge sort from the bottom up. Because the measure depends on the pair, the comparison
// can run in a circle: with two bounds above 999, keys 1010 and 1400 and tops 300 and 100, and a
// third object of key 1200, each precedes the next and the last precedes the first. The standard
// sorts require an order without such circles; here the loops are bounded by indexes, so the sort
// ends whatever the comparison says.
void Garden::SortByDepth(std::vector<GardenObject*>& list)
{
    const std::size_t n = list.size();
    if (n < 2)
        return;
    std::vector<DepthEntry> entries, buffer(n);
    entries.reserve(n);
    for (GardenObject* object : list)
        entries.push_back(DepthOf(object));
    std::vector<DepthEntry>* from = &entries;
    std::vector<DepthEntry>* to = &buffer;
    // Runs of this width are already sorted, and each pass merges them in pairs from one buffer
    // into the other. Five entries take three passes, with widths 1, 2 and 4.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t left = 0; left < n; left += 2 * width) {
            // Both ends are cut to n, so a last run without a partner has an empty right side and
            // is simply copied across.
            const std::size_t middle = std::min(left + width, n);
            const std::size_t right = std::min(left + 2 * width, n);
            std::size_t i = left, j = middle, k = left;
            // Take from the right run only when it must come strictly
            // first, so equal keys keep their order.
            while (i < middle && j < right)
                (*to)[k++] = Before((*from)[j], (*from)[i]) ? (*from)[j++] : (*from)[i++];
            while (i < middle)
                (*to)[k++] = (*from)[i++];
            while (j < right)
                (*to)[k++] = (*from)[j++];
        }
        std::swap(from, to);
    }
    // The swap after the last pass leaves the sorted entries in from, whichever of the two buffers
    // that is.
    for (std::size_t i = 0; i < n; ++i)
        list[i] = (*from)[i].object;
}
