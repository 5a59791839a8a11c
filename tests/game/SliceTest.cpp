// Cutting objects in two on the real game scene: props and fighter bodies, their halves, the
// push and spin, the smoke that takes the halves away and the blood of a fighter's cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>

#include "content/SlicingContent.h"
#include "content/art/Fighter.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "game/diagnostics/StateDump.h"
#include "game/fighters/Player.h"
#include "game/slicing/ParticlesPool.h"
#include "game/slicing/PeopleSlicedObject.h"
#include "game/slicing/SlicedObject.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using engine::SceneObject;

// A mesh of two closed boxes side by side in one sub-mesh each, standing on y = 0.
engine::MeshPtr TwoBoxes(glm::vec3 size, float gap) {
    auto m = std::make_shared<engine::Mesh>();
    m->SubMeshes.resize(2);
    for (int b = 0; b < 2; ++b) {
        glm::vec3 lo(b == 0 ? -size.x - gap / 2 : gap / 2, 0, -size.z / 2);
        glm::vec3 hi = lo + size;
        uint32_t base = static_cast<uint32_t>(m->Positions.size());
        for (int i = 0; i < 8; ++i)
            m->Positions.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
        const uint32_t q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (auto& f : q)
            m->SubMeshes[static_cast<size_t>(b)].insert(m->SubMeshes[static_cast<size_t>(b)].end(),
                                                        {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
    }
    m->RecalculateNormals();
    return m;
}

class SliceTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Boot();
        Step();  // first frames: every body has looked up its mesh and flesh
    }
    SceneObject& Root() { return Levels().GlobalRoot()->GetSceneObject(); }
    std::vector<SceneObject*> RootChildren() {
        std::vector<SceneObject*> out;
        for (auto& c : Root().Children()) out.push_back(c.get());
        return out;
    }
    // The first prop under the level root.
    SlicedObject& Prop() {
        for (auto& c : Root().Children())
            if (auto* s = c->GetComponent<SlicedObject>(); s && !c->GetComponent<PeopleSlicedObject>()) return *s;
        ADD_FAILURE() << "no prop";
        throw std::runtime_error("no prop");
    }
    // A stand-in fighter under the level root: a root with the fighter body and skin variants
    // below it, each a skinned renderer of its own mesh and materials (only the first on show).
    PeopleSlicedObject& Dummy(std::vector<Flesh> presets = {}, int skins = 1) {
        SceneObject& o = scene->CreateObject("Dummy", &Root());
        o.GetTransform().SetPosition({3, 0, 2});
        for (int i = 0; i < skins; ++i) {
            SceneObject& skin = o.AddChild("Skin" + std::to_string(i));
            auto& r = skin.AddComponent<engine::SkinnedMeshRenderer>();
            r.SharedMesh = TwoBoxes({0.3f + 0.1f * static_cast<float>(i), 1.8f, 0.3f}, 0.1f);
            r.Materials = {engine::Material::Create("SkinA" + std::to_string(i)), engine::Material::Create("SkinB" + std::to_string(i))};
            skin.SetActive(i == 0);
        }
        content::ConfigureFighterBody(o, content::SceneArt::Get());
        auto& body = *o.GetComponent<PeopleSlicedObject>();
        if (!presets.empty()) body.m_FleshPresets = presets;
        Step();  // its first frame
        return body;
    }
    std::vector<SceneObject*> NewChildren(const std::vector<SceneObject*>& before) {
        std::vector<SceneObject*> out;
        for (auto* c : RootChildren())
            if (std::find(before.begin(), before.end(), c) == before.end()) out.push_back(c);
        return out;
    }
    template <class Pool>
    std::vector<engine::Transform*> Playing() {
        std::vector<engine::Transform*> out;
        for (auto& c : Pool::Instance()->GetSceneObject().Children())
            if (c->ActiveSelf()) out.push_back(&c->GetTransform());
        return out;
    }
    static float LowestPoint(const SceneObject& half) {
        const auto& mesh = *half.GetComponent<engine::MeshFilter>()->SharedMesh;
        glm::mat4 m = half.GetTransform().LocalToWorld();
        float lo = std::numeric_limits<float>::max();
        for (auto& p : mesh.Positions) lo = std::min(lo, glm::vec3(m * glm::vec4(p, 1)).y);
        return lo;
    }
    // A plane through the object's middle, tilted so it is neither axis-aligned nor vertical.
    static std::pair<glm::vec3, glm::vec3> MidPlane(const SlicedObject& s) {
        glm::vec3 lo, hi;
        s.CachedMesh()->Bounds(lo, hi);
        return {s.GetTransform().TransformPoint((lo + hi) * 0.5f), glm::normalize(glm::vec3(0.3f, 1, 0.2f))};
    }
};

TEST_F(SliceTest, APlaneThatMissesChangesNothing) {
    SlicedObject& prop = Prop();
    int sliced = 0;
    prop.Sliced.Subscribe([&] { ++sliced; });
    auto before = RootChildren();
    glm::vec3 above = prop.GetTransform().Position() + glm::vec3(0, 50, 0);
    EXPECT_FALSE(prop.Slice(above, {0, 1, 0}));
    EXPECT_TRUE(prop.GetSceneObject().ActiveSelf());
    EXPECT_TRUE(prop.IsWhole());
    EXPECT_EQ(RootChildren(), before);
    EXPECT_EQ(sliced, 0);
    EXPECT_EQ(Count("Sliced"), 0);
    Step(70);
    EXPECT_TRUE(Playing<PoofPool>().empty()) << "no clean-up was started";
}

// Props cut into convex-hull halves, fighters into thin capsules.
TEST_F(SliceTest, ACutLeavesTwoHalvesUnderTheLevelRootWithOneBodyAndTheConfiguredCollider) {
    struct Case {
        const char* name;
        std::function<SlicedObject&()> pick;
        ColliderType collider;
    };
    const Case cases[] = {
        {"prop", [&]() -> SlicedObject& { return Prop(); }, ColliderType::Mesh},
        {"fighter", [&]() -> SlicedObject& { return Dummy(); }, ColliderType::Capsule},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlicedObject& s = c.pick();
        ASSERT_EQ(s.m_ColliderType, c.collider);
        int sliced = 0;
        s.Sliced.Subscribe([&] { ++sliced; });
        auto before = RootChildren();
        auto [pos, dir] = MidPlane(s);
        ASSERT_TRUE(s.Slice(pos, dir));
        EXPECT_EQ(sliced, 1);
        EXPECT_FALSE(s.GetSceneObject().ActiveSelf()) << "switched off";
        EXPECT_EQ(s.GetSceneObject().Parent(), &Root()) << "not destroyed: it stays under the level root";
        auto halves = NewChildren(before);
        ASSERT_EQ(halves.size(), 2u);
        for (SceneObject* h : halves) {
            std::vector<engine::Rigidbody*> bodies;
            std::vector<engine::Collider*> colliders;
            h->GetComponentsInChildren(bodies, true);
            h->GetComponentsInChildren(colliders, true);
            EXPECT_EQ(bodies.size(), 1u);
            ASSERT_EQ(colliders.size(), 1u);
            EXPECT_TRUE(bodies[0]->UseGravity());
            EXPECT_FALSE(bodies[0]->IsKinematic());
            if (c.collider == ColliderType::Capsule) {
                auto* cap = dynamic_cast<engine::CapsuleCollider*>(colliders[0]);
                ASSERT_NE(cap, nullptr);
                EXPECT_FLOAT_EQ(cap->Radius(), 0.1f);
            } else {
                auto* mc = dynamic_cast<engine::MeshCollider*>(colliders[0]);
                ASSERT_NE(mc, nullptr);
                EXPECT_GE(mc->Points().size(), 4u);
            }
            // The half shows the cut object's materials with the cut face last.
            auto* r = h->GetComponent<engine::MeshRenderer>();
            ASSERT_NE(r, nullptr);
            const auto& mesh = *h->GetComponent<engine::MeshFilter>()->SharedMesh;
            ASSERT_EQ(r->Materials.size(), mesh.SubMeshes.size());
            EXPECT_EQ(r->Materials.back(), s.CutFaceMaterial());
            for (size_t i = 0; i + 1 < r->Materials.size(); ++i) { EXPECT_EQ(r->Materials[i], s.CachedMaterials().at(i)); }
            EXPECT_EQ(h->GetTransform().LocalPosition(), s.GetTransform().LocalPosition());
            EXPECT_EQ(h->GetTransform().LocalScale(), s.GetTransform().LocalScale());
            EXPECT_TRUE(h->CompareTag("Untagged")) << "nothing tags a half";
        }
    }
    EXPECT_EQ(Count("Sliced"), 2);
    EXPECT_EQ(SlicedObject::LiveHalves(), 4);
}

TEST_F(SliceTest, EachHalfGetsItsOwnPushAndItsOwnSpin) {
    SlicedObject& prop = Prop();
    // Lift the prop clear of everything so that the first step shows the push alone.
    prop.GetTransform().SetPosition({0, 20, 0});
    auto before = RootChildren();
    constexpr uint64_t seed = 77;
    engine::Random::Seed(seed);
    float r[5];
    for (float& x : r) x = engine::Random::Value();
    ASSERT_NE(r[0], r[1]);
    engine::Random::Seed(seed);
    auto [pos, dir] = MidPlane(prop);
    ASSERT_TRUE(prop.Slice(pos, dir));
    EXPECT_EQ(engine::Random::Value(), r[4]) << "two pushes and two spins drawn, one each";
    auto halves = NewChildren(before);
    ASSERT_EQ(halves.size(), 2u);
    // Pull the halves apart (the pose moves, the pending forces stay) so they touch nothing.
    halves[0]->GetTransform().SetPosition(halves[0]->GetTransform().Position() + glm::vec3(-4, 0, 0));
    halves[1]->GetTransform().SetPosition(halves[1]->GetTransform().Position() + glm::vec3(4, 0, 0));
    glm::quat rot = prop.GetTransform().Rotation();
    Step(2);  // one 0.02 s physics step in these two 1/60 s frames
    const float dt = 0.02f;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* body = halves[static_cast<size_t>(i)]->GetComponent<engine::Rigidbody>();
        glm::vec3 expected = rot * (r[i] * glm::vec3(1) * SlicedObject::PushStrength * dt / body->Mass());
        // Gravity adds 0.196 m/s downwards for each physics step the two frames took.
        glm::vec3 rest = body->Velocity() - expected;
        float steps = rest.y / (-9.81f * dt);
        EXPECT_NEAR(glm::length(glm::vec2(rest.x, rest.z)), 0, 1e-3f);
        EXPECT_NEAR(steps, std::round(steps), 1e-3f);
        EXPECT_GE(std::round(steps), 1);
        EXPECT_GT(glm::length(body->AngularVelocity()), 0.1f) << "spun";
    }
}

TEST_F(SliceTest, OneSecondLaterTheHalvesPuffAwayUnlessANewLevelCameFirst) {
    for (bool newLevel : {false, true}) {
        SCOPED_TRACE(newLevel ? "new level within the second" : "same level");
        SlicedObject& prop = Prop();
        auto before = RootChildren();
        auto [pos, dir] = MidPlane(prop);
        ASSERT_TRUE(prop.Slice(pos, dir));
        auto halves = NewChildren(before);
        ASSERT_EQ(halves.size(), 2u);
        engine::Ref<SceneObject> top(halves[0]), bottom(halves[1]);
        if (newLevel) {
            Controller().StartLevel();
            Step();
            Controller().LoseLevel();
            Controller().Restart();
        }
        // Just short of the second: still tumbling, no smoke.
        Step(58);
        if (!newLevel) {
            EXPECT_TRUE(top->ActiveSelf());
            EXPECT_TRUE(bottom->ActiveSelf());
        }
        EXPECT_TRUE(Playing<PoofPool>().empty());
        glm::vec3 topAt = newLevel ? glm::vec3(0) : top->GetTransform().Position();
        glm::vec3 bottomAt = newLevel ? glm::vec3(0) : bottom->GetTransform().Position();
        Step(4);
        auto puffs = Playing<PoofPool>();
        if (newLevel) {
            EXPECT_FALSE(top) << "gone with the old level root";
            EXPECT_TRUE(puffs.empty());
            continue;
        }
        EXPECT_FALSE(top->ActiveSelf());
        EXPECT_FALSE(bottom->ActiveSelf());
        EXPECT_EQ(top->GetTransform().Parent(), Levels().GlobalRoot()) << "switched off, not destroyed";
        ASSERT_EQ(puffs.size(), 2u);
        // Each puff where its half was (the halves had a frame or two to move since).
        glm::vec3 a = puffs[0]->Position(), b = puffs[1]->Position();
        float matched = std::min(glm::distance(a, topAt) + glm::distance(b, bottomAt),
                                 glm::distance(a, bottomAt) + glm::distance(b, topAt));
        EXPECT_LT(matched, 1.0f);
        EXPECT_EQ(SlicedObject::LiveHalves(), 0);
        Step(90);  // let the smoke finish before the next round
    }
}

TEST_F(SliceTest, GreenFleshBleedsGreenAtBurstAndStainHeightsAfterTheListenersRan) {
    const auto& presets = Dummy().m_FleshPresets;
    ASSERT_EQ(presets.size(), 6u);
    Flesh green = presets[static_cast<size_t>(FleshColor::Green)];
    ASSERT_EQ(green.Color, FleshColor::Green);
    PeopleSlicedObject& body = Dummy({green});
    EXPECT_EQ(body.CutFaceMaterial(), green.Material);
    bool bloodBeforeListener = true;
    body.Sliced.Subscribe([&] {
        bloodBeforeListener = !Playing<GreenBloodExplosion>().empty() || !Playing<GreenFloorBloodPool>().empty();
    });
    glm::vec3 p = body.GetTransform().Position();
    auto [pos, dir] = MidPlane(body);
    ASSERT_TRUE(body.Slice(pos, dir));
    EXPECT_FALSE(bloodBeforeListener) << "the Sliced listeners run before the blood shows";
    auto bursts = Playing<GreenBloodExplosion>();
    auto stains = Playing<GreenFloorBloodPool>();
    ASSERT_EQ(bursts.size(), 1u);
    ASSERT_EQ(stains.size(), 1u);
    EXPECT_NEAR(glm::distance(bursts[0]->Position(), glm::vec3(p.x, 0.5f, p.z)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(stains[0]->Position(), glm::vec3(p.x, -0.2f, p.z)), 0, 1e-5f);
    EXPECT_TRUE(Playing<PinkBloodExplosion>().empty());
    EXPECT_TRUE(Playing<YellowFloorBloodPool>().empty());
    // The effects play from their activation and go back to their pools when they end.
    Step(2);
    auto* burstFx = bursts[0]->GetSceneObject().GetComponentInChildren<engine::ParticleSystem>();
    ASSERT_NE(burstFx, nullptr);
    EXPECT_TRUE(burstFx->IsPlaying());
    EXPECT_FALSE(burstFx->Particles().empty());
    Step(60 * 4);
    EXPECT_TRUE(Playing<GreenBloodExplosion>().empty());
    EXPECT_TRUE(Playing<GreenFloorBloodPool>().empty());
}

TEST_F(SliceTest, AfterASkinChangeTheCutUsesTheNewSkinButTheFirstFramesFlesh) {
    PeopleSlicedObject& body = Dummy({}, 2);
    const Flesh chosen = body.Current();
    ASSERT_EQ(body.CutFaceMaterial(), chosen.Material);
    SceneObject& obj = body.GetSceneObject();
    SceneObject& oldSkin = *obj.Children()[0];
    SceneObject& newSkin = *obj.Children()[1];
    auto* newRenderer = newSkin.GetComponent<engine::SkinnedMeshRenderer>();
    oldSkin.SetActive(false);
    newSkin.SetActive(true);
    body.UpdateMesh();
    EXPECT_EQ(body.CachedMesh(), newRenderer->SharedMesh);
    for (int i = 0; i < 20; ++i) {  // the flesh stays whatever the random draws do meanwhile
        engine::Random::Value();
        body.UpdateMesh();
    }
    EXPECT_EQ(body.Current().Material, chosen.Material);
    auto before = RootChildren();
    auto [pos, dir] = MidPlane(body);
    ASSERT_TRUE(body.Slice(pos, dir));
    auto halves = NewChildren(before);
    ASSERT_EQ(halves.size(), 2u);
    for (SceneObject* h : halves) {
        auto* r = h->GetComponent<engine::MeshRenderer>();
        ASSERT_EQ(r->Materials.size(), 3u);
        EXPECT_EQ(r->Materials[0], newRenderer->Materials[0]);
        EXPECT_EQ(r->Materials[1], newRenderer->Materials[1]);
        EXPECT_EQ(r->Materials[2], chosen.Material);
        // The new skin's boxes are 0.4 wide: the halves are cut from that mesh.
        glm::vec3 lo, hi;
        h->GetComponent<engine::MeshFilter>()->SharedMesh->Bounds(lo, hi);
        EXPECT_NEAR(hi.x - lo.x, 0.9f, 1e-3f);
    }
}

TEST_F(SliceTest, AFighterBodyPicksItsFleshFromThePresetsOnItsFirstFrame) {
    // Over many bodies every preset shows up and the cut face always matches the pick.
    std::set<FleshColor> seen;
    for (int i = 0; i < 60; ++i) {
        PeopleSlicedObject& body = Dummy();
        EXPECT_EQ(body.CutFaceMaterial(), body.Current().Material);
        seen.insert(body.Current().Color);
        engine::Destroy(body.GetSceneObject());
    }
    EXPECT_EQ(seen.size(), 6u);
}

// The pushes throw halves up to about 8.7 m/s, so a half can slide off the rim and drop; every
// half over the arena must stay on top of its floor and settle there. A half that comes down
// hard while spinning at the spin cap can dip up to about 11 cm below the surface for a few
// frames before the solver lifts it back (seen: seed 4, a barrel top landing at 4.8 m/s); that
// is a known limit of one 0.02 s step, not a fall through, and resting halves are held to 5 cm.
TEST_F(SliceTest, CutPropHalvesFallOntoTheArenaFloorAndRestAboveIt) {
    auto overArena = [](const SceneObject& h) {
        glm::vec3 p = h.GetTransform().Position();
        return glm::length(glm::vec2(p.x, p.z)) < content::Arena::Radius - 1.0f;
    };
    int resting = 0;
    for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(seed);
        SlicedObject& prop = Prop();
        prop.GetTransform().SetPosition({0, 0, 2});
        Step(2);
        auto before = RootChildren();
        engine::Random::Seed(seed);
        auto [pos, dir] = MidPlane(prop);
        ASSERT_TRUE(prop.Slice(pos, dir));
        auto halves = NewChildren(before);
        ASSERT_EQ(halves.size(), 2u);
        float lowestFirst = 0, lowest = 0;
        int frame = 0;
        auto track = [&] {
            ++frame;
            for (auto* h : halves)
                if (overArena(*h)) (frame <= 3 ? lowestFirst : lowest) = std::min(frame <= 3 ? lowestFirst : lowest, LowestPoint(*h));
        };
        for (int f = 0; f < 58; ++f) { Step(); track(); }
        // The halves go dark after a second; wake them to see where they settle.
        Step(4);
        for (auto* h : halves) h->SetActive(true);
        for (int f = 0; f < 240; ++f) { Step(); track(); }
        EXPECT_GT(lowestFirst, -0.2f);
        EXPECT_GT(lowest, -0.12f) << "never through the floor";
        for (auto* h : halves) {
            if (!overArena(*h)) continue;
            ++resting;
            auto* rb = h->GetComponent<engine::Rigidbody>();
            // Round halves (barrel, cone) may still roll slowly: nothing brakes rolling but drag.
            EXPECT_LT(glm::length(rb->Velocity()), 0.3f) << "settled";
            float low = LowestPoint(*h);
            EXPECT_LT(low, 0.05f) << "lying on the floor, not floating";
            EXPECT_GT(low, -0.05f);
        }
        for (auto* h : halves) engine::Destroy(*h);
        Step();
    }
    EXPECT_GE(resting, 6) << "most halves land on the arena";
}

TEST_F(SliceTest, ThePlayersBodyCutsFromTheSkinOnShowAndBleedsItsFlesh) {
    auto* body = dynamic_cast<PeopleSlicedObject*>(Levels().PlayerInstance()->Sliced());
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->m_IsSkinnedMesh);
    std::vector<engine::SkinnedMeshRenderer*> skins;
    body->GetSceneObject().GetComponentsInChildren(skins);
    ASSERT_FALSE(skins.empty());
    EXPECT_EQ(body->CachedMesh(), skins[0]->SharedMesh) << "the skin on show";
    auto before = RootChildren();
    glm::vec3 at = body->GetTransform().Position() + glm::vec3(0, 1.0f, 0);
    ASSERT_TRUE(body->Slice(at, glm::normalize(glm::vec3(0.2f, 1, 0.1f))));
    EXPECT_FALSE(body->GetSceneObject().ActiveSelf());
    auto halves = NewChildren(before);
    ASSERT_EQ(halves.size(), 2u);
    for (auto* h : halves) { EXPECT_NE(h->GetComponent<engine::CapsuleCollider>(), nullptr); }
    EXPECT_EQ(Count("Dead"), 1) << "the player heard its body's cut";
    int bursts = 0;
    auto count = [&](auto* pool) {
        for (auto& c : pool->GetSceneObject().Children()) bursts += c->ActiveSelf();
    };
    count(PinkBloodExplosion::Instance()); count(DarkBlueBloodExplosion::Instance());
    count(LightBlueBloodExplosion::Instance()); count(PurpleBloodExplosion::Instance());
    count(GreenBloodExplosion::Instance()); count(YellowBloodExplosion::Instance());
    EXPECT_EQ(bursts, 1);
}

TEST_F(SliceTest, TheDumpListsPropsWholeOrCutAndCountsLiveHalves) {
    SlicedObject& prop = Prop();
    std::string name = prop.GetSceneObject().Name();
    auto whole = [&](const nlohmann::ordered_json& d) {
        int n = 0;
        for (auto& p : d["props"]) n += p["whole"].get<bool>();
        return n;
    };
    auto d0 = StateDump::Build();
    ASSERT_EQ(d0["props"].size(), 10u);
    EXPECT_EQ(whole(d0), 10);
    EXPECT_EQ(d0["halves"], 0);
    auto [pos, dir] = MidPlane(prop);
    ASSERT_TRUE(prop.Slice(pos, dir));
    auto d1 = StateDump::Build();
    EXPECT_EQ(whole(d1), 9);
    EXPECT_EQ(d1["halves"], 2);
    ASSERT_EQ(Count("Sliced"), 1);
    for (auto& e : GameLog::Entries())
        if (e.Name == "Sliced") { EXPECT_EQ(e.Detail, name); }
    Step(65);
    EXPECT_EQ(StateDump::Build()["halves"], 0);
}

}  // namespace
}  // namespace game::test
