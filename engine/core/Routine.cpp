/*
 * Runs coroutines from a list walked by the frame and fixed-step passes. Start takes the coroutine
 * out of its Routine, runs it to its first wait and returns a handle on shared state. Each wait is
 * recorded in the promise, and Ready tests that record in later passes. Finish destroys the
 * coroutine frame and sets done, which lets a waiting parent go on. Ended entries stay in place
 * until Compact removes them, once no Start or pass is active, because indexes into the list are
 * in use until then.
 */
#include "engine/core/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// Rethrows to learn the type. Returning normally brings the coroutine to its final suspend, so
// Resume sees done() and finishes it; a waiting parent then goes on.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("[Routine] stopped by an error: ") + e.what());
    } catch (...) {
        Log::Error("[Routine] stopped by an unknown error");
    }
}

bool Routine::await_suspend(Handle parent) {
    Engine* engine = Engine::Current();
    // This promise lives in the parent's coroutine frame, so the reference survives when Start
    // grows the entry list.
    auto& parentPromise = parent.promise();
    RoutineHandle child = engine->Routines().Start(parentPromise.owner, std::move(*this));
    if (!child.Running()) return false;  // ended at once: the parent goes on
    parentPromise.wait = {};
    parentPromise.wait.kind = detail::WaitKind::Child;
    parentPromise.wait.child = child.State();
    return true;
}

void RoutineHandle::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {};
    h.promise().wait.kind = detail::WaitKind::Child;
    h.promise().wait.child = state_;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    Engine* e = Engine::Current();
    auto& w = h.promise().wait;
    w = {};
    w.kind = detail::WaitKind::Seconds;
    // With 2.0 s on the clock and a 0.5 s wait, the first frame pass at 2.5 s or later resumes the
    // routine.
    w.resumeAt = (e ? e->TimeSinceStart() : 0.0) + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    Engine* e = Engine::Current();
    auto& w = h.promise().wait;
    w = {};
    w.kind = detail::WaitKind::Frame;
    w.frame = e ? e->FrameCount() : 0;
}

void NextFixedStep::await_suspend(Routine::Handle h) const {
    Engine* e = Engine::Current();
    auto& w = h.promise().wait;
    w = {};
    w.kind = detail::WaitKind::FixedStep;
    w.frame = e ? e->FixedStepCount() : 0;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    auto& w = h.promise().wait;
    w = {};
    w.kind = detail::WaitKind::Until;
    // await_ready returns false only with a non-null predicate_, so the dereference is valid here.
    w.until = std::move(*predicate_);
    delete predicate_;
    predicate_ = nullptr;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.h) e.h.destroy();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    h.promise().owner = owner;
    auto state = std::make_shared<detail::RoutineState>();
    state->id = ++nextId_;
    entries_.push_back(Entry{h, owner, owner ? owner->Control() : nullptr, state});
    ++depth_;
    Resume(entries_.size() - 1);
    --depth_;
    if (depth_ == 0) Compact();
    return RoutineHandle(state);
}

void RoutineScheduler::Resume(size_t index) {
    Routine::Handle h = entries_[index].h;
    entries_[index].running = true;
    // Clears the finished wait; a suspension that records no new one keeps kind None and resumes
    // in the next frame pass.
    h.promise().wait = {};
    h.resume();
    Entry& e = entries_[index];  // the list may have grown while the routine ran
    e.running = false;
    if (h.done() || e.stopRequested) Finish(e);
}

void RoutineScheduler::Finish(Entry& e) {
    // A coroutine must not be destroyed while it executes, so a routine stopping itself is only
    // flagged; Resume finishes it at its next suspension.
    if (e.running) {
        e.stopRequested = true;
        return;
    }
    if (e.h) {
        e.h.destroy();
        e.h = {};
    }
    e.state->done = true;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (!handle.State()) return;
    for (auto& e : entries_)
        if (e.state == handle.State() && e.h) {
            Finish(e);
            return;
        }
}

void RoutineScheduler::StopAllFor(const Component* owner) {
    for (auto& e : entries_)
        if (e.owner == owner && e.h) Finish(e);
}

bool RoutineScheduler::Ready(const Entry& e, bool fixedPass) const {
    const Engine* engine = Engine::Current();
    const auto& w = e.h.promise().wait;
    switch (w.kind) {
        case detail::WaitKind::None: return !fixedPass;
        // The strict test skips the pass of the frame that began the wait: from count 10, it
        // resumes at 11.
        case detail::WaitKind::Frame: return !fixedPass && engine->FrameCount() > w.frame;
        case detail::WaitKind::FixedStep: return fixedPass && engine->FixedStepCount() > w.frame;
        case detail::WaitKind::Seconds: return !fixedPass && engine->TimeSinceStart() >= w.resumeAt;
        case detail::WaitKind::Until: return !fixedPass && (!w.until || w.until());
        case detail::WaitKind::Child: return !w.child || w.child->done;
    }
    return false;
}

static bool OwnerGone(const Component* owner, const std::shared_ptr<ObjectControl>& control) {
    if (!control) return false;  // engine-owned routine
    // Tested before owner is touched, since the pointer may dangle once the control block is dead.
    if (!control->alive) return true;
    const GameObject* go = owner->GetGameObject();
    return !go || !go->ActiveInHierarchy();
}

void RoutineScheduler::RunFramePass() {
    ++depth_;
    // The size is fixed up front: routines started during this loop already ran to their first
    // wait inside Start.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.h || e.running) continue;
        if (OwnerGone(e.owner, e.ownerControl)) {
            Finish(e);
            continue;
        }
        if (Ready(e, false)) Resume(i);
    }
    // A parent waiting on a routine that ended in this pass goes on in the same frame.
    for (bool again = true; again;) {
        again = false;
        // Rescans until nothing resumes. If A waits on B and B on C, and C has ended, the first
        // scan ends B and the second resumes A.
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (!e.h || e.running) continue;
            const auto& w = e.h.promise().wait;
            if (w.kind == detail::WaitKind::Child && (!w.child || w.child->done)) {
                if (OwnerGone(e.owner, e.ownerControl)) {
                    Finish(e);
                    continue;
                }
                Resume(i);
                again = true;
            }
        }
    }
    --depth_;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::RunFixedPass() {
    ++depth_;
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.h || e.running) continue;
        if (OwnerGone(e.owner, e.ownerControl)) {
            Finish(e);
            continue;
        }
        // Waits on a child are met here too, but without a rescan, so a parent listed before its
        // child goes on in a later pass.
        if (Ready(e, true)) Resume(i);
    }
    --depth_;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
    size_t out = 0;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].h) {
            if (out != i) entries_[out] = std::move(entries_[i]);
            ++out;
        }
    entries_.resize(out);
}

}  // namespace engine
