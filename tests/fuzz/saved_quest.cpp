// The saved quest and the quest paper's settings from outside. The input is
// taken as a profile's "SavedQuest" element: it is restored into a fixture
// quest (findable items of one name, an aura kind, a bench, "Potop"), the
// persons are walked back, the quest is saved twice and loaded again from
// what was saved. Then the input is written as QuestPaperSettings.xml and a
// paper gets "Add Task" and "Hide Task" runs, its tasks' text being the
// input's last line (any bytes). No item may end at a position that is not
// a number.
#include "base/GameInfo.h"
#include "controls/MyCursor.h"
#include "fauna/Dog.h"
#include "people/Tom.h"
#include "quests/QuestController.h"
#include "quests/QuestItems.h"
#include "quests/QuestPaper.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include "../game/ControlsTestSupport.h"

#include <tinyxml.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Stands in for the shop and the garden as a receiver of messages. Adding up the publisher's
// length makes every delivered message's string be read, and queries get an empty message back.
class Widget : public GUI::Widget
{
public:
    explicit Widget(const std::string& name) : GUI::Widget(name) {}
    void AcceptMessage(const Message& m) override { heard += m.getPublisher().size(); }
    Message QueryState(const Message&) override { return Message(); }
    std::size_t heard = 0;
};

void NoBox(const std::string&, const std::string&) {}

// Only the sizes are set and no pixels are loaded. Image and texture sizes are equal, so the
// picture fills its whole texture.
std::unique_ptr<Render::Texture> Picture(int w, int h)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = w;
    t->imageHeight = t->textureHeight = h;
    return t;
}

// The items refer to each other by name: the first "K" sends HIDE to "B" when found, and "A" waits
// for "K". Two items share the name "K", one shown and one hidden, so a lookup by that name meets
// a duplicate. Renaming one item means changing these references too.
const char* const kItems =
    "<Items type='FindQuestItem' name='K' texID='Box' x='100' y='50' yBound='0' angle='0' size='1' alpha='255' "
    "r='255' g='255' b='255' state='SHOW'><OnFoundMessages><message to='B' message='HIDE'/></OnFoundMessages>"
    "</Items>"
    "<Items type='FindQuestItem' name='K' texID='Box' x='300' y='60' yBound='0' angle='0' size='1' alpha='255' "
    "r='255' g='255' b='255' state='HIDE' FindSelf='true'/>"
    "<Items type='FindQuestItemWithAura' name='A' texID='Box' x='10' y='70' yBound='0' angle='0' size='1' "
    "alpha='255' r='255' g='255' b='255' state='SHOW'><ChangeOptions><Action><options nameWaitItem='K' "
    "nextName='N' nextTex='T'/></Action></ChangeOptions></Items>"
    "<Items type='QuestItemBench' name='B' texID='Box' x='200' y='80' yBound='0' angle='0' size='1' alpha='255' "
    "r='255' g='255' b='255' state='SHOW'/>"
    "<Items type='StaticQuestItem' name='Potop' texID='Box' x='400' y='90' yBound='0' angle='0' size='1' "
    "alpha='255' r='255' g='255' b='255' state='HIDE'/>";

struct World {
    World()
    {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        // The process id keeps fuzzers running side by side out of each other's files.
        folder = base + "/hm_fuzz_saved_quest_" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        std::ofstream("fx.xml") << "<Effects version=\"1\"><Effect name=\"Quest_Not_Found\"/>"
                                   "<Effect name=\"Quest\"/></Effects>";
        LoadEffectLibrary("fx.xml", "Common");
        // Both quests hold the same items and the same script name, so whichever one the profile
        // names, the fixture is the same.
        std::ofstream("Quest_Settings.xml") << "<Quests><Quest name='Q' scriptName='Q'>" << kItems
                                            << "</Quest><Quest name='Iter2History1' scriptName='Q'>" << kItems
                                            << "</Quest></Quests>";
        shelf.Add("Box", Picture(40, 20));
        Core::OpenLuaState();
        // These Lua functions only count their calls; "Q" is the scriptName given to both quests
        // above.
        RunLuaString("Calls = 0 function Q(m) Calls = Calls + 1 end "
                     "function AfterQuestISpyFunc() Calls = Calls + 1 end "
                     "function SayGoToPointToPers(v) Calls = Calls + 1 end");
        for (const char* name : {"Shop", "Garden"}) {
            auto* layer = new Layer(name);
            layer->AddWidget(new Widget(name));
            Core::guiManager().AddLayer(layer);
        }
        // The table holds raw pointers, so an entry is made only where none exists. RunPaper
        // assigns through these two pointers without checking them, so both must be here before
        // the first input runs.
        auto& texts = Core::GetTextTable().texts;
        for (const char* id : {"FuzzTask", "FuzzOther"})
            if (!texts.count(id))
                texts[id] = new TText("", "");
        gameInfo.setLocalBool("RunAfterQuestISpyFunc", true);
    }
    controlstest::PictureShelf shelf;
    MyCursor cursor;
    Tom tom;
    Dog dog;
    std::filesystem::path folder;
};

// Only NaN aborts; an infinite position passes.
void CheckPositions(QuestController& c)
{
    for (int i = 0; i < c.ItemCount(); ++i) {
        const QuestItem* item = c.Item(i);
        if (std::isnan(item->x) || std::isnan(item->y))
            std::abort();
    }
}

// The reader recurses once per nested element: inputs nest no deeper than a
// profile may.
bool Shallow(const std::string& text)
{
    // Counts tags without parsing: "<a><b/></a>" goes 1, 2, 1, 0. Openings of "<?" and "<!" don't
    // count, and the 33rd level open at once rejects the input.
    int depth = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '<' && text[i + 1] != '/' && text[i + 1] != '?' && text[i + 1] != '!')
            ++depth;
        else if ((text[i] == '<' && text[i + 1] == '/') || (text[i] == '/' && text[i + 1] == '>'))
            --depth;
        if (depth > 32)
            return false;
    }
    return true;
}

void RunSavedQuest(const std::string& input)
{
    // An input nested too deeply leaves the document empty, so the root is null and the quest
    // loads with no saved record. Parsing stops at the first zero byte, though the depth check
    // reads the whole input.
    TiXmlDocument document;
    if (Shallow(input))
        document.Parse(input.c_str());
    gameInfo.SetSavedQuest(document.RootElement());
    const std::string quest = gameInfo.GetSavedQuestName() == "Iter2History1" ? "Iter2History1" : "Q";
    QuestController c;
    c.LoadQuest(quest);
    CheckPositions(c);
    c.MovePersons();
    c.AcceptMessage(Message("Find Quest Item"));
    for (int i = 0; i < c.ItemCount(); ++i)
        c.Item(i)->AcceptMessage(Message("OnFindQuestItem", c.Item(i)->name));
    c.Update(0.5f);
    // The input's element is put back first, so the saves start from it and not from what the
    // steps above left. The load that follows then reads what the second save wrote.
    gameInfo.SetSavedQuest(document.RootElement());
    c.SaveQuest();
    c.SaveQuest();
    c.LoadQuest(quest);
    c.Update(2.0f);
    CheckPositions(c);
    c.ClearQuest();
    // Saving once more after the clear covers a controller whose quest has been cleared.
    c.SaveQuest();
}

void RunPaper(const std::string& input)
{
    // "ab\ncd" gives the settings "ab" and the text "cd". Without a line break the whole input
    // serves as both; with one at the very end the text is empty.
    const std::size_t cut = input.rfind('\n');
    const std::string settings = cut == std::string::npos ? input : input.substr(0, cut);
    const std::string text = cut == std::string::npos ? input : input.substr(cut + 1);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // paper is constructed.
    std::ofstream("QuestPaperSettings.xml", std::ios::binary | std::ios::trunc) << settings;
    auto& texts = Core::GetTextTable().texts;
    *texts["FuzzTask"] = TText("", text);
    *texts["FuzzOther"] = TText("", text + text);

    QuestPaper paper;
    // Repeated ids add a task that may still be on the paper, and "Missing" is not among the texts
    // made in World.
    const char* const ids[] = {"FuzzTask", "FuzzOther", "FuzzTask", "Missing", "FuzzOther"};
    for (int round = 0; round < 3; ++round) {
        for (const char* id : ids) {
            Message add("Add Task", id);
            // The first round sends no delay, the second 0.3 and the third NaN.
            if (round > 0)
                add.getVariables().setFloat("delay", round == 1 ? 0.3f : NAN);
            paper.AcceptMessage(add);
            paper.Update(0.05f);
        }
        paper.AcceptMessage(Message("Hide Task", ids[round]));
        // Steps 4, 13, 22 and 31 are long ones, so a round runs 4 * 1.5 + 36 * 0.1 = 9.6 seconds.
        for (int step = 0; step < 40; ++step)
            paper.Update(step % 9 == 4 ? 1.5f : 0.1f);
        TiXmlElement saved("SavedQuest");
        paper.SaveTasks(&saved);
        paper.GetTaskList();
        if (round == 1)
            paper.ClearAll();
        else
            paper.Clear();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for later ones, so the texts, layers and Lua state carry
    // over between inputs.
    static World world;
    if (size > 64 * 1024)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Set again for each input because the settings files are opened by relative names.
    std::filesystem::current_path(world.folder);
    RunSavedQuest(input);
    RunPaper(input);
    Core::effectObserver().Update(0.0f);
    return 0;
}
