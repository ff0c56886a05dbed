// The backend and the game client as real processes for the account's integration tests: the
// backend on a fresh database (optionally on a given port, so it can be started again), the
// client run to its end with its JSON lines and exit code.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backend/BackendClient.h"
#include "engine/core/MainThreadQueue.h"
#include "tests/common/ScratchDir.h"
#include "tests/integration/common/AdminCall.h"
#include "tests/integration/common/ChildProcess.h"
#include "tests/integration/common/MainThreadWait.h"

namespace golf::account::test {

using golf::test::ChildProcess;

inline std::filesystem::path TestDir(const std::string& name) {
    auto dir = golf::test::ProcessScratchDir("golf-account-it") / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class Backend {
public:
    Backend(std::string db, int port = 0, std::vector<std::string> extra = {}, std::string log = "")
        : logPath(std::move(log)), db_(std::move(db)) {
        Start(port, extra);
    }
    // The backend's log lines so far (when started with a log file).
    std::string Log() const {
        std::ifstream f(logPath);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    const std::string logPath;
    void Start(int port, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {GOLF_BACKEND_BIN, "--port", std::to_string(port), "--db", db_, "--seed", "7",
                                         "--test-clock"};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!logPath.empty()) {
            // Its log (standard error) into a file the test reads.
            std::string cmd = "exec";
            for (auto& a : args) cmd += " '" + a + "'";
            args = {"/bin/sh", "-c", cmd + " 2>>'" + logPath + "'"};
        }
        child_ = std::make_unique<ChildProcess>(args);
        port_ = golf::test::WaitListeningPort(*child_);
    }
    void Stop() { child_.reset(); }
    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    // An administration call (test clock, account deletion); true when it succeeded. `reply`, when
    // given, gets the reply's data.
    bool Admin(const std::string& op, const nlohmann::json& body, nlohmann::json* reply = nullptr) {
        return golf::test::AdminCall(port_, op, body, reply);
    }

private:
    std::string db_;
    std::unique_ptr<ChildProcess> child_;
    int port_ = 0;
};

struct ClientRun {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;  // every JSON line of stdout
    nlohmann::json Last() const { return lines.empty() ? nlohmann::json() : lines.back(); }
};

// Runs `golf --headless ARGS` to its end; `password` goes into GOLF_SIGNIN_PASSWORD when set.
inline ClientRun RunClient(const std::vector<std::string>& args, const std::string& password = "") {
    std::string cmd;
    if (!password.empty()) cmd += "GOLF_SIGNIN_PASSWORD='" + password + "' ";
    cmd += std::string("'") + GOLF_CLIENT_BIN + "' --headless";
    for (auto& a : args) cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    ClientRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[8192];
    while (fgets(buf, sizeof buf, p)) {
        auto j = nlohmann::json::parse(buf, nullptr, false);
        if (!j.is_discarded()) run.lines.push_back(j);
    }
    int status = pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace golf::account::test

namespace golf::account::test {

// A step line of the scripted driver that succeeded.
inline bool Ok(const nlohmann::json& j) { return j.is_object() && j.value("ok", false); }

// `golf --headless --ui-script -` with its standard input and output on pipes: the test sends one
// command at a time and reads its JSON line, so it can act between commands (restart the backend,
// write into a mailbox).
class ScriptedClient {
public:
    ScriptedClient(const std::vector<std::string>& args, const std::string& password = "") {
        int in[2], out[2];
        // Close-on-exec: processes started later (a backend) must not hold the client's input open.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) dup2(devnull, STDERR_FILENO);
            close(in[1]);
            close(out[0]);
            if (!password.empty()) setenv("GOLF_SIGNIN_PASSWORD", password.c_str(), 1);
            else unsetenv("GOLF_SIGNIN_PASSWORD");
            std::vector<std::string> all = {GOLF_CLIENT_BIN, "--headless", "--ui-script", "-"};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = fdopen(out[0], "r");
    }
    ~ScriptedClient() {
        if (to_ >= 0) close(to_);
        if (from_) fclose(from_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Sends one command and waits for its JSON line (null when the client ended).
    nlohmann::json Run(const std::string& command) {
        std::string line = command + "\n";
        if (write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return nullptr;
        char buf[8192];
        while (from_ && fgets(buf, sizeof buf, from_)) {
            auto j = nlohmann::json::parse(buf, nullptr, false);
            if (!j.is_discarded() && j.contains("step")) return j;
        }
        return nullptr;
    }
    // Sends the commands one after the other; the first that fails fails the test, and the rest
    // are not sent.
    void RunAll(const std::vector<std::string>& commands) {
        for (const auto& c : commands) {
            auto j = Run(c);
            ASSERT_TRUE(Ok(j)) << c << " -> " << j.dump();
        }
    }
    // Closes the input and returns the exit code.
    int Finish() {
        close(to_);
        to_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    FILE* from_ = nullptr;
};

// Waits for one callback of the client library (delivered through the main-thread queue).
template <class T, class Start>
std::optional<T> Await(Start start) {
    std::optional<T> value;
    bool done = false;
    start([&](const T& v) { value = v, done = true; }, [&](const engine::backend::BackendError&) { done = true; });
    golf::test::DrainUntil([&] { return done; });
    return value;
}


// A PNG of the full frame with more than a blank frame's bytes.
inline void ExpectPicture(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 20000u) << p;
    EXPECT_EQ(bytes.substr(1, 3), "PNG") << p;
}

// The texts of a driver's `dump` file, each followed by "|".
inline std::string DumpTexts(const std::filesystem::path& p) {
    std::ifstream f(p);
    auto j = nlohmann::json::parse(f, nullptr, false);
    std::string texts;
    if (j.is_array())
        for (auto& e : j)
            if (e.value("kind", "") == "text") texts += e.value("text", "") + "|";
    return texts;
}

}  // namespace golf::account::test
