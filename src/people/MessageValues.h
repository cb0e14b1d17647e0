// Reading a value of a message the way the persons read them: a value that
// is missing or of another kind gives the fallback.
#pragma once

#include "core/Message.h"

#include <string>

template <class T>
T MessageValue(const Message& message, const std::string& name, const T& fallback)
{
    const auto& values = message.getVariables().values();
    auto found = values.find(name);
    if (found == values.end())
        return fallback;
    const T* value = boost::get<T>(&found->second);
    return value ? *value : fallback;
}
