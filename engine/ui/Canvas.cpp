#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Scene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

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
      m_ConstantScaleFactor(o.m_ConstantScaleFactor) {}

// Every scene has a UI event system, made with the scene. Registered here rather than beside
// the event system so that any program with a canvas links it.
const Scene::AutoSystem s_EventsPerScene(300, detail::SystemSlot<EventSystem>(),
                                         [](Scene&) -> std::unique_ptr<SceneSystem> { return std::make_unique<EventSystem>(); });

float Canvas::ScaleFactor() const {
    if (m_RenderMode == RenderMode::WorldSpace) return 1.0f;
    if (m_ScaleMode == ScaleMode::ConstantPixelSize) return m_ConstantScaleFactor;
    glm::vec2 screen = Camera::ScreenSize();
    glm::vec2 ref = glm::max(m_ReferenceResolution, glm::vec2(1));
    if (m_MatchMode == ScreenMatchMode::Expand) return std::min(screen.x / ref.x, screen.y / ref.y);
    if (m_MatchMode == ScreenMatchMode::Shrink) return std::max(screen.x / ref.x, screen.y / ref.y);
    float lw = std::log2(screen.x / ref.x);
    float lh = std::log2(screen.y / ref.y);
    return std::exp2(lw + (lh - lw) * m_Match);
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
    for (const SceneObject* o = GetSceneObject().Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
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
    float pixel = 2.0f * d * std::tan(glm::radians(cam->FieldOfView()) * 0.5f) / screen.y;
    t.SetPosition(ct.Position() + ct.Forward() * d);
    t.SetRotation(ct.Rotation());
    t.SetLocalScale(glm::vec3(pixel * sf));
}

void Canvas::Layout() const {
    ApplyRootTransform();
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        if (auto* rt = o.GetComponent<RectTransform>(); rt && !rt->DrivingCanvas()) {
            rt->Adopt();
            rt->Push();
        }
        for (auto& ch : o.Children()) walk(*ch);
    };
    walk(GetSceneObject());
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
    scene->Walk([&](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        auto* c = o.GetComponent<Canvas>();
        if (c && c->Enabled() && c->IsRootCanvas()) out.push_back(c);
    });
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        bool ao = a->IsOverlay(), bo = b->IsOverlay();
        if (ao != bo) return bo;  // overlays last, that is on top
        return a->SortingOrder() < b->SortingOrder();
    });
}

void Canvas::GraphicsInDrawOrder(std::vector<Graphic*>& out) const {
    out.clear();
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        if (o.GetComponent<Graphic>())
            for (auto& c : o.Components())
                if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->Enabled()) out.push_back(g);
        for (auto& ch : o.Children()) walk(*ch);
    };
    walk(GetSceneObject());
}

}  // namespace engine
