/*
 * Runs the game backend in process, against a SQLite file, and checks accounts, purchases, reward
 * boxes, matches, leaderboards and schema upgrades by their replies and by the state read back
 * afterwards. Requests go in by operation name with a JSON body and a session ticket; game actions
 * go through "ExecuteScript", whose result often carries further JSON as text. The fixture's clock
 * and economy are shared by a test's players, so results depend on the order of time changes and
 * calls. Tests that edit the database directly first destroy the backend, change the file through
 * their own connection, then reopen it. Fixtures that alter the economy do so before the base
 * setup runs.
 */
#include <sqlite3.h>

#include "tests/services/backend/TestBackend.h"

namespace golf::backend::test {
namespace {

using nlohmann::json;

// Destroying the backend and opening it again on the same path shows that the account lives in the
// file and not in memory. The login after that must find the same id and must not report a new
// account.
TEST_F(BackendFixture, AccountsSurviveAReopenAndTheSchemaVersionIsChecked) {
    Player p = NewPlayer("device-1");
    EXPECT_EQ(p.id.find('-'), std::string::npos);
    EXPECT_EQ(p.id.size(), 16u);
    backend.reset();
    Open();
    auto again = Ok("LoginWithCustomID", {{"CustomId", "device-1"}}, "");
    EXPECT_EQ(again["BackendId"], p.id);
    EXPECT_FALSE(again["NewlyCreated"].get<bool>());
    backend.reset();
    // The test now writes to the file through its own connection, while no backend is open on it.
    // Version 99 is one the backend does not know, so opening must throw instead of working on an
    // unknown table layout.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(Open(), DbError);
}

// The table pairs a request with the HTTP status and the error code it must give. The same player
// sends every row, so a row that wrongly changed something would show in the balance and score
// checks after the loop.
TEST_F(BackendFixture, BadInputGetsAClearErrorAndChangesNothing) {
    Player p = NewPlayer("bad-input");
    int64_t coins = Balance(p, "GC");
    // "withTicket" false sends an empty ticket. "http" is the status of the reply and "code" the
    // finer reason in its body: a misspelt key and a broken JSON text both give 400 but differ in
    // code.
    struct Case {
        const char* op;
        std::string body;
        bool withTicket;
        int http, code;
    } cases[] = {
        {"GetTitleData", "{not json", true, 400, kInvalidRequest},
        {"GetTitleData", "[1,2]", true, 400, kInvalidRequest},
        {"GetTitleData", R"({"Keys":"Score"})", true, 400, kInvalidArguments},
        {"GetTitleData", R"({"Kyes":[]})", true, 400, kInvalidArguments},
        {"GetTitleData", "{}", false, 401, kNotAuthenticated},
        {"NoSuchCall", "{}", true, 404, kUnknownOperation},
        {"PurchaseItem", R"({"ItemId":"Bundle-Ball-T2-0010000-10-0000200","VirtualCurrency":"GC","Price":"2000"})", true, 400, kInvalidArguments},
        {"PurchaseItem", R"({"ItemId":"Nope","VirtualCurrency":"GC","Price":2000})", true, 404, kItemNotFound},
        {"ExecuteScript", R"({"FunctionName":"NoSuchFunction"})", true, 404, kUnknownFunction},
        {"ExecuteScript", R"({"FunctionName":"RewardBox","FunctionParameter":{"condition":"Open","index":9}})", true, 400, kInvalidArguments},
        {"ExecuteScript", R"({"FunctionName":"GetRewardBox","FunctionParameter":{"Box":"FreeBox","extra":1}})", true, 400, kInvalidArguments},
        {"ExecuteScript", R"({"FunctionName":"GetRewardCoin","FunctionParameter":{"Win":"yes","MapName":"Pro"}})", true, 400, kInvalidArguments},
        {"UpdateUserData", R"({"Data":{"Score":"99999"},"Permission":"Public"})", true, 403, kNotAuthorized},
        {"UpdatePlayerStatistics", R"({"Statistics":[{"StatisticName":"grade","Value":5000}]})", true, 400, kInvalidArguments},
        {"GetTitleData", std::string(Backend::kMaxBody + 10, ' '), true, 413, kRequestTooLarge},
    };
    // The requests go straight to Handle with the body as raw text, because several bodies are not
    // valid JSON. The last one is only spaces, 10 bytes over the limit: it must give 413 and not a
    // parse error, so the size has to be tested before the parsing.
    for (const auto& c : cases) {
        Reply r = backend->Handle(c.op, c.withTicket ? p.ticket : "", "", c.body);
        EXPECT_EQ(r.http, c.http) << c.op << " " << c.body.substr(0, 80);
        EXPECT_EQ(ErrorCode(r), c.code) << c.op << " " << r.body.dump();
        EXPECT_TRUE(r.body["error"]["message"].is_string());
    }
    // The rows include refused purchases and an attempt to write "Score". Unchanged coins and a
    // score still at 1000 show that the refusals came before any write.
    EXPECT_EQ(Balance(p, "GC"), coins);
    EXPECT_EQ(Ok("GetUserData", json::object(), p.ticket)["Data"]["Score"]["Value"], "1000");
    // A ticket that is present but unknown gets the same code as the missing ticket in the table.
    EXPECT_EQ(ErrorCode(Raw("GetTitleData", json::object(), "not-a-ticket")), kNotAuthenticated);
}

// The player starts with 3000 coins and the pack costs 2000. Sent twice under "req-1" it is
// charged once, leaving 1000, and both replies are equal. Under "req-2" the same body is a new
// purchase, and 1000 coins no longer cover it.
TEST_F(BackendFixture, ARepeatedRequestIdIsAppliedOnce) {
    Player p = NewPlayer("retry");
    json buy = {{"ItemId", "Bundle-Ball-T2-0010000-10-0000200"}, {"VirtualCurrency", "GC"}, {"Price", 2000}};
    Reply first = Raw("PurchaseItem", buy, p.ticket, "req-1");
    Reply again = Raw("PurchaseItem", buy, p.ticket, "req-1");
    ASSERT_EQ(first.http, 200);
    EXPECT_EQ(first.body, again.body);
    EXPECT_EQ(Balance(p, "GC"), 1000);
    EXPECT_EQ(ErrorCode(Raw("PurchaseItem", buy, p.ticket, "req-2")), kInsufficientFunds);
    EXPECT_EQ(Balance(p, "GC"), 1000);
    auto inv = Ok("GetUserInventory", json::object(), p.ticket)["Inventory"];
    // Starting at 0 makes a missing ball fail the check below. One pack holds 10 uses, so 20 would
    // mean that the repeated request granted a second pack although it was charged once.
    int64_t sniper = 0;
    for (const auto& i : inv)
        if (i["ItemId"] == "Ball-T2-0010000") sniper = i["RemainingUses"];
    EXPECT_EQ(sniper, 10);
}

// The call under test is a warm-up reset (Count -1), which stores a time taken from the clock. A
// replayed reply therefore carries the old time and a newly executed one a later time, which tells
// the two apart.
TEST_F(BackendFixture, TheRequestLogKeepsRepliesForItsTimeOnly) {
    Player p = NewPlayer("retry-late");
    json warm = {{"FunctionName", "GetSingleRewardCoin"}, {"FunctionParameter", {{"Label", "EasyWarmUp"}, {"Count", -1}}}};
    ASSERT_EQ(Raw("ExecuteScript", warm, p.ticket, "warm-1").http, 200);
    Advance(economy.requestLogMs - 1);  // a resend inside the time gets the first reply
    EXPECT_EQ(Raw("ExecuteScript", warm, p.ticket, "warm-1").body, Raw("ExecuteScript", warm, p.ticket, "warm-1").body);
    // Still inside the time, so this is the stored reply of the very first call. It is kept for
    // the comparison after the last millisecond has passed.
    json first = Raw("ExecuteScript", warm, p.ticket, "warm-1").body["data"]["FunctionResult"];
    Advance(1);  // past it, the id is new again: the cooldown has ended, so the timer restarts
    json late = Raw("ExecuteScript", warm, p.ticket, "warm-1").body["data"]["FunctionResult"];
    // Had the log still answered, both texts would be identical. They differ because the reset ran
    // again and wrote a new time.
    EXPECT_NE(Text(first, "userData"), Text(late, "userData"));
}

// The free box's windows as the client computes them: [00:00, 12:00) and [12:00, 24:00) UTC,
// an instant exactly on 00:00:00 or 12:00:00 belonging to the window before.
TEST_F(BackendFixture, FreeBoxWindowsAtTheirBoundaries) {
    // The box is taken at "takenAt" and asked for again at "askedAt"; "result" is the verdict on
    // the second request. The rows show that whole seconds decide: after a box taken at 11:00,
    // 12:00:00.999 is still refused and 12:00:01.000 is accepted.
    struct Case {
        const char* takenAt;
        const char* askedAt;
        const char* result;
    } cases[] = {
        {"2026-03-10T11:00:00.000Z", "2026-03-10T11:59:59.000Z", "errortime"},
        {"2026-03-10T11:00:00.000Z", "2026-03-10T12:00:00.000Z", "errortime"},
        {"2026-03-10T11:00:00.000Z", "2026-03-10T12:00:00.999Z", "errortime"},
        {"2026-03-10T11:00:00.000Z", "2026-03-10T12:00:01.000Z", "ok"},
        {"2026-03-10T23:00:00.000Z", "2026-03-11T00:00:00.000Z", "errortime"},
        {"2026-03-10T23:00:00.000Z", "2026-03-11T00:00:01.000Z", "ok"},
        // Taken on the instant that starts the next window: equal to its start, so not before it.
        {"2026-03-10T12:00:00.000Z", "2026-03-10T12:00:01.000Z", "errortime"},
        {"2026-03-10T12:00:00.000Z", "2026-03-11T00:00:01.000Z", "ok"},
        {"2026-03-10T12:00:01.000Z", "2026-03-10T23:59:59.000Z", "errortime"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each row needs a player who has never taken the box, because the stored time of an
        // earlier row would decide the first request. The counter keeps the custom ids distinct.
        Player p = NewPlayer("free-" + std::to_string(n++));
        // The clock is set outright and can move backwards between rows: one row ends on 11 March
        // and the next begins on 10 March.
        SetTime(c.takenAt);
        ASSERT_EQ(Script(p, "GetRewardBox", {{"Box", "FreeBox"}, {"catalogversion", "v1"}})["result"], "ok");
        SetTime(c.askedAt);
        json r = Script(p, "GetRewardBox", {{"Box", "FreeBox"}, {"catalogversion", "v1"}});
        EXPECT_EQ(r["result"], c.result) << c.takenAt << " -> " << c.askedAt;
        EXPECT_EQ(r["action"], "FreeBox");
        // The stored time moves to the moment of asking only when the box is given. A refusal must
        // leave it at the first taking, or asking too early would push the next box further away.
        std::string stored = Text(r, "userData")["Data"]["FreeBox-UpdateTime"]["Value"];
        EXPECT_EQ(stored, std::string(r["result"] == "ok" ? c.askedAt : c.takenAt));
        // The grant list is present in a refusal too, so a client can read the reply in one way
        // for both verdicts.
        EXPECT_TRUE(Text(r, "rewardbox").contains("ItemGrantResults"));
    }
}

// A map box works in rounds: Count -1 ends a round and permits one claim, and a Count of 0 or more
// is that claim. The test walks through a claim without a reset, a paid round, a round inside the
// cooldown and a round at the exact end of the cooldown.
TEST_F(BackendFixture, MapBoxTimerAndClaim) {
    Player p = NewPlayer("map");
    auto box = [&](int count) {
        return Script(p, "GetRewardBox", {{"Box", "DesertHighwayBox"}, {"Count", count}, {"catalogversion", "v1"}});
    };
    EXPECT_EQ(box(3)["result"], "errortime");  // no round ended yet
    // The reset grants nothing itself, hence count 0. It stores the time at which the box is ready
    // again, 10:00, and the later steps measure against it.
    json reset = box(-1);
    EXPECT_EQ(reset["result"], "ok");
    EXPECT_EQ(reset["count"], 0);
    EXPECT_EQ(Text(reset, "userData")["Data"]["DesertHighwayBox-UpdateTime"]["Value"], "2026-03-10T10:00:00.000Z");
    int64_t coins = Balance(p, "GC");
    json claim = box(4);
    EXPECT_EQ(claim["result"], "ok");
    EXPECT_EQ(claim["count"], 1);
    EXPECT_EQ(Balance(p, "GC"), coins + 1500);  // box 4 of the desert highway: 1500 coins
    EXPECT_EQ(box(4)["result"], "errortime");  // one claim per round
    // One millisecond before the stored time, so the cooldown is still running.
    SetTime("2026-03-10T09:59:59.999Z");
    // A round ended within the cooldown stays playable: its reset and claim are answered, the
    // claim grants nothing and the timer stays where it was.
    json early = box(-1);
    EXPECT_EQ(early["result"], "ok");
    EXPECT_EQ(Text(early, "userData")["Data"]["DesertHighwayBox-UpdateTime"]["Value"], "2026-03-10T10:00:00.000Z");
    // The balance is read again because the paid claim has raised it. The empty claim must answer
    // "ok" and leave this new figure alone.
    coins = Balance(p, "GC");
    json empty = box(4);
    EXPECT_EQ(empty["result"], "ok");
    EXPECT_EQ(empty["count"], 0);
    EXPECT_EQ(Balance(p, "GC"), coins);
    EXPECT_EQ(box(4)["result"], "errortime");  // still one claim per reset
    SetTime("2026-03-10T10:00:00.000Z");  // stored time equal to now: ready
    EXPECT_EQ(box(-1)["result"], "ok");
    // Box 0 is a valid claim that holds nothing: it answers "ok" with count 0 although the
    // cooldown is over.
    json none = box(0);
    EXPECT_EQ(none["result"], "ok");
    EXPECT_EQ(none["count"], 0);
}

// Two timers with similar rules share one clock here. The advert box counts its claims and goes
// back to 0 on Count -1; the warm-up coins need a Count -1 before each claim.
TEST_F(BackendFixture, AdvertBoxCycleAndWarmUpCoins) {
    Player p = NewPlayer("adverts");
    auto ad = [&](int count) { return Script(p, "GetRewardBox", {{"Box", "AdMovieBox"}, {"Count", count}}); };
    json first = ad(1);
    EXPECT_EQ(first["result"], "ok");
    EXPECT_EQ(Text(first, "userData")["Data"]["AdMovieBox-Count"]["Value"], "1");
    EXPECT_EQ(ad(1)["result"], "errortime");  // the short wait between two
    // One millisecond past five minutes after eight. This odd millisecond reappears in the times
    // expected below, which shows that they are computed from the clock without rounding.
    SetTime("2026-03-10T08:05:00.001Z");
    EXPECT_EQ(ad(1)["result"], "ok");
    // Count -1 ends the cycle: the counter drops to 0 and the next advert is put off by four
    // hours, from 08:05:00.001 to 12:05:00.001, in place of the short wait.
    json declined = ad(-1);
    EXPECT_EQ(Text(declined, "userData")["Data"]["AdMovieBox-Count"]["Value"], "0");
    EXPECT_EQ(Text(declined, "userData")["Data"]["AdMovieBox-UpdateTime"]["Value"], "2026-03-10T12:05:00.001Z");

    // Count -1 stands for a new game and pays nothing; a positive Count claims the coins for it.
    // Without a reset first, the claim gets "errortime".
    auto warm = [&](int count) { return Script(p, "GetSingleRewardCoin", {{"Label", "EasyWarmUp"}, {"Count", count}}); };
    EXPECT_EQ(warm(2)["result"], "errortime");
    EXPECT_EQ(warm(-1)["coin"], 0);
    int64_t coins = Balance(p, "GC");
    // Count 2 pays 30 coins, both in the reply and in the balance. The stored time is ten minutes
    // after the clock, 08:15:00.001, and until then a further game earns nothing.
    json paid = warm(2);
    EXPECT_EQ(paid["result"], "ok");
    EXPECT_EQ(paid["coin"], 30);
    EXPECT_EQ(Balance(p, "GC"), coins + 30);
    EXPECT_EQ(ArgStr(Text(paid, "userData")["Data"]["EasyWarmUp-UpdateTime"], "Value"), "2026-03-10T08:15:00.001Z");
    // Within the warm-up's cooldown a new game's reset is answered and its claim pays nothing.
    EXPECT_EQ(warm(-1)["result"], "ok");
    // The unpaid claim uses up its reset although it pays 0 coins, so the identical claim after it
    // is refused.
    const int64_t before = Balance(p, "GC");
    json unpaid = warm(3);
    EXPECT_EQ(unpaid["result"], "ok");
    EXPECT_EQ(unpaid["coin"], 0);
    EXPECT_EQ(Balance(p, "GC"), before);
    EXPECT_EQ(warm(3)["result"], "errortime");  // a claim without its reset
}

// Both players begin with 3000 coins and score 1000 and pay a fee of 500, which leaves 2500 each.
// A decided match adds the pot of 1000 to the winner, giving 3500 and 2500; a draw returns 500 to
// each, giving 3000 and 3000 with the scores untouched.
TEST_F(BackendFixture, AMatchSettlesOnBothClaimsOnceAndTellsEveryPayee) {
    // claim of A first, then of B ("" = none: the wait ends); what each player's coins and score
    // end at. A draw claim is the drawn game's "ReturnEntryFee".
    struct Case {
        // "a" and "b" are what the two players report, which need not agree. The other fields are
        // the final state, so the table also fixes how contradicting reports are resolved.
        const char* a;
        const char* b;
        int64_t coinsA, coinsB, scoreA, scoreB;
    } cases[] = {
        {"win", "loss", 3500, 2500, 1034, 970},
        {"loss", "win", 2500, 3500, 970, 1034},
        {"win", "win", 3000, 3000, 1000, 1000},  // contested: a draw
        {"loss", "loss", 3000, 3000, 1000, 1000},
        {"draw", "loss", 3000, 3000, 1000, 1000},
        {"win", "draw", 3000, 3000, 1000, 1000},
        {"win", "", 3500, 2500, 1034, 970},  // B left: the lone claim stands
        {"loss", "", 2500, 3500, 970, 1034},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // New accounts for every row, because the expected coins and scores assume the starting
        // values.
        Player a = NewPlayer("claims-a-" + std::to_string(n)), b = NewPlayer("claims-b-" + std::to_string(n));
        ++n;
        PairOnPro(a, b);
        // A draw has an operation of its own, while a win or a loss is a flag of "GetRewardCoin".
        // The lambda hides this so that the table can hold plain words.
        auto claim = [&](const Player& p, const std::string& what) {
            if (what == "draw") return Script(p, "ReturnEntryFee", {{"MapName", "Pro"}});
            return Script(p, "GetRewardCoin", {{"Win", what == "win"}, {"MapName", "Pro"}});
        };
        // The first report never settles a match against a person. It answers "open" with 0 coins,
        // whatever it says, because the other side may still contradict it.
        json first = claim(a, c.a);
        EXPECT_EQ(first["outcome"], "open");  // waits for B
        EXPECT_EQ(first["coin"], 0);
        int64_t coinsSeenA = 2500, coinsSeenB = 2500;  // what each client adds up from its replies
        // An empty string in the table means that B never reports, and then only time can settle
        // the match.
        if (*c.b) {
            json second = claim(b, c.b);
            EXPECT_NE(second["outcome"], "open");
            coinsSeenB += second["coin"].get<int64_t>();
            EXPECT_EQ(second["score"], c.scoreB);
        } else {
            // One millisecond before the end of the wait a repeated claim is still "open". The
            // next one, sent after the last millisecond, settles the match on A's word alone.
            Advance(economy.claimWaitMs - 1);
            EXPECT_EQ(claim(a, c.a)["outcome"], "open");
            Advance(1);
        }
        // A settled match answers later claims with its outcome; its coins are told once.
        json again = claim(a, c.a);
        EXPECT_NE(again["outcome"], "open");
        // For A this is the reply that carries the coins, since A's first claim was answered
        // before the match was settled. Adding up the replies has to end at the real balance, or
        // the client would show a wrong amount.
        coinsSeenA += again["coin"].get<int64_t>();
        EXPECT_EQ(again["score"], c.scoreA);
        EXPECT_EQ(again["otherScore"], c.scoreB);
        // The same claim once more: the outcome can be asked for again, but the coins are not
        // reported or paid twice.
        EXPECT_EQ(claim(a, c.a)["coin"], 0);
        // B learns its share by leaving after the settlement. In the row "loss" with no claim of B
        // this reply brings the 1000 coins, 2500 + 1000 = 3500; where B has already been told, it
        // must add 0.
        json late = Script(b, "DisconnectReward", {{"MapName", "Pro"}});
        coinsSeenB += late["coin"].get<int64_t>();
        EXPECT_EQ(Balance(a, "GC"), c.coinsA);
        EXPECT_EQ(Balance(b, "GC"), c.coinsB);
        EXPECT_EQ(coinsSeenA, c.coinsA);
        EXPECT_EQ(coinsSeenB, c.coinsB);
    }
    // Pairing on a map that the catalog does not have is refused with its own error code, even
    // against the computer.
    EXPECT_EQ(ErrorCode(Raw("ExecuteScript", {{"FunctionName", "UpdateOtherPlayInfo"},
                                              {"FunctionParameter", {{"OtherBackendId", "AIPlayer"}, {"MapName", "Nowhere"}}}},
                            NewPlayer("claims-map").ticket)),
              kUnknownMap);
}

// A pot is paid only if both fees came in. Here A pays 500 and B cannot, so A ends at 3000 and B
// stays at 100 in both rows, whichever of them reports the win.
TEST_F(BackendFixture, AMatchWithAFeeUnpaidPaysNoPotAndGivesThePaidFeeBack) {
    // B keeps fewer coins than "Pro"'s fee of 500 (a loser who plays a rematch it cannot pay):
    // its fee is refused, and whoever wins, A only gets its own fee back.
    struct Case {
        const char* claimA;
        const char* claimB;
    } cases[] = {{"win", "loss"}, {"loss", "win"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.claimA);
        Player a = NewPlayer("unpaid-a-" + std::to_string(n)), b = NewPlayer("unpaid-b-" + std::to_string(n));
        ++n;
        // 100 coins are below the fee of 500. The balance is set before the pairing, so B is short
        // from the start of the match.
        ASSERT_EQ(backend->HandleAdmin("SetBalance", json{{"BackendId", b.id}, {"Code", "GC"}, {"Amount", 100}}.dump()).http,
                  200);
        // Each player has to name the other for the two to be in one match, so the call is made
        // from both sides.
        for (auto [me, other] : {std::pair{a, b}, std::pair{b, a}})
            Script(me, "UpdateOtherPlayInfo", {{"OtherBackendId", other.id}, {"OtherPlayerScore", 5}, {"MapName", "Pro"}});
        EXPECT_EQ(Script(a, "PayToEntryFee", {{"MapName", "Pro"}})["coin"], -500);
        // The refusal is an ordinary script result and not an error reply: it has a "result" text
        // and 0 coins, and the balance is not touched.
        json refused = Script(b, "PayToEntryFee", {{"MapName", "Pro"}});
        EXPECT_EQ(refused["result"], "Lack of coin");
        EXPECT_EQ(refused["coin"], 0);
        Script(a, "GetRewardCoin", {{"Win", std::string(c.claimA) == "win"}, {"MapName", "Pro"}});
        json settled = Script(b, "GetRewardCoin", {{"Win", std::string(c.claimB) == "win"}, {"MapName", "Pro"}});
        // The outcome is "win" in both rows and for both players, so it says that the match was
        // decided, not that the caller won it.
        EXPECT_EQ(settled["outcome"], "win");
        EXPECT_EQ(settled["coin"], 0);
        // A's second claim collects what the settlement left for it. The 500 is its own fee, 2500
        // + 500 = 3000, and not the pot of 1000.
        EXPECT_EQ(Script(a, "GetRewardCoin", {{"Win", std::string(c.claimA) == "win"}, {"MapName", "Pro"}})["coin"], 500);
        EXPECT_EQ(Balance(a, "GC"), 3000);
        EXPECT_EQ(Balance(b, "GC"), 100);
    }
}

// Leaving counts as reporting a loss once both fees are paid. With a fee missing the match has not
// started, and whoever has paid gets the fee back.
TEST_F(BackendFixture, LeavingAStartedMatchForfeitsItAndLeavingBeforeTheStartRefunds) {
    // Who paid before A left (DisconnectReward), what B claimed after (or "" for nothing), and
    // where both balances end. Both start at 3000 and "Pro" costs 500 with a pot of 1000.
    struct Case {
        // The fees are chosen per player to cover a match with both, one or neither paid. "claimB"
        // is what B reports after A has left, and an empty text means no report.
        bool paidA, paidB;
        const char* claimB;
        int64_t coinsA, coinsB;
    } cases[] = {
        {true, true, "win", 2500, 3500},   // the stayer's claim and the leave agree
        {true, true, "", 2500, 3500},      // nobody else claims: the leave stands after the wait
        {true, true, "loss", 3000, 3000},  // two losses are a draw: fees back
        {true, false, "", 3000, 3000},     // not started: the paid fee comes back
        {false, true, "", 3000, 3000},
        {false, false, "", 3000, 3000},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(n));
        Player a = NewPlayer("leave-a-" + std::to_string(n)), b = NewPlayer("leave-b-" + std::to_string(n));
        ++n;
        // Both are paired and told the pot of 1000 before the payments matter: the reply names the
        // full pot even in the rows where a fee is never paid.
        for (auto [me, other, pays] : {std::tuple{a, b, c.paidA}, std::tuple{b, a, c.paidB}}) {
            EXPECT_EQ(Script(me, "UpdateOtherPlayInfo", {{"OtherBackendId", other.id}, {"OtherPlayerScore", 5}, {"MapName", "Pro"}})["pot"], 1000);
            if (pays) Script(me, "PayToEntryFee", {{"MapName", "Pro"}});
        }
        json left = Script(a, "DisconnectReward", {{"MapName", "Pro"}});
        EXPECT_EQ(left["result"], "ok");
        // B reports after A has left but before the wait ends, so this report still counts. A
        // reported loss meets A's leave, which is a loss as well, and the two make a draw.
        if (*c.claimB) Script(b, "GetRewardCoin", {{"Win", std::string(c.claimB) == "win"}, {"MapName", "Pro"}});
        // The whole wait passes, so that a leave with no report from B is final before the
        // balances are read.
        Advance(economy.claimWaitMs);
        Script(a, "DisconnectReward", {{"MapName", "Pro"}});  // a second leave changes nothing
        EXPECT_EQ(Balance(a, "GC"), c.coinsA);
        EXPECT_EQ(Balance(b, "GC"), c.coinsB);
    }
    // A draw against the computer gives the fee back, once, and nothing else comes of it.
    Player d = NewPlayer("draw-computer");
    Script(d, "UpdateOtherPlayInfo", {{"OtherBackendId", "AIPlayer"}, {"OtherPlayerScore", 950}, {"MapName", "Rookie"}});
    // The "Rookie" fee is 200. The game is then drawn and not lost, so exactly these 200 coins
    // come back.
    EXPECT_EQ(Script(d, "PayToEntryFee", {{"MapName", "Rookie"}})["coin"], -200);
    json drawn = Script(d, "ReturnEntryFee", {{"MapName", "Rookie"}});
    EXPECT_EQ(drawn["outcome"], "draw");
    EXPECT_EQ(drawn["coin"], 200);
    // The game is already settled, so neither a second return nor a leave pays anything more. The
    // balance must be back at the starting 3000.
    EXPECT_EQ(Script(d, "ReturnEntryFee", {{"MapName", "Rookie"}})["coin"], 0);
    EXPECT_EQ(Script(d, "DisconnectReward", {{"MapName", "Rookie"}})["coin"], 0);
    EXPECT_EQ(Balance(d, "GC"), 3000);
    // Against the computer a started game left is lost at once; one left unpaid costs nothing.
    Player p = NewPlayer("leave-computer");
    // The same player goes through both cases, so the balances build on each other: the paid game
    // costs 200, from 3000 to 2800, and the unpaid one leaves it at 2800.
    for (bool pay : {true, false}) {
        Script(p, "UpdateOtherPlayInfo", {{"OtherBackendId", "AIPlayer"}, {"OtherPlayerScore", 950}, {"MapName", "Rookie"}});
        if (pay) Script(p, "PayToEntryFee", {{"MapName", "Rookie"}});
        // A paid game that is left is decided at once with outcome "win", here the computer's. An
        // unpaid one reports "refund" although no coins were due.
        EXPECT_EQ(Script(p, "DisconnectReward", {{"MapName", "Rookie"}})["outcome"], pay ? "win" : "refund");
        EXPECT_EQ(Balance(p, "GC"), 2800);
    }
}

// The match results are read back through the players' data after two rounds with the same winner,
// which is enough to see counters and a streak grow.
TEST_F(BackendFixture, AWinGivesOneBoxSlotAndOnePointAndTheMatchRecord) {
    Player a = NewPlayer("record-a"), b = NewPlayer("record-b");
    for (int round = 0; round < 2; ++round) {
        // The loser reports first and the winner second, so each round is settled by A's claim
        // without any waiting.
        PairOnPro(a, b);
        Script(b, "GetRewardCoin", {{"Win", false}, {"MapName", "Pro"}});
        Script(a, "GetRewardCoin", {{"Win", true}, {"MapName", "Pro"}});
    }
    // The win gave A one reward-box slot and one reward point per match; B gets neither.
    EXPECT_EQ(Text(Script(b, "RewardBox", {{"condition", "Add"}}), "userData")["Data"]["RewardBox-1"]["Value"], "none");
    // Each "Add" turns one win into the next empty slot. Two wins fill slots 1 and 2, and the
    // third request finds no win left and gets "not won".
    EXPECT_EQ(Text(Script(a, "RewardBox", {{"condition", "Add"}}), "userData")["Data"]["RewardBox-1"]["Value"], "unlock");
    EXPECT_EQ(Text(Script(a, "RewardBox", {{"condition", "Add"}}), "userData")["Data"]["RewardBox-2"]["Value"], "unlock");
    EXPECT_EQ(Script(a, "RewardBox", {{"condition", "Add"}})["result"], "not won");
    EXPECT_EQ(Text(Script(a, "AddRewardPoint"), "userData")["Data"]["RewardPointBox"]["Value"], "1");
    // The match record is the server's: wins, losses and the streak.
    json seen = Ok("GetUserData", {{"BackendId", a.id}}, b.ticket)["Data"];
    // A's record is read with B's ticket, which shows that other players can see these values.
    EXPECT_EQ(seen["Win"]["Value"], "2");
    EXPECT_EQ(seen["WinningStreak"]["Value"], "2");
    json mine = Ok("GetUserData", json::object(), b.ticket)["Data"];
    EXPECT_EQ(mine["Lose"]["Value"], "2");
    EXPECT_EQ(mine["WinningStreak"]["Value"], "0");
    // The second win starts from 1034 against 970: -64 / 12 gives d = -5, a gain of 33 - 5 = 28,
    // and 1034 + 28 = 1062.
    EXPECT_EQ(Ok("GetUserData", json::object(), a.ticket)["Data"]["Score"]["Value"], "1062");  // 1034, then d = -5
}

// The computer files no claim that could contradict the player, so the server checks other things:
// a plausible opponent score, a paid fee and a minimum playing time. The test goes through the
// three in this order.
TEST_F(BackendFixture, ComputerGamesPayOnlyAfterAPaidFeeAndAPlayableTime) {
    Player p = NewPlayer("computer");
    // The lambdas use Raw because several of their calls are meant to fail and the error code is
    // what matters.
    auto claim = [&](bool win) {
        return Raw("ExecuteScript", {{"FunctionName", "GetRewardCoin"}, {"FunctionParameter", {{"Win", win}, {"MapName", "All In"}}}},
                   p.ticket);
    };
    auto pair = [&](int64_t aiScore) {
        return Raw("ExecuteScript", {{"FunctionName", "UpdateOtherPlayInfo"},
                                     {"FunctionParameter", {{"OtherBackendId", "AIPlayer"}, {"OtherPlayerScore", aiScore}, {"MapName", "All In"}}}},
                   p.ticket);
    };
    // The computer's score is |own score - n| with n from 11 to 100: 900 to 989 at score 1000.
    for (int64_t bad : {899, 990, 1000, 0, -950})
        EXPECT_EQ(ErrorCode(pair(bad)), kInvalidArguments) << bad;
    // Both ends of the range are accepted. Pairing again before paying is allowed too, and the
    // later claims belong to the last pairing.
    for (int64_t good : {900, 989})
        EXPECT_EQ(pair(good).http, 200) << good;
    // An unpaid win, and a paid one claimed at once, are refused and change nothing.
    EXPECT_EQ(ErrorCode(claim(true)), kNotAuthorized);
    // The "All In" fee of 3000 takes the whole starting balance. The refused claims that follow
    // must therefore leave exactly 0.
    EXPECT_EQ(Script(p, "PayToEntryFee", {{"MapName", "All In"}})["coin"], -3000);
    EXPECT_EQ(ErrorCode(claim(true)), kNotAuthorized);
    // One millisecond short of the shortest game is still refused, and the next millisecond makes
    // the same claim valid. The refusals did not use up the match, or the claim below could not be
    // paid.
    Advance(economy.aiShortestGameMs - 1);
    EXPECT_EQ(ErrorCode(claim(true)), kNotAuthorized);
    EXPECT_EQ(Balance(p, "GC"), 0);
    Advance(1);
    json won = Script(p, "GetRewardCoin", {{"Win", true}, {"MapName", "All In"}});
    EXPECT_EQ(won["coin"], 6000);
    EXPECT_EQ(Balance(p, "GC"), 6000);
    // A settled game answers again but adds no coins.
    EXPECT_EQ(Script(p, "GetRewardCoin", {{"Win", true}, {"MapName", "All In"}})["coin"], 0);
    // A loss against the computer settles at once.
    EXPECT_EQ(PlayComputer(p, "Rookie", false)["outcome"], "win");
    // A lost "Rookie" game costs its fee only: 6000 - 200 = 5800.
    EXPECT_EQ(Balance(p, "GC"), 5800);
}

// Lowers the number of paid wins against the computer to 3 per window, so that a test can reach
// the limit in a few games. The value is set before the base setup so that it already holds when
// that runs.
class FewComputerWins : public BackendFixture {
protected:
    void SetUp() override {
        economy.aiWinsPerWindow = 3;
        BackendFixture::SetUp();
    }
};

// Three wins pass, each paying a pot of 400 for a fee of 200, which makes 3600 coins. The fourth
// is refused until the earlier wins are old enough to leave the window.
TEST_F(FewComputerWins, MoreWinsThanAPersonCanPlayAreRefused) {
    Player p = NewPlayer("computer-farm");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PlayComputer(p, "Rookie", true)["coin"], 400) << i;
    EXPECT_EQ(Balance(p, "GC"), 3000 + 3 * 200);
    // The division cuts towards zero: -50 / 12 is -4 and not -5. The gain is 33 - 4 = 29, made
    // even as 30, and three of them give 1090. The computer's next score has to be derived from
    // this value to be accepted.
    int64_t score = 1000 + 3 * 30;  // d = -50 / 12 = -4: 29 becomes 30
    EXPECT_EQ(Ok("GetUserData", json::object(), p.ticket)["Data"]["Score"]["Value"], std::to_string(score));
    EXPECT_EQ(Script(p, "UpdateOtherPlayInfo", {{"OtherBackendId", "AIPlayer"}, {"OtherPlayerScore", score - 50}, {"MapName", "Rookie"}})["coin"], 200);
    Script(p, "PayToEntryFee", {{"MapName", "Rookie"}});
    // With the fee paid and the shortest time passed, the number of wins is the one reason left
    // for the refusal.
    Advance(economy.aiShortestGameMs);
    Reply refused = Raw("ExecuteScript", {{"FunctionName", "GetRewardCoin"}, {"FunctionParameter", {{"Win", true}, {"MapName", "Rookie"}}}},
                        p.ticket);
    EXPECT_EQ(ErrorCode(refused), kNotAuthorized);
    Advance(economy.aiWinWindowMs);  // the oldest wins leave the window
    // The same game, with no new pairing or fee, is paid once the window has moved on. A refusal
    // for too many wins thus leaves the game open.
    EXPECT_EQ(Script(p, "GetRewardCoin", {{"Win", true}, {"MapName", "Rookie"}})["coin"], 400);
}

// Needs no backend, as the function works on plain numbers. With d = (other - mine) / 12 cut
// towards zero, the rows fit a gain of 33 + d and a loss of 30 - d, odd results raised to the next
// even number. The gain is kept between 5 and 45 and the loss between 0 and 45, so a large gap
// cannot turn a win into a loss of points or the reverse.
TEST(ScoreAfterMatch, GainAndLossFollowTheGapWithoutTurningRound) {
    // "mine" and "other" are the scores before the match and "after" is the caller's new score.
    // For an equal pair, d = 0 gives 33, raised to 34, for a win and 30 for a loss.
    struct Case {
        bool win;
        int64_t mine, other, after;
    } cases[] = {
        {true, 1000, 1000, 1034},   {false, 1000, 1000, 970},
        {true, 1000, 2000, 1045},   // capped at 45
        {true, 1000, 0, 1005},      // far below: the least gain, 5
        {true, 1000, 604, 1005},    // d = -33
        {true, 1000, 700, 1008},    // d = -25: 8 is even and stays
        {true, 1000, 712, 1010},    // d = -24: 9 is odd and becomes 10
        {true, 2000, 1604, 2005},   // d = -33: at least 5
        {false, 1000, 1360, 1000},  // d = 30: a loss to a much better player costs 0
        {false, 1000, 2000, 1000},
        {false, 1000, 0, 955},      // far below: the most loss, 45
        {false, 1000, 1012, 970},   // d = 1: 29 becomes 30
        {false, 10, 1000, 10},      // d = 82: nothing to lose
        {false, 10, 0, 0},          // never below zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScoreAfterMatch(c.win, c.mine, c.other), c.after) << c.win << " " << c.mine << " " << c.other;
}

// Follows one slot through its states: won, then counting down to a stored time, then emptied.
// "index" counts from 0 while the stored keys count from 1, so index 0 is "RewardBox-1".
TEST_F(BackendFixture, RewardBoxSlotUnlockTimeClearAndOpen) {
    Player p = NewPlayer("slots");
    // A slot can only be filled after a win, so one game is played first. The clock is then set
    // outright, because the times below are compared as exact texts.
    EXPECT_EQ(PlayComputer(p, "Quick Match", true)["coin"], 200);
    SetTime("2026-03-10T08:00:00.000Z");
    Script(p, "RewardBox", {{"condition", "Add"}});
    // The box lies in the slot but its countdown has not been started, so opening it is refused as
    // too early.
    json open = Script(p, "RewardBox", {{"condition", "Open"}, {"index", 0}});
    EXPECT_EQ(open["result"], "errortime");
    // Unlocking stores the time at which the box will be ready, three hours after the clock: 08:00
    // becomes 11:00.
    json unlock = Script(p, "RewardBox", {{"condition", "Unlock"}, {"index", 0}});
    EXPECT_EQ(Text(unlock, "userData")["Data"]["RewardBox-1"]["Value"], "2026-03-10T11:00:00.000Z");
    SetTime("2026-03-10T08:00:01.000Z");  // 2 h 59 min 59 s left: 18 started 10-minute periods
    // Ending the wait early costs one jewel for each started period: 10799 seconds / 600 is just
    // under 18, so 18 jewels. It also opens the box in the same call, hence the action
    // "TimeClearOpen".
    json clear = Script(p, "RewardBox", {{"condition", "TimeClear"}, {"index", 0}});
    EXPECT_EQ(clear["result"], "ok");
    EXPECT_EQ(clear["action"], "TimeClearOpen");
    json grant = Text(clear, "rewardbox");
    // The one-game box grants its jewel and coin lines; the reply's balances are absolute.
    EXPECT_EQ(Text(clear, "userVCurrency")["Balance"], 50 - 18 + 1);
    // The player had 50 jewels, paid 18 and found 1 in the box, which gives 33. A client has to
    // take this figure as the new balance and not add it to the old one.
    EXPECT_EQ(grant["VirtualCurrency"]["GJ"], 50 - 18 + 1);
    EXPECT_EQ(Text(clear, "userData")["Data"]["RewardBox-1"]["Value"], "none");
    // The slot is empty again, and there is no wait left to shorten. The verdict is about the
    // slot's state, so it differs from the too-early "errortime".
    EXPECT_EQ(Script(p, "RewardBox", {{"condition", "TimeClear"}, {"index", 0}})["result"], "errorstate");
}

// An upgrade needs an owned driver, enough cards of it and coins. The verdicts are tried in turn,
// with one successful upgrade in the middle.
TEST_F(BackendFixture, DriverUpgradeSpendsCardsAndCoins) {
    Player p = NewPlayer("upgrade");
    auto up = [&] { return Text(Script(p, "ItemUpgrade", {{"upgradeItemId", "Driver-T1-0001000"}}), "data"); };
    // A new player owns this driver but has no cards for it, so the verdict is about the count and
    // not about a missing item.
    EXPECT_EQ(up()["result"], "Lack of count");
    // Driver card packs are no plain purchase: they sell through the daily slots only.
    EXPECT_EQ(ErrorCode(Raw("PurchaseItem", {{"ItemId", "Bundle-Driver-T1-0001000-20-0000400"}, {"VirtualCurrency", "GC"}, {"Price", 1000}}, p.ticket)), kItemNotFound);
    ASSERT_EQ(Script(p, "GetRewardBox", {{"Box", "TutorialBox"}, {"Count", 1}})["result"], "ok");  // 10 Rookie cards, 1000 coins
    // The upgrade to level 2 uses all 10 cards. The driver stays in the inventory with 0 remaining
    // uses, because for a driver the uses are its cards. The coins are 3000 + 1000 from the box -
    // 200 for the upgrade = 3800.
    json d = up();
    EXPECT_EQ(d["result"], "ok");
    EXPECT_EQ(d["inventoryupgradeItem"]["CustomData"]["upgradelevel"], "2");
    EXPECT_EQ(d["inventoryupgradeItem"]["RemainingUses"], 0);
    EXPECT_EQ(d["SubtractCoinUserVirtualCurrency"]["Balance"], 3000 + 1000 - 200);
    EXPECT_EQ(up()["result"], "Lack of count");  // level 2 needs 20 cards
    // A driver that the player does not own gets a different verdict from an owned item that
    // cannot be upgraded.
    EXPECT_EQ(Text(Script(p, "ItemUpgrade", {{"upgradeItemId", "Driver-T5-0040000"}}), "data")["result"], "no upgradeItemId");
    // An owned item that is no driver (the tutorial box gave SNIPER balls) has no upgrades.
    EXPECT_EQ(Text(Script(p, "ItemUpgrade", {{"upgradeItemId", "Ball-T2-0010000"}}), "data")["result"], "no catalogsitemId");
}

// The shop stores its daily offers per player. A purchase names a slot in "range" and an item, and
// it is valid only if that slot offers that item.
TEST_F(BackendFixture, ShopSlotsAreBoughtOnceAndRefreshDaily) {
    Player p = NewPlayer("shop");
    json list = Text(Script(p, "GetShopItemList", {{"catalogversion", "v1"}}), "data")["Data"];
    // The avatar offer is rolled, so the test reads it from the list and cannot expect a fixed id.
    std::string offer = list["Avatar-1-Slot-Result"]["Value"];
    EXPECT_EQ(list["Avatar-1-Slot-Buy"]["Value"], "none");
    auto buy = [&](const std::string& range, const std::string& id) {
        return Text(Script(p, "BuyShopEvaluateRandom", {{"range", range}, {"bundleItemId", id}, {"catalogversion", "v1"}}), "data");
    };
    json poor = buy("Avatar-1-Slot-Result", offer);  // 600 jewels, the player has 50
    EXPECT_EQ(poor["result"], "Lack of jewelry");
    EXPECT_EQ(poor["ResultJewelry"], 50);
    // The ball pack is a real product but not what this slot offers. The next attempt has the
    // right pack and the wrong card and fails the same way.
    EXPECT_EQ(buy("Avatar-1-Slot-Result", "Bundle-Ball-T2-0010000-10-0000200")["result"], "not today buy");
    std::string pack = "Bundle-Ball-T2-0010000-10-0000200";  // ball card 1, 2000 coins
    EXPECT_EQ(buy("BALLCARD-2", pack)["result"], "not today buy");
    json ok = buy("BALLCARD-1", pack);
    EXPECT_EQ(ok["result"], "ok");
    // 3000 - 2000 = 1000 coins. Nothing was paid in jewels, so that part of the reply is null and
    // not a zero balance.
    EXPECT_EQ(ok["SubtractCoinUserVirtualCurrency"]["Balance"], 1000);
    EXPECT_TRUE(ok["SubtractJewelryUserVirtualCurrency"].is_null());
    // The reply lists two grants for one pack, and the second carries the 10 uses.
    ASSERT_EQ(ok["ItemGrantResults"].size(), 2u);
    EXPECT_EQ(ok["ItemGrantResults"][1]["RemainingUses"], 10);
    // The same day keeps the offers; the next day rolls them anew.
    SetTime("2026-03-10T23:59:59.000Z");
    json same = Text(Script(p, "GetShopItemList"), "data")["Data"];
    // One second before midnight UTC the whole stored entry is unchanged, so asking for the list
    // does not refresh it. At 00:00:00.000 exactly the new day has begun.
    EXPECT_EQ(same["Shop-UpdateTime"], list["Shop-UpdateTime"]);
    SetTime("2026-03-11T00:00:00.000Z");
    json next = Text(Script(p, "GetShopItemList"), "data")["Data"];
    EXPECT_EQ(next["Shop-UpdateTime"]["Value"], "2026-03-11T00:00:00.000Z");
}

// Some keys of a player's data belong to the server, and a client may neither write nor remove
// them. Other keys are free, and their permission decides who can read them.
TEST_F(BackendFixture, ServerOwnedKeysAndPublicData) {
    Player a = NewPlayer("data-a"), b = NewPlayer("data-b");
    for (const char* key : {"Score", "PlayerState", "Win", "Lose", "WinningStreak", "BestLongHit", "BestAddOn"}) {
        // Both ways of changing a key are tried, since a removal that went through would reset a
        // value as surely as a write.
        Reply r = Raw("UpdateUserData", {{"Data", {{key, "3"}}}, {"Permission", "Public"}}, a.ticket);
        EXPECT_EQ(ErrorCode(r), kNotAuthorized) << key;
        EXPECT_EQ(ErrorCode(Raw("UpdateUserData", {{"KeysToRemove", {key}}}, a.ticket)), kNotAuthorized) << key;
    }
    Ok("UpdateUserData", {{"Data", {{"motto", "3"}}}, {"Permission", "Public"}}, a.ticket);
    // Written without a "Permission", the key stays private: B does not see it below, while its
    // owner does.
    Ok("UpdateUserData", {{"Data", {{"secret", "x"}}}}, a.ticket);
    json seen = Ok("GetUserData", {{"BackendId", a.id}}, b.ticket)["Data"];
    EXPECT_EQ(seen["motto"]["Value"], "3");
    // "Win" is absent because the refused write stored nothing and A has not finished a match.
    EXPECT_FALSE(seen.contains("Win"));
    EXPECT_EQ(seen["Score"]["Value"], "1000");
    EXPECT_FALSE(seen.contains("secret"));
    EXPECT_TRUE(Ok("GetUserData", json::object(), a.ticket)["Data"].contains("secret"));
    // Taking the free box writes a timer into the read-only data. That gives the two checks below
    // something to find: the owner sees it, and another player gets an empty set.
    Script(a, "GetRewardBox", {{"Box", "FreeBox"}});
    EXPECT_TRUE(Ok("GetUserReadOnlyData", {{"BackendId", a.id}}, b.ticket)["Data"].empty());
    EXPECT_FALSE(Ok("GetUserReadOnlyData", json::object(), a.ticket)["Data"].empty());
}

// The shop's refusals, on an economy whose start balances and stack limit make each reachable.
class ShopRefusals : public BackendFixture {
protected:
    // 2500 coins pay for one ball pack of 2000 and leave 500. 2000 jewels pay for an avatar at 600
    // and a coin pack at 1000 and leave 400. A stack limit of 15 takes one pack of 10 balls but
    // not two.
    void SetUp() override {
        economy.startJewels = 2000;
        economy.startCoins = 2500;
        economy.stackLimit = 15;
        BackendFixture::SetUp();
    }
};

// The steps share one player and depend on each other: every purchase that succeeds creates the
// shortage or the ownership that the next refusal needs.
TEST_F(ShopRefusals, EachVerdictLeavesBalancesAndShopAsTheyWere) {
    Player p = NewPlayer("refusals");
    json slots = Text(Script(p, "GetShopItemList"), "data")["Data"];
    auto buy = [&](const std::string& range, const std::string& id) {
        return Text(Script(p, "BuyShopEvaluateRandom", {{"range", range}, {"bundleItemId", id}}), "data");
    };
    std::string avatar = slots["Avatar-1-Slot-Result"]["Value"];
    json first = buy("Avatar-1-Slot-Result", avatar);
    ASSERT_EQ(first["result"], "ok");
    EXPECT_EQ(first["SubtractJewelryUserVirtualCurrency"]["Balance"], 2000 - 600);
    // The player now owns the avatar as well, yet the verdict names the sold slot. The slot's
    // state is thus judged before the ownership.
    EXPECT_EQ(buy("Avatar-1-Slot-Result", avatar)["result"], "not today buy");  // the slot is sold
    EXPECT_EQ(Text(Script(p, "GetShopItemList"), "data")["Data"]["Avatar-1-Slot-Buy"]["Value"], "buy");
    // On a later day some slot offers the avatar again: it is owned already.
    bool offeredAgain = false;
    // The offers are rolled, so the day on which the avatar returns is unknown. The loop tries up
    // to 17 days and stops at the first match; the check after it fails if no day offered the
    // avatar. Starting at 11 keeps the day at two digits, as the date text needs.
    for (int day = 11; day < 28 && !offeredAgain; ++day) {
        SetTime(("2026-03-" + std::to_string(day) + "T09:00:00.000Z").c_str());
        p.ticket = Ok("LoginWithCustomID", {{"CustomId", "refusals"}}, "")["SessionTicket"];  // a session lasts a day
        json later = Text(Script(p, "GetShopItemList"), "data")["Data"];
        for (const char* slot : {"Avatar-1-Slot", "Avatar-2-Slot", "Avatar-3-Slot"}) {
            // Any of the three avatar slots may show it, and the purchase has to name the slot
            // that does.
            if (later[std::string(slot) + "-Result"]["Value"] != avatar) continue;
            EXPECT_EQ(buy(std::string(slot) + "-Result", avatar)["result"], "have an avatar item");
            offeredAgain = true;
            break;
        }
    }
    EXPECT_TRUE(offeredAgain);

    const std::string pack = "Bundle-Ball-T2-0010000-10-0000200";
    EXPECT_EQ(buy("BALLCARD-1", pack)["result"], "ok");
    // With 500 coins left the player could not pay for the pack either. The answer still names the
    // count, so the stack limit is checked before the price.
    json full = buy("BALLCARD-1", pack);  // 10 + 10 would pass the limit of 15
    EXPECT_EQ(full["result"], "count 9999");
    EXPECT_EQ(full["ResultCoin"], 500);
    // The plain purchase keeps the same order: it reports the stack limit and not the missing
    // coins.
    EXPECT_EQ(ErrorCode(Raw("PurchaseItem", {{"ItemId", pack}, {"VirtualCurrency", "GC"}, {"Price", 2000}}, p.ticket)), kStackLimit);
    // A different ball, of which the player has none. The stack limit no longer applies and the
    // shortage of coins is what remains.
    json coin = buy("BALLCARD-2", "Bundle-Ball-T2-0010001-10-0000203");
    EXPECT_EQ(coin["result"], "Lack of coin");
    EXPECT_TRUE(coin["ItemGrantResults"].empty());
    auto coinPack = [&] {
        return Text(Script(p, "BuyShopVirtualCurrency",
                           {{"range", "COINCARD-3"}, {"bundleItemId", "Bundle-Currency-COIN-0000003-60000-0000902"}}),
                    "data");
    };
    // The jewels stand at 2000 - 600 = 1400 because the refused avatar purchases cost nothing. The
    // pack brings them to 400 and adds 60000 coins to the 500 left.
    json bought = coinPack();  // 1000 of the 1400 jewels left
    EXPECT_EQ(bought["result"], "ok");
    EXPECT_EQ(bought["SubtractJewelryUserVirtualCurrency"]["Balance"], 400);
    EXPECT_EQ(bought["AddCoinUserVirtualCurrency"]["Balance"], 500 + 60000);
    // 400 jewels are less than the price of 1000. The balances below show that this refusal
    // neither took jewels nor added coins.
    EXPECT_EQ(coinPack()["result"], "Lack of jewelry");
    EXPECT_EQ(Balance(p, "GC"), 60500);
    EXPECT_EQ(Balance(p, "GJ"), 400);
}

// Starts players without jewels, so that the shortest possible test can reach the refusal for
// ending a wait early.
class NoJewels : public BackendFixture {
protected:
    void SetUp() override {
        economy.startJewels = 0;
        BackendFixture::SetUp();
    }
};

// A refused early opening must not disturb the countdown: the stored time stays at 11:00 and the
// box opens normally when that time comes.
TEST_F(NoJewels, TimeClearWithoutJewelsIsRefusedAndTheSlotKeepsCounting) {
    Player p = NewPlayer("no-jewels");
    PlayComputer(p, "Rookie", true);
    SetTime("2026-03-10T08:00:00.000Z");
    Script(p, "RewardBox", {{"condition", "Add"}});
    Script(p, "RewardBox", {{"condition", "Unlock"}, {"index", 0}});
    json r = Script(p, "RewardBox", {{"condition", "TimeClear"}, {"index", 0}});
    EXPECT_EQ(r["result"], "Lack of jewelry");
    EXPECT_EQ(Text(r, "userData")["Data"]["RewardBox-1"]["Value"], "2026-03-10T11:00:00.000Z");
    SetTime("2026-03-10T11:00:00.000Z");  // the unlock time itself: ready
    json open = Script(p, "RewardBox", {{"condition", "Open"}, {"index", 0}});
    EXPECT_EQ(open["result"], "ok");
    // Opening empties the slot, so it can take the box of a later win.
    EXPECT_EQ(Text(open, "userData")["Data"]["RewardBox-1"]["Value"], "none");
    EXPECT_FALSE(Text(open, "rewardbox")["ItemGrantResults"].empty());
}

// Clients choose their equipment by writing data keys, and the server checks the choice against
// the inventory and the item's class. The driver's level is filled in by the server whatever the
// client sends.
TEST_F(BackendFixture, EquipmentMustBeOwnedAndTheDriverLevelIsTheServers) {
    Player p = NewPlayer("equip");
    const std::string driver = backend->GetCatalog().DefaultDriver(), ball = backend->GetCatalog().DefaultBall();
    // "level" is read only for accepted rows, so the refused ones carry a null pointer there.
    struct Case {
        json data;
        int code;           // 0: accepted
        const char* level;  // "driverUpgradeLevel" afterwards
    } cases[] = {
        {{{"avatar", "Avatar-Nobody-Owns"}}, kItemNotFound, nullptr},
        {{{"ball", driver}}, kItemNotFound, nullptr},  // an owned item of another class
        {{{"driver", ball}}, kItemNotFound, nullptr},
        {{{"driver", driver}, {"driverUpgradeLevel", "9"}}, 0, "1"},
        {{{"ball", ball}}, 0, "1"},
        {{{"driver", ""}}, 0, "1"},
        {{{"avatar", ""}}, 0, "1"},
    };
    // All rows use one player, so the data left by an accepted row is still there for the next.
    for (const auto& c : cases) {
        Reply r = Raw("UpdateUserData", {{"Data", c.data}, {"Permission", "Public"}}, p.ticket);
        EXPECT_EQ(ErrorCode(r), c.code) << c.data.dump();
        json stored = Ok("GetUserData", json::object(), p.ticket)["Data"];
        if (c.code == 0) {
            // In the fourth row the client sends level "9" and the stored value is "1". Rows that
            // do not mention the level, or that clear the driver with an empty text, leave it at
            // "1" too.
            EXPECT_EQ(stored["driverUpgradeLevel"]["Value"], c.level) << c.data.dump();
        }
        // Runs only for refused rows, as the code is part of the loop condition. It looks at the
        // value and not just the key, because the same key may rightly hold something else.
        for (auto it = c.data.begin(); it != c.data.end() && c.code != 0; ++it)
            EXPECT_FALSE(stored.contains(it.key()) && stored[it.key()]["Value"] == it.value()) << c.data.dump();
    }
    // Removing keys: the level stays the server's.
    Ok("UpdateUserData", {{"KeysToRemove", {"driverUpgradeLevel"}}}, p.ticket);
    // The removal request itself is accepted, but the level is still there with its value
    // afterwards.
    EXPECT_EQ(Ok("GetUserData", json::object(), p.ticket)["Data"]["driverUpgradeLevel"]["Value"], "1");
    // An upgrade of the equipped driver moves its level with it.
    Ok("UpdateUserData", {{"Data", {{"driver", driver}}}, {"Permission", "Public"}}, p.ticket);
    ASSERT_EQ(Script(p, "GetRewardBox", {{"Box", "TutorialBox"}, {"Count", 1}})["result"], "ok");  // 10 Rookie cards
    ASSERT_EQ(Text(Script(p, "ItemUpgrade", {{"upgradeItemId", driver}}), "data")["result"], "ok");
    // The client wrote nothing between the upgrade and this read, so the change from "1" to "2"
    // was made by the upgrade.
    EXPECT_EQ(Ok("GetUserData", json::object(), p.ticket)["Data"]["driverUpgradeLevel"]["Value"], "2");
}

// After a deletion the old ticket and the first login both report the deleted account. That first
// login uses up the notice, so the second one creates a new account under the same custom id.
TEST_F(BackendFixture, ADeletedAccountIsToldOnceAndItsIdThenStartsANewAccount) {
    Player p = NewPlayer("gone");
    ASSERT_EQ(backend->HandleAdmin("DeleteAccount", json{{"BackendId", p.id}}.dump()).http, 200);
    EXPECT_EQ(ErrorCode(Raw("GetUserInventory", json::object(), p.ticket)), kAccountDeleted);
    // "CreateAccount" is already true here. The notice must come first all the same, or the player
    // would land in an empty account without learning why.
    Reply told = Raw("LoginWithCustomID", {{"CustomId", "gone"}, {"CreateAccount", true}});
    EXPECT_EQ(told.http, 403);
    EXPECT_EQ(ErrorCode(told), kAccountDeleted);
    json again = Ok("LoginWithCustomID", {{"CustomId", "gone"}, {"CreateAccount", true}}, "");
    EXPECT_NE(again["BackendId"], p.id);
    EXPECT_TRUE(again["NewlyCreated"].get<bool>());
    // The new account starts with the usual 3000 coins and has a different id, so nothing is
    // carried over from the old one.
    EXPECT_EQ(Balance(Player{again["BackendId"], again["SessionTicket"]}, "GC"), 3000);
}

TEST_F(BackendFixture, LeaderboardPagesAroundAPlayerStayInsideTheBoard) {
    // Twelve equal scores ranked by their time: the first account made stands first.
    std::vector<Player> p;
    // All scores are equal, so the millisecond between two accounts is what gives the board a
    // definite order. Player i therefore stands at position i.
    for (int i = 0; i < 12; ++i) {
        p.push_back(NewPlayer("board-" + std::to_string(i)));
        Advance(1);
    }
    // Turns a page into player numbers, which are easier to compare than ids. An unknown id
    // becomes -1 and fails the position check. The lambda relies on position and number being
    // equal, so it is of no use after the deletion below.
    auto ids = [&](const json& board) {
        std::vector<int> out;
        for (const auto& row : board["Leaderboard"]) {
            int found = -1;
            for (int i = 0; i < 12; ++i)
                if (p[i].id == row["BackendId"]) found = i;
            EXPECT_EQ(row["Position"], found) << row.dump();  // positions follow the rank order
            out.push_back(found);
        }
        return out;
    };
    // "page" is the expected slice for player "who" with "max" rows. It starts max / 2 rows above
    // the player: 5 - 2 = 3 gives 3 to 7. For player 10 it would start at 8 and run past the end,
    // so it moves up to 12 - 5 = 7. A maximum above 12 gives the whole board.
    struct Case {
        int who, max;
        std::vector<int> page;
    } cases[] = {
        {0, 5, {0, 1, 2, 3, 4}},
        {5, 5, {3, 4, 5, 6, 7}},
        {10, 5, {7, 8, 9, 10, 11}},
        {11, 5, {7, 8, 9, 10, 11}},
        {6, 4, {4, 5, 6, 7}},
        {3, 20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(Ok("GetLeaderboardAroundPlayer", {{"StatisticName", "grade"}, {"MaxResultsCount", c.max}, {"BackendId", p[c.who].id}}, p[0].ticket)),
                  c.page) << c.who << " " << c.max;
    EXPECT_EQ(ids(Ok("GetLeaderboard", {{"StatisticName", "grade"}, {"StartPosition", 3}, {"MaxResultsCount", 4}}, p[0].ticket)),
              (std::vector<int>{3, 4, 5, 6}));
    // Nobody has a "best" yet: the board is empty around anyone.
    EXPECT_TRUE(Ok("GetLeaderboardAroundPlayer", {{"StatisticName", "best"}}, p[0].ticket)["Leaderboard"].empty());
    // A deleted player leaves the board at once.
    ASSERT_EQ(backend->HandleAdmin("DeleteAccount", json{{"BackendId", p[1].id}}.dump()).http, 200);
    json top = Ok("GetLeaderboard", {{"StatisticName", "grade"}, {"MaxResultsCount", 3}}, p[0].ticket)["Leaderboard"];
    ASSERT_EQ(top.size(), 3u);
    // With player 1 gone, player 2 moves up to position 1. The positions close the gap instead of
    // leaving the place empty.
    EXPECT_EQ(top[1]["BackendId"], p[2].id);
    EXPECT_EQ(top[1]["Position"], 1);
}

// Compares two ways of finding a rank: the position in the full board and the position in a page
// around one player. Both must agree for every player, first on inserted values and then on scores
// changed by play and by a deletion.
TEST_F(BackendFixture, APlayersPlaceIsItsRankAcrossValueBuckets) {
    // Values on both sides of the 16- and 4096-wide bucket edges, with ties.
    const std::vector<int64_t> values = {0, 1, 15, 16, 17, 4095, 4096, 4096, 4097, 8191, 8192, 65535, 65536,
                                         100000, 100000, 100000, 999999, 15, 16, 4111, 4112, 0, 250000, 31};
    std::vector<Player> p;
    for (size_t i = 0; i < values.size(); ++i) p.push_back(NewPlayer("rank-" + std::to_string(i)));
    // The rows are inserted behind the backend's back, so it must not be open while the file is
    // changed.
    backend.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (size_t i = 0; i < values.size(); ++i) {
        // The time i % 3 creates ties in the time as well: the two values of 15 are at i = 2 and i
        // = 17, and both get 2. The order of such rows then needs a further rule that both queries
        // share.
        std::string sql = "INSERT INTO statistics (player_id, name, value, updated) VALUES ('" + p[i].id + "', 'best', " +
                          std::to_string(values[i]) + ", " + std::to_string(i % 3) + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // The buckets are built from the rows by the step that introduced them.
    sqlite3_exec(db, "DROP TABLE stat_buckets; PRAGMA user_version=4", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The file now claims version 4 and has no bucket table, so opening it runs the upgrade step
    // that counts the inserted rows.
    Open();
    auto check = [&](const char* stat) {
        json top = Ok("GetLeaderboard", {{"StatisticName", stat}, {"MaxResultsCount", 100}}, p[0].ticket)["Leaderboard"];
        // The limit of 100 is above the number of players, so the board has to hold all of them.
        // This equality is also why a deleted player must be taken out of the vector before the
        // next check.
        ASSERT_EQ(top.size(), p.size());
        for (size_t i = 1; i < top.size(); ++i) EXPECT_GE(top[i - 1]["StatValue"], top[i]["StatValue"]);
        for (const auto& row : top) {
            // Asks for a page of three around each player in turn. The player has to appear on it,
            // at the same position as in the full board.
            json around = Ok("GetLeaderboardAroundPlayer", {{"StatisticName", stat}, {"MaxResultsCount", 3}, {"BackendId", row["BackendId"]}},
                             p[0].ticket)["Leaderboard"];
            bool found = false;
            for (const auto& r : around)
                if (r["BackendId"] == row["BackendId"]) {
                    found = true;
                    EXPECT_EQ(r["Position"], row["Position"]) << stat << " " << r.dump();
                }
            EXPECT_TRUE(found) << row.dump();
            // The first row's position says where in the board the page begins, and the rows after
            // it must continue from there without a gap or a repeat.
            for (size_t i = 0; i < around.size(); ++i)  // the page is a slice of the board
                EXPECT_EQ(around[i]["BackendId"], top[around[0]["Position"].get<size_t>() + i]["BackendId"]);
        }
    };
    check("best");
    // Scores move through the server's own writes, which keep the buckets as they go.
    PlayComputer(p[3], "Rookie", true);
    PlayComputer(p[5], "Rookie", false);
    PlayComputer(p[5], "Rookie", false);
    ASSERT_EQ(backend->HandleAdmin("DeleteAccount", json{{"BackendId", p[7].id}}.dump()).http, 200);
    // The removal keeps the vector equal to the board. It shifts the later indices, while p[0],
    // whose ticket the check uses, stays in place.
    p.erase(p.begin() + 7);
    check("grade");
}

// Builds a database as an older schema would have left it and opens it with the present backend.
// Old passwords must keep working, while old sessions must not.
TEST_F(BackendFixture, FirstSchemaPasswordsAreRehashedAndPlainHashedSessionsEnd) {
    Player p = NewPlayer("old-schema");
    auto signIn = [&](const char* password) {
        return backend->HandleIdentity("SocialSignIn", json{{"UserId", "veteran"}, {"Password", password}}.dump());
    };
    // The first sign-in creates the user's row, which the update below then rewrites to the old
    // form.
    ASSERT_EQ(signIn("fresh-password").http, 200);
    backend.reset();
    // What a server of the first schema left: a salted SHA-256 password and a session stored
    // under its plain hash.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The hash is taken over the salt followed directly by the password, "NaCl" + "old-password".
    // The table and index that later versions add are dropped together with the lower version
    // number, so that the upgrade can create them again.
    std::string sql = "UPDATE identity_users SET scheme = 'sha256', salt = 'NaCl', password_hash = '" +
                      LegacySha256Hex("NaClold-password") + "' WHERE user_id = 'veteran'; DROP TABLE stat_buckets; DROP INDEX matches_settled; PRAGMA user_version=2";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    Open();
    EXPECT_EQ(ErrorCode(Raw("GetUserInventory", json::object(), p.ticket)), kNotAuthenticated);  // logs in again
    // The wrong password is tried while the row still comes from the old form, which shows that
    // the old hash is really compared.
    EXPECT_EQ(ErrorCode(signIn("wrong-password")), kInvalidIdentity);
    ASSERT_EQ(signIn("old-password").http, 200);
    // The backend is closed once more so that the stored row can be read directly: the replies
    // alone do not show which form the password has now.
    backend.reset();
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT scheme, password_hash FROM identity_users WHERE user_id = 'veteran'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "pwhash");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this prefix.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).rfind("$argon2id$", 0), 0u);
    // The statement has to be finalized before the connection is closed, since sqlite3_close
    // refuses to close while one is open. The column texts are compared before this because they
    // belong to the statement.
    sqlite3_finalize(st);
    sqlite3_close(db);
    Open();
    EXPECT_EQ(signIn("old-password").http, 200);
    // The password from the first sign-in was overwritten by the direct update, so only
    // "old-password" is valid, also after the rehash and a reopen.
    EXPECT_EQ(ErrorCode(signIn("fresh-password")), kInvalidIdentity);
}

// The test administration sets a balance only of an account that exists, to a known currency.
TEST_F(BackendFixture, ABalanceIsSetOnlyForAnExistingAccount) {
    Player p = NewPlayer("balance-set");
    // Unknown accounts give 404, and an unknown currency or a negative amount gives 400. The one
    // valid row comes last and changes jewels only.
    struct Case {
        json body;
        int http;
    } cases[] = {
        {{{"BackendId", ""}, {"Code", "GC"}, {"Amount", 5}}, 404},
        {{{"BackendId", "nobody"}, {"Code", "GC"}, {"Amount", 5}}, 404},
        {{{"BackendId", p.id}, {"Code", "XX"}, {"Amount", 5}}, 400},
        {{{"BackendId", p.id}, {"Code", "GC"}, {"Amount", -1}}, 400},
        {{{"BackendId", p.id}, {"Code", "GJ"}, {"Amount", 7}}, 200},
    };
    for (const auto& c : cases) EXPECT_EQ(backend->HandleAdmin("SetBalance", c.body.dump()).http, c.http) << c.body.dump();
    // Jewels hold the value of the accepted row and coins are still at the start value, so no
    // refused row wrote anything.
    EXPECT_EQ(Balance(p, "GJ"), 7);
    EXPECT_EQ(Balance(p, "GC"), 3000);
}

// A ball granted by the test administration is used one at a time: each use answers the uses
// left, the last one takes the ball away, and a use of a ball that is gone is refused.
TEST_F(BackendFixture, AGrantedBallCountsDownOneUseAtATimeAndIsGoneAtZero) {
    Player p = NewPlayer("ball-user");
    // Requests that must grant nothing: a count of 0, one above the stack limit or none at all
    // gives 400; an unknown item, a bundle or an unknown account gives 404.
    struct Bad {
        json body;
        int http;
    } bad[] = {
        {{{"BackendId", p.id}, {"ItemId", "Ball-T2-0010000"}, {"Count", 0}}, 400},
        {{{"BackendId", p.id}, {"ItemId", "Ball-T2-0010000"}, {"Count", economy.stackLimit + 1}}, 400},
        {{{"BackendId", p.id}, {"ItemId", "Ball-Nope"}, {"Count", 1}}, 404},
        {{{"BackendId", p.id}, {"ItemId", "Bundle-Ball-T2-0010000-10-0000200"}, {"Count", 1}}, 404},
        {{{"BackendId", "nobody"}, {"ItemId", "Ball-T2-0010000"}, {"Count", 1}}, 404},
        {{{"BackendId", p.id}, {"ItemId", "Ball-T2-0010000"}}, 400},
    };
    for (const auto& b : bad) EXPECT_EQ(backend->HandleAdmin("GrantItem", b.body.dump()).http, b.http) << b.body.dump();
    // Two uses are the smallest grant that shows both a use that leaves something and one that
    // takes the last. The exact count of 2 also confirms that the refused grants added nothing.
    Reply granted = backend->HandleAdmin("GrantItem", json{{"BackendId", p.id}, {"ItemId", "Ball-T2-0010000"}, {"Count", 2}}.dump());
    ASSERT_EQ(granted.http, 200) << granted.body.dump();
    const std::string instance = granted.body["data"]["Item"]["ItemInstanceId"];
    EXPECT_EQ(granted.body["data"]["Item"]["RemainingUses"], 2);
    // The calls carry no request id, so two identical bodies count as two separate uses and not as
    // a resend.
    auto use = [&] { return Raw("ConsumeItem", {{"ItemInstanceId", instance}, {"ConsumeCount", 1}}, p.ticket); };
    for (int64_t left : {1, 0}) {
        Reply r = use();
        ASSERT_EQ(r.http, 200) << r.body.dump();
        EXPECT_EQ(r.body["data"]["RemainingUses"], left);
        EXPECT_EQ(r.body["data"]["ItemInstanceId"], instance);
    }
    // The item is removed when it reaches 0, so a further use fails as not found and the inventory
    // no longer lists the ball, not even with 0 uses.
    EXPECT_EQ(ErrorCode(use()), kItemNotFound) << "the used-up ball is gone";
    const json inventory = Ok("GetUserInventory", json::object(), p.ticket);
    for (const auto& i : inventory["Inventory"]) EXPECT_NE(i["ItemId"], "Ball-T2-0010000");
}

}  // namespace
}  // namespace golf::backend::test
