#pragma once
// Scene decorations that move on their own: a picture waving in the wind
// ("Wind"), a swaying tree ("Tree"), a cloud drifting along an arc
// ("Cloud") and a particle effect that burns for the whole scene
// ("ConstEffect"). The wind and the effect can also be on the list of things
// to find.

#include "ispy/ISpyPurchase.h"

#include "render/VertexBuffer.h"

class ISpyWind : public ISpyPurchase
{
public:
    static constexpr int kColumns = 20;
    static constexpr int kRows = 20;

    ISpyWind(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    bool HitTest(const IPoint& point) override;
    void Update(float dt) override;

    // How far the vertex has been moved from its rest place.
    FPoint VertexOffset(int column, int row) const;

    float waveX1 = 1.0f, waveY1 = 1.0f;
    float waveX2 = 1.0f, waveY2 = 1.0f;
    GridMesh mesh;
    float time = 0.0f;
    float timeScale1 = 1.0f, timeScale2 = 1.0f;
    float turn = 0.0f; // degrees about the pivot
    float turnAmplitude = 0.0f;
    float turnTimeScale = 1.0f;
    Vector3 pivot;

private:
    IRect meshRect;
};

class ISpyTree : public ISpyItem
{
public:
    static constexpr int kRows = 5;

    ISpyTree(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    void Update(float dt) override;

    // The share of the bend a row of the mesh takes (row 0 at the bottom).
    static float RowFactor(int row);
    FPoint VertexOffset(int column, int row) const;

    float time = 0.0f;
    int width = 0;
    int height = 0;
    GridMesh mesh;
};

class ISpyCloud : public ISpyItem
{
public:
    ISpyCloud(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    void Update(float dt) override;

    float arcAngle = 0.0f;  // degrees
    float arcRadius = 0.0f;
    float speed = 0.0f;     // degrees per second
    float angleBegin = 0.0f, angleEnd = 0.0f;
    float radiusBegin = 0.0f, radiusEnd = 0.0f;
    double centreDepth = 450.0;
};

class ISpyConstEffect : public ISpyPurchase
{
public:
    ISpyConstEffect(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;

    bool behind = false;
    EffectsContainer burning;
    FPoint effectAt;
};
