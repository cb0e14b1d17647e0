#include "ispy/QuestBanka.h"

#include "app/Cursor.h"
#include "core/IResourceManager.h"
#include "core/Random.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"

#include <cmath>

namespace {

Message AskTopLayer(const Message& query)
{
    Layer* top = Core::screen().GetTopLayer();
    if (!top)
        return Message();
    for (GUI::Widget* widget : top->GetWidgets()) {
        Message answer = widget->QueryState(query);
        if (!answer.getPublisher().empty())
            return answer;
    }
    return Message();
}

} // namespace

QuestBanka::QuestBanka() : askScreen(&AskTopLayer)
{
    jar = Core::resourceManager.GetTexture("#QuestBanka");
    butterfly = Core::resourceManager.GetTexture("#QuestButterfly");
}

QuestBanka::~QuestBanka() = default;

void QuestBanka::Update(float dt)
{
    flutter += dt;
    if (markTime > 0.0f)
        markTime = std::max(0.0f, markTime - dt);
}

void QuestBanka::Draw()
{
    if (jar) {
        jar->Bind(0, 0);
        jar->Draw(IPoint(kJarX - jar->GetBitmapRect().width / 2, kJarY - jar->GetBitmapRect().height / 2));
    }
    if (markTime <= 0.0f || !butterfly)
        return;
    // Out of the jar to the point, then a flutter about it.
    const float flown = std::min(1.0f, (kMarkTime - markTime) / kFlightTime);
    const FPoint at = LerpPoint(FPoint(float(kJarX), float(kJarY)), point, flown);
    const float wing = 0.75f + 0.25f * std::cos(flutter * 18.0f);
    const float w = float(butterfly->GetBitmapRect().width), h = float(butterfly->GetBitmapRect().height);
    PushAlpha(std::min(1.0f, markTime));
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(at.x, at.y + 6.0f * std::sin(flutter * 3.0f), 0.0f));
    renderDevice.Scale(wing, 1.0f, 1.0f);
    butterfly->Bind(0, 0);
    DrawSizedRect(-w / 2.0f, -h / 2.0f, w, h);
    renderDevice.PopMatrix();
    PopAlpha();
}

void QuestBanka::MouseMove(const IPoint& p)
{
    const float dx = float(p.x - kJarX), dy = float(p.y - kJarY);
    mouseOver = std::sqrt(dx * dx + dy * dy) <= kReach;
    if (mouseOver)
        if (Core::Cursor* cursor = Core::GetCurrentCursor())
            if (!cursor->IsActiveOrPressed())
                cursor->ShowActive();
}

bool QuestBanka::MouseDown(const IPoint& p)
{
    const float dx = float(p.x - kJarX), dy = float(p.y - kJarY);
    if (std::sqrt(dx * dx + dy * dy) > kReach || !askScreen)
        return false;
    Message answer = askScreen(Message("GetHintPosition"));
    if (!answer.is("NotEmpty") || !answer.getVariables().findName("point"))
        return false;
    try {
        point = answer.getVariables().getFPoint("point");
    } catch (const std::exception&) {
        return false; // not a point
    }
    markTime = kMarkTime;
    return true;
}
