#pragma once
// A game-variable source for tests: local values live in a map.

#include "core/GameInfo.h"

#include <map>
#include <string>

namespace testsupport {

class MapGameInfo : public IGameInfo {
public:
    void GetLocalValue(std::string& out, const std::string& name, const std::string& def) override
    {
        auto it = locals.find(name);
        out = it == locals.end() ? def : it->second;
    }
    void setLocalString(const std::string& name, const std::string& text) override { locals[name] = text; }

    std::map<std::string, std::string> locals;
};

} // namespace testsupport
