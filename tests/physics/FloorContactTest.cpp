#include <glm/gtc/quaternion.hpp>
#include <cstdio>
#include <limits>
#include "engine/core/SceneObject.h"
#include "tests/physics/Fixture.h"
#include "engine/physics/PhysicsInternal.h"
using namespace engine;
using namespace engine::test;
namespace {
struct Diag : PhysicsTest {
    SceneObject& Prism() {
        SceneObject& floor = Object("floor", {0, 0, 0});
        std::vector<glm::vec3> points;
        for (int i = 0; i < 24; ++i) {
            float a = 6.2831853f * i / 24;
            glm::vec3 d(std::sin(a) * 9, 0, std::cos(a) * 9);
            points.push_back(d);
            points.push_back(d - glm::vec3(0, 1, 0));
        }
        floor.AddComponent<MeshCollider>().SetConvexPoints(points);
        return floor;
    }
};
}
TEST_F(Diag, Print) {
    for (int shape = 0; shape < 3; ++shape)
    for (int throwIt = 0; throwIt < 3; ++throwIt) {
        Fresh();
        Prism();
        SceneObject& o = Object("b", {-7, 1.0f, 0});
        std::vector<glm::vec3> pts;
        glm::vec3 h(0.3f, 0.15f, 0.2f);
        for (int i = 0; i < 8; ++i) pts.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
        if (shape == 0) o.AddComponent<MeshCollider>().SetConvexPoints(pts);
        else if (shape == 1) Sphere(o, 0.2f);
        else { auto& c = o.AddComponent<CapsuleCollider>(); c.SetRadius(0.1f); c.SetHeight(0.6f); c.SetDirection(0); }
        Rigidbody& r = Body(o);
        scene->Load();
        if (throwIt == 1) r.SetVelocity({8, -4, 0});
        if (throwIt == 2) { r.SetVelocity({6, -6, 0}); r.SetAngularVelocity({3, 2, 5}); }
        float worst = 1e9f, rest = 0;
        for (int f = 0; f < 200; ++f) {
            Step();
            Transform& t = o.GetTransform();
            float lo;
            if (shape == 0) { lo = 1e9f; for (auto p : pts) lo = std::min(lo, t.TransformPoint(p).y); }
            else if (shape == 1) lo = t.Position().y - 0.2f;
            else { glm::vec3 a = t.TransformPoint({0.2f,0,0}), b = t.TransformPoint({-0.2f,0,0}); lo = std::min(a.y, b.y) - 0.1f; }
            worst = std::min(worst, lo);
            rest = lo;
            if (shape == 0 && throwIt == 0 && f > 16 && f < 22) {
                auto& d = PhysicsWorld::Find()->GetImpl().Dispatcher;
                for (int i = 0; i < d.getNumManifolds(); ++i) { auto* m = d.getManifoldByIndexInternal(i);
                    printf("  manifold thr %.4f n=%d:", m->getContactBreakingThreshold(), m->getNumContacts());
                    for (int k = 0; k < m->getNumContacts(); ++k) printf(" %.4f", m->getContactPoint(k).getDistance());
                    printf("\n"); }
            }
            if (f < 40 && (shape == 0 || throwIt == 2)) printf("%d %d f%d lo=%.4f x=%.2f vy=%.2f\n", shape, throwIt, f, lo, t.Position().x, r.Velocity().y);
        }
        printf("shape %d throw %d worst %.4f rest %.4f\n", shape, throwIt, worst, rest);
    }
}
