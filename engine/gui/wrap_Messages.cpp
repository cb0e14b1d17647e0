// Script classes of messages: "Message" and "VariableSet" (whose values may
// be widgets, hence its place with the widgets).
#include "core/Message.h"
#include "gui/GuiBindings.h"
#include "gui/Widget.h"

#include <luabind/dependency_policy.hpp>

using namespace luabind;

namespace Core {

// Makes messages and their variable sets usable in the given Lua state, where scripts can both
// build them and read those they receive. It has to run before a script names either class.
// "getWidget" and "setWidget" also need the "Widget" class, which RegisterGuiBindings registers,
// to be present in the same state when they are called.
void RegisterMessageScriptClasses(lua_State* L)
{
    // The casts select one overload each: is("a", "b") in a script reaches the form with two
    // strings, is("a") the form with one.
    typedef bool (Message::*IsWithData)(const std::string&, const std::string&) const;
    typedef bool (Message::*IsName)(const std::string&) const;
    // This form returns a reference and not a copy, so a script's
    // message:getVariables():setInt(...) changes the message's own set.
    typedef VariableSet& (Message::*Variables)();
    // luabind picks the constructor by the number and types of the arguments: Message("a", "b")
    // takes the one with two strings, Message("a", 5) the one with a string and an int.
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
