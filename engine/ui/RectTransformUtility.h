#pragma once
// Conversions between screen points and UI rects. `cam` is the camera the caller sees the UI
// through (game code passes its main camera). Where the rect's canvas is an overlay, the screen
// itself is the canvas plane and `cam` is not used, so the same call works for every canvas
// mode; a rect in no canvas is seen through `cam`, or as pixels when it is null.
//
// A conversion through a camera casts the ray of the screen point onto the rect's plane; it fails
// (returns false and leaves the output alone) when the ray runs along the plane (a rect seen
// edge-on) or meets it behind the camera.
// ScreenPointToLocalPointInRectangle and WorldToScreenPoint are inverse of each other, so
// local -> world -> screen -> local comes back to where it started.
#include <glm/glm.hpp>

namespace engine {

class Camera;
class RectTransform;

namespace RectTransformUtility {

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screen, const Camera* cam,
                                        glm::vec2& local);
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screen, const Camera* cam,
                                        glm::vec3& world);
bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screen, const Camera* cam);
// A world point to screen pixels through `cam`; with no camera, world space is taken to be
// overlay pixel space and the point's x, y are returned. This one knows no rect, so for the world
// position of an element of an overlay canvas pass null (an overlay's world space is pixels);
// a canvas meant to be converted through the main camera should be a ScreenSpaceCamera canvas
// with that camera, where every call above agrees with this one.
glm::vec2 WorldToScreenPoint(const Camera* cam, glm::vec3 world);

// The camera the rect's conversions really go through, given the caller's camera (null for an
// overlay canvas).
const Camera* ConversionCamera(const RectTransform& rect, const Camera* cam);

}  // namespace RectTransformUtility
}  // namespace engine
