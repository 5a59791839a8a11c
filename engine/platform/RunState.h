#pragma once
// RunState: what lasts for one run of the program rather than for one scene. The engine's part is
// the game clock, input, the random generator (its default seed), the log (captured lines,
// once-only keys, quiet flag), the application's flags, the data directory and the preferences
// read from it, haptics, the analytics record and outbox, and the social layer. The layers above
// add theirs with OnReset, next to the state itself (the game's event log, the dump's sections,
// the vibration limits).
//
// Reset() puts all of it back as a fresh program has it, in one call: every test fixture calls it
// first, and each front end calls it before it sets the run up (seed, data directory, screen)
// and builds its scene. A scene never calls it: the run's settings are made before the scene.
namespace engine {

struct RunState {
    static void Reset();
    // Adds the reset of a layer above; for a static initialiser beside the state it resets.
    static void OnReset(void (*reset)());
};

}  // namespace engine
