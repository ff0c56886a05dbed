// Batches of framed messages through a real golf-relay process, between a host and a client of
// one room in this process: whatever their size, every message arrives whole, once and in order.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/RelayMatchmaker.h"
#include "engine/net/Transport.h"

using namespace engine;
using namespace nettest;

namespace {

// One message as the splitter gave it, with its own copy of the body so that it outlives the event
// it came in.
struct Received {
    uint16_t kind;
    std::vector<uint8_t> body;
};

// One side of the connection. `messages` grows over successive polls, so a batch spread over
// several data events is gathered in arrival order; `link` stays 0 until the transport reports a
// connection.
struct End {
    std::unique_ptr<Transport> transport;
    uint32_t link = 0;
    std::vector<Received> messages;
    bool truncated = false;

    void Poll() {
        std::vector<TransportEvent> events;
        transport->Poll(events);
        for (auto& e : events) {
            if (e.type == TransportEvent::Type::Connected) link = e.link;
            if (e.type != TransportEvent::Type::Data) continue;
            NetMessageSplitter s(e.data.data(), e.data.size());
            NetMessageView m;
            while (s.Next(m)) {
                std::vector<uint8_t> body(m.body.Remaining());
                // An empty vector's data() may be null, so nothing is read for an empty body; the
                // message still counts.
                if (!body.empty()) m.body.ReadBytes(body.data(), body.size());
                messages.push_back({m.kind, std::move(body)});
            }
            // Once set it stays set, so a later whole event cannot hide an earlier cut one.
            truncated = truncated || s.Truncated();
        }
    }
};

// Repeats `done` until it holds or the time is up. The callers pump or poll inside `done`, so it
// drives the connection as well as testing it.
template <class F>
bool Spin(F&& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        MainThreadQueue::Drain();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // One last try, for a condition met during the final sleep.
    return done();
}

// Message i of a batch: its kind and a body of the given size whose bytes tell where they belong.
std::vector<uint8_t> Body(int i, size_t size) {
    std::vector<uint8_t> b(size);
    // The sum wraps at 256: message 9 starts with 279 - 256 = 23. Bodies of equal size repeat only
    // every 256 messages and the test's kinds every 50, so the two together tell all 3000 small
    // messages apart.
    for (size_t k = 0; k < size; ++k) b[k] = static_cast<uint8_t>(i * 31 + k);
    return b;
}

class RelayBatch : public ::testing::Test {
protected:
    void SetUp() override {
        port = StartRelay(relay);
        ASSERT_NE(port, 0) << "golf-relay did not start";
        MatchmakerSettings s;
        s.port = port;
        hostMm = std::make_shared<RelayMatchmaker>(s);
        clientMm = std::make_shared<RelayMatchmaker>(s);
        MatchInfo hostMatch, clientMatch;
        bool created = false, joined = false;
        hostMm->CreateMatch("batches", 2, true, "", "", "", 0, 0,
                            [&](bool ok, const std::string&, const MatchInfo& m) { created = ok, hostMatch = m; });
        // The join needs the network id this callback delivers. A refusal leaves `created` false,
        // so it fails here after the full 10 seconds.
        ASSERT_TRUE(Spin([&] { hostMm->Pump(); return created; }, 10));
        clientMm->JoinMatch(hostMatch.networkId, "", "", "", 0, 0,
                            [&](bool ok, const std::string&, const MatchInfo& m) { joined = ok, clientMatch = m; });
        ASSERT_TRUE(Spin([&] { hostMm->Pump(); clientMm->Pump(); return joined; }, 10));
        host.transport = CreateRelayHostTransport(hostMm, hostMatch);
        client.transport = CreateRelayClientTransport(clientMm, clientMatch);
        // Sending needs a link id, so no test starts before both ends have theirs.
        ASSERT_TRUE(Spin([&] { host.Poll(), client.Poll(); return host.link != 0 && client.link != 0; }, 10));
    }

    // Members are destroyed in reverse order: the two ends go first and the relay process last.
    std::unique_ptr<ChildProcess> relay;
    uint16_t port = 0;
    std::shared_ptr<RelayMatchmaker> hostMm, clientMm;
    End host, client;
};

TEST_F(RelayBatch, EveryMessageArrivesWholeOnceAndInOrderWhateverTheBatchSize) {
    struct Case {
        const char* what;
        std::vector<size_t> sizes;  // body sizes of the batch's messages
    };
    std::vector<Case> cases = {
        {"one small message", {12}},
        {"just under a datagram", std::vector<size_t>(70, 12)},
        {"many small messages", std::vector<size_t>(3000, 12)},
        {"one message larger than a datagram", {5000}},
        {"large ones between small ones", {12, 3000, 12, 12, 40000, 1, 0, 1300, 1196, 1197, 12}},
        {"an empty body", {0}},
    };
    for (bool fromHost : {false, true}) {
        End& from = fromHost ? host : client;
        End& to = fromHost ? client : host;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fromHost ? ", host to client" : ", client to host"));
            // Both ends serve all cases; messages left from the last one would satisfy the wait
            // below too early.
            to.messages.clear();
            NetworkConnection conn(1, "", [&](const uint8_t* d, size_t n) { return from.transport->Send(from.link, d, n); },
                                   false);
            for (size_t i = 0; i < c.sizes.size(); ++i) {
                auto body = Body(static_cast<int>(i), c.sizes[i]);
                ASSERT_TRUE(conn.SendBytes(static_cast<uint16_t>(100 + i % 50), body.data(), body.size()));
            }
            // The batch leaves in two steps: the connection flushes into the lambda above, then
            // the transport flushes what it was given.
            ASSERT_TRUE(conn.Flush());
            from.transport->Flush();
            ASSERT_TRUE(Spin([&] { from.Poll(), to.Poll(); return to.messages.size() >= c.sizes.size(); }, 10))
                << to.messages.size() << " of " << c.sizes.size() << " arrived";
            // The condition never holds, so this polls for the whole 50 ms and a duplicate has
            // time to show up in the count.
            Spin([&] { from.Poll(), to.Poll(); return false; }, 0.05);  // nothing more comes
            // Fatal on a mismatch, as the loop below indexes `messages` by the sizes sent.
            ASSERT_EQ(to.messages.size(), c.sizes.size());
            EXPECT_FALSE(to.truncated);
            for (size_t i = 0; i < c.sizes.size(); ++i) {
                EXPECT_EQ(to.messages[i].kind, 100 + i % 50) << "message " << i;
                EXPECT_EQ(to.messages[i].body, Body(static_cast<int>(i), c.sizes[i])) << "message " << i;
            }
        }
    }
}

}  // namespace
