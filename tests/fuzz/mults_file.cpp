// Cut-scene layer files from outside: any bytes are read as "mults.xml" by a
// layered animation (scripts off), which then plays, draws with its layers
// hidden and shown again, and sends every command to every object.
#include "core/Message.h"
#include "core/Xml.h"
#include "gui/ControllerManager.h"
#include "gui/EffectLibrary.h"
#include "gui/GuiServices.h"
#include "gui/LayerObject.h"
#include "gui/LayeredAnimation.h"
#include "render/Texture.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// No scripts, no drawing, no log; every "#" texture is one 64 x 32 stand-in.
class QuietServices : public GUI::Services
{
public:
	QuietServices()
	{
		texture.name = "t";
		texture.group = "G";
		// Image and texture sizes agree, so the one picture covers its whole texture.
		texture.imageWidth = texture.textureWidth = 64;
		texture.imageHeight = texture.textureHeight = 32;
	}
	// Hands out the address of the member texture, which the services keep. A name such as "#sky"
	// finds it, while "#none", an empty name or "sky" gives null, so layers meet both present and
	// missing pictures.
	Render::Texture* GetTexture(const std::string& name) override
	{
		return !name.empty() && name[0] == '#' && name != "#none" ? &texture : nullptr;
	}
	// The requested name is ignored: whatever file is asked for here, the bytes written to path
	// are read. The result is false when they do not parse.
	bool LoadXml(Xml::TiXmlDocument& doc, const std::string&) override { return doc.LoadFile(path); }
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
	void DrawTextureRect(Render::Texture*, float, float, float, float, float, float, float, float) override {}
	void SetAdditiveBlend(bool) override {}
	void Begin2DInRect(const IRect&) override {}
	void End2DInRect() override {}
	void UploadGroup(const std::string&) override {}
	void ReleaseGroup(const std::string&) override {}
	void UploadResource(const std::string&) override {}
	void ReleaseResource(const std::string&) override {}
	std::shared_ptr<Render::Animation> GetAnimation(const std::string&) override { return nullptr; }
	const TText* GetText(const std::string&) override { return nullptr; }
	void RunLuaFile(const std::string&) override {}
	void RunLuaString(const std::string&) override {}
	// Reports success but leaves the result string as the caller passed it.
	bool CallScriptFunction(const std::string&, const std::vector<float>&, std::string&) override { return true; }
	void PublishLayerSet(LayerSet&) override {}
	void LogLine(const std::string&) override {}
	void LogError(const std::string&) override {}
	void LogErrorTitled(const std::string&, const std::string&) override {}
	void ShowError(const std::string&, const std::string&) override {}

	Render::Texture texture;
	std::string path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static QuietServices quiet;
	// The initializer of a static runs once, so the services and the effect library are set up on
	// the first input and kept for later ones. The process id in the path keeps parallel runs from
	// overwriting each other's file.
	static bool once = [] {
		quiet.path = "/tmp/hm_fuzz_mults_" + std::to_string(getpid()) + ".xml";
		GUI::SetServices(&quiet);
		// One library effect, "E", for the "Effect" objects to copy.
		const std::string library = quiet.path + ".fx.xml";
		if (FILE* f = std::fopen(library.c_str(), "wb")) {
			std::fputs("<Effects version='1'><Effect name='E'><ParticleSystem numOfParticles='3'/></Effect></Effects>", f);
			std::fclose(f);
			LoadEffectLibrary(library, "Common");
		}
		return true;
	}();
	(void)once;

	// Opening with "wb" cuts the file to nothing first, so a short input keeps no tail of a longer
	// one before it.
	FILE* f = std::fopen(quiet.path.c_str(), "wb");
	if (f == nullptr) {
		return 0;
	}
	std::fwrite(data, 1, size, f);
	std::fclose(f);

	{
		// The inner block destroys the animation before the last controller update below.
		LayeredAnimation animation("cut", nullptr);
		animation.AcceptMessage(Message("Upload"));
		animation.AcceptMessage(Message("Play"));
		Core::controllerManager().FlushNew();
		// The command loop is the outer one: every object gets "WrapH" before any gets "WrapV".
		// The second "Reset" comes after "Finish" and "Alpha", so resetting is also tried from
		// that state.
		for (const char* command : {"WrapH", "WrapV", "Additive", "Reset", "Finish", "Alpha", "Reset"}) {
			for (AnimLayer* layer : animation.GetLayerSet().layers) {
				for (LayerObject* object : layer->objects) {
					object->Do(command);
					object->angle += 30.0f;
					object->rotX = 3.0f;
				}
			}
		}
		// Visibility is set between the update and the drawing, so the update cannot undo it.
		// Frames 0 and 2 show the layers, frame 1 hides them.
		for (int frame = 0; frame < 3; ++frame) {
			Core::controllerManager().Update(0.7f);
			for (AnimLayer* layer : animation.GetLayerSet().layers) {
				layer->visible = frame != 1;
			}
			animation.Draw();
		}
		animation.AcceptMessage(Message("Reset"));
		animation.AcceptMessage(Message("Stop"));
		animation.QueryState(Message("GetCurrentScene"));
	}
	// The player ends with its widget.
	Core::controllerManager().Update(0.1f);
	// The manager is reached through a global accessor and outlives this call, so it is emptied
	// before the next input.
	Core::controllerManager().Clear();
	return 0;
}
