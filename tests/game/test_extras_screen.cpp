// The extras screen (icons on ropes with their lit, glinting and net layers,
// links opened through the desktop's opener), the picture viewer and the
// cross-promotion panel (modes, layouts, slide-in, links).
#include "frontend/ExtrasIconLayers.h"
#include "frontend/ExtrasWidget.h"
#include "frontend/MoreBrevantGamesWidget.h"
#include "frontend/SmoothTextureIconWidget.h"

#include "ControlsTestSupport.h"
#include "GameTestSupport.h"
#include "PeripheryTestSupport.h"

#include "base/GameSounds.h"
#include "core/Random.h"
#include "gui/SmoothStateVisual.h"
#include "people/LittlePeople.h"
#include "platform/Launch.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace controlstest;

namespace {

// Filled by the opener hook and read by the tests. It outlives a single test, so the fixture
// clears it at the start and a test clears it again before each press it wants to judge alone.
std::vector<std::string> opened;
// Returns true so that the caller takes the opening as done. A hook that returns false plays a
// desktop without an opener.
bool RecordOpening(const std::string& argument)
{
    opened.push_back(argument);
    return true;
}

// Puts itself in place as the game's sounds for as long as it lives and takes itself out again on
// destruction, so no later sound can reach a dead object. Names are kept in the order they were
// played, repeats included.
class SampleLog : public GameSounds
{
public:
    SampleLog() { SetGameSounds(this); }
    ~SampleLog() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        samples.push_back(name);
        return -1;
    }
    std::vector<std::string> samples;
};

// Keeps the text and the parsed tree together. rapidxml parses in place and its nodes point into
// the buffer, so the buffer has to be changeable, end in a zero and live as long as the nodes are
// used.
struct XmlText
{
    explicit XmlText(const std::string& source) : text(source.begin(), source.end())
    {
        text.push_back('\0');
        document.parse<0>(text.data());
    }
    const BonusXmlNode* Root() const { return document.first_node(); }
    std::vector<char> text;
    rapidxml::xml_document<char> document;
};

// Gives the loaders a buffer they may change. Unlike XmlText it adds no closing zero.
std::vector<char> Chars(const std::string& s) { return std::vector<char>(s.begin(), s.end()); }

// An opaque picture with a clear left half when asked.
std::unique_ptr<Render::Texture> Picture(int w, int h, bool clearLeft = false)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = w;
    t->imageHeight = t->textureHeight = h;
    // The mask holds one bit for each pixel and a row starts on a new byte, so widths are rounded
    // up: 60 pixels take 8 bytes, 100 pixels take 13.
    const int rowLength = (w + 7) / 8;
    t->hitMaskEnabled = 1;
    t->hitMask.assign(std::size_t(rowLength * h), 0);
    // The lowest bit of a byte is its leftmost pixel. With a width of 40 and a clear left half,
    // pixels 0 to 19 stay clear and pixel 20 sets bit 4 of byte 2.
    for (int y = 0; y < h; ++y)
        for (int x = clearLeft ? w / 2 : 0; x < w; ++x)
            t->hitMask[std::size_t(y * rowLength + x / 8)] |= uint8_t(1u << (x % 8));
    return t;
}

// Each test runs in a working folder of its own, with pictures by name, the
// opener recorded, sounds and messages recorded.
class ExtrasTest : public ::testing::Test
{
protected:
    // The order matters: the old folder is remembered before the change, and the relative paths
    // used afterwards resolve inside the new working folder.
    ExtrasTest()
    {
        previousFolder = fs::current_path();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder = fs::temp_directory_path() / ("hm_extras_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "work" / "Extras" / "Wallpapers");
        fs::current_path(folder / "work");
        // Written after the folder change because the path is relative. The mixed case of the name
        // matters to the link test, which asks for the file in other letters.
        std::ofstream("Extras/Screensaver.txt") << "note";
        opened.clear();
        Platform::SetOpenerHook(&RecordOpening);
        gameInfo.setGlobalBool("DevMode", false);
        shelf.Add("board", Picture(100, 80));
        shelf.Add("rope", Picture(8, 100));
        shelf.Add("net", Picture(120, 90));
        shelf.Add("TrophyBackButtonNormal", Picture(60, 40));
        Core::messageManager.ClearAll();
        // A fixed seed makes the random delays and choices the same from run to run.
        SeedRandom(7);
    }
    // Hook, developer flag, messages and working folder belong to the whole process, so they are
    // put back for the next test. The working folder is left before it is deleted.
    ~ExtrasTest() override
    {
        Platform::SetOpenerHook(nullptr);
        gameInfo.setGlobalBool("DevMode", false);
        Core::messageManager.ClearAll();
        fs::current_path(previousFolder);
        fs::remove_all(folder);
    }

    // Builds an icon at height 400 with the given ropes and two board layers. The plain layer
    // takes the mouse and the light layer ignores it, so hits are decided by the first.
    static std::string Icon(const std::string& name, int x, const std::string& ropes)
    {
        return "<Item type=\"ExtrasIcon\" x=\"" + std::to_string(x) + "\" y=\"400\" name=\"" + name +
               "\" mainTexture=\"board\">" + ropes +
               "<Item type=\"ExtrasIcon_Layer\" x=\"50\" y=\"0\" textureId=\"board\" mouseIgnore=\"false\"/>"
               "<Item type=\"ExtrasIconLayerLight\" x=\"50\" y=\"0\" textureId=\"board\" mouseIgnore=\"true\"/>"
               "</Item>";
    }
    static std::string Rope(int n, int x = 0)
    {
        return "<Item type=\"ExtrasIcon_Rope" + std::to_string(n) + "\" x=\"" + std::to_string(x) +
               "\" y=\"0\" textureId=\"rope\" mouseIgnore=\"true\"/>";
    }
    static std::string Links(const std::string& links)
    {
        return "<LinkSettings>" + links + "</LinkSettings>";
    }

    void Load(ExtrasWidget& screen, const std::string& body)
    {
        std::vector<char> text = Chars("<Extras>" + body + "</Extras>");
        screen.LoadSettingsText(text, "test settings");
    }

    // The screen point in the middle of an icon's board (its lower-left at
    // the rope's end less the board's size, plus the layer's place).
    static IPoint BoardMiddle(const ExtrasIcon& icon)
    {
        // The rope's end moves as it swings, so the point is worked out afresh for each use. In x
        // the parts cancel (-100 + 50 + 50), in y they leave -40: an icon at (300, 400) whose rope
        // hangs still is hit at (300, 360).
        const FPoint end = icon.rope1->GetEndPoint();
        return IPoint(icon.position.x + int(end.x) - 100 + 50 + 50, icon.position.y + int(end.y) - 80 + 40);
    }

    // The pictures, sounds and log belong to the fixture, so they outlive the widgets that a test
    // body creates on its stack.
    fs::path previousFolder, folder;
    PictureShelf shelf;
    SampleLog sounds;
    filestest::LogCapture log;
};

// ---- layers ---------------------------------------------------------------------------------

TEST_F(ExtrasTest, LitLayerFollowsTheHoverAtFiveASecondAndGlintWaitsItsTurn)
{
    XmlText icon("<Item type=\"ExtrasIcon\" x=\"0\" y=\"0\" name=\"a\" mainTexture=\"board\">" + Rope(1) + "</Item>");
    ExtrasIcon owner(icon.Root(), nullptr);
    XmlText layer("<Item x=\"0\" y=\"0\" textureId=\"board\" mouseIgnore=\"true\"/>");
    ExtrasIconLayerLight light(layer.Root(), &owner);
    // The light reads the hover flag of its owner, so the test sets the flag directly instead of
    // moving a mouse. Each step of 0.05 s adds 0.05 * 5 = 0.25, which makes 0.75 after three.
    owner.hovered = true;
    for (int i = 0; i < 3; ++i)
        light.Update(0.05f);
    EXPECT_NEAR(light.light, 0.75f, 1e-5f);
    light.Update(0.05f);
    EXPECT_FLOAT_EQ(light.light, 1.0f); // alpha 0.5 after 0.2 s
    owner.hovered = false;
    // Fading uses the same rate downwards: 1.0 - 0.1 * 5 = 0.5.
    light.Update(0.1f);
    EXPECT_NEAR(light.light, 0.5f, 1e-5f);
    // The hover light runs apart from the layer's own state: Reset was not called on this layer,
    // and it is still Hidden although its light changed.
    EXPECT_EQ(light.state, ExtrasIconLayer::Hidden);

    // A negative timer is a wait that counts up to zero. The first wait is drawn from -20 up to,
    // but not including, 0, so several icons need not glint together.
    IconsLayerWithBlick glint(layer.Root(), &owner);
    EXPECT_GE(glint.timer, -20.0f);
    EXPECT_LT(glint.timer, 0.0f);
    glint.timer = -0.5f;
    glint.Update(0.5f);
    EXPECT_NEAR(glint.timer, 0.0f, 1e-6f); // the glint starts
    glint.Update(1.9f);
    EXPECT_NEAR(glint.timer, 1.9f, 1e-5f);
    // 1.9 + 0.2 = 2.1 runs past the end of the glint. The timer is then set to exactly -10, so the
    // overshoot is not carried into the wait.
    glint.Update(0.2f);
    EXPECT_FLOAT_EQ(glint.timer, -10.0f); // then waits 10 s
    // Reset draws a new first wait and starts the appearing, but the layer counts as shown only
    // after an Update, for which a step of zero length is enough.
    glint.Reset();
    EXPECT_EQ(glint.state, ExtrasIconLayer::Appearing);
    EXPECT_LT(glint.timer, 0.0f);
    EXPECT_GE(glint.timer, -20.0f);
    glint.Update(0.0f);
    EXPECT_TRUE(glint.IsShown());
}

TEST_F(ExtrasTest, RopeRestsKicksAndCapsItsStep)
{
    XmlText element("<Item x=\"0\" y=\"0\" textureId=\"rope\" mouseIgnore=\"true\"/>");
    // A rope without speed and without bend has to stay exactly still. It is made without an
    // owner, which Update has to cope with.
    ExtrasIconRope still(element.Root(), nullptr);
    still.Update(0.015f);
    EXPECT_EQ(still.bend, 0.0f);
    EXPECT_EQ(still.velocity, 0.0f);
    EXPECT_EQ(still.angle, 0.0f);

    ExtrasIconRope nudged(element.Root(), nullptr);
    // A speed that has almost died out near the middle is replaced by a fresh kick of 2, so a
    // moving rope does not creep to a stop. The speed of exactly zero above gets no such kick.
    nudged.velocity = 0.001f;
    nudged.Update(0.015f);
    EXPECT_LT(std::fabs(nudged.bend), 0.01f);
    EXPECT_EQ(nudged.velocity, 2.0f);

    // Both steps are longer than the longest step the rope accepts, so 1.0 s and 0.45 s end in the
    // same place. A long frame therefore cannot throw the rope far out.
    ExtrasIconRope a(element.Root(), nullptr), b(element.Root(), nullptr);
    a.velocity = b.velocity = 3.0f;
    a.Update(1.0f);
    b.Update(0.45f);
    EXPECT_FLOAT_EQ(a.bend, b.bend);
    EXPECT_FLOAT_EQ(a.velocity, b.velocity);
    EXPECT_GT(a.angle, 0.0f);
    // The end moves sideways by the bend and by a sixth of it in y, which stands in for the arc of
    // the swing.
    EXPECT_FLOAT_EQ(a.GetEndPoint().x, a.bend);
    EXPECT_FLOAT_EQ(a.GetEndPoint().y, a.bend / 6.0f);

    // A rope without picture whose end does not move has no tilt (not NaN).
    XmlText bare("<Item x=\"0\" y=\"0\" textureId=\"\" mouseIgnore=\"true\"/>");
    ExtrasIconRope empty(bare.Root(), nullptr);
    empty.Update(0.1f);
    EXPECT_EQ(empty.angle, 0.0f);
}

TEST_F(ExtrasTest, StrokesPushAHoveredIconsRopeUpToEight)
{
    XmlText icon("<Item type=\"ExtrasIcon\" x=\"0\" y=\"0\" name=\"a\" mainTexture=\"board\">" + Rope(1) + "</Item>");
    ExtrasIcon owner(icon.Root(), nullptr);
    // Strokes count only while the owner is hovered. The last part of the test drops the flag to
    // show the other side.
    owner.hovered = true;
    ExtrasIconRope& rope = *owner.rope1;
    rope.velocity = 0.0f;
    rope.last = IPoint(0, 0);
    rope.MouseMove(IPoint(3, 3)); // under 5 pixels
    EXPECT_EQ(rope.velocity, 0.0f);
    // The push is (40 - the x where the stroke ends) / 200 * 10 / 3, negative for a stroke to the
    // right. Ending at 10 gives -0.5 and ending at 0 gives about 0.67. The last two cases start at
    // 7.9 either way and would reach -8.4 and 8.57, so they stop at the limit of 8.
    const struct { int from, to; float start; float expected; } strokes[] = {
        {0, 10, 0.0f, -(40.0f - 10.0f) / 200.0f * 10.0f / 3.0f},
        {10, 0, 0.0f, (40.0f - 0.0f) / 200.0f * 10.0f / 3.0f},
        {0, 10, -7.9f, -8.0f},
        {10, 0, 7.9f, 8.0f},
    };
    for (const auto& s : strokes) {
        // Speed, bend, last mouse point and the owner's hang are all set back, so that a case
        // depends on its own stroke and not on what the one before it left behind.
        rope.velocity = s.start;
        rope.bend = 0.0f;
        rope.last = IPoint(s.from, 0);
        owner.hang = FPoint(0.0f, 0.0f);
        rope.MouseMove(IPoint(s.to, 0));
        EXPECT_NEAR(rope.velocity, s.expected, 1e-5f) << s.from << "->" << s.to;
    }
    owner.hovered = false;
    rope.velocity = 0.0f;
    // A stroke of 100 pixels would be long enough to push, so the unchanged speed is due to the
    // missing hover alone.
    rope.last = IPoint(0, 0);
    rope.MouseMove(IPoint(100, 0));
    EXPECT_EQ(rope.velocity, 0.0f);
}

TEST_F(ExtrasTest, NetCellsSwingBelowTheBlockAndStayWithinTheGrid)
{
    XmlText element("<Item x=\"0\" y=\"0\" textureId=\"net\" mouseIgnore=\"true\" blockUpper=\"4\"/>");
    // The picture of 120 by 90 is cut into 10 by 10 cells of 12 by 9 pixels, which puts the grid
    // point (1, 1) at (12, 9). The points include both edges, so there are 11 in each direction.
    ExtrasSetka net(element.Root(), nullptr);
    EXPECT_EQ(net.rows, 10);
    EXPECT_EQ(net.columns, 10);
    EXPECT_FLOAT_EQ(net.points[net.Index(1, 1)].x, 12.0f);
    EXPECT_FLOAT_EQ(net.points[net.Index(1, 1)].y, 9.0f);
    // A copy of the points before any movement, as the updates below change them in place.
    const std::vector<FPoint> rest = net.points;

    // The first update sees no kick; a still or vertical mouse none either.
    net.MouseMove(IPoint(30, 20));
    net.Update(0.05f);
    net.MouseMove(IPoint(30, 40));
    net.Update(0.05f);
    for (float v : net.velocities)
        EXPECT_EQ(v, 0.0f);
    // A sideways stroke through the lower rows swings rows 0 to 3 only.
    for (int i = 0; i < 10; ++i) {
        // The pointer jumps 50 pixels to and fro at height 20. That is in the cells from 18 to 27,
        // well below the held row 4 at height 36.
        net.MouseMove(IPoint(i % 2 ? 10 : 60, 20));
        net.Update(0.05f);
    }
    bool moved = false;
    for (int row = 0; row <= net.rows; ++row)
        for (int column = 0; column <= net.columns; ++column) {
            const FPoint& p = net.points[net.Index(row, column)];
            const FPoint& r = rest[net.Index(row, column)];
            const bool same = std::fabs(p.x - r.x) < 1e-3f && std::fabs(p.y - r.y) < 1e-3f;
            // With blockUpper at 4 the rows from 4 up must keep their place. For the free rows it
            // is enough that some point has moved, since a stroke need not reach them all.
            if (row >= 4)
                EXPECT_TRUE(same) << row << "," << column;
            else
                moved = moved || !same;
        }
    EXPECT_TRUE(moved);

    // Rows and columns stay within 1..100, whatever the picture.
    shelf.Add("tiny", Picture(1, 1));
    shelf.Add("huge", Picture(2000, 2000));
    // "none" is not on the shelf, so it covers a missing picture, which still gets one cell.
    const struct { const char* id; int cells; } sizes[] = {{"tiny", 1}, {"huge", 100}, {"none", 1}};
    for (const auto& size : sizes) {
        // A blockUpper of 200 is larger than any of these grids, so it must not lead to rows that
        // do not exist.
        XmlText e(std::string("<Item x=\"0\" y=\"0\" textureId=\"") + size.id +
                  "\" mouseIgnore=\"true\" blockUpper=\"200\"/>");
        ExtrasSetka other(e.Root(), nullptr);
        EXPECT_EQ(other.rows, size.cells) << size.id;
        EXPECT_EQ(other.columns, size.cells) << size.id;
        other.MouseMove(IPoint(0, 0));
        other.Update(0.05f);
        other.MouseMove(IPoint(15, 0));
        other.Update(0.05f);
        // A picture of one pixel or none at all must not turn the points into NaN or infinity
        // after a stroke, as one such point would spoil its neighbours when drawn.
        for (const FPoint& p : other.points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << size.id;
    }
}

// ---- the screen -----------------------------------------------------------------------------

TEST_F(ExtrasTest, LinksOpenOnlyTheirFilesInsideTheWorkingFolder)
{
    ExtrasWidget screen("Extras", nullptr);
    // The first path has a backslash and the wrong case and still has to find the file. Of the two
    // entries for Wallpapers, the one whose folder exists is the one opened. The last path climbs
    // out of the working folder.
    Load(screen, Links("<Link name=\"Screensaver\" path=\"Extras\\screensaver.TXT\"/>"
                       "<Link name=\"Wallpapers\" path=\"Nowhere\"/>"
                       "<Link name=\"Wallpapers\" path=\"Extras/Wallpapers\"/>"
                       "<Link name=\"Soundtracks\" path=\"../../bin/sh\"/>"));
    // The temporary folder may be reached through a symbolic link, so the expected paths are built
    // from the resolved one.
    const fs::path work = fs::canonical(".");
    // Only a link that was tried and refused tells the player so.
    const struct { Message message; std::string expected; bool notice; } cases[] = {
        {Message("Screensaver", "press"), (work / "Extras/Screensaver.txt").string(), false},
        {Message("Wallpapers", "press"), (work / "Extras/Wallpapers").string(), false},
        {Message("Wallpapers", "down"), "", false},
        {Message("Other", "press"), "", false},
        {Message("Soundtracks", "press"), "", true}, // outside the working folder: refused
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the count is of this press alone. The refused link stands
        // last, where its notice cannot be mistaken for one raised by a case that expects none.
        opened.clear();
        screen.AcceptMessage(c.message);
        screen.Update(0.0f);
        EXPECT_EQ(opened.size(), c.expected.empty() ? 0u : 1u) << c.message.getPublisher();
        // The failed count above does not stop the test, so the list is checked again before its
        // first entry is read.
        if (!c.expected.empty() && !opened.empty())
            EXPECT_EQ(opened[0], c.expected);
        EXPECT_EQ(screen.Notice().Visible(), c.notice) << c.message.getPublisher();
    }
    EXPECT_NE(log.Text().find("the link \"Soundtracks\" is not opened"), std::string::npos);

    // A desktop without an opener: the notice says where the folder is,
    // and the log notes it without calling it an error of the game.
    Platform::SetOpenerHook([](const std::string&) { return false; });
    // This is a reference to the slot in the shared table, so the assignment puts the words where
    // the notice can look them up. A text that is already there is kept.
    TText*& words = Core::GetTextTable().texts["LinkOpenYourself"];
    if (!words)
        words = new TText("", "You find it here:");
    // Only what is logged from here on is searched, because the refused link above has already
    // written to the same log.
    const std::size_t before = log.Text().size();
    screen.AcceptMessage(Message("Wallpapers", "press"));
    screen.Update(0.0f);
    // The recorder has to be back before the last press below: with the other hook in place the
    // list would stay empty even if something were opened.
    Platform::SetOpenerHook(&RecordOpening);
    EXPECT_TRUE(screen.Notice().Visible());
    const std::string lines = log.Text().substr(before);
    EXPECT_NE(lines.find("the desktop did not open \"Wallpapers\""), std::string::npos) << lines;
    EXPECT_EQ(lines.find("Color = Red"), std::string::npos) << lines;

    // Without its link the entry does nothing.
    ExtrasWidget bare("Extras", nullptr);
    opened.clear();
    bare.AcceptMessage(Message("Screensaver", "press"));
    EXPECT_TRUE(opened.empty());

    // The opener itself refuses what leads out or does not exist.
    for (const char* path : {"/etc/passwd", "../", "missing", "-x", ""})
        EXPECT_FALSE(Platform::OpenPath(path)) << path;
}

TEST_F(ExtrasTest, IconsWaitForAppearAndQueueOneReleasedClick)
{
    ExtrasWidget screen("Extras", nullptr);
    Load(screen, Icon("Wallpapers", 300, Rope(1)) +
                     "<Item type=\"ExtrasIcon\" x=\"0\" y=\"0\" name=\"NoRope\" mainTexture=\"board\"/>");
    ASSERT_EQ(screen.Icons().size(), 1u); // the icon without a rope is left out
    EXPECT_NE(log.Text().find("\"NoRope\" has no \"ExtrasIcon_Rope1\""), std::string::npos);
    ExtrasIcon& icon = *screen.Icons()[0];
    // Without speed the rope hangs still, so the point worked out for the mouse is still on the
    // board when the click arrives.
    icon.rope1->velocity = 0.0f;
    screen.Update(0.01f);
    const IPoint middle = BoardMiddle(icon);

    // Before "Appear" the icon takes neither hover nor click, even with the pointer on its board.
    screen.MouseMove(middle);
    screen.MouseDown(middle);
    screen.MouseUp(middle);
    EXPECT_FALSE(icon.IsHovered());
    EXPECT_TRUE(TakeMessages().empty());

    screen.AcceptMessage(Message("Appear"));
    // The speed is set to zero once more after "Appear", so that the icon hangs still whatever
    // appearing does to the rope.
    icon.rope1->velocity = 0.0f;
    screen.Update(0.01f);
    screen.MouseMove(BoardMiddle(icon));
    EXPECT_TRUE(icon.IsHovered());
    // The return value is false although the press counts: the release below still sends its
    // message.
    EXPECT_FALSE(screen.MouseDown(BoardMiddle(icon)));
    screen.MouseUp(BoardMiddle(icon));
    // TakeMessages also empties the queue, so the later checks see new messages only. One press
    // and release give exactly one message, and the hover sound comes before the click sound.
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Wallpapers:press"});
    EXPECT_EQ(sounds.samples, (std::vector<std::string>{"ButtonOnMouseBonus", "ButtonClick"}));

    // Released off the icon: nothing, and the press is cleared.
    screen.MouseDown(BoardMiddle(icon));
    screen.MouseMove(IPoint(5, 5));
    screen.MouseUp(IPoint(5, 5));
    EXPECT_TRUE(TakeMessages().empty());
    // If the press were kept, a later release over the icon would count as a click that never
    // began there.
    EXPECT_FALSE(icon.pressed);

    // Back from a screen above it, the pointer resting where it pressed
    // there: a press on the icon with no move before it still counts.
    screen.AcceptMessage(Message("Reset"));
    // The last move went to (5, 5), so the press itself has to find the icon under the pointer and
    // cannot rely on an earlier hover.
    EXPECT_FALSE(screen.MouseDown(BoardMiddle(icon)));
    screen.MouseUp(BoardMiddle(icon));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Wallpapers:press"});
}

TEST_F(ExtrasTest, TwoRopesTiltTheIconByAQuarterOfTheirSum)
{
    ExtrasWidget screen("Extras", nullptr);
    Load(screen, Icon("BonusGames", 300, Rope(1, -40) + Rope(2, 40)));
    ExtrasIcon& icon = *screen.Icons()[0];
    EXPECT_EQ(icon.ropeMode, 2);
    // Both ropes start with the same speed. If they did not, the two ends that carry the icon
    // would drift out of step.
    EXPECT_EQ(icon.rope2->velocity, icon.rope1->velocity);
    icon.rope1->angle = 8.0f;
    icon.rope2->angle = 4.0f;
    icon.rope1->velocity = icon.rope2->velocity = 0.0f;
    icon.Appear();
    // (8 + 4) / 4 = 3. The angles are set by hand and the ropes' speeds are zero, so the sum is
    // known exactly.
    EXPECT_FLOAT_EQ(icon.Angle(), 3.0f);
}

TEST_F(ExtrasTest, PauseFreezesMotionButClicksStillCount)
{
    ExtrasWidget screen("Extras", nullptr);
    Load(screen, Icon("Soundtracks", 300, Rope(1)));
    ExtrasIcon& icon = *screen.Icons()[0];
    screen.AcceptMessage(Message("Appear"));
    icon.rope1->velocity = 0.0f;
    screen.Update(0.01f);
    screen.AcceptMessage(Message("StartPause"));
    // The rope has speed and the pointer is on the board, so both the swing and the glow would
    // move during the update if the pause did not hold them.
    icon.rope1->velocity = 3.0f;
    screen.MouseMove(BoardMiddle(icon));
    screen.Update(0.5f);
    EXPECT_EQ(icon.rope1->bend, 0.0f);
    EXPECT_EQ(icon.glow, 0.0f);
    screen.MouseDown(BoardMiddle(icon));
    screen.MouseUp(BoardMiddle(icon));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Soundtracks:press"});
    screen.AcceptMessage(Message("EndPause"));
    // The speed given during the pause was kept, so the rope sets off as soon as the pause ends,
    // and the hover begins to glow.
    screen.Update(0.1f);
    EXPECT_NE(icon.rope1->bend, 0.0f);
    EXPECT_GT(icon.glow, 0.0f);
}

TEST_F(ExtrasTest, DeveloperReloadRebuildsAndKeepsEarlierLinks)
{
    ExtrasWidget screen("Extras", nullptr);
    Load(screen, Links("<Link name=\"Screensaver\" path=\"Extras/Screensaver.txt\"/>"));
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before the reload reads it.
    std::ofstream(kExtrasWidgetSettingsFile) << "<Extras>" << Icon("Wallpapers", 300, Rope(1))
                                             << Links("<Link name=\"Wallpapers\" path=\"Extras/Wallpapers\"/>")
                                             << "</Extras>";
    screen.AcceptMessage(Message("KeyPress", "114"));
    EXPECT_TRUE(screen.Icons().empty()); // only in developer mode
    gameInfo.setGlobalBool("DevMode", true);
    // The developer mode alone is not enough: of the two keys tried, 114 reloads and 115 does
    // nothing.
    screen.AcceptMessage(Message("KeyPress", "115"));
    EXPECT_TRUE(screen.Icons().empty());
    screen.AcceptMessage(Message("KeyPress", "114"));
    ASSERT_EQ(screen.Icons().size(), 1u);
    // The reload replaces icons but adds links: Screensaver comes from the first load and
    // Wallpapers from the file.
    EXPECT_EQ(screen.Links().size(), 2u);
    screen.Update(0.01f);
    EXPECT_TRUE(screen.Icons()[0]->layers[0]->IsShown()); // it appeared
}

// ---- the picture viewer ---------------------------------------------------------------------

class ViewerTest : public ExtrasTest
{
protected:
    // The viewer stands at (100, 100) and is as large as the pictures, so a screen point less 100
    // is the pixel that the hit mask is asked for.
    std::unique_ptr<SmoothTextureIconWidget> Viewer(const std::string& pictures)
    {
        return peripherytest::FromXml<SmoothTextureIconWidget>(
            "<SmoothTextureIconWidget name=\"Preview\"><position x=\"100\" y=\"100\" width=\"40\" height=\"40\"/>"
            "<BorderPos x=\"-5\" y=\"-5\"/><Pictures>" + pictures + "</Pictures></SmoothTextureIconWidget>");
    }
};

TEST_F(ViewerTest, RestingShowsEachPictureASecondThenFadesBack)
{
    shelf.Add("p0", Picture(40, 40, true));
    shelf.Add("p1", Picture(40, 40));
    shelf.Add("p2", Picture(40, 40));
    auto viewer = Viewer("<Picture textureId=\"p0\"/><Picture textureId=\"p1\"/><Picture textureId=\"p2\"/>");
    // x = 110 is pixel 10, in the clear half that ends at 19. x = 130 is pixel 30 and opaque.
    viewer->MouseMove(IPoint(110, 120)); // a clear pixel of the first picture
    EXPECT_FALSE(viewer->hovered);
    viewer->MouseMove(IPoint(130, 120));
    ASSERT_TRUE(viewer->hovered);
    std::vector<int> shown;
    // 35 steps of 0.1 s make 3.5 s, enough for three pictures of one second each and the return to
    // the first. Only changes are noted, so the list shows the order and not the frames.
    for (int i = 0; i < 35; ++i) {
        viewer->Update(0.1f);
        if (shown.empty() || shown.back() != viewer->pictureIndex)
            shown.push_back(viewer->pictureIndex);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_FLOAT_EQ(viewer->brightness, 1.0f);
    viewer->MouseMove(IPoint(0, 0));
    // Two steps of 0.1 s take the brightness from 1 down to 0. The further second lets the change
    // back to the first picture finish.
    viewer->Update(0.1f);
    viewer->Update(0.1f);
    EXPECT_FLOAT_EQ(viewer->brightness, 0.0f);
    for (int i = 0; i < 10; ++i)
        viewer->Update(0.1f);
    EXPECT_EQ(viewer->look->GetCurrentState().texture, shelf.Find("p0"));
    EXPECT_EQ(viewer->pictureIndex, 0);

    // Without a picture only the frame is left.
    auto empty = Viewer("");
    // Without pictures there is no look at all, so both the mouse and the update have to work with
    // a null pointer.
    EXPECT_EQ(empty->look, nullptr);
    empty->MouseMove(IPoint(110, 110));
    empty->Update(0.5f);
    EXPECT_FALSE(empty->hovered);
}

// ---- the cross-promotion panel --------------------------------------------------------------

class MoreGamesTest : public ExtrasTest
{
protected:
    // The base fixture has already made the folders and entered "work", so "../brand/" is its
    // neighbour. The pictures are copies of real files from the source tree, because here they are
    // loaded by path and not by name from the shelf.
    MoreGamesTest()
    {
        fs::create_directories(folder / "brand");
        for (const char* name : {"game1.png", "button_normal.png"})
            fs::copy_file(fs::path(HM_SOURCE_DIR) / "screenbranding/advertisement" / name, folder / "brand" / name);
        SetBrandingFolder("../brand/");
    }
    // The branding folder is a setting of the whole process, so it is put back for later tests.
    ~MoreGamesTest() override { SetBrandingFolder(kMbgBrandingFolder); }

    static std::string Switches(const std::string& attributes) { return "<r><settings " + attributes + "/></r>"; }
    // The default picture path uses backslashes while the button below uses forward slashes, so
    // both spellings are covered.
    static std::string Entry(const std::string& name, const std::string& picture = "..\\brand\\game1.png")
    {
        return "<link name=\"" + name + "\" mainTexture=\"" + picture +
               "\"><Description><line font=\"f\">" + name + "</line></Description></link>";
    }
    static std::string Button(const std::string& element)
    {
        return "<" + element + " x=\"0\" y=\"0\" yBound=\"9\" type=\"MBGButton\"><Textures normal=\"../brand/button_normal.png\""
               " active=\"../brand/button_normal.png\" pressed=\"../brand/button_normal.png\"/></" + element + ">";
    }

    // Wraps the parts into the four texts the panel takes, in the order switches, settings, links
    // and resources. Without a layout of its own a test gets three places, at x = 10, 200 and 400.
    void Load(MoreBrevantGamesWidget& panel, const std::string& switches, const std::string& links,
              const std::string& resources, const std::string& layout = "")
    {
        std::vector<char> s = Chars(switches);
        std::vector<char> settings = Chars(
            "<r><Item type=\"IfNoButtonTexture\" x=\"0\" y=\"0\" yBound=\"1\" textureId=\"board\"/>"
            "<Item type=\"MBGCloud\" x=\"100\" y=\"0\" yBound=\"0\" textureId=\"cloud\" speed=\"100\"/><Settings>" +
            (layout.empty() ? "<icons count=\"3\"><icon x=\"10\" y=\"300\" dir=\"right\"/>"
                              "<icon x=\"200\" y=\"300\" dir=\"left\"/><icon x=\"400\" y=\"300\" dir=\"left\"/></icons>"
                            : layout) +
            "</Settings></r>");
        std::vector<char> l = Chars(links);
        std::vector<char> r = Chars(resources);
        panel.LoadSettingsTexts(s, settings, l, r);
    }
    // A has three web links, B has none, and C has two that must not be opened: a file address and
    // one that looks like a command option.
    static std::string Links3()
    {
        return "<r><link name=\"A\"><trackingLink value=\"https://example.org/a1\"/>"
               "<trackingLink value=\"https://example.org/a2\"/><trackingLink value=\"https://example.org/a3\"/></link>"
               "<link name=\"B\"/><link name=\"C\"><trackingLink value=\"file:///etc/passwd\"/>"
               "<trackingLink value=\"-x\"/></link>"
               "<ButtonLink><trackingLink value=\"https://example.org/b\"/></ButtonLink></r>";
    }
};

TEST_F(MoreGamesTest, SwitchesChooseTheBigButton)
{
    // Elements exist for modes 1 and 2 only, which leaves mode 3 without a button to show.
    const std::string all = "<r>" + Button("TryMoreGames") + Button("TryMoreGamesAtSite") + "</r>";
    // The site switch wins over the logo switch when both are on. Values are compared with their
    // case: "True" does not turn the big button on, so the site switch has nothing to work with
    // and the mode is 0.
    const struct { std::string switches; int mode; bool button; } cases[] = {
        {"mbg_links=\"true\" mbg_BigButton=\"true\" mbg_BigButton_with_site=\"true\" mbg_BigButton_with_logo=\"true\"", 2, true},
        {"mbg_links=\"true\" mbg_BigButton=\"true\"", 1, true},
        {"mbg_links=\"true\" mbg_BigButton=\"True\" mbg_BigButton_with_site=\"true\"", 0, false},
        // Mode 3 without its element: no button.
        {"mbg_links=\"true\" mbg_BigButton=\"true\" mbg_BigButton_with_logo=\"true\"", 0, false},
        // Links off: no button built, whatever the mode.
        {"mbg_links=\"false\" mbg_BigButton=\"true\"", 1, false},
    };
    for (const auto& c : cases) {
        MoreBrevantGamesWidget panel("MoreBrevantGames", nullptr);
        Load(panel, Switches(c.switches), "<r/>", all);
        EXPECT_EQ(panel.mode, c.mode) << c.switches;
        EXPECT_EQ(panel.BigButtonShown(), c.button) << c.switches;
        // The back button does not depend on the switches, so the player can leave the panel in
        // each of these cases.
        EXPECT_NE(panel.backButton, nullptr);
    }
}

TEST_F(MoreGamesTest, IconsTakeTheLayoutInResourceOrderAndSlideInOnce)
{
    MoreBrevantGamesWidget panel("MoreBrevantGames", nullptr);
    Load(panel, Switches("mbg_links=\"true\""), Links3(),
         "<r>" + Entry("C") + Entry("X") + Entry("A") + Entry("B") + "</r>");
    ASSERT_EQ(panel.icons.size(), 3u);
    // The list keeps the order of the links, but the places go by the order of the resources: C
    // takes the first, A the second, B the third. X has no link and uses up no place. Each place
    // waits 0.1 s longer than the one before.
    const struct { const char* name; int x; float delay; } expected[] = {{"A", 200, 0.1f}, {"B", 400, 0.2f}, {"C", 10, 0.0f}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(panel.icons[i]->name, expected[i].name);
        EXPECT_EQ(panel.icons[i]->position.x, expected[i].x);
        EXPECT_NEAR(panel.icons[i]->startDelay, expected[i].delay, 1e-6f);
        EXPECT_EQ(panel.icons[i]->state, 0);
    }
    panel.AcceptMessage(Message("Appear"));
    panel.Update(0.05f);
    EXPECT_EQ(panel.icons[2]->appearTime, 0.05f); // C at once
    EXPECT_EQ(panel.icons[0]->appearTime, 0.0f);
    // One more second covers the longest delay of 0.2 s and the slide, after which state 2 means
    // at rest.
    for (int i = 0; i < 20; ++i)
        panel.Update(0.05f);
    for (const auto& icon : panel.icons)
        EXPECT_EQ(icon->state, 2);
    // A second "Appear" waits for the delay and shows the icon at rest.
    panel.AcceptMessage(Message("Appear"));
    // State 1 lasts from "Appear" until the icon is at rest. 0.25 s passes B's delay of 0.2 s, and
    // the short step after it is enough to finish, so the slide is not played again.
    EXPECT_EQ(panel.icons[1]->state, 1);
    panel.Update(0.25f);
    panel.Update(0.01f);
    EXPECT_EQ(panel.icons[1]->state, 2);

    // The cloud wraps in from the right.
    shelf.Add("cloud", Picture(200, 50));
    MoreBrevantGamesWidget clouds("MoreBrevantGames", nullptr);
    Load(clouds, Switches(""), "<r/>", "<r/>");
    renderDevice.SetLogicalSize(1024, 768);
    MBGCloud* cloud = nullptr;
    for (const auto& item : clouds.items)
        if (item->type == "MBGCloud")
            cloud = static_cast<MBGCloud*>(item.get());
    ASSERT_NE(cloud, nullptr);
    // -300 is the cloud's x of 100 and its width of 200, negated, the last offset at which it
    // stays. 0.02 s at speed 100 moves it 2 further left, and it comes back at 1024 + 200 = 1224.
    cloud->offset = -300.0f;
    cloud->Update(0.0f);
    EXPECT_EQ(cloud->offset, -300.0f);
    cloud->Update(0.02f);
    EXPECT_EQ(cloud->offset, 1224.0f);
}

TEST_F(MoreGamesTest, ClicksOpenOnlyWebLinks)
{
    MoreBrevantGamesWidget panel("MoreBrevantGames", nullptr);
    Load(panel, Switches("mbg_links=\"true\""), Links3(), "<r>" + Entry("A") + Entry("B") + Entry("C") + "</r>");
    // The icons have to finish sliding first, so that their positions are at rest when the clicks
    // are aimed at them.
    panel.AcceptMessage(Message("Appear"));
    for (int i = 0; i < 20; ++i)
        panel.Update(0.05f);
    // Presses 5 pixels inside the icon and releases at a point of the caller's choice, so the same
    // steps serve for a full click and for one that is dragged off.
    auto click = [&](const MBGIcon& icon, const IPoint& release) {
        const IPoint at(icon.position.x + 5, icon.position.y + 5);
        panel.MouseMove(at);
        panel.MouseDown(at);
        panel.MouseMove(release);
        panel.MouseUp(release);
    };
    const MBGIcon& a = *panel.icons[0];
    std::set<std::string> seen;
    // A click opens one of A's three links, not all of them. Thirty clicks are enough for each
    // link to turn up, and the set drops the repeats.
    for (int i = 0; i < 30; ++i) {
        opened.clear();
        click(a, IPoint(a.position.x + 5, a.position.y + 5));
        ASSERT_EQ(opened.size(), 1u);
        seen.insert(opened[0]);
    }
    panel.Update(0.0f);
    EXPECT_FALSE(panel.notice.Visible());
    EXPECT_EQ(seen, (std::set<std::string>{"https://example.org/a1", "https://example.org/a2", "https://example.org/a3"}));
    // Released off the icon: nothing.
    opened.clear();
    click(a, IPoint(0, 0));
    EXPECT_TRUE(opened.empty());
    // No links, or links that are not web links: the click sounds, nothing opens.
    sounds.samples.clear();
    click(*panel.icons[1], IPoint(panel.icons[1]->position.x + 5, panel.icons[1]->position.y + 5));
    panel.Update(0.0f);
    EXPECT_FALSE(panel.notice.Visible()) << "an icon without links tries none";
    click(*panel.icons[2], IPoint(panel.icons[2]->position.x + 5, panel.icons[2]->position.y + 5));
    panel.Update(0.0f);
    EXPECT_TRUE(panel.notice.Visible()) << "a refused link tells the player";
    click(*panel.icons[2], IPoint(panel.icons[2]->position.x + 5, panel.icons[2]->position.y + 5));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(std::count(sounds.samples.begin(), sounds.samples.end(), "ButtonClick"), 3);
    EXPECT_NE(log.Text().find("is not opened: not an http(s) link"), std::string::npos);
    // The hit test is strict on every side.
    EXPECT_FALSE(a.HitTest(a.position));
    EXPECT_TRUE(a.HitTest(IPoint(a.position.x + 1, a.position.y + 1)));
}

TEST_F(MoreGamesTest, EntriesBeyondTheLayoutAndPicturesOutsideTheBrandingAreLeftOut)
{
    MoreBrevantGamesWidget panel("MoreBrevantGames", nullptr);
    // The layout says 3 but lists two places. A takes the first even though its picture is
    // refused, B takes the second, and C is left without one.
    Load(panel, Switches("mbg_links=\"true\""), Links3(),
         "<r>" + Entry("A", "../../etc/passwd") + Entry("B") + Entry("C") + "</r>",
         "<icons count=\"3\"><icon x=\"1\" y=\"1\" dir=\"right\"/><icon x=\"2\" y=\"2\" dir=\"right\"/></icons>");
    panel.AcceptMessage(Message("Appear"));
    EXPECT_EQ(panel.icons[0]->picture, nullptr);
    EXPECT_EQ(panel.icons[0]->state, 0); // no picture
    EXPECT_EQ(panel.icons[1]->state, 1);
    EXPECT_EQ(panel.icons[2]->state, 0); // no place left
    const std::string text = log.Text();
    EXPECT_NE(text.find("is not a file of the branding folder"), std::string::npos);
    EXPECT_NE(text.find("beyond the layout's places"), std::string::npos);
    // 1.5 s is more than the icons need to slide in, so an icon without a picture stays at state 0
    // for good and not just at first.
    for (int i = 0; i < 30; ++i)
        panel.Update(0.05f);
    EXPECT_EQ(panel.icons[0]->state, 0);

    // "Release" keeps the big button and the switches.
    panel.AcceptMessage(Message("Release"));
    EXPECT_TRUE(panel.icons.empty());
    EXPECT_EQ(panel.backButton, nullptr);
    EXPECT_TRUE(panel.linksEnabled);
}

TEST(UsedMemoryLine, MegabytesAndThreeDigitKilobytes)
{
    // 123456789 bytes are 120563 whole kilobytes: 117 megabytes of 1024 and 755 left over. 1049600
    // bytes are 1025 kilobytes, and the remaining 1 is padded to 001.
    EXPECT_EQ(FormatUsedMemory(123456789), "Used memory: 117 755K");
    EXPECT_EQ(FormatUsedMemory(1049600), "Used memory: 1 001K");
}

} // namespace
