// Jobs run after a delay of game time: a piece of script text, the queuing of
// a message, or a native call. Every job gets an id by which it can be
// cancelled or asked about; ids grow from 1 and are never reused.
//
// The loader thread's scripts schedule and cancel jobs while the main thread
// counts them down, so the tables are kept under a lock of their own. A job
// runs without that lock held: what it does may schedule or cancel jobs, or
// wait for the Lua state that the loader is inside.
#pragma once

#include "core/Message.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Core {

class TimeMachine {
public:
    typedef void (*Callback)(std::uint32_t userData);

    enum Kind { ScriptText = 1, QueueMessage = 2, NativeCall = 3 };

    struct Job {
        std::string text;
        Message message;
        Callback callback = nullptr;
        std::uint32_t userData = 0;
        int kind = 0;
        float timeLeft = 0.0f;
    };

    // Schedules script text run with RunLuaString after delayMs of game time.
    int doString(const std::string& text, int delayMs);
    // Schedules the queuing of a copy of the message.
    int doMessage(const Message& message, int delayMs);
    // Schedules a native call with one user value.
    int doCallback(Callback callback, std::uint32_t userData, int delayMs);

    // 0: the job was waiting and is now cancelled; 1: it has run already;
    // -1: no such job (never given out, or cancelled before).
    int cancelJob(int id);
    // 0 while waiting, 1 after it ran, -1 when unknown.
    int getState(int id) const;

    // Counts every waiting job down by dt seconds and runs the due ones in id
    // order. Jobs that a running job schedules are reached in the same walk;
    // jobs it cancels before the walk reaches them never run.
    void Update(float dt);

    std::vector<int> finished() const;
    std::size_t waitingCount() const;

private:
    int schedule(Job job, int delayMs);

    mutable std::mutex lock;

    std::map<int, Job> jobs;
    std::vector<int> finishedIds;
    std::set<int> finishedLookup;
    int nextId = 1;
};

// The timed jobs of the process, counted down by the main loop.
extern TimeMachine timeMachine;

} // namespace Core
