// The scene's generated meshes and materials.
#include <cmath>

#include "content/Layout.h"

namespace content {

using namespace engine;

namespace {

MaterialPtr Mat(const std::string& name, glm::vec3 rgb) {
    auto m = std::make_shared<Material>();
    m->Name = name;
    m->BaseColor = glm::vec4(rgb, 1);
    return m;
}

// A flat annulus from r0 to r1 at height y, facing up (r0 = 0 gives a disc).
MeshPtr Annulus(const std::string& name, float r0, float r1, float y, int segments) {
    auto m = std::make_shared<Mesh>();
    m->Name = name;
    m->SubMeshes.resize(1);
    for (int i = 0; i <= segments; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        glm::vec3 d(std::sin(a), 0, std::cos(a));
        m->Positions.push_back(d * r0 + glm::vec3(0, y, 0));
        m->Positions.push_back(d * r1 + glm::vec3(0, y, 0));
        m->UVs.push_back(glm::vec2(d.x, d.z) * r0);
        m->UVs.push_back(glm::vec2(d.x, d.z) * r1);
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a = 2u * static_cast<uint32_t>(i), b = a + 1, c = a + 2, d = a + 3;
        m->SubMeshes[0].insert(m->SubMeshes[0].end(), {a, c, b, b, c, d});
    }
    m->RecalculateNormals();
    return m;
}

}  // namespace

const SceneArt& SceneArt::Get() {
    static const SceneArt art = [] {
        SceneArt a;
        a.ArenaCenter = Annulus("ArenaCenter", 0, Arena::Radius - Arena::EdgeWidth, 0, 96);
        a.ArenaEdge = Annulus("ArenaEdge", Arena::Radius - Arena::EdgeWidth, Arena::Radius, 0.001f, 96);
        const std::pair<glm::vec3, glm::vec3> pairs[] = {
            {{0.98f, 0.80f, 0.55f}, {0.95f, 0.45f, 0.35f}},  // sand and coral
            {{0.62f, 0.86f, 0.98f}, {0.25f, 0.45f, 0.90f}},  // sky and cobalt
            {{0.75f, 0.93f, 0.62f}, {0.25f, 0.65f, 0.40f}},  // mint and leaf
            {{0.90f, 0.78f, 0.98f}, {0.55f, 0.35f, 0.85f}},  // lilac and violet
        };
        int i = 0;
        for (auto& [c, e] : pairs) {
            a.ArenaCenters.push_back(Mat("ArenaCenter" + std::to_string(i), c));
            a.ArenaEdges.push_back(Mat("ArenaEdge" + std::to_string(i), e));
            ++i;
        }
        a.CutFace = Mat("CutFace", {0.95f, 0.85f, 0.6f});
        for (auto [name, color, h] : {std::tuple{"Barrel", glm::vec3(0.85f, 0.3f, 0.2f), 1.0f},
                                      std::tuple{"Crate", glm::vec3(0.8f, 0.6f, 0.3f), 0.9f},
                                      std::tuple{"Cone", glm::vec3(1.0f, 0.55f, 0.1f), 0.8f}}) {
            Prop p;
            p.Name = name;
            p.Mesh = Annulus(name, 0, 0.4f, h, 16);
            p.Materials = {Mat(name, color)};
            p.Height = h;
            a.Props.push_back(p);
        }
        return a;
    }();
    return art;
}

}  // namespace content
