#include "services/relay/RelayServer.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace golf::relay {
namespace {

struct EnetLibrary {
    EnetLibrary() { ok = enet_initialize() == 0; }
    ~EnetLibrary() { enet_deinitialize(); }
    bool ok = false;
};

bool EnetReady() {
    static EnetLibrary lib;
    return lib.ok;
}

// Free slots shown above the highest one in use, for peers that arrive before the next fit: at
// least this many, or half as many as are in use. A connection attempt that finds no slot shown
// is tried again by its sender a moment later, when there is one.
constexpr size_t kSparePeerSlots = 64;

}  // namespace

RelayServer::RelayServer(RelayServerSettings settings) : settings_(std::move(settings)) {
    RelayRooms::Settings roomSettings;
    roomSettings.maxRoomSize = settings_.maxRoomSize;
    roomSettings.relayAddress = settings_.bindAddress;
    rooms_ = std::make_unique<RelayRooms>([this](NodeId to, const uint8_t* d, size_t n) { Send(to, d, n); },
                                          roomSettings);
}

RelayServer::~RelayServer() {
    if (host_) {
        host_->peerCount = peerSlots_;  // ENet frees and resets every slot it allocated
        for (auto& [node, peer] : peers_) enet_peer_reset(peer);
        enet_host_destroy(host_);
    }
}

bool RelayServer::Start() {
    if (!EnetReady()) {
        error_ = "ENet could not be initialised";
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, settings_.bindAddress.c_str()) != 0 &&
        enet_address_set_host(&address, settings_.bindAddress.c_str()) != 0) {
        error_ = "cannot resolve bind address " + settings_.bindAddress;
        return false;
    }
    address.port = settings_.port;
    host_ = enet_host_create(&address, settings_.maxPeers, 1, 0, 0);
    if (!host_) {
        error_ = "cannot bind " + settings_.bindAddress + ":" + std::to_string(settings_.port);
        return false;
    }
    // ENet would otherwise accept (and buffer) packets of up to 32 MiB from anyone.
    host_->maximumPacketSize = engine::relay::kMaxPacketSize;
    host_->maximumWaitingData = 4 * 1024 * 1024;
    peerSlots_ = host_->peerCount;
    FitPeerWindow();
    ENetAddress bound{};
    if (enet_socket_get_address(host_->socket, &bound) == 0) port_ = bound.port;
    else port_ = settings_.port;
    rooms_->SetRelayPort(port_);
    return true;
}

void RelayServer::Send(NodeId to, const uint8_t* data, size_t size) {
    auto it = peers_.find(to);
    if (it == peers_.end()) return;
    ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(it->second, 0, packet) != 0) enet_packet_destroy(packet);
}

// ENet walks every peer slot of its host on each service and flush, and a relay made for a
// thousand peers that serves a few would spend most of its time on empty slots. So the host is
// shown only the slots up to the highest one in use plus a few free ones. This is safe because
// ENet gives a new peer the first free slot it is shown, and drops datagrams only for slots past
// the shown count, where no peer is; every slot stays allocated. Called after each poll, so the
// window follows peers as they come and go.
void RelayServer::FitPeerWindow() {
    size_t top = host_->peerCount;
    while (top > 0 && host_->peers[top - 1].state == ENET_PEER_STATE_DISCONNECTED) --top;
    host_->peerCount = std::min(peerSlots_, top + std::max(kSparePeerSlots, top / 2));
}

size_t RelayServer::PeerWindow() const { return host_ ? host_->peerCount : 0; }

bool RelayServer::Poll(uint32_t timeoutMs) {
    if (!host_) return false;
    ENetEvent event;
    int r = enet_host_service(host_, &event, timeoutMs);
    bool any = r > 0;
    // Handle everything that is ready (bounded, so one busy peer cannot starve the timers).
    for (int handled = 0; r > 0 && handled < 4096; ++handled) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                enet_peer_timeout(event.peer, 0, settings_.peerTimeoutMs, settings_.peerTimeoutMs);
                NodeId node = rooms_->AddPeer();
                event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(node));
                peers_[node] = event.peer;
                rooms_->SendWelcome(node);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                auto node = static_cast<NodeId>(reinterpret_cast<uintptr_t>(event.peer->data));
                rooms_->HandlePacket(node, event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto node = static_cast<NodeId>(reinterpret_cast<uintptr_t>(event.peer->data));
                event.peer->data = nullptr;
                if (node) {
                    peers_.erase(node);
                    rooms_->RemovePeer(node);
                }
                break;
            }
            default:
                break;
        }
        r = enet_host_check_events(host_, &event);
        if (r == 0) r = enet_host_service(host_, &event, 0);
    }
    enet_host_flush(host_);
    FitPeerWindow();
    return any;
}

void RelayServer::Run() {
    // While traffic flows the loop polls without sleeping, so a relayed message never waits for
    // the thread to be woken; after a short quiet spell it blocks on the socket again.
    using Clock = std::chrono::steady_clock;
    const auto spinFor = std::chrono::microseconds(settings_.spinMicros);
    auto lastActivity = Clock::now() - spinFor;
    while (!stop_.load()) {
        bool busy = Clock::now() - lastActivity < spinFor;
        if (Poll(busy ? 0 : 5)) lastActivity = Clock::now();
    }
}

}  // namespace golf::relay
