#pragma once
// Tween: a value moved from where it is to an end value over a duration, bound to a target.
//
//   Tween::Move(t, {0, 1, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([] { ... });
//   Tween::Kill(t);                       // stop every tween of t where it stands
//
// Invariants:
// - A tween belongs to its target (a Transform, a component or a scene object). When the target
//   is destroyed the tween is dropped silently: no further step, no completion callback.
// - The start value is read when the tween starts, that is on its first step after its delay,
//   not when it is created; code that places an object just after starting its tween still
//   sees the tween begin from the new place.
// - Tweens step in the scene's tween phase (after LateUpdate) with the frame's game dt. A tween
//   made before that phase of a frame takes its first step in the same frame; one made inside
//   the phase (from a completion callback) takes its first step in the next frame, so a chain
//   never runs two links in one frame.
// - A tween ends on the step whose accumulated time reaches delay + duration × loops (to within
//   1e-5 s, so sixty steps of 1/60 s end a one-second tween on the sixtieth). It then holds the
//   exact end value and its OnComplete runs once, inside the tween phase.
// - Kill(false) leaves the value where it is and runs no callback; Kill(true) jumps to the end
//   value and runs the callback once, at the call.
// - A tween runs whether or not its target's object is active; only destruction ends it.
// - Default easing is OutQuad; snapping (rounding to whole units) is off unless asked for.
// - Handles are ids, never pointers: a handle to a finished or killed tween, or to a tween of a
//   scene that is gone, quietly does nothing.
//
// The tweens of a scene live in its TweenManager (TweenManager.h), made with the scene.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

class Transform;

enum class LoopType {
    Restart,  // every loop runs start → end again
    Yoyo,     // loops alternate start → end and end → start
};

enum class RotateMode {
    Fast,           // the shortest way: the short arc between the start and end orientations
    FastBeyond360,  // the Euler angles themselves are tweened, so 0 → 720 about y spins twice
};

enum class PathType {
    Linear,      // straight segments between the waypoints
    CatmullRom,  // a smooth curve through every waypoint
};

enum class PathMode {
    // Where the path goes is the same in both modes: the waypoints are followed in all three
    // axes. The mode only says how OrientToPath turns the object: Full3D looks along the path,
    // TopDown turns about the vertical axis only, for motion seen from above.
    Full3D,
    TopDown,
};

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(uint64_t id) : m_Id(id) {}

    // The setters act on a tween that is still running and return the handle for chaining.
    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& OnComplete(std::function<void()> callback);
    // The end value is an offset from the start value (for rotations: applied after it).
    TweenHandle& SetRelative(bool relative = true);
    TweenHandle& SetSnapping(bool snapping);
    // loops < 0 repeats for ever (such a tween never completes on its own).
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Path tweens only: turn the object to face lookAhead (a fraction of the path) ahead.
    TweenHandle& OrientToPath(bool orient = true, float lookAhead = 0.01f);

    void Kill(bool complete = false);
    // Running: made, not yet finished, not killed, target alive.
    bool IsActive() const;
    // Seconds stepped since the tween was made, its delay included.
    float Elapsed() const;
    uint64_t Id() const { return m_Id; }
    explicit operator bool() const { return IsActive(); }

private:
    uint64_t m_Id = 0;
};

struct Tween {
    static TweenHandle Move(Transform& t, glm::vec3 end, float duration);       // world position
    static TweenHandle LocalMove(Transform& t, glm::vec3 end, float duration);  // local position
    // Euler angles in degrees, as Transform uses them.
    static TweenHandle Rotate(Transform& t, glm::vec3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
    static TweenHandle Rotate(Transform& t, glm::quat end, float duration);
    static TweenHandle LocalRotate(Transform& t, glm::vec3 endEuler, float duration,
                                   RotateMode mode = RotateMode::Fast);
    static TweenHandle LocalRotate(Transform& t, glm::quat end, float duration);
    static TweenHandle Scale(Transform& t, glm::vec3 end, float duration);  // local scale
    static TweenHandle Scale(Transform& t, float end, float duration);      // uniform local scale
    // Shakes the local scale about its start value towards start + punch and back, vibrato
    // swings a second, each one smaller, and ends exactly on the start value. elasticity 1
    // swings as far past the start as towards the punch; 0 never goes past the start.
    static TweenHandle PunchScale(Transform& t, glm::vec3 punch, float duration, int vibrato = 10,
                                  float elasticity = 1);
    static TweenHandle PunchPosition(Transform& t, glm::vec3 punch, float duration, int vibrato = 10,
                                     float elasticity = 1);  // local position
    // Moves the world position from where it is through the waypoints at constant speed along
    // the path; resolution is the number of straight pieces per curved segment (CatmullRom).
    static TweenHandle Path(Transform& t, std::vector<glm::vec3> waypoints, float duration,
                            PathType type = PathType::Linear, PathMode mode = PathMode::Full3D,
                            int resolution = 10);

    // Any value reached through a getter and a setter, for T in float, vec2, vec3, vec4. The
    // target owns the tween: the getter and setter are called only while it is alive, so they
    // may capture it.
    template <class T>
    static TweenHandle To(std::type_identity_t<std::function<T()>> getter,
                          std::type_identity_t<std::function<void(T)>> setter, T end, float duration,
                          const Object& target);
    template <class T>
    static TweenHandle Punch(std::type_identity_t<std::function<T()>> getter,
                             std::type_identity_t<std::function<void(T)>> setter, T punch, float duration,
                             const Object& target, int vibrato = 10, float elasticity = 1);

    // Every tween of this target. For a scene object that includes the tweens of its own
    // components (its Transform's among them), not those of its children.
    static int Kill(const Object& target, bool complete = false);
    static bool IsTweening(const Object& target);
    static int KillAll(bool complete = false);
};

}  // namespace engine
