#include "app/ResourceManager.h"

#include <algorithm>
#include <set>
#include <vector>

#include "core/LoaderGate.h"
#include "core/Log.h"
#include "app/ResourceDescription.h"
#include "app/ResourceFactory.h"
#include "core/ResourceHooks.h"
#include "render/SheetTextures.h"
#include "core/StringUtils.h"
#include "mm/Manager.h"
#include "render/Animation.h"
#include "render/PartialTexture.h"
#include "render/Shader.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"
#include "render/VolumeTexture.h"

namespace Core {

namespace {

// The program's manager, made and installed before main() runs; it leaves
// its place when it is destroyed at exit.
struct ProgramManager
{
    ProgramManager() { SetResourceManager(&manager); }
    ~ProgramManager()
    {
        if (GetResourceManager() == &manager)
            SetResourceManager(nullptr);
    }
    ResourceManagerImpl manager;
};

ProgramManager programManager;

} // namespace

ResourceManagerImpl& ProgramResourceManager()
{
    return programManager.manager;
}

IResourceManager::operator ResourceManagerImpl&()
{
    // The process-wide front stands for the installed manager; any other
    // manager is itself. Either is the application's, or a caller's mistake.
    IResourceManager* manager = (this == &resourceManager) ? GetResourceManager() : this;
    if (!manager)
        manager = &programManager.manager;
    return dynamic_cast<ResourceManagerImpl&>(*manager);
}

namespace {

typedef std::lock_guard<ResourceLock> Guard;

// The factory's operations per kind, so that the group operations can run
// through all tables alike.
void FactoryUpload(ResourceFactory& f, Render::Texture* r) { f.UploadTexture(r); }
void FactoryUpload(ResourceFactory& f, Render::VolumeTexture* r) { f.UploadVolumeTexture(r); }
void FactoryUpload(ResourceFactory& f, Render::StreamingAnimation* r) { f.UploadStreamingAnimation(r); }
void FactoryUpload(ResourceFactory& f, Render::ModelAnimation* r) { f.UploadModelAnimation(r); }
void FactoryUpload(ResourceFactory& f, Render::ShaderProgram* r) { f.UploadShaderProgram(r); }

void FactoryRelease(ResourceFactory& f, Render::Texture* r) { f.ReleaseTexture(r); }
void FactoryRelease(ResourceFactory& f, Render::VolumeTexture* r) { f.ReleaseVolumeTexture(r); }
void FactoryRelease(ResourceFactory& f, Render::StreamingAnimation* r) { f.ReleaseStreamingAnimation(r); }
void FactoryRelease(ResourceFactory& f, Render::ModelAnimation* r) { f.ReleaseModelAnimation(r); }
void FactoryRelease(ResourceFactory& f, Render::ShaderProgram* r) { f.ReleaseShaderProgram(r); }

template <class T>
void UploadEntry(ResourceEntry<T>& entry)
{
    if (entry.uploaded)
        return;
    entry.uploaded = true;
    FactoryUpload(*GetResourceFactory(), entry.resource);
}

template <class T>
void ReleaseEntry(ResourceEntry<T>& entry)
{
    if (!entry.uploaded)
        return;
    entry.uploaded = false;
    FactoryRelease(*GetResourceFactory(), entry.resource);
}

// Every entry of the group that is not uploaded, in id order.
template <class T>
void UploadGroupOf(ResourceTable<T>& table, const std::string& group)
{
    for (auto& item : table.entries)
        if (item.second.group == group)
            UploadEntry(item.second);
}

// The ids of the group's entries that are not uploaded, in id order.
template <class T>
std::vector<std::string> IdsToUpload(const ResourceTable<T>& table, const std::string& group)
{
    std::vector<std::string> ids;
    for (const auto& item : table.entries)
        if (item.second.group == group && !item.second.uploaded)
            ids.push_back(item.first);
    return ids;
}

template <class T>
void ReleaseGroupOf(ResourceTable<T>& table, const std::string& group)
{
    for (auto& item : table.entries)
        if (item.second.group == group)
            ReleaseEntry(item.second);
}

// An explicit upload leaves a larger automatic count alone.
template <class T>
void MarkGroupUploaded(ResourceTable<T>& table, const std::string& group)
{
    int& count = table.groupCounts[group];
    if (count <= 0)
        count = 1;
}

template <class T>
void ReleaseGroupCounted(ResourceTable<T>& table, const std::string& group)
{
    ReleaseGroupOf(table, group);
    table.groupCounts[group] = 0;
}

// One automatic request: the first uploads, later ones only count.
// The answer tells whether this request uploaded.
template <class T>
bool AutoUpload(ResourceTable<T>& table, const std::string& group)
{
    int& count = table.groupCounts[group];
    if (count > 0) {
        ++count;
        return false;
    }
    UploadGroupOf(table, group);
    table.groupCounts[group] = 1;
    return true;
}

// One automatic release: the last outstanding request releases.
template <class T>
bool AutoRelease(ResourceTable<T>& table, const std::string& group)
{
    int& count = table.groupCounts[group];
    if (count > 1) {
        --count;
        return false;
    }
    ReleaseGroupOf(table, group);
    table.groupCounts[group] = 0;
    return true;
}

template <class T>
void UploadById(ResourceTable<T>& table, const std::string& id)
{
    if (ResourceEntry<T>* entry = table.Find(id))
        UploadEntry(*entry);
}

template <class T>
void ReleaseById(ResourceTable<T>& table, const std::string& id)
{
    if (ResourceEntry<T>* entry = table.Find(id))
        ReleaseEntry(*entry);
}

void ReportMissing(const std::string& id)
{
    const std::string text = "Resource not found. id=" + id;
    ShowError(text, text);
}

} // namespace

ResourceManagerImpl::ResourceManagerImpl() = default;

ResourceManagerImpl::~ResourceManagerImpl()
{
    // Only memory is freed here: at exit the render device may be gone, so
    // nothing is released through the factory.
    for (auto& item : textures.entries)
        delete item.second.resource;
    for (auto& item : animations.entries)
        delete item.second.resource;
    for (auto& item : streamingAnimations.entries)
        delete item.second.resource;
    for (auto& item : textureCache)
        delete item.second;
    // Volume textures hold nothing but their names here. A shader program
    // releases its device programs only while the device exists (the device
    // object itself outlives every other object of the program).
    for (auto& item : volumeTextures.entries)
        delete item.second.resource;
    for (auto& item : shaders.entries)
        delete item.second.resource;
    for (auto& item : sheetsByGroup)
        for (SheetTextures* sheet : item.second)
            delete sheet;
    for (auto& item : sheetCache)
        delete item.second;
}

Render::Texture* ResourceManagerImpl::GetTexture(const std::string& name, bool setFilter)
{
    std::unique_lock<ResourceLock> guard(lock);

    Render::Texture* texture = nullptr;
    if (ResourceEntry<Render::Texture>* entry = textures.Find(name)) {
        texture = entry->resource;
    } else if (!name.empty() && name[0] == '#') {
        const std::string id = name.substr(1);
        ResourceEntry<Render::Texture>* byId = textures.Find(id);
        if (!byId) {
            // The report may wait for the user: not under the lock.
            guard.unlock();
            ReportMissing(id);
            return nullptr;
        }
        texture = byId->resource;
    } else {
        auto cached = textureCache.find(name);
        if (cached != textureCache.end())
            return cached->second;

        auto particles = sheetsByGroup.find("Particles");
        if (particles != sheetsByGroup.end()) {
            const std::string key = ToBackslashPath(RemoveExtension(name));
            for (SheetTextures* sheet : particles->second) {
                if (sheet->HasFrame(key)) {
                    texture = sheet->CreateFrameTexture(key);
                    break;
                }
            }
        }
        if (!texture)
            texture = new Render::Texture(name, false, 1);
        {
            UploadTimePause pause;
            texture->Upload(true);
        }
        textureCache[name] = texture;
    }
    if (setFilter)
        texture->SetFilter(1);
    return texture;
}

std::shared_ptr<Render::Animation> ResourceManagerImpl::GetAnimation(const std::string& id)
{
    {
        Guard guard(lock);
        if (ResourceEntry<Render::Animation>* entry = animations.Find(id))
            return std::shared_ptr<Render::Animation>(entry->resource->Clone());
    }
    ReportMissing(id);
    return nullptr;
}

std::shared_ptr<Render::StreamingAnimation> ResourceManagerImpl::GetStreamingAnimation(const std::string& id)
{
    {
        Guard guard(lock);
        if (ResourceEntry<Render::StreamingAnimation>* entry = streamingAnimations.Find(id))
            return std::shared_ptr<Render::StreamingAnimation>(entry->resource->Clone());
    }
    ReportMissing(id);
    return nullptr;
}

Render::ShaderProgram* ResourceManagerImpl::GetShader(const std::string& id)
{
    {
        Guard guard(lock);
        if (ResourceEntry<Render::ShaderProgram>* entry = shaders.Find(id))
            return entry->resource;
    }
    ReportMissing(id);
    return nullptr;
}

SheetTextures* ResourceManagerImpl::GetSheet(const std::string& descriptionFile, const std::string& textureFile,
                                             const std::string& group, bool compress)
{
    Guard guard(lock);
    auto it = sheetCache.find(descriptionFile);
    if (it != sheetCache.end())
        return it->second;
    SheetTextures* sheet = CreateSheet(*this, textureFile, descriptionFile, group, compress);
    sheetCache[descriptionFile] = sheet;
    return sheet;
}

ResourceEntry<Render::Texture>* ResourceManagerImpl::RegisterTexture(const std::string& id, Render::Texture* texture,
                                                                     const std::string& path,
                                                                     const std::string& group)
{
    Guard guard(lock);
    if (!textures.Register(id, texture, path, group)) {
        // The first registration stays; the texture offered now is nobody's.
        delete texture;
    }
    return textures.Find(id);
}

void ResourceManagerImpl::UploadTextureEntry(ResourceEntry<Render::Texture>& entry)
{
    Guard guard(lock);
    UploadTimePause pause;
    UploadEntry(entry);
}

void ResourceManagerImpl::ReleaseTextureEntry(ResourceEntry<Render::Texture>& entry)
{
    Guard guard(lock);
    UploadTimePause pause;
    ReleaseEntry(entry);
}

void ResourceManagerImpl::UploadVolumeTextureEntry(ResourceEntry<Render::VolumeTexture>& entry)
{
    Guard guard(lock);
    UploadTimePause pause;
    UploadEntry(entry);
}

void ResourceManagerImpl::UploadShaderEntry(ResourceEntry<Render::ShaderProgram>& entry)
{
    Guard guard(lock);
    UploadTimePause pause;
    UploadEntry(entry);
}

void ResourceManagerImpl::LoadTexture(const std::string& id, const std::string& group, const std::string& path,
                                      bool biteMask)
{
    Guard guard(lock);
    Render::Texture* texture = new Render::Texture("", biteMask, 1);
    texture->name = id;
    texture->path = path;
    texture->group = group;
    ResourceEntry<Render::Texture>* entry = RegisterTexture(id, texture, path, group);
    if (textures.Count(group) > 0)
        UploadTextureEntry(*entry);
}

void ResourceManagerImpl::UploadGroup(const std::string& group)
{
    if (LoaderGate::CanHandOverHere()) {
        UploadGroupInSteps(group);
        return;
    }
    Guard guard(lock);
    {
        UploadTimePause pause;
        ResourceFactory* factory = GetResourceFactory();
        factory->BeginGroupUpload(group);
        UploadGroupOf(textures, group);
        UploadGroupOf(volumeTextures, group);
        UploadGroupOf(streamingAnimations, group);
        UploadGroupOf(modelAnimations, group);
        UploadGroupOf(shaders, group);
        FinishGroupUpload(group);
    }
    appLog.WriteBlack("Upload group: " + group);
}

// The group's sounds, and its counts; the end of the factory's group upload.
void ResourceManagerImpl::FinishGroupUpload(const std::string& group)
{
    MM::Manager::Instance()->UploadGroup(group);
    MarkGroupUploaded(textures, group);
    MarkGroupUploaded(volumeTextures, group);
    MarkGroupUploaded(streamingAnimations, group);
    MarkGroupUploaded(modelAnimations, group);
    MarkGroupUploaded(shaders, group);
    GetResourceFactory()->EndGroupUpload();
}

// On a loader thread whose script asked for the group: one entry at a time,
// under the lock, and a waiting frame runs between two entries. A group of
// sprite-sheet animations takes a second or more to decode; the load screen
// goes on meanwhile. Each step looks at the group as it stands then: an entry
// that a frame uploaded meanwhile is skipped, one that joined the group
// meanwhile is uploaded too, and a release of the group meanwhile ends the
// upload there (what was uploaded went with the release). The group counts
// as uploaded only once every entry it has is uploaded.
void ResourceManagerImpl::UploadGroupInSteps(const std::string& group)
{
    unsigned long releases = 0;
    {
        Guard guard(lock);
        GetResourceFactory()->BeginGroupUpload(group);
        releases = groupReleases[group];
    }
    auto released = [&] { return groupReleases[group] != releases; };
    // One step: the entry of that id, if it still belongs to the group and
    // waits for its upload. False once the group was released.
    auto step = [&](auto& table, const std::string& id) {
        Guard guard(lock);
        if (released())
            return false;
        auto* entry = table.Find(id);
        if (entry && entry->group == group && !entry->uploaded) {
            UploadTimePause pause;
            UploadEntry(*entry);
        }
        return true;
    };
    auto steps = [&](auto& table, const std::vector<std::string>& ids) {
        for (const std::string& id : ids) {
            if (!step(table, id))
                return false;
            LoaderGate::Yield();
        }
        return true;
    };
    for (;;) {
        std::vector<std::string> textureIds, volumeIds, streamingIds, modelIds, shaderIds;
        {
            Guard guard(lock);
            if (released())
                break;
            textureIds = IdsToUpload(textures, group);
            volumeIds = IdsToUpload(volumeTextures, group);
            streamingIds = IdsToUpload(streamingAnimations, group);
            modelIds = IdsToUpload(modelAnimations, group);
            shaderIds = IdsToUpload(shaders, group);
            if (textureIds.empty() && volumeIds.empty() && streamingIds.empty() && modelIds.empty() &&
                shaderIds.empty()) {
                UploadTimePause pause;
                FinishGroupUpload(group);
                appLog.WriteBlack("Upload group: " + group);
                return;
            }
        }
        if (!steps(textures, textureIds) || !steps(volumeTextures, volumeIds) ||
            !steps(streamingAnimations, streamingIds) || !steps(modelAnimations, modelIds) ||
            !steps(shaders, shaderIds))
            break;
    }
    {
        Guard guard(lock);
        GetResourceFactory()->EndGroupUpload();
    }
    appLog.WriteBlack("Upload group: " + group + " stopped: the group was released meanwhile");
}

void ResourceManagerImpl::ReleaseGroup(const std::string& group)
{
    Guard guard(lock);
    ++groupReleases[group];
    {
        UploadTimePause pause;
        ReleaseGroupCounted(textures, group);
        ReleaseGroupCounted(volumeTextures, group);
        ReleaseGroupCounted(streamingAnimations, group);
        ReleaseGroupCounted(modelAnimations, group);
        ReleaseGroupCounted(shaders, group);
        MM::Manager::Instance()->ReleaseGroup(group);
    }
    appLog.WriteBlack("Release group: " + group);
}

void ResourceManagerImpl::AutoUploadGroup(const std::string& group)
{
    Guard guard(lock);
    UploadTimePause pause;
    ResourceFactory* factory = GetResourceFactory();
    factory->BeginGroupUpload(group);
    AutoUpload(streamingAnimations, group);
    AutoUpload(modelAnimations, group);
    AutoUpload(shaders, group);
    AutoUpload(volumeTextures, group);
    if (AutoUpload(textures, group)) {
        MM::Manager::Instance()->UploadGroup(group);
        appLog.WriteBlack("Automatic upload group: " + group);
    }
    factory->EndGroupUpload();
}

void ResourceManagerImpl::AutoReleaseGroup(const std::string& group)
{
    Guard guard(lock);
    UploadTimePause pause;
    AutoRelease(streamingAnimations, group);
    AutoRelease(modelAnimations, group);
    AutoRelease(shaders, group);
    AutoRelease(volumeTextures, group);
    if (AutoRelease(textures, group)) {
        ++groupReleases[group];
        MM::Manager::Instance()->ReleaseGroup(group);
        appLog.WriteBlack("Automatic release group: " + group);
    }
}

void ResourceManagerImpl::UploadResource(const std::string& id)
{
    Guard guard(lock);
    UploadTimePause pause;
    UploadById(textures, id);
    UploadById(volumeTextures, id);
    UploadById(streamingAnimations, id);
    UploadById(modelAnimations, id);
    UploadById(shaders, id);
}

void ResourceManagerImpl::ReleaseResource(const std::string& id)
{
    Guard guard(lock);
    UploadTimePause pause;
    ReleaseById(textures, id);
    ReleaseById(volumeTextures, id);
    ReleaseById(streamingAnimations, id);
    ReleaseById(modelAnimations, id);
    ReleaseById(shaders, id);
}

void ResourceManagerImpl::ReleaseAll()
{
    Guard guard(lock);
    UploadTimePause pause;
    for (auto& item : textures.entries)
        ReleaseEntry(item.second);
    // The deleted textures leave the table with them, so that no lookup can
    // hand out a texture that no longer exists.
    for (auto& item : textures.entries)
        delete item.second.resource;
    textures.entries.clear();
    for (auto& item : textures.groupCounts) {
        item.second = 0;
        ++groupReleases[item.first];
    }
}

std::vector<std::string> ResourceManagerImpl::GetUploadedGroups()
{
    Guard guard(lock);
    std::set<std::string> names;
    for (auto& item : textures.entries)
        if (item.second.uploaded)
            names.insert(item.second.group);
    for (auto& item : animations.entries)
        if (item.second.uploaded)
            names.insert(item.second.group);
    return std::vector<std::string>(names.begin(), names.end());
}

void ResourceManagerImpl::LoadResourceFile(const std::string& fileName)
{
    ReadResourceDescription(*this, fileName);
}

void ResourceManagerImpl::AddSheet(const std::string& group, SheetTextures* sheet)
{
    Guard guard(lock);
    sheetsByGroup[group].push_back(sheet);
}

SheetTextures* ResourceManagerImpl::FindSheetWithFrame(const std::string& group, const std::string& frameName)
{
    Guard guard(lock);
    auto it = sheetsByGroup.find(group);
    if (it == sheetsByGroup.end())
        return nullptr;
    for (SheetTextures* sheet : it->second)
        if (sheet->HasFrame(frameName))
            return sheet;
    return nullptr;
}

} // namespace Core

// Named in the application layer's link options, so that every program that
// links the layer keeps this file, and with it the installed manager.
extern "C" const char hm_program_resource_manager = 0;
