// Bodies landing on and skidding over the arena's kind of floor (a static convex prism): they
// must stop on its surface, not in it, and come to rest where their shape says they touch it.
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "tests/physics/Fixture.h"

using namespace engine;
using namespace engine::test;

namespace {

enum class Shape { HullBox, Sphere, Capsule };

struct LandingCase {
    const char* Name;
    Shape Kind;
    glm::vec3 Velocity;   // set once the scene has loaded
    bool PrismFloor = true;  // else the fixture's box floor
};

constexpr glm::vec3 HalfBox{0.3f, 0.15f, 0.2f};
constexpr float SphereRadius = 0.2f;
constexpr float CapsuleRadius = 0.1f, CapsuleHalfSegment = 0.2f;  // along X

struct FloorContact : PhysicsTest {
    static std::vector<glm::vec3> BoxCorners() {
        std::vector<glm::vec3> c;
        for (int i = 0; i < 8; ++i)
            c.push_back({i & 1 ? HalfBox.x : -HalfBox.x, i & 2 ? HalfBox.y : -HalfBox.y, i & 4 ? HalfBox.z : -HalfBox.z});
        return c;
    }

    SceneObject& Make(Shape kind, glm::vec3 at) {
        SceneObject& o = Object("body", at);
        switch (kind) {
        case Shape::HullBox: o.AddComponent<MeshCollider>().SetConvexPoints(BoxCorners()); break;
        case Shape::Sphere: Sphere(o, SphereRadius); break;
        case Shape::Capsule: {
            auto& c = o.AddComponent<CapsuleCollider>();
            c.SetRadius(CapsuleRadius);
            c.SetHeight(2 * (CapsuleHalfSegment + CapsuleRadius));
            c.SetDirection(0);
            break;
        }
        }
        return o;
    }

    // Height of the shape's lowest point: below zero it is inside the floor.
    static float Lowest(Shape kind, const Transform& t) {
        switch (kind) {
        case Shape::HullBox: {
            float lo = 1e9f;
            for (glm::vec3 p : BoxCorners()) lo = std::min(lo, t.TransformPoint(p).y);
            return lo;
        }
        case Shape::Sphere: return t.Position().y - SphereRadius;
        case Shape::Capsule:
            return std::min(t.TransformPoint({CapsuleHalfSegment, 0, 0}).y, t.TransformPoint({-CapsuleHalfSegment, 0, 0}).y) -
                   CapsuleRadius;
        }
        return 0;
    }
};

}  // namespace

// Dropped from a metre up (4 m/s at the floor, 8 cm a step) or thrown down and sideways as the
// cut pushes throw halves, level, so a whole face or the length of a capsule meets the floor at
// once. Touching is reported only within the contact margin, however fast the body came.
TEST_F(FloorContact, FastBodiesStopOnTheFloorAndRestOnItsSurface) {
    const LandingCase cases[] = {
        {"hull box dropped", Shape::HullBox, {0, 0, 0}},
        {"hull box thrown", Shape::HullBox, {8, -4, 0}},
        {"hull box thrown onto a box floor", Shape::HullBox, {8, -4, 0}, false},
        {"sphere dropped", Shape::Sphere, {0, 0, 0}},
        {"sphere thrown", Shape::Sphere, {8, -4, 0}},
        {"capsule dropped", Shape::Capsule, {0, 0, 0}},
        {"capsule thrown", Shape::Capsule, {8, -4, 0}},
        {"capsule thrown onto a box floor", Shape::Capsule, {8, -4, 0}, false},
    };
    for (const LandingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        if (c.PrismFloor) ArenaFloor();
        else Floor();
        SceneObject& o = Make(c.Kind, {-7, 1.0f, 0});
        Rigidbody& r = Body(o);
        ContactLog& log = Log(o);
        scene->Load();
        r.SetVelocity(c.Velocity);
        float deepest = 1e9f;
        bool heard = false;
        for (int f = 0; f < 200; ++f) {
            Step();
            const float lo = Lowest(c.Kind, o.GetTransform());
            deepest = std::min(deepest, lo);
            if (!heard && !log.Hits.empty()) {
                heard = true;
                EXPECT_LT(lo, 0.02f + 1e-3f) << "reported on touching, not while still on its way";
                for (const ContactPoint& p : log.Hits[0].Contacts) EXPECT_LE(p.Separation, 0.02f + 1e-4f);
            }
            log.Hits.clear();
        }
        EXPECT_TRUE(heard);
        EXPECT_EQ(log.Collisions, std::vector<std::string>{"floor"});
        EXPECT_GT(deepest, -0.01f) << "sank into the floor on landing or skidding";
        const float rest = Lowest(c.Kind, o.GetTransform());
        EXPECT_NEAR(rest, 0, 0.005f) << "resting on the surface, neither in it nor above it";
        EXPECT_LT(std::abs(r.Velocity().y), 0.05f) << "settled (a ball may still roll)";
        EXPECT_LT(glm::length(glm::vec2(o.GetTransform().Position().x, o.GetTransform().Position().z)), 8.5f)
            << "still over the floor";
    }
}

// A ball resting on a hull lies on the hull's faces: the hull is neither swollen nor shrunk
// against round shapes. Its corners are kept as given while there are few enough.
TEST_F(FloorContact, HullCollidesWhereItsPointsAre) {
    SceneObject& block = Object("block", {0, 0, 0});
    std::vector<glm::vec3> points;
    for (int i = 0; i < 24; ++i) {  // a 24-sided drum, 2 m across, its top at y = 0.5
        float a = 6.2831853f * static_cast<float>(i) / 24;
        points.push_back({std::sin(a), 0.5f, std::cos(a)});
        points.push_back({std::sin(a), -0.5f, std::cos(a)});
    }
    points.push_back({0.2f, 0, 0.1f});  // inside: no corner
    auto& hull = block.AddComponent<MeshCollider>();
    hull.SetConvexPoints(points);
    ASSERT_EQ(hull.Points().size(), 48u);
    for (size_t i = 0; i + 1 < points.size(); ++i)
        EXPECT_NE(std::find(hull.Points().begin(), hull.Points().end(), points[i]), hull.Points().end()) << i;

    SceneObject& ball = Make(Shape::Sphere, {0.3f, 1.5f, 0.2f});
    Body(ball);
    scene->Load();
    Step(150);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f + SphereRadius, 0.002f);
}
