#include "engine/platform/Http.h"

#include <sys/socket.h>
// A peer that has closed its end must fail the write, not raise SIGPIPE and end the program.
#ifndef CPPHTTPLIB_SEND_FLAGS
#define CPPHTTPLIB_SEND_FLAGS MSG_NOSIGNAL
#endif
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// One transfer. `ended` is claimed by whichever side decides the end first (the worker with the
// answer, the timer at the deadline, or Shutdown), so the callback is posted at most once.
struct Request {
    HttpUrl url;
    Clock::time_point deadline;
    Http::Callback onDone;
    size_t maxBytes = 0;  // 0: any length
    std::shared_ptr<TaskQueue> queue;  // of the engine that asked
    std::atomic<bool> ended{false};
    httplib::Client* client = nullptr;  // while a worker runs it; guarded by the pool's mutex
};

void Deliver(const std::shared_ptr<Request>& request, HttpResponse response) {
    if (request->ended.exchange(true)) return;
    request->queue->Post([onDone = request->onDone, response = std::move(response)] {
        if (onDone) onDone(response);
    });
}

HttpResponse TimedOut() {
    HttpResponse r;
    r.end = HttpResponse::End::TimedOut;
    r.error = "timed out";
    return r;
}

HttpResponse FromResult(const httplib::Result& result, std::string body) {
    HttpResponse out;
    if (!result) {
        out.end = HttpResponse::End::Error;
        out.error = httplib::to_string(result.error());
        return out;
    }
    out.status = result->status;
    out.text = std::move(body);
    if (result->status >= 400 || result->status < 200) {
        out.end = HttpResponse::End::Error;
        out.error = "HTTP status " + std::to_string(result->status);
    } else if (result->status >= 300) {
        out.end = HttpResponse::End::Error;
        out.error = "unfollowed redirect, HTTP status " + std::to_string(result->status);
    } else {
        out.end = out.text.empty() ? HttpResponse::End::Empty : HttpResponse::End::Answer;
    }
    return out;
}

// A fixed number of workers take the requests in the order asked; one timer thread ends any
// request, waiting or running, at its deadline. Threads start with the first request and stop
// at Shutdown (a later request starts them again).
class Pool {
public:
    ~Pool() { StopAll(); }

    void Submit(std::shared_ptr<Request> request) {
        std::lock_guard lock(mutex_);
        if (threads_.empty()) StartLocked();
        if (threads_.empty()) {
            HttpResponse failed;
            failed.error = "no worker to run the request";
            Deliver(request, std::move(failed));
            return;
        }
        active_.push_back(request);
        waiting_.push_back(std::move(request));
        work_.notify_one();
        timer_.notify_one();
    }

    int Count() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(active_.size());
    }

    // The engine whose queue this is ends: its requests end unanswered (the timer closes the
    // sockets of running ones until their workers let go).
    void EndFor(const TaskQueue* queue) {
        std::lock_guard lock(mutex_);
        for (auto& r : active_)
            if (r->queue.get() == queue) r->ended.store(true);
        std::erase_if(waiting_, [&](const std::shared_ptr<Request>& r) { return r->queue.get() == queue; });
        std::erase_if(active_, [&](const std::shared_ptr<Request>& r) { return r->queue.get() == queue && !r->client; });
        timer_.notify_one();
    }

    void StopAll() {
        std::unique_lock lock(mutex_);
        if (threads_.empty()) return;
        stopping_ = true;
        for (auto& r : active_) r->ended.store(true);
        waiting_.clear();
        work_.notify_all();
        timer_.notify_all();
        // A transfer is cut off by closing its socket; one that was about to connect when the
        // first close came is cut off by a later one.
        while (running_ > 0) {
            for (auto& r : active_)
                if (r->client) r->client->stop();
            done_.wait_for(lock, std::chrono::milliseconds(5), [&] { return running_ == 0; });
        }
        std::vector<std::thread> threads = std::move(threads_);
        threads_.clear();
        lock.unlock();
        for (auto& t : threads) t.join();
        lock.lock();
        active_.clear();
        stopping_ = false;
    }

private:
    static constexpr int kWorkers = 8;  // the start-up load asks for seven sheets at once

    void StartLocked() {
        running_ = kWorkers + 1;
        try {
            for (int i = 0; i < kWorkers; ++i) threads_.emplace_back([this] { Work(); });
            threads_.emplace_back([this] { Time(); });
        } catch (const std::system_error& e) {
            // fewer threads than planned: what started still serves, none at all fails below
            running_ = static_cast<int>(threads_.size());
            Log::Error(std::string("[Http] cannot start a worker: ") + e.what());
        }
    }

    void Finish() {
        std::lock_guard lock(mutex_);
        --running_;
        done_.notify_all();
    }

    void Remove(const std::shared_ptr<Request>& r) {
        active_.erase(std::remove(active_.begin(), active_.end(), r), active_.end());
    }

    void Work() {
        for (;;) {
            std::shared_ptr<Request> request;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
                if (stopping_) break;
                request = std::move(waiting_.front());
                waiting_.pop_front();
                if (request->ended.load()) {  // timed out while waiting
                    Remove(request);
                    continue;
                }
            }
            Run(request);
        }
        Finish();
    }

    void Run(const std::shared_ptr<Request>& request) {
        const HttpUrl& url = request->url;
        httplib::Client client(url.scheme + "://" + url.host + ":" + std::to_string(url.port));
        // The timer ends the request at its deadline; the socket time-outs, a little later, only
        // bound a worker that the timer's close did not reach.
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(request->deadline - Clock::now()) +
                    std::chrono::milliseconds(100);
        if (left.count() < 1) left = std::chrono::microseconds(1);
        const auto seconds = static_cast<time_t>(left.count() / 1000000);
        const auto micros = static_cast<time_t>(left.count() % 1000000);
        client.set_connection_timeout(seconds, micros);
        client.set_read_timeout(seconds, micros);
        client.set_write_timeout(seconds, micros);
        client.set_follow_location(true);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        client.enable_server_certificate_verification(true);
        for (const char* bundle : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
            std::error_code ec;
            if (std::filesystem::exists(bundle, ec)) {
                client.set_ca_cert_path(bundle);
                break;
            }
        }
#endif
        {
            std::lock_guard lock(mutex_);
            if (request->ended.load()) {
                Remove(request);
                return;
            }
            request->client = &client;
        }
        const auto deadline = request->deadline;
        const size_t cap = request->maxBytes;
        bool tooLong = false;
        std::string body;
        auto going = [&] { return !request->ended.load() && Clock::now() < deadline; };
        httplib::Result result = client.Get(
            url.target,
            [&](const char* data, size_t length) {
                if (cap > 0 && body.size() + length > cap) {
                    tooLong = true;
                    return false;
                }
                body.append(data, length);
                return going();
            },
            [&](uint64_t, uint64_t total) {
                if (cap > 0 && total > cap) {
                    tooLong = true;  // announced longer: not read at all
                    return false;
                }
                return going();
            });
        HttpResponse response = FromResult(result, std::move(body));
        if (tooLong) {
            response = HttpResponse{};
            response.error = "the answer is longer than " + std::to_string(cap) + " bytes";
        } else if (response.end == HttpResponse::End::Error && Clock::now() >= deadline) {
            response = TimedOut();
        }
        {
            std::lock_guard lock(mutex_);
            request->client = nullptr;
            Remove(request);
        }
        Deliver(request, std::move(response));
    }

    // Ends each request at its deadline, whether a worker runs it or it still waits for one.
    void Time() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            auto now = Clock::now();
            auto next = Clock::time_point::max();
            for (auto& r : active_) {
                if (!r->ended.load() && r->deadline <= now) Deliver(r, TimedOut());
                if (r->ended.load()) {
                    // Ended but its worker still holds it: close its socket until the worker
                    // lets go (a close before the transfer began does not reach it), so the
                    // worker is free for the requests waiting behind it.
                    if (r->client) {
                        r->client->stop();
                        next = std::min(next, now + std::chrono::milliseconds(5));
                    }
                    continue;
                }
                next = std::min(next, r->deadline);
            }
            if (next == Clock::time_point::max())
                timer_.wait(lock);
            else
                timer_.wait_until(lock, next);
        }
        lock.unlock();
        Finish();
    }

    std::mutex mutex_;
    std::condition_variable work_, timer_, done_;
    std::deque<std::shared_ptr<Request>> waiting_;
    std::vector<std::shared_ptr<Request>> active_;  // not yet finished: waiting or running
    std::vector<std::thread> threads_;
    int running_ = 0;
    bool stopping_ = false;
};

Pool& Requests() {
    static Pool pool;
    return pool;
}

// Kept in the registry of an engine that asked for downloads: when the engine ends, so do its
// downloads, and the workers with the last engine, so a program's workers stop before main
// returns even where nothing calls Shutdown.
struct EngineDownloads {
    std::shared_ptr<TaskQueue> queue;
    ~EngineDownloads() {
        if (!queue) return;
        if (Engine::LiveCount() <= 1)
            Requests().StopAll();
        else
            Requests().EndFor(queue.get());
    }
};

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

void Http::Get(const std::string& url, float timeoutSeconds, Callback onDone, size_t maxBytes) {
    auto request = std::make_shared<Request>();
    request->onDone = std::move(onDone);
    request->maxBytes = maxBytes;
    request->queue = MainThreadQueue::Current();
    if (Engine* e = Engine::Current()) {
        auto& downloads = e->Services().Get<EngineDownloads>();
        if (!downloads.queue) downloads.queue = e->Tasks();
    }
    if (!HttpUrl::Parse(url, request->url)) {
        HttpResponse bad;
        bad.end = HttpResponse::End::Error;
        bad.error = "not an http(s) URL: " + url;
        Log::Warning("[Http] " + bad.error);
        Deliver(request, std::move(bad));
        return;
    }
    if (!(timeoutSeconds > 0)) timeoutSeconds = 30.0f;
    request->deadline =
        Clock::now() + std::chrono::microseconds(static_cast<int64_t>(static_cast<double>(timeoutSeconds) * 1e6));
    Requests().Submit(std::move(request));
}

int Http::InFlight() { return Requests().Count(); }

void Http::Shutdown() { Requests().StopAll(); }

}  // namespace engine
