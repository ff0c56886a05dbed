// A backend on a fresh database file with a fixed clock, called without HTTP.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "services/backend/Backend.h"
#include "tests/common/ScratchDir.h"

namespace golf::backend::test {

inline std::string TempDbPath(const std::string& name) {
    const auto& dir = golf::test::ProcessScratchDir("golf-backend-test");
    auto path = dir / (name + ".db");
    // SQLite keeps its write-ahead log and shared memory beside the database; a leftover pair from
    // an earlier run must not be applied to the new file. Removing a file that does not exist is
    // not an error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    return path.string();
}

class BackendFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock.Fix(*ParseUtc("2026-03-10T08:00:00.000Z"));
        Open();
    }
    // Can be called again within a test: the path is chosen only once, so a second call builds a
    // new Backend on the same database file. The economy is copied into the options here, so a
    // changed setting takes effect only with the next call.
    void Open() {
        if (path.empty()) path = TempDbPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
        BackendOptions o;
        o.dbPath = path;
        o.seed = 7;
        o.titleData = {{"1.0.0-1-g", "v1-m1"}, {"Maintanence", "false"}};
        o.economy = economy;
        o.claimHoldWallMs = 0;  // a claim answers at once; the tests move the clock
        backend = std::make_unique<Backend>(o, clock);
    }
    void SetTime(const char* utc) { clock.Fix(*ParseUtc(utc)); }
    // Time stands still between calls; a test moves it on by hand, relative to the current fixed
    // instant.
    void Advance(int64_t ms) { clock.Fix(clock.Now() + ms); }

    // Returns the reply unchecked, so tests of refused calls use this together with ErrorCode,
    // where 0 means the reply carries no error.
    Reply Raw(const std::string& op, const nlohmann::json& args, const std::string& ticket = "", const std::string& rid = "") {
        return backend->Handle(op, ticket, rid, args.dump());
    }
    // The reply's data; fails the test on an error reply.
    nlohmann::json Ok(const std::string& op, const nlohmann::json& args, const std::string& ticket) {
        Reply r = Raw(op, args, ticket);
        EXPECT_EQ(r.http, 200) << op << " " << r.body.dump();
        return r.body.contains("data") ? r.body["data"] : nlohmann::json();
    }
    int ErrorCode(const Reply& r) { return r.body.contains("error") ? r.body["error"]["code"].get<int>() : 0; }

    struct Player {
        std::string id, ticket;
    };
    // Logs in without a ticket, since the login is what issues the one used by the player's later
    // calls.
    Player NewPlayer(const std::string& customId) {
        auto d = Ok("LoginWithCustomID", {{"CustomId", customId}, {"CreateAccount", true}}, "");
        return {d["BackendId"], d["SessionTicket"]};
    }
    // A script's FunctionResult.
    nlohmann::json Script(const Player& p, const std::string& fn, const nlohmann::json& params = nlohmann::json::object()) {
        auto d = Ok("ExecuteScript", {{"FunctionName", fn}, {"FunctionParameter", params}}, p.ticket);
        return d.is_object() ? d["FunctionResult"] : nlohmann::json();
    }
    // For result fields that hold JSON as a string, which needs a second parse. A missing key
    // throws and so fails the test.
    static nlohmann::json Text(const nlohmann::json& result, const char* key) {
        return nlohmann::json::parse(result.at(key).get<std::string>());
    }
    int64_t Balance(const Player& p, const char* code) {
        return Ok("GetUserInventory", nlohmann::json::object(), p.ticket)["VirtualCurrency"][code].get<int64_t>();
    }

    // A whole game against the computer on `map`, from the pairing to the claim after the
    // shortest game; returns the claim's reply.
    nlohmann::json PlayComputer(const Player& p, const std::string& map, bool win) {
        // Scores are stored as text. The opponent's score is the distance from 50, so it is not
        // negative: 30 gives 20, and 120 gives 70.
        int64_t score = std::stoll(Ok("GetUserData", nlohmann::json::object(), p.ticket)["Data"]["Score"]["Value"].get<std::string>());
        Script(p, "UpdateOtherPlayInfo", {{"OtherBackendId", "AIPlayer"}, {"OtherPlayerScore", std::llabs(score - 50)}, {"MapName", map}});
        Script(p, "PayToEntryFee", {{"MapName", map}});
        // Moves the clock by exactly the shortest game length, so the claim comes at the first
        // instant that length has passed. Uses the fixture's economy, which must still match the
        // one given to Open.
        Advance(economy.aiShortestGameMs);
        return Script(p, "GetRewardCoin", {{"Win", win}, {"MapName", map}});
    }

    // Pairs two players on "Pro" and pays both fees.
    void PairOnPro(const Player& a, const Player& b) {
        // Runs once from each side, so each player names the other as opponent before paying.
        for (auto [me, other] : {std::pair{a, b}, std::pair{b, a}}) {
            nlohmann::json info = Script(me, "UpdateOtherPlayInfo", {{"OtherBackendId", other.id}, {"OtherPlayerScore", 5}, {"MapName", "Pro"}});
            EXPECT_EQ(info["coin"], 500);
            EXPECT_EQ(Script(me, "PayToEntryFee", {{"MapName", "Pro"}})["coin"], -500);
            EXPECT_EQ(Script(me, "PayToEntryFee", {{"MapName", "Pro"}})["coin"], 0);  // paid once
        }
    }

    // Declared before the backend, which is built with it; members are destroyed in reverse order,
    // so the clock outlives the backend.
    Clock clock;
    EconomySettings economy;
    std::string path;
    std::unique_ptr<Backend> backend;
};

}  // namespace golf::backend::test
