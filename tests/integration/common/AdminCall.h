#pragma once
// An administration call (test clock, balances, account deletion, ...) to a golf-backend started
// with --test-clock on 127.0.0.1:`port`; true when it succeeded. `reply`, when given, gets the
// reply's data.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/backend/BackendClient.h"
#include "tests/integration/common/MainThreadWait.h"

namespace golf::test {

inline bool AdminCall(int port, const std::string& op, const nlohmann::json& body, nlohmann::json* reply = nullptr) {
    engine::backend::ClientSettings s;
    s.port = port;
    engine::backend::BackendClient c(s);
    std::optional<bool> ok;
    c.Call("/Admin/" + op, body, [&](const nlohmann::json& data) {
        if (reply) *reply = data;
        ok = true;
    },
           [&](const engine::backend::BackendError&) { ok = false; });
    DrainUntil([&] { return ok.has_value(); });
    return ok.value_or(false);
}

}  // namespace golf::test
