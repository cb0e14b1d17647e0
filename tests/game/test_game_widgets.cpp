// The game's slider, solid rectangle and random texture: what they read,
// post, answer and draw (drawn offscreen, read back by pixels).
#include "controls/RandomTexture.h"
#include "controls/Slider.h"
#include "controls/SolidRect.h"

#include "base/GameInfo.h"

#include "../core/FilesTestUtil.h"
#include "../render/ImageTestUtil.h"
#include "../render/RenderFixture.h"

#include "core/Message.h"
#include "gui/GuiServices.h"
#include "render/Texture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Pictures by name from the test's folder, and a record of the sounds,
// cursor looks and errors the widgets ask for; drawing goes to the device.
class WidgetServices : public GUI::Services
{
public:
    // Registers itself as the one set of GUI services while it lives and withdraws on destruction,
    // so a widget made in a test reaches this object through the GUI layer rather than by a
    // pointer handed to it.
    WidgetServices() { GUI::SetServices(this); }
    ~WidgetServices() override { GUI::SetServices(nullptr); }

    // A picture of one colour (alpha 0 where `clear` holds, x and y from the
    // upper left), uploaded.
    void AddPicture(const std::string& name, int width, int height, uint32_t rgb,
                    const std::function<bool(int, int)>& clear = nullptr)
    {
        imgtest::PngSpec png;
        png.width = width;
        png.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // An empty std::function tests false, so a picture added without `clear` is opaque
                // throughout.
                const bool transparent = clear && clear(x, y);
                // Four bytes per pixel, row after row: 0x640000 becomes 100, 0, 0 and then 255, or
                // 0 where the pixel is clear.
                png.rows.insert(png.rows.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb),
                                                 uint8_t(transparent ? 0 : 255)});
            }
        const std::string path = "./" + name + ".png";
        imgtest::WriteBytes(path, imgtest::MakePng(png));
        auto texture = std::make_unique<Render::Texture>(path, true, 1);
        texture->Upload(true);
        // The map owns the texture. Adding a second picture under the same name destroys the
        // first, so pointers already given out by GetTexture would dangle.
        pictures[name] = std::move(texture);
    }

    Render::Texture* GetTexture(const std::string& name) override
    {
        // Looks up with find because operator[] would insert an empty entry for an unknown name.
        // An unknown name answers null, which the "nothing" slider relies on to get its error.
        auto it = pictures.find(name);
        return it == pictures.end() ? nullptr : it->second.get();
    }
    // Sounds and cursor looks share one list, which keeps their order. The "sound " prefix is what
    // the drag test filters by.
    void PlaySample(const std::string& name) override { events.push_back("sound " + name); }
    void CursorShowNormal() override { events.push_back("cursor normal"); }
    void CursorShowActive() override { events.push_back("cursor active"); }
    void CursorShowPressed() override { events.push_back("cursor pressed"); }
    void LogError(const std::string& text) override { errors.push_back(text); }

    std::map<std::string, std::unique_ptr<Render::Texture>> pictures;
    std::vector<std::string> events;
    std::vector<std::string> errors;
};

// The document owns its nodes and dies when this returns, so the root is cloned and the caller
// owns the copy.
std::unique_ptr<TiXmlElement> Element(const std::string& xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    EXPECT_FALSE(doc.Error()) << xml;
    return std::unique_ptr<TiXmlElement>(doc.RootElement()->Clone()->ToElement());
}

// The percentages posted so far under a name, in order; the queue is emptied.
std::vector<int> TakePosted(const std::string& name)
{
    std::vector<int> values;
    for (const Message& m : Core::messageManager.queued())
        if (m.getPublisher() == name)
            values.push_back(m.getIntegerParam());
    // Messages of other publishers are dropped too, so a second call sees just what was posted
    // since the first.
    Core::messageManager.ClearAll();
    return values;
}

// Compares channel by channel and ignores alpha. With the default tolerance an expected 100
// accepts 94 to 106, which leaves room for rounding in blending.
bool Near(const rtest::Rgba& c, int r, int g, int b, int tolerance = 6)
{
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

class GameWidgets : public RenderTest
{
protected:
    void SetUp() override
    {
        // The base fixture must come first, because AddPicture uploads textures.
        RenderTest::SetUp();
        // The queue is global, so messages left by an earlier test would otherwise turn up in
        // TakePosted.
        Core::messageManager.ClearAll();
        // The track: dark red 200 x 20 with its right 20 columns clear.
        services.AddPicture("track", 200, 20, 0x640000, [](int x, int) { return x >= 180; });
        // Each picture uses a colour channel of its own at 100. A pixel read back therefore tells
        // which picture is on top, and the half-strength glow reaches 150 without saturating.
        services.AddPicture("fill", 200, 20, 0x006400);
        // The knob: blue 20 x 20.
        services.AddPicture("knob", 20, 20, 0x000064);
    }
    void TearDown() override
    {
        Core::messageManager.ClearAll();
        // The flag is global and some tests turn it on. Resetting it here rather than in those
        // tests also covers one that stops early at a failed ASSERT.
        gameInfo.setGlobalBool("DevMode", false);
        RenderTest::TearDown();
    }

    std::unique_ptr<Slider> MakeSlider(const std::string& children)
    {
        // Each slider is called "s" and stands at (100, 100), so the track covers x 100 to 299 and
        // y 100 to 119, clear from x 280. The element is freed on return while the slider lives
        // on.
        auto element = Element("<Slider name=\"s\"><position x=\"100\" y=\"100\"/>" + children + "</Slider>");
        // The factory returns a base pointer that the caller owns. The cast is unchecked and holds
        // as long as the factory makes a Slider.
        return std::unique_ptr<Slider>(static_cast<Slider*>(CreateGameSlider(element.get())));
    }
    static std::string FullSlider()
    {
        // Limits 10 and 110 give a travel of 100 pixels, so p percent lies at pos 10 + p. The glow
        // rises by 2 per second up to 0.5.
        return "<state inactive=\"track\" active=\"fill\" manipulator=\"knob\"/>"
               "<limitOffsets min=\"10\" max=\"110\"/><active alpha=\"0.5\" speed=\"2\"/>";
    }
    static void Hover(Slider& slider, const IPoint& point)
    {
        slider.MouseMove(point);
        // Zero elapsed time lets the slider take in the mouse position without moving the glow,
        // which changes by speed times time.
        slider.Update(0.0f);
    }

    // Members are destroyed in reverse order, so the services and their textures go before the
    // folder that held the picture files.
    filestest::ScratchFolder folder;
    WidgetServices services;
};

// ---- Slider ------------------------------------------------------------------------

TEST_F(GameWidgets, SliderSetPosAndGetPosWorkInWholePercentagesOfItsTravel)
{
    auto slider = MakeSlider(FullSlider());
    EXPECT_EQ(slider->GetPos(), 10);   // "min" also places the knob
    EXPECT_EQ(slider->GetLength(), 100);
    // Percentages are clamped to 0..100 before they are placed: "250" gives 10 + 100 = 110. Text
    // that is no number counts as 0. "29" is there for rounding: 0.29 * 100 in double falls just
    // below 29, so plain truncation would give pos 38 and answer 28.
    struct Case
    {
        const char* percent;
        int pos;
        const char* answer;
    } cases[] = {{"50", 60, "50"}, {"-20", 10, "0"}, {"250", 110, "100"}, {"29", 39, "29"},
                 {"abc", 10, "0"}, {"100", 110, "100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // The same slider serves all cases, so each starts where the last one ended. This shows
        // that "SetPos" is absolute and not a step from the current place.
        slider->AcceptMessage(Message("SetPos", c.percent));
        EXPECT_EQ(slider->GetPos(), c.pos);
        const Message answer = slider->QueryState(Message("GetPos"));
        EXPECT_EQ(answer.getPublisher(), "s");
        EXPECT_EQ(answer.getData(), c.answer);
    }
    EXPECT_TRUE(TakePosted("s").empty());   // moving it by message posts nothing
    EXPECT_EQ(slider->QueryState(Message("Other")).getPublisher(), "");
}

TEST_F(GameWidgets, SliderDragPostsEachNewPositionAndPlaysItsSounds)
{
    auto slider = MakeSlider(FullSlider());
    // A press where the mouse has not been seen over the slider is refused.
    EXPECT_FALSE(slider->MouseDown(IPoint(150, 110)));
    EXPECT_TRUE(TakePosted("s").empty());

    // The press below is at the same point as the refused one; what differs is that the slider has
    // now seen the mouse there.
    Hover(*slider, IPoint(150, 110));
    EXPECT_TRUE(slider->isHovered());
    EXPECT_TRUE(slider->MouseDown(IPoint(150, 110)));
    // GetPos is in pixels from the slider's left edge, 150 - 100 = 50, while the message carries
    // the percentage of the travel, (50 - 10) * 100 / 100 = 40.
    EXPECT_EQ(slider->GetPos(), 50);
    slider->MouseMove(IPoint(400, 110));   // far right: clamped to max
    slider->MouseMove(IPoint(405, 112));   // the same clamped place: nothing new
    slider->MouseMove(IPoint(50, 110));    // far left: clamped to min
    slider->MouseUp(IPoint(50, 110));
    // The press posts 40, the far right 100 and the far left 0. The repeated clamped place and the
    // release add nothing, since a message goes out just when the position changes.
    EXPECT_EQ(TakePosted("s"), (std::vector<int>{40, 100, 0}));
    EXPECT_FALSE(slider->isPressed());
    slider->MouseMove(IPoint(300, 110));   // no longer pressed
    EXPECT_TRUE(TakePosted("s").empty());

    const std::vector<std::string> sounds = {"sound ButtonOnMouse", "sound ButtonClick"};
    std::vector<std::string> heard;
    for (const std::string& e : services.events)
        if (e.rfind("sound", 0) == 0)
            heard.push_back(e);
    // Compared as a whole list: one sound on entering, one on the press, and none for the drag or
    // the release.
    EXPECT_EQ(heard, sounds);
    // Only the presence of the pressed look is required, so the number and order of the other
    // cursor calls stay free.
    EXPECT_NE(std::find(services.events.begin(), services.events.end(), "cursor pressed"), services.events.end());
}

TEST_F(GameWidgets, SliderHoversOnlyOnOpaquePixelsOfTrackOrKnob)
{
    // The knob 30 pixels above the track: at pos 10 it covers x 110..129,
    // y 130..149.
    auto slider = MakeSlider("<manipulatorOffset><point x=\"0\" y=\"30\"/></manipulatorOffset>" + FullSlider());
    // The slider stands at (100, 100), so x 290 is column 190 of the track, within its clear part
    // from 180 on. The cases run on one slider, so hovering must both begin and end correctly from
    // the state the previous case left.
    struct Case
    {
        IPoint point;
        bool hovered;
    } cases[] = {
        {{150, 110}, true},    // on the track
        {{290, 110}, false},   // the track's clear columns
        {{305, 105}, false},   // right of everything
        {{115, 125}, false},   // between track and knob
        {{115, 135}, true},    // on the knob
        {{215, 135}, false},   // where the knob is not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        Hover(*slider, c.point);
        EXPECT_EQ(slider->isHovered(), c.hovered);
    }
    // The knob follows the position: at 110 it covers x 210..229.
    slider->AcceptMessage(Message("SetPos", "100"));
    Hover(*slider, IPoint(215, 135));
    EXPECT_TRUE(slider->isHovered());
    // The knob's old place must no longer count, so the hit area has to be worked out from the
    // current position.
    Hover(*slider, IPoint(115, 135));
    EXPECT_FALSE(slider->isHovered());
}

TEST_F(GameWidgets, SliderGlowRisesWhileHoveredUpToItsAlphaAndFallsAfter)
{
    auto slider = MakeSlider(FullSlider());
    slider->MouseMove(IPoint(150, 110));
    // The mouse move and the first 0.1 s take effect in the same update: 0.1 * 2 = 0.2. A full
    // second would add 2, so the next value shows the cap of 0.5.
    slider->Update(0.1f);
    EXPECT_NEAR(slider->GetGlow(), 0.2f, 1e-5);
    slider->Update(1.0f);
    EXPECT_NEAR(slider->GetGlow(), 0.5f, 1e-5);
    slider->MouseMove(IPoint(600, 600));
    // Falls at the same speed it rose: 0.5 - 0.1 * 2 = 0.3. The next second would take it far
    // below zero, and it stops at exactly 0.
    slider->Update(0.1f);
    EXPECT_NEAR(slider->GetGlow(), 0.3f, 1e-5);
    slider->Update(1.0f);
    EXPECT_EQ(slider->GetGlow(), 0.0f);
}

TEST_F(GameWidgets, SliderLengthComesFromTheActivePictureOrIsZero)
{
    // No limits: the active picture's width is the length; the knob cannot
    // be dragged (min = max = 0) but "SetPos" places it.
    auto wide = MakeSlider("<state inactive=\"track\" active=\"fill\" manipulator=\"knob\"/>");
    EXPECT_EQ(wide->GetLength(), 200);
    // 50 percent of 200 is 100, which lies beyond max = 0. "SetPos" must therefore clamp the
    // percentage and not the pixel position, or the knob would stay at 0.
    wide->AcceptMessage(Message("SetPos", "50"));
    EXPECT_EQ(wide->GetPos(), 100);
    EXPECT_EQ(wide->QueryState(Message("GetPos")).getData(), "50");

    // Neither limits nor an active picture: length 0 posts and answers 0.
    auto flat = MakeSlider("<state inactive=\"track\" manipulator=\"knob\"/>");
    EXPECT_EQ(flat->GetLength(), 0);
    Hover(*flat, IPoint(150, 110));
    // The track is still there to be pressed, so the slider takes the press. Working out a
    // percentage must not divide by the length of 0; the answer is 0 instead.
    EXPECT_TRUE(flat->MouseDown(IPoint(150, 110)));
    EXPECT_EQ(TakePosted("s"), std::vector<int>{0});
    EXPECT_EQ(flat->QueryState(Message("GetPos")).getData(), "0");
    flat->AcceptMessage(Message("SetPos", "70"));
    EXPECT_EQ(flat->GetPos(), 0);
}

TEST_F(GameWidgets, SliderWithoutTrackOrKnobIsReportedAndDrawsWhatItHas)
{
    auto slider = MakeSlider("<state active=\"fill\"/><limitOffsets min=\"0\" max=\"100\"/>");
    // ASSERT, because the next lines index into the list. A missing "active" picture is not among
    // the errors in the second half of this test, as that one is optional.
    ASSERT_EQ(services.errors.size(), 2u);
    EXPECT_NE(services.errors[0].find("\"inactive\""), std::string::npos);
    EXPECT_NE(services.errors[1].find("\"manipulator\""), std::string::npos);
    Hover(*slider, IPoint(150, 110));
    // The point lies inside the "fill" picture's area, but the active picture gives no surface to
    // hover on; that takes the track or the knob.
    EXPECT_FALSE(slider->isHovered());
    slider->DrawAll();
    EXPECT_EQ(rtest::Pixel(150, 110) & 0xFFFFFF, 0u);   // nothing drawn

    services.errors.clear();
    auto missing = MakeSlider("<state inactive=\"nothing\" manipulator=\"knob\"/>");
    // The attribute is present here but its picture is unknown, so the single error names the
    // picture instead of the attribute.
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_NE(services.errors[0].find("\"nothing\""), std::string::npos);
}

TEST_F(GameWidgets, SliderDrawsTrackFilledPartAndKnobAndGlowsAdditively)
{
    auto slider = MakeSlider(FullSlider());
    // On screen the filled part covers x 100 to 159 and the knob x 160 to 179. The samples below
    // fall in the fill, the bare track, the knob and the track's clear columns.
    slider->AcceptMessage(Message("SetPos", "50"));   // pos 60: fill 60 of 200 pixels, knob at x 160
    slider->DrawAll();
    EXPECT_TRUE(Near(rtest::PixelRgba(130, 105), 0, 100, 0));    // filled part
    EXPECT_TRUE(Near(rtest::PixelRgba(250, 105), 100, 0, 0));    // track beyond it
    EXPECT_TRUE(Near(rtest::PixelRgba(170, 105), 0, 0, 100));    // knob
    EXPECT_TRUE(Near(rtest::PixelRgba(290, 105), 0, 0, 0));      // the track's clear end

    // Hovered long enough for the full glow (0.5): each part once more, added.
    slider->MouseMove(IPoint(250, 105));
    // One second at speed 2 would give 2, so the glow is at its cap of 0.5. The mouse is on an
    // opaque column of the track, which hovering needs.
    slider->Update(1.0f);
    slider->DrawAll();
    // Drawn twice over the first frame: 100 normally blended over 100, then
    // + 0.5 * 100.
    EXPECT_TRUE(Near(rtest::PixelRgba(250, 105), 150, 0, 0));
    // Red must stay 0 here and under the knob. The light added to the track therefore has to be
    // covered by the parts drawn after it; adding all the glows at the end would leave red at 50.
    EXPECT_TRUE(Near(rtest::PixelRgba(130, 105), 0, 150, 0));
    EXPECT_TRUE(Near(rtest::PixelRgba(170, 105), 0, 0, 150));
}

// ---- SolidRect -----------------------------------------------------------------------

TEST_F(GameWidgets, SolidRectReadsOnlyColourAndRectangleAndTakesNoPress)
{
    auto element = Element("<SolidRect name=\"r\" visible=\"false\"><position x=\"5\" y=\"6\"/>"
                           "<color r=\"200\" b=\"300\" a=\"-4\"/><rectangle x=\"100\" y=\"120\" width=\"50\" "
                           "height=\"40\"/></SolidRect>");
    std::unique_ptr<GUI::Widget> rect(CreateGameSolidRect(element.get()));
    ASSERT_NE(dynamic_cast<SolidRect*>(rect.get()), nullptr);
    EXPECT_EQ(rect->getName(), "r");
    // The XML says visible="false" and gives a position of (5, 6). Neither is read: the widget
    // stays visible and takes its place from the rectangle.
    EXPECT_TRUE(rect->isVisible());
    EXPECT_EQ(rect->getPosition(), IPoint(100, 120));
    EXPECT_EQ(rect->getSize(), IPoint(50, 40));
    // Colour values are clamped to 0..255, so 300 becomes 255 and -4 becomes 0. The green left out
    // of the XML counts as 255.
    const Color c = rect->getColor();
    EXPECT_EQ(int(c.red), 200);
    EXPECT_EQ(int(c.green), 255);
    EXPECT_EQ(int(c.blue), 255);
    EXPECT_EQ(int(c.alpha), 0);
    // The point is inside the rectangle, so the refusal comes from the widget's nature and not
    // from a miss.
    EXPECT_FALSE(rect->MouseDown(IPoint(110, 130)));
    EXPECT_TRUE(rect->isFrozen());
}

TEST_F(GameWidgets, SolidRectFillsItsRectangleAndOnAWideScreenTheSideStrips)
{
    auto element = Element("<SolidRect name=\"r\"><color r=\"0\" g=\"200\" b=\"0\"/>"
                           "<rectangle x=\"100\" y=\"100\" width=\"50\" height=\"50\"/></SolidRect>");
    std::unique_ptr<GUI::Widget> small(CreateGameSolidRect(element.get()));
    small->DrawAll();
    EXPECT_TRUE(Near(rtest::PixelRgba(120, 120), 0, 200, 0));
    EXPECT_TRUE(Near(rtest::PixelRgba(90, 120), 0, 0, 0));
    // Far to the left of the rectangle: a small one must not spill over to the screen's sides.
    EXPECT_TRUE(Near(rtest::PixelRgba(5, 400), 0, 0, 0));

    // A full-screen display of 1440 x 768: the logical screen in the middle,
    // strips of 208 pixels on both sides.
    renderDevice.End2D();
    renderDevice.ResetDevice(false, 1440, 768);
    renderDevice.SetFullViewport();
    renderDevice.BeginScene();
    renderDevice.ResetViewport();
    renderDevice.Begin2D();
    auto full = Element("<SolidRect name=\"f\"><color r=\"200\" g=\"0\" b=\"0\"/>"
                        "<rectangle x=\"0\" y=\"0\" width=\"1024\" height=\"768\"/></SolidRect>");
    std::unique_ptr<GUI::Widget> cover(CreateGameSolidRect(full.get()));
    cover->DrawAll();
    // The left strip is x 0 to 207 and the right one starts at 208 + 1024 = 1232. The samples at
    // 200 and 1240 lie close to the seams, 5 and 1435 near the outer edges.
    for (int x : {5, 200, 700, 1240, 1435}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(Near(rtest::PixelRgba(x, 400), 200, 0, 0));
    }
}

// ---- RandomTexture -------------------------------------------------------------------

class GameRandomTexture : public GameWidgets
{
protected:
    std::unique_ptr<RandomTexture> Make(const std::string& entries)
    {
        // The widget's own position of (300, 300) is far from the entries' points, so a picture
        // drawn with that offset would show up elsewhere.
        auto element = Element("<RandomTexture name=\"p\"><position x=\"300\" y=\"300\"/><textures>" + entries +
                               "</textures></RandomTexture>");
        return std::unique_ptr<RandomTexture>(static_cast<RandomTexture*>(CreateRandomTexture(element.get())));
    }
    static std::string Three()
    {
        // The three places do not overlap (rows from 10, 40 and 70, each 20 high), so one pixel
        // tells which entry was drawn.
        return "<texture id=\"track\" x=\"10\" y=\"10\"/><texture id=\"fill\" x=\"10\" y=\"40\"/>"
               "<texture id=\"knob\" x=\"10\" y=\"70\"/>";
    }
};

TEST_F(GameRandomTexture, ReadsEntriesAndChoosesAmongAllOfThem)
{
    auto picture = Make(Three());
    ASSERT_EQ(picture->GetEntries().size(), 3u);
    EXPECT_EQ(picture->GetEntries()[1].id, "fill");
    EXPECT_EQ(picture->GetEntries()[1].position, IPoint(10, 40));
    std::set<int> seen;
    // With an even choice among three, the chance that 300 draws miss one of them is about 3 *
    // (2/3)^300, far below one in 10^50, so no fixed seed is needed.
    for (int i = 0; i < 300; ++i) {
        picture->AcceptMessage(Message("Rand"));
        ASSERT_GE(picture->GetIndex(), 0);
        ASSERT_LT(picture->GetIndex(), 3);
        seen.insert(picture->GetIndex());
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(GameRandomTexture, TheDeveloperKeyStepsToTheNextAndWraps)
{
    auto picture = Make(Three());
    // Fixes the starting entry, so the steps below do not depend on a random choice. From 2, the
    // last of three, a step wraps to 0.
    picture->SetIndex(2);
    picture->AcceptMessage(Message("KeyPress", "114"));
    EXPECT_EQ(picture->GetIndex(), 2);   // not in developer mode

    gameInfo.setGlobalBool("DevMode", true);
    picture->AcceptMessage(Message("KeyPress", "114"));
    EXPECT_EQ(picture->GetIndex(), 0);
    picture->AcceptMessage(Message("KeyPress", "114"));
    EXPECT_EQ(picture->GetIndex(), 1);
    picture->AcceptMessage(Message("KeyPress", "82"));   // R, or any other key
    picture->AcceptMessage(Message("KeyPress", "-114"));
    // One check covers both messages: with three entries, neither one step nor two forward steps
    // can lead back to 1.
    EXPECT_EQ(picture->GetIndex(), 1);
}

TEST_F(GameRandomTexture, DrawsTheChosenPictureAtItsEntryPointOnly)
{
    auto picture = Make(Three());
    picture->SetIndex(2);   // the blue knob at (10, 70)
    picture->DrawAll();
    EXPECT_TRUE(Near(rtest::PixelRgba(15, 75), 0, 0, 100));
    EXPECT_TRUE(Near(rtest::PixelRgba(15, 15), 0, 0, 0));
    // (315, 375) is where the knob would be if (300, 300) were added to its entry point (10, 70).
    EXPECT_TRUE(Near(rtest::PixelRgba(315, 375), 0, 0, 0));   // its own position is not added
}

TEST_F(GameRandomTexture, WithoutEntriesItDrawsNothingAndIgnoresItsMessages)
{
    auto picture = Make("");
    EXPECT_EQ(services.errors.size(), 1u);
    gameInfo.setGlobalBool("DevMode", true);
    picture->AcceptMessage(Message("Rand"));
    picture->AcceptMessage(Message("KeyPress", "114"));
    // With no entries there is nothing to choose from or step through, and a remainder by a count
    // of 0 must not be taken. Both messages leave the index at 0.
    EXPECT_EQ(picture->GetIndex(), 0);
    // Index 0 has no entry behind it here, so drawing depends on the list being checked before it
    // is indexed.
    picture->DrawAll();
    EXPECT_EQ(rtest::Pixel(15, 15) & 0xFFFFFF, 0u);
}

} // namespace
