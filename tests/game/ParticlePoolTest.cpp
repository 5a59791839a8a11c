// Effect pools: an effect plays when popped, goes back to its pool when it has run its course,
// and carries no listener while idle.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "game/slicing/ParticlesPool.h"
#include "engine/systems/DefaultSystems.h"

namespace game {
namespace {

// Runs one effect pool in a small scene with an effect short enough to finish within a few frames.
// SetUp leaves the scene unloaded, so a test can still change the template or choose the capacity
// before the pool fills.
class ParticlePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
        engine::SceneObject& tpl = scene->CreateTemplate("Puff");
        particleTpl = &tpl.AddComponent<Particle>();
        auto& ps = tpl.AddComponent<engine::ParticleSystem>();
        // Emission for 0.1 s plus a fixed lifetime of 0.2 s ends the effect after about 18 frames
        // of 1/60 s, so the 30 and 40 frame waits below leave a margin.
        ps.Duration = 0.1f;
        ps.Lifetime = {0.2f, 0.2f};  // over 0.3 s after the play
        pool = &scene->CreateObject("Pool").AddComponent<PoofPool>();
        pool->m_Prefab = particleTpl;
    }
    void TearDown() override { scene.reset(); }
    // Capacity must be set before loading, because the pool fills itself in its creation hook.
    void Load(int capacity) {
        pool->m_StartCapacity = capacity;
        scene->Load();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene->Frame(1.0f / 60);
    }
    // Returns the first active child, or null when all are idle. With several effects playing it
    // shows just one of them, so such tests walk the children themselves.
    Particle* Active() {
        for (auto& c : pool->GetSceneObject().Children())
            if (c->ActiveSelf()) return c->GetComponent<Particle>();
        return nullptr;
    }
    std::unique_ptr<engine::Scene> scene;
    Particle* particleTpl = nullptr;
    PoofPool* pool = nullptr;
};

// Follows one object through the whole cycle: cloned on demand, started by its activation,
// returned once its particle system reports the stop, and handed out again.
TEST_F(ParticlePoolTest, AnEffectOnAnEmptyPoolIsClonedPlaysAndIsReusedAfterItStops) {
    Load(0);
    pool->Play({1, 2, 3});
    Particle* p = Active();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetTransform().Position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(pool->IdleCount(), 0u);
    Step(2);
    EXPECT_TRUE(p->GetComponent<engine::ParticleSystem>()->IsPlaying()) << "activation starts it";
    Step(30);  // half a second: the effect is over and reported its stop
    EXPECT_EQ(Active(), nullptr);
    EXPECT_EQ(pool->IdleCount(), 1u);
    EXPECT_EQ(p->GetSceneObject().Parent(), &pool->GetSceneObject());
    // A listener left behind would still be there at the next play, and the object would then be
    // pushed twice for a single stop.
    EXPECT_EQ(p->Stopped.ListenerCount(), 0u);
    EXPECT_EQ(p->Destroyed.ListenerCount(), 0u);
    pool->Play({0, 0, 0});
    EXPECT_EQ(Active(), p) << "the same object, no new clone";
    EXPECT_EQ(pool->GetSceneObject().Children().size(), 1u);
}

// The first play takes the prefilled object and the second has to clone, because the first is
// still in use. Forty frames later both are idle, so the pool keeps the extra one.
TEST_F(ParticlePoolTest, TwoPlaysInOneFrameUseTwoObjects) {
    Load(1);
    pool->Play({0, 0, 0});
    pool->Play({5, 0, 0});
    std::vector<Particle*> playing;
    for (auto& c : pool->GetSceneObject().Children())
        if (c->ActiveSelf()) playing.push_back(c->GetComponent<Particle>());
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_NE(playing[0], playing[1]);
    EXPECT_EQ(playing[0]->Stopped.ListenerCount(), 1u) << "one subscription a play";
    Step(40);
    EXPECT_EQ(pool->IdleCount(), 2u);
}

TEST_F(ParticlePoolTest, AStrayStopReportFromAnIdleEffectChangesNothing) {
    Load(1);
    pool->Play({0, 0, 0});
    Particle* p = Active();
    Step(40);
    ASSERT_EQ(pool->IdleCount(), 1u);
    // Calls the stop handler directly on an object already back in the pool. With no listener
    // attached, the report reaches nobody.
    p->OnParticleSystemStopped();
    EXPECT_EQ(pool->IdleCount(), 1u) << "not pushed a second time";
    pool->Play({0, 0, 0});
    pool->Play({0, 0, 0});
    // Had the object been stored twice, both plays would have received it and the child count
    // would have stayed at 1.
    EXPECT_EQ(pool->GetSceneObject().Children().size(), 2u) << "the one idle object was handed out once";
}

TEST_F(ParticlePoolTest, AnEffectThatNeverStopsIsNeverReturnedAndThePoolGrows) {
    // Set on the template before loading, so that the prefilled clones copy it.
    particleTpl->GetComponent<engine::ParticleSystem>()->Looping = true;
    Load(1);
    pool->Play({0, 0, 0});
    // Two seconds, far beyond the 0.3 s of the normal effect. Return depends wholly on the stop
    // report, so each play of an endless effect costs the pool one object for good.
    Step(120);
    EXPECT_EQ(pool->IdleCount(), 0u);
    pool->Play({0, 0, 0});
    EXPECT_EQ(pool->GetSceneObject().Children().size(), 2u);
}

// The playing effect is a child of the pool and still has the pool as its listener, so both go
// down together while subscribed. Trouble in that order would surface during the frame below.
TEST_F(ParticlePoolTest, TearingDownThePoolWithAPlayingEffectIsQuiet) {
    Load(1);
    pool->Play({0, 0, 0});
    engine::Ref<PoofPool> ref(pool);
    engine::Destroy(pool->GetSceneObject());
    Step();
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace game

// The game's fifteen pools: each exists as its own service, filled at creation, and each of its
// effects plays on activation and comes back on its own.
#include "content/SlicingContent.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

// Takes one effect out of a pool, watches it play and waits for its return. The capacity must be
// at least 1: with 0 the expected count after the play would wrap around, and the clone made on
// demand would leave one idle object at the end.
template <class Pool>
void CheckPool(engine::Scene& scene, int capacity, const char* name) {
    SCOPED_TRACE(name);
    Pool* pool = Pool::Instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetSceneObject().Name(), name);
    EXPECT_EQ(pool->IdleCount(), static_cast<size_t>(capacity));
    pool->Play({1, 0, 1});
    EXPECT_EQ(pool->IdleCount(), static_cast<size_t>(capacity - 1));
    // Gives the particle system time to emit; the particle list is checked right after.
    for (int i = 0; i < 2; ++i) scene.Frame(1.0f / 60);
    std::vector<engine::ParticleSystem*> fx;
    pool->GetSceneObject().GetComponentsInChildren(fx);
    // Exactly one system is expected, so the idle siblings must not be found by the search, and an
    // effect may not contain a second particle system.
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_TRUE(fx[0]->IsPlaying());
    EXPECT_FALSE(fx[0]->Particles().empty());
    // Five seconds is the upper limit for an effect here. One made to last longer in the content
    // would still be out when the count is compared.
    for (int i = 0; i < 60 * 5; ++i) scene.Frame(1.0f / 60);
    EXPECT_EQ(pool->IdleCount(), static_cast<size_t>(capacity)) << "back in its pool";
}

TEST_F(GameTest, EveryEffectPoolIsFilledAndItsEffectsComeBack) {
    // All the pools share this one scene, and each check advances it by 302 frames, so the later
    // pools are tested after more than a minute of game time. Capacities come from the content's
    // own constants, so changing one there needs no change here.
    Boot();
    using C = content::EffectCapacity;
    CheckPool<PinkBloodExplosion>(*scene, C::Burst, "PinkBloodExplosion");
    CheckPool<DarkBlueBloodExplosion>(*scene, C::Burst, "DarkBlueBloodExplosion");
    CheckPool<LightBlueBloodExplosion>(*scene, C::Burst, "LightBlueBloodExplosion");
    CheckPool<PurpleBloodExplosion>(*scene, C::Burst, "PurpleBloodExplosion");
    CheckPool<GreenBloodExplosion>(*scene, C::Burst, "GreenBloodExplosion");
    CheckPool<YellowBloodExplosion>(*scene, C::Burst, "YellowBloodExplosion");
    CheckPool<PinkFloorBloodPool>(*scene, C::FloorStain, "PinkFloorBloodPool");
    CheckPool<DarkBlueFloorBloodPool>(*scene, C::FloorStain, "DarkBlueFloorBloodPool");
    CheckPool<LightBlueFloorBloodPool>(*scene, C::FloorStain, "LightBlueFloorBloodPool");
    CheckPool<PurpleFloorBloodPool>(*scene, C::FloorStain, "PurpleFloorBloodPool");
    CheckPool<GreenFloorBloodPool>(*scene, C::FloorStain, "GreenFloorBloodPool");
    CheckPool<YellowFloorBloodPool>(*scene, C::FloorStain, "YellowFloorBloodPool");
    CheckPool<PoofPool>(*scene, C::Poof, "PoofPool");
    // Even the pools with this capacity are played once, so the constant has to stay above zero.
    CheckPool<BloodExplosionPool>(*scene, C::Unused, "BloodExplosionPool");
    CheckPool<BloodOnTheFloorPool>(*scene, C::Unused, "BloodOnTheFloorPool");
}

TEST_F(GameTest, FloorStainsAreDrawnJustAboveTheWalkableSurface) {
    Boot();
    // Played at y = -0.2, below the floor, yet every particle must end up between 0 and 0.1. The
    // height passed in therefore cannot be used unchanged for drawing.
    GreenFloorBloodPool::Instance()->Play({2, -0.2f, 1});
    for (int i = 0; i < 3; ++i) scene->Frame(1.0f / 60);
    std::vector<engine::ParticleSystem*> fx;
    GreenFloorBloodPool::Instance()->GetSceneObject().GetComponentsInChildren(fx);
    ASSERT_EQ(fx.size(), 1u);
    // Without this check an effect that emitted nothing would pass, as the loop would have nothing
    // to test.
    ASSERT_FALSE(fx[0]->Particles().empty());
    for (auto& p : fx[0]->Particles()) {
        EXPECT_GT(p.Position.y, 0.0f);
        EXPECT_LT(p.Position.y, 0.1f) << "flat on the floor";
    }
}

}  // namespace
}  // namespace game::test
