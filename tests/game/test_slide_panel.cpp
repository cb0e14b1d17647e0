// Slide panels read from tests/data/widgets/slide_panels.xml: reading with
// broken parts, the slide transitions and their messages, the jump of a
// panel without slide time, mouse input by state, drawing, and the eye
// button.
#include "base/GameGlobals.h"
#include "controls/SlidePanel.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "gui/SmoothStateVisual.h"
#include "gui/Widget.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace controlstest;

namespace {

// Any two of these colours differ by at least 80 in some channel, far beyond the tolerance of
// Is(), so a pixel can match only one of them. Half of kBack on black is (0, 0, 100), which is
// still 20 away from kNormal.
const Color kBack(0, 0, 200), kNormal(0, 0, 120), kActive(0, 120, 0), kPressed(120, 0, 0), kDisabled(90, 90, 90);

// A widget that keeps the messages it is handed.
class Receiver : public GUI::Widget
{
public:
    Receiver() : GUI::Widget("shop") {}
    // Written as publisher, colon, data, the form TakeMessages() gives for the queue, so both
    // routes compare alike. A message without data ends in the colon: "PanelIn:".
    void AcceptMessage(const Message& m) override { got.push_back(m.getPublisher() + ":" + m.getData()); }
    std::vector<std::string> got;
};

// Holds the pictures, the XML document and the logs that the panels of one test share. The shelf
// is filled in SetUp, before any Make(), because reading a panel looks its textures up by name.
class SlidePanels : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The message queue and BlickButtonName are globals that outlive a test. They are cleared
        // here and again in TearDown, so that nothing left over turns up in a later TakeMessages()
        // or picks a button to glint.
        Core::messageManager.ClearAll();
        BlickButtonName.clear();
        shelf.Add("back", Solid(60, 40, kBack));
        shelf.Add("wide", Solid(40, 40, Color(200, 0, 0)));
        shelf.Add("n", Solid(40, 20, kNormal));
        shelf.Add("a", Solid(40, 20, kActive));
        shelf.Add("p", Solid(40, 20, kPressed));
        shelf.Add("d", Solid(40, 20, kDisabled));
        // A fatal failure here keeps the test body from running, so Make() never walks a document
        // that did not load.
        ASSERT_TRUE(doc.LoadFile(std::string(HM_TEST_DATA) + "/widgets/slide_panels.xml"));
    }
    void TearDown() override
    {
        Core::messageManager.ClearAll();
        BlickButtonName.clear();
        RenderTest::TearDown();
    }
    // Each call reads the element anew and hands the panel to the caller, so a test can change its
    // panel freely. The name must be a direct child of the document's root.
    std::unique_ptr<SlidePanel> Make(const char* element)
    {
        return std::unique_ptr<SlidePanel>(CreateSlidePanel(&owner, doc.RootElement()->FirstChildElement(element)));
    }
    // Compares each colour channel on its own and leaves alpha out. The tolerance takes up
    // rounding in blending and read-back.
    bool Is(int x, int y, const Color& c, int tolerance = 3)
    {
        const rtest::Rgba p = rtest::PixelRgba(x, y);
        return std::abs(p.r - c.red) <= tolerance && std::abs(p.g - c.green) <= tolerance &&
               std::abs(p.b - c.blue) <= tolerance;
    }
    // Advances only the button's visual, by four seconds in steps of one, so that a change of
    // picture has run its course before the texture is read. The panel's slide does not move.
    Render::Texture* Shown(HandButtonSimple* b)
    {
        for (int i = 0; i < 4; ++i)
            b->GetVisual().Update(1.0f);
        return b->GetCurrentTexture();
    }

    TiXmlDocument doc;
    PictureShelf shelf;
    SoundLog sounds;
    CursorScope cursor;
    // Only its address matters: it is the owner pointer passed to CreateSlidePanel and compared
    // with each button's owner.
    int owner = 0;
};

TEST_F(SlidePanels, ReadingKeepsTheGoodPartsAndLogsTheBrokenOnes)
{
    auto panel = Make("designPanel");
    EXPECT_EQ(panel->GetStateName(), "in");
    EXPECT_EQ(panel->slideTime, 1.0f);
    EXPECT_EQ(panel->offset.x, 0.0f);
    // The element without a "texture" attribute adds no entry, while a picture whose texture is
    // not found keeps its place with a null one, hence index 3 below. The check is fatal because
    // the next lines index the list.
    ASSERT_EQ(panel->pictures.size(), 4u);
    EXPECT_EQ(panel->pictures[1].position, IPoint(-150, 100));
    EXPECT_TRUE(panel->pictures[1].drawOnlyIfWideScreen);
    EXPECT_EQ(panel->pictures[2].position, IPoint(0, 0));   // only "x": not read
    EXPECT_EQ(panel->pictures[3].texture, nullptr);
    // The keys are sorted: in at 0, out at 400.
    EXPECT_EQ(panel->GetPosition("in").x, 0.0f);
    EXPECT_EQ(panel->GetPosition("out").x, 400.0f);

    ASSERT_EQ(panel->buttons.size(), 3u);
    EXPECT_NE(dynamic_cast<HandButtonSimple*>(panel->FindButton("Buy")), nullptr);
    // A dynamic_cast also succeeds for derived classes, so this second check is what rules out the
    // Blick kind for "Buy".
    EXPECT_EQ(dynamic_cast<HandButtonWithBlick*>(panel->FindButton("Buy")), nullptr);
    EXPECT_NE(dynamic_cast<HandButtonWithBlick*>(panel->FindButton("Sell")), nullptr);
    EXPECT_NE(dynamic_cast<EyeButton*>(panel->FindButton("Eye")), nullptr);
    EXPECT_EQ(panel->FindButton("Odd"), nullptr);
    EXPECT_EQ(panel->FindButton("Buy")->owner, &owner);
    EXPECT_EQ(panel->FindButton("Eye")->owner, &owner);
    // The owner reaches the simple and the eye button but not the Blick one.
    EXPECT_EQ(panel->FindButton("Sell")->owner, nullptr);
    EXPECT_EQ(static_cast<EyeButton*>(panel->FindButton("Eye"))->disableTexture, shelf.Find("d"));
    EXPECT_NE(panel->text, nullptr);
    EXPECT_EQ(panel->textPosition, IPoint(120, 200));

    const std::string log = rtest::LogText();
    for (const char* line : {"\"Texture\" element without \"texture\"", "unknown type \"round\"",
                             "\"NoPosition\" has no \"position\"", "\"NoTexture\" has no \"texture\""})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    // No "time", "state" or "path": a still panel, out, at (0, 0).
    auto bare = Make("bare");
    EXPECT_EQ(bare->slideTime, 0.0f);
    EXPECT_EQ(bare->GetStateName(), "out");
    EXPECT_TRUE(bare->pictures.empty() && bare->buttons.empty());
    EXPECT_EQ(bare->offset.x, 0.0f);
}

TEST_F(SlidePanels, SlidingOutEasesAlongThePathAndDeliversItsMessageAtTheEnd)
{
    auto panel = Make("designPanel");
    const Message done("PanelOut", "design");
    EXPECT_TRUE(panel->Slide("out", &done, nullptr));
    // The path is symmetric, and so is the easing: the start is slower than
    // the path alone and mirrors the end.
    const float early = panel->pathX.GetValue(ease(0.1f, 0.2f, 0.2f));
    EXPECT_LT(early, panel->pathX.GetValue(0.1f));
    const struct {
        float dt;
        const char* state;
        float x;
        bool delivered;
    } steps[] = {
        {0.1f, "go out", early, false},
        {0.4f, "go out", 200.0f, false},
        {0.4f, "go out", 400.0f - early, false},
        {0.2f, "out", 400.0f, true},
    };
    // The steps add up to 0.1, 0.5, 0.9 and 1.1 s. Halfway, symmetry gives 200 of 400; at 0.9 s
    // the offset is as far from the end as it was from the start at 0.1 s; 1.1 s overshoots and
    // must stop at exactly 400. The message comes only with that last step.
    for (const auto& s : steps) {
        panel->Update(s.dt);
        EXPECT_EQ(panel->GetStateName(), s.state);
        EXPECT_NEAR(panel->offset.x, s.x, 0.01f);
        EXPECT_EQ(TakeMessages(), s.delivered ? std::vector<std::string>{"PanelOut:design"}
                                              : std::vector<std::string>{});
    }
    EXPECT_EQ(panel->GetSlideFraction(), 1.0f);
    EXPECT_FALSE(panel->Slide("out", nullptr, nullptr));

    // Into a receiver instead of the queue.
    Receiver shop;
    const Message back("PanelIn");
    EXPECT_TRUE(panel->Slide("in", &back, &shop));
    panel->Update(0.6f);
    EXPECT_EQ(panel->GetStateName(), "go in");
    // The fraction is 0 when in and 1 when out, and it counts plain time without easing: 1 - 0.6 =
    // 0.4 on the way in.
    EXPECT_NEAR(panel->GetSlideFraction(), 0.4f, 1e-5);
    panel->Update(0.6f);
    EXPECT_EQ(panel->GetStateName(), "in");
    EXPECT_EQ(panel->offset.x, 0.0f);
    EXPECT_EQ(shop.got, std::vector<std::string>{"PanelIn:"});
    EXPECT_TRUE(TakeMessages().empty());
    // With a slide time an unknown name is refused; a panel without one treats it as "out", as the
    // jump test below shows.
    EXPECT_FALSE(panel->Slide("sideways", &back, nullptr));
}

TEST_F(SlidePanels, AReceiverMayStartTheNextSlideWithItsOwnMessage)
{
    auto panel = Make("designPanel");
    // The panel calls AcceptMessage from inside its own Update, so this starts a slide while the
    // last one is still being finished. If the panel cleared its pending message after the
    // delivery instead of before, "In" would be lost.
    struct Bouncer : Receiver {
        SlidePanel* panel = nullptr;
        void AcceptMessage(const Message& m) override
        {
            Receiver::AcceptMessage(m);
            // Answers only "Out". Since "in" restarts even a panel that is in, answering "In" as
            // well would bounce without end.
            if (m.is("Out")) {
                const Message again("In");
                panel->Slide("in", &again, this);
            }
        }
    } bouncer;
    bouncer.panel = panel.get();
    const Message out("Out");
    panel->Slide("out", &out, &bouncer);
    panel->Update(1.5f);
    EXPECT_EQ(panel->GetStateName(), "go in");
    panel->Update(1.5f);
    EXPECT_EQ(panel->GetStateName(), "in");
    EXPECT_EQ(bouncer.got, (std::vector<std::string>{"Out:", "In:"}));
}

TEST_F(SlidePanels, TurningASlideBackDropsTheMessageOfTheInterruptedSlide)
{
    auto panel = Make("designPanel");
    panel->SetStateNow("out");
    const Message first("First"), second("Second");
    panel->Slide("in", &first, nullptr);
    // 0.3 s on the way in leaves the fraction at 0.7, so turning back needs only 0.3 s: 0.29 s is
    // just short of it, and 0.02 s more completes it.
    panel->Update(0.3f);
    EXPECT_TRUE(panel->Slide("out", &second, nullptr));
    EXPECT_EQ(panel->GetStateName(), "go out");
    panel->Update(0.29f);
    EXPECT_EQ(panel->GetStateName(), "go out");
    panel->Update(0.02f);
    EXPECT_EQ(panel->GetStateName(), "out");
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Second:"});
    // A slide without a message drops the pending one too.
    panel->Slide("in", &first, nullptr);
    // Called while the panel is already going in. The null message still replaces "First", so the
    // slide ends in silence.
    panel->Slide("inIfNeed", nullptr, nullptr);
    panel->Update(2.0f);
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SlidePanels, InRestartsFromOutButInIfNeedLeavesAPanelThatIsIn)
{
    auto panel = Make("designPanel");
    EXPECT_FALSE(panel->Slide("inIfNeed", nullptr, nullptr));
    EXPECT_EQ(panel->GetStateName(), "in");
    EXPECT_TRUE(panel->Slide("in", nullptr, nullptr));
    EXPECT_EQ(panel->GetStateName(), "go in");
    EXPECT_EQ(panel->GetSlideFraction(), 1.0f);
    // A step of no time still places the panel from its fraction, here 1.0, which is the out end
    // of the path at 400.
    panel->Update(0.0f);
    EXPECT_EQ(panel->offset.x, 400.0f);

    // inIfNeed turns a slide going out back from where it is.
    panel->SetStateNow("in");
    panel->Slide("out", nullptr, nullptr);
    panel->Update(0.25f);
    EXPECT_TRUE(panel->Slide("inIfNeed", nullptr, nullptr));
    EXPECT_EQ(panel->GetStateName(), "go in");
    // The turn keeps the fraction reached, so 0.25 s out takes 0.25 s back. A quarter is exact in
    // binary, so the second step lands on the end without a rounding remainder.
    EXPECT_NEAR(panel->GetSlideFraction(), 0.25f, 1e-5);
    panel->Update(0.25f);
    EXPECT_EQ(panel->GetStateName(), "in");
}

TEST_F(SlidePanels, APanelWithoutSlideTimeJumpsAndDeliversAtOnce)
{
    auto panel = Make("TrainSkipPanel");
    EXPECT_EQ(panel->GetStateName(), "out");
    EXPECT_EQ(panel->offset.x, 30.0f);
    const Message m("Jumped");
    // The rows run on one panel, so each starts from the state the row before left. The second
    // "in" changes nothing and returns false, yet its message is still delivered.
    const struct {
        const char* name;
        bool changed;
        const char* state;
        float x;
    } steps[] = {{"in", true, "in", 10.0f},      {"in", false, "in", 10.0f},
                 {"out", true, "out", 30.0f},    {"inIfNeed", true, "in", 10.0f},
                 {"sideways", true, "out", 30.0f}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(panel->Slide(s.name, &m, nullptr), s.changed);
        EXPECT_EQ(panel->GetStateName(), s.state);
        EXPECT_EQ(panel->offset.x, s.x);
        // A slide time of zero must not be divided by: 0/0 would give a NaN offset, which the
        // comparison of x alone would not show for y.
        EXPECT_TRUE(std::isfinite(panel->offset.y));
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Jumped:"});
        EXPECT_EQ(panel->GetSlideFraction(), std::string(s.state) == "in" ? 0.0f : 1.0f);
    }
    // Drawn in, it is opaque (no division by the slide time).
    panel->Slide("in", nullptr, nullptr);
    panel->Update(0.1f);
    renderDevice.BeginScene();
    panel->DrawButtons();
    // Each sum is the picture's corner, the panel's offset and 5 pixels to get inside the picture.
    EXPECT_TRUE(Is(100 + 10 + 5, 100 + 20 + 5, kBack));

    // The same for a panel read without "time".
    auto bare = Make("bare");
    EXPECT_TRUE(bare->Slide("in", nullptr, nullptr));
    EXPECT_EQ(bare->GetStateName(), "in");
    bare->Update(0.1f);
    bare->DrawButtons();
}

TEST_F(SlidePanels, SetStateNowJumpsAndKeepsThePendingMessage)
{
    auto panel = Make("designPanel");
    const Message m("Later");
    panel->Slide("out", &m, nullptr);
    panel->SetStateNow("in");
    EXPECT_EQ(panel->GetStateName(), "in");
    EXPECT_EQ(panel->offset.x, 0.0f);
    // Fatal because the next line dereferences it. The jump replaces the slide but does not finish
    // it, so the message stays pending and undelivered.
    ASSERT_NE(panel->pendingMessage, nullptr);
    EXPECT_EQ(panel->pendingMessage->getPublisher(), "Later");
    panel->SetStateNow("out");
    EXPECT_EQ(panel->offset.x, 400.0f);
    panel->SetStateNow("sideways");
    EXPECT_EQ(panel->GetStateName(), "out");
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SlidePanels, OnlyAPanelThatIsInTakesTheMouse)
{
    auto panel = Make("designPanel");
    renderDevice.BeginScene();
    panel->DrawButtons();
    HandButton* buy = panel->FindButton("Buy");
    // The rectangle spans x 130 to 169 and y 290 to 309, so the point (150, 300) used below is its
    // centre.
    ASSERT_EQ(buy->GetHitRect(), IRect(130, 290, 40, 20));

    bool handled = false;
    panel->MouseMove(IPoint(150, 300), &handled);
    EXPECT_TRUE(buy->hovered);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(panel->MouseDown(IPoint(150, 300)));
    panel->MouseUp(IPoint(150, 300));
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Buy:down", "Buy:press", "Buy:up"}));

    // Over a picture: the press is taken, by no button.
    handled = false;
    panel->MouseMove(IPoint(110, 110), &handled);
    EXPECT_TRUE(panel->mouseOverPicture);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(buy->hovered);
    EXPECT_TRUE(panel->MouseDown(IPoint(110, 110)));
    // A picture drawn only on wide screens is still hit on a 4:3 one.
    panel->MouseMove(IPoint(-140, 110), nullptr);
    // The point lies 10 pixels inside the corner of the picture read at (-150, 100), left of the
    // logical screen.
    EXPECT_TRUE(panel->mouseOverPicture);

    // Sliding: the hover is taken away and nothing is pressed.
    panel->MouseMove(IPoint(150, 300), nullptr);
    // No Update follows, so the panel has not moved and the point is still over "Buy". What
    // refuses the mouse is the state "go out", not the position.
    panel->Slide("out", nullptr, nullptr);
    panel->MouseMove(IPoint(150, 300), nullptr);
    EXPECT_FALSE(buy->hovered);
    EXPECT_FALSE(panel->mouseOverPicture);
    EXPECT_FALSE(panel->MouseDown(IPoint(150, 300)));
    panel->MouseUp(IPoint(150, 300));
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SlidePanels, DrawingFollowsTheOffsetAndFadesWithTheSlide)
{
    auto panel = Make("designPanel");
    renderDevice.BeginScene();
    panel->DrawButtons();
    EXPECT_TRUE(Is(110, 110, kBack));
    EXPECT_TRUE(Is(5, 5, kBack));                   // the picture read at (0, 0)
    EXPECT_EQ(rtest::Pixel(705, 105), 0xFF000000u);   // its picture is missing
    EXPECT_TRUE(Is(150, 300, kNormal));
    // Halfway out: 200 to the right, half transparent.
    panel->Slide("out", nullptr, nullptr);
    panel->Update(0.5f);
    renderDevice.BeginScene();
    panel->DrawButtons();
    // Half the slide moves the picture from x 100 to 300, and half alpha over black turns blue 200
    // into 100.
    EXPECT_TRUE(Is(310, 110, Color(0, 0, 100), 4));
    EXPECT_EQ(rtest::Pixel(110, 110), 0xFF000000u);
    EXPECT_EQ(panel->FindButton("Buy")->GetHitRect(), IRect(330, 290, 40, 20));
    // The two partial draws: pictures only, buttons only.
    renderDevice.BeginScene();
    panel->Draw();
    // Unlike DrawButtons, the partial draws do not fade: halfway through the slide the picture has
    // its full colour, and so does the button below.
    EXPECT_TRUE(Is(310, 110, kBack));
    EXPECT_EQ(rtest::Pixel(350, 300), 0xFF000000u);
    renderDevice.BeginScene();
    panel->DrawOverlay();
    EXPECT_EQ(rtest::Pixel(310, 110), 0xFF000000u);
    EXPECT_TRUE(Is(350, 300, kNormal));
    // Out: nothing at all.
    panel->Update(1.0f);
    renderDevice.BeginScene();
    panel->DrawButtons();
    panel->Draw();
    panel->DrawOverlay();
    // These two points are where the picture and the button would be at the full offset of 400.
    EXPECT_EQ(rtest::Pixel(510, 110), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(550, 300), 0xFF000000u);
}

TEST_F(SlidePanels, ADisabledEyeButtonIgnoresTheMouseButIsDrawnAndNeverGlints)
{
    auto panel = Make("designPanel");
    auto* eye = static_cast<EyeButton*>(panel->FindButton("Eye"));
    // Names the eye button as the one to glint, so that the zero glintLevel further down comes
    // from its being disabled and not from another button being chosen.
    BlickButtonName = "Eye";
    renderDevice.BeginScene();
    panel->DrawButtons();

    // Enabled: a release queues press and up and keeps the pressed picture.
    panel->MouseMove(IPoint(350, 300), nullptr);
    EXPECT_TRUE(panel->MouseDown(IPoint(350, 300)));
    panel->MouseUp(IPoint(350, 300));
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Eye:down", "Eye:press", "Eye:up"}));
    EXPECT_EQ(Shown(eye), shelf.Find("p"));
    EXPECT_FALSE(eye->pressed);

    eye->SetEnabled(false);
    panel->Update(1.0f);   // updated while disabled: the picture changes
    EXPECT_EQ(eye->GetCurrentTexture(), shelf.Find("d"));
    EXPECT_EQ(eye->glintLevel, 0.0f);
    // Empties the sound log, so that the check below sees only what the mouse does to the disabled
    // button.
    sounds.Take();
    // Moves off the button first, so that the next move enters it anew, the moment at which an
    // enabled button could react.
    panel->MouseMove(IPoint(0, 0), nullptr);
    panel->MouseMove(IPoint(350, 300), nullptr);
    EXPECT_FALSE(panel->MouseDown(IPoint(350, 300)));
    panel->MouseUp(IPoint(350, 300));
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_TRUE(sounds.Take().empty());
    renderDevice.BeginScene();
    panel->DrawButtons();
    EXPECT_TRUE(Is(350, 300, kDisabled));

    eye->SetEnabled(true);
    // Enabling brings back the normal picture, not the pressed one that was kept before the button
    // was disabled.
    EXPECT_EQ(Shown(eye), shelf.Find("n"));
    panel->MouseMove(IPoint(350, 300), nullptr);
    EXPECT_TRUE(eye->hovered);
}

} // namespace
