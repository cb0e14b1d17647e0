#pragma once
// The hint jar with its butterfly. It stands in the top-right corner; a
// click on it asks the active screen where a hint points ("GetHintPosition")
// and, when there is one, the butterfly flies out of the jar to that point
// and flutters there for a while.

#include "core/Message.h"
#include "core/Types.h"

#include <functional>

namespace Render {
class Texture;
}

class QuestBanka
{
public:
    static constexpr int kJarX = 937;
    static constexpr int kJarY = 57;
    // The pointer within this distance of the jar is over it.
    static constexpr float kReach = 40.0f;
    // How long the butterfly marks a hint point.
    static constexpr float kMarkTime = 8.0f;
    // The flight from the jar to the point.
    static constexpr float kFlightTime = 1.0f;

    // The question to the active screen; the default asks the widgets of the
    // top layer in turn until one answers.
    typedef std::function<Message(const Message&)> ScreenQuery;

    QuestBanka();
    virtual ~QuestBanka();
    QuestBanka(const QuestBanka&) = delete;
    QuestBanka& operator=(const QuestBanka&) = delete;

    void Draw();
    void Update(float dt);
    // Sets the hover flag and, while over the jar, the active cursor.
    void MouseMove(const IPoint& point);
    // A click on the jar asks for a hint; true when the butterfly was sent.
    bool MouseDown(const IPoint& point);
    bool IsMouseOver() const { return mouseOver; }
    // The butterfly marks a point now.
    bool IsMarking() const { return markTime > 0.0f; }

    ScreenQuery askScreen;
    bool mouseOver = false;
    FPoint point;          // the hint point the butterfly marks
    float markTime = 0.0f; // left of the mark
    float flutter = 0.0f;
    Render::Texture* jar = nullptr;
    Render::Texture* butterfly = nullptr;
};
