// The bonus-levels screen: its items (clouds, counter, slider, clipped quest
// area, guide window), the level icons with their stars, and the widget's
// grid, star rule, unlock chain and messages.
#include "frontend/BonusIcon.h"
#include "frontend/BonusItems.h"
#include "frontend/BonusWidget.h"

#include "ControlsTestSupport.h"
#include "GameTestSupport.h"
#include "PeripheryTestSupport.h"

#include "base/GameSounds.h"
#include "controls/HandButton.h"
#include "core/LuaBridge.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

// The texture carries sizes only and no pixels. Image and texture sizes are equal, so item and
// icon layout in these tests can be worked out from the two numbers alone.
std::unique_ptr<Render::Texture> Sized(int width, int height)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = width;
    t->imageHeight = t->textureHeight = height;
    return t;
}

// Registers itself as the game's sounds for as long as it lives. The destructor sets null rather
// than an earlier object, so two of these must not overlap.
class SampleLog : public GameSounds
{
public:
    SampleLog() { SetGameSounds(this); }
    ~SampleLog() override { SetGameSounds(nullptr); }
    // Keeps the names in playing order and plays nothing. The second argument is ignored.
    int PlaySample(const std::string& name, bool) override
    {
        samples.push_back(name);
        return -1;
    }
    std::vector<std::string> samples;
};

// An element parsed from text; the text lives as long as the element.
struct XmlText
{
    // rapidxml parses in place: it needs a writable, zero-terminated buffer, and its nodes point
    // into that buffer. Hence the copy, the added zero, and the order of the members: text is
    // declared before document and so is destroyed after it.
    explicit XmlText(const std::string& source) : text(source.begin(), source.end())
    {
        text.push_back('\0');
        document.parse<0>(text.data());
    }
    const BonusXmlNode* Root() const { return document.first_node(); }
    std::vector<char> text;
    rapidxml::xml_document<char> document;
};

// A widget that records the messages it gets.
class Recorder : public GUI::Widget
{
public:
    Recorder() : GUI::Widget("owner") {}
    // Joins publisher and data with a colon, so a whole message compares as one string, such as
    // "StartBonusLevel:4".
    void AcceptMessage(const Message& message) override
    {
        received.push_back(message.getPublisher() + ":" + message.getData());
    }
    std::vector<std::string> received;
};

// An item of a given name and rectangle, for the clipping screen's measure.
class FakeItem : public BonusItem
{
public:
    FakeItem(const BonusXmlNode* element, const std::string& name, const IRect& rect)
        : BonusItem(element, nullptr), name(name), rect(rect)
    {
    }
    std::string GetName() override { return name; }
    IRect GetRect() override { return rect; }
    std::string name;
    IRect rect;
};

// Builds a whole settings file. Icon i gets timeStar2 = 100 + 10i, timeStar3 = 60 + 10i and
// match3Number = 20 + i, so level 2 has 120, 80 and 22. The tests below rely on these sums and on
// the default grid, as well as on the item of type Unknown, which must be skipped.
std::string Settings(int icons, const std::string& grid = "x=\"100\" y=\"400\" distance_between_icons=\"150\" "
                                                          "const_icons=\"7\" distance_between_rows=\"-170\" "
                                                          "const_icons_in_row=\"5\" icons_appear_time=\"1.4\"")
{
    std::string text = "<BonusWidget>"
                       "<Item type=\"BonusCounter\" x=\"900\" y=\"700\" yBound=\"5\"/>"
                       "<Item type=\"BonusCloud\" x=\"10\" y=\"600\" yBound=\"1\" textureId=\"#cloud\" speed=\"20\"/>"
                       "<Item type=\"Unknown\" x=\"0\" y=\"0\" yBound=\"0\"/>"
                       "<Icons " + grid + ">";
    for (int i = 1; i <= icons; ++i)
        text += "<Icon timeStar2=\"" + std::to_string(100 + 10 * i) + "\" timeStar3=\"" + std::to_string(60 + 10 * i) +
                "\" match3Number=\"" + std::to_string(20 + i) + "\"/>";
    return text + "</Icons></BonusWidget>";
}

// A player of the test's own, pictures by name, recorded sounds, services
// and queue, and a script state.
class BonusTest : public ::testing::Test
{
protected:
    BonusTest()
    {
        // The active player's name has to be read before the switch below, because the destructor
        // goes back to it. Progress written by the tests then lands with BonusTester.
        previousPlayer = gameInfo.getName();
        gameInfo.AddNewPlayer("BonusTester");
        gameInfo.setActivePlayer("BonusTester");
        gameInfo.setGlobalBool("DevMode", false);
        L = Core::OpenLuaState();
        // Stands in for the game's script function and only counts its calls. The Lua state must
        // already be open here.
        RunLuaString("calls = 0\nfunction RunBonusCollectAllStars() calls = calls + 1 end\n");
        shelf.Add("BonusTableOpen", Sized(90, 80));
        shelf.Add("BonusTableClose", Sized(90, 80));
        shelf.Add("BonusStar", Sized(20, 20));
        shelf.Add("cloud", Sized(200, 60));
        shelf.Add("TrophyBackButtonNormal", Sized(60, 40));
        // The logical size is shared by the whole program, so the old one is kept for the
        // destructor. The cloud test depends on the width of 1024.
        previousWidth = renderDevice.GetScreenWidth();
        previousHeight = renderDevice.GetScreenHeight();
        renderDevice.SetLogicalSize(1024, 768);
        Core::messageManager.ClearAll();
    }
    ~BonusTest() override
    {
        // Shared state is put back while the fixture's members still exist, since they are
        // destroyed only after this body. The previous player becomes active before BonusTester is
        // deleted, so the active player is never the deleted one.
        renderDevice.SetLogicalSize(previousWidth, previousHeight);
        Core::messageManager.ClearAll();
        Core::CloseLuaState();
        gameInfo.setActivePlayer(previousPlayer);
        gameInfo.DeletePlayer("BonusTester");
    }

    // Reads a script global by defining a small function that returns it and calling that through
    // the int bridge. The start value of -1 is one that no counter in these tests reaches.
    static int LuaGlobal(const std::string& name)
    {
        RunLuaString("function BonusTestGlobal() return " + name + " end");
        int value = -1;
        Core::CallLuaFunctionForInt("BonusTestGlobal", value);
        return value;
    }
    int ScriptCalls() { return LuaGlobal("calls"); }

    // Passes the text straight to LoadSettingsText, so no file is needed. The widget has received
    // no message yet: tests that need Init, Appear or Reset send them themselves.
    std::unique_ptr<BonusWidget> Screen(int icons = 7)
    {
        std::unique_ptr<BonusWidget> widget(new BonusWidget("BonusWidget", nullptr));
        std::string text = Settings(icons);
        std::vector<char> bytes(text.begin(), text.end());
        widget->LoadSettingsText(bytes, "test settings");
        return widget;
    }

    // Writes a record directly, past the widget. star is what the player has earned and show is
    // how many of those stars the screen has already presented; show below star means that new
    // stars are still to pop.
    void SetProgress(int number, int star, int show)
    {
        GameInfo::BonusLevel level;
        level.number = number;
        level.star = star;
        level.show = show;
        gameInfo.SetBonusLevelInfo(level);
    }

    // The time travels as an integer variable of the message, not as its data text. CountStars
    // differs: it takes the time as text.
    static Message Finish(int time)
    {
        Message message("FinishBonusLevel");
        message.getVariables().setInt("time", time);
        return message;
    }

    std::map<int, GameInfo::BonusLevel>& Progress() { return gameInfo.GetBonusLevels(); }

    // Members are built before the constructor body and destroyed in reverse order. The log and
    // the error box capture come first, so they cover the building and the destruction of the
    // members after them.
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    std::string previousPlayer;
    lua_State* L = nullptr;
    PictureShelf shelf;
    SampleLog sounds;
    peripherytest::InputServices services;
    int previousWidth = 0;
    int previousHeight = 0;
};

// ---- items ----------------------------------------------------------------------------------

TEST_F(BonusTest, ACloudLeavingAtTheLeftComesBackFromTheRight)
{
    XmlText xml("<Item type=\"BonusCloud\" x=\"100\" y=\"0\" yBound=\"0\" textureId=\"#cloud\" speed=\"50\"/>");
    BonusCloud cloud(xml.Root(), nullptr);
    cloud.Update(5.9f); // offset -295: 100 - 295 is not yet below -200
    EXPECT_NEAR(cloud.offset, -295.0f, 0.01f);
    cloud.Update(0.2f); // -305: gone
    // The new offset of 1224 equals the logical width of 1024 plus the cloud's width of 200. The
    // item's own x of 100 is not taken off, so the cloud re-enters from x 1324.
    EXPECT_FLOAT_EQ(cloud.offset, 1224.0f);
    EXPECT_EQ(cloud.GetName(), "BonusTexture");
}

TEST_F(BonusTest, TheCounterWaitsThenStepsEachFifthOfASecondAndGlowsWhileCounting)
{
    XmlText xml("<Item type=\"BonusCounter\" x=\"0\" y=\"0\" yBound=\"0\"/>");
    BonusCounter counter(xml.Root(), nullptr);
    // SetTarget leaves the shown number alone; the number rolls up to the target through Update.
    counter.SetTarget(3);
    for (int i = 0; i < 14; ++i)
        counter.Update(0.1f);
    EXPECT_EQ(counter.shown, 0); // 1.4 s of the 1.5 s delay
    EXPECT_EQ(counter.glow, 0.0f);
    counter.Update(0.1f); // the delay runs out; nothing else this frame
    // Only 0.1 s has gathered since the delay ended, less than the 0.2 s of a step, so the number
    // stands still while the glow already rises.
    counter.Update(0.1f);
    EXPECT_EQ(counter.shown, 0);
    EXPECT_GT(counter.glow, 0.0f);
    counter.Update(0.15f); // 0.25 s gathered: one step
    EXPECT_EQ(counter.shown, 1);
    // One more second covers the two steps still needed and leaves time for the glow to fade out
    // completely.
    for (int i = 0; i < 10; ++i)
        counter.Update(0.1f);
    EXPECT_EQ(counter.shown, 3);
    EXPECT_EQ(counter.glow, 0.0f); // faded after reaching the target

    // SetCount, unlike SetTarget, shows the number at once without glow, and sets the full delay
    // again for the next roll.
    counter.SetCount(7);
    EXPECT_EQ(counter.shown, 7);
    EXPECT_EQ(counter.glow, 0.0f);
    EXPECT_FLOAT_EQ(counter.delay, 1.5f);
}

TEST_F(BonusTest, NinetyStarsCallTheScriptEveryUpdateUntilTheHintIsMarked)
{
    XmlText xml("<Item type=\"BonusCounter\" x=\"0\" y=\"0\" yBound=\"0\"/>");
    BonusCounter counter(xml.Root(), nullptr);
    counter.SetCount(90);
    // 2.0 s is more than the 1.5 s delay, but the update that ends the delay does nothing else and
    // the surplus is dropped. The script is therefore not called yet.
    counter.Update(2.0f); // still in the delay
    EXPECT_EQ(ScriptCalls(), 0);
    // The call depends on the count and the hint, not on elapsed time: three tiny updates make
    // three calls. Marking the hint is what ends them.
    for (int i = 0; i < 3; ++i)
        counter.Update(0.01f);
    EXPECT_EQ(ScriptCalls(), 3);
    gameInfo.ShowHint("EndBonusLevel");
    counter.Update(0.01f);
    EXPECT_EQ(ScriptCalls(), 3);
}

// The handle travels from y 0 to y 200, so a position is y / 200. The guide window test nests this
// same element, so a change of the ends here changes its numbers too.
const char* const kSlider =
    "<Item type=\"BonusSlider\" x=\"50\" y=\"20\" yBound=\"0\">"
    "<ButtonTextures textureNormal=\"handle\" textureActive=\"handle\"/>"
    "<ManMinPos x=\"0\" y=\"0\"/><ManMaxPos x=\"0\" y=\"200\"/>"
    "<Strip StripTexture=\"strip\" x=\"0\" y=\"0\"/>"
    "<UpButton x=\"10\" y=\"300\"><Textures textureNormal=\"arrow\" textureActive=\"arrow\" "
    "texturePressed=\"arrow\"/></UpButton>"
    "<DownButton x=\"10\" y=\"-20\"><Textures textureNormal=\"arrow\" textureActive=\"arrow\" "
    "texturePressed=\"arrow\"/></DownButton>"
    "</Item>";

TEST_F(BonusTest, TheSliderReportsItsPositionAndItsButtonsSpeedUpToTheCap)
{
    // The picture goes on the shelf before the slider is built, so that the arrow buttons can find
    // it.
    shelf.Add("arrow", Sized(20, 20));
    XmlText xml(kSlider);
    BonusSlider slider(xml.Root(), nullptr);
    EXPECT_EQ(slider.GetPosition(), 0.0f);
    slider.handle.y = 100.0f;
    EXPECT_FLOAT_EQ(slider.GetPosition(), 0.5f);
    EXPECT_EQ(slider.upButton->name, "upButton");
    EXPECT_EQ(slider.downButton->name, "downButton");

    slider.handle.y = 0.0f;
    slider.downHeld = true; // down wins nothing here: the handle is at its low end
    slider.Update(0.1f);
    EXPECT_EQ(slider.handle.y, 0.0f);
    slider.downHeld = false;
    slider.upHeld = true;
    // Half a second of holding brings the speed to its cap of 150. The sixth update shows that it
    // stays there.
    for (int i = 0; i < 5; ++i)
        slider.Update(0.1f);
    EXPECT_FLOAT_EQ(slider.speed, 150.0f);
    slider.Update(0.1f);
    EXPECT_FLOAT_EQ(slider.speed, 150.0f);
    // The release lets go of the held button even though the point given is not on an arrow, and
    // the next update then drops the speed to zero at once.
    slider.MouseUp(IPoint(0, 0));
    slider.Update(0.1f);
    EXPECT_EQ(slider.speed, 0.0f);

    // A click on an arrow (the pointer over it) scrolls by a step at once,
    // within the ends.
    const struct {
        bool up;
        float from, to;
    } clicks[] = {{false, 100.0f, 100.0f - BonusSlider::kArrowStep},
                  {true, 100.0f, 100.0f + BonusSlider::kArrowStep},
                  {false, 5.0f, 0.0f},
                  {true, 195.0f, 200.0f}};
    for (const auto& click : clicks) {
        slider.handle.y = click.from;
        // Hover is set by hand, and it decides which arrow is clicked; the point passed to
        // MouseDown does not matter here.
        slider.upButton->hovered = click.up;
        slider.downButton->hovered = !click.up;
        EXPECT_TRUE(slider.MouseDown(IPoint(0, 0))) << click.up;
        // The release keeps the held state of one case from reaching the next, and it must not
        // move the handle any further.
        slider.MouseUp(IPoint(0, 0));
        EXPECT_FLOAT_EQ(slider.handle.y, click.to) << click.up << " from " << click.from;
    }
}

TEST_F(BonusTest, ASliderWithOneEndForBothStaysAtPositionZero)
{
    XmlText xml("<Item type=\"BonusSlider\" x=\"0\" y=\"0\" yBound=\"0\"><ManMinPos x=\"5\" y=\"5\"/>"
                "<ManMaxPos x=\"5\" y=\"5\"/></Item>");
    // With both ends equal the travel is zero, and dividing by it would give no usable number. The
    // position has to be a plain 0, even after a button is held for half a second.
    BonusSlider slider(xml.Root(), nullptr);
    EXPECT_EQ(slider.GetPosition(), 0.0f);
    slider.upHeld = true;
    slider.Update(0.5f);
    EXPECT_EQ(slider.GetPosition(), 0.0f);
}

TEST_F(BonusTest, TheGuideWindowScrollsItsAreaByTheSliderAndTheWheel)
{
    XmlText xml(std::string("<Item type=\"GuideWindow\" x=\"0\" y=\"0\" yBound=\"0\">") + kSlider +
                "<Item type=\"ClippingScreen\" x=\"0\" y=\"0\" yBound=\"0\" width=\"300\" height=\"200\"/>"
                "<Item type=\"BonusTexture\" x=\"0\" y=\"0\" yBound=\"0\" textureId=\"x\"/></Item>");
    GuideWindow guide(xml.Root(), nullptr);
    ASSERT_NE(guide.slider, nullptr);
    ASSERT_NE(guide.clipping, nullptr);
    EXPECT_EQ(guide.children.size(), 2u); // a picture is no part of a guide window

    XmlText item("<Item x=\"0\" y=\"0\" yBound=\"0\" type=\"t\"/>");
    // The picture counts by its y of -300, the text by its lower edge, -200 - 150 = -350. The
    // lower of the two less a margin of 10 gives the -360 expected below.
    guide.clipping->children = {std::make_shared<FakeItem>(item.Root(), "BonusTexture", IRect(0, -300, 10, 10)),
                                std::make_shared<FakeItem>(item.Root(), "BonusText", IRect(0, -200, 10, 150))};
    guide.clipping->MeasureLowestExtent();
    EXPECT_EQ(guide.clipping->lowestExtent, -360);
    guide.slider->handle.y = 100.0f;
    // The scroll offset comes from the slider's position and not from elapsed time, so a
    // zero-length update is enough: 0.5 of 360 is 180.
    guide.Update(0.0f);
    EXPECT_FLOAT_EQ(guide.clipping->scrollOffset, 180.0f);

    // Only the sign of the wheel counts: 1 gives 102, -1 goes back to 100, and -3 moves by the
    // same 2 to 98. From 199 the step is cut at the end, 200.
    guide.MouseWheel(1);
    EXPECT_FLOAT_EQ(guide.slider->handle.y, 102.0f);
    guide.MouseWheel(-1);
    guide.MouseWheel(-3);
    EXPECT_FLOAT_EQ(guide.slider->handle.y, 98.0f);
    guide.slider->handle.y = 199.0f;
    guide.MouseWheel(1);
    EXPECT_FLOAT_EQ(guide.slider->handle.y, 200.0f);
}

TEST_F(BonusTest, TheClippingScreenShowsTheCurrentQuestOrTheFirstStory)
{
    const std::string text = "<Item type=\"ClippingScreen\" x=\"0\" y=\"0\" yBound=\"0\" width=\"10\" height=\"10\">"
                             "<Quest name=\"Other\"><Item type=\"BonusTexture\" x=\"0\" y=\"-50\" yBound=\"0\" "
                             "textureId=\"cloud\"/></Quest>"
                             "<Quest name=\"Iter2History1\"><Item type=\"BonusTexture\" x=\"0\" y=\"-90\" "
                             "yBound=\"0\" textureId=\"cloud\"/><Item type=\"BonusCloud\"/></Quest></Item>";
    XmlText xml(text);
    // No quest name is set yet, so Iter2History1 is taken although Other stands first in the text.
    // Its cloud is left out, which leaves one child, and the extent is -90 less the margin of 10.
    ClippingScreen first(xml.Root(), nullptr);
    ASSERT_EQ(first.children.size(), 1u);
    EXPECT_EQ(first.lowestExtent, -100);

    // The quest name is read while the screen is being built, so each change needs a new
    // ClippingScreen to show its effect.
    gameInfo.setLocalString("QuestName", "Other");
    ClippingScreen other(xml.Root(), nullptr);
    EXPECT_EQ(other.lowestExtent, -60);

    // A name that matches no quest does not fall back to the first story. The screen stays empty
    // and its extent is the margin alone.
    gameInfo.setLocalString("QuestName", "Nothing");
    ClippingScreen none(xml.Root(), nullptr);
    EXPECT_TRUE(none.children.empty());
    EXPECT_EQ(none.lowestExtent, -10);
}

TEST_F(BonusTest, AGuideWindowWithoutSliderOrAreaSkipsThem)
{
    XmlText xml("<Item type=\"GuideWindow\" x=\"0\" y=\"0\" yBound=\"0\"/>");
    GuideWindow guide(xml.Root(), nullptr);
    // These calls pass by not touching the absent parts; only MouseDown has a result to check.
    guide.Update(0.1f);
    guide.MouseWheel(1);
    guide.Reset(0);
    EXPECT_FALSE(guide.MouseDown(IPoint(0, 0)));
}

TEST_F(BonusTest, MissingAttributesAreLoggedOnceForTheFile)
{
    std::unique_ptr<BonusWidget> widget(new BonusWidget("BonusWidget", nullptr));
    std::string text = "<R><Item type=\"BonusTexture\"/><Item type=\"BonusTexture\"/>"
                       "<Icons><Icon/><Icon/></Icons></R>";
    std::vector<char> bytes(text.begin(), text.end());
    widget->LoadSettingsText(bytes, "gappy.xml");
    const std::string logged = log.Text();
    const auto first = logged.find("gappy.xml: missing");
    ASSERT_NE(first, std::string::npos);
    // One line gathers the gaps of the whole file, each written as Element@attribute, however many
    // elements lack something.
    EXPECT_EQ(logged.find("gappy.xml: missing", first + 1), std::string::npos);
    EXPECT_NE(logged.find("Item@textureId"), std::string::npos);
    EXPECT_NE(logged.find("Icon@timeStar2"), std::string::npos);
    EXPECT_EQ(widget->Icons().size(), 2u);
    for (const auto& icon : widget->Icons())
        EXPECT_EQ(icon->initialDelay, 0.0f); // no divisor: no delays
}

// ---- icons ----------------------------------------------------------------------------------

class IconTest : public BonusTest
{
protected:
    // Number 4, no delay, at (100, 100). With a table of 90 by 80 the point (120, 120) used below
    // lies on the icon and (500, 500) lies off it.
    IconTest()
    {
        textures.tableOpen = shelf.Find("BonusTableOpen");
        textures.tableClose = shelf.Find("BonusTableClose");
        textures.star = shelf.Find("BonusStar");
        icon.Setup(4, "right", 0.0f, IPoint(100, 100));
    }
    // An open icon in state 2.
    void Open(int star = 0, int show = 0)
    {
        GameInfo::BonusLevel entry;
        entry.number = 4;
        entry.star = star;
        entry.show = show;
        // SetStars unlocks the icon, and ShowAllStars then puts it in state 2 without a flight.
        // Stars beyond show stay hidden in state 0 until AppearNewStars.
        icon.SetStars(entry);
        icon.ShowAllStars();
    }
    // The icon keeps pointers to the owner and the textures, so both are declared before it and
    // outlive it.
    BonusIconTextures textures;
    Recorder owner;
    BonusIcon icon{&owner, &textures};
};

TEST_F(IconTest, ADelayedIconWaitsThenFliesInAndOnlyThenTakesTheMouse)
{
    icon.Setup(1, "left", 0.3f, IPoint(100, 100));
    EXPECT_FLOAT_EQ(icon.OffsetX(), 40.0f);
    EXPECT_FLOAT_EQ(icon.Angle(), 3.0f);
    icon.StartAppear();
    // State 1 covers both the wait and the flight; appearTimer tells them apart, staying 0 until
    // the 0.3 s delay has passed.
    icon.Update(0.29f);
    EXPECT_EQ(icon.state, 1);
    EXPECT_EQ(icon.appearTimer, 0.0f); // drawn with alpha 0
    icon.Update(0.02f);
    icon.Update(0.2f);
    EXPECT_EQ(icon.state, 1);
    // The point is on the icon, but in state 1 the mouse is ignored. The same move sets the hover
    // once state 2 is reached.
    icon.MouseMove(IPoint(120, 120));
    EXPECT_FALSE(icon.hovered);
    icon.Update(0.25f);
    EXPECT_EQ(icon.state, 2);
    EXPECT_FLOAT_EQ(icon.OffsetX(), 0.0f);
    icon.MouseMove(IPoint(120, 120));
    EXPECT_TRUE(icon.hovered);

    BonusIcon right(&owner, &textures);
    right.Setup(2, "right", 0.0f, IPoint(0, 0));
    EXPECT_FLOAT_EQ(right.OffsetX(), -40.0f);
    EXPECT_FLOAT_EQ(right.Angle(), -3.0f);
}

TEST_F(IconTest, ALockedIconIsNeverPressed)
{
    // The fixture's icon was given no progress entry, so it is still locked. Being in state 2
    // alone must not make it clickable.
    icon.ShowAllStars(); // shown, still locked
    icon.MouseMove(IPoint(120, 120));
    EXPECT_FALSE(icon.MouseDown(IPoint(120, 120)));
    icon.MouseUp(IPoint(120, 120));
    EXPECT_TRUE(owner.received.empty());
}

TEST_F(IconTest, HoverGlowsGrowsAndCastsAShadowAndPressSinksAndDarkens)
{
    Open();
    icon.MouseMove(IPoint(120, 120));
    EXPECT_EQ(sounds.samples, std::vector<std::string>{"ButtonOnMouseBonus"});
    // A quarter of a second brings the glow from 0 to 1. It fades at the same rate, which is why
    // 0.125 s off the icon leaves 0.5 further down.
    icon.Update(0.25f);
    EXPECT_FLOAT_EQ(icon.glow, 1.0f);
    EXPECT_NEAR(icon.Scale(), 1.05f, 1e-6f);
    EXPECT_FLOAT_EQ(icon.ShadowOffset().x, 4.0f);
    EXPECT_FLOAT_EQ(icon.ShadowOffset().y, -6.0f);

    EXPECT_TRUE(icon.MouseDown(IPoint(120, 120)));
    icon.Update(0.1f);
    EXPECT_FLOAT_EQ(icon.PressOffset().x, 2.0f);
    EXPECT_FLOAT_EQ(icon.PressOffset().y, -3.0f);
    EXPECT_EQ(icon.DarkAlpha(), 30);

    // Moving off while the button is still down also lets the press spring back, without any
    // release.
    icon.MouseMove(IPoint(500, 500));
    icon.Update(0.125f);
    EXPECT_FLOAT_EQ(icon.glow, 0.5f);
    EXPECT_FLOAT_EQ(icon.press, 0.0f);
}

TEST_F(IconTest, NewStarsPopOneAfterAnother)
{
    Open(3, 1);
    ASSERT_EQ(icon.stars.size(), 3u);
    EXPECT_EQ(icon.stars[0]->state, 2);
    EXPECT_EQ(icon.stars[1]->state, 0);
    EXPECT_EQ(icon.stars[2]->position.x, 56);
    EXPECT_EQ(icon.stars[2]->position.y, 11);
    icon.AppearNewStars();
    // The new stars start 0.2 s apart and each effect lasts about 1 s. The second star starts by
    // 0.21 s and is done by 1.21 s; the third starts by 0.41 s and is done by 1.41 s.
    icon.Update(0.21f);
    EXPECT_TRUE(icon.stars[1]->effectStarted);
    EXPECT_FALSE(icon.stars[2]->effectStarted);
    icon.Update(0.2f);
    EXPECT_TRUE(icon.stars[2]->effectStarted);
    icon.Update(0.8f); // 1.21 s
    EXPECT_EQ(icon.stars[1]->state, 2);
    EXPECT_EQ(icon.stars[2]->state, 1);
    icon.Update(0.2f);
    EXPECT_EQ(icon.stars[2]->state, 2);
    // Two sounds for three stars: the one already presented does not play again.
    EXPECT_EQ(sounds.samples, (std::vector<std::string>{"BonusStar", "BonusStar"}));
}

TEST_F(IconTest, AReleaseOverThePressedIconStartsItsLevelOnce)
{
    Open();
    icon.MouseMove(IPoint(120, 120));
    ASSERT_TRUE(icon.MouseDown(IPoint(120, 120)));
    icon.MouseUp(IPoint(120, 120));
    // The first release clears the press, so a second one finds nothing to start and the owner
    // gets a single message.
    icon.MouseUp(IPoint(120, 120));
    EXPECT_EQ(owner.received, std::vector<std::string>{"StartBonusLevel:4"});

    ASSERT_TRUE(icon.MouseDown(IPoint(120, 120)));
    // Dragging off before the release cancels the click; the count below stays at the one message
    // from before.
    icon.MouseMove(IPoint(500, 500));
    icon.MouseUp(IPoint(500, 500));
    EXPECT_FALSE(icon.pressed);
    EXPECT_EQ(owner.received.size(), 1u);
}

// ---- the screen -----------------------------------------------------------------------------

TEST_F(BonusTest, SevenIconsFillARowOfFiveAndTwoOfTheNextWithGrowingDelays)
{
    auto screen = Screen(7);
    const auto& icons = screen->Icons();
    ASSERT_EQ(icons.size(), 7u);
    // The fifth icon stands at 100 + 4 * 150 = 700. The sixth begins a new row at x 100, with y
    // 400 - 170 = 230.
    EXPECT_EQ(icons[4]->position.x, 700);
    EXPECT_EQ(icons[4]->position.y, 400);
    EXPECT_EQ(icons[5]->position.x, 100);
    EXPECT_EQ(icons[5]->position.y, 230);
    EXPECT_EQ(icons[6]->position.x, 250);
    EXPECT_FLOAT_EQ(icons[0]->OffsetX(), -40.0f); // row 0 "right"
    EXPECT_FLOAT_EQ(icons[5]->OffsetX(), 40.0f);  // row 1 "left"
    EXPECT_EQ(icons[0]->initialDelay, 0.0f);
    // The appear time of 1.4 s shared among 7 icons gives 0.2 s each, so the icon at index 3 waits
    // 0.6 s.
    EXPECT_FLOAT_EQ(icons[3]->initialDelay, 0.6f);
    EXPECT_EQ(icons[6]->GetLevelNumber(), 7);
    EXPECT_EQ(screen->LevelSettings().at(7).match3Number, 27);
    ASSERT_NE(screen->Counter(), nullptr);
    EXPECT_EQ(screen->Items().size(), 2u); // the unknown type is skipped
    ASSERT_NE(screen->BackButton(), nullptr);
    EXPECT_EQ(screen->BackButton()->name, "BonusBack");
}

TEST_F(BonusTest, TheStarRuleCountsByTheLevelsTimes)
{
    auto screen = Screen(3);
    // CountStars judges by the current level, so a level has to be started first. The message this
    // queues is cleared right after.
    screen->AcceptMessage(Message("StartBonusLevel", "2")); // timeStar2 120, timeStar3 80
    Core::messageManager.ClearAll();
    struct Case {
        // Both limits are inclusive: 120 still earns two stars and 80 three. 120.01 earns one, so
        // the time must not be cut to a whole number, and 1e40, too large for a float, must still
        // count as slow.
        const char* time;
        int stars;
    } cases[] = {{"120", 2}, {"80", 3}, {"120.01", 1}, {"79", 3}, {"100", 2}, {"1e40", 1}, {"", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(screen->QueryState(Message("CountStars", c.time)).getIntegerParam(), c.stars) << c.time;
    EXPECT_EQ(screen->QueryState(Message("Other", "1")).getPublisher(), "");
}

TEST_F(BonusTest, FinishingKeepsOrRaisesTheRecordAndUnlocksTheNextLevelOnce)
{
    auto screen = Screen(3);
    SetProgress(1, 2, 2);
    screen->AcceptMessage(Message("StartBonusLevel", "1")); // 110 / 70
    screen->AcceptMessage(Finish(200));                    // one star: fewer
    // The weaker result leaves the record at 2, yet finishing still unlocks level 2 with no stars.
    EXPECT_EQ(Progress().at(1).star, 2);
    ASSERT_EQ(Progress().count(2), 1u);
    EXPECT_EQ(Progress().at(2).star, 0);
    // Gives level 2 progress of its own, so that the next finish would show if unlocking overwrote
    // it. Level 1 is still the current level, so it need not be started again.
    SetProgress(2, 1, 1);
    screen->AcceptMessage(Finish(10)); // three stars: raised, show kept
    EXPECT_EQ(Progress().at(1).star, 3);
    EXPECT_EQ(Progress().at(1).show, 2);
    EXPECT_EQ(Progress().at(2).star, 1); // the next level's entry stays

    screen->AcceptMessage(Message("StartBonusLevel", "3"));
    screen->AcceptMessage(Finish(10)); // the last level: nothing more unlocked
    EXPECT_EQ(Progress().size(), 3u);
    // A level without an entry gets one of its own, with no star presented.
    EXPECT_EQ(Progress().at(3).number, 3);
    EXPECT_EQ(Progress().at(3).star, 3);
    EXPECT_EQ(Progress().at(3).show, 0);
    EXPECT_EQ(Progress().count(0), 0u);
}

TEST_F(BonusTest, WithoutACurrentLevelNothingIsCountedOrRecorded)
{
    auto screen = Screen(3);
    EXPECT_EQ(screen->QueryState(Message("CountStars", "50")).getIntegerParam(), 0);
    screen->AcceptMessage(Finish(50));
    EXPECT_TRUE(Progress().empty());
    // Looking up the absent current level must not add an entry to the settings.
    EXPECT_EQ(screen->LevelSettings().size(), 3u);
    EXPECT_NE(log.Text().find("FinishBonusLevel for bonus level -1"), std::string::npos);
    // No "time" at all records nothing either.
    screen->AcceptMessage(Message("StartBonusLevel", "1"));
    screen->AcceptMessage(Message("FinishBonusLevel"));
    EXPECT_TRUE(Progress().empty());
}

TEST_F(BonusTest, StartingALevelSetsItsMatch3LevelAndQueuesOneMessage)
{
    auto screen = Screen(7);
    Core::messageManager.ClearAll();
    screen->AcceptMessage(Message("StartBonusLevel", "3"));
    // The value stored is the level's match3Number, 20 + 3 = 23, and not the bonus level's own
    // number.
    EXPECT_EQ(gameInfo.getLocalInt("CurBonusLevel", 0), 23);
    EXPECT_EQ(screen->CurrentLevel(), 3);
    EXPECT_EQ(peripherytest::TakeMessages(), std::vector<std::string>{"StartBonusLevel"});

    // Bad data has to leave everything as it was: numbers outside the levels, text that is no
    // number, and "3x", where a lenient reading would stop at the 3 and wrongly accept it.
    for (const char* data : {"0", "99", "x", "", "3x", "-1"}) {
        screen->AcceptMessage(Message("StartBonusLevel", data));
        EXPECT_EQ(screen->CurrentLevel(), 3) << data;
        EXPECT_EQ(gameInfo.getLocalInt("CurBonusLevel", 0), 23) << data;
        EXPECT_TRUE(peripherytest::TakeMessages().empty()) << data;
    }
    EXPECT_NE(log.Text().find("StartBonusLevel \"99\" names no bonus level"), std::string::npos);
}

TEST_F(BonusTest, TheFirstAppearUnlocksLevelOneAndLocksTheRest)
{
    auto screen = Screen(7);
    // With no progress at all, Appear creates the entry for level 1 itself. Every icon starts its
    // flight, the locked ones included.
    screen->AcceptMessage(Message("Appear"));
    ASSERT_EQ(Progress().size(), 1u);
    EXPECT_EQ(Progress().at(1).star, 0);
    EXPECT_FALSE(screen->Icons()[0]->locked);
    EXPECT_TRUE(screen->Icons()[1]->locked);
    for (const auto& icon : screen->Icons())
        EXPECT_EQ(icon->state, 1);
}

TEST_F(BonusTest, NewStarsAppearAndTheCounterRollsToTheTotal)
{
    auto screen = Screen(7);
    screen->AcceptMessage(Message("Init"));
    SetProgress(1, 3, 1);
    SetProgress(2, 2, 2);
    screen->AcceptMessage(Message("Reset"));
    // After Reset the counter shows the stars already presented, 1 + 2, not the five that were
    // earned.
    EXPECT_EQ(screen->Counter()->shown, 3);
    screen->AcceptMessage(Message("StartNormal"));
    // The record is marked as presented already at StartNormal, while the icon keeps its two new
    // stars hidden until AppearStars.
    EXPECT_EQ(Progress().at(1).show, 3);
    EXPECT_EQ(screen->Icons()[0]->stars[0]->state, 2);
    EXPECT_EQ(screen->Icons()[0]->stars[1]->state, 0);
    screen->AcceptMessage(Message("AppearStars"));
    EXPECT_EQ(screen->Icons()[0]->stars[1]->state, 1);
    // The target is every star earned, 3 + 2; the counter rolls there from 3.
    EXPECT_EQ(screen->Counter()->target, 5);
    EXPECT_EQ(screen->Icons()[2]->state, 2); // shown, locked
    EXPECT_TRUE(screen->Icons()[2]->locked);
}

TEST_F(BonusTest, InitTwiceBuildsTheSameScreenAndDeveloperKeysNeedDevMode)
{
    // The scratch folder must exist first, because the settings path below is relative and Init
    // reads the file from there.
    filestest::ScratchFolder scratch;
    std::filesystem::create_directories("Premium");
    filestest::WriteFile("Premium/BonusWidget_Settings.xml", Settings(7));
    BonusWidget screen("BonusWidget", nullptr);
    screen.AcceptMessage(Message("Init"));
    // A second Init has to replace the icons and items rather than add to them, or the counts
    // below would double.
    screen.AcceptMessage(Message("Init"));
    EXPECT_EQ(screen.Icons().size(), 7u);
    EXPECT_EQ(screen.Items().size(), 2u);

    RunLuaString("back = 0\nfunction FromBonusLevelToBonusGames() back = back + 1 end\n");
    screen.AcceptMessage(Message("KeyPress", "119"));
    EXPECT_EQ(LuaGlobal("back"), 0);
    gameInfo.setGlobalBool("DevMode", true);
    screen.AcceptMessage(Message("KeyPress", "119"));
    EXPECT_EQ(LuaGlobal("back"), 1);
    // This key also works under DevMode and leaves the same seven icons, appearing anew in state
    // 1.
    screen.AcceptMessage(Message("KeyPress", "114"));
    EXPECT_EQ(screen.Icons().size(), 7u);
    EXPECT_EQ(screen.Icons()[0]->state, 1);
    // DevMode is a global setting and does not go away with the test's player, so it is switched
    // off by hand.
    gameInfo.setGlobalBool("DevMode", false);
}

} // namespace
