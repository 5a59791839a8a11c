// Skin sets and palettes: the shop's nine looks are told apart at a glance, bots have plain and
// dressed-up sets, accessories sit on the head, and the colour tables hold what the game picks from.
#include <gtest/gtest.h>

#include "content/art/Fighter.h"
#include "content/art/MeshChecks.h"
#include "content/art/Palette.h"
#include "content/art/Skins.h"

#include <map>
#include <set>

namespace content {
namespace {

// What a player sees of a skin: its colours and what it wears on its head.
std::string Signature(const SkinDesc& s) {
    std::string sig;
    char buf[64];
    for (auto& m : s.Materials) {
        // Colours are compared as text at three decimals, so a difference too small to see does
        // not count: red 0.5001 and 0.5004 both print as 0.500 and give the same signature.
        snprintf(buf, sizeof buf, "%.3f,%.3f,%.3f;", m.Color.r, m.Color.g, m.Color.b);
        sig += buf;
    }
    for (auto& a : s.Accessories) {
        sig += AccessoryName(a.Kind);
        for (auto& m : a.Materials) {
            snprintf(buf, sizeof buf, "(%.3f,%.3f,%.3f)", m.Color.r, m.Color.g, m.Color.b);
            sig += buf;
        }
    }
    return sig;
}

struct SetCase {
    const char* Name;
    std::vector<SkinDesc> (*Make)();
    // At least 1, because an empty set would pass every loop below without checking anything.
    size_t MinCount;
    bool Accessories;  // every skin wears one (true) or none does (false)
};
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.Name; }

class SkinSet : public testing::TestWithParam<SetCase> {};

TEST_P(SkinSet, SkinsAreCompleteAndPairwiseDistinct) {
    const SetCase& c = GetParam();
    auto skins = c.Make();
    ASSERT_GE(skins.size(), c.MinCount);
    // Sets drop repeats, so matching sizes at the end prove pairwise difference: three skins with
    // two sharing a name leave two names against three skins.
    std::set<std::string> names, sigs;
    for (auto& s : skins) {
        names.insert(s.Name);
        sigs.insert(Signature(s));
        for (auto& m : s.Materials) {
            EXPECT_FALSE(m.Name.empty());
            EXPECT_EQ(m.Color.a, 1.f) << s.Name;
            // Asking for the range to hold, rather than for it to be broken, makes a NaN channel
            // fail too.
            for (int k = 0; k < 3; ++k) { EXPECT_TRUE(m.Color[k] >= 0 && m.Color[k] <= 1) << s.Name; }
        }
        EXPECT_EQ(!s.Accessories.empty(), c.Accessories) << s.Name;
    }
    EXPECT_EQ(names.size(), skins.size());
    EXPECT_EQ(sigs.size(), skins.size());
}

INSTANTIATE_TEST_SUITE_P(Sets, SkinSet,
                         testing::Values(SetCase{"BotSimple", BotSimpleSkins, 1, false}, SetCase{"BotFull", BotFullSkins, 1, true}),
                         [](const testing::TestParamInfo<SetCase>& i) { return std::string(i.param.Name); });

TEST(PlayerSkins, NineDistinctLooksWithAVarietyOfAccessories) {
    auto skins = PlayerSkins();
    ASSERT_EQ(skins.size(), size_t(kPlayerSkinCount));
    std::set<std::string> sigs, names;
    std::set<int> kinds;
    for (auto& s : skins) {
        sigs.insert(Signature(s));
        names.insert(s.Name);
        for (auto& a : s.Accessories) kinds.insert(int(a.Kind));
    }
    EXPECT_EQ(sigs.size(), skins.size());
    EXPECT_EQ(names.size(), skins.size());
    EXPECT_GE(kinds.size(), 3u);
    EXPECT_TRUE(skins[0].Accessories.empty()) << "the starter look is the plain one";
    // No shop skin repeats a bot's look, so the player never blends into the crowd.
    std::set<std::string> botSigs;
    // Both functions must keep the same signature, or the braced list has no single pointer type
    // to deduce.
    for (auto* set : {&BotSimpleSkins, &BotFullSkins})
        for (auto& s : (*set)()) botSigs.insert(Signature(s));
    for (auto& s : skins) { EXPECT_FALSE(botSigs.count(Signature(s))) << s.Name; }
}

TEST(PlayerSkins, AccessoriesSitOnTheHeadAndShareTheirMeshes) {
    const SkeletonData skel = MakeFighterSkeleton();
    // Head bone's rest position in the fighter's space.
    glm::vec3 head(0);
    // Walks from the head up to the root, whose parent is negative, adding each bone's offset.
    // Translations alone give the right place only while no bone above the head is rotated at
    // rest.
    for (int b = skel.Find("Head"); b >= 0; b = skel.Bones[size_t(b)].Parent) head += skel.Bones[size_t(b)].RestT;
    const glm::vec3 headCentre = head + glm::vec3(0, 0.085f, 0.01f);

    std::map<int, const engine::Mesh*> meshOf;
    for (auto* set : {&PlayerSkins, &BotFullSkins}) {
        // Sharing is checked per set. The previous set's skins are gone by now, so its stored
        // pointers must not be compared with new meshes.
        meshOf.clear();
        for (auto& s : (*set)())
            for (auto& a : s.Accessories) {
                ASSERT_TRUE(a.Mesh);
                EXPECT_GE(skel.Find(a.Bone), 0) << a.Bone;
                EXPECT_EQ(a.Mesh->SubMeshes.size(), a.Materials.size()) << s.Name;
                // emplace leaves an existing entry alone, so the first mesh of a kind stays the
                // one that later skins are compared with.
                auto [it, fresh] = meshOf.emplace(int(a.Kind), a.Mesh.get());
                EXPECT_EQ(it->second, a.Mesh.get()) << "one mesh per kind within a set";
                // Placed in head space: on or just over the head (a halo floats) and above the shoulders.
                float nearest = 1e9f;
                glm::vec3 lo, hi;
                a.Mesh->Bounds(lo, hi);
                // Vertices are relative to the head bone, so its position is added first. This
                // measures to the nearest vertex, not to the surface between vertices.
                for (auto& p : a.Mesh->Positions) nearest = std::min(nearest, glm::distance(head + p, headCentre));
                EXPECT_LT(nearest, 0.3f) << s.Name << " " << AccessoryName(a.Kind);
                EXPECT_GT(head.y + lo.y, 1.55f) << s.Name << " " << AccessoryName(a.Kind);
                // The farther side counts: x from -0.36 to 0.1 gives 0.36 and fails.
                EXPECT_LT(std::max(std::abs(lo.x), std::abs(hi.x)), 0.35f) << s.Name;
            }
    }
}

TEST(Palette, FleshPresetsAreDistinctWithDeeperBlood) {
    // Pins the order of the presets. A larger count leaves null entries that fail the name check,
    // and a smaller one does not compile.
    const char* names[kFleshPresetCount] = {"Pink", "DarkBlue", "LightBlue", "Purple", "Green", "Yellow"};
    std::set<std::string> cuts, bloods;
    // Brightness weighted as the eye sees it: 0.5 of pure green gives about 0.36, 0.5 of pure red
    // only 0.11.
    auto luma = [](glm::vec4 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    for (int i = 0; i < kFleshPresetCount; ++i) {
        auto p = FleshPreset(i);
        EXPECT_STREQ(FleshPresetName(p), names[i]);
        MaterialDesc cut = FleshMaterial(p);
        glm::vec4 blood = BloodColor(p);
        char buf[64];
        snprintf(buf, sizeof buf, "%.3f %.3f %.3f", cut.Color.r, cut.Color.g, cut.Color.b);
        cuts.insert(buf);
        snprintf(buf, sizeof buf, "%.3f %.3f %.3f", blood.r, blood.g, blood.b);
        bloods.insert(buf);
        EXPECT_LT(luma(blood), luma(cut.Color)) << names[i];
    }
    EXPECT_EQ(cuts.size(), size_t(kFleshPresetCount));
    EXPECT_EQ(bloods.size(), size_t(kFleshPresetCount));
}

TEST(Palette, ArenaPairsMatchAndDiffer) {
    auto pairs = ArenaMaterialPairs();
    ASSERT_GE(pairs.size(), 3u);
    std::set<std::string> names;
    for (auto& p : pairs) {
        // Distance in RGB with alpha dropped: greys of 0.50 and 0.55 are about 0.087 apart and
        // fail, 0.50 and 0.56 about 0.104 and pass.
        EXPECT_GT(glm::distance(glm::vec3(p.Centre.Color), glm::vec3(p.Edge.Color)), 0.1f) << p.Centre.Name;
        names.insert(p.Centre.Name);
        names.insert(p.Edge.Name);
    }
    // Names must be unique across all pairs, not just within one: three pairs need six names.
    EXPECT_EQ(names.size(), 2 * pairs.size());
}

}  // namespace
}  // namespace content
