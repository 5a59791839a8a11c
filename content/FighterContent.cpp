// The fighters' and saws' content: the stick, the player template, the saw template, its pool
// and the spawn points.
#include "content/FighterContent.h"

#include <cmath>
#include <memory>

#include "content/PhysicsLayers.h"
#include "content/SlicingContent.h"
#include "content/art/EngineAdapters.h"
#include "content/art/Fighter.h"
#include "content/art/Saw.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/fighters/DynamicJoystick.h"
#include "game/fighters/VirtualStick.h"
#include "game/core/Grower.h"
#include "game/fighters/Player.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/saws/SawPool.h"
#include "game/saws/SawSpawnPoint.h"
#include "game/fighters/Skins.h"
#include "game/slicing/SlicedObject.h"
#include "game/services/Vibrator.h"
#include "engine/maths/Maths.h"

namespace content {

using namespace engine;

namespace {

// --- The art of the player's circle, the saws and the stick, made once per process ----------
// (The fighter's own mesh, rig, clips and looks are FighterAssets.)

struct PlayArt {
    MeshPtr CircleMesh;
    MaterialPtr CircleMaterial;

    MeshPtr SawMesh;
    std::vector<MaterialPtr> SawMaterials;
    SkeletonPtr SawRig;
    std::vector<AnimationClipPtr> SawClips;
    AnimatorControllerPtr SawController;
    MeshPtr TrailMesh;
    MaterialPtr TrailMaterial;

    SpritePtr StickBase, StickKnob;

    static const PlayArt& Get();
};

// A flat ring at height y facing up, from r0 to r1.
MeshPtr FlatRing(const std::string& name, float r0, float r1, float y, int segments) {
    auto m = std::make_shared<Mesh>();
    m->Name = name;
    m->SubMeshes.resize(1);
    for (int i = 0; i <= segments; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        glm::vec3 d(engine::maths::Sin(a), 0, engine::maths::Cos(a));
        m->Positions.push_back(d * r0 + glm::vec3(0, y, 0));
        m->Positions.push_back(d * r1 + glm::vec3(0, y, 0));
        m->Normals.insert(m->Normals.end(), 2, glm::vec3(0, 1, 0));
        m->UVs.push_back({static_cast<float>(i) / static_cast<float>(segments), 0});
        m->UVs.push_back({static_cast<float>(i) / static_cast<float>(segments), 1});
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a = 2u * static_cast<uint32_t>(i), b = a + 1, c = a + 2, d = a + 3;
        m->SubMeshes[0].insert(m->SubMeshes[0].end(), {a, c, b, b, c, d});
    }
    return m;
}

// The flight trail: a strip behind the saw, widest at the blade and fading to a point.
MeshPtr TrailStrip(float length, float width) {
    auto m = std::make_shared<Mesh>();
    m->Name = "SawTrail";
    m->SubMeshes.resize(1);
    m->Positions = {{-width / 2, 0, 0}, {width / 2, 0, 0}, {0, 0, -length}};
    m->Normals.assign(3, glm::vec3(0, 1, 0));
    m->UVs = {{0, 0}, {1, 0}, {0.5f, 1}};
    m->Colors = {{1, 1, 1, 0.6f}, {1, 1, 1, 0.6f}, {1, 1, 1, 0}};
    m->SubMeshes[0] = {0, 2, 1};
    return m;
}

const PlayArt& PlayArt::Get() {
    static const PlayArt art = [] {
        PlayArt a;
        a.CircleMesh = FlatRing("PlayerCircle", 0.55f, 0.7f, 0.02f, 48);
        a.CircleMaterial = Material::Create("PlayerCircle", {1, 1, 1, 0.85f});
        a.CircleMaterial->Unlit = true;
        a.CircleMaterial->Transparent = true;

        a.SawMesh = std::make_shared<Mesh>(MakeSawMesh());
        a.SawMaterials = ToEngine(content::SawMaterials());
        a.SawRig = std::make_shared<Skeleton>(ToEngine(MakeSawRig()));
        a.SawClips.push_back(ToEngine(MakeSawRotateClip()));
        a.SawController = OneStatePerClip("Saw", a.SawClips);
        a.TrailMesh = TrailStrip(2.5f, 0.9f);
        a.TrailMaterial = Material::Create("SawTrail", {1, 1, 1, 0.5f});
        a.TrailMaterial->Unlit = true;
        a.TrailMaterial->Transparent = true;

        auto base_ = std::make_shared<Sprite>();
        base_->Name = "StickBase";
        base_->Kind = SpriteKind::Ring;
        base_->Size = {320, 320};
        base_->Param = 14;
        a.StickBase = base_;
        auto knob = std::make_shared<Sprite>();
        knob->Name = "StickKnob";
        knob->Kind = SpriteKind::Circle;
        knob->Size = {140, 140};
        a.StickKnob = knob;
        return a;
    }();
    return art;
}

// --- Tuning --------------------------------------------------------------------------------

// The stick: a dynamic one, so wherever the thumb lands the stick is under it, and a thumb that
// pulls past the rim drags the stick along instead of running off it. A small dead zone keeps
// a resting thumb from twitching the fighter.
constexpr float StickSize = 300;      // canvas units across the background
constexpr float KnobSize = 130;
constexpr float StickDeadZone = 0.05f;
constexpr float StickMoveThreshold = 1;

// The saw: a 0.8-wide blade held 0.75 in front of the weapon slot, so it clears the body, and
// grown by carrying up to three times the base blade width.
constexpr float SawStartScale = 0.8f;
constexpr float SawStartRadius = 0.75f;
constexpr float SawMaxSize = 3;
constexpr int SawPoolCapacity = 12;
// Pickups float at hip height, well inside the reach of a fighter's body capsule.
constexpr float SawPickupHeight = 0.6f;
constexpr int SawSpawnCount = 6;
constexpr float SawSpawnRadius = 5.4f;  // between the props' inner and outer rings

game::Joystick& BuildStick(SceneObject& canvas) {
    const PlayArt& art = PlayArt::Get();
    // The whole play screen is the touch area; the start screen lies over it until play.
    SceneObject& area = MakeRect(canvas, "Joystick", Stretch());
    Image& catcher = area.AddComponent<Image>();
    catcher.SetColor({0, 0, 0, 0});  // invisible, yet it takes the finger

    SceneObject& bg = MakeRect(area, "Background", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {540, 400}, {StickSize, StickSize}});
    Image& bgImage = bg.AddComponent<Image>();
    bgImage.SetSprite(art.StickBase);
    bgImage.SetColor({1, 1, 1, 0.55f});
    bgImage.SetRaycastTarget(false);
    SceneObject& knob = MakeRect(bg, "Handle", Anchored({0.5f, 0.5f}, {KnobSize, KnobSize}));
    Image& knobImage = knob.AddComponent<Image>();
    knobImage.SetSprite(art.StickKnob);
    knobImage.SetColor({1, 1, 1, 0.85f});
    knobImage.SetRaycastTarget(false);

    auto& stick = area.AddComponent<game::DynamicJoystick>();
    stick.handleRange = 1;
    stick.deadZone = StickDeadZone;
    stick.axisOptions = game::AxisOptions::Both;
    stick.moveThreshold = StickMoveThreshold;
    stick.background = bg.GetComponent<RectTransform>();
    stick.handle = knob.GetComponent<RectTransform>();
    // Keys and pads put their finger down where the background rests before the first touch.
    auto& keys = area.AddComponent<game::VirtualStick>();
    keys.m_Joystick = &stick;
    keys.m_Home = {0.5f, 0.2f};
    return stick;
}

// The shop's preview of a skin: one renderer per variant, because the shop switches exactly one
// renderer when it moves the preview. The accessories are merged into the body's skinned mesh as
// extra sub-meshes, each vertex weighted wholly to the bone it hangs from, so they dance with
// the head as the separate pieces of the arena's fighters do.
Animator& BuildPreviewVariant(SceneObject& skinsRoot, const FighterLook& look, int layer) {
    const FighterAssets& art = FighterAssets::Get();
    auto mesh = std::make_shared<Mesh>(*art.Mesh);
    mesh->Name = "Preview" + look.Name;
    std::vector<MaterialPtr> materials = look.Materials;
    materials.resize(mesh->SubMeshes.size());
    for (const FighterLook::Worn& acc : look.Accessories) {
        int bone = art.Rig->Find(acc.Bone);
        if (bone < 0) bone = art.Rig->Find("Head");
        const glm::mat4 at = glm::inverse(art.Rig->Bones[static_cast<size_t>(bone)].InverseBind);  // the bone at rest
        const uint32_t first = static_cast<uint32_t>(mesh->Positions.size());
        const Mesh& m = *acc.Mesh;
        for (size_t i = 0; i < m.Positions.size(); ++i) {
            mesh->Positions.push_back(glm::vec3(at * glm::vec4(m.Positions[i], 1)));
            mesh->Normals.push_back(glm::normalize(glm::mat3(at) * (i < m.Normals.size() ? m.Normals[i] : glm::vec3(0, 1, 0))));
            if (!mesh->UVs.empty()) mesh->UVs.push_back(i < m.UVs.size() ? m.UVs[i] : glm::vec2(0));
            if (!mesh->Colors.empty()) mesh->Colors.push_back(i < m.Colors.size() ? m.Colors[i] : glm::vec4(1));
            mesh->Bones.push_back({glm::uvec4(static_cast<uint32_t>(bone), 0, 0, 0), glm::vec4(1, 0, 0, 0)});
        }
        for (size_t sub = 0; sub < m.SubMeshes.size(); ++sub) {
            std::vector<uint32_t> idx;
            for (uint32_t i : m.SubMeshes[sub]) idx.push_back(first + i);
            mesh->SubMeshes.push_back(std::move(idx));
            materials.push_back(sub < acc.Materials.size() ? acc.Materials[sub] : nullptr);
        }
    }
    SceneObject& v = skinsRoot.AddChild(look.Name);
    auto& body = AddFighterBody(v, mesh, materials);
    body.Layer = layer;
    body.ShadowCasting = false;
    v.SetActive(false);
    return *v.GetComponent<Animator>();
}

game::Saw& BuildSawTemplate(Scene& scene) {
    const PlayArt& art = PlayArt::Get();
    SceneObject& t = scene.CreateTemplate("Saw");
    t.SetTag("Saw");
    // Moved by its own code, never by forces; the body lets it touch static props too.
    auto& rb = t.AddComponent<Rigidbody>();
    rb.SetKinematic(true);
    rb.SetUseGravity(false);
    auto& pickup = t.AddComponent<SphereCollider>();
    pickup.SetTrigger(true);
    pickup.SetRadius(kSawRadius);
    pickup.SetLayer(PhysicsLayers::Saws);
    auto& cutter = t.AddComponent<BoxCollider>();
    cutter.SetSize({2 * kSawRadius, 0.3f, 2 * kSawRadius});
    cutter.SetLayer(PhysicsLayers::Saws);
    cutter.SetEnabled(false);

    SceneObject& blade = t.AddChild("Blade");
    AddMesh(blade, art.SawMesh, art.SawMaterials);
    auto& spin = t.AddComponent<Animator>();
    spin.Controller = art.SawController;
    spin.Rig = art.SawRig;
    spin.Clips = art.SawClips;
    spin.BoneTransforms = {&blade.GetTransform()};

    SceneObject& trail = t.AddChild("Trail");
    AddMesh(trail, art.TrailMesh, {art.TrailMaterial});
    trail.SetActive(false);

    auto& saw = t.AddComponent<game::Saw>();
    saw.m_MaxSize = SawMaxSize;
    saw.m_StartRadius = SawStartRadius;
    saw.m_StartScale = SawStartScale;
    saw.m_Animator = &spin;
    saw.m_CollectCollider = &pickup;
    saw.m_BoxCollider = &cutter;
    saw.m_Trail = &trail;
    t.GetTransform().SetLocalScale(glm::vec3(SawStartScale));
    return saw;
}

}  // namespace

CapsuleCollider& AddFighterPhysics(SceneObject& t) {
    // Steered by velocity on the floor plane: no gravity, no height change, turned only about
    // the vertical axis (by the fighter's own code).
    auto& rb = t.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
                      RigidbodyConstraints::FreezeRotationZ);
    // Bumps may turn a fighter about its vertical axis; this settles such a spin in a fraction
    // of a second instead of leaving an idle fighter turning on the spot.
    rb.SetAngularDrag(10);
    auto& capsule = t.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.35f);
    capsule.SetHeight(kFighterHeight);
    capsule.SetCenter({0, kFighterHeight / 2, 0});
    return capsule;
}

game::Skins& AddSkinSet(SceneObject& fighter, const std::string& name, const std::vector<FighterLook>& looks,
                        AccessoryRig rig) {
    SceneObject& root = fighter.AddChild(name);
    auto& set = fighter.AddComponent<game::Skins>();
    for (const FighterLook& look : looks) {
        SceneObject& v = root.AddChild(look.Name);
        set.m_Skins.emplace_back(&AddFighterModel(v, look, rig));
        v.SetActive(false);
    }
    return set;
}

FighterKit AddFighterKit(SceneObject& t) {
    const FighterAssets& art = FighterAssets::Get();
    const FighterMounts mounts;
    SceneObject& weapon = t.AddChild("Weapon");
    weapon.GetTransform().SetLocalPosition(mounts.Weapon);
    SceneObject& pack = t.AddChild("SawPack");
    pack.GetTransform().SetLocalPosition(mounts.SawPack);
    auto& collector = t.AddComponent<game::SawCollector>();
    collector.m_Weapon = &weapon.GetTransform();
    collector.m_SawPack = &pack.GetTransform();

    SceneObject& crown = t.AddChild("Crown");  // shown only while its wearer leads
    crown.GetTransform().SetLocalPosition(mounts.Crown);
    AddMesh(crown, art.CrownMesh, art.CrownMaterials);
    crown.SetActive(false);
    return {&collector, &crown};
}

game::Player& BuildPlayerTemplate(Scene& scene, const SceneArt& sceneArt) {
    const PlayArt& art = PlayArt::Get();
    SceneObject& t = scene.CreateTemplate("Player");
    t.SetTag("Slice");

    auto& capsule = AddFighterPhysics(t);

    auto& grower = t.AddComponent<game::Grower>();
    ConfigureFighterBody(t, sceneArt);
    auto* body = t.GetComponent<game::SlicedObject>();

    game::Skins& skins = AddSkinSet(t, "Skins", FighterAssets::Get().PlayerLooks, AccessoryRig::HeadChain);

    const FighterKit kit = AddFighterKit(t);

    SceneObject& circle = t.AddChild("Circle");
    AddMesh(circle, art.CircleMesh, {art.CircleMaterial});

    auto& player = t.AddComponent<game::Player>();
    WireFighterParts(player, kit, grower, body);
    player.m_Circle = &circle;
    player.m_Collider = &capsule;
    player.m_Skins = &skins;
    return player;
}

game::Skins& BuildShopPreview(SceneObject& parent, int layer) {
    SceneObject& root = parent.AddChild("Preview");
    auto& skins = root.AddComponent<game::Skins>();
    for (const FighterLook& look : FighterAssets::Get().PlayerLooks) skins.m_Skins.emplace_back(&BuildPreviewVariant(root, look, layer));
    return skins;
}

game::Joystick& BuildFighterContent(Scene& scene, SceneObject& canvas, const SceneArt&) {
    game::Joystick& stick = BuildStick(canvas);

    game::Saw& sawTemplate = BuildSawTemplate(scene);
    SceneObject& poolObject = scene.CreateObject("SawPool");
    auto& pool = poolObject.AddComponent<game::SawPool>();
    pool.m_Prefab = &sawTemplate;
    pool.m_StartCapacity = SawPoolCapacity;

    scene.CreateObject("Vibrator").AddComponent<game::Vibrator>();

    // In the scene, not the level root: points and the pickups they hold outlive levels.
    SceneObject& spawns = scene.CreateObject("SawSpawns");
    for (int i = 0; i < SawSpawnCount; ++i) {
        float a = 6.2831853f * (static_cast<float>(i) + 0.5f) / SawSpawnCount;
        SceneObject& p = spawns.AddChild("SawSpawn" + std::to_string(i));
        p.SetTag("SawSpawn");
        p.GetTransform().SetPosition({SawSpawnRadius * engine::maths::Sin(a), SawPickupHeight, SawSpawnRadius * engine::maths::Cos(a)});
        p.AddComponent<game::SawSpawnPoint>();
    }
    return stick;
}

}  // namespace content
