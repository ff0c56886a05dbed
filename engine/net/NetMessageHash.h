#pragma once
// The 32-bit id of a command or client call: h = h * 31 + c over the 16-bit characters of
// "Class:Cmd:Method" or "Class:Rpc:Method", starting from 0 and wrapping at 32 bits.
// Class and method names are ASCII identifiers, so each byte is one 16-bit character.
#include <cstdint>
#include <string_view>

namespace engine {

enum class NetCallKind { Cmd, Rpc };

constexpr uint32_t NetHashAppend(uint32_t h, std::string_view text) {
    for (char c : text) h = h * 31u + static_cast<uint8_t>(c);
    return h;
}

constexpr uint32_t NetMessageHash(std::string_view text) { return NetHashAppend(0, text); }

constexpr uint32_t NetMessageHash(std::u16string_view text) {
    uint32_t h = 0;
    for (char16_t c : text) h = h * 31u + static_cast<uint16_t>(c);
    return h;
}

constexpr uint32_t NetMessageId(std::string_view className, NetCallKind kind, std::string_view method) {
    uint32_t h = NetHashAppend(0, className);
    h = NetHashAppend(h, kind == NetCallKind::Cmd ? ":Cmd:" : ":Rpc:");
    return NetHashAppend(h, method);
}

constexpr uint32_t NetCmdId(std::string_view className, std::string_view method) {
    return NetMessageId(className, NetCallKind::Cmd, method);
}
constexpr uint32_t NetRpcId(std::string_view className, std::string_view method) {
    return NetMessageId(className, NetCallKind::Rpc, method);
}

}  // namespace engine
