// Which simulation objects may meet: the pair filter, collision layers, and the broadphase's
// capacity.
//
// Each simulation object carries its layers as a filter group (one bit per layer it is in) and
// a mask (the layers it meets). A trigger or a static collider is an object of its own, in its
// collider's layer. A body's solid colliders share the body's object, which is in the union of
// their layers and meets the union of what they meet: in the game each body has one solid
// collider, so that is exact there, and with mixed layers it lets a pair through rather than
// drop one that a part would meet.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace detail;

namespace {

BodyRec* OwnerBody(const btCollisionObject* o) {
    if (o->getUserIndex() == KindBody) return static_cast<BodyRec*>(o->getUserPointer());
    if (o->getUserIndex() == KindCollider) return static_cast<ColliderRec*>(o->getUserPointer())->Body;
    return nullptr;
}

// Pairs worth testing: at least one side belongs to a body, not both to the same body, and each
// side's layers met by the other.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        BodyRec* a = OwnerBody(static_cast<const btCollisionObject*>(p0->m_clientObject));
        BodyRec* b = OwnerBody(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return (a || b) && a != b;
    }
};

int Bits(uint32_t v) { return static_cast<int>(v); }

}  // namespace

std::unique_ptr<btOverlapFilterCallback> detail::MakePairFilter() { return std::make_unique<PairFilter>(); }

void detail::CheckLayer(int layer, const char* what) {
    if (layer < 0 || layer >= Collider::Layers)
        throw std::out_of_range(std::string(what) + " " + std::to_string(layer) + " is outside 0.." +
                                std::to_string(Collider::Layers - 1));
}

PhysicsWorld::Impl::LayerFilter PhysicsWorld::Impl::FilterOf(const ColliderRec& c) const {
    const int layer = c.Owner->Layer();
    return {Bits(1u << layer), Bits(LayerMasks[layer])};
}

// A body with no solid collider has nothing to touch with: its object (an empty shape that
// carries the motion) is in no layer and meets none, so the broadphase never pairs it. Its
// triggers are objects of their own and pair as usual. A bot's sight is such a body, and every
// other bot's sight volume overlaps it most of the time.
//
// A body held at its height with no gravity on it (FreezePositionY, gravity off) meets no
// collider of the floor layer: a floor can only push it up, which it cannot move along, or rub
// at it as it is steered. Fighters walking the arena are such bodies; once one falls (gravity
// on, height free) it meets the floor again from the next step.
PhysicsWorld::Impl::LayerFilter PhysicsWorld::Impl::FilterOf(const BodyRec& b) const {
    if (b.Solids.empty()) return {0, 0};
    uint32_t group = 0, mask = 0;
    for (const ColliderRec* c : b.Solids) {
        group |= 1u << c->Owner->Layer();
        mask |= LayerMasks[c->Owner->Layer()];
    }
    const Rigidbody& r = *b.Owner;
    if (FloorLayer >= 0 && !r.UseGravity() && Any(r.Constraints() & RigidbodyConstraints::FreezePositionY))
        mask &= ~(1u << FloorLayer);
    return {Bits(group), Bits(mask)};
}

void PhysicsWorld::SetFloorLayer(int layer) {
    if (layer != -1) CheckLayer(layer, "floor layer");
    if (m_Impl->FloorLayer == layer) return;
    m_Impl->FloorLayer = layer;
    m_Impl->RefreshFilters();
}

int PhysicsWorld::FloorLayer() const { return m_Impl->FloorLayer; }

size_t PhysicsWorld::PairCount() const {
    return static_cast<size_t>(m_Impl->World.getPairCache()->getNumOverlappingPairs());
}

bool PhysicsWorld::Impl::HasRoom(const Component& who) {
    if (World.getNumCollisionObjects() < Capacity) return true;
    Log::ErrorOnce("physics.full", "The simulation holds its most objects (", Capacity, "); \"",
                   who.GetSceneObject().Name(), "\" and any more collide with nothing");
    return false;
}

void PhysicsWorld::Impl::LayerChanged(Collider& c) {
    if (c.m_Rec) c.m_Rec->NeedsAttach = true;
}

// Every object takes its filter anew and re-enters the broadphase, which finds its pairs again
// under the new filter (pairs that still meet carry on: touching is kept by collider, not by
// broadphase entry).
void PhysicsWorld::Impl::RefreshFilters() {
    btCollisionObjectArray& all = World.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
        btCollisionObject* o = all[i];
        btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (!p) continue;
        LayerFilter f{p->m_collisionFilterGroup, p->m_collisionFilterMask};
        if (o->getUserIndex() == KindCollider) {
            auto* c = static_cast<ColliderRec*>(o->getUserPointer());
            f = FilterOf(*c);
            c->BoundsRevision = -1;  // re-entered with bare bounds: grow them again
        }
        else if (o->getUserIndex() == KindBody) f = FilterOf(*static_cast<const BodyRec*>(o->getUserPointer()));
        p->m_collisionFilterGroup = f.Group;
        p->m_collisionFilterMask = f.Mask;
        World.refreshBroadphaseProxy(o);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    CheckLayer(a, "collision layer");
    CheckLayer(b, "collision layer");
    Impl& w = *m_Impl;
    const uint32_t before[2] = {w.LayerMasks[a], w.LayerMasks[b]};
    auto set = [&](int from, int to) {
        if (ignore) w.LayerMasks[from] &= ~(1u << to);
        else w.LayerMasks[from] |= 1u << to;
    };
    set(a, b);
    set(b, a);
    if (w.LayerMasks[a] != before[0] || w.LayerMasks[b] != before[1]) w.RefreshFilters();
}

void PhysicsWorld::SetCapacity(int objects) { m_Impl->Capacity = std::clamp(objects, 0, MaxObjects); }
int PhysicsWorld::Capacity() const { return m_Impl->Capacity; }

bool PhysicsWorld::LayersMeet(int a, int b) const {
    if (a < 0 || a >= Collider::Layers || b < 0 || b >= Collider::Layers) return false;
    return (m_Impl->LayerMasks[a] >> b) & 1u;
}

}  // namespace engine
