#pragma once
// AnimationClip: keyframed bone motion, the data a procedural generator fills.
// Invariants of a track: Times ascending; each of Translations, Rotations, Scales is either
// empty (that channel is not animated and keeps what the pose had) or holds one key per time.
// Between keys translations and scales are interpolated linearly, rotations along the short
// arc, so a spin needs keys less than half a turn apart. A looping clip wraps its time by Length, so it should repeat its first key at Length to
// wrap without a jump.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Skeleton.h"

namespace engine {

struct BoneTrack {
    int Bone = 0;  // index into the skeleton's bones
    std::vector<float> Times;
    std::vector<glm::vec3> Translations;
    std::vector<glm::quat> Rotations;
    std::vector<glm::vec3> Scales;
};

struct AnimationClip {
    std::string Name;
    float Length = 1;  // seconds
    bool Loop = true;
    std::vector<BoneTrack> Tracks;
};

using AnimationClipPtr = std::shared_ptr<AnimationClip>;

// Writes the clip's animated channels at `time` into pose (bones and channels the clip does
// not animate are left as they are, so start from the rest pose, or from a lower layer's).
void Sample(const AnimationClip& clip, float time, Pose& pose);
// out = a blended towards b by w (0: a, 1: b), bone by bone; out may alias a or b.
void Blend(const Pose& a, const Pose& b, float w, Pose& out);

}  // namespace engine
