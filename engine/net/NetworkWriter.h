#pragma once
// Builds the bytes of one network message: little-endian values, packed unsigned integers as
// 7-bit groups, strings as a 16-bit byte length then UTF-8. A value that a 16-bit length or
// count cannot hold is refused: the writer records an error instead of wrapping.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/net/NetworkTypes.h"

namespace engine {

class NetworkWriter {
public:
    NetworkWriter() = default;

    void WriteByte(uint8_t v);
    void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
    void WriteUInt16(uint16_t v);
    void WriteUInt32(uint32_t v);
    void WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }
    void WriteUInt64(uint64_t v);
    void WritePackedUInt32(uint32_t v);
    // An int argument travels as the packed form of its 32-bit pattern.
    void WritePackedInt32(int32_t v) { WritePackedUInt32(static_cast<uint32_t>(v)); }
    void WriteFloat(float v);
    void WriteVector2(const Vector2& v);
    void WriteVector3(const Vector3& v);
    void WriteQuaternion(const Quaternion& q);
    void WriteNetId(NetworkInstanceId id) { WritePackedUInt32(id.value); }
    // False (and the writer failed) when the text is longer than 65,535 bytes.
    bool WriteString(std::string_view s);
    // A count written ahead of a list; false when n does not fit 16 bits.
    bool WriteCount(size_t n);
    void WriteBytes(const uint8_t* data, size_t n);
    void WriteBytes(const std::vector<uint8_t>& v) { WriteBytes(v.data(), v.size()); }

    // Message framing: a 16-bit length of the body, a 16-bit kind, then the body.
    void StartMessage(uint16_t kind);
    // Fills in the length; false when the body is over 65,535 bytes or a write failed.
    bool FinishMessage();

    // Marks the writer failed with a reason (also used by callers that validate their own data).
    void Fail(std::string reason);
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    const std::vector<uint8_t>& Data() const { return buf_; }
    std::vector<uint8_t> TakeData() { return std::move(buf_); }
    size_t Size() const { return buf_.size(); }
    size_t Position() const { return buf_.size(); }
    void Clear() { buf_.clear(); error_.clear(); msgStart_ = kNoMessage; }
    // Cuts the buffer back to a position taken earlier (used to undo a block that turned out empty).
    void Truncate(size_t pos) { if (pos < buf_.size()) buf_.resize(pos); }

private:
    static constexpr size_t kNoMessage = static_cast<size_t>(-1);
    std::vector<uint8_t> buf_;
    std::string error_;
    size_t msgStart_ = kNoMessage;
};

}  // namespace engine
