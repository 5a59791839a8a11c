#pragma once
// A fresh scene per test, stepped one physics step per frame, with a component that records the
// contacts its object hears.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/systems/DefaultSystems.h"

namespace engine::test {

// Records the names of the objects it touches; an optional hook runs on every contact.
class ContactLog : public ComponentT<ContactLog> {
public:
    std::vector<std::string> Triggers, Collisions;
    std::vector<Collision> Hits;  // read only in the frame they arrive
    std::function<void(ContactLog&, Collider&)> OnContact;

    void OnTriggerEnter(Collider& other) override {
        Triggers.push_back(other.GetSceneObject().Name());
        if (OnContact) OnContact(*this, other);
    }
    void OnCollisionEnter(const Collision& c) override {
        Collisions.push_back(c.Other->GetSceneObject().Name());
        Hits.push_back(c);
        if (OnContact) OnContact(*this, *c.Other);
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetEngineRun();
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<Scene>();
        engine::DefaultSystems(*scene);
    }
    void TearDown() override { scene.reset(); }
    // A new scene in the middle of a test, for tables of cases.
    void Fresh() {
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        engine::ResetEngineRun();
        scene = std::make_unique<Scene>();
        engine::DefaultSystems(*scene);
    }

    // One frame of exactly one physics step.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            scene->Frame(Time::FixedDeltaTime);
            Input::EndFrame();
        }
    }

    SceneObject& Object(const std::string& name, glm::vec3 pos, SceneObject* parent = nullptr) {
        SceneObject& o = scene->CreateObject(name, parent);
        o.GetTransform().SetLocalPosition(pos);
        return o;
    }
    BoxCollider& Box(SceneObject& o, glm::vec3 size, bool trigger = false) {
        auto& b = o.AddComponent<BoxCollider>();
        b.SetSize(size);
        b.SetTrigger(trigger);
        return b;
    }
    SphereCollider& Sphere(SceneObject& o, float radius, bool trigger = false) {
        auto& s = o.AddComponent<SphereCollider>();
        s.SetRadius(radius);
        s.SetTrigger(trigger);
        return s;
    }
    // A static floor whose top is at y = 0.
    SceneObject& Floor() {
        SceneObject& f = Object("floor", {0, -0.5f, 0});
        Box(f, {20, 1, 20});
        return f;
    }
    // The arena's floor: a 24-sided prism of radius 9, 1 m deep, top at y = 0, given to its
    // collider as its corner points.
    SceneObject& ArenaFloor() {
        SceneObject& floor = Object("floor", {0, 0, 0});
        std::vector<glm::vec3> points;
        for (int i = 0; i < 24; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / 24;
            glm::vec3 d(std::sin(a) * 9, 0, std::cos(a) * 9);
            points.push_back(d);
            points.push_back(d - glm::vec3(0, 1, 0));
        }
        floor.AddComponent<MeshCollider>().SetConvexPoints(points);
        return floor;
    }
    // The arena's round floor: a disc of radius 9, 1 m deep, top at y = 0.
    SceneObject& RoundFloor() {
        SceneObject& floor = Object("floor", {0, 0, 0});
        auto& disc = floor.AddComponent<CylinderCollider>();
        disc.SetRadius(9);
        disc.SetHeight(1);
        disc.SetCenter({0, -0.5f, 0});
        return floor;
    }
    Rigidbody& Body(SceneObject& o, bool gravity = true, float mass = 1) {
        auto& r = o.AddComponent<Rigidbody>();
        r.SetUseGravity(gravity);
        r.SetMass(mass);
        return r;
    }
    ContactLog& Log(SceneObject& o) { return o.AddComponent<ContactLog>(); }

    std::unique_ptr<Scene> scene;
};

}  // namespace engine::test
