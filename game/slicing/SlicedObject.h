#pragma once
// SlicedObject: anything a saw can cut in two (props and every fighter's root).
//
// A cut hands the cached mesh (shared with the renderer, looked up on the first frame and on
// UpdateMesh, never at cut time) to the mesh slicer, makes two half-objects under the level
// root, each with one collider of the configured kind and its own rigid body, pushes and spins
// them, switches the cut object off (it stays, inactive, under the level root), and after one
// second the level service puffs both halves away in smoke and switches them off. A plane that
// misses the mesh changes nothing. A second cut of an already cut object is not refused: the
// border's delayed cut can reach a fighter a saw has cut already.
#include <glm/glm.hpp>

#include <vector>

#include "engine/assets/Mesh.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/render/Material.h"

namespace game {

enum class ColliderType { Mesh = 0, Capsule = 1 };

class SlicedObject : public engine::ComponentT<SlicedObject> {
public:
    static constexpr float PushStrength = 250;
    static constexpr float CapsuleRadius = 0.1f;
    static constexpr float HalvesLifetime = 1;
    // Corners kept for a half's convex collider. A half tumbles against the floor and the other
    // halves every step of its life, and each of its corners and faces costs in every one of
    // those pairs; chosen farthest-out first, this many keep a prop's half within a few
    // centimetres of its mesh.
    static constexpr size_t HalfHullPoints = 24;

    engine::Event<> Sliced;

    // Configured in the template.
    ColliderType m_ColliderType = ColliderType::Mesh;
    bool m_IsSkinnedMesh = false;
    engine::MaterialPtr m_SlicedMaterial;
    int m_HalfLayer = 0;  // the collision layer of the halves' colliders

    // Cuts along the plane through pos (world) whose normal is dir. True when the cut was made.
    bool Slice(glm::vec3 pos, glm::vec3 dir);
    // Re-reads the mesh and materials to cut (first frame; the player after a skin change).
    void UpdateMesh();

    const engine::MeshPtr& CachedMesh() const { return m_Mesh; }
    const std::vector<engine::MaterialPtr>& CachedMaterials() const { return m_Materials; }
    const engine::MaterialPtr& CutFaceMaterial() const { return SlicedMaterial; }
    // Not cut yet.
    bool IsWhole() const { return m_Cuts == 0; }
    // Of the halves this object's cuts made, those still on show (not puffed away or cleared).
    int HalvesOnShow() const;

    // Cut halves still on show in the whole scene (made by any cut and not yet puffed away or
    // cleared): a cut object stays in the scene as long as its halves, under the same root.
    static int LiveHalves();

protected:
    // The spin given to each half, drawn anew for each.
    virtual glm::vec3 Torque() const;
    void Start() override;
    virtual void OnSliced();

    engine::MaterialPtr SlicedMaterial;

private:
    engine::MeshPtr m_Mesh;
    std::vector<engine::MaterialPtr> m_Materials;
    int m_Cuts = 0;
    std::vector<engine::Ref<engine::SceneObject>> m_Halves;
};

}  // namespace game
