// The washing line, the quest butterfly, the effect, sound and hammock
// items and the developer's value panel, on the aura items' fixture.
#include "quests/ContentItems.h"
#include "quests/QuestItemEffect.h"
#include "quests/QuestItemLinen.h"

#include "AuraTestSupport.h"

#include "TestText.h"

#include "core/Random.h"

#include <gtest/gtest.h>
#include <rapidxml.hpp>
#include <tinyxml.h>

#include <cmath>
#include <set>

namespace {

using auratest::AuraTest;
using auratest::Strings;

// Three 10 × 10 pieces under the line at (100, 50): the first two overlap.
const char* const kLinen =
    "<LinenSettings>"
    "<Linen x='0' y='30' textureId='Cloth'><FoundSpline><SplinePos><key x='0' y='30'/><key x='200' y='300'/>"
    "</SplinePos><SplineAngle><key angle='0'/><key angle='90'/></SplineAngle></FoundSpline>"
    "<Messages><message to='Door' message='First'/></Messages></Linen>"
    "<Linen x='5' y='30' textureId='Cloth'><Messages><message to='Door' message='Second'/></Messages></Linen>"
    "<Linen x='50' y='30' textureId='Cloth'/>"
    "</LinenSettings>"
    "<MessageOnCollect><message to='Door' message='All' x='4' inMousePos='true'/></MessageOnCollect>";

// Puts an opaque 10 × 10 "Cloth" on the shelf, which gives the pieces of kLinen their hit areas.
// With the line at (100, 50) they cover x 100 to 110, 105 to 115 and 150 to 160, all at y 80 to
// 90. The press points in these tests are chosen from those ranges.
class LinenTest : public AuraTest
{
protected:
    LinenTest() { shelf.Add("Cloth", auratest::Opaque(10, 10)); }
    // Loads a quest holding the line and a door that hears its commands, so a test gets a line
    // with its pieces hanging again by calling this once more. The extra attributes go onto the
    // line's own element. The cast relies on the item named "Line" being a QuestItemLinen.
    QuestItemLinen& Line(const std::string& extra = "")
    {
        return static_cast<QuestItemLinen&>(*Load(Item("QuestItemLinen", "Line", extra, kLinen) + Door()).FindItem("Line"));
    }
    bool Press(QuestItem& item, const IPoint& at)
    {
        // The pointer is put in place both in the shared input state and through MouseMove before
        // the press, so the item has seen the pointer arrive when MouseDown comes.
        Core::InputState::mousePos = at;
        item.MouseMove(at);
        return item.MouseDown(at);
    }
    static Strings States(const QuestItemLinen& line)
    {
        // One digit a piece, in declared order: 0 hangs, 1 is in flight, 2 is gone.
        Strings states;
        for (const LinenPiece& p : line.pieces)
            states.push_back(std::to_string(p.state));
        return states;
    }
};

// The three pieces are taken with no Update between the presses, so a piece counts as collected
// from the press itself and not from the end of its flight.
TEST_F(LinenTest, PiecesAreTakenOneAPressWithAnEmptyCursorAndTheCollectCommandsGoOnce)
{
    QuestItemLinen& line = Line();
    // The overlap of the first two: the first declared takes the press.
    EXPECT_TRUE(Press(line, IPoint(107, 85)));
    EXPECT_EQ(States(line), (Strings{"1", "0", "0"}));
    EXPECT_EQ(DoorHeard(), (Strings{"First"}));
    EXPECT_EQ(sounds.played, (Strings{"quest_item_found"}));
    // With an item held nothing is collected; over the line the script
    // hears of the item.
    hub->held = "Saw";
    EXPECT_FALSE(Press(line, IPoint(152, 85)));
    EXPECT_FALSE(Press(line, IPoint(110, 55)));
    EXPECT_EQ(States(line), (Strings{"1", "0", "0"}));
    EXPECT_EQ(Script(), "Pers Saw Line false;Pers Saw Line false;");
    hub->held = "";
    // The same point as the first press: the first piece is already flying and no longer in the
    // way, so the second one, which also covers x 107, is taken.
    EXPECT_TRUE(Press(line, IPoint(107, 85)));
    EXPECT_TRUE(Press(line, IPoint(152, 85)));
    // DoorHeard gives what came since it was last asked, so "First" is not repeated. The third
    // piece has no messages of its own; taking it completes the line and sends the
    // MessageOnCollect command, with its x of 4.
    EXPECT_EQ(DoorHeard(), (Strings{"Second", "All x4"}));
    // With nothing left hanging, a press on the last piece's place is not taken and the collect
    // command is not sent a second time.
    EXPECT_FALSE(Press(line, IPoint(152, 85)));
    EXPECT_EQ(DoorHeard(), Strings{});
}

// Steps one piece through flight and fade with an update that overshoots both, to show that the
// values stop at their ends.
TEST_F(LinenTest, AFlightLastsASecondAndTheFadeAFortiethOfOne)
{
    QuestItemLinen& line = Line();
    Press(line, IPoint(103, 85));
    line.Update(0.25f);
    EXPECT_FLOAT_EQ(line.pieces[0].progress, 0.25f);
    // The wave runs faster than the flight: it has reached 1 when a quarter of the flight is done.
    EXPECT_FLOAT_EQ(line.pieces[0].wavePhase, 1.0f);
    // The flight has now had 0.25 + 0.8 = 1.05 s. The 0.05 s beyond its end is more than the
    // fade's 0.025 s, so this one update ends the flight, completes the fade and leaves the piece
    // gone, with progress and fade held at 1.
    line.Update(0.8f);
    EXPECT_EQ(line.pieces[0].state, LinenPiece::Gone);
    EXPECT_FLOAT_EQ(line.pieces[0].progress, 1.0f);
    EXPECT_FLOAT_EQ(line.pieces[0].fade, 1.0f);
    // Where a flight stands: along its keys, or in place without any.
    EXPECT_FLOAT_EQ(line.pieces[0].FlightPoint(1.0f).x, 200.0f);
    // The keys use the same coordinates as the piece's x and y, relative to the line. The second
    // piece has no FoundSpline, so at any progress asked here it answers with its declared place
    // (5, 30) and no turn.
    EXPECT_FLOAT_EQ(line.pieces[0].FlightAngle(1.0f), 90.0f);
    EXPECT_FLOAT_EQ(line.pieces[1].FlightPoint(0.5f).x, 5.0f);
    EXPECT_FLOAT_EQ(line.pieces[1].FlightPoint(0.5f).y, 30.0f);
    EXPECT_FLOAT_EQ(line.pieces[1].FlightAngle(0.5f), 0.0f);
}

// Pieces are matched to the saved Linen children by position alone; the children carry no name or
// number.
TEST_F(LinenTest, TheFoundPiecesAreSavedAndLoadedInOrder)
{
    QuestItemLinen& line = Line();
    // A piece still in flight is saved as found, just like one that is gone, so leaving in the
    // middle of a flight does not hang it up again.
    line.pieces[0].state = LinenPiece::Flying;
    line.pieces[2].state = LinenPiece::Gone;
    TiXmlElement saved("QuestElement");
    line.SaveState(&saved);
    Strings finds;
    for (const TiXmlElement* l = saved.FirstChildElement("Linen"); l; l = l->NextSiblingElement("Linen"))
        finds.push_back(l->Attribute("find"));
    EXPECT_EQ(finds, (Strings{"true", "false", "true"}));
    EXPECT_NE(saved.Attribute("countUseMessagesLeft"), nullptr);

    struct Case {
        const char* children;
        Strings states;
    };
    // The comparison is exact: 'TRUE' and a missing attribute both leave the piece hanging. In the
    // third case the fourth child has no piece to go to and is ignored.
    for (const Case& k : {Case{"<Linen find='true'/><Linen find='false'/><Linen find='true'/>", {"2", "0", "2"}},
                          // Fewer children than pieces: the rest hang.
                          Case{"<Linen find='true'/>", {"2", "0", "0"}},
                          Case{"<Linen find='TRUE'/><Linen/><Linen find='true'/><Linen find='true'/>", {"0", "0", "2"}},
                          Case{"", {"0", "0", "0"}}}) {
        SCOPED_TRACE(k.children);
        QuestItemLinen& fresh = Line();
        TiXmlDocument doc;
        doc.Parse((std::string("<QuestElement showState='SHOW'>") + k.children + "</QuestElement>").c_str());
        fresh.LoadState(doc.RootElement());
        EXPECT_EQ(States(fresh), k.states);
        // A piece loaded as found is gone at once with its fade still at 0, unlike one that flew
        // off in play, whose fade ends at 1.
        for (const LinenPiece& p : fresh.pieces)
            if (p.state == LinenPiece::Gone)
                EXPECT_FLOAT_EQ(p.fade, 0.0f);
    }
}

// The turn of 90 degrees and the size of 3 are there to be ignored: hint and hit test work from
// the line's place and the pieces' offsets alone.
TEST_F(LinenTest, TheHintPointsAtTheFirstHangingPieceAndTheHitTestIgnoresTheTurn)
{
    QuestItemLinen& line = Line("angle='90' size='3'");
    // The middle of the first piece: line (100, 50) plus offset (0, 30) plus half of the 10 × 10
    // picture gives (105, 85).
    EXPECT_EQ(line.GetHintPoint(), IPoint(105, 85));
    line.pieces[0].state = LinenPiece::Gone;
    // A flying piece is passed over as well as a gone one, so the hint moves on to the third: 100
    // + 50 + 5 = 155.
    line.pieces[1].state = LinenPiece::Flying;
    EXPECT_EQ(line.GetHintPoint(), IPoint(155, 85));
    EXPECT_TRUE(line.HitTestPixel(IPoint(155, 85)));
    line.pieces[2].state = LinenPiece::Gone;
    // With no piece hanging, the line falls back on the hint point of an ordinary item.
    EXPECT_EQ(line.GetHintPoint(), line.QuestItem::GetHintPoint());

    struct Case {
        const char* state;
        bool byClick;
    };
    // The answer to the hint query names the line, and its byClick follows the line's state: true
    // when shown, false when hidden.
    for (const Case& k : {Case{"SHOW", true}, Case{"HIDE", false}}) {
        QuestItemLinen& l = Line(std::string("state='") + k.state + "'");
        Message hint = l.QueryState(Message("Get Hint Parametres"));
        EXPECT_EQ(hint.getData(), "Line");
        EXPECT_EQ(hint.getVariables().getBool("byClick"), k.byClick) << k.state;
        // A hanging piece is taken whatever the line's state.
        EXPECT_TRUE(Press(l, IPoint(152, 85))) << k.state;
    }
}

// ---- the butterfly ----------------------------------------------------------------------------------

const char* const kFlight = "<Spline><key x='100' y='50'/><key x='300' y='150'/><key x='500' y='250'/></Spline>";

// Follows one butterfly through a whole flight and then through a save. The declared yBound of 55
// does not survive loading: a perched butterfly has -1000.
TEST_F(AuraTest, AButterflyPerchesAtItsPlaceAndFliesToItsLastKeyWhenScared)
{
    QuestController& c = Load(Item("QuestItemButterfly", "Fly", "yBound='55'", kFlight));
    auto& fly = static_cast<QuestItemButterfly&>(*c.Item(0));
    EXPECT_FLOAT_EQ(fly.x, 100.0f);
    EXPECT_FLOAT_EQ(fly.y, 50.0f);
    EXPECT_FLOAT_EQ(fly.yBound, -1000.0f);
    // The class reports the aura item's type name rather than one of its own.
    EXPECT_EQ(fly.GetTypeName(), "QuestItemAura");
    EXPECT_EQ(c.itemStatus["Fly"].status, "show");

    fly.AcceptMessage(Message("Fly Out"));
    EXPECT_EQ(c.itemStatus["Fly"].status, "useall");
    EXPECT_TRUE(fly.scared);
    // Progress grows by 0.3 a second, so 0.5 / 0.3 seconds bring it to the middle key at (300,
    // 150).
    fly.Update(0.5f / 0.3f);
    EXPECT_NEAR(fly.progress, 0.5f, 1e-5f);
    EXPECT_NEAR(fly.x, 300.0f, 1e-2f);
    // At half way the flight adds 30 to the spline's y, and the flapping moves it by up to 5 more
    // either way. The same 30 is taken off yBound, giving -1030, without the flapping.
    EXPECT_NEAR(fly.y, 150.0f + 30.0f - std::sin(fly.flapPhase) * 5.0f, 1e-2f);
    EXPECT_NEAR(fly.yBound, -1030.0f, 1e-2f);
    // The extra hundredth of a second carries progress past 1 despite rounding. On landing the
    // added height is gone, so y and yBound are exactly the last key's 250 and the perched -1000.
    fly.Update(0.5f / 0.3f + 0.01f);
    EXPECT_EQ(fly.state, QuestItemButterfly::Perched);
    EXPECT_FLOAT_EQ(fly.x, 500.0f);
    EXPECT_FLOAT_EQ(fly.y, 250.0f);
    EXPECT_FLOAT_EQ(fly.yBound, -1000.0f);

    // Saved scared, it flies off again from its declared place when loaded.
    TiXmlElement saved("QuestElement");
    fly.SaveState(&saved);
    EXPECT_STREQ(saved.Attribute("scare"), "true");
    QuestController& fresh = Load(Item("QuestItemButterfly", "Fly", "", kFlight));
    // The status is set back to "show" so that the "useall" seen below must come from LoadState
    // itself.
    fresh.itemStatus["Fly"].status = "show";
    fresh.Item(0)->LoadState(&saved);
    auto& again = static_cast<QuestItemButterfly&>(*fresh.Item(0));
    EXPECT_EQ(again.state, QuestItemButterfly::Flying);
    EXPECT_EQ(fresh.itemStatus["Fly"].status, "useall");
    // The new flight starts from the declared x of 100, not from 500 where the saved butterfly had
    // landed.
    EXPECT_FLOAT_EQ(again.flightStart.x, 100.0f);
}

// The square is centred on the butterfly's place and its border is outside: an offset of 9 hits,
// one of 10 misses on each side.
TEST_F(AuraTest, AButterflyIsHitInsideAnOpenSquareOfTwentyAndWithoutKeysStaysPut)
{
    QuestController& c = Load(Item("QuestItemButterfly", "Fly", "x='200' y='100'"));
    QuestItem& fly = *c.Item(0);
    struct Case {
        int dx, dy;
        bool hit;
    };
    for (const Case& k : {Case{0, 0, true}, Case{9, -9, true}, Case{-9, 9, true}, Case{10, 0, false},
                          Case{-10, 0, false}, Case{0, 10, false}, Case{0, -10, false}})
        EXPECT_EQ(fly.HitTestPixel(IPoint(200 + k.dx, 100 + k.dy)), k.hit) << k.dx << "," << k.dy;
    fly.AcceptMessage(Message("Fly Out"));
    // Four seconds, longer than the 1 / 0.3 = 3.33 s a flight takes, so the keyless flight is
    // carried through to its end.
    for (int i = 0; i < 40; ++i)
        fly.Update(0.1f);
    EXPECT_FLOAT_EQ(fly.x, 200.0f);
    EXPECT_FLOAT_EQ(fly.y, 100.0f);
    EXPECT_TRUE(std::isfinite(fly.yBound));
}

TEST_F(AuraTest, TheWingsAreOneOfFourPictures)
{
    // A fixed seed makes the picks the same in each run, and 60 loads are plenty for four pictures
    // to turn up.
    SeedRandom(7);
    std::set<std::string> names;
    for (int i = 0; i < 60; ++i) {
        // The shelf keeps a list of the names asked of it; clearing it before the load leaves just
        // this butterfly's requests. The prefix test below then drops pictures asked for by
        // anything else.
        shelf.asked.clear();
        QuestController& c = Load(Item("QuestItemButterfly", "Fly"));
        (void)c;
        for (const std::string& n : shelf.asked)
            if (n.rfind("#Butterfly", 0) == 0)
                names.insert(n);
    }
    EXPECT_EQ(names, (std::set<std::string>{"#Butterfly1Right", "#Butterfly2Right", "#Butterfly3Right",
                                            "#Butterfly4Right"}));
}

// ---- effects and sounds ------------------------------------------------------------------------------

TEST_F(AuraTest, EffectCuesStartAfterTheirPausesOnceTheItemIsFullyShown)
{
    // Pauses of 0, 1 and 3 s, so that the cues start at different steps and the last is still
    // waiting when the item is hidden.
    const std::string cues = "<Effects><effect name='Sparks' x='1' y='2' pause='0'/>"
                             "<effect name='Smoke' x='0' y='0' pause='1'/><effect name='Sparks' x='0' y='0' pause='3'/>"
                             "</Effects>";
    QuestController& c = Load(Item("QuestItemEffect", "Fx", "state='HIDE'", cues));
    auto& fx = static_cast<QuestItemEffect&>(*c.Item(0));
    EXPECT_FALSE(fx.HitTestPixel(IPoint(105, 55))); // hidden
    fx.Update(0.5f);
    EXPECT_EQ(fx.effects.size(), 0u);
    fx.AcceptMessage(Message("SHOW"));
    fx.Update(0.5f); // fading in
    EXPECT_EQ(fx.effects.size(), 0u);
    fx.Update(0.6f); // fully shown: the pause-0 cue
    EXPECT_EQ(fx.effects.size(), 1u);
    // The update that completes the fade counts in full towards the pauses: 0.6 + 0.3 = 0.9 s is
    // still short of the second cue's 1 s, and the next 0.2 s takes it to 1.1.
    fx.Update(0.3f);
    EXPECT_EQ(fx.effects.size(), 1u);
    fx.Update(0.2f); // the 1 s cue's pause has run out
    EXPECT_EQ(fx.effects.size(), 2u);
    fx.AcceptMessage(Message("HIDE"));
    fx.Update(5.0f); // a hidden item's cues wait
    EXPECT_EQ(fx.effects.size(), 2u);
    // A cue leaves effectCues when its effect starts, so what remains is the one with the pause of
    // 3 s. The 5 s spent hidden would have outlasted that pause.
    ASSERT_EQ(fx.effectCues.size(), 1u);
    EXPECT_EQ(fx.effectCues[0].name, "Sparks");

    // A resumed shown item is brought 100 s on at once.
    QuestController& fresh = Load(Item("QuestItemEffect", "Fx", "state='HIDE'", cues));
    TiXmlElement saved("QuestElement");
    saved.SetAttribute("showState", "SHOW");
    fresh.Item(0)->LoadState(&saved);
    auto& resumed = static_cast<QuestItemEffect&>(*fresh.Item(0));
    // A hundred seconds outlast the three pauses and the fade, so the resumed item has its effects
    // running and is fully shown without a further Update.
    EXPECT_EQ(resumed.effects.size(), 3u);
    EXPECT_FLOAT_EQ(resumed.showProgress, 1.0f);
}

// Position and angle run on one shared splineTime, which grows by splineDelta a second.
TEST_F(AuraTest, AnEffectItemTravelsItsSplinesAtTheirRate)
{
    const std::string splines = "<Splines splineDelta='0.25'><SplinePos><key x='0' y='0'/><key x='40' y='0'/>"
                                "</SplinePos><SplineAngle x='3' y='4'><key angle='0'/><key angle='30'/></SplineAngle>"
                                "</Splines>";
    QuestController& c = Load(Item("QuestItemEffect", "Fx", "", splines) +
                              Item("QuestItemEffect", "Bare", "", "<Splines splineDelta='1'><SplinePos/></Splines>"));
    auto& fx = static_cast<QuestItemEffect&>(*c.FindItem("Fx"));
    EXPECT_TRUE(fx.hasPositionSpline && fx.hasAngleSpline);
    // The x and y on SplineAngle are the point the item turns about, not a key.
    EXPECT_FLOAT_EQ(fx.anglePivot.x, 3.0f);
    fx.Update(2.0f);
    EXPECT_FLOAT_EQ(fx.splineTime, 0.5f);
    fx.Update(2.0f);
    // Six seconds at 0.25 would make 1.5, but the time stops at 1 and the item stays at its last
    // keys, x 40 and 30 degrees.
    fx.Update(2.0f);
    EXPECT_FLOAT_EQ(fx.splineTime, 1.0f);
    EXPECT_FLOAT_EQ(fx.positionSpline.getGlobalFrame(fx.splineTime).x, 40.0f);
    EXPECT_FLOAT_EQ(fx.angleSpline.getGlobalFrame(fx.splineTime), 30.0f);
    // Keyless: the item stays where it is.
    auto& bare = static_cast<QuestItemEffect&>(*c.FindItem("Bare"));
    // A SplinePos element without keys must not move the item to the origin: it keeps its place at
    // (100, 50).
    bare.Update(1.0f);
    EXPECT_FLOAT_EQ(bare.x, 100.0f);
    EXPECT_FLOAT_EQ(bare.y, 50.0f);
}

// Unlike the effect test, the item is shown from the start, so its pauses run from the first
// update: 0.3 s is too short for the 0.5 s of "moo", 0.6 s is enough.
TEST_F(AuraTest, SoundCuesPlayOnceEachAfterTheirPausesWhileShown)
{
    const std::string cues = "<Sounds><sound name='moo' pause='0.5'/><sound name='cluck' pause='2'/></Sounds>";
    QuestController& c = Load(Item("QuestItemSound", "Snd", "", cues));
    QuestItem& snd = *c.Item(0);
    EXPECT_EQ(snd.GetTypeName(), "QuestItem");
    snd.Update(0.3f);
    EXPECT_TRUE(sounds.played.empty());
    snd.Update(0.3f);
    EXPECT_EQ(sounds.played, (Strings{"moo"}));
    snd.AcceptMessage(Message("HIDE"));
    // Three seconds would outlast the 2 s pause of "cluck", but a hidden item plays nothing; the
    // cue is kept and sounds after the item is shown again.
    snd.Update(3.0f);
    EXPECT_EQ(sounds.played, (Strings{"moo"}));
    snd.AcceptMessage(Message("SHOW"));
    snd.Update(1.2f); // fades in again
    snd.Update(1.5f);
    snd.Update(0.1f);
    EXPECT_EQ(sounds.played, (Strings{"moo", "cluck"}));
    snd.Update(10.0f);
    EXPECT_EQ(sounds.played.size(), 2u);
}

TEST_F(AuraTest, TheQuestHammockTakesTheRanchHammockAwayAndBringsItBack)
{
    // Load drops what the hub heard while the quest was loading, so this part sets up the
    // controller with an empty quest, then writes and loads the hammock's quest by hand. That way
    // the news sent during loading can be seen.
    QuestController& c = Load("");
    (void)c;
    const std::string hammock = Item("QuestGamak", "Hammock", "state='HIDE'");
    questtest::WriteQuestFile("<Quest name='H' scriptName='QTest'>" + hammock + "</Quest>");
    hub->heard.clear();
    controller->LoadQuest("H");
    // Loading may tell the hub other things too; the filter keeps just the hammock news, in the
    // order heard.
    auto hammockNews = [this] {
        Strings news;
        for (const std::string& line : hub->heard)
            if (line.find("Gamak") != std::string::npos)
                news.push_back(line);
        return news;
    };
    EXPECT_EQ(hammockNews(), (Strings{"GamakDissappearForQuest"}));
    QuestItem& item = *controller->Item(0);
    item.AcceptMessage(Message("SHOW"));
    item.AcceptMessage(Message("SHOW"));
    item.AcceptMessage(Message("HIDE"));
    // Each SHOW sends the news again, even when the item is already shown, while HIDE sends none.
    EXPECT_EQ(hammockNews(), (Strings{"GamakDissappearForQuest", "GamakAppearForQuest", "GamakAppearForQuest"}));
    // Its own hammock part is the quest's hidden one: the hammock the player
    // sees is the ranch's, which the hub brings back.
    auto* own = dynamic_cast<Gamak*>(&item);
    ASSERT_NE(own, nullptr);
    item.AcceptMessage(Message("SHOW"));
    item.Update(1.0f);
    item.MouseMove(IPoint(40, 60));
    EXPECT_FALSE(own->shown);
    EXPECT_FLOAT_EQ(own->appearAlpha, 0.0f);
    EXPECT_FLOAT_EQ(own->x, -110.0f);

    struct Case {
        const char* state;
        Strings heard;
    };
    // A saved SHOW brings the ranch hammock back on loading. An empty saved state says nothing and
    // leaves the item at the HIDE its element declares.
    for (const Case& k : {Case{"SHOW", {"GamakAppearForQuest"}}, Case{"HIDE", {}}, Case{"", {}}}) {
        Load(hammock);
        TiXmlElement saved("QuestElement");
        saved.SetAttribute("showState", k.state);
        controller->Item(0)->LoadState(&saved);
        EXPECT_EQ(hub->heard, k.heard) << k.state;
        EXPECT_EQ(controller->Item(0)->showState, std::string(*k.state ? k.state : "HIDE"));
    }
}

// ---- the value panel ------------------------------------------------------------------------------------

const char* const kPanelFile =
    "<Content>"
    "<ContentItem name='alpha' x='0' y='0' w='50' h='20' text='A' minVal='0' maxVal='255' intVal='5'/>"
    "<ContentItem name='scale' x='0' y='30' w='50' h='20' text='S' minVal='0.1' maxVal='4' intVal='0.1'/>"
    "<ContentItem name='colorRed' x='60' y='0' w='50' h='20' text='R' minVal='0' maxVal='300' intVal='1'/>"
    "</Content>";

// Drives the panel directly, without an item. UpdateHover decides which box the next Click
// selects, so it has to come first.
TEST_F(AuraTest, ThePanelStepsTheSelectedBoxWithinItsLimits)
{
    ContentItems panel;
    rapidxml::xml_document<char> doc;
    std::string text = kPanelFile;
    // rapidxml parses in place and keeps pointers into the buffer, so the text is copied into a
    // string that can be written to and that lasts while the document is read.
    doc.parse<0>(&text[0]);
    panel.Load(doc.first_node());
    panel.SetValue("alpha", 253.0f);
    // Setting a value for a box the file does not declare creates none.
    panel.SetValue("missing", 4.0f);
    EXPECT_FALSE(panel.Has("missing"));

    panel.UpdateHover(IPoint(10, 10));
    EXPECT_TRUE(panel.Click());
    // Up then Down: 253 -> 255 (limited) -> 250.
    gameInfo.setGlobalBool("DevMode", true);
    // A step is the box's intVal, here 5: 253 + 5 = 258 is held at the maxVal of 255, and the step
    // down starts from 255, not from 258.
    panel.AcceptMessage(Message("KeyPress", "-38"));
    EXPECT_FLOAT_EQ(panel.GetValue("alpha"), 255.0f);
    panel.AcceptMessage(Message("KeyPress", "-40"));
    EXPECT_FLOAT_EQ(panel.GetValue("alpha"), 250.0f);
    gameInfo.setGlobalBool("DevMode", false);
    // Outside DevMode the key is ignored, though the box is still selected.
    panel.AcceptMessage(Message("KeyPress", "-38"));
    EXPECT_FLOAT_EQ(panel.GetValue("alpha"), 250.0f);

    // A click outside every box (edges are outside) keeps the selection;
    // a click on another box moves it there alone.
    for (const IPoint p : {IPoint(50, 10), IPoint(0, 10), IPoint(200, 200)}) {
        panel.UpdateHover(p);
        EXPECT_FALSE(panel.Click());
    }
    EXPECT_TRUE(panel.items["alpha"]->selected);
    panel.UpdateHover(IPoint(70, 10));
    EXPECT_TRUE(panel.Click());
    EXPECT_FALSE(panel.items["alpha"]->selected);
    EXPECT_TRUE(panel.items["colorRed"]->selected);
}

// While locked is 0 the item is in edit mode and a right press opens its panel. From then on each
// Update copies the panel's values into the item.
TEST_F(AuraTest, ARightClickInEditModeOpensThePanelAndTheItemFollowsIt)
{
    QuestController& c = Load(Item("QuestItemEffect", "Pic", "alpha='300' yBound='12'"));
    QuestItem& item = *c.Item(0);
    item.locked = 0;
    const IPoint at(105, 55);
    item.MouseMove(at);
    Core::InputState::rightDown = true;

    // No file: no panel, said at most once a run.
    EXPECT_TRUE(item.MouseDown(at));
    EXPECT_FALSE(item.HasContentPanel());
    // The complaint is made once a run, and another test may already have caused it, so the count
    // here is 0 or 1. What matters is that the second press adds none.
    const int said = testsupport::Count(log.Text(), "QuestEditorContent.xml cannot be read");
    EXPECT_LE(said, 1);
    EXPECT_TRUE(item.MouseDown(at));
    EXPECT_EQ(testsupport::Count(log.Text(), "QuestEditorContent.xml cannot be read"), said);

    filestest::WriteFile(folder.path / "QuestEditorContent.xml", kPanelFile);
    // The earlier failure is not remembered: the file is looked for again and the panel opens.
    EXPECT_TRUE(item.MouseDown(at));
    ASSERT_TRUE(item.HasContentPanel());
    // The declared alpha of 300 is cut to the box's maxVal of 255 on its way into the panel, and
    // the next Update writes 255 back to the item.
    EXPECT_FLOAT_EQ(item.contentPanel->GetValue("alpha"), 255.0f);
    item.Update(0.01f);
    EXPECT_FLOAT_EQ(item.alpha, 255.0f);
    // The boxes the file lacks leave their fields alone.
    EXPECT_FLOAT_EQ(item.yBound, 12.0f);
    EXPECT_EQ(item.color.green, 255);

    // Select the red box (panel origin 100 left of the item) and step it
    // by the controller's wheel and by the keys.
    Core::InputState::rightDown = false;
    // The panel's origin is (0, 50) and the red box starts 60 to the right of it, so (70, 60)
    // falls inside and selects it.
    EXPECT_TRUE(item.MouseDown(IPoint(100 - 100 + 70, 50 + 10)));
    // One notch back is one step of the red box's intVal, from 255 to 254; the Up key then takes
    // it back to 255.
    c.MouseWheel(-1);
    item.Update(0.01f);
    EXPECT_EQ(item.color.red, 254);
    gameInfo.setGlobalBool("DevMode", true);
    item.AcceptMessage(Message("KeyPress", "-38"));
    item.Update(0.01f);
    EXPECT_EQ(item.color.red, 255);
    // F6 leaves edit mode and closes the panel.
    item.AcceptMessage(Message("KeyPress", "-117"));
    EXPECT_EQ(item.locked, 1);
    EXPECT_FALSE(item.HasContentPanel());
    EXPECT_EQ(item.contentPanel, nullptr);
}

} // namespace
