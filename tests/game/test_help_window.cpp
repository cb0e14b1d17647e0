// The help overlay: its entry of the settings file, the hints' layout and
// timing, the click, the close and its report, the developer key, the arrows'
// numbers and their pixels, the dimmed shade around the holes.
#include "hub/HelpWindow.h"

#include "HubTestSupport.h"

#include "core/GameInfo.h"
#include "core/Message.h"
#include "render/Draw2D.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

std::string Entry(const std::string& layer, const std::string& window)
{
    return "<Layer name='" + layer + "'><Controls><HelpWindow name='HelpWindow'>" + window +
           "</HelpWindow></Controls></Layer>";
}

class HelpWindowTest : public hubtest::HubTest {
protected:
    void SetUp() override
    {
        hubtest::HubTest::SetUp();
        // A fresh folder for the test means that Help_GUI.xml does not exist until Write is
        // called, which the missing-file case relies on.
        folder.reset(new filestest::ScratchFolder());
        // The sizes of these pictures enter the layout checks, and the arrow colours let the pixel
        // checks tell shaft, corner and head apart.
        shelf.Add("HelpWindow", Solid(64, 64, Color(255, 255, 255)));
        shelf.Add("HelpArrow1", Solid(16, 8, Color(255, 0, 0)));     // shaft
        shelf.Add("HelpArrow2", Solid(16, 16, Color(0, 255, 0)));    // corner
        shelf.Add("HelpArrow3", Solid(16, 8, Color(0, 0, 255)));     // head
        shelf.Add("HelpArrow4", Solid(4, 8, Color(255, 255, 0)));    // cap
        shelf.Add("side", Solid(30, 20, Color(0, 128, 0)));
        shelf.Add("top", Solid(10, 50, Color(0, 128, 0)));
        shelf.Add("hole", Solid(200, 100, Color(0, 255, 0)));
        gameInfo.setGlobalBool("DevMode", false);
    }
    void TearDown() override
    {
        window.reset();
        gameInfo.setGlobalBool("DevMode", false);
        folder.reset();
        hubtest::HubTest::TearDown();
    }
    void Write(const std::string& entries) { filestest::WriteFile("Help_GUI.xml", "<Layers>" + entries + "</Layers>"); }
    HelpWindow& Make(const std::string& layer = "ShopHelp")
    {
        // This replaces the previous window, so a reference from an earlier Make is dead after the
        // next call. The layer name has to be set before "Init", which picks the entry by it.
        window.reset(new HelpWindow("HelpWindow"));
        window->setLayerName(layer);
        return *window;
    }
    void Run(float seconds)
    {
        // The margin of 1e-4 keeps rounding in the sum of 0.05 s steps from adding one more:
        // Run(0.5f) makes 10 updates, not 11.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f)
            window->Update(0.05f);
    }
    // The data of the queued "HelpWindow" reports, emptying the queue.
    std::vector<std::string> Reports()
    {
        std::vector<std::string> out;
        for (const Message& m : Core::messageManager.queued())
            if (m.is("HelpWindow"))
                out.push_back(m.getData());
        Core::messageManager.ClearAll();
        return out;
    }

    std::unique_ptr<filestest::ScratchFolder> folder;
    std::unique_ptr<HelpWindow> window;
};

TEST_F(HelpWindowTest, TheLayersEntryBuildsHintsAndShadeLaidOutFromTheirPictures)
{
    // Two entries stand before the wanted one: one of another layer, and one of the right layer
    // but without a HelpWindow. The search logs the second and goes on instead of giving up.
    Write(Entry("Other", "<HelpFade minWidth='900'/>") + "<Layer name='ShopHelp'><Controls/></Layer>" +
          Entry("ShopHelp", "<HelpFade textId='' minWidth='300'><pos x='500' y='400'/>"
                            "<image textureId='side' state='left' x='1' y='2'/>"
                            "<image textureId='top' state='up' x='3' y='4'/></HelpFade>"
                            "<HelpFade minWidth='10'><pos x='100'/></HelpFade>"
                            "<Rects><Rect type='Texture' textureId='hole' x='100' y='100'/>"
                            "<Rect type='Other' textureId='hole' x='0' y='0'/></Rects>"));
    HelpWindow& w = Make();
    w.AcceptMessage(Message("Init"));
    EXPECT_EQ(w.state, HelpWindow::Shown);
    EXPECT_FALSE(w.settingsPending);
    ASSERT_EQ(w.hints.size(), 2u);
    EXPECT_NE(Log().find("has no Controls/HelpWindow"), std::string::npos) << "the entry without content is skipped";
    const HelpFade& h = w.hints[0];
    // The left margin is 25 more than the 30 px width of "side", and the upper one is 40 more than
    // the 50 px height of "top".
    EXPECT_EQ(h.marginLeft, 55);
    EXPECT_EQ(h.marginUpper, 90);
    EXPECT_EQ(h.height, 90);
    // Centred on the anchor at its own width 80, then widened from its corner.
    EXPECT_EQ(h.position, IPoint(460, 355));
    // The corner comes from 500 - 80 / 2 = 460 and 400 - 90 / 2 = 355. minWidth is applied after
    // that, so the box grows to the right and is no longer centred on its anchor.
    EXPECT_EQ(h.width, 300);
    // Without both "pos" numbers the anchor stays (0, 0); the box is at least 59 high.
    EXPECT_EQ(w.hints[1].anchor, IPoint(0, 0));
    EXPECT_EQ(w.hints[1].height, HelpFade::kMinHeight);
    EXPECT_EQ(w.hints[1].position, IPoint(-25, -29));
    EXPECT_EQ(w.shade.pieces.size(), 6u) << "one hole and the five pieces around it";
}

// A missing file or entry leaves the overlay hidden, and the script hears
// so at once; a later "Init" (nothing to show) changes nothing of that.
TEST_F(HelpWindowTest, NothingToShowReportsHiddenAtOnce)
{
    // The missing file has to be tried first, as a file once written stays in the folder.
    for (const bool fileThere : {false, true}) {
        if (fileThere)
            Write(Entry("Other", "<HelpFade/>"));
        HelpWindow& w = Make();
        w.AcceptMessage(Message("Init"));
        EXPECT_EQ(w.state, HelpWindow::Hidden);
        EXPECT_EQ(Reports(), std::vector<std::string>{"hidden"});
        EXPECT_TRUE(w.hints.empty());
    }
}

TEST_F(HelpWindowTest, HintsGrowInAndShrinkAway)
{
    Write(Entry("ShopHelp", "<HelpFade><pos x='200' y='200'/></HelpFade>"));
    HelpWindow& w = Make();
    w.AcceptMessage(Message("Init"));
    HelpFade& h = w.hints[0];
    EXPECT_EQ(h.alpha, 0.0f);
    // Growing takes 0.3 s, so alpha is 0.15 / 0.3 = 0.5 here. The scale overshoots to 1.1 before
    // it settles at 1.
    h.Update(0.15f);
    EXPECT_NEAR(h.alpha, 0.5f, 1e-5f);
    EXPECT_NEAR(h.scale, 1.1f, 1e-4f) << "the middle key of the curve";
    h.Update(0.2f);
    EXPECT_EQ(h.alpha, 1.0f);
    EXPECT_EQ(h.scale, 1.0f);
    h.AcceptMessage(Message("Hide"));
    // Hiding takes 0.3 s too: 1 - 0.075 / 0.3 = 0.75. After 0.275 s alpha is down to 0.0833; had
    // the second Hide started anew, it would be about 0.33 there.
    h.Update(0.075f);
    EXPECT_NEAR(h.alpha, 0.75f, 1e-4f);
    h.AcceptMessage(Message("Hide"));   // a second Hide does not restart the hiding
    h.Update(0.2f);
    EXPECT_NEAR(h.alpha, 0.0833f, 1e-3f);
    h.Update(0.1f);
    EXPECT_TRUE(h.IsFinished());
    EXPECT_NEAR(h.alpha, 0.0833f, 1e-3f) << "the finishing frame keeps the last values";
    h.Update(0.1f);
    EXPECT_EQ(h.alpha, 0.0f);
}

TEST_F(HelpWindowTest, OneClickClosesAndTheFirstFinishedHintEndsTheOverlay)
{
    Write(Entry("ShopHelp", "<HelpFade/><HelpFade/>"));
    HelpWindow& w = Make();
    w.AcceptMessage(Message("Init"));
    Run(0.5f);
    EXPECT_EQ(w.dim, 1.0f);
    EXPECT_TRUE(w.MouseDown(IPoint(10, 10)));
    EXPECT_TRUE(w.MouseDown(IPoint(10, 10))) << "every press is taken";
    EXPECT_EQ(Reports(), std::vector<std::string>{"press"}) << "only the first click is reported";
    EXPECT_EQ(w.state, HelpWindow::Closing);
    Run(0.2f);
    // The dimming falls by 3 per second, 1 - 0.2 * 3 = 0.4, and is gone after a third of a second.
    // With hints present it is their hiding, not the dimming, that decides when the overlay ends.
    EXPECT_NEAR(w.dim, 0.4f, 1e-4f);
    EXPECT_EQ(w.state, HelpWindow::Closing) << "the hints stay until the script hides them";
    w.hints[0].AcceptMessage(Message("Hide"));
    // 0.25 s is still within the hint's 0.3 s of hiding, and the next 0.1 s ends it. The second
    // hint was not told to hide and does not hold the overlay open.
    Run(0.25f);
    EXPECT_EQ(Reports(), std::vector<std::string>{});
    Run(0.1f);
    EXPECT_EQ(w.state, HelpWindow::Hidden);
    EXPECT_EQ(Reports(), std::vector<std::string>{"hidden"}) << "the first finished hint ends it, once";
    Run(1.0f);
    EXPECT_EQ(Reports(), std::vector<std::string>{});

    // A shade without hints closes once its dimming is gone.
    Write(Entry("ShopHelp", "<Rects/>"));
    HelpWindow& bare = Make();
    bare.AcceptMessage(Message("Init"));
    Run(0.5f);
    bare.MouseDown(IPoint(1, 1));
    Run(0.2f);
    EXPECT_EQ(Reports(), std::vector<std::string>{"press"});
    Run(0.2f);
    EXPECT_EQ(bare.state, HelpWindow::Hidden);
    EXPECT_EQ(bare.dim, 0.0f);
    EXPECT_EQ(Reports(), std::vector<std::string>{"hidden"});
}

TEST_F(HelpWindowTest, F1ReloadsAndRestartsOnlyInDeveloperMode)
{
    Write(Entry("ShopHelp", "<HelpFade/>"));
    HelpWindow& w = Make();
    w.AcceptMessage(Message("Init"));
    Run(0.5f);
    w.MouseDown(IPoint(0, 0));
    Write(Entry("ShopHelp", "<HelpFade/><HelpFade/><HelpFade/>"));
    w.AcceptMessage(Message("KeyPress", "-112"));
    EXPECT_EQ(w.hints.size(), 1u);
    gameInfo.setGlobalBool("DevMode", true);
    // Neither another number nor 112 without the minus sign counts as the key, even in developer
    // mode; both leave the hints and the closing state alone.
    w.AcceptMessage(Message("KeyPress", "-113"));
    w.AcceptMessage(Message("KeyPress", "112"));
    EXPECT_EQ(w.hints.size(), 1u);
    EXPECT_EQ(w.state, HelpWindow::Closing);
    w.AcceptMessage(Message("KeyPress", "-112"));
    EXPECT_EQ(w.hints.size(), 3u);
    EXPECT_EQ(w.state, HelpWindow::Shown);
    EXPECT_EQ(w.dim, 0.0f);
}

TEST_F(HelpWindowTest, ArrowNumbersChooseTheKindAndBadOnesKeepTheDefaults)
{
    struct Case {
        const char* attributes;
        int kind;
        float length1, length2, x;
    };
    // A length2 makes the kind 1, a length1 alone makes it 2, and neither leaves -1. Text that is
    // no finite float keeps the default: -1e300 does not fit a float, so that arrow has length2 at
    // 0 and stays kind 2.
    const Case cases[] = {
        {"", -1, 0.0f, 0.0f, 0.0f},
        {"lenght1='40' xOffset='3'", 2, 40.0f, 0.0f, 3.0f},
        {"lenght2='30'", 1, 0.0f, 30.0f, 0.0f},
        {"lenght1='40' lenght2='30'", 1, 40.0f, 30.0f, 0.0f},
        {"lenght1='nan' xOffset='inf'", -1, 0.0f, 0.0f, 0.0f},
        {"lenght1='1e30' lenght2='-1e300'", 2, 1e30f, 0.0f, 0.0f},
        {"lenght1='abc'", -1, 0.0f, 0.0f, 0.0f},
    };
    std::string hints;
    for (const Case& c : cases)
        hints += std::string("<HelpFade><arrow direction='up' ") + c.attributes + "/></HelpFade>";
    Write(Entry("ShopHelp", hints));
    HelpWindow& w = Make();
    w.AcceptMessage(Message("Init"));
    ASSERT_EQ(w.hints.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const HelpArrow& a = w.hints[i].arrows.at(0);
        EXPECT_EQ(a.kind, cases[i].kind) << cases[i].attributes;
        EXPECT_EQ(a.length1, cases[i].length1) << cases[i].attributes;
        EXPECT_EQ(a.length2, cases[i].length2) << cases[i].attributes;
        EXPECT_EQ(a.xOffset, cases[i].x) << cases[i].attributes;
    }
    // Huge lengths draw (cut to the pixel range) without harm.
    Run(0.5f);
    w.Draw();
}

// Both arrow kinds against a box at (400, 300) of 100 x 59: a straight
// arrow up from the box's top and a bent one from its right side down.
TEST_F(HelpWindowTest, StraightAndBentArrowsDrawWhereTheyPoint)
{
    HelpFade hint;
    hint.frame = nullptr;
    hint.anchor = IPoint(450, 330);
    hint.minWidth = 100;
    HelpArrow up;
    up.direction = "up";
    up.kind = 2;
    up.length1 = 60.0f;
    hint.arrows.push_back(up);
    HelpArrow bent;
    bent.direction = "right-down";
    bent.kind = 1;
    bent.length1 = 50.0f;
    bent.length2 = 70.0f;
    hint.arrows.push_back(bent);
    hint.AcceptMessage(Message("Init"));
    // One second is past the 0.3 s of growing, so the hint is drawn at scale 1 and the pixel
    // positions below hold.
    hint.Update(1.0f);
    // This is (450 - 50 / 2, 330 - 59 / 2) in integers, as the box is centred at its own width of
    // 50 before minWidth widens it to 100.
    ASSERT_EQ(hint.position, IPoint(425, 301));
    ASSERT_EQ(hint.width, 100);
    ASSERT_EQ(hint.height, 59);
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(0, 0, 0, 255));
    DrawIRect(IRect(0, 0, 1024, 768));
    PopColor();
    Render::TextureUploader::SetTexturing(true);
    hint.Draw();
    const int top = 301 + 59;
    // The shaft rises from the top edge near the box's middle; the head ends it.
    bool shaft = false, head = false;
    // A range of columns is scanned, since the arrow need not stand on the exact middle. The
    // heights 20 and 55 lie in the shaft and near the tip of an arrow 60 long.
    for (int x = 455; x <= 490 && !(shaft && head); ++x) {
        shaft = shaft || rtest::PixelRgba(x, top + 20).r > 200;
        head = head || rtest::PixelRgba(x, top + 55).b > 200;
    }
    EXPECT_TRUE(shaft);
    EXPECT_TRUE(head);
    // Nothing of the straight arrow below the box's top on the left side.
    EXPECT_LT(rtest::PixelRgba(300, 330).r, 50);
    // The bent arrow: its first shaft runs right from the box, the corner
    // turns it, and its second part runs down.
    const int right = 425 + 100;
    bool first = false, corner = false, second = false;
    for (int y = 300; y <= 345; ++y) {
        first = first || rtest::PixelRgba(right + 25, y).r > 200;
        for (int x = right + 45; x <= right + 75; ++x)
            corner = corner || rtest::PixelRgba(x, y).g > 200;
    }
    // y grows upward, so 300 - 40 lies below the box. The sample there may meet the shaft or the
    // head, hence red or blue.
    for (int x = right + 40; x <= right + 80; ++x)
        second = second || rtest::PixelRgba(x, 300 - 40).r > 200 || rtest::PixelRgba(x, 300 - 40).b > 200;
    EXPECT_TRUE(first);
    EXPECT_TRUE(corner);
    EXPECT_TRUE(second);
}

TEST_F(HelpWindowTest, TheDimmedShadeLeavesTheHolesBright)
{
    Write(Entry("ShopHelp", "<Rects><Rect type='Texture' textureId='hole' x='100' y='100'/></Rects>"));
    HelpWindow& w = Make();
    w.AcceptMessage(Message("Init"));
    Render::TextureUploader::SetTexturing(false);
    DrawIRect(IRect(0, 0, 1024, 768));
    Render::TextureUploader::SetTexturing(true);
    w.Draw();
    EXPECT_NEAR(rtest::PixelRgba(600, 600).r, 255, 2) << "dim 0 right after Init";
    Run(0.5f);
    w.Draw();
    // Full dimming takes the white backdrop from 255 to about half. The earlier Draw at dim 0 left
    // the backdrop as it was, so a single layer of shade is measured.
    EXPECT_NEAR(rtest::PixelRgba(600, 600).r, 128, 3);
    // (150, 150) lies in the hole, which covers x 100 to 299 and y 100 to 199. Green is 255 in the
    // white backdrop and in the hole's picture alike, so a lower value would mean that the shade
    // covers it.
    EXPECT_NEAR(rtest::PixelRgba(150, 150).g, 255, 2);
}

} // namespace
