// The hammock between two trees: its cloth is a mesh that swings by itself
// and when the mouse sweeps across it, hung on two cords that follow the
// cloth. It shows once the player has seen its story picture, and is not
// drawn while somebody lies in it (his animation shows it then).
#pragma once

#include "ranch/GardenObjects.h"

#include <vector>

// The hammock hangs once its story picture has been seen, on the ranch
// where that story was played: the player's first. A new farm has none.
bool HammockHangs();

class Gamak : public GardenStaticTexture
{
public:
    static constexpr int kColumns = 9;
    static constexpr int kRows = 7;

    Gamak(const GardenXmlNode* element, const std::string& name);
    // The quest's hammock: no element, at (-110, -77), hidden until the
    // quest shows it.
    explicit Gamak(const std::string& name);

    void Draw() override;
    void DrawOverlay() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    // "Init", "SitGamak", "StandGamak", "GetGamak" and the quest's
    // "GamakDissappearForQuest" / "GamakAppearForQuest"; none go on to the
    // children.
    void AcceptMessage(const Message& message) override;

    // The cloth's offset at texture parameters (a across, b down), scaled
    // by the load.
    Vector3 Displacement(float a, float b) const;
    // Vertex (i, j) of the mesh (column by column).
    const Vector3& Vertex(int i, int j) const { return mesh[std::size_t(i * kRows + j)]; }
    // Whether the body picture has a size (the cloth divides by it).
    bool HasBody() const { return W > 0 && H > 0; }

    bool occupied = false;
    bool getting = false;
    float load = 1.0f;
    Render::Texture* cordLeft = nullptr;
    Render::Texture* cordRight = nullptr;
    Render::Texture* shadow = nullptr;
    Render::Texture* branch = nullptr;
    std::vector<Vector3> mesh;
    float phase = 0.0f;
    float speedFactor = 1.0f;
    float wave1 = 0.0f, wave2 = 0.0f, wave3 = 0.0f;
    IPoint lastMouse;
    float swing = 0.0f;
    float swingVelocity = 0.0f;
    float appearAlpha = 0.0f;
    bool shown = false;
    int W = 0;
    int H = 0;

private:
    void LoadTextures();
    void DrawMesh(Render::Texture* picture) const;
    void DrawCord(Render::Texture* cord, const FPoint& lowLeft, const FPoint& lowRight) const;
    bool reportedSize = false;
};

GardenObject* CreateGamak(const GardenXmlNode* element, const std::string& name);
