#pragma once

// What every layer sees of the game's resource manager. The manager itself
// (ResourceManagerImpl) belongs to the application layer, which builds on the
// renderer and the sound system; the layers below it reach the manager only
// through this interface. The application installs its manager before main()
// runs, and `Core::resourceManager` hands every call on to it.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Render {
class Texture;
class ShaderProgram;
class Animation;
class StreamingAnimation;
} // namespace Render

class SheetTextures;

namespace Core {

class ResourceManagerImpl;

// The manager's recursive lock. GL work is done on the main thread only: a
// texture upload asked for by the loader thread waits, lock held, until the
// main thread has run it from the upload queue. So while the main thread
// waits for this lock it keeps running the queued uploads (the work the
// upload queue installs, see SetLockWaitWork); otherwise it would wait for a
// thread that waits for it.
class ResourceLock
{
public:
    void lock();
    void unlock();
    bool try_lock();

private:
    std::recursive_mutex mutex;
};

// How many resource locks the calling thread holds (counting each nested
// lock).
int ResourceLocksHeld();

// The owner of the game's named resources. Descriptions register them; the
// scripts and the layers upload and release whole groups, so that only the
// content of the screens in use occupies video memory.
class IResourceManager
{
public:
    virtual ~IResourceManager() = default;

    // Lookups.

    // By id, by "#" and id, or by file name (made once and cached; frames of
    // the "Particles" sheets are found by file name too). setFilter turns on
    // bilinear filtering of the answer, except for a cached texture.
    // A missing "#" id is reported and gives none.
    virtual Render::Texture* GetTexture(const std::string& name, bool setFilter = false) = 0;
    // A new copy of the registered animation, with its own playback state;
    // a missing id is reported and gives none.
    virtual std::shared_ptr<Render::Animation> GetAnimation(const std::string& id) = 0;
    virtual std::shared_ptr<Render::StreamingAnimation> GetStreamingAnimation(const std::string& id) = 0;
    // The registered program itself; a missing id is reported and gives none.
    virtual Render::ShaderProgram* GetShader(const std::string& id) = 0;
    // The sheet of a description file, made on the first request.
    virtual SheetTextures* GetSheet(const std::string& descriptionFile, const std::string& textureFile,
                                    const std::string& group, bool compress) = 0;
    // Registers a texture by id; uploaded at once when its group is uploaded.
    virtual void LoadTexture(const std::string& id, const std::string& group, const std::string& path,
                             bool biteMask) = 0;

    // Groups and single resources.
    virtual void UploadGroup(const std::string& group) = 0;
    virtual void ReleaseGroup(const std::string& group) = 0;
    virtual void AutoUploadGroup(const std::string& group) = 0;
    virtual void AutoReleaseGroup(const std::string& group) = 0;
    virtual void UploadResource(const std::string& id) = 0;
    virtual void ReleaseResource(const std::string& id) = 0;
    // At shut-down: releases the uploaded textures and deletes every texture
    // of the id table.
    virtual void ReleaseAll() = 0;

    // The names of the groups with at least one uploaded texture or frame
    // animation, for the screen's debug text.
    virtual std::vector<std::string> GetUploadedGroups() = 0;

    // Resource description files.
    virtual void LoadResourceFile(const std::string& fileName) = 0;

    // Appends a sheet to the list of its group (the manager owns it).
    virtual void AddSheet(const std::string& group, SheetTextures* sheet) = 0;
    // The sheet in a group's list whose frame table has the frame, or none.
    virtual SheetTextures* FindSheetWithFrame(const std::string& group, const std::string& frameName) = 0;

    // The lock every operation takes; others hold it to keep the manager
    // still across several calls.
    virtual ResourceLock& Lock() = 0;

    // The application's own manager behind this one, for the code that knows
    // its full type (the application layer defines this).
    operator ResourceManagerImpl&();
};

// Installs the program's manager behind `resourceManager` (null: none). The
// manager is not owned and must outlive its installation.
void SetResourceManager(IResourceManager* manager);
IResourceManager* GetResourceManager();

// The program's manager: every call goes to the installed one. Without one,
// lookups give none and the other operations do nothing (logged once).
extern IResourceManager& resourceManager;

} // namespace Core
