#pragma once

// Keeps the sound libraries from writing to standard error. OpenAL Soft
// writes its own errors unless ALSOFT_LOGLEVEL says otherwise, and the ALSA
// library behind it writes every failed look-up of a sound card; on a
// machine without one both would fill standard error at every attempt to
// open the device. A level the user set stays as it is.
namespace Platform {

// Sets ALSOFT_LOGLEVEL to 0 when it is not set, and gives the ALSA library
// (when it is installed) an error handler that drops its messages. Call it
// before the first OpenAL call; calling it again does nothing more.
void QuietSoundLibraries();

} // namespace Platform
