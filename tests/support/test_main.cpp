// Shared entry of the test programs.
#include "platform/LeakCheck.h"

#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Tests draw offscreen and play into OpenAL Soft's null output unless the
    // environment asks for something else.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // CTest runs one test program per core, and the games the end-to-end
    // tests start run beside them: one rasterizer thread each for the
    // software renderer (by default it starts one per core in every process,
    // which only adds switching when every core is busy). The pictures are
    // the same with any number of threads.
    setenv("LP_NUM_THREADS", "1", 0);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    Platform::CheckLeaksBeforeExit();
    return result;
}
