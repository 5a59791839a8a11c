#include "game/core/GameController.h"

#include "engine/platform/Application.h"
#include "game/core/ArenaColorController.h"
#include "game/core/GameLog.h"
#include "game/core/LevelsSystem.h"
#include "game/core/Saturating.h"
#include "game/slicing/PropsSpawner.h"
#include "game/fighters/EnemySpawner.h"
#include "game/fighters/Player.h"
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
    // A player cut before the first touch (shoved over the rim while waiting, say), or off the
    // floor and on the way down, never had the level to play: the touch sets it up afresh
    // instead (the start screen comes back) and the next one starts it. Starting it would
    // leave the bots to win it for a dead player.
    if (PlayerLostBeforeStart()) {
        GameLog::Record("PlayerLostBeforeStart");
        SetupLevel();  // starts this sequence anew; this run of it ends here
        co_return;
    }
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

bool GameController::PlayerLostBeforeStart() const {
    // Cut: its body switches it off; falling: the border cuts it half a second later. A level
    // set up with no player has none to lose.
    const Player* player = LevelsSystem::Instance()->PlayerInstance();
    return player && (!player->GetSceneObject().ActiveInHierarchy() || player->Falling());
}

void GameController::LoseLevel() {
    if (!m_CanPlayPlayer) return;
    m_CanPlayPlayer = false;
    Raise(LevelFailed, "LevelFailed");
}

void GameController::Restart() { SetupLevel(); }

}  // namespace game
