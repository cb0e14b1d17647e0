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
    // The software renderer draws in the calling thread, with no rasterizer
    // thread of its own. Mesa 22.3's llvmpipe frees a finished scene's fence
    // on the drawing thread as soon as it reads the fence's count as
    // complete, while the rasterizer thread that completed it may still be
    // unlocking the fence's mutex: that late unlock writes into freed memory,
    // and a game run under a busy machine's load died of it now and then
    // ("free(): corrupted unsorted chunks", a pointer with its low half
    // zeroed). Without rasterizer threads there is no such race; CTest runs
    // one test program per core anyway, so the CPU time is the same, and the
    // pictures are the same with any number of threads.
    setenv("LP_NUM_THREADS", "0", 0);
    // The tests count the lines the program writes: each stands on its own
    // (the log's own tests switch the counting of repeats on for theirs).
    appLog.SetRepeatsCounted(false);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    Platform::CheckLeaksBeforeExit();
    return result;
}
