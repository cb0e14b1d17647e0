#include "platform/SoundQuiet.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace Platform {

namespace {

// The ALSA library's error handler type, declared here so that its headers
// are not needed: file, line, function, error number, printf format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetHandler = int (*)(AlsaErrorHandler);

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void Quiet()
{
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // The library stays loaded, so the handler stays in place when OpenAL
    // Soft opens the same library later.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    if (auto setHandler = reinterpret_cast<AlsaSetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(&DropAlsaMessage);
}

} // namespace

void QuietSoundLibraries()
{
    static std::once_flag once;
    std::call_once(once, &Quiet);
}

} // namespace Platform
