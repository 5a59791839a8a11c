#pragma once
// Collider: a shape on an object. With a Rigidbody on the object or above it, it is part of that
// body; with none, it is static (game code may still move it by its Transform, and the world
// follows). The shape scales with the Transform's lossy scale.
//
// A trigger is a volume that reports overlaps (OnTriggerEnter) and pushes nothing. A disabled
// collider, or one on an inactive object, takes part in nothing: no contact, no raycast.
// Which pairs report is written above PhysicsWorld::PhysicsStep.
//
// Layers: every collider is in one of 32 layers (0 by default). Two colliders whose layers the
// world has been told to ignore (PhysicsWorld::IgnoreLayerCollision) never meet: no contact, no
// trigger, and no cost, since the pair is refused before any test. Raycasts see every layer.
//
// Shapes: SphereCollider, BoxCollider, CapsuleCollider, CylinderCollider, MeshCollider (convex:
// the hull of whatever points it is given, with every corner while it has at most MaxPoints, else
// sampled down to about 42). Every shape collides where its surface is: no margin swells or shrinks it (a flat
// set of points, which has no inside, is given 1 cm of thickness).
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Rigidbody;
struct Mesh;
namespace detail { struct ColliderRec; }

class Collider : public Component {
public:
    enum class Shape : uint8_t { Sphere, Box, Capsule, Mesh, Cylinder };

    Collider() = default;
    Collider(const Collider& o);  // a copy has the settings, not the simulation state
    ~Collider() override;

    virtual Shape Kind() const = 0;
    bool IsTrigger() const { return m_Trigger; }
    void SetTrigger(bool trigger);
    static constexpr int Layers = 32;
    int Layer() const { return m_Layer; }
    void SetLayer(int layer);  // throws std::out_of_range outside 0..Layers-1
    // Offset of the shape in the object's own (scaled) coordinates.
    glm::vec3 Center() const { return m_Center; }
    void SetCenter(glm::vec3 c);

    // The nearest enabled Rigidbody on this object or above it, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;
    // Call after changing anything the shape is built from.
    void ShapeChanged();

private:
    friend struct detail::ColliderRec;
    friend class PhysicsWorld;
    bool m_Trigger = false;
    int m_Layer = 0;
    glm::vec3 m_Center{0};
    detail::ColliderRec* m_Rec = nullptr;  // owned by the world while in the simulation
};

class SphereCollider final : public ComponentT<SphereCollider, Collider> {
public:
    Shape Kind() const override { return Shape::Sphere; }
    float Radius() const { return m_Radius; }
    void SetRadius(float r) { m_Radius = r; ShapeChanged(); }

private:
    float m_Radius = 0.5f;
};

class BoxCollider final : public ComponentT<BoxCollider, Collider> {
public:
    Shape Kind() const override { return Shape::Box; }
    glm::vec3 Size() const { return m_Size; }  // full edge lengths
    void SetSize(glm::vec3 s) { m_Size = s; ShapeChanged(); }

private:
    glm::vec3 m_Size{1};
};

class CapsuleCollider final : public ComponentT<CapsuleCollider, Collider> {
public:
    Shape Kind() const override { return Shape::Capsule; }
    float Radius() const { return m_Radius; }
    void SetRadius(float r) { m_Radius = r; ShapeChanged(); }
    // End to end, caps included; a height below twice the radius makes a sphere.
    float Height() const { return m_Height; }
    void SetHeight(float h) { m_Height = h; ShapeChanged(); }
    // The long axis in the object's coordinates: 0 = X, 1 = Y, 2 = Z.
    int Direction() const { return m_Direction; }
    void SetDirection(int axis) { m_Direction = axis < 0 || axis > 2 ? 1 : axis; ShapeChanged(); }

private:
    float m_Radius = 0.5f;
    float m_Height = 2;
    int m_Direction = 1;
};

// A solid round disc or drum: a round floor is one, with its rim exactly round. Static ones
// standing upright (the usual floor) meet what lies on them through a shortcut of their own
// (Contacts.cpp, DiscContacts): whatever is wholly over the disc touches its top and nothing
// else, so its contacts come from its lowest corners or caps without the general closest-point
// search.
class CylinderCollider final : public ComponentT<CylinderCollider, Collider> {
public:
    Shape Kind() const override { return Shape::Cylinder; }
    float Radius() const { return m_Radius; }
    void SetRadius(float r) { m_Radius = r; ShapeChanged(); }
    float Height() const { return m_Height; }  // end to end
    void SetHeight(float h) { m_Height = h; ShapeChanged(); }
    // The axis in the object's coordinates: 0 = X, 1 = Y, 2 = Z.
    int Direction() const { return m_Direction; }
    void SetDirection(int axis) { m_Direction = axis < 0 || axis > 2 ? 1 : axis; ShapeChanged(); }

private:
    float m_Radius = 0.5f;
    float m_Height = 1;
    int m_Direction = 1;
};

class MeshCollider final : public ComponentT<MeshCollider, Collider> {
public:
    Shape Kind() const override { return Shape::Mesh; }
    // Keeps the corners of the convex hull of the points (at most MaxPoints; see above).
    void SetConvexPoints(const std::vector<glm::vec3>& points);
    void SetMesh(const Mesh& mesh);
    const std::vector<glm::vec3>& Points() const { return m_Points; }  // after reduction
    static constexpr size_t MaxPoints = 64;

private:
    std::vector<glm::vec3> m_Points;
};

}  // namespace engine
