#include "people/Tom.h"

#include "core/Log.h"

Tom* tomInstance = nullptr;

Tom::Tom() : PeopleParent("Tom") { tomInstance = this; }

Tom::~Tom() { ForgetInstance(tomInstance, this); }

void Tom::RunCatchChicken(const std::string&, float) {}
void Tom::RunPlayWithDog(const std::string&, float) {}
void Tom::RunSprinkler(const std::string&, float) {}
void Tom::RunFall(const std::string&, int) {}
void Tom::RunKickBall(const std::string&, const std::string&) {}
bool Tom::RunTalkChicken(const std::string&) { return false; }
bool Tom::RunRogatka(const std::string&, const std::string&, const std::string&, const std::string&) { return false; }
void Tom::RunHunter() {}
void Tom::RunTo(const IPoint&, int, float) {}
void Tom::SlinkTo(const IPoint&, int, float) {}
void Tom::RunChickenTo(const IPoint&, int, float) {}

// Tom's quest walks come with his quest points; until then the order is logged.
void Tom::FindQuestItem(int quest, const std::string& item)
{
    appLog.Write("Tom: find the item " + item + " of quest " + std::to_string(quest), "Gray");
}

void Tom::UseQuestItem(int quest, const std::string& to, const std::string& from)
{
    appLog.Write("Tom: use " + from + " on " + to + " in quest " + std::to_string(quest), "Gray");
}
