#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/fighters/EnemySpawner.h"
#include "game/core/IPlayer.h"
#include "game/fighters/Player.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/saws/SawPool.h"
#include "game/slicing/SlicedObject.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

class RestartCutTest : public GameTest {
protected:
    engine::PhysicsWorld& World() { return *engine::PhysicsWorld::Find(); }
    // Hands the player a saw from the pool, as a pickup's trigger would.
    void GiveSaw() {
        Saw& s = *SawPool::Instance()->Pop(glm::vec3(0, 0.6f, 0));
        P().GetSawCollector()->OnTriggerEnter(*s.m_CollectCollider);
    }
    // Throws one saw at two bots standing one behind the other, through the physics (the saw's
    // own contacts): the first cut flings its halves at the second bot, and the swept
    // look-ahead of a flung half points at the second bot's body when the saw cuts it in turn.
    // Checks after every frame that the world refers to nothing freed.
    void CutBotsInLineWithThrownSaws(float gap) {
        const auto bots = EnemySpawner::Instance()->Enemies();
        for (size_t i = 0; i + 1 < bots.size(); i += 2) {
            auto* first = dynamic_cast<engine::Component*>(bots[i]);
            auto* second = dynamic_cast<engine::Component*>(bots[i + 1]);
            glm::vec3 p = P().GetTransform().Position();
            first->GetTransform().SetPosition(p + glm::vec3(0, 0, 2.5f));
            second->GetTransform().SetPosition(p + glm::vec3(0, 0, 2.5f + gap));
            P().GetTransform().SetRotation(glm::quat(1, 0, 0, 0));  // facing +z, at the bots
            GiveSaw();
            P().GetSawCollector()->FireSaw();
            for (int f = 0; f < 40 && second->GetSceneObject().ActiveSelf(); ++f) {
                Step();
                EXPECT_EQ(World().DanglingContacts(), 0u);
            }
            EXPECT_FALSE(first->GetSceneObject().ActiveSelf()) << "the thrown saw missed";
            EXPECT_FALSE(second->GetSceneObject().ActiveSelf()) << "the thrown saw missed";
            for (int f = 0; f < 5; ++f) {
                Step();
                EXPECT_EQ(World().DanglingContacts(), 0u);
            }
        }
    }
};

// A level lost and set up again, then the bots cut by thrown saws right after the new start:
// the cut switches a fighter off inside the saw's contact, in the step whose swept look-ahead
// still points at the fighter's body.
TEST_F(RestartCutTest, BotsCutByThrownSawsRightAfterARestartLeaveTheWorldSound) {
    Boot();
    const float gaps[] = {0.6f, 0.8f, 1.0f, 1.2f, 1.4f};
    for (float gap : gaps) {
        SCOPED_TRACE(gap);
        Controller().StartLevel();
        Step();
        CutBotsInLineWithThrownSaws(gap);
        Controller().LoseLevel();
        Controller().Restart();
        Step(30);
    }
    // The case that used to crash happened: a cut body had a look-ahead contact to let go of.
    EXPECT_GT(World().LookAheadsDropped(), 0u);
}

// The same with the cut called directly, one frame after the new start.
TEST_F(RestartCutTest, CuttingBotsRightAfterARestartKeepsThePhysicsSound) {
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
            EXPECT_EQ(World().DanglingContacts(), 0u);
        }
        Step(30);
    }
}

}  // namespace
}  // namespace game::test
