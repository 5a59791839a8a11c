#include "content/art/EngineAdapters.h"

#include "content/art/FighterClips.h"
#include "content/art/Fighter.h"
#include "content/art/Saw.h"

namespace content {

using namespace engine;

Skeleton ToEngine(const SkeletonData& s) {
    Skeleton out;
    out.Bones.reserve(s.Bones.size());
    for (const auto& b : s.Bones) {
        Bone e;
        e.Name = b.Name;
        e.Parent = b.Parent;
        e.Rest.Translation = b.RestT;
        e.Rest.Rotation = b.RestR;
        out.Bones.push_back(e);
    }
    out.ComputeInverseBind();
    return out;
}

AnimationClipPtr ToEngine(const ClipData& c) {
    auto out = std::make_shared<AnimationClip>();
    out->Name = c.Name;
    out->Length = c.Length;
    out->Loop = c.Loop;
    for (const auto& t : c.Tracks) {
        BoneTrack e;
        e.Bone = t.Bone;
        e.Times = t.Times;
        e.Rotations = t.Rotations;
        e.Translations = t.Translations;
        out->Tracks.push_back(std::move(e));
    }
    return out;
}

MaterialPtr ToEngine(const MaterialDesc& d) {
    auto m = Material::Create(d.Name, d.Color);
    m->Emission = d.Emission;
    m->Unlit = d.Unlit;
    m->Metallic = d.Metallic;
    m->Smoothness = d.Smoothness;
    m->Transparent = d.Color.a < 1.0f;
    return m;
}

std::vector<MaterialPtr> ToEngine(const std::vector<MaterialDesc>& ds) {
    std::vector<MaterialPtr> out;
    for (const auto& d : ds) out.push_back(ToEngine(d));
    return out;
}

namespace {
AnimatorControllerPtr OneLayer(const std::string& name, const std::vector<AnimationClipPtr>& clips) {
    auto c = std::make_shared<AnimatorController>();
    c->Name = name;
    AnimatorLayer layer;
    layer.Name = "Base";
    for (const auto& clip : clips) {
        AnimatorState s;
        s.Name = clip->Name;
        s.Length = clip->Length;
        s.Loop = clip->Loop;
        layer.States.push_back(s);
    }
    if (!clips.empty()) layer.DefaultState = clips.front()->Name;
    c->Layers.push_back(layer);
    return c;
}
}  // namespace

const FighterAssets& FighterAssets::Get() {
    static const FighterAssets a = [] {
        FighterAssets f;
        f.Mesh = std::make_shared<engine::Mesh>(MakeFighterMesh());
        f.Rig = std::make_shared<const Skeleton>(ToEngine(MakeFighterSkeleton()));
        for (const auto& c : MakeFighterClips()) f.Clips.push_back(ToEngine(c));
        f.Controller = OneLayer("Fighter", f.Clips);  // Idle first: the default
        return f;
    }();
    return a;
}

const SawAssets& SawAssets::Get() {
    static const SawAssets a = [] {
        SawAssets s;
        s.Mesh = std::make_shared<engine::Mesh>(MakeSawMesh());
        s.Materials = ToEngine(SawMaterials());
        s.Rig = std::make_shared<const Skeleton>(ToEngine(MakeSawRig()));
        s.Clips.push_back(ToEngine(MakeSawRotateClip()));
        s.Controller = OneLayer("Saw", s.Clips);
        return s;
    }();
    return a;
}

void ApplySkin(SkinnedMeshRenderer& r, const SkinDesc& skin) {
    r.Materials.clear();
    for (const auto& m : skin.Materials) r.Materials.push_back(ToEngine(m));
}

SkinnedMeshRenderer& AddFighterModel(SceneObject& o, const SkinDesc& skin, bool withAccessories) {
    const FighterAssets& f = FighterAssets::Get();
    Animator& anim = o.AddComponent<Animator>();
    anim.Rig = f.Rig;
    anim.Clips = f.Clips;
    anim.Controller = f.Controller;
    SkinnedMeshRenderer& r = o.AddComponent<SkinnedMeshRenderer>();
    r.SharedMesh = f.Mesh;
    r.PoseAnimator = &anim;
    ApplySkin(r, skin);
    if (withAccessories && !skin.Accessories.empty()) {
        std::vector<SceneObject*> bones;
        for (const auto& b : f.Rig->Bones) {
            SceneObject& parent = b.Parent >= 0 ? *bones[static_cast<size_t>(b.Parent)] : o;
            SceneObject& bone = parent.AddChild(b.Name);
            bone.GetTransform().SetLocalPosition(b.Rest.Translation);
            bone.GetTransform().SetLocalRotation(b.Rest.Rotation);
            bones.push_back(&bone);
            anim.BoneTransforms.emplace_back(&bone.GetTransform());
        }
        for (const auto& acc : skin.Accessories) {
            const int bi = f.Rig->Find(acc.Bone);
            if (bi < 0 || !acc.Mesh) continue;
            SceneObject& a = bones[static_cast<size_t>(bi)]->AddChild(AccessoryName(acc.Kind));
            a.AddComponent<MeshFilter>().SharedMesh = std::const_pointer_cast<Mesh>(acc.Mesh);
            a.AddComponent<MeshRenderer>().Materials = ToEngine(acc.Materials);
        }
    }
    return r;
}

Animator& AddSawModel(SceneObject& o) {
    const SawAssets& s = SawAssets::Get();
    SceneObject& blade = o.AddChild("Blade");
    blade.AddComponent<MeshFilter>().SharedMesh = s.Mesh;
    blade.AddComponent<MeshRenderer>().Materials = s.Materials;
    Animator& anim = o.AddComponent<Animator>();
    anim.Rig = s.Rig;
    anim.Clips = s.Clips;
    anim.Controller = s.Controller;
    anim.BoneTransforms.emplace_back(&blade.GetTransform());
    return anim;
}

}  // namespace content
