/*
 * Keeps delayed jobs in a map ordered by id and, once a job's time is used up, runs it and records
 * its id as finished. The three public scheduling calls only fill in a Job and pass it to
 * schedule, which converts the delay to seconds and gives out the id. Update does the counting and
 * running; the remaining methods answer from the same tables under the same lock.
 */
#include "core/TimedJobs.h"

#include "core/LuaBridge.h"

#include <utility>

namespace Core {

TimeMachine timeMachine;

int TimeMachine::schedule(Job job, int delayMs)
{
    const float millisecond = 0.001f;
    job.timeLeft = static_cast<float>(delayMs) * millisecond;
    std::lock_guard<std::mutex> guard(lock);
    // Taken under the lock, so two threads cannot get the same id; the growing key also places the
    // new job behind those already waiting.
    const int id = nextId++;
    jobs.emplace(id, std::move(job));
    return id;
}

int TimeMachine::doString(const std::string& text, int delayMs)
{
    Job job;
    job.kind = ScriptText;
    job.text = text;
    return schedule(std::move(job), delayMs);
}

int TimeMachine::doMessage(const Message& message, int delayMs)
{
    Job job;
    job.kind = QueueMessage;
    job.message = message;
    return schedule(std::move(job), delayMs);
}

int TimeMachine::doCallback(Callback callback, std::uint32_t userData, int delayMs)
{
    Job job;
    job.kind = NativeCall;
    job.callback = callback;
    job.userData = userData;
    return schedule(std::move(job), delayMs);
}

int TimeMachine::cancelJob(int id)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = jobs.find(id);
    if (it != jobs.end()) {
        jobs.erase(it);
        return 0;
    }
    return finishedLookup.count(id) ? 1 : -1;
}

int TimeMachine::getState(int id) const
{
    std::lock_guard<std::mutex> guard(lock);
    if (jobs.count(id)) {
        return 0;
    }
    return finishedLookup.count(id) ? 1 : -1;
}

std::vector<int> TimeMachine::finished() const
{
    std::lock_guard<std::mutex> guard(lock);
    return finishedIds;
}

std::size_t TimeMachine::waitingCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return jobs.size();
}

void TimeMachine::Update(float dt)
{
    // The walk looks the next id up afresh after every job, because a job may
    // schedule or cancel others (or itself) while it runs.
    int lastId = 0;
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> guard(lock);
            // Finds the first id above the last one handled, which works even when that entry is
            // gone by now.
            auto it = jobs.upper_bound(lastId);
            if (it == jobs.end()) {
                break;
            }
            lastId = it->first;
            // The stored entry is counted down, so the rest carries over: 0.05 s with dt 0.02
            // leaves 0.03, then 0.01, and the job runs in the third call.
            it->second.timeLeft -= dt;
            if (it->second.timeLeft > 0.0f) {
                continue;
            }
            // Run a copy: the job's entry may be erased while it runs.
            job = it->second;
        }
        switch (job.kind) {
        case ScriptText:
            RunLuaString(job.text);
            break;
        case QueueMessage:
            messageManager.putMessage(job.message);
            break;
        case NativeCall:
            if (job.callback) {
                job.callback(job.userData);
            }
            break;
        default:
            break;
        }
        std::lock_guard<std::mutex> guard(lock);
        // Erased by id because the job may have changed the map while the lock was free; an absent
        // key is ignored.
        jobs.erase(lastId);
        finishedIds.push_back(lastId);
        finishedLookup.insert(lastId);
    }
}

} // namespace Core
