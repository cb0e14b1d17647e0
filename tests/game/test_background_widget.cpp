// The match-3 background widget: its two files, the purchases that add
// objects, drawing order, the script's messages and the developer keys; and
// a level drawn offscreen.
#include "match3/background/BackGroundWidget.h"
#include "base/GameInfo.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "core/Message.h"
#include "gui/WidgetFactory.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

// A shelf of pictures that also records the groups asked for.
class GroupShelf : public PictureShelf
{
public:
    void UploadGroup(const std::string& group) override { groups.push_back("upload " + group); }
    void ReleaseGroup(const std::string& group) override { groups.push_back("release " + group); }
    std::vector<std::string> groups;
};

// The widget with the garden's iteration and progress under the test's hand.
class TestBackground : public BackGroundWidget
{
public:
    TestBackground() : BackGroundWidget("BackGroundWidget") {}
    int iteration = 1;
    std::optional<std::string> progress;

protected:
    int GardenIteration() const override { return iteration; }
    std::string GardenProgress() const override { return progress ? *progress : BackGroundWidget::GardenProgress(); }
};

// Five backgrounds; each has a still picture (yBound 100 + its index), a
// water copy and a purchase "mill" whose digit is at position 2. The mill's
// specimens: "Unvisible" at level 0; at 1 "mill1" and a name that names
// nothing; at 2 "mill2"; at 3 "mill3"; a fifth specimen is never used.
const char* const kSettings = R"(<FonSettings>
 <Purchases>
  <Purchase name="mill">
   <Specimen><Object name="Unvisible"/></Specimen>
   <Specimen><Object name="mill1"/><Object name="nothing"/></Specimen>
   <Specimen><Object name="mill2"/></Specimen>
   <Specimen><Object name="mill3"/></Specimen>
   <Specimen><Object name="mill1"/></Specimen>
  </Purchase>
 </Purchases>
 <LevelsInfo>
  <Level fonSoundFile="cues1.txt" countBattefly="3"><Purchase name="mill" number="2"/></Level>
  <Level fonSoundFile="cues2.txt"><Purchase name="mill" number="2"/></Level>
  <Level fonSoundFile="cues3.txt"><Purchase name="mill" number="2"/></Level>
  <Level fonSoundFile="cues4.txt"><Purchase name="mill" number="2"/></Level>
  <Level fonSoundFile="cues5.txt"><Purchase name="mill" number="2"/></Level>
  <Level fonSoundFile="cues6.txt"/>
 </LevelsInfo>
 <Waters><Water name="pond" tex="red"/><Water name="pond" tex="green"/></Waters>
</FonSettings>)";

std::string ObjectsFile()
{
    std::string text = "<Fon><Levels>";
    for (int i = 0; i < 6; ++i)
        text += "<Level><object type=\"M3BackObject\" texID=\"red\" yBound=\"" + std::to_string(100 + i) +
                "\"/><object type=\"Water\" name=\"pond\" yBound=\"7.5\"/><object type=\"Water\" name=\"none\"/>"
                "<object type=\"Unknown\"/>"
                "<purchase type=\"M3BackObject\" name=\"mill1\" yBound=\"3\"/>"
                "<purchase type=\"M3BackObject\" name=\"mill2\" yBound=\"3\"/>"
                "<purchase type=\"M3BackObject\" name=\"mill3\" yBound=\"3\"/>"
                "<purchase type=\"M3BackPartition\" name=\"mill1\" purchaseName=\"fx\"/>"
                "<purchase type=\"FonHive\"/></Level>";
    return text + "</Levels></Fon>";
}

class BackgroundWidgetTest : public ::testing::Test
{
protected:
    BackgroundWidgetTest() : savedProgress(gameInfo.GetGardenProgress())
    {
        filestest::WriteFile("Fon_ObjectsSettings.xml", kSettings);
        filestest::WriteFile("Fon_Objects.xml", ObjectsFile());
        filestest::WriteFile("cues2.txt", "[Birds]\n[Wind]\nloop=1\n");
    }
    ~BackgroundWidgetTest() override
    {
        gameInfo.SetGardenProgress(savedProgress);
        gameInfo.setGlobalBool("DevMode", false);
    }
    // Indexes of the current objects: the level's picture is "L", the water
    // "W", a named object its name.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (BaseSprite* s : widget.CurrentObjects()) {
            if (dynamic_cast<FonWater*>(s))
                names.push_back("W");
            else if (s == widget.NamedObject("mill1"))
                names.push_back("mill1");
            else if (s == widget.NamedObject("mill2"))
                names.push_back("mill2");
            else if (s == widget.NamedObject("mill3"))
                names.push_back("mill3");
            else
                names.push_back("L" + std::to_string(static_cast<int>(s->yBound) - 100));
        }
        return names;
    }
    void Key(int code) { widget.AcceptMessage(Message("KeyPress", std::to_string(code))); }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    GroupShelf shelf;
    std::string savedProgress;
    TestBackground widget;
};

typedef std::vector<std::string> List;

TEST_F(BackgroundWidgetTest, FilesBuildFiveLevelsAndTheirNamedObjects)
{
    widget.LoadObjects();
    for (int i = 0; i < BackGroundWidget::kLevelCount; ++i) {
        // The picture and one water copy; a missing template and an unknown
        // type make nothing.
        ASSERT_EQ(widget.Level(i).objects.size(), 2u) << i;
        EXPECT_EQ(widget.Level(i).fonSoundFile, "cues" + std::to_string(i + 1) + ".txt");
        ASSERT_EQ(widget.Level(i).purchases.size(), 1u);
    }
    EXPECT_EQ(widget.Level(0).countBattefly, 3);
    auto* water = dynamic_cast<FonWater*>(widget.Level(0).objects[1].get());
    ASSERT_NE(water, nullptr);
    EXPECT_FLOAT_EQ(water->yBound, 7.5f);
    // The first "mill1" and the first "pond" stay; the effect piece is kept
    // under its purchase name and stays empty without its effect.
    EXPECT_NE(dynamic_cast<M3BackObject*>(widget.NamedObject("mill1")), nullptr);
    auto* fx = dynamic_cast<M3BackPartition*>(widget.NamedObject("fx"));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->Effect(), nullptr);
    ASSERT_EQ(widget.SpecimenTable(1).at("mill").size(), 2u);
    EXPECT_EQ(widget.SpecimenTable(3).at("mill"), (List{"mill3"}));
    // Every background has its three hives, their bees named after them.
    EXPECT_NE(widget.Level(4).hives[2], nullptr);
    EXPECT_EQ(widget.NamedObject("BeeMex4_4"), widget.Level(4).hives[2]->Bee(4));
    // Three butterflies asked for but no perches: none.
    widget.SetLevel(0);
    EXPECT_TRUE(widget.Creatures().empty());
}

TEST_F(BackgroundWidgetTest, ThePurchaseDigitChoosesTheSpecimenTable)
{
    widget.LoadObjects();
    struct Case {
        const char* progress;
        List expected;
    };
    const Case cases[] = {
        {"00000000000000000000", {"L1", "W"}},            // table 0: "Unvisible"
        {"00100000000000000000", {"L1", "W", "mill1"}},   // "nothing" names nothing
        {"00200000000000000000", {"L1", "W", "mill2"}},
        {"00300000000000000000", {"L1", "W", "mill3"}},
        {"00500000000000000000", {"L1", "W", "mill1"}},   // any other digit: table 1
        {"00x00000000000000000", {"L1", "W", "mill1"}},
        {"00", {"L1", "W"}},                              // beyond the text: 0
        {"", {"L1", "W"}},
    };
    for (const Case& c : cases) {
        widget.progress = c.progress;
        widget.SetLevel(1);
        EXPECT_EQ(Names(), c.expected) << c.progress;
    }
    EXPECT_EQ(BackGroundWidget::BoughtLevel("3333", -1), 0);
    EXPECT_EQ(BackGroundWidget::BoughtLevel("3333", 4), 0);
    EXPECT_EQ(BackGroundWidget::BoughtLevel("9", 0), 1);

    // The level's sound cues come with it.
    EXPECT_EQ(widget.SoundCues().Count(), 2);
    widget.SetLevel(7);   // nothing
    EXPECT_EQ(widget.CurrentIndex(), 1);
}

TEST_F(BackgroundWidgetTest, DrawingSortsByDepthAndKeepsEqualDepthsInOrder)
{
    widget.LoadObjects();
    widget.progress = "00100000000000000000";
    widget.SetLevel(0);
    // mill1 (3) was appended after the water (7.5) and the picture (100).
    auto& level = widget.Level(0);
    auto* second = dynamic_cast<M3BackObject*>(widget.NamedObject("mill2"));
    ASSERT_NE(second, nullptr);
    level.objects[1]->yBound = 3.0f;   // the water now ties with mill1
    widget.SetLevel(0);
    EXPECT_EQ(Names(), (List{"L0", "W", "mill1"}));
    for (int frame = 0; frame < 4; ++frame) {
        widget.Draw();
        EXPECT_EQ(Names(), (List{"L0", "W", "mill1"})) << frame;
    }
    level.objects[0]->yBound = 1.0f;
    widget.Draw();
    EXPECT_EQ(Names(), (List{"W", "mill1", "L-99"}));
}

TEST_F(BackgroundWidgetTest, InitAndFinishLoadTheLevelOfTheGardenIteration)
{
    widget.AcceptMessage(Message("FirstStartLayer"));
    EXPECT_EQ(widget.CurrentIndex(), 1);
    ASSERT_FALSE(widget.CurrentObjects().empty());

    widget.iteration = 3;
    widget.AcceptMessage(Message("Init"));
    EXPECT_EQ(widget.CurrentIndex(), 2);
    EXPECT_EQ(Names().front(), "L2");
    widget.AcceptMessage(Message("Finish"));
    EXPECT_EQ(shelf.groups, (List{"upload match3Level3", "release match3Level3"}));

    // Out of range: logged, and the level stays.
    for (int n : {0, 6, -1}) {
        shelf.groups.clear();
        widget.iteration = n;
        widget.AcceptMessage(Message("Init"));
        EXPECT_EQ(widget.CurrentIndex(), 2) << n;
        EXPECT_TRUE(shelf.groups.empty());
    }
    const std::string text = log.Text();
    EXPECT_NE(text.find("Assertion failed"), std::string::npos);
    EXPECT_NE(text.find("Green"), std::string::npos);
}

TEST_F(BackgroundWidgetTest, DeveloperKeysChangeTheProgressAndTheBackground)
{
    widget.AcceptMessage(Message("FirstStartLayer"));
    gameInfo.SetGardenProgress(std::string(20, '0'));
    Key('+');   // not in developer mode
    EXPECT_EQ(gameInfo.GetGardenProgress(), std::string(20, '0'));

    gameInfo.setGlobalBool("DevMode", true);
    Key('+');
    Key('+');
    Key('+');
    EXPECT_EQ(gameInfo.GetGardenProgress(), "11100000000000000000");
    EXPECT_EQ(Names(), (List{"L1", "W", "mill1"}));
    Key('-');
    EXPECT_EQ(gameInfo.GetGardenProgress(), "11000000000000000000");
    EXPECT_EQ(Names(), (List{"L1", "W"}));
    Key('2');
    EXPECT_EQ(gameInfo.GetGardenProgress(), std::string(20, '2'));
    EXPECT_EQ(Names(), (List{"L1", "W", "mill2"}));
    Key('0');
    Key('-');   // nothing left to sell
    EXPECT_EQ(gameInfo.GetGardenProgress(), std::string(20, '0'));

    widget.SetLevel(4);
    Key('o');
    EXPECT_EQ(widget.CurrentIndex(), 0);
    Key('i');
    EXPECT_EQ(widget.CurrentIndex(), 4);
    Key('I');
    EXPECT_EQ(widget.CurrentIndex(), 3);
    Key('O');
    EXPECT_EQ(widget.CurrentIndex(), 4);
    Key('p');
    EXPECT_EQ(widget.CurrentIndex(), 4);
    EXPECT_EQ(Names().front(), "L4");
}

TEST_F(BackgroundWidgetTest, UnreadableFilesLeaveEmptyTablesWithALogLine)
{
    filestest::WriteFile("Fon_Objects.xml", "<Fon><Levels><Level><object type=\"M3BackObject\"");
    widget.LoadObjects();
    EXPECT_TRUE(widget.Level(0).objects.empty());
    EXPECT_NE(log.Text().find("Fon_Objects.xml: Error while parsing XML-file"), std::string::npos);

    filestest::WriteFile("Fon_ObjectsSettings.xml", std::string(100, '<') + "a>");
    filestest::WriteFile("Fon_Objects.xml", ObjectsFile());
    widget.LoadObjects();
    EXPECT_TRUE(widget.SpecimenTable(1).empty());
    EXPECT_EQ(widget.Level(0).objects.size(), 1u);   // no water template: no copy

    std::filesystem::remove("Fon_Objects.xml");
    widget.LoadObjects();
    widget.SetLevel(0);
    EXPECT_TRUE(widget.CurrentObjects().empty());
}

TEST(BackgroundWidgetType, TheCreatorMakesTheNamedWidget)
{
    TiXmlDocument doc;
    doc.Parse("<BackGroundWidget name=\"BackGroundWidget\"/>");
    std::unique_ptr<GUI::Widget> w(CreateBackGroundWidget(doc.RootElement()));
    ASSERT_NE(dynamic_cast<BackGroundWidget*>(w.get()), nullptr);
    EXPECT_EQ(w->getName(), "BackGroundWidget");
}

// Three overlapping pictures drawn offscreen: the furthest back first.
class BackgroundPixels : public RenderTest
{
protected:
    filestest::ScratchFolder folder;
    GroupShelf shelf;
};

TEST_F(BackgroundPixels, ALevelShowsItsSpritesInDepthOrder)
{
    shelf.Add("red", Solid(64, 64, Color(255, 0, 0)));
    shelf.Add("green", Solid(64, 64, Color(0, 255, 0)));
    shelf.Add("blue", Solid(64, 64, Color(0, 0, 255)));
    filestest::WriteFile("Fon_ObjectsSettings.xml", "<S/>");
    // File order is not depth order: green is nearest, red furthest.
    filestest::WriteFile("Fon_Objects.xml",
                         "<F><Levels><Level/><Level>"
                         "<object type=\"M3BackObject\" texID=\"green\" x=\"140\" y=\"140\" yBound=\"10\"/>"
                         "<object type=\"M3BackObject\" texID=\"red\" x=\"100\" y=\"100\" yBound=\"300\"/>"
                         "<object type=\"M3BackObject\" texID=\"blue\" x=\"120\" y=\"120\" yBound=\"200\"/>"
                         "</Level></Levels></F>");
    TestBackground widget;
    widget.AcceptMessage(Message("FirstStartLayer"));
    widget.Update(0.1f);
    widget.Draw();
    EXPECT_EQ(rtest::Pixel(105, 105), 0xFFFF0000u);   // red alone
    EXPECT_EQ(rtest::Pixel(125, 125), 0xFF0000FFu);   // blue over red
    EXPECT_EQ(rtest::Pixel(150, 150), 0xFF00FF00u);   // green over both
    EXPECT_EQ(rtest::Pixel(195, 195), 0xFF00FF00u);
    EXPECT_EQ(rtest::Pixel(90, 90), 0xFF000000u);

    // The developer overlay draws over the sprites and leaves the device's
    // stacks as they were.
    gameInfo.setGlobalBool("DevMode", true);
    widget.Draw();
    gameInfo.setGlobalBool("DevMode", false);
    EXPECT_EQ(renderDevice.GetStackDepth(), 1u);
    EXPECT_EQ(rtest::Pixel(150, 150), 0xFF00FF00u);
}

} // namespace
