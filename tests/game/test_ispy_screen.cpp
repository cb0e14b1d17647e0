// The hidden-object screen: settings, starting, resuming and ending levels,
// the message chain, tutorial windows, help and lock, saving, queries, input
// by phase, and the dialogue shown before a level.
#include "ispy/ISpyWidget.h"
#include "platform/InputFeed.h"
#include "ISpyTestSupport.h"

#include "people/DialogController.h"
#include "base/GameInfo.h"

#include "gui/ControllerManager.h"
#include "gui/ScreenImpl.h"

#include <tinyxml.h>

using namespace ispytest;

namespace {

std::string Pictures(int count, const std::string& prefix = "i")
{
    std::string body;
    for (int i = 0; i < count; ++i)
        body += "<picture objectId='" + prefix + std::to_string(i) + "' textureId='Box' x='" +
                std::to_string(100 + 60 * i) + "' y='300' angle='0' xZoom='1' yZoom='1' alpha='255' name='Thing" +
                std::to_string(i) + "'/>";
    return body;
}

std::string Settings(const std::string& levels, int lines = 3)
{
    std::string customers = "<Customers shiftY='-100' deltaTime='2'>";
    for (int i = 0; i < lines; ++i)
        customers += "<Customer font='arial' x='" + std::to_string(100 * (i + 1)) + "' y='60'/>";
    customers += "<Info textId_0='' textId_2='' font='arial' x='500' y='20'><text begin='0' end='100' id=''/></Info>"
                 "<Line texID='ListLine' x='0' y='0'/></Customers>";
    return "<ISpySettings><ScaleSpline><Point x='1'/><Point x='1'/></ScaleSpline>"
           "<FlyScaleSpline><Point x='1'/><Point x='1'/></FlyScaleSpline>"
           "<DefaultCount value='20'/><LevelMap>" +
           levels +
           "</LevelMap><Interface><Layers>"
           "<layer type='panel' up='false' x='0' y='0' shiftY='50' deltaTime='2'/>"
           "<layer type='hintbank' up='true' x='0' y='0' shiftY='-100' deltaTime='2'/>"
           "</Layers></Interface>" +
           customers + "</ISpySettings>";
}

const char* const kLevels = "<level id='Ch1' resourceGroup='G' path='scene.xml' soundFile='cues.txt' count='10'/>"
                            "<level id='Ch2' resourceGroup='G' path='scene.xml' soundFile='cues.txt' count='4' "
                            "dialog='Before'/>";

class ISpyScreen : public SceneTest {
protected:
    ISpyScreen()
    {
        gameInfo.setActivePlayer("");
        gameInfo.SetSavedLevel(nullptr);
        gameInfo.setLocalString("CurISpyLevelName", "Ch1");
        gameInfo.setLocalBool("FromQuestToISpy", false);
        gameInfo.setLocalBool("AfterISpy", false);
        shelf.Add("GBox", MaskPicture(20, 20));
        WriteFile("ISpySettings.xml", Settings(kLevels));
        WriteFile("scene.xml", "<scene><objects>" + Pictures(10) + "</objects></scene>");
        WriteFile("cues.txt", "");
        WriteFile("DialogWindowBeforeISpy.xml",
                  "<Dialogs_><Dialogs Name='Before' skip_by_click='true'><Phrase nameWindow='Nowhere' textId='t'/>"
                  "</Dialogs></Dialogs_>");
        Core::messageManager.ClearAll();
    }
    ~ISpyScreen() override
    {
        Core::guiManager().DeleteAllLayers();
        Core::messageManager.ClearAll();
        Core::controllerManager().Clear();
        gameInfo.SetSavedLevel(nullptr);
        gameInfo.setActivePlayer("");
    }

    // The screen on its layer; the layer owns it.
    ISpyWidget& Make(bool withGarden = true)
    {
        widget = new ISpyWidget("ISpyField");
        layer = new Layer("ISpyField");
        layer->AddWidget(widget);
        Core::guiManager().AddLayer(layer);
        if (withGarden)
            Core::guiManager().AddLayer(new Layer("Garden"));
        return *widget;
    }
    // Settings read and a level begun.
    ISpyWidget& Begin(bool withGarden = true)
    {
        Make(withGarden);
        widget->AcceptMessage(Message("FirstStartLayer"));
        widget->AcceptMessage(Message("init level"));
        widget->AcceptMessage(Message("OnHideCrossISpy"));
        return *widget;
    }
    void Destroy()
    {
        layer->RemoveWidget(widget);
        widget = nullptr;
    }
    // One wanted item found at once and flown to its line (the frame it
    // lands in is the last).
    void FindOne()
    {
        const int before = widget->foundCount;
        widget->AcceptMessage(Message("HotFind"));
        for (int i = 0; i < 60 && widget->foundCount == before; ++i)
            widget->Update(0.1f);
    }
    int Queued(const std::string& name) const
    {
        int n = 0;
        for (const Message& m : Core::messageManager.queued())
            n += m.is(name);
        return n;
    }

    ISpyWidget* widget = nullptr;
    Layer* layer = nullptr;
};

} // namespace

TEST_F(ISpyScreen, InitLevelStartsTheProfilesLevelAndFillsTheListWithoutTheDialogue)
{
    ISpyWidget& s = Make();
    EXPECT_EQ(s.phase, Idle);
    EXPECT_FALSE(s.MouseDown(IPoint(100, 300))); // nothing before a level
    s.AcceptMessage(Message("FirstStartLayer"));
    EXPECT_EQ(s.levels.size(), 2u);
    gameInfo.setLocalString("CurISpyLevelName", "Nowhere"); // not in the map: the first
    s.AcceptMessage(Message("init level"));
    EXPECT_EQ(s.levelName, "Ch1");
    EXPECT_EQ(s.phase, Idle);
    EXPECT_EQ(s.LevelCount(), 10);
    ASSERT_EQ(s.list.lines.size(), 3u);
    for (const ISpyCustomer& line : s.list.lines)
        EXPECT_EQ(line.state, Shown);
    EXPECT_EQ(s.list.remaining, 10);
    EXPECT_EQ(s.list.slideState, 0);
    EXPECT_FALSE(s.interface.active);

    s.AcceptMessage(Message("OnHideCrossISpy"));
    EXPECT_EQ(s.phase, Playing); // "Ch1" has no dialogue
    EXPECT_TRUE(s.interface.active);
    EXPECT_EQ(s.QueryState(Message("Get Customer Pos", "nothing")).getVariables().getPoint("pos"),
              IPoint(-10000, -10000));
    const std::string wanted = s.list.lines[1].current.objectIds[0];
    Message pos = s.QueryState(Message("Is Need", wanted));
    EXPECT_TRUE(pos.is("ItemFound"));
    EXPECT_EQ(pos.getVariables().getPoint("pos"), IPoint(200, 60));
    EXPECT_TRUE(s.QueryState(Message("Is Need", "nothing")).is("ItemNotFound"));
    EXPECT_TRUE(s.QueryState(Message("GetHintPosition")).is("NotEmpty"));
    EXPECT_TRUE(s.QueryState(Message("Other")).getPublisher().empty());
}

TEST_F(ISpyScreen, ThreeLinesAndTenObjectsEndTheLevelOnceAndFiveSecondsLaterEndLevelIsQueued)
{
    gameInfo.setBool("IsSaveStat", true);
    ISpyWidget& s = Begin();
    s.AcceptMessage(Message("ClickOnHint", "true"));
    s.AcceptMessage(Message("ClickOnHint", "no"));
    for (int i = 0; i < 40 && s.phase == Playing; ++i)
        FindOne();
    EXPECT_EQ(s.foundCount, 10);
    EXPECT_EQ(s.list.remaining, 0);
    ASSERT_EQ(s.phase, Completing);
    EXPECT_NE(std::find(sounds.played.begin(), sounds.played.end(), "Match3EndLevelEffect"), sounds.played.end());
    EXPECT_EQ(Queued("end level"), 0);
    EXPECT_EQ(gameInfo.GetStatValue("ISpyFinish", "name"), "Ch1");
    EXPECT_EQ(gameInfo.GetStatValue("ISpyFinish", "hint_used"), "1");
    EXPECT_EQ(gameInfo.GetStatValue("ISpyFinish", "hint_click"), "2");

    // A find after the end counts but ends nothing again.
    const std::size_t playedBefore = sounds.played.size();
    s.AcceptMessage(Message("Find Item", "late"));
    EXPECT_EQ(s.foundCount, 11);
    EXPECT_EQ(std::count(sounds.played.begin() + long(playedBefore), sounds.played.end(), "Match3EndLevelEffect"), 0);

    for (int i = 0; i < 49; ++i)
        s.Update(0.1f);
    EXPECT_EQ(s.phase, Completing);
    s.Update(0.2f);
    EXPECT_EQ(s.phase, Finished);
    EXPECT_EQ(Queued("end level"), 1);
    EXPECT_TRUE(gameInfo.getLocalBool("AfterISpy", false));
    EXPECT_TRUE(s.list.lines.empty());
    gameInfo.setBool("IsSaveStat", false);
}

// A level asking for three things, with a group of four cups among its
// three entries: whichever comes first, the cups come whole, and the level asks
// for everything on its list. The counter counts what the list holds, and
// the level ends on the find that clears the list, not before; resumed, it
// still does, and its line of cups reads as before.
TEST_F(ISpyScreen, AGroupHandedOutWholeMakesTheLevelAskForEverythingOnItsList)
{
    WriteFile("ISpySettings.xml",
              Settings("<level id='Ch1' resourceGroup='G' path='scene.xml' soundFile='cues.txt' count='3'/>", 8));
    std::string cups;
    for (int i = 0; i < 4; ++i)
        cups += "<picture objectId='cup" + std::to_string(i) + "' textureId='Box' x='" + std::to_string(100 + 40 * i) +
                "' y='500' angle='0' xZoom='1' yZoom='1' alpha='255' group='cups'/>";
    WriteFile("scene.xml", "<scene><groups><group name='cups'><numeral value='a cup'/><numeral value='two cups'/>"
                           "<numeral value='three cups'/><numeral value='four cups'/></group></groups><objects>" +
                               Pictures(2) + cups + "</objects></scene>");
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        gameInfo.SetSavedLevel(nullptr);
        ISpyWidget& s = Begin();
        int listed = 0;
        for (const ISpyCustomer& line : s.list.lines)
            listed += static_cast<int>(line.current.objectIds.size());
        ASSERT_GE(listed, 4); // the cups at least
        EXPECT_EQ(s.LevelCount(), listed);
        EXPECT_EQ(s.list.remaining, listed);
        const auto cupsLine = std::find_if(s.list.lines.begin(), s.list.lines.end(),
                                           [](const ISpyCustomer& line) { return line.current.name == "cups"; });
        ASSERT_NE(cupsLine, s.list.lines.end());
        EXPECT_EQ(cupsLine->shownName, "four cups");

        // Half-way the level is left and resumed.
        for (int i = 0; i < 2; ++i)
            FindOne();
        s.AcceptMessage(Message("SaveLevel"));
        Destroy();
        Core::guiManager().DeleteAllLayers();
        ISpyWidget& again = Begin();
        ASSERT_TRUE(again.restored);
        EXPECT_EQ(again.LevelCount(), listed);
        EXPECT_EQ(again.list.remaining, listed - 2);
        for (const ISpyCustomer& line : again.list.lines)
            if (line.current.name == "cups" && line.state != Waiting)
                EXPECT_EQ(line.shownName, (std::vector<std::string>{"a cup", "two cups", "three cups", "four cups"}
                                               [line.current.objectIds.size() - 1]));
        for (int found = 2; found < listed; ++found) {
            ASSERT_EQ(again.phase, Playing) << found << " of " << listed;
            FindOne();
        }
        EXPECT_EQ(again.foundCount, listed);
        EXPECT_EQ(again.phase, Completing);
        EXPECT_EQ(again.list.remaining, 0);
        for (const ISpyCustomer& line : again.list.lines)
            EXPECT_TRUE(line.state == Empty || line.current.objectIds.empty()) << line.shownName;
        Destroy();
        Core::guiManager().DeleteAllLayers();
    }
}

TEST_F(ISpyScreen, WithinAQuestTheEndSendsOnISpyFinishWithoutTheEffectAndKeepsThePhase)
{
    gameInfo.setLocalBool("FromQuestToISpy", true);
    ISpyWidget& s = Begin();
    s.foundCount = 9;
    FindOne();
    EXPECT_EQ(s.phase, Playing);
    EXPECT_EQ(Queued("OnISpyFinish"), 1);
    EXPECT_EQ(Core::messageManager.queued().back().getData(), "Ch1");
    EXPECT_EQ(std::find(sounds.played.begin(), sounds.played.end(), "Match3EndLevelEffect"), sounds.played.end());
}

TEST_F(ISpyScreen, WithoutARanchTheFinishedLevelStartsAgain)
{
    ISpyWidget& s = Begin(false);
    s.foundCount = 9;
    FindOne();
    EXPECT_EQ(s.foundCount, 0);
    EXPECT_EQ(s.phase, Playing);
    EXPECT_EQ(s.list.lines[0].state, Shown);
    EXPECT_FALSE(s.levelEnded);
}

TEST_F(ISpyScreen, HelpModeStopsPlayButNotTheDialogueAndLockStopsEverything)
{
    gameInfo.setLocalString("CurISpyLevelName", "Ch2");
    ISpyWidget& s = Begin();
    ASSERT_EQ(s.phase, Dialogue); // "Ch2" has the dialogue "Before"
    EXPECT_EQ(s.dialogs.GetActiveDialogName(), "Before");
    EXPECT_EQ(s.dialogs.shadeAlpha, 20);

    s.AcceptMessage(Message("LockField"));
    s.Update(0.5f);
    EXPECT_EQ(s.dialogs.fade, 0.0f);
    EXPECT_EQ(s.playTime, 0.0f);
    s.AcceptMessage(Message("UnlockField"));

    s.AcceptMessage(Message("HelpMode"));
    s.Update(0.25f);
    EXPECT_FLOAT_EQ(s.dialogs.fade, 0.25f);
    EXPECT_EQ(s.playTime, 0.0f);
    EXPECT_FLOAT_EQ(s.helpFade, 0.75f);
    const float idle = s.field.idleTime;
    s.Update(10.0f);
    EXPECT_EQ(s.field.idleTime, idle);
    s.AcceptMessage(Message("EndHelpMode"));
    s.Update(0.25f);
    EXPECT_FLOAT_EQ(s.playTime, 0.25f);

    // A click ends the dialogue; its shade fades out and play begins.
    EXPECT_FALSE(s.MouseDown(IPoint(10, 10)));
    s.Update(0.6f);
    EXPECT_EQ(s.phase, Dialogue);
    s.Update(0.6f);
    EXPECT_EQ(s.phase, Playing);
}

TEST_F(ISpyScreen, LeavingSavesAFinishedLevelIsNotKeptAndAQuestSavesNothing)
{
    Begin();
    FindOne();
    FindOne();
    Destroy();
    ASSERT_EQ(gameInfo.GetSavedLevelType(), "ISpy");
    TiXmlElement* saved = gameInfo.GetSavedLevel();
    EXPECT_STREQ(saved->Attribute("countPurchasesGive"), "2");
    EXPECT_STREQ(saved->Attribute("currentISpyLevel"), "Ch1");
    int lines = 0;
    for (TiXmlElement* c = saved->FirstChildElement("Customer"); c; c = c->NextSiblingElement("Customer"))
        ++lines;
    EXPECT_EQ(lines, 3);

    // Resumed: the count, the found items hidden, the lines as saved; the
    // saved element stays until it is replaced.
    ISpyWidget& again = Begin();
    EXPECT_TRUE(again.restored);
    EXPECT_EQ(again.foundCount, 2);
    EXPECT_EQ(again.list.remaining, 8);
    EXPECT_EQ(again.phase, Playing);
    int hidden = 0;
    for (auto& item : again.field.items)
        hidden += item->IsFound();
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(gameInfo.GetSavedLevelType(), "ISpy");

    // All found: leaving keeps nothing.
    again.foundCount = 10;
    Destroy();
    EXPECT_EQ(gameInfo.GetSavedLevelType(), "");

    // Within a quest (the hub says 4) nothing is saved.
    struct Hub : GUI::Widget {
        Hub() : GUI::Widget("Shop") {}
        Message QueryState(const Message& q) override { return q.is("GetState") ? Message("State", 4) : Message(); }
    };
    auto* shop = new Layer("Shop");
    shop->AddWidget(new Hub());
    Core::guiManager().AddLayer(shop);
    ISpyWidget& quest = Begin();
    EXPECT_TRUE(quest.inQuest);
    FindOne();
    quest.AcceptMessage(Message("SaveLevel"));
    Destroy();
    EXPECT_EQ(gameInfo.GetSavedLevelType(), "");
}

// A click finds a thing, which lifts and flies to its line; the level is
// left, or the game closed, before it lands. Resumed, the thing is counted
// on its line: the list and the count agree, and the level ends on its last
// find, the one on its way counted once.
TEST_F(ISpyScreen, AFindOnItsWayWhenTheLevelIsLeftCountsWhenItIsResumed)
{
    struct Moment {
        float after; // seconds from the click
        bool close;  // the game closes (else the level is left by the menu)
    } const moments[] = {{0.2f, true}, {0.2f, false}, {1.6f, true}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(std::to_string(m.after) + (m.close ? " close" : " leave"));
        gameInfo.SetSavedLevel(nullptr);
        ISpyWidget& s = Begin();
        FindOne();
        s.AcceptMessage(Message("HotFind"));
        std::string flying;
        for (auto& item : s.field.items)
            if (item->IsFound() && s.list.GetCustomerPos(item->objectId) != IPoint(-10000, -10000))
                flying = item->objectId;
        ASSERT_FALSE(flying.empty());
        for (float t = 0.0f; t < m.after; t += 0.1f)
            s.Update(0.1f);
        auto* onItsWay = dynamic_cast<ISpyPurchase*>(s.field.ItemById(flying));
        ASSERT_TRUE(onItsWay->state == ISpyPurchase::Lifting || onItsWay->state == ISpyPurchase::Flying);
        ASSERT_EQ(s.foundCount, 1);
        if (!m.close)
            s.AcceptMessage(Message("SaveLevel"));
        Destroy();
        Core::guiManager().DeleteAllLayers();

        ISpyWidget& again = Begin();
        ASSERT_TRUE(again.restored);
        EXPECT_EQ(again.foundCount, 2);
        EXPECT_EQ(again.list.remaining, 8);
        EXPECT_EQ(again.list.GetCustomerPos(flying), IPoint(-10000, -10000));
        EXPECT_TRUE(again.field.ItemById(flying)->IsFound());
        EXPECT_NE(log.Text().find(flying + " was found before the level was left, 2 of 10"), std::string::npos);
        for (int i = 0; i < 40 && again.phase == Playing; ++i)
            FindOne();
        EXPECT_EQ(again.phase, Completing);
        EXPECT_EQ(again.foundCount, 10);
        Destroy();
        Core::guiManager().DeleteAllLayers();
    }
}

// A level whose last find was on its way, or that was left or closed while
// its end was showing, is over when it is resumed: it ends as soon as it is
// shown, and its end reaches the script.
TEST_F(ISpyScreen, AResumedLevelWithEverythingFoundEndsAtOnce)
{
    enum Moment { LastFindOnItsWay, LeftWhileItsEndShows, ClosedWhileItsEndShows };
    for (const Moment moment : {LastFindOnItsWay, LeftWhileItsEndShows, ClosedWhileItsEndShows}) {
        SCOPED_TRACE(moment);
        gameInfo.SetSavedLevel(nullptr);
        ISpyWidget& s = Begin();
        for (int i = 0; i < 9; ++i)
            FindOne();
        if (moment == LastFindOnItsWay) {
            s.AcceptMessage(Message("HotFind"));
            s.Update(0.2f);
        } else {
            FindOne();
            ASSERT_EQ(s.phase, Completing);
            s.Update(1.0f);
            if (moment == LeftWhileItsEndShows)
                s.AcceptMessage(Message("SaveLevel"));
        }
        Destroy();
        Core::guiManager().DeleteAllLayers();
        Core::messageManager.ClearAll();
        ASSERT_EQ(gameInfo.GetSavedLevelType(), "ISpy");

        ISpyWidget& again = Begin();
        EXPECT_EQ(again.foundCount, 10);
        EXPECT_EQ(again.phase, Completing);
        EXPECT_EQ(gameInfo.GetSavedLevelType(), "");
        for (int i = 0; i < 52; ++i)
            again.Update(0.1f);
        EXPECT_EQ(again.phase, Finished);
        EXPECT_EQ(Queued("end level"), 1);
        Destroy();
        Core::guiManager().DeleteAllLayers();
        Core::messageManager.ClearAll();
    }
}

// The help stops a level; leaving the level ends it, so that the level
// comes back playing, and so does a level started afresh.
TEST_F(ISpyScreen, ALevelBeginsOutOfTheHelp)
{
    ISpyWidget& s = Begin();
    s.AcceptMessage(Message("HelpMode"));
    s.AcceptMessage(Message("SaveLevel"));
    s.AcceptMessage(Message("init level"));
    s.AcceptMessage(Message("OnHideCrossISpy"));
    ASSERT_TRUE(s.restored);
    s.Update(1.0f);
    EXPECT_FLOAT_EQ(s.playTime, 1.0f);
    EXPECT_EQ(s.list.slideState, 2); // the list is in

    s.AcceptMessage(Message("HelpMode"));
    s.AcceptMessage(Message("RestartLevel"));
    s.Update(1.0f);
    EXPECT_FLOAT_EQ(s.playTime, 1.0f);
}

// The end of a level goes to the level's script, which hears it only while
// the level's layer is on top: under the game menu or a window it waits.
TEST_F(ISpyScreen, TheEndOfALevelWaitsWhileALayerLiesOverIt)
{
    ISpyWidget& s = Begin();
    Core::screen().pushLayer("ISpyField");
    for (int i = 0; i < 40 && s.phase == Playing; ++i)
        FindOne();
    ASSERT_EQ(s.phase, Completing);
    Core::guiManager().AddLayer(new Layer("GameMenu"));
    Core::screen().pushLayer("GameMenu");
    for (int i = 0; i < 80; ++i)
        s.Update(0.1f);
    EXPECT_EQ(s.phase, Completing);
    EXPECT_EQ(Queued("end level"), 0);
    EXPECT_TRUE(s.list.lines.size() > 0);
    Core::screen().popLayer();
    s.Update(0.1f);
    EXPECT_EQ(s.phase, Finished);
    EXPECT_EQ(Queued("end level"), 1);
    Core::screen().popLayer();
}

// A test run's feed wins a level being played as clicks would: frame by
// frame every wanted item is found until the level ends; then, and once
// the screen is left, the feed has no "win" to ask for.
TEST_F(ISpyScreen, TheFeedsWinFindsEveryItemAndIsWithdrawnWhenTheLevelEndsOrIsLeft)
{
    ISpyWidget& s = Begin();
    Platform::StartInputFeedFromText("0 test win\n", nullptr);
    Platform::FeedInputFrame();
    for (int i = 0; i < 400 && s.phase == Playing; ++i)
        s.Update(0.1f);
    EXPECT_EQ(s.foundCount, 10);
    EXPECT_EQ(s.phase, Completing);
    EXPECT_FALSE(s.winRequested);
    Platform::StopInputFeed();
    for (int i = 0; i < 60; ++i)
        s.Update(0.1f);
    EXPECT_EQ(Queued("end level"), 1);

    // A level left half-way: the feed's "win" is gone with it, and closing
    // the game keeps the level saved since, of another kind, as it is.
    s.AcceptMessage(Message("init level"));
    s.AcceptMessage(Message("OnHideCrossISpy"));
    FindOne();
    s.AcceptMessage(Message("SaveLevel"));
    EXPECT_EQ(gameInfo.GetSavedLevelType(), "ISpy");
    Platform::StartInputFeedFromText("0 test win\n", nullptr);
    Platform::FeedInputFrame();
    Platform::StopInputFeed();
    EXPECT_FALSE(s.winRequested);
    TiXmlElement other("SavedLevel");
    other.SetAttribute("type", "match3");
    gameInfo.SetSavedLevel(&other);
    Destroy();
    EXPECT_EQ(gameInfo.GetSavedLevelType(), "match3");
}

TEST_F(ISpyScreen, ASavedLevelNotInTheMapIsDroppedForAFreshStartAndAnEmptyMapStaysIdle)
{
    TiXmlElement saved("SavedLevel");
    saved.SetAttribute("type", "ISpy");
    saved.SetAttribute("currentISpyLevel", "Gone");
    saved.SetAttribute("countPurchasesGive", "3");
    gameInfo.SetSavedLevel(&saved);
    ISpyWidget& s = Begin();
    EXPECT_FALSE(s.restored);
    EXPECT_EQ(s.foundCount, 0);
    EXPECT_EQ(s.levelName, "Ch1");
    EXPECT_EQ(gameInfo.GetSavedLevelType(), "");
    EXPECT_NE(log.Text().find("\"Gone\" is not in the level map"), std::string::npos);

    WriteFile("ISpySettings.xml", Settings(""));
    s.AcceptMessage(Message("FirstStartLayer"));
    s.AcceptMessage(Message("init level"));
    EXPECT_EQ(s.phase, Idle);
    EXPECT_NE(log.Text().find("Assertion failed"), std::string::npos);

    std::remove("ISpySettings.xml");
    s.LoadSettings();
    EXPECT_NE(log.Text().find("File ISpySettings.xml not found"), std::string::npos);
    EXPECT_TRUE(s.levels.empty());
}

TEST_F(ISpyScreen, TutorialWindowsOpenOnceAndStrayClosesAreNotPassedOn)
{
    Core::guiManager().AddLayer(new Layer("TrainStep"));
    ISpyWidget& s = Begin();
    s.AcceptMessage(Message("RunTrainBox", "TrainStep"));
    EXPECT_TRUE(ISpyTrainWindowShown);
    EXPECT_TRUE(gameInfo.HintWasShowed("TrainStep"));
    EXPECT_TRUE(Core::screen().isLayerOnScreen("TrainStep"));
    Core::screen().popLayer();

    s.AcceptMessage(Message("StartTrainWindow"));   // open already: dropped
    s.AcceptMessage(Message("KillTrainWindow"));
    EXPECT_FALSE(ISpyTrainWindowShown);
    EXPECT_EQ(ISpyTutorialStep, "");
    s.AcceptMessage(Message("SkipWithoutButton")); // none open: dropped

    // A hint shown before opens again only when asked to ignore that.
    ISpyTutorialStep = "TrainStep";
    s.AcceptMessage(Message("StartTrainWindow"));
    EXPECT_FALSE(ISpyTrainWindowShown);
    EXPECT_EQ(ISpyTutorialStep, "");
    // A tutorial layer that is not loaded leaves no window waiting.
    s.AcceptMessage(Message("RunTrainBox", "NoSuchLayer"));
    EXPECT_FALSE(ISpyTrainWindowShown);
}

TEST_F(ISpyScreen, DeveloperKeysRestartReloadAndSwitchLevels)
{
    gameInfo.setBool("DevMode", true);
    ISpyWidget& s = Begin();
    FindOne();
    EXPECT_EQ(s.foundCount, 1);
    // 'r' in the middle of a level reads the settings again; the list refills.
    s.AcceptMessage(Message("KeyPress", std::to_string('r')));
    EXPECT_EQ(s.list.lines.size(), 3u);
    for (int i = 0; i < 5; ++i)
        s.Update(0.1f);
    for (const ISpyCustomer& line : s.list.lines)
        EXPECT_EQ(line.state, Shown);
    s.AcceptMessage(Message("KeyPress", std::to_string('+')));
    for (int i = 0; i < 30; ++i)
        s.Update(0.1f);
    EXPECT_GE(s.foundCount, 1);

    s.AcceptMessage(Message("KeyPress", std::to_string('*')));
    EXPECT_EQ(s.levelName, "Ch2");
    EXPECT_EQ(s.phase, Dialogue);
    s.AcceptMessage(Message("KeyPress", std::to_string('*')));
    EXPECT_EQ(s.levelName, "Ch1"); // after the last, the first
    s.AcceptMessage(Message("KeyPress", std::to_string('/')));
    EXPECT_EQ(s.levelName, "Ch1");
    EXPECT_EQ(s.foundCount, 0);
    EXPECT_EQ(s.phase, Playing);
    s.AcceptMessage(Message("KeyPress", std::to_string('s')));
    EXPECT_EQ(gameInfo.GetSavedLevelType(), "ISpy");
    gameInfo.setBool("DevMode", false);
}

TEST_F(ISpyScreen, FewerLinesThanTheCapacityStillReachTheEnd)
{
    WriteFile("ISpySettings.xml", Settings(kLevels, 1));
    ISpyWidget& s = Begin();
    EXPECT_EQ(s.field.handedOutCount, 1); // only what a line could take
    for (int i = 0; i < 40 && s.phase == Playing; ++i)
        FindOne();
    EXPECT_EQ(s.phase, Completing);
    EXPECT_EQ(s.foundCount, 10);
}

// ---- the dialogue before a level ----------------------------------------------------

TEST(ISpyDialogue, AKnownDialogueFadesInAClickEndsItAndTheOwnerHearsOnceItHasFaded)
{
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    filestest::WriteFile("d.xml", "<r><Dialogs Name='A'><Phrase nameWindow='L' textId='a'/></Dialogs>"
                                 "<Dialogs Name='B'><Phrase nameWindow='L' textId='b'/></Dialogs><Dialogs/></r>");
    struct Owner : GUI::Widget {
        Owner() : GUI::Widget("Owner") {}
        void AcceptMessage(const Message& m) override { heard.push_back(m.getPublisher()); }
        std::vector<std::string> heard;
    } owner;
    DialogController d;
    d.LoadDialogs(&owner, "d.xml");
    EXPECT_EQ(d.dialogNames, (std::vector<std::string>{"A", "B"}));

    d.StartDialog("Unknown", "", 40);
    EXPECT_FALSE(d.IsActive());
    EXPECT_EQ(d.shadeAlpha, 100); // an unknown name keeps nothing
    d.StartDialog("B", "", 20);
    EXPECT_EQ(d.GetActiveDialogName(), "B");
    d.Update(0.6f);
    d.Update(0.6f);
    EXPECT_EQ(d.state, DialogController::Shown);
    d.MouseDown(IPoint(0, 0));
    EXPECT_EQ(d.state, DialogController::FadingOut);
    d.Update(0.9f);
    EXPECT_TRUE(owner.heard.empty());
    d.Update(0.2f);
    EXPECT_FALSE(d.IsActive());
    EXPECT_EQ(owner.heard, std::vector<std::string>{"OnKillDialog"});
    d.StartNextDialog();
    EXPECT_EQ(d.GetActiveDialogName(), "A"); // after the last, the first
    d.CloseDialog();
    d.CloseDialog(); // already fading out: nothing more
    EXPECT_EQ(d.state, DialogController::FadingOut);
}
