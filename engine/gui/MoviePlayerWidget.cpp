/*
 * Plays a clip, a list of scenes with subtitles and background tracks read from XML, and
 * afterwards a closing photo animation. Messages switch the state between stopped, playing and
 * paused; Update moves the time on and changes scenes, and Draw shows the result and starts the
 * subtitle sounds. Scenes and movies run in parallel by index while a clip is loaded, and
 * currentMovie points into the movies. Stopping clears the scenes but keeps the movies until
 * "ReleaseResource", which has to come before another clip can be loaded.
 */
#include "gui/MoviePlayerWidget.h"

#include "gui/GuiServices.h"
#include "gui/MoviePlayerMovie.h"
#include "gui/WidgetFactory.h"
#include "core/Convert.h"
#include "core/Message.h"
#include "core/Xml.h"
#include "mm/Manager.h"
#include "render/Draw2D.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <algorithm>
#include <cmath>

namespace GUI {

namespace {

const float kTwoPi = 6.28318530717959f;
// The photo animation runs its progress from 0 to this.
const float kPhotoEnd = 3.0f;

float Clamp01(float value)
{
	// Written so that a value that is not a number gives 0.
	if (!(value > 0.0f)) {
		return 0.0f;
	}
	return value > 1.0f ? 1.0f : value;
}

void LogProblem(const std::string& text)
{
	services().LogError(text);
}

bool EndsWith(const std::string& text, const std::string& tail)
{
	return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The default sound output, made on first use and shared by the widgets that were given no other.
ClipSounds& managerSounds()
{
	static ClipSounds sounds;
	return sounds;
}

} // namespace

// ---- sounds ------------------------------------------------------------------------

int ClipSounds::Play(const std::string& name)
{
	return MM::Manager::Instance()->Play(name, false, 1.0f, false, 1.0f);
}

void ClipSounds::PlayTrack(const std::string& name)
{
	MM::Manager::Instance()->PlayTrack(name, false, 1.0f);
}

void ClipSounds::FadeOut(int id)
{
	MM::Manager::Instance()->FadeSampleTo(id, 1.0f, 0.0f);
}

int ClipSounds::CurrentTrack()
{
	return MM::Manager::Instance()->GetTrackId();
}

// ---- the widget ----------------------------------------------------------------------

MoviePlayerWidget::MoviePlayerWidget(const std::string& name, TiXmlElement* element)
	: Widget(name, element)
	, sounds(&managerSounds())
{
	// Place, zoom and angle have three keys each and are read with the same progress, so keys of
	// the same rank belong together. They are set before the element is checked, so a widget
	// without an element has them too.
	photoPosition.addKey(FPoint(640.0f, 40.0f));
	photoPosition.addKey(FPoint(400.0f, 330.0f));
	photoPosition.addKey(FPoint(400.0f, 300.0f));
	photoPosition.CalculateGradient(false);
	photoZoom.addKey(0.34f);
	photoZoom.addKey(0.73f);
	photoZoom.addKey(1.0f);
	photoZoom.CalculateGradient(false);
	photoAngle.addKey(15.0f);
	photoAngle.addKey(0.0f);
	photoAngle.addKey(0.0f);
	photoAngle.CalculateGradient(false);

	if (element == nullptr) {
		return;
	}
	ReadFloatAttribute(element, "scale", scale);
	if (const char* frame = element->Attribute("frameTexture")) {
		frameTexture = services().GetTexture(frame);
	}
	if (const char* photoName = element->Attribute("multPhoto")) {
		photoTexture = services().GetTexture(photoName);
		if (photoTexture != nullptr) {
			photoTexture->SetFilter(1);      // bilinear
			photoTexture->SetAddressMode(1); // clamped
		}
	}
}

MoviePlayerWidget::~MoviePlayerWidget()
{
	// Stops a running clip and frees its movies without posting "Stopped" or "Finished". Halt may
	// still use the sounds object here, so one given to SetSounds must outlive the widget.
	AcceptMessage(Message("ReleaseResource"));
}

void MoviePlayerWidget::SetSounds(ClipSounds* s)
{
	sounds = s != nullptr ? s : &managerSounds();
}

// A bare name such as "intro" becomes "clips/intro.xml"; a name that already ends in ".xml" is
// used as the path.
std::string MoviePlayerWidget::ClipPath(const std::string& name)
{
	return EndsWith(name, ".xml") ? name : "clips/" + name + ".xml";
}

void MoviePlayerWidget::Post(const std::string& name, int integer)
{
	Core::messageManager.putMessage(Message(name, clipName, integer));
}

// The command is in the message's publisher field, and a name not listed here is ignored.
void MoviePlayerWidget::AcceptMessage(const Message& message)
{
	const std::string& name = message.publisher;
	if (name == "Play") {
		Play(message.getData());
	} else if (name == "Pause") {
		// Only a playing clip can be paused; "Play" is what resumes it.
		if (state == kPlaying) {
			if (currentMovie != nullptr) {
				currentMovie->paused = true;
			}
			state = kPaused;
		}
	} else if (name == "Stop") {
		Stop(false);
	} else if (name == "SkipScene") {
		// Ends the whole clip as finished and starts the photo; it does not move on to the next
		// scene.
		if (state != kStopped) {
			Stop(true);
		}
	} else if (name == "PlayFromScene") {
		const int index = message.getIntegerParam();
		// PlayFromScene indexes both lists without a check of its own. After a stop the scenes are
		// empty while the movies remain, so the request is refused then.
		if (index < 0 || index >= static_cast<int>(scenes.size()) || index >= static_cast<int>(movies.size())) {
			LogProblem("Clip player " + getName() + ": \"PlayFromScene\" " + std::to_string(index)
				+ " names no loaded scene of the clip \"" + clipName + "\"; it is ignored");
			return;
		}
		PlayFromScene(index, message.getData() == "looped");
	} else if (name == "SetFading") {
		fading = message.getIntegerParam() != 0;
	} else if (name == "SetToPauseOnFinish") {
		pauseOnFinish = message.getIntegerParam() != 0;
	} else if (name == "SetLooped") {
		// Holds for the current movie only: starting a scene sets the flag anew.
		if (currentMovie != nullptr) {
			currentMovie->looped = message.getIntegerParam() != 0;
		}
	} else if (name == "ReleaseResource") {
		// A clip cannot go on without its movies: it stops, without a word.
		if (state != kStopped) {
			Halt();
		}
		ReleaseMovies();
	}
}

Message MoviePlayerWidget::QueryState(const Message& query)
{
	if (query.publisher != "GetObjPosition") {
		return Widget::QueryState(query);
	}
	Message answer("Position");
	FPoint point;
	if (currentMovie == nullptr || !currentMovie->ObjectPosition(query.getData(), point)) {
		LogProblem("Clip player " + getName() + ": \"GetObjPosition\" finds no object \"" + query.getData()
			+ "\" in a current movie; the answer is 0, 0");
		point = FPoint();
	}
	answer.getVariables().setFPoint("pos", point);
	return answer;
}

// The name counts only when the player is stopped. A paused clip resumes where it was, with
// looping switched off, and a playing one goes on undisturbed.
void MoviePlayerWidget::Play(const std::string& name)
{
	setColor(Color(255, 255, 255, 255));
	if (state != kStopped) {
		if (state == kPaused) {
			state = kPlaying;
			if (currentMovie != nullptr) {
				currentMovie->looped = false;
				currentMovie->paused = false;
			}
		}
	} else {
		clipName = name;
		if (Load(ClipPath(name), false)) {
			state = kPlaying;
		} else {
			// A clip that cannot be loaded still reports its end, so a listener waiting for
			// "Finished" is not left hanging.
			Post("Finished");
		}
	}
	// Playing takes away the closing photo of an earlier clip and rewinds its progress.
	photo = false;
	photoProgress = 0.0f;
}

bool MoviePlayerWidget::Load(const std::string& path, bool looped)
{
	Xml::TiXmlDocument doc;
	const bool read = services().LoadXml(doc, path);
	scenes.clear();
	subtitles.clear();
	backgroundSounds.clear();
	clipTime = 0.0f;

	if (currentMovie != nullptr) {
		// The movies of an earlier clip are still loaded: the current one is
		// only emptied. A new clip plays after "ReleaseResource".
		currentMovie->time = 0.0f;
		currentMovie->timeFraction = 0.0f;
		currentMovie->active = false;
		currentMovie->Release();
		return true;
	}

	TiXmlElement* root = read ? doc.RootElement() : nullptr;
	if (root == nullptr || root->ValueStr() != "scenes") {
		LogProblem("Clip " + path + (read ? ": the root element is not \"scenes\"" : ": the file cannot be read")
			+ "; nothing is played");
		return false;
	}
	// Kept across the loop: a scene without "path" takes the path of the scene before it, with a
	// movie object of its own.
	std::string scenePath;
	for (TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
		const std::string kind = e->ValueStr();
		if (kind == "scene") {
			if (const char* p = e->Attribute("path")) {
				scenePath = p;
			}
			Scene scene;
			scene.path = scenePath;
			ReadFloatAttribute(e, "speed", scene.speed);
			scenes.push_back(scene);
			MoviePlayerMovie* movie = new MoviePlayerMovie();
			movies.push_back(movie);
			movie->Load(scenePath);
		} else if (kind == "subtitle") {
			Subtitle sub;
			const bool hasStart = ReadFloatAttribute(e, "start", sub.start);
			const bool hasEnd = ReadFloatAttribute(e, "end", sub.end);
			const char* sound = e->Attribute("nameSound");
			const bool hasSoundStart = ReadFloatAttribute(e, "startSound", sub.soundStart);
			// "startSound" is required only when the subtitle names a sound.
			if (!hasStart || !hasEnd || (sound != nullptr && !hasSoundStart)) {
				LogProblem("Clip " + path + ": a subtitle lacks \""
					+ (!hasStart ? "start" : !hasEnd ? "end" : "startSound") + "\"; it is skipped");
				continue;
			}
			if (sound != nullptr) {
				sub.soundName = sound;
			}
			ReadIntAttribute(e, "x", sub.x);
			ReadIntAttribute(e, "y", sub.y);
			// The subtitle gets its own text object, filled from the shared one. An unknown text
			// id leaves it empty, and the subtitle's sound still plays.
			sub.text.reset(new TText());
			if (const TText* text = services().GetText(GetXmlAttributeString(e, "textId"))) {
				sub.text->Assign(*text);
			}
			subtitles.push_back(std::move(sub));
		} else if (kind == "fonSound") {
			BackgroundSound bg;
			const char* track = e->Attribute("nameSound");
			if (track == nullptr || !ReadFloatAttribute(e, "timeSound", bg.start)) {
				LogProblem("Clip " + path + ": a \"fonSound\" lacks \""
					+ (track == nullptr ? "nameSound" : "timeSound") + "\"; it is skipped");
				continue;
			}
			bg.track = track;
			bg.remaining = bg.start;
			// A track due at time 0 or earlier starts during loading; Update counts the others
			// down.
			if (!(bg.remaining > 0.0f)) {
				bg.started = true;
				sounds->PlayTrack(bg.track);
			}
			backgroundSounds.push_back(bg);
		}
	}
	if (scenes.empty()) {
		LogProblem("Clip " + path + " has no \"scene\"; nothing is played");
		return false;
	}
	PlayFromScene(0, looped);
	return true;
}

// Expects a valid index, which the callers make sure of. Subtitles and sounds already started keep
// their marks, since only Halt resets those of the subtitles.
void MoviePlayerWidget::PlayFromScene(int index, bool looped)
{
	clipTime = 0.0f;
	for (int i = 0; i < index; ++i) {
		// Subtitle times count from the start of the clip, so the scenes before this one are added
		// up: after scenes of 5 and 8, scene 2 begins at 13.
		clipTime += movies[static_cast<std::size_t>(i)]->duration;
	}
	sceneIndex = index;
	speedFactor = scenes[static_cast<std::size_t>(index)].speed;

	currentMovie = movies[static_cast<std::size_t>(index)];
	// The movie's objects are drawn relative to the widget.
	currentMovie->x = -getPosition().x;
	currentMovie->y = -getPosition().y;
	currentMovie->looped = looped;
	currentMovie->time = 0.0f;
	currentMovie->timeFraction = 0.0f;
	currentMovie->ResetObjects();
	currentMovie->paused = false;

	// AtSceneEnd compares the movie's time with this copy.
	sceneDuration = currentMovie->duration;
	state = kPlaying;
}

void MoviePlayerWidget::Update(float dt)
{
	// The scene's speed scales the clip time, the background tracks and the movie alike, which
	// keeps them in step: at speed 2 a subtitle set for 10 appears after 5.
	const float d = dt * speedFactor;
	if (state == kPlaying) {
		clipTime += d;
		for (BackgroundSound& bg : backgroundSounds) {
			if (bg.started) {
				continue;
			}
			bg.remaining -= d;
			if (!(bg.remaining > 0.0f)) {
				bg.started = true;
				sounds->PlayTrack(bg.track);
			}
		}
		// A movie that stands at its end without looping (looping switched
		// off there, or a finished clip resumed) ends its scene now: its next
		// step would empty it before the end is seen.
		if (currentMovie != nullptr && !AtSceneEnd()) {
			currentMovie->Advance(d);
		}
	}
	// Tested after the movie has advanced, so a scene ends in the same update in which it reaches
	// its end. The new scene starts at 0; time left over is not carried into it.
	if (state == kPlaying && AtSceneEnd()) {
		if (sceneIndex == static_cast<int>(scenes.size()) - 1) {
			// Leaving the playing state keeps the end from being handled again in the next update.
			// With pauseOnFinish the clip stays on its last picture; otherwise Stop needs a state
			// other than stopped to do its work.
			state = kPaused;
			currentMovie->paused = true;
			if (pauseOnFinish) {
				Post("PlayedToFinish");
			} else {
				Stop(true);
			}
		} else {
			PlayFromScene(sceneIndex + 1, false);
			// sceneIndex has already moved on, so the message carries the number of the new scene.
			Post("NextScene", sceneIndex);
		}
	}
	// At speed 1 the progress gains 0.5 per unit of time: the photo arrives at 1 after 2 units,
	// rests, and "EndSkipMult" follows at 3 after 6 units. The upper bound in the condition lets
	// it be posted only once per run.
	if (state != kPlaying && photo && photoProgress < kPhotoEnd) {
		photoProgress += d * 0.5f;
		if (photoProgress >= kPhotoEnd) {
			Post("EndSkipMult");
		}
	}
}

// The comparison is exact, so it holds only when the movie's time has been set to precisely its
// duration. A looping movie has no end here.
bool MoviePlayerWidget::AtSceneEnd() const
{
	return currentMovie != nullptr && currentMovie->time == sceneDuration && !currentMovie->looped;
}

// Stops without posting anything, which lets Stop and "ReleaseResource" share it. The current
// movie is kept, so Draw can still show its last picture behind the incoming photo.
void MoviePlayerWidget::Halt()
{
	for (Subtitle& sub : subtitles) {
		// The id stays at 0 or below for a sound that has not started, and there is nothing to
		// fade then.
		if (sub.soundId > 0) {
			sub.soundStarted = false;
			sounds->FadeOut(sub.soundId);
		}
	}
	// Tied to the clip's own background sounds: a clip without any leaves the current track
	// playing.
	for (std::size_t i = 0; i < backgroundSounds.size(); ++i) {
		const int track = sounds->CurrentTrack();
		if (track != -1) {
			sounds->FadeOut(track);
		}
	}
	scenes.clear();
	sceneIndex = -1;
	state = kStopped;
}

void MoviePlayerWidget::Stop(bool finished)
{
	if (state == kStopped) {
		return;
	}
	Halt();
	// Posted after Halt, so the player is already stopped when the message goes out.
	if (finished) {
		Post("Finished");
		photo = true;
		photoProgress = 0.0f;
	} else {
		Post("Stopped");
	}
}

void MoviePlayerWidget::ReleaseMovies()
{
	for (MoviePlayerMovie* movie : movies) {
		movie->Release();
		delete movie;
	}
	movies.clear();
	// It pointed at one of the deleted movies. Load also takes null as the sign that a new clip
	// may be read.
	currentMovie = nullptr;
}

// Gives the strength of the black cover, 1 being fully black. The first scene does not fade in and
// the last one does not fade out.
float MoviePlayerWidget::SceneFadeAlpha() const
{
	// The fade belongs to a scene being played.
	if (!fading || currentMovie == nullptr || sceneIndex < 0) {
		return 0.0f;
	}
	const float t = currentMovie->time;
	if (t < kSceneFade && sceneIndex != 0) {
		// Black at t = 0 and clear a quarter of a time unit later; at 0.1 the result is 1 -
		// sin(0.628), about 0.41.
		return Clamp01(1.0f - std::sin(kTwoPi * t));
	}
	if (sceneDuration - t < kSceneFade && sceneIndex != static_cast<int>(scenes.size()) - 1) {
		// The way back: clear a quarter unit before the end, about 0.81 at 0.1 before it, and
		// black at the end itself.
		return Clamp01(std::cos(kTwoPi * (t - sceneDuration)));
	}
	return 0.0f;
}

// The scale applies to the movie alone; its matrix is popped before the fade, photo, frame and
// subtitles are drawn. Those last three come after the black cover, so a scene change does not
// darken them. The widget's colour stays pushed to the end.
void MoviePlayerWidget::Draw()
{
	Services& s = services();
	const bool scaled = scale != 1.0f;
	if (scaled) {
		s.PushMatrix();
		s.Scale(scale, scale, 1.0f);
	}
	s.PushColor(getColor());
	// Once the photo has reached its place the movie is no longer drawn.
	if (currentMovie != nullptr && !(photo && photoProgress >= 1.0f)) {
		currentMovie->Draw(1.0f);
	}
	if (scaled) {
		s.PopMatrix();
	}

	const float fade = SceneFadeAlpha();
	if (fade > 0.0f) {
		const IPoint screen = s.GetScreenSize();
		const int side = std::max(screen.x, screen.y);
		// The cover is a plain coloured square, so no texture may be bound while it is drawn, and
		// texturing is switched on again for what follows. The longer screen side makes it cover
		// the screen in both directions.
		Render::TextureUploader::UnbindAllTextures();
		s.PushColor(Color(0, 0, 0, static_cast<int>(fade * 255.0f)));
		DrawIRect(IRect(0, 0, side, side));
		s.PopColor();
		Render::TextureUploader::SetTexturing(true);
	}

	if (photo) {
		DrawPhoto();
	} else if (frameTexture != nullptr) {
		s.DrawTexture(frameTexture, IPoint(0, 0));
	}
	if (state != kStopped) {
		DrawSubtitles();
	}
	s.PopColor();
}

void MoviePlayerWidget::DrawPhoto()
{
	Services& s = services();
	// Progress runs on to 3, but the movement ends at 1 and the photo then holds its last pose.
	const float p = std::min(photoProgress, 1.0f);
	const FPoint position = photoPosition.getGlobalFrame(p);
	const float zoom = photoZoom.getGlobalFrame(p);
	// The photo comes out from behind the frame and ends in front of it.
	if (zoom > 0.6f && frameTexture != nullptr) {
		s.DrawTexture(frameTexture, IPoint(0, 0));
	}
	if (photoTexture != nullptr) {
		const float angle = photoAngle.getGlobalFrame(p);
		// Fully opaque after the first tenth of the movement: p = 0.05 gives 0.5.
		s.PushAlpha(Clamp01(p * 10.0f));
		s.PushMatrix();
		s.Translate(position.x, position.y, 0.0f);
		s.Scale(zoom, zoom, 1.0f);
		s.Rotate(angle);
		// Drawn half its size up and left of the origin, so zoom and rotation act around the
		// photo's centre and the position names that centre.
		s.DrawTexture(photoTexture, IPoint(-photoTexture->imageWidth / 2, -photoTexture->imageHeight / 2));
		s.PopMatrix();
		s.PopAlpha();
	}
	if (zoom < 0.6f && frameTexture != nullptr) {
		s.DrawTexture(frameTexture, IPoint(0, 0));
	}
}

void MoviePlayerWidget::DrawSubtitles()
{
	Services& s = services();
	for (Subtitle& sub : subtitles) {
		// Sounds start while drawing: a clip that is not drawn stays silent.
		if (!sub.soundName.empty() && !sub.soundStarted && clipTime > sub.soundStart) {
			// Marked before playing, so the sound starts once and not with every frame drawn. The
			// id is kept for Halt to fade.
			sub.soundStarted = true;
			sub.soundId = sounds->Play(sub.soundName);
		}
		if (!(clipTime > sub.start && clipTime < sub.end) || sub.text == nullptr) {
			continue;
		}
		// Halfway through the fade the alpha is 0.5. The fade-in is tested first, so it wins where
		// a short subtitle's two fades overlap.
		if (clipTime < sub.start + kSubtitleFade) {
			s.PushAlpha(Clamp01((clipTime - sub.start) / kSubtitleFade));
			DrawSubtitle(*sub.text, sub.x, sub.y);
			s.PopAlpha();
		} else if (clipTime > sub.end - kSubtitleFade) {
			s.PushAlpha(Clamp01((sub.end - clipTime) / kSubtitleFade));
			DrawSubtitle(*sub.text, sub.x, sub.y);
			s.PopAlpha();
		} else {
			DrawSubtitle(*sub.text, sub.x, sub.y);
		}
	}
}

void MoviePlayerWidget::DrawSubtitle(TText& text, int x, int y)
{
	text.Draw(static_cast<float>(x), static_cast<float>(y));
}

Widget* CreateMoviePlayerWidget(TiXmlElement* element)
{
	return new MoviePlayerWidget(WidgetNameOf(element), element);
}

} // namespace GUI
