// libFuzzer target: random bytes into the layer's message reader (batch splitter, value reads,
// the match records), into the server's and client's message handling (spawns, state, commands,
// client calls), and into the relay's packet parsers and room logic. Nothing may crash, hang or
// read out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/net/NetworkReader.h"
#include "engine/net/RelayProtocol.h"
#include "game/network/MatchRecords.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkServer.h"
#include "services/relay/RelayRooms.h"
#include "tests/engine/net/TestNetPlayer.h"

namespace {

void FuzzMessages(const uint8_t* data, size_t size) {
    engine::NetMessageSplitter split(data, size);
    engine::NetMessageView m;
    while (split.Next(m)) {
        engine::NetworkReader a = m.body, b = m.body, c = m.body, d = m.body;
        golf::ReadShootingInfo(a);
        golf::ReadUsedItemData(b);
        golf::ReadProfileSnapshot(c);
        // The generic header of a command or client call, then a mix of value reads.
        d.ReadPackedUInt32();
        d.ReadNetId();
        while (d.Ok() && !d.AtEnd()) {
            switch (d.ReadByte() % 6) {
                case 0: d.ReadString(); break;
                case 1: d.ReadVector3(); break;
                case 2: d.ReadBool(); break;
                case 3: d.ReadPackedUInt32(); break;
                case 4: d.ReadFloat(); break;
                default: d.ReadSubReader(d.ReadUInt16()); break;
            }
        }
    }
}

void FuzzRelay(const uint8_t* data, size_t size) {
    engine::relay::ParseClientPacket(data, size);
    engine::relay::ParseServerPacket(data, size);
    // A few peers send chunks of the input to the room logic (each chunk: sender, length, bytes).
    golf::relay::RelayRooms rooms([](engine::relay::NodeId, const uint8_t*, size_t) {}, {});
    engine::relay::NodeId nodes[3] = {rooms.AddPeer(), rooms.AddPeer(), rooms.AddPeer()};
    size_t pos = 0;
    while (pos + 2 <= size) {
        engine::relay::NodeId from = nodes[data[pos] % 3];
        size_t len = data[pos + 1];
        pos += 2;
        if (len > size - pos) len = size - pos;
        if (data[pos - 2] == 0xFF) rooms.RemovePeer(from);
        else rooms.HandlePacket(from, data + pos, len);
        pos += len;
    }
}

// A host with one socketless remote connection that owns a player, and a socketless remote
// client that knows the player template: both are fed the same bytes.
struct World {
    engine::Engine engine;
    engine::NetworkServer server;
    engine::NetworkClient client;
    engine::NetworkConnection* remote = nullptr;
    int inputs = 0;

    World() {
        engine::Log::SetEnabled(false);
        nettest::TestNetPlayer::RegisterClass();
        engine::GameObject* prefab = nettest::MakePlayerTemplate();
        engine::NetworkClient::RegisterPrefab(prefab);
        server.StartLocal();
        remote = server.AcceptDetachedForTests();
        engine::GameObject* p = engine::Instantiate(prefab);
        p->SetActive(true);
        server.AddPlayerForConnection(remote, p, 0);
        client.StartDetachedForTests();
    }
    void Feed(const uint8_t* data, size_t size) {
        server.HandleBatch(remote, data, size);
        client.HandleBatch(data, size);
        server.Pump();
        engine.Step(0.02f);
        if (++inputs % 256 == 0) client.StartDetachedForTests();  // drop the copies fuzz made
    }
};

void FuzzObjectLayer(const uint8_t* data, size_t size) {
    static World* world = new World();
    world->Feed(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 3) {
        case 0: FuzzMessages(data + 1, size - 1); break;
        case 1: FuzzRelay(data + 1, size - 1); break;
        default: FuzzObjectLayer(data + 1, size - 1); break;
    }
    return 0;
}
