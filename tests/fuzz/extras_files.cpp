// The extras screen and the cross-promotion panel from outside: the input
// is the extras settings, then (split by zero bytes) the panel's switches,
// its settings, its link list and its resource list. Both are driven
// through their messages, updates, mouse sweeps and clicks and drawn on an
// offscreen display. The desktop's opener is recorded: every argument it
// gets must be a web link or a path inside the working folder. Nothing may
// turn a rope, an icon or a net into NaN.
#include "frontend/ExtrasWidget.h"
#include "frontend/MoreBrevantGamesWidget.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "base/GameInfo.h"
#include "core/Message.h"
#include "platform/Launch.h"
#include "render/RenderDevice.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A 4 x 4 opaque PNG: the branding folder's one picture.
const char kPicture[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04\x08\x06\x00"
    "\x00\x00\xa9\xf1\x9e\x7e\x00\x00\x00\x12\x49\x44\x41\x54\x78\xda\x63\x38\x91\x62\xf4\x1f\x19\x33\x90\x2e\x00"
    "\x00\x02\x97\x25\xd1\x99\x13\x12\xb7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// Set by World's constructor to the canonical path plus a closing slash. The slash keeps a sibling
// such as "workshop" from passing as something inside "work".
std::string workFolder;

// Any argument that fits none of the allowed forms aborts the run, so returning true only ever
// reports a permitted opening.
bool CheckOpening(const std::string& argument)
{
    // A longer text that starts with the folder's path counts as inside. The folder itself,
    // written without its slash, is let through by the last test below.
    const bool inside = argument.size() > workFolder.size() && argument.compare(0, workFolder.size(), workFolder) == 0;
    if (!Platform::IsWebLink(argument) && !inside && argument + "/" != workFolder)
        std::abort();
    return true;
}

// Built once and kept for every input. The display, shelf and sounds are members, so they are
// ready before the constructor's body adds pictures.
struct World {
    World()
    {
        for (const char* name : {"a", "board", "TrophyBackButtonNormal", "Bonus_Vegetable_Wallpapers"})
            shelf.Add(name, controlstest::Solid(40, 30, Color(200, 100, 0)));
        shelf.Add("rope", controlstest::Solid(8, 60, Color(150, 100, 50)));
        shelf.Add("net", controlstest::Solid(120, 90, Color(250, 250, 250)));
        // The two extremes of picture size, 2000 x 2000 and a single pixel, put scaling and layout
        // code under strain.
        shelf.Add("big", controlstest::Solid(2000, 2000, Color(250, 250, 250)));
        shelf.Add("tiny", controlstest::Solid(1, 1, Color(250, 250, 250)));
        // Columns 0 to 7 are fully clear and 8 to 15 opaque, so a point over this picture can fall
        // on either kind of pixel.
        shelf.Add("b", controlstest::MakePicture(16, 16, [](int x, int) {
                      return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
        const fs::path own = fuzzsupport::OwnFolder("extras_files");
        fs::create_directories(own / "work" / "Extras" / "Wallpapers");
        fs::create_directories(own / "brand");
        fuzzsupport::WriteFile(own / "work" / "Extras" / "Screensaver.txt", "note");
        // The length is passed because the picture contains zero bytes. The minus one drops the
        // zero that ends the string literal.
        fuzzsupport::WriteFile(own / "brand" / "p.png", std::string(kPicture, sizeof kPicture - 1));
        work = own / "work";
        // The folder must exist by now, since canonical throws on a missing path.
        workFolder = fs::canonical(work).string() + "/";
        // Installed after workFolder is filled: with an empty prefix, CheckOpening would take any
        // non-empty argument as inside.
        Platform::SetOpenerHook(&CheckOpening);
        SetBrandingFolder("../brand/");
    }
    fuzzsupport::OffscreenScreen display{"extras fuzz"};
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds{1};
    fs::path work;
};

void Draw(GUI::Widget& widget)
{
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    widget.Draw();
    renderDevice.EndScene();
}

// The pointer jumps about within x 50 to 949 and y 50 to 749. A press at frame 1 lands on (147,
// 111) and its release at frame 2 on (244, 172), so each pair acts as a drag. Counts that are
// multiples of five leave no press without its release.
void Frames(GUI::Widget& widget, int count, float dt)
{
    for (int i = 0; i < count; ++i) {
        const IPoint at(50 + (i * 97) % 900, 50 + (i * 61) % 700);
        widget.MouseMove(at);
        if (i % 5 == 1)
            widget.MouseDown(at);
        if (i % 5 == 2)
            widget.MouseUp(at);
        widget.Update(dt);
        // Drawing comes after the update and only on each eighth frame: ten frames draw at 0 and
        // 8, five frames only at 0.
        if (i % 8 == 0)
            Draw(widget);
    }
}

void CheckFinite(float v)
{
    if (!std::isfinite(v))
        std::abort();
}

void CheckExtras(const ExtrasWidget& screen)
{
    for (const auto& icon : screen.Icons()) {
        CheckFinite(icon->Angle());
        CheckFinite(icon->HangPoint().x);
        CheckFinite(icon->HangPoint().y);
        // Either rope may be missing, so null pointers are skipped.
        for (const auto& rope : {icon->rope1, icon->rope2})
            if (rope) {
                CheckFinite(rope->bend);
                CheckFinite(rope->velocity);
            }
        // Layers are of mixed types; the cast picks out the nets and gives null for the others.
        for (const auto& layer : icon->layers)
            if (auto* net = dynamic_cast<ExtrasSetka*>(layer.get())) {
                // A net's size must stay within 1 to 100 each way, whatever the settings ask for.
                if (net->rows < 1 || net->rows > 100 || net->columns < 1 || net->columns > 100)
                    std::abort();
                for (const FPoint& p : net->points) {
                    CheckFinite(p.x);
                    CheckFinite(p.y);
                }
            }
    }
}

// A part the input doesn't have comes back empty, so short inputs still run the whole sequence.
std::vector<char> Part(const std::vector<std::string>& parts, std::size_t i)
{
    return i < parts.size() ? std::vector<char>(parts[i].begin(), parts[i].end()) : std::vector<char>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    fuzzsupport::InFolder inWork(world.work);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The text between zeros becomes a part, empty ones included: "A", zero, zero, "B" gives "A",
    // "" and "B". The list always has at least one part, and those after the fifth are not used.
    for (;;) {
        const std::size_t zero = input.find('\0', start);
        parts.push_back(input.substr(start, zero == std::string::npos ? std::string::npos : zero - start));
        if (zero == std::string::npos)
            break;
        start = zero + 1;
    }

    ExtrasWidget screen("Extras", nullptr);
    std::vector<char> settings = Part(parts, 0);
    screen.LoadSettingsText(settings, "fuzz extras settings");
    // Updates and clicks reach the screen before it is told to appear.
    Frames(screen, 10, 0.05f);
    screen.AcceptMessage(Message("Appear"));
    Frames(screen, 30, 0.05f);
    for (const char* link : {"Wallpapers", "Soundtracks", "Screensaver"})
        screen.AcceptMessage(Message(link, "press"));
    // Icon names come from the loaded screen, so presses also reach icons that the fixed names
    // above don't cover.
    for (const auto& icon : screen.Icons())
        screen.AcceptMessage(Message(icon->name, "press"));
    screen.AcceptMessage(Message("StartPause"));
    Frames(screen, 5, 0.5f);
    screen.AcceptMessage(Message("EndPause"));
    screen.AcceptMessage(Message("Reset"));
    // Twenty steps of a whole second follow the reset, far coarser than the 0.05 s frames above,
    // to expose motion that grows without bound before the check.
    Frames(screen, 20, 1.0f);
    CheckExtras(screen);

    MoreBrevantGamesWidget panel("MoreBrevantGames", nullptr);
    std::vector<char> switches = Part(parts, 1), layout = Part(parts, 2), links = Part(parts, 3),
                      resources = Part(parts, 4);
    panel.LoadSettingsTexts(switches, layout, links, resources);
    panel.AcceptMessage(Message("Appear"));
    Frames(panel, 40, 0.05f);
    // Each icon is pressed one pixel in from its position, since the sweep in Frames may miss it.
    // Move, press and release share one point here, which makes a true click.
    for (const auto& icon : panel.icons) {
        const IPoint at(icon->position.x + 1, icon->position.y + 1);
        panel.MouseMove(at);
        panel.MouseDown(at);
        panel.MouseUp(at);
    }
    // The panel appears a second time after its icons were clicked, and is still updated for five
    // frames after its release.
    panel.AcceptMessage(Message("Appear"));
    Frames(panel, 10, 0.2f);
    panel.AcceptMessage(Message("Release"));
    Frames(panel, 5, 0.05f);
    return 0;
}
