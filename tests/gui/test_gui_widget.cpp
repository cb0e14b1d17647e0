/*
 * Tests the base widget: hit testing, mouse flags and dragging, reading from XML, and how events,
 * updates and drawing pass from a parent to its children. ServicesScope puts recording services
 * behind the widgets, and s.rec.calls keeps what they were asked in order, so many tests compare
 * that list as a whole or clear it between steps. ProbeWidget adds entries for the events it gets
 * itself. A child's position counts from its parent's, so mouse points are converted on the way
 * down.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

using guitest::ProbeWidget;
using guitest::ServicesScope;

namespace {

// The element belongs to doc, so doc must live as long as the element is in use.
TiXmlElement* Parse(TiXmlDocument& doc, const char* text)
{
	doc.Parse(text);
	return doc.RootElement();
}

} // namespace

TEST(GuiWidget, HitTestIncludesAllEdgesAndHonoursInset)
{
	ServicesScope s;
	GUI::Widget w("w");
	w.SetRect(IRect(10, 20, 100, 50));
	struct Case { int x, y; int inset; bool hit; };
	// The rectangle runs from 10 to 110 across and 20 to 70 down, with both ends inside, so 111
	// and 71 are the first misses. An inset of 2 narrows it to 12..108 and 22..68.
	const Case cases[] = {
		{10, 20, 0, true},   {110, 70, 0, true},  {110, 20, 0, true},
		{9, 20, 0, false},   {111, 70, 0, false}, {50, 71, 0, false},
		{12, 22, 2, true},   {11, 40, 2, false},  {108, 68, 2, true}, {109, 40, 2, false},
	};
	for (const Case& c : cases) {
		w.setHitInset(c.inset);
		EXPECT_EQ(c.hit, w.HitTest(IPoint(c.x, c.y))) << c.x << "," << c.y << " inset " << c.inset;
	}
}

TEST(GuiWidget, InputMaskIsAskedInsideTheRectangleRelativeToPosition)
{
	ServicesScope s;
	std::vector<std::pair<int, int>> asked;
	s.rec.maskHit = [&](const IPoint& p) { asked.push_back({p.x, p.y}); return p.x < 50; };
	GUI::Widget w("w");
	w.SetRect(IRect(100, 100, 80, 80));
	w.setHitInset(10); // the inset does not apply to masked widgets
	w.setInputMask(s.rec.GetTexture("mask"));
	EXPECT_TRUE(w.HitTest(IPoint(100, 180)));
	EXPECT_FALSE(w.HitTest(IPoint(170, 150)));
	EXPECT_FALSE(w.HitTest(IPoint(99, 150)));
	// Two questions for three tests: x 99 is left of the rectangle and is refused before the mask
	// is reached. The others arrive less the position, (100,180) as (0,80) and (170,150) as
	// (70,50).
	ASSERT_EQ(2u, asked.size());
	EXPECT_EQ(std::make_pair(0, 80), asked[0]);
	EXPECT_EQ(std::make_pair(70, 50), asked[1]);
}

TEST(GuiWidget, PressSetsFlagsAndStaticOrMissRefuses)
{
	ServicesScope s;
	GUI::Widget w("w");
	w.SetRect(IRect(0, 0, 10, 10));
	EXPECT_FALSE(w.MouseDown(IPoint(20, 20)));
	w.setStatic(true);
	EXPECT_FALSE(w.MouseDown(IPoint(5, 5)));
	// A refused press does not touch the cursor either.
	EXPECT_TRUE(s.rec.calls.empty());
	w.setStatic(false);
	EXPECT_TRUE(w.MouseDown(IPoint(5, 5)));
	EXPECT_TRUE(w.isPressed());
	EXPECT_TRUE(w.isHovered());
	EXPECT_EQ(std::vector<std::string>{"cursor pressed"}, s.rec.calls);
	// Let go outside the rectangle, yet the press must end, or the widget would stay pressed.
	w.MouseUp(IPoint(50, 50));
	EXPECT_FALSE(w.isPressed());
	EXPECT_FALSE(w.isHovered());
}

TEST(GuiWidget, DragFollowsMouseAndClampsAtHalfSizeBeyondEdges)
{
	ServicesScope s;
	GUI::Widget w("w");
	w.SetRect(IRect(100, 100, 41, 31)); // halves 20 and 15
	ASSERT_TRUE(w.MouseDown(IPoint(110, 110)));
	// The mouse moved by (20,40) since the press, and so does the widget: (100,100) becomes
	// (120,140).
	w.MouseMove(IPoint(130, 150));
	EXPECT_EQ(120, w.getPosition().x);
	EXPECT_EQ(140, w.getPosition().y);
	EXPECT_EQ(120, w.getHitRect().x);

	w.MouseMove(IPoint(2000, -2000));
	EXPECT_EQ(800 - 20, w.getPosition().x);
	EXPECT_EQ(-15, w.getPosition().y);
	// After a clamp the widget follows again as soon as the mouse moves back.
	w.MouseMove(IPoint(1990, -1990));
	EXPECT_EQ(770, w.getPosition().x);
	EXPECT_EQ(-5, w.getPosition().y);

	w.MouseUp(IPoint(1990, -1990));
	w.MouseMove(IPoint(0, 0));
	EXPECT_EQ(770, w.getPosition().x);

	GUI::Widget frozen("f");
	frozen.SetRect(IRect(0, 0, 10, 10));
	// A frozen widget still takes the press; it just does not follow the mouse.
	frozen.setFreeze(true);
	ASSERT_TRUE(frozen.MouseDown(IPoint(5, 5)));
	frozen.MouseMove(IPoint(300, 300));
	EXPECT_EQ(0, frozen.getPosition().x);
}

TEST(GuiWidget, HoverShowsActiveCursorByFeedbackRule)
{
	ServicesScope s;
	GUI::Widget w("w");
	w.SetRect(IRect(0, 0, 10, 10));
	w.MouseMove(IPoint(5, 5));
	EXPECT_TRUE(w.isHovered());
	EXPECT_EQ(1u, s.rec.With("cursor active").size());
	w.setStatic(true);
	w.MouseMove(IPoint(5, 5));
	// The count stays at 1, so a static widget does not ask for the active cursor.
	EXPECT_EQ(1u, s.rec.With("cursor active").size());
	w.MouseMove(IPoint(50, 5));
	EXPECT_FALSE(w.isHovered());
}

TEST(GuiWidget, HiddenWidgetGetsNoMouseAndIsNotDrawnButIsUpdated)
{
	ServicesScope s;
	auto* parent = new ProbeWidget("p", IRect(0, 0, 100, 100), &s.rec);
	auto* child = new ProbeWidget("c", IRect(10, 10, 20, 20), &s.rec);
	parent->AddChild(child);
	parent->setVisible(false);
	EXPECT_FALSE(parent->DispatchMouseDown(IPoint(15, 15)));
	parent->DispatchMouseMove(IPoint(15, 15));
	parent->DispatchMouseUp(IPoint(15, 15));
	parent->DispatchMouseWheel(1);
	parent->DispatchMouseDoubleClick(IPoint(15, 15));
	parent->DrawAll();
	EXPECT_TRUE(s.rec.calls.empty());
	parent->DispatchUpdate(0.1f);
	// Updates pass through a hidden parent to its child, parent first.
	EXPECT_EQ((std::vector<std::string>{"update p", "update c"}), s.rec.calls);
	delete child;
	delete parent;
}

TEST(GuiWidget, DispatchConvertsIntoChildFrameAndOffersPressLastChildFirst)
{
	ServicesScope s;
	ProbeWidget parent("p", IRect(100, 100, 200, 200), &s.rec);
	ProbeWidget a("a", IRect(10, 10, 50, 50), &s.rec);
	ProbeWidget b("b", IRect(30, 30, 50, 50), &s.rec);
	ProbeWidget st("st", IRect(30, 30, 50, 50), &s.rec);
	st.setStatic(true);
	parent.AddChild(&a);
	parent.AddChild(&b);
	parent.AddChild(&st);
	// The frame origin is the parent's position, without the child's own 30.
	EXPECT_EQ(100, b.GetFrameOrigin().x);

	// In the parent's frame this is (40,40), which lies in all three children. The last one, st,
	// is asked first and refuses as static; b takes the press, so a is not asked.
	EXPECT_TRUE(parent.DispatchMouseDown(IPoint(140, 140)));
	EXPECT_EQ((std::vector<std::string>{"down st refused", "cursor pressed", "down b taken"}), s.rec.calls);

	s.rec.calls.clear();
	// Moves go to children the point misses too: (5,6) is outside both a and b. A widget must hear
	// of such moves to drop its hover.
	parent.DispatchMouseMove(IPoint(105, 106));
	EXPECT_EQ("move a 5,6", s.rec.calls[0]);
	EXPECT_EQ("move b 5,6", s.rec.calls[1]);
	EXPECT_EQ("move p 105,106", s.rec.With("move p")[0]);

	// Nothing under the point: the parent itself is asked with the outer point.
	s.rec.calls.clear();
	// This is (190,190) in the parent's frame, past every child, which end at 80 or before.
	EXPECT_TRUE(parent.DispatchMouseDown(IPoint(290, 290)));
	EXPECT_EQ("down p taken", s.rec.With("down p")[0]);
}

TEST(GuiWidget, DrawAllPushesColourAndMovesChildrenToPosition)
{
	ServicesScope s;
	ProbeWidget parent("p", IRect(7, 9, 10, 10), &s.rec);
	ProbeWidget child("c", IRect(1, 1, 1, 1), &s.rec);
	parent.AddChild(&child);
	parent.setColor(Color(255, 255, 255, 128));
	parent.DrawAll();
	// The parent draws before the translation, since its position already counts in the outer
	// frame. Its colour is popped last and so encloses the children. The child has a colour of its
	// own, 255, not the parent's 128.
	const std::vector<std::string> expected = {
		"pushColor 128", "draw p", "push", "translate 7 9",
		"pushColor 255", "draw c", "push", "translate 1 1", "pop", "popColor",
		"pop", "popColor"};
	EXPECT_EQ(expected, s.rec.calls);
}

TEST(GuiWidget, BaseQueriesAnswerEmptyAndEffectsStayEmpty)
{
	ServicesScope s;
	GUI::Widget w("w");
	const Message answer = w.QueryState(Message("Text"));
	EXPECT_EQ("", answer.getPublisher());
	EXPECT_EQ("", answer.getData());
	EXPECT_EQ(nullptr, w.AddEffect("Sparkle"));
	EXPECT_TRUE(w.getEffects().IsEmpty());
}

TEST(GuiWidget, ReadsCommonElement)
{
	ServicesScope s;
	TiXmlDocument doc;
	TiXmlElement* el = Parse(doc,
		"<Probe name='x' freeze='1' static='yes' visible='false'>"
		"  <input_mask><texture name='masks/x.png'/></input_mask>"
		"  <position x='5' width='30' height='40'/>"
		"</Probe>");
	ProbeWidget w("x", el);
	EXPECT_TRUE(w.isFrozen());
	// The word "yes" does not count as true here, while "1" does for freeze.
	EXPECT_FALSE(w.isStatic());
	EXPECT_FALSE(w.isVisible());
	EXPECT_EQ(5, w.getPosition().x);
	// The element has no y, which reads as 0.
	EXPECT_EQ(0, w.getPosition().y);
	EXPECT_EQ(30, w.getSize().x);
	EXPECT_EQ(40, w.getHitRect().height);
	EXPECT_NE(nullptr, w.getInputMask());
	EXPECT_EQ(std::vector<std::string>{"texture masks/x.png"}, s.rec.calls);

	// A position without a size keeps the current size; a mask without a
	// texture is logged and leaves the rectangle test.
	TiXmlDocument doc2;
	ProbeWidget v("v", Parse(doc2,
		"<Probe><position width='10' height='10'/><position x='3' y='4'/><input_mask/></Probe>"));
	EXPECT_EQ(10, v.getSize().x);
	EXPECT_EQ(3, v.getHitRect().x);
	EXPECT_EQ(4, v.getHitRect().y);
	EXPECT_EQ(nullptr, v.getInputMask());
	EXPECT_EQ(1u, s.rec.errors.size());
}

TEST(GuiWidget, TextByIdDropsALeadingHashAndMissingKeysGiveAnEmptyText)
{
	ServicesScope s;
	s.rec.texts.emplace("Greeting", TText("", "Hello"));
	GUI::Widget w("w");
	w.SetTextById("#Greeting");
	EXPECT_EQ("Hello", w.getText().GetSource());
	w.SetTextById("Missing");
	// The unknown key replaces the earlier "Hello" and does not leave it standing.
	EXPECT_EQ("", w.getText().GetSource());
	EXPECT_EQ((std::vector<std::string>{"text Greeting", "text Missing"}), s.rec.calls);
}
