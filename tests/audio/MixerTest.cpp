// The mixer's arithmetic: sums, gains, resampling, looping, limiting, ramps, determinism.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "tests/audio/Fixture.h"
#include "engine/systems/DefaultSystems.h"

using namespace engine;
using namespace engine::test;

namespace {

struct GainCase {
    const char* Name;
    float VolumeA, VolumeB;
    bool MuteB;
    float Master;
    float Expected;  // per channel, from clips of 0.2 and 0.3
};

class MixerGain : public AudioTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(MixerGain, SumsSourcesWithTheirGains) {
    const GainCase& c = GetParam();
    AudioMixer::Instance().SetMasterVolume(c.Master);
    auto& a = AddSource("a", ConstantClip(0.2f, 0.5), c.VolumeA);
    auto& b = AddSource("b", ConstantClip(0.3f, 0.5), c.VolumeB);
    b.SetMute(c.MuteB);
    scene->Load();
    a.Play();
    b.Play();
    auto out = Render(0.1);
    for (size_t f : {size_t(0), size_t(100), size_t(4000)}) {
        EXPECT_NEAR(Left(out, f), c.Expected, 1e-6) << "frame " << f;
        EXPECT_NEAR(Right(out, f), c.Expected, 1e-6) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerGain, ::testing::Values(
    GainCase{"both_full", 1, 1, false, 1, 0.5f},
    GainCase{"volumes_scale", 0.5f, 0.25f, false, 1, 0.1f + 0.075f},
    GainCase{"mute_silences_one", 1, 1, true, 1, 0.2f},
    GainCase{"zero_volume_silences_one", 1, 0, false, 1, 0.2f},
    GainCase{"master_scales_all", 1, 1, false, 0.5f, 0.25f}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AudioTest, OneShotScaleMultipliesSourceVolume) {
    auto& s = AddSource("s", nullptr, 0.5f);
    scene->Load();
    s.PlayOneShot(ConstantClip(0.4f, 0.2), 0.5f);
    auto out = Render(0.05);
    EXPECT_NEAR(Left(out, 10), 0.4f * 0.5f * 0.5f, 1e-6);
}

TEST_F(AudioTest, StereoClipKeepsItsSides) {
    std::vector<float> lr(2 * 4800);
    for (size_t i = 0; i < 4800; ++i) { lr[2 * i] = 0.1f; lr[2 * i + 1] = -0.3f; }
    auto& s = AddSource("s", MakeClip("lr", 2, lr));
    scene->Load();
    s.Play();
    auto out = Render(0.05);
    EXPECT_NEAR(Left(out, 500), 0.1f, 1e-6);
    EXPECT_NEAR(Right(out, 500), -0.3f, 1e-6);
}

struct PitchCase { float Pitch; };
class MixerPitch : public AudioTest, public ::testing::WithParamInterface<PitchCase> {};

// A ramp clip shows where each output frame read from: at pitch p, frame j reads p*j, linearly
// interpolated between neighbours, and the sound lasts length / p.
TEST_P(MixerPitch, ReadsAtThePlaybackRateAndEndsEarlyOrLate) {
    const float p = GetParam().Pitch;
    const size_t len = 4800;
    auto& s = AddSource("s", RampClip(len, 0.5f));
    s.SetPitch(p);
    scene->Load();
    s.Play();
    auto out = Render(0.3);
    const size_t sounding = static_cast<size_t>(std::ceil(len / p));
    for (size_t j = 1; j + 1 < sounding; j += 97) {
        ASSERT_NEAR(Left(out, j), 0.5f * p * static_cast<float>(j) / len, 2e-5) << "frame " << j;
    }
    for (size_t j = sounding + 1; j < out.size() / 2; j += 101) { ASSERT_EQ(Left(out, j), 0.0f) << "frame " << j; }
    EXPECT_FALSE(s.IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Rates, MixerPitch, ::testing::Values(PitchCase{2.0f}, PitchCase{1.5f}, PitchCase{1.0f}, PitchCase{0.5f}));

TEST_F(AudioTest, PitchTwoPlaysInHalfTheTime) {
    auto& s = AddSource("s", ConstantClip(0.5f, 0.1));
    s.SetPitch(2);
    scene->Load();
    s.Play();
    auto out = Render(0.1);
    size_t nonZero = 0;
    for (size_t j = 0; j < out.size() / 2; ++j) nonZero += Left(out, j) != 0.0f;
    EXPECT_EQ(nonZero, 2400u);
}

TEST_F(AudioTest, LoopingSourceWrapsToItsStart) {
    const size_t len = 4800;
    auto& s = AddSource("s", RampClip(len, 0.5f));
    s.SetLoop(true);
    scene->Load();
    s.Play();
    auto out = Render(0.35);  // three and a half times round
    for (size_t j : {size_t(10), size_t(len + 10), size_t(2 * len + 2000), size_t(3 * len + 7)}) {
        EXPECT_NEAR(Left(out, j), 0.5f * static_cast<float>(j % len) / len, 1e-6) << "frame " << j;
    }
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_NEAR(s.Time(), 0.05, 1e-6);
}

// At a pitch that lands between frames, the read across the end of a loop blends the last
// frame with the first one, so a steady loop stays steady through the wrap.
TEST_F(AudioTest, LoopReadsAcrossItsEndAtFractionalPitch) {
    auto& s = AddSource("s", ConstantClip(0.5f, 0.01));
    s.SetLoop(true);
    s.SetPitch(1.3f);
    scene->Load();
    s.Play();
    auto out = Render(0.1);  // about thirteen times round
    float lo = 1, hi = 0;
    for (size_t j = 0; j < out.size() / 2; ++j) { lo = std::min(lo, Left(out, j)); hi = std::max(hi, Left(out, j)); }
    EXPECT_NEAR(lo, 0.5f, 1e-6);
    EXPECT_NEAR(hi, 0.5f, 1e-6);
}

TEST_F(AudioTest, TurningLoopOffLetsTheClipFinish) {
    auto& s = AddSource("s", ConstantClip(0.3f, 0.1));
    s.SetLoop(true);
    scene->Load();
    s.Play();
    Render(0.25);
    s.SetLoop(false);
    auto out = Render(0.1);
    EXPECT_NEAR(Left(out, 2000), 0.3f, 1e-6);  // 0.05 s left of the current time round
    EXPECT_EQ(Left(out, 2500), 0.0f);
    EXPECT_FALSE(s.IsPlaying());
}

// Four loud sources sum far past full scale; the output stays within it and keeps its order.
TEST_F(AudioTest, LimiterKeepsLoudSumsWithinFullScale) {
    std::vector<AudioSource*> sources;
    for (const char* name : {"s0", "s1", "s2", "s3"}) sources.push_back(&AddSource(name, ConstantClip(0.9f, 0.2)));
    scene->Load();
    sources[0]->Play();
    const float one = Left(Render(0.01), 100);
    sources[1]->Play();
    const float two = Left(Render(0.01), 100);
    for (int i = 2; i < 4; ++i) sources[static_cast<size_t>(i)]->Play();
    auto out = Render(0.05);
    EXPECT_LE(Peak(out), 1.0f);
    EXPECT_GT(two, one);
    EXPECT_GT(Left(out, 100), two);
    // Below the knee the limiter leaves the signal alone.
    EXPECT_NEAR(AudioMixer::SoftLimit(0.5f), 0.5f, 1e-7);
}

// A volume change mid-sound ramps instead of stepping, so switching sounds off does not click.
TEST_F(AudioTest, VolumeChangesRampWithoutSteps) {
    auto& s = AddSource("s", ConstantClip(0.5f, 1.0));
    scene->Load();
    s.Play();
    Render(0.02);
    s.SetVolume(0);
    auto out = Render(0.02);
    EXPECT_GT(Left(out, 0), 0.4f);
    float maxStep = 0;
    for (size_t j = 1; j < out.size() / 2; ++j) maxStep = std::max(maxStep, std::fabs(Left(out, j) - Left(out, j - 1)));
    EXPECT_LE(maxStep, 0.5f / AudioMixer::RampFrames * 1.01f);
    EXPECT_EQ(Left(out, AudioMixer::RampFrames + 10), 0.0f);
    EXPECT_TRUE(s.IsPlaying());  // silenced, not stopped
}

// The same scene rendered twice gives the same samples.
TEST_F(AudioTest, OfflineRenderIsDeterministic) {
    auto renderOnce = [this]() {
        scene.reset();
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<Scene>();
        engine::DefaultSystems(*scene);
        std::vector<float> noise(9600);
        uint32_t x = 12345;
        for (float& v : noise) { x = x * 1664525u + 1013904223u; v = static_cast<float>(x >> 8) / 16777216.0f - 0.5f; }
        auto& music = AddSource("m", MakeClip("n", 1, noise), 0.7f, true);
        music.SetLoop(true);
        music.SetPitch(1.37f);
        auto& fx = AddSource("fx", nullptr, 0.9f);
        scene->Load();
        fx.PlayOneShot(RampClip(3000, 0.8f), 0.6f);
        auto a = Render(0.2);
        music.SetVolume(0.2f);
        auto b = Render(0.2);
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto first = renderOnce();
    auto second = renderOnce();
    EXPECT_GT(Peak(first), 0.1f);
    EXPECT_EQ(first, second);
}

}  // namespace
