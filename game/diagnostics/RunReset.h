#pragma once
// The whole reset of a run of the game, every layer's part by name in one list: what lasts for a
// run of the program rather than for one scene goes back to how a fresh program has it. Each
// front end calls it before it sets the run up (seed, data directory, screen) and builds its
// scene, and every game test fixture calls it first.
namespace game {

void ResetRun();

}  // namespace game
