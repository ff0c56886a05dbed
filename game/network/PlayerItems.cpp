// The seat's equipment exchange, its ball list and its emoticons on the wire. The equipment
// record is the first ready barrier of a match: each seat resends its record every 1.5 s until
// every seat is ready, and receiving the other's record raises the receiver's own flag. What a
// peer sends is checked where it is read: equipment only while that barrier is open, ball-list
// commands only from the seat whose turn it is while the round is ready and only for a ball that
// seat announced, emoticons only inside the list.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/net/NetClock.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/InputControl.h"
#include "game/gameplay/ShotController.h"
#include "game/network/MatchItemLinks.h"
#include "game/network/MessageIds.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/network/RoomChoice.h"
#include "game/network/SeatLinks.h"

namespace golf {

using engine::Log;
namespace Ids = MessageIds::Player;

namespace {
constexpr float kItemResendSeconds = 1.5f;
constexpr float kBallListWaitSeconds = 7.0f;
constexpr size_t kItemIdBytes = 64;

struct WallDeadline {
    double at;
    bool operator()() const { return engine::NetWallTime() >= at; }
};

bool IsMatchGame(const NetworkManager* nm) { return nm && (nm->IsMultiPlay() || nm->IsAIPlay()); }
}  // namespace

void Player::RegisterItemMessages() {
    RegisterCommand<Player>("Player", Ids::kCmdCmdSendHasItemInfo, "CmdSendHasItemInfo", &Player::CmdSendHasItemInfo);
    RegisterRpc<Player>("Player", Ids::kRpcRpcSendHasItemInfo, "RpcSendHasItemInfo", &Player::RpcSendHasItemInfo);
    RegisterCommand<Player>("Player", Ids::kCmdCmdShowBallList, "CmdShowBallList", &Player::CmdShowBallList);
    RegisterRpc<Player>("Player", Ids::kRpcRpcShowBallList, "RpcShowBallList", &Player::RpcShowBallList);
    RegisterCommand<Player>("Player", Ids::kCmdCmdHideBallList, "CmdHideBallList", &Player::CmdHideBallList);
    RegisterRpc<Player>("Player", Ids::kRpcRpcHideBallList, "RpcHideBallList", &Player::RpcHideBallList);
    RegisterCommand<Player>("Player", Ids::kCmdCmdSetBallAbility, "CmdSetBallAbility", &Player::CmdSetBallAbility);
    RegisterRpc<Player>("Player", Ids::kRpcRpcSetBallAbility, "RpcSetBallAbility", &Player::RpcSetBallAbility);
    RegisterCommand<Player>("Player", Ids::kCmdCmdSetRemoveUseBall, "CmdSetRemoveUseBall", &Player::CmdSetRemoveUseBall);
    RegisterRpc<Player>("Player", Ids::kRpcRpcSetRemoveUseBall, "RpcSetRemoveUseBall", &Player::RpcSetRemoveUseBall);
    RegisterCommand<Player>("Player", Ids::kCmdCmdShowEmoticon, "CmdShowEmoticon", &Player::CmdShowEmoticon);
    RegisterRpc<Player>("Player", Ids::kRpcRpcShowEmoticon, "RpcShowEmoticon", &Player::RpcShowEmoticon);
}

// ---- the equipment exchange ------------------------------------------------------------------

void Player::SendUsedItemData() {
    NetworkManager* nm = NetworkManager::Instance();
    usedItems_ = SeatServices().OwnUsedItems();
    hasUsedItems_ = true;
    if (!IsMatchGame(nm)) {
        // Single play, the tutorial and test games exchange nothing.
        CallCmdSetReady();
        return;
    }
    StartRoutine(WaitForSendItemId());
}

engine::Routine Player::WaitForSendItemId() {
    const double until = engine::NetWallTime() + (NetworkManager::Instance() ? NetworkManager::Instance()->peerWaitTimeout : 20.0f);
    for (;;) {
        NetworkManager* nm = NetworkManager::Instance();
        if (!nm || nm->IsLeaving() || nm->IsAllPlayerReady() || !nm->IsEquipmentOpen()) co_return;
        if (engine::NetWallTime() >= until) {
            Log::Warning("[Player] the other seat's equipment did not come in time: the other player counts as lost");
            nm->OnSeatWaitTimedOut();
            co_return;
        }
        if (ServerActive()) SendRpc(Ids::kRpcRpcSendHasItemInfo, "RpcSendHasItemInfo", usedItems_);
        else SendCommand(Ids::kCmdCmdSendHasItemInfo, "CmdSendHasItemInfo", &Player::CmdSendHasItemInfo, usedItems_);
        if (nm->matchObservers.onEquip) nm->matchObservers.onEquip(true, playerId_);
        co_await engine::WaitUntil(WallDeadline{engine::NetWallTime() + kItemResendSeconds});
    }
}

void Player::CmdSendHasItemInfo(UsedItemData itemInfo) {
    // The host meets its own seat's record as a command too: only the other seat's counts.
    if (hasAuthority()) return;
    SetupHasItemInfo(itemInfo);
}

void Player::RpcSendHasItemInfo(UsedItemData itemInfo) {
    if (ServerActive()) return;  // the host's own record, met again on the host
    SetupHasItemInfo(itemInfo);
}

void Player::SetupHasItemInfo(const UsedItemData& raw) {
    NetworkManager* nm = NetworkManager::Instance();
    if (!nm || !nm->IsEquipmentOpen()) {
        Log::Warning("[Player] an equipment record outside the match's ready barrier was dropped");
        return;
    }
    usedItems_ = CleanPeerItems(raw);
    hasUsedItems_ = true;
    if (nm->matchObservers.onEquip) nm->matchObservers.onEquip(false, playerId_);
    if (!MatchItemsView()) {
        // The ball list comes with the course's screens: wait a little for it.
        if (!waitingForBallList_) StartRoutine(WaitForSetupBallList(usedItems_));
        return;
    }
    MatchItemsView()->SetupOtherPlayer(usedItems_);
    if (Player* own = nm->GetOwnerPlayer()) own->CallCmdSetReady();
}

engine::Routine Player::WaitForSetupBallList(UsedItemData itemInfo) {
    waitingForBallList_ = true;
    // The list is one of the course scene's screens: it is waited for only while the course's
    // objects are still coming up (no round controller yet).
    const double until = engine::NetWallTime() + kBallListWaitSeconds;
    while (!MatchItemsView() && !SeatRound() && engine::NetWallTime() < until)
        co_await engine::WaitUntil(WallDeadline{engine::NetWallTime() + 0.2});
    waitingForBallList_ = false;
    NetworkManager* nm = NetworkManager::Instance();
    if (!nm || nm->IsLeaving()) co_return;
    if (IMatchItemsView* view = MatchItemsView()) {
        view->SetupOtherPlayer(itemInfo);
    } else if (!SeatRound()) {
        Log::Error("[Player] Find not ball item list UI");
        nm->OnSeatWaitTimedOut();
        co_return;
    } else {
        // A course without the in-match ball list: the opponent's balls are still checked.
        Log::Error("[Player] Find not ball item list UI");
    }
    if (Player* own = nm->GetOwnerPlayer()) own->CallCmdSetReady();
}

// ---- the ball list ----------------------------------------------------------------------------

bool Player::MayUseBallList(const char* what) const {
    IGolferRound* round = GolferRound();
    if (!round || !round->IsPlayReady()) {
        Log::Warning(std::string("[Player] ") + what + " while the round is not ready was dropped");
        return false;
    }
    if (!myGolfer_ || !round->IsCurrentGolfer(myGolfer_.Get())) {
        Log::Warning(std::string("[Player] ") + what + " from a seat whose turn it is not was dropped");
        return false;
    }
    return true;
}

bool Player::IsAnnouncedBall(const std::string& itemId) const {
    return golf::IsAnnouncedBall(itemId, SeatServices().DefaultBallId(), usedItems_);
}

void Player::CallShowBallList() {
    if (ServerActive()) SendRpc(Ids::kRpcRpcShowBallList, "RpcShowBallList");
    else {
        SendCommand(Ids::kCmdCmdShowBallList, "CmdShowBallList", &Player::CmdShowBallList);
        if (IMatchItemsView* view = MatchItemsView()) view->ShowBallList(true);
    }
}

void Player::CallHideBallList() {
    if (ServerActive()) SendRpc(Ids::kRpcRpcHideBallList, "RpcHideBallList");
    else {
        SendCommand(Ids::kCmdCmdHideBallList, "CmdHideBallList", &Player::CmdHideBallList);
        if (IMatchItemsView* view = MatchItemsView()) view->HideBallList(true);
    }
}

void Player::CmdShowBallList() {
    if (hasAuthority()) return;  // the host's own seat opens its list through the client call
    if (!MayUseBallList("a ball list opened")) return;
    if (IMatchItemsView* view = MatchItemsView()) view->ShowBallList(false);
}

void Player::RpcShowBallList() {
    if (IMatchItemsView* view = MatchItemsView()) view->ShowBallList(hasAuthority());
}

void Player::CmdHideBallList() {
    if (hasAuthority()) return;
    if (IMatchItemsView* view = MatchItemsView()) view->HideBallList(false);
}

void Player::RpcHideBallList() {
    if (IMatchItemsView* view = MatchItemsView()) view->HideBallList(hasAuthority());
}

// A ball pick has one judge, the host: it applies a pick the moment it takes it and sends it to
// the other machine. A client applies its own pick only when the host sends it back, so a pick
// the host drops (the round not ready, not that seat's turn, a ball it never announced) changes
// the ball on neither machine.
void Player::CallSetBallAbility(const std::string& itemId) {
    if (ServerActive()) {
        SetBallAbility(itemId);
        SendRpc(Ids::kRpcRpcSetBallAbility, "RpcSetBallAbility", itemId);
        return;
    }
    SendCommand(Ids::kCmdCmdSetBallAbility, "CmdSetBallAbility", &Player::CmdSetBallAbility, itemId);
}

void Player::CmdSetBallAbility(std::string itemId) {
    if (hasAuthority()) return;  // the host's own pick goes as a client call
    itemId = CleanPeerText(itemId, kItemIdBytes);
    if (!MayUseBallList("a ball pick")) return;
    if (!IsAnnouncedBall(itemId)) {
        Log::Warning("[Player] a ball pick of '" + itemId + "', which that seat never announced, was dropped");
        return;
    }
    SetBallAbility(itemId);
    SendRpc(Ids::kRpcRpcSetBallAbility, "RpcSetBallAbility", itemId);
}

void Player::RpcSetBallAbility(std::string itemId) {
    if (ServerActive()) return;  // the host applied the pick as it took it
    itemId = CleanPeerText(itemId, kItemIdBytes);
    // The host's answer is the ball the seat plays: the own pick it took, or the host's (or the
    // computer's) pick. Only a ball the seat never announced is refused.
    if (!IsAnnouncedBall(itemId)) {
        Log::Warning("[Player] the host's ball pick of '" + itemId + "', which that seat never announced, was dropped");
        return;
    }
    SetBallAbility(itemId);
}

void Player::SetBallAbility(const std::string& itemId) {
    IGolferRound* round = GolferRound();
    Golfer* golfer = myGolfer_.Get();
    GolfBall* ball = golfer ? golfer->Ball() : nullptr;
    if (!round || !ball) {
        Log::Error("Null current ball");
        return;
    }
    if (IMatchItemsView* view = MatchItemsView()) view->SetSelectedCard(hasAuthority(), itemId);
    const std::string id = itemId.empty() ? SeatServices().DefaultBallId() : itemId;
    ball->Setup(id);
    if (InputControl* ic = golfer->InputEvent(); ic && ic->Controller() && hasAuthority())
        ic->Controller()->UpdateBallInfo(nullptr, IItemStats::Current().GetCatalogCustomDataFloat(id, "CONCENTRATION"));
    if (NetworkManager* nm = NetworkManager::Instance(); nm && nm->matchObservers.onBallPick)
        nm->matchObservers.onBallPick(playerId_, id);
}

void Player::CallSetRemoveUseBall(const std::string& itemId) {
    if (ServerActive()) SendRpc(Ids::kRpcRpcSetRemoveUseBall, "RpcSetRemoveUseBall", itemId);
    else SendCommand(Ids::kCmdCmdSetRemoveUseBall, "CmdSetRemoveUseBall", &Player::CmdSetRemoveUseBall, itemId);
}

void Player::CmdSetRemoveUseBall(std::string itemId) {
    if (hasAuthority()) return;
    SetRemoveUseBall(CleanPeerText(itemId, kItemIdBytes));
}

void Player::RpcSetRemoveUseBall(std::string itemId) {
    if (ServerActive()) return;
    SetRemoveUseBall(CleanPeerText(itemId, kItemIdBytes));
}

void Player::SetRemoveUseBall(const std::string& itemId) {
    if (itemId.empty() || itemId == SeatServices().DefaultBallId() || !IsAnnouncedBall(itemId)) {
        Log::Warning("[Player] a used-up ball '" + itemId + "' that seat never announced was dropped");
        return;
    }
    if (IMatchItemsView* view = MatchItemsView()) view->RemoveOtherUseBall(itemId);
    if (NetworkManager* nm = NetworkManager::Instance(); nm && nm->matchObservers.onBallRemoved)
        nm->matchObservers.onBallRemoved(playerId_, itemId);
}

// ---- emoticons -----------------------------------------------------------------------------

namespace {
bool EmoticonInList(int32_t index) {
    IMatchItemsView* view = MatchItemsView();
    const int count = view ? view->EmoticonCount() : kDefaultEmoticonCount;
    if (IsEmoticonInList(index, count)) return true;
    Log::Warning("[Player] an emoticon " + std::to_string(index) + " outside the " + std::to_string(count) +
                 " choices was dropped");
    return false;
}

void ShowBubble(int32_t index, int playerIndex) {
    if (IMatchItemsView* view = MatchItemsView()) view->ShowEmoticon(index, playerIndex);
    if (NetworkManager* nm = NetworkManager::Instance(); nm && nm->matchObservers.onEmoticon)
        nm->matchObservers.onEmoticon(index, playerIndex);
}
}  // namespace

void Player::SendEmoticon(int index) {
    if (!EmoticonInList(index)) return;
    if (ServerActive()) {
        SendRpc(Ids::kRpcRpcShowEmoticon, "RpcShowEmoticon", static_cast<int32_t>(index));
        return;
    }
    SendCommand(Ids::kCmdCmdShowEmoticon, "CmdShowEmoticon", &Player::CmdShowEmoticon, static_cast<int32_t>(index));
    ShowBubble(index, 0);
}

void Player::CmdShowEmoticon(int32_t index) {
    if (hasAuthority()) return;
    if (!EmoticonInList(index)) return;
    ShowBubble(index, 1);
}

void Player::RpcShowEmoticon(int32_t index) {
    if (!EmoticonInList(index)) return;
    ShowBubble(index, ServerActive() ? 0 : 1);
}

}  // namespace golf
