// What the end-to-end tests share: reading a file the program wrote, its
// screenshots, and waiting for a started program to end.
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace e2erun {

// The whole file, empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The environment for a started program: ours without the XDG_, HM_, HOME
// and SDL_ entries, with its home, data and config folders under `home`,
// the offscreen video driver and the null sound driver.
inline std::vector<std::string> ProgramEnvironment(const std::filesystem::path& home)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_", 0) == 0 || entry.rfind("HM_", 0) == 0 || entry.rfind("HOME=", 0) == 0 ||
            entry.rfind("SDL_", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("ALSOFT_DRIVERS=null");
    return env;
}

// The entries as the null-ended list a started program takes; they point
// into `env`, which must outlive the list.
inline std::vector<char*> PointersTo(std::vector<std::string>& env)
{
    std::vector<char*> pointers;
    for (std::string& entry : env)
        pointers.push_back(&entry[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// Exit code (128 + signal when killed by one), or -1 when it did not end in
// time (it is then killed) or there is no process.
inline int Wait(pid_t pid, int seconds)
{
    if (pid <= 0)
        return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// A binary PPM picture, top row first.
struct Picture {
    int width = 0, height = 0;
    std::string pixels;
    // The colour at a logical point (y up) as 0xRRGGBB; -1 outside.
    long At(int x, int y) const
    {
        const int row = height - 1 - y;
        if (x < 0 || row < 0 || x >= width || row >= height)
            return -1;
        const size_t at = (static_cast<size_t>(row) * width + x) * 3;
        return static_cast<unsigned char>(pixels[at]) << 16 | static_cast<unsigned char>(pixels[at + 1]) << 8 |
               static_cast<unsigned char>(pixels[at + 2]);
    }
};

inline Picture ReadPicture(const std::filesystem::path& path)
{
    Picture picture;
    const std::string bytes = ReadText(path);
    std::istringstream in(bytes);
    std::string magic;
    int depth = 0;
    in >> magic >> picture.width >> picture.height >> depth;
    in.get();
    if (magic != "P6" || depth != 255)
        return Picture();
    picture.pixels = bytes.substr(static_cast<size_t>(in.tellg()));
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height * 3)
        return Picture();
    return picture;
}

} // namespace e2erun
