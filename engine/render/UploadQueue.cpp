#include "render/UploadQueue.h"

#include "core/ResourceHooks.h"

#include <memory>

namespace Render {

namespace {

// Static initialisation runs on the main thread before main().
std::thread::id g_mainThread = std::this_thread::get_id();

int DrainProgramQueue() { return UploadQueue::Instance().Drain(); }

// While the main thread waits for the resource manager's lock it keeps
// running the queued uploads (the lock lives below this layer).
[[maybe_unused]] const bool g_lockWaitInstalled = (Core::SetLockWaitWork(&UploadQueue::OnMainThread, &DrainProgramQueue), true);

} // namespace

UploadQueue& UploadQueue::Instance()
{
    static UploadQueue queue;
    return queue;
}

void UploadQueue::SetMainThread() { g_mainThread = std::this_thread::get_id(); }

bool UploadQueue::OnMainThread() { return std::this_thread::get_id() == g_mainThread; }

void UploadQueue::Run(const std::function<void()>& work)
{
    if (OnMainThread()) {
        work();
        return;
    }
    Job job;
    job.work = work;
    std::unique_lock<std::mutex> lock(mutex);
    jobs.push_back(&job);
    doneSignal.wait(lock, [&job] { return job.done; });
}

int UploadQueue::Drain()
{
    if (!OnMainThread())
        return 0;
    int count = 0;
    std::unique_ptr<Core::UploadTimePause> pause;
    for (;;) {
        Job* job = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (jobs.empty())
                break;
            job = jobs.front();
            jobs.pop_front();
        }
        if (!pause)
            pause.reset(new Core::UploadTimePause());
        job->work();
        ++count;
        {
            std::lock_guard<std::mutex> lock(mutex);
            job->done = true; // the job lives on its asking thread's stack
        }
        doneSignal.notify_all();
    }
    return count;
}

std::size_t UploadQueue::Pending()
{
    std::lock_guard<std::mutex> lock(mutex);
    return jobs.size();
}

} // namespace Render
