#include "content/BorderContent.h"

#include <cmath>
#include <vector>

#include "content/Layout.h"
#include "content/PhysicsLayers.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/fighters/ArenaBorders.h"
#include "engine/maths/Maths.h"

namespace content {

using namespace engine;

namespace {

void BuildBorders(Scene& scene) {
    // A ring is not convex, so it is made of convex pieces: one trigger per segment, all on one
    // object so that one border component hears every piece. Adjacent pieces overlap a fighter at
    // once now and then; the border takes a fighter only once.
    SceneObject& border = scene.CreateObject("ArenaBorders");
    for (int i = 0; i < Border::Segments; ++i) {
        float a0 = 6.2831853f * static_cast<float>(i) / Border::Segments;
        float a1 = 6.2831853f * static_cast<float>(i + 1) / Border::Segments;
        std::vector<glm::vec3> points;
        for (float a : {a0, a1})
            for (float r : {Border::InnerRadius, Border::OuterRadius})
                for (float y : {Border::Bottom, Border::Top})
                    points.emplace_back(engine::maths::Sin(a) * r, y, engine::maths::Cos(a) * r);
        auto& piece = border.AddComponent<MeshCollider>();
        piece.SetConvexPoints(points);
        piece.SetTrigger(true);
        piece.SetLayer(PhysicsLayers::Arena);
    }
    border.AddComponent<game::ArenaBorders>();
}

}  // namespace

void BuildBorderContent(Scene& scene) {
    BuildBorders(scene);
}

}  // namespace content
