// The device layer on machines without sound: opening fails once, quietly, and the game's
// sources keep their game-time clock.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "tests/audio/Fixture.h"

using namespace engine;
using namespace engine::test;

namespace {

size_t DeviceWarnings() {
    auto& lines = Log::Captured();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("W: No audio device", 0) == 0;
    }));
}

TEST_F(AudioTest, NoSoundCardMeansOneWarningAndTheGameTimeClock) {
    Log::SetQuiet(true);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const size_t before = DeviceWarnings();
    EXPECT_FALSE(AudioDevice::Open());
    EXPECT_FALSE(AudioDevice::Open());
    Log::SetQuiet(false);
    EXPECT_FALSE(AudioDevice::IsOpen());
    EXPECT_LE(DeviceWarnings() - before, 1u);
    EXPECT_GE(DeviceWarnings(), 1u);
    EXPECT_FALSE(AudioMixer::Instance().DeviceDriven());

    auto& s = AddSource("s", nullptr);
    scene->Load();
    s.PlayOneShot(ConstantClip(0.5f, 0.1));
    Step(7);
    EXPECT_FALSE(s.IsPlaying());
}

// With a device open its callback is the clock: game time must not move the sounds as well, and
// an offline render would steal the device's samples, so it is refused.
TEST_F(AudioTest, OpenDeviceTakesOverTheClock) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!AudioDevice::Open()) GTEST_SKIP() << "this SDL has no dummy audio driver";
    EXPECT_TRUE(AudioMixer::Instance().DeviceDriven());
    Log::SetQuiet(true);
    auto out = Render(0.01);
    Log::SetQuiet(false);
    EXPECT_EQ(Peak(out), 0.0f);
    AudioDevice::Close();
    EXPECT_FALSE(AudioDevice::IsOpen());
    EXPECT_FALSE(AudioMixer::Instance().DeviceDriven());
}

}  // namespace
