#pragma once
// Light: the scene's sun and sky. One directional light (the first enabled Light on an active
// object) shines along its object's Forward(); a hemisphere ambient blends GroundColor (facing
// down) to SkyColor (facing up) so the unlit side of a model is tinted, never black.
// Plain state: the GL backend reads it each frame. Without a Light the backend uses these
// defaults, so a bare scene is still lit.
//
// Shadows are soft blobs under the things that stand on the floor: a caster is a visible
// renderer with ShadowCasting whose footprint is at most BlobMaxRadius and which stands no more
// than BlobMaxHeight above ShadowPlaneY. A blob fades with height and vanishes below the plane,
// so a fighter falling off the arena loses its shadow.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Light final : public ComponentT<Light> {
public:
    glm::vec3 Color{1.0f, 0.97f, 0.92f};
    float Intensity = 0.62f;
    glm::vec3 SkyColor{0.50f, 0.54f, 0.62f};
    glm::vec3 GroundColor{0.34f, 0.30f, 0.34f};
    float AmbientIntensity = 1.0f;

    float ShadowStrength = 0.45f;  // darkening in the middle of a blob, 0..1
    float ShadowPlaneY = 0.0f;     // the floor blobs lie on
    float BlobMaxRadius = 2.0f;
    float BlobMaxHeight = 3.0f;

    // Background behind everything, top and bottom of the screen (seen where no sky mesh is).
    glm::vec3 BackgroundTop{0.36f, 0.64f, 1.0f};
    glm::vec3 BackgroundBottom{0.80f, 0.92f, 1.0f};
};

}  // namespace engine
