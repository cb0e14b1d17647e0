// The ranch hand (script name "Vurir"): his chores and pastimes, and the
// memory report of his developer overlay.
#pragma once

#include "people/PeopleParent.h"

#include <cstdint>

class LittlePeople : public PeopleParent
{
public:
    // Becomes the current ranch hand.
    LittlePeople();
    ~LittlePeople() override;

    virtual void PutInHouse(float time);
    // Shows him at a random place of the named purchase for the phone call.
    virtual void ShowAtRandomPlace(const std::string& purchase, float time);
    virtual void RunTalkPhone(const std::string& text);
    virtual void RunWatercan(const std::string& text);
    virtual void RunRockingChair(const std::string& text);
    virtual void RunGamak(const std::string& text);
    virtual void RunHelloPlayer(const std::string& text);
    virtual void RunSprinkler(const std::string& text);
    virtual void RunFeedDog(const std::string& text);
    virtual void PlayButterfly(const std::string& text);
    virtual void RunDarts(const std::string& first, const std::string& second);
    virtual void RunFeedHen(const std::string& first, const std::string& second);
    virtual void RunTalkWithDog(const std::string& first, const std::string& second);
    virtual void RunHoney(const std::string& first, const std::string& second);
    virtual void RunShears(const std::string& first, const std::string& second);

    // ---- the newspaper ------------------------------------------------------------
    // Takes the newspaper, reads it and hands it up.
    virtual void TakeNewspaper();
    // Reads the newspaper ten times, then waits.
    virtual void ReadNewspaper();

    // Busy in the main menu, or while his behaviour number is 12.
    bool IsBusy() const { return dialogState == 3 || behaviourNumber == 12; }

    // The behaviour he is running (0 none).
    int behaviourNumber = 0;
};

// The living ranch hand, or null.
extern LittlePeople* littlePeopleInstance;

// "Used memory: " + whole megabytes + " " + the kilobytes left over, three
// digits at least, + "K".
std::string FormatUsedMemory(std::uint64_t bytes);
// The program's memory text, from the size of its working set.
std::string GetUsedMemory();
// Where GetUsedMemory reads the working-set size (tests put their own).
typedef std::uint64_t (*WorkingSetSource)();
void SetWorkingSetSource(WorkingSetSource source);
