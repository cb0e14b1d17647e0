/*
 * Runs two displays that share a settings file: a newspaper page, and a quest photo that Newspaper
 * holds and drives. Each has its own state and timer, freezes the ranch when it starts and
 * releases it on the click that closes it, then reports EndHistory once the closing has played.
 * Update moves the timers and Draw turns them into place, size and angle through curves. A
 * newspaper may show a picture of the garden itself, which is rendered into a target beforehand
 * and drawn through the shader.
 */
#include "hub/Newspaper.h"

#include "base/ContentXml.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "ranch/Garden.h"

#include "core/IResourceManager.h"
#include "core/Message.h"
#include "gui/GuiServices.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Shader.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

const char* const Newspaper::kSettingsFile = "Newspaper_Settings.xml";
// Static, so the developer's choice of value is shared by all newspapers and outlives each of
// them.
int Newspaper::selected = Newspaper::Gray;

namespace {

const float kPhotoPi = 3.14159265f;
const FPoint kScreenCentre(512.0f, 384.0f);

// Replaces the curve by the child elements in file order. A null parent leaves it empty, which
// ValueAt answers with its fallback. The gradients are worked out after the last key, since they
// depend on the neighbouring keys.
void ReadKeys(TiXmlElement* parent, const char* child, SplinePath<float>& curve)
{
    curve.Clear();
    for (TiXmlElement* k = parent ? parent->FirstChildElement(child) : nullptr; k; k = k->NextSiblingElement(child))
        curve.addKey(StoryFloat(k, "key", 0.0f));
    curve.CalculateGradient(false);
}

// An empty curve gives the fallback.
float ValueAt(const SplinePath<float>& curve, float t, float fallback)
{
    return curve.keyCount() == 0 ? fallback : curve.getGlobalFrame(t);
}

FPoint PointAt(const SplinePath<FPoint>& curve, float t)
{
    return curve.keyCount() == 0 ? FPoint(0.0f, 0.0f) : curve.getGlobalFrame(t);
}

void ReadCurves(TiXmlElement* element, Newspaper::Curves& curves)
{
    curves.speed = SaneTimeScale(StoryFloat(element, "timeScale", 1.0f));
    ReadKeys(element, "Angle", curves.angle);
    ReadKeys(element, "Size", curves.size);
    curves.offset.Clear();
    for (TiXmlElement* k = element ? element->FirstChildElement("Offset") : nullptr; k;
         k = k->NextSiblingElement("Offset"))
        curves.offset.addKey(FPoint(StoryFloat(k, "x", 0.0f), StoryFloat(k, "y", 0.0f)));
    curves.offset.CalculateGradient(false);
}

} // namespace

// ---- the quest photo -----------------------------------------------------------------

void QuestPhoto::LoadSettings(TiXmlElement* element)
{
    // Set even for a null element, so a file without photo settings is not read again by each
    // Start.
    settingsRead = true;
    speed = SaneTimeScale(StoryFloat(element, "timeScale", 1.0f));
    photoOffset = StoryPoint(element ? element->FirstChildElement("PosFoto") : nullptr);
    captionPosition = StoryPoint(element ? element->FirstChildElement("PosText") : nullptr);
    ReadKeys(element, "Angle", angleCurve);
    ReadKeys(element, "Size", sizeCurve);
}

void QuestPhoto::Start(const std::string& photoName, const IPoint& from, float delay)
{
    name = photoName;
    // The photo's layout comes with the newspapers' settings; a session
    // whose first story is a photo has not read them yet.
    if (StoryDevMode() || !settingsRead) {
        TiXmlDocument doc;
        if (LoadContentXml(Newspaper::kSettingsFile, doc) && doc.RootElement())
            LoadSettings(doc.RootElement()->FirstChildElement("Quest_Settings"));
    }
    start = from;
    photo = StoryPicture(name);
    frame = StoryPicture("Foto_Ramka");
    const IRect r = frame ? frame->GetBitmapRect() : IRect(0, 0, 0, 0);
    // Whole-number halves: a frame 301 wide gives 150.
    frameCentre = IPoint(r.width / 2, r.height / 2);
    caption = StoryTextById(name + "_Text");
    state = Appearing;
    // A negative timer is the delay still to run, so 0.5 starts at -0.5. A delay that is not
    // finite would never end properly and counts as none.
    timer = std::isfinite(delay) ? -delay : 0.0f;
    // The freeze and the sound begin at once, even when the photo itself is still delayed.
    freeze.Take();
    gameSounds().PlaySample("quest_foto_appear", false);
}

// Ends the photo at once and, unlike a click, sends no messages.
void QuestPhoto::Stop()
{
    state = Off;
    freeze.Lift();
}

void QuestPhoto::Update(float dt)
{
    if (state == Appearing) {
        if (timer < 0.0f) {
            // The delay runs in plain time; the speed from the settings applies to the appearing
            // alone.
            timer += dt;
        } else {
            timer += dt * speed;
            if (timer > 1.0f) {
                timer = 0.0f;
                state = Shown;
            }
        }
    } else if (state == Closing) {
        // Three times as fast as the clock, so the closing takes a third of a second.
        timer += 3.0f * dt;
        if (timer > 1.0f) {
            timer = 0.0f;
            state = Off;
            SendToHubWidget(Message("EndHistory", name));
        }
    }
}

// A release before the photo is fully shown is ignored, so the appearing cannot be cut short. The
// ranch moves again while the photo fades.
void QuestPhoto::MouseUp(const IPoint&)
{
    if (state != Shown)
        return;
    state = Closing;
    freeze.Lift();
    SendToHubWidget(Message("UnFadeGarden"));
    timer = 0.0f;
}

FPoint QuestPhoto::Position() const
{
    if (state != Appearing)
        return kScreenCentre;
    // Fast at first and slowing towards the centre: at timer 0.5 the photo has covered 0.75 of the
    // way.
    const float e = 1.0f - (1.0f - timer) * (1.0f - timer);
    const FPoint from(float(start.x), float(start.y));
    return from + (kScreenCentre - from) * e;
}

float QuestPhoto::Scale() const
{
    if (state == Appearing)
        return ValueAt(sizeCurve, timer, 1.0f);
    // The photo swells to 1.2 at a third of the closing, is back at 1 at two thirds and ends at
    // 0.8.
    if (state == Closing)
        return 1.0f + 0.2f * std::sin(1.5f * kPhotoPi * timer);
    return 1.0f;
}

float QuestPhoto::Angle() const { return state == Appearing ? ValueAt(angleCurve, timer, 0.0f) : 0.0f; }

// Fades in over the first 0.3 of the appearing and out over the last 0.6 of the closing: timer
// 0.15 gives 0.5 on the way in, and 0.7 gives 0.5 on the way out.
float QuestPhoto::Alpha() const
{
    if (state == Appearing && timer < 0.3f)
        return timer / 0.3f;
    if (state == Closing && timer > 0.4f)
        return (1.0f - timer) / 0.6f;
    return 1.0f;
}

void QuestPhoto::Draw()
{
    // A negative timer means the delay is still running, and nothing shows yet.
    if (state == Off || timer < 0.0f)
        return;
    const FPoint at = Position();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(at.x, at.y, 0.0f));
    renderDevice.ScaleUniform(Scale());
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), Angle());
    PushAlpha(std::max(0.0f, std::min(1.0f, Alpha())));
    // The origin is now the middle of the frame, so photo and frame are moved back by their own
    // offsets. The frame comes second and covers the photo's edges.
    if (photo)
        photo->Draw(IPoint(-photoOffset.x, -photoOffset.y));
    if (frame)
        frame->Draw(IPoint(-frameCentre.x, -frameCentre.y));
    caption.Draw(float(captionPosition.x), float(captionPosition.y));
    PopAlpha();
    renderDevice.PopMatrix();
}

// ---- the newspaper -------------------------------------------------------------------

Newspaper::Newspaper() = default;

Newspaper::~Newspaper() { photoTarget.Release(); }

// Reads what all newspapers share: the photo's place and the two sets of curves.
void Newspaper::ReadCommon(TiXmlElement* list)
{
    TiXmlElement* pos = list ? list->FirstChildElement("PosFoto") : nullptr;
    photoPosition = FPoint(StoryFloat(pos, "x", 0.0f), StoryFloat(pos, "y", 0.0f));
    ReadCurves(list ? list->FirstChildElement("Appear") : nullptr, appear);
    ReadCurves(list ? list->FirstChildElement("Close") : nullptr, close);
}

// The element must not be null. The name is kept in page, by which AcceptMessage finds the same
// newspaper again.
void Newspaper::ReadPage(TiXmlElement* element)
{
    page = StoryText(element, "name");
    const std::string foto = StoryText(element, "texFoto");
    // "RanchFoto" is no picture name but asks for the garden to be drawn, so no texture is looked
    // up for it.
    ranchPhoto = foto == "RanchFoto";
    photo = ranchPhoto ? nullptr : StoryPicture(foto);
    texts.clear();
    for (TiXmlElement* t = element->FirstChildElement("Texts"); t; t = t->NextSiblingElement("Texts")) {
        Line line;
        line.text = StoryTextById(StoryText(t, "text"));
        line.position = StoryPoint(t->FirstChildElement("Pos"));
        texts.push_back(line);
    }
}

// Finds the newspaper by position when index is 0 or more, and by name otherwise. On failure it
// reports and returns before changing anything, and leaves the state to the caller. On success the
// paper is ready to draw but waits for its delay.
bool Newspaper::Prepare(const std::string& name, int index, float delay)
{
    TiXmlDocument doc;
    TiXmlElement* root = LoadContentXml(kSettingsFile, doc) ? doc.RootElement() : nullptr;
    TiXmlElement* list = root ? root->FirstChildElement("Newspapers") : nullptr;
    TiXmlElement* found = nullptr;
    int at = 0;
    for (TiXmlElement* e = list ? list->FirstChildElement("Newspaper") : nullptr; e && !found;
         e = e->NextSiblingElement("Newspaper"), ++at)
        if (index >= 0 ? at == index : StoryText(e, "name") == name)
            found = e;
    if (!found) {
        ReportStoryError(index >= 0 ? std::string("No newspapers in ") + kSettingsFile
                          : "No newspaper named " + name + " in " + kSettingsFile);
        return false;
    }
    questPhoto.LoadSettings(root->FirstChildElement("Quest_Settings"));
    ReadCommon(list);
    ReadPage(found);
    shader = Core::resourceManager.GetShader("sepia");
    pageTexture = StoryPicture("#Newspaper");
    // Here the delay counts down from a positive value, unlike the quest photo's, which counts up
    // from a negative one.
    timer = std::isfinite(delay) ? delay : 0.0f;
    state = Waiting;
    photoNeedsRender = false;
    // Rendered now so that the picture exists before the page first appears.
    if (ranchPhoto)
        RenderPhoto();
    return true;
}

void Newspaper::Start(const std::string& name, float delay)
{
    freeze.Lift();
    if (!Prepare(name, -1, delay))
        state = Off;
}

void Newspaper::StartNext(float delay)
{
    int count = 0;
    TiXmlDocument doc;
    if (LoadContentXml(kSettingsFile, doc) && doc.RootElement())
        if (TiXmlElement* list = doc.RootElement()->FirstChildElement("Newspapers"))
            for (TiXmlElement* e = list->FirstChildElement("Newspaper"); e; e = e->NextSiblingElement("Newspaper"))
                ++count;
    // Moves on before use and wraps at the end: with three newspapers 1 leads to 2 and 2 to 0.
    // Start by name does not touch this index. With no newspapers it becomes 0, and Prepare
    // reports the failure.
    ++nextIndex;
    if (nextIndex >= count)
        nextIndex = 0;
    freeze.Lift();
    if (!Prepare(std::string(), nextIndex, delay))
        state = Off;
}

// Ends the newspaper and the quest photo together, without messages to the hub.
void Newspaper::Stop()
{
    state = Off;
    freeze.Lift();
    questPhoto.Stop();
}

void Newspaper::RenderPhoto()
{
    photoTarget.BeginRender(Color("#FF0000FF"));
    renderDevice.PushMatrix();
    // Scales the garden to the size of the picture. Without a garden the target holds just its
    // clear colour.
    renderDevice.ScaleUniform(photoScale);
    if (gardenInstance)
        gardenInstance->DrawForPhoto();
    renderDevice.PopMatrix();
    photoTarget.EndRender();
}

void Newspaper::Update(float dt)
{
    if (state != Off) {
        // A picture asked for by the last update is drawn first; a target
        // that lost its picture asks for the next update.
        if (photoNeedsRender) {
            photoNeedsRender = false;
            if (ranchPhoto)
                RenderPhoto();
        }
        if (ranchPhoto && (!photoTarget.IsValid() || photoTarget.NeedsRedraw()))
            photoNeedsRender = true;
    }
    switch (state) {
    case Waiting:
        timer -= dt;
        // A delay of zero passes on the first update that brings any time.
        if (timer < 0.0f) {
            timer = 0.0f;
            state = Appearing;
            freeze.Take();
            gameSounds().PlaySample("news_paper_appear", false);
        }
        break;
    case Appearing:
        timer += dt * appear.speed;
        if (timer > 1.0f) {
            timer = 0.0f;
            // Draw stops computing these once the page is shown, and its last computed values may
            // lie short of the end, so the resting values are set exactly.
            angle = 0.0f;
            scale = 1.0f;
            alpha = 1.0f;
            offset = FPoint(0.0f, 0.0f);
            state = Shown;
        }
        break;
    case Closing:
        timer += dt * close.speed;
        if (timer > 1.0f) {
            timer = 0.0f;
            state = Off;
            SendToHubWidget(Message("EndHistory"));
        }
        break;
    default: break;
    }
    // Outside the switch, because a quest photo can run while the newspaper is off.
    questPhoto.Update(dt);
}

// The newspaper closes on the press, the quest photo on the release. A press before the page is
// fully shown does nothing, and the result is false even when the click closes the page.
bool Newspaper::MouseDown(const IPoint&)
{
    if (state == Shown) {
        state = Closing;
        timer = 0.0f;
        freeze.Lift();
        SendToHubWidget(Message("UnFadeGarden"));
    }
    return false;
}

void Newspaper::MouseUp(const IPoint& point) { questPhoto.MouseUp(point); }

float& Newspaper::SelectedValue() { return values[selected]; }

// Needs the shader bound, as Draw does just before. The values are sent with every drawing, so a
// developer's change shows at once. A shader without "Sepia" is left alone.
void Newspaper::SetShaderValues()
{
    if (shader && shader->HasPixelParam("Sepia")) {
        const float constants[4] = {values[Gray], values[Light], values[Alpha], 0.0f};
        shader->SetPixelConstant("Sepia", constants, 4);
    }
}

void Newspaper::AcceptMessage(const Message& message)
{
    if (!message.is("KeyPress") || !StoryDevMode())
        return;
    const int key = std::atoi(message.getData().c_str());
    // Reloads layout, curves and the current page without restarting the animation. If the page's
    // name is gone from the file, its old texts and photo stay.
    if (key == 80 || key == 112) {
        TiXmlDocument doc;
        TiXmlElement* root = LoadContentXml(kSettingsFile, doc) ? doc.RootElement() : nullptr;
        TiXmlElement* list = root ? root->FirstChildElement("Newspapers") : nullptr;
        if (!list)
            return;
        questPhoto.LoadSettings(root->FirstChildElement("Quest_Settings"));
        ReadCommon(list);
        for (TiXmlElement* e = list->FirstChildElement("Newspaper"); e; e = e->NextSiblingElement("Newspaper"))
            if (StoryText(e, "name") == page) {
                ReadPage(e);
                break;
            }
        if (ranchPhoto)
            RenderPhoto();
    } else if (key == -40) {
        selected = (selected + 1) % 3;
    } else if (key == -38) {
        // Adding 2 modulo 3 is one step back without going below zero: 0 leads to 2.
        selected = (selected + 2) % 3;
    } else if (key == -39 || key == -37) {
        float& v = SelectedValue();
        // Steps of 0.05, held between 0 and 1: 0.98 goes up to 1 and 0.02 down to 0.
        v = key == -39 ? std::min(1.0f, v + 0.05f) : std::max(0.0f, v - 0.05f);
        if (ranchPhoto)
            RenderPhoto();
    }
}

void Newspaper::DrawDeveloperValues()
{
    SetCurrentFont("arial");
    // The second number is the index compared with selected. The offset cannot be changed by keys,
    // so its -1 matches no choice.
    const std::pair<std::string, int> rows[] = {{"Gray: " + std::to_string(values[Gray]), Gray},
                                                {"offset: " + std::to_string(offset.x), -1},
                                                {"Light: " + std::to_string(values[Light]), Light},
                                                {"Alpha: " + std::to_string(values[Alpha]), Alpha}};
    bool red = false;
    int y = 680;
    for (const auto& row : rows) {
        if (row.second == selected && !red) {
            PushColor(Color("#FF0000FF"));
            red = true;
        }
        PrintText(100, y, row.first, 1.0f, 0, false);
        y -= 20;
    }
    if (red)
        PopColor();
}

void Newspaper::Draw()
{
    if (state != Off && state != Waiting) {
        if (state == Appearing) {
            // Kept in members, so the page holds its place in Shown, when no curve is read.
            offset = PointAt(appear.offset, timer);
            scale = ValueAt(appear.size, timer, 1.0f);
            angle = ValueAt(appear.angle, timer, 0.0f);
            // Opaque from a tenth of the appearing onwards.
            alpha = std::min(10.0f * timer, 1.0f);
        } else if (state == Closing) {
            offset = PointAt(close.offset, timer);
            scale = ValueAt(close.size, timer, 1.0f);
            angle = ValueAt(close.angle, timer, 0.0f);
            alpha = 1.0f;
        }
        const IRect size = pageTexture ? pageTexture->GetBitmapRect() : IRect(0, 0, 0, 0);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(512.0f + offset.x, 384.0f + offset.y, 0.0f));
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
        renderDevice.ScaleUniform(scale);
        // Puts the page's middle at the origin, so it turns and scales about its centre. Texts and
        // photo are then placed from the page's corner.
        renderDevice.Translate(Vector3(-float(size.width) / 2.0f, -float(size.height) / 2.0f, 0.0f));
        PushAlpha(alpha);
        if (pageTexture)
            pageTexture->Draw(IPoint(0, 0));
        for (Line& line : texts)
            line.text.Draw(float(line.position.x), float(line.position.y));
        // Bound after the page and its texts and released after the photo, so the effect reaches
        // the photo alone.
        if (shader) {
            shader->Bind();
            SetShaderValues();
        }
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(photoPosition.x, photoPosition.y, 0.0f));
        // A garden picture that was lost is left out until Update has rendered it again, and the
        // page shows without it.
        if (!ranchPhoto && photo)
            photo->Draw(IPoint(0, 0));
        else if (ranchPhoto && photoTarget.IsValid() && !photoTarget.NeedsRedraw())
            photoTarget.Draw(IPoint(0, 0));
        renderDevice.PopMatrix();
        if (shader)
            shader->Unbind();
        PopAlpha();
        renderDevice.PopMatrix();
        if (StoryDevMode())
            DrawDeveloperValues();
    }
    // Drawn last, so it lies over the newspaper, and also when the newspaper is off.
    questPhoto.Draw();
}
