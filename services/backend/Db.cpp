/*
 * Wraps one SQLite connection, its cached prepared statements and a scoped transaction, and turns
 * SQLite error codes into DbError. Db owns the connection and the raw statements; Stmt borrows
 * both, so it must not outlive its Db. A caller takes a Stmt from Prepare, binds values, then
 * steps through rows or runs it to the end. The connection is opened without a mutex, so threads
 * must take turns on it.
 */
#include "services/backend/Db.h"

namespace golf::backend {

namespace {
void Check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DbError(std::string(what) + ": " + sqlite3_errmsg(db));
}
}  // namespace

Stmt& Stmt::Bind(int index, int64_t v) {
    Check(db_, sqlite3_bind_int64(stmt_, index, v), "bind");
    return *this;
}
Stmt& Stmt::Bind(int index, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may die before the statement runs.
    Check(db_, sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}
Stmt& Stmt::BindNull(int index) {
    Check(db_, sqlite3_bind_null(stmt_, index), "bind");
    return *this;
}
bool Stmt::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Copied before the reset, as a later call on the connection may replace the message.
    std::string msg = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw DbError("step: " + msg);
}
int Stmt::Exec() {
    while (Step()) {
    }
    int changed = sqlite3_changes(db_);
    Reset();
    return changed;
}
std::string Stmt::Text(int col) const {
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    if (!t) return {};
    return std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}
void Stmt::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Db::Db(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // A failed open can still leave a handle, and ~Db does not run when the constructor
        // throws.
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("cannot open " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    // WAL with NORMAL sync: a commit is in the WAL file when it returns, so a killed process
    // loses nothing it acknowledged; only a power cut could drop the last commits.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
}

Db::~Db() {
    // Statements go first: sqlite3_close refuses a connection with unfinalized ones.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    if (db_) sqlite3_close(db_);
}

void Db::Exec(std::string_view sql) {
    char* err = nullptr;
    std::string s(sql);
    int rc = sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw DbError("exec: " + msg);
    }
}

// Equal SQL text shares one statement, so preparing it again ends a read still under way through
// the earlier reference.
Stmt& Db::Prepare(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        sqlite3_stmt* stmt = nullptr;
        Check(db_, sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), "prepare");
        it = cache_.emplace(sql, stmt).first;
        stmts_.emplace(stmt, Stmt(db_, stmt));
    }
    Stmt& s = stmts_.at(it->second);
    s.Reset();
    return s;
}

int64_t Db::UserVersion() {
    Stmt& s = Prepare("PRAGMA user_version");
    int64_t v = s.Step() ? s.Int(0) : 0;
    // A statement left on its row would keep its read open.
    s.Reset();
    return v;
}

void Db::SetUserVersion(int64_t v) { Exec("PRAGMA user_version=" + std::to_string(v)); }

Transaction::Transaction(Db& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }
// After a failed COMMIT done_ is still false, so a rollback is tried; its error is swallowed
// because a destructor must not throw.
Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.Exec("ROLLBACK");
        } catch (...) {
        }
    }
}
void Transaction::Commit() {
    db_.Exec("COMMIT");
    done_ = true;
}

}  // namespace golf::backend
