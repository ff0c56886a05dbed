#pragma once
// Routines: C++20 coroutines that a component starts and that wait for time, frames, fixed steps,
// conditions or other routines. They stop when stopped by handle, or when their object is
// destroyed or deactivated.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
struct ObjectControl;

namespace detail {
struct RoutineState {
    bool done = false;
    uint64_t id = 0;
};

enum class WaitKind { None, Frame, FixedStep, Seconds, Until, Child };

struct WaitInfo {
    WaitKind kind = WaitKind::None;
    uint64_t frame = 0;       // frame or fixed-step count when the wait began
    double resumeAt = 0;      // for Seconds
    std::function<bool()> until;
    std::shared_ptr<RoutineState> child;
};
}  // namespace detail

class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        detail::WaitInfo wait;
        Component* owner = nullptr;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool Valid() const { return static_cast<bool>(h_); }

    // `co_await Other()` inside a routine runs the other routine to its end.
    bool await_ready() const noexcept { return !h_; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    Handle h_;
};

// Handle of a started routine; `co_await handle` waits for it to end.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
    bool Running() const { return state_ && !state_->done; }
    explicit operator bool() const { return Running(); }
    uint64_t Id() const { return state_ ? state_->id : 0; }
    const std::shared_ptr<detail::RoutineState>& State() const { return state_; }

    bool await_ready() const noexcept { return !Running(); }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}

private:
    std::shared_ptr<detail::RoutineState> state_;
};

struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits until the predicate is true, tested once per frame after the per-frame callbacks.
// The predicate may capture only what is trivially destructible (`this`, references, pointers,
// plain values): GCC 12 destroys closures built inside a `co_await` expression twice, so a captured
// shared_ptr or string would be freed twice. For the same reason the awaiter holds the predicate
// through a plain pointer and hands it to the routine when it is awaited.
struct WaitUntil {
    template <class F>
    explicit WaitUntil(F predicate) : predicate_(new std::function<bool()>(std::move(predicate))) {
        static_assert(std::is_trivially_destructible_v<F>,
                      "capture only this, references, pointers or plain values in a WaitUntil predicate");
    }
    bool await_ready() {
        if (predicate_ && *predicate_ && !(*predicate_)()) return false;
        delete predicate_;
        predicate_ = nullptr;
        return true;
    }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}

private:
    std::function<bool()>* predicate_;
};

// The engine's list of running routines, resumed in the frame and fixed-step passes.
class RoutineScheduler {
public:
    ~RoutineScheduler();
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(const RoutineHandle& h);
    void StopAllFor(const Component* owner);
    void RunFramePass();
    void RunFixedPass();
    size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        Routine::Handle h;
        Component* owner;
        std::shared_ptr<ObjectControl> ownerControl;
        std::shared_ptr<detail::RoutineState> state;
        bool running = false;
        bool stopRequested = false;
    };
    void Resume(size_t index);
    void Finish(Entry& e);
    void Compact();
    bool Ready(const Entry& e, bool fixedPass) const;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 0;
    int depth_ = 0;
};

}  // namespace engine
