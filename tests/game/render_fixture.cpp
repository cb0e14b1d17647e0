// The drawing tests of the game's widgets share the render tests' offscreen
// window and device.
#include "../render/render_fixture.cpp"
