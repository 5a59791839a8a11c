/*
 * Turns screen points into points on a rect's plane, and world points into pixels. The containment
 * test asks for a local point, which asks for a world point, which picks its camera through
 * ConversionCamera; a null camera there selects pixel space.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::RectTransformUtility {

const Camera* ConversionCamera(const RectTransform& rect, const Camera* cam) {
    Canvas* c = rect.GetCanvas();
    if (!c) return cam;
    if (c->GetRenderMode() != RenderMode::WorldSpace && c->IsOverlay()) return nullptr;
    return cam ? cam : c->EventCamera();
}

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screen, const Camera* cam,
                                        glm::vec3& world) {
    glm::mat4 m = rect.LocalToWorld();
    glm::vec3 origin(m[3]);
    // The cross product's length is the area the two axes span, so a zero scale on either leaves
    // no normal.
    glm::vec3 normal = glm::cross(glm::vec3(m[0]), glm::vec3(m[1]));
    float nl = glm::length(normal);
    if (nl < 1e-12f) return false;  // a rect scaled flat to a line
    normal /= nl;

    cam = ConversionCamera(rect, cam);
    glm::vec3 rayOrigin, rayDir;
    if (cam) {
        Camera::Ray r = cam->ScreenPointToRay(screen);
        rayOrigin = r.Origin;
        rayDir = r.Direction;
    } else {
        // Overlay pixel space: the line through the screen point along the view axis, either way.
        rayOrigin = {screen, 0};
        rayDir = {0, 0, 1};
    }
    float along = glm::dot(rayDir, normal);
    if (std::abs(along) < 1e-6f) return false;  // the ray runs along the plane
    float t = glm::dot(origin - rayOrigin, normal) / along;
    // Without a camera t may be negative: an unrotated rect at z = -5 gives t = -5 and still
    // counts.
    if (cam && t < 0) return false;  // the plane is behind the camera
    world = rayOrigin + rayDir * t;
    return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screen, const Camera* cam,
                                        glm::vec2& local) {
    glm::vec3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, cam, world)) return false;
    // The Transform's own matrix is current here only because the call above has already laid the
    // rect out.
    local = glm::vec2(glm::inverse(rect.GetTransform().LocalToWorld()) * glm::vec4(world, 1));
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screen, const Camera* cam) {
    glm::vec2 local;
    // A failed conversion leaves local unset, so && must stop before Contains reads it.
    return ScreenPointToLocalPointInRectangle(rect, screen, cam, local) && rect.Rect().Contains(local);
}

glm::vec2 WorldToScreenPoint(const Camera* cam, glm::vec3 world) {
    if (!cam) return glm::vec2(world);
    return glm::vec2(cam->WorldToScreenPoint(world));
}

}  // namespace engine::RectTransformUtility
