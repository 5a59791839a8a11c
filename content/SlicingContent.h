#pragma once
// What can be cut and what shows it: prop templates (declared in Layout.h), the body a fighter
// is cut by, and the effect pools with the arena floor the cut halves land on.
#include "content/Layout.h"

namespace content {

// Gives a fighter's root its PeopleSlicedObject: capsule halves, the skinned body as the mesh
// to cut, and the six flesh presets.
void ConfigureFighterBody(engine::SceneObject& character, const SceneArt& art);

// The fifteen effect pools with their templates, the static arena floor that cut halves fall
// onto, and the dump sections of the slicing side.
void BuildEffectPools(engine::Scene& scene, const SceneArt& art);

// Effect capacities: enough for the most a level shows at once, so no effect is cloned mid-play.
struct EffectCapacity {
    static constexpr int Burst = 3;       // a burst lasts under a second; two kills at once is rare
    static constexpr int FloorStain = 4;  // stains linger about three seconds
    static constexpr int Poof = 8;        // two per cut, one second after it
    static constexpr int Unused = 1;      // the generic blood pools nothing plays
};

// The arena floor's collider: a disc of the arena's radius whose top is the walkable surface
// (y = 0) and which is deep enough that nothing thrown by a cut can pass through it in one
// physics step.
struct ArenaFloor {
    static constexpr float Depth = 1.0f;
};

}  // namespace content
