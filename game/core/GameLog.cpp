/*
 * Stamps events with the current frame number and appends them to the run's own list, so a new run
 * starts empty.
 */
#include "game/core/GameLog.h"

#include "engine/core/Time.h"
#include "game/core/GameContext.h"

namespace game {

void GameLog::Record(std::string name, std::string detail) {
    GameContext::GameLogState& log = Game().Log;
    if (!log.Keeping) return;
    log.Entries.push_back({engine::Time::FrameCount(), std::move(name), std::move(detail)});
}

// This is the live list, so a later Record may reallocate it and invalidate held iterators.
const std::vector<GameLogEntry>& GameLog::Entries() { return Game().Log.Entries; }
void GameLog::Clear() { Game().Log.Entries.clear(); }
void GameLog::SetKeeping(bool keep) { Game().Log.Keeping = keep; }
bool GameLog::Keeping() { return Game().Log.Keeping; }

}  // namespace game
