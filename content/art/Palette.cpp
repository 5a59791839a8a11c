/*
 * Turns packed RGB constants into colours and material descriptions. Hex unpacks a colour and Mat
 * wraps it with surface values, on which the public functions build. The flesh functions share one
 * table indexed by preset, and nothing is cached, so callers get their own copies.
 */
#include "content/art/Palette.h"

namespace content {

namespace {
// Red sits in the top byte: 0xFF8FB4 becomes (1, 0.561, 0.706). The channels are only divided by
// 255, with no gamma conversion.
glm::vec4 Hex(uint32_t rgb, float a = 1) {
    return {float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, a};
}
MaterialDesc Mat(const char* name, uint32_t rgb, float metallic = 0, float smooth = 0.2f) {
    MaterialDesc m;
    m.Name = name;
    m.Color = Hex(rgb);
    m.Metallic = metallic;
    m.Smoothness = smooth;
    return m;
}
struct Flesh { const char* Name; uint32_t Cut; uint32_t Blood; };
// Rows are picked by the enum's number without a range check, so their order must follow
// FleshPreset, and a new preset needs both a row and a higher count.
constexpr Flesh kFlesh[kFleshPresetCount] = {
    {"Pink", 0xFF8FB4, 0xE8336E},      {"DarkBlue", 0x4058D8, 0x1C2A9A}, {"LightBlue", 0x7FD8FF, 0x1FA2E8},
    {"Purple", 0xB57BFF, 0x7A2BD8},    {"Green", 0x8CF06A, 0x2EB82E},    {"Yellow", 0xFFE45C, 0xF0B400},
};
}  // namespace

const char* FleshPresetName(FleshPreset p) { return kFlesh[int(p)].Name; }

MaterialDesc FleshMaterial(FleshPreset p) {
    const Flesh& f = kFlesh[int(p)];
    MaterialDesc m = Mat("Flesh", f.Cut, 0, 0.45f);
    // Replaces the placeholder name, giving for instance "FleshPink", so that presets stay
    // distinguishable by name.
    m.Name = std::string("Flesh") + f.Name;
    // A touch of glow keeps the cut face bright even when it faces away from the light.
    m.Emission = glm::vec3(Hex(f.Cut)) * 0.25f;
    return m;
}

glm::vec4 BloodColor(FleshPreset p) { return Hex(kFlesh[int(p)].Blood); }

MaterialDesc SawBladeMaterial() { return Mat("SawBlade", 0xC9D3DE, 0.9f, 0.75f); }
MaterialDesc SawHubMaterial() { return Mat("SawHub", 0xFF3B3B, 0.3f, 0.6f); }
MaterialDesc PropCutMaterial() { return Mat("PropCut", 0xF5DEB3); }

MaterialDesc CrownGoldMaterial() {
    MaterialDesc m = Mat("CrownGold", 0xFFC927, 0.9f, 0.7f);
    m.Emission = glm::vec3(0.15f, 0.1f, 0.0f);
    return m;
}
MaterialDesc CrownGemMaterial() {
    MaterialDesc m = Mat("CrownGem", 0xFF2D6F, 0.2f, 0.9f);
    m.Emission = glm::vec3(0.2f, 0.02f, 0.08f);
    return m;
}

std::vector<ArenaMaterialPair> ArenaMaterialPairs() {
    // Keep both halves of a pair in one row; the position in the list is what ties them together.
    return {
        {Mat("ArenaCentreMint", 0x7EE0B5), Mat("ArenaEdgeMint", 0x2F9E7A)},
        {Mat("ArenaCentreSand", 0xFFD98A), Mat("ArenaEdgeSand", 0xE8873A)},
        {Mat("ArenaCentreSky", 0x9CC9FF), Mat("ArenaEdgeSky", 0x4A6FE0)},
        {Mat("ArenaCentreLilac", 0xD8B4FF), Mat("ArenaEdgeLilac", 0x8E4FD8)},
        {Mat("ArenaCentreCoral", 0xFFB3A0), Mat("ArenaEdgeCoral", 0xE0504A)},
    };
}

MaterialDesc ArenaSkirtMaterial() { return Mat("ArenaSkirt", 0x5A4E7A); }

glm::vec4 SmokeColor() { return Hex(0xF2F2F2, 0.85f); }

}  // namespace content
