// The small game widgets: key map, text button, level number, in-game menu
// panel, the two movie players and the end-of-game fireworks.
#include "hub/EndGameFireworks.h"
#include "video/EndMoviePlayerWidget.h"
#include "controls/KeyListeningWidget.h"
#include "controls/LevelNumberText.h"
#include "controls/MenuInGamePanel.h"
#include "video/MoviePlayer.h"
#include "controls/OldButton.h"
#include "PeripheryTestSupport.h"

#include "core/Random.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <fstream>

using namespace peripherytest;

namespace {

// ---- key listening --------------------------------------------------------------------------------

TEST(KeyListening, ValuesNameKeysAndTypedCharacters)
{
    struct Case
    {
        // A value is either a key name or a decimal number with an optional minus. An unknown name
        // gives 0, and so does a number with a leading zero. The characters of a number count by
        // their distance from '0', so "1a" gives 1 * 10 + (97 - 48) = 59.
        const char* value;
        int code;
    } cases[] = {{"VK_F5", 116},   {"VK_BACK", 8},     {"VK_RETURN", 13}, {"VK_ESCAPE", 27}, {"VK_SPACE", 32},
                 {"VK_LEFT", 37},  {"VK_0", 48},       {"VK_A", 65},      {"VK_Z", 90},      {"VK_NUMPAD0", 96},
                 {"VK_F1", 112},   {"VK_F12", 123},    {"VK_SCROLL", 145}, {"VK_NOSUCH", 0}, {"121", 121},
                 {"-121", -121},   {"0121", 0},        {"7", 7},          {"1a", 59}};
    for (const Case& c : cases)
        EXPECT_EQ(KeyListeningWidget::KeyCodeOf(c.value), c.code) << c.value;
}

TEST(KeyListening, TheTableHas89Names)
{
    // A name that is not known gives 0, so the sum counts the names that resolve: 31 in the list,
    // 20 digits on both key blocks, 26 letters and 12 function keys make 89.
    int known = 0;
    const char* names[] = {"VK_BACK", "VK_TAB", "VK_RETURN", "VK_SHIFT", "VK_CONTROL", "VK_MENU", "VK_PAUSE",
                           "VK_CAPITAL", "VK_ESCAPE", "VK_SPACE", "VK_PRIOR", "VK_NEXT", "VK_END", "VK_HOME",
                           "VK_LEFT", "VK_UP", "VK_RIGHT", "VK_DOWN", "VK_INSERT", "VK_DELETE", "VK_LWIN", "VK_RWIN",
                           "VK_APPS", "VK_MULTIPLY", "VK_ADD", "VK_SEPARATOR", "VK_SUBTRACT", "VK_DECIMAL",
                           "VK_DIVIDE", "VK_NUMLOCK", "VK_SCROLL"};
    for (const char* name : names)
        known += KeyListeningWidget::VirtualKeyCode(name) != 0;
    for (int i = 0; i < 10; ++i)
        known += (KeyListeningWidget::VirtualKeyCode("VK_" + std::to_string(i)) != 0) +
                 (KeyListeningWidget::VirtualKeyCode("VK_NUMPAD" + std::to_string(i)) != 0);
    for (char c = 'A'; c <= 'Z'; ++c)
        known += KeyListeningWidget::VirtualKeyCode(std::string("VK_") + c) != 0;
    for (int i = 1; i <= 12; ++i)
        known += KeyListeningWidget::VirtualKeyCode("VK_F" + std::to_string(i)) != 0;
    EXPECT_EQ(known, 89);
}

class KeyListeningTest : public WidgetTest
{
};

TEST_F(KeyListeningTest, KeyPressesQueueTheirMessages)
{
    // The children may be called "key" or "k". A value stands for the negated incoming code, so
    // "121" answers the key going down (-121) and "-121" the typed 'y' (121). "VK_A" and "65" mean
    // the same key, and the later entry replaces the earlier one.
    auto widget = FromXml<KeyListeningWidget>(
        "<KeyListeningWidget name='keys'><keys>"
        "<key value='VK_F5' message='OpenEditor'/>"
        "<k value='-121' message='TypedY'/>"
        "<k value='121' message='F10'/>"
        "<k value='VK_NOSUCH' message='Never'/>"
        "<k value='VK_A' message='First'/><k value='65' message='Second'/>"
        "<k value='' message='Empty'/><k value='-' message='Dash'/><k message='NoValue'/>"
        "</keys></KeyListeningWidget>");
    // Key codes come negated for keys going down, positive for typed characters.
    widget->AcceptMessage(Key(-116));
    widget->AcceptMessage(Key('y'));
    widget->AcceptMessage(Key(-121));
    widget->AcceptMessage(Key(-65));
    // Text that is not a number matches nothing. The next message carries the code of F5, but it
    // is ignored because its publisher is not "KeyPress".
    widget->AcceptMessage(Message("KeyPress", "not a key"));
    widget->AcceptMessage(Message("Other", "-116"));
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"OpenEditor", "TypedY", "F10", "Second"}));
    EXPECT_EQ(widget->GetKeyMessages().size(), 5u);
    const std::string log = Log();
    EXPECT_NE(log.find("\"\" names no key"), std::string::npos) << log;
    EXPECT_NE(log.find("\"-\" names no key"), std::string::npos) << log;
    EXPECT_NE(log.find("without \"value\""), std::string::npos) << log;
}

TEST_F(KeyListeningTest, NoKeysAnswersNothingWithALogLine)
{
    // The widget is still built without its "keys" element; a key press simply finds no entry to
    // answer it.
    auto widget = FromXml<KeyListeningWidget>("<KeyListeningWidget name='bare'/>");
    widget->AcceptMessage(Key(-116));
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_NE(Log().find("no \"keys\""), std::string::npos);
}

// ---- text button ------------------------------------------------------------------------------------

class TextButtonTest : public WidgetTest
{
};

TEST_F(TextButtonTest, ChildrenSetRectangleFontsCaptionAndOrientation)
{
    auto button = FromXml<OldButton>("<OldOldButton name='ok'><position x='100' y='50'/>"
                                      "<font scale='1.5' active='Hot'/><text>Go</text>"
                                      "<rectangle x='0' y='0' width='80' height='30'/>"
                                      "<orient angle='90'/></OldOldButton>");
    // A quarter turn swaps the sides of the hit rectangle, so 80 by 30 becomes 30 by 80, while its
    // corner stays at the given position. The text position is the centre of the unturned
    // rectangle, (80 / 2, 30 / 2).
    EXPECT_EQ(button->getHitRect(), IRect(100, 50, 30, 80));
    EXPECT_EQ(button->textPosition, IPoint(40, 15));
    EXPECT_EQ(button->orient, 1);
    EXPECT_FLOAT_EQ(button->textScale, 1.5f);
    // The font element names just the active font, so the other two keep their defaults.
    EXPECT_EQ(button->activeFont, "Hot");
    EXPECT_EQ(button->normalFont, "ButtonNormal");
    EXPECT_EQ(button->deactiveFont, "ButtonNormalBW");
    EXPECT_EQ(button->caption, "Go");

    auto upright = FromXml<OldButton>("<OldOldButton name='b'><rectangle width='80' height='30'/>"
                                      "<orient angle='45'/><textPosition/></OldOldButton>");
    // An angle of 45 is not taken as a turn, so the button stays upright and its sides are not
    // swapped. The "textPosition" without a point is logged, and the text stays at the centre.
    EXPECT_EQ(upright->orient, 0);
    EXPECT_EQ(upright->getHitRect(), IRect(0, 0, 80, 30));
    EXPECT_EQ(upright->textPosition, IPoint(40, 15));
    EXPECT_NE(Log().find("\"textPosition\" without a point"), std::string::npos);
}

TEST_F(TextButtonTest, PressReleaseRightButtonAndActive)
{
    // The rectangle runs from (10, 10) to (60, 30), so the first press below lands exactly on its
    // far corner.
    auto button = FromXml<OldButton>("<OldOldButton name='ok'><rectangle x='10' y='10' width='50' height='20'/>"
                                     "</OldOldButton>");
    EXPECT_EQ(button->CurrentFont(), "ButtonNormal");

    // A press on the edge counts; a release over it clicks.
    EXPECT_TRUE(button->MouseDown(IPoint(60, 30)));
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(button->CurrentFont(), "ButtonPress");
    button->MouseUp(IPoint(30, 20));
    // TakeMessages also empties the list, so a later check sees just what was sent since this one.
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"ok:down", "ok:press"}));
    // After the click the mouse is still over the button, so it shows the hover font and not the
    // normal one.
    EXPECT_EQ(button->CurrentFont(), "ButtonActive");

    // With the right button held a press is ignored entirely.
    services.rightButton = true;
    EXPECT_FALSE(button->MouseDown(IPoint(30, 20)));
    EXPECT_FALSE(button->isPressed());
    // The refused press leaves nothing to complete, so this release gives no click.
    button->MouseUp(IPoint(30, 20));
    EXPECT_TRUE(TakeMessages().empty());
    services.rightButton = false;

    // Disabled: no "down", the disabled font, yet a release still clicks.
    button->AcceptMessage(Message("Active", 0));
    EXPECT_FALSE(button->active);
    EXPECT_EQ(button->CurrentFont(), "ButtonNormalBW");
    // Although disabled, the button still remembers the press: it sends no "ok:down", but the
    // release then gives "ok:press".
    button->MouseDown(IPoint(30, 20));
    button->MouseUp(IPoint(30, 20));
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"ok:press"}));

    // Enabling refreshes the hover state at the mouse at once.
    button->MouseMove(IPoint(500, 500));
    EXPECT_FALSE(button->isHovered());
    // The mouse position is changed without a MouseMove, so the button can learn of it solely by
    // asking for the position when it is enabled.
    services.mouse = IPoint(20, 15);
    button->AcceptMessage(Message("Active", 1));
    EXPECT_TRUE(button->active);
    EXPECT_TRUE(button->isHovered());
    // The button never moves with the mouse.
    button->MouseDown(IPoint(20, 15));
    button->MouseMove(IPoint(300, 300));
    EXPECT_EQ(button->getPosition(), IPoint(10, 10));
}

// ---- level number text -------------------------------------------------------------------------

TEST_F(TextButtonTest, LevelNumberTextIsBuiltByMessages)
{
    Core::TextTable& table = Core::GetTextTable();
    // The text table is shared, so the word is added only if it is not there yet. The check below
    // needs it to read "Level".
    if (!table.texts.count("LevelWord"))
        table.texts["LevelWord"] = new TText("", "Level");
    auto line = FromXml<LevelNumberText>("<LevelNumberText name='n' text='old' font='arial' x='512' y='700'/>");
    EXPECT_EQ(line->text, "old");
    EXPECT_EQ(line->position, IPoint(512, 700));
    // "Add Text" looks its word up in the table, while "Add String" appends its content as it
    // stands. "Clear" drops the old text first, an unknown id adds nothing, and the unknown
    // message "Other" changes nothing, which leaves "Level", a space and "12".
    for (const Message& m : {Message("Clear"), Message("Add Text", "LevelWord"), Message("Add Space"),
                             Message("Add String", "12"), Message("Add Text", "NoSuchId"), Message("Set Font", "big"),
                             Message("Other", "x")})
        line->AcceptMessage(m);
    EXPECT_EQ(line->text, "Level 12");
    EXPECT_EQ(line->font, "big");
}

// ---- in-game menu panel -----------------------------------------------------------------------------

TEST_F(TextButtonTest, MenuPanelReloadsTheScriptsOnKInDeveloperMode)
{
    auto panel = FromXml<MenuInGamePanel>("<MenuInGamePanel name='menu'/>");
    // The right key outside developer mode loads nothing.
    panel->AcceptMessage(Key('k'));
    EXPECT_TRUE(services.scripts.empty());
    gameInfo.setGlobalBool("DevMode", true);
    // The content of a key message is the character's code as a number, so the bare letter "k"
    // does not match even in developer mode.
    panel->AcceptMessage(Message("KeyPress", "k"));
    panel->AcceptMessage(Key('j'));
    panel->AcceptMessage(Message("Reset"));
    EXPECT_TRUE(services.scripts.empty());
    panel->AcceptMessage(Key('k'));
    // The order of the scripts counts as well as their number. A change to the list of reloaded
    // scripts has to be repeated in these checks of the count and of the first, third and last
    // names.
    ASSERT_EQ(services.scripts.size(), 17u);
    EXPECT_EQ(services.scripts.front(), "LP_Logic.lua");
    EXPECT_EQ(services.scripts[2], "gui.lua");
    EXPECT_EQ(services.scripts.back(), "match3.lua");
    EXPECT_EQ(services.scripts, MenuInGamePanel::ReloadedScripts());
}

// ---- movie player ------------------------------------------------------------------------------------

class MoviePlayerTest : public WidgetTest
{
protected:
    std::unique_ptr<MoviePlayerWidget> Make(const std::string& texts)
    {
        return FromXml<MoviePlayerWidget>("<MoviePlayerWidget name='movie'>" + texts + "</MoviePlayerWidget>");
    }
    static void Run(MoviePlayerWidget& movie, float seconds)
    {
        // Adding 0.5 rounds to the nearest number of steps, so a product such as 13.999 still
        // gives 14 steps of 0.05 s.
        for (int i = 0; i < static_cast<int>(seconds * 20.0f + 0.5f); ++i)
            movie.Update(0.05f);
    }
};

const char* const kTwoSubtitles = "<Texts text='First' pause='1' timeShow='2'><Pos x='100' y='50'/></Texts>"
                                  "<Texts text='Second' pause='0.5' timeShow='1'><Pos x='200' y='60'/></Texts>";

TEST_F(MoviePlayerTest, SubtitlesRunOneAfterAnother)
{
    auto movie = Make(kTwoSubtitles);
    ASSERT_EQ(movie->GetSubtitles().size(), 2u);
    EXPECT_EQ(movie->GetSubtitles()[1].position, IPoint(200, 60));
    EXPECT_EQ(movie->GetCurrentSubtitle(), -1);
    movie->AcceptMessage(Message("Play"));
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(movie->GetCurrentSubtitle(), 0);
    EXPECT_EQ(movie->GetSubtitles()[0].state, TextMoviePlayer::FadingIn);
    // The pause is kept as negative time in the fading-in state: the time starts at minus the
    // pause, and the fade itself begins once it reaches 0.
    EXPECT_FLOAT_EQ(movie->GetSubtitles()[0].time, -1.0f);

    // Pause 1 s, fade in 0.5 s, shown 2 s, fade out 0.5 s: 4 s for the first.
    struct Step
    {
        // The second subtitle takes over at 4 s. Its pause lasts until 4.5 s, the fade in until 5
        // s, the showing until 6 s and the fade out until 6.5 s. The moments below lie inside
        // these spans, except 6.5 s, where the fade out still holds.
        float at;
        int current;
        int state;
    } steps[] = {{0.9f, 0, TextMoviePlayer::FadingIn},  {1.6f, 0, TextMoviePlayer::Shown},
                 {3.7f, 0, TextMoviePlayer::FadingOut}, {4.1f, 1, TextMoviePlayer::FadingIn},
                 {4.7f, 1, TextMoviePlayer::FadingIn},  {5.2f, 1, TextMoviePlayer::Shown},
                 {6.5f, 1, TextMoviePlayer::FadingOut}, {7.1f, -1, TextMoviePlayer::Done}};
    float t = 0.0f;
    for (const Step& s : steps) {
        Run(*movie, s.at - t);
        t = s.at;
        EXPECT_EQ(movie->GetCurrentSubtitle(), s.current) << s.at;
        // After the last subtitle the current index is -1, which cannot be looked up, so the state
        // of the last one is checked instead.
        const int index = s.current < 0 ? 1 : s.current;
        EXPECT_EQ(movie->GetSubtitles()[static_cast<size_t>(index)].state, s.state) << s.at;
    }
    // The end of the subtitles does not end the movie, so no message has been sent by now.
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(MoviePlayerTest, FinishesAt84SecondsUnlessFadedAndASecondPlayRestarts)
{
    auto movie = Make(kTwoSubtitles);
    movie->AcceptMessage(Message("Play"));
    // There is no video here, so the time comes from the Update steps alone. 83.9 s send nothing,
    // and the next 0.2 s pass the mark of 84 s.
    Run(*movie, 83.9f);
    EXPECT_TRUE(TakeMessages().empty());
    movie->Update(0.2f);
    EXPECT_TRUE(movie->IsEnded());
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"FinishMovie"});
    // The movie goes on being updated after its end, but the finish is announced once.
    Run(*movie, 5.0f);
    EXPECT_TRUE(TakeMessages().empty());

    // A second "Play" restarts the count and the subtitles.
    movie->AcceptMessage(Message("Play"));
    EXPECT_FALSE(movie->IsEnded());
    EXPECT_FLOAT_EQ(movie->GetElapsed(), 0.0f);
    EXPECT_EQ(movie->GetCurrentSubtitle(), 0);
    // The second subtitle has been through its whole run by now, so Idle shows that its state was
    // reset as well.
    EXPECT_EQ(movie->GetSubtitles()[1].state, TextMoviePlayer::Idle);

    // After "StartFade" nothing finishes and the skip button is deaf.
    movie->AcceptMessage(Message("StartFade"));
    EXPECT_FALSE(movie->MouseDown(IPoint(940, 738)));
    // 90 s is longer than the 84 s after which an unfaded movie would finish.
    Run(*movie, 90.0f);
    EXPECT_TRUE(TakeMessages().empty());

    movie->AcceptMessage(Message("Stop"));
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_EQ(movie->GetStream(), nullptr);
}

TEST_F(MoviePlayerTest, WithoutSubtitlesOrVideoPlayStartsNothing)
{
    auto movie = Make("");
    // These messages arrive before anything has been played, while there is no stream to act on,
    // and they must not create one.
    for (const char* m : {"SkipScene", "Pause", "Unpause"})
        movie->AcceptMessage(Message(m));
    EXPECT_EQ(movie->GetStream(), nullptr);
    movie->AcceptMessage(Message("Play"));
    EXPECT_EQ(movie->GetCurrentSubtitle(), -1);
    EXPECT_EQ(movie->GetStream(), nullptr);
    Run(*movie, 1.0f);
    const std::string log = Log();
    EXPECT_NE(log.find("no \"Video\" element"), std::string::npos) << log;

    // The first subtitle has no "Pos" and falls back to (0, 0). The second has no text, so it is
    // logged and left out of the list.
    auto partial = Make("<Texts text='Only'/><Texts pause='1'/>");
    ASSERT_EQ(partial->GetSubtitles().size(), 1u);
    EXPECT_EQ(partial->GetSubtitles()[0].position, IPoint(0, 0));
    EXPECT_NE(Log().find("without \"text\""), std::string::npos);
}

TEST_F(MoviePlayerTest, DeveloperKeyRereadsTheSubtitlesFromTheLayerFile)
{
    // The layer file is written and read under a relative name, so the scratch folder has to be
    // set up before it.
    filestest::ScratchFolder folder;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when the key makes the widget read it.
    std::ofstream("MoviePlayer_GUI.xml")
        << "<Layers><Layer name='Intro'><Controls><MoviePlayerWidget name='movie'>"
           "<Texts text='Fresh' pause='0' timeShow='1'><Pos x='1' y='2'/></Texts>"
           "</MoviePlayerWidget></Controls></Layer></Layers>";
    auto movie = Make(kTwoSubtitles);
    movie->AcceptMessage(Key('y'));
    EXPECT_EQ(movie->GetSubtitles().size(), 2u);
    gameInfo.setGlobalBool("DevMode", true);
    movie->AcceptMessage(Key('y'));
    ASSERT_EQ(movie->GetSubtitles().size(), 1u);
    EXPECT_EQ(movie->GetSubtitles()[0].id, "Fresh");
    // No "Play" was sent in this test: rereading the subtitles also starts them from the first
    // one.
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(movie->GetCurrentSubtitle(), 0);
}

// ---- end movie ---------------------------------------------------------------------------------------

class EndMovieTest : public WidgetTest
{
protected:
    std::unique_ptr<EndMoviePlayerWidget> movie =
        FromXml<EndMoviePlayerWidget>("<EndMoviePlayerWidget name='end'><Video file='none.ogv'/></EndMoviePlayerWidget>");
    void Run(float seconds)
    {
        // The steps here are 0.1 s, ten to the second, again rounded to the nearest count.
        for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i)
            movie->Update(0.1f);
    }
};

TEST_F(EndMovieTest, FadesAfter29SecondsAndClosesOnce)
{
    movie->AcceptMessage(Message("Play"));
    EXPECT_EQ(music.Take(), std::vector<std::string>{"in TrialMovieTrack 1.0"});
    // The pause does not hold the clock that leads to the fade, which still begins 29 s after
    // "Play".
    movie->AcceptMessage(Message("Pause"));
    Run(28.9f);
    EXPECT_FALSE(movie->IsFading());
    Run(0.3f);
    EXPECT_TRUE(movie->IsFading());
    EXPECT_EQ(music.Take(), std::vector<std::string>{"out 1.0"});
    // This reaches about 29.8 s, still short of the second that the fade takes, so the window is
    // not closed yet.
    Run(0.6f);
    EXPECT_TRUE(TakeMessages().empty());
    // A press during the fade closes at once, and the fade still closes.
    EXPECT_FALSE(movie->MouseDown(IPoint(10, 10)));
    Run(0.3f);
    EXPECT_FLOAT_EQ(movie->GetFade(), 1.0f);
    // One message comes from the press and the other from the fade reaching 1.0 at about 30 s. The
    // press does not cancel the fade, so the close is asked for twice.
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"CloseWindow", "CloseWindow"}));
    Run(5.0f);
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(EndMovieTest, EarlyFadeIsNotRestartedAndTimeRunsWithoutPlay)
{
    // "Play" has not been sent, so the fade below starts on a movie that has merely been updated.
    Run(10.0f);
    movie->AcceptMessage(Message("StartFade"));
    EXPECT_EQ(music.Take(), std::vector<std::string>{"out 1.0"});
    Run(1.05f);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"CloseWindow"});
    // This carries the clock past 29 s, where the automatic fade would begin. The movie has
    // already faded, so neither the music nor the window is told again.
    Run(20.0f);
    EXPECT_TRUE(music.Take().empty());
    EXPECT_TRUE(TakeMessages().empty());

    // A new "Play" stops the fade; the next automatic one starts from 0.
    movie->AcceptMessage(Message("Play"));
    EXPECT_FALSE(movie->IsFading());
    // "Play" ends the fading but leaves the last fade value in place. The value goes back to 0
    // when the next fade starts, which is why it is small again shortly after 29 s.
    EXPECT_FLOAT_EQ(movie->GetFade(), 1.0f);
    Run(29.2f);
    EXPECT_TRUE(movie->IsFading());
    EXPECT_LT(movie->GetFade(), 0.5f);
}

// ---- fireworks -------------------------------------------------------------------------------------

class FireworksTest : public WidgetTest
{
protected:
    FireworksTest()
    {
        // The launches use random values, so a fixed seed makes the runs repeatable.
        SeedRandom(99);
        gameInfo.setActivePlayer("fireworks test");
        LoadEffectLibrary(std::string(HM_SOURCE_DIR) + "/content/effects/DemoFireworks.xml", "Common");
        // The folder member is set up before this body runs, so the file lands in the scratch
        // folder. The entry without a name is there to be skipped, and the repeated one to show
        // that duplicates are kept.
        std::ofstream("EndGameEffect_Settings.xml")
            << "<Fireworks><effect name='Firework'/><effect/><effect name='Firework'/></Fireworks>";
    }
    // The effect library is shared, so it is emptied here and the effects loaded for this fixture
    // do not reach other tests.
    ~FireworksTest() override { ClearEffectLibrary(); }
    filestest::ScratchFolder folder;
};

TEST_F(FireworksTest, LaunchesWhileRunningStopLetsThemBurnClearKills)
{
    EndGameFireworks show;
    show.Load();
    EXPECT_EQ(show.GetEffectNames(), (std::vector<std::string>{"Firework", "Firework"}));
    EXPECT_NE(Log().find("without \"name\""), std::string::npos);
    // Before Start no time counts, so even 5 s launch nothing.
    show.Update(5.0f);
    EXPECT_TRUE(show.GetEffects().IsEmpty());

    show.Start();
    show.Update(0.01f);
    EXPECT_EQ(show.GetEffects().Size(), 1u);
    EXPECT_EQ(music.Take(), std::vector<std::string>{"sample fireWorks"});
    // After a launch the wait for the next one is drawn from 0.2 up to, but not including, 2
    // seconds.
    EXPECT_GE(show.GetTimer(), 0.2f);
    EXPECT_LT(show.GetTimer(), 2.0f);
    // A second start launches at the next update.
    show.Start();
    show.Update(0.01f);
    EXPECT_EQ(show.GetEffects().Size(), 2u);

    // Stopped, the fireworks in the air go on; cleared, they are gone at the
    // effects' next pass.
    show.Stop();
    show.Update(5.0f);
    // The effects live on the observer's clock. Updating the show moves only its launches, so the
    // effects have to be advanced separately.
    Core::effectObserver().Update(0.01f);
    EXPECT_EQ(show.GetEffects().Size(), 2u);
    show.Clear();
    EXPECT_FALSE(show.IsRunning());
    Core::effectObserver().Update(0.01f);
    EXPECT_TRUE(show.GetEffects().IsEmpty());

    // Stopped and shown on, even the endless rockets of "Firework" burn out
    // and their effects go.
    show.Start();
    show.Update(0.01f);
    // The wait is shorter than 2 s, so 2.5 s are sure to bring the second launch. One update makes
    // one launch at most, which gives exactly two effects.
    show.Update(2.5f);
    ASSERT_EQ(show.GetEffects().Size(), 2u);
    // Sixty passes of 0.1 s are 6 s of effect time. The show itself is not updated in this loop,
    // so no launch can hide an effect that ended.
    for (int frame = 0; frame < 60; ++frame) {
        show.Draw();
        Core::effectObserver().Update(0.1f);
    }
    EXPECT_EQ(show.GetEffects().Size(), 2u) << "running, they go on";
    show.Stop();
    // The stopped effects get the same 6 s to burn out, and the loop ends early once they are
    // gone.
    for (int frame = 0; frame < 60 && !show.GetEffects().IsEmpty(); ++frame) {
        show.Draw();
        Core::effectObserver().Update(0.1f);
    }
    EXPECT_TRUE(show.GetEffects().IsEmpty()) << "the stopped fireworks are still in the air";
}

// Each launch of the shipped show is one firework that ends by itself, so
// the show ends with its last launch.
TEST_F(FireworksTest, TheShippedShowLaunchesFireworksThatEnd)
{
    EndGameFireworks show;
    // The path replaces the fixture's own settings file, so these are the names that the game's
    // content lists.
    show.Load(std::string(HM_SOURCE_DIR) + "/content/EndGameEffect_Settings.xml");
    ASSERT_FALSE(show.GetEffectNames().empty());
    for (const std::string& name : show.GetEffectNames()) {
        const ParticleEffect* effect = FindLibraryEffect(name);
        // The names have to exist in the library that the fixture loaded; a name that is missing
        // there stops the test before the pointer is used.
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_FALSE(effect->IsEndless()) << name;
    }
}

TEST_F(FireworksTest, AnUnreadableFileKeepsTheNamesAndNoNameLaunchesNothing)
{
    EndGameFireworks show;
    show.Load("missing.xml");
    EXPECT_TRUE(show.GetEffectNames().empty());
    show.Start();
    // With an empty list of names the show runs but has nothing to launch, and the launch sound
    // stays silent as well.
    show.Update(0.1f);
    EXPECT_TRUE(show.GetEffects().IsEmpty());
    EXPECT_TRUE(music.Take().empty());
    show.Load();
    show.Load("missing.xml");
    // The good load brought the two named entries, and the failed one after it leaves that list as
    // it was.
    EXPECT_EQ(show.GetEffectNames().size(), 2u);
}

} // namespace
