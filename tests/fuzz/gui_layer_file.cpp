// Layer files from outside: any bytes are read as a layer file with the
// engine's widget types and the game's hub widgets, list and signs, and the
// layers it yields are fed input, time, keys, the widgets' messages and
// queries, and drawing.
#include "controls/CaptionDialog.h"
#include "controls/CheckBox.h"
#include "controls/ChickenPanel.h"
#include "controls/EggButton.h"
#include "controls/ListBox.h"
#include "frontend/PlayersButtons.h"

#include "core/IResourceManager.h"
#include "gui/ControllerManager.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "render/Texture.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Everything outside the GUI answers quietly: no scripts, no drawing, no
// sound, Ctrl held. Two textures stand for any named one: "a" (32 x 16,
// opaque) and "b" (16 x 16, its left half clear); other names have none.
class QuietServices : public GUI::Services
{
public:
	QuietServices()
	{
		a.imageWidth = a.textureWidth = 32;
		a.imageHeight = a.textureHeight = 16;
		b.imageWidth = b.textureWidth = 16;
		b.imageHeight = b.textureHeight = 16;
		b.hitMaskEnabled = 1;
		b.hitMask.assign(2 * 16, 0);
		for (int y = 0; y < 16; ++y) b.hitMask[static_cast<size_t>(y * 2 + 1)] = 0xFF;
	}
	Render::Texture* GetTexture(const std::string& name) override
	{
		return name == "a" ? &a : name == "b" ? &b : nullptr;
	}
	void PlaySample(const std::string&) override {}
	void PlaySound(const std::string&) override {}
	bool IsControlDown() override { return true; }
	IPoint GetMousePos() override { return IPoint(12, 12); }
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

	Render::Texture a;
	Render::Texture b;
};

// The messages and queries the engine's widget types take.
void SendWidgetMessages(GUI::Widget* w)
{
	const Message messages[] = {
		Message("KeyPress", "97"), Message("KeyPress", "8"), Message("KeyPress", "13"), Message("KeyPress", "233"),
		Message("Set", "x"), Message("Add", "x"), Message("Add", "y"), Message("ScrollDown"), Message("ScrollUp"),
		Message("UpdateCurrentItem", "z"), Message("DeleteFromIndex", 5), Message("Delete", "y"),
		Message("SetPos", "150"), Message("SetProgress", "50"), Message("SetState", "1"), Message("Switch"),
		Message("CreateText", "{font=none}t"), Message("SetText", "id"), Message("Active", 1),
		Message("Disable"), Message("Enable"), Message("Active", 0), Message("Clear"),
		Message("BlendFactor", 300), Message("Upload"), Message("Play"), Message("Reset"), Message("Release"),
		Message("Rand"), Message("Out"), Message("x", "down"), Message("Music"), Message("SetState", "-2"),
		Message("Rename"), Message("Rand"), Message("Delete", "x"),
	};
	for (const Message& m : messages) {
		w->AcceptMessage(m);
	}
	for (const char* q : {"Text", "CurrentItem", "CurrentIndex", "GetPos", "GetState", "x_MouseDown", "GetCurrentScene", "size"}) {
		w->QueryState(Message(q));
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static QuietServices quiet;
	static const std::string path = "/tmp/hm_fuzz_layers_" + std::to_string(getpid()) + ".xml";
	static bool once = [] {
		GUI::SetServices(&quiet);
		GUI::RegisterWidgetType("Box", &GUI::CreateWidgetOf<GUI::Widget>);
		// The game's hub widgets come first, as in the game; with no
		// resource manager their pictures and animations are all missing.
		Core::SetResourceManager(nullptr);
		GUI::RegisterWidgetType("CaptionDialog", &CreateCaptionDialog);
		GUI::RegisterWidgetType("CaptionDialogNew", &CreateCaptionDialogNew);
		GUI::RegisterWidgetType("CheckBoxQuillet", &CreateCheckBoxQuillet);
		GUI::RegisterWidgetType("EggButton", &CreateEggButton);
		GUI::RegisterWidgetType("ChickenPanel", &CreateChickenPanel);
		// The game's list and signs, under their layer type names.
		GUI::RegisterWidgetType("ListBoxQuillet", &CreateListBox);
		GUI::RegisterWidgetType("PlayersButtons", &CreatePlayersButtons);
		GUI::RegisterEngineWidgetTypes();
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
		l->MouseDoubleClick(IPoint(10, 10));
		l->KeyPress(65);
		for (size_t i = 0; i < l->GetWidgets().size(); ++i) {
			SendWidgetMessages(l->GetWidgets()[i]);
		}
		Core::controllerManager().FlushNew();
		Core::controllerManager().Update(0.3f);
		l->Update(0.1f);
		l->Draw(1.0f, 0.0f);
		l->RemoveWidgetsNamed("w");
		Core::controllerManager().Update(0.3f);
		l->Deinit();
	}
	// Controllers and messages of this input end with it.
	Core::controllerManager().Clear();
	Core::messageManager.ClearAll();
	return 0;
}
