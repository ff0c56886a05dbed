#pragma once
// Reads what NetworkWriter wrote. Every read is bounds-checked: reading past the end (or a
// malformed packed integer) marks the reader failed and yields a zero value, so a handler reads
// all its arguments and then tests Ok() once before acting on them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/net/NetworkTypes.h"

namespace engine {

class NetworkReader {
public:
    NetworkReader() = default;
    NetworkReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit NetworkReader(const std::vector<uint8_t>& v) : data_(v.data()), size_(v.size()) {}

    uint8_t ReadByte();
    bool ReadBool();
    uint16_t ReadUInt16();
    uint32_t ReadUInt32();
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    uint64_t ReadUInt64();
    uint32_t ReadPackedUInt32();
    int32_t ReadPackedInt32() { return static_cast<int32_t>(ReadPackedUInt32()); }
    float ReadFloat();
    Vector2 ReadVector2();
    Vector3 ReadVector3();
    Quaternion ReadQuaternion();
    NetworkInstanceId ReadNetId() { return NetworkInstanceId(ReadPackedUInt32()); }
    std::string ReadString();
    uint16_t ReadCount() { return ReadUInt16(); }
    // Copies n bytes; fails (and returns false) when fewer remain.
    bool ReadBytes(uint8_t* out, size_t n);
    // A sub-reader over the next n bytes, which are skipped here.
    NetworkReader ReadSubReader(size_t n);

    bool Ok() const { return ok_; }
    bool AtEnd() const { return pos_ >= size_; }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return ok_ ? size_ - pos_ : 0; }
    size_t Length() const { return size_; }
    const uint8_t* Current() const { return data_ + pos_; }
    void Fail() { ok_ = false; pos_ = size_; }

private:
    bool Need(size_t n);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

// One framed message cut out of a packet: kind and body.
struct NetMessageView {
    uint16_t kind = 0;
    NetworkReader body;
};

// Splits a packet of framed messages. Next() returns false at the end; a frame whose length runs
// past the packet sets Truncated() and ends the walk.
class NetMessageSplitter {
public:
    NetMessageSplitter(const uint8_t* data, size_t size) : reader_(data, size) {}
    bool Next(NetMessageView& out);
    bool Truncated() const { return truncated_; }

private:
    NetworkReader reader_;
    bool truncated_ = false;
};

}  // namespace engine
