/*
 * Draws a two-winged butterfly in a perspective of its own and sets its starting state. Draw
 * replaces the projection and world matrices, places the body, lets DrawWings paint both wings
 * from one texture, and then restores the matrices. Update is empty, so position and wing angle
 * change only when other code, such as a derived class, writes them.
 */
#include "fauna/BaseButterfly.h"

#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <cmath>

namespace {

const Vector3 kXAxis(1.0f, 0.0f, 0.0f);
const Vector3 kYAxis(0.0f, 1.0f, 0.0f);
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);
const float kPi = 3.14159265358979f;

float Draw01() { return static_cast<float>(RandomDraw()) / 32768.0f; }

} // namespace

BaseButterfly::BaseButterfly(const std::string& objectName) : GardenObject(objectName)
{
    wingPhase = 7.0f * Draw01();
    restTimer = 10.0f * Draw01();
    targetPoint = startPoint;
    x = startPoint.x;
    y = startPoint.y;
    yBound = startPoint.z;
}

BaseButterfly::~BaseButterfly() = default;

void BaseButterfly::Update(float) {}

void BaseButterfly::Respawn()
{
    wingPhase = 7.0f * Draw01();
    progress = 1.0f;
    startPoint = Vector3(1000.0f, 300.0f, 0.0f);
    targetPoint = startPoint;
    x = startPoint.x;
    y = startPoint.y;
    yBound = startPoint.z;
    flightRate = 1.0f;
    wingRate = 10.0f;
    wingAngle = heading = startHeading = targetHeading = 0.0f;
    scale = 1.0f;
    restTimer = 10.0f * Draw01();
}

void BaseButterfly::DrawWings(float wingScale, bool firstOnTop, bool truncateHalfHeight) const
{
    if (!texture)
        return;
    const int height = texture->GetBitmapRect().height;
    // The two modes differ only for odd heights: 33 gives -16 when truncated, otherwise -16.5,
    // which the floor below takes to -17.
    const float top = truncateHalfHeight ? -static_cast<float>(height / 2) : -static_cast<float>(height) / 2.0f;
    // The opposite angle together with the x mirror makes both wing tips swing to the same side of
    // the body, so the wings close toward each other.
    auto wing = [&](bool second) {
        renderDevice.PushMatrix();
        renderDevice.Rotate(kYAxis, second ? wingAngle : -wingAngle);
        if (second)
            renderDevice.Scale(-1.0f, 1.0f, 1.0f);
        if (wingScale != 1.0f)
            renderDevice.ScaleUniform(wingScale);
        texture->Bind();
        texture->Draw(IPoint(0, static_cast<int>(std::floor(top))));
        renderDevice.PopMatrix();
    };
    if (firstOnTop) {
        wing(true);
        wing(false);
    } else {
        wing(false);
        wing(true);
    }
}

void BaseButterfly::Draw()
{
    const bool faded = alpha < 1.0f;
    if (faded)
        PushAlpha(alpha);
    // h is half the height of the near plane at distance 100: 100 * 0.4142 = 41.4. Moving the
    // scene 384 / 0.4142 = 927 away makes the visible half height there 384, so one unit at depth
    // 0 covers one pixel of a 768-high screen.
    const float tanEighth = std::tan(kPi / 8.0f);
    const float h = 100.0f * tanEighth;
    const float w = h * 1024.0f / 768.0f;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    renderDevice.PushMatrix();
    renderDevice.SetProjectionOffCenter(-w, w, -h, h, 100.0f, 10000.0f);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.LoadIdentity();
    renderDevice.SetDepthTest(true);
    renderDevice.Translate(Vector3(0.0f, 0.0f, -384.0f / tanEighth));
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x - 512.0f, y - 384.0f, 0.0f));
    renderDevice.ScaleUniform(scale);
    renderDevice.Rotate(kXAxis, pitch);
    renderDevice.Rotate(kZAxis, heading - 90.0f);
    DrawWings(1.0f, false, false);
    renderDevice.PopMatrix();
    renderDevice.SetDepthTest(false);
    renderDevice.PopMatrix();
    // The projection has to be selected again before its own pop, and world mode is put back for
    // whatever draws next.
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    renderDevice.PopMatrix();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    if (faded)
        PopAlpha();
}
