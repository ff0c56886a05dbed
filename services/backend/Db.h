// Thin SQLite layer of the backend: one connection, prepared statements, immediate transactions.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace golf::backend {

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Db;

// A prepared statement, reset on every Bind chain start; columns are read by index.
class Stmt {
public:
    Stmt(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Stmt& Bind(int index, int64_t v);
    Stmt& Bind(int index, std::string_view v);
    Stmt& BindNull(int index);
    Stmt& Bind(int index, const std::optional<int64_t>& v) { return v ? Bind(index, *v) : BindNull(index); }
    // Steps once; true while a row is available.
    bool Step();
    // Runs to completion, returns the number of rows changed.
    int Exec();
    int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::string Text(int col) const;
    void Reset();

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

class Db {
public:
    explicit Db(const std::string& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void Exec(std::string_view sql);
    // Cached prepared statement, reset and unbound.
    Stmt& Prepare(const std::string& sql);
    int64_t UserVersion();
    void SetUserVersion(int64_t v);
    sqlite3* Raw() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    std::unordered_map<sqlite3_stmt*, Stmt> stmts_;
};

// BEGIN IMMEDIATE: takes the write lock at once so two writers never interleave a
// read-then-write of the same balance. Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    void Commit();

private:
    Db& db_;
    bool done_ = false;
};

}  // namespace golf::backend
