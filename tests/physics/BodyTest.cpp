// Motion: forces, freezes, gravity, kinematic bodies, Transform sync both ways, shapes.
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/Mesh.h"
#include "engine/core/SceneObject.h"
#include "tests/physics/Fixture.h"
#include "engine/systems/DefaultSystems.h"

using namespace engine;
using namespace engine::test;

namespace {

// Builds small scenes from the fixture's helpers, loads them, advances them by fixed steps and
// compares the motion with values worked out by hand. Most tests follow one order: objects,
// colliders and bodies first, then Load, which brings them into the physics world, then forces or
// velocities, then Step. Dt is the length of one such step, 0.02 s, and nearly all expected
// numbers are built from it. Exact comparison is used where nothing may move at all, a tolerance
// where the solver does arithmetic.
constexpr float Dt = Time::FixedDeltaTime;

// The tolerance holds for each axis by itself, not for the distance between the two points.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// A weightless sphere in empty space, so nothing but the push moves it.
struct FreeBody : PhysicsTest {
    // Angular drag is set to 0 so that a spin, once given, holds. It loads the scene itself, so a
    // test that needs a second body calls Fresh first.
    Rigidbody& Make(float mass = 1, float radius = 0.5f) {
        SceneObject& o = Object("free", {0, 5, 0});
        Sphere(o, radius);
        Rigidbody& r = Body(o, false, mass);
        r.SetAngularDrag(0);
        scene->Load();
        return r;
    }
};

struct ForceCase {
    const char* Name;
    ForceMode Mode;
    float Mass;
    glm::vec3 Force;
    glm::vec3 Expected;  // velocity after one step
};

// With a step of 0.02 s, a force of 100 on mass 2 gives 50 m/s² and so 1 m/s after one step, while
// an impulse of 6 on the same mass gives 3 m/s at once, whatever the step.
TEST_F(FreeBody, EachForceModeChangesVelocityOnceByItsRule) {
    const ForceCase cases[] = {
        {"continuous force, F/m per second", ForceMode::Force, 2, {100, 0, 0}, {100 / 2.0f * Dt, 0, 0}},
        {"continuous force on unit mass", ForceMode::Force, 1, {0, 0, 250}, {0, 0, 250 * Dt}},
        {"acceleration ignores mass", ForceMode::Acceleration, 4, {0, 10, 0}, {0, 10 * Dt, 0}},
        {"impulse, F/m at once", ForceMode::Impulse, 2, {6, 0, 0}, {3, 0, 0}},
        {"velocity change ignores mass", ForceMode::VelocityChange, 5, {0, 0, -2}, {0, 0, -2}},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new scene for each case, as Make loads the one it builds in.
        Fresh();
        Rigidbody& r = Make(c.Mass);
        r.AddForce(c.Force, c.Mode);
        Step();
        ExpectNear(r.Velocity(), c.Expected, 1e-4f);
        Step(3);  // nothing more was added: the velocity holds
        ExpectNear(r.Velocity(), c.Expected, 1e-4f);
    }
}

TEST_F(FreeBody, ContinuousTorqueActsForOneStepThroughTheInertia) {
    Rigidbody& r = Make(2, 0.5f);
    r.AddTorque({0, 1, 0});
    Step();
    // 2/5 · m · r² = 0.4 · 2 · 0.25 = 0.2, so a torque of 1 gives 5 rad/s², or 0.1 rad/s after one
    // step.
    const float inertia = 0.4f * 2 * 0.5f * 0.5f;  // solid sphere
    ExpectNear(r.AngularVelocity(), {0, 1 / inertia * Dt, 0}, 1e-4f);
    // The torque was used up by the first step, and with no angular drag the spin stays as it was.
    Step(2);
    ExpectNear(r.AngularVelocity(), {0, 1 / inertia * Dt, 0}, 1e-4f);
}

TEST_F(FreeBody, RelativeForceAndTorqueUseTheBodysOwnAxes) {
    Rigidbody& r = Make(1, 0.5f);
    // A quarter turn to the right: forward (+Z) now points along +X, right (+X) along -Z.
    r.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    // The turn was made on the Transform after loading, and it has to count for pushes added
    // before the next step.
    r.AddRelativeForce({0, 0, 10});
    r.AddRelativeTorque({1, 0, 0});
    Step();
    // The push along the body's forward axis comes out along world +X: 10 · 0.02 = 0.2 m/s.
    ExpectNear(r.Velocity(), {10 * Dt, 0, 0}, 1e-4f);
    glm::vec3 w = r.AngularVelocity();
    EXPECT_NEAR(w.x, 0, 1e-4f);
    // A torque about the body's right axis is one about world -Z; only its sign is checked.
    EXPECT_LT(w.z, -1e-3f);
}

TEST_F(FreeBody, DragDividesVelocityByOnePlusDragTimesStep) {
    Rigidbody& r = Make();
    r.SetDrag(2);
    r.SetVelocity({10, 0, 0});
    Step();
    // 10 / 1.04 is about 9.615. The simpler rule 10 · (1 - 0.04) gives 9.6, which the tolerance is
    // tight enough to tell apart.
    EXPECT_NEAR(r.Velocity().x, 10 / (1 + 2 * Dt), 1e-3f);
}

struct FreezeCase {
    const char* Name;
    RigidbodyConstraints Freeze;
    bool Gravity;
    glm::vec3 Velocity;  // set at the start
    glm::vec3 Torque;    // added every step
    // True means the axis must not change at all, either because it is frozen or because nothing
    // acts on it. In the first case z is not frozen, yet counts as held.
    glm::bvec3 PositionHeld, SpinHeld;
};

TEST_F(PhysicsTest, FreezesHoldTheirAxesAndLeaveTheOthersFree) {
    const FreezeCase cases[] = {
        {"height under gravity", RigidbodyConstraints::FreezePositionY, true, {1, 0, 0}, {0, 0, 0},
         {false, true, true}, {true, true, true}},
        {"all rotation under torque", RigidbodyConstraints::FreezeRotation, false, {0, 0, 0}, {3, 3, 3},
         {true, true, true}, {true, true, true}},
        {"yaw only", RigidbodyConstraints::FreezeRotationY, false, {0, 0, 0}, {3, 3, 0},
         {true, true, true}, {false, true, true}},
        {"height and all rotation, as fighters stand", RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation,
         true, {0, 0, 2}, {0, 5, 0}, {true, true, false}, {true, true, true}},
    };
    for (const FreezeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        SceneObject& o = Object("o", {0, 3, 0});
        Sphere(o, 0.5f);
        Rigidbody& r = Body(o, c.Gravity);
        r.SetConstraints(c.Freeze);
        scene->Load();
        r.SetVelocity(c.Velocity);
        const glm::vec3 p0 = o.GetTransform().Position();
        for (int i = 0; i < 25; ++i) {
            // Added anew in each pass, because a continuous torque acts for one step only.
            r.AddTorque(c.Torque);
            Step();
        }
        const glm::vec3 p = o.GetTransform().Position();
        const glm::vec3 w = r.AngularVelocity();
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(axis);
            // Held means equal to the last bit, so even a slow drift fails. A free axis has to
            // show clear motion: 1 m/s over 25 steps is 0.5 m.
            if (c.PositionHeld[axis]) { EXPECT_EQ(p[axis], p0[axis]); }
            else EXPECT_GT(std::abs(p[axis] - p0[axis]), 0.1f);
            if (c.SpinHeld[axis]) { EXPECT_EQ(w[axis], 0.0f); }
            else EXPECT_GT(std::abs(w[axis]), 0.1f);
        }
        if (c.SpinHeld == glm::bvec3(true)) {
            glm::quat q = o.GetTransform().Rotation();
            // A quaternion and its negative are the same rotation, hence the absolute value of the
            // dot product with the identity.
            EXPECT_NEAR(std::abs(glm::dot(q, glm::quat(1, 0, 0, 0))), 1.0f, 1e-6f);
        }
    }
}

TEST_F(PhysicsTest, LiftingTheHeightFreezeMidFlightLetsGravityIn) {
    SceneObject& o = Object("fighter", {0, 1, 0});
    Sphere(o, 0.5f);
    Rigidbody& r = Body(o, false);
    r.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    scene->Load();
    Step(10);
    EXPECT_EQ(o.GetTransform().Position().y, 1.0f);
    // What the arena edge does to a fighter: gravity on, height freeze off, the rest kept.
    r.SetUseGravity(true);
    // Clears the one flag and keeps the rest, so the body falls without starting to tumble.
    r.SetConstraints(r.Constraints() & ~RigidbodyConstraints::FreezePositionY);
    EXPECT_EQ(r.Constraints(), RigidbodyConstraints::FreezeRotation);
    Step();
    // One step of gravity, about -0.196 m/s: nothing was stored up while the height was frozen.
    EXPECT_NEAR(r.Velocity().y, -9.81f * Dt, 1e-4f);
    Step(10);
    EXPECT_LT(o.GetTransform().Position().y, 0.9f);
}

TEST_F(PhysicsTest, GravitySwitchedOnMidFlightMakesAFloatingBodyFall) {
    SceneObject& o = Object("o", {0, 4, 0});
    Sphere(o, 0.5f);
    Rigidbody& r = Body(o, false);
    scene->Load();
    Step(20);
    EXPECT_EQ(o.GetTransform().Position().y, 4.0f);
    EXPECT_EQ(r.Velocity().y, 0.0f);
    r.SetUseGravity(true);
    Step();
    EXPECT_NEAR(r.Velocity().y, -9.81f * Dt, 1e-4f);
    Step(24);  // half a second of fall in all
    // The formula gives a fall of 1.23 m. Summing it over 25 separate steps differs by about 0.05
    // m, which the tolerance covers.
    EXPECT_NEAR(o.GetTransform().Position().y, 4 - 0.5f * 9.81f * 0.25f, 0.1f);
    r.SetUseGravity(false);
    glm::vec3 v = r.Velocity();
    Step(5);
    ExpectNear(r.Velocity(), v, 1e-4f);  // and off again: it coasts
}

TEST_F(PhysicsTest, KinematicBodyIgnoresForcesFollowsItsTransformAndPushes) {
    SceneObject& k = Object("pusher", {0, 0.5f, 0});
    Sphere(k, 0.5f);
    Rigidbody& kr = Body(k, true);
    // The body was made with gravity on, so the exact height check below shows that a kinematic
    // body ignores that as well.
    kr.SetKinematic(true);
    SceneObject& d = Object("pushed", {2.5f, 0.5f, 0});
    Sphere(d, 0.5f);
    Rigidbody& dr = Body(d, false);
    dr.SetConstraints(RigidbodyConstraints::FreezePositionY);
    ContactLog& log = Log(k);
    scene->Load();
    for (int i = 0; i < 10; ++i) {
        kr.AddForce({0, 1000, 0});
        kr.AddTorque({50, 0, 0}, ForceMode::Impulse);
        Step();
    }
    EXPECT_EQ(k.GetTransform().Position(), glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(kr.Velocity(), glm::vec3(0));
    // Game code drives it into the dynamic body, 5 cm a step.
    for (int i = 1; i <= 30; ++i) {
        // The radii add up to 1, so the pushed sphere at 2.5 is met when the pusher gets to 1.5,
        // which is where the thirtieth step puts it. A shorter run would leave a gap.
        k.GetTransform().SetPosition({0.05f * i, 0.5f, 0});
        Step();
        EXPECT_EQ(k.GetTransform().Position(), glm::vec3(0.05f * i, 0.5f, 0));
    }
    // Nobody set this velocity: it comes from the Transform's motion, 0.05 m in 0.02 s, which is
    // 2.5 m/s.
    EXPECT_NEAR(kr.Velocity().x, 0.05f / Dt, 1e-2f);  // the motion it pushes with
    EXPECT_GT(d.GetTransform().Position().x, 2.5f);
    EXPECT_GT(dr.Velocity().x, 0.5f);
    EXPECT_EQ(log.Collisions, (std::vector<std::string>{"pushed"}));
}

TEST_F(PhysicsTest, SwitchingToKinematicStopsTheBody) {
    SceneObject& o = Object("o", {0, 5, 0});
    Sphere(o, 0.5f);
    Rigidbody& r = Body(o);
    scene->Load();
    Step(10);
    // Ten steps of gravity make about -1.96 m/s. Without real speed here, the stop below would
    // prove nothing.
    ASSERT_LT(r.Velocity().y, -1);
    r.SetKinematic(true);
    glm::vec3 p = o.GetTransform().Position();
    Step(10);
    EXPECT_EQ(o.GetTransform().Position(), p);
    r.SetKinematic(false);
    Step(10);
    // Gravity takes hold again once the body is dynamic.
    EXPECT_LT(o.GetTransform().Position().y, p.y);
}

TEST_F(PhysicsTest, TransformMovedByGameCodeIsPushedAndVelocityKept) {
    SceneObject& o = Object("o", {0, 0, 0});
    Sphere(o, 0.5f);
    Rigidbody& r = Body(o, false);
    scene->Load();
    r.SetVelocity({1, 0, 0});
    Step(5);
    ExpectNear(o.GetTransform().Position(), {5 * Dt, 0, 0}, 1e-4f);
    o.GetTransform().SetPosition({10, 2, 0});
    o.GetTransform().SetRotation(glm::angleAxis(1.0f, glm::vec3(0, 0, 1)));
    Step();
    // The step starts from the new place and adds one step of the old velocity: 10 + 0.02.
    ExpectNear(o.GetTransform().Position(), {10 + Dt, 2, 0}, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(o.GetTransform().Rotation(), glm::angleAxis(1.0f, glm::vec3(0, 0, 1)))), 1, 1e-5f);
    ExpectNear(r.Velocity(), {1, 0, 0}, 1e-5f);
}

TEST_F(PhysicsTest, VelocitySetBeforeTheBodyEntersIsKept) {
    SceneObject& o = Object("o", {0, 0, 0});
    Sphere(o, 0.5f);
    Rigidbody& r = Body(o, false);
    r.SetVelocity({0, 0, 3});
    // The velocity can be read back before there is a body in the world to hold it.
    EXPECT_EQ(r.Velocity(), glm::vec3(0, 0, 3));
    scene->Load();
    Step(10);
    // 3 m/s over ten steps is 0.6 m.
    ExpectNear(o.GetTransform().Position(), {0, 0, 3 * 10 * Dt}, 1e-4f);
}

TEST_F(PhysicsTest, FastSphereDoesNotTunnelThroughAThinPlate) {
    SceneObject& plate = Object("plate", {0, 0, 0});
    Box(plate, {10, 0.05f, 10});
    SceneObject& ball = Object("ball", {0, 5, 0});
    Sphere(ball, 0.25f);
    Rigidbody& r = Body(ball);
    ContactLog& log = Log(ball);
    scene->Load();
    r.SetVelocity({0, -200, 0});  // 4 m a step against a 5 cm plate
    Step(30);
    // Resting on the plate puts the centre at half its thickness plus the radius, 0.275; 0.05 of
    // that is allowed for sinking in. The upper bound rules out a high bounce.
    EXPECT_GT(ball.GetTransform().Position().y, 0.025f + 0.25f - 0.05f);
    EXPECT_LT(ball.GetTransform().Position().y, 1.0f);
    EXPECT_EQ(log.Collisions, (std::vector<std::string>{"plate"}));
}

TEST_F(PhysicsTest, FastSphereAcrossAThinWallSideways) {
    SceneObject& wall = Object("wall", {0, 0, 0});
    Box(wall, {0.05f, 10, 10});
    SceneObject& ball = Object("ball", {-6, 0, 0});
    Sphere(ball, 0.25f);
    Rigidbody& r = Body(ball, false);
    scene->Load();
    r.SetVelocity({200, 0, 0});
    // At 4 m a step the ball would be 34 m past the wall by now if nothing stopped it.
    Step(10);
    EXPECT_LT(ball.GetTransform().Position().x, 0);
}

TEST_F(PhysicsTest, ColliderScaleFollowsTheLossyScale) {
    Floor();
    SceneObject& parent = Object("parent", {0, 3, 0});
    parent.GetTransform().SetLocalScale(glm::vec3(2));
    // The ball's own scale is left alone, so its size in the world comes from the parent's.
    SceneObject& ball = Object("ball", {0, 0, 0}, &parent);
    Sphere(ball, 0.5f);
    Body(ball);
    scene->Load();
    Step(150);
    EXPECT_NEAR(ball.GetTransform().Position().y, 1.0f, 0.03f);  // radius 0.5 × 2
    for (int i = 1; i <= 20; ++i) {  // grows, as fighters do: the shape follows
        // Goes from 2.05 up to 3 in small steps, and the ball ends with a radius of 0.5 · 3 = 1.5,
        // resting at that height.
        parent.GetTransform().SetLocalScale(glm::vec3(2 + 0.05f * i));
        Step();
    }
    Step(100);
    EXPECT_NEAR(ball.GetTransform().Position().y, 1.5f, 0.03f);
}

TEST_F(PhysicsTest, ChildCollidersMakeOneBodyCentredBetweenThem) {
    Floor();
    SceneObject& b = Object("dumbbell", {0, 2, 0});
    // The body's own object has no collider; the two spheres below it supply the shape.
    Rigidbody& r = Body(b);
    Sphere(Object("left", {-1, 0, 0}, &b), 0.5f);
    Sphere(Object("right", {1, 0, 0}, &b), 0.5f);
    scene->Load();
    Step(150);
    ExpectNear(b.GetTransform().Position(), {0, 0.5f, 0}, 0.03f);
    // Equal spheres at -1 and 1 balance at the object's origin.
    ExpectNear(r.WorldCenterOfMass(), b.GetTransform().Position(), 1e-3f);
    EXPECT_NEAR(std::abs(glm::dot(b.GetTransform().Rotation(), glm::quat(1, 0, 0, 0))), 1, 1e-3f);
}

TEST_F(PhysicsTest, StaticColliderReparentedUnderABodyBecomesPartOfIt) {
    SceneObject& part = Object("part", {0, 5, 0});
    Sphere(part, 0.5f);
    SceneObject& b = Object("body", {3, 5, 0});
    Sphere(b, 0.5f);
    Body(b);
    scene->Load();
    Step(5);
    EXPECT_EQ(part.GetTransform().Position().y, 5.0f);  // static: stays
    // Reparenting keeps the part's place in the world, 3 to the left of the body, and from then on
    // it falls with the body.
    part.GetTransform().SetParent(&b.GetTransform());
    Step(20);
    // 20 steps are 0.4 s, a fall of about 0.8 m.
    EXPECT_LT(part.GetTransform().Position().y, 4.5f);
    EXPECT_NEAR(part.GetTransform().Position().x, b.GetTransform().Position().x - 3, 1e-3f);
}

// What a cut does to each half: hull collider, then a fresh body, then a push and a spin in the
// half's own axes, all on an object made after the scene loaded.
TEST_F(PhysicsTest, CutHalfWithHullColliderTumblesAboutItsOwnCentre) {
    scene->Load();
    Step();
    SceneObject& half = scene->CreateObject("half");
    half.GetTransform().SetPosition({0, 10, 0});
    std::vector<glm::vec3> corners;
    // The bits of i choose the corner: bit 0 picks x, bit 1 picks y from 1 or 2, bit 2 picks z.
    // For i = 5 that is (1, 1, 1). The result is a unit cube that starts one unit above the
    // object's origin.
    for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? 1.0f : 0.0f, i & 2 ? 2.0f : 1.0f, i & 4 ? 1.0f : 0.0f});
    half.AddComponent<MeshCollider>().SetConvexPoints(corners);
    Rigidbody& r = half.AddComponent<Rigidbody>();
    r.SetUseGravity(false);
    r.AddRelativeForce(glm::vec3(1, 1, 1) * 50.0f);
    r.AddRelativeTorque(glm::vec3(1, 1, 1) * 5.0f);
    Step();
    // 50 · 0.02 = 1 m/s on each axis, for a body whose mass was never set.
    ExpectNear(r.Velocity(), glm::vec3(50 * Dt), 1e-4f);
    EXPECT_GT(glm::length(r.AngularVelocity()), 0.1f);
    // The centre of mass is the hull's centre, not the object's origin.
    glm::vec3 com = r.WorldCenterOfMass();
    // The cube's middle is (0.5, 1.5, 0.5) from the origin at height 10, hence 11.5; the step just
    // taken adds 1 m/s · 0.02 s = 0.02.
    ExpectNear(com, glm::vec3(0.5f, 11.5f, 0.5f) + glm::vec3(50 * Dt * Dt), 0.02f);
    Step(10);
    // The centre of mass goes on in a straight line, 0.2 on each axis in ten steps, while the half
    // spins around it.
    ExpectNear(r.WorldCenterOfMass(), com + glm::vec3(50 * Dt * Dt * 10), 0.02f);
}

TEST_F(PhysicsTest, MeshColliderKeepsABoundedHull) {
    Mesh ball;
    // 31 rings of 30 points on the unit sphere, 930 in all. The first and last ring each fall on a
    // pole, so the hull also has to cope with duplicates.
    for (int i = 0; i <= 30; ++i)
        for (int j = 0; j < 30; ++j) {
            float th = glm::pi<float>() * i / 30, ph = 2 * glm::pi<float>() * j / 30;
            ball.Positions.push_back({std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)});
        }
    ball.Positions.push_back({0, 0, 0});  // an inner point has no place on a hull
    SceneObject& o = Object("mesh", {0, 0, 0});
    auto& m = o.AddComponent<MeshCollider>();
    m.SetMesh(ball);
    EXPECT_LE(m.Points().size(), MeshCollider::MaxPoints);
    EXPECT_GE(m.Points().size(), 20u);
    // Length 1 for each kept point shows that the centre was dropped and that the hull uses points
    // of the surface itself.
    for (glm::vec3 p : m.Points()) { EXPECT_NEAR(glm::length(p), 1, 1e-3f); }
    scene->Load();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10, hit));
    EXPECT_EQ(hit.Hit, &m);
    // The sphere's near side is 4 away. The hull has flat faces between its points and can lie a
    // little deeper, which the wide tolerance allows.
    EXPECT_NEAR(hit.Distance, 4, 0.15f);
}

TEST_F(PhysicsTest, CapsuleDirectionAndHeightShapeTheBody) {
    Floor();
    // Directions 0, 1 and 2 are x, y and z. The height of 2 includes the round ends, so the
    // upright capsule rests at half of it, 1.0, and the lying ones at their radius, 0.25.
    struct Case { int Direction; float RestHeight; } cases[] = {{0, 0.25f}, {1, 1.0f}, {2, 0.25f}};
    for (auto c : cases) {
        // Three metres apart, so the capsules do not touch one another.
        SceneObject& o = Object("capsule", {c.Direction * 3.0f, 3, 0});
        auto& cap = o.AddComponent<CapsuleCollider>();
        cap.SetRadius(0.25f);
        cap.SetHeight(2);
        cap.SetDirection(c.Direction);
        // Keeps the upright capsule from toppling, which would change its rest height.
        Body(o).SetConstraints(RigidbodyConstraints::FreezeRotation);
    }
    scene->Load();
    Step(150);
    std::vector<float> heights;
    for (auto& root : scene->Roots())
        if (root->Name() == "capsule") heights.push_back(root->GetTransform().Position().y);
    ASSERT_EQ(heights.size(), 3u);
    // Heights and cases are paired by position, which counts on the roots being listed in the
    // order they were made.
    for (size_t i = 0; i < 3; ++i) { EXPECT_NEAR(heights[i], cases[i].RestHeight, 0.03f) << "axis " << i; }
}

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderThatTakesPart) {
    Floor();
    SceneObject& zone = Object("zone", {0, 2, 0});
    auto& trigger = Box(zone, {2, 1, 2}, true);
    SceneObject& crate = Object("crate", {0, 1, 0});
    auto& crateBox = Box(crate, {1, 1, 1});
    crateBox.SetEnabled(false);
    scene->Load();
    RaycastHit hit;
    // The direction is not of unit length on purpose: the distance still comes back in world
    // units. The zone's top is at 2.5, so from 10 that is 7.5, not half as much.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -2, 0}, 20, hit));
    EXPECT_EQ(hit.Hit, &trigger);
    EXPECT_NEAR(hit.Distance, 7.5f, 1e-3f);
    ExpectNear(hit.Normal, {0, 1, 0}, 1e-4f);
    // The last argument leaves triggers out. The crate is disabled, so the ray passes both and
    // gets to the floor.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit, false));
    EXPECT_EQ(hit.Hit->GetSceneObject().Name(), "floor");
    EXPECT_NEAR(hit.Point.y, 0, 1e-3f);
    crateBox.SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit, false));
    EXPECT_EQ(hit.Hit, &crateBox);
    // From 10 a ray of length 5 ends at height 5, well above the crate's top at 1.5.
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 5, hit, false));  // too short
}

TEST_F(PhysicsTest, EachSceneGetsItsOwnWorldAndItGoesWithTheScene) {
    SceneObject& o = Object("o", {0, 5, 0});
    Sphere(o, 0.5f);
    Body(o);
    scene->Load();
    Step();
    ASSERT_NE(PhysicsWorld::Find(), nullptr);
    // The world is looked up again each time and not kept in a variable, since it dies with its
    // scene.
    EXPECT_EQ(PhysicsWorld::Find()->BodyCount(), 1u);
    scene.reset();
    EXPECT_EQ(PhysicsWorld::Find(), nullptr);
    scene.reset();  // one scene at a time: the old one goes before the new one is made
    scene = std::make_unique<Scene>();
    engine::DefaultSystems(*scene);
    ASSERT_NE(PhysicsWorld::Find(), nullptr);  // a fresh one, made with the scene
    EXPECT_EQ(PhysicsWorld::Find()->BodyCount(), 0u);
    SceneObject& again = Object("again", {0, 5, 0});
    Sphere(again, 0.5f);
    Body(again);
    scene->Load();
    EXPECT_EQ(PhysicsWorld::Find()->BodyCount(), 1u);
    Step(10);  // the new world is stepped by the new scene
    EXPECT_LT(again.GetTransform().Position().y, 5.0f);
}

TEST_F(PhysicsTest, DestroyedAndDisabledComponentsLeaveTheWorld) {
    SceneObject& a = Object("a", {0, 0, 0});
    Sphere(a, 0.5f);
    Rigidbody& r = Body(a);
    SceneObject& b = Object("b", {5, 0, 0});
    auto& bs = Sphere(b, 0.5f);
    scene->Load();
    PhysicsWorld* w = PhysicsWorld::Find();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->BodyCount(), 1u);
    // One collider belongs to the body, the other stands alone and static.
    EXPECT_EQ(w->ColliderCount(), 2u);
    bs.SetEnabled(false);
    r.SetEnabled(false);
    // Both switches act at once, without a step. Turning off the body leaves its sphere in the
    // world, so one collider is still counted.
    EXPECT_EQ(w->BodyCount(), 0u);
    EXPECT_EQ(w->ColliderCount(), 1u);
    Destroy(a);
    Step();
    // The destroyed object took its collider along, and the other one is still disabled.
    EXPECT_EQ(w->ColliderCount(), 0u);
    bs.SetEnabled(true);
    EXPECT_EQ(w->ColliderCount(), 1u);
}

}  // namespace
