/*
 * Connects the GUI code to the rest of the engine. Callers go through services(), which gives the
 * installed object or, without one, a shared engine instance whose methods forward to the
 * renderer, the resource manager, the sound manager, Lua and the log. What belongs to the
 * application, such as cursor looks, mouse state and load screen, comes from the function objects
 * in appHooks() and has a neutral result while a hook is empty. Script calls enter the Lua state
 * through the bridge functions.
 */
#include "gui/GuiServices.h"
#include "core/LuaBridge.h"

#include "mm/Manager.h"
#include "core/Log.h"
#include "core/Math.h"
#include "core/IResourceManager.h"
#include "render/TextTable.h"
#include "core/Xml.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"
#include "gui/GuiBindings.h"
#include "gui/LayerObject.h"

extern "C" {
#include <lua.h>
}

namespace GUI {

namespace {

Services& engineServices()
{
	static Services instance;
	return instance;
}

// Not owned: whoever installs an object must keep it alive until another one, or null, is set.
Services* current = nullptr;

} // namespace

Services& services()
{
	// Decided anew at each call, so a change by SetServices shows at the next services() call,
	// while a reference fetched earlier still names the former object.
	return current != nullptr ? *current : engineServices();
}

void SetServices(Services* s)
{
	current = s;
}

Services* InstalledServices()
{
	return current;
}

IPoint Services::GetScreenSize()
{
	return IPoint(renderDevice.GetScreenWidth(), renderDevice.GetScreenHeight());
}

bool PictureCoversScreen(const Render::Texture* picture, float x, float y)
{
	// A single texel that lets the background through is enough for a no, since what lies beneath
	// would still be seen.
	if (picture == nullptr || !picture->HasOnlyOpaqueTexels()) {
		return false;
	}
	const IPoint screen = services().GetScreenSize();
	const IRect image = picture->GetBitmapRect();
	// The picture must reach past or onto all four screen edges. On a screen 1024 wide, a picture
	// at x = -10 needs a width of 1034 (-10 + 1034 = 1024); at x = 1 no width is enough, as the
	// left column stays open.
	return x <= 0.0f && y <= 0.0f && x + static_cast<float>(image.width) >= static_cast<float>(screen.x) &&
	       y + static_cast<float>(image.height) >= static_cast<float>(screen.y);
}

AppHooks& appHooks()
{
	static AppHooks hooks;
	return hooks;
}

void Services::CursorShowNormal()
{
	// Calling an empty std::function throws, so each hook is tested before use, here and in the
	// methods below.
	if (appHooks().cursorShowNormal) {
		appHooks().cursorShowNormal();
	}
}

void Services::CursorShowActive()
{
	if (appHooks().cursorShowActive) {
		appHooks().cursorShowActive();
	}
}

void Services::CursorShowPressed()
{
	if (appHooks().cursorShowPressed) {
		appHooks().cursorShowPressed();
	}
}

IPoint Services::GetMousePos()
{
	return appHooks().mousePos ? appHooks().mousePos() : IPoint(0, 0);
}

bool Services::IsRightButtonDown()
{
	return appHooks().rightButtonDown ? appHooks().rightButtonDown() : false;
}

bool Services::IsControlDown()
{
	return appHooks().controlDown ? appHooks().controlDown() : false;
}

void Services::PlaySample(const std::string& name)
{
	MM::Manager::Instance()->PlaySample(name, false);
}

void Services::PlaySound(const std::string& name)
{
	MM::Manager::Instance()->Play(name, false, 1.0f, false, 1.0f);
}

void Services::AdvanceLoadScreen()
{
	if (appHooks().advanceLoadScreen) {
		appHooks().advanceLoadScreen();
	}
}

bool Services::IsApplicationLoading()
{
	return appHooks().isLoading ? appHooks().isLoading() : false;
}

void Services::PushColor(const Color& color)
{
	::PushColor(color);
}

void Services::PopColor()
{
	::PopColor();
}

void Services::PushAlpha(float alpha)
{
	::PushAlpha(alpha);
}

void Services::PopAlpha()
{
	::PopAlpha();
}

void Services::PushMatrix()
{
	renderDevice.PushMatrix();
}

void Services::PopMatrix()
{
	renderDevice.PopMatrix();
}

void Services::Translate(float x, float y, float z)
{
	renderDevice.Translate(Vector3(x, y, z));
}

void Services::Rotate(float degrees)
{
	// The axis is z, so the turn stays within the plane of the 2D drawing.
	renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), degrees);
}

void Services::Scale(float x, float y, float z)
{
	renderDevice.Scale(x, y, z);
}

void Services::DrawTexture(Render::Texture* texture, const IPoint& point)
{
	if (texture != nullptr) {
		texture->Draw(point);
	}
}

void Services::DrawTextureRect(Render::Texture* texture, float x, float y, float width, float height,
	float u1, float u2, float v1, float v2)
{
	// With no texture to bind, texturing is off just for this rectangle and comes back on straight
	// after; otherwise later textured draws would come out as plain colour.
	if (texture == nullptr) {
		Render::TextureUploader::SetTexturing(false);
		DrawFloatRectUV(x, y, width, height, u1, u2, v1, v2);
		Render::TextureUploader::SetTexturing(true);
		return;
	}
	texture->Bind(0, 0);
	DrawFloatRectUV(x, y, width, height, u1, u2, v1, v2);
}

void Services::SetAdditiveBlend(bool on)
{
	renderDevice.SetBlendMode(on ? 2 : 0);
}

void Services::Begin2DInRect(const IRect& rect)
{
	renderDevice.Begin2DInRect(rect.x, rect.y, rect.width, rect.height);
}

void Services::SetDrawingHidden(bool hidden)
{
	renderDevice.GetDevice().SetBackBufferDrawsHidden(hidden);
}

void Services::End2DInRect()
{
	renderDevice.ResetViewport();
	renderDevice.End2D();
}

bool Services::TextureHitTest(Render::Texture* texture, const IPoint& point)
{
	// No texture means no shape to test, so every point counts as a hit.
	return texture != nullptr ? texture->HitTest(point) : true;
}

Render::Texture* Services::GetTexture(const std::string& name)
{
	return Core::resourceManager.GetTexture(name);
}

const TText* Services::GetText(const std::string& id)
{
	return Core::GetTextTable().GetText(id);
}

void Services::AutoUploadGroup(const std::string& group)
{
	Core::resourceManager.AutoUploadGroup(group);
}

void Services::AutoReleaseGroup(const std::string& group)
{
	Core::resourceManager.AutoReleaseGroup(group);
}
void Services::UploadGroup(const std::string& group)
{
	Core::resourceManager.UploadGroup(group);
}

void Services::ReleaseGroup(const std::string& group)
{
	Core::resourceManager.ReleaseGroup(group);
}

void Services::UploadResource(const std::string& id)
{
	Core::resourceManager.UploadResource(id);
}

void Services::ReleaseResource(const std::string& id)
{
	Core::resourceManager.ReleaseResource(id);
}

std::shared_ptr<Render::Animation> Services::GetAnimation(const std::string& id)
{
	return Core::resourceManager.GetAnimation(id);
}

LayerObject* Services::CreateLayerObject(TiXmlElement* element)
{
	// An installed hook has the last word: even when it returns null, the engine's own maker is
	// not tried.
	if (appHooks().createLayerObject) {
		return appHooks().createLayerObject(element);
	}
	return CreateEngineLayerObject(element);
}

void Services::RunLuaFile(const std::string& path)
{
	::RunLuaFile(path);
}

void Services::RunLuaString(const std::string& text)
{
	::RunLuaString(text);
}

int Services::CallIntFunction(const std::string& name)
{
	// The bridge call's own outcome is not looked at; a call that stores nothing leaves this 0 as
	// the answer, so callers cannot tell it from a script that returned 0.
	int result = 0;
	Core::CallLuaFunctionForInt(name.c_str(), result);
	return result;
}

void Services::CallFunctionWithInt(const std::string& name, int value)
{
	Core::CallLuaFunctionWithInt(name.c_str(), value);
}

MessageFunc* Services::MakeScriptHandler(const std::string& functionName)
{
	// The handler is newly allocated and passes to the caller; Layer::SetHandler, for one, takes
	// it over and deletes it later.
	return new LuaHandlerFunc(functionName);
}

// Two things can go wrong: the state cannot be entered, or the call itself fails. Either way the
// result is false and error is filled; on success error is left untouched.
bool Services::CallScriptFunction(const std::string& name, const std::vector<float>& args, std::string& error)
{
	bool ok = false;
	const bool entered = Core::RunInLuaStateNow(name.c_str(), [&](lua_State* L) {
		// A missing function pushes nil here. lua_pcall then fails on calling nil, so that case
		// takes the same path as an error raised inside the script.
		lua_getglobal(L, name.c_str());
		for (float a : args) {
			lua_pushnumber(L, a);
		}
		// lua_pcall removes the function and its arguments. With 0 results requested a success
		// leaves nothing behind, while a failure leaves one error value, which has to be taken off
		// to keep the stack level.
		if (lua_pcall(L, static_cast<int>(args.size()), 0, 0) != 0) {
			error = Core::TakeLuaErrorText(L);
			return;
		}
		ok = true;
	});
	// The lambda did not run in this case, so ok is still false and the text has to be set here.
	if (!entered) {
		error = "the script state is not open";
	}
	return ok;
}

void Services::PublishLayerSet(LayerSet& set)
{
	// The result is dropped: if the state cannot be entered, the set is not published and the
	// caller is not told.
	Core::RunInLuaStateNow("LayerSet", [&](lua_State* L) { PublishLayerSetToScript(L, set); });
}

bool Services::LoadXml(Xml::TiXmlDocument& doc, const std::string& path)
{
	return doc.LoadFile(path);
}

void Services::LogLine(const std::string& text)
{
	appLog.WritePlain(text);
}

void Services::LogError(const std::string& text)
{
	appLog.LogError(text);
}

void Services::LogErrorTitled(const std::string& title, const std::string& text)
{
	appLog.WriteError(title, text);
}

void Services::ShowError(const std::string& caption, const std::string& text)
{
	::ShowError(caption, text);
}

} // namespace GUI
