// The game's mouse cursor: animated cursor kinds read from
// "CursorSettings.xml" (a pointer, a click cursor that animates between its
// normal and pressed looks, and the special kinds take, gear and finger),
// fading in and out on request.
#pragma once

#include "app/Cursor.h"
#include "core/Types.h"

#include <map>
#include <memory>
#include <set>
#include <string>

class TiXmlElement;

namespace Render {
class Animation;
}

// One cursor kind: an animation drawn scaled, moved by an offset.
class CursorInfo
{
public:
    // The element is at once the animation's description and holds the
    // "offset" (x, y) and "scale" (scale) children; missing ones leave the
    // offset (0, 0) and the scale 1.
    explicit CursorInfo(TiXmlElement* element);
    virtual ~CursorInfo();
    CursorInfo(const CursorInfo&) = delete;
    CursorInfo& operator=(const CursorInfo&) = delete;

    // Draws with the hot spot at `position` (the picture hangs below it).
    virtual void Draw(const IPoint& position);
    virtual void Update(float dt);

    std::shared_ptr<Render::Animation> animation;
    float scale = 1.0f;
    IPoint offset;
};

class MyCursor : public Core::Cursor
{
public:
    // Kinds selected by SetCursorKind.
    enum { KindDefault = 0, KindTake = 1, KindFinger = 2, KindGear = 3 };

    // Becomes the program's game cursor (`myCursor`).
    MyCursor();
    ~MyCursor() override;

    // The engine's three plain looks, then "CursorSettings.xml".
    void LoadCursors() override;
    void ShowNormal() override;
    void ShowActive() override;
    void ShowPressed() override;
    void Draw(const IPoint& position) override;
    void Update(float dt) override;

    void SetCursorKind(int kind);
    int GetCursorKind() const { return kind; }
    // 0 fades in, 1 fades out (0.5 s each); other values hold the alpha.
    void SetFadeDirection(int direction);
    float GetAlpha() const { return alpha; }
    // Forgets every kind and reads "CursorSettings.xml" again.
    void LoadSettings();

    // The kind of that name, or null.
    CursorInfo* GetKind(const std::string& name) const;

private:
    void ReadSettings();
    // The kind of that name; a missing one is logged once and draws nothing.
    CursorInfo* Use(const char* name);
    bool CustomCursorOn() const;

    std::map<std::string, std::unique_ptr<CursorInfo>> kinds;
    std::set<std::string> reportedMissing;
    float alpha = 1.0f;
    int kind = KindDefault;
    int fadeDirection = 0;
};

// The game's cursor while one exists.
extern MyCursor* myCursor;
