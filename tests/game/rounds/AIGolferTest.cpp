// The computer golfer's choices: the guide points it aims at, the weights of the course and the
// wind, the ball it picks, where it pulls to and when it lets go.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/core/ItemDefine.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/network/MatchItemLinks.h"
#include "game/rounds/AIGolfer.h"

namespace golf {
namespace {

using engine::Vector3;
using W = AIGolfer::Weights;

TEST(AIGolferTest, WithoutSidewaysWindSmallAnglesAlwaysReleaseAndLargeOnesNever) {
    for (float draw = 20.0f; draw <= 50.0f; draw += 2.5f) {
        for (float a : {0.0f, 3.0f, -3.0f, 6.0f, -6.0f})
            EXPECT_TRUE(AIGolfer::ShouldRelease(a, 0, 0, draw)) << "angle " << a << " draw " << draw;
        for (float a : {30.0f, -30.0f, 38.0f, -45.0f, 45.0f})
            EXPECT_FALSE(AIGolfer::ShouldRelease(a, 0, 0, draw)) << "angle " << a << " draw " << draw;
        // a forward or backward wind has no sideways part and changes nothing
        EXPECT_TRUE(AIGolfer::ShouldRelease(2.0f, 0, 9, draw));
    }
}

TEST(AIGolferTest, TheReleaseRuleAtTheEdgesOfItsDraw) {
    struct Case {
        float angle, windX, windPower, draw;
        bool release;
    };
    const Case cases[] = {
        {10, 0, 0, 45.0f, true},     // 1.3 x 35 = 45.5
        {10, 0, 0, 46.0f, false},
        {-20, 0, 0, 32.0f, true},    // 1.3 x 25 = 32.5
        {-20, 0, 0, 33.0f, false},
        // a wind from the side moves the best moment off the centre
        {0, 1, 10, 20.0f, false},    // |0 - 45 + 30| = 15: 19.5
        {-15, 1, 10, 50.0f, true},   // |-15 + 45 + 30| = 60
        {15, -1, 10, 50.0f, true},   // |15 - 45 - 30| = 60
        {15, 1, 10, 50.0f, false},   // |15 - 45 + 30| = 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIGolfer::ShouldRelease(c.angle, c.windX, c.windPower, c.draw), c.release)
            << c.angle << " " << c.windX << " " << c.windPower << " " << c.draw;
}

TEST(AIGolferTest, TheCourseAndWindWeights) {
    // x of the guide points: after the aimed one, three points add offsets under 50 and take away larger ones
    const std::vector<Vector3> points{{0, 0, 0}, {0, 0, 50}, {10, 0, 100}, {-60, 0, 150}, {5, 0, 200}, {100, 0, 250}};
    struct Case {
        int target;
        Vector3 wind;
        float distance, windWeight;
    };
    const Case cases[] = {
        {0, {0, 4, 1}, 0 + 10 - 60, 0},        // no sideways part: no wind weight
        {1, {1, 3, 0}, 10 - 60 + 5, 30},       // offsets from x = 0 of point 1
        {4, {-1, 2, -1}, -95, 20},             // the walk stops at the end of the list
        {5, {1, 0, 0}, 0, 0},                  // nothing after the last point
        {-1, {1, 1, 0}, 0, 10},                // no point aimed at
    };
    for (const Case& c : cases) {
        const W w = AIGolfer::EnviormentWeight(points, c.target, c.wind);
        EXPECT_FLOAT_EQ(w.distanceWeight, c.distance) << "target " << c.target;
        EXPECT_FLOAT_EQ(w.windWeight, c.windWeight) << "target " << c.target;
    }
}

TEST(AIGolferTest, BallScores) {
    std::map<std::string, std::map<std::string, float>> catalog{
        {"windy", {{"WIND", 10}, {"DISTANCE", 5}}},
        {"spin", {{"BACKSPIN", 10}, {"COINBONUS", 4}, {"TIME", 2}, {"BUNKERIGNORE", 6}}},
        {"steady", {{"CONCENTRATION", 7}}},
    };
    auto stat = [&](const std::string& id, const std::string& key) {
        auto it = catalog.find(id);
        if (it == catalog.end()) return 0.0f;
        auto k = it->second.find(key);
        return k == it->second.end() ? 0.0f : k->second;
    };
    struct Case {
        std::string id;
        W w;
        float score;
    };
    const Case cases[] = {
        {"windy", {0, 0}, 5},          // no sideways wind: WIND counts for nothing
        {"windy", {0, 10}, 20},        // 10 x 1.5 + 5; DISTANCE not doubled: the wind outweighs
        {"windy", {30, 10}, 30},       // (10 + 5) x 2
        {"windy", {-5, 0}, 5},         // WIND skipped; a negative course weight doubles nothing
        {"spin", {0, 0}, 3 + 2 + 1 + 3},
        {"steady", {100, 0}, 7},
        {"unknown", {0, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(AIGolfer::BallScore(c.id, stat, c.w), c.score) << c.id;
}

TEST(AIGolferTest, TheBallChoice) {
    std::map<std::string, float> distance{{"a", 5}, {"b", 5}, {"c", 8}, {"zero", 0}};
    auto stat = [&](const std::string& id, const std::string& key) {
        return key == "DISTANCE" && distance.count(id) ? distance[id] : 0.0f;
    };
    struct Case {
        std::vector<std::string> ids;
        std::string previous, chosen;
    };
    const Case cases[] = {
        {{"a", "b"}, "", "a"},           // a tie keeps the earlier ball
        {{"b", "a"}, "", "b"},
        {{"a", "c", "b"}, "", "c"},
        {{"", "zero"}, "kept", "kept"},  // no ball above 0: the earlier choice stays
        {{}, "kept", "kept"},
        {{"", "a"}, "x", "a"},           // empty ids are skipped
    };
    for (const Case& c : cases) EXPECT_EQ(AIGolfer::ChooseBall(c.ids, stat, W{}, c.previous), c.chosen);
}

TEST(AIGolferTest, ThePullGoesStraightDownUnlessTheWindOutweighsTheCourse) {
    struct Case {
        W w;
        float draw, y;
    };
    const Case cases[] = {
        {{0, 0}, 0.07f, 0},        // no sideways wind
        {{20, 10}, 0.07f, 0},
        {{0, 10}, 0.07f, 0.07f},
        {{-5, 0}, 0.04f, 0.04f},   // a negative course weight
        {{0, 10}, 0.5f, 0.1f},     // the draw is kept within 0 to 0.1
    };
    for (const Case& c : cases) {
        const engine::Vector2 p = AIGolfer::TargetPullPosition(c.w, c.draw);
        EXPECT_FLOAT_EQ(p.x, 0.5f);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
}

TEST(AIGolferTest, GuidePointsInTheDriversRange) {
    std::vector<Vector3> points{{0, 0, 0}};  // the guide's root
    for (int z = 0; z <= 600; z += 50) points.push_back({0, 0, static_cast<float>(z)});
    struct Case {
        std::vector<Vector3> points;
        float driver;
        std::vector<int> chosen;
    };
    const Case cases[] = {
        {points, 0, {1, 2}},                    // 0 and 50 yards: within [-100, 100)
        {points, 400, {7, 8, 9, 10}},           // 300 to 450: 500 is not below 500
        {points, 5000, {1, 2, 3}},              // none in range: the first three points
        {{{0, 0, 0}, {0, 0, 900}}, 0, {1}},     // as far as they exist
        {{{0, 0, 0}}, 0, {}},                   // the root alone is no point
    };
    for (const Case& c : cases) EXPECT_EQ(AIGolfer::GuidePointsInRange(c.points, Vector3{}, c.driver), c.chosen);
}

TEST(AIGolferTest, TheNearestGuidePointAndTheLandingCheck) {
    const std::vector<Vector3> points{{0, 0, 100}, {10, 0, 200}, {-10, 0, 200}};
    EXPECT_EQ(AIGolfer::NearestPoint(points, {0, 0, 110}), 0);
    EXPECT_EQ(AIGolfer::NearestPoint(points, {0, 0, 200}), 1);  // a tie keeps the earlier point
    EXPECT_EQ(AIGolfer::NearestPoint(points, {-9, 0, 190}), 2);
    EXPECT_EQ(AIGolfer::NearestPoint({}, {0, 0, 0}), -1);

    struct Case {
        bool hit;
        int layer, count;
        bool accepted;
    };
    const Case cases[] = {
        {true, 12, 1, true}, {true, 20, 1, true}, {true, 13, 1, false}, {true, 4, 9, false},
        {false, 0, 1, false}, {true, 13, 10, true}, {false, 0, 10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIGolfer::LandingAccepted(c.hit, c.layer, c.count), c.accepted) << c.layer << " " << c.count;
}

TEST(AIGolferTest, WithoutGuidePointsTheGolferAimsAtNothingAndStillStarts) {
    engine::Engine engine;
    engine::GameObject* go = engine::GameObject::Create("AIGolfer");
    go->SetActive(false);
    auto* ai = go->AddComponent<AIGolfer>();
    ai->SetupFieldGuideList();
    EXPECT_TRUE(ai->listGuideTr.empty());
    EXPECT_EQ(ai->GetFieldPointIndex(), nullptr);
    EXPECT_EQ(ai->targetGuideIndex, -1);
    EXPECT_EQ(ai->GetResearchTargetGuide({0, 0, 100}), nullptr);
    ai->state = AIGolfer::EState::Ready;
    go->SetActive(true);  // shown: its turn begins
    EXPECT_EQ(ai->state, AIGolfer::EState::Focus);
    for (int i = 0; i < 150; ++i) engine.Step(0.02f);
    // nothing to turn toward and no round: it predicted, chose and went on to its pull
    EXPECT_EQ(ai->fieldCheckCount, 1);
    EXPECT_EQ(ai->state, AIGolfer::EState::Ready);  // no aiming input: the pull gives up at once
}

// The opponent side of the in-match ball list, as the computer golfer reads it.
class OpponentBalls : public engine::Component, public IMatchItemsView {
public:
    std::vector<std::string> ids;
    void SetupOtherPlayer(const UsedItemData&) override {}
    void ShowBallList(bool) override {}
    void HideBallList(bool) override {}
    void SetSelectedCard(bool, const std::string&) override {}
    void RemoveOtherUseBall(const std::string&) override {}
    std::vector<std::string> OtherBallIds() const override { return ids; }
    int EmoticonCount() const override { return kDefaultEmoticonCount; }
    void ShowEmoticon(int, int) override {}
};

class BallCatalog : public IItemStats {
public:
    std::map<std::string, std::map<std::string, std::string>> items;
    std::optional<std::string> GetCatalogCustomData(const std::string& id, const std::string& key) const override {
        auto it = items.find(id);
        if (it == items.end()) return std::nullopt;
        auto k = it->second.find(key);
        return k == it->second.end() ? std::nullopt : std::optional<std::string>(k->second);
    }
};

class DefaultBall : public PlayerItemSource {
public:
    std::string DefaultBallId() const override { return "Ball-Default"; }
};

TEST(AIGolferTest, TheBallIsChosenFromTheComputersListInTheBallListReadAgainEachTurn) {
    struct Case {
        const char* what;
        std::vector<std::string> list;
        W weights;
        std::string chosen;  // "" keeps the ball in use
    } cases[] = {
        {"only the default ball", {"Ball-Default"}, W{}, ""},
        {"an empty list", {}, W{}, ""},
        {"a longer ball", {"Ball-Default", "Ball-Wind", "Ball-Long"}, W{}, "Ball-Long"},
        {"a crosswind over a straight course", {"Ball-Default", "Ball-Long", "Ball-Wind"}, W{0, 10}, "Ball-Wind"},
        {"a ball the catalog lacks", {"Ball-Default", "Ball-Gone"}, W{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine engine;
        BallCatalog catalog;
        catalog.items = {{"Ball-Long", {{"DISTANCE", "10"}}}, {"Ball-Wind", {{"WIND", "15"}}}};
        IItemStats::Install(&catalog);
        DefaultBall source;
        PlayerItemSource::Install(&source);
        auto* list = engine::GameObject::Create("Screens")->AddComponent<OpponentBalls>();
        list->ids = c.list;
        engine::GameObject* go = engine::GameObject::Create("AIGolfer");
        go->SetActive(false);
        auto* ai = go->AddComponent<AIGolfer>();
        ai->listBallId = {"Ball-Earlier"};
        ai->state = AIGolfer::EState::Ready;
        go->SetActive(true);  // its turn begins: the list is read again
        EXPECT_EQ(ai->listBallId, c.list);
        ai->distanceWeight = c.weights.distanceWeight;
        ai->windWeight = c.weights.windWeight;
        ai->ChooseBallForTurn();
        EXPECT_EQ(ai->newSelectedItemId, c.chosen);
        IItemStats::Install(nullptr);
        PlayerItemSource::Install(nullptr);
    }
}

}  // namespace
}  // namespace golf
