// golf-relay: the relay matchmaking service. Rooms are listed, created, joined and destroyed
// over ENet, and every message between a room's host and its members passes through here.
#include <csignal>
#include <cstdio>
#include <string>

#include "app/cli/CommandLine.h"
#include "services/relay/RelayServer.h"

namespace {

// A signal handler receives nothing but the signal number, so it reaches the server through this
// pointer.
golf::relay::RelayServer* gServer = nullptr;

// Stop only stores an atomic flag, which is little enough to do inside a signal handler. Run sees
// it before its next poll, and a poll waits at most 5 ms for traffic.
void OnSignal(int) {
    if (gServer) gServer->Stop();
}

}  // namespace

int main(int argc, char** argv) {
    golf::relay::RelayServerSettings settings;
    // Replaces the struct's default of 0, so a free port is picked only when asked for.
    settings.port = 7777;
    CLI::App app("The relay matchmaking service: rooms over ENet, traffic between a room's host and its members.",
                 "golf-relay");
    golf::cli::Prepare(app);
    golf::cli::AddPort(app, settings.port, "UDP port (default 7777; 0 picks a free one)");
    app.add_option("--bind", settings.bindAddress, "address to listen on (default 127.0.0.1)")->type_name("ADDRESS");
    golf::cli::AddWhole(app, "--timeout-ms", settings.peerTimeoutMs,
                        "drop a silent peer after N ms (default 10000)", 100, 600000);
    golf::cli::AddWhole(app, "--max-peers", settings.maxPeers, "most peers at once (default 1024)", 1, 4095);
    if (auto code = golf::cli::Parse(app, argc, argv)) return *code;

    golf::relay::RelayServer server(settings);
    if (!server.Start()) {
        std::fprintf(stderr, "golf-relay: %s\n", server.Error().c_str());
        return 1;
    }
    // Set before the handlers are installed, so a signal they catch finds the server.
    gServer = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("golf-relay listening on %s:%u\n", settings.bindAddress.c_str(), static_cast<unsigned>(server.Port()));
    // Output to a pipe or file is buffered in blocks; without the flush, a program waiting for
    // this line and its port might not see it while the server runs.
    std::fflush(stdout);

    server.Run();

    const auto& s = server.Stats();
    std::printf("golf-relay stopped: %llu packets in, %llu relayed, %llu bad, %llu dropped, %llu refused\n",
                static_cast<unsigned long long>(s.packetsIn), static_cast<unsigned long long>(s.relayedPackets),
                static_cast<unsigned long long>(s.badPackets), static_cast<unsigned long long>(s.droppedData),
                static_cast<unsigned long long>(s.refusedRequests));
    return 0;
}
