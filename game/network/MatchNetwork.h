#pragma once
// The network manager that lives for the whole run of a client that plays matches: made once,
// kept across scene loads, with a seat template whose golfer and ball come from each course.
#include <cstdint>
#include <string>

namespace golf {

class NetworkManager;

// Makes the lasting network manager (or returns the one there is) talking to the relay at
// relayHost:relayPort. The seat classes must be registered first.
NetworkManager* EnsureMatchNetwork(const std::string& relayHost, uint16_t relayPort);

// The relay that pairs the clients of this run (the command line's --relay; default
// 127.0.0.1:7777). The lasting network manager is made talking to it.
struct RelaySettings {
    std::string host = "127.0.0.1";
    uint16_t port = 7777;
    static RelaySettings& Current();
};

// "HOST:PORT" -> parts; false (and the parts untouched) when it does not read.
bool ParseRelayAddress(const std::string& text, std::string& host, uint16_t& port);

}  // namespace golf
