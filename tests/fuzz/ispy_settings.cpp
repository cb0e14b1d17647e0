// The hidden-object screen's settings and saved levels from outside. Without
// a leading 'S' the input is "ISpySettings.xml"; with it, the rest is the
// player's saved level, resumed over fixed settings. A level starts, is
// played by "HotFind" with time, clicks and developer keys, drawn on an
// offscreen display, saved, and the screen is destroyed.
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "ispy/ISpyWidget.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "core/Log.h"
#include "core/XmlDepth.h"
#include "gui/ControllerManager.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Used only when the input is a saved level. Both levels share scene.xml and cues.txt, and the
// second also takes the association "g" from kScene and the dialog "D" that World writes, so these
// names must stay the same in all three places.
const char* const kSettings =
    "<ISpySettings><ScaleSpline><Point x='1'/><Point x='1.2'/></ScaleSpline>"
    "<FlyScaleSpline><Point x='1'/><Point x='0.5'/></FlyScaleSpline><DefaultCount value='6'/>"
    "<LevelMap><level id='Ch1' resourceGroup='G' path='scene.xml' soundFile='cues.txt'/>"
    "<level id='Ch2' resourceGroup='G' path='scene.xml' soundFile='cues.txt' group='g' dialog='D'/></LevelMap>"
    "<Interface><Layers><layer type='panel' up='false' x='0' y='0' shiftY='40' deltaTime='2' textureId='Box'>"
    "<Buttons><Button name='B'><position x='5' y='5'/><textures normal='Box' active='Box' pressed='Box'/></Button>"
    "</Buttons></layer><layer type='hintbank' up='true' x='0' y='0' shiftY='-40' deltaTime='2'/>"
    "<layer type='panel' up='true' x='0' y='700' shiftY='0' deltaTime='1' drawOnlyInWideScreen='true'/>"
    "<layer type='panel' up='true' x='900' y='0' shiftY='0' deltaTime='1'><Buttons>"
    "<Button name='MenuButton'><position x='0' y='0'/><textures normal='Box'/></Button>"
    "<Button name='HelpButton'><position x='0' y='40'/><textures normal='Box'/></Button></Buttons></layer>"
    "</Layers></Interface><Customers shiftY='-100' deltaTime='2'>"
    "<Customer font='arial' x='100' y='50'/><Customer font='arial' x='300' y='50'/>"
    "<Info textId_0='a' textId_2='b' font='arial' x='500' y='20'><text begin='1' end='3' id='c'/></Info>"
    "<Line texID='Box' x='0' y='0'/></Customers></ISpySettings>";

// "g" ties the single picture "a" to the group "cups", whose members are c1 and c2. The pictures
// stand 100 apart and "Box" is 24 wide, so at zoom 1 none overlaps its neighbour.
const char* const kScene =
    "<scene><associations><association name='g'><numeral value='a'/><numeral value='cups'/></association>"
    "</associations><groups><group name='cups'><numeral value='one'/><numeral value='two'/></group></groups>"
    "<objects>"
    "<picture objectId='a' textureId='Box' x='100' y='300' angle='0' xZoom='1' yZoom='1' alpha='255' name='A'/>"
    "<picture objectId='b' textureId='Box' x='200' y='300' angle='0' xZoom='1' yZoom='1' alpha='255' name='B'/>"
    "<picture objectId='c1' textureId='Box' x='300' y='300' angle='0' xZoom='1' yZoom='1' alpha='255' group='cups'/>"
    "<picture objectId='c2' textureId='Box' x='400' y='300' angle='0' xZoom='1' yZoom='1' alpha='255' group='cups'/>"
    "<picture objectId='d' textureId='Box' x='500' y='300' angle='0' xZoom='1' yZoom='1' alpha='255' name='D'/>"
    "</objects></scene>";

// Built once and kept for all runs. Members are constructed in the order they are declared, before
// the constructor's body, so the display already exists when the pictures are added.
struct World {
    World()
    {
        // The name is the levels' resourceGroup "G" followed by the scene's textureId "Box"; the
        // plain "Box" below matches the textureId of the panels and buttons.
        shelf.Add("GBox", controlstest::Solid(24, 16, Color(200, 100, 0)));
        shelf.Add("Box", controlstest::Solid(24, 16, Color(0, 100, 200)));
        folder = fuzzsupport::OwnFolder("ispy_settings").string();
        std::ofstream(folder + "/scene.xml") << kScene;
        std::ofstream(folder + "/cues.txt") << "";
        std::ofstream(folder + "/DialogWindowBeforeISpy.xml") << "<r><Dialogs Name='D'><Phrase nameWindow='L' textId='t'/></Dialogs></r>";
        Core::guiManager().AddLayer(new Layer("Garden"));
        gameInfo.setActivePlayer("");
        char here[4096];
        if (!getcwd(here, sizeof here))
            std::abort();
        // Kept because each run works in the scratch folder and must return here, or relative
        // paths given to the fuzzer would no longer resolve.
        home = here;
    }
    fuzzsupport::OffscreenScreen display{"hidden-object screen fuzz"};
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds{1};
    std::string folder;
    std::string home;
};

// Time passes before the pointer acts, and drawing comes last so that it shows the result of this
// frame's clicks. The factors spread the points and the remainders keep them on a 1024 by 768
// screen: at step 8 the moving press is at (1048 % 1024, 568), that is (24, 568).
void Frame(ISpyWidget& screen, int step)
{
    // Twelve frames of 0.3 add up to 3.6, past the longest deltaTime of 2 in kSettings.
    screen.Update(0.3f);
    screen.MouseMove(IPoint(step * 97 % 1024, step * 53 % 768));
    screen.MouseDown(IPoint(937, 57));
    screen.MouseDown(IPoint(step * 131 % 1024, step * 71 % 768));
    screen.MouseUp(IPoint(0, 0));
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    screen.Draw();
    renderDevice.EndScene();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first call only, so whatever a run changes in shared state has to be put back
    // or set again by the next one.
    static World world;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const bool saved = !input.empty() && input[0] == 'S';
    const std::string text = saved ? input.substr(1) : input;
    // The program checks the nesting of a saved level before parsing it; the
    // settings are the game's own files and may name any file, so device
    // files are kept out of the run.
    if (XmlNestingDepth(text) > 64 || input.find("/dev") != std::string::npos ||
        input.find("/proc") != std::string::npos)
        return 0;
    if (chdir(world.folder.c_str()) != 0)
        std::abort();
    // The input's length decides, marker included: 8 bytes turn developer mode on, 9 turn it off.
    // The same bytes therefore always replay the same way.
    gameInfo.setBool("DevMode", size % 4 == 0);
    // gameInfo outlives the run, so a level saved by the previous input would otherwise be resumed
    // here.
    gameInfo.SetSavedLevel(nullptr);
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the screen is created.
    std::ofstream(world.folder + "/ISpySettings.xml", std::ios::binary) << (saved ? std::string(kSettings) : input);
    if (saved) {
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        // Text without a root element leaves the saved level null, and the run goes on without
        // one.
        if (doc.RootElement())
            gameInfo.SetSavedLevel(doc.RootElement());
    }

    auto* layer = new Layer("ISpyField");
    auto* screen = new ISpyWidget("ISpyField");
    layer->AddWidget(screen);
    Core::guiManager().AddLayer(layer);
    for (const char* name : {"FirstStartLayer", "init level", "OnHideCrossISpy"})
        screen->AcceptMessage(Message(name));
    // Twelve requests against the five pictures of kScene, so with the fixed scene the asking
    // continues beyond the number of pictures.
    for (int step = 0; step < 12; ++step) {
        screen->AcceptMessage(Message("HotFind"));
        // std::to_string takes the character as an int, so the message carries the key code as
        // decimal text: "114" here and "42" for the star below.
        if (step == 3)
            screen->AcceptMessage(Message("KeyPress", std::to_string('r')));
        if (step == 5)
            screen->AcceptMessage(Message("KeyPress", std::to_string('*')));
        // Saves in the middle of play, with six more frames to follow; the save after the loop
        // catches the final state.
        if (step == 6)
            screen->AcceptMessage(Message("SaveLevel"));
        Frame(*screen, step);
    }
    screen->AcceptMessage(Message("SaveLevel"));
    // The screen must not be used after this. The "Garden" layer goes too, so it is added again as
    // World first made it, and queued messages and controllers are cleared so that none carries
    // over into the next input.
    Core::guiManager().DeleteAllLayers();
    Core::guiManager().AddLayer(new Layer("Garden"));
    Core::messageManager.ClearAll();
    Core::controllerManager().Clear();
    if (chdir(world.home.c_str()) != 0)
        std::abort();
    return 0;
}
