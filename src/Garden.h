// The ranch scene: the widget that holds the ranch with its purchases, its
// people and animals, the rain and the dialogues. While one exists it is
// `gardenInstance`.
#pragma once

#include "GameInfo.h"

#include "core/Types.h"
#include "gui/Widget.h"

#include <string>
#include <vector>

class TiXmlElement;

class Garden : public GUI::Widget
{
public:
    // Becomes `gardenInstance`; the destructor clears it.
    explicit Garden(const std::string& name, TiXmlElement* element = nullptr);
    ~Garden() override;

    // "ActiveLinda": Linda is about; "SetTalkActivePerson": the person named
    // in the data becomes the talking one.
    void AcceptMessage(const Message& message) override;

    // ---- rain ----------------------------------------------------------------
    // Does nothing but stop the rain while rain is off or the ranch is in
    // mode 2. A length of 1000 never ends. With a highest strength above 0
    // the strength is drawn between the two; `now` starts at once, otherwise
    // after the pause before the next rain.
    virtual void StartRain(bool now, float length, float stage, float lowest, float highest);
    // Switching rain off stops the current rain.
    virtual void SetEnableRain(bool on);
    virtual void SetNextRainPause(float seconds);
    virtual bool IsRaining() const { return raining; }
    virtual float GetRainStrength() const { return rainStrength; }
    // Raining, and harder than the strong-rain threshold.
    virtual bool IsPowerRain() const;
    // The progress of the current rain stage.
    virtual float GetRainState() const { return rainStage; }
    // 10000 for a rain that never ends, else what is left of the stage.
    virtual float GetRainTimeLeft() const;

    // ---- places and objects ---------------------------------------------
    // A puddle for the ranch hand; (-1, -1) when there is none.
    virtual IPoint GetPondPos();
    // The first active one-time object: (132, 205) and "" when none is.
    virtual IPoint GetColActivePos();
    virtual std::string GetColActiveName();

    // ---- quests and dialogues ---------------------------------------------
    // Over 15 seconds since the last hint, no tutorial step on and the hint
    // flag set.
    virtual bool MakeShowHintInQuest();
    virtual void UpdateShowHintInQuest();
    virtual void ResetForNewQuest();
    // `person` empty: no particular person.
    virtual void StartDialog(const std::string& dialog, int number, const std::string& person);

    // ---- purchases ---------------------------------------------------------
    // The bought level of a kind (0 = not bought); 0 for a kind outside the
    // table.
    virtual int GetPurchaseLevel(int kind) const;
    // Sets the first number of every pair of every purchase entry and
    // stores each entry in the active ranch.
    virtual void SetNewPurchases(int value);
    // A kind + 1 drawn with GameInfo::getRandom among the qualifying kinds,
    // 0 when none qualifies: bought ones; bought ones other than 0, 5, 7, 8
    // and 18; ones not bought; the first four not bought.
    virtual int GetRandomVeryGoodPurchase();
    virtual int GetRandomGoodPurchase();
    virtual int GetRandomBadPurchase();
    virtual int GetRandomBadPurchaseFrom4();

    // The bought level of each purchase kind.
    std::vector<int> purchaseLevels;
    // The placed purchases by object name.
    GameInfo::PurchaseMap purchases;
    bool lindaActive = false;
    std::string talkActivePerson;
    int mode = 0;
    float strongRainThreshold = 0.5f;
    float questHintTimer = 0.0f;
    bool questHintFlag = false;

protected:
    bool rainEnabled = true;
    bool raining = false;
    float rainLength = 0.0f;
    float rainStage = 0.0f;
    float rainRate = 0.0f;
    float rainLowest = 0.0f;
    float rainHighest = 0.0f;
    float rainStrength = 0.0f;
    float nextRainPause = 0.0f;

private:
    int RandomKind(const std::vector<int>& kinds, const char* name);
};

extern Garden* gardenInstance;
