// One physics step of a crowded arena: 60 dynamic bodies (capsules and spheres) heaped on a
// floor, 20 kinematic bodies that game code drives through the heap, and 20 trigger volumes
// over it, so contacts keep beginning and hooks keep running. Measures the whole step: pushing
// moved Transforms in, the simulation, the write-back and contact delivery.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/systems/DefaultSystems.h"

using namespace engine;

namespace {

// Counts what it hears, the cheapest useful hook.
class Counter final : public ComponentT<Counter> {
public:
    long Heard = 0;
    void OnTriggerEnter(Collider&) override { ++Heard; }
    void OnCollisionEnter(const Collision& c) override { Heard += static_cast<long>(c.Contacts.size()); }
};

struct Arena {
    std::unique_ptr<Scene> scene = [] {
        auto s = std::make_unique<Scene>();
        engine::DefaultSystems(*s);
        return s;
    }();
    std::vector<Transform*> drivers;
    std::vector<Counter*> counters;
    PhysicsWorld* world = nullptr;
    int step = 0;

    Arena() {
        SceneObject& floor = scene->CreateObject("floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
        for (int i = 0; i < 60; ++i) {
            SceneObject& o = scene->CreateObject("dynamic");
            float x = (i % 8) * 0.55f - 2, z = (i / 8) * 0.55f - 2;
            o.GetTransform().SetPosition({x, 0.35f + (i % 3) * 0.7f, z});
            if (i % 2) {
                auto& c = o.AddComponent<CapsuleCollider>();
                c.SetRadius(0.2f);
                c.SetHeight(0.8f);
                c.SetDirection(i % 3 == 0 ? 0 : 1);
            } else {
                o.AddComponent<SphereCollider>().SetRadius(0.3f);
            }
            o.AddComponent<Rigidbody>();
            counters.push_back(&o.AddComponent<Counter>());
        }
        for (int i = 0; i < 20; ++i) {
            SceneObject& o = scene->CreateObject("kinematic");
            o.AddComponent<SphereCollider>().SetRadius(0.3f);
            o.AddComponent<Rigidbody>().SetKinematic(true);
            o.AddComponent<Counter>();
            drivers.push_back(&o.GetTransform());
        }
        for (int i = 0; i < 20; ++i) {
            SceneObject& o = scene->CreateObject("trigger");
            o.GetTransform().SetPosition({(i % 5) * 1.0f - 2, 0.5f, (i / 5) * 1.0f - 1.5f});
            auto& b = o.AddComponent<BoxCollider>();
            b.SetSize({0.8f, 1, 0.8f});
            b.SetTrigger(true);
            o.AddComponent<Counter>();
        }
        scene->Load();
        world = PhysicsWorld::Find();
        for (int i = 0; i < 100; ++i) Step();  // let the heap settle into its contacts
    }

    // The kinematic bodies circle through the heap, as game code would move them.
    void Step() {
        float t = ++step * Time::FixedDeltaTime;
        for (size_t i = 0; i < drivers.size(); ++i) {
            float a = t * 1.5f + static_cast<float>(i) * 0.314f;
            float r = 0.5f + 0.1f * static_cast<float>(i);
            drivers[i]->SetPosition({r * std::cos(a), 0.3f, r * std::sin(a)});
        }
        world->PhysicsStep(Time::FixedDeltaTime);
    }
};

void BM_PhysicsStepCrowdedArena(benchmark::State& state) {
    Arena arena;
    long before = 0;
    for (Counter* c : arena.counters) before += c->Heard;
    for (auto _ : state) arena.Step();
    long after = 0;
    for (Counter* c : arena.counters) after += c->Heard;
    // How busy the heap is: contact points heard by the dynamic bodies per step.
    state.counters["heard_per_step"] = static_cast<double>(after - before) / static_cast<double>(state.iterations());
    state.counters["bodies"] = static_cast<double>(arena.world->BodyCount());
    state.counters["colliders"] = static_cast<double>(arena.world->ColliderCount());
}
BENCHMARK(BM_PhysicsStepCrowdedArena)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
