/*
 * Checks particle playback and renderer state by reading counts, positions, flags and pointers,
 * without drawing a frame. A particle test sets up an effect, loads the scene and then steps time
 * by hand, so a stop can be pinned to an exact step; listeners on the same objects count the
 * reports that come back. The renderer tests share a small cube mesh and look at material slots,
 * visibility, world bounds and what a clone shares with its template. Effects are configured
 * before the scene loads, with one burst count changed just after it to show that this still
 * works.
 */
#include <gmock/gmock.h>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "tests/core/Fixture.h"

using namespace engine;
using namespace engine::test;

namespace {

// Sixty of these steps make one second, the full length of the effect built below, so step counts
// in the tests read as sixtieths of a second.
constexpr float Dt = 1.0f / 60;

// Counts stop reports, and can hand the effect back to a pool the way the game does.
class StopListener : public ComponentT<StopListener> {
public:
    int Stops = 0;
    bool DeactivateOnStop = false;
    void OnParticleSystemStopped() override {
        // Counted before the object is switched off, so the report is on record even when the
        // callback deactivates its own object.
        ++Stops;
        if (DeactivateOnStop) GetSceneObject().SetActive(false);
    }
};

class ParticleTest : public SceneTest {
protected:
    // Duration 0.5 plus the longest lifetime 0.5: over after one second.
    ParticleSystem& MakeEffect(SceneObject& o) {
        auto& p = o.AddComponent<ParticleSystem>();
        p.Duration = 0.5f;
        // The lower end matters too: a test that looks within 0.2 s of the burst finds all 12
        // particles still alive.
        p.Lifetime = {0.2f, 0.5f};
        p.BurstCount = 12;
        return p;
    }
};

TEST_F(ParticleTest, ReportsStoppedOnceWhenItsTimeIsUp) {
    auto& o = scene->CreateObject("blood");
    auto& fx = MakeEffect(o);
    auto& a = o.AddComponent<StopListener>();
    auto& b = o.AddComponent<StopListener>();
    auto& child = o.AddChild("child").AddComponent<StopListener>();
    scene->Load();
    EXPECT_TRUE(fx.IsPlaying());
    fx.BurstCount = 7;  // set after activation: still in time for the burst
    Step(1, Dt);
    // Seven, not the 12 set by MakeEffect: the count is read when the burst leaves, not when the
    // effect is activated.
    EXPECT_EQ(fx.Particles().size(), 7u);  // the burst leaves on the first step
    // 31 steps so far, about 0.52 s, just past the longest possible lifetime of a particle born on
    // the first step.
    Step(30, Dt);
    EXPECT_TRUE(fx.Particles().empty());  // all lifetimes (≤ 0.5 s) are over...
    EXPECT_TRUE(fx.IsPlaying());          // ...but the effect's fixed end is not yet
    // 1 + 30 + 28 = 59 steps, one short of the end, so a stop reported early would show here.
    Step(28, Dt);
    EXPECT_EQ(a.Stops, 0);
    Step(1, Dt);  // one second
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_EQ(a.Stops, 1);
    EXPECT_EQ(b.Stops, 1);      // every component of the object hears it
    EXPECT_EQ(child.Stops, 0);  // a child's components do not
    // Two more seconds, to catch a report that repeats after the effect has ended.
    Step(120, Dt);
    EXPECT_EQ(a.Stops, 1);
}

TEST_F(ParticleTest, DeactivationStopsSilentlyAndActivationPlaysAfresh) {
    auto& o = scene->CreateObject("smoke");
    auto& fx = MakeEffect(o);
    auto& l = o.AddComponent<StopListener>();
    scene->Load();
    // 0.3 s in, which leaves 42 steps of the first play; the counts after reactivation tell a
    // restart from a resume.
    Step(18, Dt);
    o.SetActive(false);  // mid-play
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_TRUE(fx.Particles().empty());
    // Well past the time the first play would have ended, so a clock still running while inactive
    // would have reported by now.
    Step(120, Dt);
    EXPECT_EQ(l.Stops, 0);
    o.SetActive(true);
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_EQ(fx.PlayTime(), 0.0f);
    Step(1, Dt);
    EXPECT_EQ(fx.Particles().size(), 12u);
    // 59 steps since reactivation. A resumed play would have stopped after 42.
    Step(58, Dt);
    EXPECT_EQ(l.Stops, 0);  // the full time again, not what was left
    Step(1, Dt);
    EXPECT_EQ(l.Stops, 1);
}

TEST_F(ParticleTest, PooledEffectCanBeTakenBackFromItsStopReportAndReplayed) {
    auto& pool = scene->CreateObject("pool");
    auto& o = pool.AddChild("poof");
    auto& fx = MakeEffect(o);
    auto& l = o.AddComponent<StopListener>();
    l.DeactivateOnStop = true;
    // Switched off before the scene loads, so loading does not start the effect and the five steps
    // below leave it idle.
    o.SetActive(false);  // idle in the pool
    scene->Load();
    Step(5, Dt);
    EXPECT_FALSE(fx.IsPlaying());
    for (int play = 1; play <= 3; ++play) {
        o.SetActive(true);
        // Exactly one full play: the stop report arrives on the last step, and the listener
        // deactivates the object from inside that callback, while the effect is still being
        // updated.
        Step(60, Dt);
        EXPECT_EQ(l.Stops, play);
        EXPECT_FALSE(o.ActiveSelf());
        // The object is inactive here, so the count must hold until the next round switches it on
        // again.
        Step(30, Dt);
        EXPECT_EQ(l.Stops, play);
    }
}

TEST_F(ParticleTest, LoopingEffectNeverStops) {
    auto& o = scene->CreateObject("fire");
    auto& fx = MakeEffect(o);
    fx.Looping = true;
    fx.RateOverTime = 60;
    auto& l = o.AddComponent<StopListener>();
    scene->Load();
    // Five seconds, five times what the same effect lasts without looping.
    Step(300, Dt);
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_EQ(l.Stops, 0);
    EXPECT_FALSE(fx.Particles().empty());
}

TEST_F(ParticleTest, ParticlesFallAndKeepTheirWorldPlace) {
    auto& o = scene->CreateObject("stain");
    o.GetTransform().SetPosition({2, 1, 0});
    auto& fx = MakeEffect(o);
    // No start speed and no radius put every particle exactly at the emitter with no motion of its
    // own, so gravity alone explains where it ends up.
    fx.StartSpeed = {0, 0};
    fx.Gravity = 1;
    fx.Radius = 0;
    // Long enough to outlive the half second of falling; the usual 0.2 to 0.5 s would leave
    // nothing to measure.
    fx.Lifetime = {5, 5};
    scene->Load();
    Step(30, Dt);  // 0.5 s
    o.GetTransform().SetPosition({10, 10, 10});  // moving the emitter leaves world particles be
    // A step of zero time runs an update after the move without adding any fall, so the expected
    // speed stays 9.81 * 0.5 = 4.905 downwards.
    Step(1, 0);
    ASSERT_FALSE(fx.Particles().empty());
    for (auto& p : fx.Particles()) {
        EXPECT_NEAR(p.Velocity.y, -9.81f * 0.5f, 1e-3f);
        EXPECT_NEAR(p.Position.x, 2, 1e-5f);
        // The range from -0.5 to 0 leaves room for the error of stepwise integration around the
        // exact height of about -0.23.
        EXPECT_LT(p.Position.y, 1 - 1.0f);  // about ½ g t² = 1.23 below the start
        EXPECT_GT(p.Position.y, 1 - 1.5f);
    }
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    auto run = [&] {
        // Seeded at the start of each run, so both draw the same sequence whatever was drawn
        // before.
        Random::Seed(42);
        auto& o = scene->CreateObject("burst");
        auto& fx = MakeEffect(o);
        fx.Shape = ParticleSystem::ShapeType::Cone;
        fx.Radius = 0.3f;
        // The first run loads the scene; the second adds its object to a scene that is already
        // running.
        if (!scene->Loaded()) scene->Load();
        // Ten steps are about 0.17 s, under the shortest lifetime, so all 12 particles are there
        // to compare.
        Step(10, Dt);
        std::vector<glm::vec3> at;
        for (auto& p : fx.Particles()) at.push_back(p.Position);
        Destroy(o);
        // Lets the destruction take effect before the next run, so the old emitter is not stepped
        // alongside the new one.
        Step(1, Dt);
        return at;
    };
    auto first = run();
    auto second = run();
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(first, second);
    for (auto& p : first) EXPECT_GT(p.y, 0);  // a cone about +y throws upwards
}

// ---- renderers --------------------------------------------------------------------------

MeshPtr Cube(int subMeshes) {
    auto m = std::make_shared<Mesh>();
    // The three low bits of i choose the signs of x, y and z: i = 5 gives (1, -1, 1). The corners
    // span -1 to 1 on each axis.
    for (int i = 0; i < 8; ++i) m->Positions.push_back({(i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1});
    // Every sub-mesh is the same single triangle; the tests need the number of sub-meshes and the
    // corner positions, not a closed surface.
    for (int s = 0; s < subMeshes; ++s) m->SubMeshes.push_back({0, 1, 2});
    return m;
}

TEST_F(SceneTest, RendererHasOneMaterialPerSubMesh) {
    auto& o = scene->CreateObject("prop");
    o.AddComponent<MeshFilter>().SharedMesh = Cube(3);
    auto& r = o.AddComponent<MeshRenderer>();
    EXPECT_EQ(r.SharedMaterial(), nullptr);
    auto wood = Material::Create("wood"), metal = Material::Create("metal");
    r.SetMaterial(wood);
    // Setting slot 2 while the list holds one entry grows it to three and leaves slot 1 null.
    r.SetMaterial(metal, 2);
    ASSERT_EQ(r.Materials.size(), 3u);
    EXPECT_EQ(r.SharedMaterial(), wood);
    EXPECT_EQ(r.MaterialFor(1), nullptr);  // that sub-mesh is not drawn
    EXPECT_EQ(r.MaterialFor(2), metal);
    // An index past the end gives null as well, instead of reading outside the list.
    EXPECT_EQ(r.MaterialFor(3), nullptr);
    r.SetMaterial(metal);  // replacing the first leaves the others
    EXPECT_EQ(r.Materials[2], metal);
    EXPECT_EQ(r.Materials.size(), 3u);
}

TEST_F(SceneTest, RendererSwitchesOffWithoutTouchingItsObject) {
    auto& o = scene->CreateObject("skin");
    o.AddComponent<MeshFilter>().SharedMesh = Cube(1);
    auto& r = o.AddComponent<MeshRenderer>();
    auto& a = o.AddComponent<Animator>();
    scene->Load();
    EXPECT_TRUE(r.IsVisible());
    r.SetEnabled(false);
    EXPECT_FALSE(r.IsVisible());
    EXPECT_TRUE(o.ActiveSelf());
    EXPECT_TRUE(a.IsActiveAndEnabled());
    auto& bare = scene->CreateObject("bare").AddComponent<MeshRenderer>();  // no mesh filter
    EXPECT_FALSE(bare.IsVisible());
}

TEST_F(SceneTest, RendererBoundsFollowTheTransform) {
    auto& o = scene->CreateObject("box");
    o.GetTransform().SetPosition({5, 0, 0});
    o.GetTransform().SetLocalScale(glm::vec3(2));
    o.AddComponent<MeshFilter>().SharedMesh = Cube(1);
    auto& r = o.AddComponent<MeshRenderer>();
    glm::vec3 lo, hi;
    r.WorldBounds(lo, hi);
    // Corners at -1 and 1 are scaled by 2 and then moved by 5 along x: 5 - 2 = 3 and 5 + 2 = 7,
    // while y and z stay at -2 and 2.
    EXPECT_EQ(lo, glm::vec3(3, -2, -2));
    EXPECT_EQ(hi, glm::vec3(7, 2, 2));
    EXPECT_EQ(r.WorldCenter(), glm::vec3(5, 0, 0));
}

TEST_F(SceneTest, ClonedSkinnedRendererSharesAssetsAndPointsAtItsOwnAnimator) {
    auto& tpl = scene->CreateTemplate("fighter");
    auto& model = tpl.AddChild("model");
    auto& anim = tpl.AddComponent<Animator>();
    auto& skin = model.AddComponent<SkinnedMeshRenderer>();
    skin.SharedMesh = Cube(1);
    skin.Materials = {Material::Create("body")};
    // Both references point inside the template, one to the root's animator and one to the child's
    // transform, so cloning has to redirect them to the matching parts of the copy.
    skin.PoseAnimator = &anim;
    skin.RootBone = &model.GetTransform();
    scene->Load();
    SceneObject& copy = Instantiate(tpl, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    auto* copySkin = copy.GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(copySkin, nullptr);
    EXPECT_EQ(copySkin->SharedMesh, skin.SharedMesh);             // the shared asset, not a copy
    EXPECT_EQ(copySkin->SharedMaterial(), skin.SharedMaterial());
    // Had the pointer been copied as it was, the clone would follow the template's pose instead of
    // its own.
    EXPECT_EQ(copySkin->PoseAnimator.Get(), copy.GetComponent<Animator>());
    EXPECT_EQ(copySkin->RootBone.Get(), &copy.Children()[0]->GetTransform());
    EXPECT_TRUE(copySkin->Skinning().empty());  // no rig bound: drawn in its rest shape
    // "The first renderer below" finds a skinned one through the common base.
    EXPECT_EQ(copy.GetComponentInChildren<Renderer>(), copySkin);
}

}  // namespace
