/*
 * Models each head piece out of a few lathed, extruded, boxed and ellipsoid parts.
 * MakeAccessoryMesh names a MeshBuilder after the piece, runs the shaper its table holds for that
 * enumerator and returns the finished mesh. The shapers share no state but the builder passed to
 * them, and the number they give each part picks the sub-mesh, 0 for main and 1 for accent. Paired
 * pieces are built in a loop over side -1 and 1, which mirrors positions and leans across x = 0.
 */
#include "content/art/Accessories.h"

#include "content/art/MeshBuilder.h"

#include <cmath>
#include "engine/maths/Maths.h"

namespace content {

namespace {
constexpr float kHalfPi = 1.57079632679f;

// Dome: a closed cap of the upper half of an ellipsoid with a flat base, base at local y = 0.
void Dome(MeshBuilder& mb, int sub, const glm::mat4& place, glm::vec3 radii, int segments, int rings) {
    // A profile point is a height and a radius. This first one, on the axis at height 0, closes
    // the flat base.
    std::vector<ProfilePoint> p{{0, 0}};
    for (int i = 0; i <= rings; ++i) {
        float a = kHalfPi * float(i) / float(rings);
        // The radius runs from 1 to 0 as a share, because Lathe scales it by radii.x and radii.z.
        // The last one is set to exactly 0, since the cosine of a rounded half pi may miss it and
        // leave the top open.
        p.push_back({radii.y * engine::maths::Sin(a), i == rings ? 0.f : engine::maths::Cos(a), i == 0});
    }
    mb.Lathe(sub, place, p, segments, {radii.x, radii.z});
}

// Three points close the solid: the middle of the base, its rim and the apex. `ellipse` squashes
// the round section, so {1, 0.45} makes a cone less than half as deep as it is wide.
void Cone(MeshBuilder& mb, int sub, const glm::mat4& place, float radius, float height, int segments,
          glm::vec2 ellipse = {1, 1}) {
    const ProfilePoint p[] = {{0, 0}, {0, radius, true}, {height, 0}};
    mb.Lathe(sub, place, p, segments, ellipse);
}

// A positive Rx tips the up axis forward, towards +Z, and a negative one tips it back. A positive
// Rz leans it towards -X, so Rz(-side * angle) leans a piece outward on either side.
glm::quat Rx(float deg) { return engine::maths::AngleAxis(glm::radians(deg), glm::vec3(1, 0, 0)); }
glm::quat Rz(float deg) { return engine::maths::AngleAxis(glm::radians(deg), glm::vec3(0, 0, 1)); }
}  // namespace

// The names stand in enumerator order, as do the shapers in MakeAccessoryMesh. A new accessory
// needs its entry at the same place in both tables and a higher kAccessoryCount; a table left one
// short compiles and ends in a null. `a` must be one of the enumerators.
const char* AccessoryName(Accessory a) {
    static const char* kNames[kAccessoryCount] = {"Cap", "Helmet", "CatEars", "BunnyEars", "HairBun",
                                                  "Mohawk", "Horns", "Halo", "Antennae"};
    return kNames[int(a)];
}

// The shapes, in head-bone space. The head itself is an ellipsoid centred at (0, 0.085, 0.01)
// with radii (0.15, 0.135, 0.14); the hair cap sits over its top and back up to y = 0.24.
namespace {

void ShapeCap(MeshBuilder& mb) {
    Dome(mb, 0, At({0, 0.12f, -0.01f}, Rx(-8)), {0.168f, 0.13f, 0.168f}, 16, 5);
    // Peak: a flat rounded tongue in front, tipped slightly down.
    std::vector<glm::vec2> peak;
    // Eleven points trace a half circle in x and forward distance, from (0.14, 0.10) through (0,
    // 0.24) to (-0.14, 0.10).
    for (int i = 0; i <= 10; ++i) {
        float t = 3.14159265f * float(i) / 10.f;
        peak.push_back({0.14f * engine::maths::Cos(t), 0.10f + 0.14f * engine::maths::Sin(t)});
    }
    mb.Extrude(1, At({0, 0.135f, 0.02f}, Rx(10)), peak, {0, 0.14f}, -0.008f, 0.008f);
    // The button follows the dome's tilt: 8 degrees back moves the top from z = -0.01 to about
    // -0.028, at a height near 0.249.
    mb.Ellipsoid(1, At({0, 0.245f, -0.03f}), glm::vec3(0.02f), 8, 4);
}

void ShapeHelmet(MeshBuilder& mb) {
    // Tilted back so the face stays open; a crest runs over the top.
    Dome(mb, 0, At({0, 0.09f, -0.02f}, Rx(-24)), {0.19f, 0.2f, 0.19f}, 18, 6);
    // The crest takes the dome's own tilt; change both angles together.
    mb.Box(1, At({0, 0.27f, -0.06f}, Rx(-24)), {0.022f, 0.05f, 0.16f});
}

void ShapeCatEars(MeshBuilder& mb) {
    for (float side : {-1.f, 1.f}) {
        glm::mat4 m = At({side * 0.1f, 0.19f, -0.01f}, Rz(-side * 22));
        Cone(mb, 0, m, 0.065f, 0.13f, 4, {1, 0.45f});
        // Placed through `m`, the inner ear keeps the outer one's lean. It reaches 0.02 + 0.04 *
        // 0.3 = 0.032 forward against the outer's 0.029, so the accent shows in front.
        Cone(mb, 1, m * At({0, 0.012f, 0.02f}), 0.04f, 0.095f, 4, {1, 0.3f});
    }
}

void ShapeBunnyEars(MeshBuilder& mb) {
    for (float side : {-1.f, 1.f}) {
        glm::mat4 m = At({side * 0.06f, 0.2f, -0.03f}, Rz(-side * 12) * Rx(-8));
        // The centre is 0.15 up but the half height is 0.17, which sinks the root 0.02 below the
        // pivot so no gap shows.
        mb.Ellipsoid(0, m * At({0, 0.15f, 0}), {0.045f, 0.17f, 0.022f}, 10, 8);
        mb.Ellipsoid(1, m * At({0, 0.15f, 0.013f}), {0.027f, 0.13f, 0.012f}, 8, 6);
    }
}

void ShapeHairBun(MeshBuilder& mb) {
    mb.Ellipsoid(0, At({0, 0.25f, -0.1f}), glm::vec3(0.075f), 12, 8);
    const ProfilePoint band[] = {{-0.02f, 0.065f}, {0, 0.085f}, {0.02f, 0.065f}, {0, 0.045f}};
    // With `loop` the last point joins the first, so the four-point diamond sweeps into a closed
    // ring with a hole instead of needing ends on the axis.
    mb.Lathe(1, At({0, 0.205f, -0.085f}, Rx(-40)), band, 14, {1, 1}, /*loop=*/true);
}

void ShapeMohawk(MeshBuilder& mb) {
    for (int i = 0; i < 5; ++i) {
        float u = float(i) / 4.f;  // front to back over the crown of the head
        // The angle goes from -50 (z about -0.08) to 65 degrees (z about 0.12). The arc's radius
        // of 0.12 is less than the head's, which roots every cone inside it.
        float ang = -50.f + 115.f * u;
        glm::vec3 base(0, 0.085f + 0.12f * engine::maths::Cos(glm::radians(ang)), 0.01f + 0.12f * engine::maths::Sin(glm::radians(ang)));
        // Even spikes are main and odd ones accent. The height is 0.15 at both ends of the row and
        // 0.2 in the middle.
        Cone(mb, i % 2, At(base, Rx(ang + 8)), 0.04f, 0.15f + 0.05f * engine::maths::Sin(3.14159f * u), 5, {0.45f, 1});
    }
}

void ShapeHorns(MeshBuilder& mb) {
    for (float side : {-1.f, 1.f}) {
        glm::mat4 m = At({side * 0.12f, 0.18f, 0.0f}, Rz(-side * 50));
        Cone(mb, 0, m, 0.045f, 0.1f, 8);
        // The second cone starts just below the first one's tip and turns back 45 of its 50
        // degrees, so the horn bends to nearly upright.
        Cone(mb, 0, m * At({0, 0.085f, 0}, Rz(side * 45)), 0.03f, 0.09f, 8);
        const ProfilePoint ring[] = {{-0.012f, 0.035f}, {0, 0.05f}, {0.012f, 0.035f}, {0, 0.028f}};
        mb.Lathe(1, m * At({0, 0.01f, 0}), ring, 10, {1, 1}, true);
    }
}

void ShapeHalo(MeshBuilder& mb) {
    const ProfilePoint tube[] = {{-0.012f, 0.13f}, {0, 0.145f}, {0.012f, 0.13f}, {0, 0.115f}};
    const glm::mat4 ring = At({0, 0.34f, -0.01f}, Rx(-10));
    mb.Lathe(0, ring, tube, 24, {1, 1}, true);
    // Six sparkles set into the ring.
    for (int k = 0; k < 6; ++k) {
        float a = 6.2831853f * float(k) / 6.f;
        // Going through `ring` gives the sparkles its tilt. Their radius of 0.022 exceeds the
        // tube's half width of 0.015, so they stand out of it.
        mb.Ellipsoid(1, ring * At({0.13f * engine::maths::Cos(a), 0, 0.13f * engine::maths::Sin(a)}), glm::vec3(0.022f), 6, 4);
    }
}

void ShapeAntennae(MeshBuilder& mb) {
    for (float side : {-1.f, 1.f}) {
        glm::vec3 a(side * 0.05f, 0.2f, 0.0f), b(side * 0.11f, 0.36f, 0.02f);
        float len = glm::distance(a, b);
        // The stalk runs 0.01 past both points and narrows to the axis there, which closes its
        // ends. The ball hides the upper one.
        const ProfilePoint stalk[] = {{-0.01f, 0}, {0, 0.012f}, {len, 0.01f}, {len + 0.01f, 0}};
        mb.Lathe(0, Between(a, b), stalk, 6);
        mb.Ellipsoid(1, At(b + glm::vec3(side * 0.01f, 0.02f, 0)), glm::vec3(0.035f), 10, 6);
    }
}

}  // namespace

engine::Mesh MakeAccessoryMesh(Accessory a) {
    using Shaper = void (*)(MeshBuilder&);
    static constexpr Shaper kShapers[kAccessoryCount] = {ShapeCap,   ShapeHelmet, ShapeCatEars, ShapeBunnyEars, ShapeHairBun,
                                                         ShapeMohawk, ShapeHorns, ShapeHalo,    ShapeAntennae};  // by Accessory
    MeshBuilder mb(AccessoryName(a), 2);
    if (int(a) >= 0 && int(a) < kAccessoryCount) kShapers[int(a)](mb);
    return mb.Finish();
}

}  // namespace content
