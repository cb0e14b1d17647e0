/*
 * Checks layers and the manager that loads them from XML: the order in which includes, widgets and
 * handlers run, how mouse, key and update calls travel through nested widgets, and what remains
 * after a reload, a removal or a broken file. Probe widgets and recording services write the calls
 * they get into one list, which the tests compare with the exact order expected and clear between
 * steps. Probes made from XML find that list through a static pointer the fixture sets before each
 * test, while probes made in code are handed it directly. A nested widget stands both in its
 * parent's children and in its layer's flat list, and much of the behaviour tested here follows
 * from that.
 */
#include "GuiTestSupport.h"
#include "gui/GUIManager.h"
#include "gui/WidgetFactory.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>

using guitest::ProbeWidget;
using guitest::RecordingHandler;
using guitest::ServicesScope;

namespace {

const std::string kLayers = std::string(HM_TEST_DATA) + "/gui/layers.xml";

class GuiLayerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		guitest::RegisterProbeType();
		// Widgets created from XML get no constructor argument for the recorder, so they use this
		// pointer. It refers to a member of the fixture, so TearDown clears it before that member
		// is destroyed.
		ProbeWidget::sink = &s.rec;
	}
	void TearDown() override { ProbeWidget::sink = nullptr; }

	ServicesScope s;
};

} // namespace

TEST_F(GuiLayerTest, FileRunsIncludesFirstAndBuildsNestedWidgetsByTypeName)
{
	Core::GUIManager gui;
	gui.LoadLayers(kLayers);

	ASSERT_FALSE(s.rec.lines.empty());
	EXPECT_EQ("Loading " + kLayers, s.rec.lines[0]);
	// Both includes run before anything of the first layer is built.
	ASSERT_GE(s.rec.calls.size(), 3u);
	EXPECT_EQ("runfile scripts/first.lua", s.rec.calls[0]);
	EXPECT_EQ("runfile scripts/second.lua", s.rec.calls[1]);
	EXPECT_EQ("texture bg/main.png", s.rec.calls[2]);
	EXPECT_EQ(4u, s.rec.With("loadstep").size());

	Layer* main = gui.getLayer("Main");
	ASSERT_NE(nullptr, main);
	EXPECT_FLOAT_EQ(10.0f, main->GetPositionX());
	EXPECT_FLOAT_EQ(20.0f, main->GetPositionY());
	EXPECT_EQ((std::vector<std::string>{"MainGroup", "Common"}), main->GetResourceGroups());
	EXPECT_EQ(1u, s.rec.With("handler MainHandler").size());

	// panel, inner, top, an unnamed one, a second "top"; the unknown type
	// and everything inside it are skipped.
	ASSERT_EQ(5u, main->GetWidgets().size());
	GUI::Widget* panel = main->getWidget("panel");
	GUI::Widget* inner = main->getWidget("inner");
	ASSERT_NE(nullptr, panel);
	ASSERT_NE(nullptr, inner);
	EXPECT_EQ(panel, inner->getParent());
	EXPECT_EQ("panel", inner->getParentName());
	EXPECT_EQ("Main", inner->getLayerName());
	// Nested widgets are in the layer's own list of five and also linked to their parent, so both
	// getWidget and getChildren must find "inner".
	EXPECT_EQ(std::vector<GUI::Widget*>{inner}, panel->getChildren());
	EXPECT_EQ(nullptr, main->getWidget("ghost"));
	// A child of the unknown type is not attached to the layer in its parent's place.
	EXPECT_EQ(nullptr, main->getWidget("lost"));
	EXPECT_TRUE(main->getWidget("top")->isVisible()); // the first of a name stays
	EXPECT_FALSE(main->HasWidget(""));

	ASSERT_EQ(1u, s.rec.errors.size());
	EXPECT_NE(std::string::npos, s.rec.errors[0].find("Mystery"));
	EXPECT_NE(std::string::npos, s.rec.errors[0].find(kLayers));

	// The second "Main" is reported once and the first stays.
	EXPECT_EQ(std::vector<std::string>{"Error!|Слой Main уже загружен!"}, s.rec.boxes);
	// The same pointer as before, so the second definition neither replaced the layer nor rebuilt
	// its widgets.
	EXPECT_EQ(panel, gui.getLayer("Main")->getWidget("panel"));

	// Alternative layers are never handed out.
	EXPECT_FALSE(gui.HasLayer("Hidden"));
	EXPECT_EQ(nullptr, gui.getLayer("Hidden"));
	EXPECT_EQ("Слой Hidden не найден!", s.rec.errors.back());
}

TEST_F(GuiLayerTest, ReloadReplacesWithoutReportAndUnreadableFilesAreLogged)
{
	Core::GUIManager gui;
	gui.LoadLayers(kLayers);
	Layer* first = gui.getLayer("Plain");
	s.rec.boxes.clear();
	s.rec.lines.clear();
	gui.ReloadLayers(kLayers);
	EXPECT_TRUE(s.rec.boxes.empty());
	// A reload does not write the "Loading" line that LoadLayers writes.
	EXPECT_TRUE(s.rec.lines.empty());
	// The old layer is still alive, as the next check shows, so the new one cannot have been given
	// the same address and the comparison means something.
	EXPECT_NE(first, gui.getLayer("Plain"));
	// The replaced layer is still a valid object for whoever points to it.
	EXPECT_EQ("Plain", first->GetName());

	s.rec.errors.clear();
	gui.LoadLayers(std::string(HM_TEST_DATA) + "/gui/no-such-file.xml");
	TiXmlDocument empty;
	ASSERT_EQ(1u, s.rec.errors.size());
	EXPECT_NE(std::string::npos, s.rec.errors[0].find("no-such-file.xml"));
}

TEST_F(GuiLayerTest, GameTypeRegisteredFirstKeepsItsName)
{
	// SetUp has already registered "Probe", so this creator is refused. It would return null,
	// which makes the working widget below proof that the first creator is still used.
	EXPECT_FALSE(GUI::RegisterWidgetType("Probe", [](TiXmlElement*) -> GUI::Widget* { return nullptr; }));
	TiXmlDocument doc;
	doc.Parse("<probe name='x'/>");
	// Type names are matched exactly, so "probe" in lower case creates nothing.
	EXPECT_EQ(nullptr, GUI::CreateWidgetByType(doc.RootElement()));
	TiXmlDocument doc2;
	doc2.Parse("<Probe/>");
	GUI::Widget* w = GUI::CreateWidgetByType(doc2.RootElement());
	ASSERT_NE(nullptr, dynamic_cast<ProbeWidget*>(w));
	EXPECT_EQ("", w->getName());
	// A widget made directly from the factory belongs to no layer, so the caller deletes it.
	delete w;
}

namespace {

// Two overlapping top-level widgets and one nested in the first.
struct MouseFixture
{
	explicit MouseFixture(guitest::RecordingServices& rec) : layer("L")
	{
		back = new ProbeWidget("back", IRect(0, 0, 100, 100), &rec);
		child = new ProbeWidget("child", IRect(10, 10, 20, 20), &rec);
		front = new ProbeWidget("front", IRect(50, 50, 100, 100), &rec);
		// The child is linked to its parent and also added to the layer, as happens for widgets
		// read from a file. The layer takes ownership of what is added, so the fixture deletes
		// nothing.
		back->AddChild(child);
		layer.AddWidget(back);
		layer.AddWidget(child);
		layer.AddWidget(front);
	}
	Layer layer;
	ProbeWidget* back;
	ProbeWidget* child;
	ProbeWidget* front;
};

} // namespace

TEST_F(GuiLayerTest, PressGoesLastAddedFirstAndFirstTakerKeepsIt)
{
	MouseFixture f(s.rec);
	// The point (60, 60) lies in both "back" and "front". "front" was added last and takes the
	// press, so "back" is not even asked.
	EXPECT_TRUE(f.layer.MouseDown(IPoint(60, 60)));
	EXPECT_EQ((std::vector<std::string>{"cursor pressed", "down front taken"}), s.rec.calls);

	// The later widget refuses (static): the press falls to the earlier one
	// and its child is asked first.
	s.rec.calls.clear();
	f.front->setStatic(true);
	EXPECT_TRUE(f.layer.MouseDown(IPoint(60, 60)));
	// The child is asked although (60, 60) is outside its rectangle, so each widget decides for
	// itself whether a press hits it. The cursor changes only when a widget takes the press.
	EXPECT_EQ((std::vector<std::string>{"down front refused", "down child refused", "cursor pressed", "down back taken"}),
		s.rec.calls);

	s.rec.calls.clear();
	EXPECT_FALSE(f.layer.MouseDown(IPoint(500, 500)));
}

TEST_F(GuiLayerTest, MovesAndReleasesReachEveryWidgetWheelOnlyVisibleOnes)
{
	MouseFixture f(s.rec);
	f.layer.MouseMove(IPoint(500, 500));
	EXPECT_EQ((std::vector<std::string>{"move front 500,500", "move child 500,500", "move back 500,500"}), s.rec.calls);

	s.rec.calls.clear();
	f.layer.MouseUp(IPoint(5, 5));
	// Each widget gets its release followed at once by a move to the same point, before the next
	// widget has its turn. The cursor goes back to active once, at the end.
	EXPECT_EQ((std::vector<std::string>{"up front", "move front 5,5", "up child", "move child 5,5", "up back", "move back 5,5", "cursor active"}),
		s.rec.calls);

	s.rec.calls.clear();
	f.front->setVisible(false);
	f.layer.MouseWheel(-1);
	f.layer.MouseDoubleClick(IPoint(1, 1));
	// The hidden "front" gets neither call. The double click at (1, 1) reaches the child although
	// its rectangle starts at (10, 10), so position is not filtered here.
	EXPECT_EQ((std::vector<std::string>{"wheel child -1", "wheel back -1", "dbl child", "dbl back"}), s.rec.calls);
}

TEST_F(GuiLayerTest, KeysReachEveryWidgetDirectlyButNotTheHandler)
{
	MouseFixture f(s.rec);
	f.layer.SetHandler(new RecordingHandler(s.rec, "L"));
	f.back->setVisible(false);
	f.layer.KeyPress(-33);
	// Keys go in the order of adding, the reverse of the mouse order, and reach the hidden "back"
	// too. No line from the handler "L" appears.
	EXPECT_EQ((std::vector<std::string>{"msg back KeyPress -33", "msg child KeyPress -33", "msg front KeyPress -33"}),
		s.rec.calls);
}

TEST_F(GuiLayerTest, UpdatesGoThroughParents)
{
	MouseFixture f(s.rec);
	f.layer.Update(0.1f);
	// The child is in the layer's list as well, but it is updated once, by its parent. Updating
	// each entry of the list directly would advance it twice.
	EXPECT_EQ((std::vector<std::string>{"update back", "update child", "update front"}), s.rec.calls);
}

TEST_F(GuiLayerTest, InitUploadsGroupsBeforeHandlerAndDeinitReleasesAfter)
{
	Core::GUIManager gui;
	gui.LoadLayers(kLayers);
	Layer* main = gui.getLayer("Main");
	Layer* plain = gui.getLayer("Plain");
	main->SetHandler(new RecordingHandler(s.rec, "Main"));
	s.rec.calls.clear();
	main->Init();
	main->Deinit();
	plain->Init();
	plain->Deinit();
	// Resources are there before the handler's Init and stay until its Deinit is done, so the
	// handler can use them in both.
	EXPECT_EQ((std::vector<std::string>{
		"upload MainGroup", "upload Common", "Main:Layer:Init",
		"Main:Layer:Deinit", "release MainGroup", "release Common",
		"upload PlainGroup", "release PlainGroup"}), s.rec.calls);
}

TEST_F(GuiLayerTest, RotatedLayerMapsPointsLikeItsDrawingAndIgnoresScale)
{
	Layer layer("R");
	layer.SetAngle(90.0f);
	// The scale must not matter for points: the offset (100, 0) from the centre becomes (0, -100),
	// giving (400, 200), and is not divided by 3.
	layer.SetScale(3.0f);
	// Centre (400, 300): a point right of the centre on screen lies below it
	// in the layer turned a quarter counter-clockwise.
	const IPoint p = layer.ScreenToLayer(IPoint(500, 300));
	EXPECT_EQ(400, p.x);
	EXPECT_EQ(200, p.y);

	layer.SetAngle(0.0f);
	layer.SetPosition(10.0f, -20.0f);
	// Without an angle only the layer's position is taken off: 500 - 10 = 490 and 300 + 20 = 320.
	const IPoint q = layer.ScreenToLayer(IPoint(500, 300));
	EXPECT_EQ(490, q.x);
	EXPECT_EQ(320, q.y);

	s.rec.calls.clear();
	layer.SetAngle(30.0f);
	// The arguments join the layer's own values, scale 3 * 2 = 6 and angle 30 + 15 = 45. Turning
	// and scaling happen about the centre (400, 300), and the layer's position is applied inside
	// them.
	layer.Draw(2.0f, 15.0f);
	EXPECT_EQ((std::vector<std::string>{"push", "translate 400 300", "rotate 45", "scale 6",
		"translate -400 -300", "translate 10 -20", "pop"}), s.rec.calls);
}

TEST_F(GuiLayerTest, RemovingWidgetsLeavesNoPointerBehind)
{
	MouseFixture f(s.rec);
	// Deletes the child, so f.child must not be used afterwards. A new widget is made below for
	// the next case.
	f.layer.RemoveWidget(f.child);
	EXPECT_TRUE(f.back->getChildren().empty());
	EXPECT_EQ(nullptr, f.layer.getWidget("child"));
	EXPECT_EQ(2u, f.layer.GetWidgets().size());

	// Removing a parent takes its nested widgets with it.
	auto* c2 = new ProbeWidget("c2", IRect(0, 0, 1, 1), &s.rec);
	f.back->AddChild(c2);
	f.layer.AddWidget(c2);
	f.layer.RemoveWidgetsNamed("back");
	EXPECT_EQ(std::vector<GUI::Widget*>{f.front}, f.layer.GetWidgets());
	EXPECT_EQ(nullptr, f.layer.getWidget("c2"));

	// A widget that is not the layer's is left alone.
	ProbeWidget stranger("s", IRect(0, 0, 1, 1), &s.rec);
	// This widget is on the stack, so a layer that deleted whatever it was passed would break
	// here.
	f.layer.RemoveWidget(&stranger);
	EXPECT_EQ(1u, f.layer.GetWidgets().size());
}

namespace {

struct Counted : GUI::Widget
{
	explicit Counted(int* deletes) : GUI::Widget("own"), deletes(deletes) {}
	// Counts through a pointer to the test's variable, so the number can be read after the object
	// is gone.
	~Counted() override { ++*deletes; }
	int* deletes;
};

// A widget with a child of its own making, which it deletes itself.
struct Owner : GUI::Widget
{
	explicit Owner(int* deletes) : GUI::Widget("owner"), own(new Counted(deletes)) { AddChild(own); }
	~Owner() override
	{
		// The child is unlinked before it is deleted, so the base destructor that runs next finds
		// no pointer to a dead widget.
		RemoveChild(own);
		delete own;
	}
	GUI::Widget* own;
};

} // namespace

TEST_F(GuiLayerTest, AChildAWidgetMadeItselfIsLeftToThatWidget)
{
	int deletes = 0;
	Layer layer("L");
	Owner* owner = new Owner(&deletes);
	layer.AddWidget(owner);
	layer.RemoveWidget(owner);
	// "own" was never added to the layer itself. One deletion shows that the layer left it to its
	// maker; 2 would mean that both had deleted it.
	EXPECT_EQ(1, deletes);
	EXPECT_TRUE(layer.GetWidgets().empty());
}

TEST_F(GuiLayerTest, BrokenLayerFilesAreLoggedAndLoadNothing)
{
	struct Case { const char* name; std::string text; };
	std::string deep = "<Layers><Layer name='A'><Controls>";
	for (int i = 0; i < 100000; ++i)
		deep += "<Probe name='p'><Controls>";
	const Case cases[] = {
		{"malformed", "<Layers><Layer name='A'><Controls></Layer>"},
		{"rootless", "<?xml version='1.0'?><!-- nothing here -->"},
		{"empty", ""},
		{"deep", deep}, // widgets nested far deeper than any screen: refused before parsing
	};
	for (const Case& c : cases) {
		const std::string path = std::string(HM_BINARY_DIR) + "/gui_broken_" + c.name + ".xml";
		// The unnamed stream closes at the end of this statement, so the text is fully on disk
		// before LoadLayers opens the file.
		std::ofstream(path) << c.text;
		Core::GUIManager gui;
		s.rec.errors.clear();
		gui.LoadLayers(path);
		EXPECT_FALSE(gui.HasLayer("A")) << c.name;
		ASSERT_EQ(1u, s.rec.errors.size()) << c.name;
		EXPECT_NE(std::string::npos, s.rec.errors[0].find(path)) << c.name;
	}

	// Numbers that are not numbers read as 0.
	TiXmlDocument doc;
	// One unreadable number does not spoil its neighbours: x reads as 0, while y in the same
	// element still gives 7.
	doc.Parse("<Layer name='N' angle='wide'><position x='left' y='7'/></Layer>");
	Layer layer(doc.RootElement());
	EXPECT_FLOAT_EQ(0.0f, layer.GetAngle());
	EXPECT_FLOAT_EQ(0.0f, layer.GetPositionX());
	EXPECT_FLOAT_EQ(7.0f, layer.GetPositionY());
}
