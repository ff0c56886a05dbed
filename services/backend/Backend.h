// The game backend's operations: accounts and logins, title data, user data, inventory and
// currencies, catalog, statistics and leaderboards, shared groups, friends and the script
// functions. Transport-free: HttpServer maps requests onto Handle.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <random>
#include <string>
#include <unordered_map>

#include "services/backend/Catalog.h"
#include "services/backend/Db.h"
#include "services/backend/Economy.h"
#include "services/backend/Util.h"

namespace golf::backend {

// Error codes the client reacts to, and the rest of the service's own.
enum ErrorCode : int {
    kInvalidRequest = 1000,
    kAccountNotFound = 1001,
    kLinkedAccountAlreadyClaimed = 1012,
    kInsufficientFunds = 1059,
    kSharedGroupIdInUse = 1088,
    kAccountDeleted = 1322,
    kInvalidArguments = 1100,
    kNotAuthenticated = 1101,
    kUnknownOperation = 1102,
    kUnknownFunction = 1103,
    kItemNotFound = 1104,
    kCatalogVersionNotFound = 1105,
    kSharedGroupNotFound = 1106,
    kNotAuthorized = 1107,
    kRequestTooLarge = 1108,
    kInvalidIdentity = 1109,
    kUnknownMap = 1110,
    kNotEnoughUses = 1111,
    kWrongPrice = 1112,
    kStackLimit = 1113,
    kInternalError = 1199,
};

struct ApiError {
    int http = 400;
    int code = kInvalidArguments;
    std::string message;
    bool keepChanges = false;  // the request's changes are committed although it is refused
};

struct Reply {
    int http = 200;
    nlohmann::json body;  // {"data": ...} or {"error": {"code", "name", "message"}}
    TimeMs holdUntil = 0;  // > 0: a match claim waiting for the other player until then (server clock)
};

// The backend id the client gives its computer opponent.
inline constexpr const char* kComputerPlayer = "AIPlayer";

std::string ErrorName(int code);

struct BackendOptions {
    std::string dbPath;
    nlohmann::json titleData = nlohmann::json::object();  // replaces the stored title data when not empty
    uint64_t seed = 0;                                     // 0: from the system's random source
    EconomySettings economy;
    // Rows added to the built-in catalog (tests only).
    std::vector<CatalogItem> catalogExtra;
    // Longest wall time a match claim's reply is held for the other player's claim; 0 answers
    // at once with the match still open.
    int64_t claimHoldWallMs = -1;  // -1: the economy's claim wait and one second more
};

class Backend {
public:
    static constexpr int kSchemaVersion = 5;
    static constexpr size_t kMaxBody = 256 * 1024;

    Backend(BackendOptions options, Clock& clock);
    ~Backend();

    // One client operation ("LoginWithCustomID", "ExecuteScript", ...). `ticket` is the session
    // ticket header, `requestId` the client's id of the request: a repeated id of the same
    // player returns the first reply and applies nothing twice.
    Reply Handle(const std::string& op, const std::string& ticket, const std::string& requestId,
                 const std::string& body);
    // The local identity stand-in of the social network and the game platform.
    Reply HandleIdentity(const std::string& op, const std::string& body);
    // Test administration (only reachable when the server runs with its test option).
    Reply HandleAdmin(const std::string& op, const std::string& body);

    const Catalog& GetCatalog() const { return catalog_; }
    Clock& GetClock() { return clock_; }

    struct Ctx {
        std::string playerId;
        TimeMs now = 0;
        bool mayHold = false;  // a match claim may ask for its reply to be held
        TimeMs holdUntil = 0;  // set by such a claim
    };
    using OpFn = std::function<nlohmann::json(Ctx&, const nlohmann::json&)>;
    using ScriptFn = std::function<nlohmann::json(Ctx&, const nlohmann::json&)>;

private:
    struct Op {
        bool session = true;
        bool writes = true;
        OpFn fn;
    };
    void Migrate();
    void RegisterOps();
    void RegisterScripts();
    Reply Run(const Op& op, const std::string& opName, const std::string& playerId, const std::string& requestId,
              const nlohmann::json& args, bool mayHold);
    static Reply ErrorReply(const ApiError& e);

    // Accounts and sessions.
    std::string SessionPlayer(const std::string& ticket, TimeMs now);
    nlohmann::json Login(Ctx& ctx, const std::string& kind, const std::string& extId, const nlohmann::json& args);
    std::string CreateAccount(TimeMs now);
    void Link(Ctx& ctx, const std::string& kind, const std::string& extId, bool force);
    std::string VerifyToken(const std::string& kind, const std::string& token, TimeMs now, bool oneTime);
    bool AccountExists(const std::string& playerId);

    // Data.
    std::optional<std::string> ReadOnly(const std::string& player, const std::string& key);
    void SetReadOnly(const std::string& player, const std::string& key, const std::string& value, TimeMs now);
    std::optional<std::string> UserValue(const std::string& player, const std::string& key);
    void SetUserValue(const std::string& player, const std::string& key, const std::string& value, bool isPublic,
                      TimeMs now);
    std::optional<std::string> State(const std::string& player, const std::string& key);
    void SetState(const std::string& player, const std::string& key, const std::string& value);
    nlohmann::json UserDataResult(const std::string& player, const std::vector<std::string>& keys, bool readOnly);

    // Economy.
    int64_t Balance(const std::string& player, const std::string& code);
    bool Spend(const std::string& player, const std::string& code, int64_t amount);
    void AddBalance(const std::string& player, const std::string& code, int64_t amount);
    nlohmann::json Balances(const std::string& player);
    nlohmann::json CurrencyRecord(const std::string& player, const std::string& code);
    nlohmann::json GrantItem(const std::string& player, const CatalogItem& item, int64_t count, TimeMs now);
    // Applies a bundle (rolling its drop tables) and returns the granted entries in the order
    // the client reads them.
    nlohmann::json GrantBundle(const std::string& player, const CatalogItem& bundle, TimeMs now);
    nlohmann::json BoxGrant(const std::string& player, const CatalogItem* bundle, TimeMs now);
    nlohmann::json InstanceJson(int64_t rowid);
    nlohmann::json Inventory(const std::string& player);
    int64_t Score(const std::string& player);
    void SetScore(const std::string& player, int64_t score, TimeMs now);
    void SetStatistic(const std::string& player, const std::string& name, int64_t value, bool keepMax, TimeMs now);
    // Rank buckets of the statistics (kept with every change of a row).
    static constexpr int kFineBucketShift = 4, kCoarseBucketShift = 12;
    void CountInBuckets(const std::string& name, int64_t value, int64_t delta);
    void RemoveStatistics(const std::string& player);
    // How many rows of statistic `name` rank before (value, updated, player).
    int64_t RowsRankedBefore(const std::string& name, int64_t value, int64_t updated, const std::string& player);
    const CatalogItem& RequireBundle(int row) const;
    void CheckCatalogVersion(const nlohmann::json& args, const char* key);
    // The "upgradelevel" of the player's driver `itemId`; "1" when not owned or not set.
    std::string DriverLevel(const std::string& player, const std::string& itemId);
    void WriteDriverLevel(const std::string& player, TimeMs now);

    // Script functions (Scripts.cpp).
    nlohmann::json ScriptRewardBox(Ctx& ctx, const nlohmann::json& a);
    nlohmann::json ScriptGetRewardBox(Ctx& ctx, const nlohmann::json& a);
    nlohmann::json ScriptSingleRewardCoin(Ctx& ctx, const nlohmann::json& a);
    nlohmann::json ScriptShopList(Ctx& ctx, const nlohmann::json& a);
    nlohmann::json ScriptBuyEvaluateRandom(Ctx& ctx, const nlohmann::json& a);
    nlohmann::json ScriptBuyVirtualCurrency(Ctx& ctx, const nlohmann::json& a);
    nlohmann::json ScriptItemUpgrade(Ctx& ctx, const nlohmann::json& a);
    nlohmann::json ScriptUpdateOtherPlayInfo(Ctx& ctx, const nlohmann::json& a);
    nlohmann::json ScriptPayEntryFee(Ctx& ctx, const nlohmann::json& a);
    nlohmann::json ScriptRewardCoin(Ctx& ctx, const nlohmann::json& a, bool withBox);
    nlohmann::json ScriptReturnEntryFee(Ctx& ctx, const nlohmann::json& a, bool disconnect);
    nlohmann::json ScriptAddRewardPoint(Ctx& ctx, const nlohmann::json& a);
    nlohmann::json AddSlotBox(Ctx& ctx, bool consumeCredit);
    nlohmann::json SlotUserData(const std::string& player);
    struct MatchRow {
        int64_t id = 0;
        std::string a, b, map, state, claimA, claimB;
        int64_t fee = 0, pot = 0, aiScore = 0;
        bool paidA = false, paidB = false;
        TimeMs claimed = 0, paidAtA = 0;
    };
    std::optional<int64_t> OpenMatch(const std::string& player, const std::string& map);
    MatchRow LoadMatch(int64_t id);
    nlohmann::json MatchOutcome(const std::string& player, int64_t matchId);
    nlohmann::json Claim(Ctx& c, const std::string& map, const std::string& claim);
    void SettleMatch(int64_t matchId, const std::string& outcome, const std::string& winner, TimeMs now);
    void SettleFromClaims(const MatchRow& m, TimeMs now);
    void SettleLeftMatch(int64_t matchId, TimeMs now);
    void CountResult(const std::string& player, bool win, TimeMs now);
    // Settles the matches whose lone claim has waited its time; returns how many.
    int SettleOverdueClaims(TimeMs now);

    BackendOptions options_;
    Clock& clock_;
    Db db_;
    SecretKey secrets_;
    Catalog catalog_;
    std::mt19937_64 rng_;

    // Every database step runs on one thread. It takes the requests waiting at that moment
    // into one immediate transaction, each inside a savepoint of its own (a refused request
    // rolls back only its own changes), commits once, and only then answers them all: a
    // reply is never sent for a change that is not on disk in the WAL.
    Reply Submit(const std::string& label, std::function<Reply()> work);
    void DbLoop();
    Reply RunTask(const std::string& label, const std::function<Reply()>& work);
    struct Task {
        std::string label;
        std::function<Reply()> work;
        std::promise<Reply> done;
    };
    std::mutex queueMutex_;
    std::condition_variable queueWake_;
    std::deque<Task*> queue_;
    bool settledInBatch_ = false;  // a match was settled by the batch running now
    // Held claims wait here for a settlement or a clock change.
    std::mutex holdMutex_;
    std::condition_variable holdWake_;
    uint64_t holdGeneration_ = 0;
    static constexpr int kMaxHeldClaims = 256;
    std::atomic<int> heldClaims_{0};
    void WakeHeldClaims();
    bool dbStopping_ = false;
    std::thread dbThread_;
    std::unordered_map<std::string, Op> ops_;
    std::unordered_map<std::string, ScriptFn> scripts_;
    // Sessions already checked, by ticket hash: saves a query on every call. Only this process
    // writes sessions, and an account's deletion clears the cache.
    struct CachedSession {
        std::string player;
        TimeMs expires = 0;
    };
    std::unordered_map<std::string, CachedSession> sessionCache_;
    // Copies the WAL into the database file from a connection of its own, so that no request
    // waits for a checkpoint's disk flush.
    void Checkpointer();
    // Removes what is no longer needed (replies older than the request log keeps them, expired
    // sessions, identity tokens and auth codes, old settled matches) and settles claims whose
    // wait has ended. Runs on the database thread, asked by the checkpoint thread.
    void Prune();
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::thread checkpointer_;
};

// Argument readers: a missing required key, a wrong type or a key not in `allowed` is an
// InvalidArguments error naming the key.
void CheckKeys(const nlohmann::json& args, std::initializer_list<const char*> allowed);
std::string ArgStr(const nlohmann::json& args, const char* key, bool required = true, size_t maxLen = 256);
int64_t ArgInt(const nlohmann::json& args, const char* key, bool required = true, int64_t def = 0);
bool ArgBool(const nlohmann::json& args, const char* key, bool def = false);
// A key or id of 1 to 128 characters without control characters.
bool ValidKey(const std::string& s);
// User-data keys only the server writes (the score, the presence and the match record: "Score",
// "PlayerState", "Win", "Lose", "WinningStreak", "BestLongHit", "BestAddOn"): clients read but
// never set them. "driverUpgradeLevel" is the server's too; a client's value of it is ignored.
bool ServerOwnedKey(const std::string& key);
// One line on standard error with the "[Backend]" tag.
void LogLine(const std::string& line);
[[noreturn]] void Fail(int code, const std::string& message, int http = 400);

}  // namespace golf::backend
