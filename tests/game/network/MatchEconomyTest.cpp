// The money of a match: which backend calls a match makes and when, against a bank that records
// them and answers as the test says.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/network/MatchEconomy.h"

namespace golf {
namespace {

using Values = std::map<std::string, int>;

class RecordingBank : public IMatchBank {
public:
    std::vector<std::string> calls;
    // The answer to the next call of each kind (nothing: the call failed); by default an empty reply.
    std::map<std::string, std::optional<Values>> answers;
    bool holdReplies = false;  // replies wait in `held` until the test lets them go
    std::vector<std::function<void()>> held;
    int points = 0;

    bool Available() const override { return true; }
    int OwnScore() const override { return 1000; }
    void UpdateOtherPlayInfo(const std::string& id, int score, const std::string& map, Reply done) override {
        Answer("record " + id + " " + std::to_string(score) + " " + map, "record", std::move(done));
    }
    void PayToEntryFee(const std::string&, const std::string& map, Reply done) override {
        Answer("fee " + map, "fee", std::move(done));
    }
    void GetRewardCoin(bool isWin, const std::string& map, Reply done) override {
        Answer(std::string(isWin ? "win " : "loss ") + map, "claim", std::move(done));
    }
    void ReturnEntryFee(const std::string& map, Reply done) override { Answer("draw " + map, "claim", std::move(done)); }
    void DisconnectReward(const std::string& map, Reply done) override { Answer("leave " + map, "leave", std::move(done)); }
    void AddRewardPoint() override { ++points; }

private:
    void Answer(const std::string& call, const std::string& kind, Reply done) {
        calls.push_back(call);
        std::optional<Values> a = Values{};
        if (auto it = answers.find(kind); it != answers.end()) a = it->second;
        if (holdReplies) held.push_back([done, a] { done(a); });
        else done(a);
    }
};

class MatchEconomyTest : public ::testing::Test {
protected:
    void SetUp() override { economy.InstallBank(&bank); }
    void Pair(const std::string& map = "Pro") {
        bool done = false;
        economy.BeginMatch("B", 990, map, [&] { done = true; });
        ASSERT_TRUE(done);
    }
    engine::Engine engine;
    MatchEconomy economy;
    RecordingBank bank;
};

TEST_F(MatchEconomyTest, AMatchRecordsPaysOnceAndClaimsOnceWhateverTheOrderOfLaterSteps) {
    using O = MatchEconomy::EOutcome;
    // The steps of one match after the pairing, and the calls that reach the backend.
    struct Case {
        const char* name;
        std::function<void(MatchEconomy&)> steps;
        std::vector<std::string> calls;
    } cases[] = {
        {"win", [](MatchEconomy& e) { e.PayEntryFee(); e.Settle(O::Win, nullptr); }, {"fee Pro", "win Pro"}},
        {"loss", [](MatchEconomy& e) { e.PayEntryFee(); e.Settle(O::Loss, nullptr); }, {"fee Pro", "loss Pro"}},
        // A draw is claimed as a draw, never as a loss first: that gives the fee back, once.
        {"draw", [](MatchEconomy& e) { e.PayEntryFee(); e.Settle(O::Draw, nullptr); e.Settle(O::Draw, nullptr); },
         {"fee Pro", "draw Pro"}},
        {"fee twice", [](MatchEconomy& e) { e.PayEntryFee(); e.PayEntryFee(); e.Settle(O::Win, nullptr); },
         {"fee Pro", "win Pro"}},
        {"claim twice", [](MatchEconomy& e) { e.PayEntryFee(); e.Settle(O::Win, nullptr); e.Settle(O::Loss, nullptr); },
         {"fee Pro", "win Pro"}},
        // Leaving forfeits the match, and no claim of a result follows (the other's drop would
        // otherwise look like a win to the leaver).
        {"leave then drop", [](MatchEconomy& e) { e.PayEntryFee(); e.Leave(); e.Settle(O::Win, nullptr); },
         {"fee Pro", "leave Pro"}},
        {"leave twice", [](MatchEconomy& e) { e.PayEntryFee(); e.Leave(); e.Leave(); }, {"fee Pro", "leave Pro"}},
        {"leave after the end", [](MatchEconomy& e) { e.PayEntryFee(); e.Settle(O::Loss, nullptr); e.Leave(); },
         {"fee Pro", "loss Pro"}},
        {"leave before the fee", [](MatchEconomy& e) { e.Leave(); e.PayEntryFee(); }, {"leave Pro"}},
        // A machine that lost its own link claims nothing, not even a leave.
        {"own link lost", [](MatchEconomy& e) { e.PayEntryFee(); e.LostOwnLink(); e.Settle(O::Win, nullptr); e.Leave(); },
         {"fee Pro"}},
        // The other lost before the round started: the stake is given back, unless this machine
        // already paid (then the start is under way and the other's claim or the wait decides).
        {"abandoned unpaid", [](MatchEconomy& e) { e.AbandonBeforeStart(); e.PayEntryFee(); }, {"leave Pro"}},
        {"abandoned paid", [](MatchEconomy& e) { e.PayEntryFee(); e.AbandonBeforeStart(); }, {"fee Pro"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bank.calls.clear();
        Pair();
        ASSERT_EQ(bank.calls, std::vector<std::string>{"record B 990 Pro"});
        bank.calls.clear();
        c.steps(economy);
        EXPECT_EQ(bank.calls, c.calls);
    }
}

TEST_F(MatchEconomyTest, TheStakeIsTheBackendsAndAFailedPairingPlaysWithoutMoney) {
    bank.answers["record"] = Values{{"coin", 500}, {"pot", 1000}};
    Pair();
    EXPECT_EQ(economy.Fee(), 500);
    EXPECT_EQ(economy.Pot(), 1000);
    bank.answers["record"] = Values{{"coin", 300}};  // no pot in the reply: both fees
    Pair();
    EXPECT_EQ(economy.Pot(), 600);
    bank.answers["record"] = std::nullopt;  // refused: the match goes on, but nothing is paid
    Pair();
    bank.calls.clear();
    economy.PayEntryFee();
    EXPECT_TRUE(bank.calls.empty());
    EXPECT_EQ(economy.Fee(), 0);
}

TEST_F(MatchEconomyTest, TheResultCarriesTheReplyOrTheOldScoresWhenTheReplyWasLost) {
    struct Case {
        std::optional<Values> reply;
        MatchEconomy::EOutcome outcome;
        bool answered;
        int coin, score, otherScore, points;
    } cases[] = {
        {Values{{"coin", 1000}, {"score", 1034}, {"otherScore", 970}}, MatchEconomy::EOutcome::Win, true, 1000, 1034, 970, 1},
        {Values{{"coin", 0}, {"score", 970}, {"otherScore", 1034}}, MatchEconomy::EOutcome::Loss, true, 0, 970, 1034, 0},
        {Values{{"coin", 500}}, MatchEconomy::EOutcome::Draw, true, 500, 1000, 990, 0},  // missing scores: the old ones
        {std::nullopt, MatchEconomy::EOutcome::Win, false, 0, 1000, 990, 0},             // lost: old scores, no point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        Pair();
        bank.points = 0;
        bank.answers["claim"] = c.reply;
        std::optional<MatchEconomy::Settlement> got;
        EXPECT_TRUE(economy.Settle(c.outcome, [&](const MatchEconomy::Settlement& s) { got = s; }));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->answered, c.answered);
        EXPECT_EQ(got->coin, c.coin);
        EXPECT_EQ(got->score, c.score);
        EXPECT_EQ(got->otherScore, c.otherScore);
        EXPECT_EQ(bank.points, c.points);
        ASSERT_TRUE(economy.LastSettlement());
    }
}

TEST_F(MatchEconomyTest, ARepliesOfAnEarlierMatchChangeNothingOfTheNextOne) {
    bank.holdReplies = true;
    bank.answers["record"] = Values{{"coin", 200}, {"pot", 400}};
    int firstDone = 0, secondDone = 0;
    economy.BeginMatch("B", 990, "Rookie", [&] { ++firstDone; });
    bank.answers["record"] = Values{{"coin", 1000}, {"pot", 2000}};
    economy.BeginMatch("C", 980, "Champion", [&] { ++secondDone; });  // a rematch or a new pairing
    ASSERT_EQ(bank.held.size(), 2u);
    bank.held[1]();
    bank.held[0]();  // the first pairing's late reply
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(economy.Fee(), 1000);
    EXPECT_EQ(economy.MapName(), "Champion");
}

TEST_F(MatchEconomyTest, ARematchIsAMatchOfItsOwnRecordedPaidAndClaimedAgain) {
    using O = MatchEconomy::EOutcome;
    bank.answers["record"] = Values{{"coin", 200}, {"pot", 400}};
    Pair("Rookie");
    economy.PayEntryFee();
    EXPECT_TRUE(economy.Settle(O::Win, nullptr));
    EXPECT_FALSE(economy.Settle(O::Win, nullptr)) << "one claim per game";
    EXPECT_EQ(economy.MatchesBegun(), 1);
    // The rematch: the same opponent recorded again, a fee and a claim of its own, each once.
    Pair("Rookie");
    EXPECT_EQ(economy.MatchesBegun(), 2);
    EXPECT_TRUE(economy.InMatch());
    EXPECT_FALSE(economy.LastSettlement()) << "the first game's result is not the rematch's";
    economy.PayEntryFee();
    economy.PayEntryFee();
    EXPECT_TRUE(economy.Settle(O::Loss, nullptr));
    EXPECT_FALSE(economy.Settle(O::Loss, nullptr));
    economy.Leave();  // back on the rematch's result: nothing more is owed
    EXPECT_EQ(bank.calls, (std::vector<std::string>{"record B 990 Rookie", "fee Rookie", "win Rookie",
                                                    "record B 990 Rookie", "fee Rookie", "loss Rookie"}));
}

}  // namespace
}  // namespace golf
