// Relay throughput and latency. A golf-relay server runs on a thread of this process (the same
// code as the program); a host and a client meet in one of its rooms and exchange small framed
// messages through the layer's batching connections. The same exchange over a direct ENet
// connection gives the reference path. Both ratios (round trip, messages per second) are
// measured side by side, alternating between the paths after a warm-up, and printed at the end.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <map>
#include <cstdio>
#include <memory>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/RelayMatchmaker.h"
#include "engine/net/Transport.h"
#include "services/relay/RelayServer.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

double gLatencyRatio = 0;
std::map<int, double> gThroughputRatio;  // by messages per batch

// One end of a pipe: a transport, its single link, a batching connection and a frame counter.
struct End {
    std::unique_ptr<Transport> transport;
    uint32_t link = 0;
    std::unique_ptr<NetworkConnection> conn;
    uint64_t framesIn = 0;
    bool connected = false;
    std::vector<TransportEvent> events;

    void Attach(uint32_t l) {
        link = l;
        Transport* t = transport.get();
        conn = std::make_unique<NetworkConnection>(1, "", [t, l](const uint8_t* d, size_t n) { return t->Send(l, d, n); },
                                                   false);
        connected = true;
    }
    void Poll() {
        events.clear();
        transport->Poll(events);
        for (auto& e : events) {
            if (e.type == TransportEvent::Type::Connected && !connected) Attach(e.link);
            if (e.type == TransportEvent::Type::Data) {
                NetMessageSplitter s(e.data.data(), e.data.size());
                NetMessageView m;
                while (s.Next(m)) ++framesIn;
            }
        }
    }
    // n small messages; batched into as few packets as fit, or one packet each.
    void Send(int n, bool packetEach = false) {
        static const uint8_t body[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        for (int i = 0; i < n; ++i) {
            conn->SendBytes(9, body, sizeof body);
            if (packetEach) conn->Flush();
        }
        conn->Flush();
        transport->Flush();
    }
};

struct Pair {
    End host, client;
    std::shared_ptr<RelayMatchmaker> hostMm, clientMm;
    bool ok = false;
};

class RelayThread {
public:
    RelayThread() {
        golf::relay::RelayServerSettings s;
        s.port = 0;
        server_ = std::make_unique<golf::relay::RelayServer>(s);
        if (!server_->Start()) return;
        thread_ = std::thread([this] { server_->Run(); });
    }
    ~RelayThread() {
        server_->Stop();
        if (thread_.joinable()) thread_.join();
    }
    uint16_t Port() const { return server_->Port(); }

private:
    std::unique_ptr<golf::relay::RelayServer> server_;
    std::thread thread_;
};

RelayThread& Relay() {
    static RelayThread r;
    return r;
}

template <class F>
bool Spin(F&& done, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (done()) return true;
        MainThreadQueue::Drain();
    }
    return done();
}

std::unique_ptr<Pair> RelayPair() {
    auto p = std::make_unique<Pair>();
    MatchmakerSettings s;
    s.port = Relay().Port();
    p->hostMm = std::make_shared<RelayMatchmaker>(s);
    p->clientMm = std::make_shared<RelayMatchmaker>(s);
    MatchInfo hostMatch, clientMatch;
    bool created = false, joined = false;
    p->hostMm->CreateMatch("bench", 2, true, "", "", "", 0, 0, [&](bool ok, const std::string&, const MatchInfo& m) {
        created = ok;
        hostMatch = m;
    });
    if (!Spin([&] { p->hostMm->Pump(); return created; }, 5)) return p;
    p->clientMm->JoinMatch(hostMatch.networkId, "", "", "", 0, 0, [&](bool ok, const std::string&, const MatchInfo& m) {
        joined = ok;
        clientMatch = m;
    });
    if (!Spin([&] { p->hostMm->Pump(); p->clientMm->Pump(); return joined; }, 5)) return p;
    p->host.transport = CreateRelayHostTransport(p->hostMm, hostMatch);
    p->client.transport = CreateRelayClientTransport(p->clientMm, clientMatch);
    p->ok = Spin([&] { p->host.Poll(); p->client.Poll(); return p->host.connected && p->client.connected; }, 5);
    return p;
}

std::unique_ptr<Pair> DirectPair() {
    auto p = std::make_unique<Pair>();
    uint16_t port = 0;
    std::string err;
    p->host.transport = CreateEnetServerTransport("127.0.0.1", 0, TransportSettings{}, &port, &err);
    if (!p->host.transport) return p;
    p->client.transport = CreateEnetClientTransport("127.0.0.1", port, TransportSettings{}, &err);
    if (!p->client.transport) return p;
    p->ok = Spin([&] { p->host.Poll(); p->client.Poll(); return p->host.connected && p->client.connected; }, 5);
    return p;
}

void Throughput(benchmark::State& state, bool viaRelay, bool packetEach = false) {
    auto p = viaRelay ? RelayPair() : DirectPair();
    if (!p->ok) {
        state.SkipWithError("could not connect");
        return;
    }
    const int perBatch = static_cast<int>(state.range(0));
    uint64_t total = 0;
    for (auto _ : state) {
        uint64_t target = p->host.framesIn + perBatch;
        p->client.Send(perBatch, packetEach);
        if (!Spin([&] { p->client.Poll(); p->host.Poll(); return p->host.framesIn >= target; }, 10)) {
            state.SkipWithError("messages lost");
            return;
        }
        total += perBatch;
    }
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}

// One batch of n messages from the client to the host; wall microseconds until the last is in.
double Batch(Pair& p, int n) {
    auto t0 = Clock::now();
    uint64_t target = p.host.framesIn + n;
    p.client.Send(n);
    if (!Spin([&] { p.client.Poll(); p.host.Poll(); return p.host.framesIn >= target; }, 10)) return -1;
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// Both paths side by side, a batch through each in turn, so machine load hits both alike; the
// ratio is the relay's messages per second over the direct path's.
void BM_ThroughputRelayVsDirect(benchmark::State& state) {
    auto relay = RelayPair();
    auto direct = DirectPair();
    if (!relay->ok || !direct->ok) {
        state.SkipWithError("could not connect");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < 20; ++i) {  // warm up both
        Batch(*relay, n);
        Batch(*direct, n);
    }
    double relayUs = 0, directUs = 0;
    int64_t batches = 0;
    for (auto _ : state) {
        double r = Batch(*relay, n), d = Batch(*direct, n);
        if (r < 0 || d < 0) {
            state.SkipWithError("messages lost");
            return;
        }
        relayUs += r, directUs += d, ++batches;
    }
    if (batches == 0) return;
    const double msgs = static_cast<double>(n) * batches;
    state.counters["relay_msgs_per_s"] = msgs / (relayUs * 1e-6);
    state.counters["direct_msgs_per_s"] = msgs / (directUs * 1e-6);
    state.counters["relay_over_direct"] = directUs / relayUs;
    gThroughputRatio[n] = directUs / relayUs;
}

void BM_RelayThroughput(benchmark::State& s) { Throughput(s, true); }
void BM_DirectThroughput(benchmark::State& s) { Throughput(s, false); }
// Without the layer's batching: every message its own reliable ENet packet.
void BM_RelayThroughputPacketEach(benchmark::State& s) { Throughput(s, true, true); }

// One round trip: the client sends one message, the host answers with one.
double RoundTrip(Pair& p) {
    auto t0 = Clock::now();
    uint64_t hostTarget = p.host.framesIn + 1, clientTarget = p.client.framesIn + 1;
    p.client.Send(1);
    Spin([&] { p.client.Poll(); p.host.Poll(); return p.host.framesIn >= hostTarget; }, 5);
    p.host.Send(1);
    Spin([&] { p.host.Poll(); p.client.Poll(); return p.client.framesIn >= clientTarget; }, 5);
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// Both paths side by side, alternating, so machine load hits both alike.
void BM_LatencyRelayVsDirect(benchmark::State& state) {
    auto relay = RelayPair();
    auto direct = DirectPair();
    if (!relay->ok || !direct->ok) {
        state.SkipWithError("could not connect");
        return;
    }
    for (int i = 0; i < 50; ++i) {  // warm up both
        RoundTrip(*relay);
        RoundTrip(*direct);
    }
    double relayUs = 0, directUs = 0;
    int64_t n = 0;
    for (auto _ : state) {
        relayUs += RoundTrip(*relay);
        directUs += RoundTrip(*direct);
        ++n;
    }
    if (n == 0) return;
    double r = relayUs / n, d = directUs / n;
    state.counters["relay_rtt_us"] = r;
    state.counters["direct_rtt_us"] = d;
    state.counters["relay_over_direct"] = r / d;
    state.counters["added_over_direct"] = (r - d) / d;
    gLatencyRatio = r / d;
}

void PrintSummary() {
    if (gLatencyRatio > 0)
        std::printf("\nrelay round trip %.2f times the direct one; goal at most 2.2: %s\n", gLatencyRatio,
                    gLatencyRatio <= 2.2 ? "met" : "missed");
    for (auto [n, ratio] : gThroughputRatio)
        std::printf("relay throughput (%d messages a batch) %.2f of the direct path; goal at least 0.9: %s\n", n,
                    ratio, ratio >= 0.9 ? "met" : "missed");
}
const int kSummary = (std::atexit(PrintSummary), 0);

}  // namespace

BENCHMARK(BM_RelayThroughput)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectThroughput)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayThroughputPacketEach)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LatencyRelayVsDirect)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThroughputRelayVsDirect)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
