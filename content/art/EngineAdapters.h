#pragma once
// EngineAdapters: turns the art generators' plain data into engine assets, and dresses scene
// objects with the animated models. Assets that every copy shares (meshes, skeletons, clips,
// controllers) are made once per process and handed out as shared pointers.
//
//   SceneObject& fighter = scene.CreateTemplate("Bot");
//   content::AddFighterModel(fighter, content::BotSimpleSkins()[0]);  // Idle, Run, Dancing
//   SceneObject& saw = ...;
//   content::AddSawModel(saw);                                           // Blade child, SawRotate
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

// The fighter's shared assets: skinned mesh, skeleton, the clips "Idle", "Run", "Dancing" and a
// controller with one state each (default "Idle").
struct FighterAssets {
    engine::MeshPtr Mesh;
    engine::SkeletonPtr Rig;
    std::vector<engine::AnimationClipPtr> Clips;
    engine::AnimatorControllerPtr Controller;
    static const FighterAssets& Get();
};

// The saw's shared assets: blade mesh and materials, the one-bone rig, "SawRotate" and its
// controller.
struct SawAssets {
    engine::MeshPtr Mesh;
    std::vector<engine::MaterialPtr> Materials;
    engine::SkeletonPtr Rig;
    std::vector<engine::AnimationClipPtr> Clips;
    engine::AnimatorControllerPtr Controller;
    static const SawAssets& Get();
};

// Adds to `o` an Animator posing the fighter skeleton and a SkinnedMeshRenderer wearing `skin`
// (one material per FighterSlot, made fresh so a skin can be changed alone). With accessories
// the bones become child objects ("Hips/Spine/...") so a hat can ride on the head.
engine::SkinnedMeshRenderer& AddFighterModel(engine::SceneObject& o, const SkinDesc& skin, bool withAccessories = true);
// Puts `skin` on a model made by AddFighterModel (materials only).
void ApplySkin(engine::SkinnedMeshRenderer& r, const SkinDesc& skin);

// Adds a "Blade" child with the saw mesh and an Animator on `o` that spins it ("SawRotate").
engine::Animator& AddSawModel(engine::SceneObject& o);

}  // namespace content
