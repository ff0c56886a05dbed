// Effects by id, particle timers, texture scrolling, animation relays, ball images, the sound
// manager and the end-of-round path drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderers.h"
#include "game/core/GameSetting.h"
#include "game/gameplay/DrawBallPath.h"
#include "game/gameplay/Effects.h"
#include "game/gameplay/SoundManager.h"

namespace golf {
namespace {

using engine::GameObject;

// The engine is built anew for each test, and the recorder, reached through static calls, is
// emptied by hand.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { engine::AudioRecorder::Clear(); }
    // The particle system's start lifetime is what decides how long the effect stays shown.
    // Effects have to exist before the manager's first step, which collects and hides them.
    EffectBase* MakeEffect(const std::string& id, float lifetime) {
        GameObject* go = GameObject::Create("Fx_" + id);
        go->AddComponent<engine::ParticleSystem>()->startLifetime = lifetime;
        auto* e = go->AddComponent<EffectBase>();
        e->id = id;
        return e;
    }
    engine::Engine engine;
};

// Hiding runs as a queue. With perfect shown at 0 for 2.0 s and center shown at 1.0 for 0.5 s,
// center waits for perfect and goes at 2.0 + 0.5 = 2.5, not at 1.5.
TEST_F(ServicesTest, EffectsHideInTheOrderShownEachAfterItsOwnLifetime) {
    EffectBase* perfect = MakeEffect("perfect", 2.0f);
    EffectBase* center = MakeEffect("center", 0.5f);
    EffectManager* m = GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    engine.Step(0.02f);  // effects collected and hidden
    EXPECT_FALSE(perfect->GetGameObject()->ActiveSelf());
    ASSERT_EQ(m->Show("perfect"), perfect);
    EXPECT_EQ(m->Show("perfect"), nullptr);  // already shown: no longer life
    const double shown = engine.TimeSinceStart();
    // Times count from the first Show, so rounding to whole 0.02 s steps does not add up across
    // calls. The 1e-6 slack keeps floating-point error from costing one step more.
    auto runTo = [&](double t) { engine.RunUntil([&] { return engine.TimeSinceStart() >= shown + t - 1e-6; }, 10, 0.02f); };
    runTo(1.0);
    ASSERT_EQ(m->Show("center"), center);
    runTo(1.9);
    EXPECT_TRUE(perfect->GetGameObject()->ActiveSelf());
    runTo(2.1);
    EXPECT_FALSE(perfect->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(center->GetGameObject()->ActiveSelf());  // its 0.5 s count from perfect's hiding
    runTo(2.4);
    EXPECT_TRUE(center->GetGameObject()->ActiveSelf());
    runTo(2.6);
    EXPECT_FALSE(center->GetGameObject()->ActiveSelf());
    // Once the last effect is hidden the queue is empty and the loop flag is down.
    EXPECT_FALSE(m->bLoop);
    EXPECT_TRUE(m->deleteEffects.empty());
}

TEST_F(ServicesTest, AnUnknownEffectIsLogged) {
    EffectManager* m = GameObject::Create("Effects")->AddComponent<EffectManager>();
    engine.Step(0.02f);
    engine::LogCapture log;
    EXPECT_EQ(m->Show("nothing"), nullptr);
    EXPECT_TRUE(log.Contains("Effects : Find not 'nothing' effect class"));
}

TEST_F(ServicesTest, ParticleTimerHidesItselfAfterDurationAndLifetime) {
    GameObject* go = GameObject::Create("Timer");
    // Kept inactive while it is put together: activation fires OnStart, so the times and callbacks
    // have to be in place first.
    go->SetActive(false);
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->duration = 1.0f;
    ps->startLifetime = 0.5f;
    auto* timer = go->AddComponent<ParticleTimerDeActive>();
    timer->particleSystem = engine::Ref<engine::ParticleSystem>(ps);
    int started = 0, completed = 0;
    timer->OnStart.Add([&] { ++started; });
    timer->OnComplete.Add([&] { ++completed; });
    go->SetActive(true);
    // The limit is 1.0 + 0.5 = 1.5 s; the two runs look at 1.4 s and 1.6 s.
    engine.RunFor(1.4f, 0.02f);
    EXPECT_TRUE(go->ActiveSelf());
    engine.RunFor(0.2f, 0.02f);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    go->SetActive(true);
    // OnStart fires within SetActive itself, since no step runs in between, and it fires again on
    // this second activation.
    EXPECT_EQ(started, 2);
    timer->SetEnabled(false);  // disabling the component hides the object
    EXPECT_FALSE(go->ActiveSelf());
}

TEST_F(ServicesTest, TextureMoverPingPongsBetweenItsBounds) {
    TextureMover* t = GameObject::Create("Water")->AddComponent<TextureMover>();
    t->movementDirection = TextureMover::MovementDirection::PingPong;
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 2000; ++i) {
        // OffsetAt depends on the time passed in, so 20 s can be sampled without stepping the
        // engine; that is long enough to reach both turning points.
        float a = t->OffsetAt(i * 0.01);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    EXPECT_NEAR(lo, -0.2f, 1e-3f);
    EXPECT_NEAR(hi, 0.7f, 1e-3f);
    TextureMover* away = GameObject::Create("Away")->AddComponent<TextureMover>();
    away->movementDirection = TextureMover::MovementDirection::AwayFromCenter;
    away->movementSpeed = 2;
    engine.Step(0.02f);
    // Moving away from the centre is done by negating the speed, here within the first step.
    EXPECT_EQ(away->movementSpeed, -2.0f);
}

TEST_F(ServicesTest, TextureMoverScrollsItsOwnCopyOfTheRenderersMaterial) {
    auto shared = std::make_shared<engine::Material>();
    shared->name = "water";
    shared->color = engine::Color{0, 0, 1, 1};
    GameObject* a = GameObject::Create("WaterA");
    GameObject* b = GameObject::Create("WaterB");
    // Both renderers start on the one shared material, so a mover writing to it directly would
    // scroll the other object too.
    for (GameObject* go : {a, b}) go->AddComponent<engine::MeshRenderer>()->material = shared;
    TextureMover* ma = a->AddComponent<TextureMover>();
    ma->movementSpeed = 0.5f;
    TextureMover* mb = b->AddComponent<TextureMover>();
    mb->movementSpeed = 2.0f;
    GameObject::Create("Plain")->AddComponent<TextureMover>();  // no renderer: nothing to scroll
    engine.RunFor(1.0f, 0.02f);
    const double t = engine::Time::TimeSinceStart();
    auto* ra = a->GetComponent<engine::MeshRenderer>();
    auto* rb = b->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(ra->material, shared);
    ASSERT_NE(rb->material, shared);
    EXPECT_EQ(ra->material.get(), ma->OwnMaterial());
    EXPECT_EQ(ra->material->name, "water");
    EXPECT_EQ(ra->EffectiveColor(), (engine::Color{0, 0, 1, 1}));
    // each frame sets the offset from the time of that frame
    EXPECT_NEAR(ra->material->mainTextureOffset.y, ma->OffsetAt(t), 0.02f);
    // The tolerance covers one frame of travel: speed 2 over 0.02 s is 0.04, and speed 0.5 above
    // is 0.01.
    EXPECT_NEAR(rb->material->mainTextureOffset.y, mb->OffsetAt(t), 0.05f);
    EXPECT_GT(rb->material->mainTextureOffset.y, ra->material->mainTextureOffset.y + 0.5f);
    // The shared material has not moved, which shows that both movers wrote to their copies.
    EXPECT_EQ(shared->mainTextureOffset.y, 0.0f);
}

TEST_F(ServicesTest, AnimNotifyCallsOnlyTheCallbacksItHas) {
    AnimNotify* n = GameObject::Create("Relay")->AddComponent<AnimNotify>();
    int a = 0, b = 0;
    // Two callbacks, numbered from 0 by OnAnimNotify. The second is called by OnAnimEvent2 and by
    // the event with parameter 1, hence b = 2; 5 and -1 match none and are ignored.
    n->Setup([&] { ++a; }, [&] { ++b; });
    n->OnAnimEvent();
    n->OnAnimEvent2();
    n->OnAnimEvent3();  // no third callback
    n->OnAnimNotify(5);
    n->OnAnimNotify(-1);
    engine::AnimationEvent e;
    e.functionName = "OnAnimNotify";
    e.intParameter = 1;
    n->OnAnimationEvent(e);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    AnimationEvent_MORVANE* end = GameObject::Create("End")->AddComponent<AnimationEvent_MORVANE>();
    int done = 0;
    end->OnComplete.Add([&] { ++done; });
    e.functionName = "EndAnimationEvent";
    end->OnAnimationEvent(e);
    EXPECT_EQ(done, 1);
}

TEST_F(ServicesTest, BallImagesByExactName) {
    BallImageList* list = BallImageList::Instance();
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "ball_red";
    list->ballSprites.push_back(sprite);
    auto mat = std::make_shared<engine::Material>();
    mat->name = "ball_red";
    list->ballMaterial.push_back(mat);
    GameObject* fx = GameObject::Create("ball_red");
    // The effect object is found by its GameObject's name, while the sprite and the material carry
    // a name field of their own.
    list->listBallFX.emplace_back(fx);
    EXPECT_EQ(list->GetBallImage("ball_red"), sprite);
    EXPECT_EQ(list->GetBallImage("Ball_red"), nullptr);
    EXPECT_EQ(list->GetBallImage(""), nullptr);
    EXPECT_EQ(list->GetBallMaterial("ball_red"), mat);
    EXPECT_EQ(list->GetBallFXObject("ball_red"), fx);
    EXPECT_EQ(list->GetBallFXObject(""), nullptr);
}

// Assembles a manager with three players: effects on its own object, loop and music on children.
// The members are plain pointers to components that belong to the scene objects.
class SoundTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        GameObject* go = GameObject::Create("SoundManager");
        // Inactive until all is set, so the manager wakes with its players and clips in place.
        go->SetActive(false);
        // Not assigned to sm->source: the manager has to pick up the player on its own object.
        fx = go->AddComponent<engine::AudioPlayer>();
        loop = GameObject::Create("Loop", go->GetTransform())->AddComponent<engine::AudioPlayer>();
        bgm = GameObject::Create("Bgm", go->GetTransform())->AddComponent<engine::AudioPlayer>();
        sm = go->AddComponent<SoundManager>();
        sm->loopSource = engine::Ref<engine::AudioPlayer>(loop);
        sm->bgmSource = engine::Ref<engine::AudioPlayer>(bgm);
        for (const char* n : {"PerfectScream", "OBCrowd", "CoinDrop", "SwingNice", "ShotoutSuccess"}) {
            auto clip = std::make_shared<engine::AudioClip>();
            clip->name = n;
            clip->samples.assign(22050, 0.1f);
            sm->clips.push_back(clip);
        }
        auto music = std::make_shared<engine::AudioClip>();
        music->name = "Music";
        music->samples.assign(22050, 0.1f);
        sm->bgmClips.push_back(music);
        go->SetActive(true);
        engine.Step(0.02f);
    }
    engine::AudioPlayer *fx = nullptr, *loop = nullptr, *bgm = nullptr;
    SoundManager* sm = nullptr;
};

TEST_F(SoundTest, StartVolumesAndTheOptionsSwitch) {
    EXPECT_EQ(sm->source.Get(), fx);  // taken from its own object
    // Music starts at half volume but comes back at full volume when the option is switched on
    // again, as the last check shows.
    EXPECT_EQ(bgm->Volume(), 0.5f);
    EXPECT_EQ(fx->Volume(), 1.0f);
    GameSetting::Instance()->SetSoundSetting(false);
    EXPECT_EQ(bgm->Volume(), 0.0f);
    EXPECT_EQ(loop->Volume(), 0.0f);
    sm->PlaySound("SwingNice");
    sm->PlaySound(std::vector<std::string>{"PerfectScream", "ShotoutSuccess"});
    sm->PlaySound("CoinDrop", false, true);
    sm->PlayBGM("Music", false);
    // With sound off, requests are dropped before they reach a player, whether single, listed,
    // looping or music.
    EXPECT_TRUE(engine::AudioRecorder::Records().empty());
    // Started on the player directly, as the manager plays nothing while sound is off and
    // StopSound needs something to stop.
    fx->Play();
    sm->StopSound(false, 0);  // stopping still works
    EXPECT_FALSE(fx->IsPlaying());
    GameSetting::Instance()->SetSoundSetting(true);
    EXPECT_EQ(bgm->Volume(), 1.0f);  // back on: full volume
}

TEST_F(SoundTest, PlaysByNameOnTheRightPlayers) {
    sm->PlaySound("SwingNice");
    sm->PlaySound("Unknown");
    sm->PlaySound("");
    sm->PlaySound("CoinDrop", false, true);
    sm->PlaySound(std::vector<std::string>{"PerfectScream", "ShotoutSuccess", "Missing"});
    const auto& r = engine::AudioRecorder::Records();
    // Seven names are asked for; the unknown, the empty and the missing one leave no record, which
    // gives 7 - 3 = 4.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].clip, "SwingNice");
    EXPECT_TRUE(r[0].oneShot);
    EXPECT_EQ(r[1].clip, "CoinDrop");
    EXPECT_EQ(r[1].player, "Loop");
    EXPECT_EQ(r[2].clip, "PerfectScream");
    EXPECT_EQ(r[3].clip, "ShotoutSuccess");
    EXPECT_EQ(sm->GetAudioClip(""), nullptr);
}

TEST_F(SoundTest, AFadedCheerCutsTheEffectsAndStartsAfterThreeTenths) {
    sm->PlaySound("SwingNice");
    EXPECT_TRUE(fx->IsPlaying());
    // With the fade flag the new clip waits while the playing effects fade for 0.3 s. At 0.1 s the
    // volume is falling and nothing new is recorded; at 0.4 s the cheer has started once and the
    // volume is back at 1.
    sm->PlaySound("OBCrowd", true, false);
    engine.RunFor(0.1f, 0.02f);
    EXPECT_LT(fx->Volume(), 1.0f);
    EXPECT_EQ(engine::AudioRecorder::Count("OBCrowd"), 0u);
    engine.RunFor(0.3f, 0.02f);
    EXPECT_EQ(engine::AudioRecorder::Count("OBCrowd"), 1u);
    EXPECT_EQ(fx->Volume(), 1.0f);
}

TEST_F(SoundTest, StopWithAFadeLeavesTheFormerVolumeSilentAndStopped) {
    // A start volume other than 1 shows that the former value is restored and not simply full
    // volume. Halfway through the 1 s fade it is 0.8 x 0.5 = 0.4.
    fx->SetVolume(0.8f);
    sm->PlaySound("SwingNice");
    sm->StopSound(true, 1.0f);
    engine.RunFor(0.5f, 0.02f);
    EXPECT_NEAR(fx->Volume(), 0.4f, 0.05f);
    engine.RunFor(0.6f, 0.02f);
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_NEAR(fx->Volume(), 0.8f, 1e-6f);
}

class PathTest : public ServicesTest {
protected:
    // The drawer gathers its lines from its children, inactive ones included, so they are made
    // before it is added and stepped.
    DrawBallPath* MakeDrawer(int lines) {
        GameObject* go = GameObject::Create("Paths");
        for (int i = 0; i < lines; ++i) {
            GameObject* l = GameObject::Create("Line" + std::to_string(i), go->GetTransform());
            l->AddComponent<engine::LineRenderer>();
            l->SetActive(false);
        }
        auto* d = go->AddComponent<DrawBallPath>();
        engine.Step(0.02f);
        return d;
    }
    static std::vector<engine::Vector3> Path(int n) {
        std::vector<engine::Vector3> p;
        for (int i = 0; i < n; ++i) p.push_back({0, 1, static_cast<float>(i)});
        return p;
    }
};

TEST_F(PathTest, ColoursByFairwayAndOnePointEveryInterval) {
    DrawBallPath* d = MakeDrawer(3);
    ASSERT_EQ(d->lineRenderList.size(), 3u);
    d->SavePathInfo(Path(40));
    d->SavePathInfo(Path(2));
    d->SavePathInfo(Path(2));
    bool done = false;
    d->Draw({true, false, true}, [&] { done = true; });
    // One point every 0.03 s: 0.6 / 0.03 = 20 points, with 1.5 allowed for frame timing. The
    // second line stays hidden until the first path is finished.
    engine.RunFor(0.6f, 0.01f);
    EXPECT_TRUE(d->lineRenderList[0]->GetGameObject()->ActiveSelf());
    EXPECT_NEAR(d->lineRenderList[0]->PositionCount(), 20, 1.5);
    EXPECT_FALSE(d->lineRenderList[1]->GetGameObject()->ActiveSelf());
    engine.RunFor(0.65f, 0.01f);  // 40 x 0.03 = 1.2 s for the first path
    EXPECT_EQ(d->lineRenderList[0]->PositionCount(), 40);
    EXPECT_TRUE(d->lineRenderList[1]->GetGameObject()->ActiveSelf());
    // The two-point paths take 2 x 0.03 = 0.06 s each, so this run ends well after both.
    engine.RunFor(1.2f, 0.01f);
    EXPECT_TRUE(done);
    auto green = engine::Color{0, 1, 0, 1}, red = engine::Color{1, 0, 0, 1};
    auto same = [](engine::Color a, engine::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    EXPECT_TRUE(same(d->lineRenderList[0]->color, green));
    EXPECT_TRUE(same(d->lineRenderList[1]->color, red));
    EXPECT_TRUE(same(d->lineRenderList[2]->color, green));
    EXPECT_EQ(d->lineRenderList[2]->GetPosition(1).z, 1.0f);
}

TEST_F(PathTest, NoPathsCallsBackAfterOneSecond) {
    DrawBallPath* d = MakeDrawer(1);
    bool done = false;
    // The callback still comes when there is nothing to draw, so a caller waiting for it does not
    // hang.
    d->Draw({}, [&] { done = true; });
    engine.RunFor(0.95f, 0.01f);
    EXPECT_FALSE(done);
    engine.RunFor(0.1f, 0.01f);
    EXPECT_TRUE(done);
}

TEST_F(PathTest, MorePathsThanLinesOrFlagsIsHandled) {
    DrawBallPath* d = MakeDrawer(1);
    d->SavePathInfo(Path(2));
    d->SavePathInfo(Path(2));
    bool done = false;
    d->Draw({}, [&] { done = true; });  // no flags: red; no second line: skipped
    engine.RunFor(2.0f, 0.01f);
    EXPECT_TRUE(done);
    EXPECT_EQ(d->lineRenderList[0]->color.r, 1.0f);
    d->Reset();
    EXPECT_TRUE(d->pathList.empty());
    EXPECT_FALSE(d->lineRenderList[0]->GetGameObject()->ActiveSelf());
}

}  // namespace
}  // namespace golf
