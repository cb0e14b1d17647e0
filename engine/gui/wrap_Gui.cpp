/*
 * Opens the screen, the GUI manager, layers, widgets, effects and controllers to Lua scripts
 * through luabind. InstallGuiScriptHooks only stores the functions below in the core's hook table;
 * each does its work when called with a Lua state. In one state the class functions have to run
 * before the matching globals functions, because luabind can only pass on objects of classes
 * registered there. Calls that change a widget go through small functions that take the screen's
 * lock first.
 */
#include "gui/GuiBindings.h"
#include "gui/ControllerFactory.h"
#include "gui/ControllerManager.h"
#include "gui/EffectLibrary.h"
#include "gui/GUIManager.h"
#include "gui/IController.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"
#include "core/IResourceManager.h"
#include "core/ScriptApi.h"

using Core::ScreenImpl;
using Core::GUIManager;

namespace {

// Each type names one overload of a ScreenImpl method. The casts in the bindings need them, since
// the address of an overloaded method is ambiguous by itself; a changed signature has to be
// changed here too.
typedef void (ScreenImpl::*LayerScriptMode)(Layer*, const std::string&, int);
typedef void (ScreenImpl::*NameScriptMode)(const std::string&, const std::string&, int);
typedef void (ScreenImpl::*ScriptMode)(const std::string&, int);
typedef void (ScreenImpl::*ByLayer)(Layer*);
typedef void (ScreenImpl::*ByName)(const std::string&);

// Scripts also run on the loading thread, while the main thread updates and
// draws the layers on the screen (under the screen's lock): a script reaches
// a widget under that lock too.
void AcceptMessage(GUI::Widget& widget, const Message& message)
{
	// Held until the function returns, so the widget's whole handling of the message runs under
	// the lock.
	Core::ScreenGuard guard(Core::ScreenLock());
	widget.AcceptMessage(message);
}

Message QueryState(GUI::Widget& widget, const Message& query)
{
	Core::ScreenGuard guard(Core::ScreenLock());
	// The returned message is complete before the guard lets go, as locals are destroyed after the
	// return value is made.
	return widget.QueryState(query);
}

ParticleEffect* AddEffect(GUI::Widget& widget, const std::string& name)
{
	Core::ScreenGuard guard(Core::ScreenLock());
	return widget.AddEffect(name);
}

void SetColor(GUI::Widget& widget, const Color& color)
{
	Core::ScreenGuard guard(Core::ScreenLock());
	widget.setColor(color);
}

void SetUpdate(GUI::Widget& widget, bool update)
{
	Core::ScreenGuard guard(Core::ScreenLock());
	widget.setUpdate(update);
}

void SetVisible(GUI::Widget& widget, bool visible)
{
	Core::ScreenGuard guard(Core::ScreenLock());
	widget.setVisible(visible);
}

void SetPosition(GUI::Widget& widget, const IPoint& point)
{
	// setPosition writes the position and then the hit rectangle; the lock keeps the main thread
	// from drawing or updating between the two.
	Core::ScreenGuard guard(Core::ScreenLock());
	widget.setPosition(point);
}

} // namespace

void RegisterGuiBindings(lua_State* L)
{
	using namespace luabind;
	// A name given twice becomes an overload chosen by its arguments, so a script may pass
	// "pushLayer" a layer or a layer's name. Free functions that take the widget first serve as
	// methods: widget:setColor(c) runs SetColor above. "Effect" has no methods, yet it must be
	// registered for AddEffect to hand its result to a script.
	module(L)
	[
		class_<ScreenImpl>("ScreenImpl")
			.def("fadeToLayer", static_cast<LayerScriptMode>(&ScreenImpl::fadeToLayer))
			.def("fadeToLayer", static_cast<NameScriptMode>(&ScreenImpl::fadeToLayer))
			.def("appendLayer", static_cast<LayerScriptMode>(&ScreenImpl::appendLayer))
			.def("appendLayer", static_cast<NameScriptMode>(&ScreenImpl::appendLayer))
			.def("eliminateLayer", static_cast<ScriptMode>(&ScreenImpl::eliminateLayer))
			.def("eliminateLayer", static_cast<NameScriptMode>(&ScreenImpl::eliminateLayer))
			.def("eliminateLayers", &ScreenImpl::eliminateLayers)
			.def("pushLayer", static_cast<ByLayer>(&ScreenImpl::pushLayer))
			.def("pushLayer", static_cast<ByName>(&ScreenImpl::pushLayer))
			.def("popLayer", &ScreenImpl::popLayer)
			.def("setDebugLayer", static_cast<ByLayer>(&ScreenImpl::setDebugLayer))
			.def("setDebugLayer", static_cast<ByName>(&ScreenImpl::setDebugLayer))
			.def("Clear", &ScreenImpl::Clear)
			.def("RemoveLayer", &ScreenImpl::RemoveLayer)
			.def("StoreSnapShot", &ScreenImpl::StoreSnapShot)
			.def("LoadSnapShot", &ScreenImpl::LoadSnapShot)
			.def("isLayerOnScreen", &ScreenImpl::isLayerOnScreen)
			.def("getMainLayerName", &ScreenImpl::getMainLayerName),

		class_<GUIManager>("GUIManager")
			.def("getLayer", &GUIManager::getLayer)
			.def("LoadLayers", &GUIManager::LoadLayers)
			.def("ReloadLayers", &GUIManager::ReloadLayers),

		class_<Layer>("Layer")
			.def("getWidget", &Layer::getWidget),

		class_<GUI::Widget>("Widget")
			.def("AcceptMessage", &AcceptMessage)
			.def("QueryState", &QueryState)
			.def("AddEffect", &AddEffect)
			.def("setColor", &SetColor)
			.def("setUpdate", &SetUpdate)
			.def("setVisible", &SetVisible)
			.def("isVisible", &GUI::Widget::isVisible)
			.def("setPosition", &SetPosition),

		class_<ParticleEffect>("Effect")
	];
}

void RegisterControllerBindings(lua_State* L)
{
	using namespace luabind;
	// "IController" is bound without methods, so a script can hold a controller and pass it on but
	// not call it.
	module(L)
	[
		// The manager takes over the controller. Scripts only ever hold
		// references to controllers: one made by "Create" belongs to nobody
		// until it is added, so no ownership passes through Lua.
		class_<Core::ControllerManager>("ControllerManager")
			.def("addController", &Core::ControllerManager::addController),

		class_<TControllerFactory>("TControllerFactory")
			.def("Create", &TControllerFactory::Create),

		class_<IController>("IController")
	];
}

void SetGuiGlobals(lua_State* L)
{
	// Raw pointers make luabind refer to the program's own objects: scripts see no copies, and
	// Lua's garbage collector does not delete them.
	luabind::globals(L)["GUI"] = &Core::guiManager();
	luabind::globals(L)["Screen"] = &Core::screen();
}

void SetControllerGlobals(lua_State* L)
{
	luabind::globals(L)["controlFactory"] = &Core::controllerFactory();
	// Scripts know the controller manager as "kernel", so they add a controller with
	// kernel:addController(c).
	luabind::globals(L)["kernel"] = &Core::controllerManager();
}

void InstallGuiScriptHooks()
{
	// Only function pointers are stored here, so no Lua state is needed yet, and installing again
	// just writes the same values.
	Core::ScriptApiHooks& hooks = Core::scriptApiHooks();
	hooks.guiClasses = &RegisterGuiBindings;
	hooks.controllerClasses = &RegisterControllerBindings;
	hooks.guiGlobals = &SetGuiGlobals;
	hooks.controllerGlobals = &SetControllerGlobals;
	hooks.layerObjects = &RegisterLayerObjectBindings;
	// The script function "LoadEffects" loads a library into the group "Common".
	hooks.loadEffects = [](const std::string& file) { LoadEffectLibrary(file, "Common"); };
}
