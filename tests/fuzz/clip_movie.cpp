// Clips and movies from outside: the first byte chooses whether the rest is
// a clip file or a movie file (played as both scenes of a fixed clip), and
// the clip player then plays it for some steps with the messages scripts
// send: pause, jumps, loops, skipping, stopping and releasing. Nothing is
// drawn on a device and no sound is played.
#include "gui/GuiServices.h"
#include "gui/MoviePlayerWidget.h"
#include "gui/ParticleSystem.h"
#include "core/Message.h"
#include "render/Text.h"
#include "render/VertexBuffer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class QuietServices : public GUI::Services
{
public:
	void PushColor(const Color&) override {}
	void PopColor() override {}
	void PushAlpha(float) override {}
	void PopAlpha() override {}
	void PushMatrix() override {}
	void PopMatrix() override {}
	void Translate(float, float, float) override {}
	void Rotate(float) override {}
	void Scale(float, float, float) override {}
	void DrawTexture(Render::Texture*, const IPoint&) override {}
	Render::Texture* GetTexture(const std::string&) override { return nullptr; }
	const TText* GetText(const std::string&) override { return &text; }
	IPoint GetScreenSize() override { return IPoint(800, 600); }
	void LogLine(const std::string&) override {}
	void LogError(const std::string&) override {}
	void ShowError(const std::string&, const std::string&) override {}

	TText text;
};

class QuietSounds : public GUI::ClipSounds
{
public:
	int Play(const std::string&) override { return ++id; }
	void PlayTrack(const std::string&) override { track = ++id; }
	void FadeOut(int) override {}
	int CurrentTrack() override { return track; }

	int id = 0;
	int track = -1;
};

Render::Texture* NoTexture(const std::string&)
{
	return nullptr;
}

bool WriteBytes(const std::string& path, const void* data, size_t size)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	if (f == nullptr) {
		return false;
	}
	std::fwrite(data, 1, size, f);
	return std::fclose(f) == 0;
}

bool WriteText(const std::string& path, const std::string& text)
{
	return WriteBytes(path, text.data(), text.size());
}

// An 8 x 8 picture (uncompressed 32-bit TGA) for textures, sheets and
// numbered frames that inputs may name.
std::string SmallPicture()
{
	std::string tga(18, '\0');
	tga[2] = 2;
	tga[12] = 8;
	tga[14] = 8;
	tga[16] = 32;
	tga[17] = 8;
	for (int i = 0; i < 64; ++i) {
		tga += std::string{static_cast<char>(i * 4), static_cast<char>(255 - i), 0x40, static_cast<char>(0xFF)};
	}
	return tga;
}

// The folder the inputs play in (the current folder while an input runs):
// a script with object functions, pictures and a plain movie; the inputs
// themselves are written below "in/".
std::string PrepareFolder()
{
	const std::string folder = "/tmp/hm_fuzz_clip_" + std::to_string(getpid());
	mkdir(folder.c_str(), 0755);
	mkdir((folder + "/in").c_str(), 0755);
	char here[4096];
	if (getcwd(here, sizeof here) == nullptr || chdir(folder.c_str()) != 0) {
		return std::string();
	}
	WriteText("movie.lua", "function Init() turn = 360 end\n"
	                       "function Spin(o, t) o.angle = t * turn; o.x = math.sin(t) * 10; o.xZoom = 2 end\n"
	                       "function Fail(o, t) error('no') end\n");
	for (const char* name : {"pic.tga", "f1.tga", "f2.tga", "f3.tga"}) {
		WriteText(name, SmallPicture());
	}
	WriteText("plain.xml", "<movie duration='0.5' frameCount='5'><Resources/><objects/></movie>");
	return chdir(here) == 0 ? folder : std::string();
}

// Makes a folder current for its lifetime (libFuzzer reads its corpus by
// relative names between the inputs).
class InFolder
{
public:
	explicit InFolder(const std::string& folder)
	{
		ok = getcwd(previous, sizeof previous) != nullptr && chdir(folder.c_str()) == 0;
	}
	~InFolder()
	{
		if (ok && chdir(previous) != 0) {
			std::perror("chdir");
		}
	}
	bool ok = false;

private:
	char previous[4096];
};

void Play(GUI::MoviePlayerWidget& w, const std::string& clip, uint8_t choice)
{
	w.AcceptMessage(Message("SetToPauseOnFinish", (choice & 2) != 0 ? 1 : 0));
	w.AcceptMessage(Message("SetFading", (choice & 4) != 0 ? 0 : 1));
	w.AcceptMessage(Message("Play", clip));
	for (int i = 0; i < 14; ++i) {
		w.Update(i % 4 == 0 ? 0.3f : 0.05f);
		w.Draw();
		switch (i) {
		case 3: w.QueryState(Message("GetObjPosition", "a")); break;
		case 5: w.AcceptMessage(Message("PlayFromScene", "looped", 1)); break;
		case 7: w.AcceptMessage(Message("SetLooped", 0)); break;
		case 8: w.AcceptMessage(Message("Pause")); break;
		case 9: w.AcceptMessage(Message("Play", clip)); break;
		case 11: w.AcceptMessage(Message("PlayFromScene", (choice & 8) != 0 ? 7 : -1)); break;
		default: break;
		}
	}
	w.AcceptMessage(Message("SkipScene"));
	for (int i = 0; i < 4; ++i) {
		w.Update(1.0f);
		w.Draw();
	}
	w.AcceptMessage(Message("Stop"));
	w.AcceptMessage(Message("Play", clip)); // nothing new without a release
	w.Update(0.1f);
	w.Draw();
	w.AcceptMessage(Message("ReleaseResource"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static QuietServices quiet;
	static QuietSounds sounds;
	static const std::string folder = [] {
		GUI::SetServices(&quiet);
		SetParticleTextureSource(&NoTexture);
		particleBatch.Resize(1200, 0);
		return PrepareFolder();
	}();
	if (folder.empty() || size == 0) {
		return 0;
	}
	const bool asMovie = (data[0] & 1) != 0;
	const std::string input = folder + (asMovie ? "/in/movie.xml" : "/in/clip.xml");
	if (!WriteBytes(input, data + 1, size - 1)) {
		return 0;
	}
	std::string clip = input;
	if (asMovie) {
		clip = folder + "/in/two.xml";
		WriteText(clip, "<scenes><fonSound nameSound='m' timeSound='0.2'/>"
		                "<scene path='" + input + "'/><scene speed='2'/>"
		                "<subtitle textId='t' start='0.1' end='0.9' nameSound='v' startSound='0.2'/></scenes>");
	}
	InFolder inFolder(folder);
	if (!inFolder.ok) {
		return 0;
	}
	{
		GUI::MoviePlayerWidget w("clip", nullptr);
		w.SetSounds(&sounds);
		w.setPosition(IPoint(10, 20));
		Play(w, clip, data[0]);
	}
	Core::messageManager.ClearAll();
	return 0;
}
