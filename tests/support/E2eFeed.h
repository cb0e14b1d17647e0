// Writing the input feed of an end-to-end run (HM_INPUT_FEED, see
// docs/testing.md): frame-stamped lines, a click as a player makes it, and a
// feed written step by step, each step's frames after the last one's.
#pragma once

#include <filesystem>
#include <string>

namespace e2erun {

// A press and release at the logical point (y from the bottom): the pointer
// moves there at `frame`, goes down two frames later and up two after that.
inline std::string Click(int frame, int x, int y)
{
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " move" + at + std::to_string(frame + 2) + " down" + at +
           std::to_string(frame + 4) + " up" + at;
}

// A feed written step by step from a first frame (by default the first one
// after the load screen's click, see PastLoadScreen): every step stands some
// frames after the one before, and a wait holds the count until the log
// writes its line, so the steps after it stand at fixed distances from the
// state it waits for.
class FeedSteps
{
public:
    explicit FeedSteps(long first = 70) : frame(first) {}

    // Frames of game time to let pass.
    FeedSteps& Pass(int frames)
    {
        frame += frames;
        return *this;
    }
    // One feed line at the current frame ("move X Y", "shot FILE", ...);
    // the next step comes a frame later.
    FeedSteps& Line(const std::string& what)
    {
        text += std::to_string(frame) + " " + what + "\n";
        return Pass(1);
    }
    // Holds the feed until the log writes a line holding `line`.
    FeedSteps& Wait(const std::string& line) { return Line("wait " + line); }
    // A click at the logical point (see Click); the next step comes six
    // frames after it began.
    FeedSteps& Click(int x, int y)
    {
        text += e2erun::Click(static_cast<int>(frame), x, y);
        return Pass(6);
    }
    FeedSteps& Move(int x, int y) { return Line("move " + std::to_string(x) + " " + std::to_string(y)); }
    // A key press by its virtual-key code (27 is Escape).
    FeedSteps& Key(int code) { return Line("key " + std::to_string(code)); }
    // A screen's test action ("win", "find").
    FeedSteps& Test(const std::string& action) { return Line("test " + action); }
    // A screenshot (PPM) of the frame.
    FeedSteps& Shot(const std::filesystem::path& file) { return Line("shot " + file.string()); }

    long Frame() const { return frame; }
    // The lines so far.
    const std::string& Text() const { return text; }
    // The lines so far and a quit two frames on.
    std::string Quit() const { return text + std::to_string(frame + 2) + " quit\n"; }

private:
    long frame;
    std::string text;
};

} // namespace e2erun
