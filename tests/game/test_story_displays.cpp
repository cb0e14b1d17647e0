// The hub's story displays: the letter (its icon's flight and shake, the
// envelope opening and closing with its messages, the next letter, the
// developer reload), the newspaper (its delay, appearing, the click, the
// walk through the pages, the ranch photo's target) and the quest photo.
// Fixed time steps; the hub and the ranch are recording widgets in their
// layers, the sounds and the pictures recorded or made up.
#include "hub/Letter.h"
#include "hub/Newspaper.h"
#include "ranch/Garden.h"

#include "HubTestSupport.h"

#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "core/Log.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/RenderTarget.h"
#include "render/Shader.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Lists of recorded events. Comparing two of them checks both the content and the order, so a
// message too many fails a test just as a missing one does.
typedef std::vector<std::string> Strings;

// Every sound asked for: "play NAME", "loop NAME" and "fade ID TIME VOLUME".
class StorySounds : public GameSounds
{
public:
    // The recorder puts itself in place as the game's sound player for as long as it lives and
    // takes itself out in the destructor. The fixture holds it as a member, so each test starts
    // with an empty record and ids counted from zero.
    StorySounds() { SetGameSounds(this); }
    ~StorySounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool loop) override
    {
        // The kind and the name are joined in one string, so a looped ring and a single play of
        // the same sample count as different entries.
        heard.push_back((loop ? "loop " : "play ") + name);
        // Ids run 1, 2, 3 in the order of asking. The letter's tests rely on it: LetterCome takes
        // 1, so the first ring is 2 and the second ring is 3 in their "fade" entries.
        return ++lastId;
    }
    // A sample here never ends by itself, so a ring stops only when the code under test fades it.
    bool IsSamplePlaying(int) override { return true; }
    void FadeSampleTo(int id, float time, float volume) override
    {
        std::ostringstream s;
        s << "fade " << id << ' ' << time << ' ' << volume;
        heard.push_back(s.str());
    }
    int Count(const std::string& entry) const
    {
        int n = 0;
        // Whole entries are compared, not parts of them: "fade 2 0.1 0" does not count "fade 2 0.3
        // 1".
        for (const std::string& h : heard)
            n += h == entry;
        return n;
    }
    Strings heard;
    int lastId = 0;
};

// A widget of a layer that notes what it is handed: "WHO:NAME" or
// "WHO:NAME:DATA", and the variables "to" and "message" when there are.
class Noting : public GUI::Widget
{
public:
    Noting(const std::string& name, Strings& notes) : GUI::Widget(name), notes(notes) {}
    void AcceptMessage(const Message& m) override { notes.push_back(Note("hub", m)); }
    // Static, so that the hub's widget and the ranch write their notes in the same form into one
    // list. A message with no data but with the variables reads like "ranch:Told:Tom/hi".
    static std::string Note(const std::string& who, const Message& m)
    {
        // The variables are read from a copy, so the message handed in stays as it came.
        Message copy = m;
        std::string note = who + ":" + m.getPublisher();
        if (!m.getData().empty())
            note += ":" + m.getData();
        if (copy.getVariables().findName("to"))
            note += ":" + copy.getVariables().getString("to") + "/" + copy.getVariables().getString("message");
        return note;
    }
    Strings& notes;
};

// Stands in for the ranch as a real Garden, so the displays can freeze its characters and the
// tests can read charactersFrozen, while its messages are only noted and not acted on.
class NotingRanch : public Garden
{
public:
    explicit NotingRanch(Strings& notes) : Garden("Garden"), notes(notes) {}
    void AcceptMessage(const Message& m) override { notes.push_back(Noting::Note("ranch", m)); }
    Strings& notes;
};

// One frame of a unit square, its corners in the order that the faces 0 1 2 and 2 1 3 in MeshFile
// expect. Each frame moves it right by 0.01, so frame 55 starts at x = 0.55 and no two frames are
// alike.
std::string Quad(int frame, float z)
{
    std::ostringstream s;
    const float x = 0.01f * float(frame);
    s << "<frame><vertex x='" << x << "' y='0' z='" << z << "'/><vertex x='" << x + 1 << "' y='0' z='" << z
      << "'/><vertex x='" << x << "' y='1' z='" << z << "'/><vertex x='" << x + 1 << "' y='1' z='" << z
      << "'/></frame>";
    return s.str();
}

// The envelope's ten shapes (without "pageShape" when asked) over the frames.
std::string MeshFile(int frames, bool withPage = true)
{
    std::string s = "<Mesh><textures><texture name='Env'/><texture name='Paper'/></textures>";
    for (const char* shape : {"forwardShape", "backShape", "forward_top_topShape", "openShape", "foto1Shape",
                              "fotoShape", "pageShape", "open_page_insideShape", "pageShape0",
                              "open_page_insideShape0"}) {
        // Leaves the shape out altogether, for the test of a mesh that lacks it; the other nine
        // stay complete.
        if (!withPage && std::string(shape) == "pageShape")
            continue;
        // Two triangles make the square. The page takes the second texture of the list, Paper, and
        // the other shapes take the first, Env.
        s += std::string("<mesh name='") + shape + "'><faces><face a='0' b='1' c='2'/><face a='2' b='1' c='3'/>"
             "</faces><texture id='" + (std::string(shape) == "pageShape" ? "1" : "0") +
             "'><uv u='0' v='0'/><uv u='1' v='0'/><uv u='0' v='1'/><uv u='1' v='1'/></texture><frames>";
        for (int f = 0; f < frames; ++f)
            s += Quad(f, 0.0f);
        s += "</frames></mesh>";
    }
    return s + "</Mesh>";
}

// Two letters are the least that can show the walk wrapping round. Letter1 has a text and no
// message of its own; Letter2 has a message on close, so the two cover both orders of closing
// messages.
const char* const kLetters =
    "<L><AppearPos x='1100' y='760'/>"
    "<Button name='LetterClose'><state normal='Close' active='Close' pressed='Close'/>"
    "<position x='30' y='30'/><offsetForMouse x='100' y='100'/></Button>"
    "<Contents>"
    "<Content name='Letter1' texPaper='Paper1' texFoto='Foto1'><Text text='L1' x='5' y='5' scale_x='2'/></Content>"
    "<Content name='Letter2' texPaper='Paper1' texFoto='Foto2'>"
    "<MessageOnClose messageType='Told' to='Tom' message='hi'/></Content>"
    "</Contents></L>";

// The time scales divide a time of one second: the page appears in 1 / 2 = 0.5 s, closes in 1 / 4
// = 0.25 s, and a quest photo comes in 0.5 s. Close has no keys on purpose, so that the values
// used without any can be checked.
const char* const kNewspapers =
    "<N><Newspapers><PosFoto x='10' y='10'/>"
    "<Appear timeScale='2'><Angle key='-90'/><Angle key='0'/><Size key='0.5'/><Size key='1'/>"
    "<Offset x='-100' y='0'/><Offset x='0' y='0'/></Appear>"
    "<Close timeScale='4'/>"
    "<Newspaper name='Ranch' texFoto='RanchFoto'><Texts text='N1'><Pos x='1' y='2'/></Texts></Newspaper>"
    "<Newspaper name='Second' texFoto='NewsFoto'/><Newspaper name='Third' texFoto='NewsFoto'/>"
    "</Newspapers>"
    "<Quest_Settings timeScale='2'><PosFoto x='20' y='15'/><PosText x='0' y='-30'/>"
    "<Size key='0.5'/><Size key='1'/></Quest_Settings></N>";

// The fixture for all the displays. It writes the settings and the mesh into a scratch folder,
// puts plain coloured pictures on the shelf, and sets up a ranch layer and a hub layer whose
// widgets note their messages into one list, so the order between hub and ranch can be checked
// too.
class Story : public hubtest::HubTest
{
protected:
    void SetUp() override
    {
        hubtest::HubTest::SetUp();
        for (const char* name : {"Env", "Paper", "Paper1", "Paper1Border", "Foto1", "Foto2", "NewsFoto",
                                 "Foto_MegaTree", "Foto_Ramka"})
            shelf.Add(name, controlstest::Solid(64, 48, Color(200, 180, 120)));
        shelf.Add("SmallLetter", controlstest::Solid(40, 30, Color(250, 240, 200)));
        shelf.Add("Close", controlstest::Solid(20, 20, Color(200, 40, 40)));
        // Pure blue and 200 x 150: the tests of the ranch photo tell the page from the photo by
        // this colour and work out their pixels from this size.
        shelf.Add("Newspaper", controlstest::Solid(200, 150, Color(0, 0, 255)));
        auto& texts = Core::GetTextTable().texts;
        // The table is shared and may hold the text from an earlier test, so an entry is made only
        // when there is none.
        for (const char* id : {"L1", "N1"})
            if (!texts.count(id))
                texts[id] = new TText("", id);
        Write("LetterSettings.xml", kLetters);
        // Sixty frames, more than the 55 an open letter stands on, so a letter that simply ran to
        // the last frame would be noticed.
        Write("Letter_Animation.xml", MeshFile(60));
        Write("Newspaper_Settings.xml", kNewspapers);

        auto* ranchLayer = new Layer("Garden");
        ranch = new NotingRanch(notes);
        ranchLayer->AddWidget(ranch);
        auto* hubLayer = new Layer("Shop");
        hubLayer->AddWidget(new Noting("Shop", notes));
        Core::guiManager().AddLayer(ranchLayer);
        Core::guiManager().AddLayer(hubLayer);
    }
    // The layers go first, while the fixture's members still live, because their widgets hold a
    // reference to notes. The ranch pointer must not be used after this.
    void TearDown() override
    {
        Core::guiManager().DeleteAllLayers();
        // The setting is global and outlives the test; left on, it would give the next one
        // developer keys.
        gameInfo.setGlobalBool("DevMode", false);
        hubtest::HubTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { filestest::WriteFile(folder.path / name, text); }

    template <class Display> void Run(Display& d, float seconds, float dt = 0.05f)
    {
        // Rounded and not cut off, since a quotient such as 4.6 / 0.1 may come out just under 46
        // in floats and would lose a step.
        for (int i = 0; i < int(std::lround(seconds / dt)); ++i)
            d.Update(dt);
    }
    Strings Take()
    {
        Strings s;
        // The swap also empties the record, so each call gives only the messages since the one
        // before.
        s.swap(notes);
        return s;
    }
    // A letter standing on its rest point, the mouse away.
    void Land(Letter& letter, const std::string& name = "Letter1")
    {
        // The buttons are loaded before the start, as in the tests that do not use this helper.
        letter.LoadButtons();
        letter.Start(name, 0.0f);
        // At most 100 steps, five seconds against a flight of one, so a letter that never lands
        // fails the check below and does not hang the test.
        for (int i = 0; i < 100 && letter.state != Letter::Standing; ++i)
            letter.Update(0.05f);
        // A failed ASSERT leaves only this helper; the calling test goes on, so later failures in
        // it may just follow from this one.
        ASSERT_EQ(letter.state, Letter::Standing);
    }
    // Hover and click open, then the envelope plays to the end.
    void Open(Letter& letter)
    {
        // The mouse is moved there first, so the letter knows it is hovered when the press comes.
        letter.MouseMove(kOnIcon);
        ASSERT_TRUE(letter.StartFromPoint(kOnIcon));
        Run(letter, 3.0f);
        ASSERT_EQ(letter.state, Letter::Reading);
    }
    // A click on the live close button.
    void ClickClose(Letter& letter)
    {
        // Drawn once before the rectangle is asked for, so the click is aimed at where the button
        // is with the envelope open, not at a fixed point.
        letter.Draw(FPoint(0.0f, 0.0f));
        HandButton* close = letter.buttons.Find("LetterClose");
        ASSERT_NE(close, nullptr);
        const IRect r = close->GetHitRect();
        const IPoint at(r.x + r.width / 2, r.y + r.height / 2);
        // A whole click: the move onto the button, the press and the release.
        letter.MouseMove(at);
        letter.StartFromPoint(at);
        letter.MouseUp(at);
    }

    // The resting icon covers 918 to 958 across and 656 to 686 down, so this point lies well
    // inside it and off its centre.
    static const IPoint kOnIcon;
    filestest::ScratchFolder folder;
    StorySounds story;
    Strings notes;
    NotingRanch* ranch = nullptr;
};

// The icon rests at (918 + 20, 656 + 15), 40 x 30.
const IPoint Story::kOnIcon(930, 670);

TEST_F(Story, ALetterWaitsItsDelayFliesInForOneSecondAndTakesNoClickOnTheWay)
{
    Letter letter;
    letter.LoadButtons();
    letter.Start("Letter1", 2.0f);
    // 39 steps of 0.05 reach 1.95 s, one step short of the delay. The loop after it allows two
    // steps, because the added-up floats may land just under 2.
    Run(letter, 1.95f);
    EXPECT_EQ(letter.state, Letter::Waiting);
    EXPECT_EQ(story.Count("play LetterCome"), 0);
    int steps = 0;
    for (; steps < 10 && letter.state == Letter::Waiting; ++steps)
        letter.Update(0.05f);
    EXPECT_LE(steps, 2);
    EXPECT_EQ(letter.state, Letter::FlyingIn);
    EXPECT_EQ(story.Count("play LetterCome"), 1);
    EXPECT_EQ(letter.icon.start, FPoint(1100.0f, 760.0f));

    // Half way: on the line from the start to the rest point, pushed left
    // by 50 sin(pi t), turned 720 t degrees.
    Run(letter, 0.5f);
    // The letter's own time is used and not 0.5, so that a step's rounding cannot upset the
    // comparison.
    const float t = letter.timer;
    // At t = 0.5 the line gives 1100 - 81 = 1019 and the push takes off the full 50, so x is 969;
    // y is 760 - 44.5 = 715.5, the turn 360 degrees and the scale 0.6.
    EXPECT_NEAR(letter.icon.current.x, 1100.0f + (938.0f - 1100.0f) * t - 50.0f * std::sin(3.14159265f * t), 0.01f);
    EXPECT_NEAR(letter.icon.current.y, 760.0f + (671.0f - 760.0f) * t, 0.01f);
    EXPECT_NEAR(letter.icon.angle, 720.0f * t, 0.01f);
    EXPECT_NEAR(letter.icon.scale, 0.2f + 0.8f * t, 1e-5f);
    // The point follows the icon, so the click is refused because the letter is flying and not
    // because it misses.
    const IPoint onIt(int(letter.icon.current.x), int(letter.icon.current.y));
    letter.MouseMove(onIt);
    EXPECT_FALSE(letter.StartFromPoint(onIt));
    EXPECT_EQ(letter.state, Letter::FlyingIn);
    EXPECT_TRUE(Take().empty());

    // Starts at 10 for the ten steps already flown above. The tolerance of 0.06 s then allows one
    // step of 0.05 either way.
    int flight = 10;
    for (; flight < 100 && letter.state == Letter::FlyingIn; ++flight)
        letter.Update(0.05f);
    EXPECT_NEAR(float(flight) * 0.05f, 1.0f, 0.06f) << "one second of flight";
    EXPECT_EQ(letter.state, Letter::Standing);
    EXPECT_EQ(letter.icon.current, FPoint(938.0f, 671.0f));
    EXPECT_EQ(Take(), Strings{"hub:LetterStand"});
    EXPECT_TRUE(letter.IsWaitingForClick());
}

TEST_F(Story, TheIconShakesAndRingsFromFourToFiveSecondsAndTheMouseRepeatsIt)
{
    Letter letter;
    Land(letter);
    // Clears the record but not the counter of ids: LetterCome has used up 1, so the ring below is
    // 2.
    story.heard.clear();
    Run(letter, 3.9f);
    EXPECT_EQ(letter.icon.current, letter.icon.rest);
    EXPECT_TRUE(story.heard.empty());
    Run(letter, 0.2f);
    // The ring starts looped, is set silent at once and is then raised to full volume over 0.3 s.
    EXPECT_EQ(story.heard, (Strings{"loop LetterNeedClick", "fade 2 0 0", "fade 2 0.3 1"}));
    EXPECT_NE(letter.icon.current, letter.icon.rest);
    Run(letter, 1.0f);
    EXPECT_EQ(story.Count("fade 2 0.1 0"), 1) << "the ring stops after the shake";
    EXPECT_EQ(letter.icon.current, letter.icon.rest);
    Run(letter, 5.0f);
    EXPECT_EQ(story.Count("loop LetterNeedClick"), 1) << "one shake only";

    // Hovering starts it at once and keeps it going while the mouse stays.
    letter.MouseMove(kOnIcon);
    EXPECT_EQ(cursor.Look(), "active");
    Run(letter, 0.1f);
    EXPECT_EQ(story.Count("loop LetterNeedClick"), 2);
    // Much longer than the one second a shake lasts. The timer must still be between 4 and 5
    // afterwards, so hovering keeps it inside the shake's span and does not start a new ring on
    // each round.
    Run(letter, 2.5f);
    EXPECT_EQ(story.Count("loop LetterNeedClick"), 2) << "one ring while the mouse stays";
    EXPECT_GT(letter.timer, 4.0f);
    EXPECT_LE(letter.timer, 5.0f);
    // Leaving resets the count: the next shake is four seconds away.
    letter.MouseMove(IPoint(100, 100));
    EXPECT_EQ(letter.timer, 0.0f);
    Run(letter, 0.1f);
    EXPECT_EQ(story.Count("fade 3 0.1 0"), 1);
    // 3.8 s since the mouse left, still short of the four seconds.
    Run(letter, 3.7f);
    EXPECT_EQ(letter.icon.current, letter.icon.rest);
}

// A letter and what it must send once the envelope has folded, in order. UnFadeGarden is not in
// the list, as it goes out already at the click.
struct CloseCase {
    const char* letter;
    Strings messages;
};

TEST_F(Story, ClosingFoldsFromFrame55To31InASecondAndSendsItsMessagesInOrder)
{
    const CloseCase cases[] = {
        {"Letter1", {"hub:EndHistory", "ranch:FinishLetter:Letter1"}},
        {"Letter2", {"ranch:Told:Tom/hi", "hub:EndHistory", "ranch:FinishLetter:Letter2"}},
    };
    for (const CloseCase& c : cases) {
        Letter letter;
        Land(letter, c.letter);
        // Drops the LetterStand of the landing, so the next look holds only what the click sent.
        Take();
        letter.MouseMove(kOnIcon);
        ASSERT_TRUE(letter.StartFromPoint(kOnIcon));
        EXPECT_EQ(cursor.Look(), "pressed");
        EXPECT_EQ(Take(), Strings{"hub:StartLetter"});
        EXPECT_TRUE(letter.IsOpen());
        // The click alone does not freeze the ranch; it is frozen by the time the letter can be
        // read and stays so until the fold is over.
        EXPECT_FALSE(ranch->charactersFrozen);
        Run(letter, 3.0f);
        ASSERT_EQ(letter.state, Letter::Reading) << c.letter;
        EXPECT_EQ(letter.mesh.shapes.front()->frame, 55);
        EXPECT_TRUE(ranch->charactersFrozen);
        EXPECT_FALSE(letter.mesh.FindShape("forwardShape")->visible);
        EXPECT_TRUE(letter.mesh.FindShape("foto1Shape")->visible);

        ClickClose(letter);
        EXPECT_EQ(letter.state, Letter::Closing) << c.letter;
        EXPECT_EQ(Take(), Strings{"hub:UnFadeGarden"});
        Run(letter, 0.05f);
        // The fold covers 24 frames in one second, so a step of 0.05 s takes off 1.2 and the frame
        // should be about 53.8.
        const int first = letter.mesh.shapes.front()->frame;
        EXPECT_LE(first, 55);
        EXPECT_GT(first, 52);
        // 0.95 s into the fold: still closing, with nothing sent yet. The next 0.1 s passes the
        // full second, and only then do the messages go out and the freeze lift.
        Run(letter, 0.9f);
        EXPECT_EQ(letter.state, Letter::Closing);
        EXPECT_TRUE(Take().empty());
        EXPECT_TRUE(ranch->charactersFrozen);
        Run(letter, 0.1f);
        EXPECT_EQ(letter.state, Letter::Off);
        EXPECT_NEAR(letter.mesh.shapes.front()->frame, 31, 1);
        EXPECT_FALSE(ranch->charactersFrozen);
        EXPECT_EQ(Take(), c.messages) << c.letter;
    }
}

TEST_F(Story, NextLettersWrapUnknownNamesStartNothingAndIReloadsMidAnimation)
{
    Letter letter;
    letter.LoadButtons();
    letter.Start("Letter2", 0.0f);
    // Letter2 is the last in the file, so the next one is the first again. A letter still waiting
    // is simply replaced.
    letter.StartNext(0.0f);
    EXPECT_EQ(letter.name, "Letter1");
    letter.StartNext(0.0f);
    EXPECT_EQ(letter.name, "Letter2");
    EXPECT_EQ(letter.state, Letter::Waiting);

    letter.Start("Nobody", 0.0f);
    EXPECT_EQ(letter.state, Letter::Off);
    EXPECT_NE(Log().find("No letter named Nobody"), std::string::npos);
    letter.StartNext(1.0f);
    EXPECT_EQ(letter.name, "Letter1") << "an unknown current name: the first";

    // Mid-opening, "I" in developer mode takes the new photo and the
    // animation goes on.
    Land(letter);
    letter.MouseMove(kOnIcon);
    ASSERT_TRUE(letter.StartFromPoint(kOnIcon));
    Run(letter, 1.0f);
    const int frame = letter.mesh.shapes.front()->frame;
    std::string changed = kLetters;
    // 15 is the length of texFoto='Foto1'. The first match belongs to Letter1, the letter being
    // opened.
    changed.replace(changed.find("texFoto='Foto1'"), 15, "texFoto='Foto2'");
    Write("LetterSettings.xml", changed);
    // The file has already changed here, so the old photo shows that the key did nothing, not that
    // there was nothing to load.
    letter.AcceptMessage(Message("KeyPress", "73"));
    EXPECT_EQ(letter.photo, shelf.Find("Foto1")) << "only in developer mode";
    gameInfo.setGlobalBool("DevMode", true);
    letter.AcceptMessage(Message("KeyPress", "73"));
    EXPECT_EQ(letter.photo, shelf.Find("Foto2"));
    EXPECT_EQ(letter.mesh.FindShape("fotoShape")->texture, shelf.Find("Foto2"));
    EXPECT_EQ(letter.state, Letter::Opening);
    EXPECT_EQ(letter.mesh.shapes.front()->frame, frame);
}

TEST_F(Story, AShortMeshWithoutAPageShapeStillOpensAndCloses)
{
    // Both meshes are shorter than the frames 55 and 31 of the usual fold, so the open frame falls
    // back to the last one there is: 0 for one frame, 19 for twenty.
    for (int frames : {1, 20}) {
        Write("Letter_Animation.xml", MeshFile(frames, false));
        Letter letter;
        Land(letter);
        Open(letter);
        EXPECT_EQ(letter.OpenFrame(), frames - 1);
        ClickClose(letter);
        ASSERT_EQ(letter.state, Letter::Closing) << frames;
        // With a single frame there is no span to fold over, and a progress worked out by dividing
        // by that span would not be a finite number.
        EXPECT_TRUE(std::isfinite(letter.closeProgress));
        EXPECT_GE(letter.closeProgress, 0.0f);
        EXPECT_LE(letter.closeProgress, 1.0f);
        Run(letter, 1.1f);
        EXPECT_EQ(letter.state, Letter::Off) << frames;
        EXPECT_FALSE(ranch->charactersFrozen);
    }
    const std::string log = Log();
    const std::string missing = "The letter's mesh has no shape pageShape";
    const size_t first = log.find(missing);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find(missing, first + 1), std::string::npos) << "once per letter";
    // Two letters were made, one for each mesh, so a third line would mean the warning is repeated
    // within a letter's life.
    EXPECT_EQ(log.find(missing, log.find(missing, first + 1) + 1), std::string::npos);
}

TEST_F(Story, SwitchingALetterOffStopsItsRingAndLiftsItsFreeze)
{
    Letter letter;
    Land(letter);
    letter.MouseMove(kOnIcon);
    Run(letter, 0.1f);
    ASSERT_EQ(story.Count("loop LetterNeedClick"), 1);
    // The ring is a loop and would go on sounding after the letter is gone unless switching off
    // fades it.
    letter.SetState(0);
    EXPECT_EQ(story.heard.back(), "fade 2 0.1 0");
    EXPECT_EQ(letter.state, Letter::Off);

    Land(letter);
    Open(letter);
    ASSERT_TRUE(ranch->charactersFrozen);
    letter.SetState(0);
    EXPECT_FALSE(ranch->charactersFrozen);

    Land(letter);
    Open(letter);
    // Started over an open letter, without any closing: the freeze of the old one must not stay on
    // through the new one's delay.
    letter.Start("Letter2", 1.0f);
    EXPECT_FALSE(ranch->charactersFrozen) << "a new start lets the ranch go";
    EXPECT_EQ(letter.state, Letter::Waiting);
}

TEST_F(Story, TheNewspaperComesAfterItsDelayTakesAClickOnlyWhenShownAndLeaves)
{
    Newspaper paper;
    paper.Start("Ranch", 4.7f);
    EXPECT_EQ(paper.state, Newspaper::Waiting);
    EXPECT_TRUE(paper.ranchPhoto);
    // 4.6 s of the 4.7 s delay; the next two steps pass it. The ranch is frozen when the page
    // starts to come, not while it waits.
    Run(paper, 4.6f, 0.1f);
    EXPECT_EQ(story.Count("play news_paper_appear"), 0);
    EXPECT_FALSE(ranch->charactersFrozen);
    Run(paper, 0.2f, 0.1f);
    EXPECT_EQ(story.Count("play news_paper_appear"), 1);
    EXPECT_EQ(paper.state, Newspaper::Appearing);
    EXPECT_TRUE(ranch->charactersFrozen);

    // Along the appear curves (half a second at timeScale 2).
    Run(paper, 0.1f, 0.1f);
    paper.Draw();
    EXPECT_GT(paper.angle, -90.0f);
    EXPECT_LT(paper.angle, 0.0f);
    EXPECT_LT(paper.scale, 1.0f);
    EXPECT_LT(paper.offset.x, 0.0f);
    // The middle of the screen, the same point that closes the page below, so only the state can
    // be the reason for the refusal.
    EXPECT_FALSE(paper.MouseDown(IPoint(512, 384)));
    EXPECT_EQ(paper.state, Newspaper::Appearing) << "no click while it comes";
    Run(paper, 0.5f, 0.1f);
    EXPECT_EQ(paper.state, Newspaper::Shown);
    EXPECT_TRUE(Take().empty());

    paper.MouseDown(IPoint(512, 384));
    EXPECT_EQ(paper.state, Newspaper::Closing);
    // Unlike the letter, the newspaper lets the ranch go at the click, before it has left the
    // screen.
    EXPECT_FALSE(ranch->charactersFrozen);
    EXPECT_EQ(Take(), Strings{"hub:UnFadeGarden"});
    // The close element has no keys: no turn, no scale, no offset.
    Run(paper, 0.1f, 0.1f);
    paper.Draw();
    EXPECT_EQ(paper.angle, 0.0f);
    EXPECT_EQ(paper.scale, 1.0f);
    EXPECT_EQ(paper.offset, FPoint(0.0f, 0.0f));
    // 0.3 s since the click, past the 0.25 s of a time scale of 4. EndHistory comes only now.
    Run(paper, 0.2f, 0.1f);
    EXPECT_EQ(paper.state, Newspaper::Off);
    EXPECT_EQ(Take(), Strings{"hub:EndHistory"});
}

TEST_F(Story, NewspapersWalkInFileOrderAndBadNamesOrScalesAreMended)
{
    Newspaper paper;
    Strings walked;
    for (int i = 0; i < 4; ++i) {
        // With no page yet the walk begins at the first; the fourth call goes round from the last.
        paper.StartNext(0.0f);
        walked.push_back(paper.page);
    }
    EXPECT_EQ(walked, (Strings{"Ranch", "Second", "Third", "Ranch"}));

    paper.Start("Nobody", 0.0f);
    EXPECT_EQ(paper.state, Newspaper::Off);
    EXPECT_NE(Log().find("No newspaper named Nobody"), std::string::npos);

    // A time scale of 0 (or below, or not a number) reads 1: the page comes
    // in one second and the hub is not left waiting.
    for (const char* scale : {"0", "-2", "nan"}) {
        std::string text = kNewspapers;
        // 13 is the length of timeScale='2'. The first match is in Appear, so the quest photo's
        // scale stays as it was. The next Start reads the file anew.
        text.replace(text.find("timeScale='2'"), 13, std::string("timeScale='") + scale + "'");
        Write("Newspaper_Settings.xml", text);
        paper.Start("Second", 0.0f);
        Run(paper, 0.1f, 0.1f);
        ASSERT_EQ(paper.state, Newspaper::Appearing) << scale;
        // After 0.95 s the page is still coming, so the speed is not the usual 2, which would end
        // at 0.5 s, and the 0.1 s step that ended the wait is not counted in. The next two steps
        // pass one second.
        Run(paper, 0.95f, 0.05f);
        EXPECT_EQ(paper.state, Newspaper::Appearing) << scale;
        Run(paper, 0.1f, 0.05f);
        EXPECT_EQ(paper.state, Newspaper::Shown) << scale;
        EXPECT_EQ(paper.appear.speed, 1.0f);
    }
}

TEST_F(Story, ADirtyPhotoTargetLeavesTheRanchPhotoOffUntilItIsRenderedAgain)
{
    Newspaper paper;
    paper.Start("Ranch", 0.0f);
    Run(paper, 1.0f, 0.1f);
    ASSERT_EQ(paper.state, Newspaper::Shown);
    ASSERT_TRUE(paper.photoTarget.IsValid());
    // The page (blue, 200 x 150 about the middle) with the photo target
    // (cleared red, the ranch empty) at (10, 10) on it.
    auto at = [&paper]() {
        paper.Draw();
        // The page is 200 x 150 about (512, 384), so its corner is (412, 309) and the photo's is
        // (422, 319). This pixel lies 8 and 11 inside the photo: red when the photo is drawn, blue
        // when the page shows through.
        return rtest::PixelRgba(430, 330);
    };
    EXPECT_EQ(at().r, 255);
    paper.photoTarget.target->needsRedraw = 1;
    EXPECT_EQ(at().b, 255) << "left off while dirty";
    // Steps of no length, so only the state of the target can change. The first update notes that
    // the photo has to be rendered and it stays off; after the second it is there again.
    paper.Update(0.0f);
    EXPECT_TRUE(paper.photoNeedsRender);
    EXPECT_EQ(at().b, 255);
    paper.Update(0.0f);
    EXPECT_FALSE(paper.photoTarget.NeedsRedraw());
    EXPECT_EQ(at().r, 255);
}

// The ranch photo reaches the page through the shipped "sepia" program: the
// red ground of an empty ranch comes out in the browns of an old photograph,
// and the page around the photo keeps its own colour.
TEST_F(Story, TheRanchPhotoIsDrawnThroughTheSepiaProgram)
{
    // The program's description is built by hand, as it would stand in XML: the shader's file and
    // one parameter bound to register 0.
    TiXmlElement description("program");
    description.SetAttribute("ps", (std::string(HM_SOURCE_DIR) + "/content/shaders/sepia.psh").c_str());
    TiXmlElement param("PSParam");
    param.SetAttribute("name", "Sepia");
    param.SetAttribute("register", "0");
    description.InsertEndChild(param);
    // Declared before the newspaper and so destroyed after it, since the page only borrows the
    // program through a plain pointer.
    std::unique_ptr<Render::ShaderProgramDX8> sepia(Render::ShaderProgramDX8::Create(&description));
    ASSERT_NE(sepia, nullptr);
    sepia->Upload();
    ASSERT_NE(sepia->pixelShader, 0u);

    Newspaper paper;
    paper.Start("Ranch", 0.0f);
    Run(paper, 1.0f, 0.1f);
    ASSERT_EQ(paper.state, Newspaper::Shown);
    paper.shader = sepia.get();
    paper.Draw();
    // The first pixel is inside the photo; the second, 4 and 4 from the page's corner, is left of
    // and above the photo, where only the page is drawn.
    const rtest::Rgba photo = rtest::PixelRgba(430, 330), page = rtest::PixelRgba(416, 313);
    EXPECT_GE(photo.r, photo.g);
    EXPECT_GE(photo.g, photo.b);
    // The bare red ground has hardly any green, so green above half of the red can come only from
    // the program.
    EXPECT_GT(photo.g, photo.r / 2) << "brown, not red: " << photo.r << " " << photo.g << " " << photo.b;
    EXPECT_LT(photo.r, 200);
    EXPECT_EQ(page.b, 255);
}

TEST_F(Story, AQuestPhotoFromAPersonEasesToTheMiddleAndPulsesAway)
{
    Newspaper paper;
    paper.StartNext(0.0f);   // the quest photo's settings come with the file
    // The newspaper itself is not wanted here, only its settings. It leaves without a message, as
    // the list at the end shows.
    paper.Stop();
    QuestPhoto& photo = paper.questPhoto;
    photo.Start("Foto_MegaTree", IPoint(100, 100), 0.0f);
    EXPECT_EQ(story.Count("play quest_foto_appear"), 1);
    EXPECT_TRUE(ranch->charactersFrozen);
    EXPECT_EQ(photo.photo, shelf.Find("Foto_MegaTree"));
    // Larger than any real step, so the first comparison always holds.
    float lastStep = 1e9f;
    FPoint last = photo.Position();
    // Nine steps make 0.45 s of the 0.5 s on the way, so the photo is still moving at each look;
    // the 0.1 s after the loop brings it in.
    for (int i = 0; i < 9; ++i) {
        paper.Update(0.05f);
        const FPoint now = photo.Position();
        const float step = std::hypot(now.x - last.x, now.y - last.y);
        EXPECT_LT(step, lastStep) << "slows down on the way, step " << i;
        lastStep = step;
        last = now;
    }
    paper.Update(0.1f);
    EXPECT_EQ(photo.state, QuestPhoto::Shown);
    EXPECT_EQ(photo.Position(), FPoint(512.0f, 384.0f));
    EXPECT_EQ(photo.Scale(), 1.0f);

    // The release is in the corner of the screen, far from the photo: it closes wherever the mouse
    // is.
    paper.MouseUp(IPoint(0, 0));
    EXPECT_EQ(photo.state, QuestPhoto::Closing);
    EXPECT_FALSE(ranch->charactersFrozen);
    paper.Update(0.2f);
    EXPECT_GT(photo.Scale(), 1.0f);
    paper.Update(0.2f);
    EXPECT_EQ(photo.state, QuestPhoto::Off);
    // The end carries the photo's name as data, which a letter's or a newspaper's EndHistory does
    // not.
    EXPECT_EQ(Take(), (Strings{"hub:UnFadeGarden", "hub:EndHistory:Foto_MegaTree"}));
}

// A session whose first story is a photo (a quest ends before any
// newspaper came) lays the photo out as the settings say: without them it
// stood beside its frame, its caption in the frame's hole.
TEST_F(Story, AQuestPhotoBeforeAnyNewspaperReadsItsLayout)
{
    Newspaper paper;
    QuestPhoto& photo = paper.questPhoto;
    photo.Start("Foto_MegaTree", IPoint(100, 100), 0.0f);
    EXPECT_EQ(photo.photoOffset, IPoint(20, 15));
    EXPECT_EQ(photo.captionPosition, IPoint(0, -30));
    // 0.6 s in two steps: enough for the 0.5 s of a time scale of 2, but too short for a scale of
    // 1, so Shown proves that the setting was read.
    paper.Update(0.3f);
    paper.Update(0.3f);
    EXPECT_EQ(photo.state, QuestPhoto::Shown) << "the settings' timeScale of 2";
}

} // namespace
