#pragma once
// The networked object of one seat on the course: its balls of the round, its turn record, its
// touch relay and the main camera's controller. On the machine with authority over it, its frame
// step reads the pointer and fires the shot at the release.
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/core/ModeBase.h"

namespace golf {

class CameraController;
class GolfBall;
class InputControl;

class Golfer : public engine::CloneableComponent<Golfer, engine::NetworkBehaviour> {
public:
    static void RegisterClass();
    const char* NetClassName() const override { return "Golfer"; }

    Golfer() = default;
    Golfer(const Golfer& o) : engine::CloneableComponent<Golfer, engine::NetworkBehaviour>(o) {}

    // Why the last release fired no shot ("" when it did).
    enum class EReleaseResult { Shot, NoGrab, WeakPull, NotReady, TimeUp, InFlight, NoBall };
    static const char* ToString(EReleaseResult r);

    TurnInfo& GetTurnInfo() { return turnIno_; }
    InputControl* InputEvent() const { return inputCtrl_.Get(); }
    CameraController* CameraCtrl() const { return camCtrl_.Get(); }
    GolfBall* Ball() const { return ball_.Get(); }
    int ID() const { return playerId_; }
    bool IsInitialized() const { return isInitialize_; }
    int BallIndex() const { return ballIndex_; }
    const std::vector<engine::Ref<GolfBall>>& BallList() const { return ballList_; }
    engine::Component* OwnerPlayer() const { return ownerPlayer_.Get(); }
    EReleaseResult LastRelease() const { return lastRelease_; }

    virtual void Setup();
    virtual void ResetControl();
    virtual void RpcSetupGolfBall(engine::GameObject* golfBallObject);

    void Initialize();
    void SetPlayerId(int id);
    void OnChangedPlayerId(int id);
    void SetOwnerPlayer(engine::Component* player) { ownerPlayer_ = engine::Ref<engine::Component>(player); }
    void OnStartTurn();
    void OnEndTurn();
    void StartTurn();
    void EndTurn();
    void RegisterGolfBall(GolfBall* ball);
    void ResetTurn();
    void SetBallIndex(int index) { ballIndex_ = index; }
    void SetDisable();
    void SetupGolfBall();
    // Fires the shot; false (with the reason kept) when nothing was launched.
    bool StartShooting();
    void SetShooting();
    // The release of a touch, as the frame step runs it: decides the shot and clears the touch.
    void Release();

    void CmdSetShooting();
    void RpcSetShooting();
    void RpcSetActiveGolfer();
    void RpcSetDisableGolfer();

    void DeclareSyncVars(engine::SyncVarList& v) override { v.PackedInt(playerId_); }
    bool OnSerialize(engine::NetworkWriter& w, bool initialState) override;
    void OnDeserialize(engine::NetworkReader& r, bool initialState) override;
    float GetNetworkSendInterval() const override { return 0.0f; }
    void OnStartClient() override;
    void Start() override;
    void Update() override;

protected:
    void BindSceneParts();
    void SetupBall();
    TurnInfo turnIno_;
    engine::Ref<InputControl> inputCtrl_;
    engine::Ref<CameraController> camCtrl_;
    engine::Ref<engine::Component> ownerPlayer_;
    int32_t playerId_ = -1;
    bool isInitialize_ = false;
    bool inHook_ = false;
    engine::Vector2 inputPosition_;
    int ballIndex_ = 0;
    std::vector<engine::Ref<GolfBall>> ballList_;
    engine::Ref<GolfBall> ball_;
    EReleaseResult lastRelease_ = EReleaseResult::Shot;
    bool registered_ = false;
    bool warnedNoClient_ = false;  // the frame step's warning is logged once per golfer
};

// The tutorial's golfer: two switches that allow or forbid parts of the gesture.
class TutorialGolfer : public engine::CloneableComponent<TutorialGolfer, Golfer> {
public:
    bool IsUsableBall = false;
    bool IsUsePulling = false;
    void ResetBallRotate();
    void Update() override;
};

}  // namespace golf
