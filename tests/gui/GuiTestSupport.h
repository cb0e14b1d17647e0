#pragma once

#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "core/LuaBridge.h"
#include "render/Texture.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace guitest {

// Services that record what the GUI asks of the engine, as one log of
// readable entries, and answer from small tables.
class RecordingServices : public GUI::Services
{
public:
	std::vector<std::string> calls;
	std::vector<std::string> errors;
	std::vector<std::string> boxes;
	std::vector<std::string> lines;
	std::map<std::string, int> intResults;
	IPoint screen{800, 600};
	IPoint mouse{0, 0};
	bool recordDrawing = true;
	// Hit answer of a mask texture by point (default: opaque everywhere).
	std::function<bool(const IPoint&)> maskHit;

	void Log(const std::string& s) { calls.push_back(s); }

	void CursorShowNormal() override { Log("cursor normal"); }
	void CursorShowActive() override { Log("cursor active"); }
	void CursorShowPressed() override { Log("cursor pressed"); }
	IPoint GetScreenSize() override { return screen; }
	IPoint GetMousePos() override { return mouse; }
	void PushColor(const Color& c) override
	{
		if (recordDrawing) Log("pushColor " + std::to_string(c.alpha));
	}
	void PopColor() override { if (recordDrawing) Log("popColor"); }
	void PushAlpha(float a) override { if (recordDrawing) Log("pushAlpha " + Num(a)); }
	void PopAlpha() override { if (recordDrawing) Log("popAlpha"); }
	void PushMatrix() override { if (recordDrawing) Log("push"); }
	void PopMatrix() override { if (recordDrawing) Log("pop"); }
	void Translate(float x, float y, float) override
	{
		if (recordDrawing) Log("translate " + Num(x) + " " + Num(y));
	}
	void Rotate(float d) override { if (recordDrawing) Log("rotate " + Num(d)); }
	void Scale(float x, float, float) override { if (recordDrawing) Log("scale " + Num(x)); }
	void DrawTexture(Render::Texture*, const IPoint& p) override
	{
		if (recordDrawing) Log("background " + std::to_string(p.x) + " " + std::to_string(p.y));
	}
	bool TextureHitTest(Render::Texture*, const IPoint& p) override
	{
		return maskHit ? maskHit(p) : true;
	}
	// "rect <texture name or none> x y w h u1 u2 v1 v2".
	void DrawTextureRect(Render::Texture* t, float x, float y, float w, float h, float u1, float u2, float v1,
		float v2) override
	{
		if (recordDrawing)
			Log("rect " + (t != nullptr ? t->name : std::string("none")) + " " + Num(x) + " " + Num(y) + " " +
				Num(w) + " " + Num(h) + " " + Num(u1) + " " + Num(u2) + " " + Num(v1) + " " + Num(v2));
	}
	void SetAdditiveBlend(bool on) override { if (recordDrawing) Log(on ? "additive" : "normal blend"); }
	void Begin2DInRect(const IRect& r) override
	{
		if (recordDrawing)
			Log("viewport " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
				std::to_string(r.height));
	}
	void End2DInRect() override { if (recordDrawing) Log("viewport end"); }
	void SetDrawingHidden(bool hidden) override { if (recordDrawing) Log(hidden ? "hidden" : "shown"); }
	void UploadGroup(const std::string& g) override { Log("uploadgroup " + g); }
	void ReleaseGroup(const std::string& g) override { Log("releasegroup " + g); }
	void UploadResource(const std::string& id) override { Log("uploadres " + id); }
	void ReleaseResource(const std::string& id) override { Log("releaseres " + id); }
	// Animations by id; other ids have none.
	std::map<std::string, std::shared_ptr<Render::Animation>> animations;
	std::shared_ptr<Render::Animation> GetAnimation(const std::string& id) override
	{
		Log("animation " + id);
		auto it = animations.find(id);
		return it != animations.end() ? it->second : nullptr;
	}
	// Script functions by name: "script <name> <args>"; a name in
	// scriptErrors fails with that text (without real scripts).
	std::map<std::string, std::string> scriptErrors;
	bool CallScriptFunction(const std::string& n, const std::vector<float>& args, std::string& error) override
	{
		std::string entry = "script " + n;
		for (float a : args) entry += " " + Num(a);
		Log(entry);
		if (realScripts) return GUI::Services::CallScriptFunction(n, args, error);
		auto it = scriptErrors.find(n);
		if (it == scriptErrors.end()) return true;
		error = it->second;
		return false;
	}
	void PublishLayerSet(LayerSet& set) override;
	void LogErrorTitled(const std::string& title, const std::string& t) override { errors.push_back(title + " " + t); }
	// With unknownTexturesMissing an unknown name has no texture at all.
	bool unknownTexturesMissing = false;
	Render::Texture* GetTexture(const std::string& name) override;
	// Textures that GetTexture hands out by name: an image size and the
	// pixels that count as clear (none by default). Other names get one
	// shared empty texture.
	Render::Texture* AddTexture(const std::string& name, int width, int height,
		std::function<bool(int, int)> clear = nullptr);
	std::map<std::string, std::unique_ptr<Render::Texture>> textures;
	// Sounds asked for: "sample <name>" and "sound <name>".
	std::vector<std::string> sounds;
	void PlaySample(const std::string& n) override { sounds.push_back("sample " + n); }
	void PlaySound(const std::string& n) override { sounds.push_back("sound " + n); }
	bool rightDown = false;
	bool controlDown = false;
	bool IsRightButtonDown() override { return rightDown; }
	bool IsControlDown() override { return controlDown; }
	// Texts by id; a missing id answers an empty text, as the table does.
	std::map<std::string, TText> texts;
	TText emptyText;
	const TText* GetText(const std::string& id) override
	{
		Log("text " + id);
		auto it = texts.find(id);
		return it != texts.end() ? &it->second : &emptyText;
	}
	void AutoUploadGroup(const std::string& g) override { Log("upload " + g); }
	void AutoReleaseGroup(const std::string& g) override { Log("release " + g); }
	// With realScripts the script calls go to the engine's Lua state.
	bool realScripts = false;
	void RunLuaFile(const std::string& p) override
	{
		Log("runfile " + p);
		if (realScripts) GUI::Services::RunLuaFile(p);
	}
	void RunLuaString(const std::string& t) override
	{
		Log("runstring " + t);
		if (realScripts) GUI::Services::RunLuaString(t);
	}
	int CallIntFunction(const std::string& n) override
	{
		Log("call " + n);
		if (realScripts) return GUI::Services::CallIntFunction(n);
		return intResults.count(n) ? intResults[n] : 0;
	}
	void CallFunctionWithInt(const std::string& n, int v) override
	{
		Log("call " + n + " " + std::to_string(v));
		if (realScripts) GUI::Services::CallFunctionWithInt(n, v);
	}
	MessageFunc* MakeScriptHandler(const std::string& fn) override;
	void LogLine(const std::string& t) override { lines.push_back(t); }
	void LogError(const std::string& t) override { errors.push_back(t); }
	void ShowError(const std::string& c, const std::string& t) override { boxes.push_back(c + "|" + t); }
	void AdvanceLoadScreen() override { Log("loadstep"); }

	static std::string Num(float v);
	// Entries that start with the prefix, in order.
	std::vector<std::string> With(const std::string& prefix) const;
};

// Installs recording services for the scope of a test.
class ServicesScope
{
public:
	ServicesScope() { GUI::SetServices(&rec); }
	~ServicesScope() { GUI::SetServices(nullptr); }
	RecordingServices rec;
};

// A handler that writes "<layer>:<name>:<data>" into the recording log.
class RecordingHandler : public MessageFunc
{
public:
	RecordingHandler(RecordingServices& rec, const std::string& tag) : _rec(rec), _tag(tag) {}
	void operator()(const Message& m) override
	{
		_rec.Log(_tag + ":" + m.getPublisher() + ":" + m.getData());
		if (onMessage) onMessage(m);
	}
	std::function<void(const Message&)> onMessage;

private:
	RecordingServices& _rec;
	std::string _tag;
};

// A widget that records its mouse calls under its name.
class ProbeWidget : public GUI::Widget
{
public:
	ProbeWidget(const std::string& name, TiXmlElement* el, RecordingServices* rec = nullptr)
		: GUI::Widget(name, el), _rec(rec) {}
	ProbeWidget(const std::string& name, const IRect& r, RecordingServices* rec)
		: GUI::Widget(name), _rec(rec) { SetRect(r); }

	bool MouseDown(const IPoint& p) override
	{
		bool taken = GUI::Widget::MouseDown(p);
		Note("down " + getName() + (taken ? " taken" : " refused"));
		return taken;
	}
	void MouseUp(const IPoint& p) override { Note("up " + getName()); GUI::Widget::MouseUp(p); }
	void MouseMove(const IPoint& p) override
	{
		Note("move " + getName() + " " + std::to_string(p.x) + "," + std::to_string(p.y));
		GUI::Widget::MouseMove(p);
	}
	void MouseWheel(int s) override { Note("wheel " + getName() + " " + std::to_string(s)); }
	void MouseDoubleClick(const IPoint&) override { Note("dbl " + getName()); }
	void Update(float) override { Note("update " + getName()); }
	void Draw() override { Note("draw " + getName()); }
	void AcceptMessage(const Message& m) override { Note("msg " + getName() + " " + m.getPublisher() + " " + m.getData()); }

	static RecordingServices* sink;

private:
	void Note(const std::string& s)
	{
		RecordingServices* r = _rec != nullptr ? _rec : sink;
		if (r != nullptr) r->Log(s);
	}
	RecordingServices* _rec;
};

// Registers the probe type under "Probe" (once per program).
void RegisterProbeType();

// Marks the pixels for which clear(x, y) holds as clear in the texture's hit
// mask (x, y from the lower left of the image).
void SetClearPixels(Render::Texture& texture, const std::function<bool(int, int)>& clear);

// The offscreen window and render device of the drawing tests (800 x 600),
// opened once per test program; false when there is no offscreen GL.
bool EnsureRenderWindow();
// An uploaded texture of the given size filled with colour(x, y) (x, y from
// the lower left); its hit mask holds the pixels with alpha above 0.
std::unique_ptr<Render::Texture> MakeGlTexture(int width, int height,
	const std::function<Color(int, int)>& colour);

} // namespace guitest
