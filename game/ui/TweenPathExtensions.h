#pragma once
// TweenPathExtensions: curved moves of a transform. Each builds a cubic Bézier curve from where
// the transform stands to an end point, samples it once into a 50-point polyline (49 even steps
// of the curve parameter, then the end point itself, so the path lands on the end exactly) and
// plays that polyline as a path tween with a resolution of 5. Nothing evaluates the curve per
// frame.
//
// The vertical and horizontal forms bend the path to one side: both control points sit `kof`
// (at the start) and 2·kof (at the end) units off the straight line, below or above (vertical)
// or to the left or right (horizontal), so the path leaves the start towards that side and comes
// into the end from it. kof 0 gives a straight line.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/tween/Tween.h"

namespace engine { class Transform; }

namespace game {

struct TweenPathExtensions {
    static constexpr int PathPoints = 50;
    static constexpr int PathResolution = 5;

    // The cubic Bézier with start a1, control points a2 and b1, end b2, at t in [0, 1].
    static glm::vec3 Evaluate(float t, glm::vec3 a1, glm::vec3 a2, glm::vec3 b1, glm::vec3 b2);
    // The 50 points of a move: Evaluate at k/49 for k = 0..48, then b2 itself.
    static std::vector<glm::vec3> Sample(glm::vec3 a1, glm::vec3 a2, glm::vec3 b1, glm::vec3 b2);

    // upSide: control points below (the path leaves downwards); else above.
    static engine::TweenHandle DOMoveBizierVertical(engine::Transform& t, glm::vec3 endPosition, float time,
                                                    bool upSide, float kof, std::function<void()> callback = {},
                                                    engine::PathType pathType = engine::PathType::CatmullRom);
    // right: control points to the right; else to the left.
    static engine::TweenHandle DOMoveBizierHorizontal(engine::Transform& t, glm::vec3 endPosition, float time,
                                                      bool right, float kof, std::function<void()> callback = {},
                                                      engine::PathType pathType = engine::PathType::CatmullRom);
    // Vertical with upSide, or horizontal with upSide taken as `right`.
    static engine::TweenHandle DoMoveBizier(engine::Transform& t, glm::vec3 endPosition, float time, bool isVertical,
                                            bool upSide, float kof, std::function<void()> callback = {},
                                            engine::PathType pathType = engine::PathType::CatmullRom);
    // Explicit handles: leaves the transform towards p1h and arrives at p2 from the side of p2h.
    // A top-down path with no completion callback.
    static engine::TweenHandle DoMoveBizier(engine::Transform& transform, glm::vec3 p1h, glm::vec3 p2, glm::vec3 p2h,
                                            float time, engine::PathType pathType = engine::PathType::CatmullRom);
};

}  // namespace game
