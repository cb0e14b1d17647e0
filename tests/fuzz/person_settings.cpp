// A person's settings file and its action queue from outside. The input up
// to the first zero byte is the settings file of a test person (read with
// the common reader); the bytes after it drive 300 frames on a small walk
// grid: each frame takes one operation byte and its argument bytes (waits,
// endless waits, talk waits, counted and reversed animations, walks, named
// walks, messages attached to the start, the course and the end of the last
// action, placing, talk items, dialog states, saving and restoring the
// queue, taking and dropping objects, going into the house), then updates
// the person. The messages come back to the person, whose handler may place
// it (emptying the queue), clear, append, insert, finish or cut the queue
// while an action starts or ends. The animations "A0" .. "A4" have frames;
// every other name the file gives has none.
#include "people/PersParent.h"

#include "../support/BlankFrames.h"
#include "../support/TestPerson.h"

#include "core/Log.h"
#include "render/StreamingAnimation.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

void NoBox(const std::string&, const std::string&) {}

// A 24 x 24 grid, 10 px apart from (0, 0): a closed block in the middle, a
// raised ring, and a strip only the dog may use.
std::string GridXml()
{
    std::string xml = "<root>";
    for (int line = 0; line < 24; ++line) {
        xml += "<Line>";
        for (int cell = 0; cell < 24; ++cell) {
            const bool closed = line >= 9 && line <= 14 && cell >= 9 && cell <= 12;
            const int h = (line == 4 || cell == 18) ? 12 : 0;
            const int owner = line == 20 ? 2 : 4;
            xml += "<Elem x=\"" + std::to_string(10 * cell) + "\" y=\"" + std::to_string(10 * line) + "\" t=\"" +
                   (closed ? "0" : "1") + "\" numPerson=\"" + std::to_string(owner) + "\" h=\"" +
                   std::to_string(h) + "\" yBound=\"" + std::to_string(line) + "\"/>";
        }
        xml += "</Line>";
    }
    return xml + "</root>";
}

struct World {
    World()
    {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        const std::filesystem::path folder = base + "/hm_fuzz_person_" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        const std::filesystem::path started = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        if (FILE* f = std::fopen("PathMap.xml", "wb")) {
            const std::string grid = GridXml();
            std::fwrite(grid.data(), 1, grid.size(), f);
            std::fclose(f);
        }
        PersParent::mapsLoaded = true;
        PersParent::LoadPathMap();
        std::filesystem::current_path(started);
        std::filesystem::remove_all(folder);
    }
};

// The argument bytes of the operations; zeros once the input is used up.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool More() const { return at < size; }
    int Next() { return at < size ? data[at++] : 0; }
    float Time() { return Next() / 16.0f; }
    IPoint Point() { return IPoint(Next() - 8, Next() - 8); }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

const char* const kMessages[] = {"Move", "Clear", "Append", "Insert", "Finish", "Truncate", "TalkText",
                                 "ActiveTalkText", "FinishDialogAction", "Nothing"};
const char* const kAnimations[] = {"A0", "A3", "A7", "Jump", "Tutorial2", "Linda_Ochki0", ""};
const char* const kObjects[] = {"Leyka", "Vedro", "Box", "Shovel", "Nothing"};

Message PickMessage(Bytes& in)
{
    const int k = in.Next();
    return Message(kMessages[k % 10], kAnimations[(k / 10) % 7]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t settingsSize = zero ? size_t(zero - data) : size;
    std::vector<char> settings(data, data + settingsSize);
    Bytes in(zero ? zero + 1 : data + size, zero ? size - settingsSize - 1 : 0);

    persontest::TestPerson person(in.Next() & 1 ? "Linda" : "Walker", "A");
    person.ReadCommonSettingsText(settings, "fuzz");
    for (int d = 0; d < 5; ++d)
        person.animations["A" + std::to_string(d)] =
            std::make_shared<Render::StreamingAnimation>(std::make_shared<testsupport::BlankFrames>(1 + d, "fuzz"));
    person.onMessage = [&person](const Message& message) {
        const std::string& name = message.publisher;
        if (name == "Move")
            person.SetPosition(IPoint(10 * int(message.data.size()), 40));
        else if (name == "Clear")
            person.actions.clear();
        else if (name == "Append")
            person.Wait(0.2f);
        else if (name == "Insert")
            person.InsertAfterCurrent(ActionRecord());
        else if (name == "Finish")
            person.FinishCurrentAction();
        else if (name == "Truncate")
            person.truncatePending = true;
    };

    for (int frame = 0; frame < 300; ++frame) {
        float dt = 1.0f / 30.0f;
        if (in.More()) {
            const int op = in.Next();
            switch (op % 26) {
            case 0: person.Wait(op & 0x80 ? -1.0f : in.Time()); break;
            case 1: person.WaitOtherPerson(); break;
            case 2: person.WaitText(); break;
            case 3:
                person.AddAnimByCountAction(kAnimations[in.Next() % 7], in.Time(), in.Next() % 5, op & 0x80);
                break;
            case 4:
                person.AddReversedAnimAction(kAnimations[in.Next() % 7], in.Time(), in.Next() % 5, op & 0x80);
                break;
            case 5: {
                const IPoint to = IPoint(in.Next(), in.Next());
                person.WalkTo(to, in.Next() % 9 - 1, 0.5f + in.Time());
                break;
            }
            case 6: person.WalkToNamedPoint("Bench", in.Next() % 9 - 1, 1.0f); break;
            case 7: person.AddMessageToLastAction(PickMessage(in), in.Time() - 1.0f); break;
            case 8: person.AddStartMessageToLastAction(PickMessage(in)); break;
            case 9: person.AddEndMessageToLastAction(PickMessage(in)); break;
            case 10: person.SetPosition(IPoint(in.Next() - 8, in.Next() - 8) + in.Point()); break;
            case 11: person.talkQueue.push_back(TalkItem{"text", in.Time()}); break;
            case 12:
                if (!person.talkQueue.empty())
                    person.talkQueue.erase(person.talkQueue.begin());
                break;
            case 13: person.dialogState = in.Next() % 9; break;
            case 14: person.SaveQueueAndInterrupt(); break;
            case 15: person.RestoreSavedQueue(); break;
            case 16: person.RestartFirstAction(); break;
            case 17: person.truncatePending = true; break;
            case 18: person.AddTakeAction(kObjects[in.Next() % 5]); break;
            case 19: person.AddDropAction(kObjects[in.Next() % 5]); break;
            case 20: person.RunGoInHouse(op & 0x80 ? "" : "text", in.Time() - 1.0f); break;
            case 21: {
                ActionRecord action;
                action.type = in.Next() % 8;
                action.name = kAnimations[in.Next() % 7];
                action.target = IPoint(in.Next(), in.Next());
                person.InsertAfterCurrent(action);
                break;
            }
            case 22: person.UpdateActionQueue(); break;
            case 23: person.usableObjects[kObjects[in.Next() % 5]] = UsableObject(); break;
            case 24:
                person.direction = in.Next() % 8;
                person.mirrored = op & 0x80;
                person.ChooseDirectionAnim(kAnimations[in.Next() % 7]);
                break;
            default: dt = op & 0x80 ? 10.0f : in.Time(); break;
            }
        }
        person.Step(dt);
        person.ComputeWalkBlend();
    }
    return 0;
}
