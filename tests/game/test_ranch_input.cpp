// The ranch scene's mouse by mode, the screensaver's exit, the developer's
// editor, and the questions the ranch answers.
#include "RanchControlFixture.h"

#include "app/Input.h"
#include "core/Message.h"

namespace {

using namespace ranchcontrol;
using ranchtest::Journal;

using ranchtest::AddSearchProbe;

class RanchInput : public RanchControl
{
protected:
    RanchInput()
    {
        Core::InputState::Clear();
        Core::messageManager.ClearAll();
    }
    ~RanchInput() override
    {
        Core::InputState::Clear();
        Core::messageManager.ClearAll();
        gameInfo.SetScreenSaverMode(false);
    }
    static std::vector<std::string> Posted()
    {
        std::vector<std::string> names;
        for (const Message& message : Core::messageManager.postedMessages())
            names.push_back(message.getPublisher());
        for (const Message& message : Core::messageManager.queued())
            names.push_back(message.getPublisher());
        return names;
    }
};

TEST_F(RanchInput, ClicksByMode)
{
    Garden& garden = Build();
    // Mode 0: every active object in name order, through the scene's click.
    Object("C").SetActive(false);
    EXPECT_FALSE(garden.MouseDown(IPoint(5, 5)));
    EXPECT_EQ(Lines("Down "), (std::vector<std::string>{"Down A", "Down B", "Down Bed0Eur", "Down BedsP1Extra",
                                                        "Down BedsP1Mex", "Down Dog", "Down Gamak",
                                                        "Down HouseP06Eur", "Down Linda", "Down LittlePeople",
                                                        "Down Tom"}));

    // Design mode takes the hovered choice.
    garden.mode = 1;
    garden.hoveredChoice = DesignChoice(2, 1);
    Journal().clear();
    garden.MouseDown(IPoint(5, 5));
    EXPECT_EQ(garden.selectedChoice, DesignChoice(2, 1));
    EXPECT_TRUE(Lines("Down ").empty());

    // Quest mode: the phrase is skipped, the quest gets the click, and a
    // click it does not take reaches the scene.
    garden.mode = 2;
    LoadQuestItem();
    EXPECT_FALSE(garden.MouseDown(IPoint(5, 5)));
    // (The phrase goes to the current Tom and ranch hand; there are none
    // here, so the log says so.)
    EXPECT_TRUE(Lines("Message Tom").empty());
    EXPECT_EQ(LogCount("no Tom for the message SkipCurrentPhrase"), 1);
    // (Before the persons take the mouse the quest's items get no click.)
    EXPECT_TRUE(Lines("Quest Down").empty());
    EXPECT_EQ(Lines("ClickScene").size(), 1u);
    // Persons first when the quest considers the mouse, then the quest.
    garden.questController.considerMouse = true;
    Journal().clear();
    garden.MouseDown(IPoint(5, 5));
    EXPECT_EQ(Lines("Down "), (std::vector<std::string>{"Down Dog", "Down LittlePeople", "Down Tom", "Down Linda"}));
    EXPECT_EQ(Lines("Quest Down"), std::vector<std::string>{"Quest Down QItem"});
    EXPECT_TRUE(Lines("Message ").empty());
    // The quest alone when its cursor is off.
    garden.questController.cursorDisabled = true;
    Journal().clear();
    garden.MouseDown(IPoint(5, 5));
    EXPECT_TRUE(Lines("Down ").empty());
    EXPECT_TRUE(Lines("Quest ").empty());

    // The search's mode: persons, then the search, then the scene.
    garden.mode = 3;
    AddSearchProbe(garden);
    Journal().clear();
    EXPECT_FALSE(garden.MouseDown(IPoint(5, 5)));
    EXPECT_EQ(Lines("Down ").size(), 4u);
    EXPECT_EQ(Lines("ISpy "), std::vector<std::string>{"ISpy Down"});
    EXPECT_EQ(Lines("ClickScene").size(), 1u);
}

TEST_F(RanchInput, ReleasesByModeAndTheCursorInRain)
{
    Garden& garden = Build();
    LoadQuestItem();
    garden.questController.considerMouse = true;
    garden.mode = 2;
    garden.mainMenuMode = true;
    garden.MouseUp(IPoint(1, 1));
    garden.mode = 3;
    AddSearchProbe(garden);
    garden.MouseUp(IPoint(1, 1));
    EXPECT_TRUE(Lines("Quest ").empty());
    EXPECT_TRUE(Lines("ISpy ").empty());
    EXPECT_TRUE(Lines("Up ").empty());

    garden.mainMenuMode = false;
    garden.mouseHeld = true;
    garden.MouseUp(IPoint(1, 1));
    EXPECT_FALSE(garden.mouseHeld);
    EXPECT_EQ(Lines("ISpy "), std::vector<std::string>{"ISpy Up"});
    EXPECT_EQ(Lines("Up ").size(), 4u);

    garden.mode = 0;
    Object("B").over = true;
    Journal().clear();
    garden.MouseUp(IPoint(1, 1));
    EXPECT_EQ(Lines("Up ").size(), 12u);
    // With the editor on the objects get nothing.
    garden.editorMode = 1;
    Journal().clear();
    garden.MouseUp(IPoint(1, 1));
    EXPECT_TRUE(Lines("Up ").empty());
}

TEST_F(RanchInput, TheScreensaverEndsOnAReleaseOrAFastMove)
{
    Garden& garden = Build();
    gameInfo.SetScreenSaverMode(true);
    // The first move only records where the mouse is.
    garden.idleTime = 0.001f;
    garden.MouseMove(IPoint(500, 500));
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(garden.lastMousePos, IPoint(500, 500));
    EXPECT_EQ(garden.idleTime, 0.0f);

    // 10 units after 0.002 s is 50000: slow; after 0.001 s 100000: fast.
    garden.idleTime = 0.002f;
    garden.MouseMove(IPoint(510, 500));
    EXPECT_TRUE(Posted().empty());
    garden.idleTime = 0.001f;
    garden.MouseMove(IPoint(520, 500));
    EXPECT_EQ(Posted(), std::vector<std::string>{"CloseWindow"});
    EXPECT_EQ(LogCount("Garde Mouse Move"), 1);
    EXPECT_TRUE(Lines("Move ").empty());

    Core::messageManager.ClearAll();
    gameInfo.setGlobalBool("ScreensaverFromGame", true);
    garden.MouseUp(IPoint(1, 1));
    EXPECT_EQ(Posted(), std::vector<std::string>{"ExitScreenSaverPreview"});
    gameInfo.setGlobalBool("ScreensaverFromGame", false);
    garden.MouseUp(IPoint(1, 1));
    EXPECT_EQ(LogCount("Garde MouseUp"), 1);
}

TEST_F(RanchInput, MovesWheelAndDoubleClicks)
{
    Garden& garden = Build();
    garden.MouseMove(IPoint(3, 3));
    EXPECT_EQ(Lines("Move ").size(), 12u);
    garden.mode = 3;
    AddSearchProbe(garden);
    Journal().clear();
    garden.MouseMove(IPoint(3, 3));
    EXPECT_EQ(Lines("ISpy "), std::vector<std::string>{"ISpy Move"});
    EXPECT_EQ(Lines("Move ").size(), 16u); // the persons, then every object

    garden.mode = 2;
    LoadQuestItem();
    garden.MouseWheel(2);
    garden.MouseDoubleClick(IPoint(1, 1));
    // A double click reaches the items only once the quest takes the mouse.
    garden.questController.considerMouse = true;
    garden.MouseDoubleClick(IPoint(1, 1));
    EXPECT_EQ(Lines("Quest "), (std::vector<std::string>{"Quest Wheel 2", "Quest Down QItem", "Quest Up QItem"}));

    // The dialogue editor's list: -3 moves 30 rows on, and it stops at 0.
    garden.mode = 0;
    garden.persController.editorShown = true;
    garden.MouseWheel(-3);
    EXPECT_EQ(garden.persController.editorListOffset, 30);
    garden.MouseWheel(5);
    EXPECT_EQ(garden.persController.editorListOffset, 0);
    garden.persController.editorShown = false;
    garden.MouseWheel(-3);
    EXPECT_EQ(garden.persController.editorListOffset, 0);
}

TEST_F(RanchInput, TheEditorHoversSelectsAndDrags)
{
    Garden& garden = Build();
    garden.editorMode = 2;
    Object("A").rect = IRect(0, 0, 100, 100);
    Object("B").rect = IRect(10, 10, 20, 20);
    Object("C").rect = IRect(0, 0, 2000, 2000); // beyond the largest area
    garden.MouseMove(IPoint(15, 15));
    EXPECT_EQ(garden.editorHovered, &Object("B"));
    garden.MouseMove(IPoint(30, 30)); // right edge is outside
    EXPECT_EQ(garden.editorHovered, &Object("A"));
    EXPECT_TRUE(Lines("Move ").empty());

    // Plain press: the hovered object alone; the drag moves it by the delta.
    Object("A").x = 40.0f;
    Object("A").y = 50.0f;
    garden.MouseDown(IPoint(30, 30));
    ASSERT_EQ(garden.editorSelection.size(), 1u);
    EXPECT_EQ(garden.editorOriginX, 40.0f);
    EXPECT_TRUE(garden.mouseHeld);
    garden.MouseMove(IPoint(35, 28));
    EXPECT_EQ(Object("A").x, 45.0f);
    EXPECT_EQ(Object("A").y, 48.0f);

    // Shift and Control: the first selected object keeps the grip's offset.
    Core::InputState::SetKeyDown(16, true);
    Core::InputState::SetKeyDown(17, true);
    garden.MouseDown(IPoint(50, 50));
    EXPECT_EQ(Object("A").dragOffset.x, 5.0f);
    EXPECT_EQ(Object("A").dragOffset.y, 2.0f);

    // Shift alone: every existing object of the hovered one's level list.
    Core::InputState::SetKeyDown(17, false);
    garden.editorHovered = &Object("BedsP1Extra");
    garden.MouseDown(IPoint(1, 1));
    EXPECT_EQ(garden.editorSelection,
              (std::vector<GardenObject*>{&Object("BedsP1Mex"), &Object("BedsP1Extra")}));
    garden.editorHovered = &Object("A"); // in no purchase
    garden.MouseDown(IPoint(1, 1));
    EXPECT_TRUE(garden.editorSelection.empty());

    // The right button is the editor's save, which selects nothing.
    Core::InputState::rightDown = true;
    garden.editorSelection.clear();
    garden.MouseDown(IPoint(1, 1));
    EXPECT_TRUE(garden.editorSelection.empty());
}

TEST_F(RanchInput, Queries)
{
    Garden& garden = Build();
    EXPECT_EQ(garden.QueryState(Message("GetDesignActivePerchase")).getPublisher(), "-1");
    Message answer = garden.QueryState(Message("GetDesignActiveObject"));
    EXPECT_EQ(answer.getVariables().getString("namePurchase"), "");
    EXPECT_EQ(answer.getVariables().getInt("num"), -1);

    int lantern = 0;
    while (garden.purchaseKinds[lantern].name != "Lantern")
        ++lantern;
    garden.hoveredKind = lantern;
    garden.hoveredChoice = DesignChoice(1, 3);
    garden.designChoices["Lantern"] = {{1, 3}};
    garden.purchaseKinds[lantern].level = 1;
    EXPECT_EQ(garden.QueryState(Message("GetDesignActivePerchase")).getPublisher(), std::to_string(lantern));
    answer = garden.QueryState(Message("GetDesignActiveObject"));
    EXPECT_EQ(answer.getVariables().getString("namePurchase"), "Lantern");
    EXPECT_EQ(answer.getVariables().getInt("num"), 3);
    garden.purchaseKinds[lantern].level = 0;
    EXPECT_EQ(garden.QueryState(Message("GetDesignActiveObject")).getVariables().getInt("num"), -1);
    EXPECT_EQ(garden.QueryState(Message("Unknown")).getPublisher(), "");
}

} // namespace
