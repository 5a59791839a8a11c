#pragma once
// A scene per test, with a hook recorder that the lifecycle tests read back in order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/systems/DefaultSystems.h"

namespace engine::test {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> c;
    return c;
}

// Records every hook as "<name>.<Hook>".
class Recorder : public ComponentT<Recorder> {
public:
    Recorder() = default;
    Recorder(std::string id, int order) : Id(std::move(id)), Order(order) {}
    std::string Id = "r";
    int Order = 0;
    int ExecutionOrder() const override { return Order; }

protected:
    void Awake() override { Calls().push_back(Id + ".Awake"); }
    void OnEnable() override { Calls().push_back(Id + ".OnEnable"); }
    void OnDisable() override { Calls().push_back(Id + ".OnDisable"); }
    void Start() override { Calls().push_back(Id + ".Start"); }
    void Update() override { Calls().push_back(Id + ".Update"); }
    void LateUpdate() override { Calls().push_back(Id + ".LateUpdate"); }
    void FixedUpdate() override { Calls().push_back(Id + ".FixedUpdate"); }
    void OnDestroy() override { Calls().push_back(Id + ".OnDestroy"); }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Calls().clear();
        engine::ResetEngineRun();
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<Scene>();
        engine::DefaultSystems(*scene);
    }
    void TearDown() override { scene.reset(); }
    Recorder& Add(SceneObject& o, const std::string& id, int order = 0) {
        return o.AddComponent<Recorder>(id, order);
    }
    void Step(int frames = 1, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) { scene->Frame(dt); Input::EndFrame(); }
    }
    std::vector<std::string> Take() { auto c = Calls(); Calls().clear(); return c; }
    // The same without physics-step hooks, for tests about the other phases.
    std::vector<std::string> TakeNoFixed() {
        std::vector<std::string> out;
        for (auto& c : Take())
            if (c.find(".FixedUpdate") == std::string::npos) out.push_back(c);
        return out;
    }
    std::unique_ptr<Scene> scene;
};

}  // namespace engine::test
