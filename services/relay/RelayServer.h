#pragma once
// golf-relay's ENet side: accepts peers, hands their packets to RelayRooms and sends its answers.
// Single-threaded; Run() services the socket until Stop() or a signal.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "services/relay/RelayRooms.h"

struct _ENetHost;
struct _ENetPeer;

namespace golf::relay {

struct RelayServerSettings {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 0;  // 0 picks a free port
    uint32_t maxPeers = 1024;
    uint32_t peerTimeoutMs = 10000;  // a silent peer counts as gone after this long
    uint32_t maxRoomSize = 16;
    // How long Run() keeps polling without sleeping after the last packet (0: always block).
    uint32_t spinMicros = 2000;
};

class RelayServer {
public:
    explicit RelayServer(RelayServerSettings settings);
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // Binds the socket; false with Error() set when it cannot.
    bool Start();
    uint16_t Port() const { return port_; }
    const std::string& Error() const { return error_; }

    // Services the socket for at most timeoutMs, handling every event that is ready; true when
    // anything arrived.
    bool Poll(uint32_t timeoutMs);
    // Polls until Stop() is called (from a signal handler or another thread).
    void Run();
    void Stop() { stop_.store(true); }

    const RelayStats& Stats() const { return rooms_->Stats(); }
    const RelayRooms& Rooms() const { return *rooms_; }

    // Peer slots ENet currently walks on each service call (see FitPeerWindow).
    size_t PeerWindow() const;

private:
    void Send(NodeId to, const uint8_t* data, size_t size);
    void FitPeerWindow();

    RelayServerSettings settings_;
    _ENetHost* host_ = nullptr;
    size_t peerSlots_ = 0;  // allocated by ENet: settings_.maxPeers
    uint16_t port_ = 0;
    std::string error_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<RelayRooms> rooms_;
    std::unordered_map<NodeId, _ENetPeer*> peers_;
};

}  // namespace golf::relay
