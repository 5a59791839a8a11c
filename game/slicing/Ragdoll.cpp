/*
 * Both switches and the command skip over empty references, and the command counts the ragdolls it
 * finds, whatever their lists hold.
 */
#include "game/slicing/Ragdoll.h"

#include "engine/core/SceneObject.h"

namespace game {

void Ragdoll::Enable() {
    for (auto& body : m_RigidBodies)
        if (body) body->SetKinematic(false);
    for (auto& collider : m_Colliders)
        if (collider) collider->SetEnabled(true);
}

void Ragdoll::Disable() {
    // Emptied first so that repeated calls do not pile up duplicates. A listed collider that sits
    // on no listed body's object drops out here, and a later Enable no longer reaches it.
    m_Colliders.clear();
    for (auto& body : m_RigidBodies)
        if (body)
            if (auto* c = body->GetComponent<engine::Collider>()) m_Colliders.emplace_back(c);
    for (auto& body : m_RigidBodies)
        if (body) body->SetKinematic(true);
    for (auto& collider : m_Colliders)
        if (collider) collider->SetEnabled(false);
}

int RunRagdollCommand(engine::SceneObject& character, RagdollCommand command) {
    std::vector<Ragdoll*> ragdolls;
    character.GetComponentsInChildren<Ragdoll>(ragdolls, true);
    for (Ragdoll* r : ragdolls) {
        if (command == RagdollCommand::Enable) r->Enable();
        else r->Disable();
    }
    return static_cast<int>(ragdolls.size());
}

}  // namespace game
