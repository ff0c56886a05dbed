// A backend on a fresh database file with a fixed clock, called without HTTP.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "services/backend/Backend.h"

namespace golf::backend::test {

inline std::string TempDbPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("golf-backend-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / (name + ".db");
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    return path.string();
}

class BackendFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock.Fix(*ParseUtc("2026-03-10T08:00:00.000Z"));
        Open();
    }
    void Open() {
        if (path.empty()) path = TempDbPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
        BackendOptions o;
        o.dbPath = path;
        o.seed = 7;
        o.titleData = {{"1.0.0-1-g", "v1-m1"}, {"Maintanence", "false"}};
        o.economy = economy;
        backend = std::make_unique<Backend>(o, clock);
    }
    void SetTime(const char* utc) { clock.Fix(*ParseUtc(utc)); }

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
    Player NewPlayer(const std::string& customId) {
        auto d = Ok("LoginWithCustomID", {{"CustomId", customId}, {"CreateAccount", true}}, "");
        return {d["BackendId"], d["SessionTicket"]};
    }
    // A script's FunctionResult.
    nlohmann::json Script(const Player& p, const std::string& fn, const nlohmann::json& params = nlohmann::json::object()) {
        auto d = Ok("ExecuteScript", {{"FunctionName", fn}, {"FunctionParameter", params}}, p.ticket);
        return d.is_object() ? d["FunctionResult"] : nlohmann::json();
    }
    static nlohmann::json Text(const nlohmann::json& result, const char* key) {
        return nlohmann::json::parse(result.at(key).get<std::string>());
    }
    int64_t Balance(const Player& p, const char* code) {
        return Ok("GetUserInventory", nlohmann::json::object(), p.ticket)["VirtualCurrency"][code].get<int64_t>();
    }

    Clock clock;
    EconomySettings economy;
    std::string path;
    std::unique_ptr<Backend> backend;
};

}  // namespace golf::backend::test
