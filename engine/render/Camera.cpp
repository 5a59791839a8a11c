/*
 * Picks the main camera and converts between world points and screen pixels. The conversions take
 * the pose from the object's transform and scale by the tangent of half the vertical field of
 * view. Projecting and unprojecting use the same factors, so a change to one must be made in the
 * other.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/maths/Maths.h"

namespace engine {

Camera* Camera::Main() {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    std::vector<Camera*> all;
    scene->FindObjectsOfType<Camera>(all);  // active objects only, in scene order
    Camera* first = nullptr;
    for (Camera* c : all) {
        if (!c->IsActiveAndEnabled() || c->TargetTexture) continue;  // a texture's camera never is
        if (c->GetSceneObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

glm::vec2 Camera::ScreenSize() {
    glm::vec2 s = Input::ScreenSize();
    // At least one pixel each way, so Aspect and the divisions by screen size never divide by
    // zero.
    return glm::max(s, glm::vec2(1));
}

float Camera::Aspect() const {
    glm::vec2 s = ScreenSize();
    return s.x / s.y;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    glm::mat4 world = glm::translate(glm::mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // Left-handed because camera space looks along +z.
    return glm::perspectiveLH_NO(glm::radians(m_FieldOfView), aspect, m_Near, m_Far);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    glm::vec3 v = glm::vec3(ViewMatrix() * glm::vec4(world, 1));
    float tanHalf = engine::maths::Tan(glm::radians(m_FieldOfView) * 0.5f);
    glm::vec2 size = ScreenSize();
    // A point in the camera's own plane has no projection; keep the sign and stay finite.
    float z = v.z;
    if (std::abs(z) < 1e-6f) z = z < 0 ? -1e-6f : 1e-6f;
    // With a 60 degree field of view tanHalf is about 0.577, so at z = 10 a point 5.77 up gives
    // ndc.y = 1, the top edge.
    glm::vec2 ndc(v.x / (z * tanHalf * Aspect()), v.y / (z * tanHalf));
    glm::vec2 px = (ndc * 0.5f + 0.5f) * size;
    // The depth returned is the unadjusted v.z, so a point in the camera's plane still reports 0.
    return {px, v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    float tanHalf = engine::maths::Tan(glm::radians(m_FieldOfView) * 0.5f);
    glm::vec2 ndc = glm::vec2(screen) / ScreenSize() * 2.0f - 1.0f;
    glm::vec3 v(ndc.x * tanHalf * Aspect() * screen.z, ndc.y * tanHalf * screen.z, screen.z);
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * v;
}

Camera::Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    float tanHalf = engine::maths::Tan(glm::radians(m_FieldOfView) * 0.5f);
    glm::vec2 ndc = screen / ScreenSize() * 2.0f - 1.0f;
    glm::vec3 v(ndc.x * tanHalf * Aspect(), ndc.y * tanHalf, 1.0f);  // at depth 1
    const Transform& t = GetTransform();
    Ray r;
    r.Direction = glm::normalize(t.Rotation() * v);
    // v has depth 1, so v * m_Near lies on the near plane; the normalized direction would fall
    // short of it away from the screen's centre.
    r.Origin = t.Position() + t.Rotation() * (v * m_Near);
    return r;
}

}  // namespace engine
