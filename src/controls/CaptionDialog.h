// A caption board hanging on two cords (layer types "CaptionDialog" and
// "CaptionDialogNew"): a pointer sweeping across the board pushes it, the
// message "Rand" gives it a random push, and a damped spring brings it back.
// The cords are four pictures on deformable grids whose lower ends follow
// the board while their upper ends stay put.
#pragma once

#include "gui/Widget.h"

#include <memory>

class GridMesh;
class TiXmlElement;

class CaptionDialog : public GUI::Widget
{
public:
    CaptionDialog(const std::string& name, TiXmlElement* element);
    ~CaptionDialog() override;

    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    // Lays out the pivot, the cord ends and the cord grids.
    virtual void BuildFrame();

    float GetAngle() const { return angle; }
    float GetSpeed() const { return speed; }
    void SetSwing(float newAngle, float newSpeed)
    {
        angle = newAngle;
        speed = newSpeed;
    }
    // Cord grids: 0 left front, 1 left back, 2 right front, 3 right back.
    GridMesh* GetCord(int i) const { return cords[i].get(); }
    // The cord ends (A, B left; C, D right), relative to their centres.
    const FPoint& GetAttachment(int i) const { return attach[i]; }
    Render::Texture* GetBoard() const { return board; }

protected:
    // The cord pictures by name; the grids are laid over them by BuildFrame.
    void LoadCords(const char* leftFront, const char* leftBack, const char* rightFront, const char* rightBack);
    // Lays the four grids with the back cords' corners raised by `backRise`.
    void LayCords(int backRise);

    Render::Texture* board = nullptr;
    FPoint boardCorner;
    FPoint pivot;
    Render::Texture* cordTextures[4] = {nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<GridMesh> cords[4];
    FPoint attach[4];
    float angle = 0.0f;
    float speed = 0.0f;
    float friction = 0.3f;
    float maxSpeed = 0.009f;
    float spring = 1.0f;
    float angleRate = 5.0f;
    float pushGain = 0.0000003f;
    FPoint cordShift;
    FPoint leftHoleShift;
    FPoint rightHoleShift;
    IPoint lastPoint = IPoint(-1, -1);
    float sincePush = 0.0f;
};

// The same board on the other cord pictures.
class CaptionDialogNew : public CaptionDialog
{
public:
    CaptionDialogNew(const std::string& name, TiXmlElement* element);
    void BuildFrame() override;
};

GUI::Widget* CreateCaptionDialog(TiXmlElement* element);
GUI::Widget* CreateCaptionDialogNew(TiXmlElement* element);
