/*
 * Checks how clips are looked up, played, layered, mixed and sent to a sound device, mostly
 * without any sound output. Players look up clips by name in a shared library, and each accepted
 * play request leaves an entry in a shared recorder that the tests read. Running the engine moves
 * playing time on, so the lengths of the clips decide when a player must fall silent. Library and
 * recorder are static and outlive a single test, so the recorder is cleared before each test to
 * keep old entries out of the counts.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {
protected:
    // Beep lasts 0.5 s and Crowd 1 s; the run times in the tests are chosen around these lengths.
    void SetUp() override {
        AudioRecorder::Clear();
        AudioClipLibrary::Clear();
        AudioClipLibrary::Add(AudioClipLibrary::MakeTone("Beep", 440, 0.5f));
        AudioClipLibrary::Add(AudioClipLibrary::MakeNoise("Crowd", 1.0f));
        // The object's name is what the recorder stores as the player.
        player = GameObject::Create("Sound")->AddComponent<AudioPlayer>();
    }
    Engine engine;
    AudioPlayer* player = nullptr;
};

TEST_F(AudioTest, ClipsAreFoundByExactNameOnly) {
    EXPECT_NE(AudioClipLibrary::Find("Beep"), nullptr);
    EXPECT_EQ(AudioClipLibrary::Find("beep"), nullptr);
    EXPECT_EQ(AudioClipLibrary::Find(""), nullptr);
    EXPECT_NEAR(AudioClipLibrary::Find("Crowd")->Length(), 1.0f, 1e-3f);
}

// Checked at 0.4 s and 0.6 s, on either side of the 0.5 s length of Beep, with room for the size
// of a frame.
TEST_F(AudioTest, PlayRunsForTheClipLengthThenStops) {
    player->SetClip("Beep");
    player->SetVolume(0.5f);
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    engine.RunFor(0.4f);
    EXPECT_TRUE(player->IsPlaying());
    engine.RunFor(0.2f);
    EXPECT_FALSE(player->IsPlaying());
    ASSERT_EQ(AudioRecorder::Records().size(), 1u);
    const auto& r = AudioRecorder::Records()[0];
    EXPECT_EQ(r.clip, "Beep");
    EXPECT_EQ(r.player, "Sound");
    EXPECT_FLOAT_EQ(r.volume, 0.5f);
    EXPECT_FALSE(r.oneShot);
}

TEST_F(AudioTest, LoopingClipKeepsPlayingUntilStopped) {
    player->SetClip("Beep");
    player->SetLoop(true);
    player->Play();
    // Four lengths of Beep. The play time must start over with each lap, so it stays below 0.5 s.
    engine.RunFor(2.0f);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_LT(player->PlayTime(), 0.5f);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(AudioRecorder::Records()[0].loop);
}

// Play is not called here, so the one-shots alone make the player count as playing. Crowd is set
// but never started, and the player is silent 0.6 s later.
TEST_F(AudioTest, OneShotsLayerWithoutChangingTheClip) {
    player->SetClip("Crowd");
    player->PlayOneShot("Beep", 0.5f);
    player->PlayOneShot("Beep", 2.0f);  // scale is clamped to 1
    EXPECT_EQ(player->ClipName(), "Crowd");
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(AudioRecorder::Count("Beep"), 2u);
    EXPECT_FLOAT_EQ(AudioRecorder::Records()[1].volume, 1.0f);
    engine.RunFor(0.6f);
    EXPECT_FALSE(player->IsPlaying());
}

// A name without a clip is dropped before it reaches the recorder, so the recorder holds only
// plays that really started.
TEST_F(AudioTest, UnknownOrEmptyNamesPlayNothing) {
    player->SetClip("Nope");
    player->Play();
    player->PlayOneShot("", 1.0f);
    player->PlayOneShot("Nope", 1.0f);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(AudioRecorder::Records().empty());
}

TEST_F(AudioTest, VolumeIsClampedAndStopEndsOneShots) {
    player->SetVolume(3.0f);
    EXPECT_FLOAT_EQ(player->Volume(), 1.0f);
    player->SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(player->Volume(), 0.0f);
    player->PlayOneShot("Crowd", 1.0f);
    // Stop must end layered one-shots too, not only the main clip.
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(AudioTest, DisablingThePlayerStopsItAndDestroyingItIsSafe) {
    player->SetClip("Crowd");
    player->Play();
    player->GetGameObject()->SetActive(false);
    EXPECT_FALSE(player->IsPlaying());
    player->GetGameObject()->SetActive(true);
    auto* sys = engine.GetSystem<AudioSystem>();
    ASSERT_NE(sys, nullptr);
    // Still one after switching off and on, so the player is not registered twice.
    EXPECT_EQ(sys->PlayerCount(), 1u);
    GameObject::Destroy(player->GetGameObject());
    // The count is read after some frames, so the test does not depend on the removal taking
    // effect within the Destroy call.
    engine.RunFor(0.1f);
    EXPECT_EQ(sys->PlayerCount(), 0u);
}

TEST_F(AudioTest, MixerAddsScaledSamples) {
    AudioClipLibrary::Add(AudioClipLibrary::MakeTone("Long", 100, 1.0f, 0.5f));
    player->SetClip("Long");
    player->SetVolume(0.5f);
    player->Play();
    // The buffer starts silent, so the peak is this player's share alone: the tone's 0.5 times the
    // volume 0.5 gives 0.25.
    std::vector<float> out(2000, 0.0f);
    player->MixInto(out.data(), 2000);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, 0.25f, 0.01f);
}

}  // namespace

namespace {

TEST(AudioDeviceTest, QueuedMixingKeepsTheSameTimingAsRecording) {
    // SDL's silent driver stands in for a sound card, so the device path runs everywhere.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The driver variable has to be set before the device is opened, since SDL reads it when its
    // audio starts.
    Engine engine;
    // This test has no fixture, so it empties the shared recorder itself before counting.
    AudioRecorder::Clear();
    AudioClipLibrary::Add(AudioClipLibrary::MakeTone("Hum", 220, 0.3f));
    auto* sys = engine.GetOrAddSystem<AudioSystem>();
    // A machine without SDL audio skips the rest of the test and does not fail it.
    if (!sys->OpenDevice()) GTEST_SKIP() << "no SDL audio, even the dummy driver";
    EXPECT_TRUE(sys->HasDevice());
    auto* p = GameObject::Create("Music")->AddComponent<AudioPlayer>();
    p->SetClip("Hum");
    p->Play();
    // The 0.3 s clip is checked at 0.2 s and 0.4 s: with a device open, play must still end by
    // engine time.
    engine.RunFor(0.2f);
    EXPECT_TRUE(p->IsPlaying());
    engine.RunFor(0.2f);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_EQ(AudioRecorder::Count("Hum"), 1u);
    sys->CloseDevice();
    EXPECT_FALSE(sys->HasDevice());
}

}  // namespace
