#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>

#include "engine/assets/Mesh.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace detail;

Collider::Collider(const Collider& o)
    : Component(o), m_Trigger(o.m_Trigger), m_Layer(o.m_Layer), m_Center(o.m_Center) {}

// In and out of the simulation as every physics component goes (SimulationLife).
Collider::~Collider() { ColliderLife::Leave(*this, m_Rec != nullptr); }
void Collider::OnEnable() { ColliderLife::Enable(*this, DestroyRequested()); }
void Collider::OnDestroyRequested() { ColliderLife::Withdraw(*this, m_Rec != nullptr); }
void Collider::OnDisable() { ColliderLife::Leave(*this, m_Rec != nullptr); }

void Collider::ShapeChanged() {
    if (m_Rec) CurrentImpl()->ColliderChanged(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (m_Trigger == trigger) return;
    m_Trigger = trigger;
    ShapeChanged();
}

void Collider::SetLayer(int layer) {
    CheckLayer(layer, "collider layer");
    if (m_Layer == layer) return;
    m_Layer = layer;
    // The shape stays; only the pairs it may take part in change, which re-entering settles.
    if (m_Rec) CurrentImpl()->LayerChanged(*this);
}

void Collider::SetCenter(glm::vec3 c) {
    m_Center = c;
    ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    for (const SceneObject* o = &GetSceneObject(); o; o = o->Parent())
        for (auto& comp : o->Components())
            if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->IsActiveAndEnabled()) return r;
    return nullptr;
}

void MeshCollider::SetConvexPoints(const std::vector<glm::vec3>& points) {
    m_Points.clear();
    if (points.size() <= 4) {
        m_Points = points;
        ShapeChanged();
        return;
    }
    std::vector<btVector3> p;
    p.reserve(points.size());
    for (glm::vec3 q : points) p.push_back(ToBt(q));
    // The corners of the hull, all of them while there are few enough: dropping a corner cuts
    // a piece off the hull, and the body would sink by that much into what it lies on.
    btConvexHullComputer exact;
    if (exact.compute(reinterpret_cast<const btScalar*>(p.data()), static_cast<int>(sizeof(btVector3)),
                      static_cast<int>(p.size()), 0, 0) >= 0 &&
        exact.vertices.size() >= 4 && static_cast<size_t>(exact.vertices.size()) <= MaxPoints) {
        // The hull's corners come back rounded a little; keep the points they were given as.
        for (int i = 0; i < exact.vertices.size(); ++i) {
            size_t best = 0;
            for (size_t k = 1; k < p.size(); ++k)
                if (p[k].distance2(exact.vertices[i]) < p[best].distance2(exact.vertices[i])) best = k;
            if (std::find(m_Points.begin(), m_Points.end(), points[best]) == m_Points.end()) m_Points.push_back(points[best]);
        }
    } else {
        // Too many corners: the hull is sampled along a fixed set of directions (42 of them),
        // which bounds the point count whatever the mesh.
        btConvexHullShape raw(reinterpret_cast<const btScalar*>(p.data()), static_cast<int>(p.size()),
                              static_cast<int>(sizeof(btVector3)));
        raw.setMargin(0);
        btShapeHull hull(&raw);
        if (hull.buildHull(0) && hull.numVertices() >= 4) {
            for (int i = 0; i < hull.numVertices(); ++i) m_Points.push_back(ToGlm(hull.getVertexPointer()[i]));
        }
    }
    if (m_Points.empty()) {
        // Flat or degenerate: keep an even sample of the raw points.
        size_t step = (points.size() + MaxPoints - 1) / MaxPoints;
        for (size_t i = 0; i < points.size(); i += step) m_Points.push_back(points[i]);
    }
    ShapeChanged();
}

void MeshCollider::SetMesh(const Mesh& mesh) { SetConvexPoints(mesh.Positions); }

}  // namespace engine
