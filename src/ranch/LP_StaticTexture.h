// Pictures on the ranch whose texture is picked by a project number (the
// texture identifier followed by the number), mirrored or not, and the ball
// that Tom kicks and the dog fetches: the same picture with a fixed texture
// that can fly along an arc with two bounces.
#pragma once

#include "ranch/GardenObjects.h"

#include <string>

class LP_StaticTexture : public GardenObject
{
public:
    LP_StaticTexture(const GardenXmlNode* element, const std::string& name);

    void Draw() override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    // Hides the picture for the pause (its own buy pause when not positive);
    // the progress is kept.
    void SetHighlight(uint8_t mode, float pause) override;
    IRect GetRect() const override;
    // "GetProject": a message whose integer is the project.
    Message QueryState(const Message& query) override;
    // "SetTexture", "SetProject", "SetBuyingFromStore"; nothing is passed to
    // the children.
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    // "#" + texID + the project's decimal number; no texture for "NoTex".
    void LoadProjectTexture();
    bool HasTexture() const { return texID != "NoTex" && texture != nullptr; }

    int project = 0;
    bool mirror = false;
    float lpTime = 0.0f;

protected:
    // Without looking up the project's texture (the ball has its own).
    LP_StaticTexture(const GardenXmlNode* element, const std::string& name, bool loadTexture);
    // The picture at the position, mirrored about its own width when asked.
    void DrawPicture() const;
};

class Ball : public LP_StaticTexture
{
public:
    enum { Idle = 0, Waiting = 1, Flying = 2, Lying = 3 };

    // Always the texture "#Ball", whatever the element names.
    Ball(const GardenXmlNode* element, const std::string& name);

    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    // "StartFly" (points "startPos", "endPos"), "ShowBall", "HideBall", and
    // its own "SetTexture" and "SetProject".
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    // Seconds the ball waits unseen after "StartFly", and the flight's rate.
    static constexpr float kWaitTime = 1.5f;
    static constexpr float kFlightRate = 0.7f;

    int ballState = Lying;
    float ballAlpha = 1.0f;
    IPoint startPos;
    IPoint endPos;
};

// The ranch factory's creators for "lpStaticTexture" and "Ball".
GardenObject* CreateLP_StaticTexture(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateBall(const GardenXmlNode* element, const std::string& name);
