#include "ranch/RanchBed.h"

#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

const float kBand = 40.0f;

struct Corner
{
    float x, y;
};

// Colour `argb` with its alpha scaled by `share`.
uint32_t WithAlpha(uint32_t argb, float share)
{
    const float a = static_cast<float>(argb >> 24) * std::max(0.0f, std::min(1.0f, share));
    return (static_cast<uint32_t>(a + 0.5f) << 24) | (argb & 0x00FFFFFFu);
}

// Draws the bed's picture over triangles and soft quads given in the frame
// where the wipe starts at the bottom-left corner; `flip` mirrors them
// vertically so that it starts at the top-left corner instead.
class WipePainter
{
public:
    WipePainter(Render::Texture* picture, bool flip)
        : width(static_cast<float>(picture->imageWidth)), height(static_cast<float>(picture->imageHeight)),
          texture(picture), flipped(flip)
    {
    }

    void Triangle(Corner a, Corner b, Corner c) const
    {
        float u[3], v[3];
        Corner p[3] = {Place(a), Place(b), Place(c)};
        for (int i = 0; i < 3; ++i)
            Coordinates(p[i], u[i], v[i]);
        renderDevice.DrawTriangleUV(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, u[0], v[0], u[1], v[1], u[2], v[2]);
    }

    // The band between the boundary a-b and the outer line c-d (c beyond a,
    // d beyond b): opaque at the boundary, `outerShare` of it outside.
    void Band(Corner a, Corner b, Corner c, Corner d, float outerShare) const
    {
        const uint32_t current = renderDevice.GetColorARGB();
        const uint32_t inner = current;
        const uint32_t outer = WithAlpha(current, outerShare);
        Corner p[4] = {Place(a), Place(b), Place(c), Place(d)};
        float u[4], v[4];
        for (int i = 0; i < 4; ++i)
            Coordinates(p[i], u[i], v[i]);
        renderDevice.DrawTriangle(p[0].x, p[0].y, p[1].x, p[1].y, p[3].x, p[3].y, u[0], v[0], u[1], v[1], u[3], v[3],
                                  inner, inner, outer);
        renderDevice.DrawTriangle(p[0].x, p[0].y, p[3].x, p[3].y, p[2].x, p[2].y, u[0], v[0], u[3], v[3], u[2], v[2],
                                  inner, outer, outer);
    }

    float width, height;

private:
    Corner Place(Corner c) const { return flipped ? Corner{c.x, height - c.y} : c; }
    void Coordinates(Corner c, float& u, float& v) const
    {
        u = width > 0.0f ? c.x / width : 0.0f;
        v = height > 0.0f ? c.y / height : 0.0f;
        texture->AdjustUV(u, v);
    }

    Render::Texture* texture;
    bool flipped;
};

} // namespace

RanchBed::RanchBed(const GardenXmlNode* element, const std::string& objectName)
    : GardenWall(element, objectName), plants(children)
{
}

RanchBed::~RanchBed() = default;

void RanchBed::CollectChildren(std::vector<GardenObject*>& list)
{
    list.insert(list.end(), plants.begin(), plants.end());
}

void RanchBed::AcceptMessage(const Message& message)
{
    const char* command = message.is("SetPlantsState") ? "SetState" : message.is("StartQuest2") ? "SetRostok" : nullptr;
    if (!command)
        return;
    for (GardenObject* plant : plants)
        plant->AcceptMessage(Message(command));
}

void RanchBed::SetHighlight(uint8_t mode, float pause)
{
    highlightPause = buyPause;
    buySoundPlayed = false;
    highlightMode = mode;
    highlightProgress = 0.0f;
    ForgetEffect();
    for (GardenObject* plant : plants)
        plant->SetHighlight(mode, pause);
}

void RanchBed::DrawHighlighted()
{
    if (!texture || texture->imageWidth <= 0 || texture->imageHeight <= 0)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    texture->Bind();
    const WipePainter paint(texture, !fromLeft);
    const float w = paint.width;
    const float h = paint.height;
    renderDevice.PushClipRect(0.0f, 0.0f, w, h, 0x01010101u);

    const float t = std::max(0.0f, std::min(2.0f, 2.0f * highlightProgress));
    // The boundary runs from `a` on the bottom or right edge to `b` on the
    // top or left edge; the band lies beyond it, towards the far corner.
    Corner a, b;
    float edgeX;
    if (t < 1.0f) {
        paint.Triangle({0.0f, 0.0f}, {t * w, 0.0f}, {0.0f, t * h});
        a = {t * w, 0.0f};
        b = {0.0f, t * h};
        edgeX = t * w;
    } else {
        const float s = t - 1.0f;
        paint.Triangle({0.0f, 0.0f}, {w, 0.0f}, {0.0f, h});
        paint.Triangle({w, 0.0f}, {s * w, h}, {0.0f, h});
        paint.Triangle({w, 0.0f}, {w, s * h}, {s * w, h});
        a = {w, s * h};
        b = {s * w, h};
        edgeX = s * w;
    }
    const float g = w - edgeX < kBand ? w - edgeX : kBand;
    if (g > 0.0f) {
        // The outer line: the boundary moved g along the picture's width.
        const float dy = g * h / w;
        const Corner c = t < 1.0f ? Corner{a.x + g, a.y} : Corner{a.x, a.y + dy};
        const Corner d = t < 1.0f ? Corner{b.x, b.y + dy} : Corner{b.x + g, b.y};
        paint.Band(a, b, c, d, (kBand - g) / kBand);
    }
    renderDevice.PopClipRect();
    renderDevice.PopMatrix();
}

void RanchBed::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenObject::SaveToXml(element);
    element->SetAttribute("type", "RanchBed");
    element->SetAttribute("texID", texID.c_str());
    WriteTexturedAura(element, alphaAura, false);
}

GardenObject* CreateRanchBed(const GardenXmlNode* element, const std::string& name)
{
    return new RanchBed(element, name);
}
