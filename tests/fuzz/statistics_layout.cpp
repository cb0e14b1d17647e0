// The statistics screen's layout from outside: the input is the text of
// "Statistics.xml". The screen is started for each kind of level, counts a
// little, shows its figures, is fed time, clicks (within the delay and
// after it), the arrows and the developer's 'r', is closed and drawn, on an
// offscreen display. The tips are an empty one, one 2,000-character line and
// thirty lines.
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "statistics/Match3Statistic.h"

#include "../game/ControlsTestSupport.h"
#include "../support/BlankFrames.h"
#include "../support/FuzzSupport.h"

#include "core/DiskFiles.h"
#include "core/GameInfo.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "render/RenderDevice.h"
#include "render/TextTable.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class Shelf : public controlstest::PictureShelf
{
public:
    std::shared_ptr<Render::StreamingAnimation> GetStreamingAnimation(const std::string& name) override
    {
        if (name.find("Stroke") != std::string::npos) // one animation is missing
            return nullptr;
        return std::make_shared<Render::StreamingAnimation>(std::make_shared<testsupport::BlankFrames>(3, "fuzz"));
    }
};

// Hands out a new sample number for each play, counting up from 1 across all inputs, and reports
// samples as already finished, so nothing that waits for a sound to end is held up.
class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return next++; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
    void SetSampleVolume(int, float) override {}
    int next = 1;
};

struct Screen : GUI::Widget {
    using GUI::Widget::Widget;
    void AcceptMessage(const Message&) override {}
    Message QueryState(const Message& query) override
    {
        // The flag is read when the question is asked, so the layers built once in World answer
        // correctly for whichever variant the run has switched to.
        if (query.is("IsBonusLevel"))
            return Message("IsBonusLevel", gameInfo.IsBonusLevel() ? "True" : "False");
        if (query.is("CountStars"))
            return Message("Stars", "", 3);
        return Message();
    }
};

struct World {
    World()
    {
        // The pointer stays good for later inputs because silence is a member of the static World.
        SetGameSounds(&silence);
        shelf.Add("p", controlstest::Solid(16, 16, Color(200, 100, 0)));
        folder = fuzzsupport::OwnFolder("statistics").string();
        char here[4096];
        if (getcwd(here, sizeof here))
            home = here;
        for (const char* name : {"Match3", "BonusWidget"}) {
            Layer* layer = new Layer(name);
            layer->AddWidget(new Screen(name));
            Core::guiManager().AddLayer(layer);
        }
        Layer* layer = new Layer("Match3Statistic");
        for (const char* name : {"Stat_Left_Arrow", "Stat_Right_Arrow", "Caption"})
            layer->AddWidget(new Screen(name));
        Core::guiManager().AddLayer(layer);
        std::string thirty;
        for (int i = 0; i < 30; ++i)
            thirty += "line " + std::to_string(i) + "\n";
        const std::string tips[] = {"", std::string(2000, 'w'), thirty};
        // The keys count from 1: the empty tip is "Tips1", the long line "Tips2" and the thirty
        // lines "Tips3".
        for (int i = 0; i < 3; ++i)
            Core::GetTextTable().texts["Tips" + std::to_string(i + 1)] = new TText("", tips[i]);
        // Kept as a member because the root element handed to each widget belongs to this
        // document.
        doc.Parse("<Match3Statistic name='Statistic'><position x='100' y='50'/></Match3Statistic>");
    }
    std::string folder, home;
    fuzzsupport::OffscreenScreen display{"statistics fuzz", 256, 192, false};
    Silence silence;
    Shelf shelf;
    controlstest::CursorScope cursor;
    TiXmlDocument doc;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    // Without its own folder the run stops here; going on would write Statistics.xml into whatever
    // folder is current.
    if (world.folder.empty() || !SetCurrentDir(world.folder))
        return 0;
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // widget is created; trunc drops what a longer earlier input left.
    std::ofstream("Statistics.xml", std::ios::binary | std::ios::trunc)
        << std::string(reinterpret_cast<const char*>(data), size);
    SeedRandom(static_cast<uint32_t>(size));
    // NumOfTips runs from -1 to 3 and CurrentTips from 0 to 3. A size of 7 gives 1 and 3, a
    // current tip beyond the count; a size of 5 gives -1 and 1.
    gameInfo.setGlobalInt("NumOfTips", int(size % 5) - 1);
    gameInfo.setLocalInt("CurrentTips", int(size % 4));
    gameInfo.setGlobalBool("DevMode", true);

    renderDevice.BeginScene();
    renderDevice.Begin2D();
    const struct {
        bool bonus, relax;
        const char* type;
    } variants[] = {{false, false, "match3"}, {false, true, "match3"}, {false, false, "collector"},
                    {false, true, "collector"}, {true, false, "match3"}};
    for (const auto& v : variants) {
        gameInfo.SetBonusLevel(v.bonus);
        gameInfo.setLocalBool("RelaxMode", v.relax);
        gameInfo.setLocalString("next level type", v.type);
        // Created after the variant's settings are in gameInfo and destroyed before the next
        // variant changes them. The cast is unchecked; it is needed to reach record.
        std::unique_ptr<Match3Statistic> widget(
            static_cast<Match3Statistic*>(CreateMatch3Statistic(world.doc.RootElement())));
        widget->AcceptMessage(Message("FirstStartLayer"));
        widget->AcceptMessage(Message("start level"));
        widget->AcceptMessage(Message("stat", "chip die"));
        widget->AcceptMessage(Message("Set Chips Money", "1234"));
        // Set after "start level", so that message cannot overwrite them, and before "show", so
        // the figures are in place when the screen is shown.
        widget->record.timePass = 30;
        widget->record.levelTime = 100;
        widget->record.countGoldenCells = 7;
        widget->AcceptMessage(Message("show"));
        const IPoint points[] = {IPoint(400, 400), IPoint(365, 590), IPoint(120, 60)};
        // Twelve updates of 0.4 s make 4.8 s. Each point is clicked four times; even steps press
        // the right arrow, odd ones the left.
        for (int i = 0; i < 12; ++i) {
            widget->Update(0.4f);
            const IPoint& p = points[i % 3];
            widget->MouseMove(p);
            widget->MouseDown(p);
            widget->MouseUp(p);
            widget->AcceptMessage(Message(i % 2 ? "Left_Arrow_Press" : "Right_Arrow_Press"));
            // 114 is the character code of 'r'. It is sent once, after seven updates (2.8 s), with
            // clicks both before and after it.
            if (i == 6)
                widget->AcceptMessage(Message("KeyPress", "114"));
            widget->Draw();
        }
        widget->AcceptMessage(Message("Hide"));
        widget->Draw();
    }
    renderDevice.End2D();
    renderDevice.EndScene();
    renderDevice.Present();
    // Queued messages and the list of asked pictures outlive the run, so both are emptied to keep
    // them out of the next input.
    Core::messageManager.ClearAll();
    world.shelf.asked.clear();
    SetCurrentDir(world.home);
    return 0;
}
