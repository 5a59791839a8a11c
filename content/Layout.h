#pragma once
// Building blocks for the scene: UI rect shorthands, the arena's measures, and the art the
// scene hands to its components.
#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>

#include "engine/assets/Mesh.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game { class Player; class SlicedObject; }

namespace content {

// Where things stand on the arena (world units; the arena's middle is the origin, +Z away from
// the camera).
struct Arena {
    static constexpr float Radius = 9.0f;
    static constexpr float EdgeWidth = 1.2f;
    static constexpr int PropSpotCount = 12;
    static inline const glm::vec3 PlayerSpawn{0, 0, -4};
    // The camera's start pose relative to the spawn point: high and behind, tilted 45 degrees
    // (the follower's play tilt), so the win close-up ends just in front of the player.
    static inline const glm::vec3 CameraOffset{0, 15.5f, -14.75f};
    static constexpr float CameraPitch = 45;
    static constexpr float CameraFov = 50;
    static glm::vec3 PropSpot(int i);
};

struct RectLayout {
    glm::vec2 AnchorMin{0.5f}, AnchorMax{0.5f}, Pivot{0.5f}, Position{0}, Size{100};
};
inline RectLayout Stretch() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }
inline RectLayout Anchored(glm::vec2 anchor, glm::vec2 size, glm::vec2 offset = {0, 0}) {
    return {anchor, anchor, {0.5f, 0.5f}, offset, size};
}

engine::SceneObject& MakeCanvas(engine::Scene& scene, const std::string& name, int sortingOrder = 0);
engine::SceneObject& MakeRect(engine::SceneObject& parent, const std::string& name, const RectLayout& layout);
engine::Text& MakeLabel(engine::SceneObject& o, const std::string& text, float size, glm::vec4 color);
// A procedurally drawn picture (disc, ring, rounded rect) at a nominal 256 px.
engine::SpritePtr Shape(const char* name, engine::SpriteKind kind, float param = 0);
// An image showing `sprite` in `color`; it takes touches only when asked to.
engine::Image& Paint(engine::SceneObject& o, const engine::SpritePtr& sprite, glm::vec4 color, bool catchesTaps = false);
// A rect stretched over its parent, moved by `offset` and smaller by `shrink` in each direction.
inline RectLayout Inset(glm::vec2 offset, glm::vec2 shrink) { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, offset, -shrink}; }
// A picture drawn pixel by pixel from a colour function of the pixel's centre in [0, 1]^2, when it is
// first shown.
engine::SpritePtr PixelSprite(const char* name, int width, int height, const std::function<glm::vec4(glm::vec2)>& color);
// Distance-field pieces for such pictures: coverage of a signed distance d at a pixel of `px`,
// a rounded box centred at 0 (half size b, corner radius r), a capsule from a to b.
inline float SdfCover(float d, float px) { return glm::clamp(0.5f - d / px, 0.0f, 1.0f); }
inline float SdfRoundedBox(glm::vec2 p, glm::vec2 b, float r) {
    glm::vec2 q = glm::abs(p) - b + glm::vec2(r);
    return glm::length(glm::max(q, glm::vec2(0))) + glm::min(glm::max(q.x, q.y), 0.0f) - r;
}
inline float SdfCapsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
    glm::vec2 pa = p - a, ba = b - a;
    float h = glm::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
engine::MeshRenderer& AddMesh(engine::SceneObject& o, engine::MeshPtr mesh, std::vector<engine::MaterialPtr> materials);

// The generated art the scene uses, made once per process.
struct SceneArt {
    engine::MeshPtr ArenaCenter, ArenaEdge, ArenaSkirt;
    engine::MaterialPtr ArenaSkirtMaterial;
    std::vector<engine::MaterialPtr> ArenaCenters, ArenaEdges;  // matching pairs
    static const SceneArt& Get();
};

std::vector<game::SlicedObject*> BuildPropTemplates(engine::Scene& scene, const SceneArt& art);
game::Player& BuildPlayerTemplate(engine::Scene& scene, const SceneArt& art);

}  // namespace content
