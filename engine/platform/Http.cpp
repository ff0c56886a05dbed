#include "engine/platform/Http.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// One transfer. `ended` is claimed by whichever side decides the end first (the worker with the
// answer, the watchdog at the deadline, or Shutdown), so the callback is posted at most once.
struct Request {
    std::mutex mutex;
    std::condition_variable cv;
    bool workerDone = false;
    std::atomic<bool> ended{false};
    std::shared_ptr<httplib::Client> client;
};

class Registry {
public:
    ~Registry() { StopAll(); }

    void Add(const std::shared_ptr<Request>& r) {
        std::lock_guard lock(mutex_);
        active_.push_back(r);
    }
    void Remove(const std::shared_ptr<Request>& r) {
        std::lock_guard lock(mutex_);
        active_.erase(std::remove(active_.begin(), active_.end(), r), active_.end());
        cv_.notify_all();
    }
    int Count() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(active_.size());
    }
    void StopAll() {
        std::vector<std::shared_ptr<Request>> running;
        {
            std::lock_guard lock(mutex_);
            running = active_;
        }
        for (auto& r : running) {
            r->ended.store(true);
            std::lock_guard lock(r->mutex);
            if (r->client) r->client->stop();
            r->cv.notify_all();
        }
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return active_.empty(); });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::shared_ptr<Request>> active_;
};

Registry& Requests() {
    // Touch the queue first so that it outlives the registry at exit.
    MainThreadQueue::Pending();
    static Registry registry;
    return registry;
}

void Deliver(const std::shared_ptr<Request>& request, const Http::Callback& onDone, HttpResponse response) {
    if (request->ended.exchange(true)) return;
    MainThreadQueue::Post([onDone, response = std::move(response)] {
        if (onDone) onDone(response);
    });
}

HttpResponse FromResult(const httplib::Result& result) {
    HttpResponse out;
    if (!result) {
        out.end = HttpResponse::End::Error;
        out.error = httplib::to_string(result.error());
        return out;
    }
    out.status = result->status;
    out.text = result->body;
    if (result->status >= 400 || result->status < 200) {
        out.end = HttpResponse::End::Error;
        out.error = "HTTP status " + std::to_string(result->status);
    } else if (result->status >= 300) {
        out.end = HttpResponse::End::Error;
        out.error = "unfollowed redirect, HTTP status " + std::to_string(result->status);
    } else {
        out.end = result->body.empty() ? HttpResponse::End::Empty : HttpResponse::End::Answer;
    }
    return out;
}

void RunRequest(std::shared_ptr<Request> request, HttpUrl url, std::chrono::microseconds timeout,
                Http::Callback onDone) {
    const auto deadline = Clock::now() + timeout;
    auto client = std::make_shared<httplib::Client>(url.scheme + "://" + url.host + ":" + std::to_string(url.port));
    const auto seconds = static_cast<time_t>(timeout.count() / 1000000);
    const auto micros = static_cast<time_t>(timeout.count() % 1000000);
    client->set_connection_timeout(seconds, micros);
    client->set_read_timeout(seconds, micros);
    client->set_write_timeout(seconds, micros);
    client->set_follow_location(true);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    client->enable_server_certificate_verification(true);
    for (const char* bundle : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
        std::error_code ec;
        if (std::filesystem::exists(bundle, ec)) {
            client->set_ca_cert_path(bundle);
            break;
        }
    }
#endif
    {
        std::lock_guard lock(request->mutex);
        request->client = client;
    }

    // The socket time-outs bound each wait; the watchdog bounds the whole request.
    std::thread watchdog([request, deadline, onDone] {
        std::unique_lock lock(request->mutex);
        if (request->cv.wait_until(lock, deadline, [&] { return request->workerDone || request->ended.load(); }))
            return;
        HttpResponse timedOut;
        timedOut.end = HttpResponse::End::TimedOut;
        timedOut.error = "timed out";
        Deliver(request, onDone, std::move(timedOut));
        if (request->client) request->client->stop();
    });

    httplib::Result result = client->Get(url.target, [&](uint64_t, uint64_t) {
        return !request->ended.load() && Clock::now() < deadline;
    });
    HttpResponse response = FromResult(result);
    if (response.end == HttpResponse::End::Error && Clock::now() >= deadline) {
        response = HttpResponse{};
        response.end = HttpResponse::End::TimedOut;
        response.error = "timed out";
    }
    {
        std::lock_guard lock(request->mutex);
        request->workerDone = true;
        request->cv.notify_all();
    }
    watchdog.join();
    Deliver(request, onDone, std::move(response));
    {
        std::lock_guard lock(request->mutex);
        request->client.reset();
    }
    Requests().Remove(request);
}

}  // namespace

bool HttpUrl::Parse(const std::string& url, HttpUrl& out) {
    auto sep = url.find("://");
    if (sep == std::string::npos) return false;
    std::string scheme = url.substr(0, sep);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https") return false;
    size_t hostStart = sep + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string authority = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    std::string host = authority;
    int port = scheme == "https" ? 443 : 80;
    size_t colon = authority.rfind(':');
    bool bracketed = !authority.empty() && authority.front() == '[';
    if (colon != std::string::npos && (!bracketed || colon > authority.find(']'))) {
        std::string digits = authority.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        port = std::stoi(digits);
        if (port < 1 || port > 65535) return false;
        host = authority.substr(0, colon);
    }
    if (host.empty()) return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '[' || c == ']' || c == ':')) return false;
    std::string target = hostEnd == std::string::npos ? "/" : url.substr(hostEnd);
    if (!target.empty() && target.front() == '?') target = "/" + target;
    auto hash = target.find('#');
    if (hash != std::string::npos) target.erase(hash);
    if (target.empty()) target = "/";
    for (unsigned char c : target)
        if (c <= 0x20 || c >= 0x7f) return false;
    out.scheme = scheme;
    out.host = host;
    out.port = port;
    out.target = target;
    return true;
}

void Http::Get(const std::string& url, float timeoutSeconds, Callback onDone) {
    auto request = std::make_shared<Request>();
    HttpUrl parsed;
    if (!HttpUrl::Parse(url, parsed)) {
        HttpResponse bad;
        bad.end = HttpResponse::End::Error;
        bad.error = "not an http(s) URL: " + url;
        Log::Warning("[Http] " + bad.error);
        Deliver(request, onDone, std::move(bad));
        return;
    }
    if (!(timeoutSeconds > 0)) timeoutSeconds = 30.0f;
    auto timeout = std::chrono::microseconds(static_cast<int64_t>(static_cast<double>(timeoutSeconds) * 1e6));
    Requests().Add(request);
    try {
        std::thread(RunRequest, request, parsed, timeout, std::move(onDone)).detach();
    } catch (const std::system_error& e) {
        Requests().Remove(request);
        HttpResponse failed;
        failed.end = HttpResponse::End::Error;
        failed.error = std::string("cannot start a worker: ") + e.what();
        Deliver(request, onDone, std::move(failed));
    }
}

int Http::InFlight() { return Requests().Count(); }

void Http::Shutdown() { Requests().StopAll(); }

}  // namespace engine
