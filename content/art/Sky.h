#pragma once
// Sky: the backdrop around the arena — a gradient dome drawn unlit from its vertex colours, and
// a ring of puffy low-poly clouds below the camera's horizon line. The dome faces inwards (it is
// seen from inside), so unlike every other mesh here its volume is negative.
#include "content/art/ArtTypes.h"
#include "engine/assets/Mesh.h"

namespace content {

struct SkyDesc {
    glm::vec4 Top{0.33f, 0.62f, 1.0f, 1};
    glm::vec4 Horizon{0.78f, 0.91f, 1.0f, 1};
    glm::vec4 Bottom{0.55f, 0.75f, 0.98f, 1};
    glm::vec4 Clouds{1, 1, 1, 1};
    float Radius = 90.f;
};

SkyDesc MakeSkyDesc();
// Sphere of SkyDesc::Radius around the origin, normals pointing in, colours blended from
// Bottom (straight down) through Horizon (y = 0) to Top (straight up).
engine::Mesh MakeSkyDomeMesh(const SkyDesc& sky = {});
// Eight clouds of overlapping puffs on a ring of radius 45, between 6 and 20 below the arena.
engine::Mesh MakeCloudsMesh(uint32_t seed = 7);
MaterialDesc SkyMaterial();    // unlit, white: the vertex colours carry the gradient
MaterialDesc CloudMaterial();  // lit, soft white

}  // namespace content
