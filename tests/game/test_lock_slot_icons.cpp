// The purchase panel's padlock (push limits, swing and rest, the frame-time
// cap, the pointer over its picture) and the slot-icon table (reading, price
// factor, every accessor, the gaps of a file, both editions), and both drawn
// offscreen.
#include "controls/Lock.h"

#include "HubTestSupport.h"

#include "core/DiskIndex.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace hubtest;

namespace {

// 66 × 60 lock picture whose left half is clear; 12 × 14 nail.
class Locks : public HubTest {
protected:
    // The pictures go on the shelf before LoadTextures runs, so the lock under test has them to
    // find. The clear left half lets a test tell the picture's shape from its rectangle.
    void SetUp() override
    {
        HubTest::SetUp();
        shelf.Add("DesignLock", controlstest::MakePicture(66, 60, [](int x, int) {
                      return x < 33 ? Color(0, 0, 0, 0) : Color(200, 180, 40);
                  }));
        shelf.Add("DesignLock2", controlstest::Solid(12, 14, Color(90, 90, 200)));
        lock.LoadTextures();
    }
    Lock lock;
};

// The limit of 7 holds for the resulting speed, not for the push: 3 + 6 = 9 becomes 7. A lock
// already at 4 or faster, in either direction, ignores the push, while 3.9 still takes it: 3.9 - 2
// = 1.9.
TEST_F(Locks, PushesAreLimitedToSevenAndIgnoredWhileFast)
{
    struct Case {
        float speed, push, after;
    } cases[] = {{3, 6, 7}, {-3, -6, -7}, {0, 5, 5}, {3.9f, -2, 1.9f}, {4, 1, 4}, {-4, 1, -4}, {-6, -3, -6}};
    for (const Case& c : cases) {
        // The speed is set afresh for each case, so no result carries over into the next.
        lock.speed = c.speed;
        lock.Push(c.push);
        EXPECT_FLOAT_EQ(lock.speed, c.after) << c.speed << " + " << c.push;
    }
}

TEST_F(Locks, APushedLockSwingsBothWaysAndComesToRestExactly)
{
    EXPECT_EQ(lock.pivot, IPoint(33, 51));
    EXPECT_EQ(lock.position, IPoint(-2, 4));
    lock.Push(6.0f);
    // Each flag is set once the angle has passed 1 on its side, so the small movement near rest
    // does not count as a swing.
    bool positive = false, negative = false;
    int frames = 0;
    // The comparison with exact zero can end only because the lock snaps to rest. The cap of 2000
    // frames, 40 s at 0.02 s each, keeps a lock that never settles from hanging the test.
    while ((lock.angle != 0.0f || lock.speed != 0.0f) && frames < 2000) {
        lock.Update(0.02f);
        positive |= lock.angle > 1.0f;
        negative |= lock.angle < -1.0f;
        ++frames;
    }
    EXPECT_TRUE(positive);
    EXPECT_TRUE(negative);
    EXPECT_LT(frames, 2000);
    EXPECT_EQ(lock.angle, 0.0f);
    EXPECT_EQ(lock.speed, 0.0f);

    // Near rest both snap to zero together.
    lock.angle = 0.5f;
    // With no speed and a step of only 0.001 s, ordinary motion could not cover the angle of 0.5,
    // so reaching zero here proves the snap.
    lock.speed = 0.0f;
    lock.Update(0.001f);
    EXPECT_EQ(lock.angle, 0.0f);
    EXPECT_EQ(lock.speed, 0.0f);
}

TEST_F(Locks, ALongFrameActsAsAFifthOfASecond)
{
    Lock a, b;
    a.speed = b.speed = 5.0f;
    a.angle = b.angle = 3.0f;
    a.Update(1.0f);
    b.Update(0.2f);
    EXPECT_FLOAT_EQ(a.angle, b.angle);
    EXPECT_FLOAT_EQ(a.speed, b.speed);
    // 3 + 40 × 5 × 0.2 = 43: the angle moves by the speed held when the step begins, before that
    // step changes the speed.
    EXPECT_FLOAT_EQ(b.angle, 3.0f + 40.0f * 5.0f * 0.2f);
}

TEST_F(Locks, ThePointerPushesOnlyOverTheOpaqueHalfAndOnlyWhileSlow)
{
    // The picture's corner lies at position - pivot = (-35, -47).
    lock.MouseMove(IPoint(-35 + 10, -47 + 30));
    EXPECT_EQ(lock.speed, 0.0f);
    bool sawNegative = false, sawPositive = false;
    // The direction varies from push to push, so 40 rounds are made to see both signs. The speed
    // is zeroed each round because a lock at 4 or more would ignore the next push.
    for (int i = 0; i < 40; ++i) {
        lock.speed = 0.0f;
        lock.MouseMove(IPoint(-35 + 50, -47 + 30));
        EXPECT_GE(std::fabs(lock.speed), 4.0f);
        EXPECT_LT(std::fabs(lock.speed), 10.0f);
        sawNegative |= lock.speed < 0.0f;
        sawPositive |= lock.speed > 0.0f;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
    // The last push left a speed of at least 4, so the same move over the same opaque point must
    // now change nothing.
    const float fast = lock.speed;
    lock.MouseMove(IPoint(-35 + 50, -47 + 30));
    EXPECT_EQ(lock.speed, fast);
}

TEST_F(Locks, TheLockAndItsNailAreDrawnAtTheirPlace)
{
    // At its usual place the picture's corner lies at negative coordinates, so the lock is moved
    // well inside the screen before pixels are read.
    lock.position = IPoint(300, 300);
    renderDevice.BeginScene();
    lock.Draw();
    // The opaque half of the lock, and the nail over the pivot.
    EXPECT_EQ(rtest::PixelRgba(300 - 33 + 50, 300 - 2 - 51 + 10).r, 200);
    EXPECT_EQ(rtest::PixelRgba(300 - 33 + 10, 300 - 2 - 51 + 10).r, 0);
    // The lock's own picture is opaque here with a blue of 40, so a blue of 200 shows that the
    // nail is drawn after it, on top.
    EXPECT_EQ(rtest::PixelRgba(300, 300).b, 200);
}

// ---- slot icons ------------------------------------------------------------------------------

const char* const kTable =
    "<SlotIcons><Purchases>"
    "<Purchase Name='Barn' StateToolTip='barnTip' numObjects='3' widthText='120'>"
    "<Icon tex='iconA' text='Red barn' posTriangle='0.25' price='40' designPrice='180'/>"
    "<Icon tex='iconB' text='Blue barn' posTriangle='0.75' price='20' designPrice='60'/>"
    "<PosIcons x='10' y='20'/><PosToolTip x='30' y='40'/></Purchase>"
    "<Purchase Name='Well' numObjects='0'>"
    "<Icon tex='nowhere' price='30'/>"
    "<PosToolTip x='5' y='6'/></Purchase>"
    "<Purchase Name='Empty' StateToolTip='' numObjects='1'><PosIcons x='1' y='2'/><PosToolTip x='3' y='4'/>"
    "</Purchase>"
    "</Purchases></SlotIcons>";

// The shelf holds iconA and iconB but not "nowhere", which gives the table one icon whose picture
// cannot be found.
class Slots : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        iconA = shelf.Add("iconA", controlstest::Solid(16, 16, Color(250, 0, 0)));
        shelf.Add("iconB", controlstest::Solid(16, 16, Color(0, 0, 250)));
    }
    // Kept so that a test can check that the table hands out this very texture and has set its
    // filter.
    Render::Texture* iconA = nullptr;
    SlotIcons table;
};

TEST_F(Slots, TheTableReadsEveryPurchaseWithPricesTimesTheWholePriceFactor)
{
    table.LoadText(kTable, "SlotIcons.xml");
    ASSERT_EQ(table.GetPurchaseCount(), 3);
    EXPECT_EQ(table.GetName(0), "Barn");
    EXPECT_EQ(table.GetStateToolTip(0), "barnTip");
    EXPECT_EQ(table.GetTextWidth(0), 120);
    EXPECT_EQ(table.GetIconCount(0), 2);
    EXPECT_EQ(table.GetIconTexture(0, 0), iconA);
    EXPECT_EQ(iconA->filter, 1);
    EXPECT_EQ(table.GetIconName(0, 1), "Blue barn");
    EXPECT_FLOAT_EQ(table.GetTrianglePos(0, 1), 0.75f);
    EXPECT_EQ(table.GetIconsPosition(0), IPoint(10, 20));
    EXPECT_EQ(table.GetToolTipPosition(0), IPoint(30, 40));
    // Default factor 5.
    EXPECT_EQ(table.GetIconParam(0, 0, 0), 200);
    // Prices are multiplied by the factor: 180 × 5 = 900.
    EXPECT_EQ(table.GetIconParam(0, 0, 1), 900);
    // The design price per object, plus one: 900 / 3 + 1 = 301.
    EXPECT_EQ(table.GetIconParam(0, 0, 2), 301);
    // A parameter number other than 0, 1 or 2 gives 1000, whether too high or negative.
    EXPECT_EQ(table.GetIconParam(0, 0, 3), 1000);
    EXPECT_EQ(table.GetIconParam(0, 0, -1), 1000);
    // The cheapest icon decides, for each kind of price on its own: 20 × 5 = 100 here and 60 × 5 =
    // 300 for the design price.
    EXPECT_EQ(table.GetMinPrice(0, false), 100);
    EXPECT_EQ(table.GetMinPrice(0, true), 300);
    EXPECT_EQ(table.purchases[0].GetPriceRange(false), "$100 - $200");
    EXPECT_EQ(table.purchases[0].GetPriceRange(true), "$300 - $900");
    EXPECT_EQ(table.purchases[1].GetPriceRange(false), "$150 - $150");
    // With no icons nothing replaces the starting values. GetMinPrice starts at 100000000, while
    // GetPriceRange starts its minimum at 1000000000 and its maximum at 0.
    EXPECT_EQ(table.GetMinPrice(2, false), 100000000);
    EXPECT_EQ(table.purchases[2].GetPriceRange(false), "$1000000000 - $0");

    // The factor loses its fraction before it is used: 2.9 counts as 2, so 30 becomes 60 and 20
    // becomes 40. Multiplying by 2.9 first would give 87 and 58.
    gameInfo.globals["priceMul"].setFloat(2.9f);
    table.LoadText(kTable, "SlotIcons.xml");
    EXPECT_EQ(table.GetIconParam(1, 0, 0), 60);
    EXPECT_EQ(table.GetIconParam(0, 1, 0), 40);
}

TEST_F(Slots, GapsOfTheFileAreLoggedAndReadAsNothing)
{
    table.LoadText(kTable, "SlotIcons.xml");
    const std::string log = Log();
    // The second purchase: no tool-tip text, no width, no icon place, an
    // icon without text and design price, a picture the resources lack.
    EXPECT_EQ(table.GetStateToolTip(1), "");
    EXPECT_EQ(table.GetTextWidth(1), 0);
    EXPECT_EQ(table.GetIconsPosition(1), IPoint(0, 0));
    EXPECT_EQ(table.GetToolTipPosition(1), IPoint(5, 6));
    EXPECT_EQ(table.GetIconName(1, 0), "");
    EXPECT_EQ(table.GetIconParam(1, 0, 1), 0);
    EXPECT_EQ(table.GetIconTexture(1, 0), nullptr);
    // No objects: the design price per object counts one object.
    EXPECT_EQ(table.GetIconParam(1, 0, 2), 1);
    EXPECT_NE(log.find("has no \"StateToolTip\""), std::string::npos);
    EXPECT_NE(log.find("has no \"PosIcons\""), std::string::npos);
    EXPECT_NE(log.find("has no \"designPrice\""), std::string::npos);
    // A missing width is read as 0 without a log line, unlike the three gaps above.
    EXPECT_EQ(log.find("widthText"), std::string::npos);

    // Rows and columns outside the table.
    EXPECT_EQ(table.GetIconCount(3), 0);
    EXPECT_EQ(table.GetIconTexture(0, 2), nullptr);
    EXPECT_EQ(table.GetIconName(-1, 0), "");
    EXPECT_EQ(table.GetTrianglePos(0, -1), 0.0f);
    // Row 2 exists but has no icons, so this is a missing column and gives 0, not the 1000 of an
    // unknown parameter.
    EXPECT_EQ(table.GetIconParam(2, 0, 0), 0);
    // A missing row gives 0, whereas an existing row without icons gives 100000000.
    EXPECT_EQ(table.GetMinPrice(9, false), 0);
    EXPECT_EQ(table.GetName(3), "");
    EXPECT_EQ(table.GetToolTipPosition(-2), IPoint(0, 0));
    EXPECT_NE(Log().find("no purchase row 3"), std::string::npos);
    EXPECT_NE(Log().find("no icon 2 in row 0"), std::string::npos);

    // The full table is loaded before each bad text, so a count of 0 proves that a failed read
    // drops the old rows. The second text fails for want of the Purchases level.
    for (const char* text : {"<SlotIcons/>", "<SlotIcons><Purchase Name='x'/></SlotIcons>", "not xml", ""}) {
        table.LoadText(kTable, "SlotIcons.xml");
        table.LoadText(text, "SlotIcons.xml");
        EXPECT_EQ(table.GetPurchaseCount(), 0) << text;
    }
}

TEST_F(Slots, LoadReadsTheFileOfTheEditionAndAMissingFileLeavesNoTable)
{
    filestest::ScratchFolder folder;
    ForgetDiskIndex();
    // Filled first, so that the count of 0 after Load shows the old table was dropped and not
    // merely never read.
    table.LoadText(kTable, "SlotIcons.xml");
    table.Load();
    EXPECT_EQ(table.GetPurchaseCount(), 0);
    EXPECT_NE(Log().find("SlotIcons.xml was not read"), std::string::npos);

    std::ofstream("SlotIcons.xml") << kTable;
    std::filesystem::create_directories("premium");
    std::ofstream("premium/slotIcons.xml") << "<S><Purchases><Purchase Name='Gold'/></Purchases></S>";
    // The index is forgotten again because files were written since the last Load, which might
    // otherwise go by what it knew of the folder before.
    ForgetDiskIndex();
    table.Load();
    EXPECT_EQ(table.GetPurchaseCount(), 3);
    gameInfo.SetPremiumMode(true);
    table.Load();
    // Switched back before the ASSERT below, which leaves the test at once on failure and would
    // otherwise leave premium mode on for later tests.
    gameInfo.SetPremiumMode(false);
    ASSERT_EQ(table.GetPurchaseCount(), 1);
    EXPECT_EQ(table.GetName(0), "Gold");
}

TEST_F(Slots, TheIconsOfTheTableDrawAtTheirRow)
{
    table.LoadText(kTable, "SlotIcons.xml");
    renderDevice.BeginScene();
    const IPoint at = table.GetIconsPosition(0);
    // The icons are 16 wide and set 20 apart, so they do not overlap, and the pixels read at 8 and
    // 28 are their centres.
    for (int i = 0; i < table.GetIconCount(0); ++i)
        table.GetIconTexture(0, i)->Draw(IPoint(at.x + 20 * i, at.y));
    EXPECT_EQ(rtest::PixelRgba(at.x + 8, at.y + 8).r, 250);
    EXPECT_EQ(rtest::PixelRgba(at.x + 28, at.y + 8).b, 250);
}

} // namespace
