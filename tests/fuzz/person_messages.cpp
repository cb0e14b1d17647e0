// A person's messages and talk from outside. Each input byte picks an
// operation for a test person between frames: a message (every name the
// person base handles, and others) with a data text (usable objects, known,
// unknown and pack text ids, active phrases) and values of any kind or
// none; or one of the talk and behaviour methods (texts, pictures, phrases,
// dialogue lines, purchase talks, random actions, dialog states and sides).
// The behaviour callbacks of the scripts queue something, queue nothing or
// fail.
#include "base/GameInfo.h"
#include "program/GameScriptApi.h"
#include "people/PeopleParent.h"

#include "../support/TestPerson.h"

#include "app/EngineScriptApi.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <luabind/luabind.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void NoBox(const std::string&, const std::string&) {}

const char* const kNames[] = {"TakeObject", "StartEnterYouName", "SkipCurrentPhrase", "Reset", "Quest Command",
                              "StartEndGameDialog", "PlayBuildSound", "LightOnWindow", "LightOffWindow",
                              "SetTalkActivePerson", "FinishOnlyCurAction", "DeleteLastBuyingPurchase",
                              "AddWalkToObjectAction", "TakeSimpleObject", "DropObject", "DropSimpleObject",
                              "ActiveTalkText", "ClearAction", "FinishDialog", "AddTestAnim", "TalkText",
                              "SetBehaviour", "Unknown", ""};
const char* const kData[] = {"Leyka", "Vedro", "Box", "Ghost", "Nobody", "FuzzText", "FuzzPack", "FuzzActive",
                             "d0", "NoSuchText", ""};

class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool More() const { return at < size; }
    int Next() { return at < size ? data[at++] : 0; }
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
    switch (in.Next() % 6) {
    case 0: v.setPoint(name, IPoint(in.Next() * 4 - 512, in.Next() * 3)); break;
    case 1: v.setInt(name, in.Next() % 12 - 2); break;
    case 2: v.setFloat(name, in.Time()); break;
    case 3: v.setBool(name, in.Next() & 1); break;
    case 4: v.setString(name, "x"); break;
    default: break;
    }
}

struct World {
    World()
    {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        PersParent::mapsLoaded = true;
        Core::TextTable& table = Core::GetTextTable();
        table.texts["FuzzText"] = new TText(TextStyle(), "Some words to say");
        table.texts["FuzzLong"] = new TText(TextStyle(), std::string(70, 'a'));
        lua_State* L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
        RegisterGameScriptApi(L);
        RunLuaString("function Fuzz_Logic() if person then person:Wait(0.5) end end\n"
                     "function Fuzz_Quest_Logic() end\n"
                     "function Fuzz_ISpy_Logic() error('broken') end\n"
                     "function Fuzz_Dialog_Action() if person then person:AddTalkText('FuzzText') end end\n"
                     "function Fuzz_RunRandomAction(name) if person then person:RunRandomAction(true) end end\n"
                     "function Fuzz_TalkActionById(id) if person then person:AddTextToFirstAction(id) end end\n"
                     "function TalkAfterPurchase(m) if person then person:Wait(1) end end\n");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    Bytes in(data, size);
    persontest::TestPerson person("Fuzz");
    lua_State* L = Core::GetLuaState();
    luabind::globals(L)["person"] = static_cast<PeopleParent*>(&person);
    person.onMessage = [&person](const Message& m) { person.PeopleParent::AcceptMessage(m); };
    GardenObject leyka("Leyka"), vedro("Vedro");
    person.usableObjects["Leyka"] = UsableObject{IPoint(300, 400), 2, &leyka, false};
    person.usableObjects["Vedro"] = UsableObject{IPoint(500, 200), 6, &vedro, false};
    person.usableObjects["Ghost"] = UsableObject{IPoint(10, 10), 7, nullptr, false};
    person.phrasePacks["FuzzPack"] = {"FuzzText", "NoSuchText", "FuzzLong"};
    PhraseAction walk;
    walk.position = IPoint(100, 100);
    walk.text = "FuzzText";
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
    person.animations["Anim"] = nullptr;
    PhraseSet set;
    set.phrases.resize(2);
    set.phrases[0].textId = "FuzzText";
    set.phrases[0].probability = set.phrases[0].maxProbability = 3.0f;

    for (int frame = 0; frame < 200 && in.More(); ++frame) {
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
            Message m("TalkText", text);
            m.getVariables().setBool("needAction", op & 0x80);
            person.AddTalkAction(m, in.Time());
            break;
        }
        case 22: person.AddPictureToTalkQueue(in.Time(), nullptr); break;
        default: person.Step(op & 0x80 ? 2.0f : in.Next() / 64.0f); break;
        }
        person.Step(1.0f / 30.0f);
    }
    luabind::globals(L)["person"] = luabind::object();
    return 0;
}
