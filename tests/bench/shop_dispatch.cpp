// The hub's message dispatch: 10^4 messages, half of them names the hub
// handles ("InitCounter", "DeleteLetter", taken names), half passed on to
// the quest panel and the ranch. Prints µs per message and the ratio to a
// bare lookup of the same names in an unordered map.
//
//   bench_shop_dispatch
#include "BenchMain.h"

#include "ranch/Garden.h"
#include "hub/Shop.h"

#include "core/Log.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

class QuietGarden : public Garden
{
public:
    QuietGarden() : Garden("Garden") {}
    void AcceptMessage(const Message&) override { ++count; }
    int count = 0;
};

} // namespace

HM_BENCH(shop_dispatch)
{
    appLog.Open("/dev/null", false);
    QuietGarden garden;
    Shop shop("Shop");
    const char* handled[] = {"InitCounter", "DeleteLetter", "SaveGameInfo", "TutorialReset"};
    const char* passed[] = {"SetGardenToolTipPos", "SomeRanchNote", "QuestUpdateTimer", "Show Quest Tool Tip"};
    std::vector<Message> messages;
    for (int i = 0; i < 10000; ++i)
        messages.push_back(Message(i % 2 ? handled[(i / 2) % 4] : passed[(i / 2) % 4]));

    const auto a = Clock::now();
    for (const Message& m : messages)
        shop.AcceptMessage(m);
    const auto b = Clock::now();

    std::unordered_map<std::string, int> bare;
    for (const char* n : handled)
        bare[n] = 1;
    long found = 0;
    const auto c = Clock::now();
    for (int r = 0; r < 10; ++r)
        for (const Message& m : messages)
            found += long(bare.count(m.getPublisher()));
    const auto d = Clock::now();

    const double dispatch = std::chrono::duration<double, std::micro>(b - a).count() / 10000.0;
    const double lookup = std::chrono::duration<double, std::micro>(d - c).count() / 100000.0;
    std::printf("shop dispatch: %.4f us per message (%d passed on), bare lookup %.4f us (%ld), ratio %.1f\n",
                dispatch, garden.count, lookup, found, lookup > 0.0 ? dispatch / lookup : 0.0);
    return 0;
}
