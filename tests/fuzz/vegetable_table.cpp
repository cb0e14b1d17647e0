// Table files from outside: the input is the text of "VegetablesOnTable.xml"
// and of "CustomerVegetable.xml" at once. The table builds its piles for
// several chip sets, vegetables fly and ride on bees onto them (onto full
// piles too), customers pick, take and have vegetables flown to their hands,
// and everything is updated and drawn for 600 frames; a customer's pile
// reads its customer; the money jar takes 20 coins and every message.
#include "customers/CustomerTable.h"
#include "base/GameInfo.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "render/RenderDevice.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Built once and kept for all inputs of the process, so the display, the pictures and the folder
// are shared; only the two table files are written anew for each input.
struct World {
    World()
    {
        for (int n = 0; n <= 9; ++n)
            shelf.Add("veg" + std::to_string(n), controlstest::Solid(8, 8, Color(200, 100, 0)));
        shelf.Add("banka_money_back", controlstest::Solid(16, 8, Color(0, 100, 200)));
        // The process number keeps fuzzers running side by side from writing over each other's
        // files.
        folder = std::filesystem::temp_directory_path() / ("hm_table_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // Must come before the first Write, which takes names without a folder.
        std::filesystem::current_path(folder);
        Write("Binuses_GUI.xml", "<Root><Bonuses><BeesEffect effectTime='1' effectTimeR='0'/></Bonuses></Root>");
        gameInfo.setActivePlayer("");
    }
    ~World()
    {
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // program if it left a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static void Write(const char* name, const std::string& text)
    {
        // "wb" empties the file first, so a short input keeps no tail of a longer one before it.
        FILE* file = std::fopen(name, "wb");
        if (file != nullptr) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }
    fuzzsupport::OffscreenScreen display{"table fuzz"};
    controlstest::PictureShelf shelf;
    std::filesystem::path folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string input(reinterpret_cast<const char*>(data), size);
    World::Write("VegetablesOnTable.xml", input);
    World::Write("CustomerVegetable.xml", input);
    // The same input gives the same random numbers on each run, so a failure can be repeated.
    SeedRandom(static_cast<uint32_t>(size));

    // One scene spans all the drawing below, and it is closed just before the return.
    renderDevice.BeginScene();
    renderDevice.Begin2D();

    VegetableContainer table;
    // Five different chips, two, one, none, and a repeated one. The same table takes them in turn,
    // so from the second set on SetupPiles meets what the set before left behind.
    const char* chipSets[] = {"1,2,3,4,5", "2,5", "9", "", "0,1,1"};
    for (const char* chipSet : chipSets) {
        gameInfo.setLocalString("curChipSet", chipSet);
        table.SetupPiles();
        // Each id from 0 to 5 comes twice. Ids 0 and 3 ride on bees (i = 0, 3, 6, 9), the others
        // fly, and i = 4 and 8 start at x = -1.
        for (int i = 0; i < 12; ++i) {
            const int id = i % 6;
            if (i % 3 == 0)
                table.BringVegetableByBees(id, IPoint(100 + i, 200));
            else
                table.FlyVegetableToPile(id, IPoint(i % 4 == 0 ? -1 : 300, 300));
        }
        table.FlyRandomVegetable();
        for (int frame = 0; frame < 120; ++frame) {
            table.UpdatePiles(1.0f / 30.0f);
            table.Draw();
            // Runs at frames 0, 20, 40, 60, 80 and 100. At frame 40 customer "c1" asks for
            // vegetable 4 (40 % 7 - 1), binds it with true and takes it with 0.5; at frame 0 the
            // first argument is -1. When GetVegetable gives null, only the bind and the take are
            // skipped.
            if (frame % 20 == 0) {
                const std::string customer = "c" + std::to_string(frame % 3);
                if (VegetableItem* item = table.GetVegetable(frame % 7 - 1, frame % 4 - 1)) {
                    item->Bind(customer, frame % 40 == 0);
                    table.TakeVegetable(item->GetPileIndex(), customer, item->GetSlotIndex(),
                                        frame % 60 == 0 ? 0.0f : 0.5f);
                }
                table.TakeVegetablesToHand(frame % 6 - 1, customer, IPoint(500, 500), frame % 3 * 0.5f, 40.0f);
                table.CountAvailable(frame % 6);
                table.GetPosKucha(frame % 6 - 1);
                table.MaxAvailable();
                table.TotalAvailable();
                table.CountFreePiles();
                table.UnbindAll("c1");
                table.SetKuchaOnFinish(frame % 5);
            }
            // Sent halfway through each chip set, so the table is updated and drawn both before
            // and after it.
            if (frame == 60)
                table.AcceptMessage(Message("SetFinishMode"));
        }
    }
    table.AcceptMessage(Message("LoadSettings"));

    CustomerPile customer;
    // The message carries the customer as text and the vegetable as a number. The vegetables added
    // below use the same id, 2.
    Message load("LoadSettings");
    load.getVariables().setString("customerId", "1");
    load.getVariables().setInt("vegId", 2);
    customer.AcceptMessage(load);
    for (int i = 0; i < 10; ++i) {
        if (i % 2)
            customer.AddBeeVegetable(2, IPoint(0, 0));
        else
            customer.AddFlyVegetable(2, IPoint(50, 50));
    }
    // Two seconds of updates, with the flying and the landed vegetables drawn by separate calls.
    for (int frame = 0; frame < 60; ++frame) {
        customer.Update(1.0f / 30.0f);
        customer.DrawFlying();
        customer.DrawLanded();
    }

    MoneyJar jar;
    const char* messages[] = {"Rotate", "Show statistic", "Finish statistic", "Reset"};
    // Each coin gets 0.5 s before the next throw. "out" goes only with "Rotate", at i = 0, 8 and
    // 16; at i = 4 and 12 "Rotate" goes with "in".
    for (int i = 0; i < 20; ++i) {
        jar.Throw(IPoint(300 + i, 400));
        for (int frame = 0; frame < 5; ++frame) {
            jar.Update(0.1f);
            jar.Draw();
        }
        jar.AcceptMessage(Message(messages[i % 4], i % 8 == 0 ? "out" : "in"));
    }
    jar.LoadSettings();

    renderDevice.End2D();
    renderDevice.EndScene();
    // The shelf outlives this call, so its record is emptied here and does not grow from input to
    // input.
    world.shelf.asked.clear();
    return 0;
}
