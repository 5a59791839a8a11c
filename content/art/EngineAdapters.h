#pragma once
// EngineAdapters: turns the art generators' plain data into engine assets, and dresses scene
// objects with the animated fighter. Assets that every copy shares (meshes, skeletons, clips,
// controllers, the skins' materials) are made once per process and handed out as shared pointers.
//
//   const content::FighterAssets& f = content::FighterAssets::Get();
//   SceneObject& look = skinsRoot.AddChild(f.BotSimpleLooks[0].Name);
//   content::AddFighterModel(look, f.BotSimpleLooks[0], content::AccessoryRig::WholeRig);  // Idle, Run, Dancing
//
// Colours go through unchanged: the renderer shows a material's BaseColor as the display colour
// the art chose.
#include <memory>
#include <vector>

#include "content/art/ArtTypes.h"
#include "content/art/Skins.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Skeleton.h"
#include "engine/assets/Mesh.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"

namespace content {

// Bones parents first, rest pose as given, inverse bind matrices from the rest pose.
engine::Skeleton ToEngine(const SkeletonData& skeleton);
engine::AnimationClipPtr ToEngine(const ClipData& clip);
engine::MaterialPtr ToEngine(const MaterialDesc& material);
std::vector<engine::MaterialPtr> ToEngine(const std::vector<MaterialDesc>& materials);

// Makes a controller with one base-layer state per clip, named as the clip; the first clip is
// the default state.
engine::AnimatorControllerPtr OneStatePerClip(const std::string& name, const std::vector<engine::AnimationClipPtr>& clips);

// A skin as engine assets: one material per FighterSlot and the accessories it wears, each on
// the bone its description names.
struct FighterLook {
    std::string Name;
    std::vector<engine::MaterialPtr> Materials;
    struct Worn {
        Accessory Kind;
        std::string Bone;
        engine::MeshPtr Mesh;  // one per kind, shared by every look wearing it
        std::vector<engine::MaterialPtr> Materials;
    };
    std::vector<Worn> Accessories;
};

// The fighter's shared assets: skinned mesh, skeleton, the clips "Idle", "Run", "Dancing" and a
// controller with one state each (default "Idle"); the three skin sets as looks, in the order of
// PlayerSkins(), BotSimpleSkins() and BotFullSkins(); the crown a leader wears.
struct FighterAssets {
    engine::MeshPtr Mesh;
    engine::SkeletonPtr Rig;
    std::vector<engine::AnimationClipPtr> Clips;
    engine::AnimatorControllerPtr Controller;
    std::vector<FighterLook> PlayerLooks, BotSimpleLooks, BotFullLooks;
    engine::MeshPtr CrownMesh;
    std::vector<engine::MaterialPtr> CrownMaterials;
    static const FighterAssets& Get();
};

// Which objects a dressed fighter gets for its accessories. Either way an accessory rides on its
// bone (the head) as the animator poses it; the two differ only in the objects they make, which
// the state dump lists, so each kind of fighter keeps its own:
enum class AccessoryRig {
    HeadChain,  // the player: only the bones from the hips to the head, each piece an "Accessory"
    WholeRig,   // the bots: every bone ("Hips/Spine/..."), each piece named by its kind ("Cap")
};

// Adds to `o` an Animator posing the fighter skeleton and a SkinnedMeshRenderer showing `mesh`
// (the fighter's, or one with more sub-meshes) posed by it.
engine::SkinnedMeshRenderer& AddFighterBody(engine::SceneObject& o, engine::MeshPtr mesh,
                                            std::vector<engine::MaterialPtr> materials);
// The fighter's body wearing `look`. With accessories the bones `rig` names become child objects
// posed by the animator and every accessory hangs from its bone (from the head when the rig has
// no such bone). Returns the animator.
engine::Animator& AddFighterModel(engine::SceneObject& o, const FighterLook& look, AccessoryRig rig);

}  // namespace content
