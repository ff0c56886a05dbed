/*
 * Runs a golf round as a replicated state machine. The host's Update acts on Enter, StartUp,
 * Loading and End; in the first three it parks the state in None, so the step runs once, and sends
 * an RPC whose handler does the work and sets the state that follows. After the loading screen the
 * mode object takes over, and turns come back here through shots, ball rests and time-outs. Timer,
 * wind and state travel as dirty-bit variables, while a text dictionary mirrors the round so that
 * a machine that lost step can be brought back by SetSyncData.
 */
#include "game/rounds/GameManager.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/core/GameSetting.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/GolfTeeManager.h"
#include "game/gameplay/InputControl.h"
#include "game/gameplay/ShotMath.h"
#include "game/gameplay/SoundManager.h"
#include "game/network/AIPlayer.h"
#include "game/network/MatchEconomy.h"
#include "game/network/MessageIds.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/rounds/Mode.h"
#include "game/ui/BallList.h"
#include "game/ui/GameHUD.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/MatchResultScreen.h"
#include "game/ui/ScreenGroup.h"

namespace golf {

using engine::Log;
using engine::Vector3;
namespace Ids = MessageIds::GameManager;

namespace {
// The position of a name is the numeric value of its state, so 4 gives "Ready". These texts are
// also what the dictionary stores under "GameState", so changing one here changes what SetSyncData
// can read from another machine. A value outside 0 to 7 reads as "None".
const char* StateName(EGameState s) {
    static const char* names[] = {"None", "Enter", "StartUp", "Loading", "Ready", "Shooting", "TimesUp", "End"};
    const int i = static_cast<int>(s);
    return i >= 0 && i < 8 ? names[i] : "None";
}
// The reverse of StateName, found by comparing with each name in turn. When nothing matches, out
// is left untouched and the result is false.
bool StateFromName(const std::string& n, EGameState& out) {
    for (int i = 0; i < 8; ++i)
        if (n == StateName(static_cast<EGameState>(i))) {
            out = static_cast<EGameState>(i);
            return true;
        }
    return false;
}
NetworkManager* NM() { return NetworkManager::Instance(); }
}  // namespace

// What the ball and the tee manager need of the round, forwarded to the controller.
class GameManager::Link : public IRoundLink {
public:
    // A plain pointer is enough: the manager owns its link through link_, so the link does not
    // outlive it.
    explicit Link(GameManager* gm) : gm_(gm) {}
    EGameType GameType() const override {
        NetworkManager* nm = NM();
        return nm ? nm->GameType() : EGameType::None;
    }
    bool IsServer() const override { return gm_->ServerActive(); }
    bool IsMyTurn() const override { return gm_->IsMyTurn(); }
    void SetDicSyncData(const std::string& k, const std::string& v) override { gm_->SetDicSyncData(k, v); }
    void SetupNextTurn(const Vector3& p, EFieldType f) override { gm_->SetupNextTurn(p, f); }
    void UpdateAfterShooting(EBallFlightType t, bool perfect) override { gm_->UpdateAfterShooting(t, perfect); }
    DrawBallPath* ModeDrawPath() const override {
        Mode* m = gm_->GameMode();
        return m ? m->DrawPath() : nullptr;
    }
    // The computer seat's driver and the avatar shown for the other seat: the computer's shots
    // play with its own equipment.
    std::optional<OpponentDriver> OtherComputerDriver() const override {
        NetworkManager* nm = NM();
        if (!nm) return std::nullopt;
        // The first computer seat with a driver set is used; a seat whose DriverID is still empty
        // is passed over, and no match gives an empty optional.
        for (Player* p : nm->GetAllConnectedPlayers())
            if (auto* ai = dynamic_cast<AIPlayer*>(p); ai && !ai->DriverID.empty())
                return OpponentDriver{ai->DriverID, ai->UsedDriverLevel};
        return std::nullopt;
    }
    std::string OtherAvatarID() const override {
        GameHUD* hud = gm_->HUD();
        return hud && hud->Avatar() ? hud->Avatar()->OtherAvatarID() : "";
    }
    void LoadOtherRoundData() override {
        NetworkManager* nm = NM();
        // The request goes through this machine's own seat, so without one nothing can be loaded
        // and only a warning is logged.
        if (Player* own = nm ? nm->GetOwnerPlayer() : nullptr) own->OnLoadRoundDataAsked();
        else Log::Warning("[GameManager] no own seat to load the other player's round data");
    }

private:
    GameManager* gm_;
};

// The ids and names given here must be the ones passed to SendRpc further down, and the arguments
// sent must agree in type and order with the handler's parameters.
void GameManager::RegisterClass() {
    RegisterNetworkClass("GameManager", 0);
    RegisterRpc<GameManager>("GameManager", Ids::kRpcRpcEnterScene, "RpcEnterScene", &GameManager::RpcEnterScene);
    RegisterRpc<GameManager>("GameManager", Ids::kRpcRpcOnStartUp, "RpcOnStartUp", &GameManager::RpcOnStartUp);
    RegisterRpc<GameManager>("GameManager", Ids::kRpcRpcOnGameStartRequest, "RpcOnGameStartRequest",
                             &GameManager::RpcOnGameStartRequest);
    RegisterRpc<GameManager>("GameManager", Ids::kRpcRpcSetupNextTurn, "RpcSetupNextTurn", &GameManager::RpcSetupNextTurn);
    RegisterRpc<GameManager>("GameManager", Ids::kRpcRpcStartRematch, "RpcStartRematch", &GameManager::RpcStartRematch);
}

GameManager::GameManager() : link_(std::make_unique<Link>(this)) {}
GameManager::~GameManager() {
    // Only this manager's own link is taken out. If another manager has installed its link in the
    // meantime, that one stays. Without this step the installed pointer would refer to a link
    // freed together with link_.
    if (&IRoundLink::Current() == link_.get()) IRoundLink::Install(nullptr);
}

// From here on code that works through IRoundLink reaches this round.
void GameManager::Awake() { IRoundLink::Install(link_.get()); }

void GameManager::OnDestroy() {
    if (&IRoundLink::Current() == link_.get()) IRoundLink::Install(nullptr);
}

bool GameManager::IsTestPlay() const {
    NetworkManager* nm = NM();
    // Having no network manager counts as test play, so a scene run on its own takes the test
    // settings.
    return !nm || nm->IsTestPlay();
}

void GameManager::OnStartClient() {
    InterfaceManager* im = InterfaceManager::Instance();
    if (screenGroupComp) im->SetScreenGroup(screenGroupComp.Get());
    if (!gameHUD) gameHUD = engine::Ref<GameHUD>(im->GetUIComponent<GameHUD>("gameInfo"));
    if (GameHUD* hud = gameHUD.Get()) {
        NetworkManager* nm = NM();
        hud->isTestPlay = IsTestPlay();
        if (GameSetting* gs = GameSetting::Existing()) hud->mapRoundTime = gs->RoundTime();
        // Test play shows the AddOn rule, the same rule RpcEnterScene picks when it builds a test
        // mode.
        hud->SetRuleLabels(nm && !nm->IsTestPlay() ? nm->MatchRuleType() : ERuleType::AddOn);
        if (UIWind* wind = hud->WindComp()) wind->Prepare(IsTestPlay());
    }
    engine::Ref<GameManager> self(this);
    // The handlers hold a reference instead of this and look it up when invoked, so a reset after
    // the manager is gone does nothing. The timer and wind handler is added before the one that
    // resets the HUD.
    onReset.Add([self] {
        if (GameManager* gm = self.Get()) gm->ResetRound();
    });
    onReset.Add([self] {
        if (GameManager* gm = self.Get())
            if (GameHUD* hud = gm->HUD()) hud->Reset();
    });
}

void GameManager::ResetRound() {
    if (GameHUD* hud = HUD()) SetTimer(hud->MaxTurnTime());
    UpdateWindInfo();
}

// ---- dictionary ----------------------------------------------------------------------------

void GameManager::SetDicSyncData(const std::string& key, const std::string& value) { dicSyncData_.Set(key, value); }

// Results are appended, each followed by a dash: a success and then a miss give "True-False-". The
// key is chosen by whose turn it is at the time of the call, so it must be called before the turn
// passes on.
void GameManager::SetBallCountStatus(bool isSuccess) {
    const std::string key = IsMyTurn() ? "MyBallCountStatus" : "YourBallCountStatus";
    const std::string* old = dicSyncData_.Find(key);
    dicSyncData_.Set(key, (old ? *old : std::string()) + (isSuccess ? "True" : "False") + "-");
}

// The two texts are joined by a dash and SetSyncData cuts at the first one, so bestDist must not
// contain a dash itself: "120-340" reads back as 120 and 340.
void GameManager::SetDistanceRecorde(bool isMe, const std::string& bestDist, const std::string& totalDist) {
    dicSyncData_.Set(isMe ? "MyDistanceRecord" : "YourDistanceRecord", bestDist + "-" + totalDist);
}

// Brings this machine to the state another one described. Keys are handled one by one, and a
// missing or unreadable one is logged and skipped without stopping the rest. State comes first
// because the later steps for camera, tee and ball motion depend on gameState_. "My" and "Your" in
// the data are meant from the sender's side, so they are swapped when applied here.
void GameManager::SetSyncData(const sync::Dictionary& newDic) {
    auto text = [&](const char* key) -> const std::string* {
        const std::string* v = newDic.Find(key);
        if (!v) Log::Warning(std::string("[GameManager] resync data without ") + key + "; kept as it was");
        return v;
    };
    auto bad = [](const char* key, const std::string& v) {
        Log::Warning(std::string("[GameManager] resync value of ") + key + " '" + v + "' does not read; kept as it was");
    };
    // Keys that are missing keep this machine's value.
    sync::Dictionary merged = dicSyncData_;
    for (auto& [k, v] : newDic.entries) merged.Set(k, v);
    dicSyncData_ = merged;
    SoundManager::Instance()->StopSound(false, 1);
    if (const std::string* s = text("GameState")) {
        EGameState st;
        // The state is stored as the replicated variable is (it has no change hook): the same
        // state again starts nothing; a jump into Ready opens the turn as ChangeGameState does.
        if (!StateFromName(*s, st)) bad("GameState", *s);
        else if (st != gameState_) ChangeGameState(st);
    }
    if (const std::string* s = text("Timer")) {
        if (auto t = sync::ParseFloat(*s)) SetTimer(*t);
        else bad("Timer", *s);
    }
    // Tests the state actually reached, not the text received: ChangeGameState may have turned
    // Ready into None for a player who is leaving.
    if (gameState_ == EGameState::Ready) {
        GolfTeeManager::Instance()->ResetGolfTee();
        if (GameHUD* hud = HUD()) hud->SetCurrentTurnProfile(IsMyTurn());
    }
    if (UIBallList* list = FindCached<UIBallList>()) ApplyBallChoices(*list, newDic);
    if (const std::string* s = text("RoundCount")) {
        if (auto r = sync::ParseInt(*s)) {
            // An equal round count means that no turn was missed, so golfer, ball index and turn
            // order stay as they are.
            if (*r != roundCount_) {
                roundCount_ = *r;
                if (Mode* m = GameMode()) m->SetTurnCount(*r);
                if (Golfer* other = GetOtherGolfer())
                    if (const std::string* bi = text("BallIndex")) {
                        if (auto idx = sync::ParseInt(*bi)) {
                            // An index beyond the list is clamped to it.
                            const int n = static_cast<int>(other->BallList().size());
                            other->SetBallIndex(std::max(0, std::min(*idx, n)));
                        } else {
                            bad("BallIndex", *bi);
                        }
                    }
                SetDisableBall();
                const std::string* gid = text("GolferID");
                auto id = gid ? sync::ParseInt(*gid) : std::nullopt;
                // If the sender's golfer is already the current one, only its ball is set up
                // again. A different, missing or unreadable id passes the turn on by one golfer.
                if (id && CurrentGolfer() && *id == CurrentGolfer()->ID()) CurrentGolfer()->SetupGolfBall();
                else ChangeTurn();
            }
        } else {
            bad("RoundCount", *s);
        }
    }
    // Splits "best-total" at the first dash and hands both parts to one panel. An empty text means
    // no record yet and is skipped in silence; a text without a dash is reported as unreadable.
    auto distance = [&](const char* key, int panel) {
        const std::string* s = text(key);
        if (!s || s->empty()) return;
        const size_t dash = s->find('-');
        if (dash == std::string::npos) return bad(key, *s);
        if (GameHUD* hud = HUD()) hud->OnUpdateDistanceUI(panel, s->substr(0, dash), s->substr(dash + 1));
    };
    // The sender's "Your" record is this machine's player, shown on panel 0; its "My" record is
    // the opponent, shown on panel 1.
    distance("YourDistanceRecord", 0);
    distance("MyDistanceRecord", 1);
    if (const std::string* s = text("CameraState")) {
        CameraController::ECameraState cs;
        Golfer* g = CurrentGolfer();
        if (CameraController::FromString(*s, cs)) {
            if (g && g->CameraCtrl()) {
                g->CameraCtrl()->ChangeState(cs);
                // The pose is taken over only while a turn is waiting for its shot, and only when
                // position and yaw both read, so the camera never gets half a pose.
                if (gameState_ == EGameState::Ready) {
                    const std::string* p = text("CameraPosition");
                    const std::string* y = text("CameraEulerY");
                    auto pos = p ? sync::StringToVector3(*p) : std::nullopt;
                    auto yaw = y ? sync::ParseFloat(*y) : std::nullopt;
                    if (pos && yaw) g->CameraCtrl()->SetTransform(*pos, *yaw);
                    else Log::Warning("[GameManager] resync camera pose does not read; kept as it was");
                }
            }
        } else {
            bad("CameraState", *s);
        }
    }
    if (GolfBall* ball = CurrentBall())
        if (const std::string* s = text("BallState")) {
            bool found = false;
            // The state arrives as text, so the names of values 0 to 5 are compared one after
            // another; a text that matches none is reported and leaves the ball's state alone.
            for (int i = 0; i <= 5; ++i)
                if (*s == shot::ToString(static_cast<EBallState>(i))) {
                    ball->SetState(static_cast<EBallState>(i));
                    found = true;
                }
            if (!found) bad("BallState", *s);
            // Position, velocity and friction matter only for a ball in play. All three must read,
            // since a new position with an old velocity would send the ball along a path neither
            // machine had.
            if (found && gameState_ == EGameState::Shooting) {
                const std::string* p = text("BallPosition");
                const std::string* v = text("BallVelocity");
                const std::string* f = text("BallFrictionFactor");
                auto pos = p ? sync::StringToVector3(*p) : std::nullopt;
                auto vel = v ? sync::StringToVector3(*v) : std::nullopt;
                auto fr = f ? sync::ParseFloat(*f) : std::nullopt;
                if (pos && vel && fr) ball->SetPositionAndVelocity(*pos, *vel, *fr);
                else Log::Warning("[GameManager] resync ball motion does not read; kept as it was");
            }
        }
    // Fills in the shot results this machine lacks for one golfer and draws them on that golfer's
    // panel. markNextWhenMine says on whose turn the panel also marks the next open place: the own
    // panel when it is this machine's turn, the opponent's panel when it is not.
    auto pips = [&](const char* key, Golfer* golfer, int panel, bool markNextWhenMine) {
        const std::string* s = text(key);
        if (!s) return;
        const bool mine = IsMyTurn();
        // An empty text is valid and means no shot has been scored yet, so the marker goes to
        // place 0.
        if (s->empty()) {
            if (mine == markNextWhenMine)
                if (GameHUD* hud = HUD()) hud->DrawInitBallCount(panel, 0);
            return;
        }
        auto list = sync::ParseBallCountStatus(*s);
        if (!list) return bad(key, *s);
        if (!golfer) return;
        auto& fields = golfer->GetTurnInfo().IsFields;
        // Starts after the results already held: with one stored and a received list of two, only
        // index 1 is drawn and added. Stored results are never changed or removed, so applying the
        // same data twice adds nothing.
        for (size_t i = fields.size(); i < list->size(); ++i) {
            if (GameHUD* hud = HUD()) hud->DrawBallCountIndex(panel, static_cast<int>(i), (*list)[i]);
            fields.push_back((*list)[i]);
        }
        if (mine == markNextWhenMine)
            if (GameHUD* hud = HUD()) hud->DrawInitBallCount(panel, static_cast<int>(fields.size()));
    };
    pips("MyBallCountStatus", GetOtherGolfer(), 1, false);
    pips("YourBallCountStatus", GetOwnerGolfer(), 0, true);
    // Reached even when single values were refused, because the early returns above leave only
    // their helper lambdas. The loading screen is therefore taken away in that case too.
    SeatServices().ReportMatchState("Play");
    if (InterfaceManager* im = InterfaceManager::Existing()) {
        if (auto* loading = im->GetUIComponent<UILoading>("loading")) loading->Hide();
    }
    Log::Info("Sync Game Data Complete !!!!");
}

// Takes over the ball choices of both players and refreshes the list once at the end, only if a
// choice was accepted. Empty or missing ids leave the current selection alone.
void GameManager::ApplyBallChoices(UIBallList& list, const sync::Dictionary& newDic) {
    // The other machine's "BallItemID" is its own ball, shown on this machine's copy of its list;
    // its "YourBallItemID" is what it showed for this machine's player. A ball the list could not
    // hold is refused.
    bool changed = false;
    const std::string* other = newDic.Find("BallItemID");
    if (other && !other->empty()) {
        if (list.IsOtherBall(*other)) {
            list.SetForceOtherPlayerBallId(*other);
            changed = true;
        } else {
            Log::Warning("[GameManager] resync ball " + *other + " is not in the opponent's list; ignored");
        }
    }
    const std::string* mine = newDic.Find("YourBallItemID");
    if (mine && !mine->empty()) {
        if (list.IsOwnBall(*mine)) {
            if (BallScroller* own = list.MyScroller()) own->SelectedBallId = *mine;
            changed = true;
        } else {
            Log::Warning("[GameManager] resync ball " + *mine + " is not one of the own balls; ignored");
        }
    }
    if (changed) list.UpdateMyList();
    // The dictionary took the other machine's keys: "BallItemID" is again this machine's ball.
    if (BallScroller* own = list.MyScroller())
        if (!own->SelectedBallId.empty()) dicSyncData_.Set("BallItemID", own->SelectedBallId);
}

void GameManager::ApplyRoundData(const std::map<std::string, std::string>& data) {
    // The other player's text, read back from the backend: only the dictionary's own keys, each
    // value capped, are applied (SetSyncData logs and skips what does not read).
    SetSyncData(sync::Dictionary::FromPeer(data));
}

// Water counts as landed just like Land and Stop. Without a current ball the answer is false.
bool GameManager::CurrentBallLanded() const {
    const GolfBall* ball = CurrentBall();
    return ball && (ball->ballState == EBallState::Land || ball->ballState == EBallState::Water ||
                    ball->ballState == EBallState::Stop);
}

// Timer, ball motion and camera pose change all the time, so they are written into the dictionary
// only here, just before it is sent; entries such as state and round count were set when they
// changed. Without a ball or camera those keys keep their last values. The text sent is also
// returned.
std::string GameManager::UpdateBackendSyncData(std::function<void()> resultCallback) {
    dicSyncData_.Set("Timer", sync::FloatText(timer_));
    if (GolfBall* ball = CurrentBall()) {
        dicSyncData_.Set("BallPosition", sync::VectorText(ball->RigidbodyPosition()));
        dicSyncData_.Set("BallVelocity", sync::VectorText(ball->Velocity()));
        dicSyncData_.Set("BallFrictionFactor", sync::FloatText(ball->FrictionFactor()));
    }
    if (Golfer* g = CurrentGolfer())
        if (CameraController* cam = g->CameraCtrl()) {
            dicSyncData_.Set("CameraEulerY", sync::FloatText(cam->GetEulerAngleY()));
            dicSyncData_.Set("CameraPosition", sync::VectorText(cam->GetTransform()->Position()));
        }
    if (UIBallList* list = FindCached<UIBallList>())
        if (list->otherScroller) dicSyncData_.Set("YourBallItemID", list->otherScroller->SelectedBallId);
    const std::string text = dicSyncData_.ToJson();
    SeatServices().UpdateSyncData(text, std::move(resultCallback));
    return text;
}

// ---- golfers and seats ---------------------------------------------------------------------

void GameManager::AddGolfer(Golfer* golfer) {
    if (!golfer) return;
    for (auto& g : golferList_)
        if (g.Get() == golfer) return;
    golferList_.emplace_back(golfer);
}

bool GameManager::IsCurrentGolfer(const Golfer* golfer) const { return golfer && CurrentGolfer() == golfer; }

// Links golfer and seat in both directions and marks the seat ready in the game scene. When the
// seat does not exist yet nothing is changed and false is returned. The golfer must not be null.
bool GameManager::BindPlayer(Golfer* golfer, int playerId) {
    NetworkManager* nm = NM();
    Player* p = nm ? nm->GetPlayerByID(playerId) : nullptr;
    if (!p) return false;
    golfer->SetOwnerPlayer(p);
    p->SetReadyInGameScene(golfer);
    return true;
}

GolfBall* GameManager::CreateBallForOwner() {
    NetworkManager* nm = NM();
    Player* owner = nm ? nm->GetOwnerPlayer() : nullptr;
    if (!owner) return nullptr;
    return owner->CreateBall(RespawnTr());
}

// The id is a list index. One out of range gives null, and so does a place whose golfer has been
// destroyed, so callers have to check.
Golfer* GameManager::GetGolferByID(int id) const {
    if (id < 0 || id >= static_cast<int>(golferList_.size())) return nullptr;
    return golferList_[static_cast<size_t>(id)].Get();
}

Player* GameManager::GetCurrentPlayer() const {
    NetworkManager* nm = NM();
    // Between two machines the golfer whose turn it is names its seat: the golfers' order (as they
    // registered) need not be the seats' order on the host. The computer's golfer is owned by the
    // human's seat, so a game against it keeps to the order.
    if (nm && !nm->IsAIPlay())
        if (Golfer* g = CurrentGolfer())
            if (auto* p = dynamic_cast<Player*>(g->OwnerPlayer())) return p;
    return nm ? nm->GetPlayerByID(currentGolferIndex_) : nullptr;
}

Golfer* GameManager::GetOwnerGolfer() const {
    NetworkManager* nm = NM();
    // Against the computer both golfers belong to the human's seat, so authority cannot tell them
    // apart. There index 0 is the player and index 1, in GetOtherGolfer, the computer.
    if (nm && nm->IsAIPlay()) return GetGolferByID(0);
    for (auto& g : golferList_)
        if (g && g->hasAuthority()) return g.Get();
    return nullptr;
}

Golfer* GameManager::GetOtherGolfer() const {
    NetworkManager* nm = NM();
    if (nm && nm->IsAIPlay()) return GetGolferByID(1);
    for (auto& g : golferList_)
        if (g && !g->hasAuthority()) return g.Get();
    return nullptr;
}

GolfBall* GameManager::CurrentBall() const { return CurrentGolfer() ? CurrentGolfer()->Ball() : nullptr; }

bool GameManager::IsMyTurn() const { return CurrentGolfer() && CurrentGolfer()->hasAuthority(); }

void GameManager::SetDisableBall() {
    for (auto& g : golferList_)
        if (g) g->SetDisable();
}

// Acts on the golfer whose turn it is, so it has to be called after ChangeTurn has chosen one;
// before that it only logs an error.
void GameManager::SetEnableControl(bool value) {
    Golfer* g = CurrentGolfer();
    if (!g || !g->InputEvent()) {
        Log::Error("[GameManager] Find not current golfer");
        return;
    }
    g->InputEvent()->SetIsUsalbe(value);
}

// ---- replicated state ----------------------------------------------------------------------

void GameManager::SyncTimer(float value) {
    inTimerHook_ = true;
    SetTimer(std::max(0.0f, value));
    inTimerHook_ = false;
}

void GameManager::SetTimer(float value) {
    if (!std::isfinite(value)) {
        Log::Warning("[GameManager] a non-finite turn time was not applied");
        return;
    }
    // On the host the value first passes through the hook, which stores it cut off at zero, and
    // then the lines below store it as given. SetTimer(-0.5) therefore leaves timer_ at -0.5,
    // which lets FixedUpdate count on to -1.
    if (ServerActive() && !inTimerHook_) SyncTimer(value);
    if (timer_ != value) SetDirtyBit(1);
    timer_ = value;
}

// Stores the wind and redraws the indicator. The flag prevents the same endless call between hook
// and setter as in SyncTimer.
void GameManager::SyncWindDirect(const Vector3& value) {
    inWindHook_ = true;
    SetWindVector(value);
    inWindHook_ = false;
    if (GameHUD* hud = HUD())
        if (UIWind* wind = hud->WindComp()) wind->SetUIWind(value);
}

void GameManager::SetWindVector(const Vector3& value) {
    if (!value.IsFinite()) {
        Log::Warning("[GameManager] a non-finite wind was not applied");
        return;
    }
    // Going through the hook makes the host's own indicator follow the new wind, as a remote
    // machine's does when the value arrives.
    if (ServerActive() && !inWindHook_) SyncWindDirect(value);
    if (!(windVector_ == value)) SetDirtyBit(2);
    windVector_ = value;
}

bool GameManager::LeavingMatch() const {
    NetworkManager* nm = NM();
    return nm && (nm->IsMultiPlay() || nm->IsAIPlay()) && MatchEconomy::Of().IsLeaving();
}

void GameManager::ChangeGameState(EGameState state) {
    if (state == EGameState::Ready && LeavingMatch()) {
        // Once the player has begun to leave a match no turn is played any more.
        Log::Info("[GameManager] the player is leaving the match: no further turn");
        state = EGameState::None;
    }
    // The bit is set only on a real change, so setting the same state again sends nothing, while
    // the dictionary entry and the Ready steps below still run.
    if (gameState_ != state) SetDirtyBit(4);
    gameState_ = state;
    dicSyncData_.Set("GameState", StateName(state));
    if (state == EGameState::Ready) {
        // Opens the new turn for exactly one end; SetupNextTurn refuses further ball rests once
        // this is true again. It is cleared before the observers run, so they already see a fresh
        // turn.
        turnEndSent_ = false;
        if (observers.onTurnReady) observers.onTurnReady();
    }
}

// The first block carries all three values without a mask. Later blocks begin with the mask of
// changed values, 1 for timer, 2 for wind and 4 for state, and then hold only those. A mask of 5
// is followed by timer and state. OnDeserialize must read in the same order.
bool GameManager::OnSerialize(engine::NetworkWriter& w, bool initialState) {
    if (initialState) {
        w.WriteFloat(timer_);
        w.WriteVector3(windVector_);
        w.WriteInt32(static_cast<int32_t>(gameState_));
        return true;
    }
    const uint32_t bits = syncVarDirtyBits() & 7u;
    w.WritePackedUInt32(bits);
    if (bits & 1) w.WriteFloat(timer_);
    if (bits & 2) w.WriteVector3(windVector_);
    if (bits & 4) w.WriteInt32(static_cast<int32_t>(gameState_));
    return bits != 0;
}

void GameManager::OnDeserialize(engine::NetworkReader& r, bool initialState) {
    uint32_t mask = 7;
    if (!initialState) mask = r.ReadPackedUInt32();
    // Values are read into locals that start as the current ones, so a short or invalid block is
    // dropped as a whole and never leaves the timer updated but the state old.
    float t = timer_;
    Vector3 wind = windVector_;
    int32_t st = static_cast<int32_t>(gameState_);
    if (mask & 1) t = r.ReadFloat();
    if (mask & 2) wind = r.ReadVector3();
    if (mask & 4) st = r.ReadInt32();
    if (!r.Ok()) return;
    // The upper limit 7 is the last state StateName knows, so the cast below cannot produce a
    // value without a name.
    if (!std::isfinite(t) || !wind.IsFinite() || st < 0 || st > 7) {
        Log::Warning("[GameManager] a state block with a bad value was dropped");
        return;
    }
    if (initialState) {
        timer_ = t;
        windVector_ = wind;
        gameState_ = static_cast<EGameState>(st);
        return;
    }
    // Updates run through the hooks, so the timer is cut off at zero and the wind indicator
    // redrawn; the first block above only stores its values. The state is assigned directly,
    // without the dictionary entry and observer call of ChangeGameState.
    if (mask & 1) SyncTimer(t);
    if (mask & 2) SyncWindDirect(wind);
    if (mask & 4) gameState_ = static_cast<EGameState>(st);
}

// ---- the host's state step -----------------------------------------------------------------

void GameManager::Update() {
    // Stands before the server check so that it works on a guest machine as well: a Ready that
    // arrived by OnDeserialize did not pass the leaving test in ChangeGameState.
    if (gameState_ == EGameState::Ready && LeavingMatch()) ChangeGameState(EGameState::None);
    if (!ServerActive()) return;
    switch (gameState_) {
        case EGameState::Enter: OnEnterSceneToServer(); break;
        case EGameState::StartUp: OnStartUpToServer(); break;
        case EGameState::Loading: OnGameStartToServer(); break;
        case EGameState::End: OnGameEnd(); break;
        default: break;
    }
}

void GameManager::OnEnterSceneToServer() {
    NetworkManager* nm = NM();
    // Returns without leaving Enter, so the check is repeated each frame until the seats are
    // ready.
    if (!nm || !nm->IsAllPlayerReady()) return;
    ChangeGameState(EGameState::None);
    GolfTeeManager* tees = GolfTeeManager::Instance();
    const std::string tee = tees->GetMatchTee(nm->MatchTeeName());
    nm->SetMatchTeeName(tee);
    respawnTr_ = engine::Ref<engine::Transform>(tees->GetRespawnTr(tee));
    const int maxTurns = GameMode() ? GameMode()->MaxRoundCount() : 4;
    for (int id = 0; id < nm->ConnectPlayerCount(); ++id)
        if (Player* p = nm->GetPlayerByID(id))
            for (int i = 0; i < std::max(maxTurns, 4); ++i) p->SpawnGolfBall();
    SendRpc(Ids::kRpcRpcEnterScene, "RpcEnterScene", tee);
}

void GameManager::RpcEnterScene(std::string syncTeeName) {
    if (syncTeeName.empty()) {
        ReturnToMainScene();
        return;
    }
    NetworkManager* nm = NM();
    if (nm) nm->SetMatchTeeName(syncTeeName);
    // Only the tee's name is sent; each machine looks up the respawn transform in its own scene.
    respawnTr_ = engine::Ref<engine::Transform>(GolfTeeManager::Instance()->GetRespawnTr(syncTeeName));
    if (Player* own = nm ? nm->GetOwnerPlayer() : nullptr) {
        // The ready flag that let the round enter is taken back here, because RpcOnStartUp sets it
        // again and the Loading step waits for that second signal.
        own->CallCmdClearReady();
        own->CallCmdClearRematchReady();
    }
    for (auto& g : golferList_) {
        if (!g) continue;
        g->Setup();
        g->GetGameObject()->SetActive(false);
    }
    // A mode that exists from an earlier round is kept, so a rematch goes on with the same object,
    // which RpcStartRematch has reset.
    if (!gameMode_) {
        const bool test = !nm || nm->GameType() == EGameType::Testplay;
        const EModeType modeType = test ? EModeType::Test : nm->MatchModeType();
        const ERuleType ruleType = test ? ERuleType::AddOn : nm->MatchRuleType();
        ModeBase* made = GameSetting::Instance()->CreateGameMode(modeType, ruleType, syncTeeName);
        if (Mode* mode = dynamic_cast<Mode*>(made)) {
            mode->GetGameObject()->SetActive(true);
            gameMode_ = engine::Ref<Mode>(mode);
            mode->Initialize(this, HUD());
        } else {
            Log::Error("[GameManager] no mode for this round; it is played without one");
        }
    }
    // The balls must be handed out before StartUp, since the turn change that follows asks a
    // golfer to set up its ball.
    RegisterGolfBall();
    ChangeGameState(EGameState::StartUp);
}

void GameManager::RegisterGolfBall() {
    std::vector<GolfBall*> balls;
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("Ball"))
        if (auto* b = go->GetComponent<GolfBall>()) balls.push_back(b);
    const size_t half = balls.size() / 2;
    NetworkManager* nm = NM();
    const bool ai = nm && nm->IsAIPlay();
    for (size_t i = 0; i < balls.size(); ++i) {
        GolfBall* b = balls[i];
        Golfer* to = nullptr;
        // Against the computer the list is split by position: of 8 balls, 0 to 3 go to the player
        // and 4 to 7 to the computer. Between two machines the authority over each ball decides
        // instead.
        if (ai) to = i < half ? GetOwnerGolfer() : GetOtherGolfer();
        else {
            auto* id = b->GetComponent<engine::NetworkIdentity>();
            to = (id && id->hasAuthority()) ? GetOwnerGolfer() : GetOtherGolfer();
        }
        if (to) to->RegisterGolfBall(b);
        b->GetGameObject()->SetActive(false);
    }
}

// Finds the seat with the highest score and returns the one after it, since ChangeTurn moves on
// from the index it is given. Scores 10 and 30 choose seat 1 and return 0. On a tie the earlier
// seat is kept, and when no score is above 0 seat 0 is chosen. An empty list gives -1.
int GameManager::StartUpIndex(const std::vector<int>& scores) {
    if (scores.empty()) return -1;
    int best = 0, chosen = 0;
    for (size_t id = 0; id < scores.size(); ++id)
        if (scores[id] > best) {
            best = scores[id];
            chosen = static_cast<int>(id);
        }
    return (chosen + 1) % static_cast<int>(scores.size());
}

void GameManager::OnStartUpToServer() {
    ChangeGameState(EGameState::None);
    NetworkManager* nm = NM();
    const int count = nm ? nm->ConnectPlayerCount() : 0;
    if (count <= 0) {
        Log::Warning("[GameManager] no seat to start the round with");
        return;
    }
    std::vector<int> scores;
    for (int id = 0; id < count; ++id) {
        Player* p = nm->GetPlayerByID(id);
        // A missing seat still adds a 0, so a position in the list remains equal to the seat's id.
        scores.push_back(p ? p->Info().score : 0);
    }
    SendRpc(Ids::kRpcRpcOnStartUp, "RpcOnStartUp", static_cast<int32_t>(StartUpIndex(scores)));
}

void GameManager::RpcOnStartUp(int32_t disableGolferIndex) {
    ChangeGameState(EGameState::None);
    roundCount_ = 0;
    dicSyncData_.Set("RoundCount", "0");
    if (!onReset.Empty()) onReset.Invoke();
    const int n = static_cast<int>(golferList_.size());
    // The index comes from the host, whose seat count may differ from the golfers registered here,
    // so it is limited to this list; -1 becomes 0.
    currentGolferIndex_ = n > 0 ? std::max(0, std::min(static_cast<int>(disableGolferIndex), n - 1)) : 0;
    ChangeTurn();
    if (GameHUD* hud = HUD()) {
        std::vector<bool> seats;
        if (NetworkManager* nm = NM())
            for (Player* p : nm->GetAllConnectedPlayers()) seats.push_back(p->hasAuthority());
        hud->SetupProfileUI(seats);
    }
    NetworkManager* nm = NM();
    if (Player* own = nm ? nm->GetOwnerPlayer() : nullptr) {
        // Sent only after reset, turn and profiles are in place, because once all seats are ready
        // the host starts the round.
        own->CallCmdSetReady();
        ChangeGameState(EGameState::Loading);
    }
}

void GameManager::OnGameStartToServer() {
    NetworkManager* nm = NM();
    if (!nm || !nm->IsAllPlayerReady()) return;
    ChangeGameState(EGameState::None);
    SendRpc(Ids::kRpcRpcOnGameStartRequest, "RpcOnGameStartRequest");
}

void GameManager::RpcOnGameStartRequest() {
    UILoading* loading = nullptr;
    if (InterfaceManager* im = InterfaceManager::Existing()) loading = im->GetUIComponent<UILoading>("loading");
    engine::Ref<GameManager> self(this);
    if (!loading) {
        // A scene without a loading screen still starts its round.
        Log::Warning("[GameManager] no loading screen; the round starts at once");
        OnLoadingComplete();
        return;
    }
    // The round begins when the loading screen has finished hiding, not when the RPC arrives. The
    // callback looks the manager up again, as the scene may have been left by then.
    loading->Hide([self] {
        if (GameManager* gm = self.Get()) gm->OnLoadingComplete();
    });
}

void GameManager::OnLoadingComplete() {
    SoundManager::Instance()->PlayBGM();
    // The round of a match starts: its entry fee is paid now, once.
    if (NetworkManager* nm = NM(); nm && (nm->IsMultiPlay() || nm->IsAIPlay())) MatchEconomy::Of().PayEntryFee();
    if (Mode* m = GameMode()) m->OnStartGame(nullptr);
}

void GameManager::OnGameEnd() {
    NetworkManager* nm = NM();
    // A rematch is played by both seats: never after the other player left (its seat may be gone
    // from the list, which then holds only ready flags of this machine).
    if (!nm || otherGone_) return;
    if ((nm->IsMultiPlay() || nm->IsAIPlay()) && nm->ConnectPlayerCount() < 2) return;
    if (nm->IsAllPlayerRematchReady())
        if (Mode* m = GameMode()) m->DoRematch();
}

// For turns the mode ends by itself. Setting the flag makes SetupNextTurn ignore the ball coming
// to rest afterwards, so the turn is not ended twice. The round count is not touched here, and the
// mode is not called back.
void GameManager::NotifyTurnEndedByMode(Golfer* golfer, float ballDistance, EFieldType fieldType) {
    turnEndSent_ = true;
    if (observers.onTurnEnd) observers.onTurnEnd(golfer, ballDistance, fieldType, false);
}

void GameManager::NotifyGameEnd() {
    if (observers.onGameEnd) observers.onGameEnd();
}

// ---- turns ---------------------------------------------------------------------------------

void GameManager::ChangeTurn() {
    const int n = static_cast<int>(golferList_.size());
    if (n == 0) {
        Log::Warning("[GameManager] no golfer to pass the turn to");
        return;
    }
    if (Golfer* g = GetGolferByID(currentGolferIndex_)) g->OnEndTurn();
    currentGolferIndex_ = NextGolferIndex(currentGolferIndex_, n);
    currentGolfer_ = golferList_[static_cast<size_t>(currentGolferIndex_)];
    Golfer* g = currentGolfer_.Get();
    if (!g) return;
    g->SetupGolfBall();
    g->OnStartTurn();
    if (GameHUD* hud = HUD()) SetTimer(hud->SetCurrentTurnProfile(IsMyTurn()));
    dicSyncData_.Set("GolferID", std::to_string(g->ID()));
}

void GameManager::SetupNextTurn(const Vector3& ballPosition, EFieldType fieldType) {
    if (!ServerActive()) {
        Log::Warning("[GameManager] SetupNextTurn called where no server runs");
        return;
    }
    // Only the shot of this turn ends it, and only once.
    GolfBall* ball = CurrentBall();
    if (gameState_ != EGameState::Shooting || turnEndSent_ || !ball || !ball->IsStop()) {
        Log::Warning("[GameManager] a ball's rest outside its turn's shot was ignored");
        return;
    }
    turnEndSent_ = true;
    // Only a rest on one of the two fairway types is measured; any other field sends a distance of
    // 0.
    float distance = 0;
    if (fieldType == EFieldType::Fairway || fieldType == EFieldType::Fairway2)
        distance = GolfTeeManager::Instance()->GetDistance(ballPosition);
    SendRpc(Ids::kRpcRpcSetupNextTurn, "RpcSetupNextTurn", distance, fieldType);
}

void GameManager::RpcSetupNextTurn(float ballDistance, EFieldType fieldType) {
    if (!std::isfinite(ballDistance)) {
        Log::Warning("[GameManager] a turn end with a non-finite distance was dropped");
        return;
    }
    // Counted on each machine that receives the RPC and raised before the mode is told, so the
    // mode already finds the new number in the dictionary.
    ++roundCount_;
    dicSyncData_.Set("RoundCount", std::to_string(roundCount_));
    Golfer* g = CurrentGolfer();
    if (Mode* m = GameMode()) m->OnTurnEnd(g, ballDistance, fieldType, false);
    // Brings back the field spots that UpdateAfterShooting hid while the ball was flying.
    GolfTeeManager::Instance()->SetActiveFieldSpot(true);
    if (observers.onTurnEnd) observers.onTurnEnd(g, ballDistance, fieldType, false);
}

void GameManager::UpdateAfterShooting(EBallFlightType flightType, bool isPerfect) {
    // Set first, because SetupNextTurn accepts a ball's rest only in this state.
    ChangeGameState(EGameState::Shooting);
    if (GameHUD* hud = HUD()) {
        hud->HideTimer();
        if (UIAvatar* a = hud->Avatar(); a && a->GetGameObject()->ActiveInHierarchy()) a->OnUpdate(flightType, isPerfect);
    }
    GolfTeeManager::Instance()->SetActiveFieldSpot(false);
    if (Mode* m = GameMode()) m->UpdateAfterShooting();
    if (observers.onShot) observers.onShot(flightType, isPerfect);
}

void GameManager::OnTimeOut() {
    if (GameHUD* hud = HUD()) hud->HideTimer();
    Golfer* g = CurrentGolfer();
    if (Mode* m = GameMode()) m->OnTimeOut(g);
    // The last argument is true only here and tells the observers that the time ran out; there is
    // no shot, so distance is 0 and field is None.
    if (observers.onTurnEnd) observers.onTurnEnd(g, 0, EFieldType::None, true);
}

void GameManager::OnCameraState(int state) {
    if (observers.onCameraState) observers.onCameraState(state);
}

void GameManager::FixedUpdate() {
    const float dt = engine::Time::FixedDeltaTime();
    if (ClientActive() && gameState_ == EGameState::Ready) {
        NetworkManager* nm = NM();
        // A tutorial has no time limit, so its timer stands still.
        if (!nm || !nm->IsTutorial()) {
            SetTimer(timer_ - dt);
            if (GameHUD* hud = HUD()) hud->OnUpdateTimer(timer_);
            // The turn ends one second after zero, not at zero, which leaves time for a late shot
            // to change the state. With a step of 0.02 s that is about 50 further steps.
            if (timer_ <= -1.0f && gameState_ == EGameState::Ready) {
                // Leaving Ready stops the countdown, so this block runs once per turn. After that
                // the timer is set back from about -1 to 0, and the host alone sends the time-out.
                ChangeGameState(EGameState::TimesUp);
                SetTimer(std::max(0.0f, timer_));
                if (ServerActive())
                    if (Player* own = nm ? nm->GetOwnerPlayer() : nullptr) own->CallRpcOnTimeOut();
            }
        }
    }
    skyboxRunTime_ += dt * 0.45f;
    // At 0.45 per second the value reaches 360 after 800 seconds and starts again at 0.
    if (skyboxRunTime_ > 360.0f) skyboxRunTime_ = 0;
}

void GameManager::UpdateWindInfo() {
    GameHUD* hud = HUD();
    UIWind* wind = hud ? hud->WindComp() : nullptr;
    if (!wind) {
        Log::Warning("[GameManager] no wind indicator to draw a wind");
        return;
    }
    // On the host this setter also passes the wind through SyncWindDirect, which draws it on the
    // indicator.
    SetWindVector(wind->CreateWindDirection());
}

void GameManager::OnSingleplayRestart() {
    if (!onReset.Empty()) onReset.Invoke();
    if (Mode* m = GameMode()) m->Reset();
    // Setting Enter last hands the rest to the host's Update, which begins the round's start
    // sequence anew once the seats are ready.
    ChangeGameState(EGameState::Enter);
}

void GameManager::CallRpcStartRematch() { SendRpc(Ids::kRpcRpcStartRematch, "RpcStartRematch"); }

void GameManager::RpcStartRematch() {
    // Replaced before the state changes, because ChangeGameState writes "GameState" into the
    // dictionary and that entry has to end up in the new one.
    dicSyncData_ = sync::Dictionary::Fresh();
    if (Mode* m = GameMode()) m->Reset();
    ChangeGameState(EGameState::Enter);
    NetworkManager* nm = NM();
    if (!nm) return;
    if (nm->IsMultiPlay() || nm->IsAIPlay()) {
        // A rematch is a new match for the backend: the opponent is recorded again, and this
        // machine's seats get ready only once it answered (its fee is paid when the round starts).
        Player* own = nm->GetOwnerPlayer();
        Player* other = nm->GetOtherPlayer();
        if (own) own->CallCmdClearRematchReady();
        const bool computer = nm->IsAIPlay();
        if (computer && other) other->CallCmdClearRematchReady();
        // The backend's answer may come after a seat has gone, so references are captured. The
        // second stays empty against a human opponent, whose own machine reports that seat ready.
        engine::Ref<Player> ownRef(own), otherRef(computer ? other : nullptr);
        MatchEconomy::Of().BeginMatch(other ? other->Info().backendId : "", other ? other->Info().score : 0,
                                      nm->MatchTeeName(), [ownRef, otherRef] {
                                          if (Player* p = ownRef.Get()) p->CallCmdSetReady();
                                          if (Player* p = otherRef.Get()) p->CallCmdSetReady();
                                      });
        return;
    }
    // Outside a match there is no backend answer to wait for, so the seats become ready at once
    // and the Enter step can go on.
    for (Player* p : nm->GetAllConnectedPlayers()) {
        p->CallCmdClearRematchReady();
        p->CallCmdSetReady();
    }
}

void GameManager::ReturnToMainScene() {
    if (InterfaceManager* im = InterfaceManager::Existing())
        if (auto* loading = im->GetUIComponent<UILoading>("loading")) loading->Show();
    NetworkManager* nm = NM();
    for (size_t i = 0; i < golferList_.size(); ++i) {
        Golfer* g = golferList_[i].Get();
        if (!g) continue;
        // The seat lets go of its golfer before that golfer is destroyed. The list index serves as
        // the seat's id here, so this has to happen before the list is cleared and the connection
        // closed.
        if (Player* p = nm ? nm->GetPlayerByID(static_cast<int>(i)) : nullptr) p->SetMyGolfer(nullptr);
        engine::GameObject::Destroy(g->GetGameObject());
    }
    golferList_.clear();
    if (nm) nm->Disconnect();
    // Leaving may already have brought the home scene back.
    if (engine::SceneManager::ActiveScene().Name() == NetworkManager::mainSceneName) return;
    if (engine::Engine* e = engine::Engine::Current(); e && e->HasScene(NetworkManager::mainSceneName))
        e->LoadScene(NetworkManager::mainSceneName);
}

void GameManager::OnDropOtherPlayer() {
    otherGone_ = true;
    Mode* m = GameMode();
    if (m && gameState_ != EGameState::End) {
        // Set before GameEnd, so that it already holds while the mode finishes the round. Together
        // with otherGone_ above, which keeps OnGameEnd from starting a rematch, it records why the
        // round stopped.
        isDropGame_ = true;
        m->GameEnd();
        return;
    }
    // After the end the result screen says the other is gone, and offers no rematch.
    if (gameState_ == EGameState::End)
        if (InterfaceManager* im = InterfaceManager::Existing(); im && im->GetScreenGroup() &&
                                                                 im->GetScreenGroup()->GetUI(UIRewardScreen::kId))
            if (auto* screen = im->GetUIComponent<UIRewardScreen>(UIRewardScreen::kId)) screen->OnOpponentGone();
}

}  // namespace golf
