#pragma once
// The screen area's script hooks (InstallGuiScriptHooks: the GUI classes and
// the globals "GUI", "Screen", "controlFactory" and "kernel" in every state
// the engine's script functions are registered in) for the life of the
// object; the hooks installed before come back with its end, so that a
// later test's scripts see what they would see alone.

#include "core/ScriptApi.h"
#include "gui/GuiBindings.h"

namespace testsupport {

class GuiScriptHooks
{
public:
    GuiScriptHooks() : saved(Core::scriptApiHooks()) { InstallGuiScriptHooks(); }
    ~GuiScriptHooks() { Core::scriptApiHooks() = saved; }
    GuiScriptHooks(const GuiScriptHooks&) = delete;
    GuiScriptHooks& operator=(const GuiScriptHooks&) = delete;

private:
    Core::ScriptApiHooks saved;
};

} // namespace testsupport
