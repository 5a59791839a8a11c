/*
 * Turns pointer events into button states, tints and clicks. Down, up, enter and exit keep two
 * lists of finger ids, and the state is worked out from these lists and the interactable settings
 * whenever it is needed, not stored. State changes end in DoStateTransition, which fades the
 * target graphic. Clicks take a separate path through Press to the listeners. Main buttons also
 * register on a list held by the run, which the event system checks before it searches the screen.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/RunContext.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

glm::vec4 ColorBlock::For(SelectionState s) const {
    switch (s) {
    case SelectionState::Normal: return NormalColor;
    case SelectionState::Highlighted: return HighlightedColor;
    case SelectionState::Pressed: return PressedColor;
    case SelectionState::Selected: return SelectedColor;
    case SelectionState::Disabled: return DisabledColor;
    }
    return NormalColor;
}

void ButtonClickedEvent::Invoke() const {
    if (m_Listeners.empty()) return;
    // The copy also means that a listener removed by an earlier one still runs in this call.
    auto snapshot = m_Listeners;  // a listener may add or clear listeners
    for (auto& f : snapshot) f();
}

bool Button::IsInteractable() const { return m_Interactable && CanvasGroup::InteractableAt(GetSceneObject()); }

// Pressed needs one finger in both lists. If finger 1 pressed and slid off while finger 2 merely
// passes over, m_Down is {1} and m_Inside is {2}, so the state is Normal.
SelectionState Button::CurrentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    for (int id : m_Down)
        if (std::find(m_Inside.begin(), m_Inside.end(), id) != m_Inside.end()) return SelectionState::Pressed;
    return SelectionState::Normal;
}

Graphic* Button::TargetGraphic() const {
    if (Graphic* g = m_TargetGraphic.Get()) return g;
    return GetSceneObject().GetComponent<Graphic>();
}

void Button::SetInteractable(bool v) {
    if (v == m_Interactable) return;
    m_Interactable = v;
    // Stores the combined value, not v: under a blocking canvas group it stays false, and
    // OnCanvasGroupChanged compares against it later.
    m_LastInteractable = IsInteractable();
    DoStateTransition(CurrentSelectionState(), false);
}

void Button::OnCanvasGroupChanged() {
    bool now = IsInteractable();
    if (now == m_LastInteractable) return;
    m_LastInteractable = now;
    DoStateTransition(CurrentSelectionState(), false);
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    m_OnClick.Invoke();
}

void Button::Remember(std::vector<int>& ids, int id, bool on) {
    auto it = std::find(ids.begin(), ids.end(), id);
    if (on && it == ids.end()) ids.push_back(id);
    if (!on && it != ids.end()) ids.erase(it);
}

void Button::EvaluateAndTransition() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    DoStateTransition(CurrentSelectionState(), false);
}

void Button::OnPointerDown(const PointerEventData& e) {
    Remember(m_Down, e.PointerId, true);
    Remember(m_Inside, e.PointerId, true);  // the press lands on it
    EvaluateAndTransition();
}

// The finger stays in m_Inside; EventSystem::Release sends the exit after the up and any click.
void Button::OnPointerUp(const PointerEventData& e) {
    Remember(m_Down, e.PointerId, false);
    EvaluateAndTransition();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

void Button::OnPointerEnter(const PointerEventData& e) {
    Remember(m_Inside, e.PointerId, true);
    // Only a finger that pressed the button changes its look when it comes back over it.
    if (std::find(m_Down.begin(), m_Down.end(), e.PointerId) != m_Down.end()) EvaluateAndTransition();
}

void Button::OnPointerExit(const PointerEventData& e) {
    Remember(m_Inside, e.PointerId, false);
    if (std::find(m_Down.begin(), m_Down.end(), e.PointerId) != m_Down.end()) EvaluateAndTransition();
}

void Button::SetSubmitTarget(bool v) {
    m_SubmitTarget = v;
    NoteSubmitTarget();
}

// Every button that is a main button and has been enabled, or was made one, is on the run's
// list (a copy made by cloning comes in at its first enable): AnySubmitTargetShowing then sees
// every button the search in EventSystem::SubmitPoint could find.
void Button::NoteSubmitTarget() {
    // Clearing the flag leaves an old entry on the list, which is harmless because
    // AnySubmitTargetShowing tests the flag again.
    if (!m_SubmitTarget) return;
    auto& list = Run().Objects.SubmitTargets;
    const Ref<Button> self(this);
    for (const Ref<Button>& r : list)
        if (r == self) return;
    // Destroyed ones are dropped here rather than kept for ever across restarts.
    std::erase_if(list, [](const Ref<Button>& r) { return !r; });
    list.push_back(self);
}

bool Button::AnySubmitTargetShowing() {
    for (const Ref<Button>& r : Run().Objects.SubmitTargets)
        if (const Button* b = r.Get(); b && b->IsSubmitTarget() && b->IsActiveAndEnabled() && b->IsInteractable()) return true;
    return false;
}

void Button::OnEnable() {
    NoteSubmitTarget();
    m_LastInteractable = IsInteractable();
    DoStateTransition(CurrentSelectionState(), true);
}

void Button::OnDisable() { InstantClearState(); }

void Button::DoStateTransition(SelectionState state, bool instant) {
    if (m_Transition != ButtonTransition::ColorTint) return;
    Graphic* g = TargetGraphic();
    if (!g) return;
    // The multiplier scales alpha too: the default disabled alpha of 0.5 with a multiplier of 2
    // gives 1.
    glm::vec4 c = m_Colors.For(state) * m_Colors.ColorMultiplier;
    g->CrossFadeColor(c, instant ? 0.0f : m_Colors.FadeDuration);
}

void Button::InstantClearState() {
    // Events skip disabled components, so the release of a held finger would never arrive and its
    // id would stay in the list. Both lists are emptied whatever the transition mode.
    m_Down.clear();
    m_Inside.clear();
    if (m_Transition != ButtonTransition::ColorTint) return;
    if (Graphic* g = TargetGraphic()) g->CrossFadeColor(glm::vec4(1), 0);
}

}  // namespace engine
