// The records as arguments of a command: encoded by the layer's typed sender, decoded by the
// registered handler, refused when cut short.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/network/MatchRecords.h"
#include "game/network/MessageIds.h"

using namespace golf;

namespace {

// Keeps the last decoded record and counts calls, so the test can tell a handler that ran from one
// that refused its input.
class RecordSink : public engine::NetworkBehaviour {
public:
    const char* NetClassName() const override { return "Player"; }
    void CmdReciveProfileInfo(ProfileSnapshot p) { got = p; ++calls; }
    ProfileSnapshot got;
    int calls = 0;
};

}  // namespace

TEST(RecordArguments, ProfileTravelsThroughACommandHandler) {
    engine::Engine engine;
    // Must come before the lookup below, which finds the handler by this same message id.
    engine::NetworkBehaviour::RegisterCommand<RecordSink>("Player", MessageIds::Player::kCmdCmdReciveProfileInfo,
                                                          "CmdReciveProfileInfo", &RecordSink::CmdReciveProfileInfo);
    auto* go = engine::GameObject::Create("seat");
    auto* id = go->AddComponent<engine::NetworkIdentity>();
    auto* sink = go->AddComponent<RecordSink>();

    // Empty texts and a negative number are included, so the final comparison covers them too.
    ProfileSnapshot p{"", "Ann", "B1", 10, 2, -5, "", ""};
    engine::NetworkWriter w;
    NetWrite(w, p);
    const auto* h = engine::NetworkBehaviour::FindCommandHandler(MessageIds::Player::kCmdCmdReciveProfileInfo);
    ASSERT_NE(h, nullptr);
    engine::NetworkReader r(w.Data());
    // The call is given only the identity; the sink is reached as a component on the same object.
    EXPECT_TRUE(engine::NetworkBehaviour::InvokeHandler(*h, id, r));
    EXPECT_EQ(sink->calls, 1);
    EXPECT_EQ(sink->got, p);

    // Same bytes less the last one, so only the missing end can explain the refusal.
    engine::NetworkReader cut(w.Data().data(), w.Size() - 1);
    EXPECT_FALSE(engine::NetworkBehaviour::InvokeHandler(*h, id, cut));
    EXPECT_EQ(sink->calls, 1);  // a truncated record never reaches the body
}
