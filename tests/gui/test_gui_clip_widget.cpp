// The clip player widget: playing, pausing and stopping clips, scene changes
// with their fades, subtitles and their sounds, the photo at the end, the
// messages it posts, clips that yield nothing, and one frame drawn for real.
#include "EffectTestSupport.h"
#include "MovieTestSupport.h"

#include "gui/MoviePlayerMovie.h"
#include "gui/MoviePlayerWidget.h"
#include "gui/WidgetFactory.h"
#include "core/Message.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <unistd.h>

namespace {

using movietest::Keys;
using movietest::MovieXml;
using movietest::NoFrames;
using movietest::ObjectXml;

// Records where subtitles are drawn, in the services' call log.
class RecordingPlayer : public GUI::MoviePlayerWidget
{
public:
	RecordingPlayer(TiXmlElement* element, guitest::RecordingServices& rec)
		: GUI::MoviePlayerWidget("player", element), rec(rec)
	{
	}

protected:
	void DrawSubtitle(TText&, int x, int y) override
	{
		rec.Log("subtitle " + std::to_string(x) + " " + std::to_string(y));
	}

private:
	guitest::RecordingServices& rec;
};

class ClipWidget : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!guitest::EnsureRenderWindow()) {
			GTEST_SKIP() << "no offscreen GL";
		}
		Core::messageManager.ClearAll();
		// Scene "a" lasts a second and has an object moving from x 10 to 60;
		// "b" lasts half a second.
		filestest::WriteFile("movies/a.xml",
			MovieXml("duration='1' frameCount='26'",
				ObjectXml("animation", "hero", "none", {{"x", Keys({{0, 10}, {25, 60}}, true)}}, "", "pingpong='false'"),
				NoFrames("none")));
		filestest::WriteFile("movies/b.xml", MovieXml("duration='0.5' frameCount='26'", ""));
		filestest::WriteFile("movies/long.xml", MovieXml("duration='10' frameCount='251'", ""));
		Clip("one", "<scene path='movies/a.xml'/>");
		Clip("two", "<scene path='movies/a.xml'/><scene path='movies/b.xml' speed='2'/>");
	}

	void TearDown() override { Core::messageManager.ClearAll(); }

	void Clip(const std::string& name, const std::string& body)
	{
		filestest::WriteFile("clips/" + name + ".xml", "<scenes>" + body + "</scenes>");
	}

	RecordingPlayer* MakePlayer(const std::string& attributes = "")
	{
		doc.Clear();
		doc.Parse(("<MoviePlayerWidget " + attributes + "><position x='100' y='50' width='800' height='600'/>"
		           "</MoviePlayerWidget>").c_str());
		player.reset(new RecordingPlayer(doc.RootElement(), scope.rec));
		player->SetSounds(&sounds);
		return player.get();
	}

	void Send(const Message& m) { player->AcceptMessage(m); }

	// The messages posted since the last call: "name data integer".
	std::vector<std::string> Posted()
	{
		std::vector<std::string> out;
		for (const Message& m : Core::messageManager.queued()) {
			out.push_back(m.getPublisher() + " " + m.getData() + " " + std::to_string(m.getIntegerParam()));
		}
		Core::messageManager.ClearAll();
		return out;
	}

	// Updates in steps of `step` for `seconds` (a sixteenth of a second adds
	// up without rounding).
	void Run(float seconds, float step = 0.0625f)
	{
		for (float t = 0.0f; t < seconds - 1e-4f; t += step) player->Update(step);
	}

	filestest::ScratchFolder folder;
	guitest::ServicesScope scope;
	effecttest::TextureRecorder particleTextures;
	movietest::RecordedSounds sounds;
	TiXmlDocument doc;
	std::unique_ptr<RecordingPlayer> player;
};

} // namespace

TEST_F(ClipWidget, EngineTypeReadsItsAttributes)
{
	GUI::RegisterEngineWidgetTypes();
	Render::Texture* photo = scope.rec.AddTexture("photo", 64, 32);
	photo->filter = 0;
	photo->addressMode = 0;
	TiXmlDocument d;
	d.Parse("<MoviePlayerWidget name='clip' scale='0.5' frameTexture='frame' multPhoto='photo'/>");
	std::unique_ptr<GUI::Widget> w(GUI::CreateWidgetByType(d.RootElement()));
	ASSERT_NE(nullptr, dynamic_cast<GUI::MoviePlayerWidget*>(w.get()));
	EXPECT_EQ("clip", w->getName());
	EXPECT_EQ(1, photo->filter);
	EXPECT_EQ(1, photo->addressMode);
	EXPECT_EQ(1u, scope.rec.With("texture frame").size());

	EXPECT_EQ("clips/intro.xml", GUI::MoviePlayerWidget::ClipPath("intro"));
	EXPECT_EQ("other/intro.xml", GUI::MoviePlayerWidget::ClipPath("other/intro.xml"));
}

TEST_F(ClipWidget, PlayPauseAndPlayAgain)
{
	MakePlayer();
	player->setColor(Color(255, 255, 255, 0));
	Send(Message("Play", "two"));
	EXPECT_EQ(GUI::MoviePlayerWidget::kPlaying, player->GetState());
	EXPECT_EQ(255, player->getColor().alpha);
	EXPECT_EQ(2u, player->GetMovieCount());
	Run(0.25f);
	EXPECT_EQ(0.25f, player->GetClipTime());

	// "Play" while playing changes nothing but the colour; the name given
	// is not used.
	player->setColor(Color(255, 255, 255, 0));
	Send(Message("Play", "one"));
	EXPECT_EQ(255, player->getColor().alpha);
	EXPECT_EQ(0, player->GetSceneIndex());

	Send(Message("SetLooped", 1));
	Send(Message("Pause"));
	EXPECT_EQ(GUI::MoviePlayerWidget::kPaused, player->GetState());
	Run(0.5f);
	EXPECT_EQ(0.25f, player->GetClipTime());
	EXPECT_EQ(0.25f, player->GetCurrentMovie()->time);

	Send(Message("Play", "one"));
	EXPECT_EQ(GUI::MoviePlayerWidget::kPlaying, player->GetState());
	EXPECT_FALSE(player->GetCurrentMovie()->looped);
	Run(0.75f);
	const std::vector<std::string> next = {"NextScene two 1"};
	EXPECT_EQ(next, Posted());
}

TEST_F(ClipWidget, ScenesFollowEachOtherAndThePhotoEndsTheClip)
{
	MakePlayer();
	Send(Message("Play", "two"));
	Run(1.0f);
	EXPECT_EQ(1, player->GetSceneIndex());
	EXPECT_FLOAT_EQ(1.0f, player->GetClipTime()) << "the clip time restarts at the scenes' sum";
	EXPECT_EQ((std::vector<std::string>{"NextScene two 1"}), Posted());

	// Scene "b" plays at double speed: its half second passes in a quarter.
	Run(0.3f);
	EXPECT_EQ((std::vector<std::string>{"Finished two 0"}), Posted());
	EXPECT_EQ(GUI::MoviePlayerWidget::kStopped, player->GetState());
	EXPECT_TRUE(player->IsPhotoShown());
	EXPECT_EQ(-1, player->GetSceneIndex());
	EXPECT_EQ(2u, player->GetMovieCount()) << "the movies stay loaded";

	// The photo runs to 3 at half the time (and the last scene's speed):
	// three seconds here, then "EndSkipMult" once.
	Run(2.5f);
	EXPECT_TRUE(Posted().empty());
	Run(1.0f);
	EXPECT_EQ((std::vector<std::string>{"EndSkipMult two 0"}), Posted());
	Run(1.0f);
	EXPECT_TRUE(Posted().empty());
}

TEST_F(ClipWidget, ScenesFadeThroughBlackBetweenThemOnly)
{
	MakePlayer();
	Send(Message("Play", "one"));
	Run(0.125f);
	EXPECT_EQ(0.0f, player->SceneFadeAlpha()) << "the first scene does not fade in";
	Run(0.75f);
	EXPECT_EQ(0.0f, player->SceneFadeAlpha()) << "the last scene does not fade out";
	Run(0.2f);
	Posted();

	player->AcceptMessage(Message("ReleaseResource"));
	Send(Message("Play", "two"));
	EXPECT_EQ(0.0f, player->SceneFadeAlpha());
	for (int i = 0; i < 14; ++i) player->Update(0.0625f); // 0.875 s into the first scene
	EXPECT_NEAR(std::cos(6.2831853f * -0.125f), player->SceneFadeAlpha(), 1e-3f);
	player->Update(0.0625f);
	player->Update(0.0625f);
	ASSERT_EQ(1, player->GetSceneIndex());
	EXPECT_EQ(0.0f, player->GetCurrentMovie()->time);
	EXPECT_FLOAT_EQ(1.0f, player->SceneFadeAlpha()) << "the second scene starts from black";
	player->Update(0.0625f); // speed 2: an eighth of a second
	EXPECT_NEAR(1.0f - std::sin(6.2831853f * 0.125f), player->SceneFadeAlpha(), 1e-3f);
	player->Update(0.0625f);
	EXPECT_NEAR(0.0f, player->SceneFadeAlpha(), 1e-3f) << "and the last scene does not fade out";

	// Without fading nothing darkens.
	Send(Message("SetFading", 0));
	Send(Message("PlayFromScene", 1));
	EXPECT_EQ(0.0f, player->SceneFadeAlpha());
}

TEST_F(ClipWidget, PauseOnFinishKeepsTheLastPicture)
{
	MakePlayer();
	Send(Message("SetToPauseOnFinish", 1));
	Send(Message("Play", "one"));
	Run(1.5f);
	EXPECT_EQ((std::vector<std::string>{"PlayedToFinish one 0"}), Posted());
	EXPECT_EQ(GUI::MoviePlayerWidget::kPaused, player->GetState());
	EXPECT_TRUE(player->GetCurrentMovie()->active);
	EXPECT_EQ(1.0f, player->GetCurrentMovie()->time);
	EXPECT_FALSE(player->IsPhotoShown());
	Run(1.0f);
	EXPECT_TRUE(Posted().empty()) << "once";

	// Resumed at its end, the clip ends again rather than emptying its movie.
	Send(Message("Play", "one"));
	player->Update(0.0625f);
	EXPECT_EQ((std::vector<std::string>{"PlayedToFinish one 0"}), Posted());
	EXPECT_TRUE(player->GetCurrentMovie()->active);
}

TEST_F(ClipWidget, ASecondClipPlaysOnlyAfterReleaseResource)
{
	filestest::WriteFile("movies/sun.xml",
		MovieXml("duration='0.5' frameCount='11'", ObjectXml("picture", "sun", "sun"),
			"<texture id='sun' path='" + movietest::ClipPicture("sun.png") + "'/>"));
	Clip("sun", "<scene path='movies/sun.xml'/>");
	MakePlayer();
	Send(Message("Play", "sun"));
	Run(0.2f);
	player->Draw();
	EXPECT_EQ(1u, scope.rec.With("background").size());
	Run(0.5f);
	EXPECT_EQ((std::vector<std::string>{"Finished sun 0"}), Posted());
	Run(2.0f);
	scope.rec.calls.clear();
	player->Draw();
	EXPECT_TRUE(scope.rec.With("background").empty()) << "the photo has come out: the movie is gone";

	// The old movie is emptied and nothing of the new clip is read.
	Send(Message("Play", "two"));
	EXPECT_EQ(GUI::MoviePlayerWidget::kPlaying, player->GetState());
	EXPECT_EQ(1u, player->GetMovieCount());
	Run(0.2f);
	scope.rec.calls.clear();
	player->Draw();
	EXPECT_TRUE(scope.rec.With("background").empty());
	EXPECT_TRUE(scope.rec.With("pushColor 0").empty()) << "no fade either";

	// Released while playing, the widget stops without a word; then the
	// next clip plays.
	Send(Message("ReleaseResource"));
	EXPECT_EQ(GUI::MoviePlayerWidget::kStopped, player->GetState());
	EXPECT_EQ(nullptr, player->GetCurrentMovie());
	EXPECT_TRUE(Posted().empty());
	player->Update(0.1f);
	player->Draw();
	Send(Message("Play", "sun"));
	Run(0.1f);
	scope.rec.calls.clear();
	player->Draw();
	EXPECT_EQ(1u, scope.rec.With("background").size());
}

TEST_F(ClipWidget, SubtitlesFadeInAndOutAndSoundWhenDrawn)
{
	Clip("talk", "<scene path='movies/long.xml'/>"
	             "<subtitle textId='line' start='2' end='5' x='30' y='40' nameSound='voice' startSound='1'/>"
	             "<fonSound nameSound='late' timeSound='3'/><fonSound nameSound='now' timeSound='0'/>");
	MakePlayer();
	Send(Message("Play", "talk"));
	EXPECT_EQ((std::vector<std::string>{"track now"}), sounds.calls);

	// A widget that is not drawn starts no subtitle sound; its tracks start
	// from the update.
	player->setVisible(false);
	player->Update(1.5f);
	player->DrawAll();
	EXPECT_EQ((std::vector<std::string>{"track now"}), sounds.calls);
	player->setVisible(true);
	player->DrawAll();
	player->DrawAll();
	EXPECT_EQ((std::vector<std::string>{"track now", "play voice"}), sounds.calls);

	// clip time -> the alpha pushed for the text (-1: not drawn, 1: drawn
	// without a fade).
	const struct
	{
		float time;
		float alpha;
	} expected[] = {{2.0f, -1}, {2.15f, 0.5f}, {2.35f, 1}, {3.0f, 1}, {4.65f, 1}, {4.85f, 0.5f}, {5.05f, -1}};
	float now = 1.5f;
	for (const auto& e : expected) {
		player->Update(e.time - now);
		now = e.time;
		scope.rec.calls.clear();
		player->Draw();
		const std::vector<std::string> drawn = scope.rec.With("subtitle");
		if (e.alpha < 0) {
			EXPECT_TRUE(drawn.empty()) << e.time;
			continue;
		}
		ASSERT_EQ((std::vector<std::string>{"subtitle 30 40"}), drawn) << e.time;
		const std::vector<std::string> alphas = scope.rec.With("pushAlpha");
		if (e.alpha == 1) {
			EXPECT_TRUE(alphas.empty()) << e.time;
		} else {
			ASSERT_EQ(1u, alphas.size()) << e.time;
			EXPECT_NEAR(e.alpha, std::stof(alphas[0].substr(10)), 0.01f) << e.time;
		}
	}
	EXPECT_EQ((std::vector<std::string>{"track now", "play voice", "track late"}), sounds.calls);

	// "Stop" fades the voice and, once per track record, the music playing.
	Send(Message("Stop"));
	EXPECT_EQ((std::vector<std::string>{"Stopped talk 0"}), Posted());
	EXPECT_EQ((std::vector<std::string>{"track now", "play voice", "track late", "fade 7", "fade 40", "fade 40"}),
		sounds.calls);
	EXPECT_FALSE(player->IsPhotoShown());
	scope.rec.calls.clear();
	player->Draw();
	EXPECT_TRUE(scope.rec.With("subtitle").empty()) << "a stopped clip shows no subtitle";
}

TEST_F(ClipWidget, SkipLoopAndJumpToScenes)
{
	MakePlayer();
	Send(Message("SkipScene"));
	EXPECT_TRUE(Posted().empty()) << "nothing to skip";

	Send(Message("Play", "two"));
	Send(Message("PlayFromScene", "looped", 1));
	EXPECT_EQ(1, player->GetSceneIndex());
	EXPECT_FLOAT_EQ(1.0f, player->GetClipTime());
	Run(2.0f); // eight passes: the movie stands at its end
	EXPECT_TRUE(Posted().empty()) << "a looped scene never ends";
	EXPECT_EQ(0.5f, player->GetCurrentMovie()->time);
	Send(Message("SetLooped", 0));
	player->Update(0.0625f);
	EXPECT_EQ((std::vector<std::string>{"Finished two 0"}), Posted());

	Send(Message("ReleaseResource"));
	Send(Message("Play", "two"));
	Run(0.2f);
	Send(Message("SkipScene"));
	EXPECT_EQ((std::vector<std::string>{"Finished two 0"}), Posted());
	EXPECT_TRUE(player->IsPhotoShown());
	EXPECT_EQ(GUI::MoviePlayerWidget::kStopped, player->GetState());

	// Outside the loaded scenes (and after a stop there are none) a jump is
	// logged and ignored.
	scope.rec.errors.clear();
	Send(Message("PlayFromScene", 0));
	EXPECT_EQ(GUI::MoviePlayerWidget::kStopped, player->GetState());
	EXPECT_EQ(1u, scope.rec.errors.size());
}

TEST_F(ClipWidget, ObjectPositionsInTheParentsFrame)
{
	MakePlayer();
	Message answer = player->QueryState(Message("GetObjPosition", "hero"));
	EXPECT_EQ("Position", answer.getPublisher());
	EXPECT_EQ(FPoint().x, answer.getVariables().getFPoint("pos").x);
	EXPECT_EQ(1u, scope.rec.errors.size()) << "no movie yet";

	Send(Message("Play", "one"));
	player->Update(0.5f); // x runs 10 .. 60 over the second
	answer = player->QueryState(Message("GetObjPosition", "hero"));
	EXPECT_NEAR(135.0f, answer.getVariables().getFPoint("pos").x, 0.01f);
	EXPECT_NEAR(50.0f, answer.getVariables().getFPoint("pos").y, 0.01f);

	answer = player->QueryState(Message("GetObjPosition", "nobody"));
	EXPECT_EQ(0.0f, answer.getVariables().getFPoint("pos").x);
	int logged = 0;
	for (const std::string& e : scope.rec.errors) logged += e.find("GetObjPosition") != std::string::npos ? 1 : 0;
	EXPECT_EQ(2, logged);
	EXPECT_FALSE(player->QueryState(Message("Other")).getVariables().findName("pos"));
}

TEST_F(ClipWidget, ClipsWithoutScenesFinishAtOnce)
{
	filestest::WriteFile("clips/broken.xml", "<scenes><scene path='x.xml'");
	Clip("empty", "<subtitle textId='t' start='1' end='2'/>");
	filestest::WriteFile("clips/other.xml", "<clip><scene path='movies/a.xml'/></clip>");
	Clip("partial", "<subtitle start='1'/><fonSound nameSound='m'/><subtitle end='2' start='1' nameSound='v'/>"
	                "<scene path='movies/b.xml'/>");
	for (const char* name : {"missing", "broken", "empty", "other"}) {
		MakePlayer();
		scope.rec.errors.clear();
		Send(Message("Play", name));
		EXPECT_EQ(GUI::MoviePlayerWidget::kStopped, player->GetState()) << name;
		EXPECT_EQ((std::vector<std::string>{std::string("Finished ") + name + " 0"}), Posted()) << name;
		EXPECT_FALSE(scope.rec.errors.empty()) << name;
		player->Update(0.1f);
		player->Draw();
	}

	// Records lacking required attributes are skipped, each logged.
	MakePlayer();
	scope.rec.errors.clear();
	Send(Message("Play", "partial"));
	EXPECT_EQ(GUI::MoviePlayerWidget::kPlaying, player->GetState());
	EXPECT_EQ(3u, scope.rec.errors.size());
}

// One frame of the test folder's clip drawn for real: the movie's picture
// at the widget, and the fade to black at the end of the first scene.
TEST_F(ClipWidget, DrawsTheClipAndDarkensBetweenScenes)
{
	class Engine : public GUI::Services
	{
	public:
		void LogError(const std::string&) override {}
		IPoint GetScreenSize() override { return IPoint(800, 600); }
	} engine;
	GUI::SetServices(&engine);
	char here[4096];
	ASSERT_NE(nullptr, getcwd(here, sizeof here));
	ASSERT_EQ(0, chdir((std::string(HM_TEST_DATA) + "/clips").c_str()));
	{
		TiXmlDocument d;
		d.Parse("<MoviePlayerWidget name='p'/>");
		GUI::MoviePlayerWidget p("p", d.RootElement());
		p.SetSounds(&sounds);
		p.AcceptMessage(Message("Play", "story"));

		auto frame = [&p]() {
			while (GetColorStackDepth() > 0) PopColor();
			renderDevice.SetColorARGB(0xFFFFFFFF);
			renderDevice.SetAlphaBlending(true);
			renderDevice.SetBlendMode(0);
			renderDevice.ResetViewport();
			renderDevice.BeginScene();
			renderDevice.Begin2D();
			p.DrawAll();
			renderDevice.End2D();
			renderDevice.EndScene();
			std::vector<uint8_t> px;
			renderDevice.GetDevice().ReadBackBuffer(400, 520, 1, 1, px);
			return px.size() >= 3 ? std::vector<int>{px[0], px[1], px[2]} : std::vector<int>{};
		};
		for (int i = 0; i < 40; ++i) p.Update(0.05f);
		const std::vector<int> sky = frame();
		ASSERT_EQ(3u, sky.size());
		EXPECT_GT(sky[2], 200) << "the meadow's blue sky";
		EXPECT_GT(sky[2], sky[0] + 60);

		while (p.GetCurrentMovie()->time < 3.9f) p.Update(0.05f);
		const float a = p.SceneFadeAlpha();
		EXPECT_GT(a, 0.5f);
		const std::vector<int> dark = frame();
		ASSERT_EQ(3u, dark.size());
		EXPECT_NEAR(sky[2] * (1.0f - a), dark[2], 6.0f);
		p.AcceptMessage(Message("ReleaseResource"));
	}
	ASSERT_EQ(0, chdir(here));
	GUI::SetServices(&scope.rec);
}
