#include "game/core/GameController.h"

#include "engine/platform/Application.h"
#include "engine/core/Log.h"
#include "game/core/GameLog.h"
#include "game/core/LevelsSystem.h"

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
    Parts().SetupRootAndPlayer(*LevelsSystem::Instance());
    Parts().SetupParts();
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
    Parts().SaveAndReward();
    Raise(LevelPassed, "LevelPassed");
}

bool GameController::PlayerLostBeforeStart() const { return Parts().PlayerLost(); }

ILevelParts& GameController::Parts() const {
    ILevelParts* parts = m_Parts.Get();
    // A configuration fault of the scene, as a missing service is: there is no level without them.
    if (!parts) engine::Log::Error("GameController has no level parts");
    return *parts;
}

void GameController::LoseLevel() {
    if (!m_CanPlayPlayer) return;
    m_CanPlayPlayer = false;
    Raise(LevelFailed, "LevelFailed");
}

void GameController::Restart() { SetupLevel(); }

}  // namespace game
