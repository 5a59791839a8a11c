// Ragdoll: limb physics switched on and off as a whole, by the two commands.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/slicing/Ragdoll.h"
#include "engine/systems/DefaultSystems.h"
#include "game/diagnostics/RunReset.h"

namespace game::test {
namespace {

using engine::Collider;
using engine::Rigidbody;

// A character of four limbs: the arm and the leg carry a collider beside their body, the hand a
// body only, the head a body and a collider. The root has a collider of its own that is no limb.
class RagdollTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::ResetRun();
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
        character = &scene->CreateObject("Character");
        character->GetTransform().SetPosition({0, 10, 0});
        rootCollider = &character->AddComponent<engine::BoxCollider>();
        rootCollider->SetCenter({0, -50, 0});  // well out of the limbs' way
        auto limb = [&](const char* name, bool withCollider, glm::vec3 at) {
            auto& o = character->AddChild(name);
            o.GetTransform().SetLocalPosition(at);
            bodies.push_back(&o.AddComponent<Rigidbody>());
            if (withCollider) colliders.push_back(&o.AddComponent<engine::SphereCollider>());
        };
        limb("Arm", true, {-1, 0, 0});
        limb("Hand", false, {-2, 0, 0});
        limb("Leg", true, {0, -1, 0});
        limb("Head", true, {0, 1, 0});
        ragdoll = &character->AddComponent<Ragdoll>();
        for (auto* b : bodies) ragdoll->m_RigidBodies.emplace_back(b);
        ragdoll->m_Colliders = {engine::Ref<Collider>(rootCollider)};  // a stale list, rebuilt by Disable
        scene->Load();
    }
    void TearDown() override { scene.reset(); }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) scene->Frame(engine::Time::FixedDeltaTime);
    }

    std::unique_ptr<engine::Scene> scene;
    engine::SceneObject* character = nullptr;
    Collider* rootCollider = nullptr;
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    Ragdoll* ragdoll = nullptr;
};

TEST_F(RagdollTest, DisableCollectsEachBodysOwnColliderInOrderAndFreezesTheLimbs) {
    ragdoll->Disable();
    ASSERT_EQ(ragdoll->m_Colliders.size(), 3u) << "the hand has no collider and adds none";
    for (size_t i = 0; i < colliders.size(); ++i) EXPECT_EQ(ragdoll->m_Colliders[i].Get(), colliders[i]) << i;
    for (auto* b : bodies) EXPECT_TRUE(b->IsKinematic());
    for (auto* c : colliders) EXPECT_FALSE(c->Enabled());
    EXPECT_TRUE(rootCollider->Enabled()) << "not a limb: left alone";

    const glm::vec3 head = bodies[3]->GetTransform().Position();
    Step(20);
    EXPECT_EQ(bodies[3]->GetTransform().Position(), head) << "physics no longer moves a kinematic limb";
}

TEST_F(RagdollTest, EnableAfterDisableHandsEveryLimbBackToPhysics) {
    ragdoll->Disable();
    ragdoll->Enable();
    for (auto* b : bodies) EXPECT_FALSE(b->IsKinematic());
    for (auto* c : colliders) EXPECT_TRUE(c->Enabled());
    const float y = bodies[3]->GetTransform().Position().y;
    Step(20);
    EXPECT_LT(bodies[3]->GetTransform().Position().y, y - 0.5f) << "the head falls again";
}

TEST_F(RagdollTest, TheCommandReachesEveryRagdollOfACharacterEvenInactive) {
    // A second ragdoll further down, on an inactive part (a template being edited is not in play).
    auto& spare = character->AddChild("Spare");
    auto& spareBody = spare.AddComponent<Rigidbody>();
    spare.AddComponent<engine::SphereCollider>();
    auto& second = spare.AddComponent<Ragdoll>();
    second.m_RigidBodies.emplace_back(&spareBody);
    spare.SetActive(false);

    EXPECT_EQ(RunRagdollCommand(*character, RagdollCommand::Disable), 2);
    EXPECT_TRUE(spareBody.IsKinematic());
    EXPECT_EQ(second.m_Colliders.size(), 1u);
    EXPECT_TRUE(bodies[0]->IsKinematic());
    EXPECT_EQ(RunRagdollCommand(*character, RagdollCommand::Enable), 2);
    EXPECT_FALSE(spareBody.IsKinematic());
    EXPECT_FALSE(bodies[0]->IsKinematic());
    EXPECT_EQ(RunRagdollCommand(spare.AddChild("Empty"), RagdollCommand::Enable), 0);
}

TEST_F(RagdollTest, ALimbDestroyedSinceTheListWasMadeIsSkipped) {
    engine::Destroy(bodies[2]->GetSceneObject());  // the leg
    Step(1);
    ragdoll->Disable();
    EXPECT_EQ(ragdoll->m_Colliders.size(), 2u);
    ragdoll->Enable();
    EXPECT_FALSE(bodies[0]->IsKinematic());
}

}  // namespace
}  // namespace game::test
