// GL calls are made on the main thread only. Texture uploads asked for on
// another thread (the loader thread uploading resource groups) go through
// this one queue:
//
//   - the asking thread hands its job over and waits until the main thread
//     has run it. Waiting matters: the decoder's shared image buffer holds
//     the pixels of exactly one image, so the next image may be decoded only
//     after the previous one has been uploaded from it;
//   - the main thread drains the queue once per frame (and the load screen
//     drains it while it is shown), with the frame timer paused for the time
//     the uploads take, so upload time never counts as frame time.
//
// No second, shared GL context does the uploads: every driver handles
// shared contexts differently, and the offscreen test path has only one
// context.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Render {

class UploadQueue {
public:
    static UploadQueue& Instance();

    // The thread that owns the GL context. By default the thread that ran
    // static initialisation (the main thread); the device may set it again.
    static void SetMainThread();
    static bool OnMainThread();

    // Runs `job` at once on the main thread; on any other thread queues it
    // and blocks until the main thread has run it.
    void Run(const std::function<void()>& job);

    // Main thread: runs every waiting job (and jobs queued meanwhile) with
    // the upload clock (the frame timer) paused. Returns the number of jobs
    // run. The main loop calls it once per frame; the resource manager's
    // lock calls it while the main thread waits for the lock.
    int Drain();

    // Number of jobs waiting.
    std::size_t Pending();

private:
    struct Job {
        std::function<void()> work;
        bool done = false;
    };

    std::mutex mutex;
    std::condition_variable doneSignal;
    std::deque<Job*> jobs;
};

} // namespace Render
