#pragma once
// One description per wire record, run in both directions. A record's layout is written once as
//
//     template <class Io, class R> void Fields(Io& io, R& r) {
//         io.Fixed32(r.requestId, "requestId");
//         io.Text(r.name, kMaxNameLength, "name");
//         ...
//     }
//
// and driven by `wire::Out` (R is const; each call writes the field) or by `wire::In` (each call
// reads the field into place and checks its limit), so the order, encoding and limit of every
// field stand on one line and the writer and reader cannot drift apart.
//
// Both adapters stop at the first failure: `Out` leaves its writer failed, `In` leaves its reader
// failed (later reads yield zero values) and keeps the first reason, naming the field.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"

namespace engine::wire {

// Texts without a limit of their own are still bounded by the 16-bit length of the encoding.
inline constexpr size_t kAnyLength = 65535;

class Out {
public:
    static constexpr bool kReading = false;
    explicit Out(NetworkWriter& w) : w_(w) {}

    void Byte(const uint8_t& v, const char*) { w_.WriteByte(v); }
    void Bool(const bool& v, const char*) { w_.WriteBool(v); }
    void Fixed16(const uint16_t& v, const char*) { w_.WriteUInt16(v); }
    void Fixed32(const uint32_t& v, const char*) { w_.WriteUInt32(v); }
    void Fixed32(const int32_t& v, const char*) { w_.WriteInt32(v); }
    void Fixed64(const uint64_t& v, const char*) { w_.WriteUInt64(v); }
    void Packed(const uint32_t& v, const char*) { w_.WritePackedUInt32(v); }
    void Packed(const int32_t& v, const char*) { w_.WritePackedInt32(v); }
    void Float(const float& v, const char*) { w_.WriteFloat(v); }

    void Text(const std::string& s, size_t limit, const char* field) {
        if (s.size() > limit) {
            w_.Fail(std::string(field) + ": text of " + std::to_string(s.size()) + " bytes over the limit of " +
                    std::to_string(limit));
            return;
        }
        w_.WriteString(s);
    }

    // An enum sent as one byte; `last` is its highest valid value.
    template <class E>
    void Enum8(const E& v, E last, const char* field) {
        static_assert(std::is_enum_v<E>);
        if (static_cast<uint64_t>(v) > static_cast<uint64_t>(last)) {
            w_.Fail(std::string(field) + ": value out of range");
            return;
        }
        w_.WriteByte(static_cast<uint8_t>(v));
    }

    // A 16-bit count, then each element through `each(io, element)`. `minWireSize` is what one
    // element takes at the least; the reader uses it to refuse counts the message cannot hold.
    template <class T, class Each>
    void List(const std::vector<T>& v, size_t /*minWireSize*/, const char*, Each each) {
        if (!w_.WriteCount(v.size())) return;
        for (const T& e : v) each(*this, e);
    }
    // As List; an absent list is sent as an empty one (and read back as an empty one).
    template <class T, class Each>
    void OptionalList(const std::optional<std::vector<T>>& v, size_t minWireSize, const char* field, Each each) {
        if (!v) {
            w_.WriteCount(0);
            return;
        }
        List(*v, minWireSize, field, each);
    }

    bool Ok() const { return w_.Ok(); }

private:
    NetworkWriter& w_;
};

class In {
public:
    static constexpr bool kReading = true;
    explicit In(NetworkReader& r) : r_(r) {}

    void Byte(uint8_t& v, const char* f) { v = Check(r_.ReadByte(), f); }
    void Bool(bool& v, const char* f) { v = Check(r_.ReadBool(), f); }
    void Fixed16(uint16_t& v, const char* f) { v = Check(r_.ReadUInt16(), f); }
    void Fixed32(uint32_t& v, const char* f) { v = Check(r_.ReadUInt32(), f); }
    void Fixed32(int32_t& v, const char* f) { v = Check(r_.ReadInt32(), f); }
    void Fixed64(uint64_t& v, const char* f) { v = Check(r_.ReadUInt64(), f); }
    void Packed(uint32_t& v, const char* f) { v = Check(r_.ReadPackedUInt32(), f); }
    void Packed(int32_t& v, const char* f) { v = Check(r_.ReadPackedInt32(), f); }
    void Float(float& v, const char* f) { v = Check(r_.ReadFloat(), f); }

    void Text(std::string& s, size_t limit, const char* field) {
        s = Check(r_.ReadString(), field);
        if (r_.Ok() && s.size() > limit) Refuse(field, "text over its limit");
    }

    template <class E>
    void Enum8(E& v, E last, const char* field) {
        static_assert(std::is_enum_v<E>);
        uint8_t raw = Check(r_.ReadByte(), field);
        if (r_.Ok() && raw > static_cast<uint64_t>(last)) Refuse(field, "value out of range");
        v = r_.Ok() ? static_cast<E>(raw) : E{};
    }

    template <class T, class Each>
    void List(std::vector<T>& v, size_t minWireSize, const char* field, Each each) {
        v.clear();
        uint16_t n = Check(r_.ReadCount(), field);
        if (!r_.Ok()) return;
        // A count the rest of the message cannot hold is corrupt; refusing it before reserving
        // keeps a hostile count from allocating.
        if (static_cast<size_t>(n) * minWireSize > r_.Remaining()) {
            Refuse(field, "count larger than the message can hold");
            return;
        }
        v.reserve(n);
        for (uint16_t i = 0; i < n && r_.Ok(); ++i) {
            v.emplace_back();
            each(*this, v.back());
        }
    }
    template <class T, class Each>
    void OptionalList(std::optional<std::vector<T>>& v, size_t minWireSize, const char* field, Each each) {
        std::vector<T> items;
        List(items, minWireSize, field, each);
        v = std::move(items);
    }

    bool Ok() const { return r_.Ok(); }
    // The first field that failed and why; empty while the read is good.
    const std::string& Error() const { return error_; }

private:
    template <class T>
    T Check(T value, const char* field) {
        if (!r_.Ok() && error_.empty()) error_ = std::string(field) + ": truncated or malformed";
        return value;
    }
    void Refuse(const char* field, const char* why) {
        if (error_.empty()) error_ = std::string(field) + ": " + why;
        r_.Fail();
    }

    NetworkReader& r_;
    std::string error_;
};

// Writes a record through its field list; false when a field did not fit its wire form.
template <class R, class FieldsFn>
bool Write(NetworkWriter& w, const R& record, FieldsFn fields) {
    Out out(w);
    fields(out, record);
    return w.Ok();
}

// Reads a record through its field list; std::nullopt (and the reader failed) on a bad field.
template <class R, class FieldsFn>
std::optional<R> Read(NetworkReader& r, FieldsFn fields, std::string* whyFailed = nullptr) {
    R record{};
    In in(r);
    fields(in, record);
    if (!r.Ok()) {
        if (whyFailed) *whyFailed = in.Error();
        return std::nullopt;
    }
    return record;
}

}  // namespace engine::wire
