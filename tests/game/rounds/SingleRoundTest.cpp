// Whole single-play games on the challenge courses through the real engine and the bot's touches,
// with the player store's reward calls answered by a recording stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/courses/Courses.h"
#include "content/courses/RoundBot.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "game/network/NetworkManager.h"
#include "game/rounds/GameManager.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/Golfer.h"
#include "game/rounds/Balloon.h"
#include "game/rounds/GoalArea.h"
#include "game/rounds/SingleplayMode.h"

namespace golf::content {
namespace {

using nlohmann::json;

class RecordingRewards : public ISingleRewards {
public:
    std::vector<std::pair<std::string, int>> requests;
    void GetSingleRewardCoin(const std::string& label, int count, CoinCallback cb) override {
        requests.emplace_back(label, count);
        cb("ok", count < 0 ? 0 : 15 * count);
    }
    void GetMapBox(const std::string& tee, int count, BoxCallback cb) override {
        requests.emplace_back(tee, count);
        std::vector<std::string> items{"4406"};
        cb("ok", count < 0 ? nullptr : &items);
    }
};

struct Played {
    std::vector<json> lines;
    std::vector<std::pair<std::string, int>> requests;
    std::string modeName;
};

Played PlaySingle(const std::string& tee, const std::string& planText, unsigned seed = 5) {
    engine::Engine engine;
    engine.GetOrAddSystem<engine::Input>();
    engine::Random::InitState(seed);
    RecordingRewards rewards;
    InstallSingleRewards(&rewards);
    // No start or end screens: the round starts at once and the flow ends on its own.
    ISingleScreens noScreens;
    InstallSingleScreens(&noScreens);
    RegisterCourseScenes();
    NetworkManager::RequestSceneGame(EGameType::Singleplay, EModeType::Singleplay, tee);
    EXPECT_TRUE(engine.LoadScene(tee));
    std::string error;
    auto plan = ParseBotPlan(planText, error);
    EXPECT_TRUE(plan) << error;
    Played out;
    RoundBot bot({*plan, 0, engine::Vector3{0, 0, 0}}, [&](const std::string& l) { out.lines.push_back(json::parse(l)); });
    EXPECT_EQ(bot.Run(engine, 600), RoundBot::Outcome::Ended);
    // The bot's observers point into its run, which has ended.
    if (GameManager* gm = GameManager::Instance()) gm->observers = {};
    // The reward flow runs on after the game's end.
    for (int i = 0; i < 400; ++i) engine.Step(RoundBot::kFrame);
    if (GameManager* gm = GameManager::Instance(); gm && gm->GameMode()) {
        Mode& mode = *gm->GameMode();
        out.modeName = typeid(mode).name();
    }
    out.requests = rewards.requests;
    return out;
}

std::vector<std::string> FinalPips(const std::vector<json>& lines) {
    std::vector<std::string> pips;
    for (auto& l : lines)
        if (l["event"] == "turnEnd") pips = l["pips"].get<std::vector<std::string>>();
    return pips;
}

TEST(SingleRoundTest, DesertHighwayCountsTheShotsThatStopInTheGoalAreaAndClaimsItsBox) {
    // A straight full pull stops on the strip under the goal; a hooked one leaves the highway.
    auto played = PlaySingle("DesertHighway", "0,1.0,0;0,1.0,20;timeout;0,1.0,0");
    EXPECT_NE(played.modeName.find("DesertHighwayMode"), std::string::npos) << played.modeName;
    EXPECT_EQ(FinalPips(played.lines), (std::vector<std::string>{"green", "red", "red", "green"}));
    EXPECT_EQ(played.requests, (std::vector<std::pair<std::string, int>>{{"DesertHighway", -1}, {"DesertHighway", 2}}));
}

TEST(SingleRoundTest, TheWarmUpClaimsCoinsForItsFairwayShots) {
    auto played = PlaySingle("EasyWarmUp", "0,1.0,0;0,1.0,0;20,1.0,0;0,1.0,0");
    EXPECT_NE(played.modeName.find("EasyWarmUpMode"), std::string::npos) << played.modeName;
    const auto pips = FinalPips(played.lines);
    int successes = 0;
    for (auto& p : pips) successes += p == "green" ? 1 : 0;
    ASSERT_EQ(played.requests.size(), 2u);
    EXPECT_EQ(played.requests[0], (std::pair<std::string, int>{"EasyWarmUp", -1}));
    EXPECT_EQ(played.requests[1], (std::pair<std::string, int>{"EasyWarmUp", successes}));
    EXPECT_GE(successes, 2);
}

TEST(SingleRoundTest, CrossTheRiverIsPlayedToItsEndWithTheWarmUpsRules) {
    // A full pull crosses the river to the far fairway; a half one falls into the river.
    auto played = PlaySingle("CrossTheRiver", "0,1.0,0;0,0.6,0;timeout;0,1.0,0");
    EXPECT_NE(played.modeName.find("EasyWarmUpMode"), std::string::npos) << played.modeName;
    EXPECT_EQ(FinalPips(played.lines), (std::vector<std::string>{"green", "red", "red", "green"}));
    EXPECT_EQ(played.requests, (std::vector<std::pair<std::string, int>>{{"CrossTheRiver", -1}, {"CrossTheRiver", 2}}));
}

TEST(SingleRoundTest, MovingBalloonCountsAHitAndEndsThatTurnItself) {
    // With this seed the fourth straight pull meets the balloon on its way down the course.
    auto played = PlaySingle("MovingBalloon", "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0", 1);
    EXPECT_NE(played.modeName.find("MovingBalloonMode"), std::string::npos) << played.modeName;
    EXPECT_EQ(FinalPips(played.lines), (std::vector<std::string>{"red", "red", "red", "green"}));
    int turnEnds = 0;
    for (auto& l : played.lines) turnEnds += l["event"] == "turnEnd" ? 1 : 0;
    EXPECT_EQ(turnEnds, 4);
    EXPECT_EQ(played.requests, (std::vector<std::pair<std::string, int>>{{"MovingBalloon", -1}, {"MovingBalloon", 1}}));
}


// On the course itself: only the round's current ball counts for the goal area and the balloon;
// another ball (a resting one of an earlier turn, say) coming in changes nothing.
TEST(SingleRoundTest, OnlyTheCurrentBallCountsForTheGoalAreaAndTheBalloon) {
    struct Case {
        std::string tee;
        bool currentBall;
        bool counts;
    };
    const Case cases[] = {
        {"DesertHighway", false, false},
        {"DesertHighway", true, true},
        {"MovingBalloon", false, false},
        {"MovingBalloon", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tee + (c.currentBall ? " current ball" : " other ball"));
        engine::Engine engine;
        engine.GetOrAddSystem<engine::Input>();
        RecordingRewards rewards;
        InstallSingleRewards(&rewards);
        ISingleScreens noScreens;
        InstallSingleScreens(&noScreens);
        RegisterCourseScenes();
        NetworkManager::RequestSceneGame(EGameType::Singleplay, EModeType::Singleplay, c.tee);
        ASSERT_TRUE(engine.LoadScene(c.tee));
        GameManager* gm = nullptr;
        for (int i = 0; i < 500 && !(gm && gm->GameState() == EGameState::Ready); ++i) {
            engine.Step(RoundBot::kFrame);
            gm = GameManager::Instance();
        }
        ASSERT_TRUE(gm && gm->GameState() == EGameState::Ready);
        ASSERT_TRUE(gm->CurrentBall());
        engine::GameObject* ball = gm->CurrentBall()->GetGameObject();
        if (!c.currentBall) {
            ball = engine::GameObject::Create("OtherBall");
            ball->SetActive(false);
            ball->AddComponent<GolfBall>();
        }
        if (auto* desert = dynamic_cast<DesertHighwayMode*>(gm->GameMode())) {
            ASSERT_TRUE(desert->Goal());
            desert->Goal()->OnBallEnter(ball);
            EXPECT_EQ(desert->isSuccessTurn, c.counts);
        } else {
            auto* balloon = dynamic_cast<MovingBalloonMode*>(gm->GameMode());
            ASSERT_TRUE(balloon && balloon->Balloon());
            balloon->Balloon()->OnBallHit(ball);
            EXPECT_EQ(balloon->isHitBalloon, c.counts);
            EXPECT_EQ(balloon->Balloon()->IsDetectedBall(), c.counts);
        }
    }
}

}  // namespace
}  // namespace golf::content
