#include "people/LittlePeople.h"

#include "core/Log.h"
#include "platform/ProcessMemory.h"

#include <cstdio>

LittlePeople* littlePeopleInstance = nullptr;

namespace {
WorkingSetSource workingSetSource = nullptr;
}

LittlePeople::LittlePeople() : PeopleParent("Vurir") { littlePeopleInstance = this; }

LittlePeople::~LittlePeople() { ForgetInstance(littlePeopleInstance, this); }

void LittlePeople::PutInHouse(float) {}
void LittlePeople::ShowAtRandomPlace(const std::string&, float) {}
void LittlePeople::RunTalkPhone(const std::string&) {}
void LittlePeople::RunWatercan(const std::string&) {}
void LittlePeople::RunRockingChair(const std::string&) {}
void LittlePeople::RunGamak(const std::string&) {}
void LittlePeople::RunHelloPlayer(const std::string&) {}
void LittlePeople::RunSprinkler(const std::string&) {}
void LittlePeople::RunFeedDog(const std::string&) {}
void LittlePeople::PlayButterfly(const std::string&) {}
void LittlePeople::RunDarts(const std::string&, const std::string&) {}
void LittlePeople::RunFeedHen(const std::string&, const std::string&) {}
void LittlePeople::RunTalkWithDog(const std::string&, const std::string&) {}
void LittlePeople::RunHoney(const std::string&, const std::string&) {}
void LittlePeople::RunShears(const std::string&, const std::string&) {}

// The newspaper behaviours come with his animations; until then the order is
// logged.
void LittlePeople::TakeNewspaper() { appLog.Write("Vurir: take the newspaper", "Gray"); }
void LittlePeople::ReadNewspaper() { appLog.Write("Vurir: read the newspaper", "Gray"); }

std::string FormatUsedMemory(std::uint64_t bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, "Used memory: %llu %03llu", static_cast<unsigned long long>(bytes / 1048576),
                  static_cast<unsigned long long>(bytes / 1024 % 1024));
    return std::string(text) + "K";
}

std::string GetUsedMemory()
{
    return FormatUsedMemory(workingSetSource ? workingSetSource() : Platform::WorkingSetBytes());
}

void SetWorkingSetSource(WorkingSetSource source) { workingSetSource = source; }
