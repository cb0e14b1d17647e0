// Script classes of the value types and of messages: "Spline", "IPoint",
// "Color", "Message" and "VariableSet".
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "core/ScriptApi.h"
#include "core/Spline.h"
#include "core/Types.h"
#include "gui/Widget.h"

#include <luabind/dependency_policy.hpp>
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
              class_<IPoint>("IPoint").def(constructor<int, int>()),
              class_<Color>("Color").def(constructor<int, int, int, int>()).def(constructor<int, int, int>())];
}

void RegisterMessageScriptClasses(lua_State* L)
{
    typedef bool (Message::*IsWithData)(const std::string&, const std::string&) const;
    typedef bool (Message::*IsName)(const std::string&) const;
    typedef VariableSet& (Message::*Variables)();
    module(L)[class_<Message>("Message")
                  .def(constructor<const std::string&>())
                  .def(constructor<const std::string&, const std::string&>())
                  .def(constructor<const std::string&, int>())
                  .def(constructor<const std::string&, const std::string&, int>())
                  .def("is", static_cast<IsWithData>(&Message::is))
                  .def("is", static_cast<IsName>(&Message::is))
                  // The set is part of the message: the script's reference
                  // keeps the message alive.
                  .def("getVariables", static_cast<Variables>(&Message::getVariables), dependency(result, _1))
                  .def("getIntegerParam", &Message::getIntegerParam)
                  .def("getData", &Message::getData)
                  .def("setTargetLayer", &Message::setTargetLayer)
                  .def("getTargetLayer", &Message::getTargetLayer)
                  .def("getPublisher", &Message::getPublisher),
              class_<VariableSet>("VariableSet")
                  .def(constructor<>())
                  .def("getBool", &VariableSet::getBool)
                  .def("getInt", &VariableSet::getInt)
                  .def("getFloat", &VariableSet::getFloat)
                  .def("getString", &VariableSet::getString)
                  .def("getColor", &VariableSet::getColor)
                  .def("getPoint", &VariableSet::getPoint)
                  .def("getWidget", &VariableSet::getWidget)
                  .def("setBool", &VariableSet::setBool)
                  .def("setInt", &VariableSet::setInt)
                  .def("setFloat", &VariableSet::setFloat)
                  .def("setString", &VariableSet::setString)
                  .def("setColor", &VariableSet::setColor)
                  .def("setPoint", &VariableSet::setPoint)
                  .def("setWidget", &VariableSet::setWidget)
                  .def("reset", &VariableSet::reset)
                  .def("eraseName", &VariableSet::eraseName)
                  .def("findName", &VariableSet::findName)];
}

} // namespace Core
