/*
 * Widens the projection and viewport on wide displays and draws the side bars and extra background
 * pictures that reach into the strips. DrawSideBars opens and closes the wide mode itself, while
 * BackgroundLayers::Draw leaves that to its caller. Textures are held as plain pointers borrowed
 * from the resource manager.
 */
#include "controls/WideScreen.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Math.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <string>

bool IsWideScreen()
{
    return renderDevice.IsWideScreen();
}

void BeginWideScreenDraw()
{
    if (!IsWideScreen())
        return;
    float xStart, xEnd, yStart, yEnd;
    renderDevice.GetScreenRect(xStart, xEnd, yStart, yEnd);
    // The rectangle gives the logical screen's edges within the display, so with equal strips the
    // sum is the full width: edges at 171 and 1195 make 1366. The shift by xStart then puts
    // logical x = 0 back at 171.
    renderDevice.SetOrthoProjection(xStart + xEnd, yStart + yEnd, -1000.0f, 1000.0f);
    renderDevice.Translate(Vector3(xStart, yStart, 0.0f));
    renderDevice.SetFullViewport();
}

void EndWideScreenDraw()
{
    if (!IsWideScreen())
        return;
    float xStart, xEnd, yStart, yEnd;
    renderDevice.GetScreenRect(xStart, xEnd, yStart, yEnd);
    renderDevice.ResetViewport();
    // Begin's shift is not saved on a matrix stack but undone by its opposite, so both calls must
    // see the same screen rectangle, and a path that leaves out this call would keep the picture
    // shifted.
    renderDevice.Translate(Vector3(-xStart, -yStart, 0.0f));
    renderDevice.SetOrthoProjection(float(renderDevice.GetScreenWidth()), float(renderDevice.GetScreenHeight()),
                                    -1000.0f, 1000.0f);
}

// ---- side bars --------------------------------------------------------------------------------

namespace {
// How far each bar reaches beyond its side of the logical screen.
const int kSideBarReach = 208;
Render::Texture* leftBar = nullptr;
Render::Texture* rightBar = nullptr;
} // namespace

void DrawSideBars()
{
    if (!IsWideScreen())
        return;
    BeginWideScreenDraw();
    // Both are looked up again as long as either is missing.
    if (!leftBar || !rightBar) {
        leftBar = Core::resourceManager.GetTexture("LeftBar", true);
        rightBar = Core::resourceManager.GetTexture("RightBar", true);
    }
    if (leftBar) {
        leftBar->Bind(0, 0);
        leftBar->Draw(IPoint(-kSideBarReach, 0));
    }
    if (rightBar) {
        const int w = rightBar->GetBitmapRect().width;
        rightBar->Bind(0, 0);
        // Aligned by its right edge: with a logical width of 1024 and a bar 300 wide, x is 932 and
        // the bar ends at 1232, which is 208 beyond the screen.
        rightBar->Draw(IPoint(renderDevice.GetScreenWidth() + kSideBarReach - w, 0));
    }
    EndWideScreenDraw();
}

void ForgetSideBars()
{
    leftBar = nullptr;
    rightBar = nullptr;
}

// ---- background layers ------------------------------------------------------------------------

BackgroundLayers::BackgroundLayers(rapidxml::xml_node<char>* element)
{
    rapidxml::xml_node<char>* container = element ? element->first_node("Layers") : nullptr;
    if (!container)
        return;
    for (rapidxml::xml_node<char>* node = container->first_node("layer"); node; node = node->next_sibling("layer")) {
        rapidxml::xml_attribute<char>* id = node->first_attribute("textureId");
        if (!id) {
            appLog.LogError("BackgroundLayers: a \"layer\" element without \"textureId\" is skipped");
            continue;
        }
        Layer layer;
        layer.texture = Core::resourceManager.GetTexture(std::string(id->value(), id->value_size()), true);
        layer.position = IPoint(node);
        rapidxml::xml_attribute<char>* wide = node->first_attribute("drawOnlyIfWideScreen");
        // The length is passed along, so the comparison does not depend on the value being
        // null-terminated.
        layer.drawOnlyIfWideScreen = wide && std::string(wide->value(), wide->value_size()) == "true";
        layers.push_back(layer);
    }
}

BackgroundLayers::~BackgroundLayers() = default;

void BackgroundLayers::Draw()
{
    for (const Layer& layer : layers) {
        // The display is asked at each draw, so a change of screen mode takes effect without
        // reading the settings again. A texture that was not found keeps its entry but is passed
        // over.
        if (!layer.texture || (layer.drawOnlyIfWideScreen && !IsWideScreen()))
            continue;
        layer.texture->Bind(0, 0);
        layer.texture->Draw(layer.position);
    }
}
