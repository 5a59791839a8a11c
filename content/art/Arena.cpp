/*
 * Turns three cross-sections around the y axis into the closed slabs of the platform. The centre
 * disc and the edge ring meet at CentreRadius, and the skirt begins at the depth where both end,
 * so the three meshes fit together only when built from the same ArenaSize.
 */
#include "content/art/Arena.h"

#include "content/art/MeshBuilder.h"

namespace content {

engine::Mesh MakeArenaCentreMesh(const ArenaSize& s) {
    MeshBuilder mb("ArenaCentre", 1);
    // Intermediate rings keep the fan's triangles from getting needle-thin.
    const float r = s.CentreRadius, t = s.Thickness;
    const ProfilePoint disc[] = {{-t, 0},           {-t, r, true}, {0, r, true}, {0, r * 0.66f},
                                 {0, r * 0.33f}, {0, 0}};
    mb.Lathe(0, glm::mat4(1), disc, s.Segments);
    return mb.Finish();
}

engine::Mesh MakeArenaEdgeMesh(const ArenaSize& s) {
    MeshBuilder mb("ArenaEdge", 1);
    const float t = s.Thickness;
    // The ring's cross-section, bottom, outside, top, inside; a small bevel softens the rim.
    const float bevel = 0.08f;
    // The ring has a hole in the middle, so its profile is looped instead of ending on the axis.
    // With the default sizes the flat top ends at 11.92 and the outer wall starts at -0.08; the
    // bevel must stay smaller than the thickness.
    const ProfilePoint ring[] = {{-t, s.CentreRadius, true},         {-t, s.EdgeRadius, true},
                                 {-bevel, s.EdgeRadius, true},        {0, s.EdgeRadius - bevel, true},
                                 {0, s.CentreRadius, true}};
    mb.Lathe(0, glm::mat4(1), ring, s.Segments, {1, 1}, /*loop=*/true);
    return mb.Finish();
}

engine::Mesh MakeArenaSkirtMesh(const ArenaSize& s) {
    MeshBuilder mb("ArenaSkirt", 1);
    // With the default sizes the skirt runs from y = -0.3 down to -2.8, its radius going from
    // 11.88 through 10.2 at -1.425 to 6.6. The 0.99 keeps its top just inside the rim.
    const float top = -s.Thickness, bottom = -s.Thickness - s.SkirtDepth, R = s.EdgeRadius;
    const ProfilePoint skirt[] = {{bottom, 0},
                                  {bottom, R * 0.55f, true},
                                  {top - s.SkirtDepth * 0.45f, R * 0.85f},
                                  {top, R * 0.99f, true},
                                  {top, 0}};
    mb.Lathe(0, glm::mat4(1), skirt, s.Segments);
    return mb.Finish();
}

}  // namespace content
