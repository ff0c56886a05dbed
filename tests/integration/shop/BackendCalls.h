#pragma once
// Requests of the backend's client API made by a shop test itself (accounts of its own, what a
// scripted client's player is called on the backend), each run to its end.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "engine/backend/BackendClient.h"
#include "tests/integration/common/MainThreadWait.h"

namespace golf::shop::test {

// Runs one request of the client library to its end (its reply comes through the main-thread
// queue); false when it failed or had no answer in time.
template <class T>
bool Finish(const std::function<void(std::function<void(const T&)>, engine::backend::ErrorCallback)>& send, T* out = nullptr) {
    std::optional<bool> ok;
    send([&](const T& v) {
        if (out) *out = v;
        ok = true;
    },
         [&](const engine::backend::BackendError&) { ok = false; });
    golf::test::DrainUntil([&] { return ok.has_value(); });
    return ok.value_or(false);
}

// The backend id of the one player whose display name starts with `prefix` ("Guest"), read from
// the grade board by an account of the test's own; "" when there is none.
inline std::string PlayerIdNamed(int port, const std::string& prefix) {
    engine::backend::ClientSettings s;
    s.port = port;
    engine::backend::BackendClient c(s);
    if (!Finish<engine::backend::LoginResult>([&](auto ok, auto err) { c.LoginWithCustomID("shop-test-observer", true, false, ok, err); }))
        return "";
    std::vector<engine::backend::LeaderboardEntry> top;
    if (!Finish<std::vector<engine::backend::LeaderboardEntry>>([&](auto ok, auto err) { c.GetLeaderboard("grade", 0, 100, ok, err); }, &top))
        return "";
    for (const auto& e : top)
        if (e.DisplayName.rfind(prefix, 0) == 0) return e.BackendId;
    return "";
}

}  // namespace golf::shop::test
