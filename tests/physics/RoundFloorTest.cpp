// Bodies on a round floor (a static upright disc): whatever lies wholly over it gets its
// contacts from its own lowest points, and must land, rest and skid on the surface as on any
// floor; whatever reaches over the rim is left to the general search, and falls off it.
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

enum class Kind { Hull, Box, Sphere, Capsule };

constexpr glm::vec3 Half{0.3f, 0.15f, 0.2f};
constexpr float Radius = 0.2f;  // sphere; capsule 0.1 round a 0.4 segment along X

struct DiscFloor : PhysicsTest {
    static std::vector<glm::vec3> Corners() {
        std::vector<glm::vec3> c;
        for (int i = 0; i < 8; ++i) c.push_back({i & 1 ? Half.x : -Half.x, i & 2 ? Half.y : -Half.y, i & 4 ? Half.z : -Half.z});
        return c;
    }
    SceneObject& Make(Kind k, glm::vec3 at) {
        SceneObject& o = Object("body", at);
        switch (k) {
        case Kind::Hull: o.AddComponent<MeshCollider>().SetConvexPoints(Corners()); break;
        case Kind::Box: Box(o, 2.0f * Half); break;
        case Kind::Sphere: Sphere(o, Radius); break;
        case Kind::Capsule: {
            auto& c = o.AddComponent<CapsuleCollider>();
            c.SetRadius(0.1f);
            c.SetHeight(0.6f);
            c.SetDirection(0);
            break;
        }
        }
        return o;
    }
    static float Lowest(Kind k, const Transform& t) {
        switch (k) {
        case Kind::Hull:
        case Kind::Box: {
            float lo = 1e9f;
            for (glm::vec3 p : Corners()) lo = std::min(lo, t.TransformPoint(p).y);
            return lo;
        }
        case Kind::Sphere: return t.Position().y - Radius;
        case Kind::Capsule: return std::min(t.TransformPoint({0.2f, 0, 0}).y, t.TransformPoint({-0.2f, 0, 0}).y) - 0.1f;
        }
        return 0;
    }
};

}  // namespace

// Dropped, or thrown down and sideways as a cut throws halves, each kind of shape stops on the
// disc, is heard on touching, and comes to rest on its surface; a box turned on one edge lands
// on it and tips flat.
TEST_F(DiscFloor, ShapesLandAndRestOnTheSurface) {
    struct Case {
        const char* Name;
        Kind K;
        glm::vec3 Velocity;
        glm::quat Tilt = glm::quat(1, 0, 0, 0);
    };
    const Case cases[] = {
        {"hull dropped", Kind::Hull, {0, 0, 0}},
        {"hull thrown", Kind::Hull, {8, -4, 0}},
        {"hull on an edge", Kind::Hull, {0, 0, 0}, glm::angleAxis(0.6f, glm::vec3(0, 0, 1))},
        {"box dropped", Kind::Box, {0, 0, 0}},
        {"box thrown", Kind::Box, {8, -4, 0}},
        {"sphere dropped", Kind::Sphere, {0, 0, 0}},
        {"sphere thrown", Kind::Sphere, {8, -4, 0}},
        {"capsule dropped", Kind::Capsule, {0, 0, 0}},
        {"capsule thrown", Kind::Capsule, {8, -4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        RoundFloor();
        SceneObject& o = Make(c.K, {-7, 1.0f, 0});
        o.GetTransform().SetRotation(c.Tilt);
        Rigidbody& r = Body(o);
        ContactLog& log = Log(o);
        scene->Load();
        r.SetVelocity(c.Velocity);
        float deepest = 1e9f;
        bool heard = false;
        for (int f = 0; f < 200; ++f) {
            Step();
            const float lo = Lowest(c.K, o.GetTransform());
            deepest = std::min(deepest, lo);
            if (!heard && !log.Hits.empty()) {
                heard = true;
                EXPECT_LT(lo, 0.02f + 1e-3f) << "reported on touching, not on its way";
                for (const ContactPoint& p : log.Hits[0].Contacts) {
                    EXPECT_LE(p.Separation, 0.02f + 1e-4f);
                    EXPECT_NEAR(p.Normal.y, 1, 1e-4f) << "the top face's normal";
                }
            }
            log.Hits.clear();
        }
        EXPECT_TRUE(heard);
        EXPECT_EQ(log.Collisions, std::vector<std::string>{"floor"});
        EXPECT_GT(deepest, -0.01f) << "sank into the floor";
        EXPECT_NEAR(Lowest(c.K, o.GetTransform()), 0, 0.005f) << "resting on the surface";
        EXPECT_LT(std::abs(r.Velocity().y), 0.05f);
        if (c.K == Kind::Hull || c.K == Kind::Box) {
            // Flat: every bottom corner on the surface, not balanced on one.
            const Transform& t = o.GetTransform();
            int down = 0;
            for (glm::vec3 p : Corners()) down += t.TransformPoint(p).y < 0.01f;
            EXPECT_EQ(down, 4);
        }
    }
}

// The rim is round: at a bearing halfway between where a 24-sided floor would have had its
// corners (there its edge would be 8 cm short of the radius), a small box whose far side is
// just inside the radius stays on; one whose middle is just outside falls off.
TEST_F(DiscFloor, TheRimIsRoundEverywhere) {
    struct Case {
        float Middle;  // distance of the box's middle from the axis
        bool StaysOn;
    };
    const float bearing = 3.14159265f / 24;  // between two corners of a 24-gon
    const glm::vec3 out(std::sin(bearing), 0, std::cos(bearing));
    for (const Case& c : {Case{9 - 0.05f - 0.02f, true}, Case{9 + 0.03f, false}, Case{8.5f, true}, Case{9.2f, false}}) {
        SCOPED_TRACE(c.Middle);
        Fresh();
        RoundFloor();
        SceneObject& o = Object("box", out * c.Middle + glm::vec3(0, 0.05f, 0));
        o.GetTransform().SetRotation(glm::angleAxis(bearing, glm::vec3(0, 1, 0)));  // square to the rim
        o.AddComponent<MeshCollider>().SetConvexPoints([] {
            std::vector<glm::vec3> p;
            for (int i = 0; i < 8; ++i) p.push_back({i & 1 ? 0.05f : -0.05f, i & 2 ? 0.05f : -0.05f, i & 4 ? 0.05f : -0.05f});
            return p;
        }());
        Body(o);
        scene->Load();
        Step(100);
        const float y = o.GetTransform().Position().y;
        if (c.StaysOn) EXPECT_NEAR(y, 0.05f, 0.01f);
        else EXPECT_LT(y, -1.0f);
    }
}
