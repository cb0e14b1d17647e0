// The shipped hidden-object scenes as a player sees them: each scene is read
// through the resource manager, run under a pointer that sweeps across it
// (what swings, rolls, bends and bounces has moved), and drawn offscreen.
// Every thing a list can ask for shows on some pixels where nothing is drawn
// over it (a closed drawer or door is opened first, as a player opens it),
// every pixel inside what it shows takes a click, the hint points at what
// it shows, and a click there, through the scene's own click order, takes
// that thing and nothing else.
#include "ISpyContentTest.h"

#include "ispy/DrawnPoint.h"
#include "ispy/ISpyField.h"

#include "app/Input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

class Quiet : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
};

// Wants what the scene offers to find (its named pictures), as the list
// does, until each is found; the others are decorations.
class WantFindable : public GUI::Widget
{
public:
    WantFindable() : GUI::Widget("ISpyField") {}
    Message QueryState(const Message& query) override
    {
        const bool wanted = this->wanted.count(query.getData()) > 0;
        if (query.is("Is Need"))
            return Message(wanted ? "ItemFound" : "ItemNotFound");
        Message answer("Customer Pos");
        answer.getVariables().setPoint("pos", wanted ? IPoint(900, 700) : IPoint(-10000, -10000));
        return answer;
    }
    void AcceptMessage(const Message& message) override
    {
        if (message.is("Find Item"))
            wanted.erase(message.getData());
    }
    std::set<std::string> wanted;
};

class ISpyDrawnHits : public testsupport::ISpyContentTest<Quiet>
{
protected:
    ISpyDrawnHits()
    {
        resourceFiles.push_back("ispy/ch2_resources.xml");
        resourceFiles.push_back("ispy/resources_ch3.xml");
    }
    void SetUp() override
    {
        ISpyContentTest::SetUp();
        Core::InputState::Clear();
        // The list wants only what the scene offers.
        auto* layer = new Layer("ISpyField");
        layer->AddWidget(list = new WantFindable());
        Core::guiManager().DeleteAllLayers();
        Core::guiManager().AddLayer(layer);
    }
    void TearDown() override
    {
        Core::InputState::Clear();
        ISpyContentTest::TearDown();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            field.Update(1.0f / 60.0f);
    }
    void Pointer(const IPoint& at)
    {
        Core::InputState::mousePos = at;
        field.MouseMove(at);
    }
    // The pointer goes to the point, and the press follows two frames later,
    // as the input feed's clicks come.
    bool Click(const IPoint& at)
    {
        Pointer(at);
        Frames(2);
        return field.MouseDown(at);
    }
    // Back and forth across the scene in rows, a frame a step.
    void Sweep()
    {
        for (int row = 0; row < 16; ++row)
            for (int step = 0; step <= 32; ++step) {
                const int x = row % 2 == 0 ? 32 * step : 1024 - 32 * step;
                Pointer(IPoint(x, 80 + 40 * row));
                Frames(1);
            }
    }
    DrawnArea Shown(ISpyItem* item)
    {
        return FindDrawnArea([this, item](bool out) { field.leftOut = out ? item : nullptr; },
                             [this] { field.Draw(); }, true);
    }

    // Plays the scene through: every findable thing, in file order.
    void PlayThrough(const std::string& group, const std::string& path)
    {
        ISpyLevelInfo level;
        level.resourceGroup = group;
        level.path = path;
        field.LoadScene(level);
        ASSERT_FALSE(field.items.empty()) << path;
        Frames(30);
        std::vector<ISpyItem*> wanted;
        for (auto& item : field.items)
            if (!item->name.empty()) {
                wanted.push_back(item.get());
                list->wanted.insert(item->objectId);
            }
        for (ISpyItem* item : wanted) {
            SCOPED_TRACE(path + ": " + item->objectId);
            Sweep();
            DrawnArea area = Shown(item);
            ASSERT_TRUE(area.drawn);
            for (int opened = 0; area.pixels == 0 && opened < 2; ++opened) {
                ISpyItem* opener = field.OpenerOf(item);
                ASSERT_NE(opener, nullptr) << "shown nowhere and nothing opens it";
                const DrawnArea door = Shown(opener);
                ASSERT_GT(door.pixels, 0) << "what hides it, " << opener->objectId << ", shows nowhere";
                Click(door.deepest);
                Frames(60);
                area = Shown(item);
            }
            ASSERT_GT(area.pixels, 0) << "shown nowhere";

            // Inside what it shows (two pixels in from its rim, where the
            // picture's soft edge may or may not show), every pixel takes a
            // click.
            int inside = 0;
            std::vector<IPoint> missed;
            auto wellInside = [&area](int x, int y) {
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (!area.Shows(IPoint(x + dx, y + dy)))
                            return false;
                return true;
            };
            for (int y = 2; y + 2 < area.height; ++y)
                for (int x = 2; x + 2 < area.width; ++x) {
                    if (!wellInside(x, y))
                        continue;
                    ++inside;
                    if (!item->HitTest(IPoint(x, y)))
                        missed.push_back(IPoint(x, y));
                }
            EXPECT_TRUE(missed.empty()) << missed.size() << " of " << inside << " pixels inside take no click, as ("
                                        << (missed.empty() ? 0 : missed[0].x) << ", "
                                        << (missed.empty() ? 0 : missed[0].y) << ")";

            // The hint jar's butterfly and the idle hint's sparkle come to
            // what shows of it.
            for (const IPoint hint : {item->HintPoint()}) {
                bool near = false;
                for (int dy = -4; dy <= 4 && !near; ++dy)
                    for (int dx = -4; dx <= 4 && !near; ++dx)
                        near = area.Shows(hint + IPoint(dx, dy));
                EXPECT_TRUE(near) << "the hint points at (" << hint.x << ", " << hint.y << ")";
            }

            // A click at its deepest point takes it, and only it.
            std::vector<ISpyItem*> foundBefore;
            for (auto& other : field.items)
                if (other->IsFound())
                    foundBefore.push_back(other.get());
            EXPECT_TRUE(Click(area.deepest)) << "at (" << area.deepest.x << ", " << area.deepest.y << ")";
            EXPECT_TRUE(item->IsFound()) << "at (" << area.deepest.x << ", " << area.deepest.y << ")";
            for (auto& other : field.items)
                if (other.get() != item && other->IsFound())
                    EXPECT_NE(std::find(foundBefore.begin(), foundBefore.end(), other.get()), foundBefore.end())
                        << other->objectId << " was taken as well";
            Frames(120);
        }
        EXPECT_EQ(log.Text().find("rror"), std::string::npos) << log.Text();
    }

    WantFindable* list = nullptr;
};

// What is drawn over a thing hides it there, and a thing off the screen
// shows nowhere: the bow tied round the bottle's neck lies over it.
TEST_F(ISpyDrawnHits, WhatLiesOverAThingOrOffTheScreenIsNotWhereItShows)
{
    ISpyLevelInfo level;
    level.resourceGroup = "ISpyCh1";
    level.path = "ispy\\Ch1.xml";
    field.LoadScene(level);
    Frames(2);
    ISpyItem* bottle = Item("bottle");
    ISpyItem* bow = Item("bow");
    ASSERT_NE(bottle, nullptr);
    ASSERT_NE(bow, nullptr);
    const DrawnArea bottleArea = Shown(bottle), bowArea = Shown(bow);
    ASSERT_GT(bottleArea.pixels, 0);
    ASSERT_GT(bowArea.pixels, 0);
    // Where the bow lies over the bottle, the bottle does not show.
    int over = 0, shown = 0;
    for (int y = 0; y < bowArea.height; ++y)
        for (int x = 0; x < bowArea.width; ++x)
            if (bowArea.Shows(IPoint(x, y)) && bottle->HitTest(IPoint(x, y))) {
                ++over;
                shown += bottleArea.Shows(IPoint(x, y));
            }
    EXPECT_GT(over, 20);
    EXPECT_EQ(shown, 0);

    bottle->origin.x += 2000;
    bottle->position.x += 2000;
    EXPECT_EQ(Shown(bottle).pixels, 0);
}

TEST_F(ISpyDrawnHits, TheBarn)
{
    PlayThrough("ISpyCh1", "ispy\\Ch1.xml");
}

TEST_F(ISpyDrawnHits, TheAttic)
{
    PlayThrough("ISpyCh2", "ispy\\Ch2.xml");
}

TEST_F(ISpyDrawnHits, TheWorkshop)
{
    PlayThrough("ISpyCh3", "ispy\\Ch3.xml");
}

} // namespace
