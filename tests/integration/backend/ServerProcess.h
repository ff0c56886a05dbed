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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/BackendClient.h"
#include "engine/core/MainThreadQueue.h"

namespace golf::backend::test {

class ServerProcess {
public:
    // Starts the server on a fresh or given database; fails the test when it does not come up.
    explicit ServerProcess(std::string dbPath, std::vector<std::string> extra = {"--test-clock"})
        : db_(std::move(dbPath)) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<std::string> args = {GOLF_BACKEND_BIN, "--port", "0", "--db", db_, "--seed", "11"};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        char line[256];
        if (f && std::fgets(line, sizeof line, f)) {
            std::string s(line);
            auto colon = s.rfind(':');
            if (s.find("listening on 127.0.0.1:") != std::string::npos && colon != std::string::npos)
                port_ = std::stoi(s.substr(colon + 1));
        }
        if (f) std::fclose(f);
    }
    ~ServerProcess() { Stop(SIGTERM); }

    int Port() const { return port_; }
    bool Running() const { return pid_ > 0 && port_ > 0; }
    // Ends the process with the signal and waits for it.
    void Stop(int sig) {
        if (pid_ <= 0) return;
        kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    static std::string FreshDb(const std::string& name) {
        auto dir = std::filesystem::temp_directory_path() / ("golf-backend-it-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        auto path = (dir / (name + ".db")).string();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
        return path;
    }

private:
    std::string db_;
    pid_t pid_ = -1;
    int port_ = -1;
};

// Drains the main-thread queue until `done` holds or the time is up.
inline bool Pump(const std::function<bool()>& done, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        engine::MainThreadQueue::Drain();
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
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
