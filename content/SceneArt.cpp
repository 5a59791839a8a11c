// The scene's generated meshes and materials.
#include "content/Layout.h"
#include "content/art/Arena.h"
#include "content/art/EngineAdapters.h"
#include "content/art/Palette.h"

namespace content {

using namespace engine;

const SceneArt& SceneArt::Get() {
    static const SceneArt art = [] {
        SceneArt a;
        // The art's arena slabs, sized to the arena the game plays on.
        ArenaSize size;
        size.EdgeRadius = Arena::Radius;
        size.CentreRadius = Arena::Radius - Arena::EdgeWidth;
        a.ArenaCenter = std::make_shared<Mesh>(MakeArenaCentreMesh(size));
        a.ArenaEdge = std::make_shared<Mesh>(MakeArenaEdgeMesh(size));
        a.ArenaSkirt = std::make_shared<Mesh>(MakeArenaSkirtMesh(size));
        a.ArenaSkirtMaterial = ToEngine(content::ArenaSkirtMaterial());
        for (const auto& pair : ArenaMaterialPairs()) {
            a.ArenaCenters.push_back(ToEngine(pair.Centre));
            a.ArenaEdges.push_back(ToEngine(pair.Edge));
        }
        return a;
    }();
    return art;
}

}  // namespace content
