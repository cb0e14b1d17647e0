// The lawn, which comes into view by a swarm of small leaves flying in and
// settling on its picture, and the tree crown that sways all the time,
// grows from its base point when bought and shakes when clicked.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Spline.h"

#include <cstdint>
#include <string>
#include <vector>

// One leaf flying onto the lawn; positions are from the lawn's origin.
struct GazoneTuft
{
    Render::Texture* texture = nullptr;
    SplinePath<float> pathX;
    SplinePath<float> pathY;
    // 0..255
    SplinePath<float> alphaCurve;
    // degrees
    SplinePath<float> angleCurve;
    float t = 0.0f;
    float delay = 0.0f;
    float speed = 1.0f;
    uint8_t red = 255, green = 255, blue = 255;
    float scale = 1.0f;
};

class GardenGazone : public GardenStaticTexture
{
public:
    GardenGazone(const GardenXmlNode* element, const std::string& name);

    void SetHighlight(uint8_t mode, float pause) override;
    void UpdateHighlight(float dt) override;
    void DrawHighlighted() override;
    void DrawAura(float time) override;
    void SaveToXml(TiXmlElement* element) override;
    // Makes the leaves anew on random opaque texels of the lawn's picture.
    virtual void ScatterTufts();

    std::vector<GazoneTuft> tufts;
    float lawnAlpha = 1.0f;
    int tuftCount = 50;

private:
    void AddTuft(int e, int f);

    Render::Texture* leafTexture = nullptr;
};

class GardenLeaves : public GardenObject
{
public:
    GardenLeaves(const GardenXmlNode* element, const std::string& name);

    void Draw() override;
    void DrawHighlighted() override;
    void DrawAura(float time) override;
    void DrawBlinking() override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    IRect GetRect() const override;
    // "StopAnimationPurchase" fades the sway out, "StartAnimationPurchase"
    // brings it back; nothing goes to the children.
    void AcceptMessage(const Message& message) override;
    // Stops the sway and grows after two thirds of the buy pause.
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // A shake from the point with the strength s.
    void StartShake(const IPoint& point, float s);
    // The picture's present offset from its place and its turn about the
    // base point, as the next draw shows them (what sits on it moves along).
    void GetSway(float& offsetX, float& offsetY, float& degrees) const;

    float phase = 0.0f;
    float timeScale = 0.0f;
    float amplitude = 0.0f;
    float scatterX = 0.0f;
    float scatterY = 0.0f;
    IPoint basePoint;
    float swayX = 0.0f;
    float swayY = 0.0f;
    float swayAngle = 0.0f;
    bool shaking = false;
    float shakeTime = 0.0f;
    float shakeX = 0.0f;
    float shakeY = 0.0f;
    float shakeAngle = 0.0f;
    bool stopped = false;
    float swayWeight = 0.0f;
    float blinkTime = 0.0f;
    EffectsContainer effects;

protected:
    // Draws the picture turned about its base point.
    void DrawAtPivot(float offsetX, float offsetY, float degrees, float scale) const;
};

GardenObject* CreateGardenGazone(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateGardenLeaves(const GardenXmlNode* element, const std::string& name);
