// Basket files from outside: the input is the text of "CustomerBuskets.xml".
// Every "CustomerBusket" becomes a run-time basket that takes vegetables of
// the kinds -1 to 20 (free and forced) and is drawn; a "Counter" element of
// the root becomes a collector counter that counts, reports and draws; and
// the basket editor reads the text as its file in a temporary folder, takes
// its keys and saves with F2. Pictures "a" and "b" stand for any texture id.
#include "customers/BusketEditor.h"
#include "customers/CustomerBasket.h"
#include "customers/CustomerTable.h"
#include "base/GameInfo.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "core/Log.h"
#include "core/Message.h"
#include "core/XmlDepth.h"
#include "render/RenderDevice.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct World {
    World()
    {
        shelf.Add("a", controlstest::Solid(16, 8, Color(200, 100, 0)));
        shelf.Add("b", controlstest::Solid(8, 16, Color(0, 100, 200)));
        folder = std::filesystem::temp_directory_path() / ("hm_basket_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        gameInfo.setGlobalBool("DevMode", true);
    }
    ~World()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    fuzzsupport::OffscreenScreen display{"basket fuzz"};
    controlstest::PictureShelf shelf;
    std::filesystem::path folder;
};

void Key(BusketEditWidget& editor, int code)
{
    editor.AcceptMessage(Message("KeyPress", std::to_string(code)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string input(reinterpret_cast<const char*>(data), size);

    renderDevice.BeginScene();
    renderDevice.Begin2D();

    if (XmlNestingDepth(input) <= 32) {
        std::vector<char> text(input.begin(), input.end());
        text.push_back('\0');
        rapidxml::xml_document<char> document;
        try {
            document.parse<0>(text.data());
        } catch (const rapidxml::parse_error&) {
            document.clear();
        }
        if (const rapidxml::xml_node<char>* root = document.first_node()) {
            for (const rapidxml::xml_node<char>* node = root->first_node("CustomerBusket"); node;
                 node = node->next_sibling("CustomerBusket")) {
                CustomerBasket basket;
                basket.Load(node);
                for (int kind = -1; kind <= 20; ++kind) {
                    basket.AddFruit(kind, kind % 3 == 0);
                    basket.Update(0.1f);
                    basket.DrawBack();
                    basket.DrawFront();
                    basket.CountFreePlaces();
                    if (kind % 5 == 0)
                        basket.Clear();
                }
            }
            CollectorCounter counter;
            int reports = 0;
            counter.report = [&reports](const Message&) { ++reports; };
            counter.Load(root->first_node("Counter"));
            const int counts[] = {-4, 0, 2, 3, 5, 2147483647};
            for (int count : counts) {
                counter.SetCount(count);
                counter.Update(2.0f);
                counter.Draw(count % 2 == 0);
            }
        }
    }

    {
        FILE* file = std::fopen(BusketEditWidget::kFile, "wb");
        if (file != nullptr) {
            std::fwrite(input.data(), 1, input.size(), file);
            std::fclose(file);
        }
        BusketEditWidget editor("BusketEditor");
        const int keys[] = {-116, -117, -118, -37, -38, -39, -40, -118, -39, -37, -116, -117, -113, -116, -40};
        for (int key : keys) {
            Key(editor, key);
            editor.MouseMove(IPoint(30, 10 + key));
            editor.MouseDown(IPoint(30, 10 + key));
            editor.Update(0.1f);
            editor.Draw();
        }
        std::remove((std::string(BusketEditWidget::kFile) + ".bak").c_str());
    }

    renderDevice.End2D();
    renderDevice.EndScene();
    world.shelf.asked.clear();
    return 0;
}
