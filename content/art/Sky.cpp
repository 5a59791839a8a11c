/*
 * Generates the backdrop: a gradient dome seen from inside, a ring of clouds, and a material for
 * each. Both meshes start as MeshBuilder ellipsoids; the dome is then turned inside out and
 * coloured per vertex, while the clouds are scattered by a seeded generator whose draw order fixes
 * their look.
 */
#include "content/art/Sky.h"

#include "content/art/MeshBuilder.h"

#include <cmath>
#include "engine/maths/Maths.h"

namespace content {

SkyDesc MakeSkyDesc() { return {}; }

engine::Mesh MakeSkyDomeMesh(const SkyDesc& sky) {
    MeshBuilder mb("SkyDome", 1);
    mb.Ellipsoid(0, glm::mat4(1), glm::vec3(sky.Radius), 24, 12);
    engine::Mesh m = mb.Finish();
    // Swapping two corners reverses the winding; the normals are negated below to agree with it.
    for (auto& idx : m.SubMeshes)
        for (size_t t = 0; t + 2 < idx.size(); t += 3) std::swap(idx[t + 1], idx[t + 2]);
    for (size_t i = 0; i < m.Positions.size(); ++i) {
        m.Normals[i] = -m.Normals[i];
        float h = m.Positions[i].y / sky.Radius;  // -1 .. 1
        // The 0.6 power leaves the horizon colour quickly: at h = 0.5 the blend is already about
        // 0.66 Top.
        m.Colors[i] = h >= 0 ? glm::mix(sky.Horizon, sky.Top, engine::maths::Pow(h, 0.6f)) : glm::mix(sky.Horizon, sky.Bottom, -h);
    }
    return m;
}

engine::Mesh MakeCloudsMesh(uint32_t seed) {
    MeshBuilder mb("Clouds", 1);
    // A tiny local generator: the clouds must look the same every run, whatever the game's seed.
    uint32_t s = seed;
    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
    auto rnd = [&]() { s = s * 1664525u + 1013904223u; return float(s >> 8) / float(1u << 24); };
    constexpr int kClouds = 8;
    for (int c = 0; c < kClouds; ++c) {
        // Jitter is at most half a 45 degree slot, so neighbouring clouds cannot swap places.
        float a = 6.2831853f * (float(c) + 0.5f * rnd()) / float(kClouds);
        glm::vec3 centre(45.f * engine::maths::Sin(a), -6.f - 14.f * rnd(), 45.f * engine::maths::Cos(a));
        glm::quat face = engine::maths::AngleAxis(a, glm::vec3(0, 1, 0));
        // Gives 3 to 5 puffs.
        int puffs = 3 + int(rnd() * 3);
        for (int p = 0; p < puffs; ++p) {
            float x = (float(p) - 0.5f * float(puffs - 1)) * 2.6f;
            // Outer puffs shrink: at five puffs x reaches 5.2 and r is at least 0.44. More or
            // wider-spaced puffs could make it negative.
            float r = 2.0f + 1.6f * rnd() - 0.3f * std::abs(x);
            // Two draws in sequence (a call's arguments are evaluated in the compiler's order).
            const float up = 0.6f * rnd();
            const float out = 0.8f * rnd();
            glm::vec3 at = centre + face * glm::vec3(x, up, out);
            mb.Ellipsoid(0, At(at, face), {r * 1.2f, r * 0.8f, r}, 10, 6);
        }
    }
    return mb.Finish();
}

MaterialDesc SkyMaterial() {
    MaterialDesc m;
    m.Name = "Sky";
    m.Unlit = true;
    return m;
}

MaterialDesc CloudMaterial() {
    MaterialDesc m;
    m.Name = "Cloud";
    m.Color = {1, 1, 1, 1};
    m.Emission = {0.35f, 0.35f, 0.4f};
    return m;
}

}  // namespace content
