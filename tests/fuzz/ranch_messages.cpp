// The ranch scene driven by bytes. The input is read as a list of steps;
// each step's first byte chooses what it does:
//   0: a message, its name picked from the handled names and others by the
//      next byte, its text the following bytes up to a zero byte, with or
//      without "start_debug" (as a string or a number), and with bits of
//      the flags the values the character rows read, each of any kind, the
//      quest items' values of the right kind or another, and a player's
//      quest;
//   1: a mouse event (down, up, move, wheel, double click) at a point from
//      the next bytes, in a mode 0..4, with the editor on or off, in or out
//      of the screensaver and the main menu, and with the kind's high bit a
//      name under the mouse and rain;
//   2: a progress string (the bytes up to a zero byte) and design pairs
//      from the next bytes, then LoadProgress, SaveGarden, and the player's
//      record read back through LoadProgress once more;
//   3: the buying notifications and the birds' perches;
//   a step byte from 0xF8 on: a developer key press in developer mode, its
//      code from the ranch's and the hub's key tables, a random number or a
//      text that is none, with Shift, Ctrl and F2-F5 held or not, in a mode
//      and an editor mode, with or without a selection.
// Whatever the steps, the kind under work stays one of the catalogue's or
// none, and the levels stay digits of the progress string.
// The scene is built once per input from a small catalogue and destroyed at
// the end; the first byte's high bit brings the persons and butterflies.
#include "fauna/Dog.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"

#include "../support/RanchTestObjects.h"

#include "app/Input.h"
#include "core/Log.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char* const kPurchases =
    "<R><Objects><Object name=\"Tom\" type=\"Tom\" x=\"1\" y=\"2\" yBound=\"3\"/>"
    "<Object name=\"Dog\" type=\"Dog\" x=\"1\" y=\"2\" yBound=\"3\"/>"
    "<Object name=\"LittlePeople\" type=\"littlePeople\" x=\"1\" y=\"2\" yBound=\"3\"/>"
    "<Object name=\"Gamak\" type=\"staticTexture\" x=\"5\" y=\"5\" yBound=\"0\"/>"
    "<Object name=\"LanternA\" type=\"staticTexture\" x=\"5\" y=\"5\" yBound=\"0\"/></Objects>"
    "<Purchases><Purchase name=\"Beds\" buyPause=\"1\"><Specimen><Object name=\"Gamak\"/></Specimen>"
    "<Specimen><Object name=\"BedsMex\"/></Specimen></Purchase>"
    "<Purchase name=\"Kennel\" buyPause=\"0.5\"><Specimen/><Specimen><Object name=\"Dog\"/></Specimen></Purchase>"
    "<Purchase name=\"Lantern\" buyPause=\"2\"><Specimen/><Specimen><Object name=\"LanternA\"/>"
    "<Object name=\"Unvisible\"/></Specimen></Purchase>"
    "<Purchase name=\"Hive\" buyPause=\"2\"><Specimen/></Purchase>"
    "<Purchase name=\"Bush\" buyPause=\"2\"><Specimen/></Purchase>"
    "<Purchase name=\"Dartboard\" buyPause=\"1\"><Specimen/><Specimen/></Purchase>"
    "<Purchase name=\"Store\" buyPause=\"1e30\"><Specimen/><Specimen><Object name=\"Gamak\"/></Specimen>"
    "</Purchase></Purchases></R>";
const char* const kNewPurchases = "<N><Purchases name=\"Lantern\"/></N>";

const char* const kNames[] = {
    "InitGarden",        "LoadGarden",       "SaveGarden",      "ReleaseResources",    "DestroyGarden",
    "StopMusic",         "PlayBuildSound",   "CheckSounds",     "SetDesignMode",       "SetNormalMode",
    "StartMainMenuMode", "EndMainMenuMode",  "StartRanchISpy",  "StartRanchISpyWithoutPers",
    "FinishRanchISpy",   "RestartRanchISpy", "SaveRanchISpyProgress", "ShopStartISpyInRanch", "HelpMode",
    "EndHelpMode",       "KeyPress",         "DeleteKost",      "ActiveLinda",         "SetTalkActivePerson",
    "ClearPuddle",       "ChangeQuest",      "PersSkipCurrentPhrase", "Unknown",        ""};
const int kNameCount = sizeof(kNames) / sizeof(kNames[0]);
// The purchase messages, picked by bytes from 0x80 on.
const char* const kPurchaseNames[] = {"SetActivePurchase", "SetDisActivePurchase", "Sell",
                                      "Buy",               "ChangeTexOfPurchase",  "ScareButterflies",
                                      "UnScareButterflies", "InitMegatree"};
const int kPurchaseNameCount = sizeof(kPurchaseNames) / sizeof(kPurchaseNames[0]);

// The rows about characters, animals and objects (picked after kNames), the
// values they read, the slingshot's outcomes, and what a click lands on.
const char* const kCharacterNames[] = {
    "SkipPhrase",        "LP_EndMultMode",     "TomClearAction",      "VurirClearAction",  "DogClearAction",
    "ToAllClearAction",  "ToTomFinishOnlyCurAction", "ToVurirFinishOnlyCurAction", "ToDogFinishOnlyCurAction",
    "NotActiveLinda",    "TomTakeBall",        "TomStopWaitDog",      "StartTomPlayDog",   "DogGoToPoint",
    "FinishDialogAction", "UpdateDialogState", "PersReadyToDialog",   "AllFinishDialog",   "FlyBallToDog",
    "KickBall",          "ShowBall",           "HideBall",            "TomTalkWithChicken", "ChickenGoToPoint",
    "FinishTalkChicken", "TomCatchChicken",    "StartFeedHen",        "ToDog_GoEat",       "ToDog_StartFeedDog",
    "StartEatKost",      "ToDog_StayWithMan",  "ToDog_TalkWithMan",   "OpenHive",          "CloseHive",
    "StartSprinkler",    "LightOnWindow",      "LightOffWindow",      "GetChair",          "SitChair",
    "StandChair",        "GetGamak",           "SitGamak",            "StandGamak",        "StartShoot",
    "RogatkaHappend",    "AddDart",            "DeleteDart",          "PeopleCallButterfly", "PeopleScareButterfly"};
const int kCharacterNameCount = sizeof(kCharacterNames) / sizeof(kCharacterNames[0]);
const char* const kCharacterValues[] = {"pos",      "arrow",    "timeScale", "num",       "whatHappend",
                                        "startPos", "endPos",   "arrowDog",  "posChicken", "posStone",
                                        "posStart", "posDrop",  "pos1",      "pos2",      "posDog"};
const char* const kOutcomes[] = {"Pluh",     "Window",   "Windmill", "Kreslo",   "Lantern",
                                 "Lantern0", "Lantern1", "Lantern9x", "Sprinkler", ""};
const char* const kClickNames[] = {"",        "Megatree1", "Gamak",  "Ball",     "Tom",      "LittlePeople",
                                   "Linda",   "Dog",       "Cow",    "BedsMex",  "LanternA", "Unvisible",
                                   "Phone1",  "Kreslo",    "Chicken1", "StoreMex", "BowerMex"};

// Quests, stories and the persons' dialogues; picked after kNames.
const char* const kQuestNames[] = {
    "StartQuest", "FinishQuest", "ChangeQuest", "GoToFindItem", "GoToUseItem", "OnEndFlyFindedQuestItem",
    "Set Status To Item", "Sent Message To Script", "Quest Command", "Find Quest Item", "Script Quest Command",
    "Use Quest Item", "HideAllQuestToolTips", "HideAllQuestToolTipsNow", "SaveQuestProgress", "ConsiderMouse",
    "QuestUpdateTimer", "ShopStartQuest", "SetShowQuestHelp", "SetNotShowQuestHelp", "QuestKuricaJump",
    "BenchStartAction", "StartHistory", "EndHistory", "StartNewspaper", "StartQuestNewspaper", "FinishLetter",
    "LetterReady", "PhoneCall", "TakePhone", "DropPhone", "SetTalkActivePerson", "EndWaitPerson", "ClickInDialog"};
const int kQuestNameCount = sizeof(kQuestNames) / sizeof(kQuestNames[0]);
static_assert(kNameCount + kCharacterNameCount + kQuestNameCount <= 0x80, "the purchase names start at 0x80");
const char* const kQuests[] = {"Iter1History2", "Iter2History1", "Iter3History1", "Iter4History1", "Iter5History1"};

void NoBox(const std::string&, const std::string&) {}

bool WriteText(const std::string& name, const char* text)
{
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return false;
    std::fputs(text, f);
    std::fclose(f);
    return true;
}

struct World {
    World()
    {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        folder = base + "/hm_fuzz_ranch_messages_" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        WriteText((folder / "Purchases.xml").string(), kPurchases);
        WriteText((folder / "NewPurchases.xml").string(), kNewPurchases);
    }
    ~World()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    ranchtest::ScopedCreators creators{"staticTexture", "Tom", "Dog", "littlePeople"};
    std::filesystem::path folder;
};

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    std::string Text()
    {
        std::string text;
        while (at < size && data[at] != 0 && text.size() < 64)
            text.push_back(static_cast<char>(data[at++]));
        if (at < size)
            ++at;
        return text;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// Values of every kind, missing ones and odd numbers among them.
void CharacterValues(Message& message, Reader& in)
{
    static const float kFloats[] = {0.0f, -1.0f, 0.5f, 2.0f, 1e-39f, 1e30f, INFINITY, NAN};
    for (const char* name : kCharacterValues) {
        const int kind = in.Byte();
        const int8_t a = static_cast<int8_t>(in.Byte());
        switch (kind % 6) {
        case 0: break;
        case 1: message.getVariables().setInt(name, a == -128 ? INT32_MIN : a == 127 ? INT32_MAX : a); break;
        case 2: message.getVariables().setFloat(name, kFloats[a & 7]); break;
        case 3:
            message.getVariables().setString(name, kOutcomes[static_cast<uint8_t>(a) % (sizeof(kOutcomes) / sizeof(kOutcomes[0]))]);
            break;
        case 4: message.getVariables().setPoint(name, IPoint(a * 9, static_cast<int8_t>(in.Byte()) * 9)); break;
        default: message.getVariables().setBool(name, a & 1); break;
        }
    }
}

void MessageStep(Garden& garden, Reader& in)
{
    const int pick = in.Byte();
    std::string name(1, static_cast<char>(pick));
    int index = pick;
    if (index < kNameCount)
        name = kNames[index];
    else if ((index -= kNameCount) < kCharacterNameCount)
        name = kCharacterNames[index];
    else if ((index -= kCharacterNameCount) < kQuestNameCount)
        name = kQuestNames[index];
    if (pick >= 0x80 && pick - 0x80 < kPurchaseNameCount)
        name = kPurchaseNames[pick - 0x80];
    const int extra = in.Byte();
    Message message(name, in.Text());
    if (extra & 1)
        message.getVariables().setString("start_debug", "x");
    else if (extra & 2)
        message.getVariables().setInt("start_debug", extra);
    if (extra & 8)
        CharacterValues(message, in);
    // A buy from the design strip, or the flag as a value of another kind.
    if (extra & 32)
        message.getVariables().setBool("from_designe", (extra & 16) != 0);
    else if (extra & 16)
        message.getVariables().setString("from_designe", "true");
    // The quest items' values, of the right kind or not, and the player's quest.
    if (extra & 64) {
        if (extra & 48) {
            message.getVariables().setString("from", (extra & 16) ? "MagnitNaVerevke" : message.getData());
            message.getVariables().setString("to", "Rodnik");
        } else {
            message.getVariables().setInt("from", extra);
            message.getVariables().setFloat("to", 1.5f);
        }
    }
    if (extra & 128)
        gameInfo.setLocalString("QuestName", kQuests[(extra >> 4) % 5]);
    gameInfo.setGlobalBool("DevMode", (extra & 4) != 0);
    garden.AcceptMessage(message);
}

void MouseStep(Garden& garden, Reader& in)
{
    const int kind = in.Byte();
    const IPoint point(static_cast<int8_t>(in.Byte()) * 8, static_cast<int8_t>(in.Byte()) * 8);
    const int flags = in.Byte();
    garden.mode = flags % 5;
    garden.editorMode = (flags >> 3) % 3;
    garden.mainMenuMode = (flags & 0x20) != 0;
    gameInfo.SetScreenSaverMode((flags & 0x40) != 0);
    gameInfo.setGlobalBool("ScreensaverFromGame", (flags & 0x80) != 0);
    Core::InputState::SetKeyDown(16, (kind & 0x10) != 0);
    Core::InputState::SetKeyDown(17, (kind & 0x20) != 0);
    Core::InputState::rightDown = (kind & 0x40) != 0;
    garden.idleTime = static_cast<float>(in.Byte()) / 1000.0f;
    if (kind & 0x80) {
        const int click = in.Byte();
        garden.hoveredName = kClickNames[(click & 0x7F) % (sizeof(kClickNames) / sizeof(kClickNames[0]))];
        garden.raining = (click & 0x80) != 0;
    }
    switch (kind % 5) {
    case 0: garden.MouseDown(point); break;
    case 1: garden.MouseUp(point); break;
    case 2: garden.MouseMove(point); break;
    case 3: garden.MouseWheel(static_cast<int8_t>(in.Byte())); break;
    default: garden.MouseDoubleClick(point); break;
    }
    garden.QueryState(Message("GetDesignActiveObject"));
    garden.QueryState(Message("GetDesignActivePerchase"));
    garden.QueryState(Message("GetHintPosition"));
}

void ProgressStep(Garden& garden, Reader& in)
{
    gameInfo.SetGardenProgress(in.Text());
    GameInfo::PurchaseList pairs;
    for (int n = in.Byte() % 12; n > 0; --n)
        pairs.push_back(PurchaseState{static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte())});
    gameInfo.SetPurchase("Lantern", pairs);
    garden.LoadProgress();
    garden.designChoices["Lantern"] = pairs;
    garden.rainCurrentStrength = static_cast<float>(in.Byte()) / 100.0f;
    garden.SaveGarden();
    garden.LoadProgress();
}

void BuyStep(Garden& garden, Reader& in)
{
    garden.activeKind = in.Byte() % 9 - 1;
    garden.selectedChoice = DesignChoice(static_cast<int8_t>(in.Byte()) % 4, static_cast<int8_t>(in.Byte()) % 4);
    garden.raining = (in.Byte() & 1) != 0;
    garden.rainStrength = 1.0f;
    garden.BeginShopping();
    garden.IsBuy(static_cast<float>(in.Byte()) / 7.0f);
    garden.EndBuy();
    const std::string name = in.Text();
    garden.SetBirdPerchesForPurchase(true, 1, name);
    garden.SetBirdPerchesForPurchase(false, 0, name);
}

// The codes of the ranch's and the hub's developer keys.
const int kDevKeys[] = {48,  49,  50,  51,  52,   53,   62,   69,   101,  103,  106,  109,  112,  117, 120,
                        121, 122, -27, -33, -34,  -37,  -38,  -39,  -40,  -66,  -115, -120, 123,  59,  108,
                        92,  34,  116, 84,  114,  -122, 105,  107,  113,  91,   47,   42,   46,   111, 79,
                        98,  43,  45,  93,  -119, 104,  110,  102,  70,   0,    1,    255,  -1};
const int kDevKeyCount = sizeof(kDevKeys) / sizeof(kDevKeys[0]);

void KeyStep(Garden& garden, Reader& in)
{
    const int pick = in.Byte();
    const int flags = in.Byte();
    std::string text;
    if (pick < 0xE0)
        text = std::to_string(kDevKeys[pick % kDevKeyCount]);
    else if (pick < 0xF0)
        text = std::to_string(static_cast<int8_t>(in.Byte()) * 1000 + in.Byte());
    else
        text = in.Text();
    Core::InputState::SetKeyDown(16, (flags & 1) != 0);
    Core::InputState::SetKeyDown(17, (flags & 2) != 0);
    Core::InputState::SetKeyDown(113 + ((flags >> 2) & 3), (flags & 16) != 0);
    garden.mode = (flags >> 5) % 4;
    garden.editorMode = in.Byte() % 3;
    garden.editorSelection.clear();
    const int chosen = in.Byte();
    if (chosen & 1)
        for (auto& entry : garden.objects)
            if (entry.second && (chosen & 2 || garden.editorSelection.empty()))
                garden.editorSelection.push_back(entry.second);
    gameInfo.setGlobalBool("DevMode", true);
    garden.AcceptMessage(Message("KeyPress", text));
    garden.editorSelection.clear();
    garden.editorHovered = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size > 4096)
        return 0;
    gameInfo.SetGardenProgress("");
    gameInfo.ClearPurchases();
    // The scene reads its files from the working folder; the fuzzer's own
    // paths are relative to the folder it started in.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(world.folder);
    // The persons, made before the scene so that its dialogues know them, or
    // none (the high bit of the first byte).
    std::unique_ptr<Tom> tom;
    std::unique_ptr<LittlePeople> hand;
    std::unique_ptr<Linda> linda;
    std::unique_ptr<Dog> dog;
    if (size > 0 && (data[0] & 0x80)) {
        tom.reset(new Tom);
        hand.reset(new LittlePeople);
        linda.reset(new Linda);
        dog.reset(new Dog);
    }
    {
        Garden garden("Garden");
        // With the first byte's high bit: three butterflies too.
        if (size > 0 && (data[0] & 0x80) != 0) {
            garden.butterflies.assign(3, Butterfly());
            for (int i = 0; i < 3; ++i)
                garden.butterflies[static_cast<std::size_t>(i)].x = 100.0f * static_cast<float>(i);
        }
        Reader in(data, size);
        for (int steps = 0; in.More() && steps < 64; ++steps) {
            const int step = in.Byte();
            if (step >= 0xF8) {
                KeyStep(garden, in);
                continue;
            }
            switch (step % 4) {
            case 0: MessageStep(garden, in); break;
            case 1: MouseStep(garden, in); break;
            case 2: ProgressStep(garden, in); break;
            default: BuyStep(garden, in); break;
            }
            if (garden.activeKind < -1 || garden.activeKind > 19)
                __builtin_trap();
        }
        // The purchases' levels survive the round trip through the player's
        // record as digits.
        garden.SaveGarden();
        garden.LoadProgress();
        for (const PurchaseRecord& record : garden.purchaseKinds)
            if (record.level < 0 || record.level > 9)
                __builtin_trap();
        if (garden.activeKind < -1 || garden.activeKind > 19)
            __builtin_trap();
    }
    std::filesystem::current_path(started);
    Core::InputState::Clear();
    gameInfo.SetScreenSaverMode(false);
    gameInfo.globals.erase("DevMode");
    gameInfo.globals.erase("ScreensaverFromGame");
    gameInfo.setLocalString("QuestName", "");
    return 0;
}
