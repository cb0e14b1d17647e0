#include "core/TimedJobs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

Core::TimeMachine* machine = nullptr;
std::vector<std::uint32_t> ran;

// User values: 100 + n schedules a job with the value n and delay 0;
// 200 + id cancels the job with that id.
void Record(std::uint32_t value)
{
    ran.push_back(value);
    if (value >= 100 && value < 200) {
        machine->doCallback(&Record, value - 100, 0);
    } else if (value >= 200 && value < 300) {
        machine->cancelJob(static_cast<int>(value - 200));
    }
}

struct ScriptTimedJobs : ::testing::Test {
    Core::TimeMachine jobs;
    void SetUp() override
    {
        machine = &jobs;
        ran.clear();
    }
};

} // namespace

TEST_F(ScriptTimedJobs, IdsStatesAndCancelAnswers)
{
    const int first = jobs.doCallback(&Record, 1, 0);
    const int second = jobs.doCallback(&Record, 2, 50);
    EXPECT_EQ(1, first);
    EXPECT_EQ(2, second);
    EXPECT_EQ(0, jobs.getState(first)); // a zero delay never runs during the call
    EXPECT_TRUE(ran.empty());

    jobs.Update(0.0f);
    EXPECT_EQ(std::vector<std::uint32_t>{1}, ran);
    EXPECT_EQ(1, jobs.getState(first));
    EXPECT_EQ(1, jobs.cancelJob(first));

    EXPECT_EQ(0, jobs.cancelJob(second));
    EXPECT_EQ(-1, jobs.cancelJob(second)); // cancelled jobs are unknown afterwards
    EXPECT_EQ(-1, jobs.getState(second));
    EXPECT_EQ(-1, jobs.getState(99));
    EXPECT_EQ(-1, jobs.cancelJob(0));
    jobs.Update(1.0f);
    EXPECT_EQ(std::vector<std::uint32_t>{1}, ran);
    EXPECT_EQ(3, jobs.doMessage(Message("M"), 0)); // ids are never reused
}

TEST_F(ScriptTimedJobs, DueJobsRunInIdOrderWithGameTime)
{
    jobs.doCallback(&Record, 16, 16);
    jobs.doCallback(&Record, 1, 1);
    jobs.doCallback(&Record, 1000, 1000);
    jobs.Update(0.016f);
    EXPECT_EQ((std::vector<std::uint32_t>{16, 1}), ran);

    // A delay of one second at three times the game speed: a third of a
    // second of real time, in frames of 1/30 s scaled by 3.
    int frames = 0;
    while (ran.size() < 3 && frames < 100) {
        jobs.Update((1.0f / 30.0f) * 3.0f);
        ++frames;
    }
    EXPECT_EQ(10, frames);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), jobs.finished());
}

TEST_F(ScriptTimedJobs, JobsScheduledOrCancelledWhileRunning)
{
    jobs.doCallback(&Record, 105, 0);           // id 1 schedules job value 5 (id 4) with delay 0
    jobs.doCallback(&Record, 7, 0);             // id 2
    jobs.doCallback(&Record, 8, 0);             // id 3
    jobs.Update(0.0f);
    EXPECT_EQ((std::vector<std::uint32_t>{105, 7, 8, 5}), ran);
    EXPECT_EQ(1, jobs.getState(4));

    ran.clear();
    const int victim = jobs.doCallback(&Record, 9, 10); // id 5
    jobs.doCallback(&Record, 200 + 7, 0);                // id 6 cancels id 7 below
    jobs.doCallback(&Record, 11, 0);                     // id 7: never runs
    jobs.Update(0.0f);
    EXPECT_EQ(std::vector<std::uint32_t>{207}, ran);
    EXPECT_EQ(-1, jobs.getState(7));
    EXPECT_EQ(0, jobs.getState(victim));

    // A job that cancels itself while running is still recorded as run.
    ran.clear();
    const int self = jobs.doCallback(&Record, 200 + 8, 0); // id 8
    EXPECT_EQ(8, self);
    jobs.Update(0.0f);
    EXPECT_EQ(1, jobs.getState(self));
}

TEST_F(ScriptTimedJobs, MessageJobQueuesACopy)
{
    Message m("Show", "x", 3);
    jobs.doMessage(m, 20);
    m.getVariables().setInt("late", 1);
    Core::messageManager.ClearAll();
    jobs.Update(0.015f);
    EXPECT_TRUE(Core::messageManager.isEmpty());
    jobs.Update(0.015f);
    ASSERT_FALSE(Core::messageManager.isEmpty());
    Message delivered = Core::messageManager.PopMessage();
    EXPECT_TRUE(delivered.is("Show", "x"));
    EXPECT_FALSE(delivered.getVariables().findName("late"));
    Core::messageManager.ClearAll();
}
