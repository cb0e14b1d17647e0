// One trophy of the trophy room: its pictures, its place on the shelf, its
// flights between the panel in the middle of the screen and its place, the
// appear animation of a trophy just won (a stack of appear layers that
// shakes and then flies to the shelf), its mouse handling, glow effects,
// tool-tip and the description texts the panel shows.
//
// Positions are logical screen units (y upwards); the fly splines are
// offsets from the screen centre (512, 384).
#pragma once

#include "core/Spline.h"
#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

class EffectsContainer;
class HintWindow;
class Morpher;
class ParticleEffect;
class TText;
class TiXmlElement;

namespace Render {
class Texture;
}

// How an appear layer comes in.
enum class AppearKind { Alpha, NotAlpha, FromLeft, FromRight, FromTop, FromBottom, Text };
enum class AppearLayerState { NotStarted, Waiting, Playing, Finished };

// One layer of a trophy's appear animation: a picture, an effect or a text
// that starts after its own pause and then plays over its own time.
struct TrophyAppearLayer {
    TrophyAppearLayer();
    ~TrophyAppearLayer();
    TrophyAppearLayer(TrophyAppearLayer&&) noexcept;
    TrophyAppearLayer& operator=(TrophyAppearLayer&&) noexcept;

    void Start();
    void Finish();
    // True when the layer is done (not started or finished).
    bool Update(float dt);
    void Draw();

    Render::Texture* texture = nullptr;
    std::string effectName;
    bool killEffect = false;
    float pause = 0.0f;
    float timeScale = 1.0f;
    AppearKind kind = AppearKind::Alpha;
    TText* text = nullptr; // the text table's
    IPoint textPosition;
    float textAngle = 0.0f;
    float textScale = 1.0f;
    FPoint position;
    SplinePath<FPoint> positionSpline;
    bool hasPositionSpline = false;
    IPoint centre;
    SplinePath<float> scaleSpline;
    AppearLayerState state = AppearLayerState::NotStarted;
    float time = 0.0f;
    ParticleEffect* effect = nullptr; // held by `effects` while it lives
    std::unique_ptr<EffectsContainer> effects;

private:
    ParticleEffect* LiveEffect() const;
    void DrawPicture();
    void DrawText();
    void DrawCover();
};

enum class TrophyState { NotWon, Appearing, FlyingToPlace, OnShelf, FlyingToPanel, OnPanel };

// A flight path: x, y, angle (degrees) and scale over equidistant keys.
struct FlySplineSet {
    // Appends the "key" children's x, y, angle and scale.
    void Load(const TiXmlElement* element);
    // The splines again from the keys, the y of the last key (or of the
    // first, `first`) lowered by `shift`.
    void Rebuild(float shift, bool first);
    bool Empty() const { return xs.empty(); }

    Spline x, y, angle, scale;
    std::vector<float> xs, ys, angles, scales;
};

// A description text of the trophy panel.
struct TrophyDescText {
    IPoint position;
    std::string textId;
    TText* text = nullptr;
    void Draw() const;
    const std::string& GetTextId() const { return textId; }
};

struct TrophyShadow {
    Render::Texture* texture = nullptr;
    float appearanceTime = 0.0f;
    FPoint position{-1.0f, -1.0f};
    bool present = false;
    float time = 0.0f;
};

class TrophyLayer
{
public:
    TrophyLayer();
    ~TrophyLayer();
    TrophyLayer(TrophyLayer&&) noexcept;
    TrophyLayer& operator=(TrophyLayer&&) noexcept;

    void LoadTrophy(const TiXmlElement* element);
    // One "Layer" element as an appear layer.
    static TrophyAppearLayer LoadAppear(const TiXmlElement* element);

    void Update(float dt);
    void Draw();
    bool Click(const IPoint& point);
    bool HitTest(const IPoint& point);
    bool HitTestPlace(const IPoint& point);
    void Hover(const IPoint& point, bool topmost, bool allowed);

    void StartAppear();
    void SetPlaced();
    void ResetToNotWon();
    bool IsOnShelf() const { return state == TrophyState::OnShelf; }
    bool IsDrawnAbovePanel() const;
    void DrawToolTip();
    void HideToolTip();

    const std::vector<TrophyDescText>& GetDescTexts() const { return descTexts; }

    // The centre of the small picture on the shelf (the place, ShiftY
    // applied as for drawing) at flight parameter 1.
    IPoint PlaceCentre() const;

    std::string name;
    Render::Texture* bigTexture = nullptr;
    Render::Texture* smallTexture = nullptr;
    IPoint bigTexturePos, smallTexturePos;
    float shakeTimeScale = 0.0f, shiftX = 0.0f, shiftY = 0.0f, shiftAngle = 0.0f;
    float phase = 0.0f, phaseStart = 0.0f, phaseTarget = 3.14159265f, recallPhase = 0.0f;
    FlySplineSet flyToPlace, flyFromPlace;
    float flightTime = 0.0f;
    float flightTimeScale = 1.0f;
    float appearTimer = 0.0f;
    float pause = 0.0f;
    float timeScale = 1.0f;
    float currentScale = 1.0f;
    float appearScale = 1.0f;
    std::vector<TrophyAppearLayer> layers;
    bool shiftPending = true;
    int shiftYOption = 0;
    float drawOrderThreshold = 0.5f;
    float panelScale = 1.0f;
    TrophyState state = TrophyState::NotWon;
    std::unique_ptr<EffectsContainer> effectsUp, effectsDown, tableEffects;
    float hoverGlow = 0.0f;
    TrophyShadow shadow;
    float panelAlpha = 0.0f;
    std::string appearSound;
    bool hoverSoundArmed = false;
    bool mouseOver = false;
    float shelfHighlight = 0.0f;
    std::unique_ptr<HintWindow> toolTip;
    std::string toolTipTextId;
    IPoint toolTipAnchor;
    FPoint mouseEffectPos;
    std::string mouseEffectName;
    float mouseEffectPause = 0.0f;
    float shakeTime = 0.0f;
    IPoint halfBig;
    std::vector<TrophyDescText> descTexts;
    std::shared_ptr<Morpher> morpher;

private:
    void ApplyShift();
    bool HitAt(const IPoint& point, const IPoint& centre) const;
    void ShakeTransform() const;
    void DrawFlight();
    void AddShadowTime(float dt);
};
