#pragma once
// PropsSpawner: scatters ten random sliceable props over distinct positions of the arena.
#include <vector>

#include "engine/core/Ref.h"
#include "game/core/Singleton.h"

namespace game {

class SlicedObject;

class PropsSpawner : public Singleton<PropsSpawner> {
public:
    static constexpr int PropCount = 10;
    // Configured in the scene: prop templates (their own position is an offset from the spot,
    // e.g. height above the floor) and at least ten candidate spots.
    std::vector<engine::Ref<SlicedObject>> m_Props;
    std::vector<engine::Ref<engine::Transform>> m_SpawnPos;

    void SetupProps();

private:
    void SpawnRandomProps(std::vector<engine::Ref<engine::Transform>>& spawns);
};

}  // namespace game
