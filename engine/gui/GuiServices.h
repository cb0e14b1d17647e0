#pragma once

#include "core/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Render {
class Texture;
class Animation;
}

class LayerObject;
class LayerSet;
class MessageFunc;
class TText;
class TiXmlElement;
namespace Xml {
class TiXmlDocument;
}

namespace GUI {

// What the widgets, layers and the screen use of the rest of the engine:
// the cursor looks, the logical screen, the colour and matrix stacks, the
// resource manager and the script bridge. The engine's own implementation
// forwards to those subsystems; tests install one that records the calls.
class Services
{
public:
	virtual ~Services() {}

	// Cursor looks of the application's current cursor.
	virtual void CursorShowNormal();
	virtual void CursorShowActive();
	virtual void CursorShowPressed();

	// Logical screen size and the mouse position in logical coordinates.
	virtual IPoint GetScreenSize();
	virtual IPoint GetMousePos();
	// Whether the right mouse button, or a Ctrl key, is held.
	virtual bool IsRightButtonDown();
	virtual bool IsControlDown();

	// Sounds by name: a sample of the sound category, and a sound played once
	// at full volume.
	virtual void PlaySample(const std::string& name);
	virtual void PlaySound(const std::string& name);

	// Colour stack and transform stack of the 2D drawing.
	virtual void PushColor(const Color& color);
	virtual void PopColor();
	virtual void PushAlpha(float alpha);
	virtual void PopAlpha();
	virtual void PushMatrix();
	virtual void PopMatrix();
	virtual void Translate(float x, float y, float z);
	virtual void Rotate(float degrees);
	virtual void Scale(float x, float y, float z);
	virtual void DrawTexture(Render::Texture* texture, const IPoint& point);
	virtual bool TextureHitTest(Render::Texture* texture, const IPoint& point);
	// Binds the texture and draws it into the rectangle (x, y, width,
	// height; negative sizes mirror) with the coordinates u1 (left edge) to
	// u2 (right edge) and v1 (lower edge) to v2 (upper edge), in the current
	// colour. Without a texture the rectangle is filled untextured.
	virtual void DrawTextureRect(Render::Texture* texture, float x, float y, float width, float height,
		float u1, float u2, float v1, float v2);
	// Additive blending (source alpha onto the target) on, or back to the
	// normal source-alpha blend.
	virtual void SetAdditiveBlend(bool on);
	// A 2D frame drawn into a rectangle of the logical screen, given as the
	// device's viewports are: x from the left edge, y from the top edge.
	// The rectangle's lower-left corner is the frame's origin. End restores
	// the whole screen.
	virtual void Begin2DInRect(const IRect& rect);
	virtual void End2DInRect();
	// While hidden, what is drawn onto the screen is dropped: the screen's
	// layers under one that hides them all are drawn this way, so that they
	// keep every other effect of their drawing.
	virtual void SetDrawingHidden(bool hidden);

	// Resource manager.
	virtual Render::Texture* GetTexture(const std::string& name);
	// The text of an id in the current language (logged and empty when the
	// id is missing); null only when there is no text table at all.
	virtual const TText* GetText(const std::string& id);
	virtual void AutoUploadGroup(const std::string& group);
	virtual void AutoReleaseGroup(const std::string& group);
	// Uploads or releases a resource group, or one resource by id, at once.
	virtual void UploadGroup(const std::string& group);
	virtual void ReleaseGroup(const std::string& group);
	virtual void UploadResource(const std::string& id);
	virtual void ReleaseResource(const std::string& id);
	// A copy of the registered animation with its own playback state; none
	// (reported) for an unknown id.
	virtual std::shared_ptr<Render::Animation> GetAnimation(const std::string& id);

	// The application's maker of layered-animation objects, by element.
	virtual LayerObject* CreateLayerObject(TiXmlElement* element);

	// Script bridge.
	virtual void RunLuaFile(const std::string& path);
	virtual void RunLuaString(const std::string& text);
	// Calls a global script function without arguments and answers its
	// integer result (0 when it is missing or fails).
	virtual int CallIntFunction(const std::string& name);
	// Calls a global script function with one integer argument.
	virtual void CallFunctionWithInt(const std::string& name, int value);
	// A handler that passes every message to the named global script function.
	virtual MessageFunc* MakeScriptHandler(const std::string& functionName);
	// Calls a global script function with number arguments. False, with the
	// script's message in `error`, when the call fails (a missing function
	// included); the message is taken off the script's stack.
	virtual bool CallScriptFunction(const std::string& name, const std::vector<float>& args, std::string& error);
	// Publishes a loaded layer set to the scripts: a global table named after
	// the set (see LayeredAnimation.h).
	virtual void PublishLayerSet(LayerSet& set);

	// Reads an XML document through the file layer; false when it cannot.
	virtual bool LoadXml(Xml::TiXmlDocument& doc, const std::string& path);

	// Log and error reports.
	virtual void LogLine(const std::string& text);
	virtual void LogError(const std::string& text);
	// An error entry with a title of its own.
	virtual void LogErrorTitled(const std::string& title, const std::string& text);
	// A log line and a message box with the caption.
	virtual void ShowError(const std::string& caption, const std::string& text);

	// One step of the application's load screen.
	virtual void AdvanceLoadScreen();
	// True while the application is in its loading phase (the effect
	// observer parks the effects it removes until loading has finished).
	virtual bool IsApplicationLoading();
};

// What the application provides to the engine's own services: the looks of
// its current cursor, the mouse position in logical coordinates, the state of
// the right button and the Ctrl key, and one step of its load screen. An empty
// hook does nothing (the mouse is then at 0, 0, nothing is held).
struct AppHooks
{
	std::function<void()> cursorShowNormal;
	std::function<void()> cursorShowActive;
	std::function<void()> cursorShowPressed;
	std::function<IPoint()> mousePos;
	std::function<bool()> rightButtonDown;
	std::function<bool()> controlDown;
	std::function<void()> advanceLoadScreen;
	std::function<bool()> isLoading;
	// Makes a layered-animation object; empty: the engine's own kinds.
	std::function<LayerObject*(TiXmlElement*)> createLayerObject;
};
AppHooks& appHooks();

// Whether a picture of only opaque texels drawn unscaled with its corner
// at (x, y) hides the whole logical screen.
bool PictureCoversScreen(const Render::Texture* picture, float x, float y);

// The services in force; never null.
Services& services();
// Installs other services (null restores the engine's own); the caller keeps
// ownership of the object.
void SetServices(Services* s);
// The services installed with SetServices; null while the engine's own are
// in force.
Services* InstalledServices();

} // namespace GUI
