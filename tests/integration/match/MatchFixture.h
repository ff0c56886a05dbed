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

#include "tests/integration/common/AdminCall.h"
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
            GOLF_BACKEND_BIN, "--port", "0", "--data-dir", root + "/backend", "--seed", "7", "--test-clock"});
        backendPort = golf::test::WaitListeningPort(*backend);
        ASSERT_NE(backendPort, 0) << "golf-backend did not start";
        relay = std::make_unique<ChildProcess>(
            std::vector<std::string>{GOLF_RELAY_BIN, "--port", "0", "--timeout-ms", "3000"});
        relayPort = golf::test::WaitListeningPort(*relay);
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

    // Two clients of one kind of match played to their homes: "first" makes the room, "second"
    // joins it; their event lines.
    void PlayPair(const std::string& match, const std::string& firstPlan, const std::string& secondPlan,
                  std::vector<json>& a, std::vector<json>& b, const std::vector<std::string>& firstExtra = {},
                  const std::vector<std::string>& secondExtra = {}) {
        ChildProcess& first = Client("first", match, firstPlan, firstExtra);
        ASSERT_NE(first.WaitLine("\"created\"", 30), "") << "the first client made no room";
        ChildProcess& second = Client("second", match, secondPlan, secondExtra);
        ASSERT_NE(first.WaitLine("\"home\"", 140), "") << "the first client did not get home" << Tail(first);
        ASSERT_NE(second.WaitLine("\"home\"", 90), "") << "the second client did not get home" << Tail(second);
        a = Events(first);
        b = Events(second);
    }

    // The last lines a client printed, for a failure's message.
    static std::string Tail(ChildProcess& p, size_t count = 12) {
        const auto& lines = p.Poll();
        std::string out;
        for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
            out += "\n  " + lines[i].substr(0, 240);
        return out;
    }

    // Both machines saw the same four turns (golfer, distance, surface, wind) in the same order,
    // each played only its own, and their results are mirrored: the first client won.
    static void ExpectMirroredRound(const std::vector<json>& a, const std::vector<json>& b) {
        auto endsA = OfKind(a, "turnEnd"), endsB = OfKind(b, "turnEnd");
        ASSERT_EQ(endsA.size(), 4u);
        ASSERT_EQ(endsB.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(endsA[i]["golferId"], endsB[i]["golferId"]) << "turn " << i + 1;
            EXPECT_EQ(endsA[i]["distance"], endsB[i]["distance"]) << "turn " << i + 1;
            EXPECT_EQ(endsA[i]["surface"], endsB[i]["surface"]) << "turn " << i + 1;
        }
        // The golfers take turns, and each machine played only its own.
        EXPECT_NE(endsA[0]["golferId"], endsA[1]["golferId"]);
        EXPECT_EQ(OfKind(a, "shot").size(), 2u);
        EXPECT_EQ(OfKind(b, "shot").size(), 2u);
        // Both saw the same wind at every turn.
        auto startsA = OfKind(a, "turnStart"), startsB = OfKind(b, "turnStart");
        ASSERT_EQ(startsA.size(), 4u);
        ASSERT_EQ(startsB.size(), 4u);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(startsA[i]["wind"], startsB[i]["wind"]) << "turn " << i + 1;

        auto endA = OfKind(a, "gameEnd"), endB = OfKind(b, "gameEnd");
        ASSERT_EQ(endA.size(), 1u);
        ASSERT_EQ(endB.size(), 1u);
        EXPECT_EQ(endA[0]["my"], endB[0]["other"]);
        EXPECT_EQ(endA[0]["other"], endB[0]["my"]);
        EXPECT_GT(endA[0]["my"].get<double>(), endA[0]["other"].get<double>());
        EXPECT_TRUE(endA[0]["isMyWin"].get<bool>());
        EXPECT_FALSE(endB[0]["isMyWin"].get<bool>());
    }

    // The account of client `name` as the backend keeps it, read by signing in again from that
    // client's data folder (`golf --until home`): its coins and score. `--login guest` as
    // `options` signs a new folder in as a new guest.
    json AccountAtHome(const std::string& name, const std::string& options = "") {
        CommandRun run = RunCommand(std::string(GOLF_CLIENT_BIN) + " --headless --until home --backend 127.0.0.1:" +
                                    std::to_string(backendPort) + " --data-dir " + root + "/" + name +
                                    (options.empty() ? "" : " " + options));
        EXPECT_EQ(run.code, 0) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
        auto j = json::parse(run.out, nullptr, false);
        return j.is_discarded() ? json::object() : j;
    }

    // A starting state set on the backend (balances, ...): an administration call.
    bool Admin(const std::string& op, const json& body) { return AdminCall(backendPort, op, body); }

    std::string root;
    std::unique_ptr<ChildProcess> backend, relay;
    std::vector<std::unique_ptr<ChildProcess>> clients;
    int backendPort = 0, relayPort = 0;
};

}  // namespace golf::test
