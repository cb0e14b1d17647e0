/*
 * Runs a tutorial window's life from one clock. Reading the XML sets layout, text, arrows and
 * controls; "StartTrain" then sets the clock below zero, and both updating and drawing do nothing
 * until it reaches zero. From there the update turns one growing value into the opacity and scale
 * that drawing uses. A release after the minimum time sends "Hide", which runs the same value back
 * down until the tutorial is told to drop the window. "StartTrain" has to come before the first
 * update, because a new window starts out hidden and would otherwise count as faded out at once.
 */
#include "match3/Match3TrainWindow.h"

#include "controls/CheckBox.h"
#include "match3/Match3Tutorial.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "core/Xml.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265f;

// The screen the windows are placed on.
const int kScreenWidth = 1024;
const int kScreenHeight = 768;

// A part of the image (pixels) drawn over a part of the window.
void Piece(Render::Texture* t, float x, float y, float w, float h, float ix, float iy, float iw, float ih)
{
    // Divides by the size of the whole texture, not of the bitmap inside it, so pixel positions in
    // the image become texture coordinates.
    const float tw = float(t->GetTextureRect().width), th = float(t->GetTextureRect().height);
    DrawFloatRectUV(x, y, w, h, ix / tw, (ix + iw) / tw, iy / th, (iy + ih) / th);
}

// Guards the divisions by texture width and height in the drawing code; a null or zero-sized
// texture is simply not drawn.
bool Usable(Render::Texture* t)
{
    return t && t->GetTextureRect().width > 0 && t->GetTextureRect().height > 0;
}

} // namespace

Match3TrainWindow::Match3TrainWindow()
{
    frameTexture = Core::resourceManager.GetTexture("#HintWindowMatch3");
    arrowTexture = Core::resourceManager.GetTexture("#ARROW");
    // The keys pass 1 and reach 1.1 before ending at 1.0, so the window grows slightly too large
    // and then settles.
    for (float key : {0.0f, 0.5f, 1.1f, 1.0f})
        appearCurve.addKey(key);
    appearCurve.CalculateGradient(false);
}

// Defined here because the header only declares CheckBox, and unique_ptr needs the complete type
// to delete it.
Match3TrainWindow::~Match3TrainWindow() = default;

// The unrotated picture points down, so "down" has no row and gets 0 like any unknown name.
// Positive angles turn counter-clockwise: 90 takes down to right.
float Match3TrainWindow::ArrowRotation(const std::string& direction)
{
    static const struct
    {
        const char* name;
        float degrees;
    } table[] = {{"down-right", 45.0f}, {"right", 90.0f},     {"up-right", 135.0f}, {"up", 180.0f},
                 {"up-left", 225.0f},   {"down-left", -45.0f}, {"left", -90.0f}};
    for (const auto& row : table)
        if (direction == row.name)
            return row.degrees;
    return 0.0f;
}

// Both required parts are checked before any member changes, so a failed read leaves the window as
// it was. Arrows and buttons are appended to what is there, so call it once per window.
bool Match3TrainWindow::Read(TiXmlElement* element)
{
    TiXmlElement* pos = element->FirstChildElement("pos");
    std::string textId;
    if (!pos || !GetXmlAttribute(element, "textId", textId)) {
        appLog.WriteError("Match3", std::string("A tutorial window without ") + (pos ? "\"textId\"" : "\"pos\"") +
                                        " is left out");
        return false;
    }
    position = IPoint(0, 0);
    ReadIntAttribute(pos, "x", position.x);
    ReadIntAttribute(pos, "y", position.y);

    // The check box is built before the buttons because each button is handed its pointer, which
    // is null when the element is absent.
    if (TiXmlElement* box = element->FirstChildElement("CheckBoxQuillet")) {
        checkBox.reset(new CheckBox("TrainCheckBox", box));
        checkBox->AcceptMessage(Message("SetState", "1"));
    }
    for (TiXmlElement* arrow = element->FirstChildElement("arrow"); arrow;
         arrow = arrow->NextSiblingElement("arrow")) {
        IPoint at(0, 0);
        ReadIntAttribute(arrow, "x", at.x);
        ReadIntAttribute(arrow, "y", at.y);
        std::string direction = "down";
        GetXmlAttribute(arrow, "direction", direction);
        float size = 1.0f;
        ReadFloatAttribute(arrow, "size", size);
        // The three arrow lists grow together; DrawArrows indexes all of them by the size of the
        // first.
        arrowPositions.push_back(at);
        arrowDirections.push_back(direction);
        arrowSizes.push_back(size);
    }
    minWidth = 0;
    ReadIntAttribute(element, "minWidth", minWidth);
    for (TiXmlElement* button = element->FirstChildElement("Button"); button;
         button = button->NextSiblingElement("Button")) {
        TiXmlElement* state = button->FirstChildElement("state");
        TiXmlElement* place = button->FirstChildElement("position");
        if (!state || !place) {
            appLog.WriteError("Match3", "A tutorial window's button without \"state\" or \"position\" is left out");
            continue;
        }
        IPoint at(0, 0);
        ReadIntAttribute(place, "x", at.x);
        ReadIntAttribute(place, "y", at.y);
        auto texture = [&](const char* name) {
            const std::string id = GetXmlAttributeString(state, name);
            return id.empty() ? nullptr : Core::resourceManager.GetTexture(id);
        };
        buttons.Add(new HandButtonSimple(GetXmlAttributeString(button, "name"), checkBox.get(), at.x, at.y,
                                         texture("normal"), texture("active"), texture("pressed")));
    }
    ReadFloatAttribute(element, "delay_appear", startDelay);
    minimumTime = 1.0f;
    text = Core::GetTextTable().GetText(textId);
    // Comes last because the size depends on the text, minWidth and the check box, and clickOrigin
    // depends on the position.
    Resize();
    return true;
}

// A 200 by 60 text with a check box gives a width of 200 + 30 + 30 = 260 and a height of 60 + 95 +
// 35 = 190.
void Match3TrainWindow::Resize()
{
    int w = 0, h = 0;
    if (text) {
        w = text->GetSize().width;
        h = text->GetSize().height;
    }
    width = std::max(w + marginLeft + marginRight, minWidth);
    height = h + 95 + (checkBox ? 35 : 0);
    height = std::max(height, 70);
    rect = IRect(0, 0, width, height);
    // The check box's origin on screen: the same half width and 40 up that Draw applies. Change
    // both together, or clicks will miss the drawn box.
    clickOrigin = IPoint(position.x + width / 2, position.y + 40);
}

void Match3TrainWindow::AcceptMessage(const Message& message)
{
    if (message.is("StartTrain")) {
        if (checkBox)
            checkBox->AcceptMessage(Message("SetState", "1"));
        alpha = 0.0f;
        scale = 0.0f;
        hidden = false;
        killed = false;
        // With a delay of 0.2 the clock starts at -0.2. The value appear is not reset, so a
        // restart during a fade continues from the current size.
        elapsed = -startDelay;
    } else if (message.is("Hide")) {
        hidden = true;
        killed = false;
        // The board hears of the hiding at once, while the tutorial gets its message only when the
        // fade has ended.
        SendToMatch3Board(Message("OnHideTutorial"));
    }
}

void Match3TrainWindow::Update(float dt)
{
    elapsed += dt;
    if (elapsed < 0.0f)
        return;
    if (!hidden || killed) {
        appear += dt;
        // A finished fade leaves appear a little below zero, so a restarted window first has to
        // climb back to zero.
        if (appear < 0.0f)
            return;
    } else {
        // Shrinking is 1.8 times as fast as growing: 0.6 in, about 0.33 out.
        appear -= 1.8f * dt;
        if (appear < 0.0f) {
            killed = true;
            // Nothing of the window is touched after this message is sent.
            SendToTutorial(Message("KillTrainWindow"));
            return;
        }
    }
    // Without this cap appear would keep growing while the window stands, and a later fade would
    // first have to use up the surplus.
    appear = std::min(appear, appearTime);
    alpha = appearTime > 0.0f ? appear / appearTime : 1.0f;
    scale = appear < appearTime ? appearCurve.getGlobalFrame(alpha) : 1.0f;
    buttons.Update(dt);
    if (checkBox)
        checkBox->Update(dt);
}

// The check box comes first and takes points relative to clickOrigin; the buttons take screen
// points.
bool Match3TrainWindow::MouseDown(const IPoint& point)
{
    if (checkBox && checkBox->MouseDown(point - clickOrigin))
        return true;
    return buttons.MouseDown(point);
}

void Match3TrainWindow::MouseMove(const IPoint& point)
{
    // The box hears of every move, also those outside it, but the buttons are skipped while the
    // pointer is over it.
    if (checkBox) {
        checkBox->MouseMove(point - clickOrigin);
        if (checkBox->HitTest(point - clickOrigin))
            return;
    }
    buttons.MouseMove(point, nullptr);
}

// A release on the check box never closes the window. Anywhere else, buttons included, it does
// once elapsed exceeds minimumTime; as the clock starts at -startDelay, that is 1.2 after
// "StartTrain" with the default values.
void Match3TrainWindow::MouseUp(const IPoint& point)
{
    if (checkBox) {
        checkBox->MouseUp(point - clickOrigin);
        if (checkBox->HitTest(point - clickOrigin))
            return;
    }
    buttons.MouseUp(point);
    if (elapsed > minimumTime)
        AcceptMessage(Message("Hide"));
}

// Prefers the right of and above the point, and flips a side that would leave the screen. For a
// 260 by 190 window, (500, 300) gives position (595, 300) and a "down-left" arrow at (545, 345);
// (900, 700) gives (545, 510) and "up-right" at (855, 655). It needs the size, so read the window
// first.
IPoint Match3TrainWindow::PlaceAt(const IPoint& point)
{
    arrowPositions.clear();
    arrowDirections.clear();
    arrowSizes.clear();
    const int a = point.x, b = point.y;
    const bool right = a + 95 + width < kScreenWidth;
    const bool above = b + height <= kScreenHeight;
    position = IPoint(right ? a + 95 : a - width - 95, above ? b : b - height);
    arrowPositions.push_back(IPoint(right ? a + 45 : a - 45, above ? b + 45 : b - 45));
    arrowDirections.push_back(right ? (above ? "down-left" : "up-left") : (above ? "down-right" : "up-right"));
    arrowSizes.push_back(0.85f);
    clickOrigin = IPoint(position.x + width / 2, position.y + 40);
    return position;
}

void Match3TrainWindow::Draw()
{
    if (elapsed < 0.0f)
        return;
    PushAlpha(alpha);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
    const Vector3 centre(width / 2.0f, height / 2.0f, 0.0f);
    // Moving to the centre, scaling and moving back makes the window grow from its middle instead
    // of its corner.
    renderDevice.Translate(centre);
    renderDevice.Scale(scale, scale, 1.0f);
    renderDevice.Translate(Vector3(-centre.x, -centre.y, 0.0f));
    DrawFrame();
    // From here x = 0 is the middle of the window, which the check box and text rely on.
    renderDevice.Translate(Vector3(width / 2.0f, 0.0f, 0.0f));
    buttons.Draw(IPoint(position.x + width / 2, position.y), 1.0f);
    if (checkBox) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(0.0f, 40.0f, 0.0f));
        checkBox->Draw();
        renderDevice.PopMatrix();
    }
    if (text)
        text->Draw(0.0f, float(height - marginTop));
    renderDevice.PopMatrix();
    // Drawn after the matrix is restored, since arrows use screen positions and do not scale with
    // the window, but before PopAlpha so that they fade with it.
    DrawArrows();
    PopAlpha();
}

// Corners keep their pixel size and only the middles stretch: a 260 wide window has columns of 35,
// 190 and 35. Row 0 is the bottom one, as y grows upwards.
void Match3TrainWindow::DrawFrame()
{
    Render::Texture* t = frameTexture;
    if (!Usable(t))
        return;
    t->Bind(0, 0);
    const float iw = float(t->GetBitmapRect().width), ih = float(t->GetBitmapRect().height);
    const float l = float(borderLeft), r = float(borderRight), b = float(borderBottom), tp = float(borderTop);
    // Columns and rows of the image and of the window: corner, stretched middle, corner.
    const float imageX[3] = {0.0f, l, iw - r};
    const float imageW[3] = {l, iw - l - r, r};
    const float imageY[3] = {0.0f, b, ih - tp};
    const float imageH[3] = {b, ih - b - tp, tp};
    const float boxX[3] = {0.0f, l, float(width) - r};
    const float boxW[3] = {l, float(width) - l - r, r};
    const float boxY[3] = {0.0f, b, float(height) - tp};
    const float boxH[3] = {b, float(height) - b - tp, tp};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Piece(t, boxX[column], boxY[row], boxW[column], boxH[row], imageX[column], imageY[row], imageW[column],
                  imageH[row]);
}

void Match3TrainWindow::DrawArrows()
{
    if (!Usable(arrowTexture))
        return;
    const float e = elapsed;
    // Ranges from 0 to 0.15, so the arrow is at most 1.25 times as wide and then 0.865 times as
    // high. The quarter-pi shift keeps the squash out of step with the bounce.
    const float squash = std::fabs(0.15f * std::sin(4.5f * e + kPi / 4.0f));
    const float bounce = std::fabs(15.0f * std::sin(4.5f * e));
    // The image holds the arrow on its left half and its shadow on the right.
    const float uRight = float(arrowTexture->GetBitmapRect().width) / float(arrowTexture->GetTextureRect().width);
    const float vTop = float(arrowTexture->GetBitmapRect().height) / float(arrowTexture->GetTextureRect().height);
    arrowTexture->Bind(0, 0);
    renderDevice.SetMatrixMode(1);
    for (std::size_t i = 0; i < arrowPositions.size(); ++i) {
        const float rotation = ArrowRotation(arrowDirections[i]);
        for (int half = 0; half < 2; ++half) {
            // The shadow goes first so that the arrow covers it. Its offset is added before the
            // rotation, so it falls to the lower right whatever the direction.
            const bool shadow = half == 0;
            const IPoint at = arrowPositions[i] + (shadow ? IPoint(4, -4) : IPoint(0, 0));
            renderDevice.PushMatrix();
            renderDevice.Translate(Vector3(float(at.x), float(at.y), 0.0f));
            renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), rotation);
            // Following the rotation, the bounce runs along the arrow's own axis. The arrow's size
            // is applied last, so small arrows bounce as far as large ones.
            renderDevice.Translate(Vector3(0.0f, bounce, 0.0f));
            renderDevice.Scale(1.1f + squash, 1.0f - 0.9f * squash, 1.0f);
            renderDevice.Translate(Vector3(0.0f, -15.0f, 0.0f));
            renderDevice.Scale(arrowSizes[i], arrowSizes[i], 1.0f);
            if (shadow)
                DrawFloatRectUV(-32.0f, 0.0f, 60.0f, 110.0f, 0.5f * uRight, uRight, 0.065625f * vTop, vTop);
            else
                DrawFloatRectUV(-32.0f, 0.0f, 60.0f, 110.0f, 0.0f, 0.5f * uRight, 0.065625f * vTop, vTop);
            renderDevice.PopMatrix();
        }
    }
}
