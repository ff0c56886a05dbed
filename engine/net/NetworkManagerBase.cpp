#include "engine/net/NetworkManagerBase.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/net/NetworkIdentity.h"

namespace engine {

NetworkManagerBase::NetworkManagerBase() { WireCallbacks(); }

NetworkManagerBase::~NetworkManagerBase() {
    *alive_ = false;
    client_.SetCallbacks({});
    server_.SetCallbacks({});
}

void NetworkManagerBase::WireCallbacks() {
    NetworkServer::Callbacks s;
    s.onConnect = [this](NetworkConnection* c) { OnServerConnect(c); };
    s.onDisconnect = [this](NetworkConnection* c) { OnServerDisconnect(c); };
    s.onReady = [this](NetworkConnection* c) { OnServerReady(c); };
    s.onAddPlayer = [this](NetworkConnection* c, int16_t id) { OnServerAddPlayer(c, id); };
    s.onRemovePlayer = [this](NetworkConnection* c, PlayerController p) { OnServerRemovePlayer(c, p); };
    server_.SetCallbacks(std::move(s));
    NetworkClient::Callbacks c;
    c.onConnect = [this](NetworkConnection* conn) { OnClientConnect(conn); };
    c.onDisconnect = [this](NetworkConnection* conn) { OnClientDisconnect(conn); };
    c.onNotReady = [this](NetworkConnection* conn) { OnClientNotReady(conn); };
    client_.SetCallbacks(std::move(c));
}

void NetworkManagerBase::Awake() {
    if (Engine* e = Engine::Current()) e->GetOrAddSystem<NetworkSystem>()->Add(this);
}

void NetworkManagerBase::OnDestroy() {
    if (Engine* e = Engine::Current())
        if (auto* sys = e->GetSystem<NetworkSystem>()) sys->Remove(this);
    *alive_ = false;
    client_.SetCallbacks({});
    server_.SetCallbacks({});
    client_.Shutdown();
    server_.Shutdown();
    matchMaker_.reset();
}

void NetworkManagerBase::RegisterPrefabs() {
    if (playerPrefab) NetworkClient::RegisterPrefab(playerPrefab.Get());
    for (auto& p : spawnPrefabs)
        if (p) NetworkClient::RegisterPrefab(p.Get());
}

bool NetworkManagerBase::IsNetworkActive() const { return server_.Active() || client_.Active(); }

bool NetworkManagerBase::StartServer() {
    bool ok = false;
    if (matchInfo_ && matchMaker_) ok = server_.ListenRelay(matchMaker_, *matchInfo_);
    else if (serverListens) ok = server_.Listen(serverBindAddress, networkPort, transportSettings);
    else ok = server_.StartLocal();
    if (!ok) return false;
    RegisterPrefabs();
    OnStartServer();
    return true;
}

bool NetworkManagerBase::StartHost() {
    if (!StartServer()) return false;
    hosting_ = true;
    if (!client_.ConnectLocal(&server_)) {
        server_.Shutdown();
        hosting_ = false;
        return false;
    }
    OnStartClient(&client_);
    OnStartHost();
    return true;
}

bool NetworkManagerBase::StartClient() {
    RegisterPrefabs();
    bool ok = false;
    if (matchInfo_ && matchMaker_) ok = client_.ConnectRelay(matchMaker_, *matchInfo_);
    else ok = client_.Connect(networkAddress, networkPort, transportSettings);
    if (!ok) return false;
    OnStartClient(&client_);
    return true;
}

void NetworkManagerBase::StopHost() {
    bool wasHosting = hosting_;
    hosting_ = false;
    if (wasHosting) OnStopHost();
    StopClient();
    StopServer();
}

void NetworkManagerBase::StopServer() {
    if (!server_.Active()) return;
    OnStopServer();
    server_.Shutdown();
}

void NetworkManagerBase::StopClient() {
    if (!client_.Active()) return;
    OnStopClient();
    client_.Shutdown();
}

// ---- matchmaking ---------------------------------------------------------------------------

void NetworkManagerBase::StartMatchMaker() {
    MatchmakerSettings s;
    s.address = matchHost;
    s.port = matchPort;
    s.requestTimeoutMs = matchRequestTimeoutMs;
    s.transport = transportSettings;
    matchMaker_ = std::make_shared<RelayMatchmaker>(s);
}

void NetworkManagerBase::StopMatchMaker() { matchMaker_.reset(); }

void NetworkManagerBase::ListMatches(uint32_t page, uint32_t pageSize, const std::string& nameFilter,
                                     bool filterOutPrivate, int32_t skill, uint32_t domain) {
    if (!matchMaker_) StartMatchMaker();
    std::weak_ptr<bool> alive = alive_;
    matchMaker_->ListMatches(page, pageSize, nameFilter, filterOutPrivate, skill, domain,
                             [this, alive](bool ok, const std::string& info, const std::vector<RoomSnapshot>& rooms) {
                                 if (auto a = alive.lock(); a && *a) OnMatchList(ok, info, rooms);
                             });
}

void NetworkManagerBase::CreateMatch(const std::string& name, uint32_t size, bool advertise,
                                     const std::string& password, int32_t skill, uint32_t domain) {
    if (!matchMaker_) StartMatchMaker();
    std::weak_ptr<bool> alive = alive_;
    matchMaker_->CreateMatch(name, size, advertise, password, "", "", skill, domain,
                             [this, alive](bool ok, const std::string& info, const MatchInfo& m) {
                                 if (auto a = alive.lock(); a && *a) OnMatchCreate(ok, info, m);
                             });
}

void NetworkManagerBase::JoinMatch(relay::NetworkId networkId, const std::string& password, int32_t skill,
                                   uint32_t domain) {
    if (!matchMaker_) StartMatchMaker();
    std::weak_ptr<bool> alive = alive_;
    matchMaker_->JoinMatch(networkId, password, "", "", skill, domain,
                           [this, alive](bool ok, const std::string& info, const MatchInfo& m) {
                               if (auto a = alive.lock(); a && *a) OnMatchJoined(ok, info, m);
                           });
}

void NetworkManagerBase::DestroyMatch(relay::NetworkId networkId, uint32_t domain) {
    if (!matchMaker_) StartMatchMaker();
    std::weak_ptr<bool> alive = alive_;
    matchMaker_->DestroyMatch(networkId, domain, [this, alive](bool ok, const std::string& info) {
        if (auto a = alive.lock(); a && *a) OnDestroyMatch(ok, info);
    });
}

void NetworkManagerBase::DropConnection(relay::NetworkId networkId, relay::NodeId nodeId, uint32_t domain) {
    if (!matchMaker_) StartMatchMaker();
    std::weak_ptr<bool> alive = alive_;
    matchMaker_->DropConnection(networkId, nodeId, domain, [this, alive](bool ok, const std::string& info) {
        if (auto a = alive.lock(); a && *a) OnDropConnection(ok, info);
    });
}

void NetworkManagerBase::SetMatchAttributes(relay::NetworkId networkId, bool isListed, uint32_t domain) {
    if (!matchMaker_) StartMatchMaker();
    std::weak_ptr<bool> alive = alive_;
    matchMaker_->SetMatchAttributes(networkId, isListed, domain, [this, alive](bool ok, const std::string& info) {
        if (auto a = alive.lock(); a && *a) OnSetMatchAttributes(ok, info);
    });
}

void NetworkManagerBase::OnMatchCreate(bool success, const std::string& extendedInfo, const MatchInfo& info) {
    if (!success) {
        Log::Warning("[NetworkManager] create match failed: " + extendedInfo);
        return;
    }
    matchInfo_ = info;
    StartHost();
}

void NetworkManagerBase::OnMatchList(bool success, const std::string& extendedInfo,
                                     const std::vector<RoomSnapshot>& rooms) {
    if (!success) Log::Warning("[NetworkManager] list matches failed: " + extendedInfo);
    matches = rooms;
}

void NetworkManagerBase::OnMatchJoined(bool success, const std::string& extendedInfo, const MatchInfo& info) {
    if (!success) {
        Log::Warning("[NetworkManager] join match failed: " + extendedInfo);
        return;
    }
    matchInfo_ = info;
    StartClient();
}

void NetworkManagerBase::OnDestroyMatch(bool success, const std::string& extendedInfo) {
    if (!success) Log::Warning("[NetworkManager] destroy match failed: " + extendedInfo);
}

void NetworkManagerBase::OnDropConnection(bool success, const std::string& extendedInfo) {
    if (!success) Log::Warning("[NetworkManager] drop connection failed: " + extendedInfo);
}

void NetworkManagerBase::OnSetMatchAttributes(bool success, const std::string& extendedInfo) {
    if (!success) Log::Warning("[NetworkManager] set match attributes failed: " + extendedInfo);
}

// ---- default callbacks ---------------------------------------------------------------------

void NetworkManagerBase::OnServerDisconnect(NetworkConnection* conn) { server_.DestroyPlayersForConnection(conn); }

void NetworkManagerBase::OnServerReady(NetworkConnection* conn) { server_.SetClientReady(conn); }

void NetworkManagerBase::OnServerAddPlayer(NetworkConnection* conn, int16_t playerControllerId) {
    if (!playerPrefab) {
        Log::Error("[NetworkManager] no player template to add a player");
        return;
    }
    GameObject* player = Instantiate(playerPrefab.Get());
    if (!player) return;
    if (!player->ActiveSelf()) player->SetActive(true);
    server_.AddPlayerForConnection(conn, player, playerControllerId);
}

void NetworkManagerBase::OnServerRemovePlayer(NetworkConnection*, PlayerController player) {
    if (player.identity) server_.Destroy(player.identity->GetGameObject());
}

void NetworkManagerBase::OnClientConnect(NetworkConnection*) {
    if (!client_.IsReady()) client_.Ready();
    if (autoCreatePlayer) client_.AddPlayer(0);
}

void NetworkManagerBase::OnClientDisconnect(NetworkConnection*) { StopClient(); }

void NetworkManagerBase::OnClientSceneChanged(NetworkConnection*) {
    if (!client_.IsReady()) client_.Ready();
    if (autoCreatePlayer && client_.Connection() && client_.Connection()->playerControllers().empty())
        client_.AddPlayer(0);
}

void NetworkManagerBase::ClientChangedScene() {
    if (client_.Active()) OnClientSceneChanged(client_.Connection());
}

void NetworkManagerBase::Pump() {
    // A reply's callback may stop the matchmaker: it stays alive until its pump returns.
    if (auto mm = matchMaker_) mm->Pump();
    server_.Pump();
    client_.Pump();
    // The local client's messages to the server are handled at once; flush what they caused.
    if (server_.Active()) server_.Pump();
}

// ---- system ----------------------------------------------------------------------------------

void NetworkSystem::OnFrameStart() {
    auto managers = managers_;
    for (NetworkManagerBase* m : managers)
        if (std::find(managers_.begin(), managers_.end(), m) != managers_.end()) m->Pump();
}

void NetworkSystem::Add(NetworkManagerBase* m) {
    if (std::find(managers_.begin(), managers_.end(), m) == managers_.end()) managers_.push_back(m);
}

void NetworkSystem::Remove(NetworkManagerBase* m) {
    managers_.erase(std::remove(managers_.begin(), managers_.end(), m), managers_.end());
}

}  // namespace engine
