/*
 * Checks that a report writes its text in red to the log and raises the active player's counter,
 * and that a report made while an exception unwinds the stack changes neither.
 */
#include "base/CrashReport.h"

#include "base/GameInfo.h"

#include "../core/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct ReportsDuringUnwinding {
    // Runs between the throw and the catch, so the report is made with an exception in flight.
    ~ReportsDuringUnwinding() { ReportAssertion("Assertion failed", "while unwinding", "Unwind.cpp", 1); }
};

TEST(ReportAssertion, OneRedLineAndACountPerReport)
{
    filestest::LogCapture log;
    gameInfo.setActivePlayer("assertion test profile");
    gameInfo.setLocalInt("NumOfAssert", 0);

    ReportAssertion("Assertion failed", "No such object Fence", "src/Shop.cpp", 73);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Color = Red"), std::string::npos);
    EXPECT_NE(text.find("Assertion failed: No such object Fence\n\nsrc/Shop.cpp, line 73</Font>"), std::string::npos)
        << text;

    ReportAssertion("Assertion failed", "b", "f", 2);
    ReportAssertion("Assertion failed", "c", "f", 3);
    EXPECT_EQ(gameInfo.getLocalInt("NumOfAssert", 0), 3);

    try {
        ReportsDuringUnwinding reporter;
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {
    }
    // The fourth report came from the destructor, so the count stays at 3.
    EXPECT_EQ(gameInfo.getLocalInt("NumOfAssert", 0), 3);
    EXPECT_EQ(log.Text().find("while unwinding"), std::string::npos);
}

} // namespace
