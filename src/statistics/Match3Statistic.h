#pragma once
// The end-of-level statistics screen of the match-3 levels (layer type
// "Match3Statistic"): a shade over the screen with counting panels, an effect
// for each statistic line and a row of buttons. The game finds it as the
// widget "Statistic" of the layer "Match3Statistic", or of
// "BonusMatch3Statistic" on bonus levels.
//
// It counts what happens on the board while a level runs ("stat" and the
// money messages), works the level's result out at "calc stat" (money, time
// bonus, bonus, the player's totals, trophies and the per-player file
// "Match3Stat.ods") and credits the level's pay to the player's cash then.

#include "controls/FadeRectList.h"
#include "controls/HandButton.h"
#include "statistics/Match3StatFile.h"
#include "statistics/StatChickenPanel.h"
#include "statistics/StatEffects.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
class TText;

class Match3Statistic : public StatChickenPanel
{
public:
    enum ScreenState { Hidden = 0, FadingIn = 1, ShownState = 2, Closed = 4 };

    Match3Statistic(const std::string& name, TiXmlElement* element);
    ~Match3Statistic() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Update(float dt) override;
    void Draw() override;
    void AcceptMessage(const Message& message) override;
    // "Get Money": "Money" with the money in "%e"; "Get Counts": "Counts"
    // with the level's counts (CountTexts).
    Message QueryState(const Message& query) override;

    // Ends the count at once: "Finish statistic" to the match-3 screen,
    // every effect starts going, the panels jump to their ends.
    void Skip();

    // Reads "Statistics.xml" for the level being shown (its variant).
    void LoadLayout();
    // The same from a parsed root element; null gives the empty layout.
    void ApplyLayout(const TiXmlElement* root);
    // One button per element: `first` and its following siblings of its name.
    // A button's optional child "text" ("id", and "x", "y" from the
    // button's centre) is written on it in its text's style.
    void LoadButtons(HandButtonList& list, const TiXmlElement* first);
    // The layout section for the level: "bonus_level", "collector_timed"...
    std::string VariantName() const;

    FadeRectList shadeRects;
    HandButtonList buttons;
    // The words on the buttons: where (from the panel) and which text.
    struct ButtonText
    {
        IPoint at;
        TText* text = nullptr;
    };
    std::vector<ButtonText> buttonTexts;
    std::map<std::string, std::unique_ptr<StatEffect>> effectsByName;
    std::unique_ptr<StatMoneyFly> moneyFlyPlayer;
    std::unique_ptr<StatTimeFly> timeFlyPlayer;
    std::unique_ptr<StatCoinShower> bonusFlyPlayer;
    std::vector<std::unique_ptr<StatBonusStar>> bonusStars;
    int screenState = Hidden;
    float fadeTimer = 0.0f;
    float levelMoney = 0.0f;
    float buttonDelay = 0.0f;
    // The live record of the level being played.
    LevelStatRecord record;
    // The vegetable count of a collector level; -1 while unknown.
    int countVegetables = -1;
    // The figures the screen shows, fixed at "show".
    int clockMoney = 0;
    int totalMoney = 0;
    int bombMoney = 0;

    // A new level: no money, no record, the count ahead, hidden.
    void ResetStatistics();
    // What the level has counted so far, each count as its text by name, as
    // a level left half-way keeps it; and the same taken back when that
    // level is taken up again ("Set Counts"). A count that is missing or
    // unreadable is 0 (the fastest span of ten matches: none yet); the
    // times of the last matches start again.
    VariableSet CountTexts() const;
    void RestoreCounts(const VariableSet& counts);
    // The level's pay is in the player's cash: it is credited once, when
    // the level's result is worked out.
    bool paid = false;
    // The level result and the statistics file ("calc stat").
    void ComputeLevelStatistics();
    // Trophy progress from the record and the player's totals.
    void ComputeRewards();
    // Where the active player's statistics file is.
    static std::string StatFilePath();

private:
    void CountEvent(const Message& message);
    void ShowFigures();
    // The show sequence: the chicken drops, the layout is read again and
    // every effect and player starts with the level's figures.
    void Show();
    void EnterEffect(const std::string& key, std::unique_ptr<StatEffect> effect);
    void LoadTextEffects(const TiXmlElement* element);
    void SendMoney(const std::string& effect, const char* message, int amount);
    void CreditCash();
    IPoint Relative(const IPoint& point) const;
};

// The widget "Match3" of the layer "Match3", or null.
GUI::Widget* FindMatch3Screen();

// The creator of the type "Match3Statistic" for layer files.
GUI::Widget* CreateMatch3Statistic(TiXmlElement* element);
