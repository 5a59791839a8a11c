// Dressing fighters: the player's and the bots' looks wear the one fighter mesh and rig, the
// accessories of every set share their meshes, and a worn accessory hangs from the head bone the
// animator poses, so it follows the head while the fighter runs.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "content/art/EngineAdapters.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/systems/DefaultSystems.h"
#include "game/diagnostics/RunReset.h"

namespace content {
namespace {

using engine::SceneObject;

// Looks is a function pointer, so a look list is fetched only when a test asks for it, whereas
// Bones is a ready set filled in as the case is built.
struct RigCase {
    const char* Name;
    const std::vector<FighterLook>& (*Looks)();
    AccessoryRig Rig;
    std::set<std::string> Bones;  // the bone objects a look with accessories gets
    bool NamedByKind;             // accessory objects named "Cap" etc., else "Accessory"
};
// Googletest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as RigCase; without it the struct would be shown as raw bytes.
void PrintTo(const RigCase& c, std::ostream* os) { *os << c.Name; }

const std::vector<FighterLook>& Player() { return FighterAssets::Get().PlayerLooks; }
const std::vector<FighterLook>& BotFull() { return FighterAssets::Get().BotFullLooks; }
const std::vector<FighterLook>& BotSimple() { return FighterAssets::Get().BotSimpleLooks; }

// Reads the names from the loaded rig, so the whole-rig cases keep matching when bones are added
// or renamed. It is called while the parameter list is built, which is before any SetUp has run.
std::set<std::string> AllBones() {
    std::set<std::string> names;
    for (const auto& b : FighterAssets::Get().Rig->Bones) names.insert(b.Name);
    return names;
}

class DressedFighter : public testing::TestWithParam<RigCase> {
protected:
    void SetUp() override {
        game::ResetRun();
        engine::Log::SetQuiet(true);
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
    }
    std::unique_ptr<engine::Scene> scene;
};

// Visits the object itself first, then its children in order, depth first. The test below relies
// on that order when it pairs pieces with accessories by index.
void Walk(SceneObject& o, const std::function<void(SceneObject&)>& f) {
    f(o);
    for (const auto& c : o.Children()) Walk(*c, f);
}

// Every look of the set is dressed in the same scene and left there, so the second half can run
// them all together after the per-look checks.
TEST_P(DressedFighter, WearsTheSharedBodyAndHangsAccessoriesFromThePosedHead) {
    const RigCase& c = GetParam();
    const FighterAssets& f = FighterAssets::Get();
    // A negative index means the rig has no such bone. It has to be ruled out here, because the
    // index is cast to size_t further down.
    const int head = f.Rig->Find("Head");
    ASSERT_GE(head, 0);
    for (const FighterLook& look : c.Looks()) {
        SCOPED_TRACE(look.Name);
        SceneObject& o = scene->CreateObject(look.Name);
        engine::Animator& anim = AddFighterModel(o, look, c.Rig);
        auto* body = o.GetComponent<engine::SkinnedMeshRenderer>();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->SharedMesh, f.Mesh);
        EXPECT_EQ(anim.Rig, f.Rig);
        EXPECT_EQ(body->PoseAnimator.Get(), &anim);
        EXPECT_EQ(body->Materials, look.Materials);
        if (look.Accessories.empty()) {
            EXPECT_TRUE(o.Children().empty()) << "a plain look makes no bone objects";
            continue;
        }
        std::set<std::string> bones;
        std::vector<SceneObject*> pieces;
        // The walk starts at the children, so the fighter's own object is not counted as a bone.
        // Below it, a MeshRenderer tells an accessory from a bone object.
        for (const auto& child : o.Children())
            Walk(*child, [&](SceneObject& x) {
                if (x.GetComponent<engine::MeshRenderer>()) pieces.push_back(&x);
                else bones.insert(x.Name());
            });
        EXPECT_EQ(bones, c.Bones);
        ASSERT_EQ(pieces.size(), look.Accessories.size());
        // Piece i is compared with accessory i, so the accessories must hang under the head in the
        // order the look lists them.
        for (size_t i = 0; i < pieces.size(); ++i) {
            const FighterLook::Worn& worn = look.Accessories[i];
            SceneObject& piece = *pieces[i];
            EXPECT_EQ(piece.Name(), c.NamedByKind ? std::string(AccessoryName(worn.Kind)) : "Accessory");
            ASSERT_NE(piece.Parent(), nullptr);
            EXPECT_EQ(piece.Parent()->Name(), "Head");
            // BoneTransforms is indexed by the rig's bone index; the size is asserted first so
            // that a short list fails the test instead of being read past its end.
            ASSERT_GT(anim.BoneTransforms.size(), static_cast<size_t>(head));
            EXPECT_EQ(anim.BoneTransforms[static_cast<size_t>(head)].Get(), &piece.Parent()->GetTransform())
                << "the head object is the one the animator poses";
            EXPECT_EQ(piece.GetComponent<engine::MeshFilter>()->SharedMesh, worn.Mesh);
        }
    }
    // Posed by the run: each accessory stays on its head as the head moves.
    std::vector<std::pair<SceneObject*, glm::vec3>> before;
    // The fighters were created without a parent, so they are the scene's roots, each with the
    // Animator that AddFighterModel returned. Start positions are taken before the first frame.
    for (const auto& root : scene->Roots()) {
        root->GetComponent<engine::Animator>()->Play("Run");
        Walk(*root, [&](SceneObject& x) {
            if (x.GetComponent<engine::MeshRenderer>()) before.push_back({&x, x.GetTransform().Position()});
        });
    }
    // Twenty frames of 1/60 s pose a third of a second of the run.
    for (int i = 0; i < 20; ++i) scene->Frame(1.0f / 60);
    bool moved = false;
    for (auto& [piece, start] : before) {
        const glm::vec3 now = piece->GetTransform().Position();
        EXPECT_LT(glm::distance(now, piece->Parent()->GetTransform().Position()), 1e-4f) << piece->Parent()->Name();
        // One piece moving more than a millimetre-sized 0.001 units is enough. Without this the
        // distance check above would also pass for an animator that never posed anything.
        moved = moved || glm::distance(now, start) > 1e-3f;
    }
    // A set whose looks wear nothing leaves the list empty, and then there is no movement to ask
    // for.
    if (!before.empty()) { EXPECT_TRUE(moved) << "the run moves the head, and the accessories with it"; }
}

// The player's looks get just the chain of five bones down to the head, while both bot sets get an
// object for every bone. The last argument turns Name into the test's suffix, so names must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Rigs, DressedFighter,
    testing::Values(RigCase{"Player", Player, AccessoryRig::HeadChain, {"Hips", "Spine", "Chest", "Neck", "Head"}, false},
                    RigCase{"BotFull", BotFull, AccessoryRig::WholeRig, AllBones(), true},
                    RigCase{"BotSimple", BotSimple, AccessoryRig::WholeRig, AllBones(), true}),
    [](const testing::TestParamInfo<RigCase>& i) { return std::string(i.param.Name); });

TEST(FighterAssets, EveryAccessoryKindHasOneMeshAcrossTheSkinSets) {
    const FighterAssets& f = FighterAssets::Get();
    std::map<int, engine::MeshPtr> byKind;
    int worn = 0;
    for (const auto* set : {&f.PlayerLooks, &f.BotSimpleLooks, &f.BotFullLooks})
        for (const FighterLook& look : *set)
            for (const FighterLook::Worn& acc : look.Accessories) {
                ++worn;
                ASSERT_NE(acc.Mesh, nullptr) << look.Name;
                // emplace keeps the first mesh seen for a kind and returns that entry for later
                // wearers, so each one is compared with the first.
                auto [it, fresh] = byKind.emplace(static_cast<int>(acc.Kind), acc.Mesh);
                EXPECT_EQ(it->second, acc.Mesh) << look.Name << " wears its own copy of " << AccessoryName(acc.Kind);
            }
    // Guards against an empty comparison: if five accessories were of five kinds, each would only
    // have been compared with itself. Five worn of three kinds gives 3 < 5 and passes.
    EXPECT_LT(static_cast<int>(byKind.size()), worn) << "some kinds are worn by more than one look";
}

}  // namespace
}  // namespace content
