// The credits screen: its cards' timing, the wind once per scene, the
// scene loop with the maker logo, the single "Exit", and files that lack
// scenes or the maker logo; the maker logo's states and its one
// "StartScence" per appearance.
#include "frontend/BrevantLogo.h"
#include "frontend/Credits.h"

#include "ControlsTestSupport.h"
#include "PeripheryTestSupport.h"

#include "base/GameInfo.h"
#include "core/Message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives a texture its sizes without loading an image, enough for code that only asks for
// dimensions. Image and texture size agree, so no padding comes into play.
std::unique_ptr<Render::Texture> CreditsSized(int width, int height)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = width;
    t->imageHeight = t->textureHeight = height;
    return t;
}

// Counts the winds the cards ask for.
class CountingCredits : public Credits
{
public:
    CountingCredits() : Credits("Credits", nullptr) {}
    // Counts first and then passes the message on, so the screen behaves as usual. Messages that a
    // test sends itself are counted too, which is why some tests set a counter back to zero before
    // they measure.
    void AcceptMessage(const Message& message) override
    {
        if (message.is("StartWind"))
            ++winds;
        if (message.is("StartScence"))
            ++sceneStarts;
        Credits::AcceptMessage(message);
    }
    // Requests for wind, not gusts: a card may ask again while the wind already blows.
    int winds = 0;
    int sceneStarts = 0;
};

// With timeScale 2 a card's timer gains 0.2 in a 0.1 s update, but the pause is spent in real
// seconds. The text in extra lands inside the List element, the place for children such as Bee.
std::string CreditsCardXml(float pause, const std::string& extra = "")
{
    return "<List tex=\"#a\" text=\"\" timeScale=\"2\" pause=\"" + std::to_string(pause) +
           "\" angleText=\"0\"><PosText x=\"0\" y=\"0\"/><Pos x=\"0\" y=\"0\"/><Pos x=\"300\" y=\"200\"/>"
           "<Scale key=\"1\"/><Angle key=\"0\"/>" +
           extra + "</List>";
}

// The pause is 0.5 s and each length is 1 s, so the logo has appeared 1 s after its pause. The
// Sparkle item has a type the loader does not know and must be left out, leaving two items.
const char* const kCreditsMakerLogo =
    "<BrevantLogo x=\"10\" y=\"20\" pause=\"0.5\" scaleTime=\"1\" timeDisappear=\"1\" timeNormal=\"1\" "
    "timeAppear=\"1\" width=\"100\" height=\"50\">"
    "<Item type=\"BrevantLetter\" pause=\"0\" effTime=\"0.5\" x=\"0\" y=\"0\" textureId=\"#a\" angleText=\"0\">"
    "<TextPos x=\"0\" y=\"0\"/><SplineAlpha alpha=\"0\" t=\"0\"/><SplineAlpha alpha=\"1\" t=\"1\"/></Item>"
    "<Item type=\"BrevantLine\" pause=\"0.2\" effTime=\"0.5\" x=\"0\" y=\"0\" textureId=\"#a\"/>"
    "<Item type=\"Sparkle\" pause=\"0\" effTime=\"1\" x=\"0\" y=\"0\"/>"
    "<LogoSplines><SplineX x=\"0\" t=\"0\"/><SplineX x=\"50\" t=\"1\"/><SplineY y=\"0\" t=\"0\"/>"
    "<SplineY y=\"10\" t=\"1\"/><SplineAngle angle=\"0\" t=\"0\"/><SplineAngle angle=\"0\" t=\"1\"/>"
    "<SplineScale scale=\"1\" t=\"0\"/><SplineScale scale=\"0.5\" t=\"1\"/></LogoSplines></BrevantLogo>";

class CreditsTest : public ::testing::Test
{
protected:
    // The message manager and the game info are global, so each test starts from an empty queue
    // and with developer mode off; otherwise an "Exit" left by one test would show up in the next.
    CreditsTest()
    {
        shelf.Add("a", CreditsSized(40, 30));
        gameInfo.setGlobalBool("DevMode", false);
        Core::messageManager.ClearAll();
    }
    ~CreditsTest() override { Core::messageManager.ClearAll(); }

    static void Load(Credits& credits, const std::string& body)
    {
        const std::string xml = "<Credits>" + body + "</Credits>";
        std::vector<char> text(xml.begin(), xml.end());
        credits.LoadSettingsText(text, "test.xml");
    }

    controlstest::PictureShelf shelf;
};

TEST_F(CreditsTest, CardsWaitForTheirPausesFlyInStayAndBlowAway)
{
    CountingCredits credits;
    Load(credits, "<Scene time=\"1\">" + CreditsCardXml(0) + CreditsCardXml(2, "<Bee x=\"5\" y=\"6\"/>") + "</Scene>");
    ASSERT_EQ(credits.scenes.size(), 1u);
    credits.AcceptMessage(Message("StartScence"));
    // These references point into the loaded scenes and hold only as long as nothing reloads the
    // settings.
    Credits::Card& quick = credits.scenes[0].cards[0];
    Credits::Card& late = credits.scenes[0].cards[1];
    credits.Update(0.1f);
    EXPECT_EQ(quick.state, Credits::Card::Appear);
    EXPECT_NEAR(quick.timer, 0.2f, 1e-5f); // timeScale 2
    EXPECT_LT(late.timer, 0.0f);
    // Eighteen more steps make 1.9 s in all, just short of the second card's 2 s pause.
    for (int i = 0; i < 18; ++i)
        credits.Update(0.1f);
    EXPECT_LT(late.timer, 0.0f); // still within its 2 s pause
    // This brings the total to 2.05 s. A step of 0.1 would aim at exactly 2.0, where the rounding
    // of the summed steps could leave the timer on either side of zero.
    credits.Update(0.15f);
    EXPECT_GE(late.timer, 0.0f);
    EXPECT_EQ(late.bees[0].state, Credits::Bee::Waiting);
    // At double speed the flight takes 0.5 s, so 0.6 s more is enough for the card to arrive. Its
    // bee must wait until then.
    for (int i = 0; i < 6; ++i)
        credits.Update(0.1f);
    EXPECT_EQ(late.state, Credits::Card::Shown);
    EXPECT_EQ(late.bees[0].state, Credits::Bee::Flying);
    // The count limits the wait to 2 s, so a scene that never ends fails the checks below instead
    // of hanging the test.
    for (int i = 0; i < 20 && !credits.scenes[0].IsFinished(); ++i)
        credits.Update(0.1f);
    // Both cards left; the only scene ended: it is reset, the logo (none
    // here) would fade out, and the first scene waits for "StartScence".
    EXPECT_EQ(credits.sceneIndex, 0);
    EXPECT_EQ(quick.state, Credits::Card::Idle);
    EXPECT_EQ(late.state, Credits::Card::Idle);
}

TEST_F(CreditsTest, AShortSceneAsksForWindAllTheTimeButBlowsOnce)
{
    CountingCredits credits;
    // A scene time of 0.3 s is shorter than the card's 0.5 s flight, so the scene's time has
    // already run out when the card arrives.
    Load(credits, "<Scene time=\"0.3\">" + CreditsCardXml(0) + "</Scene><Scene time=\"0.3\">" + CreditsCardXml(0) + "</Scene>");
    credits.AcceptMessage(Message("StartScence"));
    for (int i = 0; i < 6; ++i)
        credits.Update(0.1f); // flown in after 0.5 s
    EXPECT_EQ(credits.scenes[0].cards[0].state, Credits::Card::Shown);
    // Drops the requests made during the flight, so that the two updates below have to account for
    // exactly two.
    credits.winds = 0;
    credits.Update(0.1f);
    credits.Update(0.1f);
    EXPECT_EQ(credits.winds, 2);
    // The flag stays set across repeated requests; it is what keeps a scene to one gust.
    EXPECT_TRUE(credits.windStarted);
    for (int i = 0; i < 10 && credits.sceneIndex == 0; ++i)
        credits.Update(0.1f);
    EXPECT_EQ(credits.sceneIndex, 1);
    EXPECT_FALSE(credits.windStarted); // the next scene may blow again
}

TEST_F(CreditsTest, TheFirstClickPostsExitOnceUntilReset)
{
    CountingCredits credits;
    EXPECT_FALSE(credits.MouseDown(IPoint(1, 1)));
    credits.MouseDown(IPoint(2, 2));
    // Two clicks, one message: the second click adds nothing. Taking the messages also empties the
    // queue, so the check after "Reset" sees only the new "Exit".
    EXPECT_EQ(peripherytest::TakeMessages(), (std::vector<std::string>{"Exit"}));
    credits.AcceptMessage(Message("Reset"));
    credits.MouseDown(IPoint(2, 2));
    EXPECT_EQ(peripherytest::TakeMessages(), (std::vector<std::string>{"Exit"}));
}

TEST_F(CreditsTest, FilesWithoutScenesOrMakerLogoStillRun)
{
    // An empty folder: the developer reload finds no file and keeps what
    // was loaded.
    filestest::ScratchFolder folder;
    const struct Case {
        const char* what;
        std::string body;
        std::size_t scenes;
        bool logo;
    } cases[] = {
        {"no scene and no logo", "", 0, false},
        {"a scene without cards", "<Scene time=\"1\"/>", 1, false},
        {"the logo alone", kCreditsMakerLogo, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CountingCredits credits;
        Load(credits, k.body);
        ASSERT_EQ(credits.scenes.size(), k.scenes);
        ASSERT_EQ(credits.makerLogo != nullptr, k.logo);
        // Developer mode is on only for these messages, so that the key press reaches the reload.
        // It goes off again before the updates, which then run as they do for a player.
        gameInfo.setGlobalBool("DevMode", true);
        // Each of these has to cope with an empty scene list and a null logo.
        for (const char* name : {"Reset", "StartAppear", "StartScence", "Restore"})
            credits.AcceptMessage(Message(name));
        credits.AcceptMessage(Message("KeyPress", "107"));
        gameInfo.setGlobalBool("DevMode", false);
        EXPECT_EQ(credits.scenes.size(), k.scenes);
        EXPECT_EQ(credits.makerLogo != nullptr, k.logo);

        // The loop above sent a "StartScence" of its own, which was counted. From here on only the
        // logo's message may count.
        credits.sceneStarts = 0;
        credits.AcceptMessage(Message("StartWind"));
        EXPECT_TRUE(credits.windStarted);
        // Thirty steps are 3 s, well past the 1.5 s the logo needs for its 0.5 s pause and 1 s of
        // appearing.
        for (int i = 0; i < 30; ++i) {
            credits.Update(0.1f);
            credits.Draw();
            credits.MouseMove(IPoint(3, 4));
        }
        EXPECT_EQ(credits.sceneIndex, 0);
        // A scene without cards is over at once; without scenes the wind
        // of the current one stays.
        EXPECT_EQ(credits.windStarted, k.scenes == 0);
        if (k.logo) {
            // The logo appeared and started the scenes, though there are none.
            EXPECT_EQ(credits.sceneStarts, 1);
            EXPECT_NE(credits.makerLogo->state, BrevantLogo::Appear);
            EXPECT_NE(credits.makerLogo->state, BrevantLogo::Inactive);
        }
        EXPECT_FALSE(credits.MouseDown(IPoint(2, 2)));
        EXPECT_EQ(peripherytest::TakeMessages(), (std::vector<std::string>{"Exit"}));
    }
}

TEST_F(CreditsTest, MakerLogoStartsTheScenesOncePerAppearance)
{
    CountingCredits credits;
    // The scene lasts at least 2.5 s, longer than the 2 s the logo spends being shown and moving.
    // It therefore has to wait in Hold, long enough for the state recording below to catch it.
    Load(credits, "<Scene time=\"2.5\">" + CreditsCardXml(0) + "</Scene>" + kCreditsMakerLogo);
    ASSERT_NE(credits.makerLogo, nullptr);
    BrevantLogo& logo = *credits.makerLogo;
    ASSERT_EQ(logo.items.size(), 2u); // the unknown type is skipped
    credits.AcceptMessage(Message("StartAppear"));
    // The logo's pause: neither it nor its items move or draw.
    credits.Update(0.3f);
    credits.Update(0.3f);
    EXPECT_EQ(logo.state, BrevantLogo::Appear);
    // The two updates add up to 0.6 s against a pause of 0.5 s, but the 0.1 s left over is not
    // passed on to the items. The second item is below zero because of its own 0.2 s pause.
    EXPECT_FLOAT_EQ(logo.items[0]->timer, 0.0f);
    EXPECT_LT(logo.items[1]->timer, 0.0f);
    credits.Update(0.5f);
    EXPECT_NEAR(logo.items[0]->timer, 0.5f, 1e-5f);
    EXPECT_EQ(credits.sceneStarts, 0);
    credits.Update(0.5f); // 1 s after the pause: appeared
    EXPECT_EQ(credits.sceneStarts, 1);
    EXPECT_EQ(logo.state, BrevantLogo::Shown);
    EXPECT_NE(credits.scenes[0].cards[0].state, Credits::Card::Idle); // the scene runs

    // Shown, moved, held until the scenes are over, faded, appeared again.
    std::vector<BrevantLogo::State> states;
    // Stops at the second start, or after 10 s if the cycle gets stuck.
    for (int i = 0; i < 100 && credits.sceneStarts < 2; ++i) {
        credits.Update(0.1f);
        credits.Draw();
        // Records a state only when it changes, so the list shows the order and not the durations.
        // Shown comes first because the logo is already in that state when the loop begins.
        if (states.empty() || states.back() != logo.state)
            states.push_back(logo.state);
    }
    EXPECT_EQ(credits.sceneStarts, 2);
    EXPECT_EQ(states, (std::vector<BrevantLogo::State>{BrevantLogo::Shown, BrevantLogo::Move, BrevantLogo::Hold,
                                                       BrevantLogo::FadeOut, BrevantLogo::Appear,
                                                       BrevantLogo::Shown}));
}

// Every length is zero, so a progress worked out as time divided by length would be 0 / 0, which
// is not a number and would spread into positions and scales.
TEST_F(CreditsTest, MakerLogoLengthsOfZeroAndLettersWithoutPictures)
{
    CountingCredits credits;
    Load(credits,
         R"(<Scene time="0">)" + CreditsCardXml(0) +
             R"(</Scene><BrevantLogo x="0" y="0" pause="0" scaleTime="0" timeDisappear="0" )"
             R"(timeNormal="0" timeAppear="0" width="0" height="0">)"
             R"(<Item type="BrevantLetter" pause="0" effTime="0" x="0" y="0" textureId="" angleText="0">)"
             R"(<TextPos x="0" y="0"/></Item>)"
             R"(<Item type="BrevantLine" pause="0" effTime="0" x="0" y="0" textureId="#a"/>)"
             R"(<LogoSplines/></BrevantLogo>)");
    BrevantLogo& logo = *credits.makerLogo;
    credits.AcceptMessage(Message("StartAppear"));
    for (int i = 0; i < 40; ++i) {
        // Alternates steps of 0.1 s and 0 s, since an update without elapsed time is the other way
        // to reach a zero numerator.
        credits.Update(i % 2 ? 0.0f : 0.1f);
        credits.Draw();
        EXPECT_TRUE(std::isfinite(logo.MoveProgress()));
        EXPECT_TRUE(std::isfinite(logo.items[0]->Progress()));
    }
    // The twenty steps that carry time add up to 2 s, in which the logo has to go round at least
    // once and start the scenes again.
    EXPECT_GE(credits.sceneStarts, 2);
}

} // namespace
