// Mouse mapping, wheel steps, keys and the key map, through the window
// procedure and the input functions.
#include "app/AppWindow.h"
#include "app/Application.h"
#include "core/File.h"
#include "app/Input.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Message.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One call that reached the recording target: the callback's short name, its number (wheel step or
// key code, otherwise 0) and the mouse position, which stays a default IPoint for wheel and key
// events. Tests compare whole vectors of these, so order, count and content must all match.
struct Event
{
    std::string kind;
    int value;
    IPoint point;
    bool operator==(const Event& o) const
    {
        return kind == o.kind && value == o.value && point.x == o.point.x && point.y == o.point.y;
    }
};

// gtest finds this operator when a comparison fails and prints readable events instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Event& e)
{
    return os << e.kind << "(" << e.value << " @" << e.point.x << "," << e.point.y << ")";
}

// Stands in for the application as receiver of input and appends what it is told to events. Left
// and right buttons arrive through the same callbacks, so a recorded "down" doesn't tell which
// button it was. It records even while locked is true; holding events back is up to the input
// functions, which is what the locked tests check.
class RecordingTarget : public Core::InputTarget
{
public:
    bool IsInputLocked() override { return locked; }
    void MouseMove(const IPoint& p) override { events.push_back({"move", 0, p}); }
    void MouseDown(const IPoint& p) override { events.push_back({"down", 0, p}); }
    void MouseUp(const IPoint& p) override { events.push_back({"up", 0, p}); }
    void MouseDoubleClick(const IPoint& p) override { events.push_back({"double", 0, p}); }
    void MouseWheel(int step) override { events.push_back({"wheel", step, IPoint()}); }
    void KeyPress(int code) override { events.push_back({"key", code, IPoint()}); }

    bool locked = false;
    std::vector<Event> events;
};

// Input state, message queue and input target are shared by the whole process, so the fixture
// clears the first two before and after a test and swaps its own target in for the duration.
class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Core::InputState::Clear();
        Core::messageManager.ClearAll();
        previous = Core::GetInputTarget();
        Core::SetInputTarget(&target);
    }
    void TearDown() override
    {
        // The target is a member of this fixture and dies with it, so the pointer to it must be
        // replaced before the fixture goes away.
        Core::SetInputTarget(previous);
        Core::messageManager.ClearAll();
        Core::InputState::Clear();
    }

    // Lists the publishers of the messages still waiting, in queue order. Nothing here dispatches
    // them, so the names add up over a test.
    std::vector<std::string> QueuedNames() const
    {
        std::vector<std::string> names;
        for (const Message& m : Core::messageManager.queued())
            names.push_back(m.publisher);
        return names;
    }

    RecordingTarget target;
    Core::InputTarget* previous = nullptr;
};

// Logical y is counted from the bottom, starting at the last pixel row. In the wide area one pixel
// is 1024/960 = 768/720 = 1.0667 logical units and fractions are cut off: x 1119 gives 959 *
// 1.0667 = 1022.9, so 1022, and y 360 gives (719 - 360) * 1.0667 = 382.9, so 382. Points in a side
// bar aren't clamped: x 100 gives -60 * 1.0667 = -64.
TEST(InputMapping, BackBufferPixelsBecomeLogicalCoordinatesWithYUp)
{
    struct Case
    {
        const char* what;
        Core::ScreenArea area;
        int x, y;
        int lx, ly;
    };
    // 16:9 back buffer of 1280x720 showing a 1024x768 screen: side bars of
    // 160 pixels, the logical screen 960 pixels wide.
    const Core::ScreenArea wide{160.0f, 1120.0f, 0.0f, 720.0f};
    const Core::ScreenArea exact{0.0f, 1024.0f, 0.0f, 768.0f};
    const Case cases[] = {
        {"left side bar", wide, 100, 360, -64, 382},
        {"left edge of the screen", wide, 160, 719, 0, 0},
        {"right edge", wide, 1119, 0, 1022, 766},
        {"bottom row", exact, 0, 767, 0, 0},
        {"top row", exact, 1023, 0, 1023, 767},
        {"middle", exact, 512, 384, 512, 383},
    };
    for (const Case& c : cases) {
        const IPoint p = Core::MapToLogical(c.x, c.y, c.area, 1024, 768);
        EXPECT_EQ(p.x, c.lx) << c.what;
        EXPECT_EQ(p.y, c.ly) << c.what;
    }
}

// A logical point sent back through the mapping lands on itself, on screens
// wider, narrower and larger than the logical one (an input feed's points).
TEST(InputMapping, BackBufferPointsOfLogicalPointsMapBackToThem)
{
    // A screen smaller than the logical one has no pixel for some points:
    // those land one point off.
    const Core::ScreenArea areas[] = {{160.0f, 1120.0f, 0.0f, 720.0f},
                                      {0.0f, 1024.0f, 0.0f, 768.0f},
                                      {0.0f, 1600.0f, 0.0f, 1200.0f},
                                      {0.0f, 1280.0f, 32.0f, 992.0f}};
    for (const Core::ScreenArea& area : areas)
        for (const IPoint logical : {IPoint(0, 0), IPoint(1023, 767), IPoint(512, 383), IPoint(177, 600), IPoint(1, 1)}) {
            const IPoint pixel = Core::MapToBackBuffer(logical, area, 1024, 768);
            const IPoint back = Core::MapToLogical(pixel.x, pixel.y, area, 1024, 768);
            // Of the four areas just the first, 720 rows high, is below 768 and gets a slack of 1;
            // the others must return the exact point.
            const int slack = area.yEnd - area.yStart < 768.0f ? 1 : 0;
            EXPECT_LE(std::abs(back.x - logical.x), slack) << area.xEnd << " " << logical.x;
            EXPECT_LE(std::abs(back.y - logical.y), slack) << area.yEnd << " " << logical.y;
        }
}

// A step is 120 units and the remainder stays in wheelAccum with its sign. 360 gives three steps,
// 60 + 60 a fourth, and -250 gives two steps back with -10 left over.
TEST_F(InputTest, WheelPassesWholeStepsAndKeepsTheRest)
{
    Core::OnMouseWheel(360);
    Core::OnMouseWheel(60);
    EXPECT_EQ(target.events.size(), 3u);
    Core::OnMouseWheel(60);
    Core::OnMouseWheel(-250);
    const std::vector<Event> expected = {{"wheel", 1, {}}, {"wheel", 1, {}}, {"wheel", 1, {}},
                                         {"wheel", 1, {}}, {"wheel", -1, {}}, {"wheel", -1, {}}};
    EXPECT_EQ(target.events, expected);
    EXPECT_EQ(Core::wheelAccum, -10);

    // Locked input still uses the movement up, but passes nothing on.
    target.events.clear();
    target.locked = true;
    // The -10 left from above plus 130 makes exactly one step, which is used up without an event,
    // so the remainder is 0. Without that, movement made under a lock would come out as steps
    // after unlocking.
    Core::OnMouseWheel(130);
    EXPECT_TRUE(target.events.empty());
    EXPECT_EQ(Core::wheelAccum, 0);
}

TEST_F(InputTest, ButtonsIgnoreRepeatsAndLockedInputKeepsOnlyMoves)
{
    // The button functions take no position; they report the one stored here.
    Core::InputState::mousePos = IPoint(5, 6);
    Core::OnLeftButtonDown();
    Core::OnLeftButtonDown();
    Core::OnRightButtonUp();   // never went down
    Core::OnLeftButtonUp();
    Core::OnRightButtonDown();
    EXPECT_TRUE(Core::InputState::IsRightButtonDown());
    // Five calls give three events: the second left press and the right release without a press
    // are dropped. The last "down" is the right button.
    const std::vector<Event> expected = {{"down", 0, {5, 6}}, {"up", 0, {5, 6}}, {"down", 0, {5, 6}}};
    EXPECT_EQ(target.events, expected);

    target.events.clear();
    target.locked = true;
    // The release isn't passed on, yet the button state must still change, or the button would
    // seem held once the lock ends.
    Core::OnRightButtonUp();
    Core::OnDoubleClick();
    Core::OnKeyPress(65);
    EXPECT_FALSE(Core::InputState::IsRightButtonDown());
    EXPECT_TRUE(target.events.empty());
}

// A key press reaches the target twice: KeyDown as the negative code, Char as the positive one.
// The pair for Escape leaves a single message in the queue.
TEST_F(InputTest, EscapeAndEnterQueueTheirMessagesEvenWhenLocked)
{
    Core::AppWindow window;
    Platform::WindowMessage key;
    key.type = Platform::WindowMessageType::KeyDown;
    key.code = 27;
    window.HandleMessage(key);
    EXPECT_TRUE(Core::InputState::IsKeyDown(27));
    key.type = Platform::WindowMessageType::Char;
    window.HandleMessage(key);
    const std::vector<Event> expected = {{"key", -27, {}}, {"key", 27, {}}};
    EXPECT_EQ(target.events, expected);
    EXPECT_EQ(QueuedNames(), std::vector<std::string>({"Escape"}));

    target.locked = true;
    key.code = 13;
    // Under the lock the Char message still queues "Enter", while the target's count stays at the
    // two events from before.
    window.HandleMessage(key);
    EXPECT_EQ(QueuedNames(), std::vector<std::string>({"Escape", "Enter"}));
    EXPECT_EQ(target.events.size(), 2u);

    key.type = Platform::WindowMessageType::KeyUp;
    key.code = 27;
    // Releases are tracked under the lock too, so a key can't stay marked as down.
    window.HandleMessage(key);
    EXPECT_FALSE(Core::InputState::IsKeyDown(27));
}

// Both routes only raise switchPending, which the test lowers by hand in between. Another system
// key (65) or a size change without maximising must leave it alone.
TEST_F(InputTest, AltEnterAndMaximisingAskForAModeSwitch)
{
    Core::AppWindow window;
    Platform::WindowMessage m;
    m.type = Platform::WindowMessageType::SysKeyDown;
    m.code = 65;
    window.HandleMessage(m);
    EXPECT_FALSE(window.switchPending);
    m.code = 13;
    window.HandleMessage(m);
    EXPECT_TRUE(window.switchPending);

    window.switchPending = false;
    // A fresh message drops the key code 13, so the result depends on the size fields alone.
    m = Platform::WindowMessage();
    m.type = Platform::WindowMessageType::Size;
    window.HandleMessage(m);
    EXPECT_FALSE(window.switchPending);
    m.maximized = true;
    window.HandleMessage(m);
    EXPECT_TRUE(window.switchPending);
}

// Adds a real Application for its key map. The tests change the current folder to find their data,
// so the starting folder is remembered and restored.
class KeyMapTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof(buffer)), nullptr);
        home = buffer;
        app.reset(new Core::Application(nullptr, 0, false, nullptr));
        app->saveImageInfo = false;
        // Set again after the application is built, so that events go to the recorder whatever
        // target is installed by then.
        Core::SetInputTarget(&target);
    }
    void TearDown() override
    {
        // The application goes first, while the recorder is still in place; the base class then
        // puts the earlier target back.
        app.reset();
        SetCurrentDir(home);
        InputTest::TearDown();
    }

    std::string home;
    std::unique_ptr<Core::Application> app;
};

// Reads the log back from disk, so it sees what has been written to the file so far.
std::string LogText()
{
    std::ifstream in(appLog.GetPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// keyScripts is indexed by key code and holds script text, so loading works before a Lua state
// exists; running a script needs the state opened below.
TEST_F(KeyMapTest, KeysZeroToNinetyGetTheirScripts)
{
    ASSERT_TRUE(SetCurrentDir(std::string(HM_TEST_DATA) + "/app/keymap"));
    app->LoadKeyMap();
    EXPECT_EQ(app->keyScripts[90], "pressed = (pressed or 0) + 90");
    EXPECT_EQ(app->keyScripts[65], "pressed = (pressed or 0) + 65");   // the later entry wins
    EXPECT_EQ(app->keyScripts[0], "nokey = 1");                        // no key attribute: code 0
    for (int code = 1; code < 91; ++code) {
        if (code != 65 && code != 90 && code != '1') {
            EXPECT_TRUE(app->keyScripts[code].empty()) << code;
        }
    }

    // Pressing Z runs its script; the press still reaches the layers.
    Core::OpenLuaState();
    Core::AppWindow window;
    Platform::WindowMessage m;
    m.type = Platform::WindowMessageType::KeyDown;
    m.code = 90;
    window.HandleMessage(m);
    m.code = 65;
    window.HandleMessage(m);
    m.code = 91;   // beyond the table: no script
    window.HandleMessage(m);
    m.code = '1';  // a script with an error is reported, the key goes on
    window.HandleMessage(m);
    lua_State* L = Core::GetLuaState();
    lua_getglobal(L, "pressed");
    // Z adds 90 and A adds 65 to the same global: 155. Codes 91 and '1' leave it unchanged.
    EXPECT_EQ(lua_tointeger(L, -1), 155);
    lua_pop(L, 1);
    const std::vector<Event> expected = {{"key", -90, {}}, {"key", -65, {}}, {"key", -91, {}},
                                         {"key", -'1', {}}};
    EXPECT_EQ(target.events, expected);
    Core::CloseLuaState();
}

// The missing map has to be tested first: both halves share one log, and the error of the broken
// map contains the very word whose absence is checked.
TEST_F(KeyMapTest, MissingKeyMapIsSilentAndABrokenOneIsLogged)
{
    const std::string logPath = std::string(HM_BINARY_DIR) + "/test_input_keymap_log.htm";
    appLog.Open(logPath, true);

    ASSERT_TRUE(SetCurrentDir(std::string(HM_TEST_DATA) + "/app/nokeymap"));
    app->LoadKeyMap();
    EXPECT_EQ(LogText().find("KeyMap"), std::string::npos);

    ASSERT_TRUE(SetCurrentDir(std::string(HM_TEST_DATA) + "/app/badkeymap"));
    app->LoadKeyMap();
    EXPECT_NE(LogText().find("Can't load KeyMap.xml!"), std::string::npos);
    for (const std::string& s : app->keyScripts)
        EXPECT_TRUE(s.empty());
}

} // namespace
