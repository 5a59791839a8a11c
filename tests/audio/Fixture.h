#pragma once
// A scene per test with helpers to place sources, step frames headless and render the mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/systems/DefaultSystems.h"

namespace engine::test {

// A mono clip of one value: a mix of such clips is plain arithmetic.
inline AudioClipPtr ConstantClip(float value, double seconds, const std::string& name = "dc") {
    return MakeClip(name, 1, std::vector<float>(static_cast<size_t>(std::lround(seconds * AudioMixer::SampleRate)), value));
}

// A mono ramp from 0 up to `top` (exclusive): every frame tells where in the clip it was read.
inline AudioClipPtr RampClip(size_t frames, float top) {
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i) s[i] = top * static_cast<float>(i) / static_cast<float>(frames);
    return MakeClip("ramp", 1, std::move(s));
}

inline float Left(const std::vector<float>& out, size_t frame) { return out[2 * frame]; }
inline float Right(const std::vector<float>& out, size_t frame) { return out[2 * frame + 1]; }

inline float Peak(const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    return m;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioMixer::Instance().SetMasterVolume(1);
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<Scene>();
        engine::DefaultSystems(*scene);
    }
    void TearDown() override {
        scene.reset();
        // Every source took its channel with it.
        EXPECT_EQ(AudioMixer::Instance().PlayingVoices(), 0u);
    }
    // A source on an object of its own; PlayOnAwake off unless asked for.
    AudioSource& AddSource(const std::string& name, AudioClipPtr clip, float volume = 1, bool playOnAwake = false) {
        auto& o = scene->CreateObject(name);
        auto& s = o.AddComponent<AudioSource>();
        s.SetClip(std::move(clip));
        s.SetVolume(volume);
        s.SetPlayOnAwake(playOnAwake);
        return s;
    }
    void Step(int frames, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) scene->Frame(dt);
    }
    static std::vector<float> Render(double seconds) { return AudioMixer::Instance().RenderOffline(seconds); }

    std::unique_ptr<Scene> scene;
};

}  // namespace engine::test
