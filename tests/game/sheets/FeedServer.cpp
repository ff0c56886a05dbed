/*
 * Runs a loopback HTTP server that plays the spreadsheet service, and supplies what a test needs
 * around it: redirected feed settings, a loop that steps the engine, and a temporary folder. A
 * test stores a route for each worksheet, and the server's threads look it up by request path and
 * act out its mode. Routes, hit counts and recorded requests are shared between those threads and
 * the test, so mutex_ guards them. The server has to be constructed first, because FeedAddress
 * needs its port. Downloads then progress while PumpUntil steps the engine.
 */
#include "FeedServer.h"

#include <chrono>
#include <filesystem>
#include <random>

#include "game/sheets/FeedSettings.h"

namespace golf::test {

namespace {
// The key has no query part, because it is compared with the request's path alone.
std::string RouteKey(const std::string& key, const std::string& gId) {
    return "/feeds/cells/" + key + "/" + gId + "/public/basic";
}
}  // namespace

FeedServer::FeedServer() {
    server_.Get(R"(/feeds/cells/.*)", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    // Binding happens before the thread starts, so the port is known when the constructor ends.
    // The system picks a free one, which lets several test runs work side by side.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FeedServer::~FeedServer() {
    // Set before stopping, so a handler waiting in Delay mode leaves its loop within about 10 ms.
    // Otherwise the join could last as long as the longest delay.
    stopping_ = true;
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

void FeedServer::Set(const std::string& key, const std::string& gId, Route route) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier route for the same worksheet. The hit counts go on from where they were.
    routes_[RouteKey(key, gId)] = std::move(route);
}

int FeedServer::Hits(const std::string& key, const std::string& gId) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(RouteKey(key, gId));
    return it == hits_.end() ? 0 : it->second;
}

int FeedServer::TotalHits() const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [k, n] : hits_) total += n;
    return total;
}

std::vector<std::string> FeedServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void FeedServer::Handle(const httplib::Request& req, httplib::Response& res) {
    Route route;
    {
        // The lock covers only the records and the copying of the route. Waiting out a delay while
        // holding it would block Set and the other requests.
        std::lock_guard lock(mutex_);
        requests_.push_back(req.path + (req.params.empty() ? "" : "?") +
                            (req.params.count("alt") ? "alt=" + req.get_param_value("alt") : ""));
        // Counted before the route lookup, so requests for unknown worksheets also appear in
        // TotalHits.
        ++hits_[req.path];
        auto it = routes_.find(req.path);
        if (it == routes_.end()) {
            res.status = 404;
            res.set_content("no such worksheet", "text/plain");
            return;
        }
        route = it->second;
    }
    switch (route.mode) {
        case Mode::Serve:
            res.set_content(route.body, "text/javascript");
            return;
        case Mode::Delay: {
            auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(route.delaySeconds);
            while (!stopping_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content(route.body, "text/javascript");
            return;
        }
        case Mode::Status:
            res.status = route.status;
            res.set_content(route.body, "text/plain");
            return;
        case Mode::Drop: {
            // Promise a long body, send its first bytes, then give up on the connection.
            std::string start = route.body.substr(0, route.body.size() / 2);
            // For a body of 200 bytes this promises 1200 and sends 100. The second call has a
            // non-zero offset and returns false, which ends the transfer early. start is captured
            // by value because the provider runs after Handle has returned.
            res.set_content_provider(route.body.size() + 1000, "text/javascript",
                                     [start](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) {
                                             sink.write(start.data(), start.size());
                                             return true;
                                         }
                                         return false;
                                     });
            return;
        }
        case Mode::Empty:
            res.status = 200;
            res.set_content("", "text/javascript");
            return;
    }
}

FeedAddress::FeedAddress(int port) {
    FeedSettings& s = FeedSettings::Current();
    // The old values are saved before they are overwritten, and the destructor puts them back, so
    // the redirection lasts as long as this object.
    scheme_ = s.scheme;
    host_ = s.host;
    port_ = s.port;
    s.scheme = "http";
    s.host = "127.0.0.1";
    s.port = port;
}

FeedAddress::~FeedAddress() {
    FeedSettings& s = FeedSettings::Current();
    s.scheme = scheme_;
    s.host = host_;
    s.port = port_;
}

bool PumpUntil(engine::Engine& engine, const std::function<bool()>& done, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so one that already holds returns true without a
    // step. A condition that is never true turns the call into a plain wait.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        // Each pass advances the engine by 1/60 s but may take little more than 2 ms of real time,
        // so engine time can run ahead of the clock that limits this loop.
        engine.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TempFolder::TempFolder() {
    std::random_device rd;
    // Two random numbers in the name keep test runs that happen at the same time in separate
    // folders.
    path_ = (std::filesystem::temp_directory_path() / ("golf-sheets-" + std::to_string(rd()) + std::to_string(rd())))
                .string();
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The overload with an error code does not report a failed removal by throwing, which matters
    // inside a destructor.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace golf::test
