#include "game/core/GameLog.h"

#include "engine/core/Time.h"
#include "engine/platform/RunState.h"

namespace game {

namespace {
// The log is the run's: a fresh run starts with none of it.
const bool s_ResetWithTheRun = (engine::RunState::OnReset(&GameLog::Clear), true);
}  // namespace

void GameLog::Record(std::string name, std::string detail) {
    s_Entries.push_back({engine::Time::FrameCount(), std::move(name), std::move(detail)});
}

}  // namespace game
