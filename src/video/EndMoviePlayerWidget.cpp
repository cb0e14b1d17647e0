/*
 * Plays one video through a TheoraMoviePlayer inside four border panels and ends by asking for its
 * window to be closed. Messages start and stop the player; Update keeps the clock, begins the fade
 * when the playing time is over, and queues the closing message once the fade is complete. Draw
 * turns the same fade value into a black cover over the picture.
 */
#include "video/EndMoviePlayerWidget.h"

#include "base/GameSounds.h"
#include "video/TheoraMoviePlayer.h"
#include "controls/WideScreen.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Xml.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

EndMoviePlayerWidget::EndMoviePlayerWidget(const std::string& name, TiXmlElement* element)
    : GUI::Widget(name, element), player(new TheoraMoviePlayer())
{
    if (TiXmlElement* video = element ? element->FirstChildElement("Video") : nullptr)
        player->Load(video);
    else
        appLog.WriteError("EndMoviePlayerWidget", "\"" + name + "\" has no \"Video\" element; it shows no picture");
    leftPanel = Core::resourceManager.GetTexture("#LeftPanel", true);
    rightPanel = Core::resourceManager.GetTexture("#RightPanel", true);
    topPanel = Core::resourceManager.GetTexture("#TopPanel", true);
    bottomPanel = Core::resourceManager.GetTexture("#BottomPanel", true);
}

// The header only forward-declares TheoraMoviePlayer, so the destructor has to be defined here,
// where the type is complete and unique_ptr can delete it.
EndMoviePlayerWidget::~EndMoviePlayerWidget()
{
    player->Stop();
}

void EndMoviePlayerWidget::BeginFade()
{
    fading = true;
    gameSounds().FadeOutTrack(kFadeTime);
}

void EndMoviePlayerWidget::AcceptMessage(const Message& message)
{
    if (message.is("Play")) {
        player->Command(message);
        elapsed = 0.0f;
        fading = false;
        gameSounds().FadeInTrack("TrialMovieTrack", kFadeTime);
    } else if (message.is("Stop")) {
        player->Command(message);
    } else if (message.is("StartFade")) {
        BeginFade();
    }
}

void EndMoviePlayerWidget::Update(float dt)
{
    player->Update(dt);
    // The clock does not depend on the player, so a video that could not be opened still reaches
    // its fade.
    elapsed += dt;
    if (elapsed > kPlayTime && !fading) {
        fade = 0.0f;
        BeginFade();
    }
    // fade grows by dt, so it needs one second, the same as kFadeTime gives the music. Once held
    // at 1 it fails this test, and the message is not queued again.
    if (fading && fade < 1.0f) {
        fade += dt;
        if (fade >= 1.0f) {
            fade = 1.0f;
            Core::messageManager.putMessage(Message("CloseWindow"));
        }
    }
}

void EndMoviePlayerWidget::Draw()
{
    player->Draw();
    if (fading) {
        // The cover is a plain colour, so texturing is off for it and on again for the panels,
        // which come later and stay undimmed. A fade of 0.5 gives alpha 127.
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, 0, 0, static_cast<int>(fade * 255.0f)));
        DrawIRect(IRect(0, 0, 1024, 768));
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
    if (leftPanel)
        leftPanel->Draw(IPoint(0, 0));
    if (rightPanel)
        rightPanel->Draw(IPoint(996, 0));
    if (topPanel)
        topPanel->Draw(IPoint(28, 741));
    if (bottomPanel)
        bottomPanel->Draw(IPoint(28, 0));
    DrawSideBars();
}

bool EndMoviePlayerWidget::MouseDown(const IPoint&)
{
    Core::messageManager.putMessage(Message("CloseWindow"));
    return false;
}

void EndMoviePlayerWidget::MouseUp(const IPoint&)
{
}

void EndMoviePlayerWidget::MouseMove(const IPoint&)
{
}

GUI::Widget* CreateEndMoviePlayerWidget(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<EndMoviePlayerWidget>(element);
}
