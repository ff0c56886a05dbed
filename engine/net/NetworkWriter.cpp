/*
 * Appends every value to one growing byte buffer, splitting integers with shifts so the low byte
 * comes first on any host. Floats travel as their 32-bit pattern, and vectors and quaternions as
 * floats in x, y, z, w order. StartMessage reserves a length slot that FinishMessage fills once
 * the body is known. A failure is only recorded and later writes still append, so callers check
 * the result before sending.
 */
#include "engine/net/NetworkWriter.h"

#include <cstring>

namespace engine {

void NetworkWriter::WriteByte(uint8_t v) { buf_.push_back(v); }

void NetworkWriter::WriteUInt16(uint16_t v) {
    buf_.push_back(static_cast<uint8_t>(v));
    buf_.push_back(static_cast<uint8_t>(v >> 8));
}

void NetworkWriter::WriteUInt32(uint32_t v) {
    for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void NetworkWriter::WriteUInt64(uint64_t v) {
    for (int i = 0; i < 8; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Low 7 bits go first and a set top bit means more follow: 300 becomes 0xAC 0x02. Values below 128
// take one byte, the largest takes five.
void NetworkWriter::WritePackedUInt32(uint32_t v) {
    while (v >= 0x80) {
        buf_.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    buf_.push_back(static_cast<uint8_t>(v));
}

void NetworkWriter::WriteFloat(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteUInt32(bits);
}

void NetworkWriter::WriteVector2(const Vector2& v) {
    WriteFloat(v.x);
    WriteFloat(v.y);
}

void NetworkWriter::WriteVector3(const Vector3& v) {
    WriteFloat(v.x);
    WriteFloat(v.y);
    WriteFloat(v.z);
}

void NetworkWriter::WriteQuaternion(const Quaternion& q) {
    WriteFloat(q.x);
    WriteFloat(q.y);
    WriteFloat(q.z);
    WriteFloat(q.w);
}

bool NetworkWriter::WriteString(std::string_view s) {
    if (s.size() > 0xFFFF) {
        Fail("string of " + std::to_string(s.size()) + " bytes is longer than 65535");
        return false;
    }
    WriteUInt16(static_cast<uint16_t>(s.size()));
    WriteBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    return true;
}

bool NetworkWriter::WriteCount(size_t n) {
    if (n > 0xFFFF) {
        Fail("count " + std::to_string(n) + " does not fit 16 bits");
        return false;
    }
    WriteUInt16(static_cast<uint16_t>(n));
    return true;
}

void NetworkWriter::WriteBytes(const uint8_t* data, size_t n) {
    if (n) buf_.insert(buf_.end(), data, data + n);
}

void NetworkWriter::StartMessage(uint16_t kind) {
    msgStart_ = buf_.size();
    WriteUInt16(0);
    WriteUInt16(kind);
}

bool NetworkWriter::FinishMessage() {
    if (msgStart_ == kNoMessage) {
        Fail("FinishMessage without StartMessage");
        return false;
    }
    // The 4 bytes are the length and kind, which the length does not count: a message without a
    // body gets length 0.
    size_t body = buf_.size() - msgStart_ - 4;
    if (body > 0xFFFF) {
        Fail("message body of " + std::to_string(body) + " bytes is longer than 65535");
        msgStart_ = kNoMessage;
        return false;
    }
    buf_[msgStart_] = static_cast<uint8_t>(body);
    buf_[msgStart_ + 1] = static_cast<uint8_t>(body >> 8);
    msgStart_ = kNoMessage;
    return Ok();
}

// Only the first reason is kept, since later failures may just follow from it.
void NetworkWriter::Fail(std::string reason) {
    if (error_.empty()) error_ = std::move(reason);
}

}  // namespace engine
