// The ranch's developer keys: where a key press goes by mode and editor
// mode, the command keys, the aura and placing editors, the catalogue's
// reload, and the premium purchase file the editor writes back.
#include "RanchPeopleFixture.h"

#include "app/Input.h"
#include "core/Message.h"
#include "render/Texture.h"

#include <filesystem>

namespace {

using namespace ranchpeople;
using Lines_t = std::vector<std::string>;

// This is a plain key code for the held state. In the key messages below, letters and digits come
// as their character codes, and keys such as F6 as negative numbers.
const int kShift = 16;

// Tests send keys through Key() and look at three places: the journal for what was called, the
// message queue for what was posted, and the garden's own fields for what the editor changed.
class DevKeys : public RanchPeople
{
protected:
    DevKeys()
    {
        gameInfo.setGlobalBool("DevMode", true);
        // These Lua functions write into the same journal through NoteCheckSound. A script call
        // therefore shows as a line such as "CheckSound track 97" for the key 'a'.
        RunLuaString("function PlayGardenTrackOnKey(k) NoteCheckSound('track ' .. k) end "
                     "function StartNextGardenTrack() NoteCheckSound('next track') end "
                     "function Dialog_Logic(w) NoteCheckSound('dialog ' .. w) end");
        // The queue belongs to the whole process, so messages from an earlier test could satisfy
        // Queued().
        Core::messageManager.ClearAll();
    }
    ~DevKeys() override
    {
        // Shift, premium mode and the queue outlive the fixture. Resetting them here works even
        // when a failed ASSERT leaves a test in the middle.
        Core::InputState::SetKeyDown(kShift, false);
        gameInfo.SetPremiumMode(false);
        Core::messageManager.ClearAll();
    }
    Lines_t Key(int code)
    {
        Journal().clear();
        // The key code travels as decimal text, as the garden expects it; the journal then holds
        // the effects of this one key.
        garden->AcceptMessage(Message("KeyPress", std::to_string(code)));
        return Journal();
    }
    static bool Has(const Lines_t& lines, const std::string& line)
    {
        // The whole line must match, so "KeyPress 9" would not be found in "KeyPress 97".
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    GardenObject* Obj(const std::string& name) { return garden->objects.at(name); }
    static bool Queued(const std::string& name)
    {
        // Posted messages wait in the queue and leave no journal line until they are delivered, so
        // they are looked up here.
        for (const Message& m : Core::messageManager.queued())
            if (m.is(name))
                return true;
        return false;
    }
};

TEST_F(DevKeys, WhoHearsAKeyByModeAndEditorMode)
{
    Ranch();
    // The quest item and the search probe give those two receivers something that can hear a key;
    // without them the quest and search columns could not come true.
    LoadQuestItem();
    ranchtest::AddSearchProbe(*garden);
    // In the table the persons hear keys in modes 0 and 2 unless the placing editor (editor mode
    // 2) is on. The script hears them outside mode 3, and in mode 3 the search is the sole
    // listener whatever the editor mode.
    const struct Case {
        int mode, editorMode, key;
        bool persons, quest, search, script;
    } cases[] = {
        // F6 (-117) makes the quest tell every item; F4 (-115) is kept from it.
        {0, 0, 'a', true, false, false, true},   {2, 0, -117, true, true, false, true},
        {2, 0, -115, true, false, false, true},  {2, 1, -117, true, true, false, true},
        {2, 2, -117, false, false, false, true}, {3, 0, 'a', false, false, true, false},
        {3, 2, -115, false, false, true, false},
    };
    for (const Case& c : cases) {
        garden->mode = c.mode;
        garden->editorMode = c.editorMode;
        const Lines_t heard = Key(c.key);
        const std::string k = std::to_string(c.key);
        const std::string where = std::to_string(c.mode) + "/" + std::to_string(c.editorMode) + "/" + k;
        EXPECT_EQ(Has(heard, "To LittlePeople KeyPress " + k), c.persons) << where;
        EXPECT_EQ(Has(heard, "To Tom KeyPress " + k), c.persons) << where;
        EXPECT_EQ(Has(heard, "To Dog KeyPress " + k), c.persons) << where;
        EXPECT_EQ(Has(heard, "Quest Message QItem KeyPress"), c.quest) << where;
        EXPECT_EQ(Has(heard, "ISpy Message KeyPress"), c.search) << where;
        EXPECT_EQ(Has(heard, "CheckSound track " + k), c.script) << where;
        // Never the default route to every object.
        EXPECT_FALSE(Has(heard, "To BedsOld KeyPress " + k)) << where;
        // The order is checked only where the persons hear the key: otherwise both searches give
        // end(), and end() is not less than itself.
        if (c.persons) {
            const auto hand = std::find(heard.begin(), heard.end(), "To LittlePeople KeyPress " + k);
            const auto tom = std::find(heard.begin(), heard.end(), "To Tom KeyPress " + k);
            EXPECT_LT(hand, tom) << where;
        }
    }
}

TEST_F(DevKeys, TheScreensaverEndsOnAKeyAndTheWorkGoesOn)
{
    Ranch();
    gameInfo.SetScreenSaverMode(true);
    Key('>');
    // The key '>' flips `devToggle`, which makes it a visible sign of whether the key was acted
    // on. Here the press is logged and closes the window, but the toggle stays as it was.
    EXPECT_FALSE(garden->devToggle);
    EXPECT_NE(log.Text().find("Garden key press"), std::string::npos);
    EXPECT_TRUE(Queued("CloseWindow"));
    // The CloseWindow of the first press must go, or the last check below would find it.
    Core::messageManager.ClearAll();
    gameInfo.setGlobalBool("ScreensaverFromGame", true);
    // Started from the game, the screensaver ends its preview instead of closing the window, and
    // the key still does its work.
    Key('>');
    EXPECT_TRUE(garden->devToggle);
    EXPECT_TRUE(Queued("ExitScreenSaverPreview"));
    EXPECT_FALSE(Queued("CloseWindow"));
    // The fixture's destructor does not reset this mode, so the test has to.
    gameInfo.SetScreenSaverMode(false);
}

TEST_F(DevKeys, CommandKeys)
{
    Ranch();
    EXPECT_TRUE(Has(Key('m'), "CheckSound next track"));
    // The ranch hand's current behaviour is finished along with starting the test dialog.
    const Lines_t u = Key('u');
    EXPECT_TRUE(Has(u, "LittlePeople Finish 1"));
    EXPECT_TRUE(Has(u, "CheckSound dialog Test"));

    // A test rain starts at once and leaves rain switched off as it was.
    garden->rainEnabled = false;
    Key('z');
    EXPECT_TRUE(garden->IsRaining());
    // Whether it rains and whether rain is enabled are separate states: the key starts the first
    // without touching the second.
    EXPECT_FALSE(garden->rainEnabled);
    EXPECT_FLOAT_EQ(garden->rainDuration, 40.0f);
}

TEST_F(DevKeys, ETwiceWithShiftTheFirstTimeEditsAurasThenEndsTheEditor)
{
    Ranch();
    // Shift is read from the input state at the moment of the key, so it must be held before Key()
    // and released after it.
    Core::InputState::SetKeyDown(kShift, true);
    Key('e');
    EXPECT_EQ(garden->editorMode, 1);
    Core::InputState::SetKeyDown(kShift, false);
    garden->editorSelection.push_back(Obj("BedsOld"));
    // The capital letter works like the small one. While an editor is on, the key closes it and
    // drops the selection; only from editor mode 0 does Shift choose between auras (1) and placing
    // (2).
    Key('E');
    EXPECT_EQ(garden->editorMode, 0);
    EXPECT_TRUE(garden->editorSelection.empty());
    Key('e');
    EXPECT_EQ(garden->editorMode, 2);
}

TEST_F(DevKeys, TheAuraEditorWalksTheActiveObjectsWithAnAuraAndMovesTheAura)
{
    Ranch();
    Render::Texture aura;
    // A non-null aura texture is what lets an object into the walk.
    for (const char* name : {"BedsOld", "FenceOld", "HiveOld", "RoadOld"})
        Obj(name)->auraTexture = &aura;
    // An inactive object is passed over though it has an aura, which leaves the ring BedsOld,
    // FenceOld, RoadOld.
    Obj("HiveOld")->SetActive(false);
    garden->editorMode = 1;
    // No selection: the one after the first.
    Key(-33);
    // The selection is read by index from here on, so an empty one must end the test.
    ASSERT_EQ(garden->editorSelection.size(), 1u);
    EXPECT_EQ(garden->editorSelection[0]->GetName(), "FenceOld");
    Key(-33);
    EXPECT_EQ(garden->editorSelection[0]->GetName(), "RoadOld");
    Key(-33);
    EXPECT_EQ(garden->editorSelection[0]->GetName(), "BedsOld");
    // From BedsOld, the first of the ring, a step back wraps round to RoadOld.
    Key(-34);
    EXPECT_EQ(garden->editorSelection[0]->GetName(), "RoadOld");

    GardenObject* road = garden->editorSelection[0];
    road->posAura = IPoint(10, 10);
    // Traced from (10, 10): -37 twice takes x to 8 and -39 brings it back to 9; -38 raises y to 11
    // and -40 twice lowers it to 9. The up arrow thus adds to y.
    for (int key : {-37, -37, -38, -39, -40, -40})
        Key(key);
    EXPECT_EQ(road->posAura, IPoint(9, 9));
    // Two selected: the arrows leave the auras alone.
    garden->editorSelection.push_back(Obj("BedsOld"));
    Key(-37);
    EXPECT_EQ(road->posAura, IPoint(9, 9));
}

TEST_F(DevKeys, ThePlacingEditorMovesChangesDepthAndReturnsToTheOrigin)
{
    Ranch();
    garden->editorMode = 2;
    // Without a selection the keys do nothing.
    for (int key : {-33, -34, -37, -66, -27})
        Key(key);
    EXPECT_TRUE(garden->editorSelection.empty());

    GardenObject* bed = Obj("BedsOld");
    bed->x = 100.0f;
    bed->y = 200.0f;
    bed->yBound = 10.0f;
    garden->editorSelection = {bed};
    // Without Shift the arrows change the depth `yBound` and not the place; x and y are compared
    // further down with the Shift presses alone.
    for (int key : {-37, -39, -39, -38, -38, -40})
        Key(key);
    EXPECT_FLOAT_EQ(bed->yBound, 27.0f);
    Core::InputState::SetKeyDown(kShift, true);
    // With Shift the arrows move the object by one: -37 twice takes x from 100 to 98, and -38
    // raises y from 200 to 201. The depth is not compared again after this.
    for (int key : {-37, -37, -38})
        Key(key);
    Core::InputState::SetKeyDown(kShift, false);
    EXPECT_FLOAT_EQ(bed->x, 98.0f);
    EXPECT_FLOAT_EQ(bed->y, 201.0f);

    // The key switches between two depths. In these rows 999 and below go to 1000, and values
    // above 999 go to 0, so 999.5 already counts as the upper state.
    const struct {
        float before, after;
    } depths[] = {{999.0f, 1000.0f}, {1000.0f, 0.0f}, {999.5f, 0.0f}, {-3.0f, 1000.0f}};
    for (const auto& d : depths) {
        bed->yBound = d.before;
        Key(-66);
        EXPECT_FLOAT_EQ(bed->yBound, d.after) << d.before;
    }

    // The object moves by the difference to the origin cut to a whole number, not onto the origin
    // itself. A place in whole numbers therefore stays in whole numbers.
    garden->editorOriginX = 90.7f;
    garden->editorOriginY = 190.2f;
    garden->mouseHeld = true;
    Key(-27);
    EXPECT_FLOAT_EQ(bed->x, 91.0f);   // 98 + trunc(-7.3)
    EXPECT_FLOAT_EQ(bed->y, 191.0f);  // 201 + trunc(-10.8)
    // Returning to the origin also ends the drag, or the held mouse could go on moving the object.
    EXPECT_FALSE(garden->mouseHeld);
}

TEST_F(DevKeys, PageUpFollowsTheEditingOrderWithChildrenAndPassesInactiveOnes)
{
    Ranch();
    garden->editorMode = 2;
    GardenObject* parent = Obj("BedsOld");
    // The child exists only in its parent's list and not in the garden's map, so the walk has to
    // look into `children` to find it.
    Thing* child = new Thing("BedsChild");
    child->SetActive(true);
    parent->children.push_back(child);
    Obj("BedsP1Extra")->SetActive(false);
    // Ball comes right before BedsOld by name, so the first step lands on the parent.
    garden->editorSelection = {Obj("Ball")};
    // A child follows its parent before the next object of the map. BedsP1Extra would stand
    // between BedsChild and BedsP1Mex, but it is inactive.
    const char* expected[] = {"BedsChild", "BedsP1Mex", "BedsP2Amer"};
    Key(-33);
    EXPECT_EQ(garden->editorSelection[0]->GetName(), "BedsOld");
    for (const char* name : expected) {
        Key(-33);
        EXPECT_EQ(garden->editorSelection[0]->GetName(), name);
    }
    // From BedsP2Amer the way back is BedsP1Mex, then BedsChild: the inactive object is passed
    // over in this direction too.
    Key(-34);
    Key(-34);
    EXPECT_EQ(garden->editorSelection[0]->GetName(), "BedsChild");
    // Wrapping at the ends.
    const std::string last = garden->objects.rbegin()->first;
    // One step past the last object must give the first, and one step back must give the last
    // again.
    garden->editorSelection = {garden->objects.rbegin()->second};
    Key(-33);
    EXPECT_EQ(garden->editorSelection[0]->GetName(), garden->objects.begin()->first);
    Key(-34);
    EXPECT_EQ(garden->editorSelection[0]->GetName(), last);
}

TEST_F(DevKeys, DigitsSetTheLevelOfTheKindsNamingTheObjectClamped)
{
    Ranch(1);
    garden->editorMode = 2;
    GardenObject* parent = Obj("BedsP1Mex");
    // No purchase names the child itself; the kind is found through its parent BedsP1Mex, so the
    // digit sets the level of kind 0.
    Thing* child = new Thing("BedsSprout");
    parent->children.push_back(child);
    garden->editorSelection = {child};
    Key('3');
    EXPECT_EQ(garden->purchaseKinds[0].level, 3);
    // A kind that does not name the selected object keeps the level given by Ranch(1).
    EXPECT_EQ(garden->purchaseKinds[1].level, 1);
    Key('5');
    EXPECT_EQ(garden->purchaseKinds[0].level, 3);  // four levels: 0..3
    Key('0');
    EXPECT_EQ(garden->purchaseKinds[0].level, 0);
    // The tree hears of it even without a selection.
    garden->editorSelection.clear();
    // The level stays 0, so without a selection a digit changes no purchase of this kind.
    Key('2');
    EXPECT_EQ(garden->purchaseKinds[0].level, 0);
}

TEST_F(DevKeys, YReloadsTheObjectsAndEmptiesTheSelectionABadFileChangesNothing)
{
    Ranch();
    // The object's address tells a reload from none: objects that were kept have the same one,
    // while a successful reload makes new objects.
    GardenObject* before = Obj("BedsOld");
    garden->editorSelection = {before};
    garden->editorHovered = before;
    // The file breaks off inside a tag. The reading must fail before the old objects are given up,
    // so both the object and the selection are still there afterwards.
    filestest::WriteFile(folder.path / "Purchases.xml", "<Ranch><Objects><Object name='Broken'");
    Key('y');
    EXPECT_EQ(Obj("BedsOld"), before);
    EXPECT_EQ(garden->editorSelection.size(), 1u);
    EXPECT_NE(log.Text().find("the ranch stays as it is"), std::string::npos);

    // A missing file is handled like a broken one: the ranch keeps what it has.
    std::filesystem::remove(folder.path / "Purchases.xml");
    Key('y');
    EXPECT_EQ(Obj("BedsOld"), before);

    filestest::WriteFile(folder.path / "Purchases.xml", Catalogue());
    Key('y');
    EXPECT_NE(Obj("BedsOld"), before);
    // The selection and the hovered object are plain pointers into the replaced objects, so
    // keeping them over a reload would leave them dangling.
    EXPECT_TRUE(garden->editorSelection.empty());
    EXPECT_EQ(garden->editorHovered, nullptr);
}

// ---- the premium purchase file ----------------------------------------------------------------

class PurchaseFile : public DevKeys
{
protected:
    std::filesystem::path File() const { return folder.path / "Premium" / "Purchases.xml"; }
    std::string Saved() const { return filestest::ReadText(File()); }
};

TEST_F(PurchaseFile, SavingTwiceGivesTheSameFileAndAnUnknownNameIsReportedAndKept)
{
    // The test catalogue with an old child under one object, an element no
    // object was made of, and a purchase the scene does not keep.
    std::string text = Catalogue();
    const std::string bed = "<Object name=\"BedsOld\" type=\"staticTexture\" x=\"1\" y=\"1\" yBound=\"0\"/>";
    const std::size_t at = text.find(bed);
    // The replacement depends on the exact text of this element; a catalogue that spells it
    // differently ends the test here.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, bed.size(),
                 "<Object name=\"BedsOld\" type=\"staticTexture\" x=\"1\" y=\"1\" yBound=\"0\"><Old/></Object>"
                 "<Object name=\"Nobody\" x=\"3\"/>");
    text.replace(text.find("<Purchases>"), 11, "<Purchases><Gone/>");
    filestest::WriteFile(File(), text);
    // Premium mode has to be on before Ranch() so that the garden reads from the premium folder,
    // and it must still be on when saving.
    gameInfo.SetPremiumMode(true);
    Ranch(2);
    // One value of each sort is changed: a place with a fraction, a depth and a purchase's pause.
    // The checks below look for them as "12.5", "1000" and "2.25", without padding zeros.
    Obj("BedsOld")->x = 12.5f;
    Obj("BedsOld")->yBound = 1000.0f;
    garden->purchaseKinds[0].buyPause = 2.25f;
    garden->SavePurchaseFile();
    const std::string first = Saved();
    // The second save starts from the file the first one wrote, so an element added twice or a
    // number printed differently would show here.
    garden->SavePurchaseFile();
    EXPECT_EQ(Saved(), first);

    EXPECT_NE(log.Text().find("Not find object name= \"Nobody\" (On save Premium\\Purchase.xml"), std::string::npos);
    EXPECT_NE(first.find("<Object name=\"Nobody\" x=\"3\""), std::string::npos);
    EXPECT_NE(first.find("x=\"12.5\""), std::string::npos);
    EXPECT_NE(first.find("yBound=\"1000\""), std::string::npos);
    // Children of an object's element are written anew, so the old child disappears, as does the
    // purchase the scene does not have. The unknown object's element is kept as it was.
    EXPECT_EQ(first.find("<Old"), std::string::npos);
    EXPECT_EQ(first.find("Gone"), std::string::npos);
    EXPECT_NE(first.find("<Purchase name=\"Beds\" buyPause=\"2.25\">"), std::string::npos);
    EXPECT_NE(first.find("<Object name=\"BedsP1Extra\""), std::string::npos);

    // The file reads back to the same catalogue.
    std::unique_ptr<ranchcontrol::TestGarden> again = std::make_unique<ranchcontrol::TestGarden>();
    // The sizes are compared first because the loop uses one index for both lists.
    ASSERT_EQ(again->purchaseKinds.size(), garden->purchaseKinds.size());
    for (std::size_t i = 0; i < again->purchaseKinds.size(); ++i) {
        EXPECT_EQ(again->purchaseKinds[i].name, garden->purchaseKinds[i].name);
        EXPECT_EQ(again->purchaseKinds[i].specimens, garden->purchaseKinds[i].specimens);
    }
    EXPECT_FLOAT_EQ(again->objects.at("BedsOld")->x, 12.5f);
}

TEST_F(PurchaseFile, AFileTheWriteBackWouldChangeIsNeitherReadNorWritten)
{
    // Each file reads differently through the editor's reading and printing
    // than through the ranch's: the ranch reads nothing of it, and saving
    // leaves it as it is (it once lost its catalogue).
    const std::string catalogue = Catalogue();
    const std::string closing = "</Purchase>";
    const struct Case {
        // `text` is the file as it stands on disk and `logged` is the part of the log that tells
        // why the ranch refused it; the two cases are refused for different reasons.
        std::string text, logged;
    } cases[] = {
        // The ranch's reader refuses text after the root; the editor's took it.
        {catalogue + "</R>\x97urchases></R>", "Error while parsing XML-file"},
        // A closing tag of another name: the ranch's reader does not look.
        {catalogue.substr(0, catalogue.find(closing)) + "</Purchas>" +
             catalogue.substr(catalogue.find(closing) + closing.size()),
         "would not be written back as it reads (the editor cannot read it"},
    };
    gameInfo.SetPremiumMode(true);
    for (const Case& c : cases) {
        filestest::WriteFile(File(), c.text);
        // The log also holds the earlier cases, so the searches below start where this case
        // begins.
        const std::size_t from = log.Text().size();
        Ranch(2);
        EXPECT_TRUE(garden->objects.empty()) << c.logged;
        EXPECT_TRUE(garden->purchaseKinds.empty()) << c.logged;
        EXPECT_NE(log.Text().find(c.logged, from), std::string::npos) << log.Text();
        // The garden is empty at this point, and saving it would replace the file with an empty
        // catalogue. It must remember that the reading failed and write nothing.
        garden->SavePurchaseFile();
        EXPECT_EQ(Saved(), c.text) << c.logged;
        EXPECT_NE(log.Text().find("was not read by the ranch; nothing is saved", from), std::string::npos)
            << c.logged;
        // The garden of this case goes before the next file is written and read.
        garden.reset();
    }
}

TEST_F(PurchaseFile, TheGamesOwnFilesComeBackAsTheyRead)
{
    for (const char* file : {"content/Premium/Purchases.xml", "content/Purchases.xml"}) {
        const std::string text = filestest::ReadText(std::filesystem::path(HM_SOURCE_DIR) / file);
        // A file that cannot be found would read as empty text and say nothing about the real one.
        ASSERT_FALSE(text.empty()) << file;
        std::string why;
        // The check works on the text alone and needs no garden; on failure `why` tells what would
        // not come back the same.
        EXPECT_TRUE(Garden::PurchaseTextKeeps(std::vector<char>(text.begin(), text.end()), why)) << file << ": " << why;
    }
}

TEST_F(PurchaseFile, EachObjectGoesBackIntoTheElementItWasMadeFrom)
{
    // A second element of a name the ranch left out, and an object read
    // from an element of another name.
    std::string text = Catalogue();
    const std::string bed = "<Object name=\"BedsOld\" type=\"staticTexture\" x=\"1\" y=\"1\" yBound=\"0\"/>";
    // The ranch leaves this second element out, yet its position and its extra attribute must
    // survive the save. Matching by name alone could put BedsOld's new x into the wrong element.
    const std::string second = "<Object name=\"BedsOld\" type=\"staticTexture\" x=\"7\" y=\"7\" yBound=\"0\" keep=\"yes\"/>";
    text.replace(text.find(bed), bed.size(),
                 bed + second + "<Stone name=\"Odd\" type=\"staticTexture\" x=\"2\" y=\"2\" yBound=\"0\"/>");
    filestest::WriteFile(File(), text);
    gameInfo.SetPremiumMode(true);
    Ranch(2);
    Obj("BedsOld")->x = 12.5f;
    Obj("Odd")->x = 30.0f;
    garden->SavePurchaseFile();
    const std::string saved = Saved();
    // The last two characters, "/>", are cut off before the search, so the way the writer closes
    // the element does not matter.
    EXPECT_NE(saved.find(second.substr(0, second.size() - 2)), std::string::npos) << saved;
    EXPECT_NE(saved.find("x=\"12.5\""), std::string::npos);
    const std::size_t odd = saved.find("<Stone name=\"Odd\"");
    ASSERT_NE(odd, std::string::npos);
    // The search is limited to the text from "<Stone" to its closing '>', so an x="30" in another
    // element cannot satisfy it.
    EXPECT_NE(saved.substr(odd, saved.find('>', odd) - odd).find("x=\"30\""), std::string::npos) << saved;
}

TEST_F(PurchaseFile, OutsidePremiumNothingIsWrittenAndAFailedWriteKeepsTheOldFile)
{
    const std::string original = "<Ranch><Objects/><Purchases/></Ranch>";
    filestest::WriteFile(File(), original);
    Ranch();
    // Premium mode is off, so saving leaves the file alone and the log names the mode it needs.
    garden->SavePurchaseFile();
    EXPECT_EQ(Saved(), original);
    EXPECT_NE(log.Text().find("ПРЕМИУМ"), std::string::npos);

    gameInfo.SetPremiumMode(true);
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directories(folder.path / "Premium" / "Purchases.xml.tmp" / "x");
    // The folder in the way is not empty, so it can neither be opened as a file nor removed like
    // one. The purchase file itself must stay untouched until the temporary one is complete.
    garden->SavePurchaseFile();
    EXPECT_EQ(Saved(), original);
    EXPECT_NE(log.Text().find("was not saved, the old file stays"), std::string::npos);
}

} // namespace
