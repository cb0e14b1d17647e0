// The customers' settings from outside. The first byte chooses what the rest
// of the input is: "CustomersSettings.xml" (0), "Match3Bubble_Settings.xml"
// (1) or a saved "Customers" element (2); the other files are small good
// ones written beside it. A widget reads its settings, starts a normal level
// and runs it with arrivals, golden cells and bubbles, ends it, starts a
// collector level, restores the saved customers, runs 3000 updates with
// arrivals and board messages, saves and is destroyed.
#include "customers/CustomerTable.h"
#include "customers/CustomersWidget.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "core/Log.h"
#include "core/Message.h"
#include "core/XmlDepth.h"

#include <tinyxml.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// The animations name bones of this skeleton: walk turns plecho2, while takeStart turns kist2 from
// 0 to 9 and takeEnd turns it back from 9 to 0.
const char* const kFigure = R"(<F><Skeleton>
  <Bone name="body" group="First"><position x="0" y="0"/><attributes globalAngle="0" x="0" y="0" textureFirst="a"/>
    <TextureChanger><texture name="a" textureId="a"/></TextureChanger>
    <Childs>
      <Bone name="plecho2" group="Second"><position x="5" y="5"/><attributes globalAngle="0" x="0" y="0" textureFirst="a"/>
        <TextureChanger><texture name="a" textureId="a"/></TextureChanger></Bone>
      <Bone name="kist2" group="Second"><position x="2" y="2"/><attributes globalAngle="0" x="0" y="0" textureFirst="a"/>
        <TextureChanger><texture name="a" textureId="a"/></TextureChanger></Bone>
    </Childs></Bone>
  </Skeleton>
  <DrawOrder><Bone nameBone="body"/><Bone nameBone="plecho2"/><Bone nameBone="kist2"/></DrawOrder>
  <SkeletalAnimations>
    <SkeletalAnimation name="walk" time="0.5"><OneBoneAnimation nameBone="plecho2">
      <angle><step time="0" angle="0"/><step time="1" angle="20"/></angle></OneBoneAnimation></SkeletalAnimation>
    <SkeletalAnimation name="takeStart" time="0.2"><OneBoneAnimation nameBone="kist2">
      <angle><step time="0" angle="0"/><step time="1" angle="9"/></angle></OneBoneAnimation></SkeletalAnimation>
    <SkeletalAnimation name="takeEnd" time="0.2"><OneBoneAnimation nameBone="kist2">
      <angle><step time="0" angle="9"/><step time="1" angle="0"/></angle></OneBoneAnimation></SkeletalAnimation>
  </SkeletalAnimations></F>)";

// Builds one customer's element. flags is raw attribute text and goes into the tag unchanged, so
// it must bring its own quotes. The rest has to match what World writes: busketName 1 is in
// CustomerBuskets.xml, figure.xml is kFigure, and every state plays its walk animation.
std::string Customer(const char* name, const char* flags)
{
    return std::string("<Customer customerName='") + name + "' busketName='1' " + flags +
           " walk_home_scale='2'><bubble_pos x='0' y='200'/><SkeletalAnimation path='figure.xml'/><States>"
           "<State name='STATE_GOIN'><anim name='walk'/></State><State name='STATE_STAND'><anim name='walk'/></State>"
           "<State name='STATE_STAND_BUSKET'><anim name='walk'/></State><State name='STATE_GO_OUT'>"
           "<anim name='walk'/></State></States></Customer>";
}

// Three customers that differ in name and flags, and one collector level that uses a and b. The
// level's id 1 is the value World stores as CurCollectorLevel; its purchases 1 and 2 are among the
// vegetable ids 1 to 5 that World writes.
std::string GoodSettings()
{
    return "<R><CustomersSettings><firstCustomer x='900' y='20'/></CustomersSettings>" +
           Customer("a", "enable_busket='true' enable='true'") + Customer("b", "enable_rucksack='true' enable='true'") +
           Customer("c", "with_nachalo_anim='true' enable='true'") +
           "<CustomersCollectorLevels><Level id='1'>"
           "<Customer id='1'><customerName value='a'/><purchase value='1'/><chipsCount value='2'/><CustomerPos x='300'/></Customer>"
           "<Customer id='2'><customerName value='b'/><purchase value='2'/><chipsCount value='1'/><CustomerPos x='600'/></Customer>"
           "</Level></CustomersCollectorLevels></R>";
}

const char* const kBubble = "<B><Bubble move_scale='2'><spline_size value='0'/><spline_size value='1'/>"
                            "<frame_inner top='2' bottom='2' right='2' left='2'/></Bubble></B>";
// The name a is one of the customers in GoodSettings. When the settings come from the input, that
// customer may not exist.
const char* const kSaved = "<Customers maxCountCustomers='1'><Customer Name='a' CountVeg='1'/></Customers>";

// Built once and shared by all inputs. It writes the files that stay the same; the two settings
// files are written again for each input.
struct World {
    World()
    {
        appLog.Open("/dev/null", false);
        folder = fuzzsupport::OwnFolder("customers");
        std::ofstream(folder / "figure.xml") << kFigure;
        std::ofstream(folder / "CustomerBuskets.xml") << "<C><CustomerBusket name='1'/></C>";
        std::string kinds;
        for (int k = 1; k <= 5; ++k)
            kinds += "<Vegetable id='" + std::to_string(k) + "' minAngle='0' maxAngle='0' scale_min='1' "
                     "scale_max='1'><Pos x='0' y='0'/><Pos x='10' y='0'/><Pos x='20' y='0'/><Pos x='30' y='0'/></Vegetable>";
        std::ofstream(folder / "VegetablesOnTable.xml")
            << "<V><Settings><PosFirstKuchi x='100' y='100'/><ShiftKuchi x='120' y='0'/></Settings>" << kinds
            << "<FlyVegetable dy='100' d2y='-400' timeScaleFly='4'/></V>";
        gameInfo.setActivePlayer("");
        gameInfo.ShowHint("FirstMatch33");
        gameInfo.setLocalInt("CurCollectorLevel", 1);
    }
    ~World()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds{3};
    std::filesystem::path folder;
};

void Golden(CustomersWidget& widget, int i)
{
    Message golden(i % 2 ? "KillGoldenCell" : "BeeKillGoldenCell");
    // The remainder keeps the number between 1 and 6: i = 20 gives 1 + 2, so chip3.
    golden.getVariables().setString("nameAnim", "chip" + std::to_string(1 + i % 6));
    golden.getVariables().setPoint("pos", IPoint(400, 400));
    widget.AcceptMessage(golden);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 1 || size > 64 * 1024)
        return 0;
    // The remainder makes any first byte a valid choice: 5 gives 2, a saved element. The size
    // check above ensures that this byte exists.
    const int mode = data[0] % 3;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (XmlNestingDepth(input) > 64)
        return 0;

    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(world.folder);
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before Init. Opening them also empties them, so nothing of an earlier input
    // remains.
    std::ofstream("CustomersSettings.xml") << (mode == 0 ? input : GoodSettings());
    std::ofstream("Match3Bubble_Settings.xml") << (mode == 1 ? input : std::string(kBubble));
    TiXmlDocument saved;
    saved.Parse(mode == 2 ? input.c_str() : kSaved);
    {
        // The block ends before the old folder is restored, so the widget's destructor still runs
        // in this one.
        CustomersWidget widget;
        widget.script = [](const Message&) {};
        widget.Init();
        widget.StartLevel(60.0f, false);
        float wait = 0.0f;
        for (int i = 0; i < 600; ++i) {
            if (i % 20 == 0)
                Golden(widget, i);
            if (i % 150 == 0) {
                Message bubble("SetCustumerBubble", i % 300 ? "any" : "a");
                bubble.getVariables().setString("text_id", "x");
                widget.AcceptMessage(bubble);
            }
            // UpdateQueue returns the time until its next call. The first step already brings wait
            // below zero and calls it; a result of 1.0 then means a pause of about 20 steps, and
            // zero or less means a call on the next step.
            wait -= 0.05f;
            if (wait <= 0.0f)
                wait = widget.UpdateQueue();
            widget.Update(0.05f);
        }
        widget.IsUnderMouse(IPoint(500, 60));
        widget.SetFinishMode();
        // Ten seconds in finish mode, with the queue still asked every half second.
        for (int i = 0; i < 200; ++i) {
            widget.Update(0.05f);
            if (i % 10 == 0)
                widget.UpdateQueue();
        }

        // The same widget starts again without Destroy or a second Init, so this start meets
        // whatever the normal level left behind.
        widget.StartLevel(60.0f, true);
        // RootElement is null when the text held no element, and that null is passed on.
        widget.LoadLevelCustomers(saved.RootElement());
        // A step of zero length runs the update on the restored customers before any time passes.
        widget.Update(0.0f);
        for (int i = 0; i < 3000; ++i) {
            if (i % 40 == 0)
                widget.UpdateQueue();
            // Every 25 steps a match is sent, in turn chip2 (0, 50, 100) and chip1 (25, 75, 125).
            if (i % 25 == 0) {
                Message match("MatchCollectorVegetable");
                match.getVariables().setString("nameAnim", i % 50 ? "chip1" : "chip2");
                match.getVariables().setPoint("pos", IPoint(300, 500));
                widget.AcceptMessage(match);
            }
            if (i == 1500)
                widget.AcceptMessage(Message("CloseBuble"));
            widget.Update(1.0f / 60.0f);
        }
        // The saved element is only a target to write into and is dropped at the end of the block.
        // Saving comes before Destroy, and the destructor then runs on a widget already destroyed
        // by hand.
        TiXmlElement level("SavedLevel");
        widget.SaveCustomers(&level);
        widget.Destroy();
    }
    std::filesystem::current_path(started);
    return 0;
}
