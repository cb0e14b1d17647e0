/*
 * Binds the texture in its modulating mode first, because DrawGlintCells takes only the texture's
 * area and so draws with whatever is bound at stage 0.
 */
#include "controls/TextureBlick.h"

#include "render/Draw2D.h"
#include "render/Texture.h"

namespace {
// Stage 0 modulates the texture by the corner colours.
const int kCombineModulate = 0x202;
} // namespace

void DrawTextureBlick(Render::Texture* texture, int columns, int rows, float span, float phase, int maxAlpha,
                      const Color& color)
{
    if (!texture || columns <= 0 || rows <= 0)
        return;
    texture->Bind(0, kCombineModulate);
    DrawGlintCells(TextureAreaOf(texture), columns, rows, span, phase, maxAlpha, color);
}
