// A spreadsheet feed on a loopback port inside the test process (a real HTTP server), with
// per-worksheet behaviours: serve a document, answer late, answer with an error status, drop
// the connection in the middle of the body, or answer with an empty body.
#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Engine.h"

namespace golf::test {

class FeedServer {
public:
    enum class Mode { Serve, Delay, Status, Drop, Empty };
    struct Route {
        Mode mode = Mode::Serve;
        std::string body;
        int status = 200;
        double delaySeconds = 0;
    };

    FeedServer();
    ~FeedServer();
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    int Port() const { return port_; }
    void Set(const std::string& key, const std::string& gId, Route route);
    void Serve(const std::string& key, const std::string& gId, std::string body) {
        Set(key, gId, Route{Mode::Serve, std::move(body)});
    }
    int Hits(const std::string& key, const std::string& gId) const;
    int TotalHits() const;
    // Paths asked for, in order.
    std::vector<std::string> Requests() const;

private:
    void Handle(const httplib::Request& req, httplib::Response& res);

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
    std::vector<std::string> requests_;
};

// Points the feed settings at the server (plain HTTP on 127.0.0.1) and restores them after.
class FeedAddress {
public:
    explicit FeedAddress(int port);
    ~FeedAddress();

private:
    std::string scheme_, host_;
    int port_;
};

// Runs engine frames (real time passes between them) until `done` or `seconds` of wall time.
bool PumpUntil(engine::Engine& engine, const std::function<bool()>& done, double seconds = 10.0);

// A fresh temporary folder, removed when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace golf::test
