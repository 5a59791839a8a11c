#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Scene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/maths/Maths.h"

namespace engine {

namespace {
// Every canvas in the process (templates too), so the root canvases are found without a walk
// of the scene.
std::vector<const Canvas*>& AllCanvases() {
    static auto* v = new std::vector<const Canvas*>;  // never destroyed: canvases may outlive statics
    return *v;
}

// The object's place in its scene's tree: the root's index among the roots, then each child
// index down to the object. Lexicographic order of these is the scene's walk order.
void ScenePath(const SceneObject& o, std::vector<size_t>& path) {
    path.clear();
    const SceneObject* cur = &o;
    for (; cur->Parent(); cur = cur->Parent()) {
        const auto& sib = cur->Parent()->Children();
        size_t i = 0;
        while (i < sib.size() && sib[i].get() != cur) ++i;
        path.push_back(i);
    }
    size_t r = 0;
    if (Scene* s = o.GetScene()) {
        const auto& roots = s->Roots();
        while (r < roots.size() && roots[r].get() != cur) ++r;
    }
    path.push_back(r);
    std::reverse(path.begin(), path.end());
}
}  // namespace

Canvas::Canvas() { AllCanvases().push_back(this); }

Canvas::Canvas(const Canvas& o)
    : ComponentT<Canvas>(o),
      m_RenderMode(o.m_RenderMode),
      m_WorldCamera(o.m_WorldCamera),
      m_PlaneDistance(o.m_PlaneDistance),
      m_SortingOrder(o.m_SortingOrder),
      m_ScaleMode(o.m_ScaleMode),
      m_ReferenceResolution(o.m_ReferenceResolution),
      m_Match(o.m_Match),
      m_MatchMode(o.m_MatchMode),
      m_ConstantScaleFactor(o.m_ConstantScaleFactor) {
    AllCanvases().push_back(this);
}

Canvas::~Canvas() {
    auto& all = AllCanvases();
    all.erase(std::find(all.begin(), all.end(), this));
}

float Canvas::ScaleFactor() const {
    if (m_RenderMode == RenderMode::WorldSpace) return 1.0f;
    if (m_ScaleMode == ScaleMode::ConstantPixelSize) return m_ConstantScaleFactor;
    glm::vec2 screen = Camera::ScreenSize();
    glm::vec2 ref = glm::max(m_ReferenceResolution, glm::vec2(1));
    if (m_MatchMode == ScreenMatchMode::Expand) return std::min(screen.x / ref.x, screen.y / ref.y);
    if (m_MatchMode == ScreenMatchMode::Shrink) return std::max(screen.x / ref.x, screen.y / ref.y);
    float lw = engine::maths::Log2(screen.x / ref.x);
    float lh = engine::maths::Log2(screen.y / ref.y);
    return engine::maths::Exp2(lw + (lh - lw) * m_Match);
}

glm::vec2 Canvas::Size() const {
    if (!DrivesRoot()) {
        auto* rt = GetSceneObject().GetComponent<RectTransform>();
        return rt ? rt->Size() : glm::vec2(0);
    }
    return Camera::ScreenSize() / ScaleFactor();
}

Camera* Canvas::EventCamera() const {
    switch (m_RenderMode) {
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return m_WorldCamera.Get();
    case RenderMode::WorldSpace: return m_WorldCamera ? m_WorldCamera.Get() : Camera::Main();
    }
    return nullptr;
}

bool Canvas::IsRootCanvas() const {
    LayoutStamp now = LayoutStamp::Now();
    if (m_RootStamp == now) return m_IsRoot;
    m_IsRoot = true;
    for (const SceneObject* o = GetSceneObject().Parent(); o && m_IsRoot; o = o->Parent())
        if (o->GetComponent<Canvas>()) m_IsRoot = false;
    m_RootStamp = now;
    return m_IsRoot;
}

bool Canvas::DrivesRoot() const { return m_RenderMode != RenderMode::WorldSpace && IsRootCanvas(); }

void Canvas::ApplyRootTransform() const {
    if (!DrivesRoot()) return;
    Transform& t = GetTransform();
    float sf = ScaleFactor();
    glm::vec2 screen = Camera::ScreenSize();
    const Camera* cam = EventCamera();
    if (!cam) {
        t.SetPosition({screen * 0.5f, 0});
        t.SetRotation(glm::quat(1, 0, 0, 0));
        t.SetLocalScale(glm::vec3(sf));
        return;
    }
    // A plane at PlaneDistance that exactly fills the camera's view: one screen pixel there is
    // 2 d tan(fov / 2) / height world units.
    const Transform& ct = cam->GetTransform();
    float d = m_PlaneDistance;
    float pixel = 2.0f * d * engine::maths::Tan(glm::radians(cam->FieldOfView()) * 0.5f) / screen.y;
    t.SetPosition(ct.Position() + ct.Forward() * d);
    t.SetRotation(ct.Rotation());
    t.SetLocalScale(glm::vec3(pixel * sf));
}

void Canvas::LayOutTree(const SceneObject& o) {
    if (auto* rt = o.GetComponent<RectTransform>(); rt && !rt->DrivingCanvas()) {
        rt->Adopt();
        rt->Push();
    }
    for (auto& ch : o.Children()) LayOutTree(*ch);
}

void Canvas::Layout() const {
    ApplyRootTransform();
    LayoutStamp now = LayoutStamp::Now();
    if (m_LaidOut == now) return;
    // Parents before children; each rect reads its parent's cached rectangle.
    LayOutTree(GetSceneObject());
    m_LaidOut = now;
}

Canvas* Canvas::RootOf(const SceneObject& o) {
    Canvas* found = nullptr;
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (auto* c = p->GetComponent<Canvas>()) found = c;
    return found;
}

void Canvas::RootCanvases(std::vector<Canvas*>& out) {
    out.clear();
    Scene* scene = Scene::Current();
    if (!scene) return;
    for (const Canvas* c : AllCanvases()) {
        const SceneObject* o = &c->GetSceneObject();
        if (!o || o->GetScene() != scene || !o->ActiveInHierarchy() || !c->Enabled() || !c->IsRootCanvas()) continue;
        // The first canvas component on its object, as a lookup of the object would find.
        if (o->GetComponent<Canvas>() != c) continue;
        out.push_back(const_cast<Canvas*>(c));
    }
    if (out.size() > 1) {  // scene order first: later in the scene is above
        std::vector<std::pair<std::vector<size_t>, Canvas*>> keyed;
        for (Canvas* c : out) {
            keyed.emplace_back(std::vector<size_t>{}, c);
            ScenePath(c->GetSceneObject(), keyed.back().first);
        }
        std::sort(keyed.begin(), keyed.end());
        for (size_t i = 0; i < out.size(); ++i) out[i] = keyed[i].second;
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        bool ao = a->IsOverlay(), bo = b->IsOverlay();
        if (ao != bo) return bo;  // overlays last, that is on top
        return a->SortingOrder() < b->SortingOrder();
    });
}

namespace {
// Depth first, in component order. Nearly every object with a graphic has just the one, which
// the object's remembered lookups give without a cast per component; this walk runs for every
// raycast of a finger, over every marker a crowd of fighters carries.
void CollectGraphics(const SceneObject& o, std::vector<Graphic*>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (Graphic* first = o.GetComponent<Graphic>()) {
        if (o.ComponentCount<Graphic>() == 1) {
            if (first->Enabled()) out.push_back(first);
        } else {
            for (auto& c : o.Components())
                if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->Enabled()) out.push_back(g);
        }
    }
    for (auto& ch : o.Children()) CollectGraphics(*ch, out);
}
}  // namespace

void Canvas::GraphicsInDrawOrder(std::vector<Graphic*>& out) const {
    out.clear();
    CollectGraphics(GetSceneObject(), out);
}

}  // namespace engine
