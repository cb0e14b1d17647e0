// Script classes of the sound manager, the message queue and the timed jobs,
// and their global objects "Sound", "messageManager" and "timeMachine".
#include "mm/Manager.h"
#include "core/Message.h"
#include "app/EngineScriptApi.h"
#include "core/TimedJobs.h"

using namespace luabind;

namespace Core {

// Lua scripts can call just the methods listed here, under the quoted names, so a renamed string
// breaks scripts without a compile error. Each member pointer is taken without a cast, so
// overloading one of these methods makes its line ambiguous.
void RegisterSoundScriptClass(lua_State* L)
{
    using MM::Manager;
    module(L)[class_<Manager>("SoundSystem")
                  .def("PlaySample", &Manager::PlaySample)
                  .def("PlayTrack", &Manager::PlayTrack)
                  .def("SetSoundVolume", &Manager::SetSoundVolume)
                  .def("SetMusicVolume", &Manager::SetMusicVolume)
                  .def("SetAmbienceVolume", &Manager::SetAmbienceVolume)
                  .def("Stop", &Manager::Stop)
                  .def("StopSample", &Manager::StopSample)
                  .def("SetPause", &Manager::SetPause)
                  .def("SetPauseSample", &Manager::SetPauseSample)
                  .def("Fade", &Manager::Fade)
                  .def("FadeSample", &Manager::Fade)
                  .def("FadeOutTrack", &Manager::FadeOutTrack)
                  .def("FadeInTrack", &Manager::FadeInTrack)
                  .def("FadeOutAllSample", &Manager::FadeOutAllSample)
                  .def("ChangeTrack", &Manager::ChangeTrack)];
}

// Both classes go into one module call, joined by the comma operator that luabind overloads for
// this.
void RegisterQueueScriptClasses(lua_State* L)
{
    module(L)[class_<MessageManagerImpl>("MessageManager")
                  .def("ClearAll", &MessageManagerImpl::ClearAll)
                  .def("putMessage", &MessageManagerImpl::putMessage),
              class_<TimeMachine>("TimeMachine")
                  .def("doString", &TimeMachine::doString)
                  .def("doMessage", &TimeMachine::doMessage)
                  .def("cancelJob", &TimeMachine::cancelJob)
                  .def("getState", &TimeMachine::getState)];
}

// The SoundSystem class has to be registered in the same Lua state first, since luabind can't
// convert an object of an unknown class.
void SetSoundScriptGlobal(lua_State* L) { globals(L)["Sound"] = MM::Manager::Instance(); }

void SetQueueScriptGlobals(lua_State* L)
{
    // Plain pointers are stored, so Lua's garbage collector doesn't delete these objects; they
    // must outlive any script that uses them.
    globals(L)["messageManager"] = &messageManager;
    globals(L)["timeMachine"] = &timeMachine;
}

} // namespace Core
