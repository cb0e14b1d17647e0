// The ranch scene's files from outside. The first byte chooses which file
// the rest of the input becomes: 0 "Purchases.xml", 1 "NewPurchases.xml",
// 2 "OneTimeObject.xml", 3 "RanchPositions.xml", 4 "Butterfly_Bird.xml",
// 6 "RainPoints.xml", 7 "Puddles.xml", anything else
// "Ranch_BeeSettings.xml"; the other files keep a small valid form. The scene is built (the object rows the purchase file uses make a
// plain test object), asked for every purchase kind from -1 to 25, for
// every position read and an unknown one, given design choices of levels
// and items from -1 to 12, asked for its current, active and photo lists
// and the one-time places, has its perches opened, blocked and changed for
// "", known and unknown names, looks for butterflies, runs for 30 frames,
// is asked for rain with lengths and strengths of 0, -1, NaN and 1e30 and
// runs 600 more frames in which the rain's strength must stay finite in
// [0, 2.5) and its drops within 0..50, and is destroyed. Every point-set
// query is asked of each container with set and point indices from -1 to
// one past the end, and the butterflies run 200 frames with rain toggles,
// calls, scares, and mouse moves; positions must stay finite.
#include "base/GameInfo.h"
#include "ranch/Garden.h"

#include "../support/RanchTestObjects.h"

#include "core/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

const char* const kPurchases =
    "<R><Objects><Object name=\"Tom\" type=\"Tom\" x=\"1\" y=\"2\" yBound=\"3\"/>"
    "<Object name=\"Hen\" type=\"Chicken\" x=\"5\" y=\"5\" yBound=\"0\"><Children>"
    "<Object name=\"Chick\" type=\"Chicken\"/></Children></Object>"
    "<Object name=\"MailBoxOld\" type=\"MailBox\" x=\"1\" y=\"1\" yBound=\"1\"/></Objects>"
    "<Purchases><Purchase name=\"Beds\" buyPause=\"1\"><Specimen><Object name=\"Hen\"/></Specimen>"
    "<Specimen><Object name=\"BedsMex\"/></Specimen></Purchase></Purchases></R>";
const char* const kNewPurchases = "<N><Purchases name=\"Lantern\"/></N>";
const char* const kOneTime = "<O><Objects name=\"Basket\" numLevel=\"1\" PrevLevelName=\"\"><Pos x=\"1\" y=\"2\"/>"
                             "<PeoplePos x=\"3\" y=\"4\"/></Objects></O>";
const char* const kPositions =
    "<P><Position name=\"Beds\"><Variant num=\"1\"><Point x=\"1\" y=\"2\" arrow=\"3\"/></Variant>"
    "<Variant num=\"0\"><Point x=\"5\"/></Variant></Position><Position name=\"Gate\"/></P>";
const char* const kCreatures =
    "<C><Butterfly><Points name=\"Lantern0\" Number=\"1\"><OtherPurchase num=\"0\"/>"
    "<Point0 x=\"1\" y=\"2\" z=\"3\" x2=\"4\" y2=\"5\" z2=\"6\"/></Points>"
    "<Points name=\"Beds\" Number=\"0\"><Point1 x=\"1\" y=\"2\" z=\"3\" x2=\"4\" y2=\"5\" z2=\"6\"/></Points>"
    "</Butterfly><Birds><Points name=\"Beds\" Number=\"0\"/><Bird type=\"1\"/></Birds></C>";
const char* const kBees = "<B><Points name=\"Hive0\" Number=\"0\"><Point0 x=\"1\" y=\"2\" z=\"3\" x2=\"4\" "
                          "y2=\"5\" z2=\"6\"/></Points><Points name=\"StartPointLeft\" Number=\"1\"/><Bee/></B>";

bool WriteBytes(const char* name, const char* data, size_t size)
{
    FILE* f = std::fopen(name, "wb");
    if (f == nullptr)
        return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

void NoBox(const std::string&, const std::string&) {}

const char* const kRainPoints = R"(<Root><RainPoints x="10" y="20"/><RainPoints x="-5"/><RainPoints/></Root>)";
const char* const kPuddles = R"(<Puddles>
  <Puddle texture="Puddle0" x="100" y="40"><Ring x="1" y="2"/></Puddle>
  <Puddle x="9999999999" y="-40"/>
</Puddles>)";

struct World {
    World()
    {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        folder = base + "/hm_fuzz_ranch_" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
    }
    ranchtest::ScopedCreators creators{"staticTexture", "Chicken", "Leaves", "MailBox", "Tom", "Dog",
                                       "littlePeople", "RanchDarts"};
    std::filesystem::path folder;
};

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void AskPoints(CreaturePoints& points)
{
    const int n = points.Count();
    for (int set = -1; set <= n + 1; ++set) {
        points.GetSetName(set);
        points.IsStartPointSet(set);
        points.IsHiveSet(set);
        Check(Finite(points.GetPoint(set)));
        Check(Finite(points.GetStartPosition(set)));
        for (int index = -1; index <= 2; ++index) {
            int at = index;
            Check(Finite(points.GetPointOnSegment(set, at, 0.5f)));
        }
        const int next = points.ChooseNextSet(set);
        Check(next >= -1 && next < n);
        PurchasePoints* found = points.Find(set);
        if (!found)
            continue;
        const int count = found->GetPointCount();
        for (int i = -1; i <= count + 1; ++i) {
            found->GetPointName(i);
            found->GetPointLength(i);
            found->GetPointStart(i);
            found->GetPointEnd(i);
            found->GetJitteredPoint(0.0f, i);
            found->GetJitteredPoint(1.0f, i);
            found->StepTowardPoint(Vector3(1.0f, 2.0f, 3.0f), i);
        }
        found->GetRandomPoint();
        for (int i = -1; i <= found->GetOtherPurchaseCount() + 1; ++i)
            found->GetOtherPurchase(i);
        found->enabled = !found->enabled;
        found->GetOtherPurchase(-1);
        found->enabled = !found->enabled;
    }
    points.FindAvailableSet("Hive0");
    const int hive = points.PickRandomHive();
    Check(hive >= -1 && hive < n);
    const int start = points.PickRandomStartPoint();
    Check(start >= -1 && start < n);
    points.MarkStartPointsByName(2);
    points.MarkStartPoints("Beds", 1);
}

void FlyButterflies(Garden& garden)
{
    for (CreaturePoints* points : {&garden.butterflyPoints, &garden.birdPoints, &garden.beePoints})
        AskPoints(*points);
    std::vector<Butterfly>& butterflies = garden.butterflies;
    if (butterflies.empty())
        butterflies.assign(2, Butterfly("Butterfly", &garden.butterflyPoints));
    for (Butterfly& b : butterflies)
        b.Respawn();
    for (int frame = 0; frame < 200; ++frame) {
        if (frame % 50 == 25)
            garden.raining = !garden.raining;
        for (std::size_t i = 0; i < butterflies.size(); ++i) {
            Butterfly& b = butterflies[i];
            switch ((frame + static_cast<int>(i)) % 40) {
            case 3: b.FlyToPoint(IPoint(400, 300), 1, frame % 80 == 3); break;
            case 9: b.CancelFlight(1); break;
            case 13: b.StartFlight(); break;
            case 17: b.ResetTarget(); break;
            case 21: b.MouseMove(IPoint(static_cast<int>(b.x), static_cast<int>(b.y))); break;
            case 27: b.OnPointName(garden.butterflyPoints.GetSetName(b.currentSet)); break;
            case 33: b.StopAtPosition(); break;
            default: break;
            }
            b.Update(frame % 60 == 0 ? 5.0f : 1.0f / 60.0f);
            Check(Finite(Vector3(b.x, b.y, b.yBound)) && std::isfinite(b.heading));
        }
    }
    garden.raining = false;
}

void Use(Garden& garden)
{
    for (int kind = -1; kind <= 25; ++kind) {
        garden.GetPurchaseLevel(kind);
        garden.GetPurchaseStyleSuffix(kind);
        garden.SetPurchaseLevel(kind, kind % 5);
    }
    for (const PurchaseRecord& record : garden.purchaseKinds) {
        garden.GetPurchaseLevelByName(record.name);
        garden.IsPurchaseBought(record.name);
    }
    std::vector<std::string> positions;
    for (const auto& entry : garden.ranchPositions)
        positions.push_back(entry.first);
    positions.push_back("NoSuchPosition");
    for (const std::string& name : positions)
        garden.GetRanchPosition(name);

    // Design choices as a player's record may hold them.
    garden.newPurchases.push_back("Beds");
    garden.RestoreDesignChoices("Beds", 2);
    GameInfo::PurchaseList pairs;
    for (int level = -1; level <= 12; ++level)
        for (int item = -1; item <= 12; item += 13)
            pairs.push_back(PurchaseState{level, item});
    pairs.push_back(PurchaseState{1, 0});
    garden.designChoices["Beds"] = pairs;
    garden.designChoices["Lantern"] = pairs;
    std::vector<GardenObject*> list;
    for (int kind = -1; kind <= 21; ++kind) {
        garden.AppendCurrentObjects(kind, list);
        garden.GetEffectiveLevel(kind);
    }
    garden.activeKind = 0;
    garden.previewActive = true;
    garden.previewLevel = 9;
    garden.AppendCurrentObjects(0, list);
    garden.previewActive = false;
    garden.RefreshActiveObjects();
    garden.CollectPhotoObjects();
    garden.GetColActivePos();
    garden.GetColActiveName();

    // Perches for the active kind, known and unknown names, with and
    // without a selected instance.
    for (const DesignChoice& selected : {DesignChoice(-1, -1), DesignChoice(2, 0), DesignChoice(0, 12)}) {
        garden.selectedChoice = selected;
        for (const char* name : {"", "Beds", "Lantern", "Fence", "Nothing"}) {
            garden.SetPerchesBlockedForPurchase(true, name);
            garden.SetPerchesBlockedForPurchase(false, name);
            garden.SetBeePerchesForPurchase(true, name);
            garden.SetPerchLevelForPurchase(7, name);
        }
    }
    garden.ApplyUnboughtPerches();
    garden.FindNearestButterfly(500.0f, 300.0f);
    garden.FindNearestButterflyIndex(500.0f, 300.0f);
    garden.butterflyCount = 12;
    garden.FindNearestButterfly(0.0f, 0.0f);
    garden.ResetDesignChoiceLevels(0);

    garden.CountBoughtPurchases();
    garden.GetRandomGoodPurchase();
    garden.GetRandomVeryGoodPurchase();
    garden.GetRandomBadPurchase();
    garden.GetRandomBadPurchaseFrom4();
    for (int frame = 0; frame < 30; ++frame) {
        garden.Update(frame == 10 ? 100.0f : 0.02f);
        garden.Draw();
    }

    // Rain asked for with lengths and strengths that must not poison it.
    garden.rainEnabled = true;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float value : {0.0f, -1.0f, nan, 1e30f}) {
        garden.StartRain(true, value, 0.5f, 0.0f, value);
        garden.StartRain(true, 30.0f, value, value, 2.0f);
        garden.StartRain(false, 1000.0f, 0.9f, 0.2f, value);
        garden.SetNextRainPause(value);
    }
    garden.StartRain(true, 1000.0f, 0.4f, 0.5f, 1e30f);
    garden.GetPondPos();
    for (int frame = 0; frame < 600; ++frame) {
        garden.Update(frame % 100 == 0 ? 50.0f : 0.1f);
        const float s = garden.rainCurrentStrength;
        const int drops = Garden::RainDropCount(s);
        if (!std::isfinite(s) || s < 0.0f || s >= 2.5f || drops < 0 || drops > 50 ||
            !std::isfinite(garden.GetRainTime()) || !std::isfinite(garden.GetRainTimeLeft()))
            __builtin_trap();
    }
    garden.FinishRain();
    garden.SetEnableRain(false);
    FlyButterflies(garden);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size == 0)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data) + 1;
    const size_t length = size - 1;
    // The scene reads its files from the current folder; the fuzzer's own
    // paths are relative to the folder it was started in.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(world.folder);
    const char* const names[] = {"Purchases.xml",      "NewPurchases.xml",   "OneTimeObject.xml",
                                 "RanchPositions.xml", "Butterfly_Bird.xml", "Ranch_BeeSettings.xml",
                                 "RainPoints.xml",     "Puddles.xml"};
    const char* const texts[] = {kPurchases, kNewPurchases, kOneTime, kPositions,
                                 kCreatures, kBees,         kRainPoints, kPuddles};
    // 6 and 7 choose the rain's files; every other byte from 5 the bees'.
    const int chosen = data[0] < 5 ? data[0] : (data[0] == 6 || data[0] == 7 ? data[0] : 5);
    bool written = true;
    for (int i = 0; i < 8; ++i)
        written = written && (i == chosen ? WriteBytes(names[i], bytes, length)
                                          : WriteBytes(names[i], texts[i], std::string(texts[i]).size()));
    if (written) {
        Garden garden("Garden");
        Use(garden);
    }
    std::filesystem::current_path(started);
    return 0;
}
