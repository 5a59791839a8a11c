/*
 * Poses a skeleton and bends a mesh to it on the CPU. SamplePose lays a clip's tracks over the
 * rest pose, SkinMatrices chains the result through WorldMatrices and takes out the bind pose, and
 * SkinMesh blends those matrices per vertex. Bone index ties the steps together, so a pose needs
 * one entry for each bone of the skeleton it is used with.
 */
#include "content/art/CpuSkinning.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include "engine/maths/Maths.h"

namespace content {

BonePose RestPose(const SkeletonData& skel) {
    BonePose p;
    for (auto& b : skel.Bones) {
        p.T.push_back(b.RestT);
        p.R.push_back(b.RestR);
    }
    return p;
}

BonePose SamplePose(const SkeletonData& skel, const ClipData& clip, float time) {
    BonePose p = RestPose(skel);
    if (clip.Length > 0) {
        if (clip.Loop) {
            // fmod keeps the sign of `time`, so a negative result is moved up by one length: -0.25
            // in a clip of 1 second becomes 0.75.
            time = std::fmod(time, clip.Length);
            if (time < 0) time += clip.Length;
        } else {
            time = std::clamp(time, 0.f, clip.Length);
        }
    }
    for (auto& tr : clip.Tracks) {
        if (tr.Bone < 0 || size_t(tr.Bone) >= skel.Bones.size() || tr.Times.empty()) continue;
        // Finds the first key later than `time`. With keys 0, 0.5, 1 and time 0.6, hi is 2, lo is
        // 1 and u is 0.2. Past the last key hi falls back onto lo, the span is 0 and that key
        // holds.
        auto it = std::upper_bound(tr.Times.begin(), tr.Times.end(), time);
        size_t hi = size_t(it - tr.Times.begin());
        size_t lo = hi == 0 ? 0 : hi - 1;
        hi = std::min(hi, tr.Times.size() - 1);
        float span = tr.Times[hi] - tr.Times[lo];
        float u = span > 0 ? std::clamp((time - tr.Times[lo]) / span, 0.f, 1.f) : 0.f;
        size_t b = size_t(tr.Bone);
        p.R[b] = glm::normalize(engine::maths::Slerp(tr.Rotations[lo], tr.Rotations[hi], u));
        if (!tr.Translations.empty()) p.T[b] = glm::mix(tr.Translations[lo], tr.Translations[hi], u);
    }
    return p;
}

std::vector<glm::mat4> WorldMatrices(const SkeletonData& skel, const BonePose& pose) {
    std::vector<glm::mat4> w(skel.Bones.size());
    for (size_t i = 0; i < skel.Bones.size(); ++i) {
        glm::mat4 local = glm::translate(glm::mat4(1), pose.T[i]) * glm::mat4_cast(pose.R[i]);
        int parent = skel.Bones[i].Parent;
        // Reads the parent's finished matrix, which is why bones must be listed parents first.
        w[i] = parent >= 0 ? w[size_t(parent)] * local : local;
    }
    return w;
}

std::vector<glm::mat4> SkinMatrices(const SkeletonData& skel, const BonePose& pose) {
    std::vector<glm::mat4> rest = WorldMatrices(skel, RestPose(skel));
    std::vector<glm::mat4> w = WorldMatrices(skel, pose);
    // The inverse takes a vertex from the model into the bone's bind space, so the rest pose
    // yields identity, up to rounding.
    for (size_t i = 0; i < w.size(); ++i) w[i] = w[i] * glm::inverse(rest[i]);
    return w;
}

engine::Mesh SkinMesh(const engine::Mesh& mesh, const std::vector<glm::mat4>& skin) {
    engine::Mesh out = mesh;
    for (size_t v = 0; v < mesh.Bones.size(); ++v) {
        const auto& bw = mesh.Bones[v];
        glm::mat4 m(0);
        // Weights are used as given, not normalised, so they have to add up to 1.
        for (int k = 0; k < 4; ++k)
            if (bw.Weight[k] > 0 && bw.Index[k] < skin.size()) m += skin[bw.Index[k]] * bw.Weight[k];
        out.Positions[v] = glm::vec3(m * glm::vec4(mesh.Positions[v], 1));
        if (v < mesh.Normals.size()) {
            glm::vec3 n = glm::mat3(m) * mesh.Normals[v];
            float l = glm::length(n);
            // Opposed bones can cancel a normal out; the bind-pose one then stands in, which
            // avoids a division by zero.
            out.Normals[v] = l > 1e-12f ? n / l : mesh.Normals[v];
        }
    }
    return out;
}

}  // namespace content
