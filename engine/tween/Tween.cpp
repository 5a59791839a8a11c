/*
 * Builds each kind of tween and gives callers a handle to steer it. A factory in Tween fills one
 * TweenCore subclass with its end data, and Register binds it to its target and passes it to the
 * current scene's manager, which later calls Begin once and then Apply. Until Begin has run the
 * start fields hold only defaults, so Apply depends on that order. A handle keeps just an id and
 * finds its tween again through Live on each call, so it has no effect on one that has ended.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/maths/Maths.h"

namespace engine {

namespace {

constexpr float Pi = 3.14159265358979f;

// std::round takes the scalar and glm::round works per component, so the choice is made at compile
// time and the branch not taken is never instantiated for that T.
template <class T> T Snap(T v) {
    if constexpr (std::is_same_v<T, float>) return std::round(v);
    else return glm::round(v);
}

// Values reached through a getter and a setter: positions, scales, anything numeric.
template <class T>
struct ValueTween final : detail::TweenCore {
    std::function<T()> Get;
    std::function<void(T)> Set;
    T End{};
    T Start{};
    void Begin() override { Start = Get(); }
    void Apply(float e) override {
        // Worked out on each step, so SetRelative may still be called after the tween is made.
        // With Start 2 and End 3, a relative tween runs from 2 to 5 and an absolute one from 2 to
        // 3.
        const T end = Relative ? Start + End : End;
        // At e == 1 the end is written as given, not as start + (end - start), which can be off
        // by a rounding step.
        T v = e == 1.0f ? end : Start + (end - Start) * e;
        // Snapping comes after the exact end is chosen, so the last value is rounded too: an end
        // of 2.4 lands on 2.
        if (Snapping) v = Snap(v);
        Set(v);
    }
};

// Oscillation about the start value that dies out and lands exactly on it.
template <class T>
struct PunchTween final : detail::TweenCore {
    std::function<T()> Get;
    std::function<void(T)> Set;
    T Strength{};
    int Vibrato = 10;
    float Elasticity = 1;
    T Start{};
    void Begin() override { Start = Get(); }
    void Apply(float e) override {
        // Easings such as OutBack pass 1 on the way; unclamped, 1 - e would turn negative and
        // swing the value again after it had died out.
        e = std::clamp(e, 0.0f, 1.0f);
        // vibrato swings a second, counted as half-swings so that a short punch still makes one
        // bump out; the amplitude falls linearly to zero at the end.
        const float halfSwings = std::max(1.0f, std::round(2.0f * static_cast<float>(Vibrato) * Duration));
        // Vibrato 10 over 0.5 s gives 10 half-swings, so the sine crosses zero at every tenth of
        // e. Over 0.02 s the product is 0.4, which rounds to 0 and is raised to 1. A whole number
        // of half-swings brings the sine back to zero at e = 1.
        float s = engine::maths::Sin(Pi * halfSwings * e);
        // Negative half-swings are the ones past the start, away from the punch. Elasticity scales
        // only these; at 0 the value rests on the start during them.
        if (s < 0) s *= std::clamp(Elasticity, 0.0f, 1.0f);
        // With 10 half-swings, e = 0.05 is the first peak: s is 1 and the offset is 0.95 of
        // Strength. At the end Start is written directly, since the sine of a multiple of Pi is
        // not exactly zero in floats.
        T v = e >= 1.0f ? Start : Start + Strength * (s * (1 - e));
        if (Snapping) v = Snap(v);
        Set(v);
    }
};

// Holds start and end both as quaternions and as Euler angles, because the mode decides in Apply
// which pair is used. Snapping is not read here and has no effect on rotations.
struct RotateTween final : detail::TweenCore {
    bool World = true;
    RotateMode Mode = RotateMode::Fast;
    glm::quat EndQ{1, 0, 0, 0};
    glm::vec3 EndEuler{0};
    glm::quat StartQ{1, 0, 0, 0};
    glm::vec3 StartEuler{0};
    // The cast is unchecked: it relies on MakeRotate taking only a Transform as target, and on the
    // manager testing that the target is alive before Begin or Apply.
    Transform& T() const { return *static_cast<Transform*>(Target.GetObject()); }
    void Begin() override {
        // The space read here must be the one Apply writes, or the object would jump on the first
        // step when it has a rotated parent.
        StartQ = World ? T().Rotation() : T().LocalRotation();
        StartEuler = Transform::ToEuler(StartQ);
    }
    void Apply(float e) override {
        glm::quat q;
        if (Mode == RotateMode::Fast) {
            // The offset is multiplied on the right, so a relative turn is about the object's own
            // starting axes.
            const glm::quat end = Relative ? StartQ * EndQ : EndQ;
            // slerp picks the short arc (it flips the end when the two lie more than 180° apart).
            q = e == 1.0f ? end : engine::maths::Slerp(StartQ, end, e);
        } else {
            // Angles are blended as plain numbers, so whole turns survive: from 0 to 720 about y,
            // e = 0.25 gives 180. As a quaternion, 720 is the same orientation as 0 and nothing
            // would turn.
            const glm::vec3 end = Relative ? StartEuler + EndEuler : EndEuler;
            q = Transform::FromEuler(StartEuler + (end - StartEuler) * e);
        }
        if (World) T().SetRotation(q);
        else T().SetLocalRotation(q);
    }
};

// The path is laid out once when the tween starts; each step then only walks the polyline.
struct PathTween final : detail::TweenCore {
    std::vector<glm::vec3> Waypoints;
    PathType Type = PathType::Linear;
    PathMode Mode = PathMode::Full3D;
    int Resolution = 10;
    std::vector<glm::vec3> Points;  // the polyline walked
    std::vector<float> Along;       // distance from the start to each point
    Transform& T() const { return *static_cast<Transform*>(Target.GetObject()); }

    // Lays the path from where the object stands now. Waypoints are world positions, and Relative
    // is not read, so they are never taken as offsets.
    void Begin() override {
        std::vector<glm::vec3> p;
        p.reserve(Waypoints.size() + 1);
        p.push_back(T().Position());
        // Repeated points (a path whose first waypoint is where the object stands) would give
        // a curve segment no tangent; drop them.
        for (auto& w : Waypoints)
            if (glm::length(w - p.back()) > 1e-6f) p.push_back(w);
        Points.clear();
        // With one or two points left there is at most one segment, which needs no curve.
        if (Type == PathType::Linear || p.size() < 3) {
            Points = p;
        } else {
            // A resolution of zero or less would add no points after the first, and the object
            // would not move.
            const int res = std::max(1, Resolution);
            const size_t n = p.size();
            Points.push_back(p[0]);
            // Each segment adds res points after its own start, which the previous segment has
            // already added. Four points at resolution 10 give 1 + 3 × 10 = 31.
            for (size_t i = 0; i + 1 < n; ++i) {
                // Uniform Catmull-Rom; past either end a point is mirrored so the curve leaves
                // the first waypoint and meets the last one heading along the end segments.
                glm::vec3 p0 = i > 0 ? p[i - 1] : 2.0f * p[0] - p[1];
                glm::vec3 p1 = p[i], p2 = p[i + 1];
                glm::vec3 p3 = i + 2 < n ? p[i + 2] : 2.0f * p[n - 1] - p[n - 2];
                for (int k = 1; k <= res; ++k) {
                    float s = static_cast<float>(k) / static_cast<float>(res);
                    float s2 = s * s, s3 = s2 * s;
                    glm::vec3 q = 0.5f * ((2.0f * p1) + (-p0 + p2) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                                          (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * s3);
                    Points.push_back(k == res ? p2 : q);  // land on every waypoint exactly
                }
            }
        }
        // Running length of the polyline, which lets At turn a share of the distance into a place.
        // Points (0,0,0), (3,0,0) and (3,4,0) give 0, 3, 7.
        Along.assign(Points.size(), 0);
        for (size_t i = 1; i < Points.size(); ++i) Along[i] = Along[i - 1] + glm::length(Points[i] - Points[i - 1]);
    }

    // Finds the position at a share e of the whole length, so speed does not depend on how the
    // points are spaced. With lengths 0, 3, 7 and e = 0.5, d is 3.5; upper_bound picks index 2, f
    // is 0.5 / 4 = 0.125, and the point is one eighth along the last segment.
    glm::vec3 At(float e) const {
        // A single point remains when every waypoint lies on the starting place; the object then
        // stays there.
        if (Points.size() < 2) return Points.empty() ? glm::vec3(0) : Points[0];
        e = std::clamp(e, 0.0f, 1.0f);
        if (e >= 1) return Points.back();
        const float d = e * Along.back();
        size_t i = static_cast<size_t>(std::upper_bound(Along.begin(), Along.end(), d) - Along.begin());
        // Rounding can make d equal the full length, and upper_bound then returns one past the
        // last index. The lower bound of 1 keeps i - 1 valid.
        i = std::clamp<size_t>(i, 1, Points.size() - 1);
        const float len = Along[i] - Along[i - 1];
        const float f = len > 0 ? (d - Along[i - 1]) / len : 1;
        return glm::mix(Points[i - 1], Points[i], f);
    }

    void Apply(float e) override {
        glm::vec3 pos = At(e);
        if (Snapping) pos = glm::round(pos);
        T().SetPosition(pos);
        if (!OrientToPath || Points.size() < 2) return;
        // The point looked at lies further towards the path's end whichever way e is moving, so
        // the object keeps that heading on the backward loops of a yoyo.
        float ahead = std::clamp(e, 0.0f, 1.0f) + std::max(LookAhead, 1e-4f);
        // Once the look-ahead passes the end there is nothing left to aim at, so the direction of
        // the final stretch is used. With LookAhead 0.01 this starts at e just above 0.99.
        glm::vec3 dir = ahead <= 1 ? At(ahead) - pos : Points.back() - At(1 - std::max(LookAhead, 1e-4f));
        if (Mode == PathMode::TopDown) dir.y = 0;
        // Normalising a zero vector would give NaN. This happens, for instance, when a TopDown
        // path runs straight up; the object keeps its last rotation.
        if (glm::length(dir) < 1e-6f) return;
        dir = glm::normalize(dir);
        if (std::abs(glm::dot(dir, glm::vec3(0, 1, 0))) > 0.9999f) return;  // no heading straight up
        T().LookAt(pos + dir);
    }
};

// The one way into the manager for all kinds. With no manager the tween is destroyed here and an
// empty handle returned, so a chained call such as SetEase still works and does nothing.
TweenHandle Register(std::unique_ptr<detail::TweenCore> t, const Object& target, float duration) {
    TweenManager* m = TweenManager::Find();
    if (!m) {
        Log::ErrorOnce("tween-no-scene", "A tween was started with no scene; it does nothing");
        return {};
    }
    t->Target = RefBase(&target);
    // A negative duration becomes zero, which the manager finishes on the first step after the
    // delay, unless the tween loops for ever.
    t->Duration = std::max(0.0f, duration);
    return m->Add(std::move(t));
}

template <class T>
TweenHandle MakeValue(std::function<T()> get, std::function<void(T)> set, T end, float duration,
                      const Object& target) {
    auto t = std::make_unique<ValueTween<T>>();
    t->Get = std::move(get);
    t->Set = std::move(set);
    t->End = end;
    return Register(std::move(t), target, duration);
}

template <class T>
TweenHandle MakePunch(std::function<T()> get, std::function<void(T)> set, T punch, float duration,
                      const Object& target, int vibrato, float elasticity) {
    auto t = std::make_unique<PunchTween<T>>();
    t->Get = std::move(get);
    t->Set = std::move(set);
    t->Strength = punch;
    t->Vibrato = vibrato;
    t->Elasticity = elasticity;
    return Register(std::move(t), target, duration);
}

// Takes the end in both forms so that one function serves the Euler and quaternion overloads; mode
// picks the one that is read.
TweenHandle MakeRotate(Transform& tr, glm::quat endQ, glm::vec3 endEuler, float duration, RotateMode mode,
                       bool world) {
    auto t = std::make_unique<RotateTween>();
    t->World = world;
    t->Mode = mode;
    // Slerp expects unit quaternions, and a caller's may not be.
    t->EndQ = glm::normalize(endQ);
    t->EndEuler = endEuler;
    return Register(std::move(t), tr, duration);
}

}  // namespace

// ---- handle --------------------------------------------------------------------------------

static detail::TweenCore* Live(uint64_t id) {
    // Common gate of the handle's methods. An id of 0 belongs to an empty handle and skips the
    // lookup. A finished or killed tween stays in the table until the manager's next sweep, so
    // being found is not enough and Running is tested too.
    TweenManager* m = TweenManager::Find();
    detail::TweenCore* t = m && id ? m->Lookup(id) : nullptr;
    return t && t->Running() ? t : nullptr;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto t = Live(m_Id)) t->EaseType = ease;
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    // The delay is subtracted from Elapsed on each step, so changing it on a started tween shifts
    // its progress: 0.4 s in, a new delay of 0.3 puts it back at 0.1 s.
    if (auto t = Live(m_Id)) t->Delay = std::max(0.0f, seconds);
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    // Replaces any callback set before; only one is kept.
    if (auto t = Live(m_Id)) t->Complete = std::move(callback);
    return *this;
}
TweenHandle& TweenHandle::SetRelative(bool relative) {
    if (auto t = Live(m_Id)) t->Relative = relative;
    return *this;
}
TweenHandle& TweenHandle::SetSnapping(bool snapping) {
    if (auto t = Live(m_Id)) t->Snapping = snapping;
    return *this;
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto t = Live(m_Id)) {
        // Zero counts as a single run; negative values pass through and mean no end.
        t->Loops = loops == 0 ? 1 : loops;
        t->Loop = type;
    }
    return *this;
}
TweenHandle& TweenHandle::OrientToPath(bool orient, float lookAhead) {
    if (auto t = Live(m_Id)) {
        // The handle does not know its tween's kind, so it is checked here; a wrong kind is logged
        // and left unchanged.
        if (!dynamic_cast<PathTween*>(t)) {
            Log::ErrorOnce("tween-orient", "OrientToPath applies to path tweens only");
            return *this;
        }
        t->OrientToPath = orient;
        t->LookAhead = std::clamp(lookAhead, 1e-4f, 0.5f);
    }
    return *this;
}
void TweenHandle::Kill(bool complete) {
    // Find cannot return null here, because Live has just found the tween through the same
    // manager.
    if (auto t = Live(m_Id)) TweenManager::Find()->Stop(*t, complete);
}
bool TweenHandle::IsActive() const { return Live(m_Id) != nullptr; }
float TweenHandle::Elapsed() const {
    auto t = Live(m_Id);
    return t ? static_cast<float>(t->Elapsed) : 0.0f;
}

// ---- kinds ---------------------------------------------------------------------------------

// The getters and setters below hold a raw Transform pointer: the manager calls them only after
// testing that the Transform, the tween's target, is still alive.
TweenHandle Tween::Move(Transform& t, glm::vec3 end, float duration) {
    Transform* p = &t;
    return MakeValue<glm::vec3>([p] { return p->Position(); }, [p](glm::vec3 v) { p->SetPosition(v); }, end,
                                duration, t);
}
TweenHandle Tween::LocalMove(Transform& t, glm::vec3 end, float duration) {
    Transform* p = &t;
    return MakeValue<glm::vec3>([p] { return p->LocalPosition(); }, [p](glm::vec3 v) { p->SetLocalPosition(v); },
                                end, duration, t);
}
TweenHandle Tween::Rotate(Transform& t, glm::vec3 endEuler, float duration, RotateMode mode) {
    return MakeRotate(t, Transform::FromEuler(endEuler), endEuler, duration, mode, true);
}
TweenHandle Tween::Rotate(Transform& t, glm::quat end, float duration) {
    // The quaternion overloads are fixed to Fast, since a quaternion cannot hold more than one
    // turn; the Euler form is filled in but not read.
    return MakeRotate(t, end, Transform::ToEuler(end), duration, RotateMode::Fast, true);
}
TweenHandle Tween::LocalRotate(Transform& t, glm::vec3 endEuler, float duration, RotateMode mode) {
    return MakeRotate(t, Transform::FromEuler(endEuler), endEuler, duration, mode, false);
}
TweenHandle Tween::LocalRotate(Transform& t, glm::quat end, float duration) {
    return MakeRotate(t, end, Transform::ToEuler(end), duration, RotateMode::Fast, false);
}
TweenHandle Tween::Scale(Transform& t, glm::vec3 end, float duration) {
    Transform* p = &t;
    return MakeValue<glm::vec3>([p] { return p->LocalScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); }, end,
                                duration, t);
}
TweenHandle Tween::Scale(Transform& t, float end, float duration) { return Scale(t, glm::vec3(end), duration); }
TweenHandle Tween::PunchScale(Transform& t, glm::vec3 punch, float duration, int vibrato, float elasticity) {
    Transform* p = &t;
    return MakePunch<glm::vec3>([p] { return p->LocalScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); }, punch,
                                duration, t, vibrato, elasticity);
}
TweenHandle Tween::PunchPosition(Transform& t, glm::vec3 punch, float duration, int vibrato, float elasticity) {
    Transform* p = &t;
    return MakePunch<glm::vec3>([p] { return p->LocalPosition(); }, [p](glm::vec3 v) { p->SetLocalPosition(v); },
                                punch, duration, t, vibrato, elasticity);
}
TweenHandle Tween::Path(Transform& t, std::vector<glm::vec3> waypoints, float duration, PathType type,
                        PathMode mode, int resolution) {
    auto p = std::make_unique<PathTween>();
    p->Waypoints = std::move(waypoints);
    p->Type = type;
    p->Mode = mode;
    p->Resolution = resolution;
    return Register(std::move(p), t, duration);
}

// type_identity_t keeps the getter and setter out of deduction: T comes from end alone, and
// lambdas can then convert to std::function.
template <class T>
TweenHandle Tween::To(std::type_identity_t<std::function<T()>> getter,
                      std::type_identity_t<std::function<void(T)>> setter, T end, float duration,
                      const Object& target) {
    return MakeValue<T>(std::move(getter), std::move(setter), end, duration, target);
}
template <class T>
TweenHandle Tween::Punch(std::type_identity_t<std::function<T()>> getter,
                         std::type_identity_t<std::function<void(T)>> setter, T punch, float duration,
                         const Object& target, int vibrato, float elasticity) {
    return MakePunch<T>(std::move(getter), std::move(setter), punch, duration, target, vibrato, elasticity);
}

// The template bodies live in this source file, so each T that callers may use has to be
// instantiated here. Another type would compile against the header but fail to link until it is
// added to the list.
#define BUZZCUT_TWEEN_VALUE(T)                                                                              \
    template TweenHandle Tween::To<T>(std::type_identity_t<std::function<T()>>,                              \
                                      std::type_identity_t<std::function<void(T)>>, T, float, const Object&); \
    template TweenHandle Tween::Punch<T>(std::type_identity_t<std::function<T()>>,                           \
                                         std::type_identity_t<std::function<void(T)>>, T, float,             \
                                         const Object&, int, float);
BUZZCUT_TWEEN_VALUE(float)
BUZZCUT_TWEEN_VALUE(glm::vec2)
BUZZCUT_TWEEN_VALUE(glm::vec3)
BUZZCUT_TWEEN_VALUE(glm::vec4)
#undef BUZZCUT_TWEEN_VALUE

int Tween::Kill(const Object& target, bool complete) {
    // Without a scene there are no tweens, so the count of stopped tweens is 0.
    TweenManager* m = TweenManager::Find();
    return m ? m->Kill(target, complete) : 0;
}
bool Tween::IsTweening(const Object& target) {
    TweenManager* m = TweenManager::Find();
    return m && m->IsTweening(target);
}
int Tween::KillAll(bool complete) {
    TweenManager* m = TweenManager::Find();
    return m ? m->KillAll(complete) : 0;
}

}  // namespace engine
