#include "game/core/GameLog.h"

#include "engine/core/Time.h"
#include "engine/platform/RunState.h"

namespace game {

namespace {
// The log is the run's: a fresh run starts with none of it, and keeping entries again.
const bool s_ResetWithTheRun = (engine::RunState::OnReset(&GameLog::Clear), true);
const bool s_KeepWithTheRun = (engine::RunState::OnReset([] { GameLog::SetKeeping(true); }), true);
}  // namespace

void GameLog::Record(std::string name, std::string detail) {
    if (!s_Keeping) return;
    s_Entries.push_back({engine::Time::FrameCount(), std::move(name), std::move(detail)});
}

}  // namespace game
