#pragma once
// The processes of a match test: a real golf-backend and golf-relay on loopback, and `golf`
// clients started against them in proof mode, each with its own data folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/integration/common/ChildProcess.h"

namespace golf::test {

using nlohmann::json;

inline std::string TempDir(const std::string& tag) {
    std::string t = "/tmp/golf-match-" + tag + "-" + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    return made ? std::string(made) : std::string();
}

inline std::vector<json> Events(ChildProcess& p) {
    std::vector<json> out;
    for (const auto& l : p.Poll()) {
        auto j = json::parse(l, nullptr, false);
        if (!j.is_discarded() && j.is_object() && j.contains("event")) out.push_back(j);
    }
    return out;
}

inline std::vector<json> OfKind(const std::vector<json>& events, const std::string& kind) {
    std::vector<json> out;
    for (const auto& e : events)
        if (e["event"] == kind) out.push_back(e);
    return out;
}

class MatchProcess : public ::testing::Test {
protected:
    void SetUp() override {
        root = TempDir("root");
        ASSERT_FALSE(root.empty());
        backend = std::make_unique<ChildProcess>(std::vector<std::string>{
            GOLF_BACKEND_BIN, "--port", "0", "--data-dir", root + "/backend", "--seed", "7"});
        backendPort = golf::test::PortOfListeningLine(backend->WaitLine("listening on", 10));
        ASSERT_NE(backendPort, 0) << "golf-backend did not start";
        relay = std::make_unique<ChildProcess>(
            std::vector<std::string>{GOLF_RELAY_BIN, "--port", "0", "--timeout-ms", "3000"});
        relayPort = golf::test::PortOfListeningLine(relay->WaitLine("listening on", 10));
        ASSERT_NE(relayPort, 0) << "golf-relay did not start";
    }
    void TearDown() override {
        clients.clear();
        relay.reset();
        backend.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // A bot client in its own data folder `name`; `extra` are more options (the login, ...).
    ChildProcess& Client(const std::string& name, const std::string& match, const std::string& plan,
                         const std::vector<std::string>& extra = {}, int seconds = 150) {
        std::filesystem::create_directories(root + "/" + name);
        std::vector<std::string> argv{
            GOLF_CLIENT_BIN, "--headless", "--match", match, "--relay", "127.0.0.1:" + std::to_string(relayPort),
            "--backend", "127.0.0.1:" + std::to_string(backendPort), "--data-dir", root + "/" + name, "--events",
            "--match-plan", plan, "--seconds", std::to_string(seconds)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        clients.push_back(std::make_unique<ChildProcess>(argv));
        return *clients.back();
    }

    std::string root;
    std::unique_ptr<ChildProcess> backend, relay;
    std::vector<std::unique_ptr<ChildProcess>> clients;
    int backendPort = 0, relayPort = 0;
};

}  // namespace golf::test
