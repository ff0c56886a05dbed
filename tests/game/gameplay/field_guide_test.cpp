// Tees and the field guide: tee choice, respawn point, distances along the guide, peg and marker.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/gameplay/GolfTeeManager.h"

namespace golf {
namespace {

using engine::GameObject;
using engine::Vector3;

// A tee at `origin` whose course runs along `yaw`, with guide points every 50 yards.
GameObject* MakeTee(const std::string& name, Vector3 origin, float yaw, bool active = true) {
    // The tag lets a manager with an empty list find this tee. The children are placed in local
    // space, so they turn and move with the tee.
    GameObject* tee = GameObject::Create("Tee_" + name);
    tee->SetTag("GolfTee");
    tee->GetTransform()->SetPosition(origin);
    tee->GetTransform()->SetRotation(engine::Quaternion::Euler(0, yaw, 0));
    GameObject* respawn = GameObject::Create("Respawn", tee->GetTransform());
    respawn->SetTag("Respawn");
    respawn->GetTransform()->SetLocalPosition({0, 0.3f, 0});
    GameObject* peg = GameObject::Create("Peg", tee->GetTransform());
    peg->GetTransform()->SetLocalScale({3, 3, 3});
    GameObject* pegMesh = GameObject::Create("PegMesh", peg->GetTransform());
    // The mesh is a child of its own, so hiding teeObject leaves the object that carries the
    // GolfTee component active.
    peg->AddComponent<GolfTee>()->teeObject = engine::Ref<GameObject>(pegMesh);
    GameObject* spot = GameObject::Create("Spot", tee->GetTransform());
    spot->AddComponent<FieldSpot>();
    GameObject* guide = GameObject::Create("FieldGuide", tee->GetTransform());
    guide->SetTag("FieldGuide");
    // Nine points from 0 to 400. The name is the yardage the manager reads; the position only
    // decides which point is nearest.
    for (int y = 0; y <= 400; y += 50) {
        GameObject* p = GameObject::Create(std::to_string(y), guide->GetTransform());
        p->GetTransform()->SetLocalPosition({0, 0, static_cast<float>(y)});
        // Turned by 90 degrees about x, so a point's own z axis does not run along the course and
        // the distance code cannot rely on it.
        p->GetTransform()->SetLocalEulerAngles({90, 0, 0});
    }
    if (!active) tee->SetActive(false);
    return tee;
}

// The object stays inactive while the list is filled, so the manager starts up with all its tees
// in place. With no tees given, it falls back to the objects tagged GolfTee.
GolfTeeManager* MakeManager(const std::vector<std::pair<GameObject*, std::string>>& tees) {
    GameObject* go = GameObject::Create("GolfTeeManager");
    go->SetActive(false);
    auto* m = go->AddComponent<GolfTeeManager>();
    for (auto& [obj, name] : tees) m->golfTeeList.push_back({engine::Ref<GameObject>(obj), name, false});
    go->SetActive(true);
    return m;
}

class FieldGuideTest : public ::testing::Test {
protected:
    engine::Engine engine;
};

// The reading is the number of the nearest point plus or minus the offset along the course: 190 is
// 200 - 10, and 420 is 400 + 20. Offsets to the side or in height do not count. Behind the first
// point the reading stays positive, so -20 gives 20.
TEST_F(FieldGuideTest, DistanceBeyondShortOfAndBesideAGuidePoint) {
    GameObject* tee = MakeTee("A", {0, 0, 0}, 0);
    GolfTeeManager* m = MakeManager({{tee, "A"}});
    ASSERT_NE(m->GetRespawnTr("A"), nullptr);
    struct Case {
        Vector3 ball;
        float yards;
    } cases[] = {
        {{0, 0, 210}, 210},  {{0, 0, 190}, 190},  {{30, 0, 200}, 200},  {{-30, 5, 200}, 200},
        {{12, 3, 212}, 212}, {{0, 0, 0}, 0},      {{0, 0, 420}, 420},   {{0, 0, -20}, 20},
    };
    for (const auto& c : cases) EXPECT_NEAR(m->GetDistance(c.ball), c.yards, 1e-3f) << c.ball.ToString();
}

TEST_F(FieldGuideTest, DistanceFollowsATurnedCourse) {
    GameObject* tee = MakeTee("B", {100, 0, 50}, 90);  // the course runs along +x
    GolfTeeManager* m = MakeManager({{tee, "B"}});
    // Called for its effect: it makes the tee current and reads the guide points that GetDistance
    // needs.
    m->GetRespawnTr("B");
    EXPECT_NEAR(m->GetDistance({100 + 210, 0, 50}), 210, 1e-2f);
    // The 25 units along z are sideways on this course and do not change the reading.
    EXPECT_NEAR(m->GetDistance({100 + 190, 0, 50 + 25}), 190, 1e-2f);
}

// At 225 both points are 25 away. The earlier one gives 200 + 25 = 225, while the renamed one
// would give 300 - 25 = 275. At 226 the renamed point is nearer and gives 300 - 24 = 276.
TEST_F(FieldGuideTest, ATieTakesTheEarlierGuidePoint) {
    GameObject* tee = MakeTee("A", {0, 0, 0}, 0);
    // renamed so that the two candidates would give different readings
    GameObject::Find("250")->SetName("300");
    GolfTeeManager* m = MakeManager({{tee, "A"}});
    m->GetRespawnTr("A");
    // exactly between the points at 200 and 250 yards: the earlier one ("200") is used
    EXPECT_NEAR(m->GetDistance({0, 0, 225}), 225, 1e-3f);
    EXPECT_NEAR(m->GetDistance({0, 0, 226}), 276, 1e-3f);  // nearer the renamed point
}

TEST_F(FieldGuideTest, PointsThatAreNotNumbersAreSkippedWithALogLine) {
    GameObject* tee = MakeTee("A", {0, 0, 0}, 0);
    GameObject* guide = GameObject::FindWithTag("FieldGuide");
    GameObject* bad = GameObject::Create("Marker", guide->GetTransform());
    // At 205 this point is the nearest to the ball at 206, so it would spoil the reading if it
    // were kept.
    bad->GetTransform()->SetLocalPosition({0, 0, 205});
    // The name is a number, but the point sits below another point. The count of ten shows that
    // only direct children of the guide are taken.
    GameObject* nested = GameObject::Create("100", GameObject::Find("200")->GetTransform());
    nested->GetTransform()->SetLocalPosition({0, 0, 2});
    GolfTeeManager* m = MakeManager({{tee, "A"}});
    // The capture starts before GetRespawnTr, since that call reads the guide and writes the log
    // line.
    engine::LogCapture log;
    m->GetRespawnTr("A");
    EXPECT_TRUE(log.Contains("'Marker'"));
    EXPECT_EQ(m->guideTrArr.size(), 10u);  // the root and the nine numbered points
    EXPECT_NEAR(m->GetDistance({0, 0, 206}), 206, 1e-3f);
}

// The tee is a bare object without a FieldGuide child, so there is no point to measure from and
// the result is 0.
TEST_F(FieldGuideTest, NoGuideMeansZero) {
    GameObject* tee = GameObject::Create("Tee");
    GolfTeeManager* m = MakeManager({{tee, "A"}});
    m->GetRespawnTr("A");
    EXPECT_EQ(m->GetDistance({0, 0, 300}), 0.0f);
}

TEST_F(FieldGuideTest, TeeChoiceByNameAndAllIn) {
    GameObject* a = MakeTee("A", {0, 0, 0}, 0);
    GameObject* b = MakeTee("B", {500, 0, 0}, 0);
    GameObject* c = MakeTee("C", {900, 0, 0}, 0, false);
    GolfTeeManager* m = MakeManager({{a, "A"}, {b, "B"}, {c, "C"}});
    // after creation every tee is hidden; the inactive one is not usable
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_TRUE(m->golfTeeList[0].Usable);
    EXPECT_FALSE(m->golfTeeList[2].Usable);
    // An unknown name gives an empty string and leaves no tee current, which is index -1.
    EXPECT_EQ(m->GetMatchTee("nothing"), "");
    EXPECT_EQ(m->currentIndex, -1);
    EXPECT_EQ(m->GetMatchTee("All In"), "A");
    EXPECT_EQ(m->GetMatchTee("B"), "B");
    // Asking for the respawn point also shows tee B and keeps the others hidden.
    engine::Transform* respawn = m->GetRespawnTr("B");
    ASSERT_NE(respawn, nullptr);
    EXPECT_NEAR(respawn->Position().x, 500, 1e-4f);
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(m->CurrentTeeName(), "B");
    // IsUsable refuses the current tee, so it can be false for a tee that is otherwise fit for
    // play.
    EXPECT_FALSE(m->IsUsable(1));  // current
    EXPECT_TRUE(m->IsUsable(0));
}

TEST_F(FieldGuideTest, TeeListFromTagsHasEmptyNames) {
    MakeTee("A", {0, 0, 0}, 0);
    GolfTeeManager* m = MakeManager({});
    ASSERT_EQ(m->MaxTeeNum(), 1);
    EXPECT_EQ(m->golfTeeList[0].teeName, "");
    EXPECT_EQ(m->GetMatchTee("A"), "");
    EXPECT_EQ(m->GetMatchTee("All In"), "");  // the name of tee 0 is empty
    // Both calls return an empty string, so only the index shows that "All In" did choose tee 0.
    EXPECT_EQ(m->currentIndex, 0);
}

TEST_F(FieldGuideTest, PegIsKnockedAwayHiddenAndBackAfterThreeSeconds) {
    GameObject* tee = MakeTee("A", {0, 0, 0}, 0);
    GolfTeeManager* m = MakeManager({{tee, "A"}});
    m->GetRespawnTr("A");
    engine.Step(1 / 60.0f);
    GolfTee* peg = tee->GetComponentInChildren<GolfTee>();
    ASSERT_NE(peg, nullptr);
    m->PlayAnimation();
    const float yaw = peg->GetTransform()->EulerAngles().y;
    // The peg turns by 0, 15 or -15 degrees, and -15 reads back as 345.
    EXPECT_TRUE(std::fabs(yaw) < 1e-3f || std::fabs(yaw - 15) < 1e-3f || std::fabs(yaw - 345) < 1e-3f) << yaw;
    engine.RunFor(2.0f);
    EXPECT_FALSE(peg->teeObject->ActiveSelf());
    // The peg starts at scale 3, so 1 or less shows that it has shrunk as well as been hidden.
    EXPECT_LE(peg->GetTransform()->LocalScale().x, 1.0f);
    engine.RunFor(3.5f);
    EXPECT_TRUE(peg->teeObject->ActiveSelf());
    EXPECT_NEAR(peg->GetTransform()->LocalScale().x, 3.0f, 1e-5f);
    // a reset mid-flight brings it back at once, and it stays
    m->PlayAnimation();
    engine.RunFor(0.2f);
    m->ResetGolfTee();
    // Four seconds is longer than the whole knock-away and return, so a timer that survived the
    // reset would show up as a hidden or shrunken peg.
    engine.RunFor(4.0f);
    EXPECT_TRUE(peg->teeObject->ActiveSelf());
    EXPECT_NEAR(peg->GetTransform()->LocalScale().x, 3.0f, 1e-5f);
}

TEST_F(FieldGuideTest, FieldSpotBobsAndRestartsItsPhase) {
    GameObject* go = GameObject::Create("Spot");
    go->GetTransform()->SetPosition({0, 10, 0});
    auto* spot = go->AddComponent<FieldSpot>();
    engine.Step(0.25f);
    // The sine takes radians: sin(0.5) * 7 is about 3.36, so the spot stands near 13.36.
    EXPECT_NEAR(go->GetTransform()->Position().y, 10 + std::sin(2 * 0.25f) * 7, 1e-4f);
    spot->runTime = 361;
    engine.Step(0.25f);
    // A run time of 361 goes back to 0 before the step is added, which leaves 0.25.
    EXPECT_NEAR(spot->runTime, 0.25f, 1e-5f);
}

TEST_F(FieldGuideTest, MissingPegIsLogged) {
    GameObject* tee = GameObject::Create("Tee");
    GolfTeeManager* m = MakeManager({{tee, "A"}});
    // The tee is chosen first, so the log line is about its missing peg and not about a missing
    // tee.
    m->GetMatchTee("A");
    engine::LogCapture log;
    m->PlayAnimation();
    EXPECT_TRUE(log.Contains("[GolfTeeManager] Find not golf tee component"));
}

}  // namespace
}  // namespace golf
