#pragma once
// The networked object of one seat: its barrier flags (ready, rematch, scene loaded), its number
// and profile; it asks the host for its golfer when a course scene is entered and carries the
// seat's messages. It survives scene loads.
#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/gameplay/Golfer.h"
#include "game/network/MatchRecords.h"
#include "game/network/PlayerSync.h"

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

    // ---- equipment, ball list and emoticons (PlayerItems.cpp) ----
    // This seat's equipment as it announced it (for the opponent's seat: as it arrived).
    const UsedItemData& UsedItems() const { return usedItems_; }
    bool HasUsedItems() const { return hasUsedItems_; }
    // The ball list of this machine's seat opens or closes on both machines (own turn only).
    void CallShowBallList();
    void CallHideBallList();
    // This machine's seat picks a ball item for its shot ("" or the default ball: no item).
    void CallSetBallAbility(const std::string& itemId);
    // This machine's seat used up its last ball of an item: the opponent's copy of the list drops it.
    void CallSetRemoveUseBall(const std::string& itemId);
    // This machine's seat sends an emoticon (an index into the choices).
    void SendEmoticon(int index);
    // Applies a ball item to the current golfer's ball on this machine.
    void SetBallAbility(const std::string& itemId);
    // This seat's ball of an item ran out: it leaves this machine's copy of the seat's list
    // (only a ball the seat announced, never the default ball).
    void SetRemoveUseBall(const std::string& itemId);
    void CmdSendHasItemInfo(UsedItemData itemInfo);
    void RpcSendHasItemInfo(UsedItemData itemInfo);
    void CmdShowBallList();
    void RpcShowBallList();
    void CmdHideBallList();
    void RpcHideBallList();
    void CmdSetBallAbility(std::string itemId);
    void RpcSetBallAbility(std::string itemId);
    void CmdSetRemoveUseBall(std::string itemId);
    void RpcSetRemoveUseBall(std::string itemId);
    void CmdShowEmoticon(int32_t index);
    void RpcShowEmoticon(int32_t index);
    static void RegisterItemMessages();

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
    // The result screen's messages (PlayerResult.cpp): this player's rematch wish shown on the
    // other machine, and this player's lack of coins for another fee.
    void SendRematchUI();
    void SendCoinEmpty();
    void CmdShowRematchUI();
    void RpcShowRematchUI();
    void CmdOnCoinEmpty();
    void RpcOnCoinEmpty();
    static void RegisterResultMessages();
    // ---- round-data resync (PlayerSync.cpp) ----
    // On this machine's own seat: "Play" asks the other machine for its round data; "Pause"
    // settles the leave and goes home; "End" and "Main" go home; other states do nothing.
    void SyncDataRequest(const std::string& state);
    void CallRpcSetSyncData();
    void CallCmdSetSyncData();
    void CmdSetSyncData();
    void RpcSetSyncData();
    // On the own seat: the other machine stored its round data and asks this one to load it; the
    // data read back from the backend.
    void OnLoadRoundDataAsked();
    void OnRoundDataLoaded(const std::map<std::string, std::string>& data);
    const SyncChain& RoundSync() const { return sync_; }
    static void RegisterSyncMessages();

    void DeclareSyncVars(engine::SyncVarList& v) override {
        v.Bool(isReady_);
        v.Bool(isRematchReady_);
        v.PackedInt(playerId_);
        v.Bool(isSceneChagnedReady_);
    }
    float GetNetworkSendInterval() const override { return 0.0f; }
    void OnStartClient() override;
    void OnStartLocalPlayer() override;

protected:
    // The equipment of a seat without a machine of its own (the computer's), as it announces it.
    void SetUsedItems(UsedItemData items) {
        usedItems_ = std::move(items);
        hasUsedItems_ = true;
    }

private:
    bool IsPairedPeerSeat(bool isCommand) const;
    void OnSetSyncDataArrived();
    engine::Routine WaitForReadyToSync();
    SyncChain sync_;
    engine::GameObject* SpawnBallObject(engine::Transform* respawn);
    engine::Routine WaitForSendItemId();
    engine::Routine WaitForSetupBallList(UsedItemData itemInfo);
    void SetupHasItemInfo(const UsedItemData& itemInfo);
    // Whether a ball-list message from this seat may act now: its golfer's turn, the round ready.
    bool MayUseBallList(const char* what) const;
    bool IsAnnouncedBall(const std::string& itemId) const;
    UsedItemData usedItems_;
    bool hasUsedItems_ = false;
    bool waitingForBallList_ = false;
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
