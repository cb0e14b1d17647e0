// The clip player: plays a clip, a list of movie scenes on one clip
// timeline, with timed subtitles, voice sounds tied to them, music tracks
// started at clip times, a fade through black between scenes, an optional
// frame drawn over the movie and, when the clip has finished, a photo that
// flies out of the frame. Scripts drive it by messages and hear from it by
// the messages it posts, each carrying the clip name.
#pragma once

#include "core/Spline.h"
#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

class MoviePlayerMovie;
class TiXmlElement;

namespace GUI {

// Where the clip player's sounds go; the default is the sound manager.
class ClipSounds
{
public:
	virtual ~ClipSounds() {}
	// A subtitle's sound, once at full volume: its id, or -1.
	virtual int Play(const std::string& name);
	// A music track, once at full volume (it ends the track playing).
	virtual void PlayTrack(const std::string& name);
	// Fades a playing sound to silence over a second.
	virtual void FadeOut(int id);
	// The music track playing, -1 when there is none the manager still knows.
	virtual int CurrentTrack();
};

class MoviePlayerWidget : public Widget
{
public:
	enum State { kStopped = 0, kPlaying = 1, kPaused = 2 };

	// Seconds of the fade at either end of a scene, and of a subtitle's fade.
	static constexpr float kSceneFade = 0.25f;
	static constexpr float kSubtitleFade = 0.3f;

	MoviePlayerWidget(const std::string& name, TiXmlElement* element);
	// Sends itself "ReleaseResource".
	~MoviePlayerWidget() override;

	void Draw() override;
	void Update(float dt) override;
	void AcceptMessage(const Message& message) override;
	Message QueryState(const Message& query) override;

	int GetState() const { return state; }
	int GetSceneIndex() const { return sceneIndex; }
	float GetClipTime() const { return clipTime; }
	bool IsPhotoShown() const { return photo; }
	float GetPhotoProgress() const { return photoProgress; }
	MoviePlayerMovie* GetCurrentMovie() const { return currentMovie; }
	std::size_t GetMovieCount() const { return movies.size(); }
	// The alpha (0..1) of the black drawn over the scene now; 0 without fade.
	float SceneFadeAlpha() const;

	// The clip file of a name: the name itself when it ends in ".xml", else
	// "clips/" + name + ".xml".
	static std::string ClipPath(const std::string& clipName);

	// Sends the sounds elsewhere (null: the sound manager); the caller keeps
	// the object, which must outlive the widget.
	void SetSounds(ClipSounds* sounds);

protected:
	// Draws a subtitle's text at its place.
	virtual void DrawSubtitle(TText& text, int x, int y);

private:
	struct Scene
	{
		std::string path;
		float speed = 1.0f;
	};
	struct Subtitle
	{
		std::string soundName;
		bool soundStarted = false;
		float soundStart = 0.0f;
		std::unique_ptr<TText> text;
		float start = 0.0f;
		float end = 0.0f;
		int x = 0;
		int y = 0;
		int soundId = -1;
	};
	struct BackgroundSound
	{
		std::string track;
		float remaining = 0.0f;
		float start = 0.0f;
		bool started = false;
	};

	void Play(const std::string& clipName);
	// Reads the clip; false when it yields no scene to play.
	bool Load(const std::string& path, bool looped);
	void PlayFromScene(int index, bool looped);
	void Stop(bool finished);
	// Stop without a message: sounds faded, scenes forgotten, stopped.
	void Halt();
	void ReleaseMovies();
	// The current movie has reached the end of its scene and does not loop.
	bool AtSceneEnd() const;
	void Post(const std::string& name, int integer = 0);
	void DrawPhoto();
	void DrawSubtitles();

	float scale = 1.0f;
	Render::Texture* frameTexture = nullptr;
	Render::Texture* photoTexture = nullptr;
	bool photo = false;
	float photoProgress = 0.0f;
	SplinePath<FPoint> photoPosition;
	SplinePath<float> photoZoom;
	SplinePath<float> photoAngle;
	int sceneIndex = -1;
	std::vector<Scene> scenes;
	std::string clipName;
	float clipTime = 0.0f;
	bool fading = true;
	bool pauseOnFinish = false;
	std::vector<Subtitle> subtitles;
	std::vector<BackgroundSound> backgroundSounds;
	std::vector<MoviePlayerMovie*> movies;
	MoviePlayerMovie* currentMovie = nullptr;
	int state = kStopped;
	float sceneDuration = 0.0f;
	float speedFactor = 1.0f;
	ClipSounds* sounds;
};

Widget* CreateMoviePlayerWidget(TiXmlElement* element);

} // namespace GUI
