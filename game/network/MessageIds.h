/*
 * Turns the class and method name of each match message into a 32-bit number at compile time, so
 * that sender and handler can agree on a message by number. The constants are grouped in
 * namespaces named like the networked classes, and the table at the end repeats them with their
 * names as rows that can be walked. Both machines must be built with the same names, since a
 * renamed class or method gets a new id. Parameters are not hashed: a changed argument list keeps
 * its id, so both ends have to change together.
 */
#pragma once
// Ids of every command and client call of the match, one namespace per networked class.
// Each id is the hash of "Class:Cmd:Method" or "Class:Rpc:Method" (see engine/net/NetMessageHash.h);
// the networked classes register their handlers under these values.
#include <cstdint>

#include "engine/net/NetMessageHash.h"

namespace golf::MessageIds {

namespace GolfBall {
// The ids below spell the class name out again instead of using this constant, so a class rename
// has to change both, and the table rows too.
inline constexpr const char* kClassName = "GolfBall";
// The constant's name is the kind plus the whole method name, hence the doubled prefix. The text
// hashed here is "GolfBall:Cmd:CmdShooting" and the next line's is "GolfBall:Rpc:RpcShooting", so
// the two messages have different texts to hash.
inline constexpr uint32_t kCmdCmdShooting = engine::NetCmdId("GolfBall", "CmdShooting");
inline constexpr uint32_t kRpcRpcShooting = engine::NetRpcId("GolfBall", "RpcShooting");
}  // namespace GolfBall

namespace Golfer {
inline constexpr const char* kClassName = "Golfer";
inline constexpr uint32_t kCmdCmdSetShooting = engine::NetCmdId("Golfer", "CmdSetShooting");
inline constexpr uint32_t kRpcRpcSetShooting = engine::NetRpcId("Golfer", "RpcSetShooting");
// This and the next two client calls have no command of the same stem, so this group has no id for
// requesting them by that name.
inline constexpr uint32_t kRpcRpcSetupGolfBall = engine::NetRpcId("Golfer", "RpcSetupGolfBall");
inline constexpr uint32_t kRpcRpcSetActiveGolfer = engine::NetRpcId("Golfer", "RpcSetActiveGolfer");
inline constexpr uint32_t kRpcRpcSetDisableGolfer = engine::NetRpcId("Golfer", "RpcSetDisableGolfer");
}  // namespace Golfer

namespace InputControl {
inline constexpr const char* kClassName = "InputControl";
inline constexpr uint32_t kCmdCmdShowController = engine::NetCmdId("InputControl", "CmdShowController");
inline constexpr uint32_t kRpcRpcShowController = engine::NetRpcId("InputControl", "RpcShowController");
inline constexpr uint32_t kCmdCmdUpdateInputPosition = engine::NetCmdId("InputControl", "CmdUpdateInputPosition");
inline constexpr uint32_t kRpcRpcUpdateInputPosition = engine::NetRpcId("InputControl", "RpcUpdateInputPosition");
// Unlike the other five commands of this group, this one has no client call of the same stem.
inline constexpr uint32_t kCmdCmdUpdateArrowAngle = engine::NetCmdId("InputControl", "CmdUpdateArrowAngle");
inline constexpr uint32_t kCmdCmdOnAfterShooting = engine::NetCmdId("InputControl", "CmdOnAfterShooting");
inline constexpr uint32_t kRpcRpcOnAfterShooting = engine::NetRpcId("InputControl", "RpcOnAfterShooting");
inline constexpr uint32_t kCmdCmdCameraRotate = engine::NetCmdId("InputControl", "CmdCameraRotate");
inline constexpr uint32_t kRpcRpcCameraRotate = engine::NetRpcId("InputControl", "RpcCameraRotate");
inline constexpr uint32_t kCmdCmdSetLoadBackendSyncData = engine::NetCmdId("InputControl", "CmdSetLoadBackendSyncData");
inline constexpr uint32_t kRpcRpcSetLoadBackendSyncData = engine::NetRpcId("InputControl", "RpcSetLoadBackendSyncData");
}  // namespace InputControl

namespace Player {
// Inside golf::MessageIds the name Player means this namespace, not the seat class golf::Player. A
// using-directive for MessageIds within golf would make the plain name ambiguous, so keep the
// MessageIds:: qualifier there.
inline constexpr const char* kClassName = "Player";
inline constexpr uint32_t kCmdCmdClientReadyInGameScene = engine::NetCmdId("Player", "CmdClientReadyInGameScene");
// Setting and clearing have an id each, so the id alone tells which is meant.
// NetworkManager::SetOwnerPlayerReady starts the set on the own seat, and IsAllPlayerReady holds
// once there is at least one seat and every connected seat reports ready.
inline constexpr uint32_t kCmdCmdSetReady = engine::NetCmdId("Player", "CmdSetReady");
inline constexpr uint32_t kCmdCmdClearReady = engine::NetCmdId("Player", "CmdClearReady");
// Kept apart from the ready pair above because NetworkManager checks the two states separately:
// IsAllPlayerRematchReady reads RematchReady(), not Ready().
inline constexpr uint32_t kCmdCmdSetRematchReady = engine::NetCmdId("Player", "CmdSetRematchReady");
inline constexpr uint32_t kCmdCmdClearRematchReady = engine::NetCmdId("Player", "CmdClearRematchReady");
inline constexpr uint32_t kCmdCmdShowRematchUI = engine::NetCmdId("Player", "CmdShowRematchUI");
inline constexpr uint32_t kRpcRpcShowRematchUI = engine::NetRpcId("Player", "RpcShowRematchUI");
inline constexpr uint32_t kCmdCmdSpawnGolfBall = engine::NetCmdId("Player", "CmdSpawnGolfBall");
inline constexpr uint32_t kCmdCmdShowEmoticon = engine::NetCmdId("Player", "CmdShowEmoticon");
inline constexpr uint32_t kRpcRpcShowEmoticon = engine::NetRpcId("Player", "RpcShowEmoticon");
inline constexpr uint32_t kCmdCmdSendHasItemInfo = engine::NetCmdId("Player", "CmdSendHasItemInfo");
inline constexpr uint32_t kRpcRpcSendHasItemInfo = engine::NetRpcId("Player", "RpcSendHasItemInfo");
inline constexpr uint32_t kCmdCmdShowBallList = engine::NetCmdId("Player", "CmdShowBallList");
inline constexpr uint32_t kRpcRpcShowBallList = engine::NetRpcId("Player", "RpcShowBallList");
inline constexpr uint32_t kCmdCmdHideBallList = engine::NetCmdId("Player", "CmdHideBallList");
inline constexpr uint32_t kRpcRpcHideBallList = engine::NetRpcId("Player", "RpcHideBallList");
inline constexpr uint32_t kCmdCmdSetBallAbility = engine::NetCmdId("Player", "CmdSetBallAbility");
inline constexpr uint32_t kRpcRpcSetBallAbility = engine::NetRpcId("Player", "RpcSetBallAbility");
inline constexpr uint32_t kCmdCmdSetRemoveUseBall = engine::NetCmdId("Player", "CmdSetRemoveUseBall");
inline constexpr uint32_t kRpcRpcSetRemoveUseBall = engine::NetRpcId("Player", "RpcSetRemoveUseBall");
// The spelling "Recive" is part of the hashed text and is repeated in the table, so writing it
// differently on one machine would give that machine another id.
inline constexpr uint32_t kCmdCmdReciveProfileInfo = engine::NetCmdId("Player", "CmdReciveProfileInfo");
inline constexpr uint32_t kRpcRpcReciveProfileInfo = engine::NetRpcId("Player", "RpcReciveProfileInfo");
inline constexpr uint32_t kRpcRpcSetMatchTeeName = engine::NetRpcId("Player", "RpcSetMatchTeeName");
// NetworkManager::IsAllSceneChangeReady asks each connected seat for its state and, unlike the two
// ready checks, is also true when no seat is connected.
inline constexpr uint32_t kCmdCmdSetSceneChangeReady = engine::NetCmdId("Player", "CmdSetSceneChangeReady");
// Shares no stem with the command above, so a tool that pairs commands with client calls by name
// will not join these two.
inline constexpr uint32_t kRpcRpcStartSceneChanged = engine::NetRpcId("Player", "RpcStartSceneChanged");
// Separate from RpcShowRematchRequestPopup below: the two client calls have different ids and each
// needs its own handler.
inline constexpr uint32_t kRpcRpcSetRematchRequest = engine::NetRpcId("Player", "RpcSetRematchRequest");
inline constexpr uint32_t kCmdCmdShowRematchRequestPopup = engine::NetCmdId("Player", "CmdShowRematchRequestPopup");
inline constexpr uint32_t kRpcRpcShowRematchRequestPopup = engine::NetRpcId("Player", "RpcShowRematchRequestPopup");
inline constexpr uint32_t kCmdCmdSetAllInEntryFee = engine::NetCmdId("Player", "CmdSetAllInEntryFee");
inline constexpr uint32_t kRpcRpcSetAllInEntryFee = engine::NetRpcId("Player", "RpcSetAllInEntryFee");
inline constexpr uint32_t kCmdCmdOnCoinEmpty = engine::NetCmdId("Player", "CmdOnCoinEmpty");
inline constexpr uint32_t kRpcRpcOnCoinEmpty = engine::NetRpcId("Player", "RpcOnCoinEmpty");
inline constexpr uint32_t kRpcRpcOnTimeOut = engine::NetRpcId("Player", "RpcOnTimeOut");
inline constexpr uint32_t kCmdCmdSetSyncData = engine::NetCmdId("Player", "CmdSetSyncData");
inline constexpr uint32_t kRpcRpcSetSyncData = engine::NetRpcId("Player", "RpcSetSyncData");
}  // namespace Player

namespace GameManager {
// This group holds client calls only; it defines no command id for GameManager.
inline constexpr const char* kClassName = "GameManager";
inline constexpr uint32_t kRpcRpcEnterScene = engine::NetRpcId("GameManager", "RpcEnterScene");
inline constexpr uint32_t kRpcRpcOnStartUp = engine::NetRpcId("GameManager", "RpcOnStartUp");
inline constexpr uint32_t kRpcRpcOnGameStartRequest = engine::NetRpcId("GameManager", "RpcOnGameStartRequest");
inline constexpr uint32_t kRpcRpcSetupNextTurn = engine::NetRpcId("GameManager", "RpcSetupNextTurn");
inline constexpr uint32_t kRpcRpcStartRematch = engine::NetRpcId("GameManager", "RpcStartRematch");
}  // namespace GameManager

// Every id above with its class and method, in table order (for registration checks and tools).
struct MessageIdEntry {
    // Compare this by content, not by pointer: equal string literals need not share an address.
    const char* className;
    // Starts with Cmd or Rpc in every row, and that prefix is what tells the kind, as the entry
    // has no field for it. Recomputing an id needs it: NetCmdId for "CmdShooting", NetRpcId for
    // "RpcShooting".
    const char* method;
    // Two different texts can in principle hash to the same 32 bits, and the number alone would
    // then not tell the messages apart. Comparing this column pairwise shows such a clash.
    uint32_t id;
};
// The ids are taken from the constants and so follow them, but the names are typed by hand: a row
// that pairs a name with another method's constant still compiles. A new message needs its
// constant, a row here and a higher count below.
inline constexpr MessageIdEntry kAllMessageIds[] = {
    {"GolfBall", "CmdShooting", GolfBall::kCmdCmdShooting},
    {"GolfBall", "RpcShooting", GolfBall::kRpcRpcShooting},
    {"Golfer", "CmdSetShooting", Golfer::kCmdCmdSetShooting},
    {"Golfer", "RpcSetShooting", Golfer::kRpcRpcSetShooting},
    {"Golfer", "RpcSetupGolfBall", Golfer::kRpcRpcSetupGolfBall},
    {"Golfer", "RpcSetActiveGolfer", Golfer::kRpcRpcSetActiveGolfer},
    {"Golfer", "RpcSetDisableGolfer", Golfer::kRpcRpcSetDisableGolfer},
    {"InputControl", "CmdShowController", InputControl::kCmdCmdShowController},
    {"InputControl", "RpcShowController", InputControl::kRpcRpcShowController},
    {"InputControl", "CmdUpdateInputPosition", InputControl::kCmdCmdUpdateInputPosition},
    {"InputControl", "RpcUpdateInputPosition", InputControl::kRpcRpcUpdateInputPosition},
    {"InputControl", "CmdUpdateArrowAngle", InputControl::kCmdCmdUpdateArrowAngle},
    {"InputControl", "CmdOnAfterShooting", InputControl::kCmdCmdOnAfterShooting},
    {"InputControl", "RpcOnAfterShooting", InputControl::kRpcRpcOnAfterShooting},
    {"InputControl", "CmdCameraRotate", InputControl::kCmdCmdCameraRotate},
    {"InputControl", "RpcCameraRotate", InputControl::kRpcRpcCameraRotate},
    {"InputControl", "CmdSetLoadBackendSyncData", InputControl::kCmdCmdSetLoadBackendSyncData},
    {"InputControl", "RpcSetLoadBackendSyncData", InputControl::kRpcRpcSetLoadBackendSyncData},
    {"Player", "CmdClientReadyInGameScene", Player::kCmdCmdClientReadyInGameScene},
    {"Player", "CmdSetReady", Player::kCmdCmdSetReady},
    {"Player", "CmdClearReady", Player::kCmdCmdClearReady},
    {"Player", "CmdSetRematchReady", Player::kCmdCmdSetRematchReady},
    {"Player", "CmdClearRematchReady", Player::kCmdCmdClearRematchReady},
    {"Player", "CmdShowRematchUI", Player::kCmdCmdShowRematchUI},
    {"Player", "RpcShowRematchUI", Player::kRpcRpcShowRematchUI},
    {"Player", "CmdSpawnGolfBall", Player::kCmdCmdSpawnGolfBall},
    {"Player", "CmdShowEmoticon", Player::kCmdCmdShowEmoticon},
    {"Player", "RpcShowEmoticon", Player::kRpcRpcShowEmoticon},
    {"Player", "CmdSendHasItemInfo", Player::kCmdCmdSendHasItemInfo},
    {"Player", "RpcSendHasItemInfo", Player::kRpcRpcSendHasItemInfo},
    {"Player", "CmdShowBallList", Player::kCmdCmdShowBallList},
    {"Player", "RpcShowBallList", Player::kRpcRpcShowBallList},
    {"Player", "CmdHideBallList", Player::kCmdCmdHideBallList},
    {"Player", "RpcHideBallList", Player::kRpcRpcHideBallList},
    {"Player", "CmdSetBallAbility", Player::kCmdCmdSetBallAbility},
    {"Player", "RpcSetBallAbility", Player::kRpcRpcSetBallAbility},
    {"Player", "CmdSetRemoveUseBall", Player::kCmdCmdSetRemoveUseBall},
    {"Player", "RpcSetRemoveUseBall", Player::kRpcRpcSetRemoveUseBall},
    {"Player", "CmdReciveProfileInfo", Player::kCmdCmdReciveProfileInfo},
    {"Player", "RpcReciveProfileInfo", Player::kRpcRpcReciveProfileInfo},
    {"Player", "RpcSetMatchTeeName", Player::kRpcRpcSetMatchTeeName},
    {"Player", "CmdSetSceneChangeReady", Player::kCmdCmdSetSceneChangeReady},
    {"Player", "RpcStartSceneChanged", Player::kRpcRpcStartSceneChanged},
    {"Player", "RpcSetRematchRequest", Player::kRpcRpcSetRematchRequest},
    {"Player", "CmdShowRematchRequestPopup", Player::kCmdCmdShowRematchRequestPopup},
    {"Player", "RpcShowRematchRequestPopup", Player::kRpcRpcShowRematchRequestPopup},
    {"Player", "CmdSetAllInEntryFee", Player::kCmdCmdSetAllInEntryFee},
    {"Player", "RpcSetAllInEntryFee", Player::kRpcRpcSetAllInEntryFee},
    {"Player", "CmdOnCoinEmpty", Player::kCmdCmdOnCoinEmpty},
    {"Player", "RpcOnCoinEmpty", Player::kRpcRpcOnCoinEmpty},
    {"Player", "RpcOnTimeOut", Player::kRpcRpcOnTimeOut},
    {"Player", "CmdSetSyncData", Player::kCmdCmdSetSyncData},
    {"Player", "RpcSetSyncData", Player::kRpcRpcSetSyncData},
    {"GameManager", "RpcEnterScene", GameManager::kRpcRpcEnterScene},
    {"GameManager", "RpcOnStartUp", GameManager::kRpcRpcOnStartUp},
    {"GameManager", "RpcOnGameStartRequest", GameManager::kRpcRpcOnGameStartRequest},
    {"GameManager", "RpcSetupNextTurn", GameManager::kRpcRpcSetupNextTurn},
    {"GameManager", "RpcStartRematch", GameManager::kRpcRpcStartRematch},
};
// The rows add up as 2 GolfBall + 5 Golfer + 11 InputControl + 35 Player + 5 GameManager = 58. The
// number is not derived from the array, so it must change with every row added or removed; a loop
// bounded by it would otherwise skip the last rows or run past the end.
inline constexpr int kMessageCount = 58;

}  // namespace golf::MessageIds
