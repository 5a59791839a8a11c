#pragma once
// Animator: plays a controller's states on layers, holds its bool parameters, and poses a
// skeleton when one is bound.
//
//   animator.Play("Run");                          // layer 0, from the state's beginning
//   animator.SetBool(Animator::StringToHash("Show"), true);
//
// Invariants:
// - It advances in Update with game dt × Speed × the state's own speed; a disabled animator, or
//   one on an inactive object, does not advance and takes no transitions. It keeps its states
//   and parameters while disabled and resumes where it stood.
// - Play switches at once (CurrentState reads the new state right after the call) and starts a
//   cross-fade of CrossFadeDuration from the state that was on show; 0 switches without one.
//   Playing the state already on show restarts it from the given normalised time.
// - Transitions are looked at once per advance, before time moves on, first match wins.
// - An unknown state, layer or parameter is logged once and ignored: the current state stays.
// - Parameters are known by id, StringToHash(name) (32-bit FNV-1a), so SetBool("Show") and
//   SetBool(StringToHash("Show")) are the same call.
// - States and parameters start from the controller's defaults the first time the animator
//   is used (its creation hook, or an earlier Play or SetBool on an object not yet active).
// - With Rig and Clips bound it computes a pose each advance: LocalPose, SkinningMatrices, and
//   the local transforms of BoneTransforms (bone i → BoneTransforms[i], for models whose parts
//   are plain child objects, such as a spinning saw blade). Without a rig nothing is posed.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

using SkeletonPtr = std::shared_ptr<const Skeleton>;

class Animator final : public ComponentT<Animator> {
public:
    AnimatorControllerPtr Controller;
    float Speed = 1;
    float CrossFadeDuration = 0.15f;
    SkeletonPtr Rig;
    std::vector<AnimationClipPtr> Clips;
    std::vector<Ref<Transform>> BoneTransforms;

    static int StringToHash(const std::string& name);

    // normalizedTime 0 is the state's beginning, 1 its end (one pass of a looping state).
    void Play(const std::string& state, int layer = 0, float normalizedTime = 0);
    void CrossFade(const std::string& state, float duration, int layer = 0, float normalizedTime = 0);

    void SetBool(const std::string& name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int id, bool value);
    bool GetBool(const std::string& name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;

    // The state on show; empty when the layer has none (no controller).
    const std::string& CurrentState(int layer = 0) const;
    bool IsInState(const std::string& state, int layer = 0) const { return CurrentState(layer) == state; }
    // Passes made through the state: grows past 1 while a looping state repeats; a state that
    // plays once stops at 1.
    float CurrentNormalizedTime(int layer = 0) const;
    float CurrentTime(int layer = 0) const;  // seconds into the state
    // The state being faded out, empty when no fade runs, and the weight of the current state
    // (1 when no fade runs).
    const std::string& PreviousState(int layer = 0) const;
    float PreviousNormalizedTime(int layer = 0) const;
    float BlendWeight(int layer = 0) const;
    // The clip bound to the state on show, null when none is.
    const AnimationClip* CurrentClip(int layer = 0) const;
    int LayerCount() const;

    const Pose& LocalPose() const { return m_Pose; }
    const std::vector<glm::mat4>& SkinningMatrices() const { return m_Skinning; }

    // Moves the animator on by dt seconds; Update calls it with the frame's game dt.
    void Advance(float dt);

protected:
    void Awake() override { EnsureStarted(); }
    void Update() override;

private:
    struct LayerRun {
        int State = -1;
        double Time = 0;
        int Previous = -1;
        double PreviousTime = 0;
        float FadeElapsed = 0;
        float FadeDuration = 0;
    };
    void EnsureStarted();
    // Started, and with the controller it holds now.
    bool Fresh() const { return m_Started && m_StartedWith == Controller.get(); }
    int DefaultState(int layer) const;
    const LayerRun* Run(int layer) const;  // null before first use or for a layer not there
    const AnimatorLayer* Layer(int layer) const;
    const AnimatorState* State(int layer, int state) const;
    int FindState(int layer, const std::string& name) const;
    bool HasParameter(int id) const;
    void Switch(int layer, int state, float fade, float normalizedTime);
    void TakeTransitions(int layer);
    const AnimationClip* ClipFor(const AnimatorState& s) const;
    float ClipTime(const AnimatorState& s, double time) const;
    void ComputePose();

    bool m_Started = false;
    const AnimatorController* m_StartedWith = nullptr;
    std::vector<LayerRun> m_Layers;
    std::unordered_map<int, bool> m_Bools;
    Pose m_Pose, m_Scratch, m_Layer;
    std::vector<glm::mat4> m_Skinning;
};

}  // namespace engine
