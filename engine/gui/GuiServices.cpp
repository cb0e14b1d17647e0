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

namespace GUI {

namespace {

Services& engineServices()
{
	static Services instance;
	return instance;
}

Services* current = nullptr;

} // namespace

Services& services()
{
	return current != nullptr ? *current : engineServices();
}

void SetServices(Services* s)
{
	current = s;
}

IPoint Services::GetScreenSize()
{
	return IPoint(renderDevice.GetScreenWidth(), renderDevice.GetScreenHeight());
}

AppHooks& appHooks()
{
	static AppHooks hooks;
	return hooks;
}

void Services::CursorShowNormal()
{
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

bool Services::TextureHitTest(Render::Texture* texture, const IPoint& point)
{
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
	return new LuaHandlerFunc(functionName);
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

void Services::ShowError(const std::string& caption, const std::string& text)
{
	::ShowError(caption, text);
}

} // namespace GUI
