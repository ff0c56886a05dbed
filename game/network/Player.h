#pragma once
// The networked object of one seat: its barrier flags (ready, rematch, scene loaded), its number
// and profile; it asks the host for its golfer when a course scene is entered and carries the
// seat's messages. It survives scene loads.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/gameplay/Golfer.h"
#include "game/network/MatchRecords.h"

namespace golf {

class Golfer;
class GolfBall;

class Player : public engine::CloneableComponent<Player, engine::NetworkBehaviour> {
public:
    static void RegisterClass();
    const char* NetClassName() const override { return "Player"; }

    Player() = default;
    Player(const Player& o)
        : engine::CloneableComponent<Player, engine::NetworkBehaviour>(o),
          ballTemplate(o.ballTemplate),
          golferTemplate(o.golferTemplate),
          tutorialGolferTemplate(o.tutorialGolferTemplate) {}

    engine::Ref<engine::GameObject> ballTemplate;
    engine::Ref<engine::GameObject> golferTemplate;
    engine::Ref<engine::GameObject> tutorialGolferTemplate;

    bool Ready() const { return isReady_; }
    bool RematchReady() const { return isRematchReady_; }
    bool IsSceneChangedReady() const { return isSceneChagnedReady_; }
    int PlayerId() const { return playerId_; }
    void SetPlayerId(int id) { SetSyncVar(playerId_, id); }
    ProfileSnapshot& Info() { return playerInfo_; }
    Golfer* MyGolfer() const { return myGolfer_.Get(); }
    void SetMyGolfer(Golfer* g) { myGolfer_ = engine::Ref<Golfer>(g); }

    virtual void OnEnterScene();
    virtual void SetSpawnGolferToServer();
    virtual void SendUsedItemData();
    virtual void SpawnGolfBall();
    // Sends this seat's profile to the other machine: the joiner as a command, the host as a
    // client call (PlayerMatch.cpp).
    virtual void SendProfileInfo();
    void SetReadyInGameScene(Golfer* golfer);
    void SetupOwner();
    // A new ball at the tee, spawned with this seat's authority (host only); null without a tee.
    GolfBall* CreateBall(engine::Transform* respawn);

    // senders (the command rule: on the host the body runs at once)
    void CallCmdSetReady();
    void CallCmdClearReady();
    void CallCmdSetRematchReady();
    void CallCmdClearRematchReady();
    void CallCmdSetSceneChangeReady();
    void CallRpcOnTimeOut();
    void CallRpcSetMatchTeeName(const std::string& teeName);
    void CallRpcStartSceneChanged();

    // bodies
    void CmdClientReadyInGameScene();
    void CmdSetReady() { SetSyncVar(isReady_, true); }
    void CmdClearReady() { SetSyncVar(isReady_, false); }
    void CmdSetRematchReady() { SetSyncVar(isRematchReady_, true); }
    void CmdClearRematchReady() { SetSyncVar(isRematchReady_, false); }
    void CmdSetSceneChangeReady() { SetSyncVar(isSceneChagnedReady_, true); }
    void CmdSpawnGolfBall();
    void RpcOnTimeOut();
    void CmdReciveProfileInfo(ProfileSnapshot info);
    void RpcReciveProfileInfo(ProfileSnapshot info);
    void RpcSetMatchTeeName(std::string teeName);
    void RpcStartSceneChanged();
    static void RegisterMatchMessages();

    void DeclareSyncVars(engine::SyncVarList& v) override {
        v.Bool(isReady_);
        v.Bool(isRematchReady_);
        v.PackedInt(playerId_);
        v.Bool(isSceneChagnedReady_);
    }
    float GetNetworkSendInterval() const override { return 0.0f; }
    void OnStartClient() override;
    void OnStartLocalPlayer() override;

private:
    engine::GameObject* SpawnBallObject(engine::Transform* respawn);
    engine::Routine WaitForClientReady();
    void OnTeeManagerSet();

    bool isReady_ = false;
    bool isRematchReady_ = false;
    int32_t playerId_ = 0;
    bool isSceneChagnedReady_ = false;
    ProfileSnapshot playerInfo_;
    bool isLateSetupGolfer_ = false;
    uint64_t teeManagerHandler_ = 0;
    engine::Ref<Golfer> myGolfer_;
};

}  // namespace golf
