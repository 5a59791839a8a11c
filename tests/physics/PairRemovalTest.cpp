// Letting go of a leaving object's pairs by looking them up (ObjectPairCache) must leave the
// broadphase's pairs and the dispatcher's contact manifolds exactly as the library's walk over
// every pair leaves them, in the same order: the simulation steps its pairs and solves its
// contacts in that order, so any difference would change where things end up.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsInternal.h"

namespace engine::test {
namespace {

// A collision world of spheres over either pair cache.
struct Spheres {
    explicit Spheres(btHashedOverlappingPairCache& cache)
        : Broadphase(btVector3(-100, -100, -100), btVector3(100, 100, 100), 1024, &cache),
          Dispatcher(&Config),
          World(&Dispatcher, &Broadphase, &Config) {}

    void Add(const btVector3& at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&Shape);
        btTransform t;
        t.setIdentity();
        t.setOrigin(at);
        o->setWorldTransform(t);
        World.addCollisionObject(o.get());
        Objects.push_back(std::move(o));
    }
    void Remove(int i) { World.removeCollisionObject(Objects[static_cast<size_t>(i)].get()); }

    int IndexOf(const void* o) const {
        for (size_t i = 0; i < Objects.size(); ++i)
            if (Objects[i].get() == o) return static_cast<int>(i);
        return -1;
    }
    // The pairs, in the cache's order, each as its two objects' indices.
    std::vector<std::pair<int, int>> Pairs() {
        std::vector<std::pair<int, int>> out;
        btBroadphasePairArray& a = Broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < a.size(); ++i)
            out.emplace_back(IndexOf(a[i].m_pProxy0->m_clientObject), IndexOf(a[i].m_pProxy1->m_clientObject));
        return out;
    }
    // The contact manifolds, in the dispatcher's order.
    std::vector<std::pair<int, int>> Manifolds() {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < Dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = Dispatcher.getManifoldByIndexInternal(i);
            out.emplace_back(IndexOf(m->getBody0()), IndexOf(m->getBody1()));
        }
        return out;
    }

    btSphereShape Shape{0.5f};
    btDefaultCollisionConfiguration Config;
    bt32BitAxisSweep3 Broadphase;
    btCollisionDispatcher Dispatcher;
    btCollisionWorld World;
    std::vector<std::unique_ptr<btCollisionObject>> Objects;
};

TEST(PairRemoval, LeavesPairsAndContactsInTheWalksOrder) {
    struct Case {
        std::string Name;
        int Crowd;  // spheres all overlapping one another
        int Apart;  // spheres far from everything
        std::vector<int> Order;  // which leave, in turn
    };
    std::vector<Case> cases;
    auto upTo = [](int n) {
        std::vector<int> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i;
        return v;
    };
    // 90 spheres in one heap have 4005 pairs, far more than objects: the look-up path.
    cases.push_back({"first to last", 90, 5, upTo(95)});
    {
        std::vector<int> v = upTo(95);
        std::reverse(v.begin(), v.end());
        cases.push_back({"last to first", 90, 5, v});
    }
    {
        std::vector<int> v;
        for (int i = 0; i < 95; i += 3) v.push_back(i);
        cases.push_back({"every third", 90, 5, v});
    }
    {
        std::vector<int> v = upTo(95);
        std::shuffle(v.begin(), v.end(), std::mt19937(11));
        cases.push_back({"shuffled", 90, 5, v});
    }
    // Few pairs: the walk itself, through the same class.
    cases.push_back({"sparse", 3, 40, upTo(43)});

    for (const Case& c : cases) {
        detail::ObjectPairCache ours;
        btHashedOverlappingPairCache theirs;
        Spheres a(ours), b(theirs);
        ours.Objects = &a.World.getCollisionObjectArray();
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
        for (int i = 0; i < c.Crowd + c.Apart; ++i) {
            btVector3 at = i < c.Crowd ? btVector3(jitter(rng), jitter(rng), jitter(rng))
                                       : btVector3(-80 + 3.5f * static_cast<float>(i - c.Crowd), 50, 0);
            a.Add(at);
            b.Add(at);
        }
        // Contacts made, so the pairs carry algorithms and manifolds that leave with them.
        a.World.performDiscreteCollisionDetection();
        b.World.performDiscreteCollisionDetection();
        ASSERT_EQ(a.Pairs().size(), static_cast<size_t>(c.Crowd * (c.Crowd - 1) / 2)) << c.Name;
        ASSERT_GT(a.Manifolds().size(), 0u) << c.Name;
        ASSERT_EQ(a.Pairs(), b.Pairs()) << c.Name;
        ASSERT_EQ(a.Manifolds(), b.Manifolds()) << c.Name;
        for (size_t k = 0; k < c.Order.size(); ++k) {
            a.Remove(c.Order[k]);
            b.Remove(c.Order[k]);
            for (const auto& p : a.Pairs()) {
                ASSERT_NE(p.first, c.Order[k]) << c.Name << " after " << k;
                ASSERT_NE(p.second, c.Order[k]) << c.Name << " after " << k;
            }
            ASSERT_EQ(a.Pairs(), b.Pairs()) << c.Name << " after " << k;
            ASSERT_EQ(a.Manifolds(), b.Manifolds()) << c.Name << " after " << k;
            // And the step after finds the same contacts.
            if (k % 10 == 0) {
                a.World.performDiscreteCollisionDetection();
                b.World.performDiscreteCollisionDetection();
                ASSERT_EQ(a.Manifolds(), b.Manifolds()) << c.Name << " stepped after " << k;
            }
        }
    }
}

}  // namespace
}  // namespace engine::test
