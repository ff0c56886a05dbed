#include "engine/net/NetworkReader.h"

#include <cstring>

namespace engine {

bool NetworkReader::Need(size_t n) {
    if (!ok_ || size_ - pos_ < n) {
        Fail();
        return false;
    }
    return true;
}

uint8_t NetworkReader::ReadByte() {
    if (!Need(1)) return 0;
    return data_[pos_++];
}

bool NetworkReader::ReadBool() {
    uint8_t b = ReadByte();
    // Only 0 and 1 are written; anything else is a corrupt message, not "true".
    if (b > 1) {
        Fail();
        return false;
    }
    return b == 1;
}

uint16_t NetworkReader::ReadUInt16() {
    if (!Need(2)) return 0;
    uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

uint32_t NetworkReader::ReadUInt32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

uint64_t NetworkReader::ReadUInt64() {
    if (!Need(8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 8;
    return v;
}

uint32_t NetworkReader::ReadPackedUInt32() {
    uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
        if (!Need(1)) return 0;
        uint8_t b = data_[pos_++];
        if (i == 4 && (b & 0xF0)) {  // more than 32 bits, or a sixth byte announced
            Fail();
            return 0;
        }
        v |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) return v;
    }
    return v;
}

float NetworkReader::ReadFloat() {
    uint32_t bits = ReadUInt32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

Vector2 NetworkReader::ReadVector2() {
    float x = ReadFloat();
    float y = ReadFloat();
    return {x, y};
}

Vector3 NetworkReader::ReadVector3() {
    float x = ReadFloat();
    float y = ReadFloat();
    float z = ReadFloat();
    return {x, y, z};
}

Quaternion NetworkReader::ReadQuaternion() {
    float x = ReadFloat();
    float y = ReadFloat();
    float z = ReadFloat();
    float w = ReadFloat();
    return {x, y, z, w};
}

std::string NetworkReader::ReadString() {
    uint16_t n = ReadUInt16();
    if (!Need(n)) return {};
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
}

bool NetworkReader::ReadBytes(uint8_t* out, size_t n) {
    if (!Need(n)) return false;
    if (n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
}

NetworkReader NetworkReader::ReadSubReader(size_t n) {
    if (!Need(n)) {
        NetworkReader bad;
        bad.Fail();
        return bad;
    }
    NetworkReader sub(data_ + pos_, n);
    pos_ += n;
    return sub;
}

bool NetMessageSplitter::Next(NetMessageView& out) {
    if (truncated_ || reader_.AtEnd()) return false;
    uint16_t len = reader_.ReadUInt16();
    uint16_t kind = reader_.ReadUInt16();
    if (!reader_.Ok() || reader_.Remaining() < len) {
        truncated_ = true;
        return false;
    }
    out.kind = kind;
    out.body = reader_.ReadSubReader(len);
    return true;
}

}  // namespace engine
