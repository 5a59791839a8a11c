#pragma once
// The engine's systems, in the one list every scene is given them from, and the engine's whole
// reset of a run. Both are called by name, never registered from statics: an object file that
// nothing references is left out of a program by the linker, and with it a registrar, without a
// word (the scene would then run with no physics).
namespace engine {

class Scene;

// Adds, in this order: the physics world, the tweens, the UI events, the audio clock and the
// social dispatcher. Called once, right after a scene is made and before anything else is added
// to it (the renderer comes after, from the front end).
void DefaultSystems(Scene& scene);

// The whole reset of a program of the engine alone: a fresh run context (RunContext::Fresh),
// which holds every layer's run state. The game's (game::ResetRun) is the same call.
void ResetEngineRun();

}  // namespace engine
