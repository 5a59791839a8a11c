/*
 * Draws one index and uses it for both lists, so the two materials belong together.
 */
#include "game/core/ArenaColorController.h"

#include "engine/core/Random.h"

namespace game {

void ArenaColorController::SetupArena() {
    int i = engine::Random::Range(0, static_cast<int>(m_Centers.size()));
    m_Center->SetMaterial(m_Centers[static_cast<size_t>(i)]);
    m_Edge->SetMaterial(m_Edges[static_cast<size_t>(i)]);
}

}  // namespace game
