/*
 * Runs and draws the board's cells and the chips on them as two small state machines.
 * AcceptMessage and ChangeState, with the swap and move methods, put a cell or chip into a state;
 * Update advances its clock and moves it on when the time from the settings is up, and the draw
 * methods take picture, place and alpha from state and time. Durations, curves and frame ranges
 * sit in one shared settings object per class, filled by the LoadSettings methods. A chip's
 * logical cell changes as soon as a move begins, while its pixel position follows when the move
 * ends.
 */
#include "match3/Chip.h"

#include "base/CrashReport.h"
#include "base/GameSounds.h"
#include "match3/Match3Field.h"

#include "core/IResourceManager.h"
#include "core/Random.h"
#include "core/Xml.h"
#include "render/Animation.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

const float kPi = 3.1415927f;

float Clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// How far a timed phase has got; a phase without length is over at once.
float PhaseOf(float time, float duration)
{
    return duration > 0.0f ? time / duration : 1.0f;
}

Render::Texture* TextureNamed(const std::string& name)
{
    if (name.empty())
        return nullptr;
    return Core::resourceManager.GetTexture(name);
}

// a + trunc(f · (b − a)) for every channel.
Color Between(const Color& a, const Color& b, float f)
{
    auto channel = [f](int from, int to) { return from + static_cast<int>(f * static_cast<float>(to - from)); };
    return Color(channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue),
                 channel(a.alpha, b.alpha));
}

void ReadFloat(const TiXmlElement* element, const char* name, float& value)
{
    ReadFloatAttribute(element, name, value);
}

void ReadRange(const TiXmlElement* element, const char* name, FrameRange& range)
{
    ReadIntAttribute(element, (std::string(name) + "_first").c_str(), range.first);
    ReadIntAttribute(element, (std::string(name) + "_last").c_str(), range.last);
}

void ChipReport(const std::string& text, int line)
{
    ReportAssertion("Assertion failed", text, "Chip", line);
}

} // namespace

// ---- the shine sweep -----------------------------------------------------------

int ShineSweepAlpha(int d, int columns, int rows, float width, float progress, int peakAlpha)
{
    // A corner lights up at progress d / (2 * (columns + rows)) and goes dark 1 / width later, so
    // a larger width makes a narrower band. With 4 columns, 4 rows and width 2, the corners of sum
    // 4 are lit from 0.25 to 0.75; at progress 0.5 their phase is 1 - 0.5 = 0.5, the brightest
    // point.
    const float phase = Clamp01(width * progress - (width / 2.0f) * static_cast<float>(d) /
                                                       static_cast<float>(columns + rows));
    const float s = std::sin(kPi * phase);
    // kPi is rounded slightly up, so the sine at phase 1 comes out just below zero; this test
    // makes it 0 instead of a negative alpha.
    if (!(s > 0.0f))
        return 0;
    if (s >= 1.0f)
        return peakAlpha;
    return static_cast<int>(static_cast<float>(peakAlpha) * s);
}

void DrawShineSweep(Render::Texture* texture, int columns, int rows, float width, float progress, int peakAlpha,
                    const Color& colour)
{
    if (!texture || columns <= 0 || rows <= 0)
        return;
    // Mode 0 is set at the end whatever was set before, so a caller that needs another blend mode
    // must set it again.
    renderDevice.SetBlendMode(2);
    texture->Bind(0, 0);
    const IRect image = texture->GetBitmapRect();
    // The sweep is laid out in the picture's own pixels from (0, 0); place and size on the screen
    // come from the caller's matrix.
    const float W = static_cast<float>(image.width);
    const float H = static_cast<float>(image.height);
    // The picture's share of a padded texture.
    float uScale = 1.0f, vScale = 1.0f;
    texture->AdjustUV(uScale, vScale);
    auto cornerX = [&](int i) { return W * static_cast<float>(i) / static_cast<float>(columns); };
    auto cornerY = [&](int j) { return H * (1.0f - static_cast<float>(j) / static_cast<float>(rows)); };
    auto corner = [&](int d) {
        return Color(colour.red, colour.green, colour.blue,
                     ShineSweepAlpha(d, columns, rows, width, progress, peakAlpha));
    };
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            // Row j runs from y(j) at the top down to y(j + 1).
            const float x0 = cornerX(i), x1 = cornerX(i + 1);
            const float yTop = cornerY(j), yBottom = cornerY(j + 1);
            const int d = i + j;
            // Strip order: lower left (i, j + 1), lower right (i + 1, j + 1),
            // upper left (i, j), upper right (i + 1, j).
            DrawQuadColored(Vector3(x0, yBottom, 0.0f), Vector3(x1, yBottom, 0.0f), Vector3(x0, yTop, 0.0f),
                            Vector3(x1, yTop, 0.0f), corner(d + 1), corner(d + 2), corner(d), corner(d + 1),
                            uScale * x0 / (W > 0.0f ? W : 1.0f), uScale * x1 / (W > 0.0f ? W : 1.0f),
                            vScale * yBottom / (H > 0.0f ? H : 1.0f), vScale * yTop / (H > 0.0f ? H : 1.0f));
        }
    renderDevice.SetBlendMode(0);
}

// ---- cells -------------------------------------------------------------------------

CellSettings& Cell::Settings()
{
    // One object for all cells, built on first use; a later LoadSettings changes cells that
    // already exist too.
    static CellSettings settings;
    return settings;
}

void Cell::LoadSettings(const TiXmlElement* element)
{
    if (!element)
        return;
    CellSettings& s = Settings();
    ReadFloat(element, "appearance_time", s.appearanceTime);
    ReadFloat(element, "disappearance_time", s.disappearanceTime);
    ReadFloat(element, "change_type_time", s.changeTime);
    if (const char* id = element->Attribute("textureId"))
        s.textureId = id;
    ReadCurve(element->FirstChildElement("alphaAppearance"), s.alphaAppearance);
    ReadCurve(element->FirstChildElement("alphaDisappearance"), s.alphaDisappearance);
}

// Both shine times start equal, which means no shine: DrawPicture draws the sweep only while
// shineTime is below shineLength.
Cell::Cell(const IPoint& centre) : shineTime(1.3f), shineLength(1.3f), x(centre.x), y(centre.y)
{
}

Cell::~Cell()
{
    DropPictures();
    boxNumber.clear();
}

void Cell::DropPictures()
{
    baseTexture = oldBaseTexture = coverTexture = oldCoverTexture = nullptr;
}

void Cell::SetBox()
{
    // A draw from 0 to 32767 becomes 1, 2 or 3: 16384 / 32768 * 3 is 1.5, cut to 1, which gives
    // "box_piece2".
    boxNumber = std::to_string(1 + static_cast<int>(static_cast<float>(RandomDraw()) / 32768.0f * 3.0f));
    coverTexture = TextureNamed("box_piece" + boxNumber);
}

// The kind number packs base and cover together. 0, 1 and 2 are a bare base: plain, golden,
// silver. 10 * (base + 1) is a box over it, one more than that is an ace, and 100 * (base + 1) is
// a box with an ace beneath. A golden base is thus 1, 20, 21 or 200. AcceptMessage does arithmetic
// on these numbers, so they cannot be renumbered freely.
void Cell::SetKindFromLetter(char letter)
{
    const unsigned char c = static_cast<unsigned char>(letter);
    // The letter's case counts only for a cell still waiting, so this test must come before state
    // is set back to Waiting below. The cast to unsigned char is needed because isupper and
    // tolower are undefined for most negative values.
    if (state == Waiting)
        born = std::isupper(c) != 0;
    const char lower = static_cast<char>(std::tolower(c));
    DropPictures();
    switch (lower) {
    case '0': kind = -1; break;
    case 'a': kind = 0; break;
    case 'g': kind = 1; baseTexture = TextureNamed("golden_piece"); break;
    case 's': kind = 2; baseTexture = TextureNamed("silver_piece"); break;
    case 't': kind = 10; SetBox(); break;
    case 'f': kind = 11; coverTexture = TextureNamed("ace"); break;
    case 'y': kind = 20; baseTexture = TextureNamed("golden_piece"); SetBox(); break;
    case 'h': kind = 21; baseTexture = TextureNamed("golden_piece"); coverTexture = TextureNamed("ace"); break;
    case 'u': kind = 30; baseTexture = TextureNamed("silver_piece"); SetBox(); break;
    case 'j': kind = 31; baseTexture = TextureNamed("silver_piece"); coverTexture = TextureNamed("ace"); break;
    case 'i': kind = 100; SetBox(); break;
    case 'o': kind = 200; baseTexture = TextureNamed("golden_piece"); SetBox(); break;
    case 'p': kind = 300; baseTexture = TextureNamed("silver_piece"); SetBox(); break;
    default: break;
    }
    state = Waiting;
    exists = kind != -1;
}

// Gives the lower-case letter, so reading it back through SetKindFromLetter restores the kind but
// not born.
char Cell::GetKindLetter() const
{
    switch (kind) {
    case 0: return 'a';
    case 1: return 'g';
    case 2: return 's';
    case 10: return 't';
    case 11: return 'f';
    case 20: return 'y';
    case 21: return 'h';
    case 30: return 'u';
    case 31: return 'j';
    case 100: return 'i';
    case 200: return 'o';
    case 300: return 'p';
    default: return '0';
    }
}

void Cell::SetBoardPiece(const IPoint& cell)
{
    pieceUV = FRect();
    Render::Texture* board = TextureNamed(Settings().textureId);
    if (!board)
        return;
    const IRect size = board->GetTextureRect();
    if (size.width <= 0 || size.height <= 0)
        return;
    const float W = static_cast<float>(size.width), H = static_cast<float>(size.height);
    const float cw = static_cast<float>(Match3Field::GetCellWidth());
    const float ch = static_cast<float>(Match3Field::GetCellHeight());
    // With cells 64 wide on a texture 1024 wide, column 2 spans u from 0.125 to 0.1875. DrawBase
    // looks the board up by the same textureId, so a change of that setting needs a new call here.
    pieceUV = FRect(cw * static_cast<float>(cell.x) / W, cw * static_cast<float>(cell.x + 1) / W,
                    ch * static_cast<float>(cell.y) / H, ch * static_cast<float>(cell.y + 1) / H);
}

bool Cell::HasBox() const
{
    return kind == 10 || kind == 20 || kind == 30 || kind == 100 || kind == 200 || kind == 300;
}

bool Cell::HasAce() const
{
    return kind == 11 || kind == 21 || kind == 31;
}

bool Cell::IsCovered() const
{
    return HasBox() || HasAce();
}

bool Cell::MustBeCleared() const
{
    // True while a golden or silver base is left, bare or covered. Boxes and aces over a plain
    // base (10, 11 and 100) do not count.
    return kind == 1 || kind == 2 || kind == 20 || kind == 21 || kind == 30 || kind == 31 || kind == 200 ||
           kind == 300;
}

bool Cell::IsGolden() const
{
    return kind == 1 || kind == 20 || kind == 21 || kind == 200;
}

bool Cell::AcceptMessage(const std::string& text)
{
    if (text == "begin level") {
        if (state != Waiting)
            return false;
        state = Appearing;
        return true;
    }
    if (text == "die") {
        // There is nothing to hit on a plain cell (0) or a hole (-1), and the false tells the
        // caller so.
        if (kind <= 0)
            return false;
        stateTime = 0.0f;
        // A new hit ends the earlier fade at once. Update drops one old picture at the end of a
        // change, the cover first, so an old cover left from the earlier hit would keep the base
        // of this one from being dropped.
        if (state == Changing)
            oldBaseTexture = oldCoverTexture = nullptr;
        // One hit takes off one layer, the outermost first. A cell of kind 300 goes to 30 + 1 =
        // 31, as an ace lies under the box, then to 31 / 10 - 1 = 2, then to 1 and to 0: four hits
        // in all. A box without an ace below, such as 20, goes straight to 2 - 1 = 1.
        if (HasBox()) {
            const int k = kind / 10;
            oldCoverTexture = coverTexture;
            if (k == 10 || k == 20 || k == 30) {
                kind = k + 1;
                coverTexture = TextureNamed("ace");
            } else {
                kind = k - 1;
                coverTexture = nullptr;
            }
        } else if (HasAce()) {
            kind = kind / 10 - 1;
            oldCoverTexture = coverTexture;
            coverTexture = nullptr;
        } else {
            oldBaseTexture = baseTexture;
            kind -= 1;
            baseTexture = kind == 0 ? nullptr : TextureNamed("golden_piece");
        }
        state = Changing;
        return true;
    }
    if (text == "end level") {
        highlighted = false;
        stateTime = 0.0f;
        state = Disappearing;
        return true;
    }
    // Back in Waiting, the cell accepts "begin level" again and the case of its next letter
    // counts; the kind stays until that letter comes.
    if (text == "start") {
        highlighted = false;
        stateTime = 0.0f;
        DropPictures();
        state = Waiting;
        return true;
    }
    return false;
}

void Cell::Update(float dt)
{
    if (!exists)
        return;
    // The step that uses up the delay does nothing more; what is left of dt is not carried over.
    if (startDelay > 0.0f) {
        startDelay -= dt;
        return;
    }
    shineTime = std::min(shineTime + dt, shineLength);
    const CellSettings& s = Settings();
    switch (state) {
    case Appearing:
        stateTime += dt;
        if (stateTime >= s.appearanceTime) {
            state = Shown;
            stateTime = 0.0f;
        }
        break;
    case Disappearing:
        stateTime += dt;
        if (stateTime >= s.disappearanceTime) {
            state = Gone;
            stateTime = 0.0f;
        }
        break;
    case Changing:
        stateTime += dt;
        // A change of zero length ends on its first step, even with dt at 0.
        if (stateTime > s.changeTime || s.changeTime <= 0.0f) {
            state = Shown;
            stateTime = 0.0f;
            // One change fades either a cover or a base; AcceptMessage sees to it that the two are
            // not held at once.
            if (oldCoverTexture)
                oldCoverTexture = nullptr;
            else
                oldBaseTexture = nullptr;
        }
        break;
    default:
        break;
    }
}

int Cell::GetMatchColour() const
{
    // 0 means no match. A box keeps its chip out of matches; an ace does not, though it still
    // stops swapping and falling (CanSwap, CanChipFall).
    if (HasBox() || !chip)
        return 0;
    return chip->GetMatchColour();
}

bool Cell::CanSwap() const
{
    return !IsCovered() && chip && chip->IsSettled(true);
}

bool Cell::CanChipFall() const
{
    return chip && chip->IsSettled(true) && (state == Shown || state == Changing) && !IsCovered();
}

bool Cell::IsSettled() const
{
    // A cell in Waiting or Changing is not settled. A hole counts as settled in any state, since
    // Update never moves it on.
    return state == Shown || state == Gone || !exists;
}

// ---- drawing cells -------------------------------------------------------------------

Color Cell::EdgeShade() const
{
    // The shade rises from clear along a quarter sine: at half the time it is 0.707 of the way,
    // which gives alpha 106 out of 150 and grey 49 out of 70.
    const float f = std::sin(kPi / 2.0f * Clamp01(PhaseOf(stateTime, Settings().appearanceTime)));
    return Between(Color(0, 0, 0, 0), Color(70, 70, 70, 150), f);
}

void Cell::BeginFlip(float k)
{
    // k runs from 0, turned by 180 degrees, to 1, lying flat; 0.5 gives 90 degrees. The turns are
    // about the cell's centre, hence the translations on both sides of them. The depth test sorts
    // the card's faces while it turns, and EndFlip must follow to undo both the matrix and the
    // test.
    const float angle = 180.0f * (1.0f - k);
    renderDevice.SetDepthTest(true);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(x), static_cast<float>(y), 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    renderDevice.Rotate(Vector3(0.0f, 1.0f, 0.0f), angle);
    renderDevice.Translate(Vector3(static_cast<float>(-x), static_cast<float>(-y), 0.0f));
}

void Cell::EndFlip()
{
    renderDevice.PopMatrix();
    renderDevice.SetDepthTest(false);
}

namespace {

// The four side faces of a card between the rectangle at depth z0 and at
// depth z1, coloured c0 and c1 there; untextured.
void DrawCardSides(float l, float b, float r, float t, float z0, float z1, const Color& c0, const Color& c1)
{
    DrawQuadColored(Vector3(l, b, z0), Vector3(l, b, z1), Vector3(l, t, z0), Vector3(l, t, z1), c0, c1, c0, c1, 0, 0,
                    0, 0);
    DrawQuadColored(Vector3(r, b, z0), Vector3(r, b, z1), Vector3(r, t, z0), Vector3(r, t, z1), c0, c1, c0, c1, 0, 0,
                    0, 0);
    DrawQuadColored(Vector3(l, b, z0), Vector3(l, b, z1), Vector3(r, b, z0), Vector3(r, b, z1), c0, c1, c0, c1, 0, 0,
                    0, 0);
    DrawQuadColored(Vector3(l, t, z0), Vector3(l, t, z1), Vector3(r, t, z0), Vector3(r, t, z1), c0, c1, c0, c1, 0, 0,
                    0, 0);
}

void DrawFace(float l, float b, float r, float t, float z, const Color& c)
{
    DrawQuadColored(Vector3(l, b, z), Vector3(r, b, z), Vector3(l, t, z), Vector3(r, t, z), c, c, c, c, 0, 0, 0, 0);
}

} // namespace

void Cell::DrawPiece(Render::Texture* board, float alpha, bool card)
{
    if (!board)
        return;
    const float cw = static_cast<float>(Match3Field::GetCellWidth());
    const float ch = static_cast<float>(Match3Field::GetCellHeight());
    const float l = static_cast<float>(x) - cw / 2.0f, r = l + cw;
    const float b = static_cast<float>(y) - ch / 2.0f, t = b + ch;
    PushAlpha(alpha);
    // The card's body is 4 units deep: untextured faces whose colour goes from clear at depth 0 to
    // the edge shade at 4. Texturing must be on again before the board's picture is drawn.
    if (card) {
        const Color shade = EdgeShade();
        Render::TextureUploader::SetTexturing(false);
        DrawFace(l, b, r, t, 4.0f, shade);
        DrawCardSides(l, b, r, t, 0.0f, 4.0f, Color(0, 0, 0, 0), shade);
        Render::TextureUploader::SetTexturing(true);
    }
    board->Bind(0, 0);
    const Vector3 p0(l, b, 0.0f), p1(r, b, 0.0f), p2(l, t, 0.0f), p3(r, t, 0.0f);
    DrawQuadUV(p0, p1, p2, p3, pieceUV.xStart, pieceUV.xEnd, pieceUV.yStart, pieceUV.yEnd);
    if (highlighted) {
        renderDevice.SetBlendMode(2);
        PushAlpha(0.15f);
        DrawQuadUV(p0, p1, p2, p3, pieceUV.xStart, pieceUV.xEnd, pieceUV.yStart, pieceUV.yEnd);
        PopAlpha();
        renderDevice.SetBlendMode(0);
    }
    PopAlpha();
}

void Cell::DrawPicture(Render::Texture* picture, float alpha, bool card)
{
    if (!picture)
        return;
    const float cw = static_cast<float>(Match3Field::GetCellWidth());
    const float ch = static_cast<float>(Match3Field::GetCellHeight());
    const float l = static_cast<float>(x) - cw / 2.0f, r = l + cw;
    const float b = static_cast<float>(y) - ch / 2.0f, t = b + ch;
    float uMax = 1.0f, vMax = 1.0f;
    picture->AdjustUV(uMax, vMax);
    PushAlpha(alpha);
    // As a card, the picture lies at depth -3 with shaded sides leading back to 0. This path
    // returns early, so highlight and shine appear only on the flat form.
    if (card) {
        const Color shade = EdgeShade();
        Render::TextureUploader::SetTexturing(false);
        DrawFace(l, b, r, t, 0.0f, shade);
        DrawCardSides(l, b, r, t, 0.0f, -3.0f, shade, Color(0, 0, 0, 0));
        Render::TextureUploader::SetTexturing(true);
        picture->Bind(0, 0);
        DrawQuadUV(Vector3(l, b, -3.0f), Vector3(r, b, -3.0f), Vector3(l, t, -3.0f), Vector3(r, t, -3.0f), 0.0f, uMax,
                   0.0f, vMax);
        PopAlpha();
        return;
    }
    picture->Bind(0, 0);
    DrawFloatRectUV(l, b, cw, ch, 0.0f, uMax, 0.0f, vMax);
    if (highlighted) {
        renderDevice.SetBlendMode(2);
        PushAlpha(0.15f);
        DrawFloatRectUV(l, b, cw, ch, 0.0f, uMax, 0.0f, vMax);
        PopAlpha();
        renderDevice.SetBlendMode(0);
    }
    // DrawShineSweep works in picture pixels from the origin, so the matrix moves it to the cell's
    // corner and scales it: a picture 128 pixels wide in a cell of 64 is scaled by 0.5. The sine
    // fades the whole shine in and out over its length.
    if (shineTime < shineLength) {
        const IRect image = picture->GetBitmapRect();
        if (image.width > 0 && image.height > 0) {
            PushAlpha(Clamp01(std::sin(kPi * PhaseOf(shineTime, shineLength))));
            renderDevice.PushMatrix();
            renderDevice.Translate(Vector3(l, b, 0.0f));
            renderDevice.Scale(cw / static_cast<float>(image.width), ch / static_cast<float>(image.height), 1.0f);
            DrawShineSweep(picture, 4, 4, 2.0f, PhaseOf(shineTime, shineLength), 220, Color(255, 255, 255));
            renderDevice.PopMatrix();
            PopAlpha();
        }
    }
    PopAlpha();
}

namespace {

// An old picture fading out over a change, drawn flat.
void DrawFading(Render::Texture* picture, int x, int y, float alpha)
{
    if (!picture)
        return;
    const float cw = static_cast<float>(Match3Field::GetCellWidth());
    const float ch = static_cast<float>(Match3Field::GetCellHeight());
    float uMax = 1.0f, vMax = 1.0f;
    picture->AdjustUV(uMax, vMax);
    PushAlpha(Clamp01(alpha));
    picture->Bind(0, 0);
    DrawFloatRectUV(static_cast<float>(x) - cw / 2.0f, static_cast<float>(y) - ch / 2.0f, cw, ch, 0.0f, uMax, 0.0f,
                    vMax);
    PopAlpha();
}

} // namespace

void Cell::DrawBase()
{
    if (!exists)
        return;
    const CellSettings& s = Settings();
    Render::Texture* board = TextureNamed(s.textureId);
    switch (state) {
    case Appearing:
    case Disappearing: {
        float k, a;
        if (state == Appearing) {
            k = Clamp01(s.alphaAppearance.GetValue(PhaseOf(stateTime, s.appearanceTime)));
            // The quarter sine lets alpha run ahead of the turn: k = 0.5 already gives 0.71.
            a = std::sin(kPi / 2.0f * k);
        } else {
            a = Clamp01(s.alphaDisappearance.GetValue(PhaseOf(stateTime, s.disappearanceTime)));
            // Leaving runs the appearance curve backwards over the time still left: with 0.3 of
            // 0.4 seconds gone it is read at 0.25. The alpha has a curve of its own.
            k = Clamp01(
                s.alphaAppearance.GetValue(PhaseOf(s.disappearanceTime - stateTime, s.disappearanceTime)));
        }
        BeginFlip(k);
        DrawPiece(board, a, true);
        // Moves the picture's card to depths -1 to -4, clear of the piece at 0 to 4, since both
        // are drawn with the depth test on.
        renderDevice.Translate(Vector3(0.0f, 0.0f, -1.0f));
        DrawPicture(baseTexture, a, true);
        EndFlip();
        break;
    }
    case Shown:
        DrawPiece(board, 1.0f, false);
        DrawPicture(baseTexture, 1.0f, false);
        break;
    case Changing:
        DrawPiece(board, 1.0f, false);
        DrawPicture(baseTexture, 1.0f, false);
        DrawFading(oldBaseTexture, x, y, s.alphaDisappearance.GetValue(PhaseOf(stateTime, s.changeTime)));
        break;
    default:
        break;
    }
}

void Cell::DrawCover()
{
    if (!exists)
        return;
    const CellSettings& s = Settings();
    switch (state) {
    case Appearing:
    case Disappearing: {
        if (!coverTexture)
            return;
        float k, a;
        if (state == Appearing) {
            // The same k and alpha as in DrawBase, so that cover and base turn as one; a change to
            // either formula belongs in both methods.
            k = Clamp01(s.alphaAppearance.GetValue(PhaseOf(stateTime, s.appearanceTime)));
            a = std::sin(kPi / 2.0f * k);
        } else {
            a = Clamp01(s.alphaDisappearance.GetValue(PhaseOf(stateTime, s.disappearanceTime)));
            k = Clamp01(
                s.alphaAppearance.GetValue(PhaseOf(s.disappearanceTime - stateTime, s.disappearanceTime)));
        }
        BeginFlip(k);
        renderDevice.Translate(Vector3(0.0f, 0.0f, -2.0f));
        DrawPicture(coverTexture, a, true);
        EndFlip();
        break;
    }
    case Shown:
        DrawPicture(coverTexture, 1.0f, false);
        break;
    case Changing:
        DrawPicture(coverTexture, 1.0f, false);
        DrawFading(oldCoverTexture, x, y, s.alphaDisappearance.GetValue(PhaseOf(stateTime, s.changeTime)));
        break;
    default:
        break;
    }
}

// ---- chips -------------------------------------------------------------------------------

ChipSettings& Chip::Settings()
{
    static ChipSettings settings;
    return settings;
}

void Chip::LoadSettings(const TiXmlElement* element)
{
    if (!element)
        return;
    ChipSettings& s = Settings();
    ReadFloat(element, "end_level_die", s.endLevelDie);
    ReadFloat(element, "move_cell_time", s.moveCellTime);
    ReadFloat(element, "appereance_time", s.appearanceTime);
    ReadFloat(element, "dead_time", s.deadTime);
    ReadFloat(element, "reborn_time", s.rebornTime);
    ReadFloat(element, "speed", s.speed);
    ReadFloat(element, "deltaSpeed", s.deltaSpeed);
    ReadFloat(element, "acceleration", s.acceleration);
    ReadCurve(element->FirstChildElement("alphaAppearance"), s.alphaAppearance);
    ReadCurve(element->FirstChildElement("alphaBorn"), s.alphaBorn);
    ReadCurve(element->FirstChildElement("scaleAppearance"), s.scaleAppearance);
    ReadCurve(element->FirstChildElement("scaleSwap"), s.scaleSwap);
    ReadCurve(element->FirstChildElement("alphaDisappearance"), s.alphaDisappearance);
    ReadValueCurve(element->FirstChildElement("alphaEndLevelDie"), s.alphaEndLevelDie);
    ReadValueCurve(element->FirstChildElement("scaleEndLevelDie"), s.scaleEndLevelDie);

    // Entry 0 is fixed, and the "jamp" children follow as entries 1, 2 and so on, indexed later by
    // fallCount. assign drops what an earlier load left. The tables must not be empty, since
    // ChangeState takes size() - 1 as the last index.
    s.bounceTimes.assign(1, 0.01f);
    s.bounceHeights.assign(1, 0.02f);
    if (const TiXmlElement* jamp = element->FirstChildElement("jamp"))
        for (const TiXmlElement* e = jamp->FirstChildElement(); e; e = e->NextSiblingElement()) {
            float t = 0.0f, h = 0.0f;
            ReadFloatAttribute(e, "time", t);
            ReadFloatAttribute(e, "height", h);
            s.bounceTimes.push_back(t);
            s.bounceHeights.push_back(h);
        }

    ReadRange(element, "chip_glow", s.chipGlow);
    ReadRange(element, "chip_active", s.chipActive);
    ReadRange(element, "bomb_static", s.bombStatic);
    ReadRange(element, "bomb_active", s.bombActive);
    ReadRange(element, "splash_static", s.splashStatic);
    ReadRange(element, "splash_active", s.splashActive);
    ReadRange(element, "splash_toactive", s.splashToActive);
    ReadRange(element, "splash_tostatic", s.splashToStatic);
}

Chip::Chip(int type_) : type(type_)
{
    if (type == TypeEmpty)
        state = StateEmpty;
    SetAnimationByType();
}

Chip::~Chip()
{
    if (destroyed)
        ChipReport("~Chip call 2 times", __LINE__);
    destroyed = true;
    effects.KillAll();
    animation.reset();
}

void Chip::setColor(int newType)
{
    if (IsEmptyChip())
        ChipReport("Try setColor to empty chip", __LINE__);
    type = newType;
    SetAnimationByType();
}

void Chip::SetAnimationByType()
{
    animation.reset();
    if (type == TypeEmpty)
        return;
    std::string name;
    // Types 1 to 99 are also the colours that GetMatchColour returns. Bombs are named by type -
    // 99, the same number as GetBombLevel: level 2 plays "bomb2".
    if (type >= 1 && type <= 99)
        name = "chip" + std::to_string(type);
    else if (type >= TypeBomb1 && type <= TypeBomb3)
        name = "bomb" + std::to_string(type - 99);
    else if (type == TypeSplash)
        name = "splash";
    else if (type == TypeCoin)
        name = "chip_coin";
    else {
        ChipReport("No such type of chip animation: " + std::to_string(type), __LINE__);
        return;
    }
    animation = Core::resourceManager.GetAnimation(name);
    if (animation) {
        animation->SetFrame(0);
        animation->Play(false);
    }
    // Bombs start on their static range at once. A splash only has its mode set and gets its range
    // in UpdateAnimation, which accepts frame 0 for that purpose.
    if (GetBombLevel() > 0 || IsSplash())
        SetAnimationMode(2);
}

void Chip::SetCell(const IPoint& newCell)
{
    cell = newCell;
    Snap();
}

void Chip::Snap()
{
    // cell counts board steps and position pixels: cell (3, 2) with cells of 64 by 64 lies at
    // (192, 128).
    position = IPoint(Match3Field::GetCellWidth() * cell.x, Match3Field::GetCellHeight() * cell.y);
    moveOffset = FPoint();
}

void Chip::ChangeState(int event)
{
    if (IsEmptyChip())
        ChipReport("Change state EMPTY chip", __LINE__);
    const ChipSettings& s = Settings();
    switch (event) {
    case 0:
        state = StateAppearing;
        break;
    case 1:
        if (!IsEmptyChip())
            state = StateDying;
        time = 0.0f;
        break;
    // Event 1 lets a deathDelay already set run its course; this one clears it, so the next
    // counted step of Update ends in StateDead.
    case 2:
        landing = false;
        time = 0.0f;
        deathDelay = 0.0f;
        state = StateDying;
        break;
    case 3:
        state = StateReborn;
        break;
    case 4:
        // The offset must be taken before cell is overwritten. After a finished swap position
        // holds the cell the chip went to, so previous minus current, (-64, 0) when going from
        // column 3 back to 2 with cells of 64, leads back to where it came from.
        moveOffset = FPoint(static_cast<float>(Match3Field::GetCellWidth() * (previousCell.x - cell.x)),
                            static_cast<float>(Match3Field::GetCellHeight() * (previousCell.y - cell.y)));
        state = StateSwappingBack;
        gameSounds().PlaySample("swap_wrong", false);
        cell = previousCell;
        break;
    case 5:
    case 6:
        if (event == 6)
            matchedBySwap = true;
        if (state == StateDying)
            break;
        if (state == StateLanded) {
            gameSounds().PlaySample("Item_Fall", false);
            state = StateBouncing;
            // A fall longer than the landing table bounces as its longest entry.
            const std::size_t last = s.bounceTimes.size() - 1;
            const std::size_t i = std::min(static_cast<std::size_t>(std::max(fallCount, 0)), last);
            bounceLength = s.bounceTimes[i];
            // While bouncing, moveOffset is the height of the hop, not the way to another cell;
            // Draw turns it into raise.
            moveOffset = FPoint(0.0f, s.bounceHeights[i]);
            raised = true;
            fallCount = 0;
            // landing keeps the chip out of matches, even once it is idle again, until event 9 or
            // 2 clears it.
            landing = true;
            time = 0.0f;
        } else {
            state = StateIdle;
        }
        break;
    case 7:
        state = StateMarkedToExplode;
        break;
    case 8:
        state = StateSpentSplash;
        break;
    case 9:
        landing = false;
        break;
    case 10:
        state = StateEndLevelDeath;
        time = 0.0f;
        break;
    case 12:
        state = StateReset;
        break;
    default:
        break;
    }
}

void Chip::StartSwap(const IPoint& direction)
{
    // position stays on the old cell while cell takes the new one at once. DrawSwap moves the
    // picture along moveOffset, and Update calls Snap when the time is up.
    moveOffset = FPoint(static_cast<float>(Match3Field::GetCellWidth() * direction.x),
                        static_cast<float>(Match3Field::GetCellHeight() * direction.y));
    time = 0.0f;
    previousCell = cell;
    state = StateSwapping;
    cell = cell + direction;
    gameSounds().PlaySample("chip_swap", false);
}

void Chip::moveDown(bool fallingIn, int order)
{
    if (IsEmptyChip())
        ChipReport("moveDown EMPTY chip", __LINE__);
    if (animationMode == ModeActive)
        SetAnimationMode(2);
    if (state == StateBouncing)
        time = 0.0f;
    // y grows upwards, so one cell down is minus one. position stays behind until Update snaps it
    // on landing.
    cell.y -= 1;
    state = fallingIn ? StateFallingIn : StateFalling;
    moveOffset = FPoint(0.0f, static_cast<float>(-Match3Field::GetCellHeight()));
    // Speed is in cells per second and is set here only for the first cell of a fall, so a longer
    // fall keeps gathering pace. A higher order starts slower: with speed 2 and deltaSpeed 1,
    // order 3 starts at -1 and, at an acceleration of 10, hangs still for 0.1 seconds, as Update
    // counts a negative speed as 0.
    if (fallCount == 0) {
        speed = Settings().speed - static_cast<float>(order) * Settings().deltaSpeed;
        progress = 0.0f;
    }
    fallCount += 1;
}

void Chip::moveDiagonal(bool toRight, int order)
{
    if (IsEmptyChip())
        ChipReport("moveDiagonal EMPTY chip", __LINE__);
    if (state == StateBouncing)
        time = 0.0f;
    cell.y -= 1;
    cell.x += toRight ? 1 : -1;
    state = StateFallingDiagonally;
    moveOffset = FPoint(static_cast<float>(toRight ? Match3Field::GetCellWidth() : -Match3Field::GetCellWidth()),
                        static_cast<float>(-Match3Field::GetCellHeight()));
    // The factor is 1 over the square root of 2. A diagonal step between square cells is longer by
    // that root, so fewer cells per second keep the same pace on the screen; Update scales the
    // acceleration alike. Diagonal steps do not add to fallCount.
    if (fallCount == 0)
        speed = Settings().speed * 0.70710677f - static_cast<float>(order) * Settings().deltaSpeed;
}

void Chip::Update(float dt, bool animate)
{
    if (delay > 0.0f) {
        delay -= dt;
        return;
    }
    const ChipSettings& s = Settings();
    // A bounce cut short leaves the chip raised. It then sinks by one cell height per deadTime,
    // 320 pixels a second for 64 pixels in 0.2 seconds, instead of dropping at once.
    if (raised && state != StateBouncing) {
        if (s.deadTime > 0.0f)
            raise.y -= dt * static_cast<float>(Match3Field::GetCellHeight()) / s.deadTime;
        else
            raise.y = 0.0f;
        if (raise.y <= 0.0f) {
            raise.y = 0.0f;
            raised = false;
        }
    }
    switch (state) {
    case StateAppearing:
        time += dt;
        if (time >= s.appearanceTime) {
            state = StateIdle;
            time = 0.0f;
        }
        break;
    case StateDying:
        time += dt;
        if (time >= deathDelay) {
            state = StateDead;
            time = 0.0f;
        }
        break;
    case StateDead:
        time += dt;
        break;
    case StateEmpty:
        return;
    case StateSwapping:
    case StateSwappingBack:
        time += dt;
        if (time >= s.moveCellTime) {
            state = state == StateSwapping ? StateSwapFinished : StateSwapBackFinished;
            time = 0.0f;
            // Brings position to the cell taken when the swap began and clears the offset; without
            // it the chip would next be drawn back where it started.
            Snap();
        }
        break;
    case StateFalling:
    case StateFallingIn:
    case StateFallingDiagonally:
        speed += (state == StateFallingDiagonally ? s.acceleration * 0.70710677f : s.acceleration) * dt;
        // progress is the share of one cell covered. What goes past 1 is dropped on landing, while
        // the speed is kept for the next cell.
        progress += std::max(speed, 0.0f) * dt;
        if (progress >= 1.0f) {
            state = StateLanded;
            time = 0.0f;
            progress = 0.0f;
            Snap();
        }
        break;
    case StateReborn:
        time += dt;
        if (time > s.rebornTime || s.rebornTime <= 0.0f) {
            // A chip that is not a bomb becomes Landed, so that event 5 or 6 gives it a landing
            // bounce; a bomb goes idle directly.
            state = GetBombLevel() > 0 ? StateIdle : StateLanded;
            time = 0.0f;
        }
        break;
    case StateBouncing:
        time += dt;
        if (time > bounceLength || bounceLength <= 0.0f) {
            state = StateIdle;
            time = 0.0f;
            raised = false;
            raise = FPoint();
        }
        break;
    case StateEndLevelDeath:
        time += dt;
        // time is not reset here, so the time spent in this state already counts towards deadTime
        // in IsGone.
        if (time >= s.endLevelDie)
            state = StateDead;
        break;
    case StateReset:
        state = StateIdle;
        time = 0.0f;
        break;
    default:
        break;
    }
    if (animation && animate)
        UpdateAnimation(dt);
}

bool Chip::AnimationFinished() const
{
    return animation && (!animation->IsPlaying() || animation->HasCycled());
}

void Chip::PlayRange(const FrameRange& range)
{
    if (!animation)
        return;
    animation->SetFirstFrame(range.first);
    animation->SetLastFrame(range.last);
    animation->SetPlayback(Render::Animation::PlayLoop);
    animation->Play(true);
}

void Chip::UpdateAnimation(float dt)
{
    animation->Update(dt);
    // Ranges change here only at the end of a cycle, so a transition is played out before the next
    // range starts.
    if (!AnimationFinished())
        return;
    const ChipSettings& s = Settings();
    const int frame = animation->GetCurrentFrame();
    switch (animationMode) {
    case ModeGlint:
        PlayRange(FrameRange());
        animationMode = ModeStill;
        break;
    case ModeActive:
        if (GetBombLevel() > 0)
            PlayRange(s.bombActive);
        else if (IsSplash()) {
            // The current frame tells which range has just run: at splashToActive.first the
            // transition is over and the active loop follows. This needs ranges with different
            // first frames. Frame 0 stands for a splash that has not played a range yet.
            if (frame == s.splashStatic.first || frame == 0)
                PlayRange(s.splashToActive);
            else if (frame == s.splashToActive.first || frame == s.splashActive.first)
                PlayRange(s.splashActive);
        } else
            PlayRange(s.chipActive);
        break;
    case ModeStill:
        if (IsSplash()) {
            if (frame == s.splashToActive.first || frame == s.splashActive.first)
                PlayRange(s.splashToStatic);
            else if (frame == s.splashToStatic.first || frame == s.splashStatic.first || frame == 0)
                PlayRange(s.splashStatic);
        } else if (GetBombLevel() > 0)
            PlayRange(s.bombStatic);
        else
            PlayRange(FrameRange());
        break;
    default:
        break;
    }
}

void Chip::SetAnimationMode(int event)
{
    if (!animation)
        return;
    const ChipSettings& s = Settings();
    const bool bomb = GetBombLevel() > 0;
    switch (event) {
    case 0:
        // A glint is a passing extra: bombs, splashes, active chips and those in the middle of a
        // cycle do not get one.
        if (bomb || IsSplash() || !AnimationFinished() || animationMode == ModeActive)
            return;
        animationMode = ModeGlint;
        animation->SetFirstFrame(s.chipGlow.first);
        animation->SetLastFrame(s.chipGlow.last);
        animation->Play(true);
        break;
    case 1:
        // A plain chip switches at once only from a glint; otherwise the mode alone changes, and
        // UpdateAnimation starts the active range when the current cycle ends.
        if (bomb)
            PlayRange(s.bombActive);
        else if (IsSplash())
            PlayRange(s.splashToActive);
        else if (animationMode == ModeGlint)
            PlayRange(s.chipActive);
        animationMode = ModeActive;
        break;
    case 2:
        animationMode = ModeStill;
        // A splash is left playing, so that UpdateAnimation can first run its transition back to
        // rest.
        if (bomb)
            PlayRange(s.bombStatic);
        else if (!IsSplash())
            PlayRange(FrameRange());
        break;
    default:
        break;
    }
}

std::shared_ptr<Render::Animation> Chip::GetAnimation() const
{
    return IsDead() ? nullptr : animation;
}

// ---- predicates -------------------------------------------------------------------------

bool Chip::IsSettled(bool strict) const
{
    if (strict)
        return state == StateNew || state == StateIdle || state == StateBouncing || state == StateLanded;
    return state != StateDead && state != StateEmpty;
}

int Chip::GetMotionClass() const
{
    switch (state) {
    case StateIdle:
    case StateEmpty:
    case StateFalling:
    case StateFallingIn:
    case StateFallingDiagonally:
    case StateBouncing:
    case StateLanded:
    case StateMarkedToExplode:
        return 1;
    case StateSwapping:
    case StateSwappingBack:
        return 2;
    default:
        return 0;
    }
}

bool Chip::IsGone() const
{
    // deadTime counts from StateDead on, after deathDelay has run: with a delay of 0.1 and a
    // deadTime of 0.3 seconds, the chip is gone once a little over 0.4 have passed.
    return state == StateDead && time > Settings().deadTime;
}

bool Chip::IsSwapDone(bool forward) const
{
    return state == (forward ? StateSwapFinished : StateSwapBackFinished);
}

int Chip::GetBombLevel() const
{
    return type >= TypeBomb1 && type <= TypeBomb3 ? type - 99 : 0;
}

int Chip::GetMatchColour() const
{
    // Bombs, coins and chips still marked as landing give 0, which is no colour. The finished swap
    // states do give one, so a swap can be judged before event 5 or 6 settles the chips.
    if (GetBombLevel() > 0 || IsCoin() || landing)
        return 0;
    switch (state) {
    case StateNew:
    case StateIdle:
    case StateBouncing:
    case StateLanded:
    case StateSwapFinished:
    case StateSwapBackFinished:
    case StateMarkedToExplode:
        return type;
    default:
        return 0;
    }
}

// ---- drawing chips -----------------------------------------------------------------------

void Chip::DrawAt(const FPoint& shift)
{
    if (!animation)
        return;
    // The frame is centred on the spot and then cut to whole pixels. The effects below are placed
    // at position alone, without raise or shift.
    const FPoint at = FPoint(position) + raise + shift -
                      FPoint(static_cast<float>(animation->GetFrameWidth() / 2),
                             static_cast<float>(animation->GetFrameHeight() / 2));
    animation->DrawAt(IPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(position.x), static_cast<float>(position.y), 0.0f));
    effects.Draw();
    renderDevice.PopMatrix();
}

void Chip::DrawScaled(float scale, float alpha, bool flash, float u)
{
    const Vector3 centre(static_cast<float>(Match3Field::GetCellWidth() * cell.x),
                         static_cast<float>(Match3Field::GetCellHeight() * cell.y), 0.0f);
    renderDevice.PushMatrix();
    renderDevice.Translate(centre);
    renderDevice.ScaleUniform(scale);
    renderDevice.Translate(Vector3(-centre.x, -centre.y, 0.0f));
    PushAlpha(alpha);
    DrawAt(FPoint());
    PopAlpha();
    if (flash) {
        renderDevice.SetBlendMode(2);
        // The second pass peaks at alpha 0.5 when u is 0.5 and is over at 1.
        PushAlpha(0.5f * std::sin(kPi * Clamp01(u)));
        DrawAt(FPoint());
        PopAlpha();
        renderDevice.SetBlendMode(0);
    }
    renderDevice.PopMatrix();
}

void Chip::Draw()
{
    const ChipSettings& s = Settings();
    switch (state) {
    case StateIdle:
        DrawAt(FPoint());
        break;
    case StateAppearing: {
        const float u = PhaseOf(time, s.appearanceTime);
        DrawScaled(s.scaleAppearance.GetValue(u), Clamp01(s.alphaAppearance.GetValue(u)), true, u);
        break;
    }
    case StateDead:
        PushAlpha(Clamp01(s.alphaDisappearance.GetValue(1.0f)));
        DrawAt(FPoint());
        PopAlpha();
        break;
    case StateFalling:
    case StateFallingDiagonally:
        DrawAt(moveOffset * progress);
        break;
    case StateFallingIn:
        // alphaBorn is read against progress and not time, so the fade keeps step with the speed
        // of the fall.
        PushAlpha(Clamp01(s.alphaBorn.GetValue(progress)));
        DrawAt(moveOffset * progress);
        PopAlpha();
        break;
    case StateReborn:
        PushAlpha(Clamp01(s.alphaAppearance.GetValue(PhaseOf(time, s.rebornTime))));
        DrawAt(FPoint());
        PopAlpha();
        break;
    case StateBouncing: {
        // m eases from 0 to 1, slowly at first, and (1 - m) * sin(pi * m) is zero at both ends.
        // Halfway through the time m is 0.29 and the chip stands at 0.56 of the hop's height. The
        // result is stored in raise, where Update finds it if the bounce is cut short.
        const float m = 1.0f + std::sin(3.0f * kPi / 2.0f + (kPi / 2.0f) * Clamp01(PhaseOf(time, bounceLength)));
        raise = moveOffset * ((1.0f - m) * std::sin(kPi * m));
        DrawAt(FPoint());
        break;
    }
    case StateEndLevelDeath: {
        const float u = PhaseOf(time, s.endLevelDie);
        // Passing 2 * u squeezes the flash into the first half: it peaks at u = 0.25 and is gone
        // from 0.5 on.
        DrawScaled(s.scaleEndLevelDie.getGlobalFrame(u), Clamp01(s.alphaEndLevelDie.getGlobalFrame(u)), true,
                   2.0f * u);
        break;
    }
    default:
        break;
    }
}

void Chip::DrawSwap(bool first)
{
    const ChipSettings& s = Settings();
    const float e = ease(Clamp01(PhaseOf(time, s.moveCellTime)), 0.4f, 0.4f);
    // The two chips scale against each other: a curve value of 1.2 draws the first at 0.8 and the
    // other at 1.2.
    const float scale = first ? 2.0f - s.scaleSwap.GetValue(e) : s.scaleSwap.GetValue(e);
    const Vector3 centre(static_cast<float>(Match3Field::GetCellWidth() * cell.x),
                         static_cast<float>(Match3Field::GetCellHeight() * cell.y), 0.0f);
    renderDevice.PushMatrix();
    renderDevice.Translate(centre);
    renderDevice.ScaleUniform(scale);
    renderDevice.Translate(Vector3(-centre.x, -centre.y, 0.0f));
    // The first chip darkens to 200 of 255 midway and is back to white at the end. The colour is
    // pushed for this chip alone, so the pop below needs the same test.
    if (first)
        PushColor(Between(Color(255, 255, 255), Color(200, 200, 200), std::sin(kPi * e)));
    DrawAt(LerpPoint(FPoint(), moveOffset, e));
    if (first)
        PopColor();
    renderDevice.PopMatrix();
}
