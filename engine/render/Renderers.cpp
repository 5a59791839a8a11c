/*
 * Works out what a renderer draws and where: the concrete type's RenderMesh() supplies the mesh,
 * WorldBounds() encloses it in world space, and a skinned renderer borrows its pose matrices from
 * the animator.
 */
#include "engine/render/Renderers.h"

#include <algorithm>
#include <limits>

#include "engine/core/SceneObject.h"

namespace engine {

void Renderer::SetMaterial(MaterialPtr material, size_t index) {
    if (Materials.size() <= index) Materials.resize(index + 1);
    Materials[index] = std::move(material);
}

void Renderer::WorldBounds(glm::vec3& min, glm::vec3& max) const {
    const Transform& t = GetTransform();
    MeshPtr mesh = RenderMesh();
    if (!mesh || mesh->Positions.empty()) {
        min = max = t.Position();
        return;
    }
    glm::vec3 lo, hi;
    mesh->Bounds(lo, hi);
    const glm::mat4 m = t.LocalToWorld();
    min = glm::vec3(std::numeric_limits<float>::max());
    max = -min;
    // Bits 0, 1 and 2 of i pick hi or lo in x, y and z, so i = 5 gives (hi.x, lo.y, hi.z).
    // Rotation can make any corner the extreme one, so all eight are tried.
    for (int i = 0; i < 8; ++i) {
        glm::vec3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        glm::vec3 w(m * glm::vec4(c, 1));
        min = glm::min(min, w);
        max = glm::max(max, w);
    }
}

glm::vec3 Renderer::WorldCenter() const {
    glm::vec3 lo, hi;
    WorldBounds(lo, hi);
    return (lo + hi) * 0.5f;
}

MeshPtr MeshRenderer::RenderMesh() const {
    const MeshFilter* f = GetComponent<MeshFilter>();
    return f ? f->SharedMesh : nullptr;
}

const std::vector<glm::mat4>& SkinnedMeshRenderer::Skinning() const {
    // Static, so the returned reference outlives the call.
    static const std::vector<glm::mat4> none;
    const Animator* a = PoseAnimator.Get();
    return a ? a->SkinningMatrices() : none;
}

}  // namespace engine
