// The game's clips: every name the game plays has a sounding clip, scenes get a sound manager
// holding them, and a shot on a course asks for its launch, landing and crowd sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/courses/Courses.h"
#include "content/courses/ShotSession.h"
#include "content/sounds/GameSounds.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/gameplay/SoundManager.h"
#include "game/gameplay/Surfaces.h"
#include "game/ui/Widgets.h"

namespace golf {
namespace {

// The maximum starts at 0, so a clip with no samples peaks at 0 and fails the loudness check
// instead of needing a case of its own.
float Peak(const engine::AudioClip& c) {
    float p = 0;
    for (float s : c.samples) p = std::max(p, std::fabs(s));
    return p;
}

std::vector<std::string> AllGameSounds() {
    std::vector<std::string> names = SoundManager::GameClipNames();
    names.push_back(SoundManager::kCourseMusic);
    return names;
}

// The clip library and the recorder are reached through static calls, so SetUp empties both to
// keep one test's clips and records out of the next.
class GameSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AudioClipLibrary::Clear();
        engine::AudioRecorder::Clear();
    }
    // RouteUiSounds leaves a player in UISound; taking it out here, while the engine still exists,
    // keeps later tests from using it.
    void TearDown() override { UISound::SetPlayer(nullptr); }
    engine::Engine engine;
};

TEST_F(GameSoundsTest, EveryNameTheGamePlaysHasAClipThatSounds) {
    content::MakeMissingGameSounds();
    for (const std::string& name : AllGameSounds()) {
        auto clip = engine::AudioClipLibrary::Find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->name, name);
        EXPECT_GT(clip->Length(), 0.02f) << name;
        EXPECT_LT(clip->Length(), 30.0f) << name;
        EXPECT_GT(Peak(*clip), 0.1f) << name << " is too quiet to hear";
        EXPECT_LE(Peak(*clip), 1.0f) << name;
    }
    // Distinct sounds, not one clip under many names.
    EXPECT_NE(engine::AudioClipLibrary::Find("SwingNice")->samples,
              engine::AudioClipLibrary::Find("SwingMiss")->samples);
    EXPECT_NE(engine::AudioClipLibrary::Find("BallRoughLand")->samples,
              engine::AudioClipLibrary::Find("BallBunkerLand")->samples);
}

TEST_F(GameSoundsTest, EverySurfacesLandingSoundIsAGameSound) {
    const auto& names = SoundManager::GameClipNames();
    auto known = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    for (const SurfaceInfo& s : Surfaces()) EXPECT_TRUE(known(s.landSound)) << s.name << ": " << s.landSound;
    // Even index -1 has to give an entry whose landing sound is known.
    EXPECT_TRUE(known(SurfaceOf(-1).landSound));
    EXPECT_TRUE(known("PerfectScream") && known("OBCrowd"));
}

TEST_F(GameSoundsTest, AClipAlreadyThereIsKept) {
    engine::AudioClipLibrary::Add(engine::AudioClipLibrary::MakeTone("OBCrowd", 100, 3.0f));  // as from a file
    // The 3 second length marks the tone added above, so the check shows that it was not replaced,
    // while PerfectScream, absent until now, shows that gaps are still filled.
    content::MakeMissingGameSounds();
    EXPECT_NEAR(engine::AudioClipLibrary::Find("OBCrowd")->Length(), 3.0f, 1e-3f);
    EXPECT_NE(engine::AudioClipLibrary::Find("PerfectScream"), nullptr);
}

TEST_F(GameSoundsTest, TheBuiltManagerHoldsEveryClipAndPlaysThemOnItsPlayers) {
    engine::LogCapture log;
    // The library was emptied in SetUp and nothing is added here, so the build itself has to
    // supply the clips. The log is captured from before it, so that a complaint while building or
    // starting is caught too.
    engine::GameObject* go = content::BuildSoundManager();
    auto* sm = go->GetComponent<SoundManager>();
    ASSERT_NE(sm, nullptr);
    engine.Step(0.02f);
    for (const std::string& name : SoundManager::GameClipNames()) EXPECT_NE(sm->GetAudioClip(name), nullptr) << name;
    EXPECT_NE(sm->GetBGMAudioClip(SoundManager::kCourseMusic), nullptr);
    EXPECT_FALSE(log.Contains("[SoundManager] no clip"));
    sm->PlaySound("SwingNice");
    // The flags after the name are fade and loop: a looping sound goes to the player named Loop, a
    // plain one to the manager's own.
    sm->PlaySound("CoinDrop", false, true);
    sm->PlayBGM();
    const auto& r = engine::AudioRecorder::Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].player, "SoundManager");
    EXPECT_TRUE(r[1].loop);
    EXPECT_EQ(r[1].player, "Loop");
    EXPECT_EQ(r[2].clip, SoundManager::kCourseMusic);
    EXPECT_EQ(r[2].player, "BGM");
    EXPECT_TRUE(r[2].loop);
}

TEST_F(GameSoundsTest, AMissingClipIsLoggedOnceAndAnEmptyNameNever) {
    content::BuildSoundManager();
    auto* sm = engine::FindObjectOfType<SoundManager>();
    engine.Step(0.02f);
    // Captured only after the start-up step, so the zero count below is about the plays alone.
    engine::LogCapture log;
    sm->PlaySound("");
    sm->PlaySound(std::vector<std::string>{"", "SwingNice"});
    EXPECT_EQ(log.Count("[SoundManager]"), 0u);
    sm->PlaySound("Fanfare");
    sm->PlaySound("Fanfare");
    // Fanfare is asked for three times through two overloads and logged once, so both share the
    // memory of names already reported.
    sm->PlaySound(std::vector<std::string>{"Fanfare", "Drums"});
    sm->PlayBGM("NoSuchMusic", false);
    EXPECT_EQ(log.Count("no effect clip named 'Fanfare'"), 1u);
    EXPECT_EQ(log.Count("no effect clip named 'Drums'"), 1u);
    EXPECT_EQ(log.Count("no music clip named 'NoSuchMusic'"), 1u);
    EXPECT_EQ(engine::AudioRecorder::ClipNames(), std::vector<std::string>{"SwingNice"});
}

TEST_F(GameSoundsTest, ButtonClicksReachTheScenesManagerOrAreLogged) {
    // Routed while no manager exists. The second click still reaches the manager built later, so
    // the route looks for one at each click instead of keeping what it found here.
    content::RouteUiSounds();
    engine::LogCapture log;
    UISound::PlaySound("ButtonClick");
    EXPECT_TRUE(log.Contains("[UISound] no sound manager in the scene to play 'ButtonClick'"));
    content::BuildSoundManager();
    engine.Step(0.02f);
    UISound::PlaySound("ButtonClick");
    EXPECT_EQ(engine::AudioRecorder::ClipNames(), std::vector<std::string>{"ButtonClick"});
}

// The record of a shot played on the course, the clip names in the order they were asked for.
std::vector<std::string> ShotSounds(const content::ShotInput& in) {
    std::string error;
    auto course = content::LoadCourse("EasyWarmUp", error);
    EXPECT_TRUE(course) << error;
    // Needed because EXPECT_TRUE goes on after a failure, and the ASSERT macros cannot be used in
    // a function that returns a value.
    if (!course) return {};
    content::ShotSession session;
    // A fixed seed set before loading makes random draws repeat from run to run.
    engine::Random::InitState(3);
    EXPECT_TRUE(session.Load(*course, "", error)) << error;
    // Drops whatever loading recorded, so the shot's first sound is the first entry.
    engine::AudioRecorder::Clear();
    EXPECT_TRUE(session.Play(in, error)) << error;
    return engine::AudioRecorder::ClipNames();
}

TEST_F(GameSoundsTest, AShotAsksForItsLaunchLandingAndCrowdSounds) {
    struct Case {
        const char* what;
        content::ShotInput in;
        std::vector<std::string> sounds;  // launch, landing, crowd
    } cases[] = {
        {"straight onto the fairway", {0, 1.2f, 0, {}}, {"SwingNice", "BallFairwayLand", "PerfectScream"}},
        {"pushed into the rough", {50, 1.0f, 0, {}}, {"SwingNice", "BallRoughLand", "OBCrowd"}},
        {"hooked into the rough", {-50, 1.2f, -45, {}}, {"SwingMiss", "BallRoughLand", "OBCrowd"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> heard = ShotSounds(c.in);
        // Each in order; later bounces may add more landings.
        auto at = heard.begin();
        for (const std::string& s : c.sounds) {
            // The search resumes at the last match, which enforces the order. With SwingNice,
            // BallFairwayLand, BallFairwayLand, PerfectScream, the matches fall at 0, 1 and 3. An
            // empty record fails the ASSERT, so front() below is not reached without an entry.
            at = std::find(at, heard.end(), s);
            ASSERT_NE(at, heard.end()) << c.what << ": no " << s << " after the sounds before it";
        }
        EXPECT_EQ(heard.front(), c.sounds.front()) << c.what << ": the swing comes first";
    }
}

}  // namespace
}  // namespace golf
