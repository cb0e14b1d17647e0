// Reading the values a message to the ranch carries. A value is taken by
// its name and its kind: one that is missing or stored as another kind
// reads as the fallback, so a sender's slip never throws out of a handler.
#pragma once

#include "core/Message.h"

#include <boost/variant/get.hpp>

#include <string>

template <class T>
T ReadGardenValue(const Message& message, const std::string& name, const T& fallback = T())
{
    const auto& values = message.getVariables().values();
    auto found = values.find(name);
    if (found == values.end())
        return fallback;
    const T* value = boost::get<T>(&found->second);
    return value ? *value : fallback;
}
