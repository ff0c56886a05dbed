// A friend match through the mailbox: the inviter writes into its friend's mailbox and opens the
// room named after itself; the friend's mailbox poll shows the invitation, its play button looks
// the inviter's room up, and the two play the match.
#include <cstdlib>

#include "tests/integration/match/MatchFixture.h"

namespace {

using golf::test::ChildProcess;
using golf::test::Events;
using golf::test::MatchProcess;
using golf::test::OfKind;
using nlohmann::json;

TEST_F(MatchProcess, AFriendInvitationThroughTheMailboxPairsInviterAndFriend) {
    setenv("GOLF_SIGNIN_PASSWORD", "friend-pass", 1);
    auto social = [](const std::string& user, const std::string& friendName) {
        return std::vector<std::string>{"--login", "social", "--social-user", user, "--social-friends", friendName};
    };
    // The inviter's account exists first, so the friend's mailbox takes it as a member.
    {
        std::filesystem::create_directories(root + "/ann");
        ChildProcess first({GOLF_CLIENT_BIN, "--headless", "--backend", "127.0.0.1:" + std::to_string(backendPort),
                            "--data-dir", root + "/ann", "--login", "social", "--social-user", "ann",
                            "--social-friends", "bob", "--until", "home"});
        ASSERT_NE(first.WaitLine("home", 40), "") << "the inviter's first run did not get home";
    }
    // What a client printed, for a failure's message.
    auto lines = [](ChildProcess& p) {
        std::string all;
        for (const auto& l : p.Poll()) all += l.substr(0, 200) + "\n";
        return all;
    };
    ChildProcess& bob = Client("bob", "friend-accept", "0,0.8,0;0,0.8,0;0,0.8,0;0,0.8,0", social("bob", "ann"), 280);
    const std::string bobLogin = bob.WaitLine("\"login\"", 40);
    ASSERT_NE(bobLogin, "") << "the friend did not sign in\n" << lines(bob);
    const std::string bobId = json::parse(bobLogin)["backendId"];
    ChildProcess& ann =
        Client("ann", "friend-invite:" + bobId, "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0", social("ann", "bob"), 240);
    ASSERT_NE(ann.WaitLine("\"created\"", 40), "") << "the inviter opened no room\n" << lines(ann);
    ASSERT_NE(bob.WaitLine("\"invitation\"", 30), "") << "the invitation did not reach the friend\n"
                                                         << lines(bob) << "--\n" << lines(ann);
    ASSERT_NE(ann.WaitLine("\"home\"", 220), "") << "the inviter did not get home\n" << lines(ann) << "--\n" << lines(bob);
    ASSERT_NE(bob.WaitLine("\"home\"", 30), "") << "the friend did not get home\n" << lines(bob);

    auto a = Events(ann), b = Events(bob);
    auto loginA = OfKind(a, "login");
    ASSERT_EQ(loginA.size(), 1u);
    EXPECT_EQ(OfKind(b, "invitation")[0]["from"], loginA[0]["backendId"]);
    auto pairedA = OfKind(a, "paired"), pairedB = OfKind(b, "paired");
    ASSERT_EQ(pairedA.size(), 1u) << lines(ann);
    ASSERT_EQ(pairedB.size(), 1u) << lines(bob);
    EXPECT_EQ(pairedA[0]["role"], "host");
    EXPECT_EQ(pairedB[0]["role"], "client");
    EXPECT_EQ(pairedA[0]["opponent"], bobId);
    EXPECT_EQ(pairedB[0]["opponent"], loginA[0]["backendId"]);
    EXPECT_EQ(pairedA[0]["tee"], pairedB[0]["tee"]);
    EXPECT_FALSE(pairedA[0]["tee"].get<std::string>().empty());
    // Both were waiting for the friend match, then matched and playing.
    for (auto* events : {&a, &b}) {
        std::vector<int> states;
        for (const auto& p : OfKind(*events, "presence")) states.push_back(p["state"].get<int>());
        auto at = [&](int s) { return std::find(states.begin(), states.end(), s) - states.begin(); };
        ASSERT_LT(at(3), static_cast<long>(states.size())) << "no WaitMatch presence";
        EXPECT_LT(at(3), at(4)) << "WaitMatch before Matched";
        EXPECT_LT(at(4), at(2)) << "Matched before Playing";
    }
    auto endA = OfKind(a, "gameEnd"), endB = OfKind(b, "gameEnd");
    ASSERT_EQ(endA.size(), 1u) << lines(ann);
    ASSERT_EQ(endB.size(), 1u) << lines(bob);
    EXPECT_EQ(endA[0]["my"], endB[0]["other"]);
    EXPECT_NE(endA[0]["isMyWin"], endB[0]["isMyWin"]);
}

}  // namespace
