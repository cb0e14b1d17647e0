#pragma once
// Shared set-up of the tests of the small game widgets (movie players, key
// map, text button, level number, menu panel, fireworks, level editor):
// widgets built from XML text, services that record scripts and take a
// mouse of the test's own, and sounds that record the music fades.

#include "base/GameInfo.h"
#include "base/GameSounds.h"

#include "../core/FilesTestUtil.h"
#include "core/Message.h"
#include "core/Xml.h"
#include "gui/GuiServices.h"
#include "gui/Widget.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace peripherytest {

// A widget of type T from an element's text.
template <class T>
std::unique_ptr<T> FromXml(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    TiXmlElement* root = document.RootElement();
    EXPECT_NE(root, nullptr) << text;
    return std::unique_ptr<T>(new T(root ? GetXmlAttributeString(root, "name") : "", root));
}

class InputServices : public GUI::Services
{
public:
    InputServices() { GUI::SetServices(this); }
    ~InputServices() override { GUI::SetServices(nullptr); }
    IPoint GetMousePos() override { return mouse; }
    bool IsRightButtonDown() override { return rightButton; }
    void RunLuaFile(const std::string& path) override { scripts.push_back(path); }
    void CursorShowActive() override { ++activeLooks; }
    void PlaySample(const std::string& name) override { sounds.push_back(name); }
    void PlaySound(const std::string& name) override { sounds.push_back(name); }

    IPoint mouse;
    bool rightButton = false;
    int activeLooks = 0;
    std::vector<std::string> scripts;
    std::vector<std::string> sounds;
};

class RecordedSounds : public GameSounds
{
public:
    RecordedSounds() { SetGameSounds(this); }
    ~RecordedSounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        calls.push_back("sample " + name);
        return -1;
    }
    void FadeInTrack(const std::string& name, float time) override
    {
        calls.push_back("in " + name + " " + std::to_string(time).substr(0, 3));
    }
    void FadeOutTrack(float time) override { calls.push_back("out " + std::to_string(time).substr(0, 3)); }
    std::vector<std::string> Take()
    {
        std::vector<std::string> c;
        c.swap(calls);
        return c;
    }
    std::vector<std::string> calls;
};

// The queued message names (with data after ':' when there is any), and
// the queue emptied.
inline std::vector<std::string> TakeMessages()
{
    std::vector<std::string> out;
    for (const Message& m : Core::messageManager.queued())
        out.push_back(m.getData().empty() ? m.getPublisher() : m.getPublisher() + ":" + m.getData());
    Core::messageManager.ClearAll();
    return out;
}

inline Message Key(int code)
{
    return Message("KeyPress", std::to_string(code));
}

// A test with a log of its own, developer mode off, an empty queue, and
// recording services and sounds.
class WidgetTest : public ::testing::Test
{
protected:
    WidgetTest()
    {
        gameInfo.setGlobalBool("DevMode", false);
        Core::messageManager.ClearAll();
    }
    ~WidgetTest() override
    {
        gameInfo.setGlobalBool("DevMode", false);
        Core::messageManager.ClearAll();
    }
    std::string Log() const { return log.Text(); }

    filestest::LogCapture log;
    InputServices services;
    RecordedSounds music;
};

} // namespace peripherytest
