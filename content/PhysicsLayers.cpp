/*
 * Switches off three layer pairs, all with Sight, including Sight against itself.
 */
#include "content/PhysicsLayers.h"

#include "engine/physics/PhysicsWorld.h"

namespace content {

void PhysicsLayers::Configure(engine::PhysicsWorld& world) {
    for (int other : {Arena, Saws, Sight}) world.IgnoreLayerCollision(Sight, other);
}

}  // namespace content
