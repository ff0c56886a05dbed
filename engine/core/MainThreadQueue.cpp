#include "engine/core/MainThreadQueue.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_tasks;
}  // namespace

void MainThreadQueue::Post(std::function<void()> task) {
    std::lock_guard lock(g_mutex);
    g_tasks.push_back(std::move(task));
}

size_t MainThreadQueue::Drain() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(g_mutex);
        run.swap(g_tasks);
    }
    for (auto& t : run) {
        try {
            if (t) t();
        } catch (const std::exception& e) {
            Log::Error(std::string("[MainThreadQueue] task failed: ") + e.what());
        }
    }
    return run.size();
}

size_t MainThreadQueue::Pending() {
    std::lock_guard lock(g_mutex);
    return g_tasks.size();
}

void MainThreadQueue::Clear() {
    std::lock_guard lock(g_mutex);
    g_tasks.clear();
}

}  // namespace engine
