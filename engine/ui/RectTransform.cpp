/*
 * Works out the rect of a UI element from its parent's rect, its anchors and its size delta, and
 * keeps the anchored position and the Transform's local position in agreement. Adopt takes in a
 * local position written from outside and Push writes the computed one back, so every setter here
 * that stores layout values adopts first, changes its field and then pushes. Sizes are cached
 * under a stamp of the layout state. World and screen queries first run Layout, which places the
 * ancestors.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/SafeArea.h"

namespace engine {

LayoutStamp LayoutStamp::Now() { return {UiLayoutVersion::Value(), Transform::HierarchyVersion(), Camera::ScreenSize()}; }

Canvas* RectTransform::DrivingCanvas() const {
    Canvas* c = GetSceneObject().GetComponent<Canvas>();
    return (c && c->DrivesRoot()) ? c : nullptr;
}

// A canvas that drives its root wins over a RectTransform on the same object, and its rect is
// centred on the origin: 800 x 600 starts at (-400, -300). On false, rect is left unwritten.
bool RectTransform::RectOf(const SceneObject& o, RectF& rect) {
    if (Canvas* c = o.GetComponent<Canvas>(); c && c->DrivesRoot()) {
        glm::vec2 s = c->Size();
        rect = {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
        return true;
    }
    if (auto* rt = o.GetComponent<RectTransform>()) {
        rect = rt->Rect();
        return true;
    }
    return false;
}

// Only the immediate parent counts; a parent without a rect is not skipped in favour of a
// grandparent.
bool RectTransform::ParentRectangle(RectF& rect) const {
    SceneObject* p = GetSceneObject().Parent();
    if (!p || !RectOf(*p, rect)) return false;
    if (m_InSafeArea)
        if (Canvas* c = GetCanvas()) SafeArea::Shrink(rect, SafeArea::InUnitsOf(*c));
    return true;
}

RectTransform* RectTransform::ParentRect() const {
    SceneObject* p = GetSceneObject().Parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::GetCanvas() const { return Canvas::RootOf(GetSceneObject()); }

// Recurses up through the parent's Rect() until a cached size, a driving canvas or a missing
// parent rect ends it. A parent 400 wide with anchors 0.25 to 0.75 and a size delta of 20 gives
// 400 * 0.5 + 20 = 220; without a parent rect the size delta is the whole size.
glm::vec2 RectTransform::Size() const {
    LayoutStamp now = LayoutStamp::Now();
    if (m_SizeStamp == now) return m_Size;
    if (Canvas* c = DrivingCanvas()) {
        m_Size = c->Size();
    } else {
        RectF parent;
        glm::vec2 parentSize = ParentRectangle(parent) ? parent.Size() : glm::vec2(0);
        m_Size = parentSize * (m_AnchorMax - m_AnchorMin) + m_SizeDelta;
    }
    m_SizeStamp = now;
    return m_Size;
}

RectF RectTransform::Rect() const {
    glm::vec2 size = Size();
    glm::vec2 pivot = DrivingCanvas() ? glm::vec2(0.5f) : m_Pivot;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// The point in the parent's rect from which the anchored position is measured. With a left edge at
// -200, a width of 400, anchors 0.25 to 0.75 and pivot 0, x is -200 + 400 * 0.25 = -100.
glm::vec2 RectTransform::AnchorReference(const RectF& parent) const {
    return parent.Min() + parent.Size() * glm::mix(m_AnchorMin, m_AnchorMax, m_Pivot);
}

void RectTransform::Adopt() const {
    if (DrivingCanvas()) return;
    glm::vec2 local(GetTransform().LocalPosition());
    RectF parent;
    if (!ParentRectangle(parent)) {
        m_AnchoredPosition = local;  // no parent rect: the Transform is the authority
        return;
    }
    // The first layout of a fresh rect writes its own values; after that a local position other
    // than the one written last came from outside and wins.
    if (m_HasPushed && local != m_Pushed) m_AnchoredPosition = local - AnchorReference(parent);
}

// Records the value even when the Transform already holds it, so the next Adopt can tell this
// class's own position from an outside write. The local z is kept.
void RectTransform::Push() const {
    if (Canvas* c = DrivingCanvas()) {
        c->ApplyRootTransform();
        return;
    }
    Transform& t = GetTransform();
    glm::vec3 lp = t.LocalPosition();
    RectF parent;
    glm::vec2 ref = ParentRectangle(parent) ? AnchorReference(parent) : glm::vec2(0);
    glm::vec2 want = ref + m_AnchoredPosition;
    if (want != glm::vec2(lp)) t.SetLocalPosition({want, lp.z});
    m_Pushed = want;
    m_HasPushed = true;
}

glm::vec2 RectTransform::AnchoredPosition() const {
    Adopt();
    return m_AnchoredPosition;
}

// No version bump: children are laid out from this rect's size and pivot, not from where it
// stands.
void RectTransform::SetAnchoredPosition(glm::vec2 p) {
    Adopt();
    m_AnchoredPosition = p;
    Push();
}

void RectTransform::SetAnchorMin(glm::vec2 a) { SetAnchors(a, m_AnchorMax); }
void RectTransform::SetAnchorMax(glm::vec2 a) { SetAnchors(m_AnchorMin, a); }

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    // Must come before the anchors change, because an outside position is converted with the
    // anchor reference in force until now.
    Adopt();
    if (min != m_AnchorMin || max != m_AnchorMax) UiLayoutVersion::Bump();
    m_AnchorMin = min;
    m_AnchorMax = max;
    Push();
}

void RectTransform::SetPivot(glm::vec2 p) {
    Adopt();
    // The pivot leaves the size alone but shifts Rect()'s origin, which the children's anchor
    // references depend on.
    if (p != m_Pivot) UiLayoutVersion::Bump();
    m_Pivot = p;
    Push();
}

void RectTransform::SetSizeDelta(glm::vec2 s) {
    Adopt();
    if (s != m_SizeDelta) UiLayoutVersion::Bump();
    m_SizeDelta = s;
    Push();
}

void RectTransform::SetInSafeArea(bool inside) {
    Adopt();
    if (inside != m_InSafeArea) UiLayoutVersion::Bump();
    m_InSafeArea = inside;
    Push();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    RectF parent;
    glm::vec2 parentSize = ParentRectangle(parent) ? parent.Size() : glm::vec2(0);
    glm::vec2 d = m_SizeDelta;
    // Size() solved for the delta: a width of 250 in a parent of 400 with anchors 0 to 0.5 needs
    // 250 - 200 = 50.
    d[i] = size - parentSize[i] * (m_AnchorMax[i] - m_AnchorMin[i]);
    SetSizeDelta(d);
}

void RectTransform::Layout() const {
    // Top-down: a rect's local position needs only its parent's size, but its world pose needs
    // every ancestor placed, and the root canvas's pose comes from the screen and camera.
    Canvas* root = nullptr;
    const SceneObject* top = &GetSceneObject();
    // The walk does not stop at the first match, so the outermost driving canvas is the one kept.
    for (const SceneObject* o = top; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->DrivesRoot()) root = c;
    if (root && root->LaidOut()) {
        // The tree is laid out under the current versions: every rect in it is where the
        // layout puts it (a direct write of a Transform is the rect's position by definition).
        root->ApplyRootTransform();
        return;
    }
    std::vector<const RectTransform*> chain;
    for (const SceneObject* o = top; o; o = o->Parent())
        if (auto* rt = o->GetComponent<RectTransform>()) chain.push_back(rt);
    if (root) root->ApplyRootTransform();
    // The chain was gathered from this element upwards, so it is run backwards to place ancestors
    // first.
    for (size_t i = chain.size(); i-- > 0;) {
        chain[i]->Adopt();
        chain[i]->Push();
    }
}

glm::mat4 RectTransform::LocalToWorld() const {
    Layout();
    return GetTransform().LocalToWorld();
}

// The order is bottom left, top left, top right, bottom right, relative to the pivot.
void RectTransform::GetLocalCorners(glm::vec3 out[4]) const {
    RectF r = Rect();
    out[0] = {r.X, r.Y, 0};
    out[1] = {r.X, r.Y + r.Height, 0};
    out[2] = {r.X + r.Width, r.Y + r.Height, 0};
    out[3] = {r.X + r.Width, r.Y, 0};
}

void RectTransform::GetWorldCorners(glm::vec3 out[4]) const {
    glm::mat4 m = LocalToWorld();
    GetLocalCorners(out);
    for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m * glm::vec4(out[i], 1));
}

void RectTransform::GetScreenCorners(glm::vec2 out[4]) const {
    glm::vec3 world[4];
    GetWorldCorners(world);
    Canvas* c = GetCanvas();
    const Camera* cam = RectTransformUtility::ConversionCamera(*this, c ? c->EventCamera() : nullptr);
    for (int i = 0; i < 4; ++i) out[i] = RectTransformUtility::WorldToScreenPoint(cam, world[i]);
}

// The upright box around the four projected corners, so a rotated element gets a box larger than
// itself.
RectF RectTransform::GetScreenRect() const {
    glm::vec2 c[4];
    GetScreenCorners(c);
    glm::vec2 lo = c[0], hi = c[0];
    for (int i = 1; i < 4; ++i) {
        lo = glm::min(lo, c[i]);
        hi = glm::max(hi, c[i]);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace engine
