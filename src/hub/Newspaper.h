// Two story displays of the hub that read "Newspaper_Settings.xml":
//
// The newspaper swings a page onto the screen: a page picture, text lines
// and a photo, either a picture of the content or a live photo of the
// player's ranch drawn small into a render target and shown through the
// "sepia" shader as an old photograph. A click sends the page away.
//
// The quest photo flies a framed photo with its caption from a point of the
// ranch to the middle of the screen, waits for a click and pulses away.
//
//   <any root>
//     <Newspapers>
//       <PosFoto x y/>                          the photo's place on the page
//       <Appear timeScale> <Angle key/>... <Size key/>... <Offset x y/>... </Appear>
//       <Close timeScale> ... </Close>          each lasts 1 / timeScale s
//       <Newspaper name texFoto>                texFoto "RanchFoto": the ranch
//         <Texts text> <Pos x y/> </Texts>...
//       </Newspaper>...
//     </Newspapers>
//     <Quest_Settings timeScale> <PosFoto x y/> <PosText x y/> <Angle key/>... <Size key/>...
//     </Quest_Settings>
#pragma once

#include "core/Spline.h"
#include "core/Types.h"
#include "hub/StoryDisplay.h"
#include "render/RenderTarget.h"
#include "render/Text.h"

#include <string>
#include <vector>

class Message;
class TiXmlElement;

namespace Render {
class ShaderProgram;
class Texture;
}

class QuestPhoto
{
public:
    enum State { Off = 0, Appearing = 1, Shown = 2, Closing = 3 };

    // The "Quest_Settings" element (null: defaults).
    void LoadSettings(TiXmlElement* element);
    void Start(const std::string& photoName, const IPoint& from, float delay);
    void Update(float dt);
    void Draw();
    void MouseUp(const IPoint& point);
    bool MouseDown(const IPoint&) { return true; }
    void AcceptMessage(const Message&) {}
    // Switched off at once (its freeze let go).
    void Stop();

    // Where it is, how large, turned and seen in this frame.
    FPoint Position() const;
    float Scale() const;
    float Angle() const;
    float Alpha() const;

    std::string name;
    Render::Texture* photo = nullptr;
    Render::Texture* frame = nullptr;
    IPoint frameCentre;
    float timer = 0.0f;
    float speed = 1.0f;
    // Whether the settings were read (by a newspaper or a photo before).
    bool settingsRead = false;
    IPoint photoOffset;
    IPoint captionPosition;
    IPoint start;
    TText caption;
    SplinePath<float> angleCurve;
    SplinePath<float> sizeCurve;
    int state = Off;
    RanchFreeze freeze;
};

class Newspaper
{
public:
    enum State { Off = 0, Waiting = 1, Appearing = 2, Shown = 3, Closing = 4 };
    enum Value { Gray = 0, Light = 1, Alpha = 2 };

    static const char* const kSettingsFile;   // "Newspaper_Settings.xml"

    struct Curves {
        SplinePath<float> angle;
        SplinePath<float> size;
        SplinePath<FPoint> offset;
        float speed = 1.0f;
    };
    struct Line {
        TText text;
        IPoint position;
    };

    Newspaper();
    ~Newspaper();
    Newspaper(const Newspaper&) = delete;
    Newspaper& operator=(const Newspaper&) = delete;

    // The named newspaper after the delay; a name the file does not hold
    // starts nothing (reported).
    void Start(const std::string& page, float delay);
    // The next newspaper in file order, the first after the last.
    void StartNext(float delay);
    void Update(float dt);
    void Draw();
    // A click on the shown page sends it away; answers false.
    bool MouseDown(const IPoint& point);
    // The release goes to the quest photo.
    void MouseUp(const IPoint& point);
    // Developer keys while a newspaper runs.
    void AcceptMessage(const Message& message);
    // Switched off at once, the quest photo too.
    void Stop();

    // The ranch's photo drawn into the photo target now.
    void RenderPhoto();
    // The developer value that the keys change.
    float& SelectedValue();

    RenderTargetHolder photoTarget{400, 300};
    Render::ShaderProgram* shader = nullptr;
    FPoint photoPosition;
    float photoScale = 0.390625f;
    float values[3] = {0.5f, 0.95f, 0.95f};   // Gray, Light, Alpha
    static int selected;                       // shared by every newspaper
    Render::Texture* pageTexture = nullptr;
    Render::Texture* photo = nullptr;
    bool ranchPhoto = false;
    Curves appear, close;
    float angle = 0.0f;
    float scale = 1.0f;
    FPoint offset;
    float alpha = 1.0f;
    float timer = 0.0f;
    int nextIndex = -1;
    int state = Off;
    std::vector<Line> texts;
    bool photoNeedsRender = false;
    std::string page;
    QuestPhoto questPhoto;
    RanchFreeze freeze;

private:
    // Reads the file; the "Newspaper" element of that name (or at that index
    // when the name is empty) prepared. False when there is none.
    bool Prepare(const std::string& name, int index, float delay);
    void ReadCommon(TiXmlElement* list);
    void ReadPage(TiXmlElement* element);
    void SetShaderValues();
    void DrawDeveloperValues();
};
