// The ranch's own searches on the shipped ranch of both editions, drawn
// offscreen as a player sees them: every thing a search hides shows over
// whatever the player has bought by then, and the hint points where it
// shows. A purchase kind stands at one of its looks (or unbought); the ranch
// is drawn with every kind at each look in turn, and a thing must show on
// the pixels where it shows in all of those drawings, which is where it
// shows whatever mix of looks and purchases the player has, so every
// purchase set the story allows is covered. The things that move (bees,
// beetles) are looked at along their way.
#include "ranch/Garden.h"
#include "ranch/RanchISpy.h"
#include "ranch/RanchISpyItem.h"
#include "ranch/RanchISpyBee.h"
#include "ranch/RanchISpyBug.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "ispy/DrawnPoint.h"

#include "GameTestSupport.h"
#include "../render/RenderFixture.h"
#include "../core/FilesTestUtil.h"

#include "app/ResourceManager.h"
#include "core/Random.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The share of a thing's own pixels that must show.
const double kShownShare = 0.5;
// How near the hint's point must come to where the thing shows: the middle
// of a horseshoe or a ring is its hole.
const int kHintReach = 6;
// Moments at which a moving thing is looked at, this far apart.
const int kMoments = 3;
const float kMomentSeconds = 2.0f;

// A pixel of the area within `reach` of the point.
bool ShowsNear(const DrawnArea& area, const IPoint& point, int reach)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= reach * reach && area.Shows(IPoint(point.x + dx, point.y + dy)))
                return true;
    return false;
}

struct Search
{
    std::string level;
    std::vector<std::string> things;
};

// The searches the story starts on the ranch, with their things.
std::vector<Search> ShippedSearches()
{
    std::vector<Search> searches;
    TiXmlDocument doc;
    const std::string file = std::string(HM_SOURCE_DIR) + "/content/RanchISpy_Settings.xml";
    if (!doc.LoadFile(file.c_str()))
        return searches;
    for (const TiXmlElement* level = doc.RootElement()->FirstChildElement("level"); level;
         level = level->NextSiblingElement("level")) {
        Search search;
        search.level = level->Attribute("name") ? level->Attribute("name") : "";
        for (const TiXmlElement* item = level->FirstChildElement("item"); item; item = item->NextSiblingElement("item"))
            search.things.push_back(item->Attribute("name") ? item->Attribute("name") : "");
        searches.push_back(search);
    }
    return searches;
}

class RanchSearchSight : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
        Core::SetResourceManager(&manager);
        manager.LoadResourceFile("ranch/resources.xml");
        manager.LoadResourceFile("ranch/ispy/resources.xml");
        // The bees' and the beetles' pictures.
        manager.LoadResourceFile("game/load_scene.xml");
        for (const char* group : {"Garden", "Ranch", "LoadScreen", "Common"})
            manager.UploadGroup(group);
        ASSERT_TRUE(LoadEffectLibrary("ranch/RanchEffects.xml", "Ranch"));
        previousPlayer = gameInfo.getName();
        previousPremium = gameInfo.PremiumMode();
        gameInfo.DeletePlayer("SightTester");
        gameInfo.AddNewPlayer("SightTester");
        gameInfo.setActivePlayer("SightTester");
    }
    void TearDown() override
    {
        garden.reset();
        gameInfo.SetPremiumMode(previousPremium);
        gameInfo.setActivePlayer(previousPlayer);
        gameInfo.DeletePlayer("SightTester");
        Core::effectObserver().DeleteAll();
        ClearEffectLibrary();
        Core::SetResourceManager(&Core::ProgramResourceManager());
        std::filesystem::current_path(previousFolder);
        RenderTest::TearDown();
    }

    // The ranch of the edition, every kind at `look` (0: unbought), each
    // object of a kind with design choices at that look too.
    void StandAt(int look)
    {
        const int kinds = static_cast<int>(garden->purchaseKinds.size());
        gameInfo.SetGardenProgress(std::string(std::size_t(kinds), char('0' + look)));
        gameInfo.ClearPurchases();
        for (const PurchaseRecord& kind : garden->purchaseKinds) {
            if (look == 0 || look >= static_cast<int>(kind.specimens.size()))
                continue;
            GameInfo::PurchaseList list;
            for (int n = 0; n < static_cast<int>(kind.specimens[std::size_t(look)].size()); ++n)
                list.push_back(PurchaseState{look, n});
            gameInfo.SetPurchase(kind.name, list);
        }
        for (int kind = 0; kind < kinds; ++kind)
            garden->ResetDesignChoiceLevels(kind);
        garden->LoadProgress();
    }

    int Looks() const
    {
        std::size_t most = 0;
        for (const PurchaseRecord& kind : garden->purchaseKinds)
            most = std::max(most, kind.specimens.size());
        return static_cast<int>(most);
    }

    // Where the search's things show on the ranch as it stands: the ranch
    // drawn with them and without them (the ranch out of its search mode).
    DrawnArea ThingsShow()
    {
        return FindDrawnArea([&](bool out) { garden->mode = out ? 0 : 3; }, [&] { garden->Draw(); }, true);
    }

    // The thing drawn alone.
    DrawnArea Alone(RanchISpyItem* item)
    {
        bool out = false;
        return FindDrawnArea([&](bool o) { out = o; },
                             [&] {
                                 if (!out)
                                     item->Draw();
                             },
                             true);
    }

    filestest::LogCapture log;
    std::string previousPlayer;
    bool previousPremium = false;
    std::filesystem::path previousFolder;
    Core::ResourceManagerImpl manager;
    std::unique_ptr<Garden> garden;
};

TEST_F(RanchSearchSight, EveryThingShowsOverAnyPurchasesAndTheHintPointsWhereItShows)
{
    const std::vector<Search> searches = ShippedSearches();
    ASSERT_FALSE(searches.empty());
    for (const bool premium : {false, true}) {
        gameInfo.SetPremiumMode(premium);
        garden.reset();
        garden = std::make_unique<Garden>("Garden");
        const int looks = Looks();
        ASSERT_GE(looks, 2);
        const std::string edition = premium ? "premium " : "standard ";
        for (const Search& search : searches) {
            for (int moment = 0; moment < kMoments; ++moment) {
                SeedRandom(1u);
                garden->ranchISpy.LoadLevel(search.level, &garden->beePoints);
                garden->mode = 3;
                ASSERT_EQ(garden->ranchISpy.items.size(), search.things.size()) << search.level;
                for (int step = 0; step < moment * 30; ++step)
                    for (RanchISpyItem* item : garden->ranchISpy.items)
                        item->UpdateSearch(kMomentSeconds / 30.0f);
                // The things looked at at this moment, each drawn alone.
                std::vector<RanchISpyItem*> things;
                std::vector<DrawnArea> own;
                for (RanchISpyItem* item : garden->ranchISpy.items) {
                    const bool moves = dynamic_cast<RanchISpyBee*>(item) || dynamic_cast<RanchISpyBug*>(item);
                    if (moment > 0 && !moves)
                        continue;
                    things.push_back(item);
                    own.push_back(Alone(item));
                    ASSERT_GT(own.back().pixels, 0) << edition << search.level << " " << item->name;
                }
                if (things.empty())
                    continue;
                // Where the things show with every kind at each look in turn.
                std::vector<uint8_t> everywhere(own.front().mask.size(), 1);
                for (int look = 0; look < looks; ++look) {
                    StandAt(look);
                    const DrawnArea area = ThingsShow();
                    ASSERT_TRUE(area.drawn);
                    for (std::size_t p = 0; p < everywhere.size(); ++p)
                        everywhere[p] = everywhere[p] && area.mask[p];
                }
                for (std::size_t i = 0; i < things.size(); ++i) {
                    const std::string what = edition + search.level + " " + things[i]->name + " at moment " +
                                             std::to_string(moment);
                    DrawnArea seen = own[i];
                    int shown = 0;
                    for (std::size_t p = 0; p < seen.mask.size(); ++p) {
                        seen.mask[p] = seen.mask[p] && everywhere[p];
                        shown += seen.mask[p];
                    }
                    EXPECT_GE(shown, kShownShare * own[i].pixels)
                        << what << ": " << shown << " of its " << own[i].pixels << " pixels show over every purchase";
                    const FPoint centre = things[i]->GetCenter();
                    EXPECT_TRUE(ShowsNear(seen, IPoint(int(centre.x), int(centre.y)), kHintReach))
                        << what << ": the hint points at (" << centre.x << ", " << centre.y << ")";
                }
            }
        }
    }
}

} // namespace
