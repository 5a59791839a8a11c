/*
 * Copies the two level counters into a save record and back; root and player stay out.
 */
#include "game/core/LevelsSystem.h"

#include "engine/core/Log.h"

namespace game {

std::shared_ptr<ISaveData> LevelsSystem::Serialize() {
    auto d = std::make_shared<SaveData>();
    d->CurrentLevelIndex = CurrentLevelIndex;
    d->LevelCount = LevelCount;
    return d;
}

void LevelsSystem::Deserialize(std::shared_ptr<ISaveData> saveData) {
    auto d = OwnRecord<SaveData>(saveData, "LevelsSystem");
    // A null or foreign record leaves both counters as they were.
    if (!d) return;
    CurrentLevelIndex = d->CurrentLevelIndex;
    LevelCount = d->LevelCount;
}

}  // namespace game
