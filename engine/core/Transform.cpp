/*
 * Turns each object's local position, rotation and scale into a world pose and back. Nothing
 * derived is stored: world getters walk the parent chain on each call, so their cost grows with
 * depth and they reflect an ancestor's change at once. World setters convert through the parent's
 * current world pose and write only local fields. Re-parenting relies on both: it reads the world
 * pose under the old parent and writes it back under the new one.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/maths/Maths.h"

namespace engine {

glm::quat Transform::FromEuler(glm::vec3 d) {
    glm::vec3 r = glm::radians(d);
    return engine::maths::AngleAxis(r.y, glm::vec3(0, 1, 0)) * engine::maths::AngleAxis(r.x, glm::vec3(1, 0, 0)) *
           engine::maths::AngleAxis(r.z, glm::vec3(0, 0, 1));
}

static float Wrap360(float a) {
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 on the next line.
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 359.9995f) a = 0;  // keep -0.0001 from reading as 360
    return a;
}

glm::vec3 Transform::ToEuler(glm::quat q) {
    // Inverse of Y * X * Z: the rotated forward gives yaw and pitch, the rotated up gives roll.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    float sx = -m[2][1];  // row 1 of column 2
    // Rounding can push the value slightly past 1, outside the domain of arcsine.
    sx = glm::clamp(sx, -1.0f, 1.0f);
    float x = engine::maths::Asin(sx), y, z;
    if (std::abs(sx) < 0.99999f) {
        y = engine::maths::Atan2(m[2][0], m[2][2]);
        z = engine::maths::Atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: fold roll into yaw
        // At a pitch of 90 only yaw minus roll can be recovered: yaw 50 with roll 20 reads back as
        // yaw 30, roll 0, the same rotation. At -90 it is their sum.
        y = engine::maths::Atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::vec3 Transform::LocalEulerAngles() const { return ToEuler(m_Rotation); }
void Transform::SetLocalEulerAngles(glm::vec3 d) { m_Rotation = FromEuler(d); }

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1), m_Position) * glm::mat4_cast(m_Rotation);
    return glm::scale(m, m_Scale);
}

glm::mat4 Transform::LocalToWorld() const {
    glm::mat4 m = LocalMatrix();
    for (Transform* p = Parent(); p; p = p->Parent()) m = p->LocalMatrix() * m;
    return m;
}

glm::vec3 Transform::Position() const {
    Transform* p = Parent();
    // The local position is already in the parent's space, so this object's own rotation and scale
    // play no part.
    return p ? glm::vec3(p->LocalToWorld() * glm::vec4(m_Position, 1)) : m_Position;
}

glm::quat Transform::Rotation() const {
    glm::quat q = m_Rotation;
    for (Transform* p = Parent(); p; p = p->Parent()) q = p->m_Rotation * q;
    return q;
}

void Transform::SetPosition(glm::vec3 w) {
    Transform* p = Parent();
    m_Position = p ? glm::vec3(p->WorldToLocal() * glm::vec4(w, 1)) : w;
}

void Transform::SetRotation(glm::quat w) {
    Transform* p = Parent();
    m_Rotation = glm::normalize(p ? glm::inverse(p->Rotation()) * w : w);
}

glm::vec3 Transform::EulerAngles() const { return ToEuler(Rotation()); }
void Transform::SetEulerAngles(glm::vec3 d) { SetRotation(FromEuler(d)); }

// Multiplies scales axis by axis and ignores rotations, so it is only approximate when a rotated
// object sits under a non-uniformly scaled parent.
glm::vec3 Transform::LossyScale() const {
    glm::vec3 s = m_Scale;
    for (Transform* p = Parent(); p; p = p->Parent()) s *= p->m_Scale;
    return s;
}

void Transform::LookAt(glm::vec3 target, glm::vec3 up) {
    glm::vec3 f = target - Position();
    // A target within a millionth of a unit gives no usable direction; the rotation stays as it
    // was.
    if (glm::dot(f, f) < 1e-12f) return;
    f = glm::normalize(f);
    // With up parallel to the view, the cross product below would vanish and could not be
    // normalised.
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    glm::vec3 r = glm::normalize(glm::cross(up, f));
    glm::vec3 u = glm::cross(f, r);
    // The columns are where +X, +Y and +Z end up, hence the order right, up, forward.
    SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

Transform* Transform::Parent() const {
    SceneObject* p = GetSceneObject().Parent();
    return p ? &p->GetTransform() : nullptr;
}

size_t Transform::ChildCount() const { return GetSceneObject().Children().size(); }
Transform* Transform::GetChild(size_t i) const { return &GetSceneObject().Children().at(i)->GetTransform(); }

// Descends one level per path part, taking the first child whose name matches; a missing part
// yields null. An empty path looks for a child with an empty name, not this object.
Transform* Transform::Find(const std::string& path) const {
    const SceneObject* o = &GetSceneObject();
    size_t start = 0;
    while (o && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const SceneObject* next = nullptr;
        for (auto& c : o->Children())
            if (c->Name() == part) { next = c.get(); break; }
        o = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return o ? &o->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject& self = GetSceneObject();
    SceneObject* newParent = parent ? &parent->GetSceneObject() : nullptr;
    if (newParent == self.Parent()) return;
    for (SceneObject* a = newParent; a; a = a->Parent())
        if (a == &self) return;  // would make a cycle
    // Must be read before the detach, while the old parent chain still applies.
    glm::vec3 wp = Position();
    glm::quat wr = Rotation();
    glm::vec3 ws = LossyScale();
    Scene* scene = self.m_Scene ? self.m_Scene : (newParent ? newParent->m_Scene : nullptr);
    if (!scene) scene = Scene::Current();
    auto owned = scene->Detach(self);
    scene->Adopt(std::move(owned), newParent);
    ++Run().Objects.HierarchyVersion;
    if (worldPositionStays) {
        // Runs after Adopt because the setters convert through the new parent.
        SetPosition(wp);
        SetRotation(wr);
        glm::vec3 ps = parent ? parent->LossyScale() : glm::vec3(1);
        // World scale 2 under a parent of scale 4 gives local 0.5. An axis where the parent's
        // scale is zero keeps the world value, avoiding a division by zero.
        m_Scale = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                            ps.z != 0 ? ws.z / ps.z : ws.z);
    }
}

}  // namespace engine
