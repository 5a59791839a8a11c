// A static disc (an upright CylinderCollider: the arena's round floor) against a convex shape.
//
// Whatever lies wholly over the disc, its bounds inside the rim and above the disc's underside,
// can touch only the face it lies on: the nearest point of the disc to any point of it is on that
// face. So its contacts are the heights of its own lowest points over the face, which the shape
// hands over directly: a sphere's centre, a capsule's two end centres, a hull's or a box's corners
// (each less the shape's rounding, its margin). That is exact, and it skips the general
// closest-point search, which against a flat face finds one point a step and pays for it with
// an iterative search over both shapes. A shape reaching over the rim, or under the disc, gets
// the general search.
//
// Which corners become contacts follows the corner contacts of Contacts.cpp: a corner within the
// pair's reach that would come within the contact margin by the step's end, at the speed its
// point moves towards the face. The deepest corner always counts, so a pair that touches keeps
// a contact and is heard as touching.
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/CornerReach.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::detail {

namespace {

bool IsDisc(const btCollisionObject* o) {
    return o->getCollisionShape()->getShapeType() == CYLINDER_SHAPE_PROXYTYPE && o->isStaticObject();
}

class DiscAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    DiscAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                  const btCollisionObjectWrapper* w1, btCollisionAlgorithmCreateFunc& general)
        : btActivatingCollisionAlgorithm(ci, w0, w1) {
        m_Manifold = ci.m_manifold ? ci.m_manifold : m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
        m_Own = !ci.m_manifold;
        btCollisionAlgorithmConstructionInfo shared = ci;
        shared.m_manifold = m_Manifold;
        m_General = general.CreateCollisionAlgorithm(shared, w0, w1);
    }
    ~DiscAlgorithm() override {
        if (m_General) {
            m_General->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(m_General);
        }
        if (m_Own) m_dispatcher->releaseManifold(m_Manifold);
    }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        out->setPersistentManifold(m_Manifold);
        const bool discFirst = IsDisc(w0->getCollisionObject());
        if (!OverTheFace(discFirst ? w0->getCollisionObject() : w1->getCollisionObject(),
                         discFirst ? w1->getCollisionObject() : w0->getCollisionObject())) {
            // The general algorithm shares the manifold without owning it, and so leaves its
            // points as they are; refreshed here as it would refresh its own.
            m_General->processCollision(w0, w1, info, out);
        }
        out->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject* b0, btCollisionObject* b1, const btDispatcherInfo& info,
                                   btManifoldResult* out) override {
        return m_General->calculateTimeOfImpact(b0, b1, info, out);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (m_Manifold) manifolds.push_back(m_Manifold);
    }

private:
    // The shortcut: true when `other` lies wholly over the disc's face (its contacts are then
    // added), false when only the general search can tell.
    bool OverTheFace(const btCollisionObject* disc, const btCollisionObject* other) {
        const auto* cyl = static_cast<const btCylinderShape*>(disc->getCollisionShape());
        const btConvexShape* shape = static_cast<const btConvexShape*>(other->getCollisionShape());
        const int type = shape->getShapeType();
        const btConvexPolyhedron* faces = nullptr;
        if (type == CONVEX_HULL_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE) {
            faces = static_cast<const btPolyhedralConvexShape*>(shape)->getConvexPolyhedron();
            if (!faces || faces->m_vertices.size() == 0) return false;
        } else if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE) {
            return false;
        }
        const int up = cyl->getUpAxis();
        const btVector3 half = cyl->getHalfExtentsWithMargin();
        const btScalar radius = half[(up + 1) % 3], height = half[up];
        const btTransform& td = disc->getWorldTransform();
        const btTransform rel = td.inverseTimes(other->getWorldTransform());  // other in the disc's frame
        btVector3 lo, hi;
        shape->getAabb(rel, lo, hi);
        // Which face: the one the other's middle is on.
        const btScalar side = lo[up] + hi[up] >= 0 ? 1 : -1;
        const btScalar nearEnd = side > 0 ? lo[up] : -hi[up];  // the other's end towards the disc
        const btScalar slack = Slack(td, other->getWorldTransform(), 0);
        if (nearEnd < slack - height) return false;  // reaches past the disc's far face
        const int a = (up + 1) % 3, b = (up + 2) % 3;
        const btScalar ra = std::max(std::abs(lo[a]), std::abs(hi[a])), rb = std::max(std::abs(lo[b]), std::abs(hi[b]));
        if (ra * ra + rb * rb > (radius - slack) * (radius - slack)) return false;  // over the rim
        const btScalar reach = m_Manifold->getContactBreakingThreshold();
        if (nearEnd - height > reach) return true;  // over the face, out of reach: no contacts

        btVector3 n(0, 0, 0);
        n[up] = side;
        const btVector3 normal = td.getBasis() * n;  // out of the face, world
        const bool discIsB = m_Manifold->getBody1() == disc;
        ManifoldAdder add(m_Manifold);
        // A box's corners are its outer ones; every other shape's core points lie its margin in.
        const btScalar margin = type == BOX_SHAPE_PROXYTYPE ? 0 : shape->getMargin();
        // One core point p (the other's frame): its surface point nearest the face is p less the
        // margin towards the face; depth is that point's height over the face.
        auto contact = [&](const btVector3& coreLocal, btScalar depth) {
            const btVector3 onOther = other->getWorldTransform() * coreLocal - normal * margin;
            const btVector3 onDisc = onOther - normal * depth;
            if (discIsB) add.Result.addContactPoint(normal, onDisc, depth);
            else add.Result.addContactPoint(-normal, onOther, depth);
        };
        auto height0 = [&](const btVector3& coreLocal) { return side * (rel * coreLocal)[up] - height - margin; };

        if (!faces) {
            if (type == SPHERE_SHAPE_PROXYTYPE) {
                const btVector3 c(0, 0, 0);
                if (const btScalar d = height0(c); d <= reach) contact(c, d);
            } else {
                const auto* cap = static_cast<const btCapsuleShape*>(shape);
                for (btScalar end : {-1, 1}) {
                    btVector3 c(0, 0, 0);
                    c[cap->getUpAxis()] = end * cap->getHalfHeight();
                    if (const btScalar d = height0(c); d <= reach) contact(c, d);
                }
            }
            return true;
        }
        // Corners: within reach and closing on the face within the step, and the deepest.
        const float dt = Time::FixedDeltaTime;
        const btScalar closeEnough = ContactMargin + Bend(other, dt);
        int deepest = -1;
        btScalar deepestAt = BT_LARGE_FLOAT;
        bool deepestAdded = false;
        for (int i = 0; i < faces->m_vertices.size(); ++i) {
            const btVector3& v = faces->m_vertices[i];
            const btScalar d = height0(v);
            if (d > reach) continue;
            if (d < deepestAt) {
                deepestAt = d;
                deepest = i;
                deepestAdded = false;
            }
            const btVector3 world = other->getWorldTransform() * v;
            const btScalar gap = d + dt * VelocityAt(other, world).dot(normal);
            if (gap > closeEnough) continue;
            contact(v, d);
            deepestAdded = deepestAdded || i == deepest;
        }
        if (deepest >= 0 && !deepestAdded) contact(faces->m_vertices[deepest], deepestAt);
        return true;
    }

    btPersistentManifold* m_Manifold = nullptr;
    bool m_Own = false;
    btCollisionAlgorithm* m_General = nullptr;
};

// Makes the disc algorithm for a pair with a static disc in it, else the general one.
struct DiscCreateFunc final : btCollisionAlgorithmCreateFunc {
    explicit DiscCreateFunc(btCollisionAlgorithmCreateFunc* general) : General(general) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
        if (!IsDisc(w0->getCollisionObject()) && !IsDisc(w1->getCollisionObject()))
            return General->CreateCollisionAlgorithm(ci, w0, w1);
        void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(DiscAlgorithm));
        return new (mem) DiscAlgorithm(ci, w0, w1, *General);
    }
    btCollisionAlgorithmCreateFunc* General;
};

}  // namespace

std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> RegisterDiscContacts(btCollisionDispatcher& dispatcher,
                                                                                  btCollisionConfiguration& config) {
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> funcs;
    for (int other : {BOX_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE})
        for (bool discFirst : {true, false}) {
            const int t0 = discFirst ? CYLINDER_SHAPE_PROXYTYPE : other, t1 = discFirst ? other : CYLINDER_SHAPE_PROXYTYPE;
            auto& f = funcs.emplace_back(std::make_unique<DiscCreateFunc>(config.getCollisionAlgorithmCreateFunc(t0, t1)));
            dispatcher.registerCollisionCreateFunc(t0, t1, f.get());
        }
    return funcs;
}

}  // namespace engine::detail
