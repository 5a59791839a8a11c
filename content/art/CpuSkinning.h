#pragma once
// CPU posing and skinning for tests and the headless build: sample a clip, chain the bones to
// world matrices, and deform a skinned mesh. Simple and allocation-happy; the renderer skins on
// the GPU and only needs the same bone matrices.
#include "content/art/ArtTypes.h"
#include "engine/assets/Mesh.h"

#include <vector>

namespace content {

// Local bone poses; bones without a track in the clip keep their rest pose.
struct BonePose {
    std::vector<glm::vec3> T;
    std::vector<glm::quat> R;
};

BonePose RestPose(const SkeletonData& skel);
// Pose of `clip` at `time` seconds: a looping clip wraps, a one-shot clip holds its ends.
// Between keys rotations are slerped and translations lerped.
BonePose SamplePose(const SkeletonData& skel, const ClipData& clip, float time);
// Bone-to-model matrices of a pose (parents are listed before children).
std::vector<glm::mat4> WorldMatrices(const SkeletonData& skel, const BonePose& pose);
// Matrices that take bind-pose model positions to posed ones: world x inverse(rest world).
std::vector<glm::mat4> SkinMatrices(const SkeletonData& skel, const BonePose& pose);
// A copy of `mesh` with positions and normals deformed by linear blend skinning.
engine::Mesh SkinMesh(const engine::Mesh& mesh, const std::vector<glm::mat4>& skin);

}  // namespace content
