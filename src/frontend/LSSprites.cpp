/*
 * Moves and draws the living parts of the load scene: wind gusts, sprites, clouds on a circle,
 * swaying trees and leaves, a glint, particle effects and bees. Objects with a scene element read
 * it in their constructor, Update advances their phases, and Draw turns these into matrices that
 * it pops again. In the glint and the bee flight a time below 0 means waiting. LSBee2Flight owns
 * and steers its bees, while CollectBees hands them out to be drawn as ordinary scene objects.
 */
#include "frontend/LSSprites.h"

#include "core/Message.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);

void Translate(float x, float y)
{
    renderDevice.Translate(Vector3(x, y, 0.0f));
}

// The depth key every object reads.
float Bound(const LSNode* node)
{
    return LSXml::Float(node, "bound");
}

// A picture hanging by its pivot at pos, swaying by its phase.
void DrawSwaying(Render::Texture* texture, float phase, float amp, float dx, float dy, float wobbleBase, float angle,
                 const IPoint& pos, const IPoint& pivot)
{
    if (!texture)
        return;
    // The two sines run at different rates, so the swings vary in size, up to amp degrees either
    // side of wobbleBase.
    const float wobble = std::sin(phase) * amp * std::sin(2.2f * phase + 4.0f) + wobbleBase;
    const float ox = std::sin(3.0f * phase) * dx;
    const float oy = std::cos(2.4f * phase) * dy;
    renderDevice.PushMatrix();
    // The picture turns about pos + pivot: with pos (100, 200) and pivot (10, 50) that is (110,
    // 250), and drawing at -pivot brings the resting corner back to (100, 200).
    Translate(static_cast<float>(pos.x + pivot.x) + ox, static_cast<float>(pos.y + pivot.y) + oy);
    renderDevice.Rotate(kZAxis, angle + wobble);
    texture->Bind(0, 0);
    texture->Draw(IPoint(-pivot.x, -pivot.y));
    renderDevice.PopMatrix();
}

// A count of glint cells kept to 1..kMaxCells, noted when it is not.
int CellCount(const LSNode* node, const char* name, int absent)
{
    const int value = LSXml::Int(node, name, absent);
    const int kept = std::min(std::max(value, 1), LoadScreenBlick::kMaxCells);
    if (kept != value)
        LSXml::Note(node, "\"" + std::string(name) + "\" " + std::to_string(value) + " is kept to " +
                              std::to_string(kept));
    return kept;
}

} // namespace

// ---- wind -------------------------------------------------------------------------------------

LSWind::LSWind()
{
    NewGust();
}

void LSWind::Update(float dt)
{
    time += 0.9f * dt;
    // The pause adds calm after the gust. time runs at 0.9 of the clock, so a duration of 45 lasts
    // 50 seconds.
    if (time > duration + pause)
        NewGust();
}

void LSWind::NewGust()
{
    time = 0.0f;
    duration = RandomFloat(30.0f, 50.0f);
    pause = RandomFloat(2.0f, 4.0f);
    strength.Clear();
    strength.addKey(0.0f);
    // About one key for each unit of time: a duration of 30.5 gives the opening 0, 30 random keys
    // and the five of the fall, 36 in all.
    for (int key = 1; static_cast<float>(key) < duration; ++key)
        strength.addKey(RandomFloat(0.5f, 1.0f));
    for (float fall : {0.4f, 0.3f, 0.2f, 0.1f, 0.0f})
        strength.addKey(fall);
    strength.CalculateGradient(false);
}

float LSWind::Strength(float offset) const
{
    const float p = duration > 0.0f ? time / duration : 1.0f;
    // A positive offset delays the gust's start but not its end: with 0.4, b leaves 0 once p
    // passes 0.29, is 0.3 at p = 0.5 and reaches 1 together with p. In the pause p is above 1, and
    // the clamp holds b on the last key, which is 0.
    const float b = Math::Clamp(0.0f, 1.0f, p - (1.0f - p) * offset);
    return Math::Clamp(0.0f, 1.0f, strength.getGlobalFrame(b));
}

// ---- sprite -----------------------------------------------------------------------------------

LSSprite::LSSprite(const LSNode* node)
    : LSObject(Bound(node)), texture(LSXml::Texture(node, "texID")),
      position(FPoint(static_cast<float>(LSXml::Int(node, "x", 0)), static_cast<float>(LSXml::Int(node, "y", 0))))
{
    if (texture) {
        width = texture->GetBitmapRect().width;
        height = texture->GetBitmapRect().height;
    }
}

void LSSprite::Draw()
{
    if (!texture)
        return;
    PushColor(colour);
    renderDevice.PushMatrix();
    Translate(position.x, position.y);
    // Scaling and turning are done about the centre. Both moves use the same whole half, so a
    // width of 65 shifts by 32 out and back and leaves no drift.
    Translate(static_cast<float>(width / 2), static_cast<float>(height / 2));
    renderDevice.ScaleUniform(scale);
    renderDevice.Rotate(kZAxis, angle * 180.0f / kPi);
    Translate(static_cast<float>(-(width / 2)), static_cast<float>(-(height / 2)));
    texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
    PopColor();
}

// ---- cloud ------------------------------------------------------------------------------------

LSCloud::LSCloud(const LSNode* node) : LSSprite(node)
{
    centre = position + FPoint(static_cast<float>(width / 2), static_cast<float>(height / 2));
    speed = LSXml::Float(node, "speed") / 1000.0f;
    // However the picture is turned, it reaches no farther than this from its centre, so a cloud
    // beyond it is out of sight; 300 x 400 gives 250.
    halfDiagonal = std::sqrt(static_cast<float>(width) * static_cast<float>(width) +
                             static_cast<float>(height) * static_cast<float>(height)) * 0.5f;
    // Radius and phase put the centre on a circle about (kCentreX, kCentreY), so that angle 0 is
    // the place read from the file.
    radius = (centre - FPoint(kCentreX, kCentreY)).Length();
    phase = std::atan2(centre.y - kCentreY, centre.x - kCentreX);
    angle = 0.0f;
}

void LSCloud::Update(float dt)
{
    angle += dt * speed;
    centre = FPoint(kCentreX + radius * std::cos(angle + phase), kCentreY + radius * std::sin(angle + phase));
    // The swap below turns angle + phase into pi minus it, which negates the cosine and keeps the
    // sine. The side tested follows the sign of speed, so the mirrored place, out at the other
    // side, does not swap straight back. The new angle shows from the next update.
    position = centre - FPoint(static_cast<float>(width / 2), static_cast<float>(height / 2));
    // Out at one side: the mirror place about x = 512 at the same height.
    if ((speed > 0.0f && centre.x < -halfDiagonal) || (speed < 0.0f && centre.x > 1024.0f + halfDiagonal))
        angle = kPi - angle - 2.0f * phase;
}

// ---- tree -------------------------------------------------------------------------------------

LSBranch::LSBranch(const LSNode* node)
    : texture(LSXml::Texture(node, "texID")), phase(RandomFloat(0.0f, 3.0f)),
      timeScale(LSXml::Float(node, "timeScale")), amp(LSXml::Float(node, "amp")), dx(LSXml::Float(node, "dx")),
      dy(LSXml::Float(node, "dy")), pos(LSXml::Point(LSXml::RequiredChild(node, "Pos"))),
      pivot(LSXml::Point(LSXml::RequiredChild(node, "PosCenter"))), reaction(LSXml::Float(node, "reaction", 0.5f))
{
}

void LSBranch::Draw() const
{
    DrawSwaying(texture, phase, amp, dx, dy, wobbleBase, angle, pos, pivot);
}

LSTree::LSTree(const LSNode* node, LSWind* wind_) : LSSprite(node), wind(wind_)
{
    for (const LSNode* b = LSXml::Child(node, "Branch"); b; b = b->next_sibling("Branch"))
        branches.emplace_back(b);
    timeOffset = (2.0f * position.y + position.x) / 1500.0f;
}

void LSTree::Update(float dt)
{
    for (LSBranch& branch : branches)
        branch.phase += branch.timeScale * dt;
}

void LSTree::Draw()
{
    if (texture) {
        renderDevice.PushMatrix();
        Translate(position.x, position.y);
        texture->Bind(0, 0);
        texture->Draw(IPoint(0, 0));
        renderDevice.PopMatrix();
    }
    // Branches are placed in the scene and not relative to the tree, whose own matrix is already
    // popped.
    renderDevice.PushMatrix();
    for (const LSBranch& branch : branches)
        branch.Draw();
    renderDevice.PopMatrix();
}

// ---- leaves -----------------------------------------------------------------------------------

LSLeaves::LSLeaves(const LSNode* node)
    : LSObject(Bound(node)), texture(LSXml::Texture(node, "texID")), phase(RandomFloat(0.0f, 3.0f)),
      timeScale(LSXml::Float(node, "timeScale")), amp(LSXml::Float(node, "amp")), dx(LSXml::Float(node, "dx")),
      dy(LSXml::Float(node, "dy")), pos(LSXml::Int(node, "x", 0), LSXml::Int(node, "y", 0)),
      pivot(LSXml::Point(LSXml::RequiredChild(node, "PosCenter"))), reaction(LSXml::Float(node, "reaction", 3.0f))
{
}

void LSLeaves::MouseMove(const IPoint& mouse)
{
    const int lx = mouse.x - pos.x;
    const int ly = mouse.y - pos.y;
    const IRect r = texture ? texture->GetBitmapRect() : IRect();
    // This tests the resting rectangle, without sway or swing. The last two positions are kept
    // because Update pushes by the step between them.
    mouseOver = lx > 0 && lx < r.width && ly > 0 && ly < r.height;
    previousMouse = lastMouse;
    lastMouse = mouse;
}

void LSLeaves::Update(float dt)
{
    phase += timeScale * dt;
    // Long steps are cut to 0.01 seconds, which limits how far one step can overshoot. The sway
    // above takes the full dt, so below 100 updates a second the swing runs slower than the sway.
    const float h = std::min(dt, 0.01f);
    if (mouseOver)
        velocity += static_cast<float>(lastMouse.x - previousMouse.x) * push * h * 1000.0f;
    // offset is the swing as a share of maxAngle, from -1 to 1. A velocity of 10 with reaction 3
    // moves it by 0.015 in a full step.
    offset += h * velocity * 0.05f * reaction;
    const float s = std::sin(std::fabs(angle) * kPi / 180.0f);
    // The pull back takes its sign from offset and its size from the angle of the last update; the
    // 0.01 keeps some pull near the middle, where the sine vanishes.
    velocity += static_cast<float>(Math::Sign(-offset)) * spring * h * 500.0f * (s + 0.01f);
    velocity += static_cast<float>(Math::Sign(-velocity)) * friction * h * 5.0f;
    // At either end the leaves stop dead, so no velocity builds up against the limit.
    if (std::fabs(offset) > 1.0f) {
        offset = static_cast<float>(Math::Sign(offset));
        velocity = 0.0f;
    }
    angle = maxAngle * offset;
}

void LSLeaves::Draw()
{
    DrawSwaying(texture, phase, amp, dx, dy, wobbleBase, angle, pos, pivot);
}

// ---- glint ------------------------------------------------------------------------------------

LoadScreenBlick::LoadScreenBlick(const LSNode* node)
    : LSObject(Bound(node)), rows(CellCount(node, "row", 20)), cols(CellCount(node, "col", 60)),
      alphaReal(LSXml::Int(node, "alpha_real", 0)), alphaAdd(LSXml::Int(node, "alpha_add", 255)),
      position(LSXml::Float(node, "x", 0.0f), LSXml::Float(node, "y", 0.0f), 0.0f),
      timeScale(LSXml::Float(node, "time_scale")), pauseDown(LSXml::Float(node, "pause_down")),
      pauseUp(LSXml::Float(node, "pause_up")), pauseStart(LSXml::Float(node, "pause_start")),
      texture(LSXml::Texture(node, "texID"))
{
}

void LoadScreenBlick::Update(float dt)
{
    if (!active)
        return;
    // Below 0, t counts the pause in seconds; from 0 to 1 it is the progress of the glint, so a
    // time_scale of 0.5 takes two seconds.
    if (t < 0.0f) {
        t += dt;
        return;
    }
    t += timeScale * dt;
    if (t > 1.0f)
        t = -RandomFloat(pauseDown, pauseUp);
}

void LoadScreenBlick::AcceptMessage(const Message& message)
{
    if (message.is("Loaded")) {
        active = true;
        t = -pauseStart;
    }
}

void LoadScreenBlick::Draw()
{
    // Written this way round, the test also stops a t that is not a number.
    if (!active || !(t >= 0.0f))
        return;
    const Color white(255, 255, 255, 255);
    renderDevice.PushMatrix();
    renderDevice.Translate(position);
    if (alphaReal > 0)
        DrawGlintGrid(texture, cols, rows, 6.0f, t, alphaReal, white, false);
    if (alphaAdd > 0)
        DrawGlintGrid(texture, cols, rows, 6.0f, t, alphaAdd, white, true);
    renderDevice.PopMatrix();
}

// The picture is cut into cols x rows cells whose corner alphas come from GlintAlpha, so the light
// lies in a diagonal band placed by t. The static vectors are shared between calls, so glints must
// be drawn from one thread.
void DrawGlintGrid(Render::Texture* texture, int cols, int rows, float width, float t, int alphaMax,
                   const Color& colour, bool additive)
{
    if (!texture || cols <= 0 || rows <= 0 || !std::isfinite(width) || !std::isfinite(t))
        return;
    texture->Bind(0, 0x202);
    if (additive)
        renderDevice.SetBlendMode(2);
    const TextureArea area = TextureAreaOf(texture);
    const FRect& r = area.rect;
    const FRect& uv = area.uv;
    const float fc = static_cast<float>(cols);
    const float fr = static_cast<float>(rows);

    // The alphas along the diagonals: corner (i, j) lies on diagonal i + j.
    // A cell whose corners are all dark adds nothing to the picture and is
    // left out: outside the band most of the picture is dark.
    static std::vector<uint32_t> alphas;
    // The highest index used is cols + rows: the last cell lies on diagonal cols + rows - 2 and
    // reads two further. The assignment also clears what the last call left, whose grid may have
    // differed.
    alphas.assign(static_cast<std::size_t>(cols + rows + 3), 0u);
    for (int n = 0; n <= cols + rows; ++n)
        alphas[static_cast<std::size_t>(n)] =
            (static_cast<uint32_t>(GlintAlpha(n, cols, rows, width, t, alphaMax)) & 0xFFu) << 24;
    const uint32_t rgb = Color(colour.red, colour.green, colour.blue, 0).ToARGB();

    // The cells are rebuilt at every draw; their memory stays for the next
    // glint.
    static std::vector<Vertex> cells;
    // This is room for a fully lit grid, 7200 vertices at 60 x 20. Skipped cells leave the tail
    // unused, so the count is taken from out.
    cells.resize(static_cast<std::size_t>(6 * cols * rows));
    Vertex* out = cells.data();
    for (int c = 0; c < cols; ++c) {
        const float x0 = Math::Lerp(r.xStart, r.xEnd, static_cast<float>(c) / fc);
        const float x1 = Math::Lerp(r.xStart, r.xEnd, static_cast<float>(c + 1) / fc);
        const float u0 = Math::Lerp(uv.xStart, uv.xEnd, static_cast<float>(c) / fc);
        const float u1 = Math::Lerp(uv.xStart, uv.xEnd, static_cast<float>(c + 1) / fc);
        for (int row = 0; row < rows; ++row) {
            const std::size_t n = static_cast<std::size_t>(c + row);
            if ((alphas[n] | alphas[n + 1] | alphas[n + 2]) == 0u)
                continue;
            const float y0 = Math::Lerp(r.yStart, r.yEnd, static_cast<float>(row) / fr);
            const float y1 = Math::Lerp(r.yStart, r.yEnd, static_cast<float>(row + 1) / fr);
            const float v0 = Math::Lerp(uv.yStart, uv.yEnd, static_cast<float>(row) / fr);
            const float v1 = Math::Lerp(uv.yStart, uv.yEnd, static_cast<float>(row + 1) / fr);
            // Corners (c, row), (c + 1, row), (c, row + 1), (c + 1, row + 1)
            // as two triangles.
            const Vertex corner[4] = {Vertex(x0, y0, 0.0f, rgb | alphas[n], u0, v0),
                                      Vertex(x1, y0, 0.0f, rgb | alphas[n + 1], u1, v0),
                                      Vertex(x0, y1, 0.0f, rgb | alphas[n + 1], u0, v1),
                                      Vertex(x1, y1, 0.0f, rgb | alphas[n + 2], u1, v1)};
            // The triangles meet along the edge from corner 1 to corner 2, which share a diagonal
            // and so an alpha; the brightness is even along the split.
            for (int k : {0, 1, 2, 1, 2, 3})
                *out++ = corner[k];
        }
    }
    // Modulated by the current colour's alpha, into the device's batch a
    // piece at a time, or through a buffer of their own when it takes none.
    const int count = static_cast<int>(out - cells.data());
    const uint32_t alpha = renderDevice.GetColorARGB() >> 24;
    // A multiple of 6, so that no cell is split between two pieces.
    const int piece = 6 * 4096;
    for (int first = 0; first < count; first += piece) {
        const int n = std::min(piece, count - first);
        if (VertexBuffer::BatchVertices(cells.data() + first, n, alpha))
            continue;
        VertexBuffer buffer;
        buffer.Resize(n);
        std::copy(cells.begin() + first, cells.begin() + first + n, buffer.GetVertices().begin());
        buffer.dirty = true;
        buffer.DrawModulated();
    }
    if (additive)
        renderDevice.SetBlendMode(0);
}

// ---- background effect ------------------------------------------------------------------------

LSBackPartition::LSBackPartition(const LSNode* node) : LSObject(Bound(node))
{
    const std::string name = LSXml::RequiredText(node, "name");
    const FPoint at(LSXml::Float(node, "x"), LSXml::Float(node, "y"));
    if (name.empty())
        return;
    effect = effects.AddEffect(name);
    if (!effect)
        return;
    effect->SetPosition(at);
    effect->Reset();
    // Being there is enough; the attribute's value is not read.
    if (LSXml::Has(node, "StartAfterLoading"))
        effect->Pause();
}

LSBackPartition::~LSBackPartition()
{
    // The engine may have removed an effect that ended by itself.
    if (effects.Holds(effect))
        effect->Finish();
}

void LSBackPartition::Draw()
{
    renderDevice.PushMatrix();
    effects.Draw();
    renderDevice.PopMatrix();
}

// ---- bees -------------------------------------------------------------------------------------

HermitePath LSBee2Flight::path;
// Set to ask for a flight: the next Update clears it and starts from time 0, even in the middle of
// a flight. Being static, it is taken by whichever flight object updates first.
bool LSBee2Flight::start = false;

LSBee2::LSBee2(float amplitude_)
    : LSObject(-1200.0f), phaseSpeed(RandomFloat(0.7f, 1.3f) * 3.0f), amplitude(amplitude_)
{
    body.LoadTextures();
    eyes.SetLookMode(position, position, 1);
    eyes.SetBlinkMode(true, 0);
    eyes.EnableBlink(false);
    body.SetStateDelay(0.08f);
    body.SetShowFlag(false);
    body.UpdateWingState(0.0f, 1.0f);
}

void LSBee2::Fly(float dt, const Vector3& target, float fade)
{
    // The bee swerves about its target by up to 20 units sideways and 40 * amplitude * fade up and
    // down.
    position.x = target.x + 20.0f * std::sin(phase) * std::sin(0.134f * phase + 0.34f);
    position.y = target.y + 40.0f * amplitude * fade * std::sin(0.9123f * phase) * std::sin(0.34f * phase + 0.34f);
    // The depth key follows the path, so the bee's place among the scene's objects changes as it
    // flies.
    bound = target.z;
    phase += phaseSpeed * dt;
    eyes.Update(dt, Vector3(target.x, target.y, 0.0f));
    body.Update(dt, previousTargetX, target.x);
    previousTargetX = target.x;
}

void LSBee2::Draw()
{
    // A parked bee sits near x = -1000, and a swerve of 20 cannot bring it back into view.
    if (position.x < -100.0f)
        return;
    renderDevice.PushMatrix();
    // Depth is the bee's bound; the picture itself lies in the screen plane.
    Translate(position.x, position.y);
    // Nearer bees are larger: bound 1000 gives 0.6, 0 gives 0.8 and -999 almost 1.
    renderDevice.ScaleUniform(0.6f + 0.4f * (1000.0f - bound) / 2000.0f);
    body.Draw();
    eyes.Draw(body.GetWingOpen());
    renderDevice.PopMatrix();
}

void LSBee2Flight::Load(const LSNode* node)
{
    // This destroys the old bees, so pointers handed out by an earlier CollectBees must no longer
    // be used.
    bees.clear();
    count = 2;
    scaleX = 1.0f;
    float amplitude = 1.0f;
    if (node) {
        const int asked = LSXml::Int(node, "bee_count", 2);
        count = std::min(std::max(asked, 0), kMaxBees);
        if (count != asked)
            LSXml::Note(node, "\"bee_count\" " + std::to_string(asked) + " is kept to " + std::to_string(count));
        scaleX = LSXml::Float(node, "scale_x", 1.0f);
        amplitude = LSXml::Float(node, "scale_y", scaleX);
    }
    for (int i = 0; i < count; ++i)
        bees.emplace_back(new LSBee2(amplitude));
}

void LSBee2Flight::CollectBees(std::vector<LSObject*>& objects) const
{
    for (const std::unique_ptr<LSBee2>& bee : bees)
        objects.push_back(bee.get());
}

void LSBee2Flight::Update(float dt)
{
    if (start) {
        start = false;
        time = 0.0f;
    }
    if (time < 0.0f)
        return;
    time += dt;
    if (time >= kFlightTime) {
        time = kIdle;
        // Parks the bees far off the picture, where their Draw skips them.
        for (const std::unique_ptr<LSBee2>& bee : bees)
            bee->Fly(dt, Vector3(-1000.0f, -1000.0f, -1000.0f), 1.0f);
        return;
    }
    if (bees.empty())
        return;
    const float n = static_cast<float>(bees.size());
    float u = time / kFlightTime;
    float step = (1.0f / 28.0f) / n;
    for (std::size_t i = 0; i < bees.size(); ++i) {
        Vector3 p = path.GetPoint(ease(u, 0.7f, 0.3f));
        // Keeps a flying bee's depth above the -1000 of a parked one.
        p.z = std::max(p.z, -999.0f);
        // With four bees fade is 1, 0.75, 0.5 and 0.25, so the later ones swerve less in height.
        bees[i]->Fly(dt, p, 1.0f - static_cast<float>(i) / n);
        // The gap to the next bee widens down the line: with four bees, scaleX 1 and the leader at
        // 0.5, the others are at about 0.491, 0.479 and 0.4625. Early in the flight the clamp
        // holds the late bees at the path's start.
        u = std::max(0.0f, u - scaleX * step);
        step += (1.0f / 70.0f) / n;
    }
}
