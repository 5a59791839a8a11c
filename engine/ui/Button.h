#pragma once
// Button: a pressable UI element. It needs a raycast target on its object or below it (usually
// an Image, which is also its TargetGraphic unless another is set) so that fingers can hit it.
//
// Clicks: OnClick() listeners run when a finger that pressed the button is lifted over it while
// the button is interactable (its own flag and every canvas group above it). They run inside the
// UI-events phase of the frame.
//
// Selection state, re-evaluated on every pointer event and interactability change:
//   Disabled  not interactable
//   Pressed   a finger that pressed it is over it
//   Normal    otherwise
// Touch has no hover, and the keys' focus is shown by a ring of its own (FocusScope.h), so
// Highlighted and Selected are never entered by pointers; they exist for derived buttons and
// colour blocks.
//
// DoStateTransition(state, instant) is called for each evaluation, also when the state did not
// change (a held button can hear Pressed several times), and when interactability changes
// (even on an inactive object). The base performs the configured transition: ColorTint fades the
// target graphic's tint to the state's colour over FadeDuration (at once when instant).
// InstantClearState() runs when the button is disabled or its object deactivated: the base drops
// the press and snaps the tint back to white. Derived buttons override both and call the base
// for the standard part; a derived button that overrides OnEnable/OnDisable calls the base too.
#include <glm/glm.hpp>

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class ButtonTransition { None, ColorTint };

struct ColorBlock {
    glm::vec4 NormalColor{1, 1, 1, 1};
    glm::vec4 HighlightedColor{0.96f, 0.96f, 0.96f, 1};
    glm::vec4 PressedColor{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 SelectedColor{0.96f, 0.96f, 0.96f, 1};
    glm::vec4 DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float ColorMultiplier = 1.0f;
    float FadeDuration = 0.1f;
    glm::vec4 For(SelectionState s) const;
};

// The click listeners. Listeners capture their owners, so copying the event (cloning a button)
// copies none: a cloned button starts without listeners, and its new owner adds its own.
class ButtonClickedEvent {
public:
    ButtonClickedEvent() = default;
    ButtonClickedEvent(const ButtonClickedEvent&) {}
    ButtonClickedEvent& operator=(const ButtonClickedEvent&) { return *this; }

    void AddListener(std::function<void()> f) { m_Listeners.push_back(std::move(f)); }
    void RemoveAllListeners() { m_Listeners.clear(); }
    size_t ListenerCount() const { return m_Listeners.size(); }
    // Calls the listeners as they were when the call began, in the order they were added.
    void Invoke() const;

private:
    std::vector<std::function<void()>> m_Listeners;
};

class Button : public ComponentT<Button>,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
public:
    ButtonClickedEvent& OnClick() { return m_OnClick; }

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool v);
    // The own flag and every canvas group above.
    bool IsInteractable() const;
    SelectionState CurrentSelectionState() const;

    ButtonTransition Transition() const { return m_Transition; }
    void SetTransition(ButtonTransition t) { m_Transition = t; }
    const ColorBlock& Colors() const { return m_Colors; }
    void SetColors(const ColorBlock& c) { m_Colors = c; }
    // The graphic the colour tint acts on: the one set, else the first graphic on this object.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* g) { m_TargetGraphic = g; }

    // Runs the click listeners as a tap would (if active and interactable).
    void Press();
    // The main button of its screen: Space, Enter and a pad's A tap the topmost one showing
    // (see Input.h and EventSystem.h).
    bool IsSubmitTarget() const { return m_SubmitTarget; }
    void SetSubmitTarget(bool v);
    // Whether a main button is on show and can be pressed now. None: the keys' tap needs no
    // search of the screen (most frames of play, when the canvases hold a marker per fighter).
    static bool AnySubmitTargetShowing();
    // A canvas group above changed; re-evaluates Disabled.
    void OnCanvasGroupChanged();

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual void DoStateTransition(SelectionState state, bool instant);
    virtual void InstantClearState();

private:
    void EvaluateAndTransition();
    void NoteSubmitTarget();
    void Remember(std::vector<int>& ids, int id, bool on);

    ButtonClickedEvent m_OnClick;
    bool m_Interactable = true;
    ButtonTransition m_Transition = ButtonTransition::ColorTint;
    ColorBlock m_Colors;
    Ref<Graphic> m_TargetGraphic;
    std::vector<int> m_Down;    // fingers that pressed the button and are still down
    std::vector<int> m_Inside;  // fingers over it
    bool m_LastInteractable = true;
    bool m_SubmitTarget = false;
};

}  // namespace engine
