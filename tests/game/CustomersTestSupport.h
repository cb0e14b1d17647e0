/*
 * Builds a fixed world for tests of the customers widget: settings text is composed in memory,
 * written to disk, and read back by the code under test. The string helpers nest, with Settings
 * joining the customer and level elements that the fixture's constructor then writes beside the
 * vegetable and busket files. A test puts vegetables on the table with Fill, moves time with Run,
 * and reads the outcome from the collected script messages, the log and the two noting widgets.
 * Game info, the settings and the GUI manager are shared between tests, so the constructor sets
 * them and the destructor clears up.
 */
#pragma once
// A customers widget on a scratch folder: five customers of walker.xml
// (basket, backpack, start animation, plain, waggon), a table of five piles
// of kinds 1-5 along x, two collector levels, and the layers "Match3" and
// "Match3Statistic" with widgets that note what they are told. Script
// messages are collected instead of going to the script.

#include "customers/CustomerTable.h"
#include "customers/CustomersWidget.h"
#include "base/GameInfo.h"
#include "customers/SkeletalCustomer.h"

#include "Match3Harness.h"
#include "Match3TestSupport.h"
#include "VegetableTestSupport.h"

#include "../core/FilesTestUtil.h"

#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace custtest {

const std::string kWalker = HM_SOURCE_DIR "/tests/data/customers/walker.xml";

// The flags go in unchanged as attributes, so they must be valid XML. Busket name '1' must match
// the one the fixture writes to CustomerBuskets.xml.
inline std::string CustomerElement(const std::string& name, const std::string& flags)
{
    return "<Customer customerName='" + name + "' busketName='1' " + flags +
           " walk_home_scale='1'><bubble_pos x='10' y='200'/><shiftToTake x='0' y='0'/>"
           "<SkeletalAnimation path='" + kWalker + "'/><States>"
           "<State name='STATE_GOIN'><anim name='walk'/></State>"
           "<State name='STATE_STAND'><anim name='stand'/></State>"
           "<State name='STATE_STAND_BUSKET'><anim name='stand'/></State>"
           "<State name='STATE_TOUCH_VEGETABLE'><anim name='stand'/></State>"
           "<State name='STATE_GO_OUT'><anim name='walk'/></State></States></Customer>";
}

// For example, (2, "pack", 2, 2, 500) gives customer id 2 a purchase of kind 2, a chipsCount of 2
// and the position x 500, y 0.
inline std::string LevelCustomer(int id, const std::string& name, int kind, int count, int x)
{
    return "<Customer id='" + std::to_string(id) + "'><customerName value='" + name + "'/><purchase value='" +
           std::to_string(kind) + "'/><chipsCount value='" + std::to_string(count) + "'/><CustomerPos x='" +
           std::to_string(x) + "' y='0'/></Customer>";
}

// Indices: 0 basket, 1 pack, 2 starter, 3 plain, 4 waggon.
inline std::string Settings()
{
    // Level 2 differs from level 1 on purpose-made points: its ids run 3, 2, 1 instead of upwards,
    // and "ghost" has no Customer element.
    return "<Root><CustomersSettings><firstCustomer x='900' y='20'/></CustomersSettings>" +
           CustomerElement("basket", "enable_busket='true' enable='true'") +
           CustomerElement("pack", "enable_rucksack='true' enable='true'") +
           CustomerElement("starter", "with_nachalo_anim='true' enable='true'") +
           CustomerElement("plain", "enable='true'") + CustomerElement("waggon", "enable='true'") +
           "<CustomersCollectorLevels><Level id='1'>" + LevelCustomer(1, "plain", 3, 1, 300) +
           LevelCustomer(2, "pack", 2, 2, 500) + LevelCustomer(3, "basket", 1, 2, 700) +
           "</Level><Level id='2'>" + LevelCustomer(3, "ghost", 1, 1, 700) + LevelCustomer(2, "plain", 2, 1, 500) +
           LevelCustomer(1, "plain", 3, 1, 300) + "</Level></CustomersCollectorLevels></Root>";
}

class Customers : public ::testing::Test
{
protected:
    Customers()
    {
        // A fixed seed makes random choices from here on repeat from run to run.
        SeedRandom(17);
        gameInfo.setActivePlayer("");
        gameInfo.SetBonusLevel(false);
        gameInfo.setLocalString("curChipSet", "1,2,3,4,5");
        gameInfo.setLocalInt("CurCollectorLevel", 1);
        gameInfo.ShowHint("FirstMatch33");
        gameInfo.setGlobalBool("DevMode", false);
        vegtest::WriteBees();
        // Dropped before the new files are written, so settings held from an earlier test are not
        // used in place of this test's.
        VegetableSettings::Release();
        std::string kinds;
        for (int k = 1; k <= 5; ++k)
            kinds += vegtest::Kind(k, "0,10,20,30,40,50,60,70");
        // Piles at x 100, 220, 340, 460, 580.
        std::string table = vegtest::TableFile(kinds);
        // 28 is the exact length of the element replaced. If TableFile's wording changes, find
        // returns npos and replace throws std::out_of_range.
        table.replace(table.find("<ShiftKuchi x='0' y='-100'/>"), 28, "<ShiftKuchi x='120' y='0'/>");
        filestest::WriteFile("VegetablesOnTable.xml", table);
        filestest::WriteFile("CustomerBuskets.xml",
                             "<CustomerBuskets><CustomerBusket name='1'><fly_point x='0' y='0'/>"
                             "</CustomerBusket></CustomerBuskets>");
        filestest::WriteFile("CustomersSettings.xml", Settings());
        auto* screenLayer = new Layer("Match3");
        screen = new m3test::NotingWidget("Match3");
        screenLayer->AddWidget(screen);
        auto* statisticLayer = new Layer("Match3Statistic");
        statistic = new m3test::NotingWidget("Statistic");
        statisticLayer->AddWidget(statistic);
        Core::guiManager().AddLayer(screenLayer);
        Core::guiManager().AddLayer(statisticLayer);
        // The lambda holds this; the message list is declared before the widget, so it outlives
        // it.
        widget.script = [this](const Message& m) { script.push_back(m); };
    }
    ~Customers() override
    {
        // The widget is shut down while the layers and vegetable settings still exist.
        widget.Destroy();
        Core::guiManager().DeleteAllLayers();
        VegetableSettings::Release();
        gameInfo.setActivePlayer("");
    }

    int ScriptCount(const std::string& name) const
    {
        int n = 0;
        for (const Message& m : script)
            n += m.is(name) ? 1 : 0;
        return n;
    }
    // Overlapping matches count too, as the search resumes one character after each hit: "aa" is
    // found twice in "aaa".
    int LogCount(const std::string& text) const
    {
        const std::string all = log.Text();
        int n = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }
    // Lays `n` vegetables into pile `pile` (kind pile + 1) and lets them land.
    void Fill(int pile, int n)
    {
        for (int i = 0; i < n; ++i)
            widget.table->FlyVegetableToPile(pile + 1, IPoint(-1, 0));
        // 300 steps of 1/60 s give about five seconds, for the table alone; the widget's own
        // Update is not called.
        for (int i = 0; i < 300; ++i)
            widget.table->UpdatePiles(1.0f / 60.0f);
    }
    // Takes whole steps only, so it can overshoot: Run(1, 0.3) makes four updates, 1.2 s in all. A
    // dt of zero would never finish.
    void Run(float seconds, float dt = 1.0f / 60.0f)
    {
        for (float t = 0.0f; t < seconds; t += dt)
            widget.Update(dt);
    }

    // Declared first, so the scratch folder is made before the other members and removed after
    // them.
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    vegtest::TableShelf shelf;
    m3test::RecordingSounds sounds;
    m3test::NotingWidget* screen = nullptr;
    m3test::NotingWidget* statistic = nullptr;
    std::vector<Message> script;
    CustomersWidget widget;
};

} // namespace custtest
