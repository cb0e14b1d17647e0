#pragma once
// Shared helpers of the game tests: a GameInfo of the test's own whose
// profile file lives in a scratch user folder, and a capture of error boxes.

#include "base/GameInfo.h"

#include "../core/FilesTestUtil.h"
#include "core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {

// Points the variables of the text layer back at the program's GameInfo
// once the test's own one is gone.
struct RestoreGameInfoInstance {
    ~RestoreGameInfoInstance() { gameInfoInstance = &gameInfo; }
};

// A fresh GameInfo and an empty user folder (the current folder too) with a
// log of its own.
class ProfileTest : public ::testing::Test {
protected:
    ProfileTest() : previousFolder(userFolder) { userFolder = folder.path.string() + "/"; }
    ~ProfileTest() override { userFolder = previousFolder; }

    std::string ProfileFile() const { return userFolder + "GameInfo.xml"; }
    void WriteProfile(const std::string& text) const { filestest::WriteFile(ProfileFile(), text); }
    std::string ReadProfile() const { return filestest::ReadText(ProfileFile()); }
    // A file of the test data folder as the working copy.
    void UseProfileFixture(const std::string& name) const
    {
        WriteProfile(filestest::ReadText(std::string(HM_TEST_DATA) + "/game/" + name));
    }

    RestoreGameInfoInstance restore;
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    std::string previousFolder;
    GameInfo info;
};

// Collects error boxes (caption and text) while it lives.
class ErrorBoxCapture {
public:
    struct Box {
        std::string caption;
        std::string text;
    };
    ErrorBoxCapture() : previous(GetErrorBoxHook())
    {
        current = this;
        SetErrorBoxHook(&Capture);
    }
    ~ErrorBoxCapture()
    {
        SetErrorBoxHook(previous);
        current = nullptr;
    }
    std::vector<Box> boxes;

private:
    static void Capture(const std::string& caption, const std::string& text)
    {
        if (current)
            current->boxes.push_back(Box{caption, text});
    }
    static inline ErrorBoxCapture* current = nullptr;
    ErrorBoxHook previous;
};

} // namespace gametest
