/*
 * Passes resource calls on to whichever manager is installed and counts the resource locks each
 * thread holds. Callers use one fixed front object, which looks up the installed manager anew on
 * every call, so their reference stays good when the manager changes. ResourceLock wraps a
 * recursive mutex; while the main thread waits for it, it runs the work obtained from
 * GetLockWaitWork. LoaderGate reads the lock count to keep a loader from giving way to a frame
 * while it holds a lock.
 */
#include "core/IResourceManager.h"

#include "core/Log.h"
#include "core/ResourceHooks.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Core {

namespace {

// One count per thread over all ResourceLock objects together. Only the owning thread touches it,
// so it needs no atomic.
thread_local int t_locksHeld = 0;

} // namespace

int ResourceLocksHeld() { return t_locksHeld; }

void ResourceLock::unlock()
{
    // Each unlock must pair with a lock, or a try_lock that returned true, on the same thread;
    // otherwise the count no longer tells what the thread holds.
    --t_locksHeld;
    mutex.unlock();
}

bool ResourceLock::try_lock()
{
    if (!mutex.try_lock())
        return false;
    ++t_locksHeld;
    return true;
}

void ResourceLock::lock()
{
    OnMainThreadFunction onMainThread = nullptr;
    DrainFunction drain = nullptr;
    GetLockWaitWork(onMainThread, drain);
    // Other threads simply block, as does everyone while no waiting work is installed.
    if (!onMainThread || !drain || !onMainThread()) {
        mutex.lock();
        ++t_locksHeld;
        return;
    }
    // A free lock is taken at once, without draining. After a drain that ran something the lock is
    // tried again immediately; the short sleep comes only when nothing was queued, to avoid a busy
    // loop.
    while (!mutex.try_lock()) {
        if (drain() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ++t_locksHeld;
}

namespace {

// Starts as null without any run-time initialization, so a manager can be installed from a static
// constructor in another source file, whichever runs first.
std::atomic<IResourceManager*> installed{nullptr};

// Hands every call on to the installed manager.
class InstalledManager final : public IResourceManager
{
public:
    Render::Texture* GetTexture(const std::string& name, bool setFilter) override
    {
        // Target is asked once and the result kept, so the null test and the call see the same
        // manager even if another is installed in between. The other methods do the same.
        IResourceManager* m = Target();
        return m ? m->GetTexture(name, setFilter) : nullptr;
    }
    std::shared_ptr<Render::Animation> GetAnimation(const std::string& id) override
    {
        IResourceManager* m = Target();
        return m ? m->GetAnimation(id) : nullptr;
    }
    std::shared_ptr<Render::StreamingAnimation> GetStreamingAnimation(const std::string& id) override
    {
        IResourceManager* m = Target();
        return m ? m->GetStreamingAnimation(id) : nullptr;
    }
    Render::ShaderProgram* GetShader(const std::string& id) override
    {
        IResourceManager* m = Target();
        return m ? m->GetShader(id) : nullptr;
    }
    SheetTextures* GetSheet(const std::string& descriptionFile, const std::string& textureFile,
                            const std::string& group, bool compress) override
    {
        IResourceManager* m = Target();
        return m ? m->GetSheet(descriptionFile, textureFile, group, compress) : nullptr;
    }
    void LoadTexture(const std::string& id, const std::string& group, const std::string& path,
                     bool biteMask) override
    {
        if (IResourceManager* m = Target())
            m->LoadTexture(id, group, path, biteMask);
    }
    void UploadGroup(const std::string& group) override
    {
        if (IResourceManager* m = Target())
            m->UploadGroup(group);
    }
    void ReleaseGroup(const std::string& group) override
    {
        if (IResourceManager* m = Target())
            m->ReleaseGroup(group);
    }
    void AutoUploadGroup(const std::string& group) override
    {
        if (IResourceManager* m = Target())
            m->AutoUploadGroup(group);
    }
    void AutoReleaseGroup(const std::string& group) override
    {
        if (IResourceManager* m = Target())
            m->AutoReleaseGroup(group);
    }
    void UploadResource(const std::string& id) override
    {
        if (IResourceManager* m = Target())
            m->UploadResource(id);
    }
    void ReleaseResource(const std::string& id) override
    {
        if (IResourceManager* m = Target())
            m->ReleaseResource(id);
    }
    void ReleaseAll() override
    {
        if (IResourceManager* m = Target())
            m->ReleaseAll();
    }
    std::vector<std::string> GetUploadedGroups() override
    {
        IResourceManager* m = Target();
        return m ? m->GetUploadedGroups() : std::vector<std::string>();
    }
    void LoadResourceFile(const std::string& fileName) override
    {
        if (IResourceManager* m = Target())
            m->LoadResourceFile(fileName);
    }
    void AddSheet(const std::string& group, SheetTextures* sheet) override
    {
        if (IResourceManager* m = Target())
            m->AddSheet(group, sheet);
    }
    SheetTextures* FindSheetWithFrame(const std::string& group, const std::string& frameName) override
    {
        IResourceManager* m = Target();
        return m ? m->FindSheetWithFrame(group, frameName) : nullptr;
    }
    ResourceLock& Lock() override
    {
        // Skips Target, so taking the lock without a manager logs nothing. Callers should keep the
        // returned reference for the unlock, since a second call may give another manager's lock.
        IResourceManager* m = installed.load();
        return m ? m->Lock() : ownLock;
    }

private:
    IResourceManager* Target()
    {
        IResourceManager* m = installed.load();
        // exchange returns the old value, so when several threads find no manager at once, just
        // one of them logs it.
        if (!m && !reported.exchange(true))
            appLog.LogError("No resource manager is installed; resources are not available");
        return m;
    }

    std::atomic<bool> reported{false};
    ResourceLock ownLock;
};

InstalledManager front;

} // namespace

IResourceManager& resourceManager = front;

void SetResourceManager(IResourceManager* manager)
{
    // Installing the front behind itself would make every call recurse without end, so it counts
    // as none.
    installed.store(manager == &front ? nullptr : manager);
}

IResourceManager* GetResourceManager()
{
    return installed.load();
}

} // namespace Core
