// Layer files from outside: any bytes are read as a layer file, and the
// layers it yields are fed input, time, keys and drawing.
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"
#include "core/LuaBridge.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Everything outside the GUI answers quietly: no scripts, no drawing.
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
	bool TextureHitTest(Render::Texture*, const IPoint&) override { return true; }
	IPoint GetScreenSize() override { return IPoint(800, 600); }
	void RunLuaFile(const std::string&) override {}
	void RunLuaString(const std::string&) override {}
	MessageFunc* MakeScriptHandler(const std::string&) override { return new MessageFunc(); }
	void LogLine(const std::string&) override {}
	void LogError(const std::string&) override {}
	void ShowError(const std::string&, const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static QuietServices quiet;
	static const std::string path = "/tmp/hm_fuzz_layers_" + std::to_string(getpid()) + ".xml";
	static bool once = [] {
		GUI::SetServices(&quiet);
		GUI::RegisterWidgetType("Box", &GUI::CreateWidgetOf<GUI::Widget>);
		return true;
	}();
	(void)once;

	FILE* f = std::fopen(path.c_str(), "wb");
	if (f == nullptr) {
		return 0;
	}
	std::fwrite(data, 1, size, f);
	std::fclose(f);

	Core::GUIManager gui;
	gui.LoadLayers(path);
	gui.ReloadLayers(path);
	for (const char* name : {"A", "B", ""}) {
		if (!gui.HasLayer(name)) {
			continue;
		}
		Layer* l = gui.getLayer(name);
		l->Init();
		l->MouseMove(IPoint(10, 10));
		l->MouseDown(IPoint(10, 10));
		l->MouseMove(IPoint(900, -50));
		l->MouseUp(IPoint(900, -50));
		l->MouseWheel(1);
		l->KeyPress(65);
		l->Update(0.1f);
		l->Draw(1.0f, 0.0f);
		l->RemoveWidgetsNamed("w");
		l->Deinit();
	}
	return 0;
}
