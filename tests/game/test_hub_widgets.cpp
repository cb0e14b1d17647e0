// The hub's layer widgets: the swinging caption board, the game's check
// box, the quaking egg button and the chicken panel; each through its
// creator from a layer element, with its edge cases and its pixels.
#include "controls/CaptionDialog.h"
#include "controls/CheckBox.h"
#include "controls/ChickenPanel.h"
#include "controls/EggButton.h"
#include "BlankFrames.h"

#include "HubTestSupport.h"

#include "gui/SmoothStateVisual.h"
#include "gui/WidgetFactory.h"
#include "render/StreamingAnimation.h"
#include "render/VertexBuffer.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace hubtest;
using controlstest::TakeMessages;

namespace {

// A widget made by a creator from the element text.
template <class T>
std::unique_ptr<T> Make(GUI::WidgetCreator creator, const std::string& xml)
{
    // The document dies when this returns, so a widget may read its element only while it is being
    // built. The cast is unchecked: T has to be the type the creator really makes. The caller owns
    // the result.
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    return std::unique_ptr<T>(static_cast<T*>(creator(doc.RootElement())));
}

// ---- caption dialog --------------------------------------------------------------------------

class Caption : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        // The pictures have to be on the shelf before the dialog is made, since it looks for its
        // board and cords by name while it is built.
        shelf.Add("board", controlstest::Solid(200, 100, Color(200, 150, 60)));
        for (const char* cord : {"leftFrontCaption", "leftBackCaption", "rightFrontCaption", "rightBackCaption"})
            shelf.Add(cord, controlstest::Solid(8, 240, Color(60, 40, 20)));
        dialog = Make<CaptionDialog>(&CreateCaptionDialog,
                                     "<CaptionDialog name='cap' texture='board'><position x='500' y='300'/>"
                                     "</CaptionDialog>");
        dialog->Update(0.01f);
    }
    std::unique_ptr<CaptionDialog> dialog;
};

// A push is measured from the last remembered point to the new one, so it takes two moves with a
// change in x. The first move here only leaves a point at x 500, and the vertical one throws it
// away again.
TEST_F(Caption, AVerticalMoveForgetsThePointSoTheNextMoveOnlyMeasures)
{
    dialog->MouseMove(IPoint(500, 300));
    dialog->Update(0.1f);
    dialog->MouseMove(IPoint(500, 320)); // x unchanged: no push, forgotten
    EXPECT_EQ(dialog->GetSpeed(), 0.0f);
    dialog->Update(0.1f);
    dialog->MouseMove(IPoint(505, 320)); // measures only
    EXPECT_EQ(dialog->GetSpeed(), 0.0f);
    EXPECT_TRUE(dialog->isHovered());
    // The point at x 505 is remembered now and the next move is 5 pixels, so only the time limit
    // holds this push back.
    dialog->Update(0.0005f);
    dialog->MouseMove(IPoint(510, 320)); // within 0.001 s of the last push
    EXPECT_EQ(dialog->GetSpeed(), 0.0f);
}

TEST_F(Caption, APushGrowsWithTheMoveUpToTenPixelsAndIsClamped)
{
    // The expected speed is before + 0.0000003 × dx / seconds, with dx held to ±10 and the result
    // to ±0.009. For the fourth case 0.0000003 × 10 / 0.002 is 0.0015, and 0.008 + 0.0015 = 0.0095
    // is cut to 0.009; the second case counts 40 pixels as 10.
    struct Case {
        int dx;
        float seconds, before, after;
    } cases[] = {{4, 0.5f, 0.0f, 0.0000003f * 4 / 0.5f},
                 {40, 0.5f, 0.0f, 0.0000003f * 10 / 0.5f},
                 {-40, 0.5f, 0.0f, -0.0000003f * 10 / 0.5f},
                 {10, 0.002f, 0.008f, 0.009f},
                 {-10, 0.002f, -0.008f, -0.009f}};
    for (const Case& c : cases) {
        dialog->MouseMove(IPoint(500, 300));
        dialog->Update(c.seconds);
        // Set after the update, because the update lets the board swing and would change the
        // speed; it also wipes out any push from moving back to x 500.
        dialog->SetSwing(0.0f, c.before);
        dialog->MouseMove(IPoint(500 + c.dx, 300));
        EXPECT_NEAR(dialog->GetSpeed(), c.after, 1e-9f) << c.dx;
        // Lets more than the 0.001 s limit pass before the next case moves the mouse again.
        dialog->Update(0.01f);
    }
}

TEST_F(Caption, RandGivesASpeedOfHalfToFullMaximumEitherWay)
{
    bool left = false, right = false;
    // Size and direction are random, so the range is checked on each of 200 draws and the two
    // directions over all of them together.
    for (int i = 0; i < 200; ++i) {
        dialog->AcceptMessage(Message("Rand"));
        const float s = dialog->GetSpeed();
        EXPECT_GE(std::fabs(s), 0.0045f);
        EXPECT_LT(std::fabs(s), 0.009f);
        left |= s < 0.0f;
        right |= s > 0.0f;
    }
    EXPECT_TRUE(left && right);
    // Starting from rest, any push caused by the unknown message would be visible.
    dialog->SetSwing(0.0f, 0.0f);
    dialog->AcceptMessage(Message("Other"));
    EXPECT_EQ(dialog->GetSpeed(), 0.0f);
}

TEST_F(Caption, ALongFrameActsAsThreeTenthsAndTheSwingSettles)
{
    // It needs no position, as only angle and speed are compared. Both boards get the same swing
    // before one takes a frame of 1 s and the other one of 0.3 s.
    auto other = Make<CaptionDialog>(&CreateCaptionDialog, "<CaptionDialog name='o' texture='board'/>");
    dialog->SetSwing(0.02f, 0.008f);
    other->SetSwing(0.02f, 0.008f);
    dialog->Update(1.0f);
    other->Update(0.3f);
    EXPECT_FLOAT_EQ(dialog->GetAngle(), other->GetAngle());
    EXPECT_FLOAT_EQ(dialog->GetSpeed(), other->GetSpeed());
    // This is a minute of swinging in steps well below the 0.3 s limit, enough for the damping to
    // bring 0.02 under 0.001.
    for (int i = 0; i < 3000; ++i)
        dialog->Update(0.02f);
    EXPECT_LT(std::fabs(dialog->GetAngle()), 0.001f);
}

TEST_F(Caption, TheFrontCordsLowerEndsFollowTheTurnedBoardPoints)
{
    dialog->SetSwing(0.05f, 0.0f);
    // A step of no time rebuilds the cords for the new angle without letting the board swing on.
    dialog->Update(0.0f);
    const float a = dialog->GetAngle();
    for (int side = 0; side < 2; ++side) {
        // Cords 0 and 2 are the left and right front ones, 1 and 3 the back ones. Attachments 0
        // and 1 belong to the left front cord's two columns, 2 and 3 to the right one's.
        GridMesh* front = dialog->GetCord(side * 2);
        const std::vector<Vertex>& v = front->GetVertices();
        for (int column = 0; column < 2; ++column) {
            const FPoint p = dialog->GetAttachment(side * 2 + column);
            // The shift is the turned point minus the point itself. For p = (100, 0) and a = 0.05,
            // dx is 100 × (cos a - 1), about -0.12, and dy is 100 × sin a, about 5.0.
            const float dx = p.x * std::cos(a) - p.y * std::sin(a) - p.x;
            const float dy = p.x * std::sin(a) + p.y * std::cos(a) - p.y;
            // Rest place: the corner plus the column's step; rows 0 and 1 move fully, row 2 half, row 4 stays.
            const float restX = (side == 0 ? -122.0f : 100.0f) + 8.0f * float(column);
            const float restY = side == 0 ? 3.0f : 0.0f;
            EXPECT_NEAR(v[std::size_t(column)].x, restX + dx, 1e-3f);
            EXPECT_NEAR(v[std::size_t(column)].y, restY + dy, 1e-3f);
            // The mesh has two vertices to a row, so index 4 begins row 2 and index 8 row 4.
            EXPECT_NEAR(v[std::size_t(4 + column)].x, restX + dx * 0.5f, 1e-3f);
            EXPECT_NEAR(v[std::size_t(8 + column)].x, restX, 1e-3f);
        }
    }
}

TEST_F(Caption, NewCordsAndShiftsMoveTheCordCorners)
{
    for (const char* cord : {"leftFrontCaptionNew", "leftBackCaptionNew", "rightFrontCaptionNew",
                             "rightBackCaptionNew"})
        shelf.Add(cord, controlstest::Solid(8, 100, Color(60, 40, 20)));
    auto d = Make<CaptionDialog>(&CreateCaptionDialogNew,
                                 "<CaptionDialogNew name='n' texture='board'><LeftHoleShift x='3' y='-2'/>"
                                 "<RightHoleShift x='-4' y='1'/><ShiftCord x='10' y='0'/></CaptionDialogNew>");
    // Each hole shift is added to the resting corner of the back cord on its side: here x is 3 -
    // 112 = -109, and the y values come to -2 + 20 and 1 + 17, both 18.
    EXPECT_FLOAT_EQ(d->GetCord(1)->GetVertices()[0].x, 3.0f - 112.0f);
    EXPECT_FLOAT_EQ(d->GetCord(1)->GetVertices()[0].y, -2.0f + 20.0f);
    EXPECT_FLOAT_EQ(d->GetCord(3)->GetVertices()[0].y, 1.0f + 17.0f);
    // ShiftCord's x spreads the cords apart, taken away on the left (-125) and added on the right
    // (118).
    EXPECT_FLOAT_EQ(d->GetAttachment(0).x, -115.0f - 10.0f);
    EXPECT_FLOAT_EQ(d->GetAttachment(2).x, 108.0f + 10.0f);
    EXPECT_FLOAT_EQ(d->GetAttachment(0).y, 5.0f - 250.0f);
}

TEST_F(Caption, WithoutItsTextureTheBoardIsNeitherDrawnNorHovered)
{
    auto bare = Make<CaptionDialog>(&CreateCaptionDialog, "<CaptionDialog name='bare'><position x='500' y='300'/>"
                                                          "</CaptionDialog>");
    // A missing attribute and a name the shelf does not know both have to end in a null board.
    auto unknown = Make<CaptionDialog>(&CreateCaptionDialog, "<CaptionDialog name='u' texture='none'/>");
    EXPECT_EQ(bare->GetBoard(), nullptr);
    EXPECT_EQ(unknown->GetBoard(), nullptr);
    bare->MouseMove(IPoint(500, 300));
    EXPECT_FALSE(bare->isHovered());
    EXPECT_NE(Log().find("\"bare\" has no \"texture\""), std::string::npos);
    renderDevice.BeginScene();
    bare->Draw();
    EXPECT_EQ(rtest::PixelRgba(500, 300).r, 0);
    // The cords still hang where they belong.
    EXPECT_EQ(rtest::PixelRgba(500 - 122 + 4, 300 + 100).r, 60);
    // Drawn into the same scene as the bare one, this shows that the earlier black came from the
    // missing board and not from the probe.
    dialog->Draw();
    EXPECT_EQ(rtest::PixelRgba(500, 300).r, 200);
}

// ---- check box -------------------------------------------------------------------------------

class Check : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        // Boxes of 20 × 20 whose left quarter is clear.
        auto picture = [](Color c) {
            // The clear strip tests that the mouse is matched against the picture's alpha and not
            // its rectangle: with the box at x 100, x 102 lies in the strip and x 110 on the solid
            // part.
            return controlstest::MakePicture(20, 20, [c](int x, int) { return x < 5 ? Color(0, 0, 0, 0) : c; });
        };
        // The pointers are kept so that a test can tell which picture a visual shows; the four
        // colours tell them apart in pixels.
        boxNormal = shelf.Add("boxN", picture(Color(0, 0, 200)));
        boxActive = shelf.Add("boxA", picture(Color(0, 200, 0)));
        tickNormal = shelf.Add("tickN", picture(Color(200, 0, 0)));
        tickActive = shelf.Add("tickA", picture(Color(200, 200, 0)));
    }
    std::unique_ptr<CheckBox> Box(const std::string& defaultAttribute, const std::string& children = kChildren)
    {
        return Make<CheckBox>(&CreateCheckBoxQuillet, "<CheckBoxQuillet name='music'" + defaultAttribute +
                                                          "><position x='100' y='100'/>" + children +
                                                          "</CheckBoxQuillet>");
    }
    // Static, because a default argument of Box cannot use a member of the object.
    static inline const std::string kChildren =
        "<text id='x' x='30' y='5'/><texture tickNormal='tickN' tickActive='tickA' boxNormal='boxN' "
        "boxActive='boxA'/>";
    Render::Texture *boxNormal = nullptr, *boxActive = nullptr, *tickNormal = nullptr, *tickActive = nullptr;
};

TEST_F(Check, OnlyTheExactTextTrueStartsChecked)
{
    struct Case {
        const char* attribute;
        bool checked;
    } cases[] = {{" default='true'", true}, {" default='TRUE'", false}, {" default='1'", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Box(c.attribute)->IsChecked(), c.checked) << c.attribute;
}

TEST_F(Check, MessagesSetAndSwitchTheStateAndTheQueryAnswersIt)
{
    auto box = Box("");
    // The cases run in order on one box, each starting from the state the last one left. A number
    // above zero checks the box, while zero, a negative number and text that is no number clear
    // it. The last case shows that an unknown message leaves a checked box checked in spite of its
    // \"0\".
    struct Case {
        Message message;
        bool checked;
    } cases[] = {{Message("SetState", "2"), true},   {Message("SetState", "0"), false},
                 {Message("SetState", "1"), true},   {Message("SetState", "-3"), false},
                 {Message("Switch"), true},          {Message("SetState", "abc"), false},
                 {Message("Switch"), true},          {Message("Other", "0"), true}};
    for (const Case& c : cases) {
        box->AcceptMessage(c.message);
        EXPECT_EQ(box->IsChecked(), c.checked) << c.message.getPublisher() << " " << c.message.getData();
        const Message answer = box->QueryState(Message("GetState"));
        EXPECT_EQ(answer.getPublisher(), "music");
        EXPECT_EQ(answer.getData(), c.checked ? "1" : "0");
    }
    // Changing the state by message queues nothing; only the user's clicks are announced.
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(box->QueryState(Message("Text")).getPublisher(), "");
}

TEST_F(Check, AClickTogglesAndQueuesPressWithTheNewState)
{
    auto box = Box("");
    const IPoint over(110, 110), clear(102, 110), away(300, 300);
    box->MouseMove(clear);
    EXPECT_FALSE(box->isHovered());
    EXPECT_TRUE(sounds.Take().empty());
    box->MouseMove(over);
    EXPECT_TRUE(box->isHovered());
    EXPECT_EQ(cursor.Look(), "active");
    EXPECT_EQ(sounds.Take(), std::vector<std::string>{"ButtonOnMouse"});
    // The sound belongs to entering the box, so a second move on it stays silent.
    box->MouseMove(over);
    EXPECT_TRUE(sounds.Take().empty());
    EXPECT_TRUE(box->MouseDown(over));
    EXPECT_EQ(cursor.Look(), "pressed");
    EXPECT_EQ(sounds.Take(), std::vector<std::string>{"ButtonClick"});
    box->MouseUp(over);
    EXPECT_TRUE(box->IsChecked());
    // Copied before the checks, so that both messages can be read by index: the press follows the
    // down and carries the state after the toggle.
    const auto waiting = Core::messageManager.queued();
    const std::vector<Message> queued(waiting.begin(), waiting.end());
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].getData(), "down");
    EXPECT_EQ(queued[1].getData(), "press");
    EXPECT_EQ(queued[1].getIntegerParam(), 1);
    // Cleared so that the next click's messages are the only ones waiting; that click unchecks the
    // box and so carries 0.
    Core::messageManager.ClearAll();
    box->MouseDown(over);
    box->MouseUp(over);
    EXPECT_EQ(Core::messageManager.queued().back().getIntegerParam(), 0);
    Core::messageManager.ClearAll();

    // Press, leave, release: nothing changes and nothing is pressed.
    box->MouseDown(over);
    box->MouseMove(away);
    box->MouseUp(away);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"music:down"});
    // A press over the clear part is not taken.
    box->MouseMove(clear);
    EXPECT_FALSE(box->MouseDown(clear));
    EXPECT_FALSE(box->HitTest(clear));
    EXPECT_TRUE(box->HitTest(over));
}

TEST_F(Check, TheBoxTheTickAndTheHoverLooksAreDrawn)
{
    auto box = Box("");
    renderDevice.BeginScene();
    box->Draw();
    EXPECT_EQ(rtest::PixelRgba(110, 110).b, 200);
    box->AcceptMessage(Message("Switch"));
    // The tick goes over the box at the same pixel, which turns from blue to red.
    box->Draw();
    EXPECT_EQ(rtest::PixelRgba(110, 110).r, 200);
    box->MouseMove(IPoint(110, 110));
    // These 2.5 s let the change to the hover look finish, after which both visuals hold the
    // active pictures.
    for (int i = 0; i < 5; ++i)
        box->Update(0.5f);
    EXPECT_EQ(box->GetBoxVisual().GetTexture(), boxActive);
    EXPECT_EQ(box->GetTickVisual().GetTexture(), tickActive);
    EXPECT_EQ(box->GetLabelOffset(), IPoint(30, 5));
}

TEST_F(Check, WithoutItsChildrenOrPicturesTheBoxIsBuiltButInert)
{
    // The cases are no children at all, a text without a texture element, and a texture element
    // whose names are unknown. Between them they leave out each child at least once, which is why
    // both log lines can be looked for after the loop.
    for (const std::string& children :
         {std::string(), std::string("<text id='x'/>"), std::string("<texture tickNormal='none' boxNormal='none'/>")}) {
        auto box = Box("", children);
        box->MouseMove(IPoint(110, 110));
        EXPECT_FALSE(box->isHovered()) << children;
        EXPECT_FALSE(box->MouseDown(IPoint(110, 110))) << children;
        EXPECT_FALSE(box->HitTest(IPoint(110, 110)));
        renderDevice.BeginScene();
        // Checked on purpose, so that drawing also has to cope with a missing tick.
        box->AcceptMessage(Message("SetState", "1"));
        box->Update(0.1f);
        box->Draw();
        EXPECT_EQ(rtest::Pixel(110, 110) & 0xFFFFFFu, 0u);
    }
    EXPECT_NE(Log().find("\"music\" has no \"texture\""), std::string::npos);
    EXPECT_NE(Log().find("\"music\" has no \"text\""), std::string::npos);
}

// ---- egg button ------------------------------------------------------------------------------

class Egg : public HubTest {
protected:
    // Sets the hover flag directly, since most egg tests have no picture for the mouse to hit.
    struct TestEgg : EggButton {
        using EggButton::EggButton;
        void Hover(bool on) { _hovered = on; }
    };
    std::unique_ptr<TestEgg> Make(const std::string& children = "")
    {
        TiXmlDocument doc;
        doc.Parse(("<EggButton name='egg'><position x='200' y='200'/><state normal='egg'/>" + children +
                   "</EggButton>").c_str());
        // The real creator is run once for its own sake and its widget deleted; the one returned
        // is built from the same element as a TestEgg, so that Hover can be called.
        GUI::Widget* w = CreateEggButton(doc.RootElement());
        delete w;
        return std::unique_ptr<TestEgg>(new TestEgg("egg", doc.RootElement()));
    }
};

TEST_F(Egg, TheFirstHoverStartsAHopThenAPauseOfFourToFiveSeconds)
{
    auto egg = Make();
    egg->Hover(true);
    egg->Update(0.01f);
    EXPECT_TRUE(egg->hopping);
    EXPECT_EQ(egg->hopPhase, 0.0f);
    float dx, dy, tilt;
    float highest = 0.0f;
    // The phase grows by 3 a second, so 33 steps of 0.01 s bring it to about 0.99, just short of
    // the hop's end at 1, with the top of the hop passed on the way.
    for (int i = 0; i < 33; ++i) {
        egg->Update(0.01f);
        egg->GetPose(dx, dy, tilt);
        highest = std::max(highest, dy);
    }
    EXPECT_GT(highest, 4.9f);
    EXPECT_LE(highest, 6.0f);
    EXPECT_GT(egg->hopPhase, 0.9f);
    egg->Update(0.02f);
    // The next 0.02 s passes 1, and the phase jumps below zero to climb back at the same rate: -12
    // takes four seconds, -15 five.
    EXPECT_GT(egg->hopPhase, -15.0f);
    EXPECT_LE(egg->hopPhase, -12.0f);
    // The quake clock ran through every hovered update: 0.01 + 0.33 + 0.02.
    EXPECT_NEAR(egg->quakeTime, 0.36f, 1e-4f);
}

TEST_F(Egg, LeavingEndsAPauseAtOnceAndLetsAHopFallBack)
{
    auto egg = Make();
    egg->Hover(true);
    egg->Update(0.01f);
    egg->Update(0.2f); // phase 0.6, mid-hop
    egg->Hover(false);
    const float quake = egg->quakeTime;
    egg->Update(0.1f);
    // Without the hover the phase runs back at the same rate, 0.6 - 0.3. The next 0.2 s would take
    // it to -0.3, but it stops at 0, and the quake clock stands still meanwhile.
    EXPECT_NEAR(egg->hopPhase, 0.3f, 1e-5f);
    egg->Update(0.2f);
    EXPECT_EQ(egg->hopPhase, 0.0f);
    EXPECT_EQ(egg->quakeTime, quake);

    egg->Hover(true);
    // 0.4 s is worth 1.2 of phase, so this single update goes beyond the hop's end at 1.
    egg->Update(0.4f); // past the hop: a pause
    ASSERT_LT(egg->hopPhase, 0.0f);
    egg->Hover(false);
    egg->Update(0.01f);
    EXPECT_EQ(egg->hopPhase, 0.0f);
}

TEST_F(Egg, QuakeValuesComeFromTheElementAndMissingOnesKeepTheirDefaults)
{
    // Each attribute falls back on its own, and a value that is no number counts as missing.
    struct Case {
        const char* children;
        float frequency, angle;
    } cases[] = {{"", 30.0f, 0.1f},
                 {"<quake frequency='12' angle='2'/>", 12.0f, 2.0f},
                 {"<quake angle='3'/>", 30.0f, 3.0f},
                 {"<quake frequency='7'/>", 7.0f, 0.1f},
                 {"<quake frequency='x'/>", 30.0f, 0.1f}};
    for (const Case& c : cases) {
        auto egg = Make(c.children);
        EXPECT_FLOAT_EQ(egg->frequency, c.frequency) << c.children;
        EXPECT_FLOAT_EQ(egg->angle, c.angle) << c.children;
    }
}

TEST_F(Egg, TheEggIsDrawnMovedByItsPose)
{
    shelf.Add("egg", controlstest::Solid(40, 50, Color(230, 220, 180)));
    auto egg = Make();
    renderDevice.BeginScene();
    egg->Draw();
    // The position is the picture's lower-left corner, so this is the middle of the 40 × 50 egg.
    // Had the picture been centred on the position, it would also have covered x 196 below.
    EXPECT_EQ(rtest::PixelRgba(220, 225).r, 230);
    EXPECT_EQ(rtest::PixelRgba(199 - 3, 225).r, 0);
}

// ---- chicken panel ---------------------------------------------------------------------------

using FakeFrames = testsupport::BlankFrames;

class AnimationShelf : public controlstest::PictureShelf {
public:
    std::shared_ptr<Render::StreamingAnimation> GetStreamingAnimation(const std::string& name) override
    {
        // The names are recorded in the order asked, and each request gets a new animation, so the
        // two chickens do not share a playing position.
        asked.push_back(name);
        // Six frames at 24 a second: a quarter of a second per run.
        return std::make_shared<Render::StreamingAnimation>(std::make_shared<FakeFrames>(6));
    }
};

class Chickens : public HubTest {
protected:
    std::unique_ptr<ChickenPanel> Panel(const std::string& children = "")
    {
        return Make<ChickenPanel>(&CreateChickenPanel,
                                  "<ChickenPanel name='chickens'><position x='100' y='50'/>" + children +
                                      "</ChickenPanel>");
    }
    AnimationShelf animations;
};

TEST_F(Chickens, TheChickensDropInASecondThenThePanelDipsAndComesBack)
{
    auto p = Panel();
    // Thirteen animations for each of two chickens, the fat one's first; index 13 + 8 is therefore
    // the long one's ninth.
    EXPECT_EQ(animations.asked.size(), 26u);
    EXPECT_EQ(animations.asked[6], "ChickenPanelFat_SeeLeftStart");
    EXPECT_EQ(animations.asked[13 + 8], "ChickenPanelLong_SeeRightVersus2");
    EXPECT_EQ(p->chickens[0].offset, IPoint(0, 500));
    sounds.Take();
    int frames = 0;
    // 0.0625 is exact in binary, so sixteen steps make exactly one second and the count can be
    // compared exactly. The limit of 200 keeps a fall that never ends from hanging the test.
    while (p->dropTime != 0.0f && frames < 200) {
        p->Update(0.0625f);
        ++frames;
        if (p->dropTime > 0.0f) {
            EXPECT_TRUE(sounds.sounds.empty());
        }
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(sounds.Take(), std::vector<std::string>{"WindowMovingInChick"});
    EXPECT_EQ(p->chickens[0].offset.y, 0);
    // The bounce starts in the landing frame.
    EXPECT_FLOAT_EQ(p->bounceTime, 1.0f - 3.0f * 0.0625f);
    int lowest = 50;
    // 0.8125 of the bounce is left and each step takes 0.1875, so it ends within five of these
    // eight; the panel may dip 15 pixels at most.
    for (int i = 0; i < 8; ++i) {
        p->Update(0.0625f);
        lowest = std::min(lowest, p->getPosition().y);
    }
    EXPECT_EQ(p->bounceTime, 0.0f);
    EXPECT_LT(lowest, 50);
    EXPECT_GE(lowest, 35);
    EXPECT_EQ(p->getPosition(), IPoint(100, 50));
}

TEST_F(Chickens, AClickDuringTheFallTousslesAtOnceWithoutMovingTheLanding)
{
    auto p = Panel();
    p->Update(0.5f); // still falling: offset y = curve at 0.5
    // The point is the sum of the panel's position, the fall's present offset, the fat chicken's
    // base (170, 400) and a spot (65, 40) inside its picture.
    const IPoint fat(100 + p->chickens[0].offset.x + 170 + 65, 50 + p->chickens[0].offset.y + 400 + 40);
    EXPECT_TRUE(p->IsOnChicken(ChickenPanel::Fat, fat));
    EXPECT_FALSE(p->IsOnChicken(ChickenPanel::Fat, IPoint(fat.x + 30, fat.y)));
    p->MouseDown(fat);
    EXPECT_EQ(p->chickens[0].behaviour, ChickenPanel::BehaviourTousle);
    EXPECT_EQ(p->chickens[1].behaviour, ChickenPanel::BehaviourFall);
    EXPECT_EQ(CountOf(sounds.Take(), "ChickenOnPanelFat"), 1);
    EXPECT_EQ(cursor.Look(), "pressed");
    // 0.5 + 0.49 stops just short of the second and the next 0.02 passes it, so the click has not
    // restarted the fall's clock.
    p->Update(0.49f);
    EXPECT_NE(p->dropTime, 0.0f);
    p->Update(0.02f);
    EXPECT_EQ(p->dropTime, 0.0f);
}

TEST_F(Chickens, AChickenFarLeftNeverGoesLeftAndFarRightNeverGoesRight)
{
    auto p = Panel();
    p->Update(1.0f);
    for (int side = 0; side < 2; ++side) {
        // The next behaviour is picked at random, so the forbidden one is given 300 chances at
        // each side.
        for (int round = 0; round < 300; ++round) {
            ChickenPanel::Chicken& c = p->chickens[0];
            c.offset.x = side == 0 ? -15 : 15;
            c.behaviour = 1;
            // Current() depends on behaviour and step, so both are set before the animation is
            // ended; the update of no time then only picks a successor.
            c.step = 0;
            c.Current()->Play(false); // ended
            p->Update(0.0f);
            EXPECT_NE(c.behaviour, side == 0 ? ChickenPanel::BehaviourGoLeft : ChickenPanel::BehaviourGoRight);
        }
    }
}

TEST_F(Chickens, PositionsComeFromTheElementWhenGiven)
{
    // Only the long chicken gets an element, so the fat one shows the default place.
    auto p = Panel("<ChikenLongPos x='12' y='34'/>");
    EXPECT_EQ(p->chickens[ChickenPanel::Fat].base, IPoint(170, 400));
    EXPECT_EQ(p->chickens[ChickenPanel::Long].base, IPoint(12, 34));
}

TEST_F(Chickens, OutRestartsTheStrokeAndALookUpSparesAChickenAlreadyLooking)
{
    auto p = Panel();
    p->Update(1.0f);
    p->AcceptMessage(Message("Out"));
    // Together 0.1 s, at most 4.8 of the six frames at double speed, so the stroke is under way
    // but not over when the second message comes.
    p->Update(0.05f);
    p->Update(0.05f);
    Render::StreamingAnimation* stroke = p->chickens[0].Current();
    const int frame = stroke->GetCurrentFrame();
    EXPECT_GT(frame, 0);
    p->AcceptMessage(Message("Out"));
    EXPECT_EQ(p->chickens[0].behaviour, ChickenPanel::BehaviourOut);
    EXPECT_EQ(p->chickens[0].speed, 2.0f);
    EXPECT_EQ(stroke->GetCurrentFrame(), 0);

    p->Start(ChickenPanel::Fat, ChickenPanel::BehaviourSee);
    p->Update(0.05f);
    p->Update(0.05f);
    Render::StreamingAnimation* see = p->chickens[0].Current();
    const int seeFrame = see->GetCurrentFrame();
    // A button's down makes both chickens look. The fat one is looking already and keeps its
    // frame, while the long one starts to look at normal speed.
    p->AcceptMessage(Message("playButton", "down"));
    EXPECT_EQ(see->GetCurrentFrame(), seeFrame);
    EXPECT_EQ(p->chickens[1].behaviour, ChickenPanel::BehaviourSee);
    EXPECT_EQ(p->chickens[1].speed, 1.0f);
    // Takes the long chicken out of its look, so that the next message has something to change.
    p->Start(ChickenPanel::Long, 1);
    p->AcceptMessage(Message("Music"));
    EXPECT_EQ(p->chickens[1].behaviour, ChickenPanel::BehaviourSee);
}

TEST_F(Chickens, ALookIsAnsweredByAStandingChickenAtDoubleSpeed)
{
    auto p = Panel();
    p->Update(1.0f);
    // The fat chicken finishes a behaviour whose successor is a look: queue it.
    p->Start(ChickenPanel::Long, ChickenPanel::BehaviourStand);
    p->chickens[0].queued = ChickenPanel::BehaviourLookA;
    p->chickens[0].Current()->Play(false);
    p->chickens[1].Current()->Update(0.01f);
    p->Update(0.0f);
    EXPECT_EQ(p->chickens[0].behaviour, ChickenPanel::BehaviourLookA);
    // The answer is only queued: the long chicken finishes standing first, at double speed so that
    // it comes soon. Which of the two looks it picks is random.
    const int answer = p->chickens[1].queued;
    EXPECT_TRUE(answer == ChickenPanel::BehaviourLookA || answer == ChickenPanel::BehaviourLookB);
    EXPECT_EQ(p->chickens[1].speed, 2.0f);
    // The look plays its two animations one after the other.
    EXPECT_EQ(p->chickens[0].step, 0);
    // Ending the first animation moves the look on to step 1 instead of choosing a new behaviour.
    p->chickens[0].Current()->Play(false);
    p->Update(0.0f);
    EXPECT_EQ(p->chickens[0].step, 1);
    EXPECT_EQ(p->chickens[0].Current(), p->chickens[0].animations[7].get());
}

} // namespace
