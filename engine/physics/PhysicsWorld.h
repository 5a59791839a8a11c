#pragma once
// PhysicsWorld: the rigid-body simulation of one scene. Every scene makes one as it is created
// and frees it after all of its objects (whose bodies and colliders leave it as they go); the
// scene's fixed step drives it: exactly one simulation step of the 0.02 s the scene passes, no
// sub-steps and no interpolation. Gravity is (0, -9.81, 0).
//
// Each step, on the main thread inside the scene's fixed step:
//   1. attachments and shapes that changed are rebuilt; Transforms moved by game code (and every
//      kinematic body) are pushed to the simulation
//   2. one simulation step; each dynamic body's spin is clamped to its MaxAngularVelocity once
//      torques and contacts are resolved, before its pose is turned
//   3. dynamic bodies write their poses back to their Transforms
//   4. contacts that began in this step are collected, then delivered (see PhysicsStep)
#include <glm/glm.hpp>

#include <cstddef>
#include <memory>

#include "engine/core/Scene.h"
#include "engine/physics/Collision.h"

namespace engine {

class PhysicsWorld final : public SceneSystem {
public:
    struct Impl;

    // The current scene's world; null when there is no scene.
    static PhysicsWorld* Find();

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;

    // Which pairs report, and how:
    //   - at least one side must belong to a Rigidbody (a kinematic one counts); two static
    //     colliders never report, nor do two colliders of the same body
    //   - if either side is a trigger, both sides get OnTriggerEnter(other); otherwise both get
    //     OnCollisionEnter(collision), each seen from its own side
    //   - a pair reports once, when it begins: a solid pair when the shapes come within the
    //     contact margin (0.02) of each other, a trigger pair when they overlap. It must then
    //     separate by more than the margin before it can report again. A collider that leaves
    //     the simulation (disabled, deactivated, destroyed) and comes back starts fresh.
    //   - delivered to every enabled component on an active object: the collider's object and,
    //     where different, its body's object
    //   - pairs whose colliders' layers are ignored (IgnoreLayerCollision) never report
    //   - the pairs that begin in one step are delivered solid pairs first, then trigger pairs,
    //     each in the order of their colliders' entries into the simulation: the pair whose
    //     earlier collider entered first comes first, then by the other collider. So which of
    //     two fighters reaching one pickup in the same step gets it does not depend on how the
    //     simulation happens to keep its pairs: the one that entered first does.
    //   - events are collected first and delivered after; a hook may destroy, deactivate or
    //     create anything, and each later call re-checks that its receiver is still enabled on
    //     an active object and that both colliders are still in the simulation (a collider whose
    //     object's destruction was requested leaves it at the request).
    void PhysicsStep(float dt) override;

    // Colliders in layers a and b (0..31, either order; a == b for a layer with itself) never
    // meet while ignored. A change holds from the next step, for pairs already touching too
    // (such a pair, let meet again, reports anew). Out-of-range layers throw std::out_of_range.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool LayersMeet(int a, int b) const;  // false for layers out of range

    // The layer of the floor (-1, the default: none). A body held at its height with no gravity
    // (FreezePositionY set, gravity off) never meets a collider of this layer: the floor could
    // not hold it up, since it does not fall, nor move it along the axis it is frozen on. Once
    // its gravity is switched on or its height freed, it meets the floor from the next step.
    // Bodies with no solid collider (only triggers, or none) meet nothing in any layer; their
    // triggers meet as usual. Out-of-range layers throw std::out_of_range.
    void SetFloorLayer(int layer);
    int FloorLayer() const;

    // The most simulation objects (bodies, static colliders, triggers) the world holds at once:
    // MaxObjects, or less if set lower. Beyond it a new one is left out with an error, rather
    // than overflow the broadphase; one left out comes in when it is next switched on.
    static constexpr int MaxObjects = 32767;
    void SetCapacity(int objects);  // clamped to 0..MaxObjects; those already in stay
    int Capacity() const;

    glm::vec3 Gravity() const { return {0, -9.81f, 0}; }
    bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                 bool hitTriggers = true);

    // Counts of what is in the simulation, for tests and diagnostics.
    size_t BodyCount() const;
    size_t ColliderCount() const;
    // Pairs of simulation objects the broadphase holds for the narrow phase to test.
    size_t PairCount() const;
    // Swept look-ahead contacts the last step made for fast bodies (kept until the next step).
    size_t LookAheadContacts() const;
    // How many look-ahead contacts were let go of because one of their objects left the
    // simulation before the next step (each one a freed object that would have been read).
    size_t LookAheadsDropped() const;
    // Contact manifolds that refer to an object no longer in the simulation: always 0, or a
    // freed object is about to be read.
    size_t DanglingContacts() const;

    Impl& GetImpl() { return *m_Impl; }

private:
    Scene* m_Scene;
    std::unique_ptr<Impl> m_Impl;
};

struct Physics {
    // Closest hit along the ray within maxDistance; direction need not be unit length.
    static bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                        bool hitTriggers = true);
};

}  // namespace engine
