#pragma once
// Plain data the art generators hand out: skeletons, keyframe clips and material descriptions.
// They depend on nothing but glm so the renderer and animator can change without touching the
// art; a thin adapter turns them into engine objects when the scene is built.
//
// Skeleton invariants: bones are listed parents first (Parent < own index, -1 for the root only
// at index 0); RestT/RestR are the bone's local pose relative to its parent in the bind pose.
// Clip invariants: every track's Times rise strictly from 0 to Length; Rotations has one key per
// time; Translations is either empty (the bone keeps RestT) or has one key per time. A looping
// clip's last key is the same pose as its first, so sampling wraps without a jump.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace content {

struct SkeletonData {
    struct Bone {
        std::string Name;
        int Parent = -1;
        glm::vec3 RestT{0};
        glm::quat RestR{1, 0, 0, 0};
    };
    std::vector<Bone> Bones;

    // Index of the bone with this name, or -1.
    int Find(const std::string& name) const {
        for (size_t i = 0; i < Bones.size(); ++i)
            if (Bones[i].Name == name) return int(i);
        return -1;
    }
};

struct ClipData {
    std::string Name;
    float Length = 0;  // seconds
    bool Loop = true;
    struct Track {
        int Bone = 0;
        std::vector<float> Times;
        std::vector<glm::quat> Rotations;     // local rotation, replaces RestR
        std::vector<glm::vec3> Translations;  // local translation, replaces RestT; may be empty
    };
    std::vector<Track> Tracks;
};

// Colours are display colours (0..1, as a colour picker shows them), alpha 1 unless noted.
struct MaterialDesc {
    std::string Name;
    glm::vec4 Color{1};
    glm::vec3 Emission{0};
    bool Unlit = false;
    float Metallic = 0;      // 0 matte .. 1 metal; a hint for the shader
    float Smoothness = 0.2f; // 0 rough .. 1 mirror-like; a hint for the shader
};

}  // namespace content
