#pragma once
// Canvas: the root of a UI tree. The Canvas sits on a root scene object (with a RectTransform);
// its children are UI elements (RectTransform plus Image, Text, Button, ...). A Canvas with
// another Canvas above it is an ordinary rect.
//
// Render modes:
//   ScreenSpaceOverlay  drawn over everything; its world space is screen pixels, z = 0 the screen.
//   ScreenSpaceCamera   a plane PlaneDistance in front of WorldCamera that fills its view, facing
//                       it; without a WorldCamera it behaves as an overlay.
//   WorldSpace          placed by its own Transform and RectTransform; pointers reach it through
//                       WorldCamera, or the main camera when none is set.
// The root canvas drives its own Transform (pose and uniform scale) and rectangle in both
// screen-space modes, so one canvas unit is ScaleFactor() pixels and the canvas measures
// ScreenSize / ScaleFactor units.
//
// Scale factor (ScaleWithScreenSize, the default): the screen is compared with
// ReferenceResolution (1080 x 1920) per axis and the two ratios are blended in log space,
//   ScaleFactor = 2 ^ mix(log2(width / 1080), log2(height / 1920), MatchWidthOrHeight),
// so 0 keeps the reference width, 1 the reference height, and the default 0.5 splits the
// difference evenly between them (a screen twice as wide and as high scales by exactly 2).
// With the Expand match the smaller ratio wins, ScaleFactor = min(width / 1080, height / 1920):
// the canvas is then at least the reference size in both directions, so a layout made for the
// reference fits on every screen, turned or not (Shrink takes the larger ratio).
// ConstantPixelSize uses ConstantScaleFactor as given.
//
// Draw and pointer order: overlay canvases above the others, then higher SortingOrder above
// lower, then later in the scene above earlier; inside a canvas, hierarchy order (a child above
// its parent, a later sibling above an earlier one).
#include <glm/glm.hpp>

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Graphic;
class Scene;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class Canvas final : public ComponentT<Canvas> {
public:
    Canvas();
    Canvas(const Canvas& o);
    ~Canvas() override;

    RenderMode GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(RenderMode m) { if (m != m_RenderMode) UiLayoutVersion::Bump(); m_RenderMode = m; }
    Camera* WorldCamera() const { return m_WorldCamera.Get(); }
    void SetWorldCamera(Camera* c) { m_WorldCamera = c; }
    float PlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float d) { m_PlaneDistance = d; }
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int o) { m_SortingOrder = o; }

    ScaleMode GetScaleMode() const { return m_ScaleMode; }
    void SetScaleMode(ScaleMode m) { if (m != m_ScaleMode) UiLayoutVersion::Bump(); m_ScaleMode = m; }
    glm::vec2 ReferenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(glm::vec2 r) { if (r != m_ReferenceResolution) UiLayoutVersion::Bump(); m_ReferenceResolution = r; }
    ScreenMatchMode GetScreenMatchMode() const { return m_MatchMode; }
    void SetScreenMatchMode(ScreenMatchMode m) { if (m != m_MatchMode) UiLayoutVersion::Bump(); m_MatchMode = m; }
    float MatchWidthOrHeight() const { return m_Match; }
    void SetMatchWidthOrHeight(float m) { UiLayoutVersion::Bump(); m_Match = glm::clamp(m, 0.0f, 1.0f); }
    float ConstantScaleFactor() const { return m_ConstantScaleFactor; }
    void SetConstantScaleFactor(float s) { if (s != m_ConstantScaleFactor) UiLayoutVersion::Bump(); m_ConstantScaleFactor = s; }

    // Pixels per canvas unit for the current screen (1 for a world-space canvas).
    float ScaleFactor() const;
    // The canvas's size in canvas units: the screen for screen-space canvases, the own rect for
    // a world-space one.
    glm::vec2 Size() const;
    // The camera pointers and conversions go through: null for an overlay (and for a camera
    // canvas without a camera).
    Camera* EventCamera() const;
    bool IsOverlay() const { return EventCamera() == nullptr; }

    bool IsRootCanvas() const;
    // True when this canvas sets its own Transform and rectangle (root, screen-space).
    bool DrivesRoot() const;
    // Writes the driven pose and scale into the canvas object's Transform for the current screen
    // and camera. Called by every layout query; renderers call it (or Layout) before drawing.
    void ApplyRootTransform() const;
    // Lays out the whole tree top-down: the root pose, then every rect's Transform (inactive ones
    // too), so code that reads UI Transforms directly sees the current screen. The event system
    // runs it for every root canvas at the start of its phase. Only the root pose is applied when
    // the tree is already laid out under the current versions (RectTransform.h gives the rule).
    void Layout() const;
    // The tree was laid out by Layout() under the current versions and screen.
    bool LaidOut() const { return m_LaidOut == LayoutStamp::Now(); }

    // The root canvas at or above an object; null when the object is in no canvas.
    static Canvas* RootOf(const SceneObject& o);
    // Active, enabled root canvases of the current scene, bottom first (see the order above).
    static void RootCanvases(std::vector<Canvas*>& out);
    // Active, enabled graphics under this canvas, in draw order (first drawn first).
    void GraphicsInDrawOrder(std::vector<Graphic*>& out) const;

private:
    static void LayOutTree(const SceneObject& o);

    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> m_WorldCamera;
    float m_PlaneDistance = 100.0f;
    int m_SortingOrder = 0;
    ScaleMode m_ScaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 m_ReferenceResolution{1080, 1920};
    float m_Match = 0.5f;
    ScreenMatchMode m_MatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_ConstantScaleFactor = 1.0f;
    mutable LayoutStamp m_LaidOut;
    mutable LayoutStamp m_RootStamp;  // m_IsRoot holds for this stamp
    mutable bool m_IsRoot = true;
    UiLayoutVersion::Tracker m_Tracker;  // a canvas coming or going changes rectangles and roots
};

}  // namespace engine
