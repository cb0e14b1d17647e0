#include "gui/GuiServices.h"
#include "core/LuaBridge.h"

#include "core/Log.h"
#include "core/Xml.h"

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
	return IPoint(800, 600);
}

IPoint Services::GetMousePos()
{
	return IPoint(0, 0);
}

void Services::PushColor(const Color& /*color*/) {}
void Services::PopColor() {}
void Services::PushAlpha(float /*alpha*/) {}
void Services::PopAlpha() {}
void Services::PushMatrix() {}
void Services::PopMatrix() {}
void Services::Translate(float /*x*/, float /*y*/, float /*z*/) {}
void Services::Rotate(float /*degrees*/) {}
void Services::Scale(float /*x*/, float /*y*/, float /*z*/) {}
void Services::DrawTexture(Render::Texture* /*texture*/, const IPoint& /*point*/) {}

bool Services::TextureHitTest(Render::Texture* /*texture*/, const IPoint& /*point*/)
{
	return true;
}

Render::Texture* Services::GetTexture(const std::string& /*name*/)
{
	return nullptr;
}

void Services::AutoUploadGroup(const std::string& /*group*/) {}
void Services::AutoReleaseGroup(const std::string& /*group*/) {}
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
