// The load scene's figures: the eyes the farmer and the boy share, the
// farmer's and the boy's gestures and mouse reactions, the butterfly's
// flight between its perches, and the load screen that passes their
// messages between them.
#include "frontend/LSButterfly.h"
#include "frontend/LSFigures.h"
#include "frontend/LoadScreenWidget.h"
#include "base/GameSounds.h"
#include "TestText.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "app/Input.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/SmoothStateVisual.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/TextureUpload.h"

#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

const float kPi = 3.14159265358979f;
// Timings below are counted in steps of this length and turned back into seconds by multiplying,
// so 15 steps are 0.25 s.
const float kFrame = 1.0f / 60.0f;

using Xml = testsupport::ParsedXml;

// The whole frame white.
void Whiten()
{
    // Texturing goes off so that the rectangle takes the pushed colour alone, and must come back
    // on because the sprites drawn afterwards are textured.
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(255, 255, 255, 255));
    DrawIRect(IRect(0, 0, 1024, 768));
    PopColor();
    Render::TextureUploader::SetTexturing(true);
}

// The widget "LoadScreen" on the layer "LoadScreen" as the figures find it,
// noting the messages it takes.
class Recorder : public GUI::Widget
{
public:
    // The name has to be "LoadScreen": that is the widget name HandToLoadScreen looks up, as its
    // log line shows.
    Recorder() : GUI::Widget("LoadScreen") {}
    // Messages are kept in order of arrival, so a test can compare the whole list and catch an
    // extra or misplaced one as well as a missing one.
    void AcceptMessage(const Message& message) override { got.push_back(message.getPublisher()); }
    std::vector<std::string> got;
};

// The order of the lids matters: frame 0 is closed and the last frame is open, which is the one
// shown at rest.
const char* const kEyes = "<Eyes texID='whites' x='0' y='0'><LeftEye texID='pupil' x='10' y='10'/>"
                          "<RightEye texID='pupil' x='30' y='10'/>"
                          "<Eyelids texID='closed' x='0' y='0'/><Eyelids texID='open'/></Eyes>";

// Builds the XML of a farmer that is complete by default. A name in leave drops that child, and
// smaller values of faces or smiles give too few frames, so one call spoils exactly one thing.
std::string Farmer(const std::string& leave = "", int faces = 2, int smiles = 3)
{
    std::string parts;
    // Skipping goes by name, so leaving out a repeated child such as "Face" removes all its
    // frames, not just one.
    auto part = [&](const std::string& name, const std::string& rest) {
        if (name != leave)
            parts += "<" + name + " " + rest + "/>";
    };
    part("Shift", "x='0' y='0'");
    for (int i = 0; i < faces; ++i)
        part("Face", "texID='face" + std::to_string(i) + "' x='100' y='300'");
    for (int i = 0; i < smiles; ++i)
        part("Smile", "texID='smile" + std::to_string(i) + "' x='100' y='300'");
    part("LeftHand", "texID='square' x='300' y='200'");
    part("Head", "texID='head' x='100' y='300'");
    part("Finger", "texID='square' x='20' y='200'");
    // The eyes have children of their own, which the lambda cannot write, so they are left out by
    // a separate test.
    if (leave != "Eyes")
        parts += kEyes;
    return "<Object type='Fermer' texID='body' x='50' y='0' bound='100'>" + parts + "</Object>";
}

// The same scheme as Farmer(). The defaults of four smiles and two brows are the smallest counts
// the tests see accepted: three smiles or one brow are refused.
std::string Boy(const std::string& leave = "", int smiles = 4, int brows = 2)
{
    std::string parts;
    auto part = [&](const std::string& name, const std::string& rest) {
        if (name != leave)
            parts += "<" + name + " " + rest + "/>";
    };
    part("Picture", "texID='square' x='0' y='0'");
    part("Head", "texID='head' x='600' y='300'");
    part("RightHand", "texID='square' x='500' y='200'");
    part("Foot", "texID='square' x='650' y='0'");
    part("Face", "texID='face0' x='600' y='300'");
    for (int i = 0; i < smiles; ++i)
        part("Smile", "texID='smile" + std::to_string(i) + "' x='600' y='300'");
    for (int i = 0; i < brows; ++i)
        part("Brow", "texID='brow" + std::to_string(i) + "' x='600' y='300'");
    part("Short", "texID='square' x='650' y='0'");
    part("Shade", "texID='wide'");
    part("ShadeAndGrass", "texID='wide' x='600' y='0'");
    if (leave != "Eyes")
        parts += kEyes;
    return "<Object type='Boy' texID='body' x='620' y='0' bound='100'>" + parts + "</Object>";
}

// Perch i lies at (100 + 50i, 100 + 20i) with bound i, so perch 4 is (300, 180) at depth 4. No two
// perches agree in any value, which lets a test tell from the position where the butterfly is.
std::string ButterflyText(int perches)
{
    std::string text = "<Object type='Butterfly' texID='wing'>";
    for (int i = 0; i < perches; ++i)
        text += "<Pos x='" + std::to_string(100 + 50 * i) + "' y='" + std::to_string(100 + 20 * i) + "' bound='" +
                std::to_string(i) + "'/>";
    return text + "</Object>";
}

class Figures : public RenderTest
{
protected:
    // The shelf is filled before a test body creates a figure, since figures find their textures
    // by name. The fixed seed makes the random draws repeat from run to run, and the log capture
    // starts last, so it holds what the test itself causes.
    void SetUp() override
    {
        RenderTest::SetUp();
        SeedRandom(7);
        Core::InputState::Clear();
        // These share a size and a colour; tests tell them apart by comparing texture handles, not
        // pixels.
        for (const char* name : {"whites", "pupil", "closed", "open", "face0", "face1", "smile0", "smile1",
                                 "smile2", "smile3", "brow0", "brow1"})
            shelf.Add(name, Solid(40, 40, Color(90, 90, 90)));
        // With its corner at (100, 300) the farmer's head spans 100 to 180 and 300 to 380, so
        // (120, 320) lies on it. The boy's head starts at x = 600, which puts (620, 320) on his.
        shelf.Add("head", Solid(80, 80, Color(230, 190, 150)));
        shelf.Add("body", Solid(100, 200, Color(60, 90, 160)));
        // The farmer's finger uses this at (20, 200), so it spans 20 to 84 and 200 to 264 and
        // contains (30, 210).
        shelf.Add("square", Solid(64, 64, Color(40, 200, 40)));
        shelf.Add("wide", Solid(128, 64, Color(200, 40, 40)));
        shelf.Add("wing", Solid(32, 16, Color(240, 140, 40)));
        log.reset(new filestest::LogCapture);
    }
    void TearDown() override
    {
        log.reset();
        // The GUI manager is shared by all tests, so a "LoadScreen" layer left behind would be
        // found by the next one, which may count on there being none.
        Core::guiManager().DeleteAllLayers();
        Core::InputState::Clear();
        RenderTest::TearDown();
    }
    std::string Log() const { return log->Text(); }
    // The returned pointer is for looking at only: the recorder has been given to the layer and
    // the layer to the GUI manager, and a test must not delete it.
    Recorder* AddScreen()
    {
        auto* recorder = new Recorder;
        auto* layer = new Layer("LoadScreen");
        layer->AddWidget(recorder);
        Core::guiManager().AddLayer(layer);
        return recorder;
    }

    std::unique_ptr<filestest::LogCapture> log;
    PictureShelf shelf;
    // Boys are created with a pointer to this. As a fixture member it outlives the boys made
    // inside a test body.
    LSWind wind;
};

// ---- eyes -------------------------------------------------------------------------------------

TEST_F(Figures, ABlinkWithTwoLidFramesGoesOpenClosedOpenInAQuarterSecond)
{
    Xml xml(kEyes);
    LSEyes eyes;
    eyes.Load(xml.Root());
    ASSERT_EQ(eyes.Frames(), 2);
    EXPECT_EQ(eyes.eyelidIndex, 1);
    EXPECT_EQ(eyes.eyelids->GetCurrentState().texture, shelf.Find("open"));
    // From here the lids step down to frame 0 and back up to frame 1. The list below notes a frame
    // only when it changes, so {0, 1} also proves that the very first update already shows the
    // closed lid; otherwise the list would begin with 1.
    eyes.StartBlink();
    std::vector<int> shown;
    int frames = 0;
    // The limit of 100 steps turns a blink that does not end into a failed check instead of a
    // hang.
    while (eyes.blinkState != LSEyes::kIdle && frames < 100) {
        eyes.UpdateBlink(kFrame);
        ++frames;
        if (shown.empty() || shown.back() != eyes.eyelidIndex)
            shown.push_back(eyes.eyelidIndex);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1}));
    // 1/8 s closing and 1/8 s opening, to the frame.
    EXPECT_GE(frames, 15);
    // 0.25 s times 60 is 15 steps; a sixteenth is allowed because the summed float steps may fall
    // just short of the limit.
    EXPECT_LE(frames, 16);
    // Updates after the blink must change nothing: the open lid stays and no further visual state
    // is queued.
    for (int i = 0; i < 10; ++i)
        eyes.UpdateBlink(kFrame);
    EXPECT_EQ(eyes.eyelids->GetCurrentState().texture, shelf.Find("open"));
    EXPECT_EQ(eyes.eyelids->GetPendingCount(), 0u);
}

// The look direction has three components and a fixed length of 4, with the target taken to lie
// some distance in front of the face. Offsets in x and y therefore shrink as the target nears the
// centre, while the length stays the same.
TEST_F(Figures, PupilsMoveFourUnitsTowardsWhatTheyLookAt)
{
    struct Case {
        int mode;
        IPoint target;
        float x, y;
    };
    // Centre (100, 100): straight ahead, then 300 to the right (4 / sqrt 2
    // along x and z), then the mouse below.
    const float d = 4.0f / std::sqrt(2.0f);
    // In the second case the 300 units sideways equal the depth, so x and z each get 4 / sqrt 2,
    // about 2.83. The third is 300 below the centre, as y grows upwards: -200 - 100 = -300.
    const Case cases[] = {{1, IPoint(100, 100), 0.0f, 0.0f}, {1, IPoint(400, 100), d, 0.0f},
                          {0, IPoint(100, -200), 0.0f, -d}};
    for (const Case& c : cases) {
        Xml xml(kEyes);
        LSEyes eyes;
        eyes.Load(xml.Root());
        eyes.centre = IPoint(100, 100);
        eyes.SetLook(c.mode);
        // Mode 1 follows lookPoint and mode 0 the mouse. Giving both the same target lets one
        // table serve both modes.
        eyes.lookPoint = c.target;
        Core::InputState::mousePos = c.target;
        eyes.Update(1.0f);
        EXPECT_NEAR(eyes.pupilOffset.x, c.x, 1e-4f) << c.target.x << "," << c.target.y;
        EXPECT_NEAR(eyes.pupilOffset.y, c.y, 1e-4f);
        // This holds for the straight-ahead case too, where x and y are 0 and the whole length
        // lies in z.
        EXPECT_NEAR(eyes.pupilOffset.Length(), 4.0f, 1e-4f);
    }
}

// ---- farmer -----------------------------------------------------------------------------------

TEST_F(Figures, AFarmerInAGestureSendsTheButterflyOffAtOnce)
{
    Xml xml(Farmer());
    auto farmer = LSFermer::Create(xml.Root());
    ASSERT_NE(farmer, nullptr);
    // A new farmer starts in a gesture, so tests that need him idle have to set the state
    // themselves.
    EXPECT_EQ(farmer->state, LSFermer::kNodAndWave);
    for (int state : {LSFermer::kNod, LSFermer::kWave, LSFermer::kNodAndWave}) {
        farmer->state = state;
        // True means the butterfly has to leave at once. During a gesture that answer comes
        // without a change of state, so the gesture carries on.
        EXPECT_TRUE(farmer->ButterflyOnHand(true));
        EXPECT_EQ(farmer->state, state);
    }
    // Idle: the draw decides between shooing it at once and watching it.
    bool watched = false, shooed = false;
    // Tries up to 40 widely spaced seeds and stops as soon as both outcomes have been seen.
    for (uint32_t seed = 1; seed < 40 * 10007u && !(watched && shooed); seed += 10007u) {
        SeedRandom(seed);
        // Predicts the farmer's draw: a value from 0 to 32767 is scaled to 0 or 1, so 16383 gives
        // 0 and 16384 gives 1. Seeding again afterwards hands him the same number, which works as
        // long as this is the first draw ButterflyOnHand makes.
        const int r = static_cast<int>(2.0f * static_cast<float>(RandomDraw()) / 32768.0f);
        SeedRandom(seed);
        farmer->state = LSFermer::kIdle;
        farmer->watchTimer = 0.0f;
        const bool answer = farmer->ButterflyOnHand(true);
        if (r == 1) {
            shooed = true;
            EXPECT_TRUE(answer);
            EXPECT_EQ(farmer->state, LSFermer::kShoo);
        } else {
            watched = true;
            EXPECT_FALSE(answer);
            EXPECT_EQ(farmer->state, LSFermer::kWatch);
            EXPECT_FLOAT_EQ(farmer->watchTimer, 4.0f);
        }
    }
    // Without this the test would pass even if the seeds had reached just one of the two branches.
    EXPECT_TRUE(watched && shooed);
}

TEST_F(Figures, TheFarmerAnswersOneHeadTouchAnIdlePeriodAndOnlyWhenIdle)
{
    Xml xml(Farmer());
    auto farmer = LSFermer::Create(xml.Root());
    ASSERT_NE(farmer, nullptr);
    const IPoint onHead(120, 320);
    // Nodding and waving: nothing.
    farmer->MouseMove(onHead);
    EXPECT_EQ(farmer->state, LSFermer::kNodAndWave);
    farmer->state = LSFermer::kIdle;
    // Long enough that the idle period cannot run out during the at most 41 updates that follow,
    // about 0.7 s; a new period would allow a second reaction too early.
    farmer->idleTimer = 100.0f;
    farmer->MouseMove(onHead);
    EXPECT_EQ(farmer->state, LSFermer::kTouched);
    // Eyes closed and a grin, then back; then idle again.
    farmer->Update(kFrame);
    EXPECT_TRUE(farmer->faceChanged);
    EXPECT_EQ(farmer->smileTimer, 3.0f);
    for (int i = 0; i < 40 && farmer->state == LSFermer::kTouched; ++i)
        farmer->Update(kFrame);
    EXPECT_EQ(farmer->state, LSFermer::kIdle);
    EXPECT_FALSE(farmer->faceChanged);
    // The same idle period: no second reaction.
    farmer->MouseMove(onHead);
    EXPECT_EQ(farmer->state, LSFermer::kIdle);
    // A new idle period (its draw may start a gesture; back to idle).
    farmer->idleTimer = -1.0f;
    farmer->Update(kFrame);
    farmer->state = LSFermer::kIdle;
    farmer->MouseMove(onHead);
    EXPECT_EQ(farmer->state, LSFermer::kTouched);
    // Off the head and the finger: nothing.
    farmer->state = LSFermer::kIdle;
    farmer->MouseMove(IPoint(700, 700));
    EXPECT_EQ(farmer->state, LSFermer::kIdle);
    // The finger starts the wag.
    farmer->MouseMove(IPoint(30, 210));
    EXPECT_EQ(farmer->state, LSFermer::kWag);
}

TEST_F(Figures, AFarmerWatchingTheButterflyFlipsItAfterFourSecondsThenShoos)
{
    Xml xml(Farmer());
    auto farmer = LSFermer::Create(xml.Root());
    ASSERT_NE(farmer, nullptr);
    Recorder* screen = AddScreen();
    farmer->state = LSFermer::kWatch;
    farmer->watchTimer = 4.0f;
    int frames = 0;
    // Starting from 0, this records only tilts to the negative side, which is the way the head
    // goes.
    float lowest = 0.0f;
    // Runs until the first message arrives. 400 steps are about 6.7 s, well past the expected 4 s
    // or 240 steps.
    while (screen->got.empty() && frames < 400) {
        farmer->Update(kFrame);
        lowest = std::min(lowest, farmer->headAngle);
        ++frames;
        // The eyes stay on the butterfly through the step that sends the message as well; they go
        // back to mode 0 only once the shooing is over.
        EXPECT_EQ(farmer->eyes.lookMode, 1);
    }
    ASSERT_EQ(screen->got, (std::vector<std::string>{"FlipButterfly"}));
    EXPECT_NEAR(frames * kFrame, 4.0f, 3.0f * kFrame);
    // The head tilts to -2.5 degrees and comes back.
    EXPECT_NEAR(lowest, -2.5f, 1e-3f);
    EXPECT_NEAR(farmer->headAngle, 0.0f, 0.05f);
    EXPECT_EQ(farmer->state, LSFermer::kShoo);
    // Shooing has to be over within 60 steps, which is one second.
    for (int i = 0; i < 60 && farmer->state == LSFermer::kShoo; ++i)
        farmer->Update(kFrame);
    EXPECT_EQ(farmer->state, LSFermer::kIdle);
    EXPECT_EQ(farmer->eyes.lookMode, 0);
}

// The flag belongs to the caller and is passed to each call. The first failed delivery logs and
// sets it, and the second stays silent although it carries another message.
TEST_F(Figures, WithoutTheLoadScreenAFiguresMessagesAreDroppedWithOneLine)
{
    bool noted = false;
    HandToLoadScreen("FlipButterfly", noted);
    HandToLoadScreen("OnHand", noted);
    EXPECT_EQ(testsupport::Count(Log(), "no widget \"LoadScreen\""), 1) << Log();
    Recorder* screen = AddScreen();
    // The flag silences the log line only: with the widget present the message arrives although
    // noted is already set.
    HandToLoadScreen("OnBoy", noted);
    EXPECT_EQ(screen->got, (std::vector<std::string>{"OnBoy"}));
}

// The phase counts down from 8 pi and is put back to 8 pi when the gesture ends, ready for the
// next one. That is why the idle farmer shows the starting value and not zero.
TEST_F(Figures, TheFarmersGestureRunsFromEightPiThenHeIdles)
{
    Xml xml(Farmer());
    auto farmer = LSFermer::Create(xml.Root());
    ASSERT_NE(farmer, nullptr);
    float biggestWave = 0.0f;
    int frames = 0;
    while (farmer->state == LSFermer::kNodAndWave && frames < 60 * 60) {
        farmer->Update(kFrame);
        biggestWave = std::max(biggestWave, std::fabs(farmer->hand));
        ++frames;
    }
    EXPECT_EQ(farmer->state, LSFermer::kIdle);
    EXPECT_FLOAT_EQ(farmer->gesturePhase, 8.0f * kPi);
    EXPECT_GT(biggestWave, 3.0f);
    // About 8 pi / 3.33 seconds plus the slow ends.
    EXPECT_GT(frames * kFrame, 7.0f);
    EXPECT_LT(frames * kFrame, 9.5f);
    // While loading he only breathes and looks: the gesture waits.
    Xml again(Farmer());
    auto waiting = LSFermer::Create(again.Root());
    // 600 steps are 10 s, more than the longest time allowed for the gesture above, so a gesture
    // that did run would have ended by now.
    for (int i = 0; i < 600; ++i)
        waiting->UpdateWhileLoading(kFrame);
    EXPECT_EQ(waiting->state, LSFermer::kNodAndWave);
    EXPECT_FLOAT_EQ(waiting->gesturePhase, 8.0f * kPi);
}

// ---- boy --------------------------------------------------------------------------------------

TEST_F(Figures, TheBoyFrownsOnceTheCursorHasRestedOnHisHeadForAThirdOfASecond)
{
    Xml xml(Boy());
    auto boy = LSBoy::Create(xml.Root(), &wind);
    ASSERT_NE(boy, nullptr);
    const IPoint onHead(620, 320);
    // A move off the head sets the timer to its full 0.3 s, so the rest measured below starts from
    // a known value.
    boy->MouseMove(IPoint(10, 700));
    EXPECT_FLOAT_EQ(boy->frownTimer, 0.3f);
    float rested = 0.0f;
    while (!boy->frown && rested < 1.0f) {
        // The move is sent again before each update, as for a cursor that stays on the head. The
        // timer has to run down across these calls, so a move on the head must not set it back.
        boy->MouseMove(onHead);
        boy->Update(kFrame);
        rested += kFrame;
    }
    EXPECT_TRUE(boy->frown);
    // The expected 0.317 s may be off by 0.025 s, so a rest of 18 to 20 steps passes.
    EXPECT_NEAR(rested, 0.3f + kFrame, 1.5f * kFrame);
    // Brows and smile are checked after one more update, as they may follow the frown a step
    // later.
    boy->Update(kFrame);
    EXPECT_EQ(boy->browMode, 1);
    EXPECT_FLOAT_EQ(boy->smileTimer, 3.0f);
    // Leaving the head ends the frown.
    boy->MouseMove(IPoint(10, 700));
    boy->Update(kFrame);
    EXPECT_FALSE(boy->frown);
    EXPECT_EQ(boy->browMode, 0);
}

TEST_F(Figures, TheBoyWatchesTheButterflyAndLooksWhenHisHeadIsClicked)
{
    Xml xml(Boy());
    auto boy = LSBoy::Create(xml.Root(), &wind);
    ASSERT_NE(boy, nullptr);
    boy->WatchButterfly(true);
    EXPECT_EQ(boy->eyes.lookMode, 1);
    boy->LookAt(IPoint(900, 500));
    EXPECT_EQ(boy->eyes.lookPoint, IPoint(900, 500));
    Core::InputState::mousePos = IPoint(10, 700);
    // The click handler takes the cursor from InputState and not as an argument, so the test
    // places the mouse first. Away from the head it leaves the boy watching the butterfly.
    boy->LookIfHeadClicked(false);
    EXPECT_EQ(boy->eyes.lookMode, 1);
    Core::InputState::mousePos = IPoint(620, 320);
    boy->LookIfHeadClicked(false);
    // Mode 0 makes the eyes follow the mouse again, so the click ends the watching.
    EXPECT_EQ(boy->eyes.lookMode, 0);
    // In look mode 0 the look point stays.
    boy->LookAt(IPoint(1, 1));
    EXPECT_EQ(boy->eyes.lookPoint, IPoint(900, 500));
}

// The foot works like the farmer's gesture: its phase runs out from 16 pi, about 50.3, and is
// reset to that value when the boy becomes idle.
TEST_F(Figures, TheBoysFootTapRunsFromSixteenPiAndMovesTheShade)
{
    Xml xml(Boy());
    auto boy = LSBoy::Create(xml.Root(), &wind);
    ASSERT_NE(boy, nullptr);
    boy->state = LSBoy::kTap;
    float biggest = 0.0f;
    int frames = 0;
    while (boy->state == LSBoy::kTap && frames < 60 * 60) {
        boy->Update(kFrame);
        biggest = std::max(biggest, std::fabs(boy->footAngle));
        ++frames;
        // Drawing after each step takes the drawing code through the whole range of foot angles.
        boy->Draw();
    }
    EXPECT_EQ(boy->state, LSBoy::kIdle);
    EXPECT_FLOAT_EQ(boy->footPhase, 16.0f * kPi);
    EXPECT_GT(biggest, 2.9f);
    EXPECT_GT(frames * kFrame, 15.0f);
}

// ---- creation ---------------------------------------------------------------------------------

TEST_F(Figures, AFigureLackingAPartOrFramesItShowsIsNotMade)
{
    // Each round leaves out one child of an otherwise complete farmer, so the refusal can be put
    // down to that child, and the log has to name it.
    for (const char* child : {"Shift", "Face", "Smile", "LeftHand", "Head", "Finger", "Eyes"}) {
        Xml xml(Farmer(child));
        EXPECT_EQ(LSFermer::Create(xml.Root()), nullptr) << child;
        EXPECT_NE(Log().find("\"" + std::string(child) + "\""), std::string::npos) << child << Log();
    }
    {
        Xml faces(Farmer("", 1, 3));
        EXPECT_EQ(LSFermer::Create(faces.Root()), nullptr);
        Xml smiles(Farmer("", 2, 2));
        EXPECT_EQ(LSFermer::Create(smiles.Root()), nullptr);
        EXPECT_NE(Log().find("\"Smile\" has 2 frames of the 3 shown"), std::string::npos) << Log();
    }
    for (const char* child : {"Picture", "Head", "RightHand", "Foot", "Face", "Smile", "Brow", "Short", "Shade",
                              "ShadeAndGrass", "Eyes"}) {
        Xml xml(Boy(child));
        EXPECT_EQ(LSBoy::Create(xml.Root(), &wind), nullptr) << child;
        // The quotes are part of the search, so a line about "ShadeAndGrass" does not count as one
        // about "Shade".
        EXPECT_NE(Log().find("\"" + std::string(child) + "\""), std::string::npos) << child;
    }
    {
        Xml smiles(Boy("", 3, 2));
        EXPECT_EQ(LSBoy::Create(smiles.Root(), &wind), nullptr);
        Xml brows(Boy("", 4, 1));
        EXPECT_EQ(LSBoy::Create(brows.Root(), &wind), nullptr);
    }
    // Eyes without lids or a pupil.
    const std::string bare = "<Eyes texID='whites'><LeftEye texID='pupil' x='1' y='1'/>"
                             "<RightEye texID='pupil' x='2' y='2'/></Eyes>";
    std::string noLids = Farmer("Eyes");
    // Puts the lidless eyes just before the closing tag, which is the last 9 characters of the
    // text, so they become a child of the object.
    noLids.insert(noLids.size() - std::string("</Object>").size(), bare);
    Xml lidless(noLids);
    EXPECT_EQ(LSFermer::Create(lidless.Root()), nullptr);
    EXPECT_NE(Log().find("no \"Eyelids\""), std::string::npos) << Log();
    // Complete ones are made.
    Xml farmer(Farmer()), boy(Boy());
    // The counterpart to the refusals above: the default texts are complete, so each failure came
    // from the one thing taken away.
    EXPECT_NE(LSFermer::Create(farmer.Root()), nullptr);
    EXPECT_NE(LSBoy::Create(boy.Root(), &wind), nullptr);
}

TEST_F(Figures, AButterflyNeedsNinePerches)
{
    // Covers no perch at all, a single one, and 8, which is one short of the limit.
    for (int n : {0, 1, 8}) {
        Xml xml(ButterflyText(n));
        EXPECT_EQ(LSButterfly::Create(xml.Root()), nullptr) << n;
    }
    EXPECT_EQ(testsupport::Count(Log(), "the butterfly is left out"), 3) << Log();
    Xml xml(ButterflyText(9));
    auto butterfly = LSButterfly::Create(xml.Root());
    ASSERT_NE(butterfly, nullptr);
    EXPECT_EQ(butterfly->perches.size(), 9u);
    // It starts out on perch 0 and takes that perch's bound as its depth.
    EXPECT_EQ(butterfly->GetPosition(), IPoint(100, 100));
    EXPECT_FLOAT_EQ(butterfly->bound, 0.0f);
    // A perch far beyond the screen still gives a position that fits.
    std::string far = ButterflyText(9);
    // The first match is perch 0, and 7 is the length of the text replaced. The value fits a float
    // but not an int, and converting such a float to int is undefined in C++, so the position has
    // to be limited first; here it stops at -1000000 while y stays as it was.
    far.replace(far.find("x='100'"), 7, "x='-3e38'");
    Xml farXml(far);
    auto distant = LSButterfly::Create(farXml.Root());
    ASSERT_NE(distant, nullptr);
    EXPECT_EQ(distant->GetPosition(), IPoint(-1000000, 100));
}

// ---- butterfly --------------------------------------------------------------------------------

class ButterflyTest : public Figures
{
protected:
    void SetUp() override
    {
        Figures::SetUp();
        // Ten perches are one more than required, and the tests below send the butterfly to
        // perches 0, 1, 2, 3, 4 and 8.
        xml.reset(new Xml(ButterflyText(10)));
        butterfly = LSButterfly::Create(xml->Root());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer unchecked.
        ASSERT_NE(butterfly, nullptr);
    }
    // Declared before the butterfly, so the parsed text is destroyed after it.
    std::unique_ptr<Xml> xml;
    std::unique_ptr<LSButterfly> butterfly;
};

TEST_F(ButterflyTest, ItsShadowShowsOneWingOnlySeatedOnTheGroundWithClosedWings)
{
    struct Case {
        float wing, bound;
        bool second;
    };
    // The mirrored wing is missing only when both hold: wing angle 0 and a small depth. Depth 10
    // still counts as on the ground and 20 does not, while an angle of 5 is enough at depth 0.
    const Case cases[] = {{0.0f, 0.0f, false}, {0.0f, 10.0f, false}, {5.0f, 0.0f, true}, {0.0f, 20.0f, true}};
    for (const Case& c : cases) {
        // Wipes the shadow of the previous case; otherwise its black pixels would be read again.
        Whiten();
        // The shadow falls 2 units lower for each unit of depth, so raising the butterfly by the
        // same amount keeps the shadow on row 200: at bound 20 it is at y = 240 and 240 - 40 =
        // 200.
        butterfly->position = FPoint(200.0f, 200.0f + 2.0f * c.bound);
        butterfly->bound = c.bound;
        butterfly->wing = c.wing;
        butterfly->shadowOn = true;
        // Full opacity makes the shadow pure black over the white, so pixels can be compared
        // exactly.
        butterfly->shadowAlpha = 1.0f;
        butterfly->DrawShadow();
        // The first wing to the right of the body, the mirrored one left.
        EXPECT_EQ(rtest::Pixel(215, 200), 0xFF000000u) << c.wing << " " << c.bound;
        EXPECT_EQ(rtest::Pixel(185, 200) == 0xFF000000u, c.second) << c.wing << " " << c.bound;
    }
}

TEST_F(ButterflyTest, AStartledButterflyHurriesAFifthFasterForAThirdToHalfASecond)
{
    // The length of the hurry is drawn at random, so several seeds are tried against the same
    // limits.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SeedRandom(seed);
        butterfly->state = LSButterfly::kSit;
        butterfly->takeOffProgress = 0.0f;
        butterfly->Startle(true);
        EXPECT_EQ(butterfly->state, LSButterfly::kTakeOff);
        EXPECT_TRUE(butterfly->hurry);
        float hurried = 0.0f;
        while (butterfly->hurry) {
            const float before = butterfly->takeOffProgress;
            butterfly->Update(0.01f);
            // The step in which the hurry ends is neither checked nor counted, so the sum can be
            // up to one step short. A timer of 0.3 s gives about 0.29, hence the lower limit of
            // 0.285.
            if (butterfly->hurry) {
                // Take-off normally gains 0.5 per second. In a hurry a step of 0.01 s gains 0.5 *
                // 1.2 * 0.01 = 0.006, and afterwards 0.005.
                EXPECT_NEAR(butterfly->takeOffProgress - before, 0.5f * 1.2f * 0.01f, 1e-5f);
                hurried += 0.01f;
            }
        }
        EXPECT_GE(hurried, 0.285f);
        EXPECT_LT(hurried, 0.5f);
        const float before = butterfly->takeOffProgress;
        butterfly->Update(0.01f);
        EXPECT_NEAR(butterfly->takeOffProgress - before, 0.005f, 1e-5f);
    }
    // In flight it is not startled.
    butterfly->state = LSButterfly::kLeg;
    butterfly->Startle(true);
    EXPECT_EQ(butterfly->state, LSButterfly::kLeg);
    EXPECT_FALSE(butterfly->hurry);
}

TEST_F(ButterflyTest, CirclingAtAQuarterTurnItIsBeyondTheBoysCentreAtDepth300)
{
    butterfly->state = LSButterfly::kCircle;
    // The angle grows by one radian per second, so a step of 0.01 s lands exactly on a quarter
    // turn, where the cosine is 0 and x equals the centre, 823.
    butterfly->circleAngle = kPi / 2.0f - 0.01f;
    butterfly->Update(0.01f);
    // Read after the update, because the bobbing of up to 5 units in y is computed from the phase
    // that update has already advanced.
    const float wp = butterfly->wingPhase;
    EXPECT_NEAR(butterfly->position.x, 823.0f, 1e-3f);
    EXPECT_NEAR(butterfly->position.y, 555.0f - 5.0f * std::sin(wp), 1e-3f);
    EXPECT_NEAR(butterfly->bound, 300.0f, 1e-3f);
    // The angle is growing and x follows its cosine, so at a quarter turn the butterfly moves
    // towards smaller x: straight left, which is 180 degrees.
    EXPECT_NEAR(butterfly->heading, 180.0f, 1e-3f);
}

TEST_F(ButterflyTest, HeadingsTurnTheShortWay)
{
    struct Case {
        float start, target, start2, target2;
    };
    // The target is shifted by whole turns until it is at most half a turn away: from 350 to 10
    // becomes 350 to 370, a turn of +20 instead of -340. Exactly half a turn is left alone. In the
    // last row 725.5 comes back as 5, losing both its two full turns and its fraction.
    const Case cases[] = {{350.0f, 10.0f, 350.0f, 370.0f},
                          {10.0f, 350.0f, 10.0f, -10.0f},
                          {90.0f, 270.0f, 90.0f, 270.0f},
                          {-90.0f, 90.0f, -90.0f, 90.0f},
                          {725.5f, 5.0f, 5.0f, 5.0f}};
    for (const Case& c : cases) {
        butterfly->headingStart = c.start;
        butterfly->headingTarget = c.target;
        butterfly->NormaliseHeadings();
        EXPECT_FLOAT_EQ(butterfly->headingStart, c.start2) << c.start << " " << c.target;
        EXPECT_FLOAT_EQ(butterfly->headingTarget, c.target2) << c.start << " " << c.target;
    }
    // Aiming: straight left is 180 degrees; a long leg flies 70 units a
    // second, a short one takes 1 / 0.9 s.
    butterfly->from = Vector3(500.0f, 100.0f, 0.0f);
    butterfly->to = Vector3(150.0f, 100.0f, 0.0f);
    butterfly->headingStart = 170.0f;
    butterfly->AimHeading();
    EXPECT_FLOAT_EQ(butterfly->headingTarget, 180.0f);
    // legSpeed is the share of the leg flown per second: 350 units at 70 a second give 70 / 350 =
    // 0.2, so the leg takes 5 s.
    EXPECT_FLOAT_EQ(butterfly->legSpeed, 0.2f);
    butterfly->to = Vector3(500.0f, 110.0f, 0.0f);
    butterfly->AimHeading();
    EXPECT_FLOAT_EQ(butterfly->headingTarget, 90.0f);
    // Ten units would give 70 / 10 = 7, which is limited to 0.9 so that a short hop does not
    // happen in a flash.
    EXPECT_FLOAT_EQ(butterfly->legSpeed, 0.9f);
}

TEST_F(ButterflyTest, ArrivalsTellTheLoadScreenAndTheCircleEndsTowardsPerchThree)
{
    Recorder* screen = AddScreen();
    // Perch 1 is the farmer's hand, 4 and 2 are on the boy, and 0 is a perch nobody is told about.
    // Four landings therefore give three messages below.
    for (int perch : {1, 0, 4, 2}) {
        butterfly->state = LSButterfly::kLeg;
        butterfly->target = perch;
        butterfly->to = butterfly->perches[perch];
        // Just short of the end, so that a single update completes the leg.
        butterfly->legProgress = 0.999f;
        butterfly->Update(0.01f);
        EXPECT_EQ(butterfly->state, LSButterfly::kLand) << perch;
        EXPECT_EQ(butterfly->GetPosition(),
                  IPoint(static_cast<int>(butterfly->perches[perch].x), static_cast<int>(butterfly->perches[perch].y)));
        EXPECT_FLOAT_EQ(butterfly->bound, butterfly->perches[perch].z);
        EXPECT_EQ(butterfly->shadowOn, perch == 1) << perch;
        // Cleared by hand, so that a shadow switched on by one landing cannot be mistaken for the
        // work of the next.
        butterfly->shadowOn = false;
    }
    EXPECT_EQ(screen->got, (std::vector<std::string>{"OnHand", "OnBoy", "OnBoy"}));

    // Perch 8: the boy is told, the butterfly takes off and circles him.
    screen->got.clear();
    butterfly->state = LSButterfly::kLeg;
    butterfly->target = 8;
    butterfly->to = butterfly->perches[8];
    butterfly->legProgress = 0.999f;
    butterfly->Update(0.01f);
    EXPECT_EQ(screen->got, (std::vector<std::string>{"FlyAroundBoy"}));
    // Unlike the other perches, this one leads straight to a take-off within the same update,
    // without a landing state in between.
    EXPECT_EQ(butterfly->state, LSButterfly::kTakeOff);
    // Both loops add to this count: the take-off gets 5 s, and take-off and circling together 60
    // s.
    float seconds = 0.0f;
    while (butterfly->state == LSButterfly::kTakeOff && seconds < 5.0f) {
        butterfly->Update(kFrame);
        seconds += kFrame;
    }
    EXPECT_EQ(butterfly->state, LSButterfly::kCircle);
    int turns = 0;
    float previous = butterfly->circleAngle;
    while (butterfly->state == LSButterfly::kCircle && seconds < 60.0f) {
        butterfly->Update(kFrame);
        seconds += kFrame;
        if (butterfly->state == LSButterfly::kCircle) {
            // The count of whole turns goes up when the angle passes a multiple of 2 pi. The state
            // is tested after the update, so the crossing that ends the circle is not counted
            // here.
            if (std::floor(butterfly->circleAngle / (2.0f * kPi)) > std::floor(previous / (2.0f * kPi)))
                ++turns;
            previous = butterfly->circleAngle;
            EXPECT_NEAR(butterfly->position.x, 823.0f + 130.0f * std::cos(butterfly->circleAngle), 1e-2f);
        }
    }
    EXPECT_EQ(turns, 3);  // the fourth ends the circle
    EXPECT_EQ(butterfly->state, LSButterfly::kTakeOff);
    EXPECT_EQ(butterfly->target, 3);
    EXPECT_EQ(butterfly->to, butterfly->perches[3]);
    // Leaving the circle sends nothing more: the one message is still the arrival at perch 8.
    EXPECT_EQ(screen->got.size(), 1u);
}

TEST_F(ButterflyTest, TheMouseStartlesOnlyASittingButterflyThatMayFly)
{
    // The point is only 5 units from the butterfly at (100, 100), so it is the missing permission
    // to fly that holds it back, not the distance.
    butterfly->OnMouse(IPoint(105, 105));
    EXPECT_EQ(butterfly->state, LSButterfly::kSit);
    butterfly->mayFly = true;
    butterfly->OnMouse(IPoint(115, 100));
    EXPECT_EQ(butterfly->state, LSButterfly::kSit);
    // The range goes by each axis and not by a circle: 14 off in both x and y counts as near,
    // though the straight distance is about 19.8, while 15 off in x alone does not.
    butterfly->OnMouse(IPoint(114, 86));
    EXPECT_EQ(butterfly->state, LSButterfly::kTakeOff);
    EXPECT_TRUE(butterfly->hurry);
    EXPECT_GE(butterfly->hurryTimer, 0.3f);
    EXPECT_LT(butterfly->hurryTimer, 0.5f);
}

// ---- the load screen --------------------------------------------------------------------------

// Sounds asked for by the screen play nowhere.
class NoSounds : public GameSounds
{
public:
    // Registers itself for as long as it lives. The destructor has to unregister it, or the global
    // pointer would outlast the object.
    NoSounds() { SetGameSounds(this); }
    ~NoSounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string&, bool) override { return -1; }
    void FadeInTrack(const std::string&, float) override {}
};

class FiguresScreen : public Figures
{
protected:
    // Has to be called before the widget is constructed, which reads its objects from this file.
    // The stream is a temporary, so the file is written out and closed by the end of the
    // statement.
    void Write(const std::string& objects)
    {
        std::ofstream(folder.path / "LoadScreen_Objects.xml") << "<LoadScreen><Objects>" + objects +
                                                                     "</Objects><BeeCont bee_count='0'/></LoadScreen>";
    }
    // The scenes here have no progress bar: one error line says so.
    static int BarLines(const std::string& log) { return testsupport::Count(log, "has no \"Progress\""); }
    filestest::ScratchFolder folder;
    // TearDown deletes the layers before the fixture's members are destroyed, so widgets on a
    // layer go while this is still registered.
    NoSounds sounds;
};

TEST_F(FiguresScreen, TheScreenMakesTheFiguresAndALaterOneTakesThePlot)
{
    // Six objects, of which the farmer without a head and the butterfly with 3 perches are
    // refused, leaving four.
    Write(Farmer() + Boy() + ButterflyText(9) + ButterflyText(10) + Farmer("Head") + ButterflyText(3));
    LoadScreenWidget widget("LoadScreen", nullptr);
    ASSERT_EQ(widget.Objects().size(), 4u);
    ASSERT_NE(widget.Farmer(), nullptr);
    ASSERT_NE(widget.Boy(), nullptr);
    ASSERT_NE(widget.Butterfly(), nullptr);
    // The later of the two valid butterflies is the one messages go to; the earlier one stays in
    // the object list. A refused figure replaces nothing, so the first farmer keeps his place.
    EXPECT_EQ(widget.Butterfly()->perches.size(), 10u);
    EXPECT_EQ(widget.Objects()[3], widget.Butterfly());
    // One line for the file names what was left out.
    EXPECT_EQ(testsupport::Count(Log(), "ERROR") - BarLines(Log()), 1) << Log();
    EXPECT_NE(Log().find("\"Head\" is missing"), std::string::npos) << Log();
    EXPECT_NE(Log().find("the butterfly is left out"), std::string::npos) << Log();
}

TEST_F(FiguresScreen, ThePeopleOnlyBreatheAndLookUntilLoadedAndMessagesPassBetweenTheFigures)
{
    Write(Farmer() + Boy() + ButterflyText(10));
    // This widget goes on a real layer, because the figures find the screen by name through the
    // GUI manager.
    auto* widget = new LoadScreenWidget("LoadScreen", nullptr);
    auto* layer = new Layer("LoadScreen");
    layer->AddWidget(widget);
    Core::guiManager().AddLayer(layer);
    LSFermer* farmer = widget->Farmer();
    LSBoy* boy = widget->Boy();
    LSButterfly* butterfly = widget->Butterfly();
    ASSERT_TRUE(farmer && boy && butterfly);

    // Two seconds before "Loaded": neither the farmer's phase nor the boy's may move, and the
    // butterfly has to stay seated.
    for (int i = 0; i < 120; ++i) {
        widget->Update(kFrame);
        widget->Draw();
    }
    EXPECT_EQ(farmer->state, LSFermer::kNodAndWave);
    EXPECT_FLOAT_EQ(farmer->gesturePhase, 8.0f * kPi);
    EXPECT_FLOAT_EQ(boy->phase, 0.0f);
    EXPECT_EQ(butterfly->state, LSButterfly::kSit);
    // The mouse near it does nothing yet.
    widget->MouseMove(IPoint(100, 100));
    EXPECT_EQ(butterfly->state, LSButterfly::kSit);

    widget->AcceptMessage(Message("Loaded"));
    // The message itself starts the flight and the farmer's blink; no update has run in between.
    EXPECT_EQ(butterfly->state, LSButterfly::kTakeOff);
    EXPECT_TRUE(butterfly->mayFly);
    EXPECT_EQ(farmer->eyes.blinkState, LSEyes::kClosing);
    widget->Update(kFrame);
    // The farmer's phase counts down from 8 pi while the boy's counts up from 0, so the first step
    // after loading moves them in opposite directions.
    EXPECT_LT(farmer->gesturePhase, 8.0f * kPi);
    EXPECT_GT(boy->phase, 0.0f);

    // The figures' messages.
    widget->AcceptMessage(Message("FlyAroundBoy"));
    EXPECT_EQ(boy->eyes.lookMode, 1);
    widget->Update(kFrame);
    EXPECT_EQ(boy->eyes.lookPoint, butterfly->GetPosition());
    // The state is set by hand before each message, so every take-off below can be put down to
    // that message.
    butterfly->state = LSButterfly::kSit;
    widget->AcceptMessage(Message("OnBoy"));
    EXPECT_EQ(butterfly->state, LSButterfly::kTakeOff);
    butterfly->state = LSButterfly::kLand;
    widget->AcceptMessage(Message("FlipButterfly"));
    EXPECT_EQ(butterfly->state, LSButterfly::kTakeOff);
    // On the hand of a waving farmer it leaves at once.
    butterfly->state = LSButterfly::kLand;
    // While waving, the farmer answers without a random draw, so the outcome does not depend on
    // the seed.
    farmer->state = LSFermer::kWave;
    widget->AcceptMessage(Message("OnHand"));
    EXPECT_EQ(butterfly->state, LSButterfly::kTakeOff);
    // A landing reported by the butterfly itself reaches the screen.
    butterfly->state = LSButterfly::kLeg;
    butterfly->target = 4;
    butterfly->to = butterfly->perches[4];
    butterfly->legProgress = 0.999f;
    // The whole path within one update: the leg ends at perch 4, the butterfly sends "OnBoy", the
    // screen is found by name and startles it, and it is already taking off in a hurry.
    widget->Update(kFrame);
    EXPECT_EQ(butterfly->state, LSButterfly::kTakeOff);
    EXPECT_TRUE(butterfly->hurry);
    // The bar line is the one error expected; anything else logged during the run fails the test.
    EXPECT_EQ(testsupport::Count(Log(), "ERROR"), BarLines(Log())) << Log();
}

} // namespace
