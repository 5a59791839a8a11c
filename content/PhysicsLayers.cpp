/*
 * Turns off sight's collisions with five layers, its own included, and sets the floor layer.
 */
#include "content/PhysicsLayers.h"

#include "engine/physics/PhysicsWorld.h"

namespace content {

void PhysicsLayers::Configure(engine::PhysicsWorld& world) {
    for (int other : {Arena, Saws, Sight, Floor, Halves}) world.IgnoreLayerCollision(Sight, other);
    world.SetFloorLayer(Floor);
}

}  // namespace content
