// The hammock, the rocking chair and the darts board: the hammock's swing,
// push and quest fade; the chair's rocking, seat push and seat; the board's
// growth, glint and jingle, drawn on the real GL path where pixels tell.
#include "ranch/Gamak.h"
#include "ranch/RanchKreslo.h"

#include "base/GameInfo.h"
#include "BlankFrames.h"
#include "ControlsTestSupport.h"
#include "RanchObjectFile.h"
#include "TestText.h"

#include "../core/FilesTestUtil.h"
#include "../render/ImageTestUtil.h"
#include "../render/RenderFixture.h"

#include "gui/ControllerManager.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

using namespace controlstest;

namespace {

using Element = testsupport::ParsedXml;

// Pictures and frame animations by name.
class Shelf : public PictureShelf
{
public:
    // A name in hidden yields null even when the picture was added. The name is compared exactly
    // as the object asks for it, so the test without a body hides "#Gamak", although the picture
    // was added as "Gamak".
    Render::Texture* GetTexture(const std::string& name, bool setFilter) override
    {
        return hidden.count(name) ? nullptr : PictureShelf::GetTexture(name, setFilter);
    }
    // Each call builds a new animation over its own BlankFrames, so two objects asking for the
    // same name do not share a current frame. A name not in frames yields null, which is how a
    // chair without an animation is made.
    std::shared_ptr<Render::StreamingAnimation> GetStreamingAnimation(const std::string& name) override
    {
        auto found = frames.find(name);
        if (found == frames.end())
            return nullptr;
        return std::make_shared<Render::StreamingAnimation>(std::make_shared<testsupport::BlankFrames>(found->second));
    }
    // Frame count by animation name; the count is handed to BlankFrames.
    std::map<std::string, int> frames;
    // Names to refuse. Insert before building the object if it should find the picture missing at
    // construction.
    std::set<std::string> hidden;
};

// Common ground for the three kinds of object: solid pictures of known size and colour, one frame
// animation, and a story record that starts without the hammock's story. Tests that need the
// hammock shown add "Foto_Gamak" before constructing it, because the constructor already reads the
// record.
class LeisureObjects : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The body has red only, while its cords, shadow and branch have none. A red channel above
        // zero therefore proves that the cloth itself was drawn at that pixel.
        shelf.Add("Gamak", Solid(160, 60, Color(200, 0, 0)));
        shelf.Add("GamakCordLeft", Solid(8, 40, Color(0, 200, 0)));
        shelf.Add("GamakCordRight", Solid(8, 40, Color(0, 200, 0)));
        shelf.Add("GamakShadow", Solid(160, 60, Color(0, 0, 0)));
        shelf.Add("GamakVetka", Solid(30, 20, Color(0, 0, 200)));
        shelf.Add("Board", Solid(40, 40, Color(200, 0, 0)));
        // Fifteen frames are numbered 0 to 14, so there is a true middle one, 7, for the upright
        // chair.
        shelf.frames["Kreslo"] = 15;
        // The story record and the controller list outlive a single test, so both are reset before
        // and after it. Otherwise a story left behind would show a hammock, and a left controller
        // would spoil the jingle counts.
        gameInfo.KillSomeHistory("Foto_Gamak");
        Core::controllerManager().Clear();
    }
    void TearDown() override
    {
        gameInfo.KillSomeHistory("Foto_Gamak");
        Core::controllerManager().Clear();
        RenderTest::TearDown();
    }
    static rtest::Rgba Pixel(int x, int y) { return rtest::PixelRgba(x, y); }

    Shelf shelf;
};

// ---- the hammock -------------------------------------------------------------------------------

Element HammockElement() { return Element("<Object type='Gamak' x='100' y='100' yBound='0'/>"); }

// Follows one hammock through its states by messages alone, and builds fresh ones beside it where
// the constructor must come to the same answer as "Init".
TEST_F(LeisureObjects, HammockShowsOnceItsStoryWasSeenAndHidesWhileSatIn)
{
    Element e = HammockElement();
    Gamak hidden(e.Root(), "Gamak");
    EXPECT_FALSE(hidden.shown);
    gameInfo.AddHistory("Foto_Gamak");
    Gamak hammock(e.Root(), "Gamak");
    ASSERT_TRUE(hammock.shown);
    EXPECT_EQ(hammock.W, 160);
    EXPECT_EQ(hammock.H, 60);

    // It fades in over two seconds; the body hangs 80, 114 from its place.
    for (int i = 0; i < 20; ++i)
        hammock.Update(0.2f);
    // Twenty steps of 0.2 s make 4 s, twice the length of the fade, so the value has to stop at
    // exactly 1 and not run on.
    EXPECT_FLOAT_EQ(hammock.appearAlpha, 1.0f);
    renderDevice.BeginScene();
    hammock.Draw();
    // With the offset of 80, 114 the body covers 180 to 340 across and 214 to 274 down, so this
    // pixel lies 20 right of and 16 below its corner.
    EXPECT_GT(Pixel(200, 230).r, 150);

    // Sat in: not drawn, not simulated, the mouse does not reach it.
    hammock.AcceptMessage(Message("SitGamak"));
    // The phase is remembered after sitting down, so that an exactly equal value after the next
    // update shows that no time passed for the swing.
    const float phase = hammock.phase;
    hammock.Update(0.1f);
    EXPECT_EQ(hammock.phase, phase);
    // The flag is set by hand so that the move has to clear it. The point 260, 244 is the centre
    // of the cloth, where a free hammock would report the mouse over it.
    hammock.underMouse = true;
    hammock.MouseMove(IPoint(260, 244));
    EXPECT_FALSE(hammock.underMouse);
    renderDevice.BeginScene();
    hammock.Draw();
    EXPECT_EQ(Pixel(200, 230).r, 0);
    // "GetGamak" while sat in does nothing.
    hammock.AcceptMessage(Message("GetGamak"));
    EXPECT_FALSE(hammock.getting);
    hammock.AcceptMessage(Message("StandGamak"));
    EXPECT_FALSE(hammock.occupied);
    // "Init" reads the story again.
    gameInfo.KillSomeHistory("Foto_Gamak");
    // The constructor is not the only reader of the story: a live hammock must also give up its
    // shown state when the record has changed.
    hammock.AcceptMessage(Message("Init"));
    EXPECT_FALSE(hammock.shown);

    // It hangs on the ranch where its story was played, the first: a new
    // farm of the same player has none, and its first ranch keeps it.
    gameInfo.AddHistory("Foto_Gamak");
    // Copies the player's ranches and the active id when it is created and puts them back when the
    // test leaves its scope, also through a failed check. The ranches go back first, so that the
    // id selected afterwards belongs to the restored set.
    struct Back {
        std::string ranch = gameInfo.GetActiveRanchId();
        std::map<std::string, GameInfo::RanchRecord> ranches = gameInfo.GetActivePlayer().ranches;
        ~Back()
        {
            gameInfo.GetActivePlayer().ranches = ranches;
            gameInfo.SetActiveRanch(ranch);
        }
    } back;
    for (const char* id : {"0", "1"})
        gameInfo.AddRanch(id);
    gameInfo.SetActiveRanch("1");
    hammock.AcceptMessage(Message("Init"));
    EXPECT_FALSE(hammock.shown);
    // A hammock built while the second ranch is active must agree with the one that was told
    // "Init" there.
    EXPECT_FALSE(Gamak(e.Root(), "Gamak").shown);
    gameInfo.SetActiveRanch("0");
    hammock.AcceptMessage(Message("Init"));
    EXPECT_TRUE(hammock.shown);
}

TEST_F(LeisureObjects, HammockIsPushedOnlyByAFastSweepAcrossItsMiddle)
{
    gameInfo.AddHistory("Foto_Gamak");
    Element e = HammockElement();
    Gamak hammock(e.Root(), "Gamak");
    hammock.Update(0.1f);
    // The centre of the cloth, and a step along the pushing direction
    // (cos 40, -sin 40) of a given length.
    const IPoint centre(100 + 80 + 80, 100 + 114 + 30);
    // The standard functions take radians, so c is about -0.667 and s about 0.745. For a length of
    // 12, step(-12) gives 268, 253, and the move to the centre at 260, 244 goes 8 left and 9 up.
    const float c = std::cos(40.0f), s = std::sin(40.0f);
    auto step = [&](float length) {
        return IPoint(centre.x + static_cast<int>(std::lround(length * c)),
                      centre.y - static_cast<int>(std::lround(length * s)));
    };
    // The shortest sweep stays below the needed speed and the middle one is above it. The longest
    // starts at 300, 289, below the cloth's lower edge at 274, so only the end of a sweep has to
    // lie on the cloth.
    struct Case {
        float length;
        bool pushes;
    } cases[] = {{3.0f, false}, {12.0f, true}, {60.0f, true}};
    for (const Case& k : cases) {
        // The push is judged by a velocity different from zero, so what the previous case left
        // must be removed first.
        hammock.swingVelocity = 0.0f;
        hammock.lastMouse = step(-k.length);
        hammock.MouseMove(centre);
        // Hovering does not depend on speed: the slow sweep that pushes nothing still counts as
        // the mouse being over the cloth.
        EXPECT_TRUE(hammock.underMouse) << k.length;
        EXPECT_EQ(hammock.swingVelocity != 0.0f, k.pushes) << k.length;
        // The limit holds in both directions, hence the absolute value.
        EXPECT_LE(std::fabs(hammock.swingVelocity), 20.0f);
    }
    // Outside the cloth: nothing.
    hammock.swingVelocity = 0.0f;
    hammock.lastMouse = IPoint(0, 0);
    hammock.MouseMove(IPoint(20, 20));
    EXPECT_FALSE(hammock.underMouse);
    EXPECT_FALSE(hammock.mouseOver);
    EXPECT_EQ(hammock.swingVelocity, 0.0f);
}

TEST_F(LeisureObjects, HammockBeingGotIntoStopsForGoodAndLongFramesAreCut)
{
    gameInfo.AddHistory("Foto_Gamak");
    Element e = HammockElement();
    // Two hammocks built from the same element start out equal, so any difference after one update
    // each could come only from the frame time.
    Gamak a(e.Root(), "Gamak"), b(e.Root(), "Gamak");
    // A one-second frame is simulated as 0.3 s.
    a.Update(1.0f);
    b.Update(0.3f);
    EXPECT_FLOAT_EQ(a.phase, b.phase);
    // The cut applies to the fade as well: 0.3 s of a two-second fade is 0.15, where a full second
    // would have given 0.5.
    EXPECT_FLOAT_EQ(a.appearAlpha, 0.15f);

    // Once he gets in, the load runs out and the mesh is the flat grid.
    a.AcceptMessage(Message("GetGamak"));
    // Gives the swing something to lose; forty updates at the longest accepted step then simulate
    // 12 s.
    a.swingVelocity = 15.0f;
    for (int i = 0; i < 40; ++i)
        a.Update(0.3f);
    a.AcceptMessage(Message("StandGamak"));
    a.Update(0.3f);
    // Standing up ends the sitting but does not take back "GetGamak": the flag stays set, and with
    // it the hammock remains still.
    EXPECT_TRUE(a.getting);
    EXPECT_LE(a.load, 0.0f);
    // The load may have ended a little below zero, so it is set to exactly zero before the update
    // whose mesh is compared with the flat grid.
    a.load = 0.0f;
    a.Update(0.3f);
    for (int i = 0; i < Gamak::kColumns; ++i)
        for (int j = 0; j < Gamak::kRows; ++j) {
            // Columns are eighths of the width and rows sixths of the height, which makes cells of
            // 20 by 10. Vertex 3, 2 for example belongs at 60, 20.
            EXPECT_FLOAT_EQ(a.Vertex(i, j).x, i / 8.0f * 160.0f);
            EXPECT_FLOAT_EQ(a.Vertex(i, j).y, j / 6.0f * 60.0f);
        }
}

// The story is recorded here on purpose: the quest's hammock, built from a name without an
// element, must stay hidden all the same until its own message comes.
TEST_F(LeisureObjects, QuestHammockFadesInOnlyWhenTheQuestShowsIt)
{
    gameInfo.AddHistory("Foto_Gamak");
    Gamak quest("QuestGamak");
    EXPECT_EQ(quest.x, -110.0f);
    EXPECT_EQ(quest.y, -77.0f);
    EXPECT_FALSE(quest.shown);
    quest.Update(0.2f);
    EXPECT_EQ(quest.appearAlpha, 0.0f);
    quest.AcceptMessage(Message("GamakAppearForQuest"));
    float t = 0.0f;
    // The bound of 5 s ends the loop if the fade never completes, so a fault shows as a failed
    // check and not as a hang.
    while (quest.appearAlpha < 1.0f && t < 5.0f) {
        quest.Update(0.1f);
        t += 0.1f;
    }
    // Twenty steps of 0.1 s are expected, but rounding in the sums may ask for one more. The
    // tolerance is therefore just over one step.
    EXPECT_NEAR(t, 2.0f, 0.11f);
    quest.AcceptMessage(Message("GamakDissappearForQuest"));
    // There is no fade out: the message hides it at once and sets the alpha back to zero, so a
    // later appearance starts from the beginning.
    EXPECT_FALSE(quest.shown);
    EXPECT_EQ(quest.appearAlpha, 0.0f);
}

TEST_F(LeisureObjects, HammockWithoutItsBodyIsLeftOutReportedOnce)
{
    filestest::LogCapture log;
    gameInfo.AddHistory("Foto_Gamak");
    // Must come before the construction, as the size is already checked right after it: a missing
    // body leaves the width at 0 while shown stays true.
    shelf.hidden.insert("#Gamak");
    Element e = HammockElement();
    Gamak hammock(e.Root(), "Gamak");
    ASSERT_TRUE(hammock.shown);
    ASSERT_EQ(hammock.W, 0);
    hammock.Update(0.1f);
    hammock.Update(0.1f);
    hammock.MouseMove(IPoint(200, 200));
    renderDevice.BeginScene();
    hammock.Draw();
    hammock.DrawOverlay();
    // The updates do not advance the fade either, so a hammock without a body never counts as
    // having appeared.
    EXPECT_EQ(hammock.appearAlpha, 0.0f);
    EXPECT_EQ(Pixel(200, 240).r, 0);
    const std::string text = log.Text();
    EXPECT_NE(text.find("no body picture"), std::string::npos);
    // The first and the last occurrence being the same means exactly one report after two updates,
    // a mouse move and two draws. The check before it is needed, since with no report at all both
    // searches would also agree.
    EXPECT_EQ(text.find("no body picture"), text.rfind("no body picture"));
}

// ---- the rocking chair -------------------------------------------------------------------------

Element ChairElement() { return Element("<Object type='Kreslo' x='100' y='100' yBound='0' activeObject='true'/>"); }

// At rest the angle is 0 and the middle frame 7 shows; an update without a push must leave it
// there.
TEST_F(LeisureObjects, ChairRestsUprightAndSwingsBackAfterAJolt)
{
    Element e = ChairElement();
    RanchKreslo chair(e.Root(), "Kreslo");
    ASSERT_EQ(chair.frames, 15);
    EXPECT_EQ(chair.animation->GetCurrentFrame(), 7);
    chair.Update(0.1f);
    EXPECT_EQ(chair.animation->GetCurrentFrame(), 7);

    chair.AcceptMessage(Message("AddBroken"));
    int lowest = 7, highest = 7;
    // These are 15 s of simulation in small steps. The extremes are collected on the way, because
    // the end state alone would not tell whether the chair swung to both sides.
    for (int i = 0; i < 300; ++i) {
        chair.Update(0.05f);
        lowest = std::min(lowest, chair.animation->GetCurrentFrame());
        highest = std::max(highest, chair.animation->GetCurrentFrame());
    }
    EXPECT_GT(highest, 7);
    EXPECT_LT(lowest, 7);
    // Exact zeros are required, not small values: the swing has to be brought to a full stop and
    // may not fade away endlessly.
    EXPECT_EQ(chair.angle, 0.0f);
    EXPECT_EQ(chair.speed, 0.0f);
    EXPECT_EQ(chair.animation->GetCurrentFrame(), 7);

    // Tilts past 90 degrees show the end frames, never a wrapped one.
    const struct {
        float angle;
        int frame;
    } tilts[] = {{-90.0f, 0}, {-200.0f, 0}, {0.0f, 7}, {90.0f, 14}, {300.0f, 14}};
    // Ninety degrees to either side use seven frames each, from 0 through 7 to 14. An angle of
    // -200 is held at frame 0 and one of 300 at frame 14.
    for (const auto& t : tilts) {
        chair.angle = t.angle;
        EXPECT_EQ(chair.FrameForAngle(), t.frame) << t.angle;
    }
}

// The push grows with the square of the sideways step, weighted by closeness to the seat's middle
// at 190: 10 x 10 x 5 gives 500, cut to 30, while 2 x 2 x 4.75 gives 19. Its sign follows the
// stroke.
TEST_F(LeisureObjects, ChairIsRockedBySidewaysStrokesOverTheSeat)
{
    Element e = ChairElement();
    RanchKreslo chair(e.Root(), "Kreslo");
    const IPoint seat(190, 200);
    struct Case {
        IPoint from, to;
        float speed;
        bool over;
    } cases[] = {
        {IPoint(190, 190), seat, 0.0f, true},               // straight up: no push
        {IPoint(180, 200), seat, 30.0f, true},              // 10 right at the centre: 500, limited
        {IPoint(200, 200), seat, -30.0f, true},             // and to the left
        {IPoint(183, 200), IPoint(185, 200), 19.0f, true},  // 2 right, 5 off the centre: 4.75 x 4
        {IPoint(150, 200), IPoint(160, 200), 0.0f, false},  // beside the seat
        {IPoint(180, 260), IPoint(190, 260), 0.0f, false},  // above it
    };
    for (const Case& c : cases) {
        chair.speed = 0.0f;
        chair.lastMouse = c.from;
        chair.MouseMove(c.to);
        EXPECT_NEAR(chair.speed, c.speed, 0.01f)
            << c.from.x << "," << c.from.y;
        EXPECT_EQ(chair.underMouse, c.over);
        EXPECT_EQ(chair.mouseOver, c.over);
        // The last point is stored even beside the seat, so the next stroke is measured from where
        // the mouse really was and cannot count a jump from an older place.
        EXPECT_EQ(chair.lastMouse, c.to);
    }
    // Off the screen, or tilted beyond 50 degrees: nothing, not even the
    // last point.
    chair.lastMouse = IPoint(180, 200);
    chair.MouseMove(IPoint(-1, 200));
    EXPECT_EQ(chair.lastMouse, IPoint(180, 200));
    // One degree past the limit. The seat was reached by a valid stroke in the cases above, so
    // only the tilt can stop this one.
    chair.angle = 51.0f;
    chair.MouseMove(seat);
    EXPECT_EQ(chair.lastMouse, IPoint(180, 200));
}

TEST_F(LeisureObjects, SittingHidesTheChairAndStandingSetsItSwinging)
{
    Element e = ChairElement();
    RanchKreslo chair(e.Root(), "Kreslo");
    // A running swing is given first, so that the zero after "SitChair" shows it was stopped by
    // sitting down.
    chair.speed = 10.0f;
    chair.AcceptMessage(Message("SitChair"));
    EXPECT_EQ(chair.seatState, 2);
    EXPECT_EQ(chair.speed, 0.0f);
    chair.lastMouse = IPoint(180, 200);
    // The same stroke gave the full push of 30 on the empty chair; while someone sits in it the
    // speed stays 0.
    chair.MouseMove(IPoint(190, 200));
    EXPECT_EQ(chair.speed, 0.0f);
    chair.AcceptMessage(Message("GetChair"));
    EXPECT_EQ(chair.seatState, 2);
    chair.AcceptMessage(Message("StandChair"));
    EXPECT_EQ(chair.seatState, 0);
    // Standing up gives a fixed kick to the left, within the limit of 30 that strokes have.
    EXPECT_EQ(chair.speed, -25.0f);
    EXPECT_EQ(chair.GetRect().width, 100);

    TiXmlElement saved("Object");
    chair.SaveToXml(&saved);
    // The element names no picture, yet the saved one does: the chair writes out the name it uses.
    EXPECT_STREQ(saved.Attribute("texID"), "Kreslo");
    EXPECT_STREQ(saved.Attribute("type"), "Kreslo");

    // No animation: nothing drawn, no frame set.
    Element other("<Object type='Kreslo' x='0' y='0' yBound='0' texID='None'/>");
    // The shelf has no frames under "None", so the animation is null and the frame count 0. The
    // jolt, the update and both draws that follow have to cope with that.
    RanchKreslo bare(other.Root(), "Bare");
    bare.AcceptMessage(Message("AddBroken"));
    bare.Update(0.1f);
    renderDevice.BeginScene();
    bare.Draw();
    bare.DrawBlinking();
    EXPECT_EQ(bare.frames, 0);
}

// ---- the darts board ---------------------------------------------------------------------------

TEST_F(LeisureObjects, BoardGrowsFromItsCentreThenGlintsOnce)
{
    Element e("<Object type='RanchDarts' x='200' y='200' yBound='0' texID='Board' buyPause='2'/>");
    RanchDarts board(e.Root(), "DartboardP1Mex");
    // Loaded from the ranch: drawn plainly, no jingle.
    renderDevice.BeginScene();
    board.Draw();
    EXPECT_EQ(Pixel(201, 201).r, 200);
    EXPECT_EQ(Core::controllerManager().Count(), 0u);

    board.SetHighlight(1, -1000.0f);
    // The pause of -1000 passed in does not replace the one from the element, buyPause 2.
    EXPECT_FLOAT_EQ(board.highlightPause, 2.0f);
    // Seven steps of 0.25 s reach 1.75 s, still inside the pause, so even the centre of the board
    // must stay empty.
    for (int i = 0; i < 7; ++i) {
        board.Update(0.25f);
        renderDevice.BeginScene();
        board.Draw();
        ASSERT_EQ(Pixel(220, 220).r, 0) << i;
    }
    EXPECT_EQ(Core::controllerManager().Count(), 0u);
    // The eighth step completes the 2 s exactly, as 0.25 has no rounding error; the next 0.1 s
    // belongs to the growth.
    board.Update(0.25f);
    board.Update(0.1f);
    // 0.1 s in: the board is a fifth of its size round its centre.
    renderDevice.BeginScene();
    board.Draw();
    EXPECT_EQ(Core::controllerManager().Count(), 1u) << "the jingle";
    // A fifth of 40 is 8 pixels, from 216 to 224 round the centre at 220. The centre is therefore
    // covered, and 203 near the corner is not.
    EXPECT_EQ(Pixel(220, 220).r, 200);
    EXPECT_EQ(Pixel(203, 203).r, 0);
    // 0.6 s in: full size, the glint (the board's own colour added) crosses
    // it from the lower left.
    for (int i = 0; i < 5; ++i)
        board.Update(0.1f);
    renderDevice.BeginScene();
    board.Draw();
    // At full size the board covers 200 to 240, so 238 is inside and 241 outside. It still has its
    // plain red of 200 because the glint has not come that far.
    EXPECT_EQ(Pixel(238, 238).r, 200);
    EXPECT_EQ(Pixel(241, 241).r, 0);
    EXPECT_GT(Pixel(201, 201).r, 240);
    EXPECT_EQ(Core::controllerManager().Count(), 1u) << "one jingle only";
    // The build ends one second after the pause.
    for (int i = 0; i < 6; ++i)
        board.Update(0.1f);
    // Six more steps bring the time after the pause to 1.2 s, past the end of the build, and the
    // mode returns to 0 by itself.
    EXPECT_EQ(board.highlightMode, 0);

    TiXmlElement saved("Object");
    board.SaveToXml(&saved);
    EXPECT_STREQ(saved.Attribute("type"), "RanchDarts");
    EXPECT_STREQ(saved.Attribute("texID"), "Board");
    // The element gave no aura, so neither aura attribute may appear in the saved one.
    EXPECT_EQ(saved.Attribute("texAuraID"), nullptr);
    EXPECT_EQ(saved.Attribute("alphaAura"), nullptr);
}

TEST_F(LeisureObjects, BoardWithoutItsPictureDrawsNothing)
{
    Element e("<Object type='RanchDarts' x='200' y='200' yBound='0' texID='Missing'/>");
    RanchDarts board(e.Root(), "DartboardP2Eur");
    board.SetHighlight(1, 0.0f);
    board.Update(0.3f);
    renderDevice.BeginScene();
    board.Draw();
    // Switching the highlight off makes the second draw take the plain path, so both ways of
    // drawing meet the missing picture.
    board.SetHighlight(0, 0.0f);
    board.Draw();
    EXPECT_EQ(Pixel(201, 201).r, 0);
}

} // namespace
