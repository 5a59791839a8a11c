#include "engine/ui/FocusScope.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RunContext.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Every scope in the process, in the order they were made (the scene's build order), so the
// scopes are found without a walk of the scene, as the canvases are.
std::vector<FocusScope*>& AllScopes() {
    static auto* v = new std::vector<FocusScope*>;  // never destroyed: scopes may outlive statics
    return *v;
}
// A key's press of the focused button is a tap on it without a finger: pressed in the phase of the
// key (the button's pressed look and sound), released and clicked in the next, as a tap that goes
// down in one frame and up in the next, so that a key and a finger act on the same frames. The
// button being pressed is the run's (RunContext::UiState::KeyPressed).
PointerEventData KeyPointer() {
    PointerEventData e;
    e.PointerId = Input::TapFingerId;
    return e;
}

RectTransform* FrameOf(const FocusScope::Item& item) {
    if (RectTransform* f = item.Frame.Get()) return f;
    Button* b = item.Target.Get();
    return b ? b->GetComponent<RectTransform>() : nullptr;
}

}  // namespace

FocusScope::FocusScope() { AllScopes().push_back(this); }
FocusScope::FocusScope(const FocusScope& o)
    : ComponentT<FocusScope>(o), Items(o.Items), Ring(o.Ring), Name(o.Name), m_Open(o.m_Open), m_TakesDirections(o.m_TakesDirections) {
    AllScopes().push_back(this);
}
FocusScope::~FocusScope() {
    auto& all = AllScopes();
    all.erase(std::find(all.begin(), all.end(), this));
}

void FocusScope::Add(Button& b, RectTransform* frame, std::string name) {
    if (name.empty()) name = b.GetSceneObject().Name();
    Items.push_back(Item{&b, frame, std::move(name)});
}

std::string FocusScope::FocusName() const { return Focused() ? Items[static_cast<size_t>(m_Focus)].Name : std::string(); }

bool FocusScope::Showing() const { return m_Open && IsActiveAndEnabled(); }

bool FocusScope::CanFocus(int i) const {
    if (i < 0 || i >= static_cast<int>(Count())) return false;
    Button* b = Items[static_cast<size_t>(i)].Target.Get();
    return b && b->IsActiveAndEnabled() && b->Interactable();
}

Button* FocusScope::Focused() const { return CanFocus(m_Focus) ? Items[static_cast<size_t>(m_Focus)].Target.Get() : nullptr; }

bool FocusScope::RingShown() const {
    SceneObject* ring = Ring.Get();
    return ring && ring->ActiveInHierarchy();
}

int FocusScope::Step(int from, int by) const {
    const int n = static_cast<int>(Count());
    if (n == 0) return -1;
    int i = from < 0 ? (by > 0 ? -1 : 0) : from;
    for (int k = 0; k < n; ++k) {
        i = ((i + by) % n + n) % n;
        if (CanFocus(i)) return i;
    }
    return -1;
}

int FocusScope::Toward(glm::vec2 dir) const {
    RectTransform* here = CanFocus(m_Focus) ? FrameOf(Items[static_cast<size_t>(m_Focus)]) : nullptr;
    if (!here) return -1;
    const glm::vec2 from = here->GetScreenRect().Center();
    int best = -1;
    float bestScore = 0;
    for (int i = 0; i < static_cast<int>(Count()); ++i) {
        if (i == m_Focus || !CanFocus(i)) continue;
        RectTransform* r = FrameOf(Items[static_cast<size_t>(i)]);
        if (!r) continue;
        const glm::vec2 v = r->GetScreenRect().Center() - from;
        const float along = glm::dot(v, dir);
        if (along <= 1) continue;  // not that way
        // Straight ahead beats a little closer but off to the side.
        const float score = along + 2 * std::abs(v.x * dir.y - v.y * dir.x);
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

void FocusScope::UpdateRing(bool show) {
    SceneObject* ring = Ring.Get();
    if (!ring) return;
    RectTransform* frame = show && CanFocus(m_Focus) ? FrameOf(Items[static_cast<size_t>(m_Focus)]) : nullptr;
    if (!frame) {
        if (ring->ActiveSelf()) ring->SetActive(false);
        return;
    }
    Transform& parent = frame->GetTransform();
    if (ring->GetTransform().Parent() != &parent) {
        ring->GetTransform().SetParent(&parent, false);
        if (auto* rt = ring->GetComponent<RectTransform>()) rt->SetAnchoredPosition({0, 0});  // stretched over the frame
    }
    if (!ring->ActiveSelf()) ring->SetActive(true);
}

FocusScope* FocusScope::Top() {
    Scene* scene = Scene::Current();
    FocusScope* top = nullptr;
    for (FocusScope* s : AllScopes())
        if (s->GetSceneObject().GetScene() == scene && s->m_WasShowing && s->Showing() && (!top || s->m_ShownAt > top->m_ShownAt))
            top = s;
    return top;
}

void FocusScope::Navigate() {
    Scene* scene = Scene::Current();
    std::vector<FocusScope*> scopes;
    for (FocusScope* s : AllScopes())
        if (scene && s->GetSceneObject().GetScene() == scene) scopes.push_back(s);
    for (FocusScope* s : scopes) {
        const bool showing = s->Showing();
        if (showing && !s->m_WasShowing) {
            s->m_ShownAt = ++Run().Objects.FocusOpenings;
            s->m_Focus = s->Step(-1, 1);
        }
        if (!showing) s->m_ShownAt = 0;
        s->m_WasShowing = showing;
    }
    FocusScope* top = Top();
    Input::SetNavigating(top && top->m_TakesDirections);
    if (top) {
        if (!top->CanFocus(top->m_Focus)) top->m_Focus = top->Step(top->m_Focus, 1);
        for (NavMove m : Input::NavMoves()) {
            int to = -1;
            switch (m) {
                case NavMove::Next: to = top->Step(top->m_Focus, 1); break;
                case NavMove::Previous: to = top->Step(top->m_Focus, -1); break;
                case NavMove::Up: to = top->Toward({0, 1}); break;
                case NavMove::Down: to = top->Toward({0, -1}); break;
                case NavMove::Left: to = top->Toward({-1, 0}); break;
                case NavMove::Right: to = top->Toward({1, 0}); break;
            }
            if (to >= 0) top->m_Focus = to;  // nothing that way: the focus stays
        }
    }
    const bool keys = Input::LastDevice() != InputDevice::Touch;
    for (FocusScope* s : scopes) s->UpdateRing(s == top && keys);

    if (Button* pressed = Run().Ui.KeyPressed.Get()) {
        pressed->OnPointerUp(KeyPointer());
        pressed->OnPointerClick(KeyPointer());  // refused if it went away or was disabled meanwhile
    }
    Run().Ui.KeyPressed.Reset();
    Button* b = top ? top->Focused() : nullptr;
    Input::SetSubmitToFocus(b != nullptr);
    // A button blocked for a moment (a screen's group, as the shop's while its cells grow in)
    // swallows the press, as it swallows a tap.
    if (b && Input::FocusSubmitted() && b->IsInteractable()) {
        b->OnPointerDown(KeyPointer());
        Run().Ui.KeyPressed = b;
    }
}

}  // namespace engine
