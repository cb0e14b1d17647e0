#pragma once
// The plane of the match-3 background: now and then it crosses the sky along
// one of the widget's trajectories with a spinning propeller, a trailing
// particle effect and its engine sound (panned and faded with its place),
// and on some trajectories it tows a cloth banner that waves and shows one
// of its texts.
//
// Trajectories come from the settings file: "Plane"/"Trajectory"{flag,
// speed}/"Point"{x, y}; the banner's waving from "Plane"/"FlagInfo"
// {flagStaticZone}/"Harmonic"{amplitude, frequency, phase}. The plane's own
// element ("type" M3BackPlane) gives the effect ("name"), "x", "y",
// "yBound", the longest wait "delay" and its "text"{id} children.

#include "match3/background/BackSprites.h"

#include "core/Spline.h"
#include "render/VertexBuffer.h"

#include <memory>
#include <string>
#include <vector>

class RenderTargetHolder;
class TText;

struct PlaneTrajectory
{
    PlaneTrajectory() = default;
    explicit PlaneTrajectory(const BackNode* node);

    SplinePath<FPoint> path;
    // The plane tows its banner on this path.
    bool banner = false;
    // Units a second the flight is timed by (never 0 or less).
    float speed = 150.0f;
    // The path ends left of where it starts.
    bool leftward = false;
};

struct FlagHarmonic
{
    float amplitude = 0.0f;
    float frequency = 0.0f;
    // Radians.
    float phase = 0.0f;
};

class M3BackPlane : public M3BackPartition
{
public:
    static constexpr int kBannerColumns = 42;

    // `trajectories` belongs to the widget and is shared by its planes.
    M3BackPlane(const BackNode* node, const std::vector<PlaneTrajectory>* trajectories);
    ~M3BackPlane() override;

    // Waits a random time up to `delay`, then flies a random trajectory.
    void StartFlight();
    void Update(float dt) override;
    void Draw() override;

    // The engine's pan and volume at horizontal place x.
    static void PanAndVolume(float x, float& pan, float& volume);
    // The banner columns that wave for a banner `width` wide: [first, last].
    // Empty (first > last) when the still zone covers it.
    void WavingColumns(int width, int& first, int& last) const;
    // The columns of the still zone next to the plane (rounded).
    int StillColumns(int width) const;

    // The trajectory flown now, or null (there is none).
    const PlaneTrajectory* Current() const;

    float delay = 0.0f;
    // Index into the widget's trajectories (it may read them again).
    int currentPath = -1;
    Render::Texture* propeller = nullptr;
    Render::Texture* flag = nullptr;
    float flagWidth = 0.0f;
    int bannerWidth = 1000;
    int bannerHeight = 0;
    std::unique_ptr<RenderTargetHolder> banner;
    GridMesh bannerMesh;
    float staticZone = 0.0f;
    std::vector<FlagHarmonic> harmonics;
    std::vector<TText*> texts;
    int currentText = 0;
    float textWidth = 8.0f;
    float time = 0.0f;
    float duration = 1.0f;
    float shiftStart = 0.0f;
    float shiftEnd = 0.0f;
    FPoint previous;
    float angle = 0.0f;
    bool movingLeft = false;
    int soundId = -1;
    // The banner target holds the picture of this flight, drawn for this
    // direction: it is drawn again only when the plane turns or the target
    // lost it.
    bool bannerPictureDrawn = false;
    bool bannerPictureLeft = false;

private:
    void ReadFlagInfo();
    void DrawBannerPicture();
    void DrawBanner();

    const std::vector<PlaneTrajectory>* trajectories;
};
