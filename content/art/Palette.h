#pragma once
// Palette: the game's shared colours and materials — flesh cut faces and blood per flesh
// preset, the saw, the crown, the arena pairs and the smoke puff. Saturated, bright colours
// that read at phone size from the follow camera's height.
#include "content/art/ArtTypes.h"

#include <vector>

namespace content {

// In the order the sliceable fighters number them.
enum class FleshPreset : int { Pink = 0, DarkBlue, LightBlue, Purple, Green, Yellow };
inline constexpr int kFleshPresetCount = 6;
const char* FleshPresetName(FleshPreset p);

// The cut face of a fighter of that flesh colour: a lighter, slightly glowing inner tone.
MaterialDesc FleshMaterial(FleshPreset p);
// The blood bursts and floor stain of that flesh colour: deeper than the cut face.
glm::vec4 BloodColor(FleshPreset p);

MaterialDesc SawBladeMaterial();
MaterialDesc SawHubMaterial();
MaterialDesc PropCutMaterial();  // cut face of props: pale wood-like

MaterialDesc CrownGoldMaterial();
MaterialDesc CrownGemMaterial();

// A matching pair of arena surfaces: the centre disc and the ring at its edge.
struct ArenaMaterialPair {
    MaterialDesc Centre;
    MaterialDesc Edge;
};
// Index i of the centre list matches index i of the edge list; at least three pairs.
std::vector<ArenaMaterialPair> ArenaMaterialPairs();
MaterialDesc ArenaSkirtMaterial();

glm::vec4 SmokeColor();

}  // namespace content
