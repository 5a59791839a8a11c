#pragma once
// FocusScope: the focus order of one screen or dialog, for keys and pads, as console and TV games
// have it. A scope lists its buttons in the order Tab walks them; one of them has the focus, and
// Space, Enter and a pad's A press it (Input's tap finger lands on it). The arrows, WASD, the
// pad's d-pad and its stick move the focus to the nearest button that way.
//
// Which scope hears the keys: of the scopes showing (enabled on an active object, and open), the
// one that began showing last, so a dialog opened over a screen takes the keys until it closes,
// and the screen below gets them back with its focus where it was. Every time a scope begins
// showing, its focus goes to its first button that can take it.
//
// A button takes the focus while its object is active and its own interactable flag is set
// (canvas groups that block a screen for a moment do not move the focus away). A focused button
// that can no longer take it hands the focus to the next one in the order that can.
//
// Space, Enter and A press the focused button itself (Button::Press, so a disabled or blocked
// button refuses it) in the next UI phase, as a tap clicks a frame after it went down; no finger
// goes down for them, so a panel growing or moving in under the press cannot take it, and
// nothing under the focused button hears it.
//
// The focus ring (Ring, drawn by the screens' kit) is laid over the focused button's frame (the
// button's own rect unless a Frame is given: a full-screen button shows its ring around its
// label) while keys or a pad were used last; a finger or the mouse hides it until a key or the
// pad is used again.
//
// Navigate() runs in the UI-events phase after the fingers (EventSystem.h). It also tells Input
// whether the directions move the focus (SetNavigating): they do while the top scope
// TakesDirections, so a dialog shown during a level leaves the arrows to the stick.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Button;
class RectTransform;
class SceneObject;

class FocusScope final : public ComponentT<FocusScope> {
public:
    FocusScope();
    FocusScope(const FocusScope& o);
    FocusScope& operator=(const FocusScope&) = delete;
    ~FocusScope() override;

    struct Item {
        Ref<Button> Target;
        Ref<RectTransform> Frame;  // where the ring goes; the button's rect when none
        std::string Name;          // for the dump and tests: the button object's unless given
    };
    // Configured: the order, and the ring object (laid out to stretch over its parent).
    std::vector<Item> Items;
    Ref<SceneObject> Ring;
    std::string Name;  // the screen's, for the dump and tests
    void Add(Button& b, RectTransform* frame = nullptr, std::string name = {});
    // The focused button's name, or empty.
    std::string FocusName() const;

    // A panel shown and hidden without its object being switched says so here (default open).
    bool Open() const { return m_Open; }
    void SetOpen(bool open) { m_Open = open; }
    bool TakesDirections() const { return m_TakesDirections; }
    void SetTakesDirections(bool v) { m_TakesDirections = v; }
    bool Showing() const;

    // The focused button, or null when none of the scope's buttons can take the focus.
    Button* Focused() const;
    int FocusIndex() const { return m_Focus; }
    bool RingShown() const;

    // The scope that hears the keys in the current scene, or null.
    static FocusScope* Top();
    // One UI-events phase: openings, the frame's focus moves and presses, the ring. Tells Input
    // whether directions and presses go to the focus.
    static void Navigate();

private:
    bool CanFocus(int i) const;
    int Step(int from, int by) const;  // the next button that can take the focus, wrapping
    int Toward(glm::vec2 dir) const;   // the nearest button in that screen direction, or -1
    void UpdateRing(bool show);

    std::vector<Item>::size_type Count() const { return Items.size(); }
    bool m_Open = true;
    bool m_TakesDirections = true;
    bool m_WasShowing = false;
    uint64_t m_ShownAt = 0;  // when it last began showing (a count of openings), 0 while hidden
    int m_Focus = -1;
};

}  // namespace engine
