// The quest guide screen: a scrollable guide window with its decorations,
// read from QuestGuide_Settings.xml, inside the frame the premium screens
// share, with a back button ("BonusBack").
#pragma once

#include "frontend/BonusItems.h"

#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

class HandButtonWithBlick;

extern const char* const kQuestGuideSettingsFile;

class QuestGuide : public GUI::Widget
{
public:
    QuestGuide(const std::string& name, TiXmlElement* element);
    ~QuestGuide() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseWheel(int delta) override;
    void Draw() override;
    void Update(float dt) override;
    // "Init", "Reset" and the developer's "KeyPress" 114 read the settings
    // again.
    void AcceptMessage(const Message& message) override;

    // Rebuilds the items, the window and the back button from the settings
    // file (another for tests); a file that cannot be read or parsed leaves
    // everything as it was.
    void LoadSettings(const std::string& file = kQuestGuideSettingsFile);
    void LoadSettingsText(std::vector<char>& text, const std::string& file);

    static const std::size_t kMaxSettingsSize = 1 << 20;
    static constexpr int kMaxSettingsDepth = 16;

    const std::vector<BonusItemPtr>& Items() const { return items; }
    GuideWindow* Window() const { return window.get(); }
    HandButtonWithBlick* BackButton() const { return backButton.get(); }

private:
    std::vector<BonusItemPtr> items;
    std::shared_ptr<GuideWindow> window;
    std::unique_ptr<HandButtonWithBlick> backButton;
    BonusScreenFrame frame;
};

GUI::Widget* CreateQuestGuide(TiXmlElement* element);
