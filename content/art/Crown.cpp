/*
 * Sweeps a flat-topped band round the Y axis, then sets five spikes, each with a ball and a gem,
 * at steps of 72 degrees. Gold parts and gems go to separate sub-meshes numbered by CrownSlot, the
 * order CrownMaterials must return.
 */
#include "content/art/Crown.h"

#include "content/art/MeshBuilder.h"
#include "content/art/Palette.h"

#include <cmath>
#include "engine/maths/Maths.h"

namespace content {

engine::Mesh MakeCrownMesh() {
    constexpr float kTau = 6.28318530718f;
    constexpr int kPoints = 5;
    const float rIn = 0.14f, rOut = 0.16f, band = 0.09f;
    MeshBuilder mb("Crown", 2);
    const int gold = int(CrownSlot::Gold), gems = int(CrownSlot::Gems);
    // The band: a rectangle in (radius, height) swept round; traversed bottom, outside, top, inside.
    const ProfilePoint ring[] = {{0, rIn, true}, {0, rOut, true}, {band, rOut, true}, {band, rIn, true}};
    mb.Lathe(gold, glm::mat4(1), ring, 30, {1, 1}, /*loop=*/true);
    for (int k = 0; k < kPoints; ++k) {
        float a = kTau * float(k) / float(kPoints);
        glm::vec3 dir(engine::maths::Sin(a), 0, engine::maths::Cos(a));  // the first point faces forward (+Z)
        // The middle of the band's wall, 0.02 below its top, so the spike grows out of the metal.
        glm::vec3 base = dir * 0.15f + glm::vec3(0, band - 0.02f, 0);
        const ProfilePoint spike[] = {{0, 0}, {0, 0.045f, true}, {0.13f, 0}};
        // Turning by `a` points local Z outward, so the 0.55 flattens the spike radially.
        mb.Lathe(gold, At(base, engine::maths::AngleAxis(a, glm::vec3(0, 1, 0))), spike, 6, {1, 0.55f});
        mb.Ellipsoid(gold, At(base + glm::vec3(0, 0.13f, 0)), glm::vec3(0.022f), 8, 5);
        glm::quat face = RotationBetween(glm::vec3(0, 0, 1), dir);
        // Turned to face outward, the gem spans radii 0.152 to 0.176 and sits half sunk in the
        // band.
        mb.Ellipsoid(gems, At(dir * (rOut + 0.004f) + glm::vec3(0, band * 0.5f, 0), face), {0.022f, 0.022f, 0.012f}, 8, 5);
    }
    return mb.Finish();
}

std::vector<MaterialDesc> CrownMaterials() { return {CrownGoldMaterial(), CrownGemMaterial()}; }

}  // namespace content
