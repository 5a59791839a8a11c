#include "game/core/GameController.h"

#include "engine/platform/Application.h"
#include "game/core/ArenaColorController.h"
#include "game/core/GameLog.h"
#include "game/core/LevelsSystem.h"
#include "game/core/Saturating.h"
#include "game/core/PropsSpawner.h"
#include "game/fighters/EnemySpawner.h"
#include "game/fighters/ScoreController.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/SaveSystem.h"

namespace game {

void GameController::OnAwake() {
    engine::Application::SetTargetFrameRate(60);
    SetupLevel();
}

void GameController::Raise(const engine::Event<>& e, const char* name) {
    GameLog::Record(name);
    e.Raise();
}

void GameController::SetupLevel() {
    m_CanPlayBots = false;
    m_CanPlayPlayer = false;
    LevelsSystem::Instance()->SetupLevel();
    EnemySpawner::Instance()->SetupEnemies();
    PropsSpawner::Instance()->SetupProps();
    ArenaColorController::Instance()->SetupArena();
    ScoreController::Instance()->Subscribe();
    Raise(LevelSetuped, "LevelSetuped");
    // One level waits for its first touch at a time: a set-up asked for while the last one still
    // waits (progress cleared on the start screen) replaces its wait.
    StopAllSequences();
    StartSequence(PlayLevel());
}

engine::Sequence GameController::PlayLevel() {
    m_FirstTouched = false;  // a tap from before this set-up does not count
    while (!m_FirstTouched) co_await engine::NextFrame();
    m_CanPlayBots = true;
    m_CanPlayPlayer = true;
    LevelsSystem::Instance()->CountLevelStarted();
    Raise(LevelStarted, "LevelStarted");
}

void GameController::StartLevel() { m_FirstTouched = true; }

void GameController::WinLevel() {
    if (!m_CanPlayPlayer) return;
    m_CanPlayPlayer = false;
    LevelsSystem::Instance()->AdvanceLevel();
    // Saved before the reward: the file holds the new level and the balance without the reward,
    // which reach it with the next save.
    SaveSystem::Instance()->SaveGame();
    CoinsSystem* coins = CoinsSystem::Instance();
    coins->Coins(SaturatingAdd(coins->Coins(), LevelReward, 0, CoinsSystem::MaxCoins));  // a huge balance stops at the top
    GameLog::Record("Coins", std::to_string(coins->Coins()));  // the balance, for the dump
    Raise(LevelPassed, "LevelPassed");
}

void GameController::LoseLevel() {
    if (!m_CanPlayPlayer) return;
    m_CanPlayPlayer = false;
    Raise(LevelFailed, "LevelFailed");
}

void GameController::Restart() { SetupLevel(); }

}  // namespace game
