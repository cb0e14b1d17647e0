// The ranch's messages about the characters, the animals and the ranch
// objects: where each goes, the values it carries on, the bone, darts and
// stones it makes, and the same messages on a ranch without persons or
// objects.
#include "RanchPeopleFixture.h"

#include "ranch/GardenFlying.h"

#include <cmath>
#include <limits>

namespace {

using namespace ranchpeople;
using Lines_t = std::vector<std::string>;

// Sends one message at a time to the garden and compares the journal, in which the fixture's
// persons and objects write down what reaches them. The tests call Ranch() first, since Send works
// through garden.
class CharacterMessages : public RanchPeople
{
protected:
    // The journal is shared and keeps growing, so it is cleared first; the result then holds only
    // what this message caused, in order.
    Lines_t Send(const Message& message)
    {
        Journal().clear();
        garden->AcceptMessage(message);
        return Journal();
    }
    Lines_t Send(const char* name) { return Send(Message(name)); }
};

// For messages whose receiver depends on a place, or that carry one on.
Message WithPoint(const char* name, const char* key, IPoint point)
{
    Message message(name);
    message.getVariables().setPoint(key, point);
    return message;
}

TEST_F(CharacterMessages, WhereEachMessageGoes)
{
    Ranch();
    const struct Case {
        const char* name;
        // The exact journal, order included. "To X" is a message delivered to X, under the name it
        // has on arrival: PersSkipCurrentPhrase arrives as SkipCurrentPhrase. "Finish 0" is a
        // person's own action being ended.
        Lines_t heard;
    } cases[] = {
        {"PersSkipCurrentPhrase", {"To Tom SkipCurrentPhrase", "To LittlePeople SkipCurrentPhrase"}},
        {"SkipPhrase", {"To LittlePeople SkipPhrase"}},
        {"LP_EndMultMode", {"To LittlePeople EndMultMode"}},
        {"TomClearAction", {"Tom Finish 0"}},
        {"VurirClearAction", {"LittlePeople Finish 0"}},
        {"DogClearAction", {"Dog Finish 0"}},
        {"ToAllClearAction", {"LittlePeople Finish 0", "Tom Finish 0", "Dog Finish 0", "Linda Finish 0"}},
        {"TomTakeBall", {"To Tom TomTakeBall"}},
        {"TomStopWaitDog", {"To Tom TomStopWaitDog"}},
        {"StartTomPlayDog", {"To Dog StartTomPlayDog"}},
        {"DogGoToPoint", {"To Dog DogGoToPoint"}},
        {"ShowBall", {"To Ball ShowBall"}},
        {"HideBall", {"To Ball HideBall"}},
        {"ToDog_StartFeedDog", {"To Dog ToDog_StartFeedDog"}},
        {"GetChair", {"To Kreslo GetChair"}},
        {"SitChair", {"To Kreslo SitChair"}},
        {"StandChair", {"To Kreslo StandChair"}},
        {"GetGamak", {"To Gamak GetGamak"}},
        {"SitGamak", {"To Gamak SitGamak"}},
        {"StandGamak", {"To Gamak StandGamak"}},
        // The dialogue controller's business: no object hears of it.
        {"FinishDialogAction", {}},
        {"UpdateDialogState", {}},
        {"PersReadyToDialog", {}},
        {"AllFinishDialog", {}},
        // Nothing without a bone, a puddle, a dart or a butterfly.
        {"StartEatKost", {}},
        {"ClearPuddle", {}},
        {"DeleteDart", {}},
        {"PeopleCallButterfly", {}},
        {"PeopleScareButterfly", {}},
    };
    for (const Case& c : cases) {
        // Tells a message that is known but has nothing to do from one the garden does not know:
        // both would leave the journal empty.
        EXPECT_TRUE(Garden::IsHandledMessage(c.name)) << c.name;
        EXPECT_EQ(Send(c.name), c.heard) << c.name;
    }
    // Set by hand so that the change to false can be seen; this message leaves its mark in a
    // field.
    garden->lindaActive = true;
    Send("NotActiveLinda");
    EXPECT_FALSE(garden->lindaActive);
}

TEST_F(CharacterMessages, TheFirstQueuedActionStartsAgain)
{
    Ranch();
    // The casts to the common base give the pairs one type, which the braced list needs.
    for (auto person : {std::make_pair("ToTomFinishOnlyCurAction", static_cast<PeopleParent*>(tomInstance)),
                        std::make_pair("ToVurirFinishOnlyCurAction", static_cast<PeopleParent*>(littlePeopleInstance)),
                        std::make_pair("ToDogFinishOnlyCurAction", static_cast<PeopleParent*>(dogInstance))}) {
        ActionRecord action;
        action.count = 5;
        action.time = 3.0f;
        action.endless = true;
        // Two equal actions, so that a reset reaching beyond the first would show in the count of
        // the second, which must stay 5.
        person.second->actions.assign(2, action);
        Send(person.first);
        EXPECT_EQ(person.second->actions[0].count, 1) << person.first;
        EXPECT_EQ(person.second->actions[0].time, 0.0f) << person.first;
        EXPECT_FALSE(person.second->actions[0].endless) << person.first;
        EXPECT_EQ(person.second->actions[1].count, 5) << person.first;
    }
}

TEST_F(CharacterMessages, BothBallMessagesLaunchTheBallOnlyOneSendsTheDog)
{
    Ranch();
    Message fly("FlyBallToDog");
    fly.getVariables().setPoint("startPos", IPoint(1, 2));
    fly.getVariables().setPoint("endPos", IPoint(3, 4));
    // The dog gets the same data under other names: arrowDog arrives as arrow, and endPos as
    // endPoint. KickBall below carries the same two points but sends no dog.
    fly.getVariables().setInt("arrowDog", 6);
    EXPECT_EQ(Send(fly), (Lines_t{"To Ball StartFly endPos=3,4 startPos=1,2", "To Dog RunToCatchBall arrow=6 endPoint=3,4"}));
    Message kick("KickBall");
    kick.getVariables().setPoint("startPos", IPoint(5, 6));
    kick.getVariables().setPoint("endPos", IPoint(7, 8));
    EXPECT_EQ(Send(kick), Lines_t{"To Ball StartFly endPos=7,8 startPos=5,6"});
    // Values of another kind, or none, read as (0, 0) and 0.
    Message odd("FlyBallToDog");
    // Text that looks like a point is not parsed, a float is not turned into an int, and endPos is
    // missing altogether. The messages still go out, with zeros.
    odd.getVariables().setString("startPos", "1,2");
    odd.getVariables().setFloat("arrowDog", 2.0f);
    EXPECT_EQ(Send(odd), (Lines_t{"To Ball StartFly endPos=0,0 startPos=0,0", "To Dog RunToCatchBall arrow=0 endPoint=0,0"}));
}

TEST_F(CharacterMessages, TheChosenChicken)
{
    Garden& garden = Ranch();
    // The chickens stand 100 apart on one line, so x = 50 is the middle between them.
    garden.objects.at("Chicken1")->x = 0;
    garden.objects.at("Chicken2")->x = 100;
    garden.objects.at("Chicken1")->y = garden.objects.at("Chicken2")->y = 0;
    // Before any chicken was chosen, the catch is reported and goes nowhere.
    EXPECT_TRUE(Send("TomCatchChicken").empty());
    EXPECT_TRUE(Send("FinishTalkChicken").empty());
    EXPECT_EQ(LogCount("No chicken for catch"), 1);
    // As near to both: the first.
    EXPECT_EQ(Send(WithPoint("TomTalkWithChicken", "posChicken", IPoint(50, 9))),
              Lines_t{"To Chicken1 TomTalkWithChicken posChicken=50,9"});
    // The choice is kept by name, and later messages without a point use it.
    EXPECT_EQ(garden.chosenChicken, "Chicken1");
    // At x = 60 Chicken2 is 40 away and Chicken1 is 60, so the choice moves. The two messages that
    // follow carry no point and go to Chicken2.
    EXPECT_EQ(Send(WithPoint("ChickenGoToPoint", "pos", IPoint(60, 0))),
              Lines_t{"To Chicken2 ChickenGoToPoint pos=60,0"});
    EXPECT_EQ(Send("FinishTalkChicken"), Lines_t{"To Chicken2 FinishTalkChicken"});
    EXPECT_EQ(Send("TomCatchChicken"), Lines_t{"To Chicken2 TomCatchChicken"});
    // Still the one report from before the first choice.
    EXPECT_EQ(LogCount("No chicken for catch"), 1);
}

TEST_F(CharacterMessages, TheDogsBoneAndWalks)
{
    Garden& garden = Ranch();
    // An old bone goes before the new one is made.
    garden.bone = new Thing("OldBone");
    // The garden owns the bone and deletes the old one itself. The dog is sent to (501, 534),
    // beside the bone and not onto it.
    EXPECT_EQ(Send("ToDog_GoEat"), (Lines_t{"Delete OldBone", "To Dog GoEat pos=501,534"}));
    GardenKost* bone = dynamic_cast<GardenKost*>(garden.bone);
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(FPoint(bone->x, bone->y), FPoint(465, 544));
    EXPECT_FLOAT_EQ(bone->t, -5.2f);
    // Replaces the bone once more, so the pointer taken above must not be used from here on.
    Send("ToDog_GoEat");
    EXPECT_NE(garden.bone, nullptr);

    // A Thing takes the place of the real bone because it writes its messages and its deletion to
    // the journal.
    delete garden.bone;
    garden.bone = new Thing("Bone");
    EXPECT_EQ(Send("StartEatKost"), Lines_t{"To Bone StartEat"});
    EXPECT_EQ(Send("DeleteKost"), Lines_t{"Delete Bone"});
    EXPECT_EQ(garden.bone, nullptr);

    Message stay("ToDog_StayWithMan");
    stay.getVariables().setPoint("pos1", IPoint(1, 1));
    stay.getVariables().setPoint("pos2", IPoint(2, 2));
    EXPECT_EQ(Send(stay), Lines_t{"To Dog StayWithMan pos1=1,1 pos2=2,2"});
    // posDog and arrowDog arrive as pos and arrow, while pos1 and pos2 above keep their names.
    Message talk = WithPoint("ToDog_TalkWithMan", "posDog", IPoint(3, 4));
    talk.getVariables().setInt("arrowDog", 5);
    EXPECT_EQ(Send(talk), Lines_t{"To Dog TalkWithMan arrow=5 pos=3,4"});
}

TEST_F(CharacterMessages, HivesSprinklerWindowsAndPuddles)
{
    // The level picks the ending of the object names: Amer at 2, Mex at 1.
    Garden& garden = Ranch(2);
    Message open("OpenHive");
    // Hives are counted from 1 in the message and from 0 in the object names: num 1 opens
    // Hive0Amer, num 2 closes Hive1Amer.
    open.getVariables().setInt("num", 1);
    EXPECT_EQ(Send(open), Lines_t{"To Hive0Amer HiveCoverOpen"});
    Message close("CloseHive");
    close.getVariables().setInt("num", 2);
    EXPECT_EQ(Send(close), Lines_t{"To Hive1Amer HiveCoverClose"});
    // No hive of that number, a number at the ends of int: nothing arrives.
    for (int num : {0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        // Zero gives the name Hive-1Amer, which the log reports as absent. The smallest int has no
        // int below it, so taking 1 from it must not be done in plain int arithmetic.
        open.getVariables().setInt("num", num);
        EXPECT_TRUE(Send(open).empty()) << num;
    }
    EXPECT_EQ(LogCount("no object Hive-1Amer"), 1);

    EXPECT_EQ(Send("StartSprinkler"),
              (Lines_t{"To SprinklerAmer On", "To Polivalka1 On", "To Polivalka2 On", "To Polivalka3 On",
                       "To Polivalka4 On", "To Polivalka5 On", "To Polivalka6 On"}));

    // The house at level 1 lists three objects; one draw chooses the side.
    garden.purchaseKinds[19].level = 1;
    std::set<std::string> sides;
    // A fixed seed, so that the eight rounds are the same in each run and both sides come up.
    SeedRandom(7);
    for (int round = 0; round < 8; ++round) {
        const Lines_t heard = Send("LightOnWindow");
        ASSERT_EQ(heard.size(), 3u);
        // The side is read from the first line and expected in all three: there is one draw for
        // the whole house, not one for each object.
        const std::string side = heard[0].substr(heard[0].find("Left="));
        EXPECT_EQ(heard, (Lines_t{"To HouseP05Mex LightOn " + side, "To PhoneMex LightOn " + side,
                                  "To Kreslo LightOn " + side}));
        sides.insert(side);
    }
    EXPECT_EQ(sides.size(), 2u);
    EXPECT_EQ(Send("LightOffWindow"), (Lines_t{"To HouseP05Mex LightOff", "To PhoneMex LightOff", "To Kreslo LightOff"}));

    // ClearPuddle addresses the puddles by number, from 0 up to puddleCount - 1, so the count
    // decides how many are reset.
    garden.puddleCount = 2;
    EXPECT_EQ(Send("ClearPuddle"), (Lines_t{"To GardenPuddle0 Reset", "To GardenPuddle1 Reset"}));

    // Not bought: nothing (and the house beyond its levels shows nothing).
    garden.purchaseKinds[8].level = 0;
    // Level 0 stands for a purchase not made. Kind 19, set to 7 below, is bought but has no list
    // of objects at that level, and both cases must end in silence.
    garden.purchaseKinds[13].level = 0;
    garden.purchaseKinds[19].level = 7;
    for (const char* name : {"OpenHive", "CloseHive", "StartSprinkler", "LightOnWindow", "LightOffWindow"})
        EXPECT_TRUE(Send(name).empty()) << name;
}

TEST_F(CharacterMessages, StonesAndDarts)
{
    Garden& garden = Ranch();
    Message shoot("StartShoot");
    // The three points have separate uses: posStart is where the stone appears, posStone its
    // target, and posDrop the end of its rebound.
    shoot.getVariables().setPoint("posStart", IPoint(1, 2));
    shoot.getVariables().setPoint("posStone", IPoint(3, 4));
    shoot.getVariables().setPoint("posDrop", IPoint(5, 6));
    shoot.getVariables().setString("whatHappend", "Kreslo");
    Send(shoot);
    ASSERT_EQ(garden.flyingObjects.size(), 1u);
    // flyingObjects holds stones and darts alike, so the cast also checks which kind was made.
    GardenStone* stone = dynamic_cast<GardenStone*>(garden.flyingObjects[0]);
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(FPoint(stone->x, stone->y), FPoint(1, 2));
    EXPECT_EQ(stone->target, IPoint(3, 4));
    // The rebound path is evaluated at its end, 1.0, and as a computed float it is compared with a
    // tolerance.
    EXPECT_NEAR(stone->rebound.getGlobalFrame(1.0f).x, 5.0f, 1e-4f);
    EXPECT_NEAR(stone->rebound.getGlobalFrame(1.0f).y, 6.0f, 1e-4f);
    EXPECT_EQ(stone->whatHappend, "Kreslo");

    Message hit = WithPoint("RogatkaHappend", "pos", IPoint(9, 9));
    hit.getVariables().setString("whatHappend", "Kreslo");
    // The object named in whatHappend is the one told of the damage, after the sound.
    EXPECT_EQ(Send(hit), (Lines_t{"Sample RogatkaStyk", "To Kreslo AddBroken"}));

    Message dart = WithPoint("AddDart", "pos", IPoint(200, 600));
    dart.getVariables().setFloat("timeScale", 2.0f);
    Send(dart);
    ASSERT_EQ(garden.flyingObjects.size(), 2u);
    GardenDart* made = dynamic_cast<GardenDart*>(garden.flyingObjects[1]);
    ASSERT_NE(made, nullptr);
    // Thrown from the hand, 15 px right and 52 px up of the point given.
    EXPECT_EQ(FPoint(made->x, made->y), FPoint(215, 652));
    EXPECT_FLOAT_EQ(made->speed, 6.0f);
    EXPECT_FLOAT_EQ(made->t, -0.45f);
    EXPECT_EQ(made->dartState, GardenDart::Flying);

    // A scale that is not a positive finite number adds no dart.
    const float bad[] = {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf(""), 1e-39f};
    // The last value, 1e-39, is positive and finite, but below the normal range of a float: its
    // reciprocal, 1e39, is beyond the largest float, about 3.4e38, and would become infinite.
    for (float scale : bad) {
        dart.getVariables().setFloat("timeScale", scale);
        Send(dart);
    }
    // An int is not accepted for the scale, even one with a sensible value; a missing scale, tried
    // next, is refused as well.
    dart.getVariables().setInt("timeScale", 2);
    Send(dart);
    dart.getVariables().eraseName("timeScale");
    Send(dart);
    EXPECT_EQ(garden.flyingObjects.size(), 2u);
    // Five bad floats, one int and one missing value make seven, so each refusal is logged and
    // repeats are not dropped.
    EXPECT_EQ(LogCount("AddDart without a positive time scale"), 7);
}

TEST_F(CharacterMessages, DeleteDartEndsOnlyTheFirstDart)
{
    Garden& garden = Ranch();
    Thing* stone = new Thing("Stone");
    Thing* first = new Thing("First");
    Thing* second = new Thing("Second");
    // The stone stands first in the list but lacks the flag, so it must be passed over. The second
    // dart stays untouched.
    first->isDart = second->isDart = true;
    garden.flyingObjects = {stone, first, second};
    EXPECT_EQ(Send("DeleteDart"), Lines_t{"To First Finish"});
}

TEST_F(CharacterMessages, CalledAndScaredButterflies)
{
    Garden& garden = Ranch();
    garden.butterflies.assign(3, Butterfly());
    // Along x, butterflies 1 and 2 are each 10 from the call at 110, and 0 is 390 away. Of the two
    // equals the earlier in the list is called first.
    garden.butterflies[0].x = 500;
    garden.butterflies[1].x = 100;
    garden.butterflies[2].x = 120;
    Send(WithPoint("PeopleCallButterfly", "pos", IPoint(110, 0)));
    // The nearest comes; then, it being called, the next nearest.
    EXPECT_EQ(garden.butterflies[1].calledFlag, 1);
    EXPECT_EQ(garden.butterflies[1].calledPoint, IPoint(110, 0));
    // The same call again: butterfly 1 already has its flag and is skipped, so the turn goes to 2.
    Send(WithPoint("PeopleCallButterfly", "pos", IPoint(110, 0)));
    EXPECT_EQ(garden.butterflies[2].calledFlag, 1);
    EXPECT_EQ(garden.butterflies[0].calledFlag, 0);
    // None near enough: nothing.
    Send(WithPoint("PeopleCallButterfly", "pos", IPoint(5000, 5000)));
    EXPECT_EQ(garden.butterflies[0].calledFlag, 0);
    // The scare takes no point and frees every butterfly, the two called ones included.
    Send("PeopleScareButterfly");
    for (const Butterfly& butterfly : garden.butterflies) {
        EXPECT_EQ(butterfly.calledFlag, 0);
        EXPECT_FALSE(butterfly.ordered);
    }
}

TEST_F(CharacterMessages, WithoutPersonsOrObjectsOnlyTheLogHears)
{
    // Ranch(1) comes without persons, unlike the plain Ranch() of the other tests; the two
    // assertions below make sure of it.
    Garden& garden = Ranch(1);
    for (auto& entry : garden.objects)
        delete entry.second;
    // The map is emptied as well, since its pointers are dead after the loop and the garden would
    // still look them up.
    garden.objects.clear();
    garden.puddleCount = 1;
    // Gives the lantern a chosen design, so that "Lantern0" below leads to the object name
    // Lantern0P1Mex.
    garden.designChoices["Lantern"] = {{1, 1}};
    ASSERT_EQ(tomInstance, nullptr);
    ASSERT_EQ(littlePeopleInstance, nullptr);
    Journal().clear();
    const char* const names[] = {
        "PersSkipCurrentPhrase", "SkipPhrase", "LP_EndMultMode", "TomClearAction", "VurirClearAction",
        "DogClearAction", "ToAllClearAction", "ToTomFinishOnlyCurAction", "ToVurirFinishOnlyCurAction",
        "ToDogFinishOnlyCurAction", "TomTakeBall", "StartTomPlayDog", "FlyBallToDog", "KickBall", "ShowBall",
        "TomTalkWithChicken", "ChickenGoToPoint", "FinishTalkChicken", "TomCatchChicken", "StartFeedHen",
        "ToDog_GoEat", "ToDog_StartFeedDog", "StartEatKost", "ToDog_StayWithMan", "ToDog_TalkWithMan", "OpenHive",
        "StartSprinkler", "LightOnWindow", "GetChair", "SitGamak", "ClearPuddle", "StartShoot", "RogatkaHappend",
        "DeleteDart", "PeopleCallButterfly", "PeopleScareButterfly", "AllFinishDialog"};
    // Two rounds, because a complaint about a missing receiver is to be logged once however often
    // the message comes; the counts below all stay at 1.
    for (int round = 0; round < 2; ++round)
        for (const char* name : names) {
            Message message(name);
            // All messages get the same two values, whether they use them or not: num for the
            // hives, whatHappend for the stone's hit.
            message.getVariables().setInt("num", 1);
            message.getVariables().setString("whatHappend", "Lantern0");
            // Sent directly and not through Send, which would clear the journal each time: the
            // checks below need the lines of both rounds together.
            garden.AcceptMessage(message);
        }
    // Stones, bones and lanterns are the ranch's own; nobody else heard a thing.
    EXPECT_TRUE(Lines("To ").empty());
    // One sound for each round: a hit on a lantern is heard even when the lantern's object is
    // absent.
    EXPECT_EQ(Lines("Sample "), (Lines_t{"Sample RogatkaWindow", "Sample RogatkaWindow"}));
    EXPECT_EQ(LogCount("Garden: no Tom for the message SkipCurrentPhrase"), 1);
    EXPECT_EQ(LogCount("Garden: no Tom for TomClearAction"), 1);
    EXPECT_EQ(LogCount("Garden: no Linda for ToAllClearAction"), 1);
    // The dog is reached in two ways, and each has its own complaint: through dogInstance here,
    // and as an object of the ranch in the line about the object Dog below.
    EXPECT_EQ(LogCount("Garden: no Dog for the message RunToCatchBall"), 1);
    EXPECT_EQ(LogCount("the ranch has no object Ball"), 1);
    EXPECT_EQ(LogCount("the ranch has no object Chicken1"), 1);
    EXPECT_EQ(LogCount("the ranch has no object Dog"), 1);
    EXPECT_EQ(LogCount("the ranch has no object Hive0Mex"), 1);
    EXPECT_EQ(LogCount("the ranch has no object GardenPuddle0"), 1);
    EXPECT_EQ(LogCount("the ranch has no object Lantern0P1Mex"), 1);
    EXPECT_NE(garden.bone, nullptr);
}

} // namespace
