// The seat's result-screen messages: a rematch wish shown on the other machine's screen, and a
// loser who cannot pay another fee, whose opponent then hides its rematch button.
#include "engine/core/Log.h"
#include "game/network/MessageIds.h"
#include "game/network/Player.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/MatchResultScreen.h"

namespace golf {

namespace Ids = MessageIds::Player;

namespace {
UIRewardScreen* ResultScreen() {
    InterfaceManager* im = InterfaceManager::Existing();
    ScreenGroup* group = im ? im->GetScreenGroup() : nullptr;
    if (!group || !group->GetUI(UIRewardScreen::kId)) {
        engine::Log::Warning("[Player] no result screen for the other player's message");
        return nullptr;
    }
    return im->GetUIComponent<UIRewardScreen>(UIRewardScreen::kId);
}
}  // namespace

void Player::RegisterResultMessages() {
    RegisterCommand<Player>("Player", Ids::kCmdCmdShowRematchUI, "CmdShowRematchUI", &Player::CmdShowRematchUI);
    RegisterRpc<Player>("Player", Ids::kRpcRpcShowRematchUI, "RpcShowRematchUI", &Player::RpcShowRematchUI);
    RegisterCommand<Player>("Player", Ids::kCmdCmdOnCoinEmpty, "CmdOnCoinEmpty", &Player::CmdOnCoinEmpty);
    RegisterRpc<Player>("Player", Ids::kRpcRpcOnCoinEmpty, "RpcOnCoinEmpty", &Player::RpcOnCoinEmpty);
}

void Player::SendRematchUI() {
    if (ServerActive()) SendRpc(Ids::kRpcRpcShowRematchUI, "RpcShowRematchUI");
    else SendCommand(Ids::kCmdCmdShowRematchUI, "CmdShowRematchUI", &Player::CmdShowRematchUI);
}

void Player::SendCoinEmpty() {
    if (ServerActive()) SendRpc(Ids::kRpcRpcOnCoinEmpty, "RpcOnCoinEmpty");
    else SendCommand(Ids::kCmdCmdOnCoinEmpty, "CmdOnCoinEmpty", &Player::CmdOnCoinEmpty);
}

void Player::CmdShowRematchUI() {
    if (UIRewardScreen* s = ResultScreen()) s->OnShowRematchUI();
}

void Player::RpcShowRematchUI() {
    if (ServerActive()) return;  // the host's own wish, met again on the host
    if (UIRewardScreen* s = ResultScreen()) s->OnShowRematchUI();
}

void Player::CmdOnCoinEmpty() {
    if (UIRewardScreen* s = ResultScreen()) s->OnHideRematchButton();
}

void Player::RpcOnCoinEmpty() {
    if (ServerActive()) return;
    if (UIRewardScreen* s = ResultScreen()) s->OnHideRematchButton();
}

}  // namespace golf
