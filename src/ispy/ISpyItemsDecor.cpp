/*
 * Animates the scenery that moves by itself. Settings come from the XML attributes in the
 * constructors; for the moving pictures Update turns elapsed time into a stored pose, and
 * DrawTexture draws the picture in that pose. The wind and the tree bend a grid of vertices:
 * LayMesh spreads it over the picture at construction, Update displaces the vertices, DrawMesh
 * draws them and OffsetOf reads the displacement back. The cloud needs no grid, just an angle and
 * a radius, and the constant effect draws its particles before or after its picture.
 */
#include "ispy/ISpyItemsDecor.h"

#include "ispy/ISpyKindAttributes.h"
#include "ispy/ISpyField.h"

#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

using namespace ispyattr;

namespace {

const float kPi = 3.14159265f;
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);

// Scales a random draw by 1/32768, so a draw of 16384 gives 0.5. The callers stretch the result
// over their own range.
float Fraction()
{
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

// Lays the grid over the picture's image, drawn from the item's corner.
IRect LayMesh(GridMesh& mesh, Render::Texture* texture)
{
    // Without a picture the grid is left unlaid and the rectangle is empty; the draw methods
    // return early in the same case.
    if (!texture)
        return IRect();
    const IRect image = texture->GetBitmapRect();
    FRect rect(image);
    FRect uv(0.0f, 1.0f, 0.0f, 1.0f);
    // Just the adjusted uv is used afterwards. The grid itself covers the unadjusted image
    // rectangle, which is also what the caller gets back.
    texture->AdjustRect(rect, uv);
    mesh.SetRect(image, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
    return image;
}

void DrawMesh(GridMesh& mesh)
{
    // The typed pointer picks the Draw that takes no arguments, whatever other overloads the mesh
    // has.
    void (GridMesh::*draw)() = &GridMesh::Draw;
    (mesh.*draw)();
}

FPoint OffsetOf(const GridMesh& mesh, const IRect& rect, int column, int row)
{
    const int columns = mesh.GetColumns(), rows = mesh.GetRows();
    if (column < 0 || row < 0 || column >= columns || row >= rows)
        return FPoint();
    // The displacement is the vertex's present place less its rest place. Vertices lie row by row,
    // and the rest places are spread evenly: with 20 columns over a width of 190, column 3 rests
    // at 3 * 190 / 19 = 30. The division needs at least two columns and two rows, which both
    // meshes here have.
    const Vertex& v = mesh.GetVertices()[std::size_t(row * columns + column)];
    const float restX = float(rect.x) + float(column) * float(rect.width) / float(columns - 1);
    const float restY = float(rect.y) + float(row) * float(rect.height) / float(rows - 1);
    return FPoint(v.x - restX, v.y - restY);
}

} // namespace

// ---- ISpyWind ----------------------------------------------------------------------

ISpyWind::ISpyWind(TiXmlElement* element, ISpyField* field)
    : ISpyPurchase(element, field), mesh(kColumns, kRows, true)
{
    TiXmlElement* a = Attributes(element);
    waveX1 = Float(a, "scale_x_1", 1.0f);
    waveY1 = Float(a, "scale_y_1", 1.0f);
    waveX2 = Float(a, "scale_x_2", 1.0f);
    waveY2 = Float(a, "scale_y_2", 1.0f);
    // The base constructor has already set the texture. The rectangle is kept because VertexOffset
    // measures the rest places from it.
    meshRect = LayMesh(mesh, texture);
    timeScale1 = Float(a, "time_scale_1", 1.0f);
    timeScale2 = Float(a, "time_scale_2", 1.0f);
    turnAmplitude = Float(a, "amplitude_rotate", 0.0f);
    turnTimeScale = Float(a, "rotate_time_scale", 1.0f);
    // The picture turns about its corner unless a pivot is given.
    if (Has(a, "offset_rotate_x"))
        pivot = Vector3(Place(Float(a, "offset_rotate_x", 0.0f)), Place(Float(a, "offset_rotate_y", 0.0f)), 0.0f);
}

void ISpyWind::Update(float dt)
{
    ISpyPurchase::Update(dt);
    time += dt;
    // Two clocks with their own scales: A drives the quick ripple through E, B the slow drift
    // through C and D.
    const float A = timeScale1 * time;
    const float B = time * timeScale2;
    const float C = 0.23f - 0.01f * B;
    const float D = 0.05f * B;
    const float E = 1.5f * A;
    // The outer rows and the last column stay where they are.
    for (int i = 1; i <= kRows - 2; ++i)
        for (int j = 0; j <= kColumns - 2; ++j) {
            // The phase grows by half a radian per row and per column, so the ripple runs
            // diagonally and vertices with equal i + j move together.
            const float g = static_cast<float>(i + j) * 0.5f;
            const float h = g + E;
            // waveX1 is both an amplitude and a phase. With all scales at 1 the sideways shift
            // stays within 1.1 + 8.1 = 9.2.
            const float x = 1.1f * waveX1 * std::cos(h) + 8.1f * waveX2 * std::sin(g - D + waveX1);
            // The second term does not depend on the vertex, so it lifts all the moving ones
            // alike, by at most waveY2.
            const float y = 1.1f * waveY1 * std::sin(h) + waveY2 * std::sin(waveY1 + C);
            mesh.SetVertexOffset(j, i, x, y, 0);
        }
    const float R = turnTimeScale * time;
    // The sines add up to at most 3, so an amplitude of 2 keeps the turn within 6 degrees. The
    // default amplitude of 0 means no turn.
    turn = (std::sin(R + waveY1) - 2.0f * std::sin(0.53f * R + waveX1)) * turnAmplitude;
}

void ISpyWind::DrawTexture()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    // The pivot is moved to the origin, the turn applied and the pivot moved back; the call
    // nearest the drawing acts on the vertices first.
    renderDevice.Translate(pivot);
    renderDevice.Rotate(kZAxis, turn);
    renderDevice.Translate(-pivot);
    texture->Bind(0, 0);
    DrawMesh(mesh);
    renderDevice.PopMatrix();
}

bool ISpyWind::HitTest(const IPoint& point)
{
    IPoint pixel;
    if (texture && PicturePoint(point, pixel)) {
        // The cloth as it waves: turned about its pivot, and moved by its
        // waves up to the farthest vertex.
        const FPoint q = (FPoint(pixel) - FPoint(pivot.x, pivot.y)).Rotated(-turn * kPi / 180.0f) +
                         FPoint(pivot.x, pivot.y);
        // The largest displacement on either axis widens the picture's rectangle on all sides.
        // With a reach of 9, q.x may lie between -9 and the width plus 9. Transparent pixels
        // inside that rectangle count as hits too.
        float reach = 0.0f;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const FPoint d = VertexOffset(column, row);
                reach = std::max(reach, std::max(std::fabs(d.x), std::fabs(d.y)));
            }
        if (q.x > -reach && q.x < static_cast<float>(texture->textureWidth) + reach && q.y > -reach &&
            q.y < static_cast<float>(texture->textureHeight) + reach)
            return true;
    }
    return ISpyItem::HitTest(point);
}

FPoint ISpyWind::VertexOffset(int column, int row) const
{
    return OffsetOf(mesh, meshRect, column, row);
}

// ---- ISpyTree ----------------------------------------------------------------------

ISpyTree::ISpyTree(TiXmlElement* element, ISpyField* field)
    : ISpyItem(element, field), mesh(2, kRows, true)
{
    // Without a picture both sizes stay 0, and Update then works out zero offsets.
    if (texture) {
        width = texture->imageWidth;
        height = texture->imageHeight;
    }
    LayMesh(mesh, texture);
}

// The share follows 1 - cos over a quarter turn, so it grows faster towards the top. Row 3 has w =
// 0.8, bent = 0.67 and a share of 0.5; row 4 has w = 1 and takes the whole bend.
float ISpyTree::RowFactor(int row)
{
    const float w = static_cast<float>(row + 1) / 5.0f;
    const float bent = w < 0.4f ? 0.4f : (w - 0.4f) / 0.6f;
    return 1.0f - std::cos(bent * kPi / 2.0f);
}

void ISpyTree::Update(float dt)
{
    time += dt;
    // A sway of up to 3 degrees with a period of about 8 seconds, which the slower sine below
    // swells and dies away over about 23 seconds. The bend is in radians for Rotated.
    const float A = 3.0f * std::sin(0.8f * time + 0.3234f);
    const float bend = A * std::sin(0.34f * 0.8f * time) * kPi / 180.0f;
    const FPoint centre(static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f);
    // Each row follows the picture's upper corners turned about its centre,
    // by its share.
    const FPoint corners[2] = {FPoint(0.0f, static_cast<float>(height)) - centre,
                               FPoint(static_cast<float>(width), static_cast<float>(height)) - centre};
    for (int i = 0; i < kRows; ++i) {
        const float f = RowFactor(i);
        for (int column = 0; column < 2; ++column) {
            const FPoint v = corners[column];
            // At the full 3 degrees the upper corners of a picture 300 high shift about 8 pixels
            // sideways, and row 3 takes half of that.
            const FPoint offset = (v.Rotated(bend) - v) * f;
            mesh.SetVertexOffset(column, i, offset.x, offset.y, 0);
        }
    }
}

void ISpyTree::DrawTexture()
{
    if (!texture)
        return;
    texture->Bind(0, 0);
    DrawMesh(mesh);
}

FPoint ISpyTree::VertexOffset(int column, int row) const
{
    return OffsetOf(mesh, IRect(0, 0, width, height), column, row);
}

// ---- ISpyCloud ---------------------------------------------------------------------

ISpyCloud::ISpyCloud(TiXmlElement* element, ISpyField* field)
    : ISpyItem(element, field)
{
    TiXmlElement* a = Attributes(element);
    std::string missing;
    for (const char* name : {"angleBegin", "angleEnd", "heightBegin", "heightEnd"})
        if (!Has(a, name))
            missing += std::string(missing.empty() ? "" : ", ") + name;
    if (!missing.empty())
        Log(objectId, "is a cloud without " + missing + "; 0 is used");
    angleBegin = Float(a, "angleBegin", 0.0f);
    angleEnd = Float(a, "angleEnd", 0.0f);
    radiusBegin = Float(a, "heightBegin", 0.0f);
    radiusEnd = Float(a, "heightEnd", 0.0f);
    // The cloud starts anywhere along its arc, not at the beginning of it.
    arcAngle = angleBegin + Fraction() * (angleEnd - angleBegin);
    arcRadius = radiusBegin + Fraction() * (radiusEnd - radiusBegin);
    speed = 1.2f * Fraction() + 0.3f;
    if (Has(a, "scale"))
        speed *= Float(a, "scale", 1.0f);
    // Without the attribute the centre stays at its default depth of 450.
    if (const char* depth = a ? a->Attribute("heightDown") : nullptr)
        centreDepth = Place(StringToFloat(depth));
}

void ISpyCloud::Update(float dt)
{
    ISpyItem::Update(dt);
    arcAngle += dt * speed;
    // The angle only grows, so the arc ends at angleEnd. The next round gets a new radius and
    // speed and starts up to 30 degrees before angleBegin.
    if (arcAngle > angleEnd) {
        // Round again, from a little before the start.
        arcAngle = (angleBegin - 30.0f) + Fraction() * 30.0f;
        arcRadius = radiusBegin + Fraction() * (radiusEnd - radiusBegin);
        speed = 0.7f * Fraction() + 0.6f;
        // With the centre that deep, an arc that reaches the screen has a radius over 2000, where
        // one degree is 35 pixels or more. A tenth of the speed keeps the drift slow.
        if (centreDepth > 2000.0)
            speed /= 10.0f;
    }
}

void ISpyCloud::DrawTexture()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    // At angle 0 the middle of the picture stands straight above the arc's centre, at x 512 and y
    // arcRadius - centreDepth: a radius of 900 and a depth of 450 give y 450.
    renderDevice.Translate(Vector3(512.0f, -static_cast<float>(centreDepth), 0.0f));
    renderDevice.Rotate(kZAxis, -arcAngle);
    renderDevice.Translate(Vector3(0.0f, arcRadius, 0.0f));
    renderDevice.Translate(Vector3(-static_cast<float>(texture->textureWidth / 2),
                                   -static_cast<float>(texture->textureHeight / 2), 0.0f));
    texture->Bind(0, 0);
    texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

// ---- ISpyConstEffect ---------------------------------------------------------------

ISpyConstEffect::ISpyConstEffect(TiXmlElement* element, ISpyField* field)
    : ISpyPurchase(element, field)
{
    TiXmlElement* a = Attributes(element);
    effectAt = FPoint(static_cast<float>(PlaceInt(Int(a, "x", 0))), static_cast<float>(PlaceInt(Int(a, "y", 0))));
    // The value must be exactly "true"; anything else draws the particles over the picture.
    behind = Text(a, "back") == "true";
    const std::string effectName = Text(a, "eff_name");
    if (effectName.empty()) {
        Log(objectId, "is a constant effect without \"eff_name\"; only its picture is shown");
        return;
    }
    if (ParticleEffect* effect = burning.AddEffect(effectName)) {
        effect->SetPosition(effectAt);
        effect->Reset();
    } else {
        Log(objectId, "names the effect \"" + effectName + "\", which the library does not have");
    }
}

void ISpyConstEffect::DrawTexture()
{
    // What is drawn later covers what came before, so the order alone decides whether the effect
    // is behind.
    if (behind) {
        burning.Draw();
        ISpyItem::DrawTexture();
    } else {
        ISpyItem::DrawTexture();
        burning.Draw();
    }
}
