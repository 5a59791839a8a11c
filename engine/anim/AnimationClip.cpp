/*
 * Turns keyframed bone tracks into a pose at a given time, and mixes two poses into one. Sampling
 * first maps the time into the clip, then finds the surrounding keys once per track and shares
 * that span between its channels. Nothing is kept between calls.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include "engine/maths/Maths.h"

namespace engine {

namespace {

// The pair of keys around t and the fraction between them; times outside the keys hold the
// nearest key.
struct KeySpan {
    size_t A = 0, B = 0;
    float F = 0;
};

KeySpan Find(const std::vector<float>& times, float t) {
    KeySpan s;
    if (times.empty() || t <= times.front()) return s;
    if (t >= times.back()) {
        s.A = s.B = times.size() - 1;
        return s;
    }
    // The early returns leave t strictly inside the keys, so b and b - 1 are both valid. With keys
    // 0, 0.5, 1 and t = 0.5, b is 2, giving A = 1 and F = 0.
    size_t b = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    s.A = b - 1;
    s.B = b;
    float span = times[b] - times[b - 1];
    s.F = span > 0 ? (t - times[b - 1]) / span : 0;
    return s;
}

}  // namespace

void Sample(const AnimationClip& clip, float time, Pose& pose) {
    float t = time;
    if (clip.Length > 0) {
        if (clip.Loop) {
            t = std::fmod(time, clip.Length);
            // fmod keeps the sign of time: -0.5 in a clip of length 2 becomes 1.5.
            if (t < 0) t += clip.Length;
        } else {
            t = std::clamp(time, 0.0f, clip.Length);
        }
    }
    for (const BoneTrack& track : clip.Tracks) {
        if (track.Bone < 0 || static_cast<size_t>(track.Bone) >= pose.size() || track.Times.empty()) continue;
        BoneTransform& b = pose[static_cast<size_t>(track.Bone)];
        const KeySpan k = Find(track.Times, t);
        const size_t n = track.Times.size();
        // A channel without exactly one value per key is skipped, so the bone keeps what the pose
        // already held.
        if (track.Translations.size() == n) b.Translation = glm::mix(track.Translations[k.A], track.Translations[k.B], k.F);
        if (track.Rotations.size() == n) b.Rotation = glm::normalize(engine::maths::Slerp(track.Rotations[k.A], track.Rotations[k.B], k.F));
        if (track.Scales.size() == n) b.Scale = glm::mix(track.Scales[k.A], track.Scales[k.B], k.F);
    }
}

void Blend(const Pose& a, const Pose& b, float w, Pose& out) {
    const size_t n = std::min(a.size(), b.size());
    // The result covers only the bones both poses have.
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        out[i].Translation = glm::mix(a[i].Translation, b[i].Translation, w);
        out[i].Rotation = glm::normalize(engine::maths::Slerp(a[i].Rotation, b[i].Rotation, w));
        out[i].Scale = glm::mix(a[i].Scale, b[i].Scale, w);
    }
}

}  // namespace engine
