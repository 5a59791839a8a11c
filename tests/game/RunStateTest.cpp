// The run's state of every layer goes back with one reset, the one each front end calls.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/core/Random.h"
#include "engine/ui/SafeArea.h"
#include "game/core/GameLog.h"
#include "game/diagnostics/RunReset.h"
#include "game/diagnostics/StateDump.h"

namespace game::test {
namespace {

TEST(GameRunState, TheRunsResetClearsEveryLayersRunState) {
    ResetRun();
    const float fresh = engine::Random::Value();
    // Leftovers of an earlier run in the same process, one in each layer.
    engine::Random::Value();
    GameLog::Record("LevelStarted");
    GameLog::SetKeeping(false);
    StateDump::Register("leftover", [] { return nlohmann::ordered_json(1); });
    engine::SafeArea::SetInsets({10, 20, 30, 40});

    ResetRun();
    EXPECT_EQ(engine::Random::Value(), fresh) << "the engine's generator is back on its default seed";
    EXPECT_TRUE(GameLog::Entries().empty());
    EXPECT_TRUE(GameLog::Keeping());
    EXPECT_FALSE(StateDump::Build().contains("leftover"));
    EXPECT_EQ(engine::SafeArea::Insets(), glm::vec4(0));
}

}  // namespace
}  // namespace game::test
