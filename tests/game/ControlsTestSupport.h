#pragma once
// Shared helpers of the tests of the game's shared controls (hand buttons,
// tool-tips, slide panels, wide-screen drawing): a resource manager that
// hands out small uploaded pictures by name, services that record sounds,
// and a cursor whose looks can be read.

#include "app/Cursor.h"
#include "app/ResourceManager.h"
#include "core/IResourceManager.h"
#include "core/Message.h"
#include "gui/GuiServices.h"
#include "render/Image.h"
#include "render/Texture.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace controlstest {

// An uploaded picture of the given size, coloured by colour(x, y) (from the
// lower left); pixels of alpha 0 are clear in its hit mask.
inline std::unique_ptr<Render::Texture> MakePicture(int width, int height,
                                                    const std::function<Color(int, int)>& colour)
{
    uint8_t* p = SharedImageBuffer();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color c = colour(x, y);
            uint8_t* px = p + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            px[0] = c.blue;
            px[1] = c.green;
            px[2] = c.red;
            px[3] = c.alpha;
        }
    ImageBuffer facts;
    facts.width = width;
    facts.height = height;
    facts.bytesPerPixel = 4;
    facts.hasAlpha = true;
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->filter = 0;
    t->SetImage(facts);
    t->Upload(true);
    const int rowLength = (width + 7) / 8;
    t->hitMaskEnabled = 1;
    t->hitMask.assign(std::size_t(rowLength * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (colour(x, y).alpha != 0)
                t->hitMask[std::size_t(y * rowLength + x / 8)] |= uint8_t(1u << (x % 8));
    return t;
}

inline std::unique_ptr<Render::Texture> Solid(int width, int height, const Color& colour)
{
    return MakePicture(width, height, [colour](int, int) { return colour; });
}

// A resource manager for one test: textures by name (with or without "#"),
// null for any other name. Installed while it lives.
class PictureShelf : public Core::IResourceManager
{
public:
    PictureShelf() { Core::SetResourceManager(this); }
    ~PictureShelf() override { Core::SetResourceManager(&Core::ProgramResourceManager()); }

    Render::Texture* Add(const std::string& name, std::unique_ptr<Render::Texture> texture)
    {
        Render::Texture* t = texture.get();
        t->name = name;
        pictures[name] = std::move(texture);
        return t;
    }
    Render::Texture* Find(const std::string& name)
    {
        auto it = pictures.find(name);
        return it == pictures.end() ? nullptr : it->second.get();
    }

    Render::Texture* GetTexture(const std::string& name, bool setFilter) override
    {
        asked.push_back(name);
        Render::Texture* t = Find(!name.empty() && name[0] == '#' ? name.substr(1) : name);
        if (t && setFilter)
            t->SetFilter(1);
        return t;
    }
    std::shared_ptr<Render::Animation> GetAnimation(const std::string&) override { return nullptr; }
    std::shared_ptr<Render::StreamingAnimation> GetStreamingAnimation(const std::string&) override
    {
        return nullptr;
    }
    Render::ShaderProgram* GetShader(const std::string&) override { return nullptr; }
    SheetTextures* GetSheet(const std::string&, const std::string&, const std::string&, bool) override
    {
        return nullptr;
    }
    void LoadTexture(const std::string&, const std::string&, const std::string&, bool) override {}
    void UploadGroup(const std::string&) override {}
    void ReleaseGroup(const std::string&) override {}
    void AutoUploadGroup(const std::string&) override {}
    void AutoReleaseGroup(const std::string&) override {}
    void UploadResource(const std::string&) override {}
    void ReleaseResource(const std::string&) override {}
    void ReleaseAll() override {}
    std::vector<std::string> GetUploadedGroups() override { return {}; }
    void LoadResourceFile(const std::string&) override {}
    void AddSheet(const std::string&, SheetTextures*) override {}
    SheetTextures* FindSheetWithFrame(const std::string&, const std::string&) override { return nullptr; }
    Core::ResourceLock& Lock() override { return lock; }

    std::vector<std::string> asked;

private:
    std::map<std::string, std::unique_ptr<Render::Texture>> pictures;
    Core::ResourceLock lock;
};

// The engine's services with the sounds recorded instead of played.
class SoundLog : public GUI::Services
{
public:
    SoundLog() { GUI::SetServices(this); }
    ~SoundLog() override { GUI::SetServices(nullptr); }
    void PlaySample(const std::string& name) override { sounds.push_back(name); }
    void PlaySound(const std::string& name) override { sounds.push_back(name); }
    bool IsRightButtonDown() override { return rightDown; }
    std::vector<std::string> Take()
    {
        std::vector<std::string> s;
        s.swap(sounds);
        return s;
    }
    std::vector<std::string> sounds;
    bool rightDown = false;
};

// The current cursor for one test.
class CursorScope
{
public:
    CursorScope() : previous(Core::GetCurrentCursor()) { Core::SetCurrentCursor(&cursor); }
    ~CursorScope() { Core::SetCurrentCursor(previous); }
    // "normal", "active" or "pressed".
    std::string Look() const
    {
        return cursor.currentLook == &cursor.pressedLook ? "pressed"
               : cursor.currentLook == &cursor.activeLook ? "active"
                                                          : "normal";
    }
    Core::Cursor cursor;

private:
    Core::Cursor* previous;
};

// The queued messages as "name:data", and the queue emptied.
inline std::vector<std::string> TakeMessages()
{
    std::vector<std::string> out;
    for (const Message& m : Core::messageManager.queued())
        out.push_back(m.getPublisher() + ":" + m.getData());
    Core::messageManager.ClearAll();
    return out;
}

} // namespace controlstest
