/*
 * Builds the props as meshes paired with their materials. Barrel, cone, cactus and vase describe
 * profiles from bottom to top and let MeshBuilder revolve them, while the crate writes its vertex
 * and index arrays directly. In each case the position in the material list matches the sub-mesh
 * number used while building. MakeProps gathers one of each.
 */
#include "content/art/Props.h"

#include "content/art/MeshBuilder.h"

namespace content {

namespace {
MaterialDesc Mat(const char* name, uint32_t rgb, float metallic = 0, float smooth = 0.2f) {
    MaterialDesc m;
    m.Name = name;
    m.Color = {float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, 1};
    m.Metallic = metallic;
    m.Smoothness = smooth;
    return m;
}
}  // namespace

PropDesc MakeBarrel() {
    MeshBuilder mb("Barrel", 2);
    // Staves bulge to the middle; two pairs of raised iron hoops.
    const float H = 0.95f;
    // u runs from -1 at the floor to 1 at the top, so the radius is 0.29 at both ends and 0.345
    // halfway up.
    auto radius = [&](float y) { float u = (y / H - 0.5f) * 2; return 0.345f - 0.055f * u * u; };
    std::vector<ProfilePoint> p{{0, 0}, {0, radius(0), true}};
    auto wood = [&](float y) { p.push_back({y, radius(y), false, 0}); };
    // Steps out at y0, runs up and steps back in at y1. The first three points start iron bands;
    // the last carries sub-mesh 0, so the wood resumes above it. Creases on all four keep the
    // edges hard. Calls to hoop and wood must go upwards, as the profile is joined in the order it
    // is pushed.
    auto hoop = [&](float y0, float y1) {
        const float lift = 0.014f;
        p.push_back({y0, radius(y0), true, 1});
        p.push_back({y0, radius(y0) + lift, true, 1});
        p.push_back({y1, radius(y1) + lift, true, 1});
        p.push_back({y1, radius(y1), true, 0});
    };
    hoop(0.05f, 0.11f);
    wood(0.2f);
    hoop(0.27f, 0.32f);
    wood(H * 0.5f);
    hoop(H - 0.32f, H - 0.27f);
    wood(H - 0.2f);
    hoop(H - 0.11f, H - 0.05f);
    p.push_back({H, radius(H), true, 0});
    p.push_back({H, 0});
    p[1].Sub = 0;
    mb.Lathe(0, glm::mat4(1), p, 14);
    // Finish moves the mesh out of the builder, so nothing may be added after this.
    return {"Barrel", mb.Finish(), {Mat("BarrelWood", 0xC8793A), Mat("BarrelIron", 0x4A4F5C, 0.8f, 0.5f)}};
}

PropDesc MakeCrate() {
    // One closed box whose faces are split 3 x 3: the border strips are the frame, the middle
    // the planks. A single surface (rather than beams overlapping a box) gives the slicer one
    // clean loop to cap whichever way the crate is cut.
    const float h = 0.36f, b = 0.075f;
    // Grid lines at -0.36, -0.285, 0.285 and 0.36. All faces share them, so neighbouring faces
    // meet vertex to vertex along every crate edge.
    const float u[4] = {-h, -h + b, h - b, h};
    engine::Mesh m;
    m.Name = "Crate";
    m.SubMeshes.resize(2);
    // Face k: normal axis n, in-face axes a and c chosen so (a, c, n) is right-handed.
    const int axes[3][3] = {{1, 2, 0}, {2, 0, 1}, {0, 1, 2}};
    for (int n = 0; n < 3; ++n)
        for (float side : {-1.f, 1.f}) {
            int a = axes[n][0], c = axes[n][1];
            // On the negative side the normal is reversed; swapping the in-face axes reverses
            // their cross product with it, so one index pattern winds both sides outwards.
            if (side < 0) std::swap(a, c);
            glm::vec3 normal(0);
            normal[n] = side;
            uint32_t base = uint32_t(m.Positions.size());
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    glm::vec3 p(0);
                    p[n] = side * h;
                    p[a] = u[i];
                    p[c] = u[j];
                    p.y += h;  // stands on the floor
                    m.Positions.push_back(p);
                    m.Normals.push_back(normal);
                    m.UVs.push_back({float(i) / 3.f, float(j) / 3.f});
                    m.Colors.push_back(glm::vec4(1));
                }
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    // Vertices are stored four to a row, so i + 1 is 4 further on and j + 1 is 1
                    // further on. The middle cell (1, 1) has q0 = base + 5, q1 = base + 9, q2 =
                    // base + 10 and q3 = base + 6.
                    uint32_t q0 = base + uint32_t(i * 4 + j), q1 = q0 + 4, q2 = q0 + 5, q3 = q0 + 1;
                    auto& sub = m.SubMeshes[(i == 1 && j == 1) ? 0 : 1];
                    sub.insert(sub.end(), {q0, q1, q2, q0, q2, q3});
                }
        }
    return {"Crate", std::move(m), {Mat("CratePlanks", 0xE8B45A), Mat("CrateFrame", 0xA0612B)}};
}

PropDesc MakeTrafficCone() {
    MeshBuilder mb("TrafficCone", 2);
    // The plate fills y 0 to 0.05, while the cone starts at 0.045: it sinks slightly into the
    // plate, and the two surfaces do not share a plane.
    mb.Box(0, At({0, 0.025f, 0}), {0.27f, 0.025f, 0.27f});
    const float y0 = 0.045f, y1 = 0.88f, r0 = 0.2f, r1 = 0.035f;
    // Straight taper from r0 to r1, so the extra rings that bound the stripes leave the silhouette
    // unchanged.
    auto r = [&](float y) { return r0 + (r1 - r0) * (y - y0) / (y1 - y0); };
    // A point's sub-mesh applies to the band above it: the stripes cover 0.32 to 0.47 and 0.6 to
    // 0.7.
    const ProfilePoint cone[] = {{y0, 0},         {y0, r0, true},  {0.32f, r(0.32f), false, 1}, {0.47f, r(0.47f), false, 0},
                                 {0.6f, r(0.6f), false, 1}, {0.7f, r(0.7f), false, 0}, {y1, r1, true}, {y1 + 0.005f, 0}};
    mb.Lathe(0, glm::mat4(1), cone, 16);
    return {"TrafficCone", mb.Finish(), {Mat("ConeOrange", 0xFF6A13), Mat("ConeStripe", 0xFFFFFF, 0, 0.6f)}};
}

PropDesc MakeCactus() {
    MeshBuilder mb("Cactus", 2);
    // The rim is made by two points at y 0.3, which step the radius from 0.25 out to 0.29.
    const ProfilePoint pot[] = {{0, 0}, {0, 0.2f, true}, {0.3f, 0.25f, true}, {0.3f, 0.29f, true},
                                {0.37f, 0.29f, true}, {0.37f, 0}};
    mb.Lathe(1, glm::mat4(1), pot, 12);
    // Eight sides read as ribs at this size.
    auto capsule = [&](glm::vec3 a, glm::vec3 b, float r) {
        float len = glm::distance(a, b);
        const ProfilePoint p[] = {{-r, 0}, {-r * 0.7f, r * 0.71f}, {0, r}, {len, r}, {len + r * 0.7f, r * 0.71f}, {len + r, 0}};
        mb.Lathe(0, Between(a, b), p, 8);
    };
    // The trunk's lower cap ends at y 0.15, hidden inside the pot.
    capsule({0, 0.3f, 0}, {0, 1.12f, 0}, 0.15f);
    // Each arm is two capsules sharing an elbow point, where their caps overlap; the horizontal
    // one starts inside the trunk.
    capsule({0.05f, 0.66f, 0}, {0.31f, 0.66f, 0}, 0.075f);
    capsule({0.31f, 0.66f, 0}, {0.31f, 0.92f, 0}, 0.075f);
    capsule({-0.05f, 0.8f, 0.01f}, {-0.28f, 0.8f, 0.01f}, 0.07f);
    capsule({-0.28f, 0.8f, 0.01f}, {-0.28f, 1.02f, 0.01f}, 0.07f);
    return {"Cactus", mb.Finish(), {Mat("CactusGreen", 0x3FBF4A), Mat("CactusPot", 0xD9653B)}};
}

PropDesc MakeVase() {
    MeshBuilder mb("Vase", 2);
    // The lip closes with a flat disc at y 0.91, so the vase is solid, not hollow. Only foot and
    // lip are creased; the coloured band from 0.3 to 0.38 stays smoothly shaded with its
    // neighbours.
    const ProfilePoint v[] = {{0, 0},           {0, 0.15f, true},  {0.04f, 0.19f},    {0.18f, 0.29f},
                              {0.3f, 0.31f, false, 1}, {0.38f, 0.3f, false, 0}, {0.52f, 0.24f}, {0.66f, 0.14f},
                              {0.76f, 0.11f},   {0.84f, 0.13f},    {0.88f, 0.17f, true}, {0.91f, 0.17f, true},
                              {0.91f, 0}};
    mb.Lathe(0, glm::mat4(1), v, 14);
    return {"Vase", mb.Finish(), {Mat("VaseGlaze", 0x2E7BE6, 0.1f, 0.7f), Mat("VaseBand", 0xFFD23F, 0.5f, 0.6f)}};
}

std::vector<PropDesc> MakeProps() {
    std::vector<PropDesc> out;
    out.push_back(MakeBarrel());
    out.push_back(MakeCrate());
    out.push_back(MakeTrafficCone());
    out.push_back(MakeCactus());
    out.push_back(MakeVase());
    return out;
}

}  // namespace content
