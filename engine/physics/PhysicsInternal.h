#pragma once
// The simulation-side records behind Rigidbody and Collider. Included only by the physics
// sources: game code never sees the simulation library.
//
// Ownership: the world owns every record and simulation object; a component holds a pointer to
// its record while it is in the simulation and the world clears it when the record goes.
// Records never touch their component's neighbours when they are removed, because a component
// may be removed while its object is being torn down (its Transform already gone).
//
// Structural changes (a collider joins or leaves a body, a shape changes) take the body out of
// the simulation at once and mark it; the next Flush() rebuilds it and puts it back. So the
// simulation never holds a shape that has been freed.
#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::detail {

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// The spin w shortened to at most max, on the same axis.
inline btVector3 CapSpin(const btVector3& w, float max) {
    const btScalar len2 = w.length2();
    return len2 > max * max ? w * (max / std::sqrt(len2)) : w;
}

// The simulation world, with each dynamic body's spin clamped to its Rigidbody's
// MaxAngularVelocity between the solver and the integration of poses. That is the one point of
// a step where the angular velocity is final: the solver has already added this step's torques
// (and the spin contacts give), and the pose is about to be turned by it. Clamping there rather
// than turning torques into spin ourselves before the step keeps the simulation's own order of
// damping, torque and gyroscopic terms, covers every force mode and contacts with one rule, and
// the spin left after the step is the clamped one, so nothing needs clamping afterwards.
// (While two shapes overlap, the solver's overlap recovery may still turn a body a little within
// the step; that corrects the pose only and is never kept as spin.) Kinematic bodies are left
// alone: their spin is their Transform's motion, which they push with.
//
// Leaving the simulation. The simulation keeps raw pointers to its objects in two places: the
// pair cache (each pair's algorithm and its contact manifold) and the swept-sphere look-ahead
// ("predictive" manifolds, made for fast bodies during a step and kept until the next step
// begins). Removing an object cleans the pair cache, but the look-ahead manifolds stay behind,
// and anything that walks the manifolds before the next step (our contact reach does, first
// thing) reads the freed object. So removal here drops the object's look-ahead manifolds too.
// The rule every record relies on: a simulation object, its shape and its compound are freed
// only after the object has been removed from this world, and once removed no manifold of the
// dispatcher refers to it (asserted; PhysicsWorld::DanglingContacts() counts any that do).
class SpinCappedWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void removeRigidBody(btRigidBody* body) override;
    void removeCollisionObject(btCollisionObject* object) override;
    // Bounds grown by how far each body can travel within the step (see PhysicsWorld.cpp).
    void updateAabbs() override;
    // True when no manifold of the dispatcher refers to o.
    bool Unreferenced(const btCollisionObject* o) const;
    int LookAheadCount() const { return m_predictiveManifolds.size(); }
    size_t LookAheadsDropped() const { return m_Dropped; }

protected:
    void integrateTransforms(btScalar timeStep) override;

private:
    void DropLookAhead(const btCollisionObject* o);
    size_t m_Dropped = 0;
};

// The dispatcher, with every contact manifold reaching as far as its pair can close within one
// step (see Contacts.cpp, Reach). Contacts found up to that far apart are handed to the
// solver, which lets a pair close such a gap and no more; so a body arriving fast stops on the
// surface it reaches within the step instead of ending the step deep inside it and being pushed
// back out over the following steps.
class ReachingDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    PhysicsWorld::Impl* Owner = nullptr;  // for the near callback's trigger tests
    btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
    // Re-sizes every manifold's reach for the coming step, from the bodies' present motion.
    void UpdateReach();
};

// The broadphase's pairs, kept by the library's hashed cache, with one change: letting go of an
// object's pairs (as it leaves the simulation) looks each of them up by the world's other
// objects instead of walking every pair there is. In a crowd every bot's sight overlaps
// hundreds of bodies, pairs outnumber objects a hundredfold, and each bot cut or fallen paid for
// two walks over all of them. The pairs are let go of in the very order the walk would have, so
// the simulation's pair and contact order, and with them the outcomes, are the same.
class ObjectPairCache final : public btHashedOverlappingPairCache {
public:
    const btCollisionObjectArray* Objects = nullptr;  // the world's; set once it exists
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

private:
    // The indices, ascending, of the pairs holding proxy; false when walking them all is cheaper.
    bool PairsOf(btBroadphaseProxy* proxy, std::vector<int>& out);
    std::vector<int> m_Scratch;
};

// A set of pair keys (never 0) by open addressing. The contact bookkeeping asks it a few times
// per touching pair and step; a node-based set would allocate for every entry.
class PairSet {
public:
    bool Contains(uint64_t key) const {
        if (m_Slots.empty()) return false;
        for (size_t i = Slot(key);; i = (i + 1) & (m_Slots.size() - 1)) {
            if (m_Slots[i] == key) return true;
            if (m_Slots[i] == 0) return false;
        }
    }
    // True when the key was not in the set yet.
    bool Insert(uint64_t key) {
        if ((m_Count + 1) * 2 > m_Slots.size()) Grow();
        for (size_t i = Slot(key);; i = (i + 1) & (m_Slots.size() - 1)) {
            if (m_Slots[i] == key) return false;
            if (m_Slots[i] == 0) {
                m_Slots[i] = key;
                ++m_Count;
                return true;
            }
        }
    }
    void Clear() {
        if (m_Count) std::fill(m_Slots.begin(), m_Slots.end(), 0);
        m_Count = 0;
    }
    size_t Size() const { return m_Count; }
    void Swap(PairSet& o) noexcept {
        m_Slots.swap(o.m_Slots);
        std::swap(m_Count, o.m_Count);
    }

private:
    size_t Slot(uint64_t key) const {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdull;
        key ^= key >> 33;
        return static_cast<size_t>(key) & (m_Slots.size() - 1);
    }
    void Grow() {
        std::vector<uint64_t> old(std::max<size_t>(64, m_Slots.size() * 2), 0);
        old.swap(m_Slots);
        m_Count = 0;
        for (uint64_t k : old)
            if (k) Insert(k);
    }
    std::vector<uint64_t> m_Slots;  // a power of two long, at most half full
    size_t m_Count = 0;
};

// What a simulation object's user index says its user pointer is.
enum : int { KindBody = 1, KindCollider = 2 };

struct BodyRec;

struct ColliderRec {
    Collider* Owner = nullptr;
    uint32_t Id = 0;     // fresh on every entry into the simulation; pair keys use it
    uint32_t Index = 0;  // in Impl::Colliders
    std::unique_ptr<btCollisionShape> Shape;  // null when there is nothing to collide with
    std::unique_ptr<btCollisionObject> Own;   // for static colliders and all triggers
    BodyRec* Body = nullptr;                  // the body it is part of, if any
    bool NeedsAttach = true;
    bool ShapeDirty = true;
    bool Trigger = false;     // as it was attached
    uint64_t Chain = 0;       // signature of the ancestors, to notice re-parenting
    glm::vec3 Scale{0};       // lossy scale the shape was built for
    glm::vec3 Offset{0};      // the shape's own centre in the collider's scaled coordinates
    glm::vec3 Pos{0};         // own object: last world pose pushed; body part: pose in the body
    glm::quat Rot{1, 0, 0, 0};
    float Weight = 1;         // volume estimate, for the centre of mass
    int BoundsRevision = -1;  // own static object: the pose revision its bounds were grown for
};

struct BodyRec {
    Rigidbody* Owner = nullptr;
    uint32_t Index = 0;  // in Impl::Bodies
    std::unique_ptr<btRigidBody> Body;
    std::unique_ptr<btCompoundShape> Compound;  // when the body is more than one plain shape
    std::vector<ColliderRec*> Solids;           // compound child order
    std::vector<ColliderRec*> Triggers;
    btVector3 UnitInertia{0.1f, 0.1f, 0.1f};
    glm::vec3 Com{0};  // centre of mass in the body object's unscaled frame
    glm::vec3 Pos{0};  // last object pose synced, either way
    glm::quat Rot{1, 0, 0, 0};
    glm::vec3 PreStepVelocity{0};
    bool InWorld = false;
    bool Parked = false;  // kept out of the simulation while it can touch nothing (see PutIn)
    bool Dirty = true;
    bool Kinematic = false;  // as it is in the simulation
};

// How far apart two shapes may drift and still count as touching once they have touched; the
// simulation keeps contact points within the same distance.
inline constexpr float ContactMargin = 0.02f;

inline float MinOf(glm::vec3 v) { return std::min(v.x, std::min(v.y, v.z)); }

// Shapes.cpp. Builds the simulation shape of a collider at a lossy scale; null when it has no
// volume to offer (a mesh collider without points). weight gets a volume estimate.
// A hull is built around its own centre; offset says where that centre sits in the collider's
// scaled coordinates, so that a single hull can stand for a body centred on its mass.
std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, glm::vec3 scale, float& weight, glm::vec3& offset);
// Where a collider's shape sits in the world.
void WorldPose(const ColliderRec& c, glm::vec3& p, glm::quat& q);
// Where a collider's shape sits in its body's frame (the body object's, unscaled), given the
// body object's world position and inverse rotation.
void PoseInBody(const ColliderRec& c, const BodyRec& b, glm::vec3 pos, glm::quat inv, glm::vec3& p, glm::quat& q);

// Contacts.cpp. How far a simulation object can move within one step of dt (0 for what is not
// a body): the reach of its contacts, and the growth of its bounds.
float Travel(const btCollisionObject* o, float dt);

// Contacts.cpp. A convex piece of a simulation object, with the collider it stands for.
struct Piece {
    const btConvexShape* Shape;
    btTransform World;
    ColliderRec* Rec;
};
// The general overlap test of two pieces: their distance (<= 0 when they overlap); false when
// it cannot tell.
bool Separation(const Piece& a, const Piece& b, float& d);
// What a pair of pieces comes to without the general test, where that is safe: Apart (farther
// apart than the contact margin), Known (d is on the same side of 0 and of the contact margin
// as the general test's distance), or Ask (only the general test can tell).
enum class Verdict { Apart, Known, Ask };
Verdict Judge(const Piece& a, const Piece& b, float& d);

// Contacts.cpp.
// Adds the contacts of our own to a pair's manifold, in the manifold's own order of its two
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

// What adding contacts of our own to a manifold needs: its two shapes as the simulation sees
// them, and the adder over them.
struct ManifoldAdder {
    explicit ManifoldAdder(btPersistentManifold* m)
        : W0(nullptr, m->getBody0()->getCollisionShape(), m->getBody0(), m->getBody0()->getWorldTransform(), -1, -1),
          W1(nullptr, m->getBody1()->getCollisionShape(), m->getBody1(), m->getBody1()->getWorldTransform(), -1, -1),
          Result(&W0, &W1) {
        Result.setPersistentManifold(m);
    }
    btCollisionObjectWrapper W0, W1;
    ExtraContacts Result;
};

// DiscContacts.cpp. The collision algorithm of a static disc (an upright CylinderCollider: a round
// floor) against a convex shape, registered with the dispatcher for every pair of types it
// serves; anything else falls to the simulation's general one.
// The returned create functions must outlive the dispatcher's use of them.
std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> RegisterDiscContacts(btCollisionDispatcher& dispatcher,
                                                                                  btCollisionConfiguration& config);

// Contacts.cpp. The dispatcher's near callback: solid pairs get the simulation's contacts and
// ours (see there); pairs with a trigger get an overlap test of their own.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

// Layers.cpp. The broadphase's pair filter: bodies, and layers (see there).
std::unique_ptr<btOverlapFilterCallback> MakePairFilter();
// Throws std::out_of_range, naming `what`, for a layer outside 0..Collider::Layers-1.
void CheckLayer(int layer, const char* what);

}  // namespace engine::detail

namespace engine {

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    // Component side.
    void AddBody(Rigidbody& r);
    void RemoveBody(Rigidbody& r);
    void ApplySettings(detail::BodyRec& b);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);
    void LayerChanged(Collider& c);

    // Layers.cpp. A simulation object's broadphase filter: the layers it is in and those it meets.
    struct LayerFilter {
        int Group, Mask;
    };
    LayerFilter FilterOf(const detail::ColliderRec& c) const;
    LayerFilter FilterOf(const detail::BodyRec& b) const;
    void RefreshFilters();  // after the layer matrix changed
    // False (and an error, once, naming `who`) when the broadphase is full; the object then
    // stays out.
    bool HasRoom(const Component& who);

    // Step side.
    void Flush();      // rebuild what changed and push moved Transforms
    void ReturnWithdrawn();
    void FlushColliders();
    void FlushBodies();
    void WriteBack();  // dynamic bodies to Transforms
    void CollectAndDispatch();

    void Detach(detail::ColliderRec& c);
    void Attach(detail::ColliderRec& c, detail::BodyRec* b);
    void Rebuild(detail::BodyRec& b);
    void TakeOut(detail::BodyRec& b);
    void PutIn(detail::BodyRec& b);
    void PlaceOwn(detail::ColliderRec& c);
    detail::BodyRec* Resolve(const Collider& c) const;
    detail::ColliderRec* ColliderOf(const btCollisionObject* o, int childIndex) const;
    static bool InSimulation(const Collider& c) { return c.m_Rec != nullptr; }

    PhysicsWorld& Owner;
    // The library's pools of contact manifolds and pair algorithms are made whole, and written
    // through, up front: its default of 4,096 each is over 4 MB of every process's memory, where a
    // level of four bots uses a few dozen. A crowd past the pools' size gets the rest from the heap.
    static btDefaultCollisionConstructionInfo Pools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration Config{Pools()};
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> DiscFuncs;  // the dispatcher's, for round floors
    detail::ReachingDispatcher Dispatcher{&Config};
    // Sweep and prune: a moving object pays for the neighbours it passes, not for every object
    // its bounds overlap, which with large trigger volumes (a bot's sight) is most of a crowd.
    // Its capacity (MaxObjects) is fixed; HasRoom() keeps it from overflowing. The bounds hold the arena
    // with a wide margin; anything beyond is clamped to them and still tested exactly.
    detail::ObjectPairCache Pairs;
    bt32BitAxisSweep3 Broadphase{btVector3(-2000, -2000, -2000), btVector3(2000, 2000, 2000), MaxObjects + 1, &Pairs};
    btSequentialImpulseConstraintSolver Solver;
    detail::SpinCappedWorld World{&Dispatcher, &Broadphase, &Solver, &Config};
    btEmptyShape Empty;
    std::unique_ptr<btOverlapFilterCallback> Filter;
    std::vector<std::unique_ptr<detail::BodyRec>> Bodies;
    std::vector<std::unique_ptr<detail::ColliderRec>> Colliders;
    uint32_t NextId = 1;
    uint32_t LayerMasks[Collider::Layers];  // the layers each layer meets
    int Capacity = MaxObjects;
    int FloorLayer = -1;  // see PhysicsWorld::SetFloorLayer
    bool Reresolve = false;  // a body came or went: every collider looks for its body again
    detail::PairSet Touching, TouchingNext;  // pairs touching after the last step; during this one
    // Taken out at a destruction request; back in at the next step if the object escapes it.
    std::vector<Ref<Component>> Withdrawn;

    // Trigger pairs skip the contact solver's narrow phase (contact points, penetration depth)
    // and get a plain overlap test instead; the step's results land here.
    struct TriggerHit {
        detail::ColliderRec* A;
        detail::ColliderRec* B;
        float Distance;  // <= 0 when overlapping
    };
    std::vector<TriggerHit> TriggerHits;
    void TestTriggerPair(const btCollisionObject* a, const btCollisionObject* b);
};

namespace detail {
// The world of the current scene, for components that hold a record (so a world exists).
PhysicsWorld::Impl* CurrentImpl();

// The simulation life cycle of a physics component, the same for bodies and colliders (C, with
// the world's Add and Remove of its kind). `inWorld` says whether the component holds a record.
//   Enable: it enters the world, if the scene has one, unless its destruction was requested (a
//     dying object never re-enters the simulation).
//   Leave (disabled, or destroyed outright): out of the world.
//   Withdraw (its destruction requested): out of the world, and noted, so that the next step
//     puts it back if the object escapes the destruction.
template <class C, void (PhysicsWorld::Impl::*Add)(C&), void (PhysicsWorld::Impl::*Remove)(C&)>
struct SimulationLife {
    static void Enable(C& c, bool destroyRequested) {
        if (destroyRequested) return;
        if (PhysicsWorld* w = PhysicsWorld::Find()) (w->GetImpl().*Add)(c);
    }
    static void Leave(C& c, bool inWorld) {
        if (inWorld) (CurrentImpl()->*Remove)(c);
    }
    static void Withdraw(C& c, bool inWorld) {
        if (!inWorld) return;
        PhysicsWorld::Impl* w = CurrentImpl();
        (w->*Remove)(c);
        w->Withdrawn.emplace_back(&c);
    }
};
using BodyLife = SimulationLife<Rigidbody, &PhysicsWorld::Impl::AddBody, &PhysicsWorld::Impl::RemoveBody>;
using ColliderLife = SimulationLife<Collider, &PhysicsWorld::Impl::AddCollider, &PhysicsWorld::Impl::RemoveCollider>;
}  // namespace detail

}  // namespace engine
