// The script side of the game's calls that answer a Message.
#include "core/Message.h"

#include <luabind/luabind.hpp>

bool TopAsMessage(lua_State* L, Message& out)
{
    luabind::object top(luabind::from_stack(L, -1));
    boost::optional<Message> value = luabind::object_cast_nothrow<Message>(top);
    if (!value)
        return false;
    out = *value;
    return true;
}

void PushVariablesCopy(lua_State* L, const VariableSet& variables)
{
    luabind::object(L, variables).push(L);
}
