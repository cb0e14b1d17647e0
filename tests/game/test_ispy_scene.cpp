// The hidden-object scene: reading the scene file into items and things to
// find, clicks, the idle hint, the flight of a found item, saving and
// restoring, and the developer's shift.
#include "ISpyTestSupport.h"

#include "ispy/ISpyItem.h"
#include "ispy/ISpyPurchase.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace ispytest;

namespace {

// Sorts the names so that a test can compare them without relying on the order of the entries,
// which nothing here promises. Sorting is by character code, so "Pear" comes before "cups".
std::vector<std::string> Names(const std::vector<PurchaseEntry>& entries)
{
    std::vector<std::string> names;
    for (const PurchaseEntry& e : entries)
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// An item that takes every click, as the clickable decorations do.
class ClickableDecoration : public ISpyItem
{
public:
    using ISpyItem::ISpyItem;
    // Answers true whatever the point, so an item placed first in the field keeps the press from
    // every item after it.
    bool OnClick(const IPoint&) override { return true; }
};

} // namespace

// The fixture adds one picture to what SceneTest sets up. Pointers got from Item() belong to the
// field and must be fetched again after another Load or a reload.
class ISpyScene : public SceneTest {
protected:
    // Scenes ask for this picture as "Box" while the shelf holds it as "GBox". It is 20 by 20, so
    // half of it, 10, is the offset behind many expected numbers below: a picture at x 100 has its
    // left edge at 90.
    ISpyScene() { shelf.Add("GBox", MaskPicture(20, 20)); }
};

// ---- reading the scene -------------------------------------------------------------

TEST_F(ISpyScene, AGroupMakesOneEntryWithEveryObjectAndTheTextsOfAllItsGroupsElements)
{
    // The group "cups" stands in two separate groups elements, so its texts must be gathered from
    // both and kept in file order.
    Load("<groups><group name='cups'><numeral value='a cup'/></group></groups>"
         "<groups><group name='cups'><numeral value='two cups'/></group></groups>"
         "<objects>" +
         Picture("cup1", 100, 100, "group='cups'") + Picture("pear", 200, 100, "name='Pear'") +
         Picture("cup2", 300, 100, "group='cups'") + Picture("plate", 400, 100, "group='plates'") +
         Picture("wall", 500, 100) + "</objects>");

    // All five pictures become items, but "wall" has neither name nor group and makes no entry.
    // That leaves "cups", "plates" and "Pear".
    ASSERT_EQ(field.items.size(), 5u);
    ASSERT_EQ(field.purchases.size(), 3u);
    // Looks entries up by name because their order is not part of what is tested.
    for (const PurchaseEntry& e : field.purchases) {
        if (e.name == "cups") {
            EXPECT_EQ(e.objectIds, (std::vector<std::string>{"cup1", "cup2"}));
            EXPECT_EQ(e.values, (std::vector<std::string>{"a cup", "two cups"}));
        } else if (e.name == "plates") {
            EXPECT_EQ(e.objectIds, std::vector<std::string>{"plate"});
            EXPECT_TRUE(e.values.empty()); // no texts: the list shows the name
        } else {
            EXPECT_EQ(e.name, "Pear");
            EXPECT_EQ(e.objectIds, std::vector<std::string>{"pear"});
        }
    }
    // Group members without a name are findable under the group's word.
    EXPECT_EQ(Item("cup1")->name, "include in group");
    EXPECT_NE(dynamic_cast<ISpyPurchase*>(Item("cup1")), nullptr);
    EXPECT_EQ(dynamic_cast<ISpyPurchase*>(Item("wall")), nullptr);
    // The count is of objects, not entries: two cups, the pear and the plate.
    EXPECT_EQ(field.level.count, 4); // four objects on offer
}

TEST_F(ISpyScene, ALevelGroupOffersOnlyWhatItsAssociationLists)
{
    // "farm" is spread over two association elements, and both must count. One lists a single
    // object, "pear", the other a group by its word, "cups"; "plum" belongs to another level group
    // and "plates" to none.
    Load("<associations><association name='farm'><numeral value='pear'/></association>"
         "<association name='farm'><numeral value='cups'/></association>"
         "<association name='town'><numeral value='plum'/></association></associations><objects>" +
             Picture("pear", 100, 100, "name='Pear'") + Picture("plum", 200, 100, "name='Plum'") +
             Picture("cup1", 300, 100, "group='cups'") + Picture("cup2", 350, 100, "group='cups'") +
             Picture("plate", 400, 100, "group='plates'") + "</objects>",
         "farm");
    EXPECT_EQ(Names(field.purchases), (std::vector<std::string>{"Pear", "cups"}));
    EXPECT_EQ(field.items.size(), 5u); // the others are still in the picture
    // The pear and the two cups; the plum and the plate no longer count.
    EXPECT_EQ(field.level.count, 3);

    // A level group without any association offers nothing. It does not fall back to offering
    // everything, as an empty level group does.
    Load("<objects>" + Picture("pear", 100, 100, "name='Pear'") + "</objects>", "nowhere");
    EXPECT_TRUE(field.purchases.empty());
    EXPECT_EQ(field.level.count, 0);
}

TEST_F(ISpyScene, TheCountFallsToTheObjectsOnOfferAndBoundsWhatIsHandedOut)
{
    std::string objects;
    for (int i = 0; i < 12; ++i)
        objects += Picture("p" + std::to_string(i), 10 * i, 100, "name='P" + std::to_string(i) + "'");
    // Asks for 20 with 12 on offer, so the count drops to 12.
    Load("<objects>" + objects + "</objects>", "", 20);
    EXPECT_EQ(field.level.count, 12);
    // A set, so that an object handed out twice would leave fewer than 12 ids at the end.
    std::set<std::string> handed;
    for (int i = 0; i < 12; ++i) {
        PurchaseEntry e = field.NextPurchase();
        ASSERT_EQ(e.objectIds.size(), 1u);
        handed.insert(e.objectIds[0]);
    }
    EXPECT_EQ(handed.size(), 12u);
    // With the count used up, the answer is an entry with an empty name, which callers must test
    // for.
    EXPECT_TRUE(field.NextPurchase().name.empty());

    // Now the count is the smaller number, 5 of 12. Loading again also starts the handing out
    // afresh, otherwise the 12 taken above would already exceed it.
    Load("<objects>" + objects + "</objects>", "", 5);
    EXPECT_EQ(field.level.count, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(field.NextPurchase().name.empty());
    EXPECT_TRUE(field.NextPurchase().name.empty());
    // Seven entries are still there, 12 less 5, so the empty answer above came from the count and
    // not from an empty list.
    EXPECT_EQ(field.purchases.size(), 7u);
}

TEST_F(ISpyScene, TheTutorialLevelSetsTheTutorialStep)
{
    Load("<associations><association name='quest_1'><numeral value='pear'/></association></associations>"
         "<objects>" +
             Picture("pear", 100, 100, "name='Pear'") + "</objects>",
         "quest_1");
    // The step is a global, not part of the field, so it is read here without going through the
    // scene.
    EXPECT_EQ(ISpyTutorialStep, "TrainISpyWay_Wait");
}

TEST_F(ISpyScene, AMissingSceneIsReportedAndLeavesTheSceneEmpty)
{
    // A scene is loaded first so that there is something to clear; an empty field afterwards then
    // shows that a failed load does not leave the old items behind.
    Load("<objects>" + Picture("pear", 100, 100, "name='Pear'") + "</objects>");
    ISpyLevelInfo level;
    level.path = "ispy\\nothing.xml";
    field.LoadScene(level);
    EXPECT_TRUE(field.items.empty());
    EXPECT_TRUE(field.purchases.empty());
    EXPECT_NE(log.Text().find("File ispy\\nothing.xml not found"), std::string::npos);
}

TEST_F(ISpyScene, PicturesLackingAttributesGetDefaultsAndThoseWithoutAnIdAreLeftOut)
{
    // Five pictures, of which two have no usable id, one empty and one absent. The other three
    // stay, though each lacks something else.
    Load("<objects><picture objectId='bare' textureId='Box'/>"
         "<picture objectId='nopic' x='5' y='5' angle='0' xZoom='0' yZoom='nan' alpha='255'/>"
         "<picture objectId='' textureId='Box' name='Gone'/><picture textureId='Box' name='Gone2'/>"
         "<picture objectId='ghost' textureId='Nothing' x='5' y='5' angle='0' xZoom='1' yZoom='1' alpha='255'/>"
         "</objects>");
    ASSERT_EQ(field.items.size(), 3u);
    ISpyItem* bare = Item("bare");
    EXPECT_EQ(bare->position, IPoint(0, 0));
    // The origin is the upper left corner: the position (0, 0) less half of the 20 by 20 picture.
    EXPECT_EQ(bare->origin, IPoint(-10, -10));
    EXPECT_EQ(bare->angle, 0.0f);
    EXPECT_EQ(bare->xZoom, 1.0f);
    EXPECT_EQ(bare->yZoom, 1.0f);
    EXPECT_EQ(bare->alpha, 1.0f);
    // A zoom that cannot be undone reads 1; without a picture nothing is hit.
    ISpyItem* nopic = Item("nopic");
    // The file says "0" here and "nan" for yZoom. Neither can be divided by, and a hit test has to
    // undo the zoom, so both are replaced by 1.
    EXPECT_EQ(nopic->xZoom, 1.0f);
    EXPECT_EQ(nopic->yZoom, 1.0f);
    EXPECT_EQ(nopic->texture, nullptr);
    EXPECT_FALSE(nopic->HitTest(IPoint(5, 5)));
    EXPECT_EQ(Item("ghost")->texture, nullptr);
    EXPECT_FALSE(Item("ghost")->HitTest(IPoint(5, 5)));
    // "Gone" and "Gone2" have names and would have made entries, so a picture left out for its id
    // must not reach the list either.
    EXPECT_TRUE(field.purchases.empty());
    const std::string text = log.Text();
    EXPECT_NE(text.find("has no x, y, angle, xZoom, yZoom, alpha"), std::string::npos);
    EXPECT_NE(text.find("without \"objectId\""), std::string::npos);
}

TEST_F(ISpyScene, ParentLinksThatLoopOrRunTooDeepAreRefused)
{
    // Builds the attributes element that hangs a picture from the given parent.
    auto child = [](const std::string& parent) {
        return std::string("<attributes parentID='") + parent + "'/>";
    };
    // Three bad links: a picture that is its own parent, two that name each other, and one whose
    // parent does not exist. "a" names "b" before "b" has appeared in the file, so links cannot be
    // settled while the pictures are being read one by one.
    std::string objects = Picture("self", 0, 0, "", "Box", child("self")) +
                          Picture("a", 0, 0, "", "Box", child("b")) + Picture("b", 0, 0, "", "Box", child("a")) +
                          Picture("lost", 0, 0, "", "Box", child("nobody"));
    // A chain of 40: c0 <- c1 <- ... <- c39.
    objects += Picture("c0", 0, 0);
    for (int i = 1; i < 40; ++i)
        objects += Picture("c" + std::to_string(i), 0, 0, "", "Box", child("c" + std::to_string(i - 1)));
    Load("<objects>" + objects + "</objects>");

    EXPECT_EQ(Item("self")->parent, nullptr);
    // The first link of the pair is kept and the second, which would close the loop, is dropped.
    // One bad link does not cost both pictures their parent.
    EXPECT_EQ(Item("a")->parent.get(), Item("b"));
    EXPECT_EQ(Item("b")->parent, nullptr); // would close the loop
    EXPECT_EQ(Item("lost")->parent, nullptr);
    // The name from the file is kept even though no parent was found for it.
    EXPECT_EQ(Item("lost")->parentName, "nobody");
    int longest = 0;
    for (auto& item : field.items) {
        int links = 0;
        // Counts the links up to the root. This walk, like any other that follows parent, ends
        // only if no loop was left in the scene.
        for (ISpyItem* at = item.get(); at->parent; at = at->parent.get())
            ++links;
        longest = std::max(longest, links);
        item->GetShadePoint(FPoint(0, 0), false); // ends
    }
    EXPECT_EQ(longest, ISpyField::kMaxParentDepth);
    // c1 to c32 have 1 to 32 links above them. c33 would have 33, so it becomes a root itself, and
    // c34 to c39 hang from it with 1 to 6 links.
    EXPECT_EQ(Item("c33")->parent, nullptr); // the 33rd link is cut
    EXPECT_EQ(Item("c34")->parent.get(), Item("c33"));
    const std::string text = log.Text();
    EXPECT_NE(text.find("\"self\" cannot hang from \"self\""), std::string::npos);
    EXPECT_NE(text.find("\"b\" cannot hang from \"a\""), std::string::npos);
    EXPECT_NE(text.find("\"c33\" hangs more than 32 links deep"), std::string::npos);
}

TEST_F(ISpyScene, LightRaysKeepTheirCountBoundedAndStartAtZeroShift)
{
    // The rays use a picture of their own, which is looked up without the "G" that "Box" gets.
    shelf.Add("ISpyLightRay", MaskPicture(8, 64));
    Load("<objects>" +
         Picture("rays", 0, 0, "", "Box", "<attributes type='LightRays' N='1000000000'/>") +
         Picture("few", 0, 0, "", "Box", "<attributes type='LightRays' N='45' upY='500' downY='200'/>") +
         "</objects>");
    auto* rays = dynamic_cast<ISpyLightRays*>(Item("rays"));
    ASSERT_NE(rays, nullptr);
    // The file asks for a thousand million rays; without the bound the scene would try to allocate
    // them all.
    EXPECT_EQ(rays->rays.size(), std::size_t(ISpyLightRays::kMaxRays));
    EXPECT_EQ(rays->xShift, 0.0f);
    auto* few = dynamic_cast<ISpyLightRays*>(Item("few"));
    ASSERT_EQ(few->rays.size(), 45u);
    // The first ray lies at downY and at the left end of the spread. The x values run from -80 for
    // the first ray to 80 for the last, whatever their number.
    EXPECT_EQ(few->rays[0].y, 200.0f);
    EXPECT_EQ(few->rays[0].x, -80.0f);
    for (std::size_t i = 40; i < 45; ++i)
        EXPECT_EQ(few->rays[i].y, 500.0f); // beyond the fortieth: the upper edge
    EXPECT_EQ(few->rays[44].x, 80.0f);
}

TEST_F(ISpyScene, ScaleCurvesOfFewerThanTwoPointsAreConstant)
{
    // Written before Load so that the curves are read from it. One curve has a single point and
    // the other none, and neither can be interpolated.
    WriteFile("ISpySettings.xml", "<s><ScaleSpline><Point x='2'/></ScaleSpline><FlyScaleSpline/></s>");
    Load("<objects>" + Picture("pear", 100, 100, "name='Pear'") + "</objects>");
    // A single point gives its own value everywhere, here 2, and no points give 1, a scale that
    // changes nothing. The frames asked for lie between the ends, where a curve would have to
    // interpolate.
    EXPECT_FLOAT_EQ(field.flightCurves.scale.getGlobalFrame(0.3f), 2.0f);
    EXPECT_FLOAT_EQ(field.flightCurves.flyScale.getGlobalFrame(0.7f), 1.0f);
    auto* pear = dynamic_cast<ISpyPurchase*>(Item("pear"));
    // The item has a scale curve of its own, which must follow the same rule as the field's.
    EXPECT_FLOAT_EQ(pear->scaleCurve.getGlobalFrame(0.5f), 2.0f);
    const std::string text = log.Text();
    EXPECT_NE(text.find("\"ScaleSpline\" has 1 point(s)"), std::string::npos);
    EXPECT_NE(text.find("\"FlyScaleSpline\" has 0 point(s)"), std::string::npos);
}

// ---- items -------------------------------------------------------------------------

TEST_F(ISpyScene, ZoomedAndTurnedItemsAreHitWhereTheyAreDrawn)
{
    // Drawn at half the size: 10 × 10 around (100, 100).
    Load("<objects>" + Picture("small", 100, 100) + "</objects>");
    ISpyItem* item = Item("small");
    // A zoom of 2 draws the picture at half size, so it reaches 5 from its middle instead of 10.
    // The point 104 is inside, while 107 is outside but would be hit if the zoom were ignored.
    item->xZoom = item->yZoom = 2.0f;
    EXPECT_TRUE(item->HitTest(IPoint(104, 104)));
    EXPECT_FALSE(item->HitTest(IPoint(107, 100)));
    EXPECT_FALSE(item->HitTest(IPoint(100, 107)));
    // A picture clear on its right half, turned by 90 degrees: the clear half
    // is then on top.
    shelf.Add("GHalf", MaskPicture(20, 20, [](int x, int) { return x < 10; }));
    // Solid for x below 10, so only the left half, left of 100 on the screen, can be hit.
    Load("<objects>" + Picture("half", 100, 100, "", "Half") + "</objects>");
    item = Item("half");
    EXPECT_TRUE(item->HitTest(IPoint(95, 100)));
    EXPECT_FALSE(item->HitTest(IPoint(105, 100)));
    // With y running down, a quarter turn takes the solid point 5 to the left of the middle to 5
    // above it, from (95, 100) to (100, 95).
    item->angle = 90.0f;
    EXPECT_TRUE(item->HitTest(IPoint(100, 95)));
    EXPECT_FALSE(item->HitTest(IPoint(100, 105)));
    // This flag overrides shape and place alike: the point is 400 away from the picture.
    item->alwaysHit = true;
    EXPECT_TRUE(item->HitTest(IPoint(500, 500)));
}

TEST_F(ISpyScene, ShadowsVanishAtOnceOnHideShadowAndFadeInASecondOnShadowDisapp)
{
    // A shadow finds its owner in two ways: by type Shade together with its parent, or by the
    // shade attribute. An item that names itself there gets no owner.
    Load("<objects>" + Picture("pear", 100, 100, "name='Pear'") +
         Picture("shadow", 100, 90, "", "Box", "<attributes type='Shade' parentID='pear'/>") +
         Picture("plumshade", 200, 90, "", "Box", "<attributes shade='plum'/>") +
         Picture("selfish", 200, 90, "", "Box", "<attributes shade='selfish'/>") + "</objects>");
    ISpyItem* shadow = Item("shadow");
    ISpyItem* plumShade = Item("plumshade");
    EXPECT_EQ(shadow->shadowOwner, "pear");
    EXPECT_EQ(Item("selfish")->shadowOwner, "");

    // The message carries the owner's id, not the shadow's. It works at once, without an Update,
    // and leaves other owners' shadows alone.
    field.AcceptMessage(Message("HideShadow", "pear"));
    EXPECT_EQ(shadow->fade, 0.0f);
    EXPECT_EQ(plumShade->fade, 1.0f);

    // This message only starts the fading. Update then takes off as much as the seconds passed: 1,
    // then 0.5, then about 0.
    field.AcceptMessage(Message("ShadowDisapp", "plum"));
    EXPECT_EQ(plumShade->fade, 1.0f);
    field.Update(0.5f);
    EXPECT_FLOAT_EQ(plumShade->fade, 0.5f);
    field.Update(0.5f);
    EXPECT_LE(plumShade->fade, 0.001f);
    EXPECT_EQ(Item("selfish")->fade, 1.0f); // an empty owner matches only empty data
}

// ---- clicks ------------------------------------------------------------------------

TEST_F(ISpyScene, TheFirstPictureOfTheFileTakesTheClickAndIsDrawnOnTop)
{
    // Screen() puts the test's screen in place. It answers which ids are wanted and records what
    // it hears, so it has to exist before the click.
    Screen().wanted = {"a", "b"};
    // The pictures overlap, a from 90 to 110 and b from 95 to 115. The click at 103 hits both and
    // both are wanted, so their order alone decides.
    Load("<objects>" + Picture("a", 100, 100, "name='A'") + Picture("b", 105, 100, "name='B'") + "</objects>");
    EXPECT_TRUE(field.MouseDown(IPoint(103, 100)));
    EXPECT_TRUE(Item("a")->IsFound());
    EXPECT_FALSE(Item("b")->IsFound());
    EXPECT_EQ(sounds.played, std::vector<std::string>{"IspyFoundItem"});
    // The order counts too: the line is told first, then the shadow starts to fade. The spelling
    // "CustumerReady" is part of the message and must match exactly.
    EXPECT_EQ(screen->heard, (std::vector<std::string>{"CustumerReady a", "ShadowDisapp a"}));
    // A second click on a lifting item is refused.
    EXPECT_FALSE(Item("a")->OnClick(IPoint(103, 100)));
}

TEST_F(ISpyScene, ANamelessDecorationTakesThePressSilentlyAndAMissSoundsWrong)
{
    // The screen exists but wants nothing yet, so a refused click below is due to that and not to
    // a missing screen.
    Screen();
    Load("<objects>" + Picture("pear", 100, 100, "name='Pear'") + "</objects>");
    TiXmlElement element("picture");
    element.SetAttribute("objectId", "lamp");
    element.SetAttribute("textureId", "Box");
    // Put in front so that it is asked first. It has no name, so taking the press finds nothing
    // and makes no sound.
    field.items.insert(field.items.begin(), std::make_shared<ClickableDecoration>(&element, &field));

    EXPECT_TRUE(field.MouseDown(IPoint(500, 500)));
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_TRUE(screen->heard.empty());

    // With the decoration gone, the press reaches the pear itself.
    field.items.erase(field.items.begin());
    EXPECT_FALSE(field.MouseDown(IPoint(100, 100))); // not wanted
    EXPECT_EQ(sounds.played, std::vector<std::string>{"IspyWrongClick"});

    // While the right button is held a press does nothing at all: the pear is now wanted and still
    // not taken, and the one sound counted below is the earlier wrong click.
    Core::InputState::rightDown = true;
    screen->wanted = {"pear"};
    EXPECT_FALSE(field.MouseDown(IPoint(100, 100)));
    EXPECT_FALSE(Item("pear")->IsFound());
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(ISpyScene, AClickIsRefusedWhenNothingCanTakeTheItem)
{
    // A line far off the screen means nobody can take the item. Both coordinates must be out:
    // (-101, -101) is refused, (-101, 5) and (5, -101) are not. The last case has a good position,
    // but the screen says that it has none.
    const struct {
        IPoint pos;
        bool withoutPos;
        bool taken;
    } cases[] = {
        {{-101, -101}, false, false}, {{-10000, -10000}, false, false}, {{-101, 5}, false, true},
        {{5, -101}, false, true},     {{300, 300}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pos.x) + "," + std::to_string(c.pos.y) + (c.withoutPos ? " no pos" : ""));
        Screen().wanted = {"pear"};
        screen->customerPos = c.pos;
        screen->withoutPos = c.withoutPos;
        screen->heard.clear();
        // Loaded anew for each case, since a pear taken in an earlier one would refuse the click
        // for that reason.
        Load("<objects>" + Picture("pear", 100, 100, "name='Pear'") + "</objects>");
        EXPECT_EQ(field.MouseDown(IPoint(100, 100)), c.taken);
        EXPECT_EQ(Item("pear")->IsFound(), c.taken);
        // A refused click must not tell the screen anything, or a line would wait for an item that
        // never comes.
        EXPECT_EQ(screen->heard.empty(), !c.taken);
    }
}

TEST_F(ISpyScene, WithoutTheScreenNothingIsWantedOrTaken)
{
    // Screen() is not called in this test, so every question to the screen goes unanswered, and
    // each way to find an item has to cope with that.
    Load("<objects>" + Picture("pear", 100, 100, "name='Pear'") + "</objects>");
    EXPECT_FALSE(field.MouseDown(IPoint(100, 100)));
    EXPECT_FALSE(Item("pear")->IsFound());
    EXPECT_TRUE(field.GetHintPosition(Message("GetHintPosition")).is("Empty"));
    field.Update(8.0f); // no idle hint, no failure
    field.AcceptMessage(Message("HotFind"));
    EXPECT_FALSE(Item("pear")->IsFound());
    // Indexes past the end and below zero are ignored; the field has one item, so 0 is the sole
    // valid one.
    field.AcceptMessage(Message("FindItem", 7));
    field.AcceptMessage(Message("FindItem", -1));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"IspyWrongClick"});
}

TEST_F(ISpyScene, HotFindFindsTheFirstWantedItemWhereverThePointerIs)
{
    Screen().wanted = {"plum"};
    Load("<objects>" + Picture("pear", 100, 100, "name='Pear'") + Picture("plum", 300, 100, "name='Plum'") +
         "</objects>");
    field.AcceptMessage(Message("HotFind"));
    EXPECT_TRUE(Item("plum")->IsFound());
    EXPECT_FALSE(Item("pear")->IsFound());
    EXPECT_EQ(sounds.played, std::vector<std::string>{"IspyFoundItem"});
    // The screen still names the plum as wanted, but a found item is not found again, and the
    // message makes no wrong-click sound when it comes to nothing.
    field.AcceptMessage(Message("HotFind")); // nothing else wanted
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(ISpyScene, TheHintPointIsAWantedItemThatIsNotFound)
{
    Screen().wanted = {"plum", "pear"};
    Load("<objects>" + Picture("pear", 100, 100, "name='Pear'") +
         Picture("plum", 300, 120, "name='Plum'", "Box", "<attributes eff_x='3'/>") + "</objects>");
    // Finds the pear, so the plum is the one item left that is both wanted and not found.
    field.MouseDown(IPoint(100, 100));
    // Asked several times, since one right answer could be luck if the choice among the items
    // varies.
    for (int i = 0; i < 5; ++i) {
        Message answer = field.GetHintPosition(Message("GetHintPosition"));
        ASSERT_TRUE(answer.is("NotEmpty"));
        // The x is the left edge plus eff_x, 300 - 10 + 3 = 293. No offset is given for y, and it
        // comes out at the picture's middle, 120.
        EXPECT_EQ(answer.getVariables().getFPoint("point"), FPoint(293, 120));
    }
}

// ---- the idle hint -----------------------------------------------------------------

TEST_F(ISpyScene, SevenIdleSecondsShowTheHintOnTheLastWantedItem)
{
    Screen().wanted = {"a", "b"};
    Load("<objects>" + Picture("a", 100, 100, "name='A'") + Picture("b", 200, 100, "name='B'") +
         Picture("c", 300, 100, "name='C'") + "</objects>");
    // Exactly seven seconds is not enough; the hint needs more than that, and until then the
    // screen is not even asked.
    field.Update(7.0f);
    EXPECT_TRUE(field.effects.IsEmpty());
    EXPECT_TRUE(screen->asked.empty());
    field.Update(0.01f);
    EXPECT_EQ(field.effects.Size(), 1u);
    // Asked from the last item up, until one is wanted.
    EXPECT_EQ(screen->asked, (std::vector<std::string>{"c", "b"}));
    // Showing the hint starts the count again, so the next one is a full wait away.
    EXPECT_EQ(field.idleTime, 0.0f);

    // A find starts the count again; an open tutorial window stops it.
    field.Update(6.0f);
    // Sent between two waits of 6 seconds. Without the restart they would add up to 12 and bring a
    // hint; with it the count stands at 6.
    field.AcceptMessage(Message("FindItem", 0));
    field.Update(6.0f);
    EXPECT_EQ(field.idleTime, 6.0f);
    ISpyTrainWindowShown = true;
    // The window does not merely pause the count but sets it back to 0, so the wait begins anew
    // once it is closed.
    field.Update(6.0f);
    EXPECT_EQ(field.idleTime, 0.0f);
}

// ---- the flight --------------------------------------------------------------------

TEST_F(ISpyScene, AFoundItemLiftsForASecondAndFliesLengthOver800SecondsThenReportsOnce)
{
    Screen().wanted = {"pear"};
    screen->customerPos = IPoint(700, 600);
    Load("<objects>" + Picture("pear", 100, 100, "name='Pear'") + "</objects>");
    auto* pear = dynamic_cast<ISpyPurchase*>(Item("pear"));
    ASSERT_TRUE(field.MouseDown(IPoint(100, 100)));
    EXPECT_EQ(pear->state, ISpyPurchase::Lifting);

    // The path: from the corner, through the middle of the screen, to the
    // line's point less half the picture.
    const HermitePath& path = pear->flightPath;
    // The whole path is laid out at the click, before the lift begins, so it can be checked here.
    ASSERT_EQ(path.keyCount(), 3u);
    EXPECT_EQ(path.GetPoint(0.0f).x, 90.0f);
    EXPECT_EQ(path.GetPoint(0.0f).z, -200.0f);
    // The end point is the line's position less half the picture, 700 - 10 and 600 - 10, since the
    // path moves the corner and not the middle.
    EXPECT_EQ(path.GetPoint(1.0f).x, 690.0f);
    EXPECT_EQ(path.GetPoint(1.0f).y, 590.0f);
    // The length must be added up as the item does it: the distance from (0, 0, 0) to the start,
    // then 16 straight pieces. The z of -200 alone makes that first part over 200, which is more
    // than a quarter of a second of flight.
    float length = path.GetPoint(0.0f).Length(); // measured from (0, 0, 0)
    for (int i = 1; i <= 16; ++i)
        length += (path.GetPoint(i / 16.0f) - path.GetPoint((i - 1) / 16.0f)).Length();
    EXPECT_NEAR(pear->flightSpeed, 800.0f / length, 1e-6f);

    // Three quarters of a second leave it lifting and the fourth step completes the second.
    // Quarters add up exactly in a float, so the change falls on a known frame.
    for (int i = 0; i < 3; ++i)
        field.Update(0.25f);
    EXPECT_EQ(pear->state, ISpyPurchase::Lifting);
    field.Update(0.25f);
    EXPECT_EQ(pear->state, ISpyPurchase::Flying);

    // A power of two, so that the many steps add up without rounding errors. The limit of 10
    // seconds keeps a flight that never lands from hanging the test.
    const float step = 1.0f / 256.0f;
    float flown = 0.0f;
    while (pear->state == ISpyPurchase::Flying && flown < 10.0f) {
        field.Update(step);
        flown += step;
    }
    EXPECT_EQ(pear->state, ISpyPurchase::Gone);
    // Landing is noticed at the end of a frame, so the time may be off by one step.
    EXPECT_NEAR(flown, length / 800.0f, step);
    // Another second after landing, to show that the arrival is not reported again.
    for (int i = 0; i < 10; ++i)
        field.Update(0.1f);
    EXPECT_EQ(screen->Heard("Find Item"), std::vector<std::string>{"Find Item pear"});
}

// ---- saving and restoring ----------------------------------------------------------

TEST_F(ISpyScene, RestoredItemsAreHiddenWithoutAFindAndOnlyLowerCaseTrueCounts)
{
    Screen().wanted = {"pear"};
    const std::string scene = "<objects>" + Picture("pear", 100, 100, "name='Pear'") +
                              Picture("plum", 200, 100, "name='Plum'") + Picture("fig", 300, 100, "name='Fig'") +
                              Picture("shadow", 100, 90, "", "Box", "<attributes type='Shade' parentID='pear'/>") +
                              "</objects>";
    Load(scene);
    // Takes one of the three entries, so two are left to save and the count of those handed out is
    // 1.
    field.NextPurchase();
    field.MouseDown(IPoint(100, 100));
    // Set after the click, so that the find cannot disturb the value that is to be saved.
    field.idleTime = 2.5f;
    TiXmlElement saved("SavedLevel");
    field.SaveItems(&saved);
    EXPECT_STREQ(saved.Attribute("countItemsFind"), "1");
    // Hand-edited: "TRUE" is not true, and an entry without objects is lost.
    for (TiXmlElement* item = saved.FirstChildElement("Item"); item; item = item->NextSiblingElement("Item"))
        if (std::string(item->Attribute("objectId")) == "plum")
            item->SetAttribute("isBuying", "TRUE");
    // An entry with a text but no object ids could never be completed, so restoring drops it and
    // logs that. The list then has the two saved entries and not three.
    TiXmlElement empty("pur_idx");
    empty.SetAttribute("text", "Nothing");
    saved.InsertEndChild(empty);

    // The scene is loaded first and the saved state laid over it. Loading makes every item unfound
    // again, so whatever is hidden afterwards was hidden by the restoring.
    Load(scene);
    screen->heard.clear();
    field.RestoreItems(&saved);
    EXPECT_EQ(field.handedOutCount, 1);
    EXPECT_FLOAT_EQ(field.idleTime, 2.5f);
    EXPECT_EQ(Names(field.purchases).size(), 2u);
    EXPECT_TRUE(Item("pear")->IsFound());
    EXPECT_FALSE(Item("plum")->IsFound());
    EXPECT_FALSE(Item("fig")->IsFound());
    // The shadow is gone at once. Its owner was hidden without a flight, so the shadow does not
    // fade either.
    EXPECT_EQ(Item("shadow")->fade, 0.0f);
    // Three seconds, well past the one-second lift, so that an item wrongly sent on its way would
    // have time to move on and report.
    for (int i = 0; i < 30; ++i)
        field.Update(0.1f);
    EXPECT_TRUE(screen->Heard("Find Item").empty());
    EXPECT_EQ(screen->Heard("HideShadow"), std::vector<std::string>{"HideShadow pear"});
    EXPECT_NE(log.Text().find("without objects"), std::string::npos);
}

// ---- the developer's shift ---------------------------------------------------------

TEST_F(ISpyScene, F2WritesTheShiftIntoTheSceneFileAndNothingForAZeroShift)
{
    // Set before any key is sent, since the keys in this test are the developer's.
    gameInfoInstance->setGlobalBool("DevMode", true);
    Load("<objects>" + Picture("pear", 100, 100, "name='Pear'") + Picture("plum", 200, 50) + "</objects>");
    const std::string before = ReadFile("scene.xml");
    // A key arrives as its code written out as text. Plain characters are positive; the others are
    // negative: -37 to -40 for the arrows, -27 for Escape and -113 for F2.
    auto key = [this](int code) { field.AcceptMessage(Message("KeyPress", std::to_string(code))); };

    key('e');
    EXPECT_EQ(field.mode, 2);
    // Saving with no shift leaves the edit mode and reloads the scene but does not rewrite the
    // file, which must stay the same to the last character.
    key(-113);
    EXPECT_EQ(field.mode, 1);
    EXPECT_EQ(ReadFile("scene.xml"), before);
    EXPECT_EQ(field.items.size(), 2u); // reloaded

    key(-39); // no shift outside the edit mode
    EXPECT_EQ(field.editShift, IPoint(0, 0));
    key('e');
    key(-39);
    key(-39);
    key(-40);
    key(-37);
    key(-38);
    key(-38);
    // Right adds 1 to x and left takes 1 off: 2 - 1 = 1. Up adds 1 to y and down takes 1 off: 2 -
    // 1 = 1.
    EXPECT_EQ(field.editShift, IPoint(1, 1));
    // Escape drops the shift and leaves the edit mode without saving. Had the (1, 1) survived, the
    // pear would end at (102, 103) below.
    key(-27);
    EXPECT_EQ(field.editShift, IPoint(0, 0));
    EXPECT_EQ(field.mode, 1);
    key('e');
    key(-39);
    key(-38);
    key(-38);
    key(-113);
    EXPECT_EQ(field.mode, 1);
    EXPECT_EQ(field.editShift, IPoint(0, 0));
    // The shift is now (1, 2) and applies to every picture, findable or not. The items are fetched
    // anew because saving reloads the scene, and the shift is back at 0 so that it is not applied
    // twice.
    EXPECT_EQ(Item("pear")->position, IPoint(101, 102));
    EXPECT_EQ(Item("plum")->position, IPoint(201, 52));
    const std::string after = ReadFile("scene.xml");
    // Compares only the start of the number, so the count of decimals written does not matter.
    EXPECT_NE(after.find("x=\"101.0"), std::string::npos);
    EXPECT_NE(after.find("y=\"52.0"), std::string::npos);
    // The new text goes through this second file, which must not stay behind after a successful
    // save.
    EXPECT_FALSE(std::filesystem::exists(folder.path / "scene.xml.tmp"));
}

TEST_F(ISpyScene, AShiftThatCannotBeWrittenLeavesTheSceneFileWholeAndIsLogged)
{
    Load("<objects>" + Picture("pear", 100, 100, "name='Pear'") + "</objects>");
    const std::string before = ReadFile("scene.xml");
    // A directory with the name of the temporary file keeps that file from being opened, which
    // makes the save fail on any platform.
    std::filesystem::create_directory(folder.path / "scene.xml.tmp"); // the new text has nowhere to go
    // Set directly, without keys or the edit mode, since the saving alone is tested here. It must
    // not be zero, or nothing would be written anyway.
    field.editShift = IPoint(3, 0);
    field.SaveShift();
    EXPECT_EQ(ReadFile("scene.xml"), before);
    EXPECT_NE(log.Text().find("scene.xml was not saved"), std::string::npos);
}
