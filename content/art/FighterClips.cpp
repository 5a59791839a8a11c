#include "content/art/FighterClips.h"

#include "content/art/Fighter.h"

#include <cmath>
#include <functional>
#include "engine/maths/Maths.h"

namespace content {

namespace {
using B = FighterBone;
constexpr float kTau = 6.28318530718f;

glm::quat Rot(float deg, glm::vec3 axis) { return engine::maths::AngleAxis(glm::radians(deg), axis); }
// Rotations for bones that hang down (limbs): positive swings the far end forward (+Z),
// positive Out lifts it away from the body sideways (side = -1 left, +1 right).
glm::quat Swing(float forwardDeg) { return Rot(-forwardDeg, {1, 0, 0}); }
glm::quat Lift(float outDeg, float side) { return Rot(side * outDeg, {0, 0, 1}); }
// For bones that point up (spine, neck): positive leans forward, positive tilt leans right.
glm::quat Lean(float deg) { return Rot(deg, {1, 0, 0}); }
glm::quat Tilt(float deg) { return Rot(-deg, {0, 0, 1}); }
glm::quat Yaw(float deg) { return Rot(deg, {0, 1, 0}); }

struct Pose {
    std::vector<glm::quat> R = std::vector<glm::quat>(kFighterBoneCount, glm::quat(1, 0, 0, 0));
    glm::vec3 HipsOffset{0};
    glm::quat& operator[](B b) { return R[size_t(b)]; }
};

// Samples `pose(phase)` at `keys` even steps over one period (phase 0..2pi) into a looping clip.
// The last key is evaluated at phase 0 again, so it equals the first one exactly.
ClipData Sample(const char* name, float length, int keys, const std::function<Pose(float)>& pose) {
    const SkeletonData skel = MakeFighterSkeleton();
    ClipData c;
    c.Name = name;
    c.Length = length;
    c.Loop = true;
    c.Tracks.resize(kFighterBoneCount);
    for (int b = 0; b < kFighterBoneCount; ++b) c.Tracks[size_t(b)].Bone = b;
    for (int k = 0; k <= keys; ++k) {
        float phase = k == keys ? 0.f : kTau * float(k) / float(keys);
        Pose p = pose(phase);
        float t = k == keys ? length : length * float(k) / float(keys);
        for (int b = 0; b < kFighterBoneCount; ++b) {
            auto& tr = c.Tracks[size_t(b)];
            tr.Times.push_back(t);
            tr.Rotations.push_back(glm::normalize(p.R[size_t(b)]));
            if (b == int(B::Hips)) tr.Translations.push_back(skel.Bones[0].RestT + p.HipsOffset);
        }
    }
    return c;
}
}  // namespace

ClipData MakeIdleClip() {
    return Sample("Idle", 2.0f, 24, [](float p) {
        Pose o;
        float breath = engine::maths::Sin(p);
        o.HipsOffset = {0.008f * engine::maths::Sin(p), -0.004f + 0.004f * engine::maths::Cos(2 * p), 0};
        o[B::Spine] = Lean(1.5f * breath);
        o[B::Chest] = Lean(-2.0f * breath) * Tilt(-1.0f * engine::maths::Sin(p));
        o[B::Neck] = Lean(1.0f * breath);
        o[B::Head] = Tilt(2.0f * engine::maths::Sin(p + 0.6f));
        for (float side : {-1.f, 1.f}) {
            B sh = side < 0 ? B::ShoulderL : B::ShoulderR;
            o[sh] = Lift(1.5f * breath, side);
            o[B(int(sh) + 1)] = Lift(4.0f + 2.0f * breath, side) * Swing(3.0f * engine::maths::Sin(p + side));
            o[B(int(sh) + 2)] = Swing(12.0f + 4.0f * breath);
            B leg = side < 0 ? B::UpperLegL : B::UpperLegR;
            // Knees soften as the hips dip so the feet stay planted.
            float dip = 0.5f - 0.5f * engine::maths::Cos(2 * p);
            o[leg] = Swing(2.0f + 2.0f * dip);
            o[B(int(leg) + 1)] = Swing(-4.0f - 4.0f * dip);
            o[B(int(leg) + 2)] = Swing(2.0f + 2.0f * dip);
        }
        return o;
    });
}

ClipData MakeRunClip() {
    return Sample("Run", 0.66f, 16, [](float p) {
        Pose o;
        // Two bounces a stride: lowest while a foot is under the body.
        o.HipsOffset = {0, -0.035f + 0.035f * engine::maths::Cos(2 * p), 0};
        o[B::Hips] = Yaw(8.0f * engine::maths::Sin(p));
        o[B::Spine] = Lean(12.0f) * Yaw(-6.0f * engine::maths::Sin(p));
        o[B::Chest] = Lean(4.0f) * Yaw(-8.0f * engine::maths::Sin(p));
        o[B::Neck] = Lean(-8.0f);
        o[B::Head] = Lean(-4.0f + 2.0f * engine::maths::Cos(2 * p));
        for (float side : {-1.f, 1.f}) {
            // The left leg leads at phase pi/2, the right at 3pi/2; each arm swings against its leg.
            float s = side < 0 ? engine::maths::Sin(p) : -engine::maths::Sin(p);
            float c = side < 0 ? engine::maths::Cos(p) : -engine::maths::Cos(p);
            B leg = side < 0 ? B::UpperLegL : B::UpperLegR;
            float thigh = 10.0f + 38.0f * s;
            // The knee folds most while the leg swings through from back to front.
            float fold = 0.5f + 0.5f * c;
            float knee = 12.0f + 75.0f * fold * fold;
            o[leg] = Swing(thigh);
            o[B(int(leg) + 1)] = Swing(-knee);
            o[B(int(leg) + 2)] = Swing(0.4f * knee - 0.5f * thigh + 8.0f);
            B sh = side < 0 ? B::ShoulderL : B::ShoulderR;
            o[sh] = Lift(-4.0f * s, side);
            o[B(int(sh) + 1)] = Lift(10.0f, side) * Swing(-45.0f * s);
            o[B(int(sh) + 2)] = Swing(70.0f + 15.0f * s);
            o[B(int(sh) + 3)] = Lift(-5.0f, side);
        }
        return o;
    });
}

ClipData MakeDancingClip() {
    return Sample("Dancing", 2.0f, 32, [](float p) {
        Pose o;
        // Four bounces over the loop, hips swaying left and right once.
        float bounce = 0.5f - 0.5f * engine::maths::Cos(4 * p);
        o.HipsOffset = {0.06f * engine::maths::Sin(p), -0.06f * bounce, 0};
        o[B::Hips] = Tilt(-6.0f * engine::maths::Sin(p)) * Yaw(10.0f * engine::maths::Sin(2 * p));
        o[B::Spine] = Tilt(10.0f * engine::maths::Sin(p));
        o[B::Chest] = Tilt(4.0f * engine::maths::Sin(p)) * Lean(-4.0f * bounce);
        o[B::Head] = Tilt(-10.0f * engine::maths::Sin(p + 0.4f)) * Lean(6.0f * bounce);
        for (float side : {-1.f, 1.f}) {
            B sh = side < 0 ? B::ShoulderL : B::ShoulderR;
            // Both arms up in a V, waving in turn.
            float wave = engine::maths::Sin(2 * p + (side < 0 ? 0.f : 3.14159265f));
            o[sh] = Lift(10.0f, side);
            o[B(int(sh) + 1)] = Lift(140.0f + 15.0f * wave, side);
            o[B(int(sh) + 2)] = Lift(20.0f + 25.0f * wave, side);
            o[B(int(sh) + 3)] = Lift(10.0f * wave, side);
            // Knees bend with the bounce; the hips' dip is taken up by the legs.
            B leg = side < 0 ? B::UpperLegL : B::UpperLegR;
            float lean = 4.0f * engine::maths::Sin(p) * side;
            o[leg] = Swing(18.0f * bounce) * Lift(3.0f - lean, side);
            o[B(int(leg) + 1)] = Swing(-36.0f * bounce);
            o[B(int(leg) + 2)] = Swing(18.0f * bounce) * Lift(-3.0f + lean, side);
        }
        return o;
    });
}

std::vector<ClipData> MakeFighterClips() { return {MakeIdleClip(), MakeRunClip(), MakeDancingClip()}; }

}  // namespace content
