#pragma once
// The byte pipes under the server and client: ENet sockets for remote peers, or the relay.
// A transport moves whole batches of framed messages reliably and in order (ENet channel 0).
// Everything here runs on the main thread when the owner polls it; no thread is started.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct TransportEvent {
    enum class Type { Connected, Data, Disconnected };
    Type type = Type::Data;
    uint32_t link = 0;
    std::vector<uint8_t> data;
};

// Heartbeats and the time-out after which a silent peer counts as lost.
struct TransportSettings {
    uint32_t timeoutMs = 10000;
    uint32_t pingIntervalMs = 500;
    uint32_t maxPeers = 16;
};

class Transport {
public:
    virtual ~Transport() = default;
    // Services the socket without blocking and appends what happened.
    virtual void Poll(std::vector<TransportEvent>& out) = 0;
    // Queues one batch for a link; false when the link is unknown or the batch is refused.
    virtual bool Send(uint32_t link, const uint8_t* data, size_t size) = 0;
    // Pushes queued batches out now.
    virtual void Flush() = 0;
    // Closes one link. No Disconnected event is raised for a link we closed ourselves.
    virtual void Disconnect(uint32_t link) = 0;
    // Closes every link and the socket (again without events).
    virtual void Shutdown() = 0;
    virtual std::string Describe(uint32_t link) const = 0;
};

// ENet server: listens on an address and port (0 picks a free port).
std::unique_ptr<Transport> CreateEnetServerTransport(const std::string& bindAddress, uint16_t port,
                                                     const TransportSettings& settings, uint16_t* boundPort,
                                                     std::string* error);
// ENet client: one link (number 1) to the server; Connected or Disconnected tells how it went.
std::unique_ptr<Transport> CreateEnetClientTransport(const std::string& address, uint16_t port,
                                                     const TransportSettings& settings, std::string* error);

// Shared by every ENet user in the process: initialises the library once.
bool EnetInitialise();

}  // namespace engine
