// The ranch objects' base and textured classes: reading and writing their
// elements, children through the scene's factory, the appearance timing,
// the aura hit test, the depth order and the effect spawner.
#include "ranch/EffectSpawner.h"
#include "base/GameGlobals.h"
#include "base/GameSounds.h"
#include "ranch/Garden.h"
#include "ranch/GardenObjects.h"
#include "RanchTestObjects.h"
#include "TestText.h"

#include "GameTestSupport.h"

#include "core/Random.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"
#include "render/Texture.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <algorithm>

namespace {

namespace fs = std::filesystem;

using Element = testsupport::ParsedXml;

class Sounds : public GameSounds
{
public:
    // Installs this object as the global GameSounds for as long as it lives, and the destructor
    // puts null back. A test that expects sounds must declare it before the first Spawn, and two
    // at once would overwrite each other.
    Sounds() { SetGameSounds(this); }
    ~Sounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        return -1;
    }
    // Sample names in call order with repeats kept, so a test can compare the whole sequence and
    // catch an extra or missing sound.
    std::vector<std::string> played;
};

// A texture of the given image size with no hit mask (opaque everywhere
// inside) unless pixels are cleared.
struct MaskTexture : Render::Texture
{
    // Image and texture sizes are set alike, so hit rectangles and drawn rectangles come straight
    // from w and h.
    MaskTexture(int w, int h)
    {
        imageWidth = textureWidth = w;
        imageHeight = textureHeight = h;
    }
};

// The test ranch is built so that children reach the factory.
class RanchObjects : public ::testing::Test
{
protected:
    // The ranch data is copied first because Garden reads its files while it is being constructed.
    // Each test works on its own copy and may overwrite files there.
    RanchObjects()
    {
        fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
        garden = std::make_unique<Garden>("Garden");
    }
    ~RanchObjects() override
    {
        // The garden goes first, while the effect observer and the effect library that its objects
        // may refer to still exist. The folder and the log outlast this body because members are
        // destroyed after it.
        garden.reset();
        Core::effectObserver().DeleteAll();
        ClearEffectLibrary();
    }
    // Counts over the whole log so far, so tests take the value before a step and compare the
    // difference afterwards.
    int Reports() const { return testsupport::Count(log.Text(), "GardenObjects, line"); }
    // Defines the three effect names the spawner tests need. The ASSERT leaves only this helper
    // when it fails; the calling test carries on.
    void LoadEffects()
    {
        filestest::WriteFile(folder.path / "fx.xml", "<Effects version=\"1\"><Effect name=\"Sparks\"/>"
                                                     "<Effect name=\"Fish\"/><Effect name=\"ClickOnWater\"/></Effects>");
        ASSERT_TRUE(LoadEffectLibrary("fx.xml", "Common"));
    }

    // The declaration order matters: members are destroyed in reverse, so the garden would go
    // before the log and the folder even without the explicit reset.
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    std::unique_ptr<Garden> garden;
};

TEST_F(RanchObjects, BaseChildrenCollectHighlightAndMouse)
{
    ranchtest::ScopedCreators creators{"Chicken"};
    Element e("<Object type='Pole' x='1' y='2' yBound='3' buyPause='4'><Children>"
              "<Child name='A' type='Chicken' x='0' y='0' yBound='0'/>"
              "<Child name='B' type='Chicken' x='0' y='0' yBound='0'/></Children></Object>");
    GardenObject object(e.Root(), "Pole");
    ASSERT_EQ(object.children.size(), 2u);
    EXPECT_EQ(object.children[0]->name, "A");
    EXPECT_EQ(object.children[1]->name, "B");
    EXPECT_TRUE(object.HasChild(object.children[1]));

    // Children go before what the list already holds.
    GardenObject other("Other");
    std::vector<GardenObject*> list{&other};
    object.CollectChildren(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->name, "A");
    EXPECT_EQ(list[2], &other);
    std::vector<GardenObject*> none{&other};
    // A childless object adds nothing, not even itself, so the list keeps its single entry.
    other.CollectChildren(none);
    EXPECT_EQ(none.size(), 1u);
    EXPECT_FALSE(other.HasChildren());

    // The base keeps its buyPause whatever pause is asked, and ends at the
    // first update of the highlight.
    object.SetHighlight(1, 7.0f);
    EXPECT_EQ(object.highlightMode, 1);
    EXPECT_FLOAT_EQ(object.highlightPause, 4.0f);
    // The step of 0.01 is far below the pause of 4, so the base class does not wait the pause out;
    // a timed appearance is left to the derived classes.
    object.UpdateHighlight(0.01f);
    EXPECT_EQ(object.highlightMode, 0);

    // The base class answers are neutral: it takes no press, gives a message without publisher and
    // has an empty rectangle. Derived classes rely on these when they do not override them.
    EXPECT_FALSE(object.MouseDown(IPoint(1, 1)));
    EXPECT_TRUE(object.QueryState(Message("Anything")).getPublisher().empty());
    EXPECT_EQ(object.GetRect().width, 0);
    // Activity is passed down, so a child follows its parent without being switched on separately.
    object.SetActive(true);
    EXPECT_TRUE(object.children[0]->IsActive());
}

TEST_F(RanchObjects, ReadsTheCommonAttributes)
{
    struct Case
    {
        const char* attributes;
        bool sample;
        float pause, scale;
        int reports;
    };
    // The sample flag is true when absent and for '1', but 'True' reads as false. Numbers that are
    // not finite are reported once each and become 0, not the default: the last row ends with
    // scale 0 although a missing buyTimeScale gives 1.
    const Case cases[] = {
        {"sample_click_enable='1'", true, 0.0f, 1.0f, 0},
        {"sample_click_enable='True'", false, 0.0f, 1.0f, 0},
        {"sample_click_enable='0' buyPause='2' buyTimeScale='0.5'", false, 2.0f, 0.5f, 0},
        {"buyPause='nan' buyTimeScale='inf'", true, 0.0f, 0.0f, 2},
    };
    for (const Case& c : cases) {
        const int before = Reports();
        Element e(std::string("<Object type='T' x='1' y='2' yBound='3' ") + c.attributes + "/>");
        GardenObject object(e.Root(), "N");
        EXPECT_EQ(object.IsClickSampleEnabled(), c.sample) << c.attributes;
        EXPECT_FLOAT_EQ(object.buyPause, c.pause) << c.attributes;
        // The running pause starts out equal to buyPause, before any SetHighlight call.
        EXPECT_FLOAT_EQ(object.highlightPause, c.pause) << c.attributes;
        EXPECT_FLOAT_EQ(object.buyTimeScale, c.scale) << c.attributes;
        EXPECT_EQ(Reports() - before, c.reports) << c.attributes;
    }
    // Missing required attributes: reported, "" or 0.
    const int before = Reports();
    Element bare("<Object/>");
    GardenObject object(bare.Root(), "Bare");
    EXPECT_EQ(object.type, "");
    EXPECT_EQ(object.x, 0.0f);
    // One report for each missing attribute: type, x, y and yBound. The name comes from the
    // constructor argument and is not looked for here.
    EXPECT_EQ(Reports() - before, 4);
}

TEST_F(RanchObjects, RefusesBadChildrenAndDeepNesting)
{
    ranchtest::ScopedCreators creators{"Chicken"};
    // Three of the four children are refused for different reasons: no name, no y, and a type the
    // factory does not know. A refused child leaves no null entry behind, so Kept ends up at index
    // 0.
    Element e("<Object type='T' x='0' y='0' yBound='0'><Children>"
              "<Child type='Chicken' x='0' y='0' yBound='0'/>"
              "<Child name='NoY' type='Chicken' x='0' yBound='0'/>"
              "<Child name='Unknown' type='Nonsense' x='0' y='0' yBound='0'/>"
              "<Child name='Kept' type='Chicken' x='0' y='0' yBound='0'/></Children></Object>");
    GardenObject object(e.Root(), "Parent");
    ASSERT_EQ(object.children.size(), 1u);
    EXPECT_EQ(object.children[0]->name, "Kept");

    // 40 levels of staticTexture children: made down to the limit only.
    std::string deep;
    // All opening tags are written before all closing ones, which puts each level inside the
    // previous one: L1 lies in L0, L2 in L1 and so on.
    for (int i = 0; i < 40; ++i)
        deep += "<Children><Child name='L" + std::to_string(i) + "' type='staticTexture' x='0' y='0' yBound='0'>";
    for (int i = 0; i < 40; ++i)
        deep += "</Child></Children>";
    Element nested("<Object type='T' x='0' y='0' yBound='0'>" + deep + "</Object>");
    GardenObject root(nested.Root(), "Root");
    int depth = 0;
    // Follows the first child downwards and counts the levels below the root. The chain must stop
    // at the limit with a childless object, and the refusal must be logged.
    for (const GardenObject* at = &root; at->HasChildren(); at = at->children[0])
        ++depth;
    EXPECT_EQ(depth, kMaxGardenChildDepth);
    EXPECT_NE(log.Text().find("nested too deep"), std::string::npos);
}

TEST_F(RanchObjects, SavesAndReloadsAttributeExact)
{
    Element e("<Object type='StandartObject' x='0.5' y='100' yBound='3' sample_click_enable='1' "
              "activeObject='1' texAuraID='Aura' alphaAura='0.25'><posAura x='3' y='4'/>"
              "<EffOnClick name='Sparks' rand_x_diff='30'/></Object>");
    GardenStandartObject object(e.Root(), "Barn");
    // The element has no texID, so the object's name serves as the texture id, and that is also
    // what gets saved.
    EXPECT_EQ(object.texID, "Barn");
    // The flags are parsed differently: activeObject='1' counts as false, while
    // sample_click_enable='1' counts as true. The hit test further down uses the word 'true' for
    // activeObject.
    EXPECT_FALSE(object.activeObject);
    // An aura only counts as loaded when its texture exists.
    MaskTexture aura(8, 8);
    object.auraTexture = &aura;

    // The target element already holds attributes: saving must replace the value of x where it
    // stands and leave the unknown keep alone.
    TiXmlElement saved("Object");
    saved.SetAttribute("x", "old");
    saved.SetAttribute("keep", "me");
    object.SaveToXml(&saved);
    EXPECT_STREQ(saved.Attribute("x"), "0.5");
    EXPECT_STREQ(saved.Attribute("y"), "100");
    EXPECT_STREQ(saved.Attribute("keep"), "me");
    EXPECT_STREQ(saved.FirstAttribute()->Name(), "x"); // overwritten in place
    EXPECT_STREQ(saved.Attribute("activeObject"), "false");
    // A true sample flag is the default and is left out; reading the element again gives true
    // because the attribute is absent.
    EXPECT_EQ(saved.Attribute("sample_click_enable"), nullptr);
    EXPECT_STREQ(saved.Attribute("texID"), "Barn");
    EXPECT_STREQ(saved.Attribute("texAuraID"), "Aura");
    // This class reads alphaAura but does not write it, so the 0.25 is lost on saving and the
    // reloaded object below has the default of 1.
    EXPECT_EQ(saved.Attribute("alphaAura"), nullptr);
    ASSERT_NE(saved.FirstChildElement("posAura"), nullptr);
    EXPECT_STREQ(saved.FirstChildElement("posAura")->Attribute("y"), "4");
    const TiXmlElement* click = saved.FirstChildElement("EffOnClick");
    ASSERT_NE(click, nullptr);
    EXPECT_STREQ(click->Attribute("rand_x_diff"), "30");
    // Spawner settings absent from the source element are not written with their defaults.
    EXPECT_EQ(click->Attribute("num_simult"), nullptr);

    // The saved tree is printed and parsed again because the constructors take nodes of the parser
    // behind Element, not a TiXmlElement.
    TiXmlPrinter printer;
    saved.Accept(&printer);
    Element again(printer.CStr());
    GardenStandartObject reloaded(again.Root(), "Barn");
    EXPECT_FLOAT_EQ(reloaded.x, 0.5f);
    EXPECT_FLOAT_EQ(reloaded.alphaAura, 1.0f);
    EXPECT_EQ(reloaded.posAura, IPoint(3, 4));

    // The static texture writes alphaAura; a false sample flag is written.
    Element plain("<Object type='staticTexture' x='1' y='2' yBound='3' sample_click_enable='0' "
                  "texID='Other' texAuraID='A' alphaAura='0.5'/>");
    GardenStaticTexture still(plain.Root(), "Still");
    still.auraTexture = &aura;
    TiXmlElement out("Object");
    still.SaveToXml(&out);
    EXPECT_STREQ(out.Attribute("sample_click_enable"), "false");
    EXPECT_STREQ(out.Attribute("texID"), "Other");
    EXPECT_STREQ(out.Attribute("alphaAura"), "0.5");
}

TEST_F(RanchObjects, ChildrenAreSavedAndCopiesTakeNone)
{
    Element e("<Object type='staticTexture' x='0' y='0' yBound='0'><Children>"
              "<Child name='Leaf' type='staticTexture' x='1' y='1' yBound='0'/></Children></Object>");
    GardenStaticTexture parent(e.Root(), "Tree");
    TiXmlElement saved("Object");
    parent.SaveToXml(&saved);
    // Children are saved in the shape they are read from: a Children element holding one Child for
    // each.
    const TiXmlElement* child = saved.FirstChildElement("Children")->FirstChildElement("Child");
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->Attribute("name"), "Leaf");

    const int before = Reports();
    // Copying takes the plain fields but leaves the children with the original, so no child ends
    // up with two parents. Dropping them is reported once.
    GardenObject copy(parent);
    EXPECT_TRUE(copy.children.empty());
    EXPECT_EQ(copy.name, "Tree");
    EXPECT_EQ(Reports() - before, 1);
}

TEST_F(RanchObjects, AppearanceTiming)
{
    // Pause 2 and scale 0.5: hidden for 2 s, then wiped in over 2 s.
    Element e("<Object type='StandartObject' x='0' y='0' yBound='0' buyPause='2' buyTimeScale='0.5'/>");
    GardenStandartObject standard(e.Root(), "Fence");
    // The requested pause of -1000 has no effect on the timing; the element's buyPause of 2 is
    // what runs down.
    standard.SetHighlight(1, -1000.0f);
    EXPECT_FLOAT_EQ(standard.highlightAlpha, 0.0f);
    for (int i = 0; i < 20; ++i)
        standard.Update(0.1f);
    EXPECT_EQ(standard.highlightMode, 1);
    EXPECT_NEAR(standard.highlightProgress, 0.0f, 1e-4f);
    // 18 steps of 0.1 s at scale 0.5 give 1.8 * 0.5 = 0.9. The tolerance of 0.06 covers one step
    // of 0.05, since rounding may end the pause one update earlier or later.
    for (int i = 0; i < 18; ++i)
        standard.Update(0.1f);
    EXPECT_EQ(standard.highlightMode, 1);
    EXPECT_NEAR(standard.highlightProgress, 0.9f, 0.06f);
    // Another 0.5 s adds 0.25, which carries the progress past 1 and ends the appearance.
    standard.Update(0.5f);
    EXPECT_EQ(standard.highlightMode, 0);

    // The static texture: pause only.
    Element s("<Object type='staticTexture' x='0' y='0' yBound='0' buyPause='0.5'/>");
    GardenStaticTexture still(s.Root(), "Still");
    // The requested pause of 0 is ignored here too. Two updates of 0.3 s use up the 0.5 s, yet the
    // mode stays 1.
    still.SetHighlight(1, 0.0f);
    still.Update(0.3f);
    still.Update(0.3f);
    EXPECT_EQ(still.highlightMode, 1);
    // The update that uses up the pause does not end the highlight; the next one does, however
    // short it is.
    still.Update(0.01f);
    EXPECT_EQ(still.highlightMode, 0);

    // An effect entry with pause 0 fires at the first update.
    LoadEffects();
    // The third entry has no Pos, so it is reported and dropped and two remain. The back attribute
    // decides between the back and the front container.
    Element w("<Object type='Mill' x='10' y='20' yBound='0'>"
              "<Effect name='Sparks' pause='0' back='false'><Pos x='1' y='2'/></Effect>"
              "<Effect name='Sparks' pause='5' back='true'><Pos x='1' y='2'/></Effect>"
              "<Effect name='Sparks' pause='1'/></Object>");
    const int before = Reports();
    GardenObjectWithEffect mill(w.Root(), "Mill");
    EXPECT_EQ(mill.effectList.size(), 2u);
    EXPECT_EQ(Reports() - before, 1);
    mill.SetHighlight(1, 0.0f);
    // Unlike the standard object, which starts hidden at alpha 0, this one is visible from the
    // start and only its effects wait.
    EXPECT_FLOAT_EQ(mill.highlightAlpha, 1.0f);
    mill.Update(0.016f);
    EXPECT_EQ(mill.frontEffects.Size(), 1u);
    // After 0.016 s the back entry still has almost all of its 5 s pause ahead, so only the front
    // container has received an effect.
    EXPECT_EQ(mill.backEffects.Size(), 0u);
}

TEST_F(RanchObjects, SetTextureKeepsTheSavedId)
{
    Element e("<Object type='staticTexture' x='0' y='0' yBound='0' texID='Old'/>");
    GardenStaticTexture object(e.Root(), "Thing");
    // The message must not reach the id that SaveToXml writes, or saving the ranch after a texture
    // change at run time would alter its data.
    object.AcceptMessage(Message("SetTexture", "#New"));
    TiXmlElement saved("Object");
    object.SaveToXml(&saved);
    EXPECT_STREQ(saved.Attribute("texID"), "Old");

    // posAura counts only with an aura named.
    Element bare("<Object type='staticTexture' x='0' y='0' yBound='0'><posAura x='3' y='4'/></Object>");
    GardenStaticTexture plain(bare.Root(), "Plain");
    EXPECT_EQ(plain.posAura, IPoint(0, 0));
    EXPECT_TRUE(plain.texAuraID.empty());
}

TEST_F(RanchObjects, AuraHitTestIsStrictAndOwnedByActiveObjects)
{
    Element e("<Object type='staticTexture' x='100' y='200' yBound='0' activeObject='true' texAuraID='A'>"
              "<posAura x='10' y='20'/></Object>");
    GardenStaticTexture object(e.Root(), "Well");
    MaskTexture aura(50, 40);
    object.auraTexture = &aura;
    struct Case
    {
        IPoint point;
        bool hit;
    };
    // The aura starts at 100 + 10 = 110 and 200 + 20 = 220 and measures 50 by 40, so it spans x
    // 110 to 160 and y 220 to 260. Points on any of the four edges miss; 111,221 and 159,259 lie
    // just inside.
    const Case cases[] = {{{111, 221}, true}, {{110, 230}, false}, {{130, 220}, false},
                          {{159, 259}, true}, {{160, 250}, false}, {{150, 260}, false}};
    for (const Case& c : cases) {
        object.MouseMove(c.point);
        EXPECT_EQ(object.IsUnderMouse(), c.hit) << c.point.x << "," << c.point.y;
        EXPECT_EQ(object.IsMouseOver(), c.hit) << c.point.x << "," << c.point.y;
    }
    // Without an aura nothing changes.
    object.auraTexture = nullptr;
    // The last case above was a miss, so the state is false already. This point would hit with the
    // aura in place, but without one the state stays as it was.
    object.MouseMove(IPoint(111, 221));
    EXPECT_FALSE(object.IsUnderMouse());
    // Far positions saturate instead of overflowing.
    object.auraTexture = &aura;
    object.x = 1e30f;
    object.MouseMove(IPoint(111, 221));
    EXPECT_FALSE(object.IsUnderMouse());
    // 1e30 does not fit an int, and converting it directly would be undefined, so the position is
    // held at the largest 32-bit value.
    EXPECT_EQ(object.GetRect().x, 2147483647);
}

TEST_F(RanchObjects, DepthOrder)
{
    GardenObject a("A"), b("B"), c("C"), d("D");
    // The sums are 10 + 1000 = 1010 for A and 500 + 5 = 505 for B. The larger sum goes first,
    // although A has the smaller y.
    a.y = 10; a.yBound = 1000;
    b.y = 500; b.yBound = 5;
    // One above 999 only: y + yBound.
    EXPECT_TRUE(Garden::CompareDepth(&a, &b));
    EXPECT_FALSE(Garden::CompareDepth(&b, &a));
    // Both above 999: rectangles (empty for the base: equal, no order).
    b.yBound = 2000;
    EXPECT_FALSE(Garden::CompareDepth(&a, &b));
    EXPECT_FALSE(Garden::CompareDepth(&b, &a));

    // A cycle: X before Y and Y before Z by y + yBound, Z before X by
    // rectangle tops (both offsets above 999).
    GardenStaticTexture x("X"), y("Y"), z("Z");
    MaskTexture small(10, 10), tall(10, 5000);
    x.y = 4000; x.yBound = 2000; x.texture = &small; // key 6000, top 4010
    y.y = 5000; y.yBound = 100;                      // key 5100
    z.y = 0; z.yBound = 3000; z.texture = &tall;     // key 3000, top 5000
    // X and Y compare 6000 with 5100, Y and Z 5100 with 3000, but Z and X use the tops, 5000
    // against 4010. Such a relation is no strict weak ordering, so SortByDepth must not hand it to
    // std::sort, whose behaviour would then be undefined.
    ASSERT_TRUE(Garden::CompareDepth(&x, &y));
    ASSERT_TRUE(Garden::CompareDepth(&y, &z));
    ASSERT_TRUE(Garden::CompareDepth(&z, &x));
    std::vector<GardenObject*> list{&x, &y, &z, &c, &d};
    c.y = 1; d.y = 1; // equal keys keep their order
    Garden::SortByDepth(list);
    ASSERT_EQ(list.size(), 5u);
    // No order is right for a cycle, so the checks ask only that each pointer survives exactly
    // once and that C stays before D.
    std::set<GardenObject*> seen(list.begin(), list.end());
    EXPECT_EQ(seen.size(), 5u);
    const auto at = [&](GardenObject* o) { return std::find(list.begin(), list.end(), o) - list.begin(); };
    EXPECT_LT(at(&c), at(&d));

    // Agrees with a stable sort on y + yBound when no offset exceeds 999.
    SeedRandom(5);
    // Owns the objects; the two lists below only borrow the pointers, which stay valid while this
    // vector grows.
    std::vector<std::unique_ptr<GardenObject>> many;
    std::vector<GardenObject*> sorted, expected;
    // The keys are whole numbers from 0 to at most 100, so 200 objects must share some. Comparing
    // pointers afterwards therefore also checks that ties keep their order.
    for (int i = 0; i < 200; ++i) {
        many.push_back(std::make_unique<GardenObject>("o"));
        many.back()->y = static_cast<float>(RandomInt(0, 50));
        many.back()->yBound = static_cast<float>(RandomInt(0, 50));
        sorted.push_back(many.back().get());
    }
    expected = sorted;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const GardenObject* p, const GardenObject* q) { return p->y + p->yBound > q->y + q->yBound; });
    Garden::SortByDepth(sorted);
    EXPECT_EQ(sorted, expected);
}

TEST_F(RanchObjects, SpawnerLoadAndSave)
{
    struct Case
    {
        const char* xml;
        int result;
        const char* saved; // the attribute list saved, "" for nothing
    };
    // Load returns 0 on success and 1 when there is no element, no name or a name it refuses, and
    // then Save writes nothing. The saved attributes have a fixed order, not the source's, and
    // disable_fish='7' is written back as 1 because only zero or not zero is kept.
    const Case cases[] = {
        {"<O/>", 1, ""},
        {"<O><E x='1'/></O>", 1, ""},
        {"<O><E name='fire-fly' x='4'/></O>", 1, ""},
        {"<O><E name='Sparks' x='4' num_simult='2' disable_fish='7' interval_between='0.5'/></O>", 0,
         "name x num_simult interval_between disable_fish "},
    };
    for (const Case& c : cases) {
        Element e(c.xml);
        EffectSpawner spawner;
        EXPECT_EQ(spawner.Load(e.Root(), "E"), c.result) << c.xml;
        TiXmlElement parent("O");
        spawner.Save(&parent);
        std::string names;
        if (const TiXmlElement* saved = parent.FirstChildElement("E"))
            for (const TiXmlAttribute* a = saved->FirstAttribute(); a; a = a->Next())
                names += std::string(a->Name()) + " ";
        EXPECT_EQ(names, c.saved) << c.xml;
        if (*c.saved) {
            EXPECT_STREQ(parent.FirstChildElement("E")->Attribute("disable_fish"), "1");
            EXPECT_STREQ(parent.FirstChildElement("E")->Attribute("interval_between"), "0.5");
        }
    }
}

TEST_F(RanchObjects, SpawnerSpawnsByIntervalCountAndClick)
{
    LoadEffects();
    Sounds sounds;
    Element e("<O><E name='Sparks' interval_between='0.5' num_simult='3' rand_x_diff='30'/></O>");
    EffectSpawner spawner;
    ASSERT_EQ(spawner.Load(e.Root(), "E"), 0);
    spawner.position = IPoint(100, 100);

    // 60 updates a second for 1 s: a spawn at 0.5 s and at 1 s at most.
    EffectsContainer target;
    int spawned = 0;
    for (int i = 0; i < 60; ++i) {
        spawner.Tick(1.0f / 60.0f);
        const std::size_t before = target.Size();
        // The point -1,-1 stands for no click. Spawn is called every frame and declines until the
        // interval has passed, so growth of the container is what shows a spawn.
        spawner.Spawn(target, IPoint(-1, -1));
        spawned += target.Size() > before ? 1 : 0;
    }
    EXPECT_GE(spawned, 1);
    EXPECT_LE(spawned, 2);

    // num_simult counts every effect of the container.
    EffectsContainer crowded;
    crowded.AddEffect("Fish");
    crowded.AddEffect("Fish");
    crowded.AddEffect("Fish");
    // The timer is set past the interval of 0.5 so that only the count can hold the spawn back:
    // three Fish reach the limit of 3 although none of them is Sparks.
    spawner.timer = 1.0f;
    spawner.Spawn(crowded, IPoint(-1, -1));
    EXPECT_EQ(crowded.Size(), 3u);

    // A click 100 away lands 30 away towards it; 10 away lands at the click.
    EffectsContainer clicks;
    spawner.timer = 1.0f;
    spawner.Spawn(clicks, IPoint(200, 100));
    ASSERT_NE(spawner.RunningEffect(), nullptr);
    EXPECT_NEAR(spawner.RunningEffect()->x, 130.0f, 1e-3f);
    EXPECT_NEAR(spawner.RunningEffect()->y, 100.0f, 1e-3f);
    spawner.timer = 1.0f;
    // The offset is 6,8, a distance of 10 and within the 30, so the click point itself is used.
    // The element gives only rand_x_diff, yet the effect moves 8 in y: for clicks the value limits
    // the distance, not just x.
    spawner.Spawn(clicks, IPoint(106, 108));
    EXPECT_NEAR(spawner.RunningEffect()->x, 106.0f, 1e-3f);
    EXPECT_NEAR(spawner.RunningEffect()->y, 108.0f, 1e-3f);
    // No spread and no click: exactly at the position.
    spawner.spread = IPoint(0, 0);
    // The container holds two effects by now, one below the limit of 3, so this spawn still goes
    // through.
    spawner.timer = 1.0f;
    spawner.Spawn(clicks, IPoint(-1, -1));
    EXPECT_EQ(spawner.RunningEffect()->x, 100.0f);
    EXPECT_EQ(spawner.RunningEffect()->y, 100.0f);
    // A killed effect is no longer the running one.
    clicks.KillAll();
    // The spawner learns of the kill through the observer. The updates pass zero time so that
    // nothing ages meanwhile.
    Core::effectObserver().Update(0.0f);
    Core::effectObserver().Update(0.0f);
    EXPECT_EQ(spawner.RunningEffect(), nullptr);
}

TEST_F(RanchObjects, SpawnerFish)
{
    LoadEffects();
    Sounds sounds;
    Element e("<O><E name='Fish'/><D name='Fish' disable_fish='1'/></O>");
    EffectSpawner fish;
    fish.Load(e.Root(), "E");
    EffectsContainer water;
    fish.Spawn(water, IPoint(-1, -1));
    fish.Spawn(water, IPoint(-1, -1));
    // The second call neither spawns nor plays. No Tick runs before the third, so it is the fish
    // flag alone that lets the fish jump again.
    EXPECT_EQ(sounds.played, std::vector<std::string>{"FishInSpring"});
    fish.SetFishFlag(true);
    fish.Spawn(water, IPoint(-1, -1));
    EXPECT_EQ(sounds.played.size(), 2u);

    EffectSpawner disabled;
    disabled.Load(e.Root(), "D");
    sounds.played.clear();
    EffectsContainer splash;
    // With fish disabled a click still gives a splash: the ClickOnWater effect and its sample. The
    // call without a click adds nothing.
    disabled.Spawn(splash, IPoint(5, 5));
    disabled.Spawn(splash, IPoint(-1, -1));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"ClickOnWater"});
    EXPECT_EQ(splash.Size(), 1u);
    // The splash goes into the container but is not recorded as the spawner's running effect.
    EXPECT_EQ(disabled.RunningEffect(), nullptr);
}

// Tells the journal of marks and the mouse as well.
class MarkedObject : public ranchtest::TestObject
{
public:
    using TestObject::TestObject;
    void DrawAura(float time) override { ranchtest::Journal().push_back("Aura " + name + " " + GardenFloatText(time)); }
    void DrawBlinking() override { ranchtest::Journal().push_back("Blink " + name); }
    // Notes the press before answering, so the journal shows who was asked whether or not the
    // object takes it.
    bool MouseDown(const IPoint&) override
    {
        ranchtest::Journal().push_back("Down " + name);
        return takes;
    }
    void MouseMove(const IPoint&) override { ranchtest::Journal().push_back("Move " + name); }
    bool takes = false;
};

// Creator handed to ScopedCreators for the Cow type. Every Cow in the garden is thus a
// MarkedObject, which the static_casts in the test below depend on.
GardenObject* CreateMarkedObject(const GardenXmlNode* element, const std::string& name)
{
    return new MarkedObject(element, name);
}

// The tutorial's glint list is the program's; each test leaves it as it was.
struct GlintNamesKept
{
    // The copy is made when the guard is declared, so it must come before any change to
    // GlintNames. The destructor restores it even when an ASSERT leaves the test early.
    std::map<std::string, int> saved = GlintNames;
    ~GlintNamesKept() { GlintNames = saved; }
};

TEST_F(RanchObjects, FrameDrawsInDepthOrderWithMarksAndRoutesTheMouseToDrawnObjects)
{
    ranchtest::ScopedCreators plain{"Chicken", "littlePeople"};
    ranchtest::ScopedCreators marked({"Cow"}, &CreateMarkedObject);
    GlintNamesKept glints;
    // A yard at level 0 and a barn bought at level 1; H belongs to neither.
    garden.reset();
    // Must be written before the new garden is constructed, since the objects and purchases are
    // read then. Only the Cow objects note marks and mouse calls in the journal; Chicken and
    // littlePeople stay plain.
    filestest::WriteFile(folder.path / "Purchases.xml", R"(<Ranch><Objects>
  <Object name="LittlePeople" type="littlePeople" x="0" y="5" yBound="0"/>
  <Object name="A" type="Cow" x="0" y="100" yBound="0"/>
  <Object name="B" type="Cow" x="0" y="300" yBound="0"/>
  <Object name="C" type="Cow" x="0" y="200" yBound="0"/>
  <Object name="D" type="Cow" x="0" y="50" yBound="0"/>
  <Object name="E" type="Cow" x="0" y="10" yBound="0"/>
  <Object name="H" type="Cow" x="0" y="999" yBound="0"/>
  <Object name="P" type="Chicken" x="0" y="77" yBound="0">
    <Children><Child name="Kid" type="Chicken" x="0" y="0" yBound="0"/></Children>
  </Object>
</Objects><Purchases>
  <Purchase name="Yard"><Specimen><Object name="A"/><Object name="B"/><Object name="C"/><Object name="E"/>
    <Object name="P"/></Specimen></Purchase>
  <Purchase name="Barn"><Specimen/><Specimen><Object name="D"/></Specimen></Purchase>
</Purchases></Ranch>)");
    garden = std::make_unique<Garden>("Garden");
    for (const char* name : {"LittlePeople", "A", "B", "C", "D", "E", "H", "P"})
        ASSERT_EQ(garden->objects.count(name), 1u) << name;
    // Kind 1 is Barn, the second purchase, and level 1 its second Specimen, the one that holds D.
    // At level 0 the barn shows nothing.
    garden->SetPurchaseLevel(1, 1);
    // A dart in flight: drawn while the ranch hand shows, never in `objects`.
    auto* flying = new MarkedObject(nullptr, "T");
    // At 150 the dart belongs between C at 200 and A at 100, which shows that it is sorted in with
    // the ranch objects.
    flying->y = 150.0f;
    garden->flyingObjects.push_back(flying);
    // C is the editor's selection, the bought barn is the active purchase
    // (aura on D) and E glints for the tutorial.
    garden->editorMode = 2;
    garden->editorSelection = {garden->objects.at("C")};
    garden->activeKind = 1;
    GlintNames = {{"E", 1}};
    // The clock is the time handed to DrawAura, hence the 0.5 in the aura lines.
    garden->clock = 0.5f;

    ranchtest::Journal().clear();
    // The characters' words come after the weather in a whole frame.
    for (GardenObject* speaker : garden->DrawObjects())
        speaker->DrawOverlay();
    // Larger y comes first: B 300, C 200, T 150, A 100, P 77, D 50, E 10, LittlePeople 5. Kid
    // follows its parent directly in spite of its own y of 0. An aura comes right after its
    // object, while the blinking selection replaces the normal drawing of C. H would lead with 999
    // if it were shown.
    const std::vector<std::string> drawn{
        "Draw B",      "Blink C",   "Draw T",    "Draw A",    "Draw P",    "Draw Kid",    "Draw D",
        "Aura D 0.5",  "Draw E",    "Aura E 0.5", "Draw LittlePeople", "Overlay B", "Overlay C", "Overlay T",
        "Overlay A",   "Overlay P", "Overlay Kid", "Overlay D", "Overlay E", "Overlay LittlePeople"};
    EXPECT_EQ(ranchtest::Journal(), drawn);
    EXPECT_FALSE(garden->objects.at("H")->IsActive());
    EXPECT_TRUE(garden->objects.at("P")->children[0]->IsActive());
    // The other editor mode draws the selection with its aura.
    garden->editorMode = 1;
    ranchtest::Journal().clear();
    garden->DrawObjects();
    const auto& frame = ranchtest::Journal();
    const auto drawC = std::find(frame.begin(), frame.end(), "Draw C");
    ASSERT_NE(drawC, frame.end());
    // Guards the dereference below in case C was the last thing drawn.
    ASSERT_NE(drawC + 1, frame.end());
    EXPECT_EQ(*(drawC + 1), "Aura C 0.5");
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "Blink C"), 0);
    garden->editorMode = 0;

    // A press reaches every drawn object, in name order, whichever takes
    // it; H, not drawn, never hears it, nor does the dart.
    static_cast<MarkedObject*>(garden->objects.at("H"))->takes = true;
    static_cast<MarkedObject*>(garden->objects.at("B"))->takes = true;
    ranchtest::Journal().clear();
    // The result is false even though B takes the press, and C, D and E are still asked after B. P
    // and LittlePeople are drawn too but leave no mouse lines.
    EXPECT_FALSE(garden->MouseDown(IPoint(1, 1)));
    EXPECT_EQ(ranchtest::Journal(), (std::vector<std::string>{"Down A", "Down B", "Down C", "Down D", "Down E"}));
    // A plain parent never takes the press for a child that does.
    GardenObject parent("Parent");
    auto* taker = new MarkedObject(nullptr, "Taker");
    taker->takes = true;
    // The parent takes over the heap object through its children list, so the test does not delete
    // it.
    parent.children.push_back(taker);
    EXPECT_FALSE(parent.MouseDown(IPoint(1, 1)));
    ranchtest::Journal().clear();
    garden->MouseMove(IPoint(1, 1));
    EXPECT_EQ(ranchtest::Journal(), (std::vector<std::string>{"Move A", "Move B", "Move C", "Move D", "Move E"}));

    // The objects that show the purchases, their children, the ranch hand
    // and the dart are updated; the finished dart is deleted.
    flying->finished = true;
    ranchtest::Journal().clear();
    // A finished dart is updated once more and then deleted by the garden, so the flying pointer
    // must not be used after this call.
    garden->Update(0.1f);
    EXPECT_TRUE(garden->flyingObjects.empty());
    const auto& journal = ranchtest::Journal();
    // Exactly one line each: Kid is reached through P and must not be updated a second time on its
    // own.
    for (const char* line : {"Update A", "Update D", "Update P", "Update Kid", "Update LittlePeople", "Update T",
                             "Delete T"})
        EXPECT_EQ(std::count(journal.begin(), journal.end(), line), 1) << line;
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Update H"), 0);
}

} // namespace
