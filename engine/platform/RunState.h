#pragma once
// RunState: what lasts for one run of the program rather than for one scene. The engine's part is
// the game clock, input, the random generator (its default seed), the log (captured lines,
// once-only keys, quiet flag), the application's flags, the data directory and the preferences
// read from it, haptics, the analytics record and outbox, and the social layer. The layers above
// reset theirs in functions of their own that call this one first and then each of their parts
// by name (engine::ResetEngineRun: the safe area; game::ResetRun: the game's event log, the
// dump's sections, the vibration limits).
//
// Reset() puts all of it back as a fresh program has it: every test fixture calls it (or the
// reset of the highest layer it links) first, and each front end calls game::ResetRun before it
// sets the run up (seed, data directory, screen) and builds its scene. A scene never calls it:
// the run's settings are made before the scene.
namespace engine {

struct RunState {
    static void Reset();
};

}  // namespace engine
