#pragma once
// EnemySpawner: fills the arena with bots at every level set-up (one per spawn point, at its
// position and facing, under the level root, each with an on-screen marker), keeps the list of
// bots still alive, announces each kill with EnemyDead and wins the level when the last bot is
// gone. A bot's death is counted once: the spawner stops listening to it at its first report.
//
// A bot's Dead listeners run in this order: its marker, the spawner, the score controller (which
// registers every fighter after the set-up has made them all).
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/core/Singleton.h"
#include "game/core/IPlayer.h"

namespace game {

class Enemy;

class EnemySpawner : public Singleton<EnemySpawner> {
public:
    // Raised after each bot's death has been counted.
    engine::Event<> EnemyDead;

    // Configured in the scene: one bot is spawned at each point, at its position, facing and
    // (local) scale.
    std::vector<engine::Ref<engine::Transform>> m_SpawnPoints;
    engine::Ref<Enemy> m_Prefab;

    // The bots of the current level still alive, in spawn order. Held as fighters so that
    // stand-ins can take part where a test needs them.
    std::vector<engine::Ref<IPlayer>> m_Enemies;

    // GameController's level set-up, right after the level root and the player exist.
    void SetupEnemies();

    int EnemiesCount() const { return static_cast<int>(Enemies().size()); }
    // The bots alive, in spawn order (the score controller registers them).
    std::vector<IPlayer*> Enemies() const {
        std::vector<IPlayer*> out;
        for (auto& e : m_Enemies)
            if (IPlayer* p = e.Get()) out.push_back(p);
        return out;
    }

private:
    void OnEnemyDead(IPlayer* fighter);
};

}  // namespace game
