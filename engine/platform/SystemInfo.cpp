/*
 * Asks the kernel for its release and memory figures, and works out per-user folders from the
 * environment, with the account database and then /tmp standing in for a missing home.
 */
#include "platform/SystemInfo.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Platform {

std::string OsRelease()
{
    struct utsname name;
    if (uname(&name) != 0)
        return std::string();
    return name.release;
}

bool PhysicalMemoryKiB(uint64_t& total, uint64_t& free)
{
    struct sysinfo info;
    if (sysinfo(&info) != 0)
        return false;
    // The RAM fields count units of mem_unit bytes, with 0 taken as 1; 262144 units of 4096 bytes
    // give 1048576 KiB.
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    total = static_cast<uint64_t>(info.totalram) * unit / 1024;
    free = static_cast<uint64_t>(info.freeram) * unit / 1024;
    return true;
}

namespace {

// An absolute folder named by the environment variable, else `fallback`
// below the home folder.
std::string XdgFolder(const char* variable, const char* fallback)
{
    const char* xdg = std::getenv(variable);
    // A relative path counts as unset, as the XDG base directory specification asks.
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && home[0])
        base = home;
    else if (struct passwd* pw = getpwuid(getuid()))
        base = pw->pw_dir ? pw->pw_dir : "";
    if (base.empty())
        base = "/tmp";
    return base + fallback;
}

} // namespace

std::string DataHomeFolder()
{
    return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string ConfigHomeFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

} // namespace Platform
