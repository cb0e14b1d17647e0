/*
 * Runs one letter from arrival to dismissal as a chain of states. Start reads the content, dresses
 * the mesh and draws the page; Update then makes the steps that depend on time, while
 * StartFromPoint and MouseUp make the two that need a click. The page is drawn into a render
 * target that the mesh wears as a texture, so a change of text or of the printed button shows
 * after DrawPage has run again. One timer serves the states in turn, counting something different
 * in each.
 */
#include "hub/Letter.h"

#include "base/ContentXml.h"
#include "base/CrashReport.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "ranch/Garden.h"

#include "app/Cursor.h"
#include "core/Convert.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "gui/GuiServices.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

const char* const Letter::kSettingsFile = "LetterSettings.xml";
const char* const Letter::kMeshFile = "Letter_Animation.xml";

namespace {

const float kLetterPi = 3.14159265f;
// Where the mesh's shapes stand, and the camera's place before the letter
// drops away: that point plus (-0.435, 3.902, 100.1).
const Vector3 kShapesPosition(-8.73f, -10.0f, 0.0f);
const Vector3 kCameraBase(-9.165f, -6.098f, 100.1f);
// The largest page picture a letter draws into.
const int kMaxPageSide = 2048;

// Shapes that are hidden while the page is read and shown again by the next Start.
const char* const kClosedShapes[] = {"forwardShape", "backShape", "forward_top_topShape", "openShape"};

bool LetterSaveStat() { return gameInfo.getGlobalBool("IsSaveStat", false); }

} // namespace

// ---- the icon ------------------------------------------------------------------------

void LetterIcon::LoadTexture()
{
    // The picture's lower left corner rests at (918, 656) and rest is its centre, since Draw turns
    // and scales about the centre. A 64 by 48 picture rests at (950, 680). Without a picture the
    // size is zero and Draw shows nothing.
    texture = StoryPicture("SmallLetter");
    const IRect r = texture ? texture->GetBitmapRect() : IRect(0, 0, 0, 0);
    width = float(r.width);
    height = float(r.height);
    rest = FPoint(918.0f + width / 2.0f, 656.0f + height / 2.0f);
}

// Built from rest and not from current, so the area under the mouse stays still while the icon
// shakes.
IRect LetterIcon::RestRect() const
{
    return IRect(int(rest.x - width / 2.0f), int(rest.y - height / 2.0f), int(width), int(height));
}

void LetterIcon::Draw()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(current.x, current.y, 0.0f));
    renderDevice.ScaleUniform(scale);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    // Applied to the picture first: its centre moves to the origin, so the turn and the scale
    // above leave the centre in place.
    renderDevice.Translate(Vector3(-width / 2.0f, -height / 2.0f, 0.0f));
    PushAlpha(alpha);
    if (GlintNames.count("SmallLetter")) {
        // The fraction of the clock, so the glint repeats with each whole unit: 7.25 gives 0.25.
        const float phase = SceneClock - std::floor(SceneClock);
        DrawTextureGrid(texture, texture->textureWidth / 10, texture->textureHeight / 10, 5.0f, phase, 60,
                        Color(255, 255, 255));
    } else {
        texture->Draw(IPoint(0, 0));
    }
    PopAlpha();
    renderDevice.PopMatrix();
}

// ---- the letter ----------------------------------------------------------------------

Letter::Letter()
{
    camera.SetPerspective(12.0f, 90.0f, 200.0f, 4.0f / 3.0f);
    // Kept as the fixed point from which UpdateClosing measures the camera's path and to which
    // Start returns it.
    cameraBase = kCameraBase;
    camera.position = cameraBase;
}

// Defined here because the unique_ptr needs the complete RenderTargetHolder to delete it. The
// target is released before the holder goes.
Letter::~Letter()
{
    if (pageTarget)
        pageTarget->Release();
}

void Letter::LoadButtons()
{
    // Cleared before the file is read, so a failed read leaves no button, and MouseUp then finds
    // nothing to close the letter with.
    buttons.Clear();
    TiXmlDocument doc;
    if (!LoadContentXml(kSettingsFile, doc) || !doc.RootElement())
        return;
    TiXmlElement* button = doc.RootElement()->FirstChildElement("Button");
    if (!button)
        return;
    const std::string buttonName = StoryText(button, "name");
    if (buttonName.empty()) {
        ReportStoryError(std::string("The letter's button has no name in ") + kSettingsFile);
        return;
    }
    TiXmlElement* look = button->FirstChildElement("state");
    TiXmlElement* position = button->FirstChildElement("position");
    TiXmlElement* offset = button->FirstChildElement("offsetForMouse");
    // A missing part is reported but does not stop the loading; the button is still built from
    // what the readers give for a null element.
    for (auto part : {std::make_pair(look, "state"), std::make_pair(position, "position"),
                      std::make_pair(offset, "offsetForMouse")})
        if (!part.first)
            ReportStoryError("The letter's button " + buttonName + " has no \"" + part.second + "\" in " + kSettingsFile);
    closeButtonPosition = StoryPoint(position);
    buttonOffset = StoryPoint(offset);
    buttons.Add(new HandButtonSimple(buttonName, gardenInstance, closeButtonPosition.x, closeButtonPosition.y,
                                     StoryPicture(StoryText(look, "normal")), StoryPicture(StoryText(look, "active")),
                                     StoryPicture(StoryText(look, "pressed"))));
}

// Fails before any page, photo, text or message is replaced, so the previous content survives an
// unknown name. The icon's start point is taken earlier and changes even then. Of two contents
// with the same name the first is used.
bool Letter::LoadContent(const std::string& content)
{
    TiXmlDocument doc;
    TiXmlElement* root = LoadContentXml(kSettingsFile, doc) ? doc.RootElement() : nullptr;
    if (!root) {
        ReportStoryError("No letter " + content + ": " + kSettingsFile + " could not be read");
        return false;
    }
    if (TiXmlElement* appear = root->FirstChildElement("AppearPos"))
        icon.start = FPoint(float(StoryInt(appear, "x", 0)), float(StoryInt(appear, "y", 0)));
    TiXmlElement* found = nullptr;
    if (TiXmlElement* list = root->FirstChildElement("Contents"))
        for (TiXmlElement* c = list->FirstChildElement("Content"); c && !found; c = c->NextSiblingElement("Content"))
            if (StoryText(c, "name") == content)
                found = c;
    if (!found) {
        ReportStoryError("No letter named " + content + " in " + kSettingsFile);
        return false;
    }
    const std::string paper = StoryText(found, "texPaper");
    page = StoryPicture(paper);
    // The check keeps a letter without paper from asking for a picture called just "Border". A
    // paper "Blue" asks for "BlueBorder".
    border = paper.empty() ? nullptr : StoryPicture(paper + "Border");
    photo = StoryPicture(StoryText(found, "texFoto"));
    lines.clear();
    for (TiXmlElement* t = found->FirstChildElement("Text"); t; t = t->NextSiblingElement("Text")) {
        Line line;
        line.text = StoryTextById(StoryText(t, "text"));
        line.position = StoryPoint(t);
        line.scaleX = StoryFloat(t, "scale_x", 1.0f);
        line.scaleY = StoryFloat(t, "scale_y", 1.0f);
        lines.push_back(line);
    }
    // Reset for each content, or a letter without a closing message would send the one of the
    // letter before it.
    hasMessageOnClose = false;
    messageOnClose = Message();
    if (TiXmlElement* m = found->FirstChildElement("MessageOnClose")) {
        hasMessageOnClose = true;
        messageOnClose = Message(StoryText(m, "messageType"));
        messageOnClose.getVariables().setString("to", StoryText(m, "to"));
        messageOnClose.getVariables().setString("message", StoryText(m, "message"));
    }
    return true;
}

void Letter::LoadMesh()
{
    // Set before the loading, so a mesh that fails is not read again by each Start. The code below
    // copes with a mesh that has no frames or shapes.
    meshLoaded = true;
    mesh.Clear();
    mesh.Load(kMeshFile);   // a mesh that does not load is logged by the reader
    mesh.SetFrameRate(kFramesPerSecond);
    mesh.SetPosition(kShapesPosition);
}

// The last frame is frames - 1, so a mesh of 40 frames opens to 39 and one of 100 to 55. An empty
// mesh gives 0.
int Letter::OpenFrame() const
{
    const int frames = mesh.GetFrameCount();
    return frames > 0 ? std::min(kOpenFrame, frames - 1) : 0;
}

void Letter::SetShapesVisible(bool closedEnvelope)
{
    for (const char* shape : kClosedShapes)
        if (mesh.FindShape(shape))
            mesh.SetShapeVisible(shape, closedEnvelope);
    // This shape is switched on here but not off, so it stays visible while the page is read.
    if (closedEnvelope && mesh.FindShape("foto1Shape"))
        mesh.SetShapeVisible("foto1Shape", true);
}

// Puts this letter's pictures on the mesh. It needs a loaded mesh and content, and must run before
// the first DrawPage, which does nothing without the target created here. The target is made once,
// so later letters draw into the size the first one chose.
void Letter::DressShapes()
{
    if (!pageTarget) {
        // The page picture is as large as the picture the mesh file puts on
        // "pageShape"; without one, as the letter's paper.
        Render::Texture* sizeFrom = mesh.GetShapeTexture("pageShape");
        if (!sizeFrom)
            sizeFrom = page;
        const IRect r = sizeFrom ? sizeFrom->GetBitmapRect() : IRect(0, 0, 512, 512);
        // Each side is held between 1 and 2048: a picture of 3000 by 1000 gives a target of 2048
        // by 1000. With neither picture the target is 512 by 512.
        pageTarget.reset(new RenderTargetHolder(std::max(1, std::min(r.width, kMaxPageSide)),
                                                std::max(1, std::min(r.height, kMaxPageSide))));
    }
    // The number says what the shape wears: 0 the photo, 1 the page target, 2 the border. Shapes
    // with 3 keep the mesh's own look and are listed so that their absence is logged.
    const std::pair<const char*, int> parts[] = {{"fotoShape", 0},          {"pageShape", 1},
                                                 {"open_page_insideShape", 1}, {"pageShape0", 2},
                                                 {"open_page_insideShape0", 2}, {"forwardShape", 3},
                                                 {"backShape", 3},           {"forward_top_topShape", 3},
                                                 {"openShape", 3},           {"foto1Shape", 3}};
    for (const auto& part : parts) {
        if (!mesh.FindShape(part.first)) {
            // DressShapes runs with every started letter, so the names already logged are
            // remembered and each missing shape is logged once per Letter.
            if (std::find(reportedShapes.begin(), reportedShapes.end(), part.first) == reportedShapes.end()) {
                reportedShapes.push_back(part.first);
                appLog.WriteError("Letter", std::string("The letter's mesh has no shape ") + part.first + "; skipped");
            }
            continue;
        }
        if (part.second == 0)
            mesh.SetShapeTexture(part.first, photo);
        else if (part.second == 1)
            mesh.SetShapeTarget(part.first, pageTarget.get());
        else if (part.second == 2)
            mesh.SetShapeTexture(part.first, border);
    }
}

// Draws paper, then texts, then the button if asked. The button is printed while the envelope
// moves, because it must move with the paper; during reading Draw shows the live button instead,
// and printing it too would show it twice.
void Letter::DrawPage(bool withButton)
{
    if (!pageTarget)
        return;
    pageTarget->BeginRender(Color("#00000000"));
    if (page)
        page->Draw(IPoint(0, 0));
    for (Line& line : lines) {
        renderDevice.PushMatrix();
        // Moved before it is scaled, so scale_x and scale_y stretch the text but not its position.
        renderDevice.Translate(Vector3(float(line.position.x), float(line.position.y), 0.0f));
        renderDevice.Scale(line.scaleX, line.scaleY, 1.0f);
        line.text.Draw(0.0f, 0.0f);
        renderDevice.PopMatrix();
    }
    if (withButton) {
        // The button in its normal look, printed on the paper.
        buttons.SetButtonPosition("LetterClose", closeButtonPosition);
        for (HandButton* b : buttons.GetButtons()) {
            // Close runs on a release over the button, so the pointer is first taken away to (-1,
            // -1) and time is passed. Otherwise the hovered look could be printed.
            b->MouseMove(IPoint(-1, -1), nullptr);
            b->Update(1.0f);
            b->Draw(IPoint(0, 0), 1.0f);
        }
    }
    pageTarget->EndRender();
}

// A negative ringId means that nothing rings. It is cleared as soon as the fade begins, so
// UpdateIcon can call this on every quiet frame without starting the fade again.
void Letter::StopRing(float fadeTime)
{
    if (ringId < 0)
        return;
    gameSounds().FadeSampleTo(ringId, fadeTime, 0.0f);
    ringId = -1;
}

void Letter::Start(const std::string& letterName, float delay)
{
    // A letter that still rings or holds the ranch frozen lets go first.
    StopRing(0.1f);
    freeze.Lift();
    if (!meshLoaded)
        LoadMesh();
    icon.LoadTexture();
    // The name is kept even on failure. StartNext will not find a name that is absent from the
    // file and then begins with the first letter.
    if (!LoadContent(letterName)) {
        state = Off;
        name = letterName;
        return;
    }
    name = letterName;
    SetShapesVisible(true);
    // UpdateClosing leaves the mesh shrunk and the camera raised; without these resets the next
    // envelope would open that way.
    camera.position = cameraBase;
    mesh.SetScale(Vector3(1.0f, 1.0f, 1.0f));
    mesh.SetRotation(Vector3(0.0f, 0.0f, 0.0f));
    hovered = false;
    icon.current = icon.start;
    // The same scale, angle and alpha that UpdateIcon gives at the beginning of the flight, so the
    // first flying frame does not jump.
    icon.scale = 0.2f;
    icon.angle = 0.0f;
    icon.alpha = 0.0f;
    state = Waiting;
    mesh.Reset();
    mesh.SetFrame(5);
    // Waiting counts up from minus the delay: a delay of 2 starts at -2. A NaN would fail the
    // comparison in Update for good and the letter would not arrive, so a delay that is not finite
    // counts as none.
    timer = -(std::isfinite(delay) ? delay : 0.0f);
    DressShapes();
    DrawPage(true);
}

// Collects the names, finds the current one and takes its neighbour. The name is the only mark of
// the place in the list, so names have to be unique for the round to reach each letter. A single
// letter follows itself. An empty list is reported and leaves the current letter as it is.
void Letter::StartNext(float delay)
{
    std::vector<std::string> names;
    TiXmlDocument doc;
    if (LoadContentXml(kSettingsFile, doc) && doc.RootElement())
        if (TiXmlElement* list = doc.RootElement()->FirstChildElement("Contents"))
            for (TiXmlElement* c = list->FirstChildElement("Content"); c; c = c->NextSiblingElement("Content"))
                names.push_back(StoryText(c, "name"));
    if (names.empty()) {
        ReportStoryError(std::string("No letters in ") + kSettingsFile);
        return;
    }
    auto at = std::find(names.begin(), names.end(), name);
    const std::string next = at == names.end() || at + 1 == names.end() ? names.front() : *(at + 1);
    Start(next, delay);
}

// Starts the closing without checking the state; MouseUp calls it during reading. The ranch stays
// frozen until UpdateClosing ends.
void Letter::Close()
{
    SendToHubWidget(Message("UnFadeGarden"));
    icon.alpha = 0.0f;
    state = Closing;
    timer = 0.0f;
    const int frames = mesh.GetFrameCount();
    // The open frame as a fraction of the animation, from which UpdateClosing plays backwards.
    // With 101 frames it is 55 / 100 = 0.55. The test for more than one frame avoids a division by
    // zero.
    closeProgress = frames > 1 ? std::min(1.0f, float(OpenFrame()) / float(frames - 1)) : 0.0f;
    DrawPage(true);
}

// Values other than Off are stored as they are: timer, mesh and page are not prepared for them as
// Start and Close do.
void Letter::SetState(int value)
{
    if (value == Off) {
        StopRing(0.1f);
        freeze.Lift();
    }
    state = value;
}

void Letter::UpdateIcon(float dt)
{
    timer += dt;
    if (state == FlyingIn) {
        if (timer <= LetterIcon::kFlightTime) {
            // At half time the icon has scale 0.6 and one full turn of its two, and stands 50 left
            // of the straight line, the widest point of the bow. It is opaque from t = 0.05.
            const float t = timer / LetterIcon::kFlightTime;
            icon.current = icon.start + (icon.rest - icon.start) * t;
            icon.current.x -= 50.0f * std::sin(kLetterPi * t);
            icon.scale = 0.2f + 0.8f * t;
            icon.angle = 720.0f * t;
            icon.alpha = std::min(20.0f * t, 1.0f);
            return;
        }
        // The last flying step rarely falls on t = 1, so the resting values are set exactly.
        // LetterStand goes out once, at this change.
        state = Standing;
        timer = 0.0f;
        icon.current = icon.rest;
        icon.scale = 1.0f;
        icon.angle = 0.0f;
        icon.alpha = 1.0f;
        SendToHubWidget(Message("LetterStand"));
        return;
    }
    // Set anew each time so that the shaking offsets do not add up.
    icon.current = icon.rest;
    icon.angle = 0.0f;
    if (timer > LetterIcon::kShakeFrom && timer <= LetterIcon::kShakeTo) {
        if (ringId < 0) {
            ringId = gameSounds().PlaySample("LetterNeedClick", true);
            if (ringId >= 0) {
                // Silenced at once and then raised over 0.3 seconds, so the ring swells in. A
                // sample that could not be played leaves ringId negative and is tried again on the
                // next update.
                gameSounds().FadeSampleTo(ringId, 0.0f, 0.0f);
                gameSounds().FadeSampleTo(ringId, 0.3f, 1.0f);
            }
        }
        // u runs from 0 to 1 over the shake. The icon swings six times up to 3 to the right and
        // tilts up to 1.5 either way three times: at u = 1/12 it is 3 to the right with a tilt of
        // 1.5. Everything is zero at both ends, so the shake joins the rest without a jump.
        const float u = (timer - LetterIcon::kShakeFrom) / (LetterIcon::kShakeTo - LetterIcon::kShakeFrom);
        icon.current = icon.rest + FPoint((1.0f - std::cos(12.0f * kLetterPi * u)) * 1.5f, std::sin(12.0f * kLetterPi * u));
        icon.angle = 1.5f * std::sin(6.0f * kLetterPi * u);
    } else if (timer > LetterIcon::kShakeTo && hovered) {
        // While hovered the shake starts over and the ring goes on. Without hover the timer runs
        // on past kShakeTo, so the icon stays quiet until the mouse enters or leaves it.
        timer = LetterIcon::kShakeFrom;
    } else {
        StopRing(0.1f);
    }
}

void Letter::UpdateClosing(float dt)
{
    buttons.Update(dt);
    timer += dt;
    const int frames = mesh.GetFrameCount();
    if (frames > 0)
        closeProgress = std::max(0.0f, closeProgress - dt * kFramesPerSecond / float(frames));
    // Plays backwards until the first shape has come down to kStopFrame, then holds that pose
    // while the rest of the closing goes on.
    if (!mesh.shapes.empty() && mesh.shapes.front()->frame > kStopFrame)
        mesh.SetTime(closeProgress);
    // (55 - 31) / 24 gives a closing of one second.
    const float d = float(kOpenFrame - kStopFrame) / kFramesPerSecond;
    if (timer <= d) {
        const float k = timer / d;
        // Shrinks the letter to nothing while the camera rises, which makes the letter seem to
        // drop. At k = 0.5 the scale is half and the camera is 0.75 to the left and 7.5 up.
        mesh.SetScale(Vector3(1.0f - k, 1.0f - k, 1.0f));
        camera.position = cameraBase - Vector3(1.5f * k, -15.0f * k, 0.0f);
        return;
    }
    // The letter is off and the ranch released before the messages go out, so their receivers find
    // it finished. The content's own message goes first.
    state = Off;
    freeze.Lift();
    if (hasMessageOnClose)
        SendToRanchWidget(messageOnClose);
    SendToHubWidget(Message("EndHistory"));
    SendToRanchWidget(Message("FinishLetter", name));
}

void Letter::Update(float dt)
{
    if (state == Off)
        return;
    // A render target can lose its picture; it is redrawn with the printed button in every active
    // state but Reading.
    if (pageTarget && (!pageTarget->IsValid() || pageTarget->NeedsRedraw()))
        DrawPage(state != Reading);
    switch (state) {
    case Waiting:
        timer += dt;
        if (timer > 0.0f) {
            timer = 0.0f;
            state = FlyingIn;
            gameSounds().PlaySample("LetterCome", false);
        }
        break;
    case FlyingIn:
    case Standing: UpdateIcon(dt); break;
    case Opening:
        mesh.Update(dt);
        // A mesh without shapes has nothing to play: it counts as opened.
        if (mesh.shapes.empty() || mesh.IsFinished()) {
            // The change to reading: the closed shapes vanish, the mesh is held at its open frame,
            // the ranch freezes, and the page loses its printed button because the live one takes
            // over.
            state = Reading;
            timer = 0.0f;
            SetShapesVisible(false);
            mesh.SetFrame(OpenFrame());
            freeze.Take();
            hovered = false;
            DrawPage(false);
        }
        break;
    case Reading:
        timer += dt;
        if (LetterSaveStat()) {
            // The stored time is read, increased and written back each update, so it adds up over
            // all letters read.
            const float spent = StringToFloat(gameInfo.GetStatValue("Letter", "TimeLetter"));
            gameInfo.SetStatValue("Letter", "TimeLetter", spent + dt);
        }
        buttons.Update(dt);
        break;
    case Closing: UpdateClosing(dt); break;
    default: break;
    }
}

void Letter::DrawEnvelope()
{
    camera.Apply();
    // Depth testing is needed for the overlapping sheets and is switched off again for the flat
    // drawing that follows. Without culling the sheets show from both sides.
    renderDevice.SetDepthTest(true);
    renderDevice.SetLighting(false);
    renderDevice.SetCullMode(false);
    mesh.Draw();
    renderDevice.SetDepthTest(false);
    camera.Restore();
    if (!StoryDevMode())
        return;
    SetCurrentFont("arial");
    const int frame = mesh.shapes.empty() ? 0 : mesh.shapes.front()->frame;
    PrintText(100, 680, "name = " + name, 1.0f, 0, false);
    PrintText(100, 700, "stopframe = " + std::to_string(kStopFrame), 1.0f, 0, false);
    PrintText(100, 720, "frame = " + std::to_string(frame), 1.0f, 0, false);
    PrintText(100, 740, "timer = " + std::to_string(timer), 1.0f, 0, false);
}

void Letter::Draw(const FPoint& offset)
{
    switch (state) {
    case FlyingIn:
    case Standing:
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(offset.x, offset.y, 0.0f));
        icon.Draw();
        renderDevice.PopMatrix();
        break;
    case Opening:
    case Closing: DrawEnvelope(); break;
    case Reading:
        DrawEnvelope();
        renderDevice.PushMatrix();
        // Carries the button from its place on the page to its place on the screen. The envelope
        // and the button ignore the offset given to Draw, which moves the icon alone.
        renderDevice.Translate(Vector3(float(buttonOffset.x), float(buttonOffset.y), 0.0f));
        buttons.Draw(buttonOffset, 1.0f);
        renderDevice.PopMatrix();
        break;
    default: break;
    }
}

void Letter::MouseMove(const IPoint& point)
{
    if (state == Standing) {
        if (icon.RestRect().Contains(point)) {
            if (Core::Cursor* cursor = Core::GetCurrentCursor())
                cursor->ShowActive();
            // The timer changes just when the mouse enters or leaves. Entering starts the shake at
            // once and leaving gives four quiet seconds; setting it on every move would hold the
            // shake at its beginning.
            if (!hovered) {
                hovered = true;
                timer = LetterIcon::kShakeFrom;
            }
        } else if (hovered) {
            hovered = false;
            timer = 0.0f;
        }
    } else if (state == Reading) {
        buttons.MouseMove(point, nullptr);
    }
}

// Trusts the hover found by the last MouseMove and not the point, so a move has to come before the
// click. A press on the page's button is passed on but still returns false.
bool Letter::StartFromPoint(const IPoint& point)
{
    if (state == Standing && hovered) {
        StopRing(0.1f);
        state = Opening;
        mesh.Play(true);
        if (Core::Cursor* cursor = Core::GetCurrentCursor())
            cursor->ShowPressed();
        SendToHubWidget(Message("StartLetter"));
        if (LetterSaveStat()) {
            gameInfo.SetStatValue("Letter", "WasOpen", "true");
            gameInfo.SetStatValue("Letter", "OpenLvl", gameInfo.GetGardenLevelIndex());
        }
        return true;
    }
    if (state == Reading)
        buttons.MouseDown(point);
    return false;
}

void Letter::MouseUp(const IPoint& point)
{
    if (state == Off)
        return;
    // The button forgets its press on the release, so whether the release
    // closes the letter is taken before.
    HandButton* close = buttons.Find("LetterClose");
    // Both the press and the release must be over the button, so dragging off it cancels. It is
    // looked up as "LetterClose", the name the settings have to use.
    const bool closes = state == Reading && close && close->pressed && close->hovered;
    buttons.MouseUp(point);
    if (closes)
        Close();
}

// In developer mode two keys reload the content without restarting the letter. Data that is no
// number becomes 0 and is ignored, and a failed reload keeps what is shown.
void Letter::AcceptMessage(const Message& message)
{
    if (!message.is("KeyPress") || !StoryDevMode() || name.empty())
        return;
    const int key = std::atoi(message.getData().c_str());
    if (key != 73 && key != 105)
        return;
    // The current texts and pictures again, the animation goes on.
    if (!LoadContent(name))
        return;
    DressShapes();
    DrawPage(state != Reading);
}
