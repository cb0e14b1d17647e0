/*
 * Builds the background's sprites from their XML elements, then moves and draws them. The reading
 * helpers accept a null element and fall back to defaults, so constructors can pass on whatever a
 * lookup returned without testing it. Update advances state such as a position, a waiting time or
 * a running time, and Draw works out the picture from that state. The sprites share one render
 * device, so a Draw that changes its matrix, colour or mode sets it back before returning.
 */
#include "match3/background/BackSprites.h"

#include "base/ColorUtils.h"

#include "core/IResourceManager.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <cmath>

// ---- reading elements -----------------------------------------------------------------------

namespace BackXml {

// A null element counts as one without attributes. FonStrip relies on this: with no ColorsMin
// child its three channels are read from null and come out as 0.
const char* Attribute(const BackNode* node, const char* name)
{
    if (!node)
        return nullptr;
    const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
    return attribute ? attribute->value() : nullptr;
}

std::string Text(const BackNode* node, const char* name)
{
    const char* text = Attribute(node, name);
    return text ? std::string(text) : std::string();
}

int Int(const BackNode* node, const char* name, int def)
{
    const char* text = Attribute(node, name);
    int value = def;
    if (!text || !Core::ScanInt(text, value))
        return def;
    return value;
}

float Float(const BackNode* node, const char* name, float def)
{
    const char* text = Attribute(node, name);
    float value = def;
    if (!text || !Core::ScanFloat(text, value))
        return def;
    return value;
}

const BackNode* Child(const BackNode* node, const char* name)
{
    return node ? node->first_node(name) : nullptr;
}

Render::Texture* Texture(const BackNode* node, const char* name)
{
    const char* id = Attribute(node, name);
    if (!id || !*id)
        return nullptr;
    return Core::resourceManager.GetTexture(id);
}

} // namespace BackXml

namespace {

float TextureWidth(Render::Texture* texture)
{
    return texture ? static_cast<float>(texture->GetTextureRect().width) : 0.0f;
}

void ReadObjectAttributes(M3BackObject& object, const BackNode* node)
{
    object.texture = BackXml::Texture(node, "texID");
    object.position = FPoint(BackXml::Float(node, "x"), BackXml::Float(node, "y"));
    object.yBound = static_cast<float>(BackXml::Int(node, "yBound"));
}

} // namespace

// ---- still picture ----------------------------------------------------------------------------

M3BackObject::M3BackObject(const BackNode* node)
{
    ReadObjectAttributes(*this, node);
}

void M3BackObject::Draw()
{
    if (!texture)
        return;
    texture->Bind();
    texture->DrawAtF(position);
}

// ---- drifting cloud ---------------------------------------------------------------------------

M3BackCloud::M3BackCloud(const BackNode* node) : M3BackObject(node), speed(BackXml::Float(node, "speed"))
{
}

void M3BackCloud::Update(float dt)
{
    const float x = position.x + dt * speed;
    // The width less 10 decides when the cloud wraps. With a 210 wide picture w is 200: a leftward
    // cloud jumps to 1024 once x is below -200, a rightward one to -200 once x is above 1224. A
    // speed of 0 matches neither case and the cloud stays where it is.
    const float w = TextureWidth(texture) - 10.0f;
    if (speed < 0.0f && x + w < 0.0f)
        position.x = 1024.0f;
    else if (speed > 0.0f && x - w > 1024.0f)
        position.x = -w;
    else
        position.x = x;
}

// ---- cloud shadow -----------------------------------------------------------------------------

CloudShade::CloudShade(const BackNode* node)
    : M3BackObject(node), speed(BackXml::Float(node, "speed")), colour(0, 0, 0, BackXml::Int(node, "alpha"))
{
    // A speed of 0 would meet neither exit test in Update, so the shadow would never move or
    // restart.
    if (speed == 0.0f)
        speed = 0.1f;
    Restart(RandomFloat(0.0f, 1.0f));
}

// Rolls the scale first, because the size and the starting place follow from it. A 200 x 100
// picture at scale 4 becomes 800 x 400: moving right it starts at x = -800, just outside the left
// edge, and its y falls between -120 and -40. This replaces the x and y read from the element.
void CloudShade::Restart(float newDelay)
{
    delay = newDelay;
    scale = RandomFloat(3.0f, 5.0f);
    const IRect image = texture ? texture->GetBitmapRect() : IRect();
    width = static_cast<float>(image.width) * scale;
    height = static_cast<float>(image.height) * scale;
    position.x = speed > 0.0f ? -width : 1024.0f;
    position.y = -height * RandomFloat(0.1f, 0.3f);
}

void CloudShade::Update(float dt)
{
    // While waiting the shadow is still drawn, but Restart left it beyond the edge, so nothing
    // shows. The call that uses up the delay does not move it yet.
    if (delay > 0.0f) {
        delay -= dt;
        return;
    }
    position.x += dt * speed;
    if ((speed > 0.0f && position.x > 1024.0f) || (speed < 0.0f && position.x < -width))
        Restart(RandomFloat(90.0f, 150.0f));
}

void CloudShade::Draw()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(position.x, position.y, 0.0f));
    renderDevice.ScaleUniform(scale);
    PushColor(colour);
    texture->Bind();
    texture->DrawAtF(FPoint(0.0f, 0.0f));
    PopColor();
    renderDevice.PopMatrix();
}

// ---- particle effect --------------------------------------------------------------------------

M3BackPartition::M3BackPartition(const BackNode* node)
{
    // The base is default-constructed, so place and depth are read here; texture stays null, since
    // the effect is the only picture.
    position = FPoint(BackXml::Float(node, "x"), BackXml::Float(node, "y"));
    yBound = static_cast<float>(BackXml::Int(node, "yBound"));
    const std::string name = BackXml::Text(node, "name");
    effect = effects.AddEffect(name);
    if (effect) {
        effect->SetPosition(position);
        effect->Reset();
    }
}

void M3BackPartition::Draw()
{
    if (!effect)
        return;
    renderDevice.PushMatrix();
    effects.Draw();
    renderDevice.PopMatrix();
}

// ---- water --------------------------------------------------------------------------------------

FonWater::FonWater(const BackNode* node)
    : name(BackXml::Text(node, "name")),
      waveTexture(BackXml::Texture(node, "tex")),
      backTexture(BackXml::Texture(node, "texFon")),
      colour(40, 40, 60, 190),
      sX1(BackXml::Float(node, "sX1")),
      sY1(BackXml::Float(node, "sY1")),
      sX2(BackXml::Float(node, "sX2")),
      sY2(BackXml::Float(node, "sY2")),
      sX3(BackXml::Float(node, "sX3")),
      sY3(BackXml::Float(node, "sY3")),
      scale(BackXml::Float(node, "Scale")),
      speed(BackXml::Float(node, "Speed", 1.0f)),
      width(BackXml::Float(node, "w")),
      height(BackXml::Float(node, "h"))
{
    if (waveTexture) {
        waveTexture->SetFilter(1);
        waveTexture->SetAddressMode(0);
    }
    // The opacity sits on the water element itself, not on its Color child. Without a Color child
    // the built-in tint stays and Alpha is ignored; with one, a missing Alpha reads as 0.
    if (const BackNode* tint = BackXml::Child(node, "Color"))
        colour = Color(BackXml::Int(tint, "r"), BackXml::Int(tint, "g"), BackXml::Int(tint, "b"),
                       BackXml::Int(node, "Alpha"));
    if (const BackNode* pos = BackXml::Child(node, "Pos"))
        position = FPoint(static_cast<float>(BackXml::Int(pos, "x")), static_cast<float>(BackXml::Int(pos, "y")));
}

void FonWater::Update(float dt)
{
    time += speed * dt;
}

void FonWater::Draw()
{
    if (backTexture) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(position.x, position.y, 0.0f));
        backTexture->Bind();
        backTexture->DrawAtF(FPoint(0.0f, 0.0f));
        renderDevice.PopMatrix();
    }
    if (!waveTexture)
        return;
    waveTexture->Bind();
    PushColor(colour);
    // This push is made before the switch to texture mode, so its pop has to wait until world mode
    // is back.
    renderDevice.PushMatrix();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeTexture0);
    renderDevice.SetBlendMode(2);
    FRect uv(0.0f, 1.0f, 0.0f, 1.0f);
    renderDevice.AdjustBoundTextureRect(uv);
    // Each layer's texture offset grows with time from its own start, so the three do not coincide
    // at time 0. With sX1 = 0.1 and time = 10 the first layer's u offset is 0.1 * 10 + 0.7 = 1.7.
    const float offsets[3][2] = {{sX1 * time + 0.7f, sY1 * time + 3.5f},
                                 {sX2 * time + 2.6f, sY2 * time + 1.0f},
                                 {sX3 * time, sY3 * time}};
    for (const auto& offset : offsets) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(offset[0], offset[1], 0.0f));
        renderDevice.ScaleUniform(scale);
        DrawFloatRectUV(position.x, position.y, width, height, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
        renderDevice.PopMatrix();
    }
    // Clears the texture matrix while its mode is still selected; once world mode is back, the
    // same call would wipe the world matrix instead.
    renderDevice.LoadIdentity();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.SetBlendMode(0);
    renderDevice.PopMatrix();
    PopColor();
}

// ---- colour strip -------------------------------------------------------------------------------

FonStrip::FonStrip(const BackNode* node)
    : name(BackXml::Text(node, "name")),
      scale1(BackXml::Float(node, "Scale1")),
      scale2(BackXml::Float(node, "Scale2")),
      speed1(BackXml::Float(node, "Speed1")),
      speed2(BackXml::Float(node, "Speed2")),
      ySpeed(BackXml::Float(node, "ySpeed"))
{
    int keys = 0;
    if (const BackNode* list = BackXml::Child(node, "Keys"))
        for (const BackNode* key = list->first_node("Key"); key && keys < kMaxKeys; key = key->next_sibling("Key")) {
            ribbon.AddKey(BackXml::Float(key, "x"), BackXml::Float(key, "y"), BackXml::Float(key, "Height"));
            ++keys;
        }
    ribbon.sweepWidth = 1.0f;
    ribbon.Build(50);
    const int alpha = BackXml::Int(node, "alpha");
    const BackNode* low = BackXml::Child(node, "ColorsMin");
    const BackNode* high = BackXml::Child(node, "ColorsMax");
    lowerColour = Color(BackXml::Int(low, "r"), BackXml::Int(low, "g"), BackXml::Int(low, "b"), alpha);
    upperColour = Color(BackXml::Int(high, "r"), BackXml::Int(high, "g"), BackXml::Int(high, "b"), alpha);
    texture = BackXml::Texture(node, "Texture");
    if (texture) {
        texture->SetFilter(1);
        texture->SetAddressMode(0);
    }
}

void FonStrip::Update(float dt)
{
    time += dt;
}

Color FonStrip::CurrentColor() const
{
    // Maps the sine from -1..1 to a weight of 0..1. Time 0 gives 0.5, halfway between the colours,
    // and a full pulse takes 2 pi, about 6.3 seconds.
    return InterpolateColor(lowerColour, upperColour, (std::sin(time) + 1.0f) * 0.5f);
}

void FonStrip::Draw()
{
    if (!texture || ribbon.segmentCount < 1)
        return;
    texture->Bind();
    const Color c = CurrentColor();
    // The layer's speed also scales its bobbing. With ySpeed = 10 and sin(time) = 1 the swing is
    // -10, and a layer of speed 0.5 is moved down by 5.
    const float swing = -std::sin(time) * ySpeed;
    const float scales[2] = {scale1, scale2};
    const float speeds[2] = {speed1, speed2};
    for (int layer = 0; layer < 2; ++layer) {
        // Both layers reuse one ribbon, so its scale, colours and scroll speed have to be set
        // again before each drawing.
        ribbon.uScale = scales[layer];
        ribbon.SetColors(time, c);
        ribbon.scrollSpeed = speeds[layer];
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(0.0f, swing * speeds[layer], 0.0f));
        ribbon.Draw();
        renderDevice.PopMatrix();
    }
}
