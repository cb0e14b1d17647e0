// Scene decorations that move on their own: the waving picture, the swaying
// tree, the drifting cloud and the burning effect.
#include "ISpyTestSupport.h"

#include "ispy/ISpyItemsDecor.h"

#include <algorithm>
#include <cmath>

using namespace ispytest;

namespace {

// Each test loads a scene of a single decoration through LoadOne, moves its clock on with Update,
// and compares the offsets, angles or hit areas it then reports with numbers worked out in the
// test. No frame is drawn here. Time passes only through the steps given to Update, so waves and
// turns can be checked against exact formulas, while the cloud's restarts are checked against
// ranges.
class ISpyDecor : public SceneTest {
protected:
    ISpyDecor()
    {
        // The shelf names carry a leading G, while the scenes ask for the same pictures as "Box"
        // and "Clear".
        shelf.Add("GBox", MaskPicture(20, 20));
        // Nothing opaque: only the wind's own rectangle takes hits.
        shelf.Add("GClear", MaskPicture(40, 30, [](int, int) { return false; }));
    }

    // The item belongs to field.items, and the next call loads another scene, so don't keep the
    // pointer across calls. It is null when the scene is empty or the type is another one; the
    // checks here don't stop the test, so callers assert on the result.
    template <class T> T* LoadOne(const std::string& type, const std::string& attributes,
                                  const std::string& texture = "Box", const std::string& children = "")
    {
        Load("<objects>" +
             Picture("it", 100, 100, "", texture,
                     "<attributes type='" + type + "' " + attributes + ">" + children + "</attributes>") +
             "</objects>");
        EXPECT_EQ(field.items.size(), 1u);
        T* item = field.items.empty() ? nullptr : dynamic_cast<T*>(field.items[0].get());
        EXPECT_NE(item, nullptr) << type;
        return item;
    }
};

} // namespace

TEST_F(ISpyDecor, AWindWithoutAttributesWavesWithAmplitudeOneAndDoesNotTurn)
{
    ISpyWind* wind = LoadOne<ISpyWind>("Wind", "", "Clear");
    ASSERT_NE(wind, nullptr);
    wind->Update(0.0f);
    const FPoint first = wind->VertexOffset(0, 1);
    // At time zero column 0, row 1 is already displaced, by about (9.05, 1.47): of the side
    // columns only the last is held still.
    EXPECT_NEAR(first.x, 1.1f * std::cos(0.5f) + 8.1f * std::sin(1.5f), 1e-4);
    EXPECT_NEAR(first.y, 1.1f * std::sin(0.5f) + std::sin(1.23f), 1e-4);
    for (int t = 0; t < 50; ++t)
        wind->Update(0.1f);
    EXPECT_EQ(wind->turn, 0.0f);
    // The outer rows and the last column stay at rest, the inside moves.
    for (int k = 0; k < ISpyWind::kColumns; ++k) {
        // Here k counts columns; in the third check it counts rows.
        EXPECT_LT(wind->VertexOffset(k, 0).Length(), 1e-4f) << k;
        EXPECT_LT(wind->VertexOffset(k, ISpyWind::kRows - 1).Length(), 1e-4f) << k;
        EXPECT_LT(wind->VertexOffset(ISpyWind::kColumns - 1, k).Length(), 1e-4f) << k;
    }
    EXPECT_GT(wind->VertexOffset(5, 5).Length(), 0.1f);

    // Hit anywhere inside its rectangle, transparent or not, grown by as
    // far as its waves carry the cloth out of it.
    const IPoint corner = wind->origin;
    EXPECT_TRUE(wind->HitTest(corner + IPoint(1, 1)));
    EXPECT_TRUE(wind->HitTest(corner + IPoint(39, 29)));
    // The largest offset along either axis at this moment. It holds only until the next Update, so
    // the hits below must follow without another step.
    float reach = 0.0f;
    for (int row = 0; row < ISpyWind::kRows; ++row)
        for (int column = 0; column < ISpyWind::kColumns; ++column)
            reach = std::max({reach, std::fabs(wind->VertexOffset(column, row).x),
                              std::fabs(wind->VertexOffset(column, row).y)});
    // With more than 1, out is at least 2, so the point out - 1 to the left really lies outside
    // the picture. A reach of 3.4 gives 4: 3 pixels out still hits, 4 does not.
    ASSERT_GT(reach, 1.0f);
    const int out = static_cast<int>(std::ceil(reach));
    EXPECT_TRUE(wind->HitTest(corner - IPoint(out - 1, 0)));
    EXPECT_FALSE(wind->HitTest(corner - IPoint(out, 0)));
    EXPECT_FALSE(wind->HitTest(corner + IPoint(40 + out, 10)));
}

TEST_F(ISpyDecor, AWindTurnsAboutThePivotItIsGiven)
{
    // The y offset counts only when x is given too: y='30' alone leaves the pivot at zero, while
    // x='12' alone gives (12, 0).
    struct Case {
        const char* attributes;
        Vector3 pivot;
    } const cases[] = {
        {"amplitude_rotate='5'", Vector3()},
        {"amplitude_rotate='5' offset_rotate_x='12' offset_rotate_y='30'", Vector3(12, 30, 0)},
        {"amplitude_rotate='5' offset_rotate_x='12'", Vector3(12, 0, 0)},
        {"amplitude_rotate='5' offset_rotate_y='30'", Vector3()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        ISpyWind* wind = LoadOne<ISpyWind>("Wind", c.attributes);
        ASSERT_NE(wind, nullptr);
        EXPECT_EQ(wind->pivot.x, c.pivot.x);
        EXPECT_EQ(wind->pivot.y, c.pivot.y);
        wind->Update(0.7f);
        const float R = 0.7f;
        // The first step after loading makes the elapsed time 0.7, so the turn is about (0.992 -
        // 1.960) * 5 = -4.84, whatever the pivot.
        EXPECT_NEAR(wind->turn, (std::sin(R + 1.0f) - 2.0f * std::sin(0.53f * R + 1.0f)) * 5.0f, 1e-4);
    }
}

TEST_F(ISpyDecor, TheTreesSecondRowStaysAndItsTopRowBendsMost)
{
    ISpyTree* tree = LoadOne<ISpyTree>("Tree", "");
    ASSERT_NE(tree, nullptr);
    // 1 - cos(36 degrees) is about 0.191, the same ratio of row 0 to row 4 that is measured on the
    // moving tree below.
    EXPECT_NEAR(ISpyTree::RowFactor(0), 1.0f - std::cos(0.2f * 3.14159265f), 1e-6);
    EXPECT_EQ(ISpyTree::RowFactor(1), 0.0f);
    EXPECT_NEAR(ISpyTree::RowFactor(3), 0.5f, 1e-6);
    EXPECT_NEAR(ISpyTree::RowFactor(4), 1.0f, 1e-6);
    tree->Update(3.0f);
    const FPoint top = tree->VertexOffset(1, 4);
    // The top row must have clearly moved, or the comparisons and the division by its length would
    // prove nothing.
    ASSERT_GT(top.Length(), 0.05f);
    for (int column = 0; column < 2; ++column) {
        EXPECT_LT(tree->VertexOffset(column, 1).Length(), 1e-4f);
        const float topLength = tree->VertexOffset(column, 4).Length();
        for (int row = 0; row < 4; ++row)
            EXPECT_LT(tree->VertexOffset(column, row).Length(), topLength);
        EXPECT_NEAR(tree->VertexOffset(column, 0).Length() / topLength, 0.191f, 0.002f);
    }
}

TEST_F(ISpyDecor, ACloudStartsAgainBeforeItsBeginningAndSlowsDownWhenDeep)
{
    struct Case {
        // A depth of 2500 makes the speed range ten times lower.
        const char* depth;
        float low, high;
    } const cases[] = {{"", 0.6f, 1.3f}, {"heightDown='2500'", 0.06f, 0.13f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        ISpyCloud* cloud = LoadOne<ISpyCloud>(
            "Cloud", std::string("angleBegin='10' angleEnd='80' heightBegin='100' heightEnd='200' ") + c.depth);
        ASSERT_NE(cloud, nullptr);
        // The first placing is within the arc, from 10 to 80; only a restart puts the cloud before
        // its beginning.
        EXPECT_GE(cloud->arcAngle, 10.0f);
        EXPECT_LT(cloud->arcAngle, 80.0f);
        for (int restart = 0; restart < 30; ++restart) {
            // Any step carries it past the end.
            cloud->arcAngle = 80.0f;
            cloud->Update(1.0f);
            // A restart lands up to 30 before angleBegin: 10 - 30 = -20. Radius and speed are
            // checked after every restart too, thirty times over to sample their ranges.
            EXPECT_GE(cloud->arcAngle, -20.0f);
            EXPECT_LT(cloud->arcAngle, 10.0f);
            EXPECT_GE(cloud->arcRadius, 100.0f);
            EXPECT_LT(cloud->arcRadius, 200.0f);
            EXPECT_GE(cloud->speed, c.low);
            EXPECT_LT(cloud->speed, c.high);
        }
    }
}

TEST_F(ISpyDecor, ACloudWithoutItsArcIsLoggedAndStaysDrawable)
{
    ISpyCloud* cloud = LoadOne<ISpyCloud>("Cloud", "angleBegin='10'");
    ASSERT_NE(cloud, nullptr);
    // Only angleBegin is given, so the message names the other three.
    EXPECT_NE(log.Text().find("angleEnd, heightBegin, heightEnd"), std::string::npos);
    for (int i = 0; i < 10; ++i)
        cloud->Update(0.5f);
    EXPECT_TRUE(std::isfinite(cloud->arcAngle));
}

TEST_F(ISpyDecor, AConstantEffectIsBehindOnlyForTheExactWordTrue)
{
    struct Case {
        const char* back;
        bool behind;
    } const cases[] = {{"back='true'", true}, {"back='True'", false}, {"back='1'", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        ISpyConstEffect* effect =
            LoadOne<ISpyConstEffect>("ConstEffect", std::string("eff_name='NotFound' x='5' y='7' ") + c.back);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->behind, c.behind);
        // The effect's name alone decides that there is one entry burning; the word in back
        // changes only behind.
        EXPECT_EQ(effect->burning.Size(), 1u);
        EXPECT_EQ(effect->effectAt, FPoint(5, 7));
    }
    // Without a name the item is still made, but it burns nothing and the log says so.
    ISpyConstEffect* bare = LoadOne<ISpyConstEffect>("ConstEffect", "");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->burning.IsEmpty());
    EXPECT_NE(log.Text().find("without \"eff_name\""), std::string::npos);
}
