#pragma once
// Counting the account's backend requests in flight: headless runs wait on wall time while some
// are unanswered, so simulated time never runs ahead of the replies.
#include <memory>
#include <utility>

#include "engine/backend/BackendTypes.h"
#include "engine/core/ServiceRegistry.h"

namespace golf::account {

// The requests of the current engine's account in flight. Each engine keeps its own count, so a
// request dropped with its engine (its client ended unanswered) leaves no count behind.
int& RequestsInFlight();

// Wraps a request's two callbacks so that the count drops once, whichever of them runs.
template <class Ok, class Err>
auto Tracked(Ok ok, Err err) {
    int* count = &RequestsInFlight();
    ++*count;
    auto alive = engine::ServiceRegistry::Current().Alive();
    auto done = std::make_shared<bool>(false);
    auto finish = [done, count, alive] {
        if (!*done) {
            *done = true;
            if (!alive.expired()) --*count;
        }
    };
    auto okW = [finish, ok = std::move(ok)](auto&&... a) mutable {
        finish();
        ok(std::forward<decltype(a)>(a)...);
    };
    auto errW = [finish, err = std::move(err)](const engine::backend::BackendError& e) mutable {
        finish();
        err(e);
    };
    return std::make_pair(std::move(okW), std::move(errW));
}

}  // namespace golf::account
