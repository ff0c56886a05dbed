// Starts golf-backend as a real process on a free port and stops it again; helpers that wait
// for the client library's callbacks by draining the main-thread queue.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/BackendClient.h"
#include "tests/common/ScratchDir.h"
#include "tests/integration/common/ChildProcess.h"
#include "tests/integration/common/MainThreadWait.h"
#include "engine/core/MainThreadQueue.h"

namespace golf::backend::test {

using golf::test::ChildProcess;

class ServerProcess {
public:
    // Starts the server on a fresh or given database; Running() is false when it did not come up.
    explicit ServerProcess(std::string dbPath, std::vector<std::string> extra = {"--test-clock"})
        : db_(std::move(dbPath)) {
        std::vector<std::string> args = {GOLF_BACKEND_BIN, "--port", "0", "--db", db_, "--seed", "11"};
        args.insert(args.end(), extra.begin(), extra.end());
        child_ = std::make_unique<ChildProcess>(args);
        port_ = golf::test::WaitListeningPort(*child_);
    }
    ~ServerProcess() { Stop(SIGTERM); }

    int Port() const { return port_; }
    bool Running() const { return child_ && child_->Started() && port_ > 0; }
    // Ends the process with the signal and waits for it.
    void Stop(int sig) {
        if (child_) child_->Kill(sig);
    }

    static std::string FreshDb(const std::string& name) {
        const auto& dir = golf::test::ProcessScratchDir("golf-backend-it");
        auto path = (dir / (name + ".db")).string();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
        return path;
    }

private:
    std::string db_;
    std::unique_ptr<ChildProcess> child_;
    int port_ = -1;
};

// Drains the main-thread queue until `done` holds or the time is up.
inline bool Pump(const std::function<bool()>& done, double seconds = golf::test::kReplySeconds) {
    return golf::test::DrainUntil(done, seconds);
}

// Checks `done` every `pollMs` until it holds or the wall-clock time is up; false then.
inline bool WaitFor(const std::function<bool()>& done, double seconds, int pollMs = 50) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

// The outcome of one call: a value or an error, waited for on this (the main) thread.
template <class T>
struct Result {
    std::optional<T> value;
    std::optional<engine::backend::BackendError> error;
    bool ok() const { return value.has_value(); }
    int code() const { return error ? error->code : 0; }
};

// Runs `start(ok, err)` and waits for its callback.
template <class T, class Start>
Result<T> Await(Start start) {
    Result<T> r;
    bool done = false;
    start([&](const T& v) { r.value = v, done = true; },
          [&](const engine::backend::BackendError& e) { r.error = e, done = true; });
    EXPECT_TRUE(Pump([&] { return done; })) << "no reply";
    return r;
}

struct Unit {};

template <class Start>
Result<Unit> AwaitDone(Start start) {
    Result<Unit> r;
    bool done = false;
    start([&] { r.value = Unit{}, done = true; }, [&](const engine::backend::BackendError& e) { r.error = e, done = true; });
    EXPECT_TRUE(Pump([&] { return done; })) << "no reply";
    return r;
}

}  // namespace golf::backend::test
