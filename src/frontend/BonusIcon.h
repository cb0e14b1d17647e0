// One bonus level on the bonus-levels screen: a little table that flies in,
// shows a padlock (locked) or the level's number (open) and up to three
// stars, glows, grows and casts a shadow under the cursor, sinks while
// pressed, and tells its owner ("StartBonusLevel", number) when it is
// clicked. Each star pops in with a particle effect and a sound, one after
// another. Coordinates are logical (y up); the table's lower-left corner
// stands at the icon's position.
#pragma once

#include "base/GameInfo.h"
#include "controls/Lock.h"
#include "core/Spline.h"
#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

class EffectsContainer;

namespace GUI {
class Widget;
}

namespace Render {
class Texture;
}

// The pictures every icon shares: the open and the closed table and the
// star. The owner looks them up and keeps them as long as its icons.
struct BonusIconTextures
{
    Render::Texture* tableOpen = nullptr;
    Render::Texture* tableClose = nullptr;
    Render::Texture* star = nullptr;
};

class BonusIconStar
{
public:
    BonusIconStar(const IPoint& position, float delay, Render::Texture* texture);
    ~BonusIconStar();

    BonusIconStar(const BonusIconStar&) = delete;
    BonusIconStar& operator=(const BonusIconStar&) = delete;

    void Update(float dt);
    void Draw();
    // Effects gone, solid at once.
    void ShowNow();
    // Effects gone, appearing after its delay.
    void StartAppear();

    int state = 0; // 0 hidden, 1 appearing, 2 shown
    IPoint position;
    std::unique_ptr<EffectsContainer> effects;
    float delay = 0.0f;
    float timer = 0.0f;
    Render::Texture* texture = nullptr;
    float duration = 1.0f;
    bool effectStarted = false;
};

class BonusIcon
{
public:
    BonusIcon(GUI::Widget* owner, const BonusIconTextures* textures);
    virtual ~BonusIcon();

    BonusIcon(const BonusIcon&) = delete;
    BonusIcon& operator=(const BonusIcon&) = delete;

    virtual void Draw();
    virtual void Update(float dt);
    virtual bool HitTest(const IPoint& point);
    virtual void MouseMove(const IPoint& point);
    virtual bool MouseDown(const IPoint& point);
    virtual void MouseUp(const IPoint& point);
    virtual void StartAppear();

    // "right" flies in from the left with a small clockwise swing, any other
    // side from the right.
    void Setup(int level, const std::string& side, float delay, const IPoint& position);
    int GetLevelNumber() const { return levelNumber; }
    void SetStars(const GameInfo::BonusLevel& entry);
    void ResetToLocked();
    void AppearNewStars();
    void ShowAllStars();

    // The fly-in's offset and angle at the eased time of the appear timer.
    float OffsetX() const;
    float Angle() const;
    float Scale() const;
    FPoint ShadowOffset() const;
    FPoint PressOffset() const;
    int DarkAlpha() const;

    static constexpr float kPressMax = 0.1f;
    static constexpr float kAppearDuration = 0.4f;
    static const IPoint kLockPlace;

    GUI::Widget* owner = nullptr;
    const BonusIconTextures* textures = nullptr;
    IPoint lastPoint = IPoint(-1, -1);
    bool lockPushed = false;
    Lock padlock;
    bool locked = true;
    int showCount = 0;
    int levelNumber = 0;
    int state = 0; // 0 hidden, 1 appearing, 2 shown
    float glow = 0.0f;
    float press = 0.0f;
    float appearTimer = 0.0f;
    float delay = 0.0f;
    float initialDelay = 0.0f;
    SplinePath<float> offsetPath;
    SplinePath<float> anglePath;
    IPoint position;
    bool pressed = false;
    bool hovered = false;
    std::vector<std::shared_ptr<BonusIconStar>> stars;

private:
    void DrawBody();
    Render::Texture* TableOpen() const { return textures ? textures->tableOpen : nullptr; }
};
