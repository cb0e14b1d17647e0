#pragma once
// The squares of the match-3 board and the pieces lying on them.
//
// A Cell is one square of the 14 × 12 grid: whether it exists, its base
// (plain, golden, silver), its cover (box, ace, box over ace), the "born"
// mark of the cells where new chips enter, its flip animation and its shine.
// A Chip is a colour chip, a bomb, a splash, a coin or the board's one empty
// chip; it carries its own little state machine of appearing, falling,
// swapping, bouncing and dying, and a frame animation chosen by its type.
// Both read their shared timings from the board settings file.

#include "core/Spline.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
namespace Render {
class Animation;
class Texture;
}

class Chip;

// The additive light band that runs diagonally over a picture: the picture
// bound as it is now (the caller binds it), cut into columns × rows tiles
// over its image rectangle; `progress` moves the band from the corner
// (0, height) to the opposite one, `width` sets how narrow it is, and the
// corners take `colour` with up to `peakAlpha` alpha.
void DrawShineSweep(Render::Texture* texture, int columns, int rows, float width, float progress, int peakAlpha,
                    const Color& colour);
// The alpha of the band at a tile corner on diagonal d (i + j).
int ShineSweepAlpha(int d, int columns, int rows, float width, float progress, int peakAlpha);

// The timings and curves all cells share (the "cell" element).
struct CellSettings
{
    float appearanceTime = 2.0f;
    float disappearanceTime = 2.0f;
    float changeTime = 0.3f;
    std::string textureId;
    KeyedCurve alphaAppearance;
    KeyedCurve alphaDisappearance;
};

class Cell
{
public:
    enum State { Waiting = 0, Gone = 1, Appearing = 2, Disappearing = 3, Shown = 4, Changing = 5 };

    explicit Cell(const IPoint& centre);
    ~Cell();
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    // Sets kind, cover and base from a level letter (upper case: born, read
    // only while the cell is waiting); the cell waits afterwards.
    void SetKindFromLetter(char letter);
    // The lower-case letter of the kind; '0' for no cell or an unknown kind.
    char GetKindLetter() const;
    // The part of the board picture under this cell.
    void SetBoardPiece(const IPoint& cell);
    // "begin level", "die", "end level", "start"; true when handled.
    bool AcceptMessage(const std::string& text);
    void Update(float dt);
    void DrawBase();
    void DrawCover();

    void SetHighlight(bool on) { highlighted = on; }
    void SetStartDelay(float seconds) { startDelay = seconds; }
    void RestartShine() { shineTime = 0.0f; }
    std::string GetBoxNumber() const { return boxNumber; }

    int GetMatchColour() const;
    bool CanSwap() const;
    bool CanChipFall() const;
    bool IsSettled() const;
    bool IsBorn() const { return born; }
    bool Exists() const { return exists; }
    int GetKind() const { return kind; }

    bool HasBox() const;
    bool HasAce() const;
    bool IsCovered() const;
    bool MustBeCleared() const;
    bool IsGolden() const;

    static void LoadSettings(const TiXmlElement* cell);
    static CellSettings& Settings();

    Chip* chip = nullptr;
    float shineTime;
    float shineLength;
    std::string boxNumber;
    bool highlighted = false;
    int state = Waiting;
    float stateTime = 0.0f;
    int x, y;
    int kind = 0;
    bool born = false;
    bool exists = true;
    // uMin, uMax, vMin, vMax.
    FRect pieceUV;
    Render::Texture* baseTexture = nullptr;
    Render::Texture* oldBaseTexture = nullptr;
    Render::Texture* coverTexture = nullptr;
    Render::Texture* oldCoverTexture = nullptr;
    float startDelay = 0.0f;
    // The colour of the line of three this cell lies in, while the board
    // gathers its match groups; 0 when none.
    int matchMark = 0;

private:
    void DropPictures();
    void SetBox();
    // The shade of the card's edges now.
    Color EdgeShade() const;
    // The board picture's piece, flat or as a card with its edges.
    void DrawPiece(Render::Texture* board, float alpha, bool card);
    // A base or cover picture, flat (with highlight and shine) or as a card.
    void DrawPicture(Render::Texture* picture, float alpha, bool card);
    // Turns the drawing about the cell's centre for a flip at k (1: flat).
    void BeginFlip(float k);
    void EndFlip();
};

// One cell of a frame-number range of a chip animation.
struct FrameRange
{
    int first = 0;
    int last = 0;
};

// The timings, curves and animation ranges all chips share (the "chip"
// element).
struct ChipSettings
{
    float endLevelDie = 0.3f;
    float moveCellTime = 0.7f;
    float appearanceTime = 2.0f;
    float deadTime = 0.5f;
    float rebornTime = 0.3f;
    float speed = 1.0f;
    float deltaSpeed = 0.15f;
    float acceleration = 1.3f;
    KeyedCurve alphaAppearance, alphaBorn, scaleAppearance, scaleSwap, alphaDisappearance;
    SplinePath<float> alphaEndLevelDie, scaleEndLevelDie;
    // The landing table: bounce time and height by the length of the fall.
    std::vector<float> bounceTimes{0.01f};
    std::vector<float> bounceHeights{0.02f};
    FrameRange chipGlow, chipActive, bombStatic, bombActive;
    FrameRange splashStatic, splashActive, splashToActive, splashToStatic;
};

class Chip
{
public:
    enum State {
        StateNew = 0,
        StateIdle = 1,
        StateAppearing = 2,
        StateDying = 3,
        StateDead = 4,
        StateEmpty = 5,
        StateSwapping = 6,
        StateSwappingBack = 7,
        StateFalling = 8,
        StateFallingIn = 9,
        StateFallingDiagonally = 10,
        StateReborn = 11,
        StateBouncing = 12,
        StateLanded = 13,
        StateSwapFinished = 14,
        StateSwapBackFinished = 15,
        StateMarkedToExplode = 16,
        StateSpentSplash = 17,
        StateEndLevelDeath = 18,
        StateReset = 20
    };
    enum AnimationMode { ModeGlint = 0, ModeActive = 2, ModeStill = 4 };
    enum Type { TypeEmpty = 0, TypeBomb1 = 100, TypeBomb2 = 101, TypeBomb3 = 102, TypeSplash = 108, TypeCoin = 200 };

    explicit Chip(int type);
    ~Chip();
    Chip(const Chip&) = delete;
    Chip& operator=(const Chip&) = delete;

    void setColor(int newType);
    void SetAnimationByType();
    void SetCell(const IPoint& newCell);
    void SetDelay(float seconds) { delay = seconds; }
    void ChangeState(int event);
    void StartSwap(const IPoint& direction);
    void moveDown(bool fallingIn, int order);
    void moveDiagonal(bool toRight, int order);
    void Update(float dt, bool animate);
    // 0 glint, 1 active, 2 still.
    void SetAnimationMode(int event);
    void Draw();
    void DrawAt(const FPoint& shift);
    void DrawSwap(bool first);
    std::shared_ptr<Render::Animation> GetAnimation() const;

    bool IsSettled(bool strict) const;
    int GetMotionClass() const;
    bool IsDead() const { return state == StateDead; }
    bool IsEmpty() const { return state == StateEmpty; }
    bool IsGone() const;
    bool IsIdleOrEmpty() const { return state == StateIdle || state == StateEmpty; }
    bool IsDeadOrEmpty() const { return state == StateDead || state == StateEmpty; }
    bool HasLanded() const { return state == StateLanded; }
    bool IsMarkedToExplode() const { return state == StateMarkedToExplode; }
    bool IsSwapDone(bool forward) const;
    int GetBombLevel() const;
    bool IsCoin() const { return type == TypeCoin; }
    bool IsSplash() const { return type == TypeSplash; }
    int GetMatchColour() const;

    static void LoadSettings(const TiXmlElement* chip);
    static ChipSettings& Settings();

    // Set by the board when it places the chip: the board does not replace
    // a chip so marked.
    bool keep = false;
    EffectsContainer effects;
    bool destroyed = false;
    float delay = 0.0f;
    int state = StateNew;
    float time = 0.0f;
    float bounceLength = 0.0f;
    IPoint cell;
    IPoint previousCell;
    IPoint position;
    FPoint moveOffset;
    float progress = 0.0f;
    FPoint raise;
    bool raised = false;
    float speed = 0.0f;
    int fallCount = 0;
    bool landing = false;
    int type = 0;
    std::shared_ptr<Render::Animation> animation;
    int animationMode = ModeGlint;
    float deathDelay = 1.0f;
    // The chip stayed where a player's swap put it and made a line there;
    // kept for the chip's life.
    bool matchedBySwap = false;

private:
    // The empty chip: made without a type, or still in the empty state.
    bool IsEmptyChip() const { return type == TypeEmpty || state == StateEmpty; }
    void Snap();
    bool AnimationFinished() const;
    void PlayRange(const FrameRange& range);
    void UpdateAnimation(float dt);
    // Draws scaled about the cell centre, at an alpha, with the additive
    // flash at u when flash is set.
    void DrawScaled(float scale, float alpha, bool flash, float u);
};
