// The developer tools' files from outside. The first byte chooses what the
// rest of the input becomes: 0 "LevelSelectorSettings.xml" (loaded, shown,
// its rows hovered and clicked), 1 "HotPlayMoney.xml" (the reward of levels
// -1 to 11 and the help words), anything else "Premium\Purchases.xml": a
// premium ranch is built from it, writes its objects and catalogue back
// into it, and a second ranch built from the written file must hold the
// same objects and the same catalogue.
#include "base/GameInfo.h"
#include "hub/LevelTypeSelector.h"
#include "hub/Shop.h"
#include "ranch/Garden.h"

#include "../support/FuzzSupport.h"
#include "../support/RanchTestObjects.h"

#include "core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>

namespace {

void NoBox(const std::string&, const std::string&) {}

// An object that keeps what its element says (type and children included),
// so that it writes itself back whole.
class Plain : public GardenObject
{
public:
    Plain(const GardenXmlNode* element, const std::string& name) : GardenObject(element, name) {}
};

GardenObject* MakePlain(const GardenXmlNode* element, const std::string& name) { return new Plain(element, name); }

struct World {
    World()
    {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        folder = fuzzsupport::OwnFolder("dev_files");
        std::filesystem::create_directories(folder / "Premium");
    }
    std::filesystem::path folder;
    ranchtest::ScopedCreators creators{{"staticTexture", "Tom", "Dog", "littlePeople", "Chicken", "Leaves", "Linda"},
                                       &MakePlain};
};

void Selector(const uint8_t* data, size_t size)
{
    fuzzsupport::WriteFile("LevelSelectorSettings.xml", data, size);
    LevelTypeSelector selector;
    selector.Load("LevelSelectorSettings.xml", IPoint(512, 384));
    selector.AcceptMessage(Message("Show"));
    for (int y = 400; y > 0; y -= 10) {
        selector.MouseMove(IPoint(550, y));
        if (selector.selected >= static_cast<int>(selector.items.size()))
            std::abort();
        if (selector.MouseDown(IPoint(550, y)))
            selector.AcceptMessage(Message("Show"));
    }
}

void Money(const uint8_t* data, size_t size)
{
    fuzzsupport::WriteFile("HotPlayMoney.xml", data, size);
    for (int level = -1; level < 12; ++level) {
        int money = -7;
        std::list<std::string> words;
        if (!Shop::ReadHotPlayMoney(level, money, words) && (money != 0 || !words.empty()))
            std::abort();
    }
}

void PurchaseFile(const uint8_t* data, size_t size)
{
    fuzzsupport::WriteFile("Premium/Purchases.xml", data, size);
    gameInfo.SetPremiumMode(true);
    std::vector<std::string> names;
    std::vector<PurchaseRecord> kinds;
    {
        Garden garden("Garden");
        for (const auto& entry : garden.objects)
            names.push_back(entry.first);
        kinds = garden.purchaseKinds;
        garden.SavePurchaseFile();
    }
    {
        Garden again("Garden");
        std::vector<std::string> after;
        for (const auto& entry : again.objects)
            after.push_back(entry.first);
        if (after != names || again.purchaseKinds.size() != kinds.size())
            std::abort();
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (again.purchaseKinds[i].name != kinds[i].name || again.purchaseKinds[i].specimens != kinds[i].specimens)
                std::abort();
    }
    gameInfo.SetPremiumMode(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 1 || size > 8192)
        return 0;
    fuzzsupport::InFolder in(world.folder);
    gameInfo.SetGardenProgress("");
    gameInfo.ClearPurchases();
    switch (data[0]) {
    case 0: Selector(data + 1, size - 1); break;
    case 1: Money(data + 1, size - 1); break;
    default: PurchaseFile(data + 1, size - 1); break;
    }
    gameInfo.SetSavedLevel(nullptr);
    return 0;
}
