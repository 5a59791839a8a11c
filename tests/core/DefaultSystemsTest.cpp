// The engine's systems come from one list: a scene given them has every one, each doing its
// part of the frame, and a new scene has none it was not given.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Social.h"
#include "engine/systems/DefaultSystems.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SafeArea.h"

namespace engine::test {
namespace {

class DefaultSystemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineRun();
        Log::SetQuiet(true);
        scene = std::make_unique<Scene>();
    }
    void TearDown() override { scene.reset(); }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) scene->Frame(1.0f / 60);
    }
    std::unique_ptr<Scene> scene;
};

TEST_F(DefaultSystemsTest, ASceneHasNoSystemUntilItIsGivenThem) {
    EXPECT_EQ(scene->System<PhysicsWorld>(), nullptr);
    EXPECT_EQ(scene->System<TweenManager>(), nullptr);
    EXPECT_EQ(scene->System<EventSystem>(), nullptr);
    DefaultSystems(*scene);
    EXPECT_NE(scene->System<PhysicsWorld>(), nullptr);
    EXPECT_NE(scene->System<TweenManager>(), nullptr);
    EXPECT_NE(scene->System<EventSystem>(), nullptr);
    EXPECT_EQ(PhysicsWorld::Find(), scene->System<PhysicsWorld>());
    EXPECT_EQ(TweenManager::Find(), scene->System<TweenManager>());
}

// The audio clock moves the mixer on by game time when there is no device: a one-shot of 0.05 s
// is over after a few frames only when the scene has it.
TEST_F(DefaultSystemsTest, TheAudioClockEndsAOneShotByGameTime) {
    DefaultSystems(*scene);
    auto& s = scene->CreateObject("speaker").AddComponent<AudioSource>();
    s.SetClip(MakeClip("blip", 1, std::vector<float>(static_cast<size_t>(AudioMixer::SampleRate / 20), 0.5f)));
    s.SetPlayOnAwake(false);
    scene->Load();
    s.Play();
    Step(1);
    EXPECT_TRUE(s.IsPlaying());
    Step(10);
    EXPECT_FALSE(s.IsPlaying());
}

// The social dispatcher answers an Init request after the frame it is due in.
TEST_F(DefaultSystemsTest, TheSocialDispatcherAnswersInitRequests) {
    DefaultSystems(*scene);
    scene->Load();
    Social::SetInitFrames(1);
    int answered = 0;
    Social::Init([&] { ++answered; });
    EXPECT_EQ(Social::PendingInits(), 1);
    Step(2);
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(Social::IsInitialized());
}

TEST_F(DefaultSystemsTest, TheEnginesResetPutsTheSafeAreaBack) {
    SafeArea::SetInsets({10, 20, 30, 40});
    ResetEngineRun();
    EXPECT_EQ(SafeArea::Insets(), glm::vec4(0));
}

}  // namespace
}  // namespace engine::test
