/*
 * Compares the active fighters' positions and the two play flags with those of the frame before,
 * and counts the frames in a row that show no difference.
 */
#include "game/diagnostics/ActivityWatch.h"

#include "engine/core/Transform.h"
#include "engine/core/SceneObject.h"
#include "game/core/GameController.h"
#include "game/core/LevelsSystem.h"
#include "game/fighters/EnemySpawner.h"
#include "game/core/IPlayer.h"
#include "game/fighters/Player.h"

namespace game {

void ActivityWatch::LateUpdate() {
    GameController* gc = GameController::Instance();
    LevelsSystem* levels = LevelsSystem::Instance();
    // Returning here leaves the counts and the last snapshot as they were.
    if (!gc || !levels) return;
    std::vector<glm::vec3> now;
    if (Player* p = levels->PlayerInstance(); p && p->GetSceneObject().ActiveInHierarchy())
        now.push_back(p->GetTransform().Position());
    if (EnemySpawner* spawner = EnemySpawner::Instance())
        for (IPlayer* bot : spawner->Enemies())
            if (auto* c = dynamic_cast<engine::Component*>(bot); c && c->GetSceneObject().ActiveInHierarchy())
                now.push_back(c->GetTransform().Position());
    const bool player = gc->CanPlayPlayer(), bots = gc->CanPlayBots();
    bool moved = player != m_Player || bots != m_Bots || now.size() != m_Last.size();
    // The size test above has already set moved when the lists differ in length, so m_Last[i]
    // stays in range.
    for (size_t i = 0; !moved && i < now.size(); ++i) moved = glm::distance(now[i], m_Last[i]) > 1e-4f;
    m_Player = player;
    m_Bots = bots;
    m_Last = std::move(now);
    // Outside the player's play (start screen, a win or loss waiting for a tap) stillness is
    // expected.
    if (moved || !player) {
        // Only the current stretch ends; the record stays: 3 still frames, a move, then 2 more
        // still frames give 2 and 3.
        m_Still = 0;
        return;
    }
    ++m_Still;
    if (m_Still > m_LongestStill) m_LongestStill = m_Still;
}

}  // namespace game
