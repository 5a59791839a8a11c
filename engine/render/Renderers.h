#pragma once
// Renderers: what draws a mesh, as state the GL backend reads each frame.
//   MeshFilter            holds the mesh of an object (shared asset, never copied here)
//   MeshRenderer          draws its object's MeshFilter mesh
//   SkinnedMeshRenderer   draws its own mesh, deformed by the pose of an Animator
// A renderer draws while it is enabled and its object is active in the hierarchy: switching
// the component off hides the model and changes nothing else (the object, its animator and its
// children go on). Materials[i] is the material of sub-mesh i; a sub-mesh without one is not
// drawn. All Renderer types derive from Renderer, so "the first renderer below an object" finds
// either kind.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Mesh.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace engine {

// The layer everything is on unless put elsewhere; cameras see it by default.
inline constexpr int DefaultLayer = 0;

class Renderer : public Component {
public:
    std::vector<MaterialPtr> Materials;  // one per sub-mesh, shared assets
    bool ShadowCasting = true;
    int Layer = DefaultLayer;  // 0..31: which cameras draw it (Camera::CullingMask)

    // The first material (null when there is none).
    MaterialPtr SharedMaterial() const { return Materials.empty() ? nullptr : Materials.front(); }
    // Sets the material of sub-mesh `index`, growing the list with empty slots as needed.
    void SetMaterial(MaterialPtr material, size_t index = 0);
    MaterialPtr MaterialFor(size_t subMesh) const { return subMesh < Materials.size() ? Materials[subMesh] : nullptr; }

    // The mesh drawn; null draws nothing.
    virtual MeshPtr RenderMesh() const = 0;
    bool IsVisible() const { return IsActiveAndEnabled() && RenderMesh() != nullptr; }
    // World-space box around the mesh as the object's transform places it (rest shape for a
    // skinned mesh); both corners at the object's position when there is no mesh.
    void WorldBounds(glm::vec3& min, glm::vec3& max) const;
    glm::vec3 WorldCenter() const;
};

class MeshFilter final : public ComponentT<MeshFilter> {
public:
    MeshPtr SharedMesh;
};

class MeshRenderer final : public ComponentT<MeshRenderer, Renderer> {
public:
    MeshPtr RenderMesh() const override;  // the MeshFilter's on the same object
};

class SkinnedMeshRenderer final : public ComponentT<SkinnedMeshRenderer, Renderer> {
public:
    MeshPtr SharedMesh;                 // rest shape with bone weights
    Ref<Transform> RootBone;            // where the skeleton hangs; the object's own when none
    std::vector<Ref<Transform>> Bones;  // optional: bone objects, in the skeleton's bone order
    Ref<Animator> PoseAnimator;         // the animator whose SkinningMatrices() deform the mesh

    MeshPtr RenderMesh() const override { return SharedMesh; }
    // The skinning matrices to draw with: the animator's, or empty (draw the rest shape) when it
    // is gone or poses nothing.
    const std::vector<glm::mat4>& Skinning() const;
};

}  // namespace engine
