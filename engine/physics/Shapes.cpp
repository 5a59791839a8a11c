// The simulation shapes of colliders and where they sit.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::detail {

namespace {

float MaxOf(glm::vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// A convex hull that collides exactly where the hull of its points is. It keeps no margin:
// a margin would swell it by that much against round shapes (spheres, capsules). Its faces let
// it meet boxes and other hulls by clipping face against face once they overlap, which gives a
// whole patch of contacts at once rather than one point a step, so a hull lying or sliding on a
// face is held up at every corner. Flat or degenerate point sets (no faces) are thickened by a
// small margin instead.
std::unique_ptr<btCollisionShape> BuildHull(const std::vector<btVector3>& p) {
    auto hull = std::make_unique<btConvexHullShape>(reinterpret_cast<const btScalar*>(p.data()),
                                                    static_cast<int>(p.size()), static_cast<int>(sizeof(btVector3)));
    hull->setMargin(0);
    if (!hull->initializePolyhedralFeatures() || hull->getConvexPolyhedron()->m_faces.size() < 4) hull->setMargin(0.01f);
    return hull;
}

}  // namespace

std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, glm::vec3 scale, float& weight, glm::vec3& offset) {
    offset = glm::vec3(0);
    const glm::vec3 s = glm::abs(scale);
    std::unique_ptr<btCollisionShape> shape;
    switch (c.Kind()) {
    case Collider::Shape::Sphere: {
        float r = std::abs(static_cast<const SphereCollider&>(c).Radius()) * MaxOf(s);
        shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
        break;
    }
    case Collider::Shape::Box: {
        glm::vec3 h = glm::max(glm::abs(static_cast<const BoxCollider&>(c).Size()) * 0.5f * s, glm::vec3(1e-4f));
        auto box = std::make_unique<btBoxShape>(ToBt(h));
        // The default margin is eaten out of the box; a thin plate needs a thinner one.
        box->setMargin(std::min(0.04f, MinOf(h) * 0.5f));
        // Faces, so that against a hull it gets a whole patch of contacts (see BuildHull).
        box->initializePolyhedralFeatures();
        shape = std::move(box);
        break;
    }
    case Collider::Shape::Capsule: {
        auto& cap = static_cast<const CapsuleCollider&>(c);
        int a = cap.Direction();
        float radial = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
        float r = std::max(std::abs(cap.Radius()) * radial, 1e-4f);
        float cylinder = std::max(0.0f, std::abs(cap.Height()) * s[a] - 2 * r);
        if (a == 0) shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (a == 2) shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        else shape = std::make_unique<btCapsuleShape>(r, cylinder);
        break;
    }
    case Collider::Shape::Cylinder: {
        auto& cyl = static_cast<const CylinderCollider&>(c);
        int a = cyl.Direction();
        float radial = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
        float r = std::max(std::abs(cyl.Radius()) * radial, 1e-4f);
        float half = std::max(std::abs(cyl.Height()) * s[a] * 0.5f, 1e-4f);
        btVector3 h(r, r, r);
        h[a] = half;
        std::unique_ptr<btCylinderShape> cylinder;
        if (a == 0) cylinder = std::make_unique<btCylinderShapeX>(h);
        else if (a == 2) cylinder = std::make_unique<btCylinderShapeZ>(h);
        else cylinder = std::make_unique<btCylinderShape>(h);
        // Sharp-edged, as every other shape here: the rim is where the radius says, with no
        // rounding eaten out of it.
        cylinder->setMargin(0);
        shape = std::move(cylinder);
        break;
    }
    case Collider::Shape::Mesh: {
        auto& points = static_cast<const MeshCollider&>(c).Points();
        if (points.empty()) return nullptr;
        glm::vec3 lo(points[0] * scale), hi = lo;
        for (glm::vec3 q : points) { lo = glm::min(lo, q * scale); hi = glm::max(hi, q * scale); }
        offset = (lo + hi) * 0.5f;
        std::vector<btVector3> p;
        p.reserve(points.size());
        for (glm::vec3 q : points) p.push_back(ToBt(q * scale - offset));
        shape = BuildHull(p);
        break;
    }
    }
    btVector3 mn, mx;
    btTransform id;
    id.setIdentity();
    shape->getAabb(id, mn, mx);
    btVector3 e = mx - mn;
    weight = std::max(e.x() * e.y() * e.z(), 1e-9f);
    return shape;
}

// Where a collider's shape sits in the world.
void WorldPose(const ColliderRec& c, glm::vec3& p, glm::quat& q) {
    Transform& t = c.Owner->GetTransform();
    q = t.Rotation();
    p = t.TransformPoint(c.Owner->Center()) + q * c.Offset;
}

// Where a collider's shape sits in its body's frame (the body object's, unscaled), given the
// body object's world position and inverse rotation.
void PoseInBody(const ColliderRec& c, const BodyRec& b, glm::vec3 pos, glm::quat inv, glm::vec3& p, glm::quat& q) {
    const Collider& col = *c.Owner;
    if (&col.GetSceneObject() == &b.Owner->GetSceneObject()) {
        p = c.Scale * col.Center() + c.Offset;
        q = glm::quat(1, 0, 0, 0);
    } else {
        Transform& ct = col.GetTransform();
        q = inv * ct.Rotation();
        p = inv * (ct.TransformPoint(col.Center()) - pos) + q * c.Offset;
    }
}

}  // namespace engine::detail
