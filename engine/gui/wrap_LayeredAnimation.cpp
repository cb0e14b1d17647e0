// Script side of the layered cut-scenes: the classes the cut-scene script
// moves objects and layers with, the caption functions, and the table of a
// loaded set. The program owns every object; scripts only hold references.
#include "gui/GuiBindings.h"
#include "gui/LayerObject.h"
#include "gui/LayeredAnimation.h"

void RegisterLayerObjectBindings(lua_State* L)
{
	using namespace luabind;
	module(L)
	[
		class_<LayerObject>("LayerObject")
			.def_readwrite("x", &LayerObject::x)
			.def_readwrite("y", &LayerObject::y)
			.def_readwrite("rotX", &LayerObject::rotX)
			.def_readwrite("rotY", &LayerObject::rotY)
			.def_readwrite("isVisible", &LayerObject::visible)
			.def_readwrite("scale", &LayerObject::scale)
			.def_readwrite("scaleX", &LayerObject::scaleX)
			.def_readwrite("scaleY", &LayerObject::scaleY)
			.def_readwrite("angle", &LayerObject::angle)
			.def_readwrite("color", &LayerObject::color)
			.def("Do", &LayerObject::Do),

		class_<AnimLayer>("AnimLayer")
			.def_readwrite("x", &AnimLayer::x)
			.def_readwrite("y", &AnimLayer::y)
			.def_readwrite("scale", &AnimLayer::scale)
			.def_readwrite("isVisible", &AnimLayer::visible)
			.def("getObject", &AnimLayer::getObject),

		class_<LayerSet>("LayerSet")
			.def("getLayer", &LayerSet::getLayer),

		def("SetIdTextScene", &SetIdTextScene),
		def("SetAlpha", &SetAlpha),
		def("SetSpeed", &SetSpeed)
	];
}

void PublishLayerSetToScript(lua_State* L, LayerSet& set)
{
	luabind::object setTable = luabind::newtable(L);
	for (AnimLayer* layer : set.layers) {
		luabind::object layerTable = luabind::newtable(L);
		layerTable["layer"] = layer;
		// A later object of the same name takes the entry.
		for (LayerObject* object : layer->objects) {
			layerTable[object->name] = object;
		}
		setTable[layer->name] = layerTable;
	}
	luabind::globals(L)[set.name] = setTable;
}
