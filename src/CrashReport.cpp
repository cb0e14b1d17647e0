/*
 * Logs a failed check and counts it in the profile.
 */
#include "CrashReport.h"

#include "GameInfo.h"

#include "core/Log.h"

#include <exception>

void ReportAssertion(const std::string& caption, const std::string& message, const std::string& file, int line)
{
    if (std::uncaught_exceptions() > 0)
        return;
    appLog.Write(caption + ": " + message + "\n\n" + file + ", line " + std::to_string(line), "Red");
    // A missing counter reads as 0, so the first report stores 1.
    gameInfo.setLocalInt("NumOfAssert", gameInfo.getLocalInt("NumOfAssert", 0) + 1);
}
