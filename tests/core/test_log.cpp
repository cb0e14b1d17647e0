/*
 * Compares the HTML log byte for byte with strings built from a fixed header, time stamp and
 * trailer. The fixture gives a test its own folder and UTC as time zone, and FixedClock stops the
 * time, so the stamp is a constant. Tests that compare the whole file keep their LogFile in an
 * inner block, because the trailer is written when the object goes out of scope. The last test
 * drives the global appLog instead and has to put its path, clock and hook back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/Log.h"

namespace
{
    const char* const kHeader =
        "<Title>Log File</Title>"
        "<Html> <Body BgColor = Cornsilk>"
        "<B><Font Size = 3 Color = DarkBlue Face = Verdana>Log file</B><BR>";
    // The instant of FixedClock, day before month. The brackets around the date are raw, while
    // brackets in logged text are escaped.
    const char* const kStamp =
        "<B><Font Size = 1 Color = DarkGreen Face = Verdana><01.02.2026 - 03:04:05> </Font></B>";
    const char* const kTrailer = "</Font> </P> </Body> </Html>";

    std::time_t FixedClock()
    {
        return 1769915045; // 2026-02-01 03:04:05 UTC
    }

    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
    // empty string.
    std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    bool Exists(const std::string& path)
    {
        return access(path.c_str(), F_OK) == 0;
    }

    // A scratch folder and a fixed time zone, so time stamps are known.
    class FoundationLog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // mkdtemp replaces the X characters in place, so this must be a writable array and not
            // a pointer to a literal.
            char tmpl[] = "/tmp/hm_logtest_XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(tmpl));
            dir = tmpl;
            path = dir + "/log.htm";
            // The value is copied before setenv, which may invalidate the pointer from getenv. The
            // separate flag tells an unset TZ from an empty one.
            const char* tz = std::getenv("TZ");
            hadTz = tz != nullptr;
            if (tz)
                savedTz = tz;
            setenv("TZ", "UTC0", 1);
            tzset();
        }

        void TearDown() override
        {
            if (hadTz)
                setenv("TZ", savedTz.c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
            // The file goes first, since rmdir only removes an empty folder.
            std::remove(path.c_str());
            rmdir(dir.c_str());
        }

        std::string dir, path, savedTz;
        bool hadTz = false;
    };
}

TEST_F(FoundationLog, FileBytesOfOneRun)
{
    {
        // Leaves content behind that opening with truncate must drop: "old run" is absent from the
        // expected bytes.
        std::FILE* old = std::fopen(path.c_str(), "w");
        std::fputs("old run", old);
        std::fclose(old);

        LogFile log;
        log.SetClock(&FixedClock);
        log.Open(path, true);
        log.Write("Start", "Green");
        log.WriteBlack("<b>as text</b>");
        log.WriteError("Title", "went wrong");
        log.LogError("oops");
        log.WritePlain("System info");
    }
    // One row for each call above, in order. LogError is an error line titled ERROR, and
    // WritePlain is the only one without a stamp.
    const std::string expected = std::string(kHeader)
        + kStamp + "<Font Size = 1 Color = Green Face = Verdana>Start</Font><BR>"
        + kStamp + "<Font Size = 1 Color = Black Face = Verdana>&lt;b&gt;as text&lt;/b&gt;</Font><BR>"
        + kStamp + "<B><Font Size = 1 Color = Red Face = Verdana>Title : </B></Font>"
                   "<Font Size = 1 Color = Black Face = Verdana>went wrong</Font><BR>"
        + kStamp + "<B><Font Size = 1 Color = Red Face = Verdana>ERROR : </B></Font>"
                   "<Font Size = 1 Color = Black Face = Verdana>oops</Font><BR>"
        + "<Font Size = 1 Color = Black Face = Verdana>System info</Font><BR>"
        + kTrailer;
    EXPECT_EQ(expected, ReadAll(path));
}

// Names read from files reach the log as they are: markup in them stays
// text, control bytes and bytes that are not UTF-8 show as escapes.
TEST_F(FoundationLog, NamesFromFilesCannotBreakTheMarkup)
{
    // Tab, CR and LF pass unchanged, while other control bytes and DEL become \xNN. The case with
    // a NUL gives its length, 14, because a plain literal would end at the NUL. Valid UTF-8 of
    // two, three and four bytes stays as it is; in a broken sequence each byte is escaped on its
    // own.
    const struct
    {
        std::string raw, written;
    } cases[] = {
        {"Textures\\Tree.png", "Textures\\Tree.png"},
        {"a<b>&c", "a&lt;b&gt;&amp;c"},
        {"</Font><Script>x</Script>", "&lt;/Font&gt;&lt;Script&gt;x&lt;/Script&gt;"},
        {"tab\tline\r\nend", "tab\tline\r\nend"},
        {std::string("nul\0bell\a\x1b[0m\x7f", 14), "nul\\x00bell\\x07\\x1B[0m\\x7F"},
        {"\xd0\xa1\xd0\xbb\xd0\xbe\xd0\xb9 \xe2\x82\xac \xf0\x9f\x8c\xbb", "\xd0\xa1\xd0\xbb\xd0\xbe\xd0\xb9 \xe2\x82\xac \xf0\x9f\x8c\xbb"},
        {"\xff\xfe", "\\xFF\\xFE"},
        {"cut \xe2\x82", "cut \\xE2\\x82"},            // a sequence cut short
        {"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80", // overlong, surrogate, above U+10FFFF
         "\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.written, LogSafeText(c.raw)) << c.raw;

    {
        // The cases above call the escaping directly; this block shows that titles, texts and
        // plain lines all go through it.
        LogFile log;
        log.SetClock(&FixedClock);
        log.Open(path, true);
        log.WriteError("<i>\x01", "&\xff");
        log.WritePlain("<p>");
    }
    EXPECT_EQ(std::string(kHeader) + kStamp + "<B><Font Size = 1 Color = Red Face = Verdana>&lt;i&gt;\\x01 : </B></Font>"
                  "<Font Size = 1 Color = Black Face = Verdana>&amp;\\xFF</Font><BR>"
                  "<Font Size = 1 Color = Black Face = Verdana>&lt;p&gt;</Font><BR>" + kTrailer,
              ReadAll(path));
}

// A line repeating the one before is written once; its repeats are counted
// and the count comes before the next different line, or at the end. Lines
// of another kind, colour or title are not repeats.
TEST_F(FoundationLog, RepeatedLinesAreWrittenOnceThenCounted)
{
    {
        LogFile log;
        log.SetClock(&FixedClock);
        log.Open(path, true);
        // Five equal lines give one line and a count of 4. The count appears only when the green
        // "idle" arrives, as its number is not known earlier.
        for (int i = 0; i < 5; ++i)
            log.WriteBlack("idle");
        log.Write("idle", "Green");
        log.WritePlain("idle");
        log.WritePlain("idle");
        log.LogError("slow");
        log.LogError("slow");
        // Same text as the line before but another title, so the count for "slow" is closed and a
        // new line starts.
        log.WriteError("Other", "slow");
        log.WriteBlack("once");
        log.WriteBlack("last");
        // No different line follows, so closing the log has to write this count, ahead of the
        // trailer.
        log.WriteBlack("last");
    }
    const auto line = [](const std::string& color, const std::string& text) {
        return std::string(kStamp) + "<Font Size = 1 Color = " + color + " Face = Verdana>" + text + "</Font><BR>";
    };
    // A count line is gray and stamped, even after plain lines, which have no stamp themselves.
    const auto count = [&](int n) {
        return line("Gray", "(the line above came " + std::to_string(n) + (n == 1 ? " more time)" : " more times)"));
    };
    const auto error = [](const std::string& title, const std::string& text) {
        return std::string(kStamp) + "<B><Font Size = 1 Color = Red Face = Verdana>" + title + " : </B></Font>" +
               "<Font Size = 1 Color = Black Face = Verdana>" + text + "</Font><BR>";
    };
    const std::string expected = std::string(kHeader) + line("Black", "idle") + count(4) + line("Green", "idle") +
                                 "<Font Size = 1 Color = Black Face = Verdana>idle</Font><BR>" + count(1) +
                                 error("ERROR", "slow") + count(1) + error("Other", "slow") + line("Black", "once") +
                                 line("Black", "last") + count(1) + kTrailer;
    EXPECT_EQ(expected, ReadAll(path));
}

TEST_F(FoundationLog, RunsAppendWithoutTruncate)
{
    // Each run adds a complete document, so the second header follows directly on the first
    // trailer.
    for (int run = 0; run < 2; ++run)
    {
        LogFile log;
        log.SetClock(&FixedClock);
        log.Open(path, false);
        log.WritePlain("run");
    }
    const std::string oneRun = std::string(kHeader)
        + "<Font Size = 1 Color = Black Face = Verdana>run</Font><BR>" + kTrailer;
    EXPECT_EQ(oneRun + oneRun, ReadAll(path));
}

TEST_F(FoundationLog, LinesBeforeOpenAreLost)
{
    {
        LogFile log;
        log.Write("lost", "Green");
        log.WriteError("lost", "lost");
        log.WritePlain("lost");
    }
    EXPECT_FALSE(Exists(path));
    // rmdir succeeds only on an empty folder, which also rules out files under other names. The
    // folder is made again for the block below.
    EXPECT_EQ(0, rmdir(dir.c_str())) << "the folder is still empty";
    ASSERT_EQ(0, mkdir(dir.c_str(), 0700));

    {
        // Early lines are dropped, not queued: a later Open writes the header, and nothing but the
        // trailer follows it.
        LogFile log;
        log.WritePlain("lost");
        log.Open(path, false);
    }
    EXPECT_EQ(std::string(kHeader) + kTrailer, ReadAll(path));
}

TEST_F(FoundationLog, UnwritablePathDropsLines)
{
    LogFile log;
    // Open must neither create the missing folders nor make the later writes fail.
    log.Open(dir + "/no/such/folder/log.htm", true);
    log.Write("x", "Black");
    log.WriteError("t", "x");
    EXPECT_FALSE(Exists(dir + "/no"));
}

TEST_F(FoundationLog, LinesFromManyThreadsStayWhole)
{
    const int threads = 8, lines = 150;
    {
        LogFile log;
        log.SetClock(&FixedClock);
        log.Open(path, true);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&log, t] {
                for (int i = 0; i < lines; ++i)
                {
                    // The thread and line numbers make every text unique, so no line is folded
                    // into a repeat count. The 200 filler letters, "d" for thread 3, make the
                    // lines long and show whose text got mixed in.
                    const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i)
                                           + std::string(200, char('a' + t));
                    if (i % 2)
                        log.WriteBlack(text);
                    else
                        log.WriteError("T" + std::to_string(t), text);
                }
            });
        // The workers hold a reference to the log, so they must end before the block destroys it.
        for (std::thread& w : workers)
            w.join();
    }
    std::string content = ReadAll(path);
    ASSERT_EQ(0u, content.find(kHeader));
    content.erase(0, std::string(kHeader).size());
    ASSERT_GE(content.size(), std::string(kTrailer).size());
    EXPECT_EQ(kTrailer, content.substr(content.size() - std::string(kTrailer).size()));
    content.erase(content.size() - std::string(kTrailer).size());

    // Every piece between line ends is exactly one line as written.
    std::vector<int> next(threads, 0);
    int count = 0;
    std::size_t pos = 0;
    while (pos < content.size())
    {
        const std::size_t end = content.find("</Font><BR>", pos);
        ASSERT_NE(std::string::npos, end);
        const std::string line = content.substr(pos, end - pos);
        // 11 is the length of "</Font><BR>". An error title ends in "</Font>" too, but "<Font"
        // follows there, so the search does not stop at it.
        pos = end + 11;
        bool matched = false;
        for (int t = 0; t < threads && !matched; ++t)
        {
            const int i = next[t];
            const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i)
                                   + std::string(200, char('a' + t));
            const std::string expected = (i % 2)
                ? std::string(kStamp) + "<Font Size = 1 Color = Black Face = Verdana>" + text
                : std::string(kStamp) + "<B><Font Size = 1 Color = Red Face = Verdana>T" + std::to_string(t)
                      + " : </B></Font><Font Size = 1 Color = Black Face = Verdana>" + text;
            if (line == expected)
            {
                matched = true;
                ++next[t];
            }
        }
        ASSERT_TRUE(matched) << "torn or reordered line: " << line.substr(0, 160);
        ++count;
    }
    EXPECT_EQ(threads * lines, count);
}

namespace
{
    // The hook is a plain function without access to the test's locals, so what it receives is
    // kept here.
    std::vector<std::pair<std::string, std::string>> boxes;

    void RecordBox(const std::string& caption, const std::string& text)
    {
        boxes.emplace_back(caption, text);
    }
}

TEST_F(FoundationLog, ShowErrorBoxLogsAndAsksThePlatformForABox)
{
    const std::string savedPath = appLog.GetPath();
    appLog.SetClock(&FixedClock);
    appLog.Open(path, true);

    // Without a hook the error is only logged.
    ASSERT_EQ(nullptr, GetErrorBoxHook());
    ShowErrorBox("first");
    boxes.clear();
    SetErrorBoxHook(&RecordBox);
    ShowErrorBox("Resource missing");
    ShowError("XML", "a.xml: Error while parsing XML-file");
    // Logged under the title ERROR but shown in no box, which is why only two boxes are expected.
    LogErrorText("plain error");
    SetErrorBoxHook(nullptr);

    appLog.SetClock(nullptr);
    // Appends, so that what the log held before this test is kept. It also moves appLog off the
    // scratch file before that is read.
    appLog.Open(savedPath, false);

    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("Error!", boxes[0].first);
    EXPECT_EQ("Resource missing", boxes[0].second);
    EXPECT_EQ("XML", boxes[1].first);

    const std::string red = "<B><Font Size = 1 Color = Red Face = Verdana>";
    const std::string black = "</B></Font><Font Size = 1 Color = Black Face = Verdana>";
    // No trailer at the end: appLog was opened on another path, not destroyed.
    const std::string expected = std::string(kHeader)
        + kStamp + red + "Error! : " + black + "first</Font><BR>"
        + kStamp + red + "Error! : " + black + "Resource missing</Font><BR>"
        + kStamp + red + "XML : " + black + "a.xml: Error while parsing XML-file</Font><BR>"
        + kStamp + red + "ERROR : " + black + "plain error</Font><BR>";
    EXPECT_EQ(expected, ReadAll(path));
}
