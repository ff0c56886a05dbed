/*
 * Drives a real server through the client library and checks replies, error codes and stored state
 * for accounts, shop, scripts, timers, leaderboards, mailboxes and match settlement. Requests are
 * started with callbacks, and the waiting helpers drain the main-thread queue until a reply has
 * set its result. Tests in one suite share a server and its database, so they stay apart by using
 * different player names. Time-dependent tests stop the server's clock and step it by hand,
 * setting it before they log in. Match tests follow a fixed order: name the opponent, pay the fee,
 * then claim the result.
 */
#include "tests/integration/backend/BackendFixture.h"
#include "BuildInfo.h"

namespace golf::backend::test {
namespace {

using namespace engine::backend;

// The title data key for this build's version; the server is expected to answer it with "v1-m1".
const std::string kVersionKey = std::string(GOLF_APP_VERSION) + "-1-g";

// Runs each kind of login on one client. The two flags of a login call say whether an unknown
// identity may create an account and whether the reply should carry title data.
TEST_F(BackendSuite, EveryLoginKindWithTitleData) {
    auto c = NewClient();
    auto first = Await<LoginResult>([&](auto ok, auto err) { c->LoginWithAndroidDeviceID("android-1", true, true, ok, err); });
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(first.value->NewlyCreated);
    // The mailbox test joins a player id and a name with '-', so an id that held a dash itself
    // would make such a text ambiguous.
    EXPECT_EQ(first.value->BackendId.find('-'), std::string::npos);
    ASSERT_TRUE(first.value->TitleData.has_value());
    EXPECT_EQ(first.value->TitleData->at(kVersionKey), "v1-m1");
    for (const char* key : {"Maintanence", "MaintanenceMsg", "MaintanenceSkip"}) EXPECT_EQ(first.value->TitleData->count(key), 1u);
    // Compared before any other login on this client, while the first ticket is still the current
    // one.
    EXPECT_EQ(c->SessionTicket(), first.value->SessionTicket);

    // With creation switched off, success can only mean that the device was found again, hence the
    // same id and NewlyCreated false.
    auto again = Await<LoginResult>([&](auto ok, auto err) { c->LoginWithAndroidDeviceID("android-1", false, true, ok, err); });
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value->BackendId, first.value->BackendId);
    EXPECT_FALSE(again.value->NewlyCreated);

    // The same call for a device nobody registered must fail instead of quietly making an account:
    // code 1001 with HTTP status 404.
    auto unknown = Await<LoginResult>([&](auto ok, auto err) { c->LoginWithAndroidDeviceID("android-x", false, true, ok, err); });
    EXPECT_EQ(unknown.code(), 1001);
    EXPECT_EQ(unknown.error->httpStatus, 404);

    EXPECT_TRUE(Await<LoginResult>([&](auto ok, auto err) { c->LoginWithIOSDeviceID("ios-1", true, false, ok, err); }).ok());
    EXPECT_TRUE(Await<LoginResult>([&](auto ok, auto err) { c->LoginWithCustomID("custom-1", true, true, ok, err); }).ok());

    // Social login takes two steps: the sign-in checks user and password and yields a token, then
    // the login trades that token for a session.
    auto token = Await<SignInResult>([&](auto ok, auto err) { c->SocialSignIn("ann", "pw-ann", "Ann", {}, ok, err); });
    ASSERT_TRUE(token.ok());
    auto social = Await<LoginResult>([&](auto ok, auto err) { c->LoginWithSocial(token.value->Token, true, false, ok, err); });
    ASSERT_TRUE(social.ok());
    EXPECT_FALSE(social.value->TitleData.has_value());  // the first social login asks for none
    // The user exists by now, so this shows that a wrong password is refused at the sign-in step,
    // before there is a token.
    auto wrongPw = Await<SignInResult>([&](auto ok, auto err) { c->SocialSignIn("ann", "nope", "", {}, ok, err); });
    EXPECT_EQ(wrongPw.error->httpStatus, 401);
    // Creation is allowed here, yet a token the server did not issue must not lead to a new
    // account.
    auto forged = Await<LoginResult>([&](auto ok, auto err) { c->LoginWithSocial("forged-token", true, true, ok, err); });
    EXPECT_EQ(forged.error->httpStatus, 401);

    // The platform sign-in hands out its one-time code in the Token field, and the two logins
    // below both present that same code.
    auto code = Await<SignInResult>([&](auto ok, auto err) { c->PlatformSignIn("bob", "pw-bob", "Bob", ok, err); });
    ASSERT_TRUE(code.ok());
    EXPECT_TRUE(Await<LoginResult>([&](auto ok, auto err) { c->LoginWithPlatform(code.value->Token, true, true, ok, err); }).ok());
    // A server auth code is good for one login only.
    EXPECT_FALSE(Await<LoginResult>([&](auto ok, auto err) { c->LoginWithPlatform(code.value->Token, true, true, ok, err); }).ok());

    // Naming a key narrows the reply to that key, so the size is 1 although the login reply
    // carried at least four entries.
    auto title = Await<std::map<std::string, std::string>>([&](auto ok, auto err) { c->GetTitleData({kVersionKey}, ok, err); });
    ASSERT_TRUE(title.ok());
    EXPECT_EQ(title.value->size(), 1u);
    EXPECT_EQ(title.value->at(kVersionKey), "v1-m1");
}

// Moves one social identity between two guest accounts, then removes a device link and a whole
// account, checking after each step which account a login reaches.
TEST_F(BackendSuite, LinkingForceLinkUnlinkAndDeletedAccounts) {
    auto a = NewClient(), b = NewClient();
    LoginResult ga = Guest(*a, "link-a"), gb = Guest(*b, "link-b");
    // Each call signs in as the same user, so whichever client asks, the token stands for one
    // social identity. A fresh token is fetched for every link or login.
    auto token = [&](BackendClient& c) {
        return Await<SignInResult>([&](auto ok, auto err) { c.SocialSignIn("carol", "pw-carol", "Carol", {}, ok, err); }).value->Token;
    };
    EXPECT_TRUE(AwaitDone([&](auto ok, auto err) { a->LinkSocialAccount(token(*a), false, ok, err); }).ok());
    // The identity already belongs to the first account. Without the force flag the second account
    // gets code 1012 and the link stays where it is.
    auto claimed = AwaitDone([&](auto ok, auto err) { b->LinkSocialAccount(token(*b), false, ok, err); });
    EXPECT_EQ(claimed.code(), 1012);
    // With the force flag the link moves over. The login that follows may not create an account,
    // so reaching the second guest's id proves the move.
    EXPECT_TRUE(AwaitDone([&](auto ok, auto err) { b->LinkSocialAccount(token(*b), true, ok, err); }).ok());
    auto c = NewClient();
    auto viaSocial = Await<LoginResult>([&](auto ok, auto err) { c->LoginWithSocial(token(*c), false, true, ok, err); });
    ASSERT_TRUE(viaSocial.ok());
    EXPECT_EQ(viaSocial.value->BackendId, gb.BackendId);

    auto code = Await<SignInResult>([&](auto ok, auto err) { a->PlatformSignIn("dave", "pw-dave", "", ok, err); });
    EXPECT_TRUE(AwaitDone([&](auto ok, auto err) { a->LinkPlatformAccount(code.value->Token, false, ok, err); }).ok());

    // Once unlinked, the device is as unknown as one never seen: code 1001. The account itself
    // lives on and keeps its social link.
    EXPECT_TRUE(AwaitDone([&](auto ok, auto err) { b->UnlinkAndroidDeviceID("link-b", ok, err); }).ok());
    EXPECT_EQ(Await<LoginResult>([&](auto ok, auto err) { c->LoginWithAndroidDeviceID("link-b", false, true, ok, err); }).code(), 1001);

    // Deleting is not the same as unlinking. The device of a deleted account answers 1322, not
    // 1001, so a client can tell a removed account from a missing one.
    ASSERT_TRUE(Admin(*c, "DeleteAccount", {{"BackendId", ga.BackendId}}).ok());
    EXPECT_EQ(Await<LoginResult>([&](auto ok, auto err) { c->LoginWithAndroidDeviceID("link-a", false, true, ok, err); }).code(), 1322);
    // The deleted player's session is refused too.
    EXPECT_EQ(Await<AccountInfo>([&](auto ok, auto err) { a->GetAccountInfo(ok, err); }).code(), 1322);
}

// One player writes profile and data, a second player reads them, which shows what each permission
// lets through and which key the client may not write.
TEST_F(BackendSuite, AccountInfoUserDataAndPermissions) {
    auto a = NewClient(), b = NewClient();
    LoginResult ga = Guest(*a, "data-a");
    Guest(*b, "data-b");
    ASSERT_TRUE(Await<std::string>([&](auto ok, auto err) { a->UpdateUserTitleDisplayName("Guest42", ok, err); }).ok());
    ASSERT_TRUE(AwaitDone([&](auto ok, auto err) { a->UpdateAvatarUrl("http://127.0.0.1/p.png", ok, err); }).ok());
    auto info = Await<AccountInfo>([&](auto ok, auto err) { a->GetAccountInfo(ok, err); });
    EXPECT_EQ(info.value->TitleDisplayName, "Guest42");
    EXPECT_EQ(info.value->AvatarUrl, "http://127.0.0.1/p.png");

    ASSERT_TRUE(AwaitDone([&](auto ok, auto err) { a->UpdateUserData({{"driver", "Driver-T1-0001000"}, {"driverUpgradeLevel", "1"}}, "Public", ok, err); }).ok());
    // An empty permission is accepted and stored as "Private", as the owner's own read below
    // confirms.
    ASSERT_TRUE(AwaitDone([&](auto ok, auto err) { a->UpdateUserData({{"ball", "Ball-T1-0001000"}}, "", ok, err); }).ok());
    auto own = Await<UserDataResult>([&](auto ok, auto err) { a->GetUserData("", {}, ok, err); });
    EXPECT_EQ(own.value->Data.at("ball").Permission, "Private");
    // The test has not written Score: 1000 is the value a new account starts with.
    EXPECT_EQ(own.value->Data.at("Score").Value, "1000");
    // The reader asks for the private "ball" by name. The call as a whole still succeeds and the
    // entry is simply absent from the reply, while the public "driver" comes through.
    auto other = Await<UserDataResult>([&](auto ok, auto err) {
        b->GetUserData(ga.BackendId, {"Score", "driver", "driverUpgradeLevel", "ball", "PlayerState"}, ok, err);
    });
    EXPECT_EQ(other.value->Data.at("driver").Value, "Driver-T1-0001000");
    EXPECT_EQ(other.value->Data.count("ball"), 0u);
    // Score is kept by the server, so even its owner is refused with 403 when trying to set it.
    auto score = AwaitDone([&](auto ok, auto err) { a->UpdateUserData({{"Score", "5000"}}, "Public", ok, err); });
    EXPECT_EQ(score.error->httpStatus, 403);
    // A client that has not logged in has no session ticket, and the server answers 401.
    auto noTicket = NewClient();
    EXPECT_EQ(Await<UserDataResult>([&](auto ok, auto err) { noTicket->GetUserData("", {}, ok, err); }).error->httpStatus, 401);
}

// Follows one wallet: 3000 coins at the start, 2000 spent on a pack, 1000 left, which is too
// little for the next purchase. The balls from the pack are then used up.
TEST_F(BackendSuite, CatalogInventoryPurchaseAndConsume) {
    auto c = NewClient();
    Guest(*c, "shopper");
    auto cat = Await<std::vector<CatalogItem>>([&](auto ok, auto err) { c->GetCatalogItems("v1", ok, err); });
    ASSERT_TRUE(cat.ok());
    // Points into the catalog vector, so the result that holds the vector has to stay alive and
    // unchanged while the pointer is in use.
    const CatalogItem* ball = nullptr;
    for (const auto& i : *cat.value)
        if (i.ItemId == "Ball-T1-0001000") ball = &i;
    ASSERT_NE(ball, nullptr);
    // CustomData arrives as text that is itself JSON and needs its own parse.
    EXPECT_EQ(json::parse(ball->CustomData)["DefaultBall"], "DefaultBall");
    EXPECT_EQ(Await<std::vector<CatalogItem>>([&](auto ok, auto err) { c->GetCatalogItems("v9", ok, err); }).code(), 1105);

    auto inv = Await<InventoryResult>([&](auto ok, auto err) { c->GetUserInventory(ok, err); });
    ASSERT_EQ(inv.value->Inventory.size(), 2u);  // the default ball and driver
    EXPECT_EQ(inv.value->VirtualCurrency.at("GC"), 3000);

    const std::string pack = "Bundle-Ball-T2-0010000-10-0000200";
    // The client sends the price it believes in. One coin off the real 2000 is refused with 1112,
    // so a client with a stale or altered price cannot buy.
    EXPECT_EQ(Await<std::vector<ItemInstance>>([&](auto ok, auto err) { c->PurchaseItem(pack, "GC", 1999, "v1", ok, err); }).code(), 1112);
    auto bought = Await<std::vector<ItemInstance>>([&](auto ok, auto err) { c->PurchaseItem(pack, "GC", 2000, "v1", ok, err); });
    ASSERT_TRUE(bought.ok());
    // The reply lists the pack and what came out of it, so the ball stack is searched for by item
    // id. Its instance id is what the consume calls below need.
    const ItemInstance* sniper = nullptr;
    for (const auto& i : *bought.value)
        if (i.ItemId == "Ball-T2-0010000") sniper = &i;
    ASSERT_NE(sniper, nullptr);
    // The stack is new, so the uses it has and the uses just added are both 10. Buying onto an
    // existing stack would make the two differ.
    EXPECT_EQ(sniper->RemainingUses, 10);
    EXPECT_EQ(sniper->UsesIncrementedBy, 10);
    EXPECT_EQ(bought.value->front().BundleContents.size(), 10u);  // the pack itself comes first
    // After the first purchase 1000 coins are left, so a price of 5000 fails for lack of funds
    // with code 1059.
    auto funds = Await<std::vector<ItemInstance>>([&](auto ok, auto err) {
        c->PurchaseItem("Bundle-Ball-T2-0010000-40-0000202", "GC", 5000, "v1", ok, err);
    });
    EXPECT_EQ(funds.code(), 1059);

    // Ten uses less one leaves 9. Asking for 10 is then refused as a whole with 1111 and takes
    // nothing, which is why consuming exactly 9 afterwards still succeeds and ends at 0.
    auto used = Await<ConsumeItemResult>([&](auto ok, auto err) { c->ConsumeItem(sniper->ItemInstanceId, 1, ok, err); });
    EXPECT_EQ(used.value->RemainingUses, 9);
    EXPECT_EQ(Await<ConsumeItemResult>([&](auto ok, auto err) { c->ConsumeItem(sniper->ItemInstanceId, 10, ok, err); }).code(), 1111);
    EXPECT_EQ(Await<ConsumeItemResult>([&](auto ok, auto err) { c->ConsumeItem(sniper->ItemInstanceId, 9, ok, err); }).value->RemainingUses, 0);
    auto after = Await<InventoryResult>([&](auto ok, auto err) { c->GetUserInventory(ok, err); });
    EXPECT_EQ(after.value->Inventory.size(), 2u);  // the used-up stack is gone
    // What remains is the default ball and driver. The default ball cannot be used up: even a
    // single use is refused, with the same code as asking for too many.
    for (const auto& i : after.value->Inventory) {
        if (i.ItemClass != "ball") continue;
        EXPECT_EQ(Await<ConsumeItemResult>([&](auto ok, auto err) { c->ConsumeItem(i.ItemInstanceId, 1, ok, err); }).code(), 1111);
    }
}

// Every script function answers, with the fields the client reads present on "ok".
TEST_F(BackendSuite, EveryScriptFunctionAnswers) {
    // The stopped clock makes the cooldown rows certain: no time passes between a claim and its
    // repeat, so the second must answer "errortime".
    SetClock("2031-01-01T10:00:00.000Z");
    auto c = NewClient(), o = NewClient();
    LoginResult me = Guest(*c, "scripts"), other = Guest(*o, "scripts-opponent");
    // One row is one script call with its expected verdict and the reply fields that must exist.
    // The rows run in order on one player and build on each other: "AddRewardPoint" is "not won"
    // before the match rows and "ok" after the win. A row with an empty function name moves the
    // clock instead of calling a script. Reordering or removing rows can therefore change the
    // verdicts of later ones.
    struct Case {
        std::string fn;
        json params;
        std::string result;
        std::vector<std::string> fields;
    } cases[] = {
        {"GetShopItemList", {{"catalogversion", "v1"}}, "ok", {"action", "data"}},
        {"GetRewardBox", {{"Box", "FreeBox"}, {"catalogversion", "v1"}}, "ok", {"action", "userData", "rewardbox"}},
        {"GetRewardBox", {{"Box", "FreeBox"}, {"catalogversion", "v1"}}, "errortime", {"action", "userData"}},
        {"GetRewardBox", {{"Box", "RewardPointBox"}, {"catalogversion", "v1"}}, "errorcount", {"action", "userData"}},
        {"GetRewardBox", {{"Box", "TutorialBox"}, {"Count", 1}, {"catalogversion", "v1"}}, "ok", {"action", "count", "userData", "rewardbox"}},
        {"GetRewardBox", {{"Box", "TutorialBox"}, {"Count", 1}, {"catalogversion", "v1"}}, "errortime", {"count"}},
        {"GetRewardBox", {{"Box", "MovingBalloonBox"}, {"Count", -1}, {"catalogversion", "v1"}}, "ok", {"count", "userData"}},
        {"GetRewardBox", {{"Box", "MovingBalloonBox"}, {"Count", 2}, {"catalogversion", "v1"}}, "ok", {"count", "userData", "rewardbox"}},
        {"GetRewardBox", {{"Box", "CrossingRiverBox"}, {"Count", 2}, {"catalogversion", "v1"}}, "errortime", {"count"}},
        {"GetRewardBox", {{"Box", "AdMovieBox"}, {"Count", 1}, {"catalogversion", "v1"}}, "ok", {"count", "userData", "rewardbox"}},
        {"GetSingleRewardCoin", {{"Label", "EasyWarmUp"}, {"Count", -1}}, "ok", {"coin", "action", "userData"}},
        {"GetSingleRewardCoin", {{"Label", "EasyWarmUp"}, {"Count", 3}}, "ok", {"coin", "action", "userData"}},
        {"UpdateShotOutTime", {{"Label", "MovingBalloonBox"}, {"Count", 1}}, "ok", {"action", "userData"}},
        {"RewardBox", {{"condition", "Add"}, {"catalogversion", "v1"}}, "not won", {"userData"}},
        {"RewardBox", {{"condition", "Unlock"}, {"index", 0}, {"catalogversion", "v1"}}, "errorstate", {"userData"}},
        {"AddRewardPoint", nullptr, "not won", {"userData"}},
        {"BuyShopVirtualCurrency", {{"range", ""}, {"bundleItemId", "Bundle-Currency-COIN-0000003-2000-0000900"}, {"catalogversion", "v1"}}, "ok", {"data"}},
        {"BuyShopEvaluateRandom", {{"range", "BALLCARD-1"}, {"bundleItemId", "Bundle-Ball-T2-0010000-10-0000200"}, {"catalogversion", "v1"}}, "ok", {"data"}},
        {"ItemUpgrade", {{"upgradeItemId", "Driver-T1-0001000"}, {"catalogversion", "v1"}}, "ok", {"data"}},
        {"UpdateOtherPlayInfo", {{"OtherBackendId", other.BackendId}, {"OtherPlayerScore", 1000}, {"MapName", "Rookie"}}, "ok", {"coin"}},
        {"PayToEntryFee", {{"MapName", "Rookie"}}, "ok", {"coin", "score"}},
        {"DisconnectReward", {{"MapName", "Rookie"}}, "ok", {"coin", "score"}},
        {"UpdateOtherPlayInfo", {{"OtherBackendId", "AIPlayer"}, {"OtherPlayerScore", 960}, {"MapName", "Rookie"}}, "ok", {"coin"}},
        {"PayToEntryFee", {{"MapName", "Rookie"}}, "ok", {"coin", "score"}},
        {"", {{"Utc", "2031-01-01T10:00:30.000Z"}}, "", {}},  // the shortest game against the computer has passed
        {"GetReward", {{"Win", true}, {"MapName", "Rookie"}, {"catalogversion", "v1"}}, "ok", {"coin", "score", "otherScore", "userData"}},
        {"GetRewardCoin", {{"Win", true}, {"MapName", "Rookie"}, {"catalogversion", "v1"}}, "ok", {"coin", "score", "otherScore"}},
        {"ReturnEntryFee", {{"MapName", "Rookie"}}, "ok", {"coin", "score"}},
        {"AddRewardPoint", nullptr, "ok", {"userData"}},
        {"UpdateOtherPlayerScore", {{"Score", 1200}}, "ok", {}},
        {"UpdatePlayerState", {{"State", "Matched"}}, "ok", {}},
        {"UpdateState", {{"State", "Play"}}, "ok", {}},
        {"UpdateStateAndData", {{"State", "Play"}, {"SyncData", R"({"keys":["Turn"],"values":["2"]})"}}, "ok", {}},
        {"UpdateSyncData", {{"SyncData", R"({"keys":["Turn"],"values":["3"]})"}}, "ok", {}},
        {"UpdateSyncDataDic", {{"Data", R"({"keys":[],"values":[]})"}}, "ok", {}},
        {"GetSyncData", {{"BackendId", me.BackendId}}, "ok", {"data"}},
        {"GetOtherPlayerState", {{"BackendId", me.BackendId}}, "ok", {"state"}},
        {"UpdateGradeLeaderboard", nullptr, "ok", {}},
    };
    // The ItemUpgrade row takes the ten Rookie cards that the tutorial box row gave.
    for (const auto& k : cases) {
        // The clock row lies between paying the fee and claiming the win, because a win against
        // the computer claimed too early is refused.
        if (k.fn.empty()) {
            SetClock(k.params["Utc"].get<std::string>().c_str());
            continue;
        }
        ExecuteScriptResult r = Script(*c, k.fn, k.params);
        // A script can fail inside a call that itself succeeded, so this is checked apart from the
        // call's own error.
        EXPECT_FALSE(r.Error.has_value()) << k.fn;
        // Most functions put their verdict at the top level, but some shop functions nest it in
        // "data", and the nested one then wins. GetSyncData is left out because its "data" holds
        // the player's own synchronised values, where a "result" would not be a verdict.
        std::string verdict = r.Text("result");
        if (r.Has("data") && r.Json("data").is_object() && r.Json("data").contains("result") && k.fn != "GetSyncData")
            verdict = r.Json("data")["result"];  // the shop functions' verdict
        EXPECT_EQ(verdict, k.result) << k.fn << " " << k.params.dump() << " -> " << r.FunctionResult.dump();
        // Checked for refusals too: an "errortime" reply, for example, still has to carry the
        // count or user data its row lists.
        for (const auto& f : k.fields) EXPECT_TRUE(r.Has(f)) << k.fn << " lacks " << f;
    }
    // The later "UpdateState" row set "Play", yet this still reads "Matched": the two functions
    // write separate values.
    EXPECT_EQ(Script(*c, "GetOtherPlayerState", {{"BackendId", me.BackendId}}).Text("state"), "Matched");
    // The last sync row sent empty lists, and the turn is still "3", so an update with no keys
    // leaves stored values alone. This reader was named as the player's opponent in an earlier
    // row.
    EXPECT_EQ(Script(*o, "GetSyncData", {{"BackendId", me.BackendId}}).Json("data")["values"][0], "3");
    // An unknown function fails the call itself with 404, unlike a refusal, which comes back as a
    // verdict in a successful reply.
    auto unknown = Await<ExecuteScriptResult>([&](auto ok, auto err) { c->ExecuteScript("NoSuchFunction", nullptr, true, ok, err); });
    EXPECT_EQ(unknown.error->httpStatus, 404);
    // This player was not in a match with the owner of the data, so the same read that the
    // opponent may make is refused with 403.
    auto stranger = NewClient();
    Guest(*stranger, "scripts-stranger");
    auto peek = Await<ExecuteScriptResult>([&](auto ok, auto err) {
        stranger->ExecuteScript("GetSyncData", {{"BackendId", me.BackendId}}, true, ok, err);
    });
    EXPECT_EQ(peek.error->httpStatus, 403);
}

// Checks the edges of two kinds of timer. The clock runs from 11:00 to 10:00 the next day, 23
// hours, so the one login made at the start stays valid throughout.
TEST_F(BackendSuite, TimersFollowTheInjectedClock) {
    // Sessions last a day of the server's clock: log in after moving it.
    SetClock("2030-05-01T11:00:00.000Z");
    auto c = NewClient();
    Guest(*c, "timers");
    // Each call is a real claim, not a query: an "ok" takes the box and starts the next wait, so
    // the order of the checks matters.
    auto free = [&] { return Script(*c, "GetRewardBox", {{"Box", "FreeBox"}, {"catalogversion", "v1"}}).Text("result"); };
    EXPECT_EQ(free(), "ok");
    // The box comes back by time of day, at noon and at midnight, not a fixed span after the last
    // claim. Claimed at 11:00:00, it is refused at 12:00:00 and granted at 12:00:01.
    SetClock("2030-05-01T11:59:59.000Z");
    EXPECT_EQ(free(), "errortime");
    SetClock("2030-05-01T12:00:00.000Z");
    EXPECT_EQ(free(), "errortime");
    SetClock("2030-05-01T12:00:01.000Z");
    EXPECT_EQ(free(), "ok");
    // The claim just after noon holds until midnight. Again the exact hour is still refused, and
    // one second later the box is granted.
    SetClock("2030-05-01T23:59:59.000Z");
    EXPECT_EQ(free(), "errortime");
    SetClock("2030-05-02T00:00:00.000Z");
    EXPECT_EQ(free(), "errortime");
    SetClock("2030-05-02T00:00:01.000Z");
    EXPECT_EQ(free(), "ok");

    // A map's reward timer: ready again exactly at its stored time, not a millisecond before.
    auto river = [&](int count) {
        // A count of -1 is the reset that comes before a claim; a positive count is the claim
        // itself.
        return Script(*c, "GetRewardBox", {{"Box", "CrossingRiverBox"}, {"Count", count}, {"catalogversion", "v1"}});
    };
    SetClock("2030-05-02T08:00:00.000Z");
    auto reset = river(-1);
    // The reset at 08:00 stores the next ready time two hours ahead, as text in the player's data.
    EXPECT_EQ(reset.Json("userData")["Data"]["CrossingRiverBox-UpdateTime"]["Value"], "2030-05-02T10:00:00.000Z");
    EXPECT_EQ(river(1).Int("count"), 1);
    SetClock("2030-05-02T09:59:59.999Z");
    // Within the cooldown the reset is answered, the claim grants nothing, and a second claim
    // without its reset is refused.
    EXPECT_EQ(river(-1).Text("result"), "ok");
    // The verdict alone would mislead here: it is "ok" although nothing was granted, and just the
    // count of 0 shows that.
    auto empty = river(1);
    EXPECT_EQ(empty.Text("result"), "ok");
    EXPECT_EQ(empty.Int("count"), 0);
    EXPECT_EQ(river(1).Text("result"), "errortime");
    SetClock("2030-05-02T10:00:00.000Z");
    EXPECT_EQ(river(-1).Text("result"), "ok");
}

// Fifteen players post rising values, so the expected order is the reverse of their index. The
// player with index 14 leads with 100000 + 14 * 10 = 100140, and the player with index 0 comes
// last with 100000.
TEST_F(BackendSuite, LeaderboardsTopAroundAndFriends) {
    std::vector<std::unique_ptr<BackendClient>> players;
    std::vector<std::string> ids;
    for (int i = 0; i < 15; ++i) {
        players.push_back(NewClient());
        // Each player names "lb0" as a friend at sign-in, which makes lb0 the hub: it has many
        // friends, and each of the others has just that one.
        auto t = Await<SignInResult>([&](auto ok, auto err) {
            players.back()->SocialSignIn("lb" + std::to_string(i), "pw-lb", "", {"lb0"}, ok, err);
        });
        auto l = Await<LoginResult>([&](auto ok, auto err) { players.back()->LoginWithSocial(t.value->Token, true, false, ok, err); });
        ids.push_back(l.value->BackendId);
        LoseToComputer(*players.back());  // statistics come with a finished match
        ASSERT_TRUE(AwaitDone([&](auto ok, auto err) {
                        players.back()->UpdatePlayerStatistics({{"best", 100000 + i * 10}}, ok, err);
                    }).ok());
    }
    // One update per match; and a lower value does not replace a better best.
    EXPECT_FALSE(AwaitDone([&](auto ok, auto err) { players[14]->UpdatePlayerStatistics({{"best", 5}}, ok, err); }).ok());
    // The second match earns the right to one more update. The server accepts the value 5, but the
    // leaderboard read next still shows 100140 for this player.
    LoseToComputer(*players[14]);
    ASSERT_TRUE(AwaitDone([&](auto ok, auto err) { players[14]->UpdatePlayerStatistics({{"best", 5}}, ok, err); }).ok());
    // Starts at position 0 and asks for ten of the fifteen; positions count from zero.
    auto top = Await<std::vector<LeaderboardEntry>>([&](auto ok, auto err) { players[0]->GetLeaderboard("best", 0, 10, ok, err); });
    ASSERT_EQ(top.value->size(), 10u);
    EXPECT_EQ(top.value->front().BackendId, ids[14]);
    EXPECT_EQ(top.value->front().StatValue, 100140);
    EXPECT_EQ(top.value->front().Position, 0);
    ASSERT_TRUE(top.value->front().Profile.has_value());
    // The lowest player has nobody below, so the window is filled from above and still holds five
    // entries, with the player at the end.
    auto around = Await<std::vector<LeaderboardEntry>>([&](auto ok, auto err) { players[0]->GetLeaderboardAroundPlayer("best", 5, ok, err); });
    ASSERT_EQ(around.value->size(), 5u);
    EXPECT_EQ(around.value->back().BackendId, ids[0]);  // the lowest of all stands last
    // Fourteen others named lb0, so friendship counts in both directions, and lb0 naming itself
    // adds nothing.
    auto friends = Await<std::vector<FriendInfo>>([&](auto ok, auto err) { players[0]->GetFriendsList(true, ok, err); });
    EXPECT_EQ(friends.value->size(), 14u);
    // The limit of 50 is far above what exists. The player's own entry is part of the friend board
    // and leads with 100030 against 100000.
    auto fb = Await<std::vector<LeaderboardEntry>>([&](auto ok, auto err) { players[3]->GetFriendLeaderboard("best", 0, 50, ok, err); });
    ASSERT_EQ(fb.value->size(), 2u);  // lb3 and its one friend lb0
    EXPECT_EQ(fb.value->front().BackendId, ids[3]);
    // Both players on this board lost one match from 1000 points, so both stand at 966 and the
    // check holds whichever is listed first.
    auto grade = Await<std::vector<LeaderboardEntry>>([&](auto ok, auto err) { players[3]->GetFriendLeaderboardAroundPlayer("grade", 11, ok, err); });
    EXPECT_EQ(grade.value->size(), 2u);
    EXPECT_EQ(grade.value->front().StatValue, 966);  // one loss to a computer 40 below: d = -3, 33 becomes 34
}

// A player owns a shared group that serves as a mailbox. A friend who was added as a member can
// write an invitation to it, while a player who was not added cannot.
TEST_F(BackendSuite, FriendMatchMailbox) {
    auto a = NewClient(), b = NewClient(), x = NewClient();
    // Signs in with a friend list, then logs in and returns the new player's id. The result is
    // read without a check, so a failed login would end the test here.
    auto sign = [&](BackendClient& c, const char* user, std::vector<std::string> friends) {
        auto t = Await<SignInResult>([&](auto ok, auto err) { c.SocialSignIn(user, "pw-mail", "", friends, ok, err); });
        return Await<LoginResult>([&](auto ok, auto err) { c.LoginWithSocial(t.value->Token, true, true, ok, err); }).value->BackendId;
    };
    // The first player names "mail-b" before that user has signed in; the friend list read further
    // down shows that the friendship is found all the same.
    std::string ida = sign(*a, "mail-a", {"mail-b"}), idb = sign(*b, "mail-b", {}), idx = sign(*x, "mail-x", {});
    const std::string group = ida + "_MatchRequest";
    EXPECT_TRUE(AwaitDone([&](auto ok, auto err) { a->CreateSharedGroup(group, ok, err); }).ok());
    // A group name can be taken once. Creating it again gives 1088, even for its owner.
    EXPECT_EQ(AwaitDone([&](auto ok, auto err) { a->CreateSharedGroup(group, ok, err); }).code(), 1088);
    // The flag asks for the member list, and the creator is a member from the start. The later
    // read passes false and gets an empty list although the group has two members by then.
    auto members = Await<SharedGroupDataResult>([&](auto ok, auto err) { a->GetSharedGroupData(group, {}, true, ok, err); });
    EXPECT_EQ(members.value->Members, std::vector<std::string>{ida});
    auto friends = Await<std::vector<FriendInfo>>([&](auto ok, auto err) { a->GetFriendsList(true, ok, err); });
    ASSERT_EQ(friends.value->size(), 1u);
    EXPECT_EQ(friends.value->front().FriendBackendId, idb);
    // Membership is what gives the friend the right to write, so this has to come before the
    // friend's update.
    EXPECT_TRUE(AwaitDone([&](auto ok, auto err) { a->AddSharedGroupMembers(group, {idb}, ok, err); }).ok());
    EXPECT_TRUE(AwaitDone([&](auto ok, auto err) { a->UpdateSharedGroupData(group, {{"MatchRequest", ""}}, ok, err); }).ok());
    // The friend writes an invitation; a stranger may not.
    EXPECT_TRUE(AwaitDone([&](auto ok, auto err) { b->UpdateSharedGroupData(group, {{"MatchRequest", idb + "-Bee"}}, ok, err); }).ok());
    EXPECT_EQ(AwaitDone([&](auto ok, auto err) { x->UpdateSharedGroupData(group, {{"MatchRequest", idx + "-X"}}, ok, err); }).error->httpStatus, 403);
    auto mail = Await<SharedGroupDataResult>([&](auto ok, auto err) { a->GetSharedGroupData(group, {"MatchRequest"}, false, ok, err); });
    // Read after the stranger's refused attempt, so it also shows that the attempt did not
    // overwrite the invitation.
    EXPECT_EQ(mail.value->Data.at("MatchRequest").Value, idb + "-Bee");
    EXPECT_TRUE(mail.value->Members.empty());
    // Adding an id that belongs to no player fails with 1001, the code that an unknown device gets
    // at login.
    EXPECT_EQ(AwaitDone([&](auto ok, auto err) { a->AddSharedGroupMembers(group, {"NOSUCHPLAYER"}, ok, err); }).code(), 1001);
}

// Settlement of matches between two clients, with the server's clock stopped so that a claim
// waits until the test moves it on.
class Settlement : public BackendSuite {
protected:
    // One player of a match: the client that holds the session, and the id the other side needs to
    // name this player as its opponent.
    struct Side {
        std::unique_ptr<BackendClient> c;
        std::string id;
    };
    // Two new players paired on "Pro" with both fees paid.
    std::pair<Side, Side> Pair(const std::string& name) {
        // New accounts start with 3000 coins and a score of 1000, so the balances in the tests can
        // be worked out from fixed numbers.
        Side a{NewClient(), ""}, b{NewClient(), ""};
        a.id = Guest(*a.c, name + "-a").BackendId;
        b.id = Guest(*b.c, name + "-b").BackendId;
        // Runs once from each player's view, because both must name the other and pay. The
        // opponent is named first, as it gives the fee a match to belong to. After the 500 fee
        // each has 2500, and the pot is 1000.
        for (auto [me, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
            Script(*me->c, "UpdateOtherPlayInfo", {{"OtherBackendId", other->id}, {"OtherPlayerScore", 1000}, {"MapName", "Pro"}});
            EXPECT_EQ(Script(*me->c, "PayToEntryFee", {{"MapName", "Pro"}}).Int("coin"), -500);
        }
        return {std::move(a), std::move(b)};
    }
    // Sends a claim without waiting; `out` gets its reply.
    void ClaimAsync(BackendClient& c, bool win, std::optional<ExecuteScriptResult>& out) {
        // Returns at once, and the reply is stored when the main-thread queue is next drained.
        // Since `out` is held by reference, it must outlive the reply. A refused claim counts as a
        // test failure.
        c.ExecuteScript("GetRewardCoin", {{"Win", win}, {"MapName", "Pro"}, {"catalogversion", "v1"}}, true,
                        [&out](const ExecuteScriptResult& r) { out = r; },
                        [](const BackendError& e) { ADD_FAILURE() << e.Report(); });
    }
};

// Plays the four combinations of two claims. Claims that agree on a winner give that player the
// pot of 1000; claims that contradict each other return 500 to both.
TEST_F(Settlement, BothClaimsDecideTheMatchAndBothClaimersHearTheirCoins) {
    SetClock("2031-02-01T10:00:00.000Z");
    // The first pair holds the claims, the second the coins told in each reply, the third the
    // final balances. With false and true, the first player stays at 2500 and the second gets 2500
    // + 1000 = 3500.
    struct Case {
        bool a, b;
        int64_t coinA, coinB, coinsA, coinsB;
    } cases[] = {
        {true, true, 500, 500, 3000, 3000},  // two wins: a draw, fees back
        {false, true, 0, 1000, 2500, 3500},
        {true, false, 1000, 0, 3500, 2500},
        {false, false, 500, 500, 3000, 3000},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(n);
        // The running number gives each round new device names and so new players with full
        // wallets; reused names would carry over coins from the round before.
        auto [a, b] = Pair("both-" + std::to_string(n++));
        std::optional<ExecuteScriptResult> first, second;
        ClaimAsync(*a.c, k.a, first);
        // With the server's clock stopped the wait cannot run out, so a reply here would mean that
        // the server decided on one claim alone. The 0.3 seconds are real time.
        EXPECT_FALSE(Pump([&] { return first.has_value(); }, 0.3)) << "the first claim did not wait";
        ClaimAsync(*b.c, k.b, second);
        ASSERT_TRUE(Pump([&] { return first && second; }));
        // Replies and balances are checked separately, so a payment that is told but not made, or
        // made but not told, is noticed.
        EXPECT_EQ(first->Int("coin"), k.coinA);
        EXPECT_EQ(second->Int("coin"), k.coinB);
        EXPECT_EQ(Coins(*a.c), k.coinsA);
        EXPECT_EQ(Coins(*b.c), k.coinsB);
        // Settled once: later claims tell the outcome and move nothing.
        EXPECT_EQ(Script(*b.c, "GetRewardCoin", {{"Win", true}, {"MapName", "Pro"}}).Int("coin"), 0);
        EXPECT_EQ(Coins(*b.c), k.coinsB);
    }
}

// The opponent stays silent, and the claim is paid once the server's own wait is over. The clock
// steps place that end after 7 seconds and no later than 9.
TEST_F(Settlement, ALoneClaimIsPaidWhenTheWaitEndsAndNotBefore) {
    SetClock("2031-02-02T10:00:00.000Z");
    auto [a, b] = Pair("lone");
    std::optional<ExecuteScriptResult> claim;
    ClaimAsync(*a.c, true, claim);
    EXPECT_FALSE(Pump([&] { return claim.has_value(); }, 0.5));
    // The balance is read as well as the reply, since coins must not move while the claim is
    // pending: 3000 less the 500 fee.
    EXPECT_EQ(Coins(*a.c), 2500);
    SetClock("2031-02-02T10:00:07.000Z");  // still inside the wait
    EXPECT_FALSE(Pump([&] { return claim.has_value(); }, 0.3));
    EXPECT_EQ(Coins(*a.c), 2500);
    SetClock("2031-02-02T10:00:09.000Z");
    // Moving the clock is enough to release the waiting claim; it is not sent again.
    ASSERT_TRUE(Pump([&] { return claim.has_value(); }));
    EXPECT_EQ(claim->Int("coin"), 1000);
    // The winner's score rises by 34 from 1000, and the coins go from 2500 to 3500. The silent
    // player gets nothing back and stays at 2500.
    EXPECT_EQ(claim->Int("score"), 1034);
    EXPECT_EQ(Coins(*a.c), 3500);
    EXPECT_EQ(Coins(*b.c), 2500);
}

// Sends the same winning claim many times in parallel to show that the pot is paid once and that
// repeats are answered without coins.
TEST_F(Settlement, AHundredIdenticalClaimsAtOnceSettleOnce) {
    SetClock("2031-02-03T10:00:00.000Z");
    auto [a, b] = Pair("hundred");
    std::optional<ExecuteScriptResult> loss;
    // The loss is claimed first and left waiting, so the flood of win claims that follows is what
    // completes the match.
    ClaimAsync(*b.c, false, loss);
    EXPECT_FALSE(Pump([&] { return loss.has_value(); }, 0.3)) << "the loss claim did not wait";
    std::vector<std::unique_ptr<BackendClient>> senders;
    // Ten clients with ten workers each let up to a hundred requests be under way together. They
    // all carry the first player's session ticket, so to the server they are one player repeating
    // a claim.
    for (int i = 0; i < 10; ++i) {
        engine::backend::ClientSettings s;
        s.port = server->Port();
        s.workers = 10;
        senders.push_back(std::make_unique<BackendClient>(s));
        senders.back()->SetSessionTicket(a.c->SessionTicket());
    }
    // Both counters change in reply callbacks, which run on this thread while the queue is
    // drained, so they need no lock.
    int answered = 0;
    int64_t told = 0;
    for (auto& c : senders)
        for (int i = 0; i < 10; ++i)
            c->ExecuteScript("GetRewardCoin", {{"Win", true}, {"MapName", "Pro"}}, true,
                             [&](const ExecuteScriptResult& r) { told += r.Int("coin"), ++answered; },
                             [&](const BackendError& e) { ADD_FAILURE() << e.Report(), ++answered; });
    // An error counts as answered too, so a refused claim fails the test directly instead of
    // leaving this wait to time out.
    ASSERT_TRUE(Pump([&] { return answered == 100 && loss.has_value(); }));
    EXPECT_EQ(told, 1000);  // the pot, told to exactly one reply
    EXPECT_EQ(loss->Int("coin"), 0);
    // Balances confirm what the replies said: 2500 + 1000 for the winner, and the loser's 2500
    // unchanged.
    EXPECT_EQ(Coins(*a.c), 3500);
    EXPECT_EQ(Coins(*b.c), 2500);
}

// On this map the fee is the player's whole balance: 3000 for a new player, which leaves 0 after
// paying. A win over the computer must not be accepted before a game could have been played.
TEST_F(Settlement, AnAllInWinAgainstTheComputerClaimedAtOnceIsRefused) {
    SetClock("2031-02-04T10:00:00.000Z");
    auto c = NewClient();
    Guest(*c, "all-in");
    EXPECT_EQ(Script(*c, "UpdateOtherPlayInfo", {{"OtherBackendId", "AIPlayer"}, {"OtherPlayerScore", 950}, {"MapName", "All In"}}).Int("coin"), 3000);
    EXPECT_EQ(Script(*c, "PayToEntryFee", {{"MapName", "All In"}}).Int("coin"), -3000);
    // Calls the client directly because the Script helper would report the expected refusal as a
    // test failure.
    auto claim = [&] {
        return Await<ExecuteScriptResult>([&](auto ok, auto err) {
            c->ExecuteScript("GetRewardCoin", {{"Win", true}, {"MapName", "All In"}}, true, ok, err);
        });
    };
    auto refused = claim();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error->httpStatus, 403);
    // The refusal leaves the match open: nothing is paid, and the fee is still in the pot for the
    // later claim.
    EXPECT_EQ(Coins(*c), 0);
    // The same claim is now accepted, 20 seconds of server time after the fee. It pays 6000, twice
    // the fee of 3000.
    SetClock("2031-02-04T10:00:20.000Z");  // a whole game later
    auto paid = claim();
    ASSERT_TRUE(paid.ok());
    EXPECT_EQ(paid.value->Int("coin"), 6000);
    EXPECT_EQ(Coins(*c), 6000);
    // "All In 2" is a match map of the server too.
    EXPECT_EQ(Script(*c, "UpdateOtherPlayInfo", {{"OtherBackendId", "AIPlayer"}, {"OtherPlayerScore", 1000}, {"MapName", "All In 2"}}).Int("coin"), 6000);
}

}  // namespace
}  // namespace golf::backend::test
