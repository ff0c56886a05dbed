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

// The transport of one session, polled by its owner. A callback run from inside the poll may end
// the session: the transport it stops lives on until that poll has returned, and what the poll
// gathered is dropped, since it belongs to the old session.
class PolledTransport {
public:
    explicit operator bool() const { return live_ != nullptr; }
    Transport* get() const { return live_.get(); }
    Transport* operator->() const { return live_.get(); }
    void Set(std::unique_ptr<Transport> t) {
        Retire();
        live_ = std::move(t);
    }
    // Lets go of the live transport (kept until the running poll returns).
    void Retire() {
        if (!live_) return;
        if (polling_) retired_.push_back(std::move(live_));
        live_.reset();
    }
    // Replaces `events` with what the live transport has.
    void Poll(std::vector<TransportEvent>& events) {
        events.clear();
        Transport* polled = live_.get();
        if (!polled) return;
        polling_ = true;
        polled->Poll(events);
        polling_ = false;
        retired_.clear();
        if (live_.get() != polled) events.clear();
    }

private:
    std::unique_ptr<Transport> live_;
    bool polling_ = false;
    std::vector<std::unique_ptr<Transport>> retired_;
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
