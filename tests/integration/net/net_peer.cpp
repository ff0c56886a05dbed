// The other machine of the two-process tests: hosts or joins a relay room and reports what the
// layer does, one line per event on stdout, until it is killed or its time runs out.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/engine/net/NetTestUtil.h"

using namespace engine;
using namespace nettest;

namespace {

// Plays one side of a two-player room and turns the state it sees into printed lines for a test to
// wait on. The main loop steps the engine and then looks at the manager and the players. As host
// it creates the room and answers the first ready command with a value and an emoticon; as client
// it lists rooms until the named one has a free place, joins, and sends an echo and a ready. Flags
// and last-seen values keep a line from being printed again on every step.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Output to a pipe is buffered in blocks, so without the flush a line would arrive late, or be
    // lost when the test kills the process.
    std::fflush(stdout);
}

class PeerManager : public CountingManager {
public:
    void OnServerDisconnect(NetworkConnection* c) override {
        Say("PEER-LOST server");
        CountingManager::OnServerDisconnect(c);
    }
    void OnClientDisconnect(NetworkConnection* c) override {
        Say("PEER-LOST client");
        CountingManager::OnClientDisconnect(c);
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string role = "client", room = "peer-room";
    uint16_t relayPort = 0;
    double lifetime = 60;
    // Arguments are read in pairs: an unknown name is skipped with its value, and a last name
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--role") role = argv[i + 1];
        else if (a == "--relay-port") relayPort = static_cast<uint16_t>(std::atoi(argv[i + 1]));
        else if (a == "--room") room = argv[i + 1];
        else if (a == "--lifetime") lifetime = std::atof(argv[i + 1]);
    }
    Log::SetEnabled(false);
    Engine engine;
    TestNetPlayer::RegisterClass();
    GameObject* prefab = MakePlayerTemplate();
    auto* m = GameObject::Create("Manager")->AddComponent<PeerManager>();
    m->playerPrefab = Ref<GameObject>(prefab);
    m->matchHost = "127.0.0.1";
    m->matchPort = relayPort;
    m->transportSettings.timeoutMs = 2500;
    m->StartMatchMaker();

    bool joinedAsked = false, reported = false, echoed = false, answered = false;
    int lastEmoticons = 0, lastPlayerId = 0;
    if (role == "host") m->CreateMatch(room, 2, true, "", 0, 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(lifetime);
    double nextList = 0;
    while (std::chrono::steady_clock::now() < end) {
        // The loop's end is measured on the real clock, while the listing interval below uses
        // engine time.
        engine.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (role == "host") {
            // A failed creation prints nothing, so the waiting test runs into its own time limit.
            if (m->matchCreated == 1 && !reported && m->lastSuccess) {
                Say("ROOM-CREATED");
                reported = true;
            }
            auto players = PlayersOf(m->Client(), &m->Server());
            TestNetPlayer* remote = OtherPlayer(players);
            TestNetPlayer* own = LocalPlayer(players);
            // Waits for the ready command because the client sends its echo before it; answered
            // keeps the reply to a single one.
            if (remote && own && !answered && remote->setReadyRuns > 0) {
                Say("COMMAND " + (remote->echoes.empty() ? std::string("-") : remote->echoes[0]));
                own->SetSyncVar(own->playerId, 5);
                own->CallRpcShowEmoticon(4);
                answered = true;
            }
        } else {
            double now = engine.TimeSinceStart();
            if (!joinedAsked && now >= nextList) {
                // Each round reads the rooms of an earlier answer and asks again if none fits: the
                // first request goes out at once, the next a quarter of a second later.
                nextList = now + 0.25;
                if (!m->lastRooms.empty()) {
                    // The name is compared in full because a listing can match part of it, as
                    // "duel" finds "duel-1". A size of 1 means only the host is inside.
                    for (auto& r : m->lastRooms)
                        if (r.name == room && r.currentSize == 1) {
                            m->JoinMatch(r.networkId, "", 0, 0);
                            // Set when asking, not when joined, so a refused join is not tried
                            // again.
                            joinedAsked = true;
                            break;
                        }
                }
                if (!joinedAsked) m->ListMatches(0, 10, room, true, 0, 0);
            }
        }
        auto players = role == "host" ? PlayersOf(m->Client(), &m->Server()) : PlayersOf(m->Client());
        TestNetPlayer* own = LocalPlayer(players);
        TestNetPlayer* other = OtherPlayer(players);
        if (own && other && !echoed) {
            Say("PLAYERS " + std::to_string(players.size()));
            if (role == "client") {
                own->CallCmdEcho("from-peer", Vector3(2, 0, 0));
                own->CallCmdSetReady();
            }
            echoed = true;
        }
        // The number is compared, not the value, so the same emoticon shown twice is noticed; if
        // two arrive within one step, only the last is printed.
        if (other && static_cast<int>(other->emoticons.size()) != lastEmoticons) {
            lastEmoticons = static_cast<int>(other->emoticons.size());
            Say("EMOTICON " + std::to_string(other->emoticons.back()));
        }
        if (other && other->playerId != lastPlayerId) {
            lastPlayerId = other->playerId;
            Say("STATE playerId=" + std::to_string(lastPlayerId));
        }
        // The host uses the same flag for its ROOM-CREATED line; a process has one role, so the
        // two uses never meet.
        if (own && own->isReady && role == "client" && !reported) {
            Say("STATE isReady=1");
            reported = true;
        }
    }
    return 0;
}
