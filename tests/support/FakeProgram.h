#pragma once
// A stand-in for a program the code starts by name (the desktop's link
// opener): a shell script in a folder of its own, put first on PATH while
// the object lives, that writes each argument it gets on a line of its own
// into a record file.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace testsupport {

class FakeProgram {
public:
    explicit FakeProgram(const std::string& name)
    {
        folder = std::filesystem::temp_directory_path() /
                 ("hm_fake_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        record = folder / "record.txt";
        const std::filesystem::path script = folder / name;
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string() << ".part'\nmv '"
                              << record.string() << ".part' '" << record.string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        previousPath = path ? path : "";
        setenv("PATH", (folder.string() + ":" + previousPath).c_str(), 1);
    }
    ~FakeProgram()
    {
        setenv("PATH", previousPath.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // The arguments of the last run, or "" when it has not run (waits up to
    // `seconds` for a run to finish).
    std::string Arguments(double seconds = 0.0) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::filesystem::path record;

private:
    std::string previousPath;
    static inline int serial = 0;
};

}  // namespace testsupport
