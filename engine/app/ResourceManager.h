#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/IResourceManager.h"
#include "core/Singleton.h"

namespace Render {
class Texture;
class VolumeTexture;
class ShaderProgram;
class Animation;
class StreamingAnimation;
class ModelAnimation;
} // namespace Render

class SheetTextures;
class TiXmlElement;

namespace Core {

// One registered resource. The manager owns the resource.
template <class T>
struct ResourceEntry
{
    T* resource = nullptr;
    bool uploaded = false;     // uploaded through the factory, not released since
    std::string path;          // the description's file, "None" when it gave none
    std::string group;         // "Common" unless the description says otherwise
};

// The registered resources of one kind, by id (byte-wise, case matters), and
// per group how often it is uploaded: 0 not uploaded, 1 or more uploaded (for
// automatic uploads, the number of outstanding requests).
template <class T>
struct ResourceTable
{
    std::map<std::string, ResourceEntry<T>> entries;
    std::map<std::string, int> groupCounts;

    // Enters a resource, not uploaded. An id that is already registered keeps
    // its first entry; the answer is then false and the caller still owns
    // the resource it offered.
    bool Register(const std::string& id, T* resource, const std::string& path, const std::string& group)
    {
        auto result = entries.emplace(id, ResourceEntry<T>());
        if (!result.second)
            return false;
        ResourceEntry<T>& entry = result.first->second;
        entry.resource = resource;
        entry.path = path;
        entry.group = group;
        return true;
    }

    ResourceEntry<T>* Find(const std::string& id)
    {
        auto it = entries.find(id);
        return it == entries.end() ? nullptr : &it->second;
    }

    int Count(const std::string& group) const
    {
        auto it = groupCounts.find(group);
        return it == groupCounts.end() ? 0 : it->second;
    }
};

// The application's resource manager (see IResourceManager for what the
// operations do). Uploads and releases go through the resource factory and
// are held out of the frame time.
//
// Every operation takes the manager's recursive lock, so that the loader
// thread and the main thread may use the manager at the same time.
class ResourceManagerImpl : public IResourceManager, public Singleton<ResourceManagerImpl>
{
public:
    ResourceManagerImpl();
    ~ResourceManagerImpl() override;

    // Lookups.

    // By id, by "#" and id, or by file name (made once and cached; frames of
    // the "Particles" sheets are found by file name too). setFilter turns on
    // bilinear filtering of the answer, except for a cached texture.
    // A missing "#" id is reported and gives none.
    Render::Texture* GetTexture(const std::string& name, bool setFilter = false) override;
    // A new copy of the registered animation, with its own playback state;
    // a missing id is reported and gives none.
    std::shared_ptr<Render::Animation> GetAnimation(const std::string& id) override;
    std::shared_ptr<Render::StreamingAnimation> GetStreamingAnimation(const std::string& id) override;
    // The registered program itself; a missing id is reported and gives none.
    Render::ShaderProgram* GetShader(const std::string& id) override;
    // The sheet of a description file, made on the first request.
    SheetTextures* GetSheet(const std::string& descriptionFile, const std::string& textureFile,
                            const std::string& group, bool compress) override;
    // Registers a texture by id; uploaded at once when its group is uploaded.
    void LoadTexture(const std::string& id, const std::string& group, const std::string& path,
                     bool biteMask) override;

    // Groups and single resources.
    void UploadGroup(const std::string& group) override;
    void ReleaseGroup(const std::string& group) override;
    void AutoUploadGroup(const std::string& group) override;
    void AutoReleaseGroup(const std::string& group) override;
    void UploadResource(const std::string& id) override;
    void ReleaseResource(const std::string& id) override;
    // At shut-down: releases the uploaded textures and deletes every texture
    // of the id table.
    void ReleaseAll() override;

    // The names of the groups with at least one uploaded texture or frame
    // animation, for the screen's debug text.
    std::vector<std::string> GetUploadedGroups() override;

    // Resource description files.
    void LoadResourceFile(const std::string& fileName) override;

    // Appends a sheet to the list of its group (the manager owns it).
    void AddSheet(const std::string& group, SheetTextures* sheet) override;
    // The sheet in a group's list whose frame table has the frame, or none.
    SheetTextures* FindSheetWithFrame(const std::string& group, const std::string& frameName) override;

    ResourceLock& Lock() override { return lock; }

    ResourceTable<Render::Texture> textures;
    ResourceTable<Render::VolumeTexture> volumeTextures;
    ResourceTable<Render::ShaderProgram> shaders;
    ResourceTable<Render::Animation> animations;
    ResourceTable<Render::StreamingAnimation> streamingAnimations;
    ResourceTable<Render::ModelAnimation> modelAnimations;

    std::map<std::string, Render::Texture*> textureCache;

    ResourceLock lock;

    std::map<std::string, std::list<SheetTextures*>> sheetsByGroup;
    std::map<std::string, SheetTextures*> sheetCache;
    // How often each group was released (explicitly, by its last automatic
    // request, or with every texture at shut-down): an upload in steps that
    // sees the number change stops.
    std::map<std::string, unsigned long> groupReleases;

    // Registration of one texture resource from a description entry, under the
    // first-registration rule: a texture offered under an id that is already
    // registered is deleted, and the answer is the entry that stays.
    ResourceEntry<Render::Texture>* RegisterTexture(const std::string& id, Render::Texture* texture,
                                                    const std::string& path, const std::string& group);

    // Marks a texture entry uploaded and hands it to the factory, unless it
    // is uploaded already; the reverse for a release.
    void UploadTextureEntry(ResourceEntry<Render::Texture>& entry);
    void ReleaseTextureEntry(ResourceEntry<Render::Texture>& entry);
    // The same upload for a volume texture and a shader program entry.
    void UploadVolumeTextureEntry(ResourceEntry<Render::VolumeTexture>& entry);
    void UploadShaderEntry(ResourceEntry<Render::ShaderProgram>& entry);

private:
    void UploadGroupInSteps(const std::string& group);
    void FinishGroupUpload(const std::string& group);

    ResourceManagerImpl(const ResourceManagerImpl&) = delete;
    ResourceManagerImpl& operator=(const ResourceManagerImpl&) = delete;
};

// The program's manager, constructed and installed behind resourceManager
// before main() runs.
ResourceManagerImpl& ProgramResourceManager();

} // namespace Core
