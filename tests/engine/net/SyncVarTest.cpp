// The replicated-state block forms of a networked behaviour.
#include <gtest/gtest.h>

#include "TestNetPlayer.h"
#include "engine/core/Engine.h"

using namespace engine;
using nettest::TestNetPlayer;

namespace {
// Checks the bytes a networked behaviour writes for its replicated fields and how another copy
// reads them back. A setter marks a changed field in a dirty mask, an update writes that mask and
// then just the marked fields, and the initial form writes all the fields without a mask. The
// reader must be told which form it is given, since nothing in the bytes says so.
std::vector<uint8_t> Serialize(TestNetPlayer* p, bool initial, bool* changed = nullptr) {
    NetworkWriter w;
    bool c = p->OnSerialize(w, initial);
    if (changed) *changed = c;
    return w.Data();
}
}  // namespace

TEST(NetSyncVars, UpdateAndInitialForms) {
    Engine engine;
    auto* p = GameObject::Create("p")->AddComponent<TestNetPlayer>();

    // Starts true so that the false expected below can come only from the call.
    bool changed = true;
    EXPECT_EQ(Serialize(p, false, &changed), std::vector<uint8_t>{0x00});  // no change: lone 0
    EXPECT_FALSE(changed);

    p->SetSyncVar(p->isSceneChagnedReady, true);
    EXPECT_EQ(p->syncVarDirtyBits(), 8u);
    EXPECT_EQ(Serialize(p, false, &changed), (std::vector<uint8_t>{0x08, 0x01}));  // mask 8, one byte
    EXPECT_TRUE(changed);

    p->ClearAllDirtyBits();
    p->SetSyncVar(p->isSceneChagnedReady, true);  // same value: not dirty
    EXPECT_EQ(p->syncVarDirtyBits(), 0u);

    // The mask was cleared above, so isSceneChagnedReady stays out of this update although it is
    // still true: 1 + 4 gives mask 5, then 0x01 for isReady and 0xAC 0x02 for 300.
    p->SetSyncVar(p->isReady, true);
    p->SetSyncVar(p->playerId, 300);
    EXPECT_EQ(Serialize(p, false), (std::vector<uint8_t>{0x05, 0x01, 0xAC, 0x02}));  // bits 1 and 4

    // Initial form: every field in order, no mask.
    EXPECT_EQ(Serialize(p, true), (std::vector<uint8_t>{0x01, 0x00, 0xAC, 0x02, 0x01}));
}

TEST(NetSyncVars, ReaderMirrorsTheForms) {
    Engine engine;
    auto* src = GameObject::Create("a")->AddComponent<TestNetPlayer>();
    auto* dst = GameObject::Create("b")->AddComponent<TestNetPlayer>();
    // The update block has mask 2 + 4 = 6, so isReady is absent and must keep its default in dst.
    // Reaching the end shows that the reader consumed exactly what was written.
    src->SetSyncVar(src->playerId, -2);
    src->SetSyncVar(src->isRematchReady, true);
    NetworkWriter w;
    src->OnSerialize(w, false);
    NetworkReader r(w.Data());
    dst->OnDeserialize(r, false);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(dst->playerId, -2);
    EXPECT_TRUE(dst->isRematchReady);
    EXPECT_FALSE(dst->isReady);

    // A block cut in the middle of a field leaves that field as it was.
    auto* cut = GameObject::Create("c")->AddComponent<TestNetPlayer>();
    // 0xAC has its high bit set, which promises another byte that never comes.
    std::vector<uint8_t> bytes = {0x04, 0xAC};  // playerId announced, packed value truncated
    NetworkReader rc(bytes);
    cut->OnDeserialize(rc, false);
    EXPECT_FALSE(rc.Ok());
    EXPECT_EQ(cut->playerId, 0);

    NetworkWriter init;
    src->OnSerialize(init, true);
    auto* fresh = GameObject::Create("d")->AddComponent<TestNetPlayer>();
    NetworkReader ri(init.Data());
    fresh->OnDeserialize(ri, true);
    EXPECT_TRUE(ri.AtEnd());
    EXPECT_EQ(fresh->playerId, -2);
    EXPECT_TRUE(fresh->isRematchReady);
}

TEST(NetSyncVars, RegisteredIdsMustMatchTheirNames) {
    LogCapture log;
    // The log capture has to exist before this call to catch the message about the mismatched id.
    NetworkBehaviour::RegisterCommandDelegate("Player", 0x1234, "CmdOdd", [](NetworkBehaviour*, NetworkReader&) { return true; });
    EXPECT_TRUE(log.Contains("is not the hash of its name"));
}
