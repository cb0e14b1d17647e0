// The premium edition's bonus-levels screen (widget type "BonusWidget", in
// the layer "BonusWidget"): a grid of bonus-level icons with their stars,
// decorative items, the counter of all stars won, the panel frame and a back
// button ("BonusBack"). Layout from "Premium\BonusWidget_Settings.xml", read
// on "Init"; the player's progress is GameInfo's bonus levels.
//
// Messages: "Init", "Appear", "StartNormal", "AppearStars", "Reset",
// "StartBonusLevel" (data: the level number), "FinishBonusLevel" (int
// "time"), "KeyPress" in developer mode ("r" reloads, "w" calls
// FromBonusLevelToBonusGames). Query: "CountStars" (data: the level time).
//
// Star rule: a level time above timeStar2 earns one star, above timeStar3
// two, any other three.
#pragma once

#include "frontend/BonusIcon.h"
#include "frontend/BonusItems.h"
#include "gui/Widget.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class HandButtonWithBlick;
class TiXmlElement;

extern const char* const kBonusWidgetSettingsFile;

struct BonusLevelSettings
{
    int number = 0;
    int match3Number = 0;
    float timeStar2 = 0.0f;
    float timeStar3 = 0.0f;
};

class BonusWidget : public GUI::Widget
{
public:
    BonusWidget(const std::string& name, TiXmlElement* element);
    ~BonusWidget() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;

    // Rebuilds items, icons, counter, level settings and back button from
    // the settings file (another file for tests); a file that cannot be read
    // leaves everything as it was.
    void LoadSettings(const std::string& file = kBonusWidgetSettingsFile);
    // The same from the text of a settings file.
    void LoadSettingsText(std::vector<char>& text, const std::string& file);
    void MarkStarsShown();
    void ApplyProgress();

    // The stars the time earns on the current level; 0 (logged) without a
    // current level or its settings.
    int CountStars(float time) const;

    // The largest settings file read.
    static const std::size_t kMaxSettingsSize = 1 << 20;
    static constexpr int kMaxSettingsDepth = 16;
    // The most icons a grid holds; further "Icon"s are logged and skipped.
    static constexpr int kMaxIcons = 1000;

    const std::vector<BonusItemPtr>& Items() const { return items; }
    const std::vector<std::shared_ptr<BonusIcon>>& Icons() const { return icons; }
    BonusCounter* Counter() const { return counter; }
    HandButtonWithBlick* BackButton() const { return backButton.get(); }
    const std::map<int, BonusLevelSettings>& LevelSettings() const { return levelSettings; }
    int CurrentLevel() const { return currentBonusLevel; }

private:
    void FinishLevel(const Message& message);
    void StartLevel(const std::string& data);
    int TotalStars(bool shown) const;

    std::vector<BonusItemPtr> items;
    std::vector<std::shared_ptr<BonusIcon>> icons;
    std::unique_ptr<HandButtonWithBlick> backButton;
    BonusCounter* counter = nullptr;
    BonusScreenFrame frame;
    IPoint iconsOrigin;
    int distanceBetweenIcons = 0;
    int iconsInRow = 0;
    int iconCountForTiming = 0;
    int distanceBetweenRows = 0;
    float iconsAppearTime = 0.0f;
    std::map<int, BonusLevelSettings> levelSettings;
    int currentBonusLevel = -1;
    BonusIconTextures iconTextures;
};

GUI::Widget* CreateBonusWidget(TiXmlElement* element);
