// Clicks on the ranch: who takes them, what the people do about them and
// the sound text the script hears; what a slingshot stone does where it
// falls; the hens' feeding and the nearest hen.
#include "RanchPeopleFixture.h"

#include "base/LuaCalls.h"

#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"

#include <functional>

namespace {

using namespace ranchpeople;
using Lines_t = std::vector<std::string>;

// The tests share one pattern: Ranch() builds the garden, Click() or a direct call acts on it, and
// the global journal is compared with the lines expected. The journal keeps growing, so a test
// that calls the garden directly has to clear it first; Click() does that itself.
class RanchClicks : public RanchPeople
{
protected:
    // Seeds the generator with the first seed whose draws satisfy `test`.
    static void SeedWhere(const std::function<bool()>& test)
    {
        // The test uses up random draws, so the found seed is set a second time before returning.
        // The code under test then meets the same draws that the test approved.
        for (unsigned seed = 1; seed < 100000; ++seed) {
            SeedRandom(seed);
            if (test()) {
                SeedRandom(seed);
                return;
            }
        }
        // FAIL() returns from this helper alone, so the calling test runs on with the last seed
        // tried.
        FAIL() << "no seed found";
    }
    // Everything the click left in the journal but the scene's own note.
    static Lines_t Heard()
    {
        Lines_t lines;
        for (const std::string& line : Journal())
            if (line != "ClickScene")
                lines.push_back(line);
        return lines;
    }
    // The hovered name is set directly, without a mouse move, and the point stays (5, 5). What a
    // click hits therefore depends on this name and on flags such as `mouseOver` and `takes` that
    // a test sets beforehand.
    void Click(const std::string& hovered)
    {
        garden->hoveredName = hovered;
        Journal().clear();
        garden->ClickScene(IPoint(5, 5));
    }
    // Takes the persons off the ranch: there are no current instances then.
    void RemovePersons()
    {
        // The map holds raw pointers, so an object is deleted first and its entry erased after; an
        // entry left behind would point at freed memory. The checks below rely on the persons'
        // destruction clearing the current instances.
        for (const char* name : {"Tom", "Dog", "LittlePeople", "Linda"}) {
            delete garden->objects.at(name);
            garden->objects.erase(name);
        }
        ASSERT_EQ(tomInstance, nullptr);
        ASSERT_EQ(dogInstance, nullptr);
        Journal().clear();
    }
};

// ---- what takes the click ------------------------------------------------------------------

TEST_F(RanchClicks, DesignModeOnlyTakesTheHoveredChoice)
{
    // This local reference hides the fixture's pointer of the same name, while Click() goes on
    // using the pointer.
    Garden& garden = Ranch();
    garden.mode = 1;
    Click("FenceP1Mex");
    EXPECT_TRUE(Heard().empty());
    // Nothing is hovered among the choices yet, so the pair stays at (-1, -1). In design mode the
    // hovered object's name does not count: the second click below has the same name and differs
    // by `hoveredChoice` alone.
    EXPECT_EQ(garden.selectedChoice, DesignChoice(-1, -1));
    garden.hoveredChoice = DesignChoice(1, 0);
    Click("FenceP1Mex");
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(garden.selectedChoice, DesignChoice(1, 0));
}

TEST_F(RanchClicks, EmptyGroundGoesToEveryActiveObjectOnlyInPlay)
{
    Garden& garden = Ranch();
    // Three active objects keep the expected list short and show the order: Ball, Cow, Tom is the
    // order of the names in the map, not the order of this condition.
    for (auto& entry : garden.objects)
        entry.second->SetActive(entry.first == "Ball" || entry.first == "Tom" || entry.first == "Cow");
    Click("");
    // The ranch hand's editors see the point first; the sound text is empty.
    EXPECT_EQ(Heard(), (Lines_t{"Move LittlePeople", "Down Ball", "Down Cow", "Down Tom", "CheckSound "}));
    // In quest and search modes an empty click reaches neither the ranch hand nor the active
    // objects; the empty sound text is still sent.
    for (int mode : {2, 3}) {
        garden.mode = mode;
        Click("");
        EXPECT_EQ(Heard(), Lines_t{"CheckSound "}) << mode;
    }
}

TEST_F(RanchClicks, ABusyRanchHandStopsTheClick)
{
    Garden& garden = Ranch();
    // A dialog under way ends the click right after the ranch hand has seen the point: no object
    // gets it and no sound text follows, though a fence is hovered.
    littlePeopleInstance->dialogState = 3;
    Click("FenceP1Mex");
    EXPECT_EQ(Heard(), Lines_t{"Move LittlePeople"});
    littlePeopleInstance->dialogState = 0;
    // The dialog state is back at 0, so the running behaviour alone must stop this second click.
    littlePeopleInstance->behaviourNumber = 12;
    Click("");
    EXPECT_EQ(Heard(), Lines_t{"Move LittlePeople"});
    // In quest mode he is not asked.
    garden.mode = 2;
    // The behaviour number is still 12, so the sound line shows that the busy check is passed over
    // in this mode. The text is "Megatree", without the 2 of the object's name.
    Click("Megatree2");
    EXPECT_EQ(Heard(), Lines_t{"CheckSound Megatree"});
}

TEST_F(RanchClicks, SoundTextsByWhatWasClicked)
{
    Garden& garden = Ranch();
    // These two flags separate the cases: the fence is under the mouse and may react, while the
    // bower's switched-off click sample leaves it without a sound line.
    At("FenceP1Mex").mouseOver = true;
    At("BowerP1Mex").sampleClickEnable = false;
    struct Case {
        const char* hovered;
        Lines_t sounds;
    } cases[] = {
        {"Megatree2", {"CheckSound Megatree"}},
        {"FenceP1Mex", {"CheckSound Fence"}},
        // Not under the mouse: the purchase's sound, but no reaction.
        {"SpringP1Mex", {"CheckSound Spring"}},
        {"BowerP1Mex", {}},
        {"Tom", {}},
        {"Linda", {}},
        {"LittlePeople", {}},
        {"Dog", {}},
        {"Gamak", {}},
        {"Ball", {}},
        // A name no purchase lists keeps the empty text.
        {"Stranger", {"CheckSound "}},
    };
    for (const Case& c : cases) {
        // A reaction to one click must not decide the mode in which the next case runs.
        garden.mode = 0;
        Click(c.hovered);
        EXPECT_EQ(Lines("CheckSound"), c.sounds) << c.hovered;
    }
}

TEST_F(RanchClicks, APurchaseUnderTheMouseTakesTheClickAndTheRanchHandActs)
{
    Garden& garden = Ranch();
    // Beds at level 1 shows two objects: the first that takes the click ends
    // the offer.
    At("BedsP1Extra").mouseOver = true;
    // BedsP1Extra is hovered but BedsP1Mex takes the click, so there is no "Down BedsP1Extra"
    // line. The message to the ranch hand still carries the hovered name, not the taker's.
    At("BedsP1Mex").takes = true;
    Click("BedsP1Extra");
    EXPECT_EQ(Heard(), (Lines_t{"Move LittlePeople", "Down BedsP1Mex",
                                "To LittlePeople StartAction name=Beds nameObject=BedsP1Extra", "CheckSound Beds"}));
    EXPECT_EQ(LogCount("ClickGarden: Beds"), 1);

    // The same click on a level not bought (level 0 lists "BedsOld").
    garden.purchaseKinds[0].level = 0;
    // With level 0 the click is offered to the objects of that level's list, so BedsOld is asked
    // and the level 1 beds are not.
    At("BedsOld").mouseOver = true;
    Click("BedsOld");
    EXPECT_EQ(Lines("Down "), Lines_t{"Down BedsOld"});

    // The cow of an unhovered cowhouse: its click silences the sound.
    At("Cow").takes = true;
    // No `mouseOver` is set for the cowhouse, so no StartAction follows. The cow is offered the
    // click all the same, and her taking it drops the sound line; once she declines, "Cowhouse" is
    // heard.
    Click("CowhouseP1Mex");
    EXPECT_EQ(Heard(), (Lines_t{"Move LittlePeople", "Down Cow"}));
    At("Cow").takes = false;
    Click("CowhouseP1Mex");
    EXPECT_EQ(Lines("CheckSound"), Lines_t{"CheckSound Cowhouse"});
}

TEST_F(RanchClicks, PlacedInstancesTakeTheClickThroughTheirChoices)
{
    Garden& garden = Ranch();
    // Two lanterns in different styles, and pairs outside the lists.
    garden.designChoices["Lantern"] = {{1, 0}, {9, 0}, {2, 1}, {1, 7}};
    // A pair is a style and an item number: {1, 0} gives Lantern0P1Mex and {2, 1} gives
    // Lantern1P1Amer. Style 9 and item 7 match no lantern and must be passed over without an
    // access outside the lists. Neither valid lantern takes the click, so both are offered it.
    Click("Lantern1P1Amer");
    EXPECT_EQ(Heard(), (Lines_t{"Move LittlePeople", "Down Lantern0P1Mex", "Down Lantern1P1Amer",
                                "To LittlePeople StartAction name=Lantern nameObject=Lantern1P1Amer",
                                "CheckSound Lantern"}));
    // A name no pair points at is no click on the lanterns.
    Click("Lantern0P1Amer");
    // Lantern0P1Amer would need the pair {2, 0}; item 0 was placed in style 1, so the ranch hand
    // gets no message.
    EXPECT_TRUE(Lines("To LittlePeople").empty());
}

TEST_F(RanchClicks, TheHammockRocksForEveryNumberFromOneToTen)
{
    Garden& garden = Ranch();
    std::set<std::string> seen;
    // Two hundred seeds give ten outcomes ample chance to turn up. Comparing whole sets afterwards
    // catches a number that is missing as well as one outside 1 to 10.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SeedRandom(seed);
        Click("Gamak");
        const Lines_t heard = Heard();
        // The lines are read by index below, so a shorter journal has to end the test here. The
        // order is fixed: the ranch hand finishes what he does, then rocks, then gets the action.
        // Four lines also leave no room for a sound text.
        ASSERT_EQ(heard.size(), 4u);
        EXPECT_EQ(heard[1], "LittlePeople Finish 1");
        seen.insert(heard[2]);
        EXPECT_EQ(heard[3], "To LittlePeople StartAction name=Gamak nameObject=Gamak");
    }
    std::set<std::string> expected;
    for (int i = 1; i <= 10; ++i)
        expected.insert("LittlePeople RunGamak RockingInHammock" + std::to_string(i));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(garden.mode, 0);
}

TEST_F(RanchClicks, RaindropsSendTheStoreClickToTheRanchHandAndTom)
{
    Garden& garden = Ranch();
    garden.raining = true;
    Click("StoreP1Mex");
    // The list is complete: neither the dog nor a store object gets a Down line, and the ranch
    // hand comes before Tom.
    EXPECT_EQ(Lines("Down "), (Lines_t{"Down LittlePeople", "Down Tom"}));
    garden.raining = false;
    Click("BowerP1Mex");
    EXPECT_TRUE(Lines("Down ").empty());
}

// ---- the people's reactions ----------------------------------------------------------------

TEST_F(RanchClicks, ReactionsByPurchaseAndDraw)
{
    Garden& garden = Ranch();
    const std::string kAct = "To LittlePeople StartAction name=";
    // Here `r` is the draw out of three and `hovered` becomes nameObject. For some purchases it
    // also changes the action's name: hovering Chicken1 at draw 0 gives "Chicken", while the same
    // hen at draw 2 gives "Coop". The kennel's level matters at draw 1, where the dog goes in at
    // level 1 and the ranch hand is sent at level 0.
    struct Case {
        const char* purchase;
        const char* hovered;
        int r;
        int kennelLevel;
        Lines_t heard;
        bool logged;
    } cases[] = {
        {"Kennel", "KennelP1Mex", 1, 1, {"Dog Finish 1", "Dog GoInKennel 2"}, false},
        {"Kennel", "KennelP1Mex", 1, 0, {kAct + "Kennel nameObject=KennelP1Mex"}, true},
        {"Kennel", "KennelP1Mex", 0, 1, {kAct + "Kennel nameObject=KennelP1Mex"}, true},
        {"Ball", "Ball", 0, 0, {"Tom Finish 1", "Tom RunPlayWithDog '' 2"}, false},
        {"Ball", "Ball", 2, 1, {"Dog Finish 1", "Dog RunPlayBall 2"}, false},
        {"Ball", "Ball", 1, 0, {kAct + "Ball nameObject=Ball"}, true},
        {"House", "PhoneMex", 2, 0, {kAct + "Phone nameObject=PhoneMex"}, true},
        {"House", "Kreslo", 2, 0, {kAct + "Kreslo nameObject=Kreslo"}, true},
        {"House", "HouseP05Mex", 2, 0, {kAct + "House nameObject=HouseP05Mex"}, true},
        {"Coop", "Chicken1", 0, 0, {kAct + "Chicken nameObject=Chicken1"}, true},
        {"Coop", "CoopP1Mex", 0, 0, {kAct + "Coop nameObject=CoopP1Mex"}, true},
        {"Coop", "Chicken1", 1, 0, {"Tom Finish 1", "Tom RunCatchChicken '' 2"}, false},
        {"Coop", "Chicken1", 2, 0, {kAct + "Coop nameObject=Chicken1"}, true},
        {"Dartboard", "DartboardP1Mex", 1, 0,
         {"Tom Finish 1", "Tom RunRogatka PlayRogatkaDartBoard||Tom_Popal|Tom_Promazal"}, false},
        {"Dartboard", "DartboardP1Mex", 0, 0, {kAct + "Dartboard nameObject=DartboardP1Mex"}, true},
        // The sprinkler's special action is Tom's alone, and not logged.
        {"Sprinkler", "SprinklerMex", 1, 0, {"To Tom StartAction Sprinkler"}, false},
        {"Sprinkler", "SprinklerMex", 2, 0, {kAct + "Sprinkler nameObject=SprinklerMex"}, true},
        {"Beds", "BedsP1Mex", 1, 0, {kAct + "Beds nameObject=BedsP1Mex"}, true},
    };
    for (const Case& c : cases) {
        garden.purchaseKinds[4].level = c.kennelLevel;
        garden.hoveredName = c.hovered;
        // Seeding comes right before the reaction, as a draw in between would shift the outcome.
        SeedForThird(c.r);
        Journal().clear();
        // The log runs on through the cases, so the lines are counted as a difference. In this
        // table a line is logged just when the ranch hand gets the action, not when Tom or the dog
        // acts.
        const int before = LogCount("ClickGarden: ");
        garden.RunPurchaseReaction(c.purchase);
        // The raw journal will do here: the reaction is called directly, so there is no
        // "ClickScene" note to filter out.
        EXPECT_EQ(Journal(), c.heard) << c.purchase << " " << c.hovered << " r=" << c.r;
        EXPECT_EQ(LogCount("ClickGarden: ") - before, c.logged ? 1 : 0) << c.purchase << " r=" << c.r;
    }
    // Quest and search modes: nothing at all.
    for (int mode : {2, 3}) {
        garden.mode = mode;
        Journal().clear();
        garden.RunPurchaseReaction("Beds");
        garden.RunPurchaseReaction("Gamak");
        EXPECT_TRUE(Journal().empty());
    }
}

TEST_F(RanchClicks, TheKennelWithTheDogUnderTheMouse)
{
    Garden& garden = Ranch();
    garden.objects.at("Dog")->underMouse = true;
    garden.hoveredName = "KennelP1Mex";
    // One time in three Tom plays with the dog; otherwise nothing happens.
    SeedWhere([] {
        // This spends the draw that chooses among three reactions, so that RandomInt below stands
        // for the second draw, the one that decides about playing with the dog. If the reaction
        // drew in another order, the seed found here would no longer fit.
        RandomDraw();
        return RandomInt(0, 3) == 0;
    });
    garden.RunPurchaseReaction("Kennel");
    EXPECT_EQ(Journal(), (Lines_t{"Tom Finish 1", "Tom RunPlayWithDog '' 2"}));
    SeedWhere([] {
        RandomDraw();
        return RandomInt(0, 3) != 0;
    });
    Journal().clear();
    garden.RunPurchaseReaction("Kennel");
    EXPECT_TRUE(Journal().empty());
    // No log line means that the ranch hand is not sent in the dog's place.
    EXPECT_EQ(LogCount("ClickGarden: "), 0);
}

TEST_F(RanchClicks, WithoutPersonsTheReactionsOnlyLog)
{
    Garden& garden = Ranch();
    RemovePersons();
    // With the kennel at level 1 the branch that sends the dog inside is reached as well, so it
    // too must cope with a missing dog.
    garden.purchaseKinds[4].level = 1;
    garden.hoveredName = "Ball";
    for (const char* purchase : {"Ball", "Kennel", "Coop", "Dartboard", "Sprinkler", "Gamak"})
        for (int r : {0, 1, 2}) {
            SeedForThird(r);
            garden.RunPurchaseReaction(purchase);
        }
    // The reactions above were called directly; this click is what asks the ranch hand for
    // MouseMove, whose log line is counted below.
    Click("Tom");
    EXPECT_TRUE(Lines("To ").empty());
    EXPECT_TRUE(Lines("Down ").empty());
    // One line per person and call, however often it was missed.
    EXPECT_EQ(LogCount("Garden: no Tom for RunPlayWithDog"), 1);
    EXPECT_EQ(LogCount("Garden: no Dog for RunPlayBall"), 1);
    EXPECT_EQ(LogCount("Garden: no Tom for RunCatchChicken"), 1);
    EXPECT_EQ(LogCount("Garden: no Tom for RunRogatka"), 1);
    // RunGamak is wanted at all three draws, three times in this loop, and still leaves one line.
    EXPECT_EQ(LogCount("Garden: no LittlePeople for RunGamak"), 1);
    EXPECT_EQ(LogCount("Garden: no LittlePeople for MouseMove"), 1);
    EXPECT_EQ(LogCount("the ranch has no object LittlePeople"), 1);
}

// ---- slingshot stones ----------------------------------------------------------------------

TEST_F(RanchClicks, SlingshotOutcomes)
{
    Garden& garden = Ranch(1);
    // Read as style and item: item 1 is style 2 (Amer), item 2 is style 3 (Eur), item 3 is style 1
    // (Mex). Items 0 and 4 have styles 0 and 4, which name no lantern.
    garden.designChoices["Lantern"] = {{0, 0}, {2, 1}, {3, 2}, {1, 3}, {4, 4}};
    struct Case {
        // For lanterns the outcome is "Lantern" followed by the item number. The whole rest must
        // be a number in range: "1x", "-1" and a value too large for an int break nothing, but the
        // glass is still heard.
        const char* outcome;
        int houseLevel;
        Lines_t heard;
    } cases[] = {
        {"Window", 0, {"Sample RogatkaWindow", "To HouseP04Old AddBroken pos=7,8"}},
        {"Window", 2, {"Sample RogatkaWindow", "To HouseP02Amer AddBroken pos=7,8"}},
        // The house a stone breaks at level 3 is the one "InitGarden" mends.
        {"Window", 3, {"Sample RogatkaWindow", "To HouseP06Eur AddBroken pos=7,8"}},
        {"Window", 5, {"Sample RogatkaWindow"}},
        {"Windmill", 1, {"Sample RogatkaStyk", "To WindmillMex AddBroken"}},
        {"Kreslo", 1, {"Sample RogatkaStyk", "To Kreslo AddBroken"}},
        {"Sprinkler", 1,
         {"Sample RogatkaStyk", "To SprinklerMex AddBroken", "To Polivalka1 AddBroken", "To Polivalka2 AddBroken",
          "To Polivalka3 AddBroken", "To Polivalka4 AddBroken", "To Polivalka5 AddBroken",
          "To Polivalka6 AddBroken"}},
        {"Lantern1", 1, {"Sample RogatkaWindow", "To Lantern1P1Amer AddBroken"}},
        {"Lantern2", 1, {"Sample RogatkaWindow", "To Lantern2P1Eur AddBroken"}},
        {"Lantern3", 1, {"Sample RogatkaWindow", "To Lantern3P1Mex AddBroken"}},
        // Level 0, a level beyond 3, an item with no choice, no digits.
        {"Lantern0", 1, {"Sample RogatkaWindow"}},
        {"Lantern4", 1, {"Sample RogatkaWindow"}},
        {"Lantern9", 1, {"Sample RogatkaWindow"}},
        {"Lantern", 1, {"Sample RogatkaWindow"}},
        {"Lantern1x", 1, {"Sample RogatkaWindow"}},
        {"Lantern-1", 1, {"Sample RogatkaWindow"}},
        {"Lantern99999999999", 1, {"Sample RogatkaWindow"}},
        {"Fence", 1, {"Sample RogatkaStyk"}},
        {"", 1, {"Sample RogatkaStyk"}},
    };
    for (const Case& c : cases) {
        garden.purchaseKinds[19].level = c.houseLevel;
        Journal().clear();
        // The point turns up again only in the window's message, as pos=7,8; the other broken
        // objects get no position.
        garden.OnSlingshotHit(c.outcome, IPoint(7, 8));
        EXPECT_EQ(Journal(), c.heard) << c.outcome << " " << c.houseLevel;
    }
    // Windmill and sprinkler not bought: the knock only.
    garden.purchaseKinds[12].level = 0;
    // With the level at 0 there is no object to break, so no AddBroken may follow.
    garden.purchaseKinds[13].level = 0;
    for (const char* outcome : {"Windmill", "Sprinkler"}) {
        Journal().clear();
        garden.OnSlingshotHit(outcome, IPoint(7, 8));
        EXPECT_EQ(Journal(), Lines_t{"Sample RogatkaStyk"}) << outcome;
    }
}

TEST_F(RanchClicks, ASplashStartsThePluhEffectAtThePoint)
{
    Garden& garden = Ranch();
    // Without the library there would be no effect to start, so a failed load ends the test.
    ASSERT_TRUE(LoadEffectLibrary(std::string(HM_SOURCE_DIR) + "/content/ranch/RanchEffects.xml", "Ranch"));
    garden.OnSlingshotHit("Pluh", IPoint(300, 200));
    EXPECT_EQ(Journal(), Lines_t{"Sample RogatkaPluh"});
    EXPECT_EQ(garden.effects.Size(), 1u);
    // The running effect goes before the library it was started from.
    Core::effectObserver().DeleteAll();
    ClearEffectLibrary();
}

// ---- the hens ------------------------------------------------------------------------------

TEST_F(RanchClicks, FeedingTheHens)
{
    Garden& garden = Ranch();
    struct Case {
        // The places are offsets from (100, 200): direction 2 is (+30, 0), direction 1 is (+15,
        // +15) and direction 8 is (0, +30). The last case is the smallest int, from which nothing
        // can be subtracted without overflow; it is written as a difference because 2147483648
        // does not fit an int.
        int arrow;
        Lines_t heard;
    } cases[] = {
        {6, {"To Chicken1 StartEat arrow=2 pos=130,200", "To Chicken2 StartEat arrow=1 pos=115,215"}},
        {0, {"To Chicken1 StartEat arrow=8 pos=100,230", "To Chicken2 StartEat arrow=2 pos=130,200"}},
        {7, {"To Chicken1 StartEat arrow=1 pos=115,215", "To Chicken2 StartEat arrow=2 pos=130,200"}},
        // Far outside the directions: the hens eat at the point itself.
        {-2147483647 - 1, {"To Chicken1 StartEat arrow=-1 pos=100,200", "To Chicken2 StartEat arrow=-1 pos=100,200"}},
    };
    for (const Case& c : cases) {
        Message feed("StartFeedHen");
        feed.getVariables().setPoint("pos", IPoint(100, 200));
        feed.getVariables().setInt("arrow", c.arrow);
        Journal().clear();
        garden.AcceptMessage(feed);
        EXPECT_EQ(Journal(), c.heard) << c.arrow;
    }
    // Values missing or of another kind read as (0, 0) and 0.
    Message odd("StartFeedHen");
    odd.getVariables().setString("pos", "100,200");
    Journal().clear();
    garden.AcceptMessage(odd);
    // The text "100,200" is not parsed as a point. The hens get the directions of the arrow 0 case
    // above, measured from (0, 0).
    EXPECT_EQ(Journal(), (Lines_t{"To Chicken1 StartEat arrow=8 pos=0,30", "To Chicken2 StartEat arrow=2 pos=30,0"}));
}

TEST_F(RanchClicks, TheNearestHen)
{
    Garden& garden = Ranch();
    garden.objects.at("Chicken1")->x = 0;
    garden.objects.at("Chicken1")->y = 0;
    garden.objects.at("Chicken2")->x = 10;
    garden.objects.at("Chicken2")->y = 0;
    // With the hens at (0, 0) and (10, 0), the point (5, 3) has a squared distance of 25 + 9 = 34
    // to both.
    EXPECT_EQ(garden.FindNearestChicken(5, 3), "Chicken1");  // as near: the first
    EXPECT_EQ(garden.FindNearestChicken(6, 0), "Chicken2");
    EXPECT_EQ(garden.FindNearestChicken(-1, 0), "Chicken1");
    // A missing hen is the farther one.
    delete garden.objects.at("Chicken1");
    garden.objects.erase("Chicken1");
    EXPECT_EQ(garden.FindNearestChicken(-1, 0), "Chicken2");
    delete garden.objects.at("Chicken2");
    garden.objects.erase("Chicken2");
    // With both hens gone a name still comes back, so a caller cannot take the answer as proof
    // that the hen exists.
    EXPECT_EQ(garden.FindNearestChicken(-1, 0), "Chicken1");
}

// The shipped script picks a sample for every sound text a click leaves.
TEST(RanchClickSound, TheShippedScriptPlaysAClickForEveryPurchaseAndTheTree)
{
    // This test has no ranch: it opens a Lua state of its own and closes it at the end. The log is
    // captured from the start so that script errors can be checked there.
    filestest::LogCapture log;
    lua_State* L = Core::OpenLuaState();
    RunLuaFile(std::string(HM_SOURCE_DIR) + "/content/LP_Logic.lua");
    RunLuaString("Sound = { PlaySample = function(self, name, loop) played = name end }");
    auto played = [L](const char* sound) {
        // Clearing the global keeps a sample from an earlier call from passing as this one's
        // answer.
        RunLuaString("played = nil");
        CallLuaFunctionWithString("CheckSound", sound);
        lua_getglobal(L, "played");
        const char* name = lua_tostring(L, -1);
        // The name is copied before the pop, because Lua's string pointer holds only while the
        // value is on the stack. A global left nil gives a null pointer, reported as "nil".
        const std::string answer = name ? name : "nil";
        lua_pop(L, 1);
        return answer;
    };
    EXPECT_EQ(played("Megatree"), "ClickMegatree");
    EXPECT_EQ(played("Fence"), "ClickPurchase");
    EXPECT_EQ(played("Lantern"), "ClickPurchase");
    // The empty text that a click on bare ground sends plays no sample.
    EXPECT_EQ(played(""), "nil");
    Core::CloseLuaState();
    // A script error could also leave `played` at nil and look like silence, so the log must show
    // none.
    EXPECT_EQ(log.Text().find("LUA: Error"), std::string::npos);
}

} // namespace
