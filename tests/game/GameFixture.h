#pragma once
// The real game scene, headless, in a fresh data directory per test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "content/GameScene.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "game/core/GameController.h"
#include "game/core/GameLog.h"
#include "game/core/LevelsSystem.h"
#include "game/fighters/Player.h"
#include "game/diagnostics/RunReset.h"

namespace game::test {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::ResetRun();
        engine::Log::SetQuiet(true);
        dir = std::filesystem::temp_directory_path() /
              ("buzzcut-test-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Files::SetDataDirectory(dir.string());
        engine::Random::Seed(13);
    }
    void TearDown() override {
        scene.reset();
        engine::Analytics::Reset();  // the outbox lets go of its file before the directory goes
        std::filesystem::remove_all(dir);
    }
    // As on a first start: nothing saved by an earlier run of this test. The scene goes first,
    // since it may write as it ends.
    void ForgetSaves() {
        scene.reset();
        engine::Analytics::Reset();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Preferences::Reload();
    }
    void Boot() {
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<engine::Scene>();
        content::BuildGameScene(*scene);
        scene->Load();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            scene->Frame(1.0f / 60);
            engine::Input::EndFrame();
        }
    }
    // A tap: finger down in one frame, up in the next.
    void Tap(glm::vec2 p) {
        engine::Input::FingerDown(0, p);
        Step();
        engine::Input::FingerUp(0);
        Step();
    }
    // Boots and taps the start screen; play is on afterwards.
    void Play() {
        Boot();
        Tap({540, 960});
        Step();
        ASSERT_TRUE(Controller().CanPlayPlayer());
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (auto& e : GameLog::Entries()) n += e.Name == event;
        return n;
    }
    long long FrameOf(const std::string& event, int nth = 0) const {
        for (auto& e : GameLog::Entries())
            if (e.Name == event && nth-- == 0) return e.Frame;
        return -1;
    }
    GameController& Controller() { return *GameController::Instance(); }
    LevelsSystem& Levels() { return *LevelsSystem::Instance(); }
    // The current level's player.
    Player& P() { return *Levels().PlayerInstance(); }

    std::filesystem::path dir;
    std::unique_ptr<engine::Scene> scene;
};

}  // namespace game::test
