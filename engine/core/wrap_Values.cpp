// Script classes of the value types: "Spline", "IPoint" and "Color"; the
// binding layer's start and the push of message copies.
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "core/ScriptApi.h"
#include "core/Spline.h"
#include "core/Types.h"

#include <luabind/exception_handler.hpp>

#include <exception>

using namespace luabind;

namespace {

// Engine exceptions reach the script as an error carrying their own text.
void ExceptionToLua(lua_State* L, const std::exception& e) { lua_pushstring(L, e.what()); }

} // namespace

namespace Core {

void OpenScriptBindingLayer(lua_State* L)
{
    open(L);
    static bool handlerRegistered = false;
    if (!handlerRegistered) {
        handlerRegistered = true;
        register_exception_handler<std::exception>(&ExceptionToLua);
    }
}

void PushMessageCopy(lua_State* L, const Message& message) { object(L, message).push(L); }

void RegisterValueScriptClasses(lua_State* L)
{
    typedef SplinePath<float> FloatSpline;
    module(L)[class_<FloatSpline>("Spline")
                  .def(constructor<>())
                  .def("addKey", &FloatSpline::addKey)
                  .def("getFrame", &FloatSpline::getFrame)
                  .def("getGlobalFrame", &FloatSpline::getGlobalFrame)
                  .def("getGradient", &FloatSpline::getGradient)
                  .def("getSectors", &FloatSpline::getSectors)
                  .def("Clear", &FloatSpline::Clear)
                  .def("CalculateGradient", &FloatSpline::CalculateGradient),
              class_<IPoint>("IPoint")
                  .def(constructor<int, int>())
                  .def_readwrite("x", &IPoint::x)
                  .def_readwrite("y", &IPoint::y),
              class_<Color>("Color").def(constructor<int, int, int, int>()).def(constructor<int, int, int>())];
}

} // namespace Core
