/*
 * Turns per-bone local transforms into the matrices that deform a skinned mesh. ModelSpace chains
 * each bone onto its parent, and Skinning multiplies the result by the inverse bind matrices. For
 * bones bound in their rest pose, ComputeInverseBind must run after the rest transforms are set
 * and before Skinning.
 */
#include "engine/anim/Skeleton.h"

#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 BoneTransform::Matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1), Translation) * glm::mat4_cast(Rotation);
    return glm::scale(m, Scale);
}

int Skeleton::Find(const std::string& name) const {
    for (size_t i = 0; i < Bones.size(); ++i)
        if (Bones[i].Name == name) return static_cast<int>(i);
    return -1;
}

Pose Skeleton::RestPose() const {
    Pose p(Bones.size());
    for (size_t i = 0; i < Bones.size(); ++i) p[i] = Bones[i].Rest;
    return p;
}

void Skeleton::ModelSpace(const Pose& pose, std::vector<glm::mat4>& out) const {
    out.resize(Bones.size());
    for (size_t i = 0; i < Bones.size(); ++i) {
        const int parent = Bones[i].Parent;
        assert(parent < static_cast<int>(i) && "bones are stored parents first");
        // Bones beyond the end of a short pose use their rest transform.
        const glm::mat4 local = i < pose.size() ? pose[i].Matrix() : Bones[i].Rest.Matrix();
        // The parent's matrix is already final here because parents come first; a child stored
        // earlier would pick up a stale one.
        out[i] = parent >= 0 ? out[static_cast<size_t>(parent)] * local : local;
    }
}

void Skeleton::ComputeInverseBind() {
    std::vector<glm::mat4> model;
    ModelSpace(RestPose(), model);
    for (size_t i = 0; i < Bones.size(); ++i) Bones[i].InverseBind = glm::inverse(model[i]);
}

void Skeleton::Skinning(const Pose& pose, std::vector<glm::mat4>& out) const {
    ModelSpace(pose, out);
    // The inverse bind is applied first, taking a vertex into bone space before the posed bone
    // moves it.
    for (size_t i = 0; i < Bones.size(); ++i) out[i] = out[i] * Bones[i].InverseBind;
}

}  // namespace engine
