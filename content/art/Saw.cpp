/*
 * Builds the saw's mesh, materials, one-bone rig and looping spin in code. The pieces meet only
 * through indices: sub-mesh numbers pick materials, and the clip's track addresses the rig's bone
 * by position. No function here keeps state, so they can be called in any order.
 */
#include "content/art/Saw.h"

#include "content/art/MeshBuilder.h"
#include "content/art/Palette.h"

#include <cmath>
#include "engine/maths/Maths.h"

namespace content {

namespace {
constexpr float kTau = 6.28318530718f;
}

engine::Mesh MakeSawMesh() {
    MeshBuilder mb("Saw", 2);
    const int blade = int(SawSlot::Blade), hub = int(SawSlot::Hub);
    // Raked teeth: each rises slowly to its tip and drops straight back to the gullet.
    std::vector<glm::vec2> outline;
    const float gullet = kSawRadius * 0.8f;
    for (int k = 0; k < kSawTeeth; ++k) {
        // Three points per tooth; with 16 teeth a step is 22.5 degrees, so the first tooth's tip
        // sits at 18.45 degrees.
        float a0 = kTau * float(k) / float(kSawTeeth), step = kTau / float(kSawTeeth);
        outline.push_back(gullet * glm::vec2(engine::maths::Cos(a0), engine::maths::Sin(a0)));
        float mid = a0 + step * 0.45f;
        outline.push_back(kSawRadius * 0.9f * glm::vec2(engine::maths::Cos(mid), engine::maths::Sin(mid)));
        float tip = a0 + step * 0.82f;
        outline.push_back(kSawRadius * glm::vec2(engine::maths::Cos(tip), engine::maths::Sin(tip)));
    }
    const float h = kSawThickness * 0.5f;
    mb.Extrude(blade, glm::mat4(1), outline, {0, 0}, -h, h);
    // Hub: a chamfered drum with a steel bolt through it.
    const ProfilePoint drum[] = {{-0.05f, 0}, {-0.05f, 0.11f, true}, {-0.035f, 0.15f, true},
                                 {0.035f, 0.15f, true}, {0.05f, 0.11f, true}, {0.05f, 0}};
    mb.Lathe(hub, glm::mat4(1), drum, 20);
    // Longer than the drum, so 0.015 shows at either end; six segments make it hexagonal, and the
    // blade slot gives it the disc's material.
    const ProfilePoint bolt[] = {{-0.065f, 0}, {-0.065f, 0.045f, true}, {0.065f, 0.045f, true}, {0.065f, 0}};
    mb.Lathe(blade, glm::mat4(1), bolt, 6);
    return mb.Finish();
}

// Order must follow SawSlot: blade first, then hub.
std::vector<MaterialDesc> SawMaterials() { return {SawBladeMaterial(), SawHubMaterial()}; }

SkeletonData MakeSawRig() {
    SkeletonData s;
    s.Bones.push_back({"Blade", -1, glm::vec3(0), glm::quat(1, 0, 0, 0)});
    return s;
}

ClipData MakeSawRotateClip() {
    ClipData c;
    c.Name = "SawRotate";
    c.Length = kSawTurnSeconds;
    c.Loop = true;
    ClipData::Track t;
    // Index of "Blade" in MakeSawRig.
    t.Bone = 0;
    // Five keys, 0 to 360 degrees: the last repeats the first orientation, so the loop closes
    // without a jump.
    for (int k = 0; k <= 4; ++k) {
        t.Times.push_back(kSawTurnSeconds * float(k) / 4.f);
        // Seen from above the blade turns clockwise, teeth leading.
        t.Rotations.push_back(engine::maths::AngleAxis(kTau * float(k) / 4.f, glm::vec3(0, 1, 0)));
    }
    c.Tracks.push_back(t);
    return c;
}

}  // namespace content
