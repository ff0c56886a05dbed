// Clips made from voices, clips read from WAV files, and the play log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// A voice of steady pitch, as both ends of the glide are equal. With no attack it is at full level
// from the first sample, so peaks can be compared with gain directly. Tests change single fields
// afterwards to add a glide, a decay or a tremolo.
SynthVoice Voice(SynthVoice::Wave wave, float start, float length, float freq, float gain = 0.5f) {
    SynthVoice v;
    v.wave = wave;
    v.start = start;
    v.length = length;
    v.freqFrom = v.freqTo = freq;
    v.gain = gain;
    v.attack = 0;
    return v;
}

// Sign changes per second over [from, to) samples: twice the frequency of a plain tone.
float CrossingsPerSecond(const std::vector<float>& s, size_t from, size_t to) {
    // Zero counts as positive, so pure silence gives no crossings. The span must not be empty and
    // must lie within the samples, since neither is checked here. Half a second of 440 Hz has
    // about 440 crossings, which gives 880 per second.
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return static_cast<float>(n) * AudioClip::kSampleRate / static_cast<float>(to - from);
}

// Largest absolute sample in the span. It stops at the end of the data, so a span beyond it gives
// 0.
float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// A voice that cannot be used is left out and adds nothing to the length, while the others still
// sound.
TEST(SynthTest, ClipLastsUntilItsLastVoiceAndSkipsUnusableOnes) {
    // Its 5 s would show in the clip's length if the voice were not skipped for its gain; the row
    // expects the 0.1 s of its neighbour.
    SynthVoice nan = Voice(SynthVoice::Wave::Sine, 0, 5.0f, 440);
    nan.gain = std::nanf("");
    // The length is the latest end of a usable voice: 0.3 + 0.4 gives 0.7 s. The voice from 599 s
    // ends at 601 s, past the limit of 600. The one starting at -1 would leave 1 s if it were cut
    // and not skipped.
    struct Case {
        const char* what;
        std::vector<SynthVoice> voices;
        float seconds;
    } cases[] = {
        {"none", {}, 0},
        {"one", {Voice(SynthVoice::Wave::Sine, 0, 0.5f, 440)}, 0.5f},
        {"a later one sets the end", {Voice(SynthVoice::Wave::Sine, 0, 0.2f, 440), Voice(SynthVoice::Wave::Noise, 0.3f, 0.4f, 2000)}, 0.7f},
        {"no length", {Voice(SynthVoice::Wave::Sine, 0.2f, 0, 440)}, 0},
        {"not finite", {nan, Voice(SynthVoice::Wave::Sine, 0, 0.1f, 440)}, 0.1f},
        {"no frequency", {Voice(SynthVoice::Wave::Triangle, 0, 0.3f, 0)}, 0},
        {"before the start", {Voice(SynthVoice::Wave::Square, -1, 2.0f, 440)}, 0},
        {"beyond ten minutes", {Voice(SynthVoice::Wave::Sine, 599, 2.0f, 440)}, 0},
    };
    for (const auto& c : cases) {
        // Even without a usable voice the result is a clip with no samples, not null.
        auto clip = Synthesize("Clip", c.voices);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, "Clip");
        EXPECT_NEAR(clip->Length(), c.seconds, 1e-3f) << c.what;
        for (float s : clip->samples) ASSERT_TRUE(std::isfinite(s)) << c.what;
    }
}

TEST(SynthTest, ToneHasItsPitchAndVoicesSoundOnlyInTheirSpan) {
    // The first voice fills 0 to 0.5 s and the second 1.0 to 1.5 s, with silence between them.
    auto clip = Synthesize("Two", {Voice(SynthVoice::Wave::Sine, 0, 0.5f, 440), Voice(SynthVoice::Wave::Triangle, 1.0f, 0.5f, 880)});
    const auto& s = clip->samples;
    const size_t r = AudioClip::kSampleRate;
    EXPECT_NEAR(CrossingsPerSecond(s, 0, r / 2), 880, 10);
    EXPECT_NEAR(Peak(s, 0, r / 2), 0.5f, 0.01f);
    // Starts ten samples late, so rounding at the end of the first voice does not matter.
    EXPECT_EQ(Peak(s, r / 2 + 10, r), 0.0f);  // the silent gap
    EXPECT_NEAR(CrossingsPerSecond(s, r, r + r / 2), 1760, 20);
}

TEST(SynthTest, GlideDecayTremoloAndFilteredNoiseShapeTheSound) {
    SynthVoice glide = Voice(SynthVoice::Wave::Sine, 0, 1.0f, 200);
    glide.freqTo = 800;
    auto g = Synthesize("Glide", {glide})->samples;
    const size_t r = AudioClip::kSampleRate;
    // The pitch rises fourfold from 200 to 800 Hz, but each tenth of a second already averages
    // over part of the glide, so only a factor of three is asked for.
    EXPECT_LT(CrossingsPerSecond(g, 0, r / 10), CrossingsPerSecond(g, r * 9 / 10, r) / 3);

    SynthVoice decay = Voice(SynthVoice::Wave::Sine, 0, 1.0f, 300);
    decay.decay = 0.1f;
    auto d = Synthesize("Decay", {decay})->samples;
    EXPECT_GT(Peak(d, 0, r / 20), 0.4f);
    // From half a second on, five times the decay value, the level must be below a fiftieth of the
    // gain of 0.5.
    EXPECT_LT(Peak(d, r / 2, r), 0.01f);

    // At 2 Hz one swing takes half a second, so its lowest and highest points lie a quarter and
    // three quarters of the way through. The tone is far faster than the swing, so the peak of a
    // short window shows the level at that moment.
    SynthVoice trem = Voice(SynthVoice::Wave::Sine, 0, 1.0f, 1000);
    trem.tremoloDepth = 1.0f;
    trem.tremoloRate = 2.0f;  // silent at an eighth of a second, at full level at three eighths
    auto t = Synthesize("Tremolo", {trem})->samples;
    EXPECT_LT(Peak(t, r / 8 - 50, r / 8 + 50), 0.01f);
    EXPECT_GT(Peak(t, r * 3 / 8 - 50, r * 3 / 8 + 50), 0.49f);

    // For noise the frequency sets where the filter lets sound through, so a higher one must cross
    // zero more often. The two are twenty times apart, and the test asks only for four.
    auto low = Synthesize("Low", {Voice(SynthVoice::Wave::Noise, 0, 1.0f, 300, 0.3f)})->samples;
    auto high = Synthesize("High", {Voice(SynthVoice::Wave::Noise, 0, 1.0f, 6000, 0.3f)})->samples;
    EXPECT_LT(CrossingsPerSecond(low, 0, r) * 4, CrossingsPerSecond(high, 0, r));
    for (const auto* n : {&low, &high}) {
        double power = 0;
        // Noise is judged by its root mean square, since single peaks are random. The expected
        // value is 0.3 * 0.45 = 0.135, give or take 0.06.
        for (float v : *n) power += static_cast<double>(v) * v;
        EXPECT_NEAR(std::sqrt(power / static_cast<double>(n->size())), 0.3 * 0.45, 0.06);  // about the asked level
    }
    EXPECT_LE(Peak(high, 0, r), 1.0f);
}

// A PCM WAV file of 16-bit samples, interleaved over `channels`.
void WriteWav(const fs::path& path, int rate, int channels, const std::vector<int16_t>& samples) {
    // Binary mode keeps the sample bytes as they are. The file is closed when the function
    // returns, so a caller can load it at once.
    std::ofstream f(path, std::ios::binary);
    // Numbers are written as they lie in memory, which matches the little-endian WAV layout only
    // on a little-endian machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    // The bytes that follow this field: 4 for the form name, 24 for the format chunk and 8 for the
    // header of the data chunk, then the samples.
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400. The next field is the
    // size of one sample across all channels, 4 in that case.
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(data);
    f.write(reinterpret_cast<const char*>(samples.data()), data);
}

// Gives each test a folder of its own and an empty clip library, and removes both afterwards.
class WavTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() / ("golf_wav_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        AudioClipLibrary::Clear();
    }
    void TearDown() override {
        fs::remove_all(dir);
        // The library is static, so clips left here would be found by later tests in the same
        // program.
        AudioClipLibrary::Clear();
    }
    fs::path dir;
};

TEST_F(WavTest, FilesOfOtherRatesAndChannelsBecomeMonoClipsAtTheEngineRate) {
    struct Case {
        int rate, channels;
    } cases[] = {{22050, 1}, {44100, 2}, {11025, 1}};
    for (const auto& c : cases) {
        // Half a second at half of full scale on every channel.
        std::vector<int16_t> s(static_cast<size_t>(c.rate / 2 * c.channels), 16384);
        // The rates in the table all differ, so each case has its own file.
        const fs::path file = dir / ("in" + std::to_string(c.rate) + ".wav");
        WriteWav(file, c.rate, c.channels, s);
        std::string error;
        auto clip = LoadWavClip(file.string(), "Thump", error);
        ASSERT_NE(clip, nullptr) << c.rate << ": " << error;
        EXPECT_EQ(clip->name, "Thump");
        // Half of 11025 rounds down to 5512 samples, a little under half a second, which the
        // tolerance covers.
        EXPECT_NEAR(clip->Length(), 0.5f, 0.01f) << c.rate;
        // 16384 of 32768 is 0.5. Stereo must be averaged to stay there, as a sum of both channels
        // would give 1.0. The middle sample is used to stay clear of resampling effects at the
        // ends.
        EXPECT_NEAR(clip->samples[clip->samples.size() / 2], 0.5f, 0.02f) << c.rate;
    }
}

TEST_F(WavTest, MissingOrBrokenFilesGiveAnError) {
    {
        // Starts with the right tag but has no chunks, so checking the first four bytes is not
        // enough. The inner scope closes the file before it is loaded.
        std::ofstream f(dir / "junk.wav");
        f << "RIFF not a sound at all";
    }
    for (const fs::path& p : {dir / "none.wav", dir / "junk.wav"}) {
        std::string error;
        EXPECT_EQ(LoadWavClip(p.string(), "X", error), nullptr) << p;
        // The message must contain the path, so a log line tells which file failed.
        EXPECT_NE(error.find(p.string()), std::string::npos) << error;
    }
}

// The file name without its ending becomes the clip's name. A broken file is logged and passed
// over, and does not stop the rest from loading.
TEST_F(WavTest, FolderAddsEachWavByItsNameAndLogsTheBrokenOnes) {
    WriteWav(dir / "SwingNice.wav", 22050, 1, std::vector<int16_t>(2205, 1000));
    WriteWav(dir / "OBCrowd.wav", 22050, 1, std::vector<int16_t>(4410, -1000));
    { std::ofstream(dir / "Broken.wav") << "nope"; }
    { std::ofstream(dir / "notes.txt") << "not a sound"; }
    // One second long, so the 0.1 s found later (2205 samples at 22050 Hz) proves that the file
    // took its place.
    AudioClipLibrary::Add(AudioClipLibrary::MakeTone("SwingNice", 440, 1.0f));  // a file replaces it
    LogCapture log;
    // Counts only the clips added: neither the broken WAV nor the text file is included.
    EXPECT_EQ(LoadSoundFolder(dir.string()), 2);
    EXPECT_NEAR(AudioClipLibrary::Find("SwingNice")->Length(), 0.1f, 1e-3f);
    EXPECT_NEAR(AudioClipLibrary::Find("OBCrowd")->Length(), 0.2f, 1e-3f);
    EXPECT_EQ(AudioClipLibrary::Find("Broken"), nullptr);
    EXPECT_EQ(AudioClipLibrary::Find("notes"), nullptr);
    EXPECT_TRUE(log.Contains("Broken.wav")) << "the broken file is named in the log";
    // A folder that does not exist gives 0, not an exception.
    EXPECT_EQ(LoadSoundFolder((dir / "absent").string()), 0);
}

TEST(PlayLogTest, EachPlayRequestIsOneLineWhenTheSystemLogsPlays) {
    Engine engine;
    AudioClipLibrary::Clear();
    AudioClipLibrary::Add(AudioClipLibrary::MakeTone("Beep", 440, 0.2f));
    auto* player = GameObject::Create("Effects")->AddComponent<AudioPlayer>();
    LogCapture log;
    player->PlayOneShot("Beep");
    EXPECT_EQ(log.Count("[Audio] play"), 0u);  // off unless asked for
    // Logging is switched on for the whole system and affects only plays from here on; the first
    // Beep stays without a line.
    engine.GetOrAddSystem<AudioSystem>()->SetLogPlays(true);
    player->PlayOneShot("Beep", 0.5f);
    player->SetClip("Beep");
    player->SetLoop(true);
    player->Play();
    player->PlayOneShot("Nothing");  // no clip: no request, no line
    // Three plays were asked for since logging went on, but the one without a clip leaves no line.
    EXPECT_EQ(log.Count("[Audio] play"), 2u);
    // The time is 0.00 because the engine has not been stepped in this test.
    EXPECT_TRUE(log.Contains("[Audio] play Beep on Effects (one-shot) volume 0.50 at 0.00 s")) << log.Lines().back();
    EXPECT_TRUE(log.Contains("[Audio] play Beep on Effects (loop) volume 1.00"));
    AudioClipLibrary::Clear();
}

}  // namespace
