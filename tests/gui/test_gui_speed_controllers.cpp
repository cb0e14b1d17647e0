/*
 * Checks the ladder of game speeds and the life of controllers under a manager. A new controller
 * waits for FlushNew, which gives it a step of zero time; after that, Update asks it whether it is
 * finished, and then deletes it or, unless it is paused, steps it. ProbeController writes these
 * calls into a Journal, so the tests can compare their order and number as lists of text. A
 * borrowed controller is run in the same way but is not deleted.
 */
#include "gui/ControllerFactory.h"
#include "gui/ControllerManager.h"
#include "gui/EffectObserver.h"
#include "gui/GameSpeed.h"
#include "gui/IController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GuiSpeed, LadderStepsAndStopsAtBothEnds)
{
	GUI::GameSpeed speed;
	EXPECT_EQ("1.0", speed.GetSpeedText());
	EXPECT_FLOAT_EQ(1.0f, speed.GetFactor());

	// Four steps reach the top; the other four must stay there.
	const char* up[] = {"3.0", "10.0", "30.0", "100.0", "100.0", "100.0", "100.0", "100.0"};
	for (const char* text : up) {
		speed.StepSpeedUp();
		EXPECT_EQ(text, speed.GetSpeedText());
	}
	EXPECT_FLOAT_EQ(100.0f, speed.GetFactor());

	GUI::GameSpeed slow;
	const char* down[] = {"0.5", "0.3", "0.2", "0.1", "0.1"};
	for (const char* text : down) {
		slow.StepSpeedDown();
		EXPECT_EQ(text, slow.GetSpeedText());
	}
	EXPECT_FLOAT_EQ(0.1f, slow.GetFactor());
}

namespace {

// Must be declared before the manager in a test: locals end in reverse order, and a controller
// writes here from its destructor.
struct Journal
{
	std::vector<std::string> log;
};

class ProbeController : public IController
{
public:
	ProbeController(Journal& j, const std::string& n, int finishAfter)
		: IController(n), _j(j), _finishAfter(finishAfter) {}
	~ProbeController() override { _j.log.push_back("delete " + name); }
	void Update(float dt) override
	{
		// The time is noted in whole tenths, so 0.5 is written as 5.
		_j.log.push_back("update " + name + " " + std::to_string(static_cast<int>(dt * 10)));
		if (spawn != nullptr) {
			Core::ControllerManager* m = spawn;
			// Cleared before the new controller is added, so that one is spawned and not one per
			// update.
			spawn = nullptr;
			m->addController(new ProbeController(_j, name + "+", 100));
		}
	}
	// Each question uses up one count, whether or not an update follows. With finishAfter 1 the
	// first answer is no (1 to 0) and the second is yes (0 to -1).
	bool IsFinished() override
	{
		_j.log.push_back("asked " + name);
		return --_finishAfter < 0;
	}
	Core::ControllerManager* spawn = nullptr;

private:
	Journal& _j;
	int _finishAfter;
};

} // namespace

TEST(GuiControllers, NewOnesGetZeroStepThenRunUntilFinishedAndAreDeleted)
{
	Journal j;
	Core::ControllerManager m;
	m.addController(new ProbeController(j, "a", 1));
	EXPECT_TRUE(m.HasNew());
	m.FlushNew();
	EXPECT_FALSE(m.HasNew());
	EXPECT_EQ(std::vector<std::string>{"update a 0"}, j.log);

	j.log.clear();
	m.Update(0.5f);
	m.Update(0.5f);
	EXPECT_EQ((std::vector<std::string>{"asked a", "update a 5", "asked a", "delete a"}), j.log);
	EXPECT_EQ(0u, m.Count());
}

TEST(GuiControllers, PausedIsAskedButNotUpdated)
{
	Journal j;
	Core::ControllerManager m;
	auto* c = new ProbeController(j, "p", 2);
	c->paused = true;
	m.addController(c);
	m.FlushNew();
	j.log.clear();
	m.Update(0.1f);
	m.Update(0.1f);
	m.Update(0.1f);
	// The count goes 2, 1, 0, -1 over three updates, so pausing stops the steps but not the end.
	EXPECT_EQ((std::vector<std::string>{"asked p", "asked p", "asked p", "delete p"}), j.log);
}

TEST(GuiControllers, ControllerAddedDuringUpdateWaitsForNextFlush)
{
	Journal j;
	Core::ControllerManager m;
	auto* c = new ProbeController(j, "a", 100);
	m.addController(c);
	m.FlushNew();
	// Set after the flush, or the zero step would already have spawned the second controller.
	c->spawn = &m;
	j.log.clear();
	m.Update(0.2f);
	EXPECT_TRUE(m.HasNew());
	EXPECT_EQ((std::vector<std::string>{"asked a", "update a 2"}), j.log);
	m.FlushNew();
	EXPECT_EQ("update a+ 0", j.log.back());
	m.Clear();
}

TEST(GuiControllers, FactoryCreatesRegisteredTypesOnlyAndFirstRegistrationWins)
{
	Journal j;
	TControllerFactory f;
	EXPECT_TRUE(f.Register("Fade", [&j](const VariableSet&) -> IController* { return new ProbeController(j, "fade", 0); }));
	// The refused registration must leave the first maker in place, which the name "fade" below
	// confirms.
	EXPECT_FALSE(f.Register("Fade", [&j](const VariableSet&) -> IController* { return new ProbeController(j, "other", 0); }));
	EXPECT_EQ(nullptr, f.Create("Missing", VariableSet()));
	IController* c = f.Create("Fade", VariableSet());
	ASSERT_NE(nullptr, c);
	EXPECT_EQ("fade", c->name);
	delete c;
}

TEST(GuiControllers, EffectObserverRunsForeverAndIsNeverDeletedByTheManager)
{
	Core::ControllerManager manager;
	Core::EffectObserver& observer = Core::effectObserver();
	manager.addBorrowedController(&observer);
	manager.addBorrowedController(&observer); // a second start of the loop adds nothing
	EXPECT_EQ(1u, manager.Count());
	manager.FlushNew();
	for (int i = 0; i < 3; ++i) {
		manager.Update(0.1f);
	}
	EXPECT_EQ(1u, manager.Count()) << "it never finishes";
	EXPECT_FALSE(observer.finished);
	// Clearing the manager (as at exit) must leave the static object alone;
	// it can then be added again.
	manager.Clear();
	EXPECT_EQ(0u, manager.Count());
	manager.addBorrowedController(&observer);
	EXPECT_EQ(1u, manager.Count());
}
