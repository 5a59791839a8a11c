/*
 * Keeps a scene's tweens and advances them once per tween pass. Tweens steps each live one: Step
 * counts time and delay, ApplyAt turns time into a loop and eased progress, and Finish runs the
 * callback. Callbacks may add or kill tweens in the middle of a loop, so ended ones are only
 * flagged, and the sweep at the end of the pass is what deletes them.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RunContext.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// Float steps of 1/60 s add up to a hair under one second; without this slack a one-second
// tween would end a frame late.
constexpr double TimeSlack = 1e-5;
}  // namespace

TweenManager* TweenManager::Find() {
    Scene* s = Scene::Current();
    return s ? s->System<TweenManager>() : nullptr;
}

TweenHandle TweenManager::Add(std::unique_ptr<detail::TweenCore> tween) {
    // The counter belongs to the run context, not to this manager, so a handle kept from an
    // earlier scene of the same run cannot match a tween of the next.
    tween->Id = Run().Tweens.NextId++;
    TweenHandle h(tween->Id);
    // The raw pointer stays valid when m_Tweens grows, because only the unique_ptrs move; the
    // sweep removes both entries together.
    m_ById[tween->Id] = tween.get();
    m_Tweens.push_back(std::move(tween));
    return h;
}

detail::TweenCore* TweenManager::Lookup(uint64_t id) const {
    auto it = m_ById.find(id);
    return it == m_ById.end() ? nullptr : it->second;
}

// A direct match covers any target; a scene object also matches tweens bound to one of its
// components.
bool TweenManager::Owns(const Object& target, const detail::TweenCore& t) {
    Object* o = t.Target.GetObject();
    if (o == &target) return true;
    if (auto* obj = dynamic_cast<const SceneObject*>(&target))
        if (auto* c = dynamic_cast<Component*>(o)) return &c->GetSceneObject() == obj;
    return false;
}

// For a duration of 0.5, three yoyo loops and active = 0.7, loop is 1 and u is 0.4; loop 1 runs
// backwards, so p is 0.6.
void TweenManager::ApplyAt(detail::TweenCore& t, double active) {
    const double d = t.Duration;
    const bool forever = t.Loops < 0;
    const int loops = std::max(1, t.Loops);
    long long loop;
    double u;
    bool done;
    // Handled apart because the code below divides by d. An endless tween of no length writes its
    // end value on each step and never finishes.
    if (d <= 0) {
        done = !forever;
        loop = forever ? 0 : loops - 1;
        u = 1;
    } else if (!forever && active >= d * loops - TimeSlack) {
        done = true;
        loop = loops - 1;
        u = 1;
    } else {
        done = false;
        loop = static_cast<long long>(std::floor(active / d));
        u = std::clamp((active - static_cast<double>(loop) * d) / d, 0.0, 1.0);
    }
    const bool backwards = t.Loop == LoopType::Yoyo && (loop % 2 == 1);
    const float p = static_cast<float>(backwards ? 1 - u : u);
    // The value is written before Finish, so the callback already sees the final state.
    t.Apply(ApplyEase(t.EaseType, p));
    if (done) Finish(t);
}

void TweenManager::Finish(detail::TweenCore& t) {
    // Set before the callback runs, so a Kill of the same target from inside it skips this tween.
    t.Finished = true;
    // Moved out first: the callback may kill or start tweens, and must never run twice.
    std::function<void()> cb = std::move(t.Complete);
    t.Complete = nullptr;
    if (cb) cb();
}

void TweenManager::Step(detail::TweenCore& t, float dt) {
    t.Elapsed += dt;
    if (!t.Started) {
        if (t.Elapsed + TimeSlack < t.Delay) return;
        t.Started = true;
        t.Begin();
    }
    // Time beyond the delay is not lost: a delay of 0.1 and a first step of 0.25 start the tween
    // 0.15 s in. The slack can let it start a hair early, hence the floor at zero.
    ApplyAt(t, std::max(0.0, t.Elapsed - t.Delay));
}

void TweenManager::Stop(detail::TweenCore& t, bool complete) {
    if (!t.Running()) return;
    if (!complete) {
        t.Killed = true;
        return;
    }
    // A tween still waiting has read no start value, which relative ends, punches and paths need
    // before Apply.
    if (!t.Started) {
        t.Started = true;
        t.Begin();
    }
    // The value the last loop ends on: an even number of yoyo loops comes back to the start.
    const bool backAtStart = t.Loop == LoopType::Yoyo && t.Loops > 0 && t.Loops % 2 == 0;
    t.Apply(ApplyEase(t.EaseType, backAtStart ? 0.0f : 1.0f));
    Finish(t);
}

int TweenManager::Kill(const Object& target, bool complete) {
    int n = 0;
    const size_t count = m_Tweens.size();  // tweens a completion callback starts are spared
    for (size_t i = 0; i < count; ++i) {
        // The reference is to the tween itself, so it survives a callback that makes m_Tweens
        // reallocate.
        detail::TweenCore& t = *m_Tweens[i];
        if (!t.Running() || !Owns(target, t)) continue;
        Stop(t, complete);
        ++n;
    }
    return n;
}

int TweenManager::KillAll(bool complete) {
    int n = 0;
    const size_t count = m_Tweens.size();
    for (size_t i = 0; i < count; ++i) {
        detail::TweenCore& t = *m_Tweens[i];
        if (!t.Running()) continue;
        Stop(t, complete);
        ++n;
    }
    return n;
}

bool TweenManager::IsTweening(const Object& target) const {
    return std::any_of(m_Tweens.begin(), m_Tweens.end(),
                       [&](const auto& t) { return t->Running() && Owns(target, *t); });
}

size_t TweenManager::RunningCount() const {
    return static_cast<size_t>(
        std::count_if(m_Tweens.begin(), m_Tweens.end(), [](const auto& t) { return t->Running(); }));
}

void TweenManager::Tweens(float dt) {
    const size_t count = m_Tweens.size();  // tweens made during this pass start next frame
    for (size_t i = 0; i < count; ++i) {
        detail::TweenCore& t = *m_Tweens[i];
        if (t.Finished || t.Killed) continue;
        if (!t.Target.GetObject()) {  // the target is gone: drop without a word
            t.Killed = true;
            continue;
        }
        Step(t, dt);
    }
    // Running also tests the target, so tweens whose target died during this pass go now as well.
    auto dead = std::remove_if(m_Tweens.begin(), m_Tweens.end(), [&](const auto& t) {
        if (t->Running()) return false;
        m_ById.erase(t->Id);
        return true;
    });
    m_Tweens.erase(dead, m_Tweens.end());
}

}  // namespace engine
