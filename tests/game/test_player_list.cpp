// The player list (selection, scrolling, the scroll buttons, renaming and
// deleting, presses and double clicks) and the hanging player signs (hover,
// lift, press and release).
#include "program/GameTypes.h"
#include "controls/ListBox.h"
#include "frontend/PlayersButtons.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace controlstest;

namespace {

// Remembers the last "Active" it was sent.
class ScrollButton : public GUI::Widget
{
public:
    using GUI::Widget::Widget;
    // Messages with another name leave `active` alone, so it holds the parameter of the latest
    // "Active" message and nothing else.
    void AcceptMessage(const Message& m) override
    {
        if (m.is("Active"))
            active = m.getIntegerParam();
    }
    // The list sends 0 or 1, so -1 means that no "Active" message has arrived; a test expecting 0
    // cannot pass merely because the list stayed silent.
    int active = -1;
};

// The document owns its nodes and destroys them when this function returns, so the root is cloned
// and the clone handed to the caller. Text without a root element gives a null pointer.
std::unique_ptr<TiXmlElement> Parse(const std::string& xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    return std::unique_ptr<TiXmlElement>(doc.RootElement() ? doc.RootElement()->Clone()->ToElement() : nullptr);
}

// Puts one list and its two scroll buttons in the layer "Players" of the shared GUI manager. The
// buttons carry the names "up" and "down" that the list's XML refers to, which is how the tests
// can read what the list tells them.
class PlayerList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A scroll lasts 0.5 s. The steps in the tests are chosen against this: 0.6 s ends a
        // scroll, 0.25 s is half of it.
        auto element = Parse("<Control name='players' changeTime='0.5'>"
                             "<font normal='n' active='a'/><buttons up='up' down='down'/></Control>");
        list = new ListBox("players", element.get());
        // This is the point of the first visible row; the following rows sit 50 pixels lower each,
        // at y 450, 400 and so on, as y grows upwards.
        list->setPosition(IPoint(400, 500));
        Layer* layer = new Layer("Players");
        up = new ScrollButton("up");
        down = new ScrollButton("down");
        // The casts give the braced list a single element type; without them its type could not be
        // deduced from two different pointer types.
        for (GUI::Widget* w : {static_cast<GUI::Widget*>(list), static_cast<GUI::Widget*>(up),
                               static_cast<GUI::Widget*>(down)}) {
            w->setLayerName("Players");
            layer->AddWidget(w);
        }
        Core::guiManager().AddLayer(layer);
        // Drops whatever was queued while the widgets were set up, so that a test sees only
        // messages it caused itself.
        Core::messageManager.ClearAll();
    }
    void TearDown() override
    {
        Core::guiManager().DeleteAllLayers();
        Core::messageManager.ClearAll();
    }
    void Send(const std::string& name, const std::string& data = std::string())
    {
        // Calls the list directly instead of going through the message queue, so the effect is
        // there as soon as Send returns.
        list->AcceptMessage(Message(name, data));
    }
    void AddItems(int n)
    {
        // Names count from 1 but the list's indices from 0: "p7" is item 6.
        for (int i = 1; i <= n; ++i)
            Send("Add", "p" + std::to_string(i));
    }
    std::string Current() { return list->QueryState(Message("CurrentItem")).getData(); }

    SoundLog services;
    ListBox* list = nullptr;
    ScrollButton* up = nullptr;
    ScrollButton* down = nullptr;
};

TEST_F(PlayerList, SetScrollsTheSelectionIntoViewAndTellsTheButtons)
{
    EXPECT_EQ("", Current()); // nothing yet
    AddItems(7);
    EXPECT_EQ(7, list->QueryState(Message("size")).getIntegerParam());
    EXPECT_EQ("players", list->QueryState(Message("CurrentItem")).getPublisher());
    // Five rows are visible. Item 6 becomes the last of them, so the first is 6 - 4 = 2. Rows
    // remain above (up gets 1) but none below (down gets 0).
    Send("Set", "p7");
    EXPECT_EQ(2, list->GetFirst());
    EXPECT_EQ(6, list->GetLast());
    EXPECT_EQ(1, up->active);
    EXPECT_EQ(0, down->active);

    // The window moves from 2..6 to 1..5 at once, before any Update. The selected item 6 falls
    // outside it, so the selection is pulled back to 5, the new last row.
    Send("ScrollUp");
    EXPECT_EQ(1, list->GetFirst());
    EXPECT_EQ(5, list->GetLast());
    EXPECT_EQ(5, list->GetCurrent());
    EXPECT_EQ("p6", Current());
    EXPECT_EQ(1, up->active);
    EXPECT_EQ(1, down->active);
    Send("ScrollUp"); // ignored during the scroll
    EXPECT_EQ(1, list->GetFirst());
    list->Update(0.6f);
    EXPECT_EQ(ListBox::Still, list->GetScrollMode());

    // "Set" places the window without starting a scroll, which is why the mode can be expected to
    // be still Still after the refused "ScrollUp" below.
    Send("Set", "p1");
    EXPECT_EQ(0, list->GetFirst());
    EXPECT_EQ(0, up->active);
    Send("ScrollUp"); // at the top
    EXPECT_EQ(ListBox::Still, list->GetScrollMode());
}

// Five is the largest count that fits without scrolling, so this checks the limit at which both
// buttons turn off.
TEST_F(PlayerList, FewItemsDisableBothButtons)
{
    AddItems(5);
    Send("Set", "p3");
    EXPECT_EQ(0, up->active);
    EXPECT_EQ(0, down->active);
}

TEST_F(PlayerList, RenameChangesEveryEqualItemAndNeedsBothValues)
{
    Send("Add", "Ann");
    Send("Add", "Bo");
    Send("Add", "Ann");
    // This message has neither value and must change nothing; had it altered an item, the final
    // comparison would show it.
    Message bare("Rename");
    list->AcceptMessage(bare);
    Message rename("Rename");
    rename.getVariables().setString("oldItem", "Ann");
    rename.getVariables().setString("newItem", "Cy");
    list->AcceptMessage(rename);
    EXPECT_EQ((std::vector<std::string>{"Cy", "Bo", "Cy"}), list->GetItems());
}

TEST_F(PlayerList, DeleteReselectsAndAnEmptiedListSelectsNothing)
{
    AddItems(7);
    Send("Set", "p7");
    // The deleted item was both selected and last. The selection moves to the new last item, and
    // the window slides back from 2..6 to 1..5 so that five rows stay filled.
    Send("Delete", "p7");
    EXPECT_EQ(6u, list->GetItems().size());
    EXPECT_EQ("p6", Current());
    EXPECT_EQ(1, list->GetFirst());
    EXPECT_EQ(5, list->GetLast());
    Send("Delete", "nobody");
    EXPECT_EQ("p6", Current());

    // The parsed element dies at the end of this statement, so the constructor must take what it
    // needs from it. This list also has no <buttons> element.
    ListBox one("one", Parse("<Control changeTime='0.5'><font normal='n' active='a'/></Control>").get());
    one.AcceptMessage(Message("Add", "solo"));
    one.AcceptMessage(Message("Set", "solo"));
    one.AcceptMessage(Message("Delete", "solo"));
    EXPECT_EQ("", one.QueryState(Message("CurrentItem")).getData());
    EXPECT_TRUE(one.VisibleRows().empty());
    EXPECT_FALSE(one.MouseDown(IPoint(0, 0)));
}

TEST_F(PlayerList, ScrollingUpFadesTheIncomingAndOutgoingRows)
{
    AddItems(7);
    Send("Set", "p7");
    Send("ScrollUp"); // rows 1..5 plus the leaving row 6
    list->Update(0.5f * 0.5f); // half way
    EXPECT_FLOAT_EQ(0.0f, list->GetAlphaIn()); // hidden until 60 %
    EXPECT_FLOAT_EQ(0.0f, list->GetAlphaOut()); // gone after 40 %
    // Half of the 50 pixels between rows. The incoming row is therefore drawn at 500 + 25 = 525
    // and settles at 500.
    EXPECT_NEAR(25.0f, list->GetScrollOffset(), 1e-4f);
    const std::vector<ListBox::Row> rows = list->VisibleRows();
    ASSERT_EQ(6u, rows.size());
    EXPECT_EQ(1, rows.front().index);
    EXPECT_EQ(6, rows.back().index);
    EXPECT_FLOAT_EQ(525.0f, rows.front().y);
    list->Update(0.1f); // 70 %
    EXPECT_GT(list->GetAlphaIn(), 0.0f);
    // The total is now 0.55 s, past the 0.5 s of the scroll, so the leaving row is dropped and
    // five rows remain.
    list->Update(0.2f);
    EXPECT_EQ(ListBox::Still, list->GetScrollMode());
    EXPECT_EQ(5u, list->VisibleRows().size());
}

TEST_F(PlayerList, ANonPositiveChangeTimeEndsAScrollAtOnce)
{
    ListBox quick("quick", Parse("<Control changeTime='0'><font normal='n' active='a'/></Control>").get());
    // Six items are one more than fit. With "f" selected the window is 1..5, which leaves room for
    // one scroll up.
    for (const char* s : {"a", "b", "c", "d", "e", "f"})
        quick.AcceptMessage(Message("Add", s));
    quick.AcceptMessage(Message("Set", "f"));
    quick.AcceptMessage(Message("ScrollUp"));
    // Elapsed time and duration are both zero here, so progress taken as their quotient would be
    // undefined; the scroll has to end without it.
    quick.Update(0.0f);
    EXPECT_EQ(ListBox::Still, quick.GetScrollMode());
}

TEST_F(PlayerList, PressesSelectRowsAndDoubleClicksPostOnlyOnARow)
{
    AddItems(3);
    Send("Set", "p1"); // rows at y 500, 450, 400 around x 400
    EXPECT_TRUE(list->MouseDown(IPoint(400, 450)));
    EXPECT_EQ("p2", Current());
    list->MouseDoubleClick(IPoint(400, 300)); // below the rows
    // The empty result covers the press above as well: selecting a row posts nothing.
    EXPECT_TRUE(TakeMessages().empty());
    // 50 pixels left of the centre is still on the row, and the double click selects it before
    // posting.
    list->MouseDoubleClick(IPoint(350, 400));
    EXPECT_EQ("p3", Current());
    EXPECT_EQ(std::vector<std::string>{"players:DoubleClick"}, TakeMessages());
    // The height matches the first row, but x is 200 pixels off its centre.
    EXPECT_FALSE(list->MouseDown(IPoint(600, 500)));
}

// ---- the signs ------------------------------------------------------------------

class PlayerSigns : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Core::messageManager.ClearAll();
        // 60 × 30 signs, clear in their lower-left 4 × 4 corner; "Delete"
        // has no pressed look.
        for (const char* sign : {"New", "Rename", "Delete"})
            for (const char* look : {"Normal", "Active", "Pressed"}) {
                if (std::string(sign) == "Delete" && std::string(look) == "Pressed")
                    continue;
                shelf.Add(std::string(sign) + "Player" + look,
                          MakePicture(60, 30, [](int x, int y) {
                              return x < 4 && y < 4 ? Color(0, 0, 0, 0) : Color(200, 150, 100, 255);
                          }));
            }
        // Made only after the pictures are on the shelf; the cord test makes the buttons anew for
        // the same reason.
        buttons.reset(new PlayersButtons("signs", nullptr));
    }
    void TearDown() override
    {
        // The buttons go before the render fixture they draw with is torn down.
        buttons.reset();
        Core::messageManager.ClearAll();
        RenderTest::TearDown();
    }
    // Settles the sway so that only scale changes move the signs.
    void Still()
    {
        for (int i = 0; i < 3; ++i) {
            // GetSign returns a const reference, so the cast is needed to write to the widget's
            // own sign.
            auto& s = const_cast<PlayersButtons::Sign&>(buttons->GetSign(i));
            s.amplitudeX = s.amplitudeY = 0.0f;
        }
    }

    PictureShelf shelf;
    SoundLog services;
    CursorScope cursor;
    std::unique_ptr<PlayersButtons> buttons;
};

TEST_F(PlayerSigns, HoverGrowsTheSignAndLiftsTheOnesBelow)
{
    Still();
    const FPoint renameAtRest = buttons->Centre(PlayersButtons::RenameSign);
    buttons->MouseMove(IPoint(293, 217)); // over "New"
    EXPECT_EQ("active", cursor.Look());
    for (int i = 0; i < 3; ++i)
        buttons->Update(0.05f);
    // Three steps of 0.05 s at 0.5 per second add 0.075 to the scale.
    EXPECT_FLOAT_EQ(1.075f, buttons->GetSign(PlayersButtons::NewSign).scale);
    EXPECT_NEAR(1.875f, buttons->Centre(PlayersButtons::RenameSign).y - renameAtRest.y, 1e-4f);
    EXPECT_NEAR(1.875f, buttons->Carried(PlayersButtons::DeleteSign).y, 1e-4f);
    // "New" hangs on no other sign, so its own growth carries it nowhere.
    EXPECT_FLOAT_EQ(0.0f, buttons->Carried(PlayersButtons::NewSign).y);
}

TEST_F(PlayerSigns, AReleaseOverThePressedSignPostsItsName)
{
    ASSERT_TRUE(buttons->MouseDown(IPoint(293, 160)));
    EXPECT_EQ("pressed", cursor.Look());
    // Leaving the sign before the release cancels the press; the second round stays on it and
    // posts.
    buttons->MouseMove(IPoint(10, 10));
    buttons->MouseUp(IPoint(10, 10));
    EXPECT_TRUE(TakeMessages().empty());

    ASSERT_TRUE(buttons->MouseDown(IPoint(293, 160)));
    buttons->MouseMove(IPoint(293, 160));
    buttons->MouseUp(IPoint(293, 160));
    EXPECT_EQ(std::vector<std::string>{"Rename:press"}, TakeMessages());
    EXPECT_FALSE(buttons->GetSign(PlayersButtons::RenameSign).isPressed);

    // The transparent corner and empty space are not the sign.
    EXPECT_FALSE(buttons->MouseDown(IPoint(293 - 30 + 1, 160 - 15 + 1)));
    EXPECT_FALSE(buttons->MouseDown(IPoint(500, 500)));
}

TEST_F(PlayerSigns, HitTestsFollowTheWidgetPosition)
{
    buttons->setPosition(IPoint(100, 0));
    // The widget moved 100 pixels right, so the old place of "Delete" misses and 293 + 100 hits.
    EXPECT_FALSE(buttons->MouseDown(IPoint(293, 103)));
    EXPECT_TRUE(buttons->MouseDown(IPoint(393, 103)));
}

TEST_F(PlayerSigns, RandStartsAWideSwayThatSettles)
{
    auto& sign = const_cast<PlayersButtons::Sign&>(buttons->GetSign(PlayersButtons::DeleteSign));
    buttons->Update(0.5f);
    buttons->AcceptMessage(Message("KeyPress", "114")); // ignored
    EXPECT_FLOAT_EQ(0.5f, sign.swingTime);
    buttons->AcceptMessage(Message("Rand"));
    EXPECT_FLOAT_EQ(0.0f, sign.swingTime);
    EXPECT_GE(sign.amplitudeX, 0.75f);
    EXPECT_LE(sign.amplitudeX, 0.95f);
    sign.phaseX = 0.0f;
    sign.frequencyX = 3.14159265f / 2.0f / 0.001f; // sin reaches 1 after 1 ms
    buttons->Update(0.001f);
    // The sway's factor falls evenly from 3.2 to 1 over four seconds; after 1 ms it is about
    // 3.199.
    EXPECT_NEAR(sign.amplitudeX * (3.2f - 2.2f * 0.001f / 4.0f), sign.swing.x, 1e-3f);
    buttons->Update(4.0f);
    // Past four seconds the factor is 1, so the amplitude alone bounds the sway in both
    // directions.
    EXPECT_LE(std::fabs(sign.swing.x), sign.amplitudeX + 1e-5f);
}

TEST_F(PlayerSigns, DrawsWithMissingCordsAndLooks)
{
    // No cord pictures here, and "Delete" has no pressed look: pressed, it
    // fades to nothing while the other signs still draw.
    Still();
    // Read before drawing, as the colour to expect wherever nothing is drawn.
    const uint32_t background = rtest::Pixel(900, 700);
    ASSERT_TRUE(buttons->MouseDown(IPoint(293, 103)));
    buttons->Update(1.0f);
    buttons->Draw();
    for (const IPoint& centre : {IPoint(293, 160), IPoint(293, 217)}) {
        const rtest::Rgba sign = rtest::PixelRgba(centre.x, centre.y);
        EXPECT_EQ(200, sign.r) << centre.x << "," << centre.y;
        EXPECT_EQ(150, sign.g) << centre.x << "," << centre.y;
        EXPECT_EQ(100, sign.b) << centre.x << "," << centre.y;
    }
    // Where the back cord between "Delete" and "Rename" would hang.
    const IPoint cordPoint(267, 135);
    EXPECT_EQ(background, rtest::Pixel(cordPoint.x, cordPoint.y));

    // With its picture the cord shows there.
    buttons.reset();
    shelf.Add("backLeftDeleteCord", MakePicture(4, 30, [](int, int) { return Color(0, 255, 0, 255); }));
    buttons.reset(new PlayersButtons("signs", nullptr));
    Still();
    buttons->Draw();
    // Opaque green, the colour of the picture just added.
    EXPECT_EQ(0xFF00FF00u, rtest::Pixel(cordPoint.x, cordPoint.y));
}

} // namespace
