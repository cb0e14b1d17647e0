// The persons' dialogues on the ranch: the trees of DialogSettings.xml, a
// pair's and the trio's way from ready to the last phrase, the choice of the
// next phrase by weight and purchase, facing, the developer's tree list and
// the broken trees that end a dialogue. The persons are the recording ones
// of the ranch fixture; each line they are given is noted by the scripts'
// "<Person>_TalkActionById" as "CheckSound <Person> <text id>".
#include "RanchPeopleFixture.h"

#include "people/PersController.h"

#include "app/EngineScriptApi.h"
#include "core/Random.h"

namespace {

using namespace ranchpeople;
using Strings = std::vector<std::string>;

// Two vertices written out of order: "Hi" (1) leads to "Bye" (2), the last.
const char kPairTree[] = R"(<Dialog>
  <Tree name="Talk">
    <Vertex numVertex="2" textId="Bye" lastPhrase="true"/>
    <Vertex numVertex="1" textId="Hi" lastPhrase="false"><OtherVertex num="1" weight="1"/></Vertex>
  </Tree>
</Dialog>)";

// Each test runs the same path: an XML text becomes the ranch's dialogue trees, messages sent
// through the garden drive the controller, and the outcome is read from the controller's fields,
// the persons' sides and the journal. A dialogSide of 0 means out of a dialogue, 1 facing right
// and 2 facing left.
class Dialogues : public RanchPeople
{
protected:
    Dialogues()
    {
        Core::RegisterEngineScriptApi(Core::GetLuaState());
        // The script functions are replaced by ones that write to the journal, so a spoken phrase
        // or a started tree can be checked as text. PersOnClick reads the pair and the clicked
        // person from the message's variables.
        RunLuaString("function Tom_TalkActionById(id) NoteCheckSound('Tom ' .. id) end\n"
                     "function Vurir_TalkActionById(id) NoteCheckSound('Vurir ' .. id) end\n"
                     "function Dog_TalkActionById(id) NoteCheckSound('Dog ' .. id) end\n"
                     "function Linda_TalkActionById(id) NoteCheckSound('Linda ' .. id) end\n"
                     "function Dialog_Logic(name) NoteCheckSound('Dialog ' .. name) end\n"
                     "function PersOnClick(m) local v = m:getVariables()\n"
                     "  NoteCheckSound('Click ' .. v:getString('personDialog') .. ' ' .. v:getString('onClick')) end\n");
    }

    // The XML must be on disk before Ranch runs, as the trees are loaded while the ranch is built.
    // A second call builds the ranch anew, so a reference from an earlier call must not be used
    // after it. At level 1 everything is bought, at level 0 nothing is.
    PersController& With(const std::string& xml, int level = 1)
    {
        filestest::WriteFile(folder.path / "DialogSettings.xml", xml);
        Ranch(level);
        return garden->persController;
    }
    // Messages go to the garden and not straight to the controller, so the forwarding between them
    // is tested as well.
    void Send(const char* name, const char* person)
    {
        garden->AcceptMessage(Message(name, person));
    }
    // The lines given since the last call.
    Strings Said()
    {
        // The prefix "CheckSound " has 11 characters, so "CheckSound Tom Hi" becomes "Tom Hi".
        Strings said;
        for (const std::string& line : Lines("CheckSound "))
            said.push_back(line.substr(11));
        // The whole journal is emptied, not just the phrases, so any other lines a test needs must
        // be read before this call.
        Journal().clear();
        return said;
    }
    static PeopleParent& TomP() { return *tomInstance; }
    // This is the person the scripts and messages call "Vurir".
    static PeopleParent& Hand() { return *littlePeopleInstance; }
    static PeopleParent& DogP() { return *dogInstance; }
    static PeopleParent& LindaP() { return *lindaInstance; }
};

TEST_F(Dialogues, TheTreesAreReadSortedAndTheFirstOfANameStays)
{
    PersController& c = With(R"(<Dialog>
      <A name="One"><Vertex numVertex="5" textId="b" lastPhrase="TRUE"/><Vertex numVertex="-1" textId="a" lastPhrase="true">
        <OtherVertex num="0" weight="2" nameTree="Two"><Term nameObject="Bench" isExist="true"/></OtherVertex>
        <OtherVertex weight="2"/>
        <OtherVertex num="1" weight="1"><Term nameObject="Bench"/></OtherVertex></Vertex>
        <Vertex textId="no number" lastPhrase="true"/></A>
      <B name="One"><Vertex numVertex="0" textId="late" lastPhrase="true"/></B>
      <C><Vertex numVertex="0" textId="nameless" lastPhrase="true"/></C>
      <Two name="Two"/>
    </Dialog>)");
    ASSERT_EQ(c.trees.size(), 2u);
    const std::vector<DialogVertex>& one = c.trees.at("One");
    ASSERT_EQ(one.size(), 2u);
    // Vertex -1 comes before vertex 5 although it is written after it.
    EXPECT_EQ(one[0].textId, "a");
    EXPECT_TRUE(one[0].lastPhrase);
    EXPECT_FALSE(one[1].lastPhrase); // only the exact "true"
    // The link without num and the one with half a term are left out.
    ASSERT_EQ(one[0].links.size(), 1u);
    EXPECT_EQ(one[0].links[0].nameTree, "Two");
    EXPECT_EQ(one[0].links[0].terms, (std::map<std::string, bool>{{"Bench", true}}));
    // A tree without vertices is still kept under its name.
    EXPECT_TRUE(c.trees.at("Two").empty());
    // The three are the link without num, the term without isExist and the vertex without
    // numVertex.
    EXPECT_EQ(LogCount("lacks"), 3);
    EXPECT_EQ(LogCount("without a name"), 1);

    // Text that does not parse keeps the trees.
    std::vector<char> broken{'<', 'D', 'i'};
    EXPECT_FALSE(c.LoadDialogsText(broken, "broken"));
    EXPECT_EQ(c.trees.size(), 2u);
}

TEST_F(Dialogues, APairWaitsForBothThenSpeaksToTheLastPhrase)
{
    PersController& c = With(kPairTree);
    garden->StartDialog("Talk", 0, "Vurir_Tom");
    EXPECT_EQ(c.dialogState, 1);
    EXPECT_EQ(c.pairKind, PersController::VurirTom);
    EXPECT_EQ(Hand().dialogSide, 1);
    EXPECT_EQ(TomP().dialogSide, 1);
    // The journal is read directly here because Said would drop this line and clear it.
    EXPECT_EQ(Lines("Tom Finish"), (Strings{"Tom Finish 1"}));

    Journal().clear();
    Send("PersReadyToDialog", "Vurir");
    EXPECT_EQ(c.dialogState, 2);
    // The first to be ready gets an endless action, which holds him until the partner is ready
    // too.
    ASSERT_FALSE(Hand().actions.empty());
    EXPECT_TRUE(Hand().actions.back().endless);
    // The dog is no part of it.
    Send("PersReadyToDialog", "Dog");
    EXPECT_EQ(c.dialogState, 2);
    EXPECT_TRUE(DogP().actions.empty());
    EXPECT_EQ(Said(), Strings{});

    Send("PersReadyToDialog", "Tom");
    // A pair goes from 1 at the start to 2 with one person ready and 4 when both are; 3 is used by
    // the trio alone.
    EXPECT_EQ(c.dialogState, 4);
    EXPECT_EQ(c.phraseCounter, 1);
    EXPECT_EQ(Said(), (Strings{"Vurir Hi", "Tom Hi"}));
    // The end of the phrase's action sends the message that moves the dialogue on, naming the
    // person whose action it was.
    EXPECT_EQ(Hand().actions.back().endMessages.back().message.getData(), "Vurir");
    EXPECT_TRUE(Hand().actions.back().endMessages.back().message.is("FinishDialogAction"));

    // One person's finish is enough to bring both to the next phrase.
    Send("FinishDialogAction", "Vurir");
    EXPECT_EQ(c.phraseCounter, 2);
    // A link's num is a place in the sorted list, not a numVertex. "Hi" has number 1 but place 0,
    // so its link to 1 leads to "Bye", which has number 2.
    EXPECT_EQ(c.currentVertex, 1);
    EXPECT_EQ(Said(), (Strings{"Vurir Bye", "Tom Bye"}));

    Send("FinishDialogAction", "Tom");
    EXPECT_EQ(c.dialogState, 0);
    EXPECT_EQ(Hand().dialogSide, 0);
    EXPECT_EQ(TomP().dialogSide, 0);
    // Said emptied the journal before the last finish, so this covers just the ending: a pair
    // without the dog leaves it alone.
    EXPECT_EQ(Lines("Dog Finish"), Strings{});
    // Nothing more happens once it is over.
    Send("FinishDialogAction", "Tom");
    EXPECT_EQ(Said(), Strings{});
}

TEST_F(Dialogues, TheTrioCountsItsReadyPersonsAndFacesLinda)
{
    PersController& c = With(kPairTree);
    // The places are set before the start because facing is worked out from them: Vurir at 200 is
    // left of Tom at 300, and Linda shares Tom's place.
    TomP().x = 300.0f;
    Hand().x = 200.0f;
    LindaP().x = 300.0f;
    garden->StartDialog("Talk", 0, "Linda");
    EXPECT_EQ(LindaP().dialogSide, 1);
    std::vector<int> states;
    for (const char* person : {"Tom", "Vurir", "Linda"}) {
        Send("PersReadyToDialog", person);
        states.push_back(c.dialogState);
    }
    EXPECT_EQ(states, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(Said(), (Strings{"Tom Hi", "Vurir Hi", "Linda Hi"}));
    // Vurir is left of Tom; Linda is not right of Tom.
    EXPECT_EQ(Hand().dialogSide, 1);
    EXPECT_EQ(TomP().dialogSide, 2);
    EXPECT_EQ(LindaP().dialogSide, 1);

    Send("FinishDialogAction", "Linda");
    // The first phrase was given to Tom before Vurir, the later one to Vurir before Tom; the order
    // is part of what is checked.
    EXPECT_EQ(Said(), (Strings{"Vurir Bye", "Tom Bye", "Linda Bye"}));
    Send("FinishDialogAction", "Linda");
    EXPECT_EQ(c.dialogState, 0);
    EXPECT_EQ(LindaP().dialogSide, 0);
    // Unlike a pair, the trio also finishes the dog when it ends, though the dog had no phrase.
    EXPECT_EQ(Lines("Dog Finish"), (Strings{"Dog Finish 1"}));
}

TEST_F(Dialogues, EqualPlacesFaceTheFirstNamedRight)
{
    PersController& c = With(kPairTree);
    for (const char* pair : {"Vurir_Tom", "Vurir_Dog", "Tom_Dog"}) {
        TomP().x = Hand().x = DogP().x = 100.0f;
        // The pair is started over the one still running from the round before, without ending it
        // first.
        c.StartDialogBetween(pair, "Talk", 0);
        Send("UpdateDialogState", "");
        // The persons are taken from the pair's name: a leading "Tom" makes Tom the first, and
        // "Dog" anywhere makes the dog the second.
        PeopleParent& first = std::string(pair).compare(0, 3, "Tom") == 0 ? TomP() : Hand();
        PeopleParent& second = std::string(pair).find("Dog") != std::string::npos ? DogP() : TomP();
        EXPECT_EQ(first.dialogSide, 1) << pair;
        EXPECT_EQ(second.dialogSide, 2) << pair;
    }
    // A pair named otherwise keeps the last pair.
    c.StartDialogBetween("Vurir_Linda", "Talk", 0);
    EXPECT_EQ(c.pairKind, PersController::TomDog);
}

TEST_F(Dialogues, TheNextPhraseByWeightAmongTheLinksWhoseTermsHold)
{
    PersController& c = With(kPairTree);
    DialogVertex weights;
    // The nums 10 to 12 differ from the links' places 0 to 2, which shows that NextVertex returns
    // the place of the link and not its num.
    for (int w : {0, 3, 1}) {
        OtherVertex link;
        link.num = static_cast<int>(weights.links.size()) + 10;
        link.weight = w;
        weights.links.push_back(link);
    }
    // r = draw / 32768 * 4: the weight-0 link only at r 0, then up to 3 the
    // second, the rest the third.
    const struct {
        unsigned seed;
        int link;
    } draws[] = {{2708534849u, 0}, {3536188993u, 1}, {1, 1}, {7540, 2}};
    for (const auto& d : draws) {
        // Seeding twice lets the test see the draw that NextVertex is about to use. With weights
        // 0, 3 and 1 a draw of 24576 gives r = 3 and still takes the second link; 24577 is the
        // first to take the third.
        SeedRandom(d.seed);
        const int draw = RandomDraw();
        SeedRandom(d.seed);
        EXPECT_EQ(c.NextVertex(weights), d.link) << draw;
        if (d.link == 2)
            EXPECT_GT(draw * 4.0f / 32768.0f, 3.0f);
    }

    // Everything is bought: the link that wants no bench is never taken.
    DialogVertex terms;
    OtherVertex noBench;
    noBench.num = 4;
    // If the excluded link's weight still counted, it would win about 1000 draws in 1001, so 49
    // seeds would show it.
    noBench.weight = 1000;
    noBench.terms["Bench"] = false;
    OtherVertex any;
    any.num = 5;
    any.weight = 1;
    terms.links = {noBench, any};
    for (unsigned seed = 1; seed < 50; ++seed) {
        SeedRandom(seed);
        EXPECT_EQ(c.NextVertex(terms), 1);
    }
    // Nothing bought: a link that wants the bench is none; with no link
    // left the first is taken, reported.
    With(kPairTree, 0);
    terms.links = {noBench};
    terms.links[0].terms["Bench"] = true;
    terms.textId = "Where";
    EXPECT_EQ(garden->persController.NextVertex(terms), 0);
    EXPECT_EQ(LogCount("No next vertex in dialog: Where"), 1);
}

TEST_F(Dialogues, BrokenTreesAreReportedAndEndTheDialogue)
{
    const char xml[] = R"(<Dialog>
      <T name="Out"><Vertex numVertex="0" textId="o" lastPhrase="false"><OtherVertex num="7" weight="1"/></Vertex></T>
      <T name="Away"><Vertex numVertex="0" textId="a" lastPhrase="false"><OtherVertex num="0" weight="1" nameTree="Nowhere"/></Vertex></T>
      <T name="Dead"><Vertex numVertex="0" textId="d" lastPhrase="false"/></T>
    </Dialog>)";
    const struct Case {
        const char* tree;
        int vertex;
        const char* report;
    } cases[] = {
        {"Missing", 0, "No Such DialogTree: Missing"},
        {"Out", -1, "No vertex -1 in dialog tree: Out"},
        {"Out", 99, "No vertex 99 in dialog tree: Out"},
        {"Out", 0, "No vertex 7 in dialog tree: Out"},
        {"Away", 0, "No Such DialogTree: Nowhere"},
        {"Dead", 0, "No next vertex in dialog: d"},
    };
    // The same messages are sent in every case, even if the dialogue has already ended by then, so
    // the late ones must change nothing. The six reports differ, so a count of 1 also shows that
    // they did not repeat the report.
    for (const Case& k : cases) {
        PersController& c = With(xml);
        c.StartDialogTree(k.tree, k.vertex);
        Send("PersReadyToDialog", "Vurir");
        Send("PersReadyToDialog", "Tom");
        Send("FinishDialogAction", "Tom");
        EXPECT_EQ(c.dialogState, 0) << k.tree << k.vertex;
        EXPECT_EQ(Hand().dialogSide, 0) << k.tree << k.vertex;
        EXPECT_EQ(TomP().dialogSide, 0) << k.tree << k.vertex;
        EXPECT_EQ(LogCount(k.report), 1) << k.report;
    }
}

TEST_F(Dialogues, AClickInADialogueEndsItAndTellsTheScript)
{
    PersController& c = With(kPairTree);
    garden->StartDialog("Talk", 0, "Tom_Dog");
    EXPECT_EQ(TomP().talkActive, 1);
    // What the start wrote is dropped, so the lines below come from the click.
    Journal().clear();
    Send("ClickInDialog", "Dog");
    EXPECT_EQ(c.dialogState, 0);
    EXPECT_EQ(TomP().dialogSide, 0);
    EXPECT_EQ(c.activePerson, "NoBody");
    EXPECT_EQ(Lines("CheckSound Click"), (Strings{"CheckSound Click Tom_Dog Dog"}));
    // "AllFinishDialog" ends it too.
    garden->StartDialog("Talk", 0, "Vurir_Dog");
    Send("AllFinishDialog", "");
    EXPECT_EQ(c.dialogState, 0);
    EXPECT_EQ(Hand().dialogSide, 0);
}

TEST_F(Dialogues, WithoutTheDogItsPairsSkipIt)
{
    PersController& c = With(kPairTree);
    // Loading again with a null dog replaces the persons the ranch had given.
    c.LoadDialogs(tomInstance, littlePeopleInstance, nullptr, lindaInstance);
    c.StartDialogBetween("Vurir_Dog", "Talk", 0);
    Send("PersReadyToDialog", "Vurir");
    // The missing dog's ready message still counts, otherwise Vurir would wait for ever.
    Send("PersReadyToDialog", "Dog");
    EXPECT_EQ(Said(), (Strings{"Vurir Hi"}));
    Send("FinishDialogAction", "Vurir");
    Send("FinishDialogAction", "Vurir");
    EXPECT_EQ(c.dialogState, 0);
}

TEST_F(Dialogues, TheTreeListStartsTheTreePressedOn)
{
    // The trees are listed by name, so C, A, B in the file show as A, B, C from the top.
    PersController& c = With("<Dialog><t name=\"C\"/><t name=\"A\"/><t name=\"B\"/></Dialog>");
    // Rows are 20 apart going down from y 700, and the scroll is added to the row: at y 700 a
    // scroll of 2 gives C, and 3 is past the end. A press at x 210 is beside the rows but still
    // inside the list's area.
    const struct Case {
        IPoint point;
        int scroll;
        const char* started; // null: not taken
    } cases[] = {
        {IPoint(60, 700), 0, "A"},   {IPoint(60, 680), 0, "B"},  {IPoint(60, 660), 0, "C"},
        {IPoint(60, 640), 0, nullptr}, {IPoint(60, 720), 0, "A"}, {IPoint(210, 700), 0, nullptr},
        {IPoint(60, 700), 2, "C"},   {IPoint(60, 700), 3, nullptr}, {IPoint(1001, 700), 0, nullptr},
        {IPoint(60, 49), 0, nullptr}, {IPoint(60, 721), 0, nullptr}, {IPoint(50, 50), 0, nullptr},
    };
    for (const Case& k : cases) {
        Journal().clear();
        // The list is shown again for each case because a press inside its area hides it, whether
        // or not a tree was hit.
        c.editorShown = true;
        c.editorListOffset = k.scroll;
        EXPECT_EQ(c.EditorMouseDown(k.point), k.started != nullptr) << k.point.x << "," << k.point.y;
        const bool inside = k.point.x <= 1000 && k.point.y >= 50 && k.point.y <= 720;
        // A press outside leaves the list open. The last case is inside, which is what leaves it
        // hidden for the check after the loop.
        EXPECT_EQ(c.editorShown, !inside);
        EXPECT_EQ(Lines("CheckSound Dialog"),
                  k.started ? Strings{std::string("CheckSound Dialog ") + k.started} : Strings{});
    }
    // Hidden, it takes nothing; "ShowEditor" shows it at any state, and the
    // ranch hands it presses first in developer mode.
    EXPECT_FALSE(c.EditorMouseDown(IPoint(60, 700)));
    c.AcceptMessage(Message("ShowEditor"));
    EXPECT_TRUE(c.editorShown);
    gameInfo.setGlobalBool("DevMode", true);
    Journal().clear();
    // The press is at B's row, with the scroll at 0 since the last case.
    garden->MouseDown(IPoint(60, 680));
    EXPECT_EQ(Lines("CheckSound Dialog"), (Strings{"CheckSound Dialog B"}));
}

} // namespace
