// The ranch's frame: the order of one update, the marks the object pass
// draws (auras of the active and hovered purchases, glints, the editor's
// selection), the object under the mouse with its cursor rules, and the
// photo, which shows the ranch without persons, rain or marks.
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "RanchTestObjects.h"

#include "GameTestSupport.h"
#include "ControlsTestSupport.h"

#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ranchtest::Journal;
using ranchtest::TestObject;

// The test object that also records its marks.
class MarkObject : public TestObject
{
public:
    MarkObject(const GardenXmlNode* element, const std::string& objectName) : TestObject(element, objectName) {}
    void DrawAura(float) override { Journal().push_back("Aura " + name); }
    void DrawBlinking() override { Journal().push_back("Blink " + name); }
};

GardenObject* CreateMarkObject(const GardenXmlNode* element, const std::string& name)
{
    return new MarkObject(element, name);
}

// The lines of the journal that are one of the texts or begin with one of
// them and a blank, in order.
std::vector<std::string> Lines(std::initializer_list<const char*> texts)
{
    std::vector<std::string> out;
    for (const std::string& line : Journal())
        for (const char* text : texts)
            if (line == text || line.rfind(std::string(text) + " ", 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

class RanchFrame : public ::testing::Test
{
protected:
    RanchFrame()
    {
        fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
        for (const char* type : {"staticTexture", "Chicken", "Leaves", "MailBox", "Tom", "Dog", "littlePeople"})
            saved.emplace_back(type, Garden::SetObjectCreator(type, &CreateMarkObject));
        SeedRandom(59);
        garden = std::make_unique<Garden>("Garden");
        Journal().clear();
    }
    ~RanchFrame() override
    {
        garden.reset();
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            Garden::SetObjectCreator(it->first, it->second);
        GlintNames.clear();
    }

    // Puts a recording object at (x, y) with depth offset 0; one of that
    // name goes.
    MarkObject* Put(const std::string& name, float x = 0.0f, float y = 0.0f)
    {
        delete garden->objects[name];
        auto* object = new MarkObject(nullptr, name);
        object->x = x;
        object->y = y;
        garden->objects[name] = object;
        return object;
    }
    // The drops and puddles become recording objects.
    void RecordRain()
    {
        for (int i = 0; i < 50; ++i)
            Put("GardenDrop" + std::to_string(i));
        garden->puddleCount = 2;
        Put("GardenPuddle0");
        Put("GardenPuddle1");
    }
    void StrongRain()
    {
        garden->raining = true;
        garden->rainStrength = 0.5f;
        garden->rainCurrentStrength = 0.5f;
    }
    void Draw()
    {
        Journal().clear();
        // The characters' words come after the weather in a whole frame.
        for (GardenObject* speaker : garden->DrawObjects())
            speaker->DrawOverlay();
    }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    controlstest::CursorScope cursor;
    std::vector<std::pair<std::string, GardenObjectCreator>> saved;
    std::unique_ptr<Garden> garden;
};

TEST_F(RanchFrame, UpdateReachesEverythingInItsOrder)
{
    RecordRain();
    garden->rainSpeed = 0.0f;
    // At its peak, cut to 0.03: ⌊0.03·80 + 0.5⌋ = 2 drops.
    garden->raining = true;
    garden->rainProgress = 0.5f;
    garden->rainAmplitude = 2.0f;
    garden->rainStrength = 0.03f;
    garden->lindaActive = true;
    Put("Linda");
    Put("Ball");
    Put("Shovel");
    garden->bone = new MarkObject(nullptr, "Bone");
    garden->flyingObjects.push_back(new MarkObject(nullptr, "Stone"));
    garden->SetPurchaseLevel(0, 1);
    Journal().clear();
    garden->Update(0.1f);
    const std::vector<std::string> expected = {
        "Update Stone",        "Update Bone",         "Update Ball",         "Update Gamak",
        "Update Shovel",       "Update GardenDrop0",  "Update GardenDrop1",  "Update GardenPuddle0",
        "Update GardenPuddle1", "Update BedsP1Mex",   "Update LittlePeople", "Update Tom",
        "Update Linda"};
    // The level-0 objects of the other kinds come between; leave them out.
    std::vector<std::string> updates = Lines({"Update"});
    updates.erase(std::remove_if(updates.begin(), updates.end(),
                                 [&](const std::string& line) {
                                     return std::find(expected.begin(), expected.end(), line) == expected.end();
                                 }),
                  updates.end());
    EXPECT_EQ(updates, expected);
    EXPECT_FLOAT_EQ(SceneClock, garden->clock);
    EXPECT_FLOAT_EQ(RanchClock, garden->clock);

    // A finished flying object goes; the others keep their order.
    garden->flyingObjects.push_back(new MarkObject(nullptr, "Dart"));
    static_cast<TestObject*>(garden->flyingObjects[0])->finished = true;
    Journal().clear();
    garden->Update(0.1f);
    ASSERT_EQ(garden->flyingObjects.size(), 1u);
    EXPECT_EQ(garden->flyingObjects[0]->name, "Dart");
    EXPECT_EQ(Lines({"Delete"}), std::vector<std::string>{"Delete Stone"});
}

TEST_F(RanchFrame, FrozenCharactersKeepTheDogOfAPlainListOnly)
{
    // The kennel shows the dog at level 1.
    garden->purchaseKinds[4].specimens[1] = {"Dog"};
    garden->SetPurchaseLevel(4, 1);
    RecordRain();
    StrongRain();
    garden->rainSpeed = 0.0f;
    garden->charactersFrozen = true;
    auto dogUpdated = [&] {
        Journal().clear();
        garden->Update(0.1f);
        return !Lines({"Update Dog"}).empty();
    };
    EXPECT_FALSE(dogUpdated());
    EXPECT_TRUE(Lines({"Update LittlePeople", "Update Tom"}).empty());
    EXPECT_EQ(Lines({"Update GardenPuddle0"}).size(), 1u);
    // As the object of a design choice the dog goes on.
    garden->designChoices["Kennel"] = {PurchaseState{1, 0}};
    EXPECT_TRUE(dogUpdated());
    garden->charactersFrozen = false;
    garden->designChoices.erase("Kennel");
    EXPECT_TRUE(dogUpdated());
}

TEST_F(RanchFrame, AurasFollowTheActiveAndHoveredKinds)
{
    garden->devToggle = false;
    // Beds at level 1 is a plain list; the lantern's two instances are
    // design choices.
    garden->SetPurchaseLevel(0, 1);
    garden->SetPurchaseLevel(16, 1);
    Put("LanternP1Mex", 0.0f, 100.0f);
    Put("LanternP1Extra", 0.0f, 90.0f);
    garden->designChoices["Lantern"] = {PurchaseState{1, 0}, PurchaseState{1, 1}};
    struct Case
    {
        int active, hovered;
        DesignChoice choice;
        std::vector<std::string> auras;
    } cases[] = {
        {-1, -1, {-1, -1}, {}},
        {0, -1, {-1, -1}, {"Aura BedsP1Mex"}},
        {-1, 0, {-1, -1}, {"Aura BedsP1Mex"}},
        {16, -1, {-1, -1}, {"Aura LanternP1Mex", "Aura LanternP1Extra"}},
        // A hovered choice marks its own instance only, for the active or
        // the hovered kind.
        {16, -1, {1, 1}, {"Aura LanternP1Extra"}},
        {-1, 16, {1, 0}, {"Aura LanternP1Mex"}},
        // A plain list does not look at the hovered choice.
        {0, -1, {1, 1}, {"Aura BedsP1Mex"}},
    };
    for (const Case& c : cases) {
        garden->activeKind = c.active;
        garden->hoveredKind = c.hovered;
        garden->hoveredChoice = c.choice;
        Draw();
        EXPECT_EQ(Lines({"Aura"}), c.auras) << c.active << " " << c.hovered << " " << c.choice.second;
    }

    // A level-0 list has no aura, even for the active kind.
    garden->SetPurchaseLevel(0, 0);
    garden->activeKind = 0;
    garden->hoveredChoice = DesignChoice(-1, -1);
    Draw();
    EXPECT_TRUE(Lines({"Aura BedsOld"}).empty());

    // The instance whose object is missing shows nothing; the next one
    // keeps its own item.
    delete garden->objects["LanternP1Mex"];
    garden->objects.erase("LanternP1Mex");
    garden->activeKind = 16;
    garden->hoveredChoice = DesignChoice(1, 0);
    Draw();
    EXPECT_TRUE(Lines({"Aura"}).empty());
    garden->hoveredChoice = DesignChoice(1, 1);
    Draw();
    EXPECT_EQ(Lines({"Aura"}), std::vector<std::string>{"Aura LanternP1Extra"});
}

TEST_F(RanchFrame, GlintsSelectionMarksAndOverlays)
{
    garden->SetPurchaseLevel(0, 1);
    garden->activeKind = 0;
    // A name in the list twice gets its aura twice.
    GlintNames["BedsP1Mex"] = 1;
    GlintNames["Tom"] = 1;
    Draw();
    EXPECT_EQ(Lines({"Aura"}), (std::vector<std::string>{"Aura Tom", "Aura BedsP1Mex", "Aura BedsP1Mex"}));
    // Every body first, then every overlay in the same order.
    const std::vector<std::string> marks = Lines({"Draw", "Overlay"});
    const auto firstOverlay = std::find_if(marks.begin(), marks.end(),
                                           [](const std::string& l) { return l.rfind("Overlay", 0) == 0; });
    EXPECT_TRUE(std::all_of(firstOverlay, marks.end(), [](const std::string& l) { return l.rfind("Overlay", 0) == 0; }));
    EXPECT_EQ(static_cast<std::size_t>(firstOverlay - marks.begin()), static_cast<std::size_t>(marks.end() - firstOverlay));
    GlintNames.clear();

    // The characters' words (a phone call, a bubble) stand over the other
    // overlays, the hammock's branch among them, whatever the depths: Tom
    // far back, the hammock in front.
    Put("Gamak", 500.0f, 10.0f);
    garden->objects["Tom"]->y = 700.0f;
    Draw();
    const std::vector<std::string> overlays = Lines({"Overlay Gamak", "Overlay Tom"});
    EXPECT_EQ(overlays, (std::vector<std::string>{"Overlay Gamak", "Overlay Tom"}));

    // The editor's selection, matched by name: blinking in mode 2, body and
    // aura in mode 1, nothing otherwise.
    MarkObject stand(nullptr, "Tom");
    garden->editorSelection = {&stand};
    struct Case { int editor; std::vector<std::string> lines; } cases[] = {
        {2, {"Blink Tom"}}, {1, {"Draw Tom", "Aura Tom"}}, {0, {}}, {3, {}}};
    for (const Case& c : cases) {
        garden->editorMode = c.editor;
        Draw();
        EXPECT_EQ(Lines({"Draw Tom", "Aura Tom", "Blink Tom"}), c.lines) << c.editor;
        EXPECT_EQ(Lines({"Overlay Tom"}).size(), 1u);
        EXPECT_TRUE(garden->objects["Tom"]->IsActive());
    }
    garden->editorSelection.clear();
}

TEST_F(RanchFrame, HoverFindsTheFrontmostObjectAndSetsTheCursor)
{
    garden->SetPurchaseLevel(17, 1);  // CowhouseP1Mex
    garden->SetPurchaseLevel(19, 2);  // HouseP2Amer
    Put("CowhouseP1Mex", 0.0f, 300.0f);
    Put("HouseP2Amer", 0.0f, 200.0f);
    for (const char* name : {"Cow", "Kreslo", "Phone2"})
        Put(name);
    struct Case
    {
        const char* what;
        int mode;
        bool strongRain;
        std::vector<const char*> under, over;
        const char* hovered;
        const char* look;
    } cases[] = {
        {"nothing under the mouse", 0, false, {}, {}, "", "normal"},
        {"the frontmost one", 0, false, {"Tom", "LittlePeople"}, {"Tom"}, "Tom", "active"},
        {"under but not over", 0, false, {"Tom"}, {}, "Tom", "normal"},
        {"strong rain: not Tom", 0, true, {"Tom"}, {"Tom"}, "Tom", "normal"},
        {"strong rain: the ranch hand", 0, true, {"LittlePeople"}, {"LittlePeople"}, "LittlePeople", "active"},
        {"strong rain: the cow", 0, true, {"CowhouseP1Mex"}, {"CowhouseP1Mex", "Cow"}, "CowhouseP1Mex", "active"},
        {"strong rain: no cow", 0, true, {"CowhouseP1Mex"}, {"CowhouseP1Mex"}, "CowhouseP1Mex", "normal"},
        {"the chair", 0, true, {"HouseP2Amer"}, {"Kreslo", "Phone2"}, "Kreslo", "active"},
        {"the phone", 0, true, {"HouseP2Amer"}, {"Phone2"}, "Phone2", "active"},
        {"house alone", 0, true, {"HouseP2Amer"}, {}, "HouseP2Amer", "normal"},
        {"quest: persons only", 2, false, {"Tom"}, {}, "Tom", "active"},
        {"quest: not the road", 2, false, {"RoadOld"}, {"RoadOld"}, "RoadOld", "normal"},
    };
    for (const Case& c : cases) {
        garden->mode = c.mode;
        garden->raining = c.strongRain;
        garden->rainStrength = c.strongRain ? 0.5f : 0.0f;
        for (auto& entry : garden->objects)
            entry.second->underMouse = entry.second->mouseOver = false;
        for (const char* name : c.under)
            garden->objects[name]->underMouse = true;
        for (const char* name : c.over)
            garden->objects[name]->mouseOver = true;
        cursor.cursor.ShowNormal();
        garden->hoveredName = "stale";
        garden->hoveredKind = 5;
        Draw();
        EXPECT_EQ(garden->hoveredName, c.hovered) << c.what;
        EXPECT_EQ(cursor.Look(), c.look) << c.what;
        EXPECT_EQ(garden->hoveredKind, -1) << c.what;
    }
    // A weak rain is no reason to keep the cursor normal.
    garden->mode = 0;
    garden->raining = true;
    garden->rainStrength = 0.2f;
    garden->objects["Tom"]->underMouse = garden->objects["Tom"]->mouseOver = true;
    cursor.cursor.ShowNormal();
    Draw();
    EXPECT_EQ(cursor.Look(), "active");
}

TEST_F(RanchFrame, DesignHoverFindsThePurchaseUnderTheMouse)
{
    garden->mode = 1;
    garden->SetPurchaseLevel(0, 1);  // BedsP1Mex, bought
    garden->devToggle = true;
    Put("BedsP1Mex", 20.0f, 300.0f);
    garden->objects["LittlePeople"]->underMouse = true;  // in front, skipped
    garden->objects["BedsP1Mex"]->underMouse = true;
    garden->clock = 3.0f;
    Draw();
    EXPECT_EQ(garden->hoveredDesignName, "BedsP1Mex");
    EXPECT_EQ(garden->hoveredKind, 0);
    EXPECT_EQ(garden->hoveredChoice, DesignChoice(-1, -1));
    EXPECT_EQ(garden->auraKind, 0);
    EXPECT_EQ(garden->clock, 0.0f) << "the aura pulse starts again";
    EXPECT_EQ(cursor.Look(), "active");
    // The same kind again keeps the pulse going.
    garden->clock = 1.0f;
    Draw();
    EXPECT_EQ(garden->clock, 1.0f);

    // The old look of a purchase not bought does not count.
    garden->SetPurchaseLevel(0, 0);
    garden->objects["BedsOld"]->underMouse = true;
    Draw();
    EXPECT_EQ(garden->hoveredDesignName, "");
    EXPECT_EQ(garden->hoveredKind, -1);
    EXPECT_EQ(garden->auraKind, -1);

    // A bought design-choice purchase names the pair under the mouse.
    garden->SetPurchaseLevel(16, 1);
    Put("LanternP1Mex", 0.0f, 100.0f)->underMouse = true;
    Put("LanternP1Extra", 0.0f, 90.0f);
    garden->designChoices["Lantern"] = {PurchaseState{1, 1}, PurchaseState{1, 0}};
    Draw();
    EXPECT_EQ(garden->hoveredKind, 16);
    EXPECT_EQ(garden->hoveredChoice, DesignChoice(1, 0));
    // With a design active the hover only clears the kind.
    garden->activeKind = 16;
    garden->hoveredName = "kept";
    Draw();
    EXPECT_EQ(garden->hoveredKind, -1);
    EXPECT_EQ(garden->hoveredName, "kept");
}

TEST_F(RanchFrame, PhotoShowsTheRanchWithoutPersonsRainOrMarks)
{
    RecordRain();
    StrongRain();
    garden->SetPurchaseLevel(0, 1);
    garden->activeKind = 0;
    GlintNames["RoadOld"] = 1;
    garden->objects["Tom"]->underMouse = garden->objects["Tom"]->mouseOver = true;
    Journal().clear();
    garden->DrawForPhoto();
    // Farthest first: RoadOld 650, BedsP1Mex 300, Gamak 210.
    EXPECT_EQ(Lines({"Draw", "Aura", "Blink", "Overlay"}),
              (std::vector<std::string>{"Draw RoadOld", "Draw BedsP1Mex", "Draw Gamak"}));
    EXPECT_TRUE(garden->objects["BedsP1Mex"]->IsActive());
    EXPECT_EQ(garden->hoveredName, "");
    EXPECT_EQ(cursor.Look(), "normal");
}

} // namespace
