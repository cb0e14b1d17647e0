#pragma once
// The highlights that mark the cells a tutorial step explains: the cell's
// picture with a glint running over it.

#include "core/Types.h"

#include <string>
#include <vector>

namespace Render {
class Texture;
}

class CellInfo
{
public:
    CellInfo(const std::string& kind, const IPoint& cell, Render::Texture* texture);
    virtual void Draw(float phase);
    // True when the highlight has gone and may be removed.
    virtual bool Update(float pulse, float dt);
    virtual ~CellInfo() = default;

    IPoint position;   // the cell point less (22, 22): a 44 × 44 picture centred on it
    float alpha = 0.0f;
    bool finishing = false;
    std::string kind;
    Render::Texture* texture = nullptr;
};

class CellInfoBlic : public CellInfo
{
public:
    using CellInfo::CellInfo;
    void Draw(float phase) override;
    bool Update(float pulse, float dt) override;
};

class TutorialCells
{
public:
    TutorialCells() { Reset(); }
    ~TutorialCells();
    TutorialCells(const TutorialCells&) = delete;
    TutorialCells& operator=(const TutorialCells&) = delete;

    // The six highlight pictures; loaded once with the tutorial.
    static void LoadTextures();

    void Reset();
    // A highlight of the kind ("simple", "gold", "ace", "box1".."box3") at the
    // cell point; another kind is logged and left out.
    void Build(const std::string& kind, const IPoint& cell);
    // Every highlight fades out and goes.
    void MarkAll();
    void Update(float dt);
    // Draw the highlights of the kinds "gold" and "simple", and the others.
    void HasSimple();
    void HasGold();
    void RemoveFinished();

    std::vector<CellInfo*> highlights;
    float phase = 0.0f;
};
