#pragma once
// Saw: the toothed blade every fighter throws. A flat steel disc (tooth tips at kSawRadius at
// scale 1) lying in the XZ plane, so a thrown saw cuts along its own horizontal plane, with a
// coloured hub. The spin lives on a child "Blade" object: the saw root's forward axis is its
// flight direction and must not turn, so "SawRotate" turns only the blade about its Y axis.
#include "content/art/ArtTypes.h"
#include "engine/assets/Mesh.h"

#include <vector>

namespace content {

enum class SawSlot : int { Blade = 0, Hub };
inline constexpr float kSawRadius = 0.5f;
inline constexpr int kSawTeeth = 16;
inline constexpr float kSawThickness = 0.04f;  // of the disc; the hub stands a little proud
inline constexpr float kSawTurnSeconds = 0.25f; // one full turn

engine::Mesh MakeSawMesh();
std::vector<MaterialDesc> SawMaterials();  // by SawSlot
// The spinning part: one bone, "Blade", at the saw root's origin.
SkeletonData MakeSawRig();
// "SawRotate": one full turn about +Y per kSawTurnSeconds, looping; keys a quarter turn apart
// so any interpolation between neighbours takes the same way round.
ClipData MakeSawRotateClip();

}  // namespace content
