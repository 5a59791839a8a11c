/*
 * Turns a start, an end and a sideways bend into a sampled cubic curve and hands the points to the
 * tween engine. The boolean forms only pick a direction and share one helper, which places the
 * control points; the form with explicit handles skips that helper and samples directly. All of
 * them return the tween's handle to the caller.
 */
#include "game/ui/TweenPathExtensions.h"

#include <utility>

#include "engine/core/Transform.h"

namespace game {

using engine::PathMode;
using engine::PathType;
using engine::Transform;
using engine::TweenHandle;

namespace {

// Lays out the bent path from the current position. `side` is a unit direction and kof its length,
// so a negative kof bends the path the opposite way.
TweenHandle MoveSideways(Transform& t, glm::vec3 endPosition, float time, glm::vec3 side, float kof,
                         std::function<void()> callback, PathType pathType) {
    const glm::vec3 p0 = t.Position();  // read once: the path is laid out now
    const glm::vec3 p1 = p0 + kof * side;
    // The second control point is pushed out twice as far, so the bulge leans towards the end.
    // From (0,0,0) to (10,0,0) with side (0,1,0) and kof 2, the control points are (0,2,0) and
    // (10,4,0), and the curve passes (5,2.25,0) at t = 0.5.
    const glm::vec3 p2 = endPosition + 2.0f * kof * side;
    TweenHandle h = engine::Tween::Path(t, TweenPathExtensions::Sample(p0, p1, p2, endPosition), time, pathType,
                                        PathMode::Full3D, TweenPathExtensions::PathResolution);
    // An empty callback is never registered, so the default argument means no completion call.
    if (callback) h.OnComplete(std::move(callback));
    return h;
}

}  // namespace

glm::vec3 TweenPathExtensions::Evaluate(float t, glm::vec3 a1, glm::vec3 a2, glm::vec3 b1, glm::vec3 b2) {
    // The four weights add up to 1 for every t, so t = 0 gives a1 and t = 1 gives b2.
    const float u = 1 - t;
    return u * u * u * a1 + 3 * u * u * t * a2 + 3 * u * t * t * b1 + t * t * t * b2;
}

std::vector<glm::vec3> TweenPathExtensions::Sample(glm::vec3 a1, glm::vec3 a2, glm::vec3 b1, glm::vec3 b2) {
    std::vector<glm::vec3> points;
    points.reserve(PathPoints);
    // 50 points span 49 intervals; the loop fills points 0 to 48 and the last is appended after
    // it.
    constexpr int steps = PathPoints - 1;
    for (int k = 0; k < steps; ++k)
        points.push_back(Evaluate(static_cast<float>(k) / static_cast<float>(steps), a1, a2, b1, b2));
    points.push_back(b2);  // exactly the end, not a float's worth away from it
    return points;
}

TweenHandle TweenPathExtensions::DOMoveBizierVertical(Transform& t, glm::vec3 endPosition, float time, bool upSide,
                                                      float kof, std::function<void()> callback, PathType pathType) {
    const glm::vec3 side = upSide ? glm::vec3(0, -1, 0) : glm::vec3(0, 1, 0);
    return MoveSideways(t, endPosition, time, side, kof, std::move(callback), pathType);
}

TweenHandle TweenPathExtensions::DOMoveBizierHorizontal(Transform& t, glm::vec3 endPosition, float time, bool right,
                                                        float kof, std::function<void()> callback, PathType pathType) {
    const glm::vec3 side = right ? glm::vec3(1, 0, 0) : glm::vec3(-1, 0, 0);
    return MoveSideways(t, endPosition, time, side, kof, std::move(callback), pathType);
}

TweenHandle TweenPathExtensions::DoMoveBizier(Transform& t, glm::vec3 endPosition, float time, bool isVertical,
                                              bool upSide, float kof, std::function<void()> callback,
                                              PathType pathType) {
    if (isVertical) return DOMoveBizierVertical(t, endPosition, time, upSide, kof, std::move(callback), pathType);
    return DOMoveBizierHorizontal(t, endPosition, time, upSide, kof, std::move(callback), pathType);
}

TweenHandle TweenPathExtensions::DoMoveBizier(Transform& transform, glm::vec3 p1h, glm::vec3 p2, glm::vec3 p2h,
                                              float time, PathType pathType) {
    return engine::Tween::Path(transform, Sample(transform.Position(), p1h, p2h, p2), time, pathType,
                               PathMode::TopDown, PathResolution);
}

}  // namespace game
