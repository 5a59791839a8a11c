#include "game/fighters/EnemyVision.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace game {

void EnemyVision::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& seen = other.GetSceneObject();
    // Its own bot's body (an ancestor of this volume) is no target.
    for (const engine::SceneObject* o = GetSceneObject().Parent(); o; o = o->Parent())
        if (o == &seen) return;
    if (seen.CompareTag("SawSpawn")) m_Saw = &seen.GetTransform();
    else if (seen.CompareTag("Slice")) m_Slice = &seen.GetTransform();
}

}  // namespace game
