#pragma once
// Transform: position, rotation and scale relative to the parent object (local), and the world
// pose derived from the chain of parents. Axes: +X right, +Y up, +Z forward; a positive yaw
// turns forward towards right. Euler angles are degrees, applied Z, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/RunContext.h"

namespace engine {

class Transform final : public ComponentT<Transform> {
public:
    glm::vec3 LocalPosition() const { return m_Position; }
    glm::quat LocalRotation() const { return m_Rotation; }
    glm::vec3 LocalScale() const { return m_Scale; }
    void SetLocalPosition(glm::vec3 p) { m_Position = p; }
    void SetLocalRotation(glm::quat q) { m_Rotation = glm::normalize(q); }
    void SetLocalScale(glm::vec3 s) { m_Scale = s; }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    void SetPosition(glm::vec3 world);
    void SetRotation(glm::quat world);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    glm::vec3 LossyScale() const;

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    void LookAt(glm::vec3 worldTarget, glm::vec3 up = {0, 1, 0});

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    glm::vec3 TransformPoint(glm::vec3 local) const { return glm::vec3(LocalToWorld() * glm::vec4(local, 1)); }
    glm::vec3 InverseTransformPoint(glm::vec3 world) const { return glm::vec3(WorldToLocal() * glm::vec4(world, 1)); }
    glm::vec3 TransformDirection(glm::vec3 local) const { return Rotation() * local; }
    glm::vec3 InverseTransformDirection(glm::vec3 world) const { return glm::inverse(Rotation()) * world; }

    Transform* Parent() const;
    // worldPositionStays keeps the world pose (the local pose is recomputed); otherwise the
    // local pose is kept and the object moves with its new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t ChildCount() const;
    Transform* GetChild(size_t i) const;
    Transform* Find(const std::string& name) const;  // direct child by name, or a "a/b" path

    // Counts re-parentings (SetParent) in the run, so caches of anything derived from an
    // object's ancestors can tell that they may be stale.
    static uint64_t HierarchyVersion() { return Run().Objects.HierarchyVersion; }

    static glm::quat FromEuler(glm::vec3 degrees);
    static glm::vec3 ToEuler(glm::quat q);  // each angle in [0, 360)

private:
    glm::vec3 m_Position{0};
    glm::quat m_Rotation{1, 0, 0, 0};
    glm::vec3 m_Scale{1};
};

}  // namespace engine
