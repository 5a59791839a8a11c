// The fighter's skeleton, rest shape, skinning and clips: the proportions the game is laid out
// for, skin weights that keep the body together, and clips that loop and move the right way.
#include <gtest/gtest.h>

#include "content/art/CpuSkinning.h"
#include "content/art/Fighter.h"
#include "content/art/FighterClips.h"
#include "content/art/MeshChecks.h"
#include "content/art/Saw.h"

#include <cmath>
#include <set>

namespace content {
namespace {

using B = FighterBone;

// Skeleton and mesh are built once per suite and only read by the tests. FighterClip inherits this
// setup, and as a suite of its own it builds and frees its own pair.
class FighterArt : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_Skel = new SkeletonData(MakeFighterSkeleton());
        s_Mesh = new engine::Mesh(MakeFighterMesh());
    }
    static void TearDownTestSuite() { delete s_Skel; delete s_Mesh; }
    // The fourth column of a bone's world matrix is its translation, so this is where the joint
    // sits in the fighter's space under pose p.
    glm::vec3 BoneAt(const BonePose& p, B b) const { return glm::vec3(WorldMatrices(*s_Skel, p)[size_t(b)][3]); }
    static SkeletonData* s_Skel;
    static engine::Mesh* s_Mesh;
};
SkeletonData* FighterArt::s_Skel = nullptr;
engine::Mesh* FighterArt::s_Mesh = nullptr;

TEST_F(FighterArt, SkeletonListsParentsFirstUnderOneRoot) {
    ASSERT_EQ(s_Skel->Bones.size(), size_t(kFighterBoneCount));
    std::set<std::string> names;
    for (size_t i = 0; i < s_Skel->Bones.size(); ++i) {
        const auto& b = s_Skel->Bones[i];
        names.insert(b.Name);
        if (i == 0) {
            EXPECT_EQ(b.Parent, -1);
        } else {
            EXPECT_GE(b.Parent, 0);
            // A parent with a lower index than its child lets world matrices be worked out in one
            // forward pass. With -1 allowed at index 0 alone, there is a single root.
            EXPECT_LT(b.Parent, int(i)) << b.Name;
        }
    }
    // The set drops duplicates, so equal sizes mean that no two bones share a name and Find has
    // one answer.
    EXPECT_EQ(names.size(), s_Skel->Bones.size());
    // The enum values are used directly as bone indices, as in BoneAt, so a bone moved in the
    // skeleton without its enum value would make other tests read the wrong joint.
    const std::pair<const char*, B> expected[] = {
        {"Hips", B::Hips}, {"Spine", B::Spine}, {"Chest", B::Chest}, {"Neck", B::Neck}, {"Head", B::Head},
        {"Shoulder.L", B::ShoulderL}, {"UpperArm.L", B::UpperArmL}, {"LowerArm.L", B::LowerArmL}, {"Hand.L", B::HandL},
        {"Shoulder.R", B::ShoulderR}, {"UpperArm.R", B::UpperArmR}, {"LowerArm.R", B::LowerArmR}, {"Hand.R", B::HandR},
        {"UpperLeg.L", B::UpperLegL}, {"LowerLeg.L", B::LowerLegL}, {"Foot.L", B::FootL},
        {"UpperLeg.R", B::UpperLegR}, {"LowerLeg.R", B::LowerLegR}, {"Foot.R", B::FootR},
    };
    for (auto& [name, bone] : expected) { EXPECT_EQ(s_Skel->Find(name), int(bone)) << name; }
    // The fighter's right is +X.
    BonePose rest = RestPose(*s_Skel);
    EXPECT_GT(BoneAt(rest, B::HandR).x, 0.2f);
    EXPECT_LT(BoneAt(rest, B::HandL).x, -0.2f);
    EXPECT_GT(BoneAt(rest, B::FootR).x, 0.f);
}

TEST_F(FighterArt, StandsOnTheFloorAtTheStatedHeightFacingForward) {
    glm::vec3 lo, hi;
    s_Mesh->Bounds(lo, hi);
    EXPECT_NEAR(lo.y, 0.f, 1e-3f);
    EXPECT_NEAR(hi.y, kFighterHeight, 0.06f);
    EXPECT_GT(hi.x - lo.x, 0.5f);  // shoulders and hands: a chunky silhouette
    EXPECT_LT(hi.x - lo.x, 0.9f);
    EXPECT_GT(hi.z - lo.z, 0.25f);
    EXPECT_LT(hi.z - lo.z, 0.5f);
    EXPECT_NEAR(0.5f * (lo.x + hi.x), 0.f, 1e-3f);  // symmetric about x = 0
    EXPECT_GE(s_Mesh->TriangleCount(), 2000u);
    EXPECT_LE(s_Mesh->TriangleCount(), 4000u);
    // The face is on the +Z side, and the feet point that way too.
    glm::vec3 eyes(0);
    // A submesh is a list of vertex indices, so a vertex shared by several triangles counts
    // several times. The average is weighted by that, which is close enough for these limits.
    for (uint32_t i : s_Mesh->SubMeshes[int(FighterSlot::Eyes)]) eyes += s_Mesh->Positions[i];
    eyes /= float(s_Mesh->SubMeshes[int(FighterSlot::Eyes)].size());
    EXPECT_GT(eyes.z, 0.1f);
    EXPECT_GT(eyes.y, 1.55f);
    // The start values lie beyond the shoes on the opposite side, so the first vertices replace
    // them. The check then asks for more shoe in front of the origin than behind: a toe at 0.2
    // with a heel at -0.1 passes, since 0.2 > 0.1.
    float toe = -1, heel = 1;
    for (uint32_t i : s_Mesh->SubMeshes[int(FighterSlot::Shoes)]) {
        toe = std::max(toe, s_Mesh->Positions[i].z);
        heel = std::min(heel, s_Mesh->Positions[i].z);
    }
    EXPECT_GT(toe, -heel);
}

TEST_F(FighterArt, EachSlotFollowsTheBonesItBelongsTo) {
    // Shoes move with the feet, eyes and hair with the head: a wrong weight here tears a part
    // off the body as soon as it animates.
    struct Case { FighterSlot Slot; std::set<int> Bones; };
    const Case cases[] = {
        {FighterSlot::Shoes, {int(B::FootL), int(B::FootR)}},
        {FighterSlot::Eyes, {int(B::Head)}},
        {FighterSlot::Hair, {int(B::Head)}},
    };
    for (auto& c : cases)
        for (uint32_t i : s_Mesh->SubMeshes[size_t(c.Slot)]) {
            const auto& w = s_Mesh->Bones[i];
            // A vertex has four influence slots. Those with zero weight do not move it, so their
            // bone index is not checked.
            for (int k = 0; k < 4; ++k)
                if (w.Weight[k] > 0) {
                    ASSERT_TRUE(c.Bones.count(int(w.Index[k]))) << FighterSlotName(c.Slot) << " vertex " << i;
                }
        }
    // Joints are blended: a good share of the vertices have two influences.
    size_t blended = 0;
    // The comparison adds 1 or 0. Weight.y is the second influence, and 0.05 keeps traces of
    // weight from counting as a blend.
    for (auto& w : s_Mesh->Bones) blended += (w.Weight.y > 0.05f);
    EXPECT_GT(blended, s_Mesh->VertexCount() / 10);
}

TEST_F(FighterArt, RestPoseSkinsToTheRestShape) {
    // In the rest pose each skin matrix should cancel to the identity, the bone's world matrix
    // times the inverse of its bind matrix. A vertex that moves means the skeleton and the mesh
    // disagree about the rest pose.
    engine::Mesh posed = SkinMesh(*s_Mesh, SkinMatrices(*s_Skel, RestPose(*s_Skel)));
    float worst = 0;
    for (size_t i = 0; i < posed.VertexCount(); ++i) worst = std::max(worst, glm::distance(posed.Positions[i], s_Mesh->Positions[i]));
    EXPECT_LT(worst, 1e-5f);
}

// Name is both the test's suffix and the name the clip itself must carry. The lengths are in
// seconds.
struct ClipCase {
    const char* Name;
    ClipData (*Make)();
    float MinLength, MaxLength;
};
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.Name; }

class FighterClip : public FighterArt, public testing::WithParamInterface<ClipCase> {};

TEST_P(FighterClip, IsFiniteWellFormedAndLoopsSeamlessly) {
    const ClipCase& c = GetParam();
    ClipData clip = c.Make();
    EXPECT_EQ(clip.Name, c.Name);
    EXPECT_TRUE(clip.Loop);
    EXPECT_GE(clip.Length, c.MinLength);
    EXPECT_LE(clip.Length, c.MaxLength);
    ASSERT_FALSE(clip.Tracks.empty());
    for (auto& tr : clip.Tracks) {
        // These are ASSERTs because the lines below index by bone and read the first and last
        // keys.
        ASSERT_GE(tr.Bone, 0);
        ASSERT_LT(tr.Bone, kFighterBoneCount);
        ASSERT_GE(tr.Times.size(), 2u);
        ASSERT_EQ(tr.Rotations.size(), tr.Times.size());
        EXPECT_TRUE(tr.Translations.empty() || tr.Translations.size() == tr.Times.size());
        EXPECT_EQ(tr.Times.front(), 0.f);
        EXPECT_FLOAT_EQ(tr.Times.back(), clip.Length);
        // Times must rise strictly, since two keys at the same time leave no span to interpolate
        // over.
        for (size_t k = 1; k < tr.Times.size(); ++k) { EXPECT_GT(tr.Times[k], tr.Times[k - 1]); }
        for (auto& q : tr.Rotations) {
            ASSERT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
            EXPECT_NEAR(glm::length(q), 1.f, 1e-4f);
        }
        for (auto& t : tr.Translations) { ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)); }
        // The comparison is exact and includes the sign: q and -q are the same rotation but would
        // fail here.
        EXPECT_EQ(tr.Rotations.front(), tr.Rotations.back()) << "bone " << tr.Bone;
        if (!tr.Translations.empty()) {
            EXPECT_EQ(tr.Translations.front(), tr.Translations.back());
        }
    }
    // No pops anywhere in the loop, the wrap included: at 120 samples a second no bone turns
    // more than a few degrees between neighbouring samples.
    const float dt = 1.f / 120.f;
    // Starting one step before zero and running to one step past the end carries the comparison
    // across the loop point.
    BonePose prev = SamplePose(*s_Skel, clip, -dt);
    float worst = 0;
    for (float t = 0; t <= clip.Length + dt; t += dt) {
        BonePose p = SamplePose(*s_Skel, clip, t);
        for (size_t b = 0; b < p.R.size(); ++b) {
            // The absolute value treats q and -q as one rotation. The cap at 1 keeps acos from
            // returning NaN when rounding pushes the dot product slightly over. The angle is twice
            // the arc cosine: a dot of 0.99863 gives 2 * 3 = 6 degrees, which is the limit.
            float d = std::min(1.f, std::abs(glm::dot(p.R[b], prev.R[b])));
            worst = std::max(worst, glm::degrees(2 * std::acos(d)));
        }
        prev = p;
    }
    EXPECT_LT(worst, 6.f);
}

TEST_P(FighterClip, KeepsTheSkinnedBodySane) {
    ClipData clip = GetParam().Make();
    for (int i = 0; i < 8; ++i) {
        // Eight even steps, the last at 7/8 of the clip; the end is left out because it repeats
        // the start.
        float t = clip.Length * float(i) / 8.f;
        engine::Mesh posed = SkinMesh(*s_Mesh, SkinMatrices(*s_Skel, SamplePose(*s_Skel, clip, t)));
        // Comparing with an empty list rather than calling empty() makes a failure print the
        // messages.
        EXPECT_EQ(ValidateMesh(posed, kFighterBoneCount), std::vector<std::string>{}) << "t " << t;
        glm::vec3 lo, hi;
        posed.Bounds(lo, hi);
        EXPECT_GT(lo.y, -0.08f) << "sinks into the floor at t " << t;
        EXPECT_LT(lo.y, 0.25f) << "floats at t " << t;
        EXPECT_LT(hi.y, 2.3f);
        // This is the diagonal of the bounding box seen from above, so it does not matter which
        // way a limb is flung.
        EXPECT_LT(glm::length(glm::vec2(hi.x - lo.x, hi.z - lo.z)), 2.2f) << "stretched at t " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, FighterClip,
                         testing::Values(ClipCase{"Idle", MakeIdleClip, 1.5f, 2.5f}, ClipCase{"Run", MakeRunClip, 0.6f, 0.7f},
                                         ClipCase{"Dancing", MakeDancingClip, 1.5f, 2.5f}),
                         [](const testing::TestParamInfo<ClipCase>& i) { return std::string(i.param.Name); });

TEST_F(FighterArt, RunCycleMovesTheFeetAlternately) {
    ClipData run = MakeRunClip();
    float leftAhead = -1, rightAhead = -1;  // largest lead of each foot over the other
    float tLeft = 0, tRight = 0;
    float lLo = 9, lHi = -9, rLo = 9, rHi = -9;
    for (int i = 0; i < 64; ++i) {
        float t = run.Length * float(i) / 64.f;
        BonePose p = SamplePose(*s_Skel, run, t);
        glm::vec3 l = BoneAt(p, B::FootL), r = BoneAt(p, B::FootR);
        // The comma joins both assignments under the one if, so the time is recorded together with
        // the largest lead. Forward is +Z, and a negative lead means the foot is behind.
        if (l.z - r.z > leftAhead) leftAhead = l.z - r.z, tLeft = t;
        if (r.z - l.z > rightAhead) rightAhead = r.z - l.z, tRight = t;
        lLo = std::min(lLo, l.y), lHi = std::max(lHi, l.y), rLo = std::min(rLo, r.y), rHi = std::max(rHi, r.y);
    }
    EXPECT_GT(leftAhead, 0.3f);
    EXPECT_GT(rightAhead, 0.3f);
    // Half a cycle apart.
    EXPECT_NEAR(std::abs(tLeft - tRight), 0.5f * run.Length, 0.1f * run.Length);
    // Each foot leaves the ground during its swing.
    EXPECT_GT(lHi - lLo, 0.1f);
    EXPECT_GT(rHi - rLo, 0.1f);
    // Arms swing against the legs: when the left foot leads, the right hand is ahead of the left.
    BonePose p = SamplePose(*s_Skel, run, tLeft);
    EXPECT_GT(BoneAt(p, B::HandR).z, BoneAt(p, B::HandL).z + 0.1f);
}

TEST_F(FighterArt, IdleKeepsTheFeetPlantedAndDancingRaisesTheHands) {
    ClipData idle = MakeIdleClip(), dance = MakeDancingClip();
    BonePose rest = RestPose(*s_Skel);
    float drift = 0, handsUp = -9;
    for (int i = 0; i < 40; ++i) {
        BonePose p = SamplePose(*s_Skel, idle, idle.Length * float(i) / 40.f);
        // The worst distance of either foot from its rest place, over the whole clip.
        for (B f : {B::FootL, B::FootR}) drift = std::max(drift, glm::distance(BoneAt(p, f), BoneAt(rest, f)));
        BonePose d = SamplePose(*s_Skel, dance, dance.Length * float(i) / 40.f);
        // Taking the lower of the two hands means both must be above the head joint in the same
        // sample; one raised hand is not enough.
        handsUp = std::max(handsUp, std::min(BoneAt(d, B::HandL).y, BoneAt(d, B::HandR).y) - BoneAt(d, B::Head).y);
    }
    EXPECT_LT(drift, 0.03f);
    EXPECT_GT(handsUp, 0.2f);
}

TEST(SawRotate, SpinsTheBladeAboutItsAxisOnly) {
    ClipData c = MakeSawRotateClip();
    SkeletonData rig = MakeSawRig();
    EXPECT_EQ(c.Name, "SawRotate");
    EXPECT_TRUE(c.Loop);
    ASSERT_EQ(c.Tracks.size(), 1u);
    EXPECT_EQ(rig.Bones.size(), 1u);
    EXPECT_EQ(rig.Bones[0].Name, "Blade");
    // Sampled through a whole turn: the axis never tilts and the heading advances one way,
    // covering the full circle, and the loop point is the same orientation as the start.
    float turned = 0, prevAngle = 0;
    const int n = 40;
    // The end is included, so 40 steps of about 9 degrees close the circle.
    for (int i = 0; i <= n; ++i) {
        glm::quat q = SamplePose(rig, c, c.Length * float(i) / float(n)).R[0];
        EXPECT_NEAR(glm::dot(q * glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)), 1.f, 1e-5f);
        glm::vec3 f = q * glm::vec3(0, 0, 1);
        // The heading about Y: zero when the blade's forward points along +Z, growing towards +X.
        float a = std::atan2(f.x, f.z);
        if (i > 0) {
            // atan2 jumps from pi to -pi once per turn, and remainder folds that jump away. From
            // 3.076 to -3.050 the raw difference is -6.126, which becomes 0.157, the same 9
            // degrees as elsewhere. This holds while a step stays under half a turn.
            float step = std::remainder(a - prevAngle, 6.2831853f);
            EXPECT_GT(step, 0.f);
            turned += step;
        }
        prevAngle = a;
    }
    EXPECT_NEAR(turned, 6.2831853f, 1e-3f);
    glm::quat first = c.Tracks[0].Rotations.front(), last = c.Tracks[0].Rotations.back();
    // A full turn can end on the negated quaternion, which is the same orientation, hence the
    // absolute value.
    EXPECT_NEAR(std::abs(glm::dot(first, last)), 1.f, 1e-6f);
}

}  // namespace
}  // namespace content
