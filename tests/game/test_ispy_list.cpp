// The hidden-object shopping list and the interface around the scene: lines
// and their changes, the count text, the slide, saving and restoring lines;
// panels, their buttons, the hint jar and the tool-tip.
#include "ispy/ISpyInterface.h"
#include "ispy/ISpyShoppingList.h"
#include "ISpyTestSupport.h"

#include "controls/HintWindow.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <tinyxml.h>

#include <memory>

using namespace ispytest;

namespace {

// Puts a text in the program's table unless the id is there already.
void Text(const std::string& id, const std::string& text)
{
    auto& texts = Core::GetTextTable().texts;
    if (!texts.count(id))
        texts[id] = new TText("", text);
}

std::unique_ptr<TiXmlDocument> Parse(const std::string& text)
{
    std::unique_ptr<TiXmlDocument> doc(new TiXmlDocument());
    doc->Parse(text.c_str());
    return doc;
}

PurchaseEntry Entry(const std::string& name, std::vector<std::string> ids, std::vector<std::string> texts = {})
{
    PurchaseEntry e;
    e.name = name;
    e.objectIds = std::move(ids);
    e.values = std::move(texts);
    return e;
}

const char* const kCustomers =
    "<Customers shiftY='-300' deltaTime='4'>"
    "<Customer font='arial' x='100' y='50'/><Customer font='arial' x='200' y='50'/>"
    "<Customer font='arial' x='300' y='50'/>"
    "<Info textId_0='ListTestLeft' textId_2='ListTestAll' font='arial' x='500' y='20'>"
    "<text begin='1' id='ListTestItem'/><text begin='2' end='100' id='ListTestItems'/></Info>"
    "<Line texID='ListLine' x='0' y='0'/></Customers>";

class ISpyList : public SceneTest {
protected:
    ISpyList()
    {
        Text("ListTestLeft", "Find");
        Text("ListTestAll", "All found!");
        Text("ListTestItem", "item");
        Text("ListTestItems", "items");
        Load(kCustomers);
    }
    void Load(const std::string& text)
    {
        doc = Parse(text);
        list.Load(doc->RootElement());
    }
    void Count(int n)
    {
        Message m("OnFindItem");
        m.getVariables().setInt("count", n);
        list.AcceptMessage(m);
    }
    std::unique_ptr<TiXmlDocument> doc;
    ISpyShoppingList list;
};

} // namespace

TEST_F(ISpyList, LinesFillAtOnceAndAStruckLineFadesOutThenGrowsBackAlongTheCurve)
{
    ASSERT_EQ(list.lines.size(), 3u);
    EXPECT_EQ(list.offset, -300.0f); // out after loading
    EXPECT_TRUE(list.HasFreeLine());
    EXPECT_TRUE(list.Assign(Entry("Pear", {"pear"})));
    EXPECT_FALSE(list.Assign(Entry("", {"x"}))); // a nameless entry is never shown
    EXPECT_EQ(list.lines[0].state, Shown);      // no appear animation at the start
    EXPECT_EQ(list.lines[0].alpha, 1.0f);
    EXPECT_EQ(list.lines[1].state, Empty);

    list.FindItem("pear");
    EXPECT_EQ(list.lines[0].state, Striking);
    list.Update(0.3f);
    EXPECT_EQ(list.lines[0].state, Striking);
    EXPECT_NEAR(list.lines[0].strikeProgress, 0.9f, 1e-5);
    list.Update(0.04f); // struck through after 1/3 s
    EXPECT_EQ(list.lines[0].state, Waiting);
    EXPECT_EQ(list.GetCustomerPos("pear"), IPoint(-10000, -10000));

    // The struck line takes the next entry before an empty one does.
    EXPECT_TRUE(list.Assign(Entry("Plum", {"plum"})));
    EXPECT_EQ(list.lines[0].state, Changing);
    EXPECT_EQ(list.lines[1].state, Empty);
    list.Update(0.3f);
    EXPECT_EQ(list.lines[0].state, Changing);
    list.Update(0.04f); // faded out after 1/3 s
    ASSERT_EQ(list.lines[0].state, Appearing);
    EXPECT_EQ(list.lines[0].shownName, "Plum");
    const float curve[] = {0.5f, 0.9f, 1.05f, 1.15f, 1.0f};
    for (int i = 1; i <= 3; ++i) {
        list.lines[0].Update(0.125f); // the timer runs at 2 per second
        EXPECT_NEAR(list.lines[0].scale, curve[i], 1e-4) << i;
    }
    list.lines[0].Update(0.13f);
    EXPECT_EQ(list.lines[0].state, Holding);
    EXPECT_EQ(list.lines[0].scale, 1.0f);
    EXPECT_EQ(list.GetCustomerPos("plum"), IPoint(100, 50));
}

TEST_F(ISpyList, AGroupShowsTheTextForTheObjectsStillWantedAndTheLastTextForMore)
{
    list.Assign(Entry("cups", {"c1", "c2", "c3", "c4", "c5"}, {"one cup", "two cups", "cups"}));
    ISpyCustomer& line = list.lines[0];
    EXPECT_EQ(line.shownName, "cups");
    for (const char* id : {"c1", "c2"}) {
        list.FindItem(id);
        EXPECT_EQ(line.state, Changing);
        for (int i = 0; i < 10; ++i)
            line.Update(0.1f);
        EXPECT_EQ(line.shownName, "cups") << id; // 4, then 3 wanted
    }
    list.FindItem("c3");
    for (int i = 0; i < 10; ++i)
        line.Update(0.1f);
    EXPECT_EQ(line.shownName, "two cups");
    // An entry without texts keeps its text while objects remain.
    list.Assign(Entry("plates", {"p1", "p2"}));
    list.FindItem("p1");
    EXPECT_EQ(list.lines[1].state, Shown);
}

// Struck through, a group's line reads what the list asked for, whether the
// finds came one by one (the text had come down to one) or so quickly that
// the text for fewer had not come yet.
TEST_F(ISpyList, AStruckGroupReadsWhatTheListAskedFor)
{
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quick" : "one by one");
        list.Clear();
        Load(kCustomers);
        list.Assign(Entry("cups", {"c1", "c2", "c3"}, {"A cup", "Two cups", "Three cups"}));
        ISpyCustomer& line = list.lines[0];
        EXPECT_EQ(line.shownName, "Three cups");
        for (const char* id : {"c1", "c2", "c3"}) {
            list.FindItem(id);
            for (int i = 0; i < (quick ? 1 : 10); ++i)
                line.Update(0.1f);
            if (!quick && std::string(id) == "c2")
                EXPECT_EQ(line.shownName, "A cup");
        }
        EXPECT_EQ(line.state, quick ? Striking : Waiting);
        EXPECT_EQ(line.shownName, "Three cups");
        for (int i = 0; i < 10; ++i)
            line.Update(0.1f);
        EXPECT_EQ(line.shownName, "Three cups");
        // The next thing on the line reads its own.
        list.Assign(Entry("Pear", {"pear"}));
        for (int i = 0; i < 10; ++i)
            line.Update(0.1f);
        EXPECT_EQ(line.shownName, "Pear");
        list.FindItem("pear");
        EXPECT_EQ(line.shownName, "Pear");
    }
}

TEST_F(ISpyList, TheFirstLineWantingAnObjectTakesItAndGivesItsPoint)
{
    list.Assign(Entry("A", {"same"}));
    list.Assign(Entry("B", {"same", "other"}));
    EXPECT_EQ(list.GetCustomerPos("same"), IPoint(100, 50));
    EXPECT_EQ(list.GetCustomerPos(""), IPoint(-10000, -10000));
    list.FindItem("same");
    EXPECT_EQ(list.lines[0].state, Striking);
    EXPECT_EQ(list.lines[1].current.objectIds.size(), 2u);
    EXPECT_EQ(list.GetCustomerPos("same"), IPoint(200, 50));
}

TEST_F(ISpyList, TheCountTextFollowsTheRangesAndTheSlideLeavesAtOneUnitPerSecond)
{
    struct {
        int count;
        const char* range;
    } cases[] = {{1, "item"}, {2, "items"}, {100, "items"}, {101, "item"}, {0, "item"}};
    for (const auto& c : cases) {
        Count(c.count);
        EXPECT_EQ(list.rangeText, c.range) << c.count;
    }
    EXPECT_EQ(list.prefixText, "Find");
    EXPECT_EQ(list.allFoundText, "All found!");

    list.AcceptMessage(Message("In"));
    list.Update(0.125f);
    EXPECT_FLOAT_EQ(list.offset, -300.0f * 0.5f); // 4 per second in
    list.Update(0.2f);
    EXPECT_EQ(list.slideState, 2);
    EXPECT_EQ(list.offset, 0.0f);
    list.AcceptMessage(Message("Out"));
    list.Update(0.5f);
    EXPECT_FLOAT_EQ(list.offset, -150.0f); // 1 per second out, whatever deltaTime says
    list.Update(0.6f);
    EXPECT_EQ(list.offset, -300.0f);
}

TEST_F(ISpyList, SavedLinesComeBackWithTheirTextsAndExtraChildrenAreIgnored)
{
    list.Assign(Entry("cups", {"c1", "c2"}, {"a cup", "two cups"}));
    list.Assign(Entry("Pear", {"pear"}));
    list.FindItem("pear");
    TiXmlElement saved("SavedLevel");
    list.Save(saved);
    TiXmlElement extra("Customer");
    extra.SetAttribute("state", "NORMAL");
    extra.SetAttribute("text", "ghost");
    saved.InsertEndChild(extra);
    saved.InsertEndChild(extra);

    ISpyShoppingList other;
    other.Load(doc->RootElement());
    other.Restore(saved);
    ASSERT_EQ(other.lines.size(), 3u);
    EXPECT_EQ(other.lines[0].state, Shown);
    EXPECT_EQ(other.lines[0].shownName, "cups"); // the name saved for the line
    EXPECT_EQ(other.lines[1].state, Waiting);         // struck
    EXPECT_EQ(other.lines[2].state, Empty);
    EXPECT_NE(log.Text().find("2 line(s) more than the list"), std::string::npos);
    // A restored entry has no texts by count: its text no longer changes,
    // until the scene's group gives them back.
    other.FindItem("c1");
    EXPECT_EQ(other.lines[0].state, Shown);
    other.lines[0].Complete(Entry("cups", {"c1", "c2", "c3"}, {"a cup", "two cups", "three cups"}));
    EXPECT_EQ(other.lines[0].shownName, "a cup");
    other.lines[1].Complete(Entry("cups", {"c1"}, {"a cup"})); // not its group
    EXPECT_EQ(other.lines[1].shownName, "Pear");
    other.FindItem("c2");
    EXPECT_EQ(other.lines[0].state, Striking);
    EXPECT_EQ(other.lines[0].shownName, "three cups");
}

TEST_F(ISpyList, IncompleteSettingsAreLoggedAndShownWithoutTheMissingPart)
{
    Load("<Customers><Customer x='1' y='2'/><Customer font='arial'/><Info font='arial'/></Customers>");
    EXPECT_EQ(list.lines.size(), 1u);
    EXPECT_TRUE(list.hasInfo);
    EXPECT_EQ(list.lineTexture, nullptr);
    for (const char* said : {"without \"font\"", "has no \"Line\"", "\"Info\" has no \"text\"", "no \"shiftY\""})
        EXPECT_NE(log.Text().find(said), std::string::npos) << said;
    Count(3); // no range: nothing to choose
    EXPECT_EQ(list.rangeText, "");
    list.Load(nullptr);
    EXPECT_TRUE(list.lines.empty());
    EXPECT_FALSE(list.HasFreeLine());
}

// ---- the interface -----------------------------------------------------------------

namespace {

const char* const kInterface =
    "<Interface><Layers>"
    "<layer type='panel' up='false' x='0' y='700' shiftY='100' deltaTime='4' textureId='Panel'><Buttons>"
    "<Button name='Lower'><position x='10' y='10'/><textures normal='Btn' active='Btn' pressed='Btn'/></Button>"
    "</Buttons></layer>"
    "<layer type='hintbank' up='true' x='0' y='0' shiftY='-200' deltaTime='2'/>"
    "<layer type='mystery' x='0' y='0'/>"
    "<layer type='panel' up='true' x='0' y='0' shiftY='0' deltaTime='1' drawOnlyInWideScreen='true'/>"
    "<layer type='panel' up='true' x='900' y='0' shiftY='-50' deltaTime='1'><Buttons>"
    "<Button name='MenuButton'><position x='0' y='0'/><textures normal='Btn' active='Btn' pressed='Btn'/></Button>"
    "<Button name='HelpButton'><position x='0' y='40'/><textures normal='Btn' active='Btn' pressed='Btn'/></Button>"
    "</Buttons></layer>"
    "</Layers></Interface>";

// A button of 30 × 30 at its position that notes what reaches it (points
// relative to its panel) and is over the pointer inside its square.
class RecordingButton : public HandButton
{
public:
    RecordingButton(const std::string& name, int x, int y, std::vector<std::string>& log)
        : HandButton(name, nullptr, x, y), log(log)
    {
    }
    bool Inside(const IPoint& p) const
    {
        return p.x >= position.x && p.x < position.x + 30 && p.y >= position.y && p.y < position.y + 30;
    }
    bool MouseDown(const IPoint& p) override
    {
        log.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y));
        return Inside(p);
    }
    void MouseMove(const IPoint& p, bool*) override
    {
        log.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y));
        hovered = Inside(p);
    }
    void MouseUp(const IPoint& p) override { log.push_back("up " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void Update(float) override {}
    void Draw(const IPoint&, float) override {}
    std::vector<std::string>& log;
};

// The hidden-object screen as the hint jar sees it: it answers a hint point
// when it has one and records "ClickOnHint".
class HintScreen : public GUI::Widget
{
public:
    HintScreen() : GUI::Widget("ISpyField") {}
    void AcceptMessage(const Message& m) override { heard.push_back(m.getPublisher() + " " + m.getData()); }
    std::vector<std::string> heard;
};

class ISpyPanels : public SceneTest {
protected:
    ISpyPanels()
    {
        shelf.Add("Btn", MaskPicture(30, 30));
        shelf.Add("Panel", MaskPicture(100, 50));
        screen = new HintScreen();
        auto* layer = new Layer("ISpyField");
        layer->AddWidget(screen);
        Core::guiManager().AddLayer(layer);
        doc = Parse(kInterface);
        ui.Load(doc->RootElement(), nullptr);
    }
    ISpyHintButterfly& Jar() { return static_cast<ISpyHintButterfly&>(*ui.items[1]); }
    std::unique_ptr<TiXmlDocument> doc;
    HintScreen* screen;
    ISpyInterface ui;
};

} // namespace

TEST_F(ISpyPanels, BeforeStartNothingAnswersAndPanelsSlideInAtTheirSpeedAndOutInOneSecond)
{
    ASSERT_EQ(ui.items.size(), 4u); // the unknown type is skipped
    EXPECT_EQ(Jar().GetTypeName(), "ISpyHintButterfly");
    EXPECT_FALSE(ui.MouseDown(IPoint(15, 715)));
    ui.Update(1.0f);
    EXPECT_EQ(ui.items[0]->progress, 0.0f);

    ui.Start();
    IterfaceItem& lower = *ui.items[0];
    std::vector<std::string> reached;
    lower.buttons.Clear();
    lower.buttons.Add(new RecordingButton("Lower", 10, 10, reached));
    EXPECT_EQ(lower.GetState(), 0);
    ui.Update(0.125f);
    EXPECT_FLOAT_EQ(lower.GetAppearOffset().y, 50.0f);
    // Moves reach the buttons only once the panel is fully in; clicks and
    // releases at once, relative to the panel.
    ui.MouseMove(IPoint(15, 715));
    EXPECT_TRUE(ui.MouseDown(IPoint(15, 715)));
    ui.MouseUp(IPoint(15, 715));
    ui.Update(0.2f);
    ui.MouseMove(IPoint(16, 716));
    EXPECT_EQ(reached, (std::vector<std::string>{"down 15,15", "up 15,15", "move 16,16"}));

    ui.AcceptMessage(Message("Out"));
    ui.Update(0.5f);
    EXPECT_FLOAT_EQ(lower.progress, 0.5f);
    // The hint jar is not updated while it is out.
    const float timer = Jar().timer;
    ui.Update(0.6f);
    EXPECT_EQ(lower.progress, 0.0f);
    EXPECT_EQ(Jar().timer, timer);
    controlstest::TakeMessages();
}

TEST_F(ISpyPanels, AClickOnTheJarTellsTheScreenWhetherItGaveAHint)
{
    ui.Start();
    std::function<Message(const Message&)> answer = [](const Message&) { return Message("Empty"); };
    Jar().askScreen = [&answer](const Message& q) { return answer(q); };

    const IPoint jar(QuestBanka::kJarX + 10, QuestBanka::kJarY);
    ui.MouseMove(jar);
    EXPECT_TRUE(Jar().IsMouseOver());
    EXPECT_FALSE(ui.MouseDown(jar)); // no hint: the click goes on to the panels
    answer = [](const Message&) {
        Message m("NotEmpty");
        m.getVariables().setFPoint("point", FPoint(300.0f, 400.0f));
        return m;
    };
    EXPECT_TRUE(ui.MouseDown(jar));
    EXPECT_TRUE(Jar().IsMarking());
    EXPECT_EQ(Jar().point.x, 300.0f);
    ui.MouseMove(jar);
    EXPECT_FALSE(ui.MouseDown(jar)); // the butterfly is out: the click goes on
    // Away from the jar nothing is asked or said.
    ui.MouseMove(IPoint(500, 500));
    EXPECT_FALSE(ui.MouseDown(IPoint(500, 500)));
    EXPECT_EQ(screen->heard,
              (std::vector<std::string>{"ClickOnHint false", "ClickOnHint true", "ClickOnHint false"}));
    ui.Update(1.1f);
    ui.Update(8.1f);
    EXPECT_FALSE(Jar().IsMarking());
}

TEST_F(ISpyPanels, TheToolTipNamesTheFourthPanelsMenuAndHelpButtonsOnly)
{
    Text("Match3MenuButtonToolTip", "Menu");
    std::vector<std::string> reached;
    ui.items[3]->buttons.Clear();
    ui.items[3]->buttons.Add(new RecordingButton("MenuButton", 0, 0, reached));
    ui.items[3]->buttons.Add(new RecordingButton("HelpButton", 0, 40, reached));
    ui.Start();
    ui.Update(2.0f);
    ui.MouseMove(IPoint(910, 10));
    EXPECT_TRUE(ui.toolTip->shown);
    ASSERT_NE(ui.toolTip->text, nullptr);
    EXPECT_EQ(ui.toolTip->text->GetText(), "Menu");
    ui.Update(0.3f);
    ui.Update(0.7f); // after the frame's show delay and fade
    EXPECT_GT(ui.toolTip->drawAlpha, 0.0f);
    ui.MouseMove(IPoint(910, 50)); // over the help button: no text for it here, the menu's stays
    EXPECT_TRUE(ui.toolTipShown);
    EXPECT_EQ(ui.toolTip->text->GetText(), "Menu");
    ui.MouseMove(IPoint(500, 300));
    EXPECT_FALSE(ui.toolTip->shown);
    EXPECT_FALSE(ui.toolTipShown);

    // With fewer than four panels there is no tool-tip at all.
    doc = Parse("<Interface><Layers><layer type='panel' x='0' y='0' up='true' shiftY='0' deltaTime='1'/>"
                "</Layers></Interface>");
    ui.Load(doc->RootElement(), nullptr);
    ui.items[0]->buttons.Add(new RecordingButton("MenuButton", 0, 0, reached));
    ui.Start();
    ui.Update(2.0f);
    ui.MouseMove(IPoint(5, 5));
    EXPECT_FALSE(ui.toolTip->shown);
    controlstest::TakeMessages();
}
