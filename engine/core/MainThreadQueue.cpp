/*
 * Moves work between threads through a locked list: Post appends under the mutex, and Drain takes
 * the whole batch and runs it unlocked. The MainThreadQueue functions forward to the current
 * engine's queue.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

void TaskQueue::Post(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    if (closed_) {
        lock.unlock();
        task = nullptr;  // what the task holds ends here, outside the lock
        return;
    }
    tasks_.push_back(std::move(task));
}

size_t TaskQueue::Drain() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(mutex_);
        // Running the batch outside the lock lets a task call Post without deadlock; what it posts
        // waits for the next Drain.
        run.swap(tasks_);
    }
    for (auto& t : run) {
        // Caught per task, so one failure does not stop the rest; failed tasks still count in the
        // result.
        try {
            if (t) t();
        } catch (const std::exception& e) {
            Log::Error(std::string("[MainThreadQueue] task failed: ") + e.what());
        }
    }
    return run.size();
}

size_t TaskQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void TaskQueue::Clear() {
    // Declared before the lock so it is destroyed after the unlock, keeping task destructors
    // outside the mutex.
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(tasks_);
}

void TaskQueue::Close() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(tasks_);
    }
}

bool TaskQueue::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::shared_ptr<TaskQueue> MainThreadQueue::Current() { return Engine::CurrentTasks(); }
void MainThreadQueue::Post(std::function<void()> task) { Engine::CurrentTasks()->Post(std::move(task)); }
size_t MainThreadQueue::Drain() { return Engine::CurrentTasks()->Drain(); }
size_t MainThreadQueue::Pending() { return Engine::CurrentTasks()->Pending(); }
void MainThreadQueue::Clear() { Engine::CurrentTasks()->Clear(); }

}  // namespace engine
