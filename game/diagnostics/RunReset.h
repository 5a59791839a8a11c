#pragma once
// The whole reset of a run of the game: what lasts for a run of the program rather than for one
// scene goes back to how a fresh program has it, the engine's run context and the game's with it
// (engine::RunContext, game::GameContext). Each front end calls it before it sets the run up
// (seed, data directory, screen, bot count) and builds its scene, and every game test fixture
// calls it first.
namespace game {

void ResetRun();

}  // namespace game
