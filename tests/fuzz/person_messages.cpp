// A person's messages and talk from outside. Each input byte picks an
// operation for a test person between frames: a message (every name the
// person base handles, and others) with a data text (usable objects, known,
// unknown and pack text ids, active phrases) and values of any kind or
// none; or one of the talk and behaviour methods (texts, pictures, phrases,
// dialogue lines, purchase talks, random actions, dialog states and sides).
// The behaviour callbacks of the scripts queue something, queue nothing or
// fail.
//
// An input that begins with 'V' drives the ranch hand instead, with the
// shipped settings file: the names his handler knows with their data and
// values, presses, moves and releases of the mouse, his stops, carrying and
// watering, the effects of his tools and updates of 0 to 0.5 s.
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "program/GameScriptApi.h"
#include "people/LittlePeople.h"
#include "people/PeopleParent.h"

#include "../support/TestPerson.h"

#include "app/EngineScriptApi.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "render/StreamingAnimation.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <luabind/luabind.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Installed as the error box hook, so an error reported by the code under test does not wait for
// someone to close a box.
void NoBox(const std::string&, const std::string&) {}

// The message loop picks from this list with a written-out modulus of 24. Change both together: a
// shorter list would be read past its end, and entries added beyond 24 would not be picked.
const char* const kNames[] = {"TakeObject", "StartEnterYouName", "SkipCurrentPhrase", "Reset", "Quest Command",
                              "StartEndGameDialog", "PlayBuildSound", "LightOnWindow", "LightOffWindow",
                              "SetTalkActivePerson", "FinishOnlyCurAction", "DeleteLastBuyingPurchase",
                              "AddWalkToObjectAction", "TakeSimpleObject", "DropObject", "DropSimpleObject",
                              "ActiveTalkText", "ClearAction", "FinishDialog", "AddTestAnim", "TalkText",
                              "SetBehaviour", "Unknown", ""};
// "Leyka", "Vedro" and "Ghost" are registered as usable objects below, "Box" and "Nobody" are not.
// The modulus of 11 in the message loop must match the length of this list.
const char* const kData[] = {"Leyka", "Vedro", "Box", "Ghost", "Nobody", "FuzzText", "FuzzPack", "FuzzActive",
                             "d0", "NoSuchText", ""};

// A cursor over the input, which it does not own; the data must outlive it. Reading past the end
// gives zeros, so an operation may ask for more bytes than are left.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool More() const { return at < size; }
    int Next() { return at < size ? data[at++] : 0; }
    // Maps a byte to seconds from -2 up: 0 gives -2.0, 32 gives 0.0 and 255 gives 13.9375.
    // Negative times are wanted, and used-up input yields -2.0.
    float Time() { return Next() / 16.0f - 2.0f; }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// A value of a kind the byte chooses (or none).
void AddValue(Message& message, const std::string& name, Bytes& in)
{
    VariableSet& v = message.getVariables();
    // One byte chooses the kind, further ones give the value. The kind need not suit the name, so
    // "time" may arrive as a point or text. A remainder of 5 sets nothing, so handlers also meet a
    // missing variable.
    switch (in.Next() % 6) {
    case 0: v.setPoint(name, IPoint(in.Next() * 4 - 512, in.Next() * 3)); break;
    // Yields -2 to 9: byte 0 gives -2 and byte 11 gives 9.
    case 1: v.setInt(name, in.Next() % 12 - 2); break;
    case 2: v.setFloat(name, in.Time()); break;
    case 3: v.setBool(name, in.Next() & 1); break;
    case 4: v.setString(name, "x"); break;
    default: break;
    }
}

// Process-wide setup, built once and shared by both kinds of input. The Lua state must be open
// before the script interfaces are registered on it, and the functions are defined last.
struct World {
    World()
    {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        // Marks the maps as loaded although none were read here.
        PersParent::mapsLoaded = true;
        Core::TextTable& table = Core::GetTextTable();
        table.texts["FuzzText"] = new TText(TextStyle(), "Some words to say");
        // Seventy letters without a space, a text that offers no place to break a line.
        table.texts["FuzzLong"] = new TText(TextStyle(), std::string(70, 'a'));
        lua_State* L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
        RegisterGameScriptApi(L);
        // The prefix "Fuzz_" matches the name given to the test person. Between them the functions
        // queue an action, do nothing or raise an error. Each use of person is guarded because
        // that global is set only while a test person exists.
        RunLuaString("function Fuzz_Logic() if person then person:Wait(0.5) end end\n"
                     "function Fuzz_Quest_Logic() end\n"
                     "function Fuzz_ISpy_Logic() error('broken') end\n"
                     "function Fuzz_Dialog_Action() if person then person:AddTalkText('FuzzText') end end\n"
                     "function Fuzz_RunRandomAction(name) if person then person:RunRandomAction(true) end end\n"
                     "function Fuzz_TalkActionById(id) if person then person:AddTextToFirstAction(id) end end\n"
                     "function TalkAfterPurchase(m) if person then person:Wait(1) end end\n"
                     "function Vurir_Logic() LP_RunWatercan('') end\n"
                     "function VurirGetNameIdleAnim(t) return 'Neytral' end\n"
                     "function Vurir_AcceptMessage(m) end\n");
    }
};

// ---- the ranch hand ----------------------------------------------------------------------------

class Silence : public GameSounds
{
public:
    // Returns a nonzero handle for every sound, while IsSamplePlaying denies that any is running,
    // so a started sound already counts as over when it is first asked about.
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
    void SetSampleVolume(int, float) override {}
};

// Frames without pixels.
class NoPixels : public Render::Detail::AnimationDataProvider
{
public:
    // The list of places gets one entry per frame, so its length and frameCount agree.
    explicit NoPixels(int frames) : AnimationDataProvider("fuzz")
    {
        frameWidth = frameHeight = textureWidth = textureHeight = 8;
        frameCount = frames;
        places.resize(std::size_t(frames));
    }
    void Load() override {}
    void Unload() override {}
    void DecodeFrame(int) override {}
    IRect CopyFrame(int, uint8_t*) override { return IRect(); }
};

const char* const kHandNames[] = {
    "ToTomFinishOnlyCurAction", "SitChair", "StandChair", "SitGamak", "StandGamak", "OpenHive", "CloseHive",
    "StartHelloPlayer", "AddWalkToObjectAction", "CheckWalkThrowSaray", "EnterDoor", "StartFeedHen",
    "ReadyToDialog", "FinishDialogAction", "FinishWatercan", "StartBuyDog", "SetBehaviour", "PlaySoundTakeLeyka",
    "ToGarden_ScareFountain", "DogClearPeopleAction", "StartReadLetter", "EndReadLetter", "SkipPhrase",
    "SkipDialog", "StartPhoneCall", "StopTalkPhone", "ContinueTalkPhone", "StartDialog", "StartDropPhone",
    "StartTakePhone", "StartAction", "CallBirdToEat", "TalkWithDog", "HideLeyka", "DropLeyka", "CallButterfly",
    "ScareButterfly", "Rotate", "FeedDog", "StartFeedDog", "LoadSettings", "BeginShopping", "EndBuy", "IsBuy",
    "StartMainMenuMode", "EndMainMenuMode", "SendAddDart", "SendDeleteDart", "TalkText", "TalkTextByTime",
    "ShowDreamCloud", "TalkPhrase", "RunHearts", "BuyNewPurchase", "DesignPurchase", "KeyPress",
    "StartHelloTutorial", "StartTutorial", "StartActionAfterTutorial", "EndTutorial", "SetSkipTutorial",
    "AddTutorialAnim", "TakeObject", "DropObject", "Unknown"};
// Computed from the array, so names can be added to the list without touching the loop that picks
// from it.
const int kHandNameCount = static_cast<int>(sizeof kHandNames / sizeof kHandNames[0]);
const char* const kHandData[] = {"Leyka", "Vedro", "Box", "Shovel", "Honey", "Grabli", "Sprinkler", "9", "-1", "abc",
                                 "Bush", "Flowerbed", "Beds", "Phone", "Hive", "Bench", "115", "107", "119", "53",
                                 "Fence", "Empty", "RandomPoint", "Rain", ""};
const int kHandDataCount = static_cast<int>(sizeof kHandData / sizeof kHandData[0]);
const char* const kHandValues[] = {"name", "nameObject", "num", "pos", "posDog", "arrowDog", "timeScale",
                                   "time", "dest", "arrow", "In", "speed"};
// The operation that sets the current animation picks from these with a written-out modulus of 11,
// which must follow the length of the list.
const char* const kAnims[] = {"Watercan1", "Watercan7", "Shears1", "Shovel1", "FeedHen7", "RockingChair7",
                              "PhoneTalkOne1", "Hammock5", "Vurir_EnterDoor1", "Vurir_EnterDoor5", "Neytral1"};

// Expects the leading 'V' to be consumed already. Each frame reads an operation, a data text and a
// point, then whatever the operation needs, and ends with a normal update of 1/30 s. It stops
// after 200 frames or when the bytes run out.
int FuzzRanchHand(Bytes& in)
{
    // Read once and kept for later inputs. The path starts from this source file, not from the
    // current folder; if the file cannot be opened, the vector is empty.
    static std::vector<char> settings = [] {
        std::ifstream file(std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "content" /
                           "Vurir_Settings.xml", std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }();
    static Silence silence;
    SetGameSounds(&silence);
    LittlePeople hand;
    hand.LoadSettingsText(settings, "Vurir_Settings.xml");
    // Put in after the settings are loaded, so these entries replace any of the same name.
    // "FeedHen7" gets 30 frames, the others 8.
    for (const char* anim : kAnims)
        hand.animations[anim] = std::make_shared<Render::StreamingAnimation>(
            std::make_shared<NoPixels>(anim == std::string("FeedHen7") ? 30 : 8));
    hand.x = static_cast<float>(in.Next() * 4);
    hand.y = static_cast<float>(in.Next() * 3);
    for (int frame = 0; frame < 200 && in.More(); ++frame) {
        // The remainder by 16 picks the operation and bit 0x80 serves as a flag. As 128 is a
        // multiple of 16, the two are independent: 9 and 137 both run the watering, the second
        // with an empty name.
        const int op = in.Next();
        const std::string data = kHandData[in.Next() % kHandDataCount];
        const IPoint point(in.Next() * 4 - 20, in.Next() * 3);
        switch (op % 16) {
        case 0:
        case 1:
        case 2:
        case 3: {
            Message m(kHandNames[in.Next() % kHandNameCount], data);
            for (const char* name : kHandValues)
                AddValue(m, name, in);
            // AddValue can only give the text "x", so for "StartAction" an odd byte replaces both
            // names with entries of kHandData. The extra byte is read for that message alone.
            if (m.is("StartAction") && in.Next() & 1) {
                m.getVariables().setString("name", kHandData[in.Next() % kHandDataCount]);
                m.getVariables().setString("nameObject", kHandData[in.Next() % kHandDataCount]);
            }
            // Set before every message, so the handler meets the same timer value whatever the
            // earlier frames left.
            hand.startActionTimer = 5.0f;
            hand.AcceptMessage(m);
            break;
        }
        case 4: hand.MouseMove(point); break;
        case 5: hand.MouseDown(point); break;
        case 6: hand.MouseUp(point); hand.OnSceneMouseDown(point); break;
        case 7: hand.FastFinishCurrentBehaviuor(op & 0x80); break;
        case 8: hand.FinishAllButCurrentAction(); break;
        // The number runs from -2 to 2, so zero and negative ones are passed as well.
        case 9: hand.RunWatercan(op & 0x80 ? std::string() : data, in.Next() % 5 - 2); break;
        case 10: hand.AddDropActionInPoint(data, kHandData[in.Next() % kHandDataCount], in.Time()); break;
        case 11: hand.WalkTo(point, in.Next() % 9 - 1, 1.0f); break;
        case 12: {
            hand.currentAnim = kAnims[in.Next() % 11];
            hand.mirrored = op & 0x80;
            // Frame numbers reach 31, beyond the 8 or 30 frames these animations have.
            if (Render::StreamingAnimation* a = hand.FindAnimation(hand.currentAnim))
                a->SetFrame(in.Next() % 32);
            // All four effect updates run whichever animation was chosen, so each also meets
            // animations that belong to another tool.
            hand.UpdateWatercanStream();
            hand.UpdateShearsEffect();
            hand.UpdateShovelEffect();
            hand.UpdateFeedHenEffect();
            break;
        }
        case 13:
            // The fields are written directly, without the calls that would normally lead to them,
            // so combinations arise that messages alone might not reach.
            hand.dialogState = in.Next() % 10;
            hand.behaviourNumber = in.Next() % 27;
            hand.heldObject = op & 0x80 ? data : std::string();
            hand.dialogSide = in.Next() % 3 == 0;
            break;
        case 14: gameInfo.setGlobalBool("DevMode", op & 0x80); break;
        default: hand.Update(static_cast<float>(in.Next() % 64) / 128.0f); break;
        }
        hand.Update(1.0f / 30.0f);
    }
    // The flag lives in the global game info and would otherwise carry over into the next input.
    gameInfo.setGlobalBool("DevMode", false);
    SetGameSounds(nullptr);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    Bytes in(data, size);
    // The size is tested first because an empty input has no first byte.
    if (size > 0 && data[0] == 'V') {
        in.Next();
        return FuzzRanchHand(in);
    }
    persontest::TestPerson person("Fuzz");
    lua_State* L = Core::GetLuaState();
    // Scripts see the person through its base type. The global must be set before any message or
    // method can call a behaviour function, and it is emptied at the end because the Lua state
    // outlives this local object.
    luabind::globals(L)["person"] = static_cast<PeopleParent*>(&person);
    // The qualified call goes straight to the base handler without virtual dispatch, so it does
    // not come back through an override in the test person.
    person.onMessage = [&person](const Message& m) { person.PeopleParent::AcceptMessage(m); };
    GardenObject leyka("Leyka"), vedro("Vedro");
    person.usableObjects["Leyka"] = UsableObject{IPoint(300, 400), 2, &leyka, false, {}, {}, {}, {}, {}};
    person.usableObjects["Vedro"] = UsableObject{IPoint(500, 200), 6, &vedro, false, {}, {}, {}, {}, {}};
    // A registered name without an object behind it: the lookup succeeds, but the pointer is null.
    person.usableObjects["Ghost"] = UsableObject{IPoint(10, 10), 7, nullptr, false, {}, {}, {}, {}, {}};
    // Mixes a known text, an unknown id and the long unbroken text, so a choice from the pack can
    // land on any of them.
    person.phrasePacks["FuzzPack"] = {"FuzzText", "NoSuchText", "FuzzLong"};
    PhraseAction walk;
    walk.position = IPoint(100, 100);
    walk.text = "FuzzText";
    // Copies the walk, so position and text stay the same; only kind, name and start time differ.
    PhraseAction call = walk;
    call.kind = PhraseAction::LuaParam;
    call.name = "FuzzPack";
    call.textStartTime = -1.0f;
    person.activePhrases["FuzzActive"] = {walk, call};
    PurchaseTalk talk;
    talk.actions = {walk};
    talk.weight = talk.maxWeight = 2.0f;
    talk.type = 0;
    person.purchaseTalks = {talk, talk};
    person.stateWeights["A"] = StateWeight{1.0f, 1.0f, 0.5f};
    // The name is present but its animation is null, unlike a name that is missing altogether.
    person.animations["Anim"] = nullptr;
    PhraseSet set;
    // Only the first phrase gets a text and a probability; the second keeps its default values.
    set.phrases.resize(2);
    set.phrases[0].textId = "FuzzText";
    set.phrases[0].probability = set.phrases[0].maxProbability = 3.0f;

    for (int frame = 0; frame < 200 && in.More(); ++frame) {
        // Bits 0x80 and 0x40 double as flags beside the remainder by 24. For the dialogue talk, 13
        // sets neither, 85 sets 0x40, 133 sets 0x80 and 205 sets both.
        const int op = in.Next();
        const std::string text = kData[in.Next() % 11];
        switch (op % 24) {
        case 0:
        case 1:
        case 2: {
            Message m(kNames[in.Next() % 24], text);
            for (const char* name : {"pos", "arrow", "posObj", "time", "needAction"})
                AddValue(m, name, in);
            person.AcceptMessage(m);
            break;
        }
        case 3: person.AddTalkText(text); break;
        case 4: person.AddTalkTextByTime(text, in.Time()); break;
        case 5: person.ClearTalkAction(in.Time()); break;
        case 6: person.AddTalkActionByTime(text, in.Time()); break;
        case 7: person.AddTextToFirstAction(text); break;
        case 8: person.AddTalkWindowToLastAction(in.Time(), text); break;
        case 9: person.RunTalkingAboutPurchase(op & 0x80 ? "purchaseAbsent" : text); break;
        case 10: person.RunRandomAction(op & 0x80); break;
        case 11:
            // Adds a purchase numbered 0 to 21 just before the new action is run, so there is at
            // least one in the list.
            person.newPurchases.push_back({in.Next() % 22, (op & 0x80) != 0});
            person.RunNewAction();
            break;
        case 12: person.ShowDream(text); break;
        case 13: person.StartDialogTalkWithEnd(text, op & 0x40, op & 0x80); break;
        case 14: person.InterruptForDialog(); break;
        case 15: person.StandUp(); break;
        case 16: person.PrepareDialogLine(); break;
        case 17: person.SetInDialog(op & 0x80); break;
        case 18: {
            std::string id;
            person.ChoosePhrase(set, id);
            break;
        }
        case 19: person.CloseTextBubble(); break;
        case 20: person.dialogState = in.Next() % 10; break;
        case 21: {
            // Calls the talk method directly, past the message handler, with "needAction" always
            // present as a bool.
            Message m("TalkText", text);
            m.getVariables().setBool("needAction", op & 0x80);
            person.AddTalkAction(m, in.Time());
            break;
        }
        case 22: person.AddPictureToTalkQueue(in.Time(), nullptr); break;
        // Operation 143 makes one long step of 2 s, while 23 takes a byte, up to 255 / 64 or about
        // 3.98 s. The regular short step follows either way.
        default: person.Step(op & 0x80 ? 2.0f : in.Next() / 64.0f); break;
        }
        person.Step(1.0f / 30.0f);
    }
    luabind::globals(L)["person"] = luabind::object();
    return 0;
}
