// The engine's widget types read from one layer file with one widget of each
// type (tests/data/gui/widgets.xml), driven through their mouse, key and
// message operations. Textures are sized stand-ins; drawing is checked in
// test_gui_widget_pixels.cpp.
#include "GuiTestSupport.h"
#include "gui/Button.h"
#include "gui/CheckButton.h"
#include "gui/ControllerManager.h"
#include "gui/DelegateWidget.h"
#include "gui/EditBox.h"
#include "gui/GUIManager.h"
#include "gui/GameSpeed.h"
#include "gui/Panel.h"
#include "gui/ProgressBar.h"
#include "gui/Slider.h"
#include "gui/SmoothButton.h"
#include "gui/SmoothStateVisual.h"
#include "gui/SolidRect.h"
#include "gui/StaticText.h"
#include "gui/TextList.h"
#include "gui/TimeFactorWidget.h"
#include "gui/WidgetFactory.h"
#include "core/Message.h"
#include "render/Font.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <typeinfo>

using guitest::ServicesScope;

namespace {

// The delegates' target: records the messages it gets and answers queries
// with a message of the configured name.
class Target : public GUI::Widget
{
public:
	// Holds only a reference, so the recorder must outlive this widget; the fixture deletes its
	// layers in TearDown, before its member s is destroyed.
	explicit Target(guitest::RecordingServices& rec) : GUI::Widget("target"), _rec(rec) {}
	void AcceptMessage(const Message& m) override
	{
		// The integer is left out when it is 0, so a wheel step of -2 logs "target a_MouseWheel
		// -2" but a release logs just "target a_MouseUp".
		_rec.Log("target " + m.getPublisher() + (m.getIntegerParam() != 0 ? " " + std::to_string(m.getIntegerParam()) : ""));
	}
	Message QueryState(const Message& m) override
	{
		_rec.Log("target query " + m.getPublisher());
		// The answer travels as the message's name, not its data. An empty string gives a default
		// Message, which the delegate under test counts as a refused press.
		return answer.empty() ? Message() : Message(answer);
	}
	std::string answer;

private:
	guitest::RecordingServices& _rec;
};

// The game speed back at its default step when the test ends.
struct SpeedRestore
{
	// At most one of the two loops runs, whichever side of the default the test ended on. Being a
	// destructor, it also runs when an ASSERT leaves the test early.
	~SpeedRestore()
	{
		while (GUI::gameSpeed().GetStep() > GUI::GameSpeed::DEFAULT_STEP) GUI::StepSpeedDown();
		while (GUI::gameSpeed().GetStep() < GUI::GameSpeed::DEFAULT_STEP) GUI::StepSpeedUp();
	}
};

// Each test gets a new fixture, but the layer and controller managers, the message queue, the
// widget type registry and the fonts are global. What a test leaves in them reaches the next one
// unless it is undone here or in the test.
class WidgetTypes : public ::testing::Test
{
protected:
	// The order matters: types and textures must be there before the Layer is built, because it
	// creates its widgets by type name and their hit rectangles come from texture sizes.
	void SetUp() override
	{
		GUI::RegisterEngineWidgetTypes();
		guitest::RegisterProbeType();
		// A static pointer into this fixture, so TearDown sets it back to null before the recorder
		// goes.
		guitest::ProbeWidget::sink = &s.rec;
		auto& r = s.rec;
		// The panel's corners are clear (10 x 10 each).
		r.AddTexture("panel", 100, 100, [](int x, int y) { return (x < 10 || x >= 90) && (y < 10 || y >= 90); });
		// The button's lower-left 5 x 5 corner is clear.
		r.AddTexture("btn_normal", 80, 40, [](int x, int y) { return x < 5 && y < 5; });
		r.AddTexture("btn_active", 80, 40);
		r.AddTexture("btn_pressed", 80, 40);
		r.AddTexture("btn_off", 80, 40);
		for (const char* n : {"ob_normal", "ob_active", "ob_pressed"}) r.AddTexture(n, 60, 30);
		r.AddTexture("check_off", 32, 32);
		r.AddTexture("check_on", 32, 32);
		r.AddTexture("track", 220, 20);
		r.AddTexture("track_fill", 220, 20);
		for (const char* n : {"knob", "knob_hot", "knob_down", "knob_shadow"}) r.AddTexture(n, 20, 20);
		r.AddTexture("bar_back", 128, 16);
		r.AddTexture("bar_front", 128, 16);

		// A failure here leaves SetUp and skips the test body, but TearDown still runs, with layer
		// and target null.
		ASSERT_TRUE(doc.LoadFile(std::string(HM_TEST_DATA) + "/gui/widgets.xml"));
		layer = new Layer(doc.RootElement()->FirstChildElement("Layer"), "widgets.xml");
		target = new Target(s.rec);
		layer->AddWidget(target);
		Core::guiManager().AddLayer(layer);
		// Drops what building the layer queued or logged, so the checks of a test see only what
		// the test itself caused.
		Core::messageManager.ClearAll();
		s.rec.calls.clear();
	}
	void TearDown() override
	{
		// Controllers go before the layers, since a scroll still running works on a list that
		// belongs to a layer.
		Core::controllerManager().Clear();
		Core::guiManager().DeleteAllLayers();
		Core::messageManager.ClearAll();
		guitest::ProbeWidget::sink = nullptr;
		UnloadAllFonts();
	}

	template <class T>
	T& W(const std::string& name)
	{
		// The cast makes a widget of the wrong type fail in the same way as a missing name.
		T* w = dynamic_cast<T*>(layer->getWidget(name));
		if (w == nullptr) {
			ADD_FAILURE() << "no " << typeid(T).name() << " named " << name;
			// A reference cannot be null, so the test is left by an exception after the failure
			// has been recorded.
			throw std::runtime_error(name);
		}
		return *w;
	}

	// Queued messages as "name:data" (":integer" added when not 0), oldest
	// first; the queue is emptied.
	std::vector<std::string> Posted()
	{
		std::vector<std::string> out;
		for (const Message& m : Core::messageManager.queued()) {
			// A press of "button" reads "button:press". The slider sends its value with empty
			// data, hence "slider::100", and with value 0 only "flat:".
			std::string e = m.getPublisher() + ":" + m.getData();
			if (m.getIntegerParam() != 0) e += ":" + std::to_string(m.getIntegerParam());
			out.push_back(e);
		}
		Core::messageManager.ClearAll();
		return out;
	}

	// Runs the controller manager until the list has finished scrolling.
	static void FinishScroll(const GUI::TextList& list)
	{
		// At most 20 steps of 0.05 s, one second in all, so a scroll that never ends fails the
		// caller's checks instead of hanging. FlushNew comes first because a controller just added
		// has to join the running ones before Update moves it.
		for (int i = 0; i < 20 && list.IsScrolling(); ++i) {
			Core::controllerManager().FlushNew();
			Core::controllerManager().Update(0.05f);
		}
	}

	ServicesScope s;
	TiXmlDocument doc;
	// Plain pointers that the fixture never deletes: the layer is handed to the GUI manager, and
	// DeleteAllLayers disposes of it.
	Layer* layer = nullptr;
	Target* target = nullptr;
};

// Lists of two or more entries need parentheses around them inside EXPECT_EQ, because the
// preprocessor would split the macro's arguments at the commas between braces.
typedef std::vector<std::string> Lines;

} // namespace

TEST_F(WidgetTypes, EveryTypeNameBuildsItsClassAndAnEarlierOfferKeepsItsName)
{
	struct Row { const char* widget; const std::type_info& type; };
	const Row rows[] = {
		{"button", typeid(GUI::SmoothButton)}, {"in", typeid(GUI::Button)},
		{"edit", typeid(GUI::EditBox)},        {"list", typeid(GUI::TextList)},
		{"check", typeid(GUI::CheckButton)},   {"panel", typeid(GUI::Panel)},
		{"slider", typeid(GUI::Slider)},       {"caption", typeid(GUI::StaticText)},
		{"bar", typeid(GUI::ProgressBar)},     {"all", typeid(GUI::DelegateWidget)},
	};
	for (const Row& r : rows) {
		GUI::Widget* w = layer->getWidget(r.widget);
		ASSERT_NE(nullptr, w) << r.widget;
		// typeid gives the class of the actual object only for an expression of polymorphic class
		// type; applied to the pointer it would give GUI::Widget* for every row.
		const GUI::Widget& ref = *w;
		EXPECT_TRUE(r.type == typeid(ref)) << r.widget;
	}
	// The time factor widget reads no common attributes but is there too.
	bool found = false;
	for (GUI::Widget* w : layer->GetWidgets()) found = found || dynamic_cast<GUI::TimeFactorWidget*>(w) != nullptr;
	EXPECT_TRUE(found);

	// A type the game offered first keeps its creator; names are exact.
	GUI::ClearWidgetTypes();
	guitest::RegisterProbeType();
	// Offered before the engine's own types, so the registration that follows must leave this
	// creator in place.
	GUI::RegisterWidgetType("Slider", GUI::CreateWidgetOf<guitest::ProbeWidget>);
	GUI::RegisterEngineWidgetTypes();
	TiXmlDocument d;
	d.Parse("<Slider name='s'/>");
	// No layer takes this widget, so the test has to own it.
	std::unique_ptr<GUI::Widget> slider(GUI::CreateWidgetByType(d.RootElement()));
	EXPECT_NE(nullptr, dynamic_cast<guitest::ProbeWidget*>(slider.get()));
	TiXmlDocument lower;
	lower.Parse("<button name='b'/>");
	EXPECT_EQ(nullptr, GUI::CreateWidgetByType(lower.RootElement()));
	// Without this the probe would stay registered as "Slider" for later tests, since the
	// registration in SetUp does not replace a name already taken.
	GUI::ClearWidgetTypes();
	GUI::RegisterEngineWidgetTypes();
}

TEST_F(WidgetTypes, VisualQueuesEachTextureOnceAndTakesOneStatePerFade)
{
	Render::Texture* a = s.rec.AddTexture("a", 1, 1);
	Render::Texture* b = s.rec.AddTexture("b", 1, 1);
	Render::Texture* c = s.rec.AddTexture("c", 1, 1);
	// One update of 1 s ends one fade and takes one state, so every turn adds one letter. Reading
	// the queue this way also empties it.
	auto pending = [&](SmoothStateVisual& v) {
		// The queue's order, read by running it out.
		std::string out;
		while (v.GetPendingCount() > 0) {
			v.Update(1.0f);
			out += v.GetTexture() == a ? "a" : v.GetTexture() == b ? "b" : v.GetTexture() == c ? "c" : "0";
		}
		return out;
	};
	struct Case { const char* calls; const char* queued; };
	const Case cases[] = {
		{"a", ""},      // the current texture with nothing queued
		{"bcb", "b"},   // a queued texture drops itself and what follows
		{"bcc", "bc"},
		{"ba", "ba"},   // the current texture queues behind a change
	};
	for (const Case& k : cases) {
		SmoothStateVisual v(a);
		// For "bcb" the queue grows to b, then bc; the second b removes both and is added again,
		// which leaves "b".
		for (const char* p = k.calls; *p; ++p) v.SetState(*p == 'a' ? a : *p == 'b' ? b : c);
		EXPECT_EQ(k.queued, pending(v)) << k.calls;
	}
	// The text form queues a missing texture even when it is the current one.
	SmoothStateVisual none(nullptr);
	none.SetState(nullptr, nullptr, 0, 0);
	EXPECT_EQ(1u, none.GetPendingCount());

	SmoothStateVisual v(a);
	v.SetState(b);
	v.SetState(c);
	v.Update(0.14f); // just short of 1/7 s
	EXPECT_EQ(a, v.GetTexture());
	// The two updates add up to 0.15 s, just past 1/7 s (about 0.143), so the first queued texture
	// becomes current and c still waits.
	v.Update(0.01f);
	EXPECT_EQ(b, v.GetTexture());
	v.Update(1.0f);  // one state per update, however long
	EXPECT_EQ(c, v.GetTexture());
}

TEST_F(WidgetTypes, ButtonClickPostsDownAndPressAndFadesThroughItsLooks)
{
	auto& b = W<GUI::SmoothButton>("button");
	EXPECT_EQ(IRect(200, 100, 80, 40), b.getHitRect());
	EXPECT_TRUE(b.isFrozen());
	const IPoint on(240, 120);
	// Both mouse events come before any Update, so the looks they ask for wait in the queue and
	// the loop below can read them in order.
	ASSERT_TRUE(b.MouseDown(on));
	b.MouseUp(on);
	EXPECT_EQ((Lines{"button:down", "button:press"}), Posted());
	EXPECT_EQ(Lines{"sample ButtonClick"}, s.rec.sounds);

	std::vector<std::string> looks;
	// The limit of 4 is one more than the looks expected, so a surplus look would show up in the
	// comparison and the loop still ends.
	for (int i = 0; i < 4 && b.GetVisual().GetPendingCount() > 0; ++i) {
		b.Update(0.14f);
		const bool same = looks.size() == static_cast<size_t>(i);
		b.Update(0.01f);
		EXPECT_TRUE(same) << "a look changed before 1/7 s";
		looks.push_back(b.GetVisual().GetTexture()->name);
	}
	EXPECT_EQ((Lines{"btn_pressed", "btn_normal", "btn_active"}), looks);
}

TEST_F(WidgetTypes, ButtonRefusalsAndSilences)
{
	auto& b = W<GUI::SmoothButton>("button");
	// A clear pixel inside the rectangle: no "down", but the press is taken.
	EXPECT_TRUE(b.MouseDown(IPoint(202, 102)));
	// The point lies 2 pixels in from the button's corner at (200, 100), within the 5 x 5 clear
	// part of btn_normal.
	EXPECT_TRUE(Posted().empty());
	EXPECT_TRUE(s.rec.sounds.empty());
	// Ends the press, and the Posted() after it throws away whatever the release queued, so that
	// the next check starts from nothing.
	b.MouseUp(IPoint(500, 500));
	Posted();

	// Moving away while pressed: no "press".
	ASSERT_TRUE(b.MouseDown(IPoint(240, 120)));
	b.MouseMove(IPoint(500, 500));
	b.MouseUp(IPoint(500, 500));
	EXPECT_EQ(Lines{"button:down"}, Posted());

	// The right button never presses.
	s.rec.rightDown = true;
	// The recorder's state, not an argument of MouseDown, tells the button which mouse button is
	// down, so it has to be set back afterwards.
	EXPECT_FALSE(b.MouseDown(IPoint(240, 120)));
	EXPECT_TRUE(Posted().empty());
	s.rec.rightDown = false;

	// "noUseSound": hover and click in silence.
	s.rec.sounds.clear();
	auto& q = W<GUI::SmoothButton>("quiet");
	q.MouseMove(IPoint(240, 220));
	q.MouseDown(IPoint(240, 220));
	q.MouseUp(IPoint(240, 220));
	EXPECT_EQ((Lines{"quiet:down", "quiet:press"}), Posted());
	EXPECT_TRUE(s.rec.sounds.empty());

	// "Active" 0 disables and leaves the look until the next move; a press
	// is still taken but gives nothing.
	while (b.GetVisual().GetPendingCount() > 0) b.Update(1.0f);
	b.AcceptMessage(Message("Active", 0));
	EXPECT_FALSE(b.IsEnabled());
	// The queue was run out before the message, so 0 here shows that "Active" 0 asked for no new
	// look.
	EXPECT_EQ(0u, b.GetVisual().GetPendingCount());
	EXPECT_TRUE(b.MouseDown(IPoint(240, 120)));
	b.MouseUp(IPoint(240, 120));
	EXPECT_TRUE(Posted().empty());
	// The disabled look was queued by the press and release above, and one long update brings it
	// in.
	b.Update(1.0f);
	EXPECT_EQ("btn_off", b.GetVisual().GetTexture()->name);
	// "Active" 1 takes the look of the mouse at once: here it is away.
	s.rec.mouse = IPoint(0, 590);
	b.AcceptMessage(Message("Active", 1));
	b.Update(1.0f);
	EXPECT_EQ("btn_normal", b.GetVisual().GetTexture()->name);
}

TEST_F(WidgetTypes, PanelTakesPressesOnlyWhereOpaqueAndCopesWithoutTexture)
{
	auto& p = W<GUI::Panel>("panel");
	EXPECT_EQ(IRect(0, 0, 100, 100), p.getHitRect());
	// With an empty answer the "all" delegate refuses presses, so it does not take those sent
	// through the layer here.
	target->answer.clear();
	EXPECT_TRUE(layer->MouseDown(IPoint(5, 5)));     // a clear corner: the probe below
	EXPECT_FALSE(s.rec.With("down under taken").empty());
	EXPECT_TRUE(p.isPressed() == false);
	// Forgets the press the probe has just taken; otherwise the check that it gets nothing under
	// an opaque pixel would find the old entry.
	s.rec.calls.clear();
	EXPECT_TRUE(layer->MouseDown(IPoint(50, 50)));
	EXPECT_TRUE(p.isPressed());
	EXPECT_TRUE(s.rec.With("down under").empty());
	// Hovering alone never shows the active cursor.
	layer->MouseUp(IPoint(50, 50));
	s.rec.calls.clear();
	p.MouseMove(IPoint(50, 50));
	EXPECT_TRUE(p.isHovered());
	EXPECT_TRUE(s.rec.With("cursor active").empty());

	TiXmlDocument d;
	d.Parse("<Panel name='bare'><position x='0' y='0' width='10' height='10'/></Panel>");
	s.rec.errors.clear();
	// Without a texture there are no pixels to test, so the panel reports one error and takes
	// presses anywhere in its rectangle. Draw has no result to check; it only has to return.
	GUI::Panel bare("bare", d.RootElement());
	EXPECT_EQ(1u, s.rec.errors.size());
	EXPECT_TRUE(bare.MouseDown(IPoint(5, 5)));
	bare.Draw();
}

TEST_F(WidgetTypes, EditBoxTypingLimitBackspaceEnterAndQueries)
{
	// A font of small letters, a space and "é" (two bytes in UTF-8).
	std::string d = "ascent = 8\r\ndescent = 2\r\nheight = 10\r\nxOffset = 0\r\nyOffset = 0\r\nnumChars = 27\r\n";
	// The 26 letters and the é after the loop make up the 27 of numChars. The font must be loaded
	// before typing, because the box refuses characters the font lacks, such as 'Z' below.
	for (int c = 'a'; c <= 'z'; ++c) d += "char = " + std::to_string(c) + "; A = 0; B = 4; C = 1; x = 0; y = 0; \r\n";
	d += "char = 233; A = 0; B = 4; C = 1; x = 0; y = 0; \r\n";
	FontMetrics metrics("EditFont", d, 64, 64);
	LoadFont(metrics);

	auto& e = W<GUI::EditBox>("edit");
	EXPECT_EQ(3, e.GetLimit());
	// Keys go in through the layer, so its passing them on to the box is tested as well.
	auto key = [&](int k) { layer->KeyPress(k); };
	key(' ');
	// A space is refused while the box is empty; after "ab" the same key is accepted.
	EXPECT_EQ("", e.GetText());
	for (int k : {'a', 'b', 'c', 'd'}) key(k);
	EXPECT_EQ("abc", e.GetText()) << "a fourth character is refused";
	key(8);
	// 0xE9 is the code point of é, stored as the two bytes C3 A9. The text is then 4 bytes long
	// under a limit of 3, so the limit counts characters, not bytes.
	key(0xE9);
	EXPECT_EQ("ab\xC3\xA9", e.GetText());
	key(8);
	EXPECT_EQ("ab", e.GetText()) << "Backspace removes the whole two-byte character";
	key('Z');
	EXPECT_EQ("ab", e.GetText()) << "the font has no capitals";
	key(-13);
	// The two key codes together post a single "Ok:press", and neither adds a character.
	key(13);
	EXPECT_EQ("ab", e.GetText());
	EXPECT_EQ(Lines{"Ok:press"}, Posted());
	EXPECT_FLOAT_EQ(-3.0f, e.GetCaretPhase());
	key(' ');
	EXPECT_EQ("ab ", e.GetText());

	Message answer = e.QueryState(Message("Text"));
	EXPECT_EQ("edit", answer.getPublisher());
	EXPECT_EQ("ab ", answer.getData());
	e.AcceptMessage(Message("Clear"));
	// An empty text is still answered under the box's name. That tells it apart from a query the
	// box does not know, whose answer has an empty name, as the last check shows.
	answer = e.QueryState(Message("Text"));
	EXPECT_EQ("edit", answer.getPublisher());
	EXPECT_EQ("", answer.getData());
	e.AcceptMessage(Message("Set", "xyz"));
	EXPECT_EQ("xyz", e.GetText());
	EXPECT_EQ("", e.QueryState(Message("Other")).getPublisher());
}

TEST_F(WidgetTypes, OldButtonSignalModes)
{
	auto& in = W<GUI::Button>("in");
	EXPECT_EQ(IRect(400, 100, 60, 30), in.getHitRect());
	ASSERT_TRUE(in.MouseDown(IPoint(410, 110)));
	EXPECT_EQ(&in, layer->GetCapturedWidget());
	// The release is far outside the button, but no MouseMove came before it, and both "up" and
	// "press" are still posted.
	in.MouseUp(IPoint(700, 10));
	EXPECT_EQ((Lines{"in:down", "in:up", "in:press"}), Posted());
	EXPECT_EQ(Lines{"sound Click"}, s.rec.sounds);

	auto& both = W<GUI::Button>("both");
	ASSERT_TRUE(both.MouseDown(IPoint(410, 210)));
	both.MouseMove(IPoint(700, 10));
	both.MouseUp(IPoint(700, 10));
	EXPECT_EQ((Lines{"both:down", "both:up"}), Posted());

	auto& out = W<GUI::Button>("out");
	// This one goes down by hovering alone: no MouseDown is sent, and moving off it posts the
	// "up".
	out.MouseMove(IPoint(410, 160));
	EXPECT_EQ(GUI::Button::StatePressed, out.GetState());
	out.MouseMove(IPoint(700, 10));
	EXPECT_EQ((Lines{"out:down", "out:up"}), Posted());

	// With an active look, a button is pressed only from that look.
	auto& lit = W<GUI::Button>("lit");
	EXPECT_TRUE(lit.MouseDown(IPoint(410, 260)));
	lit.MouseUp(IPoint(410, 260));
	EXPECT_TRUE(Posted().empty());
	// Gives the button its active look; the first press, made without it, was taken but posted
	// nothing.
	lit.AcceptMessage(Message("Active", 1));
	lit.MouseDown(IPoint(410, 260));
	EXPECT_EQ(Lines{"lit:down"}, Posted());

	// The capture goes with the widget.
	layer->RemoveWidget(&in);
	// Removing a widget that does not hold the capture leaves the holder alone; removing the
	// holder must clear the pointer, or the layer would keep one to a widget it no longer has.
	EXPECT_EQ(&lit, layer->GetCapturedWidget());
	layer->RemoveWidget(&lit);
	EXPECT_EQ(nullptr, layer->GetCapturedWidget());
}

TEST_F(WidgetTypes, TextListSelectsScrollsAndAnswers)
{
	auto& list = W<GUI::TextList>("list");
	ASSERT_EQ(10u, list.GetItems().size()) << "an empty item adds nothing";
	// Three rows are visible. Item 4 comes in as the last of them: first item 2 plus row 2 gives
	// index 4. Going back to i1 moves the view to the top, 0 + 1.
	list.AcceptMessage(Message("Set", "i4"));
	EXPECT_EQ(2, list.GetFirst());
	EXPECT_EQ(2, list.GetSelectedRow());
	EXPECT_EQ(4, list.QueryState(Message("CurrentIndex")).getIntegerParam());
	EXPECT_EQ("i4", list.QueryState(Message("CurrentItem")).getData());
	ASSERT_NE(nullptr, ActiveTextListItemController::Get());
	list.AcceptMessage(Message("Set", "i1"));
	EXPECT_EQ(0, list.GetFirst());
	EXPECT_EQ(1, list.GetSelectedRow());

	list.AcceptMessage(Message("Clear"));
	EXPECT_EQ(-1, list.QueryState(Message("CurrentIndex")).getIntegerParam());
	EXPECT_EQ("", list.QueryState(Message("CurrentItem")).getData());
	s.rec.errors.clear();
	// With the list empty there is no current item to change and no index 0 to delete, so each
	// message reports one error.
	list.AcceptMessage(Message("UpdateCurrentItem", "x"));
	list.AcceptMessage(Message("DeleteFromIndex", 0));
	EXPECT_EQ(2u, s.rec.errors.size());

	// The first item added to an empty list becomes the selected one, and the view starts at the
	// top, which is why only the upward button is disabled.
	for (const char* item : {"a", "b", "c", "d", "e"}) list.AcceptMessage(Message("Add", item));
	auto& up = W<GUI::SmoothButton>("listUp");
	auto& down = W<GUI::SmoothButton>("listDown");
	EXPECT_FALSE(up.IsEnabled());
	EXPECT_TRUE(down.IsEnabled());
	for (int i = 0; i < 2; ++i) {
		list.AcceptMessage(Message("ScrollDown"));
		EXPECT_TRUE(list.IsScrolling());
		list.AcceptMessage(Message("ScrollDown")); // refused while scrolling
		FinishScroll(list);
	}
	// Each round moves the view by one row. Five items in three rows leave 5 - 3 = 2 as the last
	// possible first item, so the next ScrollDown does nothing.
	EXPECT_EQ(2, list.GetFirst());
	EXPECT_EQ("a", list.QueryState(Message("CurrentItem")).getData()) << "the selection keeps its item";
	list.AcceptMessage(Message("ScrollDown"));
	EXPECT_FALSE(list.IsScrolling());
	EXPECT_FALSE(down.IsEnabled());
	EXPECT_TRUE(up.IsEnabled());

	// Rows from the top: row i spans y 500 - 20 i .. 519 - 20 i, x 500..700.
	list.AcceptMessage(Message("Set", "b"));
	// y 485 lies in row 1, which spans 480 to 499. The double click after it tests the outermost
	// corner of row 0, so the edges belong to the row.
	EXPECT_TRUE(list.MouseDown(IPoint(600, 485)));
	EXPECT_EQ(1, list.GetSelectedRow());
	list.MouseDoubleClick(IPoint(500, 519));
	EXPECT_EQ(Lines{"list:DoubleClick"}, Posted());
	list.AcceptMessage(Message("DeleteFromIndex", 4)); // the last: the new last is selected
	EXPECT_EQ("d", list.QueryState(Message("CurrentItem")).getData());
	// Item b stood at index 1 and was selected; c moves into its place and takes over the
	// selection.
	list.AcceptMessage(Message("Delete", "b"));
	EXPECT_EQ("c", list.QueryState(Message("CurrentItem")).getData());
	list.AcceptMessage(Message("Clear"));
	list.AcceptMessage(Message("Add", "only"));
	EXPECT_FALSE(list.MouseDown(IPoint(600, 485))) << "a row below the last item";
	// Row 0 does hold an item, so this press is refused only because x is one pixel past the right
	// edge.
	EXPECT_FALSE(list.MouseDown(IPoint(701, 505)));
}

TEST_F(WidgetTypes, ScrollOfARemovedTextListEndsWithoutTouchingIt)
{
	auto& list = W<GUI::TextList>("list");
	list.AcceptMessage(Message("ScrollDown"));
	ASSERT_TRUE(list.IsScrolling());
	// Makes the scroll a running controller before its list is removed. The updates below must
	// then let it end by itself, with none left in the manager.
	Core::controllerManager().FlushNew();
	layer->RemoveWidget(&list);
	for (int i = 0; i < 10; ++i) Core::controllerManager().Update(0.05f);
	EXPECT_EQ(0u, Core::controllerManager().Count());

	// A running scroll dropped by the manager leaves its list able to scroll;
	// scroll widgets of a list outside any layer are reported, not reached.
	TiXmlDocument d;
	d.Parse("<ListBox name='l' numOfItems='1'><items><item>a</item><item>b</item></items>"
	        "<buttonScrollDown>ghost</buttonScrollDown></ListBox>");
	// One visible row for two items leaves room to scroll, and the button "ghost" cannot be found
	// because this list is in no layer.
	GUI::TextList own("l", d.RootElement());
	s.rec.errors.clear();
	own.AcceptMessage(Message("ScrollDown"));
	ASSERT_TRUE(own.IsScrolling());
	EXPECT_EQ(1u, s.rec.errors.size());
	Core::controllerManager().Clear();
	// The list has to learn that its controller is gone, because a list that believes it is
	// scrolling refuses every further scroll. The dropped move is not completed, so the first item
	// stays 0.
	EXPECT_FALSE(own.IsScrolling());
	EXPECT_EQ(0, own.GetFirst());
}

TEST_F(WidgetTypes, CheckBoxTogglesOncePerPressInsideItsInset)
{
	auto& c = W<GUI::CheckButton>("check");
	EXPECT_EQ(IRect(10, 400, 32, 32), c.getHitRect());
	EXPECT_FALSE(c.MouseDown(IPoint(11, 410))) << "1 pixel inside";
	EXPECT_FALSE(c.GetCheckState());
	EXPECT_TRUE(c.MouseDown(IPoint(12, 410))) << "2 pixels inside";
	EXPECT_TRUE(c.GetCheckState());
	c.MouseMove(IPoint(20, 420));
	// A second press without a release between them is taken but does not toggle, so the two
	// presses post a single "Change".
	EXPECT_TRUE(c.MouseDown(IPoint(20, 420)));
	c.MouseUp(IPoint(20, 420));
	EXPECT_TRUE(c.GetCheckState());
	EXPECT_EQ(Lines{"check:Change"}, Posted());
	// The rectangle ends at x 42 and y 432, so (40, 430) is exactly 2 pixels inside and still
	// counts.
	EXPECT_TRUE(c.MouseDown(IPoint(40, 430))) << "the far corner, 2 pixels in";
	EXPECT_FALSE(c.GetCheckState());
	EXPECT_EQ(Lines{"check:Change"}, Posted());

	struct Case { const char* data; bool on; };
	for (const Case& k : {Case{"7", true}, Case{"0", false}, Case{"1", true}, Case{"-3", false}}) {
		// The data is read as a number, and only values above 0 switch the box on: 7 does, -3 does
		// not. Unlike a press, none of these messages posts "Change".
		c.AcceptMessage(Message("SetState", k.data));
		EXPECT_EQ(k.on ? "1" : "0", c.QueryState(Message("GetState")).getData()) << k.data;
	}
	c.AcceptMessage(Message("Switch"));
	EXPECT_TRUE(c.GetCheckState());
	EXPECT_TRUE(Posted().empty());
}

TEST_F(WidgetTypes, SliderDragClampsTrackClickJumpsAndZeroLengthIsZero)
{
	auto& sl = W<GUI::Slider>("slider");
	ASSERT_EQ(200, sl.GetLength());
	sl.AcceptMessage(Message("SetPos", "50"));
	// SetPos takes per cent of the length: 50 % of 200 pixels is 100.
	ASSERT_EQ(100, sl.GetKnobPos());
	// The knob spans x 210..230 (position 100 + min 10 + pos 100), y 500..520.
	ASSERT_TRUE(sl.MouseDown(IPoint(215, 505)));
	EXPECT_TRUE(Posted().empty());
	// The mouse moves 150 pixels to the right, which would put the knob at 250; dragging stops it
	// at the length, 200, reported as 100 %.
	sl.MouseMove(IPoint(365, 505));
	EXPECT_EQ(200, sl.GetKnobPos());
	sl.MouseUp(IPoint(365, 505));
	EXPECT_EQ((Lines{"slider::100", "slider:up:100"}), Posted());
	EXPECT_EQ("100", sl.QueryState(Message("GetPos")).getData());

	ASSERT_TRUE(sl.MouseDown(IPoint(160, 505))); // the track, 50 pixels in
	// 160 less the slider's 100 and the minimum of 10 is 50 pixels, or 25 %. The knob jumps there
	// without being held, so the move after it changes nothing and the release posts no "up".
	EXPECT_EQ(50, sl.GetKnobPos());
	sl.MouseMove(IPoint(180, 505));
	sl.MouseUp(IPoint(180, 505));
	EXPECT_EQ(Lines{"slider::25"}, Posted()) << "the knob was not grabbed";
	EXPECT_FALSE(sl.MouseDown(IPoint(160, 530)));

	sl.AcceptMessage(Message("SetPos", "150"));
	// A position set by message is not limited as a drag is: 150 % of 200 pixels is 300.
	EXPECT_EQ(300, sl.GetKnobPos());

	TiXmlDocument d;
	// Equal limits make the length 0, for which a percentage cannot be worked out by division; the
	// slider answers 0.
	d.Parse("<Slider name='flat'><limitOffsets min='5' max='5'/></Slider>");
	GUI::Slider flat("flat", d.RootElement());
	ASSERT_TRUE(flat.MouseDown(IPoint(5, 0)));
	flat.MouseMove(IPoint(50, 0));
	flat.MouseUp(IPoint(50, 0));
	EXPECT_EQ((Lines{"flat:", "flat:up"}), Posted());
	EXPECT_EQ("0", flat.QueryState(Message("GetPos")).getData());
}

TEST_F(WidgetTypes, StaticTextOwnsWhatItCreatesAndSharesTableTexts)
{
	auto& t = W<GUI::StaticText>("caption");
	ASSERT_NE(nullptr, t.GetShownText());
	EXPECT_TRUE(t.OwnsText());
	EXPECT_EQ("Hello", t.GetShownText()->GetText());
	EXPECT_FALSE(t.MouseDown(t.getPosition()));
	t.AcceptMessage(Message("CreateText", "one"));
	t.AcceptMessage(Message("CreateText", "two"));
	EXPECT_EQ("two", t.GetShownText()->GetText());
	s.rec.texts["T1"] = TText("", "from the table");
	t.AcceptMessage(Message("SetText", "T1"));
	// Compares addresses, since the widget must show the table's own text and not a copy. It does
	// not own that text and so must not delete it.
	EXPECT_EQ(&s.rec.texts["T1"], t.GetShownText());
	EXPECT_FALSE(t.OwnsText());
}

TEST_F(WidgetTypes, TimeFactorStepsWithCtrlAndShowsForRealSeconds)
{
	// Declared first so that the shared game speed goes back to its default however the test ends.
	SpeedRestore restore;
	GUI::TimeFactorWidget* tf = nullptr;
	for (GUI::Widget* w : layer->GetWidgets()) {
		if (auto* t = dynamic_cast<GUI::TimeFactorWidget*>(w)) tf = t;
	}
	ASSERT_NE(nullptr, tf);
	tf->MouseWheel(-1);
	EXPECT_EQ(GUI::TimeFactorWidget::Hidden, tf->GetPhase()) << "no Ctrl, no change";
	// EXPECT_EQ takes its arguments by reference; int{} passes a temporary, so the constant itself
	// needs no address.
	EXPECT_EQ(int{GUI::GameSpeed::DEFAULT_STEP}, GUI::gameSpeed().GetStep());

	while (GUI::gameSpeed().GetStep() > 0) GUI::StepSpeedDown();
	s.rec.controlDown = true;
	// The speed is already at its lowest step, so the wheel cannot lower it further, but the text
	// is still shown.
	layer->MouseWheel(-1);
	EXPECT_EQ("0.1", GUI::GetSpeedText());
	EXPECT_EQ(GUI::TimeFactorWidget::Shown, tf->GetPhase());
	EXPECT_EQ("Speed: 0.1 x", tf->GetShownText().GetText());

	while (GUI::gameSpeed().GetStep() < 5) GUI::StepSpeedUp(); // 3.0
	tf->MouseWheel(2);
	EXPECT_EQ("Speed: 10.0 x", tf->GetShownText().GetText());
	// Update is given game time, so real seconds are multiplied by the speed factor. At 10.0, 1.4
	// real seconds are 14 of game time, and the text starts to fade between 1.4 and 1.6 real
	// seconds.
	const float k = GUI::GetSpeedFactor();
	tf->Update(1.4f * k);
	EXPECT_EQ(GUI::TimeFactorWidget::Shown, tf->GetPhase());
	tf->Update(0.2f * k);
	EXPECT_EQ(GUI::TimeFactorWidget::Fading, tf->GetPhase());
	tf->Update(0.11f * k);
	EXPECT_EQ(GUI::TimeFactorWidget::Hidden, tf->GetPhase());
}

TEST_F(WidgetTypes, ProgressBarJumpsOrMovesAtItsSpeed)
{
	auto& bar = W<GUI::ProgressBar>("bar");
	bar.AcceptMessage(Message("SetProgress", "50"));
	EXPECT_FLOAT_EQ(0.5f, bar.GetProgress());
	bar.AcceptMessage(Message("SetProgress", "150"));
	EXPECT_FLOAT_EQ(1.0f, bar.GetProgress());

	auto& slow = W<GUI::ProgressBar>("slowBar");
	slow.AcceptMessage(Message("SetProgress", "100"));
	EXPECT_FLOAT_EQ(0.0f, slow.GetProgress());
	// This bar moves by 0.5 a second: 0.5 after one second, and the next 1.5 s would reach 1.25
	// but stop at the target.
	slow.Update(1.0f);
	EXPECT_FLOAT_EQ(0.5f, slow.GetProgress());
	slow.Update(1.5f);
	EXPECT_FLOAT_EQ(1.0f, slow.GetProgress());

	slow.AcceptMessage(Message("SetProgress", "0"));
	slow.Update(0.5f);
	EXPECT_FLOAT_EQ(0.75f, slow.GetProgress());
	slow.AcceptMessage(Message("SetProgress", "40"));
	// The new value arrives while the bar is at 0.75 on its way to 0. It jumps to 0 first, and the
	// move to 0.4 starts from there.
	EXPECT_FLOAT_EQ(0.0f, slow.GetProgress()) << "the old move completes at once";
	EXPECT_FLOAT_EQ(0.4f, slow.GetTarget());
}

TEST_F(WidgetTypes, DelegatesForwardWhatTheirFlagsAllow)
{
	struct Row { const char* delegate; const char* answer; bool taken; Lines got; };
	const Row rows[] = {
		{"plain", "true", false, {"target p_Draw"}},
		{"all", "", false,
		 {"target a_Draw", "target query a_MouseDown", "target a_MouseUp", "target a_MouseMove",
		  "target a_MouseDoubleClick", "target a_MouseWheel -2"}},
		{"all", "true", true,
		 {"target a_Draw", "target query a_MouseDown", "target a_MouseUp", "target a_MouseMove",
		  "target a_MouseDoubleClick", "target a_MouseWheel -2"}},
	};
	for (const Row& r : rows) {
		auto& d = W<GUI::DelegateWidget>(r.delegate);
		target->answer = r.answer;
		s.rec.calls.clear();
		d.Draw();
		// The press is the one event sent as a query, because the delegate needs the target's
		// answer to decide whether it was taken.
		EXPECT_EQ(r.taken, d.MouseDown(IPoint(1, 1))) << r.delegate << " " << r.answer;
		d.MouseUp(IPoint(1, 1));
		d.MouseMove(IPoint(1, 1));
		d.MouseDoubleClick(IPoint(1, 1));
		d.MouseWheel(-2);
		// The log is compared whole, so the order of the calls counts, and an event forwarded
		// without its flag fails the row.
		EXPECT_EQ(r.got, s.rec.With("target")) << r.delegate << " " << r.answer;
	}

	auto& lost = W<GUI::DelegateWidget>("lost");
	s.rec.errors.clear();
	// A delegate whose target cannot be found reports it once, not on every frame, and takes no
	// presses.
	for (int i = 0; i < 3; ++i) lost.Draw();
	EXPECT_FALSE(lost.MouseDown(IPoint(1, 1)));
	EXPECT_EQ(1u, s.rec.errors.size());
}
