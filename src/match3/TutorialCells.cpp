/*
 * Keeps a set of highlights over cells and draws them in two passes, split by kind. Build looks
 * the kind up in a fixed table and adds a highlight with the picture that LoadTextures stored
 * there, so LoadTextures has to run first or the highlight draws nothing. Update advances one
 * phase shared by the whole set and deletes each highlight whose own Update returns true. MarkAll
 * only sets the flag that starts this ending.
 */
#include "match3/TutorialCells.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <cmath>

namespace {

struct KindTexture
{
    const char* kind;
    const char* texture;
    Render::Texture* loaded;
};

KindTexture kinds[] = {
    {"simple", "#cell_simple", nullptr}, {"gold", "#golden_piece", nullptr}, {"ace", "#ace", nullptr},
    {"box1", "#box_piece1", nullptr},    {"box2", "#box_piece2", nullptr},   {"box3", "#box_piece3", nullptr},
};

const KindTexture* FindKind(const std::string& kind)
{
    for (const KindTexture& k : kinds)
        if (kind == k.kind)
            return &k;
    return nullptr;
}

} // namespace

// ---- one highlight ----------------------------------------------------------------------------

CellInfo::CellInfo(const std::string& kind, const IPoint& cell, Render::Texture* texture)
    : position(cell - IPoint(22, 22)), kind(kind), texture(texture)
{
}

void CellInfo::Draw(float)
{
    if (!texture)
        return;
    PushAlpha(alpha);
    texture->Draw(position);
    PopAlpha();
}

bool CellInfo::Update(float pulse, float dt)
{
    if (!finishing) {
        alpha = pulse;
        return false;
    }
    // Counts down from the last pulse value, so a highlight caught at 0.7 goes after about 0.7
    // seconds.
    alpha -= dt;
    return alpha < 0.0f;
}

void CellInfoBlic::Draw(float phase)
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
    PushAlpha(0.5f);
    float whole = 0.0f;
    // Only the fraction of the scaled phase is passed on, so the glint repeats: phase 5 gives 1.5
    // and thus 0.5. The phase grows by 3 a second, which makes one run last about 1.1 seconds.
    DrawTextureGrid(texture, 6, 6, 3.0f, std::modf(0.3f * phase, &whole), 255, Color(255, 255, 255, 255));
    PopAlpha();
    renderDevice.PopMatrix();
}

bool CellInfoBlic::Update(float, float dt)
{
    if (!finishing) {
        alpha = std::min(alpha + dt, 1.0f);
        return false;
    }
    if (alpha > 0.0f) {
        // Three times as fast as the rise: from 1.0 this takes a third of a second.
        alpha -= 3.0f * dt;
        if (alpha < 0.0f) {
            alpha = 0.0f;
            return true;
        }
    }
    return false;
}

// ---- the set ----------------------------------------------------------------------------------

void TutorialCells::LoadTextures()
{
    for (KindTexture& k : kinds)
        k.loaded = Core::resourceManager.GetTexture(k.texture);
}

TutorialCells::~TutorialCells()
{
    RemoveFinished();
}

void TutorialCells::Reset()
{
    phase = 0.0f;
    highlights.clear();
}

void TutorialCells::Build(const std::string& kind, const IPoint& cell)
{
    const KindTexture* found = FindKind(kind);
    if (!found) {
        appLog.WriteError("Match3", "No cell highlight of the kind \"" + kind + "\"");
        return;
    }
    highlights.push_back(new CellInfoBlic(kind, cell, found->loaded));
}

void TutorialCells::MarkAll()
{
    for (CellInfo* highlight : highlights)
        highlight->finishing = true;
}

void TutorialCells::Update(float dt)
{
    phase += 3.0f * dt;
    const float pulse = 0.4f + 0.3f * std::sin(phase);
    for (auto it = highlights.begin(); it != highlights.end();) {
        if ((*it)->Update(pulse, dt)) {
            delete *it;
            // erase returns the element after the removed one, so only the other branch steps the
            // iterator.
            it = highlights.erase(it);
        } else {
            ++it;
        }
    }
}

void TutorialCells::HasSimple()
{
    // This test and the one in HasGold are opposites, so calling both draws each highlight exactly
    // once.
    for (CellInfo* highlight : highlights)
        if (highlight->kind == "gold" || highlight->kind == "simple")
            highlight->Draw(phase);
}

void TutorialCells::HasGold()
{
    for (CellInfo* highlight : highlights)
        if (highlight->kind != "gold" && highlight->kind != "simple")
            highlight->Draw(phase);
}

void TutorialCells::RemoveFinished()
{
    // The set owns its highlights through raw pointers; all are deleted here, finishing or not.
    for (CellInfo* highlight : highlights)
        delete highlight;
    highlights.clear();
}
