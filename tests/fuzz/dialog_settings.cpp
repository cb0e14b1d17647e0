// The dialogue trees from outside. The input is DialogSettings.xml; every
// tree it gives (and one it does not) is started with each pair at the
// vertices -1, 0 and 99, and each start is followed by 200 rounds of ready
// and finished messages from the persons of the pair and from others, on
// Tom, the ranch hand and Linda; the dog is missing. The persons' lines
// come back as the scripts' "<Person>_TalkActionById", which the scripts
// answer with nothing, with a message to the person, or with an error.
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/PersController.h"
#include "people/Tom.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Random.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void NoBox(const std::string&, const std::string&) {}

struct World {
    World()
    {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        PersParent::mapsLoaded = true;
        Core::OpenLuaState();
        RunLuaString("function Tom_TalkActionById(id) end\n"
                     "function Vurir_TalkActionById(id) error('broken') end\n"
                     "function Linda_TalkActionById(id) end\n"
                     "function Linda_AcceptMessage(m) end\n"
                     "function Linda_FinishDialog() end\n"
                     "function PersOnClick(m) end\n");
    }
};

const char* const kPairs[] = {"Vurir_Tom", "Vurir_Dog", "Tom_Dog", "Linda", "Nobody"};
const char* const kPersons[] = {"Tom", "Vurir", "Dog", "Linda", ""};
const char* const kMessages[] = {"PersReadyToDialog", "FinishDialogAction", "UpdateDialogState", "ShowEditor"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    SeedRandom(1);
    Tom tom;
    LittlePeople hand;
    Linda linda;
    PersController controller;
    controller.LoadDialogs(&tom, &hand, nullptr, &linda);
    std::vector<char> text(data, data + size);
    controller.LoadDialogsText(text, "fuzz");

    std::vector<std::string> names;
    for (const auto& tree : controller.trees)
        names.push_back(tree.first);
    names.push_back("NoSuchTree");
    unsigned round = 0;
    for (const std::string& name : names) {
        for (const char* pair : kPairs) {
            for (int vertex : {-1, 0, 99}) {
                controller.StartDialogBetween(pair, name, vertex);
                for (int i = 0; i < 200; ++i, ++round) {
                    const char* person = kPersons[(round * 7 + i / 3) % 5];
                    controller.AcceptMessage(Message(kMessages[(round + i) % 4 == 3 ? 2 : (round + i) % 2], person));
                    if (round % 97 == 0)
                        controller.OnPersonClick(person);
                    if (round % 89 == 0)
                        controller.EndPairDialog();
                }
            }
        }
        controller.StartDialogTree(name, 0);
    }
    controller.editorShown = true;
    controller.EditorMouseDown(IPoint(60, 700));
    return 0;
}
