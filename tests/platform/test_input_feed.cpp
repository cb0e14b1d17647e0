// Mouse and key input read from a feed file: its lines, the frames its
// events come in, the points mapped to window pixels, and the pictures it
// asks for.
#include "platform/Events.h"
#include "platform/InputFeed.h"
#include "core/Log.h"
#include "core/LogLineWatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using Platform::FeedEvent;
using Platform::WindowMessage;
using Platform::WindowMessageType;

// A file's whole text ("" when it cannot be read).
std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class InputFeed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::InitEvents());
        Drain();
    }
    void TearDown() override
    {
        Platform::StopInputFeed();
        Drain();
        unsetenv("HM_INPUT_FEED");
    }
    static std::vector<WindowMessage> Drain()
    {
        std::vector<WindowMessage> out;
        WindowMessage m;
        while (Platform::PollMessage(m))
            out.push_back(m);
        return out;
    }
};

TEST_F(InputFeed, LinesAreReadInFrameOrderAndBadOnesAreNamed)
{
    std::vector<std::string> errors;
    const auto events = Platform::ParseInputFeed("# a comment\n"
                                                 "20 up 5 6\n"
                                                 "10 move 1 2   # to the button\n"
                                                 "\n"
                                                 "10 down 3 4\n"
                                                 "30 wheel -2\n"
                                                 "40 shot /tmp/a.ppm\n"
                                                 "50 quit\n"
                                                 "x move 1 2\n"
                                                 "-1 move 1 2\n"
                                                 "60 jump 1 2\n"
                                                 "60 move 1\n"
                                                 "60 move 1 2 3\n"
                                                 "60 wheel 5000\n"
                                                 "60 move 1 999999\n"
                                                 "60 rdown 7 8\n",
                                                 &errors);
    struct Expect {
        long frame;
        FeedEvent::Kind kind;
        int x, y;
    };
    const Expect expected[] = {{10, FeedEvent::Move, 1, 2},  {10, FeedEvent::Down, 3, 4},
                               {20, FeedEvent::Up, 5, 6},    {30, FeedEvent::Wheel, 0, 0},
                               {40, FeedEvent::Shot, 0, 0},  {50, FeedEvent::Quit, 0, 0},
                               {60, FeedEvent::RightDown, 7, 8}};
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].frame, expected[i].frame) << i;
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].x, expected[i].x) << i;
        EXPECT_EQ(events[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(events[3].notches, -2);
    EXPECT_EQ(events[4].file, "/tmp/a.ppm");
    ASSERT_EQ(errors.size(), 7u);
    EXPECT_EQ(errors[0], "line 9: expected a frame number and an event");
    EXPECT_EQ(errors[2], "line 11: unknown event \"jump\"");
    EXPECT_EQ(errors[3], "line 12: bad arguments of \"move\"");
}

TEST_F(InputFeed, EventsComeInTheirFrameAtTheMappedPixels)
{
    // The window shows the logical screen upside down at twice its size.
    Platform::StartInputFeedFromText("0 move 10 20\n2 down 10 20\n2 up 11 21\n3 rdown 1 1\n3 rup 1 1\n"
                                     "4 wheel 2\n5 quit\n6 ddown 10 20\n",
                                     [](int x, int y, int& wx, int& wy) {
                                         wx = 2 * x;
                                         wy = 1536 - 2 * y;
                                     });
    ASSERT_TRUE(Platform::InputFeedRunning());
    std::vector<std::vector<WindowMessage>> frames;
    for (int frame = 0; frame < 7; ++frame) {
        Platform::FeedInputFrame();
        frames.push_back(Drain());
    }
    ASSERT_EQ(frames[0].size(), 1u);
    EXPECT_EQ(frames[0][0].type, WindowMessageType::MouseMove);
    EXPECT_EQ(frames[0][0].x, 20);
    EXPECT_EQ(frames[0][0].y, 1496);
    EXPECT_TRUE(frames[1].empty());
    // A button moves the mouse to its point first.
    ASSERT_EQ(frames[2].size(), 4u);
    EXPECT_EQ(frames[2][1].type, WindowMessageType::LeftDown);
    EXPECT_EQ(frames[2][2].x, 22);
    EXPECT_EQ(frames[2][3].type, WindowMessageType::LeftUp);
    ASSERT_EQ(frames[3].size(), 4u);
    EXPECT_EQ(frames[3][1].type, WindowMessageType::RightDown);
    EXPECT_EQ(frames[3][3].type, WindowMessageType::RightUp);
    ASSERT_EQ(frames[4].size(), 1u);
    EXPECT_EQ(frames[4][0].type, WindowMessageType::Wheel);
    EXPECT_EQ(frames[4][0].delta, 240);
    ASSERT_EQ(frames[5].size(), 1u);
    EXPECT_EQ(frames[5][0].type, WindowMessageType::Close);
    // The second press of a double click comes as the window's double click.
    ASSERT_EQ(frames[6].size(), 2u);
    EXPECT_EQ(frames[6][1].type, WindowMessageType::LeftDoubleClick);
}

TEST_F(InputFeed, KeysArePressedAndReleasedAsTheKeyboardDoes)
{
    std::vector<std::string> errors;
    const auto events = Platform::ParseInputFeed("3 key 27\n"
                                                 "3 key 65   # A\n"
                                                 "4 key\n"
                                                 "4 key 0\n"
                                                 "4 key 7\n"
                                                 "4 key 256\n"
                                                 "4 key -27\n"
                                                 "4 key 27 1\n"
                                                 "4 key Escape\n",
                                                 &errors);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, FeedEvent::Key);
    EXPECT_EQ(events[0].key, 27);
    EXPECT_EQ(events[1].key, 65);
    ASSERT_EQ(errors.size(), 7u);
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i], "line " + std::to_string(i + 3) + ": bad arguments of \"key\"");

    // Escape comes as its key and its character, a letter as its key only.
    Platform::StartInputFeedFromText("1 key 27\n1 key 65\n", nullptr);
    Platform::FeedInputFrame();
    EXPECT_TRUE(Drain().empty());
    Platform::FeedInputFrame();
    const auto got = Drain();
    struct Expect {
        WindowMessageType type;
        int code;
    };
    const Expect expected[] = {{WindowMessageType::KeyDown, 27}, {WindowMessageType::Char, 27},
                               {WindowMessageType::KeyUp, 27},   {WindowMessageType::KeyDown, 65},
                               {WindowMessageType::KeyUp, 65}};
    ASSERT_EQ(got.size(), std::size(expected));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, expected[i].type) << i;
        EXPECT_EQ(got[i].code, expected[i].code) << i;
    }
}

TEST_F(InputFeed, AHeldKeyStaysDownUntilItIsReleased)
{
    std::vector<std::string> errors;
    const auto events = Platform::ParseInputFeed("1 hold 16\n1 release 16\n2 hold\n2 release 0\n", &errors);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, FeedEvent::Hold);
    EXPECT_EQ(events[1].kind, FeedEvent::Release);
    EXPECT_EQ(events[1].key, 16);
    EXPECT_EQ(errors.size(), 2u);

    Platform::StartInputFeedFromText("1 hold 16\n1 type F\n1 release 16\n", nullptr);
    Platform::FeedInputFrame();
    Platform::FeedInputFrame();
    const auto got = Drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, WindowMessageType::KeyDown);
    EXPECT_EQ(got[0].code, 16);
    EXPECT_EQ(got[1].type, WindowMessageType::Char);
    EXPECT_EQ(got[1].code, 'F');
    EXPECT_EQ(got[2].type, WindowMessageType::KeyUp);
    EXPECT_EQ(got[2].code, 16);
}

TEST_F(InputFeed, TypedTextComesAsCharacters)
{
    std::vector<std::string> errors;
    const auto events = Platform::ParseInputFeed("2 type q\n"
                                                 "3 type\n"
                                                 "3 type a b\n"
                                                 "3 type 0123456789012345678901234567890123\n",
                                                 &errors);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, FeedEvent::Type);
    EXPECT_EQ(events[0].text, "q");
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "line 2: bad arguments of \"type\"");

    Platform::StartInputFeedFromText("0 type q1\n", nullptr);
    Platform::FeedInputFrame();
    const auto got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, WindowMessageType::Char);
    EXPECT_EQ(got[0].code, 'q');
    EXPECT_EQ(got[1].code, '1');
}

TEST_F(InputFeed, ATestLineRunsTheActionRegisteredForItsWordInItsFrame)
{
    std::vector<std::string> errors;
    const auto events = Platform::ParseInputFeed("4 test win\n4 test\n4 test a b c\n4 test take Key\n", &errors);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, FeedEvent::Test);
    EXPECT_EQ(events[0].text, "win");
    EXPECT_EQ(events[1].text, "take Key");
    EXPECT_EQ(errors.size(), 2u);

    int wins = 0;
    // The action may take itself away, as a level that is won does.
    Platform::RegisterFeedTestAction("win", [&wins] {
        ++wins;
        Platform::UnregisterFeedTestAction("win");
    });
    Platform::StartInputFeedFromText("1 test win\n2 test win\n", nullptr);
    Platform::FeedInputFrame();
    EXPECT_EQ(wins, 0);
    Platform::FeedInputFrame();
    EXPECT_EQ(wins, 1);
    Platform::FeedInputFrame();   // nobody offers "win" any more: logged, nothing runs
    EXPECT_EQ(wins, 1);
    EXPECT_TRUE(Drain().empty());   // no window message comes of it
}

TEST_F(InputFeed, AnActionClicksAndDragsAsTheMouseDoesFromItsFrameOnEvenWhileAWaitHoldsAndReadsItsArgument)
{
    std::string argument;
    Platform::RegisterFeedTestAction("press", [&argument] {
        argument = Platform::FeedTestArgument();
        Platform::FeedClickAt(10, 20);
        Platform::FeedDrag(1, 2, 3, 4);
    });
    // A wait that holds the feed's own frames does not hold the action's.
    Platform::StartInputFeedFromText("1 test press there\n2 wait what never comes\n3 key 27\n", nullptr);
    std::vector<std::vector<WindowMessage>> frames;
    for (int frame = 0; frame < 11; ++frame) {
        Platform::FeedInputFrame();
        frames.push_back(Drain());
    }
    Platform::UnregisterFeedTestAction("press");
    EXPECT_EQ(argument, "there");
    // The mouse's messages of a frame, as (type, x, y).
    using T = WindowMessageType;
    auto mouse = [&frames](int frame) {
        std::vector<std::tuple<T, int, int>> out;
        for (const WindowMessage& m : frames[frame])
            if (m.type == T::MouseMove || m.type == T::LeftDown || m.type == T::LeftUp)
                out.emplace_back(m.type, m.x, m.y);
        return out;
    };
    using M = std::vector<std::tuple<T, int, int>>;
    // Both moves in the action's frame; the click's press two frames on,
    // then the drag's; the releases at their points; the key waits.
    EXPECT_EQ(mouse(1), (M{{T::MouseMove, 10, 20}, {T::MouseMove, 1, 2}}));
    for (const auto& frame : frames)
        for (const WindowMessage& m : frame)
            EXPECT_NE(m.type, T::KeyDown);
    EXPECT_EQ(mouse(3), (M{{T::MouseMove, 10, 20}, {T::LeftDown, 10, 20}, {T::MouseMove, 1, 2}, {T::LeftDown, 1, 2}}));
    EXPECT_EQ(mouse(5), (M{{T::MouseMove, 10, 20}, {T::LeftUp, 10, 20}}));
    EXPECT_EQ(mouse(7), (M{{T::MouseMove, 3, 4}}));
    EXPECT_EQ(mouse(9), (M{{T::MouseMove, 3, 4}, {T::LeftUp, 3, 4}}));
    EXPECT_TRUE(mouse(2).empty() && mouse(4).empty() && mouse(10).empty());
}

TEST_F(InputFeed, ADrivenFeedPlaysItsChunksFromTheFrameEachComesAndHoldsBetweenThem)
{
    char folder[] = "/tmp/hm_feed_chunksXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    setenv("HM_INPUT_FEED", folder, 1);
    ASSERT_TRUE(Platform::StartInputFeed(nullptr));
    auto write = [&dir](int number, const std::string& text) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06d.feed", number);
        std::ofstream(dir + "/part") << text;
        std::rename((dir + "/part").c_str(), (dir + name).c_str());
    };
    // Nothing to play yet: the game holds at frame 0.
    EXPECT_TRUE(Platform::FeedHolds());
    EXPECT_TRUE(Platform::FeedHolds());
    write(1, "0 move 1 1\n2 pass\n");
    EXPECT_FALSE(Platform::FeedHolds());
    int ran = 0;
    for (; !Platform::FeedHolds() && ran < 10; ++ran)
        Platform::FeedInputFrame();
    EXPECT_EQ(ran, 3);   // frames 0, 1 and 2
    EXPECT_EQ(Drain().size(), 1u);
    // The next chunk's frames count from the frame it is taken at (3); its
    // wait holds it until the log writes the text.
    write(2, "1 wait ready\n1 down 5 5\n");
    EXPECT_FALSE(Platform::FeedHolds());
    for (int i = 0; i < 4; ++i)
        Platform::FeedInputFrame();
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(Platform::FeedHolds());
    appLog.WriteBlack("the board is ready");
    Platform::FeedInputFrame();
    EXPECT_EQ(Platform::FeedFrame(), 4);
    EXPECT_EQ(Drain().size(), 2u);   // the move to the press's point and the press
    EXPECT_TRUE(Platform::FeedHolds());
    std::filesystem::remove_all(dir);
}

// HM_FEED_REAL_TIME=1 plays a driven feed as a player's game runs: a chunk
// is taken when it comes and the game is never held for the next, every
// frame is drawn whatever HM_FEED_DRAW_EVERY says, and a test action's
// clicks are left to the display's pointer. The feed's own "point" says
// where a logical point lies in the window.
TEST_F(InputFeed, OnRealTimeNothingHoldsEveryFrameIsDrawnAndTheActionsClickNothing)
{
    char folder[] = "/tmp/hm_feed_realXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string logFile = ::testing::TempDir() + "hm_feed_real_" + std::to_string(::getpid()) + ".htm";
    const std::string previous = appLog.GetPath();
    appLog.Open(logFile, true);
    setenv("HM_INPUT_FEED", folder, 1);
    setenv("HM_FEED_REAL_TIME", "1", 1);
    setenv("HM_FEED_DRAW_EVERY", "16", 1);
    ASSERT_TRUE(Platform::StartInputFeed([](int x, int y, int& wx, int& wy) {
        wx = x + 100;
        wy = 768 - y;
    }));
    unsetenv("HM_FEED_REAL_TIME");
    unsetenv("HM_FEED_DRAW_EVERY");
    EXPECT_TRUE(Platform::FeedOnRealTime());
    Platform::RegisterFeedTestAction("press", [] { Platform::FeedClickAt(10, 20); });
    std::string drawn;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Platform::FeedHolds());
        Platform::FeedInputFrame();
        Platform::FeedGameTime(0.125f);
        drawn += Platform::FeedFrameDrawn() ? '+' : '-';
    }
    std::ofstream(dir + "/part") << "0 test press\n1 test point 10,20\n1 test point 10;20\n";
    std::rename((dir + "/part").c_str(), (dir + "/000001.feed").c_str());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Platform::FeedHolds());
        Platform::FeedInputFrame();
        drawn += Platform::FeedFrameDrawn() ? '+' : '-';
    }
    Platform::UnregisterFeedTestAction("press");
    EXPECT_EQ(drawn, "++++++++");
    EXPECT_TRUE(Drain().empty());   // the press's click came to nothing
    const std::string log = FileText(logFile);
    EXPECT_NE(log.find("a test action's pointer input is left to the display's pointer"), std::string::npos) << log;
    EXPECT_NE(log.find("the point (10, 20) is at (110, 748) of the window"), std::string::npos) << log;
    EXPECT_NE(log.find("\"point\" takes X,Y, not \"10;20\""), std::string::npos) << log;
    // The chunk's note tells the game time the frames took.
    EXPECT_NE(log.find("chunk 1 played at frame 6, game time 0.500 s"), std::string::npos) << log;
    Platform::StopInputFeed();
    EXPECT_FALSE(Platform::FeedOnRealTime());
    appLog.Open(previous, false);
    std::remove(logFile.c_str());
    std::filesystem::remove_all(dir);
}

TEST_F(InputFeed, AWaitHoldsItsFrameUntilTheLogWritesItsTextAfterTheWaitBefore)
{
    std::vector<std::string> errors;
    const auto events = Platform::ParseInputFeed("3 wait the dog sits  \n3 wait\n", &errors);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, FeedEvent::Wait);
    EXPECT_EQ(events[0].text, "the dog sits");
    EXPECT_EQ(errors.size(), 1u);

    Platform::StartInputFeedFromText("1 wait dog sits\n1 move 5 6\n1 wait dog sits\n2 shot a.ppm\n", nullptr);
    appLog.WriteBlack("the dog sits");   // before frame 1: it counts for the first wait
    Platform::FeedInputFrame();
    Platform::FeedInputFrame();
    EXPECT_EQ(Platform::FeedFrame(), 0);   // frame 1 waits
    EXPECT_EQ(Drain().size(), 1u);   // the move after the first wait
    // The second wait needs a line of its own; an error line is none.
    for (int i = 0; i < 3; ++i)
        Platform::FeedInputFrame();
    appLog.LogError("dog sits");
    Platform::FeedInputFrame();
    EXPECT_EQ(Platform::FeedFrame(), 0);
    std::thread([] { appLog.WritePlain("the dog sits again"); }).join();
    Platform::FeedInputFrame();
    EXPECT_EQ(Platform::FeedFrame(), 1);   // frame 1's lines ran on: the wait is over
    EXPECT_EQ(Platform::TakeFeedShot(), "");
    Platform::FeedInputFrame();
    EXPECT_EQ(Platform::FeedFrame(), 2);
    EXPECT_EQ(Platform::TakeFeedShot(), "a.ppm");
}

// A wait the log never meets holds the run; the log says after a minute of
// frames what it waits for, and that line of its own does not meet the
// wait. After two minutes the feed gives up: an error line names the wait
// and the window is closed, and the feed's later lines never run.
TEST_F(InputFeed, AWaitNeverMetIsNamedAndEndsTheRunAfterTwoMinutesOfFrames)
{
    const std::string file = ::testing::TempDir() + "hm_feed_wait_" + std::to_string(::getpid()) + ".htm";
    const std::string previous = appLog.GetPath();
    appLog.Open(file, true);
    Platform::StartInputFeedFromText("1 wait Tom hunts\n2 shot a.ppm\n", nullptr);
    auto logText = [&file] { return FileText(file); };
    for (int i = 0; i < 3600 + 2; ++i)
        Platform::FeedInputFrame();
    std::string text = logText();
    EXPECT_NE(text.find("waited for \"Tom hunts\" 3600 frames and still waits"), std::string::npos) << text;
    EXPECT_TRUE(Drain().empty());
    // The notice did not meet the wait; a line of the game's would have.
    EXPECT_EQ(Platform::FeedFrame(), 0);
    for (int i = 0; i < 3600; ++i)
        Platform::FeedInputFrame();
    text = logText();
    EXPECT_NE(text.find("7200 frames; it gives up and ends the run"), std::string::npos) << text;
    const std::vector<WindowMessage> queued = Drain();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, WindowMessageType::Close);
    appLog.WriteBlack("Tom hunts");
    for (int i = 0; i < 3; ++i)
        Platform::FeedInputFrame();
    appLog.Open(previous, false);
    std::remove(file.c_str());
    EXPECT_EQ(Platform::TakeFeedShot(), "");
}

// A program's own watch on the log outlives a feed that stops or starts
// without waits; a feed with waits takes the watch and gives it back empty.
void OwnWatch(const std::string&) {}

TEST_F(InputFeed, StoppingAFeedLeavesAProgramsOwnLogWatchInPlace)
{
    SetLogLineWatch(&OwnWatch);
    Platform::StopInputFeed();
    Platform::StartInputFeedFromText("1 move 5 6\n", nullptr);
    Platform::StopInputFeed();
    EXPECT_EQ(GetLogLineWatch(), &OwnWatch);
    Platform::StartInputFeedFromText("1 wait dog sits\n", nullptr);
    EXPECT_NE(GetLogLineWatch(), &OwnWatch);
    Platform::StopInputFeed();
    EXPECT_EQ(GetLogLineWatch(), nullptr);
    SetLogLineWatch(nullptr);
}

TEST_F(InputFeed, AShotIsTakenOnceInItsFrameAndFramesCountFromZero)
{
    EXPECT_EQ(Platform::FeedFrame(), -1);   // no feed runs
    Platform::StartInputFeedFromText("1 shot first.ppm\n1 shot second.ppm\n", nullptr);
    Platform::FeedInputFrame();
    EXPECT_EQ(Platform::FeedFrame(), 0);
    EXPECT_EQ(Platform::TakeFeedShot(), "");
    Platform::FeedInputFrame();
    EXPECT_EQ(Platform::FeedFrame(), 1);
    // Two in one frame: the last one names the file.
    EXPECT_EQ(Platform::TakeFeedShot(), "second.ppm");
    EXPECT_EQ(Platform::TakeFeedShot(), "");
}

TEST_F(InputFeed, TheVariableTurnsTheFeedOnAndAnUnreadableFileLeavesItOff)
{
    EXPECT_FALSE(Platform::StartInputFeed(nullptr));
    EXPECT_FALSE(Platform::InputFeedRunning());
    char name[] = "/tmp/hm_feed_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(name) << "0 move 3 4\n";
    setenv("HM_INPUT_FEED", name, 1);
    EXPECT_TRUE(Platform::StartInputFeed(nullptr));
    Platform::FeedInputFrame();
    const auto got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].x, 3);
    // Over the size limit: no feed.
    std::ofstream(name) << std::string((1 << 20) + 1, '#');
    EXPECT_FALSE(Platform::StartInputFeed(nullptr));
    EXPECT_FALSE(Platform::InputFeedRunning());
    std::remove(name);
    setenv("HM_INPUT_FEED", "/nonexistent/feed.txt", 1);
    EXPECT_FALSE(Platform::StartInputFeed(nullptr));
}

// HM_FEED_DRAW_EVERY=N draws the first of every N frames fed, waiting
// frames counted, every frame with a shot and every frame that moves the
// pointer; without it, or with a value it cannot use (logged), every frame
// is drawn.
TEST_F(InputFeed, OnlyEveryNthFrameAndTheShotsAreDrawnWhenTheVariableAsksForIt)
{
    char name[] = "/tmp/hm_feed_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(name) << "1 move 10 10\n2 shot a.ppm\n4 wait the gate opens\n";
    setenv("HM_INPUT_FEED", name, 1);
    const std::string logFile = ::testing::TempDir() + "hm_feed_draw_" + std::to_string(::getpid()) + ".htm";
    const std::string previous = appLog.GetPath();
    auto logged = [&logFile] {
        return FileText(logFile).find("HM_FEED_DRAW_EVERY is not a number from 1 to 60") != std::string::npos;
    };
    struct Case
    {
        const char* every;   // nullptr: unset
        std::string drawn;   // frame by frame, '+' drawn
        bool error;
        std::string loading; // the frames of the loading before them
    };
    const Case cases[] = {
        {nullptr, "++++++++++", false, "++++++"},
        {"1", "++++++++++", false, "++++++"},
        // Frames 0 1 2 3, then 4 six times over: the move in frame 1, the
        // shot in frame 2, then the wait holds frame 4 and the frames it
        // holds count on.
        {"4", "+++-+---+-", false, "+---+-"},
        {"3", "++++--+--+", false, "+--+--"},
        {"0", "++++++++++", true, "++++++"},
        {"4x", "++++++++++", true, "++++++"},
    };
    for (const Case& c : cases) {
        if (c.every)
            setenv("HM_FEED_DRAW_EVERY", c.every, 1);
        else
            unsetenv("HM_FEED_DRAW_EVERY");
        appLog.Open(logFile, true);
        ASSERT_TRUE(Platform::StartInputFeed(nullptr));
        EXPECT_EQ(logged(), c.error) << (c.every ? c.every : "unset");
        std::string loading;
        for (int i = 0; i < 6; ++i)
            loading += Platform::FeedLoadingFrameDrawn() ? '+' : '-';
        EXPECT_EQ(loading, c.loading) << (c.every ? c.every : "unset");
        std::string drawn;
        for (int i = 0; i < 10; ++i) {
            Platform::FeedInputFrame();
            drawn += Platform::FeedFrameDrawn() ? '+' : '-';
            Platform::TakeFeedShot();
        }
        EXPECT_EQ(drawn, c.drawn) << (c.every ? c.every : "unset");
        Platform::StopInputFeed();
    }
    unsetenv("HM_FEED_DRAW_EVERY");
    appLog.Open(previous, false);
    std::remove(logFile.c_str());
    std::remove(name);
}

TEST_F(InputFeed, PicturesAreWrittenTopRowFirst)
{
    // Two rows, bottom row red, top row blue, as the back buffer is read.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const std::string file = "/tmp/hm_feed_shot_" + std::to_string(getpid()) + ".ppm";
    ASSERT_TRUE(Platform::WritePpm(file, 2, 2, rgba));
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string header = "P6\n2 2\n255\n";
    ASSERT_EQ(s.str().size(), header.size() + 12);
    EXPECT_EQ(s.str().substr(0, header.size()), header);
    EXPECT_EQ(s.str().substr(header.size(), 6), std::string("\0\0\xff\0\0\xff", 6));
    std::remove(file.c_str());
    EXPECT_FALSE(Platform::WritePpm(file, 3, 2, rgba));
    EXPECT_FALSE(Platform::WritePpm("/nonexistent/x.ppm", 2, 2, rgba));
}

} // namespace
