// The hub's quest panel fed from outside. The input up to its first zero
// byte is "Shop_Quest_Settings.xml"; the rest is a script, each byte picking
// the next step: a find (plain, aura with fuzzed "Action" keys and gaps, or
// of another type, with odd sizes, angles, places and use counts), uses,
// drops on aura items, tutorial hand-overs, the panel's moves, every query,
// the mouse over the row, frames, drawing, and a save followed by a panel
// rebuilt from the saved element. The ranch records what it is told and
// answers the hint question from the input. Nothing may crash or hang.
#include "hub/ShopQuestController.h"
#include "hub/ShopQuestItems.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "app/Input.h"
#include "base/GameInfo.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A read position over bytes it does not own. Past the end Next gives 0 instead of reading out of
// bounds, so a step cut short still completes with zeros, and only Done tells the end from a real
// zero byte.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Done() const { return at >= size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
    // Reinterprets the byte as -128 to 127, so 200 becomes -56.
    int Signed() { return int(int8_t(Next())); }
    // The first byte modulo 6 picks the case: 0 to 3 give a fixed extreme, while 4 and 5 read a
    // second byte and scale it to 0 to 3.984375. On spent input the pick is 0, so the result is
    // NaN.
    float Float()
    {
        switch (Next() % 6) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return 1e30f;
        case 3: return -1e9f;
        default: return float(Next()) / 64.0f;
        }
    }
    // Covers x from -1152 to 1143 and y from -896 to 889, so many places lie far off the screen.
    IPoint Point() { return IPoint(Signed() * 9, Signed() * 7); }
};

// The list is short so that a later use or drop often hits a name found earlier. "A", "B" and
// "Aura" have pictures on the shelf, the others have none. The divisor in Name must stay equal to
// the number of entries.
const char* const kNames[] = {"A", "B", "Aura", "Magnit", "Verevka", "Tom", ""};
std::string Name(Bytes& in) { return kNames[in.Next() % 7]; }

// Takes the place of the ranch and the shop that the panel talks to. Its answers are drawn from
// the same script as the steps, so a question from the panel moves the point where Run reads its
// next step.
class Ranch : public GUI::Widget
{
public:
    explicit Ranch(const std::string& name) : GUI::Widget(name) {}
    void AcceptMessage(const Message&) override { ++heard; }
    Message QueryState(const Message& q) override
    {
        // The widget on the "Shop" layer never gets bytes and so answers with an empty message, as
        // does the "Garden" one between runs.
        if (!bytes)
            return Message();
        if (q.is("QuestCursorState"))
            return Message("QuestCursorState", bytes->Next() % 2 ? "CursorDisable" : "CursorEnable");
        static const char* const kinds[] = {"QuestItemFind", "QuestItemAura", "QuestItemRandomAura", "Other"};
        Message answer(kinds[bytes->Next() % 4]);
        // The point and the first item are each left out at times, so the panel also meets answers
        // that lack them.
        if (bytes->Next() % 3)
            answer.getVariables().setPoint("point", bytes->Point());
        if (bytes->Next() % 2)
            answer.getVariables().setString("FirstItem", Name(*bytes));
        return answer;
    }
    Bytes* bytes = nullptr;
    int heard = 0;
};

// Built once and kept for the whole process. Members are made in the order they are declared, so
// the display stands before the shelf and the sounds, and all of them before the constructor's
// body runs.
struct World {
    World()
    {
        for (const char* n : {"A", "B", "Aura", "Fence", "Down", "Cap"})
            shelf.Add(n, controlstest::Solid(40, 30, Color(200, 100, 0)));
        fuzzsupport::InFolder in(folder);
        // Written only once, as this file does not depend on the input; the settings file is
        // rewritten for each run.
        fuzzsupport::WriteFile(folder / "QuestPaperSettings.xml",
                               "<Paper><Settings textureId='A' font='arial' x='8' y='8' angle='0' scale='1' tx='0' "
                               "ty='0' yBetween='30' countTasks='3'/></Paper>");
        for (const char* layerName : {"Garden", "Shop"}) {
            Ranch* w = new Ranch(layerName);
            Layer* layer = new Layer(layerName);
            layer->AddWidget(w);
            Core::guiManager().AddLayer(layer);
            // Only the "Garden" widget is remembered, because it is the one that is lent the
            // script.
            if (std::string(layerName) == "Garden")
                ranch = w;
        }
        gameInfo.setActivePlayer("shop quest fuzz");
    }
    fuzzsupport::OffscreenScreen display{"shop quest fuzz"};
    std::filesystem::path folder = fuzzsupport::OwnFolder("shop_quest");
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds;
    Ranch* ranch = nullptr;
};

// Builds a find whose keys may be absent, extreme or of an unexpected type, reading a varying
// number of bytes.
Message Find(Bytes& in)
{
    Message m("Find Item");
    VariableSet& v = m.getVariables();
    static const char* const types[] = {"QuestItemFind", "FindQuestItemWithAura", "Other"};
    v.setString("type", types[in.Next() % 3]);
    v.setString("name", Name(in));
    v.setString("nameTex", Name(in));
    v.setString("effectName", in.Next() % 2 ? "FindQuestItem" : "");
    if (in.Next() % 4)
        v.setFloat("size", in.Float());
    v.setFloat("angle", in.Float());
    v.setPoint("posCenter", in.Point());
    // Three picks in four give a number from -128 to 127; the fourth stores text under the same
    // key.
    if (in.Next() % 4)
        v.setInt("CountClicks", in.Signed());
    else
        v.setString("CountClicks", "3");
    // Groups with gaps: a group index may be skipped, a step too.
    const int groups = in.Next() % 4;
    for (int g = 0; g < groups; ++g) {
        // Group and step numbers are picked rather than counted, so a key may also be set twice.
        // Group 2 with step 1 gives "Action2nameWaitItem1".
        const std::string a = "Action" + std::to_string(in.Next() % 4);
        const int steps = in.Next() % 3;
        for (int j = 0; j < steps; ++j) {
            const std::string k = std::to_string(in.Next() % 3);
            v.setString(a + "nameWaitItem" + k, Name(in));
            v.setString(a + "nextName" + k, Name(in));
            if (in.Next() % 4)
                v.setString(a + "nextTex" + k, Name(in));
            v.setString(a + "effectName" + k, in.Next() % 2 ? "Sparks" : "");
            if (in.Next() % 4)
                v.setInt(a + "countClick" + k, in.Signed());
        }
    }
    return m;
}

// Stops after the given number of steps or when the script is spent, whichever comes first. One
// step can use many bytes.
void Run(ShopQuestController& panel, Bytes& in, int steps)
{
    for (int step = 0; step < steps && !in.Done(); ++step) {
        const uint8_t op = in.Next();
        switch (op % 12) {
        case 0: panel.AcceptMessage(Find(in)); break;
        case 1: panel.AcceptMessage(Message("ItemUsed", Name(in))); break;
        case 2: panel.AcceptMessage(Message("UseItemOnShopAura", Name(in))); break;
        case 3: panel.AcceptMessage(Message("GetShopItemFromTrain", Name(in))); break;
        case 4: {
            static const char* const moves[] = {"In", "Out", "OutNow", "ClearQuest", "CursorDisable",
                                                "CursorEnable", "Clear Quest Paper", "ClickOnQuestButterfly"};
            panel.AcceptMessage(Message(moves[in.Next() % 8]));
            break;
        }
        case 5: {
            static const char* const queries[] = {"Get Task List", "Is Item In Inventar", "GetHintPosition",
                                                  "IsHintUnderMouse", "GetItemTextureId",
                                                  "GetPosShopQuestItemByName", "Quest Command"};
            Message q(queries[in.Next() % 7], Name(in));
            q.getVariables().setString("Quest Message", in.Next() % 2 ? "Get Active Item" : "Other");
            panel.QueryState(q);
            break;
        }
        case 6: {
            // Keeps y within 0 to 127, the top strip of the screen, while x spans 0 to 1020.
            const IPoint p(int(in.Next()) * 4, int(in.Next() % 128));
            Core::InputState::mousePos = p;
            Core::InputState::rightDown = in.Next() % 5 == 0;
            panel.MouseMove(p);
            panel.MouseDown(p);
            // Half of the presses get no release, so later steps also run with a press still open.
            if (in.Next() % 2)
                panel.MouseUp(p);
            // The button state is global and would otherwise stay held during the following steps.
            Core::InputState::rightDown = false;
            break;
        }
        case 7: panel.Update(float(in.Next()) / 100.0f); break;
        case 8:
            panel.AcceptMessage(Message(in.Next() % 2 ? "Add Task" : "Hide Task", "T" + std::to_string(in.Next() % 4)));
            break;
        case 9: panel.AcceptMessage(Message("Start Quest Item Glow", Name(in))); break;
        case 10:
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            panel.Draw();
            renderDevice.EndScene();
            break;
        // Reached only by remainder 11, for example a byte of 23.
        default:
            panel.FinishQuest();
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size > 16 * 1024)
        return 0;
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    // Without a zero byte the whole input is settings and the script is empty, so Run takes no
    // step.
    const size_t settingsSize = zero ? size_t(zero - data) : size;
    fuzzsupport::InFolder in(world.folder);
    fuzzsupport::WriteFile(world.folder / ShopQuestController::kSettingsFile, data, settingsSize);
    Bytes script{data + settingsSize, size - settingsSize};
    // The script starts on the separator itself. Left in place, that zero would be read as step 0
    // and every script would begin with a find.
    if (!script.Done())
        script.Next();
    world.ranch->bytes = &script;

    TiXmlElement start("SavedQuest");
    gameInfo.SetSavedQuest(&start);
    {
        // The block destroys this panel before the second one is built, so the two never exist
        // together.
        ShopQuestController panel;
        panel.LoadSettings("Q", nullptr);
        Run(panel, script, 400);
        // Saves in whatever state the script left the panel, perhaps in the middle of a move; the
        // 30 frames after it add 3.0 of time.
        panel.SaveQuestProgress();
        for (int i = 0; i < 30; ++i)
            panel.Update(0.1f);
    }
    {
        // Rebuilt from what was saved.
        ShopQuestController panel;
        panel.LoadSettings("Q", nullptr);
        // Gets only what the first panel left over. Unless that one used up its 400 steps, the
        // script is already spent and just the load and one frame are tried.
        Run(panel, script, 400);
        panel.Update(0.5f);
    }
    // The script and the start element are locals, while the ranch and the game info outlive this
    // call, so both pointers are withdrawn before returning.
    world.ranch->bytes = nullptr;
    gameInfo.SetSavedQuest(nullptr);
    Core::InputState::Clear();
    return 0;
}
