// The hub's quest panel while a ranch quest is played: the row of the items
// found so far, the panel's pictures (the fence the items rest on, the lower
// panel and the side caps of wide screens), the quest paper with the task
// list, the hint butterfly's jar and the effects that mark a find. The hub
// owns one, passes it the quest messages and queries, and calls its frame
// and mouse operations. "In" slides the panel in; finishing the quest slides
// it out and tells the hub "FromQuestMode" once it is hidden.
#pragma once

#include "core/Message.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class QuestBanka;
class QuestPaper;
class ShopQuestItem;
class TiXmlElement;

namespace GUI {
class Widget;
}
namespace Render {
class Texture;
}

// One picture of the panel.
struct QuestPanelPart {
    bool wideScreenOnly = false;
    Render::Texture* texture = nullptr;
    IPoint position;
    float shiftY = 0.0f;
};

class ShopQuestController
{
public:
    enum PanelState { Appearing = 0, Shown = 1, Hiding = 2, Hidden = 3 };

    static const char* const kSettingsFile; // "Shop_Quest_Settings.xml"
    static constexpr std::size_t kMaxSettingsSize = 64u << 10;
    static constexpr int kMaxSettingsDepth = 16;
    // A saved quest's row is rebuilt up to this many items.
    static constexpr int kMaxSavedItems = 256;

    ShopQuestController();
    ~ShopQuestController();
    ShopQuestController(const ShopQuestController&) = delete;
    ShopQuestController& operator=(const ShopQuestController&) = delete;

    // Starts or resumes the quest: the row is emptied (then rebuilt from the
    // profile's saved quest of that name), the settings are read again and
    // the jar and the paper set up.
    void LoadSettings(const std::string& quest, GUI::Widget* parent);
    void AcceptMessage(const Message& message);
    Message QueryState(const Message& query);
    void Update(float dt);
    void Draw();
    void MouseMove(const IPoint& point);
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);
    // Adds the row and the tasks to the player's saved quest, when there is
    // one (the ranch writes it first).
    void SaveQuestProgress();
    // Statistics, the paper emptied, the panel slid out.
    void FinishQuest();
    const std::string& GetQuestName() const { return questName; }
    // An item that is not carried lies under the mouse.
    bool IsOverFreeItem();
    // Where the hint butterfly should fly; (0, 0) for nowhere.
    IPoint GetHintPosition();
    void ClearItems();

    // The quest paper, made (reading its settings) when a quest first needs
    // it.
    QuestPaper& Paper();
    bool HasPaper() const { return paper != nullptr; }
    // The hint jar, made when a quest first needs it.
    QuestBanka& Jar();
    // The row, first item first.
    std::vector<ShopQuestItem*> Items() const;

    float totalTime = 0.0f;
    int hintUsed = 0;
    int hintClicks = 0;
    std::string questName;
    EffectsContainer effects;
    int panelState = Hidden;
    QuestPanelPart downPanel;
    QuestPanelPart fencePanel;
    QuestPanelPart leftCap;
    QuestPanelPart rightCap;
    Render::Texture* shadeTexture = nullptr;
    float panelAlpha = 0.0f;
    bool finishing = false;
    int rowX = 0;
    int rowY = 0;
    int rowStep = 0;
    bool cursorDisabled = false;

private:
    void FindItem(const Message& message);
    // The saved quest's items and tasks, when it is this quest's.
    void RestoreSaved();
    void ReadSettings(const TiXmlElement* root);
    // The first item of the row with that name; null when none.
    ShopQuestItem* FindByName(const std::string& name) const;
    void DrawPart(const QuestPanelPart& part);
    // Removes the gone items, unless the row is being walked.
    void SweepItems();
    void Retire(std::unique_ptr<ShopQuestItem> item);

    std::unique_ptr<QuestPaper> paper;
    std::unique_ptr<QuestBanka> jar;
    std::vector<std::unique_ptr<ShopQuestItem>> items;
    // Items taken out of the row while it was being walked; deleted once
    // nothing walks it.
    std::vector<std::unique_ptr<ShopQuestItem>> retired;
    int walking = 0;
    std::set<std::string> reported;
};
