// The spin cap: a body's angular speed is held to its MaxAngularVelocity inside the step, so one
// step of a cut's torque turns a half no faster than the cap, contacts included.
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "tests/physics/Fixture.h"

using namespace engine;
using namespace engine::test;

namespace {

constexpr float Dt = Time::FixedDeltaTime;
constexpr float DefaultCap = Rigidbody::DefaultMaxAngularVelocity;
constexpr float KeepDefault = -1;  // in a case's cap: leave the body's cap as it comes

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// The angle of the turn from a to b, accurate for small turns too.
float AngleBetween(glm::quat a, glm::quat b) {
    glm::quat d = b * glm::inverse(a);
    return 2 * std::atan2(glm::length(glm::vec3(d.x, d.y, d.z)), std::abs(d.w));
}

// A weightless unit-mass ball of radius 0.5 (inertia 0.1 about every axis) in empty space, no
// angular drag, so a torque τ for one step gives exactly τ × 0.2 rad/s before any cap.
struct SpinCap : PhysicsTest {
    Rigidbody& Ball(float cap = KeepDefault) {
        SceneObject& o = Object("ball", {0, 5, 0});
        Sphere(o, 0.5f);
        Rigidbody& r = Body(o, false);
        r.SetAngularDrag(0);
        if (cap != KeepDefault) r.SetMaxAngularVelocity(cap);
        return r;
    }
};

struct TorqueCase {
    const char* Name;
    ForceMode Mode;
    glm::vec3 Torque;
    float Cap;
    glm::vec3 Expected;  // spin after the step
};

TEST_F(SpinCap, OneStepOfTorqueEndsAtMostAtTheCapAndTurnsTheBodyNoFaster) {
    const glm::vec3 diagonal = glm::normalize(glm::vec3(1));
    const TorqueCase cases[] = {
        {"a cut's torque: 250 for one step would be 50 rad/s", ForceMode::Force, {0, 0, 250}, KeepDefault,
         {0, 0, DefaultCap}},
        {"a cut's torque on all three axes keeps its axis", ForceMode::Force, glm::vec3(200), KeepDefault,
         diagonal * DefaultCap},
        {"under the cap, untouched", ForceMode::Force, {0, 20, 0}, KeepDefault, {0, 4, 0}},
        {"a raised cap lets it through", ForceMode::Force, {0, 0, 150}, 100, {0, 0, 30}},
        {"acceleration past the cap", ForceMode::Acceleration, {1000, 0, 0}, KeepDefault, {DefaultCap, 0, 0}},
        {"impulse past the cap", ForceMode::Impulse, {0, 10, 0}, KeepDefault, {0, DefaultCap, 0}},
        {"velocity change past the cap", ForceMode::VelocityChange, {6, -8, 0}, KeepDefault,
         glm::vec3(0.6f, -0.8f, 0) * DefaultCap},
        {"a lowered cap", ForceMode::Force, {0, 20, 0}, 2.5f, {0, 2.5f, 0}},
        {"no cap at all holds it still", ForceMode::Force, {0, 0, 250}, 0, {0, 0, 0}},
    };
    for (const TorqueCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        Rigidbody& r = Ball(c.Cap);
        scene->Load();
        const glm::quat before = r.GetTransform().Rotation();
        r.AddTorque(c.Torque, c.Mode);
        Step();
        ExpectNear(r.AngularVelocity(), c.Expected, 1e-3f);
        // The turn the step made is the capped spin's, not the uncapped one's.
        EXPECT_NEAR(AngleBetween(before, r.GetTransform().Rotation()), glm::length(c.Expected) * Dt, 1e-4f);
        // A cap, not a brake: with nothing more added the spin holds.
        Step(3);
        ExpectNear(r.AngularVelocity(), c.Expected, 1e-3f);
    }
}

struct SetCase {
    const char* Name;
    bool BeforeEntering;  // set while the body is not yet in the simulation
    float Cap;
    glm::vec3 Set, Expected;
};

TEST_F(SpinCap, SettingTheSpinClampsItToTheCap) {
    const SetCase cases[] = {
        {"above the cap", false, KeepDefault, {0, 30, 40}, {0, 4.2f, 5.6f}},
        {"above the cap, before the body enters", true, KeepDefault, {0, 30, 40}, {0, 4.2f, 5.6f}},
        {"under the cap, kept", false, KeepDefault, {1, -2, 3}, {1, -2, 3}},
        {"under a raised cap, kept", false, 100, {0, 0, 30}, {0, 0, 30}},
        {"a raised cap still clamps", true, 20, {0, 0, -50}, {0, 0, -20}},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        Rigidbody& r = Ball(c.Cap);
        if (c.BeforeEntering) r.SetAngularVelocity(c.Set);
        scene->Load();
        if (!c.BeforeEntering) r.SetAngularVelocity(c.Set);
        ExpectNear(r.AngularVelocity(), c.Expected, 1e-4f);
        const glm::quat before = r.GetTransform().Rotation();
        Step();
        ExpectNear(r.AngularVelocity(), c.Expected, 1e-3f);
        EXPECT_NEAR(AngleBetween(before, r.GetTransform().Rotation()), glm::length(c.Expected) * Dt, 1e-4f);
    }
}

TEST_F(SpinCap, ACapOfZeroOrLessBecomesATinyPositiveOne) {
    const float values[] = {0, -3, std::numeric_limits<float>::quiet_NaN()};
    for (float v : values) {
        SCOPED_TRACE(v);
        Fresh();
        Rigidbody& r = Ball();
        EXPECT_EQ(r.MaxAngularVelocity(), DefaultCap);
        r.SetMaxAngularVelocity(v);
        EXPECT_GT(r.MaxAngularVelocity(), 0.0f);
        EXPECT_LE(r.MaxAngularVelocity(), 1e-5f);
    }
}

TEST_F(SpinCap, LoweringTheCapClampsThePresentSpinAtOnce) {
    Rigidbody& r = Ball(50);
    scene->Load();
    r.SetAngularVelocity({0, 40, 0});
    Step();
    ASSERT_NEAR(r.AngularVelocity().y, 40, 1e-3f);
    r.SetMaxAngularVelocity(3);
    ExpectNear(r.AngularVelocity(), {0, 3, 0}, 1e-4f);
    r.SetMaxAngularVelocity(50);  // raising it gives nothing back
    Step();
    ExpectNear(r.AngularVelocity(), {0, 3, 0}, 1e-3f);
}

TEST_F(SpinCap, AnInstantiatedCopyKeepsTheCap) {
    Rigidbody& r = Ball(30);
    scene->Load();
    SceneObject& copy = scene->Instantiate(r.GetSceneObject());
    Rigidbody* cr = copy.GetComponent<Rigidbody>();
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(cr->MaxAngularVelocity(), 30.0f);
    cr->AddTorque({0, 0, 100});  // 20 rad/s, under the copied cap but over the default
    Step();
    ExpectNear(cr->AngularVelocity(), {0, 0, 20}, 1e-3f);
}

// A thin rod at rest, struck near one end by a heavy fast ball: the blow alone would spin it far
// past the default cap, as a half knocked by a fighter would be.
TEST_F(SpinCap, ContactsCannotSpinABodyPastItsCap) {
    struct Case { const char* Name; float Cap; bool ReachesCap; } cases[] = {
        {"default cap", KeepDefault, true},
        {"a cap far above what the blow gives, to show the blow's own spin", 1000, false},
    };
    float uncapped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        SceneObject& rod = Object("rod", {0, 0, 0});
        Box(rod, {2, 0.1f, 0.1f});
        Rigidbody& rr = Body(rod, false);
        rr.SetAngularDrag(0);
        if (c.Cap != KeepDefault) rr.SetMaxAngularVelocity(c.Cap);
        SceneObject& ball = Object("ball", {0.9f, 0, 1});
        Sphere(ball, 0.2f);
        Rigidbody& br = Body(ball, false, 20);
        scene->Load();
        br.SetVelocity({0, 0, -25});
        float fastest = 0, fastestTurn = 0;
        for (int i = 0; i < 20; ++i) {
            const glm::quat before = rod.GetTransform().Rotation();
            Step();
            fastest = std::max(fastest, glm::length(rr.AngularVelocity()));
            fastestTurn = std::max(fastestTurn, AngleBetween(before, rod.GetTransform().Rotation()) / Dt);
        }
        if (c.ReachesCap) {
            EXPECT_LE(fastest, DefaultCap * (1 + 1e-5f));
            // Within the step too. While the ball is pushed out of the rod the solver's overlap
            // recovery adds a small turn of its own (under one percent here), never kept as spin.
            EXPECT_LE(fastestTurn, DefaultCap * 1.02f);
            EXPECT_GE(fastest, DefaultCap * (1 - 1e-5f));  // the blow did reach the cap
        } else {
            uncapped = fastest;
        }
    }
    EXPECT_GT(uncapped, 2 * DefaultCap);
}

// A kinematic body turns as its Transform does; its spin is what it pushes with, so it is not
// clamped.
TEST_F(SpinCap, AKinematicBodyTurningFastIsNotClamped) {
    SceneObject& o = Object("spinner", {0, 0, 0});
    Sphere(o, 0.5f);
    Rigidbody& r = Body(o, false);
    r.SetKinematic(true);
    scene->Load();
    for (int i = 1; i <= 5; ++i) {
        o.GetTransform().SetRotation(glm::angleAxis(0.4f * i, glm::vec3(0, 1, 0)));
        Step();
    }
    ExpectNear(r.AngularVelocity(), {0, 0.4f / Dt, 0}, 1e-2f);
}

}  // namespace
