/*
 * Converts skeletons, clips, materials and skins from plain data into engine objects, and builds
 * fighters from them. FighterAssets::Get runs the conversions once, on first use, and the results
 * are then shared by reference or shared pointer. AddFighterModel calls AddFighterBody for the
 * animator and skinned renderer, then, if the look has accessories, makes bone objects and hangs
 * the pieces from them.
 */
#include "content/art/EngineAdapters.h"

#include <array>

#include "content/art/Crown.h"
#include "content/art/FighterClips.h"
#include "content/art/Fighter.h"

namespace content {

using namespace engine;

// Bones keep their order, because clip tracks, vertex weights and Parent all refer to them by
// index. The inverse bind matrices are computed last, once every rest pose is in place.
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
    // Transparency follows from alpha alone: 0.5 makes the material transparent, 1.0 leaves it
    // opaque.
    m->Transparent = d.Color.a < 1.0f;
    return m;
}

std::vector<MaterialPtr> ToEngine(const std::vector<MaterialDesc>& ds) {
    std::vector<MaterialPtr> out;
    for (const auto& d : ds) out.push_back(ToEngine(d));
    return out;
}

// A state copies the clip's name, length and loop flag but holds no pointer to it, which is why
// AddFighterBody gives the animator the clips as well. With no clips the layer has no states and
// its default is left unset.
AnimatorControllerPtr OneStatePerClip(const std::string& name, const std::vector<AnimationClipPtr>& clips) {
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

namespace {

// The looks of one skin set. Each accessory kind's mesh is copied into the engine once and
// shared by every look of every set that wears it.
std::vector<FighterLook> ToLooks(const std::vector<SkinDesc>& skins, std::array<MeshPtr, kAccessoryCount>& worn) {
    std::vector<FighterLook> looks;
    for (const SkinDesc& s : skins) {
        FighterLook look;
        look.Name = s.Name;
        for (const auto& m : s.Materials) look.Materials.push_back(ToEngine(m));
        for (const AccessoryDesc& acc : s.Accessories) {
            // A reference into the shared table, so the assignment below also fills it for later
            // looks. The first non-null mesh of a kind wins; a later description of that kind gets
            // it even if its own mesh differs. Materials are converted anew for each look.
            MeshPtr& mesh = worn[static_cast<size_t>(acc.Kind)];
            if (!mesh && acc.Mesh) mesh = std::make_shared<Mesh>(*acc.Mesh);
            look.Accessories.push_back({acc.Kind, acc.Bone, mesh, ToEngine(acc.Materials)});
        }
        looks.push_back(std::move(look));
    }
    return looks;
}

// The bones `rig` asks for as child objects of `o`, each at its rest pose and posed by `anim`:
// every bone, or the chain from the hips to the head. Indexed by bone; null where none is made.
std::vector<SceneObject*> BoneObjects(SceneObject& o, Animator& anim, const Skeleton& skeleton, AccessoryRig rig) {
    std::vector<bool> wanted(skeleton.Bones.size(), rig == AccessoryRig::WholeRig);
    // Walks up from the head until a parent of -1; for the fighter that marks bones 4, 3, 2, 1 and
    // 0.
    if (rig == AccessoryRig::HeadChain)
        for (int b = skeleton.Find("Head"); b >= 0; b = skeleton.Bones[static_cast<size_t>(b)].Parent)
            wanted[static_cast<size_t>(b)] = true;
    std::vector<SceneObject*> objects(skeleton.Bones.size(), nullptr);
    anim.BoneTransforms.assign(skeleton.Bones.size(), nullptr);
    for (size_t i = 0; i < skeleton.Bones.size(); ++i) {  // parents come before their children
        if (!wanted[i]) continue;
        const Bone& b = skeleton.Bones[i];
        // The parent's object must already exist. That holds because parents come first and both
        // rig choices mark a bone's ancestors along with it.
        SceneObject& parent = b.Parent >= 0 ? *objects[static_cast<size_t>(b.Parent)] : o;
        SceneObject& bone = parent.AddChild(b.Name);
        bone.GetTransform().SetLocalPosition(b.Rest.Translation);
        bone.GetTransform().SetLocalRotation(b.Rest.Rotation);
        objects[i] = &bone;
        anim.BoneTransforms[i] = &bone.GetTransform();
    }
    return objects;
}

}  // namespace

const FighterAssets& FighterAssets::Get() {
    // A function-local static: the first call builds everything, even if several threads arrive
    // together, and later calls return the same object.
    static const FighterAssets a = [] {
        FighterAssets f;
        f.Mesh = std::make_shared<engine::Mesh>(MakeFighterMesh());
        f.Rig = std::make_shared<const Skeleton>(ToEngine(MakeFighterSkeleton()));
        for (const auto& c : MakeFighterClips()) f.Clips.push_back(ToEngine(c));
        f.Controller = OneStatePerClip("Fighter", f.Clips);  // Idle first: the default
        // One table spans all three sets, so a cap worn by a player look and a bot look is a
        // single mesh. The looks' shared pointers keep the meshes alive after it goes.
        std::array<MeshPtr, kAccessoryCount> worn;
        f.PlayerLooks = ToLooks(PlayerSkins(), worn);
        f.BotSimpleLooks = ToLooks(BotSimpleSkins(), worn);
        f.BotFullLooks = ToLooks(BotFullSkins(), worn);
        f.CrownMesh = std::make_shared<engine::Mesh>(MakeCrownMesh());
        f.CrownMaterials = ToEngine(content::CrownMaterials());
        return f;
    }();
    return a;
}

// The materials are shared pointers, so changing one in place changes every fighter using that
// look; replace the renderer's entry to alter a single fighter. The renderer keeps a plain pointer
// to the animator, which must therefore outlive its use there.
SkinnedMeshRenderer& AddFighterBody(SceneObject& o, MeshPtr mesh, std::vector<MaterialPtr> materials) {
    const FighterAssets& f = FighterAssets::Get();
    Animator& anim = o.AddComponent<Animator>();
    anim.Controller = f.Controller;
    anim.Rig = f.Rig;
    anim.Clips = f.Clips;
    SkinnedMeshRenderer& r = o.AddComponent<SkinnedMeshRenderer>();
    r.SharedMesh = std::move(mesh);
    r.Materials = std::move(materials);
    r.PoseAnimator = &anim;
    return r;
}

Animator& AddFighterModel(SceneObject& o, const FighterLook& look, AccessoryRig rig) {
    const FighterAssets& f = FighterAssets::Get();
    Animator& anim = *AddFighterBody(o, f.Mesh, look.Materials).PoseAnimator;
    // A bare look needs no bone objects, so none are made and BoneTransforms stays as the animator
    // had it.
    if (look.Accessories.empty()) return anim;
    const std::vector<SceneObject*> bones = BoneObjects(o, anim, *f.Rig, rig);
    // The rig must contain a bone named Head, since the lookup result is used as an index
    // unchecked. Both rig choices create its object, so it can serve as the fallback below.
    SceneObject* head = bones[static_cast<size_t>(f.Rig->Find("Head"))];
    for (const FighterLook::Worn& acc : look.Accessories) {
        const int b = f.Rig->Find(acc.Bone);
        // Falls back to the head when the name is unknown or that bone got no object. A piece for
        // Hand.L (bone 8) hangs from the hand under WholeRig but from the head under HeadChain.
        SceneObject* at = b >= 0 && bones[static_cast<size_t>(b)] ? bones[static_cast<size_t>(b)] : head;
        SceneObject& piece = at->AddChild(rig == AccessoryRig::HeadChain ? "Accessory" : AccessoryName(acc.Kind));
        piece.AddComponent<MeshFilter>().SharedMesh = acc.Mesh;
        piece.AddComponent<MeshRenderer>().Materials = acc.Materials;
    }
    return anim;
}

}  // namespace content
