// The ranch scene's files from outside. The first byte chooses which file
// the rest of the input becomes: 0 "Purchases.xml", 1 "NewPurchases.xml",
// anything else "OneTimeObject.xml"; the other files keep a small valid
// form. The scene is built (the object rows the purchase file uses make a
// plain test object), asked for every purchase kind from -1 to 25, run for
// 30 frames and destroyed.
#include "GameInfo.h"
#include "Garden.h"

#include "../support/RanchTestObjects.h"

#include "core/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
const char* const kOneTime = "<O><Objects name=\"Basket\" numLevel=\"1\"><Pos x=\"1\" y=\"2\"/></Objects></O>";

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
    garden.CountBoughtPurchases();
    garden.GetRandomGoodPurchase();
    garden.GetRandomVeryGoodPurchase();
    garden.GetRandomBadPurchase();
    garden.GetRandomBadPurchaseFrom4();
    for (int frame = 0; frame < 30; ++frame) {
        garden.Update(frame == 10 ? 100.0f : 0.02f);
        garden.Draw();
    }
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
    const char* const names[] = {"Purchases.xml", "NewPurchases.xml", "OneTimeObject.xml"};
    const char* const texts[] = {kPurchases, kNewPurchases, kOneTime};
    const int chosen = data[0] < 2 ? data[0] : 2;
    bool written = true;
    for (int i = 0; i < 3; ++i)
        written = written && (i == chosen ? WriteBytes(names[i], bytes, length)
                                          : WriteBytes(names[i], texts[i], std::string(texts[i]).size()));
    if (written) {
        Garden garden("Garden");
        Use(garden);
    }
    std::filesystem::current_path(started);
    return 0;
}
