// The ball on real physics: launch, water, out-of-bounds, a resting ball hit by another, the
// contact rules, the sync-dictionary states, the path sampling and the sounds of a landing.
#include <gtest/gtest.h>

#include <map>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameSetting.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderers.h"
#include "game/gameplay/DrawBallPath.h"
#include "game/gameplay/Effects.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/ShotMath.h"
#include "game/gameplay/SoundManager.h"

namespace golf {
namespace {

using engine::GameObject;
using engine::Vector3;

// Takes the place of the game round and records what the ball tells it: the sequence of BallState
// values, and the position, field and time of the latest turn report. The count is kept as well,
// because a shot must report its result once and not again.
class RecordingRound final : public IRoundLink {
public:
    void SetDicSyncData(const std::string& key, const std::string& value) override {
        if (key == "BallState") states.push_back(value);
    }
    void SetupNextTurn(const Vector3& p, EFieldType f) override {
        ++reports;
        position = p;
        field = f;
        // Read from the engine clock, so it can be subtracted from the times that tests take with
        // TimeSinceStart().
        reportTime = engine::Time::TimeSinceStart();
    }
    DrawBallPath* ModeDrawPath() const override { return drawer; }
    std::vector<std::string> states;
    int reports = 0;
    Vector3 position;
    EFieldType field = EFieldType::None;
    double reportTime = 0;
    // Stays null except in the test that checks path sampling.
    DrawBallPath* drawer = nullptr;
};

// Builds a flat rectangle from two triangles. Both are wound so that the cross product of their
// edges points up; a reversed index order would turn the face downwards. The layer decides which
// surface the ball believes it is on.
void Ground(const std::string& name, int layer, float x0, float x1, float z0, float z1, float y = 0) {
    GameObject* g = GameObject::Create(name);
    g->SetLayer(layer);
    g->AddComponent<engine::MeshCollider>()->SetMesh({{x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}}, {0, 2, 1, 1, 2, 3});
}

// c is the centre, so the box reaches half of size to either side. A trigger reports entry without
// blocking the ball.
GameObject* Box(const std::string& name, const std::string& tag, int layer, Vector3 c, Vector3 size, bool trigger) {
    GameObject* g = GameObject::Create(name);
    g->SetTag(tag);
    g->SetLayer(layer);
    g->GetTransform()->SetPosition(c);
    auto* b = g->AddComponent<engine::BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return g;
}

// Kinematic by default, so that the ball keeps its place until it is launched; pass false for one
// that should settle or be pushed. The radius is 0.25, so a height of 0.3 leaves it just clear of
// ground at 0. The body, collider and ability are added before GolfBall, which works with them.
GolfBall* MakeBall(Vector3 at, bool kinematic = true) {
    GameObject* go = GameObject::Create("GolfBall");
    go->SetTag("Ball");
    go->SetLayer(8);
    go->GetTransform()->SetPosition(at);
    auto* rb = go->AddComponent<engine::Rigidbody>();
    rb->mass = 0.3f;
    rb->SetContinuous(true);
    rb->SetKinematic(kinematic);
    auto* s = go->AddComponent<engine::SphereCollider>();
    s->radius = 0.25f;
    s->material.bounciness = 0.3f;
    go->AddComponent<BallAbility>();
    return go->AddComponent<GolfBall>();
}

// Fills in a finished launch record, so a test chooses velocity and force directly and bypasses
// the calculation done by Shooting().
GolfBall::ShootingInfoSnapshot Launch(Vector3 v, Vector3 force = {}) {
    GolfBall::ShootingInfoSnapshot info;
    info.velocityX = v.x;
    info.velocityY = v.y;
    info.velocityZ = v.z;
    info.forceX = force.x;
    info.forceY = force.y;
    info.forceZ = force.z;
    info.flightType = static_cast<int32_t>(EBallFlightType::Strait);
    return info;
}

SoundManager* MakeSounds() {
    GameObject* go = GameObject::Create("SoundManager");
    // Kept inactive while the player and clips are filled in, so that SoundManager wakes with its
    // data complete.
    go->SetActive(false);
    auto* player = go->AddComponent<engine::AudioPlayer>();
    auto* sm = go->AddComponent<SoundManager>();
    sm->source = engine::Ref<engine::AudioPlayer>(player);
    for (const char* n : {"BallFairwayLand", "BallRoughLand", "BallRoadLand", "BallBunkerLand", "BallGrassDetect",
                          "BallWaterDrop", "PerfectScream", "OBCrowd", "SwingNice", "SwingMiss"}) {
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = n;
        clip->samples.assign(2205, 0.1f);
        sm->clips.push_back(clip);
    }
    go->SetActive(true);
    return sm;
}

class BallTest : public ::testing::Test {
protected:
    // The recorder is shared by the whole process; sounds from an earlier test would otherwise add
    // to the counts.
    void SetUp() override { engine::AudioRecorder::Clear(); }
    bool RunUntilReported(float seconds) {
        // True as soon as any report exists, so it returns at once if the ball has already
        // reported before the call.
        return engine.RunUntil([&] { return round.reports > 0; }, seconds, 0.02f);
    }
    engine::Engine engine;
    RecordingRound round;
    // Declared after round, so the link is taken down while the round it points to still exists.
    ScopedRoundLink link{&round};
};

TEST_F(BallTest, ALaunchFromTheWorldOriginIsNotStoppedOnItsFirstStep) {
    Ground("Fairway", 12, -50, 50, -50, 400);
    GolfBall* ball = MakeBall({0, 0.3f, 0});
    // Lets the components run their Start before the launch.
    engine.Step(0.02f);
    ball->ShootingFromClient(Launch({0, 8, 20}));
    engine.Step(0.02f);
    engine.Step(0.02f);
    EXPECT_FALSE(ball->IsStop());
    EXPECT_TRUE(ball->isShooting);
    // Two steps of 0.02 s at a speed of 20 cover about 0.8, so passing 0.5 means that the ball
    // moved on both.
    EXPECT_GT(ball->GetTransform()->Position().z, 0.5f);
    ASSERT_TRUE(RunUntilReported(30));
    EXPECT_EQ(round.field, EFieldType::Fairway);
    EXPECT_GT(round.position.z, 10.0f);
    EXPECT_TRUE(ball->isLand);
    // the states recorded for a resume, in order
    ASSERT_GE(round.states.size(), 4u);
    // Bounces may add further Flying and Land pairs in the middle, so only the first three states
    // and the last are fixed.
    EXPECT_EQ(round.states.front(), "Ready");
    EXPECT_EQ(round.states[1], "Flying");
    EXPECT_EQ(round.states[2], "Land");
    EXPECT_EQ(round.states.back(), "Stop");
    EXPECT_TRUE(ball->rb->IsSleeping());
}

TEST_F(BallTest, WaterReportsHazardAndStopsWithinAFewTenthsOfASecond) {
    Ground("Fairway", 12, -50, 50, -50, 20);
    Ground("PondBed", 4, -50, 50, 20, 100);
    // The volume covers z 20 to 100 and y -2 to 2. Its top lies above the pond bed at y 0, so a
    // falling ball enters the water before it can touch the bed.
    Box("Water", "Untagged", 4, {0, 0, 60}, {100, 4, 80}, true);
    GameObject* fx = GameObject::Create("WaterFx");
    fx->AddComponent<EffectBase>()->id = "water";
    fx->GetComponent<EffectBase>()->SetDuration(1.0f);
    GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    MakeSounds();
    GolfBall* ball = MakeBall({0, 0.3f, 0});
    engine.Step(0.02f);
    ball->ShootingFromClient(Launch({0, 10, 25}));
    ASSERT_TRUE(engine.RunUntil([&] { return ball->isWater; }, 10, 0.02f));
    // Taken on the step in which the ball entered, as the start of the slowing time.
    const double entered = engine.TimeSinceStart();
    EXPECT_EQ(ball->fieldType, EFieldType::Hazard);
    EXPECT_TRUE(fx->ActiveSelf());
    EXPECT_NEAR(fx->GetTransform()->Position().z, ball->GetTransform()->Position().z, 1.0f);
    EXPECT_EQ(engine::AudioRecorder::Count("BallWaterDrop"), 1u);
    ASSERT_TRUE(RunUntilReported(5));
    EXPECT_EQ(round.field, EFieldType::Hazard);
    // 0.3 s of slowing, plus one step of 0.02 s and a little for rounding.
    EXPECT_LE(round.reportTime - entered, 0.3 + 0.021);
    EXPECT_EQ(round.reports, 1);
}

// The water slowing takes the ball's own setting, not a built-in time.
TEST_F(BallTest, AWaterStopTimeFromTheSettingsIsHowLongTheSlowingTakes) {
    // The two times are 0.5 s apart while the tolerance is 0.03 s, so no fixed duration could
    // satisfy both passes.
    for (float stopTime : {0.3f, 0.8f}) {
        // Each pass has an engine, round and link of its own, so the water, ball and report of the
        // first cannot affect the second.
        engine::Engine e;
        RecordingRound r;
        ScopedRoundLink l{&r};
        Ground("PondBed", 4, -50, 50, -50, 100);
        Box("Water", "Untagged", 4, {0, 0, 60}, {100, 4, 80}, true);
        GolfBall* ball = MakeBall({0, 0.3f, 0});
        BallSettings settings;
        settings.waterStopTime = stopTime;
        ball->ApplySettings(settings);
        e.Step(0.02f);
        ball->ShootingFromClient(Launch({0, 10, 25}));
        ASSERT_TRUE(e.RunUntil([&] { return ball->isWater; }, 10, 0.02f));
        const double entered = e.TimeSinceStart();
        ASSERT_TRUE(e.RunUntil([&] { return r.reports > 0; }, 5, 0.02f));
        EXPECT_NEAR(r.reportTime - entered, stopTime, 0.03) << stopTime;
    }
}

TEST_F(BallTest, OutOfBoundsReportsNoneAtOnceAndCoastsOnWithoutReportingAgain) {
    Ground("Fairway", 12, -50, 50, -50, 400);
    // Centred on z 80 with a depth of 20, so the near face is at z 70, where the report is
    // expected. At a speed of 40 the ball covers 0.8 per step, which the tolerance of 1.5 allows
    // for.
    Box("OB", "OBArea", 0, {0, 20, 80}, {100, 40, 20}, true);
    GolfBall* ball = MakeBall({0, 0.3f, 0});
    engine.Step(0.02f);
    ball->ShootingFromClient(Launch({0, 10, 40}));  // enters the volume in the air
    ASSERT_TRUE(RunUntilReported(10));
    EXPECT_EQ(round.field, EFieldType::None);
    EXPECT_NEAR(round.position.z, 70.0f, 1.5f);  // the moment it entered the volume
    EXPECT_TRUE(ball->isFieldOut);
    const float reportedZ = round.position.z;
    engine.RunFor(1.0f, 0.02f);
    EXPECT_GT(ball->GetTransform()->Position().z, reportedZ + 5.0f);  // not put to sleep
    // Long enough for the ball to come to rest, the moment at which a second report would appear
    // if the first were not remembered.
    engine.RunFor(20.0f, 0.02f);
    EXPECT_EQ(round.reports, 1);
    EXPECT_FALSE(ball->isShooting);  // the step model's stop test ended it later
}

TEST_F(BallTest, ARestingBallHitByAnotherCoastsToRestOverSevenSeconds) {
    Ground("Fairway", 12, -50, 50, -50, 400);
    GolfBall* resting = MakeBall({0, 0.26f, 30}, false);
    engine.RunFor(0.5f, 0.02f);
    // Ends the first ball's turn by hand, which makes the one report that the later collision must
    // not repeat.
    resting->DoStop();
    ASSERT_EQ(round.reports, 1);
    // The centres are 4 apart and the radii take up 0.5, which leaves a gap of 3.5 to cross before
    // the hit.
    GolfBall* hitter = MakeBall({0, 0.26f, 26}, false);
    engine.Step(0.02f);
    // Set on the body directly, so the hitter moves without a launch and starts no shot of its
    // own.
    hitter->rb->SetVelocity({0, 0, 12});
    ASSERT_TRUE(engine.RunUntil([&] { return resting->isDetectedBall; }, 3, 0.02f));
    const double hit = engine.TimeSinceStart();
    // The velocity recorded at the hit, against which the slowing is measured.
    const Vector3 start = resting->startVelocity;
    // A barely moving ball would make the halfway comparison below meaningless.
    ASSERT_GT(start.Magnitude(), 0.5f);
    engine.RunFor(3.5f, 0.02f);
    // halfway through the 7 s the speed is about half the starting speed
    EXPECT_NEAR(resting->Velocity().Magnitude(), start.Magnitude() * 0.5f, start.Magnitude() * 0.08f);
    ASSERT_TRUE(engine.RunUntil([&] { return !resting->isDetectedBall; }, 8, 0.02f));
    // Seven seconds plus 0.05 s, since both the hit and the end are only noticed on whole steps.
    EXPECT_LE(engine.TimeSinceStart() - hit, 7.05);
    engine.Step(0.02f);
    EXPECT_TRUE(resting->rb->IsSleeping());
    EXPECT_EQ(round.reports, 1);  // its result does not change
}

TEST_F(BallTest, ContactRulesForFieldTypeAndTheSeamBetweenSurfaces) {
    // Nothing is simulated here: the ball hangs kinematic in the air and the contacts are passed
    // in by hand, which fixes their order exactly.
    GolfBall* ball = MakeBall({0, 5, 0});
    engine.Step(0.02f);
    engine::Collision fairway;
    fairway.layer = 12;
    fairway.tag = "Untagged";
    ball->OnCollisionEnter(fairway);
    EXPECT_EQ(ball->fieldType, EFieldType::Fairway);
    EXPECT_NEAR(ball->frictionFactor, 0.5f, 1e-6f);
    // rolling across onto the rough: the rough is touched before the fairway is left
    engine::Collision rough = fairway;
    rough.layer = 13;
    ball->OnCollisionEnter(rough);
    // Leaving the fairway must not mean flying, because the rough is still touched. The state
    // changes only when the last contact ends, at the next exit.
    ball->OnCollisionExit(fairway);
    EXPECT_EQ(ball->ballState, EBallState::Land);
    EXPECT_EQ(ball->fieldType, EFieldType::Rough);
    ball->OnCollisionExit(rough);
    EXPECT_EQ(ball->ballState, EBallState::Flying);
    // another ball does not change the surface
    engine::Collision other;
    other.layer = 8;
    other.tag = "Ball";
    ball->OnCollisionEnter(other);
    EXPECT_EQ(ball->fieldType, EFieldType::Rough);
    // once in the water it stays a hazard
    engine::Collision water;
    water.layer = 4;
    ball->OnTriggerEnter(water);
    // A later fairway contact, such as the bank or bed, must not overwrite the hazard and turn it
    // into a normal lie.
    ball->OnCollisionEnter(fairway);
    EXPECT_EQ(ball->fieldType, EFieldType::Hazard);
}

TEST_F(BallTest, LandingSoundTable) {
    // Layers 0 and 31 stand for surfaces with no entry of their own, which fall back to the road
    // sound.
    const std::map<int, std::string> table = {
        {12, "BallFairwayLand"}, {20, "BallFairwayLand"}, {13, "BallRoughLand"},  {14, "BallRoadLand"},
        {17, "BallRoadLand"},    {19, "BallRoadLand"},    {15, "BallBunkerLand"}, {16, "BallGrassDetect"},
        {18, "BallGrassDetect"}, {4, "BallWaterDrop"},    {0, "BallRoadLand"},    {31, "BallRoadLand"}};
    for (auto& [layer, name] : table) EXPECT_EQ(GolfBall::BallSoundName(layer), name) << layer;
}

TEST_F(BallTest, CrowdSoundChangesOnlyBetweenTheFairwaysAndElsewhere) {
    MakeSounds();
    GolfBall* ball = MakeBall({0, 5, 0});
    engine.Step(0.02f);
    ball->PlayCheersSound(12);
    ball->PlayCheersSound(20);  // still in the field: nothing
    EXPECT_EQ(engine::AudioRecorder::Count("PerfectScream"), 1u);
    ball->PlayCheersSound(16);  // first sound already started, 16 is "elsewhere" but plays nothing
    EXPECT_EQ(engine::AudioRecorder::Count("OBCrowd"), 0u);
    // The rough counts as elsewhere, so this ends the field cheer. Nothing is heard after 0.25 s,
    // and the other crowd has started by 0.45 s, when the fade is over.
    ball->PlayCheersSound(13);
    engine.RunFor(0.25f, 0.02f);
    EXPECT_EQ(engine::AudioRecorder::Count("OBCrowd"), 0u);  // fading the field cheer out first
    engine.RunFor(0.2f, 0.02f);
    EXPECT_EQ(engine::AudioRecorder::Count("OBCrowd"), 1u);
    // Going from the rough to a bunker stays within "elsewhere", so the crowd is not started a
    // second time.
    ball->PlayCheersSound(15);
    engine.RunFor(0.5f, 0.02f);
    EXPECT_EQ(engine::AudioRecorder::Count("OBCrowd"), 1u);
}

TEST_F(BallTest, LandingOnAMapWithoutItemsPlaysNoCrowd) {
    MakeSounds();
    GameSetting* settings = GameSetting::Instance();
    auto row = std::make_shared<MapDetaile>();
    row->mapName = "Plain";
    row->IsUsableItem = false;
    settings->singleMapInfoList.push_back(row);
    // Makes the row current before the ball lands, since the landing asks the current map whether
    // items are usable.
    settings->SetMapDetaile("Plain", EGameType::Singleplay);
    GolfBall* ball = MakeBall({0, 5, 0});
    engine.Step(0.02f);
    engine::Collision fairway;
    fairway.layer = 12;
    ball->OnCollisionEnter(fairway);
    // The surface sound is independent of items; only the crowd is left out.
    EXPECT_EQ(engine::AudioRecorder::Count("BallFairwayLand"), 1u);
    EXPECT_EQ(engine::AudioRecorder::Count("PerfectScream"), 0u);
}

TEST_F(BallTest, SwingSoundsAndThePerfectEffect) {
    MakeSounds();
    GameObject* fx = GameObject::Create("PerfectFx");
    fx->AddComponent<EffectBase>()->id = "perfect";
    GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    GolfBall* ball = MakeBall({0, 5, 0});
    engine.Step(0.02f);
    ball->PlayShootingSound(EBallFlightType::Fade, false);
    ball->PlayShootingSound(EBallFlightType::Slice, false);
    ball->PlayShootingSound(EBallFlightType::None, false);
    // Three calls but two clips: Fade plays the nice swing, Slice the miss, and None plays
    // nothing.
    EXPECT_EQ(engine::AudioRecorder::ClipNames(), (std::vector<std::string>{"SwingNice", "SwingMiss"}));
    ball->PlayShootingSound(EBallFlightType::Hook, true);
    // The second SwingNice comes from the Hook, played with the perfect flag set, which also
    // switches the effect on.
    EXPECT_EQ(engine::AudioRecorder::Count("SwingNice"), 2u);
    EXPECT_TRUE(fx->ActiveSelf());
}

TEST_F(BallTest, ALaunchRecordWithANonFiniteValueIsDropped) {
    GolfBall* ball = MakeBall({0, 5, 0});
    engine.Step(0.02f);
    engine::LogCapture log;
    ball->ShootingFromClient(Launch({0, NAN, 10}));
    EXPECT_FALSE(ball->isShooting);
    // The record is rejected before any state changes, so the ball is still ready for a proper
    // launch.
    EXPECT_EQ(ball->ballState, EBallState::Ready);
    EXPECT_TRUE(log.Contains("[GolfBall]"));
    // The same rule for the other entry: an infinite input to the calculation must not start a
    // shot either.
    ball->Shooting({0, 1, 0}, {INFINITY, 0, 1}, 0);
    EXPECT_FALSE(ball->isShooting);
}

TEST_F(BallTest, ShootingComputesTheRecordAndSamplesThePathUntilLanding) {
    Ground("Fairway", 12, -100, 100, -50, 900);
    GameObject* pathObj = GameObject::Create("Paths");
    // Given to the round before the shot, since the ball reaches the drawer through the link.
    round.drawer = pathObj->AddComponent<DrawBallPath>();
    GolfBall* ball = MakeBall({0, 0.3f, 0});
    engine.Step(0.02f);
    ball->Shooting({1, 2, 0}, {0, 0, 1.0f}, 10);
    EXPECT_EQ(ball->flightType, EBallFlightType::Pull);
    // The wind strength of 2 times 0.02.
    EXPECT_NEAR(ball->addForce.y, 0.04f, 1e-6f);
    EXPECT_NEAR(ball->addForce.x, 2 * 0.99f * 0.0035f, 1e-6f);  // the default 1 % resistance
    EXPECT_EQ(ball->shootingDir, (Vector3{1, 0, 0}));
    const Vector3 v = ball->Velocity();
    // The default driver distance of 570 at a pull of 1, divided by 3.5, is about 162.86.
    EXPECT_NEAR(v.z, 570.0f / 3.5f, 1e-2f);
    ASSERT_TRUE(engine.RunUntil([&] { return ball->isLand; }, 20, 0.02f));
    const double landed = engine.TimeSinceStart();
    // The path is handed over when the sampler next looks after the landing, which can be later
    // than the landing itself, hence a second wait.
    ASSERT_TRUE(engine.RunUntil([&] { return !round.drawer->pathList.empty(); }, 20, 0.02f));
    ASSERT_EQ(round.drawer->pathList.size(), 1u);
    const auto& path = round.drawer->pathList[0];
    // one point every 0.25 s from the launch until the sampler saw the ball on the ground
    EXPECT_GE(static_cast<double>(path.size()), std::floor(landed / 0.25) - 1);
    // Both bounds allow one sample of slack, because sampling and stepping are not aligned. A
    // landing at 5.1 s, for example, asks for at least floor(20.4) - 1 = 19 points.
    EXPECT_LE(static_cast<double>(path.size()), std::ceil(engine.TimeSinceStart() / 0.25) + 1);
    // Strictly growing z also rules out the same point being recorded twice.
    for (size_t i = 1; i < path.size(); ++i) EXPECT_GT(path[i].z, path[i - 1].z);
    EXPECT_EQ(path.front(), (Vector3{0, 0.3f, 0}));
}

// Knows a single item. Its image name "red" is the link to both the material and the trail
// template, which are found under that name; other ids have no data.
class ImageCatalog final : public IItemStats {
public:
    std::optional<std::string> GetCatalogCustomData(const std::string& id, const std::string& key) const override {
        if (id == "redBall" && key == "imagename") return std::string("red");
        if (id == "redBall" && key == "BACKSPIN") return std::string("20");
        return std::nullopt;
    }
};

TEST_F(BallTest, SetupPutsTheItemsMaterialStatisticsAndTrailOnTheBall) {
    ImageCatalog catalog;
    IItemStats::Install(&catalog);
    BallImageList* images = BallImageList::Instance();
    auto red = std::make_shared<engine::Material>();
    red->name = "red";
    red->color = engine::Color{1, 0, 0, 1};
    images->ballMaterial.push_back(red);
    GameObject* trailTemplate = GameObject::Create("red");
    trailTemplate->AddComponent<engine::TrailRenderer>();
    GameObject::Create("Sparks", trailTemplate->GetTransform())->AddComponent<engine::ParticleSystem>();
    // The template itself must stay hidden; the ball shows a copy of it.
    trailTemplate->SetActive(false);
    images->listBallFX.emplace_back(trailTemplate);

    GolfBall* ball = MakeBall({0, 5, 0});
    ball->GetGameObject()->AddComponent<engine::MeshRenderer>();
    GameObject* init = GameObject::Create("Init", ball->GetTransform());
    GameObject* perfect = GameObject::Create("Perfect", ball->GetTransform());
    perfect->SetActive(false);
    // The default and perfect trails, between which the ball switches when its item has no trail
    // of its own.
    ball->initFXObject = engine::Ref<GameObject>(init);
    ball->perfectFXObject = engine::Ref<GameObject>(perfect);
    engine.Step(0.02f);

    ball->Setup("redBall");
    EXPECT_EQ(ball->GetComponent<engine::MeshRenderer>()->color.r, 1.0f);
    EXPECT_EQ(ball->GetComponent<engine::MeshRenderer>()->color.g, 0.0f);
    EXPECT_EQ(ball->GetComponent<engine::MeshRenderer>()->material, red);  // what the renderers draw
    // The item's 20 is added to the base of 100.
    EXPECT_EQ(ball->abilityComp->backspinPercent, 120.0f);
    ASSERT_TRUE(ball->fxObject);
    // As a child at local zero, the copy follows the ball without further code.
    EXPECT_EQ(ball->fxObject->GetTransform()->Parent(), ball->GetTransform());
    EXPECT_EQ(ball->fxObject->GetTransform()->LocalPosition(), Vector3{});
    ball->SetBallTrail(true);  // the item's own trail wins over the perfect one
    EXPECT_TRUE(ball->fxObject->ActiveSelf());
    EXPECT_FALSE(init->ActiveSelf());
    EXPECT_FALSE(perfect->ActiveSelf());
    ball->SetDisableBallFX();
    // Switches off the particle child only. The true argument includes inactive objects, without
    // which the child just hidden could not be found.
    EXPECT_FALSE(ball->fxObject->GetComponentInChildren<engine::ParticleSystem>(true)->GetGameObject()->ActiveSelf());
    ball->SetDisableTrail();
    // SetDisableTrail, in contrast, hides the whole copy.
    EXPECT_FALSE(ball->fxObject->ActiveSelf());

    // a ball item without a trail: the copy goes and the default trail is back
    engine::GameObject* old = ball->fxObject.Get();
    ball->SetBallTraile("plainBall");
    EXPECT_FALSE(ball->fxObject);
    EXPECT_TRUE(old->Destroyed() || !old->IsAlive());
    EXPECT_TRUE(init->ActiveSelf());
    ball->SetBallTrail(true);
    // With no item trail left, the same call now selects the perfect trail and hides the default
    // one.
    EXPECT_TRUE(perfect->ActiveSelf());
    EXPECT_FALSE(init->ActiveSelf());
    // The catalogue is local to this test and this fixture has no TearDown, so it is uninstalled
    // here before it goes out of scope.
    IItemStats::Install(nullptr);
}

}  // namespace
}  // namespace golf
