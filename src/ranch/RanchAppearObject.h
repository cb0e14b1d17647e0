// Bought ranch buildings that come into view through a staged animation.
// For each building AppearObject_Settings.xml lists layers; each layer waits,
// reveals a texture (fading, wiping in from a side or at once), may move it
// or a particle effect along a spline and scale it about a pivot, stays for
// its lifetime and fades out.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Spline.h"

#include <memory>

class ParticleEffect;

class AppearStep
{
public:
    enum State { Done = 0, Waiting = 1, Appearing = 2, Shown = 3 };
    enum Style { Alpha = 0, NotAlpha = 1, FromLeft = 2, FromRight = 3, FromTop = 4, FromBottom = 5 };

    void Restart();
    void Update(float dt);
    void Draw();
    // The effect this step started while its container still holds it.
    ParticleEffect* Running() const;
    void Forget();

    Render::Texture* texture = nullptr;
    std::string effectName;
    SplinePath<float> scaleSpline;
    SplinePath<FPoint> posSpline;
    bool hasPosSpline = false;
    bool killEffect = false;
    IPoint pivot;
    float pause = 0.0f;
    float timeScale = 1.0f;
    float progress = 0.0f;
    int style = Alpha;
    int state = Done;
    FPoint position;
    // The step's own effects; copies of a step share them.
    std::shared_ptr<EffectsContainer> effects = std::make_shared<EffectsContainer>();
    EffectsContainer* outerEffects = nullptr;
    // The started effect and the container that owns it: the effect is
    // touched only while that container still holds it.
    ParticleEffect* runningEffect = nullptr;
    EffectsContainer* runningContainer = nullptr;
    bool out = false;
    IPoint offset;
    float elapsed = 0.0f;
    float lifetime = 1000.0f;
    float alpha = 1.0f;
};

// The layers of one building.
class AppearObjectSettings
{
public:
    // An empty file name means "AppearObject_Settings.xml". A file that
    // cannot be read or names no such object leaves no steps.
    void Load(const std::string& objectName, const std::string& fileName);
    // The same from the text of the file.
    void LoadText(const std::string& objectName, std::vector<char>& text, const std::string& fileName);

    Vector3 centre;
    std::vector<AppearStep> steps;
    // The building's container for the layers' `out` effects; not owned.
    EffectsContainer* outerEffects = nullptr;
};

extern const char* const kAppearSettingsFile; // "AppearObject_Settings.xml"

class RanchAppearObject : public GardenObject, public AppearObjectSettings
{
public:
    RanchAppearObject(const GardenXmlNode* element, EffectsContainer* outer, const std::string& name);
    RanchAppearObject(const std::string& name, EffectsContainer* outer, const std::string& settingsFile);
    RanchAppearObject& operator=(const RanchAppearObject& other);
    ~RanchAppearObject() override;

    // The layers, in the frame the caller set, moved by the centre.
    void DrawHighlighted() override;
    void DrawAura(float time) override;
    // The buy sound once, then every layer.
    void UpdateHighlight(float dt) override;
    void MouseMove(const IPoint& point) override;
    IRect GetRect() const override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    bool soundStarted = true;
    std::string buySound;
    float alphaAura = 1.0f;

protected:
    // The purchase of the bought buildings: the pause, then the layers
    // while the buy progress runs to 1.
    void UpdateBuyClock(float dt);
    // Nothing during the purchase pause, then the layers.
    void DrawBoughtHighlighted();
};

// Lets the developer test screen show the appear objects of its own file.
void InstallRanchAppearTestHook();
