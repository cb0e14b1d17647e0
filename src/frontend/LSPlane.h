// The small aeroplane of the load scene: now and then it crosses the sky
// along one of the scene's trajectories, and on those with "flag" it tows a
// cloth banner that shows the player's name. The banner is drawn into a
// texture every frame and laid on a waving two-row mesh shaded by its
// slope.
//
// Its element (type "LS_Plane") gives "bound" and "delay", the longest wait
// between flights; its child "Plane" the trajectories (read by the load
// screen) and "FlagInfo" {"flagStaticZone"; "Harmonic" {"amplitude",
// "frequency", "phase" (times pi)}}, the banner's still part next to the
// plane and its waves. Pictures: "plane", "plane_plopeller", "plane_flag";
// the text is printed in the font "TextInPanel".
#pragma once

#include "frontend/LSObject.h"

#include "render/RenderTarget.h"
#include "render/VertexBuffer.h"

#include <string>
#include <vector>

class LSPlane : public LSObject
{
public:
    static constexpr int kBannerColumns = 42;
    static constexpr int kBannerRows = 2;

    struct Harmonic
    {
        float amplitude = 0.0f;
        float frequency = 0.0f;
        // Radians.
        float phase = 0.0f;
    };

    // `trajectories` belongs to the load screen and outlives the plane;
    // without any the plane never flies.
    LSPlane(const LSNode* node, const std::vector<LSTrajectory>* trajectories);
    ~LSPlane() override;

    // Waits half the delay to the delay, then picks a trajectory, a speed
    // factor and vertical offsets.
    void NewFlight();
    void Update(float dt) override;
    void Draw() override;
    // The flag picture with the text over it into the banner's texture.
    void RenderBanner(float dt);

    // "Brevant" without players, else the player's name and " the best".
    static std::string BannerText();
    // Whether the plane tows its banner on this flight.
    bool TowsBanner() const;
    // The trajectory flown now, or null.
    const LSTrajectory* Current() const;
    // The banner columns that wave: [first, last], empty when first > last.
    void WavingColumns(int& first, int& last) const;

    float delay = 0.0f;
    float duration = 1.0f;
    float time = 0.0f;
    // Radians.
    float heading = 0.0f;
    bool facingLeft = false;
    int trajectory = -1;
    float offsetStart = 0.0f;
    float offsetEnd = 0.0f;
    Render::Texture* planeTexture = nullptr;
    Render::Texture* propellerTexture = nullptr;
    Render::Texture* flagTexture = nullptr;
    FPoint previous;
    FPoint current;
    RenderTargetHolder banner;
    GridMesh bannerMesh;
    int flagWidth = 0;
    int flagHeight = 0;
    float staticZone = 0.0f;
    std::vector<Harmonic> harmonics;

private:
    void DrawBanner();

    const std::vector<LSTrajectory>* trajectories;
};
