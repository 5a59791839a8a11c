#pragma once
// SawPool: the pool of saw blades. Spawn points take pickups from it; a thrown saw whose flight
// is over, and a won level's packed and loaded saws, come back to it.
#include "game/core/ObjectPool.h"
#include "game/saws/Saw.h"

namespace game {

class SawPool : public ObjectPool<Saw, SawPool> {};

}  // namespace game
