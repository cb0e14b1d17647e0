// Tom, the farmer's boy: his runs, falls, games and hunts.
#pragma once

#include "people/PeopleParent.h"

class Tom : public PeopleParent
{
public:
    // Becomes the current Tom.
    Tom();
    ~Tom() override;

    virtual void RunCatchChicken(const std::string& text, float factor);
    virtual void RunPlayWithDog(const std::string& text, float factor);
    virtual void RunSprinkler(const std::string& text, float factor);
    virtual void RunFall(const std::string& text, int number);
    virtual void RunKickBall(const std::string& first, const std::string& second);
    virtual bool RunTalkChicken(const std::string& text);
    virtual bool RunRogatka(const std::string& a, const std::string& b, const std::string& c, const std::string& d);
    // The butterfly hunt (only from the second ranch visit on).
    virtual void RunHunter();
    virtual void RunTo(const IPoint& point, int pathFlag, float speed);
    virtual void SlinkTo(const IPoint& point, int pathFlag, float speed);
    virtual void RunChickenTo(const IPoint& point, int pathFlag, float speed);

    // ---- quest items ------------------------------------------------------------
    // Tom walks to the point of the quest (0..4) where the item is and talks.
    virtual void FindQuestItem(int quest, const std::string& item);
    // Tom walks to the point where `from` is used on `to` in the quest (0..4).
    virtual void UseQuestItem(int quest, const std::string& to, const std::string& from);
    // Whether Tom walks to quest items; until his quest points are here the
    // ranch hands the item back itself.
    virtual bool WalksToQuestItems() const { return false; }
};

// The living Tom, or null.
extern Tom* tomInstance;
