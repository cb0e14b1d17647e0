// The ranch scene's message dispatch over 400 objects: 10^4 handled names
// (rows of the table that change a flag) and 10^4 unknown names (the route to
// every object, the bees and the mode's game), in microseconds a message,
// each against a reference of one hash look-up plus 400 empty virtual calls.
//
// Usage: bench_ranch_messages [rounds]   (default 5; the best round is reported)
#include "BenchMain.h"

#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "../support/RanchTestObjects.h"

#include "core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace {

class Quiet : public GardenObject
{
public:
    Quiet(const GardenXmlNode*, const std::string& name) : GardenObject(name) {}
    void AcceptMessage(const Message&) override {}
};

GardenObject* CreateQuiet(const GardenXmlNode* element, const std::string& name) { return new Quiet(element, name); }

// Two kinds of receiver, picked at run time, so that the calls stay
// virtual calls.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void Take(const Message&) {}
};

class OtherSink : public Sink
{
public:
    void Take(const Message&) override {}
};

Sink* __attribute__((noinline)) MakeSink(int kind) { return kind % 3 == 7 ? new OtherSink : new Sink; }

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

HM_BENCH(ranch_messages)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    appLog.Open("/dev/null", false);
    const std::string folder = "/tmp/hm_bench_ranch_messages_" + std::to_string(::getpid());
    std::system(("mkdir -p '" + folder + "'").c_str());
    if (chdir(folder.c_str()) != 0)
        return 1;
    {
        std::ofstream out("Purchases.xml");
        out << "<Ranch><Objects>";
        for (int i = 0; i < 400; ++i)
            out << "<Object name='O" << i << "' type='staticTexture' x='1' y='1' yBound='0'/>";
        out << "</Objects><Purchases/></Ranch>";
    }
    const GardenObjectCreator previous = Garden::SetObjectCreator("staticTexture", &CreateQuiet);
    const int count = 10000;
    const Message handled("HelpMode");
    const Message unknown("NoSuchMessage");
    double bestHandled = 1e9, bestUnknown = 1e9, bestReference = 1e9;
    {
        Garden garden("Garden");
        std::vector<Sink*> sinks;
        for (int i = 0; i < 400; ++i)
            sinks.push_back(MakeSink(i + argc));
        std::unordered_map<std::string, int> table;
        for (int i = 0; i < 120; ++i)
            table["Name" + std::to_string(i)] = i;
        volatile int found = 0;
        for (int round = 0; round < rounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < count; ++i)
                garden.AcceptMessage(handled);
            bestHandled = std::min(bestHandled, Seconds(start) / count);
            start = std::chrono::steady_clock::now();
            for (int i = 0; i < count; ++i)
                garden.AcceptMessage(unknown);
            bestUnknown = std::min(bestUnknown, Seconds(start) / count);
            start = std::chrono::steady_clock::now();
            for (int i = 0; i < count; ++i) {
                found = found + static_cast<int>(table.count(unknown.getPublisher()));
                for (Sink* sink : sinks) {
                    sink->Take(unknown);
                    // Keeps the loop from being dropped.
                    asm volatile("" : : "r"(sink) : "memory");
                }
            }
            bestReference = std::min(bestReference, Seconds(start) / count);
        }
        for (Sink* sink : sinks)
            delete sink;
    }
    Garden::SetObjectCreator("staticTexture", previous);
    std::system(("rm -rf '" + folder + "'").c_str());
    std::printf("ranch messages: handled %.3f us, unknown %.3f us, reference %.3f us a message\n",
                bestHandled * 1e6, bestUnknown * 1e6, bestReference * 1e6);
    std::printf("ratio handled/reference %.2f, unknown/reference %.2f\n", bestHandled / bestReference,
                bestUnknown / bestReference);
    return 0;
}
