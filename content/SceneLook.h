#pragma once
// SceneLook: the light, sky and backdrop of the game's scene, as objects:
//   "SceneLook/Sun"    the directional light with the hemisphere ambient and blob shadows
//   "SceneLook/Sky"    the gradient dome, unlit from its vertex colours
//   "SceneLook/Clouds" the ring of clouds below the arena's rim
// Calling it on a scene that already has them does nothing, so a front end can make sure of it
// without doubling the sun.
namespace engine { class Scene; }

namespace content {

void AddSceneLook(engine::Scene& scene);

}  // namespace content
