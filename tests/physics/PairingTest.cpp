// Which objects the broadphase pairs at all: a body with nothing solid pairs with nothing, and a
// body held at its height without gravity skips the floor layer until it falls.
#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "tests/physics/Fixture.h"

using namespace engine;
using namespace engine::test;

namespace {

constexpr int SightLayer = 3, FloorLayer = 4;

struct Pairing : PhysicsTest {
    // A bot's sight as the game builds it: a kinematic body of its own with one big trigger
    // sphere in the sight layer, which ignores itself.
    SceneObject& Sight(const std::string& name, glm::vec3 at) {
        SceneObject& o = Object(name, at);
        auto& r = o.AddComponent<Rigidbody>();
        r.SetKinematic(true);
        r.SetUseGravity(false);
        Sphere(o, 3, true).SetLayer(SightLayer);
        return o;
    }
    // A fighter's body: a capsule standing on y = 0, its height frozen, no gravity.
    Rigidbody& Walker(SceneObject& o) {
        auto& c = o.AddComponent<CapsuleCollider>();
        c.SetRadius(0.35f);
        c.SetHeight(1.8f);
        c.SetCenter({0, 0.9f, 0});
        Rigidbody& r = Body(o, false);
        r.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
                         RigidbodyConstraints::FreezeRotationZ);
        return r;
    }
    SceneObject& LayeredFloor() {
        SceneObject& f = Floor();
        f.GetComponent<BoxCollider>()->SetLayer(FloorLayer);
        return f;
    }
};

}  // namespace

// Two sights overlapping each other and a fighter: the sights ignore each other by layer, and
// their empty bodies have nothing to touch with, so the only pairs are each sight with the
// fighter, and each sight still hears it. A dynamic body with no solid collider still moves.
TEST_F(Pairing, ABodyWithNothingSolidPairsWithNothing) {
    PhysicsWorld& world = *PhysicsWorld::Find();
    world.IgnoreLayerCollision(SightLayer, SightLayer);
    SceneObject& a = Sight("sight a", {0, 0, 0});
    SceneObject& b = Sight("sight b", {1, 0, 0});
    ContactLog& la = Log(a);
    ContactLog& lb = Log(b);
    SceneObject& fighter = Object("fighter", {0.5f, 0, 1});
    Box(fighter, {0.5f, 1, 0.5f});
    auto& fr = fighter.AddComponent<Rigidbody>();
    fr.SetKinematic(true);
    SceneObject& ghost = Object("ghost", {5, 10, 5});
    Sphere(ghost, 0.5f, true);
    Body(ghost);  // dynamic, gravity on, only a trigger
    scene->Load();
    Step(3);
    EXPECT_EQ(world.PairCount(), 2u) << "sight a with the fighter and sight b with the fighter, nothing else";
    EXPECT_EQ(la.Triggers, std::vector<std::string>{"fighter"});
    EXPECT_EQ(lb.Triggers, std::vector<std::string>{"fighter"});
    EXPECT_LT(ghost.GetTransform().Position().y, 10.0f) << "still falls under gravity";
    // Moving one sight over the other changes nothing.
    b.GetTransform().SetPosition({0.2f, 0, 0.1f});
    Step(2);
    EXPECT_EQ(world.PairCount(), 2u);
}

// A walker standing on the floor never meets it: no pair, no contact report. Once it falls
// (gravity on, height free) it meets the floor from the next step, hears it, and stands on it.
// A dropped body with gravity meets the floor layer as always.
TEST_F(Pairing, AWalkerMeetsTheFloorOnlyOnceItFalls) {
    PhysicsWorld& world = *PhysicsWorld::Find();
    world.SetFloorLayer(FloorLayer);
    LayeredFloor();
    SceneObject& w = Object("walker", {0, 0, 0});
    Rigidbody& r = Walker(w);
    ContactLog& log = Log(w);
    SceneObject& box = Object("box", {3, 0.3f, 0});
    Box(box, {0.4f, 0.4f, 0.4f});
    Body(box);
    ContactLog& boxLog = Log(box);
    scene->Load();
    Step(20);
    EXPECT_TRUE(log.Collisions.empty()) << "standing: the floor is not met";
    EXPECT_EQ(world.PairCount(), 1u) << "only the box with the floor";
    EXPECT_EQ(boxLog.Collisions, std::vector<std::string>{"floor"});

    r.SetUseGravity(true);
    r.SetConstraints(r.Constraints() & ~RigidbodyConstraints::FreezePositionY);
    w.GetTransform().SetPosition({0, 0.3f, 0});  // drops onto the floor
    Step(60);
    EXPECT_EQ(log.Collisions, std::vector<std::string>{"floor"});
    EXPECT_NEAR(w.GetTransform().Position().y, 0, 0.01f) << "stands on the floor once it meets it";

    EXPECT_THROW(world.SetFloorLayer(32), std::out_of_range);
    world.SetFloorLayer(-1);
    EXPECT_EQ(world.FloorLayer(), -1);
}
