/*
 * Drives the screen's layer stack, its timed transitions, message delivery and the input lock, and
 * checks them through text records instead of pixels. Handlers, probe widgets and the recording
 * services write into one call list, so the order of events between them can be compared. Drawing
 * is recorded only while recordDrawing is set, and tests clear the list just before the step they
 * examine. Time moves only through Update, so 0.125 seconds of the normal 0.5 second transition is
 * exactly a quarter. The screen, layer manager and message manager outlive a single test, so the
 * teardown has to empty them.
 */
#include "GuiTestSupport.h"
#include "gui/GUIManager.h"
#include "gui/ScreenImpl.h"
#include "core/Message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using guitest::ProbeWidget;
using guitest::RecordingHandler;
using guitest::ServicesScope;

namespace {

class GuiScreenTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		s.rec.recordDrawing = false;
		// Lets probe widgets created with a null recorder write to this test's records as well.
		ProbeWidget::sink = &s.rec;
	}
	void TearDown() override
	{
		// The layers go first, while the recorder that their handlers and widgets refer to still
		// exists. The static sink is reset afterwards because the recorder dies with the fixture.
		Core::guiManager().DeleteAllLayers();
		Core::messageManager.ClearAll();
		ProbeWidget::sink = nullptr;
	}

	// A loaded layer whose handler writes "<name>:<message>:<data>".
	Layer* Make(const std::string& name)
	{
		Layer* l = new Layer(name);
		RecordingHandler* h = new RecordingHandler(s.rec, name);
		l->SetHandler(h);
		// Kept so that a test can set onMessage later. The pointer is for access only and must not
		// be used once the layers have been deleted.
		handlers[name] = h;
		Core::guiManager().AddLayer(l);
		return l;
	}

	std::vector<std::string> Names() const
	{
		std::vector<std::string> out;
		for (Layer* l : screen.GetStack()) out.push_back(l->GetName());
		return out;
	}

	// An empty target means the layer on top. A name starting with "post:" ends up among the
	// posted messages instead of the ordinary queue.
	void Put(const std::string& name, const std::string& target = std::string())
	{
		Message m(name);
		m.setTargetLayer(target);
		Core::messageManager.putMessage(m);
	}

	ServicesScope s;
	Core::ScreenImpl& screen = Core::screen();
	std::map<std::string, RecordingHandler*> handlers;
};

} // namespace

TEST_F(GuiScreenTest, PushPopClearCallInitAndDeinitAndTrackTheTop)
{
	Layer* a = Make("A");
	Make("B");
	EXPECT_EQ("", screen.getMainLayerName());
	screen.popLayer(); // empty: nothing happens
	screen.pushLayer(a);
	screen.pushLayer("B");
	// An unknown name logs an error and leaves the stack as it was.
	screen.pushLayer("Missing");
	EXPECT_EQ((std::vector<std::string>{"A", "B"}), Names());
	EXPECT_EQ("B", screen.getMainLayerName());
	EXPECT_EQ(a, screen.GetUnderTopLayer());
	EXPECT_EQ("Слой Missing не найден!", s.rec.errors.back());
	EXPECT_TRUE(screen.isLayerOnScreen("A"));

	screen.popLayer();
	EXPECT_EQ("A", screen.getMainLayerName());
	screen.pushLayer("B");
	screen.Clear();
	EXPECT_TRUE(Names().empty());
	EXPECT_EQ(nullptr, screen.GetTopLayer());
	// Clear takes the layers down from the top, so B gets its Deinit before A.
	EXPECT_EQ((std::vector<std::string>{"A:Layer:Init", "B:Layer:Init", "B:Layer:Deinit",
		"B:Layer:Init", "B:Layer:Deinit", "A:Layer:Deinit"}), s.rec.calls);
}

TEST_F(GuiScreenTest, FadeDrawsIncomingLayerAboveOldStackThenReplacesIt)
{
	Make("A");
	Make("B");
	Layer* x = Make("X");
	x->AddWidget(new ProbeWidget("xw", IRect(0, 0, 800, 600), nullptr));
	screen.pushLayer("A");
	screen.pushLayer("B");
	s.rec.calls.clear();

	screen.fadeToLayer("X", "", Core::ScreenImpl::FADE);
	// The incoming layer gets Init when the fade starts, but the stack keeps the old layers until
	// the fade ends.
	EXPECT_EQ(std::vector<std::string>{"X:Layer:Init"}, s.rec.calls);
	EXPECT_EQ((std::vector<std::string>{"A", "B"}), Names());
	EXPECT_TRUE(screen.IsInputLocked());

	screen.Update(0.125f);
	s.rec.calls.clear();
	s.rec.recordDrawing = true;
	screen.Draw();
	s.rec.recordDrawing = false;
	// 0.125 of 0.5 seconds is progress 0.25, which is used directly as the alpha of the incoming
	// layer.
	EXPECT_EQ("pushAlpha 0.25", s.rec.With("pushAlpha")[0]);
	EXPECT_EQ(1u, s.rec.With("draw xw").size());

	// A click while the fade runs is dropped; the move still passes.
	s.rec.calls.clear();
	screen.MouseDown(IPoint(10, 10));
	screen.KeyPress(65);
	EXPECT_TRUE(s.rec.calls.empty());
	EXPECT_EQ("B", screen.getMainLayerName());

	// The total is now 0.375 seconds, three quarters of the way, so the old stack must still
	// stand. The next 0.125 completes the fade.
	screen.Update(0.25f);
	EXPECT_EQ((std::vector<std::string>{"A", "B"}), Names());
	s.rec.calls.clear();
	screen.Update(0.125f);
	EXPECT_EQ((std::vector<std::string>{"X"}), Names());
	std::vector<std::string> layerCalls;
	for (const std::string& c : s.rec.calls) {
		if (c.find(":Layer:") != std::string::npos) layerCalls.push_back(c);
	}
	// The replaced layers get Deinit from the top down. X has had its Init at the start and
	// doesn't get a second one here.
	EXPECT_EQ((std::vector<std::string>{"B:Layer:Deinit", "A:Layer:Deinit"}), layerCalls);
	EXPECT_FALSE(screen.IsInputLocked());
	screen.MouseDown(IPoint(10, 10));
	// The same click that was dropped during the fade now reaches the widget of X.
	EXPECT_EQ(1u, s.rec.With("down xw taken").size());
}

TEST_F(GuiScreenTest, ModeZeroEndsAtNextUpdateAndRunsItsScript)
{
	Make("A");
	screen.appendLayer("A", "Done()", 0);
	// Even with mode 0 the layer isn't added within the call; the transition ends at the next
	// Update, also when that passes no time.
	EXPECT_TRUE(Names().empty());
	screen.Update(0.0f);
	EXPECT_EQ((std::vector<std::string>{"A"}), Names());
	EXPECT_EQ(std::vector<std::string>{"runstring Done()"}, s.rec.With("runstring"));
	screen.Update(0.0f);
	// A second Update must not run the script again.
	EXPECT_EQ(1u, s.rec.With("runstring").size());
}

TEST_F(GuiScreenTest, OneSecondFlagDoublesTheDuration)
{
	Make("A");
	screen.appendLayer("A", "", Core::ScreenImpl::FADE | Core::ScreenImpl::ONE_SECOND);
	// 0.6 seconds would have finished an ordinary transition of 0.5; with the flag it takes the
	// further 0.4 to reach 1.0.
	screen.Update(0.6f);
	EXPECT_TRUE(Names().empty());
	screen.Update(0.4f);
	EXPECT_EQ((std::vector<std::string>{"A"}), Names());
}

TEST_F(GuiScreenTest, EliminatingNothingStillLocksInputAndRunsScript)
{
	Make("A");
	screen.pushLayer("A");
	// A count of 0 removes nothing but still starts a transition of the usual length, so the lock
	// holds at 0.3 seconds and is gone at 0.6, when the script runs.
	screen.eliminateLayers(0, "After()", Core::ScreenImpl::FADE);
	EXPECT_EQ((std::vector<std::string>{"A"}), Names());
	EXPECT_TRUE(screen.IsInputLocked());
	screen.Update(0.3f);
	EXPECT_TRUE(screen.IsInputLocked());
	screen.Update(0.3f);
	EXPECT_FALSE(screen.IsInputLocked());
	EXPECT_EQ(std::vector<std::string>{"runstring After()"}, s.rec.With("runstring"));

	// More than the stack holds stops at the empty stack.
	screen.eliminateLayers(5, "", 0);
	// The stack is empty at once, while the Deinit of A waits for the Update that ends the
	// transition.
	EXPECT_TRUE(Names().empty());
	screen.Update(0.0f);
	EXPECT_EQ(1u, s.rec.With("A:Layer:Deinit").size());
}

TEST_F(GuiScreenTest, EliminatedLayerSlidesOutAndGetsDeinitAtTheEnd)
{
	Make("A");
	Make("B");
	screen.pushLayer("A");
	screen.pushLayer("B");
	Put("Pending");
	screen.eliminateLayer("", Core::ScreenImpl::FADE | Core::ScreenImpl::SLIDE);
	// An eliminated layer leaves the stack immediately, so A is already the main layer and B lives
	// on only in its transition, where it is still drawn.
	EXPECT_EQ((std::vector<std::string>{"A"}), Names());
	EXPECT_EQ("A", screen.getMainLayerName());
	// Changing the stack this way also discards the message queued before it.
	EXPECT_TRUE(Core::messageManager.isEmpty());

	screen.Update(0.125f); // t = 0.25, visible 0.75
	s.rec.calls.clear();
	s.rec.recordDrawing = true;
	screen.Draw();
	s.rec.recordDrawing = false;
	// A drawn first, then B faded and moved up by a quarter of the height.
	EXPECT_EQ("pushAlpha 0.75", s.rec.With("pushAlpha")[0]);
	// A quarter of the layer is gone, so the move is 0.25 * 600 = 150. Slide direction 0 goes
	// upwards.
	EXPECT_EQ(1u, s.rec.With("translate 0 150").size());
	EXPECT_TRUE(s.rec.With("B:").empty());

	// Together with the earlier 0.125 this makes 0.5 seconds, and only now does B get its Deinit.
	screen.Update(0.375f);
	EXPECT_EQ(std::vector<std::string>{"B:Layer:Deinit"}, s.rec.With("B:"));
}

TEST_F(GuiScreenTest, EliminateByNameTakesTheTopmostOfThatName)
{
	Make("A");
	Make("B");
	screen.pushLayer("A");
	screen.pushLayer("B");
	// A name that isn't on the stack starts no transition, so input stays unlocked.
	screen.eliminateLayer("Nope", "", 0);
	EXPECT_FALSE(screen.IsInputLocked());
	// The layer taken out need not be the top one: A lies below B here.
	screen.eliminateLayer("A", "", 0);
	EXPECT_EQ((std::vector<std::string>{"B"}), Names());
	screen.Update(0.0f);
	// The prefix ends in "D" so that it matches Deinit but not Init.
	EXPECT_EQ(std::vector<std::string>{"A:Layer:Deinit"}, s.rec.With("A:Layer:D"));
	screen.pushLayer("A");
	// RemoveLayer works without a transition: the layer is gone and has its Deinit before any
	// Update.
	screen.RemoveLayer("B");
	EXPECT_EQ((std::vector<std::string>{"A"}), Names());
	EXPECT_EQ(std::vector<std::string>{"B:Layer:Deinit"}, s.rec.With("B:Layer:D"));
}

TEST_F(GuiScreenTest, FadingToALayerAlreadyShownKeepsIt)
{
	Make("A");
	screen.pushLayer("A");
	screen.fadeToLayer("A", "", 0);
	screen.Update(0.0f);
	// The second Init comes when the fade starts and the Deinit when the old entry is replaced.
	// The handler's last message is therefore Deinit, although the layer remains on the stack.
	EXPECT_EQ((std::vector<std::string>{"A:Layer:Init", "A:Layer:Init", "A:Layer:Deinit"}), s.rec.With("A:"));
	EXPECT_EQ((std::vector<std::string>{"A"}), Names());
}

TEST_F(GuiScreenTest, StackChangesDropQueuedMessagesButNotPostedOnes)
{
	Make("A");
	Make("B");
	Put("Early");
	Put("post:Later");
	screen.pushLayer("A");
	screen.DeliverMessages();
	EXPECT_TRUE(s.rec.With("A:Early").empty());
	// The push emptied the ordinary queue, but the posted message is kept in a list of its own and
	// survives.
	EXPECT_EQ(1u, Core::messageManager.postedMessages().size());

	// fade and append keep the queue until they end.
	screen.appendLayer("B", "", 0);
	Put("Kept");
	screen.DeliverMessages();
	EXPECT_EQ(1u, s.rec.With("A:Kept").size());
}

TEST_F(GuiScreenTest, MessagesGoToTargetOrTopAndAlwaysToDebugLayer)
{
	Make("A");
	Make("B");
	Make("Dbg");
	screen.pushLayer("A");
	screen.pushLayer("B");
	screen.setDebugLayer("Dbg");
	s.rec.calls.clear();
	Put("ToTop");
	screen.DeliverMessages();
	Put("ToA", "A");
	screen.DeliverMessages();
	// A message for a layer that isn't loaded logs an error and reaches no ordinary layer, yet the
	// debug layer still gets it.
	Put("ToNobody", "Unloaded");
	screen.DeliverMessages();
	EXPECT_EQ((std::vector<std::string>{"B:ToTop:", "Dbg:ToTop:", "A:ToA:", "Dbg:ToA:", "Dbg:ToNobody:"}),
		s.rec.calls);
	EXPECT_EQ("Слой Unloaded не найден!", s.rec.errors.back());

	// A handler that changes the stack ends the delivery.
	handlers["B"]->onMessage = [this](const Message& m) {
		if (m.is("Pop")) screen.popLayer();
	};
	s.rec.calls.clear();
	Put("Other");
	Put("Pop");
	screen.DeliverMessages();
	// The message put last is delivered first, so Pop arrives before Other. Its handler pops B,
	// which ends the delivery: Other never reaches A, now on top. The debug layer still receives
	// the message that was being delivered.
	EXPECT_EQ((std::vector<std::string>{"B:Pop:", "B:Layer:Deinit", "Dbg:Pop:"}), s.rec.calls);
}

TEST_F(GuiScreenTest, InputLockHoldsBackButtonsAndKeysButNotMoves)
{
	Layer* a = Make("A");
	a->AddWidget(new ProbeWidget("w", IRect(0, 0, 800, 600), nullptr));
	Make("B");
	screen.pushLayer("A");
	screen.appendLayer("B", "", Core::ScreenImpl::FADE);
	s.rec.calls.clear();
	screen.MouseDown(IPoint(1, 1));
	screen.MouseUp(IPoint(1, 1));
	screen.MouseDoubleClick(IPoint(1, 1));
	screen.MouseWheel(1);
	screen.KeyPress(13);
	EXPECT_TRUE(s.rec.calls.empty());
	screen.MouseMove(IPoint(2, 3));
	// B is still fading in, so A remains the top layer and is the one that sees the move.
	EXPECT_EQ(std::vector<std::string>{"move w 2,3"}, s.rec.With("move"));
}

TEST_F(GuiScreenTest, SnapshotRestoresStackWithoutInitOrDeinit)
{
	Make("A");
	Make("B");
	Make("C");
	screen.pushLayer("A");
	screen.pushLayer("B");
	// The snapshot also stores this number, which it gets by calling a script function, and
	// LoadSnapShot passes it back through SetFadeScreensNumber.
	s.rec.intResults["GetFadeScreensNumber"] = 7;
	screen.StoreSnapShot();
	EXPECT_EQ(std::vector<std::string>{"call GetFadeScreensNumber"}, s.rec.With("call"));
	screen.Clear();
	screen.pushLayer("C");
	EXPECT_EQ(1u, s.rec.With("C:Layer:Init").size());
	s.rec.calls.clear();
	screen.LoadSnapShot();
	EXPECT_EQ((std::vector<std::string>{"A", "B"}), Names());
	EXPECT_EQ("B", screen.getMainLayerName());
	// This single record shows that C left without Deinit and that A and B came back without Init.
	EXPECT_EQ(std::vector<std::string>{"call SetFadeScreensNumber 7"}, s.rec.calls);
}

TEST_F(GuiScreenTest, TransitionDrawingFollowsModeBits)
{
	// In flags, 0x40 selects a zoom and 0x20 a slide, and the low bits choose the variant. Slide
	// directions run clockwise from 0, up, through 2, right, and 4, down, to 7, up and left. At
	// half progress on an 800 by 600 screen the offsets are 400 and 300.
	struct Case { int flags; float t; const char* expect; };
	// Appending at progress t; the drawing of the moving layer as recorded.
	const Case cases[] = {
		{0x40, 0.5f, "rotate 0 scale 1.5"},
		{0x41, 0.5f, "rotate 0 scale 0.75"},
		{0x42, 0.5f, "rotate 0 scale 2"},
		{0x43, 0.5f, "rotate 0 scale 0.65"},
		{0x45, 0.5f, "rotate 180 scale 0.75"},
		{0x20, 0.5f, "translate 0 300"},
		{0x21, 0.5f, "translate 400 300"},
		{0x22, 0.5f, "translate 400 0"},
		{0x23, 0.5f, "translate 400 -300"},
		{0x24, 0.5f, "translate 0 -300"},
		{0x25, 0.5f, "translate -400 -300"},
		{0x26, 0.5f, "translate -400 0"},
		{0x27, 0.5f, "translate -400 300"},
	};
	Make("A");
	for (const Case& c : cases) {
		screen.appendLayer("A", "", c.flags);
		screen.Update(c.t * Core::ScreenImpl::TransitionDuration());
		s.rec.calls.clear();
		s.rec.recordDrawing = true;
		screen.Draw();
		s.rec.recordDrawing = false;
		// Zoom: the layer's own rotation and scale; slide: the first move.
		std::string got;
		for (const std::string& call : s.rec.calls) {
			const bool zoomCall = call.compare(0, 5, "scale") == 0 || call.compare(0, 6, "rotate") == 0;
			const bool slideCall = call.compare(0, 9, "translate") == 0 && got.empty();
			if ((c.flags & 0x40) ? zoomCall : slideCall) {
				got += (got.empty() ? "" : " ") + call;
			}
		}
		EXPECT_EQ(c.expect, got) << std::hex << c.flags;
		// One second is longer than the transition, so it ends and puts A on the stack; Clear then
		// removes it. Without both steps the next case would find remains of this one.
		screen.Update(1.0f);
		screen.Clear();
	}
}

TEST_F(GuiScreenTest, EaseBendsZoomButNotFade)
{
	Make("A");
	screen.appendLayer("A", "", 0x200 | 0x80 | 0x41);
	screen.Update(0.125f); // t = 0.25
	s.rec.recordDrawing = true;
	screen.Draw();
	s.rec.recordDrawing = false;
	EXPECT_EQ("pushAlpha 0.25", s.rec.With("pushAlpha")[0]);
	const float eased = screen.EaseValue(0.25f);
	// The fade uses the plain progress of 0.25, while the zoom puts it through EaseValue first and
	// then scales from 0.5 up to 1.
	EXPECT_EQ("scale " + guitest::RecordingServices::Num(0.5f * eased + 0.5f), s.rec.With("scale")[0]);
}

namespace {

// Counts its own deletion.
class CountedLayer : public Layer
{
public:
	CountedLayer(const std::string& n, int& deleted) : Layer(n), _deleted(deleted) {}
	~CountedLayer() override { ++_deleted; }

private:
	// Refers to a local variable of the test, so the layers must be deleted before the test body
	// ends and can't be left for TearDown.
	int& _deleted;
};

} // namespace

TEST_F(GuiScreenTest, DeletingAllLayersEmptiesTheScreenFirst)
{
	int deleted = 0;
	Core::guiManager().AddLayer(new CountedLayer("A", deleted));
	Core::guiManager().AddLayer(new CountedLayer("B", deleted));
	Core::guiManager().AddLayer(new CountedLayer("C", deleted));
	// The layers are spread over the places that can hold one: A is on the stack, in the snapshot
	// and the debug layer, B is in an appending transition, and C is held only by its elimination.
	screen.pushLayer("A");
	screen.setDebugLayer("A");
	screen.StoreSnapShot();
	screen.appendLayer("B", "", Core::ScreenImpl::FADE);
	screen.pushLayer("C");
	screen.eliminateLayer("", Core::ScreenImpl::FADE);

	Core::guiManager().DeleteAllLayers();
	// A is deleted once, although the stack, the snapshot and the debug layer all referred to it.
	EXPECT_EQ(3, deleted);
	EXPECT_TRUE(screen.GetStack().empty());
	EXPECT_TRUE(screen.GetTransitions().empty());
	EXPECT_EQ(nullptr, screen.GetDebugLayer());
	EXPECT_FALSE(screen.IsInputLocked());
	// The stored snapshot must not bring back a deleted layer, so loading it leaves the stack
	// empty.
	screen.LoadSnapShot();
	EXPECT_TRUE(screen.GetStack().empty());
	screen.Update(1.0f);
	screen.Draw();
}

TEST_F(GuiScreenTest, DeletingAllLayersFromAHandlerWaitsUntilTheScreenIsDone)
{
	int deleted = 0;
	auto* a = new CountedLayer("A", deleted);
	auto* h = new RecordingHandler(s.rec, "A");
	a->SetHandler(h);
	Core::guiManager().AddLayer(a);
	Core::guiManager().AddLayer(new CountedLayer("B", deleted));
	screen.pushLayer("A");
	h->onMessage = [&deleted](const Message& m) {
		if (m.is("Wipe")) {
			Core::guiManager().DeleteAllLayers();
			// The layer whose handler runs is still alive here.
			EXPECT_EQ(0, deleted);
		}
	};
	screen.appendLayer("B", "", Core::ScreenImpl::FADE);
	Put("Wipe");
	// B is still being appended, so A is on top and gets the message during this Update. Its
	// handler sees nothing deleted; the deletion happens before Update returns.
	screen.Update(0.1f);
	EXPECT_EQ(2, deleted);
	EXPECT_TRUE(screen.GetStack().empty());
	EXPECT_TRUE(screen.GetTransitions().empty());
	screen.Update(1.0f);
}

TEST_F(GuiScreenTest, AnotherThreadMayChangeTheStackWhileTheMainThreadUpdatesAndDraws)
{
	// Plain layers without a RecordingHandler, so their Init and Deinit write nothing through a
	// handler from the second thread.
	Core::guiManager().AddLayer(new Layer("T1"));
	Core::guiManager().AddLayer(new Layer("T2"));
	std::atomic<bool> done{false};
	std::thread loader([this, &done] {
		for (int i = 0; i < 2000; ++i) {
			screen.pushLayer("T1");
			// Mode 0 leaves both transitions waiting for an Update on the main thread, so the two
			// threads work on the same stack and transition list throughout.
			screen.appendLayer("T2", "", 0);
			screen.eliminateLayer("", 0);
			screen.popLayer();
		}
		done = true;
	});
	while (!done) {
		screen.Update(0.01f);
		screen.Draw();
	}
	loader.join();
	// Transitions still waiting after the join end here. One of them may put T2 on the stack,
	// which is why Clear has to come after this call.
	screen.Update(0.0f);
	screen.Clear();
	EXPECT_TRUE(screen.GetStack().empty());
	EXPECT_FALSE(screen.IsInputLocked());
}

namespace {

// A widget whose drawing begins with a picture over the whole screen
// while `covers` is set.
class CoverWidget : public ProbeWidget
{
public:
	CoverWidget(const std::string& name, guitest::RecordingServices* rec) : ProbeWidget(name, IRect(0, 0, 10, 10), rec) {}
	bool covers = true;

protected:
	// Reads the flag on each call, so a test can switch the covering off and on between frames.
	bool DrawCoversScreen() const override { return covers; }
};

} // namespace

// The layers under the topmost one that covers the screen are drawn hidden;
// a cover that is moved, turned, scaled, faded, invisible or not covering
// any more hides nothing, and neither does the bottom layer's own cover.
TEST_F(GuiScreenTest, LayersUnderACoveringLayerAreDrawnHidden)
{
	Make("A")->AddWidget(new ProbeWidget("a", IRect(0, 0, 10, 10), &s.rec));
	Layer* b = Make("B");
	CoverWidget* cover = new CoverWidget("b", &s.rec);
	b->AddWidget(cover);
	Make("C")->AddWidget(new ProbeWidget("c", IRect(0, 0, 10, 10), &s.rec));
	screen.pushLayer("A");
	screen.pushLayer("B");
	screen.pushLayer("C");
	// Draws one frame and returns only its "hidden", "shown" and "draw" records, joined in order.
	auto drawn = [&] {
		s.rec.calls.clear();
		s.rec.recordDrawing = true;
		screen.Draw();
		s.rec.recordDrawing = false;
		std::string got;
		for (const std::string& call : s.rec.calls)
			if (call == "hidden" || call == "shown" || call.compare(0, 5, "draw ") == 0)
				got += (got.empty() ? "" : ", ") + call;
		return got;
	};
	// A is still drawn, but between the "hidden" and "shown" marks. B, which covers it, and C
	// above B are drawn normally.
	EXPECT_EQ(drawn(), "hidden, draw a, shown, draw b, draw c");

	// The cases all use the same layer and widget, so each one has to undo its change before the
	// next runs.
	struct Case { const char* what; std::function<void()> change, undo; };
	const Case cases[] = {
		{"not covering", [&] { cover->covers = false; }, [&] { cover->covers = true; }},
		{"invisible", [&] { cover->setVisible(false); }, [&] { cover->setVisible(true); }},
		{"faded", [&] { cover->setColor(Color(255, 255, 255, 254)); }, [&] { cover->setColor(Color()); }},
		{"moved", [&] { b->SetPosition(1.0f, 0.0f); }, [&] { b->SetPosition(0.0f, 0.0f); }},
		{"turned", [&] { b->SetAngle(1.0f); }, [&] { b->SetAngle(0.0f); }},
		{"scaled", [&] { b->SetScale(0.5f); }, [&] { b->SetScale(1.0f); }},
	};
	for (const Case& c : cases) {
		c.change();
		// Wrapping the literal in std::string compares the text instead of two pointers. The
		// invisible cover is the one case where b itself isn't drawn; in all cases a appears
		// without the marks.
		EXPECT_EQ(drawn(), c.what == std::string("invisible") ? "draw a, draw c" : "draw a, draw b, draw c") << c.what;
		c.undo();
	}
	// Confirms that the undo steps restored the covering state and that it is judged anew for each
	// frame.
	EXPECT_EQ(drawn(), "hidden, draw a, shown, draw b, draw c");

	// At the bottom of the stack a cover hides nothing.
	screen.Clear();
	screen.pushLayer("B");
	screen.pushLayer("C");
	EXPECT_EQ(drawn(), "draw b, draw c");
}
