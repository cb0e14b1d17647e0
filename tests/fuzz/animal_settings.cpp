// The animals' settings file from outside, and the animals living on it. The
// input's last bytes (up to 600, a quarter of it) steer them; the rest is
// Animal_Settings.xml, read for "Dog", "Chicken" and "Induk" from the
// target's folder. The first steering byte picks the walk grid: open with a
// closed block, all closed, 5 × 5, or open but for the poultry pen. Then 600
// frames: each byte chooses a message by name with its values present,
// missing or of another kind, a click, a kennel visit, a ball game, a message
// to a hen, the turkey or the cow, a click or an appear on one of them, the
// hens' coop turns over 0 to 3 hens, or nothing; all are drawn every 30
// frames.
#include "../support/RanchFuzzWorld.h"

#include "fauna/Chicken.h"
#include "fauna/Cow.h"
#include "fauna/Dog.h"
#include "fauna/Induk.h"
#include "fauna/AnimalSettings.h"

#include "core/LuaBridge.h"
#include "core/Random.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives an animation its frame count without any archive: loading and decoding do nothing, and
// CopyFrame leaves the buffer untouched and returns a default rectangle. Code that depends on the
// number of frames therefore runs without files on disk.
class FakeFrames : public Render::Detail::AnimationDataProvider
{
public:
    explicit FakeFrames(int frames) : AnimationDataProvider("fuzz")
    {
        frameWidth = frameHeight = textureWidth = textureHeight = 8;
        frameCount = frames;
        // One default place per frame, so indices 0 to frames - 1 have an entry. The count must
        // not be negative, as the cast would turn it into a huge size.
        places.resize(std::size_t(frames));
    }
    void Load() override {}
    void Unload() override {}
    void DecodeFrame(int) override {}
    IRect CopyFrame(int, uint8_t*) override { return IRect(); }
};

std::shared_ptr<Render::StreamingAnimation> Frames(int count)
{
    return std::make_shared<Render::StreamingAnimation>(std::make_shared<FakeFrames>(count));
}

const char* const kMessages[] = {
    "KeyPress",        "SatNearKennel",      "EnterDogName", "SturtBuy",     "StartDig",
    "StartRain",       "EndRain",            "RunToCatchBall", "StartTomPlayDog", "TakeBall",
    "DropBall",        "ReadyToDialog",      "FinishDialogAction", "InKennel", "FromKennel",
    "ToDog_StartFeedDog", "GoEat",           "TakeKost",     "EndEat",       "LoadSettings",
    "BeginShopping",   "EndBuy",             "IsBuy",        "TalkWithMan",  "DogGoToPoint",
    "ToTomFinishOnlyCurAction", "ToVurirFinishOnlyCurAction", "TomTakeBall", "TomStopWaitDog",
    "ClickInDialog",   "Script Quest Command", "ClearAction", "Other"};
const char* const kPoints[] = {"pos", "endPoint", "posDog"};
const char* const kInts[] = {"arrow", "arrowDog"};
const char* const kData[] = {"", "3", "-7", "Kennel", "Garage", "100000000000", "x"};
const char* const kBirdMessages[] = {"StartEat", "TomTalkWithChicken", "FinishWaitTom", "ChickenGoToPoint",
                                     "TomCatchChicken", "GoInCoop", "FinishTalkChicken", "StartQuest", "QuestJump",
                                     "EndQuest", "StartQuest5", "KeyPress"};
const char* const kWays[] = {"poChasovoy", "protivChasovoy", "chickenAnger", "", "sideways"};
const int kRounds[] = {-5, 0, 2, 1000000000};

// A message of the hens' and the turkey's table with its values present,
// missing or of another kind; "numRound" is also far out of range.
Message BuildBirdMessage(uint8_t b, uint8_t c)
{
    // Callers pass b / 8, and the remainder keeps the index inside the table whatever its length.
    Message m(kBirdMessages[b % (sizeof kBirdMessages / sizeof *kBirdMessages)]);
    VariableSet& v = m.getVariables();
    const int mode = c % 3;
    // Points run from -100 to 1099 across and from -100 to 799 down, so some lie at negative
    // coordinates. With c = 31 the mode is 1, the point (-29, 799), the arrow 7, "numRound"
    // 1000000000, the state "protivChasovoy" and the time 1e9.
    const IPoint at((c * 41) % 1200 - 100, (c * 29) % 900 - 100);
    if (mode == 1) {
        for (const char* name : {"pos", "posChicken"})
            v.setPoint(name, at);
        for (const char* name : {"arrow", "arrowChicken"})
            v.setInt(name, c % 11 - 2);
        v.setInt("numRound", kRounds[(c >> 2) % 4]);
        v.setString("state", kWays[(c >> 4) % 5]);
        v.setFloat("time", (c >> 3) % 2 ? 1e9f : 0.5f);
    } else if (mode == 2) {
        for (const char* name : {"pos", "posChicken", "arrow", "arrowChicken", "numRound", "state", "time"})
            v.setFloat(name, 2.5f);
        // Written after the loop has set the same name as a float, so the last value given for
        // "numRound" is a number in text form.
        v.setString("numRound", "-5");
    }
    return m;
}

// The value's kind by the byte: missing, right, or mistyped.
Message Build(uint8_t b, uint8_t c)
{
    // The text depends on c % 7 and the kind of the values on c / 8, so the two vary separately.
    // With c = 8 the text is "3", the mode 1, the point (196, 324) and both arrows 6.
    Message m(kMessages[b % (sizeof kMessages / sizeof *kMessages)], kData[c % 7]);
    VariableSet& v = m.getVariables();
    const int mode = (c >> 3) % 3;
    const IPoint at((c * 37) % 1200 - 100, (c * 53) % 900 - 100);
    for (const char* name : kPoints) {
        if (mode == 1)
            v.setPoint(name, at);
        else if (mode == 2)
            v.setString(name, "here");
    }
    for (const char* name : kInts) {
        // The arrows run from -2 to 8, so negative directions are sent too.
        if (mode == 1)
            v.setInt(name, c % 11 - 2);
        else if (mode == 2)
            v.setFloat(name, 2.5f);
    }
    return m;
}

// Replaces the grid that all the animals share, so it has to run before the first of them is
// updated. Rows are lines and columns run across; each row has the same length.
void MakeGrid(int kind)
{
    // Kinds 1 and 2 match neither condition for an open cell, so the 5 × 5 grid is closed
    // throughout, like the large closed one.
    const int size = kind == 2 ? 5 : 90;
    const bool noPen = kind == 3;
    PersParent::pathMap.assign(std::size_t(size), std::vector<PathCell>(std::size_t(size)));
    for (int l = 0; l < size; ++l)
        for (int c = 0; c < size; ++c) {
            PathCell& cell = PersParent::pathMap[std::size_t(l)][std::size_t(c)];
            // A cell is 12 wide and 8 high: 90 of them reach x = 1068 and y = 712, while the small
            // grid ends at (48, 32), far from where the animals start.
            cell.x = 12 * c;
            cell.y = 8 * l;
            cell.numPerson = (l + c) % 7 == 0 ? 3 : 4;
            // The closed block of kind 0 covers lines and columns 31 to 49, that is x 372 to 588
            // and y 248 to 392. The dog's start at (400, 300) lies within it, so its paths begin
            // among closed cells.
            cell.open = (kind == 0 && !(l > 30 && l < 50 && c > 30 && c < 50)) ||
                        (noPen && !(l >= 20 && l <= 49 && c >= 55 && c <= 69));
        }
}

// Built once and kept for all inputs, since the display, the Lua state and the parsed element do
// not depend on the input.
struct World {
    World() : ranch("animal settings fuzz", "animal_settings", {"DogSleep", "DogDig0", "DogDig1", "DogDig3",
                                                                   "DogDig5", "DogDig7"})
    {
        // Set by hand, because the grid comes from MakeGrid and not from map files.
        PersParent::mapsLoaded = true;
        Core::OpenLuaState();
        // Empty functions under these two names give script calls something to find. They can be
        // defined only after the Lua state is open.
        RunLuaString("function Dog_Logic() end\nfunction Dog_Quest_Logic() end\n");
        document.parse<0>(text);
        element = document.first_node();
    }
    ranchtest::RanchFuzzWorld ranch;
    // The parser works in place: it changes this buffer, and the nodes keep pointers into it. The
    // text must therefore be a writable array that lives as long as the document, not a string
    // literal.
    char text[80] = "<Object name=\"Dog\" type=\"Dog\" x=\"400\" y=\"300\" yBound=\"0\"/>";
    rapidxml::xml_document<char> document;
    const GardenXmlNode* element = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    // The same seed for each input makes a run repeatable from its bytes alone.
    SeedRandom(1);
    // An input of 1000 bytes gives 250 steering bytes and 750 of settings; one of 4000 gives 600
    // and 3400. Below 4 bytes there is no steering at all, and the grid is then kind 0.
    std::size_t steer = size / 4;
    if (steer > 600)
        steer = 600;
    const std::size_t fileSize = size - steer;
    // The file has to be in place before the animals below are built, because they read their
    // settings from it.
    fuzzsupport::WriteFile(world.ranch.folder / kAnimalSettingsFile, data, fileSize);
    const uint8_t* control = data + fileSize;
    MakeGrid(steer > 0 ? control[0] % 4 : 0);

    Dog dog(world.element, "Dog");
    dog.x = 400.0f;
    dog.y = 300.0f;
    for (const char* base : {"Dog_Walk", "Dog_Run", "Dog_WalkWithBall", "Dog_Stand", "Dog_Sit", "Dog_Laet", "Dog_Dig"})
        for (int d = 0; d < 5; ++d)
            (d % 2 ? dog.animations : dog.walkAnimations)[base + std::to_string(d)] = Frames(1 + (d + 3) % 14);
    // These come after the loop on purpose: "Dog_Laet1" and "Dog_Dig1" had 5 frames and "Dog_Dig3"
    // 7, and each now gets 13. Swapping the two loops would bring the short ones back.
    for (const char* name : {"Dog_ToKennel5", "Dog_FromKennel1", "Dog_Sleep1", "Dog_Laet1", "Dog_Dig1", "Dog_Dig3"})
        dog.animations[name] = Frames(13);
    GardenStaticTexture ball("Ball");
    GardenObjectMap objects{{"Ball", &ball}};
    dog.LinkObjects(objects, nullptr);

    // The hens and the turkey read their elements of the same file; the cow
    // has its four animations of direction 7 (the moo of 24 frames).
    Chicken hen1(world.element, "Chicken1");
    Chicken hen2(world.element, "Chicken2");
    Induk turkey(world.element, "Induk");
    Cow cow(world.element, "Cow");
    PeopleParent* birds[] = {&hen1, &hen2, &turkey};
    for (int i = 0; i < 3; ++i) {
        birds[i]->x = 250.0f + 30.0f * i;
        birds[i]->y = 400.0f;
    }
    cow.x = 930.0f;
    cow.y = 470.0f;
    // Directions 0, 2 and 4 get 1, 3 and 5 frames. The first hen receives only 2 and 4, the second
    // only 0, and the turkey all three, so the hens also meet directions that have no animation.
    for (const char* base : {"Chicken_Look", "Chicken_Eat", "Induk_Look"})
        for (int d = 0; d < 5; d += 2)
            (base[0] == 'C' ? (d ? hen1.animations : hen2.animations) : turkey.animations)[base + std::to_string(d)] =
                Frames(1 + d);
    hen1.animations["Chicken_Quest_Fly7"] = Frames(6);
    for (const char* name : {"Cow_Stand7", "Cow_Head7", "Cow_Chew7"})
        cow.animations[name] = Frames(4);
    cow.animations["Cow_Moo7"] = Frames(24);

    for (int frame = 0; frame < 600; ++frame) {
        // The bytes overlap: the c of one frame is the b of the next. Past the last steering byte
        // both are 0, which sends the dog a "KeyPress" with no text or values and makes the time
        // step zero.
        const uint8_t b = frame + 1 < static_cast<int>(steer) ? control[frame + 1] : 0;
        const uint8_t c = frame + 2 < static_cast<int>(steer) ? control[frame + 2] : 0;
        // The low three bits pick the action and the rest its details. With b = 41 the action is 1
        // and the message number 5, "StartRain".
        switch (b % 8) {
        case 0:
        case 1:
            dog.AcceptMessage(Build(b / 8, c));
            break;
        case 2:
            // The timer and dialog state are set directly, so a click meets states 7, 8 and 0
            // without a whole dialog being played first. The mouse is first moved to a point near
            // the dog's current position.
            dog.idleTime = 3.0f;
            dog.dialogState = (c % 4 == 0) ? 7 : (c % 4 == 1 ? 8 : 0);
            dog.dialogSide = c % 3 == 0;
            dog.MouseMove(IPoint(static_cast<int>(dog.x) + c % 40, static_cast<int>(dog.y) + 1 + c % 49));
            dog.MouseDown(IPoint(0, 0));
            break;
        case 3:
            // The speed argument follows c % 8: 0 and 4 enter the kennel with 2 and 1, while 1 and
            // 5 play ball with 2 and 1. Other remainders do nothing.
            if (c % 4 == 0)
                dog.GoInKennel(c % 8 == 0 ? 2.0f : 1.0f);
            else if (c % 4 == 1)
                dog.RunPlayBall(c % 8 == 1 ? 2.0f : 1.0f);
            break;
        case 4: {
            // The receiver depends on c % 4 and the kind of the values on c % 3, so each receiver
            // can get each kind.
            Message m = BuildBirdMessage(b / 8, c);
            if (c % 4 == 3)
                cow.AcceptMessage(m);
            else
                birds[c % 4]->AcceptMessage(m);
            break;
        }
        case 5: {
            PeopleParent* who = c % 4 == 3 ? static_cast<PeopleParent*>(&cow) : birds[c % 4];
            // Bit 3 lies above the three bits that chose this case, so it is free to separate an
            // appear from a click: 13 highlights and 5 clicks.
            if (b & 8) {
                who->buyPause = static_cast<float>(c % 3);
                who->SetHighlight(static_cast<uint8_t>((b >> 4) % 2), 0.0f);
            } else {
                hen1.clickTimer = hen2.clickTimer = turkey.idleTime = 3.0f;
                who->dialogState = (b >> 4) % 3 == 0 ? 7 : 0;
                who->MouseMove(IPoint(static_cast<int>(who->x) + c % 40 - 10, static_cast<int>(who->y) + c % 60 - 50));
                who->MouseDown(IPoint(0, 0));
            }
            break;
        }
        case 6: {
            std::vector<GardenObject*> hens;
            // The third entry is the cow, so the call also gets an object that is not a hen. With
            // c % 4 = 0 the list is empty.
            for (int i = 0; i < c % 4; ++i)
                hens.push_back(i == 2 ? static_cast<GardenObject*>(&cow) : (i ? &hen2 : &hen1));
            hen1.counter = (b >> 3) % 12;
            SendChickenToCoop(hens);
            break;
        }
        default:
            break;
        }
        // Zero steps are mixed in, so the updates also have to cope with no time passing.
        const float step = b % 5 == 0 ? 0.0f : 1.0f / 30.0f;
        for (PeopleParent* bird : birds)
            bird->Update(step);
        cow.Update(step);
        dog.Update(step);
        if (frame % 30 == 0) {
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            dog.Draw();
            dog.DrawOverlay();
            for (PeopleParent* bird : birds)
                bird->Draw();
            cow.Draw();
            renderDevice.EndScene();
        }
    }
    // The grid is static and would otherwise outlive the animals of this input.
    PersParent::pathMap.clear();
    return 0;
}
