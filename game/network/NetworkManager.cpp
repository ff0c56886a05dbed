#include "game/network/NetworkManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/core/GameSetting.h"
#include "game/gameplay/GolfTeeManager.h"
#include "game/gameplay/RoundServices.h"
#include "game/network/MatchEconomy.h"
#include "game/network/Player.h"
#include "game/network/SeatLinks.h"
#include "game/ui/InterfaceManager.h"

namespace golf {

using engine::Log;

namespace {
class TestPlayServices : public ISeatServices {};
}  // namespace

namespace {
class SeatServicesSlot : public engine::System {
public:
    ISeatServices* installed = nullptr;
};
}  // namespace

ISeatServices& SeatServices() {
    static TestPlayServices defaults;
    if (engine::Engine* e = engine::Engine::Current())
        if (auto* slot = e->GetSystem<SeatServicesSlot>(); slot && slot->installed) return *slot->installed;
    return defaults;
}

void InstallSeatServices(ISeatServices* services) {
    if (engine::Engine* e = engine::Engine::Current()) e->GetOrAddSystem<SeatServicesSlot>()->installed = services;
}

NetworkManager* NetworkManager::Instance() {
    auto* slot = EngineSlot<NetworkManager>::Of();
    if (!slot) return nullptr;
    auto* m = dynamic_cast<NetworkManager*>(slot->Get());
    return m && m->IsAlive() && !m->removed_ ? m : nullptr;
}

bool NetworkManager::IsDuplicate() const { return Instance() && Instance() != this; }

void NetworkManager::Awake() {
    auto* slot = EngineSlot<NetworkManager>::Of();
    if (Instance() && Instance() != this) {
        // The home scene's copy met again after a return: the first one keeps its state. A course
        // scene's copy brings the golfer and ball templates of that course.
        Instance()->AdoptSceneTemplates(*this);
        removed_ = true;
        engine::GameObject::Destroy(GetGameObject());
        return;
    }
    if (slot) *slot = engine::Ref<engine::Component>(this);
    engine::GameObject::DontDestroyOnLoad(GetGameObject());
    engine::NetworkManagerBase::Awake();
    sceneWatch_ = engine::SceneManager::activeSceneChanged().Add(
        [this](const std::string& from, const std::string& to) { OnActiveSceneChanged(from, to); });
}

void NetworkManager::OnDestroy() {
    if (removed_) return;
    if (sceneWatch_) engine::SceneManager::activeSceneChanged().Remove(sceneWatch_);
    sceneWatch_ = 0;
    engine::NetworkManagerBase::OnDestroy();
}

void NetworkManager::OnActiveSceneChanged(const std::string& from, const std::string& to) {
    InterfaceManager* im = InterfaceManager::Existing();
    if (from == mainSceneName && to != mainSceneName) {
        // A course scene is entered: the home screens (which live on) give way to its own.
        leftHome_ = true;
        if (im) im->SetActiveMainSceneGroup(false);
        // A match reports this when its course is active on both machines.
        if (gameType_ == EGameType::Singleplay || gameType_ == EGameType::Tutorial) ReportPresence(EPresence::Playing);
        return;
    }
    if (to != mainSceneName || !leftHome_) return;
    // Back from a game: the home screens come back; once the maintenance check has passed, home
    // shows (the loading screen stays until then).
    leftHome_ = false;
    if (im) {
        im->SetActiveMainSceneGroup(true);
        im->SetMainScreenGroup();
        if (im->GetScreenGroup() && im->GetScreenGroup()->GetUI("match")) im->Hide("match");
    }
    ArrivedHome();
}


namespace {
class SceneGameRequest : public engine::System {
public:
    bool pending = false;
    EGameType gameType = EGameType::None;
    EModeType modeType = EModeType::None;
    std::string teeName;
};
}  // namespace

void NetworkManager::RequestSceneGame(EGameType gameType, EModeType modeType, const std::string& teeName) {
    if (engine::Engine* e = engine::Engine::Current()) {
        auto* r = e->GetOrAddSystem<SceneGameRequest>();
        *r = SceneGameRequest{};
        r->pending = true;
        r->gameType = gameType;
        r->modeType = modeType;
        r->teeName = teeName;
    }
}

void NetworkManager::Start() {
    if (removed_) return;
    if (engine::SceneManager::ActiveScene().Name() == mainSceneName) return;
    engine::Engine* e = engine::Engine::Current();
    if (auto* r = e ? e->GetSystem<SceneGameRequest>() : nullptr; r && r->pending) {
        r->pending = false;
        StartInScene(r->gameType, r->modeType, r->teeName);
        return;
    }
    StartTestPlay();
}

void NetworkManager::StartTestPlay() { StartInScene(EGameType::Testplay, EModeType::Test, ""); }

void NetworkManager::StartInScene(EGameType gameType, EModeType modeType, const std::string& teeName) {
    gameType_ = gameType;
    if (gameType != EGameType::Testplay) {
        matchModeType_ = modeType;
        matchRuleType_ = ERuleType::AddOn;
    }
    enteredDirectly_ = true;
    networkState_ = ENetworkState::Matching;
    GolfTeeManager* tees = GolfTeeManager::Instance();
    tees->SetActive(teeName);
    matchTeeName_ = teeName.empty() ? tees->CurrentTeeName() : teeName;
    GameSetting::Instance()->SetMapDetaile(matchTeeName_, gameType_);
    if (!StartHost()) {
        Log::Error("[NetworkManager] the local host did not start");
        return;
    }
    networkState_ = ENetworkState::InGame;
}

void NetworkManager::StartGameplay(EGameType gameType, EModeType modeType, ERuleType, const std::string& enterSceneName,
                                   const std::string& enterTeeName) {
    if (networkState_ != ENetworkState::None && networkState_ != ENetworkState::Main) return;
    isDisconnectPlayer_ = false;
    enteredDirectly_ = false;
    isFriendMatch_ = false;
    leaving_ = false;
    pausedInMatch_ = false;
    opponentProfile_ = ProfileSnapshot{};
    eloScore_ = SeatServices().ProfileScore();
    // Every game started here plays the AddOn rule.
    matchRuleType_ = ERuleType::AddOn;
    if (gameType == EGameType::QuickMatch) {
        gameType_ = EGameType::Multiplay;
        matchModeType_ = EModeType::Multiplay;
        isQuickMatch_ = true;
        matchNameFilter_.clear();
        enterMatchSceneName_.clear();
        matchTeeName_.clear();
    } else {
        gameType_ = gameType;
        enterMatchSceneName_ = enterSceneName;
        matchTeeName_ = enterTeeName;
        matchModeType_ = modeType;
        isQuickMatch_ = false;
        matchNameFilter_ = enterTeeName + "-" + SeatServices().MatchVersion();
        // A single-play map's settings come with its course: they are chosen once it is loaded.
        if (gameType_ != EGameType::Singleplay && gameType_ != EGameType::Tutorial)
            GameSetting::Instance()->SetMapDetaile(enterTeeName, gameType_);
    }
    ReportPresence(EPresence::Matched);  // a game of any kind is started
    switch (gameType_) {
        case EGameType::Singleplay:
            SeatServices().CheckMaintenance([this] { StartSingleplayGame(); });
            break;
        case EGameType::Tutorial: StartSingleplayGame(); break;
        case EGameType::Multiplay:
            SeatServices().CheckMaintenance([this] {
                if (gameType_ == EGameType::Multiplay && networkState_ == ENetworkState::Main) StartMultyplayGame();
            });
            break;
        default:
            // Matches go through matchmaking, which is not part of this program yet; a computer or
            // test game started here starts nothing.
            break;
    }
}

void NetworkManager::StartSingleplayGame() {
    networkState_ = ENetworkState::Matching;
    isEnterSceneReady_ = true;
    if (!enterMatchSceneName_.empty() && !engine::Engine::Current()->HasScene(enterMatchSceneName_)) {
        Log::Error("[NetworkManager] no scene named " + enterMatchSceneName_ + ": the game is not started");
        networkState_ = ENetworkState::Main;
        return;
    }
    if (!StartHost()) {
        Log::Error("[NetworkManager] the local host did not start");
        networkState_ = ENetworkState::Main;
        return;
    }
    networkState_ = ENetworkState::LoadingScene;
    if (!enterMatchSceneName_.empty() && !engine::SceneManager::LoadScene(enterMatchSceneName_)) {
        Log::Error("[NetworkManager] no scene named " + enterMatchSceneName_);
        Disconnect();
        return;
    }
    networkState_ = ENetworkState::InGame;
    isEnterSceneReady_ = false;
    // The course registers its map rows: the game's map settings are chosen again now.
    if (!matchTeeName_.empty()) GameSetting::Instance()->SetMapDetaile(matchTeeName_, gameType_);
    // The host started in the home scene: the course's own network objects (the round
    // controller) are spawned now that they are there.
    if (ServerActive()) Server().SpawnObjects();
    // The local client connects on the next network pump; its seat then registers in the course.
    if (Client().IsConnected()) ClientChangedScene();
    for (Player* p : GetAllConnectedPlayers()) p->OnEnterScene();
}

void NetworkManager::Disconnect() {
    if (gameType_ == EGameType::Multiplay) {
        OnStopMatchGame();
        return;
    }
    if (gameType_ == EGameType::AIPlay) {
        MatchEconomy::Of().Leave();
        ReturnToMainScene();
        return;
    }
    if (gameType_ == EGameType::Singleplay || gameType_ == EGameType::Tutorial) {
        OnStopSinglePlay();
        return;
    }
    if (IsNetworkActive()) StopHost();
    networkState_ = ENetworkState::Main;
    if (!IsTestPlay() || gameType_ == EGameType::Tutorial) {
        if (gameType_ != EGameType::Singleplay && gameType_ != EGameType::Tutorial) gameType_ = EGameType::None;
    }
}

void NetworkManager::OnStopSinglePlay() {
    // The game type stays until the next start; only an entered game goes back home.
    const bool inGame = networkState_ == ENetworkState::InGame;
    if (IsNetworkActive()) StopHost();
    networkState_ = ENetworkState::Main;
    if (!inGame || engine::SceneManager::ActiveScene().Name() == mainSceneName) return;
    if (InterfaceManager* im = InterfaceManager::Existing())
        if (auto* loading = im->GetUIComponent<UILoading>("loading")) loading->Show();
    if (engine::Engine::Current()->HasScene(mainSceneName)) engine::SceneManager::LoadScene(mainSceneName);
}

void NetworkManager::Update() {
    if (engine::Input::BackPressed()) Disconnect();
}

void NetworkManager::OnStartServer() { Server().SpawnObjects(); }

void NetworkManager::OnStopClient() { connectedPlayers_.clear(); }
void NetworkManager::OnStopServer() { connectedPlayers_.clear(); }

void NetworkManager::RegisterPlayer(Player* player) {
    if (!player) return;
    connectedPlayers_.erase(std::remove_if(connectedPlayers_.begin(), connectedPlayers_.end(),
                                           [](const engine::Ref<Player>& p) { return !p; }),
                            connectedPlayers_.end());
    for (auto& p : connectedPlayers_)
        if (p.Get() == player) return;
    if (static_cast<int>(connectedPlayers_.size()) >= maxPlayerNum) {
        Log::Warning("[NetworkManager] a seat beyond the game's two was not registered");
        if (!ServerActive() && gameType_ == EGameType::Multiplay) Disconnect();
        return;
    }
    connectedPlayers_.emplace_back(player);
    if (ServerActive()) player->SetPlayerId(static_cast<int>(connectedPlayers_.size()) - 1);
    if (gameType_ == EGameType::Multiplay && ConnectPlayerCount() == maxPlayerNum) {
        // Both seats are here: the search ends and the host introduces itself.
        StopRoutine(searchLoop_);
        StopRoutine(joinedCheck_);
        if (ServerActive()) {
            auto all = GetAllConnectedPlayers();
            for (size_t i = 0; i < all.size(); ++i) all[i]->SetPlayerId(static_cast<int>(i));
            if (Player* own = GetOwnerPlayer()) own->SendProfileInfo();
        }
    }
    // A seat that starts inside an entered course scene (a course started directly, or a local
    // game whose seat arrives after the scene) asks for its golfer now.
    if (networkState_ == ENetworkState::InGame &&
        (enteredDirectly_ || engine::SceneManager::ActiveScene().Name() != mainSceneName))
        player->OnEnterScene();
}

int NetworkManager::ConnectPlayerCount() const {
    int n = 0;
    for (auto& p : connectedPlayers_)
        if (p) ++n;
    return n;
}

std::vector<Player*> NetworkManager::GetAllConnectedPlayers() const {
    std::vector<Player*> out;
    for (auto& p : connectedPlayers_)
        if (p) out.push_back(p.Get());
    return out;
}

Player* NetworkManager::GetPlayerByID(int id) const {
    auto all = GetAllConnectedPlayers();
    if (id < 0 || id >= static_cast<int>(all.size())) return nullptr;
    return all[static_cast<size_t>(id)];
}

Player* NetworkManager::GetOwnerPlayer() const {
    for (Player* p : GetAllConnectedPlayers())
        if (p->hasAuthority()) return p;
    return nullptr;
}

Player* NetworkManager::GetOtherPlayer() const {
    for (Player* p : GetAllConnectedPlayers())
        if (!p->hasAuthority()) return p;
    return nullptr;
}

bool NetworkManager::IsAllPlayerReady() const {
    auto all = GetAllConnectedPlayers();
    if (all.empty()) return false;
    for (Player* p : all)
        if (!p->Ready()) return false;
    return true;
}

bool NetworkManager::IsAllPlayerRematchReady() const {
    auto all = GetAllConnectedPlayers();
    if (all.empty()) return false;
    for (Player* p : all)
        if (!p->RematchReady()) return false;
    return true;
}

bool NetworkManager::IsAllSceneChangeReady() const {
    for (Player* p : GetAllConnectedPlayers())
        if (!p->IsSceneChangedReady()) return false;
    return true;
}

void NetworkManager::SetOwnerPlayerReady() {
    if (Player* p = GetOwnerPlayer()) p->CallCmdSetReady();
}

}  // namespace golf
