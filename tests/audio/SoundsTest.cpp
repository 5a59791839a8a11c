// The game's synthesised clips: present, sane, the lengths they are meant to have, and a music
// loop that has no seam and no clipping.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "content/sounds/Sounds.h"

using engine::AudioClipPtr;

namespace {

// The shared set comes from the start-up worker, as in the game: started before any test runs,
// so every check below (the determinism one compares it with a fresh synthesis) sees its result.
const bool g_Prepared = (content::Sounds::Prepare(), true);

const content::Sounds& S() { return content::Sounds::Get(); }

struct ClipCase {
    const char* Name;
    AudioClipPtr (*Get)();
    double MinLength, MaxLength;  // seconds
    int Channels;
};

class GameClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(GameClip, IsAudibleFiniteWithinFullScaleAndOfItsLength) {
    const ClipCase& c = GetParam();
    AudioClipPtr clip = c.Get();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), c.Name);
    EXPECT_EQ(clip->SampleRate(), 48000);
    EXPECT_EQ(clip->Channels(), c.Channels);
    EXPECT_GE(clip->Length(), c.MinLength);
    EXPECT_LE(clip->Length(), c.MaxLength);
    double sum = 0;
    float peak = 0;
    for (float v : clip->Samples()) {
        ASSERT_TRUE(std::isfinite(v));
        sum += double(v) * v;
        peak = std::max(peak, std::fabs(v));
    }
    const double rms = std::sqrt(sum / static_cast<double>(clip->Samples().size()));
    EXPECT_GT(rms, 0.01) << "too quiet to hear";
    EXPECT_LT(peak, 0.99f);
    if (c.Channels == 1) {
        // Effects end on silence so a voice running out does not click.
        EXPECT_LT(std::fabs(clip->Samples().back()), 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, GameClip, ::testing::Values(
    ClipCase{"ButtonClick", [] { return S().ButtonClick; }, 0.02, 0.1, 1},
    ClipCase{"Win", [] { return S().Win; }, 1.0, 1.4, 1},
    ClipCase{"Lose", [] { return S().Lose; }, 1.0, 1.4, 1},
    ClipCase{"Throw", [] { return S().Throw; }, 0.2, 0.3, 1},
    ClipCase{"Cut", [] { return S().Cut; }, 0.3, 0.4, 1},
    ClipCase{"Coin", [] { return S().Coin; }, 0.2, 0.6, 1},
    ClipCase{"Pickup", [] { return S().Pickup; }, 0.1, 0.2, 1},
    ClipCase{"Death", [] { return S().Death; }, 0.3, 0.5, 1},
    ClipCase{"Music", [] { return S().Music; }, 16.0, 16.0, 2}),
    [](const auto& info) { return std::string(info.param.Name); });

float Db(double x) { return static_cast<float>(20 * std::log10(x)); }

// Played round and round, the last frame runs into the first. The jump across the seam has to
// look like any other step of the music, not like a cut.
TEST(Music, LoopsWithoutASeam) {
    const auto& m = *S().Music;
    EXPECT_EQ(m.Frames(), static_cast<size_t>(content::MusicBars * 4 * 60 / content::MusicBpm * 48000));
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<float> steps;
        for (size_t i = 1; i < m.Frames(); ++i) steps.push_back(std::fabs(m.Sample(i, ch) - m.Sample(i - 1, ch)));
        std::sort(steps.begin(), steps.end());
        const float typical = steps[steps.size() / 2];
        const float p99 = steps[steps.size() * 99 / 100];
        const float seam = std::fabs(m.Sample(0, ch) - m.Sample(m.Frames() - 1, ch));
        EXPECT_LE(seam, p99) << "channel " << ch << ", typical step " << typical;
        // And the ends are not both silent by accident: a bar of music is playing across it.
        float tail = 0;
        for (size_t i = m.Frames() - 4800; i < m.Frames(); ++i) tail = std::max(tail, std::fabs(m.Sample(i, ch)));
        EXPECT_GT(tail, 0.05f);
    }
}

// The loop coming round must sound like the arrangement simply carrying on: the notes, echoes
// and filter tails that ring past bar 8 have to be sounding at the start of bar 1. So the clip
// has to match the second time through of the arrangement played twice straight on.
TEST(Music, ComingRoundSoundsLikePlayingStraightOn) {
    const std::vector<float>& loop = S().Music->Samples();
    const std::vector<float> twice = content::RenderMusic(2);
    ASSERT_EQ(twice.size(), 2 * loop.size());
    float worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const float d = std::fabs(loop[i] - twice[loop.size() + i]);
        if (d > worst) { worst = d; worstAt = i / 2; }
    }
    EXPECT_LT(worst, 1e-4f) << "at frame " << worstAt;
}

TEST(Music, StaysBelowFullScaleAtAListenableLoudness) {
    const auto& m = *S().Music;
    double sum = 0;
    float peak = 0;
    for (float v : m.Samples()) {
        sum += double(v) * v;
        peak = std::max(peak, std::fabs(v));
    }
    const float rmsDb = Db(std::sqrt(sum / static_cast<double>(m.Samples().size())));
    EXPECT_LT(Db(peak), -0.3f);
    EXPECT_GT(rmsDb, -16.0f);
    EXPECT_LT(rmsDb, -10.0f);
    // Stereo, not mono in two channels: the pad, hats and echo sit apart.
    double diff = 0;
    for (size_t i = 0; i < m.Frames(); ++i) diff += std::fabs(m.Sample(i, 0) - m.Sample(i, 1));
    EXPECT_GT(diff / static_cast<double>(m.Frames()), 1e-3);
}

TEST(Sounds, SynthesisIsDeterministic) {
    const content::Sounds again = content::Sounds::Synthesise();
    const std::pair<AudioClipPtr, AudioClipPtr> pairs[] = {
        {S().ButtonClick, again.ButtonClick}, {S().Win, again.Win},   {S().Lose, again.Lose}, {S().Throw, again.Throw},
        {S().Cut, again.Cut},                 {S().Coin, again.Coin}, {S().Music, again.Music}};
    for (auto& [a, b] : pairs) { EXPECT_EQ(a->Samples(), b->Samples()) << a->Name(); }
    EXPECT_NE(S().Music.get(), again.Music.get());
}

}  // namespace
