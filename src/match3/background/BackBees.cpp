/*
 * Flies swarms of bees along chains of 3D paths, with a state machine in each bee and a scheduler
 * in each hive. FonHive picks a path, derives a mode from its links in the chain and hands both to
 * its bees through Start. After that FonHive::Update advances the bees, and each steps through its
 * states by a timer, with NextState choosing the successor when the time is up. The next path
 * begins only when every active bee has reported its end, so early bees wait for the slowest.
 */
#include "match3/background/BackBees.h"

#include "core/IResourceManager.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>

const char* const kHiveKinds[3] = {"BeeAmer", "BeeEur", "BeeMex"};

namespace {

const float kPi = 3.14159265358979f;

float DepthScaleOf(float z)
{
    // Scale falls linearly with depth: z 0 gives 1, z 350 gives 0.5 and z 700 or more gives 0. A
    // negative z stays at 1.
    return Math::Clamp(0.0f, 1.0f, (700.0f - z) / 700.0f);
}

} // namespace

// ---- paths ----------------------------------------------------------------------------------

BeeSpline::BeeSpline(const BackNode* node)
    : fastenBegin(BackXml::Int(node, "fasten_begin", -1)),
      fastenEnd(BackXml::Int(node, "fasten_end", -1)),
      beeCount(BackXml::Int(node, "bee_count", 1)),
      name(BackXml::Text(node, "name")),
      nameNext(BackXml::Text(node, "name_next")),
      time(BackXml::Float(node, "time", 1.0f)),
      useBound(BackXml::Attribute(node, "use_bound") != nullptr)
{
    for (const BackNode* p = node->first_node("Point"); p; p = p->next_sibling("Point"))
        path.AddPointTwice(Vector3(BackXml::Float(p, "x"), BackXml::Float(p, "y"), BackXml::Float(p, "z")));
    // Runs after the last point is in, since a tangent depends on the neighbouring points.
    path.ComputeTangents(false);
}

// ---- one bee ----------------------------------------------------------------------------------

FonBee::FonBee(int beeIndex) : mesh(2, 2, true), index(beeIndex)
{
    yBound = -100.0f;
    texture = Core::resourceManager.GetTexture("bee_eye");
    if (texture) {
        const IRect image = texture->GetBitmapRect();
        width = static_cast<float>(image.width);
        height = static_cast<float>(image.height);
    }
    if (ParticleEffect* effect = effects.AddEffect("Bee")) {
        effect->SetPosition(FPoint(0.0f, 0.0f));
        effect->Reset();
    }
    StartTimer(RandomFloat(2.0f, 3.0f));
    LayPeek();
}

FonBee::~FonBee() = default;

void FonBee::StartTimer(float duration)
{
    timer.elapsed = 0.0f;
    timer.restart = 0.0f;
    timer.duration = duration;
    timer.running = true;
}

void FonBee::Start(const BeeSpline* newPath, int newMode, const Vector3& start, const Vector3& end, bool peekOut,
                   float time, bool depth)
{
    path = newPath;
    mode = newMode;
    peekFirst = peekOut;
    flightTime = time;
    followsDepth = depth;
    flying = true;
    // Modes 2 and 3 begin at the hive, with a short wait before the peek or the take-off. Modes 0
    // and 1 continue a chain in the air, so they skip both and hold at the start of the path for a
    // second.
    if (mode == 2 || mode == 3) {
        state = 2;
        StartTimer(0.2f);
    } else {
        state = 7;
        StartTimer(1.0f);
        size = 1.0f;
        fade = 1.0f;
    }
    const int r = static_cast<int>(RandomFloat(0.0f, 1.0f) * 5.0f) - 2;
    // Gives each bee its own row: indices 0 to 4 become 0, 1, 2, -2 and -1, in steps of half a
    // picture height. The column r is random, so bees may share one.
    const int j = (index + 2) % 5 - 2;
    spread = Vector3(static_cast<float>(r) * width / 10.0f, static_cast<float>(j) * height / 2.0f, 0.0f);
    // The offsets are the gaps between the wanted ends and the path's own ends. They are zero for
    // an end that is not pinned to a hive point.
    startOffset = start - path->Point(0.0f);
    endOffset = end - path->Point(1.0f);
    pos = start + spread;
    depthScale = DepthScaleOf(pos.z);
}

void FonBee::StartState(int newState)
{
    state = newState;
    switch (newState) {
    case 3:
        StartTimer(RandomFloat(3.0f, 3.5f));
        size = 0.7f;
        fade = 1.0f;
        // A negative start delays the peek by index, so the bees come out one after another: bee 2
        // waits between 0.6 and 0.9 seconds. Must follow StartTimer, which sets elapsed to zero.
        timer.elapsed = -RandomFloat(0.3f * static_cast<float>(index), 0.3f * static_cast<float>(index + 1));
        break;
    case 4:
        StartTimer(RandomFloat(0.5f, 0.7f));
        fade = 0.0f;
        size = 0.5f;
        break;
    case 5:
        // Each bee draws its own duration, which pulls the swarm apart along the shared path: a
        // flight time of 4 gives 3.2 to 4.8 seconds.
        StartTimer(RandomFloat(0.8f * flightTime, 1.2f * flightTime));
        size = 0.5f;
        fade = 1.0f;
        break;
    case 6:
        StartTimer(RandomFloat(0.5f, 0.7f));
        fade = 1.0f;
        size = 1.0f;
        break;
    default:
        break;
    }
}

// Called when the timer has run out; true means the flight is over. In modes 0 and 2 a bee that
// finishes its path stays in state 5 with its timer expired, so every later update lands here and
// answers true again until the hive calls Start. After a landing the cleared flying flag gives the
// same answer.
bool FonBee::NextState()
{
    if (!flying)
        return true;
    switch (state) {
    case 2:
        StartState(peekFirst ? 3 : 4);
        return false;
    case 3:
        StartState(4);
        return false;
    case 4:
    case 7:
        StartState(5);
        return false;
    case 5:
        if (mode == 1 || mode == 3) {
            StartState(6);
            return false;
        }
        return true;
    case 6:
        flying = false;
        return true;
    default:
        return true;
    }
}

void FonBee::LayPeek()
{
    // The mesh height and the texture range shrink together, so the picture is cut off rather than
    // squashed: with height 40 and peek 0.5 the mesh is 20 high and shows v from 0 to 0.5.
    FRect rect(0.0f, width, 0.0f, height * peek);
    FRect uv(0.0f, 1.0f, 0.0f, peek);
    if (texture)
        texture->AdjustRect(rect, uv);
    mesh.SetRect(IRect(0, 0, static_cast<int>(width), static_cast<int>(height * peek)), uv.xStart, uv.xEnd,
                 uv.yStart, uv.yEnd);
}

bool FonBee::Update(float dt, bool isActive)
{
    // An inactive bee keeps its state and timer untouched and reports its end, so it never holds
    // up the hive.
    active = isActive;
    if (!active)
        return true;
    timer.elapsed += dt;
    if (timer.elapsed > timer.duration && timer.looping)
        timer.elapsed = timer.restart;
    // A change of state uses up this update; the new state's values are first worked out on the
    // next one.
    if (timer.elapsed > timer.duration)
        return NextState();
    // A timer of no length has passed its end at once.
    const float u = timer.elapsed < 0.0f ? 0.0f : (timer.duration > 0.0f ? timer.elapsed / timer.duration : 1.0f);
    switch (state) {
    case 3: {
        // The peek runs on a scale of 0 to 70. It rises until 2, dips to zero and back once
        // between 10 and 20 (lowest at 15), dips twice between 25 and 45, and otherwise stays
        // fully out.
        const float e = 70.0f * u;
        if (e < 0.02f)
            peek = 0.0f;
        else if (e < 2.0f)
            peek = (1.0f - std::cos(e * kPi / 2.0f)) * 0.5f;
        else if (e < 10.0f)
            peek = 1.0f;
        else if (e < 20.0f)
            peek = (std::cos((e - 10.0f) * kPi / 10.0f * 2.0f) + 1.0f) * 0.5f;
        else if (e < 25.0f)
            peek = 1.0f;
        else if (e < 45.0f)
            peek = (std::cos((e - 25.0f) * kPi / 20.0f * 4.0f) + 1.0f) * 0.5f;
        else
            peek = 1.0f;
        LayPeek();
        break;
    }
    case 4:
        fade = u;
        size = 0.5f + 0.5f * u;
        // The spread shrinks to nothing as u reaches 1, so the scattered bees gather at the exact
        // point where state 5 begins. Landing does the reverse.
        pos = path->Point(0.0f) + startOffset + spread * (1.0f - u);
        break;
    case 5: {
        size = 1.0f;
        const float previousX = pos.x;
        // Blending the offsets bends the whole path gradually, so it meets both pinned ends
        // without a jump at either.
        pos = path->Point(u) + LerpVector3(startOffset, endOffset, u);
        yBound = followsDepth ? pos.z : -1000.0f;
        flipped = pos.x > previousX;
        depthScale = DepthScaleOf(pos.z);
        break;
    }
    case 6:
        fade = 1.0f - u;
        size = 1.0f - 0.5f * u;
        pos = path->Point(1.0f) + endOffset + spread * u;
        break;
    case 7:
        pos = path->Point(0.0f);
        break;
    default:
        break;
    }
    return false;
}

void FonBee::DrawPicture()
{
    if (!texture)
        return;
    PushColor(Color(204, 204, 255, 204));
    renderDevice.ScaleUniform(0.7f);
    if (flipped)
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    // Shifting by half the size after the flip keeps the mirrored picture centred on the bee.
    renderDevice.Translate(Vector3(-width / 2.0f, -height / 2.0f, 0.0f));
    texture->Bind();
    mesh.Draw();
    PopColor();
}

void FonBee::DrawEffect()
{
    if (flipped)
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    renderDevice.Translate(Vector3(0.0f, 5.0f, 0.0f));
    effects.Draw();
}

// State 2 draws nothing, so a waiting bee is invisible. State 3 shows the picture alone, state 4
// fades it out while the effect fades in, and the later states show only the effect.
void FonBee::Draw()
{
    if (!active)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(pos.x, pos.y, 0.0f));
    renderDevice.ScaleUniform(depthScale);
    if (state == 3) {
        renderDevice.PushMatrix();
        DrawPicture();
        renderDevice.PopMatrix();
    }
    if (state == 4) {
        renderDevice.PushMatrix();
        PushAlpha(1.0f - fade);
        DrawPicture();
        PopAlpha();
        renderDevice.PopMatrix();
    }
    if (state == 4 || state == 6) {
        renderDevice.PushMatrix();
        PushAlpha(fade);
        renderDevice.ScaleUniform(size * scale);
        DrawEffect();
        PopAlpha();
        renderDevice.PopMatrix();
    } else if (state == 5 || state == 7) {
        renderDevice.PushMatrix();
        DrawEffect();
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();
}

// ---- the hive ---------------------------------------------------------------------------------

FonHive::FonHive(const std::vector<BeeSpline>* begins, const std::map<std::string, BeeSpline>* named,
                 const std::vector<Vector3>* hivePoints)
    : beginPaths(begins), namedPaths(named), points(hivePoints)
{
    // The hive and its bees keep raw pointers into the path containers, so these must outlive the
    // hive and must not move their elements while it runs.
    for (int i = 0; i < kBees; ++i)
        bees.emplace_back(new FonBee(i));
    if (!beginPaths->empty())
        current = &beginPaths->front();
    NextFlight(true);
}

FonHive::~FonHive() = default;

const BeeSpline* FonHive::Follower(const BeeSpline* path) const
{
    if (!path || path->nameNext.empty() || path->nameNext == "end")
        return nullptr;
    auto it = namedPaths->find(path->nameNext);
    return it == namedPaths->end() ? nullptr : &it->second;
}

void FonHive::NextFlight(bool first)
{
    const BeeSpline* next = first ? nullptr : Follower(current);
    if (next) {
        current = next;
    } else {
        if (beginPaths->empty()) {
            current = nullptr;
            return;
        }
        const int count = static_cast<int>(beginPaths->size());
        // Scales the draw to an index: with 3 paths a draw of 16384 gives 1.5 and so path 1. The
        // min keeps the index in range should the draw reach 32768.
        const int chosen = std::min(count - 1, static_cast<int>(RandomDraw() / 32768.0f * static_cast<float>(count)));
        current = &(*beginPaths)[static_cast<std::size_t>(chosen)];
        // Set only when a chain starts, so followers fly with the bee count of the chain's first
        // path and their own count is ignored.
        activeCount = current->beeCount;
    }
    // A follower that names no path ends the chain like "end".
    int mode;
    // Mode 3 flies from the hive and back on one path, 1 lands at the end of a chain, 2 leaves the
    // hive and hands over, and 0 only passes through. Modes 1 and 3 are the ones that NextState
    // lets land.
    if (current->nameNext.empty())
        mode = 3;
    else if (!Follower(current))
        mode = 1;
    else
        mode = current->name == "begin" ? 2 : 0;

    const int pointCount = static_cast<int>(points->size());
    const bool pinnedStart = current->fastenBegin >= 0 && current->fastenBegin < pointCount;
    const bool pinnedEnd = current->fastenEnd >= 0 && current->fastenEnd < pointCount;
    startPoint = pinnedStart ? (*points)[static_cast<std::size_t>(current->fastenBegin)] : current->Point(0.0f);
    endPoint = pinnedEnd ? (*points)[static_cast<std::size_t>(current->fastenEnd)] : current->Point(1.0f);
    // One draw decides for the whole swarm, so either all its bees peek first or none does.
    const bool peekFirst = static_cast<int>(RandomFloat(0.0f, 1.0f) * 100.0f) < 50;
    const int flying = std::min(kBees, activeCount);
    for (int i = 0; i < flying; ++i)
        bees[static_cast<std::size_t>(i)]->Start(current, mode, startPoint, endPoint, peekFirst, current->time,
                                                 current->useBound);
}

void FonHive::Update(float dt)
{
    if (!current) {
        for (const std::unique_ptr<FonBee>& bee : bees)
            bee->Update(dt, false);
        return;
    }
    bool allEnded = true;
    for (int i = 0; i < kBees; ++i) {
        FonBee& bee = *bees[static_cast<std::size_t>(i)];
        if (i >= activeCount) {
            bee.Update(dt, false);
            continue;
        }
        if (!bee.Update(dt, true))
            allEnded = false;
    }
    if (allEnded)
        NextFlight(false);
}
