#pragma once
// LevelParts: the level loop's parts above it (ILevelParts): it spawns the player under a fresh
// level root, sets up the bots, props, arena colours and score, tells whether the player is lost,
// and saves and pays a won level. It sits on GameController's object.
#include "engine/core/Component.h"
#include "game/core/ILevelParts.h"

namespace game {

class LevelParts final : public engine::ComponentT<LevelParts>, public ILevelParts {
public:
    void SetupRootAndPlayer(LevelsSystem& levels) override;
    void SetupParts() override;
    bool PlayerLost() const override;
    void SaveAndReward() override;
};

}  // namespace game
