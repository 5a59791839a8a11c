/*
 * Runs one state machine per controller layer and turns the result into a skeleton pose. The calls
 * that change state go through EnsureStarted, which sizes m_Layers and fills m_Bools for the
 * controller held now. The const getters of running state cannot do that, so they check Fresh,
 * directly or through Run, and fall back to defaults or empty values. Play, CrossFade and
 * transitions end in Switch, which records the new state and its fade. Advance takes transitions,
 * moves the clocks, retires finished fades and then calls ComputePose, so the pose shows the times
 * just reached.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// The name getters return references, so the empty answer needs storage that outlives the call.
const std::string& None() {
    static const std::string empty;
    return empty;
}
std::string Who(const AnimatorControllerPtr& c) { return c ? c->Name : std::string("(no controller)"); }
}  // namespace

int Animator::StringToHash(const std::string& name) {
    uint32_t h = 2166136261u;  // 32-bit FNV-1a: stable across runs and machines
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Does nothing while the controller pointer is unchanged, so it is cheap to call first everywhere.
// On a swap, running states, fades and bools set earlier are all dropped.
void Animator::EnsureStarted() {
    // A controller given after the creation hook (AddComponent in a running scene, then set)
    // or swapped later starts over from its defaults.
    if (m_Started && m_StartedWith == Controller.get()) return;
    m_Started = true;
    m_StartedWith = Controller.get();
    m_Bools.clear();
    m_Layers.assign(Controller ? Controller->Layers.size() : 0, LayerRun{});
    for (size_t l = 0; l < m_Layers.size(); ++l) {
        m_Layers[l].State = DefaultState(static_cast<int>(l));
    }
    // emplace keeps the first entry when two parameters share an id, which matches the first-match
    // search in GetBool before the start.
    if (Controller)
        for (auto& p : Controller->Parameters) m_Bools.emplace(StringToHash(p.Name), p.Default);
}

// Returning null unless Fresh keeps the getters from pairing state indices of an earlier
// controller with the layers of the present one.
const Animator::LayerRun* Animator::Run(int layer) const {
    if (!Fresh() || layer < 0 || static_cast<size_t>(layer) >= m_Layers.size()) return nullptr;
    return &m_Layers[static_cast<size_t>(layer)];
}

// A default name that matches no state falls back to the first state; -1 is left for a missing
// layer or one without states.
int Animator::DefaultState(int layer) const {
    const AnimatorLayer* l = Layer(layer);
    if (!l || l->States.empty()) return -1;
    const int s = l->DefaultState.empty() ? 0 : FindState(layer, l->DefaultState);
    return s < 0 ? 0 : s;
}

const AnimatorLayer* Animator::Layer(int layer) const {
    if (!Controller || layer < 0 || static_cast<size_t>(layer) >= Controller->Layers.size()) return nullptr;
    return &Controller->Layers[static_cast<size_t>(layer)];
}

const AnimatorState* Animator::State(int layer, int state) const {
    const AnimatorLayer* l = Layer(layer);
    if (!l || state < 0 || static_cast<size_t>(state) >= l->States.size()) return nullptr;
    return &l->States[static_cast<size_t>(state)];
}

int Animator::FindState(int layer, const std::string& name) const {
    const AnimatorLayer* l = Layer(layer);
    if (!l) return -1;
    for (size_t i = 0; i < l->States.size(); ++i)
        if (l->States[i].Name == name) return static_cast<int>(i);
    return -1;
}

bool Animator::HasParameter(int id) const {
    if (!Controller) return false;
    return std::any_of(Controller->Parameters.begin(), Controller->Parameters.end(),
                       [&](const AnimatorParameter& p) { return StringToHash(p.Name) == id; });
}

// Needs a started animator and valid layer and state indices, since both are used unchecked;
// callers look them up first. A layer remembers one outgoing state, so switching during a fade
// drops the older one and fades from the state that was current.
void Animator::Switch(int layer, int state, float fade, float normalizedTime) {
    LayerRun& run = m_Layers[static_cast<size_t>(layer)];
    if (fade > 0 && run.State >= 0) {
        // The outgoing state and its time must be saved before they are overwritten below.
        // Restarting the same state with a fade therefore blends its old time into its new one.
        run.Previous = run.State;
        run.PreviousTime = run.Time;
        run.FadeElapsed = 0;
        run.FadeDuration = fade;
    } else {
        run.Previous = -1;
        run.FadeElapsed = run.FadeDuration = 0;
    }
    run.State = state;
    // The fraction becomes seconds of the target state: 0.5 into a state of Length 2 starts at 1
    // second.
    run.Time = static_cast<double>(normalizedTime) * State(layer, state)->Length;
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    CrossFade(state, CrossFadeDuration, layer, normalizedTime);
}

void Animator::CrossFade(const std::string& state, float duration, int layer, float normalizedTime) {
    EnsureStarted();
    if (!Layer(layer)) {
        Log::ErrorOnce("animator-layer:" + Who(Controller) + ":" + std::to_string(layer), "Animator ",
                       Who(Controller), ": no layer ", layer);
        return;
    }
    const int s = FindState(layer, state);
    if (s < 0) {
        Log::ErrorOnce("animator-state:" + Who(Controller) + ":" + state, "Animator ", Who(Controller),
                       ": no state \"", state, "\" on layer ", layer);
        return;
    }
    // A negative duration counts as 0, an immediate switch.
    Switch(layer, s, std::max(0.0f, duration), normalizedTime);
}

void Animator::SetBool(int id, bool value) {
    EnsureStarted();
    if (!HasParameter(id)) {
        Log::ErrorOnce("animator-param:" + Who(Controller) + ":" + std::to_string(id), "Animator ", Who(Controller),
                       ": no bool parameter with id ", id);
        return;
    }
    m_Bools[id] = value;
}

bool Animator::GetBool(int id) const {
    if (!Fresh()) {  // before first use the controller's default is the answer
        if (Controller)
            for (auto& p : Controller->Parameters)
                if (StringToHash(p.Name) == id) return p.Default;
        return false;
    }
    auto it = m_Bools.find(id);
    return it != m_Bools.end() && it->second;
}

int Animator::LayerCount() const { return Controller ? static_cast<int>(Controller->Layers.size()) : 0; }

const std::string& Animator::CurrentState(int layer) const {
    if (!Fresh()) {
        const AnimatorState* s = State(layer, DefaultState(layer));
        return s ? s->Name : None();
    }
    const LayerRun* r = Run(layer);
    const AnimatorState* s = r ? State(layer, r->State) : nullptr;
    return s ? s->Name : None();
}

float Animator::CurrentTime(int layer) const {
    const LayerRun* r = Run(layer);
    return r ? static_cast<float>(r->Time) : 0.0f;
}

// Looping states keep counting, so 2.5 s into a 1 s loop gives 2.5, while a play-once state gives
// 1. Without a positive Length there is nothing to divide by: a play-once state reads as finished
// (1), a looping one as at its start (0).
static float Normalized(const AnimatorState* s, double time) {
    if (!s || s->Length <= 0) return s && !s->Loop ? 1.0f : 0.0f;
    double n = time / s->Length;
    return static_cast<float>(s->Loop ? n : std::min(n, 1.0));
}

float Animator::CurrentNormalizedTime(int layer) const {
    const LayerRun* r = Run(layer);
    return r ? Normalized(State(layer, r->State), r->Time) : 0.0f;
}

const std::string& Animator::PreviousState(int layer) const {
    const LayerRun* r = Run(layer);
    const AnimatorState* s = r ? State(layer, r->Previous) : nullptr;
    return s ? s->Name : None();
}

float Animator::PreviousNormalizedTime(int layer) const {
    const LayerRun* r = Run(layer);
    return r ? Normalized(State(layer, r->Previous), r->PreviousTime) : 0.0f;
}

// Share of the current state in the fade: 0.05 s into a 0.15 s fade gives about 0.33. Without a
// fade the current state counts fully, which also avoids dividing by a zero duration.
float Animator::BlendWeight(int layer) const {
    const LayerRun* r = Run(layer);
    if (!r || r->Previous < 0 || r->FadeDuration <= 0) return 1;
    return std::clamp(r->FadeElapsed / r->FadeDuration, 0.0f, 1.0f);
}

const AnimationClip* Animator::ClipFor(const AnimatorState& s) const {
    const std::string& name = s.Clip.empty() ? s.Name : s.Clip;
    for (auto& c : Clips)
        if (c && c->Name == name) return c.get();
    return nullptr;
}

const AnimationClip* Animator::CurrentClip(int layer) const {
    const LayerRun* r = Run(layer);
    const AnimatorState* s = r ? State(layer, r->State) : nullptr;
    return s ? ClipFor(*s) : nullptr;
}

float Animator::ClipTime(const AnimatorState& s, double time) const {
    // The state's timing rules; the clip is stretched to the state's length.
    if (s.Length <= 0) return 0;
    // Wrapping or clamping happens in state seconds, before scaling to clip seconds. A looping
    // state of Length 2 showing a clip of length 1 at time 5 wraps to 1 and samples the clip at
    // 0.5.
    double t = s.Loop ? std::fmod(time, static_cast<double>(s.Length)) : std::min(time, static_cast<double>(s.Length));
    const AnimationClip* c = ClipFor(s);
    double scale = c && c->Length > 0 ? c->Length / s.Length : 1.0;
    return static_cast<float>(t * scale);
}

// Expects EnsureStarted to have run, since it indexes m_Layers directly. Transitions are tried in
// list order, and at most one is taken per call.
void Animator::TakeTransitions(int layer) {
    const AnimatorLayer* l = Layer(layer);
    LayerRun& run = m_Layers[static_cast<size_t>(layer)];
    const AnimatorState* current = State(layer, run.State);
    for (const AnimatorTransition& t : l->Transitions) {
        // A transition from any state skips its own target; otherwise it would restart that state
        // on each advance for as long as the bool keeps the wanted value.
        if (t.From.empty() ? (current && current->Name == t.To) : (!current || current->Name != t.From)) continue;
        auto it = m_Bools.find(StringToHash(t.Parameter));
        // A parameter the controller does not declare never matches, not even when the wanted
        // value is false.
        if (it == m_Bools.end() || it->second != t.When) continue;
        const int to = FindState(layer, t.To);
        if (to < 0) {
            Log::ErrorOnce("animator-state:" + Who(Controller) + ":" + t.To, "Animator ", Who(Controller),
                           ": transition to unknown state \"", t.To, "\"");
            // A transition with an unknown target does not block the ones after it.
            continue;
        }
        Switch(layer, to, t.Duration, 0);
        return;
    }
}

void Animator::Update() { Advance(Time::DeltaTime()); }

void Animator::Advance(float dt) {
    EnsureStarted();
    for (size_t l = 0; l < m_Layers.size(); ++l) {
        // Transitions come before the clocks, so a state entered now already receives this step's
        // dt.
        TakeTransitions(static_cast<int>(l));
        LayerRun& run = m_Layers[l];
        const AnimatorState* s = State(static_cast<int>(l), run.State);
        if (s) run.Time += static_cast<double>(dt) * Speed * s->Speed;
        if (run.Previous >= 0) {
            const AnimatorState* p = State(static_cast<int>(l), run.Previous);
            if (p) run.PreviousTime += static_cast<double>(dt) * Speed * p->Speed;
            // The fade clock follows the animator's Speed but not the speed of either state; at
            // Speed 0 the fade stands still too.
            run.FadeElapsed += dt * Speed;
            if (run.FadeElapsed >= run.FadeDuration - 1e-5f) {  // float steps fall a hair short
                run.Previous = -1;
                run.FadeElapsed = run.FadeDuration = 0;
            }
        }
    }
    ComputePose();
}

// Builds the pose from the lowest layer up, starting afresh from the rest pose so nothing carries
// over from the last step. m_Layer and m_Scratch are members so their storage can be reused.
// Indexing Controller->Layers by l relies on EnsureStarted having sized m_Layers from this same
// controller.
void Animator::ComputePose() {
    if (!Rig || Rig->Bones.empty()) return;
    m_Pose = Rig->RestPose();
    for (size_t l = 0; l < m_Layers.size(); ++l) {
        const LayerRun& run = m_Layers[l];
        const AnimatorState* s = State(static_cast<int>(l), run.State);
        const AnimationClip* clip = s ? ClipFor(*s) : nullptr;
        // A layer whose state has no clip adds nothing to the pose, though its states and fades
        // still run.
        if (!clip) continue;
        // Each layer samples over what the layers below produced, so bones it does not
        // animate pass through untouched.
        m_Layer = m_Pose;
        Sample(*clip, ClipTime(*s, run.Time), m_Layer);
        const AnimatorState* p = run.Previous >= 0 ? State(static_cast<int>(l), run.Previous) : nullptr;
        if (const AnimationClip* prevClip = p ? ClipFor(*p) : nullptr) {
            // The outgoing clip is sampled over the same lower-layer pose as the current one, so a
            // bone that only one of them animates fades to or from what the layers below gave it.
            m_Scratch = m_Pose;
            Sample(*prevClip, ClipTime(*p, run.PreviousTime), m_Scratch);
            Blend(m_Scratch, m_Layer, BlendWeight(static_cast<int>(l)), m_Layer);
        }
        // The first layer has nothing below it but the rest pose, so its own Weight is ignored.
        const float w = l == 0 ? 1.0f : std::clamp(Controller->Layers[l].Weight, 0.0f, 1.0f);
        // At full weight a swap saves a copy; the old pose left in m_Layer is overwritten before
        // the next use.
        if (w >= 1) m_Pose.swap(m_Layer);
        else Blend(m_Pose, m_Layer, w, m_Pose);
    }
    Rig->Skinning(m_Pose, m_Skinning);
    // The two lists may differ in length, and entries without a live transform are skipped.
    for (size_t i = 0; i < BoneTransforms.size() && i < m_Pose.size(); ++i)
        if (Transform* t = BoneTransforms[i].Get()) {
            t->SetLocalPosition(m_Pose[i].Translation);
            t->SetLocalRotation(m_Pose[i].Rotation);
            t->SetLocalScale(m_Pose[i].Scale);
        }
}

}  // namespace engine
