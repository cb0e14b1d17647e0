// The ranch birds and the quest guide from outside. The input up to its
// first zero byte is a "Birds" element: the flock is made from it over a
// fixed set of perches (a fence among them) and crowns, then runs 2000
// frames whose steps the remaining bytes choose (updates of several
// lengths, clicks and mouse moves, place messages with and without force,
// rain on and off, presence by type, letters, draws). The part after the
// zero byte is QuestGuide_Settings.xml: the guide reads it, is drawn,
// scrolled and told "Init". Nothing may crash, hang or leave the flock's
// birds with a path longer than the wander cap allows.
#include "fauna/BirdFlock.h"
#include "fauna/RanchCreatures.h"
#include "quests/QuestGuide.h"
#include "ranch/GardenLawn.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "core/Message.h"
#include "render/RenderDevice.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds an enabled set with one perch running level from x to x + length. Only lists 0 and 1 get
// the point, both the same one, while the frame loop may select lists 2 and 3 as well.
PurchasePoints Set(const std::string& name, float x, float y, float length, const std::string& pointName)
{
    PurchasePoints set;
    set.name = name;
    set.enabled = true;
    PurchasePoint point;
    point.start = Vector3(x, y, -10);
    point.end = Vector3(x + length, y, -10);
    point.name = pointName;
    set.points[0].push_back(point);
    set.points[1].push_back(point);
    return set;
}

// One static instance serves all inputs, so whatever a run changes here carries over to the next
// unless the entry function resets it. The flock receives pointers to points and leaves, which
// therefore have to outlive it.
struct World {
    World()
    {
        for (const char* name : {"BirdStand", "BirdStand1", "BirdStand2", "BirdBody", "BirdBody1", "BirdRight",
                                 "BirdRight1", "BirdRightRight1", "BirdHead1", "BirdHeadLeft1", "BirdShadow",
                                 "BirdMessage", "TrophyBackButtonNormal", "a"})
            shelf.Add(name, controlstest::Solid(20, 16, Color(120, 90, 60)));
        shelf.Add("half", controlstest::MakePicture(16, 16, [](int x, int) {
                      return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
        // Two sets share the name "FruitGarden", so a message by that name has more than one
        // match. The point "Apple" carries the same name as the crown made below.
        points.sets = {Set("Fence", 300, 300, 60, "Post"), Set("FruitGarden", 100, 500, 30, "Apple"),
                       Set("FruitGarden", 150, 520, 40, "noName"), Set("Trees", 700, 400, 10, "noName"),
                       Set("MailBoxOld", 900, 200, 80, "Box")};
        rapidxml::xml_document<char> doc;
        // A writable array, because rapidxml parses in place and changes the text.
        char text[] = "<o><AdditionalParams time_scale='1' amplitude='3' scatter_x='1' scatter_y='1' "
                      "base_point_x='5' base_point_y='5'/></o>";
        doc.parse<0>(text);
        crown.reset(new GardenLeaves(doc.first_node(), "Apple"));
        stranger.reset(new GardenObject("Apple"));
        // The plain object comes first and is also called "Apple", so a search by name meets
        // something that is not a GardenLeaves before it reaches the crown. The list only borrows
        // both; the unique_ptrs own them.
        leaves = {stranger.get(), crown.get()};
        work = fuzzsupport::OwnFolder("bird_settings");
    }
    // Declared first, so the display exists before the pictures are added and is destroyed after
    // them.
    fuzzsupport::OffscreenScreen display{"bird fuzz"};
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds{1};
    CreaturePoints points;
    std::unique_ptr<GardenLeaves> crown;
    std::unique_ptr<GardenObject> stranger;
    std::vector<GardenObject*> leaves;
    fs::path work;
};

void Draw(BirdFlock& flock)
{
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    for (int i = 0; i < flock.Count(); ++i)
        flock.At(i)->Draw();
    renderDevice.EndScene();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    fuzzsupport::InFolder inWork(world.work);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    std::vector<char> birdsText(input.begin(), zero == std::string::npos ? input.end() : input.begin() + zero);
    // The parser needs zero-terminated text; an empty first part becomes just this terminator.
    birdsText.push_back('\0');
    const std::string guideText = zero == std::string::npos ? std::string() : input.substr(zero + 1);

    // Frame actions 9 and 10 alter these shared sets; without the reset, a result would depend on
    // the inputs run before.
    for (PurchasePoints& set : world.points.sets) {
        set.enabled = true;
        set.currentList = 0;
    }
    BirdFlock flock;
    {
        // A parse error leaves the flock empty and the run goes on. The document ends with this
        // block while the flock lives on, so the flock must not keep pointers to its nodes.
        rapidxml::xml_document<char> document;
        try {
            document.parse<0>(birdsText.data());
            flock.LoadFromXml(document.first_node(), &world.points, &world.leaves);
        } catch (const rapidxml::parse_error&) {
        }
    }
    // Too many birds only make the run slow.
    if (flock.Count() > 64)
        flock.birds.resize(64);
    flock.SetPresentByType(true, 1);
    flock.SetPresentByType(true, 0);

    // The steering bytes are the "Birds" text itself, reused in a circle: 100 bytes are run
    // through 20 times in 2000 frames. With an empty text every b is 0, which also avoids a modulo
    // by zero.
    const std::size_t steps = zero == std::string::npos ? input.size() : zero;
    for (int frame = 0; frame < 2000; ++frame) {
        const uint8_t b = steps ? static_cast<uint8_t>(input[static_cast<std::size_t>(frame) % steps]) : 0;
        // Covers x from -40 to 1059 and y from -40 to 799. Byte 65 in frame 10 gives (295, 115),
        // and 65 % 16 = 1 moves there and presses.
        const IPoint at(static_cast<int>((b * 37 + frame * 13) % 1100) - 40, static_cast<int>((b * 53 + frame * 7) % 840) - 40);
        switch (b % 16) {
        case 0: flock.MouseMove(at); break;
        case 1: flock.MouseMove(at); flock.MouseDown(at); break;
        // The low four bits choose the action, so arguments come from the higher bits: byte 66
        // sends this without force, byte 82 with it.
        case 2: flock.SendMessage("Fence", b & 16); break;
        case 3: flock.SendMessage("FruitGarden", b & 16); break;
        case 4: flock.SendMessage("", false); break;
        case 5: flock.SetScaredOn(); break;
        case 6: flock.SetScaredOff(); break;
        case 7: flock.OnLetterReady(); break;
        case 8: flock.SetPresentByType((b & 16) != 0, (b >> 5) % 4); break;
        // Byte 105 picks set 105 % 5 = 0, the fence, and list 6 % 4 = 2, where Set put no point.
        case 9: world.points.sets[b % world.points.sets.size()].currentList = (b >> 4) % 4; break;
        case 10: world.points.sets[b % world.points.sets.size()].enabled = (b & 32) != 0; break;
        // Comes on top of the regular step below, so such a frame advances the flock by just over
        // five seconds.
        case 11: flock.Update(5.0f); break;
        case 12: flock.SetAlpha((b & 16) ? 0.0f : 0.5f); break;
        case 13: flock.gatherTimer = 0.0f; break;
        default: break;
        }
        flock.Update(1.0f / 30.0f);
        world.crown->Update(1.0f / 30.0f);
        if (frame % 50 == 0)
            Draw(flock);
        // Checked after every frame, so an overlong path aborts in the frame that produced it. Up
        // to eight keys beyond the cap are accepted.
        for (int i = 0; i < flock.Count(); ++i)
            if (flock.At(i)->path.keyCount() > std::size_t(Bird::kMaxWanderPoints + 8))
                std::abort();
    }

    // Written before the guide is built, and even when empty, so that the guide does not meet the
    // previous input's settings.
    fuzzsupport::WriteFile(world.work / kQuestGuideSettingsFile, guideText);
    QuestGuide guide("QuestGuide", nullptr);
    for (int i = 0; i < 20; ++i) {
        guide.MouseMove(IPoint(50 + i * 40, 50 + i * 30));
        if (i % 4 == 1)
            guide.MouseDown(IPoint(93 + i, 38 + i));
        // Releases one round after the press and one pixel further on: pressed at (94, 39),
        // released at (95, 40).
        if (i % 4 == 2)
            guide.MouseUp(IPoint(93 + i, 38 + i));
        guide.MouseWheel(i % 3 - 1);
        guide.Update(0.1f);
        if (i % 5 == 0) {
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            guide.Draw();
            renderDevice.EndScene();
        }
        // Sent late, so "Init" reaches a guide already scrolled and clicked, and nine more rounds
        // follow it.
        if (i == 10)
            guide.AcceptMessage(Message("Init"));
    }
    return 0;
}
