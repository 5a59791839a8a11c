#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <memory>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

template <class I>
bool HasHandler(const SceneObject& o) {
    if (!o.GetComponent<I>()) return false;
    for (auto& c : o.Components())
        if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) return true;
    return false;
}

// The first object at or above `o` that handles I.
template <class I>
SceneObject* FindHandler(SceneObject* o) {
    // An object that is inactive or has its handlers disabled is passed over, and an ancestor may
    // take the event instead.
    for (; o; o = o->Parent())
        if (o->ActiveInHierarchy() && HasHandler<I>(*o)) return o;
    return nullptr;
}

// Calls every enabled I on the object. Targets are gathered first: a handler may destroy,
// disable or add components, and only those still alive and enabled hear the event.
template <class I, class F>
void Send(const Ref<SceneObject>& target, F&& f) {
    SceneObject* o = target.Get();
    // The target may have been destroyed or deactivated since the finger took it; the event is
    // then dropped.
    if (!o || !o->ActiveInHierarchy()) return;
    std::vector<Ref<Component>> targets;
    for (auto& c : o->Components())
        if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) targets.emplace_back(c.get());
    for (auto& r : targets) {
        Component* c = r.Get();
        if (c && c->IsActiveAndEnabled()) f(*dynamic_cast<I*>(c));
    }
}

}  // namespace

EventSystem* EventSystem::Current() {
    Scene* s = Scene::Current();
    return s ? s->System<EventSystem>() : nullptr;
}

namespace {
// Every active graphic of the scene's canvases, topmost first, until `f` says it is done.
template <class F>
bool TopmostFirst(F&& f) {
    std::vector<Canvas*> canvases;
    Canvas::RootCanvases(canvases);
    std::vector<Graphic*> graphics;
    // Both loops count down because the lists run from bottom to top. Testing before decrementing
    // lets the index reach 0 and makes an empty list end at once.
    for (size_t ci = canvases.size(); ci-- > 0;) {
        canvases[ci]->GraphicsInDrawOrder(graphics);
        for (size_t gi = graphics.size(); gi-- > 0;)
            if (f(*graphics[gi])) return true;
    }
    return false;
}
}  // namespace

EventSystem::RaycastResult EventSystem::Raycast(glm::vec2 screen) {
    RaycastResult result;
    TopmostFirst([&](Graphic& g) {
        // Returning false means the search goes on to the graphics beneath.
        if (!g.RaycastTarget()) return false;
        SceneObject& o = g.GetSceneObject();
        if (!CanvasGroup::BlocksRaycastsAt(o) || !g.ContainsScreenPoint(screen)) return false;
        result.Target = &g;
        result.Object = &o;
        // A non-interactable hit still ends the search. Callers must check this flag, or a
        // disabled panel would pass events to its elements.
        result.Interactable = CanvasGroup::InteractableAt(o);
        return true;
    });
    return result;
}

std::optional<glm::vec2> EventSystem::SubmitPoint() {
    std::optional<glm::vec2> point;
    // The search below answers only with a main button on show; with none there is nothing to
    // find, and the walk over every graphic is the larger part of a crowded frame's UI.
    if (!Button::AnySubmitTargetShowing()) return point;
    TopmostFirst([&](Graphic& g) {
        Button* b = nullptr;
        for (SceneObject* a = &g.GetSceneObject(); a && !b; a = a->Parent()) b = a->GetComponent<Button>();
        if (!b || !b->IsSubmitTarget() || !b->IsActiveAndEnabled() || !b->IsInteractable()) return false;
        RectTransform* rt = b->GetComponent<RectTransform>();
        if (!rt) return false;
        const glm::vec2 centre = rt->GetScreenRect().Center();
        // Only a button a finger at its centre would press: not one under a dialog.
        RaycastResult hit = Raycast(centre);
        if (!hit || !hit.Interactable) return false;
        if (FindHandler<IPointerClickHandler>(hit.Object.Get()) != &b->GetSceneObject()) return false;
        point = centre;
        return true;
    });
    return point;
}

// Looks the id up among the current touches, so an unknown finger gives false. A swallowed hit
// counts as being over the UI.
bool EventSystem::IsPointerOverUI(int pointerId) const {
    for (int i = 0; i < Input::TouchCount(); ++i) {
        const TouchPoint& t = Input::GetTouch(i);
        if (t.FingerId == pointerId) return static_cast<bool>(Raycast(t.Position));
    }
    return false;
}

// Compares the old and new ancestor chains and notifies the difference. Moving from A under B
// under Root to C under Root sends exit to A, then B, and enter to C; Root hears nothing.
void EventSystem::Hover(Pointer& p, const RaycastResult& hit) {
    std::vector<Ref<SceneObject>> now;
    // With no hit, or a swallowed one, the new chain stays empty and everything hovered before
    // gets its exit.
    if (hit && hit.Interactable)
        for (SceneObject* o = hit.Object.Get(); o; o = o->Parent()) now.emplace_back(o);
    // Set before the calls below, so exit handlers already see the new element.
    p.Data.PointerEnter = now.empty() ? Ref<SceneObject>() : now.front();
    auto contains = [](const std::vector<Ref<SceneObject>>& v, const Ref<SceneObject>& r) {
        return std::find(v.begin(), v.end(), r) != v.end();
    };
    std::vector<Ref<SceneObject>> before = std::move(p.Hovered);
    p.Hovered = now;
    for (auto& r : before)  // deepest first
        if (!contains(now, r)) Send<IPointerExitHandler>(r, [&](auto& h) { h.OnPointerExit(p.Data); });
    for (size_t i = now.size(); i-- > 0;)  // outermost first
        if (!contains(before, now[i])) Send<IPointerEnterHandler>(now[i], [&](auto& h) { h.OnPointerEnter(p.Data); });
}

void EventSystem::Press(Pointer& p, glm::vec2 pos) {
    PointerEventData& d = p.Data;
    d.Position = pos;
    d.PressPosition = pos;
    d.Delta = glm::vec2(0);
    d.Dragging = false;
    d.EligibleForClick = true;
    d.PointerPress.Reset();
    d.PointerDrag.Reset();

    RaycastResult hit = Raycast(pos);
    Hover(p, hit);
    // Recorded even when the hit is swallowed, unlike PointerPress and PointerDrag, which then
    // stay empty.
    d.RawPointerPress = hit.Object;
    if (!hit || !hit.Interactable) return;  // nothing hit, or swallowed by its canvas group

    SceneObject* press = FindHandler<IPointerDownHandler>(hit.Object.Get());
    if (press) Send<IPointerDownHandler>(press, [&](auto& h) { h.OnPointerDown(d); });
    else press = FindHandler<IPointerClickHandler>(hit.Object.Get());
    d.PointerPress = press;
    // Searched separately from the press, so a button inside a draggable list can take the press
    // while the list takes the drag.
    d.PointerDrag = FindHandler<IDragHandler>(hit.Object.Get());
}

void EventSystem::Move(Pointer& p, glm::vec2 pos) {
    PointerEventData& d = p.Data;
    d.Delta = pos - d.Position;
    d.Position = pos;
    // A finger at rest is not tested again: UI that moves beneath it changes the hover state only
    // at the next movement.
    if (d.Delta != glm::vec2(0)) Hover(p, Raycast(pos));
    if (!d.PointerDrag || d.Delta == glm::vec2(0)) return;

    // Measured from the press point, not from the last position, so slow movement adds up. With a
    // threshold of 10, a press at (100, 100) becomes a drag at (106, 108). If one object holds
    // both press and drag, it can still get a click.
    if (!d.Dragging && glm::length(pos - d.PressPosition) >= m_DragThreshold) {
        Send<IBeginDragHandler>(d.PointerDrag, [&](auto& h) { h.OnBeginDrag(d); });
        d.Dragging = true;
        // A drag taken by another object than the pressed one ends that press: it will not click.
        if (d.PointerPress && !(d.PointerPress == d.PointerDrag)) {
            Send<IPointerUpHandler>(d.PointerPress, [&](auto& h) { h.OnPointerUp(d); });
            d.EligibleForClick = false;
            d.PointerPress.Reset();
        }
    }
    // The movement that begins the drag is also delivered as its first OnDrag.
    if (d.Dragging) Send<IDragHandler>(d.PointerDrag, [&](auto& h) { h.OnDrag(d); });
}

void EventSystem::Release(Pointer& p, bool click) {
    PointerEventData& d = p.Data;
    Ref<SceneObject> pressed = d.PointerPress;
    if (pressed) Send<IPointerUpHandler>(pressed, [&](auto& h) { h.OnPointerUp(d); });
    if (click && pressed && d.EligibleForClick) {
        // Tested afresh after the Up handlers ran, so anything they hid, moved or opened decides
        // whether the click still lands.
        RaycastResult hit = Raycast(d.Position);
        SceneObject* under = (hit && hit.Interactable) ? FindHandler<IPointerClickHandler>(hit.Object.Get()) : nullptr;
        // The null test matters: if the pressed object was destroyed meanwhile, two nulls would
        // compare equal.
        if (under && under == pressed.Get()) Send<IPointerClickHandler>(pressed, [&](auto& h) { h.OnPointerClick(d); });
    }
    if (d.Dragging && d.PointerDrag) Send<IEndDragHandler>(d.PointerDrag, [&](auto& h) { h.OnEndDrag(d); });
    // Cleared after the calls above, so handlers still see the drag state. The sweep in UiEvents
    // relies on these resets to avoid releasing the finger twice.
    d.EligibleForClick = false;
    d.Dragging = false;
    d.PointerPress.Reset();
    d.PointerDrag.Reset();
    Hover(p, RaycastResult{});  // the finger leaves the screen
}

void EventSystem::UiEvents() {
    std::vector<Canvas*> canvases;
    Canvas::RootCanvases(canvases);
    for (Canvas* c : canvases) c->Layout();

    for (auto& p : m_Pointers) p.Seen = false;
    for (int i = 0; i < Input::TouchCount(); ++i) {
        TouchPoint t = Input::GetTouch(i);
        auto it = std::find_if(m_Pointers.begin(), m_Pointers.end(),
                               [&](const Pointer& p) { return p.Data.PointerId == t.FingerId; });
        bool fresh = it == m_Pointers.end();
        if (fresh) {
            // A finger we have not seen is a press, whatever its phase: a tap that went down
            // and up within one frame reaches us already Ended.
            if (t.Phase == TouchPhase::Canceled) continue;
            Pointer np;
            np.Data.PointerId = t.FingerId;
            m_Pointers.push_back(std::move(np));
            it = m_Pointers.end() - 1;
            Press(*it, t.Position);
        } else if (t.Phase != TouchPhase::Canceled) {
            Move(*it, t.Position);
        }
        it->Seen = true;
        if (t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled) {
            Release(*it, t.Phase == TouchPhase::Ended);
            it->Seen = false;  // dropped below
        }
    }
    // Fingers that vanished without an Ended phase, and those released above.
    for (size_t i = m_Pointers.size(); i-- > 0;) {
        if (m_Pointers[i].Seen) continue;
        if (m_Pointers[i].Data.PointerPress || m_Pointers[i].Data.PointerDrag || !m_Pointers[i].Hovered.empty())
            Release(m_Pointers[i], false);
        m_Pointers.erase(m_Pointers.begin() + static_cast<ptrdiff_t>(i));
    }
    // Keys and pads: the focus of the screen showing on top (which takes Space, Enter and A
    // while it has a button), else the main button.
    FocusScope::Navigate();
    Input::SetTapPoint(SubmitPoint());
}

}  // namespace engine
