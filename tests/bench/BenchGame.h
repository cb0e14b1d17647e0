// Starting the built game program for the benchmarks that time or measure
// a whole run.
#pragma once

#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <vector>

extern char** environ;

namespace benchgame {

// Starts `game` in the folder `run` (which holds its Settings.xml) with its
// home, data and config folders under `home`, the offscreen video driver,
// the null sound driver, the input feed home/feed.txt and, when given, the
// frame log `frameLog`; its output goes nowhere. Our XDG_, HM_, HOME and
// SDL_ entries are left out of its environment. posix_spawn's result (0
// when it started); `pid` is the started process.
inline int StartFedGame(const std::filesystem::path& game, const std::filesystem::path& run,
                        const std::filesystem::path& home, pid_t& pid,
                        const std::filesystem::path& frameLog = std::filesystem::path())
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_", 0) != 0 && entry.rfind("HM_", 0) != 0 && entry.rfind("HOME=", 0) != 0 &&
            entry.rfind("SDL_", 0) != 0)
            env.push_back(entry);
    }
    for (const std::string& entry :
         {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
          "XDG_CONFIG_HOME=" + (home / "config").string(), std::string("SDL_VIDEODRIVER=offscreen"),
          std::string("ALSOFT_DRIVERS=null"), "HM_INPUT_FEED=" + (home / "feed.txt").string()})
        env.push_back(entry);
    if (!frameLog.empty())
        env.push_back("HM_FRAME_LOG=" + frameLog.string());
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    std::string program = game.string();
    char* argv[] = {&program[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, run.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

} // namespace benchgame
