// Customer figures from outside: the input is a document whose first
// "Customer" element is a customer's settings and whose first
// "CustomerBusket" element is its basket. The figure loads (its skeleton is
// "figure.xml", written beside it, or any missing file the input names),
// prepares visits in normal and collector mode as a basket walker, a waggon
// and a lorry, enters every state, gets every queue message with and without
// its variables, runs 600 updates and is drawn.
#include "customers/CustomerTable.h"
#include "customers/CustomersWidget.h"
#include "base/GameSounds.h"
#include "customers/SkeletalCustomer.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "core/Log.h"
#include "core/Message.h"
#include "core/XmlDepth.h"
#include "render/RenderDevice.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Seven bones on two pictures: body is the root and the other six hang from it. The names are tied
// to the code below: the ids a and b are on World's picture shelf, "vegetable" is the text each
// message carries, and "11" is the animation AddAnimByCountAction asks for. Renaming one here
// means renaming it there too.
const char* const kFigure = R"(<F><Skeleton>
  <Bone name="body" group="First"><position x="0" y="0"/><attributes globalAngle="0" x="0" y="0" textureFirst="a"/>
    <TextureChanger><texture name="a" textureId="a"/></TextureChanger>
    <Childs>
      <Bone name="plecho" group="Second"><position x="5" y="5"/><attributes globalAngle="0" x="0" y="0" textureFirst="b"/>
        <TextureChanger><texture name="b" textureId="b"/></TextureChanger></Bone>
      <Bone name="head" group="Second"><position x="0" y="-10"/><attributes globalAngle="0" x="0" y="0" textureFirst="b"/>
        <TextureChanger><texture name="b" textureId="b"/></TextureChanger></Bone>
      <Bone name="vegetable" group="Second"><position x="2" y="2"/><attributes globalAngle="0" x="0" y="0" textureFirst="b"/>
        <TextureChanger><texture name="b" textureId="b"/></TextureChanger></Bone>
      <Bone name="busket1" group="First"><position x="9" y="9"/><attributes globalAngle="0" x="0" y="0" textureFirst="a"/>
        <TextureChanger><texture name="a" textureId="a"/></TextureChanger></Bone>
      <Bone name="lorry2" group="Third"><position x="-9" y="9"/><attributes globalAngle="0" x="0" y="0" textureFirst="a"/>
        <TextureChanger><texture name="a" textureId="a"/></TextureChanger></Bone>
      <Bone name="tablichka" group="Third"><position x="3" y="-3"/><attributes globalAngle="0" x="0" y="0" textureFirst="a"/>
        <TextureChanger><texture name="a" textureId="a"/></TextureChanger></Bone>
    </Childs></Bone>
  </Skeleton>
  <DrawOrder><Bone nameBone="body"/><Bone nameBone="lorry2"/><Bone nameBone="tablichka"/><Bone nameBone="busket1"/>
    <Bone nameBone="vegetable"/><Bone nameBone="plecho"/><Bone nameBone="head"/></DrawOrder>
  <SkeletalAnimations>
    <SkeletalAnimation name="walk" time="0.5"><OneBoneAnimation nameBone="plecho">
      <angle><step time="0" angle="0"/><step time="1" angle="20"/></angle>
      <yBound><step time="0" yBound="0"/><step time="1" yBound="80"/></yBound></OneBoneAnimation></SkeletalAnimation>
    <SkeletalAnimation name="stand" time="0.3"><OneBoneAnimation nameBone="head">
      <angle><step time="0" angle="0"/><step time="1" angle="5"/></angle></OneBoneAnimation></SkeletalAnimation>
    <SkeletalAnimation name="11" time="0.4"><OneBoneAnimation nameBone="body">
      <angle><step time="0" angle="0"/><step time="1" angle="2"/></angle></OneBoneAnimation></SkeletalAnimation>
  </SkeletalAnimations></F>)";

// Every sample plays on and on.
struct Quiet : fuzzsupport::SilentSounds {
    Quiet() : SilentSounds(3) {}
    // Code that waits for a sample to end goes on waiting, whatever number it asks about.
    bool IsSamplePlaying(int) override { return true; }
};

// Built on the first input and kept for the later ones. Members are built in the order they are
// declared and destroyed in reverse, so the display exists before the shelf and the sounds and
// outlives both.
struct World {
    World()
    {
        shelf.Add("a", controlstest::Solid(16, 8, Color(200, 100, 0)));
        shelf.Add("b", controlstest::Solid(8, 16, Color(0, 100, 200)));
        shelf.Add("c_waggon_ring", controlstest::Solid(20, 20, Color(90, 60, 30)));
        folder = fuzzsupport::OwnFolder("customer");
        std::ofstream(folder / "figure.xml") << kFigure;
    }
    ~World()
    {
        // This overload reports a failed removal in ec instead of throwing filesystem_error, which
        // would end the program if it left a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    fuzzsupport::OffscreenScreen display{"customer fuzz"};
    controlstest::PictureShelf shelf;
    Quiet sounds;
    std::filesystem::path folder;
};

// Makes one message for each of the 17 names. The caller asks once without and once with
// variables, so a figure first gets 17 messages that lack the values a handler may look up, then
// 17 that have them.
std::vector<Message> Messages(bool withVariables)
{
    std::vector<Message> all;
    for (const char* name :
         {"EndFacemaskProgrammableAnimation", "AddLoopStepHappyAnim", "OnGoHomeCustomer", "OnStartStand",
          "RunLogicAgain", "chip dead", "Program Change Bone's Texture", "TakeVegetable", "AddFinishAction",
          "AddClickAction", "FinishLevel", "ReturnVegetable", "NextStepMessage", "VegetableFromHandToBasket",
          "GetAllVegetables", "SetKuchaOnFinish", "ActionsAfterFinishGetAll"}) {
        Message message(name, "vegetable", 2);
        if (withVariables) {
            VariableSet& v = message.getVariables();
            for (const char* key : {"wegId", "vegId", "numKucha", "uniqId", "uniqId1", "uniqId2", "local_count"})
                v.setInt(key, 1);
            for (const char* key : {"size", "size1", "size2"})
                v.setFloat(key, 0.5f);
            // In kFigure only plecho, head and vegetable list a texture b; the other bones list
            // just a.
            v.setString("textureName", "b");
        }
        all.push_back(message);
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string input(reinterpret_cast<const char*>(data), size);
    // rapidxml goes one call deeper for each nested element, so the depth is measured before
    // parsing to bound the stack. Both limits are inclusive: 65536 bytes nested 32 deep go on, one
    // byte or one level more returns.
    if (size > 64 * 1024 || XmlNestingDepth(input) > 32)
        return 0;
    // rapidxml parses in place: it needs a writable buffer that ends in zero, and its nodes point
    // into that buffer. text is declared before document so that it outlives the nodes.
    std::vector<char> text(input.begin(), input.end());
    text.push_back('\0');
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error&) {
        return 0;
    }
    const rapidxml::xml_node<char>* root = document.first_node();
    if (root == nullptr)
        return 0;
    // The root may have any name, but only its direct children are looked at. An element that is
    // absent gives null, which goes to Load as it is.
    const rapidxml::xml_node<char>* customerElement = root->first_node("Customer");
    const rapidxml::xml_node<char>* basketElement = root->first_node("CustomerBusket");

    // The figure's skeleton path is read relative to the working folder;
    // libFuzzer's own relative paths (corpus, artifacts) need the old one back.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(world.folder);
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    for (const char* name : {"farmer", "waggon", "lorry"}) {
        for (bool normal : {true, false}) {
            // The order of widget, owner and figure matters: owner points to widget and figure is
            // given a pointer to owner. They are destroyed in reverse, so the figure goes while
            // both are still alive.
            CustomersWidget widget;
            widget.normalMode = normal;
            Customer owner;
            owner.name = name;
            owner.widget = &widget;
            owner.enableBasket = true;
            owner.spot = FPoint(400.0f, 20.0f);
            SkeletalCustomer figure;
            figure.script = [](const Message&) {};
            figure.Load(customerElement, basketElement, &owner);
            figure.SetBasketKind();
            // No update runs between these calls, so the states are entered back to back, with
            // STATE_GO_OUT the last one asked for before the actions are added.
            for (const char* state :
                 {"STATE_GOIN", "STATE_STAND", "STATE_STAND_BUSKET", "STATE_TOUCH_VEGETABLE", "STATE_GO_OUT"})
                figure.SetState(state);
            figure.AddWalkAction("", IPoint(200, 20), 1.0f);
            figure.AddAnimByCountAction("11", 1.0f, 2);
            figure.AddStandAction(0.5f, 1.0f);
            for (bool variables : {false, true})
                for (const Message& message : Messages(variables))
                    figure.AcceptMessage(message);
            figure.AddWalkAction("", IPoint(-50, 20), 1.0f);
            figure.AddMessageAction(Message("Finish"));
            // Ten seconds of game time in steps of a sixtieth. finishMode is set before the
            // update, so steps 0 to 300 run with 0 and steps 301 to 599 with 1.
            for (int i = 0; i < 600; ++i) {
                widget.finishMode = i > 300 ? 1 : 0;
                figure.Update(1.0f / 60.0f);
                if (i % 100 == 0) {
                    figure.Draw();
                    figure.DrawLoad();
                    figure.MouseMove(IPoint(i, 20));
                }
            }
            // The loop last draws at step 500; this draws what the 99 updates after it leave.
            figure.Draw();
            figure.DrawLoad();
        }
    }
    renderDevice.End2D();
    renderDevice.EndScene();
    // The early returns above come before the folder is changed, so only this path has to put it
    // back.
    std::filesystem::current_path(started);
    return 0;
}
