// The glint that sweeps over a picture: a soft bright diagonal band drawn
// additively on top of a picture already drawn.
#pragma once

#include "core/Types.h"

namespace Render {
class Texture;
}

// Draws the glint over the texture's image at (0, 0) as a grid of columns ×
// rows cells. The band is `span` wide in phase units (10 is about a fifth of
// the diagonal) and crosses from the first corner to the opposite one as the
// phase runs from 0 to 1; `maxAlpha` (0..255) is its brightest alpha and the
// colour's red, green and blue its colour. Nothing for a null texture or an
// empty grid.
void DrawTextureBlick(Render::Texture* texture, int columns, int rows, float span, float phase, int maxAlpha,
                      const Color& color);
