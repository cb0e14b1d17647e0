// The quest's bird (flights along the quest's splines, its hit test, its
// cursor and its saved flight) and the quest guide screen.
#include "quests/QuestBird.h"
#include "quests/QuestGuide.h"

#include "../render/RenderFixture.h"
#include "AuraTestSupport.h"
#include "TestText.h"

#include "controls/HandButton.h"
#include "core/Random.h"
#include "people/LittlePeople.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

const float kFrame = 1.0f / 60.0f;

// posCenter is the picture's anchor: the hit test below subtracts (12, 2) from the standing point
// to find the picture's corner.
const char kBirdChild[] = "<Bird timeScale='12' size='1'><posCenter x='12' y='2'/><posWing x='-1' y='-3'/>"
                          "<posWing2 x='-1' y='1'/><posHead x='-12' y='10'/><posHeadLeft x='-14' y='10'/>"
                          "<posHeadRight x='-13' y='10'/><posStandShadow x='13' y='4'/></Bird>";

std::string Splines()
{
    // The entries are chosen for their edge cases: "Away" appears twice with different ends and
    // messages, and "Empty" has neither keys nor messages.
    return "<Splines>"
           "<Spline name='FlyToKrisha'><key x='100' y='50'/><key x='300' y='200'/><key x='500' y='400'/>"
           "<message to='Door' message='Arrived'/></Spline>"
           "<Spline name='Away'><key x='100' y='50'/><key x='700' y='600'/>"
           "<message to='Door' message='Gone'/><message to='Door' message='Again'/></Spline>"
           "<Spline name='Away'><key x='100' y='50'/><key x='800' y='100'/>"
           "<message to='Door' message='Later'/></Spline>"
           "<Spline name='Empty'/>"
           "</Splines>";
}

// The "message" variable carries either a spline's name or a state such as SHOW; the bird tells
// them apart.
Message Command(const std::string& message)
{
    Message m("Quest Command");
    m.getVariables().setString("to", "Quest Bird");
    m.getVariables().setString("message", message);
    return m;
}

class QuestBirdTest : public auratest::AuraTest
{
protected:
    QuestBirdTest()
    {
        // A fixed seed makes each run draw the same random numbers.
        SeedRandom(5);
        // The picture's 26 x 22 size is what the hit-test numbers are worked out from; being
        // opaque, it has no see-through pixels to complicate them.
        shelf.Add("BirdStand2", auratest::Opaque(26, 22));
    }
    QuestBird& LoadBird(const std::string& children = std::string(kBirdChild) + Splines(),
                        const std::string& state = "SHOW")
    {
        // The door is loaded along with the bird because the splines address their messages to it,
        // and Heard reads them back from there.
        Load(questtest::ItemXml("QuestItemBird", "Quest Bird", "x='100' y='50' state='" + state + "'", children) +
             Door());
        QuestItem* item = controller->FindItem("Quest Bird");
        EXPECT_NE(dynamic_cast<QuestBird*>(item), nullptr);
        return *static_cast<QuestBird*>(item);
    }
    // Seconds of frames until the bird is in the state (at most `limit`).
    static float Until(QuestBird& b, int state, float limit = 30.0f)
    {
        // Steps the bird alone and returns 0 at once if it is already in the state. Reaching the
        // limit is not reported, so callers check the bird's position or messages afterwards.
        float t = 0.0f;
        while (b.birdState != state && t < limit) {
            b.Update(kFrame);
            t += kFrame;
        }
        return t;
    }
    int Heard(const std::string& line)
    {
        // Counts whole-line matches, so an expected 1 also catches a message delivered twice.
        int n = 0;
        for (const std::string& l : DoorHeard())
            n += l == line;
        return n;
    }
};

TEST_F(QuestBirdTest, IsARandomAuraOfSizeTwoWithItsSplinesRead)
{
    QuestBird& b = LoadBird();
    EXPECT_EQ(b.GetTypeName(), "QuestItemRandomAura");
    EXPECT_EQ(b.GetWidth(), 2);
    EXPECT_EQ(b.GetHeight(), 2);
    EXPECT_EQ(b.yBound, -1000.0f);
    EXPECT_EQ(b.birdState, QuestBird::Perched);
    // Four Spline elements give three entries, because the two "Away" share one name; "Empty" is
    // kept although it has no keys.
    ASSERT_EQ(b.splines.size(), 3u);
    // The later "Away" replaced the earlier one.
    EXPECT_EQ(b.splines["Away"].keys.back().x, 800);
    // The replacement is complete: the earlier spline's two messages are gone and not merged with
    // the later one.
    ASSERT_EQ(b.splines["Away"].messages.size(), 1u);
    EXPECT_EQ(b.splines["FlyToKrisha"].keys.size(), 3u);
    for (const char* name : {"#BirdRight2", "#BirdStand2", "#BirdHeadLeft2", "BirdShadow", "BirdMessage"})
        EXPECT_NE(std::find(shelf.asked.begin(), shelf.asked.end(), name), shelf.asked.end()) << name;
}

TEST_F(QuestBirdTest, FlightToKrishaStartsAfterHalfASecondAndCannotBeHit)
{
    QuestBird& b = LoadBird();
    // The bird stands 9 pixels below the item's y, so this point lies on the picture.
    const IPoint near(static_cast<int>(b.x), static_cast<int>(b.y) + 9);
    EXPECT_TRUE(b.HitTestPixel(near));
    EXPECT_EQ(b.GetCursorType(), "none");
    controller->AcceptMessage(Command("FlyToKrisha"));
    EXPECT_EQ(b.curSplineName, "FlyToKrisha");
    // The command alone makes the bird unhittable, before any frame has run and while it still
    // sits on its perch.
    EXPECT_FALSE(b.HitTestPixel(near));
    EXPECT_EQ(b.GetCursorType(), "none");
    // Waiting for TakingOff first matters: the bird is still Perched during the half-second delay,
    // so waiting for Perched straight away would return at once.
    EXPECT_NEAR(Until(b, QuestBird::TakingOff), 0.5f, 3 * kFrame);
    Until(b, QuestBird::Perched);
    // About 0.7 s of take-off, 4.25 s of cruise and 1 s of landing.
    EXPECT_NEAR(b.x, 500.0f, 1e-3);
    EXPECT_NEAR(b.y, 400.0f, 1e-3);
    EXPECT_EQ(Heard("Arrived"), 1);
    // This is the same spot relative to the new perch as the one that was hit at the start, so
    // after this flight the bird stays unhittable even when it has landed.
    EXPECT_FALSE(b.HitTestPixel(IPoint(500, 409)));
}

TEST_F(QuestBirdTest, ShowFadesTheBirdInWithoutMovingIt)
{
    QuestBird& b = LoadBird(std::string(kBirdChild) + Splines(), "HIDE");
    EXPECT_EQ(b.showProgress, 0.0f);
    b.AcceptMessage(Command("SHOW"));
    // Thirty frames are half a second, the delay after which a spline command would begin its
    // take-off.
    for (int i = 0; i < 30; ++i)
        b.Update(kFrame);
    EXPECT_GT(b.showProgress, 0.0f);
    EXPECT_EQ(b.birdState, QuestBird::Perched);
    EXPECT_EQ(b.pendingState, 0);
    // An empty name shows that SHOW was handled as a state and not remembered as a spline.
    EXPECT_EQ(b.curSplineName, "");
    EXPECT_NEAR(b.x, 100.0f, 1e-3);
}

TEST_F(QuestBirdTest, UnknownOrKeylessSplinesDoNotFly)
{
    QuestBird& b = LoadBird();
    // One name is not in the table and the other is there without keys. Both are stored in
    // curSplineName, yet neither may schedule a take-off.
    for (const char* name : {"Nowhere", "Empty"}) {
        b.AcceptMessage(Command(name));
        EXPECT_EQ(b.curSplineName, name);
        EXPECT_EQ(b.pendingState, 0) << name;
        // 200 frames are over 3 s, well past the half-second delay, so a late start would be
        // noticed.
        for (int i = 0; i < 200; ++i)
            b.Update(kFrame);
        EXPECT_EQ(b.birdState, QuestBird::Perched) << name;
    }
}

TEST_F(QuestBirdTest, PerchedBirdIsHitWithinItsMarginAndFlyingOneInItsBox)
{
    QuestBird& b = LoadBird();
    // The anchor (12, 2) stands at (100, 59); the 26 x 22 picture spans
    // lx 0..25, ly 0..21 from (88, 57).
    struct Case {
        int lx, ly;
        bool hit;
    } cases[] = {{-9, 0, true}, {-10, 0, false}, {35, 0, true}, {36, 0, false},
                 {0, -4, true},  {0, -5, false}, {0, 38, true}, {0, 39, false}};
    // The margins differ by side: 9 pixels left, 10 right, 4 above and 17 below. For example lx 35
    // is screen x 123 and still hits, while 124 misses; ly 38 is screen y 95, and 96 misses.
    for (const Case& c : cases)
        EXPECT_EQ(b.HitTestPixel(IPoint(88 + c.lx, 57 + c.ly)), c.hit) << c.lx << " " << c.ly;
    // Setting the state directly switches the hit test without a flight. The point (80, 57) is lx
    // -8, inside the perched margin, so its miss shows that the margin does not apply in the air.
    b.birdState = QuestBird::Cruising;
    EXPECT_TRUE(b.HitTestPixel(IPoint(91, 50)));
    EXPECT_FALSE(b.HitTestPixel(IPoint(90, 50)));
    EXPECT_FALSE(b.HitTestPixel(IPoint(80, 57)));
}

TEST_F(QuestBirdTest, SavedFlightIsFlownAgainOnLoading)
{
    QuestBird& b = LoadBird();
    b.AcceptMessage(Command("Away"));
    TiXmlElement saved("Item");
    // No frame has run since the command, so the flight is saved while still waiting to start.
    b.SaveState(&saved);
    EXPECT_STREQ(saved.Attribute("curSplineName"), "Away");

    QuestBird& again = LoadBird();
    again.LoadState(&saved);
    // Loading does not replay the flight from its first key: the bird is put at the spline's last
    // x, 800, already cruising, so 2 s are enough for it to land and deliver its message.
    EXPECT_EQ(again.birdState, QuestBird::Cruising);
    EXPECT_NEAR(again.x, 800.0f, 1e-3);
    Until(again, QuestBird::Perched, 2.0f);
    EXPECT_NEAR(again.x, 800.0f, 1e-3);
    EXPECT_NEAR(again.y, 100.0f, 1e-3);
    EXPECT_EQ(Heard("Later"), 1);
}

TEST_F(QuestBirdTest, WithoutABirdElementNothingIsDrawnOrHit)
{
    QuestBird& b = LoadBird(Splines());
    EXPECT_FALSE(b.hasBird);
    EXPECT_FALSE(b.HitTestPixel(IPoint(100, 59)));
    EXPECT_NE(log.Text().find("has no \"Bird\" element"), std::string::npos);
    // It still flies and hands over its commands.
    b.AcceptMessage(Command("Away"));
    // As the bird is Perched when the command arrives, the take-off has to be awaited before the
    // landing.
    Until(b, QuestBird::TakingOff);
    Until(b, QuestBird::Perched);
    EXPECT_EQ(Heard("Later"), 1);
}

// ---- the quest guide ----------------------------------------------------------------------------

class QuestGuideTest : public ::testing::Test
{
protected:
    void Write(const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is fully on disk
        // before a guide reads it. Each call replaces the former contents.
        std::ofstream(folder.path / kQuestGuideSettingsFile) << text;
    }
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    controlstest::PictureShelf shelf;
};

TEST_F(QuestGuideTest, SettingsBuildItemsWindowsAndOneBackButton)
{
    Write("<QuestGuide><Item type='QuestGuideTexture' x='1' y='2' yBound='3' textureId='A'/>"
          "<Item type='QuestGuideItem' yBound='1'/><Item type='Other'/><Item/>"
          "<Item type='QuestGuideCloud' yBound='2' speed='5' textureId='A'/>"
          "<Item type='QuestGuideVetka' yBound='2' textureId='A'><attributes x='0' y='0'/></Item>"
          "<Item type='QuestGuideWindow' yBound='4'/><Item type='QuestGuideWindow' yBound='5'/></QuestGuide>");
    QuestGuide guide("QuestGuide", nullptr);
    // Eight Item elements give six items: the one of type 'Other' and the one without a type are
    // skipped.
    ASSERT_EQ(guide.Items().size(), 6u);
    // The second window takes the wheel.
    EXPECT_EQ(guide.Window(), guide.Items().back().get());
    ASSERT_NE(guide.BackButton(), nullptr);
    EXPECT_EQ(guide.BackButton()->GetName(), "BonusBack");
    // Repeated Init must replace the items and not append to them, or the count would grow to 12
    // and then 18.
    for (int i = 0; i < 2; ++i)
        guide.AcceptMessage(Message("Init"));
    EXPECT_EQ(guide.Items().size(), 6u);
    guide.AcceptMessage(Message("Reset"));
    EXPECT_EQ(guide.Items().size(), 6u);
    guide.MouseWheel(1); // nothing to scroll, nothing breaks
}

TEST_F(QuestGuideTest, BadOrMissingSettingsChangeNothing)
{
    {
        // Nothing has been written to the scratch folder yet, so the guide has no window and no
        // back button, and the wheel, update and mouse calls must cope with both being null.
        QuestGuide empty("QuestGuide", nullptr);
        EXPECT_TRUE(empty.Items().empty());
        EXPECT_EQ(empty.BackButton(), nullptr);
        EXPECT_EQ(empty.Window(), nullptr);
        empty.MouseWheel(-1);
        empty.Update(0.1f);
        EXPECT_FALSE(empty.MouseDown(IPoint(100, 50)));
    }
    EXPECT_NE(log.Text().find("QuestGuide_Settings.xml not found"), std::string::npos);
    Write("<QuestGuide><Item type='QuestGuideWindow'/></QuestGuide>");
    QuestGuide guide("QuestGuide", nullptr);
    ASSERT_EQ(guide.Items().size(), 1u);
    // A file that does not parse (and one without a NUL at its end) keeps
    // what was read.
    Write("<QuestGuide><Item type='QuestGuideTexture'");
    guide.AcceptMessage(Message("Init"));
    EXPECT_EQ(guide.Items().size(), 1u);
    // The constructor read a well-formed file, so the only error comes from Init.
    EXPECT_EQ(testsupport::Count(log.Text(), "Error while parsing XML-file"), 1);
    // The developer's reload needs "DevMode".
    Write("<QuestGuide/>");
    // With DevMode off the key is ignored, although the file on disk is now a valid empty one.
    guide.AcceptMessage(Message("KeyPress", "114"));
    EXPECT_EQ(guide.Items().size(), 1u);
    gameInfo.setGlobalBool("DevMode", true);
    // DevMode alone is not enough: another key code must not reload.
    guide.AcceptMessage(Message("KeyPress", "115"));
    EXPECT_EQ(guide.Items().size(), 1u);
    guide.AcceptMessage(Message("KeyPress", "114"));
    // A file that parses but holds no items does clear the list, unlike the truncated one above.
    EXPECT_TRUE(guide.Items().empty());
    gameInfo.setGlobalBool("DevMode", false);
}

// The guide's window shows its pages scrolled: a blue page of 200 x 100 at
// the area's top and one 200 below, the area (100, 100) to (300, 200), and
// the content moved up by 150. What leaves the window, the developer's
// outline of the area too, is not drawn over the scene above it.
class QuestGuideDrawTest : public RenderTest
{
protected:
    void TearDown() override
    {
        // Resetting the flag here and not in the test body means it is also cleared when an ASSERT
        // ends the test early.
        gameInfo.setGlobalBool("DevMode", false);
        RenderTest::TearDown();
    }
    filestest::ScratchFolder folder;
    controlstest::PictureShelf shelf;
};

TEST_F(QuestGuideDrawTest, ScrolledPagesAndTheirOutlineStayInsideTheWindow)
{
    shelf.Add("Page", controlstest::Solid(200, 100, Color(0, 0, 255)));
    std::ofstream(folder.path / kQuestGuideSettingsFile)
        << "<QuestGuide><Item type='QuestGuideWindow' x='0' y='0' yBound='0'>"
           "<Item type='ClippingScreen' x='100' y='100' yBound='0' width='200' height='100'>"
           "<Quest name='Iter2History1'><Item type='BonusTexture' x='0' y='0' yBound='0' textureId='Page'/>"
           "<Item type='BonusTexture' x='0' y='-200' yBound='0' textureId='Page'/></Quest></Item>"
           "</Item></QuestGuide>";
    // The flag has to be on before Draw, so that the outline is drawn and its clipping is tested
    // too.
    gameInfo.setGlobalBool("DevMode", true);
    QuestGuide guide("QuestGuide", nullptr);
    ASSERT_NE(guide.Window(), nullptr);
    ASSERT_NE(guide.Window()->clipping, nullptr);
    guide.Window()->clipping->scrollOffset = 150.0f;
    // Here y grows upwards and the area's top is at 200. Moved up by 150, the upper page spans y
    // 250 to 350, wholly above the window, and the lower one 50 to 150, of which 100 to 150 shows;
    // the pixel at y 130 is therefore blue.
    guide.Draw();
    EXPECT_EQ(rtest::PixelRgba(200, 130).b, 255) << "the lower page in the window";
    int outside = 0;
    // The sweep starts just above the area's top edge and covers the whole band where the upper
    // page would appear unclipped, with a little extra on both sides. Any pixel that is not black
    // counts.
    for (int y = 202; y < 400; y += 2)
        for (int x = 90; x < 320; x += 2) {
            const rtest::Rgba p = rtest::PixelRgba(x, y);
            outside += p.r > 0 || p.g > 0 || p.b > 0;
        }
    EXPECT_EQ(outside, 0);
}

TEST(QuestGuideMemory, WorkingSetIsShownInMegabytesAndKilobytes)
{
    // 150000000 bytes are 146484 whole kilobytes, which is 143 x 1024 + 52. The remainder is
    // padded to three digits, so 52 reads "052" and, in the next case, 5 reads "005".
    EXPECT_EQ(FormatUsedMemory(150000000), "Used memory: 143 052K");
    EXPECT_EQ(FormatUsedMemory(1024 * 1024 + 5 * 1024), "Used memory: 1 005K");
}

} // namespace
