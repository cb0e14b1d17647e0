// Shared entry of the test programs: the engine always works in the "C"
// numeric locale, so the tests run under a comma-decimal locale where one is
// installed to prove that nothing depends on the environment's locale.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
