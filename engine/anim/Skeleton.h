#pragma once
// Skeleton: the bones of a skinned model. Bones are stored parents first (Parent < own index,
// -1 for a root), so one forward pass turns local transforms into model-space ones.
// InverseBind maps a model-space point of the rest shape into the bone's space; the skinning
// matrix of a bone is then model-space bone transform × InverseBind, the identity at rest.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct BoneTransform {
    glm::vec3 Translation{0};
    glm::quat Rotation{1, 0, 0, 0};
    glm::vec3 Scale{1};
    glm::mat4 Matrix() const;  // translate × rotate × scale, as Transform composes
};

// One local transform per bone, in the skeleton's bone order.
using Pose = std::vector<BoneTransform>;

struct Bone {
    std::string Name;
    int Parent = -1;
    BoneTransform Rest;
    glm::mat4 InverseBind{1};
};

struct Skeleton {
    std::vector<Bone> Bones;

    int Find(const std::string& name) const;  // -1 when absent
    Pose RestPose() const;
    // Sets every InverseBind from the rest pose (for generated models bound in their rest pose).
    void ComputeInverseBind();
    void ModelSpace(const Pose& pose, std::vector<glm::mat4>& out) const;
    void Skinning(const Pose& pose, std::vector<glm::mat4>& out) const;
};

}  // namespace engine
