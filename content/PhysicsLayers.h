#pragma once
// The game's collision layers. Most things are in the default layer; what is split off is split
// off so that a bot's sight, a big volume that moves with the bot, meets only what it looks for
// (fighters, props and saw spots, all in the default layer). Whatever else it overlapped (other
// bots' sight, the floor, the border, saws, cut halves) was tested every step for nothing, and
// with a crowd of bots that was most of the simulation's work.
namespace engine {
class PhysicsWorld;
}

namespace content::PhysicsLayers {

inline constexpr int Default = 0;  // fighters, props, saw spots
inline constexpr int Arena = 1;    // the border
inline constexpr int Saws = 2;     // saws, lying, carried or flying
inline constexpr int Sight = 3;    // bots' sight
inline constexpr int Floor = 4;    // the arena's floor
inline constexpr int Halves = 5;   // cut halves, which meet everything but sight

// Sight meets the default layer only; every other pair of layers meets. The floor is the
// world's floor layer: fighters walking it (their height frozen, no gravity) never meet it,
// and meet it again once they fall.
void Configure(engine::PhysicsWorld& world);

}  // namespace content::PhysicsLayers
