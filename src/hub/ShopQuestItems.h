// The things found during a ranch quest, as pictures in the row of the hub's
// quest panel. An item shows up where it was found, pulses there for a
// second, flies into its place in the row, and can then be picked up and
// carried over the ranch; each use spends one of its uses and the last one
// makes it vanish. An aura item waits for other items: dropping one that
// its first step takes changes it into its next form.
#pragma once

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <memory>
#include <string>
#include <vector>

class HintWindow;
class ShopQuestController;
class SmoothStateVisual;
class TiXmlElement;
namespace Render {
class Texture;
}

class ShopQuestItem
{
public:
    enum State { Appearing = 1, Flying = 2, InPanel = 3, Taken = 4, Vanishing = 5, Gone = 6 };

    ShopQuestItem(const std::string& nameTex, float size, float angle, const IPoint& pos, const IPoint& scenePos,
                  const std::string& nameItem, int countClicks, const std::string& effectItemName,
                  ShopQuestController* owner);
    virtual ~ShopQuestItem();
    ShopQuestItem(const ShopQuestItem&) = delete;
    ShopQuestItem& operator=(const ShopQuestItem&) = delete;

    virtual void AddAction(const std::string& nameWaitItem, const std::string& nextName, const std::string& nextTex,
                           const std::string& nextEffect, int countClick, const std::string& actionId);
    // The picture at the origin (with its glint).
    virtual void Draw();
    virtual void Update(float dt);
    virtual bool HitTest(const IPoint& point);
    virtual bool MouseDown(const IPoint& point);
    virtual void MouseUp(const IPoint& point);
    virtual void AcceptMessage(const Message& message);
    virtual std::string GetTypeName() const;
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    // The item of the row that this one waits for; "" for none.
    virtual std::string GetWaitedItemInPanel();
    virtual void SaveToXml(TiXmlElement* element) const;

    // The whole drawing in the item's state.
    void Render();
    // Slides to a new place in the row.
    void MoveTo(const IPoint& point);
    IPoint GetPosition() const { return pos; }
    void SetMousePos(const IPoint& point);
    bool IsInPanel() const { return state == InPanel; }
    bool IsTaken() const { return state == Taken; }
    bool IsGone() const { return state == Gone; }
    bool IsMoving() const { return moving; }
    const std::string& GetName() const { return nameItem; }
    Render::Texture* GetTexture() const { return texture; }
    // One use spent; the last one makes the item vanish at the cursor.
    void Use();
    // The hint flash at the item and its glint after two seconds.
    void StartGlow();
    // A resumed item: resting in its place in the row.
    void RestInPanel();

    ShopQuestController* owner;
    IPoint scenePos;
    IPoint pos;
    IPoint prevPos;
    std::string nameTex;
    std::string nameItem;
    Render::Texture* texture = nullptr;
    Spline scaleSpline;
    Spline angleSpline;
    SplinePath<FPoint> pathSpline;
    SplinePath<FPoint> shadowSpline;
    int countClicks;
    float size;
    float angle;
    int state = Appearing;
    bool moving = false;
    float moveTime = 0.0f;
    float stateTime = 0.0f;
    EffectsContainer hintEffects;
    EffectsContainer ownEffects;
    std::string effectItemName;
    IPoint mousePos;
    IPoint usePos;
    FPoint liftOffset{-5.0f, 4.0f};
    float hover = 0.0f;
    std::unique_ptr<HintWindow> toolTip;
    float glowPhase = 0.0f;
    bool glowOn = false;
    float glowDelay = 2.0f;

protected:
    // The splines of the motion of the current state.
    void BuildMotion();
    void StartOwnEffect();
    // A message to the ranch widget; nothing when there is none.
    void SendToRanch(const Message& message);
    // "Sent Message To Script" for a drop of `held` on this item.
    void TellScript(const std::string& held, bool accepted);
    // The name of the carried item; "" when nothing is carried.
    std::string HeldItem();
};

// One step an aura item waits for.
struct ShopQuestAction {
    std::string nameWaitItem;
    std::string nextName;
    std::string nextTex;
    std::string nextEffect;
    int countClick = -1;
};

struct ShopQuestActionGroup {
    std::string actionId;
    std::vector<ShopQuestAction> actions;
};

class ShopQuestItemAura : public ShopQuestItem
{
public:
    ShopQuestItemAura(const std::string& nameTex, float size, float angle, const IPoint& pos,
                      const IPoint& scenePos, const std::string& nameItem, int countClicks,
                      const std::string& effectItemName, ShopQuestController* owner);
    ~ShopQuestItemAura() override;

    void AddAction(const std::string& nameWaitItem, const std::string& nextName, const std::string& nextTex,
                   const std::string& nextEffect, int countClick, const std::string& actionId) override;
    void Draw() override;
    void Update(float dt) override;
    bool HitTest(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    std::string GetTypeName() const override;
    int GetWidth() const override;
    int GetHeight() const override;
    std::string GetWaitedItemInPanel() override;
    void SaveToXml(TiXmlElement* element) const override;

    std::unique_ptr<SmoothStateVisual> visual;
    std::vector<ShopQuestActionGroup> actions;

private:
    void UseItemOn();
};
