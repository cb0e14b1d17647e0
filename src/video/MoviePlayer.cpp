/*
 * Shows a video stream with a list of timed subtitles and a skip button, and reports the end of
 * the movie by its own clock. "Play" opens a new stream, sets the clock to zero and starts the
 * first subtitle; Update then advances stream, clock, buttons and the current subtitle, and Draw
 * paints them in layers. One index, currentSubtitle, selects the subtitle that is moving, and -1
 * means none. The flag ended is shared by the clock, the fade message and the mouse handling.
 */
#include "video/MoviePlayer.h"

#include "base/BoundedXml.h"
#include "controls/WideScreen.h"

#include "core/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Xml.h"
#include "gui/WidgetFactory.h"
#include "mm/VideoStream.h"
#include "render/Draw2D.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <cstdio>

namespace {

// These two limits apply when ReloadSubtitles rereads the layer file.
const std::size_t kMaxLayerFileSize = 1024 * 1024;
const int kMaxLayerFileDepth = 32;
// The typed y.
const int kReloadKey = 121;

void LogProblem(const std::string& widget, const std::string& text)
{
    appLog.WriteError("MoviePlayerWidget", "\"" + widget + "\": " + text);
}

// Returns false with value set to 0 for a null element, an absent attribute or text that does not
// begin with a number. Trailing text is ignored: "2.5s" reads as 2.5.
bool ReadFloat(TiXmlElement* element, const char* name, float& value)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (text && std::sscanf(text, "%f", &value) == 1)
        return true;
    value = 0.0f;
    return false;
}

int ReadInt(TiXmlElement* element, const char* name)
{
    int value = 0;
    const char* text = element ? element->Attribute(name) : nullptr;
    if (!text || std::sscanf(text, "%d", &value) != 1)
        value = 0;
    return value;
}

} // namespace

// The meaning of time changes with the state: below 0 it is the pause still to wait, from 0 to 1
// it is the progress of a fade, and in Shown it is the seconds left. With no pause and steps of
// 0.2 s it goes 0.4, 0.8, 1.2, and the third step, being above 1, switches to Shown. Whatever a
// step has left over at a switch is dropped.
void TextMoviePlayer::Update(float dt)
{
    switch (state) {
    case FadingIn:
        if (time < 0.0f) {
            time += dt;
        } else {
            time += 2.0f * dt;
            if (time > 1.0f) {
                time = timeShow;
                state = Shown;
            }
        }
        break;
    case Shown:
        time -= dt;
        if (time < 0.0f) {
            time = 0.0f;
            state = FadingOut;
        }
        break;
    case FadingOut:
        time += 2.0f * dt;
        if (time > 1.0f) {
            time = timeShow;
            state = Done;
        }
        break;
    default:
        break;
    }
}

// Only the file name of the video is kept here; the stream is opened by "Play".
MoviePlayerWidget::MoviePlayerWidget(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    TiXmlElement* video = element ? element->FirstChildElement("Video") : nullptr;
    const char* file = video ? video->Attribute("file") : nullptr;
    if (file)
        videoFile = file;
    else
        LogProblem(name, "no \"Video\" element with a \"file\"; \"Play\" shows no picture");
    ReadSubtitles(element);
    leftPanel = Core::resourceManager.GetTexture("#LeftPanel", true);
    rightPanel = Core::resourceManager.GetTexture("#RightPanel", true);
    topPanel = Core::resourceManager.GetTexture("#TopPanel", true);
    bottomPanel = Core::resourceManager.GetTexture("#BottomPanel", true);
    buttons.Add(new HandButtonSimple("SkipButton", this, 940, 738,
                                     Core::resourceManager.GetTexture("SkipMult_normal", true),
                                     Core::resourceManager.GetTexture("SkipMult_active", true),
                                     Core::resourceManager.GetTexture("SkipMult_pressed", true)));
}

MoviePlayerWidget::~MoviePlayerWidget()
{
    CloseStream();
}

// Does nothing when no stream is open, so callers need not check first.
void MoviePlayerWidget::CloseStream()
{
    if (stream)
        stream->Close();
    stream.reset();
}

// Replaces the whole list but leaves currentSubtitle alone, so after a second reading
// RestartSubtitles must run before the next Update or Draw, as it does in ReloadSubtitles. An
// entry without an id is left out; other unreadable values are logged and count as 0.
void MoviePlayerWidget::ReadSubtitles(TiXmlElement* element)
{
    subtitles.clear();
    for (TiXmlElement* texts = element ? element->FirstChildElement("Texts") : nullptr; texts;
         texts = texts->NextSiblingElement("Texts")) {
        TextMoviePlayer subtitle;
        const char* id = texts->Attribute("text");
        if (!id) {
            LogProblem(_name, "a \"Texts\" without \"text\" is skipped");
            continue;
        }
        subtitle.id = id;
        if (!ReadFloat(texts, "pause", subtitle.pause))
            LogProblem(_name, "subtitle \"" + subtitle.id + "\" has no readable \"pause\"; 0 is used");
        if (!ReadFloat(texts, "timeShow", subtitle.timeShow))
            LogProblem(_name, "subtitle \"" + subtitle.id + "\" has no readable \"timeShow\"; 0 is used");
        if (TiXmlElement* pos = texts->FirstChildElement("Pos"))
            subtitle.position = IPoint(ReadInt(pos, "x"), ReadInt(pos, "y"));
        else
            LogProblem(_name, "subtitle \"" + subtitle.id + "\" has no \"Pos\"; it is shown at 0, 0");
        subtitle.text = Core::GetTextTable().GetText(subtitle.id);
        subtitles.push_back(subtitle);
    }
}

void MoviePlayerWidget::RestartSubtitles()
{
    for (TextMoviePlayer& subtitle : subtitles) {
        subtitle.state = TextMoviePlayer::Idle;
        subtitle.time = 0.0f;
    }
    // Without subtitles there is none to start.
    currentSubtitle = subtitles.empty() ? -1 : 0;
    if (currentSubtitle == 0)
        StartSubtitle();
}

// currentSubtitle must be a valid index here; both callers make sure of that before the call.
void MoviePlayerWidget::StartSubtitle()
{
    TextMoviePlayer& subtitle = subtitles[static_cast<size_t>(currentSubtitle)];
    subtitle.Begin();
    appLog.WriteBlack("Movie subtitle " + subtitle.id);
}

// The file is loaded and the widget element found before the old list is touched, so a failure on
// the way leaves the running subtitles as they were. The "Play" at the end restarts the video
// together with the new texts.
void MoviePlayerWidget::ReloadSubtitles()
{
    Xml::TiXmlDocument document;
    if (!LoadBoundedXml(document, kLayerFile, kMaxLayerFileSize, kMaxLayerFileDepth)) {
        LogProblem(_name, std::string(kLayerFile) + " cannot be read; the subtitles stay");
        return;
    }
    // The layer may be the root or one of the layers under it.
    TiXmlElement* layer = document.FirstChildElement("Layer");
    if (!layer && document.RootElement())
        layer = document.RootElement()->FirstChildElement("Layer");
    TiXmlElement* controls = layer ? layer->FirstChildElement("Controls") : nullptr;
    TiXmlElement* widget = controls ? controls->FirstChildElement("MoviePlayerWidget") : nullptr;
    if (!widget) {
        LogProblem(_name, std::string(kLayerFile) + " has no Layer/Controls/MoviePlayerWidget; the subtitles stay");
        return;
    }
    ReadSubtitles(widget);
    elapsed = 0.0f;
    ended = false;
    RestartSubtitles();
    AcceptMessage(Message("Play"));
}

void MoviePlayerWidget::AcceptMessage(const Message& message)
{
    if (message.is("Play")) {
        buttons.MouseMove(IPoint(-1, -1), nullptr);
        playing = true;
        // The old stream is closed before another is opened. Without a file name stream stays
        // null, and the clock and subtitles run without a picture.
        CloseStream();
        if (!videoFile.empty()) {
            stream.reset(new MM::VideoStream(videoFile, false, true));
            stream->StartFadeIn(1.0f);
        }
        elapsed = 0.0f;
        ended = false;
        RestartSubtitles();
    } else if (message.is("Pause")) {
        if (stream)
            stream->SetPause(true);
    } else if (message.is("Unpause")) {
        if (stream)
            stream->SetPause(false);
    } else if (message.is("Stop")) {
        playing = false;
        CloseStream();
    } else if (message.is("SkipScene")) {
        // This fades the picture but leaves ended as it is, so Update can still queue
        // "FinishMovie". "StartFade" below also sets ended, which keeps that message from being
        // queued and makes MouseDown ignore presses.
        if (stream)
            stream->StartFadeOut(0.5f);
    } else if (message.is("StartFade")) {
        ended = true;
        if (stream)
            stream->StartFadeOut(0.5f);
    } else if (message.is("KeyPress")) {
        // Keys count only while the global "DevMode" is set. The message data holds the key as a
        // decimal number.
        if (!gameInfoInstance || !gameInfoInstance->getGlobalBool("DevMode", false))
            return;
        int key = 0;
        if (std::sscanf(message.getData().c_str(), "%d", &key) == 1 && key == kReloadKey)
            ReloadSubtitles();
    }
}

void MoviePlayerWidget::Update(float dt)
{
    if (stream && playing)
        stream->Update(dt);
    elapsed += dt;
    // The movie ends at this fixed time, not at the end of the stream.
    if (elapsed > kMovieTime && !ended) {
        ended = true;
        Core::messageManager.putMessage(Message("FinishMovie"));
    }
    buttons.Update(dt);
    if (currentSubtitle >= 0 && currentSubtitle < static_cast<int>(subtitles.size())) {
        TextMoviePlayer& subtitle = subtitles[static_cast<size_t>(currentSubtitle)];
        subtitle.Update(dt);
        // The next subtitle starts its pause when the one before is done, so pauses are not
        // measured from the start of the movie. With pause 2 and timeShow 3 a subtitle takes about
        // 2 + 0.5 + 3 + 0.5 = 6 seconds, and the following one begins to wait then. After the
        // last, -1 switches off this block and the one in Draw.
        if (subtitle.state == TextMoviePlayer::Done) {
            ++currentSubtitle;
            if (currentSubtitle < static_cast<int>(subtitles.size()))
                StartSubtitle();
            else
                currentSubtitle = -1;
        }
    }
}

void MoviePlayerWidget::Draw()
{
    if (stream)
        stream->Draw(0, 4, 1024, 768);
    // The order sets what covers what: the panels lie over the edges of the picture, the button
    // over the panels, and the subtitle over the button.
    if (leftPanel)
        leftPanel->Draw(IPoint(0, 0));
    if (rightPanel)
        rightPanel->Draw(IPoint(996, 0));
    if (topPanel)
        topPanel->Draw(IPoint(28, 741));
    if (bottomPanel)
        bottomPanel->Draw(IPoint(28, 0));
    buttons.Draw(IPoint(0, 0), 1.0f);
    if (currentSubtitle >= 0 && currentSubtitle < static_cast<int>(subtitles.size())) {
        TextMoviePlayer& subtitle = subtitles[static_cast<size_t>(currentSubtitle)];
        const float x = static_cast<float>(subtitle.position.x);
        const float y = static_cast<float>(subtitle.position.y);
        if (subtitle.text && (subtitle.state == TextMoviePlayer::FadingIn || subtitle.state == TextMoviePlayer::FadingOut)) {
            float alpha = subtitle.state == TextMoviePlayer::FadingIn ? subtitle.time : 1.0f - subtitle.time;
            // During the pause time is negative, and the clamp turns it into alpha 0. A time of
            // 0.25 gives alpha 0.25 while fading in and 0.75 while fading out.
            alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
            PushAlpha(alpha);
            subtitle.text->Draw(x, y);
            PopAlpha();
        } else if (subtitle.text && subtitle.state == TextMoviePlayer::Shown) {
            subtitle.text->Draw(x, y);
        }
    }
    DrawSideBars();
}

bool MoviePlayerWidget::MouseDown(const IPoint& point)
{
    // After the end no new press reaches the buttons. MouseUp still passes through, so a button
    // pressed just before the end gets its release.
    if (ended)
        return false;
    return buttons.MouseDown(point);
}

void MoviePlayerWidget::MouseUp(const IPoint& point)
{
    buttons.MouseUp(point);
}

void MoviePlayerWidget::MouseMove(const IPoint& point)
{
    buttons.MouseMove(point, nullptr);
}

GUI::Widget* CreateMoviePlayerWidget(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<MoviePlayerWidget>(element);
}
