#include <gtest/gtest.h>

#include "game/fighters/EnemySpawner.h"
#include "game/fighters/IPlayer.h"
#include "game/slicing/SlicedObject.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

// A level lost and set up again, then the bots cut one frame after the new start: the physics
// world must carry on safely with the old level's bodies gone and the halves new.
TEST_F(GameTest, CuttingBotsRightAfterARestartKeepsThePhysicsSound) {
    Boot();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Controller().StartLevel();
        Step();
        Controller().LoseLevel();
        Controller().Restart();
        Controller().StartLevel();
        Step();
        for (IPlayer* bot : EnemySpawner::Instance()->Enemies()) {
            auto* c = dynamic_cast<engine::Component*>(bot);
            glm::vec3 p = c->GetTransform().Position() + glm::vec3(0, 0.9f, 0);
            ASSERT_TRUE(bot->Sliced()->Slice(p, {0, 1, 0.1f}));
            Step();
            EXPECT_FALSE(c->GetSceneObject().ActiveSelf());
        }
        Step(30);
    }
}

}  // namespace
}  // namespace game::test
