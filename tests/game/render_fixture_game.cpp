// The drawing tests' window, device and pixel reads, shared with the render
// tests.
#include "../render/render_fixture.cpp"
