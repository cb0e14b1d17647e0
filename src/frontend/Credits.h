// The credits screen (widget type "Credits", named "Credits" on the layer
// "Credits"): a slide show of picture cards with captions that fly in along
// splines, stay, and blow away in a gust of wind while bees fly up across
// them; leaves wave behind and in front; between the groups of cards the
// maker's logo plays. Layout from "Credits_Settings.xml".
//
// Messages: "Reset", "StartAppear", "StartScence", "StartWind", "Restore",
// "KeyPress" ("k" reloads in developer mode). The first click posts "Exit"
// (again only after "Reset").
#pragma once

#include "core/Spline.h"
#include "frontend/BrevantLogo.h"
#include "frontend/LeafAnimation.h"
#include "frontend/LogoBees.h"
#include "gui/EffectsContainer.h"
#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
class TText;

extern const char* const kCreditsSettingsFile;

class Credits : public GUI::Widget
{
public:
    struct Bee
    {
        enum State { Waiting, Flying, Done };

        void LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps);
        void Update(float dt);
        void Draw();

        IPoint start;
        float t = 0.0f;
        State state = Waiting;
        MyBeeBody body;
        MyBeeEyes eyes;
        SplinePath<float> xPath;
        SplinePath<float> yPath;
    };

    struct AddTexture
    {
        void LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps);
        void Draw();

        Render::Texture* picture = nullptr;
        IPoint position;
        float angle = 0.0f;
    };

    struct Card
    {
        enum State { Idle, Appear, Shown, Leave, Done };

        void LoadFromXml(const LogoXmlNode* element, float time, LogoXmlGaps* gaps);
        void Reset();
        void Update(float dt, Credits* credits);
        void Draw();
        // The card's place, angle and scale now.
        void Pose(FPoint& position, float& angle, float& scale) const;

        State state = Idle;
        std::vector<std::shared_ptr<AddTexture>> addOns;
        Render::Texture* picture = nullptr;
        TText* caption = nullptr;
        IPoint captionPosition;
        float captionAngle = 0.0f;
        float timer = 0.0f;
        float timeScale = 0.0f;
        float pause = 0.0f;
        FPoint leaveTarget;
        float leaveAngle = 0.0f;
        SplinePath<float> anglePath;
        SplinePath<FPoint> positionPath;
        SplinePath<float> scalePath;
        float time = 0.0f;
        std::vector<Bee> bees;
    };

    struct Scene
    {
        void Start();
        void Reset();
        bool IsFinished() const;
        void Update(float dt, Credits* credits);
        void Draw();

        float time = 0.0f;
        std::vector<Card> cards;
    };

    struct Leaf
    {
        void LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps);
        void Draw();

        bool up = false;
        std::shared_ptr<LeafAnimation> animation;
        IPoint position;
    };

    Credits(const std::string& name, TiXmlElement* element);
    ~Credits() override;

    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    // Reads the settings file (another one for tests); a file that cannot be
    // read keeps what was loaded before.
    void LoadSettings(const std::string& file = kCreditsSettingsFile);
    void LoadSettingsText(std::vector<char>& text, const std::string& file);
    // Where the cards send "StartWind": the widget "Credits" of the layer
    // "Credits", or none.
    static GUI::Widget* Find();

    Render::Texture* background = nullptr;
    Render::Texture* panels[4] = {nullptr, nullptr, nullptr, nullptr};
    std::vector<Leaf> leaves;
    std::shared_ptr<BrevantLogo> makerLogo;
    bool windStarted = false;
    EffectsContainer effects;
    std::vector<Scene> scenes;
    int sceneIndex = 0;
    bool exitSent = false;
    // The last settings file read (the developer reload reads it again).
    std::string settingsFile = kCreditsSettingsFile;

private:
    void ResetScenes();
    Scene* CurrentScene();
};

GUI::Widget* CreateCredits(TiXmlElement* element);
