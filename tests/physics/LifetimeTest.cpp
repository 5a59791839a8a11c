// Leaving the simulation from inside a contact hook: whatever way a body or collider goes (and
// whichever side of a fast pair it is on), nothing the world still walks may refer to it. A fast
// body leaves a swept look-ahead contact behind after its step; that is the reference that used
// to outlive what it pointed at.
#include <functional>

#include "engine/core/SceneObject.h"
#include "tests/physics/Fixture.h"

using namespace engine;
using namespace engine::test;

namespace {

struct LeaveCase {
    const char* Name;
    std::function<void(SceneObject& self)> Leave;
};

const LeaveCase Ways[] = {
    {"collider disabled", [](SceneObject& o) { o.GetComponent<Collider>()->SetEnabled(false); }},
    {"body disabled", [](SceneObject& o) { o.GetComponent<Rigidbody>()->SetEnabled(false); }},
    {"object deactivated", [](SceneObject& o) { o.SetActive(false); }},
    {"parent deactivated", [](SceneObject& o) { o.Parent()->SetActive(false); }},
    {"object destroyed", [](SceneObject& o) { Destroy(o); }},
    {"parent destroyed", [](SceneObject& o) { Destroy(*o.Parent()); }},
    {"collider destroyed", [](SceneObject& o) { Destroy(*o.GetComponent<Collider>()); }},
    {"body destroyed", [](SceneObject& o) { Destroy(*o.GetComponent<Rigidbody>()); }},
    {"shape replaced", [](SceneObject& o) { static_cast<SphereCollider*>(o.GetComponent<Collider>())->SetRadius(0.3f); }},
    {"collider becomes a trigger", [](SceneObject& o) { o.GetComponent<Collider>()->SetTrigger(true); }},
    {"body turned kinematic", [](SceneObject& o) { o.GetComponent<Rigidbody>()->SetKinematic(true); }},
};

class LifetimeTest : public PhysicsTest {
protected:
    // A fast projectile thrown at a body at rest, each under a parent of its own. Returns the
    // contact logs of (projectile, target).
    std::pair<ContactLog*, ContactLog*> Throw() {
        SceneObject& pp = Object("projectile root", {0, 1, 0});
        SceneObject& p = Object("projectile", {-3, 0, 0}, &pp);
        Sphere(p, 0.2f);
        Body(p, false).SetVelocity({60, 0, 0});  // 1.2 per step: far more than its own size
        SceneObject& tp = Object("target root", {0, 1, 0});
        SceneObject& t = Object("target", {0, 0, 0}, &tp);
        Sphere(t, 0.5f);
        Body(t, false);
        return {&Log(p), &Log(t)};
    }
};

TEST_F(LifetimeTest, LeavingInsideAContactHookLeavesNothingBehind) {
    for (const LeaveCase& way : Ways)
        for (bool projectileLeaves : {false, true}) {
            SCOPED_TRACE(std::string(way.Name) + (projectileLeaves ? " (the fast side)" : " (the side hit)"));
            Fresh();
            auto [projectile, target] = Throw();
            ContactLog* leaver = projectileLeaves ? projectile : target;
            size_t lookAheadAtHit = 0;
            int hits = 0;
            leaver->OnContact = [&](ContactLog& self, Collider&) {
                if (hits++) return;
                lookAheadAtHit = PhysicsWorld::Find()->LookAheadContacts();
                way.Leave(self.GetSceneObject());
            };
            scene->Load();
            for (int i = 0; i < 12; ++i) {
                Step();
                ASSERT_EQ(PhysicsWorld::Find()->DanglingContacts(), 0u) << "after step " << i;
            }
            EXPECT_GE(hits, 1);  // a body switched off leaves its collider behind as a static one
            // The fixture is only worth something if the hit left a look-ahead contact behind.
            EXPECT_GT(lookAheadAtHit, 0u);
            EXPECT_GT(PhysicsWorld::Find()->LookAheadsDropped(), 0u);
        }
}

TEST_F(LifetimeTest, ObjectsDestroyedInAHookTakeNoFurtherPartThisFrame) {
    // A destruction request takes the object out of the simulation at once: a second body
    // arriving in a later step of the same frame neither collides with it nor reports it.
    SceneObject& wall = Object("wall", {0, 1, 0});
    Box(wall, {0.2f, 4, 4});
    // Two lanes, so the second body cannot meet the first.
    SceneObject& first = Object("first", {-0.6f, 1, -1});
    Sphere(first, 0.3f);
    Body(first, false).SetVelocity({10, 0, 0});
    SceneObject& second = Object("second", {-1.2f, 1, 1});
    Sphere(second, 0.3f);
    Body(second, false).SetVelocity({10, 0, 0});
    ContactLog& wallLog = Log(wall);
    ContactLog& secondLog = Log(second);
    wallLog.OnContact = [&](ContactLog& self, Collider& other) {
        if (&other.GetSceneObject() == &first) Destroy(self.GetSceneObject());
    };
    scene->Load();
    // Both arrive within one long frame (six steps): the wall goes with the first hit, so the
    // second (which the wall would stop at x = -0.4) carries on to x = 0.
    scene->Frame(6 * Time::FixedDeltaTime);
    EXPECT_TRUE(secondLog.Collisions.empty());
    EXPECT_GT(second.GetTransform().Position().x, -0.2f) << "the second body passed where the wall was";
    EXPECT_EQ(PhysicsWorld::Find()->DanglingContacts(), 0u);
}

TEST_F(LifetimeTest, AnObjectMovedOutOfADyingParentTakesPartAgain) {
    // A saw packed on a fighter goes back to its pool in the frame its level is destroyed: it
    // leaves the simulation at the request, and comes back once it is no longer going.
    SceneObject& level = Object("level", {0, 0, 0});
    SceneObject& saw = Object("saw", {0, 1, 0}, &level);
    Sphere(saw, 0.5f, true);
    Body(saw).SetKinematic(true);
    ContactLog& sawLog = Log(saw);
    SceneObject& pool = Object("pool", {0, 0, 0});
    SceneObject& visitor = Object("visitor", {5, 1, 0});
    Sphere(visitor, 0.3f);
    Body(visitor).SetKinematic(true);
    scene->Load();
    Step();
    Destroy(level);
    saw.GetTransform().SetParent(&pool.GetTransform(), true);
    Step();
    ASSERT_TRUE(Ref<SceneObject>(&saw)) << "the saw escaped its parent's destruction";
    visitor.GetTransform().SetPosition({0, 1, 0});
    Step(3);
    EXPECT_EQ(sawLog.Triggers, std::vector<std::string>{"visitor"});
    EXPECT_EQ(PhysicsWorld::Find()->DanglingContacts(), 0u);
}

}  // namespace
