// The album load screen (photo choice, caption and photo keys, the learned
// upload totals and the bar) and the manors panel (slots, locks, picks,
// screenshot names, hover and press looks, developer keys).
#include "frontend/LoadScreenAlbumWidget.h"
#include "frontend/MyManorsPanel.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"
#include "JpegCodec.h"
#include "PeripheryTestSupport.h"

#include "base/GameInfo.h"
#include "core/Random.h"
#include "gui/SmoothStateVisual.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace controlstest;
using namespace peripherytest;

namespace {

// A texture that only knows its size and has no uploaded picture. That is enough for layout and
// for comparing pointers; tests that draw use controlstest::Solid.
std::unique_ptr<Render::Texture> Sized(int width, int height)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = width;
    t->imageHeight = t->textureHeight = height;
    return t;
}

// The queued messages as "name:data", oldest first.
std::vector<std::string> Queued()
{
    // Reads the queue without emptying it, so a test calls ClearAll between two steps. A message
    // without data ends in the colon.
    std::vector<std::string> out;
    for (const Message& m : Core::messageManager.queued())
        out.push_back(m.getPublisher() + ":" + m.getData());
    return out;
}

// A player of the test's own with no ranch, pictures by name, recorded
// services, a log and an empty queue.
class FrontTest : public WidgetTest
{
protected:
    FrontTest()
    {
        // The player active before is remembered, and a tester left behind by an interrupted run
        // is deleted before a new one is added.
        previousPlayer = gameInfo.getName();
        gameInfo.DeletePlayer("AlbumTester");
        gameInfo.AddNewPlayer("AlbumTester");
        gameInfo.setActivePlayer("AlbumTester");
        gameInfo.setLocalString("ActivePlayer", "AlbumTester");
        // Starts without ranches and without an active one, so each test names exactly the ranches
        // it needs.
        gameInfo.GetActivePlayer().ranches.clear();
        gameInfo.SetActiveRanch("");
        for (int i = 0; i < 5; ++i)
            shelf.Add("Photo" + std::to_string(i), Sized(300, 220));
        // The tests count on these sizes: the slots are 250 wide and 260 high, and 230 x 172 is
        // the screenshot size expected in "StartRanch".
        shelf.Add("MyManorsPanel_EmptySlot", Sized(250, 260));
        shelf.Add("MyManorsPanel_StandartScreenShot", Sized(230, 172));
        // The process id keeps test programs that run side by side out of each other's folder. The
        // slash at the end is needed because file names are simply appended to userFolder.
        previousFolder = userFolder;
        userFolder = (std::filesystem::temp_directory_path() / ("hm_manors_" + std::to_string(::getpid()) + "/"))
                         .string();
        // Fixes the random photo choices, though the tests still accept each photo the rules
        // allow.
        SeedRandom(7);
    }
    ~FrontTest() override
    {
        // Must come before userFolder is restored, or the earlier folder would be deleted instead.
        // A folder that was never created is no error.
        std::filesystem::remove_all(userFolder);
        userFolder = previousFolder;
        // The earlier player becomes active again before the tester is deleted, so the active
        // player is not the one removed.
        gameInfo.setActivePlayer(previousPlayer);
        gameInfo.DeletePlayer("AlbumTester");
    }

    // The pictures are added in this class's constructor, so they are there when a derived fixture
    // builds its widget.
    PictureShelf shelf;
    std::string previousPlayer;
    std::string previousFolder;
};

// ---- the album ------------------------------------------------------------------------------

const char* const kAlbum = R"(<LoadScreenAlbum>
  <Fotos>
    <Foto texID="Photo0"><text textId0="a"/><text textId0="b"/><text textId0="c"/></Foto>
    <Foto texID="Photo1" method="PURCHASE" value="0"/>
    <Foto texID="Photo2" method="PURCHASE" value="5"/>
    <Foto texID="Photo3" method="HISTORY" value="Iter1History2"/>
    <Foto texID="Photo4"/>
    <Border texID="Photo0"/>
    <last_purchase name="Beds"><photo num="1"/><photo num="9"/><photo num="-1"/></last_purchase>
  </Fotos>
  <Progress speedMin="0.1" speedMax="0.5">
    <Bar><TexBar ID="Photo0"/><TexStrip ID="Photo1"/><PosBar x="300" y="100"/><PosStrip x="310" y="110"/></Bar>
  </Progress>
</LoadScreenAlbum>)";

class AlbumTest : public FrontTest
{
protected:
    // Loads the album from the text above instead of a file, so each test starts with the same
    // five photos.
    AlbumTest() : album("LoadScreenAlbum", nullptr) { album.LoadText(kAlbum, "album.xml"); }
    LoadScreenAlbumWidget album;
};

TEST_F(AlbumTest, LoadingKeepsPhotosInFileOrderAndDropsPurchasePhotosOutsideTheList)
{
    ASSERT_EQ(album.Photos().size(), 5u);
    EXPECT_EQ(album.Photos()[1].method, "PURCHASE");
    // A photo without a method attribute gets "TRUE", which makes it available at any time.
    EXPECT_EQ(album.Photos()[4].method, "TRUE");
    EXPECT_EQ(album.Photos()[0].captions.size(), 3u);
    // With five photos the valid numbers are 0 to 4, so 9 and -1 are dropped and logged while 1
    // stays.
    EXPECT_EQ(album.PurchasePhotos().at("Beds"), std::vector<int>{1});
    EXPECT_NE(Log().find("the photo 9 of \"Beds\" is not in the album"), std::string::npos) << Log();
    EXPECT_NE(Log().find("the photo -1 of \"Beds\""), std::string::npos);
    EXPECT_EQ(album.Progress().barPosition.x, 300.0f);
    EXPECT_EQ(album.Progress().speedMax, 0.5f);

    // No "Foto": a page without a photo, and a choice reports it.
    album.LoadText("<a><Fotos><Border texID=\"Photo0\"/></Fotos></a>", "empty.xml");
    // Loading again replaces the photos of the first album instead of adding to them.
    EXPECT_TRUE(album.Photos().empty());
    // Pushing a layer asks for a new photo. With an empty list that is reported in the log and the
    // program goes on.
    album.AcceptMessage(Message("OnPushLayer", "x"));
    EXPECT_NE(Log().find("Assertion failed: NextFoto error!"), std::string::npos);
    EXPECT_NE(Log().find(".\\src\\LoadScreenAlbumWidget, line 523"), std::string::npos);
}

TEST_F(AlbumTest, AvailabilityFollowsPurchasesAndStoryScenes)
{
    // One scene counts as seen, so that "HISTORY" can be tried with a name in the set and one
    // outside it.
    gameInfo.GetActivePlayer().seenStory.insert("Seen");
    struct Case {
        const char* method;
        const char* value;
        bool available;
    } cases[] = {
        {"PURCHASE", "0", true},  {"PURCHASE", "1", false}, {"PURCHASE", "-1", false}, {"PURCHASE", "3", false},
        {"PURCHASE", "x", false}, {"HISTORY", "Seen", true}, {"HISTORY", "Unseen", false}, {"TRUE", "", true},
        {"ANY", "", true},
    };
    // The value of "PURCHASE" is a position in the progress text "102": position 0 holds 1 and is
    // available, position 1 holds 0 and is not. Position 3 is past the end, and -1 and "x" are no
    // positions, so all three fail. An unknown method such as "ANY" passes.
    for (const Case& c : cases) {
        AlbumPhoto photo;
        photo.method = c.method;
        photo.value = c.value;
        EXPECT_EQ(photo.IsAvailable("102"), c.available) << c.method << " " << c.value;
    }
}

// When the history leaves no photo to choose, its oldest size / 2 + 1 entries are dropped and the
// choice is made again.
TEST_F(AlbumTest, ChoicesAvoidTheHistoryAndTrimItsOldestHalfPlusOne)
{
    // Photos 0 and 4 are always there, 1 needs the first purchase, 2 and 3
    // are not available.
    album.History() = {4, 0, 1, 2, 3};
    // Both available photos are in the history, so 5 / 2 + 1 = 3 entries go: 4, 0 and 1. That
    // frees 0 and 4, and the chosen one is appended behind 2 and 3.
    album.NextFoto();
    // Five entries lose three; 2 and 3 stay, and one of 0 and 4 is chosen.
    ASSERT_EQ(album.History().size(), 3u);
    EXPECT_EQ(album.History()[0], 2);
    EXPECT_EQ(album.History()[1], 3);
    const int chosen = album.History()[2];
    EXPECT_TRUE(chosen == 0 || chosen == 4) << chosen;
    EXPECT_EQ(album.Current(), chosen);
    // The picture on screen is compared only after half a second of updates.
    for (int i = 0; i < 5; ++i)
        album.Update(0.1f);
    EXPECT_EQ(album.Visual()->GetTexture(), shelf.Find("Photo" + std::to_string(chosen)));

    // The last purchase's photo comes once, without an availability test.
    album.History().clear();
    // Photo 1 would fail its own test, as the first purchase has not been made; the last purchase
    // brings it up all the same.
    gameInfo.setLocalString("LastBuying", "Beds");
    album.NextFoto();
    EXPECT_EQ(album.Current(), 1);
    // The name is emptied once used, so the next choice is an ordinary one. The default "?" would
    // show up if the entry were gone altogether.
    EXPECT_EQ(gameInfo.getLocalString("LastBuying", "?"), "");

    // Already shown: the history is trimmed and the choice is made among
    // the available photos.
    album.History() = {1};
    gameInfo.setLocalString("LastBuying", "Beds");
    album.NextFoto();
    // The single entry is dropped, as 1 / 2 + 1 = 1, and the new choice takes its place, so the
    // size is 1 again. Photo 1 does not come back because it is not available.
    EXPECT_TRUE(album.Current() == 0 || album.Current() == 4) << album.Current();
    EXPECT_EQ(album.History().size(), 1u);
}

TEST_F(AlbumTest, DeveloperKeysStepCaptionsAndPhotos)
{
    gameInfo.setGlobalBool("DevMode", true);
    album.Photos()[0].currentCaption = 0;
    // Steps back one caption; with three captions 0 wraps round to 2. The next key steps forward
    // from 2 to 0.
    album.AcceptMessage(Key(45));
    EXPECT_EQ(album.Photos()[0].currentCaption, 2);
    album.AcceptMessage(Key(43));
    EXPECT_EQ(album.Photos()[0].currentCaption, 0);
    // Steps back one photo, from 0 round to 4. The key -33 steps forward, from 4 to 0 and then to
    // 1.
    album.AcceptMessage(Key(-34));
    EXPECT_EQ(album.Current(), 4);
    album.AcceptMessage(Key(-33));
    EXPECT_EQ(album.Current(), 0);
    album.AcceptMessage(Key(-33));
    EXPECT_EQ(album.Current(), 1);
    album.AcceptMessage(Key(110));
    // Only the key 110 makes a regular choice that enters the history; the steps before it left no
    // entry.
    EXPECT_EQ(album.History().size(), 1u);

    gameInfo.setGlobalBool("DevMode", false);
    // Outside developer mode the same key does nothing, so the photo chosen last stays.
    album.AcceptMessage(Key(-33));
    EXPECT_EQ(album.Current(), album.History().back());
}

TEST_F(AlbumTest, TransitionKeysAndLearnedTotals)
{
    // Without a current level name the key ends in "Ch1"; once the name is set, its value is used
    // instead.
    EXPECT_EQ(AlbumProgress::KeyFor("FromRanchToISpy"), "Album_FromRanchToISpy_Ch1");
    gameInfo.setLocalString("CurISpyLevelName", "Ch3");
    EXPECT_EQ(AlbumProgress::KeyFor("FromRanchToISpy"), "Album_FromRanchToISpy_Ch3");
    // Other transitions get no ending at all.
    EXPECT_EQ(AlbumProgress::KeyFor("LoadPlayersScreen"), "Album_LoadPlayersScreen");
    gameInfo.SetGardenProgress("11111111111100000000");
    EXPECT_EQ(AlbumProgress::KeyFor("FromRanchToMatch3"), "Album_FromRanchToMatch3_4");

    const struct {
        int stored, total;
    } totals[] = {{1000, 1049}, {800, 839}, {1, 1}, {0, 1049}, {-7, 1049}, {INT_MAX, INT_MAX}, {2100000000, INT_MAX}};
    // The expected total is the stored count plus about a twentieth, rounded down: 800 gives 839
    // and 1 stays 1. Zero or a negative count is treated like 1000 and gives 1049. A result too
    // large for an int stops at INT_MAX.
    for (const auto& t : totals)
        EXPECT_EQ(AlbumProgress::ExpectedTotal(t.stored), t.total) << t.stored;

    const std::string key = "Album_AlbumTestRun";
    // Clears what an earlier run may have learned, so the first total is the default of 1049.
    gameInfo.setGlobalInt(key, 0);
    AlbumProgress& bar = album.Progress();
    album.AcceptMessage(Message("OnPushLayer", "AlbumTestRun"));
    EXPECT_EQ(bar.key, key);
    EXPECT_EQ(bar.total, 1049);
    // An upload that counted nothing must not overwrite the stored total, but it still finishes
    // the bar at the top speed from the settings.
    bar.count = 0;
    album.AcceptMessage(Message("OnEndUpload"));
    EXPECT_EQ(gameInfo.getGlobalInt(key, -1), 0);
    EXPECT_TRUE(bar.finishing);
    EXPECT_EQ(bar.speed, 0.5f);

    album.AcceptMessage(Message("OnPushLayer", "AlbumTestRun"));
    // A real count is stored under the transition's key, and the next run of the same transition
    // starts from it: 800 gives 839.
    bar.count = 800;
    album.AcceptMessage(Message("OnEndUpload"));
    EXPECT_EQ(gameInfo.getGlobalInt(key, -1), 800);
    album.AcceptMessage(Message("OnPushLayer", "AlbumTestRun"));
    EXPECT_EQ(bar.total, 839);

    // Without a key there is nowhere to store the count, so the 800 stays.
    bar.key.clear();
    bar.count = 5;
    album.AcceptMessage(Message("OnEndUpload"));
    EXPECT_EQ(gameInfo.getGlobalInt(key, -1), 800);
    // The total is a global value of the shared gameInfo, so it is set back to 0.
    gameInfo.setGlobalInt(key, 0);
}

// The bar's state is 0 while it fills, 1 in the frame it becomes full and 2 from then on.
TEST_F(AlbumTest, TheBarCountsThenFillsThenStaysFull)
{
    AlbumProgress& bar = album.Progress();
    album.AcceptMessage(Message("OnPushLayer", "AlbumBarRun"));
    EXPECT_EQ(bar.state, 0);
    // Nothing counted: the bar creeps at the least speed, twice a frame.
    album.Update(0.1f);
    EXPECT_FLOAT_EQ(bar.speed, 0.1f);
    // Two steps of speed times time: 2 * 0.1 * 0.1 = 0.02.
    EXPECT_FLOAT_EQ(bar.fraction, 0.02f);
    // At that speed 21 frames reach about 0.42, so the bar is still far from full while the upload
    // has not ended.
    for (int i = 0; i < 20; ++i)
        album.Update(0.1f);
    EXPECT_EQ(bar.state, 0);
    EXPECT_LT(bar.fraction, 1.0f);

    bar.count = 10;
    album.AcceptMessage(Message("OnEndUpload"));
    int frames = 0;
    // The limit of 100 frames keeps the test from hanging if the bar never fills.
    while (bar.state == 0 && frames < 100) {
        album.Update(0.1f);
        ++frames;
    }
    EXPECT_EQ(bar.state, 1);
    // Compared exactly, as the last step must stop at 1 and not run past it.
    EXPECT_EQ(bar.fraction, 1.0f);
    album.Update(0.1f);
    EXPECT_EQ(bar.state, 2);
    album.Update(0.1f);
    EXPECT_EQ(bar.state, 2);
    EXPECT_EQ(bar.fraction, 1.0f);
    // The ten counted above were stored as this transition's total, so they are removed again.
    gameInfo.setGlobalInt("Album_AlbumBarRun", 0);
}

// ---- the manors panel -----------------------------------------------------------------------

const char* const kSettings = R"(<MyManorsPanel>
  <Buttons><CancelButton name="CancelButton" textureNormal="Photo0" textureActive="Photo0" texturePressed="Photo0"
    x="880" y="580"/></Buttons>
  <MoveOptions shiftBetweenSlots="10"/>
  <ShiftSlots x="100" y="200"/>
  <ClippingRect x="90" y="190" width="800" height="300"/>
</MyManorsPanel>)";

class ManorsTest : public FrontTest
{
protected:
    // The panel looks for its settings file while it is built and finds none, so it has no slots
    // until Init() is called.
    ManorsTest() : panel("MyManors", nullptr) {}

    // Must run before Init(), because the slots are made from the player's ranches at that moment.
    void Ranches(const std::vector<std::string>& ids)
    {
        for (const std::string& id : ids)
            gameInfo.AddRanch(id);
    }
    void Init()
    {
        // Copies the text without its closing zero, as InitPanelText takes a plain buffer of
        // characters.
        std::vector<char> text(kSettings, kSettings + std::string(kSettings).size());
        panel.InitPanelText(text, "settings.xml");
    }
    // A slot without a ranch shows up as an empty string.
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> ids;
        for (const auto& slot : panel.Slots())
            ids.push_back(slot->ranchId);
        return ids;
    }
    // 0 is an empty slot that is locked, 1 an empty slot that can be used, and 2 a slot that holds
    // a ranch.
    std::vector<int> States() const
    {
        std::vector<int> states;
        for (const auto& slot : panel.Slots())
            states.push_back(slot->state);
        return states;
    }
    // A press and release in the middle of slot i.
    void Click(int i)
    {
        // Slots start at (100, 200) and stand 260 apart: 250 for the picture plus the shift of 10.
        // Half a slot is 125 across and 130 down, so slot 1 is clicked at (485, 330). Slot 3 lies
        // at x = 1005, right of the clipping rectangle, and still takes the click.
        const IPoint p(100 + 260 * i + 125, 330);
        panel.MouseMove(p);
        panel.MouseDown(p);
        panel.MouseUp(p);
    }

    MyManorsPanel panel;
};

TEST_F(ManorsTest, WithoutItsSettingsThePanelIsEmptyAndReported)
{
    EXPECT_TRUE(panel.Slots().empty());
    EXPECT_EQ(panel.CancelButton(), nullptr);
    EXPECT_NE(Log().find("Assertion failed: File MyManorsPanel_Settings.xml not found!!"), std::string::npos)
        << Log();
    EXPECT_NE(Log().find(".\\src\\MyManorsPanel, line 371"), std::string::npos);
    panel.Update(0.1f);
    // There is no cancel button yet, so a press where the settings would put it is not taken.
    EXPECT_FALSE(panel.MouseDown(IPoint(880, 580)));

    // Missing children are logged and take the defaults.
    std::vector<char> text{'<', 'a', '/', '>'};
    // Even an empty root element gives a usable panel: the distance falls back to 10, and a player
    // without ranches gets three slots.
    panel.InitPanelText(text, "bare.xml");
    EXPECT_NE(Log().find("bare.xml lacks \"Buttons\""), std::string::npos) << Log();
    EXPECT_EQ(panel.GetShiftBetweenSlots(), 10);
    EXPECT_EQ(panel.Slots().size(), 3u);
}

TEST_F(ManorsTest, SlotsFillTheRowToTheNextMultipleOfThreeInIdOrder)
{
    const struct {
        int ranches;
        std::size_t slots;
    } rows[] = {{0, 3}, {2, 3}, {3, 6}, {4, 6}};
    // The number of slots is (ranches / 3 + 1) * 3, so a full row gets another one and at least
    // one slot is left for a new farm: 2 ranches make 3 slots, 3 make 6.
    for (const auto& row : rows) {
        gameInfo.GetActivePlayer().ranches.clear();
        for (int i = 0; i < row.ranches; ++i)
            gameInfo.AddRanch(std::to_string(i));
        // Init() is called again on the same panel and must rebuild the slots, not add to them.
        Init();
        EXPECT_EQ(panel.Slots().size(), row.slots) << row.ranches;
    }
    gameInfo.GetActivePlayer().ranches.clear();
    for (int i = 0; i <= 10; ++i)
        gameInfo.AddRanch(std::to_string(i));
    Init();
    ASSERT_EQ(panel.Slots().size(), 12u);
    // The ids are ordered as text, which puts "10" between "1" and "2". Eleven ranches leave one
    // empty slot at the end.
    EXPECT_EQ(Ids(), (std::vector<std::string>{"0", "1", "10", "2", "3", "4", "5", "6", "7", "8", "9", ""}));
    EXPECT_EQ(panel.Slots()[1]->position, IPoint(360, 200));
    EXPECT_EQ(panel.Slots()[1]->ranchName, gameInfo.GetRanch("1").ranchName);
}

TEST_F(ManorsTest, EmptySlotsAreLockedUntilTheEndOfTheGameWasSeen)
{
    Ranches({"0"});
    gameInfo.SetActiveRanch("0");
    gameInfo.setLocalBool("EndOfGameShowed", false);
    Init();
    EXPECT_EQ(States(), (std::vector<int>{2, 0, 0}));
    // A press on a locked slot swings its lock and sends nothing.
    Click(1);
    // The swing is seen in the lock's speed, which is no longer zero after the press.
    EXPECT_NE(panel.Slots()[1]->lock.speed, 0.0f);
    EXPECT_TRUE(Queued().empty());

    // The developer keys only work in developer mode; they read the
    // settings file anew.
    const std::filesystem::path before = std::filesystem::current_path();
    // The file lies inside the test's user folder, so the fixture's destructor removes it.
    const std::filesystem::path folder = std::filesystem::path(userFolder) / "settings";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / MyManorsPanel::kSettingsFile) << kSettings;
    // The settings are read from the current folder, so the test moves there and goes back at the
    // end.
    std::filesystem::current_path(folder);
    panel.AcceptMessage(Key(101));
    EXPECT_EQ(States(), (std::vector<int>{2, 0, 0}));
    gameInfo.setGlobalBool("DevMode", true);
    // Unlocks the empty slots, 0 to 1; the ranch's slot keeps its 2.
    panel.AcceptMessage(Key(101));
    EXPECT_EQ(States(), (std::vector<int>{2, 1, 1}));
    panel.AcceptMessage(Key(119));
    EXPECT_EQ(States(), (std::vector<int>{2, 0, 0}));
    // The key 119 also stored the flag as false. The default is true, so a value that was never
    // stored would fail here.
    EXPECT_FALSE(gameInfo.getLocalBool("EndOfGameShowed", true));
    std::filesystem::current_path(before);
}

TEST_F(ManorsTest, PicksQueueTheirMessagesAndNewFarmsTakeTheSmallestFreeId)
{
    Ranches({"0", "2", "x"});
    // Ranch "0" is active and the end of the game was seen, so the empty slots can be picked as
    // well.
    gameInfo.SetActiveRanch("0");
    gameInfo.setLocalBool("EndOfGameShowed", true);
    Init();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"0", "2", "x", "", "", ""}));

    // The active ranch: as the cancel button.
    Click(0);
    EXPECT_EQ(Queued(), std::vector<std::string>{"CancelButton:press"});
    // Each pick is checked against an empty queue, so its messages are not mixed with those of the
    // pick before.
    Core::messageManager.ClearAll();

    // Another ranch: the sized "StartRanch"; without the ranch's layer no
    // screenshot is taken (logged).
    Click(1);
    const std::list<Message> queued = Core::messageManager.queued();
    ASSERT_EQ(queued.size(), 1u);
    Message start = queued.front();
    EXPECT_EQ(start.getPublisher() + ":" + start.getData(), "StartRanch:2");
    // The size is that of the standard screenshot picture, 230 x 172, and the panel keeps it for
    // its own screenshots.
    EXPECT_EQ(start.getVariables().getInt("Width"), 230);
    EXPECT_EQ(start.getVariables().getInt("Height"), 172);
    EXPECT_EQ(panel.ScreenshotWidth(), 230);
    EXPECT_NE(Log().find("no ranch widget \"Garden\""), std::string::npos) << Log();
    Core::messageManager.ClearAll();

    // A new farm: id "1" (free), not "3" (the count), and no ranch reset.
    gameInfo.SetRanchName("2", "Second");
    // Slot 3 is the first empty one. Ids "0" and "2" are taken, so "1" is the smallest free
    // number; "x" is no number and does not count. Using the count would give "3".
    Click(3);
    EXPECT_EQ(Queued(), std::vector<std::string>{"NewFarm:1"});
    EXPECT_EQ(gameInfo.GetNumberOfRanches(), 4);
    // The name set just before shows that the new farm left the other ranches as they were.
    EXPECT_EQ(gameInfo.GetRanch("2").ranchName, "Second");
    EXPECT_FALSE(std::filesystem::exists(userFolder + "ScreenShots"));
}

TEST_F(ManorsTest, APickNeedsThePressAndTheReleaseOnTheSameSlot)
{
    Ranches({"0", "1"});
    gameInfo.SetActiveRanch("0");
    Init();
    const IPoint on(360 + 125, 330), off(10, 10);
    // First a press on slot 1 with the release outside, then a press outside with the release on
    // the slot. Neither may count as a pick.
    panel.MouseMove(on);
    // The slot reacts to the press, as the click sound below shows, but reports it as not taken.
    EXPECT_FALSE(panel.MouseDown(on));
    panel.MouseMove(off);
    panel.MouseUp(off);
    panel.MouseMove(off);
    panel.MouseDown(off);
    panel.MouseMove(on);
    panel.MouseUp(on);
    EXPECT_TRUE(Queued().empty());
    EXPECT_FALSE(panel.Slots()[1]->pressed);
    // One sound for each time the mouse enters the slot and one for the press on it; the press and
    // release outside are silent.
    EXPECT_EQ(services.sounds, (std::vector<std::string>{"ButtonOnMouse", "ButtonClick", "ButtonOnMouse"}));
}

TEST_F(ManorsTest, HoverLiftsAndPressSinksWithinATenthOfASecond)
{
    Ranches({"0", "1"});
    Init();
    auto& slot = *panel.Slots()[1];
    panel.MouseMove(IPoint(360 + 125, 330));
    // Half of the tenth of a second has passed, so the offset is half of -3.
    panel.Update(0.05f);
    EXPECT_FLOAT_EQ(slot.hoverOffset.x, -1.5f);
    // Runs past the end of the movement; the offset must stop at its full value.
    panel.Update(0.1f);
    EXPECT_EQ(slot.hoverOffset, FPoint(-3.0f, 5.0f));
    EXPECT_FLOAT_EQ(Math::Lerp(0.0f, 100.0f, slot.hoverTime / slot.hoverTimeMax), 100.0f);
    panel.MouseDown(IPoint(360 + 125, 330));
    panel.Update(0.2f);
    EXPECT_EQ(slot.pressOffset, FPoint(2.0f, -3.0f));
    EXPECT_FLOAT_EQ(Math::Lerp(0.0f, 20.0f, slot.pressTime / slot.pressTimeMax), 20.0f);
    // Leaving the slot takes back both the hover and the press, although the button was not
    // released.
    panel.MouseMove(IPoint(5, 5));
    panel.Update(0.2f);
    EXPECT_EQ(slot.hoverOffset, FPoint(0.0f, 0.0f));
    EXPECT_EQ(slot.pressOffset, FPoint(0.0f, 0.0f));
}

TEST_F(ManorsTest, ScreenshotNamesStayInsideThePlayersFolder)
{
    const struct {
        const char* name;
        const char* folder;
    } names[] = {{"Player", "Player"}, {"..", "%2E%2E"}, {"a/b", "a%2Fb"}, {"\\", "%5C"}, {"Ann Lee_2-x", "Ann Lee_2-x"},
                 {"Zo\xC3\xAB", "Zo%C3%AB"}};
    // Letters, digits, blank, underscore and hyphen stay as they are, and the other bytes become a
    // percent sign with two hex digits. The dot is among them, so ".." turns into "%2E%2E" and
    // cannot lead to the parent folder. A letter outside ASCII is encoded byte by byte.
    for (const auto& n : names)
        EXPECT_EQ(MyManorsPanel::EncodeName(n.name), n.folder);
    EXPECT_EQ(MyManorsPanel::ScreenshotPath("7", false), userFolder + "ScreenShots/AlbumTester/7.jpg");
    // Only ids that are numbers name a file; the others give an empty path and a line in the log.
    for (const char* id : {"x", "../a", "", "1/2"})
        EXPECT_EQ(MyManorsPanel::ScreenshotPath(id, true), "") << id;
    EXPECT_NE(Log().find("the ranch id \"../a\" is no number"), std::string::npos);
}

// A scene that fills the logical screen green, its left quarter blue.
class FieldScene : public GUI::Widget
{
public:
    // Bears the name under which the panel looks for the ranch's widget.
    FieldScene() : GUI::Widget("Garden") {}
    void Draw() override
    {
        // Each colour pushed has to be popped again, or it would tint what is drawn next.
        GUI::services().PushColor(Color(40, 200, 60, 255));
        GUI::services().DrawTextureRect(nullptr, 0.0f, 0.0f, 1024.0f, 768.0f, 0.0f, 1.0f, 0.0f, 1.0f);
        GUI::services().PopColor();
        GUI::services().PushColor(Color(30, 60, 220, 255));
        // Drawn after the green field, so it covers its left quarter: 256 of 1024.
        GUI::services().DrawTextureRect(nullptr, 0.0f, 0.0f, 256.0f, 768.0f, 0.0f, 1.0f, 0.0f, 1.0f);
        GUI::services().PopColor();
    }
};

TEST_F(ManorsTest, TheScreenshotOfTheRanchBeingLeftIsAScaledJpeg)
{
    // Drawing the scene needs the device, so it has to exist before the first screenshot.
    rtest::EnsureDevice();
    Ranches({"0", "1"});
    gameInfo.SetActiveRanch("1");
    FieldScene scene;
    panel.SetScreenshotSize(230, 172);
    // The file is named after the active ranch, here "1".
    ASSERT_TRUE(panel.SaveScreenshot(scene));
    const std::string path = userFolder + "ScreenShots/AlbumTester/1.jpg";
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), 2u);
    // FF D8 are the two bytes each JPEG file begins with.
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0, comps = 0;
    testsupport::DecodeJpeg(file, pixels, &width, &height, &comps);
    ASSERT_EQ(width, 230);
    ASSERT_EQ(height, 172);
    ASSERT_EQ(comps, 3);
    // Three bytes for each pixel in rows of 230, so index 0 is red, 1 green and 2 blue.
    auto at = [&](int x, int y) { return &pixels[(std::size_t(y) * 230 + std::size_t(x)) * 3]; };
    // The scene fills the whole picture at its scale: no red is left.
    EXPECT_NEAR(at(200, 86)[1], 200, 12);
    // The blue quarter ends near x = 57 in the picture (230 / 4), so x = 20 is blue and x = 200
    // above is green. The margin of 12 allows for the losses of JPEG.
    EXPECT_NEAR(at(20, 86)[2], 220, 12);
    // The opposite corners show that the scene reaches the edges; its two colours have only 40 and
    // 30 of red.
    EXPECT_LT(at(229, 171)[0], 80);
    EXPECT_LT(at(0, 0)[0], 80);

    // Sizes a script may not ask for, and ids that name no file.
    panel.SetScreenshotSize(0, 172);
    // A width of 0 is refused. The valid size is then set again, so that the next refusal can only
    // come from the id.
    EXPECT_FALSE(panel.SaveScreenshot(scene));
    panel.SetScreenshotSize(230, 172);
    gameInfo.AddRanch("../a");
    gameInfo.SetActiveRanch("../a");
    EXPECT_FALSE(panel.SaveScreenshot(scene));
    // The place the id would lead to, since "AlbumTester/../a.jpg" is "a.jpg" one folder up.
    EXPECT_FALSE(std::filesystem::exists(userFolder + "ScreenShots/a.jpg"));
}

TEST_F(ManorsTest, SavedScreenshotsAreShownWhenThePanelIsBuiltAgain)
{
    rtest::EnsureDevice();
    Ranches({"0", "1"});
    gameInfo.SetActiveRanch("1");
    FieldScene scene;
    panel.SetScreenshotSize(230, 172);
    ASSERT_TRUE(panel.SaveScreenshot(scene));
    // The slots pick up their pictures when they are built, so the panel is set up only after the
    // file has been saved.
    Init();
    ASSERT_EQ(Ids(), (std::vector<std::string>{"0", "1", ""}));
    // Ranch "0" was never photographed, so its slot has no picture of its own.
    EXPECT_EQ(panel.Slots()[0]->screenshot, nullptr);
    ASSERT_NE(panel.Slots()[1]->screenshot, nullptr);
    EXPECT_EQ(panel.Slots()[1]->screenshot->GetBitmapRect().width, 230);
    EXPECT_EQ(panel.Slots()[1]->screenshot->GetBitmapRect().height, 172);
}

TEST_F(ManorsTest, OnlyTheCancelButtonTakesAPress)
{
    rtest::EnsureDevice();
    // The cancel button uses "Photo0", and here it is really drawn, so the texture that only has a
    // size gives way to an uploaded one before Init().
    shelf.Add("Photo0", controlstest::Solid(60, 40, Color(200, 100, 0)));
    Ranches({"0", "1"});
    gameInfo.SetActiveRanch("0");
    Init();
    // The button finds its place when it is drawn first.
    renderDevice.BeginScene();
    // Without this drawing the press on the button further down would not find it.
    panel.Draw();
    renderDevice.EndScene();
    const IPoint slot(360 + 125, 330), cancel(880, 580);
    panel.MouseMove(slot);
    EXPECT_FALSE(panel.MouseDown(slot));
    panel.MouseUp(slot);
    // The click on the slot may have queued a message of its own, which must not be mixed up with
    // the button's.
    Core::messageManager.ClearAll();
    panel.MouseMove(cancel);
    EXPECT_TRUE(panel.MouseDown(cancel));
    panel.MouseUp(cancel);
    const std::vector<std::string> queued = Queued();
    // Searched for instead of compared with the whole queue, so other messages beside it do no
    // harm.
    EXPECT_NE(std::find(queued.begin(), queued.end(), "CancelButton:press"), queued.end());
}

} // namespace
