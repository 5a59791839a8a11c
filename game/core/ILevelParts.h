#pragma once
// ILevelParts: what the level loop needs from the layers above it. GameController runs the loop
// and LevelsSystem keeps the level's root and counters; the player, the bots, the props, the
// score and the save are built on top of them, so the loop asks for those through this interface
// (configured in the scene) at exactly the moments it always did, and includes none of them.
namespace game {

class LevelsSystem;

class ILevelParts {
public:
    virtual ~ILevelParts() = default;
    // LevelsSystem::SetupLevel: the fresh level root and the player spawned under it.
    virtual void SetupRootAndPlayer(LevelsSystem& levels) = 0;
    // GameController's set-up, after the root: the bots, the props, the arena's colours and the
    // score's subscriptions, in that order.
    virtual void SetupParts() = 0;
    // The player is cut or falling (a level set up with no player has none to lose).
    virtual bool PlayerLost() const = 0;
    // A won level, after the counter went up: the save, then the reward.
    virtual void SaveAndReward() = 0;
};

}  // namespace game
