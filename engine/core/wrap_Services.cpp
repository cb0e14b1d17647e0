// Script classes of the sound manager, the message queue and the timed jobs,
// and their global objects "Sound", "messageManager" and "timeMachine".
#include "core/Message.h"
#include "core/ScriptApi.h"
#include "core/TimedJobs.h"

using namespace luabind;

namespace {

// The sound calls as they behave without an audio device: nothing plays, ids
// are -1, and operations on ids answer false.
class Manager {
public:
    // The one instance is built on the first call and lives until the program exits, so the
    // pointer given to Lua stays valid.
    static Manager* Instance()
    {
        static Manager manager;
        return &manager;
    }
    // A script may store this -1 and hand it to StopSample or SetPauseSample, which answer false
    // for whatever id they get, so it runs on without a special case.
    int PlaySample(const std::string&, bool) { return -1; }
    bool PlayTrack(const std::string&, bool, float) { return false; }
    void SetSoundVolume(float) {}
    void SetMusicVolume(float) {}
    void SetAmbienceVolume(float) {}
    void Stop() {}
    bool StopSample(int) { return false; }
    void SetPause(bool) {}
    bool SetPauseSample(int, bool) { return false; }
    void Fade(float, float) {}
    bool FadeOutTrack(float) { return false; }
    bool FadeInTrack(const std::string&, float, bool) { return false; }
    void FadeOutAllSample(float) {}
    void ChangeTrack(const std::string&, float) {}
};

} // namespace

namespace Core {

// No constructor is bound, so scripts cannot make a SoundSystem of their own and use the global
// object instead. "FadeSample" is a second name for Fade. luabind matches calls by their
// arguments, so a script must pass both the string and the bool to PlaySample.
void RegisterSoundScriptClass(lua_State* L)
{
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

// Neither class gets a constructor here, so scripts reach them through the objects that
// SetQueueScriptGlobals publishes.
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

// RegisterSoundScriptClass must have run on this state, because luabind cannot convert a pointer
// to an unregistered class. Lua does not own an object passed as a plain pointer, so its collector
// leaves the static instance alone.
void SetSoundScriptGlobal(lua_State* L) { globals(L)["Sound"] = Manager::Instance(); }

void SetQueueScriptGlobals(lua_State* L)
{
    // Addresses are passed so that scripts work on the same objects as the C++ code: a script's
    // putMessage goes into the queue that the widgets post to.
    globals(L)["messageManager"] = &messageManager;
    globals(L)["timeMachine"] = &timeMachine;
}

} // namespace Core
