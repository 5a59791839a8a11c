// Vibration: the 0.2 s limit, the user's switch in the preferences store, no haptics at all, and
// the haptics layer's own switch and error handling. A scene of the service alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Files.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Preferences.h"
#include "game/services/Vibrator.h"
#include "engine/systems/DefaultSystems.h"
#include "game/diagnostics/RunReset.h"

namespace game::test {
namespace {

using engine::HapticImpact;
using engine::Haptics;

// Runs the vibration service in a scene holding nothing else and compares what the haptics layer
// recorded with what each test expects. SetUp clears run-wide state and points file storage at an
// empty directory, so a test can change preferences or haptics settings before Boot builds the
// scene and creates the service. Time moves only through Seconds, which makes every gap between
// impacts an exact number of frames.
class VibratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::ResetRun();
        engine::Log::SetQuiet(true);
        // Process id plus test name keeps tests running in parallel out of each other's
        // directories; whatever an earlier process with the same id left there is removed first.
        dir = std::filesystem::temp_directory_path() /
              ("buzzcut-vib-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Files::SetDataDirectory(dir.string());
    }
    void TearDown() override {
        // The scene goes while its data directory still exists.
        scene.reset();
        std::filesystem::remove_all(dir);
    }
    Vibrator& Boot() {
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
        auto& v = scene->CreateObject("Vibrator").AddComponent<Vibrator>();
        scene->Load();
        return v;
    }
    // Runs whole frames at 60 per second: 0.2 s is 12 frames, 0.05 s is 3, and 0 runs none,
    // leaving both calls in the same frame. Rounding keeps a float error from costing a frame.
    void Seconds(float s) {
        int frames = static_cast<int>(std::lround(s * 60));
        for (int i = 0; i < frames; ++i) scene->Frame(1.0f / 60);
    }
    std::filesystem::path dir;
    std::unique_ptr<engine::Scene> scene;
};

TEST_F(VibratorTest, ImpactsCloserThanTheLimitAreDropped) {
    struct Case { const char* name; bool firstHard; float gap; bool secondHard; std::vector<HapticImpact> felt; };
    const Case cases[] = {
        {"0.1 s apart: one", false, 0.1f, false, {HapticImpact::Medium}},
        {"0.2 s apart: two", false, 0.2f, false, {HapticImpact::Medium, HapticImpact::Medium}},
        {"0.5 s apart: two", true, 0.5f, false, {HapticImpact::Heavy, HapticImpact::Medium}},
        {"hard right after medium is dropped, not upgraded", false, 0.05f, true, {HapticImpact::Medium}},
        {"same frame: one", true, 0, true, {HapticImpact::Heavy}},
    };
    for (auto& c : cases) {
        Haptics::Reset();
        // Boot replaces the scene but not static state, so each case resets that itself.
        Vibrator::ResetRunState();
        Vibrator& v = Boot();
        // Gets past the silent start of a run, which would otherwise swallow the first impact.
        Seconds(1);
        v.Vibrate(c.firstHard);
        Seconds(c.gap);
        v.Vibrate(c.secondHard);
        EXPECT_EQ(Haptics::Recorded(), c.felt) << c.name;
    }
}

TEST_F(VibratorTest, TheFirstFifthOfASecondOfARunIsSilent) {
    Vibrator& v = Boot();
    Seconds(0.1f);
    v.Vibrate(true);
    EXPECT_TRUE(Haptics::Recorded().empty());
    // 6 + 9 frames make 0.25 s since the start. The dropped call at 0.1 s must not restart the
    // wait: only 0.15 s has passed since it.
    Seconds(0.15f);
    v.Vibrate(true);
    EXPECT_EQ(Haptics::Recorded(), std::vector<HapticImpact>{HapticImpact::Heavy});
}

TEST_F(VibratorTest, FreshInstallHasVibrationOn) {
    Vibrator& v = Boot();
    EXPECT_TRUE(v.VibratorActive());
    EXPECT_TRUE(Haptics::Active());
    // The default is on without being written to the store.
    EXPECT_FALSE(engine::Preferences::HasKey(Vibrator::VibratorActiveID));
}

TEST_F(VibratorTest, SwitchIsStoredAppliedAndSampled) {
    Vibrator& v = Boot();
    Seconds(1);
    v.VibratorActive(true);  // the current value: nothing happens
    EXPECT_TRUE(Haptics::Recorded().empty());
    EXPECT_FALSE(engine::Preferences::HasKey(Vibrator::VibratorActiveID));

    v.VibratorActive(false);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(engine::Preferences::GetInt(Vibrator::VibratorActiveID, -1), 0);
    EXPECT_FALSE(Haptics::Active());
    EXPECT_TRUE(Haptics::Recorded().empty());
    // Longer than the 0.2 s limit, so the silence that follows can only come from the switch.
    Seconds(0.5f);
    v.Vibrate(true);
    EXPECT_TRUE(Haptics::Recorded().empty()) << "the layer's switch is off";

    Seconds(0.5f);
    v.VibratorActive(true);
    EXPECT_EQ(engine::Preferences::GetInt(Vibrator::VibratorActiveID, -1), 1);
    EXPECT_TRUE(Haptics::Active());
    EXPECT_EQ(Haptics::Recorded(), std::vector<HapticImpact>{HapticImpact::Medium}) << "one sample";
}

TEST_F(VibratorTest, StoredOffIsAppliedAtCreation) {
    // Stored before Boot, because the service applies the value when it is created.
    engine::Preferences::SetInt(Vibrator::VibratorActiveID, 0);
    Vibrator& v = Boot();
    EXPECT_FALSE(v.VibratorActive());
    EXPECT_FALSE(Haptics::Active());
}

TEST_F(VibratorTest, WithoutHapticsNothingIsAskedTwiceAndNothingIsFelt) {
    Haptics::SetRecorderSupported(false);
    Vibrator& v = Boot();
    for (int i = 0; i < 3; ++i) {
        Seconds(1);
        v.Vibrate(i % 2 == 0);
    }
    v.VibratorActive(false);
    v.VibratorActive(true);
    EXPECT_TRUE(Haptics::Recorded().empty());
    // Three impacts and two switch changes share a single support query.
    EXPECT_EQ(Haptics::SupportQueries(), 1);
    EXPECT_EQ(engine::Preferences::GetInt(Vibrator::VibratorActiveID, -1), 1) << "the switch is still stored";
}

class ThrowingBackend : public engine::HapticsBackend {
public:
    bool Supported() override { return true; }
    void Impact(HapticImpact) override {
        // Counted before the throw, so a failed impact still shows as an attempt.
        ++Calls;
        throw std::runtime_error("motor busy");
    }
    int Calls = 0;
};

TEST_F(VibratorTest, BackendErrorsAreSwallowed) {
    ThrowingBackend backend;
    Haptics::SetBackend(&backend);
    Vibrator& v = Boot();
    Seconds(1);
    EXPECT_NO_THROW(v.Vibrate(false));
    EXPECT_EQ(backend.Calls, 1);
    // Switches the layer directly, leaving the service's own setting on; after another second the
    // time limit can't be what stops the impact.
    Haptics::SetActive(false);
    Seconds(1);
    v.Vibrate(true);
    EXPECT_EQ(backend.Calls, 1) << "no impact reaches the device while the switch is off";
    // The backend is a local of this test, so the layer has to let go of it before it is
    // destroyed.
    Haptics::SetBackend(nullptr);
}

}  // namespace
}  // namespace game::test
