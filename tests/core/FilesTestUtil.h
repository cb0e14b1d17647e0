#pragma once
// Helpers of the file-layer tests: tar images built in memory, a scratch
// folder that is the current folder for one test, and a log capture.
#include "core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace filestest {

struct TarMember {
    std::string name;
    std::string data;
    char type = '0';
    const char* sizeField = nullptr;  // raw size field text, replacing the real size
};

// One ustar header block for the member.
inline std::string TarHeader(const TarMember& m)
{
    std::string h(512, '\0');
    std::memcpy(&h[0], m.name.data(), std::min<size_t>(m.name.size(), 100));
    std::memcpy(&h[100], "0000644", 7);
    std::memcpy(&h[108], "0001750", 7);
    std::memcpy(&h[116], "0001750", 7);
    char size[16];
    std::snprintf(size, sizeof size, "%011o", static_cast<unsigned>(m.data.size()));
    if (m.sizeField) std::strncpy(size, m.sizeField, sizeof size - 1);
    std::memcpy(&h[124], size, std::min<size_t>(std::strlen(size), 12));
    std::memcpy(&h[136], "14712345670", 11);
    h[156] = m.type;
    std::memcpy(&h[257], "ustar", 6);
    std::memcpy(&h[263], "00", 2);
    std::memset(&h[148], ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    std::snprintf(&h[148], 8, "%06o", sum);
    return h;
}

// A tar image of the members, closed with two zero blocks unless told not to.
inline std::string MakeTar(const std::vector<TarMember>& members, bool closed = true)
{
    std::string tar;
    for (const TarMember& m : members) {
        tar += TarHeader(m);
        tar += m.data;
        tar.append((512 - m.data.size() % 512) % 512, '\0');
    }
    if (closed) tar.append(1024, '\0');
    return tar;
}

inline std::unique_ptr<char[]> Bytes(const std::string& s)
{
    std::unique_ptr<char[]> b(new char[s.size() ? s.size() : 1]);
    std::memcpy(b.get(), s.data(), s.size());
    return b;
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes)
{
    if (!p.parent_path().empty()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh folder below the system's temporary folder, made the current
// folder for the test's lifetime.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("hm_files_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;

private:
    std::filesystem::path previous;
};

// Points the process-wide log at a file of its own and reads it back.
class LogCapture {
public:
    LogCapture()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        file = std::filesystem::temp_directory_path() /
               ("hm_files_log_" + std::string(info->name()) + "_" + std::to_string(::getpid()) + ".htm");
        previous = appLog.GetPath();
        appLog.Open(file.string(), true);
    }
    ~LogCapture()
    {
        appLog.Open(previous, false);
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    std::string Text() const { return ReadText(file); }

private:
    std::filesystem::path file;
    std::string previous;
};

}  // namespace filestest
