/*
 * Sends JSON calls to an HTTP backend from a pool of worker threads and returns the answers
 * through the calling engine's main-thread queue. A typed method builds the body, wraps its
 * callbacks with Typed or Done and passes them to Call, which puts the ticket, deadline and
 * request id into a Job and queues it. A Worker takes the job, Send posts it and resends where
 * allowed, and Deliver posts the outcome back. One mutex guards what the threads share. A
 * successful login stores the session ticket that later calls carry.
 */
#include "engine/backend/BackendClient.h"

#include <sys/socket.h>
// A peer that has closed its end must fail the write, not raise SIGPIPE and end the program.
#ifndef CPPHTTPLIB_SEND_FLAGS
#define CPPHTTPLIB_SEND_FLAGS MSG_NOSIGNAL
#endif
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "engine/core/MainThreadQueue.h"

namespace engine::backend {

using nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Two 64-bit random numbers as 32 hex digits, which with the terminator fill the 33 bytes. The
// generator is shared by the whole process, so the lock keeps two threads from advancing it at
// once.
std::string NewRequestId() {
    static std::mutex m;
    static std::mt19937_64 rng{std::random_device{}()};
    std::lock_guard<std::mutex> lock(m);
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(rng()),
                  static_cast<unsigned long long>(rng()));
    return buf;
}

// The error code and HTTP status are both 0: this is for a reply that came through as a success
// but whose data could not be read.
BackendError InvalidReply(const std::string& what) { return {0, "InvalidReply", what, 0}; }

// For optional fields: a missing key, a null, a value of another type or a `j` that is not an
// object gives an empty string instead of an exception. Required fields are read with at() and
// get() instead.
std::string Str(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A fractional number is cut towards zero, so 2.9 reads as 2. Numbers sent as strings give the
// default here, unlike in ExecuteScriptResult::Int.
int64_t Int(const json& j, const char* key, int64_t def = 0) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<int64_t>() : def;
}

// Entries that are not strings are dropped one by one; the rest of the map is still used.
std::map<std::string, std::string> StrMap(const json& j) {
    std::map<std::string, std::string> m;
    if (!j.is_object()) return m;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it->is_string()) m[it.key()] = it->get<std::string>();
    return m;
}

std::map<std::string, int64_t> IntMap(const json& j) {
    std::map<std::string, int64_t> m;
    if (!j.is_object()) return m;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it->is_number()) m[it.key()] = it->get<int64_t>();
    return m;
}

// Keeps the order of the strings but not their positions: ["a", 1, "b"] becomes a, b.
std::vector<std::string> StrList(const json& j) {
    std::vector<std::string> v;
    if (!j.is_array()) return v;
    for (const auto& e : j)
        if (e.is_string()) v.push_back(e.get<std::string>());
    return v;
}

UserDataResult ParseUserData(const json& d) {
    UserDataResult r;
    // Throws when "Data" is missing, which Typed reports as InvalidReply. An empty "Data" is a
    // valid answer with no entries.
    const json& data = d.at("Data");
    for (auto it = data.begin(); it != data.end(); ++it)
        r.Data[it.key()] = {Str(*it, "Value"), Str(*it, "LastUpdated"), Str(*it, "Permission")};
    return r;
}

}  // namespace

// ---------------------------------------------------------------- script result readers

json ExecuteScriptResult::Json(const std::string& key) const {
    // A script may return a nested document either directly or as JSON text, and both come out the
    // same: the string "[1,2]" gives an array. Text that does not parse gives null, as a missing
    // key does.
    if (!FunctionResult.is_object()) return nullptr;
    auto it = FunctionResult.find(key);
    if (it == FunctionResult.end()) return nullptr;
    if (it->is_string()) {
        json j = json::parse(it->get<std::string>(), nullptr, false);
        return j.is_discarded() ? json(nullptr) : j;
    }
    return *it;
}

// Numbers and objects are not turned into text: a value of 5 gives an empty string.
std::string ExecuteScriptResult::Text(const std::string& key) const {
    return FunctionResult.is_object() ? Str(FunctionResult, key.c_str()) : std::string();
}

// Takes a number or a string holding a whole number. Every failure ends in `def`, including an
// empty string or a value too large for long long, both of which make stoll throw.
int64_t ExecuteScriptResult::Int(const std::string& key, int64_t def) const {
    if (!FunctionResult.is_object()) return def;
    auto it = FunctionResult.find(key);
    if (it == FunctionResult.end()) return def;
    if (it->is_number()) return it->get<int64_t>();
    if (it->is_string()) {
        try {
            size_t used = 0;
            long long v = std::stoll(it->get<std::string>(), &used);
            // The whole string must have been used: "42" gives 42, while "42x" and "4.5" stop
            // early and fall back to the default.
            if (used == it->get_ref<const std::string&>().size()) return v;
        } catch (...) {
        }
    }
    return def;
}

// True also for a key whose value is null, a case that Json cannot tell from a missing key.
bool ExecuteScriptResult::Has(const std::string& key) const {
    return FunctionResult.is_object() && FunctionResult.contains(key);
}

LoginResult ParseLoginResult(const json& d) {
    LoginResult r;
    // The id and the ticket are required, and a reply without either throws. The login then counts
    // as failed and no ticket is stored.
    r.BackendId = d.at("BackendId").get<std::string>();
    r.SessionTicket = d.at("SessionTicket").get<std::string>();
    r.NewlyCreated = d.value("NewlyCreated", false);
    // Title data is optional: without it the map stays empty and the login still succeeds.
    if (auto p = d.find("InfoResultPayload"); p != d.end() && p->is_object() && p->contains("TitleData"))
        r.TitleData = StrMap((*p)["TitleData"]);
    return r;
}

// Just the ItemId is required. The list readers call this for each element, so one item without an
// ItemId makes the whole reply an InvalidReply.
ItemInstance ParseItemInstance(const json& j) {
    ItemInstance i;
    i.ItemId = j.at("ItemId").get<std::string>();
    i.ItemInstanceId = Str(j, "ItemInstanceId");
    i.ItemClass = Str(j, "ItemClass");
    i.DisplayName = Str(j, "DisplayName");
    i.CatalogVersion = Str(j, "CatalogVersion");
    // Not read through Int, which would write 0 for a missing count; here the field keeps its own
    // default.
    if (j.contains("RemainingUses") && j["RemainingUses"].is_number()) i.RemainingUses = j["RemainingUses"].get<int64_t>();
    if (j.contains("UsesIncrementedBy") && j["UsesIncrementedBy"].is_number())
        i.UsesIncrementedBy = j["UsesIncrementedBy"].get<int64_t>();
    if (j.contains("CustomData")) i.CustomData = StrMap(j["CustomData"]);
    if (j.contains("BundleContents")) i.BundleContents = StrList(j["BundleContents"]);
    return i;
}

CatalogItem ParseCatalogItem(const json& j) {
    CatalogItem c;
    c.ItemId = j.at("ItemId").get<std::string>();
    c.ItemClass = Str(j, "ItemClass");
    c.CatalogVersion = Str(j, "CatalogVersion");
    c.DisplayName = Str(j, "DisplayName");
    // Kept as the raw string, unlike the CustomData of an item instance, which is read as a map.
    c.CustomData = Str(j, "CustomData");
    if (j.contains("VirtualCurrencyPrices")) c.VirtualCurrencyPrices = IntMap(j["VirtualCurrencyPrices"]);
    // Bundle is set only when the reply holds an object, so an item that is not a bundle keeps the
    // field's default. Inside a bundle each of the three lists may be absent.
    if (auto b = j.find("Bundle"); b != j.end() && b->is_object()) {
        CatalogBundle bundle;
        if (b->contains("BundledItems")) bundle.BundledItems = StrList((*b)["BundledItems"]);
        if (b->contains("BundledVirtualCurrencies")) bundle.BundledVirtualCurrencies = IntMap((*b)["BundledVirtualCurrencies"]);
        if (b->contains("BundledResultTables")) bundle.BundledResultTables = StrList((*b)["BundledResultTables"]);
        c.Bundle = std::move(bundle);
    }
    return c;
}

std::vector<LeaderboardEntry> ParseLeaderboard(const json& d) {
    std::vector<LeaderboardEntry> out;
    // Entries stay in the order received, and Position is the backend's number, not the index
    // here. This matters for boards that do not start at the top.
    for (const auto& e : d.at("Leaderboard")) {
        LeaderboardEntry l;
        l.BackendId = e.at("BackendId").get<std::string>();
        l.DisplayName = Str(e, "DisplayName");
        l.Position = Int(e, "Position");
        l.StatValue = Int(e, "StatValue");
        if (auto p = e.find("Profile"); p != e.end() && p->is_object())
            l.Profile = PlayerProfile{Str(*p, "BackendId"), Str(*p, "DisplayName"), Str(*p, "AvatarUrl")};
        out.push_back(std::move(l));
    }
    return out;
}

// A script that failed still arrives as a successful reply, so it reaches the ok callback with
// Error set, not the error callback. No field is required: a reply with none of them reads as an
// empty name and a null result.
ExecuteScriptResult ParseExecuteScriptResult(const json& d) {
    ExecuteScriptResult r;
    r.FunctionName = Str(d, "FunctionName");
    r.FunctionResult = d.contains("FunctionResult") ? d["FunctionResult"] : json(nullptr);
    if (auto e = d.find("Error"); e != d.end() && e->is_object())
        r.Error = ScriptError{Str(*e, "Error"), Str(*e, "Message"), Str(*e, "StackTrace")};
    return r;
}

// ---------------------------------------------------------------- transport

struct BackendClient::Impl {
    // All that belongs to one call, taken when it is made, so a worker does not have to reach back
    // into the BackendClient that queued it.
    struct Job {
        std::string path;
        std::string body;
        std::string ticket;
        std::string requestId;
        SteadyClock::time_point deadline;
        ResultCallback<json> ok;
        ErrorCallback err;
        // the queue of the engine that made the call, and the client's liveness
        std::shared_ptr<engine::TaskQueue> queue;
        std::weak_ptr<const void> alive;
    };

    ClientSettings settings;
    // Guards jobs, stopping, running, ticket and clients. The settings need no lock because they
    // are filled in before the first worker starts and only read afterwards.
    mutable std::mutex mutex;
    // Serves two waits: workers wait for a job or the stop flag, and the destructor waits for the
    // workers to leave.
    std::condition_variable cv;
    std::deque<Job> jobs;
    bool stopping = false;
    int running = 0;  // workers not yet returned
    std::string ticket;
    std::vector<std::thread> threads;
    std::vector<httplib::Client*> clients;  // one per running worker, to interrupt at the end

    // Takes the mutex itself, so a caller that already holds it would deadlock.
    bool Stopping() const {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }

    void Worker() {
        // Each worker keeps its own connection and reuses it from job to job, so most of the cost
        // of connecting is not paid again while the connection stays open.
        httplib::Client client(settings.host, settings.port);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        {
            std::lock_guard<std::mutex> lock(mutex);
            clients.push_back(&client);
        }
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                cv.wait(lock, [&] { return stopping || !jobs.empty(); });
                // The stop flag is tested before the queue, so jobs still waiting are dropped
                // rather than sent during shutdown.
                if (stopping) break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs without the lock: a slow reply holds up this worker alone, while Call and the
            // other workers go on.
            Outcome out = Send(client, job);
            if (Stopping()) break;  // the client has ended: nobody is left to answer
            Deliver(job, std::move(out));
        }
        std::lock_guard<std::mutex> lock(mutex);
        // The list holds a pointer to a local of this function, so it must go before the function
        // returns. Doing this under the lock keeps the destructor from calling stop() on a client
        // that no longer exists.
        clients.erase(std::remove(clients.begin(), clients.end(), &client), clients.end());
        --running;
        cv.notify_all();
    }

    // Either ok with data, or not ok with error; Deliver reads only the matching one.
    struct Outcome {
        bool ok = false;
        json data;
        BackendError error;
    };

    Outcome Send(httplib::Client& client, const Job& job) {
        httplib::Headers headers;
        if (!job.ticket.empty()) headers.emplace("X-Session-Ticket", job.ticket);
        if (!job.requestId.empty()) headers.emplace("X-Request-Id", job.requestId);
        // Counts the resends: with retries = 2 a call is posted at most three times, with the same
        // headers and so the same request id.
        for (int attempt = 0;; ++attempt) {
            // Worked out afresh for each attempt. The deadline was set in Call, so time spent in
            // the queue counts too, and a job that waited too long is answered with Timeout
            // without being sent.
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(job.deadline - SteadyClock::now());
            if (left.count() <= 0) return {false, {}, {0, "Timeout", "no reply before the time-out", 0}};
            // The client takes seconds and microseconds apart: 2,500,000 left become 2 and
            // 500,000.
            time_t sec = static_cast<time_t>(left.count() / 1000000);
            time_t usec = static_cast<time_t>(left.count() % 1000000);
            client.set_connection_timeout(sec, usec);
            client.set_read_timeout(sec, usec);
            client.set_write_timeout(sec, usec);
            auto res = client.Post(job.path.c_str(), headers, job.body, "application/json");
            if (!res) {
                // The clock decides whether this was a time-out, not the library's error value, so
                // a connection that fails at the deadline is reported as Timeout as well.
                bool timedOut = SteadyClock::now() >= job.deadline;
                BackendError e{0, timedOut ? "Timeout" : "ConnectionFailed",
                               timedOut ? "no reply before the time-out" : httplib::to_string(res.error()), 0};
                // Only a call with a request id is resent: the backend applies it once however
                // often it arrives, while a call without one may have been applied already.
                if (timedOut || job.requestId.empty() || attempt >= settings.retries || Stopping()) return {false, {}, e};
                // Keeps a refused connection from being retried in a tight loop. The pause uses up
                // part of the same deadline.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            json body = json::parse(res->body, nullptr, false);
            if (body.is_discarded() || !body.is_object())
                return {false, {}, {0, "InvalidReply", "reply is not JSON", res->status}};
            // Success needs both status 200 and a "data" key; its value may be null. Any reply
            // that got this far ends the loop, since only a failed exchange is resent.
            if (res->status == 200 && body.contains("data")) return {true, body["data"], {}};
            // JSON of neither shape is named by its status: a 502 holding {} becomes HttpError
            // with the text "HTTP 502".
            if (!body.contains("error") || !body["error"].is_object())
                return {false, {}, {0, "HttpError", "HTTP " + std::to_string(res->status), res->status}};
            // The backend's own refusal: its code, name and message go to the caller next to the
            // HTTP status.
            const json& e = body["error"];
            return {false, {}, {static_cast<int>(Int(e, "code")), Str(e, "name"), Str(e, "message"), res->status}};
        }
    }

    // Posts the outcome to the engine that made the call; it runs there only while the client is
    // alive (both checked on the main thread, where the client also ends).
    static void Deliver(Job& job, Outcome out) {
        if (out.ok) {
            // The callback and data are moved and the liveness pointer is copied into the task,
            // because the job itself ends with this round of the worker's loop.
            job.queue->Post([alive = job.alive, ok = std::move(job.ok), data = std::move(out.data)] {
                if (!alive.expired() && ok) ok(data);
            });
        } else {
            job.queue->Post([alive = job.alive, err = std::move(job.err), e = std::move(out.error)] {
                if (!alive.expired() && err) err(e);
            });
        }
    }
};

BackendClient::BackendClient(ClientSettings settings)
    : settings_(std::move(settings)), impl_(std::make_shared<Impl>()), alive_(std::make_shared<int>(0)) {
    impl_->settings = settings_;
    // At least one worker, as otherwise queued calls would sit there without an answer.
    int n = std::max(1, settings_.workers);
    // Set to the full count before any thread starts, so the destructor also waits for workers
    // that have not got going yet.
    impl_->running = n;
    for (int i = 0; i < n; ++i) impl_->threads.emplace_back([impl = impl_.get()] { impl->Worker(); });
}

// Does not wait for replies: calls that are queued, in flight or answered but not yet handed over
// get neither of their callbacks.
BackendClient::~BackendClient() {
    alive_.reset();  // answers already posted are dropped from here on
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
    impl_->jobs.clear();
    impl_->cv.notify_all();
    // A call in flight is cut off by closing its socket. A worker that was about to connect
    // when the first close came is cut off by a later one, so keep closing until all are out.
    while (impl_->running > 0) {
        // Called with the mutex held, so no worker can take its client off the list and destroy it
        // in the middle of the loop.
        for (httplib::Client* c : impl_->clients) c->stop();
        // Waiting releases the mutex, which the workers need in order to leave. It ends as soon as
        // the last one is out, or after 5 ms for another round of closing.
        impl_->cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return impl_->running == 0; });
    }
    lock.unlock();
    // The threads hold a plain pointer to Impl, so they must have ended before impl_ is released.
    for (auto& t : impl_->threads) t.join();
}

std::string BackendClient::SessionTicket() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->ticket;
}

// Affects calls made from now on; a job already queued keeps the ticket it was given in Call.
void BackendClient::SetSessionTicket(const std::string& ticket) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->ticket = ticket;
}

// Queues the request and returns at once. Either callback may be empty. When the client is still
// alive at delivery, one of the two paths runs: ok for a reply with data, err for everything else.
void BackendClient::Call(const std::string& path, json body, ResultCallback<json> ok, ErrorCallback err, double timeout,
                         bool idempotent) {
    // Zero or a negative value selects the time-out from the settings.
    double secs = timeout > 0 ? timeout : settings_.timeoutSeconds;
    Impl::Job job;
    job.path = path;
    // A null body is sent as an empty object, so the request always carries a JSON object or the
    // value given.
    job.body = body.is_null() ? "{}" : body.dump();
    // The id is made once per call, not per attempt, so resends carry the same one. Without it
    // Send makes a single attempt.
    job.requestId = idempotent ? NewRequestId() : std::string();
    // The clock starts here and not when a worker picks the job up: 1.5 s becomes a deadline
    // 1,500,000 microseconds from now.
    job.deadline = SteadyClock::now() + std::chrono::microseconds(static_cast<int64_t>(secs * 1e6));
    job.ok = std::move(ok);
    job.err = std::move(err);
    // Fetched on the calling side, since this is the queue the answer must return to; the worker
    // merely posts to it.
    job.queue = engine::MainThreadQueue::Current();
    job.alive = alive_;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // The ticket is read at the moment of queuing, so a call made before a login has been
        // answered goes out without the new ticket.
        job.ticket = impl_->ticket;
        impl_->jobs.push_back(std::move(job));
    }
    impl_->cv.notify_one();
}

// ---------------------------------------------------------------- typed operations

namespace {

// Turns a typed reader into the generic callback; a reply the reader cannot read becomes an
// InvalidReply error instead of a crash.
template <class T, class Parse>
ResultCallback<json> Typed(ResultCallback<T> ok, ErrorCallback err, Parse parse) {
    // ok is moved in but err is copied, because callers also give the same err to Call. Typed uses
    // it for unreadable data, Call for failures of the exchange or the backend.
    return [ok = std::move(ok), err, parse](const json& data) {
        T value;
        // Covers the reader alone. An exception thrown by the caller's ok is not caught here and
        // so is not mistaken for a bad reply.
        try {
            value = parse(data);
        } catch (const std::exception& e) {
            if (err) err(InvalidReply(e.what()));
            return;
        }
        if (ok) ok(value);
    };
}

// For operations whose reply data is not needed. Send still demands a "data" key before this runs.
ResultCallback<json> Done(DoneCallback ok) {
    return [ok = std::move(ok)](const json&) {
        if (ok) ok();
    };
}

// The login kinds differ in the key that carries the id; with "CustomId" and "abc" the body starts
// from {"CustomId": "abc"}.
json LoginBody(const char* idKey, const std::string& id, bool create, bool titleData) {
    return {{idKey, id}, {"CreateAccount", create}, {"InfoRequestParameters", {{"GetTitleData", titleData}}}};
}

json Keys(const std::vector<std::string>& keys) { return keys; }

}  // namespace

// Defines one login method. The method name is also the end of the path, so renaming a method
// changes the request: LoginWithCustomID posts to /Client/LoginWithCustomID. The ticket is stored
// before ok runs, so calls made inside ok already carry it. The lock is released first, because
// such a call takes the same mutex. The weak pointer keeps a login waiting in the queue from
// holding alive the Impl that owns that queue.
#define GOLF_LOGIN(Name, Key)                                                                              \
    void BackendClient::Name(const std::string& id, bool createAccount, bool getTitleData,                 \
                             ResultCallback<LoginResult> ok, ErrorCallback err, double timeout) {           \
        std::weak_ptr<Impl> weak = impl_;                                                                  \
        auto withTicket = [weak, ok = std::move(ok)](const LoginResult& r) {                                \
            if (auto impl = weak.lock()) {                                                                 \
                std::lock_guard<std::mutex> lock(impl->mutex);                                             \
                impl->ticket = r.SessionTicket;                                                            \
            }                                                                                              \
            if (ok) ok(r);                                                                                 \
        };                                                                                                 \
        Call("/Client/" #Name, LoginBody(Key, id, createAccount, getTitleData),                            \
             Typed<LoginResult>(withTicket, err, ParseLoginResult), err, timeout);                         \
    }
// The second argument is the JSON key under which the id travels, which need not resemble the
// method name: the iOS login sends "DeviceId".
GOLF_LOGIN(LoginWithAndroidDeviceID, "AndroidDeviceId")
GOLF_LOGIN(LoginWithIOSDeviceID, "DeviceId")
GOLF_LOGIN(LoginWithCustomID, "CustomId")
GOLF_LOGIN(LoginWithSocial, "AccessToken")
GOLF_LOGIN(LoginWithPlatform, "ServerAuthCode")
#undef GOLF_LOGIN

void BackendClient::LinkSocialAccount(const std::string& accessToken, bool forceLink, DoneCallback ok, ErrorCallback err,
                                      double timeout) {
    Call("/Client/LinkSocialAccount", {{"AccessToken", accessToken}, {"ForceLink", forceLink}}, Done(std::move(ok)), err,
         timeout);
}

void BackendClient::LinkPlatformAccount(const std::string& code, bool forceLink, DoneCallback ok, ErrorCallback err,
                                        double timeout) {
    Call("/Client/LinkPlatformAccount", {{"ServerAuthCode", code}, {"ForceLink", forceLink}}, Done(std::move(ok)), err,
         timeout);
}

void BackendClient::UnlinkAndroidDeviceID(const std::string& deviceId, DoneCallback ok, ErrorCallback err, double timeout) {
    // The double braces matter even for one pair: {{"k", v}} is an object with a key, while {"k",
    // v} would be an array of two values.
    Call("/Client/UnlinkAndroidDeviceID", {{"AndroidDeviceId", deviceId}}, Done(std::move(ok)), err, timeout);
}

void BackendClient::AddGenericID(const std::string& service, const std::string& userId, DoneCallback ok,
                                 ErrorCallback err, double timeout) {
    Call("/Client/AddGenericID", {{"GenericId", {{"ServiceName", service}, {"UserId", userId}}}}, Done(std::move(ok)),
         err, timeout);
}

void BackendClient::GetAccountInfo(ResultCallback<AccountInfo> ok, ErrorCallback err, double timeout) {
    // The details sit one level down under "AccountInfo". That object and its BackendId are
    // required; a new account without a name or avatar simply reads as empty strings.
    Call("/Client/GetAccountInfo", json::object(), Typed<AccountInfo>(std::move(ok), err, [](const json& d) {
             const json& a = d.at("AccountInfo");
             return AccountInfo{a.at("BackendId").get<std::string>(), Str(a, "TitleDisplayName"), Str(a, "AvatarUrl"),
                                Str(a, "Created")};
         }),
         err, timeout);
}

void BackendClient::UpdateUserTitleDisplayName(const std::string& name, ResultCallback<std::string> ok,
                                               ErrorCallback err, double timeout) {
    // ok receives the name from the reply, not the argument, so the caller shows what the backend
    // reports.
    Call("/Client/UpdateUserTitleDisplayName", {{"DisplayName", name}},
         Typed<std::string>(std::move(ok), err, [](const json& d) { return d.at("DisplayName").get<std::string>(); }),
         err, timeout);
}

void BackendClient::UpdateAvatarUrl(const std::string& url, DoneCallback ok, ErrorCallback err, double timeout) {
    // The address is sent as "ImageUrl", although replies are read under "AvatarUrl".
    Call("/Client/UpdateAvatarUrl", {{"ImageUrl", url}}, Done(std::move(ok)), err, timeout);
}

void BackendClient::SocialSignIn(const std::string& userId, const std::string& password, const std::string& name,
                                 const std::vector<std::string>& friends, ResultCallback<SignInResult> ok,
                                 ErrorCallback err, double timeout) {
    json body = {{"UserId", userId}, {"Password", password}, {"Friends", friends}};
    // An empty name is left out of the body instead of being sent as an empty string.
    if (!name.empty()) body["Name"] = name;
    // The final false asks for no request id, so a failed sign-in is not resent. The result is an
    // access token under the same key that LoginWithSocial uses for its id; no session ticket is
    // stored here.
    Call("/Identity/SocialSignIn", body, Typed<SignInResult>(std::move(ok), err, [](const json& d) {
             return SignInResult{d.at("UserId").get<std::string>(), Str(d, "Name"), d.at("AccessToken").get<std::string>()};
         }),
         err, timeout, false);
}

void BackendClient::PlatformSignIn(const std::string& userId, const std::string& password, const std::string& name,
                                   ResultCallback<SignInResult> ok, ErrorCallback err, double timeout) {
    json body = {{"UserId", userId}, {"Password", password}};
    if (!name.empty()) body["Name"] = name;
    // Works like SocialSignIn, also without a resend, but has no friends list and yields the
    // ServerAuthCode that LoginWithPlatform sends.
    Call("/Identity/PlatformSignIn", body, Typed<SignInResult>(std::move(ok), err, [](const json& d) {
             return SignInResult{d.at("UserId").get<std::string>(), Str(d, "Name"),
                                 d.at("ServerAuthCode").get<std::string>()};
         }),
         err, timeout, false);
}

void BackendClient::GetTitleData(const std::vector<std::string>& keys,
                                 ResultCallback<std::map<std::string, std::string>> ok, ErrorCallback err, double timeout) {
    json body = json::object();
    // With no keys given the body stays {}, which leaves the selection to the backend; an empty
    // list would be a different request.
    if (!keys.empty()) body["Keys"] = Keys(keys);
    Call("/Client/GetTitleData", body,
         Typed<std::map<std::string, std::string>>(std::move(ok), err, [](const json& d) { return StrMap(d.at("Data")); }),
         err, timeout);
}

void BackendClient::GetUserData(const std::string& backendId, const std::vector<std::string>& keys,
                                ResultCallback<UserDataResult> ok, ErrorCallback err, double timeout) {
    json body = json::object();
    // Empty arguments are left out, so a call with neither an id nor keys posts {}.
    if (!backendId.empty()) body["BackendId"] = backendId;
    if (!keys.empty()) body["Keys"] = Keys(keys);
    Call("/Client/GetUserData", body, Typed<UserDataResult>(std::move(ok), err, ParseUserData), err, timeout);
}

void BackendClient::GetUserReadOnlyData(const std::string& backendId, const std::vector<std::string>& keys,
                                        ResultCallback<UserDataResult> ok, ErrorCallback err, double timeout) {
    json body = json::object();
    if (!backendId.empty()) body["BackendId"] = backendId;
    if (!keys.empty()) body["Keys"] = Keys(keys);
    // Same body and reader as GetUserData; the path alone selects the other set of data.
    Call("/Client/GetUserReadOnlyData", body, Typed<UserDataResult>(std::move(ok), err, ParseUserData), err, timeout);
}

void BackendClient::UpdateUserData(const std::map<std::string, std::string>& data, const std::string& permission,
                                   DoneCallback ok, ErrorCallback err, double timeout) {
    json body = {{"Data", data}};
    // Left out when empty, so the request then says nothing about permission.
    if (!permission.empty()) body["Permission"] = permission;
    Call("/Client/UpdateUserData", body, Done(std::move(ok)), err, timeout);
}

void BackendClient::GetCatalogItems(const std::string& version, ResultCallback<std::vector<CatalogItem>> ok,
                                    ErrorCallback err, double timeout) {
    Call("/Client/GetCatalogItems", {{"CatalogVersion", version}},
         Typed<std::vector<CatalogItem>>(std::move(ok), err, [](const json& d) {
             std::vector<CatalogItem> v;
             // One entry without an ItemId throws, and the caller gets InvalidReply instead of a
             // shortened catalog.
             for (const auto& j : d.at("Catalog")) v.push_back(ParseCatalogItem(j));
             return v;
         }),
         err, timeout);
}

void BackendClient::GetUserInventory(ResultCallback<InventoryResult> ok, ErrorCallback err, double timeout) {
    Call("/Client/GetUserInventory", json::object(), Typed<InventoryResult>(std::move(ok), err, [](const json& d) {
             InventoryResult r;
             for (const auto& j : d.at("Inventory")) r.Inventory.push_back(ParseItemInstance(j));
             // Both the inventory and the currencies are required here: a reply lacking either is
             // an error, so a missing balance is not shown as no money. A currency whose value is
             // not a number is still dropped.
             r.VirtualCurrency = IntMap(d.at("VirtualCurrency"));
             return r;
         }),
         err, timeout);
}

void BackendClient::PurchaseItem(const std::string& itemId, const std::string& currency, int64_t price,
                                 const std::string& version, ResultCallback<std::vector<ItemInstance>> ok,
                                 ErrorCallback err, double timeout) {
    // The price goes along with the item and currency as the caller gave it; nothing is checked
    // against a catalog on this side.
    Call("/Client/PurchaseItem",
         {{"ItemId", itemId}, {"VirtualCurrency", currency}, {"Price", price}, {"CatalogVersion", version}},
         Typed<std::vector<ItemInstance>>(std::move(ok), err, [](const json& d) {
             std::vector<ItemInstance> v;
             // The reply is a list, so one purchase may bring several instances.
             for (const auto& j : d.at("Items")) v.push_back(ParseItemInstance(j));
             return v;
         }),
         err, timeout);
}

void BackendClient::ConsumeItem(const std::string& instanceId, int count, ResultCallback<ConsumeItemResult> ok,
                                ErrorCallback err, double timeout) {
    Call("/Client/ConsumeItem", {{"ItemInstanceId", instanceId}, {"ConsumeCount", count}},
         Typed<ConsumeItemResult>(std::move(ok), err, [](const json& d) {
             // RemainingUses is required here, unlike in ParseItemInstance, because the count left
             // is the very answer to this call.
             return ConsumeItemResult{d.at("ItemInstanceId").get<std::string>(), d.at("RemainingUses").get<int64_t>()};
         }),
         err, timeout);
}

void BackendClient::ExecuteScript(const std::string& name, const json& parameter, bool playStream,
                                  ResultCallback<ExecuteScriptResult> ok, ErrorCallback err, double timeout) {
    json body = {{"FunctionName", name}, {"GeneratePlayStreamEvent", playStream}};
    // A null parameter is left out of the body; other values, even an empty object, are sent.
    if (!parameter.is_null()) body["FunctionParameter"] = parameter;
    // The local pointer is captured by the callbacks below, so a watch set on this call stays
    // alive until its answer, even if scriptWatch_ is replaced meanwhile.
    if (std::shared_ptr<ScriptWatch> w = scriptWatch_) {
        if (w->request) w->request(name, parameter);
        if (w->reply) {
            // Wraps the caller's callback: the watch hears the reply first, then the original ok
            // runs. The original is moved into the capture before `ok` is assigned, so the wrapper
            // does not call itself.
            ok = [w, name, parameter, ok = std::move(ok)](const ExecuteScriptResult& r) {
                json reply = r.FunctionResult;
                // A script error takes the place of the result for the watch alone; the caller
                // still gets the untouched `r`.
                if (r.Error) reply = json{{"scriptError", r.Error->StackTrace}};
                w->reply(name, parameter, reply);
                if (ok) ok(r);
            };
            // The wrapped err goes to both Typed and Call below, so the watch also hears of
            // replies that could not be read.
            err = [w, name, parameter, err = std::move(err)](const BackendError& e) {
                w->reply(name, parameter, json{{"error", e.Report()}});
                if (err) err(e);
            };
        }
    }
    Call("/Client/ExecuteScript", body, Typed<ExecuteScriptResult>(std::move(ok), err, ParseExecuteScriptResult), err,
         timeout);
}

void BackendClient::UpdatePlayerStatistics(const std::vector<StatisticUpdate>& stats, DoneCallback ok, ErrorCallback err,
                                           double timeout) {
    // Begins as an array so that an empty list of statistics is sent as [] and not as null.
    json list = json::array();
    for (const auto& s : stats) list.push_back({{"StatisticName", s.StatisticName}, {"Value", s.Value}});
    Call("/Client/UpdatePlayerStatistics", {{"Statistics", list}}, Done(std::move(ok)), err, timeout);
}

namespace {
// A negative start or a max of 0 or less is left out, while start 0 is a real position and is
// sent: (-1, 10) sends just MaxResultsCount 10. The constraints ask for the name and avatar that
// ParseLeaderboard looks for in Profile.
json BoardBody(const std::string& stat, int start, int max) {
    json b = {{"StatisticName", stat}, {"ProfileConstraints", {{"ShowAvatarUrl", true}, {"ShowDisplayName", true}}}};
    if (start >= 0) b["StartPosition"] = start;
    if (max > 0) b["MaxResultsCount"] = max;
    return b;
}
}  // namespace

void BackendClient::GetLeaderboard(const std::string& stat, int start, int max,
                                   ResultCallback<std::vector<LeaderboardEntry>> ok, ErrorCallback err, double timeout) {
    Call("/Client/GetLeaderboard", BoardBody(stat, start, max),
         Typed<std::vector<LeaderboardEntry>>(std::move(ok), err, ParseLeaderboard), err, timeout);
}

void BackendClient::GetLeaderboardAroundPlayer(const std::string& stat, int max,
                                               ResultCallback<std::vector<LeaderboardEntry>> ok, ErrorCallback err,
                                               double timeout) {
    // The -1 keeps StartPosition out of the body, as this board is placed by the player and not by
    // a fixed position.
    Call("/Client/GetLeaderboardAroundPlayer", BoardBody(stat, -1, max),
         Typed<std::vector<LeaderboardEntry>>(std::move(ok), err, ParseLeaderboard), err, timeout);
}

void BackendClient::GetFriendLeaderboard(const std::string& stat, int start, int max,
                                         ResultCallback<std::vector<LeaderboardEntry>> ok, ErrorCallback err,
                                         double timeout) {
    json b = BoardBody(stat, start, max);
    // Fixed to true here, whereas GetFriendsList leaves the choice to its caller.
    b["IncludeSocialFriends"] = true;
    Call("/Client/GetFriendLeaderboard", b, Typed<std::vector<LeaderboardEntry>>(std::move(ok), err, ParseLeaderboard),
         err, timeout);
}

void BackendClient::GetFriendLeaderboardAroundPlayer(const std::string& stat, int max,
                                                     ResultCallback<std::vector<LeaderboardEntry>> ok,
                                                     ErrorCallback err, double timeout) {
    // Combines the two variants: no start position, and social friends included.
    json b = BoardBody(stat, -1, max);
    b["IncludeSocialFriends"] = true;
    Call("/Client/GetFriendLeaderboardAroundPlayer", b,
         Typed<std::vector<LeaderboardEntry>>(std::move(ok), err, ParseLeaderboard), err, timeout);
}

void BackendClient::CreateSharedGroup(const std::string& groupId, DoneCallback ok, ErrorCallback err, double timeout) {
    Call("/Client/CreateSharedGroup", {{"SharedGroupId", groupId}}, Done(std::move(ok)), err, timeout);
}

void BackendClient::GetSharedGroupData(const std::string& groupId, const std::vector<std::string>& keys,
                                       bool getMembers, ResultCallback<SharedGroupDataResult> ok, ErrorCallback err,
                                       double timeout) {
    json body = {{"SharedGroupId", groupId}, {"GetMembers", getMembers}};
    if (!keys.empty()) body["Keys"] = Keys(keys);
    Call("/Client/GetSharedGroupData", body, Typed<SharedGroupDataResult>(std::move(ok), err, [](const json& d) {
             SharedGroupDataResult r;
             // Read here and not with ParseUserData because group entries have no permission
             // field.
             const json& data = d.at("Data");
             for (auto it = data.begin(); it != data.end(); ++it)
                 r.Data[it.key()] = {Str(*it, "Value"), Str(*it, "LastUpdated")};
             // Members is optional in the reply; without it the list stays as it was created.
             if (d.contains("Members")) r.Members = StrList(d["Members"]);
             return r;
         }),
         err, timeout);
}

void BackendClient::AddSharedGroupMembers(const std::string& groupId, const std::vector<std::string>& ids,
                                          DoneCallback ok, ErrorCallback err, double timeout) {
    // The ids are sent as an array even when there are none.
    Call("/Client/AddSharedGroupMembers", {{"SharedGroupId", groupId}, {"BackendIds", ids}}, Done(std::move(ok)), err,
         timeout);
}

void BackendClient::UpdateSharedGroupData(const std::string& groupId, const std::map<std::string, std::string>& data,
                                          DoneCallback ok, ErrorCallback err, double timeout) {
    // The map becomes a JSON object of string values, so structured values must be turned into
    // text by the caller.
    Call("/Client/UpdateSharedGroupData", {{"SharedGroupId", groupId}, {"Data", data}}, Done(std::move(ok)), err,
         timeout);
}

void BackendClient::GetFriendsList(bool includeSocial, ResultCallback<std::vector<FriendInfo>> ok, ErrorCallback err,
                                   double timeout) {
    Call("/Client/GetFriendsList", {{"IncludeSocialFriends", includeSocial}},
         Typed<std::vector<FriendInfo>>(std::move(ok), err, [](const json& d) {
             std::vector<FriendInfo> v;
             for (const auto& f : d.at("Friends")) {
                 std::string avatar;
                 // A friend without a profile is kept with an empty avatar, whereas one without a
                 // FriendBackendId makes the whole list fail.
                 if (auto p = f.find("Profile"); p != f.end() && p->is_object()) avatar = Str(*p, "AvatarUrl");
                 v.push_back({f.at("FriendBackendId").get<std::string>(), Str(f, "TitleDisplayName"), avatar});
             }
             return v;
         }),
         err, timeout);
}

}  // namespace engine::backend
