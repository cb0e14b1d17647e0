// The match-3 background's files from outside. The first byte chooses which
// file the rest of the input becomes: 0 "Fon_ObjectsSettings.xml", 1
// "Fon_Objects.xml", anything else the sound-cue file "cues.txt" that every
// background names; the other files keep a small valid form (with bees,
// butterflies, bugs and a plane on the first background). The widget loads
// them, shows each background with its sounds, is fed 300 updates with
// mouse strokes and developer keys, and draws on an offscreen display.
// Pictures "a" (opaque) and "b" (its left half clear) stand for any named
// picture.
#include "match3/background/BackGroundWidget.h"
#include "base/GameInfo.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "core/Log.h"
#include "core/Message.h"
#include "render/RenderDevice.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The names tie this text to kObjects: "w", "q" and "s" appear in both, and a rename in one must
// be made in the other. The bee path "begin" leads on to "n" and from there to "end". One
// butterfly link has the number 7, though only points 0 and 1 are described, so a link to nothing
// is covered even when another file is the fuzzed one.
const char* const kSettings =
    "<S><Purchases><Purchase name=\"p\"><Specimen><Object name=\"Unvisible\"/></Specimen>"
    "<Specimen><Object name=\"w\"/><Object name=\"q\"/></Specimen></Purchase></Purchases>"
    "<LevelsInfo><Level fonSoundFile=\"cues.txt\" countBugs=\"3\" countBattefly=\"2\"><Purchase name=\"p\" "
    "number=\"0\"/><BugPlaces><Place type=\"Polygon\" size=\"1\"><Point x=\"0\" y=\"0\"/><Point x=\"3\" y=\"0\"/>"
    "<Point x=\"1\" y=\"2\"/></Place><Place type=\"Spline\" size=\"0.5\"><Point x=\"50\" y=\"50\"/>"
    "<Point x=\"90\" y=\"60\"/></Place><Place type=\"Unvisible\"><Point x=\"9\" y=\"9\"/></Place></BugPlaces>"
    "<ButterflyPoints Number=\"1\" name=\"w\"><Point x=\"100\" y=\"100\" z=\"50\"/><OtherObject num=\"0\"/>"
    "</ButterflyPoints><ButterflyPoints Number=\"0\"><Point x=\"200\" y=\"90\" x2=\"220\"/>"
    "<OtherObject num=\"1\"/><OtherObject num=\"7\"/></ButterflyPoints><HivePoints><Point x=\"5\" y=\"5\"/>"
    "</HivePoints><BeeSpline name=\"begin\" bee_count=\"2\" fasten_begin=\"0\" name_next=\"n\" time=\"0.3\">"
    "<Point x=\"5\" y=\"5\"/><Point x=\"80\" y=\"90\" z=\"300\"/></BeeSpline><BeeSpline name=\"n\" "
    "name_next=\"end\" use_bound=\"\" time=\"0.2\"><Point x=\"80\" y=\"90\"/><Point x=\"5\" y=\"5\"/>"
    "</BeeSpline></Level>"
    "<Level fonSoundFile=\"cues.txt\"><Purchase name=\"p\" number=\"1\"/></Level>"
    "<Level fonSoundFile=\"cues.txt\"/><Level fonSoundFile=\"cues.txt\"/><Level fonSoundFile=\"cues.txt\"/>"
    "</LevelsInfo><Waters><Water name=\"w\" tex=\"b\" texFon=\"a\" w=\"100\" h=\"50\" Scale=\"2\" sX1=\"0.1\"/>"
    "</Waters><Plane><Trajectory flag=\"1\" speed=\"900\"><Point x=\"-50\" y=\"500\"/><Point x=\"900\" "
    "y=\"520\"/></Trajectory><FlagInfo flagStaticZone=\"10\"><Harmonic amplitude=\"5\" frequency=\"2\"/>"
    "</FlagInfo></Plane><Strips><Strip name=\"s\" Texture=\"b\" Scale1=\"2\" Speed1=\"1\" ySpeed=\"4\" alpha=\"200\">"
    "<Keys><Key x=\"0\" y=\"10\" Height=\"5\"/><Key x=\"300\" y=\"30\" Height=\"8\"/></Keys></Strip></Strips></S>";

// Only two levels are described, against five in kSettings, so the later backgrounds run without
// objects of their own. The pictures named here are just "a" and "b", the two on the shelf.
const char* const kObjects =
    "<O><Levels><Level><object type=\"M3BackObject\" texID=\"a\" yBound=\"9\"/>"
    "<object type=\"M3BackPlane\" delay=\"0.5\"/><purchase type=\"FonHive\"/>"
    "<object type=\"Strip\" name=\"s\" yBound=\"4\"/><object type=\"Windmill\" texID=\"a\" radius=\"5\" "
    "friction=\"0.9\" speedMax=\"50\"/><purchase type=\"Pendent\" name=\"q\" texID=\"b\" x=\"10\" y=\"10\" "
    "angleMax=\"5\"/><purchase type=\"Water\" name=\"w\"/></Level>"
    "<Level><object type=\"Vegetable\" texID=\"b\" x=\"20\" y=\"20\" scale=\"1\"/>"
    "<object type=\"M3BackBrigeString\" texID=\"a\" lenWave=\"7\" speedWind=\"3\" amplitude=\"4\"/>"
    "<object type=\"Branch\" texID=\"b\" amplitude=\"3\" timeScale=\"1\" disturb=\"1\"/>"
    "<object type=\"CloudShade\" texID=\"a\" speed=\"900\" alpha=\"80\"/>"
    "<object type=\"M3BackCloud\" texID=\"b\" speed=\"-300\"/></Level></Levels></O>";

// One cue with a pause and one that loops, so that both ways of playing are asked for.
const char* const kCues = "[Birds]\nvolume=0.5\npause=0.1\n[Wind]\nloop=1\n";

// Writes into the current folder and empties an older file first, so a short input leaves no tail
// of a longer one. The size is passed along because the input may contain zero bytes. The result
// is false when the file cannot be opened.
bool WriteBytes(const char* name, const char* data, size_t size)
{
    FILE* f = std::fopen(name, "wb");
    if (f == nullptr)
        return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

bool WriteText(const char* name, const char* text)
{
    return WriteBytes(name, text, std::string(text).size());
}

// No sound device: the cues' samples go nowhere.
class Silence : public CueSounds
{
public:
    // Registers itself as the receiver of the cues, so it must outlive the widgets that play them;
    // the static World holds it.
    Silence() { SetCueSounds(this); }
    // Both ways of playing return -1 in place of a sample's number, and the calls that would
    // change a sample ignore their arguments.
    int PlaySample(const std::string&) override { return -1; }
    int PlayLoop(const std::string&, float) override { return -1; }
    void SetVolume(int, float) override {}
    void SetPan(int, float) override {}
    void FadeTo(int, float, float) override {}
};

class Background : public BackGroundWidget
{
public:
    Background() : BackGroundWidget("BackGroundWidget") {}
    // Public, so that Use can change from outside what the protected override below reports to the
    // widget.
    int iteration = 1;

protected:
    int GardenIteration() const override { return iteration; }
};

// The members are built in the order of their declaration, before the constructor's body runs, so
// the display and the shelf exist when the pictures are added.
struct World {
    World()
    {
        shelf.Add("a", controlstest::Solid(32, 16, Color(200, 100, 0)));
        shelf.Add("b", controlstest::MakePicture(16, 16, [](int x, int) {
                      return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
        // Shared memory, where there is any, spares the disk the three files written for each
        // input. The process number in the folder's name keeps fuzzers running side by side from
        // overwriting each other's files.
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        folder = base + "/hm_fuzz_background_" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
    }
    fuzzsupport::OffscreenScreen display{"background fuzz", 320, 240};
    controlstest::PictureShelf shelf;
    Silence silence;
    std::filesystem::path folder;
};

void Use(Background& widget)
{
    widget.LoadObjects();
    // Turned on for the whole run and off again at the end, because gameInfo outlives the widget
    // and the next input must start without it.
    gameInfo.setGlobalBool("DevMode", true);
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    for (int level = 0; level < BackGroundWidget::kLevelCount; ++level) {
        // The level and the iteration are both set before "Init", so the background starts with
        // matching values: level 0 with iteration 1, level 4 with iteration 5.
        widget.SetLevel(level);
        widget.iteration = level + 1;
        widget.AcceptMessage(Message("Init"));
        // 60 updates a background: 300 in all.
        for (int frame = 0; frame < 60; ++frame) {
            // One step of 200 among steps of 0.3 makes timers run far past their end in a single
            // update; the frames after it show whether the state still holds.
            widget.Update(frame == 2 ? 200.0f : 0.3f);
            // The stroke starts at (5, 12) and by frame 8 reaches (325, 252), past the 320 × 240
            // display, so most moves lie outside it.
            widget.MouseMove(IPoint(5 + frame * 40, 12 + frame * 30));
            widget.MouseDown(IPoint(20, 20));
            widget.MouseUp(IPoint(20, 20));
            widget.Draw();
        }
        widget.AcceptMessage(Message("Finish"));
    }
    // The keys come after the last "Finish", with the last level still set. The update and the
    // drawing that follow then run on whatever the keys changed.
    for (const char* key : {"43", "45", "103", "111", "105"})
        widget.AcceptMessage(Message("KeyPress", key));
    widget.Update(0.1f);
    widget.Draw();
    renderDevice.End2D();
    renderDevice.EndScene();
    gameInfo.setGlobalBool("DevMode", false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    // Without a first byte there is no choice of file.
    if (size == 0)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data) + 1;
    const size_t length = size - 1;
    // The widget reads its files from the current folder; the fuzzer's own
    // paths are relative to the folder it was started in.
    const std::filesystem::path started = std::filesystem::current_path();
    // The file names below are relative, so the change of folder has to come before the writing
    // and last until the widget is gone.
    std::filesystem::current_path(world.folder);
    const char* const names[] = {"Fon_ObjectsSettings.xml", "Fon_Objects.xml", "cues.txt"};
    const char* const texts[] = {kSettings, kObjects, kCues};
    // Bytes 0 and 1 choose the two XML files, and 2 to 255 the cues.
    const int chosen = data[0] < 2 ? data[0] : 2;
    bool written = true;
    // All three files are written anew for each input, otherwise the bytes of an earlier one would
    // stay in a file not chosen now. After a failure the remaining writes are skipped and the
    // widget is not run.
    for (int i = 0; i < 3; ++i)
        written = written && (i == chosen ? WriteBytes(names[i], bytes, length) : WriteText(names[i], texts[i]));
    if (written) {
        // The progress belongs to the global gameInfo, so it is saved here and put back
        // afterwards. The fixed one is set before the widget is built, so each input starts from
        // the same garden.
        const std::string progress = gameInfo.GetGardenProgress();
        gameInfo.SetGardenProgress("13000000200000000000");
        {
            // The inner block destroys the widget while the fixed progress and the fuzz folder are
            // still in force.
            Background widget;
            Use(widget);
        }
        gameInfo.SetGardenProgress(progress);
    }
    std::filesystem::current_path(started);
    return 0;
}
