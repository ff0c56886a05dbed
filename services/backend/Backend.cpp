/*
 * Answers named operations for players from an SQLite database. Handle checks a request on the
 * caller's thread, then Submit queues the work and blocks until the database thread has run it.
 * That thread runs tasks in batches, with a savepoint per task inside one transaction, and answers
 * after the commit, so a successful reply reports stored changes. A second thread prunes old rows
 * through the same queue and checkpoints the log over its own connection. The session cache has no
 * lock and must be touched from the database thread alone.
 */
#include "services/backend/Backend.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace golf::backend {

using nlohmann::json;

namespace {

// Databases past version 1 do not run this text again, so a table change belongs in a new step,
// not here. The CHECK clauses make SQLite refuse negative balances and credits. The
// statistics_rank index follows the ranking order: higher value, then earlier update, then player
// id.
const char* kSchemaV1 = R"SQL(
CREATE TABLE accounts (player_id TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '',
  avatar_url TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL, last_login INTEGER NOT NULL,
  deleted INTEGER NOT NULL DEFAULT 0);
CREATE TABLE identities (kind TEXT NOT NULL, ext_id TEXT NOT NULL, player_id TEXT NOT NULL,
  PRIMARY KEY (kind, ext_id));
CREATE INDEX identities_player ON identities (player_id);
CREATE TABLE sessions (ticket_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires INTEGER NOT NULL);
CREATE TABLE title_data (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE user_data (player_id TEXT NOT NULL, ro INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
  public INTEGER NOT NULL, updated INTEGER NOT NULL, PRIMARY KEY (player_id, ro, key));
CREATE TABLE player_state (player_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY (player_id, key));
CREATE TABLE currencies (player_id TEXT NOT NULL, code TEXT NOT NULL, balance INTEGER NOT NULL CHECK (balance >= 0),
  PRIMARY KEY (player_id, code));
CREATE TABLE inventory (instance_id TEXT PRIMARY KEY, player_id TEXT NOT NULL, item_id TEXT NOT NULL,
  item_class TEXT NOT NULL, remaining_uses INTEGER, custom_data TEXT NOT NULL DEFAULT '{}', created INTEGER NOT NULL);
CREATE INDEX inventory_player ON inventory (player_id, item_id);
CREATE TABLE statistics (player_id TEXT NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL,
  updated INTEGER NOT NULL, PRIMARY KEY (player_id, name));
CREATE INDEX statistics_rank ON statistics (name, value DESC, updated, player_id);
CREATE TABLE shared_groups (group_id TEXT PRIMARY KEY, owner TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE shared_group_members (group_id TEXT NOT NULL, player_id TEXT NOT NULL, PRIMARY KEY (group_id, player_id));
CREATE TABLE shared_group_data (group_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
  updated INTEGER NOT NULL, PRIMARY KEY (group_id, key));
CREATE TABLE identity_users (kind TEXT NOT NULL, user_id TEXT NOT NULL, salt TEXT NOT NULL, password_hash TEXT NOT NULL,
  name TEXT NOT NULL, PRIMARY KEY (kind, user_id));
CREATE TABLE identity_friends (user_id TEXT NOT NULL, friend_id TEXT NOT NULL, PRIMARY KEY (user_id, friend_id));
CREATE TABLE identity_tokens (token_hash TEXT PRIMARY KEY, kind TEXT NOT NULL, user_id TEXT NOT NULL,
  expires INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE matches (id INTEGER PRIMARY KEY AUTOINCREMENT, player_a TEXT NOT NULL, player_b TEXT NOT NULL,
  map TEXT NOT NULL, fee INTEGER NOT NULL, pot INTEGER NOT NULL, ai_score INTEGER NOT NULL DEFAULT 0,
  state TEXT NOT NULL DEFAULT 'open', outcome TEXT NOT NULL DEFAULT '', winner TEXT NOT NULL DEFAULT '',
  paid_a INTEGER NOT NULL DEFAULT 0, paid_b INTEGER NOT NULL DEFAULT 0,
  claim_a TEXT NOT NULL DEFAULT '', claim_b TEXT NOT NULL DEFAULT '',
  delta_a INTEGER NOT NULL DEFAULT 0, delta_b INTEGER NOT NULL DEFAULT 0,
  reported_a INTEGER NOT NULL DEFAULT 0, reported_b INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL, settled INTEGER NOT NULL DEFAULT 0);
CREATE INDEX matches_a ON matches (player_a, state);
CREATE INDEX matches_b ON matches (player_b, state);
CREATE TABLE credits (player_id TEXT NOT NULL, kind TEXT NOT NULL, count INTEGER NOT NULL CHECK (count >= 0),
  PRIMARY KEY (player_id, kind));
CREATE TABLE request_log (player_id TEXT NOT NULL, request_id TEXT NOT NULL, reply TEXT NOT NULL,
  created INTEGER NOT NULL, PRIMARY KEY (player_id, request_id));
)SQL";

// Version 2: match claims and their wait, fee times, statistics allowed by settled matches;
// indexes for pruning; the password scheme of each sign-in user ("sha256": salt + password of
// the first schema, rehashed with crypto_pwhash at the next sign-in).
const char* kSchemaV2 = R"SQL(
ALTER TABLE matches ADD COLUMN claimed INTEGER NOT NULL DEFAULT 0;
ALTER TABLE matches ADD COLUMN paid_at_a INTEGER NOT NULL DEFAULT 0;
ALTER TABLE matches ADD COLUMN paid_at_b INTEGER NOT NULL DEFAULT 0;
ALTER TABLE matches ADD COLUMN stats_a INTEGER NOT NULL DEFAULT 0;
ALTER TABLE matches ADD COLUMN stats_b INTEGER NOT NULL DEFAULT 0;
CREATE INDEX matches_due ON matches (state, claimed);
CREATE INDEX request_log_created ON request_log (created);
CREATE INDEX sessions_expires ON sessions (expires);
CREATE INDEX identity_tokens_expires ON identity_tokens (expires);
ALTER TABLE identity_users ADD COLUMN scheme TEXT NOT NULL DEFAULT 'sha256';
DELETE FROM statistics WHERE player_id IN (SELECT player_id FROM accounts WHERE deleted = 1);
)SQL";

// Version 3: session tickets and identity tokens are stored as keyed hashes (crypto_generichash
// with the server's key). Plain hashes cannot be converted: those sessions and tokens end, and
// their clients log in again.
const char* kSchemaV3 = R"SQL(
DELETE FROM sessions;
DELETE FROM identity_tokens;
)SQL";

// Version 4: settled matches found by their age, for pruning.
const char* kSchemaV4 = R"SQL(
CREATE INDEX matches_settled ON matches (state, settled);
)SQL";

// Version 5: per statistic, the number of rows in each value bucket (fine: 16 values, coarse:
// 4096), so that a player's place costs a few bucket sums and a short count.
const char* kSchemaV5 = R"SQL(
CREATE TABLE stat_buckets (name TEXT NOT NULL, level INTEGER NOT NULL, bucket INTEGER NOT NULL, n INTEGER NOT NULL,
  PRIMARY KEY (name, level, bucket));
INSERT INTO stat_buckets (name, level, bucket, n) SELECT name, 0, value >> 4, COUNT(*) FROM statistics GROUP BY 1, 3;
INSERT INTO stat_buckets (name, level, bucket, n) SELECT name, 1, value >> 12, COUNT(*) FROM statistics GROUP BY 1, 3;
)SQL";

}  // namespace

std::string ErrorName(int code) {
    switch (code) {
        case kInvalidRequest: return "InvalidRequest";
        case kAccountNotFound: return "AccountNotFound";
        case kLinkedAccountAlreadyClaimed: return "LinkedAccountAlreadyClaimed";
        case kInsufficientFunds: return "InsufficientFunds";
        case kSharedGroupIdInUse: return "SharedGroupIdInUse";
        case kAccountDeleted: return "AccountDeleted";
        case kInvalidArguments: return "InvalidArguments";
        case kNotAuthenticated: return "NotAuthenticated";
        case kUnknownOperation: return "UnknownOperation";
        case kUnknownFunction: return "UnknownFunction";
        case kItemNotFound: return "ItemNotFound";
        case kCatalogVersionNotFound: return "CatalogVersionNotFound";
        case kSharedGroupNotFound: return "SharedGroupNotFound";
        case kNotAuthorized: return "NotAuthorized";
        case kRequestTooLarge: return "RequestTooLarge";
        case kInvalidIdentity: return "InvalidIdentity";
        case kUnknownMap: return "UnknownMap";
        case kNotEnoughUses: return "NotEnoughUses";
        case kWrongPrice: return "WrongPrice";
        case kStackLimit: return "StackLimit";
        default: return "InternalError";
    }
}

// Does not return, so callers need no branch after it. RunTask turns the throw into an error reply
// and undoes the task's changes; outside a task, Handle catches it.
void Fail(int code, const std::string& message, int http) { throw ApiError{http, code, message}; }

// Refuses at the first field not listed. Missing fields pass here and are left to the Arg helpers.
void CheckKeys(const json& args, std::initializer_list<const char*> allowed) {
    for (auto it = args.begin(); it != args.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) Fail(kInvalidArguments, "unknown field '" + it.key() + "'");
    }
}

// Null counts as absent. An absent optional field gives an empty string, so callers cannot tell it
// from one sent empty. The limit counts bytes, and a string of exactly maxLen passes.
std::string ArgStr(const json& args, const char* key, bool required, size_t maxLen) {
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) {
        if (required) Fail(kInvalidArguments, std::string("missing field '") + key + "'");
        return {};
    }
    if (!it->is_string()) Fail(kInvalidArguments, std::string("field '") + key + "' must be a string");
    const std::string& s = it->get_ref<const std::string&>();
    if (s.size() > maxLen) Fail(kInvalidArguments, std::string("field '") + key + "' is too long");
    return s;
}

int64_t ArgInt(const json& args, const char* key, bool required, int64_t def) {
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) {
        if (required) Fail(kInvalidArguments, std::string("missing field '") + key + "'");
        return def;
    }
    // A number written as 3.0 is refused too, because the JSON library holds it as floating point.
    if (!it->is_number_integer()) Fail(kInvalidArguments, std::string("field '") + key + "' must be an integer");
    return it->get<int64_t>();
}

bool ArgBool(const json& args, const char* key, bool def) {
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) return def;
    if (!it->is_boolean()) Fail(kInvalidArguments, std::string("field '") + key + "' must be a boolean");
    return it->get<bool>();
}

// Accepts 1 to 128 bytes without control characters. The cast matters where char is signed: UTF-8
// bytes from 0x80 up would compare as negative and be refused.
bool ValidKey(const std::string& s) {
    if (s.empty() || s.size() > 128) return false;
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

bool ServerOwnedKey(const std::string& key) {
    static const char* kKeys[] = {"Score", "PlayerState", "Win", "Lose", "WinningStreak", "BestLongHit", "BestAddOn"};
    return std::any_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; });
}

void LogLine(const std::string& line) {
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    std::cerr << "[Backend] " << line << std::endl;
}

Backend::Backend(BackendOptions options, Clock& clock)
    : options_(std::move(options)), clock_(clock), db_(options_.dbPath), secrets_(options_.dbPath + ".key"),
      catalog_(BuildCatalogFromTables(options_.catalogExtra)) {
    // A seed of 0 asks for a random one; any other value makes the generator's sequence
    // repeatable.
    rng_.seed(options_.seed ? options_.seed : std::random_device{}());
    Migrate();
    // Configured title data replaces the stored set whole, in one transaction; an empty
    // configuration leaves the stored set alone. Strings are stored bare, other values as their
    // JSON text.
    if (!options_.titleData.empty()) {
        Transaction tx(db_);
        db_.Exec("DELETE FROM title_data");
        for (auto it = options_.titleData.begin(); it != options_.titleData.end(); ++it) {
            std::string v = it->is_string() ? it->get<std::string>() : it->dump();
            db_.Prepare("INSERT INTO title_data (key, value) VALUES (?, ?)").Bind(1, it.key()).Bind(2, v).Exec();
        }
        tx.Commit();
    }
    RegisterOps();
    RegisterScripts();
    // Commits on this connection then do not stop to copy the log into the database; the
    // Checkpointer thread does that instead.
    db_.Exec("PRAGMA wal_autocheckpoint=0");
    // The threads start last, because they use the migrated schema and db_ must no longer be in
    // use by this thread once DbLoop owns it.
    checkpointer_ = std::thread([this] { Checkpointer(); });
    dbThread_ = std::thread([this] { DbLoop(); });
}

// Stops the database thread first. DbLoop empties its queue before it ends, so callers already
// waiting, including a Prune on the checkpointer thread, get their answer, and later calls to
// Submit are refused. Joining the checkpointer second lets its final checkpoint see the last
// commit.
Backend::~Backend() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        dbStopping_ = true;
    }
    queueWake_.notify_all();
    if (dbThread_.joinable()) dbThread_.join();
    {
        std::lock_guard<std::mutex> lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_all();
    if (checkpointer_.joinable()) checkpointer_.join();
}

// The queue holds a pointer to a Task on this stack, so the function must not return before the
// reply is there. It must not be called from the database thread, which would wait for itself.
Reply Backend::Submit(const std::string& label, std::function<Reply()> work) {
    Task task{label, std::move(work), {}};
    std::future<Reply> reply = task.done.get_future();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Tested under the lock that also guards the push, so no task can enter after DbLoop has
        // found the queue empty and ended.
        if (dbStopping_) return ErrorReply({503, kInternalError, "the server is stopping"});
        queue_.push_back(&task);
    }
    queueWake_.notify_one();
    return reply.get();
}

// Takes up to 256 waiting tasks into one transaction, so that they share the cost of a commit.
// Replies are held back until the commit is done; if it fails, the whole batch is answered with an
// error, including tasks that had succeeded.
void Backend::DbLoop() {
    constexpr size_t kMaxBatch = 256;
    for (;;) {
        std::vector<Task*> batch;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueWake_.wait(lock, [&] { return dbStopping_ || !queue_.empty(); });
            // Reached with an empty queue only when stopping; tasks still queued at that point are
            // run first.
            if (queue_.empty()) return;
            while (!queue_.empty() && batch.size() < kMaxBatch) {
                batch.push_back(queue_.front());
                queue_.pop_front();
            }
        }
        std::vector<Reply> replies;
        replies.reserve(batch.size());
        bool ok = true;
        try {
            db_.Prepare("BEGIN IMMEDIATE").Exec();
        } catch (const std::exception& e) {
            LogLine(std::string("cannot begin a transaction: ") + e.what());
            ok = false;
        }
        for (Task* t : batch)
            replies.push_back(ok ? RunTask(t->label, t->work) : ErrorReply({500, kInternalError, "internal error"}));
        if (ok) {
            try {
                db_.Prepare("COMMIT").Exec();
            } catch (const std::exception& e) {
                LogLine(std::string("commit failed: ") + e.what());
                try {
                    db_.Exec("ROLLBACK");
                } catch (...) {
                }
                // Entries cached during the batch may describe sessions that were never stored.
                sessionCache_.clear();
                for (auto& r : replies) r = ErrorReply({500, kInternalError, "internal error"});
            }
        }
        bool settled = settledInBatch_;
        settledInBatch_ = false;
        // Setting the value frees the caller, whose stack holds the Task, so batch[i] must not be
        // used after it.
        for (size_t i = 0; i < batch.size(); ++i) batch[i]->done.set_value(std::move(replies[i]));
        if (settled) WakeHeldClaims();
    }
}

void Backend::WakeHeldClaims() {
    {
        // The count changes under the lock, so a waiter in Handle cannot miss it between testing
        // the count and going to sleep.
        std::lock_guard<std::mutex> lock(holdMutex_);
        ++holdGeneration_;
    }
    holdWake_.notify_all();
}

// Wraps one task in a savepoint, so that its failure undoes its own changes and leaves the rest of
// the batch intact. ROLLBACK TO keeps the savepoint open, which is why undo also releases it.
Reply Backend::RunTask(const std::string& label, const std::function<Reply()>& work) {
    db_.Prepare("SAVEPOINT request").Exec();
    auto undo = [&] {
        db_.Prepare("ROLLBACK TO request").Exec();
        db_.Prepare("RELEASE request").Exec();
    };
    try {
        Reply r = work();
        db_.Prepare("RELEASE request").Exec();
        return r;
    } catch (const ApiError& e) {
        // Some refusals must leave a trace, such as the freed identity in Login; these set
        // keepChanges and are committed with the batch.
        if (e.keepChanges) db_.Prepare("RELEASE request").Exec();
        else undo();
        LogLine(label + " refused: " + ErrorName(e.code) + " " + e.message);
        return ErrorReply(e);
    } catch (const std::exception& e) {
        undo();
        // A session looked up during the failed request may have been rolled back with it.
        sessionCache_.clear();
        LogLine(label + " failed: " + e.what());
        return ErrorReply({500, kInternalError, "internal error"});
    }
}

// Runs about every 200 ms on its own connection. Deleting rows still goes through the database
// thread by way of Prune; only the checkpoint is made here.
void Backend::Checkpointer() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(options_.dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        if (db) sqlite3_close(db);
        return;
    }
    sqlite3_busy_timeout(db, 100);
    // A connection that has not read the database yet does not know it is in WAL mode, and its
    // checkpoints would copy nothing.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    std::unique_lock<std::mutex> lock(checkpointMutex_);
    while (!stopping_) {
        checkpointWake_.wait_for(lock, std::chrono::milliseconds(200));
        if (stopping_) break;
        // Prune waits for the database thread, and the destructor needs this mutex to set
        // stopping_, so it is not held during the work.
        lock.unlock();
        Prune();
        // PASSIVE never blocks a writer; what it cannot copy now it copies next time.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    lock.unlock();
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_close(db);
}

// Brings the schema to the current version when the server starts. The version number is written
// in the same transaction as its step, so an interrupted step leaves the old version and runs
// again at the next start. A new database begins at 0 and passes through all five steps.
void Backend::Migrate() {
    int64_t v = db_.UserVersion();
    if (v > kSchemaVersion) throw DbError("database schema " + std::to_string(v) + " is newer than this server");
    // Each step moves the schema one version up inside one transaction; later versions add
    // their step below.
    if (v < 1) {
        Transaction tx(db_);
        db_.Exec(kSchemaV1);
        db_.SetUserVersion(1);
        tx.Commit();
        v = 1;
    }
    if (v < 2) {
        Transaction tx(db_);
        Stmt& n = db_.Prepare("SELECT COUNT(*) FROM identity_users");
        int64_t users = n.Step() ? n.Int(0) : 0;
        n.Reset();
        db_.Exec(kSchemaV2);
        db_.SetUserVersion(2);
        tx.Commit();
        v = 2;
        if (users > 0)
            LogLine("database schema 1 moved to 2: the passwords of " + std::to_string(users) +
                    " sign-in users are rehashed at their next sign-in");
    }
    if (v < 3) {
        Transaction tx(db_);
        Stmt& n = db_.Prepare("SELECT (SELECT COUNT(*) FROM sessions) + (SELECT COUNT(*) FROM identity_tokens)");
        int64_t ended = n.Step() ? n.Int(0) : 0;
        n.Reset();
        db_.Exec(kSchemaV3);
        db_.SetUserVersion(3);
        tx.Commit();
        if (ended > 0)
            LogLine("database schema moved to 3: " + std::to_string(ended) +
                    " sessions and tokens stored as plain hashes ended; their clients log in again");
        v = 3;
    } else if (secrets_.Fresh()) {
        // Logged only for a database already at version 3 or later; an older one has just lost its
        // sessions and tokens in the step above. Hashes made with the old key no longer match what
        // HashHex gives.
        LogLine("no key file beside the database: a new key was made, and the sessions and tokens of the old one end");
    }
    if (v < 4) {
        Transaction tx(db_);
        db_.Exec(kSchemaV4);
        db_.SetUserVersion(4);
        tx.Commit();
    }
    if (v < 5) {
        Transaction tx(db_);
        db_.Exec(kSchemaV5);
        db_.SetUserVersion(5);
        tx.Commit();
    }
}

void Backend::Prune() {
    // Runs as one task on the database thread. Rows beyond the 5000 of a slice wait for later
    // passes. The request log cutoff matches the one in Run, so a row deleted here would no longer
    // have been replayed.
    Submit("prune", [this] {
        TimeMs now = clock_.Now();
        const auto& e = options_.economy;
        // In slices, so that one pass never holds the database thread for long.
        db_.Prepare("DELETE FROM request_log WHERE rowid IN (SELECT rowid FROM request_log WHERE created <= ? LIMIT 5000)")
            .Bind(1, now - e.requestLogMs).Exec();
        db_.Prepare("DELETE FROM sessions WHERE rowid IN (SELECT rowid FROM sessions WHERE expires <= ? LIMIT 5000)")
            .Bind(1, now).Exec();
        db_.Prepare("DELETE FROM identity_tokens WHERE rowid IN (SELECT rowid FROM identity_tokens WHERE expires <= ? LIMIT 5000)")
            .Bind(1, now).Exec();
        db_.Prepare("DELETE FROM matches WHERE id IN (SELECT id FROM matches WHERE state = 'settled' AND settled <= ? LIMIT 5000)")
            .Bind(1, now - e.settledMatchKeepMs).Exec();
        if (int n = SettleOverdueClaims(now); n > 0)
            LogLine("settled " + std::to_string(n) + " matches whose lone claim waited its time");
        return Reply{};
    });
}

Reply Backend::ErrorReply(const ApiError& e) {
    Reply r;
    r.http = e.http;
    r.body = {{"error", {{"code", e.code}, {"name", ErrorName(e.code)}, {"message", e.message}}}};
    return r;
}

// Checks size, operation, JSON and request id on the caller's thread, so bad requests cost the
// database thread nothing. An empty body counts as an empty object. A reply with holdUntil set is
// not final: the same work is then submitted again until it gives a final one.
Reply Backend::Handle(const std::string& op, const std::string& ticket, const std::string& requestId,
                      const std::string& body) {
    try {
        if (body.size() > kMaxBody) Fail(kRequestTooLarge, "request body too large", 413);
        auto it = ops_.find(op);
        if (it == ops_.end()) Fail(kUnknownOperation, "unknown operation '" + op + "'", 404);
        json args = body.empty() ? json::object() : json::parse(body, nullptr, false);
        if (args.is_discarded()) Fail(kInvalidRequest, "malformed JSON");
        if (!args.is_object()) Fail(kInvalidRequest, "the request must be a JSON object");
        if (requestId.size() > 64) Fail(kInvalidRequest, "request id too long");
        const Op& o = it->second;
        bool mayHold = true;
        // Captures by reference, which holds because Submit blocks until the work has run, and
        // which lets a rerun see a changed mayHold. The session is looked up inside the task,
        // since its cache belongs to the database thread, and again on a rerun.
        auto work = [&, this] {
            std::string player = o.session ? SessionPlayer(ticket, clock_.Now()) : std::string();
            return Run(o, op, player, requestId, args, mayHold);
        };
        // A negative option derives the bound from the claim wait, so a wait of 5000 ms gives
        // 6000; zero turns holding off.
        int64_t holdWall = options_.claimHoldWallMs >= 0 ? options_.claimHoldWallMs
                                                         : options_.economy.claimWaitMs + 1000;
        mayHold = holdWall > 0;
        // The settlements counted before the claim runs: one that lands between the claim and
        // the wait below (the other player's claim a moment later) wakes it at once.
        uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> lock(holdMutex_);
            seen = holdGeneration_;
        }
        Reply r = Submit(op, work);
        if (r.holdUntil == 0) return r;
        // Held claims are bounded: past the bound a claim is answered at once, still open.
        struct Held {
            std::atomic<int>& n;
            explicit Held(std::atomic<int>& c) : n(c) { ++n; }
            ~Held() { --n; }
        } held(heldClaims_);
        // The count includes this request. A bound of 0 makes the first pass of the loop below its
        // last, which reruns the work with holding forbidden.
        if (held.n.load() > kMaxHeldClaims) holdWall = 0;
        // A match claim waits for the other player's claim, a settlement or its time: it runs
        // again whenever a match was settled or the clock has passed its wait. The wait is on the
        // server's clock, bounded by wall time for a clock a test has stopped.
        auto wallEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdWall);
        std::unique_lock<std::mutex> lock(holdMutex_);
        // Wakes at least every 50 ms and goes back to sleep if nothing was settled and the wait on
        // the server's clock is not over. With a wall bound of 6000 ms, a claim that nothing
        // settles while the clock stands still is run a last time after about 6 s.
        while (r.holdUntil > 0) {
            bool last = std::chrono::steady_clock::now() >= wallEnd;
            if (!last) {
                holdWake_.wait_for(lock, std::chrono::milliseconds(50));
                if (holdGeneration_ == seen && clock_.Now() < r.holdUntil) continue;
                seen = holdGeneration_;
            }
            // The database thread takes holdMutex_ in WakeHeldClaims; keeping it locked across
            // Submit would leave the two threads waiting for each other.
            lock.unlock();
            mayHold = !last;
            r = Submit(op, work);
            lock.lock();
        }
        return r;
    } catch (const ApiError& e) {
        LogLine(op + " refused: " + ErrorName(e.code) + " " + e.message);
        return ErrorReply(e);
    } catch (const std::exception& e) {
        LogLine(op + " failed: " + e.what());
        return ErrorReply({500, kInternalError, "internal error"});
    }
}

// Runs one operation inside its task. Reads go straight through. A write with a session and a
// request id is looked up in the log first, so a client that repeats a request after losing the
// answer gets the stored reply, and the change is not made twice.
Reply Backend::Run(const Op& op, const std::string& opName, const std::string& playerId, const std::string& requestId,
                   const json& args, bool mayHold) {
    Ctx ctx{playerId, clock_.Now(), mayHold, 0};
    if (!op.writes) {
        Reply r;
        r.body = {{"data", op.fn(ctx, args)}};
        return r;
    }
    bool logged = op.session && !requestId.empty();
    if (logged) {
        Stmt& s = db_.Prepare("SELECT reply FROM request_log WHERE player_id = ? AND request_id = ? AND created > ?");
        // The operation name is part of the key, so one id used for two operations does not return
        // the wrong reply.
        s.Bind(1, playerId).Bind(2, opName + ":" + requestId).Bind(3, ctx.now - options_.economy.requestLogMs);
        if (s.Step()) {
            Reply r;
            r.body = json::parse(s.Text(0));
            s.Reset();
            return r;
        }
    }
    Reply r;
    r.body = {{"data", op.fn(ctx, args)}};
    if (ctx.holdUntil > 0) {
        r.holdUntil = ctx.holdUntil;  // not final: neither logged nor answered yet
        return r;
    }
    // The log row shares the task's savepoint, so it is kept or undone together with the change it
    // reports. A refused operation throws before this point and can be retried under the same id.
    // REPLACE is needed because an expired row may still hold the key until Prune removes it.
    if (logged)
        db_.Prepare("INSERT OR REPLACE INTO request_log (player_id, request_id, reply, created) VALUES (?, ?, ?, ?)")
            .Bind(1, playerId)
            .Bind(2, opName + ":" + requestId)
            .Bind(3, r.body.dump())
            .Bind(4, ctx.now)
            .Exec();
    return r;
}

// ---------------------------------------------------------------- accounts and sessions

std::string Backend::SessionPlayer(const std::string& ticket, TimeMs now) {
    if (ticket.empty() || ticket.size() > 128) Fail(kNotAuthenticated, "no session ticket", 401);
    // The database and the cache know a ticket only by its keyed hash.
    std::string hash = secrets_.HashHex(ticket);
    // A hit reads neither sessions nor accounts, so code that ends a session or deletes an account
    // has to drop the cached entry as well. An expiry equal to now counts as over, as in the query
    // below.
    if (auto it = sessionCache_.find(hash); it != sessionCache_.end()) {
        if (it->second.expires > now) return it->second.player;
        sessionCache_.erase(it);
    }
    Stmt& s = db_.Prepare(
        "SELECT s.player_id, a.deleted FROM sessions s JOIN accounts a ON a.player_id = s.player_id "
        "WHERE s.ticket_hash = ? AND s.expires > ?");
    s.Bind(1, hash).Bind(2, now);
    if (!s.Step()) Fail(kNotAuthenticated, "invalid or expired session ticket", 401);
    std::string player = s.Text(0);
    bool deleted = s.Int(1) != 0;
    s.Reset();
    if (deleted) Fail(kAccountDeleted, "account deleted", 403);
    Stmt& e = db_.Prepare("SELECT expires FROM sessions WHERE ticket_hash = ?");
    e.Bind(1, hash);
    TimeMs expires = e.Step() ? e.Int(0) : now;
    e.Reset();
    // Bounds the memory: past 100000 entries the cache starts again and refills from the table.
    if (sessionCache_.size() > 100000) sessionCache_.clear();
    sessionCache_[hash] = {player, expires};
    return player;
}

bool Backend::AccountExists(const std::string& playerId) {
    Stmt& s = db_.Prepare("SELECT 1 FROM accounts WHERE player_id = ?");
    s.Bind(1, playerId);
    bool found = s.Step();
    s.Reset();
    return found;
}

std::string Backend::CreateAccount(TimeMs now) {
    std::string id = RandomHex(8);  // 16 hex digits, no "-"
    db_.Prepare("INSERT INTO accounts (player_id, created, last_login) VALUES (?, ?, ?)")
        .Bind(1, id).Bind(2, now).Bind(3, now).Exec();
    const auto& e = options_.economy;
    db_.Prepare("INSERT INTO currencies (player_id, code, balance) VALUES (?, 'GC', ?), (?, 'GJ', ?)")
        .Bind(1, id).Bind(2, e.startCoins).Bind(3, id).Bind(4, e.startJewels).Exec();
    // Goes through SetScore so that the new player also gets a row in the grade ranking.
    SetScore(id, e.startScore, now);
    for (const std::string& item : {catalog_.DefaultDriver(), catalog_.DefaultBall()}) {
        const CatalogItem* c = catalog_.Find(item);
        if (!c) continue;
        // A driver starts with 0 uses and level 1, and later grants add to its count. Other
        // classes get NULL uses, which GrantItem reads as -1 and leaves unchanged.
        db_.Prepare("INSERT INTO inventory (instance_id, player_id, item_id, item_class, remaining_uses, custom_data, "
                    "created) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .Bind(1, RandomHex(8)).Bind(2, id).Bind(3, c->itemId).Bind(4, c->itemClass)
            .Bind(5, c->itemClass == "driver" ? std::optional<int64_t>(0) : std::nullopt)
            .Bind(6, c->itemClass == "driver" ? R"({"upgradelevel":"1"})" : "{}")
            .Bind(7, now).Exec();
    }
    return id;
}

// Finds the player behind an outside identity, or creates one when CreateAccount is set, and opens
// a new session. The caller must have verified extId, which is checked here for form only.
// Existing sessions of the player stay valid; only expired ones are cleared.
json Backend::Login(Ctx& ctx, const std::string& kind, const std::string& extId, const json& args) {
    if (!ValidKey(extId)) Fail(kInvalidArguments, "invalid " + kind + " id");
    bool create = ArgBool(args, "CreateAccount", false);
    bool titleData = false;
    if (auto it = args.find("InfoRequestParameters"); it != args.end() && !it->is_null()) {
        if (!it->is_object()) Fail(kInvalidArguments, "field 'InfoRequestParameters' must be an object");
        CheckKeys(*it, {"GetTitleData", "GetUserAccountInfo"});
        titleData = ArgBool(*it, "GetTitleData", false);
    }
    Stmt& s = db_.Prepare(
        "SELECT i.player_id, a.deleted FROM identities i JOIN accounts a ON a.player_id = i.player_id "
        "WHERE i.kind = ? AND i.ext_id = ?");
    s.Bind(1, kind).Bind(2, extId);
    std::string player;
    bool newly = false;
    if (s.Step()) {
        player = s.Text(0);
        bool deleted = s.Int(1) != 0;
        s.Reset();
        if (deleted) {
            // The player hears once that the account is gone; the id is then free, so the next
            // login with it starts a new account.
            db_.Prepare("DELETE FROM identities WHERE kind = ? AND ext_id = ?").Bind(1, kind).Bind(2, extId).Exec();
            // The final true sets keepChanges; without it RunTask would roll back the delete above
            // and the id would stay taken.
            throw ApiError{403, kAccountDeleted, "account deleted", true};
        }
    } else {
        s.Reset();
        if (!create) Fail(kAccountNotFound, "no account for this " + kind + " id", 404);
        player = CreateAccount(ctx.now);
        db_.Prepare("INSERT INTO identities (kind, ext_id, player_id) VALUES (?, ?, ?)")
            .Bind(1, kind).Bind(2, extId).Bind(3, player).Exec();
        newly = true;
    }
    db_.Prepare("UPDATE accounts SET last_login = ? WHERE player_id = ?").Bind(1, ctx.now).Bind(2, player).Exec();
    db_.Prepare("DELETE FROM sessions WHERE expires <= ?").Bind(1, ctx.now).Exec();
    // The plain ticket leaves only in this reply: 32 random bytes written as 64 hex digits.
    std::string ticket = RandomHex(32);
    db_.Prepare("INSERT INTO sessions (ticket_hash, player_id, expires) VALUES (?, ?, ?)")
        .Bind(1, secrets_.HashHex(ticket)).Bind(2, player).Bind(3, ctx.now + options_.economy.sessionMs).Exec();
    json payload = json::object();
    if (titleData) {
        json td = json::object();
        Stmt& t = db_.Prepare("SELECT key, value FROM title_data ORDER BY key");
        while (t.Step()) td[t.Text(0)] = t.Text(1);
        payload["TitleData"] = td;
    }
    return {{"BackendId", player}, {"SessionTicket", ticket}, {"NewlyCreated", newly}, {"InfoResultPayload", payload}};
}

// Returns the user a sign-in token was issued to. The kind must match as well, so a token of one
// kind is unknown to another. With oneTime the token is marked as used; without it the used mark
// is not looked at. The mark is undone if the request is refused later.
std::string Backend::VerifyToken(const std::string& kind, const std::string& token, TimeMs now, bool oneTime) {
    if (token.empty() || token.size() > 256) Fail(kInvalidIdentity, "missing " + kind + " token", 401);
    Stmt& s = db_.Prepare("SELECT user_id, used, expires FROM identity_tokens WHERE token_hash = ? AND kind = ?");
    s.Bind(1, secrets_.HashHex(token)).Bind(2, kind);
    if (!s.Step()) Fail(kInvalidIdentity, "unknown " + kind + " token", 401);
    std::string user = s.Text(0);
    bool used = s.Int(1) != 0;
    TimeMs expires = s.Int(2);
    s.Reset();
    if (expires <= now) Fail(kInvalidIdentity, kind + " token expired", 401);
    if (oneTime) {
        if (used) Fail(kInvalidIdentity, kind + " auth code already used", 401);
        db_.Prepare("UPDATE identity_tokens SET used = 1 WHERE token_hash = ?").Bind(1, secrets_.HashHex(token)).Exec();
    }
    return user;
}

// Three cases: a free identity is linked, one already owned by this player changes nothing, and
// one owned by another player is refused unless force is set. Forcing takes it away from the other
// player, who can no longer log in with it.
void Backend::Link(Ctx& ctx, const std::string& kind, const std::string& extId, bool force) {
    Stmt& s = db_.Prepare("SELECT player_id FROM identities WHERE kind = ? AND ext_id = ?");
    s.Bind(1, kind).Bind(2, extId);
    if (s.Step()) {
        std::string owner = s.Text(0);
        s.Reset();
        if (owner == ctx.playerId) return;
        if (!force) Fail(kLinkedAccountAlreadyClaimed, "this " + kind + " account is linked to another player", 409);
        db_.Prepare("DELETE FROM identities WHERE kind = ? AND ext_id = ?").Bind(1, kind).Bind(2, extId).Exec();
    }
    // One identity of a kind per player: a new link replaces the old one.
    db_.Prepare("DELETE FROM identities WHERE kind = ? AND player_id = ?").Bind(1, kind).Bind(2, ctx.playerId).Exec();
    db_.Prepare("INSERT INTO identities (kind, ext_id, player_id) VALUES (?, ?, ?)")
        .Bind(1, kind).Bind(2, extId).Bind(3, ctx.playerId).Exec();
}

// ---------------------------------------------------------------- data

std::optional<std::string> Backend::ReadOnly(const std::string& player, const std::string& key) {
    // Rows with ro = 1 are separate from the player's own with ro = 0, so one key can exist in
    // both. A missing row gives nullopt, which differs from a stored empty string.
    Stmt& s = db_.Prepare("SELECT value FROM user_data WHERE player_id = ? AND ro = 1 AND key = ?");
    s.Bind(1, player).Bind(2, key);
    std::optional<std::string> v;
    if (s.Step()) v = s.Text(0);
    s.Reset();
    return v;
}

// Inserts or overwrites. A new row is not public, and an update leaves that flag as it is, unlike
// SetUserValue, which writes it anew.
void Backend::SetReadOnly(const std::string& player, const std::string& key, const std::string& value, TimeMs now) {
    db_.Prepare("INSERT INTO user_data (player_id, ro, key, value, public, updated) VALUES (?, 1, ?, ?, 0, ?) "
                "ON CONFLICT (player_id, ro, key) DO UPDATE SET value = excluded.value, updated = excluded.updated")
        .Bind(1, player).Bind(2, key).Bind(3, value).Bind(4, now).Exec();
}

std::optional<std::string> Backend::UserValue(const std::string& player, const std::string& key) {
    Stmt& s = db_.Prepare("SELECT value FROM user_data WHERE player_id = ? AND ro = 0 AND key = ?");
    s.Bind(1, player).Bind(2, key);
    std::optional<std::string> v;
    if (s.Step()) v = s.Text(0);
    s.Reset();
    return v;
}

void Backend::SetUserValue(const std::string& player, const std::string& key, const std::string& value, bool isPublic,
                           TimeMs now) {
    db_.Prepare("INSERT INTO user_data (player_id, ro, key, value, public, updated) VALUES (?, 0, ?, ?, ?, ?) "
                "ON CONFLICT (player_id, ro, key) DO UPDATE SET value = excluded.value, public = excluded.public, "
                "updated = excluded.updated")
        .Bind(1, player).Bind(2, key).Bind(3, value).Bind(4, isPublic ? 1 : 0).Bind(5, now).Exec();
}

std::optional<std::string> Backend::State(const std::string& player, const std::string& key) {
    Stmt& s = db_.Prepare("SELECT value FROM player_state WHERE player_id = ? AND key = ?");
    s.Bind(1, player).Bind(2, key);
    std::optional<std::string> v;
    if (s.Step()) v = s.Text(0);
    s.Reset();
    return v;
}

void Backend::SetState(const std::string& player, const std::string& key, const std::string& value) {
    db_.Prepare("INSERT INTO player_state (player_id, key, value) VALUES (?, ?, ?) "
                "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value")
        .Bind(1, player).Bind(2, key).Bind(3, value).Exec();
}

json Backend::UserDataResult(const std::string& player, const std::vector<std::string>& keys, bool readOnly) {
    json data = json::object();
    for (const auto& k : keys) {
        auto v = readOnly ? ReadOnly(player, k) : UserValue(player, k);
        // Keys without a value are left out of the result and not reported as null.
        if (v) data[k] = {{"Value", *v}};
    }
    return {{"Data", data}};
}

// ---------------------------------------------------------------- economy helpers

int64_t Backend::Balance(const std::string& player, const std::string& code) {
    Stmt& s = db_.Prepare("SELECT balance FROM currencies WHERE player_id = ? AND code = ?");
    s.Bind(1, player).Bind(2, code);
    int64_t v = s.Step() ? s.Int(0) : 0;
    s.Reset();
    return v;
}

// Returns whether the amount was paid. A cost of 0 succeeds even without a currency row. With a
// balance of 100 and a cost of 120 the WHERE clause matches no row, Exec does not return 1, and
// nothing is taken.
bool Backend::Spend(const std::string& player, const std::string& code, int64_t amount) {
    if (amount < 0) return false;
    if (amount == 0) return true;
    // One guarded statement: the balance can never go below zero, whatever runs alongside.
    return db_.Prepare("UPDATE currencies SET balance = balance - ? WHERE player_id = ? AND code = ? AND balance >= ?")
               .Bind(1, amount).Bind(2, player).Bind(3, code).Bind(4, amount).Exec() == 1;
}

void Backend::AddBalance(const std::string& player, const std::string& code, int64_t amount) {
    // Zero and negative amounts are ignored, so this cannot be used to take money; Spend does
    // that.
    if (amount <= 0) return;
    db_.Prepare("INSERT INTO currencies (player_id, code, balance) VALUES (?, ?, ?) "
                "ON CONFLICT (player_id, code) DO UPDATE SET balance = balance + excluded.balance")
        .Bind(1, player).Bind(2, code).Bind(3, amount).Exec();
}

json Backend::Balances(const std::string& player) {
    return {{"GC", Balance(player, "GC")}, {"GJ", Balance(player, "GJ")}};
}

json Backend::CurrencyRecord(const std::string& player, const std::string& code) {
    return {{"VirtualCurrency", code}, {"Balance", Balance(player, code)}};
}

// Builds the client's view of one inventory row. An item gone from the catalog keeps its entry
// with an empty display name, NULL uses leave RemainingUses out, and unreadable custom data
// becomes an empty object. A missing row gives JSON null.
json Backend::InstanceJson(int64_t rowid) {
    Stmt& s = db_.Prepare(
        "SELECT instance_id, item_id, item_class, remaining_uses, custom_data FROM inventory WHERE rowid = ?");
    s.Bind(1, rowid);
    json j;
    if (s.Step()) {
        const CatalogItem* c = catalog_.Find(s.Text(1));
        j = {{"ItemInstanceId", s.Text(0)},
             {"ItemId", s.Text(1)},
             {"ItemClass", s.Text(2)},
             {"DisplayName", c ? c->displayName : ""},
             {"CatalogVersion", Catalog::kVersion},
             {"CustomData", json::parse(s.Text(4), nullptr, false)},
             {"BundleContents", json::array()}};
        if (!s.IsNull(3)) j["RemainingUses"] = s.Int(3);
        if (j["CustomData"].is_discarded()) j["CustomData"] = json::object();
    }
    s.Reset();
    return j;
}

json Backend::Inventory(const std::string& player) {
    // The row ids are gathered first, so this query has finished before InstanceJson runs its own.
    std::vector<int64_t> rows;
    Stmt& s = db_.Prepare("SELECT rowid FROM inventory WHERE player_id = ? ORDER BY item_id, created, rowid");
    s.Bind(1, player);
    while (s.Step()) rows.push_back(s.Int(0));
    json list = json::array();
    for (int64_t r : rows) list.push_back(InstanceJson(r));
    return list;
}

// Adds to the oldest instance of the item or creates one. An avatar is owned once, so a repeated
// grant adds 0. An instance without a use count (-1 here) also stays as it is. The result carries
// the instance after the change and how many uses were really added.
json Backend::GrantItem(const std::string& player, const CatalogItem& item, int64_t count, TimeMs now) {
    Stmt& s = db_.Prepare(
        "SELECT rowid, remaining_uses FROM inventory WHERE player_id = ? AND item_id = ? ORDER BY created, rowid LIMIT 1");
    s.Bind(1, player).Bind(2, item.itemId);
    int64_t row = -1, uses = 0;
    if (s.Step()) {
        row = s.Int(0);
        uses = s.IsNull(1) ? -1 : s.Int(1);
    }
    s.Reset();
    int64_t added = 0;
    if (item.itemClass == "avatar") {
        if (row < 0) {
            added = 1;
            db_.Prepare("INSERT INTO inventory (instance_id, player_id, item_id, item_class, remaining_uses, created) "
                        "VALUES (?, ?, ?, 'avatar', 1, ?)")
                .Bind(1, RandomHex(8)).Bind(2, player).Bind(3, item.itemId).Bind(4, now).Exec();
            row = sqlite3_last_insert_rowid(db_.Raw());
        }
    } else if (row < 0) {
        added = std::min(count, options_.economy.stackLimit);
        db_.Prepare("INSERT INTO inventory (instance_id, player_id, item_id, item_class, remaining_uses, custom_data, "
                    "created) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .Bind(1, RandomHex(8)).Bind(2, player).Bind(3, item.itemId).Bind(4, item.itemClass).Bind(5, added)
            .Bind(6, item.itemClass == "driver" ? R"({"upgradelevel":"1"})" : "{}").Bind(7, now).Exec();
        row = sqlite3_last_insert_rowid(db_.Raw());
    } else if (uses >= 0) {
        // Stacks stop at the limit; the rest of a grant is dropped rather than wrapped.
        added = std::max<int64_t>(0, std::min(count, options_.economy.stackLimit - uses));
        // With a limit of 999 and 995 held, a grant of 10 adds 4. A stack already over the limit
        // gives a negative difference, which the max above turns into 0 and not a loss.
        db_.Prepare("UPDATE inventory SET remaining_uses = remaining_uses + ? WHERE rowid = ?")
            .Bind(1, added).Bind(2, row).Exec();
    }
    json j = InstanceJson(row);
    j["UsesIncrementedBy"] = added;
    return j;
}

// Rolls a bundle and credits what comes out, listing a container entry before the items it held.
// The container ids are fresh and are not stored in the inventory. Currencies are credited without
// an entry of their own, and item ids unknown to the catalog are skipped.
json Backend::GrantBundle(const std::string& player, const CatalogItem& bundle, TimeMs now) {
    json out = json::array();
    auto container = [&](const CatalogItem& b) {
        json j = {{"ItemId", b.itemId}, {"ItemClass", b.itemClass}, {"DisplayName", b.displayName},
                  {"ItemInstanceId", RandomHex(8)}, {"CatalogVersion", Catalog::kVersion},
                  {"CustomData", json::object()}, {"BundleContents", b.bundledItems}};
        return j;
    };
    if (!bundle.dropTables.empty()) out.push_back(container(bundle));
    for (const CatalogItem* b : catalog_.Roll(bundle, rng_)) {
        out.push_back(container(*b));
        for (const auto& [code, amount] : b->bundledCurrencies) AddBalance(player, code, amount);
        // Repeated ids are merged into one grant in order of first appearance: ball, driver, ball
        // gives two balls, then one driver.
        std::map<std::string, int64_t> counts;
        std::vector<std::string> order;
        for (const auto& id : b->bundledItems)
            if (counts[id]++ == 0) order.push_back(id);
        for (const auto& id : order)
            if (const CatalogItem* item = catalog_.Find(id)) out.push_back(GrantItem(player, *item, counts[id], now));
    }
    return out;
}

json Backend::BoxGrant(const std::string& player, const CatalogItem* bundle, TimeMs now) {
    // Granted before the balances are read, so the reply includes currencies from the bundle. A
    // null bundle gives an empty list.
    json grants = bundle ? GrantBundle(player, *bundle, now) : json::array();
    return {{"result", "ok"}, {"ItemGrantResults", grants}, {"VirtualCurrency", Balances(player)}};
}

int64_t Backend::Score(const std::string& player) {
    auto v = UserValue(player, "Score");
    if (!v) return 0;
    try {
        return std::stoll(*v);
    } catch (...) {
        // A stored text that is no number, or is out of range, counts as 0, like a missing score.
        return 0;
    }
}

// Writes the public value and the ranking statistic together; setting one alone would make the two
// disagree. keepMax is false because a score may fall.
void Backend::SetScore(const std::string& player, int64_t score, TimeMs now) {
    SetUserValue(player, "Score", std::to_string(score), true, now);
    SetStatistic(player, "grade", score, false, now);
}

// With keepMax only a higher value is stored, and the time of the record stays. Without it an
// equal value still renews the time, which places the player behind others tied at that value. In
// both cases the value is unchanged, so the buckets are left alone.
void Backend::SetStatistic(const std::string& player, const std::string& name, int64_t value, bool keepMax, TimeMs now) {
    Stmt& o = db_.Prepare("SELECT value FROM statistics WHERE player_id = ? AND name = ?");
    o.Bind(1, player).Bind(2, name);
    std::optional<int64_t> old;
    if (o.Step()) old = o.Int(0);
    o.Reset();
    if (old && (*old == value || (keepMax && value <= *old))) {
        if (!keepMax)
            db_.Prepare("UPDATE statistics SET updated = ? WHERE player_id = ? AND name = ?")
                .Bind(1, now).Bind(2, player).Bind(3, name).Exec();
        return;
    }
    db_.Prepare("INSERT INTO statistics (player_id, name, value, updated) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value, updated = excluded.updated")
        .Bind(1, player).Bind(2, name).Bind(3, value).Bind(4, now).Exec();
    // Moves the player from the old bucket to the new one; skipping either half would shift the
    // places RowsRankedBefore computes.
    if (old) CountInBuckets(name, *old, -1);
    CountInBuckets(name, value, 1);
}

// Counts a row in both levels: 5000 falls in fine bucket 312 (5000 >> 4) and coarse bucket 1 (5000
// >> 12). The shifts must agree with those that filled the table in kSchemaV5. A bucket that drops
// to 0 keeps its row and adds nothing to a sum.
void Backend::CountInBuckets(const std::string& name, int64_t value, int64_t delta) {
    for (auto [level, shift] : {std::pair{0, kFineBucketShift}, std::pair{1, kCoarseBucketShift}})
        db_.Prepare("INSERT INTO stat_buckets (name, level, bucket, n) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT (name, level, bucket) DO UPDATE SET n = n + excluded.n")
            .Bind(1, name).Bind(2, level).Bind(3, value >> shift).Bind(4, delta).Exec();
}

// The values must be read before the rows go, because they tell which buckets to lower.
void Backend::RemoveStatistics(const std::string& player) {
    std::vector<std::pair<std::string, int64_t>> rows;
    Stmt& s = db_.Prepare("SELECT name, value FROM statistics WHERE player_id = ?");
    s.Bind(1, player);
    while (s.Step()) rows.emplace_back(s.Text(0), s.Int(1));
    for (const auto& [name, value] : rows) CountInBuckets(name, value, -1);
    db_.Prepare("DELETE FROM statistics WHERE player_id = ?").Bind(1, player).Exec();
}

// Returns a place counted from 0: the number of rows ahead of this player. Value, time and id must
// be those stored in its row.
int64_t Backend::RowsRankedBefore(const std::string& name, int64_t value, int64_t updated, const std::string& player) {
    // Whole coarse buckets above, whole fine buckets above inside the player's coarse one, then
    // the rows of its fine bucket above it and the ties ranked before it.
    int64_t coarse = value >> kCoarseBucketShift, fine = value >> kFineBucketShift;
    Stmt& n = db_.Prepare(
        "SELECT (SELECT IFNULL(SUM(n), 0) FROM stat_buckets WHERE name = ?1 AND level = 1 AND bucket > ?2) + "
        "(SELECT IFNULL(SUM(n), 0) FROM stat_buckets WHERE name = ?1 AND level = 0 AND bucket > ?3 AND bucket < ?4) + "
        "(SELECT COUNT(*) FROM statistics WHERE name = ?1 AND value > ?5 AND value < ?6) + "
        "(SELECT COUNT(*) FROM statistics WHERE name = ?1 AND value = ?5 AND updated < ?7) + "
        "(SELECT COUNT(*) FROM statistics WHERE name = ?1 AND value = ?5 AND updated = ?7 AND player_id < ?8)");
    // For 5000 the coarse bucket is 1 and the fine one 312, covering 4992 to 5007. Counted are
    // coarse buckets from 2 up, fine buckets 313 to 511, single rows from 5001 to 5007, and then
    // the rows at 5000 with an earlier time or, at the same time, a smaller id.
    n.Bind(1, name).Bind(2, coarse).Bind(3, fine).Bind(4, (coarse + 1) << (kCoarseBucketShift - kFineBucketShift))
        .Bind(5, value).Bind(6, (fine + 1) << kFineBucketShift).Bind(7, updated).Bind(8, player);
    int64_t pos = n.Step() ? n.Int(0) : 0;
    n.Reset();
    return pos;
}

const CatalogItem& Backend::RequireBundle(int row) const {
    const CatalogItem* b = catalog_.BundleByRow(row);
    // Reported as a server error, since the row number comes from the server's tables and the
    // client cannot correct it.
    if (!b) Fail(kInternalError, "bundle row " + std::to_string(row) + " is missing from the catalog", 500);
    return *b;
}

void Backend::CheckCatalogVersion(const json& args, const char* key) {
    std::string v = ArgStr(args, key, false, 64);
    // An absent version is accepted as the current one.
    if (!v.empty() && v != Catalog::kVersion) Fail(kCatalogVersionNotFound, "unknown catalog version '" + v + "'");
}

std::string Backend::DriverLevel(const std::string& player, const std::string& itemId) {
    // Takes the oldest instance, the same one GrantItem adds to. A driver not owned, or custom
    // data without a level stored as text, reads as level 1.
    Stmt& s = db_.Prepare(
        "SELECT custom_data FROM inventory WHERE player_id = ? AND item_id = ? AND item_class = 'driver' "
        "ORDER BY created, rowid LIMIT 1");
    s.Bind(1, player).Bind(2, itemId);
    std::string level = "1";
    if (s.Step()) {
        json custom = json::parse(s.Text(0), nullptr, false);
        if (custom.is_object() && custom.contains("upgradelevel") && custom["upgradelevel"].is_string())
            level = custom["upgradelevel"].get<std::string>();
    }
    s.Reset();
    return level;
}

// Copies the level of the selected driver into public data. It has to be called after the
// selection or the level changes, or other players see the old level.
void Backend::WriteDriverLevel(const std::string& player, TimeMs now) {
    std::string driver = UserValue(player, "driver").value_or("");
    SetUserValue(player, "driverUpgradeLevel", driver.empty() ? "1" : DriverLevel(player, driver), true, now);
}

// Moves more points when the result is less expected. At equal scores a win gives 34 (33 rounded
// up to even) and a loss costs 30. With 1000 against 1240, d is 20: a win gives 53, rounded to 54
// and capped at 45, so 1045; a loss costs 10, so 990. A win gives at least 5, a loss may cost 0,
// and a score does not fall below 0.
int64_t ScoreAfterMatch(bool win, int64_t mine, int64_t other) {
    int64_t d = (other - mine) / 12;  // C++ division truncates toward zero
    auto r = [](int64_t n) { return n % 2 == 0 ? n : n + 1; };
    if (win) return std::max<int64_t>(0, mine + std::clamp<int64_t>(r(33 + d), 5, 45));
    return std::max<int64_t>(0, mine - std::clamp<int64_t>(r(30 - d), 0, 45));
}

}  // namespace golf::backend
