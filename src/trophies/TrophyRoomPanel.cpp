/*
 * Shows a panel over a dimmed screen, with a picture, texts and an OK button, and fades and zooms
 * it in and out. Messages set the state and the starting progress, Update moves progress between 0
 * and 1 and settles the state at either end, and Draw derives alpha and zoom from it. Clicks reach
 * the button only when the panel is fully shown and ActivatePanel has arrived.
 */
#include "trophies/TrophyRoomPanel.h"

#include "base/GameSounds.h"
#include "controls/HandButton.h"
#include "core/IResourceManager.h"
#include "core/Message.h"
#include "core/Spline.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"
#include "trophies/TrophyXml.h"

#include <algorithm>

namespace {

Render::Texture* Marked(const std::string& id)
{
    // A missing or empty texture id gives null, which Draw checks for the panel's picture.
    return id.empty() ? nullptr : Core::resourceManager.GetTexture(id, true);
}

void Translate(float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); }

} // namespace

TrophyRoomPanel::TrophyRoomPanel() = default;

TrophyRoomPanel::~TrophyRoomPanel() = default;

void TrophyRoomPanel::Load(const TiXmlElement* element, GUI::Widget* room)
{
    okButton.reset();
    progress = 0.0f;
    buttonActive = false;
    picture = Marked(TrophyText(TrophyChild(element, "texture"), "textureId"));
    position = TrophyPoint(TrophyChild(element, "position"));
    textOffset = TrophyPoint(TrophyChild(element, "text"));
    const TiXmlElement* button = TrophyChild(element, "Ok_button");
    const IPoint at = TrophyPoint(TrophyChild(button, "position"));
    const TiXmlElement* textures = TrophyChild(button, "texture");
    okButton.reset(new HandButtonSimple("TropyPanelOkButton", room, at.x, at.y, Marked(TrophyText(textures, "normal")),
                                        Marked(TrophyText(textures, "active")), Marked(TrophyText(textures, "pressed"))));
}

void TrophyRoomPanel::AcceptMessage(const Message& message)
{
    if (message.is("PUSH")) {
        progress = 0.0f;
        state = Appearing;
        gameSounds().PlaySample("push_trophy_panel", false);
    } else if (message.is("POP")) {
        // Closing starts from full size, even if the panel was still appearing.
        progress = 1.0f;
        buttonActive = false;
        state = Disappearing;
        gameSounds().PlaySample("pop_trophy_panel", false);
    } else if (message.is("HIDE")) {
        state = Hidden;
        progress = 0.0f;
    } else if (message.is("SHOW")) {
        state = Shown;
        progress = 1.0f;
    } else if (message.is("ActivatePanel")) {
        buttonActive = true;
    }
}

void TrophyRoomPanel::HideNow()
{
    // Unlike the HIDE message, this also withdraws the button's activation.
    buttonActive = false;
    progress = 0.0f;
    state = Hidden;
}

void TrophyRoomPanel::Update(float dt)
{
    // The update that uses up the delay still returns, so movement starts with the next one.
    if (delay > 0.0f) {
        delay -= dt;
        return;
    }
    if (state == Hidden)
        return;
    // Doubled time makes a full fade last half a second; the button is updated at the same doubled
    // rate.
    const float s = 2.0f * dt;
    if (state == Appearing) {
        progress += s;
        if (progress >= 1.0f) {
            progress = 1.0f;
            state = Shown;
        }
    } else if (state == Disappearing) {
        progress -= s;
        if (progress < 0.0f) {
            progress = 0.0f;
            state = Hidden;
        }
    }
    if (okButton)
        okButton->Update(s);
}

void TrophyRoomPanel::Draw()
{
    if (state == Hidden)
        return;
    int w = 0, h = 0;
    if (picture) {
        const IRect rect = picture->GetTextureRect();
        w = rect.width;
        h = rect.height;
    }
    const float e = ease(progress, 0.4f, 0.4f);
    // Zoom goes from 0.8 to 1.0: an e of 0.5 gives 0.9.
    const float zoom = e <= 0.0f ? 0.8f : (e >= 1.0f ? 1.0f : 0.8f + 0.2f * e);
    PushAlpha(std::min(std::max(progress, 0.0f), 1.0f));
    // The dimming rectangle needs plain colour, so texturing is off for it and on again before the
    // picture. It is drawn before the panel's matrices, so it fades with the panel but neither
    // moves nor zooms.
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(0, 0, 0, 120));
    DrawIRect(IRect(0, 0, 1024, 768));
    PopColor();
    Render::TextureUploader::SetTexturing(true);
    renderDevice.PushMatrix();
    Translate(static_cast<float>(position.x), static_cast<float>(position.y));
    renderDevice.PushMatrix();
    // Scales about the picture's centre; the texts and the button lie inside the same matrix and
    // zoom along.
    Translate(w / 2.0f, h / 2.0f);
    renderDevice.Scale(zoom, zoom, 1.0f);
    Translate(-w / 2.0f, -h / 2.0f);
    if (picture)
        picture->Draw(IPoint(0, 0));
    renderDevice.PushMatrix();
    Translate(static_cast<float>(textOffset.x), static_cast<float>(textOffset.y));
    for (const auto& entry : descriptions)
        entry.second.Draw();
    renderDevice.PopMatrix();
    if (okButton)
        okButton->Draw(IPoint(0, 0), 1.0f);
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
    PopAlpha();
}

void TrophyRoomPanel::MouseMove(const IPoint& point)
{
    // Hovering works during the fades too, while pressing needs the shown state.
    if (state != Hidden && okButton)
        okButton->MouseMove(Relative(point), nullptr);
}

bool TrophyRoomPanel::MouseDown(const IPoint& point)
{
    if (state != Shown || !buttonActive || !okButton)
        return false;
    return okButton->MouseDown(Relative(point));
}

void TrophyRoomPanel::MouseUp(const IPoint& point)
{
    if (state == Shown && buttonActive && okButton)
        okButton->MouseUp(Relative(point));
}
