#pragma once
// The real scene with its bots: reaching the bots, their markers and their saws from a test.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/Collider.h"
#include "game/fighters/Enemy.h"
#include "game/fighters/EnemySpawner.h"
#include "game/fighters/EnemyVision.h"
#include "game/fighters/Player.h"
#include "game/fighters/PlayerUI.h"
#include "game/fighters/PlayerUIPool.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/saws/SawPool.h"
#include "game/slicing/SlicedObject.h"
#include "tests/game/GameFixture.h"

namespace game {

// The bot's private decision step and its schedule, for tests that need a decision now.
struct EnemyTestAccess {
    static void Decide(Enemy& e) { e.FindTarget(); }
    static void DecideNextFrame(Enemy& e) { e.m_NextChangeTarget = -1; }
    static void OnlyDraw(Enemy& e, std::vector<Enemy::State> states) { e.m_States = std::move(states); }
};

namespace test {

class BotTest : public GameTest {
protected:
    EnemySpawner& Spawner() { return *EnemySpawner::Instance(); }
    PlayerUIPool& Pool() { return *PlayerUIPool::Instance(); }

    // The bots alive, in spawn order.
    std::vector<Enemy*> Bots() {
        std::vector<Enemy*> out;
        for (IPlayer* p : Spawner().Enemies()) out.push_back(dynamic_cast<Enemy*>(p));
        return out;
    }
    // Every marker, idle or not.
    std::vector<PlayerUI*> Markers() {
        std::vector<PlayerUI*> out;
        Pool().GetSceneObject().GetComponentsInChildren(out, true);
        return out;
    }
    std::vector<PlayerUI*> ActiveMarkers() {
        std::vector<PlayerUI*> out;
        for (PlayerUI* m : Markers())
            if (m->GetSceneObject().ActiveSelf()) out.push_back(m);
        return out;
    }
    PlayerUI* MarkerOf(IPlayer* p) {
        for (PlayerUI* m : ActiveMarkers())
            if (m->Player() == p) return m;
        return nullptr;
    }

    void Start() {
        Controller().StartLevel();
        Step();
        ASSERT_TRUE(Controller().CanPlayBots());
    }
    // Ends the level (lost) and sets up the next one, as the lose screen's restart does.
    void NextLevel() {
        if (!Controller().CanPlayBots()) Start();
        Controller().LoseLevel();
        Controller().Restart();
    }

    // A saw from the pool, touched by the collector as a pickup would be.
    Saw& GiveSaw(SawCollector& c) {
        Saw& s = *SawPool::Instance()->Pop(glm::vec3(0, 0.6f, 0));
        c.OnTriggerEnter(*s.m_CollectCollider);
        return s;
    }
    // Cuts a fighter through the middle, as a saw would.
    static bool Cut(IPlayer& p) {
        glm::vec3 at = dynamic_cast<engine::Component&>(p).GetTransform().Position() + glm::vec3(0, 0.9f, 0);
        return p.Sliced()->Slice(at, {0, 1, 0.1f});
    }
    std::vector<Saw*> Saws() {
        std::vector<Saw*> out;
        scene->FindObjectsOfType(out);
        return out;
    }
};

}  // namespace test
}  // namespace game
