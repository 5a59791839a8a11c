#pragma once
// EnemySpawner: spawns the bots of a level. Bots arrive with the fighters' work; until then a
// level has none.
#include "game/core/Singleton.h"

namespace game {

class EnemySpawner : public Singleton<EnemySpawner> {
public:
    void SetupEnemies() {}
};

}  // namespace game
