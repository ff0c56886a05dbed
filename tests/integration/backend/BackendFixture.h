// One golf-backend process per test suite, reached through the client library.
#pragma once

#include "tests/integration/backend/ServerProcess.h"

namespace golf::backend::test {

using engine::backend::BackendClient;
using engine::backend::BackendError;
using engine::backend::ExecuteScriptResult;
using engine::backend::LoginResult;
using nlohmann::json;

// Tests of a suite share the server and its database, so accounts made by one test are still there
// for the next; each test therefore picks its own device or user names. The clock is also shared,
// which is why a test that stops it has to release it.
class BackendSuite : public ::testing::Test {
protected:
    static inline ServerProcess* server = nullptr;
    static void SetUpTestSuite() { server = new ServerProcess(ServerProcess::FreshDb("suite")); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server && server->Running()) << "golf-backend did not start"; }
    void TearDown() override {
        // Without the release, the next test in the suite would start at this test's stopped time.
        // A new client will do, because the admin calls here need no login.
        if (clockFixed_) {
            auto c = NewClient();
            Admin(*c, "SetClock", {{"Release", true}});
        }
    }

    std::unique_ptr<BackendClient> NewClient(double timeout = 5) {
        engine::backend::ClientSettings s;
        s.port = server->Port();
        s.timeoutSeconds = timeout;
        return std::make_unique<BackendClient>(s);
    }
    Result<json> Admin(BackendClient& c, const std::string& op, const json& body) {
        return Await<json>([&](auto ok, auto err) { c.Call("/Admin/" + op, body, ok, err); });
    }
    void SetClock(const char* utc) {
        auto c = NewClient();
        // A failed ASSERT leaves only this helper: the flag stays false and the calling test runs
        // on.
        ASSERT_TRUE(Admin(*c, "SetClock", {{"Utc", utc}}).ok());
        clockFixed_ = true;
    }
    // A new guest account logged in on `c`.
    LoginResult Guest(BackendClient& c, const std::string& device) {
        auto r = Await<LoginResult>([&](auto ok, auto err) { c.LoginWithAndroidDeviceID(device, true, true, ok, err); });
        EXPECT_TRUE(r.ok()) << (r.error ? r.error->Report() : "");
        // After a failed login the caller gets an empty result instead of a crash, and the test is
        // already marked failed.
        return r.value.value_or(LoginResult{});
    }
    ExecuteScriptResult Script(BackendClient& c, const std::string& fn, const json& params = nullptr) {
        auto r = Await<ExecuteScriptResult>([&](auto ok, auto err) { c.ExecuteScript(fn, params, true, ok, err); });
        EXPECT_TRUE(r.ok()) << fn << ": " << (r.error ? r.error->Report() : "");
        return r.value.value_or(ExecuteScriptResult{});
    }
    int64_t Coins(BackendClient& c) {
        auto r = Await<engine::backend::InventoryResult>([&](auto ok, auto err) { c.GetUserInventory(ok, err); });
        // A balance of -1 means the call failed.
        return r.ok() ? r.value->VirtualCurrency["GC"] : -1;
    }

    int64_t Score(BackendClient& c) {
        auto r = Await<engine::backend::UserDataResult>([&](auto ok, auto err) { c.GetUserData("", {"Score"}, ok, err); });
        return r.ok() && r.value->Data.count("Score") ? std::stoll(r.value->Data["Score"].Value) : -1;
    }
    // A game against the computer on "Rookie" that this player lost: settled at once.
    void LoseToComputer(BackendClient& c) {
        // Read before the match is set up, so the computer stands 40 below the player: 960 for a
        // new player's 1000.
        int64_t score = Score(c);
        Script(c, "UpdateOtherPlayInfo", {{"OtherBackendId", "AIPlayer"}, {"OtherPlayerScore", score - 40}, {"MapName", "Rookie"}});
        Script(c, "PayToEntryFee", {{"MapName", "Rookie"}});
        EXPECT_EQ(Script(c, "GetRewardCoin", {{"Win", false}, {"MapName", "Rookie"}}).Text("outcome"), "win");
    }

private:
    bool clockFixed_ = false;
};

}  // namespace golf::backend::test
