// GardenControls.xml and the spring's and road's elements from outside: the
// input is written as GardenControls.xml into a folder of its own, and a
// wall, a bed and a mail box read it; then the same bytes are read as the
// element of a spring, of a turned road and of a spring water. Each object
// starts appearing, is updated 300 times, drawn on an offscreen display and
// saved. Pictures "Box" and "Half" stand for any picture; the effects
// "Sparks", "Fish" and "ClickOnWater" exist.
#include "base/GameSounds.h"
#include "ranch/Garden.h"
#include "ranch/GardenWall.h"
#include "ranch/RanchBed.h"
#include "ranch/RanchRoad.h"
#include "ranch/RanchSpring.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "core/XmlDepth.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each sample gets the same handle, 1, and is reported as not playing, so code that waits for a
// sound to end never waits.
class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
    void SetSampleVolume(int, float) override {}
};

// Takes the place of the error box, so that an input that raises an error doesn't stop the run for
// an answer.
void NoBox(const std::string&, const std::string&) {}

struct World {
    World()
    {
        // The final 0 keeps a driver already chosen in the environment. This must come before the
        // window opens, as SDL reads the variable when its video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        window.Open("garden controls fuzz", 256, 192, true);
        // The logical screen is four times the window each way, so objects use 1024 x 768
        // coordinates while little is really drawn.
        renderDevice.SetLogicalSize(1024, 768);
        renderDevice.Create(256, 192, &window);
        shelf.Add("Box", controlstest::Solid(24, 16, Color(200, 100, 0)));
        shelf.Add("Half", controlstest::MakePicture(16, 16, [](int x, int) {
                      return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
        SetGameSounds(&sounds);
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        // The process number keeps fuzzers running side by side out of each other's files.
        folder = base + "/hm_fuzz_garden_controls_" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        // These names are relative, so the folder must be entered first. Each temporary stream
        // closes at the end of its statement, which leaves fx.xml complete before the effect
        // library reads it.
        std::ofstream("Purchases.xml") << "<R><Objects/><Purchases/></R>";
        std::ofstream("fx.xml") << "<Effects version=\"1\"><Effect name=\"Sparks\"/><Effect name=\"Fish\"/>"
                                   "<Effect name=\"ClickOnWater\"/></Effects>";
        LoadEffectLibrary("fx.xml", "Common");
    }
    Platform::GlWindow window;
    controlstest::PictureShelf shelf;
    Silence sounds;
    std::filesystem::path folder;
};

// Six of the 300 steps last 0.7 s and the rest 0.02 s, about 10 s in all, so both smooth motion
// and sudden jumps are covered. Drawing and clicks happen at steps 0, 60, 120, 180 and 240, the
// pointer going from (0, 0) to (720, 480).
void Drive(GardenObject& object)
{
    object.SetHighlight(1, 0.25f);
    for (int step = 0; step < 300; ++step) {
        object.Update(step % 50 == 49 ? 0.7f : 0.02f);
        if (step % 60 == 0) {
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            object.Draw();
            object.DrawAura(0.1f * static_cast<float>(step));
            object.DrawBlinking();
            renderDevice.EndScene();
            object.MouseMove(IPoint(step * 3, step * 2));
            object.MouseDown(IPoint(step * 3, step * 2));
        }
        // Halfway through, the highlight is set again with a large negative value, and the
        // remaining steps run on it.
        if (step == 150)
            object.SetHighlight(1, -1000.0f);
    }
    // The saved element belongs to no document and is thrown away; only the saving itself is
    // exercised.
    TiXmlElement element("Object");
    object.SaveToXml(&element);
}

// The parser works in place, so node and its texts point into buffer and document: a Parsed must
// outlive every use of its node. The node stays null when the text is nested too deeply, malformed
// or without an element.
struct Parsed {
    explicit Parsed(const std::string& text) : buffer(text.begin(), text.end())
    {
        // rapidxml reads up to a terminating zero, which the copied text lacks.
        buffer.push_back('\0');
        // Checked before parsing because rapidxml calls itself for nested elements, and deep
        // nesting could exhaust the stack.
        if (XmlNestingDepth(buffer.data(), buffer.size()) > 32)
            return;
        try {
            document.parse<0>(buffer.data());
        } catch (const rapidxml::parse_error&) {
            return;
        }
        node = document.first_node();
    }
    std::vector<char> buffer;
    rapidxml::xml_document<char> document;
    const GardenXmlNode* node = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::filesystem::current_path(world.folder);
    // Declared before the objects, so it is destroyed after them.
    Garden garden("Garden");
    {
        // The stream is closed at the end of this statement, so the objects below find the whole
        // file.
        std::ofstream(kGardenControlsFile, std::ios::binary) << text;
        // A fixed, valid element, so that in this half only the controls file varies.
        Parsed plain("<Object type='Wall' x='10' y='20' yBound='0' texID='Box' buyPause='0.1'/>");
        GardenWall wall(plain.node, "Fence");
        RanchBed bed(plain.node, "Bed0Eur");
        RanchMailBox box(plain.node, "MailBoxOld");
        Drive(wall);
        Drive(bed);
        Drive(box);
        // Removed so that the spring, road and water below run without it.
        std::filesystem::remove(kGardenControlsFile);
    }
    Parsed element(text);
    if (element.node) {
        RanchSpring spring(element.node, "Spring");
        RanchDunamicRoad road(element.node, "Road");
        RanchSpringWater water(element.node, "Water");
        Drive(spring);
        // The purchase arrives after the spring has run through all its steps.
        spring.AcceptMessage(Message("BuySpring"));
        Drive(road);
        Drive(water);
    }
    // The objects are gone by now, so this update meets whatever effects they left behind.
    Core::effectObserver().Update(0.01f);
    return 0;
}
