#pragma once
// A small pool of render workers owned by one frame renderer. Run() hands out the bands of one
// drawing phase to the workers and to the calling thread, and returns when every band is done, so
// nothing drawn escapes the frame. The workers touch only the image and buffers the phase names;
// no game code ever runs on them.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class BandPool {
public:
    // `workers` threads besides the caller (0: everything runs on the caller).
    explicit BandPool(int workers);
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    int Workers() const { return static_cast<int>(threads_.size()); }
    // Calls job(i) once for every i in [0, count), spread over the workers and the caller.
    void Run(int count, const std::function<void(int)>& job);

private:
    void Loop();
    void Work();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    uint64_t generation_ = 0;
    int busy_ = 0;
    bool stop_ = false;
};

}  // namespace engine
