// Cut halves on the arena's kind of floor, colliding on the few-cornered hulls the game gives
// them: whatever way they land, spinning or not, they come to rest on the surface, not in it,
// stay still once there, and a half that lands on its flat cut face lies flat on it.
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/slicing/MeshSlicer.h"
#include "tests/physics/Fixture.h"
#include "tests/support/TestMeshes.h"

using namespace engine;
using namespace engine::test;

namespace {

constexpr size_t HalfCorners = 24;  // the budget the game's halves get

struct Half {
    Mesh Shape;
    std::vector<glm::vec3> Corners;
    glm::vec3 CutNormal;  // out of the half through its cut face, in its own frame
};

// The piece of `mesh` above (or below) the plane through `at` with normal `n`.
Half Cut(const Mesh& mesh, glm::vec3 at, glm::vec3 n, bool upper) {
    auto cut = Slice(mesh, glm::mat4(1), {at, n});
    Half h{upper ? *cut->Upper : *cut->Lower, {}, glm::normalize(upper ? -n : n)};
    h.Corners = SimplifiedHullPoints(h.Shape, HalfCorners);
    return h;
}

struct LandingCase {
    const char* Name;
    std::function<Half()> Make;
    glm::quat Tilt;     // how it is turned when dropped
    glm::vec3 Spin;     // rad/s once the scene has loaded
    bool LandsOnCut;    // comes to rest on its cut face
    // How deep its collider may dip on the way to rest. A half that lands spinning at the spin
    // limit still swings a corner a few centimetres in for a step or two before it is pushed
    // out again; these bounds hold it to no worse than that.
    float LandingDip = 0.01f;
};

const glm::quat Level(1, 0, 0, 0);
glm::quat About(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

Half SphereCap() { return Cut(MakeSphereWithTriangles(2000, 0.35f), {0, 0.05f, 0}, {0, 1, 0}, true); }
Half BoxHalf() { return Cut(MakeBox({0.3f, 0.2f, 0.25f}, 3), {0, 0.05f, 0}, {0.3f, 1, 0.2f}, true); }
Half TorusPiece() { return Cut(MakeTorus(0.3f, 0.1f, 24, 12), {0.1f, 0, 0}, {1, 0.2f, 0}, false); }

struct HalfLanding : PhysicsTest {
    static float Lowest(const std::vector<glm::vec3>& points, const Transform& t) {
        float lo = 1e9f;
        for (glm::vec3 p : points) lo = std::min(lo, t.TransformPoint(p).y);
        return lo;
    }
};

}  // namespace

TEST_F(HalfLanding, HalvesComeToRestOnTheFloorStillAndFlatOnTheirCut) {
    const LandingCase cases[] = {
        {"sphere cap dropped on its cut", SphereCap, Level, {0, 0, 0}, true},
        {"sphere cap dropped tilted settles back onto its cut", SphereCap, About(25, {1, 0, 0.3f}), {0, 0, 0}, true, 0.04f},
        {"sphere cap spinning", SphereCap, About(70, {0, 0, 1}), {4, 3, 5}, false},
        {"box half dropped on its slanted cut", BoxHalf, About(-17, {0.2f, 0, -0.3f}), {0, 0, 0}, true},
        {"box half spinning", BoxHalf, About(120, {1, 1, 0}), {6, -2, 3}, false},
        {"torus piece spinning", TorusPiece, About(40, {0, 1, 1}), {-3, 5, 2}, false, 0.045f},
    };
    for (const LandingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        ArenaFloor();
        const Half half = c.Make();
        SceneObject& o = Object("half", {0.5f, 1.0f, -0.3f});
        o.GetTransform().SetRotation(c.Tilt);
        o.AddComponent<MeshCollider>().SetConvexPoints(half.Corners);
        Rigidbody& r = Body(o);
        scene->Load();
        r.SetAngularVelocity(c.Spin);
        float deepest = 1e9f;
        glm::vec3 settledAt(0);
        float drift = 0;
        for (int f = 0; f < 250; ++f) {
            Step();
            deepest = std::min(deepest, Lowest(half.Corners, o.GetTransform()));
            if (f == 219) settledAt = o.GetTransform().Position();
            if (f > 219) drift = std::max(drift, glm::distance(o.GetTransform().Position(), settledAt));
        }
        const Transform& t = o.GetTransform();
        EXPECT_GT(deepest, -c.LandingDip) << "its collider sank into the floor";
        EXPECT_NEAR(Lowest(half.Corners, t), 0, 0.005f) << "resting on the surface";
        EXPECT_LT(drift, 0.002f) << "moving or jittering at rest";
        EXPECT_LT(glm::length(r.AngularVelocity()), 0.05f);
        const float down = glm::dot(t.Rotation() * half.CutNormal, glm::vec3(0, -1, 0));
        if (c.LandsOnCut) {
            EXPECT_GT(down, 0.999f) << "not lying flat on its cut face";
        }
    }
}

// A half lands on another that lies on the floor: it stops on the other's top, neither sinking
// into it nor left hovering above it.
TEST_F(HalfLanding, AHalfRestsOnAnotherWithoutSinkingIn) {
    ArenaFloor();
    const Half below = Cut(MakeBox({0.4f, 0.2f, 0.4f}, 2), {0, 0, 0}, {0, 1, 0}, false);  // top at y = 0
    const Half above = SphereCap();
    SceneObject& a = Object("below", {0, 0.2f, 0});
    a.AddComponent<MeshCollider>().SetConvexPoints(below.Corners);
    Body(a);
    SceneObject& b = Object("above", {0.05f, 0.8f, 0.02f});
    b.AddComponent<MeshCollider>().SetConvexPoints(above.Corners);
    Body(b);
    scene->Load();
    float deepest = 1e9f;
    for (int f = 0; f < 250; ++f) {
        Step();
        // The lower half's top face, in the world, against the upper half's lowest corner.
        const float top = a.GetTransform().TransformPoint({0, 0, 0}).y;
        deepest = std::min(deepest, Lowest(above.Corners, b.GetTransform()) - top);
    }
    EXPECT_GT(deepest, -0.01f);
    EXPECT_NEAR(Lowest(above.Corners, b.GetTransform()) - a.GetTransform().TransformPoint({0, 0, 0}).y, 0, 0.005f);
    EXPECT_NEAR(Lowest(below.Corners, a.GetTransform()), 0, 0.005f);
}
