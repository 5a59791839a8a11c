#pragma once
// Fighter: the one humanoid every character wears (the player, the bots, the shop's display).
// A chunky low-poly body about 1.8 units tall standing on y = 0 and facing +Z (+X is its right),
// skinned to a 19-bone skeleton whose rest pose is the bind pose (arms hanging slightly out).
// Each body part is its own closed shape, so the slicer can cap any cut of the rest shape;
// parts overlap at the joints to stay closed when the limbs bend.
// Sub-meshes follow FighterSlot, so a skin is just one material per slot plus head accessories.
#include "content/art/ArtTypes.h"
#include "engine/assets/Mesh.h"

namespace content {

enum class FighterSlot : int { Skin = 0, Shirt, Pants, Shoes, Hair, Eyes };
inline constexpr int kFighterSlotCount = 6;
const char* FighterSlotName(FighterSlot slot);

// Bone indices of MakeFighterSkeleton, parents before children.
enum class FighterBone : int {
    Hips = 0, Spine, Chest, Neck, Head,
    ShoulderL, UpperArmL, LowerArmL, HandL,
    ShoulderR, UpperArmR, LowerArmR, HandR,
    UpperLegL, LowerLegL, FootL,
    UpperLegR, LowerLegR, FootR,
};
inline constexpr int kFighterBoneCount = 19;

inline constexpr float kFighterHeight = 1.8f;

SkeletonData MakeFighterSkeleton();

// The skinned rest shape, in the fighter root's space; vertex bone indices refer to
// MakeFighterSkeleton. About 3,000 triangles.
engine::Mesh MakeFighterMesh();

// Where the fighter template hangs the things a fighter carries, in the root's space at scale 1:
// the weapon slot (a loaded saw sits a start radius in front of it), the saw pack on the back
// (saws stack upwards from it) and the crown floating over the head.
struct FighterMounts {
    glm::vec3 Weapon{0, 0.95f, 0.25f};
    glm::vec3 SawPack{0, 1.05f, -0.45f};
    glm::vec3 Crown{0, 2.0f, 0};
};

}  // namespace content
