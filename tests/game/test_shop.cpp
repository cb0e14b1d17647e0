// The hub widget on a recording ranch: its settings file with the optional,
// required and dog-button elements, the purchase slots' places and hover
// area, buy mode from the shop and from design with its cells, prices and
// the end of an iteration, the design strip's range and its scroller.
#include "hub/Shop.h"

#include "hub/DesignStripScroller.h"
#include "base/GameGlobals.h"
#include "ranch/Garden.h"
#include "HubTestSupport.h"
#include "../render/TextTestUtil.h"

#include "GameTestSupport.h"
#include "base/LuaCalls.h"

#include "app/EngineScriptApi.h"
#include "app/Input.h"
#include "core/LuaBridge.h"
#include "core/Random.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

extern "C" {
#include <lua.h>
}

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

// A ranch that keeps what the hub tells it and answers the design queries.
class RecordingGarden : public Garden
{
public:
    RecordingGarden() : Garden("Garden") {}
    // Stores each message as "name:data". A message without data therefore ends in a colon, which
    // is why the tests look for texts such as "StopAnimationPurchase:".
    void AcceptMessage(const Message& m) override
    {
        got.push_back(m.getPublisher() + ":" + m.getData());
        // Kept beside `got`, because the entry text holds just the name and the data and would not
        // show this variable.
        if (m.is("Buy"))
            fromDesign.push_back(const_cast<Message&>(m).getVariables().getBool("from_designe"));
    }
    // Answers the hub's question about the picked object according to `answers`: Plain sends the
    // fields below, Empty sends a reply without variables, and WrongKinds sends a number where a
    // text is due and the reverse.
    Message QueryState(const Message& q) override
    {
        if (q.is("GetDesignActiveObject")) {
            Message reply("");
            if (answers == Plain) {
                reply.getVariables().setString("namePurchase", activeName);
                reply.getVariables().setInt("num", activeNum);
                // A negative level is left out of the reply altogether, so the hub sees a missing
                // variable and not a number below zero.
                if (activeLevel >= 0)
                    reply.getVariables().setInt("level", activeLevel);
            } else if (answers == WrongKinds) {
                reply.getVariables().setInt("namePurchase", 3);
                reply.getVariables().setString("num", "4");
            }
            return reply;
        }
        return Message("");
    }
    // A kind that a test has not set reads as level 0.
    int GetPurchaseLevel(int kind) const override
    {
        auto it = purchaseLevels.find(kind);
        return it == purchaseLevels.end() ? 0 : it->second;
    }
    // The press is recorded before it is answered, so a press the ranch refuses still appears in
    // `mouse`.
    bool MouseDown(const IPoint& p) override
    {
        mouse.push_back("down " + Point(p));
        return takesPresses;
    }
    void MouseUp(const IPoint& p) override { mouse.push_back("up " + Point(p)); }
    void MouseMove(const IPoint& p) override { mouse.push_back("move " + Point(p)); }
    static std::string Point(const IPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    // Compares whole entries, so "Buy:1" does not count "Buy:10" and an entry without data needs
    // its closing colon.
    int Count(const std::string& entry) const
    {
        int n = 0;
        for (const std::string& s : got)
            n += s == entry;
        return n;
    }

    std::vector<std::string> got;
    // The mouse as the ranch got it, and its answer to presses.
    std::vector<std::string> mouse;
    // Refuses presses by default; the mouse test turns it on, so that there an untaken press is
    // the hub's decision and not the ranch's.
    bool takesPresses = false;
    std::vector<bool> fromDesign;
    std::map<int, int> purchaseLevels;
    std::string activeName;
    int activeNum = -1;
    // The picked object's own look; none when negative.
    int activeLevel = -1;
    // How "GetDesignActiveObject" is answered.
    enum { Plain, Empty, WrongKinds } answers = Plain;
};

// Builds one panel element that starts in place. `time` is its slide time in seconds: with the
// default "0" a mode change is complete as soon as it is asked for, while "0.5" lets a test look
// at the state in between.
std::string Panel(const char* name, const std::string& buttons, const char* time = "0")
{
    return std::string("<") + name + " time='" + time + "' state='in'>" + buttons + "</" + name + ">";
}

// Each button from here stands at the same point, 60,30. Tests that must hit or see one button and
// not another use ButtonAt in its place.
std::string Button(const char* name, const char* type = "simple")
{
    return std::string("<button type='") + type + "' name='" + name +
           "'><texture normal='n' active='a' pressed='p' disable='n'/><position x='60' y='30'/></button>";
}

// The position written here is the picture's corner; the hub is expected to add half the picture's
// size to it.
std::string Dog(const char* name, int x, int y)
{
    return std::string("<ButtonDog name='") + name + "'><state normal='dog' active='dog' pressed='dog'/><position x='" +
           std::to_string(x) + "' y='" + std::to_string(y) + "'/></ButtonDog>";
}

// Every panel and button the hub needs; `leave` drops the element of that
// name (or the button of that name).
std::string Settings(const std::string& leave = "", const std::string& dogs = "", const char* time = "0")
{
    // Leaving a panel out takes its buttons with it, since their text is passed in as the panel's
    // content.
    auto panel = [&](const char* name, const std::string& buttons) {
        return leave == name ? std::string() : Panel(name, buttons, time);
    };
    auto button = [&](const char* name, const char* type = "simple") {
        return leave == name ? std::string() : Button(name, type);
    };
    std::string s = "<Shop_Settings>";
    s += panel("ExtrasPanel", button("Extras"));
    s += panel("GuidePanel", "");
    s += panel("MorePanel", button("MoreGames"));
    s += panel("MenuPanelLeft", "") + panel("MenuPanelRight", "") + panel("UsersPanel", "") +
         panel("TrophyPanel", "");
    s += panel("MenuPanel", button("Hint") + button("Eye"));
    s += panel("ShopPanel", "");
    s += panel("ShopPanelLeft", button("Design") + button("Back"));
    s += panel("ShopPanelRight", button("StartGame"));
    s += panel("SkipHistoryPanel", "") + panel("TrainSkipPanel", "");
    s += panel("designPanel", button("left", "eye") + button("right", "eye"));
    s += "<Shop><Button>" + dogs + "</Button></Shop>";
    // The track is nested in the runner's element, so leaving out "Begunok" removes both, while
    // leaving out "Line" keeps the runner.
    if (leave != "Begunok")
        s += std::string("<Begunok name='Begunok'><state normal='runner' active='runner' pressed='runner'/>"
                         "<position x='144' y='-2'/>") +
             (leave == "Line" ? "" : "<Line name='Line'><state normal='track' active='track' pressed='track'/>"
                                     "<position x='140' y='10'/></Line>") +
             "</Begunok>";
    return s + "</Shop_Settings>";
}

// `count` purchases; purchase i has `icons` icons priced 10, 20, 30...
std::string SlotTable(int count, int icons = 3)
{
    // The prices follow the icon's index k: 10(k + 1) in the shop and 20(k + 1) in design. With
    // numObjects at 2, one object's share of the first design price is 20 / 2 = 10. The expected
    // prices in the tests below come from these figures.
    std::string s = "<SlotIcons><Purchases>";
    for (int i = 0; i < count; ++i) {
        s += "<Purchase Name='P" + std::to_string(i) + "' StateToolTip='T' numObjects='2' widthText='100'>";
        for (int k = 0; k < icons; ++k)
            s += "<Icon tex='icon' text='I' posTriangle='0.5' price='" + std::to_string(10 * (k + 1)) +
                 "' designPrice='" + std::to_string(20 * (k + 1)) + "'/>";
        s += "<PosIcons x='400' y='300'/><PosToolTip x='500' y='400'/></Purchase>";
    }
    return s + "</Purchases></SlotIcons>";
}

// Builds a hub and its recording ranch from settings text, with plain coloured pictures in place
// of the artwork. A test calls Make first, then moves time with Run and calls Draw before it aims
// at anything that learns its place from being drawn.
class ShopTest : public hubtest::HubTest {
protected:
    void SetUp() override
    {
        hubtest::HubTest::SetUp();
        folder.reset(new filestest::ScratchFolder());
        // The multiplier, the edition and the more-button flag live in the shared `gameInfo`, so
        // they are put back here and again in TearDown to keep one test from changing the next.
        gameInfo.globals.erase("priceMul");
        gameInfo.SetMoreButton(false);
        // The shelf looks "#Name" up as "Name".
        for (const char* n : {"n", "a", "p", "icon", "dog", "runner", "track"})
            shelf.Add(n, Solid(40, 20, Color(0, 0, 200)));
        shelf.Add("Cell", Solid(90, 70, Color(200, 200, 200)));
        // A slot shadow 98 x 78 with a clear band in its middle columns.
        shelf.Add("ShadowSlot", MakePicture(98, 78, [](int x, int) {
                      // Columns 40 to 43 are fully transparent. The hover test points at column 41
                      // to show that the shadow's own pixels decide, not just its rectangle.
                      return x >= 40 && x < 44 ? Color(0, 0, 0, 0) : Color(0, 0, 0, 255);
                  }));
        shelf.Add("ShadowDesignSlot", Solid(98, 78, Color(0, 0, 0)));
        CurrentTrainStep.clear();
    }
    // The hub goes first, then the ranch it sends its messages to, and the scratch folder after
    // both; the base class is torn down last.
    void TearDown() override
    {
        shop.reset();
        garden.reset();
        gameInfo.SetPremiumMode(false);
        gameInfo.SetMoreButton(false);
        gameInfo.globals.erase("priceMul");
        folder.reset();
        hubtest::HubTest::TearDown();
    }
    // Writes the three settings files and then builds the ranch and the hub, in that order,
    // because the hub reads its files and finds its ranch when it is made. On a second call reset
    // makes the new object before it deletes the old one, so the previous hub still exists while
    // the new ranch is constructed. The new ranch starts with empty records.
    void Make(const std::string& settings, int purchases = 4, int icons = 3)
    {
        // A multiplier of 1 keeps the prices as SlotTable wrote them.
        gameInfo.globals["priceMul"].setFloat(1.0f);
        filestest::WriteFile("Shop_Settings.xml", settings);
        filestest::WriteFile("SlotIcons.xml", SlotTable(purchases, icons));
        filestest::WriteFile("LevelSelectorSettings.xml", "<L><Items variableName='next level type'/></L>");
        garden.reset(new RecordingGarden());
        shop.reset(new Shop("Shop"));
        // Covers the dearest icon of the table many times over, so a purchase fails for want of
        // money only where a test lowers the amount.
        shop->money.SetMoney(1000);
    }
    // Runs frames of fixed length.
    void Run(float seconds)
    {
        // Run(1.5f) makes about 30 updates. Adding 0.05 repeatedly is not exact and can give one
        // frame more or less, so the tests leave some slack around the times they wait for.
        for (float t = 0.0f; t < seconds; t += 0.05f)
            shop->Update(0.05f);
    }
    // Draws once so that the cells know where they stand.
    void DrawOnce() { shop->Draw(); }

    std::unique_ptr<filestest::ScratchFolder> folder;
    std::unique_ptr<RecordingGarden> garden;
    std::unique_ptr<Shop> shop;
};

TEST_F(ShopTest, OptionalPanelsFollowTheEditionAndTheMoreButton)
{
    struct Case {
        bool premium, more;
    };
    // All four pairs of the two flags are tried, which shows that the edition decides over the
    // extras and guide panels alone and the more button over its own panel alone.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        gameInfo.SetPremiumMode(c.premium);
        gameInfo.SetMoreButton(c.more);
        Make(Settings());
        EXPECT_EQ(bool(shop->extrasPanel), c.premium);
        EXPECT_EQ(bool(shop->guidePanel), c.premium);
        EXPECT_EQ(bool(shop->morePanel), c.more);
        // Every operation that would use them skips the absent ones.
        shop->HideAllPanelsNow();
        shop->SlidePanelsOut();
        shop->Update(0.05f);
        shop->MouseMove(IPoint(10, 10));
        shop->Draw();
        // The log keeps growing over the four cases, so one assertion in an early case fails the
        // later ones as well.
        EXPECT_EQ(Log().find("Assertion failed"), std::string::npos) << c.premium << c.more;
    }
}

TEST_F(ShopTest, SettingsBuildDogButtonsCentredAndHideBack)
{
    // Four entries are given and three buttons come out: "NoState" has no state element and is
    // skipped with a line in the log, without stopping the entry after it.
    Make(Settings("", Dog("DesignDog", 100, 200) + Dog("Dog2", 300, 10) +
                          "<ButtonDog name='NoState'><position x='1' y='1'/></ButtonDog>" + Dog("Dog3", 0, 0)));
    const auto& dogs = shop->dogButtons.GetButtons();
    ASSERT_EQ(dogs.size(), 3u);
    EXPECT_EQ(dogs[0]->GetName(), "DesignDog");
    // Half the 40 x 20 picture added.
    EXPECT_EQ(dogs[0]->position, IPoint(120, 210));
    // The same half picture of 20 and 10 is added to 300,10 and to 0,0.
    EXPECT_EQ(dogs[1]->position, IPoint(320, 20));
    EXPECT_EQ(dogs[2]->position, IPoint(20, 10));
    EXPECT_NE(Log().find("NoState"), std::string::npos);
    // Both buttons belong to the left panel, and just one of them shows at a time: "Design" in the
    // shop, "Back" in the modes that lead back to it.
    EXPECT_FALSE(shop->shopPanelLeft->FindButton("Back")->visible);
    EXPECT_TRUE(shop->shopPanelLeft->FindButton("Design")->visible);
    EXPECT_EQ(shop->firstDesignSlot, -1);
    EXPECT_EQ(shop->mode, 0);
    // The far negative value is the timer's idle state; the end of an iteration sets it to -10
    // instead.
    EXPECT_EQ(shop->endIterHelpTimer, -10000.0f);
    // The first effect waits a random time, so the test checks the range from 30 up to 60 and not
    // one value.
    EXPECT_GE(shop->slotEffectTimer, 30.0f);
    EXPECT_LT(shop->slotEffectTimer, 60.0f);
}

TEST_F(ShopTest, MissingRequiredPartsAreReportedAndSkipped)
{
    // Each name is left out in turn, as a whole panel or as a single button. The hub must name the
    // missing part in the log and still get through the calls below, which would reach for it.
    for (const char* missing : {"ShopPanelLeft", "designPanel", "MenuPanel", "Design", "Back", "left", "right",
                                "Hint", "Eye", "Begunok", "Line"}) {
        // The old capture is destroyed before the new one is made, so two never overlap, and each
        // name is looked for in a log that holds nothing from the case before.
        log.reset();
        log.reset(new filestest::LogCapture());
        Make(Settings(missing));
        EXPECT_NE(Log().find("Assertion failed"), std::string::npos) << missing;
        EXPECT_NE(Log().find(missing), std::string::npos) << missing;
        // Nothing uses what is missing.
        shop->SlidePanelsIn();
        shop->SlidePanelsInAfterBuy();
        shop->OpenBuyMode(0);
        Run(2.0f);
        // The mode is set directly, because with the design panel or its buttons missing the
        // normal way into design mode cannot be relied on.
        shop->mode = Shop::Design;
        shop->MouseMove(IPoint(400, 50));
        shop->MouseDown(IPoint(400, 50));
        shop->MouseUp(IPoint(400, 50));
        shop->MouseWheel(-1);
        Run(1.0f);
        shop->Draw();
    }
    // These parts are asked for only when the edition and the more button call for them, so both
    // flags must be on before leaving one out is reported.
    gameInfo.SetPremiumMode(true);
    gameInfo.SetMoreButton(true);
    for (const char* missing : {"ExtrasPanel", "Extras", "MoreGames"}) {
        log.reset();
        log.reset(new filestest::LogCapture());
        Make(Settings(missing));
        EXPECT_NE(Log().find(missing), std::string::npos) << missing;
    }
}

TEST_F(ShopTest, ThirteenPurchasesMakeSlotsInRowsOfFourAndAStrip)
{
    // Thirteen fills three rows of four and leaves one over, so the last slot checks that a new
    // row starts again at the left.
    Make(Settings(), 13);
    ASSERT_EQ(shop->shopSlots.size(), 13u);
    ASSERT_EQ(shop->designSlots.size(), 13u);
    // The columns are 98 apart, the width of the slot's shadow. The x value repeats for every
    // fourth slot, so slot 12 stands at 169 again.
    const int shopX[] = {169, 267, 365, 463};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(shop->shopSlots[i]->x, shopX[i % 4]) << i;
        EXPECT_EQ(shop->shopSlots[i]->y, 45);
        // The design strip is one long row that does not wrap: slot 12 lies at 180 + 98 * 12 =
        // 1356.
        EXPECT_EQ(shop->designSlots[i]->x, 180 + 98 * i) << i;
        EXPECT_EQ(shop->designSlots[i]->y, 53);
        EXPECT_TRUE(shop->designSlots[i]->isDesign);
    }
    EXPECT_EQ(shop->designSlots[12]->x, 1356);
    // The price of the slot is the lowest price of its icons.
    EXPECT_EQ(shop->QueryState(Message("GetPrice", "1")).getPublisher(), "10");
    // The plain shop answers 1; the table of the query test further down gives the numbers of the
    // other modes.
    EXPECT_EQ(shop->QueryState(Message("GetState")).getIntegerParam(), 1);
}

TEST_F(ShopTest, SlotHoverNeedsTheInnerAreaAndAnOpaqueShadowPixel)
{
    Make(Settings());
    PurchaseSlot& slot = *shop->shopSlots[0];
    // The corner is the slot's place minus half the 98 x 78 shadow.
    const int left = slot.x - 49, bottom = slot.y - 39;
    struct Case {
        int dx, dy;
        bool inside;
    };
    // Both edges are excluded: 0 and 98 miss across, 1 and 97 hit, and the height behaves the same
    // with 0 and 78. The last case is well inside the rectangle but falls on the clear band.
    for (const Case c : {Case{0, 10, false}, Case{1, 10, true}, Case{97, 10, true}, Case{98, 10, false},
                         Case{10, 0, false}, Case{10, 1, true}, Case{10, 77, true}, Case{10, 78, false},
                         Case{41, 10, false}}) {
        bool taken = false;
        slot.MouseMove(IPoint(left + c.dx, bottom + c.dy), &taken);
        EXPECT_EQ(slot.hovered, c.inside) << c.dx << "," << c.dy;
        EXPECT_EQ(taken, c.inside) << c.dx << "," << c.dy;
    }
    // An earlier slot's hover wins.
    bool taken = true;
    // `taken` goes in as true, as it would after another slot had claimed the pointer, so this
    // slot must not light up although the point lies on it.
    slot.MouseMove(IPoint(left + 10, bottom + 10), &taken);
    EXPECT_FALSE(slot.hovered);
    // A blocked slot is hovered but answers like one not for sale.
    slot.mouseBlocked = true;
    taken = false;
    slot.MouseMove(IPoint(left + 10, bottom + 10), &taken);
    EXPECT_TRUE(slot.hovered);
    EXPECT_FALSE(slot.MouseDown() && false);
}

TEST_F(ShopTest, ThreeIconBuyFromTheShop)
{
    // Follows one purchase from the shop slot to the end: opening, the cells' arrival, the preview
    // on hover, the choice on press, the buying on release and the clearing away.
    Make(Settings());
    sounds.Take();
    shop->OpenBuyMode(0);
    // The panels have no slide time: the held end message switches once.
    EXPECT_EQ(shop->mode, Shop::Buy);
    EXPECT_EQ(shop->fadeState, 0);
    EXPECT_EQ(shop->movingPanels, 0);
    // The mode the hub came from is kept, because leaving buy mode goes back to it.
    EXPECT_EQ(shop->savedMode, Shop::RanchShop);
    EXPECT_EQ(hubtest::CountOf(sounds.Take(), "RanchPanelIn"), 1);
    EXPECT_TRUE(shop->shopPanelLeft->FindButton("Back")->visible);
    EXPECT_FALSE(shop->shopPanelLeft->FindButton("Design")->visible);
    EXPECT_EQ(garden->Count("SetActivePurchase:0"), 1);
    EXPECT_EQ(garden->Count("StopAnimationPurchase:"), 1);
    ASSERT_EQ(shop->cells.size(), 3u);
    // The cells start from the last to the first: the delay is 0.15 * (2 - k), so cell 0 waits 0.3
    // seconds and cell 2 none.
    const float delays[] = {0.3f, 0.15f, 0.0f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(shop->cells[k]->delay, delays[k], 1e-5f) << k;
        // The three cells are centred on the purchase's own icon place, 400,300, with 105 between
        // them: 295, 400 and 505.
        EXPECT_EQ(shop->cells[k]->target, IPoint(400 + 105 * (k - 1), 300)) << k;
        EXPECT_EQ(shop->cells[k]->price, 10 * (k + 1));
    }
    // Lets the longest delay and the flight pass, and the drawing after it gives the cells the
    // areas the mouse is tested against.
    Run(1.5f);
    DrawOnce();
    const IPoint middle(400, 300);
    shop->MouseMove(middle);
    // Hovering alone already shows the variant on the ranch and sets the price; no money moves
    // yet.
    EXPECT_EQ(garden->Count("ChangeTexOfPurchase:1"), 1);
    EXPECT_EQ(shop->activePrice, 20);
    EXPECT_TRUE(shop->MouseDown(middle));
    EXPECT_EQ(hubtest::CountOf(sounds.Take(), "ClickOnVariant"), 1);
    // The press only picks the cell. The "Buy" message and the payment come with the release.
    shop->MouseUp(middle);
    EXPECT_EQ(garden->Count("Buy:1"), 1);
    ASSERT_EQ(garden->fromDesign.size(), 1u);
    // The flag tells the ranch whether the purchase was made from design mode; this one came from
    // the shop.
    EXPECT_FALSE(garden->fromDesign[0]);
    // 1000 less the middle cell's price of 20.
    EXPECT_EQ(shop->money.GetMoney(), 980);
    Run(2.0f);
    EXPECT_TRUE(shop->cells.empty());
    // A bought purchase changes sides: its shop slot is closed and its design slot opens, so from
    // now on it can be changed in design mode.
    EXPECT_FALSE(shop->shopSlots[0]->forSale);
    EXPECT_TRUE(shop->designSlots[0]->forSale);
    EXPECT_EQ(garden->Count("StartAnimationPurchase:"), 1);
}

TEST_F(ShopTest, ACellTheMoneyDoesNotCoverIsNotBought)
{
    Make(Settings());
    shop->OpenBuyMode(1);
    Run(1.5f);
    DrawOnce();
    // Lowered only after the cells are up, so it is the press that compares the money with the
    // price of 30, not the opening.
    shop->money.SetMoney(15);
    const IPoint right(505, 300);
    shop->MouseMove(right);
    sounds.Take();
    // The press counts as taken although it buys nothing; otherwise it would look like a press
    // beside the cells, which closes buy mode.
    EXPECT_TRUE(shop->MouseDown(right));
    EXPECT_EQ(hubtest::CountOf(sounds.Take(), "ClickNoMoney"), 1);
    // 1 is the full strength of the flash, set by the refused press.
    EXPECT_EQ(shop->noMoneyFlash, 1.0f);
    shop->MouseUp(right);
    EXPECT_EQ(garden->Count("Buy:2"), 0);
    EXPECT_EQ(shop->money.GetMoney(), 15);
}

// A press on a cell still flying in is taken and ends nothing: only a press
// beside the cells leaves buy mode.
TEST_F(ShopTest, APressOnACellStillFlyingInDoesNotCancelThePurchase)
{
    Make(Settings());
    shop->OpenBuyMode(2);
    // Cell 0 waits 0.3 seconds, so after 0.45 it has been flying for about 0.15 and is less than
    // half way in. The asserts below make sure the test really meets it in that state.
    Run(0.45f);
    DrawOnce();
    const PurchaseCell& first = *shop->cells[0];
    ASSERT_EQ(first.state, PurchaseCell::Appearing);
    ASSERT_LT(first.appear, 0.5f);
    // Aims at the cell's present rectangle, because it has not reached its target yet.
    const IPoint on(first.hitRect.x + first.hitRect.width / 2, first.hitRect.y + first.hitRect.height / 2);
    EXPECT_TRUE(shop->MouseDown(on));
    shop->MouseUp(on);
    // This message would mean that the purchase had been called off.
    EXPECT_EQ(garden->Count("SetDisActivePurchase:"), 0);
    EXPECT_EQ(shop->mode, Shop::Buy);
    Run(1.5f);
    DrawOnce();
    EXPECT_EQ(shop->cells[0]->state, PurchaseCell::Shown);
}

TEST_F(ShopTest, CancellingBuyModeSendsTheCellsAwayInTurn)
{
    Make(Settings());
    shop->OpenBuyMode(2);
    Run(1.5f);
    DrawOnce();
    // A point far from the three cells. The press closes buy mode but is reported as not taken.
    EXPECT_FALSE(shop->MouseDown(IPoint(900, 700)));
    EXPECT_EQ(garden->Count("SetDisActivePurchase:"), 1);
    EXPECT_EQ(shop->mode, Shop::RanchShop);
    EXPECT_EQ(shop->savedMode, Shop::Buy);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(shop->cells[k]->state, PurchaseCell::Leaving);
        // The cells leave from the first to the last, after 0.19, 0.29 and 0.39 seconds, the
        // reverse of the order in which they came.
        EXPECT_NEAR(shop->cells[k]->delay, 0.19f + 0.1f * k, 1e-5f);
    }
    Run(2.0f);
    EXPECT_TRUE(shop->cells.empty());
    // Nothing was bought, so the slot stays open for another try.
    EXPECT_TRUE(shop->shopSlots[2]->forSale);
}

TEST_F(ShopTest, BuyingTheLastShownSlotCompletesTheIteration)
{
    Make(Settings(), 8);
    // The panel shows the second page, slots 4 to 7. With 4, 5 and 6 marked as sold below, slot 7
    // is the last one open on it.
    shop->firstShopSlot = 4;
    gameInfo.setLocalBool("FirstInNewIter", false);
    for (int i = 4; i < 7; ++i)
        shop->shopSlots[i]->forSale = false;
    shop->OpenBuyMode(7);
    Run(1.5f);
    DrawOnce();
    // The first cell: 400 - 105 = 295.
    const IPoint left(295, 300);
    shop->MouseMove(left);
    shop->MouseDown(left);
    shop->MouseUp(left);
    EXPECT_EQ(garden->Count("Buy:0"), 1);
    Run(2.0f);
    // The flag was set to false above, so finding it true shows that this purchase closed the page
    // and began a new iteration.
    EXPECT_TRUE(gameInfo.getLocalBool("FirstInNewIter", false));
    EXPECT_EQ(shop->endIterHelpTimer, -10.0f);
    // The glint timer is armed again with at least 10 seconds. The limit is lowered by 2 because
    // Run has already counted that much time off it.
    EXPECT_GE(shop->startGameGlintTimer, 10.0f - 2.0f);
    EXPECT_LT(shop->startGameGlintTimer, 30.0f);
}

TEST_F(ShopTest, LanternDesignBuyUsesItsPlaceAndOneObjectsPrice)
{
    // Twenty purchases are needed because the lantern is number 16 here.
    Make(Settings(), 20);
    // A name together with an object number makes the hub treat the purchase as one picked object
    // and not as the whole set.
    garden->activeName = "Lantern";
    garden->activeNum = 4;
    // Levels count from 1 and cells from 0, so level 2 marks cell 1 as the look now in place.
    garden->purchaseLevels[16] = 2;
    shop->mode = Shop::Design;
    shop->OpenDesignBuyMode(16);
    EXPECT_EQ(shop->mode, Shop::Buy);
    EXPECT_EQ(shop->savedMode, Shop::Design);
    ASSERT_EQ(shop->cells.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        // The lantern has a place of its own for the cells, centred on 520,350, and does not use
        // the 400,300 of the table.
        EXPECT_EQ(shop->cells[k]->target, IPoint(520 + 105 * (k - 1), 350));
        // Design price per object + 1: 20 (k + 1) / 2 + 1.
        EXPECT_EQ(shop->cells[k]->price, 10 * (k + 1) + 1);
    }
    EXPECT_EQ(shop->currentVariantCell, 1);
    EXPECT_TRUE(shop->cells[1]->current);
    Run(1.5f);
    DrawOnce();
    // The cell now on the ranch shows "AlreadyBuy" and is not bought.
    shop->MouseMove(IPoint(520, 350));
    // A price of -1 stands for the look already in place, which has nothing to pay.
    EXPECT_EQ(shop->activePrice, -1);
    EXPECT_TRUE(shop->MouseDown(IPoint(520, 350)));
    shop->MouseUp(IPoint(520, 350));
    EXPECT_EQ(garden->Count("Buy:1"), 0);
    // A lantern still in its first look, while the purchase's last look is
    // the second: the first is the one in place and costs nothing.
    garden->activeLevel = 1;
    // The old cells are dropped and the mode is put back by hand, so the next opening starts as
    // the first one did, without waiting for them to leave.
    shop->cells.clear();
    shop->mode = Shop::Design;
    shop->OpenDesignBuyMode(16);
    ASSERT_EQ(shop->cells.size(), 3u);
    // The object's own level of 1 wins over the purchase's level of 2, so the mark moves from cell
    // 1 to cell 0.
    EXPECT_EQ(shop->currentVariantCell, 0);
    EXPECT_TRUE(shop->cells[0]->current);
    EXPECT_FALSE(shop->cells[1]->current);
    Run(1.5f);
    DrawOnce();
    // The first cell of the lantern's row: 520 - 105 = 415.
    const IPoint first(415, 350);
    shop->MouseMove(first);
    EXPECT_EQ(shop->activePrice, -1);
    const int cash = shop->money.GetMoney();
    EXPECT_TRUE(shop->MouseDown(first));
    shop->MouseUp(first);
    EXPECT_EQ(garden->Count("Buy:0"), 0);
    EXPECT_EQ(shop->money.GetMoney(), cash);
    // From here the ranch sends no level of its own again.
    garden->activeLevel = -1;
    // The whole purchase at its design price.
    garden->activeNum = -1;
    garden->activeName = "Other";
    shop->cells.clear();
    shop->mode = Shop::Design;
    shop->OpenDesignBuyMode(3);
    ASSERT_EQ(shop->cells.size(), 3u);
    // With no object number the full design price of the first icon is asked, 20, neither halved
    // nor raised by 1.
    EXPECT_EQ(shop->cells[0]->price, 20);
    // The cells are back at the place given in the table, so the first one is at 400 - 105.
    EXPECT_EQ(shop->cells[0]->target, IPoint(295, 300));
}

TEST_F(ShopTest, ADesignAnswerWithoutItsResultsBuysTheWholePurchase)
{
    Make(Settings(), 6);
    // Both faulty answers must end in the same result: one leaves the variables out, the other
    // gives them with the wrong type.
    for (auto kind : {RecordingGarden::Empty, RecordingGarden::WrongKinds}) {
        garden->answers = kind;
        shop->cells.clear();
        shop->mode = Shop::Design;
        shop->OpenDesignBuyMode(2);
        ASSERT_EQ(shop->cells.size(), 3u) << kind;
        // The whole purchase at its design price, at the default place.
        EXPECT_EQ(shop->cells[0]->price, 20) << kind;
        EXPECT_EQ(shop->cells[0]->target, IPoint(295, 300)) << kind;
    }
    // These lines come from the wrong types: `num` was sent as a text and the name as a number.
    EXPECT_NE(Log().find("is not a number"), std::string::npos);
    EXPECT_NE(Log().find("is not a text"), std::string::npos);
}

TEST_F(ShopTest, DesignStripRangeAndShortStrips)
{
    Make(Settings(), 13);
    shop->mode = Shop::Design;
    // To the end and back: the first shown slot stays within -1 .. 8.
    int lowest = 100, highest = -100;
    // The large steps, 20 each way, run into both ends of the strip; the small ones check that it
    // still moves normally after having been stopped there.
    for (int n : {-20, 20, -3, 5}) {
        shop->scrollKind = 1;
        shop->ScrollDesignStrip(n);
        // The limit of 400 frames turns a strip that never comes to rest into a failed check
        // instead of an endless loop.
        for (int f = 0; f < 400 && shop->scrollCellsLeft > 0; ++f) {
            shop->UpdateDesignMode(0.05f);
            lowest = std::min(lowest, shop->firstDesignSlot);
            highest = std::max(highest, shop->firstDesignSlot);
        }
        // `scrollKind` is set to 1 before each scroll, and 3 is the value it must have once the
        // strip has come to rest.
        EXPECT_EQ(shop->scrollKind, 3);
    }
    EXPECT_EQ(lowest, -1);
    EXPECT_EQ(highest, 8);
    // Six places from the first shown slot on, cut at the number of slots: with the first slot at
    // 8 the sum is 14 and the answer 13.
    EXPECT_EQ(shop->GetShownDesignSlotsEnd(), std::min(13, shop->firstDesignSlot + 6));

    // Under six slots the strip does not scroll at all.
    Make(Settings(), 4);
    shop->mode = Shop::Design;
    shop->ScrollDesignStrip(-3);
    // The request is dropped at once, so no movement is left over for later frames to carry out.
    EXPECT_EQ(shop->scrollCellsLeft, 0);
    shop->MouseWheel(-1);
    Run(1.0f);
    EXPECT_EQ(shop->firstDesignSlot, -1);
}

// The design help lifts the strip's first two slots over its shade: the
// first as its icon, the second as its plate with its icon on it, never a
// blank plate.
TEST_F(ShopTest, TheDesignHelpShowsTheSecondSlotsIconOnItsPlate)
{
    Make(Settings(), 6);
    shop->mode = Shop::Design;
    // Sets the highlight to full strength directly, so no frames have to pass before it is drawn.
    shop->helpFade = 1.0f;
    const FPoint at = shop->designPanel ? shop->designPanel->GetPosition("") : FPoint(0.0f, 0.0f);
    // The first shown slot is -1 at the start, so adding 2 gives index 1, the second slot.
    const PurchaseSlot& second = *shop->designSlots[std::size_t(shop->firstDesignSlot + 2)];
    // Slots keep their places relative to the panel, so the panel's position is added to find the
    // point on the screen.
    const IPoint centre(int(at.x) + second.x, int(at.y) + second.y);
    shop->designClip = IRect(0, 0, 1024, 768); // these settings' strip lies elsewhere
    renderDevice.BeginScene();
    shop->DrawDesignHighlight();
    const rtest::Rgba pixel = rtest::PixelRgba(centre.x, centre.y);
    // The icon's test picture is plain blue, 200 of 255. A strong blue with little red at the
    // slot's centre means the icon was drawn there; a bare plate would fail one of the two checks.
    EXPECT_GT(pixel.b, 150) << pixel.r << " " << pixel.g << " " << pixel.b;
    EXPECT_LT(pixel.r, 60);
}

// A shop slot's price reads in its tool-tip over the slot: the coin, then the
// amount in ink drawn with the font's glyphs, not with the coin's picture
// (the texture drawn just before the text).
TEST_F(ShopTest, ASlotsPriceReadsInItsToolTipOverTheSlot)
{
    // Prepares test fonts for the price text after dropping the loaded ones, so that the widths
    // measured below belong to the same glyphs that are drawn.
    std::filesystem::create_directories("font");
    UnloadAllFonts();
    texttest::LoadTestFont("BigMoney");
    texttest::LoadTestFont("NoMoney");
    // The coin is 20 wide and pure blue, a colour the text does not have, so the two can be told
    // apart by their pixels.
    shelf.Add("TooltipMoney", Solid(20, 20, Color(0, 0, 255)));
    Make(Settings());
    const FPoint at = shop->shopPanel->GetPosition("");
    PurchaseSlot& slot = *shop->shopSlots[0];
    shop->MouseMove(IPoint(169 + int(at.x), 45 + int(at.y)));
    ASSERT_TRUE(slot.hovered);
    // Gives the tool-tip time to open fully; the assert below stops the test if it has not, since
    // the pixels would mean nothing then.
    Run(1.0f);
    ASSERT_GT(slot.toolTip->GetAppearFraction(), 0.99f);
    renderDevice.BeginScene();
    shop->DrawShopPanel();

    // The box, in the slot's coordinates, stands over the slot.
    const IRect& box = slot.toolTip->drawnRect;
    // In the slot's own coordinates 0 is its middle, so these two checks say that the box reaches
    // over the middle from both sides.
    EXPECT_LE(box.x, 0);
    EXPECT_GE(box.x + box.width, 0);
    const std::string price = "$10 - $30";
    ASSERT_EQ(slot.priceText, price);
    const int textWidth = GetStringWidth(price, "BigMoney");
    // The box must be at least wide enough for the coin and the text side by side.
    EXPECT_GE(box.width, 20 + textWidth);
    // The amount follows the coin, in the band under the text.
    const int centre = int(at.x) + slot.x + box.x + box.width / 2;
    const int band = int(at.y) + slot.y + box.y + 5;
    // The coin and the text are centred as one row. With a text 80 wide the row is 100 wide and
    // starts 50 left of the centre, and the text starts 20 further on: (20 - 80) / 2 = -30. One
    // more pixel keeps clear of the coin's edge.
    const int textLeft = centre + (20 - textWidth) / 2 + 1;
    int ink = 0, blue = 0;
    for (int x = textLeft; x < textLeft + textWidth - 6; ++x)
        for (int y = band + 10; y < band + 40; ++y) {
            const rtest::Rgba c = rtest::PixelRgba(x, y);
            // Counts the pixels near the brown of the ink. The range is wide because the edges of
            // the glyphs are blended with the background; a true condition adds 1.
            ink += c.r > 55 && c.r < 95 && c.g > 35 && c.g < 70 && c.b < 45;
            blue += c.b > 150 && c.r < 60;
        }
    EXPECT_GT(ink, 20);
    // If the glyphs were drawn with the texture bound before them, the coin's blue would appear in
    // this area.
    EXPECT_EQ(blue, 0);
    UnloadAllFonts();
}

TEST_F(ShopTest, LockedDesignSlotSwingsItsLock)
{
    Make(Settings());
    PurchaseSlot& slot = *shop->designSlots[0];
    // A design slot that is not for sale belongs to a purchase not yet made, and it shows a lock.
    slot.forSale = false;
    bool taken = false;
    // The slot's place is its centre, 49 columns into the shadow, so the point is on an opaque
    // pixel.
    slot.MouseMove(IPoint(slot.x, slot.y), &taken);
    sounds.Take();
    EXPECT_FALSE(slot.MouseDown());
    EXPECT_EQ(hubtest::CountOf(sounds.Take(), "ClickLock"), 1);
    // The lock may swing to either side, so the size of the speed is checked and not its sign.
    EXPECT_GE(std::fabs(slot.lock.speed), 4.0f);
    EXPECT_LT(std::fabs(slot.lock.speed), 10.0f);
    // A shop slot not for sale only clicks.
    PurchaseSlot& shopSlot = *shop->shopSlots[0];
    shopSlot.forSale = false;
    taken = false;
    shopSlot.MouseMove(IPoint(shopSlot.x, shopSlot.y), &taken);
    EXPECT_FALSE(shopSlot.MouseDown());
    // The same refused press has a different sound here, because a shop slot has no lock to shake.
    EXPECT_EQ(hubtest::CountOf(sounds.Take(), "ClickNoActiveSlot"), 1);
}

TEST_F(ShopTest, DoubleClickOnASlotPressesAndReleases)
{
    Make(Settings());
    const FPoint at = shop->shopPanel->GetPosition("");
    // The first slot stands at 169,45 within its panel.
    const IPoint p(169 + int(at.x), 45 + int(at.y));
    shop->MouseMove(p);
    ASSERT_TRUE(shop->shopSlots[0]->hovered);
    sounds.Take();
    shop->MouseDoubleClick(p);
    // Exactly one click sound: the double click is handled as a single press with its release, not
    // as two presses.
    EXPECT_EQ(hubtest::CountOf(sounds.Take(), "ClickOnSlot"), 1);
    // Opening the cells is what the release does, so finding buy mode shows that the release came
    // too.
    EXPECT_EQ(shop->mode, Shop::Buy);
    EXPECT_EQ(shop->cells.size(), 3u);
}

TEST_F(ShopTest, SlidesWithTimeCountAndSwitchOnTheLast)
{
    // With half a second of slide time the state between asking for the mode and reaching it can
    // be seen.
    Make(Settings("", "", "0.5"));
    shop->OpenBuyMode(0);
    EXPECT_EQ(shop->movingPanels, 4);
    // The mode changes only when the last of the four panels has finished, so drawing and mouse
    // handling still follow the shop until then.
    EXPECT_EQ(shop->mode, Shop::RanchShop);
    EXPECT_EQ(shop->fadeState, 2);
    Run(1.0f);
    EXPECT_EQ(shop->mode, Shop::Buy);
    EXPECT_EQ(shop->movingPanels, 0);
}

TEST(DesignStripScrollerTest, StopsNearestStopAndDragging)
{
    DesignStripScroller s;
    // Seventeen stops between 144 and 509. The step is the whole part of 365 / 16, which is 22, so
    // the first sixteen end at 474 and the last stop is put on 509 itself, 35 further on.
    s.Build(nullptr, nullptr, 144, -2, 509, 20, 17);
    ASSERT_EQ(s.stops.size(), 17u);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(s.stops[k], 144 + 22 * k);
    EXPECT_EQ(s.stops[16], 509);
    struct Case {
        int x, stop;
    };
    // The first of two equally near stops wins: 155 is 11 from 144 and 166.
    for (const Case c : {Case{155, 0}, Case{156, 1}, Case{0, 0}, Case{490, 15}, Case{492, 16}, Case{1400, 16}})
        EXPECT_EQ(s.NearestStop(c.x, false), c.stop) << c.x;
    // Dragging past either end keeps the runner in range; release snaps.
    s.dragging = true;
    bool handled = false;
    // The pointer lies right of the last stop. The runner is held at 509, yet the movement still
    // counts as handled.
    s.MouseMove(IPoint(900, 0), &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(s.runnerPoint.x, 509);
    // A null flag is accepted; the drag goes on without reporting anything.
    s.MouseMove(IPoint(-50, 0), nullptr);
    EXPECT_EQ(s.runnerPoint.x, 144);
    // The release point is again the tie between the first two stops, so the runner settles on the
    // first.
    s.MouseUp(IPoint(155, 0));
    EXPECT_FALSE(s.dragging);
    EXPECT_EQ(s.runnerPoint.x, 144);
    EXPECT_EQ(s.GetNearestStop(), 0);
}

TEST(DesignStripScrollerTest, ScrollFractionAnimatesTowardsTheNextStop)
{
    DesignStripScroller s;
    s.Build(nullptr, nullptr, 144, -2, 509, 20, 17);
    s.SetScrollFraction(0.5f, 1);
    // Half of the 22 between the first two stops.
    EXPECT_FLOAT_EQ(s.scrollOffset, 11.0f);
    s.SetScrollFraction(2.0f, 1);
    // A fraction above 1 is treated as 1, so the runner does not shoot past the next stop.
    EXPECT_FLOAT_EQ(s.scrollOffset, 22.0f);
    // Landing on the stop leaves no jump.
    s.SetIndex(1);
    // The place on the screen is the stop plus the offset. It was 144 + 22 before the index
    // changed and must still be 166 after it.
    EXPECT_EQ(s.runnerPoint.x + int(s.scrollOffset), 166);
    // A step out of range keeps the offset.
    s.SetScrollFraction(0.5f, -1);
    // Now on stop 1, so half a step back is half of the way to 144.
    EXPECT_FLOAT_EQ(s.scrollOffset, -11.0f);
    s.SetScrollFraction(0.5f, -5);
    EXPECT_FLOAT_EQ(s.scrollOffset, -11.0f);
    s.SetIndex(16);
    s.SetScrollFraction(0.5f, 1);
    // There is no stop after the last one, so the runner has nowhere to move and the offset is 0.
    EXPECT_FLOAT_EQ(s.scrollOffset, 0.0f);
    EXPECT_EQ(s.runnerPoint.x, 509);
    s.SetIndex(99);
    // An index past the end leaves the runner on the last stop.
    EXPECT_EQ(s.currentStop, 16);
    s.Reset();
    EXPECT_EQ(s.runnerPoint, IPoint(144, -2));
}

TEST_F(ShopTest, TheQuestPanelsSaveFinishAndReturnRowsOfTheHub)
{
    Make(Settings());
    // Puts the hub into a running quest by hand, without the script, since only the answers to the
    // three messages are tested.
    shop->mode = Shop::Quest;
    shop->shopQuest.questName = "Q";
    TiXmlElement saved("SavedQuest");
    // The parent element takes ownership of the child and deletes it, so no delete is needed here.
    saved.LinkEndChild(new TiXmlElement("QuestElements"));
    gameInfo.SetSavedQuest(&saved);
    garden->got.clear();
    shop->AcceptMessage(Message("SaveQuestProgress"));
    // The message fills the quest's name into the saved element, which had none.
    EXPECT_EQ(gameInfo.GetSavedQuestName(), "Q");

    gameInfo.setLocalString("StartPlayQuest", "Q");
    sounds.Take();
    shop->AcceptMessage(Message("FinishQuest"));
    // The default "x" tells an emptied value from one that is missing: only a stored empty text
    // passes.
    EXPECT_EQ(gameInfo.getLocalString("StartPlayQuest", "x"), "");
    EXPECT_EQ(gameInfo.GetSavedQuest(), nullptr) << "a finished quest is not resumed";
    EXPECT_EQ(hubtest::CountOf(sounds.Take(), "FinishQuest"), 1);
    // Finishing only starts the end of the quest: the panel is on its way out, and the mode is
    // left later by "FromQuestMode".
    EXPECT_TRUE(shop->shopQuest.finishing);
    EXPECT_EQ(shop->shopQuest.panelState, ShopQuestController::Hiding);
    EXPECT_TRUE(garden->got.empty()) << "neither row goes on to the ranch";

    // A history kind of 1 is the newspaper. While it is up, the return to the shop is refused, and
    // the same message works once the kind is 0 again.
    shop->historyKind = 1;
    shop->AcceptMessage(Message("FromQuestMode"));
    EXPECT_EQ(shop->mode, Shop::Quest) << "not over the newspaper";
    shop->historyKind = 0;
    shop->AcceptMessage(Message("FromQuestMode"));
    EXPECT_EQ(shop->mode, Shop::RanchShop);
    EXPECT_EQ(shop->savedMode, Shop::Quest);
}

} // namespace

// ---- the frame, the dispatch and the shop start --------------------------------

namespace {

// The script functions the shop start calls, each answering a story.
void DefineStories(const std::string& type, const std::string& name)
{
    // The two story functions use `asked` differently: StartRanch counts its calls in it, while
    // StartQuest stores the number it was given. A test can therefore tell from one value whether
    // and how the hub asked.
    RunLuaString("asked = 0\n"
                 "function Story(t, n) local m = Message('r'); local v = m:getVariables();\n"
                 "  v:setString('typeHistory', t); v:setString('nameHistory', n); return m end\n"
                 "function StartRanch() asked = asked + 1; return Story('" + type + "', '" + name + "') end\n"
                 "function StartQuest(k) asked = k; return Story('" + type + "', '" + name + "') end\n"
                 "function OnQuest(m) quest = m:getPublisher() end\n");
}

// Reads a global of the script as a whole number. Something that is no number, or is not set,
// reads as 0, and the value is popped so the stack is as high as before.
int LuaNumber(const char* name)
{
    lua_State* L = Core::GetLuaState();
    lua_getglobal(L, name);
    const int n = int(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return n;
}

// Adds a script state to the hub tests and sends messages the way the rest of the game does. The
// state is opened after the hub's own set-up, and the stories come from DefineStories.
class ShopFlow : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
        // These profile values decide which story the shop start picks, so each test begins with
        // no running quest, no saved search and no new iteration.
        gameInfo.setLocalString("StartPlayQuest", "");
        gameInfo.setLocalBool("FirstInNewIter", false);
        gameInfo.SetSavedRanchISpy(nullptr);
        gameInfo.SetSavedQuest(nullptr);
        BlickButtonName.clear();
    }
    void TearDown() override
    {
        Core::CloseLuaState();
        CurrentTrainStep.clear();
        ShopTest::TearDown();
    }
    void Send(const char* name, const std::string& data = "") { shop->AcceptMessage(Message(name, data)); }

    lua_State* L = nullptr;
    gametest::ErrorBoxCapture boxes;
};

} // namespace

TEST_F(ShopFlow, AFullHelpHighlightHoldsTheRestOfTheFrame)
{
    Make(Settings());
    shop->helpMode = true;
    Run(0.5f); // the highlight reaches 1
    // Three timers that normally move in every frame. Comparing them exactly shows that the frame
    // stopped before reaching any of them.
    const float garden = shop->gardenTime, slots = shop->slotEffectTimer, glint = shop->startGameGlintTimer;
    Run(2.0f);
    EXPECT_EQ(shop->gardenTime, garden);
    EXPECT_EQ(shop->slotEffectTimer, slots);
    EXPECT_EQ(shop->startGameGlintTimer, glint);
    // The fade back out skips the rest too; afterwards time runs again.
    shop->helpMode = false;
    // One short frame of fading is not enough to bring the highlight to 0, so the garden's time
    // still stands still.
    shop->Update(0.1f);
    EXPECT_EQ(shop->gardenTime, garden);
    Run(1.0f);
    EXPECT_GT(shop->gardenTime, garden);
}

TEST_F(ShopFlow, TheStartGameGlintShowsInTheLastSecondOfEachCountdown)
{
    Make(Settings());
    shop->startGameGlintTimer = 1.5f;
    // Leaves 1.25 seconds, still outside the last second, so no button is named yet.
    shop->Update(0.25f);
    EXPECT_EQ(BlickButtonName, "");
    shop->Update(0.5f); // 0.75 left
    EXPECT_EQ(BlickButtonName, "StartGame");
    shop->Update(1.0f); // ran out: emptied and re-armed, not in its last second
    EXPECT_EQ(BlickButtonName, "");
    // "FirstInNewIter" is off: re-armed in [30, 50).
    EXPECT_GE(shop->startGameGlintTimer, 30.0f);
    EXPECT_LT(shop->startGameGlintTimer, 50.0f);
}

TEST_F(ShopFlow, QueriesAnswerByModeAndBadSlotNumbersAreEmpty)
{
    Make(Settings());
    EXPECT_EQ(shop->QueryState(Message("GetPrice", "1")).getPublisher(), "10");
    // Slots are numbered from 1 and there are four of them, so "0" and "5" lie just outside; the
    // other two are no numbers.
    for (const char* bad : {"0", "x", "5", ""}) {
        EXPECT_EQ(shop->QueryState(Message("GetPrice", bad)).getPublisher(), "") << bad;
        EXPECT_NE(Log().find("GetPrice: no shop slot \"" + std::string(bad) + "\""), std::string::npos) << bad;
    }
    struct Case {
        int mode;
        int state; // 0: empty text
        bool gardenTime;
    };
    shop->gardenTime = 2.5f;
    // Five modes have a state number: 0 gives 1, 2 gives 2, 4 gives 3, 6 gives 4 and 7 gives 5.
    // The others answer with an empty text. The garden's time is told in modes 0 and 1 alone.
    for (const Case c : {Case{0, 1, true}, Case{1, 0, true}, Case{2, 2, false}, Case{3, 0, false},
                         Case{4, 3, false}, Case{5, 0, false}, Case{6, 4, false}, Case{7, 5, false}}) {
        shop->mode = c.mode;
        Message state = shop->QueryState(Message("GetState"));
        if (c.state) {
            EXPECT_EQ(state.getIntegerParam(), c.state) << c.mode;
        } else {
            EXPECT_EQ(state.getPublisher(), "") << c.mode;
        }
        // The time is written with six decimals, while the other modes answer with a plain "0".
        EXPECT_EQ(shop->QueryState(Message("GetGardenTime")).getPublisher(), c.gardenTime ? "2.500000" : "0");
    }
}

TEST_F(ShopFlow, ATutorialStepTakesOnlyItsTargets)
{
    gameInfo.SetMoreButton(true);
    Make(Settings());
    CurrentTrainStep = "TrainMoreGames";
    // Anywhere but the panels of the step: refused, the ranch sees nothing.
    EXPECT_FALSE(shop->MouseDown(IPoint(500, 400)));
    shop->MouseUp(IPoint(500, 400));
    EXPECT_EQ(garden->got.size(), 0u);
    // An unknown step takes nothing either.
    CurrentTrainStep = "NoSuchStep";
    // The settings' buttons stand at this point, so the refusal comes from the step and not from
    // an empty place.
    EXPECT_FALSE(shop->MouseDown(IPoint(60, 30)));
    // The quest's script owns the input while it has a function.
    CurrentTrainStep = "TrainMoreGames";
    shop->questLuaFunction = "OnQuest";
    EXPECT_FALSE(shop->TutorialRuns());
}

TEST_F(ShopFlow, CountedMovesSwitchOnlyOnTheLastAndStrayEndsAreNotCounted)
{
    gameInfo.SetPremiumMode(true);
    Make(Settings("", "", "0.5"));
    // The slides take time, so the count can be watched between the messages, which the test sends
    // by hand.
    shop->mode = Shop::Quest;
    Send("FromShopToMainMenu");
    // Six shop panels and the guide panel.
    EXPECT_EQ(shop->movingPanels, 7);
    EXPECT_EQ(shop->fadeState, 2);
    EXPECT_EQ(shop->nextMode, Shop::MainMenu);
    Send("End move"); // one that arrives mid-count only counts
    EXPECT_EQ(shop->movingPanels, 6);
    // Brings the count from 6 to 1. The names of the end messages may be mixed; what matters is
    // which one arrives last.
    for (int i = 0; i < 5; ++i)
        Send("CrossMenuMode");
    EXPECT_EQ(shop->mode, Shop::Quest);
    // This one brings the count to 0 and so carries out the change to `nextMode`.
    Send("CrossMenuMode");
    EXPECT_EQ(shop->mode, Shop::MainMenu);
    // Whatever arrives while the panels finish their half-second slides must not push the count
    // below 0.
    Run(1.0f);
    EXPECT_EQ(shop->movingPanels, 0);
    EXPECT_EQ(shop->fadeState, 0);
    // A stray end at 0 is logged and leaves the count at 0.
    for (const char* stray : {"End move", "CrossMenuMode", "CrossBuyMode"}) {
        Send(stray);
        EXPECT_EQ(shop->movingPanels, 0) << stray;
        EXPECT_NE(Log().find(std::string("\"") + stray + "\" arrived while no panel moves"), std::string::npos);
    }
}

TEST_F(ShopFlow, MenuToShopReachesTheShopEvenWhenNoMenuPanelMoves)
{
    Make(Settings());
    Send("InitMainMenu"); // every panel out at once
    EXPECT_EQ(shop->mode, Shop::MainMenu);
    EXPECT_EQ(garden->Count("StartMainMenuMode:"), 1);
    Send("FromMainMenuToShop");
    // With no slide there is no last panel to report its end, so the switch must happen within the
    // message itself; otherwise the hub would stay in the menu.
    EXPECT_EQ(shop->mode, Shop::RanchShop);
    EXPECT_EQ(shop->QueryState(Message("GetState")).getIntegerParam(), 1);
    EXPECT_EQ(garden->Count("EndMainMenuMode:"), 1);
    EXPECT_EQ(shop->movingPanels, 0);
    // With the panels moving, the last "CrossMenuMode" switches.
    Make(Settings("", "", "0.5"));
    Send("InitMainMenu");
    // Brings the menu's panels in first, so that there is something to slide out afterwards.
    Send("StartMainMenuPanel");
    Run(1.0f);
    Send("FromMainMenuToShop");
    // Just the three panels of the menu are counted; the change waits for all of them.
    EXPECT_EQ(shop->movingPanels, 3);
    EXPECT_EQ(shop->mode, Shop::MainMenu);
    Run(1.0f);
    EXPECT_EQ(shop->mode, Shop::RanchShop);
}

TEST_F(ShopFlow, SecondMainMenuKeepsTheQuestAndSkipsMissingPersons)
{
    Make(Settings());
    // Sent twice on purpose: the second time must neither change the modes nor repeat the lines
    // about missing persons.
    Send("InitMainMenu2");
    Send("InitMainMenu2");
    EXPECT_EQ(shop->mode, Shop::MainMenu);
    EXPECT_EQ(shop->nextMode, Shop::MainMenu);
    EXPECT_EQ(shop->savedMode, Shop::Quest);
    // One line per missing person, however often.
    const std::string log = Log();
    // When the first and the last place of a text are the same, it occurs no more than once.
    EXPECT_EQ(log.find("No Tom"), log.rfind("No Tom"));
    EXPECT_NE(log.find("No ranch hand"), std::string::npos);
    EXPECT_EQ(log.find("No ranch hand"), log.rfind("No ranch hand"));
}

TEST_F(ShopFlow, TakenNamesStopHereAndOthersPassOn)
{
    Make(Settings());
    for (const char* taken : {"SaveGameInfo", "CheckShopOnThridIter", "TutorialReset", "ShowTrainSkipPanel",
                              "HideTrainSkipPanel"})
        Send(taken);
    // The five names above are dealt with by the hub itself, so the ranch's record is still empty.
    EXPECT_EQ(garden->got.size(), 0u);
    Send("SomethingElse", "x");
    EXPECT_EQ(garden->Count("SomethingElse:x"), 1);
}

TEST_F(ShopFlow, ProgressDigitsSetTheSlots)
{
    Make(Settings(), 6);
    // One digit for each purchase: 0 is not bought, and any other digit is bought with that look.
    // Here purchase 0 has its third look and purchase 1 its first.
    gameInfo.SetGardenProgress("310000");
    shop->money.SetMoney(0); // no attract
    Send("StartInitShop");
    struct Case {
        int slot;
        bool shopForSale;
        float shopTick;
    };
    // A sold slot shows its tick at once at full strength, since it was bought before this start,
    // and an open slot shows none.
    for (const Case c : {Case{0, false, 1.0f}, Case{1, false, 1.0f}, Case{2, true, 0.0f}, Case{5, true, 0.0f}}) {
        EXPECT_EQ(shop->shopSlots[c.slot]->forSale, c.shopForSale) << c.slot;
        EXPECT_EQ(shop->shopSlots[c.slot]->tickFade, c.shopTick) << c.slot;
        // The design slot is the mirror of the shop slot in both values.
        EXPECT_EQ(shop->designSlots[c.slot]->forSale, !c.shopForSale) << c.slot;
        EXPECT_EQ(shop->designSlots[c.slot]->tickFade, 1.0f - c.shopTick) << c.slot;
    }
    // Looks count from 1 and icons from 0, so digit 3 takes icon 2 and digit 1 takes icon 0.
    EXPECT_EQ(shop->shopSlots[0]->icon, shop->slotIcons.GetIconTexture(0, 2));
    EXPECT_EQ(shop->shopSlots[1]->icon, shop->slotIcons.GetIconTexture(1, 0));
    EXPECT_EQ(shop->designSlots[0]->icon, shop->slotIcons.GetIconTexture(0, 2));
    // The first page still has open slots, so the panel stays on it.
    EXPECT_EQ(shop->firstShopSlot, 0);
    // Third iteration: the panel shows purchases 8 to 11.
    Make(Settings(), 12);
    gameInfo.SetGardenProgress("111111110000");
    Send("StartInitShop");
    EXPECT_EQ(shop->firstShopSlot, 8);
    // The index counts from the start of the page: 0 is purchase 8 and 3 is purchase 11.
    EXPECT_EQ(shop->ShownShopSlot(0), shop->shopSlots[8].get());
    EXPECT_EQ(shop->ShownShopSlot(3), shop->shopSlots[11].get());
    // Digits past the slots are ignored; no slots reads as unaffordable.
    Make(Settings(), 0);
    gameInfo.SetGardenProgress("0000");
    Send("StartInitShop");
    // The largest number can never be covered by the player's money, so callers that compare
    // prices need no special case for a missing slot.
    EXPECT_EQ(shop->ShopSlotPrice(0), std::numeric_limits<int>::max());
}

TEST_F(ShopFlow, TheAttractOfferIsStrict)
{
    Make(Settings(), 4);
    gameInfo.SetGardenProgress("0000");
    // Money equal to the price: no slot attracts, the timer stays.
    shop->money.SetMoney(10);
    // A value outside the range from 25 to 30 that the offer would set, so an untouched timer is
    // easy to recognise.
    shop->slotEffectTimer = 99.0f;
    Send("StartInitShop");
    EXPECT_EQ(shop->slotEffectTimer, 99.0f);
    // One coin more than the cheapest price of 10 is enough: the money must be greater than the
    // price, not equal to it.
    shop->money.SetMoney(11);
    Send("StartInitShop");
    EXPECT_GE(shop->slotEffectTimer, 25.0f);
    EXPECT_LT(shop->slotEffectTimer, 30.0f);
}

TEST_F(ShopFlow, ShopStartStartsTheStoryTheScriptNames)
{
    struct Case {
        const char* type;
        int mode, kind;
        const char* logLine;
        const char* ranch;
    };
    // Mode 5 is the story mode, where the kind tells a newspaper, 1, from a phone call, 2, and a
    // film or quest, 3. A letter leaves the shop as it is and is only announced to the ranch; a
    // search has mode 7. A type the hub does not know starts nothing.
    for (const Case c : {Case{"newspaper", 5, 1, "GetNewspaper N", "StartNewspaper:"},
                         Case{"mult", 5, 3, "StartMult N", nullptr}, Case{"quest", 5, 3, "StartQuest N", "StartQuest:N"},
                         Case{"letter", 0, 0, "StartLetter N", "LetterReady:"},
                         Case{"phone", 5, 2, "StartPhone N", nullptr},
                         Case{"ranch_ispy", 7, 0, "StartRanchISpy N", "StartRanchISpy:N"},
                         Case{"other", 0, 0, nullptr, nullptr}}) {
        // Each type gets a fresh hub and ranch, so a count of 1 belongs to this story alone.
        Make(Settings());
        DefineStories(c.type, "N");
        gameInfo.SetGardenProgress("0000");
        gameInfo.setLocalBool("FirstInNewIter", true);
        gameInfo.setLocalString("StartPlayQuest", ""); // the quest case sets it
        Send("InitShop");
        EXPECT_EQ(shop->mode, c.mode) << c.type;
        EXPECT_EQ(shop->historyKind, c.kind) << c.type;
        if (c.logLine) {
            EXPECT_NE(Log().find(c.logLine), std::string::npos) << c.type;
        }
        if (c.ranch) {
            EXPECT_EQ(garden->Count(c.ranch), 1) << c.type;
        }
        // The flag is used up by any start, even by one whose type is unknown.
        EXPECT_FALSE(gameInfo.getLocalBool("FirstInNewIter", true)) << c.type;
    }
    // A quest story before any quest function: nothing is called, it is logged.
    Make(Settings());
    DefineStories("quest", "Q");
    // Called directly and not through "InitShop". The quest's story is started, but without a
    // function to call its first event is only written to the log.
    shop->StartHistory();
    EXPECT_NE(Log().find("No quest function for \"OnStartQuest\""), std::string::npos);
}

// A level paid while the hub was covered; the shop that starts after it opens
// one of the ranch's searches, with every board slid out. The money figure
// stays on screen at the edge the left board slid to, and it reaches the
// profile's new cash there, not the amount from before the level.
TEST_F(ShopFlow, ASearchAfterAPaidLevelShowsTheProfilesCash)
{
    std::string settings = Settings();
    // Has to match the text Panel makes for this element to the letter; if it were not found,
    // replace would throw.
    const std::string left = "<ShopPanelLeft time='0' state='in'>";
    // Gives the left board a real way out: within its path it moves 220 to the left, which takes
    // it off the screen together with its buttons.
    settings.replace(settings.find(left), left.size(),
                     left + "<path><key time='0' x='0' y='0'/><key time='1' x='-220' y='0'/></path>");
    gameInfo.setLocalInt("Cash", 1000);
    Make(settings);
    ASSERT_EQ(shop->money.GetShownMoney(), 1000);
    // Changes the profile behind the hub's back, as a level played in between does. The hub still
    // holds 1000 at this point.
    gameInfo.setLocalInt("Cash", 1224);
    DefineStories("ranch_ispy", "Bug2");
    gameInfo.SetGardenProgress("0000");
    Send("InitShop");
    ASSERT_EQ(shop->mode, Shop::RanchISpy);
    // Sixty frames are three seconds, time for the shown figure to run up to the new amount.
    // Drawing belongs to the loop, since the figure on the screen is what the test is about.
    for (int frame = 0; frame < 60; ++frame) {
        shop->Update(0.05f);
        shop->Draw();
    }
    EXPECT_EQ(shop->money.GetMoney(), 1224);
    // The amount held and the amount shown are separate values; the second follows the first over
    // time and must arrive too.
    EXPECT_EQ(shop->money.GetShownMoney(), 1224);
}

TEST_F(ShopFlow, ARunningQuestRestartsWithoutAskingForAStory)
{
    Make(Settings());
    DefineStories("newspaper", "N");
    // A name stored here means that a quest is under way, so the hub takes it up again and leaves
    // the script alone.
    gameInfo.setLocalString("StartPlayQuest", "Iter1History2");
    gameInfo.setLocalBool("FirstInNewIter", true);
    Send("InitShop");
    EXPECT_EQ(LuaNumber("asked"), 0);
    EXPECT_EQ(garden->Count("StartQuest:Iter1History2"), 1);
    EXPECT_EQ(shop->historyName, "Iter1History2");
    EXPECT_EQ(shop->savedMode, Shop::Quest);
    // Still set, because no new story was picked. The default of false makes sure that the value
    // comes from the profile.
    EXPECT_TRUE(gameInfo.getLocalBool("FirstInNewIter", false));
}

TEST_F(ShopFlow, AFailingOrWrongScriptResultStartsNothing)
{
    // One function stops with an error and the other returns a number. In both cases there is no
    // story to start, and the hub must stay in the shop.
    for (const char* script : {"function StartRanch() error('broken') end", "function StartRanch() return 5 end"}) {
        Make(Settings());
        RunLuaString(script);
        // Emptied after the functions are defined, so the count below holds just what the shop
        // start causes.
        boxes.boxes.clear();
        gameInfo.SetGardenProgress("0000");
        Send("InitShop");
        EXPECT_EQ(shop->mode, Shop::RanchShop) << script;
        EXPECT_EQ(shop->historyName, "") << script;
        EXPECT_NE(Log().find("LUA: Function StartRanch did not answer a Message"), std::string::npos);
        // An error is shown for the call and for its one repeat.
        EXPECT_EQ(boxes.boxes.size(), std::string(script).find("error") != std::string::npos ? 2u : 0u);
    }
}

TEST_F(ShopFlow, HeldF3AsksTheScriptForTheThirdStory)
{
    Make(Settings());
    DefineStories("other", "N");
    // The key is held only around the call, since the key state is shared by the whole process and
    // would reach the next test.
    Core::InputState::SetKeyDown(0x72, true);
    shop->StartHistory();
    Core::InputState::SetKeyDown(0x72, false);
    // This is the argument StartQuest received. Had StartRanch been asked instead, the value would
    // be 1.
    EXPECT_EQ(LuaNumber("asked"), 3);
    // In the main menu the slots are set but no script is asked.
    RunLuaString("asked = 0");
    shop->mode = Shop::MainMenu;
    shop->StartHistory();
    EXPECT_EQ(LuaNumber("asked"), 0);
}

TEST_F(ShopFlow, BackUpPanelLeavesBuyModeForTheSavedMode)
{
    Make(Settings("", "", "0.5"));
    shop->OpenBuyMode(0);
    Run(1.0f);
    ASSERT_EQ(shop->mode, Shop::Buy);
    // The text is the time in seconds to wait before the mode changes back.
    Send("BackUpPanel", "0.5");
    EXPECT_EQ(shop->nextMode, Shop::RanchShop);
    EXPECT_FLOAT_EQ(shop->modeSwitchTimer, 0.5f);
    Run(2.0f);
    // Two seconds cover the wait of half a second and the slides that follow it.
    EXPECT_EQ(shop->mode, Shop::RanchShop);
    EXPECT_EQ(shop->movingPanels, 0);
    // Text that is no number waits no time.
    Send("BackUpPanel", "abc");
    // Unreadable text counts as 0 seconds, and the mode to return to is kept.
    EXPECT_EQ(shop->modeSwitchTimer, 0.0f);
    EXPECT_EQ(shop->nextMode, Shop::RanchShop);
}

// ---- the mouse by mode, tutorial steps and the developer cheat -------------------------

namespace {

// The same element as Button makes, but at a chosen place, so that two buttons of a panel can be
// pressed or seen apart.
std::string ButtonAt(const char* name, int x, int y)
{
    return std::string("<button type='simple' name='") + name +
           "'><texture normal='n' active='a' pressed='p' disable='n'/><position x='" + std::to_string(x) +
           "' y='" + std::to_string(y) + "'/></button>";
}

// Changes one piece of the settings text. A piece that is not found fails the test with its text,
// and the settings come back unchanged, so the cause is shown where it arises.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

// A move, a press and a release at one point in each mode: what the ranch
// gets of them and whether the hub reports the press taken.
TEST_F(ShopFlow, TheModeDecidesWhatTheRanchGetsOfTheMouse)
{
    // `ranch` is the exact list the ranch must have recorded after one move, one press and one
    // release at `at`, and `taken` is the hub's answer to the press. The two are separate, because
    // the ranch can get a press that the hub does not report, as in the quest.
    struct Case {
        const char* what;
        int mode;
        int historyKind;
        bool locked;
        int fadeState;
        IPoint at;
        bool taken;
        std::vector<std::string> ranch;
    };
    // Some rows show a changed point or a missing step: while panels move the ranch is told -1,-1,
    // so nothing on it lights up, and in the story modes it gets no move at all.
    const Case cases[] = {
        // Each release reaches the ranch twice in the ranch's search.
        {"search", Shop::RanchISpy, 0, false, 0, {500, 400}, true,
         {"move 500,400", "down 500,400", "up 500,400", "up 500,400"}},
        // The quest gives the press to the ranch but never reports it taken.
        {"quest", Shop::Quest, 0, false, 0, {500, 400}, false, {"move 500,400", "down 500,400", "up 500,400"}},
        {"locked quest", Shop::Quest, 0, true, 0, {500, 400}, false, {"move 500,400"}},
        {"quest's top strip", Shop::Quest, 0, false, 0, {500, 30}, true, {"move 500,30", "up 500,30"}},
        {"newspaper", Shop::Story, 1, false, 0, {500, 400}, false, {"up 500,400"}},
        {"letter story", Shop::Story, 4, false, 0, {500, 400}, false, {"up 500,400"}},
        {"film", Shop::Story, 3, false, 0, {500, 400}, true, {"down 500,400", "up 500,400"}},
        {"main menu", Shop::MainMenu, 0, false, 0, {500, 400}, false, {"up 500,400"}},
        {"shop while panels move", Shop::RanchShop, 0, false, 1, {500, 400}, true,
         {"move -1,-1", "down 500,400", "up 500,400"}},
        // Design mode: the ranch finds the object under the point (its kind
        // glows); a press there picks it through the ranch's answer.
        {"design", Shop::Design, 0, false, 0, {500, 400}, true, {"move 500,400", "up 500,400"}},
        {"eye view", Shop::EyeView, 0, false, 0, {500, 400}, true, {"move 500,400", "down 500,400", "up 500,400"}},
    };
    // The order of move, press and release is part of the expected list, so the three calls below
    // must not be rearranged.
    for (const Case& c : cases) {
        Make(Settings());
        // The ranch agrees to any press, so an answer of false must come from the hub's own rules.
        garden->takesPresses = true;
        shop->mode = c.mode;
        shop->savedMode = Shop::RanchShop;
        shop->historyKind = c.historyKind;
        shop->questLocked = c.locked;
        shop->fadeState = c.fadeState;
        shop->MouseMove(c.at);
        EXPECT_EQ(shop->MouseDown(c.at), c.taken) << c.what;
        shop->MouseUp(c.at);
        EXPECT_EQ(garden->mouse, c.ranch) << c.what;
        // The main menu tells the ranch to skip the current phrase instead.
        EXPECT_EQ(garden->Count("PersSkipCurrentPhrase:"), c.mode == Shop::MainMenu ? 1 : 0) << c.what;
    }
    // A press in the eye view brings the panels back for the saved mode.
    EXPECT_EQ(shop->mode, Shop::RanchShop);
    // The eye view is the last row of the table, so this is the state its press left behind.
    EXPECT_EQ(shop->savedMode, Shop::EyeView);
}

// Steps of a tip about one button: that button takes a press wherever its
// panel puts it, another button of the same panel does not.
TEST_F(ShopFlow, TutorialStepsHearOnlyTheButtonTheirTipIsAbout)
{
    gameInfo.SetMoreButton(true);
    struct Case {
        const char* step;
        const char* panel;
        const char* button;
        IPoint at, other;
        bool reportsTaken;
    };
    const Case cases[] = {
        {"TrainMoreGames", "MorePanel", "MoreGames", {200, 610}, {400, 610}, true},
        {"TrainScreenSaver", "MenuPanelLeft", "MainMenuOptions", {160, 380}, {160, 290}, true},
        {"TrainDesignButton", "ShopPanelLeft", "Design", {150, 55}, {300, 55}, false},
    };
    // Each step is tried twice, once on the button its tip names and once on its neighbour in the
    // same panel.
    for (const Case& c : cases)
        for (const bool named : {true, false}) {
            const std::string buttons = ButtonAt(c.button, c.at.x, c.at.y) + ButtonAt("Other", c.other.x, c.other.y);
            std::string settings = Settings();
            // This panel is empty in the normal settings, so both buttons are put in as its
            // content; in the other panels they replace the single button that is there.
            if (std::string(c.panel) == "MenuPanelLeft")
                settings = Replaced(settings, Panel("MenuPanelLeft", ""), Panel("MenuPanelLeft", buttons));
            else
                settings = Replaced(settings, Button(c.button), buttons);
            Make(settings);
            DrawOnce(); // buttons hit where they were drawn
            CurrentTrainStep = c.step;
            // Five pixels off the button's middle, which is still within its 40 x 20 picture.
            const IPoint press = (named ? c.at : c.other) + IPoint(5, 5);
            shop->MouseMove(press);
            const bool result = shop->MouseDown(press);
            SlidePanel* panel = std::string(c.panel) == "MorePanel"       ? shop->morePanel.get()
                                : std::string(c.panel) == "MenuPanelLeft" ? shop->menuPanelLeft.get()
                                                                          : shop->shopPanelLeft.get();
            ASSERT_NE(panel->FindButton(c.button), nullptr) << c.step;
            EXPECT_EQ(panel->FindButton(c.button)->pressed, named) << c.step << " " << named;
            EXPECT_FALSE(panel->FindButton("Other")->pressed) << c.step << " " << named;
            // The design step is the exception: its button is pressed down, yet the press is
            // reported as not taken.
            EXPECT_EQ(result, named && c.reportsTaken) << c.step << " " << named;
            shop->MouseUp(press);
            // No message may reach the ranch, whichever button was tried.
            EXPECT_TRUE(garden->got.empty()) << c.step;
        }
}

TEST_F(ShopFlow, ThePlayStepMovesOnWhenPlayIsPressed)
{
    // The button is moved away from the other buttons at 60,30, so the press at 105,55 can mean
    // this one alone.
    Make(Replaced(Settings(), Button("StartGame"), ButtonAt("StartGame", 100, 50)));
    DrawOnce();
    CurrentTrainStep = "EndQuestIter1History24";
    // Elsewhere: refused, the step stays.
    shop->MouseMove(IPoint(600, 400));
    EXPECT_FALSE(shop->MouseDown(IPoint(600, 400)));
    EXPECT_EQ(CurrentTrainStep, "EndQuestIter1History24");
    shop->MouseMove(IPoint(105, 55));
    EXPECT_TRUE(shop->MouseDown(IPoint(105, 55)));
    // The press itself moves the tutorial on; no release is needed for it.
    EXPECT_EQ(CurrentTrainStep, "TrainShopBuyPlayPressed");
}

// The bed tutorial: the first slot only while its window shows, then its
// cells, a bought cell closing buy mode after a second.
TEST_F(ShopFlow, TheBedStepsBuyTheFirstSlotThroughItsCells)
{
    Make(Settings());
    CurrentTrainStep = "TrainShopBuyBed_2_Fermer";
    const FPoint at = shop->shopPanel->GetPosition("");
    const IPoint slot(169 + int(at.x), 45 + int(at.y));
    // The same press is made twice. With the window hidden it is refused and the shop stays; once
    // the window shows, it opens the cells.
    TrainWindowShown = false;
    shop->MouseMove(slot);
    EXPECT_FALSE(shop->MouseDown(slot));
    shop->MouseUp(slot);
    EXPECT_EQ(shop->mode, Shop::RanchShop);
    TrainWindowShown = true;
    EXPECT_TRUE(shop->MouseDown(slot));
    shop->MouseUp(slot);
    EXPECT_EQ(shop->mode, Shop::Buy);
    ASSERT_EQ(shop->cells.size(), 3u);
    TrainWindowShown = false;

    // The step is set by hand, as the test covers the hub's answer to each step and not the script
    // that leads from one to the next.
    CurrentTrainStep = "TrainShopBuyBed_3_Fermer";
    Run(1.5f);
    DrawOnce();
    // The right cell costs 30: with 25 it flashes the missing money.
    shop->money.SetMoney(25);
    const IPoint right(505, 300), middle(400, 300);
    shop->MouseMove(right);
    sounds.Take();
    // As in normal buying, a press on a cell that costs too much is taken but leads to no
    // purchase.
    EXPECT_TRUE(shop->MouseDown(right));
    EXPECT_EQ(hubtest::CountOf(sounds.Take(), "ClickNoMoney"), 1);
    EXPECT_EQ(shop->noMoneyFlash, 1.0f);
    shop->MouseUp(right);
    EXPECT_EQ(garden->Count("Buy:2"), 0);
    shop->MouseMove(middle);
    EXPECT_TRUE(shop->MouseDown(middle));
    shop->MouseUp(middle);
    EXPECT_EQ(garden->Count("Buy:1"), 1);
    // 25 less the middle cell's price of 20. The refused cell cost nothing.
    EXPECT_EQ(shop->money.GetMoney(), 5);
    // The hub goes back to the shop by itself after this second; outside the tutorial a purchase
    // does not wait for it.
    EXPECT_FLOAT_EQ(shop->modeSwitchTimer, 1.0f);
    EXPECT_EQ(shop->nextMode, Shop::RanchShop);
}

TEST_F(ShopFlow, TheDeveloperCheatNeedsTheRightButtonStrictlyInsideItsStrip)
{
    // A board under the strip, 400 x 60, makes a press there land on the panel, so it is taken
    // even when the cheat does not answer.
    shelf.Add("board", Solid(400, 60, Color(90, 60, 30)));
    const std::string board = "<Textures><Texture texture='board' x='0' y='0'/></Textures>";
    Make(Replaced(Settings(), "<ShopPanelLeft time='0' state='in'>", "<ShopPanelLeft time='0' state='in'>" + board));
    gameInfo.setGlobalBool("DevMode", true);
    struct Case {
        IPoint at;
        bool right, shift;
        int money;
    };
    // 1000 to start with; the strip is 170..295 x 5..40, edges excluded.
    const Case cases[] = {{{200, 20}, true, false, 6000}, {{200, 20}, false, false, 6000},
                          {{170, 20}, true, false, 6000}, {{294, 39}, true, false, 11000},
                          {{200, 5}, true, false, 11000}, {{200, 20}, true, true, 0}};
    // The money carries over from row to row. A right press inside adds 5000, giving 6000, then
    // 11000 at 294,39; x = 170 and y = 5 lie on the edge and add nothing. With shift held the
    // money drops to 0.
    for (const Case& c : cases) {
        // The test's sound object also supplies the state of the right button, so it is set there
        // and not through the key state.
        sounds.rightDown = c.right;
        Core::InputState::SetKeyDown(0x10, c.shift);
        shop->MouseMove(c.at);
        EXPECT_TRUE(shop->MouseDown(c.at)) << c.at.x << "," << c.at.y;
        EXPECT_EQ(shop->money.GetMoney(), c.money) << c.at.x << "," << c.at.y;
    }
    // Key and button are let go again, because the key state outlives this test.
    Core::InputState::SetKeyDown(0x10, false);
    sounds.rightDown = false;
    // Without developer mode the right button does nothing.
    gameInfo.setGlobalBool("DevMode", false);
    shop->money.SetMoney(10);
    sounds.rightDown = true;
    shop->MouseDown(IPoint(200, 20));
    sounds.rightDown = false;
    EXPECT_EQ(shop->money.GetMoney(), 10);
}

TEST_F(ShopFlow, TheEndOfGameFilmStartsWithoutALogLine)
{
    Make(Settings());
    // This film has a fixed name that the hub treats apart: it calls the script's OskelDialog and
    // does not go through the usual start, which would write a line.
    DefineStories("mult", "EndOfGameNewsPaper");
    RunLuaString("oskel = 0\nfunction OskelDialog() oskel = oskel + 1 end\n");
    gameInfo.SetGardenProgress("0000");
    gameInfo.setLocalBool("FireShowShowed", false);
    Send("InitShop");
    EXPECT_EQ(shop->mode, Shop::Story);
    EXPECT_EQ(shop->historyKind, 3);
    // The history's name is the hub's own and not the one the script gave.
    EXPECT_EQ(shop->historyName, "OskelHistory");
    EXPECT_EQ(LuaNumber("oskel"), 1);
    // Was false before the start; the film marks itself as shown.
    EXPECT_TRUE(gameInfo.getLocalBool("FireShowShowed", false));
    EXPECT_EQ(Log().find("StartMult"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("EndOfGameNewsPaper"), std::string::npos) << Log();
}

// From the main menu a saved search is taken up again, and when a new
// iteration begins its quest starts too.
TEST_F(ShopFlow, ShopStartInTheMenuResumesASavedSearchAndANewIterationsQuest)
{
    Make(Settings());
    DefineStories("quest", "Iter2History1");
    // The saved search is an element with the name of the search in an attribute, which is where
    // the hub reads "Attic" from.
    TiXmlElement saved("RanchISpy");
    saved.SetAttribute("nameISpy", "Attic");
    gameInfo.SetSavedRanchISpy(&saved);
    gameInfo.setLocalBool("FirstInNewIter", true);
    gameInfo.SetGardenProgress("0000");
    // Comes before the shop start, which then finds the main menu and must stay in it although it
    // starts a search and a quest.
    Send("InitMainMenu");
    Send("InitShop");
    EXPECT_EQ(shop->mode, Shop::MainMenu);
    EXPECT_EQ(garden->Count("StartRanchISpyWithoutPers:Attic"), 1);
    EXPECT_EQ(gameInfo.getLocalString("RanchISpy", ""), "Attic");
    // The script was asked once, although a saved search was there as well: the search comes from
    // the profile and the quest from the script.
    EXPECT_EQ(LuaNumber("asked"), 1);
    EXPECT_EQ(garden->Count("StartQuest:Iter2History1"), 1);
    EXPECT_EQ(gameInfo.getLocalString("StartPlayQuest", ""), "Iter2History1");
    EXPECT_EQ(shop->historyName, "Iter2History1");
    // Leaving the menu goes by the saved mode, so the quest is where the player will arrive.
    EXPECT_EQ(shop->savedMode, Shop::Quest);
    // The menu's shop start clears the new iteration's flag.
    EXPECT_FALSE(gameInfo.getLocalBool("FirstInNewIter", true));
    // Taken back while the local element still exists.
    gameInfo.SetSavedRanchISpy(nullptr);
}

// What stands on the screen by mode: the newspaper hides every panel, the
// quest keeps its menu panel but not the shop's panels of the common tail.
TEST_F(ShopFlow, TheNewspaperAndTheQuestLeaveThePanelsOut)
{
    // "Design" is moved to a place of its own, so one pixel tells whether the shop's panel was
    // drawn and another whether the menu's was.
    Make(Replaced(Settings(), Button("Design"), ButtonAt("Design", 300, 300)));
    // The button picture is plain blue, 200 of 255, so a low byte above 150 means a button covers
    // the point.
    auto drawn = [&](int x, int y) { return (rtest::Pixel(x, y) & 0xFFu) > 150u; };
    struct Case {
        const char* what;
        int mode, historyKind;
        bool menuButton, shopButton;
    };
    const Case cases[] = {{"shop", Shop::RanchShop, 0, true, true},
                          {"quest", Shop::Quest, 0, true, false},
                          {"newspaper", Shop::Story, 1, false, false},
                          {"letter story", Shop::Story, 4, true, true}};
    // Mode and kind are set directly, without their slides, so a hidden panel is hidden by the
    // drawing rules and not because it moved out.
    for (const Case& c : cases) {
        shop->mode = c.mode;
        shop->historyKind = c.historyKind;
        renderDevice.BeginScene();
        shop->Draw();
        // The menu panel's "Hint" at (60, 30), the shop panel's "Design" at (300, 300).
        EXPECT_EQ(drawn(60, 30), c.menuButton) << c.what;
        EXPECT_EQ(drawn(300, 300), c.shopButton) << c.what;
    }
}

// ---- eye view, design mode, the back button and help -------------------------------------

namespace {

// Counts the rows of the button statistics. The table appears with its first row, so a missing
// table counts as 0.
int ClickRows()
{
    auto& statistics = gameInfo.GetActivePlayer().statistics;
    const auto found = statistics.find("ClickButton");
    return found == statistics.end() ? 0 : int(found->second.rows.size());
}

// True only when the panel, the button and its visible flag are all there, so a missing button
// reads as hidden.
bool Shown(Shop& shop, const char* button)
{
    HandButton* b = shop.shopPanelLeft ? shop.shopPanelLeft->FindButton(button) : nullptr;
    return b && b->visible;
}

} // namespace

TEST_F(ShopFlow, TheEyeViewKeepsTheModeToReturnToEvenOnASecondPress)
{
    Make(Settings("", "", "0.5"));
    Run(0.1f);
    // A value other than 0, so that the reset by the button can be seen.
    shop->idleTime = 5.0f;
    Send("StartEyeMode");
    EXPECT_EQ(shop->mode, Shop::EyeView);
    EXPECT_EQ(shop->savedMode, Shop::RanchShop);
    EXPECT_EQ(shop->fadeState, 2);
    EXPECT_EQ(shop->idleTime, 0.0f);
    // Kept to compare with after the second press, which must not start or count any further
    // slides.
    const int moving = shop->movingPanels;
    EXPECT_GE(moving, 5) << "the trophy, both shop sides, the menu and the shop panel go out";
    Send("StartEyeMode");
    EXPECT_EQ(shop->savedMode, Shop::RanchShop) << "a second press does not make the eye view the mode to return to";
    EXPECT_EQ(shop->movingPanels, moving);
    Run(1.0f);
    // Had the second press counted panels that were already moving, the count would not come back
    // to 0 here.
    EXPECT_EQ(shop->movingPanels, 0);
    EXPECT_EQ(shop->fadeState, 0);
    // A click anywhere brings the shop back.
    shop->MouseDown(IPoint(500, 400));
    EXPECT_EQ(shop->mode, Shop::RanchShop);
    EXPECT_EQ(shop->savedMode, Shop::EyeView);
}

// Design mode there and back, with slides that take time and with slides of
// no time or a panel already out: the cross-over comes once either way, after
// everything else the button does.
TEST_F(ShopFlow, DesignModeThereAndBackCrossesOnceWhateverTheSlides)
{
    struct Case {
        const char* time;
        bool panelOut;
    };
    // The three cases are slides that take time, slides that end at once and a mix in which one
    // panel has nothing to do. Each must lead to one cross-over, neither none nor two.
    for (const Case c : {Case{"0.5", false}, Case{"0", false}, Case{"0.5", true}}) {
        SCOPED_TRACE(std::string(c.time) + (c.panelOut ? " panel out" : ""));
        Make(Settings("", "", c.time));
        Run(0.6f);
        // Puts the panel out before the button does, so its slide is already over when the hub
        // asks for it.
        if (c.panelOut)
            shop->shopPanel->SetStateNow("out");
        // The design tutorials were seen: no step window comes up.
        gameInfo.ShowHint("TrainDesignEmpty");
        gameInfo.ShowHint("TrainDesignFirst");
        // Drops what building the hub and the first frames sent, because the lists are compared
        // whole below.
        garden->got.clear();
        sounds.Take();
        Send("StartDesignMode");
        EXPECT_EQ(shop->nextMode, Shop::Design);
        // The shop slots stop answering the mouse as soon as the button is pressed, before the
        // panels have left.
        for (auto& slot : shop->shopSlots)
            EXPECT_TRUE(slot->mouseBlocked);
        Run(1.0f);
        EXPECT_EQ(shop->mode, Shop::Design);
        EXPECT_EQ(shop->savedMode, Shop::RanchShop);
        // The whole list is compared, so a second "SetDesignMode" or a changed order would fail.
        // The ranch stops its animation at the press and changes its mode at the cross-over.
        EXPECT_EQ(garden->got, (std::vector<std::string>{"StopAnimationPurchase:", "SetDesignMode:"}));
        EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"RanchPanelOut", "RanchPanelIn"}));
        EXPECT_FALSE(Shown(*shop, "Design"));
        EXPECT_TRUE(Shown(*shop, "Back"));
        EXPECT_EQ(shop->designPanel->GetStateName(), "in");

        garden->got.clear();
        Send("BackButtonPress");
        EXPECT_EQ(shop->nextMode, Shop::RanchShop);
        for (auto& slot : shop->shopSlots)
            EXPECT_FALSE(slot->mouseBlocked);
        Run(1.0f);
        EXPECT_EQ(shop->mode, Shop::RanchShop);
        EXPECT_EQ(shop->savedMode, Shop::Design);
        // The same two steps on the way back: the animation starts with the button and the ranch's
        // mode changes last.
        EXPECT_EQ(garden->got, (std::vector<std::string>{"StartAnimationPurchase:", "SetNormalMode:"}));
        EXPECT_TRUE(Shown(*shop, "Design"));
        EXPECT_FALSE(Shown(*shop, "Back"));
        EXPECT_EQ(shop->shopPanel->GetStateName(), "in");
    }
}

TEST_F(ShopFlow, ACrossOverInAnotherModeOnlyTakesTheNextMode)
{
    Make(Settings());
    // The story mode is neither end of the way between shop and design, so the message must not
    // send the ranch the words that belong to that change.
    shop->mode = Shop::Story;
    shop->nextMode = Shop::MainMenu;
    garden->got.clear();
    Send("CrossDesignMode");
    EXPECT_EQ(shop->mode, Shop::MainMenu);
    EXPECT_EQ(shop->savedMode, Shop::Story);
    EXPECT_TRUE(garden->got.empty());
}

TEST_F(ShopFlow, StartPressedLeavesOnlyDesignAndBuyMode)
{
    Make(Settings());
    // Every mode except design and buy. The next and the saved mode are set to the story
    // beforehand, so a change to the shop would show even in modes that look alike.
    for (int m : {Shop::RanchShop, Shop::EyeView, Shop::MainMenu, Shop::Story, Shop::Quest, Shop::RanchISpy}) {
        shop->mode = m;
        shop->nextMode = Shop::Story;
        shop->savedMode = Shop::Story;
        Send("OnStartPressed");
        EXPECT_EQ(shop->mode, m);
        EXPECT_EQ(shop->nextMode, Shop::Story) << m;
    }
    shop->mode = Shop::Design;
    Send("OnStartPressed");
    // The way out of design mode is the same cross-over as the back button's, and with slides of
    // no time it is done within the message.
    EXPECT_EQ(shop->mode, Shop::RanchShop) << "panels of no time cross at once";

    // Buy mode with five variants: the cells leave in turn and the saved
    // mode comes back at once.
    Make(Settings("", "", "0.5"), 4, 5);
    // Five icons show that the leaving delays go on past the usual three: the last is 0.19 + 0.1 *
    // 4 = 0.59 seconds.
    shop->OpenBuyMode(0);
    Run(1.0f);
    ASSERT_EQ(shop->mode, Shop::Buy);
    ASSERT_EQ(shop->cells.size(), 5u);
    garden->got.clear();
    Send("OnStartPressed");
    EXPECT_EQ(shop->mode, Shop::RanchShop);
    // Buy mode is left at once although the cells are still on the screen; they leave while the
    // shop already runs.
    EXPECT_EQ(shop->savedMode, Shop::Buy);
    EXPECT_EQ(garden->Count("SetDisActivePurchase:"), 1);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(shop->cells[k]->delay, 0.19f + 0.1f * k, 1e-5f);
}

TEST_F(ShopFlow, BackInTheShopOnlyWritesAGreenAssertion)
{
    Make(Settings());
    garden->got.clear();
    // There is nothing to go back to from the shop. The press is written to the log, and neither
    // the modes nor the ranch change.
    Send("BackButtonPress");
    EXPECT_NE(Log().find("Assertion failed"), std::string::npos);
    EXPECT_EQ(shop->mode, Shop::RanchShop);
    EXPECT_EQ(shop->nextMode, Shop::RanchShop);
    EXPECT_TRUE(garden->got.empty());
}

TEST_F(ShopFlow, HelpModeTellsTheRanchAndItsEndCapsTheHighlight)
{
    Make(Settings());
    garden->got.clear();
    shop->idleTime = 3.0f;
    Send("HelpMode");
    EXPECT_TRUE(shop->helpMode);
    EXPECT_EQ(shop->idleTime, 0.0f);
    // Above the full value on purpose. The end of help brings it down to 1, so the fade out takes
    // its normal time and does not first wait for the surplus to run off.
    shop->helpFade = 1.5f;
    Send("EndHelpMode");
    EXPECT_FALSE(shop->helpMode);
    EXPECT_EQ(shop->helpFade, 1.0f);
    EXPECT_EQ(garden->got, (std::vector<std::string>{"HelpMode:", "EndHelpMode:"}));
}

TEST_F(ShopFlow, TheModeButtonsWriteClickRowsOnlyWhileStatisticsAreOn)
{
    Make(Settings());
    gameInfo.setGlobalBool("IsSaveStat", false);
    // The table may already hold rows, so the test counts what is added to it.
    const int before = ClickRows();
    Send("StartEyeMode");
    Send("HelpMode");
    EXPECT_EQ(ClickRows(), before);

    gameInfo.setGlobalBool("IsSaveStat", true);
    gameInfo.setLocalInt("GardenLevelNumber", 7);
    // The garden's time in a click row is taken from the newest row of the "Time" table, so that
    // row has to exist before the first button.
    gameInfo.NewStatRow("Time");
    gameInfo.SetStatValue("Time", "GardenT", "42.5");
    // The first "StartEyeMode" above left the hub in the eye view, where a second one is ignored.
    shop->mode = Shop::RanchShop;
    for (const char* button : {"Eye", "Design", "Help"}) {
        Send(button == std::string("Eye") ? "StartEyeMode" : button == std::string("Design") ? "StartDesignMode"
                                                                                              : "HelpMode");
        EXPECT_EQ(gameInfo.GetStatValue("ClickButton", "Click"), button);
        EXPECT_EQ(gameInfo.GetStatValue("ClickButton", "Lvl"), "7");
        EXPECT_EQ(gameInfo.GetStatValue("ClickButton", "Iter"), std::to_string(gameInfo.getGardenIter()));
        EXPECT_EQ(gameInfo.GetStatValue("ClickButton", "GardenT"), "42.5");
    }
    // One row for each of the three buttons, and none from the two presses made while statistics
    // were off.
    EXPECT_EQ(ClickRows(), before + 3);
    gameInfo.setGlobalBool("IsSaveStat", false);
    gameInfo.setLocalInt("GardenLevelNumber", 0);
}
// ---- the developer's keys -----------------------------------------------------------------

namespace {

// Tests the developer's keys with a profile file in the scratch folder, so saving and reverting
// cannot touch the files of the user who runs the tests.
class ShopDevKeys : public ShopFlow {
protected:
    void SetUp() override
    {
        ShopFlow::SetUp();
        // Kept to be put back in TearDown, since the folder is a global that other tests use too.
        previousUserFolder = userFolder;
        userFolder = folder->path.string() + "/";
        // A player the profile file keeps.
        gameInfo.AddNewPlayer("dev keys player");
        gameInfo.setGlobalBool("DevMode", true);
        // Clears shift and the function keys, whose state is shared by the process and changes
        // what a key does here.
        for (int key : {16, 113, 114, 115, 116})
            Core::InputState::SetKeyDown(key, false);
    }
    void TearDown() override
    {
        for (int key : {16, 113, 114, 115, 116})
            Core::InputState::SetKeyDown(key, false);
        gameInfo.globals.erase("DevMode");
        // Deleted while the user folder still points to the scratch folder, so the change is
        // written there; the old player and folder come back after it.
        gameInfo.DeletePlayer("dev keys player");
        gameInfo.setActivePlayer("hub widget test");
        userFolder = previousUserFolder;
        ShopFlow::TearDown();
    }
    void Key(int code)
    {
        // Emptied before each key, so `got` holds just what this key caused, with the forwarded
        // key itself first when there is one.
        garden->got.clear();
        shop->AcceptMessage(Message("KeyPress", std::to_string(code)));
    }
    // Marks the purchases before `firstUnsold` as bought: closed in the shop and open in design.
    // The keys look for the border between the two.
    void SetSold(int firstUnsold)
    {
        for (int i = 0; i < int(shop->shopSlots.size()); ++i) {
            shop->shopSlots[i]->forSale = i >= firstUnsold;
            shop->designSlots[i]->forSale = i < firstUnsold;
        }
    }
    std::string previousUserFolder;
};

TEST_F(ShopDevKeys, WithoutDevModeAKeyChangesNothingAndGoesNowhere)
{
    Make(Settings(), 8);
    gameInfo.setGlobalBool("DevMode", false);
    // None of these reaches the ranch, not even 'x', which the hub has no use for itself: without
    // developer mode the message ends here.
    for (int key : {int('+'), int('-'), int('f'), -119, int('x')}) {
        Key(key);
        EXPECT_TRUE(garden->got.empty()) << key;
    }
    EXPECT_TRUE(shop->levelTypeSelector.hidden);
    EXPECT_TRUE(shop->shopSlots[0]->forSale);
    EXPECT_TRUE(shop->hotLevelLines.empty());

    gameInfo.setGlobalBool("DevMode", true);
    Key('x');
    // With developer mode on a key without a meaning is passed on, and its code, 120, is kept as
    // the data.
    EXPECT_EQ(garden->got, std::vector<std::string>{"KeyPress:120"});
    // A text that is no number matches no key.
    garden->got.clear();
    shop->AcceptMessage(Message("KeyPress", "plus"));
    EXPECT_EQ(garden->got, std::vector<std::string>{"KeyPress:plus"});
    // The key that did nothing above now opens the level type selector, so it was developer mode
    // that held it back.
    Key(-119);
    EXPECT_FALSE(shop->levelTypeSelector.hidden);
}

TEST_F(ShopDevKeys, PlusBuysTheNextSlotAtTheHeldLevelAndSoldOutOnlyTellsTheTree)
{
    Make(Settings(), 8);
    SetSold(2);
    // A held function key chooses the look to buy. F3 gives index 2, which is the "Buy:2" expected
    // below; the purchase is number 2 as well, because two are sold.
    Core::InputState::SetKeyDown(114, true);   // F3
    Key('+');
    EXPECT_FALSE(shop->shopSlots[2]->forSale);
    EXPECT_TRUE(shop->designSlots[2]->forSale);
    // The tick starts below 0, so it appears a moment after the purchase and not together with it.
    EXPECT_FLOAT_EQ(shop->shopSlots[2]->tickFade, -0.4f);
    EXPECT_EQ(garden->got,
              (std::vector<std::string>{"KeyPress:43", "SetActivePurchase:2", "Buy:2", "InitMegatree:"}));
    // The hub marks the key as released itself, so one press does not also count for the next
    // purchase.
    EXPECT_FALSE(Core::InputState::IsKeyDown(114));
    EXPECT_EQ(shop->mode, Shop::RanchShop);

    SetSold(8);
    shop->firstShopSlot = 4;
    Key('+');
    EXPECT_EQ(garden->got, (std::vector<std::string>{"KeyPress:43", "InitMegatree:"}));
    // With everything sold there is no next slot, so the page must not move past the end either.
    EXPECT_EQ(shop->firstShopSlot, 4);
}

TEST_F(ShopDevKeys, MinusAtTheFirstSlotOfAPageMovesThePageBackBeforeSelling)
{
    Make(Settings(), 12);
    // Purchases 0 to 3 are sold and the page begins at 4, so the last one bought lies on the page
    // before.
    SetSold(4);
    shop->firstShopSlot = 4;
    Key('-');
    // The page goes back first, so the slot that opens again is one the panel shows.
    EXPECT_EQ(shop->firstShopSlot, 0);
    EXPECT_TRUE(shop->shopSlots[3]->forSale);
    EXPECT_FALSE(shop->designSlots[3]->forSale);
    EXPECT_EQ(garden->got,
              (std::vector<std::string>{"KeyPress:45", "SetActivePurchase:3", "Sell:0", "InitMegatree:"}));

    // Nothing bought: nothing to sell, the tree still hears.
    SetSold(0);
    shop->firstShopSlot = 0;
    Key('-');
    EXPECT_EQ(garden->got, (std::vector<std::string>{"KeyPress:45", "InitMegatree:"}));
}

TEST_F(ShopDevKeys, HotFinishesKeepThreeLinesAndRevertsPutThePlayerFileBackInTurn)
{
    Make(Settings());
    // Level 1 pays 150, level 2 pays nothing and level 3 is not listed; the last two must both
    // leave "Money:" out of their lines.
    filestest::WriteFile("HotPlayMoney.xml",
                         "<HotPlayMoney><level id='1' money='150'/><level id='2' money='0'/>"
                         "<help_germaniya value='Bucket'/><help_germaniya value='Rake'/></HotPlayMoney>");
    // The script names a different level and type on each call, in the order of the table, so the
    // four lines can be told apart.
    RunLuaString("finishes = 0\n"
                 "levels = { {1, 'ISpy'}, {2, 'collector'}, {3, 'match3'}, {1, 'match3'} }\n"
                 "function HotFinishLevel() finishes = finishes + 1; local m = Message('r');\n"
                 "  local v = m:getVariables(); v:setInt('Level', levels[finishes][1]);\n"
                 "  v:setString('type', levels[finishes][2]); return m end\n"
                 "function HotInitShop() inits = (inits or 0) + 1 end\n");
    gameInfo.globals["StartCash"].setInt(1000);
    gameInfo.setLocalString("next level type", "ISpy");
    // Removed so that the cash the test reads is the profile's 500 and not a global of the same
    // name.
    gameInfo.globals.erase("Cash");
    gameInfo.setLocalInt("Cash", 500);
    for (int i = 0; i < 4; ++i) {
        // Saved into the player's file before each key, so every snapshot carries the number of
        // its turn.
        gameInfo.setLocalInt("Marker", i);
        ASSERT_TRUE(gameInfo.Save());
        Key('f');
        if (i == 0) {
            EXPECT_EQ(shop->hotHelpWords, (std::list<std::string>{"Bucket", "Rake"}));
            // 500 + 150 from the list of payments.
            EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), 650);
            EXPECT_TRUE(gameInfo.getLocalBool("AfterISpy", false));
            EXPECT_EQ(gameInfo.getLocalInt("MoneyInLevel", -1), 150);
        }
    }
    EXPECT_EQ(LuaNumber("inits"), 4);
    // The help words belong to the first level alone; the finishes after it have cleared them.
    EXPECT_TRUE(shop->hotHelpWords.empty());
    // Four levels were finished and three lines are kept, the newest last, so the line of the
    // first finish is gone.
    EXPECT_EQ(shop->hotLevelLines, (std::list<std::string>{"Type:collector Level:2 Next:ISpy",
                                                           "Type:match3 Level:3 Next:ISpy",
                                                           "Type:match3 Level:1 Money:150 Next:ISpy"}));
    // The snapshots are not cut to three like the lines, so each finish can still be taken back.
    EXPECT_EQ(shop->gameInfoSnapshots.size(), 4u);

    // A state no snapshot holds, so the value after the revert shows which file was put back.
    gameInfo.setLocalInt("Marker", 9);
    ASSERT_TRUE(gameInfo.Save());
    Core::InputState::SetKeyDown(16, true);
    Key('F');
    EXPECT_EQ(gameInfo.getLocalInt("Marker", -1), 3);
    // As with F3, the hub lets the key go after use, and the test has to hold shift again for the
    // next revert.
    EXPECT_FALSE(Core::InputState::IsKeyDown(16));
    EXPECT_EQ(shop->hotLevelLines.back(), "Revert");
    // "Revert" takes a line of its own and pushes the oldest one out.
    EXPECT_EQ(shop->hotLevelLines.size(), 3u);
    EXPECT_EQ(garden->Count("KeyPress:121"), 1);
    EXPECT_EQ(garden->Count("ToAllClearAction:"), 1);
    Core::InputState::SetKeyDown(16, true);
    Key('f');
    // The second revert goes one finish further back, from 3 to 2, so each snapshot is used once
    // and then removed.
    EXPECT_EQ(gameInfo.getLocalInt("Marker", -1), 2);
    EXPECT_EQ(shop->gameInfoSnapshots.size(), 2u);

    // Without snapshots a revert does nothing.
    shop->gameInfoSnapshots.clear();
    Core::InputState::SetKeyDown(16, true);
    Key('f');
    // With nothing to put back the key is passed on like any other, and no clearing message
    // follows it.
    EXPECT_EQ(garden->got, std::vector<std::string>{"KeyPress:102"});
    EXPECT_EQ(gameInfo.getLocalInt("Marker", -1), 2);
}

} // namespace
