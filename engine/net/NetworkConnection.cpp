/*
 * Frames outgoing messages and gathers them into one batch, which Flush hands to the sink. A frame
 * is two 16-bit fields, body size and kind, followed by the body, so each message adds four bytes.
 */
#include "engine/net/NetworkConnection.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkIdentity.h"

namespace engine {

GameObject* PlayerController::gameObject() const { return identity ? identity->GetGameObject() : nullptr; }

NetworkConnection::NetworkConnection(int connectionId, std::string address, Sink sink, bool isLocal)
    : connectionId_(connectionId), address_(std::move(address)), sink_(std::move(sink)), isLocal_(isLocal) {}

bool NetworkConnection::Send(MsgType kind, const NetworkWriter& body) {
    if (!body.Ok()) {
        Log::Error("[NetworkConnection] message of kind " + std::to_string(static_cast<int>(kind)) +
                   " not sent: " + body.Error());
        return false;
    }
    return SendBytes(static_cast<uint16_t>(kind), body.Data().data(), body.Size());
}

bool NetworkConnection::SendBytes(uint16_t kind, const uint8_t* body, size_t size) {
    if (size > 0xFFFF) {
        Log::Error("[NetworkConnection] message of kind " + std::to_string(kind) + " is " + std::to_string(size) +
                   " bytes, over the 65535 limit; not sent");
        return false;
    }
    // A full-size message needs 65535 + 4 = 65539 bytes, exactly the limit, so it fits in an empty
    // batch. With 65000 bytes pending, a 600-byte body would reach 65604, so the batch is flushed
    // first.
    if (batch_.size() + size + 4 > kMaxBatchBytes) Flush();
    NetworkWriter frame;
    frame.WriteUInt16(static_cast<uint16_t>(size));
    frame.WriteUInt16(kind);
    batch_.insert(batch_.end(), frame.Data().begin(), frame.Data().end());
    batch_.insert(batch_.end(), body, body + size);
    ++messagesOut;
    return true;
}

bool NetworkConnection::Flush() {
    if (batch_.empty()) return true;
    std::vector<uint8_t> out;
    // Emptied before the sink runs, so messages sent from inside it start a new batch; bytes the
    // sink refuses are not kept.
    out.swap(batch_);
    return sink_ ? sink_(out.data(), out.size()) : false;
}

PlayerController* NetworkConnection::GetPlayerController(int16_t id) {
    for (auto& p : players_)
        if (p.playerControllerId == id && p.IsValid()) return &p;
    return nullptr;
}

}  // namespace engine
