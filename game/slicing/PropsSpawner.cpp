/*
 * Every setup draws from its own copy of the spots, which shrinks by one entry per prop, while
 * templates stay available and may repeat.
 */
#include "game/slicing/PropsSpawner.h"

#include "game/core/CollectionsExtensions.h"
#include "game/core/LevelsSystem.h"
#include "game/slicing/SlicedObject.h"

namespace game {

void PropsSpawner::SetupProps() {
    std::vector<engine::Ref<engine::Transform>> spawns = m_SpawnPos;  // the configured list stays whole
    for (int i = 0; i < PropCount; ++i) SpawnRandomProps(spawns);
}

void PropsSpawner::SpawnRandomProps(std::vector<engine::Ref<engine::Transform>>& spawns) {
    SlicedObject& prop = *CollectionsExtensions::Random(m_Props);
    // Needs a non-empty list: with ten configured spots the size falls from 10 to 1 over the ten
    // calls.
    int index = engine::Random::Range(0, static_cast<int>(spawns.size()));
    engine::Transform& spot = *spawns[static_cast<size_t>(index)];
    glm::vec3 position = spot.Position() + prop.GetTransform().LocalPosition();
    glm::quat rotation = engine::Transform::FromEuler({0, engine::Random::Range(0.0f, 360.0f), 0});
    engine::Instantiate(prop, position, rotation, LevelsSystem::Instance()->GlobalRoot());
    // Removes one entry only, so a transform listed twice could still be drawn again.
    spawns.erase(spawns.begin() + index);
}

}  // namespace game
