// golf-relay: the relay matchmaking service. Rooms are listed, created, joined and destroyed
// over ENet, and every message between a room's host and its members passes through here.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>

#include "services/relay/RelayServer.h"

namespace {

golf::relay::RelayServer* gServer = nullptr;

void OnSignal(int) {
    if (gServer) gServer->Stop();
}

void Usage() {
    std::fprintf(stderr,
                 "usage: golf-relay [--port N] [--bind ADDRESS] [--timeout-ms N] [--max-peers N]\n"
                 "  --port N        UDP port to listen on (default 7777; 0 picks a free port and prints it)\n"
                 "  --bind ADDRESS  address to listen on (default 127.0.0.1)\n"
                 "  --timeout-ms N  a silent peer is dropped after N milliseconds (default 10000)\n"
                 "  --max-peers N   most peers at once (default 1024)\n");
}

bool ParseNumber(const char* text, unsigned long max, unsigned long& out) {
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(text, &end, 10);
    if (errno || !end || *end || end == text || v > max) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    golf::relay::RelayServerSettings settings;
    settings.port = 7777;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        unsigned long n = 0;
        if (arg == "--port") {
            const char* v = value();
            if (!v || !ParseNumber(v, 65535, n)) { Usage(); return 2; }
            settings.port = static_cast<uint16_t>(n);
        } else if (arg == "--bind") {
            const char* v = value();
            if (!v) { Usage(); return 2; }
            settings.bindAddress = v;
        } else if (arg == "--timeout-ms") {
            const char* v = value();
            if (!v || !ParseNumber(v, 600000, n) || n < 100) { Usage(); return 2; }
            settings.peerTimeoutMs = static_cast<uint32_t>(n);
        } else if (arg == "--max-peers") {
            const char* v = value();
            if (!v || !ParseNumber(v, 4095, n) || n < 1) { Usage(); return 2; }
            settings.maxPeers = static_cast<uint32_t>(n);
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "golf-relay: unknown option %s\n", arg.c_str());
            Usage();
            return 2;
        }
    }

    golf::relay::RelayServer server(settings);
    if (!server.Start()) {
        std::fprintf(stderr, "golf-relay: %s\n", server.Error().c_str());
        return 1;
    }
    gServer = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("golf-relay listening on %s:%u\n", settings.bindAddress.c_str(), static_cast<unsigned>(server.Port()));
    std::fflush(stdout);

    server.Run();

    const auto& s = server.Stats();
    std::printf("golf-relay stopped: %llu packets in, %llu relayed, %llu bad, %llu dropped, %llu refused\n",
                static_cast<unsigned long long>(s.packetsIn), static_cast<unsigned long long>(s.relayedPackets),
                static_cast<unsigned long long>(s.badPackets), static_cast<unsigned long long>(s.droppedData),
                static_cast<unsigned long long>(s.refusedRequests));
    return 0;
}
