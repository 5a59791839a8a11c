#pragma once
// The game's one scene: services, arena, camera, canvas with its screens, and the templates that
// set-up clones (level root, player, props). Built in code into a new scene with no systems (it
// gives the scene the engine's, engine::DefaultSystems, first); Load() then runs its hooks.
namespace engine { class Scene; }

namespace content {

void BuildGameScene(engine::Scene& scene);

}  // namespace content
