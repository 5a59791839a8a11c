// The game's per-run state goes with the engine's in one reset.
#include <gtest/gtest.h>

#include "engine/platform/RunState.h"
#include "game/core/GameLog.h"
#include "game/core/StateDump.h"

namespace game::test {
namespace {

TEST(GameRunState, TheEnginesResetClearsTheGamesRunStateToo) {
    engine::RunState::Reset();
    GameLog::Record("LevelStarted");
    StateDump::Register("leftover", [] { return nlohmann::ordered_json(1); });

    engine::RunState::Reset();
    EXPECT_TRUE(GameLog::Entries().empty());
    EXPECT_FALSE(StateDump::Build().contains("leftover"));
}

}  // namespace
}  // namespace game::test
