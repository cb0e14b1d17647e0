#pragma once
// Shared set-up of the hub widget tests: an active player profile, a test
// picture shelf with sounds and cursor recorded, and a log to read.

#include "base/GameInfo.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "core/Random.h"

#include <memory>

namespace hubtest {

class HubTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The render fixture points the log at its own file: ours comes after.
        log.reset(new filestest::LogCapture());
        gameInfo.setActivePlayer("hub widget test");
        gameInfo.globals.erase("StartCash");
        gameInfo.globals.erase("priceMul");
        gameInfo.SetPremiumMode(false);
        Core::messageManager.ClearAll();
        SeedRandom(7);
    }
    void TearDown() override
    {
        Core::messageManager.ClearAll();
        gameInfo.globals.erase("StartCash");
        gameInfo.globals.erase("priceMul");
        log.reset();
        RenderTest::TearDown();
    }
    std::string Log() const { return log->Text(); }

    std::unique_ptr<filestest::LogCapture> log;
    controlstest::PictureShelf shelf;
    controlstest::SoundLog sounds;
    controlstest::CursorScope cursor;
};

// Counts of a name among recorded sounds.
inline int CountOf(const std::vector<std::string>& list, const std::string& name)
{
    int n = 0;
    for (const std::string& s : list)
        n += s == name;
    return n;
}

} // namespace hubtest
