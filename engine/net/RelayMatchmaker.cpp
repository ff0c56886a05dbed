/*
 * Keeps one ENet connection to the relay and carries two kinds of traffic over it: requests that
 * each get an answer by id, and room data between nodes. Requests go through Submit, which holds
 * them back until the relay's Welcome arrives. Pump reads the socket, hands packets to Handle, and
 * times out old requests; room events wait in a queue until a transport takes them. The host and
 * client transports at the end turn those events into link events and send through SendData. Both
 * drive the matchmaker by calling Pump from their own Poll.
 */
#include "engine/net/RelayMatchmaker.h"

#include <enet/enet.h>

#include <chrono>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/NetClock.h"

namespace engine {

using namespace relay;

RelayMatchmaker::RelayMatchmaker(MatchmakerSettings settings) : settings_(std::move(settings)) { Connect(); }

RelayMatchmaker::~RelayMatchmaker() {
    // Requests still waiting get their one answer, after this call returns.
    for (auto& [id, p] : pending_) {
        // The answer is moved into the posted task, which captures nothing of this object, so it
        // can still run after the matchmaker is gone.
        auto answer = std::move(p.answer);
        MainThreadQueue::Post([answer]() {
            Reply r;
            r.success = false;
            r.text = "matchmaker stopped";
            answer(r);
        });
    }
    pending_.clear();
    if (host_) {
        if (peer_) {
            // Tells the relay at once and raises no event here. This has to come before the host
            // is destroyed, because the peer's memory belongs to the host.
            enet_peer_disconnect_now(peer_, 0);
            peer_ = nullptr;
        }
        enet_host_flush(host_);
        enet_host_destroy(host_);
        host_ = nullptr;
    }
}

// Only starts the handshake. Any failure sets failed_, after which Submit refuses every request;
// success shows later, when Handle receives a Welcome and sets connected_.
void RelayMatchmaker::Connect() {
    if (!EnetInitialise()) {
        failed_ = true;
        Log::Error("[RelayMatchmaker] ENet could not be initialised");
        return;
    }
    ENetAddress address{};
    // A numeric address is tried first; only if that fails is the text looked up as a host name,
    // which can block on DNS.
    if (enet_address_set_host_ip(&address, settings_.address.c_str()) != 0 &&
        enet_address_set_host(&address, settings_.address.c_str()) != 0) {
        failed_ = true;
        Log::Error("[RelayMatchmaker] cannot resolve relay address " + settings_.address);
        return;
    }
    address.port = settings_.port;
    // No bind address makes this a client-only host, with one peer and one channel; the zeros
    // leave bandwidth unlimited.
    host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!host_) {
        failed_ = true;
        Log::Error("[RelayMatchmaker] cannot create a socket");
        return;
    }
    host_->maximumPacketSize = kMaxPacketSize;
    peer_ = enet_host_connect(host_, &address, 1, 0);
    if (!peer_) {
        failed_ = true;
        Log::Error("[RelayMatchmaker] cannot connect to the relay");
        return;
    }
    // With minimum and maximum equal, the peer is dropped once reliable data has gone
    // unacknowledged for about timeoutMs. The 0 keeps ENet's default retry limit.
    enet_peer_timeout(peer_, 0, settings_.transport.timeoutMs, settings_.transport.timeoutMs);
    enet_host_flush(host_);
}

// Gives the packet an id, sends or queues it, and records who wants the answer. Returns that id,
// or 0 when the request was refused. Refusals are posted to the main thread queue instead of
// called here, so the caller's callback does not run before Submit has returned.
uint32_t RelayMatchmaker::Submit(const ClientPacket& packet, std::function<void(const Reply&)> answer) {
    uint32_t id = nextRequest_++;
    // 0 is skipped on wrap-around because it is the return value for a refused request.
    if (nextRequest_ == 0) nextRequest_ = 1;
    ClientPacket withId = packet;
    std::visit(
        [id](auto& p) {
            // Packet types without a requestId field pass through unchanged; the check is made at
            // compile time for each type in the variant.
            if constexpr (requires { p.requestId; }) p.requestId = id;
        },
        withId);
    NetworkWriter w;
    if (!Encode(w, withId)) {
        std::string why = "request refused: " + w.Error();
        MainThreadQueue::Post([answer, why]() {
            Reply r;
            r.text = why;
            answer(r);
        });
        return 0;
    }
    if (failed_) {
        MainThreadQueue::Post([answer]() {
            Reply r;
            r.text = "relay unreachable";
            answer(r);
        });
        return 0;
    }
    // The deadline is in seconds, so 1500 ms adds 1.5. It runs from submission, so time spent
    // waiting for the relay connection counts too. The entry is stored before sending, so a reply
    // finds it.
    pending_[id] = Pending{NetWallTime() + settings_.requestTimeoutMs / 1000.0, std::move(answer)};
    if (connected_) SendNow(w.Data());
    else queuedUntilConnected_.push_back(w.Data());
    return id;
}

void RelayMatchmaker::SendNow(const std::vector<uint8_t>& bytes) {
    if (!peer_) return;
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet owns the packet only after a successful send; on failure it must be destroyed here. A
    // request lost this way is still answered by its time-out in Pump.
    if (p && enet_peer_send(peer_, 0, p) != 0) enet_packet_destroy(p);
}

void RelayMatchmaker::ListMatches(uint32_t page, uint32_t pageSize, const std::string& nameFilter,
                                  bool filterOutPrivate, int32_t skill, uint32_t domain, ListCallback cb) {
    ListRoomsRequest r;
    r.page = page;
    r.pageSize = pageSize;
    r.nameFilter = nameFilter;
    r.filterOutPrivate = filterOutPrivate;
    r.skill = skill;
    r.domain = domain;
    // Reduces the general Reply to the values this caller asked for. A null callback is allowed:
    // the request is still sent and tracked, and its answer is discarded. The other request
    // methods do the same.
    Submit(r, [cb](const Reply& reply) {
        if (cb) cb(reply.success, reply.text, reply.rooms);
    });
}

void RelayMatchmaker::CreateMatch(const std::string& name, uint32_t size, bool advertise, const std::string& password,
                                  const std::string& publicAddress, const std::string& privateAddress, int32_t skill,
                                  uint32_t domain, MatchCallback cb) {
    CreateRoomRequest r;
    r.name = name;
    r.size = size;
    r.advertise = advertise;
    r.password = password;
    r.publicAddress = publicAddress;
    r.privateAddress = privateAddress;
    r.skill = skill;
    r.domain = domain;
    Submit(r, [cb](const Reply& reply) {
        if (cb) cb(reply.success, reply.text, reply.match);
    });
}

void RelayMatchmaker::JoinMatch(NetworkId networkId, const std::string& password, const std::string& publicAddress,
                                const std::string& privateAddress, int32_t skill, uint32_t domain, MatchCallback cb) {
    JoinRoomRequest r;
    r.networkId = networkId;
    r.password = password;
    r.publicAddress = publicAddress;
    r.privateAddress = privateAddress;
    r.skill = skill;
    r.domain = domain;
    Submit(r, [cb](const Reply& reply) {
        if (cb) cb(reply.success, reply.text, reply.match);
    });
}

void RelayMatchmaker::DestroyMatch(NetworkId networkId, uint32_t domain, BasicCallback cb) {
    // The id is left 0 here because Submit overwrites it.
    Submit(DestroyRoomRequest{0, networkId, domain}, [cb](const Reply& reply) {
        if (cb) cb(reply.success, reply.text);
    });
}

void RelayMatchmaker::DropConnection(NetworkId networkId, NodeId nodeId, uint32_t domain, BasicCallback cb) {
    Submit(DropConnectionRequest{0, networkId, nodeId, domain}, [cb](const Reply& reply) {
        if (cb) cb(reply.success, reply.text);
    });
}

void RelayMatchmaker::SetMatchAttributes(NetworkId networkId, bool isListed, uint32_t domain, BasicCallback cb) {
    Submit(SetListedRequest{0, networkId, isListed, domain}, [cb](const Reply& reply) {
        if (cb) cb(reply.success, reply.text);
    });
}

// Returns false if the relay is not connected or a part could not be queued; parts queued before
// the failing one are not taken back.
bool RelayMatchmaker::SendData(NodeId to, const uint8_t* data, size_t size) {
    if (!connected_ || !peer_) return false;
    // A batch that would be cut into ENet fragments goes as several packets of whole framed
    // messages (u16 size, u16 kind, body) instead: the relay can only pass a packet on once all of
    // it is in, so small packets cross both hops at once rather than one after the other. Bytes
    // that are not framed go in one piece, for the receiver to judge.
    size_t start = 0, at = 0;
    // start is the beginning of the unsent part and at the end of the last whole message. If
    // kRelayPartBytes were 1000, three 400-byte messages would go as 800 and 400 bytes: the third
    // would reach 1200, so the part is cut before it. Messages are not split, so a single one
    // above the limit travels alone.
    while (at + 4 <= size) {
        const size_t next = at + 4 + (static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8);
        if (next > size) break;
        if (next - start > kRelayPartBytes && at > start) {
            if (!SendDataPart(to, data + start, at - start)) return false;
            start = at;
        }
        at = next;
    }
    return SendDataPart(to, data + start, size - start);
}

// Wraps one part with its target node. The caller must have checked peer_. ENet copies the bytes
// on creation, so the writer may go out of scope.
bool RelayMatchmaker::SendDataPart(NodeId to, const uint8_t* data, size_t size) {
    NetworkWriter w;
    EncodeData(w, to, data, size);
    if (!w.Ok()) return false;
    ENetPacket* p = enet_packet_create(w.Data().data(), w.Size(), ENET_PACKET_FLAG_RELIABLE);
    if (!p) return false;
    if (enet_peer_send(peer_, 0, p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

void RelayMatchmaker::Flush() {
    if (host_) enet_host_flush(host_);
}

std::deque<RelayMatchmaker::RoomEvent> RelayMatchmaker::TakeRoomEvents() {
    std::deque<RoomEvent> out;
    out.swap(roomEvents_);
    return out;
}

// Swaps instead of copying, so the caller's deque can be reused. It is cleared first, or its old
// events would land back in the queue.
void RelayMatchmaker::TakeRoomEvents(std::deque<RoomEvent>& out) {
    out.clear();
    out.swap(roomEvents_);
}

void RelayMatchmaker::FailAll(const std::string& why) {
    // The map is moved aside because an answer may call Submit, which would otherwise add to the
    // map being walked.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [id, p] : pending) {
        Reply r;
        r.requestId = id;
        r.text = why;
        p.answer(r);
    }
}

void RelayMatchmaker::Handle(const uint8_t* data, size_t size) {
    std::optional<ServerPacket> packet = ParseServerPacket(data, size);
    if (!packet) {
        Log::Warning("[RelayMatchmaker] malformed packet from the relay dropped (" + std::to_string(size) + " bytes)");
        return;
    }
    if (auto* w = std::get_if<Welcome>(&*packet)) {
        // connected_ stays false on a version mismatch, so nothing queued is sent. failed_ is set
        // before the answers run, so a retry made from a callback is refused by Submit.
        if (w->version != kProtocolVersion) {
            Log::Error("[RelayMatchmaker] relay speaks protocol " + std::to_string(w->version) + ", expected " +
                       std::to_string(kProtocolVersion));
            failed_ = true;
            FailAll("relay protocol mismatch");
            return;
        }
        connected_ = true;
        ownNode_ = w->nodeId;
        // Requests made before the Welcome go out in the order they were submitted.
        for (auto& bytes : queuedUntilConnected_) SendNow(bytes);
        queuedUntilConnected_.clear();
    } else if (auto* r = std::get_if<Reply>(&*packet)) {
        auto it = pending_.find(r->requestId);
        if (it == pending_.end()) return;  // answered already (timed out)
        // Taken out of the map before the call: the answer may submit new requests, and the entry
        // must not be there to be answered a second time.
        auto answer = std::move(it->second.answer);
        pending_.erase(it);
        // Once a new room is ours, what is still queued belongs to the room we left.
        if (r->success && r->kind == ReplyKind::Match) roomEvents_.clear();
        answer(*r);
    } else if (auto* j = std::get_if<PeerJoined>(&*packet)) {
        roomEvents_.push_back({RoomEvent::Type::PeerJoined, j->node, {}});
    } else if (auto* l = std::get_if<PeerLeft>(&*packet)) {
        roomEvents_.push_back({RoomEvent::Type::PeerLeft, l->node, {}});
    } else if (auto* c = std::get_if<RoomClosed>(&*packet)) {
        // The room id is kept so that a transport can tell its own room's closing from that of
        // another room.
        roomEvents_.push_back({RoomEvent::Type::RoomClosed, 0, {}, c->networkId});
    } else if (auto* d = std::get_if<DataPacket>(&*packet)) {
        roomEvents_.push_back({RoomEvent::Type::Data, d->node, std::move(d->payload)});
    }
}

// Handles what has already arrived without waiting, then expires requests. Answers run inside this
// call, so a callback may shut down the transport that is pumping; the transports check closed_
// again afterwards.
void RelayMatchmaker::Pump() {
    if (host_) {
        ENetEvent ev;
        int r = enet_host_service(host_, &ev, 0);
        // The cap keeps heavy traffic from holding the caller here without end; what is left waits
        // for the next Pump.
        for (int handled = 0; r > 0 && handled < 4096; ++handled) {
            switch (ev.type) {
                case ENET_EVENT_TYPE_RECEIVE:
                    Handle(ev.packet->data, ev.packet->dataLength);
                    enet_packet_destroy(ev.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT: {
                    bool wasConnected = connected_;
                    connected_ = false;
                    failed_ = true;
                    // ENet has reset this peer, so the pointer must not be used again. SendNow and
                    // SendData both test it.
                    peer_ = nullptr;
                    Log::Warning(wasConnected ? "[RelayMatchmaker] connection to the relay lost"
                                              : "[RelayMatchmaker] relay unreachable at " + settings_.address + ":" +
                                                    std::to_string(settings_.port));
                    roomEvents_.push_back({RoomEvent::Type::RelayLost, 0, {}});
                    FailAll(wasConnected ? "relay connection lost" : "relay unreachable");
                    break;
                }
                // ENet's own connect event is ignored, since the link counts as usable only after
                // the relay's Welcome.
                default:
                    break;
            }
            if (!host_) break;
            // Events ENet has already queued are taken first; the socket is read again only when
            // none are left. A negative result ends the loop.
            r = enet_host_check_events(host_, &ev);
            if (r == 0) r = enet_host_service(host_, &ev, 0);
        }
    }
    // Time-outs answer once; a late reply is then ignored.
    double now = NetWallTime();
    // This runs after the socket is read, so a reply that arrived in the same Pump wins over its
    // time-out. Erasing before the call keeps the iterator valid, as map insertions made by an
    // answer do not disturb it.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (now >= it->second.deadline) {
            auto answer = std::move(it->second.answer);
            uint32_t id = it->first;
            it = pending_.erase(it);
            Reply r;
            r.requestId = id;
            r.text = "request timed out";
            answer(r);
        } else {
            ++it;
        }
    }
}

// ---- transports over the relay ----------------------------------------------------------------

namespace {

// Host end of a room: each joined node becomes a link whose id is the node id. Poll empties the
// matchmaker's whole event queue, so two transports must not share one matchmaker at the same
// time. links_ holds the nodes reported as connected and not yet gone.
class RelayHostTransport : public Transport {
public:
    RelayHostTransport(std::shared_ptr<RelayMatchmaker> mm, const MatchInfo& match) : mm_(mm), match_(match) {}
    ~RelayHostTransport() override { Shutdown(); }

    void Poll(std::vector<TransportEvent>& out) override {
        // The lock keeps the matchmaker alive through the whole poll, even if a callback releases
        // the last other reference.
        auto mm = mm_.lock();
        if (!mm || closed_) return;
        mm->Pump();
        if (closed_) return;  // shut down by a callback of the pump
        mm->TakeRoomEvents(events_);
        for (auto& e : events_) {
            switch (e.type) {
                case RelayMatchmaker::RoomEvent::Type::PeerJoined:
                    links_.insert(e.node);
                    out.push_back({TransportEvent::Type::Connected, e.node, {}});
                    break;
                case RelayMatchmaker::RoomEvent::Type::PeerLeft:
                    // Only a link still in the set is reported. One closed through Disconnect was
                    // already erased, so the relay's later notice raises no event.
                    if (links_.erase(e.node)) out.push_back({TransportEvent::Type::Disconnected, e.node, {}});
                    break;
                case RelayMatchmaker::RoomEvent::Type::Data:
                    if (links_.count(e.node)) out.push_back({TransportEvent::Type::Data, e.node, std::move(e.data)});
                    break;
                case RelayMatchmaker::RoomEvent::Type::RelayLost:
                    // Losing the relay loses every member at once, so each link gets its own
                    // Disconnected. closed_ then stops later polls and sends, and makes Shutdown
                    // do nothing.
                    for (uint32_t l : links_) out.push_back({TransportEvent::Type::Disconnected, l, {}});
                    links_.clear();
                    closed_ = true;
                    break;
                case RelayMatchmaker::RoomEvent::Type::RoomClosed:
                    break;
            }
        }
    }
    bool Send(uint32_t link, const uint8_t* data, size_t size) override {
        auto mm = mm_.lock();
        if (!mm || closed_ || !links_.count(link)) return false;
        return mm->SendData(link, data, size);
    }
    void Flush() override {
        if (auto mm = mm_.lock()) mm->Flush();
    }
    void Disconnect(uint32_t link) override {
        if (!links_.erase(link)) return;
        if (auto mm = mm_.lock()) mm->DropConnection(match_.networkId, link, match_.domain, nullptr);
    }
    void Shutdown() override {
        if (closed_) return;
        closed_ = true;
        links_.clear();
        // Leaving the room closes it on the relay; its members hear of it, we raise nothing.
        if (auto mm = mm_.lock(); mm && mm->Connected()) {
            mm->DropConnection(match_.networkId, match_.nodeId, match_.domain, nullptr);
            // Pushes the leave request out now, because a closed transport no longer pumps.
            mm->Flush();
        }
    }
    std::string Describe(uint32_t link) const override { return "relay node " + std::to_string(link); }

private:
    std::weak_ptr<RelayMatchmaker> mm_;
    MatchInfo match_;
    std::set<uint32_t> links_;
    std::deque<RelayMatchmaker::RoomEvent> events_;  // reused from poll to poll
    bool closed_ = false;
};

// Client end of a room: the host is the only peer and appears as the fixed link kHostLink,
// whatever its node id. Disconnect and Shutdown are the same here, and neither raises an event.
class RelayClientTransport : public Transport {
public:
    RelayClientTransport(std::shared_ptr<RelayMatchmaker> mm, const MatchInfo& match) : mm_(mm), match_(match) {}
    ~RelayClientTransport() override { Shutdown(); }

    void Poll(std::vector<TransportEvent>& out) override {
        auto mm = mm_.lock();
        if (!mm || closed_) return;
        // No join event is awaited: the room in match_ is taken as joined, so the first poll
        // reports the connection itself. It is added before pumping, so it comes ahead of any
        // data.
        if (!announced_) {
            announced_ = true;
            out.push_back({TransportEvent::Type::Connected, kHostLink, {}});
        }
        mm->Pump();
        if (closed_) return;  // shut down by a callback of the pump
        mm->TakeRoomEvents(events_);
        for (auto& e : events_) {
            switch (e.type) {
                case RelayMatchmaker::RoomEvent::Type::Data:
                    // Data from any node other than the host is ignored.
                    if (e.node == match_.hostNodeId)
                        out.push_back({TransportEvent::Type::Data, kHostLink, std::move(e.data)});
                    break;
                case RelayMatchmaker::RoomEvent::Type::RoomClosed:
                    if (e.room != match_.networkId) break;
                    [[fallthrough]];
                case RelayMatchmaker::RoomEvent::Type::RelayLost:
                    closed_ = true;
                    out.push_back({TransportEvent::Type::Disconnected, kHostLink, {}});
                    // Disconnected is the last event this transport reports; anything behind it in
                    // the batch is dropped.
                    return;
                default:
                    break;
            }
        }
    }
    bool Send(uint32_t link, const uint8_t* data, size_t size) override {
        auto mm = mm_.lock();
        if (!mm || closed_ || link != kHostLink) return false;
        return mm->SendData(match_.hostNodeId, data, size);
    }
    void Flush() override {
        if (auto mm = mm_.lock()) mm->Flush();
    }
    void Disconnect(uint32_t) override { Shutdown(); }
    void Shutdown() override {
        if (closed_) return;
        closed_ = true;
        if (auto mm = mm_.lock(); mm && mm->Connected()) {
            mm->DropConnection(match_.networkId, match_.nodeId, match_.domain, nullptr);
            mm->Flush();
        }
    }
    std::string Describe(uint32_t) const override { return "relay host node " + std::to_string(match_.hostNodeId); }

private:
    static constexpr uint32_t kHostLink = 1;
    std::weak_ptr<RelayMatchmaker> mm_;
    MatchInfo match_;
    std::deque<RelayMatchmaker::RoomEvent> events_;  // reused from poll to poll
    bool announced_ = false;
    bool closed_ = false;
};

}  // namespace

// The transport keeps only a weak reference, so the matchmaker must be owned elsewhere for as long
// as the room is used. Once it is gone, Poll adds no events and Send returns false. The client
// transport below works the same way.
std::unique_ptr<Transport> CreateRelayHostTransport(std::shared_ptr<RelayMatchmaker> matchmaker,
                                                    const MatchInfo& match) {
    return std::make_unique<RelayHostTransport>(std::move(matchmaker), match);
}

std::unique_ptr<Transport> CreateRelayClientTransport(std::shared_ptr<RelayMatchmaker> matchmaker,
                                                      const MatchInfo& match) {
    return std::make_unique<RelayClientTransport>(std::move(matchmaker), match);
}

}  // namespace engine
