// Hand buttons: hover and press states with their sounds, messages and
// pictures, the alpha hit test, the hit rectangle that follows the draws,
// blink and glint timing, the button list, and the glint drawn offscreen.
#include "base/GameGlobals.h"
#include "controls/HandButton.h"
#include "controls/TextureBlick.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "gui/SmoothStateVisual.h"
#include "render/Draw2D.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace controlstest;

namespace {

// Each colour fills a single channel at 120, so reading that channel tells which picture is on
// screen, and a glint added on top has room to push it past 200.
const Color kNormal(0, 0, 120), kActive(0, 120, 0), kPressed(120, 0, 0);

// 40 × 20 pictures whose lower-left 4 × 4 corner is clear.
std::unique_ptr<Render::Texture> ButtonPicture(const Color& c)
{
    // With the picture drawn at (80, 90) the clear corner covers x 80 to 83 and y 90 to 93, where
    // the hit test has to miss although the rectangle contains the point.
    return MakePicture(40, 20, [c](int x, int y) { return x < 4 && y < 4 ? Color(0, 0, 0, 0) : c; });
}

class HandButtons : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The message queue, BlickButtonName and SceneClock outlive a single test, so they are
        // reset both before and after it. A name left behind would let a later button of that name
        // glint.
        Core::messageManager.ClearAll();
        BlickButtonName.clear();
        SceneClock = 0.0f;
        normal = shelf.Add("n", ButtonPicture(kNormal));
        active = shelf.Add("a", ButtonPicture(kActive));
        pressed = shelf.Add("p", ButtonPicture(kPressed));
    }
    void TearDown() override
    {
        Core::messageManager.ClearAll();
        BlickButtonName.clear();
        SceneClock = 0.0f;
        RenderTest::TearDown();
    }
    // The picture a button settles on once its fades have run.
    Render::Texture* Settled(HandButtonSimple& b)
    {
        // Just the visual is advanced, not the button, so blink and glint stay where they are
        // while the fades run out.
        for (int i = 0; i < 4; ++i)
            b.GetVisual().Update(1.0f);
        return b.GetCurrentTexture();
    }

    PictureShelf shelf;
    SoundLog sounds;
    CursorScope cursor;
    Render::Texture* normal = nullptr;
    Render::Texture* active = nullptr;
    Render::Texture* pressed = nullptr;
};

TEST_F(HandButtons, PressLeaveReturnReleaseGivesTheStatesSoundsAndMessagesInOrder)
{
    HandButtonSimple b("ok", nullptr, 100, 100, normal, active, pressed);
    // Hits are tested against the rectangle left by the last Draw, so a draw has to come before
    // the first pointer move. A 40 x 20 picture centred on (100, 100) starts at (100 - 20, 100 -
    // 10).
    b.Draw(IPoint(0, 0), 1.0f);
    ASSERT_EQ(b.GetHitRect(), IRect(80, 90, 40, 20));

    const IPoint in(100, 100), away(300, 300);
    // A step holds an event, the sounds and messages it must add, and the state it must leave. The
    // steps build on each other: "return" shows the pressed picture because "press" came before,
    // and "release" sends "ok:press" because the pointer is back over the button.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> sounds, messages;
        bool hovered, pressed;
        Render::Texture* picture;
        const char* cursor;
    } steps[] = {
        {"enter", [&] { b.MouseMove(in, nullptr); }, {"ButtonOnMouse"}, {}, true, false, active, "active"},
        {"move inside", [&] { b.MouseMove(IPoint(110, 100), nullptr); }, {}, {}, true, false, active, "active"},
        {"press", [&] { EXPECT_TRUE(b.MouseDown(in)); }, {"ButtonClick"}, {"ok:down"}, true, true, pressed,
         "pressed"},
        {"leave", [&] { b.MouseMove(away, nullptr); }, {}, {}, false, true, normal, "pressed"},
        {"return", [&] { b.MouseMove(in, nullptr); }, {}, {}, true, true, pressed, "pressed"},
        {"release", [&] { b.MouseUp(in); }, {}, {"ok:press", "ok:up"}, true, false, active, "pressed"},
        {"leave again", [&] { b.MouseMove(away, nullptr); }, {}, {}, false, false, normal, "pressed"},
        {"release without press", [&] { b.MouseUp(in); }, {}, {}, false, false, normal, "pressed"},
        {"press outside", [&] { EXPECT_FALSE(b.MouseDown(away)); }, {}, {}, false, false, normal, "pressed"},
    };
    for (Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(sounds.Take(), s.sounds);
        EXPECT_EQ(TakeMessages(), s.messages);
        EXPECT_EQ(b.hovered, s.hovered);
        EXPECT_EQ(b.pressed, s.pressed);
        EXPECT_EQ(Settled(b), s.picture);
        EXPECT_EQ(cursor.Look(), s.cursor);
    }
}

TEST_F(HandButtons, PressLeaveAndReleaseOutsideSendsOnlyDown)
{
    HandButtonSimple b("ok", nullptr, 100, 100, normal, active, pressed);
    b.Draw(IPoint(0, 0), 1.0f);
    b.MouseMove(IPoint(100, 100), nullptr);
    b.MouseDown(IPoint(100, 100));
    b.MouseMove(IPoint(0, 0), nullptr);
    b.MouseUp(IPoint(0, 0));
    // The release outside clears the pressed flag but sends neither "ok:press" nor "ok:up": both
    // need the pointer to be over the button.
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"ok:down"});
    EXPECT_FALSE(b.pressed);
    EXPECT_EQ(Settled(b), normal);
}

TEST_F(HandButtons, AHiddenButtonDrawsNothingIgnoresTheMouseAndKeepsItsPressedFlag)
{
    HandButtonSimple b("ok", nullptr, 100, 100, normal, active, pressed);
    b.Draw(IPoint(0, 0), 1.0f);
    b.MouseMove(IPoint(100, 100), nullptr);
    b.MouseDown(IPoint(100, 100));
    TakeMessages();
    sounds.Take();

    b.visible = false;
    renderDevice.BeginScene();
    // Drawing while hidden empties the hit rectangle, so no point can hit it. The flags stay as
    // they were: hovered is still true with the pointer at (300, 300), and the release does not
    // clear pressed.
    b.Draw(IPoint(0, 0), 1.0f);
    EXPECT_EQ(b.GetHitRect(), IRect());
    EXPECT_EQ(rtest::Pixel(100, 100), 0xFF000000u);
    b.MouseMove(IPoint(300, 300), nullptr);
    EXPECT_TRUE(b.hovered);
    EXPECT_FALSE(b.MouseDown(IPoint(100, 100)));
    b.MouseUp(IPoint(100, 100));
    EXPECT_TRUE(b.pressed);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_TRUE(sounds.Take().empty());
}

TEST_F(HandButtons, AClearPixelInsideTheRectangleIsOutside)
{
    HandButtonSimple b("ok", nullptr, 100, 100, normal, active, pressed);
    b.Draw(IPoint(0, 0), 1.0f);
    b.MouseMove(IPoint(81, 91), nullptr);   // the clear corner
    EXPECT_FALSE(b.hovered);
    EXPECT_TRUE(sounds.Take().empty());
    EXPECT_EQ(Settled(b), normal);
    // The edges: left and bottom in, right and top out.
    const struct {
        IPoint p;
        bool inside;
    } edges[] = {{{80, 100}, true}, {{100, 90}, true}, {{120, 100}, false}, {{100, 110}, false},
                 {{119, 109}, true}, {{79, 100}, false}};
    // The rectangle (80, 90, 40, 20) covers x 80 to 119 and y 90 to 109. The left edge is tried at
    // y = 100, which is picture row 10, since the clear corner takes rows 0 to 3.
    for (const auto& e : edges) {
        b.MouseMove(e.p, nullptr);
        EXPECT_EQ(b.hovered, e.inside) << e.p.x << "," << e.p.y;
    }
}

TEST_F(HandButtons, TheHitRectangleFollowsTheDrawsOneDrawLate)
{
    HandButtonSimple b("ok", nullptr, 100, 100, normal, active, pressed);
    b.MouseMove(IPoint(100, 100), nullptr);
    EXPECT_FALSE(b.hovered);   // nothing drawn yet
    b.Draw(IPoint(0, 0), 1.0f);
    // SetPosition moves the button but not the hit rectangle: until the next Draw the old place
    // around (100, 100) is still the one that reacts.
    b.SetPosition(IPoint(500, 500));
    EXPECT_EQ(b.GetPosition(), IPoint(500, 500));
    b.MouseMove(IPoint(500, 500), nullptr);
    EXPECT_FALSE(b.hovered);
    b.MouseMove(IPoint(100, 100), nullptr);
    EXPECT_TRUE(b.hovered);
    b.Draw(IPoint(0, 0), 1.0f);
    b.MouseMove(IPoint(500, 500), nullptr);
    EXPECT_TRUE(b.hovered);
    // Offset and scale of the owner's frame, products truncated toward zero.
    b.Draw(IPoint(10, -20), 1.5f);
    // The picture's corner is scaled first and shifted afterwards: (500 - 20) * 1.5 = 720 and (500
    // - 10) * 1.5 = 735.
    EXPECT_EQ(b.GetHitRect(), IRect(10 + 720, -20 + 735, 60, 30));
    b.SetPosition(IPoint(-3, -3));
    b.Draw(IPoint(0, 0), 0.5f);
    // (-3 - 20) * 0.5 = -11.5 becomes -11 and (-3 - 10) * 0.5 = -6.5 becomes -6; rounding down
    // would give -12 and -7.
    EXPECT_EQ(b.GetHitRect(), IRect(-11, -6, 20, 10));
}

TEST_F(HandButtons, AnEarlierButtonThatTookThePointerTakesTheHoverAway)
{
    HandButtonSimple b("ok", nullptr, 100, 100, normal, active, pressed);
    b.Draw(IPoint(0, 0), 1.0f);
    bool handled = false;
    b.MouseMove(IPoint(100, 100), &handled);
    EXPECT_TRUE(handled);
    // The flag is still true from the call before, which tells the button that the pointer is
    // already taken. It drops its hover and, as when the pointer leaves, has repeat set for the
    // blink.
    b.MouseMove(IPoint(300, 300), &handled);
    EXPECT_FALSE(b.hovered);
    EXPECT_TRUE(b.repeat);
}

TEST_F(HandButtons, TheGlintRisesInOneSecondAndFallsInHalfASecond)
{
    HandButtonWithBlick b("StartGame", nullptr, 100, 100, normal, active, pressed);
    BlickButtonName = "StartGame";
    const float rising[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float level : rising) {
        b.Update(0.25f);
        EXPECT_FLOAT_EQ(b.glintLevel, level);
    }
    // Held at full strength, the level dips once and climbs back.
    b.Update(0.25f);
    // From full strength one update falls at 2 per second, 1 - 0.25 * 2 = 0.5, and then the level
    // climbs again at 1 per second.
    EXPECT_FLOAT_EQ(b.glintLevel, 0.5f);
    b.Update(0.5f);
    EXPECT_FLOAT_EQ(b.glintLevel, 1.0f);

    BlickButtonName = "Other";
    b.Update(0.25f);
    EXPECT_FLOAT_EQ(b.glintLevel, 0.5f);
    b.Update(0.25f);
    EXPECT_FLOAT_EQ(b.glintLevel, 0.0f);
    b.Update(0.25f);
    EXPECT_FLOAT_EQ(b.glintLevel, 0.0f);
}

TEST_F(HandButtons, ANamelessButtonDoesNotGlintWhileNoGlintIsAskedFor)
{
    HandButtonWithBlick b("", nullptr, 100, 100, normal, active, pressed);
    b.Update(1.0f);
    EXPECT_EQ(b.glintLevel, 0.0f);
}

TEST_F(HandButtons, TheBlinkHidesThePictureForOneOfEveryPausePlusTwoSteps)
{
    HandButtonSimple b("ok", nullptr, 100, 100, normal, active, pressed);
    // Speed 2, pause 1: hidden 0.5 s, shown 1 s.
    b.SetBlink(true, 2.0f, 1.0f, 0.0f, 7, 0.5f, 8, 9);
    EXPECT_EQ(b.blinkExtraInt, 7);
    EXPECT_EQ(b.blinkExtraThird, 9);
    // Sampled every 1/8 s: the update that reaches phase 1 restarts the
    // pause at once, so the cycle is 1.5 s long.
    std::string seen;
    // An update adds 0.125 * 2 = 0.25 to the phase: 0.25, 0.5 and 0.75 are hidden, and on reaching
    // 1 it is set back to -1 * 2 = -2, which is shown. Eight more shown updates lead from -1.75 to
    // 0, and then the picture hides again.
    for (int i = 0; i < 16; ++i) {
        b.Update(0.125f);
        seen += b.IsBlinkHidden() ? 'h' : 's';
    }
    EXPECT_EQ(seen, "hhhs" + std::string(8, 's') + "hhhs");

    // A hidden picture is not drawn.
    b.blinkPhase = 0.5f;
    renderDevice.BeginScene();
    b.Draw(IPoint(0, 0), 1.0f);
    EXPECT_EQ(rtest::Pixel(100, 100), 0xFF000000u);
    b.blinkPhase = -0.5f;
    b.Draw(IPoint(0, 0), 1.0f);
    EXPECT_EQ(rtest::PixelRgba(100, 100).b, 120);

    // Hovering cuts the pause short and stops the repeat: the picture stays.
    b.MouseMove(IPoint(100, 100), nullptr);
    // Phase 1 is the end of the hidden part and already counts as shown. With repeat off the
    // update leaves it there, so the button does not vanish under the pointer.
    EXPECT_FLOAT_EQ(b.blinkPhase, 1.0f);
    EXPECT_FALSE(b.repeat);
    b.Update(1.0f);
    EXPECT_FLOAT_EQ(b.blinkPhase, 1.0f);
    // Leaving restarts the cycle.
    b.MouseMove(IPoint(0, 0), nullptr);
    b.Update(0.125f);
    // With repeat on again, the update that finds phase 1 starts the pause anew at -2 and does not
    // add its own 0.125 s.
    EXPECT_FLOAT_EQ(b.blinkPhase, -2.0f);

    // Off: the running cycle ends shown.
    b.SetBlink(false, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0, 0);
    b.blinkPhase = 0.5f;
    // A cycle caught at phase 0.5 still runs on to 1, although SetBlink was given speed 0;
    // stopping at 0.5 would leave the picture hidden.
    b.Update(0.5f);
    EXPECT_FLOAT_EQ(b.blinkPhase, 1.0f);
    EXPECT_FALSE(b.IsBlinkHidden());
}

TEST_F(HandButtons, TheListOffersAPressToOneButtonOnly)
{
    HandButtonList list;
    EXPECT_FALSE(list.MouseDown(IPoint(100, 100)));
    // Both buttons lie on the same spot, so the order of adding decides: the first takes the
    // press. The second does not get its pressed flag, which is why it stays silent on MouseUp
    // too.
    list.Add(new HandButtonSimple("first", nullptr, 100, 100, normal, active, pressed));
    list.Add(new HandButtonSimple("second", nullptr, 100, 100, normal, active, pressed));
    list.Draw(IPoint(0, 0), 1.0f);
    list.MouseMove(IPoint(100, 100), nullptr);
    EXPECT_TRUE(list.MouseDown(IPoint(100, 100)));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"first:down"});
    EXPECT_EQ(list.GetButtonState("first"), 1);
    EXPECT_EQ(list.GetButtonState("second"), 0);
    EXPECT_EQ(list.GetButtonState("none"), 0);
    list.MouseUp(IPoint(100, 100));
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"first:press", "first:up"}));
    EXPECT_EQ(list.GetButtonState("first"), 0);

    list.SetButtonPosition("second", IPoint(7, 8));
    list.SetButtonPosition("none", IPoint(9, 9));
    EXPECT_EQ(list.GetButtons()[1]->GetPosition(), IPoint(7, 8));
    EXPECT_EQ(list.GetButtons()[0]->GetPosition(), IPoint(100, 100));
    list.Clear();
    EXPECT_TRUE(list.GetButtons().empty());
}

TEST_F(HandButtons, TheElementFormReadsNameTexturesAndCentreAndSurvivesMissingParts)
{
    TiXmlDocument doc;
    doc.Parse("<b name='eye'><texture normal='n' active='a' pressed='p'/><position x='30' y='40'/></b>");
    HandButtonWithBlick b(doc.RootElement());
    EXPECT_EQ(b.name, "eye");
    EXPECT_EQ(b.GetPosition(), IPoint(30, 40));
    EXPECT_EQ(b.normalTexture, normal);
    EXPECT_EQ(b.activeTexture, active);
    EXPECT_EQ(b.pressedTexture, pressed);
    EXPECT_EQ(b.owner, nullptr);
    EXPECT_EQ(normal->filter, 1);

    TiXmlDocument bare;
    // The position is left out, the active picture is unknown and the pressed one is not named:
    // the position becomes (0, 0) and the missing pictures become null pointers.
    bare.Parse("<b><texture normal='n' active='gone'/></b>");
    HandButtonWithBlick partial(bare.RootElement());
    EXPECT_EQ(partial.GetPosition(), IPoint(0, 0));
    EXPECT_EQ(partial.activeTexture, nullptr);
    EXPECT_EQ(partial.pressedTexture, nullptr);
    // A missing picture is never hit and draws nothing.
    HandButtonSimple empty("x", nullptr, 100, 100, nullptr, nullptr, nullptr);
    renderDevice.BeginScene();
    // The button is drawn first, so the miss below comes from the missing picture and not from a
    // rectangle that was not set yet.
    empty.Draw(IPoint(0, 0), 1.0f);
    empty.MouseMove(IPoint(100, 100), nullptr);
    EXPECT_FALSE(empty.hovered);
    EXPECT_EQ(rtest::Pixel(100, 100), 0xFF000000u);
}

// ---- the glint, drawn ------------------------------------------------------------------------

class Glint : public HandButtons {};

TEST_F(Glint, TheBandCrossesFromTheLowerLeftToTheUpperRight)
{
    Render::Texture* white = shelf.Add("w", Solid(50, 50, Color(255, 255, 255)));
    auto brightness = [](int x, int y) { return rtest::PixelRgba(x, y).r; };
    // Pixels near the lower-left corner, the middle and the upper-right
    // corner; the band is brightest where 10 · phase − k / 4 is 0.5 for the
    // cell corner k = i + j.
    struct Case {
        // A 50 px picture in 10 columns has cells of 5 px. Phase 0.3 gives 3 - k / 4 = 0.5, so k =
        // 10, which passes through pixel (25, 25). Phase 0.15 gives k = 4 at (10, 10), and 0.525
        // gives k = 19 near (47, 47).
        float phase;
        int maxAlpha, columns;
        bool lowerLeft, middle, upperRight;
    } cases[] = {
        {0.0f, 255, 10, false, false, false},   // no glint at phase 0
        {0.15f, 255, 10, true, false, false},
        {0.3f, 255, 10, false, true, false},
        {0.525f, 255, 10, false, false, true},
        {0.3f, 0, 10, false, false, false},     // no strength
        {0.3f, 255, 0, false, false, false},    // no grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        renderDevice.BeginScene();
        DrawTextureBlick(white, c.columns, 10, 10.0f, c.phase, c.maxAlpha, Color(255, 255, 255));
        EXPECT_EQ(brightness(10, 10) > 100, c.lowerLeft);
        EXPECT_EQ(brightness(25, 25) > 100, c.middle);
        EXPECT_EQ(brightness(47, 47) > 100, c.upperRight);
    }
    // The blend is back to normal afterwards: a half-transparent black quad
    // halves the glint (added, it would leave it as it was).
    renderDevice.BeginScene();
    DrawTextureBlick(white, 10, 10, 10.0f, 0.3f, 255, Color(255, 255, 255));
    rtest::UseVertexColour();
    PushColor(Color(0, 0, 0, 128));
    DrawIRect(IRect(20, 20, 10, 10));
    PopColor();
    // The glint alone gives about 255 here; black at alpha 128 over it keeps 255 * 127 / 255 =
    // 127, which lies between the two limits.
    EXPECT_GT(brightness(25, 25), 100);
    EXPECT_LT(brightness(25, 25), 140);
}

TEST_F(Glint, AGlintingButtonBrightensItsPictureAtTheClocksFraction)
{
    HandButtonWithBlick b("StartGame", nullptr, 100, 100, normal, active, pressed);
    BlickButtonName = "StartGame";
    b.Update(1.0f);
    SceneClock = 7.3f;   // phase 0.3: the band across the middle
    renderDevice.BeginScene();
    b.Draw(IPoint(0, 0), 1.0f);
    EXPECT_GT(rtest::PixelRgba(100, 100).b, 200);
    EXPECT_EQ(rtest::PixelRgba(117, 108).b, 120);   // the far corner: the picture alone
    // Without glint the picture is plain.
    BlickButtonName.clear();
    // Half a second is the full fall from 1 to 0, so nothing of the glint is left to add to the
    // picture's 120.
    b.Update(0.5f);
    renderDevice.BeginScene();
    b.Draw(IPoint(0, 0), 1.0f);
    EXPECT_EQ(rtest::PixelRgba(100, 100).b, 120);
}

} // namespace
