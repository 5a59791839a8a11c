#pragma once
// Arena: the round platform the fight happens on. Its walkable top is at y = 0 and made of two
// surfaces with renderers of their own, so each level can pick a matching pair of materials:
// the centre disc and the ring around it. A darker skirt tapers away underneath, so fighters who
// run off the rim visibly drop past it. All three are closed slabs with one sub-mesh.
#include "engine/assets/Mesh.h"

namespace content {

struct ArenaSize {
    float CentreRadius = 10.5f;  // the centre disc ends here, where the edge ring begins
    float EdgeRadius = 12.0f;    // the rim; beyond it a fighter falls
    float Thickness = 0.3f;      // of the top slabs
    float SkirtDepth = 2.5f;     // below the slabs
    int Segments = 72;
};

engine::Mesh MakeArenaCentreMesh(const ArenaSize& size = {});
engine::Mesh MakeArenaEdgeMesh(const ArenaSize& size = {});
engine::Mesh MakeArenaSkirtMesh(const ArenaSize& size = {});

}  // namespace content
