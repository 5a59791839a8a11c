#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPolyhedralContactClipping.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace detail;

namespace {

// How far apart two shapes may drift and still count as touching once they have touched; the
// simulation keeps contact points within the same distance.
constexpr float ContactMargin = 0.02f;


// How far a simulation object can move within one step of dt, for the contact reach: its
// speed, what this step's forces and gravity add to it, and its spin swinging its farthest point.
float Travel(const btCollisionObject* o, float dt) {
    const btRigidBody* b = btRigidBody::upcast(o);
    if (!b || o->isStaticObject()) return 0;
    const btVector3 accel = b->getTotalForce() * b->getInvMass() + b->getGravity();
    return b->getLinearVelocity().length() * dt + accel.length() * dt * dt +
           b->getAngularVelocity().length() * dt * o->getCollisionShape()->getAngularMotionDisc();
}

// A pair's contact reach: the contact margin, or as far as the two can close within the step.
float Reach(const btCollisionObject* a, const btCollisionObject* b) {
    constexpr float Longest = 10;  // a cap against runaway speeds; the swept test covers the rest
    return std::min(Longest, std::max(ContactMargin, Travel(a, Time::FixedDeltaTime) + Travel(b, Time::FixedDeltaTime)));
}

BodyRec* OwnerBody(const btCollisionObject* o) {
    if (o->getUserIndex() == KindBody) return static_cast<BodyRec*>(o->getUserPointer());
    if (o->getUserIndex() == KindCollider) return static_cast<ColliderRec*>(o->getUserPointer())->Body;
    return nullptr;
}

// Pairs worth testing: at least one side belongs to a body, and not both to the same body.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        BodyRec* a = OwnerBody(static_cast<const btCollisionObject*>(p0->m_clientObject));
        BodyRec* b = OwnerBody(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return (a || b) && a != b;
    }
};

uint64_t ChainOf(const SceneObject& o) {
    uint64_t h = 1469598103934665603ull;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) {
        h ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
        h *= 1099511628211ull;
    }
    return h;
}

// The simulation's damping multiplies velocity by (1 - d)^dt; drag as game code thinks of it
// divides by (1 + drag × step) each step. Matched at the fixed step.
float DragToDamping(float drag) {
    if (drag <= 0) return 0;
    float perStep = 1.0f / (1.0f + drag * Time::FixedDeltaTime);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / Time::FixedDeltaTime), 0.0f, 1.0f);
}

btVector3 LinearFactor(RigidbodyConstraints c) {
    auto f = [&](RigidbodyConstraints bit) { return Any(c & bit) ? 0.0f : 1.0f; };
    return {f(RigidbodyConstraints::FreezePositionX), f(RigidbodyConstraints::FreezePositionY),
            f(RigidbodyConstraints::FreezePositionZ)};
}

btVector3 AngularFactor(RigidbodyConstraints c) {
    auto f = [&](RigidbodyConstraints bit) { return Any(c & bit) ? 0.0f : 1.0f; };
    return {f(RigidbodyConstraints::FreezeRotationX), f(RigidbodyConstraints::FreezeRotationY),
            f(RigidbodyConstraints::FreezeRotationZ)};
}

float MaxOf(glm::vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }
float MinOf(glm::vec3 v) { return std::min(v.x, std::min(v.y, v.z)); }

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

// Builds the simulation shape of a collider at a lossy scale; null when it has no volume to
// offer (a mesh collider without points). weight gets a volume estimate.
// A hull is built around its own centre; offset says where that centre sits in the collider's
// scaled coordinates, so that a single hull can stand for a body centred on its mass.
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

// Adds the contacts found below to a pair's manifold, in the manifold's own order of its two
// shapes. A new point takes the place of an old one only at the same spot (within a centimetre):
// the simulation's own rule matches anything within the pair's reach, which for a fast pair
// would fold distinct corners into one.
struct ExtraContacts final : btManifoldResult {
    using btManifoldResult::btManifoldResult;
    void addContactPoint(const btVector3& normalOnB, const btVector3& onB, btScalar depth) override {
        btPersistentManifold* m = getPersistentManifold();
        if (depth > m->getContactBreakingThreshold()) return;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        const btVector3 onA = onB + normalOnB * depth;
        btManifoldPoint pt(a->getWorldTransform().invXform(onA), b->getWorldTransform().invXform(onB), normalOnB, depth);
        pt.m_positionWorldOnA = onA;
        pt.m_positionWorldOnB = onB;
        pt.m_combinedFriction = calculateCombinedFriction(a, b);
        pt.m_combinedRestitution = calculateCombinedRestitution(a, b);
        pt.m_combinedRollingFriction = calculateCombinedRollingFriction(a, b);
        pt.m_combinedSpinningFriction = calculateCombinedSpinningFriction(a, b);
        int same = -1;
        btScalar nearest = btScalar(0.01) * btScalar(0.01);
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btScalar d2 = (m->getContactPoint(k).m_localPointB - pt.m_localPointB).length2();
            if (d2 < nearest) { nearest = d2; same = k; }
        }
        if (same >= 0) m->replaceContactPoint(pt, same);
        else m->addManifoldPoint(pt);
    }
};

// The faces of a shape that has them (hulls and boxes), or null.
const btConvexPolyhedron* FacesOf(const btCollisionObject* o) {
    const btCollisionShape* s = o->getCollisionShape();
    return s->isPolyhedral() ? static_cast<const btPolyhedralConvexShape*>(s)->getConvexPolyhedron() : nullptr;
}

// Two shapes with faces that are apart (or barely overlap), yet close enough to meet within the
// step, get a patch of contacts between their nearest faces. The simulation clips face against
// face only once they overlap deeper than their margins; short of that it finds the one closest
// point, and a box landing flat on that one corner would tip about it and bury its other side.
// The patch holds the whole face up.
void AddFacePatch(btBroadphasePair& pair) {
    if (!pair.m_algorithm) return;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    if (manifolds.size() != 1) return;
    btPersistentManifold* m = manifolds[0];
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    const btConvexPolyhedron* fa = FacesOf(a);
    const btConvexPolyhedron* fb = FacesOf(b);
    if (!fa || !fb || m->getNumContacts() == 0) return;
    int closest = 0;
    for (int k = 1; k < m->getNumContacts(); ++k)
        if (m->getContactPoint(k).getDistance() < m->getContactPoint(closest).getDistance()) closest = k;
    const btManifoldPoint& near = m->getContactPoint(closest);
    // The simulation clips only once the shapes' cores (each its surface less its margin: a
    // box's) overlap; until then the patch stands in.
    const btScalar margins = a->getCollisionShape()->getMargin() + b->getCollisionShape()->getMargin();
    if (near.getDistance() <= -margins) return;
    btCollisionObjectWrapper wa(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wb(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
    ExtraContacts result(&wa, &wb);
    result.setPersistentManifold(m);
    btVertexArray scratch1, scratch2;
    const btScalar reach = m->getContactBreakingThreshold();
    btPolyhedralContactClipping::clipHullAgainstHull(near.m_normalWorldOnB, *fa, *fb, a->getWorldTransform(),
                                                     b->getWorldTransform(), near.getDistance() - reach, reach,
                                                     scratch1, scratch2, result);
}

// A tumbling hull swings corners of other faces than the one it touches with down onto what it
// lies on; each corner of either shape that is within reach of the other's faces gets a contact
// of its own, so the solver stops it where it meets the face. The distance of a corner is taken
// as its height over the farthest of the other's face planes: exact over a face, a little short
// beside an edge, which only makes such a contact take hold a little early.
void AddCornerContacts(btBroadphasePair& pair) {
    if (!pair.m_algorithm) return;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    if (manifolds.size() != 1) return;
    btPersistentManifold* m = manifolds[0];
    const btCollisionObject* o[2] = {m->getBody0(), m->getBody1()};
    const btConvexPolyhedron* f[2] = {FacesOf(o[0]), FacesOf(o[1])};
    if (!f[0] || !f[1]) return;
    const btScalar reach = m->getContactBreakingThreshold();
    btCollisionObjectWrapper w0(nullptr, o[0]->getCollisionShape(), o[0], o[0]->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper w1(nullptr, o[1]->getCollisionShape(), o[1], o[1]->getWorldTransform(), -1, -1);
    ExtraContacts result(&w0, &w1);
    result.setPersistentManifold(m);
    for (int side = 0; side < 2; ++side) {
        const btCollisionObject* mover = o[side];
        if (mover->isStaticObject()) continue;  // a static shape's corners do not move into anything
        const btTransform& tv = mover->getWorldTransform();
        const btTransform& tf = o[1 - side]->getWorldTransform();
        const btConvexPolyhedron& faces = *f[1 - side];
        for (int i = 0; i < f[side]->m_vertices.size(); ++i) {
            const btVector3 v = tv * f[side]->m_vertices[i];
            const btVector3 local = tf.invXform(v);
            btScalar best = -BT_LARGE_FLOAT;
            int bestFace = -1;
            for (int k = 0; k < faces.m_faces.size(); ++k) {
                const btScalar* pl = faces.m_faces[k].m_plane;
                const btScalar d = pl[0] * local.x() + pl[1] * local.y() + pl[2] * local.z() + pl[3];
                if (d > best) { best = d; bestFace = k; }
                if (best > reach) break;  // out of reach already: no need for the rest
            }
            if (bestFace < 0 || best > reach) continue;
            const btScalar* pl = faces.m_faces[bestFace].m_plane;
            const btVector3 n = tf.getBasis() * btVector3(pl[0], pl[1], pl[2]);  // out of the face's shape
            // The manifold's normal points from its second shape towards its first.
            if (side == 0) result.addContactPoint(n, v - n * best, best);      // corner of the first
            else result.addContactPoint(-n, v, best);                          // corner of the second
        }
    }
}

// A capsule lying along a faceted shape (a floor, a hull, a box) gets a contact under each end
// cap. The simulation finds the one closest point a step between the two; a capsule landing
// level would tip about that one end and bury the other.
void AddCapsuleEnds(btBroadphasePair& pair) {
    if (!pair.m_algorithm) return;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    if (manifolds.size() != 1) return;
    btPersistentManifold* m = manifolds[0];
    const btCollisionObject* o[2] = {m->getBody0(), m->getBody1()};
    int cap = -1;
    for (int i = 0; i < 2; ++i)
        if (o[i]->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) cap = i;
    if (cap < 0 || !FacesOf(o[1 - cap])) return;  // against a round shape one point is all there is
    const auto* capsule = static_cast<const btCapsuleShape*>(o[cap]->getCollisionShape());
    const btScalar reach = m->getContactBreakingThreshold();
    btCollisionObjectWrapper w0(nullptr, o[0]->getCollisionShape(), o[0], o[0]->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper w1(nullptr, o[1]->getCollisionShape(), o[1], o[1]->getWorldTransform(), -1, -1);
    ExtraContacts result(&w0, &w1);
    result.setPersistentManifold(m);
    btSphereShape end(capsule->getRadius());
    const auto* other = static_cast<const btConvexShape*>(o[1 - cap]->getCollisionShape());
    for (float side : {-1.0f, 1.0f}) {
        btVector3 axis(0, 0, 0);
        axis[capsule->getUpAxis()] = side * capsule->getHalfHeight();
        btTransform at = o[cap]->getWorldTransform();
        at.setOrigin(at * axis);
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver depth;
        const btConvexShape* a = cap == 0 ? static_cast<const btConvexShape*>(&end) : other;
        const btConvexShape* b = cap == 0 ? other : static_cast<const btConvexShape*>(&end);
        btGjkPairDetector gjk(a, b, &simplex, &depth);
        btGjkPairDetector::ClosestPointInput in;
        in.m_transformA = cap == 0 ? at : o[0]->getWorldTransform();
        in.m_transformB = cap == 0 ? o[1]->getWorldTransform() : at;
        const btScalar far = a->getMargin() + b->getMargin() + reach;
        in.m_maximumDistanceSquared = far * far;
        gjk.getClosestPoints(in, result, nullptr);
    }
}

// Contact points are worth their cost only between solid shapes; a pair with a trigger gets an
// overlap test of our own.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse()) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        AddFacePatch(pair);
        AddCornerContacts(pair);
        AddCapsuleEnds(pair);
        return;
    }
    static_cast<ReachingDispatcher&>(dispatcher).Owner->TestTriggerPair(a, b);
}

// The convex pieces of a simulation object, each with the collider it stands for.
struct Piece {
    const btConvexShape* Shape;
    btTransform World;
    ColliderRec* Rec;
};

int PiecesOf(const btCollisionObject* o, Piece* out, int max) {
    if (o->getUserIndex() == KindCollider) {
        auto* c = static_cast<ColliderRec*>(o->getUserPointer());
        if (!o->getCollisionShape()->isConvex() || max < 1) return 0;
        out[0] = {static_cast<const btConvexShape*>(o->getCollisionShape()), o->getWorldTransform(), c};
        return 1;
    }
    if (o->getUserIndex() != KindBody) return 0;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->Compound) {
        int n = std::min(b->Compound->getNumChildShapes(), std::min(max, static_cast<int>(b->Solids.size())));
        for (int i = 0; i < n; ++i)
            out[i] = {static_cast<const btConvexShape*>(b->Compound->getChildShape(i)),
                      o->getWorldTransform() * b->Compound->getChildTransform(i), b->Solids[i]};
        return n;
    }
    if (b->Solids.empty() || !o->getCollisionShape()->isConvex() || max < 1) return 0;
    out[0] = {static_cast<const btConvexShape*>(o->getCollisionShape()), o->getWorldTransform(), b->Solids[0]};
    return 1;
}

}  // namespace

void PhysicsWorld::Impl::TestTriggerPair(const btCollisionObject* a, const btCollisionObject* b) {
    constexpr int MaxPieces = 16;
    Piece pa[MaxPieces], pb[MaxPieces];
    int na = PiecesOf(a, pa, MaxPieces), nb = PiecesOf(b, pb, MaxPieces);
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j) {
            btGjkEpaSolver2::sResults r;
            float d;
            // Distance works on the shapes' cores; their margins (a sphere's or capsule's whole
            // radius) are taken off here.
            if (btGjkEpaSolver2::Distance(pa[i].Shape, pa[i].World, pb[j].Shape, pb[j].World, btVector3(1, 0, 0), r))
                d = r.distance - pa[i].Shape->getMargin() - pb[j].Shape->getMargin();
            else if (r.status == btGjkEpaSolver2::sResults::Penetrating)
                d = -1;
            else
                continue;
            if (d <= ContactMargin) TriggerHits.push_back({pa[i].Rec, pb[j].Rec, d});
        }
}

// ---- the world ----------------------------------------------------------------------------

// Every scene has a world, made with the scene and freed after all of its objects.
const Scene::AutoSystem s_WorldPerScene(100, engine::detail::SystemSlot<PhysicsWorld>(),
                                        [](Scene& s) -> std::unique_ptr<SceneSystem> { return std::make_unique<PhysicsWorld>(s); });

PhysicsWorld* PhysicsWorld::Find() {
    Scene* s = Scene::Current();
    return s ? s->System<PhysicsWorld>() : nullptr;
}

PhysicsWorld::PhysicsWorld(Scene& scene) : m_Scene(&scene), m_Impl(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

size_t PhysicsWorld::BodyCount() const { return m_Impl->Bodies.size(); }
size_t PhysicsWorld::ColliderCount() const { return m_Impl->Colliders.size(); }
size_t PhysicsWorld::LookAheadContacts() const { return static_cast<size_t>(m_Impl->World.LookAheadCount()); }
size_t PhysicsWorld::LookAheadsDropped() const { return m_Impl->World.LookAheadsDropped(); }

size_t PhysicsWorld::DanglingContacts() const {
    const btCollisionObjectArray& objects = m_Impl->World.getCollisionObjectArray();
    std::unordered_set<const btCollisionObject*> live(objects.size() * 2);
    for (int i = 0; i < objects.size(); ++i) live.insert(objects[i]);
    size_t n = 0;
    // Pointers are only compared here, never followed: a dangling one is what is being counted.
    for (int i = 0, count = m_Impl->Dispatcher.getNumManifolds(); i < count; ++i) {
        const btPersistentManifold* m = m_Impl->Dispatcher.getManifoldByIndexInternal(i);
        if (!live.count(m->getBody0()) || !live.count(m->getBody1())) ++n;
    }
    return n;
}

void PhysicsWorld::PhysicsStep(float dt) {
    Impl& w = *m_Impl;
    w.Flush();
    w.TriggerHits.clear();
    w.Dispatcher.UpdateReach();
    // No sub-steps: the scene already runs a fixed step, and one step per call keeps forces
    // "for one step" exact.
    w.World.stepSimulation(dt, 0, dt);
    w.WriteBack();
    w.CollectAndDispatch();
}

void SpinCappedWorld::integrateTransforms(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || body->getUserIndex() != KindBody) continue;
        const float max = static_cast<const BodyRec*>(body->getUserPointer())->Owner->MaxAngularVelocity();
        const btVector3& w = body->getAngularVelocity();
        if (w.length2() > max * max) body->setAngularVelocity(CapSpin(w, max));
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

void SpinCappedWorld::DropLookAhead(const btCollisionObject* o) {
    for (int i = m_predictiveManifolds.size() - 1; i >= 0; --i) {
        btPersistentManifold* m = m_predictiveManifolds[i];
        if (m->getBody0() != o && m->getBody1() != o) continue;
        m_dispatcher1->releaseManifold(m);
        ++m_Dropped;
        m_predictiveManifolds.swap(i, m_predictiveManifolds.size() - 1);
        m_predictiveManifolds.pop_back();
    }
}

void SpinCappedWorld::removeRigidBody(btRigidBody* body) {
    DropLookAhead(body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
    assert(Unreferenced(body));
}

void SpinCappedWorld::removeCollisionObject(btCollisionObject* object) {
    DropLookAhead(object);
    btDiscreteDynamicsWorld::removeCollisionObject(object);  // calls removeRigidBody for bodies
    assert(Unreferenced(object));
}

bool SpinCappedWorld::Unreferenced(const btCollisionObject* o) const {
    for (int i = 0, n = m_dispatcher1->getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = m_dispatcher1->getManifoldByIndexInternal(i);
        if (m->getBody0() == o || m->getBody1() == o) return false;
    }
    return true;
}

btPersistentManifold* ReachingDispatcher::getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) {
    btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
    m->setContactBreakingThreshold(Reach(b0, b1));
    return m;
}

void ReachingDispatcher::UpdateReach() {
    for (int i = 0, n = getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = getManifoldByIndexInternal(i);
        m->setContactBreakingThreshold(Reach(m->getBody0(), m->getBody1()));
    }
}

PhysicsWorld::Impl* detail::CurrentImpl() {
    PhysicsWorld* w = PhysicsWorld::Find();
    return w ? &w->GetImpl() : nullptr;
}

PhysicsWorld::Impl::Impl(PhysicsWorld& owner) : Owner(owner) {
    World.setGravity(ToBt(owner.Gravity()));
    Filter = std::make_unique<PairFilter>();
    World.getPairCache()->setOverlapFilterCallback(Filter.get());
    Dispatcher.setNearCallback(NearCallback);
    Dispatcher.Owner = this;
}

PhysicsWorld::Impl::~Impl() {
    // Normally empty by now (every component left as its object went); let go of anything left.
    for (auto& c : Colliders) {
        if (c->Own) World.removeCollisionObject(c->Own.get());
        c->Owner->m_Rec = nullptr;
    }
    for (auto& b : Bodies) {
        if (b->InWorld) World.removeRigidBody(b->Body.get());
        b->Owner->m_Rec = nullptr;
    }
    Colliders.clear();
    Bodies.clear();
    World.getPairCache()->setOverlapFilterCallback(nullptr);
}

// ---- bodies -------------------------------------------------------------------------------

void PhysicsWorld::Impl::AddBody(Rigidbody& r) {
    if (r.m_Rec) return;
    auto rec = std::make_unique<BodyRec>();
    rec->Owner = &r;
    rec->Index = static_cast<uint32_t>(Bodies.size());
    btRigidBody::btRigidBodyConstructionInfo info(std::max(r.m_Mass, 1e-4f), nullptr, &Empty,
                                                  rec->UnitInertia * std::max(r.m_Mass, 1e-4f));
    rec->Body = std::make_unique<btRigidBody>(info);
    rec->Body->setUserPointer(rec.get());
    rec->Body->setUserIndex(KindBody);
    Transform& t = r.GetTransform();
    rec->Pos = t.Position();
    rec->Rot = t.Rotation();
    // Placed while still dynamic, so a kinematic body starts with no implied motion.
    rec->Body->setCenterOfMassTransform(btTransform(ToBt(rec->Rot), ToBt(rec->Pos)));
    rec->Body->setLinearVelocity(ToBt(r.m_Velocity));
    rec->Body->setAngularVelocity(ToBt(r.m_AngularVelocity));
    r.m_Rec = rec.get();
    ApplySettings(*rec);
    rec->Dirty = true;  // shape and entry into the simulation wait for the next flush
    Bodies.push_back(std::move(rec));
    Reresolve = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& r) {
    BodyRec* b = r.m_Rec;
    if (!b) return;
    // Hand the motion back, so a body switched off and on again carries on.
    r.m_Velocity = ToGlm(b->Body->getLinearVelocity());
    r.m_AngularVelocity = ToGlm(b->Body->getAngularVelocity());
    TakeOut(*b);
    for (ColliderRec* c : b->Solids) { c->Body = nullptr; c->NeedsAttach = true; }
    for (ColliderRec* c : b->Triggers) { c->Body = nullptr; c->NeedsAttach = true; }
    r.m_Rec = nullptr;
    uint32_t i = b->Index;
    Bodies[i] = std::move(Bodies.back());
    Bodies[i]->Index = i;
    Bodies.pop_back();
    Reresolve = true;
}

void PhysicsWorld::Impl::TakeOut(BodyRec& b) {
    if (b.InWorld) World.removeRigidBody(b.Body.get());
    b.InWorld = false;
    b.Dirty = true;
}

void PhysicsWorld::Impl::PutIn(BodyRec& b) {
    if (b.InWorld) return;
    World.addRigidBody(b.Body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.Body->forceActivationState(DISABLE_DEACTIVATION);
    b.InWorld = true;
}

void PhysicsWorld::Impl::ApplySettings(BodyRec& b) {
    Rigidbody& r = *b.Owner;
    btRigidBody& body = *b.Body;
    // A body changing between kinematic and dynamic must re-enter for the world to file it
    // under the right list; the other settings would not need it, but they are rare.
    bool wasIn = b.InWorld;
    if (wasIn) World.removeRigidBody(&body);
    b.InWorld = false;

    const bool kinematic = r.m_Kinematic;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        if (!b.Kinematic) {  // just stopped being dynamic: no leftover motion
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setInterpolationWorldTransform(body.getWorldTransform());
        }
    } else {
        float m = std::max(r.m_Mass, 1e-4f);
        body.setMassProps(m, b.UnitInertia * m);
    }
    body.updateInertiaTensor();
    body.setGravity(!kinematic && r.m_UseGravity ? ToBt(Owner.Gravity()) : btVector3(0, 0, 0));
    body.setDamping(DragToDamping(r.m_Drag), DragToDamping(r.m_AngularDrag));
    btVector3 lf = LinearFactor(r.m_Constraints), af = AngularFactor(r.m_Constraints);
    body.setLinearFactor(lf);
    body.setAngularFactor(af);
    body.setLinearVelocity(body.getLinearVelocity() * lf);
    body.setAngularVelocity(body.getAngularVelocity() * af);
    // Swept-sphere continuous detection: a body moving more than the sphere's radius in one
    // step is swept, so it stops at a thin wall instead of passing through it.
    float ccd = kinematic ? 0.0f : body.getCcdSweptSphereRadius();
    body.setCcdMotionThreshold(ccd);
    body.forceActivationState(DISABLE_DEACTIVATION);
    b.Kinematic = kinematic;
    if (wasIn) PutIn(b);
}

void PhysicsWorld::Impl::Rebuild(BodyRec& b) {
    TakeOut(b);
    b.Body->setCollisionShape(&Empty);
    b.Compound.reset();

    Transform& t = b.Owner->GetTransform();
    const glm::vec3 pos = t.Position();
    const glm::quat rot = t.Rotation();
    const glm::quat inv = glm::inverse(rot);
    for (ColliderRec* c : b.Solids) PoseInBody(*c, b, pos, inv, c->Pos, c->Rot);

    btCollisionShape* shape = &Empty;
    b.Com = glm::vec3(0);
    b.UnitInertia = btVector3(0.1f, 0.1f, 0.1f);
    float ccdRadius = 0;
    if (!b.Solids.empty()) {
        float total = 0;
        glm::vec3 com(0);
        for (ColliderRec* c : b.Solids) { com += c->Pos * c->Weight; total += c->Weight; }
        com /= total;
        ColliderRec* only = b.Solids.size() == 1 ? b.Solids[0] : nullptr;
        if (only && only->Rot == glm::quat(1, 0, 0, 0)) {
            // One plain shape: used as it is, centred on the centre of mass.
            shape = only->Shape.get();
            b.Com = only->Pos;
            shape->calculateLocalInertia(1, b.UnitInertia);
        } else {
            b.Compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.Solids.size()));
            for (ColliderRec* c : b.Solids)
                b.Compound->addChildShape(btTransform(ToBt(c->Rot), ToBt(c->Pos - com)), c->Shape.get());
            shape = b.Compound.get();
            b.Com = com;
            b.Compound->calculateLocalInertia(1, b.UnitInertia);
        }
        btVector3 mn, mx;
        btTransform id;
        id.setIdentity();
        shape->getAabb(id, mn, mx);
        glm::vec3 e = ToGlm(mx - mn);
        ccdRadius = 0.4f * MinOf(e);
    }
    b.Body->setCollisionShape(shape);
    b.Body->setCcdSweptSphereRadius(ccdRadius);
    ApplySettings(b);
    b.Body->setCenterOfMassTransform(btTransform(ToBt(rot), ToBt(pos + rot * b.Com)));
    b.Pos = pos;
    b.Rot = rot;
    b.Dirty = false;
    PutIn(b);
}

// ---- colliders ----------------------------------------------------------------------------

void PhysicsWorld::Impl::AddCollider(Collider& c) {
    if (c.m_Rec) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->Owner = &c;
    rec->Id = NextId++;
    rec->Index = static_cast<uint32_t>(Colliders.size());
    c.m_Rec = rec.get();
    Colliders.push_back(std::move(rec));
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
    ColliderRec* r = c.m_Rec;
    if (!r) return;
    Detach(*r);
    c.m_Rec = nullptr;
    uint32_t i = r->Index;
    Colliders[i] = std::move(Colliders.back());
    Colliders[i]->Index = i;
    Colliders.pop_back();
}

void PhysicsWorld::Impl::ColliderChanged(Collider& c) {
    if (!c.m_Rec) return;
    c.m_Rec->ShapeDirty = true;
    c.m_Rec->NeedsAttach = true;
}

void PhysicsWorld::Impl::Detach(ColliderRec& c) {
    if (c.Own) {
        World.removeCollisionObject(c.Own.get());
        c.Own.reset();
    }
    if (BodyRec* b = c.Body) {
        auto drop = [&](std::vector<ColliderRec*>& v) {
            auto it = std::find(v.begin(), v.end(), &c);
            if (it == v.end()) return false;
            v.erase(it);
            return true;
        };
        if (drop(b->Solids)) {
            // The body's shape may be this collider's; out it goes until rebuilt.
            TakeOut(*b);
            b->Body->setCollisionShape(&Empty);
            b->Compound.reset();
        }
        drop(b->Triggers);
        c.Body = nullptr;
    }
}

void PhysicsWorld::Impl::Attach(ColliderRec& c, BodyRec* b) {
    c.Trigger = c.Owner->m_Trigger;
    c.Body = b;
    if (!c.Shape) return;
    if (b && !c.Trigger) {
        b->Solids.push_back(&c);
        TakeOut(*b);
        b->Body->setCollisionShape(&Empty);
        b->Compound.reset();
        return;
    }
    // Static colliders and every trigger are objects of their own; a body's trigger is moved
    // with it each step, as a kinematic object that pushes nothing.
    if (b) b->Triggers.push_back(&c);
    c.Own = std::make_unique<btCollisionObject>();
    c.Own->setCollisionShape(c.Shape.get());
    c.Own->setUserPointer(&c);
    c.Own->setUserIndex(KindCollider);
    int flags = b ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.Own->setCollisionFlags(flags);
    c.Own->forceActivationState(DISABLE_DEACTIVATION);
    WorldPose(c, c.Pos, c.Rot);
    c.Own->setWorldTransform(btTransform(ToBt(c.Rot), ToBt(c.Pos)));
    c.Own->setInterpolationWorldTransform(c.Own->getWorldTransform());
    World.addCollisionObject(c.Own.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::PlaceOwn(ColliderRec& c) {
    glm::vec3 p;
    glm::quat q;
    WorldPose(c, p, q);
    if (p == c.Pos && q == c.Rot) return;
    c.Pos = p;
    c.Rot = q;
    c.Own->setWorldTransform(btTransform(ToBt(q), ToBt(p)));
}

BodyRec* PhysicsWorld::Impl::Resolve(const Collider& c) const {
    for (const SceneObject* o = &c.GetSceneObject(); o; o = o->Parent())
        for (auto& comp : o->Components())
            if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->m_Rec) return r->m_Rec;
    return nullptr;
}

ColliderRec* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int child) const {
    if (o->getUserIndex() == KindCollider) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() != KindBody) return nullptr;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->Compound) return child >= 0 && child < static_cast<int>(b->Solids.size()) ? b->Solids[child] : nullptr;
    return b->Solids.empty() ? nullptr : b->Solids[0];
}

// ---- the step -----------------------------------------------------------------------------

void PhysicsWorld::Impl::Flush() {
    // A body or collider taken out at a destruction request whose object then escaped it (moved
    // out of the dying subtree before the frame's end, as a fighter's saw going back to its pool
    // does) takes part again from this step; one that is switched off comes back through its
    // OnEnable as usual.
    for (size_t i = 0; i < Withdrawn.size();) {
        Component* c = Withdrawn[i].Get();
        if (c && c->DestroyRequested()) {
            ++i;
            continue;
        }
        if (c && c->IsActiveAndEnabled()) {
            if (auto* r = dynamic_cast<Rigidbody*>(c)) AddBody(*r);
            else if (auto* col = dynamic_cast<Collider*>(c)) AddCollider(*col);
        }
        Withdrawn[i] = std::move(Withdrawn.back());
        Withdrawn.pop_back();
    }
    const bool reresolve = Reresolve;
    Reresolve = false;
    for (size_t i = 0; i < Colliders.size(); ++i) {
        ColliderRec& c = *Colliders[i];
        Collider& col = *c.Owner;
        const glm::vec3 scale = col.GetTransform().LossyScale();
        if (scale != c.Scale) c.ShapeDirty = true;
        if (uint64_t chain = ChainOf(col.GetSceneObject()); chain != c.Chain) {
            c.Chain = chain;
            c.NeedsAttach = true;
        }
        if (c.ShapeDirty || (reresolve && Resolve(col) != c.Body)) c.NeedsAttach = true;
        if (!c.NeedsAttach) {
            if (c.Own) PlaceOwn(c);
            continue;
        }
        Detach(c);
        if (c.ShapeDirty) {
            c.Shape = BuildShape(col, scale, c.Weight, c.Offset);
            c.Scale = scale;
            c.ShapeDirty = false;
            if (!c.Shape) Log::ErrorOnce("physics.emptyhull", "A mesh collider on \"", col.GetSceneObject().Name(),
                                         "\" has no points and collides with nothing");
        }
        Attach(c, Resolve(col));
        c.NeedsAttach = false;
    }

    for (auto& up : Bodies) {
        BodyRec& b = *up;
        Transform& t = b.Owner->GetTransform();
        const glm::vec3 pos = t.Position();
        const glm::quat rot = t.Rotation();
        if (!b.Dirty) {
            // Parts on child objects may have been moved relative to the body by game code.
            const glm::quat inv = glm::inverse(rot);
            for (size_t i = 0; i < b.Solids.size(); ++i) {
                ColliderRec& c = *b.Solids[i];
                glm::vec3 p;
                glm::quat q;
                PoseInBody(c, b, pos, inv, p, q);
                if (p == c.Pos && q == c.Rot) continue;
                if (!b.Compound) { b.Dirty = true; break; }
                c.Pos = p;
                c.Rot = q;
                b.Compound->updateChildTransform(static_cast<int>(i), btTransform(ToBt(q), ToBt(p - b.Com)), true);
            }
        }
        if (b.Dirty) {
            Rebuild(b);
        } else if (pos != b.Pos || rot != b.Rot) {
            // Moved by game code (or a kinematic body following its Transform). A kinematic
            // body keeps its previous pose as the start of this step's motion, which is what
            // gives it the velocity it pushes with.
            b.Body->setCenterOfMassTransform(btTransform(ToBt(rot), ToBt(pos + rot * b.Com)));
            b.Pos = pos;
            b.Rot = rot;
        }
        b.PreStepVelocity = ToGlm(b.Body->getLinearVelocity());
    }
}

void PhysicsWorld::Impl::WriteBack() {
    for (auto& up : Bodies) {
        BodyRec& b = *up;
        if (!b.InWorld || b.Kinematic) continue;
        const btTransform& tr = b.Body->getWorldTransform();
        glm::quat rot = ToGlm(tr.getRotation());
        Transform& t = b.Owner->GetTransform();
        t.SetPosition(ToGlm(tr.getOrigin()) - rot * b.Com);
        t.SetRotation(rot);
        // Read back what the Transform holds, so the next flush sees no change of its own making.
        b.Pos = t.Position();
        b.Rot = t.Rotation();
    }
}

namespace {
struct ContactEvent {
    Ref<Collider> Self, Other;
    Ref<Rigidbody> Body;  // the receiving side's body, whose object also hears it
    bool Trigger = false;
    std::vector<ContactPoint> Contacts;
    glm::vec3 RelativeVelocity{0};
};

glm::vec3 VelocityOf(const ColliderRec& c) { return c.Body ? c.Body->PreStepVelocity : glm::vec3(0); }
}  // namespace

void PhysicsWorld::Impl::CollectAndDispatch() {
    std::vector<ContactEvent> events;
    TouchingNext.clear();
    const int n = Dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = Dispatcher.getManifoldByIndexInternal(i);
        // Manifolds also hold points farther apart, which only keep a fast pair from closing
        // more than its gap within the step; touching is being within the contact margin.
        const int np = m->getNumContacts();
        int firstNear = -1;
        for (int k = 0; k < np && firstNear < 0; ++k)
            if (m->getContactPoint(k).getDistance() <= ContactMargin) firstNear = k;
        if (firstNear < 0) continue;
        const btManifoldPoint& first = m->getContactPoint(firstNear);
        ColliderRec* a = ColliderOf(m->getBody0(), first.m_index0);
        ColliderRec* b = ColliderOf(m->getBody1(), first.m_index1);
        if (!a || !b || a == b) continue;
        const uint64_t key = a->Id < b->Id ? (uint64_t(a->Id) << 32 | b->Id) : (uint64_t(b->Id) << 32 | a->Id);
        // A pair touches while the simulation keeps contact points for it, that is while the
        // shapes are within its contact margin (0.02). Counting from there, rather than from
        // the first overlap, reports the closing speed before the solver has eaten into it.
        if (!TouchingNext.insert(key).second) continue;
        if (Touching.count(key)) continue;

        // Only solid pairs have manifolds (trigger pairs take the overlap test below).
        ContactEvent ea, eb;
        ea.Self = eb.Other = Ref<Collider>(a->Owner);
        ea.Other = eb.Self = Ref<Collider>(b->Owner);
        ea.Body = Ref<Rigidbody>(a->Body ? a->Body->Owner : nullptr);
        eb.Body = Ref<Rigidbody>(b->Body ? b->Body->Owner : nullptr);
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            if (p.getDistance() > ContactMargin) continue;
            glm::vec3 mid = (ToGlm(p.getPositionWorldOnA()) + ToGlm(p.getPositionWorldOnB())) * 0.5f;
            glm::vec3 normalOnB = ToGlm(p.m_normalWorldOnB);  // from B towards A
            ea.Contacts.push_back({mid, normalOnB, p.getDistance()});
            eb.Contacts.push_back({mid, -normalOnB, p.getDistance()});
        }
        ea.RelativeVelocity = VelocityOf(*b) - VelocityOf(*a);
        eb.RelativeVelocity = -ea.RelativeVelocity;
        events.push_back(std::move(ea));
        events.push_back(std::move(eb));
    }
    // A trigger begins when the shapes overlap and lasts until they are more than the contact
    // margin apart.
    for (const TriggerHit& h : TriggerHits) {
        const uint64_t key = h.A->Id < h.B->Id ? (uint64_t(h.A->Id) << 32 | h.B->Id) : (uint64_t(h.B->Id) << 32 | h.A->Id);
        if (TouchingNext.count(key)) continue;
        const bool was = Touching.count(key) != 0;
        if (!was && h.Distance > 0) continue;
        TouchingNext.insert(key);
        if (was) continue;
        ContactEvent ea, eb;
        ea.Self = eb.Other = Ref<Collider>(h.A->Owner);
        ea.Other = eb.Self = Ref<Collider>(h.B->Owner);
        ea.Body = Ref<Rigidbody>(h.A->Body ? h.A->Body->Owner : nullptr);
        eb.Body = Ref<Rigidbody>(h.B->Body ? h.B->Body->Owner : nullptr);
        ea.Trigger = eb.Trigger = true;
        events.push_back(std::move(ea));
        events.push_back(std::move(eb));
    }
    TriggerHits.clear();
    std::swap(Touching, TouchingNext);

    // Hooks run now; they may switch off, destroy or create anything, including records above.
    std::vector<Ref<Component>> receivers;
    for (ContactEvent& e : events) {
        Collider* self = e.Self.Get();
        if (!self || !e.Other) continue;
        receivers.clear();
        SceneObject& own = self->GetSceneObject();
        for (auto& comp : own.Components()) receivers.emplace_back(comp.get());
        if (Rigidbody* body = e.Body.Get(); body && &body->GetSceneObject() != &own)
            for (auto& comp : body->GetSceneObject().Components()) receivers.emplace_back(comp.get());
        for (auto& r : receivers) {
            Collider* me = e.Self.Get();
            Collider* other = e.Other.Get();
            // Gone, or taken out of the simulation (disabled, or its destruction requested) by
            // an earlier hook: the contact no longer stands.
            if (!me || !other || !me->m_Rec || !other->m_Rec) break;
            Component* c = r.Get();
            if (!c || !c->IsActiveAndEnabled()) continue;
            if (e.Trigger) {
                c->OnTriggerEnter(*other);
            } else {
                Collision col;
                col.Other = other;
                col.ThisCollider = me;
                col.OtherBody = other->AttachedRigidbody();
                col.Contacts = e.Contacts;
                col.RelativeVelocity = e.RelativeVelocity;
                c->OnCollisionEnter(col);
            }
        }
    }
}

// ---- queries ------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                           bool hitTriggers) {
    float len = glm::length(direction);
    if (len <= 0 || maxDistance <= 0) return false;
    Impl& w = *m_Impl;
    w.Flush();
    w.World.updateAabbs();
    glm::vec3 d = direction / len;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);

    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& a, const btVector3& b, bool triggers)
            : ClosestRayResultCallback(a, b), Triggers(triggers) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            if (!ClosestRayResultCallback::needsCollision(p)) return false;
            auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            return Triggers || o->hasContactResponse();
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            Child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
        bool Triggers;
        int Child = -1;
    } cb(from, to, hitTriggers);
    w.World.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    ColliderRec* c = w.ColliderOf(cb.m_collisionObject, cb.Child);
    if (!c) return false;
    hit.Hit = c->Owner;
    hit.Point = ToGlm(cb.m_hitPointWorld);
    hit.Normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
    hit.Distance = cb.m_closestHitFraction * maxDistance;
    return true;
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers) {
    PhysicsWorld* w = PhysicsWorld::Find();
    return w && w->Raycast(origin, direction, maxDistance, hit, hitTriggers);
}

SceneObject& Collision::OtherObject() const { return Other->GetSceneObject(); }

}  // namespace engine
