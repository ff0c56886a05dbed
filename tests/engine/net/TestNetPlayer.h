#pragma once
// A networked component shaped like the game's seat: four replicated fields and a few messages.
// Used by the layer's unit tests, the loopback tests and the two-process peer program.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"

namespace nettest {

// A second networked class, to sit beside TestNetPlayer on one object.
class TestNetGolfer : public engine::CloneableComponent<TestNetGolfer, engine::NetworkBehaviour> {
public:
    static constexpr uint32_t kRpcRpcSetShooting = engine::NetRpcId("Golfer", "RpcSetShooting");
    int32_t playerId = 0;
    int shootings = 0;
    const char* NetClassName() const override { return "Golfer"; }
    void DeclareSyncVars(engine::SyncVarList& v) override { v.PackedInt(playerId); }
    float GetNetworkSendInterval() const override { return 0.0f; }
    void RpcSetShooting() { ++shootings; }
    void CallRpcSetShooting() { SendRpc(kRpcRpcSetShooting, "RpcSetShooting"); }
};

class TestNetPlayer : public engine::CloneableComponent<TestNetPlayer, engine::NetworkBehaviour> {
public:
    static constexpr uint32_t kCmdCmdSetReady = engine::NetCmdId("Player", "CmdSetReady");
    static constexpr uint32_t kCmdCmdEcho = engine::NetCmdId("Player", "CmdEcho");
    static constexpr uint32_t kRpcRpcShowEmoticon = engine::NetRpcId("Player", "RpcShowEmoticon");
    static constexpr uint32_t kRpcRpcReportReady = engine::NetRpcId("Player", "RpcReportReady");

    bool isReady = false;
    bool isRematchReady = false;
    int32_t playerId = 0;
    bool isSceneChagnedReady = false;

    // What happened to this copy.
    int startServer = 0, startClient = 0, startLocalPlayer = 0, startAuthority = 0;
    int setReadyRuns = 0;
    std::vector<int> emoticons;
    std::vector<std::string> echoes;
    std::vector<bool> readySeenByRpc;  // isReady as the client saw it when RpcReportReady ran

    const char* NetClassName() const override { return "Player"; }

    static void RegisterClass() {
        RegisterNetworkClass("Player", 0);
        RegisterCommand<TestNetPlayer>("Player", kCmdCmdSetReady, "CmdSetReady", &TestNetPlayer::CmdSetReady);
        RegisterCommand<TestNetPlayer>("Player", kCmdCmdEcho, "CmdEcho", &TestNetPlayer::CmdEcho);
        RegisterRpc<TestNetPlayer>("Player", kRpcRpcShowEmoticon, "RpcShowEmoticon", &TestNetPlayer::RpcShowEmoticon);
        RegisterRpc<TestNetPlayer>("Player", kRpcRpcReportReady, "RpcReportReady", &TestNetPlayer::RpcReportReady);
        RegisterNetworkClass("Golfer", 0);
        RegisterRpc<TestNetGolfer>("Golfer", TestNetGolfer::kRpcRpcSetShooting, "RpcSetShooting",
                                   &TestNetGolfer::RpcSetShooting);
    }

    void DeclareSyncVars(engine::SyncVarList& v) override {
        v.Bool(isReady);
        v.Bool(isRematchReady);
        v.PackedInt(playerId);
        v.Bool(isSceneChagnedReady);
    }
    float GetNetworkSendInterval() const override { return 0.0f; }

    void OnStartServer() override { ++startServer; }
    void OnStartClient() override { ++startClient; }
    void OnStartLocalPlayer() override { ++startLocalPlayer; }
    void OnStartAuthority() override { ++startAuthority; }

    // Bodies.
    void CmdSetReady() {
        ++setReadyRuns;
        SetSyncVar(isReady, true);
    }
    void CmdEcho(std::string text, engine::Vector3 where) {
        echoes.push_back(text + "@" + std::to_string(static_cast<int>(where.x)));
        if (echoHook) echoHook(text);
    }
    // Lets a test run game code (such as stopping the host) from inside a command.
    static inline std::function<void(const std::string&)> echoHook;
    void RpcShowEmoticon(int32_t id) { emoticons.push_back(id); }
    void RpcReportReady() { readySeenByRpc.push_back(isReady); }

    // Senders.
    void CallCmdSetReady() { SendCommand(kCmdCmdSetReady, "CmdSetReady", &TestNetPlayer::CmdSetReady); }
    void CallCmdEcho(const std::string& text, engine::Vector3 where) {
        SendCommand(kCmdCmdEcho, "CmdEcho", &TestNetPlayer::CmdEcho, text, where);
    }
    void CallRpcShowEmoticon(int32_t id) { SendRpc(kRpcRpcShowEmoticon, "RpcShowEmoticon", id); }
    void CallRpcReportReady() { SendRpc(kRpcRpcReportReady, "RpcReportReady"); }
};

// A template object for the player: inactive, with identity and the component.
inline engine::GameObject* MakePlayerTemplate() {
    engine::GameObject* t = engine::GameObject::Create("PlayerTemplate");
    t->SetActive(false);
    auto* id = t->AddComponent<engine::NetworkIdentity>();
    id->SetAssetId("player");
    id->SetLocalPlayerAuthority(true);
    t->AddComponent<TestNetPlayer>();
    engine::GameObject::DontDestroyOnLoad(t);
    return t;
}

// A template carrying both classes: the golfer's state block follows the player's.
inline engine::GameObject* MakeSeatTemplate() {
    engine::GameObject* t = engine::GameObject::Create("SeatTemplate");
    t->SetActive(false);
    auto* id = t->AddComponent<engine::NetworkIdentity>();
    id->SetAssetId("seat");
    id->SetLocalPlayerAuthority(true);
    t->AddComponent<TestNetPlayer>();
    t->AddComponent<TestNetGolfer>();
    engine::GameObject::DontDestroyOnLoad(t);
    return t;
}

}  // namespace nettest
