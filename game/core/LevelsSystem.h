#pragma once
// LevelsSystem: the level's root and player (replaced at every set-up by LevelParts, which
// spawns the player under it and hooks it up to the stick, the saw hint and the camera), and the
// two saved level counters.
// Everything of one level lives under GlobalRoot, so destroying it clears the level.
#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "game/core/Saturating.h"
#include "game/core/Singleton.h"
#include "game/core/ISaveable.h"

namespace game {

class Joystick;
class Player;
class CameraFollower;

class LevelsSystem : public Singleton<LevelsSystem>, public ISaveable {
public:
    struct SaveData : ISaveData {
        int32_t CurrentLevelIndex = 0;
        int32_t LevelCount = 0;
    };

    // Configured in the scene.
    engine::Ref<Joystick> m_Joystick;
    engine::Ref<engine::Transform> m_SpawnPoint;
    engine::Ref<Player> m_Prefab;
    engine::Ref<CameraFollower> m_Camera;
    engine::Ref<engine::SceneObject> m_SawTutorial;
    engine::Ref<engine::Transform> m_GlobalRootPrefab;

    // Both counters stay within 0..MaxCounter: a saved value outside is clamped on load, and the
    // game's increments stop at the top (a billion levels is beyond any player; the margin keeps
    // "index + 2" on the progress bar and every other small sum inside int).
    static constexpr int32_t MaxCounter = 1'000'000'000;
    int LevelCount = 0;         // levels started, losses and repeats included
    int CurrentLevelIndex = 0;  // zero-based; equals the number of levels won
    int TotalLevelNumber() const { return SaturatingAdd(CurrentLevelIndex, 1); }
    void CountLevelStarted() { LevelCount = SaturatingAdd(LevelCount, 1, 0, MaxCounter); }
    void AdvanceLevel() { CurrentLevelIndex = SaturatingAdd(CurrentLevelIndex, 1, 0, MaxCounter); }
    engine::Transform* GlobalRoot() const { return m_GlobalRoot.Get(); }
    // The player of this level. A template only so that this layer needs no Player: it is
    // compiled where a caller knows the type (every caller is a layer above fighters).
    template <class P = Player>
    P* PlayerInstance() const { return static_cast<P*>(m_PlayerInstance.Get()); }
    glm::vec3 StartCameraOffset() const { return m_StartCameraOffset; }


    std::shared_ptr<ISaveData> Serialize() override;
    void Deserialize(std::shared_ptr<ISaveData> saveData) override;

private:
    // The level's set-up (the root and the player under it) is the level parts' work; they keep
    // these three.
    friend class LevelParts;
    glm::vec3 m_StartCameraOffset{0};
    engine::Ref<engine::Transform> m_GlobalRoot;
    engine::Ref<engine::Component> m_PlayerInstance;  // a Player
};

}  // namespace game
