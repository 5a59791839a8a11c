#include "content/art/Fighter.h"

#include "content/art/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include "engine/maths/Maths.h"

namespace content {

namespace {
using B = FighterBone;
constexpr float kHalfPi = 1.57079632679f;

int I(B b) { return int(b); }

engine::BoneWeights One(B b) {
    engine::BoneWeights w;
    w.Index = glm::uvec4(uint32_t(b), 0, 0, 0);
    w.Weight = glm::vec4(1, 0, 0, 0);
    return w;
}

// a blended into b by t in [0, 1], eased so joints bend smoothly.
engine::BoneWeights Two(B a, B b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    t = t * t * (3 - 2 * t);
    engine::BoneWeights w;
    w.Index = glm::uvec4(uint32_t(a), uint32_t(b), 0, 0);
    w.Weight = glm::vec4(1 - t, t, 0, 0);
    return w;
}

// Weights of a limb part owned by `bone` that runs from joint j0 (shared with `parent`) to
// joint j1 (shared with `child`). At each joint the weight is half and half, the same value the
// neighbouring part has there, so the two parts bend together; `f` is the blend length as a
// fraction of the segment.
WeightFn Limb(B parent, B bone, B child, glm::vec3 j0, glm::vec3 j1, float f = 0.3f) {
    return [=](glm::vec3 p) {
        glm::vec3 d = j1 - j0;
        float s = glm::dot(p - j0, d) / glm::dot(d, d);
        if (s < f) return Two(parent, bone, 0.5f + 0.5f * s / f);
        if (s > 1 - f) return Two(bone, child, 0.5f * (s - (1 - f)) / f);
        return One(bone);
    };
}

// Capsule profile along +Y from 0 to len with end radii r0 and r1; the round ends stick out past
// both ends by their radius.
std::vector<ProfilePoint> Capsule(float len, float r0, float r1, int capRings = 3, int bodyRings = 3) {
    std::vector<ProfilePoint> p;
    for (int i = 0; i <= capRings; ++i) {
        float a = kHalfPi * float(i) / float(capRings);
        p.push_back({-r0 * engine::maths::Cos(a), i == 0 ? 0.f : r0 * engine::maths::Sin(a)});
    }
    for (int i = 1; i < bodyRings; ++i) {
        float t = float(i) / float(bodyRings);
        p.push_back({len * t, r0 + (r1 - r0) * t});
    }
    for (int i = capRings; i >= 0; --i) {
        float a = kHalfPi * float(i) / float(capRings);
        p.push_back({len + r1 * engine::maths::Cos(a), i == 0 ? 0.f : r1 * engine::maths::Sin(a)});
    }
    return p;
}

std::vector<glm::vec3> RestWorld(const SkeletonData& s) {
    std::vector<glm::vec3> w(s.Bones.size());
    for (size_t i = 0; i < s.Bones.size(); ++i)
        w[i] = s.Bones[i].RestT + (s.Bones[i].Parent >= 0 ? w[size_t(s.Bones[i].Parent)] : glm::vec3(0));
    return w;
}
}  // namespace

const char* FighterSlotName(FighterSlot slot) {
    switch (slot) {
        case FighterSlot::Skin: return "Skin";
        case FighterSlot::Shirt: return "Shirt";
        case FighterSlot::Pants: return "Pants";
        case FighterSlot::Shoes: return "Shoes";
        case FighterSlot::Hair: return "Hair";
        case FighterSlot::Eyes: return "Eyes";
    }
    return "?";
}

SkeletonData MakeFighterSkeleton() {
    SkeletonData s;
    auto add = [&](const char* name, B parent, glm::vec3 t) {
        s.Bones.push_back({name, int(parent), t, glm::quat(1, 0, 0, 0)});
    };
    s.Bones.push_back({"Hips", -1, {0, 0.95f, 0}, glm::quat(1, 0, 0, 0)});
    add("Spine", B::Hips, {0, 0.12f, 0});
    add("Chest", B::Spine, {0, 0.18f, 0});
    add("Neck", B::Chest, {0, 0.20f, 0});
    add("Head", B::Neck, {0, 0.12f, 0});
    // Left is -X: the fighter faces +Z with +X on its right.
    for (float side : {-1.f, 1.f}) {
        const char* n[4] = {side < 0 ? "Shoulder.L" : "Shoulder.R", side < 0 ? "UpperArm.L" : "UpperArm.R",
                            side < 0 ? "LowerArm.L" : "LowerArm.R", side < 0 ? "Hand.L" : "Hand.R"};
        B shoulder = side < 0 ? B::ShoulderL : B::ShoulderR;
        add(n[0], B::Chest, {side * 0.10f, 0.15f, 0});
        add(n[1], shoulder, {side * 0.14f, 0, 0});
        add(n[2], B(I(shoulder) + 1), {side * 0.05f, -0.28f, 0});
        add(n[3], B(I(shoulder) + 2), {side * 0.03f, -0.25f, 0});
    }
    for (float side : {-1.f, 1.f}) {
        B upper = side < 0 ? B::UpperLegL : B::UpperLegR;
        add(side < 0 ? "UpperLeg.L" : "UpperLeg.R", B::Hips, {side * 0.11f, -0.03f, 0});
        add(side < 0 ? "LowerLeg.L" : "LowerLeg.R", upper, {0, -0.42f, 0});
        add(side < 0 ? "Foot.L" : "Foot.R", B(I(upper) + 1), {0, -0.40f, 0});
    }
    return s;
}

engine::Mesh MakeFighterMesh() {
    const SkeletonData skel = MakeFighterSkeleton();
    const std::vector<glm::vec3> J = RestWorld(skel);
    auto at = [&](B b) { return J[size_t(I(b))]; };
    const int kSkin = int(FighterSlot::Skin), kShirt = int(FighterSlot::Shirt), kPants = int(FighterSlot::Pants),
              kShoes = int(FighterSlot::Shoes), kHair = int(FighterSlot::Hair), kEyes = int(FighterSlot::Eyes);

    MeshBuilder mb("Fighter", kFighterSlotCount, /*skinned=*/true);

    // Torso: a lathed barrel wider than deep, blended up the spine by height.
    {
        const float yH = at(B::Hips).y, yS = at(B::Spine).y, yC = at(B::Chest).y;
        mb.SetWeights([=](glm::vec3 p) {
            if (p.y < yS) return Two(B::Hips, B::Spine, (p.y - yH) / (yS - yH));
            return Two(B::Spine, B::Chest, (p.y - yS) / (yC - yS));
        });
        const ProfilePoint torso[] = {{0.86f, 0},     {0.875f, 0.12f}, {0.92f, 0.17f}, {1.02f, 0.18f}, {1.15f, 0.198f},
                                      {1.28f, 0.22f}, {1.37f, 0.215f}, {1.44f, 0.17f}, {1.49f, 0.10f},  {1.51f, 0}};
        mb.Lathe(kShirt, glm::mat4(1), torso, 16, {1.0f, 0.68f});
    }
    // Pelvis: the waistband shows below the shirt hem.
    mb.SetWeights([](glm::vec3) { return One(B::Hips); });
    mb.Ellipsoid(kPants, At({0, 0.95f, 0}), {0.19f, 0.11f, 0.13f}, 16, 8);

    // Neck and head.
    mb.SetWeights(Limb(B::Chest, B::Neck, B::Head, at(B::Neck), at(B::Head), 0.5f));
    {
        auto prof = Capsule(0.17f, 0.06f, 0.06f, 2, 2);
        mb.Lathe(kSkin, At({0, 1.42f, 0}), prof, 10);
    }
    mb.SetWeights([](glm::vec3) { return One(B::Head); });
    mb.Ellipsoid(kSkin, At({0, 1.655f, 0.01f}), {0.15f, 0.135f, 0.14f}, 18, 12);
    mb.Ellipsoid(kHair, At({0, 1.71f, -0.02f}), {0.158f, 0.10f, 0.155f}, 18, 10);
    mb.Ellipsoid(kHair, At({0, 1.665f, -0.055f}), {0.148f, 0.105f, 0.12f}, 14, 8);  // the back of the head
    for (float side : {-1.f, 1.f}) mb.Ellipsoid(kEyes, At({side * 0.055f, 1.665f, 0.128f}), {0.022f, 0.03f, 0.015f}, 8, 6);

    // Arms: sleeve over the upper arm, bare forearm, mitten hand.
    for (int side = 0; side < 2; ++side) {
        B shoulder = side ? B::ShoulderR : B::ShoulderL;
        B upper = B(I(shoulder) + 1), lower = B(I(shoulder) + 2), hand = B(I(shoulder) + 3);
        glm::vec3 s = at(upper), e = at(lower), w = at(hand);
        mb.SetWeights(Limb(shoulder, upper, lower, s, e));
        mb.Lathe(kShirt, Between(s, e), Capsule(glm::distance(s, e), 0.08f, 0.068f), 12);
        mb.SetWeights(Limb(upper, lower, hand, e, w));
        mb.Lathe(kSkin, Between(e, w), Capsule(glm::distance(e, w), 0.062f, 0.052f), 10);
        mb.SetWeights([=](glm::vec3 p) { return p.y > w.y ? Two(lower, hand, 0.5f + (w.y - p.y) / 0.03f) : One(hand); });
        mb.Ellipsoid(kSkin, At(w + glm::vec3(0, -0.06f, 0.005f)), {0.05f, 0.072f, 0.06f}, 10, 6);
    }
    // Legs and shoes.
    for (int side = 0; side < 2; ++side) {
        B upper = side ? B::UpperLegR : B::UpperLegL;
        B lower = B(I(upper) + 1), foot = B(I(upper) + 2);
        glm::vec3 h = at(upper), k = at(lower), a = at(foot);
        mb.SetWeights(Limb(B::Hips, upper, lower, h, k));
        mb.Lathe(kPants, Between(h, k), Capsule(glm::distance(h, k), 0.115f, 0.095f, 3, 4), 12);
        mb.SetWeights(Limb(upper, lower, foot, k, a));
        mb.Lathe(kPants, Between(k, a), Capsule(glm::distance(k, a), 0.095f, 0.08f, 3, 4), 12);
        mb.SetWeights([=](glm::vec3) { return One(foot); });
        // Upper and a rounded sole whose lowest point is the floor.
        mb.Ellipsoid(kShoes, At({a.x, 0.075f, 0.045f}), {0.08f, 0.065f, 0.15f}, 12, 8);
        mb.Ellipsoid(kShoes, At({a.x, 0.025f, 0.045f}), {0.082f, 0.025f, 0.155f}, 12, 4);
    }
    return mb.Finish();
}

}  // namespace content
