#pragma once
// EventSystem: turns the fingers of engine::Input into pointer events on UI elements. There is
// one per scene, made when the first Canvas enters the scene and dropped with the last one; it
// runs in the scene's UI-events phase (see Scene.h for the frame order).
//
// Each phase: every root canvas is laid out for the current screen (Canvas::Layout), then each
// finger is handled in Input's order. A finger that goes down is hit-tested:
//   - canvases from the top (Canvas.h gives the order), and inside a canvas the graphics in
//     reverse draw order; the first graphic that is enabled on an active object, has
//     RaycastTarget set, is not under a canvas group with BlocksRaycasts false, and contains the
//     point is the hit. A hit under a non-interactable canvas group is swallowed: it blocks
//     everything beneath, but no handler hears the finger.
//   - the press goes to the first object at or above the hit with a down handler (or failing that
//     a click handler); drags to the first one with a drag handler. Both stay with the finger
//     until it is lifted, wherever it moves.
//   - a drag begins once the finger has moved DragThreshold() pixels from the press; if another
//     object took the press, that press is released then and will not click.
//   - lifting the finger sends Up to the pressed object, Click if the click handler under the
//     finger is the pressed object, EndDrag if a drag began, and Exit.
// A finger that goes down and up within one frame is a press and a release in that phase. A
// finger that disappears without being lifted (canceled) is released without a click.
//
// After the fingers, the phase moves the keys' focus and presses the focused button
// (FocusScope::Navigate), then tells Input where a key's tap lands when no button has the focus
// (Input::SetTapPoint): the centre of the topmost active, interactable button marked as its
// screen's main button (Button::SetSubmitTarget) whose centre is not covered by anything else;
// none when no such button shows.
#include <glm/glm.hpp>

#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;

class EventSystem final : public SceneSystem {
public:
    // The current scene's event system (every scene that links the UI has one); null with no
    // scene.
    static EventSystem* Current();

    struct RaycastResult {
        Ref<Graphic> Target;
        Ref<SceneObject> Object;
        bool Interactable = false;
        explicit operator bool() const { return static_cast<bool>(Object); }
    };
    // The topmost raycast target under a screen point in the current scene.
    static RaycastResult Raycast(glm::vec2 screen);

    // The centre of the main button a key's tap would press, in screen pixels.
    static std::optional<glm::vec2> SubmitPoint();

    // Whether the finger with this id is down on a UI element.
    bool IsPointerOverUI(int pointerId) const;

    float DragThreshold() const { return m_DragThreshold; }
    void SetDragThreshold(float pixels) { m_DragThreshold = pixels; }

    void UiEvents() override;

private:
    struct Pointer {
        PointerEventData Data;
        std::vector<Ref<SceneObject>> Hovered;  // the element under the finger and its ancestors
        bool Seen = false;
    };
    void Press(Pointer& p, glm::vec2 pos);
    void Move(Pointer& p, glm::vec2 pos);
    void Release(Pointer& p, bool click);
    void Hover(Pointer& p, const RaycastResult& hit);

    std::vector<Pointer> m_Pointers;
    float m_DragThreshold = 10.0f;
};

}  // namespace engine
