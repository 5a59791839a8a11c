/*
 * Expands compact colour tables into complete skin descriptions. The three public functions each
 * hand a table of looks to BuildAll, which runs Build on the rows in order. Build turns a row's
 * colours into one material per fighter slot, then adds an accessory entry for each extra. Every
 * call builds new descriptions; only the accessory meshes are kept and shared between calls.
 */
#include "content/art/Skins.h"

namespace content {

namespace {
// Reads 0xRRGGBB and ignores the top byte; alpha is fixed at 1. The bytes are only scaled, with no
// gamma step: 0xFF9A3C gives about (1.0, 0.604, 0.235).
glm::vec4 Hex(uint32_t rgb) {
    return {float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, 1};
}

// Colours of one look, by slot, and its accessories with their main and accent colours.
struct Look {
    const char* Name;
    // The tables fill these by position, and all five have the same type, so reordering them
    // recolours every look without a compile error.
    uint32_t Skin, Shirt, Pants, Shoes, Hair;
    struct Extra { Accessory Kind; uint32_t Main, Accent; };
    std::vector<Extra> Extras;
};

// Each accessory mesh is generated once per process, all at once (so threads may ask at any
// time), and shared by every skin of every set that wears it.
std::shared_ptr<const engine::Mesh> AccessoryMesh(Accessory a) {
    // The first call builds the whole set, and C++ makes other threads wait for a static's
    // initialisation. The kind is the index, so it must lie in 0 to kAccessoryCount - 1.
    static const auto meshes = [] {
        std::array<std::shared_ptr<const engine::Mesh>, kAccessoryCount> m;
        for (int i = 0; i < kAccessoryCount; ++i) m[size_t(i)] = std::make_shared<const engine::Mesh>(MakeAccessoryMesh(Accessory(i)));
        return m;
    }();
    return meshes[size_t(a)];
}

MaterialDesc Mat(std::string name, uint32_t rgb, float smooth = 0.25f) {
    MaterialDesc m;
    m.Name = std::move(name);
    m.Color = Hex(rgb);
    m.Smoothness = smooth;
    return m;
}

SkinDesc Build(const Look& l) {
    SkinDesc s;
    s.Name = l.Name;
    // Must follow the order of FighterSlot, since the loop uses the index as the slot. The sixth
    // colour is the same in every look; a slot added without a colour here would come out black.
    const uint32_t rgb[kFighterSlotCount] = {l.Skin, l.Shirt, l.Pants, l.Shoes, l.Hair, 0x1E1A2E};
    for (int i = 0; i < kFighterSlotCount; ++i)
        s.Materials[size_t(i)] = Mat(s.Name + "_" + FighterSlotName(FighterSlot(i)), rgb[i], i == int(FighterSlot::Eyes) ? 0.9f : 0.25f);
    for (auto& e : l.Extras) {
        AccessoryDesc a;
        a.Kind = e.Kind;
        a.Mesh = AccessoryMesh(e.Kind);
        const bool metal = e.Kind == Accessory::Helmet || e.Kind == Accessory::Halo;
        // Main colour first, accent second: the position picks the sub-mesh. The bone keeps its
        // default, so each accessory hangs from the head.
        a.Materials = {Mat(s.Name + "_" + AccessoryName(e.Kind), e.Main, metal ? 0.7f : 0.3f),
                       Mat(s.Name + "_" + AccessoryName(e.Kind) + "Accent", e.Accent, 0.5f)};
        // The halo glows at half its main colour, so 0xFFD54A emits about (0.5, 0.418, 0.145).
        // This needs the materials filled in above.
        if (e.Kind == Accessory::Halo) a.Materials[0].Emission = glm::vec3(Hex(e.Main)) * 0.5f;
        s.Accessories.push_back(std::move(a));
    }
    return s;
}

std::vector<SkinDesc> BuildAll(const std::vector<Look>& looks) {
    std::vector<SkinDesc> out;
    for (auto& l : looks) out.push_back(Build(l));
    return out;
}

constexpr uint32_t kPeach = 0xFFCBA4, kTan = 0xE0A070, kBrown = 0x9A6445, kPale = 0xFFE3D0;
}  // namespace

// A row's position is its shop index, so inserting one shifts those after it. The row count must
// agree with kPlayerSkinCount.
std::vector<SkinDesc> PlayerSkins() {
    using A = Accessory;
    return BuildAll({
        {"Classic", kPeach, 0x2F80ED, 0x243B6B, 0xFFFFFF, 0x6B3E26, {}},
        {"Sporty", kTan, 0xEB3B3B, 0x3A4F8A, 0xFFFFFF, 0x2A1B12, {{A::Cap, 0xEB3B3B, 0xFFFFFF}}},
        {"Kitty", kPale, 0xFF9ECF, 0xFFFFFF, 0xFF5FA2, 0xFFB347, {{A::CatEars, 0xFFB347, 0xFF8FB4}}},
        {"Knight", kPeach, 0xB8C2CC, 0x4A5568, 0x2D3748, 0x8B5A2B, {{A::Helmet, 0xCBD5E0, 0xE53E3E}}},
        {"Punk", kPale, 0x1F1F2E, 0x3D3D5C, 0xE53E3E, 0xFF2E97, {{A::Mohawk, 0xFF2E97, 0xFFE14D}}},
        {"Bunny", kPale, 0xFFFFFF, 0xFFB6D9, 0xFFB6D9, 0xF5E6C8, {{A::BunnyEars, 0xFFFFFF, 0xFF9EC4}}},
        {"Viking", kTan, 0x8D5A2B, 0x5A3A1F, 0x3B2A1A, 0xFF7A1A, {{A::Horns, 0xF5EBD7, 0x8D6E4C}}},
        {"Angel", kPale, 0xFFFDF5, 0xF2E8C9, 0xFFD54A, 0xFFE37A, {{A::Halo, 0xFFD54A, 0xFFFFFF}}},
        {"Alien", 0x7CE05A, 0x7E3FF2, 0x3B1F7A, 0x39FF88, 0x4CAF50, {{A::Antennae, 0x7CE05A, 0xFFEB3B}}},
    });
}

std::vector<SkinDesc> BotSimpleSkins() {
    // One bold colour head to toe (a lighter shirt over darker trousers) reads as "an opponent"
    // at a glance, distinct from the player's more detailed looks.
    return BuildAll({
        {"BotRed", kPeach, 0xFF4D4D, 0xB82E2E, 0x7A1F1F, 0x3A2418, {}},
        {"BotOrange", kTan, 0xFF9A3C, 0xC2621A, 0x7A3E10, 0x2A1B12, {}},
        {"BotYellow", kPeach, 0xFFD93C, 0xC9A21A, 0x7A6210, 0x6B3E26, {}},
        {"BotGreen", kBrown, 0x4CD964, 0x2E9E45, 0x1E6B2E, 0x1A120C, {}},
        {"BotTeal", kPeach, 0x32D2C8, 0x1F8F88, 0x145C58, 0x3A2418, {}},
        {"BotPurple", kTan, 0xA66BFF, 0x6E3DC2, 0x45267A, 0x1A120C, {}},
        {"BotPink", kPale, 0xFF6BB5, 0xC23D82, 0x7A2652, 0xE8C07A, {}},
        {"BotGrey", kBrown, 0xB0B8C4, 0x6B7380, 0x3D434D, 0x1A120C, {}},
    });
}

// Hair-like extras carry their own colour: the bun and the mohawk repeat the look's hair value, so
// change both together.
std::vector<SkinDesc> BotFullSkins() {
    using A = Accessory;
    return BuildAll({
        {"Devil", kPeach, 0xD62828, 0x1F1F1F, 0x1F1F1F, 0x1F1F1F, {{A::Horns, 0xD62828, 0x1F1F1F}}},
        {"Fox", kPale, 0xFF7F2A, 0xFFFFFF, 0x2D2D2D, 0xFF7F2A, {{A::CatEars, 0xFF7F2A, 0xFFFFFF}}},
        {"Robot", 0xB8C2CC, 0x5A6B7D, 0x3D4A57, 0x2D3748, 0x8C9AA8, {{A::Antennae, 0x8C9AA8, 0xFF3B3B}}},
        {"Bee", kTan, 0xFFD23F, 0x2D2D2D, 0x2D2D2D, 0x2D2D2D, {{A::Antennae, 0x2D2D2D, 0xFFD23F}}},
        {"Ballerina", kPale, 0xFF9ECF, 0xFFE0F0, 0xFF9ECF, 0x6B3E26, {{A::HairBun, 0x6B3E26, 0xFF9ECF}}},
        {"Trooper", kBrown, 0x4B6B3A, 0x3A5230, 0x2A2A1F, 0x1A120C, {{A::Helmet, 0x5E7D48, 0x2A2A1F}}},
        {"Rocker", kPeach, 0x2D2D2D, 0x1E3A8A, 0x2D2D2D, 0x39D353, {{A::Mohawk, 0x39D353, 0x1E90FF}}},
        {"Ranger", kTan, 0x2FA84F, 0x8D6E4C, 0x5A3A1F, 0x8B4513, {{A::Cap, 0x2FA84F, 0xF5EBD7}}},
    });
}

}  // namespace content
