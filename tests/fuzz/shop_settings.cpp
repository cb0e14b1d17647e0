// The hub's settings file from outside. The input is the text of
// "Shop_Settings.xml"; the hub is built on a recording ranch with a fixed
// purchase table, then fed frames, the mouse over a grid, the wheel, buy
// mode on every slot in the shop and design modes, and drawn, offscreen.
#include "ranch/Garden.h"
#include "hub/Shop.h"

#include "../support/ShopFuzzWorld.h"

#include "core/Log.h"
#include "core/XmlDepth.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using hubtest::RecordingGarden;

struct World : hubtest::ShopFuzzWorld {
    World()
    {
        for (const char* n : {"a", "icon", "Cell", "ShadowDesignSlot"})
            shelf.Add(n, controlstest::Solid(40, 20, Color(200, 100, 0)));
        shelf.Add("ShadowSlot", controlstest::MakePicture(98, 78, [](int x, int) {
                      return x < 40 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size > 64 * 1024)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (XmlNestingDepth(input) > 64)
        return 0;
    TiXmlDocument doc;
    doc.Parse(input.c_str());

    renderDevice.BeginScene();
    renderDevice.Begin2D();
    {
        RecordingGarden garden;
        Shop shop("Shop");
        shop.ApplySettings(doc.RootElement());
        shop.money.SetMoney(100);
        for (int mode : {Shop::RanchShop, Shop::Design, Shop::MainMenu}) {
            shop.mode = mode;
            for (int y = 0; y < 768; y += 96)
                for (int x = 0; x < 1024; x += 128) {
                    shop.MouseMove(IPoint(x, y));
                    shop.MouseDown(IPoint(x, y));
                    shop.MouseUp(IPoint(x, y));
                }
            shop.MouseWheel(-2);
            shop.MouseWheel(3);
            for (int i = 0; i < 5; ++i)
                shop.Update(0.1f);
            shop.Draw();
        }
        for (int i = -1; i < int(shop.shopSlots.size()) + 1; ++i) {
            shop.mode = Shop::RanchShop;
            shop.OpenBuyMode(i);
            shop.Update(0.5f);
            shop.Draw();
            shop.MouseDown(IPoint(400, 300));
            shop.MouseUp(IPoint(400, 300));
            shop.MouseDown(IPoint(1000, 700));
            shop.mode = Shop::Design;
            shop.OpenDesignBuyMode(i);
            shop.Update(3.0f);
        }
        shop.SlidePanelsIn();
        shop.SlidePanelsInAfterBuy();
        shop.SetShade(true, 0.1f, 0.5f);
        shop.Update(0.5f);
        shop.HideAllPanelsNow();
        shop.Draw();
    }
    renderDevice.End2D();
    renderDevice.EndScene();
    Core::messageManager.ClearAll();
    world.sounds.Take();
    world.shelf.asked.clear();
    return 0;
}
