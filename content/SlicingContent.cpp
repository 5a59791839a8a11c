// What can be cut and what shows it: the prop templates, the fighters' bodies, the effect pools
// and the floor cut halves land on.
#include "content/SlicingContent.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/PhysicsLayers.h"
#include "content/art/EngineAdapters.h"
#include "content/art/Palette.h"
#include "content/art/Props.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/slicing/MeshSlicer.h"
#include "game/slicing/Particle.h"
#include "game/slicing/ParticlesPool.h"
#include "game/slicing/PeopleSlicedObject.h"
#include "game/slicing/SlicedObject.h"

namespace content {

using namespace engine;

namespace {


// The generated art of the cuttable side, made once per process and shared by every template.
struct SlicingArt {
    struct Prop {
        std::string Name;
        MeshPtr Mesh;
        std::vector<MaterialPtr> Materials;
        std::vector<glm::vec3> Hull;  // points of the prop's own static collider
    };
    std::vector<Prop> Props;
    MaterialPtr PropCut;
    std::vector<game::Flesh> Flesh;  // in FleshColor order
    glm::vec4 Blood[kFleshPresetCount];
    glm::vec4 Smoke;

    static const SlicingArt& Get() {
        static const SlicingArt art = [] {
            SlicingArt a;
            for (auto& p : MakeProps()) {
                Prop prop;
                prop.Name = p.Name;
                prop.Mesh = std::make_shared<Mesh>(std::move(p.Mesh));
                for (auto& m : p.Materials) prop.Materials.push_back(ToEngine(m));
                prop.Hull = ConvexHullPoints(*prop.Mesh, 32);
                a.Props.push_back(std::move(prop));
            }
            a.PropCut = ToEngine(PropCutMaterial());
            for (int i = 0; i < kFleshPresetCount; ++i) {
                auto preset = static_cast<FleshPreset>(i);
                a.Flesh.push_back({static_cast<game::FleshColor>(i), ToEngine(FleshMaterial(preset))});
                a.Blood[i] = BloodColor(preset);
            }
            a.Smoke = SmokeColor();
            return a;
        }();
        return art;
    }
};

// Hands a stop report from the effect's own object to the Particle on the effect's root, for
// effects whose emitter has to sit away from the spot the pool places the root at.
struct StopRelay : ComponentT<StopRelay> {
    Ref<game::Particle> Target;
    void OnParticleSystemStopped() override {
        if (game::Particle* p = Target.Get()) p->OnParticleSystemStopped();
    }
};

// A bright burst: a quick spray of droplets thrown up and out, falling back under gravity.
void TuneBurst(ParticleSystem& ps, glm::vec4 color) {
    ps.Duration = 0.1f;
    ps.BurstCount = 45;
    ps.RateOverTime = 0;
    ps.Lifetime = {0.45f, 0.8f};
    ps.StartSpeed = {2.5f, 6.0f};
    ps.StartSize = {0.07f, 0.17f};
    ps.StartColor = color;
    ps.EndColor = glm::vec4(glm::vec3(color) * 0.8f, 0.6f);
    ps.StartSizeMultiplier = 1;
    ps.EndSizeMultiplier = 0.5f;
    ps.Gravity = 1.6f;
    ps.Shape = ParticleSystem::ShapeType::Hemisphere;
    ps.Radius = 0.15f;
}

// A flat stain: blots laid on a horizontal disc that barely creep outwards, stay a few seconds
// and fade away at the end.
void TuneStain(ParticleSystem& ps, glm::vec4 color) {
    ps.Duration = 0.05f;
    ps.BurstCount = 28;
    ps.RateOverTime = 0;
    ps.Lifetime = {2.6f, 3.2f};
    ps.StartSpeed = {0.0f, 0.12f};
    ps.StartSize = {0.18f, 0.42f};
    ps.StartColor = glm::vec4(glm::vec3(color) * 0.85f, 1);
    ps.EndColor = glm::vec4(glm::vec3(color) * 0.6f, 0);
    ps.StartSizeMultiplier = 0.6f;
    ps.EndSizeMultiplier = 1.15f;
    ps.Gravity = 0;
    ps.Shape = ParticleSystem::ShapeType::Cone;
    ps.ConeAngle = 88;  // all but flat: a cone this wide spreads along the floor
    ps.Radius = 0.45f;
    ps.RenderMode = ParticleSystem::RenderModeType::Flat;  // on the floor's plane (world up)
}

// A soft puff: a few big, pale, slowly rising clouds that swell and thin out.
void TunePoof(ParticleSystem& ps, glm::vec4 color) {
    ps.Duration = 0.1f;
    ps.BurstCount = 14;
    ps.RateOverTime = 0;
    ps.Lifetime = {0.5f, 0.85f};
    ps.StartSpeed = {0.4f, 1.2f};
    ps.StartSize = {0.35f, 0.65f};
    ps.StartColor = color;
    ps.EndColor = glm::vec4(glm::vec3(color), 0);
    ps.StartSizeMultiplier = 0.6f;
    ps.EndSizeMultiplier = 1.7f;
    ps.Gravity = -0.08f;
    ps.Shape = ParticleSystem::ShapeType::Sphere;
    ps.Radius = 0.3f;
}

using Tuner = void (*)(ParticleSystem&, glm::vec4);

// An effect template: Particle on the root, which the pool places. The emitter sits on the root
// too, unless it must be raised above that spot (floor stains are placed below the walkable
// surface and drawn just above it); then it sits on a child that relays its stop report.
game::Particle& EffectTemplate(Scene& scene, const std::string& name, Tuner tune, glm::vec4 color, float lift = 0) {
    SceneObject& t = scene.CreateTemplate(name);
    auto& particle = t.AddComponent<game::Particle>();
    SceneObject* emitterObject = &t;
    if (lift != 0) {
        emitterObject = &t.AddChild("Emitter");
        emitterObject->GetTransform().SetLocalPosition({0, lift, 0});
        emitterObject->AddComponent<StopRelay>().Target = &particle;
    }
    auto& ps = emitterObject->AddComponent<ParticleSystem>();
    tune(ps, color);
    ps.PlayOnAwake = true;
    ps.Looping = false;
    ps.StopAction = ParticleSystem::StopActionType::Callback;
    return particle;
}

template <class Pool>
void AddPool(SceneObject& parent, const char* name, game::Particle& tpl, int capacity) {
    auto& pool = parent.AddChild(name).AddComponent<Pool>();
    pool.m_Prefab = &tpl;
    pool.m_StartCapacity = capacity;
}

// Floor stains are placed 0.2 below the walkable top (y = 0); drawn from 0.02 above it.
constexpr float StainLift = 0.22f;

void BuildFloor(Scene& scene) {
    // A round arena stands on a round floor: a drum whose top is the walkable surface, its rim
    // exactly at the arena's radius all the way round.
    SceneObject& floor = scene.CreateObject("ArenaFloor");
    auto& ground = floor.AddComponent<CylinderCollider>();
    ground.SetRadius(Arena::Radius);
    ground.SetHeight(ArenaFloor::Depth);
    ground.SetCenter({0, -ArenaFloor::Depth / 2, 0});
    ground.SetLayer(PhysicsLayers::Floor);
}

}  // namespace

std::vector<game::SlicedObject*> BuildPropTemplates(Scene& scene, const SceneArt&) {
    const SlicingArt& art = SlicingArt::Get();
    std::vector<game::SlicedObject*> out;
    for (const auto& p : art.Props) {
        SceneObject& t = scene.CreateTemplate(p.Name);
        t.SetTag("Slice");
        AddMesh(t, p.Mesh, p.Materials);
        // Static: fighters bump into it and a saw's body touches it.
        t.AddComponent<MeshCollider>().SetConvexPoints(p.Hull);
        auto& sliced = t.AddComponent<game::SlicedObject>();
        sliced.m_ColliderType = game::ColliderType::Mesh;
        sliced.m_IsSkinnedMesh = false;
        sliced.m_SlicedMaterial = art.PropCut;
        sliced.m_HalfLayer = PhysicsLayers::Halves;
        out.push_back(&sliced);
    }
    return out;
}

void ConfigureFighterBody(SceneObject& character, const SceneArt&) {
    const SlicingArt& art = SlicingArt::Get();
    auto& body = character.AddComponent<game::PeopleSlicedObject>();
    body.m_ColliderType = game::ColliderType::Capsule;
    body.m_IsSkinnedMesh = true;
    body.m_SlicedMaterial = art.Flesh.front().Material;  // replaced by the body's own flesh
    body.m_FleshPresets = art.Flesh;
    body.m_HalfLayer = PhysicsLayers::Halves;
}

void BuildEffectPools(Scene& scene, const SceneArt&) {
    const SlicingArt& art = SlicingArt::Get();
    SceneObject& effects = scene.CreateObject("Effects");
    auto burst = [&](const char* name, int i) -> game::Particle& {
        return EffectTemplate(scene, name, TuneBurst, art.Blood[i]);
    };
    auto stain = [&](const char* name, int i) -> game::Particle& {
        return EffectTemplate(scene, name, TuneStain, art.Blood[i], StainLift);
    };
    using namespace game;
    AddPool<PinkBloodExplosion>(effects, "PinkBloodExplosion", burst("PinkBlood", 0), EffectCapacity::Burst);
    AddPool<DarkBlueBloodExplosion>(effects, "DarkBlueBloodExplosion", burst("DarkBlueBlood", 1), EffectCapacity::Burst);
    AddPool<LightBlueBloodExplosion>(effects, "LightBlueBloodExplosion", burst("LightBlueBlood", 2), EffectCapacity::Burst);
    AddPool<PurpleBloodExplosion>(effects, "PurpleBloodExplosion", burst("PurpleBlood", 3), EffectCapacity::Burst);
    AddPool<GreenBloodExplosion>(effects, "GreenBloodExplosion", burst("GreenBlood", 4), EffectCapacity::Burst);
    AddPool<YellowBloodExplosion>(effects, "YellowBloodExplosion", burst("YellowBlood", 5), EffectCapacity::Burst);
    AddPool<PinkFloorBloodPool>(effects, "PinkFloorBloodPool", stain("PinkStain", 0), EffectCapacity::FloorStain);
    AddPool<DarkBlueFloorBloodPool>(effects, "DarkBlueFloorBloodPool", stain("DarkBlueStain", 1), EffectCapacity::FloorStain);
    AddPool<LightBlueFloorBloodPool>(effects, "LightBlueFloorBloodPool", stain("LightBlueStain", 2), EffectCapacity::FloorStain);
    AddPool<PurpleFloorBloodPool>(effects, "PurpleFloorBloodPool", stain("PurpleStain", 3), EffectCapacity::FloorStain);
    AddPool<GreenFloorBloodPool>(effects, "GreenFloorBloodPool", stain("GreenStain", 4), EffectCapacity::FloorStain);
    AddPool<YellowFloorBloodPool>(effects, "YellowFloorBloodPool", stain("YellowStain", 5), EffectCapacity::FloorStain);
    AddPool<PoofPool>(effects, "PoofPool", EffectTemplate(scene, "Poof", TunePoof, art.Smoke), EffectCapacity::Poof);
    // Generic red blood: nothing plays these, but they exist and fill up like the others.
    const glm::vec4 red{0.78f, 0.05f, 0.07f, 1};
    AddPool<BloodExplosionPool>(effects, "BloodExplosionPool", EffectTemplate(scene, "BloodExplosion", TuneBurst, red),
                                EffectCapacity::Unused);
    AddPool<BloodOnTheFloorPool>(effects, "BloodOnTheFloorPool",
                                 EffectTemplate(scene, "BloodOnTheFloor", TuneStain, red, StainLift), EffectCapacity::Unused);

    BuildFloor(scene);
}

}  // namespace content
