#pragma once
// EnemySpawner: spawns the bots of a level. Bots arrive with the fighters' work; until then a
// level has none.
#include <vector>

#include "engine/core/Ref.h"
#include "game/core/Singleton.h"
#include "game/fighters/IPlayer.h"

namespace game {

class EnemySpawner : public Singleton<EnemySpawner> {
public:
    void SetupEnemies() {}
    // The bots alive, in spawn order (the score controller registers them). Empty until the
    // bots exist; SetupEnemies fills it then.
    std::vector<engine::Ref<IPlayer>> m_Enemies;
    std::vector<IPlayer*> Enemies() const {
        std::vector<IPlayer*> out;
        for (auto& e : m_Enemies)
            if (IPlayer* p = e.Get()) out.push_back(p);
        return out;
    }
};

}  // namespace game
