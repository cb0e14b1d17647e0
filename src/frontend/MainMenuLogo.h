// The main menu's animated title: a board of picture layers that drops in
// swinging about a pivot, whose leaves wave, whose pumpkin falls, squashes
// and hops, whose title is swept by a shine, and across which bees fly. In
// the premium edition a badge hangs under it on two cords, drops in once and
// swings when the mouse strokes it. Not a widget: the hub holds one, loads
// its settings (MainMenuLogo_Settings.xml) and calls its drawing, update,
// mouse and commands.
//
// Commands: "Init", "SetState" ("State_Normal", "State_Hide",
// "State_NoDraw", "State_Appear1", "State_Appear2"), "SetLayersState",
// "StartAppear", "Hide", "SetNormal", "NoDraw", "Show".
#pragma once

#include "core/Spline.h"
#include "core/Types.h"
#include "frontend/LeafAnimation.h"
#include "frontend/LogoLayer.h"

#include <memory>
#include <string>
#include <vector>

class LogoBee;
class Message;

extern const char* const kMainMenuLogoSettingsFile;

// A leaf: swings by at most 3 degrees about its rotation centre while its
// picture ripples (4 × 4 grid), in every state it is drawn.
class LogoLeaf : public LogoLayer
{
public:
    explicit LogoLeaf(MainMenuLogo* owner);

    void DrawTexture() override;
    // The layer's attributes, then "rx", "ry".
    void LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps) override;
    void Update(float dt) override;

    // The swing in degrees at the current phase.
    float SwingAngle() const;

    float phase = 0.0f;
    LeafAnimation wave;
    int rx = 0;
    int ry = 0;
};

// A pumpkin: falls with growing speed, squashes and hops into place.
class LogoPumkin : public LogoLayer
{
public:
    enum Phase { None, Fall, Squash, Jump, Done };

    explicit LogoPumkin(MainMenuLogo* owner);

    void DrawAppear() override;
    void UpdateAppear(float dt) override;
    void DrawTexture() override;
    // The layer's attributes, then "fallTime", "scaleTime", "jumpTime",
    // "fallY", "jumpY".
    void LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps) override;
    void AcceptMessage(const Message& message) override;

    // The height above the rest position now.
    float Height() const;
    // The vertical squash factor now (1 outside the squash).
    float SquashFactor() const;

    Phase phase = None;
    float phaseTimer = 0.0f;
    float fallTime = 0.0f;
    float scaleTime = 0.0f;
    float jumpTime = 0.0f;
    float fallY = 0.0f;
    float jumpY = 0.0f;
    float fallSpeed = 1.0f;
};

// The title: a pumpkin whose picture is swept by a 2-second shine at once
// in Normal, and again 5 seconds after each shine.
class LogoHollowmereLogo : public LogoPumkin
{
public:
    explicit LogoHollowmereLogo(MainMenuLogo* owner);

    void DrawNormal() override;
    void UpdateNormal(float dt) override;
    void LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps) override;
    void AcceptMessage(const Message& message) override;

    float shineCountdown = 0.0f;
    float shineProgress = 0.0f;
    float shineLength = 2.0f;
};

class MainMenuLogo
{
public:
    enum class State { NoDraw, Appear1, Appear2, Normal, Hide, Show };

    MainMenuLogo();
    ~MainMenuLogo();
    MainMenuLogo(const MainMenuLogo&) = delete;
    MainMenuLogo& operator=(const MainMenuLogo&) = delete;

    // Reads the settings file (another one for tests); a file that cannot be
    // read changes nothing.
    void LoadSettings(const std::string& file = kMainMenuLogoSettingsFile);
    // The same from the text of a settings file.
    void LoadSettingsText(std::vector<char>& text, const std::string& file);
    void Draw();
    void Update(float dt);
    void AcceptMessage(const Message& message);
    void StartAppear();
    void Show();
    void Hide();
    void MouseMove(const IPoint& point);

    // A layer of the type name, or none (logged) for another name.
    std::shared_ptr<LogoLayer> CreateLayer(const std::string& type);
    // The appear angle (degrees) at the current drop-in time: the end of the
    // drop-in when appearTime is not above 0.
    float AppearAngleNow() const;
    // The drop-in's progress, timer / appearTime (1 when appearTime is not
    // above 0).
    float AppearProgress() const;
    // The logo's alpha now: 1 but in Hide and Show.
    float Alpha() const;

    // ---- the edition badge (premium only) ----
    void InitBadge();
    void UpdateBadge(float dt);
    void StartBadgeDrop(const Message& message);
    void PushBadge(const IPoint& mouse);
    void DrawBadge();
    FPoint BadgeToScreen(const FPoint& q) const;
    // The badge picture's rectangle on the screen (where a stroke hits).
    IRect BadgeRect() const;

    bool premium = false;

    bool badgeStarted = false;
    SplinePath<FPoint> dropSpline;
    float swayAngle = 0.0f;
    float swayClock = 0.0f;
    FPoint pivotOffset;
    FPoint dropOffset;
    FPoint dropStart;
    bool dropping = false;
    float dropClock = 0.0f;
    FPoint centreOffset;
    FPoint pivotTarget;
    float pushFactor = 0.0f;
    IPoint badgePosition;
    float idleTime = 0.0f;
    float swingAngle = 0.0f;
    float swingSpeed = 0.0f;
    float pushLimit = 0.0f;
    float friction = 0.0f;
    float spring = 0.0f;
    float swingRate = 0.0f;
    IPoint lastMouse;
    Render::Texture* leftCord = nullptr;
    Render::Texture* rightCord = nullptr;
    Render::Texture* badge = nullptr;

    // ---- the logo ----
    IPoint position;
    IPoint pivot;
    SplinePath<FPoint> appearPath;
    SplinePath<float> appearAngle;
    float timer = 0.0f;
    State state = State::NoDraw;
    float appearTime = 0.0f;
    float hideTime = 0.0f;
    std::vector<std::shared_ptr<LogoLayer>> layers;
    std::vector<std::shared_ptr<LogoLeaf>> leaves;
    std::vector<std::shared_ptr<LogoBee>> bees;
};
