// A whole bot match through the relay, as two real clients play it: golf-backend, golf-relay and
// two `golf --match quick` bots as processes on loopback. Reported per match:
//  - turns_per_minute: the four turns over the wall time from the first turn's start to the
//    round's end (the frames run in real time, so this is what a player waits);
//  - handover_ms: for each turn, how much later the second machine saw it start than the first
//    (every line is stamped here as it arrives, on one clock);
//  - loopback_rtt_ms: a UDP round trip on loopback, the floor any hand-over stands on;
//  - added_ms: handover_ms minus loopback_rtt_ms, what the relay and the turn hand-over add.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/integration/common/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using golf::test::ChildProcess;
using nlohmann::json;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Lines of a child stamped with the time they were read.
struct Stamped {
    json line;
    Clock::time_point at;
};

class Reader {
public:
    explicit Reader(ChildProcess& p) : p_(p) {}
    void Poll(std::vector<Stamped>& out) {
        const auto& lines = p_.Poll();
        const auto now = Clock::now();
        for (; seen_ < lines.size(); ++seen_) {
            auto j = json::parse(lines[seen_], nullptr, false);
            if (!j.is_discarded() && j.is_object() && j.contains("event")) out.push_back({j, now});
        }
    }

private:
    ChildProcess& p_;
    size_t seen_ = 0;
};

double LoopbackRoundTripMs() {
    int a = socket(AF_INET, SOCK_DGRAM, 0), b = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(b, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(b, reinterpret_cast<sockaddr*>(&addr), &len);
    char buf[64] = "turn";
    double total = 0;
    const int n = 200;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        sendto(a, buf, 29, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        recvfrom(b, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
        sendto(b, buf, 29, 0, reinterpret_cast<sockaddr*>(&from), fl);
        recv(a, buf, sizeof buf, 0);
        total += Seconds(t0, Clock::now());
    }
    close(a);
    close(b);
    return total / n * 1000.0;
}

void BM_BotMatchThroughTheRelay(benchmark::State& state) {
    const double rtt = LoopbackRoundTripMs();
    double turnsPerMinute = 0, handover = 0, runs = 0;
    for (auto _ : state) {
        const std::string root = "/tmp/golf-bench-match-" + std::to_string(getpid());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/a");
        std::filesystem::create_directories(root + "/b");
        ChildProcess backend({GOLF_BACKEND_BIN, "--port", "0", "--data-dir", root + "/backend", "--seed", "7"});
        const int backendPort = golf::test::PortOfListeningLine(backend.WaitLine("listening on", 10));
        ChildProcess relay({GOLF_RELAY_BIN, "--port", "0", "--timeout-ms", "3000"});
        const int relayPort = golf::test::PortOfListeningLine(relay.WaitLine("listening on", 10));
        if (!backendPort || !relayPort) {
            state.SkipWithError("the backend or the relay did not start");
            return;
        }
        auto client = [&](const std::string& dir, const std::string& plan) {
            return std::make_unique<ChildProcess>(std::vector<std::string>{
                GOLF_CLIENT_BIN, "--headless", "--match", "quick", "--relay", "127.0.0.1:" + std::to_string(relayPort),
                "--backend", "127.0.0.1:" + std::to_string(backendPort), "--data-dir", root + "/" + dir, "--events",
                "--match-plan", plan, "--seconds", "150"});
        };
        auto first = client("a", "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0");
        if (first->WaitLine("\"created\"", 30).empty()) {
            state.SkipWithError("the first client made no room");
            return;
        }
        auto second = client("b", "0,0.8,0;0,0.8,0;0,0.8,0;0,0.8,0");
        Reader ra(*first), rb(*second);
        std::vector<Stamped> a, b;
        const auto until = Clock::now() + std::chrono::seconds(150);
        auto done = [](const std::vector<Stamped>& v) {
            for (const auto& s : v)
                if (s.line["event"] == "home" || s.line["event"] == "stuck") return true;
            return false;
        };
        while (Clock::now() < until && !(done(a) && done(b))) {
            ra.Poll(a);
            rb.Poll(b);
            usleep(1000);
        }
        std::map<int, Clock::time_point> startA, startB;
        Clock::time_point firstTurn{}, end{};
        for (const auto& s : a) {
            if (s.line["event"] == "turnStart") {
                startA[s.line["turn"].get<int>()] = s.at;
                if (firstTurn == Clock::time_point{}) firstTurn = s.at;
            }
            if (s.line["event"] == "gameEnd") end = s.at;
        }
        for (const auto& s : b)
            if (s.line["event"] == "turnStart") startB[s.line["turn"].get<int>()] = s.at;
        if (startA.size() < 4 || startB.size() < 4 || end == Clock::time_point{}) {
            state.SkipWithError("the match did not play its four turns");
            return;
        }
        double sum = 0;
        for (int t = 1; t <= 4; ++t) sum += std::abs(Seconds(startA[t], startB[t]));
        handover += sum / 4 * 1000.0;
        turnsPerMinute += 4.0 / Seconds(firstTurn, end) * 60.0;
        runs += 1;
        state.SetIterationTime(Seconds(firstTurn, end));
        std::filesystem::remove_all(root);
    }
    if (runs > 0) {
        state.counters["turns_per_minute"] = turnsPerMinute / runs;
        state.counters["handover_ms"] = handover / runs;
        state.counters["loopback_rtt_ms"] = rtt;
        state.counters["added_ms"] = handover / runs - rtt;
    }
}

}  // namespace

BENCHMARK(BM_BotMatchThroughTheRelay)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

