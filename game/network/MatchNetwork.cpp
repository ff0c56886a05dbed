/*
 * Builds the lasting network manager and the seat template it uses, and reads the relay's address
 * from text. RelaySettings is one shared object per process, so a change made through it is seen
 * by later readers.
 */
#include "game/network/MatchNetwork.h"

#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/net/NetworkIdentity.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"

namespace golf {

NetworkManager* EnsureMatchNetwork(const std::string& relayHost, uint16_t relayPort) {
    // A second call moves only the address; the manager and its seat template stay as they are.
    if (NetworkManager* nm = NetworkManager::Instance()) {
        nm->matchHost = relayHost;
        nm->matchPort = relayPort;
        return nm;
    }
    engine::GameObject* playerTemplate = engine::GameObject::Create("Player");
    playerTemplate->SetActive(false);
    auto* pid = playerTemplate->AddComponent<engine::NetworkIdentity>();
    pid->SetAssetId("Player");
    pid->SetLocalPlayerAuthority(true);
    playerTemplate->AddComponent<Player>();
    engine::GameObject::DontDestroyOnLoad(playerTemplate);

    engine::GameObject* go = engine::GameObject::Create("NetworkManager");
    // Held inactive until the template and the address are set, so the manager first becomes
    // active fully configured.
    go->SetActive(false);
    auto* nm = go->AddComponent<NetworkManager>();
    nm->playerPrefab = engine::Ref<engine::GameObject>(playerTemplate);
    nm->matchHost = relayHost;
    nm->matchPort = relayPort;
    go->SetActive(true);
    return nm;
}

RelaySettings& RelaySettings::Current() {
    static RelaySettings settings;
    return settings;
}

bool ParseRelayAddress(const std::string& text, std::string& host, uint16_t& port) {
    // Splits at the last colon: "::1:7777" gives host "::1" and port 7777.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    const std::string p = text.substr(colon + 1);
    for (char c : p)
        if (c < '0' || c > '9') return false;
    // Five digits keep the number within a long; "99999" passes here and fails the range test.
    if (p.size() > 5) return false;
    const long v = std::strtol(p.c_str(), nullptr, 10);
    if (v < 1 || v > 65535) return false;
    host = text.substr(0, colon);
    port = static_cast<uint16_t>(v);
    return true;
}

}  // namespace golf
