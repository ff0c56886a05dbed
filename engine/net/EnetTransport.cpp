/*
 * Carries messages over ENet, with one end that listens and one that dials, both driven by
 * polling. Each factory starts the library, then opens a host through Listen or Connect, and
 * returns null on failure. From there Poll turns ENet events into TransportEvents, while Send and
 * Disconnect act on link numbers. links_ holds the peers known here, pending connection attempts
 * included, and connected_ the links whose connect event has arrived; Send needs both. The same
 * number sits in peer->data, and clearing it is how a closed link stops producing events.
 */
#include <enet/enet.h>

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "engine/net/Transport.h"

namespace engine {

bool EnetInitialise() {
    // The library is started once per process and the result is remembered, so a failed start is
    // not tried again. Cleanup is registered only when the start succeeded.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = enet_initialize() == 0;
        if (ok) std::atexit(enet_deinitialize);
    });
    return ok;
}

namespace {

// A batch is at most one framed message of 64 KiB plus its header; refuse anything larger.
constexpr size_t kMaxEnetPacket = 70 * 1024;

bool ResolveAddress(const std::string& host, uint16_t port, ENetAddress& out) {
    out = ENetAddress{};
    if (host.empty() || host == "0.0.0.0" || host == "*") {
        out.host = ENET_HOST_ANY;
    } else if (enet_address_set_host_ip(&out, host.c_str()) != 0 && enet_address_set_host(&out, host.c_str()) != 0) {
        return false;
    }
    out.port = port;
    return true;
}

std::string AddressText(const ENetAddress& a) {
    char ip[64] = {0};
    enet_address_get_host_ip(&a, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(a.port);
}

void ApplySettings(ENetPeer* peer, const TransportSettings& s) {
    // The 0 keeps ENet's default retry limit. With minimum and maximum equal, timeoutMs alone
    // decides when unacknowledged reliable traffic drops the peer.
    enet_peer_timeout(peer, 0, s.timeoutMs, s.timeoutMs);
    enet_peer_ping_interval(peer, s.pingIntervalMs);
}

// Common ENet host handling for both ends: links are numbered, peers carry their link in data.
class EnetTransportBase : public Transport {
public:
    ~EnetTransportBase() override { Shutdown(); }

    void Poll(std::vector<TransportEvent>& out) override {
        if (!host_) return;
        ENetEvent ev;
        int r = enet_host_service(host_, &ev, 0);
        for (int handled = 0; r > 0 && handled < 4096; ++handled) {
            Handle(ev, out);
            // Takes events already queued before touching the socket again. Both service calls use
            // a zero wait, so a quiet network does not stall the caller.
            r = enet_host_check_events(host_, &ev);
            if (r == 0) r = enet_host_service(host_, &ev, 0);
        }
    }

    bool Send(uint32_t link, const uint8_t* data, size_t size) override {
        auto it = links_.find(link);
        if (it == links_.end() || !connected_.count(link)) return false;
        ENetPacket* p = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
        if (!p) return false;
        if (enet_peer_send(it->second, 0, p) != 0) {
            // ENet owns the packet only after a successful send; on failure it is still ours to
            // free.
            enet_packet_destroy(p);
            return false;
        }
        return true;
    }

    void Flush() override {
        if (host_) enet_host_flush(host_);
    }

    void Disconnect(uint32_t link) override {
        auto it = links_.find(link);
        if (it == links_.end()) return;
        ENetPeer* peer = it->second;
        peer->data = nullptr;  // its disconnect event is then ours, not a loss
        enet_peer_disconnect_later(peer, 0);
        links_.erase(it);
        connected_.erase(link);
        Flush();
    }

    void Shutdown() override {
        if (!host_) return;
        for (auto& [link, peer] : links_) {
            peer->data = nullptr;
            enet_peer_disconnect_now(peer, 0);
        }
        links_.clear();
        connected_.clear();
        enet_host_flush(host_);
        // Peers live inside the host, so no pointer in links_ may outlast this call. The null
        // host_ then makes a second Shutdown, such as the destructor's, do nothing.
        enet_host_destroy(host_);
        host_ = nullptr;
    }

    std::string Describe(uint32_t link) const override {
        auto it = links_.find(link);
        return it == links_.end() ? "(gone)" : AddressText(it->second->address);
    }

protected:
    void Handle(ENetEvent& ev, std::vector<TransportEvent>& out) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                uint32_t link = LinkOf(ev.peer);
                if (link == 0) {  // an incoming peer
                    // A client's own link was stored by Connect, so only a peer with no number
                    // gets one here.
                    link = nextLink_++;
                    ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(link));
                    links_[link] = ev.peer;
                }
                ApplySettings(ev.peer, settings_);
                connected_[link] = true;
                out.push_back({TransportEvent::Type::Connected, link, {}});
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                uint32_t link = LinkOf(ev.peer);
                if (link && links_.count(link)) {
                    TransportEvent e{TransportEvent::Type::Data, link, {}};
                    e.data.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                    out.push_back(std::move(e));
                }
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                uint32_t link = LinkOf(ev.peer);
                // ENet reuses peer slots; a leftover number would make the next incoming peer look
                // like this old link.
                ev.peer->data = nullptr;
                // An unanswered connection attempt also lands here: its link is in links_, so the
                // caller gets Disconnected without a Connected before it.
                if (link && links_.count(link)) {
                    links_.erase(link);
                    connected_.erase(link);
                    out.push_back({TransportEvent::Type::Disconnected, link, {}});
                }
                break;
            }
            default:
                break;
        }
    }

    // The pointer value itself is the number, with null reading as 0; that is why nextLink_ starts
    // at 1.
    static uint32_t LinkOf(ENetPeer* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p->data)); }

    ENetHost* host_ = nullptr;
    TransportSettings settings_;
    std::unordered_map<uint32_t, ENetPeer*> links_;
    std::unordered_map<uint32_t, bool> connected_;
    uint32_t nextLink_ = 1;
};

class EnetServerTransport : public EnetTransportBase {
public:
    bool Listen(const std::string& bindAddress, uint16_t port, const TransportSettings& s, uint16_t* bound,
                std::string* error) {
        settings_ = s;
        ENetAddress address;
        if (!ResolveAddress(bindAddress, port, address)) {
            if (error) *error = "cannot resolve " + bindAddress;
            return false;
        }
        host_ = enet_host_create(&address, s.maxPeers, 1, 0, 0);
        if (!host_) {
            if (error) *error = "cannot bind " + bindAddress + ":" + std::to_string(port);
            return false;
        }
        host_->maximumPacketSize = kMaxEnetPacket;
        ENetAddress actual{};
        // With port 0 the system picks a free port, so the real one is read back from the socket;
        // if that fails, the requested port is reported.
        if (bound) *bound = enet_socket_get_address(host_->socket, &actual) == 0 ? actual.port : port;
        return true;
    }
};

class EnetClientTransport : public EnetTransportBase {
public:
    bool Connect(const std::string& address, uint16_t port, const TransportSettings& s, std::string* error) {
        settings_ = s;
        ENetAddress target;
        if (!ResolveAddress(address, port, target) || target.host == ENET_HOST_ANY) {
            if (error) *error = "cannot resolve " + address;
            return false;
        }
        host_ = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!host_) {
            if (error) *error = "cannot create a client socket";
            return false;
        }
        host_->maximumPacketSize = kMaxEnetPacket;
        ENetPeer* peer = enet_host_connect(host_, &target, 1, 0);
        if (!peer) {
            if (error) *error = "cannot start connecting to " + address;
            return false;
        }
        // A connection attempt that nobody answers ends after the same time-out.
        enet_peer_timeout(peer, 0, s.timeoutMs, s.timeoutMs);
        const uint32_t link = nextLink_++;
        // Recorded before the handshake so that the later connect event finds this number.
        // Returning true means only that the attempt began; Poll reports how it ends.
        peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(link));
        links_[link] = peer;
        enet_host_flush(host_);
        return true;
    }
};

}  // namespace

std::unique_ptr<Transport> CreateEnetServerTransport(const std::string& bindAddress, uint16_t port,
                                                     const TransportSettings& settings, uint16_t* boundPort,
                                                     std::string* error) {
    if (!EnetInitialise()) {
        if (error) *error = "ENet could not be initialised";
        return nullptr;
    }
    auto t = std::make_unique<EnetServerTransport>();
    if (!t->Listen(bindAddress, port, settings, boundPort, error)) return nullptr;
    return t;
}

std::unique_ptr<Transport> CreateEnetClientTransport(const std::string& address, uint16_t port,
                                                     const TransportSettings& settings, std::string* error) {
    if (!EnetInitialise()) {
        if (error) *error = "ENet could not be initialised";
        return nullptr;
    }
    auto t = std::make_unique<EnetClientTransport>();
    // On failure t is destroyed, and its destructor releases a host that was already created.
    if (!t->Connect(address, port, settings, error)) return nullptr;
    return t;
}

}  // namespace engine
