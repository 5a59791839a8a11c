// Collision layers, the order in which pairs that begin together are heard, and a world that is
// full.
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "tests/physics/Fixture.h"

using namespace engine;
using namespace engine::test;
using Names = std::vector<std::string>;

namespace {

PhysicsWorld& World(Scene& s) { return *s.System<PhysicsWorld>(); }

struct LayerCase {
    const char* Name;
    int LayerA, LayerB;
    bool TriggerA;
    std::vector<std::pair<int, int>> Ignored;
    bool Meet;
};

// Two overlapping spheres, a body and a static one (or a trigger), in the given layers.
TEST_F(PhysicsTest, IgnoredLayersNeverMeet) {
    const LayerCase cases[] = {
        {"default layers", 0, 0, false, {}, true},
        {"other layers, nothing ignored", 3, 5, false, {}, true},
        {"a layer ignoring itself", 3, 3, false, {{3, 3}}, false},
        {"two layers ignoring each other", 3, 5, false, {{3, 5}}, false},
        {"given the other way round", 3, 5, false, {{5, 3}}, false},
        {"a trigger in an ignored layer", 3, 5, true, {{3, 5}}, false},
        {"ignoring a third layer leaves the pair", 3, 5, true, {{3, 7}, {5, 5}}, true},
        {"the top layer", 31, 0, false, {{31, 0}}, false},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        for (auto [x, y] : c.Ignored) World(*scene).IgnoreLayerCollision(x, y);
        SceneObject& a = Object("a", {0, 1, 0});
        Sphere(a, 0.5f, c.TriggerA).SetLayer(c.LayerA);
        Body(a, false);
        ContactLog& la = Log(a);
        SceneObject& b = Object("b", {0.6f, 1, 0});
        Sphere(b, 0.5f).SetLayer(c.LayerB);
        ContactLog& lb = Log(b);
        scene->Load();
        Step(3);
        const size_t n = c.Meet ? 1 : 0;
        EXPECT_EQ((c.TriggerA ? la.Triggers : la.Collisions), Names(n, "b"));
        EXPECT_EQ((c.TriggerA ? lb.Triggers : lb.Collisions), Names(n, "a"));
        EXPECT_EQ(World(*scene).LayersMeet(c.LayerA, c.LayerB), c.Meet);
    }
}

// Changes made while two colliders overlap hold from the next step: a pair that is cut off and
// let meet again begins again, and a collider moved into an ignored layer stops meeting.
TEST_F(PhysicsTest, LayerChangesHoldForPairsAlreadyTouching) {
    SceneObject& a = Object("a", {0, 1, 0});
    SphereCollider& sa = Sphere(a, 0.5f, true);
    Body(a, false);
    ContactLog& la = Log(a);
    SceneObject& b = Object("b", {0.6f, 1, 0});
    Sphere(b, 0.5f);
    scene->Load();
    Step(2);
    ASSERT_EQ(la.Triggers, Names(1, "b"));

    World(*scene).IgnoreLayerCollision(0, 0);
    Step(2);
    World(*scene).IgnoreLayerCollision(0, 0, false);
    Step(2);
    EXPECT_EQ(la.Triggers, Names(2, "b")) << "cut off, then let meet: a new beginning";

    World(*scene).IgnoreLayerCollision(0, 4);
    sa.SetLayer(4);
    Step(2);
    sa.SetLayer(0);
    Step(2);
    EXPECT_EQ(la.Triggers, Names(3, "b")) << "out of the way in layer 4, then back";
}

TEST_F(PhysicsTest, RaysSeeEveryLayer) {
    World(*scene).IgnoreLayerCollision(6, 6);
    World(*scene).IgnoreLayerCollision(6, 0);
    SceneObject& wall = Object("wall", {0, 0, 5});
    Box(wall, {4, 4, 1}).SetLayer(6);
    scene->Load();
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
    EXPECT_EQ(&hit.Hit->GetSceneObject(), &wall);
}

TEST_F(PhysicsTest, LayersOutOfRangeAreRefused) {
    SceneObject& o = Object("o", {0, 0, 0});
    SphereCollider& s = Sphere(o, 0.5f);
    for (int bad : {-1, Collider::Layers, 1000}) {
        EXPECT_THROW(s.SetLayer(bad), std::out_of_range) << bad;
        EXPECT_THROW(World(*scene).IgnoreLayerCollision(bad, 0), std::out_of_range) << bad;
        EXPECT_THROW(World(*scene).IgnoreLayerCollision(0, bad), std::out_of_range) << bad;
        EXPECT_FALSE(World(*scene).LayersMeet(bad, 0)) << bad;
    }
    EXPECT_EQ(s.Layer(), 0);
    EXPECT_TRUE(World(*scene).LayersMeet(0, 0));
}

TEST_F(PhysicsTest, ACopyKeepsItsLayer) {
    SceneObject& o = Object("o", {0, 0, 0});
    Sphere(o, 0.5f).SetLayer(9);
    SceneObject& copy = scene->Instantiate(o, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(copy.GetComponent<SphereCollider>()->Layer(), 9);
}

// A pickup lands on two bodies in the same step. Whichever body entered the simulation first is
// heard first, in either order of making them and wherever they lie (the simulation itself would
// find them in the order its sorted bounds meet them); the pickup takes the first comer and
// switches itself off, so the other never gets it.
TEST_F(PhysicsTest, PairsBegunTogetherAreHeardInTheOrderTheirCollidersEntered) {
    struct Case {
        const char* Name;
        bool FirstOnTheLeft;  // where the first-made body lies
        bool SwapEntry;       // the second-made body enters the simulation first
    };
    const Case cases[] = {
        {"made and entered left then right", true, false},
        {"made and entered right then left", false, false},
        {"made left then right, entered the other way", true, true},
        {"made right then left, entered the other way", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        auto make = [&](const char* name, float x) -> SphereCollider& {
            SceneObject& o = Object(name, {x, 1, 0});
            SphereCollider& s = Sphere(o, 0.5f);
            Body(o, false);
            return s;
        };
        SphereCollider& first = make("first", c.FirstOnTheLeft ? -0.7f : 0.7f);
        make("second", c.FirstOnTheLeft ? 0.7f : -0.7f);
        SceneObject& pickup = Object("pickup", {0, 5, 0});
        Sphere(pickup, 0.5f, true);
        Body(pickup).SetKinematic(true);
        ContactLog& heard = Log(pickup);
        heard.OnContact = [](ContactLog& self, Collider&) { self.GetSceneObject().SetActive(false); };
        if (c.SwapEntry) first.SetEnabled(false);  // back in after the second: a later entry
        scene->Load();
        Step();
        if (c.SwapEntry) first.SetEnabled(true);
        Step();
        pickup.GetTransform().SetPosition({0, 1, 0});  // onto both at once
        Step();
        EXPECT_EQ(heard.Triggers, Names(1, c.SwapEntry ? "second" : "first"));
    }
}

// A world that is full leaves new objects out with an error instead of overflowing; what is in
// carries on, and room freed is room again. The real limit is the broadphase's; a lower one set
// on the world is the same rule, and quick to fill.
TEST_F(PhysicsTest, AFullWorldLeavesNewObjectsOut) {
    engine::Log::ResetOnce();
    World(*scene).SetCapacity(PhysicsWorld::MaxObjects + 1);
    EXPECT_EQ(World(*scene).Capacity(), PhysicsWorld::MaxObjects);
    World(*scene).SetCapacity(40);
    std::vector<SceneObject*> fillers;
    for (int i = 0; i < 40; ++i) {
        fillers.push_back(&Object("filler", glm::vec3(-100 + static_cast<float>(i))));
        Sphere(*fillers.back(), 0.1f);
    }
    SceneObject& ball = Object("ball", {0, 1, 0});
    Sphere(ball, 0.5f);
    Body(ball, false);
    ContactLog& log = Log(ball);
    SceneObject& wall = Object("wall", {0.6f, 1, 0});
    Sphere(wall, 0.5f);
    scene->Load();
    Step(2);
    EXPECT_TRUE(log.Collisions.empty()) << "the ball did not fit";
    bool told = false;
    for (const std::string& line : engine::Log::Captured()) told = told || line.find("most objects (40)") != std::string::npos;
    EXPECT_TRUE(told);

    for (int i = 0; i < 2; ++i) scene->Destroy(*fillers[static_cast<size_t>(i)]);  // room for two
    Step();
    ball.SetActive(false);  // out and in again: this time there is room
    ball.SetActive(true);
    wall.SetActive(false);
    wall.SetActive(true);
    Step(2);
    EXPECT_EQ(log.Collisions, Names(1, "wall"));
}

}  // namespace
