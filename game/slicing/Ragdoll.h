#pragma once
// Ragdoll: switches a character's limb physics (the rigid bodies and colliders of its bones) on
// or off as a whole. It is an authoring aid: nothing in the game calls it while a level runs, so
// the limbs stay as the character's template built them, and the falling halves of a cut
// character are objects of their own (SlicedObject), not this ragdoll.
//
// Enable: every listed body is moved by physics (not kinematic), every listed collider enabled.
// Disable: first rebuilds m_Colliders from the bodies (the collider on each body's own object, in
// the bodies' order, none for a body without one), then makes every body kinematic and disables
// every collider.
//
// With no editor to offer the two commands from, RunRagdollCommand applies one to every Ragdoll
// in a character's hierarchy, for content and tools to call.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine { class SceneObject; }

namespace game {

class Ragdoll : public engine::ComponentT<Ragdoll> {
public:
    // Configured on the character template.
    std::vector<engine::Ref<engine::Rigidbody>> m_RigidBodies;
    std::vector<engine::Ref<engine::Collider>> m_Colliders;

    void Enable();
    void Disable();
};

enum class RagdollCommand { Enable, Disable };

// Runs the command on every Ragdoll on `character` and below it, inactive ones included (a
// template is edited while it is not in play). Returns how many ragdolls it ran on.
int RunRagdollCommand(engine::SceneObject& character, RagdollCommand command);

}  // namespace game
