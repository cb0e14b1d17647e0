// The bridge: its deck, laid piece by piece when bought (each piece cut
// along two sloping lines drops in and fades in), its shadow on the water,
// revealed by a slanted band, and its handrails, which show a particle
// effect instead of their picture while the bridge is built.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Spline.h"

#include <vector>

class RanchBridge : public GardenStandartObject
{
public:
    RanchBridge(const GardenXmlNode* element, const std::string& name);
    ~RanchBridge() override;

    void DrawHighlighted() override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // The deck's cut lines, in picture coordinates: a point on the laying
    // line, where its left cut meets x = begin.x, where its lower cut meets
    // y = begin.y.
    FPoint P(float f) const;
    FPoint L(float f) const;
    FPoint M(float f) const;

    // The piece being laid at buy progress p: between the cuts f0 and f1,
    // lifted by `lift` and drawn with `alpha` (0..255).
    struct Piece
    {
        float f0 = 0.0f;
        float f1 = 1.0f;
        float lift = 0.0f;
        int alpha = 0;
    };
    Piece PieceAt(float p) const;

    std::string buyingSample;
    float angle1 = 152.0f;
    float angle2 = 90.0f;
    FPoint begin = FPoint(25.0f, 11.0f);
    FPoint direction = FPoint(92.0f, 50.0f);
    float fallHeight = 20.0f;
    float pieceHeight = 3.0f;
    float jumpHeightPart = 0.1f;
    // Sorted ascending.
    std::vector<float> fractions;
    Spline dropCurve;
    bool buildSoundPlayed = true;
};

class RanchBridgeShadow : public GardenStandartObject
{
public:
    RanchBridgeShadow(const GardenXmlNode* element, const std::string& name);
    ~RanchBridgeShadow() override;

    void DrawHighlighted() override;
    void SaveToXml(TiXmlElement* element) override;

    // The band's corners at buy progress p: the opaque quad and the soft
    // leading edge (opaque at corners 0 and 2), in picture coordinates.
    struct Band
    {
        FPoint solid[4];
        FPoint edge[4];
    };
    Band BandAt(float p) const;

    float angle = 90.0f;
};

class RanchBridgeHandrails : public GardenStandartObject
{
public:
    RanchBridgeHandrails(const GardenXmlNode* element, const std::string& name);
    ~RanchBridgeHandrails() override;

    void DrawHighlighted() override;
    void UpdateHighlight(float dt) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    EffectSpawner onBuying;
    EffectsContainer onBuyingEffects;
    bool fired = false;
    // Kept for saving.
    float t1 = 1.0f, t2 = 1.0f, t3 = 0.05f, t4 = 0.05f;
    float fallHeight = 30.0f;
    float jumpHeight = 3.0f;
    float appFrom = 0.0f;
    bool mirrorBuyEffect = false;

private:
    void KillEffect();
};

GardenObject* CreateRanchBridge(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchBridgeShadow(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchBridgeHandrails(const GardenXmlNode* element, const std::string& name);
