// Shared entry of the test programs.
#include "core/Log.h"
#include "platform/LeakCheck.h"

#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Tests draw offscreen and play into OpenAL Soft's null output unless the
    // environment asks for something else.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // A drawing call on a thread that does not own the GL context ends the
    // program, naming the call (platform/GlDevice.h).
    setenv("HM_GL_THREAD_ABORT", "1", 0);
    // The tests count the lines the program writes: each stands on its own
    // (the log's own tests switch the counting of repeats on for theirs).
    appLog.SetRepeatsCounted(false);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    Platform::CheckLeaksBeforeExit();
    return result;
}
