#pragma once
// RectTransform: the rectangle of a UI element, a component beside its object's Transform. The
// Transform keeps the parent/child structure, rotation, scale and local z; the RectTransform
// decides the x, y of the Transform's local position from the parent's rectangle:
//
//   size           = parentSize * (AnchorMax - AnchorMin) + SizeDelta
//   Rect()         = (-Pivot * size, size): local units, the pivot at the origin
//   local position = parentRect.min + parentSize * mix(AnchorMin, AnchorMax, Pivot) + AnchoredPosition
//
// The parent's rectangle is that of the RectTransform on the parent object; a root Canvas gives
// the screen's rectangle in canvas units. Without a parent rectangle the anchored position is
// simply the local position.
//
// Layout is cached, and redone only when something it depends on changed. The invalidation rule:
// a rect's size and rectangle, a canvas's root status and size, and a root canvas's laid-out tree
// stay valid while all of these stay as they were:
//   - the layout version (UiLayoutVersion): bumped when a rect or a canvas is made, copied or
//     destroyed (the hierarchy gained or lost a rectangle), when a rect's anchors, pivot or size
//     delta change, and when a canvas's render mode or scaling settings change;
//   - the hierarchy version (Transform::HierarchyVersion): bumped by every re-parenting;
//   - the screen size.
// Any change bumps a counter and every cache compares its stamp on use, so nothing is ever
// visited to mark it dirty. Not among them: a rect's anchored position (its setter places the
// Transform at once, and no other rect's layout depends on it), activity (the tree is laid out
// inactive parts too) and the camera's pose (a root canvas applies its pose on every query and
// every layout, which costs a few stores). So a tree whose versions and screen are unchanged is
// not walked at all, and a hit test or a corner query only reads cached rectangles.
//
// Writing the Transform's local position directly (a marker placed by the game, a re-parent that
// keeps the world position, Instantiate at a position) is honoured: the next query sees that the
// local position differs from the one the layout last wrote and takes the anchored position from
// it, in the parent's current rectangle. A rect's first layout (its first setter or query) writes
// its own anchored position, so set a fresh rect up through the RectTransform, not the Transform.
#include <glm/glm.hpp>

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/RunContext.h"

namespace engine {

class Camera;
class Canvas;

enum class Axis { Horizontal = 0, Vertical = 1 };

// An axis-aligned rectangle: X, Y the minimum corner.
struct RectF {
    float X = 0, Y = 0, Width = 0, Height = 0;
    glm::vec2 Min() const { return {X, Y}; }
    glm::vec2 Max() const { return {X + Width, Y + Height}; }
    glm::vec2 Size() const { return {Width, Height}; }
    glm::vec2 Center() const { return {X + Width * 0.5f, Y + Height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= X && p.y >= Y && p.x <= X + Width && p.y <= Y + Height; }
};

// The layout version of the invalidation rule above.
struct UiLayoutVersion {
    static uint64_t Value() { return Run().Objects.LayoutVersion; }
    static void Bump() { ++Run().Objects.LayoutVersion; }
    // A member that bumps the version whenever its owner is made, copied or destroyed.
    struct Tracker {
        Tracker() { Bump(); }
        Tracker(const Tracker&) { Bump(); }
        Tracker& operator=(const Tracker&) { Bump(); return *this; }
        ~Tracker() { Bump(); }
    };
};

// What a cached layout value was computed under; equal stamps mean it still holds.
struct LayoutStamp {
    uint64_t Layout = 0, Hierarchy = 0;
    glm::vec2 Screen{-1};
    bool operator==(const LayoutStamp&) const = default;
    static LayoutStamp Now();
};

class RectTransform final : public ComponentT<RectTransform> {
public:
    glm::vec2 AnchorMin() const { return m_AnchorMin; }
    glm::vec2 AnchorMax() const { return m_AnchorMax; }
    glm::vec2 Pivot() const { return m_Pivot; }
    glm::vec2 SizeDelta() const { return m_SizeDelta; }
    glm::vec2 AnchoredPosition() const;
    void SetAnchorMin(glm::vec2 a);
    void SetAnchorMax(glm::vec2 a);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 p);
    void SetSizeDelta(glm::vec2 s);
    void SetAnchoredPosition(glm::vec2 p);

    glm::vec2 Size() const;  // the rect's size in local units
    RectF Rect() const;      // local, relative to the pivot
    // Makes the size along one axis `size`, whatever the anchors stretch by.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Lays the rect out in its parent's rectangle less the screen's safe insets (SafeArea.h), in
    // the root canvas's units: for controls in the corners and along the top, on a parent that
    // covers the screen. Off by default; with no insets it changes nothing.
    bool InSafeArea() const { return m_InSafeArea; }
    void SetInSafeArea(bool inside);

    // Corners in the order bottom-left, top-left, top-right, bottom-right.
    void GetLocalCorners(glm::vec3 out[4]) const;
    void GetWorldCorners(glm::vec3 out[4]) const;
    // Screen pixels, seen the way the element's canvas is seen (camera or overlay).
    void GetScreenCorners(glm::vec2 out[4]) const;
    RectF GetScreenRect() const;  // bounds of the screen corners

    // Lays out this rect and every rect above it, then returns the object's local-to-world
    // matrix. World space of an overlay canvas is screen pixels (z = 0 is the screen).
    glm::mat4 LocalToWorld() const;
    // Brings the Transform of this rect and of its ancestors in line with the layout.
    void Layout() const;

    RectTransform* ParentRect() const;
    Canvas* GetCanvas() const;  // the root canvas above (or on) this object, or null

    // The rectangle an object offers its children; false when it offers none.
    static bool RectOf(const SceneObject& o, RectF& rect);

private:
    friend class Canvas;  // lays out whole trees top-down
    Canvas* DrivingCanvas() const;
    glm::vec2 AnchorReference(const RectF& parent) const;
    // The rectangle this rect is laid out in: the parent's, less the safe insets when asked.
    bool ParentRectangle(RectF& rect) const;
    void Adopt() const;  // takes over a direct write of the Transform's local position
    void Push() const;   // writes the local position from the anchored position

    glm::vec2 m_AnchorMin{0.5f};
    glm::vec2 m_AnchorMax{0.5f};
    glm::vec2 m_Pivot{0.5f};
    glm::vec2 m_SizeDelta{100, 100};
    mutable glm::vec2 m_AnchoredPosition{0};
    mutable glm::vec2 m_Pushed{0};  // the local x, y the layout last wrote
    mutable bool m_HasPushed = false;
    bool m_InSafeArea = false;
    mutable LayoutStamp m_SizeStamp;  // m_Size holds for this stamp
    mutable glm::vec2 m_Size{0};
    UiLayoutVersion::Tracker m_Tracker;
};

}  // namespace engine
